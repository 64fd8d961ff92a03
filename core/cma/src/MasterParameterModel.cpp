/*
 * Holds the settings of a master: one common node with a name and 8-bit parameters, and a run of
 * zones whose number comes from the MasterModelSpec. The tables give the range, initial value and
 * texts of the parameters. Two rules go beyond them: mode change takes a list of values with a
 * gap, which CommonSpec handles by overriding the conversions between position and value, and zone
 * 0 starts with two of its switches on. The model passes initialise, update and reflect calls to
 * the common node and then to the zones.
 */
#include "cma/MasterParameterModel.h"

#include "cma/DisplayStrings.h"
#include "cma/MultiModelTables.h"

namespace CMA
{

// The selectable modes, in ascending order, which increase and decrease depend on. The value 2 is
// missing although the range in the table runs from 0 to 3.
constexpr unsigned char masterCommonModeChangeValueTable[3] = {0, 1, 3};

// The initial bank of a master is the first voice bank.
constexpr ParamSpecEntry8 masterCommonParam8Spec[8] = {
    {"Mode Change", 4, 3, 0, 0, 0, MemoryModeChangeStrings},
    {"Bank MSB for Voice/Perf Mode", 128, 127, 0, 0, voiceBankSelTable[0].msb, nullptr},
    {"Bank LSB for Voice/Perf Mode", 128, 127, 0, 0, voiceBankSelTable[0].lsb, nullptr},
    {"Program Number", 128, 127, 0, 0, 0, ProgramNumberStrings},
    {"Zone on/off", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Knob Function Select", 5, 4, 0, 0, 0, KnobFunctionSelectStrings},
    {"Slider Function Select", 4, 3, 0, 0, 0, SliderFunctionSelectStrings},
    {"Knob/Slider Zone on/off", 2, 1, 0, 0, 1, OffOnSwitchStrings},
};

// The zone code finds the MIDI and TG switches as rows 1 and 2, so these rows must not move
// without changing its constants. Ranges need not start at 0: octave transpose runs from 61 to 67
// and has 67 - 61 + 1 = 7 values.
constexpr ParamSpecEntry8 masterZoneParam8Spec[33] = {
    {"Transmit Channel", 16, 15, 0, 0, 0, ChannelStrings},
    {"MIDI Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"TG Switch", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transpose (Octave)", 7, 67, 61, 64, 64, Value64Strings},
    {"Transpose (Semitone)", 23, 75, 53, 64, 64, Value64Strings},
    {"Note Limit Low", 128, 127, 0, 0, 0, NoteStrings},
    {"Note Limit High", 128, 127, 0, 0, 127, NoteStrings},
    {"MIDI Volume", 128, 127, 0, 0, 100, nullptr},
    {"MIDI Pan", 128, 127, 0, 64, 64, PanValueStrings},
    {"MIDI Bank MSB", 128, 127, 0, 0, 0, PresetBankNumberStrings},
    {"MIDI Bank LSB", 128, 127, 0, 0, 0, PresetBankNumberStrings},
    {"MIDI Program Number", 128, 127, 0, 0, 0, ProgramNumberStrings},
    {"Transmit Bank Select for TG", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit Program Change for TG", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit Bank Select for MIDI", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit Program Change for MIDI", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit RB", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit Volume/Expression", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit Pan", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit Sustain", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit Assignable Switch 1", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit Assignable Switch 2", 2, 1, 0, 0, 0, OffOnSwitchStrings},
    {"Transmit AT", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit PB", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit FC2", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit FS", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit FC1", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit BC", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit MW", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit Assignable Slider", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Transmit Assignable Knob", 2, 1, 0, 0, 1, OffOnSwitchStrings},
    {"Control Slider Control Number", 96, 95, 0, 0, 7, KnobSliderValueTopOffStrings},
    {"Control knob Control Number", 96, 95, 0, 0, 10, KnobSliderValueTopOffStrings},
};

namespace master_parameter_model
{
constexpr unsigned short modeChange = 0;
constexpr unsigned int modeSum = 3;
constexpr unsigned short zoneMidiSwitch = 1;
constexpr unsigned short zoneTgSwitch = 2;

// Position of a mode value in the list, modeSum when it is not selectable.
unsigned int modePosition(unsigned char value)
{
    for (unsigned int p = 0; p < modeSum; ++p)
    {
        if (masterCommonModeChangeValueTable[p] == value)
            return p;
    }
    return modeSum;
}
} // namespace master_parameter_model
using master_parameter_model::modeChange;
using master_parameter_model::modePosition;
using master_parameter_model::modeSum;
using master_parameter_model::zoneMidiSwitch;
using master_parameter_model::zoneTgSwitch;

using Model = MasterParameterModel;
using CommonSpec = Model::CommonNode::Param8SpecInterface;

// Gives 3 for mode change where the table says 4, since positions in the list are counted and not
// the span of values.
unsigned int CommonSpec::sum(unsigned short index)
{
    return index == modeChange ? modeSum : ParamSpecInterface::sum(index);
}

unsigned char CommonSpec::valueFromIndex(unsigned short index, unsigned int position)
{
    if (index != modeChange)
        return ParamSpecInterface::valueFromIndex(index, position);
    // A position past the list stays on its last value.
    return masterCommonModeChangeValueTable[position < modeSum ? position : modeSum - 1];
}

// The value 3 gives position 2. The value 2 gives modeSum, which is one past the last position and
// means not selectable.
unsigned int CommonSpec::indexFromValue(unsigned short index, const unsigned char& value)
{
    return index == modeChange ? modePosition(value) : ParamSpecInterface::indexFromValue(index, value);
}

// An unlisted mode is refused, not moved to a neighbour: 2 returns false and stays 2. Listed modes
// still go through the base check.
bool CommonSpec::correct(Leaves& leaves, unsigned short index, unsigned char& value)
{
    if (index == modeChange && modePosition(value) >= modeSum)
        return false;
    return ParamSpecInterface::correct(leaves, index, value);
}

// Steps mode change along the list: 0 goes to 1 and 1 to 3, while 3 is already the maximum and
// stays. The new value comes back through the reference; the return value is the maximum of the
// leaf.
unsigned char CommonSpec::increase(Leaves& leaves, unsigned short index, unsigned char& value)
{
    if (index != modeChange)
        return ParamSpecInterface::increase(leaves, index, value);
    const unsigned char max = maximum(index);
    const unsigned int p = modePosition(value);
    if (value < max)
    {
        // Outside the list the value moves to the first list value above it.
        if (p < modeSum)
        {
            value = masterCommonModeChangeValueTable[p + 1 < modeSum ? p + 1 : p];
        }
        else
        {
            // Reached for an unlisted value such as 2. The list ascends, so the first larger
            // entry, here 3, is the nearest one and the search can stop.
            for (unsigned int q = 0; q < modeSum; ++q)
            {
                if (masterCommonModeChangeValueTable[q] > value)
                {
                    value = masterCommonModeChangeValueTable[q];
                    break;
                }
            }
        }
    }
    return max;
}

// Mirror of increase: 3 goes to 1, 1 to 0, and 0 stays. The minimum is returned and the new value
// is left in the reference.
unsigned char CommonSpec::decrease(Leaves& leaves, unsigned short index, unsigned char& value)
{
    if (index != modeChange)
        return ParamSpecInterface::decrease(leaves, index, value);
    const unsigned char min = minimum(index);
    const unsigned int p = modePosition(value);
    if (value > min)
    {
        if (p < modeSum)
        {
            value = masterCommonModeChangeValueTable[p > 0 ? p - 1 : 0];
        }
        else
        {
            // Searches from the end so that the first smaller entry is the nearest; 2 becomes 1.
            // Counting q down to 1 and reading q - 1 keeps the unsigned index from falling below
            // 0.
            for (unsigned int q = modeSum; q > 0; --q)
            {
                if (masterCommonModeChangeValueTable[q - 1] < value)
                {
                    value = masterCommonModeChangeValueTable[q - 1];
                    break;
                }
            }
        }
    }
    return min;
}

Model::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), nameLeaf(this, "name"), spec8(), param8(spec8, this, "param8")
{
}
Model::CommonNode::~CommonNode() = default;

void Model::CommonNode::initialize(bool force)
{
    (void)nameLeaf.setText("Initialized Master", force);
    param8.initializeLeaves(force);
}

Model::ZoneNode::ExceptionalParam8::~ExceptionalParam8() = default;

// Overrides the table's initial value for two leaves: in the zone with id 0 both switches start at
// 1, elsewhere at the 0 from the table. currentElement must already name the leaf in question;
// with no parent node the table value is used.
unsigned char Model::ZoneNode::ExceptionalParam8::initial()
{
    if (currentElement == zoneMidiSwitch || currentElement == zoneTgSwitch)
    {
        const ModelSrv::ModelNode* node = getParentNode();
        if (node != nullptr && node->getId() == 0)
            return 1;
    }
    return ModelParams<unsigned char>::initial();
}

Model::ZoneNode::ZoneNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec8(), param8(spec8, this, "param8")
{
}
Model::ZoneNode::~ZoneNode() = default;
void Model::ZoneNode::initialize(bool force)
{
    param8.initializeLeaves(force);
}

Model::MasterParameterModel(EvtSrv::EventPortManager* manager, const MasterModelSpec& spec)
    : CustomModelRoot(manager), common(this, "common"), zone(this, "zone", spec.zoneSum),
      zoneSum(spec.zoneSum)
{
}

Model::~MasterParameterModel() = default;

void Model::initialize(bool force)
{
    common.initialize(force);
    for (unsigned short z = 0; z < zoneSum; ++z)
        zone[z].initialize(force);
}

void Model::enableReflect(bool on)
{
    common.param8.setReflect(on);
    for (unsigned short z = 0; z < zoneSum; ++z)
        zone[z].param8.setReflect(on);
}

// Leaf groups are listed one by one, so a group added to a node must be added here too.
void Model::enableUpdate(bool on)
{
    common.nameLeaf.setUpdate(on);
    common.param8.setUpdate(on);
    for (unsigned short z = 0; z < zoneSum; ++z)
        zone[z].param8.setUpdate(on);
}

} // namespace CMA
