/*
 * Drives the info area of the main editor against fakes and checks what it puts on screen: the
 * text for the control under the pointer, the start-up error overlay and the window title. A test
 * writes parameter values through the spy memory API, the area's notifiers react, and the
 * resulting text is read back from the fake host. The base fixture binds two parameters and gives
 * them their texts. Fixtures derived from it add controller sets, a VST connection, or a host view
 * with its container. What depends on timers or deferred deletion is awaited by running the event
 * loop.
 */
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PagesTestSupport.h"
#include "maineditor/InfoArea.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/ForeignWindowWrapper.h"
#include "platform/appserver/HostView.h"
#include "r7q/R7QQObject.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace InfoAreaTest
{
using namespace PagesTestSupport;

// Runs the event loop until the condition holds or two seconds have passed.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 2000)
        settle();
    // Asks once more after the loop, so a condition that came true during the last pass still
    // counts as met. The condition is therefore called repeatedly and must not change anything
    // itself.
    return condition();
}

// The numeric address of a named one, as the memory API binds it.
IMemAPI::TSingleAddress numeric(SpyMemAPI& api, const QString& named, int index)
{
    // The notifier is needed just for the numbers it resolves from the name. They are read into
    // the returned address before this local owner goes out of scope.
    QObject owner;
    CSimpleNotifier* notifier = CSimpleNotifier::Create(api, &owner, named, index, nullptr);
    return address(notifier->element, notifier->param, notifier->channel);
}

// Common ground for the tests here: an initialized area and two named parameters, volume at 100
// and pan at 64, both under the path "Part 1".
class InfoAreaTest : public ::testing::Test
{
protected:
    InfoAreaTest() : area(&host, nullptr)
    {
        area.initialize(&api);
        // The name is resolved to numbers first because the spy's tables of paths, names and
        // displays are keyed by element and parameter number, not by name.
        volume = numeric(api, QStringLiteral("00kMultiPartParam8/kVolume"), 0);
        pan = numeric(api, QStringLiteral("00kMultiPartParam8/kPan"), 0);
        api.paths[{volume.element, volume.param}] = QStringLiteral("Part 1");
        api.paths[{pan.element, pan.param}] = QStringLiteral("Part 1");
        api.names[{volume.element, volume.param}] = QStringLiteral("Volume");
        api.names[{pan.element, pan.param}] = QStringLiteral("Pan");
        // Display texts are keyed by value as well. Volume has texts for 90 and 100 here, so a
        // test that writes another volume value must add its text first.
        for (int value : {90, 100})
            api.displays[{volume.element, volume.param, value}] = QStringLiteral("v%1").arg(value);
        api.displays[{pan.element, pan.param, 64}] = QStringLiteral("C");
        api.write(volume.element, volume.param, volume.channel, 100);
        api.write(pan.element, pan.param, pan.channel, 64);
    }

    // The order of these members matters. The reference api is bound through holder, and area is
    // constructed with the address of host, so both must be declared before their users.
    // Destruction runs in reverse, so the area goes while the host and the API still exist.
    SpyHolder holder;
    SpyMemAPI& api = *holder.api;
    FakeInfoHost host;
    MainEditorInfoArea area;
    IMemAPI::TSingleAddress volume;
    IMemAPI::TSingleAddress pan;
};

TEST_F(InfoAreaTest, APlainKnobShowsPathNameAndValueAndFollowsItsValue)
{
    ParamsControl knob(&api, {volume});
    area.showInfoParam(&knob);
    // The composed text has the path, the name and the value on a line each, with the value
    // indented by two spaces and a line break after the last line too.
    EXPECT_EQ(host.text(), QStringLiteral("Part 1\nVolume\n  v100\n"));
    // One address gives one notifier. The second count stays at zero because volume is not the
    // source knob of a controller set.
    EXPECT_EQ(area.infoNotifierCount(), 1);
    EXPECT_EQ(area.controllerSetNotifierCount(), 0);
    // No further call to the area follows the write: the notifier alone must bring the new text,
    // from "v100" to "v90".
    api.write(volume.element, volume.param, volume.channel, 90);
    EXPECT_EQ(host.text(), QStringLiteral("Part 1\nVolume\n  v90\n"));
}

// A knob on screen bound to one parameter: a widget the info area can give its tooltip.
class WidgetControl : public QWidget, public TMemProxy
{
public:
    // Keeps its own copy of the address and marks itself connected at once, so the control is
    // ready to be shown without a call to connectMemAPI.
    WidgetControl(IMemAPI* api, const IMemAPI::TSingleAddress& bound) : m_address(bound)
    {
        setMemAPI(api);
        setConnected(true);
        element = bound.element;
        param = bound.param;
        channel = bound.channel;
    }
    int connectMemAPI() override { return 0; }
    // Hands out a pointer to the member, which is valid only as long as the control lives.
    QList<IMemAPI::TSingleAddress*> getAddressList() override { return {&m_address}; }
    int process(const Q_UINT8*, int, Q_UINT32) override { return 0; }

private:
    IMemAPI::TSingleAddress m_address;
};

TEST_F(InfoAreaTest, TheControlsTooltipSaysWhatTheInfoAreaSaysOfIt)
{
    WidgetControl knob(&api, volume);
    area.showInfoParam(&knob);
    // The tooltip is the label's text without the final line break.
    EXPECT_EQ(knob.toolTip(), QStringLiteral("Part 1\nVolume\n  v100"));
    api.write(volume.element, volume.param, volume.channel, 90);
    EXPECT_EQ(knob.toolTip(), QStringLiteral("Part 1\nVolume\n  v90"));
    // A text registered for the control is its tooltip too.
    area.appendInfoMessageList(&knob, QStringLiteral("Part1\nSolo Switch\n  On"));
    EXPECT_EQ(knob.toolTip(), QStringLiteral("Part1\nSolo Switch\n  On"));
}

TEST_F(InfoAreaTest, AControlOverTwoParametersOfOnePathShowsThePathOnce)
{
    // The order of the addresses decides the order of the lines: volume first, then pan.
    ParamsControl control(&api, {volume, pan});
    area.showInfoParam(&control);
    // Both parameters have the path "Part 1", so the second block starts directly with its name.
    EXPECT_EQ(host.text(), QStringLiteral("Part 1\nVolume\n  v100\nPan\n  C\n"));
    // Another path starts again with the path.
    api.paths[{pan.element, pan.param}] = QStringLiteral("Part 1 Pan");
    // Changing the spy's table of paths is not a parameter write, so the text is recomposed by an
    // explicit call here.
    area.updateInfo();
    EXPECT_EQ(host.text(), QStringLiteral("Part 1\nVolume\n  v100\nPart 1 Pan\nPan\n  C\n"));
}

TEST_F(InfoAreaTest, WithoutAddressesOrWithoutTheLabelTheIdleTextStays)
{
    area.setInfoHideMessage(QStringLiteral("idle"));
    // A control with an empty address list leaves nothing to compose and nothing to watch, hence
    // the idle text and a notifier count of zero.
    ParamsControl unbound(&api, {});
    area.showInfoParam(&unbound);
    EXPECT_EQ(host.text(), QStringLiteral("idle"));
    EXPECT_EQ(area.infoNotifierCount(), 0);

    // Now the control is bound but the host has no label. The area must not register notifiers for
    // a text it cannot show.
    host.withLabel = false;
    ParamsControl knob(&api, {volume});
    area.showInfoParam(&knob);
    EXPECT_EQ(area.infoNotifierCount(), 0);
    EXPECT_EQ(host.text(), QStringLiteral("idle"));
}

TEST_F(InfoAreaTest, TheIdleTextShowsAtOnceOnlyWhileNothingElseIsShown)
{
    area.setInfoHideMessage(QStringLiteral("Voice Compare"));
    EXPECT_EQ(host.text(), QStringLiteral("Voice Compare"));
    ParamsControl knob(&api, {volume});
    area.showInfoParam(&knob);
    // Replacing the idle text while a control is shown just stores it. It reaches the label when
    // hideInfo is called below.
    area.setInfoHideMessage(QString());
    EXPECT_EQ(host.text(), QStringLiteral("Part 1\nVolume\n  v100\n"));
    area.hideInfo();
    EXPECT_EQ(host.text(), QString());
    // Hiding also drops the control and its notifiers, so a later value change cannot write over
    // the idle text.
    EXPECT_EQ(area.currentInfoParam(), nullptr);
    EXPECT_EQ(area.infoNotifierCount(), 0);
}

TEST_F(InfoAreaTest, ARegisteredTextReplacesTheParameterTextAtOnceAndItsRemovalShowsTheIdleText)
{
    area.setInfoHideMessage(QStringLiteral("idle"));
    ParamsControl solo(&api, {volume});
    area.showInfoParam(&solo);
    // The control is the one being shown, so registering its text changes the label without the
    // pointer entering it again.
    area.appendInfoMessageList(&solo, QStringLiteral("Part1\nSolo Switch\n  On"));
    EXPECT_EQ(host.text(), QStringLiteral("Part1\nSolo Switch\n  On"));
    // A value change does not bring the parameter text back.
    api.write(volume.element, volume.param, volume.channel, 90);
    EXPECT_EQ(host.text(), QStringLiteral("Part1\nSolo Switch\n  On"));
    // Removal leads to the idle text, not back to the volume lines, although the pointer has not
    // left the control.
    area.removeInfoMessageList(&solo);
    EXPECT_EQ(host.text(), QStringLiteral("idle"));
    // Registered for a control not under the pointer: nothing changes until the pointer enters it.
    ParamsControl other(&api, {pan});
    area.appendInfoMessageList(&other, QStringLiteral("other"));
    EXPECT_EQ(host.text(), QStringLiteral("idle"));
    area.showInfoParam(&other);
    EXPECT_EQ(host.text(), QStringLiteral("other"));
}

TEST_F(InfoAreaTest, AMessageWinsOverTheControlsText)
{
    ParamsControl knob(&api, {volume});
    area.showInfoParam(&knob);
    area.showInfoMessage(QStringLiteral("Edit Mode Switch\n  Mix Edit Mode"));
    EXPECT_EQ(host.text(), QStringLiteral("Edit Mode Switch\n  Mix Edit Mode"));
    // A message also ends the link to the control, so the area no longer has a current one.
    EXPECT_EQ(area.currentInfoParam(), nullptr);
}

TEST_F(InfoAreaTest, AHeldTextStandsUntouchedAndTheStateThenIsShown)
{
    area.setInfoHideMessage(QStringLiteral("idle"));
    ParamsControl knob(&api, {volume});
    area.showInfoParam(&knob);

    // The pointer stays on the control: its text returns with the value changed meanwhile.
    area.holdInfo(QStringLiteral("Undo"), 50);
    // Both this write and the idle text set next would normally reach the label or be stored for
    // it. During the hold the label must keep "Undo".
    api.write(volume.element, volume.param, volume.channel, 90);
    area.setInfoHideMessage(QStringLiteral("idle"));
    EXPECT_EQ(host.text(), QStringLiteral("Undo"));
    // The hold of 50 ends in the event loop, which waitFor keeps running. Without that the text
    // would stay held.
    ASSERT_TRUE(waitFor([&] { return !area.infoHeld(); }));
    // The text is composed anew when the hold ends, so it shows 90 and not the 100 that stood
    // there before.
    EXPECT_EQ(host.text(), QStringLiteral("Part 1\nVolume\n  v90\n"));

    // The pointer moves to another control during the hold: that control got no notifiers, the idle text
    // stands until the pointer next enters a control.
    area.holdInfo(QStringLiteral("Redo"), 50);
    ParamsControl other(&api, {pan});
    area.showInfoParam(&other);
    EXPECT_EQ(host.text(), QStringLiteral("Redo"));
    ASSERT_TRUE(waitFor([&] { return !area.infoHeld(); }));
    EXPECT_EQ(host.text(), QStringLiteral("idle"));

    // ... or its registered text, when it has one.
    area.appendInfoMessageList(&other, QStringLiteral("registered"));
    // Leaves the control first, so that the next hold starts with nothing shown and the control is
    // entered during the hold.
    area.hideInfo();
    area.holdInfo(QStringLiteral("Undo"), 50);
    area.showInfoParam(&other);
    ASSERT_TRUE(waitFor([&] { return !area.infoHeld(); }));
    // A registered text needs no notifiers to be up to date, so it can be shown as soon as the
    // hold ends, unlike the parameter text in the step before.
    EXPECT_EQ(host.text(), QStringLiteral("registered"));
}

TEST_F(InfoAreaTest, AControlThatGoesAwayWhileShownIsNoLongerAsked)
{
    area.setInfoHideMessage(QStringLiteral("idle"));
    // Held by a smart pointer so that the test can destroy the control while the area still shows
    // it.
    auto knob = std::make_unique<ParamsControl>(&api, std::vector<IMemAPI::TSingleAddress>{volume});
    area.showInfoParam(knob.get());
    knob.reset();
    // Forces a refresh after the control is gone. A stale pointer to it would be used here;
    // instead the area falls back to the idle text and reports no current control.
    area.updateInfo(true);
    EXPECT_EQ(host.text(), QStringLiteral("idle"));
    EXPECT_EQ(area.currentInfoParam(), nullptr);
}

// The assignable knob 1 of a part, with controller sets using it as their source (source value 7).
struct TargetCase
{
    // Becomes the last part of the test's name, with spaces turned into underscores, so it must be
    // unique among the cases.
    const char* name;
    bool voiceMode;
    std::vector<int> sets;         // controller sets (1-6) whose source is the knob
    // Must be as long as sets, since the test walks both lists with one index.
    std::vector<int> destinations; // their destination values, in the same order
    QString targets;               // the text after the knob's own lines
};

// Runs one test body over the cases listed below it. The parameters of a controller set are
// written on the channel of the part that setPart gives: 0 in voice mode, otherwise 2, the part
// selected in the host.
class AssignableKnobTest : public InfoAreaTest, public ::testing::WithParamInterface<TargetCase>
{
protected:
    static constexpr short kKnobElement = 50;
    static constexpr short kKnobParam = 56;
    // The part whose controller sets the info reads.
    short setPart() const { return GetParam().voiceMode ? 0 : 2; }
    // Makes the knob the source of one controller set, counted from 1, and gives the set a
    // destination value.
    void useSet(int set, int destination)
    {
        // The sets lie three parameters apart, with the destination right after the source. Set 2
        // has its source at 36 + 3 * 1 = 39 and its destination at 40; set 6 has them at 51 and
        // 52.
        const short source = static_cast<short>(36 + 3 * (set - 1));
        api.write(62, source, setPart(), 7);
        api.write(62, static_cast<short>(source + 1), setPart(), destination);
    }
};

TEST_P(AssignableKnobTest, TheTargetsOfTheControllerSetsFollowTheKnobsLines)
{
    const TargetCase& c = GetParam();
    host.voiceMode = c.voiceMode;
    host.selectedPart = 2;
    const short knobChannel = setPart();
    // Clears the source of the six sets first, so that only those the case names have the knob's
    // source value 7.
    for (int set = 1; set <= 6; ++set)
        api.write(62, static_cast<short>(36 + 3 * (set - 1)), setPart(), 0);
    const char* texts[] = {"Cutoff", "Resonance", "Pitch", "Pan"};
    for (int value = 1; value <= 4; ++value)
        for (int set = 0; set < 6; ++set)
            api.displays[{62, 37 + 3 * set, value}] = QLatin1String(texts[value - 1]);
    // The table above counts sets from 0 and useSet counts from 1, yet both reach the same
    // destinations: 37 + 3 * 1 = 40 above is set 2 here.
    for (size_t i = 0; i < c.sets.size(); ++i)
        useSet(c.sets[i], c.destinations[i]);
    api.paths[{kKnobElement, kKnobParam}] = QStringLiteral("Part 3");
    api.names[{kKnobElement, kKnobParam}] = QStringLiteral("Assign 1");
    api.write(kKnobElement, kKnobParam, knobChannel, 64);
    api.displays[{kKnobElement, kKnobParam, 64}] = QStringLiteral("64");

    ParamsControl knob(&api, {address(kKnobElement, kKnobParam, knobChannel)});
    area.showInfoParam(&knob);
    // Twelve in each case, even without a target: the sets are watched whether or not they use the
    // knob at the moment, since any of them may start to.
    EXPECT_EQ(area.controllerSetNotifierCount(), 12);
    EXPECT_EQ(host.text(), QStringLiteral("Part 3\nAssign 1\n  64\n") + c.targets);
}

// The targets come in the order of the sets, two to a line: in "three", sets 2, 5 and 6 give
// Cutoff and Resonance, then Pitch on a second line. Without a target the heading is left out as
// well, also when a set has the knob as its source but destination 0. In voice mode the sets are
// read on channel 0 although part 2 is selected.
INSTANTIATE_TEST_SUITE_P(
    Sets, AssignableKnobTest,
    ::testing::Values(
        TargetCase{"two", false, {2, 5}, {1, 2}, QStringLiteral("Target\n  Cutoff  Resonance\n")},
        TargetCase{
            "three", false, {2, 5, 6}, {1, 2, 3}, QStringLiteral("Target\n  Cutoff  Resonance\n  Pitch\n")},
        TargetCase{"none", false, {}, {}, QString()},
        TargetCase{"no destination", false, {3}, {0}, QString()},
        TargetCase{"voice mode reads part 1", true, {1}, {4}, QStringLiteral("Target\n  Pan\n")}),
    [](const ::testing::TestParamInfo<TargetCase>& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names.
        QString name = QLatin1String(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(InfoAreaTest, AControllerSetChangedWhileTheKnobIsShownRecomposesTheTargets)
{
    host.selectedPart = 2;
    for (int set = 1; set <= 6; ++set)
        api.write(62, static_cast<short>(36 + 3 * (set - 1)), 2, 0);
    // Parameter 40 is the destination of set 2, and its source is 39.
    api.displays[{62, 40, 1}] = QStringLiteral("Cutoff");
    api.paths[{50, 56}] = QStringLiteral("Part 3");
    api.names[{50, 56}] = QStringLiteral("Assign 1");
    api.write(50, 56, 2, 64);
    api.displays[{50, 56, 64}] = QStringLiteral("64");
    ParamsControl knob(&api, {address(50, 56, 2)});
    area.showInfoParam(&knob);
    EXPECT_EQ(host.text(), QStringLiteral("Part 3\nAssign 1\n  64\n"));
    // The destination is written while the source is still 0, so this alone adds no target. The
    // source value 7 written next makes set 2 use the knob, and the text gains its "Target" lines.
    api.write(62, 40, 2, 1);
    api.write(62, 39, 2, 7);
    EXPECT_EQ(host.text(), QStringLiteral("Part 3\nAssign 1\n  64\nTarget\n  Cutoff\n"));
}

// --- the start-up error overlay
// -----------------------------------------------------------------------------

class StartUpErrorTest : public InfoAreaTest
{
protected:
    StartUpErrorTest()
    {
        // The start-up check runs in this host type; a test below shows that it does nothing in
        // the other two.
        connection.hostType = VSTHostType::kDAWHost;
        api.MAPI_setVSTConnectInterface(&connection);
        QObject::connect(api.editorObject(), &R7QQObject::disableMenuBar, [this] { ++disables; });
        QObject::connect(api.editorObject(), &R7QQObject::enableMenuBar, [this] { ++enables; });
    }
    // The connection is a member of this class and is destroyed before the base's spy API, so the
    // API must give up its pointer here.
    ~StartUpErrorTest() override { api.MAPI_setVSTConnectInterface(nullptr); }
    // The audio port connection is missing while the host must connect it and lists no audio port.
    void audioPort(bool present) { connection.audioPortNecessary = !present; }
    // Reads from the overlay's own pixmap, not from the screen. Needs an overlay to be present, so
    // tests assert that first.
    QColor overlayPixel(int x, int y) const
    {
        return area.initialErrorOverlay()->pixmap().toImage().pixelColor(x, y);
    }

    FakeConnection connection;
    int disables = 0;
    int enables = 0;
};

TEST_F(StartUpErrorTest, WithoutAudioPortTheErrorStandsItsTimeWithTheMenuBarLocked)
{
    EXPECT_EQ(area.getPortErrorTime(), 5000);
    // Shortened before the check starts the timer. The default of 5000 would outlast the two
    // seconds that waitFor allows.
    area.setPortErrorTime(100);
    audioPort(false);
    area.startupPortCheck();
    QLabel* overlay = area.initialErrorOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->accessibleName(), QStringLiteral("No Audio Port Connection"));
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->parentWidget(), host.window.get());
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1014, 655));
    // The box's frame, its inner outline, and the cover outside the box.
    EXPECT_EQ(overlayPixel(220, 450), QColor(204, 0, 0, 255));
    EXPECT_EQ(overlayPixel(221, 450), QColor(204, 0, 0, 255));
    EXPECT_EQ(overlayPixel(790, 460), QColor(204, 0, 0, 255));
    EXPECT_NE(overlayPixel(222, 450), QColor(204, 0, 0, 255));
    EXPECT_PRED2(nearColour, overlayPixel(10, 10), QColor(255, 153, 0, 51));
    EXPECT_PRED2(nearColour, overlayPixel(219, 450), QColor(255, 153, 0, 51));
    EXPECT_EQ(host.panelUpdates, 1);
    EXPECT_TRUE(api.MAPI_isLockMenuBar());
    EXPECT_EQ(disables, 1);
    EXPECT_TRUE(area.initialErrorTimed());

    // The area forgets the overlay before the label is deleted. This guarded pointer turns null at
    // the actual deletion, so the two moments can be checked apart.
    QPointer<QLabel> shown = overlay;
    ASSERT_TRUE(waitFor([&] { return area.initialErrorOverlay() == nullptr; }));
    EXPECT_FALSE(api.MAPI_isLockMenuBar());
    EXPECT_EQ(enables, 1);
    EXPECT_FALSE(area.initialErrorTimed());
    // The label itself goes once the event loop ran.
    EXPECT_TRUE(waitFor([&] { return shown.isNull(); }));
}

TEST_F(StartUpErrorTest, TheCheckNamesTheEditorPortWhenOnlyThatIsMissingAndRunsInAVstHostOnly)
{
    audioPort(true);
    api.editorPort = false;
    area.startupPortCheck();
    ASSERT_NE(area.initialErrorOverlay(), nullptr);
    EXPECT_EQ(area.initialErrorOverlay()->accessibleName(), QStringLiteral("Port Open Error"));
    // Called without arguments, this takes the overlay away at once and releases the menu bar,
    // without waiting for the timer.
    area.initialError();
    EXPECT_EQ(area.initialErrorOverlay(), nullptr);
    EXPECT_FALSE(api.MAPI_isLockMenuBar());

    api.editorPort = true;
    area.startupPortCheck();
    EXPECT_EQ(area.initialErrorOverlay(), nullptr);

    for (VSTHostType::HostType type : {VSTHostType::kStandaloneHost, VSTHostType::kOtherHost})
    {
        connection.hostType = type;
        audioPort(false);
        area.startupPortCheck();
        EXPECT_EQ(area.initialErrorOverlay(), nullptr);
    }
    // Of the checks in this test only the first found an error, so the menu bar was locked once.
    EXPECT_EQ(disables, 1);
}

TEST_F(StartUpErrorTest, APortChangeReChecksAndKeepsOneMenuBarLock)
{
    // The state of the two ports after the change, and the error expected from it. Each round
    // starts with the audio port missing.
    struct Case
    {
        const char* name;
        bool audio;
        bool editor;
        const char* message; // null: the overlay goes at once
    };
    const Case cases[] = {{"audio still missing", false, true, "No Audio Port Connection"},
                          {"both present", true, true, nullptr},
                          {"editor port missing", true, false, "Port Open Error"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        audioPort(false);
        api.editorPort = true;
        area.startupPortCheck();
        ASSERT_NE(area.initialErrorOverlay(), nullptr);
        audioPort(c.audio);
        api.editorPort = c.editor;
        // Drops the error shown and checks the ports again. The result is a fresh error with its
        // timer running, or no overlay and a free menu bar.
        area.initialErrorAbort();
        if (c.message)
        {
            ASSERT_NE(area.initialErrorOverlay(), nullptr);
            EXPECT_EQ(area.initialErrorOverlay()->accessibleName(), QLatin1String(c.message));
            EXPECT_TRUE(area.initialErrorTimed());
            EXPECT_TRUE(api.MAPI_isLockMenuBar());
            // One lock only: the one removal releases the bar.
            area.initialError(0);
        }
        EXPECT_EQ(area.initialErrorOverlay(), nullptr);
        EXPECT_FALSE(api.MAPI_isLockMenuBar());
        // Lets deletions left over from this round finish before the next one starts.
        settle();
    }
    // Without an overlay a port change does nothing.
    audioPort(false);
    area.initialErrorAbort();
    EXPECT_EQ(area.initialErrorOverlay(), nullptr);
    EXPECT_FALSE(api.MAPI_isLockMenuBar());
}

TEST_F(StartUpErrorTest, AnErrorShownAgainBeforeTheOldOverlayIsDeletedGetsANewOne)
{
    audioPort(false);
    area.startupPortCheck();
    // Removes the first overlay without running the event loop, so its label is still waiting for
    // deletion when the next check puts up the second one.
    area.initialError(0, QString());
    area.startupPortCheck();
    QPointer<QLabel> second = area.initialErrorOverlay();
    ASSERT_FALSE(second.isNull());
    // The old label's deletion happens now. The second overlay must survive it, stay visible and
    // keep the menu bar locked.
    settle();
    EXPECT_FALSE(second.isNull());
    EXPECT_EQ(area.initialErrorOverlay(), second.data());
    EXPECT_FALSE(second->isHidden());
    EXPECT_TRUE(api.MAPI_isLockMenuBar());
    area.initialError();
    EXPECT_FALSE(api.MAPI_isLockMenuBar());
}

// --- the window title
// ---------------------------------------------------------------------------------------

class WindowTitleTest : public InfoAreaTest
{
protected:
    WindowTitleTest() : view(&container)
    {
        container.setWindowTitle(QStringLiteral("untouched"));
        // The area finds the native view by going from the services' main widget to the wrapper
        // that is its parent. The wrapper carries the handle of view, and the title then lands on
        // the container around that view.
        wrapper = new CForeignWindowWrapper(handleOfHostView(&view), nullptr, nullptr);
        services.mainWidget = new QWidget(wrapper);
        host.services = &services;
        connection.hostType = VSTHostType::kStandaloneHost;
        api.MAPI_setVSTConnectInterface(&connection);
    }
    // As with the start-up tests, the connection dies before the base's API, so the pointer to it
    // is withdrawn first.
    ~WindowTitleTest() override { api.MAPI_setVSTConnectInterface(nullptr); }

    // Declared before view, which is constructed with it, so that view is destroyed first.
    QWidget container;
    QtHostView view;
    CForeignWindowWrapper* wrapper;
    FakeServices services;
    FakeConnection connection;
};

// The file dialogs answered with the paths the test chooses; every question answered No, every box kept.
struct TitleSeam : NS_Utilities::DialogSeam
{
    // Records the question before answering, so a test can check its wording without a box
    // appearing.
    int execMessageBox(QMessageBox& box) override
    {
        boxes.append(box.text());
        return QMessageBox::No;
    }
    QString getSaveFileName(const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return savePath;
    }
    QString getOpenFileName(const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return openPath;
    }
    QString savePath;
    QString openPath;
    QStringList boxes;
};

// The title is "<file name>[*] - <editor>": the window shows "*" at "[*]" while the document has unsaved
// edits, and nothing there otherwise.
TEST_F(WindowTitleTest, TheStandaloneTitleCarriesTheFileNameWithoutItsFolderAndNothingAfterTheName)
{
    EXPECT_EQ(area.getForeignWindowWrapperID(), handleOfHostView(&view));
    area.updateWindowTitle(QStringLiteral("/x/song.T5E"));
    // Qt keeps the "[*]" placeholder in the string that windowTitle returns and replaces it only
    // in what the window shows, so the expected text contains it.
    EXPECT_EQ(container.windowTitle(), QStringLiteral("song.T5E[*] - Tarnlow A / Tarnlow B Editor"));
}

// An untitled document is named in the title by the name the document gives itself, the one the question
// whether to save its changes names: "Untitled 1" for the first.
TEST_F(WindowTitleTest, AnUntitledDocumentIsNamedInTheTitleAsTheSaveQuestionNamesIt)
{
    R7QQObject* editor = api.editorObject();
    ASSERT_NE(editor, nullptr);
    // An empty file name stands for an untitled document. The title is compared after the event
    // loop has run.
    area.updateWindowTitle(QString());
    settle();
    EXPECT_EQ(container.windowTitle(), QStringLiteral("Untitled 1[*] - Tarnlow A / Tarnlow B Editor"));

    TitleSeam seam;
    NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&seam);
    // Only unsaved changes bring up the question. The seam answers No, so nothing is saved.
    editor->dirty = true;
    (void)editor->DSL_discardCurrentDocument(nullptr, 0);
    // The seam is a local object, so the former one must be back in place before the test ends.
    NS_Utilities::setDialogSeam(former);
    EXPECT_EQ(seam.boxes, QStringList{QStringLiteral("Save changes to Untitled 1?")});
}

// The title follows the document through the File menu's commands as the user gives them: Save As of an
// untitled document, New, Open, and an Open the editor refuses, which leaves the open document and its title.
TEST_F(WindowTitleTest, TheTitleFollowsTheDocumentThroughSaveAsNewOpenAndARefusedOpen)
{
    // Connects the title signal to the area, so that from here on the title changes through the
    // editor's commands and not by direct calls. A result of 0 means the connection was made.
    ASSERT_EQ(api.MAPI_signalSlot(SIGNAL(setWindowTitleWithFileName(QString)), &area,
                                  SLOT(updateWindowTitle(QString)), true),
              0);
    R7QQObject* editor = api.editorObject();
    ASSERT_NE(editor, nullptr);
    TitleSeam seam;
    NS_Utilities::DialogSeam* former = NS_Utilities::setDialogSeam(&seam);
    QTemporaryDir folder;
    const QString plain = QStringLiteral("Tarnlow A / Tarnlow B Editor");

    seam.savePath = folder.filePath(QStringLiteral("title-check2.T5E"));
    EXPECT_EQ(editor->DSL_saveAs(nullptr, 0), 0);
    EXPECT_EQ(container.windowTitle(), QStringLiteral("title-check2.T5E[*] - ") + plain);

    // Saving under a second name leaves the first file in the folder, where the Open step below
    // needs it.
    seam.savePath = folder.filePath(QStringLiteral("other.T5E"));
    EXPECT_EQ(editor->DSL_saveAs(nullptr, 0), 0);
    EXPECT_EQ(container.windowTitle(), QStringLiteral("other.T5E[*] - ") + plain);

    // A new document is untitled again, with the next number.
    (void)editor->DSL_newSession();
    settle();
    // The number goes on from the document the test began with, which was untitled number 1 until
    // it was saved.
    EXPECT_EQ(container.windowTitle(), QStringLiteral("Untitled 2[*] - ") + plain);

    seam.openPath = folder.filePath(QStringLiteral("title-check2.T5E"));
    EXPECT_EQ(editor->DSL_load(nullptr, 0), 0);
    EXPECT_EQ(container.windowTitle(), QStringLiteral("title-check2.T5E[*] - ") + plain);

    const QString broken = folder.filePath(QStringLiteral("broken.T5E"));
    {
        // The inner block closes the file, so its 18 bytes are on disk before the editor tries to
        // open it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("not an editor file"), 18);
    }
    seam.openPath = broken;
    EXPECT_NE(editor->DSL_load(nullptr, 0), 0);
    EXPECT_EQ(container.windowTitle(), QStringLiteral("title-check2.T5E[*] - ") + plain);
    // The document keeps its full path as its name; just the title leaves the folder out.
    EXPECT_EQ(editor->DSL_documentName(), folder.filePath(QStringLiteral("title-check2.T5E")));
    NS_Utilities::setDialogSeam(former);
}

TEST_F(WindowTitleTest, OutsideTheStandaloneHostOrWithoutAViewTheTitleStays)
{
    connection.hostType = VSTHostType::kDAWHost;
    area.updateWindowTitle(QStringLiteral("/x/song.T5E"));
    EXPECT_EQ(container.windowTitle(), QStringLiteral("untouched"));

    connection.hostType = VSTHostType::kStandaloneHost;
    // Without its parent the main widget no longer leads to the wrapper, so no view is found: the
    // handle is 0 and the title stays, even in the standalone host.
    services.mainWidget->setParent(nullptr);
    EXPECT_EQ(area.getForeignWindowWrapperID(), 0);
    area.updateWindowTitle(QStringLiteral("/x/song.T5E"));
    EXPECT_EQ(container.windowTitle(), QStringLiteral("untouched"));
    // The widget has no parent any more that would delete it, so the test does. The pointer is
    // cleared because the area reads it again in the next line.
    delete services.mainWidget;
    services.mainWidget = nullptr;
    EXPECT_EQ(area.getForeignWindowWrapperID(), 0);
    host.services = nullptr;
    EXPECT_EQ(area.getForeignWindowWrapperID(), 0);
}

} // namespace InfoAreaTest
