/*
 * Holds the arpeggio settings: the row tables for the common values, the parts and their flags,
 * and the model that resets them and limits how many parts can be switched on. A counter in
 * commonFlag keeps the number of parts that are on. A change of a part's switch goes through that
 * part's correction, which finds the model at the root of the tree, moves the counter and turns a
 * fifth switch-on into off. The counter has to agree with the switches, so initialize resets it
 * before the parts.
 */
#include "cma/ArpeggioParameterModel.h"

#include "cma/DisplayStrings.h"

namespace CMA
{

// The highest value stands before the lowest here, and the initial value is the last number of a
// row. The number of values is highest minus lowest plus 1: 228 - 28 + 1 = 201. Offset rows are
// centred on 128, so 28 to 228 covers -100 to +100.
constexpr ParamSpecEntry8 arpeggioCommonParam8Spec[7] = {
    {"Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Synchro Quantize Value", 8, 7, 0, 0, 0, ArpQuantizeValueStrings},
    {"Quantize Strength Offset", 201, 228, 28, 128, 128, Value128Strings},
    {"Gate Time Rate Offset", 201, 228, 28, 128, 128, Value128Strings},
    {"Velocity Rate Offset", 201, 228, 28, 128, 128, Value128Strings},
    {"Swing Offset", 241, 248, 8, 128, 128, Value128Strings},
    {"Select", 5, 4, 0, 0, 0, ArpeggioSelectStrings},
};

// The range 5 to 300 goes beyond a byte, so the tempo has a 16-bit table.
constexpr ParamSpecEntry16 arpeggioCommonParam16Spec[1] = {
    {"Tempo", 296, 300, 5, 5, 90, nullptr},
};

// Rows 0 and 2 are addressed by partSwitch and partMidiOutChannel, so they have to keep their
// places. The initial 0 of MIDI Out Channel counts only when a part has no parent node to take its
// number from. Rows centred on 64 work like those centred on 128: Octave Range, 61 to 67, covers
// -3 to +3.
constexpr ParamSpecEntry8 arpeggioPartParam8Spec[37] = {
    {"Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"MIDI Out Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"MIDI Out Channel", 17, 16, 0, 0, 0, ArpMidiOutChannelStrings},
    {"Loop", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Hold", 3, 2, 0, 0, 1, ArpHoldStrings},
    {"Unit Multiply", 7, 6, 0, 0, 3, ArpUnitMultiplyStrings},
    {"Note Limit Low", 128, 127, 0, 0, 0, NoteStrings},
    {"Note Limit High", 128, 127, 0, 0, 127, NoteStrings},
    {"Velocity Limit Low", 127, 127, 1, 1, 1, nullptr},
    {"Velocity Limit High", 127, 127, 1, 1, 127, nullptr},
    {"Key Mode", 5, 4, 0, 0, 0, ArpKeyModeStrings},
    {"Velocity Mode", 2, 1, 0, 0, 0, ArpVelModeStrings},
    {"Change Timing", 2, 1, 0, 0, 1, ArpChangeTimingStrings},
    {"Quantize Value", 7, 7, 1, 1, 3, ArpQuantizeValueStrings},
    {"Quantize Strength", 101, 100, 0, 0, 0, PercentStrings},
    {"Velocity Rate", 201, 200, 0, 0, 100, PercentStrings},
    {"GateTime Rate", 201, 200, 0, 0, 100, PercentStrings},
    {"Swing", 241, 248, 8, 128, 128, Value128Strings},
    {"Octave Range", 7, 67, 61, 64, 64, Value64Strings},
    {"Output Octave Shift", 21, 74, 54, 64, 64, Value64Strings},
    {"Accent Velocity Threshold", 128, 127, 0, 0, 64, ValueTopOffStrings},
    {"Accent Start Quantize", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Trigger Mode", 2, 1, 0, 0, 0, ArpTriggerModeStrings},
    {"Random SFX", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Random SFX Key On Control", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Random SFX Velocity Offset", 128, 127, 0, 64, 64, Value64Strings},
    {"Velocity Rate Offset ARP1", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Gate Time Rate Offset ARP1", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Velocity Rate Offset ARP2", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Gate Time Rate Offset ARP2", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Velocity Rate Offset ARP3", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Gate Time Rate Offset ARP3", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Velocity Rate Offset ARP4", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Gate Time Rate Offset ARP4", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Velocity Rate Offset ARP5", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"Gate Time Rate Offset ARP5", 201, 228, 28, 128, 128, PercentOffset128Strings},
    {"ARP Note Mute", 2, 1, 0, 0, 0, OffOnSwitchStrings},
};

// Only the first slot starts with a type other than 0.
constexpr ParamSpecEntry16 normalArpeggioPartParam16Spec[5] = {
    {"Assign Type SF1", 8448, 8447, 0, 0, 615, nullptr}, {"Assign Type SF2", 8448, 8447, 0, 0, 0, nullptr},
    {"Assign Type SF3", 8448, 8447, 0, 0, 0, nullptr},   {"Assign Type SF4", 8448, 8447, 0, 0, 0, nullptr},
    {"Assign Type SF5", 8448, 8447, 0, 0, 0, nullptr},
};

// PartNode::initialize takes the initial values of a drum part from here, using the index of the
// part's own param16 leaf, so row i must stand for the same slot in both. The count 65536 is one
// more than an unsigned short can hold, so the count field has to be wider than the values.
constexpr ParamSpecEntry16 drumArpeggioPartParam16Spec[5] = {
    {"Assign Type SF1", 65536, 65535, 0, 0, 3822, nullptr},
    {"Assign Type SF2", 65536, 65535, 0, 0, 0, nullptr},
    {"Assign Type SF3", 65536, 65535, 0, 0, 0, nullptr},
    {"Assign Type SF4", 65536, 65535, 0, 0, 0, nullptr},
    {"Assign Type SF5", 65536, 65535, 0, 0, 0, nullptr},
};

// The Counter row ends at 4, the same number as counterLimit; a different limit means changing
// both.
constexpr ParamSpecEntry8 arpeggioCommonFlagParam8Spec[2] = {
    {"Reflect", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Counter", 5, 4, 0, 0, 0, nullptr},
};

constexpr ParamSpecEntry8 arpeggioPartFlagParam8Spec[2] = {
    {"Next", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Hold Off Mode", 3, 2, 0, 0, 1, ArpHoldStrings},
};

namespace arpeggio_parameter_model
{
// Row positions in the tables above, which have to follow when a row moves.
constexpr unsigned short partSwitch = 0;
constexpr unsigned short partMidiOutChannel = 2;
constexpr unsigned short flagCounter = 1;
// How many parts may be switched on at the same time.
constexpr unsigned char counterLimit = 4;
} // namespace arpeggio_parameter_model
using arpeggio_parameter_model::counterLimit;
using arpeggio_parameter_model::flagCounter;
using arpeggio_parameter_model::partMidiOutChannel;
using arpeggio_parameter_model::partSwitch;

using Model = ArpeggioParameterModel;

Model::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec8(), spec16(), param8(spec8, this, "param8"),
      param16(spec16, this, "param16")
{
}
Model::CommonNode::~CommonNode() = default;
void Model::CommonNode::initialize(bool force)
{
    param8.initializeLeaves(force);
    param16.initializeLeaves(force);
}

Model::CommonFlagNode::CommonFlagNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec8(), param8(spec8, this, "param8")
{
}
Model::CommonFlagNode::~CommonFlagNode() = default;
void Model::CommonFlagNode::initialize(bool force)
{
    param8.initializeLeaves(force);
}

Model::PartFlagNode::PartFlagNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec8(), param8(spec8, this, "param8")
{
}
Model::PartFlagNode::~PartFlagNode() = default;
void Model::PartFlagNode::initialize(bool force)
{
    param8.initializeLeaves(force);
}

Model::PartNode::ExceptionalParam8::~ExceptionalParam8() = default;

// Gives the channel leaf a different initial value in each part, which a row table shared by the
// parts cannot express. It answers for the leaf in currentElement, so the caller has to set that
// first.
unsigned char Model::PartNode::ExceptionalParam8::initial()
{
    if (currentElement == partMidiOutChannel)
    {
        // Part n sends on channel n + 1 (value n).
        const ModelSrv::ModelNode* part = getParentNode();
        if (part != nullptr)
            return static_cast<unsigned char>(part->getId() & 0xFF);
    }
    return ModelParams<unsigned char>::initial();
}

// Corrects a value before it is stored and, for the switch, also keeps the count of parts that are
// on. The counter moves during the correction itself, so running this for a switch value that is
// not stored afterwards would put the count out of step.
bool Model::PartNode::ExceptionalParam8::correctMemoryChild(void* element, unsigned short index)
{
    // A null element goes to the base as well, because the code below dereferences it.
    if (index != partSwitch || element == nullptr)
        return ModelParams<unsigned char>::correctMemoryChild(element, index);
    // Clamp first, then count the parts that are on.
    if (!ModelParams<unsigned char>::correctMemoryChild(element, index))
        return false;
    auto* value = static_cast<unsigned char*>(element);
    unsigned char stored = 0;
    // Setting a switch to the value it already has must not count twice. If the stored value
    // cannot be read, nothing is counted either.
    if (get(stored, index, false) != ModelSrv::ModelRes_Success || stored == *value)
        return true;

    // The counter belongs to the model at the root. Under any other root the switch is accepted
    // without a limit.
    auto* model = dynamic_cast<ArpeggioParameterModel*>(getRoot());
    if (model == nullptr)
        return true;
    ModelParams<unsigned char>& flags = model->commonFlag.param8;
    unsigned char count = 0;
    (void)flags.get(count, flagCounter, false);
    // With 2 parts on, one more takes the counter to 3. With 4 on, the new value is turned into 0
    // and the counter stays; the result is still true, so the caller has to read the switch back
    // to see that the part remained off. Switching off counts down, but not below 0.
    if (*value == 1)
    {
        if (count < counterLimit)
        {
            (void)flags.inc(flagCounter, false);
        }
        else if (count == counterLimit)
        {
            *value = 0;
        }
        else
        {
            (void)flags.set(0, flagCounter, false);
            (void)flags.inc(flagCounter, false);
        }
    }
    else if (count > 0)
    {
        (void)flags.dec(flagCounter, false);
    }
    return true;
}

Model::PartNode::PartNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec16(), spec8(), param16(spec16, this, "param16"),
      param8(spec8, this, "param8")
{
}
Model::PartNode::~PartNode() = default;

// A voiceType of 1 takes the 16-bit initial values from the drum table, so the first slot starts
// at 3822. Any other voiceType uses the part's own table.
void Model::PartNode::initialize(unsigned char voiceType, bool force)
{
    param8.initializeLeaves(force);
    for (unsigned short i = 0; i < param16.getElementSum(); ++i)
    {
        // initial() answers for currentElement, so it is set first. The same i also indexes the
        // drum table, so param16 must not have more than its five leaves.
        param16.currentElement = i;
        const unsigned short value =
            voiceType == 1 ? drumArpeggioPartParam16Spec[i].initial : param16.initial();
        (void)param16.set(value, i, force);
    }
}

Model::ArpeggioParameterModel(EvtSrv::EventPortManager* manager)
    : CustomModelRoot(manager), common(this, "common"), parts(this, "parts", partSum),
      commonFlag(this, "commonFlag"), partsFlag(this, "partsFlag", partSum),
      editFlag(this, "editFlag", ModelSrv::ModelLimitPolicy_Limit)
{
}

Model::~ArpeggioParameterModel() = default;

// Resets the model apart from editFlag, which keeps its value. Without withFlags, Reflect and the
// flags of the parts stay too, but the counter is still reset.
void Model::initialize(bool drumPart10, bool force, bool withFlags)
{
    // This goes before the parts because their switch correction reads and moves the counter. From
    // 0, switching a part off leaves it at 0, which fits the end state with every part off.
    if (withFlags)
    {
        commonFlag.initialize(force);
        for (unsigned short p = 0; p < partSum; ++p)
            partsFlag[p].initialize(force);
    }
    else
    {
        commonFlag.param8.currentElement = flagCounter;
        (void)commonFlag.param8.set(commonFlag.param8.initial(), flagCounter, force);
    }
    common.initialize(force);
    for (unsigned short p = 0; p < partSum; ++p)
    {
        // Parts count from 0, so index 9 is part 10.
        const unsigned char voiceType = (drumPart10 && p == 9) ? 1 : 0;
        parts[p].initialize(voiceType, force);
    }
}

// Covers the leaves of common, the parts and both flag groups, but not editFlag. A new parameter
// group has to be added here by hand.
void Model::enableUpdate(bool on)
{
    common.param8.setUpdate(on);
    common.param16.setUpdate(on);
    for (unsigned short p = 0; p < partSum; ++p)
    {
        parts[p].param16.setUpdate(on);
        parts[p].param8.setUpdate(on);
        partsFlag[p].param8.setUpdate(on);
    }
    commonFlag.param8.setUpdate(on);
}

} // namespace CMA
