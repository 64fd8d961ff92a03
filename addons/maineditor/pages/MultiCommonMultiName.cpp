/*
 * Builds the name page from its generated form; CEditor does the rest.
 */
#include "pages/MultiCommonMultiName.h"

#include "maineditor/MainEditorIEditorExtensions.h"
#include "widgets/NameEditor.h"

MultiCommonMultiName::MultiCommonMultiName(MainEditorIEditorExtensions* mainWindow) : CEditor(mainWindow)
{
    setupUi(this);
}
