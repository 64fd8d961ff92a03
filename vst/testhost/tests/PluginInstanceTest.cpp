/*
 * Takes a fixture plug-in through its life in a host, from load and create over connect,
 * processing, state and editor view to terminate and unload. What reaches the plug-in is read from
 * the Journal, what reaches the host from the component handler's recorded calls, and the rest
 * from return values and thread ids. PluginInstanceTest has the bundle loaded before each test
 * body starts, while the parameterised tests set up journal, host and instance themselves, in that
 * same order. Whole journals are often compared, so a test clears the journal just before the step
 * it is about.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/InstallPaths.h"
#include "testhost/Fixture.h"
#include "testhost/Journal.h"
#include "testhost/PluginInstance.h"
#include "vst3lite/PlugView.h"
#include "vst3lite/hosting/Module.h"

namespace plugin_instance_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TestHost;
using Lines = std::vector<std::string>;

// Handles appear in the journal as text, so they are compared as strings in the %p form.
std::string pointerText(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// A host with every extension, the journal, and the fixture bundle loaded into one instance.
class PluginInstanceTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can start with create()
    // without checking the load again.
    void SetUp() override
    {
        ASSERT_TRUE(plugin.load(::Platform::Paths::bundle(Fixture::kBundle))) << plugin.error();
    }

    // The order of these three members matters. The journal comes first so that it catches the
    // ModuleEntry line of the load, and the host comes before the instance that is built from it.
    // Destruction runs the other way, so the instance goes while its host and the journal still
    // exist.
    Journal journal;
    IPtr<Host> host = Host::create();
    PluginInstance plugin{*host};
};

TEST_F(PluginInstanceTest, CreatesAndInitialisesComponentAndControllerWithTheHost)
{
    ASSERT_TRUE(plugin.create()) << plugin.error();
    ASSERT_TRUE(plugin.component());
    ASSERT_TRUE(plugin.controller());
    EXPECT_FALSE(plugin.isSingleObject());
    // The ModuleEntry line comes from the load in SetUp. Each object is initialised once, the
    // component before its controller.
    EXPECT_EQ(journal.lines(), (Lines{"ModuleEntry " + pointerText(plugin.module()->handle()),
                                      "processor initialize", "controller initialize"}));
    // The controller is the one the component names, initialised: it has its parameter.
    EXPECT_EQ(plugin.controller()->getParameterCount(), 1);
    // Zeroed first, so that a call that filled in nothing would leave an empty name and fail the
    // comparison.
    BusInfo bus{};
    ASSERT_EQ(plugin.component()->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
    EXPECT_EQ(std::u16string(bus.name), u"Midi In");
}

TEST_F(PluginInstanceTest, DetectsAComponentThatIsItsOwnController)
{
    ASSERT_TRUE(plugin.create(Fixture::kSingleUID)) << plugin.error();
    EXPECT_TRUE(plugin.isSingleObject());
    // The reference taken by the query ends with this statement; only the addresses are compared.
    EXPECT_EQ(plugin.controller(), queryAs<IEditController>(plugin.component()).get());
    // Connecting answers true here as well, although component and controller are one object.
    EXPECT_TRUE(plugin.connect());

    journal.clear();
    ASSERT_TRUE(plugin.terminate());
    // Initialised once, terminated once, released once.
    EXPECT_EQ(journal.lines(), (Lines{"single terminate", "single released"}));
}

// One way of connecting, with the lines it should leave. textKind goes into the host's identity
// and shows up in the last message: 0 leads to a 1 there, 1 leads to a 0.
struct ConnectRow
{
    const char* name;
    PluginInstance::Connection connection;
    Steinberg::int32 textKind;
    Lines expected;
};

class PluginInstanceConnect : public ::testing::TestWithParam<ConnectRow>
{
};

TEST_P(PluginInstanceConnect, TheControllersConnectMessagesReachTheProcessor)
{
    const ConnectRow& row = GetParam();
    Journal journal;
    Identity identity;
    identity.textKind = row.textKind;
    // The identity has to be filled in before this call, which is why this test does not use the
    // shared fixture with its default host.
    IPtr<Host> host = Host::create(kAllExtensions, identity);
    PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(::Platform::Paths::bundle(Fixture::kBundle))) << plugin.error();
    ASSERT_TRUE(plugin.create()) << plugin.error();
    // Leaves out the entry and initialize lines, so that the expected rows list the connecting
    // alone.
    journal.clear();

    ASSERT_TRUE(plugin.connect(row.connection)) << plugin.error();
    EXPECT_EQ(journal.lines(), row.expected);
}

// In each row both messages follow the controller's connect, as it is the controller that sends
// them. Connecting only from controller to component drops the "processor connect" line and
// changes nothing else.
INSTANTIATE_TEST_SUITE_P(Table, PluginInstanceConnect,
                         ::testing::Values(ConnectRow{"BothWays",
                                                      PluginInstance::Connection::BothWays,
                                                      0,
                                                      {"processor connect", "controller connect",
                                                       "processor notify VST_CONNECT_MESSAGE_ID null",
                                                       "processor notify VST_ISUNICODE_HOST_MESSAGE_ID 1"}},
                                           ConnectRow{"ControllerToComponent",
                                                      PluginInstance::Connection::ControllerToComponent,
                                                      0,
                                                      {"controller connect",
                                                       "processor notify VST_CONNECT_MESSAGE_ID null",
                                                       "processor notify VST_ISUNICODE_HOST_MESSAGE_ID 1"}},
                                           ConnectRow{"EightBitHost",
                                                      PluginInstance::Connection::BothWays,
                                                      1,
                                                      {"processor connect", "controller connect",
                                                       "processor notify VST_CONNECT_MESSAGE_ID null",
                                                       "processor notify VST_ISUNICODE_HOST_MESSAGE_ID 0"}}),
                         [](const ::testing::TestParamInfo<ConnectRow>& info) { return info.param.name; });

TEST_F(PluginInstanceTest, TerminateReleasesViewConnectionComponentAndControllerInOrder)
{
    ASSERT_TRUE(plugin.create()) << plugin.error();
    ASSERT_TRUE(plugin.connect());
    ASSERT_TRUE(plugin.openView());
    journal.clear();

    ASSERT_TRUE(plugin.terminate());
    // The view goes first. The controller is disconnected before the processor, and its disconnect
    // message still arrives in between. Both objects are terminated before either is released, so
    // neither meets a peer that is already gone while it shuts down.
    EXPECT_EQ(journal.lines(), (Lines{"view removed", "view released", "controller disconnect",
                                      "processor notify VST_DISCONNECT_MESSAGE_ID", "processor disconnect",
                                      "processor terminate", "controller terminate", "processor released",
                                      "controller released"}));
    EXPECT_FALSE(plugin.component());
    EXPECT_FALSE(plugin.view());

    journal.clear();
    // Succeeds at once, because after terminate no object made by the module is held any more.
    EXPECT_TRUE(plugin.unload());
    EXPECT_EQ(journal.lines(), (Lines{"factory released", "ModuleExit", "close"}));
}

// The parameter is the thread on which the block is processed; what the plug-in sees has to be the
// same for both.
class PluginInstanceProcess : public ::testing::TestWithParam<PluginInstance::Thread>
{
};

TEST_P(PluginInstanceProcess, GivesThePluginOneQueueOfTwoPointsAndTheNoteOn)
{
    Journal journal;
    IPtr<Host> host = Host::create();
    PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(::Platform::Paths::bundle(Fixture::kBundle))) << plugin.error();
    // The steps run from left to right and stop at the first that fails.
    ASSERT_TRUE(plugin.create() && plugin.connect() && plugin.setComponentHandler()) << plugin.error();

    // Two values for one parameter make one queue with two points, and each value's index becomes
    // its sample offset: 0.25 at offset 0, 0.5 at offset 1.
    const ProcessResult result =
        plugin.process(Block().param(50012000, {0.25, 0.5}).noteOn(2, 60, 0.4f), GetParam());
    ASSERT_EQ(result.result, kResultOk);

    // The space at the end matters: without it the "processor ..." lines would match as well.
    const Lines seen = journal.linesStartingWith("process ");
    const Lines points = journal.linesStartingWith("queue");
    const Lines events = journal.linesStartingWith("event");
    EXPECT_EQ(seen, Lines{"process queues 1"});
    EXPECT_EQ(points, (Lines{"queue 50012000 point 0 offset 0 value 0.25",
                             "queue 50012000 point 1 offset 1 value 0.5"}));
    EXPECT_EQ(events, Lines{"event note-on channel 2 pitch 60 velocity 0.4 offset 0"});

    // The fixture sends its input events back out.
    ASSERT_EQ(result.outputEvents.size(), 1u);
    const Event& out = result.outputEvents[0];
    EXPECT_EQ(out.type, Event::kNoteOnEvent);
    EXPECT_EQ(out.noteOn.channel, 2);
    EXPECT_EQ(out.noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(out.noteOn.velocity, 0.4f);

    if (GetParam() == PluginInstance::Thread::Caller)
    {
        // No other thread is involved in this mode; the block runs inside the call.
        EXPECT_EQ(result.thread, std::this_thread::get_id());
    }
    else
    {
        // The id has to differ from this thread's and match the one the instance reports for its
        // audio thread.
        EXPECT_NE(result.thread, std::this_thread::get_id());
        EXPECT_EQ(result.thread, plugin.audioThreadId());
        // One audio thread for the instance's life.
        EXPECT_EQ(plugin.process(Block(), GetParam()).thread, result.thread);
    }
}

// The enumerators carry no text, so the generator supplies the names.
INSTANTIATE_TEST_SUITE_P(Threads, PluginInstanceProcess,
                         ::testing::Values(PluginInstance::Thread::Caller, PluginInstance::Thread::Audio),
                         [](const ::testing::TestParamInfo<PluginInstance::Thread>& info)
                         { return info.param == PluginInstance::Thread::Caller ? "Caller" : "Audio"; });

TEST_F(PluginInstanceTest, TheComponentHandlerLogsEditsWithTheirThreads)
{
    ASSERT_TRUE(plugin.create() && plugin.connect() && plugin.setComponentHandler()) << plugin.error();
    // The probe is an extra interface of the fixture's controller that lets a test set off edits
    // from the plug-in's side.
    IPtr<Fixture::IProbe> probe = queryAs<Fixture::IProbe>(plugin.controller());
    ASSERT_TRUE(probe);

    // The last argument picks the thread: false edits on the calling thread, true on another one.
    // The calls are read below without waiting, so the second edit has to be finished when it
    // returns.
    ASSERT_EQ(probe->edit(50012000, 0.75, false), kResultOk);
    ASSERT_EQ(probe->edit(50012000, 0.25, true), kResultOk);

    const std::vector<ComponentHandler::Call> calls = host->componentHandler().calls();
    // Two edits of four calls each. It has to stop the test on a mismatch, since indices up to 7
    // are used below.
    ASSERT_EQ(calls.size(), 8u);
    const char* kinds[] = {"begin", "perform", "end", "restart"};
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The four kinds repeat for each edit: call 5 is kind 5 % 4 = 1, the second edit's
        // "perform".
        EXPECT_EQ(calls[i].kind, kinds[i % 4]);
        // The parameter id is checked only for the calls that concern a parameter; a restart is
        // about flags.
        if (calls[i].kind != "restart")
        {
            EXPECT_EQ(calls[i].id, 50012000u);
        }
    }
    // Calls 1 and 5 are the two performs, calls 3 and 7 the two restarts.
    EXPECT_DOUBLE_EQ(calls[1].value, 0.75);
    EXPECT_DOUBLE_EQ(calls[5].value, 0.25);
    EXPECT_EQ(calls[3].flags, kLatencyChanged);
    EXPECT_EQ(calls[7].flags, 8);
    // The first edit on this thread, the second on one thread of the plug-in's own.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(calls[i].thread, std::this_thread::get_id());
    // Which thread it is stays open. It only has to differ from this one and be the same for all
    // four calls of the edit.
    EXPECT_NE(calls[4].thread, std::this_thread::get_id());
    for (std::size_t i = 5; i < 8; ++i)
        EXPECT_EQ(calls[i].thread, calls[4].thread);
}

TEST_F(PluginInstanceTest, GetStateThenSetStateRoundTrips)
{
    ASSERT_TRUE(plugin.create() && plugin.connect()) << plugin.error();
    plugin.process(Block().param(50012000, {0.25, 0.5}));
    // Differs from the 0.5 the processor ends on, so that the two halves of the state can be told
    // apart.
    ASSERT_EQ(plugin.controller()->setParamNormalized(50012000, 0.75), kResultOk);

    const std::optional<PluginState> state = plugin.getState();
    ASSERT_TRUE(state);
    // The component keeps the last point of the block, 0.5, not the 0.25 before it.
    EXPECT_EQ(std::string(state->component.begin(), state->component.end()), "TFXS50012000=0.5\n");
    EXPECT_EQ(std::string(state->controller.begin(), state->controller.end()), "TFXC0.75");

    // A second instance of the same plug-in takes the state over.
    PluginInstance other(*host);
    ASSERT_TRUE(other.load(::Platform::Paths::bundle(Fixture::kBundle))) << other.error();
    ASSERT_TRUE(other.create() && other.connect()) << other.error();
    // Removes the lines of the second instance's load, create and connect.
    journal.clear();
    ASSERT_TRUE(other.setState(*state)) << other.error();
    // The component gets its bytes first, then the controller gets the same bytes. The journal
    // shows the line break at their end as a semicolon. The controller's own bytes leave no line;
    // that they arrived shows in the comparison below.
    EXPECT_EQ(journal.lines(),
              (Lines{"processor setState 50012000=0.5;", "controller setComponentState TFXS50012000=0.5;"}));
    const std::optional<PluginState> again = other.getState();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->component, state->component);
    EXPECT_EQ(again->controller, state->controller);

    // A state that is not the plug-in's is refused.
    PluginState damaged = *state;
    // Turns the leading "TFXS" into "XFXS", which is enough to have the state refused.
    damaged.component[0] = 'X';
    EXPECT_FALSE(other.setState(damaged));
}

// A host that answers every restart, whatever its flags, by taking the state and setting it again: the
// component's state, then the controller's setComponentState with the same bytes, on the thread that asked.
TEST_F(PluginInstanceTest, AHostThatReloadsOnEveryRestartSetsTheStateItTookAgain)
{
    ASSERT_TRUE(plugin.create() && plugin.connect() && plugin.setComponentHandler()) << plugin.error();
    plugin.process(Block().param(50012000, {0.5}));
    IPtr<Fixture::IProbe> probe = queryAs<Fixture::IProbe>(plugin.controller());
    ASSERT_TRUE(probe);
    plugin.reloadOnEveryRestart(true);
    journal.clear();
    // Runs on this thread, so the reload its restart sets off is complete when the call returns.
    // The state taken still holds 0.5: the edit's 0.75 went to the host, and no block has carried
    // it to the processor.
    ASSERT_EQ(probe->edit(50012000, 0.75, false), kResultOk);
    EXPECT_EQ(journal.lines(),
              (Lines{"processor setState 50012000=0.5;", "controller setComponentState TFXS50012000=0.5;"}));
    EXPECT_EQ(plugin.reloads(), 1);

    // Switched off, a restart is only recorded.
    plugin.reloadOnEveryRestart(false);
    journal.clear();
    ASSERT_EQ(probe->edit(50012000, 0.25, false), kResultOk);
    EXPECT_TRUE(journal.lines().empty());
    EXPECT_EQ(plugin.reloads(), 1);
    // Both restarts are recorded, the one that led to a reload and the one that did not.
    EXPECT_EQ(host->componentHandler().calls("restart").size(), 2u);
}

TEST_F(PluginInstanceTest, TheEditorViewAttachesToAQtHostViewOffscreenAndIsRemoved)
{
    // The view needs a running Qt application, and this platform plug-in draws without a display.
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ASSERT_TRUE(plugin.create()) << plugin.error();
    journal.clear();

    // Only "editor" names a view.
    EXPECT_EQ(plugin.openView("Editor"), nullptr);
    EXPECT_EQ(plugin.openView(nullptr), nullptr);
    // The two refused names left no line, so no view was attached or released for them.
    EXPECT_TRUE(journal.lines().empty());

    IPlugView* view = plugin.openView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(plugin.hostView(), nullptr);
    // The handle is turned into a pointer only to get the same text form as in the journal.
    const void* handle = reinterpret_cast<void*>(handleOfHostView(plugin.hostView()));
    // Opening the view already attaches it. The line carries the platform type and the handle the
    // plug-in was given, which has to be the host view's own.
    EXPECT_EQ(journal.lines(), Lines{"view attached TarnlowHostView " + pointerText(handle)});
    EXPECT_EQ(plugin.hostView()->containerWidget(), plugin.viewWindow());
    EXPECT_EQ(plugin.viewWindow()->size(), QSize(1014, 679));
    // This type belongs to macOS, so the view has to decline it here.
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kNotImplemented);

    journal.clear();
    ASSERT_TRUE(plugin.closeView());
    // The view is told of its removal before the last reference goes, and the instance then keeps
    // neither view nor window.
    EXPECT_EQ(journal.lines(), (Lines{"view removed", "view released"}));
    EXPECT_EQ(plugin.view(), nullptr);
    EXPECT_EQ(plugin.viewWindow(), nullptr);
}

} // namespace
} // namespace plugin_instance_test
