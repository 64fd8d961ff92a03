/*
 * Reads and writes the values, ranges, names and paths of model tree nodes, and subscribes shared
 * updater objects to those nodes so that changes reach the ModelServiceIMemAPI. Nodes arrive as
 * untyped pointers or as a TMemLeaf, and dynamic_cast tells 8-bit arrays, 16-bit arrays, single
 * leaves and strings apart. For arrays, most accessors go through arrayAt, which stores the leaf's
 * index in the array itself, and the template helpers then work on that element. This makes
 * currentElement shared state that even const getters change. In the other direction, a subscribed
 * node calls its updater, which passes the node and an element index to updateLeaf.
 */
#include "modelservice/ModelServiceAssistant.h"

#include <cstring>
#include <memory>
#include <vector>

#include "modelservice/ModelServiceIMemAPI.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelParameters.h"

using ModelSrv::ModelPart;

namespace model_service_assistant
{

using Leaves8 = ModelSrv::ModelLeavesBase<unsigned char>;
using Leaves16 = ModelSrv::ModelLeavesBase<unsigned short>;
using Params8 = ModelSrv::ModelParameters<unsigned char>;
using Params16 = ModelSrv::ModelParameters<unsigned short>;
using Leaf8 = ModelSrv::ModelLeafBase<unsigned char>;
using Leaf16 = ModelSrv::ModelLeafBase<unsigned short>;
using StringLeaf = ModelSrv::ModelUpdateManager<ModelPart, char*>;

// The pointer must have been a ModelPart* when it was turned into void*. A static_cast from void*
// adjusts nothing, so a pointer to another base or to a derived class could end up at the wrong
// address.
ModelPart* partOf(void* node)
{
    return static_cast<ModelPart*>(node);
}

// The array of a leaf with its current element set to the leaf's index; null for other nodes.
template <class T> ModelSrv::ModelLeavesBase<T>* arrayAt(const TMemLeaf& leaf)
{
    // The cast is to one exact element type, so callers try unsigned char first and then unsigned
    // short, and take null as the sign to go on to the next kind.
    auto* array = dynamic_cast<ModelSrv::ModelLeavesBase<T>*>(leaf.node);
    // The selection stays in the array after the call, so a helper that reads currentElement must
    // run before arrayAt is called on the same array with another index.
    if (array)
        array->currentElement = static_cast<unsigned short>(leaf.index);
    return array;
}

// Only arrays that are also ModelParameters carry an initial value; a plain array yields 0.
template <class T> long arrayDefault(ModelSrv::ModelLeavesBase<T>* array)
{
    if (auto* params = dynamic_cast<ModelSrv::ModelParameters<T>*>(array))
        return static_cast<long>(params->initial());
    return 0;
}

// An array that reports no minimum for the selected element counts as starting at 0, the lowest
// value of an unsigned type.
template <class T> long arrayMinimum(ModelSrv::ModelLeavesBase<T>* array)
{
    T value{};
    return array->minimum(value) ? static_cast<long>(value) : 0;
}

// The caller passes the fallback for an array without a maximum, since it depends on the element
// width: 255 for 8 bits and 65535 for 16 bits.
template <class T> long arrayMaximum(ModelSrv::ModelLeavesBase<T>* array, long none)
{
    T value{};
    return array->maximum(value) ? static_cast<long>(value) : none;
}

// Reads the element last selected by arrayAt, so it depends on that call having been made first.
template <class T> long arrayCurrent(ModelSrv::ModelLeavesBase<T>* array)
{
    T value{};
    array->get(value, array->currentElement, false);
    return static_cast<long>(value);
}

// The name of a value of a parameter array that names its values: false when the array has none, or when
// the value lies outside the array's range.
template <class T>
bool arrayNameFromValue(ModelSrv::ModelLeavesBase<T>* array, unsigned long value, std::string& text)
{
    auto* params = dynamic_cast<ModelSrv::ModelParameters<T>*>(array);
    if (!params)
        return false;
    const unsigned short element = array->currentElement;
    // The specification decides per element whether values have names. On false, text keeps what
    // it held, and the caller can show the number instead.
    if (!params->getSpec().isNeedConvertName(element))
        return false;
    T minimum{};
    T maximum{};
    // The range is tested on the full unsigned long, before the value is narrowed to T. With an
    // 8-bit range of 0 to 127, 300 is rejected here; narrowed first, it would become 44 and get
    // the name of a different value. The test applies only when the array reports both bounds.
    if (array->minimum(minimum) && array->maximum(maximum) &&
        (value < static_cast<unsigned long>(minimum) || value > static_cast<unsigned long>(maximum)))
    {
        return false;
    }
    const T typed = static_cast<T>(value);
    const char* name = params->getSpec().nameFromValue(element, 255, ModelSrv::StringFormat_Void, typed);
    // A missing name still counts as success, with empty text, because a std::string must not be
    // assigned from a null pointer.
    text = name ? name : "";
    return true;
}

// Works like arrayNameFromValue, but looks the name up by position in the specification, so no
// minimum or maximum is consulted.
template <class T>
bool arrayNameFromIndex(ModelSrv::ModelLeavesBase<T>* array, unsigned long index, std::string& text)
{
    auto* params = dynamic_cast<ModelSrv::ModelParameters<T>*>(array);
    if (!params)
        return false;
    const unsigned short element = array->currentElement;
    if (!params->getSpec().isNeedConvertName(element))
        return false;
    const char* name = params->getSpec().nameFromIndex(element, 255, ModelSrv::StringFormat_Void,
                                                       static_cast<unsigned int>(index));
    text = name ? name : "";
    return true;
}

// Leaves text untouched when the names can't be fetched or the index falls outside the list, so a
// caller that needs a known result should clear text beforehand.
template <class T>
void elementName(ModelSrv::ModelLeavesBase<T>* array, std::int32_t index, std::string& text)
{
    std::vector<std::string> names;
    if (array->getElementNames(names) == ModelSrv::ModelRes_Success && index >= 0 &&
        static_cast<std::size_t>(index) < names.size())
    {
        text = names[static_cast<std::size_t>(index)];
    }
}

// True for arrays of either element width; getParamPath uses it to decide whether the node's own
// name belongs in the path.
bool isArray(ModelPart* node)
{
    return dynamic_cast<Leaves8*>(node) || dynamic_cast<Leaves16*>(node);
}

} // namespace model_service_assistant
using model_service_assistant::arrayAt;
using model_service_assistant::arrayCurrent;
using model_service_assistant::arrayDefault;
using model_service_assistant::arrayMaximum;
using model_service_assistant::arrayMinimum;
using model_service_assistant::arrayNameFromIndex;
using model_service_assistant::arrayNameFromValue;
using model_service_assistant::elementName;
using model_service_assistant::isArray;
using model_service_assistant::Leaf16;
using model_service_assistant::Leaf8;
using model_service_assistant::Leaves16;
using model_service_assistant::Leaves8;
using model_service_assistant::Params16;
using model_service_assistant::Params8;
using model_service_assistant::partOf;
using model_service_assistant::StringLeaf;

// --- updaters -------------------------------------------------------------------------------------------

void ModelServiceAssistantUpdaterLeafUINT8::update(ModelPart* part, const unsigned char&, unsigned short)
{
    // A single leaf has one value, so the index is fixed at 0 and the one supplied by the
    // notification is ignored. The new value isn't forwarded either, only which node changed.
    updateLeaf(m_api, part, 0);
}

void ModelServiceAssistantUpdaterLeafUINT8::initialize(ModelPart* part)
{
    initializeLeaves(m_api, part);
}

void ModelServiceAssistantUpdaterLeavesUINT8::update(ModelPart* part, const unsigned char&,
                                                     unsigned short index)
{
    // For an array the index is passed on, since it tells which element changed.
    updateLeaf(m_api, part, index);
}

void ModelServiceAssistantUpdaterLeavesUINT8::initialize(ModelPart* part)
{
    initializeLeaves(m_api, part);
}

void ModelServiceAssistantUpdaterLeafUINT16::update(ModelPart* part, const unsigned short&, unsigned short)
{
    updateLeaf(m_api, part, 0);
}

void ModelServiceAssistantUpdaterLeafUINT16::initialize(ModelPart* part)
{
    initializeLeaves(m_api, part);
}

void ModelServiceAssistantUpdaterLeavesUINT16::update(ModelPart* part, const unsigned short&,
                                                      unsigned short index)
{
    updateLeaf(m_api, part, index);
}

void ModelServiceAssistantUpdaterLeavesUINT16::initialize(ModelPart* part)
{
    initializeLeaves(m_api, part);
}

void ModelServiceAssistantUpdaterLeafString::update(ModelPart* part, const char*, unsigned short)
{
    // A string is reported as one unit at index 0, like a single number, and its new text isn't
    // passed along.
    updateLeaf(m_api, part, 0);
}

void ModelServiceAssistantUpdaterLeafString::initialize(ModelPart* part)
{
    initializeLeaves(m_api, part);
}

// --- assistant ------------------------------------------------------------------------------------------

ModelServiceAssistant::ModelServiceAssistant(ModelServiceIMemAPI* api)
    : m_api(api), m_leafUpdater8(new ModelServiceAssistantUpdaterLeafUINT8(api)),
      m_leavesUpdater8(new ModelServiceAssistantUpdaterLeavesUINT8(api)),
      m_leafUpdater16(new ModelServiceAssistantUpdaterLeafUINT16(api)),
      m_leavesUpdater16(new ModelServiceAssistantUpdaterLeavesUINT16(api)),
      m_stringUpdater(new ModelServiceAssistantUpdaterLeafString(api))
{
}

// Nodes in m_subscribed must still be alive here, because unsubscribing casts and calls each of
// them. All unsubscribing has to finish before the first updater is deleted.
ModelServiceAssistant::~ModelServiceAssistant()
{
    // A node deletes the updaters still subscribed to it; these are shared and deleted here once.
    const std::vector<void*> nodes(m_subscribed.begin(), m_subscribed.end());
    // The loop runs over a copy because deleteUpdater erases from m_subscribed, which would
    // invalidate an iterator into the set.
    for (void* node : nodes)
        ModelServiceAssistant::deleteUpdater(node);
    delete m_leafUpdater8;
    m_leafUpdater8 = nullptr;
    delete m_leavesUpdater8;
    m_leavesUpdater8 = nullptr;
    delete m_leafUpdater16;
    m_leafUpdater16 = nullptr;
    delete m_leavesUpdater16;
    m_leavesUpdater16 = nullptr;
    delete m_stringUpdater;
    m_stringUpdater = nullptr;
}

// Subscribes the shared updater that fits the node's type. A null node, one already recorded or
// one of an unsupported type is left alone, so repeated calls don't subscribe twice.
void ModelServiceAssistant::addUpdater(void* node)
{
    ModelPart* part = partOf(node);
    if (!part || m_subscribed.count(node))
        return;
    if (auto* a8 = dynamic_cast<Leaves8*>(part))
        a8->subscribe(m_leavesUpdater8, false, ModelSrv::ModelPartIndex_All);
    else if (auto* a16 = dynamic_cast<Leaves16*>(part))
        a16->subscribe(m_leavesUpdater16, false, ModelSrv::ModelPartIndex_All);
    else if (auto* l8 = dynamic_cast<Leaf8*>(part))
        l8->subscribe(m_leafUpdater8, false, ModelSrv::ModelPartIndex_All);
    else if (auto* l16 = dynamic_cast<Leaf16*>(part))
        l16->subscribe(m_leafUpdater16, false, ModelSrv::ModelPartIndex_All);
    else if (auto* s = dynamic_cast<StringLeaf*>(part))
        s->subscribe(m_stringUpdater, false, ModelSrv::ModelPartIndex_All);
    else
        return;
    // Reached only after one of the branches has subscribed, so the set holds just the nodes the
    // destructor has to detach.
    m_subscribed.insert(node);
}

// Undoes addUpdater with the same order of type tests, so that a node is detached from the same
// updater it was given. The node must still exist, since the casts inspect the object. Erasing it
// from the set lets a later addUpdater subscribe it again.
void ModelServiceAssistant::deleteUpdater(void* node)
{
    ModelPart* part = partOf(node);
    if (!part)
        return;
    m_subscribed.erase(node);
    if (auto* a8 = dynamic_cast<Leaves8*>(part))
        a8->unsubscribe(m_leavesUpdater8, false);
    else if (auto* a16 = dynamic_cast<Leaves16*>(part))
        a16->unsubscribe(m_leavesUpdater16, false);
    else if (auto* l8 = dynamic_cast<Leaf8*>(part))
        l8->unsubscribe(m_leafUpdater8, false);
    else if (auto* l16 = dynamic_cast<Leaf16*>(part))
        l16->unsubscribe(m_leafUpdater16, false);
    else if (auto* s = dynamic_cast<StringLeaf*>(part))
        s->unsubscribe(m_stringUpdater, false);
}

// Returns -1 for a null node or one that is neither an array nor an 8-bit leaf. Real values are
// unsigned, so -1 can't be confused with one. An 8-bit leaf gives 0, as does an array without
// parameters.
long ModelServiceAssistant::getDefault(const TMemLeaf& leaf) const
{
    if (!leaf.node)
        return -1;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
        return arrayDefault(a8);
    if (auto* a16 = arrayAt<unsigned short>(leaf))
        return arrayDefault(a16);
    if (dynamic_cast<Leaf8*>(leaf.node))
        return 0;
    return -1;
}

long ModelServiceAssistant::getMinimum(const TMemLeaf& leaf) const
{
    if (!leaf.node)
        return -1;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
        return arrayMinimum(a8);
    if (auto* a16 = arrayAt<unsigned short>(leaf))
        return arrayMinimum(a16);
    if (auto* l8 = dynamic_cast<Leaf8*>(leaf.node))
    {
        unsigned char value = 0;
        // Without a minimum of its own the leaf falls back to 0, as arrays do in arrayMinimum.
        return l8->minimum(value) ? value : 0;
    }
    return -1;
}

// Uses the element's own maximum where there is one and otherwise the largest value its width can
// hold; -1 again means that the node has no numeric range here.
long ModelServiceAssistant::getMaximum(const TMemLeaf& leaf) const
{
    if (!leaf.node)
        return -1;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
        return arrayMaximum(a8, 255);
    if (auto* a16 = arrayAt<unsigned short>(leaf))
        return arrayMaximum(a16, 65535);
    if (auto* l8 = dynamic_cast<Leaf8*>(leaf.node))
    {
        unsigned char value = 0;
        return l8->maximum(value) ? value : 255;
    }
    return -1;
}

// Arrays are read at the leaf's index, 8-bit leaves directly; other nodes give -1.
long ModelServiceAssistant::getCurrent(const TMemLeaf& leaf) const
{
    if (!leaf.node)
        return -1;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
        return arrayCurrent(a8);
    if (auto* a16 = arrayAt<unsigned short>(leaf))
        return arrayCurrent(a16);
    if (auto* l8 = dynamic_cast<Leaf8*>(leaf.node))
    {
        unsigned char value = 0;
        l8->get(value, false);
        return value;
    }
    return -1;
}

void ModelServiceAssistant::setCurrent(const TMemLeaf& leaf, unsigned long value, bool flag)
{
    if (!leaf.node)
        return;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
    {
        // Too large values are clamped rather than cut: 300 becomes 255, while a plain cast would
        // store 44.
        const unsigned char v = value >= 256 ? 255 : static_cast<unsigned char>(value);
        a8->set(v, a8->currentElement, flag);
    }
    else if (auto* a16 = arrayAt<unsigned short>(leaf))
    {
        // The same clamping at 16 bits: 70000 becomes 65535 instead of wrapping to 4464.
        const unsigned short v = value >= 65536 ? 0xFFFF : static_cast<unsigned short>(value);
        a16->set(v, a16->currentElement, flag);
    }
    else if (auto* l8 = dynamic_cast<Leaf8*>(leaf.node))
    {
        const unsigned char v = value >= 256 ? 255 : static_cast<unsigned char>(value);
        l8->set(v, flag);
    }
}

// The count comes from the parameter specification, so a plain array gives -1 just as a single
// leaf or a null node does.
long ModelServiceAssistant::getIndexCount(const TMemLeaf& leaf) const
{
    if (!leaf.node)
        return -1;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
    {
        auto* params = dynamic_cast<Params8*>(a8);
        return params ? static_cast<long>(params->sum()) : -1;
    }
    if (auto* a16 = arrayAt<unsigned short>(leaf))
    {
        auto* params = dynamic_cast<Params16*>(a16);
        return params ? static_cast<long>(params->sum()) : -1;
    }
    return -1;
}

// Translates a position into a value through the array's parameters. Where there are none, index
// and value are taken to be the same number and the input comes back unchanged.
long ModelServiceAssistant::getValueFromIndex(const TMemLeaf& leaf, unsigned long index) const
{
    if (leaf.node)
    {
        if (auto* a8 = arrayAt<unsigned char>(leaf))
        {
            if (auto* params = dynamic_cast<Params8*>(a8))
                return params->valueFromIndex(static_cast<unsigned int>(index));
        }
        else if (auto* a16 = arrayAt<unsigned short>(leaf))
        {
            if (auto* params = dynamic_cast<Params16*>(a16))
                return params->valueFromIndex(static_cast<unsigned int>(index));
        }
    }
    return static_cast<long>(index);
}

// The reverse of getValueFromIndex, with the same fallback: a node without parameters returns the
// value as its own index.
long ModelServiceAssistant::getIndexFromValue(const TMemLeaf& leaf, unsigned long value) const
{
    if (leaf.node)
    {
        if (auto* a8 = arrayAt<unsigned char>(leaf))
        {
            if (auto* params = dynamic_cast<Params8*>(a8))
                return static_cast<long>(params->indexFromValue(static_cast<unsigned char>(value)));
        }
        else if (auto* a16 = arrayAt<unsigned short>(leaf))
        {
            if (auto* params = dynamic_cast<Params16*>(a16))
                return static_cast<long>(params->indexFromValue(static_cast<unsigned short>(value)));
        }
    }
    return static_cast<long>(value);
}

bool ModelServiceAssistant::getNameFromValue(const TMemLeaf& leaf, unsigned long value,
                                             std::string& text) const
{
    if (!leaf.node)
        return false;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
        return arrayNameFromValue(a8, value, text);
    if (auto* a16 = arrayAt<unsigned short>(leaf))
        return arrayNameFromValue(a16, value, text);
    // For a string node the text itself serves as the name, and the value argument plays no part.
    if (isString(leaf))
    {
        getString(leaf, text);
        return true;
    }
    return false;
}

// Unlike getNameFromValue, this has no branch for strings, so a string node returns false and
// leaves text as it was.
bool ModelServiceAssistant::getNameFromIndex(const TMemLeaf& leaf, unsigned long index,
                                             std::string& text) const
{
    if (!leaf.node)
        return false;
    if (auto* a8 = arrayAt<unsigned char>(leaf))
        return arrayNameFromIndex(a8, index, text);
    if (auto* a16 = arrayAt<unsigned short>(leaf))
        return arrayNameFromIndex(a16, index, text);
    return false;
}

void ModelServiceAssistant::getParamName(const TMemLeaf& leaf, std::string& text, bool* found) const
{
    if (!leaf.node)
    {
        if (found)
            *found = false;
        return;
    }
    // found says only that the leaf has a node. It stays true even when elementName finds no name
    // for the index and leaves text unchanged.
    if (found)
        *found = true;
    // Casts directly instead of calling arrayAt, so asking for a name doesn't move the array's
    // currentElement.
    if (auto* a8 = dynamic_cast<Leaves8*>(leaf.node))
        elementName(a8, leaf.index, text);
    else if (auto* a16 = dynamic_cast<Leaves16*>(leaf.node))
        elementName(a16, leaf.index, text);
    else
        text = leaf.node->getName() ? leaf.node->getName() : "";
}

// Builds the path from the node up to the root, putting each ancestor's name in front. An array
// called C inside B inside A gives "A - B - C".
void ModelServiceAssistant::getParamPath(void* node, std::string& text) const
{
    text.clear();
    ModelPart* part = partOf(node);
    // A node that isn't an array starts at its parent, so its own name is left out of the path; an
    // array's name is kept, since the leaf is one of its elements.
    if (part && !isArray(part))
        part = part->getParentNode();
    for (; part; part = part->getParentNode())
    {
        std::string name;
        getParamNodeName(part, name);
        // Unnamed nodes are skipped so that they leave no empty piece between two separators.
        if (name.empty())
            continue;
        text = text.empty() ? name : name + " - " + text;
    }
}

bool ModelServiceAssistant::isString(const TMemLeaf& leaf) const
{
    return leaf.node && dynamic_cast<StringLeaf*>(leaf.node);
}

void ModelServiceAssistant::getString(const TMemLeaf& leaf, std::string& text) const
{
    if (!isString(leaf))
        return;
    const unsigned int size = leaf.node->getMemorySize(ModelSrv::ModelPartIndex_All);
    // The extra zero byte keeps the buffer terminated even if the node fills all of its size, and
    // gives a valid pointer when the size is 0.
    std::vector<char> buffer(size + 1u, '\0');
    leaf.node->getFromServer(buffer.data(), ModelSrv::ModelPartIndex_Void, leaf.node->getRoot(), false);
    // Stops at the first zero byte, so padding after the text isn't copied into the string.
    text.assign(buffer.data(), strnlen(buffer.data(), size));
}

void ModelServiceAssistant::setString(const TMemLeaf& leaf, std::string& text)
{
    if (!isString(leaf))
        return;
    const unsigned int size = leaf.node->getMemorySize(ModelSrv::ModelPartIndex_All);
    // This exit must come before the copy: size is unsigned, so size - 1u would wrap to a huge
    // limit while the buffer is empty.
    if (size == 0)
        return;
    // The buffer has the node's full size because setToServer receives no length. Zero filling
    // also clears whatever follows a shorter text.
    std::vector<char> buffer(size, '\0');
    // Longer text is cut so that the last byte stays zero: with a size of 16, a text of 20
    // characters is stored as its first 15 plus the terminator.
    std::memcpy(buffer.data(), text.data(), std::min<std::size_t>(text.size(), size - 1u));
    leaf.node->setToServer(buffer.data(), ModelSrv::ModelPartIndex_Void, leaf.node->getRoot(), false);
}

// Gives an empty string for a null node or a node without a name, which is what getParamPath
// relies on to skip it.
void ModelServiceAssistant::getParamNodeName(void* node, std::string& text) const
{
    ModelPart* part = partOf(node);
    text = part && part->getName() ? part->getName() : "";
}
