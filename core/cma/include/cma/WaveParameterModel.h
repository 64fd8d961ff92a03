#pragma once

#include "cma/CustomModelRoot.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeArray.h"

namespace CMA
{

// The size of a waveform model: parts, elements per part, keybanks per element.
struct WaveformModelSpec
{
    unsigned short partSum;
    unsigned short elementSum;
    unsigned short keybankSum;
};

CMA_EXPORT extern const ParamSpecEntry16 waveCommonParam16Spec[2];
CMA_EXPORT extern const ParamSpecEntry8 waveKeybankParam8Spec[19];
CMA_EXPORT extern const ParamSpecEntry16 waveKeybankParam16Spec[6];
CMA_EXPORT extern const ParamSpecEntry32 waveKeybankParam32Spec[9];

// WaveParameterModel: the waveform memory of the instrument: per part and element the common values
// of the element's waveform ("common"/"param16") and per keybank its note and velocity range,
// level, pan, tuning, format, loop and address values ("param8", "param16", "param32"), plus the
// three selector leaves "currentPart", "currentElement", "currentKeybank" that the waveform updaters
// read to address their commands. The selectors take any value of their width.
//
// No operation applies the rows' initial values: the values change only when something sets them.
// Ownership: the model owns its whole tree. Threads: no lock (one writer at a time).
class CMA_EXPORT WaveParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT PartNode : public ModelSrv::ModelNode
    {
    public:
        class CMA_EXPORT ElementNode : public ModelSrv::ModelNode
        {
        public:
            class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
            {
            public:
                CommonNode(ModelSrv::ModelPart* parent, const char* name);
                ~CommonNode() override;
                ParamSpecInterface<unsigned short, &waveCommonParam16Spec, 2> spec16;
                ModelParams<unsigned short> param16;
            };
            class CMA_EXPORT KeybankNode : public ModelSrv::ModelNode
            {
            public:
                KeybankNode(ModelSrv::ModelPart* parent, const char* name);
                ~KeybankNode() override;
                ParamSpecInterface<unsigned char, &waveKeybankParam8Spec, 19> spec8;
                ParamSpecInterface<unsigned short, &waveKeybankParam16Spec, 6> spec16;
                ParamSpecInterface<unsigned int, &waveKeybankParam32Spec, 9> spec32;
                ModelParams<unsigned char> param8;
                ModelParams<unsigned short> param16;
                ModelParams<unsigned int> param32;
            };

            ElementNode(ModelSrv::ModelPart* parent, const char* name, unsigned short keybankSum);
            ~ElementNode() override;
            CommonNode common;
            ModelSrv::ModelNodeArray<KeybankNode, 0> keybanks;
        };

        class CMA_EXPORT ElementNodeArray : public ModelSrv::ModelNode
        {
        public:
            ElementNodeArray(ModelSrv::ModelPart* parent, const char* name, unsigned short elementSum,
                             unsigned short keybankSum);
            ~ElementNodeArray() override;
            ElementNode* element(unsigned short e);
            unsigned short count() const { return elementSum; }

        private:
            ElementNode* nodes;
            unsigned short elementSum;
        };

        PartNode(ModelSrv::ModelPart* parent, const char* name, unsigned short elementSum,
                 unsigned short keybankSum);
        ~PartNode() override;
        ElementNodeArray elements;
    };

    class CMA_EXPORT PartNodeArray : public ModelSrv::ModelNode
    {
    public:
        PartNodeArray(ModelSrv::ModelPart* parent, const char* name, const WaveformModelSpec& spec);
        ~PartNodeArray() override;
        PartNode* part(unsigned short p);
        unsigned short count() const { return partSum; }

    private:
        PartNode* nodes;
        unsigned short partSum;
    };

    WaveParameterModel(EvtSrv::EventPortManager* manager, const WaveformModelSpec& spec);
    ~WaveParameterModel() override;

    unsigned short getPartSum() const { return partSum; }
    unsigned short getElementSum() override { return elementSum; }
    unsigned short getKeybankSum() const { return keybankSum; }

    unsigned char getCurrentPart();
    unsigned char getCurrentElement();
    unsigned short getCurrentKeybank();
    unsigned int setCurrentPart(unsigned short part);
    unsigned int setCurrentElement(unsigned short element);
    unsigned int setCurrentKeybank(unsigned short keybank);

    // Keeps every value as it is.
    void initialize();
    void enableUpdate(bool on);
    void enableReflect(bool on);

    // The element of a part (null when out of range) and one of its keybanks.
    PartNode::ElementNode* element(unsigned short part, unsigned short element);
    PartNode::ElementNode::KeybankNode* keybank(unsigned short part, unsigned short element,
                                                unsigned short keybank);

    PartNodeArray parts;
    ModelSrv::ModelLeaf<unsigned char> currentPart;
    ModelSrv::ModelLeaf<unsigned char> currentElement;
    ModelSrv::ModelLeaf<unsigned short> currentKeybank;

private:
    template <typename F> void forEachElement(F&& f);

    unsigned short partSum;
    unsigned short elementSum;
    unsigned short keybankSum;
};

} // namespace CMA
