/*
 * Describes effect blocks whose parameters change meaning with the selected effect type, and
 * builds the nodes that hold them. EffectSpecInterfaceCore answers questions about ranges, names
 * and initial values from the family tables, picking the row by the type and preset stored in the
 * leaves given to init. Bank code, type, category and preset are linked: when one moves,
 * changeType writes the others with the help of the search functions. Those searches fall back to
 * index 0, so an unknown code selects the first entry. The reverb, chorus and master effect nodes
 * pair these type-dependent codes with fixed 8-bit parameters.
 */
#include "cma/EffectNode.h"

#include <cstdio>
#include <cstring>

#include "cma/DisplayStrings.h"

namespace CMA
{

// ---------------------------------------------------------------------------------------------
// Type and category search

unsigned short searchEffectType(const EffectTypeCode* codes, unsigned short typeSum, unsigned short msb,
                                unsigned short lsb)
{
    if (codes == nullptr)
        return 0;
    // Scans from the end and stops before entry 0, which is never compared because it is also the
    // not-found result. With typeSum 4 the entries 3, 2 and 1 are tested in turn; if two entries
    // share a code, the higher index wins.
    for (unsigned short t = typeSum; t > 1; --t)
    {
        const EffectTypeCode& code = codes[t - 1];
        if (code.msb == msb && code.lsb == lsb)
            return static_cast<unsigned short>(t - 1);
    }
    return 0;
}

// Finds the category whose range of types holds the given type. A record stores just its first
// type, so the records must be in ascending order of firstType for the backward scan to be right.
// With first types 0, 3 and 7, type 5 fails against 7, passes against 3 and gives category 1.
unsigned short searchEffectCategory(const EffectCategoryRecord* categories, unsigned short categorySum,
                                    unsigned short type)
{
    if (categories == nullptr)
        return 0;
    for (unsigned short c = categorySum; c > 1; --c)
    {
        if (categories[c - 1].firstType <= type)
            return static_cast<unsigned short>(c - 1);
    }
    return 0;
}

// Turns a bank code into a type index within the table chosen by block. An unknown block and an
// unknown code both give 0.
unsigned short rsearchEffectIndex(unsigned char block, unsigned char msb, unsigned char lsb)
{
    switch (block)
    {
    case 0:
        return searchEffectType(reverbTypeTable, reverbTypeSum, msb, lsb);
    case 1:
        return searchEffectType(chorusTypeTable, chorusTypeSum, msb, lsb);
    case 2:
        return searchEffectType(insertionTypeTable, insertionTypeSum, msb, lsb);
    case 3:
        return (msb == 0x0D && lsb == 0x60) ? 1 : 0;
    case 4:
        return searchEffectType(masterTypeTable, masterTypeSum, msb, lsb);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Effect parameter-table interface

EffectSpecInterfaceCore::EffectSpecInterfaceCore(const EffectFamily& tables) : family(tables) {}

EffectSpecInterfaceCore::~EffectSpecInterfaceCore() = default;

void EffectSpecInterfaceCore::init(Leaves* array)
{
    leaves = array;
}

unsigned short EffectSpecInterfaceCore::leafValue(unsigned short leaf)
{
    unsigned short value = 0;
    if (leaves != nullptr && leaves->get(value, leaf, false) != ModelSrv::ModelRes_Success)
        value = 0;
    return value;
}

// Gives the stored type as a table index. A number at or past typeSum becomes 0, which keeps the
// unchecked family.types lookups in bounds as long as the family has at least one type.
unsigned short EffectSpecInterfaceCore::typeOfLeaves()
{
    typeScratch = leafValue(EffectLeaf_Type);
    return typeScratch < family.typeSum ? typeScratch : 0;
}

// The limit depends on the type: a stored preset 6 is used under a type with 8 templates but
// becomes 0 under one with 4.
unsigned short EffectSpecInterfaceCore::presetOfLeaves()
{
    presetScratch = leafValue(EffectLeaf_Preset);
    const EffectTypeRecord& type = family.types[typeOfLeaves()];
    return presetScratch < type.templateSum ? presetScratch : 0;
}

// Finds the description of a parameter leaf under the current type, so the same leaf can yield
// another range and name after a type change. Head leaves and leaves past parameterCount give
// null, which callers must test.
const EffectParameterSpec* EffectSpecInterfaceCore::definition(unsigned short leaf)
{
    if (leaf < EffectLeaf_FirstParameter)
        return nullptr;
    const unsigned int slot = leaf - EffectLeaf_FirstParameter;
    if (slot >= family.parameterCount)
        return nullptr;
    return &family.types[typeOfLeaves()].parameters[slot];
}

// Keeps bank code, type, category and preset in step when the one named by leaf takes a new value.
// The branches allow for being entered again through their own writes to the array. True comes
// back just for the preset leaf, and there only while initAtChangeType is on.
bool EffectSpecInterfaceCore::changeType(unsigned short& value, unsigned short leaf, Leaves* array)
{
    if (array == nullptr)
        return false;
    switch (leaf)
    {
    case EffectLeaf_Lsb:
    {
        // Marks the type write below as coming from a bank code, so that the Type branch, if
        // entered through it, leaves the preset reset to this branch.
        changeInProgress = true;
        // The LSB completes the code, so the MSB is read from the array and must be stored before
        // it. An unmatched pair selects type 0.
        unsigned short msb = 0;
        (void)array->get(msb, EffectLeaf_Msb, false);
        (void)array->set(searchType(msb, value), EffectLeaf_Type, true);
        if (initAtChangeType)
            (void)array->set(0, EffectLeaf_Preset, true);
        changeInProgress = false;
        return false;
    }
    case EffectLeaf_Type:
    {
        (void)array->set(searchCategory(value), EffectLeaf_Category, true);
        if (!initAtChangeType)
            return false;
        unsigned short msb = 0;
        unsigned short lsb = 0;
        (void)array->get(msb, EffectLeaf_Msb, false);
        (void)array->get(lsb, EffectLeaf_Lsb, false);
        // The type's own code is compared with the stored one. If they differ, the MSB is written
        // before the LSB, because the LSB branch looks up the type from the stored MSB.
        const unsigned short typeMsb = searchBankMsb(value);
        const unsigned short typeLsb = searchBankLsb(value);
        // Equal codes mean the bank code already names this type, so no further code is written.
        // The preset is reset here unless the LSB branch is at work and will do it.
        if (msb == typeMsb && lsb == typeLsb)
        {
            if (!changeInProgress)
                (void)array->set(0, EffectLeaf_Preset, true);
            return false;
        }
        (void)array->set(typeMsb, EffectLeaf_Msb, false);
        (void)array->set(typeLsb, EffectLeaf_Lsb, true);
        return false;
    }
    case EffectLeaf_Category:
        categoryScratch = value;
        // The type moves to the first of the category only if it lies outside it. Without this
        // test, selecting type 5 in a category that starts at 3 could write the category and then
        // pull the type back to 3.
        if (initAtChangeType && value < family.categorySum && searchCategory(typeOfLeaves()) != value)
        {
            (void)array->set(family.categories[value].firstType, EffectLeaf_Type, false);
        }
        return false;
    case EffectLeaf_Preset:
        return initAtChangeType;
    default:
        return false;
    }
}

unsigned short EffectSpecInterfaceCore::changeTypeParameterSum()
{
    return EffectLeaf_FirstParameter;
}

// The MSB is left out because it selects nothing by itself: it is read when the LSB is written.
bool EffectSpecInterfaceCore::isChangeTypeTriggerParameter(unsigned short leaf)
{
    return leaf >= EffectLeaf_Lsb && leaf <= EffectLeaf_Preset;
}

// While off, a new type updates just the category, a new category moves no type, and a new bank
// code selects its type without resetting the preset.
void EffectSpecInterfaceCore::enableInitAtChangeType(bool on)
{
    initAtChangeType = on;
}

unsigned int EffectSpecInterfaceCore::currentType()
{
    return typeOfLeaves();
}

unsigned int EffectSpecInterfaceCore::typeSum()
{
    return family.typeSum;
}

const char* EffectSpecInterfaceCore::typeName(unsigned short type, unsigned char)
{
    return type < family.typeSum ? family.types[type].name : "";
}

unsigned int EffectSpecInterfaceCore::currentInitial()
{
    return presetOfLeaves();
}

unsigned int EffectSpecInterfaceCore::initialSum()
{
    return static_cast<unsigned int>(family.types[typeOfLeaves()].templateSum);
}

const char* EffectSpecInterfaceCore::initialName(unsigned short preset, unsigned char)
{
    const EffectTypeRecord& type = family.types[typeOfLeaves()];
    return preset < type.templateSum ? type.templates[preset].name : "";
}

unsigned short EffectSpecInterfaceCore::parameterSum()
{
    return static_cast<unsigned short>(EffectLeaf_FirstParameter + family.parameterCount);
}

const char* EffectSpecInterfaceCore::parameterName(unsigned short leaf, unsigned char)
{
    static constexpr const char* heads[EffectLeaf_FirstParameter] = {"MSB", "LSB", "Type", "Category",
                                                                     "Preset"};
    if (leaf < EffectLeaf_FirstParameter)
        return heads[leaf];
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr ? def->name : "";
}

unsigned int EffectSpecInterfaceCore::sum(unsigned short leaf)
{
    switch (leaf)
    {
    case EffectLeaf_Msb:
    case EffectLeaf_Lsb:
        return 255;
    case EffectLeaf_Type:
        return family.typeSum;
    case EffectLeaf_Category:
        return family.categorySum;
    case EffectLeaf_Preset:
        return static_cast<unsigned int>(family.types[typeOfLeaves()].templateSum);
    default:
    {
        const EffectParameterSpec* def = definition(leaf);
        return def != nullptr ? def->sum : 0;
    }
    }
}

// Head leaves start from the family's initial type, while parameter leaves start from the template
// of the type and preset now stored. Those two must therefore be written before parameters are
// initialised from here.
unsigned short EffectSpecInterfaceCore::initial(unsigned short leaf)
{
    switch (leaf)
    {
    case EffectLeaf_Msb:
        return family.codes[family.initialType].msb;
    case EffectLeaf_Lsb:
        return family.codes[family.initialType].lsb;
    case EffectLeaf_Type:
        return family.initialType;
    case EffectLeaf_Category:
        return searchCategory(family.initialType);
    case EffectLeaf_Preset:
        return 0;
    default:
    {
        const unsigned int slot = static_cast<unsigned int>(leaf) - EffectLeaf_FirstParameter;
        if (slot >= family.parameterCount)
            return 0;
        const EffectTypeRecord& type = family.types[typeOfLeaves()];
        // presetOfLeaves falls back to 0, so each type needs at least one template.
        return type.templates[presetOfLeaves()].values[slot];
    }
    }
}

unsigned short EffectSpecInterfaceCore::maximum(unsigned short leaf)
{
    if (leaf <= EffectLeaf_Lsb)
        return 255;
    if (leaf <= EffectLeaf_Preset)
    {
        const unsigned int count = sum(leaf);
        return static_cast<unsigned short>(count > 0 ? count - 1 : 0);
    }
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr ? def->maximum : 0;
}

unsigned short EffectSpecInterfaceCore::minimum(unsigned short leaf)
{
    if (leaf <= EffectLeaf_Preset)
        return 0;
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr ? def->minimum : 0;
}

unsigned short EffectSpecInterfaceCore::center(unsigned short leaf)
{
    if (leaf <= EffectLeaf_Preset)
        return 0;
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr ? def->center : 0;
}

// Tells whether a value is shown as text. The bank code halves are plain numbers; a parameter
// needs text if it is a time in tenths of a millisecond or has a string list.
bool EffectSpecInterfaceCore::isNeedConvertName(unsigned short leaf)
{
    if (leaf <= EffectLeaf_Lsb)
        return false;
    if (leaf <= EffectLeaf_Preset)
        return true;
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr && (def->tenthMs != 0 || !def->strings.empty());
}

const char* EffectSpecInterfaceCore::nameFromIndex(unsigned short leaf, unsigned char width, unsigned char,
                                                   unsigned int position)
{
    // Positions count from the minimum, while the lists below are indexed by value. With minimum
    // 1, position 0 reads entry 1.
    const unsigned int value = static_cast<unsigned int>(minimum(leaf)) + position;
    switch (leaf)
    {
    case EffectLeaf_Msb:
    case EffectLeaf_Lsb:
        return "";
    case EffectLeaf_Type:
        return value < family.typeSum ? typeName(static_cast<unsigned short>(value), width) : "";
    case EffectLeaf_Category:
        return value < family.categorySum ? categoryName(static_cast<unsigned short>(value), width) : "";
    case EffectLeaf_Preset:
        return value <= 0xFFFF ? initialName(static_cast<unsigned short>(value), width) : "";
    default:
    {
        const EffectParameterSpec* def = definition(leaf);
        if (def == nullptr)
            return "";
        if (def->tenthMs != 0)
        {
            // The value counts tenths of a millisecond, so 123 prints as 12.3ms. The text lives in
            // a member buffer that the next such conversion overwrites, so callers must copy it to
            // keep it.
            std::snprintf(textBuffer, sizeof textBuffer, "%d.%dms", static_cast<int>(value / 10),
                          static_cast<int>(value % 10));
            return textBuffer;
        }
        return def->strings.at(value);
    }
    }
}

// A value below the minimum still reaches its own entry, because the unsigned subtraction in
// indexFromValue is undone by the addition in nameFromIndex. With minimum 5 and value 3 the
// position wraps to 4294967294, and adding 5 gives 3 again.
const char* EffectSpecInterfaceCore::nameFromValue(unsigned short leaf, unsigned char width,
                                                   unsigned char format, const unsigned short& value)
{
    return nameFromIndex(leaf, width, format, indexFromValue(leaf, value));
}

// Head leaves and the all-leaves index accept updates whatever the type is. A parameter leaf does
// so only if the current type uses the slot, which a sum other than 0 shows.
bool EffectSpecInterfaceCore::isEnableUpdate(unsigned short leaf)
{
    if (leaf == ModelSrv::ModelPartIndex_All)
        return true;
    if (leaf == ModelSrv::ModelPartIndex_Void)
        return false;
    if (leaf <= EffectLeaf_Preset)
        return true;
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr && def->sum != 0;
}

bool EffectSpecInterfaceCore::emptySlotName(unsigned short leaf, const char* name)
{
    // An empty slot shows "----" and holds 0; its text must read back, or a stored block written as
    // text would stop loading at its first empty slot.
    const EffectParameterSpec* def = definition(leaf);
    return def != nullptr && def->sum == 0 && name != nullptr && !def->strings.empty() &&
           std::strcmp(def->strings.at(0), name) == 0;
}

bool EffectSpecInterfaceCore::indexFromName(unsigned short leaf, unsigned char width, unsigned char format,
                                            const char* name, unsigned int* position)
{
    // Tried first because a slot with sum 0 has no positions to search. A null position is allowed
    // here and asks merely whether the name matches.
    if (emptySlotName(leaf, name))
    {
        if (position != nullptr)
            *position = 0;
        return true;
    }
    return ModelSrv::ParameterSpecInterface<unsigned short>::indexFromName(leaf, width, format, name,
                                                                           position);
}

unsigned int EffectSpecInterfaceCore::indexFromValue(unsigned short leaf, const unsigned short& value)
{
    return static_cast<unsigned int>(value) - static_cast<unsigned int>(minimum(leaf));
}

bool EffectSpecInterfaceCore::valueFromName(unsigned short leaf, unsigned char width, unsigned char format,
                                            const char* name, unsigned short* value)
{
    if (emptySlotName(leaf, name))
    {
        if (value != nullptr)
            *value = 0;
        return true;
    }
    return ModelSrv::ParameterSpecInterface<unsigned short>::valueFromName(leaf, width, format, name, value);
}

unsigned short EffectSpecInterfaceCore::valueFromIndex(unsigned short leaf, unsigned int position)
{
    return static_cast<unsigned short>(static_cast<unsigned int>(minimum(leaf)) + position);
}

unsigned short EffectSpecInterfaceCore::increase(Leaves& array, unsigned short leaf, unsigned short& value)
{
    return ModelSrv::ParameterSpecInterface<unsigned short>::increase(array, leaf, value);
}

unsigned short EffectSpecInterfaceCore::decrease(Leaves& array, unsigned short leaf, unsigned short& value)
{
    return ModelSrv::ParameterSpecInterface<unsigned short>::decrease(array, leaf, value);
}

// Makes a value fit its leaf, or refuses it. Type and category are refused when out of range,
// since the nearest number would name a different effect. Other leaves are clamped and accepted,
// so a bank code half of 300 becomes 255.
bool EffectSpecInterfaceCore::correct(Leaves&, unsigned short leaf, unsigned short& value)
{
    const unsigned short max = maximum(leaf);
    const unsigned short min = minimum(leaf);
    if (leaf == EffectLeaf_Type || leaf == EffectLeaf_Category)
        return value >= min && value <= max;
    if (value > max)
    {
        value = max;
    }
    else if (value < min)
    {
        value = min;
    }
    return true;
}

unsigned short EffectSpecInterfaceCore::categorySum()
{
    return family.categorySum;
}

unsigned short EffectSpecInterfaceCore::currentCategory()
{
    categoryScratch = leafValue(EffectLeaf_Category);
    return categoryScratch < family.categorySum ? categoryScratch : 0;
}

const char* EffectSpecInterfaceCore::categoryName(unsigned short category, unsigned char width)
{
    if (category >= family.categorySum)
        return "";
    const EffectCategoryRecord& record = family.categories[category];
    // A width of 255 asks for the long name; other widths get the short one, which is not cut to
    // fit.
    return width == 255 ? record.longName : record.shortName;
}

unsigned short EffectSpecInterfaceCore::initial(unsigned short leaf, unsigned short msb, unsigned short lsb,
                                                unsigned short preset)
{
    // This overload takes code and preset from the arguments, so it can describe a type other than
    // the stored one. The head leaves ignore them and give the family defaults.
    if (leaf <= EffectLeaf_Preset)
        return initial(leaf);
    const unsigned int slot = static_cast<unsigned int>(leaf) - EffectLeaf_FirstParameter;
    if (slot >= family.parameterCount)
        return 0;
    const EffectTypeRecord& type = family.types[searchType(msb, lsb)];
    return type.templates[preset < type.templateSum ? preset : 0].values[slot];
}

bool EffectSpecInterfaceCore::isEffective(unsigned short leaf)
{
    return isEnableUpdate(leaf);
}

unsigned short EffectSpecInterfaceCore::searchCategory(unsigned short type)
{
    return searchEffectCategory(family.categories, family.categorySum, type);
}

unsigned short EffectSpecInterfaceCore::searchType(unsigned short msb, unsigned short lsb)
{
    if (family.typeSum <= 1)
        return 0;
    return searchEffectType(family.codes, family.typeSum, msb, lsb);
}

unsigned short EffectSpecInterfaceCore::searchBankMsb(unsigned short type)
{
    return family.codes[type < family.typeSum ? type : 0].msb;
}

unsigned short EffectSpecInterfaceCore::searchBankLsb(unsigned short type)
{
    return family.codes[type < family.typeSum ? type : 0].lsb;
}

// ---------------------------------------------------------------------------------------------
// 8-bit tables of the effect nodes

constexpr ParamSpecEntry8 effectReverbParam8Spec[2] = {
    {"Reverb Return", 128, 127, 0, 0, 64, nullptr},
    {"Reverb Pan", 127, 127, 1, 64, 64, PanValueStrings},
};

// After the name come the number of values, the maximum and the minimum; the last number is the
// initial value. The count equals maximum less minimum plus one, as in the pan row: 127 - 1 + 1 =
// 127.
constexpr ParamSpecEntry8 effectChorusParam8Spec[3] = {
    {"Chorus Return", 128, 127, 0, 0, 96, nullptr},
    {"Chorus Pan", 127, 127, 1, 64, 64, PanValueStrings},
    {"Chorus To Reverb", 128, 127, 0, 0, 0, nullptr},
};

constexpr ParamSpecEntry8 effectMasterParam8Spec[1] = {
    {"Master Effect ON/OFF", 2, 1, 0, 0, 0, OffOnSwitchStrings},
};

// Row order matters: the correction in MasterEqNode finds the low frequency as row 1 and the low
// shape as row 3. The low-mid shape has equal maximum and minimum, so it is fixed at 1.
constexpr ParamSpecEntry8 masterEqParam8Spec[18] = {
    {"EQ Low Gain", 25, 76, 52, 52, 64, MEqGainStrings},
    {"EQ Low Frequency", 37, 40, 4, 4, 12, MEqFrequencyStrings},
    {"EQ Low Q", 120, 120, 1, 1, 7, ValueDivision10Strings},
    {"EQ Low Shape", 2, 1, 0, 0, 0, MEqShapeStrings},
    {"EQ Low-Mid Gain", 25, 76, 52, 52, 64, MEqGainStrings},
    {"EQ Low-Mid Frequency", 41, 54, 14, 14, 20, MEqFrequencyStrings},
    {"EQ Low-Mid Q", 120, 120, 1, 1, 7, ValueDivision10Strings},
    {"EQ Low-Mid Shape", 1, 1, 1, 1, 1, MEqShapeStrings},
    {"EQ Mid Gain", 25, 76, 52, 52, 64, MEqGainStrings},
    {"EQ Mid Frequency", 41, 54, 14, 14, 28, MEqFrequencyStrings},
    {"EQ Mid Q", 120, 120, 1, 1, 7, ValueDivision10Strings},
    {"EQ High-Mid Gain", 25, 76, 52, 52, 64, MEqGainStrings},
    {"EQ High-Mid Frequency", 41, 54, 14, 14, 44, MEqFrequencyStrings},
    {"EQ High-Mid Q", 120, 120, 1, 1, 7, ValueDivision10Strings},
    {"EQ High Gain", 25, 76, 52, 52, 64, MEqGainStrings},
    {"EQ High Frequency", 31, 58, 28, 28, 52, MEqFrequencyStrings},
    {"EQ High Q", 120, 120, 1, 1, 7, ValueDivision10Strings},
    {"EQ High Shape", 2, 1, 0, 0, 0, MEqShapeStrings},
};

// ---------------------------------------------------------------------------------------------
// Nodes

BlockNode::BlockNode(ModelSrv::ModelPart* parent, const char* name) : EffectNodeBase(parent, name) {}
BlockNode::~BlockNode() = default;
void BlockNode::initialize(bool force)
{
    initializeCodes(force);
}

ReverbNode::ReverbNode(ModelSrv::ModelPart* parent, const char* name)
    : EffectNodeBase(parent, name), spec8(), param8(spec8, this, "param8")
{
}
ReverbNode::~ReverbNode() = default;
// The node has two groups of leaves, its 8-bit parameters and the codes of the base, and both must
// be covered here and in the two switches below.
void ReverbNode::initialize(bool force)
{
    param8.initializeLeaves(force);
    initializeCodes(force);
}
void ReverbNode::enableUpdate(bool on)
{
    EffectNodeBase::enableUpdate(on);
    param8.setUpdate(on);
}
void ReverbNode::enableReflect(bool on)
{
    EffectNodeBase::enableReflect(on);
    param8.setReflect(on);
}

ChorusNode::ChorusNode(ModelSrv::ModelPart* parent, const char* name)
    : EffectNodeBase(parent, name), spec8(), param8(spec8, this, "param8")
{
}
ChorusNode::~ChorusNode() = default;
void ChorusNode::initialize(bool force)
{
    param8.initializeLeaves(force);
    initializeCodes(force);
}
void ChorusNode::enableUpdate(bool on)
{
    EffectNodeBase::enableUpdate(on);
    param8.setUpdate(on);
}
void ChorusNode::enableReflect(bool on)
{
    EffectNodeBase::enableReflect(on);
    param8.setReflect(on);
}

MasterEffectNode::MasterEffectNode(ModelSrv::ModelPart* parent, const char* name)
    : EffectNodeBase(parent, name), spec8(), param8(spec8, this, "param8")
{
}
MasterEffectNode::~MasterEffectNode() = default;
void MasterEffectNode::initialize(bool force)
{
    param8.initializeLeaves(force);
    initializeCodes(force);
}
void MasterEffectNode::enableUpdate(bool on)
{
    EffectNodeBase::enableUpdate(on);
    param8.setUpdate(on);
}
void MasterEffectNode::enableReflect(bool on)
{
    EffectNodeBase::enableReflect(on);
    param8.setReflect(on);
}

ADInsertionNode::ADInsertionNode(ModelSrv::ModelPart* parent, const char* name, unsigned short blockCount)
    : ModelSrv::ModelNode(parent, name), blocks(this, "blocks", blockCount), blockSum(blockCount)
{
}
ADInsertionNode::~ADInsertionNode() = default;

BlockNode* ADInsertionNode::block(unsigned short position)
{
    return blocks.getElement(position);
}

void ADInsertionNode::initialize(bool force)
{
    // Blocks A and B; a node built with fewer blocks initialises the ones it has.
    for (unsigned short b = 0; b < 2 && b < blockSum; ++b)
        blocks[b].initialize(force);
}
// The switches reach every block up to blockSum, whereas initialize stops after the first two.
void ADInsertionNode::enableUpdate(bool on)
{
    for (unsigned short b = 0; b < blockSum; ++b)
        blocks[b].enableUpdate(on);
}
void ADInsertionNode::enableReflect(bool on)
{
    for (unsigned short b = 0; b < blockSum; ++b)
        blocks[b].enableReflect(on);
}

MasterEqNode::ExceptionalParam8::~ExceptionalParam8() = default;

// Adjusts a low frequency before the base class applies its own correction; element must point to
// an unsigned char. With shape 1 a written 7 becomes 10, while with shape 0, or if the shape
// cannot be read, it stays 7 for the base to judge.
bool MasterEqNode::ExceptionalParam8::correctMemoryChild(void* element, unsigned short index)
{
    constexpr unsigned short lowFrequency = 1;
    constexpr unsigned short lowShape = 3;
    if (correction && index == lowFrequency && element != nullptr)
    {
        unsigned char shape = 0;
        auto* value = static_cast<unsigned char*>(element);
        // A peaking low band cannot sit below 10.
        if (get(shape, lowShape, false) == ModelSrv::ModelRes_Success && shape == 1 && *value <= 9)
            *value = 10;
    }
    return ModelParams<unsigned char>::correctMemoryChild(element, index);
}

MasterEqNode::MasterEqNode(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), spec(), param8(spec, this, "param8")
{
}
MasterEqNode::~MasterEqNode() = default;
void MasterEqNode::initialize(bool force)
{
    param8.initializeLeaves(force);
}
void MasterEqNode::enableUpdate(bool on)
{
    param8.setUpdate(on);
}
void MasterEqNode::enableReflect(bool on)
{
    param8.setReflect(on);
}

} // namespace CMA
