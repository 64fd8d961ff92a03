// Which host runs the plug-in: product kind and version, host type, unicode host and host-version flag, and
// the host texts' conversion.

#include <gtest/gtest.h>

#include <cstring>

#include "PluginTestSupport.h"
#include "testhost/TestHost.h"
#include "vstplugin/CharacterConvert.h"
#include "vstplugin/DAWInfo.h"

namespace host_identification_test
{

namespace
{

using namespace Steinberg;
using TestHost::Host;
using TestHost::Identity;

constexpr unsigned kW = TestHost::kHostApplicationW;
constexpr unsigned kA = TestHost::kHostApplicationA;
constexpr int kNoKind = -99; // the host offers no IHostApplicationW

// In rows whose kind is kNoKind the three version numbers are fillers that the test does not
// compare. Elsewhere a -1 means that the version text did not give that number.
struct HostRow
{
    const char* name;
    unsigned extensions;
    const char* product;
    const char* version;
    int32 textKind;
    int32 kind;
    int32 major, minor, sub;
    int32 hostType;
    bool unicode;
    bool versionFlag;
};

class HostIdentificationTable : public ::testing::TestWithParam<HostRow>
{
};

TEST_P(HostIdentificationTable, GivesKindVersionTypeUnicodeAndVersionFlag)
{
    const HostRow& row = GetParam();
    Identity identity;
    identity.name = row.product;
    identity.version = row.version;
    identity.textKind = row.textKind;
    IPtr<Host> host = Host::create(row.extensions, identity);
    // A plain pointer that holds no reference, so host has to outlive its use.
    FUnknown* context = static_cast<Vst::IHostApplication*>(host.get());

    // Without the wide interface there is no application to ask for name and version, but the
    // three calls after this block must still give an answer for such a host.
    if (row.kind != kNoKind)
    {
        IPtr<IHostApplicationW> application = queryAs<IHostApplicationW>(context);
        ASSERT_TRUE(application);
        const DAWInfo info(application);
        EXPECT_EQ(info.kind(), row.kind);
        EXPECT_EQ(info.major(), row.major);
        EXPECT_EQ(info.minor(), row.minor);
        EXPECT_EQ(info.sub(), row.sub);
    }
    EXPECT_EQ(::HostIdentification::hostType(context), row.hostType);
    EXPECT_EQ(::HostIdentification::isUnicodeHost(context), row.unicode);
    EXPECT_EQ(::HostIdentification::hostVersionFlag(context, false), row.versionFlag);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostIdentificationTable,
    ::testing::Values(
        HostRow{"CubaseElements", kW, "Cubase Elements 7", "7.5.20", 0, 2, 7, 5, 20, 0, true, true},
        HostRow{"CubaseLeUpperCase", kW, "CUBASE LE 5", "8.0.0", 0, 0, 8, 0, 0, 0, true, false},
        HostRow{"CubaseVersionWord", kW, "Cubase 7", "Version 6.5", 0, 4, 6, -1, -1, 0, true, false},
        HostRow{"CubaseOneDot", kW, "Cubase 7", "7.5", 0, 4, 7, -1, -1, 0, true, false},
        HostRow{"CubaseSevenFive", kW, "Cubase 7", "7.5.0", 0, 4, 7, 5, 0, 0, true, true},
        HostRow{"CubaseBuildText", kW, "Cubase 7", "7.0.10 build 312", 0, 4, 7, 0, 10, 0, true, false},
        HostRow{"NuendoSixFive", kW, "Nuendo 6", "6.5.0", 0, 5, 6, 5, 0, 0, true, true},
        HostRow{"NuendoSixOhSeven", kW, "Nuendo 6", "6.0.7", 0, 5, 6, 0, 7, 0, true, false},
        HostRow{"CubaseStudioNoDot", kW, "Cubase Studio", "8", 0, 3, -1, -1, -1, 0, true, false},
        HostRow{"Standalone", kW, "Standalone", "1.6.6", 0, 6, 1, 6, 6, 1, true, false},
        HostRow{"StandaloneLowerCase", kW, "standalone", "1.6.6", 0, 6, 1, 6, 6, 2, true, false},
        HostRow{"OtherNewHost", kW, "Tarnlow Test Host", "Version 9.0.1", 0, 6, 9, 0, 1, 2, true, true},
        HostRow{"EightBitTexts", kW, "Cubase 7", "7.5.20", 1, 4, 7, 5, 20, 0, false, true},
        HostRow{"EightBitStandalone", kW, "Standalone", "1.0.0", 1, 6, 1, 0, 0, 1, false, false},
        HostRow{"OnlyEightBitInterface", kA, "Cubase 7", "7.5.0", 0, kNoKind, 0, 0, 0, 0, false, false},
        HostRow{"BothInterfaces", kW | kA, "Tarnlow Test Host", "1.0.0", 0, 6, 1, 0, 0, 2, true, false},
        HostRow{"Neither", 0, "Cubase 7", "7.5.0", 0, kNoKind, 0, 0, 0, 2, false, false}),
    [](const ::testing::TestParamInfo<HostRow>& info) { return info.param.name; });

TEST(HostIdentificationWithoutContext, IsAnOtherHostThatIsNoUnicodeHost)
{
    EXPECT_EQ(::HostIdentification::hostType(nullptr), VSTHostType::kOtherHost);
    EXPECT_FALSE(::HostIdentification::isUnicodeHost(nullptr));
    // With no host to ask, the flag passed in comes back. The table passes false and expects false
    // for the hosts without the wide interface.
    EXPECT_TRUE(::HostIdentification::hostVersionFlag(nullptr, true));
}

TEST(DAWInfoNumbers, CompareVersionStopsAtANegativeNumber)
{
    DAWInfo info(nullptr);
    EXPECT_EQ(info.kind(), 6);
    EXPECT_EQ(info.major(), -1);
    // The text before the first digit is skipped, so the object now holds 7, 5 and 20 in place of
    // the -1 it began with.
    info.SetVersionInfoFromString(CharacterConvert("V 7.5.20", false));
    // The numbers are compared from left to right until two differ or the one asked for is
    // negative. Here 7 and 5 match and the -1 ends it as equal. Against 7, 4, 99 the 5 decides
    // before 99 matters, and against 8, -1, -1 the 7 decides first.
    EXPECT_EQ(info.CompareVersion(7, 5, -1), 0);
    EXPECT_EQ(info.CompareVersion(7, 5, 21), -1);
    EXPECT_EQ(info.CompareVersion(7, 4, 99), 1);
    EXPECT_EQ(info.CompareVersion(8, -1, -1), -1);
    EXPECT_EQ(info.CompareVersion(-1, 9, 9), 0);
    EXPECT_EQ(info.GetNumberStringIndex("Version 6"), 8);
    EXPECT_EQ(info.GetNumberStringIndex("none"), -1);
    EXPECT_EQ(info.GetNumberStringIndex(""), -1);
    EXPECT_EQ(info.GetNumberStringIndex(nullptr), -1);
}

// The bundle tells the server the type of the host it runs in.
struct TypeRow
{
    const char* name;
    unsigned extensions;
    const char* product;
    const char* told;
};

class HostTypeToldToTheServer : public ::testing::TestWithParam<TypeRow>
{
};

TEST_P(HostTypeToldToTheServer, AtInitialize)
{
    Identity identity;
    identity.name = GetParam().product;
    plugin_test_support::PluginOnTestHost plugin(GetParam().extensions | TestHost::kRunLoop, identity);
    ASSERT_TRUE(plugin.create()) << plugin.error();
    // The list compared has one entry, so the type must be told exactly once, and making the
    // plug-in must be enough for it, without connecting or activating.
    EXPECT_EQ(plugin_test_support::argumentsOf(plugin.control, "setVSTHostType"),
              plugin_test_support::Lines{GetParam().told});
}

// The product name counts through the wide interface alone: "Standalone" is type 1 there, but 0
// with just the 8-bit interface and 2 with neither.
INSTANTIATE_TEST_SUITE_P(Hosts, HostTypeToldToTheServer,
                         ::testing::Values(TypeRow{"Standalone", kW, "Standalone", "1"},
                                           TypeRow{"Nuendo", kW, "Nuendo 6", "0"},
                                           TypeRow{"OnlyEightBitInterface", kA, "Standalone", "0"},
                                           TypeRow{"Neither", 0, "Standalone", "2"}),
                         [](const ::testing::TestParamInfo<TypeRow>& info) { return info.param.name; });

// --- the host texts

TEST(CharacterConvert, FindsAWordInAWideNameWithOrWithoutLetterCase)
{
    const CharacterConvert name(u"Cubase Pro 8", true);
    EXPECT_TRUE(name.IsContainedInString("cubase", true));
    EXPECT_FALSE(name.IsContainedInString("cubase", false));
    EXPECT_TRUE(name.IsContainedInString("Cubase", false));
    EXPECT_TRUE(name.IsContainedInString("", false));
    EXPECT_FALSE(name.IsContainedInString(nullptr, true));
    EXPECT_EQ(std::strlen(name.text8()), 0u);
    EXPECT_EQ(std::u16string(name.text16()), u"Cubase Pro 8");
}

TEST(CharacterConvert, GivesEightBitTextInASixteenBitBufferBackUnchanged)
{
    // A host that is not a unicode host puts the bytes of its 8-bit text into the 16-bit buffer.
    const char bytes[] = "Cubase 7";
    char16_t buffer[8] = {};
    // Copied as bytes, two letters land in each 16-bit unit. The nine bytes, ending zero included,
    // fit the 16 bytes of the buffer.
    std::memcpy(buffer, bytes, sizeof bytes);
    const CharacterConvert name(buffer, false);
    EXPECT_EQ(name.getStdString(), "Cubase 7");
    EXPECT_STREQ(name.text8(), "Cubase 7");
    EXPECT_EQ(std::u16string(name.text16()), u"");
    EXPECT_TRUE(name.IsContainedInString("CUBASE", true));
}

TEST(CharacterConvert, ReadsTheLeadingNumber)
{
    EXPECT_EQ(CharacterConvert(u"12ab", true).getStrToL(10), 12);
    EXPECT_EQ(CharacterConvert(u"ab12", true).getStrToL(10), 0);
    EXPECT_EQ(CharacterConvert(" -7 ports", false).getStrToL(10), -7);
    EXPECT_EQ(CharacterConvert("0x1F", false).getStrToL(16), 31);
}

TEST(CharacterConvert, ConvertsTextBeyondAsciiToItsUtf8Bytes)
{
    // The literal is split before the "e" because a hexadecimal escape takes in all hexadecimal
    // digits that follow: "\x9Fe" would be a single escape.
    EXPECT_EQ(CharacterConvert(u"Gr\u00F6\u00DFe \u266A", true).getStdString(), "Gr\xC3\xB6\xC3\x9F"
                                                                                "e \xE2\x99\xAA");
    EXPECT_EQ(CharacterConvert::ConvertTo8BitString(u"Port \u00E9", true), "Port \xC3\xA9");
    EXPECT_EQ(CharacterConvert::ConvertTo8BitString(nullptr, true), "");
    // A lone surrogate cannot be converted.
    const char16_t broken[] = {u'A', char16_t(0xD800), 0};
    // The letter A before it is lost too: a text that fails to convert gives an empty string, not
    // the part that went well.
    EXPECT_EQ(CharacterConvert::ConvertTo8BitString(broken, true), "");
}

TEST(CharacterConvert, LowerCasesOnlyTheLettersAToZ)
{
    // The last two bytes are one UTF-8 letter. Changing them one at a time could break it, so they
    // must pass through untouched.
    EXPECT_EQ(CharacterConvert::GetLowerCaseString("ABC-Z az \xC3\x84"), "abc-z az \xC3\x84");
    EXPECT_EQ(CharacterConvert::GetLowerCaseString(nullptr), "");
}

} // namespace
} // namespace host_identification_test
