/*
 * Sends MIDI notes for the keys played on screen, shows the sources and destinations of the part's
 * six controller sets, and dresses three quick setup buttons with the names and settings read
 * through the memory API. initialize() creates the notifiers that bring values in, and setPart()
 * moves the controller set notifiers to another part. The isDrumVoice flag, refreshed when a voice
 * change ends, decides which knobs are visible, the mode of the keys and whether the drum-key
 * filter is installed. Compare mode lays two tinted masks over the panel and holds back Shift
 * actions on drum keys.
 */
#include "panels/Keyboard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include <algorithm>

#include "maineditor/CompareColors.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"
#include "widgets/Keyboard.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/WidgetSeams.h"

namespace KeyboardPanel_cpp
{

// Parameters read by number (element, parameter).
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartParam8;
using EditorAddresses::kSelectPart;
using EditorAddresses::kSystemParam8;
using EditorAddresses::kVoiceCommon;
// These numbers mean something only together with their element: 13 is read with kEditorState,
// kVoiceType with kVoiceCommon, kReceiveChannel with kMultiPartParam8 and kBasicReceiveChannel
// with kSystemParam8.
constexpr short kSelectQuickSetup = 13;
constexpr short kVoiceType = 2;
constexpr short kReceiveChannel = 2;
constexpr short kBasicReceiveChannel = 5;
// Quick setup b's name lies at element 5 + b, its four settings at element 8 + b.
constexpr short kQuickSetupNameElement = 5;
// Here b counts from 0, so the three names take elements 5 to 7 and the settings elements 8 to 10,
// as parameters 1 to 4 of each.
constexpr short kQuickSetupSettingsElement = 8;

// Preferences.
constexpr int kPrefFixedVelocityOn = 530;
// Read only while the preference above is nonzero, and held to 1-127 before it is sent.
constexpr int kPrefFixedVelocity = 531;
constexpr int kPrefMidiThru = 587;

// Only this value counts as online; onlineChanged() treats every other state as offline.
constexpr int kOnlineState = 2;
constexpr int kStandaloneHost = 1;
constexpr int kCtrlSets = 6;
// Starting source of each set. It differs from every index of the name table, so the first real
// source, even 0, passes the "unchanged" test in ctrlSetSourceChanged().
constexpr int kNoSource = -1;
// Length of the flag array handed to MAPI_voiceInitDrum(), so valid drum key indexes run from 0 to
// 72.
constexpr int kDrumKeyFlags = 73;
constexpr int kLedWidth = 6;
constexpr int kLedHeight = 6;

// Two lamps stacked in one picture, the unlit one on top; ledHalf() cuts them apart.
const char* const kLedPath = ":/img/lower/frul_led_key.png";
const char* const kBackgroundPath = ":/img/lower/frul_bak_key.png";
// Background for a setup that has a name, which is painted over it. The numbered pictures below
// serve while offline or when the name is blank.
const char* const kQuickSetupPlainPath = ":/img/lower/frul_nsw_quickset_plain.png";
const char* const kQuickSetupPaths[3] = {":/img/lower/frul_nsw_quickset_1.png",
                                         ":/img/lower/frul_nsw_quickset_2.png",
                                         ":/img/lower/frul_nsw_quickset_3.png"};
// One picture holds four cells, two across and two down, so at this size a cell is 48 by 11.
const QSize kQuickSetupImageSize(96, 22);

// The index is the set number, and the label and lamp arrays further down use the same order.
const char* const kSourceAddresses[kCtrlSets] = {
    "FEkVoiceCommonParam8/kControllerSet1Source", "FEkVoiceCommonParam8/kControllerSet2Source",
    "FEkVoiceCommonParam8/kControllerSet3Source", "FEkVoiceCommonParam8/kControllerSet4Source",
    "FEkVoiceCommonParam8/kControllerSet5Source", "FEkVoiceCommonParam8/kControllerSet6Source"};
const char* const kDestinationAddresses[kCtrlSets] = {
    "FEkVoiceCommonParam8/kControllerSet1Destination", "FEkVoiceCommonParam8/kControllerSet2Destination",
    "FEkVoiceCommonParam8/kControllerSet3Destination", "FEkVoiceCommonParam8/kControllerSet4Destination",
    "FEkVoiceCommonParam8/kControllerSet5Destination", "FEkVoiceCommonParam8/kControllerSet6Destination"};
// The name comes first because initialize() treats index 0 differently from the four settings
// after it.
const char* const kQuickSetupAddresses[5] = {
    "FDkSystemQuickSetup/kName", "FDkSystemQuickSetupParam8/kLocalSwitch",
    "FDkSystemQuickSetupParam8/kMidiSync", "FDkSystemQuickSetupParam8/kMidiClockOut",
    "FDkSystemQuickSetupParam8/kArpMidiOutSwitch"};

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// A picture of the size in the colour of missing art.
QPixmap placeholder(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(NS_Widgets::missingSkinColour());
    return picture;
}

// A strip of sub-pictures stacked from the top (and categories side by side) for a widget of the size.
QPixmap stripPlaceholder(const QSize& cell, int rows, int columns)
{
    // Counts below 1 are raised to 1, since a zero count would give an empty picture. A cell of 20
    // by 10 with 4 rows and 2 columns makes a picture of 40 by 40.
    return placeholder(QSize(cell.width() * std::max(columns, 1), cell.height() * std::max(rows, 1)));
}

// The binder through which the on-screen keyboard puts its drum keys on the elements of a part: only the
// editor's own memory API knows parts' elements. Installed while a keyboard panel exists (GUI thread), taken
// away with the last panel, before this library can go.
class PartElementBinder final : public NS_Widgets::IPartElementBinder
{
public:
    bool bindPartElement(IMemAPI* api, QObject* notifier, int part, int element) override
    {
        // An API of another class, or a null one, gives a null cast and so the answer false.
        auto* editorApi = dynamic_cast<R7QIMemAPI*>(api);
        return editorApi &&
               editorApi->MAPI_assignServerPartElement(notifier, part, element) == IMemAPI::kSuccess;
    }
};

PartElementBinder& partElementBinder()
{
    // One object at a fixed address, which lets the destructor tell by pointer whether the
    // installed binder is this one.
    static PartElementBinder binder;
    return binder;
}

// Number of panels alive, raised in the constructor and lowered in the destructor. It is a plain
// int without a lock, so panels have to be created and destroyed on one thread.
int& livePanels()
{
    static int panels = 0;
    return panels;
}

} // namespace KeyboardPanel_cpp

// Indexed by source number, 0 ("PB") to 11 ("AF2"). Inserting or reordering entries would change
// the label shown for a stored source.
const char* const Keyboard::ctrlSetSourceNameTable[12] = {"PB", "MW",  "AT",  "FC",  "FS",  "RB",
                                                          "BC", "AS1", "AS2", "FC2", "AF1", "AF2"};
const QString Keyboard::KeyboardInfo =
    QStringLiteral("Drum Key Select -> Click \nDrum Key On/Off -> Shift+Click");
const QString Keyboard::QuickSetup = QStringLiteral("Quick Setup\n");
const QString Keyboard::QuickSetupContext = QStringLiteral("Refer to \"Hardware Utility\" menu.");
const QString Keyboard::MidiMonitor = QStringLiteral("Midi Monitor\n");
const QString Keyboard::MIDIThru = QStringLiteral("Midi Thru\n");
const QString Keyboard::TwoHalfSpace = QStringLiteral("  ");
const QString Keyboard::QuickSetupInfoParamSeparator = QStringLiteral(" : ");
const QString Keyboard::QuickSetupButtonTrimLabel = QString(QChar(0xFB02));
const QColor Keyboard::QuickSetupButtonUpTextColor = QColor(51, 51, 51);
const QColor Keyboard::QuickSetupButtonDownTextColor = QColor(255, 255, 255);
// A QRect built from two points includes both corners: this one is 754 by 47, the next 52 by 109.
// They meet between x 311 and 312 without overlapping, so the tint has neither a gap nor a double
// strip.
const QRect Keyboard::CompareMaskRect1 = QRect(QPoint(312, 0), QPoint(1065, 46));
const QRect Keyboard::CompareMaskRect2 = QRect(QPoint(260, 0), QPoint(311, 108));

Keyboard::Keyboard(QWidget* parent, MainEditorIEditorExtensions* editor)
    : CBgFrame(parent), mainEditor(editor),
      ctrlSetSources(KeyboardPanel_cpp::kCtrlSets, KeyboardPanel_cpp::kNoSource),
      ctrlSetDestinationOn(KeyboardPanel_cpp::kCtrlSets, false)
{
    using namespace KeyboardPanel_cpp;
    // The increment stands left of &&, so each panel is counted even when no binder is installed.
    // A binder that is already set is left in place. This comes before setupUi(), so the binder is
    // ready when the form creates the keys.
    if (livePanels()++ == 0 && !NS_Widgets::partElementBinder())
        NS_Widgets::setPartElementBinder(&KeyboardPanel_cpp::partElementBinder());
    setupUi(this);
    NS_Widgets::CCaptionLayer::install(this);
    setBackgroundPixmap(NS_Widgets::skinPixmap(QString::fromLatin1(kBackgroundPath), QSize(1014, 109)));
    // Has to follow setupUi(), because it looks for the buttons and dials among the children that
    // exist by then.
    dressMissingPictures();

    // The masks stay hidden and without geometry until compareMode() places and tints them.
    compareMask1 = new QLabel(this);
    compareMask1->setObjectName(QStringLiteral("compareMask1"));
    compareMask1->hide();
    compareMask2 = new QLabel(this);
    compareMask2->setObjectName(QStringLiteral("compareMask2"));
    compareMask2->hide();

    // The monitor is on by default.
    midiMonitorSw->setChecked(true);

    // Without a parent neither filter is created, which is why later code tests
    // keyboardEventFilter for null.
    if (parent)
    {
        otherEventFilter = new CMixerOtherEventFilter(parent, this);
        // The general filter goes to the editor only when the editor itself is the parent widget.
        if (mainEditor && parent == static_cast<QWidget*>(mainEditor))
            mainEditor->eventFilterInstall(this, otherEventFilter);
        // Created here but not yet active: updateVoiceChange() installs it on the keys while the
        // part has a drum voice.
        keyboardEventFilter = new CKeyboardEventFilter(parent, this);
    }

    setLedPixmap(NS_Widgets::skinPixmap(QString::fromLatin1(kLedPath), QSize(kLedWidth, 2 * kLedHeight)));
    for (CExpress* led : {ledCtrlSet1, ledCtrlSet2, ledCtrlSet3, ledCtrlSet4, ledCtrlSet5, ledCtrlSet6})
        led->setBackgroundPixmap(ledHalf(false));

    connect(keyboardInstrument, SIGNAL(keyOn(int, int)), this, SLOT(keyboardOn(int, int)));
    connect(keyboardInstrument, SIGNAL(keyOff(int, int)), this, SLOT(keyboardOff(int, int)));
    connect(btnQuickSetup1, SIGNAL(clicked()), this, SLOT(quickSetup1()));
    connect(btnQuickSetup2, SIGNAL(clicked()), this, SLOT(quickSetup2()));
    connect(btnQuickSetup3, SIGNAL(clicked()), this, SLOT(quickSetup3()));
    connect(midiMonitorSw, SIGNAL(toggled(bool)), this, SLOT(changeMidiMoniterSwitch(bool)));

    // Until the instrument is heard of, the buttons show their numbers.
    updateQuickSetupSetting();
}

Keyboard::~Keyboard()
{
    // A note still held is released first; otherwise the instrument would never get its note-off.
    // This needs memApi to be still alive.
    if (isNoteOn)
        keyboardOff(noteOnKey, 0);
    if (mainEditor)
    {
        // The info texts were entered under these widgets. The widgets are destroyed only after
        // this body has run, so the pointers are still valid here.
        for (TMemProxy* proxy :
             std::initializer_list<TMemProxy*>{keyboardInstrument, midiMonitorSw, midiThruSw, btnQuickSetup1,
                                               btnQuickSetup2, btnQuickSetup3})
            mainEditor->removeInfoMessageList(proxy);
    }
    // Qt takes a destroyed filter object off whatever it is installed on, so the keys need no
    // removeEventFilter() first.
    delete keyboardEventFilter;
    keyboardEventFilter = nullptr;
    delete otherEventFilter;
    otherEventFilter = nullptr;
    // The count is lowered in any case, but the binder is cleared only if it is this library's
    // own; one installed by other code stays.
    if (--KeyboardPanel_cpp::livePanels() == 0 &&
        NS_Widgets::partElementBinder() == &KeyboardPanel_cpp::partElementBinder())
        NS_Widgets::setPartElementBinder(nullptr);
}

// A picture the skin lacks is drawn as a placeholder of the size the widget shows it in, so that every
// button and knob stays visible and keeps its place.
void Keyboard::dressMissingPictures()
{
    using namespace KeyboardPanel_cpp;
    // A button drops a strip of one category once it has cut its pictures from it.
    for (COnOffButton* button : findChildren<COnOffButton*>())
        if (button->combinedImage().isNull() && button->staticPixmap().isNull())
            button->setCombinedImage(
                stripPlaceholder(button->size(), button->nSubImages(), button->nImageCategories()));
    // These buttons, and the dials below, have no image categories, so their placeholder strip is
    // a single column.
    for (CRadioButton* button : findChildren<CRadioButton*>())
        if (button->combinedImage().isNull())
            button->setCombinedImage(stripPlaceholder(button->size(), button->nSubImages(), 1));
    for (CPopupDial* dial : findChildren<CPopupDial*>())
        if (dial->combinedImage().isNull())
            dial->setCombinedImage(stripPlaceholder(dial->size(), dial->nSubImages(), 1));
}

// Repaints each lamp from its stored state, so a picture changed later keeps lit lamps lit.
void Keyboard::setLedPixmap(const QPixmap& pixmap)
{
    ledPixmap = pixmap;
    // The lamps show the picture again.
    for (int set = 0; set < KeyboardPanel_cpp::kCtrlSets; ++set)
    {
        CExpress* leds[] = {ledCtrlSet1, ledCtrlSet2, ledCtrlSet3, ledCtrlSet4, ledCtrlSet5, ledCtrlSet6};
        leds[set]->setBackgroundPixmap(ledHalf(ctrlSetDestinationOn[static_cast<size_t>(set)]));
    }
}

// Cuts one lamp out of the strip. With the 6 by 12 picture, half is 6: the unlit lamp is copied
// from y 0 and the lit one from y 6. A null picture, or one only a single pixel high, gives a half
// of 0 and so the placeholder.
QPixmap Keyboard::ledHalf(bool lit) const
{
    using namespace KeyboardPanel_cpp;
    const int half = ledPixmap.height() / 2;
    if (ledPixmap.isNull() || half <= 0)
        return placeholder(QSize(kLedWidth, kLedHeight));
    return ledPixmap.copy(0, lit ? half : 0, ledPixmap.width(), half);
}

bool Keyboard::isLedLit(int set) const
{
    // A set number outside 0-5 counts as unlit instead of reading past the vector.
    return set >= 0 && set < KeyboardPanel_cpp::kCtrlSets && ctrlSetDestinationOn[static_cast<size_t>(set)];
}

int Keyboard::ctrlSetSource(int set) const
{
    if (set < 0 || set >= KeyboardPanel_cpp::kCtrlSets)
        return KeyboardPanel_cpp::kNoSource;
    return ctrlSetSources[static_cast<size_t>(set)];
}

QString Keyboard::quickSetupInfo(int button) const
{
    // Buttons count from 1 here while the arrays count from 0. Any other number gives an empty
    // result, as in the two getters that follow.
    return button >= 1 && button <= 3 ? quickSetupInfos[button - 1] : QString();
}

QString Keyboard::quickSetupLabel(int button) const
{
    return button >= 1 && button <= 3 ? quickSetupLabels[button - 1] : QString();
}

QPixmap Keyboard::quickSetupImage(int button) const
{
    return button >= 1 && button <= 3 ? quickSetupImages[button - 1] : QPixmap();
}

// --- binding ----------------------------------------------------------------------------------------------

void Keyboard::initialize(R7QIMemAPI* api)
{
    using namespace KeyboardPanel_cpp;
    // With a null API nothing is bound. The panel still works as a widget, and sendNote(), for
    // one, then returns without sending.
    memApi = api;
    if (!memApi)
        return;
    knobFunctionNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kMultiCommonParam8/kKnobFunctionSelect"),
                                part, SLOT(selectFunction(int)));
    // Each set's notifiers are wired before they are bound, so that the first value reaches the panel.
    for (int set = 0; set < kCtrlSets; ++set)
    {
        auto* source = new CSimpleNotifier(this);
        // valueChanged carries only the value, so each lambda keeps its own set number, captured
        // by copy.
        connect(source, &CSimpleNotifier::valueChanged, this,
                [this, set](int value) { ctrlSetSourceChanged(set, value); });
        // The position in this list is the set number, which ctrlSetSourceName() relies on. The
        // slot argument is null because the lambda above already receives the values.
        sourceNotifiers.append(CSimpleNotifier::Create(
            *memApi, this, QString::fromLatin1(kSourceAddresses[set]), part, nullptr, source));
    }
    for (int set = 0; set < kCtrlSets; ++set)
    {
        auto* destination = new CSimpleNotifier(this);
        connect(destination, &CSimpleNotifier::valueChanged, this,
                [this, set](int value) { ctrlSetDestinationChanged(set, value); });
        destinationNotifiers.append(CSimpleNotifier::Create(
            *memApi, this, QString::fromLatin1(kDestinationAddresses[set]), part, nullptr, destination));
    }
    (void)CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditorState/kSelectQuickSetup"), 0,
                                  SLOT(updateSelectQuickSetup(int)));
    (void)CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                  SLOT(onlineChanged(int)));
    // Until this member is assigned, updateVoiceChange(bool) returns at once, so a value delivered
    // while Create() is still running has no effect.
    voiceChangeNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkEditorState/kVoiceChange"), part, SLOT(updateVoiceChange()));
    if (voiceChangeNotifier)
        voiceChangeNotifier->setAlwaysUpdate(true);
    // Run by hand to catch up with the present state now that the notifier can be asked.
    updateVoiceChange(false);

    (void)memApi->MAPI_assignServer(keyboardInstrument, -1, -1, -1);
    (void)memApi->MAPI_assignServer(midiMonitorSw, -1, -1, -1);
    // Binds the notifiers created above to the current part. It also forces a voice update, which
    // enters the info text and installs the key filter for a drum voice even if the flag did not
    // change.
    setPart(part);
    // The switch was set in the constructor before its signal was connected, so its state is
    // passed to the editor here.
    changeMidiMoniterSwitch(midiMonitorSw->isChecked());

    // The thru switch is offered only in the standalone host; under any other host it is hidden
    // together with its label.
    if (memApi->MAPI_getVSTHostType() == kStandaloneHost)
    {
        (void)memApi->MAPI_assignServer(midiThruSw, -1, -1, -1);
        // The unique connection keeps a second initialize() from making the slot run twice per
        // click.
        connect(midiThruSw, SIGNAL(toggled(bool)), this, SLOT(changeMidiThruSwitch(bool)),
                Qt::UniqueConnection);
        if (IPrefsQuery* prefs = memApi->MAPI_prefs())
        {
            // The signal is blocked so that setChecked() does not run the slot. The direct call
            // after it then runs it exactly once, even when the stored value equals the present
            // state and no signal would come.
            const QSignalBlocker quiet(midiThruSw);
            midiThruSw->setChecked(prefs->getProperty(kPrefMidiThru).toInt() != 0);
            changeMidiThruSwitch(midiThruSw->isChecked());
        }
    }
    else
    {
        labelMidiThru->hide();
        midiThruSw->hide();
    }

    // Three blocks with five addresses each make up to 15 notifiers. They share one slot, so a
    // change in any of them rebuilds all three buttons.
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 5; ++i)
        {
            CSimpleNotifier* notifier =
                CSimpleNotifier::Create(*memApi, this, QString::fromLatin1(kQuickSetupAddresses[i]), -1,
                                        SLOT(updateQuickSetupSetting()));
            if (!notifier)
                continue;
            if (i == 0)
                notifier->setAlwaysUpdate(true);
            (void)memApi->MAPI_assignServerBlock(notifier, block);
        }
    }
    // Runs the online handler with the present value, so selection, pictures and texts are right
    // without waiting for a change.
    onlineChanged(memApi->MAPI_getIndParam(kEditorState, 4, 0, false, nullptr));
}

// Moves the panel to another part. It may be called before initialize(): the part is then only
// remembered, shown and given to the keys, and initialize() binds to it later.
void Keyboard::setPart(int newPart)
{
    part = newPart;
    // While this flag is set updateVoiceChange() returns at once, so values arriving during the
    // rebinding cannot make it act on a half-moved panel.
    isSettingPart = true;
    setUpdatesEnabled(false);
    if (memApi)
    {
        (void)memApi->MAPI_assignServerPart(this, part);
        for (CSimpleNotifier* notifier : sourceNotifiers)
            (void)memApi->MAPI_assignServerPart(notifier, part);
        for (CSimpleNotifier* notifier : destinationNotifiers)
            (void)memApi->MAPI_assignServerPart(notifier, part);
    }
    keyboardInstrument->setPart(part);
    // Parts count from 0 inside and from 1 on screen, so part 0 is shown as 1.
    labelPart->setText(QString::asprintf("%d", part + 1));
    // Must be cleared before the forced update below, which would otherwise return without reading
    // the new part's voice type or turning painting on again.
    isSettingPart = false;
    updateVoiceChange(true);
    applyDrumVisibility();
}

void Keyboard::voiceMode(bool on)
{
    // Besides the knobs, this flag decides which receive channel keyboardOn() looks up.
    isVoiceMode = on;
    applyDrumVisibility();
}

void Keyboard::widgetShowHide()
{
    applyDrumVisibility();
}

// Works from isDrumVoice alone, so it can be repeated at any time. Sustain and release are hidden
// for a drum voice.
void Keyboard::applyDrumVisibility()
{
    for (QWidget* knob : std::initializer_list<QWidget*>{dialSustain, textSustain, dialRelease, textRelease})
        knob->setVisible(!isDrumVoice);
    keyboardInstrument->setDrumMode(isDrumVoice);
}

void Keyboard::updateVoiceChange()
{
    // The notifier's slot never forces: if the voice type is the same after the change, only
    // painting is resumed.
    updateVoiceChange(false);
}

// Follows a voice change of the part through the notifier's value. Nonzero means it is still
// running, so painting stops and the method returns. Zero means it is over: the voice type is
// read, text, filter and knobs are switched if it differs or force is set, and painting resumes.
void Keyboard::updateVoiceChange(bool force)
{
    using namespace KeyboardPanel_cpp;
    if (!voiceChangeNotifier || isSettingPart)
        return;
    if (voiceChangeNotifier->getValue() != 0)
    {
        // A voice change of the part is under way: the panel waits for its end to paint again.
        setUpdatesEnabled(false);
        return;
    }
    if (memApi)
    {
        // Voice type 0 is a normal voice; any other value counts as a drum voice.
        const bool drum =
            memApi->MAPI_getIndParam(kVoiceCommon, kVoiceType, static_cast<short>(part), false, nullptr) != 0;
        if (force || drum != isDrumVoice)
        {
            isDrumVoice = drum;
            if (drum)
            {
                if (mainEditor)
                    mainEditor->appendInfoMessageList(keyboardInstrument, KeyboardInfo);
                // A forced update also gets here when the voice was a drum voice already. The flag
                // prevents a second install, which in Qt would move this filter ahead of those
                // installed later, such as the one from compareMode().
                if (keyboardEventFilter && !keyFilterInstalled)
                {
                    // Installed after the panel's own filters, the drum-key filter answers first.
                    keyboardInstrument->installEventFilter(keyboardEventFilter);
                    keyFilterInstalled = true;
                }
            }
            else
            {
                if (mainEditor)
                    mainEditor->removeInfoMessageList(keyboardInstrument);
                if (keyboardEventFilter && keyFilterInstalled)
                {
                    keyboardInstrument->removeEventFilter(keyboardEventFilter);
                    keyFilterInstalled = false;
                }
            }
            applyDrumVisibility();
        }
    }
    setUpdatesEnabled(true);
    update();
}

void Keyboard::showEvent(QShowEvent* event)
{
    // Painting may still be off from a running voice change, or from setPart() before the voice
    // change notifier exists. Showing the panel turns it on in both cases.
    setUpdatesEnabled(true);
    CBgFrame::showEvent(event);
}

// --- knob groups and controller sets ----------------------------------------------------------------------

void Keyboard::selectFunction(int function)
{
    // The index is the function number, so the order matters: function 2 shows eqBackground and
    // hides the other four. A number outside 0-4 leaves the present group showing.
    QFrame* groups[] = {toneBackground, egBackground, eqBackground, effectBackground, audioInputBackground};
    if (function < 0 || function >= 5)
        return;
    for (int i = 0; i < 5; ++i)
        groups[i]->setVisible(i == function);
}

// Gives the short name for sources 0 to 11, "MW" for 1 for example. Source 12 and above are asked
// of the memory API, and the text stays empty if the set has no notifier.
QString Keyboard::ctrlSetSourceName(int set, int source) const
{
    constexpr int tableSize = static_cast<int>(std::size(ctrlSetSourceNameTable));
    if (source >= 0 && source < tableSize)
        return QString::fromLatin1(ctrlSetSourceNameTable[source]);
    // Past the table: the parameter's own display text, or nothing.
    QString text;
    if (memApi && set >= 0 && set < sourceNotifiers.size() && sourceNotifiers.at(set))
    {
        // The notifier is itself an address, so the text is asked for the element, parameter and
        // channel it is bound to now. A negative field means there is no usable address.
        const IMemAPI::TSingleAddress& address = *sourceNotifiers.at(set);
        if (address.element >= 0 && address.param >= 0 && address.channel >= 0)
            (void)memApi->MAPI_getDisplayStringForValue(address.channel, 0, &text, nullptr, source, 0,
                                                        address.element, address.param);
    }
    return text;
}

void Keyboard::ctrlSetSourceChanged(int ctrlSetNum, int source)
{
    if (ctrlSetNum < 0 || ctrlSetNum >= KeyboardPanel_cpp::kCtrlSets)
        return;
    const auto set = static_cast<size_t>(ctrlSetNum);
    // The same source number again, for instance after a change of part, leaves the label as it
    // is.
    if (ctrlSetSources[set] == source)
        return;
    ctrlSetSources[set] = source;
    CExpress* labels[] = {labelCtrlSet1, labelCtrlSet2, labelCtrlSet3,
                          labelCtrlSet4, labelCtrlSet5, labelCtrlSet6};
    labels[ctrlSetNum]->setText(ctrlSetSourceName(ctrlSetNum, source));
}

void Keyboard::ctrlSetDestinationChanged(int ctrlSetNum, int destination)
{
    if (ctrlSetNum < 0 || ctrlSetNum >= KeyboardPanel_cpp::kCtrlSets)
        return;
    const auto set = static_cast<size_t>(ctrlSetNum);
    // A lit lamp stays lit when one destination replaces another, so going from 5 to 9 ends here.
    // Going from 9 to 0 passes on and puts the lamp out.
    if (destination > 0 && ctrlSetDestinationOn[set])
        return;
    const bool lit = destination != 0;
    ctrlSetDestinationOn[set] = lit;
    CExpress* leds[] = {ledCtrlSet1, ledCtrlSet2, ledCtrlSet3, ledCtrlSet4, ledCtrlSet5, ledCtrlSet6};
    leds[ctrlSetNum]->setBackgroundPixmap(ledHalf(lit));
}

// --- notes ------------------------------------------------------------------------------------------------

int Keyboard::sentVelocity(int velocity, bool noteOn) const
{
    using namespace KeyboardPanel_cpp;
    // With fixed velocity on, note-offs carry the fixed value too, since noteOn is looked at only
    // in the last line.
    IPrefsQuery* prefs = memApi ? memApi->MAPI_prefs() : nullptr;
    // A stored fixed velocity of 0 would turn the note-on into a note-off, one above 127 would put a status
    // byte into the message: it is held to 1-127, as is the velocity of any note-on.
    if (prefs && prefs->getProperty(kPrefFixedVelocityOn).toInt() != 0)
        return std::clamp(prefs->getProperty(kPrefFixedVelocity).toInt(), 1, 127);
    // A velocity of 0 stays 0 for a note-off but becomes 1 for a note-on.
    return std::clamp(velocity, noteOn ? 1 : 0, 127);
}

void Keyboard::sendNote(int status, int channel, int key, int velocity)
{
    if (!memApi)
        return;
    // The low four bits of the first byte are the channel, so 0x90 on channel 3 goes out as 0x93.
    // The channel must be 0-15 or it would alter the status; keyboardOn() sees to that. Key and
    // velocity are masked to the seven bits of a MIDI data byte.
    const unsigned char bytes[3] = {static_cast<unsigned char>((status | channel) & 0xFF),
                                    static_cast<unsigned char>(key & 0x7F),
                                    static_cast<unsigned char>(velocity & 0x7F)};
    (void)memApi->MAPI_writeMIDI(bytes, 3);
}

void Keyboard::keyboardOn(int key, int velocity)
{
    using namespace KeyboardPanel_cpp;
    // The panel holds one note at a time: a note still on is released before the next one starts.
    if (isNoteOn)
        keyboardOff(noteOnKey, velocity);
    const int sent = sentVelocity(velocity, true);
    int channel = 0;
    if (memApi)
    {
        // In multi mode the channel is that of the part selected in the editor state, not of the
        // panel's own part member. In voice mode the basic receive channel is used instead.
        const int selected = memApi->MAPI_getIndParam(kEditorState, kSelectPart, 0, false, nullptr);
        const int value =
            isVoiceMode ? memApi->MAPI_getIndParam(kSystemParam8, kBasicReceiveChannel, 0, false, nullptr)
                        : memApi->MAPI_getIndParam(kMultiPartParam8, kReceiveChannel,
                                                   static_cast<short>(selected), false, nullptr);
        // Any value outside 0-15 is no MIDI channel and falls back to channel 0.
        channel = value >= 0 && value < 16 ? value : 0;
    }
    sendNote(0x90, channel, key, sent);
    isNoteOn = true;
    // Kept for the note-off, which must go to the channel the note began on even if part, mode or
    // receive channel change while the key is down.
    noteOnChannel = channel;
    noteOnKey = key;
}

void Keyboard::keyboardOff(int key, int velocity)
{
    // If another key is still held, it is released first. With 60 held, a release of 64 sends
    // note-offs for 60 and then 64. The inner call gets the held key itself, so it goes no deeper.
    if (isNoteOn && noteOnKey != key)
        keyboardOff(noteOnKey, 0);
    sendNote(0x80, noteOnChannel, key, sentVelocity(velocity, false));
    isNoteOn = false;
}

void Keyboard::noteOnReceive(int channel, int note, int velocity)
{
    keyboardInstrument->receiveNoteOn(channel, note, velocity);
}

void Keyboard::noteOffReceive(int channel, int note, int velocity)
{
    keyboardInstrument->receiveNoteOff(channel, note, velocity);
}

void Keyboard::allNoteOff()
{
    keyboardInstrument->allNoteOff();
}

// --- MIDI monitor and thru --------------------------------------------------------------------------------

void Keyboard::changeMidiMoniterSwitch(bool on)
{
    if (!mainEditor)
        return;
    mainEditor->appendInfoMessageList(midiMonitorSw,
                                      MidiMonitor + TwoHalfSpace + KeyboardPanel_cpp::onOff(on));
    mainEditor->setNoteMonitor(on);
}

void Keyboard::changeMidiThruSwitch(bool on)
{
    using namespace KeyboardPanel_cpp;
    // Checked here as well as in initialize(), so outside the standalone host the preference is
    // never written from this panel.
    if (!memApi || memApi->MAPI_getVSTHostType() != kStandaloneHost)
        return;
    if (mainEditor)
        mainEditor->appendInfoMessageList(midiThruSw, MIDIThru + TwoHalfSpace + onOff(on));
    IPrefsQuery* prefs = memApi->MAPI_prefs();
    if (!prefs)
        return;
    (void)prefs->setProperty(kPrefMidiThru, QVariant(on ? 1 : 0));
    // The property is set before this point, so the preferences already hold the new value when
    // they are given the user's settings.
    QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::settingsOrganization()),
                       QStringLiteral("TarnlowEditor"));
    (void)prefs->setDefaultPreferences(settings);
}

void Keyboard::saveState(KeepState& state) const
{
    // Resets the whole record first, so nothing the caller left in it survives beside the monitor
    // state.
    state = KeepState();
    state.monitor = midiMonitorSw->isChecked() ? 1 : 0;
}

void Keyboard::loadState(const KeepState& state)
{
    // If this changes the switch, its toggled signal runs changeMidiMoniterSwitch(), which passes
    // the state on to the editor.
    midiMonitorSw->setChecked(state.monitor != 0);
}

// --- quick setups -----------------------------------------------------------------------------------------

void Keyboard::quickSetup(int setupType)
{
    if (memApi)
        (void)memApi->MAPI_sendQuickSetup(setupType);
}

void Keyboard::quickSetup1()
{
    // Setups are sent counted from 0, while the selection parameter counts from 1 and uses 0 for
    // none.
    quickSetup(0);
}

void Keyboard::quickSetup2()
{
    quickSetup(1);
}

void Keyboard::quickSetup3()
{
    quickSetup(2);
}

void Keyboard::updateSelectQuickSetup(int selected)
{
    // At most one button shows image 1. A selection of 0, or any number outside 1-3, puts all
    // three back to image 0.
    btnQuickSetup1->setCurrentImage(selected == 1 ? 1 : 0);
    btnQuickSetup2->setCurrentImage(selected == 2 ? 1 : 0);
    btnQuickSetup3->setCurrentImage(selected == 3 ? 1 : 0);
}

void Keyboard::onlineChanged(int state)
{
    using namespace KeyboardPanel_cpp;
    const bool online = state == kOnlineState;
    // Offline the selection is taken as 0 without asking the API, so no button stays marked.
    const int selected =
        online && memApi ? memApi->MAPI_getIndParam(kEditorState, kSelectQuickSetup, 0, false, nullptr) : 0;
    updateSelectQuickSetup(selected);
    // Must be set before the rebuild below, which reads names and settings only when it is true.
    isOnline = online;
    updateQuickSetupSetting();
}

void Keyboard::updateQuickSetupSetting()
{
    using namespace KeyboardPanel_cpp;
    for (int n = 1; n <= 3; ++n)
    {
        // Each button starts from its offline look, the numbered picture and an info text with its
        // number. An online setup with a name that is not blank replaces both.
        QPixmap image =
            NS_Widgets::skinPixmap(QString::fromLatin1(kQuickSetupPaths[n - 1]), kQuickSetupImageSize);
        QString info = QuickSetup + TwoHalfSpace + QString::number(n);
        QString shown;
        if (isOnline && memApi)
        {
            QString name;
            // A nonzero result means the name could not be read, so whatever is in the string is
            // dropped and the button keeps its number.
            if (memApi->MAPI_getStringParam(static_cast<short>(n + kQuickSetupNameElement - 1), 1, 0, name) !=
                0)
                name.clear();
            name = name.trimmed();
            if (!name.isEmpty())
            {
                info = QuickSetup + TwoHalfSpace + name;
                const int w = image.width();
                const int h = image.height();
                // The width matches the text cells below: for a picture 96 wide, 96 / 2 - 7 = 41
                // pixels, which is x 7 to 47.
                shown = NS_Utilities::trimText(this, font(), name, w / 2 - 7, QuickSetupButtonTrimLabel,
                                               Qt::AlignRight);
                image =
                    NS_Widgets::skinPixmap(QString::fromLatin1(kQuickSetupPlainPath), kQuickSetupImageSize);
                // The painter lives only in this block, so it has finished with the picture before
                // that is stored below.
                QPainter painter(&image);
                painter.setFont(font());
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                // Four cells, each leaving 7 pixels free at its left. At 96 by 22 the left ones
                // span x 7-47 and the right ones x 55-95, with the upper row at y 1-10 and the
                // lower at y 12-21. The name goes into all four, so it shows whichever cell the
                // button displays.
                const QRect upLeft(QPoint(7, 1), QPoint(w / 2 - 1, h / 2 - 1));
                const QRect upRight(QPoint(w / 2 + 7, 1), QPoint(w - 1, h / 2 - 1));
                const QRect downLeft(QPoint(7, h / 2 + 1), QPoint(w / 2 - 1, h - 1));
                const QRect downRight(QPoint(w / 2 + 7, h / 2 + 1), QPoint(w - 1, h - 1));
                painter.setPen(QuickSetupButtonUpTextColor);
                painter.drawText(upLeft, Qt::AlignCenter, shown);
                painter.drawText(upRight, Qt::AlignCenter, shown);
                painter.setPen(QuickSetupButtonDownTextColor);
                painter.drawText(downLeft, Qt::AlignCenter, shown);
                painter.drawText(downRight, Qt::AlignCenter, shown);
            }
            // The settings are listed even if the name is blank. Setup 2 has its name at element 6
            // and its settings at element 9.
            const auto element = static_cast<short>(n + kQuickSetupSettingsElement - 1);
            for (short p = 1; p <= 4; ++p)
            {
                const int value = memApi->MAPI_getIndParam(element, p, 0, false, nullptr);
                QString display;
                QString paramName;
                (void)memApi->MAPI_getDisplayStringForValue(0, 0, &display, nullptr, value, 0, element, p);
                (void)memApi->MAPI_getParamName(element, p, 0, paramName, nullptr);
                info +=
                    QStringLiteral("\n") + TwoHalfSpace + paramName + QuickSetupInfoParamSeparator + display;
            }
            info += QStringLiteral("\n") + QuickSetupContext;
        }
        // Kept for the getters; the label is the trimmed name, or empty when the numbered picture
        // is in use.
        quickSetupImages[n - 1] = image;
        quickSetupLabels[n - 1] = shown;
        quickSetupInfos[n - 1] = info;
    }
    COnOffButton* buttons[] = {btnQuickSetup1, btnQuickSetup2, btnQuickSetup3};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setCombinedImage(quickSetupImages[i]);
    if (mainEditor)
    {
        for (int i = 0; i < 3; ++i)
            mainEditor->appendInfoMessageList(buttons[i], quickSetupInfos[i]);
    }
}

// --- compare ----------------------------------------------------------------------------------------------

void Keyboard::compareMode(bool on)
{
    // Hiding first covers both directions: switching off needs nothing more for the masks, and
    // switching on sets them up afresh.
    compareMask1->hide();
    compareMask2->hide();
    if (on)
    {
        // Without an editor kind 2 is assumed. Only kind 1 gets the voice colour; every other kind
        // gets the multi colour.
        const int kind = mainEditor ? mainEditor->getCompareKind() : 2;
        const QColor tint = kind == 1 ? VoiceCompareColor : MultiCompareColor;
        for (auto [mask, rect] :
             {std::pair{compareMask1, CompareMaskRect1}, std::pair{compareMask2, CompareMaskRect2}})
        {
            // The rectangle is in panel coordinates, and the picture is made the same size so that
            // the tint fills the mask.
            mask->setGeometry(rect);
            QPixmap picture(rect.size());
            picture.fill(tint);
            mask->setPixmap(picture);
            mask->raise();
            mask->show();
        }
    }
    inCompare = on;
    // During a compare Shift on the keys, which switches drum keys, goes no further. Installed now, the
    // filter answers before every other filter of the keys.
    keyboardInstrument->removeEventFilter(this);
    if (on)
        keyboardInstrument->installEventFilter(this);
    if (mainEditor)
    {
        // Called for on and off alike with the same two areas the masks cover, so what is disabled
        // at the start is named again at the end.
        mainEditor->disableKeyEvent(this, on, CompareMaskRect1);
        mainEditor->disableKeyEvent(this, on, CompareMaskRect2);
    }
}

bool Keyboard::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only during a compare, on the keys, and in drum mode; everything else goes to the base
    // class. Returning true below stops the event, false lets it through.
    if (!inCompare || watched != keyboardInstrument || !keyboardInstrument->drumMode())
        return CBgFrame::eventFilter(watched, event);
    switch (event->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Shift would switch drum keys on and off.
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        // The keyboard reads Shift from the window system, as the drum keys' switching does: a press or drag
        // with Shift held goes no further.
        return (NS_Widgets::modifierSource().modifiers() & Qt::ShiftModifier) != 0;
    default:
        return false;
    }
}

// --- drum keys --------------------------------------------------------------------------------------------

bool Keyboard::canDrumInitialize(const QPoint& global)
{
    // The position comes in screen coordinates and is mapped to the keys before the note is looked
    // up.
    const int note =
        keyboardInstrument->getKeyFromPosCalcWidthArea(keyboardInstrument->mapFromGlobal(global));
    if (!isDrumVoice)
        return false;
    if (!mainEditor || !mainEditor->canVoiceInitialize())
        return false;
    if (!keyboardInstrument->checkElementRange(note))
        return false;
    // Reached only when all checks have passed, so a refusal leaves the keyboard as it was. A
    // positive answer has this side effect: the note becomes the keyboard's mouse element.
    keyboardInstrument->setMouseElement(note);
    return true;
}

void Keyboard::drumInitialize(bool withWave)
{
    if (!isDrumVoice || !memApi)
        return;
    // The selected note is turned into an element index, and only that entry of the array is set:
    // index 12 sets flags[12] alone. An index outside 0-72 sets none, and the call is then made
    // with every flag false.
    const int key = keyboardInstrument->convertNoteToElement(keyboardInstrument->getSelectElementValue());
    bool flags[KeyboardPanel_cpp::kDrumKeyFlags] = {};
    if (key >= 0 && key < KeyboardPanel_cpp::kDrumKeyFlags)
        flags[key] = true;
    (void)memApi->MAPI_voiceInitDrum(part, false, withWave, false, flags);
}

void Keyboard::doDrumInitializekey()
{
    drumInitialize(false);
}

void Keyboard::doDrumInitializeKeyWithWav()
{
    drumInitialize(true);
}
