#pragma once

#include "cma/CustomModelRoot.h"
#include "cma/ModelParams.h"
#include "cma/ParamTable.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeArray.h"

namespace CMA
{

// The size of a master model: its zone count.
struct MasterModelSpec
{
    unsigned short zoneSum;
};

CMA_EXPORT extern const ParamSpecEntry8 masterCommonParam8Spec[8];
CMA_EXPORT extern const ParamSpecEntry8 masterZoneParam8Spec[33];
// The selectable values of "Mode Change": voice, performance, multi.
CMA_EXPORT extern const unsigned char masterCommonModeChangeValueTable[3];

// MasterParameterModel: one master memory: "common" (name, mode, bank and program, zone and knob
// settings) and "zone", the zones with their transmit channel, switches, transpose, limits, volume,
// pan, bank, program and transmit switches. After initialisation only zone 0 sends to MIDI and to
// the tone generator. "Mode Change" takes only the values of its list; any other value is refused.
//
// Ownership: the model owns its tree. Threads: no lock (one writer at a time).
class CMA_EXPORT MasterParameterModel : public CustomModelRoot
{
public:
    class CMA_EXPORT CommonNode : public ModelSrv::ModelNode
    {
    public:
        // The common table with "Mode Change" answered from its value list.
        class CMA_EXPORT Param8SpecInterface
            : public ParamSpecInterface<unsigned char, &masterCommonParam8Spec, 8>
        {
        public:
            using Leaves = ModelSrv::ModelParameters<unsigned char>;
            unsigned int sum(unsigned short index) override;
            unsigned char valueFromIndex(unsigned short index, unsigned int position) override;
            unsigned int indexFromValue(unsigned short index, const unsigned char& value) override;
            bool correct(Leaves& leaves, unsigned short index, unsigned char& value) override;
            unsigned char increase(Leaves& leaves, unsigned short index, unsigned char& value) override;
            unsigned char decrease(Leaves& leaves, unsigned short index, unsigned char& value) override;
        };

        CommonNode(ModelSrv::ModelPart* parent, const char* name);
        ~CommonNode() override;
        void initialize(bool force);

        ModelLeafStr<21> nameLeaf;
        Param8SpecInterface spec8;
        ModelParams<unsigned char> param8;
    };

    class CMA_EXPORT ZoneNode : public ModelSrv::ModelNode
    {
    public:
        // Zone settings whose switches start on only in zone 0.
        class CMA_EXPORT ExceptionalParam8 : public ModelParams<unsigned char>
        {
        public:
            using ModelParams<unsigned char>::ModelParams;
            ~ExceptionalParam8() override;
            unsigned char initial() override;
        };

        ZoneNode(ModelSrv::ModelPart* parent, const char* name);
        ~ZoneNode() override;
        void initialize(bool force);

        ParamSpecInterface<unsigned char, &masterZoneParam8Spec, 33> spec8;
        ExceptionalParam8 param8;
    };

    MasterParameterModel(EvtSrv::EventPortManager* manager, const MasterModelSpec& spec);
    ~MasterParameterModel() override;

    void initialize(bool force);
    void enableReflect(bool on);
    void enableUpdate(bool on);
    unsigned short getZoneSum() const { return zoneSum; }
    ZoneNode& zoneNode(unsigned short z) { return zone[z]; }

    CommonNode common;
    ModelSrv::ModelNodeArray<ZoneNode, 0> zone;

private:
    unsigned short zoneSum;
};

} // namespace CMA
