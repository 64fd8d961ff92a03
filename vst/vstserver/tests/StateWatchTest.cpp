// What the host hears of the editor's state beyond its parameters: once for each step that changed what it
// saves, by every road the editor changes it, and nothing for what is only looked at, for an operation that
// found what the editor held, or for its own save and load. With a recording memory API (the steps as the
// server's interface sees them, a change while the host takes the state), and over the real component and
// product memory API with the simulated instrument (the roads themselves).
#include <QApplication>
#include <QKeyEvent>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EditorStateWatch.h"
#include "ServerDoubles.h"
#include "ServerTestSupport.h"
#include "StateRoads.h"
#include "VSTEditorConnect.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/SynchronousBulkSender.h"
#include "platform/testsupport/FakeHostView.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"

namespace state_watch_test
{

using ServerTest::Log;
using ServerTest::RecordingController;
using ServerTest::RecordingMemAPI;
using ServerTest::RecordingServerScope;
using ServerTest::spinUntil;

constexpr const char* kTold = "controller editorStateChanged";
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

// Turns of the GUI thread's loop for the time given, whatever happens: longer than a step takes to be told
// and an ended operation to be judged (the watch looks again every 100 ms while the editor is busy).
void turnFor(int milliseconds)
{
    (void)spinUntil([] { return false; }, milliseconds);
}

// --- the steps as the server's interface sees them ---------------------------------------------------------

class Steps : public testing::Test
{
public:
    void SetUp() override
    {
        server = scope.makeServer();
        api = scope.lastMade();
        ASSERT_NE(api, nullptr);
        server->setVstControllerInterface(&controller);
        api->setDocument("document 1");
        log.clear();
    }
    void TearDown() override { server->release(); }
    int told() const { return static_cast<int>(log.starting(kTold).size()); }
    // A value of the model changed, as the memory API reports it (parameter id 0: no host parameter).
    void value(short element, short param, short channel, std::uint32_t id = 0)
    {
        server->editorChangeNotification(element, param, channel, id);
    }

    Log log;
    RecordingServerScope scope{log};
    CVSTEditorConnect* server = nullptr;
    RecordingMemAPI* api = nullptr;
    RecordingController controller{log};
};

// A row of a table of the tests below: what the test does with its fixture, and how often the host is then
// told that the saved state changed.
template <class Fixture> struct TellRow
{
    const char* name;
    std::function<void(Fixture&)> run;
    int told;
};

using StepRow = TellRow<Steps>;

class StepTable : public Steps, public testing::WithParamInterface<StepRow>
{
};

TEST_P(StepTable, TheHostIsToldOnceForAStepThatChangedItsStateAndNothingOtherwise)
{
    GetParam().run(*this);
    turnFor(300);
    EXPECT_EQ(told(), GetParam().told);
    EXPECT_EQ(server->stateWatch()->statesTakenAway(), 0) << "the state was written off the GUI thread";
}

// A transfer from the instrument holds the link from the token's taking to its release; what it brings
// arrives meanwhile (on the receive thread).
void transfer(Steps& s, const std::function<void()>& brings)
{
    ASSERT_TRUE(s.api->MAPI_trySetSyncReadyFlag());
    std::thread([&] { brings(); }).join();
    turnFor(250);
    EXPECT_EQ(s.told(), 0) << "told while the transfer ran";
    (void)s.api->MAPI_resetSyncReadyFlag();
}

// A transfer begun on another thread, as the MIDI receive thread asks for the instrument's bulk after its
// report: the token taken and given back there. What it brings arrives on that thread too, after the GUI
// thread's next turn (the wire's round trip) or, late, before it.
void transferBegunElsewhere(Steps& s, const std::function<void()>& brings, bool beforeTheGuiTurns = false)
{
    bool taken = false;
    std::thread(
        [&]
        {
            taken = s.api->MAPI_trySetSyncReadyFlag();
            if (taken && beforeTheGuiTurns)
                brings();
        })
        .join();
    ASSERT_TRUE(taken);
    EXPECT_EQ(s.server->stateWatch()->statesTaken(), 0) << "the state was taken on the transfer's thread";
    if (!beforeTheGuiTurns)
    {
        turnFor(50);
        std::thread([&] { brings(); }).join();
    }
    turnFor(250);
    EXPECT_EQ(s.told(), 0) << "told while the transfer ran";
    std::thread([&] { (void)s.api->MAPI_resetSyncReadyFlag(); }).join();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTable,
    testing::Values(StepRow{"AVoiceValue", [](Steps& s) { s.value(67, 3, 0); }, 1},
                    StepRow{"ANameOfTwentyLettersInOneTurn",
                            [](Steps& s)
                            {
                                for (int letter = 0; letter < 20; ++letter)
                                    s.value(61, 1, 0);
                            },
                            1},
                    StepRow{"TwoEditsInTwoTurns",
                            [](Steps& s)
                            {
                                s.value(67, 3, 0);
                                turnFor(100);
                                s.value(67, 4, 0);
                            },
                            2},
                    StepRow{"TheEditorsMode", [](Steps& s) { s.value(220, 1, 0); }, 1},
                    StepRow{"AHostParameter", [](Steps& s) { s.value(50, 12, 0, 50012000); }, 0},
                    StepRow{"TheTabAndThePartBarOfTheEditorsState",
                            [](Steps& s)
                            {
                                s.value(220, 6, 0);
                                s.value(220, 7, 0);
                                s.value(220, 9, 0);
                            },
                            0},
                    StepRow{"MetersAndEditMarks",
                            [](Steps& s)
                            {
                                s.value(214, 1, 1);
                                s.value(216, 1, 0);
                                s.value(217, 1, 1);
                                s.value(219, 1, 0);
                                s.value(219, 5, 0);
                            },
                            0},
                    StepRow{"AUserBankVoiceOrAPreference",
                            [](Steps& s) { s.server->editorSavedStateNotification(); }, 1},
                    StepRow{"ATransferThatFindsWhatTheEditorHolds",
                            [](Steps& s)
                            {
                                transfer(s,
                                         [&]
                                         {
                                             // The instrument's values are announced, changed or not.
                                             for (short param = 2; param < 10; ++param)
                                                 s.value(1, param, 0);
                                         });
                            },
                            0},
                    StepRow{"ATransferThatBringsAnotherDocument",
                            [](Steps& s)
                            {
                                transfer(s,
                                         [&]
                                         {
                                             s.api->setDocument("document 2");
                                             s.value(1, 2, 0);
                                         });
                            },
                            1},
                    StepRow{"ATransferThatBringsOnlyAUserBank",
                            [](Steps& s) { transfer(s, [&] { s.api->setDocument("document 2"); }); }, 1},
                    StepRow{"ATransferAfterAnEditNotYetTold",
                            [](Steps& s)
                            {
                                s.value(67, 3, 0);
                                transfer(s, [&] { s.value(1, 2, 0); });
                            },
                            1}),
    [](const testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

// Transfers begun on another thread, and judged all the same.
INSTANTIATE_TEST_SUITE_P(
    BegunElsewhere, StepTable,
    testing::Values(StepRow{"ATransferBegunOnTheReceiveThreadThatFindsWhatTheEditorHolds",
                            [](Steps& s)
                            {
                                transferBegunElsewhere(s,
                                                       [&]
                                                       {
                                                           for (short param = 2; param < 10; ++param)
                                                               s.value(1, param, 0);
                                                       });
                            },
                            0},
                    StepRow{"ATransferBegunOnTheReceiveThreadThatBringsAnotherDocument",
                            [](Steps& s)
                            {
                                transferBegunElsewhere(s,
                                                       [&]
                                                       {
                                                           s.api->setDocument("document 2");
                                                           s.value(1, 2, 0);
                                                       });
                            },
                            1},
                    StepRow{"ATransferBegunOnTheReceiveThreadThatBringsOnlyAUserBank",
                            [](Steps& s)
                            { transferBegunElsewhere(s, [&] { s.api->setDocument("document 2"); }); },
                            1},
                    // Its state, taken after, could hold what it brought on both sides: the host is told.
                    StepRow{"ATransferWhoseValuesLandBeforeTheGuiThreadTakesItsState",
                            [](Steps& s)
                            {
                                transferBegunElsewhere(
                                    s, [&] { s.value(1, 2, 0); }, true);
                            },
                            1},
                    StepRow{"ATransferWhoseBulkLandsBeforeTheGuiThreadTakesItsState",
                            [](Steps& s)
                            {
                                transferBegunElsewhere(
                                    s,
                                    [&]
                                    {
                                        s.api->noteInstrumentData();
                                        s.api->setDocument("document 2");
                                    },
                                    true);
                            },
                            1}),
    [](const testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

TEST_F(Steps, AChangeThatLandsWhileTheHostTakesTheStateIsToldAfterIt)
{
    // The instrument changes a value on its thread once the state's bytes are written, before the save
    // returns to the host.
    api->duringSave = [&]
    {
        std::thread(
            [&]
            {
                api->setDocument("document 2");
                value(67, 3, 0);
            })
            .join();
    };
    api->documentsWritten = 0;
    const VstByteBlock saved = *server->getSaveData();
    api->duringSave = nullptr;
    EXPECT_EQ(api->documentsWritten.load(), 1) << "the document written more than once for one save";
    ASSERT_GT(saved.size(), 4u);
    EXPECT_TRUE(spinUntil([&] { return told() > 0; }, 2000));
    turnFor(200);
    EXPECT_EQ(told(), 1);
    // The host's bytes hold the document as it was when they were taken.
    const QByteArray bytes(reinterpret_cast<const char*>(saved.data()), static_cast<qsizetype>(saved.size()));
    EXPECT_TRUE(bytes.endsWith("document 1"));
}

TEST_F(Steps, AHostsSaveTakesTheStateOnceAndItsBytesAreTheStateAnOperationIsJudgedBy)
{
    // A transfer runs; the host saves meanwhile: what the transfer brought until then is the host's.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    api->setDocument("document 2");
    value(1, 2, 0);
    log.clear();
    api->documentsWritten = 0;
    const VstByteBlock saved = *server->getSaveData();
    EXPECT_EQ(api->documentsWritten.load(), 1);
    const QByteArray payload(reinterpret_cast<const char*>(saved.data()) + 4,
                             static_cast<qsizetype>(saved.size() - 4));
    EXPECT_EQ(payload, server->savedStateNow());
    // The rest of the transfer finds what the host saved.
    value(1, 3, 0);
    (void)api->MAPI_resetSyncReadyFlag();
    turnFor(400);
    EXPECT_EQ(told(), 0);
}

// The main window's look whether a synchronisation runs, and a bulk sender's preparation, take the token
// and give it back at once: no operation begins, no state is taken. A transfer's taking begins one.
TEST_F(Steps, ATokenTriedAndGivenBackBeginsNoOperation)
{
    EditorStateWatch* watch = server->stateWatch();
    ASSERT_TRUE(api->MAPI_tryHoldSyncReadyFlag());
    EXPECT_FALSE(api->MAPI_trySetSyncReadyFlag()) << "the token held is free";
    (void)api->MAPI_resetSyncReadyFlag();
    {
        CSynchronousBulkSender sender(api);
        sender.prepare(VoiceBank::kNormalUser1, 1);
    }
    turnFor(300);
    EXPECT_TRUE(api->isSyncReady());
    EXPECT_EQ(watch->statesTaken(), 0);
    EXPECT_EQ(told(), 0);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    (void)api->MAPI_resetSyncReadyFlag();
    turnFor(300);
    EXPECT_EQ(watch->statesTaken(), 2) << "a transfer is judged by its state before and after it";
    EXPECT_EQ(told(), 0);
}

TEST_F(Steps, TheHostsLoadIsNoChange)
{
    const VstByteBlock saved = *server->getSaveData();
    turnFor(50);
    log.clear();
    // The state loaded changes the editor's values as it goes.
    api->duringLoad = [&] { value(67, 3, 0); };
    ASSERT_EQ(server->setLoadData(saved.data(), static_cast<std::uint32_t>(saved.size())), 0);
    api->duringLoad = nullptr;
    turnFor(300);
    EXPECT_EQ(told(), 0);
}

// --- the roads, over the real component with the simulated instrument -------------------------------------

// The main editor add-on's window (its class id and entry), when it is open.
const QUuid kMainEditorClass(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));

class Roads : public testing::Test
{
public:
    // One editor for the suite, its ports on the instrument's and its main window open in a host's view.
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(ServerTest::startProduct(s_instrument, s_server));
        // The standalone program's server takes the instrument's ports from the MIDI layer. Heard, the editor
        // stays offline (a user bank's voice written online waits for the instrument's bulk handshake, which
        // is not what is looked at here) unless a step needs it online.
        s_server->setVSTHostType(VSTHostType::kStandaloneHost);
        s_server->reflectionMidiAudioPortPreferences(true);
        R7QIMemAPI* api = s_server->memApi();
        ASSERT_TRUE(spinUntil([&] { return api->MAPI_getIndParam(220, 4, 0, false, nullptr) == 1; }, 30000))
            << "the instrument is never heard";
        s_server->setVSTHostType(VSTHostType::kDAWHost);
        // The plug-in's editor ports are stored as that pair too, as a person picks them in the Setup dialog
        // (with no host's MIDI outputs, the plug-in's own choice finds no instrument): a step that re-opens
        // the stored ports as the plug-in (the Setup dialog as it opens, which a mode change online opens)
        // keeps the instrument heard, whatever the home folder's preferences held before.
        IPrefsQuery* prefs = api->MAPI_prefs();
        ASSERT_NE(prefs, nullptr);
        // The standalone program's editor input, output and their names, and the plug-in's.
        constexpr int kStandaloneEditorPorts = 574;
        constexpr int kPluginEditorPorts = 522;
        for (int key = 0; key < 4; ++key)
            ASSERT_EQ(prefs->setProperty(kPluginEditorPorts + key,
                                         prefs->getProperty(kStandaloneEditorPorts + key)),
                      0);
        ASSERT_FALSE(QUuid::fromString(prefs->getProperty(kPluginEditorPorts).toString()).isNull())
            << "the instrument's editor port was not found";
        s_view = new TestSupport::FakeHostView;
        const tagRECT rect{0, 0, 1014, 679};
        ASSERT_EQ(s_server->createEditorWindow(reinterpret_cast<void*>(s_view->handle()), rect), 0);
        ASSERT_EQ(s_server->showEditorWindow(), 0);
        s_view->window()->show();
        ASSERT_TRUE(spinUntil([&] { return s_server->isMainEditorDisplayed(); }));
    }
    static void TearDownTestSuite()
    {
        if (s_server)
        {
            s_server->closeEditorWindow();
            s_server->release();
        }
        s_server = nullptr;
        delete s_view;
        s_view = nullptr;
        QCoreApplication::processEvents();
        delete s_instrument;
        s_instrument = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_server, nullptr);
        server = s_server;
        api = server->memApi();
        server->setVstControllerInterface(&controller);
        QWidget* found = nullptr;
        api->MAPI_cs()->CS_isEditorOpened(kMainEditorClass, 1, &found);
        ASSERT_NE(found, nullptr);
        window = found;
        // The synchronisation dialog a step before opened (a mode change online opens it) closes first: its
        // close saves its page into the preferences (here, with no host's MIDI outputs to pair, no ports),
        // which the host hears of, and a dialog of its add-on opened later would close it.
        const QUuid syncClass(QStringLiteral("{E3D8C25A-D22E-4F31-BC92-EB36645B1D80}"));
        if (QWidget* sync = nullptr; api->MAPI_cs()->CS_isEditorOpened(syncClass, 7, &sync) >= 0 && sync)
            (void)api->MAPI_cs()->CS_closeEditor(sync);
        // Whatever the suite's last step left is told before this one.
        online(false);
        ASSERT_TRUE(spinUntil([&] { return api->isSyncReady() && !api->isBusy(); }));
        turnFor(300);
        log.clear();
    }
    void TearDown() override { server->setVstControllerInterface(nullptr); }

    int told() const { return static_cast<int>(log.starting(kTold).size()); }
    // Online as after a synchronisation (the editor hears the instrument's panel), or heard but offline.
    void online(bool on) { set(220, 4, 0, on ? 2 : 1); }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0);
    }
    // The voice library opened on the part selected, its bank list shown and given the keys.
    QWidget* openVoiceLibrary()
    {
        invoke("voiceLibrary");
        invoke("screenShift", Q_ARG(bool, true), Q_ARG(int, 0));
        QWidget* list = nullptr;
        EXPECT_TRUE(spinUntil(
            [&]
            {
                list = visibleChild("CLibraryList");
                return list != nullptr;
            }));
        if (list)
            list->setFocus(Qt::OtherFocusReason);
        return list;
    }
    // The library panel's end: "decideClose" (OK) or "cancelClose" (Cancel); false when it stays open.
    bool endLibrary(const char* slot)
    {
        return StateRoads::endLibrary(window, slot, [](auto closed) { return spinUntil(closed); });
    }
    QWidget* visibleChild(const char* className) const { return StateRoads::visibleChild(window, className); }
    // The voice library's audition of the voice one place on from the part's, which stands on the part.
    void tryNextVoice(int part)
    {
        QWidget* list = openVoiceLibrary();
        ASSERT_NE(list, nullptr);
        const int program = get(48, 3, static_cast<short>(part));
        StateRoads::cursorDown(list);
        ASSERT_TRUE(spinUntil([&] { return get(48, 3, static_cast<short>(part)) != program; }))
            << "no voice was auditioned";
    }
    // A slot of the main window, called as its controls call it.
    void invoke(const char* slot, QGenericArgument a = {}, QGenericArgument b = {}, QGenericArgument c = {})
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, a, b, c)) << slot;
    }

    static SimInstrument::Instrument* s_instrument;
    static CVSTEditorConnect* s_server;
    static TestSupport::FakeHostView* s_view;
    Log log;
    RecordingController controller{log};
    CVSTEditorConnect* server = nullptr;
    R7QIMemAPI* api = nullptr;
    QWidget* window = nullptr;
};

SimInstrument::Instrument* Roads::s_instrument = nullptr;
CVSTEditorConnect* Roads::s_server = nullptr;
TestSupport::FakeHostView* Roads::s_view = nullptr;

using RoadRow = TellRow<Roads>;

class RoadTable : public Roads, public testing::WithParamInterface<RoadRow>
{
};

TEST_P(RoadTable, EachRoadThatChangesTheSavedStateTellsTheHostOnceAndALookTellsItNothing)
{
    GetParam().run(*this);
    if (GetParam().told > 0)
        EXPECT_TRUE(spinUntil([&] { return told() > 0; }, 10000));
    // Long enough for a second tell, or a first one of a look, to come.
    turnFor(400);
    EXPECT_EQ(told(), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RoadTable,
    testing::Values(
        RoadRow{"AVoiceValueThatIsNoHostParameter",
                [](Roads& r) { r.set(67, 3, 0, r.get(67, 3, 0) == 0 ? 1 : 0); }, 1},
        RoadRow{"AnImportIntoAUserBank", [](Roads& r) { StateRoads::importIntoAUserBank(r.api); }, 1},
        RoadRow{"ALibraryPaste", [](Roads& r) { StateRoads::libraryPaste(r.api); }, 1},
        RoadRow{"ADropOfAWholeBank", [](Roads& r) { StateRoads::dropOfAWholeBank(r.api); }, 1},
        RoadRow{"ADragMoveWithinABank",
                [](Roads& r)
                {
                    StateRoads::dragMoveWithinABank(
                        r.api,
                        [&]
                        {
                            ASSERT_TRUE(spinUntil([&] { return r.api->isSyncReady() && r.told() > 0; }));
                            turnFor(300);
                            r.log.clear();
                        });
                },
                1},
        RoadRow{"AFavouriteFlagFromTheEditor",
                [](Roads& r) { StateRoads::favouriteFlagFromTheEditor(r.api); }, 1},
        RoadRow{"AFavouriteFlagFromTheInstrument",
                [](Roads& r)
                {
                    StateRoads::favouriteFlagFromTheInstrument(
                        r.api, *r.s_instrument,
                        [&] { return spinUntil([&] { return r.told() > 0; }, 10000); });
                },
                1},
        RoadRow{"ASetupPreference", [](Roads& r) { StateRoads::setupPreference(r.api); }, 1},
        RoadRow{"AGlobalValueKeptAfterAVoiceCompare",
                [](Roads& r)
                {
                    StateRoads::globalValueKeptAfterAVoiceCompare(r.api,
                                                                  [&]
                                                                  {
                                                                      turnFor(200);
                                                                      EXPECT_EQ(r.told(), 0)
                                                                          << "told while the compare ran";
                                                                  });
                },
                1},
        RoadRow{"AClickOnAnotherPart",
                [](Roads& r)
                {
                    r.set(219, 5, 0, 0); // the plug-in's state as the host saved it
                    const int part = r.get(16, 1, 0) == 2 ? 3 : 2;
                    r.invoke("selectMultiPart", Q_ARG(int, part), Q_ARG(bool, false), Q_ARG(bool, false));
                    ASSERT_EQ(r.get(16, 1, 0), part);
                    EXPECT_EQ(r.get(219, 5, 0), 0) << "a look marked the plug-in's state edited";
                },
                0},
        // The cursor moved on in the voice library, each voice it rests on tried on the part, and the
        // library cancelled: the part has its voice again.
        RoadRow{"AListCursorMoveInTheVoiceLibraryCancelled",
                [](Roads& r)
                {
                    r.set(219, 5, 0, 0);
                    const int part = r.get(220, 9, 0);
                    const int program = r.get(48, 3, static_cast<short>(part));
                    r.tryNextVoice(part);
                    StateRoads::cursorDown(r.visibleChild("CLibraryList"));
                    turnFor(1000);
                    EXPECT_EQ(r.get(219, 5, 0), 0) << "a try marked the plug-in's state edited";
                    ASSERT_TRUE(r.endLibrary("cancelClose"));
                    ASSERT_TRUE(spinUntil([&] { return r.get(48, 3, static_cast<short>(part)) == program; }));
                    EXPECT_EQ(r.get(219, 5, 0), 0)
                        << "taking the tries back marked the plug-in's state edited";
                },
                0},
        RoadRow{"AVoiceTriedInTheLibraryAndKept",
                [](Roads& r)
                {
                    r.set(219, 5, 0, 0);
                    r.tryNextVoice(r.get(220, 9, 0));
                    EXPECT_EQ(r.told(), 0) << "told of a voice only tried";
                    ASSERT_TRUE(r.endLibrary("decideClose"));
                    EXPECT_EQ(r.get(219, 5, 0), 1) << "the voice kept is no edit of the plug-in's state";
                },
                1},
        RoadRow{"APageChange",
                [](Roads& r)
                {
                    r.invoke("selectADzNetTab", Q_ARG(bool, false));
                    r.invoke("selectPartTab", Q_ARG(bool, false));
                },
                0}),
    [](const testing::TestParamInfo<RoadRow>& info) { return std::string(info.param.name); });

// An operation that ran while the host saved is judged by the bytes the host got: they are the state as the
// watch takes it.
TEST_F(Roads, TheBytesAHostSavesAreTheStateAsTheWatchTakesIt)
{
    const VstByteBlock saved = *server->getSaveData();
    ASSERT_GT(saved.size(), 4u);
    const QByteArray payload(reinterpret_cast<const char*>(saved.data()) + 4,
                             static_cast<qsizetype>(saved.size() - 4));
    EXPECT_TRUE(payload == server->savedStateNow());
}

TEST_F(Roads, TheMainWindowsLookWhetherASynchronisationRunsBeginsNoOperation)
{
    const int taken = server->stateWatch()->statesTaken();
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "translucentScreenSync", Qt::DirectConnection));
    turnFor(300);
    EXPECT_TRUE(api->isSyncReady());
    EXPECT_EQ(server->stateWatch()->statesTaken(), taken);
    EXPECT_EQ(told(), 0);
}

// The instrument's dial turned while the GUI thread edits: 20 voice-change reports, each followed by an edit
// of a voice value on the GUI thread. Each report has the receive thread ask for the part's voice, which
// begins an operation: its state is written on the GUI thread, never on the receive thread. The link is free
// again once the reports are answered (the main window's wait overlay, told of a request's wait after its
// bulk had ended, once took the free token and kept it).
TEST_F(Roads, TheInstrumentsVoiceChangeReportsHaveNoStateWrittenOnTheReceiveThread)
{
    online(true);
    // The instrument reports its voice changes in voice mode: the editor's mode switched as its mode button
    // does, the instrument following it.
    set(220, 1, 0, 0);
    ASSERT_TRUE(spinUntil([&] { return api->MAPI_isVoiceMode() && api->isSyncReady() && !api->isBusy(); }));
    online(true); // a mode change takes the editor offline until it is synchronised
    turnFor(300);
    log.clear();
    EditorStateWatch* watch = server->stateWatch();
    const int taken = watch->statesTaken();
    const int away = watch->statesTakenAway();
    const auto device = static_cast<std::uint8_t>(api->MAPI_prefs()->getProperty(0).toInt() & 0x0F);
    // A parameter change to the voice-change address (70 00 05).
    const std::vector<std::uint8_t> report{
        0xF0, 0x43, static_cast<std::uint8_t>(0x10 | device), 0x7F, 0x0D, 0x70, 0x00, 0x05, 0x00, 0xF7};
    int value = get(67, 3, 0);
    for (int step = 0; step < 20; ++step)
    {
        s_instrument->run([&](auto&, auto&)
                          { s_instrument->sendFromInstrument(report.data(), report.size()); });
        value = value == 0 ? 1 : 0;
        set(67, 3, 0, value);
        turnFor(20);
    }
    ASSERT_TRUE(spinUntil([&] { return api->isSyncReady() && !api->isBusy(); }, 20000))
        << "the link stays " << (api->isSyncReady() ? "free" : "held") << (api->isBusy() ? ", busy" : "")
        << "; a request of the instrument's data "
        << (api->receiveDispatcher()->isRequestRunning() ? "runs" : "runs not");
    turnFor(300);
    EXPECT_GT(watch->statesTaken(), taken) << "no report began an operation";
    EXPECT_EQ(watch->statesTakenAway(), away) << "a state was written on a thread other than the GUI thread";
    EXPECT_GE(told(), 1) << "the edits were not told";
    set(220, 1, 0, 5);
    EXPECT_TRUE(spinUntil([&] { return !api->MAPI_isVoiceMode() && api->isSyncReady(); }));
    online(false);
}

} // namespace state_watch_test

namespace state_watch_test
{

// The setup dialog as it opens re-opens the stored ports and gives the model the preference's device number,
// here over another one a loaded document brought: nothing the person changed, the host hears nothing.
TEST_F(Roads, OpeningSetupOverAnotherDeviceNumberOfTheModelTellsTheHostNothing)
{
    IPrefsQuery* prefs = api->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    const int preferred = prefs->getProperty(0).toInt(); // the device number
    set(1, 19, 0, preferred == 5 ? 6 : 5);
    ASSERT_TRUE(spinUntil([&] { return told() > 0; }, 10000)) << "the model's own change was not told";
    turnFor(300);
    log.clear();
    // File > Setup...: the sync and setup add-on's third entry.
    const QUuid setupClass(QStringLiteral("{E3D8C25A-D22E-4F31-BC92-EB36645B1D80}"));
    QWidget* setup = nullptr;
    ASSERT_EQ(api->MAPI_cs()->CS_openEditor(setupClass, 3, &setup, nullptr, true), 0);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(get(1, 19, 0), preferred);
    turnFor(400);
    EXPECT_EQ(told(), 0);
    (void)api->MAPI_cs()->CS_closeEditor(setup);
    turnFor(100);
}

} // namespace state_watch_test
