#pragma once
// Effect blocks of the parameter models: the effect parameter-table interface over the effect tables,
// the block nodes (insertion, reverb, chorus, master effect), the audio-input insertion node and
// the master EQ node.

#include <cstddef>
#include <cstring>

#include "cma/EffectTables.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeArray.h"

namespace CMA
{

// The tables of one effect family, as the parameter-table interface reads them.
struct EffectFamily
{
    const EffectTypeRecord* types;
    unsigned short typeSum;
    unsigned short parameterCount; // parameter slots per type (16, insertion-L 32)
    const EffectTypeCode* codes;
    const EffectCategoryRecord* categories;
    unsigned short categorySum;
    unsigned short initialType;
};

// Leaf layout of an effect block's "param16" array.
inline constexpr unsigned short EffectLeaf_Msb = 0;
inline constexpr unsigned short EffectLeaf_Lsb = 1;
inline constexpr unsigned short EffectLeaf_Type = 2;
inline constexpr unsigned short EffectLeaf_Category = 3;
inline constexpr unsigned short EffectLeaf_Preset = 4;
inline constexpr unsigned short EffectLeaf_FirstParameter = 5;
// The leaves of a whole block: the heading and 16 parameters, or 32 for the insertion-L block.
inline constexpr unsigned short EffectLeaf_Sum = EffectLeaf_FirstParameter + 16;
inline constexpr unsigned short EffectLeaf_InsertionLSum = EffectLeaf_FirstParameter + 32;

// EffectSpecInterfaceCore: the effect parameter-table interface of one family, shared by every
// instance of EffectParameterSpecTableInterface. It answers every question about a block leaf by
// looking up the block's current type (leaf 2) in the family's tables, and keeps the heading leaves
// (MSB, LSB, Type, Category, Preset) consistent when one of them is written:
//  - LSB: Type follows the code pair; with init-at-type-change on, Preset is set to 0, which loads
//    template 0 into the parameters;
//  - Type: Category follows; with init-at-type-change on, the codes follow (and through the LSB the
//    preset), or Preset 0 when the codes already match;
//  - Category: with init-at-type-change on, Type becomes the category's first type;
//  - Preset: with init-at-type-change on, the parameters are reloaded from that template.
// Code that loads stored block data switches init-at-type-change off around its writes.
//
// The object holds scratch values and a text buffer: the text of a time value stays valid until
// the next formatting call on the same object. One thread at a time.
class CMA_EXPORT EffectSpecInterfaceCore : public ModelSrv::ParameterSpecInterface<unsigned short>
{
public:
    using Leaves = ModelSrv::ModelParameters<unsigned short>;

    explicit EffectSpecInterfaceCore(const EffectFamily& family);
    ~EffectSpecInterfaceCore() override;

    void init(Leaves* leaves) override;
    bool changeType(unsigned short& value, unsigned short leaf, Leaves* leaves) override;
    unsigned short changeTypeParameterSum() override;
    bool isChangeTypeTriggerParameter(unsigned short leaf) final;
    void enableInitAtChangeType(bool on) override;
    unsigned int currentType() override;
    unsigned int typeSum() override;
    const char* typeName(unsigned short type, unsigned char selector) override;
    unsigned int currentInitial() override;
    unsigned int initialSum() override;
    const char* initialName(unsigned short preset, unsigned char selector) override;
    unsigned short parameterSum() override;
    const char* parameterName(unsigned short leaf, unsigned char selector) override;
    unsigned int sum(unsigned short leaf) override;
    unsigned short initial(unsigned short leaf) final;
    unsigned short maximum(unsigned short leaf) final;
    unsigned short minimum(unsigned short leaf) final;
    unsigned short center(unsigned short leaf) override;
    bool isNeedConvertName(unsigned short leaf) override;
    const char* nameFromIndex(unsigned short leaf, unsigned char width, unsigned char format,
                              unsigned int position) override;
    const char* nameFromValue(unsigned short leaf, unsigned char width, unsigned char format,
                              const unsigned short& value) override;
    bool isEnableUpdate(unsigned short leaf) final;
    bool indexFromName(unsigned short leaf, unsigned char width, unsigned char format, const char* name,
                       unsigned int* position) override;
    unsigned int indexFromValue(unsigned short leaf, const unsigned short& value) override;
    bool valueFromName(unsigned short leaf, unsigned char width, unsigned char format, const char* name,
                       unsigned short* value) override;
    unsigned short valueFromIndex(unsigned short leaf, unsigned int position) override;
    unsigned short increase(Leaves& leaves, unsigned short leaf, unsigned short& value) override;
    unsigned short decrease(Leaves& leaves, unsigned short leaf, unsigned short& value) override;
    bool correct(Leaves& leaves, unsigned short leaf, unsigned short& value) final;

    // Operations of the effect interface itself.
    virtual unsigned short categorySum();
    virtual unsigned short currentCategory();
    virtual const char* categoryName(unsigned short category, unsigned char width);
    virtual unsigned short initial(unsigned short leaf, unsigned short msb, unsigned short lsb,
                                   unsigned short preset);
    virtual bool isEffective(unsigned short leaf);
    virtual unsigned short searchCategory(unsigned short type);
    virtual unsigned short searchType(unsigned short msb, unsigned short lsb);
    virtual unsigned short searchBankMsb(unsigned short type);
    virtual unsigned short searchBankLsb(unsigned short type);

    bool isInitAtChangeType() const { return initAtChangeType; }
    const EffectFamily& getFamily() const { return family; }
    Leaves* getLeaves() const { return leaves; }

private:
    unsigned short leafValue(unsigned short leaf);
    unsigned short typeOfLeaves();
    unsigned short presetOfLeaves();
    const EffectParameterSpec* definition(unsigned short leaf);
    bool emptySlotName(unsigned short leaf, const char* name);

    const EffectFamily& family;
    unsigned short typeScratch = 0;
    unsigned short categoryScratch = 0;
    unsigned short presetScratch = 0;
    bool initAtChangeType = true;
    bool changeInProgress = false;
    Leaves* leaves = nullptr;
    char textBuffer[32] = {};
};

// EffectParameterSpecTableInterface: the effect parameter-table interface of one family, named by
// its tables and counts. All instances share EffectSpecInterfaceCore's code.
template <typename T, const EffectTypeRecord* Table, unsigned short TypeCount, unsigned short ParameterCount,
          const EffectTypeCode* TypeTable, const EffectCategoryRecord* CategoryTable,
          unsigned short CategoryCount, unsigned short InitialType>
class EffectParameterSpecTableInterface : public EffectSpecInterfaceCore
{
public:
    static constexpr EffectFamily tables{Table,         TypeCount,     ParameterCount, TypeTable,
                                         CategoryTable, CategoryCount, InitialType};
    EffectParameterSpecTableInterface() : EffectSpecInterfaceCore(tables) {}
};

using InsertionSpecInterface =
    EffectParameterSpecTableInterface<unsigned short, insertionParameterSpecTable, insertionTypeSum, 16,
                                      insertionTypeTable, insertionCategoryTable, insertionCategorySum, 0>;
using ChorusSpecInterface =
    EffectParameterSpecTableInterface<unsigned short, chorusParameterSpecTable, chorusTypeSum, 16,
                                      chorusTypeTable, chorusCategoryTable, chorusCategorySum, 11>;
using ReverbSpecInterface =
    EffectParameterSpecTableInterface<unsigned short, reverbParameterSpecTable, reverbTypeSum, 16,
                                      reverbTypeTable, reverbCategoryTable, reverbCategorySum, 1>;
using MasterEffectSpecInterface =
    EffectParameterSpecTableInterface<unsigned short, masterParameterSpecTable, masterTypeSum, 16,
                                      masterTypeTable, masterCategoryTable, masterCategorySum, 3>;
using InsertionLSpecInterface =
    EffectParameterSpecTableInterface<unsigned short, insertionLParameterSpecTable, insertionLTypeSum, 32,
                                      insertionLTypeTable, insertionLCategoryTable, insertionLCategorySum, 0>;

// EffectNodelParams: the 16-bit leaf array of an effect block. Its re-initialisation after a type
// or preset change writes every leaf forced, so each re-initialised parameter reaches the updaters
// (and the instrument) even when its value did not change.
//
// Over an effect family's own table interface, a parameter leaf of the core's own (server) tree is
// re-initialised straight from the family's tables: the type and preset are read from the stored
// leaves before each leaf (an updater may retype the block in the middle), the template value is
// clamped to the slot's range, stored and announced exactly as the leaf-by-leaf write would store and
// announce it, without the write's per-leaf look-ups of the type through the array. The correction and
// the table's answers cannot be overridden below this class, so both roads stay the same.
template <typename T> class EffectNodelParams : public ModelParams<T>
{
public:
    EffectNodelParams(typename ModelParams<T>::Spec& table, ModelSrv::ModelPart* parent, const char* name)
        : ModelParams<T>(table, parent, name), effect_(dynamic_cast<EffectSpecInterfaceCore*>(&table))
    {
    }
    ~EffectNodelParams() override = default;

    bool correctMemoryChild(void* element, unsigned short index) final
    {
        return ModelParams<T>::correctMemoryChild(element, index);
    }

    unsigned int initilalize(ModelSrv::ModelRoot* root, unsigned short from, unsigned short to) override
    {
        const bool direct = effect_ != nullptr && effect_->getLeaves() == this && root != nullptr &&
                            root->isServer() && this->getRoot() != nullptr;
        for (unsigned int i = from; i <= to && i < this->getElementSum(); ++i)
        {
            const auto leaf = static_cast<unsigned short>(i);
            if (direct && this->isUpdate() && !this->isReflect() && this->memory != nullptr &&
                initializeParameter(leaf, root))
                continue;
            const T value = this->spec.initial(leaf);
            this->setToServer(&value, leaf, root, true);
        }
        return ModelSrv::ModelRes_Success;
    }

private:
    T stored(unsigned short leaf) const
    {
        T value;
        std::memcpy(&value, this->memory + static_cast<std::size_t>(leaf) * sizeof(T), sizeof(T));
        return value;
    }

    // One parameter leaf from the family's tables; false for a leaf the tables do not cover (the caller
    // writes it leaf by leaf).
    bool initializeParameter(unsigned short leaf, ModelSrv::ModelRoot* root)
    {
        const EffectFamily& family = effect_->getFamily();
        const unsigned int slot = static_cast<unsigned int>(leaf) - EffectLeaf_FirstParameter;
        if (leaf < EffectLeaf_FirstParameter || slot >= family.parameterCount)
            return false;
        const T type = stored(EffectLeaf_Type);
        const EffectTypeRecord& record = family.types[type < family.typeSum ? type : 0];
        const T preset = stored(EffectLeaf_Preset);
        T value = record.templates[preset < record.templateSum ? preset : 0].values[slot];
        const EffectParameterSpec& definition = record.parameters[slot];
        if (value > definition.maximum)
            value = definition.maximum;
        else if (value < definition.minimum)
            value = definition.minimum;
        alignas(T) unsigned char image[sizeof(T)];
        std::memcpy(image, &value, sizeof(T));
        std::memcpy(this->memory + static_cast<std::size_t>(leaf) * sizeof(T), image, sizeof(T));
        if (definition.sum == 0)
            return true;
        if (this->hasClientSubscribers())
            (void)this->ModelSrv::ModelPart::sendUpdate(image, leaf, root, ModelSrv::SubscriberId_Void);
        else
            (void)this->update(image, leaf);
        return true;
    }

    EffectSpecInterfaceCore* effect_;
};

// EffectNodeBase: an effect block: the family's parameter-table interface and the "param16" leaf
// array over it. Construction writes nothing; initialize sets the codes of the family's initial
// type, and the type-change rules bring Type, Category, Preset and the template values along.
template <typename Interface> class EffectNodeBase : public ModelSrv::ModelNode
{
public:
    class ExceptionalParams : public EffectNodelParams<unsigned short>
    {
    public:
        using EffectNodelParams<unsigned short>::EffectNodelParams;
    };

    EffectNodeBase(ModelSrv::ModelPart* parent, const char* name)
        : ModelSrv::ModelNode(parent, name), spec(), param16(spec, this, "param16")
    {
    }
    ~EffectNodeBase() override = default;

    // Leaf 0 and then leaf 1 to the initial type's codes, through the array's set.
    void initializeCodes(bool force)
    {
        const unsigned short msb = spec.initial(EffectLeaf_Msb);
        const unsigned short lsb = spec.initial(EffectLeaf_Lsb);
        (void)param16.set(msb, EffectLeaf_Msb, force);
        (void)param16.set(lsb, EffectLeaf_Lsb, force);
    }
    void enableUpdate(bool on) { param16.setUpdate(on); }
    void enableReflect(bool on) { param16.setReflect(on); }

    Interface spec;
    ExceptionalParams param16;
};

// BlockNode: one insertion effect unit; lives in ModelSrv::ModelNodeArray<BlockNode, 0u> arrays
// and is addressed by its position.
class CMA_EXPORT BlockNode : public EffectNodeBase<InsertionSpecInterface>
{
public:
    explicit BlockNode(ModelSrv::ModelPart* parent, const char* name = nullptr);
    ~BlockNode() override;
    void initialize(bool force);
};

// The 8-bit tables of the reverb, chorus, master effect and master EQ nodes.
CMA_EXPORT extern const ParamSpecEntry8 effectReverbParam8Spec[2];
CMA_EXPORT extern const ParamSpecEntry8 effectChorusParam8Spec[3];
CMA_EXPORT extern const ParamSpecEntry8 effectMasterParam8Spec[1];
CMA_EXPORT extern const ParamSpecEntry8 masterEqParam8Spec[18];

// ReverbNode, ChorusNode, MasterEffectNode: an effect block plus the block's own 8-bit settings
// ("param8": return, pan, send, switch). initialize sets the "param8" leaves in index order, then
// the codes of the initial type.
class CMA_EXPORT ReverbNode : public EffectNodeBase<ReverbSpecInterface>
{
public:
    ReverbNode(ModelSrv::ModelPart* parent, const char* name);
    ~ReverbNode() override;
    void initialize(bool force);
    void enableUpdate(bool on);
    void enableReflect(bool on);

    ParamSpecInterface<unsigned char, &effectReverbParam8Spec, 2> spec8;
    ModelParams<unsigned char> param8;
};

class CMA_EXPORT ChorusNode : public EffectNodeBase<ChorusSpecInterface>
{
public:
    ChorusNode(ModelSrv::ModelPart* parent, const char* name);
    ~ChorusNode() override;
    void initialize(bool force);
    void enableUpdate(bool on);
    void enableReflect(bool on);

    ParamSpecInterface<unsigned char, &effectChorusParam8Spec, 3> spec8;
    ModelParams<unsigned char> param8;
};

class CMA_EXPORT MasterEffectNode : public EffectNodeBase<MasterEffectSpecInterface>
{
public:
    MasterEffectNode(ModelSrv::ModelPart* parent, const char* name);
    ~MasterEffectNode() override;
    void initialize(bool force);
    void enableUpdate(bool on);
    void enableReflect(bool on);

    ParamSpecInterface<unsigned char, &effectMasterParam8Spec, 1> spec8;
    ModelParams<unsigned char> param8;
};

// ADInsertionNode: the audio-input insertion blocks ("blocks", blockCount insertion blocks).
class CMA_EXPORT ADInsertionNode : public ModelSrv::ModelNode
{
public:
    ADInsertionNode(ModelSrv::ModelPart* parent, const char* name, unsigned short blockCount);
    ~ADInsertionNode() override;
    // Initialises block 0 and then block 1 (those that exist).
    void initialize(bool force);
    void enableUpdate(bool on);
    void enableReflect(bool on);
    BlockNode* block(unsigned short position);
    unsigned short getBlockSum() const { return blockSum; }

    ModelSrv::ModelNodeArray<BlockNode, 0u> blocks;

private:
    unsigned short blockSum;
};

// MasterEqNode: the five-band master EQ ("param8", 18 leaves). While its correction switch is on
// (the default), an "EQ Low Frequency" below 10 written while "EQ Low Shape" is "peak" is stored
// as 10; code that loads stored EQ data switches the correction off around its writes.
class CMA_EXPORT MasterEqNode : public ModelSrv::ModelNode
{
public:
    class CMA_EXPORT ExceptionalParam8 : public ModelParams<unsigned char>
    {
    public:
        using ModelParams<unsigned char>::ModelParams;
        ~ExceptionalParam8() override;
        bool correctMemoryChild(void* element, unsigned short index) override;
        void changeCorrectType(bool on) { correction = on; }
        bool isCorrectType() const { return correction; }

    private:
        bool correction = true;
    };

    MasterEqNode(ModelSrv::ModelPart* parent, const char* name);
    ~MasterEqNode() override;
    void initialize(bool force);
    void enableUpdate(bool on);
    void enableReflect(bool on);

    ParamSpecInterface<unsigned char, &masterEqParam8Spec, 18> spec;
    ExceptionalParam8 param8;
};

} // namespace CMA
