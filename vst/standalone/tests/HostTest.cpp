// The host object: its identity as the plug-in reads it.
#include <gtest/gtest.h>

#include <string>

#include "StandaloneTestSupport.h"
#include "vstapi/ServerTypes.h"
#include "vstplugin/DAWInfo.h"

namespace host_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using StandaloneTest::HostHandle;

// A null text becomes "(null)", since building a u16string from a null pointer is undefined; a
// getter that returns null then fails its comparison with a readable value.
std::u16string text(const char16* value)
{
    return value ? std::u16string(value) : std::u16string(u"(null)");
}

TEST(StandaloneHost, NamesItselfAndIsSeenByThePlugInAsTheStandaloneProgramWithUnicodeTexts)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    IPtr<IHostApplicationW> identity = queryAs<IHostApplicationW>(static_cast<IHostApplication*>(host.get()));
    ASSERT_TRUE(identity);
    EXPECT_EQ(text(identity->getNameW()), u"Standalone");
    EXPECT_EQ(text(identity->getVersionW()), u"Version 1.6.6");
    EXPECT_EQ(text(identity->getBuildW()), u"Build 28");
    // Zero is no refusal here: for the same host the plug-in's own isUnicodeHost below is expected
    // to be true.
    EXPECT_EQ(identity->isUnicodeApplication(), 0);
    String128 name{};
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Standalone");

    // The plug-in's own reading of its host.
    FUnknown* context = static_cast<IHostApplication*>(host.get());
    EXPECT_EQ(HostIdentification::hostType(context), VSTHostType::kStandaloneHost);
    // Pins the enumerator's number besides its name, so that renumbering the enum fails here.
    EXPECT_EQ(static_cast<int>(HostIdentification::hostType(context)), 1);
    EXPECT_TRUE(HostIdentification::isUnicodeHost(context));
}

TEST(StandaloneHost, GivesTheProgramPathAsUtf16CutAt127Characters)
{
    struct Case
    {
        std::string path;
        std::u16string expected;
    };
    const std::string longPath = "/" + std::string(140, 'x');
    // 126 ASCII characters and then one of two UTF-16 units: the pair is not cut in half.
    const std::string pairAtTheEnd = "/" + std::string(125, 'y') + "\xF0\x9D\x84\x9E";
    // A String128 holds 127 units and the terminator. The long path has 141 characters, so the
    // slash and 126 of its 140 x remain. In the next one the slash and 125 y fill 126 units; the
    // pair would need units 127 and 128, leaving no room for the terminator, so it goes whole and
    // 126 units remain.
    const Case cases[] = {
        {"/usr/bin/tarnlow_standalone", u"/usr/bin/tarnlow_standalone"},
        {"/home/jürgen/bin/tarnlow_standalone", u"/home/jürgen/bin/tarnlow_standalone"},
        {longPath, u"/" + std::u16string(126, u'x')},
        {pairAtTheEnd, u"/" + std::u16string(125, u'y')},
        {"", u""},
    };
    for (const Case& c : cases)
    {
        HostHandle host(StandaloneTest::fixtureBundle(), c.path);
        String128 buffer;
        // No unit starts as zero, so a terminator found below was written by the call; for the
        // empty path that is the very first unit.
        std::fill(std::begin(buffer), std::end(buffer), char16(0xAAAA));
        ASSERT_EQ(host->getApplicationPathW(buffer), kResultOk) << c.path;
        EXPECT_EQ(std::u16string(buffer), c.expected) << c.path;
        EXPECT_LE(std::u16string(buffer).size(), 127u);
    }
    HostHandle host(StandaloneTest::fixtureBundle());
    EXPECT_EQ(host->getApplicationPathW(nullptr), kInvalidArgument);
}

TEST(StandaloneHost, AnswersItsOwnInterfaceAndLeavesTheRestToTheHostApplication)
{
    HostHandle host(StandaloneTest::fixtureBundle());
    FUnknown* context = static_cast<IHostApplication*>(host.get());
    EXPECT_TRUE(queryAs<IHostApplication>(context));
    // The host makes the messages the controller sends the processor.
    EXPECT_TRUE(queryAs<IRunLoop>(context));
    EXPECT_FALSE(queryAs<IHostApplicationA>(context));
    EXPECT_FALSE(queryAs<IHostClasses>(context));
    void* object = nullptr;
    // The host does have this interface, as the first test shows, so the refusal can only come
    // from the null out pointer.
    EXPECT_EQ(context->queryInterface(IHostApplicationW::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(context->queryInterface(IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST(StandaloneHost, ComparesCategoriesWhole)
{
    EXPECT_TRUE(VSTHost::filterClassCategory("Audio Module Class", "Audio Module Class"));
    // The second text is a prefix of the first, so a comparison that stopped at the shorter length
    // would wrongly match.
    EXPECT_FALSE(VSTHost::filterClassCategory("Audio Module Class ", "Audio Module Class"));
    EXPECT_FALSE(VSTHost::filterClassCategory("Component Controller Class", "Audio Module Class"));
    // A null category matches nothing and must not be read.
    EXPECT_FALSE(VSTHost::filterClassCategory(nullptr, "Audio Module Class"));
}

} // namespace host_test
