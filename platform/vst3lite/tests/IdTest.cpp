/*
 * Checks the interface and class ids that the library exposes against their published text, and
 * checks the text and byte handling of FUID that this comparison depends on. A table of rows feeds
 * one parameterised test, which prints the constant through text() and then parses the expected
 * string back, so both directions must agree. The FuidTest cases work on ids built from four
 * literal words and cover byte order, lower case and malformed input.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "vst3lite/AssistantInterfaces.h"
#include "vst3lite/EditController.h"
#include "vst3lite/HostExtensions.h"

namespace id_test
{

namespace
{

using Steinberg::FUID;

std::string text(const FUID& id)
{
    // 32 hexadecimal digits plus the terminating zero. An id printed with dashes or braces would
    // not fit.
    char buffer[33];
    id.toString(buffer);
    return buffer;
}

struct IdCase
{
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    FUID constant;
    const char* expected; // typed from the published tables, groups joined
};

// gtest finds this overload through the namespace of IdCase, so it must stay beside the struct.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const IdCase& row, std::ostream* out)
{
    *out << row.name;
}

class PublishedIdTest : public ::testing::TestWithParam<IdCase>
{
};

TEST_P(PublishedIdTest, ConstantPrintsThePublishedId)
{
    // One operand is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(text(GetParam().constant), GetParam().expected);
    FUID parsed;
    // Stops here on a parse failure, because comparing an id that was never filled in would only
    // add noise.
    ASSERT_TRUE(parsed.fromString(GetParam().expected));
    EXPECT_EQ(parsed, GetParam().constant);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, PublishedIdTest,
    ::testing::Values(
        IdCase{"IComponentHandler2", Steinberg::Vst::IComponentHandler2::iid,
               "F040B4B3A36045ECABCDC045B4D5A2CC"},
        IdCase{"IExternalEffectUsingSKI", Steinberg::Vst::IExternalEffectUsingSKI::iid,
               "07938E89BA0D4CA88C7286ABA9DDA95B"},
        IdCase{"IComponentPortHandler", Steinberg::Vst::IComponentPortHandler::iid,
               "1D5AAE1359D5463281D0B9F561394030"},
        IdCase{"IBusDescriptor", Steinberg::Vst::IBusDescriptor::iid, "E934BAB8BE4E457C9C0F1910BF641ADC"},
        IdCase{"IHostClasses", Steinberg::IHostClasses::iid, "EEC8968380DB43369177273E138A763B"},
        IdCase{"IPortRegistry", Steinberg::IPortRegistry::iid, "B6C29A8E5476493EA8E99F1CB51AB756"},
        IdCase{"IDeviceList", Steinberg::IDeviceList::iid, "7F60CB8AB7784BB59465FBB7F9CCC827"},
        IdCase{"IDevice", Steinberg::IDevice::iid, "AA9BD1AE0EF94229B79F96F0A9BB031D"},
        IdCase{"IValue", Steinberg::IValue::iid, "2E61B9C2AB2F47C99CFB458BDB6E4E1F"},
        IdCase{"IComponentFactory", Steinberg::IComponentFactory::iid, "7EA3DDA10790497797A48588C1B71185"},
        IdCase{"IConnector", Steinberg::IConnector::iid, "52F474D9A7284CA5A9CC0C307B17127A"},
        IdCase{"IHostApplicationW", Steinberg::IHostApplicationW::iid, "97E507DAE5594EEAA5AC4042E458F2B4"},
        IdCase{"IHostApplicationA", Steinberg::IHostApplicationA::iid, "CC0B7716362B4EE589EE5F415458463F"},
        IdCase{"IExtensionVSTServiceGetter", IExtensionVSTServiceGetter::iid,
               "2758ADE529814F68B7CC7A65D8DAC9DF"},
        IdCase{"IValueNotUnicodeID", Steinberg::IValueNotUnicodeID, "7996D80C0C444221BD9EA6D879F33A3E"},
        IdCase{"IDeviceNotUnicodeID", Steinberg::IDeviceNotUnicodeID, "967572B23AA243EBA4ECACCCA81F8205"},
        IdCase{"IExtensionVSTService", IExtensionVSTService::iid, "1EDCD042BBFB433CA7AE5FA243E51AF3"},
        IdCase{"IExternalPlugin", IExternalPlugin::iid, "6F2BFACAD6FA42DEACA3F73F6B317EB2"},
        IdCase{"IPlatform2", Steinberg::IPlatform2::iid, "1BC828870EE84A338981D81E7B58EC93"},
        IdCase{"ServiceClass", Steinberg::kServiceClassUID, "60EB0A43DC8741A284B3C249CAED3C0F"},
        IdCase{"ServiceGetterClass", Steinberg::kServiceGetterClassUID, "424D96E1B8B44843B2B447924189471A"}),
    [](const ::testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

TEST(FuidTest, WordsAreStoredMostSignificantByteFirst)
{
    const FUID id(0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F);
    // Word 0x659A6D1C must be stored as 65 9A 6D 1C, whereas a plain copy of the integer on a
    // little-endian machine would give 1C 6D 9A 65.
    const unsigned char expected[16] = {0x65, 0x9A, 0x6D, 0x1C, 0xD0, 0xFE, 0x46, 0xA0,
                                        0xBE, 0x55, 0xA4, 0x81, 0xBE, 0x5E, 0x59, 0x1F};
    EXPECT_EQ(std::memcmp(id.toTUID(), expected, 16), 0);
    EXPECT_EQ(text(id), "659A6D1CD0FE46A0BE55A481BE5E591F");
    EXPECT_EQ(id.getLong1(), 0x659A6D1Cu);
    EXPECT_EQ(id.getLong4(), 0xBE5E591Fu);
    EXPECT_TRUE(id.isValid());
    EXPECT_FALSE(FUID().isValid());
}

TEST(FuidTest, LowerCaseDigitsAreRead)
{
    FUID id;
    ASSERT_TRUE(id.fromString("659a6d1cd0fe46a0be55a481be5e591f"));
    EXPECT_EQ(id, FUID(0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F));
}

TEST(FuidTest, MalformedTextIsRefusedAndLeavesTheIdUnchanged)
{
    const FUID before(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    // The first string has 31 good digits before the G, so a parser that stored digits as it went
    // would already have changed the id. The next two are 31 and 33 digits long. The cast gives
    // the null the same type as the literals, which the list needs to deduce its element type.
    for (const char* bad : {"659A6D1CD0FE46A0BE55A481BE5E591G", "659A6D1CD0FE46A0BE55A481BE5E591",
                            "659A6D1CD0FE46A0BE55A481BE5E591F0", "659A6D1C-D0FE46A0-BE55A481-BE5E591F", "",
                            static_cast<const char*>(nullptr)})
    {
        FUID id = before;
        EXPECT_FALSE(id.fromString(bad)) << (bad ? bad : "null");
        EXPECT_EQ(id, before);
    }
}

} // namespace
} // namespace id_test
