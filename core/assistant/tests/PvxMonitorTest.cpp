// The modelled-effect monitor: meter and LED steps, the refresh on "Switch" and on every cycle, and the
// leaves that switch monitoring off.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/PvxMonitorManagementTool.h"
#include "cma/AdditionalModel.h"
#include "cma/EffectNode.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "message/InsertionUnitManagementTool.h"
#include "stmcsrv/StateTypes.h"

namespace pvx_monitor_test
{

namespace
{

constexpr unsigned int queryCommand = 0xF4308004;

// Keeps what the monitor node announces for "Value 1" and "Value 2"; the array owns it.
class ValueRecorder : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    using ModelSrv::ModelUpdater<unsigned char>::update;
    void update(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index) override
    {
        if (index == 5 || index == 6)
            values.push_back({index, value});
    }
    struct Value
    {
        unsigned short index;
        unsigned char value;
        bool operator==(const Value&) const = default;
    };
    std::vector<Value> values;
};

} // namespace

// The assistant's own monitor of its first monitor node, in the Multi state, watching the multi's master
// effect.
class PvxMonitor : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    PvxMonitor() : tool(assistant->getPvxMonitor(0))
    {
        setState(StmcSrv::StateTyp_GeneralMulti);
        recorder = new ValueRecorder;
        (void)node().param8.subscribe(recorder, false, ModelSrv::ModelPartIndex_All);
    }

    CMA::AdditionalParameterModel::PvxNode::MonitorNode& node()
    {
        return assistant->getCoreModel().additional()->pvx.monitor[0];
    }
    void write(unsigned short index, unsigned char value)
    {
        node().param8.currentElement = index;
        ASSERT_EQ(node().param8.set(value, index, false), ModelSrv::ModelRes_Success);
    }
    unsigned char leaf(unsigned short index)
    {
        unsigned char value = 0xEE;
        (void)node().param8.get(value, index, false);
        return value;
    }
    // The multi's master effect shows the LED when its type word (leaf 2) is not 2.
    void masterEffectType(unsigned short type)
    {
        auto& leaves = assistant->getCoreModel().multi()->masterEffect.param16;
        leaves.currentElement = CMA::EffectLeaf_Type;
        (void)leaves.set(type, CMA::EffectLeaf_Type, false);
    }
    unsigned int queries() const
    {
        unsigned int n = 0;
        for (const CoreTest::TgRecord& record : bridge->tg)
            n += record.command == queryCommand ? 1 : 0;
        return n;
    }
    // Master effect, LED wah, answered a = 28087, b = 4681.
    void watchLed()
    {
        masterEffectType(0);
        write(0, 1);
        write(3, 2);
        bridge->answer = {0x6D, 0xB7, 0x12, 0x49};
    }

    CMA::PvxMonitorManagementTool* tool; // the assistant's
    ValueRecorder* recorder;
};

TEST(PvxMonitorSteps, LedWahThresholds)
{
    struct Case
    {
        std::uint16_t raw;
        std::uint8_t step;
    };
    const Case cases[] = {{0, 0},    {1, 1},     {4681, 1},  {4682, 2},  {9362, 2},
                          {9363, 3}, {23406, 6}, {28086, 6}, {28087, 7}, {65535, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(CMA::PvxMonitorManagementTool::convertLedWah(c.raw), c.step) << c.raw;
}

TEST(PvxMonitorSteps, MeterStepIsTheFirstTableEntryAboveTheLevel)
{
    struct Case
    {
        double raw;
        double offset;
        std::uint8_t step;
    };
    // 20 log10(sqrt(1)) = 0 dB, 20 log10(sqrt(100)) = 20 dB.
    const Case cases[] = {
        {0.0, 3.0, 0},   // silence
        {1.0, -23.0, 0}, // below the lowest entry
        {1.0, -22.0, 1}, // on an entry: the next one is above it
        {1.0, -8.6, 7},  // just below -8.5
        {1.0, 0.0, 20},  // 0 dB: the first entry above is 0.3
        {1.0, 2.9, 30},  // below 3.0
        {1.0, 3.0, 32},  // 3.0 or more: no entry above (the last entry is 0.0)
        {100.0, -20.0, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMA::PvxMonitorManagementTool::convertMeter(c.raw, c.offset), c.step)
            << c.raw << " " << c.offset;
}

TEST_F(PvxMonitor, TheFirstPassCopiesTheLeavesAndSwitchingOnQueriesAtOnce)
{
    EXPECT_EQ(tool->storedType(), 0);
    EXPECT_EQ(tool->storedSwitch(), 0);
    watchLed();
    bridge->clear();

    write(4, 1);
    ASSERT_EQ(bridge->tg.size(), 1u);
    EXPECT_EQ(bridge->tg[0].command, queryCommand);
    EXPECT_EQ(bridge->tg[0].bytes, CoreTest::Bytes({0x01, 0x00, 0x00, 0x01}));
    EXPECT_EQ(leaf(5), 7);
    EXPECT_EQ(leaf(6), 1);

    // Writing 1 again does not refresh.
    write(4, 1);
    EXPECT_EQ(queries(), 1u);
}

TEST_F(PvxMonitor, TheFiftyFirstCycleStepQueries)
{
    watchLed();
    write(4, 1);
    bridge->clear();
    for (int i = 0; i < 50; ++i)
        tool->execCycleMonitoring();
    EXPECT_EQ(queries(), 0u);
    tool->execCycleMonitoring();
    EXPECT_EQ(queries(), 1u);
    EXPECT_EQ(tool->counter(), 0);
    // Off: the cycle stands still.
    write(4, 0);
    for (int i = 0; i < 60; ++i)
        tool->execCycleMonitoring();
    EXPECT_EQ(queries(), 1u);
}

TEST_F(PvxMonitor, ChangingTheTargetSwitchesMonitoringOff)
{
    for (const unsigned short target : {0, 1, 2})
    {
        watchLed();
        write(4, 1);
        ASSERT_EQ(leaf(4), 1);
        write(target, leaf(target) == 0 ? 1 : 0);
        EXPECT_EQ(leaf(4), 0) << target;
        EXPECT_EQ(tool->storedSwitch(), 0) << target;
    }
}

TEST_F(PvxMonitor, ATypeTheTargetDoesNotShowSwitchesOff)
{
    watchLed();
    write(4, 1);
    // The LED target does not show a level meter; the stored type (2) is compared before it changes.
    write(3, 0);
    EXPECT_EQ(leaf(4), 1);
    write(3, 1);
    EXPECT_EQ(leaf(4), 0);
}

TEST_F(PvxMonitor, AnInsertionPartWithoutAUnitWritesZerosFromTheSwitchOnly)
{
    unsigned char unit = 0;
    unsigned char part = 0;
    while (part < 16 && assistant->getCoreModel().insUnitTool()->seekUsed(part, unit))
        ++part;
    ASSERT_LT(part, 16) << "every part holds an insertion unit";
    write(0, 0);
    write(1, part);
    write(3, 2);
    write(5, 9);
    write(6, 9);
    recorder->values.clear();
    bridge->clear();

    write(4, 1);
    EXPECT_EQ(queries(), 0u);
    EXPECT_EQ(leaf(5), 0);
    EXPECT_EQ(leaf(6), 0);

    write(5, 9);
    recorder->values.clear();
    for (int i = 0; i < 51; ++i)
        tool->execCycleMonitoring();
    EXPECT_EQ(queries(), 0u);
    EXPECT_TRUE(recorder->values.empty());
    EXPECT_EQ(leaf(5), 9);
}

TEST_F(PvxMonitor, TheCycleAnnouncesOnlyChangedValues)
{
    watchLed();
    write(4, 1);
    recorder->values.clear();
    for (int i = 0; i < 51; ++i)
        tool->execCycleMonitoring();
    EXPECT_TRUE(recorder->values.empty());
    bridge->answer = {0x00, 0x00, 0x6D, 0xB7};
    for (int i = 0; i < 51; ++i)
        tool->execCycleMonitoring();
    EXPECT_EQ(recorder->values, std::vector<ValueRecorder::Value>({{5, 0}, {6, 7}}));
}

} // namespace pvx_monitor_test
