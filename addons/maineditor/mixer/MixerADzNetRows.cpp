/*
 * Drives the selection, layout, voice-mode images and compare mask of the common row and the
 * audio-input strip. buildCommonRow must run before buildStripRow, which installs filters made
 * there, and bindStrip needs the strip that buildStripRow stores. Button presses enter through
 * partSelect, which tells the editor; setMultiCommon and setPart check a button without calling
 * the editor themselves. All three end in updateSelect, which derives both rows' highlights from
 * the buttons' checked states.
 */
#include "mixer/MixerADzNetRows.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerADzNetBarBase.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"

MixerADzNetRows::MixerADzNetRows(QFrame* mixerFrame, MainEditorIEditorExtensions* window, bool wide)
    : stretched(wide), mixer(mixerFrame), editor(window)
{
    compareMask = new QLabel(mixer);
    compareMask->hide();
}

MixerADzNetRows::~MixerADzNetRows()
{
    // The filters were made with a null parent, so no Qt parent frees them. Any not built yet are
    // still null, and deleting null does nothing.
    delete barFilter;
    delete multiBarFilter;
    delete adRadioFilter;
    delete commonRadioFilter;
}

void MixerADzNetRows::buildCommonRow(const Form& formWidgets)
{
    form = formWidgets;
    form.background.other(stretched)->hide();
    form.select.other(stretched)->hide();
    // Nothing is selected yet, so neither common highlight shows.
    form.select.current(stretched)->hide();

    commonSelect = new CMixerPartSelect(mixer, form.frameMultiCommon, QStringLiteral("G"),
                                        MixerFamily::selectImageSmall(), form.frameMultiCommon->x() + 1,
                                        form.frameMultiCommon->y() + 6);
    commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    QObject::connect(commonSelect, SIGNAL(pressed()), mixer, SLOT(partSelect()));
    QObject::connect(commonSelect, SIGNAL(clicked()), mixer, SLOT(partSelect()));

    barFilter = new CADzNetBarEventFilter(editor, nullptr);
    adRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
}

void MixerADzNetRows::buildStripRow(MixerADzNetBarBase* strip)
{
    // The strip must already be in place, because its button is positioned from it: a strip at (2,
    // 70) puts "AD" at (3, 76).
    bar = strip;
    // The audio-input part's button never shows an edit mark: it gets no edit-flag type.
    adSelect = new CMixerPartSelect(mixer, bar, QStringLiteral("AD"), MixerFamily::selectImageLarge(),
                                    bar->x() + 1, bar->y() + 6);
    QObject::connect(adSelect, SIGNAL(pressed()), mixer, SLOT(partSelect()));
    QObject::connect(adSelect, SIGNAL(clicked()), mixer, SLOT(partSelect()));

    multiBarFilter = new CMultiBarEventFilter(editor, nullptr);
    commonRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
    if (editor)
    {
        editor->eventFilterInstall(bar, barFilter);
        editor->eventFilterInstall(form.frameMultiCommon, multiBarFilter);
    }
    adSelect->installEventFilter(adRadioFilter);
    multiBarFilter->setBarFrame(form.frameMultiCommon);
    commonSelect->installEventFilter(commonRadioFilter);
}

void MixerADzNetRows::bindStrip(R7QIMemAPI* memApi)
{
    bar->initialize(memApi);
    bar->setPart(0);
    if (!memApi)
        return;
    editFlagNotifier = CSimpleNotifier::Create(*memApi, mixer, QStringLiteral("FEkEditFlag/kAll"), 0,
                                               SLOT(updateEditFlag()));
    // Reads the flag once now, so the mark is right before any notification arrives.
    updateEditFlag();
}

void MixerADzNetRows::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerADzNetRows::setMultiCommon()
{
    if (!commonSelect->isChecked())
        commonSelect->setChecked(true);
    updateSelect();
}

void MixerADzNetRows::setPart(int part)
{
    if (part != 0)
        return;
    if (!adSelect->isChecked())
        adSelect->setChecked(true);
    // updateSelect looks at the common button first, so the strip lights up only if that button is
    // unchecked by now.
    updateSelect();
}

void MixerADzNetRows::partSelect()
{
    if (editor && commonSelect->isChecked())
        editor->selectMultiCommon(false);
    else if (editor && adSelect->isChecked())
        editor->selectADzNet(0, false);
    updateSelect();
}

void MixerADzNetRows::updateSelect()
{
    // The common row takes precedence, so at most one row is highlighted; with neither button
    // checked both highlights go off. Testing anyShown first spares a repeated call the repaint of
    // the common row.
    if (commonSelect->isChecked())
    {
        if (!form.select.anyShown())
        {
            form.select.current(stretched)->show();
            form.frameMultiCommon->repaint();
        }
        bar->select(false);
        return;
    }
    if (form.select.anyShown())
    {
        form.select.hideBoth();
        form.frameMultiCommon->repaint();
    }
    bar->select(adSelect->isChecked());
}

void MixerADzNetRows::showVoiceMode(bool on, const Backgrounds& images)
{
    voiceModeOn = on;
    // Both layouts get their new image, including the hidden one, so switchLayout only has to
    // change which background is shown.
    form.background.wide->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(on ? images.voiceWide : images.wide)));
    form.background.narrow->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(on ? images.voiceNarrow : images.narrow)));
}

bool MixerADzNetRows::switchLayout(bool wide)
{
    if (wide == stretched)
        return false;
    stretched = wide;
    // The backgrounds swap on every real change, but the common highlight only while its button is
    // checked; otherwise the switch would light an unselected row. The strip is not told here: the
    // caller has to stretch it.
    form.background.showFor(stretched);
    if (commonSelect->isChecked())
        form.select.showFor(stretched);
    return true;
}

void MixerADzNetRows::multiCompareMode(bool on)
{
    compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(compareMask, MixerFamily::mixingMaskRect(),
                                        MixerFamily::mixingCompareColor());
        for (CMixerPartSelect* button : {commonSelect, adSelect})
        {
            button->compareMode(true);
            // Raised after the mask is prepared and before it is shown, so both select buttons
            // stay above it.
            button->raise();
        }
        compareMask->show();
    }
    else
    {
        commonSelect->compareMode(false);
        adSelect->compareMode(false);
    }
    if (editor)
        editor->disableKeyEvent(mixer, on, MixerFamily::mixingMaskRect());
}

void MixerADzNetRows::setFocusSelect()
{
    if (commonSelect->isChecked())
        commonSelect->setFocus(Qt::OtherFocusReason);
    else if (adSelect->isChecked())
        adSelect->setFocus(Qt::OtherFocusReason);
}
