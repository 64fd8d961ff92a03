#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "cma/CustomModelRoot.h"
#include "cma/EffectNode.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/VoiceModelTables.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNodeArray.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{

struct ElementRecordSink;
class ElementRecordSource;

// The voice model's size: parts (read by the map), insertion blocks per voice, element nodes per voice.
struct VoiceModelSpec
{
    unsigned short partSum;
    unsigned short insertionBlockSum;
    unsigned short elementSum;
};

// ParamSpecTableInterface: serves one of a pair of tables (normal voice first, drum voice second), chosen at
// every call from the value of a type-source leaf (0 normal, 1 drum; anything else or no source: normal).
// Rows with count 0 do not exist in that kind of voice: they are never initialised and never announced.
template <typename T, const ParamSpecEntry<T>* const* Pair, unsigned short N>
class ParamSpecTableInterface : public ModelSrv::ParameterSpecInterface<T>
{
public:
    using Leaves = ModelSrv::ModelParameters<T>;

    virtual void initTypeBase(ModelSrv::ModelLeafBase<unsigned char>* source) { typeSource_ = source; }
    // Asked several times for every leaf a voice reads or writes: the type leaf's stored byte is read where
    // it lies, as an unforced get reads it (the leaf stands in the same tree as these leaves, so it has
    // memory exactly while the tree has its root).
    unsigned char getTypeIndx() { return typeOf(typeByte()); }
    // Where the type leaf keeps its byte (null while it has no memory): a caller that asks about many leaves
    // in a row looks it up once and reads the type through typeOf before each leaf.
    const unsigned char* typeByte()
    {
        if (typeSource_ == nullptr)
        {
            return nullptr;
        }
        return static_cast<const unsigned char*>(typeSource_->getMemory(ModelSrv::ModelPartIndex_All));
    }
    static unsigned char typeOf(const unsigned char* stored)
    {
        if (stored == nullptr)
        {
            return 0;
        }
        return *stored < 2 ? *stored : 0;
    }

    const ParamSpecEntry<T>& row(unsigned short index) { return rowOf(getTypeIndx(), index); }
    static const ParamSpecEntry<T>& rowOf(unsigned char type, unsigned short index)
    {
        return Pair[type][index < N ? index : 0];
    }
    // isEnableUpdate of a leaf index under a given type.
    static bool isEnabledOf(unsigned char type, unsigned short index)
    {
        return index < N && rowOf(type, index).sum != 0;
    }

    void init(Leaves*) override {}
    bool changeType(T&, unsigned short, Leaves*) override { return false; }
    unsigned short changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(unsigned short) override { return false; }
    void enableInitAtChangeType(bool) override {}
    unsigned int currentType() override { return 0; }
    unsigned int typeSum() override { return 2; }
    const char* typeName(unsigned short, unsigned char) override { return ""; }
    unsigned int currentInitial() override { return 0; }
    unsigned int initialSum() override { return 0; }
    const char* initialName(unsigned short, unsigned char) override { return ""; }
    unsigned short parameterSum() override { return N; }
    const char* parameterName(unsigned short index, unsigned char) override { return row(index).name; }
    unsigned int sum(unsigned short index) override { return row(index).sum; }
    T initial(unsigned short index) override { return row(index).initial; }
    T maximum(unsigned short index) override { return row(index).maximum; }
    T minimum(unsigned short index) override { return row(index).minimum; }
    T center(unsigned short index) override { return row(index).center; }
    bool isNeedConvertName(unsigned short index) override { return !row(index).strings.empty(); }
    const char* nameFromIndex(unsigned short index, unsigned char, unsigned char,
                              unsigned int position) override
    {
        return row(index).strings.at(static_cast<unsigned long long>(this->minimum(index)) + position);
    }
    const char* nameFromValue(unsigned short index, unsigned char selector, unsigned char format,
                              const T& value) override
    {
        return this->nameFromIndex(index, selector, format, this->indexFromValue(index, value));
    }
    bool isEnableUpdate(unsigned short index) override
    {
        if (index == ModelSrv::ModelPartIndex_All)
        {
            return true;
        }
        if (index == ModelSrv::ModelPartIndex_Void || index >= N)
        {
            return false;
        }
        return isEnabledOf(getTypeIndx(), index);
    }
    unsigned int indexFromValue(unsigned short index, const T& value) override
    {
        return static_cast<unsigned int>(value) - static_cast<unsigned int>(this->minimum(index));
    }
    T valueFromIndex(unsigned short index, unsigned int position) override
    {
        return static_cast<T>(static_cast<unsigned int>(this->minimum(index)) + position);
    }

private:
    ModelSrv::ModelLeafBase<unsigned char>* typeSource_ = nullptr;
};

// Common "param8": the sub-category follows the main category; controller-set sources and destinations take
// listed values only (the drum destinations skip 33..64).
class CMA_EXPORT CommonParam8SpecInterface final
    : public ParamSpecTableInterface<unsigned char, voiceCommonParam8SpecTable, voiceCommonParam8Count>
{
public:
    void init(Leaves* leaves) override { leaves_ = leaves; }
    unsigned int sum(unsigned short index) override;
    unsigned char maximum(unsigned short index) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    // correct under a given voice type (0 normal, 1 drum).
    bool correctOf(unsigned char type, unsigned short index, unsigned char& value);
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;

private:
    Leaves* leaves_ = nullptr;
};

// Element "param8": output select and filter type take listed values only; short names on request.
class CMA_EXPORT ElementParam8SpecInterface final
    : public ParamSpecTableInterface<unsigned char, voiceElementParam8SpecTable, voiceElementParam8Count>
{
public:
    unsigned int sum(unsigned short index) override;
    const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                              unsigned int position) override;
    unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
    unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
    bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
    // correct under a given voice type (0 normal, 1 drum).
    bool correctOf(unsigned char type, unsigned short index, unsigned char& value);
    unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
    unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;
};

using ElementParam16SpecInterface =
    ParamSpecTableInterface<unsigned short, voiceElementParam16SpecTable, voiceElementParam16Count>;
using InsertionParam8SpecInterface =
    ParamSpecTableInterface<unsigned char, effectInsertionParam8ParameterSpec, effectInsertionParam8Count>;
using AuditionParam8SpecInterface =
    ParamSpecTableInterface<unsigned char, voiceAuditionParam8SpecTable, voiceAuditionParam8Count>;
using AuditionParam16SpecInterface =
    ParamSpecTableInterface<unsigned short, voiceAuditionParam16SpecTable, voiceAuditionParam16Count>;

// VoiceParameterModel: the voice memory of one part: common settings and name, the voice's insertion effects,
// the elements (8 usable by a normal voice, one per drum key in a drum voice) and the audition settings. The
// common "type" leaf (0 normal, 1 drum) decides which half of every table pair the leaves read; changing it
// converts no stored value.
//
// Ownership: built by the core model server (through the map), the jobs, the content converter; the model
// owns its nodes, each node its spec interfaces. The model is built unstarted; its owner starts it. Threads:
// no lock; callers must not change one voice from two threads at once. Failures: refused values (unlisted
// controller set, output select or filter type values, drum destinations 33..64) are dropped and the leaf
// keeps its value; other out-of-range values are clamped.
class CMA_EXPORT VoiceParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
    {
    public:
        CommonNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonNode() override;
        void initialize(unsigned char type, bool force);

        ModelLeafStr<21> name;
        ModelSrv::ModelLeafLimit<unsigned char, 0, 1> type;
        CommonParam8SpecInterface spec;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT InsertionNode : public ModelSrv::ModelNode
    {
    public:
        InsertionNode(ModelSrv::ModelPart* parent, const char* name, unsigned short blockSum);
        ~InsertionNode() override;
        void initialize(bool force);
        BlockNode* block(unsigned short position) { return blocks.getElement(position); }

        InsertionParam8SpecInterface spec8;
        ModelParams<unsigned char> param8;
        InsertionLSpecInterface spec16;
        EffectNodelParams<unsigned short> param16;
        ModelSrv::ModelNodeArray<BlockNode, 0u> blocks;
    };

    class ElementNodeArray;

    class CMA_EXPORT ElementNode : public ModelSrv::ModelNode
    {
    public:
        // Element parameters. While the correction switch is on, the level and filter scaling break points
        // stay strictly ascending; the EQ low frequency always stays inside the range of the current EQ type.
        //
        // An element writes some 140 leaves in a row whenever a voice is initialised, recalled or received:
        // this array and its table are final, so a write answers the correction, the table's questions and
        // the announcement without a virtual call, in the same order and with the same results as any
        // other parameter array.
        //
        // A whole element (every leaf of the array in index order: initialised by writeInitial, read raw as
        // one image by deserialize) is written leaf after leaf exactly as that many single writes would write
        // it: each leaf is corrected, stored when it differs or is forced and announced to the updaters
        // before the next leaf's value is taken, since updaters read the leaves written before theirs. What
        // cannot change between two leaves (the tree's root and role, the array's memory, where the voice
        // type is kept) is looked up once for the element; what only a call out of the loop can change (the
        // voice type, the switches, the correction, who hears which leaf, the record sink's flags) once and
        // again after each such call.
        class CMA_EXPORT ExceptionalParam8 final : public ModelParams<unsigned char>
        {
        public:
            ExceptionalParam8(ElementParam8SpecInterface& spec, ElementNode& element, const char* name);
            ~ExceptionalParam8() override;
            bool correctMemoryChild(void* element, unsigned short index) override;
            unsigned char initial() override;
            unsigned int set(const unsigned char& value, unsigned short index, bool force) override;
            unsigned int deserialize(const void* buffer, unsigned short index, ModelSrv::ModelRoot* root,
                                     bool force) override;
            using ModelParams<unsigned char>::deserialize;
            void changeCorrectType(bool on) { correction_ = on; }
            bool isCorrectType() const { return correction_; }

            // Writes every leaf its initial value (as initial() answers it with the leaf as current index),
            // in index order, with the given force; the leaf `kept` (none by default) is written with the
            // value it holds instead. Each leaf becomes the current index as it is written.
            void writeInitial(bool force, unsigned short kept = ModelSrv::ModelPartIndex_Void);

            // The send updater that takes this element's tone-generator records during a bulk (see
            // cma/ElementRecords.h); null: none. Its owner sets it while the updater is subscribed here and
            // clears it before the updater leaves.
            void setRecordSource(ElementRecordSource* source) { recordSource_ = source; }
            ElementRecordSource* recordSource() const { return recordSource_; }

        private:
            bool correctLeaf(unsigned char type, unsigned char& value, unsigned short index);
            unsigned char initialOf(unsigned char type, unsigned short index);
            struct Route;
            // What the loop keeps from leaf `from` on.
            Route route(const unsigned char* typeAt, bool viaSwitches, const ElementRecordSink& sink,
                        const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater, unsigned short from);
            template <bool Initial>
            void writeWhole(const unsigned char* bytes, bool force, unsigned short kept,
                            ModelSrv::ModelRoot* root);
            // Asks the record source for its sink; answers the updater the sink stands for, or null.
            const ModelSrv::ModelUpdater<unsigned char>* takeRecordSink(ElementRecordSink& sink);
            // Tells leaf `index` to the updaters from list position `from` on, each that hears it.
            void tellUpdaters(unsigned char value, unsigned short index, std::size_t from,
                              const ElementRecordSink& sink,
                              const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater);
            void workOutHearing(const ModelSrv::ModelUpdater<unsigned char>* sinkUpdater);

            // Who hears which leaf, worked out from the updater list (at updaterListVersion `version`) for
            // the whole-element roads: the leaves some updater other than the record sink's hears (every leaf
            // while one of them names none), and where the sink's updater stands when it hears every leaf.
            struct Hearing
            {
                static constexpr unsigned short Words = 3;
                static constexpr std::size_t NoSink = ~std::size_t{0};
                unsigned int version = ~0u;
                const ModelSrv::ModelUpdater<unsigned char>* sink = nullptr;
                std::size_t sinkAt = NoSink;
                bool everyLeaf = true;
                std::uint64_t named[Words] = {};
            };

            ElementParam8SpecInterface& table_;
            ElementNode& element_;
            ElementRecordSource* recordSource_ = nullptr;
            Hearing hearing_;
            bool correction_ = true;
        };

        ElementNode(ElementNodeArray& array, ElementParam8SpecInterface& spec8,
                    ElementParam16SpecInterface& spec16);
        ~ElementNode() override;
        void initialize(bool force);

        ExceptionalParam8 param8;
        ModelParams<unsigned short> param16;
    };

    class CMA_EXPORT ElementNodeArray : public ModelSrv::ModelNode
    {
    public:
        ElementNodeArray(ModelSrv::ModelPart* parent, const char* name, unsigned short elementSum);
        ~ElementNodeArray() override;
        ElementNode* element(unsigned short position)
        {
            return position < nodes_.size() ? nodes_[position].get() : nullptr;
        }
        unsigned short getElementCount() const { return static_cast<unsigned short>(nodes_.size()); }

        ElementParam8SpecInterface spec8;
        ElementParam16SpecInterface spec16;

    private:
        std::vector<std::unique_ptr<ElementNode>> nodes_;
    };

    class CMA_EXPORT AuditionNode : public ModelSrv::ModelNode
    {
    public:
        AuditionNode(ModelSrv::ModelPart* parent, const char* name);
        ~AuditionNode() override;
        void initialize(unsigned char type, bool force);

        AuditionParam8SpecInterface spec8;
        ModelParams<unsigned char> param8;
        AuditionParam16SpecInterface spec16;
        ModelParams<unsigned short> param16;
    };

    VoiceParameterModel(EvtSrv::EventPortManager* manager, unsigned short partNumber,
                        const VoiceModelSpec& spec);
    ~VoiceParameterModel() override;

    // Resets the voice to the initial normal voice (type 0) or the initial drum voice (any other type).
    void initialize(unsigned char type, bool force);
    void initialize(unsigned char type) { initialize(type, false); }
    void enableUpdate(bool on);
    void enableReflect(bool on);
    // Writes the initial value of every leaf of the element nodes past the eighth, under the table of the
    // current type, into the memory of a started server model, announcing nothing. A model starts with zeroed
    // memory, outside the range of many element rows, and a normal voice never writes its elements 9 to 73:
    // the map fills them in the voices it starts, so that a normal voice read from the model and written back
    // is the same voice and tells the instrument nothing.
    void fillElementMemory();
    // The elements a normal voice has.
    static constexpr unsigned short normalElementSum = 8;

    unsigned short getElementSum() override { return elementSum_; }
    unsigned short getPartNumber() const { return partNumber_; }
    unsigned short getInsBlockSum() const { return insertionBlockSum_; }
    // 0 normal voice, 1 drum voice.
    unsigned char voiceType();
    ElementNode* element(unsigned short position) { return elements.element(position); }

    CommonNode common;
    InsertionNode insertion;
    ElementNodeArray elements;
    AuditionNode audition;

private:
    unsigned short partNumber_;
    unsigned short elementSum_;
    unsigned short insertionBlockSum_;
};

// Model names of the sixteen part voices ("Model_VoiceParameterPart1" .. "Model_VoiceParameterPart16").
CMA_EXPORT extern const char* const voiceParameterModelsName[16];

// VoiceParameterModelMap: one voice model per part, owned by the map. Built with models for every part, or
// empty for models made on first use. The metronome voice is entered under part number 16 by its builder.
// Every model the map starts has its elements past the eighth filled with initial values (fillElementMemory).
//
// Threads: no lock; the core's threads must not use one map from two threads at once.
class CMA_EXPORT VoiceParameterModelMap
{
public:
    static constexpr unsigned short metronomePart = 16;

    VoiceParameterModelMap(EvtSrv::EventPortManager* manager, const VoiceModelSpec& spec, bool build);
    ~VoiceParameterModelMap();
    VoiceParameterModelMap(const VoiceParameterModelMap&) = delete;
    VoiceParameterModelMap& operator=(const VoiceParameterModelMap&) = delete;

    // The model of a part; a part without one gets a new, started model. Part numbers below the part count
    // and the metronome's part number are valid; any other number answers null and builds nothing.
    VoiceParameterModel* parts(unsigned short part);
    // Enters a model built elsewhere (the metronome voice) under a part number; the map takes it over. A part
    // that already has a model keeps it and the entered one is refused (false, not taken).
    bool insertPart(unsigned short part, VoiceParameterModel* model);

    unsigned short getPartSum() const { return partSum_; }
    unsigned short getElementSum() const { return elementSum_; }
    unsigned short getInsBlockSum() const { return insertionBlockSum_; }

    void startAsServer(const char* const* names, bool dynamic);
    void startAsLocalServer(const char* const* names, bool dynamic);
    void start();
    void initialize();

private:
    template <class Action> void forEachPart(Action action);

    std::map<unsigned short, VoiceParameterModel*> models_;
    EvtSrv::EventPortManager* manager_;
    unsigned short partSum_;
    unsigned short elementSum_;
    unsigned short insertionBlockSum_;
};

} // namespace CMA
