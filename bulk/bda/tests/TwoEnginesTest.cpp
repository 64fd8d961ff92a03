// Two engines, each over an event port manager, a core and a tool box of its own: every dump that A's bridge
// sends for a group, fed into B, leaves each model the group carries in B equal to A's. Both start from the
// same initial models, so a leaf the group does not carry is equal on both sides too, and comparing the
// whole memory image of each model compares every carried leaf.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockTestSupport.h"
#include "cma/MasterParameterModel.h"
#include "cma/RemoteParameterModel.h"
#include "stmcsrv/StateTypes.h"

namespace two_engines_test
{

namespace
{

using BdaTest::Bytes;

// One engine with everything it runs on: the block tests' fixture made as a plain object, so that a test
// can hold two that share nothing.
class Station : public BdaTest::BlockTest
{
public:
    Station() { makeEngine(); }
    void TestBody() override {}

    using BlockTest::change;
    using BlockTest::requestGroup;
    using BlockTest::sendGroup;
    using EngineTest::bridge;
    using EngineTest::engine;
    using EngineTest::receive;
    using EngineTest::sentBytes;
    using ToolBoxTest::core;
    using ToolBoxTest::general;
    using ToolBoxTest::multi;
    using ToolBoxTest::voice;
};

struct Change
{
    unsigned char hi, mid;
    std::size_t offset;
    Bytes bytes;
};

// What is set up in both engines before the group, and which models it carries.
enum class Kind
{
    Multi,          // Multi mode
    Performance,    // Performance mode
    NormalVoiceJob, // Voice mode, a normal voice in part 0, sent by A's normal-voice bulk job
    DrumVoice,      // Voice mode, a drum voice in part 0
    Master,         // Master mode
    Remote,
    System,
};

struct Row
{
    const char* what;
    Kind kind;
    unsigned char hi, mid;
    std::size_t messages;
    std::vector<Change> changes;
};

using Nodes = std::vector<std::pair<const char*, ModelSrv::ModelPart*>>;

Nodes carried(Kind kind, Station& s)
{
    switch (kind)
    {
    case Kind::Multi:
    case Kind::Performance:
        return {{"multi", s.core.multi()}};
    case Kind::NormalVoiceJob:
    case Kind::DrumVoice:
        return {{"voice of part 0", s.core.voice(0)}, {"multi part 0", s.multi().part(0)}};
    case Kind::Master:
        return {{"master", s.core.master()}};
    case Kind::Remote:
        return {{"remote", s.core.remote()}};
    case Kind::System:
        break;
    }
    return {{"system", s.core.system()}};
}

void prepare(Kind kind, Station& s)
{
    switch (kind)
    {
    case Kind::Multi:
        s.general.changeState(StmcSrv::StateTyp_GeneralMulti);
        break;
    case Kind::Performance:
        s.general.changeState(StmcSrv::StateTyp_GeneralPerformance);
        break;
    case Kind::NormalVoiceJob:
    case Kind::DrumVoice:
        // An edit-buffer voice group is taken only into a part 0 of its own type.
        s.general.changeState(StmcSrv::StateTyp_GeneralVoice);
        s.voice(0).initialize(kind == Kind::DrumVoice ? 1 : 0);
        break;
    case Kind::Master:
        s.general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
        break;
    case Kind::Remote:
    case Kind::System:
        break;
    }
}

Bytes imagesOf(const Nodes& nodes)
{
    Bytes all;
    for (const auto& node : nodes)
    {
        const Bytes image = JobsTest::imageOf(*node.second);
        all.insert(all.end(), image.begin(), image.end());
    }
    return all;
}

// Each node's memory image alike; a difference names the node and the first byte.
void expectSameNodes(const Nodes& actual, const Nodes& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t n = 0; n < actual.size(); ++n)
    {
        const Bytes a = JobsTest::imageOf(*actual[n].second);
        const Bytes e = JobsTest::imageOf(*expected[n].second);
        ASSERT_EQ(a.size(), e.size()) << expected[n].first;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            if (a[i] != e[i])
            {
                ADD_FAILURE() << expected[n].first << ": image byte " << i << " is " << int(a[i])
                              << ", expected " << int(e[i]);
                break;
            }
        }
    }
}

} // namespace

TEST(TwoEngines, EveryDumpOfAFedIntoBLeavesTheCarriedModelsOfBEqualToAs)
{
    const std::vector<Row> rows = {
        {"multi",
         Kind::Multi,
         0x0E,
         0x5F,
         43,
         {{0x36, 0x00, 0, {'S', 'p', 'l', 'i', 't'}},
          {0x37, 0x03, 15, {0x20}},
          {0x38, 0x0F, 18, {0x01, 0x48}}}},
        {"normal voice", Kind::NormalVoiceJob, 0x0E, 0x0F, 26, {{0x41, 0x03, 88, {0x20}}}},
        {"drum voice", Kind::DrumVoice, 0x0E, 0x2F, 83, {{0x47, 0x10, 16, {0x50}}}},
        {"performance",
         Kind::Performance,
         0x0E,
         0x4F,
         19,
         {{0x30, 0x00, 56, {0x50}}, {0x31, 0x02, 0, {0x00}}}},
        {"master", Kind::Master, 0x0E, 0x7F, 7, {{0x33, 0x00, 0, {'D', 'u', 'o'}}, {0x32, 0x02, 0, {0x3A}}}},
        {"remote",
         Kind::Remote,
         0x0E,
         0x6F,
         15,
         {{0x01, 0x00, 0, {'D', 'A', 'W', 0}}, {0x01, 0x1B, 24, {0x4A}}}},
        {"system common", Kind::System, 0x00, 0x00, 1, {{0x00, 0x00, 0, {0x55}}}},
        {"A/D part", Kind::System, 0x00, 0x40, 1, {{0x00, 0x40, 1, {0x33}}}},
        {"A/D insertion A", Kind::System, 0x00, 0x03, 1, {}},
        {"A/D insertion B", Kind::System, 0x00, 0x04, 1, {}},
        {"master EQ", Kind::System, 0x00, 0x20, 1, {{0x00, 0x20, 0, {0x45}}}},
        {"master effect", Kind::System, 0x00, 0x21, 1, {{0x00, 0x21, 35, {0x01}}}},
        {"micro tuning 2", Kind::System, 0x00, 0x32, 1, {{0x00, 0x32, 0, {0x01, 0x50}}}},
        {"micro tuning name 2", Kind::System, 0x00, 0x52, 1, {{0x00, 0x52, 0, {'Z', 'e', 'n'}}}},
        {"quick setup 0", Kind::System, 0x00, 0x60, 1, {{0x00, 0x60, 0, {'Q', 'S'}}}},
        {"sequencer", Kind::System, 0x00, 0x05, 1, {{0x00, 0x05, 2, {0x40}}}},
        {"remote settings", Kind::System, 0x00, 0x06, 1, {{0x00, 0x06, 4, {0x00}}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Station a;
        Station b;
        prepare(row.kind, a);
        prepare(row.kind, b);
        // A scratch core's effect types are not the instrument's until a group has set them once.
        a.sendGroup(a.requestGroup(row.hi, row.mid));
        b.sendGroup(b.requestGroup(row.hi, row.mid));

        // A moves away from B at a few carried bytes.
        std::vector<Bytes> changed = a.requestGroup(row.hi, row.mid);
        for (const Change& c : row.changes)
            Station::change(changed, c.hi, c.mid, c.offset, c.bytes);
        a.sendGroup(changed);
        if (!row.changes.empty())
        {
            EXPECT_NE(imagesOf(carried(row.kind, b)), imagesOf(carried(row.kind, a)));
        }

        a.bridge->sent.clear();
        if (row.kind == Kind::NormalVoiceJob)
        {
            ASSERT_EQ(a.engine->bulkJobs().at(0)->execEvent(nullptr, nullptr), CMA::JOB::Result_Success);
        }
        else
        {
            ASSERT_EQ(a.receive(BdaTest::request(row.hi, row.mid, 0x00)), 1u);
        }
        const std::vector<Bytes> fed = a.sentBytes();
        ASSERT_EQ(fed.size(), row.messages);
        for (const Bytes& message : fed)
        {
            (void)b.receive(message);
            EXPECT_FALSE(BDA::isBulkError(b.engine->lastBulkResult()))
                << std::hex << b.engine->lastBulkResult() << " at " << int(message[7]) << " "
                << int(message[8]);
        }
        expectSameNodes(carried(row.kind, b), carried(row.kind, a));
    }
}

} // namespace two_engines_test
