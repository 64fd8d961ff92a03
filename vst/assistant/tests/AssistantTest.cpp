// The host assistant bundle: its factory and classes, lending one server per host process to one plug-in at
// a time, and keeping the server when the host's platform says so; and a plug-in instance borrowing it.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "PluginTestSupport.h"
#include "platform/paths/DynamicLibrary.h"
#include "platform/testsupport/Environment.h"
#include "vst3lite/hosting/Module.h"
#include "vstassistant/VSTEditorHelper.h"

namespace assistant_test
{

namespace
{

using namespace Steinberg;
using namespace plugin_test_support;
using Steinberg::Vst::Hosting::Module;

// Loads the built bundle as a host would, so the classes and ids checked here come through its
// exported factory, not from code linked into the test.
TEST(AssistantFactory, ListsTheServiceThenTheGetter)
{
    std::string error;
    // Declared before the service and the getter, so those pointers are destroyed first and
    // release their objects while the module still exists.
    std::unique_ptr<Module> module = Module::load(Platform::Paths::assistantBundle(), &error);
    ASSERT_TRUE(module) << error;
    EXPECT_STREQ(module->factoryInfo().vendor, "Korvel Corporation");
    EXPECT_EQ(module->factoryInfo().flags, 0);

    const std::vector<PClassInfo2> classes = module->classes();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(idText(classes[0].cid), "60EB0A43DC8741A284B3C249CAED3C0F");
    EXPECT_EQ(classes[0].cardinality, 1);
    EXPECT_STREQ(classes[0].category, "Service");
    EXPECT_STREQ(classes[0].name, "Korvel Tarnlow A / Tarnlow B Editor VST Assistant");
    EXPECT_EQ(classes[0].classFlags, 0u);
    EXPECT_STREQ(classes[0].subCategories, "");
    EXPECT_STREQ(classes[0].vendor, "");
    EXPECT_STREQ(classes[0].version, "1.6.6");
    EXPECT_STREQ(classes[0].sdkVersion, "");

    EXPECT_EQ(idText(classes[1].cid), "424D96E1B8B44843B2B447924189471A");
    EXPECT_EQ(classes[1].cardinality, 1);
    EXPECT_STREQ(classes[1].category, "--------");
    EXPECT_STREQ(classes[1].name, "Korvel Stagelink");
    EXPECT_STREQ(classes[1].version, "");

    // The service answers only the base interfaces: its own is the getter's to hand out.
    IPtr<IPluginBase> service = module->createInstance<IPluginBase>(kServiceClassUID);
    ASSERT_TRUE(service);
    // Starts as a non-null marker, so the null check below proves that queryInterface cleared it.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(service->queryInterface(IExtensionVSTService::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_TRUE(queryAs<FUnknown>(service));
    IPtr<IExtensionVSTServiceGetter> getter =
        module->createInstance<IExtensionVSTServiceGetter>(kServiceGetterClassUID);
    ASSERT_TRUE(getter);
    EXPECT_TRUE(queryAs<IPluginBase>(getter));
    // Not null because the service made above is still alive: its constructor set the current
    // service, and initialize isn't needed for that.
    EXPECT_NE(getter->GetExtensionVSTService(), nullptr);
}

// A plug-in as the service sees it: records what it was lent.
class LentPlugin final : public IExternalPlugin
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The tests keep these objects on the stack, so the counts are fixed and release deletes
    // nothing.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API setPluginInfo(VstIEditorConnect* lent, void* handle) override
    {
        server = lent;
        library = handle;
        // Tells a refusal, where setPluginInfo isn't called at all, from a call that lent a null
        // server.
        ++calls;
        return kResultOk;
    }

    VstIEditorConnect* server = nullptr;
    void* library = nullptr;
    int calls = 0;
};

// A service of the static library, on a host with the platform interface, against the fake server.
class AssistantService : public ::testing::Test
{
protected:
    // The order matters: the getter is made and asked while no service exists, then the service is
    // made and initialised on the test's thread, which becomes the one allowed to register.
    void SetUp() override
    {
        ASSERT_TRUE(root.valid()) << root.error();
        control = root.control();
        ASSERT_NE(control, nullptr);
        getter = IPtr<FUnknown>::adopt(CServiceGetter::createInstance(nullptr));
        // Null here also shows that the service of an earlier test cleared the current pointer
        // when it was destroyed.
        EXPECT_EQ(queryAs<IExtensionVSTServiceGetter>(getter)->GetExtensionVSTService(), nullptr);
        service =
            IPtr<IPluginBase>::adopt(static_cast<IPluginBase*>(VSTEditorHelper_SKI::createInstance(nullptr)));
        ASSERT_EQ(service->initialize(static_cast<Vst::IHostApplication*>(host.get())), kResultOk);
        // Borrowed without a reference, so it's valid just as long as the service member keeps the
        // object alive.
        face = queryAs<IExtensionVSTServiceGetter>(getter)->GetExtensionVSTService();
        ASSERT_NE(face, nullptr);
    }
    void TearDown() override
    {
        // A test may have forbidden unloading. Without this, terminate would keep the server and
        // the library open into the next test.
        host->platform().setMayUnloadModules(true);
        // The service is null when SetUp stopped at an early assertion, since TearDown runs even
        // then. A test that already terminated it is fine: the second call has nothing to release.
        if (service)
            service->terminate();
    }

    // Declared first and so destroyed last, after the service and the host have let go of what
    // they hold.
    TestHost::FakeServerRoot root;
    FakeServer::IControl* control = nullptr;
    IPtr<TestHost::Host> host = TestHost::Host::create();
    IPtr<FUnknown> getter;
    IPtr<IPluginBase> service;
    IExtensionVSTService* face = nullptr;
};

// Follows the one registration slot through a full cycle: first takes it, second is refused, first
// gives it back, second gets the very same server and library.
TEST_F(AssistantService, LendsTheOneServerToOnePlugInAtATime)
{
    LentPlugin first;
    LentPlugin second;
    EXPECT_EQ(face->IsUsingInstance(), 1);
    ASSERT_EQ(face->RegisterPlugin(&first), kResultOk);
    EXPECT_EQ(first.calls, 1);
    ASSERT_NE(first.server, nullptr);
    EXPECT_NE(first.library, nullptr);
    EXPECT_EQ(first.server, control->server(0));
    EXPECT_EQ(face->IsUsingInstance(), 0);

    EXPECT_EQ(face->RegisterPlugin(&second), kResultFalse);
    // The refusal comes before setPluginInfo, so the refused plug-in sees no call.
    EXPECT_EQ(second.calls, 0);
    // Only the registered plug-in frees the server.
    EXPECT_EQ(face->UnregisterPlugin(&second), kResultOk);
    EXPECT_EQ(face->IsUsingInstance(), 0);
    EXPECT_EQ(face->UnregisterPlugin(&first), kResultOk);
    EXPECT_EQ(face->IsUsingInstance(), 1);

    ASSERT_EQ(face->RegisterPlugin(&second), kResultOk);
    EXPECT_EQ(second.server, first.server);
    EXPECT_EQ(second.library, first.library);
    // Two successful registrations but one server: the second found m_server and m_library set and
    // skipped the loading.
    EXPECT_EQ(control->serverCount(), 1);
    EXPECT_EQ(face->RegisterPlugin(nullptr), kResultFalse);
}

TEST_F(AssistantService, RefusesARegistrationFromAnotherThreadEvenWhenFree)
{
    LentPlugin plugin;
    // Starts as success, so the refusal checked below must have come from the worker's call.
    tresult fromWorker = kResultOk;
    // The join makes the worker's result visible here before it's read.
    std::thread([&] { fromWorker = face->RegisterPlugin(&plugin); }).join();
    EXPECT_EQ(fromWorker, kResultFalse);
    EXPECT_EQ(plugin.calls, 0);
    // The thread check stands before the loading step, so no server was created.
    EXPECT_EQ(control->serverCount(), 0);
    EXPECT_EQ(face->IsUsingInstance(), 1);
}

TEST_F(AssistantService, KeepsTheServerWhileTheHostsPlatformSaysSo)
{
    LentPlugin plugin;
    ASSERT_EQ(face->RegisterPlugin(&plugin), kResultOk);
    face->UnregisterPlugin(&plugin);
    host->platform().setMayUnloadModules(false);
    // A refused terminate leaves everything in place, including the host classes, which the second
    // terminate below needs to ask the platform again.
    EXPECT_EQ(service->terminate(), kResultFalse);
    // One question for one terminate; registering and unregistering don't ask the platform.
    EXPECT_EQ(host->platform().queries(), 1);
    EXPECT_NE(control->server(0), nullptr);
    EXPECT_TRUE(callsOf(control, "release").empty());

    host->platform().setMayUnloadModules(true);
    EXPECT_EQ(service->terminate(), kResultOk);
    EXPECT_EQ(control->server(0), nullptr);
    // The release happened once, in the second terminate. TearDown calls terminate a third time,
    // but by then the server pointer is null.
    EXPECT_EQ(callsOf(control, "release").size(), 1u);
}

TEST_F(AssistantService, AMissingLibraryRefusesAndTheNextRegistrationLoadsAgain)
{
    LentPlugin plugin;
    {
        // Holds for this block alone. RegisterPlugin works out the library path anew on each try
        // that needs loading, so the change takes effect without a new service.
        TestSupport::ScopedEnvironment elsewhere("TARNLOW_ROOT", "/nonexistent/tarnlow");
        // The service reports a failed dlopen through trace, which this test expects on stderr.
        testing::internal::CaptureStderr();
        EXPECT_EQ(face->RegisterPlugin(&plugin), kResultFalse);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("cannot open the editor server \"/nonexistent/tarnlow/"), std::string::npos)
            << errors;
        EXPECT_EQ(face->IsUsingInstance(), 1);
    }
    // The failed try left m_library null, so this one calls dlopen again, now with the environment
    // restored.
    EXPECT_EQ(face->RegisterPlugin(&plugin), kResultOk);
    EXPECT_EQ(plugin.server, control->server(0));
}

TEST(AssistantServiceWithoutHostClasses, UnloadsAtOnce)
{
    TestHost::FakeServerRoot root;
    FakeServer::IControl* control = root.control();
    ASSERT_NE(control, nullptr);
    // This host offers no host classes, so initialize stores null and terminate goes straight to
    // releasing, with no platform to ask.
    IPtr<TestHost::Host> host = TestHost::Host::create(TestHost::kNoExtensions);
    auto service =
        IPtr<IPluginBase>::adopt(static_cast<IPluginBase*>(VSTEditorHelper_SKI::createInstance(nullptr)));
    service->initialize(static_cast<Vst::IHostApplication*>(host.get()));
    LentPlugin plugin;
    // Reaches the service through the current pointer directly, so no getter is needed here.
    ASSERT_EQ(VSTEditorHelper_SKI::currentInstance()->RegisterPlugin(&plugin), kResultOk);
    EXPECT_EQ(service->terminate(), kResultOk);
    EXPECT_EQ(control->server(0), nullptr);
}

// Installed beside the libraries, out of the folders hosts scan for plug-ins, the assistant bundle opens the
// server of the install tree it lies in: no variable names the tree.
TEST(AssistantInstalled, BesideTheLibrariesOpensTheServerOfItsTree)
{
    TestHost::FakeServerRoot fake;
    ASSERT_TRUE(fake.valid()) << fake.error();
    FakeServer::IControl* control = fake.control();
    ASSERT_NE(control, nullptr);
    FakeInstallTree tree;
    ASSERT_TRUE(tree.valid());
    // The copy is what gets loaded below, so the search for the server starts from the copy's
    // place in the tree.
    const std::filesystem::path bundle = tree.copyBundle(
        Platform::Paths::assistantBundle(), "lib/korvel-vst/Tarnlow AB/tarnlow_vst_assistant.vst3");
    {
        const TestSupport::ScopedEnvironment unset("TARNLOW_ROOT", std::nullopt);
        std::string error;
        std::unique_ptr<Module> module = Module::load(bundle.string(), &error);
        ASSERT_TRUE(module) << error;
        // Without host classes terminate can't be refused, which lets the test unload the module
        // at the end.
        IPtr<TestHost::Host> host = TestHost::Host::create(TestHost::kNoExtensions);
        IPtr<IPluginBase> service = module->createInstance<IPluginBase>(kServiceClassUID);
        ASSERT_TRUE(service);
        ASSERT_EQ(service->initialize(static_cast<Vst::IHostApplication*>(host.get())), kResultOk);
        IPtr<IExtensionVSTServiceGetter> getter =
            module->createInstance<IExtensionVSTServiceGetter>(kServiceGetterClassUID);
        ASSERT_TRUE(getter);
        IExtensionVSTService* face = getter->GetExtensionVSTService();
        ASSERT_NE(face, nullptr);
        LentPlugin plugin;
        // Captured so that a failed dlopen shows its path and reason in the test's message.
        testing::internal::CaptureStderr();
        EXPECT_EQ(face->RegisterPlugin(&plugin), kResultOk);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.find("cannot open the editor server"), std::string::npos) << errors;
        // The fake counts one server, so the assistant opened the same library that this test's
        // control watches.
        EXPECT_EQ(control->serverCount(), 1);
        EXPECT_EQ(plugin.server, control->server(0));
        EXPECT_EQ(face->UnregisterPlugin(&plugin), kResultOk);
        EXPECT_EQ(service->terminate(), kResultOk);
        // Both objects run code inside the module, so their last references must go before unload.
        getter.reset();
        service.reset();
        EXPECT_TRUE(module->unload());
    }
}

// --- a plug-in borrowing the server through the host

// The assistant bundle as a host that supports service modules runs it: the service made and initialised
// on the main thread, the getter class registered with the host's component factory.
class AssistantInHost : public ::testing::Test
{
protected:
    // Opens the control first to clear old records, then makes the service before the getter class
    // is registered, so a plug-in that creates the getter finds a service behind it.
    void SetUp() override
    {
        ASSERT_TRUE(root.valid()) << root.error();
        openControl();
        ASSERT_NE(control, nullptr);
        control->reset();
        std::string error;
        assistant = Module::load(Platform::Paths::assistantBundle(), &error);
        ASSERT_TRUE(assistant) << error;
        service = assistant->createInstance<IPluginBase>(kServiceClassUID);
        ASSERT_TRUE(service);
        ASSERT_EQ(service->initialize(static_cast<Vst::IHostApplication*>(host.get())), kResultOk);
        // The id text is the one the factory test expects for the getter class.
        host->components().registerClass("UID", "424D96E1B8B44843B2B447924189471A",
                                         TestHost::moduleClass(*assistant, kServiceGetterClassUID));
    }
    void TearDown() override
    {
        if (service)
            service->terminate();
        // The service's code lies in the bundle, so the last reference goes before unload.
        service.reset();
        if (assistant)
            assistant->unload();
        closeControl();
    }

    // The fake's control from the library at the server's place, held only between these two calls (the
    // fake keeps its records while anyone holds the library).
    void openControl()
    {
        // The handle is stored in m_controlLibrary and keeps the library loaded until
        // closeControl.
        void* symbol = Platform::loadLibrarySymbol(Platform::Paths::serverLibrary(),
                                                   FakeServer::kGetControlName, &m_controlLibrary);
        // A missing library or symbol gives a null control, which the callers catch with an
        // assertion.
        control = symbol ? reinterpret_cast<FakeServer::GetControlFunction>(symbol)() : nullptr;
    }
    void closeControl()
    {
        if (m_controlLibrary)
            Platform::closeLibrary(m_controlLibrary);
        m_controlLibrary = nullptr;
        // The control belongs to the closed library, so the pointer is cleared along with the
        // handle.
        control = nullptr;
    }

    // Loads the plug-in bundle but creates nothing yet, so each test decides when the plug-in asks
    // for a server. The check is an EXPECT because an ASSERT can't be used in a function that
    // returns a value.
    std::unique_ptr<TestHost::PluginInstance> instance()
    {
        auto plugin = std::make_unique<TestHost::PluginInstance>(*host);
        EXPECT_TRUE(plugin->load(Platform::Paths::pluginBundle())) << plugin->error();
        return plugin;
    }

    TestHost::FakeServerRoot root;
    FakeServer::IControl* control = nullptr;
    IPtr<TestHost::Host> host = TestHost::Host::create();
    std::unique_ptr<Module> assistant;
    IPtr<IPluginBase> service;

private:
    void* m_controlLibrary = nullptr;
};

// The expected lists below name none of these parameter calls, so the comparisons cover the steps
// of connecting and disconnecting.
const Lines kParameterCalls = {"getValueStepCount",        "getVSTValue", "getParamMin",   "getParamMax",
                               "getDisplayStringForValue", "addObserver", "removeObserver"};

// Runs one plug-in from creation to unload, then a second one, to show that the server outlives
// its borrower and is lent again.
TEST_F(AssistantInHost, APlugInBorrowsTheServerConnectingFirstAndGivesItBack)
{
    std::unique_ptr<TestHost::PluginInstance> plugin = instance();
    ASSERT_TRUE(plugin->create()) << plugin->error();
    ASSERT_EQ(control->serverCount(), 1);
    // connectEditor comes first for a borrowed server; the test below shows that a server of the
    // plug-in's own gets no such call.
    EXPECT_EQ(operationsOf(control, 0, kParameterCalls),
              (Lines{"connectEditor", "setVstControllerInterface", "setVSTHostType", "initialize"}));
    // The getter was handed back to the host.
    const std::vector<TestHost::ComponentFactory::Call> factory = host->components().calls();
    ASSERT_EQ(factory.size(), 2u);
    EXPECT_EQ(factory[0].kind, "create");
    EXPECT_EQ(factory[1].kind, "release");
    EXPECT_EQ(factory[1].component, factory[0].component);

    // Clears the calls made at creation, so the next comparison sees those of terminate alone.
    control->reset();
    ASSERT_TRUE(plugin->terminate());
    EXPECT_EQ(operationsOf(control, 0, kParameterCalls),
              (Lines{"setVstControllerInterface", "disconnectEditor"}));
    // The plug-in disconnected but didn't destroy the server, which belongs to the assistant.
    EXPECT_NE(control->server(0), nullptr);
    ASSERT_TRUE(plugin->unload());
    // The library stays loaded for the assistant, which got the registration back: without the plug-in and
    // the control, the fake keeps its records.
    closeControl();
    // RTLD_NOLOAD gives a handle only when the library is already loaded, so a non-null result
    // proves that someone else still holds it. It also adds a reference, which the dlclose below
    // gives back.
    void* library = dlopen(Platform::Paths::serverLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr);
    if (library)
        dlclose(library);
    openControl();
    ASSERT_NE(control, nullptr);
    // Still one after the control was closed and opened again: the library, and the records in it,
    // stayed loaded throughout.
    EXPECT_EQ(control->serverCount(), 1);

    std::unique_ptr<TestHost::PluginInstance> next = instance();
    ASSERT_TRUE(next->create()) << next->error();
    EXPECT_EQ(control->serverCount(), 1);
    // One and not two, because the reset above removed the first plug-in's connectEditor; this one
    // is the next plug-in's, on the same server.
    EXPECT_EQ(callsOf(control, "connectEditor", 0).size(), 1u);
}

TEST_F(AssistantInHost, ASecondInstanceIsRefusedAndLoadsAServerOfItsOwn)
{
    std::unique_ptr<TestHost::PluginInstance> first = instance();
    ASSERT_TRUE(first->create()) << first->error();
    std::unique_ptr<TestHost::PluginInstance> second = instance();
    ASSERT_TRUE(second->create()) << second->error();
    // Server 0 is the assistant's, lent to the first instance; server 1 is the one the second
    // instance loaded after its refusal.
    ASSERT_EQ(control->serverCount(), 2);
    EXPECT_EQ(operationsOf(control, 1, kParameterCalls),
              (Lines{"setVstControllerInterface", "setVSTHostType", "initialize"}));

    ASSERT_TRUE(second->terminate());
    // Its own server goes with the plug-in's terminate, while the borrowed server 0 stays.
    EXPECT_EQ(control->server(1), nullptr);
    EXPECT_NE(control->server(0), nullptr);
    // The first instance is still connected, and the second had no connection to undo.
    EXPECT_TRUE(callsOf(control, "disconnectEditor").empty());
}

} // namespace
} // namespace assistant_test
