/*
 * Runs the selection tree of one part: its radio buttons decide which editor page the window
 * shows. A press reaches a slot ending in Clicked, which calls a method ending in Selected; that
 * one redraws the button pictures and calls an editorSelected() overload. The overload records the
 * choice in m_state, gets a page from createPage(), binds it to the part and element and passes it
 * to the window's edit(). Parameter memory drives the other direction: notifiers made in
 * initialize() report a new drum key, edit flags and a voice change. While a voice change runs,
 * the tree and its current page stop updating and resume together once the flag returns to zero.
 */
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <vector>

#include "effects/PartCommonEffect.h"
#include "maineditor/CompareColors.h"
#include "maineditor/Editor.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAll.h"
#include "pages/ElementAmplitudeLevelPanAEG.h"
#include "pages/ElementAmplitudeScale.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementFilterTypeFEG.h"
#include "pages/ElementLFOEQ.h"
#include "pages/ElementOscillatorPitch.h"
#include "pages/PartCommonArpeggiator.h"
#include "pages/PartCommonControlSet.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "panels/TreeLayout.h"
#include "panels/TreeLink.h"
#include "panels/Trees.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"
#include "widgets/DeviceFonts.h"
#include "widgets/Express.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/SpinButton.h"

namespace TreePart_cpp
{

const QString kImageFolder = QStringLiteral(":/img/center/");
const QString kNormalBackground = QStringLiteral(":/img/center/frul_bak_inf_par_com.png");
const QString kDrumBackground = QStringLiteral(":/img/center/frul_bak_inf_drum_voice.png");

// The tree's images come as strips of their widget's size, one row per sub-image; a missing one draws the
// skin placeholder of that size.
QPixmap treeImage(const QString& name, const QSize& cell, int rows)
{
    // The requested size covers the whole strip: a 60 by 14 cell with two rows asks for a picture
    // of 60 by 28. Callers then cut out a row by its height, so the cell passed here must be the
    // size they cut with.
    return NS_Widgets::skinPixmap(kImageFolder + name, QSize(cell.width(), cell.height() * rows));
}

// Turns a picture name into its lit or unlit form, working on its own copy of the string.
// "frul_txt_inf_lfo_off.png" with on set becomes "frul_txt_inf_lfo_on.png"; asking for the state a
// name already has returns it unchanged, which the state-change methods rely on to detect that
// nothing has to be redrawn.
QString switched(QString name, bool on)
{
    static const QRegularExpression off(QStringLiteral("_off"));
    static const QRegularExpression onName(QStringLiteral("_on"));
    return on ? name.replace(off, QStringLiteral("_on")) : name.replace(onName, QStringLiteral("_off"));
}

// Turns the tree's updates off for a scope when they were on at its start.
class UpdatesOff
{
public:
    // Remembers the state found at the start, so scopes can nest. partElementSelected(true) calls
    // partCommonSelected(false), whose guard finds updates already off and leaves them off; the
    // outermost guard turns them on again. A tree frozen by a voice change likewise stays frozen
    // through a selection.
    explicit UpdatesOff(QWidget* widget) : m_widget(widget), m_was(widget->updatesEnabled())
    {
        if (m_was)
            m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesOff()
    {
        if (m_was)
            m_widget->setUpdatesEnabled(true);
    }
    // A copy would switch updates on at its own end, before the original scope is over.
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    // Borrowed, not owned: the widget has to outlive the guard, whose destructor still uses it.
    QWidget* m_widget;
    bool m_was;
};

// A page's library-open marker: shown and drawn at once, or hidden.
void showMarker(CExpress* marker, bool open)
{
    if (!marker)
        return;
    if (!open)
    {
        marker->hide();
        return;
    }
    // repaint() draws immediately, where show() alone would leave the drawing to the event loop.
    marker->show();
    marker->repaint();
}

} // namespace TreePart_cpp

const QColor TreePart::DrumKeySelectColor(255, 102, 102, 255);

// Builds the widgets, the picture table and the signal wiring, without touching parameter memory.
// That is attached later through initialize(), so the methods that need it test m_memApi or a
// notifier first.
TreePart::TreePart(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : CBgFrame(parent), m_window(mainEditor)
{
    ui.setupUi(this);
    // The starting look matches voiceMode(false) for these two labels and the normal voice for the
    // two drum frames; voiceMode() and layOut() change them later.
    ui.labelVoiceCommon->setVisible(false);
    ui.labelPartCommonControlSet->setVisible(false);
    ui.treeDrumKeyFilterSelect->hide();
    ui.treeDrumKeyAmplitudeSelect->hide();
    // The drum key's name ("C#-2") at the captions' size: the device font's 7 pixels are too small to read.
    QFont drumKeyFont = ui.labelDrumKey->font();
    drumKeyFont.setPixelSize(8);
    ui.labelDrumKey->setFont(NS_Widgets::drawnDeviceFont(drumKeyFont));
    // This tab gets the tree as event filter here, for the wheel as well as the arrow keys, and is
    // therefore left out of the loop near the end of the constructor.
    ui.selectDrumKey->installEventFilter(this);

    m_normalCompareMask = new QLabel(this);
    m_normalCompareMask->setObjectName(QStringLiteral("normalCompareMask"));
    m_normalCompareMask->setGeometry(ui.elementSwitchNormal->geometry());
    // The mask lies on top of the switches, so it has to let mouse events through or the switches
    // could not be clicked during compare.
    m_normalCompareMask->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_normalCompareMask->raise();
    m_normalCompareMask->hide();
    m_drumCompareMask = new QLabel(this);
    m_drumCompareMask->setObjectName(QStringLiteral("drumCompareMask"));
    m_drumCompareMask->setGeometry(ui.elementSwitchDrum->geometry());
    m_drumCompareMask->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_drumCompareMask->raise();
    m_drumCompareMask->hide();
    m_linkOverlay = new CExpress(this);
    m_linkOverlay->setObjectName(QStringLiteral("linkOverlay"));
    // The overlay spans the whole tree because a link may run between any two buttons; link()
    // draws into it.
    m_linkOverlay->setGeometry(rect());
    m_flashLabel = new QLabel(this);
    m_flashLabel->setObjectName(QStringLiteral("flashLabel"));
    m_flashLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_flashLabel->hide();
    ui.selectDrum->hide();
    m_currentElementButton = ui.selectElement1;
    // The picture of the drum key's switch, one state high (the button keeps its strip only until it is
    // drawn).
    const QPixmap drumSwitch = ui.elementSwitchDrum->combinedImage();
    // A strip 20 wide and 30 high with three sub-images gives a cell of 20 by 10. The lower bound
    // of 1 keeps a button that reports no sub-images from causing a division by zero.
    // updateCompareMask() uses the cell to tint the drum switch.
    m_drumSwitchCell =
        QSize(drumSwitch.width(), drumSwitch.height() / std::max(ui.elementSwitchDrum->nSubImages(), 1));

    CRadioButton* tabs[8] = {ui.selectElement1, ui.selectElement2, ui.selectElement3, ui.selectElement4,
                             ui.selectElement5, ui.selectElement6, ui.selectElement7, ui.selectElement8};
    // Tabs count from 0 in code and from 1 in the picture names: tab 0 gets
    // "frul_nsw_inf_tab_off_1.png". The marker sits in the middle of the name here, and switched()
    // replaces it there just as well.
    for (int n = 0; n < 8; ++n)
        m_imageNames.insert(tabs[n], QStringLiteral("frul_nsw_inf_tab_off_%1.png").arg(n + 1));
    // Maps a widget to the picture name it currently stands for, starting from the unlit one. The
    // state-change methods ignore a widget without an entry and write the new name back after a
    // change. The control set button has no entry because two labels draw its picture.
    const std::pair<QObject*, const char*> names[] = {
        {ui.selectPartCommonGeneral, "frul_txt_inf_general_off.png"},
        {ui.selectPartCommonArpeggiator, "frul_txt_inf_arp_off.png"},
        {ui.selectPartCommonLFO, "frul_txt_inf_lfo_off.png"},
        {ui.selectPartCommonEffect, "frul_txt_inf_effect_off.png"},
        {ui.labelPartCommonRcvControlSet, "frul_txt_inf_rcv_ctrlset_off.png"},
        {ui.labelPartCommonControlSet, "frul_txt_inf_ctrlset_off.png"},
        {ui.selectElementOscillatorPitch, "frul_txt_inf_osc_pitch_off.png"},
        {ui.selectElementFilter, "frul_txt_inf_filter_off.png"},
        {ui.selectElementAmplitude, "frul_txt_inf_amp_off.png"},
        {ui.selectElementLFOEQ, "frul_txt_inf_lfo_eq_off.png"},
        {ui.selectElementFilterTypeFEG, "frul_txt_inf_type_feg_off.png"},
        {ui.treeDrumKeyFilterSelect, "frul_txt_inf_type_feg_off.png"},
        {ui.selectElementFilterScale, "frul_txt_inf_scale_off.png"},
        {ui.selectElementAmplitudeScale, "frul_txt_inf_scale_off.png"},
        {ui.selectElementAmplitudeLevelPanAEG, "frul_txt_inf_levpanaeg_off.png"},
        {ui.treeDrumKeyAmplitudeSelect, "frul_txt_inf_levpanaeg_off.png"},
    };
    for (const auto& [widget, name] : names)
        m_imageNames.insert(widget, QString::fromLatin1(name));

    // The buttons, each with the slot its press and click reach.
    using Slot = void (TreePart::*)(bool);
    struct Wiring
    {
        QAbstractButton* button;
        Slot slot;
    };
    // This one table feeds the signal connections and both rounds of event filters below, so a
    // button added here gets all of them. The normal and the drum variant of a button share a
    // slot; the methods behind it look at m_drum where the difference matters.
    std::vector<Wiring> wiring = {
        {ui.selectNormalPartCommon, &TreePart::partCommonSelectClicked},
        {ui.selectDrumPartCommon, &TreePart::partCommonSelectClicked},
        {ui.selectNormalElement, &TreePart::partElementSelectClicked},
        {ui.selectDrumKey, &TreePart::partElementSelectClicked},
        {ui.selectNormalElementAll, &TreePart::partElementAllClicked},
        {ui.selectPartCommonGeneral, &TreePart::partCommonEditorClicked},
        {ui.selectPartCommonArpeggiator, &TreePart::partCommonEditorClicked},
        {ui.selectPartCommonControlSet, &TreePart::partCommonEditorClicked},
        {ui.selectPartCommonLFO, &TreePart::partCommonEditorClicked},
        {ui.selectPartCommonEffect, &TreePart::partCommonEditorClicked},
        {ui.selectElementOscillatorPitch, &TreePart::partElementEditorClicked},
        {ui.selectElementFilter, &TreePart::partElementEditorClicked},
        {ui.selectElementAmplitude, &TreePart::partElementEditorClicked},
        {ui.selectElementLFOEQ, &TreePart::partElementEditorClicked},
        {ui.selectElementFilterTypeFEG, &TreePart::partElementFilterClicked},
        {ui.selectElementFilterScale, &TreePart::partElementFilterClicked},
        {ui.selectDrumKeyFilterTypeFEG, &TreePart::partElementFilterClicked},
        {ui.selectElementAmplitudeLevelPanAEG, &TreePart::partElementAmplitudeClicked},
        {ui.selectElementAmplitudeScale, &TreePart::partElementAmplitudeClicked},
        {ui.selectDrumKeyAmplitudeLevelPanAEG, &TreePart::partElementAmplitudeClicked},
    };
    for (CRadioButton* tab : tabs)
        wiring.push_back({tab, &TreePart::partElementSelectClicked});
    for (const Wiring& w : wiring)
    {
        // Copied to a local so the lambdas hold the slot by value. The table is local to the
        // constructor, and a reference to its entry would dangle by the time a button is pressed.
        const Slot slot = w.slot;
        // pressed() carries no argument, so true is supplied and the page changes as the mouse
        // button goes down. clicked() calls the same slot again on release with the check state:
        // false is ignored there, and true normally finds the selection unchanged and just shows
        // the page once more.
        connect(w.button, &QAbstractButton::pressed, this, [this, slot] { (this->*slot)(true); });
        connect(w.button, &QAbstractButton::clicked, this,
                [this, slot](bool checked) { (this->*slot)(checked); });
        // The slide to the edit layout runs after the click has been handled.
        if (m_window && w.button != ui.selectNormalElement)
            connect(
                w.button, &QAbstractButton::pressed, m_window,
                [window = m_window] { window->screenSlide(true, MainEditorIEditorExtensions::AreaEdit); },
                Qt::QueuedConnection);
    }
    // Slots run in the order of their connection, so the drum key is selected through the table's
    // slot before the focus moves to the spin box.
    connect(ui.selectDrumKey, &QAbstractButton::clicked, this, &TreePart::clickDrumKey);
    connect(ui.selectDrumKey, &QAbstractButton::toggled, this, &TreePart::toggleDrumKey);

    // The edit filter is not installed on the tree's own buttons: initializeEditor() hands it to
    // the pages as they are made.
    m_editFilter = new CEditEventFilter(mainEditor, this);
    m_otherFilter = new CTreeOtherEventFilter(mainEditor, this);
    m_radioFilter = new CTreeRadioEventFilter(mainEditor, this);
    installEventFilter(m_otherFilter);
    for (const Wiring& w : wiring)
        w.button->installEventFilter(m_radioFilter);
    // Qt asks the filter installed last first. On these buttons the tree therefore sees a key
    // press before m_radioFilter does, while on the drum-key tab, which received the tree at the
    // start of the constructor, m_radioFilter comes first. Changing the order of the loops would
    // change who handles the arrow keys. The element-all button gets no tree filter, and
    // handleKey() has no case for it.
    for (const Wiring& w : wiring)
        if (w.button != ui.selectNormalElementAll && w.button != ui.selectDrumKey)
            w.button->installEventFilter(this);
    // The element switches and the drum key's selector are named by the caption table.
    NS_Widgets::CCaptionLayer::install(this);
    // Pages are made when first chosen (the window makes many trees in its life; most pages are never shown).
}

// The tree deletes the pages it made. A page already destroyed elsewhere has left a null QPointer,
// and deleting null does nothing. The edit filter goes after the pages it was installed on. The
// destroyed() signal of a page still reaches assignRelease() here, while the members it clears
// exist.
TreePart::~TreePart()
{
    for (QPointer<CEditor>& page : m_pages)
        delete page.data();
    delete m_editFilter;
    m_editFilter = nullptr;
}

// Translates a logical button into the widget that stands for it in the present voice type. For
// the element, filter type and amplitude level buttons the answer depends on m_drum, so a caller
// must not keep the pointer across a voice change. An unknown value yields null.
QAbstractButton* TreePart::button(Button which) const
{
    switch (which)
    {
    case ButtonGeneral:
        return ui.selectPartCommonGeneral;
    case ButtonArpeggiator:
        return ui.selectPartCommonArpeggiator;
    case ButtonControlSet:
        return ui.selectPartCommonControlSet;
    case ButtonLFO:
        return ui.selectPartCommonLFO;
    case ButtonEffect:
        return ui.selectPartCommonEffect;
    case ButtonElement:
        return m_drum ? ui.selectDrumKey : static_cast<QAbstractButton*>(ui.selectNormalElement);
    case ButtonOscillatorPitch:
        return ui.selectElementOscillatorPitch;
    case ButtonFilterTypeFEG:
        return m_drum ? static_cast<QAbstractButton*>(ui.selectDrumKeyFilterTypeFEG)
                      : ui.selectElementFilterTypeFEG;
    case ButtonFilterScale:
        return ui.selectElementFilterScale;
    case ButtonAmplitudeLevelPanAEG:
        return m_drum ? static_cast<QAbstractButton*>(ui.selectDrumKeyAmplitudeLevelPanAEG)
                      : ui.selectElementAmplitudeLevelPanAEG;
    case ButtonAmplitudeScale:
        return ui.selectElementAmplitudeScale;
    case ButtonLFOEQ:
        return ui.selectElementLFOEQ;
    case ButtonElementAll:
        return ui.selectNormalElementAll;
    default:
        return nullptr;
    }
}

// Gives null outside 0 to 7. buttonStateChange() accepts that null, but loadState() dereferences
// the result and so checks the range beforehand.
QAbstractButton* TreePart::elementTab(int element) const
{
    CRadioButton* const tabs[8] = {ui.selectElement1, ui.selectElement2, ui.selectElement3,
                                   ui.selectElement4, ui.selectElement5, ui.selectElement6,
                                   ui.selectElement7, ui.selectElement8};
    return element >= 0 && element < 8 ? tabs[element] : nullptr;
}

// --- Memory API ------------------------------------------------------------------------------------------

void TreePart::initialize(R7QIMemAPI* memApi)
{
    // Stored before anything else, because updateDrumKey() and updateVoiceChange() below read the
    // member rather than the argument. With null the method stops here and the tree stays without
    // notifiers.
    m_memApi = memApi;
    if (!memApi)
        return;
    (void)memApi->MAPI_assignServer(ui.spinDrumKey, -1, -1, -1);
    // Pages that were made before memory was available receive it now; later ones receive it in
    // initializeEditor(). An entry is null until its page is first chosen.
    for (CEditor* page : m_pages)
        if (page)
            page->initialize(memApi);
    // A change of the selected element parameter calls updateDrumKey(). The direct call after it
    // shows the present value without waiting for a first notification.
    m_selectElementNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kEditorState/kSelectElement"), 0, SLOT(updateDrumKey()));
    updateDrumKey();
    // The four flag notifiers share one slot, and updateEditFlag() returns until the last of them
    // exists; hence the direct call comes after the fourth. The voice flag is the one tied to the
    // part, so setPart() has to reassign it, while the others stay at 0.
    m_editFlagAllNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    m_editFlagGlobalNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kGlobal"),
                                                       0, SLOT(updateEditFlag()));
    m_editFlagMultiNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kMulti"), 0,
                                                      SLOT(updateEditFlag()));
    m_editFlagVoiceNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kVoice"),
                                                      m_part, SLOT(updateEditFlag()));
    updateEditFlag();
    m_voiceChangeNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkEditorState/kVoiceChange"), m_part, SLOT(updateVoiceChange()));
    if (m_voiceChangeNotifier)
        m_voiceChangeNotifier->setAlwaysUpdate(true);
    // Without force, the tree is laid out again just when the voice type read from memory differs
    // from m_drum. The call still ends by turning updates on, unless a voice change is under way.
    updateVoiceChange(false);
}

void TreePart::refresh()
{
    for (CEditor* page : m_pages)
        if (page)
            page->refresh();
}

// Moves the tree to another part in a fixed order: freeze, rebind switches and notifiers, rebind
// the current page, then lay out for the voice type of the new part. Before memory is attached it
// stores the number alone, and initialize() creates the part's notifiers with it.
void TreePart::setPart(int part)
{
    m_part = part;
    if (!m_memApi)
        return;
    // Reassigning the notifiers below can call updateVoiceChange() while half of the bindings
    // still point to the old part. This flag makes such a call return at once; the full update
    // follows explicitly once the flag is cleared.
    m_settingPart = true;
    setUpdatesEnabled(false);
    // The page is held before the first binding changes, so it does not draw a mixture of the old
    // and the new part.
    suspendCurrent();
    (void)m_memApi->MAPI_assignServerPart(ui.elementSwitchNormal, part);
    // The drum switch belongs to a part and a key together, so it needs the currently selected key
    // too; without the notifier, key 0 is used.
    const int key = m_selectElementNotifier ? m_selectElementNotifier->getValue() : 0;
    (void)m_memApi->MAPI_assignServerPartElement(ui.elementSwitchDrum, part, key);
    if (m_editFlagVoiceNotifier)
        (void)m_memApi->MAPI_assignServerPart(m_editFlagVoiceNotifier, part);
    if (m_voiceChangeNotifier)
        (void)m_memApi->MAPI_assignServerPart(m_voiceChangeNotifier, part);
    setEditorPartElement();
    m_settingPart = false;
    // Forced, because a new part is laid out even when its voice type equals the old one. If the
    // new part is itself in the middle of a voice change, the tree stays frozen here and is
    // released by the notification that the flag is back to zero.
    updateVoiceChange(true);
    if (!m_voiceChangeNotifier)
    {
        // No voice-change flag to follow: the tree and its page resume here.
        setUpdatesEnabled(true);
        if (m_suspended)
        {
            m_suspended->decUpdatesEnabled();
            m_suspended = nullptr;
        }
    }
}

// Stops updates of the current page and remembers which page that was, because m_current may point
// to another page by the time of the release. A second call while a page is held does nothing, so
// one decUpdatesEnabled() balances the one increment.
void TreePart::suspendCurrent()
{
    if (m_current && !m_suspended)
    {
        m_suspended = m_current;
        m_suspended->incUpdatesEnabled();
    }
}

// Binds a page to the part, skipping a page whose record already names m_part, since showing a
// page again happens far more often than changing the part. With force the record is disregarded,
// as a newly made page needs.
void TreePart::assignPartEditor(CPartEditor* page, bool force)
{
    if (!m_memApi || !page)
        return;
    if (!force && m_assignedPart.contains(page) && m_assignedPart.value(page) == m_part)
        return;
    // The records are keyed by address. Without this cleanup, a new page allocated at the address
    // of a destroyed one would look bound already and keep showing nothing of its part. The unique
    // connection keeps repeated bindings from stacking up signals.
    connect(page, &QObject::destroyed, this, &TreePart::assignRelease, Qt::UniqueConnection);
    page->setPart(m_part);
    m_assignedPart.insert(page, m_part);
}

// The element number that memory expects. For a drum voice it is the selected key, so with key 36
// chosen the result is 36, although m_state.element is 0 there; for a normal voice with the third
// tab checked it is 2.
int TreePart::boundElement() const
{
    return m_drum && m_selectElementNotifier ? m_selectElementNotifier->getValue() : m_state.element;
}

// Like assignPartEditor(), but the record has to match in part and element both. A page bound to
// part 2, element 3 is left alone when asked for the same pair and bound again when either number
// changes.
void TreePart::assignElementEditor(CElementEditor* page, bool force)
{
    if (!m_memApi || !page)
        return;
    const int element = boundElement();
    if (!force && m_assignedPart.contains(page) && m_assignedPart.value(page) == m_part &&
        m_assignedElement.contains(page) && m_assignedElement.value(page) == element)
        return;
    connect(page, &QObject::destroyed, this, &TreePart::assignRelease, Qt::UniqueConnection);
    page->setPartElement(m_part, element);
    m_assignedPart.insert(page, m_part);
    m_assignedElement.insert(page, element);
}

// Runs from destroyed(), when the page's own class parts are already gone. The pointer therefore
// serves as a lookup key and is neither cast nor dereferenced.
void TreePart::assignRelease(QObject* pObject)
{
    if (!pObject)
        return;
    m_assignedPart.remove(pObject);
    m_assignedElement.remove(pObject);
}

void TreePart::setEditorPartElement()
{
    if (!m_current)
        return;
    // The updater object lives until the method returns and so spans the whole rebinding. The
    // element cast is tried first: a page that passes both casts must receive its element, not
    // just its part.
    CEditor::LateUpdater quiet(m_current);
    if (auto* elementPage = qobject_cast<CElementEditor*>(m_current.data()))
        assignElementEditor(elementPage, false);
    else if (auto* partPage = qobject_cast<CPartEditor*>(m_current.data()))
        assignPartEditor(partPage, false);
}

// --- Showing, compare, mode ----------------------------------------------------------------------------

void TreePart::selected(bool on)
{
    // Set before reselect(), since the editorSelected() overloads return at once while the tree is
    // not selected. When the tree is left, the effect page's inner selection is saved before
    // hiding.
    m_selected = on;
    if (!on)
    {
        saveEffectSelect();
        hide();
        return;
    }
    reselect();
    show();
    // Showing the tree is not a choice of something to copy, so the scope starts empty. The
    // Clicked slots and handleKey() set it from then on.
    m_copyScope = CopyNothing;
    if (m_window)
        m_window->updateMenuEnable(false);
}

// Replays the selection of whichever group button is checked, which leads to a page through the
// same methods as a click but leaves the copy scope alone. A drum voice has two groups, a normal
// one three. With no button checked, nothing changes.
void TreePart::reselect()
{
    if (m_drum)
    {
        if (ui.selectDrumPartCommon->isChecked())
            partCommonSelected(true);
        else if (ui.selectDrumKey->isChecked())
            partElementSelected(true);
    }
    else if (ui.selectNormalPartCommon->isChecked())
        partCommonSelected(true);
    else if (ui.selectNormalElement->isChecked())
        partElementSelected(true);
    else if (ui.selectNormalElementAll->isChecked())
        partElementAllSelected(true);
}

// The effect page keeps its own inner choice, which would be lost with the page; it is copied into
// m_state, from where createPage() restores it. This must run while m_state still names the effect
// page, so the selection methods call it before editorSelected(). An empty selection does not
// overwrite the stored one.
void TreePart::saveEffectSelect()
{
    if (m_state.group != GroupPartCommon || m_state.partCommonEditor != PartCommonEffectEditor)
        return;
    if (auto* effect = qobject_cast<PartCommonEffect*>(m_pages[PageEffect].data()))
        if (effect->currentSelection() != kEffectSelectNone)
            m_state.effectSelect = effect->currentSelection();
}

// Passes compare on to the pages that exist. Pages made later pick it up from m_compare in
// initializeEditor(). Repeating the present state is ignored.
void TreePart::compareMode(bool on)
{
    if (m_compare == on)
        return;
    m_compare = on;
    updateCompareMask();
    for (CEditor* page : m_pages)
        if (page)
            page->compareMode(on);
    if (m_window)
        m_window->disableKeyEvent(ui.elementSwitchNormal, on, QRect());
}

void TreePart::updateCompareMask()
{
    if (!m_compare)
    {
        m_normalCompareMask->hide();
        m_drumCompareMask->hide();
        return;
    }
    // Kind 1 takes the voice colour; another kind, or having no window to ask, takes the multi
    // colour.
    const bool voiceCompare = m_window && m_window->getCompareKind() == 1;
    const QColor colour = voiceCompare ? VoiceCompareColor : MultiCompareColor;
    if (!m_drum)
    {
        const CPluralButtons* switches = ui.elementSwitchNormal;
        QPixmap picture(m_normalCompareMask->size());
        picture.fill(Qt::transparent);
        // The button picture is a strip of states one above the other, so one state's height is
        // the strip's height divided by their number: 12 by 40 with two sub-images gives a cell of
        // 12 by 20. The minimum of 1 avoids dividing by zero.
        const int rows = std::max(switches->subImages(), 1);
        const QSize cell(switches->buttonImage().width(), switches->buttonImage().height() / rows);
        {
            // The inner block ends the painter before the pixmap is handed to the label; a pixmap
            // should not be copied while a painter is still active on it.
            QPainter painter(&picture);
            QPoint at = switches->startButtonPoint();
            for (int n = 0; n < switches->buttonCount(); ++n)
            {
                painter.fillRect(QRect(at, cell), colour);
                // Steps down by one cell and the gap. With a start at y 10, cells 20 high and an
                // interval of 4, the tinted rectangles begin at 10, 34 and 58, matching the
                // switches beneath and leaving the gaps clear.
                at.ry() += cell.height() + switches->buttonInterval();
            }
        }
        m_normalCompareMask->setPixmap(picture);
        m_normalCompareMask->show();
        m_normalCompareMask->raise();
        m_drumCompareMask->hide();
    }
    else
    {
        QPixmap picture(m_drumCompareMask->size());
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            // A single switch needs one rectangle. Its size comes from the constructor, because
            // the button's strip may no longer be available to measure.
            painter.fillRect(QRect(ui.elementSwitchDrum->widgetPicDrawPoint(), m_drumSwitchCell), colour);
        }
        m_drumCompareMask->setPixmap(picture);
        m_drumCompareMask->show();
        m_drumCompareMask->raise();
        m_normalCompareMask->hide();
    }
}

// Swaps the two control set labels, which stand for the same button in the two modes. The edit
// flags are refreshed as well because the multi flag depends on the mode. m_voiceMode is what
// updateEditFlag() falls back on when there is no window to ask.
void TreePart::voiceMode(bool on)
{
    m_voiceMode = on;
    ui.labelVoiceCommon->setVisible(on);
    ui.labelPartCommonControlSet->setVisible(on);
    ui.labelPartCommonRcvControlSet->setVisible(!on);
    updateEditFlag();
}

// Sets the indicators of the current page alone; a page in the background catches up when
// showCurrent() brings it forward. It needs all four notifiers and so does nothing while
// initialize() is still creating them. The multi indicator stays dark in voice mode even when its
// flag is set, and a page may lack an indicator.
void TreePart::updateEditFlag()
{
    if (!m_current || !m_editFlagAllNotifier || !m_editFlagGlobalNotifier || !m_editFlagMultiNotifier ||
        !m_editFlagVoiceNotifier)
        return;
    const bool voiceMode = m_window ? m_window->isVoiceMode() : m_voiceMode;
    const std::pair<CExpress*, bool> flags[] = {
        {m_current->fileEditFlag(), m_editFlagAllNotifier->getValue() != 0},
        {m_current->globalEditFlag(), m_editFlagGlobalNotifier->getValue() != 0},
        {m_current->multiEditFlag(), m_editFlagMultiNotifier->getValue() != 0 && !voiceMode},
        {m_current->voiceEditFlag(), m_editFlagVoiceNotifier->getValue() != 0},
    };
    for (const auto& [indicator, shown] : flags)
        if (indicator)
            indicator->setVisible(shown);
}

// The state is kept even when the page does not exist yet, so createPage() can show the marker on
// a page made while the library is open.
void TreePart::arpeggioLibraryOpen(bool open)
{
    m_arpeggioMarker = open;
    if (auto* arpeggiator = qobject_cast<PartCommonArpeggiator*>(m_pages[PageArpeggiator].data()))
        TreePart_cpp::showMarker(arpeggiator->openArpLibrary, open);
}

// m_waveMarker holds the element whose library is open, or -1 for none: opening for element 3
// stores 3, closing stores -1 whatever element is passed. The oscillator page has one marker, the
// page of all elements one for each row.
void TreePart::waveLibraryOpen(bool open, int element)
{
    m_waveMarker = open ? element : -1;
    if (auto* oscillator = qobject_cast<ElementOscillatorPitch*>(m_pages[PageOscillatorPitch].data()))
        TreePart_cpp::showMarker(oscillator->openWaveLibrary, open);
    auto* all = qobject_cast<ElementAll*>(m_pages[PageElementAll].data());
    if (!all)
        return;
    // A drum voice has no rows to mark on the page of all elements, so opening leaves it
    // untouched.
    if (open)
    {
        if (!m_drum)
            all->openWaveLibrary(element, true);
        return;
    }
    // Closing clears all eight rows, so it does not matter which of them was marked.
    for (int row = 0; row < 8; ++row)
        all->openWaveLibrary(row, false);
}

// --- Voice type and drum key -----------------------------------------------------------------------------

void TreePart::updateVoiceChange(bool force)
{
    using namespace PageTrees_cpp;
    // Called by the notifier, by setPart() and by initialize(). Calls that arrive while setPart()
    // is rebinding are dropped, because it makes a forced call of its own afterwards.
    if (!m_voiceChangeNotifier || m_settingPart)
        return;
    if (m_voiceChangeNotifier->getValue() != 0)
    {
        // A voice change of the part is under way: the tree and its page wait for its end.
        m_frozen = true;
        setUpdatesEnabled(false);
        suspendCurrent();
        return;
    }
    if (m_memApi)
    {
        // Any nonzero voice type of the part counts as a drum voice.
        const bool drum = m_memApi->MAPI_getIndParam(kVoiceCommon, kVoiceType, static_cast<short>(m_part),
                                                     false, nullptr) != 0;
        const bool changed = drum != m_drum;
        if (force || changed)
        {
            setUpdatesEnabled(false);
            suspendCurrent();
            // Assigned before layOut() and reselect(), which both read it to pick the normal or
            // the drum widgets.
            m_drum = drum;
            layOut();
            // Another voice type chooses its page anew (its buttons differ); the same type keeps it.
            if (changed)
            {
                // Clearing the group makes the tests for an unchanged selection in
                // editorSelected() fail. Otherwise a voice that stays in, say, the part common
                // group would keep its old link, drawn to a button that is now hidden.
                m_state.group = GroupNone;
                // Only while the tree's page is the one shown (a page another owner put in the page area
                // stays).
                if (m_selected && m_current && m_current->parentWidget())
                {
                    // Showing the page again must not close an open library panel.
                    const bool keeping = m_window && m_window->getKeepLibraryOnSelect();
                    if (m_window)
                        m_window->setKeepLibraryOnSelect(true);
                    reselect();
                    if (m_window)
                        m_window->setKeepLibraryOnSelect(keeping);
                }
                // Tells the page even when reselect() was skipped, for instance while the tree is
                // hidden; otherwise it would keep the layout of the former voice type.
                if (auto* page = qobject_cast<CPartEditor*>(m_current.data()))
                    page->setVoiceType(m_drum);
            }
        }
    }
    m_frozen = false;
    // Reached on the end of a voice change and also when nothing was different, so a freeze begun
    // by an earlier call is lifted in either case.
    setUpdatesEnabled(true);
    update();
    // Releases the page that was held, which after reselect() need not be the current one.
    // Clearing the pointer lets suspendCurrent() hold a page again.
    if (m_suspended)
    {
        m_suspended->decUpdatesEnabled();
        m_suspended = nullptr;
    }
}

// Shows one of each pair of normal and drum widgets and hides the other. It reads m_drum, which
// has to be set beforehand, and finishes with the compare masks because the tint must move to the
// switch now visible.
void TreePart::layOut()
{
    setBackgroundPixmap(NS_Widgets::skinPixmap(
        m_drum ? TreePart_cpp::kDrumBackground : TreePart_cpp::kNormalBackground, size()));
    ui.selectNormal->setVisible(!m_drum);
    ui.selectDrum->setVisible(m_drum);
    ui.elementSwitchNormal->setVisible(!m_drum);
    ui.elementSwitchDrum->setVisible(m_drum);
    ui.selectPartCommonLFO->setVisible(!m_drum);
    // The LFO button leaves the exclusive set of its siblings for a drum voice, where it is
    // hidden. The consequence is that checking a sibling no longer unchecks it, which
    // partCommonSelected() has to do itself.
    ui.selectPartCommonLFO->setAutoExclusive(!m_drum);
    ui.treeElementFilterSelect->setVisible(!m_drum);
    ui.treeDrumKeyFilterSelect->setVisible(m_drum);
    ui.treeElementAmplitudeSelect->setVisible(!m_drum);
    ui.treeDrumKeyAmplitudeSelect->setVisible(m_drum);
    ui.treeElement->show();
    updateCompareMask();
}

// Follows the selected drum key: rebinds the key's switch and the current page and renews the
// key's name. It is also the slot for key changes that come from memory rather than from this
// tree.
void TreePart::updateDrumKey()
{
    if (!m_memApi || !m_selectElementNotifier)
        return;
    const int key = m_selectElementNotifier->getValue();
    (void)m_memApi->MAPI_assignServerPartElement(ui.elementSwitchDrum, m_part, key);
    // A part page does not depend on the key and is skipped. With a normal voice the call is
    // harmless, since boundElement() then gives the unchanged tab and the record stops a second
    // binding.
    if (qobject_cast<CElementEditor*>(m_current.data()))
        setEditorPartElement();
    QString text;
    const int result = m_memApi->MAPI_getDisplayStringForValue(
        0, 0, &text, nullptr, key, 0, static_cast<short>(m_selectElementNotifier->element),
        static_cast<short>(m_selectElementNotifier->param));
    // A result of 0 means the text was delivered; its spaces are taken out to save width, so "C#
    // -2" is shown as "C#-2". With another result the string is shown as it stands.
    if (result == 0)
        text.remove(QLatin1Char(' '));
    ui.labelDrumKey->setText(text);
    update();
}

// Puts the keyboard focus on the spin box, so keys typed after clicking the tab change the drum
// key.
void TreePart::clickDrumKey()
{
    ui.spinDrumKey->setFocus(Qt::OtherFocusReason);
}

// Connected to toggled() rather than clicked(), so the background also follows when
// partElementSelected() or loadState() checks the tab in code.
void TreePart::toggleDrumKey(bool on)
{
    ui.backgroundDrumKey->setBackgroundColor(on ? DrumKeySelectColor : QColor(Qt::transparent));
}

// --- Group selection ------------------------------------------------------------------------------------

void TreePart::partCommonSelected(bool on)
{
    // Selects the part common group, or with false just dims its buttons. The true branch calls
    // the other groups with false, and their false branches call nothing back, so the mutual calls
    // end after one level. The guard keeps the intermediate pictures off the screen.
    TreePart_cpp::UpdatesOff quiet(this);
    if (on)
    {
        partElementSelected(false);
        partElementAllSelected(false);
        // The normal and the drum button are both checked, including the hidden one, so the group
        // survives a change of voice type and reselect() finds it.
        ui.selectNormalPartCommon->setChecked(true);
        ui.selectDrumPartCommon->setChecked(true);
        saveEffectSelect();
        if (m_window)
        {
            m_window->setCopyFocus(2);
            m_window->updateMenuEnable(false);
        }
        // A drum voice has no part LFO page.
        if (m_drum && ui.selectPartCommonLFO->isChecked())
        {
            ui.selectPartCommonGeneral->setChecked(true);
            // Needed because layOut() took this button out of the exclusive set: checking the
            // general button above does not clear it. The page search below tests the general
            // button first, but the LFO button would otherwise still count as checked after
            // returning to a normal voice.
            ui.selectPartCommonLFO->setChecked(false);
        }
    }
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui.selectPartCommonGeneral),
                               static_cast<QAbstractButton*>(ui.selectPartCommonArpeggiator),
                               static_cast<QAbstractButton*>(ui.selectPartCommonLFO),
                               static_cast<QAbstractButton*>(ui.selectPartCommonEffect)})
        buttonStateChange(b, on, true);
    // The control set button has no picture of its own; both labels are updated, though one is
    // hidden, so voiceMode() can swap them without redrawing.
    const bool controlSet = ui.selectPartCommonControlSet->isChecked();
    labelStateChange(ui.labelPartCommonRcvControlSet, on, controlSet);
    labelStateChange(ui.labelPartCommonControlSet, on, controlSet);
    if (!on)
        return;
    // The array position is cast to PartCommonEditor, so the order here must match the
    // enumeration. The first checked button wins.
    const QAbstractButton* pages[] = {ui.selectPartCommonGeneral, ui.selectPartCommonArpeggiator,
                                      ui.selectPartCommonControlSet, ui.selectPartCommonLFO,
                                      ui.selectPartCommonEffect};
    for (int e = 0; e < 5; ++e)
        if (pages[e]->isChecked())
        {
            editorSelected(static_cast<PartCommonEditor>(e));
            return;
        }
}

// Selects the element or drum-key group and descends through the checked buttons to a page; with
// false it dims the group's pictures and stops. The recursion ends as in partCommonSelected(),
// because the calls with false do not select anything.
void TreePart::partElementSelected(bool on)
{
    TreePart_cpp::UpdatesOff quiet(this);
    if (on)
    {
        partCommonSelected(false);
        partElementAllSelected(false);
        ui.selectNormalElement->setChecked(true);
        ui.selectDrumKey->setChecked(true);
        saveEffectSelect();
        if (m_window)
        {
            m_window->setCopyFocus(2);
            m_window->updateMenuEnable(false);
        }
        if (m_drum)
        {
            // A drum key has one filter and one amplitude page.
            ui.selectElement1->setChecked(true);
            // The scale pages are not offered for a drum key. If Scale was checked under a normal
            // voice, the choice moves to the type or level button before the page is looked up
            // below, so a hidden button cannot decide the page.
            if (ui.selectElementFilter->isChecked() && ui.selectElementFilterScale->isChecked())
                ui.selectElementFilterTypeFEG->setChecked(true);
            if (ui.selectElementAmplitude->isChecked() && ui.selectElementAmplitudeScale->isChecked())
                ui.selectElementAmplitudeLevelPanAEG->setChecked(true);
        }
    }
    for (int n = 0; n < 8; ++n)
        buttonStateChange(elementTab(n), on, true);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui.selectElementOscillatorPitch),
                               static_cast<QAbstractButton*>(ui.selectElementFilter),
                               static_cast<QAbstractButton*>(ui.selectElementAmplitude),
                               static_cast<QAbstractButton*>(ui.selectElementLFOEQ)})
        buttonStateChange(b, on, true);
    // Second-level pictures depend on their parent: with Filter checked, its two buttons are drawn
    // and the amplitude ones get an empty picture. The values are read after the drum corrections
    // above and used again for choosing the page.
    const bool filter = ui.selectElementFilter->isChecked();
    const bool amplitude = ui.selectElementAmplitude->isChecked();
    buttonStateChange(ui.selectElementFilterTypeFEG, on, filter);
    buttonStateChange(ui.selectElementFilterScale, on, filter);
    buttonStateChange(ui.selectElementAmplitudeLevelPanAEG, on, amplitude);
    buttonStateChange(ui.selectElementAmplitudeScale, on, amplitude);
    frameStateChange(ui.treeDrumKeyFilterSelect, on, filter);
    frameStateChange(ui.treeDrumKeyAmplitudeSelect, on, amplitude);
    if (!on)
        return;
    // One first-level button decides the branch, and Filter and Amplitude need a second one. If
    // neither second-level button is checked, no page is chosen and the current one stays.
    if (ui.selectElementOscillatorPitch->isChecked())
        editorSelected(ElementOscillatorPitchEditor);
    else if (filter)
    {
        if (ui.selectElementFilterTypeFEG->isChecked())
            editorSelected(FilterTypeFEGEditor);
        else if (ui.selectElementFilterScale->isChecked())
            editorSelected(FilterScaleEditor);
    }
    else if (amplitude)
    {
        if (ui.selectElementAmplitudeLevelPanAEG->isChecked())
            editorSelected(AmplitudeLevelPanAEGEditor);
        else if (ui.selectElementAmplitudeScale->isChecked())
            editorSelected(AmplitudeScaleEditor);
    }
    else if (ui.selectElementLFOEQ->isChecked())
        editorSelected(ElementLFOEQEditor);
}

// Checks the parent button before going on, because partElementSelected() reads it to decide the
// branch. With false it dims the group and leaves the check state as it is. The amplitude method
// below works the same way.
void TreePart::partElementFilterSelected(bool on)
{
    if (on)
        ui.selectElementFilter->setChecked(true);
    partElementSelected(on);
}

void TreePart::partElementAmplitudeSelected(bool on)
{
    if (on)
        ui.selectElementAmplitude->setChecked(true);
    partElementSelected(on);
}

// With false there is nothing to do, as this group's button has no picture in the table. With true
// it dims the two other groups, then goes to the group overload of editorSelected(), since one
// page serves the whole group.
void TreePart::partElementAllSelected(bool on)
{
    TreePart_cpp::UpdatesOff quiet(this);
    if (!on)
        return;
    partCommonSelected(false);
    partElementSelected(false);
    ui.selectNormalElementAll->setChecked(true);
    saveEffectSelect();
    if (m_window)
    {
        m_window->setCopyFocus(2);
        m_window->updateMenuEnable(false);
    }
    editorSelected(GroupElementAll);
}

// The Clicked slots add two things to the Selected methods: they ignore a false from clicked(),
// and they record what a copy would refer to. A group button sets the scope to the whole part
// common or element, a page button to that page. The scope is set last, after the selection is
// complete.
void TreePart::partCommonSelectClicked(bool on)
{
    if (!on)
        return;
    partCommonSelected(true);
    m_copyScope = CopyPartCommon;
}

void TreePart::partCommonEditorClicked(bool on)
{
    if (!on)
        return;
    partCommonSelected(true);
    m_copyScope = CopyPartCommonPage;
}

void TreePart::partElementSelectClicked(bool on)
{
    if (!on)
        return;
    partElementSelected(true);
    m_copyScope = CopyElement;
}

void TreePart::partElementEditorClicked(bool on)
{
    if (!on)
        return;
    partElementSelected(true);
    m_copyScope = CopyElementPage;
}

// Checks Filter first, since a second-level button can be clicked while another branch is open.
// With the amplitude page showing, a click on Scale under Filter would otherwise leave the
// amplitude page in place. The amplitude slot does the same for its branch.
void TreePart::partElementFilterClicked(bool on)
{
    if (!on)
        return;
    ui.selectElementFilter->setChecked(true);
    partElementSelected(true);
    m_copyScope = CopyElementPage;
}

void TreePart::partElementAmplitudeClicked(bool on)
{
    if (!on)
        return;
    ui.selectElementAmplitude->setChecked(true);
    partElementSelected(true);
    m_copyScope = CopyElementPage;
}

void TreePart::partElementAllClicked(bool on)
{
    if (!on)
        return;
    partElementAllSelected(true);
    m_copyScope = CopyElementAll;
}

// --- Page choice ---------------------------------------------------------------------------------------

void TreePart::editorSelected(PartCommonEditor editor)
{
    // A hidden tree must not replace the page another owner is showing; its buttons keep the
    // choice until selected(true) replays it.
    if (!m_selected)
        return;
    // A null m_current never counts as unchanged, so a page that could not be created earlier is
    // tried again at the next selection.
    const bool unchanged =
        m_current && m_state.group == GroupPartCommon && m_state.partCommonEditor == editor;
    if (!unchanged)
    {
        m_state.group = GroupPartCommon;
        m_state.partCommonEditor = editor;
        QAbstractButton* const buttons[] = {ui.selectPartCommonGeneral, ui.selectPartCommonArpeggiator,
                                            ui.selectPartCommonControlSet, ui.selectPartCommonLFO,
                                            ui.selectPartCommonEffect};
        if (editor < PartCommonNone)
        {
            link(m_drum ? ui.selectDrumPartCommon : ui.selectNormalPartCommon, buttons[editor]);
            // The pages follow PageGeneral in the same order as the editors, so the editor's
            // number is an offset: the LFO editor, at 3, gives PageGeneral + 3. Reordering either
            // enumeration breaks this.
            m_current =
                createPage(static_cast<Page>(static_cast<int>(PageGeneral) + static_cast<int>(editor)));
        }
        else
        {
            link(nullptr, nullptr);
            m_current = nullptr;
        }
        setEditorPartElement();
    }
    // Done even when nothing changed, because the window may be showing a page from elsewhere and
    // has to be given this one again.
    showCurrent();
}

void TreePart::editorSelected(ElementEditor editor)
{
    if (!m_selected)
        return;
    CRadioButton* tab = nullptr;
    m_state.element = getSelectedElement(&tab);
    // The tab is compared as well as the page. Going from the second to the fifth tab on the
    // oscillator page keeps the same page object, yet the link must start at the new tab and
    // setEditorPartElement() must bind element 4 instead of 1.
    const bool unchanged = m_current && tab == m_currentElementButton && m_state.group == GroupElement &&
                           m_state.elementEditor == editor;
    if (!unchanged)
    {
        m_currentElementButton = tab;
        m_state.group = GroupElement;
        m_state.elementEditor = editor;
        if (editor == ElementOscillatorPitchEditor)
        {
            link(tab, ui.selectElementOscillatorPitch);
            m_current = createPage(PageOscillatorPitch);
        }
        else if (editor == ElementLFOEQEditor)
        {
            link(tab, ui.selectElementLFOEQ);
            m_current = createPage(PageLFOEQ);
        }
        else
        {
            // The filter and amplitude pages have overloads of their own, so another value here
            // leaves no page and no link.
            link(nullptr, nullptr);
            m_current = nullptr;
        }
        setEditorPartElement();
    }
    showCurrent();
}

// Works as the element overload with one more level: the filter page choice is part of the test
// for an unchanged selection. The link still ends at the Filter button, whichever of its two pages
// is shown.
void TreePart::editorSelected(FilterEditor editor)
{
    if (!m_selected)
        return;
    CRadioButton* tab = nullptr;
    m_state.element = getSelectedElement(&tab);
    const bool unchanged = m_current && tab == m_currentElementButton && m_state.group == GroupElement &&
                           m_state.elementEditor == ElementFilterEditor && m_state.filterEditor == editor;
    if (!unchanged)
    {
        m_currentElementButton = tab;
        m_state.group = GroupElement;
        m_state.elementEditor = ElementFilterEditor;
        m_state.filterEditor = editor;
        if (editor < FilterNone)
        {
            link(tab, ui.selectElementFilter);
            m_current = createPage(editor == FilterTypeFEGEditor ? PageFilterTypeFEG : PageFilterScale);
        }
        else
        {
            link(nullptr, nullptr);
            m_current = nullptr;
        }
        setEditorPartElement();
    }
    showCurrent();
}

// Mirrors the filter overload for the amplitude branch, with its link ending at the Amplitude
// button.
void TreePart::editorSelected(AmplitudeEditor editor)
{
    if (!m_selected)
        return;
    CRadioButton* tab = nullptr;
    m_state.element = getSelectedElement(&tab);
    const bool unchanged = m_current && tab == m_currentElementButton && m_state.group == GroupElement &&
                           m_state.elementEditor == ElementAmplitudeEditor &&
                           m_state.amplitudeEditor == editor;
    if (!unchanged)
    {
        m_currentElementButton = tab;
        m_state.group = GroupElement;
        m_state.elementEditor = ElementAmplitudeEditor;
        m_state.amplitudeEditor = editor;
        if (editor < AmplitudeNone)
        {
            link(tab, ui.selectElementAmplitude);
            m_current = createPage(editor == AmplitudeLevelPanAEGEditor ? PageAmplitudeLevelPanAEG
                                                                        : PageAmplitudeScale);
        }
        else
        {
            link(nullptr, nullptr);
            m_current = nullptr;
        }
        setEditorPartElement();
    }
    showCurrent();
}

// Serves groups without a tab or page button, so it draws no link. Any group other than the one of
// all elements ends with no page.
void TreePart::editorSelected(Group group)
{
    if (!m_selected)
        return;
    const bool unchanged = m_current && m_state.group == group;
    if (!unchanged)
    {
        m_state.group = group;
        link(nullptr, nullptr);
        m_current = group == GroupElementAll ? createPage(PageElementAll) : nullptr;
        setEditorPartElement();
    }
    showCurrent();
}

// Prepares the page before handing it over. The edit flags are set now because changes that
// arrived while the page was in the background did not reach it, and the voice type may have
// changed since too. With no page, the window is passed null.
void TreePart::showCurrent()
{
    if (!m_window)
        return;
    updateEditFlag();
    if (auto* page = qobject_cast<CPartEditor*>(m_current.data()))
        page->setVoiceType(m_drum);
    m_window->edit(m_current);
}

// Reports the checked tab and its index from 0. It writes through tab on every path, so the
// pointer must not be null. A drum voice reports its key tab and 0; the real key comes from
// boundElement(). With no tab checked, the first one is assumed.
int TreePart::getSelectedElement(CRadioButton** tab) const
{
    if (m_drum)
    {
        *tab = ui.selectDrumKey;
        return 0;
    }
    CRadioButton* const tabs[8] = {ui.selectElement1, ui.selectElement2, ui.selectElement3,
                                   ui.selectElement4, ui.selectElement5, ui.selectElement6,
                                   ui.selectElement7, ui.selectElement8};
    for (int n = 0; n < 8; ++n)
        if (tabs[n]->isChecked())
        {
            *tab = tabs[n];
            return n;
        }
    *tab = ui.selectElement1;
    return 0;
}

// Returns the existing page or makes it on first use; a page destroyed in the meantime has a null
// entry and is made anew. The window can refuse the creation, and the caller then goes on with a
// null page.
CEditor* TreePart::createPage(Page which)
{
    if (m_pages[which])
        return m_pages[which];
    if (!m_window || !m_window->checkCreateEditor())
        return nullptr;
    CEditor* page = nullptr;
    switch (which)
    {
    case PageGeneral:
        page = new PartCommonGeneral(m_window);
        break;
    case PageArpeggiator:
        page = new PartCommonArpeggiator(m_window);
        break;
    case PageControlSet:
        page = new PartCommonControlSet(m_window);
        break;
    case PageLFO:
        page = new PartCommonLFO(m_window);
        break;
    case PageEffect:
        page = new PartCommonEffect(m_window);
        break;
    case PageOscillatorPitch:
        page = new ElementOscillatorPitch(m_window);
        break;
    case PageFilterTypeFEG:
        page = new ElementFilterTypeFEG(m_window);
        break;
    case PageFilterScale:
        page = new ElementFilterScale(m_window);
        break;
    case PageAmplitudeLevelPanAEG:
        page = new ElementAmplitudeLevelPanAEG(m_window);
        break;
    case PageAmplitudeScale:
        page = new ElementAmplitudeScale(m_window);
        break;
    case PageLFOEQ:
        page = new ElementLFOEQ(m_window);
        break;
    case PageElementAll:
        page = new ElementAll(m_window);
        break;
    default:
        return nullptr;
    }
    m_pages[which] = page;
    // Comes before the steps below, so the inner effect selection and the markers are applied to a
    // page that already has its memory and binding.
    initializeEditor(page);
    // The name field keeps its own text menu.
    if (which == PageGeneral)
        if (auto* name = page->findChild<CNameEditor*>())
            name->removeEventFilter(m_editFilter);
    // The page type follows from which, so a static cast is enough. This brings back the inner
    // choice that saveEffectSelect() or loadState() left in m_state.
    if (which == PageEffect)
        static_cast<PartCommonEffect*>(page)->effectSelect(static_cast<EffectSelect>(m_state.effectSelect));
    // A page made while its library is open shows the library's marker as the others do.
    if (which == PageArpeggiator && m_arpeggioMarker)
        TreePart_cpp::showMarker(static_cast<PartCommonArpeggiator*>(page)->openArpLibrary, true);
    if (which == PageOscillatorPitch && m_waveMarker >= 0)
        TreePart_cpp::showMarker(static_cast<ElementOscillatorPitch*>(page)->openWaveLibrary, true);
    if (which == PageElementAll && m_waveMarker >= 0 && !m_drum)
        static_cast<ElementAll*>(page)->openWaveLibrary(m_waveMarker, true);
    return page;
}

void TreePart::initializeEditor(CEditor* page)
{
    // createPage() has checked m_window before calling this, so it is used without a test. Memory
    // has to be attached before the page is bound to a part or element.
    NS_Utilities::adjustFont(page);
    m_window->eventFilterInstall(page, m_editFilter);
    if (m_memApi)
    {
        page->initialize(m_memApi);
        // Forced, since a new page has to be bound whatever the records hold. Without memory the
        // binding is left out here and made by setEditorPartElement() once memory is there.
        if (auto* elementPage = qobject_cast<CElementEditor*>(page))
            assignElementEditor(elementPage, true);
        else if (auto* partPage = qobject_cast<CPartEditor*>(page))
            assignPartEditor(partPage, true);
    }
    updateEditFlag();
    if (m_compare)
        page->compareMode(true);
}

// --- Pictures ------------------------------------------------------------------------------------------

void TreePart::link(QWidget* from, QWidget* to)
{
    // The ends that were drawn are kept in the members. Callers pass null for both when the chosen
    // page has no link.
    const NS_TreeLink::Ends ends = NS_TreeLink::draw(this, m_linkOverlay, from, to);
    m_linkFrom = ends.from;
    m_linkTo = ends.to;
}

// Redraws a button when its lit state or visibility changes. The picture name doubles as the
// record of the lit state: asking for off while the stored name has "_off" and the same visibility
// returns early. Before the first drawing there is no entry in m_imageStates, so that one goes
// through. A button that is not to be seen gets an empty picture but stays in place.
void TreePart::buttonStateChange(QAbstractButton* button, bool on, bool visible)
{
    if (!button || !m_imageNames.contains(button))
        return;
    const QString name = TreePart_cpp::switched(m_imageNames.value(button), on);
    if (m_imageStates.contains(button) && m_imageStates.value(button) == visible &&
        name == m_imageNames.value(button))
        return;
    if (auto* radio = qobject_cast<CRadioButton*>(button))
        radio->setCombinedImage(visible ? TreePart_cpp::treeImage(name, radio->size(), 2) : QPixmap());
    m_imageNames.insert(button, name);
    m_imageStates.insert(button, visible);
}

void TreePart::labelStateChange(CExpress* label, bool on, bool checked)
{
    if (!label || !m_imageNames.contains(label))
        return;
    const QString name = TreePart_cpp::switched(m_imageNames.value(label), on);
    if (m_imageStates.contains(label) && m_imageStates.value(label) == checked &&
        name == m_imageNames.value(label))
        return;
    const QSize size = label->geometry().size();
    const QPixmap strip = TreePart_cpp::treeImage(name, size, 2);
    // A label shows a single row, so the checked state picks it here: with a label 12 high,
    // unchecked copies from y 0 and checked from y 12. A button receives its strip whole instead.
    label->setBackgroundPixmap(strip.copy(QRect(QPoint(0, checked ? size.height() : 0), size)));
    m_imageNames.insert(label, name);
    m_imageStates.insert(label, checked);
}

void TreePart::frameStateChange(CBgFrame* frame, bool on, bool checked)
{
    if (!frame || !m_imageNames.contains(frame))
        return;
    const QString name = TreePart_cpp::switched(m_imageNames.value(frame), on);
    if (m_imageStates.contains(frame) && m_imageStates.value(frame) == checked &&
        name == m_imageNames.value(frame))
        return;
    const QSize size = frame->size();
    // Unlike the labels, a frame has no picture when unchecked; when checked it shows the second
    // row of the strip. It stands for the single drum page under Filter or Amplitude.
    frame->setBackgroundPixmap(
        checked ? TreePart_cpp::treeImage(name, size, 2).copy(QRect(QPoint(0, size.height()), size))
                : QPixmap());
    m_imageNames.insert(frame, name);
    m_imageStates.insert(frame, checked);
}

// --- Keys, wheel, flash -------------------------------------------------------------------------------

bool TreePart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.selectDrumKey && event->type() == QEvent::Wheel)
    {
        // The wheel over the drum-key tab steps the drum key; the tab then handles it as usual.
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The event is rebuilt because its position must lie inside the spin box; the centre
        // serves, as the pointer is really over the tab. sendEvent() delivers it before returning,
        // so a copy on the stack is sufficient.
        QWheelEvent copy(ui.spinDrumKey->rect().center(),
                         ui.spinDrumKey->mapToGlobal(ui.spinDrumKey->rect().center()), wheel->pixelDelta(),
                         wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                         wheel->inverted(), Qt::MouseEventNotSynthesized);
        copy.setAccepted(false);
        QCoreApplication::sendEvent(ui.spinDrumKey, &copy);
        return false;
    }
    if (event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // An arrow key that leads nowhere in the tree is passed on, so the button's ordinary key
        // handling still applies.
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && handleKey(watched, key))
            return true;
    }
    return CBgFrame::eventFilter(watched, event);
}

// Moves the focus through the tree's levels: left towards the parent, right towards the checked
// child. It changes no check state itself, and returns false when there is no place to go. Where a
// step enters or leaves a page level, the copy scope follows it.
bool TreePart::handleKey(QObject* watched, int key)
{
    // Visibility is required too, because a button hidden for the voice type can still be checked,
    // and focus must not land there.
    auto firstChecked = [](std::initializer_list<QAbstractButton*> buttons) -> QAbstractButton*
    {
        for (QAbstractButton* b : buttons)
            if (b->isChecked() && b->isVisible())
                return b;
        return nullptr;
    };
    const bool partCommonPage = watched == ui.selectPartCommonGeneral ||
                                watched == ui.selectPartCommonArpeggiator ||
                                watched == ui.selectPartCommonControlSet ||
                                watched == ui.selectPartCommonLFO || watched == ui.selectPartCommonEffect;
    const bool elementPage = watched == ui.selectElementOscillatorPitch ||
                             watched == ui.selectElementFilter || watched == ui.selectElementAmplitude ||
                             watched == ui.selectElementLFOEQ;
    bool elementTabKey = false;
    for (int n = 0; n < 8; ++n)
        elementTabKey = elementTabKey || watched == elementTab(n);
    // Stays null for a drum voice, where the key tab takes the place of the eight element tabs.
    CRadioButton* checkedTab = nullptr;
    if (!m_drum)
        (void)getSelectedElement(&checkedTab);
    QAbstractButton* target = nullptr;
    if (key == Qt::Key_Left)
    {
        if (partCommonPage)
        {
            // Leaving a page button means the whole group is meant again: left from the LFO button
            // of a normal voice sets the part common scope and focuses its group button.
            m_copyScope = CopyPartCommon;
            target = m_drum ? ui.selectDrumPartCommon : ui.selectNormalPartCommon;
        }
        else if (elementPage)
        {
            m_copyScope = CopyElement;
            target = m_drum ? ui.selectDrumKey : checkedTab;
        }
        else if (elementTabKey)
            target = ui.selectNormalElement;
        else if (watched == ui.selectElementFilterTypeFEG || watched == ui.selectElementFilterScale)
            target = ui.selectElementFilter;
        else if (watched == ui.selectElementAmplitudeLevelPanAEG || watched == ui.selectElementAmplitudeScale)
            target = ui.selectElementAmplitude;
        else
            return false;
    }
    else
    {
        if (watched == ui.selectNormalPartCommon || watched == ui.selectDrumPartCommon)
        {
            m_copyScope = CopyPartCommonPage;
            target = firstChecked({ui.selectPartCommonGeneral, ui.selectPartCommonArpeggiator,
                                   ui.selectPartCommonControlSet, ui.selectPartCommonLFO,
                                   ui.selectPartCommonEffect});
        }
        else if (watched == ui.selectNormalElement)
            target = checkedTab;
        else if (watched == ui.selectDrumKey || elementTabKey)
        {
            // From the element or key level the focus enters the page buttons, so a copy now
            // refers to one page rather than the whole element.
            m_copyScope = CopyElementPage;
            target = firstChecked({ui.selectElementOscillatorPitch, ui.selectElementFilter,
                                   ui.selectElementAmplitude, ui.selectElementLFOEQ});
        }
        else if (watched == ui.selectElementFilter && !m_drum)
            target = firstChecked({ui.selectElementFilterTypeFEG, ui.selectElementFilterScale});
        else if (watched == ui.selectElementAmplitude && !m_drum)
            target = firstChecked({ui.selectElementAmplitudeLevelPanAEG, ui.selectElementAmplitudeScale});
        else
            return false;
    }
    // None of the candidates was checked and visible, so the key counts as not handled.
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

void TreePart::timerEvent(QTimerEvent* event)
{
    // A Qt timer repeats until it is killed, so killing it at the first tick makes the flash a
    // single one. An id of 0 stands for no flash running; ticks of other timers go to the base
    // class.
    if (event->timerId() == m_flashTimerId && m_flashTimerId != 0)
    {
        killTimer(m_flashTimerId);
        m_flashTimerId = 0;
        if (m_flashLabel)
            m_flashLabel->hide();
        return;
    }
    CBgFrame::timerEvent(event);
}

// --- Saved selection ----------------------------------------------------------------------------------

void TreePart::saveState(KeepState& state) const
{
    // The effect page's live selection is newer than the copy in m_state, which is refreshed only
    // when the page is left, so it takes precedence here unless it is empty.
    state = m_state;
    if (auto* effect = qobject_cast<PartCommonEffect*>(m_pages[PageEffect].data()))
        if (effect->currentSelection() != kEffectSelectNone)
            state.effectSelect = effect->currentSelection();
}

void TreePart::loadState(const KeepState& state)
{
    using PageTrees_cpp::inRange;
    // Restores in two stages. First the buttons of the differing values are checked, and a visible
    // tree runs its normal selection, which writes m_state itself. Then the values belonging to
    // pages not shown are copied into m_state directly. Values outside their range are skipped at
    // both stages.
    if (state.group != m_state.group)
    {
        // The group indexes the array, so it has to be checked first. A drum voice accepts the
        // first two groups alone; a saved group of all elements leaves its buttons as they are.
        if (!m_drum && inRange(state.group, GroupElementAll))
        {
            QAbstractButton* const tabs[] = {ui.selectNormalPartCommon, ui.selectNormalElement,
                                             ui.selectNormalElementAll};
            tabs[state.group]->setChecked(true);
        }
        else if (m_drum && inRange(state.group, GroupElement))
            (state.group == GroupPartCommon ? static_cast<QAbstractButton*>(ui.selectDrumPartCommon)
                                            : ui.selectDrumKey)
                ->setChecked(true);
    }
    // The None value follows the last real editor, so None - 1 is the upper limit. The LFO page is
    // refused for a drum voice, whose LFO button is hidden.
    if (state.partCommonEditor != m_state.partCommonEditor &&
        inRange(state.partCommonEditor, PartCommonNone - 1) &&
        !(m_drum && state.partCommonEditor == PartCommonLFOEditor))
    {
        QAbstractButton* const pages[] = {ui.selectPartCommonGeneral, ui.selectPartCommonArpeggiator,
                                          ui.selectPartCommonControlSet, ui.selectPartCommonLFO,
                                          ui.selectPartCommonEffect};
        pages[state.partCommonEditor]->setChecked(true);
    }
    if (state.elementEditor != m_state.elementEditor && inRange(state.elementEditor, ElementNone - 1))
    {
        QAbstractButton* const pages[] = {ui.selectElementOscillatorPitch, ui.selectElementFilter,
                                          ui.selectElementAmplitude, ui.selectElementLFOEQ};
        pages[state.elementEditor]->setChecked(true);
    }
    if (state.element != m_state.element && inRange(state.element, 7))
        elementTab(state.element)->setChecked(true);
    if (state.filterEditor != m_state.filterEditor && inRange(state.filterEditor, FilterNone - 1))
        (state.filterEditor == FilterTypeFEGEditor ? ui.selectElementFilterTypeFEG
                                                   : ui.selectElementFilterScale)
            ->setChecked(true);
    if (state.amplitudeEditor != m_state.amplitudeEditor && inRange(state.amplitudeEditor, AmplitudeNone - 1))
        (state.amplitudeEditor == AmplitudeLevelPanAEGEditor ? ui.selectElementAmplitudeLevelPanAEG
                                                             : ui.selectElementAmplitudeScale)
            ->setChecked(true);
    // Goes through reselect() and so creates, binds and shows the page for the buttons just
    // checked.
    if (m_selected)
        selected(true);
    else
    {
        // Hidden: the page is chosen anew when the tree is shown.
        m_current = nullptr;
        // No editorSelected() runs while hidden, so the group is recorded by hand. The null page
        // makes the next selection count as changed even if the group is equal.
        if (inRange(state.group, m_drum ? GroupElement : GroupElementAll))
            m_state.group = state.group;
    }
    // The values of the pages not shown now are kept for when their group is chosen.
    const bool partCommonShown = m_current && m_state.group == GroupPartCommon;
    const bool elementShown = m_current && m_state.group == GroupElement;
    if (!partCommonShown && inRange(state.partCommonEditor, PartCommonNone - 1) &&
        !(m_drum && state.partCommonEditor == PartCommonLFOEditor))
        m_state.partCommonEditor = state.partCommonEditor;
    if (!elementShown && inRange(state.elementEditor, ElementNone - 1))
        m_state.elementEditor = state.elementEditor;
    if (!elementShown && inRange(state.element, 7))
        m_state.element = state.element;
    if (!(elementShown && m_state.elementEditor == ElementFilterEditor) &&
        inRange(state.filterEditor, FilterNone - 1))
        m_state.filterEditor = state.filterEditor;
    if (!(elementShown && m_state.elementEditor == ElementAmplitudeEditor) &&
        inRange(state.amplitudeEditor, AmplitudeNone - 1))
        m_state.amplitudeEditor = state.amplitudeEditor;
    if (state.effectSelect != m_state.effectSelect && inRange(state.effectSelect, kEffectSelectVocoder))
    {
        m_state.effectSelect = state.effectSelect;
        // An existing effect page is switched right away; one made later reads the value from
        // m_state in createPage().
        if (auto* effect = qobject_cast<PartCommonEffect*>(m_pages[PageEffect].data()))
            effect->effectSelect(static_cast<EffectSelect>(state.effectSelect));
    }
}
