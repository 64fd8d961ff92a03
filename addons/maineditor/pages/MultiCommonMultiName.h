#pragma once

#include "maineditor/Editor.h"
#include "ui_MultiCommonMultiName.h"

class MainEditorIEditorExtensions;

// The name of the current multi: one name field (at most 20 characters, shown without leading and trailing
// spaces) bound to the multi's name when the page is initialised. GUI thread only.
class MultiCommonMultiName : public CEditor, public Ui::MultiCommonMultiName
{
    Q_OBJECT

public:
    explicit MultiCommonMultiName(MainEditorIEditorExtensions* mainWindow);
};
