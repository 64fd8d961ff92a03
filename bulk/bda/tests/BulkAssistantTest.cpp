// The bulk dump assistant: classification and checks of received messages, notices, stores, forwarding,
// acknowledges and the receivers' own refusals; a seeded loop of random and mutated messages.

#include <gtest/gtest.h>

#include <random>

#include "BdaTestSupport.h"
#include "bda/BulkReceivers.h"
#include "contsrv/RequestQueue.h"

namespace bulk_assistant_test
{

namespace
{

using BdaTest::Bytes;

// Sends SysEx messages through a bulk dump engine and compares three traces: the code answered,
// the notices logged and the messages sent through the bridge. A message first gets a check code;
// a dump or request that passes goes on to a receiver, whose own refusal shows only in the
// notices, the table, the last result or stderr. A dump group runs from an 0E header through its
// blocks to an 0F footer, and the engine's table holds the open header in between. State carries
// over from message to message, so the order of the calls inside a test matters.
class BulkAssistant : public BdaTest::EngineTest
{
protected:
    // Gives each test an engine without recorded executors. Tests that count or fail executed
    // blocks call makeEngine again with arguments, which replaces this one.
    BulkAssistant() { makeEngine(); }

    // The tests expect Edit here after a message was handled, refused or stored, so a path that
    // leaves another group id behind is caught.
    unsigned short groupIdNow() const { return groupId.current(); }
};

// One message with the device number set before it and the code the check must answer.
struct CodeRow
{
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    Bytes message;
    // The device number to set: 16 accepts a message for any device, 17 is off, and a lower value
    // such as 3 must equal the low four bits of the message's third byte.
    unsigned char device;
    std::uint32_t code;
};

// Calls the check alone, without the receivers, so a row proves the classification and nothing
// about what is stored or sent.
class CheckCodes : public BulkAssistant, public testing::WithParamInterface<CodeRow>
{
};

} // namespace

TEST_P(CheckCodes, ClassifyTheMessage)
{
    const CodeRow& row = GetParam();
    // Must come before the check, because the same bytes answer 2 with device 16 and 9 with device
    // 3.
    setDeviceNumber(row.device);
    testing::internal::CaptureStderr();
    EXPECT_EQ(check(row.message), row.code);
    (void)testing::internal::GetCapturedStderr();
}

// The high four bits of the third byte choose the kind: 0 dump, 1 parameter change, 2 request, 3
// parameter request, 4 parameter change request. A dump without data has 12 bytes and a request 9;
// one byte off gives 11. The checksum brings the low seven bits of the sum to zero: 0E + 0F + 00 =
// 1D and 80 - 1D = 63 in hex, so the row ending in 64 answers 7.
INSTANTIATE_TEST_SUITE_P(
    Messages, CheckCodes,
    testing::Values(
        CodeRow{
            "ParameterChangeAnyDevice", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x05, 0xF7}, 16, 2},
        CodeRow{
            "ParameterChangeOtherDevice", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x05, 0xF7}, 3, 9},
        CodeRow{
            "ParameterChangeOwnDevice", {0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x05, 0xF7}, 3, 2},
        CodeRow{"DeviceOff", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x05, 0xF7}, 17, 8},
        CodeRow{
            "HeaderDump", {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7}, 16, 0},
        CodeRow{"OtherModelIdByte4",
                {0xF0, 0x43, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7},
                16,
                0},
        CodeRow{"Request", {0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}, 16, 1},
        CodeRow{"ParameterRequest", {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7}, 16, 3},
        CodeRow{"ParameterChangeRequest", {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7}, 16, 4},
        CodeRow{"NotSysEx", {0xF1, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x05, 0xF7}, 16, 6},
        CodeRow{"UnderNineBytes", {0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0xF7}, 16, 5},
        CodeRow{"OtherMaker", {0xF0, 0x41, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}, 16, 5},
        CodeRow{"OtherModel", {0xF0, 0x43, 0x20, 0x7F, 0x0C, 0x0E, 0x0F, 0x00, 0xF7}, 16, 5},
        CodeRow{"ElevenByteDump", {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0xF7}, 16, 11},
        CodeRow{"TenByteRequest", {0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0x00, 0xF7}, 16, 11},
        CodeRow{"UnknownKind", {0xF0, 0x43, 0x50, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}, 16, 11},
        CodeRow{"WrongChecksum",
                {0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x64, 0xF7},
                16,
                7}),
    [](const testing::TestParamInfo<CodeRow>& info) { return std::string(info.param.name); });

// Code 2 only names the kind of message. The empty notice log and the empty bridge show that it is
// neither announced nor answered.
TEST_F(BulkAssistant, AParameterChangeIsAnsweredAndChangesNothing)
{
    const Bytes change{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x05, 0xF7};
    EXPECT_EQ(receive(change), 2u);
    EXPECT_TRUE(noticeLog.empty());
    EXPECT_TRUE(bridge->sent.empty());
}

// Both messages are refused with code 8, so the code alone can't tell the silent refusal from the
// announced one; the notice log has to.
TEST_F(BulkAssistant, WithTheDeviceOffOnlyTheStateQuestionPassesWithoutANotice)
{
    setDeviceNumber(17);
    testing::internal::CaptureStderr();
    // The parameter request for 70 00 06 is the one refused without a notice.
    EXPECT_EQ(receive({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0xF7}), 8u);
    EXPECT_TRUE(noticeLog.empty());
    // An ordinary bulk request under the same setting adds notice 42, which is then the only entry
    // in the log.
    EXPECT_EQ(receive({0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}), 8u);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(noticeLog, std::vector<unsigned short>{42});
    EXPECT_NE(report.find("BulkDumpAssistant:185 [] Device Number is set to [OFF]... so can't send SysExc."),
              std::string::npos)
        << report;
    EXPECT_TRUE(bridge->sent.empty());

    setDeviceNumber(3);
    testing::internal::CaptureStderr();
    // The third byte 24 is a request for device 4 while 3 is set, hence code 9 and notice 43.
    EXPECT_EQ(receive({0xF0, 0x43, 0x24, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}), 9u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Utility DevNum=[3], Message Dev Num=[4]"),
              std::string::npos);
    EXPECT_EQ(noticeLog.back(), 43);
}

// The switch blocks requests as well as dumps: this request is well formed and meant for any
// device, yet it answers 10 and nothing goes out.
TEST_F(BulkAssistant, ARequestWithTheReceiveSwitchOffIsRefusedWithNotice41)
{
    setBulkReceiveSwitch(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(receive({0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}), 10u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Receive Bulk Sw is OFF !!!"), std::string::npos);
    EXPECT_EQ(noticeLog, std::vector<unsigned short>{41});
    EXPECT_TRUE(bridge->sent.empty());
}

// A damaged block must not end the group it belongs to, so that the sender can repeat the block
// under the same header.
TEST_F(BulkAssistant, AWrongChecksumShowsNotice40AndKeepsTheOpenSequence)
{
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x0F, 0x00)), 0u);
    // Type 4 is the voice edit buffer's header, and 0 would mean that no group is open. The same
    // value is expected again after the damaged block.
    ASSERT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 4u);
    Bytes damaged = BdaTest::dump(0x40, 0x00, 0x00, Bytes(82, 0x01));
    // The checksum is the last byte but one, before F7. Flipping its lowest bit makes it wrong by
    // one and keeps it below 80 hex, so it is still a valid data byte.
    damaged[damaged.size() - 2] ^= 0x01;
    // Flipping the same bit again gives back the right checksum, which the report must print next
    // to the received one.
    const unsigned int correct = damaged[damaged.size() - 2] ^ 0x01;
    testing::internal::CaptureStderr();
    EXPECT_EQ(receive(damaged), 7u);
    const std::string report = testing::internal::GetCapturedStderr();
    char expected[160];
    std::snprintf(
        expected, sizeof expected,
        "Check Sum Error!: Address=[40,00,00], Received Check Sum=[ 0x%02x ], Correct Check Sum=[ 0x%02x ]",
        damaged[damaged.size() - 2], correct);
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    // Only the last notice is compared, because the header has already left its own entries in the
    // log.
    EXPECT_EQ(noticeLog.back(), 40);
    EXPECT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 4u);
}

// A voice header arrives while the engine is in multi mode. The answer is still 0, since that code
// covers only the form of the message; the refusal shows in notice 45 and in the cleared header.
TEST_F(BulkAssistant, AModeThatDoesNotFitShowsNotice45AndClearsTheSequence)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    testing::internal::CaptureStderr();
    EXPECT_EQ(receive(BdaTest::dump(0x0E, 0x0F, 0x00)), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error : mode error...!"), std::string::npos);
    EXPECT_EQ(noticeLog, std::vector<unsigned short>{45});
    EXPECT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 0u);
    EXPECT_EQ(groupIdNow(), CMA::GroupId_Edit);
}

// The receivers' own refusals, behind the assistant's checks.
TEST_F(BulkAssistant, APartOnTheUntransferredBankRefusesADumpAndHasNothingToSend)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    // Puts part 3 on the bank whose voice can't be dumped. The last address byte of the messages
    // below, 03, selects that same part.
    setPartBank(3, 0x3F, 0x32);
    testing::internal::CaptureStderr();
    EXPECT_EQ(receive(BdaTest::dump(0x0E, 0x30, 0x03)), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ BDAErr = 0x80000000 ]"), std::string::npos);
    // The receive notice 11 is closed by 12 before the error notice 44 appears. The mode error in
    // the test above shows 45 without this pair.
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 44}));
    // This 12 is the answer code for a request with nothing to send, not the notice of the same
    // number.
    EXPECT_EQ(receive(BdaTest::request(0x0E, 0x30, 0x03)), 12u);
    EXPECT_TRUE(bridge->sent.empty());
}

// Builds the receivers directly, because the assistant would stop the short messages with code 11
// before a receiver saw them.
TEST_F(BulkAssistant, TheReceiversRefuseShortMessagesAndUnknownAddresses)
{
    BDA::BulkDumpReceiver dumps(&engine->table(), tools.get(), bridge.get(), &engine->messageWrapper());
    const Bytes eleven{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0xF7};
    testing::internal::CaptureStderr();
    EXPECT_EQ(dumps.receiveBulkDump(eleven.data(), 11, 0), BDA::BDA_ERROR_MSG_SIZE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error : invalid length ! [ length = 11 ]"),
              std::string::npos);
    // Twelve bytes with a correct checksum, so the length passes and the unknown address alone
    // causes the refusal.
    const Bytes unknown = BdaTest::dump(0x7E, 0x00, 0x00);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dumps.receiveBulkDump(unknown.data(), 12, 0), BDA::BDA_ERROR_NOT_FOUND_ADRS);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error : not found block [ 7e, 00, 00 ]"),
              std::string::npos);

    BDA::BulkRequestReceiver requests(&engine->table(), tools.get(), bridge.get(), nullptr);
    // One byte longer than a request may be; the receiver checks the length itself and sends
    // nothing.
    const Bytes ten{0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x00, 0xF7};
    EXPECT_EQ(requests.receiveBulkRequest(ten.data(), 10, 0), BDA::BDA_ERROR_MSG_SIZE);
    EXPECT_TRUE(bridge->sent.empty());

    // A receiver without a bridge must refuse a system block with an error result and a report.
    BDA::BulkDumpReceiver unbridged(&engine->table(), tools.get(), nullptr, nullptr);
    const Bytes system = BdaTest::dump(0x00, 0x00, 0x00, Bytes(65, 0));
    testing::internal::CaptureStderr();
    EXPECT_EQ(unbridged.receiveBulkDump(system.data(), static_cast<std::uint32_t>(system.size()), 0),
              BDA::BDA_ERROR_ALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error : bda bridge is NULL !"), std::string::npos);
}

// The sum 0E + 7F + 00 is 8D, whose low seven bits are 0D, and 80 - 0D gives the header's checksum
// 73. The footer's address adds one more, so its checksum is 72.
TEST_F(BulkAssistant, TheMasterHeaderGoesOutWithItsChecksum)
{
    // Passing true records each executed block, which the checks on the executed list need.
    makeEngine(true);
    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    ASSERT_EQ(receive(BdaTest::request(0x0E, 0x7F, 0x00)), 1u);
    // Seven messages are the header, five blocks and the footer, which agrees with the five
    // executions counted below.
    ASSERT_EQ(bridge->sent.size(), 7u);
    EXPECT_EQ(bridge->sent.front().bytes,
              (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0E, 0x7F, 0x00, 0x73, 0xF7}));
    EXPECT_EQ(bridge->sent.back().bytes,
              (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x0F, 0x7F, 0x00, 0x72, 0xF7}));
    // The master executors read the live edit buffer.
    ASSERT_EQ(executed.size(), 5u);
    for (const BdaTest::Executed& e : executed)
        EXPECT_TRUE(e.serverModel);
    // Sending is framed by notices 13 and 14, where receiving uses 11 and 12.
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{13, 14}));

    bridge->sent.clear();
    // With the device off the request that was just answered must send nothing. The bridge was
    // emptied first, so leftovers of the first answer can't hide a failure.
    setDeviceNumber(17);
    testing::internal::CaptureStderr();
    (void)receive(BdaTest::request(0x0E, 0x7F, 0x00));
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bridge->sent.empty());
}

TEST_F(BulkAssistant, AFailingBlockStopsTheGroupWithNotice44)
{
    // The second argument is the result the recorded executors give, so the first block of the
    // group fails.
    makeEngine(true, BDA::BDA_ERROR_ALL);
    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    testing::internal::CaptureStderr();
    // The answer stays 1 although the group fails, because the code is settled by the check before
    // any block runs.
    EXPECT_EQ(receive(BdaTest::request(0x0E, 0x7F, 0x00)), 1u);
    (void)testing::internal::GetCapturedStderr();
    // The header left, the first block failed: no footer.
    ASSERT_EQ(bridge->sent.size(), 1u);
    EXPECT_EQ(bridge->sent.front().bytes[7], 0x0E);
    // Notice 14 closes the sending notice before 44 reports the error, the same order as on the
    // receiving side.
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{13, 14, 44}));
}

// The acknowledge waits for the footer: after the header and the block the bridge is still empty.
TEST_F(BulkAssistant, ARemoteGroupIsReflectedAndAcknowledgedOnTheRemotePort)
{
    makeEngine(true);
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x6F, 0x00)), 0u);
    ASSERT_EQ(receive(BdaTest::dump(0x01, 0x00, 0x00, Bytes(27, 0))), 0u);
    EXPECT_TRUE(bridge->sent.empty());
    ASSERT_EQ(receive(BdaTest::dump(0x0F, 0x6F, 0x00)), 0u);
    ASSERT_EQ(bridge->sent.size(), 1u);
    // The third byte is 60 plus the device's low four bits, here 0. The stored groups below use
    // device 3 and expect 63.
    EXPECT_EQ(bridge->sent.front().bytes, (Bytes{0xF0, 0x43, 0x60, 0x02, 0xF7}));
    EXPECT_EQ(bridge->sent.front().port, 5u);
    // Header and block each showed 11 and closed it with 12 when the next notice came; the footer closed the
    // unit.
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 11, 12, 11, 12}));
    EXPECT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 0u);
    EXPECT_EQ(groupIdNow(), CMA::GroupId_Edit);
}

// The header has to choose the part, the target model and the voice type before the first block
// arrives, because the executors read these from the shared state.
TEST_F(BulkAssistant, AMultiPartsVoiceHeaderPreparesThatPartsVoiceOfItsType)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    // Gives the live voice of part 2 type 1, so the type found later in the temporary model can
    // only match if it was taken over from that part.
    voice(2).initialize(1);
    setPartBank(2, 0x3F, 0x20);
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x30, 0x02)), 0u);
    EXPECT_EQ(engine->creator().sharedState().voicePartNum, 2);
    // False makes the executors work on the temporary model, so the live voice is not written
    // block by block.
    EXPECT_FALSE(engine->creator().sharedState().serverModel);
    CMA::VoiceParameterModel* prepared = tools->getTemporaryVoiceModel(engine->temporaryModel(), 2);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->voiceType(), 1);
    EXPECT_EQ(engine->table().getCurrentHeader().getMixPartBankType(), BDA::MixPartBank_Drum);

    // Any other header sets the part number back to 0.
    general.changeState(StmcSrv::StateTyp_GeneralVoice);
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x0F, 0x00)), 0u);
    EXPECT_EQ(engine->creator().sharedState().voicePartNum, 0);
}

// The header has the last address byte 00 and the first footer 01. That mismatch drops the group
// with notice 44, while the second group with equal numbers completes.
TEST_F(BulkAssistant, AVoiceEditBufferIsReflectedAndAFooterOfAnotherNumberIsRefused)
{
    makeEngine(true);
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x0F, 0x00)), 0u);
    ASSERT_EQ(receive(BdaTest::dump(0x40, 0x00, 0x00, Bytes(82, 0))), 0u);
    testing::internal::CaptureStderr();
    ASSERT_EQ(receive(BdaTest::dump(0x0F, 0x0F, 0x01)), 0u);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 11, 12, 44}));
    EXPECT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 0u);

    // The second group is judged by its own notices, so those of the refused one are removed.
    noticeLog.clear();
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x0F, 0x00)), 0u);
    ASSERT_EQ(receive(BdaTest::dump(0x0F, 0x0F, 0x00)), 0u);
    // No notices 1 and 2 appear, since an edit buffer is taken over without a store. The completed
    // group is not acknowledged either, unlike the remote one.
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 11, 12}));
    EXPECT_EQ(engine->lastBulkResult(), BDA::BDA_SUCCESS_RECEIVED_FOOTER);
    EXPECT_TRUE(bridge->sent.empty());
}

// A stored group: notice 1 around the store, then notice 2; acknowledged on ports 4 and 5 only.
class StoredGroup : public BulkAssistant
{
protected:
    // The base constructor has already built an engine on the old tool box. It must be gone before
    // the server starts, and the new one is built only afterwards.
    StoredGroup()
    {
        // The engine borrows the tool box, which the content server's start makes anew.
        bridge.reset();
        engine.reset();
        startContentServer();
        makeEngine(true);
        // From here on messages must carry device 3: 03 as the third byte of a dump and 23 in a
        // request, or they are refused with code 9.
        setDeviceNumber(3);
    }

    // Sends a header and its matching footer without blocks between them, which is enough to make
    // the engine store. A refused header gives FFFF, which is no check code, so it can't be taken
    // for an answer to the footer.
    std::uint32_t sendGroup(BDA::DevicePortNum port)
    {
        noticeLog.clear();
        if (receive(BdaTest::dump(0x0E, 0x0A, 0x05, {}, 0x03), port) != 0)
            return 0xFFFF;
        return receive(BdaTest::dump(0x0F, 0x0A, 0x05, {}, 0x03), port);
    }
};

TEST_F(StoredGroup, TheFooterStoresAndIsAcknowledgedOnPort4)
{
    // The store notice first clears the dialogue's answer.
    set8(additional().dialogResult.param8, 0, 1);
    // Proves that the value was really set; otherwise the 0 expected after the store would show
    // nothing.
    ASSERT_EQ(get8(additional().dialogResult.param8, 0), 1);
    ASSERT_EQ(sendGroup(4), 0u);
    EXPECT_EQ(get8(additional().dialogResult.param8, 0), 0);
    // The header's 11 is closed by 12 when the store notice 1 comes up, and 2 follows the store.
    EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 1, 2}));
    ASSERT_EQ(bridge->sent.size(), 1u);
    EXPECT_EQ(bridge->sent.front().bytes, (Bytes{0xF0, 0x43, 0x63, 0x02, 0xF7}));
    EXPECT_EQ(bridge->sent.front().port, 4u);
    EXPECT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 0u);
    EXPECT_EQ(groupIdNow(), CMA::GroupId_Edit);

    bridge->sent.clear();
    // The same group on port 0 is stored just as well but gets no acknowledge.
    ASSERT_EQ(sendGroup(0), 0u);
    EXPECT_TRUE(bridge->sent.empty());
}

// The acknowledge of a completed unit goes out on the port the unit came in on when that is 4 or 5, and on
// no other port; ports 1 and 6 only forward the dumps to port 4.
TEST_F(StoredGroup, AUnitIsAcknowledgedOnlyOnPorts4And5)
{
    const Bytes acknowledge{0xF0, 0x43, 0x63, 0x02, 0xF7};
    struct Row
    {
        BDA::DevicePortNum port;
        std::vector<BDA::DevicePortNum> acknowledged;
    };
    const Row rows[] = {{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {4}}, {5, {5}}, {6, {}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.port);
        bridge->sent.clear();
        ASSERT_EQ(sendGroup(row.port), 0u);
        EXPECT_EQ(engine->lastBulkResult(), BDA::BDA_SUCCESS_RECEIVED_FOOTER);
        std::vector<BDA::DevicePortNum> acknowledged;
        // Picks out the acknowledges by their bytes, because on ports 1 and 6 the bridge also
        // holds the forwarded dumps.
        for (const BdaTest::Sent& s : bridge->sent)
        {
            if (s.bytes == acknowledge)
                acknowledged.push_back(s.port);
        }
        EXPECT_EQ(acknowledged, row.acknowledged);
    }
}

// The answers to a request for a remote group (0E 60 xx, 0E 6F xx) go to the remote port 5 whatever port the
// request came in on; every other request is answered on its own port.
TEST_F(StoredGroup, RemoteRequestsAreAnsweredOnPort5AndOthersOnTheirOwnPort)
{
    struct Row
    {
        const char* what;
        unsigned char hi, mid, lo;
        BDA::DevicePortNum port;
        BDA::DevicePortNum answered;
    };
    // The rows come in contrasts: remote addresses from different ports all end at 5, while the
    // voice and system addresses keep the port they came from.
    const Row rows[] = {
        {"remote edit buffer from 0", 0x0E, 0x6F, 0x00, 0, 5},
        {"remote edit buffer from 4", 0x0E, 0x6F, 0x00, 4, 5},
        {"stored remote from 0", 0x0E, 0x60, 0x02, 0, 5},
        {"stored remote from 1", 0x0E, 0x60, 0x02, 1, 5},
        {"voice edit buffer from 0", 0x0E, 0x0F, 0x00, 0, 0},
        {"voice edit buffer from 1", 0x0E, 0x0F, 0x00, 1, 1},
        {"voice edit buffer from 5", 0x0E, 0x0F, 0x00, 5, 5},
        {"system from 4", 0x00, 0x00, 0x00, 4, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        bridge->sent.clear();
        // 23 is the request kind 2 with device 3.
        ASSERT_EQ(receive(BdaTest::request(row.hi, row.mid, row.lo, 0x23), row.port), 1u);
        ASSERT_FALSE(bridge->sent.empty());
        // Every message of the answer is checked, so a header on the right port with blocks or a
        // footer on another one fails.
        for (const BdaTest::Sent& s : bridge->sent)
            EXPECT_EQ(s.port, row.answered);
    }
}

// The 26 messages are a header, 24 blocks and a footer. A stored voice is not the one being
// edited, so each block must read the temporary model, where the master edit buffer above reads
// the live one.
TEST_F(StoredGroup, ARequestForAStoredVoiceIsSentFromTheTemporaryModel)
{
    ASSERT_EQ(receive(BdaTest::request(0x0E, 0x0A, 0x05, 0x23), 4), 1u);
    ASSERT_EQ(bridge->sent.size(), 26u);
    EXPECT_EQ(bridge->sent.front().port, 4u);
    ASSERT_EQ(executed.size(), 24u);
    for (const BdaTest::Executed& e : executed)
        EXPECT_FALSE(e.serverModel);
    EXPECT_EQ(bridge->sent.front().bytes[2], 0x03);
}

// Both dumps must go on unchanged and in order. The count of two also shows that no acknowledge is
// added for a unit from port 1.
TEST_F(StoredGroup, ADumpFromPort1GoesOnToPort4)
{
    ASSERT_EQ(sendGroup(1), 0u);
    ASSERT_EQ(bridge->sent.size(), 2u);
    EXPECT_EQ(bridge->sent[0].bytes, BdaTest::dump(0x0E, 0x0A, 0x05, {}, 0x03));
    EXPECT_EQ(bridge->sent[0].port, 4u);
    EXPECT_EQ(bridge->sent[1].bytes, BdaTest::dump(0x0F, 0x0A, 0x05, {}, 0x03));
    EXPECT_EQ(bridge->sent[1].port, 4u);
}

TEST_F(StoredGroup, NothingIsReceivedWhileTheContentServiceLoadsOrSaves)
{
    // Opens a group first, so the test can show that the refusal also drops it.
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x0A, 0x05, {}, 0x03)), 0u);
    // Enters a running request by hand, which makes the content service look busy without a real
    // load or save.
    server->getRequestQueue().addRunning(9);
    testing::internal::CaptureStderr();
    // The block is well formed and answers 0; the report, the cleared header and the empty
    // executed list are what show the refusal.
    EXPECT_EQ(receive(BdaTest::dump(0x40, 0x00, 0x00, Bytes(82, 0), 0x03)), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "BulkDumpAssistant:307 [] error : can't receive bulk while loding/saving file !"),
              std::string::npos);
    EXPECT_EQ(engine->table().getCurrentHeader().getBulkBlockType(), 0u);
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(groupIdNow(), CMA::GroupId_Edit);
    server->getRequestQueue().endRequest(9);
}

TEST_F(StoredGroup, AFooterWhoseNumberDiffersStoresNothing)
{
    ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x0A, 0x05, {}, 0x03), 4), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(receive(BdaTest::dump(0x0F, 0x0A, 0x06, {}, 0x03), 4), 0u);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bridge->sent.empty());
    EXPECT_EQ(noticeLog.back(), 44);
    // Looks under the header's number and the footer's, since a wrong store could have used
    // either.
    for (unsigned char program : {0x05, 0x06})
    {
        ContSrv::DataFile* file = tools->openContentDataFile(
            ContSrv::ContType_Voice, CMA::JobTools::getVoiceContentNumber(0x3F, 0x08, program),
            ContSrv::OpenMode_Read);
        EXPECT_EQ(file, nullptr) << int(program);
        tools->closeContentDataFile(file);
    }
}

// The editor's content service holds 30 remote templates; the table and the target check go up to 49.
TEST_F(BulkAssistant, ARemoteTemplateTheContentServiceDoesNotHoldIsRefusedAndLeavesNoFile)
{
    bridge.reset();
    engine.reset();
    // With 30 templates the valid numbers are 0 to 29.
    startContentServer(4, 30);
    makeEngine(true);
    // 29 is the last number held, 30 the first one missing and 49 the last one the table still
    // accepts, so both sides of the limit are tried.
    for (unsigned char number : {29, 30, 49})
    {
        noticeLog.clear();
        testing::internal::CaptureStderr();
        ASSERT_EQ(receive(BdaTest::dump(0x0E, 0x60, number)), 0u);
        ASSERT_EQ(receive(BdaTest::dump(0x0F, 0x60, number)), 0u);
        const std::string report = testing::internal::GetCapturedStderr();
        ContSrv::DataFile* file =
            tools->openContentDataFile(ContSrv::ContType_Remote, number, ContSrv::OpenMode_Read);
        if (number < 30)
        {
            EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 1, 2})) << report;
            EXPECT_NE(file, nullptr);
        }
        else
        {
            // The failure comes from the store itself, so the store notices 1 and 2 are both shown
            // before 44. The codes answered are still 0.
            EXPECT_EQ(noticeLog, (std::vector<unsigned short>{11, 12, 1, 2, 44})) << int(number);
            EXPECT_NE(report.find("jobTools->storeForReceivedSysExBulk()! [ret = -2146369536]"),
                      std::string::npos)
                << report;
            EXPECT_EQ(file, nullptr) << int(number);
        }
        tools->closeContentDataFile(file);
    }
}

// Random and mutated messages: every answer is a code, nothing is read past the end, output is resumed.
TEST_F(BulkAssistant, RandomAndMutatedMessagesRunClean)
{
    makeEngine(true);
    // A fixed seed repeats the same messages on each run, so the round printed by a failure can be
    // reached again.
    std::mt19937 random(20261214);
    // Valid messages as a starting point: a voice header, block and footer, a system block and two
    // requests. Small changes to them get further into the engine than pure noise does.
    const std::vector<Bytes> seeds{BdaTest::dump(0x0E, 0x0F, 0x00),
                                   BdaTest::dump(0x40, 0x00, 0x00, Bytes(82, 1)),
                                   BdaTest::dump(0x0F, 0x0F, 0x00),
                                   BdaTest::request(0x0E, 0x5F, 0x00),
                                   BdaTest::dump(0x00, 0x00, 0x00, Bytes(65, 2)),
                                   BdaTest::request(0x00, 0x00, 0x00)};
    testing::internal::CaptureStderr();
    // The engine is kept over all rounds, so a group opened in one round is still there for the
    // damaged messages of later ones.
    for (int round = 0; round < 3000; ++round)
    {
        Bytes message;
        // Every third round is pure noise of 0 to 39 bytes. The even ones among them, such as 0, 6
        // and 12, start with F0 to get past the first check; round 3 keeps its random first byte.
        if (round % 3 == 0)
        {
            message.resize(random() % 40);
            for (unsigned char& b : message)
                b = static_cast<unsigned char>(random());
            if (!message.empty() && round % 2 == 0)
                message[0] = 0xF0;
        }
        else
        {
            message = seeds[random() % seeds.size()];
            const int edits = 1 + static_cast<int>(random() % 3);
            // The test for an empty message protects the remainder below from a division by zero
            // after a byte was erased.
            for (int e = 0; e < edits && !message.empty(); ++e)
            {
                const std::size_t at = random() % message.size();
                switch (random() % 3)
                {
                case 0:
                    message[at] = static_cast<unsigned char>(random());
                    break;
                case 1:
                    message.erase(message.begin() + static_cast<long>(at));
                    break;
                default:
                    message.insert(message.begin() + static_cast<long>(at),
                                   static_cast<unsigned char>(random() & 0x7F));
                    break;
                }
            }
        }
        auto exact = std::make_unique<unsigned char[]>(message.size() + 1);
        std::copy(message.begin(), message.end(), exact.get());
        const auto length = static_cast<std::uint32_t>(message.size());
        // The check alone answers at most 11; 12, nothing to send, can only come from the full
        // receive below.
        EXPECT_LE(engine->checkBulkDumpMessage(exact.get(), length), 11u);
        // The ports run from 0 to 6, which includes the two that forward and the two that
        // acknowledge.
        EXPECT_LE(engine->receiveBulkDump(exact.get(), length, random() % 7), 12u);
        // Stops at the first round that leaves another group id, since later rounds would only
        // repeat the same failure.
        ASSERT_EQ(groupIdNow(), CMA::GroupId_Edit) << round;
    }
    (void)testing::internal::GetCapturedStderr();
}

} // namespace bulk_assistant_test
