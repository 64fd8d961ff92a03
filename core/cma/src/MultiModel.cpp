/*
 * Holds the rules of a multi-part setup: which values its leaves may take, how a part's voice
 * moves through banks and programs, and how insertion switches share one limit. The spec
 * interfaces answer range, text and stepping questions, using a value list or a sibling leaf where
 * the table row alone is not enough. The nodes own the leaves, and their ExceptionalParam8 groups
 * reach up to the model for the shared insertionCount_. Bank and program steps look up the stored
 * pair in voiceBankSelTable, compute a target and write it back through voice.set.
 */
#include "cma/MultiModel.h"

#include "NodeInit.h"
#include "ValueList.h"
#include "cma/DisplayStrings.h"

namespace CMA
{

using ModelSrv::StringFormat_WithUnit;

namespace multi_model
{

using ModelSrv::ModelPartIndex_All;

// Both counts run from entry 0 of the same voiceBankSelTable, so the entries that depend on this
// flag have to sit at the end of that table.
constexpr unsigned short bankCount(bool withMixing)
{
    return withMixing ? voiceBankSelCount : voiceBankSelCountNoMix;
}

// Checks both the position and the entry, so that callers get a non-null pointer for a position
// past the end and for a null slot.
constexpr const char* textAt(const char* const* texts, unsigned int count, unsigned int position)
{
    if (position >= count || texts[position] == nullptr)
    {
        return "";
    }
    return texts[position];
}

// The list a part leaf takes its values from; an empty list for a plain leaf.
ValueList::List partList(unsigned short index)
{
    // The two leaves handled here hold sparse values, such as 0, 8, 64, 65 and 127 for the output
    // select, so a position in the list is not the stored value.
    if (index == MultiLeaf::PartReceiveChannel)
    {
        return ValueList::of(partDeviceChannelValueTable);
    }
    if (index == MultiLeaf::PartOutputSelect)
    {
        return ValueList::of(partOutputSelectValueTable);
    }
    return ValueList::List{nullptr, 0};
}

// Forces a value into the row's inclusive range. With a switch row of 0 to 1, a 5 becomes 1; with
// a pan row that starts at 1, a 0 becomes 1.
constexpr unsigned char clampToRow(unsigned char v, const ParamSpecEntry<unsigned char>& row)
{
    if (v > row.maximum)
    {
        return row.maximum;
    }
    if (v < row.minimum)
    {
        return row.minimum;
    }
    return v;
}

} // namespace multi_model
using multi_model::partList;
using multi_model::textAt;

// ---------------------------------------------------------------------------------------------------------------
// Spec interfaces

unsigned int MultiCommonParam8SpecInterface::sum(unsigned short index)
{
    // The number of sub categories follows the main category currently stored: main category 0 has
    // maximum 8, so the count is 8 + 1 = 9, while main category 7 has maximum 0 and a single
    // choice.
    if (index == MultiLeaf::CommonCategorySub)
    {
        return static_cast<unsigned int>(maximum(index)) + 1;
    }
    return ParamSpecInterface::sum(index);
}

// Reads the sibling main category leaf on each call, so a result kept across a write to that leaf
// would be out of date.
unsigned char MultiCommonParam8SpecInterface::maximum(unsigned short index)
{
    if (index == MultiLeaf::CommonCategorySub && leaves_ != nullptr)
    {
        const unsigned char main = NodeInit::read(*leaves_, MultiLeaf::CommonCategoryMain);
        // The table holds one-byte elements, so sizeof equals its element count of 8. A main
        // category of 8 or more falls through to the base class maximum, as does an interface
        // without leaves.
        if (main < sizeof perfCateSubMaxValueTable)
        {
            return perfCateSubMaxValueTable[main];
        }
    }
    return ParamSpecInterface::maximum(index);
}

const char* PartVoiceSpecInterface::nameFromIndex(unsigned short index, unsigned char selector,
                                                  unsigned char format, unsigned int position)
{
    // The test masks one bit, so other format flags may be set at the same time.
    if (index == MultiLeaf::VoiceProgram && (format & StringFormat_WithUnit) != 0)
    {
        // The 128 must match the length of ProgramNumberWithUnitStrings, since textAt bounds the
        // position by this number alone.
        return textAt(ProgramNumberWithUnitStrings, 128, position);
    }
    return ParamSpecInterface::nameFromIndex(index, selector, format, position);
}

// Like the other list-aware methods of this class, picks the list with partList and hands it to
// the ValueList helper with the base class as template argument. They must all use the same list,
// or the count, index and value of one leaf would stop agreeing.
unsigned int PartParam8SpecInterface::sum(unsigned short index)
{
    return ValueList::sum<ParamSpecInterface>(*this, partList(index), index);
}

// The order of checks matters: plain leaves go to the base class first, then positions past the
// list end are turned away, and only then is the drum wording considered.
const char* PartParam8SpecInterface::nameFromIndex(unsigned short index, unsigned char selector,
                                                   unsigned char format, unsigned int position)
{
    const ValueList::List list = partList(index);
    if (list.count == 0)
    {
        return ParamSpecInterface::nameFromIndex(index, selector, format, position);
    }
    if (position >= list.count)
    {
        return "";
    }
    // The drum texts run parallel to partOutputSelectValueTable: position 4 belongs to value 127
    // and reads "drum" for a drum voice, while other voices get the base class text.
    if (index == MultiLeaf::PartOutputSelect && voiceType() == 1)
    {
        return textAt(DrumOutputSelectStrings, 5, position);
    }
    return ParamSpecInterface::nameFromIndex(index, selector, format, position);
}

// In the receive channel list the value 127 sits at position 16, so value and position must not be
// used in place of each other.
unsigned int PartParam8SpecInterface::indexFromValue(unsigned short index, const unsigned char& value)
{
    return ValueList::indexFromValue<ParamSpecInterface>(*this, partList(index), index, value);
}

unsigned char PartParam8SpecInterface::valueFromIndex(unsigned short index, unsigned int position)
{
    return ValueList::valueFromIndex<ParamSpecInterface>(*this, partList(index), index, position);
}

bool PartParam8SpecInterface::correct(Leaves& leaves, unsigned short index, unsigned char& value)
{
    return ValueList::correct<ParamSpecInterface>(*this, partList(index), leaves, index, value);
}

unsigned char PartParam8SpecInterface::increase(Leaves& leaves, unsigned short index, unsigned char& value)
{
    return ValueList::increase<ParamSpecInterface>(*this, partList(index), leaves, index, value);
}

unsigned char PartParam8SpecInterface::decrease(Leaves& leaves, unsigned short index, unsigned char& value)
{
    return ValueList::decrease<ParamSpecInterface>(*this, partList(index), leaves, index, value);
}

// Finds the part through the parent of the attached leaves and classes its voice by the stored
// bank pair. Without leaves, or when the parent is not a PartNode, the answer is 0, and
// nameFromIndex then uses the normal texts.
unsigned char PartParam8SpecInterface::voiceType()
{
    if (leaves_ == nullptr)
    {
        return 0;
    }
    auto* part = dynamic_cast<MultiParameterModel::PartNode*>(leaves_->getParentNode());
    if (part == nullptr)
    {
        return 0;
    }
    const unsigned char msb = NodeInit::read(part->voice, MultiLeaf::VoiceBankMsb);
    const unsigned char lsb = NodeInit::read(part->voice, MultiLeaf::VoiceBankLsb);
    // Three pairs count as drum: msb 63 with lsb 32 or 40, and msb 127 with lsb 0. A pair such as
    // 63 and 0 gives 0.
    const bool drum = (msb == 0x3F && (lsb == 0x20 || lsb == 0x28)) || (msb == 0x7F && lsb == 0x00);
    return drum ? 1 : 0;
}

namespace multi_model
{

// The two input parts have different lists, and 112 appears only in the one for position 0. Other
// positions get an empty list, so callers have to test the count before using it.
ValueList::List audioInputList(unsigned short position)
{
    if (position == 0)
    {
        return ValueList::of(aDPartOutputSelectValueTable);
    }
    if (position == 1)
    {
        return ValueList::of(zNetPartOutputSelectValueTable);
    }
    return ValueList::List{nullptr, 0};
}

} // namespace multi_model
using multi_model::audioInputList;

// The position is the id of the node that holds these leaves. Leaves that are not attached, or
// that have no parent, give the void id instead.
unsigned short AudioInputPartParam8SpecInterface::partPosition()
{
    if (leaves_ == nullptr || leaves_->getParentNode() == nullptr)
    {
        return ModelSrv::ModelPartId_Void;
    }
    return leaves_->getParentNode()->getId();
}

unsigned int AudioInputPartParam8SpecInterface::sum(unsigned short index)
{
    if (index == MultiLeaf::AudioInputOutputSelect)
    {
        const ValueList::List list = audioInputList(partPosition());
        // An empty list is not reported as a count of 0; it leads to the base class count instead.
        if (list.count != 0)
        {
            return list.count;
        }
    }
    return ParamSpecInterface::sum(index);
}

// The ceiling depends on the owning part: 112, the last value in its list, for position 0, and 79
// for position 1. Other positions and other leaves use the base class maximum.
unsigned char AudioInputPartParam8SpecInterface::maximum(unsigned short index)
{
    if (index == MultiLeaf::AudioInputOutputSelect)
    {
        const unsigned short position = partPosition();
        if (position == 0)
        {
            return 112;
        }
        if (position == 1)
        {
            return 79;
        }
    }
    return ParamSpecInterface::maximum(index);
}

// The list only bounds the position; the text itself comes from the base class. For the input part
// at position 1 the list has four entries, so position 4 is already past the end.
const char* AudioInputPartParam8SpecInterface::nameFromIndex(unsigned short index, unsigned char selector,
                                                             unsigned char format, unsigned int position)
{
    if (index == MultiLeaf::AudioInputOutputSelect)
    {
        const ValueList::List list = audioInputList(partPosition());
        if (list.count != 0 && position >= list.count)
        {
            return "";
        }
    }
    return ParamSpecInterface::nameFromIndex(index, selector, format, position);
}

unsigned int AudioInputPartParam8SpecInterface::indexFromValue(unsigned short index,
                                                               const unsigned char& value)
{
    if (index == MultiLeaf::AudioInputOutputSelect)
    {
        const ValueList::List list = audioInputList(partPosition());
        // An input part without a list answers 0 at this point and does not ask the base class, so
        // the fallback differs from that of valueFromIndex.
        return list.count != 0 ? list.indexOf(value) : 0;
    }
    return ParamSpecInterface::indexFromValue(index, value);
}

// Goes from list position to stored value: in both input lists, entry 2 is the value 64.
unsigned char AudioInputPartParam8SpecInterface::valueFromIndex(unsigned short index, unsigned int position)
{
    if (index == MultiLeaf::AudioInputOutputSelect)
    {
        const ValueList::List list = audioInputList(partPosition());
        if (list.count != 0)
        {
            return list.at(position);
        }
    }
    return ParamSpecInterface::valueFromIndex(index, position);
}

bool AudioInputPartParam8SpecInterface::correct(Leaves& leaves, unsigned short index, unsigned char& value)
{
    // Leaves other than the output select get an empty list, so one helper call serves both cases.
    // The increase and decrease methods make the same choice and must stay in step with it.
    const ValueList::List list = index == MultiLeaf::AudioInputOutputSelect ? audioInputList(partPosition())
                                                                            : ValueList::List{nullptr, 0};
    return ValueList::correct<ParamSpecInterface>(*this, list, leaves, index, value);
}

unsigned char AudioInputPartParam8SpecInterface::increase(Leaves& leaves, unsigned short index,
                                                          unsigned char& value)
{
    const ValueList::List list = index == MultiLeaf::AudioInputOutputSelect ? audioInputList(partPosition())
                                                                            : ValueList::List{nullptr, 0};
    return ValueList::increase<ParamSpecInterface>(*this, list, leaves, index, value);
}

unsigned char AudioInputPartParam8SpecInterface::decrease(Leaves& leaves, unsigned short index,
                                                          unsigned char& value)
{
    const ValueList::List list = index == MultiLeaf::AudioInputOutputSelect ? audioInputList(partPosition())
                                                                            : ValueList::List{nullptr, 0};
    return ValueList::decrease<ParamSpecInterface>(*this, list, leaves, index, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes

MultiParameterModel::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), name(this, "name"), spec(), param8(spec, this, "param8")
{
}

MultiParameterModel::CommonNode::~CommonNode() = default;

void MultiParameterModel::CommonNode::initialize(bool force)
{
    // The 21 appears both in the leaf type and as a size argument, so the two must be changed
    // together.
    NodeInit::writeText<ModelLeafStr<21>, 21>(name, "Initialized Multi", force);
    NodeInit::initializeLeaves(param8, force);
}

MultiParameterModel::PartNode::EqNode::EqNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), spec(), param8(spec, this, "param8")
{
}

MultiParameterModel::PartNode::EqNode::~EqNode() = default;

void MultiParameterModel::PartNode::EqNode::initialize(bool force)
{
    NodeInit::initializeLeaves(param8, force);
}

// Keeps a reference to the owning part besides passing it on as the parent, because the insertion
// and default rules need the part's position and model, which a plain node pointer would not give
// them.
MultiParameterModel::PartNode::ExceptionalParam8::ExceptionalParam8(Spec& spec, PartNode& part,
                                                                    const char* name)
    : ModelParams<unsigned char>(spec, &part, name), part_(part)
{
}

MultiParameterModel::PartNode::ExceptionalParam8::~ExceptionalParam8() = default;

namespace multi_model
{

// The insertion switch rule: a switch goes on only while fewer than eight are on; the count follows every
// accepted change. Answers the value to store.
unsigned char insertionSwitchRule(unsigned char value, unsigned char stored, unsigned char& count)
{
    // An unchanged value leaves the count alone. Without this early return, storing 1 over 1 would
    // count the same switch twice.
    if (value == stored)
    {
        return value;
    }
    // The value differs from the stored one at this point, so a switch is really going off and
    // frees its slot: a count of 8 becomes 7.
    if (value == 0 && count > 0)
    {
        --count;
        return 0;
    }
    // With a count of 7 the switch goes on and the count becomes 8; with a count of 8 the request
    // falls through and ends as 0.
    if (value == 1 && count <= 7)
    {
        ++count;
        return 1;
    }
    // Stored as off. A switch that was on and goes off this way no longer counts.
    if (stored != 0 && count > 0)
    {
        --count;
    }
    // Covers a refused switch-on as well as values other than 0 and 1: value 2 over a stored 1
    // with a count of 3 returns 0 and leaves the count at 2.
    return 0;
}

} // namespace multi_model
using multi_model::bankCount;
using multi_model::clampToRow;
using multi_model::insertionSwitchRule;

// Applies the shared insertion limit to one leaf and leaves the others to the base class. The
// element is changed in place and the count moves with it, so calling this without storing the
// result would put insertionCount_ out of step with the switches.
bool MultiParameterModel::PartNode::ExceptionalParam8::correctMemoryChild(void* element, unsigned short index)
{
    if (index != MultiLeaf::PartInsertionSwitch)
    {
        return ModelParams<unsigned char>::correctMemoryChild(element, index);
    }
    MultiParameterModel* owner = part_.model();
    auto* value = static_cast<unsigned char*>(element);
    // The rule needs the old state to tell a real change from a repeated write.
    const unsigned char stored = NodeInit::read(*this, index);
    // A part whose root is not a MultiParameterModel has no shared count, so only the range of the
    // spec row is applied.
    if (owner == nullptr)
    {
        *value = clampToRow(*value, multiPartParam8Spec[index]);
        return true;
    }
    *value = insertionSwitchRule(*value, stored, owner->insertionCount_);
    return true;
}

// Replaces the fixed default of two leaves with one that depends on the part's position. The part
// at position 3, for instance, starts with receive channel value 3.
unsigned char MultiParameterModel::PartNode::ExceptionalParam8::initial()
{
    const unsigned short position = part_.position();
    if (currentElement == MultiLeaf::PartReceiveChannel)
    {
        return static_cast<unsigned char>(position);
    }
    // The spec row's default for this switch is 1, so positions 0 to 7 can start on and fill the
    // eight slots, while later parts start off and stay within the limit.
    if (currentElement == MultiLeaf::PartInsertionSwitch && position >= 8)
    {
        return 0;
    }
    return ModelParams<unsigned char>::initial();
}

// Answers 0 when the part has no owning model; incInsCount and decInsCount do nothing in that
// case.
unsigned char MultiParameterModel::PartNode::ExceptionalParam8::getInsCount()
{
    MultiParameterModel* owner = part_.model();
    return owner != nullptr ? owner->insertionCount_ : 0;
}

// Changes the shared count directly, without the limit of eight that insertionSwitchRule applies,
// so the caller has to keep the count equal to the number of switches that are on.
void MultiParameterModel::PartNode::ExceptionalParam8::incInsCount()
{
    if (MultiParameterModel* owner = part_.model())
    {
        ++owner->insertionCount_;
    }
}

// Call this only while the count is above 0; the check that insertionSwitchRule makes before its
// decrement is not repeated here.
void MultiParameterModel::PartNode::ExceptionalParam8::decInsCount()
{
    if (MultiParameterModel* owner = part_.model())
    {
        --owner->insertionCount_;
    }
}

// The param8 group receives the node as a PartNode, which gives its rules access to position() and
// model(). The voice and EQ members need only a parent pointer.
MultiParameterModel::PartNode::PartNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), voiceSpec(), voice(voiceSpec, this, "voice"), eq(this, "eq"),
      spec(), param8(spec, *this, "param8")
{
}

MultiParameterModel::PartNode::~PartNode() = default;

// The cast yields null when the root is another type, so callers test the result before touching
// the count.
MultiParameterModel* MultiParameterModel::PartNode::model()
{
    return dynamic_cast<MultiParameterModel*>(getRoot());
}

// Initializing param8 can raise the model's insertion count through the leaf rules, so the model
// turns all insertion switches off before it calls this.
void MultiParameterModel::PartNode::initialize(bool force)
{
    NodeInit::initializeLeaves(voice, force);
    eq.initialize(force);
    NodeInit::initializeLeaves(param8, force);
}

// Fills count in both cases and treats a stored pair that is not in the table as entry 0. Callers
// get an index they can use on the tables, but cannot tell an unlisted bank from the first one.
unsigned short MultiParameterModel::PartNode::currentBankSelectIndx(unsigned short& count, bool withMixing)
{
    const unsigned char msb = NodeInit::read(voice, MultiLeaf::VoiceBankMsb);
    const unsigned char lsb = NodeInit::read(voice, MultiLeaf::VoiceBankLsb);
    unsigned short index = 0;
    if (!getBankSelectIndx(msb, lsb, index, count, withMixing))
    {
        return 0;
    }
    return index;
}

// The bank must be a valid index into voiceBankSelTable; the program stepping methods see to that
// by moving only between entry 0 and count - 1. The results of the writes are dropped, so the
// answer is always true.
bool MultiParameterModel::PartNode::writeSelection(unsigned short bank, unsigned char program)
{
    (void)voice.set(voiceBankSelTable[bank].msb, MultiLeaf::VoiceBankMsb, true);
    (void)voice.set(voiceBankSelTable[bank].lsb, MultiLeaf::VoiceBankLsb, true);
    (void)voice.set(program, MultiLeaf::VoiceProgram, true);
    return true;
}

// Moves to the next table entry. At the last one nothing is written and the answer is false: with
// a count of 10, entry 8 moves to 9 and entry 9 stays.
bool MultiParameterModel::PartNode::incrementBankSelect(bool withMixing, bool clampProgram)
{
    unsigned short count = 0;
    const unsigned short index = currentBankSelectIndx(count, withMixing);
    const unsigned short next = static_cast<unsigned short>(index + 1);
    if (next >= count)
    {
        return false;
    }
    (void)voice.set(voiceBankSelTable[next].msb, MultiLeaf::VoiceBankMsb, true);
    (void)voice.set(voiceBankSelTable[next].lsb, MultiLeaf::VoiceBankLsb, true);
    // The new bank may hold fewer programs than the old one. If it has 64 and the stored program
    // is 100, the program becomes 63; without the flag the program leaf is left as it is.
    if (clampProgram)
    {
        unsigned char program = NodeInit::read(voice, MultiLeaf::VoiceProgram);
        if (program >= voiceProgramNumberSum[next])
        {
            program = static_cast<unsigned char>(voiceProgramNumberSum[next] - 1);
        }
        (void)voice.set(program, MultiLeaf::VoiceProgram, true);
    }
    return true;
}

// Moves towards entry 0 and stops there. An unlisted stored pair ends the step, because the lookup
// result is tested directly and not replaced by entry 0 as in currentBankSelectIndx.
bool MultiParameterModel::PartNode::decrementBankSelect(bool withMixing, bool clampProgram)
{
    const unsigned char msb = NodeInit::read(voice, MultiLeaf::VoiceBankMsb);
    const unsigned char lsb = NodeInit::read(voice, MultiLeaf::VoiceBankLsb);
    unsigned short index = 0;
    unsigned short count = 0;
    if (!getBankSelectIndx(msb, lsb, index, count, withMixing) || index == 0)
    {
        return false;
    }
    const unsigned short previous = static_cast<unsigned short>(index - 1);
    (void)voice.set(voiceBankSelTable[previous].msb, MultiLeaf::VoiceBankMsb, true);
    (void)voice.set(voiceBankSelTable[previous].lsb, MultiLeaf::VoiceBankLsb, true);
    if (clampProgram)
    {
        unsigned char program = NodeInit::read(voice, MultiLeaf::VoiceProgram);
        // The limit is the size of the bank being entered, not of the one being left.
        if (program >= voiceProgramNumberSum[previous])
        {
            program = static_cast<unsigned char>(voiceProgramNumberSum[previous] - 1);
        }
        (void)voice.set(program, MultiLeaf::VoiceProgram, true);
    }
    return true;
}

// Moves forward by step programs and reports the target through the three reference arguments,
// which are filled even when the answer is false. With crossBanks the move may run on into
// following banks; otherwise it stops at the last program of the current one.
bool MultiParameterModel::PartNode::incrementProgramNumber(unsigned char& msb, unsigned char& lsb,
                                                           unsigned char& program, unsigned short step,
                                                           bool withMixing, bool crossBanks)
{
    unsigned short count = 0;
    unsigned short bank = currentBankSelectIndx(count, withMixing);
    const unsigned char start = NodeInit::read(voice, MultiLeaf::VoiceProgram);
    // The sum is kept in an int because it can exceed the 255 that an unsigned char holds.
    int p = static_cast<int>(start) + step;
    bool bankChanged = false;
    // Each pass uses up one bank. With 128 programs in the current bank, start 120 and step 10
    // give 130, which becomes program 2 of the next bank. In the last bank, or without crossBanks,
    // the same step ends at 127.
    while (p >= voiceProgramNumberSum[bank])
    {
        const int n = voiceProgramNumberSum[bank];
        if (!crossBanks || bank + 1 >= count)
        {
            p = n - 1;
            break;
        }
        p -= n;
        ++bank;
        bankChanged = true;
    }
    msb = voiceBankSelTable[bank].msb;
    lsb = voiceBankSelTable[bank].lsb;
    program = static_cast<unsigned char>(p);
    // The number alone cannot show that nothing moved: from program 5, a step of 128 across a bank
    // of 128 programs lands on 5 again, but in the next bank, and has to be written.
    if (!bankChanged && program == start)
    {
        return false;
    }
    return writeSelection(bank, program);
}

// Backward counterpart of incrementProgramNumber, with the same outputs and the same meaning of
// false: the voice already stood at the target.
bool MultiParameterModel::PartNode::decrementProgramNumber(unsigned char& msb, unsigned char& lsb,
                                                           unsigned char& program, unsigned short step,
                                                           bool withMixing, bool crossBanks)
{
    unsigned short count = 0;
    unsigned short bank = currentBankSelectIndx(count, withMixing);
    const unsigned char start = NodeInit::read(voice, MultiLeaf::VoiceProgram);
    int p = static_cast<int>(start) - step;
    bool bankChanged = false;
    // The size added is that of the bank being entered, so the index drops first. Start 2 and step
    // 5 give -3, which becomes 125 in a previous bank of 128 programs; in entry 0 the result stops
    // at program 0.
    while (p < 0)
    {
        if (!crossBanks || bank == 0)
        {
            p = 0;
            break;
        }
        --bank;
        p += voiceProgramNumberSum[bank];
        bankChanged = true;
    }
    msb = voiceBankSelTable[bank].msb;
    lsb = voiceBankSelTable[bank].lsb;
    program = static_cast<unsigned char>(p);
    if (!bankChanged && program == start)
    {
        return false;
    }
    return writeSelection(bank, program);
}

// For callers that need only the move: the reported target goes to locals that are dropped, while
// the longer overload still writes the voice leaves.
bool MultiParameterModel::PartNode::incrementProgramNumber(unsigned short step, bool withMixing,
                                                           bool crossBanks)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    unsigned char program = 0;
    return incrementProgramNumber(msb, lsb, program, step, withMixing, crossBanks);
}

bool MultiParameterModel::PartNode::decrementProgramNumber(unsigned short step, bool withMixing,
                                                           bool crossBanks)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    unsigned char program = 0;
    return decrementProgramNumber(msb, lsb, program, step, withMixing, crossBanks);
}

// Adjusts only the arguments and writes no leaf. The bank has to be settled first, because the
// program is then limited by the size of that bank. The result is true whether or not something
// changed.
bool MultiParameterModel::PartNode::correctBankSelAndProgramNum(unsigned char& msb, unsigned char& lsb,
                                                                unsigned char& program, bool withMixing)
{
    if (!checkBankSelect(msb, lsb, withMixing))
    {
        msb = NodeInit::read(voice, MultiLeaf::VoiceBankMsb);
        lsb = NodeInit::read(voice, MultiLeaf::VoiceBankLsb);
    }
    unsigned short index = 0;
    unsigned short count = 0;
    // The stored pair taken over above can itself be outside the entries searched for this
    // withMixing value. No program count is known then, so the program goes to 0.
    if (!getBankSelectIndx(msb, lsb, index, count, withMixing))
    {
        program = 0;
    }
    else if (program >= voiceProgramNumberSum[index])
    {
        program = static_cast<unsigned char>(voiceProgramNumberSum[index] - 1);
    }
    return true;
}

MultiParameterModel::AudioInputPartNode::ExceptionalParam8::ExceptionalParam8(Spec& spec,
                                                                              AudioInputPartNode& part,
                                                                              const char* name)
    : ModelParams<unsigned char>(spec, &part, name), part_(part)
{
}

MultiParameterModel::AudioInputPartNode::ExceptionalParam8::~ExceptionalParam8() = default;

// The rule depends on the input part: position 0 shares the eight slots with the normal parts, so
// if eight of those are on, switching it on is stored as 0.
bool MultiParameterModel::AudioInputPartNode::ExceptionalParam8::correctMemoryChild(void* element,
                                                                                    unsigned short index)
{
    if (index != MultiLeaf::AudioInputInsertionSwitch)
    {
        return ModelParams<unsigned char>::correctMemoryChild(element, index);
    }
    auto* value = static_cast<unsigned char*>(element);
    const unsigned short position = part_.position();
    MultiParameterModel* owner = part_.model();
    // Without an owning model there is no count to share, so position 0 passes on to the clamp at
    // the end.
    if (position == 0 && owner != nullptr)
    {
        *value = insertionSwitchRule(*value, NodeInit::read(*this, index), owner->insertionCount_);
        return true;
    }
    // The zNet input part's switch stays off; further parts take a plain switch value.
    if (position == 1)
    {
        *value = 0;
        return true;
    }
    *value = clampToRow(*value, audioInputPartParam8Spec[index]);
    return true;
}

// Reads the same model-wide count as the part version, so the number covers normal parts and input
// parts together.
unsigned char MultiParameterModel::AudioInputPartNode::ExceptionalParam8::getInsCount()
{
    MultiParameterModel* owner = part_.model();
    return owner != nullptr ? owner->insertionCount_ : 0;
}

// Applies no limit of its own, as in the part version.
void MultiParameterModel::AudioInputPartNode::ExceptionalParam8::incInsCount()
{
    if (MultiParameterModel* owner = part_.model())
    {
        ++owner->insertionCount_;
    }
}

void MultiParameterModel::AudioInputPartNode::ExceptionalParam8::decInsCount()
{
    if (MultiParameterModel* owner = part_.model())
    {
        --owner->insertionCount_;
    }
}

MultiParameterModel::AudioInputPartNode::AudioInputPartNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), spec(), param8(spec, *this, "param8")
{
}

MultiParameterModel::AudioInputPartNode::~AudioInputPartNode() = default;

MultiParameterModel* MultiParameterModel::AudioInputPartNode::model()
{
    return dynamic_cast<MultiParameterModel*>(getRoot());
}

void MultiParameterModel::AudioInputPartNode::initialize(bool force)
{
    NodeInit::initializeLeaves(param8, force);
}

// ---------------------------------------------------------------------------------------------------------------
// Model

MultiParameterModel::MultiParameterModel(EvtSrv::EventPortManager* manager, const MultiModelSpec& spec)
    : CustomModelRoot(manager), common(this, "common"), reverb(this, "reverb"), chorus(this, "chorus"),
      adInsertion(this, "adInsertion", spec.audioInputInsertionBlockSum), masterEq(this, "masterEq"),
      masterEffect(this, "masterEffect"), parts(this, "parts", spec.partSum),
      audioInputParts(this, "audioInputParts", spec.audioInputPartSum), partSum_(spec.partSum),
      audioInputPartSum_(spec.audioInputPartSum), insertionBlockSum_(spec.audioInputInsertionBlockSum)
{
}

MultiParameterModel::~MultiParameterModel() = default;

// The order matters around the insertion switches: they are all off and the count is 0 before a
// part is initialized. By their defaults, parts 0 to 7 can then come up on and bring the count to
// 8, while later parts come up off.
void MultiParameterModel::initialize(bool force)
{
    common.initialize(force);
    reverb.initialize(force);
    chorus.initialize(force);
    adInsertion.initialize(force);
    masterEq.initialize(force);
    masterEffect.initialize(force);
    insertionSwitchAllOff();
    for (unsigned short i = 0; i < partSum_; ++i)
    {
        parts[i].initialize(force);
    }
    // The normal parts have already claimed their insertion slots by now; the input switch has a
    // default of 0 and asks for none.
    for (unsigned short i = 0; i < audioInputPartSum_; ++i)
    {
        audioInputParts[i].initialize(force);
    }
}

// Turns off each insertion switch that reads as on and then zeroes the count, so that switches and
// count agree afterwards even if they did not before.
void MultiParameterModel::insertionSwitchAllOff()
{
    const unsigned char off = 0;
    for (unsigned short i = 0; i < partSum_; ++i)
    {
        ModelParams<unsigned char>& leaves = parts[i].param8;
        if (NodeInit::read(leaves, MultiLeaf::PartInsertionSwitch) != 0)
        {
            // The write can pass through insertionSwitchRule, which takes one off the count.
            // Starting from 1 brings the count to 0 for this switch, whatever it held before.
            insertionCount_ = 1;
            (void)leaves.set(off, MultiLeaf::PartInsertionSwitch, true);
        }
    }
    for (unsigned short i = 0; i < audioInputPartSum_; ++i)
    {
        ModelParams<unsigned char>& leaves = audioInputParts[i].param8;
        if (NodeInit::read(leaves, MultiLeaf::AudioInputInsertionSwitch) != 0)
        {
            insertionCount_ = 1;
            (void)leaves.set(off, MultiLeaf::AudioInputInsertionSwitch, true);
        }
    }
    // Still needed after the loops: when no switch was on, neither of them has touched the count.
    insertionCount_ = 0;
}

// The flag is set on the leaf groups one by one, so a group added to the model needs its own line
// here.
void MultiParameterModel::enableUpdate(bool on)
{
    common.name.setUpdate(on);
    common.param8.setUpdate(on);
    reverb.enableUpdate(on);
    chorus.enableUpdate(on);
    for (unsigned short i = 0; i < adInsertion.getBlockSum(); ++i)
    {
        adInsertion.block(i)->param16.setUpdate(on);
    }
    masterEq.param8.setUpdate(on);
    masterEffect.enableUpdate(on);
    for (unsigned short i = 0; i < partSum_; ++i)
    {
        parts[i].voice.setUpdate(on);
        parts[i].eq.param8.setUpdate(on);
        parts[i].param8.setUpdate(on);
    }
    for (unsigned short i = 0; i < audioInputPartSum_; ++i)
    {
        audioInputParts[i].param8.setUpdate(on);
    }
}

// The loops are bounded by the part counts taken from the spec at construction, so a model built
// with fewer parts is covered as well.
void MultiParameterModel::enableReflect(bool on)
{
    common.name.setReflect(on);
    common.param8.setReflect(on);
    reverb.enableReflect(on);
    chorus.enableReflect(on);
    masterEq.param8.setReflect(on);
    masterEffect.enableReflect(on);
    for (unsigned short i = 0; i < partSum_; ++i)
    {
        parts[i].voice.setReflect(on);
        parts[i].eq.param8.setReflect(on);
        parts[i].param8.setReflect(on);
    }
    for (unsigned short i = 0; i < audioInputPartSum_; ++i)
    {
        audioInputParts[i].param8.setReflect(on);
    }
}

bool MultiParameterModel::checkBankSelect(unsigned char msb, unsigned char lsb, bool withMixing)
{
    unsigned short index = 0;
    unsigned short count = 0;
    return getBankSelectIndx(msb, lsb, index, count, withMixing);
}

// Searches from entry 0 and returns the first match. On failure count is still set, but index is
// 0xFFFF and must not be used on the tables.
bool MultiParameterModel::getBankSelectIndx(unsigned char msb, unsigned char lsb, unsigned short& index,
                                            unsigned short& count, bool withMixing)
{
    count = bankCount(withMixing);
    index = 0xFFFF;
    for (unsigned short i = 0; i < count; ++i)
    {
        if (voiceBankSelTable[i].msb == msb && voiceBankSelTable[i].lsb == lsb)
        {
            index = i;
            return true;
        }
    }
    return false;
}

// Inverse of getBankSelectIndx. An index at or past the count leaves msb and lsb untouched, so
// callers must look at the result before using them.
bool MultiParameterModel::getBankSelectMsbLsb(unsigned char& msb, unsigned char& lsb, unsigned short index,
                                              bool withMixing)
{
    if (index >= bankCount(withMixing))
    {
        return false;
    }
    msb = voiceBankSelTable[index].msb;
    lsb = voiceBankSelTable[index].lsb;
    return true;
}

bool MultiParameterModel::checkPerfBankSelect(unsigned char msb, unsigned char lsb)
{
    unsigned short index = 0;
    unsigned short count = 0;
    return getPerfBankSelectIndx(msb, lsb, index, count);
}

// Same search as for voice banks, but over multiBankSelTable, which has a single count and no
// mixing variant. A failed search likewise leaves index at 0xFFFF.
bool MultiParameterModel::getPerfBankSelectIndx(unsigned char msb, unsigned char lsb, unsigned short& index,
                                                unsigned short& count)
{
    count = multiBankSelCount;
    index = 0xFFFF;
    for (unsigned short i = 0; i < count; ++i)
    {
        if (multiBankSelTable[i].msb == msb && multiBankSelTable[i].lsb == lsb)
        {
            index = i;
            return true;
        }
    }
    return false;
}

// Valid indexes run from 0 to multiBankSelCount - 1; for others the outputs keep their old values.
bool MultiParameterModel::getPerfBankSelectMsbLsb(unsigned char& msb, unsigned char& lsb,
                                                  unsigned short index)
{
    if (index >= multiBankSelCount)
    {
        return false;
    }
    msb = multiBankSelTable[index].msb;
    lsb = multiBankSelTable[index].lsb;
    return true;
}

} // namespace CMA
