// The keyboard panel on the product memory API offline, alone (no window) or in the main window: the notes
// it plays (channel, fixed velocity, the note-off of a held key), the controller-set indicators, the knob
// groups, the quick-setup buttons offline and online, the MIDI thru switch by host, the compare masks, the
// drum look and missing pictures.

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/CompareColors.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "panels/Keyboard.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/Keyboard.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/WidgetSeams.h"

namespace KeyboardPanelTest
{

using Bytes = std::vector<std::uint8_t>;
using PagesTestSupport::settle;

// The memory API offline, recording the MIDI the panel writes and the quick setups it asks for.
class PanelMemAPI : public PagesTestSupport::SpyMemAPI
{
public:
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }
    // Const like the base method, which is why the recording vector is mutable.
    int MAPI_writeMIDI(const void* data, int length) const override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Copies the bytes, since the buffer belongs to the caller and need not outlive the call.
        midi.emplace_back(bytes, bytes + length);
        return 0;
    }
    // Passes the request on to the base class first and keeps its answer, so a test can see both
    // what was asked for and whether it was accepted.
    int MAPI_sendQuickSetup(int setup) override
    {
        const int result = SpyMemAPI::MAPI_sendQuickSetup(setup);
        quickSetups.push_back({setup, result});
        return result;
    }
    struct QuickSetupCall
    {
        int setup;
        int result;
    };
    // Read when the panel asks for its host. A test that needs the standalone program must set
    // this before it makes the window.
    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
    mutable std::vector<Bytes> midi;
    std::vector<QuickSetupCall> quickSetups;
};

// Gives each test a fresh memory API with its own preferences. A test then builds either a panel
// alone with makePanel or the main window with makeWindow, and looks at what the API recorded.
class KeyboardPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        // A counted object, given back with Release in TearDown and not deleted.
        api = new PanelMemAPI();
        // The editor object can be null. Its dialogs are turned off so that no test waits for an
        // answer.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        api->prefs = &prefs;
    }
    void TearDown() override
    {
        // The widgets go before the API: a panel destroyed with a key held still writes its
        // note-off through it. Settling after the release lets deferred work finish while the
        // server is still there.
        panel.reset();
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    // A panel alone, initialised on the memory API.
    Keyboard* makePanel()
    {
        // Both arguments are null, so this panel has no main window; it works with the memory API
        // once initialize has been called.
        panel = std::make_unique<Keyboard>(nullptr, nullptr);
        panel->initialize(api);
        settle();
        return panel.get();
    }
    // The main window as the add-on makes it, with its own keyboard panel.
    Keyboard* makeWindow()
    {
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        settle();
        // This panel belongs to the window. It is not stored in the panel member and goes away
        // with the window in TearDown.
        return window->getKeyboard();
    }
    // Sets count from 0 here and from 1 in the widget names, so set 3 reads labelCtrlSet4. The set
    // must be 0 to 5, as the array is not checked.
    QString sourceLabel(Keyboard* keyboard, int set) const
    {
        CExpress* labels[] = {keyboard->labelCtrlSet1, keyboard->labelCtrlSet2, keyboard->labelCtrlSet3,
                              keyboard->labelCtrlSet4, keyboard->labelCtrlSet5, keyboard->labelCtrlSet6};
        return labels[set]->text();
    }
    // Asks isHidden, not isVisible: on a panel that was never shown, isVisible is false for all
    // children and would tell nothing. The groups come out in the order of the knob function
    // values.
    std::vector<QFrame*> visibleGroups(Keyboard* keyboard) const
    {
        std::vector<QFrame*> out;
        for (QFrame* group : {keyboard->toneBackground, keyboard->egBackground, keyboard->eqBackground,
                              keyboard->effectBackground, keyboard->audioInputBackground})
            if (!group->isHidden())
                out.push_back(group);
        return out;
    }

    CAppServer* server = nullptr;
    PanelMemAPI* api = nullptr;
    // The API holds a pointer to this, so a test can change a preference at any time by writing
    // into the values.
    PagesTestSupport::FakePrefs prefs;
    MainEditorTesting::RecordingServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
    std::unique_ptr<Keyboard> panel;
};

// --- notes ------------------------------------------------------------------------------------------------

TEST_F(KeyboardPanelTest, AFixedVelocityPlaysPressAndReleaseWithThatVelocity)
{
    // Preference 530 switches the fixed velocity on and 531 holds it.
    prefs.values.insert(530, 1);
    prefs.values.insert(531, 100);
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    // Sets the basic channel, stored from 0: channel 2 gives the note-on status 0x92 and the
    // note-off status 0x82.
    api->write(1, 5, 0, 2);
    api->midi.clear();
    keyboard->keyboardOn(60, 37);
    keyboard->keyboardOff(60, 12);
    // Neither 37 nor 12, the velocities of the key itself, may appear; the fixed 100 replaces
    // both.
    EXPECT_EQ(api->midi, (std::vector<Bytes>{{0x92, 60, 100}, {0x82, 60, 100}}));
}

// Stored channels 0 to 15 go into the low half of the status byte, so 9 gives 0x99 and 15 gives
// 0x9F. Values of 16 and more name no single channel and play on channel 0, status 0x90.
TEST_F(KeyboardPanelTest, TheChannelIsTheBasicChannelInVoiceModeAndTheSelectedPartsInMultiMode)
{
    struct Case
    {
        const char* name;
        // The basic channel and the part's receive channel differ in each case, so the status byte
        // tells which of the two was used.
        bool voice;
        int basic;
        int receive;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"voice mode, basic channel 5", true, 5, 9, 0x95},
        {"voice mode, basic channel 16 (omni)", true, 16, 9, 0x90},
        {"multi mode, part's channel 9", false, 5, 9, 0x99},
        {"multi mode, part's channel 15", false, 5, 15, 0x9F},
        {"multi mode, part's channel 16", false, 5, 16, 0x90},
        {"multi mode, part's channel 17", false, 5, 17, 0x90},
    };
    Keyboard* keyboard = makePanel();
    // The selected part of the editor state plays, not the panel's part.
    keyboard->setPart(0);
    // Selects part 3 in the editor state while the panel itself stands on part 0.
    api->write(220, 9, 0, 3);
    for (const Case& c : cases)
    {
        keyboard->voiceMode(c.voice);
        api->write(1, 5, 0, c.basic);
        // Gives the selected part 3 its receive channel. If the panel asked for its own part 0,
        // this value would never reach the status byte.
        api->write(50, 2, 3, c.receive);
        api->midi.clear();
        keyboard->keyboardOn(64, 90);
        keyboard->keyboardOff(64, 0);
        ASSERT_EQ(api->midi.size(), 2u) << c.name;
        EXPECT_EQ(api->midi[0], (Bytes{c.status, 64, 90})) << c.name;
        // The note-off status is the note-on status less 0x10, as 0x95 to 0x85. The subtraction
        // yields an int, which the braces would refuse to narrow without the cast.
        EXPECT_EQ(api->midi[1], (Bytes{static_cast<std::uint8_t>(c.status - 0x10), 64, 0})) << c.name;
    }
}

// One note sounds at a time. Each new key or foreign release first ends the sounding note, so that
// no note is left hanging.
TEST_F(KeyboardPanelTest, ASecondKeySendsTheFirstKeysNoteOffFirst)
{
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    api->write(1, 5, 0, 4);
    api->midi.clear();
    keyboard->keyboardOn(60, 80);
    keyboard->keyboardOn(62, 70);
    // Releasing a key that does not sound ends the sounding one first (velocity 0).
    keyboard->keyboardOff(65, 33);
    // Traced: 60 starts; 62 ends 60 with its own velocity 70 and then starts; the release of 65
    // ends 62 with velocity 0 and still sends its own note-off with 33.
    EXPECT_EQ(api->midi, (std::vector<Bytes>{
                             {0x94, 60, 80}, {0x84, 60, 70}, {0x94, 62, 70}, {0x84, 62, 0}, {0x84, 65, 33}}));
    EXPECT_FALSE(keyboard->noteSounding());
}

// The channel is remembered at the note-on. If it were read again at the release, the note-off
// would go to channel 11 and the note on channel 4 would sound on.
TEST_F(KeyboardPanelTest, TheNoteOffGoesOutOnTheChannelOfItsNoteOn)
{
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    api->write(1, 5, 0, 4);
    keyboard->keyboardOn(60, 80);
    api->write(1, 5, 0, 11);
    api->midi.clear();
    keyboard->keyboardOff(60, 10);
    EXPECT_EQ(api->midi, (std::vector<Bytes>{{0x84, 60, 10}}));
}

// The destructor ends a sounding note with velocity 0. It needs the memory API for this, so the
// panel must be destroyed while the API is still alive.
TEST_F(KeyboardPanelTest, DestroyingThePanelWithAKeyHeldSendsItsNoteOff)
{
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    api->write(1, 5, 0, 7);
    keyboard->keyboardOn(72, 64);
    // Drops the note-on, so what remains after the reset comes from the destructor.
    api->midi.clear();
    panel.reset();
    EXPECT_EQ(api->midi, (std::vector<Bytes>{{0x87, 72, 0}}));

    // Without a key held nothing is sent.
    makePanel();
    api->midi.clear();
    panel.reset();
    EXPECT_TRUE(api->midi.empty());
}

// The fixed velocity is stored as a whole number: 0 would turn the note-on into a note-off, 128 or more would
// put a status byte into the message.
TEST_F(KeyboardPanelTest, StoredFixedVelocitiesOutsideOneTo127AreHeldInsideIt)
{
    struct Case
    {
        int stored;
        std::uint8_t sent;
    };
    // Values below 1 become 1 and values above 127 become 127. The case 256 matters because
    // cutting it to one byte would give 0.
    const Case cases[] = {{0, 1}, {-5, 1}, {1, 1}, {127, 127}, {128, 127}, {200, 127}, {256, 127}};
    prefs.values.insert(530, 1);
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    api->write(1, 5, 0, 0);
    for (const Case& c : cases)
    {
        // The panel already exists when the value changes, so the preference must be looked up as
        // keys are played and not once at the start.
        prefs.values.insert(531, c.stored);
        api->midi.clear();
        keyboard->keyboardOn(60, 50);
        keyboard->keyboardOff(60, 50);
        EXPECT_EQ(api->midi, (std::vector<Bytes>{{0x90, 60, c.sent}, {0x80, 60, c.sent}})) << c.stored;
    }
}

// With preference 530 at 0 the value 100 in 531 must have no effect on either message.
TEST_F(KeyboardPanelTest, WithoutFixedVelocityTheKeysOwnVelocityPlays)
{
    prefs.values.insert(530, 0);
    prefs.values.insert(531, 100);
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    api->write(1, 5, 0, 0);
    api->midi.clear();
    keyboard->keyboardOn(48, 23);
    keyboard->keyboardOff(48, 5);
    EXPECT_EQ(api->midi, (std::vector<Bytes>{{0x90, 48, 23}, {0x80, 48, 5}}));
}

TEST_F(KeyboardPanelTest, AClickOnAKeyPlaysIt)
{
    Keyboard* keyboard = makePanel();
    keyboard->voiceMode(true);
    api->write(1, 5, 0, 1);
    QRect upper, lower;
    // A key has an upper and a lower rectangle. The click below goes into the lower one, which for
    // a white key is the part that no black key covers.
    ASSERT_TRUE(keyboard->keyboardInstrument->getKeyRectangles(60, upper, lower));
    api->midi.clear();
    // The small offset keeps the point off the exact middle but still inside the key.
    const QPoint at = lower.center() + QPoint(1, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, keyboard->keyboardInstrument->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(keyboard->keyboardInstrument, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, keyboard->keyboardInstrument->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(keyboard->keyboardInstrument, &release);
    ASSERT_EQ(api->midi.size(), 2u);
    EXPECT_EQ(api->midi[0][0], 0x91);
    EXPECT_EQ(api->midi[0][1], 60);
    // The test does not fix the velocity of a click. It must be at least 1, because a note-on with
    // velocity 0 counts as a note-off.
    EXPECT_GE(api->midi[0][2], 1);
    EXPECT_EQ(api->midi[1][0], 0x81);
    EXPECT_EQ(api->midi[1][1], 60);
}

// --- controller sets and knob groups ----------------------------------------------------------------------

TEST_F(KeyboardPanelTest, ControllerSetSourcesShowTheirShortNames)
{
    // The position in the table is the source number, so source 7 shows AS1.
    const char* names[12] = {"PB", "MW", "AT", "FC", "FS", "RB", "BC", "AS1", "AS2", "FC2", "AF1", "AF2"};
    Keyboard* keyboard = makePanel();
    // The twelve sources go round the six sets twice; source 7 lands on set 7 % 6 = 1.
    for (int source = 0; source < 12; ++source)
    {
        keyboard->ctrlSetSourceChanged(source % 6, source);
        EXPECT_EQ(sourceLabel(keyboard, source % 6), QString::fromLatin1(names[source])) << source;
        EXPECT_EQ(keyboard->ctrlSetSource(source % 6), source);
    }
}

// Source 0 is a real source, so a set that has had none yet must not be taken for one that already
// shows it. A later call with the same source is skipped.
TEST_F(KeyboardPanelTest, TheFirstSourceZeroOfASetShowsPBAndARepeatChangesNothing)
{
    auto fresh = std::make_unique<Keyboard>(nullptr, nullptr);
    EXPECT_EQ(sourceLabel(fresh.get(), 2), QString());
    fresh->ctrlSetSourceChanged(2, 0);
    EXPECT_EQ(sourceLabel(fresh.get(), 2), QStringLiteral("PB"));
    // The marker stands in the label's place; a call that redrew the label would overwrite it.
    fresh->labelCtrlSet3->setText(QStringLiteral("marker"));
    fresh->ctrlSetSourceChanged(2, 0);
    EXPECT_EQ(sourceLabel(fresh.get(), 2), QStringLiteral("marker"));
}

TEST_F(KeyboardPanelTest, TheBoundPartsSourceReachesItsLabel)
{
    Keyboard* keyboard = makePanel();
    keyboard->setPart(2);
    // Turns the address with its part and element into the element, parameter and channel numbers
    // that write expects.
    const PageKit::Resolved source =
        PageKit::resolve(api, QStringLiteral("FEkVoiceCommonParam8/kControllerSet4Source"), 2, 0);
    ASSERT_TRUE(source.ok());
    api->write(source.element, source.param, source.channel, 9);
    // Set 4 in the address is set 3 of the panel. The written value 9 reaches the label through
    // the parameter's notifier, with no call to the panel.
    EXPECT_EQ(sourceLabel(keyboard, 3), QStringLiteral("FC2"));
    api->write(source.element, source.param, source.channel, 1);
    EXPECT_EQ(sourceLabel(keyboard, 3), QStringLiteral("MW"));
}

// Each set's destination notifier reaches its own lamp, and no other.
TEST_F(KeyboardPanelTest, EachBoundDestinationLightsOnlyItsOwnSetsLamp)
{
    Keyboard* keyboard = makePanel();
    keyboard->setPart(2);
    // Each pass lights one lamp, compares all six and puts it out again, so a notifier tied to the
    // wrong set shows as a second or a wrong lamp.
    for (int set = 0; set < 6; ++set)
    {
        const QString address =
            QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Destination").arg(set + 1);
        const PageKit::Resolved destination = PageKit::resolve(api, address, 2, 0);
        ASSERT_TRUE(destination.ok()) << set;
        api->write(destination.element, destination.param, destination.channel, 3);
        for (int other = 0; other < 6; ++other)
            EXPECT_EQ(keyboard->isLedLit(other), other == set) << "set " << set << ", lamp " << other;
        // Without this the lamp would still be lit in the next pass, where only the next set's
        // lamp may be.
        api->write(destination.element, destination.param, destination.channel, 0);
        EXPECT_FALSE(keyboard->isLedLit(set)) << set;
    }
}

// The source reaches 14 while the short names end at 11: the parameter's own display text stands in.
TEST_F(KeyboardPanelTest, SourcesPastTheNameTableShowTheParametersDisplayText)
{
    Keyboard* keyboard = makePanel();
    keyboard->setPart(1);
    const PageKit::Resolved source =
        PageKit::resolve(api, QStringLiteral("FEkVoiceCommonParam8/kControllerSet1Source"), 1, 0);
    ASSERT_TRUE(source.ok());
    // The display texts are stored by element, parameter and value; part 1 above must be the
    // panel's part for the lookup to find them.
    api->displays.insert({source.element, source.param, 12}, QStringLiteral("Src12"));
    api->displays.insert({source.element, source.param, 14}, QStringLiteral("Src14"));
    keyboard->ctrlSetSourceChanged(0, 12);
    EXPECT_EQ(sourceLabel(keyboard, 0), QStringLiteral("Src12"));
    keyboard->ctrlSetSourceChanged(0, 14);
    EXPECT_EQ(sourceLabel(keyboard, 0), QStringLiteral("Src14"));
    // Further out, or without a memory API, the label stays readable and nothing is read past the table.
    keyboard->ctrlSetSourceChanged(0, 13);
    // These two calls have no text to compare. They must only return without reading outside the
    // name table.
    keyboard->ctrlSetSourceChanged(0, 1000);
    keyboard->ctrlSetSourceChanged(0, -3);
    Keyboard alone(nullptr, nullptr);
    // A panel with no memory API has no display text to fall back on, so the label stays empty.
    alone.ctrlSetSourceChanged(5, 13);
    EXPECT_EQ(sourceLabel(&alone, 5), QString());
    // Sets outside 0-5 are ignored.
    alone.ctrlSetSourceChanged(6, 1);
    alone.ctrlSetSourceChanged(-1, 1);
    alone.ctrlSetDestinationChanged(6, 1);
    alone.ctrlSetDestinationChanged(-1, 1);
    // A set out of range answers -1, which is no valid source number.
    EXPECT_EQ(alone.ctrlSetSource(6), -1);
}

// A lamp has two pictures, and the panel redraws it when the set gains a destination or is given
// destination 0. Changing from one destination to another leaves it alone.
TEST_F(KeyboardPanelTest, TheLampIsLitWhileTheSetHasADestination)
{
    Keyboard keyboard(nullptr, nullptr);
    const QImage unlit = keyboard.ledHalf(false).toImage();
    const QImage lit = keyboard.ledHalf(true).toImage();
    ASSERT_EQ(unlit.size(), QSize(6, 6));
    // If both halves were alike, the picture comparisons below would pass whatever was drawn.
    ASSERT_NE(unlit, lit);
    // A new panel already draws its lamps unlit, before any destination has been reported.
    EXPECT_EQ(keyboard.ledCtrlSet2->backgroundPixmap().toImage(), unlit);

    keyboard.ctrlSetDestinationChanged(1, 0);
    EXPECT_FALSE(keyboard.isLedLit(1));
    keyboard.ctrlSetDestinationChanged(1, 5);
    EXPECT_TRUE(keyboard.isLedLit(1));
    EXPECT_EQ(keyboard.ledCtrlSet2->backgroundPixmap().toImage(), lit);
    // Another destination while lit changes nothing; destination 0 always draws the unlit lamp.
    keyboard.ledCtrlSet2->setBackgroundPixmap(QPixmap());
    // The picture was emptied on purpose: destination 5 to 7 keeps the lamp lit, so it must stay
    // empty, which proves that nothing was drawn.
    keyboard.ctrlSetDestinationChanged(1, 7);
    EXPECT_TRUE(keyboard.ledCtrlSet2->backgroundPixmap().isNull());
    keyboard.ctrlSetDestinationChanged(1, 0);
    EXPECT_EQ(keyboard.ledCtrlSet2->backgroundPixmap().toImage(), unlit);
    keyboard.ledCtrlSet2->setBackgroundPixmap(QPixmap());
    keyboard.ctrlSetDestinationChanged(1, 0);
    EXPECT_EQ(keyboard.ledCtrlSet2->backgroundPixmap().toImage(), unlit);
    // The other sets stay as they were.
    EXPECT_FALSE(keyboard.isLedLit(0));
    EXPECT_FALSE(keyboard.isLedLit(2));
}

TEST_F(KeyboardPanelTest, AMissingLampPictureDrawsPlaceholderLamps)
{
    Keyboard keyboard(nullptr, nullptr);
    // Two kinds of missing picture: none at all, and one that is only 1 high and so cannot be
    // divided into two lamps.
    for (const QPixmap& missing : {QPixmap(), QPixmap(6, 1)})
    {
        keyboard.setLedPixmap(missing);
        // One lamp is lit and one is put out, so the placeholder is checked for both halves.
        keyboard.ctrlSetDestinationChanged(0, 3);
        keyboard.ctrlSetDestinationChanged(3, 0);
        for (CExpress* led : {keyboard.ledCtrlSet1, keyboard.ledCtrlSet4})
        {
            const QImage shown = led->backgroundPixmap().toImage();
            ASSERT_EQ(shown.size(), QSize(6, 6));
            EXPECT_EQ(QColor(shown.pixel(3, 3)), NS_Widgets::missingSkinColour());
        }
        // Puts set 0 out again. Still lit, it would ignore destination 3 in the next pass and keep
        // its old picture.
        keyboard.ctrlSetDestinationChanged(0, 0);
    }
    EXPECT_FALSE(keyboard.grab().isNull());
}

// The value picks one of five stacked frames, and the others are hidden. A value outside 0 to 4
// must not hide the current group and leave an empty space.
TEST_F(KeyboardPanelTest, TheKnobFunctionShowsOneGroupAndOtherValuesChangeNothing)
{
    Keyboard keyboard(nullptr, nullptr);
    EXPECT_EQ(visibleGroups(&keyboard).size(), 5u) << "the form leaves all five visible";
    // The position in this list is the knob function value that shows the group.
    const std::vector<QFrame*> groups = {keyboard.toneBackground, keyboard.egBackground,
                                         keyboard.eqBackground, keyboard.effectBackground,
                                         keyboard.audioInputBackground};
    for (int function = 0; function < 5; ++function)
    {
        keyboard.selectFunction(function);
        EXPECT_EQ(visibleGroups(&keyboard), std::vector<QFrame*>{groups[static_cast<size_t>(function)]})
            << function;
    }
    // Starts from a known group in the middle, so a bad value that fell back to the first or the
    // last group would be noticed.
    keyboard.selectFunction(3);
    for (int bad : {5, -1, 100})
    {
        keyboard.selectFunction(bad);
        EXPECT_EQ(visibleGroups(&keyboard), std::vector<QFrame*>{keyboard.effectBackground}) << bad;
    }
}

TEST_F(KeyboardPanelTest, TheKnobFunctionFollowsItsParameter)
{
    Keyboard* keyboard = makePanel();
    const PageKit::Resolved function =
        PageKit::resolve(api, QStringLiteral("00kMultiCommonParam8/kKnobFunctionSelect"), 0, 0);
    ASSERT_TRUE(function.ok());
    // Writes the parameter itself. The group and the pressed button must both follow from the one
    // change.
    api->write(function.element, function.param, function.channel, 1);
    EXPECT_EQ(visibleGroups(keyboard), std::vector<QFrame*>{keyboard->egBackground});
    api->write(function.element, function.param, function.channel, 3);
    EXPECT_EQ(visibleGroups(keyboard), std::vector<QFrame*>{keyboard->effectBackground});
    EXPECT_TRUE(keyboard->btnFuncSelEffect->isChecked());
}

// --- quick setups -----------------------------------------------------------------------------------------

TEST_F(KeyboardPanelTest, OfflineTheButtonsShowTheirNumbersAndSendNothing)
{
    Keyboard* keyboard = makeWindow();
    ASSERT_FALSE(keyboard->online());
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_EQ(keyboard->quickSetupInfo(n), QStringLiteral("Quick Setup\n  %1").arg(n));
        // An empty label means that the button keeps the picture with its number.
        EXPECT_EQ(keyboard->quickSetupLabel(n), QString());
    }
    api->midi.clear();
    keyboard->btnQuickSetup2->click();
    ASSERT_EQ(api->quickSetups.size(), 1u);
    // The buttons are numbered from 1 and the quick setups from 0, so the panel must take one off.
    EXPECT_EQ(api->quickSetups[0].setup, 1) << "the second button asks for quick setup index 1";
    // The request does reach the memory API, which turns it down; the panel itself does not filter
    // clicks while offline.
    EXPECT_NE(api->quickSetups[0].result, 0) << "offline nothing is sent";
    EXPECT_TRUE(api->midi.empty());
    keyboard->btnQuickSetup1->click();
    keyboard->btnQuickSetup3->click();
    ASSERT_EQ(api->quickSetups.size(), 3u);
    EXPECT_EQ(api->quickSetups[1].setup, 0);
    EXPECT_EQ(api->quickSetups[2].setup, 2);
}

TEST_F(KeyboardPanelTest, OnlineTheButtonsShowTheStoredNamesAndTheirSettings)
{
    Keyboard* keyboard = makePanel();
    // Quick setup 1: a short name; 2: one too wide for the button (names hold 8 characters); 3: only spaces.
    ASSERT_EQ(api->MAPI_setStringParam(5, 1, 0, QStringLiteral("  Live  ")), 0);
    ASSERT_EQ(api->MAPI_setStringParam(6, 1, 0, QStringLiteral("WWWWWWWW")), 0);
    ASSERT_EQ(api->MAPI_setStringParam(7, 1, 0, QStringLiteral("   ")), 0);
    for (short element : {8, 9, 10})
    {
        api->names.insert({element, 1}, QStringLiteral("Local"));
        api->names.insert({element, 2}, QStringLiteral("Sync"));
        api->names.insert({element, 3}, QStringLiteral("Clock"));
        api->names.insert({element, 4}, QStringLiteral("Arp Out"));
        // The display text is stored under the value the parameter holds at the moment, so the
        // lookup succeeds whatever the stored default is.
        for (short p = 1; p <= 4; ++p)
            api->displays.insert({element, p, api->read(element, p, 0)}, QStringLiteral("v%1").arg(p));
    }
    keyboard->onlineChanged(2);
    ASSERT_TRUE(keyboard->online());
    // Each line pairs a parameter's name with the display text of its value. The same settings
    // text follows the heading of all three buttons.
    const QString settings = QStringLiteral(
        "\n  Local : v1\n  Sync : v2\n  Clock : v3\n  Arp Out : v4\nRefer to \"Hardware Utility\" menu.");
    EXPECT_EQ(keyboard->quickSetupInfo(1), QStringLiteral("Quick Setup\n  Live") + settings);
    EXPECT_EQ(keyboard->quickSetupInfo(2), QStringLiteral("Quick Setup\n  WWWWWWWW") + settings);
    // A name of spaces is empty after trimming, so the number stands in for it.
    EXPECT_EQ(keyboard->quickSetupInfo(3), QStringLiteral("Quick Setup\n  3") + settings);

    EXPECT_EQ(keyboard->quickSetupLabel(1), QStringLiteral("Live"));
    const QString cut = keyboard->quickSetupLabel(2);
    // Measures with the panel's own font, so the width matches what the panel has to fit into 41
    // pixels.
    const QFontMetrics metrics(keyboard->font(), keyboard);
    // Makes sure the name really is too wide here; otherwise the checks of the cut text would
    // prove nothing.
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")), 41);
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_EQ(cut.back(), QChar(0xFB02));
    // Without its last character, the mark, the label must be an unchanged beginning of the name.
    EXPECT_TRUE(QStringLiteral("WWWWWWWW").startsWith(cut.chopped(1))) << cut.toStdString();
    // The mark counts towards the width: name and mark together have to fit.
    EXPECT_LE(metrics.horizontalAdvance(cut), 41);
    // A named button draws its name on the plain picture; the blank one keeps its numbered picture.
    EXPECT_EQ(keyboard->quickSetupLabel(3), QString());
    EXPECT_NE(keyboard->quickSetupImage(1).toImage(), keyboard->quickSetupImage(3).toImage());
    EXPECT_EQ(keyboard->quickSetupImage(3).toImage(),
              NS_Widgets::skinPixmap(QStringLiteral(":/img/lower/frul_nsw_quickset_3.png"), QSize(96, 22))
                  .toImage());

    // Offline again: numbers only, and no button marked as selected.
    keyboard->updateSelectQuickSetup(2);
    // Category 1 is the picture of the selected button. Going offline below must bring it back to
    // 0, as the selection is known only from the instrument.
    EXPECT_EQ(keyboard->btnQuickSetup2->currentImage(), 1);
    keyboard->onlineChanged(0);
    EXPECT_EQ(keyboard->quickSetupInfo(2), QStringLiteral("Quick Setup\n  2"));
    EXPECT_EQ(keyboard->btnQuickSetup2->currentImage(), 0);
}

TEST_F(KeyboardPanelTest, TheSelectedQuickSetupMarksItsButton)
{
    Keyboard keyboard(nullptr, nullptr);
    struct Case
    {
        int selected;
        int images[3];
    };
    // Selections count from 1. Both 0 and the out-of-range 4 leave all three buttons unmarked, and
    // a new selection must clear the one before.
    const Case cases[] = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {0, 1, 0}}, {3, {0, 0, 1}}, {4, {0, 0, 0}}};
    for (const Case& c : cases)
    {
        keyboard.updateSelectQuickSetup(c.selected);
        EXPECT_EQ(keyboard.btnQuickSetup1->currentImage(), c.images[0]) << c.selected;
        EXPECT_EQ(keyboard.btnQuickSetup2->currentImage(), c.images[1]) << c.selected;
        EXPECT_EQ(keyboard.btnQuickSetup3->currentImage(), c.images[2]) << c.selected;
    }
}

// --- MIDI monitor and thru --------------------------------------------------------------------------------

TEST_F(KeyboardPanelTest, InAPlugInHostTheThruSwitchIsHiddenAndItsPreferenceNeverWritten)
{
    api->hostType = VSTHostType::kOtherHost;
    Keyboard* keyboard = makeWindow();
    EXPECT_TRUE(keyboard->labelMidiThru->isHidden());
    EXPECT_TRUE(keyboard->midiThruSw->isHidden());
    // The hidden switch can still be changed by code, so both the toggle and a direct call of the
    // handler are tried. Neither may create preference 587.
    keyboard->midiThruSw->toggle();
    keyboard->changeMidiThruSwitch(true);
    EXPECT_FALSE(prefs.values.contains(587));
}

TEST_F(KeyboardPanelTest, TheStandaloneProgramShowsTheThruSwitchAndStoresIt)
{
    api->hostType = VSTHostType::kStandaloneHost;
    // Stored before the window is made, because the switch takes its first state from the
    // preference then.
    prefs.values.insert(587, 1);
    Keyboard* keyboard = makeWindow();
    EXPECT_FALSE(keyboard->midiThruSw->isHidden());
    EXPECT_TRUE(keyboard->midiThruSw->isChecked());
    // The switch starts on, so the first toggle must store 0 and the second 1.
    keyboard->midiThruSw->toggle();
    EXPECT_EQ(prefs.values.value(587).toInt(), 0);
    keyboard->midiThruSw->toggle();
    EXPECT_EQ(prefs.values.value(587).toInt(), 1);
}

TEST_F(KeyboardPanelTest, TheMonitorIsOnByDefaultAndItsStateIsKept)
{
    Keyboard* keyboard = makeWindow();
    EXPECT_TRUE(keyboard->midiMonitorSw->isChecked());
    Keyboard::KeepState state;
    keyboard->midiMonitorSw->setChecked(false);
    keyboard->saveState(state);
    // The state object holds the monitor switch as a number, 0 for off and 1 for on; loading it
    // has to set the switch again.
    EXPECT_EQ(state.monitor, 0);
    state.monitor = 1;
    keyboard->loadState(state);
    EXPECT_TRUE(keyboard->midiMonitorSw->isChecked());
}

// --- compare and drum voices ------------------------------------------------------------------------------

TEST_F(KeyboardPanelTest, ACompareCoversTheKnobsWithTheMasksInTheCompareColour)
{
    Keyboard keyboard(nullptr, nullptr);
    // The masks are checked on a shown panel, where their geometry and pictures are those a user
    // would see.
    keyboard.show();
    keyboard.compareMode(true);
    // The first mask ends at y = 47, where the key widget begins, so the keys stay uncovered.
    const QRect first(312, 0, 754, 47);
    // The second mask spans x = 260 to 312 over the full height of 109, which takes in the knob
    // function buttons and the two assignable switches.
    const QRect second(260, 0, 52, 109);
    EXPECT_EQ(keyboard.compareMask(0)->geometry(), first);
    EXPECT_EQ(keyboard.compareMask(1)->geometry(), second);
    EXPECT_FALSE(keyboard.compareMask(0)->isHidden());
    // One pixel inside the mask stands for the whole: white at about half opacity, so the controls
    // show through.
    const QImage mask = keyboard.compareMask(1)->pixmap().toImage();
    EXPECT_TRUE(PagesTestSupport::nearColour(mask.pixelColor(10, 10), QColor(255, 255, 255, 128)));
    keyboard.compareMode(false);
    EXPECT_TRUE(keyboard.compareMask(0)->isHidden());
    EXPECT_TRUE(keyboard.compareMask(1)->isHidden());
}

TEST_F(KeyboardPanelTest, ADrumVoiceHidesSustainAndReleaseAndPutsTheKeyboardInDrumMode)
{
    Keyboard* keyboard = makePanel();
    // Marks part 4 as holding a drum voice. This comes before setPart, which reads the voice type.
    api->write(61, 2, 4, 1);
    keyboard->setPart(4);
    EXPECT_TRUE(keyboard->drumVoice());
    EXPECT_TRUE(keyboard->keyboardInstrument->drumMode());
    // The list type is written out because dials and text sliders are different pointer types,
    // from which a braced list cannot find a common one.
    for (QWidget* knob : std::initializer_list<QWidget*>{keyboard->dialSustain, keyboard->textSustain,
                                                         keyboard->dialRelease, keyboard->textRelease})
        EXPECT_TRUE(knob->isHidden()) << knob->objectName().toStdString();
    EXPECT_FALSE(keyboard->dialAttack->isHidden());
    // Parts count from 0 in the code and from 1 on the panel, so part 4 shows as 5.
    EXPECT_EQ(keyboard->labelPart->text(), QStringLiteral("5"));

    api->write(61, 2, 4, 0);
    // Setting the same part again must still read the voice type anew, as it has changed in
    // between.
    keyboard->setPart(4);
    EXPECT_FALSE(keyboard->keyboardInstrument->drumMode());
    EXPECT_FALSE(keyboard->dialSustain->isHidden());
    api->write(61, 2, 4, 0);
}

// The info area's texts of the panel's controls: the monitor's state, the quick-setup numbers offline, and
// the drum keys' hint only while the part holds a drum voice.
TEST_F(KeyboardPanelTest, TheWindowsInfoAreaHoldsThePanelsTexts)
{
    Keyboard* keyboard = makeWindow();
    MainEditorInfoArea* info = window->getInfoArea();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->infoMessageFor(keyboard->midiMonitorSw), QStringLiteral("Midi Monitor\n  on"));
    keyboard->midiMonitorSw->setChecked(false);
    // The text is taken from the switch's present state, so it has to change with each change of
    // the switch.
    EXPECT_EQ(info->infoMessageFor(keyboard->midiMonitorSw), QStringLiteral("Midi Monitor\n  off"));
    EXPECT_EQ(info->infoMessageFor(keyboard->btnQuickSetup3), QStringLiteral("Quick Setup\n  3"));

    window->selectMultiPart(5, true);
    EXPECT_EQ(info->infoMessageFor(keyboard->keyboardInstrument), QString());
    api->write(61, 2, 5, 1);
    // Makes the panel read the part's new voice type; the hint and the drum-key filter must come
    // and go together with it.
    keyboard->updateVoiceChange();
    EXPECT_EQ(info->infoMessageFor(keyboard->keyboardInstrument),
              QStringLiteral("Drum Key Select -> Click \nDrum Key On/Off -> Shift+Click"));
    EXPECT_TRUE(keyboard->isDrumKeyFilterInstalled());
    api->write(61, 2, 5, 0);
    keyboard->updateVoiceChange();
    EXPECT_EQ(info->infoMessageFor(keyboard->keyboardInstrument), QString());
    EXPECT_FALSE(keyboard->isDrumKeyFilterInstalled());
}

// A Shift+click on a drum key switches it on or off, except during a compare.
TEST_F(KeyboardPanelTest, DuringACompareShiftClickNoLongerSwitchesDrumKeys)
{
    Keyboard* keyboard = makeWindow();
    window->selectMultiPart(2, true);
    api->write(61, 2, 2, 1);
    keyboard->setPart(2);
    ASSERT_TRUE(keyboard->drumVoice());
    CKeyboard* keys = keyboard->keyboardInstrument;
    QRect upper, lower;
    ASSERT_TRUE(keys->getKeyRectangles(48, upper, lower));
    const QPoint at = lower.center() + QPoint(1, 3);
    // Shift held, as the window system reports it.
    struct HeldShift : NS_Widgets::IModifierSource
    {
        Qt::KeyboardModifiers modifiers() const override { return Qt::ShiftModifier; }
    } shift;
    NS_Widgets::setModifierSource(&shift);
    // A full click, press and release, on one point of key 48, followed by settling so the new
    // switch state has reached the key.
    const auto shiftClick = [&]
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, keys->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        QCoreApplication::sendEvent(keys, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, keys->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(keys, &release);
        settle();
    };
    // The starting state is read, not assumed; the later checks compare with it.
    const int before = keys->getElementOnOffStateValue(48);
    shiftClick();
    const int switched = keys->getElementOnOffStateValue(48);
    // Shows first that the click works at all. Without this, an unchanged key during the compare
    // would prove nothing.
    ASSERT_NE(switched, before) << "outside a compare Shift+click switches the key";

    keyboard->compareMode(true);
    shiftClick();
    EXPECT_EQ(keys->getElementOnOffStateValue(48), switched);
    keyboard->compareMode(false);
    shiftClick();
    // After the compare the click works again, and a second switch brings the key back to its
    // starting state.
    EXPECT_EQ(keys->getElementOnOffStateValue(48), before);
    NS_Widgets::setModifierSource(nullptr);
    api->write(61, 2, 2, 0);
}

// On a drum voice key k stands for element k - 24 of the panel's part: its lamp shows that element's switch
// and a Shift+click switches that element, on the product memory API.
TEST_F(KeyboardPanelTest, EachDrumKeyIsTheElementOfItsNumberInThePanelsPart)
{
    constexpr int kPart = 5;
    // The other part gets a drum voice too, so only the part number tells its elements from those
    // of the panel's part.
    constexpr int kOtherPart = 6;
    Keyboard* keyboard = makeWindow();
    window->selectMultiPart(kPart, true);
    api->write(61, 2, kPart, 1);
    api->write(61, 2, kOtherPart, 1);
    keyboard->setPart(kPart);
    ASSERT_TRUE(keyboard->drumVoice());
    CKeyboard* keys = keyboard->keyboardInstrument;
    // Finds the switch of one element by part and index, whichever part the panel shows.
    const auto element = [this](int part, int index)
    {
        const PageKit::Resolved r =
            PageKit::resolve(api, QStringLiteral("FCkVoiceElementParam8/kElementAssign"), part, index);
        EXPECT_TRUE(r.ok()) << part << "/" << index;
        return r;
    };
    const auto write = [this](const PageKit::Resolved& r, int value)
    { api->write(r.element, r.param, r.channel, value); };
    const auto read = [this](const PageKit::Resolved& r) { return api->read(r.element, r.param, r.channel); };
    struct HeldShift : NS_Widgets::IModifierSource
    {
        Qt::KeyboardModifiers modifiers() const override { return Qt::ShiftModifier; }
    } shift;
    NS_Widgets::setModifierSource(&shift);
    // The lowest and the highest drum key, and two between them.
    for (const int key : {24, 25, 60, 96})
    {
        // Adds the key number to each failure message, since the same checks run for all four
        // keys.
        SCOPED_TRACE(key);
        const PageKit::Resolved own = element(kPart, key - 24);
        // The neighbour is the next element up. Key 96 is element 72, the last, so it takes 71
        // instead.
        const PageKit::Resolved neighbour = element(kPart, key == 96 ? 71 : key - 24 + 1);
        const PageKit::Resolved otherPart = element(kOtherPart, key - 24);
        // Own element on, the two others off; the second half turns this round. A lamp that read
        // the neighbour or the other part would be wrong in both halves.
        write(own, 1);
        write(neighbour, 0);
        write(otherPart, 0);
        settle();
        EXPECT_EQ(keys->getElementOnOffStateValue(key), 1);
        write(own, 0);
        write(neighbour, 1);
        write(otherPart, 1);
        settle();
        EXPECT_EQ(keys->getElementOnOffStateValue(key), 0);

        // Now all three elements are off, so whichever one the click switches on can be told
        // apart.
        write(neighbour, 0);
        write(otherPart, 0);
        settle();
        QRect upper, lower;
        ASSERT_TRUE(keys->getKeyRectangles(key, upper, lower));
        // A black key such as 25 has no lower rectangle, so its upper one is clicked; the other
        // keys here are white and are clicked in the lower part.
        const QPoint at = (lower.isNull() ? upper.center() : lower.center()) + QPoint(1, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, keys->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        QCoreApplication::sendEvent(keys, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, keys->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(keys, &release);
        settle();
        // Read back from the memory API and not from the keyboard, so the click is seen to have
        // reached the right parameter.
        EXPECT_EQ(read(own), 1) << "the key's own element is switched on";
        EXPECT_EQ(read(neighbour), 0);
        EXPECT_EQ(read(otherPart), 0);
    }
    NS_Widgets::setModifierSource(nullptr);
    api->write(61, 2, kPart, 0);
    api->write(61, 2, kOtherPart, 0);
}

// While a voice change of the part is under way the panel does not paint; its end paints again.
TEST_F(KeyboardPanelTest, AVoiceChangeUnderWayHoldsThePanelsPainting)
{
    Keyboard* keyboard = makePanel();
    keyboard->setPart(6);
    // The address is resolved for part 6, the panel's own part; the value 1 marks the start of a
    // voice change and 0 its end.
    const PageKit::Resolved change =
        PageKit::resolve(api, QStringLiteral("FEkEditorState/kVoiceChange"), 6, 0);
    ASSERT_TRUE(change.ok());
    api->write(change.element, change.param, change.channel, 1);
    EXPECT_FALSE(keyboard->updatesEnabled());
    // The new voice type arrives while painting is held, so the panel never draws half of the old
    // voice and half of the new.
    api->write(61, 2, 6, 1);
    api->write(change.element, change.param, change.channel, 0);
    // A change that did not switch updates on again would leave the panel frozen on its old
    // picture.
    EXPECT_TRUE(keyboard->updatesEnabled());
    EXPECT_TRUE(keyboard->drumVoice()) << "the end of the change reads the new voice type";
    api->write(61, 2, 6, 0);
}

TEST_F(KeyboardPanelTest, WithoutTheirPicturesThePanelStillDrawsEveryButton)
{
    // Two panels are used: this one has its pictures taken away, and the fresh one below keeps its
    // own.
    Keyboard keyboard(nullptr, nullptr);
    // Takes every on/off button by type, so a button added to the form later is covered without a
    // change here.
    for (COnOffButton* button : keyboard.findChildren<COnOffButton*>())
        button->setCombinedImage(QPixmap());
    keyboard.setBackgroundPixmap(QPixmap());
    keyboard.setLedPixmap(QPixmap());
    // The thru switch has its own strip of two 9 x 9 pictures.
    Keyboard fresh(nullptr, nullptr);
    // The strip is two pictures high, 2 * 9 = 18, one for each state.
    EXPECT_EQ(fresh.midiThruSw->combinedImage().size(), QSize(9, 18));
    // A picture the skin has is kept.
    EXPECT_NE(QColor(fresh.btnArpSw->staticPixmap().toImage().pixel(5, 5)), NS_Widgets::missingSkinColour());
    for (CPopupDial* dial : fresh.findChildren<CPopupDial*>())
        EXPECT_FALSE(dial->combinedImage().isNull()) << dial->objectName().toStdString();
    // Grabbing paints the panel with all its children into a picture, so each button has to get
    // through its paint code without an image.
    EXPECT_FALSE(keyboard.grab().isNull());
    EXPECT_FALSE(fresh.grab().isNull());
}

} // namespace KeyboardPanelTest
