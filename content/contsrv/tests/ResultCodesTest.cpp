/*
 * Pins the numeric values of result codes and shared constants, and the byte layout of texts and
 * text lists in a payload. The codes are checked at compile time for a few and through a
 * parameterised table for a wider set, then compared with the event service's codes. The payload
 * tests encode into a MemoryHolder, seek back to the start and decode again. Malformed lists must
 * leave both the target list and the read offset as they were.
 */
#include <gtest/gtest.h>

#include <functional>

#include "contsrv/Constants.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Result.h"
#include "evtsrv/EvtResult.h"

namespace result_codes_test
{

namespace
{

using namespace ContSrv;

// The codes must be usable where constants are required.
static_assert(ContRes_Success == 0x00100001);
static_assert(ContRes_BadFileFormat == 0x80150008);
static_assert(ContRes_DoNothing == 0x80100032);

// One table line. The name is also used as the test's suffix, so it has to be unique and made of
// letters, digits or underscores.
struct CodeRow
{
    const char* name;
    unsigned int code;
    unsigned int expected;
};

class ResultCodeValue : public testing::TestWithParam<CodeRow>
{
};

TEST_P(ResultCodeValue, HasTheInstrumentsValue)
{
    EXPECT_EQ(GetParam().code, GetParam().expected) << GetParam().name;
}

// In the error values bit 31 is set, bits 16 to 23 hold a category and the low bits a number:
// 0x80150008 is category 0x15, number 8. Void and Success leave bit 31 clear.
INSTANTIATE_TEST_SUITE_P(Codes, ResultCodeValue,
                         testing::Values(CodeRow{"Void", ContRes_Void, 0x00100000},
                                         CodeRow{"Success", ContRes_Success, 0x00100001},
                                         CodeRow{"UnknownError", ContRes_UnknownError, 0x80100000},
                                         CodeRow{"CanNotConnect", ContRes_CanNotConnect, 0x8010000A},
                                         CodeRow{"TimeOut", ContRes_TimeOut, 0x8010001E},
                                         CodeRow{"DoNothing", ContRes_DoNothing, 0x80100032},
                                         CodeRow{"EmptyContent", ContRes_EmptyContent, 0x80150000},
                                         CodeRow{"KeybankFull", ContRes_KeybankFull, 0x80150004},
                                         CodeRow{"BadFileFormat", ContRes_BadFileFormat, 0x80150008},
                                         CodeRow{"CloseError", ContRes_CloseError, 0x8015000B},
                                         CodeRow{"OpenError", ContRes_OpenError, 0x8015000E},
                                         CodeRow{"ReadError", ContRes_ReadError, 0x8015000F},
                                         CodeRow{"SeekError", ContRes_SeekError, 0x80150010},
                                         CodeRow{"WriteError", ContRes_WriteError, 0x80150011},
                                         CodeRow{"RenameError", ContRes_RenameError, 0x80150013},
                                         CodeRow{"StatError", ContRes_StatError, 0x80150018},
                                         CodeRow{"DiskFull", ContRes_DiskFull, 0x8015001A},
                                         CodeRow{"FileNotFound", ContRes_FileNotFound, 0x8015001C},
                                         CodeRow{"NotEmptyDirectory", ContRes_NotEmptyDirectory, 0x8015001F},
                                         CodeRow{"PermissionDenied", ContRes_PermissionDenied, 0x80150020},
                                         CodeRow{"InvalidParameter", ContRes_InvalidParameter, 0x80150022},
                                         CodeRow{"UseUserVoice", ContRes_UseUserVoice, 0x80150026},
                                         CodeRow{"FileAlreadyExist", ContRes_FileAlreadyExist, 0x80150029}),
                         [](const testing::TestParamInfo<CodeRow>& info)
                         { return std::string(info.param.name); });

// These six carry 0x10 in the category bits, while the other codes of the table above carry 0x15,
// the value of ContSrv_ErrCategory. The two headers must change together, or these comparisons
// fail.
TEST(ResultCodes, FirstSixEqualTheEventServiceCodes)
{
    EXPECT_EQ(ContRes_Void, EvtSrv::EvtRes_Void);
    EXPECT_EQ(ContRes_Success, EvtSrv::EvtRes_Success);
    EXPECT_EQ(ContRes_UnknownError, EvtSrv::EvtRes_UnknownError);
    EXPECT_EQ(ContRes_CanNotConnect, EvtSrv::EvtRes_CanNotConnect);
    EXPECT_EQ(ContRes_TimeOut, EvtSrv::EvtRes_TimeOut);
    EXPECT_EQ(ContRes_DoNothing, EvtSrv::EvtRes_DoNothing);
    EXPECT_EQ(ContSrv_ErrCategory, 0x15u);
}

// Several special values sit at the top of the unsigned range and overlap between families:
// ProgressValue_ErrorEnd and ContentNumber_All are both 0xFFFFFFFE, so a value has meaning just
// within its own family.
TEST(SharedConstants, HaveTheirValues)
{
    EXPECT_EQ(ProgressValue_End, 1000u);
    EXPECT_EQ(ProgressValue_CancelEnd, 0xFFFFFFFFu);
    EXPECT_EQ(ProgressValue_ErrorEnd, 0xFFFFFFFEu);
    EXPECT_EQ(ContentNumber_All, 0xFFFFFFFEu);
    EXPECT_EQ(ContentNumber_Temporary, 0x00FFFFFFu);
    EXPECT_EQ(ContentNumber_BankDrum, 0xFFFFFFF8u);
    EXPECT_EQ(EvtTyp_ProgressSave, 61u);
    EXPECT_EQ(EvtTyp_CheckCopyVoiceInMultiStore, 100u);
    EXPECT_EQ(OpenMode_Write, 2u);
}

// A text is stored as a four-byte count followed by its bytes filled up to a multiple of four: 4 +
// 8 = 12 for five bytes.
TEST(PayloadText, TextOfFiveBytesTakesTwelvePayloadBytes)
{
    EvtSrv::MemoryHolder payload(992);
    encodeText(payload, "abcde");
    EXPECT_EQ(payload.getPayloadSize(), 12u);
    // The payload's content begins at offset 32, so this returns to its first byte before reading.
    payload.seek(32, 0);
    std::string text;
    ASSERT_TRUE(decodeText(payload, text));
    EXPECT_EQ(text, "abcde");
}

TEST(PayloadText, ListOfThreeDecodesToThreeAndConsumesTheEndMark)
{
    EvtSrv::MemoryHolder payload(992);
    encodeStringList(payload, {"one", "two", "three"});
    // A word behind the list. Reading it back right after the decode shows that the end mark was
    // consumed and nothing beyond it.
    payload.writeU32(0xCAFE);
    payload.seek(32, 0);
    // Decoding appends, so an entry already in the list stays in front.
    std::vector<std::string> list{"kept"};
    ASSERT_TRUE(decodeStringList(payload, list));
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "one", "two", "three"}));
    std::uint32_t after = 0;
    ASSERT_TRUE(payload.readU32(after));
    EXPECT_EQ(after, 0xCAFEu);
}

// Leaving out the empty text means that a list does not keep its positions: three texts go in and
// two come back.
TEST(PayloadText, EmptyTextsAreLeftOutOfAList)
{
    EvtSrv::MemoryHolder payload(992);
    encodeStringList(payload, {"a", "", "b"});
    // "a" and "b" take 8 bytes each, the end mark 4.
    EXPECT_EQ(payload.getPayloadSize(), 20u);
    payload.seek(32, 0);
    std::vector<std::string> list;
    ASSERT_TRUE(decodeStringList(payload, list));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
}

// Decoding is all or nothing. In the last case "one" is read correctly before the count 9 runs
// into just four remaining bytes, and "one" must still not reach the list.
TEST(PayloadText, ListWithoutEndMarkOrWithOversizedCountTakesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(EvtSrv::MemoryHolder&)> fill;
    };
    const Case cases[] = {
        {"no end mark", [](EvtSrv::MemoryHolder& p) { p.writeText("one"); }},
        {"count past the end", [](EvtSrv::MemoryHolder& p) { p.writeU32(0x7FFFFFF0); }},
        {"second count past the end",
         [](EvtSrv::MemoryHolder& p)
         {
             p.writeText("one");
             p.writeU32(9);
             p.writeU32(0x64636261);
         }},
    };
    for (const Case& c : cases)
    {
        EvtSrv::MemoryHolder payload(992);
        // A word in front of the list, so that its start (36) differs from the payload's start
        // (32) and a rewind to the wrong place is noticed.
        payload.writeU32(0xCAFE);
        c.fill(payload);
        payload.seek(36, 0);
        std::vector<std::string> list{"kept"};
        EXPECT_FALSE(decodeStringList(payload, list)) << c.name;
        EXPECT_EQ(list, std::vector<std::string>{"kept"}) << c.name;
        // The offset is back at the list's start.
        EXPECT_EQ(payload.getOffset(), 36u) << c.name;
    }
}

} // namespace

} // namespace result_codes_test
