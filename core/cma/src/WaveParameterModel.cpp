/*
 * Builds the parameter tree of the wave model and gives index-checked access to it: parts hold
 * elements, and an element holds common leaves plus a row of keybanks. The sizes come from one
 * WaveformModelSpec; they shape the nested arrays and are also kept in the model as loop bounds,
 * so the two must stay equal. Lookups go down through part, element and keybank and give null for
 * a part or element out of range. The update and reflect switches walk the same tree, while the
 * current part, element and keybank are separate leaves that the walk does not touch.
 */
#include "cma/WaveParameterModel.h"

#include <new>

namespace CMA
{

// Keybank row 6 is a reserved value with no meaning in the model; it is stored and passed on
// unchanged like the others.
constexpr ParamSpecEntry16 waveCommonParam16Spec[2] = {
    {"KEYBANK TOTAL COUNT", 65536, 65535, 0, 0, 0, nullptr},
    {"NOTE -> PITCH OFFSET TABLE NUMBER", 16384, 16383, 0, 0, 0, nullptr},
};

// The first three numbers of a row are value count, maximum and minimum, with count = maximum -
// minimum + 1: notes 0 to 127 give 128, velocities 1 to 127 give 127, and SAMPLE BLOCK COUNT 1 to
// 2 gives 2. Change them together. An inserted row shifts the position of the rows after it.
constexpr ParamSpecEntry8 waveKeybankParam8Spec[19] = {
    {"NOTE LIMIT LOW", 128, 127, 0, 0, 0, nullptr},
    {"NOTE LIMIT HIGH", 128, 127, 0, 0, 0, nullptr},
    {"VELOCITY LIMIT LOW", 127, 127, 1, 1, 1, nullptr},
    {"VELOCITY LIMIT HIGH", 127, 127, 1, 1, 1, nullptr},
    {"VOLUME", 256, 255, 0, 0, 0, nullptr},
    {"PAN", 127, 127, 1, 1, 1, nullptr},
    {"RESERVED", 128, 127, 0, 0, 0, nullptr},
    {"PITCH FIXED", 2, 1, 0, 0, 0, nullptr},
    {"CENTER NOTE", 128, 127, 0, 0, 0, nullptr},
    {"TUNE COARSE ", 128, 127, 0, 0, 0, nullptr},
    {"TUNE FINE", 128, 127, 0, 0, 0, nullptr},
    {"SAMPLE BLOCK COUNT", 2, 2, 1, 1, 1, nullptr},
    {"LOOP TUNE", 128, 127, 0, 0, 0, nullptr},
    {"FORMAT", 11, 10, 0, 0, 0, nullptr},
    {"PLAY MODE", 4, 3, 0, 0, 0, nullptr},
    {"LOOP FRACTION", 64, 63, 0, 0, 0, nullptr},
    {"LPC COEF", 32, 31, 0, 0, 0, nullptr},
    {"PITCH UP LIMIT", 2, 1, 0, 0, 0, nullptr},
    {"WXC WAVE LOOP", 128, 127, 0, 0, 0, nullptr},
};

constexpr ParamSpecEntry16 waveKeybankParam16Spec[6] = {
    {"WXC Z-1", 65536, 65535, 0, 0, 0, nullptr},   {"WXC Z-2", 65536, 65535, 0, 0, 0, nullptr},
    {"WXC Z-3", 65536, 65535, 0, 0, 0, nullptr},   {"WXC COEF1", 65536, 65535, 0, 0, 0, nullptr},
    {"WXC COEF2", 65536, 65535, 0, 0, 0, nullptr}, {"WXC COEF3", 65536, 65535, 0, 0, 0, nullptr},
};

// The full 32-bit range has 4294967296 values, one more than 32 bits can hold, so the count here
// equals the maximum instead of lying one above it.
constexpr ParamSpecEntry32 waveKeybankParam32Spec[9] = {
    {"SAMPLE RATE", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"START SAMPLE POINT", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"LOOP START SAMPLE POINT", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"LOOP END SAMPLE POINT", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"SAMPLE LENGTH", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"WAVE START ADDRESS MONO/STEREO L", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"WAVE START ADDRESS STEREO R", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"WMD ID START ADDRESS MONO/STEREO L", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
    {"WMD ID START ADDRESS STEREO R", 4294967295u, 4294967295u, 0, 0, 0, nullptr},
};

using Part = WaveParameterModel::PartNode;
using Element = Part::ElementNode;

Element::CommonNode::CommonNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec16(), param16(spec16, this, "param16")
{
}
Element::CommonNode::~CommonNode() = default;

// The leaf arrays are handed the spec objects, so the specs belong ahead of them in the class:
// members are built in declaration order, not in the order of this list.
Element::KeybankNode::KeybankNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec8(), spec16(), spec32(), param8(spec8, this, "param8"),
      param16(spec16, this, "param16"), param32(spec32, this, "param32")
{
}
Element::KeybankNode::~KeybankNode() = default;

Element::ElementNode(ModelSrv::ModelPart* parent, const char* name, unsigned short keybankSum)
    : ModelSrv::ModelNode(parent, name), common(this, "common"), keybanks(this, "keybanks", keybankSum)
{
}
Element::~ElementNode() = default;

Part::ElementNodeArray::ElementNodeArray(ModelSrv::ModelPart* parent, const char* name, unsigned short count,
                                         unsigned short keybankSum)
    : ModelSrv::ModelNode(parent, name), nodes(nullptr), elementSum(count)
{
    // ElementNode is built with arguments and the count is known only at run time, so raw aligned
    // storage is taken here and filled by placement new. A count of 0 still asks for room for one
    // node, which leaves the destructor a real block to release.
    nodes = static_cast<ElementNode*>(
        ::operator new(sizeof(ElementNode) * (count ? count : 1), std::align_val_t(alignof(ElementNode))));
    for (unsigned short i = 0; i < count; ++i)
        new (nodes + i) ElementNode(this, "", keybankSum);
}
Part::ElementNodeArray::~ElementNodeArray()
{
    // Nodes are destroyed in reverse order of construction. The counter runs one above the index
    // because an unsigned value cannot fall below 0: for 8 elements i goes from 8 to 1 and indices
    // 7 to 0 are destroyed. The storage must then be released with the alignment it was taken
    // with.
    for (unsigned short i = elementSum; i > 0; --i)
        nodes[i - 1].~ElementNode();
    ::operator delete(nodes, std::align_val_t(alignof(ElementNode)));
}
Element* Part::ElementNodeArray::element(unsigned short e)
{
    // With 8 elements, index 7 gives a node and index 8 gives null. The array keeps ownership of
    // the node.
    return e < elementSum ? nodes + e : nullptr;
}

Part::PartNode(ModelSrv::ModelPart* parent, const char* name, unsigned short elementSum,
               unsigned short keybankSum)
    : ModelSrv::ModelNode(parent, name), elements(this, "elements", elementSum, keybankSum)
{
}
Part::~PartNode() = default;

WaveParameterModel::PartNodeArray::PartNodeArray(ModelSrv::ModelPart* parent, const char* name,
                                                 const WaveformModelSpec& spec)
    : ModelSrv::ModelNode(parent, name), nodes(nullptr), partSum(spec.partSum)
{
    nodes = static_cast<PartNode*>(
        ::operator new(sizeof(PartNode) * (partSum ? partSum : 1), std::align_val_t(alignof(PartNode))));
    // Parts share the same element and keybank counts, so the tree is rectangular; forEachElement
    // relies on that.
    for (unsigned short i = 0; i < partSum; ++i)
        new (nodes + i) PartNode(this, "", spec.elementSum, spec.keybankSum);
}
WaveParameterModel::PartNodeArray::~PartNodeArray()
{
    for (unsigned short i = partSum; i > 0; --i)
        nodes[i - 1].~PartNode();
    ::operator delete(nodes, std::align_val_t(alignof(PartNode)));
}
Part* WaveParameterModel::PartNodeArray::part(unsigned short p)
{
    return p < partSum ? nodes + p : nullptr;
}

WaveParameterModel::WaveParameterModel(EvtSrv::EventPortManager* manager, const WaveformModelSpec& spec)
    : CustomModelRoot(manager), parts(this, "parts", spec), currentPart(this, "currentPart"),
      currentElement(this, "currentElement"), currentKeybank(this, "currentKeybank"), partSum(spec.partSum),
      elementSum(spec.elementSum), keybankSum(spec.keybankSum)
{
}

WaveParameterModel::~WaveParameterModel() = default;

unsigned char WaveParameterModel::getCurrentPart()
{
    // The result code is dropped, so a read that fails without writing v comes back as 0, the same
    // as the first part.
    unsigned char v = 0;
    (void)currentPart.get(v, false);
    return v;
}
unsigned char WaveParameterModel::getCurrentElement()
{
    unsigned char v = 0;
    (void)currentElement.get(v, false);
    return v;
}
unsigned short WaveParameterModel::getCurrentKeybank()
{
    unsigned short v = 0;
    (void)currentKeybank.get(v, false);
    return v;
}
unsigned int WaveParameterModel::setCurrentPart(unsigned short part)
{
    // The value is cut to its low eight bits: 300 (0x12C) is stored as 44 (0x2C).
    return currentPart.set(static_cast<unsigned char>(part & 0xFF), false);
}
unsigned int WaveParameterModel::setCurrentElement(unsigned short element)
{
    return currentElement.set(static_cast<unsigned char>(element & 0xFF), false);
}
unsigned int WaveParameterModel::setCurrentKeybank(unsigned short keybank)
{
    // Unlike the part and element numbers, the keybank number is passed on with its full 16 bits.
    return currentKeybank.set(keybank, false);
}

void WaveParameterModel::initialize() {}

Element* WaveParameterModel::element(unsigned short p, unsigned short e)
{
    Part* node = parts.part(p);
    return node != nullptr ? node->elements.element(e) : nullptr;
}

Element::KeybankNode* WaveParameterModel::keybank(unsigned short p, unsigned short e, unsigned short k)
{
    Element* node = element(p, e);
    return node != nullptr ? node->keybanks.getElement(k) : nullptr;
}

template <typename F> void WaveParameterModel::forEachElement(F&& f)
{
    for (unsigned short p = 0; p < partSum; ++p)
    {
        // The dereference needs no null test because p and e stay below the counts the arrays were
        // built with.
        for (unsigned short e = 0; e < elementSum; ++e)
            f(*element(p, e));
    }
}

void WaveParameterModel::enableUpdate(bool on)
{
    // With 2 parts of 3 elements and 4 keybanks, this switches 2 * 3 * (1 + 4 * 3) = 78 leaf
    // arrays.
    forEachElement(
        [&](Element& el)
        {
            el.common.param16.setUpdate(on);
            for (unsigned short k = 0; k < keybankSum; ++k)
            {
                Element::KeybankNode& bank = el.keybanks[k];
                bank.param8.setUpdate(on);
                bank.param16.setUpdate(on);
                bank.param32.setUpdate(on);
            }
        });
}

void WaveParameterModel::enableReflect(bool on)
{
    // Reflect is set apart from update, over the same leaf arrays. A leaf array added to the
    // keybank node has to be entered in both walks.
    forEachElement(
        [&](Element& el)
        {
            el.common.param16.setReflect(on);
            for (unsigned short k = 0; k < keybankSum; ++k)
            {
                Element::KeybankNode& bank = el.keybanks[k];
                bank.param8.setReflect(on);
                bank.param16.setReflect(on);
                bank.param32.setReflect(on);
            }
        });
}

} // namespace CMA
