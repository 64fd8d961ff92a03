// What the assembled assistant sends when its voice jobs and correction updaters act on the live voices:
// the SysEx and tone-generator records of its own send updaters, not of stand-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "jobs/JobTools.h"
#include "jobs/VoiceCompareJobs.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "stmcsrv/StateTypes.h"

namespace assistant_voice_send_test
{

using CoreTest::Bytes;
using CoreTest::TgRecord;

namespace
{

constexpr unsigned int Success = 0x00100001;
constexpr unsigned int CurrentStateError = 0x80110003;

Bytes sysEx(Bytes addressAndData)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D};
    out.insert(out.end(), addressAndData.begin(), addressAndData.end());
    out.push_back(0xF7);
    return out;
}

// The part select that precedes a voice parameter in Multi.
Bytes selectPart(unsigned char part)
{
    return sysEx({0x0D, 0x00, 0x00, part});
}

// The value of a single parameter record (big-endian in its last four bytes).
unsigned int valueOf(const TgRecord& record)
{
    if (record.bytes.size() != 8)
        return 0xFFFFFFFF;
    return (static_cast<unsigned int>(record.bytes[4]) << 24) | (record.bytes[5] << 16) |
           (record.bytes[6] << 8) | record.bytes[7];
}

void set8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index, unsigned char value)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, false);
}

unsigned char get8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
{
    unsigned char value = 0xEE;
    leaves.currentElement = index;
    (void)leaves.get(value, index, false);
    return value;
}

// An argument record of u8 cells, or of one u16 part for the comparisons, read position on the first.
std::unique_ptr<CMA::JOB::ArgumentMemory> cells8(std::initializer_list<std::uint8_t> list)
{
    auto argument = std::make_unique<CMA::JOB::ArgumentMemory>();
    for (const std::uint8_t cell : list)
        (void)argument->writeU8(cell);
    argument->rewind();
    return argument;
}

std::unique_ptr<CMA::JOB::ArgumentMemory> part16(std::uint16_t part)
{
    auto argument = std::make_unique<CMA::JOB::ArgumentMemory>();
    (void)argument->writeU16(part);
    argument->rewind();
    return argument;
}

// The assistant's own job of a type and class.
template <class Job> Job* findJob(CMA::Assistant& assistant, unsigned int type)
{
    std::vector<CMA::JobReceiver*> found;
    if (!assistant.getJobReceiver(type, found))
        return nullptr;
    for (CMA::JobReceiver* receiver : found)
    {
        if (auto* typed = dynamic_cast<Job*>(receiver))
            return typed;
    }
    return nullptr;
}

// The records of one tone-generator command word.
std::vector<TgRecord> recordsOf(const CoreTest::RecordingBridge& bridge, unsigned int command)
{
    std::vector<TgRecord> out;
    for (const TgRecord& record : bridge.tg)
    {
        if (record.command == command)
            out.push_back(record);
    }
    return out;
}

} // namespace

// --- corrections ---

// "EQ Type" 1 ("P.EQ") writes its preset into the five EQ leaves with notification: each changed leaf goes
// to the tone generator and, in Voice and Multi, to the element's edit-buffer address (42 e 32-39), after the
// type itself. Values below a leaf's minimum arrive as the minimum.
TEST(AssistantVoiceSend, TheElementEqPresetIsAnnouncedAsVoiceSysEx)
{
    const std::vector<Bytes> voiceMessages{
        sysEx({0x42, 0x03, 0x32, 0x01}),       // EQ Type 1
        sysEx({0x42, 0x03, 0x33, 0x00}),       // EQ Q 0
        sysEx({0x42, 0x03, 0x34, 0x01, 0x1D}), // EQ Low Frequency 157, two bytes
        sysEx({0x42, 0x03, 0x36, 0x40}),       // EQ Low Gain 64
        sysEx({0x42, 0x03, 0x37, 0x01, 0x03}), // EQ High Frequency 0 -> its minimum 131
        sysEx({0x42, 0x03, 0x39, 0x20}),       // EQ High Gain 0 -> its minimum 32
    };
    std::vector<Bytes> multiMessages;
    for (const Bytes& message : voiceMessages)
    {
        multiMessages.push_back(selectPart(0));
        multiMessages.push_back(message);
    }
    const struct
    {
        unsigned int state;
        std::vector<Bytes> messages;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralVoice, voiceMessages},
        {StmcSrv::StateTyp_GeneralMulti, multiMessages},
        {StmcSrv::StateTyp_GeneralPerformance, {}},
    };
    for (const auto& row : rows)
    {
        CoreTest::CoreFixture f;
        f.setState(row.state);
        ModelSrv::ModelParameters<unsigned char>& element =
            f.assistant->getCoreModel().voice(0)->element(3)->param8;
        // Every EQ leaf away from the P.EQ preset first.
        set8(element, 119, 0);
        set8(element, 120, 5);
        set8(element, 121, 100);
        set8(element, 122, 70);
        set8(element, 123, 200);
        set8(element, 124, 70);
        f.bridge->clear();

        set8(element, 119, 1);
        EXPECT_EQ(f.bridge->messages(), row.messages) << row.state;
        const std::vector<unsigned int> values{1, 0, 157, 64, 131, 32};
        ASSERT_EQ(f.bridge->tg.size(), values.size()) << row.state;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_EQ(f.bridge->tg[i].command, 0xF0000700u) << "part 0's voice, record " << i;
            ASSERT_EQ(f.bridge->tg[i].bytes.size(), 8u);
            EXPECT_EQ(f.bridge->tg[i].bytes[1], 3) << "element 3, record " << i;
            EXPECT_EQ(valueOf(f.bridge->tg[i]), values[i]) << "record " << i;
        }
    }
}

// A part's send level reaches the voice's own send updater under group 40: tone-generator records of the
// voice common "Reverb Send" / "Chorus Send" for that part, no voice SysEx, and the voice is not marked
// edited. Only the multi part's own message goes out as SysEx (31 pp xx in Performance, 37 pp xx in Multi).
TEST(AssistantVoiceSend, APartSendReachesTheVoiceAsRecordsOnly)
{
    const struct
    {
        unsigned int state;
        unsigned short leaf; // of the multi part: 14 "Reverb Send", 15 "Chorus Send"
        unsigned char value;
        std::vector<unsigned int> voiceValues;
        unsigned char partBlock;
    } rows[] = {
        // 100 × 64 / 127 = 50 with the common "Reverb Send" at 64.
        {StmcSrv::StateTyp_GeneralPerformance, 14, 100, {100, 50}, 0x31},
        {StmcSrv::StateTyp_GeneralMulti, 15, 90, {90, 90}, 0x37},
    };
    for (const auto& row : rows)
    {
        CoreTest::CoreFixture f;
        f.setState(row.state);
        CMA::MultiParameterModel& multi = *f.assistant->getCoreModel().multi();
        set8(multi.common.param8, 24, 64);
        set8(multi.common.param8, 25, 64);
        f.bridge->clear();

        set8(multi.part(2)->param8, row.leaf, row.value);
        std::vector<unsigned int> voiceValues;
        for (const TgRecord& record : f.bridge->tg)
        {
            if (record.command == 0xF0000702)
                voiceValues.push_back(valueOf(record));
        }
        EXPECT_EQ(voiceValues, row.voiceValues) << row.state;
        const std::vector<Bytes> messages = f.bridge->messages();
        ASSERT_EQ(messages.size(), 1u) << "no part select, no 40 00 xx";
        EXPECT_EQ(messages[0][5], row.partBlock);
        EXPECT_EQ(messages[0][6], 0x02);
        unsigned char edited = 0xEE;
        (void)f.assistant->getCoreModel().additional()->part(2)->param8.get(edited, 2, false);
        EXPECT_EQ(edited, 0) << "the voice is not marked edited";
        EXPECT_EQ(f.assistant->getGroupIdTool().current(), CMA::GroupId_Edit);
    }
}

// --- loads ---

// A voice load collects the voice's records while the bulk bit is set and hands them over category by
// category: the common (0xF0000700 | part, the count in the high bits), the insertion (0xF0000600 | part),
// one bulk per element, then the store command (0x01000000, code byte 1 the part). Nothing of the voice goes
// out as SysEx or as a record of its own. Both a stored record and the initial voice of a content that is not
// there load so.
TEST(AssistantVoiceSend, AVoiceLoadSendsItsToneGeneratorBulkByCategory)
{
    for (const bool stored : {true, false})
    {
        CoreTest::CoreFixture f;
        f.setState(StmcSrv::StateTyp_GeneralVoice);
        CMA::VoiceReflect* reflect = findJob<CMA::VoiceReflect>(*f.assistant, 0x23);
        ASSERT_NE(reflect, nullptr);
        if (stored)
        {
            // Part 0's voice as a record, loaded into part 1 as the load job does it.
            auto block = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, 992);
            block->asHolder().setByteOrderMark(2);
            reflect->escapeVoiceData(block.get(), 0);
            (void)block->seekPayload(0);
            f.bridge->clear();
            CMA::JobTools& tools = *f.assistant->getJobTools();
            tools.changeStatusReflectVoiceExecut(true);
            ASSERT_EQ(reflect->recallVoiceData(block.get(), 1), Success);
            tools.changeStatusReflectVoiceExecut(false);
        }
        else
        {
            // No content service here: 00/00/05 is not found and part 1 gets the initial normal voice.
            ASSERT_EQ(reflect->reflectVoiceContents(0x000005, 1, false), Success);
        }

        EXPECT_TRUE(f.bridge->messages().empty()) << stored;
        std::vector<unsigned int> voiceCommands;
        for (const TgRecord& record : f.bridge->tg)
        {
            const unsigned int category = record.command & 0xFF00FFFF;
            if (category == 0xF0000701 || category == 0xF0000601 || record.command == 0x01000000)
                voiceCommands.push_back(record.command);
        }
        // The normal voice's common has codes for leaves 22 to 92 but no leaves 37 and 38: 69 records. An
        // element has codes for every leaf but 1; leaves 22-26, 28 and 29 travel in the box bytes of 27 and
        // 30: 129 records.
        ASSERT_EQ(voiceCommands.size(), 11u) << stored;
        EXPECT_EQ(voiceCommands[0], 0xF0450701u);
        EXPECT_EQ(voiceCommands[1] & 0xFFFF, 0x0601u);
        EXPECT_GE(voiceCommands[1] >> 16 & 0xFF, 1u) << "at least the connect type";
        for (unsigned int e = 0; e < 8; ++e)
            EXPECT_EQ(voiceCommands[2 + e], 0xF0810701u) << "element " << e;
        EXPECT_EQ(voiceCommands[10], 0x01000000u);
        const std::vector<TgRecord> store = recordsOf(*f.bridge, 0x01000000);
        ASSERT_EQ(store.size(), 1u);
        EXPECT_EQ(store[0].bytes[1], 1) << "the part";
        EXPECT_TRUE(recordsOf(*f.bridge, 0xF0000701).empty()) << "no voice record goes out alone";
    }
}

// The normal voice initialisation in Voice ends with 70 00 05, or with the mode change held back for it;
// outside Voice it is refused and sends nothing.
TEST(AssistantVoiceSend, TheNormalVoiceInitialisationEndsWithItsGeneralOperation)
{
    const struct
    {
        unsigned int state;
        bool held;
        unsigned int result;
        std::vector<Bytes> messages;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralVoice, false, Success, {sysEx({0x70, 0x00, 0x05})}},
        {StmcSrv::StateTyp_GeneralVoice, true, Success, {sysEx({0x0A, 0x00, 0x01, 0x00})}},
        {StmcSrv::StateTyp_GeneralPerformance, false, CurrentStateError, {}},
    };
    for (const auto& row : rows)
    {
        CoreTest::CoreFixture f;
        f.setState(row.state);
        auto* init = findJob<CMA::JobVoiceInitNormal>(*f.assistant, 0x80);
        ASSERT_NE(init, nullptr);
        if (row.held)
            f.assistant->getSendTools().sendSysExModeChangeVoice(true);
        f.bridge->clear();

        EXPECT_EQ(init->execEvent(cells8({0, 1, 0, 0x05}).get(), nullptr), row.result);
        EXPECT_EQ(f.bridge->messages(), row.messages) << row.state << (row.held ? " held" : "");
    }
}

// --- comparisons ---

// The voice comparison's flag reaches the instrument as 0A 00 02 in Voice (01 at the begin, 00 at the end),
// once per change; in Performance the flag moves but nothing is sent.
TEST(AssistantVoiceSend, TheCompareStateFlagIsSentInVoiceOnly)
{
    const struct
    {
        unsigned int state;
        std::vector<Bytes> begin, end;
    } rows[] = {
        {StmcSrv::StateTyp_GeneralVoice,
         {sysEx({0x0A, 0x00, 0x02, 0x01})},
         {sysEx({0x0A, 0x00, 0x02, 0x00})}},
        {StmcSrv::StateTyp_GeneralPerformance, {}, {}},
    };
    for (const auto& row : rows)
    {
        CoreTest::CoreFixture f;
        f.setState(row.state);
        auto* compare = findJob<CMA::VoiceTryComparison>(*f.assistant, 0x3A);
        ASSERT_NE(compare, nullptr);
        ModelSrv::ModelParameters<unsigned char>& common =
            f.assistant->getCoreModel().additional()->common.param8;

        // An end without a begin finds the flag already off.
        f.bridge->clear();
        EXPECT_EQ(compare->execOther(part16(0).get(), nullptr, 2), Success);
        EXPECT_TRUE(f.bridge->messages().empty());

        f.bridge->clear();
        EXPECT_EQ(compare->execOther(part16(0).get(), nullptr, 3), Success);
        EXPECT_EQ(get8(common, 6), 1);
        EXPECT_EQ(f.bridge->messages(), row.begin) << row.state;

        f.bridge->clear();
        EXPECT_EQ(compare->execOther(part16(0).get(), nullptr, 2), Success);
        EXPECT_EQ(get8(common, 6), 0);
        EXPECT_EQ(f.bridge->messages(), row.end) << row.state;
    }
}

} // namespace assistant_voice_send_test
