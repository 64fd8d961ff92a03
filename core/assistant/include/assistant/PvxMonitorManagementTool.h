#pragma once

#include <cstdint>

#include "cma/AdditionalModel.h"
#include "cma/cma_export.h"
#include "modelsrv/ModelUpdater.h"

namespace CMA
{

class ADInsertionNode;
class GeneralStateManagementTool;
class InsertionUnitManagementTool;
class MasterEffectNode;
class SendMessageTools;
class VoiceParameterModelMap;

// PvxMonitorManagementTool: the live meters and LED of one modelled effect. It watches one monitor node of
// the additional model ("pvx" "monitor" element 0 or 1): the editor writes there which effect, part and block
// to watch, what to show and whether monitoring is on; the tool queries the tone generator through the send
// tools' bridge, turns the raw answers into meter steps and writes them into "Value 1" and "Value 2".
//
// The models, tools and nodes are not owned and must outlive the tool. The tool subscribes itself to the
// monitor node's "param8" array when built and unsubscribes when destroyed; the array never deletes it.
// Threads: no lock; it runs on the thread that stores into the monitor node and on the refresh caller's
// thread, which the core serialises.
class CMA_EXPORT PvxMonitorManagementTool : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    using MonitorNode = AdditionalParameterModel::PvxNode::MonitorNode;

    PvxMonitorManagementTool(SendMessageTools* sendTools, GeneralStateManagementTool* generalState,
                             InsertionUnitManagementTool* insertionUnits, MonitorNode& monitor,
                             VoiceParameterModelMap& voices, ADInsertionNode* systemAdInsertion,
                             ADInsertionNode* multiAdInsertion, MasterEffectNode* systemMasterEffect,
                             MasterEffectNode* multiMasterEffect, std::uint8_t cycleLimit);
    ~PvxMonitorManagementTool() override;

    using ModelSrv::ModelUpdater<unsigned char>::update;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;

    // The watched effect (0 insertion, 1 master), its unit and block, and the display type it supports (0
    // level meter, 1 gain-reduction meter, 2 LED wah, 3 none). False when the watched part holds no insertion
    // unit.
    bool targetInfo(std::uint8_t& effect, std::uint8_t& unit, std::uint8_t& block, std::uint8_t& type);
    // One query; "Value 1" and "Value 2" take the converted answers. With force a target that does not show
    // the stored type writes zeros, and the values are announced even when unchanged.
    void execMonitoring(bool force);
    // One step of the refresh cycle: every (limit + 1)th step queries, while monitoring is on.
    void execCycleMonitoring();
    // "Switch" := 0 without force.
    void monitoringOff();

    // The meter step of 20 log10(sqrt(raw)) + offset: the first entry of the step table above it (32 when
    // none is); a raw value of 0 gives step 0.
    static std::uint8_t convertMeter(double raw, double offset);
    // The LED step of a raw wah value: the highest step 1..7 whose threshold the value reaches, else 0.
    static std::uint8_t convertLedWah(std::uint16_t raw);

    static const double tblMeterDB[32];
    static const std::uint16_t tblLed[8];

    std::uint8_t storedType() const { return type_; }
    std::uint8_t storedSwitch() const { return switch_; }
    std::uint8_t counter() const { return counter_; }

private:
    void writeValues(std::uint8_t first, std::uint8_t second, bool force);

    SendMessageTools* sendTools_;
    GeneralStateManagementTool* generalState_;
    InsertionUnitManagementTool* insertionUnits_;
    MonitorNode* monitor_;
    VoiceParameterModelMap* voices_;
    ADInsertionNode* systemAdInsertion_;
    ADInsertionNode* multiAdInsertion_;
    MasterEffectNode* systemMasterEffect_;
    MasterEffectNode* multiMasterEffect_;
    std::uint8_t cycleLimit_;
    std::uint8_t counter_ = 0;
    std::uint8_t effect_ = 0;
    std::uint8_t part_ = 0;
    std::uint8_t block_ = 0;
    std::uint8_t type_ = 3;
    std::uint8_t switch_ = 0;
    std::uint8_t outAdjust_ = 0;
    std::uint8_t grAdjust_ = 0;
    std::uint8_t outOffset_ = 0;
    std::uint8_t grOffset_ = 0;
};

} // namespace CMA
