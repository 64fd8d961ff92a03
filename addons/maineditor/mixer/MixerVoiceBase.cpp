/*
 * Runs the two rows of a voice-mode mixer: selection, layout switching, compare masks, edit marks
 * and the voice display. The constructor makes only the mask; buildRows must follow with the
 * form's widgets before the mixer is used, and initialize then creates the notifiers. User clicks
 * go through partSelect, which tells the window and then lets updateSelect match the highlight
 * bars to the buttons. Value changes arrive at the update slots; those of the voice display store
 * or show their own piece and then rebuild the shared info text.
 */
#include "mixer/MixerVoiceBase.h"

#include <QLabel>
#include <QPixmap>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"

MixerVoiceBase::MixerVoiceBase(QWidget* parent, MainEditorIEditorExtensions* window, bool wide)
    : QFrame(parent), editor(window), stretched(wide)
{
    compareMask = new QLabel(this);
    compareMask->hide();
}

void MixerVoiceBase::buildRows(const Rows& formRows)
{
    rows = formRows;
    NameLabels::cutNameWithEllipsis(rows.labelVoiceName);
    // The form shows every copy: only the background of the layout stays, and the common highlight of the
    // layout until a button is on.
    rows.background.other(stretched)->hide();
    rows.selectMulti.other(stretched)->hide();
    rows.selectVoice.narrow->hide();
    rows.selectVoice.wide->hide();

    // The buttons are children of the mixer, not of the row frames, so they can be raised above
    // the compare mask; hence the frame's position is added. A frame at 10, 20 puts its button at
    // 11, 26. Sharing one parent also makes the two auto-exclusive buttons switch each other off.
    commonSelect = new CMixerPartSelect(this, rows.frameMultiCommon, QStringLiteral("G"),
                                        MixerFamily::selectImageSmall(), rows.frameMultiCommon->x() + 1,
                                        rows.frameMultiCommon->y() + 6);
    commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(commonSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(commonSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    voiceSelect =
        new CMixerPartSelect(this, rows.frameVoicePart, QStringLiteral("V"), MixerFamily::selectImageSmall(),
                             rows.frameVoicePart->x() + 1, rows.frameVoicePart->y() + 6);
    voiceSelect->setEditFlagType(CMixerPartSelect::editFlagVoice);
    connect(voiceSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(voiceSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    // A click on the voice display selects the voice row first, then opens the library for it.
    connect(rows.labelVoiceLibrary, SIGNAL(clicked()), voiceSelect, SLOT(click()));
    // Qt calls the slots of one signal in the order of their connection, so this must stay after
    // the connection to the select button.
    if (editor)
        connect(rows.labelVoiceLibrary, SIGNAL(clicked()), editor, SLOT(voiceLibrary()));

    voiceBarFilter = new CVoiceBarEventFilter(editor, nullptr);
    if (editor)
        editor->eventFilterInstall(rows.frameVoicePart, voiceBarFilter);
    voiceBarFilter->setBarFrame(rows.frameVoicePart);
    voiceRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
    voiceSelect->installEventFilter(voiceRadioFilter);
    commonBarFilter = new CMultiBarEventFilter(editor, nullptr);
    if (editor)
        editor->eventFilterInstall(rows.frameMultiCommon, commonBarFilter);
    commonBarFilter->setBarFrame(rows.frameMultiCommon);
    commonRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
    commonSelect->installEventFilter(commonRadioFilter);

    rows.openVoiceLibrary->hide();
}

// Runs before Qt deletes the child buttons; a destroyed filter object drops out of the objects it
// was installed on, so the buttons are not left calling it.
MixerVoiceBase::~MixerVoiceBase()
{
    delete commonBarFilter;
    delete voiceBarFilter;
    delete voiceRadioFilter;
    delete commonRadioFilter;
}

void MixerVoiceBase::initialize(R7QIMemAPI* memApi)
{
    if (memApi)
    {
        memAPI = memApi;
        memAPI->MAPI_assignServer(this, 0, -1, -1);
    }
    // Binding shows every bound widget: the layout hides again what it does not show, also for a mixer made
    // narrow before it was bound.
    showLayoutGroups(!stretched);
    if (!memAPI)
        return;
    bindEffectTypes();

    // The result of Create is checked before use, here and in the slots. Reading the value now
    // gives the button its mark without waiting for the slot.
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
    // Only now, because the bank text is built from both the MSB and the LSB notifier.
    updateBank();
    programNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("00kMultiPartVoice/kProgramNumber"), 0, SLOT(updateProgramNumber()));
    updateProgramNumber();
    voiceNameNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kVoiceCommon/kName"), 0,
                                                SLOT(updateVoiceName()));
    if (voiceNameNotifier)
        voiceNameNotifier->setAlwaysUpdate(true);
    // Each of these first updates rebuilds the info text with what is known so far: at the first
    // category update the bank name and program number are still empty. The text is complete once
    // this last one has run.
    updateVoiceName();
}

// Covers the voice display only; the edit marks change through their own slots.
void MixerVoiceBase::refresh()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

// --- Selection -----------------------------------------------------------------------------------------

void MixerVoiceBase::setMultiCommon()
{
    // Selects without calling the window, unlike partSelect: setChecked emits neither pressed nor
    // clicked, so the window can call this without being called back.
    if (!commonSelect->isChecked())
        commonSelect->setChecked(true);
    updateSelect();
}

void MixerVoiceBase::setVoicePart()
{
    if (!voiceSelect->isChecked())
        voiceSelect->setChecked(true);
    updateSelect();
}

void MixerVoiceBase::partSelect()
{
    if (editor)
    {
        // Reads the button state instead of the sender, so one slot serves both buttons; whenever
        // G is not on, the voice row is chosen.
        if (commonSelect->isChecked())
            editor->selectMultiCommon(false);
        else
            editor->selectVoicePart(false);
    }
    updateSelect();
}

// Changes and repaints a row only when its bars do not match the selection, so a second call for
// the same click, from pressed and then clicked, causes no redraw.
void MixerVoiceBase::updateSelect()
{
    if (commonSelect->isChecked())
    {
        // The common bar of the starting layout shows from construction on, before any button is on: after a
        // layout switch in that state the bar of the other layout must give way.
        CExpress* current = rows.selectMulti.current(stretched);
        CExpress* other = rows.selectMulti.other(stretched);
        // isHidden tells the bar's own flag, so the test also works while the whole mixer is
        // hidden. Example: built narrow, then stretched wide with no button on, the narrow bar is
        // still up and the wide one hidden; selecting G then swaps them here.
        if (current->isHidden() || !other->isHidden())
        {
            other->hide();
            current->show();
            rows.frameMultiCommon->repaint();
        }
        if (rows.selectVoice.anyShown())
        {
            rows.selectVoice.hideBoth();
            rows.frameVoicePart->repaint();
        }
        return;
    }
    if (rows.selectMulti.anyShown())
    {
        rows.selectMulti.hideBoth();
        rows.frameMultiCommon->repaint();
    }
    if (!rows.selectVoice.anyShown())
    {
        rows.selectVoice.current(stretched)->show();
        rows.frameVoicePart->repaint();
    }
}

void MixerVoiceBase::setFocusSelect()
{
    if (commonSelect->isChecked())
        commonSelect->setFocus(Qt::OtherFocusReason);
    else
        voiceSelect->setFocus(Qt::OtherFocusReason);
}

// --- Layout, masks and markers -------------------------------------------------------------------------

void MixerVoiceBase::stretch(bool wide)
{
    if (wide == stretched)
        return;
    stretched = wide;
    rows.background.showFor(stretched);
    // Only the row whose button is on gets its bar switched; doing it for the other row would put
    // up a second highlight.
    if (commonSelect->isChecked())
        rows.selectMulti.showFor(stretched);
    if (voiceSelect->isChecked())
        rows.selectVoice.showFor(stretched);
    showLayoutGroups(!stretched);
    repaint();
}

void MixerVoiceBase::multiCompareMode(bool on)
{
    // One mask label serves both compare modes, so turning either mode off also hides the other's
    // mask. The window has to leave the old mode before it enters the new one.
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

// Unlike multiCompareMode, this leaves the select buttons out of compare mode and does not exempt
// them from the key block.
void MixerVoiceBase::voiceCompareMode(bool on)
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

void MixerVoiceBase::voiceLibraryOpen(bool open)
{
    if (open)
    {
        rows.openVoiceLibrary->show();
        rows.openVoiceLibrary->repaint();
    }
    else
        rows.openVoiceLibrary->hide();
}

// --- Edit marks and note lamp --------------------------------------------------------------------------

void MixerVoiceBase::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerVoiceBase::updateVoiceEditFlag()
{
    if (voiceEditFlagNotifier)
        voiceSelect->setEditFlag(voiceEditFlagNotifier->getValue() != 0);
}

void MixerVoiceBase::updateNoteOn(bool on)
{
    // The pointer serves only as a sign that initialize has bound the mixer; notes before that are
    // dropped.
    if (memAPI)
        voiceSelect->setNoteOn(on);
}

void MixerVoiceBase::noteStatusClear()
{
    if (memAPI)
        voiceSelect->noteStatusClear();
}

// --- Voice display -------------------------------------------------------------------------------------

void MixerVoiceBase::updateCategory()
{
    // The label takes the short category text, while the long one is kept for the info text.
    rows.labelCategory->setText(MixerFamily::categoryShortText(memAPI, categoryNotifier));
    categoryName = MixerFamily::categoryLongText(memAPI, categoryNotifier);
    updateVoiceLibraryInfo();
}

void MixerVoiceBase::updateBank()
{
    showBank();
    bankName = MixerFamily::bankNameText(memAPI, bankMsbNotifier, bankLsbNotifier);
    updateVoiceLibraryInfo();
}

void MixerVoiceBase::updateProgramNumber()
{
    // A failed request keeps the last number.
    if (QString text; MixerFamily::displayString(memAPI, programNotifier, 0, &text))
    {
        programText = text;
        showProgramNumber(text);
    }
    updateVoiceLibraryInfo();
}

void MixerVoiceBase::updateVoiceName()
{
    // Dashes mean there is no notifier to ask; when a request fails, the name already in the label
    // stays.
    if (!memAPI || !voiceNameNotifier)
        rows.labelVoiceName->setText(QStringLiteral("---"));
    else if (QString name; MixerFamily::displayString(memAPI, voiceNameNotifier, 0, &name))
        rows.labelVoiceName->setText(name);
    updateVoiceLibraryInfo();
}

// The voice name is read back from its label, so updateVoiceName must set the label before calling
// this.
void MixerVoiceBase::updateVoiceLibraryInfo()
{
    voiceInfoText = MixerFamily::voiceLibraryInfoText(QStringLiteral("Voice\n"), categoryName, bankName,
                                                      programText, rows.labelVoiceName->text());
    if (editor)
        editor->appendInfoMessageList(rows.labelVoiceLibrary, voiceInfoText);
    rows.labelVoiceLibrary->update();
}
