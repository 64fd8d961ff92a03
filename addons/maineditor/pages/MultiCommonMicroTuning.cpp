#include "pages/MultiCommonMicroTuning.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariant>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/ParamInfo.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MultiCommonMicroTuning_cpp
{

const QString InfoMessage = QStringLiteral("Initialize Micro Tuning No.");

} // namespace MultiCommonMicroTuning_cpp

MultiCommonMicroTuning::MultiCommonMicroTuning(MainEditorIEditorExtensions* mainWindow)
    : CEditor(mainWindow), mainWindow(mainWindow)
{
    setupUi(this);
}

MultiCommonMicroTuning::~MultiCommonMicroTuning()
{
    if (mainWindow)
        mainWindow->removeInfoMessageList(btnMicrotuningInit);
}

QString MultiCommonMicroTuning::infoMessage(int table)
{
    return MultiCommonMicroTuning_cpp::InfoMessage + QString::asprintf("%d", table + 1);
}

void MultiCommonMicroTuning::initialize(R7QIMemAPI* api)
{
    CEditor::initialize(api);
    if (!following)
    {
        // initialize may run again with a new memory API: the connections are made once.
        following = true;
        connect(btnMicrotuningInit, SIGNAL(clicked(bool)), this, SLOT(initializeMicroTuning()));
        connect(listMicroTuningNumber, SIGNAL(valueChanged(int)), this, SLOT(setMicroTuningNumber(int)));
    }
    setMicroTuningNumber(listMicroTuningNumber->value());
}

void MultiCommonMicroTuning::setMicroTuningNumber(int value)
{
    if (value < 0 || value >= Tables)
        return;
    if (mainWindow)
    {
        mainWindow->removeInfoMessageList(btnMicrotuningInit);
        mainWindow->appendInfoMessageList(btnMicrotuningInit, infoMessage(listMicroTuningNumber->value()));
    }
    if (memAPI)
        memAPI->MAPI_assignServerBlock(frameNumberAssign, value);
}

void MultiCommonMicroTuning::initializeMicroTuning()
{
    if (!memAPI)
        return;
    const int table = listMicroTuningNumber->value();
    // A table outside the eight would save an undo step addressed to other tables: nothing happens then.
    if (table < 0 || table >= Tables)
        return;
    // The fields must address the selected table (the selector's change may not have reached the page yet).
    memAPI->MAPI_assignServerBlock(frameNumberAssign, table);

    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    {
        QDataStream stream(buffer);
        for (CTextSlider* key :
             {textC, textCs, textD, textDs, textE, textF, textFs, textG, textGs, textA, textAs, textB})
            TParamInfoWriter record(*key, key->value(), &stream);
        // The stored name, blanks and all: the field shows it trimmed.
        QString stored;
        if (memAPI->MAPI_getStringParam(editMicroTuningName->element, editMicroTuningName->param,
                                        editMicroTuningName->channel, stored) != 0)
            stored = editMicroTuningName->text();
        TParamInfoWriter name(*editMicroTuningName, QVariant(stored), &stream);
    }
    buffer->close();
    memAPI->MAPI_pushUndoObject(buffer);
    memAPI->MAPI_initializeMicroTuning(table);
}
