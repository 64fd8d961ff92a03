#include "mixer/MixerVoiceL.h"

#include <QLabel>
#include <QPixmap>

#include <initializer_list>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerVoiceLDetail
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

// The bank label's text when the bank values name no bank or the bank has no short name.
QString noBankText()
{
    return QStringLiteral("---");
}

} // namespace MixerVoiceLDetail

MixerVoiceL::MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions* window)
    : QFrame(parent), editor(window)
{
    compareMask = new QLabel(this);
    compareMask->hide();

    setupUi(this);
    backgroundM->hide();
    selectMultiM->hide();
    selectVoiceM->hide();
    selectVoiceL->hide();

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

    // A click on the voice display selects the voice row first, then opens the library for it.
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

MixerVoiceL::~MixerVoiceL()
{
    delete commonBarFilter;
    delete voiceBarFilter;
    delete voiceRadioFilter;
    delete commonRadioFilter;
}

void MixerVoiceL::initialize(R7QIMemAPI* memApi)
{
    if (memApi)
    {
        memAPI = memApi;
        memAPI->MAPI_assignServer(this, 0, -1, -1);
    }
    // Binding shows every bound widget: only the master copies of the layout stay, and a mixer made narrow
    // before it was bound keeps its wide controls hidden.
    showLayoutGroups(!stretched);
    if (!memAPI)
        return;
    // The reverb types keep their plain list.
    for (CVPopup* types : {chorusType, masterEffectTypeL, masterEffectTypeM})
        MainEditorIEditorExtensions::setEffectCategoryTypeList(types, memAPI, 0);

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

void MixerVoiceL::refresh()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

// --- Selection -----------------------------------------------------------------------------------------

void MixerVoiceL::setMultiCommon()
{
    if (!commonSelect->isChecked())
        commonSelect->setChecked(true);
    updateSelect();
}

void MixerVoiceL::setVoicePart()
{
    if (!voiceSelect->isChecked())
        voiceSelect->setChecked(true);
    updateSelect();
}

void MixerVoiceL::partSelect()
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

void MixerVoiceL::updateSelect()
{
    using MixerVoiceLDetail::anyShown;
    if (commonSelect->isChecked())
    {
        // The wide common bar shows from construction on, before any button is on: after a layout switch in
        // that state the bar of the other layout must give way.
        CExpress* current = stretched ? selectMultiL : selectMultiM;
        CExpress* other = stretched ? selectMultiM : selectMultiL;
        if (current->isHidden() || !other->isHidden())
        {
            other->hide();
            current->show();
            frameMultiCommon->repaint();
        }
        if (anyShown(selectVoiceL, selectVoiceM))
        {
            selectVoiceL->hide();
            selectVoiceM->hide();
            frameVoicePart->repaint();
        }
        return;
    }
    if (anyShown(selectMultiL, selectMultiM))
    {
        selectMultiL->hide();
        selectMultiM->hide();
        frameMultiCommon->repaint();
    }
    if (!anyShown(selectVoiceL, selectVoiceM))
    {
        (stretched ? selectVoiceL : selectVoiceM)->show();
        frameVoicePart->repaint();
    }
}

void MixerVoiceL::setFocusSelect()
{
    if (commonSelect->isChecked())
        commonSelect->setFocus(Qt::OtherFocusReason);
    else
        voiceSelect->setFocus(Qt::OtherFocusReason);
}

// --- Layout, masks and markers -------------------------------------------------------------------------

void MixerVoiceL::showLayoutGroups(bool narrow)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{buttonMasterEffectM, masterEffectTypeM,
                                                           buttonMasterEQM, dialEQGain1M, dialEQGain2M,
                                                           dialEQGain3M, dialEQGain4M, dialEQGain5M})
        widget->setVisible(narrow);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             buttonInsertionEffect, buttonChorus,      chorusType,      buttonReverb,     reverbType,
             buttonMasterEffectL,   masterEffectTypeL, buttonMasterEQL, dialEQGain1L,     dialEQGain2L,
             dialEQGain3L,          dialEQGain4L,      dialEQGain5L,    sliderMultiLevel, textMultiLevel,
             dialReverbSend,        dialChorusSend,    dialPan,         sliderVoiceLevel, textVoiceLevel,
             buttonArpeggio})
        widget->setVisible(!narrow);
}

void MixerVoiceL::stretch(bool wide)
{
    if (wide == stretched)
        return;
    stretched = wide;
    MixerVoiceLDetail::showLayoutBar(backgroundL, backgroundM, stretched);
    if (commonSelect->isChecked())
        MixerVoiceLDetail::showLayoutBar(selectMultiL, selectMultiM, stretched);
    if (voiceSelect->isChecked())
        MixerVoiceLDetail::showLayoutBar(selectVoiceL, selectVoiceM, stretched);
    showLayoutGroups(!stretched);
    repaint();
}

void MixerVoiceL::multiCompareMode(bool on)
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

void MixerVoiceL::voiceCompareMode(bool on)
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

void MixerVoiceL::voiceLibraryOpen(bool open)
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

void MixerVoiceL::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerVoiceL::updateVoiceEditFlag()
{
    if (voiceEditFlagNotifier)
        voiceSelect->setEditFlag(voiceEditFlagNotifier->getValue() != 0);
}

void MixerVoiceL::updateNoteOn(bool on)
{
    if (memAPI)
        voiceSelect->setNoteOn(on);
}

void MixerVoiceL::noteStatusClear()
{
    if (memAPI)
        voiceSelect->noteStatusClear();
}

// --- Voice display -------------------------------------------------------------------------------------

void MixerVoiceL::updateCategory()
{
    labelCategory->setText(MixerFamily::categoryShortText(memAPI, categoryNotifier));
    categoryName = MixerFamily::categoryLongText(memAPI, categoryNotifier);
    updateVoiceLibraryInfo();
}

void MixerVoiceL::updateBank()
{
    QString shortName;
    unsigned int bank = 0;
    if (memAPI && bankMsbNotifier && bankLsbNotifier &&
        memAPI->MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(bankMsbNotifier->getValue()),
                                            static_cast<unsigned int>(bankLsbNotifier->getValue()),
                                            &bank) == 0)
    {
        if (memAPI->MAPI_getVoiceBankShortName(bank, &shortName) != 0)
            shortName.clear();
        QString name;
        if (memAPI->MAPI_getVoiceBankName(bank, &name) != 0)
            name.clear();
        bankName = name;
    }
    else
        bankName.clear();
    labelBank->setText(shortName.isEmpty() ? MixerVoiceLDetail::noBankText() : shortName);
    updateVoiceLibraryInfo();
}

void MixerVoiceL::updateProgramNumber()
{
    // A failed request keeps the number shown.
    if (QString text; MixerFamily::displayString(memAPI, programNotifier, 0, &text))
        labelProgramNumber->setText(text);
    updateVoiceLibraryInfo();
}

void MixerVoiceL::updateVoiceName()
{
    if (!memAPI || !voiceNameNotifier)
        labelVoiceName->setText(QStringLiteral("---"));
    else if (QString name; MixerFamily::displayString(memAPI, voiceNameNotifier, 0, &name))
        labelVoiceName->setText(name);
    updateVoiceLibraryInfo();
}

void MixerVoiceL::updateVoiceLibraryInfo()
{
    voiceInfoText = MixerFamily::voiceLibraryInfoText(QStringLiteral("Voice\n"), categoryName, bankName,
                                                      labelProgramNumber->text(), labelVoiceName->text());
    if (editor)
        editor->appendInfoMessageList(labelVoiceLibrary, voiceInfoText);
    labelVoiceLibrary->update();
}
