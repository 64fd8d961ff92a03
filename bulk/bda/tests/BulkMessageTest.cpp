// Bulk messages: checksums, lengths, addresses, the device byte and the frame of outgoing dumps.

#include <gtest/gtest.h>

#include "BdaTestSupport.h"

namespace bulk_message_test
{

namespace
{

using BdaTest::Bytes;

std::uint32_t size(const Bytes& b)
{
    return static_cast<std::uint32_t>(b.size());
}

class BulkMessage : public BdaTest::EngineTest
{
};

} // namespace

TEST(BulkChecksum, AWellFormedHeaderDumpChecksOut)
{
    // The count bytes 00 00 announce no data, so the message is the 12 framing bytes alone. The
    // checksum covers count and address: 00 + 00 + 0E + 0F + 00 = 0x1D, and 0x80 - 0x1D = 0x63.
    const Bytes header{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7};
    EXPECT_EQ(BDA::Utility::calcCheckSum(header.data(), size(header)), 0x63);
    EXPECT_TRUE(BDA::Utility::isCorrectCheckSum(header.data(), size(header)));

    Bytes wrong = header;
    wrong[10] = 0x62;
    EXPECT_FALSE(BDA::Utility::isCorrectCheckSum(wrong.data(), size(wrong)));
}

TEST(BulkChecksum, TwoDataBytesAreSummedWithCountAndAddress)
{
    // 00 02 40 00 00 01 7F: sum 0xC2, checksum 0x3E.
    const Bytes block{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x02, 0x40, 0x00, 0x00, 0x01, 0x7F, 0x3E, 0xF7};
    // Of the sum 0xC2 the low seven bits count: 0x42, and 0x80 - 0x42 = 0x3E. Leaving the two
    // count bytes out of the sum would give 0x40 instead.
    EXPECT_EQ(BDA::Utility::calcCheckSum(block.data(), size(block)), 0x3E);
    EXPECT_TRUE(BDA::Utility::isCorrectCheckSum(block.data(), size(block)));
}

TEST(BulkChecksum, ALengthThatDisagreesWithTheCountIsReportedAndAnswersZero)
{
    // 13 bytes whose count says 2 data bytes (a 14-byte message).
    const Bytes thirteen{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x02, 0x40, 0x00, 0x00, 0x01, 0x00, 0xF7};
    // The count calls for 2 + 12 = 14 bytes and 13 are given. The answer 0 is also a possible
    // checksum byte, so on its own it does not tell a caller that the length was wrong.
    testing::internal::CaptureStderr();
    EXPECT_EQ(BDA::Utility::calcCheckSum(thirteen.data(), size(thirteen)), 0);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Utilities:"), std::string::npos) << report;
    EXPECT_NE(report.find("error : wrong length ! [length = 13]"), std::string::npos) << report;

    // A checksum byte of 0 where calcCheckSum answers 0 for a wrong length is still wrong.
    const Bytes zero{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x00, 0xF7, 0xF7};
    // A count of 0 calls for 12 bytes, so this message is one too long. Byte 10 equals the 0 that
    // calcCheckSum answers here, and a bare comparison of the two would accept it; the length has
    // to be judged as well.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BDA::Utility::isCorrectCheckSum(zero.data(), size(zero)));
    (void)testing::internal::GetCapturedStderr();
}

TEST(BulkChecksum, ACountPointingPastTheEndIsTooShortAndNothingBeyondIsRead)
{
    // Exact-size heap copies: under AddressSanitizer any read past the end fails the test.
    const std::vector<Bytes> cases{
        {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00, 0xF7}, // count 128
        {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x05, 0x40, 0x00, 0x00, 0x00, 0x00, 0xF7},
        {0xF0, 0x43, 0x00, 0x7F, 0x0D},
    };
    // With the 12 framing bytes the first case needs 140 bytes and has 12, the second needs 17 and
    // has 13, and the third ends before its count bytes. The length must be checked before the
    // count is read, and again before the count is used as an offset.
    for (const Bytes& c : cases)
    {
        auto copy = std::make_unique<unsigned char[]>(c.size());
        std::copy(c.begin(), c.end(), copy.get());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(BDA::Utility::isCorrectCheckSum(copy.get(), size(c)));
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Message is too short!!!"), std::string::npos) << report;
    }
}

TEST(BulkAddress, ComparisonsLookAtTheFieldsTheyName)
{
    // The two-field comparisons leave one byte out: 0F 2F 00 and 0F 7F 00 agree under
    // isSameAddressHiLo although their mid bytes differ.
    const BDA::Address a(0x0F, 0x7F, 0x00);
    EXPECT_TRUE(a.isSameAddress(BDA::Address(0x0F, 0x7F, 0x00)));
    EXPECT_FALSE(a.isSameAddress(0x0F, 0x7F, 0x01));
    EXPECT_TRUE(a.isSameAddressHiLo(0x0F, 0x00));
    EXPECT_TRUE(BDA::Address(0x0F, 0x2F, 0x00).isSameAddressHiLo(0x0F, 0x00));
    EXPECT_FALSE(a.isSameAddressHiLo(0x0E, 0x00));
    EXPECT_TRUE(a.isSameAddressMidLo(0x7F, 0x00));
    EXPECT_FALSE(a.isSameAddressMidLo(0x7F, 0x01));
    BDA::Address b;
    b.setAddress(a);
    EXPECT_TRUE(b.isSameAddress(a));
    b.setAddress(1, 2, 3);
    EXPECT_EQ(b.getHi(), 1);
    EXPECT_EQ(b.getMid(), 2);
    EXPECT_EQ(b.getLo(), 3);
}

// The device byte of outgoing messages and what getDeviceNumber answers, by system parameter 49.
TEST_F(BulkMessage, TheDeviceByteFollowsTheDeviceNumber)
{
    struct Row
    {
        unsigned char number;
        unsigned char answer;
        unsigned char byte;
    };
    // Numbers 0, 16 and 17 all put 0 into the byte, so the returned number is what tells them
    // apart. A caller that has to stop at 17 must look at the answer, not at the byte.
    for (const Row& row : {Row{0, 0, 0}, Row{5, 5, 5}, Row{15, 15, 15}, Row{16, 16, 0}, Row{17, 17, 0}})
    {
        setDeviceNumber(row.number);
        // Starts at a value that no row expects, so a row expecting 0 fails if the byte is left
        // unwritten.
        unsigned char byte = 0xAA;
        EXPECT_EQ(BDA::Utility::getDeviceNumber(*tools, &byte), row.answer) << int(row.number);
        EXPECT_EQ(byte, row.byte) << int(row.number);
    }
}

// The standard frame of an outgoing dump: head, count, address, data, checksum, F7.
TEST_F(BulkMessage, AnOutgoingDumpCarriesCountAddressAndChecksum)
{
    std::vector<BdaTest::Executed> log;
    BDA::BulkSharedState shared;
    const BDA::BulkExecuterContext context{&jobReceivers, tools.get(), &shared, nullptr};
    struct Row
    {
        std::uint32_t size;
        unsigned char bh, bl;
    };
    // bh and bl are the size split into seven-bit halves, high half first: 448 = 3 * 128 + 64
    // gives 03 40, and 10240 = 80 * 128 gives 50 00. Size 0 covers a dump without data.
    for (const Row& row : {Row{0, 0x00, 0x00}, Row{128, 0x01, 0x00}, Row{448, 0x03, 0x40},
                           Row{2560, 0x14, 0x00}, Row{10240, 0x50, 0x00}})
    {
        BdaTest::RecordingExecuter executer(context, row.size, log, BDA::BDA_SUCCESS);
        executer.set(BDA::Address(0x70, 0x20, 0x05), 112, 0);
        // The list starts with two stale messages; finding one afterwards shows that the call
        // replaces the contents and does not append.
        BDA::BulkMessageList messages{{1, 2, 3}, {4}};
        ASSERT_EQ(executer.getBulkDumpMessage(messages), BDA::BDA_SUCCESS);
        ASSERT_EQ(messages.size(), 1u);
        const Bytes& m = messages.front();
        // Twelve bytes surround the data: five of head, two of count, three of address, the
        // checksum and F7.
        ASSERT_EQ(m.size(), row.size + 12);
        EXPECT_EQ(Bytes(m.begin(), m.begin() + 10),
                  (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, row.bh, row.bl, 0x70, 0x20, 0x05}));
        EXPECT_EQ(m.back(), 0xF7);
        EXPECT_TRUE(BDA::Utility::isCorrectCheckSum(m.data(), size(m))) << row.size;
    }
    setDeviceNumber(5);
    BdaTest::RecordingExecuter executer(context, 1, log, BDA::BDA_SUCCESS);
    BDA::BulkMessageList messages;
    ASSERT_EQ(executer.getBulkDumpMessage(messages), BDA::BDA_SUCCESS);
    EXPECT_EQ(messages.front()[2], 0x05);
}

TEST_F(BulkMessage, NoDumpIsBuiltWhenTheModelRefusesOrTheDeviceIsOff)
{
    std::vector<BdaTest::Executed> log;
    BDA::BulkSharedState shared;
    const BDA::BulkExecuterContext context{&jobReceivers, tools.get(), &shared, nullptr};

    BdaTest::RecordingExecuter refusing(context, 8, log, BDA::BDA_ERROR_ALL);
    BDA::BulkMessageList messages;
    testing::internal::CaptureStderr();
    EXPECT_EQ(refusing.getBulkDumpMessage(messages), BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bulk create Error !!!"), std::string::npos);
    // A refusal still leaves one entry in the list, an empty one, so the result code must be
    // checked before the first message is used.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().empty());

    setDeviceNumber(17);
    BdaTest::RecordingExecuter fine(context, 8, log, BDA::BDA_SUCCESS);
    EXPECT_EQ(fine.getBulkDumpMessage(messages), BDA::BDA_ERROR_ALL);
    // With the device off the build stops after two head bytes, even though this executer would
    // have succeeded. The fragment stays in the list, and the error code is what marks it as
    // unusable.
    EXPECT_EQ(messages.front(), (Bytes{0xF0, 0x43}));

    // The base executor converts nothing.
    BDA::BulkExecuter base(context, 8);
    EXPECT_EQ(base.setBulkDumpMessage(Bytes(8).data(), 8), BDA::BDA_ERROR_ALL);
}

// The shared layouts: the effect block's 14-bit values, the A/D part and master EQ gaps.
TEST_F(BulkMessage, TheSharedLayoutsCarryTheirLeavesAndSkipTheGaps)
{
    BDA::BulkSharedState shared;
    const BDA::BulkExecuterContext context{&jobReceivers, tools.get(), &shared, nullptr};
    BDA::BulkExecuter executer(context, 0);

    // Master EQ of the system: bytes 7, 11 and 15 are not carried, leaf 7 is not touched.
    auto& eq = core.system()->masterEq.param8;
    Bytes data(20, 0x55);
    // IS_BULK_REQ copies from the model into the buffer, IS_BULK_DUMP from the buffer into the
    // model. The 0x55 fill makes skipped bytes visible.
    ASSERT_EQ(executer.execBulkBlockCommonMeq(eq, data.data(), BDA::IS_BULK_REQ), BDA::BDA_SUCCESS);
    EXPECT_EQ(data[7], 0x55);
    EXPECT_EQ(data[11], 0x55);
    EXPECT_EQ(data[15], 0x55);
    EXPECT_EQ(data[6], get8(eq, 6));
    EXPECT_EQ(data[8], get8(eq, 8));
    // Byte and leaf numbers drift apart at the gaps. Byte 7 and leaf 7 are skipped together, so
    // byte 8 is still leaf 8; the gap at byte 11 moves leaf 11 to byte 12, and the one at byte 15
    // moves leaf 17 to byte 19.
    EXPECT_EQ(data[12], get8(eq, 11));
    EXPECT_EQ(data[19], get8(eq, 17));
}

TEST_F(BulkMessage, EffectValuesTravelAsFourteenBitPairs)
{
    BDA::BulkSharedState shared;
    const BDA::BulkExecuterContext context{&jobReceivers, tools.get(), &shared, nullptr};
    BDA::BulkExecuter executer(context, 0);
    ModelSrv::ModelParameters<unsigned short>& chorus = multi().chorus.param16;

    // Chorus type 02 40 ("Delay LR"): its first parameter is a delay time of 0 to 16383.
    Bytes received(35, 0);
    received[0] = 0x02;
    received[1] = 0x40;
    received[3] = 0x02; // 2 * 128 + 0x2C = 300
    received[4] = 0x2C;
    ASSERT_EQ(executer.execBulkBlockFx(chorus, received.data(), BDA::IS_BULK_DUMP), BDA::BDA_SUCCESS);
    unsigned short value = 0;
    chorus.currentElement = 5;
    (void)chorus.get(value, 5, false);
    // Bytes 3 and 4 land in leaf 5. The value needs both halves: without the high one it would be
    // 0x2C = 44.
    EXPECT_EQ(value, 300);

    Bytes sent(35, 0x55);
    ASSERT_EQ(executer.execBulkBlockFx(chorus, sent.data(), BDA::IS_BULK_REQ), BDA::BDA_SUCCESS);
    EXPECT_EQ(sent[0], 0x02);
    EXPECT_EQ(sent[1], 0x40);
    EXPECT_EQ(sent[3], 0x02);
    EXPECT_EQ(sent[4], 0x2C);
}

TEST_F(BulkMessage, NamesTravelZeroPaddedAndEndAtTheFirstZeroByte)
{
    BDA::BulkSharedState shared;
    const BDA::BulkExecuterContext context{&jobReceivers, tools.get(), &shared, nullptr};
    BDA::BulkExecuter executer(context, 0);
    auto& name = multi().common.name;
    char text[21] = {};

    Bytes field(20, 0);
    field[0] = 'A';
    field[1] = 'B';
    field[2] = 'C';
    field[5] = 'X'; // after the first zero byte: not part of the name
    ASSERT_EQ(executer.execParam(name, field.data(), BDA::IS_BULK_DUMP), BDA::BDA_SUCCESS);
    (void)name.getFromServer(text, ModelSrv::ModelPartIndex_All, name.getRoot(), false);
    EXPECT_STREQ(text, "ABC");
    Bytes sent(20, 0x55);
    ASSERT_EQ(executer.execParam(name, sent.data(), BDA::IS_BULK_REQ), BDA::BDA_SUCCESS);
    // Everything after the C is written as 0 over the 0x55 fill, and the X received behind the
    // zero byte does not come back.
    EXPECT_EQ(sent, (Bytes{'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const std::string full = "Twenty Characters!!!";
    ASSERT_EQ(full.size(), 20u);
    Bytes whole(full.begin(), full.end());
    // A full-length name has no zero byte in its field, so the conversion has to stop after 20
    // characters by itself.
    ASSERT_EQ(executer.execParam(name, whole.data(), BDA::IS_BULK_DUMP), BDA::BDA_SUCCESS);
    // Overwrites the zeros already in the buffer, so the terminator checked at text[20] must come
    // from getFromServer.
    std::memset(text, 0x55, sizeof text);
    (void)name.getFromServer(text, ModelSrv::ModelPartIndex_All, name.getRoot(), false);
    EXPECT_EQ(std::string(text, 20), full);
    EXPECT_EQ(text[20], 0);
}

TEST_F(BulkMessage, TwoNibblesShareOneByte)
{
    BDA::BulkSharedState shared;
    const BDA::BulkExecuterContext context{&jobReceivers, tools.get(), &shared, nullptr};
    BDA::BulkExecuter executer(context, 0);
    auto& low = multi().part(0)->param8;
    auto& high = multi().part(1)->param8;
    // Leaf 0 of a part ("Part Switch") takes 0 and 1; the byte 0x10 sets part 1 on and part 0 off.
    unsigned char byte = 0x10;
    // The first parameter pair takes the low nibble and the second the high one, so 0x10 splits
    // into 0 and 1.
    ASSERT_EQ(executer.execParam(low, 0, high, 0, &byte, BDA::IS_BULK_DUMP), BDA::BDA_SUCCESS);
    EXPECT_EQ(get8(low, 0), 0);
    EXPECT_EQ(get8(high, 0), 1);
    // Both nibbles start as F, so reading 0x10 back shows that both were replaced.
    byte = 0xFF;
    ASSERT_EQ(executer.execParam(low, 0, high, 0, &byte, BDA::IS_BULK_REQ), BDA::BDA_SUCCESS);
    EXPECT_EQ(byte, 0x10);
}

} // namespace bulk_message_test
