#include "mixer/MixerVoiceS.h"

#include <QLabel>
#include <QPixmap>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerVoiceS_cpp
{

// Shows the bar of the layout and hides the other one.
void showLayoutBar(CExpress* wide, CExpress* narrow, bool stretched)
{
    (stretched ? narrow : wide)->hide();
    (stretched ? wide : narrow)->show();
}

bool anyShown(const CExpress* wide, const CExpress* narrow)
{
    return !wide->isHidden() || !narrow->isHidden();
}

} // namespace MixerVoiceS_cpp

using namespace MixerVoiceS_cpp;

MixerVoiceS::MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions* window)
    : QFrame(parent), editor(window)
{
    compareMask = new QLabel(this);
    compareMask->hide();

    setupUi(this);
    backgroundOP->hide();
    selectMultiOP->hide();
    selectVoiceS->hide();
    selectVoiceOP->hide();

    commonSelect =
        new CMixerPartSelect(this, frameMultiCommon, QStringLiteral("G"), MixerFamily::selectImageSmall(),
                             frameMultiCommon->x() + 1, frameMultiCommon->y() + 6);
    commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(commonSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(commonSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    voiceSelect =
        new CMixerPartSelect(this, frameVoicePart, QStringLiteral("V"), MixerFamily::selectImageSmall(),
                             frameVoicePart->x() + 1, frameVoicePart->y() + 6);
    voiceSelect->setEditFlagType(CMixerPartSelect::editFlagVoice);
    connect(voiceSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(voiceSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    // A click on the voice name selects the voice row first, then opens the library for it.
    connect(labelVoiceLibrary, SIGNAL(clicked()), voiceSelect, SLOT(click()));
    if (editor)
        connect(labelVoiceLibrary, SIGNAL(clicked()), editor, SLOT(voiceLibrary()));

    voiceBarFilter = new CVoiceBarEventFilter(editor, nullptr);
    if (editor)
        editor->eventFilterInstall(frameVoicePart, voiceBarFilter);
    voiceBarFilter->setBarFrame(frameVoicePart);
    voiceRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
    voiceSelect->installEventFilter(voiceRadioFilter);
    commonBarFilter = new CMultiBarEventFilter(editor, nullptr);
    if (editor)
        editor->eventFilterInstall(frameMultiCommon, commonBarFilter);
    commonBarFilter->setBarFrame(frameMultiCommon);
    commonRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
    commonSelect->installEventFilter(commonRadioFilter);

    openVoiceLibrary->hide();
}

MixerVoiceS::~MixerVoiceS()
{
    delete commonBarFilter;
    delete voiceBarFilter;
    delete voiceRadioFilter;
    delete commonRadioFilter;
}

void MixerVoiceS::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    memAPI = memApi;
    memAPI->MAPI_assignServer(this, 0, -1, -1);

    editFlagNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
    voiceEditFlagNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditFlag/kVoice"), 0,
                                                    SLOT(updateVoiceEditFlag()));
    if (voiceEditFlagNotifier)
        voiceSelect->setEditFlag(voiceEditFlagNotifier->getValue() != 0);
    categoryNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"), 0, SLOT(updateCategory()));
    updateCategory();
    bankMsbNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("00kMultiPartVoice/kBankSelectMsb"), 0, SLOT(updateBank()));
    bankLsbNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("00kMultiPartVoice/kBankSelectLsb"), 0, SLOT(updateBank()));
    updateBank();
    programNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("00kMultiPartVoice/kProgramNumber"), 0, SLOT(updateProgramNumber()));
    updateProgramNumber();
    voiceNameNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kVoiceCommon/kName"), 0,
                                                SLOT(updateVoiceName()));
    if (voiceNameNotifier)
        voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
}

void MixerVoiceS::refresh()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

// --- Selection -----------------------------------------------------------------------------------------

void MixerVoiceS::setMultiCommon()
{
    if (!commonSelect->isChecked())
        commonSelect->setChecked(true);
    updateSelect();
}

void MixerVoiceS::setVoicePart()
{
    if (!voiceSelect->isChecked())
        voiceSelect->setChecked(true);
    updateSelect();
}

void MixerVoiceS::partSelect()
{
    if (editor)
    {
        if (commonSelect->isChecked())
            editor->selectMultiCommon(false);
        else
            editor->selectVoicePart(false);
    }
    updateSelect();
}

void MixerVoiceS::updateSelect()
{
    if (commonSelect->isChecked())
    {
        // The narrow common bar shows from construction on, before any button is on: after a layout switch
        // in that state the bar of the other layout must give way.
        CExpress* current = stretched ? selectMultiOP : selectMultiS;
        CExpress* other = stretched ? selectMultiS : selectMultiOP;
        if (current->isHidden() || !other->isHidden())
        {
            other->hide();
            current->show();
            frameMultiCommon->repaint();
        }
        if (anyShown(selectVoiceOP, selectVoiceS))
        {
            selectVoiceOP->hide();
            selectVoiceS->hide();
            frameVoicePart->repaint();
        }
        return;
    }
    if (anyShown(selectMultiOP, selectMultiS))
    {
        selectMultiOP->hide();
        selectMultiS->hide();
        frameMultiCommon->repaint();
    }
    if (!anyShown(selectVoiceOP, selectVoiceS))
    {
        (stretched ? selectVoiceOP : selectVoiceS)->show();
        frameVoicePart->repaint();
    }
}

void MixerVoiceS::setFocusSelect()
{
    if (commonSelect->isChecked())
        commonSelect->setFocus(Qt::OtherFocusReason);
    else
        voiceSelect->setFocus(Qt::OtherFocusReason);
}

// --- Layout, masks and markers -------------------------------------------------------------------------

void MixerVoiceS::stretch(bool wide)
{
    if (wide == stretched)
        return;
    stretched = wide;
    showLayoutBar(backgroundOP, backgroundS, stretched);
    if (commonSelect->isChecked())
        showLayoutBar(selectMultiOP, selectMultiS, stretched);
    if (voiceSelect->isChecked())
        showLayoutBar(selectVoiceOP, selectVoiceS, stretched);
    repaint();
}

void MixerVoiceS::multiCompareMode(bool on)
{
    compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(compareMask, MixerFamily::voiceMaskRect(),
                                        MixerFamily::mixingCompareColor());
        for (CMixerPartSelect* button : {commonSelect, voiceSelect})
        {
            button->compareMode(true);
            button->raise();
        }
        compareMask->show();
    }
    else
    {
        commonSelect->compareMode(false);
        voiceSelect->compareMode(false);
    }
    if (!editor)
        return;
    editor->disableKeyEvent(this, on, MixerFamily::voiceMaskRect());
    // The select buttons stay usable above the mask.
    editor->disableKeyEvent(commonSelect, false, QRect());
    editor->disableKeyEvent(voiceSelect, false, QRect());
}

void MixerVoiceS::voiceCompareMode(bool on)
{
    compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(compareMask, MixerFamily::voiceMaskRect(),
                                        MixerFamily::voiceCompareColor());
        compareMask->show();
    }
    if (editor)
        editor->disableKeyEvent(this, on, MixerFamily::voiceMaskRect());
}

void MixerVoiceS::voiceLibraryOpen(bool open)
{
    if (open)
    {
        openVoiceLibrary->show();
        openVoiceLibrary->repaint();
    }
    else
        openVoiceLibrary->hide();
}

// --- Edit marks and note lamp --------------------------------------------------------------------------

void MixerVoiceS::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerVoiceS::updateVoiceEditFlag()
{
    if (voiceEditFlagNotifier)
        voiceSelect->setEditFlag(voiceEditFlagNotifier->getValue() != 0);
}

void MixerVoiceS::updateNoteOn(bool on)
{
    if (memAPI)
        voiceSelect->setNoteOn(on);
}

void MixerVoiceS::noteStatusClear()
{
    if (memAPI)
        voiceSelect->noteStatusClear();
}

// --- Voice display -------------------------------------------------------------------------------------

void MixerVoiceS::updateCategory()
{
    labelCategory->setText(MixerFamily::categoryShortText(memAPI, categoryNotifier));
    categoryName = MixerFamily::categoryLongText(memAPI, categoryNotifier);
    updateVoiceLibraryInfo();
}

void MixerVoiceS::updateBank()
{
    bankName = MixerFamily::bankNameText(memAPI, bankMsbNotifier, bankLsbNotifier);
    updateVoiceLibraryInfo();
}

void MixerVoiceS::updateProgramNumber()
{
    // Only the info text shows the program number; a failed request keeps the last one.
    MixerFamily::displayString(memAPI, programNotifier, 0, &programText);
    updateVoiceLibraryInfo();
}

void MixerVoiceS::updateVoiceName()
{
    if (!memAPI || !voiceNameNotifier)
        labelVoiceName->setText(QStringLiteral("---"));
    else if (QString name; MixerFamily::displayString(memAPI, voiceNameNotifier, 0, &name))
        labelVoiceName->setText(name);
    updateVoiceLibraryInfo();
}

void MixerVoiceS::updateVoiceLibraryInfo()
{
    voiceInfoText = MixerFamily::voiceLibraryInfoText(QStringLiteral("Voice\n"), categoryName, bankName,
                                                      programText, labelVoiceName->text());
    if (editor)
        editor->appendInfoMessageList(labelVoiceLibrary, voiceInfoText);
    labelVoiceLibrary->update();
}
