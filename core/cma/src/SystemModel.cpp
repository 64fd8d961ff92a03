/*
 * Builds the system parameter tree, gives its leaves their starting values, switches updating for
 * groups of nodes, and answers queries about rows whose legal values form a list. Each list query
 * picks the list for the row, or noList, and passes it on to a shared ValueList helper. The one
 * correct method written out in full also reads a neighbouring leaf, because a program number is
 * limited by its bank. Initialisation runs from the model through its nodes to NodeInit, which
 * sets currentElement before it asks for a value; the quick setups rely on that order.
 */
#include "cma/SystemModel.h"

#include "NodeInit.h"
#include "ValueList.h"

namespace CMA
{

using ValueList::List;

namespace system_model
{

constexpr List noList{nullptr, 0};

// Only the two channel rows have lists here. The interface's counting, naming, conversion,
// correction and stepping methods all go through this choice, so a list added here reaches them
// together.
List systemList(unsigned short index)
{
    if (index == SystemLeaf::BasicReceiveChannel)
    {
        return ValueList::of(systemBasicReceiveChannelValueTable);
    }
    if (index == SystemLeaf::KeyboardTransmitChannel)
    {
        return ValueList::of(systemKeyboardTransmitChannelValueTable);
    }
    return noList;
}

// Output Select is the one row with a list, and the list depends on the part: id 0 takes the AD
// table and id 1 the ZNet table. Another part id, like another row, gets noList.
List audioInputList(unsigned short index, unsigned short partId)
{
    if (index != SystemLeaf::AudioInputOutputSelect)
    {
        return noList;
    }
    if (partId == 0)
    {
        return ValueList::of(systemADPartOutputSelectValueTable);
    }
    if (partId == 1)
    {
        return ValueList::of(systemZNetPartOutputSelectValueTable);
    }
    return noList;
}

List sequencerList(unsigned short index)
{
    // A single comparison is enough because Click Output Select is the only sequencer row with a
    // list; the others hand noList to the helpers.
    return index == SystemLeaf::SeqClickOutputSelect ? ValueList::of(systemSeqClickOutputSelectValueTable)
                                                     : noList;
}

// The bank row that limits a performance-creator program row, or 0 for other rows.
unsigned short programBankRow(unsigned short index)
{
    // Answering 0 for no bank works because row 0 of the system table is Master Volume, not a
    // bank. A new program row needs a case here, or correct will not limit it by bank.
    switch (index)
    {
    case SystemLeaf::LayerVoiceProgram:
        return SystemLeaf::LayerVoiceBank;
    case SystemLeaf::SplitVoiceProgram:
        return SystemLeaf::SplitVoiceBank;
    case SystemLeaf::DrumVoiceProgram:
        return SystemLeaf::DrumVoiceBank;
    default:
        return 0;
    }
}

} // namespace system_model
using system_model::programBankRow;
using system_model::sequencerList;
using system_model::systemList;

// ---------------------------------------------------------------------------------------------------------------
// System interface

unsigned int SystemParam8SpecInterface::sum(unsigned short index)
{
    return ValueList::sum<ParamSpecInterface>(*this, systemList(index), index);
}

const char* SystemParam8SpecInterface::nameFromIndex(unsigned short index, unsigned char selector,
                                                     unsigned char format, unsigned int position)
{
    return ValueList::nameFromIndex<ParamSpecInterface>(*this, systemList(index), index, selector, format,
                                                        position);
}

// This and indexFromValue convert in opposite directions, so both must pick the same list; with
// different lists a position would not lead back to its value.
unsigned char SystemParam8SpecInterface::valueFromIndex(unsigned short index, unsigned int position)
{
    return ValueList::valueFromIndex<ParamSpecInterface>(*this, systemList(index), index, position);
}

unsigned int SystemParam8SpecInterface::indexFromValue(unsigned short index, const unsigned char& value)
{
    return ValueList::indexFromValue<ParamSpecInterface>(*this, systemList(index), index, value);
}

// Checks in three steps: the value list, the bank's program count, then the base class. The value
// may come back changed, so callers must go on with it and not with the number they sent.
bool SystemParam8SpecInterface::correct(Leaves& leaves, unsigned short index, unsigned char& value)
{
    const List list = systemList(index);
    // A value outside the list is refused and left as it was, not moved to a neighbour. The count
    // test keeps rows without a list out of this check.
    if (list.count != 0 && !list.contains(value))
    {
        return false;
    }
    if (const unsigned short bankRow = programBankRow(index); bankRow != 0)
    {
        // The bank comes from its own leaf in the same array and reads as 0 while that leaf has no
        // value, so the limit is then that of bank 0.
        const unsigned char bank = NodeInit::read(leaves, bankRow);
        // The bank indexes the table, so it is checked against the number of entries; a bank
        // beyond the table leaves the value to the base check alone.
        if (bank < sizeof systemPerfCreatorProgramSum / sizeof systemPerfCreatorProgramSum[0])
        {
            const unsigned short programs = systemPerfCreatorProgramSum[bank];
            // Programs count from 0, so a bank with 64 programs would end at 63: a value of 100
            // becomes 63, while 63 stays. The request is clamped, not refused.
            if (value >= programs)
            {
                value = static_cast<unsigned char>(programs - 1);
            }
        }
    }
    return ParamSpecInterface::correct(leaves, index, value);
}

unsigned char SystemParam8SpecInterface::increase(Leaves& leaves, unsigned short index, unsigned char& value)
{
    return ValueList::increase<ParamSpecInterface>(*this, systemList(index), leaves, index, value);
}

unsigned char SystemParam8SpecInterface::decrease(Leaves& leaves, unsigned short index, unsigned char& value)
{
    return ValueList::decrease<ParamSpecInterface>(*this, systemList(index), leaves, index, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Audio-input part interface

unsigned short SystemAudioInputPartParam8SpecInterface::partId()
{
    // The part is known only through the node that owns the leaves. Both pointers are tested
    // before use, so with no leaves attached or no parent node the answer is the void id and not a
    // null dereference.
    if (leaves_ == nullptr || leaves_->getParentNode() == nullptr)
    {
        return ModelSrv::ModelPartId_Void;
    }
    return leaves_->getParentNode()->getId();
}

unsigned int SystemAudioInputPartParam8SpecInterface::sum(unsigned short index)
{
    return ValueList::sum<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()), index);
}

// The two parts share one table but not one ceiling. Output Select ends at 112 for part 0 and at
// 79 for part 1, so a 100 that fits part 0 is above the maximum of part 1.
unsigned char SystemAudioInputPartParam8SpecInterface::maximum(unsigned short index)
{
    if (index == SystemLeaf::AudioInputOutputSelect)
    {
        const unsigned short id = partId();
        if (id == 0)
        {
            return 112;
        }
        if (id == 1)
        {
            return 79;
        }
    }
    return ParamSpecInterface::maximum(index);
}

const char* SystemAudioInputPartParam8SpecInterface::nameFromIndex(unsigned short index,
                                                                   unsigned char selector,
                                                                   unsigned char format,
                                                                   unsigned int position)
{
    return ValueList::nameFromIndex<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()),
                                                        index, selector, format, position);
}

unsigned char SystemAudioInputPartParam8SpecInterface::valueFromIndex(unsigned short index,
                                                                      unsigned int position)
{
    return ValueList::valueFromIndex<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()),
                                                         index, position);
}

unsigned int SystemAudioInputPartParam8SpecInterface::indexFromValue(unsigned short index,
                                                                     const unsigned char& value)
{
    return ValueList::indexFromValue<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()),
                                                         index, value);
}

bool SystemAudioInputPartParam8SpecInterface::correct(Leaves& leaves, unsigned short index,
                                                      unsigned char& value)
{
    return ValueList::correct<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()),
                                                  leaves, index, value);
}

unsigned char SystemAudioInputPartParam8SpecInterface::increase(Leaves& leaves, unsigned short index,
                                                                unsigned char& value)
{
    return ValueList::increase<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()),
                                                   leaves, index, value);
}

unsigned char SystemAudioInputPartParam8SpecInterface::decrease(Leaves& leaves, unsigned short index,
                                                                unsigned char& value)
{
    return ValueList::decrease<ParamSpecInterface>(*this, system_model::audioInputList(index, partId()),
                                                   leaves, index, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Sequencer interface

unsigned int SystemSeqParam8SpecInterface::sum(unsigned short index)
{
    return ValueList::sum<ParamSpecInterface>(*this, sequencerList(index), index);
}

const char* SystemSeqParam8SpecInterface::nameFromIndex(unsigned short index, unsigned char selector,
                                                        unsigned char format, unsigned int position)
{
    return ValueList::nameFromIndex<ParamSpecInterface>(*this, sequencerList(index), index, selector, format,
                                                        position);
}

unsigned char SystemSeqParam8SpecInterface::valueFromIndex(unsigned short index, unsigned int position)
{
    return ValueList::valueFromIndex<ParamSpecInterface>(*this, sequencerList(index), index, position);
}

unsigned int SystemSeqParam8SpecInterface::indexFromValue(unsigned short index, const unsigned char& value)
{
    return ValueList::indexFromValue<ParamSpecInterface>(*this, sequencerList(index), index, value);
}

bool SystemSeqParam8SpecInterface::correct(Leaves& leaves, unsigned short index, unsigned char& value)
{
    return ValueList::correct<ParamSpecInterface>(*this, sequencerList(index), leaves, index, value);
}

unsigned char SystemSeqParam8SpecInterface::increase(Leaves& leaves, unsigned short index,
                                                     unsigned char& value)
{
    return ValueList::increase<ParamSpecInterface>(*this, sequencerList(index), leaves, index, value);
}

unsigned char SystemSeqParam8SpecInterface::decrease(Leaves& leaves, unsigned short index,
                                                     unsigned char& value)
{
    return ValueList::decrease<ParamSpecInterface>(*this, sequencerList(index), leaves, index, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes

SystemParameterModel::SystemNode::SystemNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), autoloadPath(this, "autoloadPath"), spec8(),
      param8(spec8, this, "param8"), spec16(), param16(spec16, this, "param16")
{
}

SystemParameterModel::SystemNode::~SystemNode() = default;

void SystemParameterModel::SystemNode::initialize(bool force)
{
    // The empty text still writes all 257 bytes: writeText zeroes its buffer first, so a longer
    // path from before leaves nothing behind.
    NodeInit::writeText<ModelSrv::ModelLeafString<257>, 257>(autoloadPath, "", force);
    // Leaves go in index order, and the table puts each voice bank before its program, so a bank
    // is set before the program that depends on it.
    NodeInit::initializeLeaves(param8, force);
    NodeInit::initializeLeaves(param16, force);
}

SystemParameterModel::AudioInputPartNode::AudioInputPartNode(ModelSrv::ModelPart* parent,
                                                             const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), spec(), param8(spec, this, "param8")
{
}

SystemParameterModel::AudioInputPartNode::~AudioInputPartNode() = default;

void SystemParameterModel::AudioInputPartNode::initialize(bool force)
{
    NodeInit::initializeLeaves(param8, force);
}

SystemParameterModel::MicroTuningNode::MicroTuningNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), name(this, "name"), spec(), param8(spec, this, "param8")
{
}

SystemParameterModel::MicroTuningNode::~MicroTuningNode() = default;

void SystemParameterModel::MicroTuningNode::initialize(bool force)
{
    // There are initial names for eight tunings; any further tuning starts with an empty name.
    const unsigned short id = getId();
    // Ids start at 0 and the names at 1, so id 0 gets "Init Tuning 1". The leaf holds 21 bytes, of
    // which writeText fills at most 20 and keeps the last as the terminator.
    NodeInit::writeText<ModelLeafStr<21>, 21>(name, id < microTuningNameCount ? microTuningName[id] : "",
                                              force);
    NodeInit::initializeLeaves(param8, force);
}

SystemParameterModel::SequencerNode::SequencerNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), spec(), param8(spec, this, "param8")
{
}

SystemParameterModel::SequencerNode::~SequencerNode() = default;

void SystemParameterModel::SequencerNode::initialize(bool force)
{
    NodeInit::initializeLeaves(param8, force);
}

// The owning node is still under construction here, so its reference is only stored; initial()
// reads the id later.
SystemParameterModel::QuickSetupNode::ExceptionalParam8::ExceptionalParam8(Spec& spec, QuickSetupNode& node,
                                                                           const char* name)
    : ModelParams<unsigned char>(spec, &node, name), node_(node)
{
}

SystemParameterModel::QuickSetupNode::ExceptionalParam8::~ExceptionalParam8() = default;

// Takes the starting value from one of three tables by node id and leaf index: node 1 with
// currentElement 2 gives the third entry of the second table. currentElement must be set first, as
// initializeLeaves does before each call.
unsigned char SystemParameterModel::QuickSetupNode::ExceptionalParam8::initial()
{
    static const unsigned char* const tables[3] = {systemQuickSetupParam8InitValueTavle0,
                                                   systemQuickSetupParam8InitValueTavle1,
                                                   systemQuickSetupParam8InitValueTavle2};
    const unsigned short id = node_.getId();
    // Both indexes are checked before the tables are read. From id 3 on, or past the counted rows,
    // the base class supplies the value.
    if (id < 3 && currentElement < systemQuickSetupParam8Count)
    {
        return tables[id][currentElement];
    }
    return ModelParams<unsigned char>::initial();
}

SystemParameterModel::QuickSetupNode::QuickSetupNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), name(this, "name"), spec(), param8(spec, *this, "param8")
{
}

SystemParameterModel::QuickSetupNode::~QuickSetupNode() = default;

void SystemParameterModel::QuickSetupNode::initialize(bool force)
{
    // Eight spaces fill the name and the ninth byte stays zero, so a fresh quick setup has a blank
    // name of full width rather than an empty one.
    NodeInit::writeText<ModelSrv::ModelLeafString<9>, 9>(name, "        ", force);
    NodeInit::initializeLeaves(param8, force);
}

SystemParameterModel::RemoteNode::RemoteNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), spec(), param8(spec, this, "param8")
{
}

SystemParameterModel::RemoteNode::~RemoteNode() = default;

void SystemParameterModel::RemoteNode::initialize(bool force)
{
    NodeInit::initializeLeaves(param8, force);
}

// ---------------------------------------------------------------------------------------------------------------
// Model

SystemParameterModel::SystemParameterModel(EvtSrv::EventPortManager* manager, const SystemModelSpec& spec)
    : CustomModelRoot(manager), system(this, "system"),
      audioInputParts(this, "audioInputParts", spec.audioInputPartSum),
      adInsertion(this, "adInsertion", spec.adInsertionBlockSum), masterEq(this, "masterEq"),
      masterEffect(this, "masterEffect"), microTunings(this, "microTunings", spec.microTuningSum),
      sequencer(this, "sequencer"), quickSetups(this, "quickSetups", spec.quickSetupSum),
      remote(this, "remote"), audioInputPartSum_(spec.audioInputPartSum),
      microTuningSum_(spec.microTuningSum), quickSetupSum_(spec.quickSetupSum)
{
}

SystemParameterModel::~SystemParameterModel() = default;

// Each node gets the same force flag. The loops use the counts stored at construction, which match
// the array sizes, so a count of 0 skips that group.
void SystemParameterModel::initialize(bool force)
{
    system.initialize(force);
    for (unsigned short i = 0; i < audioInputPartSum_; ++i)
    {
        audioInputParts[i].initialize(force);
    }
    adInsertion.initialize(force);
    masterEq.initialize(force);
    masterEffect.initialize(force);
    for (unsigned short i = 0; i < microTuningSum_; ++i)
    {
        microTunings[i].initialize(force);
    }
    sequencer.initialize(force);
    for (unsigned short i = 0; i < quickSetupSum_; ++i)
    {
        quickSetups[i].initialize(force);
    }
    remote.initialize(force);
}

// Switches the subset that enableUpdate shares. The master effect goes through its own switch
// method, while the others are set directly on param8.
void SystemParameterModel::enableUpdateForVoiceMode(bool on)
{
    for (unsigned short i = 0; i < audioInputPartSum_; ++i)
    {
        audioInputParts[i].param8.setUpdate(on);
    }
    masterEq.param8.setUpdate(on);
    masterEffect.enableUpdate(on);
}

// Includes the voice mode group, so turning updates off here turns that group off as well. To keep
// only that group on, call enableUpdateForVoiceMode(true) after enableUpdate(false), not before.
void SystemParameterModel::enableUpdate(bool on)
{
    enableUpdateForVoiceMode(on);
    system.param8.setUpdate(on);
    system.param16.setUpdate(on);
    for (unsigned short i = 0; i < microTuningSum_; ++i)
    {
        microTunings[i].param8.setUpdate(on);
    }
    sequencer.param8.setUpdate(on);
    for (unsigned short i = 0; i < quickSetupSum_; ++i)
    {
        quickSetups[i].param8.setUpdate(on);
    }
    remote.param8.setUpdate(on);
}

} // namespace CMA
