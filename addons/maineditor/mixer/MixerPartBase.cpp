/*
 * Builds the panel a mixer size describes in its form, then keeps selection, compare state, solo
 * and names in step with it. The checked select button is the selection: setPart and
 * setMultiCommon set it from outside, partSelect passes a user's press on to the window, and
 * updateSelect draws the highlights from it. During mixing compare the twins take the presses, and
 * multiComparePartChange copies their state back to the real buttons. buildPanel has to run first,
 * because it fills the arrays the other methods index, and initialize then creates the notifiers
 * that drive the update slots.
 */
#include "mixer/MixerPartBase.h"

#include <QCoreApplication>
#include <QLabel>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartBarBase.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"

namespace MixerPartBaseDetail
{

// Rows: the multi-common row's frame lies at (2, 18); part strip i at (2, 70 + 27 i).
constexpr int kStripX = 2;
constexpr int kStripTop = 70;
// A select button sits at (x + 1, y + 6) of its row.
constexpr int kSelectOffsetX = 1;
constexpr int kSelectOffsetY = 6;
// The editor's online state.
constexpr int kOnline = 2;
// The click zones above and below each mute button reach 6 pixels less far than the button's own rows.
constexpr int kZoneInset = 6;

} // namespace MixerPartBaseDetail

// Until buildPanel has run, the strips and select buttons are null pointers, so the size's
// constructor has to call it before anything else uses the panel.
MixerPartBase::MixerPartBase(QWidget* parent, MainEditorIEditorExtensions* window, bool wide)
    : QFrame(parent), m_window(window), m_stretched(wide)
{
    m_compareMask = new QLabel(this);
    m_compareMask->hide();
}

// The order matters: a strip is made before its select button, which takes its position and
// library label from it, and the mute zones come after the loop because they read each select
// button's geometry.
void MixerPartBase::buildPanel(const PanelForm& form)
{
    namespace D = MixerPartBaseDetail;
    m_form = form;
    NameLabels::cutNameWithEllipsis(m_form.labelMultiName);
    // Just the starting layout's images stay shown; stretch swaps the pairs later.
    m_form.background.other(m_stretched)->hide();
    m_form.select.other(m_stretched)->hide();
    if (m_form.hideStartingHighlight)
        m_form.select.current(m_stretched)->hide();
    m_form.openMultiLibrary->hide();

    QFrame* frameMultiCommon = m_form.frameMultiCommon;
    QFrame* group = m_form.mixerPartSelectGroup;
    const QString image = MixerFamily::selectImageSmall();
    const int commonX = frameMultiCommon->x() + D::kSelectOffsetX;
    const int commonY = frameMultiCommon->y() + D::kSelectOffsetY;
    m_commonSelect =
        new CMixerPartSelect(group, frameMultiCommon, QStringLiteral("G"), image, commonX, commonY);
    m_commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    // A mouse click can raise both signals, so partSelect may run twice for it. That does no harm
    // as long as it takes the selection from the checked buttons and toggles nothing.
    connect(m_commonSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(m_commonSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    m_commonTwin = new CMixerPartSelect(m_compareMask, nullptr, QStringLiteral("G"), image, commonX, commonY);
    m_commonTwin->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(m_commonTwin, SIGNAL(pressed()), this, SLOT(multiComparePartChange()));
    connect(m_commonTwin, SIGNAL(clicked()), this, SLOT(multiComparePartChange()));
    m_commonTwin->compareMode(true);
    // The explicit hide matters: isHidden() on a twin later tells whether mixing compare is on.
    // The mask's visibility can't tell that, since voice compare shows the same mask without
    // twins.
    m_commonTwin->hide();

    // Qt calls slots in the order they were connected, so the common row is selected before the
    // window's multiLibrary slot runs.
    connect(m_form.labelMultiLibrary, SIGNAL(clicked()), m_commonSelect, SLOT(click()));
    if (m_window)
        connect(m_form.labelMultiLibrary, SIGNAL(clicked()), m_window, SLOT(multiLibrary()));

    // One object of each kind serves all the parts, so these are made once, before the loop.
    m_partBarFilter = new CPartBarEventFilter(m_window, nullptr);
    m_partRadioFilter = new CMixerRadioEventFilter(m_window, nullptr);

    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        const auto index = static_cast<std::size_t>(part);
        const QString label = QString::number(part + 1);
        MixerPartBarBase* strip =
            makeStrip(part, D::kStripX, D::kStripTop + MixerFamily::kStripHeight * part);
        m_strips[index] = strip;
        connect(strip, SIGNAL(editFlagChanged(int, bool)), this, SLOT(updateVoiceEditFlag(int, bool)));

        // A strip at (2, 70) gets its select button at (3, 76); the twin below takes the same
        // numbers.
        const int x = strip->x() + D::kSelectOffsetX;
        const int y = strip->y() + D::kSelectOffsetY;
        auto* button = new CMixerPartSelect(group, strip, label, image, x, y);
        m_partSelects[index] = button;
        button->setEditFlagType(CMixerPartSelect::editFlagVoice);
        connect(button, SIGNAL(pressed()), this, SLOT(partSelect()));
        connect(button, SIGNAL(clicked()), this, SLOT(partSelect()));
        // Connected before voiceLibrary, so the part is already selected when the window opens the
        // library for it.
        connect(strip->voiceLibraryLabel(), SIGNAL(clicked()), button, SLOT(click()));
        if (m_window)
            connect(strip->voiceLibraryLabel(), SIGNAL(clicked()), m_window, SLOT(voiceLibrary()));
        // At the bottom of the stacking order, the highlights can be shown without covering the
        // strip's controls.
        strip->highlight().wide->lower();
        strip->highlight().narrow->lower();
        if (m_window)
            m_window->eventFilterInstall(strip, m_partBarFilter);
        button->installEventFilter(m_partRadioFilter);

        auto* twin = new CMixerPartSelect(m_compareMask, nullptr, label, image, x, y);
        m_partTwins[index] = twin;
        connect(twin, SIGNAL(pressed()), this, SLOT(multiComparePartChange()));
        connect(twin, SIGNAL(clicked()), this, SLOT(multiComparePartChange()));
        twin->installEventFilter(m_partRadioFilter);
        twin->compareMode(true);
        twin->hide();
    }

    makeMuteZones();

    m_multiBarFilter = new CMultiBarEventFilter(m_window, nullptr);
    if (m_window)
        m_window->eventFilterInstall(frameMultiCommon, m_multiBarFilter);
    m_multiBarFilter->setBarFrame(frameMultiCommon);
    m_commonRadioFilter = new CMixerRadioEventFilter(m_window, nullptr);
    m_commonSelect->installEventFilter(m_commonRadioFilter);
    m_commonTwin->installEventFilter(m_commonRadioFilter);

    // The markers stay hidden until voiceLibraryOpen shows one.
    for (MixerPartBarBase* strip : m_strips)
        strip->voiceLibraryMarker()->hide();
}

// Example with a select button at y 76 and 24 high, a mute start of 10 and a mute height of 12:
// the upper zone starts at 76 and is 10 - 6 = 4 high. The lower one starts at 76 + 10 + 12 - 6 =
// 92 and is 100 - 92 = 8 high if it reaches the button's end, otherwise 4.
void MixerPartBase::makeMuteZones()
{
    // Zones just above and below each mute button select the part instead of missing the column.
    CPluralButtons* buttonsMute = m_form.buttonsMute;
    // Raised before the zones exist: Qt puts a new child above its siblings, so zones made later
    // lie on top of the column.
    buttonsMute->raise();
    const int muteStart = buttonsMute->startButtonPoint().y();
    // The image holds its states one above the other, so 4 states in 48 pixels make a button 12
    // high. Without states the height is 0, which avoids a division by zero.
    const int muteHeight =
        buttonsMute->subImages() > 0 ? buttonsMute->buttonImage().height() / buttonsMute->subImages() : 0;
    const int zoneHeight = muteStart - MixerPartBaseDetail::kZoneInset;
    for (CMixerPartSelect* button : m_partSelects)
    {
        const int lowerTop = button->y() + muteStart + muteHeight - MixerPartBaseDetail::kZoneInset;
        const int lowerHeight =
            m_form.lowerZoneToButtonEnd ? button->y() + button->height() - lowerTop : zoneHeight;
        // Each entry is the top and the height of one zone.
        const int zones[][2] = {{button->y(), zoneHeight}, {lowerTop, lowerHeight}};
        for (const auto& zoneRows : zones)
        {
            auto* zone = new COnOffButton(this);
            // A zone keeps no state of its own; it just forwards the click and the focus to the
            // part's select button.
            zone->setCheckable(false);
            zone->setOnStateTrigger(COnOffButton::buttonPush);
            zone->setGeometry(buttonsMute->x(), zoneRows[0], buttonsMute->width(), zoneRows[1]);
            connect(zone, SIGNAL(clicked()), button, SLOT(click()));
            connect(zone, SIGNAL(clicked()), button, SLOT(setFocus()));
        }
    }
}

// The body runs while the child widgets still exist. Qt drops a destroyed object from the event
// filters of the widgets it watched, and deleting a null pointer does nothing.
MixerPartBase::~MixerPartBase()
{
    delete m_multiBarFilter;
    delete m_partBarFilter;
    delete m_partRadioFilter;
    delete m_commonRadioFilter;
}

// A null API leaves the panel unbound, and the slots that need the API or a notifier check for
// that.
void MixerPartBase::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    // Stored before bindCommonRow, because MixerPartL's version reads it.
    m_memAPI = memApi;
    memApi->MAPI_assignServer(this, 0, -1, -1);
    bindCommonRow();
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        MixerPartBarBase* strip = m_strips[static_cast<std::size_t>(part)];
        strip->initialize(memApi);
        strip->setPart(part);
    }
    m_editFlagNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    // Called by hand to show the current value without waiting for a change; the multi name below
    // gets the same first call.
    updateEditFlag();
    m_multiNameNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kMultiCommonName/kName"),
                                                  0, SLOT(updateMultiName()));
    m_multiNameNotifier->setAlwaysUpdate(true);
    updateMultiName();
    // A change of either the solo part or the solo switch leads to soloChanged, which reads both
    // and returns early while one of the two notifiers is missing.
    m_soloPartNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0, SLOT(soloChanged()));
    m_soloSwitchNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kPartSoloParam8/kSoloSwitch"), 0, SLOT(soloChanged()));
    // The state arrives as the slot's argument, so this notifier needs no member.
    CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditorState/kOnline"), 0,
                            SLOT(onlineChanged(int)));
}

void MixerPartBase::refresh()
{
    for (MixerPartBarBase* strip : m_strips)
        strip->refresh();
}

// The result counts from zero: the button labelled "5" gives 4.
int MixerPartBase::checkedPart() const
{
    for (int part = 0; part < MixerFamily::kParts; ++part)
        if (m_partSelects[static_cast<std::size_t>(part)]->isChecked())
            return part;
    return -1;
}

// Selects from the program side. In Qt, setChecked raises neither pressed nor clicked, so
// partSelect doesn't run and the choice isn't sent back to the window.
void MixerPartBase::setMultiCommon()
{
    if (!m_commonSelect->isChecked())
    {
        m_commonSelect->setChecked(true);
        if (!m_commonTwin->isHidden())
            m_commonTwin->setChecked(true);
    }
    updateSelect();
}

// Ignores a part out of range. Nothing here unchecks the previous button, and updateSelect tests
// the common button first, so this relies on the select buttons excluding each other.
void MixerPartBase::setPart(int part)
{
    if (!isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    if (!m_partSelects[index]->isChecked())
    {
        m_partSelects[index]->setChecked(true);
        if (!m_partTwins[index]->isHidden())
            m_partTwins[index]->setChecked(true);
    }
    updateSelect();
}

// Changes highlights only, never the checked buttons. The common row comes first: while its button
// is checked, all the strips are deselected.
void MixerPartBase::updateSelect()
{
    if (m_commonSelect->isChecked())
    {
        // The test spares a repaint when the highlight is already up, for instance on the second
        // signal of one click.
        if (!m_form.select.anyShown())
        {
            m_form.select.current(m_stretched)->show();
            m_form.frameMultiCommon->repaint();
        }
        for (MixerPartBarBase* strip : m_strips)
            strip->select(false);
        return;
    }
    if (m_form.select.anyShown())
    {
        m_form.select.hideBoth();
        m_form.frameMultiCommon->repaint();
    }
    for (std::size_t index = 0; index < m_strips.size(); ++index)
        m_strips[index]->select(m_partSelects[index]->isChecked());
}

// Tells the window about the button the user chose, then redraws. Without a window only the
// highlights follow.
void MixerPartBase::partSelect()
{
    if (m_window)
    {
        if (m_commonSelect->isChecked())
        {
            m_window->selectMultiCommon(false);
        }
        else
        {
            const int part = checkedPart();
            if (part >= 0)
            {
                m_window->selectMultiPart(part, false, false);
                // Handles pending events before the highlights change. These may alter the
                // selection, so updateSelect reads the buttons afresh instead of using the part
                // found above.
                QCoreApplication::processEvents();
            }
        }
    }
    updateSelect();
}

void MixerPartBase::multiComparePartChange()
{
    if (!m_commonTwin->isHidden() && m_commonTwin->isChecked())
    {
        m_commonSelect->setChecked(true);
    }
    else
    {
        for (std::size_t index = 0; index < m_partTwins.size(); ++index)
            if (m_partTwins[index]->isChecked())
            {
                m_partSelects[index]->setChecked(true);
                break;
            }
    }
    // Called directly because setChecked on the real button raises no click signal.
    partSelect();
}

// m_stretched has to change before layoutChanged, since the sizes read it there to decide what to
// show.
void MixerPartBase::stretch(bool wide)
{
    if (wide == m_stretched)
        return;
    m_stretched = wide;
    m_form.background.wide->setVisible(wide);
    m_form.background.narrow->setVisible(!wide);
    // With a part selected, both common highlights stay hidden, so there is nothing to swap.
    if (m_commonSelect->isChecked())
    {
        m_form.select.wide->setVisible(wide);
        m_form.select.narrow->setVisible(!wide);
    }
    layoutChanged();
    for (MixerPartBarBase* strip : m_strips)
        strip->stretch(wide);
    if (m_form.repaintOnStretch)
        repaint();
    else
        update();
}

void MixerPartBase::multiCompareMode(bool on)
{
    // The mask goes first in both directions, so the twins change out of sight and switching off
    // needs no further hide.
    m_compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(m_compareMask, MixerFamily::mixingMaskRect(),
                                        MixerFamily::mixingCompareColor());
        m_commonSelect->compareMode(true);
        m_commonTwin->show();
        for (std::size_t index = 0; index < m_partSelects.size(); ++index)
        {
            m_partSelects[index]->compareMode(true);
            m_partTwins[index]->show();
        }
        // Set after the twins are shown and cleared before they are hidden, so updateNoteOn, which
        // may run on another thread, picks a twin only while it is shown.
        m_twinsShown = true;
        // The twins take over the present selection, so entering compare doesn't change the part.
        if (m_commonSelect->isChecked())
        {
            m_commonTwin->setChecked(true);
        }
        else
        {
            const int part = checkedPart();
            if (part >= 0)
                m_partTwins[static_cast<std::size_t>(part)]->setChecked(true);
        }
        m_compareMask->show();
    }
    else
    {
        m_commonSelect->compareMode(false);
        m_twinsShown = false;
        m_commonTwin->hide();
        for (std::size_t index = 0; index < m_partSelects.size(); ++index)
        {
            m_partSelects[index]->compareMode(false);
            m_partTwins[index]->hide();
        }
    }
    if (m_window)
    {
        m_window->disableKeyEvent(this, on, MixerFamily::mixingMaskRect());
        exemptSelectButtons();
    }
}

// Uses m_window unchecked, so the caller must have tested it. It has to follow the panel-wide
// disableKeyEvent call, as it makes exceptions to it.
void MixerPartBase::exemptSelectButtons()
{
    m_window->disableKeyEvent(m_commonSelect, false, QRect());
    m_window->disableKeyEvent(m_commonTwin, false, QRect());
    for (std::size_t index = 0; index < m_partSelects.size(); ++index)
    {
        m_window->disableKeyEvent(m_partSelects[index], false, QRect());
        m_window->disableKeyEvent(m_partTwins[index], false, QRect());
    }
}

// Uses the same mask as mixing compare, with another area and colour, so the last call decides
// what it shows. The twins and m_twinsShown are left alone.
void MixerPartBase::voiceCompareMode(bool on)
{
    m_compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(m_compareMask, MixerFamily::voiceMaskRect(),
                                        MixerFamily::voiceCompareColor());
        m_compareMask->show();
    }
    if (m_window)
        m_window->disableKeyEvent(this, on, MixerFamily::voiceMaskRect());
}

// The twin takes the focus last, so it ends up with the keyboard while mixing compare is on.
// Without a selection nothing happens.
void MixerPartBase::setFocusSelect()
{
    auto focus = [](CMixerPartSelect* button, CMixerPartSelect* twin)
    {
        button->setFocus(Qt::OtherFocusReason);
        if (!twin->isHidden())
        {
            twin->setChecked(true);
            twin->setFocus(Qt::OtherFocusReason);
        }
    };
    if (m_commonSelect->isChecked())
    {
        focus(m_commonSelect, m_commonTwin);
        return;
    }
    const int part = checkedPart();
    if (part >= 0)
        focus(m_partSelects[static_cast<std::size_t>(part)], m_partTwins[static_cast<std::size_t>(part)]);
}

void MixerPartBase::updateEditFlag()
{
    if (!m_editFlagNotifier)
        return;
    const bool flag = m_editFlagNotifier->getValue() != 0;
    m_commonSelect->setEditFlag(flag);
    m_commonTwin->setEditFlag(flag);
}

void MixerPartBase::updateVoiceEditFlag(int part, bool flag)
{
    if (!m_memAPI || !isPart(part))
        return;
    m_partSelects[static_cast<std::size_t>(part)]->setEditFlag(flag);
}

// The note goes to one button only, the twin during mixing compare and the real one otherwise.
void MixerPartBase::updateNoteOn(int part, bool on)
{
    if (!m_memAPI || !isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    (m_twinsShown ? m_partTwins[index] : m_partSelects[index])->setNoteOn(on);
}

// Clears both buttons, because compare may have been switched since the note was shown on one of
// them.
void MixerPartBase::noteStatusClear(int part)
{
    if (!m_memAPI || !isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    m_partSelects[index]->noteStatusClear();
    m_partTwins[index]->noteStatusClear();
}

void MixerPartBase::voiceLibraryOpen(int part, bool open)
{
    if (!isPart(part))
        return;
    CExpress* marker = m_strips[static_cast<std::size_t>(part)]->voiceLibraryMarker();
    if (open)
    {
        // repaint draws the marker at once instead of at the next pass of the event loop.
        marker->show();
        marker->repaint();
    }
    else
    {
        marker->hide();
    }
}

void MixerPartBase::multiLibraryOpen(bool open)
{
    if (open)
    {
        m_form.openMultiLibrary->show();
        m_form.openMultiLibrary->repaint();
    }
    else
    {
        m_form.openMultiLibrary->hide();
    }
}

// At most one solo button is lit. With solo part 4 and the switch on, only the strip at index 4 is
// checked; with the switch off, none is, whatever the part says.
void MixerPartBase::soloChanged()
{
    if (!m_memAPI || !m_soloPartNotifier || !m_soloSwitchNotifier)
        return;
    const int soloPart = m_memAPI->MAPI_getIndParam(m_soloPartNotifier->element, m_soloPartNotifier->param,
                                                    m_soloPartNotifier->channel, false, nullptr);
    const bool soloOn = m_memAPI->MAPI_getIndParam(m_soloSwitchNotifier->element, m_soloSwitchNotifier->param,
                                                   m_soloSwitchNotifier->channel, false, nullptr) != 0;
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        COnOffButton* solo = m_strips[static_cast<std::size_t>(part)]->soloButton();
        const bool on = soloOn && part == soloPart;
        solo->setChecked(on);
        if (m_window)
            m_window->appendInfoMessageList(solo, MixerFamily::soloInfoText(part, on));
    }
}

// Shows "---" until the panel is bound. If displayString fails, the label keeps its old text.
void MixerPartBase::updateMultiName()
{
    if (m_memAPI && m_multiNameNotifier)
    {
        QString text;
        if (MixerFamily::displayString(m_memAPI, m_multiNameNotifier, 0, &text))
            m_form.labelMultiName->setText(text);
    }
    else
    {
        m_form.labelMultiName->setText(QStringLiteral("---"));
    }
    // Built from the label after it was set, so the info text matches the name on screen.
    if (m_window)
        m_window->appendInfoMessageList(m_form.labelMultiLibrary,
                                        MixerFamily::multiNameInfoText(m_form.labelMultiName->text()));
    if (m_form.repaintMultiLibrary)
        m_form.labelMultiLibrary->repaint();
    else
        m_form.labelMultiLibrary->update();
}

// Every state other than 2 shows the cover, so 0 and 1 both do.
void MixerPartBase::onlineChanged(int state)
{
    m_form.disableMultiLibrary->setVisible(state != MixerPartBaseDetail::kOnline);
}
