/*
 * Checks the path functions against literal strings and the library loader against a fixture
 * add-on. The path tests set environment variables and call the functions afterwards, which works
 * because these read the environment on each call. The loader tests take the add-on's path from
 * the same functions, so they need the staged tree as root. Failure tests capture stderr and count
 * the reports as well as checking for null.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/paths/DynamicLibrary.h"
#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "platform/testsupport/FixtureInterfaces.h"

namespace install_paths_test
{

namespace
{

namespace Paths = Platform::Paths;
using TestSupport::occurrences;
using TestSupport::ScopedEnvironment;

struct PathRow
{
    const char* name;
    // Holds the function, not its result: it is called in the test body, after TARNLOW_ROOT is
    // set.
    std::function<std::string()> path;
    const char* expected;
};

class InstallPlace : public testing::TestWithParam<PathRow>
{
};

TEST_P(InstallPlace, LiesUnderTheRootGiven)
{
    // With or without the closing slash the root must give the same path, as folder() leaves
    // exactly one.
    for (const char* root : {"/tmp/r", "/tmp/r/"})
    {
        ScopedEnvironment environment("TARNLOW_ROOT", root);
        EXPECT_EQ(GetParam().path(), GetParam().expected) << "root " << root;
    }
}

// googletest builds the test names from the strings the last argument returns, so each row's name
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallPlace,
    testing::Values(
        PathRow{"Server", Paths::serverLibrary,
                "/tmp/r/lib/korvel-vst/Tarnlow AB/libvst_tarnlow_vstserver.so.1"},
        PathRow{"SupportFolder", Paths::supportFolder, "/tmp/r/lib/korvel-vst/Tarnlow AB/"},
        PathRow{"AddOns", Paths::addOnFolder, "/tmp/r/lib/korvel-vst/Tarnlow AB/Plugins/"},
        PathRow{"PluginBundle", Paths::pluginBundle, "/tmp/r/lib/vst3/Korvel/Tarnlow AB.vst3/"},
        PathRow{"PluginBinary", Paths::pluginBinary,
                "/tmp/r/lib/vst3/Korvel/Tarnlow AB.vst3/Contents/x86_64-linux/Tarnlow AB.so"},
        PathRow{"AssistantBundle", Paths::assistantBundle,
                "/tmp/r/lib/korvel-vst/Tarnlow AB/tarnlow_vst_assistant.vst3/"},
        PathRow{"AssistantBinary", Paths::assistantBinary,
                "/tmp/r/lib/korvel-vst/Tarnlow AB/tarnlow_vst_assistant.vst3/Contents/x86_64-linux/"
                "tarnlow_vst_assistant.so"},
        PathRow{"Standalone", Paths::standaloneProgram, "/tmp/r/bin/tarnlow_standalone"},
        PathRow{"DesktopEntry", Paths::desktopEntry, "/tmp/r/share/applications/tarnlow_standalone.desktop"},
        PathRow{"Resources", Paths::resourceFolder, "/tmp/r/share/korvel-vst/Tarnlow AB/"},
        PathRow{"SystemPresets", Paths::systemPresetRoot, "/tmp/r/share/vst3/presets/"}),
    [](const testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

TEST(UserFolders, FollowHomeAndTheConfigurationVariable)
{
    ScopedEnvironment home("HOME", "/home/player");
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(Paths::userPresetRoot(), "/home/player/.vst3/presets/");
        EXPECT_EQ(Paths::settingsFolder(), "/home/player/.config/");
    }
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/var/cfg");
        EXPECT_EQ(Paths::settingsFolder(), "/var/cfg/");
    }
    {
        // A relative value must lose to HOME/.config/ instead of becoming "cfg/".
        ScopedEnvironment config("XDG_CONFIG_HOME", "cfg");
        EXPECT_EQ(Paths::settingsFolder(), "/home/player/.config/");
    }
}

TEST(Root, ARelativeRootIsIgnoredAndReportedOnce)
{
    // This style runs the test program again for the death test, so the child starts with the
    // report flag of root() unset, whatever ran before in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string prefix;
    {
        // The root without the variable is the expected fallback. The child works it out for
        // itself, as it runs this body from the top.
        ScopedEnvironment unset("TARNLOW_ROOT", std::nullopt);
        prefix = Paths::root();
    }
    ASSERT_EQ(prefix.front(), '/');
    ScopedEnvironment relative("TARNLOW_ROOT", "stage");
    // The report is made once per process: a fresh one shows it.
    EXPECT_EXIT(
        {
            const bool ignored = Paths::root() == prefix && Paths::serverLibrary().rfind(prefix, 0) == 0;
            std::exit(ignored ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        testing::Truly(
            [](const std::string& errors)
            { return occurrences(errors, "TARNLOW_ROOT \"stage\" is not an absolute path") == 1; }));
}

std::string fixturePath()
{
    return Paths::addOnFolder() + "libvst_tarnlow_fixture_addon.so";
}

TEST(DynamicLibrary, LoadsTheStagedAddOnAndFindsItsExport)
{
    // fixturePath() depends on root(), so a wrong tree shows here, before a load fails because of
    // it.
    ASSERT_EQ(Paths::root(), TestSupport::stagedRoot() + "/") << "the tests run on the staged tree";
    void* handle = nullptr;
    void* symbol = Platform::loadLibrarySymbol(fixturePath(), "tarnlow_fixture_factory", &handle);
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(handle, nullptr);
    TestSupport::IFixtureAddOn* addOn = reinterpret_cast<TestSupport::FixtureFactory>(symbol)();
    EXPECT_EQ(addOn->answer(), 42);
    // The object came from the library's factory and its code may lie there, so it is deleted
    // before the library is closed.
    delete addOn;
    EXPECT_TRUE(Platform::closeLibrary(handle));
}

TEST(DynamicLibrary, AMissingFileGivesNullAndOneReportWithPathAndSymbol)
{
    const std::string path = Paths::addOnFolder() + "libvst_tarnlow_missing_addon.so";
    // Starts as a non-null address, so that the null check below proves loadLibrarySymbol cleared
    // it.
    void* handle = &handle;
    testing::internal::CaptureStderr();
    void* symbol = Platform::loadLibrarySymbol(path, "tarnlow_fixture_factory", &handle);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(symbol, nullptr);
    EXPECT_EQ(handle, nullptr);
    // The reports of the loader functions start with "!!! ", so one match means one report, with
    // none added by the inner steps.
    EXPECT_EQ(occurrences(errors, "!!! "), 1) << errors;
    EXPECT_THAT(errors,
                testing::AllOf(testing::HasSubstr(path), testing::HasSubstr("tarnlow_fixture_factory")));
}

TEST(DynamicLibrary, AMissingSymbolGivesNullAndOneReportWithPathAndSymbol)
{
    void* handle = &handle;
    testing::internal::CaptureStderr();
    void* symbol = Platform::loadLibrarySymbol(fixturePath(), "r7q_factory", &handle);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(symbol, nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(occurrences(errors, "!!! "), 1) << errors;
    EXPECT_THAT(errors, testing::AllOf(testing::HasSubstr(fixturePath()), testing::HasSubstr("r7q_factory")));

    // The same lookup in two steps: here a missing symbol leaves the library open, so the handle
    // must still close with success.
    void* library = Platform::openLibrary(fixturePath());
    ASSERT_NE(library, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Platform::librarySymbol(library, fixturePath(), "r7q_factory"), nullptr);
    EXPECT_EQ(occurrences(testing::internal::GetCapturedStderr(), "r7q_factory"), 1);
    EXPECT_TRUE(Platform::closeLibrary(library));
}

TEST(DynamicLibrary, ANameWithoutFolderIsNeverSearchedFor)
{
    // The system would find this one by name: it is loaded in this very process.
    void* loaded = dlopen("libvst_tarnlow_platform.so", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing and answers null unless the library is already in the process. The
    // handle it gives counts as a reference, which dlclose hands back.
    ASSERT_NE(loaded, nullptr);
    dlclose(loaded);

    for (const char* path : {"libvst_tarnlow_platform.so", "./libvst_tarnlow_platform.so", ""})
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Platform::openLibrary(path), nullptr) << path;
        void* handle = &handle;
        // The symbol does not matter here, since open() refuses the path before any lookup.
        EXPECT_EQ(Platform::loadLibrarySymbol(path, "MIDISend", &handle), nullptr) << path;
        EXPECT_EQ(handle, nullptr);
        // One report comes from openLibrary and one from loadLibrarySymbol.
        EXPECT_EQ(occurrences(testing::internal::GetCapturedStderr(), "not an absolute path"), 2) << path;
    }
}

} // namespace

} // namespace install_paths_test
