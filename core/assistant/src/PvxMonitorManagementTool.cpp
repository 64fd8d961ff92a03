/*
 * Drives a two-value effect display: it asks the instrument for two raw words, converts them into
 * display steps and stores those in leaves of a monitor node. The same leaf array carries the
 * controls; update() copies them into members, and the query code works from these copies. A query
 * runs when the switch leaf turns to 1, then at intervals counted by execCycleMonitoring(), which
 * has to be called regularly. Choosing another target clears the switch leaf, so a client sets
 * target and type first and the switch last.
 */
#include "assistant/PvxMonitorManagementTool.h"

#include <cmath>

#include "cma/EffectNode.h"
#include "cma/VoiceModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/SendMessageTools.h"

namespace CMA
{

namespace pvx_monitor_management_tool
{

// Leaves of a monitor node's "param8" array.
enum MonitorLeaf : unsigned short
{
    // Nonzero selects a master effect and makes part and block irrelevant; zero selects the
    // insertion block named by part and block.
    Leaf_Effect = 0,
    Leaf_Part = 1,
    Leaf_Block = 2,
    Leaf_Type = 3,
    Leaf_Switch = 4,
    Leaf_Value1 = 5,
    Leaf_Value2 = 6,
    // The adjust leaves multiply the raw word before the logarithm; the offset leaves are added to
    // the decibel result, and only for a master effect.
    Leaf_OutAdjust = 7,
    Leaf_GrAdjust = 8,
    Leaf_OutOffset = 9,
    Leaf_GrOffset = 10,
};

enum DisplayType : std::uint8_t
{
    Display_LevelMeter = 0,
    Display_GrMeter = 1,
    Display_LedWah = 2,
    Display_None = 3,
};

constexpr std::uint8_t AdInputPart = 64;
// An effect block's type word (leaf 2) and the leaf that tells the two meters apart (leaf 10).
constexpr unsigned short BlockMeterLeaf = 10;
constexpr unsigned short MasterMeterType = 2;
constexpr unsigned short InsertionMeterType = 0x20;

// The type word decides whether the block is a meter at all; leaf 10 is consulted only then. Any
// other type word counts as an LED display.
template <typename Block> std::uint8_t meterType(Block& block, unsigned short meterTypeWord)
{
    unsigned short type = 0;
    (void)block.param16.get(type, EffectLeaf_Type, false);
    if (type != meterTypeWord)
        return Display_LedWah;
    unsigned short meter = 0;
    (void)block.param16.get(meter, BlockMeterLeaf, false);
    if (meter == 1)
        return Display_GrMeter;
    if (meter == 0)
        return Display_LevelMeter;
    return Display_None;
}

} // namespace pvx_monitor_management_tool

// Upper bounds in dB, ascending to 3.0 at index 30; the step is the index of the first bound above
// the level.
const double PvxMonitorManagementTool::tblMeterDB[32] = {
    -22.0, -20.0, -18.0, -16.0, -14.0, -12.0, -10.0, -8.5, -7.0, -6.0, -5.0, -4.0, -3.5, -3.0, -2.5, -2.0,
    -1.5,  -1.0,  -0.5,  0.0,   0.3,   0.6,   1.0,   1.3,  1.6,  2.0,  2.2,  2.4,  2.6,  2.8,  3.0,  0.0};

// Lower bounds: for i from 1 to 7, entry i is 1 + (i - 1) * 4681, so step 3 begins at 9363.
const std::uint16_t PvxMonitorManagementTool::tblLed[8] = {0, 1, 4682, 9363, 14044, 18725, 23406, 28087};

// subscribe() calls update() before the constructor ends, so the pointers update() relies on must
// be set in the initializer list. The node has to outlive this object, whose destructor
// unsubscribes from it.
PvxMonitorManagementTool::PvxMonitorManagementTool(
    SendMessageTools* sendTools, GeneralStateManagementTool* generalState,
    InsertionUnitManagementTool* insertionUnits, MonitorNode& monitor, VoiceParameterModelMap& voices,
    ADInsertionNode* systemAdInsertion, ADInsertionNode* multiAdInsertion,
    MasterEffectNode* systemMasterEffect, MasterEffectNode* multiMasterEffect, std::uint8_t cycleLimit)
    : sendTools_(sendTools), generalState_(generalState), insertionUnits_(insertionUnits), monitor_(&monitor),
      voices_(&voices), systemAdInsertion_(systemAdInsertion), multiAdInsertion_(multiAdInsertion),
      systemMasterEffect_(systemMasterEffect), multiMasterEffect_(multiMasterEffect), cycleLimit_(cycleLimit)
{
    // Delivered at once: every leaf's current value fills the copies.
    (void)monitor_->param8.subscribe(this, true, ModelSrv::ModelPartIndex_All);
}

PvxMonitorManagementTool::~PvxMonitorManagementTool()
{
    (void)monitor_->param8.unsubscribe(this, false);
}

void PvxMonitorManagementTool::update(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index)
{
    switch (index)
    {
    case pvx_monitor_management_tool::Leaf_Effect:
    case pvx_monitor_management_tool::Leaf_Part:
    case pvx_monitor_management_tool::Leaf_Block:
        // Another target: the values shown belong to the old one.
        monitoringOff();
        (index == pvx_monitor_management_tool::Leaf_Effect ? effect_
         : index == pvx_monitor_management_tool::Leaf_Part ? part_
                                                           : block_) = value;
        break;
    case pvx_monitor_management_tool::Leaf_Type:
    {
        std::uint8_t effect = 0, unit = 0, block = 0, type = pvx_monitor_management_tool::Display_None;
        if (!targetInfo(effect, unit, block, type) || type != type_)
            monitoringOff();
        type_ = value;
        break;
    }
    case pvx_monitor_management_tool::Leaf_Switch:
        // Rewriting 1 while already on does not query again. The forced query fills the value
        // leaves at once, and the cleared counter puts the next one a full interval away.
        if (value != switch_ && value == 1)
        {
            execMonitoring(true);
            counter_ = 0;
        }
        switch_ = value;
        break;
    case pvx_monitor_management_tool::Leaf_OutAdjust:
        outAdjust_ = value;
        break;
    case pvx_monitor_management_tool::Leaf_GrAdjust:
        grAdjust_ = value;
        break;
    case pvx_monitor_management_tool::Leaf_OutOffset:
        outOffset_ = value;
        break;
    case pvx_monitor_management_tool::Leaf_GrOffset:
        grOffset_ = value;
        break;
    // The value leaves 5 and 6 arrive here too: writeValues() sets them in the very array this
    // object subscribes to.
    default:
        break;
    }
}

// False means that no insertion unit is in use for the part. A missing effect node still gives
// true, with type Display_None, so callers compare the type as well.
bool PvxMonitorManagementTool::targetInfo(std::uint8_t& effect, std::uint8_t& unit, std::uint8_t& block,
                                          std::uint8_t& type)
{
    type = pvx_monitor_management_tool::Display_None;
    effect = effect_;
    const bool voiceState = generalState_ != nullptr && generalState_->isStateVoice();
    if (effect != 0)
    {
        unit = 0;
        block = 0;
        MasterEffectNode* master = voiceState ? systemMasterEffect_ : multiMasterEffect_;
        if (master != nullptr)
            type =
                pvx_monitor_management_tool::meterType(*master, pvx_monitor_management_tool::MasterMeterType);
        return true;
    }
    block = block_;
    if (insertionUnits_ == nullptr || !insertionUnits_->seekUsed(part_, unit))
        return false;
    BlockNode* node = nullptr;
    if (part_ == pvx_monitor_management_tool::AdInputPart)
    {
        ADInsertionNode* adInsertion = voiceState ? systemAdInsertion_ : multiAdInsertion_;
        if (adInsertion != nullptr && block < adInsertion->getBlockSum())
            node = adInsertion->block(block);
    }
    else if (voices_ != nullptr)
    {
        VoiceParameterModel* voice = voices_->parts(part_);
        if (voice != nullptr)
            node = voice->insertion.block(block);
    }
    if (node != nullptr)
        type = pvx_monitor_management_tool::meterType(*node, pvx_monitor_management_tool::InsertionMeterType);
    return true;
}

void PvxMonitorManagementTool::execMonitoring(bool force)
{
    std::uint8_t effect = 0, unit = 0, block = 0, type = pvx_monitor_management_tool::Display_None;
    // The target must offer the display the client chose. If not, a forced call zeroes both
    // values, while a cyclic call leaves them as they are.
    if (!targetInfo(effect, unit, block, type) || type != type_)
    {
        if (force)
            writeValues(0, 0, true);
        return;
    }
    unsigned short a = 0;
    unsigned short b = 0;
    if (sendTools_ != nullptr)
        sendTools_->sendGetPvxValue(a, b, effect, unit, block);

    std::uint8_t first = 0;
    std::uint8_t second = 0;
    if (type_ == pvx_monitor_management_tool::Display_LevelMeter ||
        type_ == pvx_monitor_management_tool::Display_GrMeter)
    {
        const bool level = type_ == pvx_monitor_management_tool::Display_LevelMeter;
        const double offset =
            level ? (effect != 0 ? 3.0 + outOffset_ : 3.0) : (effect != 0 ? 2.23 + grOffset_ : 2.23);
        // The product stays within 32 bits: at most 65535 * 255 = 16711425.
        const std::int32_t k = level ? outAdjust_ : grAdjust_;
        const double divisor = level ? 32767.0 : 13684.0;
        first = convertMeter(static_cast<double>(static_cast<std::int32_t>(a) * k) / divisor, offset);
        second = convertMeter(static_cast<double>(static_cast<std::int32_t>(b) * k) / divisor, offset);
    }
    else if (type_ == pvx_monitor_management_tool::Display_LedWah)
    {
        first = convertLedWah(a);
        second = convertLedWah(b);
    }
    // Type 3 has no conversion: the values stay at step 0.
    writeValues(first, second, force);
}

void PvxMonitorManagementTool::execCycleMonitoring()
{
    if (switch_ != 1)
        return;
    // The query falls on the call after the counter has reached the limit: a limit of 50 gives 50
    // silent calls and a query on the 51st.
    if (counter_ == cycleLimit_)
    {
        execMonitoring(false);
        counter_ = 0;
    }
    else
    {
        ++counter_;
    }
}

// Clears the leaf rather than switch_, so that clients see the change; the subscription then
// brings the 0 back into switch_.
void PvxMonitorManagementTool::monitoringOff()
{
    ModelParams<unsigned char>& leaves = monitor_->param8;
    leaves.currentElement = pvx_monitor_management_tool::Leaf_Switch;
    (void)leaves.set(0, pvx_monitor_management_tool::Leaf_Switch, false);
}

std::uint8_t PvxMonitorManagementTool::convertMeter(double raw, double offset)
{
    if (raw <= 0.0)
        return 0;
    // The same as 10 * log10(raw) + offset. A raw value of 0.5 with offset 3.0 gives about -0.01,
    // and the first bound above that is 0.0, so the step is 19.
    const double x = 20.0 * std::log10(std::sqrt(raw)) + offset;
    for (std::uint8_t i = 0; i < 32; ++i)
    {
        if (tblMeterDB[i] > x)
            return i;
    }
    // Reached from 3.0 dB upwards, full scale.
    return 32;
}

std::uint8_t PvxMonitorManagementTool::convertLedWah(std::uint16_t raw)
{
    // Searches from the top, so the highest bound reached wins: 5000 lies between 4682 and 9363
    // and gives 2. Stopping at 1 keeps the unsigned index from wrapping below zero.
    for (std::uint8_t i = 7; i >= 1; --i)
    {
        if (tblLed[i] <= raw)
            return i;
    }
    return 0;
}

void PvxMonitorManagementTool::writeValues(std::uint8_t first, std::uint8_t second, bool force)
{
    ModelParams<unsigned char>& leaves = monitor_->param8;
    leaves.currentElement = pvx_monitor_management_tool::Leaf_Value1;
    (void)leaves.set(first, pvx_monitor_management_tool::Leaf_Value1, force);
    leaves.currentElement = pvx_monitor_management_tool::Leaf_Value2;
    (void)leaves.set(second, pvx_monitor_management_tool::Leaf_Value2, force);
}

} // namespace CMA
