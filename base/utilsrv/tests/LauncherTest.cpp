// The launcher: loaders, application invokers, launcher managers and the starter's threads.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/PortFinder.h"
#include "utilsrv/Launcher.h"

namespace launcher_test
{

namespace
{

using namespace UtilSrv;

// Built by the tests' CMake file as "<name>.so" in the library folder.
constexpr const char* FixtureName = "tarnlow_launcher_fixture_app_whose_name_takes_all_63_characters";
constexpr const char* BareName = "tarnlow_launcher_bare";

struct EditorEnvironment
{
    EditorEnvironment() { EvtTest::editorEnvironment(env); }
    EvtTest::ScopedEnv env;
};

class ErrorCapture
{
public:
    ErrorCapture() { ::testing::internal::CaptureStderr(); }
    // Ends the capture even when a failed assertion leaves the test early; otherwise the next
    // capture would meet one still active.
    ~ErrorCapture() { text(); }
    const std::string& text()
    {
        // The captured text can be fetched only once, and fetching it ends the capture. Later
        // calls get the kept copy, and nothing printed after the first call is in it.
        if (!done)
            captured = ::testing::internal::GetCapturedStderr();
        done = true;
        return captured;
    }

private:
    bool done = false;
    std::string captured;
};

class Launcher : public ::testing::Test
{
protected:
    EditorEnvironment environment;
    // Writable arrays, because the invokers take their arguments as char**, as main does.
    char argument0[8] = "first";
    char argument1[8] = "second";
    char* arguments[2] = {argument0, argument1};
};

TEST_F(Launcher, EachManagerAddsItsNumberToThePortManagersIdentity)
{
    const std::string identity = EvtSrv::EventPortManager(EvtSrv::ConBehave_Default).getIdentity();
    // The counter goes on from manager to manager, so its next value is read here instead of
    // assumed. If it is 4, the two identities end in "4-" and "5-".
    const unsigned int next = LauncherApplicationManager::peekUniqueIdCounter();
    LauncherApplicationManager first(EvtSrv::ConBehave_Default);
    LauncherApplicationManager second(EvtSrv::ConBehave_Default);
    EXPECT_EQ(first.getEventPortManager()->getIdentity(), identity + std::to_string(next) + "-");
    EXPECT_EQ(second.getEventPortManager()->getIdentity(), identity + std::to_string(next + 1) + "-");

    second.setPortName("Port_Sequencer");
    // A port name replaces the whole identity, number included, instead of being added to it.
    EXPECT_EQ(second.getEventPortManager()->getIdentity(), "Port_Sequencer");
    // Client names the port manager makes up start with its identity.
    EvtSrv::EventPort server(second.getEventPortManager());
    EvtSrv::EventPort client(second.getEventPortManager());
    ASSERT_EQ(server.makePublic("server"), EvtSrv::EvtRes_Success);
    ASSERT_EQ(client.connect("server", nullptr, nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    // The client connected without a name, so it was given the identity followed by a 0.
    EXPECT_STREQ(server.getClientPortName(0u), "Port_Sequencer0");
}

TEST_F(Launcher, ADynamicInvokerOpensItsLibraryFromTheLibraryFolderAndCallsItsEntries)
{
    // 63 characters are used of a longer name.
    const std::string longName = std::string(FixtureName) + "_and_more";
    LauncherApplicationManager manager(EvtSrv::ConBehave_Default);
    auto* invoker = new LauncherDynamicAppInvoker(longName.c_str(), 2, arguments);
    manager.addAppInvoker(invoker);
    EXPECT_TRUE(invoker->isOpen());
    // The name is cut before the suffix is added: "_and_more" is lost, and "_init" follows the 63
    // kept characters in full.
    EXPECT_EQ(std::string(invoker->addName("_init", false)), std::string(FixtureName) + "_init");
    EXPECT_EQ(LauncherDynamicAppInvoker::getLibraryFolder().back(), '/');

    manager.invokeInit();
    EXPECT_NE(invoker->getHandle(), nullptr);
    // Compares addresses: the library's start entry saw the caller's own string, not a copy. The
    // count below comes from a table inside the library, so it is compared as text.
    EXPECT_EQ(manager.getExtensionLibrary("fixture-init"), argument0) << "the arguments are handed on";
    EXPECT_STREQ(manager.getExtensionLibrary("fixture-argc"), "2");
    EXPECT_EQ(manager.getApplications().size(), 1u);

    manager.invokeFin();
    EXPECT_STREQ(manager.getExtensionLibrary("fixture-fin"), "done");
    // The library's end entry deletes the application, and that takes it out of the manager's
    // list.
    EXPECT_TRUE(manager.getApplications().empty());
}

TEST_F(Launcher, AMissingLibraryOrEntryIsReportedNotCalled)
{
    ErrorCapture errors;
    LauncherApplicationManager manager(EvtSrv::ConBehave_Default);
    LauncherDynamicAppInvoker absent("tarnlow_launcher_absent", 0, nullptr);
    EXPECT_FALSE(absent.isOpen());
    // The manager gets no application here. A null handle is the answer both for a library that
    // did not open and, further down, for a missing start entry.
    EXPECT_EQ(absent.init(&manager), nullptr);
    absent.fin();

    LauncherDynamicAppInvoker bare(BareName, 0, nullptr);
    ASSERT_TRUE(bare.isOpen());
    EXPECT_EQ(bare.init(&manager), nullptr);
    bare.fin();
    // The end entry exists but is not called for an application that never started.
    void* library =
        dlopen((LauncherDynamicAppInvoker::getLibraryFolder() + BareName + ".so").c_str(), RTLD_LAZY);
    ASSERT_NE(library, nullptr);
    // The invoker still has this library open, so dlopen gave a further reference to the same
    // loaded copy. The counter read here is therefore the one that its fin() would have raised.
    EXPECT_EQ(*static_cast<int*>(dlsym(library, "tarnlow_launcher_bare_fin_calls")), 0);
    dlclose(library);

    // Fetching the text ends the capture, so this must come after the calls whose messages are
    // checked.
    const std::string& text = errors.text();
    // The search stops at the opening bracket, since the error text after it comes from the system
    // and may differ.
    EXPECT_NE(text.find("DLLoader failed to open library [" + LauncherDynamicAppInvoker::getLibraryFolder() +
                        "tarnlow_launcher_absent.so] / error ["),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DLLoader failed to get function [tarnlow_launcher_bare_init] / error ["),
              std::string::npos)
        << text;
}

TEST_F(Launcher, ANameThatCouldLeaveTheLibraryFolderIsRefused)
{
    ErrorCapture errors;
    LauncherDynamicAppInvoker climbing("../lib/tarnlow_launcher_bare", 0, nullptr);
    EXPECT_FALSE(climbing.isOpen());
    // The message tells a refused name from a failed opening, which would also leave the invoker
    // closed.
    EXPECT_NE(errors.text().find("refused application name [../lib/tarnlow_launcher_bare]"),
              std::string::npos);
}

void* staticInit(int argc, char** argv, ApplicationManager* manager)
{
    // Registers the last argument it is given, so the test can see where the list was cut.
    manager->registerExtensionLibrary("static-last", argc > 0 ? argv[argc - 1] : "");
    // The manager itself serves as the handle, which lets staticFin() get back to it without a
    // global variable.
    return manager;
}

void staticFin(void* handle)
{
    // Only the presence of this name matters to the test, not its value.
    static_cast<ApplicationManager*>(handle)->registerExtensionLibrary("static-fin", "");
}

TEST_F(Launcher, AStaticInvokerKeepsAtMostSixteenArguments)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 17; ++i)
        texts.push_back("arg" + std::to_string(i));
    // Pointers are taken only once all the texts are in place: a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<char*> many;
    for (std::string& text : texts)
        many.push_back(text.data());

    ErrorCapture errors;
    LauncherApplicationManager manager(EvtSrv::ConBehave_Default);
    LauncherStaticAppInvoker invoker("static", 17, many.data(), staticInit, staticFin);
    EXPECT_EQ(invoker.getArgumentCount(), 16);
    // Of arg0 to arg16 the first sixteen are kept, so index 15 holds "arg15" and index 16 the null
    // that ends the list, as in main's argv.
    EXPECT_EQ(invoker.getArguments()[16], nullptr);
    EXPECT_EQ(invoker.init(&manager), &manager);
    EXPECT_STREQ(manager.getExtensionLibrary("static-last"), "arg15");
    invoker.fin();
    EXPECT_NE(manager.getExtensionLibrary("static-fin"), nullptr);
    EXPECT_NE(errors.text().find("only the first 16 are kept"), std::string::npos);
}

// Writes down, in one list for all managers, when its loop ended.
class NotedManager : public LauncherApplicationManager
{
public:
    NotedManager(std::vector<std::string>& ends, std::mutex& lock, std::string name)
        : LauncherApplicationManager(EvtSrv::ConBehave_Default), ends(ends), lock(lock), name(std::move(name))
    {
    }
    // The library's end entry registers "fixture-fin" with its manager, so finding that name tells
    // that the application was already ended. The lock is needed because the managers run in
    // threads of their own and share one list.
    void notifyExitLoop() override
    {
        std::lock_guard<std::mutex> hold(lock);
        ends.push_back(name + (getExtensionLibrary("fixture-fin") ? " after fin" : " before fin"));
    }

private:
    std::vector<std::string>& ends;
    std::mutex& lock;
    std::string name;
};

TEST_F(Launcher, TheStarterRunsEachManagerInAThreadAndStopsThemLastFirst)
{
    std::vector<std::string> ends;
    std::mutex lock;
    NotedManager first(ends, lock, "first");
    NotedManager second(ends, lock, "second");
    first.addAppInvoker(new LauncherDynamicAppInvoker(FixtureName, 1, arguments));
    second.addAppInvoker(new LauncherDynamicAppInvoker(FixtureName, 1, arguments));
    second.setLoopPeriod(2);
    {
        // Declared before the starter and so destroyed after it: the port finders run code from
        // this library, which must stay loaded until the starter has given them back.
        PortFinderLoader loader(
            (LauncherDynamicAppInvoker::getLibraryFolder() + FixtureName + ".so").c_str());
        ASSERT_TRUE(loader.isOpen());
        LauncherStarter starter({&first, &second}, &loader);
        ASSERT_NE(first.getPortFinder(), nullptr);
        // Constructing the starter is enough to give each manager a port finder of its own and to
        // enter it with the port manager, under the kind that the finder reports.
        EXPECT_EQ(first.getEventPortManager()->getPortFinder(EvtSrv::CarrierKind_Socket),
                  first.getPortFinder());
        EXPECT_NE(second.getPortFinder(), first.getPortFinder());

        starter.loop();
        {
            // The applications were started before the threads: their loops keep going until told to end.
            std::lock_guard<std::recursive_mutex> hold(first.getEventPortManager()->mutex);
            // Read under the port manager's mutex, because the manager's thread is already running
            // its loop.
            EXPECT_EQ(first.getExtensionLibrary("fixture-init"), argument0);
            EXPECT_EQ(first.getApplications().size(), 1u);
        }
        starter.exitLoop();
        // `ends` is read without its lock, which relies on exitLoop() returning only after both
        // threads have written their entry.
        EXPECT_EQ(ends, (std::vector<std::string>{"second after fin", "first after fin"}));
        EXPECT_TRUE(first.getApplications().empty());
        EXPECT_FALSE(first.isRunning());
    }
    // The starter's end took the port finders out again.
    EXPECT_EQ(first.getPortFinder(), nullptr);
    // The managers live on after the starter, so neither may keep a pointer to a finder that has
    // been destroyed.
    EXPECT_EQ(first.getEventPortManager()->getPortFinder(EvtSrv::CarrierKind_Socket), nullptr);
}

} // namespace

} // namespace launcher_test
