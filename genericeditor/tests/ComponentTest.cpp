#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QRecursiveMutex>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "GenericEditorTestSupport.h"
#include "PluginConnectionStub.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/EditorPrefs.h"
#include "genericeditor/InputOutput.h"
#include "genericeditor/UserInterfaceServer.h"
#include "memapi/AddOnInterface.h"
#include "memapi/IMemAPI.h"
#include "message/CoreModel.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"

namespace ComponentTest
{

using GenericEditorTesting::AddOnTree;
using GenericEditorTesting::FakeFactoryScope;

// While it lives, what is allocated is not reported as a leak by the address sanitizer build.
class LeaksIgnored
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler m_disabler;
#endif
};

CompIMPInitialise* makeComponent()
{
    return new CompIMPInitialise(nullptr, IID_IUnknown, false);
}

TEST(ComponentScanTest, AFolderWithoutAnyAddOnIsScannedFourTimesAndReportedOnce)
{
    AddOnTree tree;
    tree.addFile(QStringLiteral("nofactory.so"), QStringLiteral(GENERICEDITOR_NO_FACTORY_LIBRARY));
    FakeFactoryScope factory;
    testing::internal::CaptureStderr();
    CompIMPInitialise* component = makeComponent();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(4, component->scanPasses());
    EXPECT_TRUE(component->modules().isEmpty());
    EXPECT_EQ(1, TestSupport::occurrences(errors, "nofactory.so"));
    EXPECT_EQ(1, TestSupport::occurrences(errors, "no editor add-on found"));
    component->Release();
}

TEST(ComponentScanTest, SuffixInAnyCaseAndSubfoldersAreLoaded)
{
    AddOnTree tree;
    tree.addFixture(QStringLiteral("A.SO"));
    tree.addFixture(QStringLiteral("a.so.bak"));
    tree.addFixture(QStringLiteral("sub/b.so"));
    FakeFactoryScope factory;
    CompIMPInitialise* component = makeComponent();
    EXPECT_EQ(1, component->scanPasses());
    ASSERT_EQ(2, component->modules().size());
    EXPECT_TRUE(component->modules()[0]->library->fileName().endsWith(QStringLiteral("/Plugins/A.SO")));
    EXPECT_TRUE(component->modules()[0]->folder.path().endsWith(QStringLiteral("/Tarnlow AB/Plugins")));
    EXPECT_TRUE(component->modules()[1]->library->fileName().endsWith(QStringLiteral("/Plugins/sub/b.so")));
    EXPECT_TRUE(component->modules()[1]->folder.path().endsWith(QStringLiteral("/Plugins/sub")));
    // Class ids stay null until the menus are built.
    EXPECT_TRUE(component->modules()[0]->classId.isNull());
    component->Release();
}

TEST(ComponentScanTest, LibrariesThatAreNoAddOnsAreSkippedAndEachReported)
{
    struct Case
    {
        const char* file;
        const char* why;
    };
    const Case cases[] = {{"nullfactory.so", "answered null"},
                          {"text.so", "cannot be loaded"},
                          {"foreign.so", "does not answer the add-on interface"}};
    AddOnTree tree;
    tree.addFixture(QStringLiteral("nullfactory.so"), QStringLiteral("null\n"));
    tree.addText(QStringLiteral("text.so"), "this is no library\n");
    tree.addFixture(QStringLiteral("foreign.so"), QStringLiteral("foreign\n"));
    tree.addFixture(QStringLiteral("good.so"));
    FakeFactoryScope factory;
    testing::internal::CaptureStderr();
    CompIMPInitialise* component = makeComponent();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(1, component->modules().size());
    EXPECT_TRUE(component->modules()[0]->library->fileName().endsWith(QStringLiteral("good.so")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(1, TestSupport::occurrences(errors, c.file));
        EXPECT_NE(std::string::npos, errors.find(c.why));
    }
    component->Release();
}

class ComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tree.addFixture(QStringLiteral("editor.so")); }
    AddOnTree m_tree;
    FakeFactoryScope m_factory;
};

TEST_F(ComponentTest, TheFactoryFunctionMakesTheViewAndTheComponentByTypeOnly)
{
    const CFUUIDBytes page = PlatformCom::uuid("B196B28D-BAB4-101A-B69C-00AA00341D07");
    const CFUUIDBytes initialise = PlatformCom::uuid("0958ECA1-6709-4267-9696-33D56FEC4F6A");
    const CFUUIDBytes other = PlatformCom::uuid("0958ECA3-6709-4267-9696-33D56FEC4F6A");

    auto* view =
        static_cast<IPropertyPage*>(MacLoaderFactory(nullptr, CFUUIDCreateFromUUIDBytes(nullptr, page)));
    ASSERT_NE(nullptr, view);
    void* asked = nullptr;
    EXPECT_EQ(S_OK, view->QueryInterface(page, &asked));
    EXPECT_EQ(static_cast<void*>(view), asked);
    view->Release();
    EXPECT_EQ(0u, view->Release());

    auto* component = static_cast<IMPInitialise*>(
        MacLoaderFactory(nullptr, CFUUIDCreateFromUUIDBytes(nullptr, initialise)));
    ASSERT_NE(nullptr, component);
    EXPECT_NE(nullptr, dynamic_cast<CompIMPInitialise*>(component));
    asked = reinterpret_cast<void*>(1);
    // An interface none of the component's sub-objects answers (the stream's).
    const CFUUIDBytes unknown = PlatformCom::uuid("0000000C-0000-0000-C000-000000000046");
    EXPECT_EQ(static_cast<HRESULT>(0x80000004u), component->QueryInterface(unknown, &asked));
    EXPECT_EQ(nullptr, asked);
    EXPECT_EQ(S_OK, component->QueryInterface(IID_IUnknown, &asked));
    EXPECT_EQ(1u, component->Release());
    EXPECT_EQ(0u, component->Release());

    EXPECT_EQ(nullptr, MacLoaderFactory(nullptr, CFUUIDCreateFromUUIDBytes(nullptr, other)));
}

TEST_F(ComponentTest, ASecondCreateMemAPIKeepsTheFirst)
{
    CompIMPInitialise* component = makeComponent();
    EXPECT_EQ(nullptr, component->memApi());
    EXPECT_EQ(S_OK, component->createMemAPI());
    IMemAPI* first = component->memApi();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(S_OK, component->createMemAPI());
    EXPECT_EQ(first, component->memApi());
    component->Release();
}

TEST_F(ComponentTest, ConnectingWithoutAMemoryAPIFailsAndInitialisesNothing)
{
    CompIMPInitialise* component = makeComponent();
    EXPECT_EQ(static_cast<HRESULT>(0x80000008u), component->VST_MPConnect());
    EXPECT_EQ(0, GenericEditorTesting::counters(component, 0)->initializes);
    // The add-ons were not marked: the connect after createMemAPI initialises them.
    component->createMemAPI();
    EXPECT_EQ(S_OK, component->VST_MPConnect());
    EXPECT_EQ(1, GenericEditorTesting::counters(component, 0)->initializes);
    component->Release();
}

TEST_F(ComponentTest, ConnectingTwiceAssociatesAndInitialisesOnce)
{
    CompIMPInitialise* component = makeComponent();
    ASSERT_EQ(S_OK, component->createMemAPI());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    EXPECT_EQ(1, GenericEditorTesting::counters(component, 0)->initializes);
    auto* api = FakeFactoryScope::lastMade;
    ASSERT_NE(nullptr, api);
    // One port object per index, made once, with the preferences and the client services.
    ASSERT_EQ(2, api->associations.size());
    for (int index = 0; index < 2; ++index)
    {
        EXPECT_EQ(index, api->associations[index].index);
        ASSERT_NE(nullptr, component->inputOutput(index));
        EXPECT_EQ(component, component->inputOutput(index)->owner());
        EXPECT_EQ(static_cast<TMIDIProxyInOut*>(component->inputOutput(index)),
                  api->associations[index].proxy);
        EXPECT_EQ(static_cast<IPrefsQuery*>(component->prefs()), api->associations[index].prefs);
        EXPECT_EQ(static_cast<IClientServices*>(component->ui()), api->associations[index].services);
    }
    EXPECT_EQ(nullptr, component->inputOutput(2));
    EXPECT_EQ(nullptr, component->inputOutput(-1));
    component->Release();
}

TEST_F(ComponentTest, AFinalReleaseDuringAModalDialogCancelsItAndEndsOnTheNextTurn)
{
    CompIMPInitialise* component = makeComponent();
    const int uses = CompIMPInitialise::InstanceCount();
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(
        GenericEditorTesting::spinUntil([&] { return QApplication::activeModalWidget() == &dialog; }));
    EXPECT_EQ(0u, component->Release());
    // Not yet destroyed: the component still holds its use of the application server.
    EXPECT_EQ(uses, CompIMPInitialise::InstanceCount());
    ASSERT_TRUE(
        GenericEditorTesting::spinUntil([&] { return CompIMPInitialise::InstanceCount() == uses - 1; }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QDialog::Rejected, dialog.result());
}

// A component whose teardown proper has not run, as after its last release: only the object ends.
CompIMPInitialise* makeBareComponent()
{
    // The parts the teardown would have ended stay with the process.
    [[maybe_unused]] LeaksIgnored ignored;
    CompIMPInitialise* component = makeComponent();
    component->refCount = 0;
    return component;
}

// When another thread holds the component's mutex, the end waits until that thread lets it go instead of
// deleting the component under the holder. The holder lets go once the end has been called and has not come
// for a while; an end that does not wait comes at once and is seen.
TEST_F(ComponentTest, ItsEndWaitsForAnotherThreadThatHoldsItsMutex)
{
    CompIMPInitialise* component = makeBareComponent();
    const auto mutex = component->mutex();
    std::promise<void> holding;
    std::promise<void> ending;
    std::promise<void> ended;
    std::shared_future<void> endedSeen = ended.get_future().share();
    std::atomic<bool> endedWhileHeld{false};
    std::thread holder(
        [&]
        {
            mutex->lock();
            holding.set_value();
            ending.get_future().wait();
            endedWhileHeld = endedSeen.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
            mutex->unlock();
        });
    holding.get_future().wait();
    ending.set_value();
    component->deleteSelf();
    ended.set_value();
    holder.join();
    EXPECT_FALSE(endedWhileHeld.load()) << "the component ended while another thread held its mutex";
    CompIMPInitialise::TerminateFramework();
}

// A thread that took the component's mutex before the end still locks and unlocks it after the component
// has gone: the mutex outlives the component for as long as any holder keeps it.
TEST_F(ComponentTest, ItsMutexOutlivesTheComponentForAThreadThatKeepsIt)
{
    CompIMPInitialise* component = makeBareComponent();
    const auto mutex = component->mutex();
    component->deleteSelf();
#if defined(__SANITIZE_ADDRESS__)
    // Qt's own code is not instrumented: a mutex freed under the holder is seen here.
    ASSERT_FALSE(__asan_address_is_poisoned(&*mutex)) << "the mutex went with the component";
#endif
    std::thread late(
        [mutex]
        {
            mutex->lock();
            mutex->unlock();
        });
    late.join();
    CompIMPInitialise::TerminateFramework();
}

// A call posted at the component's end runs on a later turn of the event loop, by when the plug-in may have
// closed the library the call's code is in (a segmentation fault in the dispatch of the posted event, seen in
// a fixture). A library kept by keepModuleLoaded stays loaded when its last handle closes; a copy of the same
// library not kept is unloaded by the same close.
TEST(ModuleKeepingTest, AKeptLibraryStaysLoadedWhenItsLastHandleClosesAndAnotherIsUnloaded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kept = folder.filePath(QStringLiteral("kept.so"));
    const QString notKept = folder.filePath(QStringLiteral("not-kept.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GENERICEDITOR_FIXTURE_ADDON), kept));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GENERICEDITOR_FIXTURE_ADDON), notKept));
    struct Row
    {
        QString path;
        bool keep;
    };
    for (const Row& row : {Row{notKept, false}, Row{kept, true}})
    {
        SCOPED_TRACE(row.path.toStdString());
        const QByteArray path = QFile::encodeName(row.path);
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, handle) << dlerror();
        void* code = dlsym(handle, "r7q_factory");
        ASSERT_NE(nullptr, code);
        if (row.keep)
            CompIMPInitialise::keepModuleLoaded(code);
        dlclose(handle);
        void* still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(row.keep, still != nullptr);
        if (still)
            dlclose(still);
    }
}

} // namespace ComponentTest

namespace ComponentTest
{

TEST(FrameworkTest, TheDeferredFrameworkEndWaitsAtMostTwoTurnsOfARunningLoop)
{
    CompIMPInitialise::InitializeFramework();
    const int uses = CompIMPInitialise::InstanceCount();
    QEventLoop loop;
    QTimer::singleShot(0,
                       [] {
                           CAppServer::postMarshallEvent(
                               new TMarshallEvent(nullptr, &CompIMPInitialise::doTerminateFramework, 1));
                       });
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &loop,
                     [&]
                     {
                         if (CompIMPInitialise::InstanceCount() == uses - 1)
                             loop.quit();
                     });
    stop.start(5);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    // The loop keeps running: the framework is released anyway.
    loop.exec();
    EXPECT_EQ(uses - 1, CompIMPInitialise::InstanceCount());
}

} // namespace ComponentTest

namespace ComponentTest
{

TEST(ProductMemoryApiTest, TheComponentMakesConnectsAndEndsTheProductMemoryApi)
{
    // The staged install tree; the product memory API comes from its factory.
    testing::internal::CaptureStderr();
    CompIMPInitialise* component = makeComponent();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(S_OK, component->createMemAPI());
    IMemAPI* api = component->memApi();
    ASSERT_NE(nullptr, api);
    EXPECT_EQ(2, api->MAPI_proxiesNeeded());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    EXPECT_EQ(static_cast<IClientServices*>(component->ui()), api->MAPI_cs());
    EXPECT_EQ(static_cast<TMIDIProxyInOut*>(component->inputOutput(0)), api->MAPI_ioProxy(0));
    EXPECT_EQ(static_cast<TMIDIProxyInOut*>(component->inputOutput(1)), api->MAPI_ioProxy(1));
    EXPECT_EQ(static_cast<IPrefsQuery*>(component->prefs()), api->MAPI_prefs());
    const int uses = CompIMPInitialise::InstanceCount();
    EXPECT_EQ(0u, component->Release());
    EXPECT_EQ(uses - 1, CompIMPInitialise::InstanceCount());
}

} // namespace ComponentTest

namespace ComponentTest
{

// The component's end while the instrument sends: the memory API's receive workers read the preferences for
// every message they take, so they end, and the memory API with them, before the preferences go. (The thread
// sanitizer build shows the order; every build, that the end completes.)
TEST(ProductMemoryApiTest, TearingTheComponentDownWhileTheInstrumentSendsEndsTheWorkersBeforeThePreferences)
{
    ASSERT_TRUE(Platform::MidiLoopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
    SimInstrument::Settings settings;
    // A heartbeat every millisecond: the pre-worker reads the preferences for each one.
    settings.heartbeatInterval = std::chrono::milliseconds(1);
    SimInstrument::Instrument instrument(settings);
    ASSERT_TRUE(instrument.plugged());

    testing::internal::CaptureStderr();
    CompIMPInitialise* component = makeComponent();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(S_OK, component->createMemAPI());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    auto* api = dynamic_cast<R7QIMemAPI*>(component->memApi());
    ASSERT_NE(nullptr, api);
    // As in the standalone program: the ports are the instrument's, found on the MIDI layer.
    GenericEditorTesting::PluginConnectionStub standalone;
    standalone.hostType = VSTHostType::kStandaloneHost;
    api->MAPI_setVSTConnectInterface(&standalone);
    api->MAPI_reflectionMidiAudioPortPreferences(true);
    ASSERT_TRUE(GenericEditorTesting::spinUntil(
        [&] { return api->MAPI_getIndParam(220, 4, 0, false, nullptr) >= 1; }, 30000))
        << "the instrument is never heard";
    // Heard; the synchronisation that follows would make it online.
    ASSERT_EQ(0, api->MAPI_setIndParam(220, 4, 0, 2, 0xFFFFFFFFu, IMemAPI::ePostUpdate));

    // Part 1's volume turned on the instrument's panel, again and again, until the component has gone.
    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread knob(
        [&]
        {
            for (unsigned char value = 0; !stop; value = static_cast<unsigned char>((value + 1) % 128))
            {
                instrument.panel(
                    [value](CMA::Assistant& core)
                    { (void)core.getCoreModel().multi()->part(0)->param8.set(value, 11, true); });
                ++turns;
            }
        });
    int seen = api->MAPI_getIndParam(50, 12, 0, false, nullptr);
    int changes = 0;
    const bool heard = GenericEditorTesting::spinUntil(
        [&]
        {
            const int now = api->MAPI_getIndParam(50, 12, 0, false, nullptr);
            changes += now != seen;
            seen = now;
            return changes >= 5;
        },
        30000);
    EXPECT_TRUE(heard) << "the instrument's changes do not reach the editor";

    api->MAPI_setVSTConnectInterface(nullptr);
    const int uses = CompIMPInitialise::InstanceCount();
    EXPECT_EQ(0u, component->Release());
    EXPECT_EQ(uses - 1, CompIMPInitialise::InstanceCount()) << "the component did not end";
    const int turnsAtTheEnd = turns.load();
    EXPECT_TRUE(GenericEditorTesting::spinUntil([&] { return turns >= turnsAtTheEnd + 5; }));
    stop = true;
    knob.join();
}

} // namespace ComponentTest
