// The content module's entry points, taken from the built library as a module loader takes them.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../content/contsrv/tests/ServerTestSupport.h"
#include "CommandTestSupport.h"
#include "contsrv/ContentTypes.h"
#include "station/ModuleEntry.h"
#include "station/StationServer.h"

namespace module_entry_test
{

using namespace ContSrv;
using StationTest::ScopedVariable;

namespace
{

using InitEntry = StationServer* (*)(int, char**, void**);
using FinEntry = void (*)(StationServer*);

// The pointers refer to the strings of the by-value parameter, which live until the call has
// returned. No null pointer closes the array, so the count is the only bound the reader has.
ModuleOptions optionsOf(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    return readModuleOptions(static_cast<int>(argv.size()), argv.data());
}

// The library file this test links, opened again by path as a module loader opens it.
struct Module
{
    // dladdr names the file that holds readModuleOptions, and dlopen on that path gives a handle
    // to the library already in the process. Whatever fails leaves its member null, so a test must
    // check handle, init and fin before it calls through them.
    Module()
    {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&readModuleOptions), &info) != 0 && info.dli_fname != nullptr)
            handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
        {
            init = reinterpret_cast<InitEntry>(::dlsym(handle, "libkrvappcs_init"));
            fin = reinterpret_cast<FinEntry>(::dlsym(handle, "libkrvappcs_fin"));
        }
    }
    ~Module()
    {
        // Gives back the reference that dlopen took. A server made through init must have gone
        // through fin before this.
        if (handle != nullptr)
            ::dlclose(handle);
    }
    void* handle = nullptr;
    InitEntry init = nullptr;
    FinEntry fin = nullptr;
};

} // namespace

TEST(ModuleEntry, OptionsAreWholeArgumentsAndTheLastKeyboardOptionWins)
{
    struct Row
    {
        std::vector<std::string> arguments;
        bool startLocal;
        unsigned char keyboardType;
    };
    // Type 1 is the default, --pelk selects 0 and --dorn goes back to 1. Near misses such as
    // "--start-localx", "--pelk=1" and "-pelk" must change nothing, and unknown arguments are
    // passed over.
    const Row rows[] = {
        {{"module"}, false, 1},
        {{"module", "--dorn", "--pelk"}, false, 0},
        {{"module", "--pelk", "--dorn"}, false, 1},
        {{"--pelk"}, false, 0}, // argv[0] counts too
        {{"module", "--start-local"}, true, 1},
        {{"module", "--start-localx", "--pelk=1", "-pelk"}, false, 1},
        {{"module", "--pelk", "--start-local", "other"}, true, 0},
    };
    for (const Row& row : rows)
    {
        const ModuleOptions options = optionsOf(row.arguments);
        EXPECT_EQ(options.startLocal, row.startLocal) << row.arguments.back();
        EXPECT_EQ(options.keyboardType, row.keyboardType) << row.arguments.back();
    }
}

TEST(ModuleEntry, DirectoriesComeFromTheEnvironmentOrTheUsersDataFolder)
{
    {
        // The inner block ends the first pair of variables before the same names are unset below,
        // so that the two settings nest properly when the old values are put back.
        ScopedVariable user("FERRULE_EDITOR_USER", "/data/user");
        ScopedVariable preset("FERRULE_EDITOR_PRESET", "/data/preset");
        const ModuleOptions options = optionsOf({"module"});
        EXPECT_EQ(options.userDirectory, "/data/user");
        EXPECT_EQ(options.presetDirectory, "/data/preset");
    }
    ScopedVariable user("FERRULE_EDITOR_USER", nullptr);
    ScopedVariable preset("FERRULE_EDITOR_PRESET", nullptr);
    {
        ScopedVariable xdg("XDG_DATA_HOME", "/xdg");
        const ModuleOptions options = optionsOf({"module"});
        EXPECT_EQ(options.userDirectory, "/xdg/tarnlow-editor");
        EXPECT_EQ(options.presetDirectory, "/usr/share/korvel");
    }
    // A relative XDG_DATA_HOME is ignored, and the folder is built from HOME with .local/share
    // instead.
    ScopedVariable xdg("XDG_DATA_HOME", "relative");
    ScopedVariable home("HOME", "/home/ann");
    EXPECT_EQ(optionsOf({"module"}).userDirectory, "/home/ann/.local/share/tarnlow-editor");
}

TEST(ModuleEntry, TheLoadedModuleStartsAndStopsAServerWithTheModulesSizes)
{
    ContSrvTest::prepareEventService();
    Module module;
    ASSERT_NE(module.handle, nullptr) << ::dlerror();
    ASSERT_NE(module.init, nullptr);
    ASSERT_NE(module.fin, nullptr);
    // Stopping no server must be harmless, so a loader may call this after a failed init.
    module.fin(nullptr);

    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/station-module-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/user/contents/current");
    std::filesystem::create_directories(root + "/preset/contents");
    // The temporary string may die at once, because setenv copies the value and ScopedVariable
    // keeps a pointer to the name only.
    ScopedVariable user("FERRULE_EDITOR_USER", (root + "/user").c_str());
    ScopedVariable preset("FERRULE_EDITOR_PRESET", (root + "/preset").c_str());

    struct Row
    {
        std::vector<std::string> arguments;
        bool local;
        std::uint8_t clavier;
    };
    // The content service's own default keyboard type, as a server built with type 1 keeps it.
    std::uint8_t defaultClavier = 0xFF;
    {
        // The manager is handed over in slot 4 of the table. It is declared before the server is
        // made and outlives it, since fin runs before the block ends.
        EvtSrv::EventPortManager manager;
        void* table[5] = {nullptr, nullptr, nullptr, nullptr, &manager};
        std::vector<std::string> none = {"module"};
        char* argv[] = {none[0].data()};
        StationServer* server = module.init(1, argv, table);
        ASSERT_NE(server, nullptr);
        (void)server->getClavierType(defaultClavier);
        module.fin(server);
    }
    // In the second row --dorn comes last and gives type 1, which leaves the service's own default
    // in place. That is why the row expects the value read above and not a fixed number.
    const Row rows[] = {
        {{"module", "--pelk", "--start-local"}, true, 0},
        {{"module", "--pelk", "--dorn"}, false, defaultClavier},
    };
    for (const Row& row : rows)
    {
        EvtSrv::EventPortManager manager;
        void* table[6] = {nullptr, nullptr, nullptr, nullptr, &manager, nullptr};
        std::vector<std::string> arguments = row.arguments;
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        StationServer* server = module.init(static_cast<int>(argv.size()), argv.data(), table);
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->getSizeTable().userRemoteSum, 50u);
        EXPECT_EQ(server->getSizeTable().userPerformanceSum, 512u);
        EXPECT_EQ(server->getSizeTable().userWaveformSum, 1u);
        // rfind with position 0 can match only at the very start, so this asks whether the path
        // begins with the user directory.
        EXPECT_EQ(server->getWorkDirectoryPath().rfind(root + "/user", 0), 0u)
            << server->getWorkDirectoryPath();
        std::string presetPath;
        (void)server->getPresetDirectory(presetPath);
        EXPECT_EQ(presetPath.rfind(root + "/preset", 0), 0u) << presetPath;
        // The start value is neither keyboard type 0 nor 1, so the first row, which expects 0,
        // fails if the call writes nothing.
        std::uint8_t clavier = 0xFF;
        (void)server->getClavierType(clavier);
        EXPECT_EQ(clavier, row.clavier);
        {
            // A published model has the carriers of its port; a local one is reached in the process only.
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            // The surrounding block holds the manager's mutex only while the model is looked at,
            // and releases it before fin shuts the server down.
            ASSERT_NE(server->getModel(), nullptr);
            EXPECT_EQ(server->getModel()->getCarriers().empty(), row.local);
        }
        EXPECT_TRUE(server->getStorage().startsCommands());
        module.fin(server);
    }

    // Without a table there is no event port manager to use, and init must answer with null.
    EXPECT_EQ(module.init(0, nullptr, nullptr), nullptr);
    std::error_code ignored;
    // The overload with an error code does not throw, so a leftover directory cannot fail the
    // test.
    std::filesystem::remove_all(root, ignored);
}

} // namespace module_entry_test
