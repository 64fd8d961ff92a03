#include "cma/VoiceModel.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "NodeInit.h"
#include "ValueList.h"
#include "cma/ElementRecords.h"
#include "cma/MessageBuffer.h"

namespace CMA
{

using ValueList::List;

namespace voice_model
{

constexpr List noList{nullptr, 0};

List destinationList(unsigned char type)
{
    return type == 1 ? ValueList::of(drumCommonControllerSetDestinationValueTable)
                     : ValueList::of(normalCommonControllerSetDestinationValueTable);
}

List elementList(unsigned short index, unsigned char type)
{
    if (index == VoiceLeaf::ElementOutputSelect)
    {
        return type == 1 ? ValueList::of(drumElementOutputSelectValueTable)
                         : ValueList::of(normalElementOutputSelectValueTable);
    }
    if (index == VoiceLeaf::ElementFilterType)
    {
        return ValueList::of(elementFilterTypeValueTable);
    }
    return noList;
}

constexpr bool isDrumGap(unsigned char value)
{
    return value >= 33 && value <= 64;
}

const char* textAt(const char* const* texts, unsigned int count, unsigned int position)
{
    if (position >= count || texts[position] == nullptr)
    {
        return "";
    }
    return texts[position];
}

} // namespace voice_model
using voice_model::destinationList;
using voice_model::elementList;
using voice_model::isDrumGap;

// ---------------------------------------------------------------------------------------------------------------
// Common interface

unsigned int CommonParam8SpecInterface::sum(unsigned short index)
{
    if (index == VoiceLeaf::CommonCategorySub)
    {
        return static_cast<unsigned int>(maximum(index)) + 1;
    }
    if (VoiceLeaf::isControllerSource(index))
    {
        return sizeofCommonControllerSetSourceValueTable;
    }
    if (VoiceLeaf::isControllerDestination(index))
    {
        return destinationList(getTypeIndx()).count;
    }
    if (index == VoiceLeaf::CommonLfoTempoSpeed)
    {
        const ParamSpecEntry<unsigned char>& r = row(index);
        return r.sum >= r.minimum ? r.sum - r.minimum : 0;
    }
    return ParamSpecTableInterface::sum(index);
}

unsigned char CommonParam8SpecInterface::maximum(unsigned short index)
{
    if (index == VoiceLeaf::CommonCategorySub && leaves_ != nullptr)
    {
        const unsigned char main = NodeInit::read(*leaves_, VoiceLeaf::CommonCategoryMain);
        if (main < vceCateSubMaxValueCount)
        {
            return vceCateSubMaxValueTable[main];
        }
    }
    return ParamSpecTableInterface::maximum(index);
}

unsigned char CommonParam8SpecInterface::valueFromIndex(unsigned short index, unsigned int position)
{
    if (VoiceLeaf::isControllerSource(index))
    {
        return ValueList::of(commonControllerSetSourceValueTable).at(position);
    }
    if (VoiceLeaf::isControllerDestination(index))
    {
        return destinationList(getTypeIndx()).at(position);
    }
    return ParamSpecTableInterface::valueFromIndex(index, position);
}

unsigned int CommonParam8SpecInterface::indexFromValue(unsigned short index, const unsigned char& value)
{
    if (VoiceLeaf::isControllerSource(index))
    {
        return ValueList::of(commonControllerSetSourceValueTable).indexOf(value);
    }
    if (VoiceLeaf::isControllerDestination(index))
    {
        // A drum voice numbers its destinations 0..32 and 65..67 as positions 0..35. A value the list does
        // not hold (a normal voice's destination kept across a type change) is taken to the last position,
        // as a set of such a value would be clamped, so no reader is handed a position past the list.
        const unsigned int count = destinationList(getTypeIndx()).count;
        const unsigned int position =
            getTypeIndx() == 1 && value >= 65 ? static_cast<unsigned int>(value) - 32 : value;
        return position < count ? position : count - 1;
    }
    return ParamSpecTableInterface::indexFromValue(index, value);
}

bool CommonParam8SpecInterface::correct(Leaves& leaves, unsigned short index, unsigned char& value)
{
    (void)leaves;
    return correctOf(getTypeIndx(), index, value);
}

bool CommonParam8SpecInterface::correctOf(unsigned char type, unsigned short index, unsigned char& value)
{
    if (VoiceLeaf::isControllerSource(index) &&
        !ValueList::of(commonControllerSetSourceValueTable).contains(value))
    {
        return false;
    }
    if (VoiceLeaf::isControllerDestination(index) && type == 1 && isDrumGap(value))
    {
        return false;
    }
    // The row's clamp, the row looked up once (the sub-category's maximum follows the main category).
    const ParamSpecEntry<unsigned char>& r = rowOf(type, index);
    const unsigned char max = index == VoiceLeaf::CommonCategorySub ? maximum(index) : r.maximum;
    if (value > max)
    {
        value = max;
    }
    if (value < r.minimum)
    {
        value = r.minimum;
    }
    return true;
}

unsigned char CommonParam8SpecInterface::increase(Leaves& leaves, unsigned short index, unsigned char& value)
{
    List list = voice_model::noList;
    if (VoiceLeaf::isControllerSource(index))
    {
        list = ValueList::of(commonControllerSetSourceValueTable);
    }
    else if (VoiceLeaf::isControllerDestination(index) && getTypeIndx() == 1)
    {
        list = destinationList(1);
    }
    return ValueList::increase<ParamSpecTableInterface>(*this, list, leaves, index, value);
}

unsigned char CommonParam8SpecInterface::decrease(Leaves& leaves, unsigned short index, unsigned char& value)
{
    List list = voice_model::noList;
    if (VoiceLeaf::isControllerSource(index))
    {
        list = ValueList::of(commonControllerSetSourceValueTable);
    }
    else if (VoiceLeaf::isControllerDestination(index) && getTypeIndx() == 1)
    {
        list = destinationList(1);
    }
    return ValueList::decrease<ParamSpecTableInterface>(*this, list, leaves, index, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Element interface

unsigned int ElementParam8SpecInterface::sum(unsigned short index)
{
    return ValueList::sum<ParamSpecTableInterface>(*this, elementList(index, getTypeIndx()), index);
}

const char* ElementParam8SpecInterface::nameFromIndex(unsigned short index, unsigned char selector,
                                                      unsigned char format, unsigned int position)
{
    if (selector < 255 && index == VoiceLeaf::ElementFilterType)
    {
        return voice_model::textAt(FilterTypeStringsShort, 19, position);
    }
    if (selector < 255 && index == VoiceLeaf::ElementXaControl)
    {
        return voice_model::textAt(SaModeStringsShort, 8, position);
    }
    return ValueList::nameFromIndex<ParamSpecTableInterface>(*this, elementList(index, getTypeIndx()), index,
                                                             selector, format, position);
}

unsigned char ElementParam8SpecInterface::valueFromIndex(unsigned short index, unsigned int position)
{
    return ValueList::valueFromIndex<ParamSpecTableInterface>(*this, elementList(index, getTypeIndx()), index,
                                                              position);
}

unsigned int ElementParam8SpecInterface::indexFromValue(unsigned short index, const unsigned char& value)
{
    return ValueList::indexFromValue<ParamSpecTableInterface>(*this, elementList(index, getTypeIndx()), index,
                                                              value);
}

bool ElementParam8SpecInterface::correct(Leaves&, unsigned short index, unsigned char& value)
{
    return correctOf(getTypeIndx(), index, value);
}

namespace voice_model
{

// Asked for every element leaf a voice writes: the row's limits are taken from the row itself (this interface
// keeps the table's plain limits), maximum first as the plain clamp does.
inline __attribute__((always_inline)) const ParamSpecEntry<unsigned char>& elementRow(unsigned char type,
                                                                                      unsigned short index)
{
    return voiceElementParam8SpecTable[type][index < voiceElementParam8Count ? index : 0];
}

// The same, for a caller that has the leaf's row at hand.
inline __attribute__((always_inline)) bool correctElementRow(const ParamSpecEntry<unsigned char>& limits,
                                                             unsigned char type, unsigned short index,
                                                             unsigned char& value)
{
    const List list = elementList(index, type);
    if (list.count != 0 && !list.contains(value))
    {
        return false;
    }
    if (value > limits.maximum)
    {
        value = limits.maximum;
    }
    if (value < limits.minimum)
    {
        value = limits.minimum;
    }
    return true;
}

inline __attribute__((always_inline)) bool correctElementRow(unsigned char type, unsigned short index,
                                                             unsigned char& value)
{
    return correctElementRow(elementRow(type, index), type, index, value);
}

} // namespace voice_model
using voice_model::correctElementRow;
using voice_model::elementList;

bool ElementParam8SpecInterface::correctOf(unsigned char type, unsigned short index, unsigned char& value)
{
    return correctElementRow(type, index, value);
}

unsigned char ElementParam8SpecInterface::increase(Leaves& leaves, unsigned short index, unsigned char& value)
{
    const List list = elementList(index, getTypeIndx());
    return ValueList::increase<ParamSpecTableInterface>(*this, list, leaves, index, value);
}

unsigned char ElementParam8SpecInterface::decrease(Leaves& leaves, unsigned short index, unsigned char& value)
{
    const List list = elementList(index, getTypeIndx());
    return ValueList::decrease<ParamSpecTableInterface>(*this, list, leaves, index, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes

namespace voice_model
{

// Sets every leaf whose row exists in the current table to its initial value.
template <typename T> void initializeEnabled(ModelParams<T>& params, bool force)
{
    ModelSrv::ParameterSpecInterface<T>& spec = params.getSpec();
    const unsigned short count = params.getElementSum();
    for (unsigned short i = 0; i < count; ++i)
    {
        if (!spec.isEnableUpdate(i))
        {
            continue;
        }
        params.currentElement = i;
        const T value = params.initial();
        (void)params.set(value, i, force);
    }
}

// Writes the initial value of every leaf whose row exists in the current table straight into the memory.
template <typename T> void fillEnabled(ModelParams<T>& params)
{
    ModelSrv::ParameterSpecInterface<T>& spec = params.getSpec();
    const unsigned short count = params.getElementSum();
    for (unsigned short i = 0; i < count; ++i)
    {
        void* at = params.getMemory(i);
        if (at == nullptr || !spec.isEnableUpdate(i))
        {
            continue;
        }
        params.currentElement = i;
        const T value = params.initial();
        std::memcpy(at, &value, sizeof(T));
    }
}

// The common node's initialise: every leaf whose row exists under the voice type becomes the current index
// and is written its initial value, as initializeEnabled writes it, but the type, the rows, the correction
// and the table's questions of the write are answered from the common table's own class, without a virtual
// call for each (some 90 leaves for every voice a job initialises). The type is read before each leaf, and
// the switches before each write, as a listener may change them in the middle. The node's array is a plain
// ModelParams, so its correction is the table's; a write the direct road does not cover (a client tree,
// switches off or reflecting, no memory) takes the array's own road. A class of the array family only to
// reach that road.
class CommonInitial final : public ModelParams<unsigned char>
{
public:
    CommonInitial() = delete;

    static void write(VoiceParameterModel::CommonNode& node, bool force)
    {
        static_assert(std::is_same_v<decltype(node.param8), ModelParams<unsigned char>>);
        static_assert(std::is_final_v<CommonParam8SpecInterface>);
        ModelParams<unsigned char>& leaves = node.param8;
        CommonParam8SpecInterface& table = node.spec;
        const unsigned char* typeAt = table.typeByte();
        ModelSrv::ModelRoot* root = leaves.getRoot();
        const bool server = root != nullptr && root->isServer();
        const unsigned short count = leaves.getElementSum();
        for (unsigned short i = 0; i < count; ++i)
        {
            const unsigned char voiceType = CommonParam8SpecInterface::typeOf(typeAt);
            if (!CommonParam8SpecInterface::isEnabledOf(voiceType, i))
            {
                continue;
            }
            leaves.currentElement = i;
            const unsigned char value = CommonParam8SpecInterface::rowOf(voiceType, i).initial;
            auto* stored = static_cast<unsigned char*>(leaves.getMemory(i));
            if (!server || !leaves.isUpdate() || leaves.isReflect() || stored == nullptr)
            {
                (void)setAs(leaves, table, value, i, force);
                continue;
            }
            unsigned char image = value;
            if (!table.correctOf(voiceType, i, image) || (!force && *stored == image))
            {
                continue;
            }
            *stored = image;
            if (!CommonParam8SpecInterface::isEnabledOf(CommonParam8SpecInterface::typeOf(typeAt), i))
            {
                continue;
            }
            if (leaves.hasClientSubscribers())
            {
                (void)leaves.ModelSrv::ModelPart::sendUpdate(&image, i, root, ModelSrv::SubscriberId_Void);
            }
            else
            {
                (void)leaves.update(&image, i);
            }
        }
    }
};

} // namespace voice_model
using voice_model::CommonInitial;
using voice_model::initializeEnabled;

VoiceParameterModel::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), name(this, "name"),
      type(this, "type", ModelSrv::ModelLimitPolicy_Limit), spec(), param8(spec, this, "param8")
{
    spec.initTypeBase(&type);
}

VoiceParameterModel::CommonNode::~CommonNode() = default;

void VoiceParameterModel::CommonNode::initialize(unsigned char voiceType, bool force)
{
    NodeInit::writeText<ModelLeafStr<21>, 21>(name, voiceType == 0 ? "Initialized Voice" : "Initialized Drum",
                                              force);
    (void)type.set(voiceType, force);
    CommonInitial::write(*this, force);
}

VoiceParameterModel::InsertionNode::InsertionNode(ModelSrv::ModelPart* parent, const char* nodeName,
                                                  unsigned short blockSum)
    : ModelSrv::ModelNode(parent, nodeName), spec8(), param8(spec8, this, "param8"), spec16(),
      param16(spec16, this, "param16"), blocks(this, "blocks", blockSum)
{
}

VoiceParameterModel::InsertionNode::~InsertionNode() = default;

void VoiceParameterModel::InsertionNode::initialize(bool force)
{
    initializeEnabled(param8, force);
    const unsigned short typeLeaf = 2;
    const unsigned short initialType = spec16.initial(typeLeaf);
    (void)param16.set(initialType, typeLeaf, force);
    for (unsigned short i = 0; i < blocks.getElementCount() && i < 2; ++i)
    {
        blocks[i].initialize(force);
    }
}

VoiceParameterModel::ElementNode::ExceptionalParam8::ExceptionalParam8(ElementParam8SpecInterface& spec,
                                                                       ElementNode& element, const char* name)
    : ModelParams<unsigned char>(spec, &element, name), table_(spec), element_(element)
{
}

VoiceParameterModel::ElementNode::ExceptionalParam8::~ExceptionalParam8() = default;

namespace voice_model
{

// Keeps one break point of a group of four strictly between its neighbours.
int correctBreakPoint(ModelParams<unsigned char>& leaves, unsigned short groupStart, unsigned short index,
                      int value)
{
    const unsigned short k = static_cast<unsigned short>(index - groupStart);
    const int previous = k > 0 ? NodeInit::read(leaves, static_cast<unsigned short>(index - 1)) : -1;
    const int next = k < 3 ? NodeInit::read(leaves, static_cast<unsigned short>(index + 1)) : 256;
    if (k > 0 && value <= previous)
    {
        return previous + 1;
    }
    if (k < 3 && next <= value)
    {
        return next - 1;
    }
    return value;
}

} // namespace voice_model
using voice_model::correctBreakPoint;
using voice_model::correctElementRow;
using voice_model::elementRow;
using voice_model::fillEnabled;
using voice_model::initializeEnabled;

bool VoiceParameterModel::ElementNode::ExceptionalParam8::correctMemoryChild(void* element,
                                                                             unsigned short index)
{
    return correctLeaf(table_.getTypeIndx(), *static_cast<unsigned char*>(element), index);
}

bool VoiceParameterModel::ElementNode::ExceptionalParam8::correctLeaf(unsigned char type,
                                                                      unsigned char& value,
                                                                      unsigned short index)
{
    int corrected = value;
    if (correction_)
    {
        if (index >= VoiceLeaf::ElementLevelBreakPoint1 && index < VoiceLeaf::ElementLevelBreakPoint1 + 4)
        {
            corrected = correctBreakPoint(*this, VoiceLeaf::ElementLevelBreakPoint1, index, corrected);
        }
        else if (index >= VoiceLeaf::ElementFilterBreakPoint1 &&
                 index < VoiceLeaf::ElementFilterBreakPoint1 + 4)
        {
            corrected = correctBreakPoint(*this, VoiceLeaf::ElementFilterBreakPoint1, index, corrected);
        }
    }
    if (index == VoiceLeaf::ElementEqLowFrequency)
    {
        const unsigned char eqType = NodeInit::read(*this, VoiceLeaf::ElementEqType);
        if (eqType == 0 && corrected >= 183)
        {
            corrected = 182;
        }
        else if (eqType == 1 && corrected <= 82)
        {
            corrected = 83;
        }
    }
    corrected = corrected < 0 ? 0 : (corrected > 255 ? 255 : corrected);
    value = static_cast<unsigned char>(corrected);
    return table_.correctOf(type, index, value);
}

unsigned char VoiceParameterModel::ElementNode::ExceptionalParam8::initial()
{
    return initialOf(table_.getTypeIndx(), currentElement);
}

unsigned char VoiceParameterModel::ElementNode::ExceptionalParam8::initialOf(unsigned char type,
                                                                             unsigned short index)
{
    if (index == VoiceLeaf::ElementSwitch && element_.getId() == 0)
    {
        return 1;
    }
    return ElementParam8SpecInterface::rowOf(type, index).initial;
}

unsigned int VoiceParameterModel::ElementNode::ExceptionalParam8::set(const unsigned char& value,
                                                                      unsigned short index, bool force)
{
    return setAs(*this, table_, value, index, force);
}

namespace voice_model
{

// What the element's send updater would do with leaf `index` in a bulk, done here: true when done (a record
// appended, or none due), false when the updater has to be asked (no bulk running, or a leaf it composes
// itself).
inline __attribute__((always_inline)) bool handOverRecord(const ElementRecordSink& sink, unsigned char value,
                                                          unsigned short index)
{
    if (*sink.enabled == 0)
    {
        return true;
    }
    if ((*sink.actionFlags & sink.bulkMask) == 0 || index >= sink.leafCount)
    {
        return false;
    }
    const ElementRecordSink::Leaf leaf = sink.leaves[index];
    if (leaf.kind == ElementRecordSink::Kind_Record)
    {
        if (*sink.tgFlag != 0)
        {
            sink.buffer->appendByteRecord(leaf.record | sink.element |
                                          TGInterfaceBuffer::byteRecord(0, 0, 0, 0, value));
        }
        return true;
    }
    return leaf.kind == ElementRecordSink::Kind_None;
}

} // namespace voice_model
using voice_model::handOverRecord;

const ModelSrv::ModelUpdater<unsigned char>*
VoiceParameterModel::ElementNode::ExceptionalParam8::takeRecordSink(ElementRecordSink& sink)
{
    if (recordSource_ == nullptr || !recordSource_->recordSink(this, sink))
    {
        return nullptr;
    }
    return recordSource_->recordUpdater();
}

namespace voice_model
{

// Bit 0: a level or filter scaling break point, kept between its neighbours while the correction is on; bit
// 1: the EQ low frequency, kept inside the range of the EQ type.
constexpr unsigned char elementBoundByNeighbours = 1;
constexpr unsigned char elementBoundByEqType = 2;
struct ElementLeafBounds
{
    unsigned char bits[voiceElementParam8Count] = {};
    constexpr ElementLeafBounds()
    {
        for (unsigned short k = 0; k < 4; ++k)
        {
            bits[VoiceLeaf::ElementLevelBreakPoint1 + k] = elementBoundByNeighbours;
            bits[VoiceLeaf::ElementFilterBreakPoint1 + k] = elementBoundByNeighbours;
        }
        bits[VoiceLeaf::ElementEqLowFrequency] = elementBoundByEqType;
    }
};
constexpr ElementLeafBounds elementLeafBounds{};

// What a whole element needs of a leaf's row, in one word: the initial value, the plain limits, and flags
// (the bounds above; the leaf has a list of values; the leaf exists in the table). Index
// voiceElementParam8Count stands for every leaf past the table: row 0's values, no flag.
constexpr unsigned char elementRuleList = 4;
constexpr unsigned char elementRuleExists = 8;
struct ElementLeafRule
{
    unsigned char initial;
    unsigned char minimum;
    unsigned char maximum;
    unsigned char flags;
};
struct ElementLeafRules
{
    ElementLeafRule leaves[2][voiceElementParam8Count + 1];
};

const ElementLeafRules& elementLeafRules()
{
    static const ElementLeafRules rules = []
    {
        ElementLeafRules made{};
        for (unsigned char type = 0; type < 2; ++type)
        {
            for (unsigned short i = 0; i <= voiceElementParam8Count; ++i)
            {
                const bool inTable = i < voiceElementParam8Count;
                const ParamSpecEntry<unsigned char>& row = elementRow(type, i);
                unsigned char flags = 0;
                if (inTable)
                {
                    flags = elementLeafBounds.bits[i];
                    if (elementList(i, type).count != 0)
                    {
                        flags |= elementRuleList;
                    }
                    if (row.sum != 0)
                    {
                        flags |= elementRuleExists;
                    }
                }
                made.leaves[type][i] = {row.initial, row.minimum, row.maximum, flags};
            }
        }
        return made;
    }();
    return rules;
}

// The first leaf from `from` on that the hearing names (0xFFFF: none).
unsigned short nextNamedLeaf(const std::uint64_t* named, unsigned short words, unsigned short from)
{
    for (unsigned short w = static_cast<unsigned short>(from >> 6); w < words; ++w)
    {
        std::uint64_t bits = named[w];
        if (w == (from >> 6))
        {
            bits &= ~std::uint64_t{0} << (from & 63u);
        }
        if (bits != 0)
        {
            return static_cast<unsigned short>(w * 64 + std::countr_zero(bits));
        }
    }
    return 0xFFFF;
}

} // namespace voice_model
using voice_model::elementBoundByEqType;
using voice_model::elementBoundByNeighbours;
using voice_model::ElementLeafRule;
using voice_model::elementLeafRules;
using voice_model::elementRuleExists;
using voice_model::elementRuleList;
using voice_model::nextNamedLeaf;

// What the whole-element loop keeps from one leaf to the next: the array's memory, the voice type, which
// neighbour bounds apply, the switches, where a stored leaf's announcement goes and how many records the
// sink's buffer takes before it grows. All of it changes only through code the loop calls out to (an updater,
// the announcement to clients, the framework's set), so the loop reads it again after each such call:
// whatever such a call changes (a bulk switched off, a client or an updater that subscribes) is obeyed from
// the next leaf on, as by single writes.
struct VoiceParameterModel::ElementNode::ExceptionalParam8::Route
{
    enum Way : unsigned char
    {
        // The leaves some updater names walk the list; no one else hears the others.
        Way_Named,
        // The same, but the sink's updater hears the others through its update (no bulk running).
        Way_Updater,
        // The same, but the sink serves the others as its leaf table says.
        Way_Sink,
        // The ways below are taken by every leaf.
        Way_Leaf,
        // Every leaf walks the updater list.
        Way_All = Way_Leaf,
        // Clients subscribe: the announcement goes through sendUpdate.
        Way_Clients,
        // No updater hears any leaf.
        Way_Quiet,
        // The switches send the leaf through set (whole-element initialise only).
        Way_Framework,
    };
    unsigned char* memory;
    const ElementLeafRule* rules;
    // No leaf before this one is named (Way_Named, Way_Updater, Way_Sink).
    unsigned short nextNamed;
    // The sink's records go here while `records`.
    TGInterfaceBuffer::RecordRun run;
    unsigned char type;
    // The rule flags that bound a leaf by a neighbour.
    unsigned char bounds;
    // The rule flags that need more than the plain limits.
    unsigned char special;
    Way way;
    // The sink appends its records.
    bool records;
};

VoiceParameterModel::ElementNode::ExceptionalParam8::Route
VoiceParameterModel::ElementNode::ExceptionalParam8::route(
    const unsigned char* typeAt, bool viaSwitches, const ElementRecordSink& sink,
    const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater, unsigned short from)
{
    Route r;
    r.memory = memory;
    r.type = ElementParam8SpecInterface::typeOf(typeAt);
    r.rules = elementLeafRules().leaves[r.type];
    r.nextNamed = 0;
    r.bounds =
        static_cast<unsigned char>(elementBoundByEqType | (correction_ ? elementBoundByNeighbours : 0));
    r.special = static_cast<unsigned char>(r.bounds | elementRuleList);
    r.records = false;
    if (viaSwitches && !(isUpdate() && !isReflect()))
    {
        r.way = Route::Way_Framework;
        return r;
    }
    if (hasClientSubscribers())
    {
        r.way = Route::Way_Clients;
        return r;
    }
    if (!updaters || (status & ModelSrv::ModelPartStatus_InProcessUnsubscribe))
    {
        r.way = Route::Way_Quiet;
        return r;
    }
    if (hearing_.version != updaterListVersion || hearing_.sink != sinkUpdater)
    {
        workOutHearing(sinkUpdater);
    }
    if (hearing_.everyLeaf)
    {
        r.way = Route::Way_All;
    }
    else if (hearing_.sinkAt == Hearing::NoSink || *sink.enabled == 0)
    {
        // A switched-off updater ignores every change.
        r.way = Route::Way_Named;
    }
    else if ((*sink.actionFlags & sink.bulkMask) == 0)
    {
        r.way = Route::Way_Updater;
    }
    else
    {
        r.way = Route::Way_Sink;
        r.records = *sink.tgFlag != 0;
        if (r.records)
        {
            r.run = sink.buffer->openRun();
        }
    }
    if (r.way < Route::Way_Leaf)
    {
        r.nextNamed = nextNamedLeaf(hearing_.named, Hearing::Words, from);
    }
    return r;
}

// Writes every leaf of the element in index order, each as storeAs stores it (correction, store when
// changed or forced, then the announcement: the element table has no type-change trigger): `bytes` holds the
// values, or null for the initial values (the leaf `kept` keeping its own). A leaf that no neighbour bounds
// needs only its row's rule; the updaters are told as announceElement tells them, but the updater of `sink`
// (if any) in its place by the sink where the sink serves the leaf.
template <bool Initial>
void VoiceParameterModel::ElementNode::ExceptionalParam8::writeWhole(const unsigned char* bytes, bool force,
                                                                     unsigned short kept,
                                                                     ModelSrv::ModelRoot* root)
{
    const unsigned char* typeAt = table_.typeByte();
    ElementRecordSink sink;
    const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater = takeRecordSink(sink);
    // The sink does not change while the element is written.
    const ElementRecordSink::Leaf* const sinkLeaves = sink.leaves;
    const unsigned short sinkLeafCount = sink.leafCount;
    const std::uint64_t sinkElement = sink.element;
    TGInterfaceBuffer* const buffer = sink.buffer;
    // The first element starts switched on.
    const bool firstElement = element_.getId() == 0;
    Route r = route(typeAt, Initial, sink, sinkUpdater, 0);
    // The element table has a row for every leaf of the array; a leaf past it (none today) takes row 0's rule
    // and does not exist.
    const unsigned short count = elementCount;
    for (unsigned short i = 0; i < count; ++i)
    {
        const bool inTable = i < voiceElementParam8Count;
        const ElementLeafRule rule = r.rules[inTable ? i : voiceElementParam8Count];
        unsigned char image;
        if constexpr (Initial)
        {
            currentElement = i;
            if (i == kept)
            {
                image = r.memory[i];
            }
            else
            {
                image = i == VoiceLeaf::ElementSwitch && firstElement ? 1 : rule.initial;
            }
            if (r.way == Route::Way_Framework)
            {
                (void)set(image, i, force);
                r = route(typeAt, Initial, sink, sinkUpdater, static_cast<unsigned short>(i + 1));
                continue;
            }
        }
        else
        {
            image = bytes[i];
        }
        unsigned char* current = r.memory + i;
        if ((rule.flags & r.special) != 0)
        {
            if (!((rule.flags & r.bounds) != 0 ? correctLeaf(r.type, image, i)
                                               : correctElementRow(elementRow(r.type, i), r.type, i, image)))
            {
                continue;
            }
        }
        else
        {
            // The row's rule without a list: maximum first, as the plain clamp does.
            if (image > rule.maximum)
            {
                image = rule.maximum;
            }
            if (image < rule.minimum)
            {
                image = rule.minimum;
            }
        }
        if (!force && *current == image)
        {
            continue;
        }
        *current = image;
        if ((rule.flags & elementRuleExists) == 0)
        {
            continue;
        }
        if (r.way >= Route::Way_Leaf)
        {
            if (r.way == Route::Way_All)
            {
                tellUpdaters(image, i, 0, sink, sinkUpdater);
            }
            else if (r.way == Route::Way_Clients)
            {
                (void)ModelSrv::ModelPart::sendUpdate(&image, i, root, ModelSrv::SubscriberId_Void);
            }
            else
            {
                continue;
            }
            r = route(typeAt, Initial, sink, sinkUpdater, static_cast<unsigned short>(i + 1));
            continue;
        }
        if (i >= r.nextNamed)
        {
            if (((hearing_.named[i >> 6] >> (i & 63u)) & 1u) != 0)
            {
                if (r.records)
                {
                    // The records placed so far go to the buffer before anyone else is called.
                    buffer->closeRun(r.run);
                }
                tellUpdaters(image, i, 0, sink, sinkUpdater);
                r = route(typeAt, Initial, sink, sinkUpdater, static_cast<unsigned short>(i + 1));
                continue;
            }
            r.nextNamed = nextNamedLeaf(hearing_.named, Hearing::Words, static_cast<unsigned short>(i + 1));
        }
        if (r.way == Route::Way_Sink && i < sinkLeafCount)
        {
            const ElementRecordSink::Leaf& leaf = sinkLeaves[i];
            if (leaf.kind == ElementRecordSink::Kind_Record)
            {
                if (r.records)
                {
                    const std::uint64_t record =
                        leaf.record | sinkElement | TGInterfaceBuffer::byteRecord(0, 0, 0, 0, image);
                    if (!TGInterfaceBuffer::putByteRecord(r.run, record))
                    {
                        // No room left: the buffer grows as with any append.
                        buffer->closeRun(r.run);
                        buffer->appendByteRecord(record);
                        r.run = buffer->openRun();
                    }
                }
                continue;
            }
            if (leaf.kind == ElementRecordSink::Kind_None)
            {
                continue;
            }
        }
        else if (r.way == Route::Way_Named)
        {
            continue;
        }
        // The sink's updater itself.
        if (r.records)
        {
            buffer->closeRun(r.run);
        }
        const std::size_t at = hearing_.sinkAt;
        const unsigned int version = updaterListVersion;
        (*updaters)[at]->update(this, image, i);
        if (updaterListVersion != version)
        {
            // The updater changed the list: the walk goes on behind its place, as over any list.
            tellUpdaters(image, i, at + 1, sink, sinkUpdater);
        }
        r = route(typeAt, Initial, sink, sinkUpdater, static_cast<unsigned short>(i + 1));
    }
    if (r.records)
    {
        buffer->closeRun(r.run);
    }
}

void VoiceParameterModel::ElementNode::ExceptionalParam8::tellUpdaters(
    unsigned char value, unsigned short index, std::size_t from, const ElementRecordSink& sink,
    const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater)
{
    if (!updaters)
    {
        return;
    }
    const std::vector<ModelSrv::ModelUpdater<unsigned char>*>& list = *updaters;
    for (std::size_t k = from; k < list.size(); ++k)
    {
        if (!hears(k, index))
        {
            continue;
        }
        ModelSrv::ModelUpdater<unsigned char>* updater = list[k];
        if (updater == sinkUpdater && handOverRecord(sink, value, index))
        {
            continue;
        }
        updater->update(this, value, index);
    }
}

// Asked again whenever the updater list or the sink changed; a leaf past the bits kept is heard by all.
// Bits of the named leaves past the element's last leaf are never asked.
void VoiceParameterModel::ElementNode::ExceptionalParam8::workOutHearing(
    const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater)
{
    Hearing h;
    h.version = updaterListVersion;
    h.sink = sinkUpdater;
    h.everyLeaf = elementCount > Hearing::Words * 64;
    const std::size_t count = updaters ? updaters->size() : 0;
    for (std::size_t k = 0; k < count && !h.everyLeaf; ++k)
    {
        const bool whole = leafSets[k] == nullptr;
        if (whole && (*updaters)[k] == sinkUpdater && h.sinkAt == Hearing::NoSink)
        {
            h.sinkAt = k;
            continue;
        }
        if (whole)
        {
            h.everyLeaf = true;
            break;
        }
        for (unsigned short w = 0; w < Hearing::Words; ++w)
        {
            h.named[w] |= leafSets[k]->word(w);
        }
    }
    hearing_ = h;
}

void VoiceParameterModel::ElementNode::ExceptionalParam8::writeInitial(bool force, unsigned short kept)
{
    ModelSrv::ModelRoot* root = memory != nullptr ? getRoot() : nullptr;
    const unsigned short count = elementCount;
    if (root == nullptr || !root->isServer())
    {
        // Not the core's own tree: every leaf takes the framework's road.
        for (unsigned short i = 0; i < count; ++i)
        {
            currentElement = i;
            unsigned char value = 0;
            if (i == kept)
            {
                (void)get(value, i, false);
            }
            else
            {
                value = initial();
            }
            currentElement = i;
            (void)set(value, i, force);
        }
        return;
    }
    writeWhole<true>(nullptr, force, kept, root);
}

unsigned int VoiceParameterModel::ElementNode::ExceptionalParam8::deserialize(const void* buffer,
                                                                              unsigned short index,
                                                                              ModelSrv::ModelRoot* root,
                                                                              bool force)
{
    if (index == ModelSrv::ModelPartIndex_All && buffer != nullptr && memory != nullptr && isUpdate() &&
        !isReflect())
    {
        const unsigned short count = elementCount;
        writeWhole<false>(static_cast<const unsigned char*>(buffer), force, ModelSrv::ModelPartIndex_Void,
                          root);
        return count;
    }
    return deserializeAs(*this, table_, buffer, index, root, force);
}

VoiceParameterModel::ElementNode::ElementNode(ElementNodeArray& array, ElementParam8SpecInterface& spec8,
                                              ElementParam16SpecInterface& spec16)
    : ModelSrv::ModelNode(&array, ""), param8(spec8, *this, "param8"), param16(spec16, this, "param16")
{
}

VoiceParameterModel::ElementNode::~ElementNode() = default;

void VoiceParameterModel::ElementNode::initialize(bool force)
{
    param8.changeCorrectType(false);
    initializeEnabled(param8, force);
    param8.changeCorrectType(true);
    initializeEnabled(param16, force);
}

VoiceParameterModel::ElementNodeArray::ElementNodeArray(ModelSrv::ModelPart* parent, const char* nodeName,
                                                        unsigned short elementSum)
    : ModelSrv::ModelNode(parent, nodeName), spec8(), spec16()
{
    nodes_.reserve(elementSum);
    for (unsigned short i = 0; i < elementSum; ++i)
    {
        nodes_.push_back(std::make_unique<ElementNode>(*this, spec8, spec16));
    }
}

VoiceParameterModel::ElementNodeArray::~ElementNodeArray()
{
    while (!nodes_.empty())
    {
        nodes_.pop_back();
    }
}

VoiceParameterModel::AuditionNode::AuditionNode(ModelSrv::ModelPart* parent, const char* nodeName)
    : ModelSrv::ModelNode(parent, nodeName), spec8(), param8(spec8, this, "param8"), spec16(),
      param16(spec16, this, "param16")
{
}

VoiceParameterModel::AuditionNode::~AuditionNode() = default;

void VoiceParameterModel::AuditionNode::initialize(unsigned char, bool force)
{
    initializeEnabled(param8, force);
    initializeEnabled(param16, force);
}

// ---------------------------------------------------------------------------------------------------------------
// Model

VoiceParameterModel::VoiceParameterModel(EvtSrv::EventPortManager* manager, unsigned short partNumber,
                                         const VoiceModelSpec& spec)
    : CustomModelRoot(manager), common(this, "common"), insertion(this, "insertion", spec.insertionBlockSum),
      elements(this, "elements", spec.elementSum), audition(this, "audition"), partNumber_(partNumber),
      elementSum_(spec.elementSum), insertionBlockSum_(spec.insertionBlockSum)
{
    insertion.spec8.initTypeBase(&common.type);
    elements.spec8.initTypeBase(&common.type);
    elements.spec16.initTypeBase(&common.type);
}

VoiceParameterModel::~VoiceParameterModel() = default;

unsigned char VoiceParameterModel::voiceType()
{
    return common.spec.getTypeIndx();
}

void VoiceParameterModel::initialize(unsigned char type, bool force)
{
    const unsigned char voiceKind = type == 0 ? 0 : 1;
    common.initialize(voiceKind, force);
    insertion.initialize(force);
    const unsigned short count =
        voiceKind == 0 && elementSum_ > normalElementSum ? normalElementSum : elementSum_;
    for (unsigned short i = 0; i < count; ++i)
    {
        elements.element(i)->initialize(force);
    }
    audition.initialize(voiceKind, force);
}

void VoiceParameterModel::fillElementMemory()
{
    if (!isServer())
    {
        return;
    }
    // The first eight are written by every voice that enters the part, normal or drum.
    for (unsigned short i = normalElementSum; i < elements.getElementCount(); ++i)
    {
        fillEnabled(elements.element(i)->param8);
        fillEnabled(elements.element(i)->param16);
    }
}

void VoiceParameterModel::enableUpdate(bool on)
{
    common.name.setUpdate(on);
    common.param8.setUpdate(on);
    insertion.param8.setUpdate(on);
    insertion.param16.setUpdate(on);
    for (unsigned short i = 0; i < insertion.blocks.getElementCount(); ++i)
    {
        insertion.blocks[i].param16.setUpdate(on);
    }
    for (unsigned short i = 0; i < elements.getElementCount(); ++i)
    {
        elements.element(i)->param8.setUpdate(on);
        elements.element(i)->param16.setUpdate(on);
    }
    audition.param8.setUpdate(on);
    audition.param16.setUpdate(on);
}

void VoiceParameterModel::enableReflect(bool on)
{
    common.name.setReflect(on);
    common.param8.setReflect(on);
    insertion.param8.setReflect(on);
    insertion.param16.setReflect(on);
    for (unsigned short i = 0; i < insertion.blocks.getElementCount(); ++i)
    {
        insertion.blocks[i].param16.setReflect(on);
    }
    for (unsigned short i = 0; i < elements.getElementCount(); ++i)
    {
        elements.element(i)->param8.setReflect(on);
        elements.element(i)->param16.setReflect(on);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Map

const char* const voiceParameterModelsName[16] = {
    "Model_VoiceParameterPart1",  "Model_VoiceParameterPart2",  "Model_VoiceParameterPart3",
    "Model_VoiceParameterPart4",  "Model_VoiceParameterPart5",  "Model_VoiceParameterPart6",
    "Model_VoiceParameterPart7",  "Model_VoiceParameterPart8",  "Model_VoiceParameterPart9",
    "Model_VoiceParameterPart10", "Model_VoiceParameterPart11", "Model_VoiceParameterPart12",
    "Model_VoiceParameterPart13", "Model_VoiceParameterPart14", "Model_VoiceParameterPart15",
    "Model_VoiceParameterPart16",
};

VoiceParameterModelMap::VoiceParameterModelMap(EvtSrv::EventPortManager* manager, const VoiceModelSpec& spec,
                                               bool build)
    : manager_(manager), partSum_(spec.partSum), elementSum_(spec.elementSum),
      insertionBlockSum_(spec.insertionBlockSum)
{
    if (build)
    {
        for (unsigned short part = 0; part < partSum_; ++part)
        {
            models_[part] = new VoiceParameterModel(manager_, part, spec);
        }
    }
}

VoiceParameterModelMap::~VoiceParameterModelMap()
{
    for (auto& entry : models_)
    {
        (void)entry.second->stop(true);
        ModelSrv::ModelRoot::releaseModel(entry.second);
    }
    models_.clear();
}

VoiceParameterModel* VoiceParameterModelMap::parts(unsigned short part)
{
    const auto found = models_.find(part);
    if (found != models_.end())
    {
        return found->second;
    }
    // A part number from a message may be anything: only real parts get a model made on demand.
    if (part >= partSum_ && part != metronomePart)
    {
        return nullptr;
    }
    auto* model = new VoiceParameterModel(manager_, part, VoiceModelSpec{1, insertionBlockSum_, elementSum_});
    models_[part] = model;
    (void)model->startAsLocalServer("", false);
    model->fillElementMemory();
    return model;
}

bool VoiceParameterModelMap::insertPart(unsigned short part, VoiceParameterModel* model)
{
    if (model == nullptr || models_.count(part) != 0)
    {
        return false;
    }
    models_[part] = model;
    return true;
}

template <class Action> void VoiceParameterModelMap::forEachPart(Action action)
{
    for (auto& entry : models_)
    {
        if (entry.first < partSum_)
        {
            action(entry.first, *entry.second);
        }
    }
}

void VoiceParameterModelMap::startAsServer(const char* const* names, bool dynamic)
{
    forEachPart(
        [&](unsigned short part, VoiceParameterModel& model)
        {
            (void)model.startAsServer(names != nullptr ? names[part] : "", dynamic, nullptr);
            model.fillElementMemory();
        });
}

void VoiceParameterModelMap::startAsLocalServer(const char* const* names, bool dynamic)
{
    forEachPart(
        [&](unsigned short part, VoiceParameterModel& model)
        {
            (void)model.startAsLocalServer(names != nullptr ? names[part] : "", dynamic);
            model.fillElementMemory();
        });
}

void VoiceParameterModelMap::start()
{
    forEachPart(
        [](unsigned short, VoiceParameterModel& model)
        {
            (void)model.startAsLocalServer("", false);
            model.fillElementMemory();
        });
}

void VoiceParameterModelMap::initialize()
{
    forEachPart([](unsigned short, VoiceParameterModel& model) { model.initialize(0, false); });
}

} // namespace CMA
