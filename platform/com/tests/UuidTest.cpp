/*
 * Tests UUID parsing and printing, the GUID record, the shared UUID objects and the plug-in
 * factory calls. A table of interface ids is checked in both directions, text to bytes and bytes
 * to text. The factory tests use ids of their own, because the registry keeps its state for the
 * whole process and tests would otherwise see each other's registrations and counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/com/ComTypes.h"
#include "platform/com/InterfaceIds.h"
#include "platform/com/PlugInRegistry.h"

namespace uuid_test
{

namespace
{

using Bytes = std::array<std::uint8_t, 16>;

// Copies into a std::array, which compares by value and which the test framework can print on a
// mismatch.
Bytes bytesOf(const CFUUIDBytes& id)
{
    Bytes bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = id.bytes[i];
    return bytes;
}

struct IdRow
{
    const char* name;
    const char* text; // as the interface tables write it
    CFUUIDBytes constant;
};

class InterfaceId : public testing::TestWithParam<IdRow>
{
};

// Checks both directions for one row. The row's text must be upper case without braces, since it
// is compared with uuidText's output as it stands.
TEST_P(InterfaceId, TextParsesToTheConstantAndPrintsBack)
{
    CFUUIDBytes parsed{};
    // Stops here on a failed parse, as the comparison below would only look at the zeroed start
    // value.
    ASSERT_TRUE(PlatformCom::parseUuid(GetParam().text, &parsed));
    EXPECT_EQ(bytesOf(parsed), bytesOf(GetParam().constant));
    EXPECT_EQ(PlatformCom::uuidText(GetParam().constant), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceId,
    testing::Values(
        IdRow{"IUnknown", "00000000-0000-0000-C000-000000000046", IID_IUnknown},
        IdRow{"IMPInitialise", "0958ECA1-6709-4267-9696-33D56FEC4F6A", IID_IMPInitialise},
        IdRow{"IMPServices", "FF804522-7B40-44D4-8C42-BEB656A28101", IID_IMPServices},
        IdRow{"IMPEventFilter", "0958ECA3-6709-4267-9696-33D56FEC4F6A", IID_IMPEventFilter},
        IdRow{"IMPEventQueue", "0958ECA5-6709-4267-9696-33D56FEC4F6A", IID_IMPEventQueue},
        IdRow{"IMPClientInfo", "0958ECAA-6709-4267-9696-33D56FEC4F6A", IID_IMPClientInfo},
        IdRow{"IMPNotificationSink", "0958ECAB-6709-4267-9696-33D56FEC4F6A", IID_IMPNotificationSink},
        IdRow{"IPersistStream", "00000109-0000-0000-C000-000000000046", IID_IPersistStream},
        IdRow{"IStream", "0000000C-0000-0000-C000-000000000046", IID_IStream},
        IdRow{"ISpecifyPropertyPages", "B196B28B-BAB4-101A-B69C-00AA00341D07", IID_ISpecifyPropertyPages},
        IdRow{"IPropertyPage", "B196B28D-BAB4-101A-B69C-00AA00341D07", IID_IPropertyPage},
        IdRow{"IConnectionPointContainer", "B196B284-BAB4-101A-B69C-00AA00341D07",
              IID_IConnectionPointContainer},
        IdRow{"PortsChanged", "9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A", MPMSG_PortsChanged}),
    [](const testing::TestParamInfo<IdRow>& info) { return std::string(info.param.name); });

// Written out byte by byte, so that a mistake in byte order shared by parsing and printing still
// shows up; a round trip alone would hide it.
TEST(Uuid, BytesAreInTheOrderOfTheText)
{
    EXPECT_EQ(bytesOf(IID_IUnknown), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x46}));
    EXPECT_EQ(bytesOf(IID_IMPServices), (Bytes{0xFF, 0x80, 0x45, 0x22, 0x7B, 0x40, 0x44, 0xD4, 0x8C, 0x42,
                                               0xBE, 0xB6, 0x56, 0xA2, 0x81, 0x01}));
}

TEST(Uuid, BracesAndLowerCaseAreRead)
{
    CFUUIDBytes parsed{};
    ASSERT_TRUE(PlatformCom::parseUuid("{b196b28d-bab4-101a-b69c-00aa00341d07}", &parsed));
    EXPECT_EQ(bytesOf(parsed), bytesOf(IID_IPropertyPage));
}

TEST(Uuid, MalformedTextIsRefusedAndLeavesTheResult)
{
    // In order: empty text, a first group of 7 digits, a last group of 13, a letter that is no hex
    // digit, a plus in place of a hyphen, a hyphen one place too late, an opening brace without
    // its partner, and no hyphens at all.
    for (const char* text : {"", "0000000-0000-0000-C000-000000000046",
                             "00000000-0000-0000-C000-0000000000461", "00000000-0000-0000-C000-00000000004G",
                             "00000000+0000-0000-C000-000000000046", "000000000-000-0000-C000-000000000046",
                             "{00000000-0000-0000-C000-000000000046", "00000000000000000C000000000000046"})
    {
        // Preset to a known id, so that even a partial write by a failed parse is noticed.
        CFUUIDBytes parsed = IID_IStream;
        EXPECT_FALSE(PlatformCom::parseUuid(text, &parsed)) << text;
        EXPECT_EQ(bytesOf(parsed), bytesOf(IID_IStream)) << text;
    }
}

TEST(Uuid, GuidRecordHoldsTheLeadingGroupsAsIntegers)
{
    // The view object's class id, CC856532-1FF5-FD4E-AA10-EB5396C61ACE.
    const CFUUIDBytes id = PlatformCom::uuid("CC856532-1FF5-FD4E-AA10-EB5396C61ACE");
    const GUID guid = PlatformCom::guidFromBytes(id);
    EXPECT_EQ(guid.Data1, 0xCC856532u);
    EXPECT_EQ(guid.Data2, 0x1FF5u);
    EXPECT_EQ(guid.Data3, 0xFD4Eu);
    // The last eight bytes are copied one by one, not combined into integers, so they keep the
    // order of the text.
    const std::uint8_t tail[8] = {0xAA, 0x10, 0xEB, 0x53, 0x96, 0xC6, 0x1A, 0xCE};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(guid.Data4[i], tail[i]) << i;
    EXPECT_EQ(bytesOf(PlatformCom::bytesFromGuid(guid)), bytesOf(id));
}

TEST(UuidObject, OneObjectPerIdForEveryRoad)
{
    const CFUUIDRef constant =
        CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x0F, 0x80, 0x45, 0x22, 0x7B, 0x40, 0x44, 0xD4,
                                       0x8C, 0x42, 0xBE, 0xB6, 0x56, 0xA2, 0x81, 0x02);
    const CFUUIDRef created = CFUUIDCreateFromUUIDBytes(
        kCFAllocatorDefault, PlatformCom::uuid("0F804522-7B40-44D4-8C42-BEB656A28102"));
    // Compares addresses, not contents: both calls must return the same object, because factories
    // and counts are keyed by the pointer.
    EXPECT_EQ(constant, created);
    EXPECT_TRUE(CFEqual(constant, created));
    // This id differs from the one above only in its first byte (FF against 0F) and its last (01
    // against 02).
    EXPECT_FALSE(CFEqual(constant, CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, IID_IMPServices)));
    EXPECT_EQ(PlatformCom::uuidText(CFUUIDGetUUIDBytes(constant)), "0F804522-7B40-44D4-8C42-BEB656A28102");
    CFRelease(created);
    // Still readable after the release, as releasing does not destroy the object.
    EXPECT_EQ(CFUUIDGetUUIDBytes(constant).bytes[15], 0x02);
}

TEST(UuidObject, CreatedIdsAreRandomVersionFour)
{
    const CFUUIDRef first = CFUUIDCreate(kCFAllocatorDefault);
    const CFUUIDRef second = CFUUIDCreate(kCFAllocatorDefault);
    // Six of the 128 bits are fixed, so two ids differ in 122 random bits and a chance match is
    // not a practical concern.
    EXPECT_FALSE(CFEqual(first, second));
    for (CFUUIDRef id : {first, second})
    {
        const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(id);
        // The high half of byte 6 is the version, 4; the top two bits of byte 8 are the variant,
        // binary 10, which is 2.
        EXPECT_EQ(bytes.bytes[6] >> 4, 4);
        EXPECT_EQ(bytes.bytes[8] >> 6, 2);
    }
}

CFUUIDRef g_requestedType = nullptr;
int g_made = 0;

// Records the requested type and the number of calls. The address of a static serves as the
// instance, so the result is non-null and nothing has to be freed.
void* makeInstance(CFAllocatorRef, CFUUIDRef type)
{
    g_requestedType = type;
    ++g_made;
    static int instance = 0;
    return &instance;
}

TEST(PlugInFactory, CreatesThroughTheRegisteredFunctionOnly)
{
    const CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(
        kCFAllocatorDefault, PlatformCom::uuid("6D1E0D52-1111-4C8E-9A51-0A8C7F0F0001"));
    const CFUUIDRef type = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, IID_IMPInitialise);
    const CFUUIDRef unknown = CFUUIDCreateFromUUIDBytes(
        kCFAllocatorDefault, PlatformCom::uuid("6D1E0D52-1111-4C8E-9A51-0A8C7F0F0002"));
    g_made = 0;

    // Not registered yet, so there is no function to call.
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), nullptr);
    ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory, makeInstance));
    // A duplicate registration is refused, even with the same function.
    EXPECT_FALSE(CFPlugInRegisterFactoryFunction(factory, makeInstance));
    EXPECT_NE(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), nullptr);
    EXPECT_EQ(g_requestedType, type);
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, unknown, type), nullptr);
    // Of the three creation calls so far, only the one made after registering, with the registered
    // id, reached makeInstance.
    EXPECT_EQ(g_made, 1);

    // The first removal succeeds and the second finds nothing; after that, creation gives null
    // again.
    EXPECT_TRUE(CFPlugInUnregisterFactory(factory));
    EXPECT_FALSE(CFPlugInUnregisterFactory(factory));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type), nullptr);
}

TEST(PlugInFactory, InstanceCountNeverGoesBelowZero)
{
    const CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(
        kCFAllocatorDefault, PlatformCom::uuid("6D1E0D52-1111-4C8E-9A51-0A8C7F0F0003"));
    // No function is registered for this id: counting works without one.
    CFPlugInAddInstanceForFactory(factory);
    CFPlugInAddInstanceForFactory(factory);
    EXPECT_EQ(PlatformCom::factoryInstanceCount(factory), 2);
    CFPlugInRemoveInstanceForFactory(factory);
    CFPlugInRemoveInstanceForFactory(factory);
    // Capturing starts only now, after the count has gone from 2 to 0, so the report can only come
    // from the surplus removal.
    testing::internal::CaptureStderr();
    CFPlugInRemoveInstanceForFactory(factory);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PlatformCom::factoryInstanceCount(factory), 0);
    // The report must name the factory, so that the unbalanced removal can be traced to it.
    EXPECT_NE(report.find("6D1E0D52-1111-4C8E-9A51-0A8C7F0F0003"), std::string::npos) << report;
}

} // namespace

} // namespace uuid_test
