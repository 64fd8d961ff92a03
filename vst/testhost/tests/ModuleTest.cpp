/*
 * Loads fixture bundles through Module and checks what loading, refusing and unloading do, mostly
 * by the lines the plug-in side leaves in a Journal. A test makes its journal before the load, and
 * clears it afterwards where only the later steps matter, since whole lists of lines are compared.
 * The later tests are about lifetime: unload answers false while an instance or the factory is
 * held outside, and the library then waits until a static call, collectPending, finds it free.
 * Those waiting libraries outlive their Module object, so each such test brings the pending count
 * back to 0 before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "testhost/Fixture.h"
#include "testhost/Journal.h"
#include "vst3lite/Processor.h"
#include "vst3lite/hosting/Module.h"

namespace module_test
{

namespace
{

using namespace Steinberg;
using Steinberg::Vst::Hosting::Module;
using TestHost::Journal;
using Lines = std::vector<std::string>;
namespace Fixture = TestHost::Fixture;

// The journal holds the entry's handle as text, so the comparison needs the same %p form. A 64-bit
// address takes 18 characters and the terminating zero, well within 32.
std::string pointerText(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// The caller owns the module and gets an empty pointer on failure. Tests that pass no error string
// only learn that the load failed.
std::unique_ptr<Module> loadFixture(std::string* error = nullptr)
{
    return Module::load(::Platform::Paths::bundle(Fixture::kBundle), error);
}

TEST(Module, CallsModuleEntryOnceWithTheHandleAndListsTheClasses)
{
    Journal journal;
    std::string error;
    std::unique_ptr<Module> module = loadFixture(&error);
    // Stops the test on failure, as everything below goes through the pointer.
    ASSERT_TRUE(module) << error;

    // The path is written out instead of taken from bundleBinary, so the folder layout is checked
    // against fixed text. There is no separator after root(), which therefore has to end in a
    // slash.
    EXPECT_EQ(module->binaryPath(), ::Platform::Paths::root() +
                                        "lib/vst3/Korvel/Tarnlow Fixture.vst3/Contents/x86_64-linux/"
                                        "Tarnlow Fixture.so");
    ASSERT_NE(module->handle(), nullptr);
    // The whole journal is compared, so a second entry call would fail here. The handle in the
    // line shows that the entry got the very one the module reports.
    EXPECT_EQ(journal.lines(), Lines{"ModuleEntry " + pointerText(module->handle())});
    EXPECT_STREQ(module->factoryInfo().vendor, "Korvel Corporation");

    struct Expected
    {
        FUID cid;
        const char* category;
        const char* name;
    };
    // The order counts, because row i is held against class i. The ids differ only in their last
    // byte, 01 to 05.
    const Expected expected[] = {
        {FUID(0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B01), "Audio Module Class",
         "Tarnlow Fixture Processor"},
        {FUID(0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B02), "Component Controller Class",
         "Tarnlow Fixture Controller"},
        {FUID(0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B03), "Audio Module Class",
         "Tarnlow Fixture Server Processor"},
        {FUID(0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B04), "Component Controller Class",
         "Tarnlow Fixture Server Controller"},
        {FUID(0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B05), "Audio Module Class",
         "Tarnlow Fixture Single"},
    };
    const std::vector<PClassInfo2> classes = module->classes();
    // Has to stop the test on a mismatch: the loop runs to classes.size() and would otherwise read
    // past the end of expected.
    ASSERT_EQ(classes.size(), std::size(expected));
    for (std::size_t i = 0; i < classes.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        // Wrapping the raw id in a FUID compares its contents.
        EXPECT_EQ(FUID(classes[i].cid), expected[i].cid);
        EXPECT_STREQ(classes[i].category, expected[i].category);
        EXPECT_STREQ(classes[i].name, expected[i].name);
        EXPECT_STREQ(classes[i].version, "1.6.6");
    }
}

TEST(Module, UnloadReleasesTheFactoryThenCallsModuleExitThenClosesTheLibrary)
{
    Journal journal;
    std::unique_ptr<Module> module = loadFixture();
    ASSERT_TRUE(module);
    // Drops the ModuleEntry line, so that the lists below hold the unload alone.
    journal.clear();

    EXPECT_TRUE(module->unload());
    // The factory's code lies in the library, so its release has to come before ModuleExit, and
    // both before the close.
    EXPECT_EQ(journal.lines(), (Lines{"factory released", "ModuleExit", "close"}));
    EXPECT_EQ(module->handle(), nullptr);
    EXPECT_EQ(module->factory(), nullptr);
    // A second unload (the destructor's) does nothing more.
    EXPECT_TRUE(module->unload());
    // Runs the destructor on a module that is already unloaded; the count staying at 3 shows that
    // neither ModuleExit nor the close is repeated.
    module.reset();
    EXPECT_EQ(journal.lines().size(), 3u);
}

// One bundle that fails to load. The symbol is the text the error has to contain, and entryCalled
// tells whether the failure comes after ModuleEntry has run or before it.
struct RefusedRow
{
    const char* name;
    const char* bundle;
    const char* symbol;
    bool entryCalled;
};

class ModuleRefused : public ::testing::TestWithParam<RefusedRow>
{
};

TEST_P(ModuleRefused, NamesThePathAndTheSymbolAndClosesTheLibraryAgain)
{
    const RefusedRow& row = GetParam();
    Journal journal;
    const std::string binary = ::Platform::Paths::bundleBinary(row.bundle);
    std::string error;

    // The capture is ended before the first check, so that a failing check's own output does not
    // land in the captured text.
    testing::internal::CaptureStderr();
    std::unique_ptr<Module> module = Module::load(::Platform::Paths::bundle(row.bundle), &error);
    const std::string reported = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(module);
    EXPECT_NE(error.find(binary), std::string::npos) << error;
    EXPECT_NE(error.find(row.symbol), std::string::npos) << error;
    // Exactly one mention: the refusal is reported on stderr, and not twice.
    EXPECT_EQ(TestSupport::occurrences(reported, binary), 1) << reported;

    const Lines lines = journal.lines();
    // Calling back() on an empty list would be undefined.
    ASSERT_FALSE(lines.empty());
    // The library had been opened before the load failed, so the failure path has to close it too.
    EXPECT_EQ(lines.back(), "close");
    EXPECT_EQ(journal.linesStartingWith("ModuleEntry ").size(), row.entryCalled ? 1u : 0u);
    // The entry failed or never ran: there is nothing for ModuleExit to end.
    EXPECT_TRUE(journal.linesStartingWith("ModuleExit").empty());
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ModuleRefused,
    ::testing::Values(RefusedRow{"EntryAnswersFalse", Fixture::kEntryRefusedBundle, "ModuleEntry", true},
                      RefusedRow{"NoFactoryExport", Fixture::kNoFactoryBundle, "GetPluginFactory", false}),
    [](const ::testing::TestParamInfo<RefusedRow>& info) { return info.param.name; });

TEST(Module, ABundleThatIsMissingOrNotABundleIsRefused)
{
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Module::load(::Platform::Paths::bundle("No Such Plug-in"), &error));
    EXPECT_NE(error.find(::Platform::Paths::bundleBinary("No Such Plug-in")), std::string::npos) << error;
    EXPECT_FALSE(Module::load(::Platform::Paths::supportFolder(), &error));
    EXPECT_NE(error.find(".vst3"), std::string::npos) << error;
    // The text is not looked at, but fetching it is what ends the capture begun above.
    testing::internal::GetCapturedStderr();
}

// Trailing slashes are dropped first, then the name without .vst3 becomes the library's name:
// "/r/x.vst3//" gives "x.so" in /r/x.vst3/Contents/x86_64-linux. A path without the extension,
// with nothing before it, or empty gives an empty string.
TEST(Module, TheLibraryOfABundleLiesInItsLinuxFolder)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/r/Tarnlow AB.vst3", "/r/Tarnlow AB.vst3/Contents/x86_64-linux/Tarnlow AB.so"},
        {"/r/Tarnlow AB.vst3/", "/r/Tarnlow AB.vst3/Contents/x86_64-linux/Tarnlow AB.so"},
        {"/r/x.vst3//", "/r/x.vst3/Contents/x86_64-linux/x.so"},
        {"/r/Tarnlow AB", ""},
        {"/r/.vst3", ""},
        {"", ""},
    };
    for (const auto& [bundle, binary] : rows)
        EXPECT_EQ(Module::binaryPathOf(bundle), binary) << bundle;
}

// An object the module made must never outlive its code.
TEST(Module, AnObjectItMadeKeepsTheModuleLoadedUntilItIsReleased)
{
    Journal journal;
    std::unique_ptr<Module> module = loadFixture();
    ASSERT_TRUE(module);
    IPtr<Vst::IComponent> component = module->createInstance<Vst::IComponent>(Fixture::kProcessorUID);
    ASSERT_TRUE(component);
    journal.clear();

    EXPECT_FALSE(module->unload());
    EXPECT_TRUE(journal.lines().empty());
    // The answer is the number of libraries still waiting: 1 while the component is held, 0 after
    // its release.
    EXPECT_EQ(Module::collectPending(), 1);

    // Its code still runs.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kOutput), 2);
    component->terminate();

    component.reset();
    EXPECT_EQ(Module::collectPending(), 0);
    EXPECT_EQ(journal.lines(), (Lines{"processor initialize", "processor terminate", "processor released",
                                      "factory released", "ModuleExit", "close"}));
}

TEST(Module, AFactoryHeldElsewhereKeepsTheModuleLoadedUntilItIsReleased)
{
    Journal journal;
    std::unique_ptr<Module> module = loadFixture();
    ASSERT_TRUE(module);
    // This reference of the test's own is what makes the unload below answer false.
    IPtr<IPluginFactory> factory = module->factory();
    journal.clear();

    EXPECT_FALSE(module->unload());
    EXPECT_EQ(Module::collectPending(), 1);
    // The factory still answers after the refused unload, so its library is still loaded.
    EXPECT_EQ(factory->countClasses(), 5);
    EXPECT_TRUE(journal.lines().empty());

    factory.reset();
    EXPECT_EQ(Module::collectPending(), 0);
    EXPECT_EQ(journal.lines(), (Lines{"factory released", "ModuleExit", "close"}));
}

TEST(Module, ObjectsNobodyElseHoldsAreReleasedByCollectInTheOrderTheyWereMade)
{
    Journal journal;
    std::unique_ptr<Module> module = loadFixture();
    ASSERT_TRUE(module);
    IPtr<Vst::IComponent> component = module->createInstance<Vst::IComponent>(Fixture::kProcessorUID);
    IPtr<Vst::IComponent> single = module->createInstance<Vst::IComponent>(Fixture::kSingleUID);
    ASSERT_TRUE(component && single);
    // The factory refuses what it does not know, and nothing is tracked for it.
    EXPECT_FALSE(module->createInstance<Vst::IComponent>(FUID(1, 2, 3, 4)));

    journal.clear();
    // The answer counts the objects still held outside the module, here both.
    EXPECT_EQ(module->collect(), 2);
    // Let go in the reverse of the order they were made, so the order checked below can only come
    // from collect.
    single.reset();
    component.reset();
    // The module still holds them; collect lets them go.
    EXPECT_TRUE(journal.lines().empty());
    EXPECT_EQ(module->collect(), 0);
    EXPECT_EQ(journal.lines(), (Lines{"processor released", "single released"}));
    EXPECT_TRUE(module->unload());
}

TEST(Module, ABundleLoadedTwiceSharesItsLibraryAndUnloadsWithTheLastModule)
{
    Journal journal;
    std::unique_ptr<Module> first = loadFixture();
    std::unique_ptr<Module> second = loadFixture();
    ASSERT_TRUE(first && second);
    // Both modules report the same handle and factory, and the entry has run only once for the two
    // loads.
    EXPECT_EQ(first->handle(), second->handle());
    EXPECT_EQ(first->factory(), second->factory());
    EXPECT_EQ(journal.linesStartingWith("ModuleEntry").size(), 1u);

    IPtr<Vst::IComponent> component = second->createInstance<Vst::IComponent>(Fixture::kProcessorUID);
    // Giving up one of two shares succeeds even with a component alive, and leaves the factory
    // alone. The second module is the last one, so its unload meets the component and has to wait.
    EXPECT_TRUE(first->unload());
    EXPECT_TRUE(journal.linesStartingWith("factory released").empty());
    EXPECT_FALSE(second->unload());
    // Loaded again while it waits: the waiting library is taken back.
    std::unique_ptr<Module> third = loadFixture();
    ASSERT_TRUE(third);
    // 0 here because the third module has taken the library over, not because it was closed: no
    // close line exists yet.
    EXPECT_EQ(Module::collectPending(), 0);
    component.reset();
    EXPECT_TRUE(journal.linesStartingWith("close").empty());
    EXPECT_TRUE(third->unload());
    // Three loads and three unloads come to one entry and one close.
    EXPECT_EQ(journal.linesStartingWith("ModuleEntry").size(), 1u);
    EXPECT_EQ(journal.linesStartingWith("close").size(), 1u);
}

} // namespace
} // namespace module_test
