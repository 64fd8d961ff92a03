#pragma once

#include <QString>

#include "maineditor/Editor.h"
#include "ui_MultiCommonMicroTuning.h"

class MainEditorIEditorExtensions;

// The micro tuning page of the multi common area: the selector of the eight user micro tuning tables
// ("00kEditorState/kMicroTuningNumber", 0 to 7), the selected table's name (at most 20 characters, blanks
// trimmed at both ends) and its twelve key offsets from C to B, and a button that initialises the selected
// table as one undo step.
//
// The name and offset fields address the table through the block placeholder: every change of the
// selector, whichever view makes it, re-targets them to the selected table and renews the button's info
// text ("Initialize Micro Tuning No." and the table's number from 1). A selector outside 0 to 7 re-targets
// nothing and the button then does nothing. GUI thread only.
class MultiCommonMicroTuning : public CEditor, public Ui::MultiCommonMicroTuning
{
    Q_OBJECT

public:
    static constexpr int Tables = 8;

    explicit MultiCommonMicroTuning(MainEditorIEditorExtensions* mainWindow);
    ~MultiCommonMicroTuning() override;

    // Binds the page and follows the selector from then on.
    void initialize(R7QIMemAPI* api) override;

    // The info text of the initialise button for a table (0 to 7).
    static QString infoMessage(int table);

public slots:
    void setMicroTuningNumber(int value);
    // Saves the selected table's name and offsets as one undo step, then resets the table.
    void initializeMicroTuning();

private:
    MainEditorIEditorExtensions* mainWindow;
    bool following = false;
};
