// The controller's life: obtaining the editor server without the assistant, termination, the editor's edits
// to the host (at once on a unicode host, at the 50 ms tick elsewhere), and the GUI event queue.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "PluginTestSupport.h"
#include "platform/testsupport/Environment.h"
#include "vst3lite/Messages.h"
#include "vst3lite/Streams.h"
#include "vstplugin/VstR7q.h"
#include "vstplugin/VstR7qController.h"

namespace controller_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;
using TestHost::ComponentHandler;

constexpr std::size_t kParameterCount = 225;

// Leaves out the per-parameter calls, which the parameter tests look at.
const Lines kParameterCalls = {"getValueStepCount",        "getVSTValue", "getParamMin",   "getParamMax",
                               "getDisplayStringForValue", "addObserver", "removeObserver"};

TEST(ControllerBinding, WithoutTheAssistantOpensTheStagedServerAndReleasesItAtTerminate)
{
    PluginOnTestHost plugin;
    ASSERT_TRUE(plugin.create()) << plugin.error();
    ASSERT_EQ(plugin.control->serverCount(), 1);
    EXPECT_EQ(operationsOf(plugin.control, 0, kParameterCalls),
              (Lines{"setVstControllerInterface", "setVSTHostType", "initialize"}));
    EXPECT_EQ(callsOf(plugin.control, "addObserver", 0).size(), kParameterCount);
    EXPECT_NE(plugin.control->controller(0), nullptr);
    // The host's factory was asked for the getter, found none, and got nothing back to release.
    const std::vector<TestHost::ComponentFactory::Call> factory = plugin.host->components().calls();
    ASSERT_EQ(factory.size(), 1u);
    EXPECT_EQ(factory[0].kind, "create");
    EXPECT_EQ(factory[0].attribute, "UID");
    EXPECT_EQ(factory[0].value, "424D96E1B8B44843B2B447924189471A");

    plugin.control->reset();
    ASSERT_TRUE(plugin.plugin.terminate());
    EXPECT_EQ(operationsOf(plugin.control, 0, kParameterCalls),
              (Lines{"setVstControllerInterface", "release"}));
    EXPECT_EQ(argumentsOf(plugin.control, "setVstControllerInterface"), Lines{"0"});
    EXPECT_EQ(callsOf(plugin.control, "removeObserver", 0).size(), kParameterCount);
    EXPECT_EQ(plugin.control->server(0), nullptr);
}

TEST(ControllerBinding, ClosesTheServerLibraryItOpenedAtTerminate)
{
    TestHost::FakeServerRoot root;
    ASSERT_TRUE(root.valid()) << root.error();
    IPtr<TestHost::Host> host = TestHost::Host::create();
    TestHost::PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(Platform::Paths::pluginBundle())) << plugin.error();
    // The fake's control is not taken: only the plug-in holds the library.
    ASSERT_TRUE(plugin.create()) << plugin.error();
    const std::string server = Platform::Paths::serverLibrary();
    void* held = dlopen(server.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(held, nullptr);
    dlclose(held);

    ASSERT_TRUE(plugin.terminate());
    EXPECT_EQ(dlopen(server.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// An install tree with the staged bundles and no editor server, as TARNLOW_ROOT.
class WithoutServer : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path staged = Platform::Paths::root();
        m_folder = (std::filesystem::temp_directory_path() / "tarnlow-noserver.XXXXXX").string();
        ASSERT_NE(mkdtemp(m_folder.data()), nullptr);
        std::filesystem::create_directories(std::filesystem::path(m_folder) / "lib");
        std::filesystem::create_directory_symlink(staged / "lib" / "vst3",
                                                  std::filesystem::path(m_folder) / "lib" / "vst3");
        m_root.emplace("TARNLOW_ROOT", m_folder);
    }
    void TearDown() override
    {
        m_root.reset();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error); // the link, never the staged tree
    }

    std::string m_folder;
    std::optional<TestSupport::ScopedEnvironment> m_root;
};

TEST_F(WithoutServer, TheProcessorRefusesToStartAndNamesTheMissingServer)
{
    IPtr<TestHost::Host> host = TestHost::Host::create();
    TestHost::PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(Platform::Paths::pluginBundle())) << plugin.error();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugin.create());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plugin.error(), "the component refused initialize");
    EXPECT_NE(errors.find("cannot open the editor server \"" + Platform::Paths::serverLibrary() +
                          "\": No such file or directory"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(plugin.controller());
}

TEST_F(WithoutServer, TheControllerRefusesInitializeAndHasNoParameters)
{
    IPtr<TestHost::Host> host = TestHost::Host::create();
    auto controller = IPtr<VstR7qController>::adopt(new VstR7qController);
    testing::internal::CaptureStderr();
    EXPECT_EQ(controller->initialize(static_cast<IHostApplication*>(host.get())), kResultFalse);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot open the editor server \"" + Platform::Paths::serverLibrary()),
              std::string::npos)
        << errors;
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The bundle reached through a link in the user's VST 3 folder, as an install into a prefix outside the
// hosts' folders leaves it, opens the server of the install tree the bundle really lies in: no variable names
// the tree.
TEST(ControllerBinding, ThroughALinkOpensTheServerOfTheTreeTheBundleLiesIn)
{
    TestHost::FakeServerRoot fake;
    ASSERT_TRUE(fake.valid()) << fake.error();
    FakeServer::IControl* control = fake.control();
    ASSERT_NE(control, nullptr);
    namespace fs = std::filesystem;
    FakeInstallTree tree;
    ASSERT_TRUE(tree.valid());
    const fs::path bundle =
        tree.copyBundle(Platform::Paths::pluginBundle(), "lib/vst3/Korvel/Tarnlow AB.vst3");
    const fs::path link = tree.folder() / "home" / ".vst3" / "Tarnlow AB.vst3";
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(bundle, link);
    {
        const TestSupport::ScopedEnvironment unset("TARNLOW_ROOT", std::nullopt);
        IPtr<TestHost::Host> host = TestHost::Host::create();
        TestHost::PluginInstance plugin(*host);
        ASSERT_TRUE(plugin.load(link.string())) << plugin.error();
        ASSERT_TRUE(plugin.create()) << plugin.error();
        EXPECT_EQ(control->serverCount(), 1);
        EXPECT_EQ(plugin.controller()->getParameterCount(), int32(kParameterCount));
        EXPECT_TRUE(plugin.terminate());
    }
}

// --- edits to the host

// A connection point standing for the processor, which fires an editor edit while the controller connects.
class EditingPeer final : public FObject, public IConnectionPoint
{
public:
    explicit EditingPeer(FakeServer::IControl* control) : m_control(control) {}
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        VST3LITE_QUERY_INTERFACE(iid, obj, IConnectionPoint)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT
    tresult PLUGIN_API connect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify(IMessage* message) override
    {
        if (std::string(message->getMessageID()) == VstR7qModule::kConnectMessage)
            m_control->fireValue(kVolume, 100);
        return kResultOk;
    }

private:
    FakeServer::IControl* m_control;
};

struct HostRow
{
    const char* name;
    int32 textKind;
};

class EditsDuringConnect : public ::testing::TestWithParam<HostRow>
{
};

TEST_P(EditsDuringConnect, AreDroppedOnAUnicodeHostAndQueuedElsewhere)
{
    TestHost::Identity identity;
    identity.textKind = GetParam().textKind;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    ASSERT_TRUE(plugin.create()) << plugin.error();
    ASSERT_TRUE(plugin.plugin.setComponentHandler());
    IPtr<IConnectionPoint> controller = queryAs<IConnectionPoint>(plugin.plugin.controller());
    auto peer = IPtr<EditingPeer>::adopt(new EditingPeer(plugin.control));
    ASSERT_EQ(controller->connect(peer), kResultOk);

    plugin.host->pump(50);
    const std::vector<ComponentHandler::Call> performed = plugin.host->componentHandler().calls("perform");
    if (GetParam().textKind == 0)
    {
        EXPECT_TRUE(performed.empty());
    }
    else
    {
        ASSERT_EQ(performed.size(), 1u);
        EXPECT_EQ(performed[0].id, kVolume);
        EXPECT_DOUBLE_EQ(performed[0].value, 100.0 / 127.0);
    }
    controller->disconnect(peer);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditsDuringConnect,
                         ::testing::Values(HostRow{"Unicode", 0}, HostRow{"EightBit", 1}),
                         [](const ::testing::TestParamInfo<HostRow>& info) { return info.param.name; });

TEST(ControllerEdits, OnAUnicodeHostReachTheHostAtOnceOnTheEditorsThread)
{
    PluginOnTestHost plugin;
    ASSERT_TRUE(plugin.start()) << plugin.error();
    std::thread::id editor;
    std::thread(
        [&]
        {
            editor = std::this_thread::get_id();
            plugin.control->fireBegin(kVolume);
            plugin.control->fireValue(kVolume, 64);
            plugin.control->fireEnd(kVolume);
        })
        .join();
    const std::vector<ComponentHandler::Call> calls = plugin.host->componentHandler().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "begin");
    EXPECT_EQ(calls[1].kind, "perform");
    EXPECT_EQ(calls[2].kind, "end");
    EXPECT_DOUBLE_EQ(calls[1].value, 64.0 / 127.0);
    for (const ComponentHandler::Call& call : calls)
    {
        EXPECT_EQ(call.id, kVolume);
        EXPECT_EQ(call.thread, editor);
    }
    EXPECT_DOUBLE_EQ(plugin.plugin.controller()->getParamNormalized(kVolume), 64.0 / 127.0);
}

TEST(ControllerEdits, ElsewhereWaitForTheNextTickOfTheTimer)
{
    TestHost::Identity identity;
    identity.textKind = 1;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    plugin.control->fireBegin(kVolume);
    plugin.control->fireValue(kVolume, 127);
    plugin.control->fireEnd(kVolume);
    plugin.host->pump(49);
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());
    plugin.control->reset();
    plugin.host->pump(1);
    const std::vector<ComponentHandler::Call> calls = plugin.host->componentHandler().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "begin");
    EXPECT_EQ(calls[1].kind, "perform");
    EXPECT_EQ(calls[2].kind, "end");
    EXPECT_DOUBLE_EQ(calls[1].value, 1.0);
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
    EXPECT_DOUBLE_EQ(plugin.plugin.controller()->getParamNormalized(kVolume), 1.0);
    // The same tick asked every observer whether its gesture timed out.
    EXPECT_EQ(callsOf(plugin.control, "checkTimeOut").size(), kParameterCount);
}

// A component handler that, at its first perform edit, makes the editor edit again from another thread and
// waits at most two seconds for that edit to be taken.
class ReenteringHandler final : public FObject, public IComponentHandler
{
public:
    explicit ReenteringHandler(FakeServer::IControl* control) : m_control(control) {}
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        VST3LITE_QUERY_INTERFACE(iid, obj, IComponentHandler)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue value) override
    {
        values.push_back(value);
        if (values.size() == 1)
        {
            m_nested = std::async(std::launch::async, [this] { m_control->fireValue(kCutoff, 127); });
            nestedTaken = m_nested.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        }
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    std::vector<double> values;
    bool nestedTaken = false;

private:
    FakeServer::IControl* m_control;
    std::future<void> m_nested;
};

TEST(ControllerEdits, TheTimerCallsTheHostWithoutHoldingTheQueueAndKeepsTheOrder)
{
    TestHost::Identity identity;
    identity.textKind = 1;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    auto handler = IPtr<ReenteringHandler>::adopt(new ReenteringHandler(plugin.control));
    ASSERT_EQ(plugin.plugin.controller()->setComponentHandler(handler), kResultOk);
    plugin.control->fireValue(kVolume, 1);
    plugin.control->fireValue(kVolume, 2);
    plugin.control->fireValue(kVolume, 3);

    plugin.host->pump(50);
    EXPECT_TRUE(handler->nestedTaken);
    EXPECT_EQ(handler->values, (std::vector<double>{1.0 / 127, 2.0 / 127, 3.0 / 127}));
    plugin.host->pump(50);
    EXPECT_EQ(handler->values, (std::vector<double>{1.0 / 127, 2.0 / 127, 3.0 / 127, 1.0}));
    plugin.plugin.controller()->setComponentHandler(nullptr);
}

TEST(ControllerEdits, NoTickComesAfterTerminate)
{
    TestHost::Identity identity;
    identity.textKind = 1;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    plugin.control->fireValue(kVolume, 5);
    EXPECT_EQ(plugin.host->runLoop().timerCount(), 1);
    ASSERT_TRUE(plugin.plugin.terminate());
    EXPECT_EQ(plugin.host->runLoop().timerCount(), 0);
    plugin.host->pump(100);
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());
}

// A host whose context offers no run loop (a Linux host whose run loop comes with a view's frame): the
// editor's edits wait for one, folded once 4096 are queued into each parameter's gesture and last value, and
// reach the host in order on the run loop a view lends; with the loop given back they wait again.
TEST(ControllerEdits, WithoutARunLoopWaitFoldedForTheLoopAViewLends)
{
    TestHost::Identity identity;
    identity.textKind = 1;
    PluginOnTestHost plugin(TestHost::kAllExtensions & ~TestHost::kRunLoop, identity);
    ASSERT_TRUE(plugin.root.valid()) << plugin.root.error();
    FakeServer::IControl* control = plugin.root.control();
    ASSERT_NE(control, nullptr);
    control->setScript(scriptWithRanges());
    auto controller = IPtr<VstR7qController>::adopt(new VstR7qController);
    ASSERT_EQ(controller->initialize(static_cast<IHostApplication*>(plugin.host.get())), kResultOk);
    ASSERT_EQ(controller->setComponentHandler(&plugin.host->componentHandler()), kResultOk);
    EXPECT_FALSE(controller->isTimerRunning());

    // Three gestures of 2000 values on the volume; the fold comes inside the third. The cutoff's gesture
    // stays open.
    for (int gesture = 0; gesture < 3; ++gesture)
    {
        control->fireBegin(kVolume);
        for (int value = 0; value < 2000; ++value)
            control->fireValue(kVolume, value % 128);
        control->fireEnd(kVolume);
    }
    control->fireBegin(kCutoff);
    control->fireValue(kCutoff, 7);
    const std::size_t queued = controller->queuedGuiEventCount();
    EXPECT_LT(queued, 4096u);
    plugin.host->pump(500);
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());

    controller->lendRunLoop(&plugin.host->runLoop());
    EXPECT_TRUE(controller->isTimerRunning());
    plugin.host->pump(50);
    const std::vector<ComponentHandler::Call> calls = plugin.host->componentHandler().calls();
    ASSERT_EQ(calls.size(), queued);
    int begins = 0;
    int ends = 0;
    double last = -1;
    for (const ComponentHandler::Call& call : calls)
    {
        if (call.id != kVolume)
            continue;
        begins += call.kind == "begin";
        ends += call.kind == "end";
        if (call.kind == "perform")
            last = call.value;
    }
    EXPECT_EQ(begins, ends);
    EXPECT_GE(begins, 1);
    EXPECT_DOUBLE_EQ(last, (1999 % 128) / 127.0);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kVolume), (1999 % 128) / 127.0);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].kind, "begin");
    EXPECT_EQ(calls[calls.size() - 2].id, kCutoff);
    EXPECT_EQ(calls.back().kind, "perform");
    EXPECT_DOUBLE_EQ(calls.back().value, 7 / 127.0);

    controller->returnRunLoop(&plugin.host->runLoop());
    EXPECT_FALSE(controller->isTimerRunning());
    EXPECT_EQ(plugin.host->runLoop().timerCount(), 0);
    control->fireEnd(kCutoff);
    plugin.host->pump(100);
    EXPECT_EQ(plugin.host->componentHandler().calls().size(), queued);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// A host that lends a run loop only with a view, loading a project: the values its state changed wait in the
// queue; the host then hands the controller the state and is asked to read every value again, once a run
// loop ticks. Opening the view later sends none of them as an edit (the host would count its project as
// modified though nothing changed).
TEST(ControllerEdits, ValuesQueuedBeforeTheHostReadsThemAllAgainAreNotSentAsEdits)
{
    TestHost::Identity identity;
    identity.textKind = 1;
    PluginOnTestHost plugin(TestHost::kAllExtensions & ~TestHost::kRunLoop, identity);
    ASSERT_TRUE(plugin.root.valid()) << plugin.root.error();
    FakeServer::IControl* control = plugin.root.control();
    ASSERT_NE(control, nullptr);
    control->setScript(scriptWithRanges());
    auto controller = IPtr<VstR7qController>::adopt(new VstR7qController);
    ASSERT_EQ(controller->initialize(static_cast<IHostApplication*>(plugin.host.get())), kResultOk);
    ASSERT_EQ(controller->setComponentHandler(&plugin.host->componentHandler()), kResultOk);

    // The editor holds the loaded values, and its observers report them.
    FakeServer::Script loaded = scriptWithRanges();
    loaded.values[kVolume] = 100;
    loaded.values[kCutoff] = 3;
    control->setScript(loaded);
    control->fireValue(kVolume, 100);
    control->fireValue(kCutoff, 3);
    ASSERT_EQ(controller->queuedGuiEventCount(), 2u);
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    EXPECT_EQ(controller->setComponentState(stream), kResultOk);
    plugin.host->pump(100);
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());

    controller->lendRunLoop(&plugin.host->runLoop());
    plugin.host->pump(100);
    EXPECT_TRUE(plugin.host->componentHandler().calls("perform").empty());
    const std::vector<ComponentHandler::Call> restarts = plugin.host->componentHandler().calls("restart");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].flags, kParamValuesChanged);
    // An edit made after the host read the values reaches it as before.
    control->fireValue(kVolume, 50);
    plugin.host->pump(100);
    const std::vector<ComponentHandler::Call> performed = plugin.host->componentHandler().calls("perform");
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_DOUBLE_EQ(performed[0].value, 50.0 / 127.0);
    controller->returnRunLoop(&plugin.host->runLoop());
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// --- no call back into the host from inside the host's own call

// A component handler that records every call, and whether it came while the test was inside one of the
// host's calls into the plug-in (a host may hold then what its answers wait for: Ardour 7, loading a preset,
// holds what its restartComponent waits for).
class RecordingHandler final : public FObject, public IComponentHandler, public IComponentHandler2
{
public:
    struct Call
    {
        std::string kind; // "begin", "perform", "end", "restart", "dirty"
        ParamID id = 0;
        double value = 0; // perform: the value; restart: the flags; dirty: the state
        bool insideHostCall = false;
    };

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        VST3LITE_QUERY_INTERFACE(iid, obj, IComponentHandler)
        VST3LITE_QUERY_INTERFACE(iid, obj, IComponentHandler2)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT
    tresult PLUGIN_API beginEdit(ParamID id) override { return record({"begin", id}); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        return record({"perform", id, value});
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return record({"end", id}); }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        return record({"restart", 0, double(flags)});
    }
    tresult PLUGIN_API setDirty(TBool state) override { return record({"dirty", 0, double(state)}); }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return kResultOk; }
    tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
    tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }

    // Runs one of the host's calls into the plug-in.
    template <class F> auto hostCall(F&& call)
    {
        m_inside = true;
        auto result = call();
        m_inside = false;
        return result;
    }
    std::vector<Call> calls;

private:
    tresult record(Call call)
    {
        call.insideHostCall = m_inside;
        calls.push_back(call);
        return kResultOk;
    }
    bool m_inside = false;
};

// The plug-in's state as a host hands it over: the processor's frame (a first field of 0, the size, the
// editor's bytes) and an empty controller state.
TestHost::PluginState savedState()
{
    TestHost::PluginState state;
    state.component = {0, 0, 0, 0, 4, 0, 0, 0, 'T', '5', 'E', '!'};
    return state;
}

struct StateLoadRow
{
    const char* name;
    int32 textKind;  // 0: a unicode host, which hears the editor's edits at once; 1: edits wait for the timer
    bool wholeState; // the component's state, then the controller's setComponentState and setState (a preset
                     // or project load); else the component's alone
    std::vector<std::string> afterward; // what the host hears at the next tick, in order
};

void PrintTo(const StateLoadRow& row, std::ostream* out)
{
    *out << row.name;
}

class StateLoadCalls : public ::testing::TestWithParam<StateLoadRow>
{
};

// While the state loads, the editor reports part 1's volume as loaded (100), tells that its state changed and
// that the latency changed. Nothing reaches the host inside its call; at the next tick it hears, once, what
// is left to tell: after a whole load, the restart that has it read every value again and the latency (the
// loaded values are not sent as edits of the user's), and the state's change.
TEST_P(StateLoadCalls, ReachTheHostOnlyAfterItsCallHasReturned)
{
    TestHost::Identity identity;
    identity.textKind = GetParam().textKind;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    FakeServer::Script script = scriptWithRanges();
    ASSERT_TRUE(plugin.start(script)) << plugin.error();
    script.values[kVolume] = 100;
    script.loadValues = {{kVolume, 100}};
    script.loadChangesState = true;
    script.loadChangesLatency = true;
    plugin.control->setScript(script);
    auto handler = IPtr<RecordingHandler>::adopt(new RecordingHandler);
    ASSERT_EQ(plugin.plugin.controller()->setComponentHandler(handler), kResultOk);

    const TestHost::PluginState state = savedState();
    if (GetParam().wholeState)
    {
        EXPECT_TRUE(handler->hostCall([&] { return plugin.plugin.setState(state); }))
            << plugin.plugin.error();
    }
    else
    {
        auto stream = IPtr<MemoryStream>::adopt(
            new MemoryStream(const_cast<char*>(state.component.data()), TSize(state.component.size())));
        EXPECT_EQ(handler->hostCall([&] { return plugin.plugin.component()->setState(stream); }), kResultOk);
    }
    EXPECT_EQ(callsOf(plugin.control, "setLoadData").size(), 1u);
    EXPECT_TRUE(handler->calls.empty());

    plugin.host->pump(50);
    plugin.host->pump(50);
    EXPECT_DOUBLE_EQ(plugin.plugin.controller()->getParamNormalized(kVolume), 100.0 / 127);
    std::vector<std::string> heard;
    for (const RecordingHandler::Call& call : handler->calls)
    {
        EXPECT_FALSE(call.insideHostCall) << call.kind;
        heard.push_back(call.kind + " " + std::to_string(call.id) + " " + std::to_string(call.value));
    }
    EXPECT_EQ(heard, GetParam().afterward);
    plugin.plugin.controller()->setComponentHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, StateLoadCalls,
    ::testing::Values(StateLoadRow{"UnicodeWholeState", 0, true, {"restart 0 12.000000", "dirty 0 1.000000"}},
                      StateLoadRow{
                          "EightBitWholeState", 1, true, {"restart 0 12.000000", "dirty 0 1.000000"}},
                      StateLoadRow{"UnicodeComponentStateAlone",
                                   0,
                                   false,
                                   {"restart 0 8.000000", "perform 50012000 0.787402", "dirty 0 1.000000"}},
                      StateLoadRow{"EightBitComponentStateAlone",
                                   1,
                                   false,
                                   {"restart 0 8.000000", "perform 50012000 0.787402", "dirty 0 1.000000"}}),
    [](const ::testing::TestParamInfo<StateLoadRow>& info) { return info.param.name; });

// A restart still to be asked when the host ends the controller, or takes its handler back, reaches no
// handler: the host's handler may be gone by then. Each test starts with a state load inside a host call that
// changed part 1's volume, whose restart is still to be asked.
class ControllerRestart : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.start()) << plugin.error();
        ASSERT_EQ(plugin.plugin.controller()->setComponentHandler(handler), kResultOk);
        loadVolume(100);
        EXPECT_EQ(handler->hostCall([&] { return plugin.plugin.controller()->setComponentState(stream); }),
                  kResultOk);
    }
    // The editor holds the volume a load brought.
    void loadVolume(std::int32_t value)
    {
        FakeServer::Script script = plugin.control->script();
        script.values[kVolume] = value;
        plugin.control->setScript(script);
    }

    PluginOnTestHost plugin;
    IPtr<RecordingHandler> handler = IPtr<RecordingHandler>::adopt(new RecordingHandler);
    IPtr<MemoryStream> stream = IPtr<MemoryStream>::adopt(new MemoryStream);
};

TEST_F(ControllerRestart, StillToBeAskedIsDroppedWhenTheControllerEnds)
{
    ASSERT_TRUE(plugin.plugin.terminate());
    plugin.host->pump(100);
    EXPECT_TRUE(handler->calls.empty());
    EXPECT_EQ(plugin.host->runLoop().timerCount(), 0);
}

TEST_F(ControllerRestart, StillToBeAskedReachesNoHandlerTheHostTookBack)
{
    EXPECT_EQ(plugin.plugin.controller()->setComponentHandler(nullptr), kResultOk);
    plugin.host->pump(100);
    EXPECT_TRUE(handler->calls.empty());
    // A handler given afterwards is asked once.
    ASSERT_TRUE(plugin.plugin.setComponentHandler());
    plugin.host->componentHandler().clear();
    loadVolume(90);
    EXPECT_EQ(plugin.plugin.controller()->setComponentState(stream), kResultOk);
    loadVolume(80);
    EXPECT_EQ(plugin.plugin.controller()->setComponentState(stream), kResultOk);
    plugin.host->pump(50);
    plugin.host->pump(50);
    const std::vector<ComponentHandler::Call> restarts = plugin.host->componentHandler().calls("restart");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].flags, kParamValuesChanged);
}

// The host is asked to read the values again only after a load that changed an automatable one it holds,
// and only when it has not read every changed value itself before the next tick. A host that answers every
// restart by taking the state and setting it again would otherwise never come to rest; one that reads the
// values within its load (Ardour) would take the restart for a change after its preset's load.
struct ReloadRow
{
    const char* name;
    // The editor's values of part 1's volume and cutoff when the host last heard of them, and after the load.
    std::int32_t volumeHeld;
    std::int32_t volumeLoaded;
    std::int32_t cutoffLoaded;
    // An edit of the volume the editor made before the load that is still queued for the next tick.
    std::optional<std::int32_t> queuedVolume;
    // The values the host reads after the load, before the next tick.
    std::vector<ParamID> readAfterTheLoad;
    // The edit flag after the load (1 before it).
    std::int32_t editFlagLoaded;
    bool restartAsked;
};

void PrintTo(const ReloadRow& row, std::ostream* out)
{
    *out << row.name;
}

class ValuesReadAgain : public ::testing::TestWithParam<ReloadRow>
{
};

TEST_P(ValuesReadAgain, AfterALoadOnlyWhenItChangedAValueTheHostHolds)
{
    const ReloadRow& row = GetParam();
    TestHost::Identity identity;
    identity.textKind = 1;
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    FakeServer::Script script = scriptWithRanges();
    script.values[kVolume] = row.volumeHeld;
    script.values[kCutoff] = 64;
    script.values[kEditFlag] = 1;
    ASSERT_TRUE(plugin.start(script)) << plugin.error();
    IEditController* controller = plugin.plugin.controller();
    ASSERT_DOUBLE_EQ(controller->getParamNormalized(kVolume), row.volumeHeld / 127.0);
    ASSERT_DOUBLE_EQ(controller->getParamNormalized(kEditFlag), 1.0);
    if (row.queuedVolume)
        plugin.control->fireValue(kVolume, *row.queuedVolume);
    script.values[kVolume] = row.volumeLoaded;
    script.values[kCutoff] = row.cutoffLoaded;
    script.values[kEditFlag] = row.editFlagLoaded;
    plugin.control->setScript(script);
    plugin.host->componentHandler().clear();

    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    EXPECT_EQ(controller->setComponentState(stream), kResultOk);
    for (ParamID id : row.readAfterTheLoad)
        (void)controller->getParamNormalized(id);
    for (int tick = 0; tick < 4; ++tick)
        plugin.host->pump(50);
    const std::vector<ComponentHandler::Call> restarts = plugin.host->componentHandler().calls("restart");
    EXPECT_EQ(restarts.size(), row.restartAsked ? 1u : 0u);
    for (const ComponentHandler::Call& call : restarts)
        EXPECT_EQ(call.flags, kParamValuesChanged);
    // The edit queued before the load is not sent: the host holds the loaded value, or reads it again.
    EXPECT_TRUE(plugin.host->componentHandler().calls("perform").empty());
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kVolume), row.volumeLoaded / 127.0);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, ValuesReadAgain,
    ::testing::Values(
        ReloadRow{"EveryValueAsHeld", 40, 40, 64, std::nullopt, {}, 1, false},
        ReloadRow{"OneValueChanged", 40, 41, 64, std::nullopt, {}, 1, true},
        ReloadRow{"CutoffChanged", 40, 40, 0, std::nullopt, {}, 1, true},
        ReloadRow{"AnEditQueuedThatTheLoadTookBack", 40, 40, 64, 90, {}, 1, false},
        ReloadRow{"AnEditQueuedAndAnotherValueLoaded", 40, 20, 64, 90, {}, 1, true},
        ReloadRow{"OnlyTheEditFlagCleared", 40, 40, 64, std::nullopt, {}, 0, false},
        ReloadRow{"TheHostReadEveryChangedValue", 40, 20, 0, std::nullopt, {kVolume, kCutoff}, 0, false},
        ReloadRow{"TheHostReadOneOfTwoChangedValues", 40, 20, 0, std::nullopt, {kVolume}, 0, true},
        ReloadRow{"TheHostReadAValueTheLoadLeft", 40, 40, 0, std::nullopt, {kVolume}, 1, true}),
    [](const ::testing::TestParamInfo<ReloadRow>& info) { return info.param.name; });

TEST(ControllerState, WritesNoBytesAndTakesAnyStreamUnchanged)
{
    PluginOnTestHost plugin;
    ASSERT_TRUE(plugin.start()) << plugin.error();
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    EXPECT_EQ(plugin.plugin.controller()->getState(stream), kResultOk);
    EXPECT_EQ(stream->getSize(), 0);
    const char bytes[] = "neither kind of preset";
    auto other = IPtr<MemoryStream>::adopt(new MemoryStream(const_cast<char*>(bytes), sizeof bytes));
    plugin.control->reset();
    EXPECT_EQ(plugin.plugin.controller()->setState(other), kResultOk);
    EXPECT_TRUE(plugin.control->calls().empty());
    // The component's state is the processor's to load: the controller only reads the editor's values again.
    EXPECT_EQ(plugin.plugin.controller()->setComponentState(other), kResultOk);
    const Calls calls = plugin.control->calls();
    EXPECT_EQ(calls.size(), kParameterCount);
    for (const FakeServer::Call& call : calls)
        EXPECT_EQ(call.operation, "getVSTValue");
}

} // namespace
} // namespace controller_test
