#pragma once
// Node setters shared by the performance, multi and system conversions (one structure onto one node).
// Leaves are set through the nodes' own range correction; the setters report nothing.
#include "ForeignStructure.h"
#include "cma/EffectNode.h"
#include "cma/MultiModel.h"

namespace ContSrv::MultiSetters
{

// Older master EQ (20 bytes: five bands of gain, frequency, Q, shape; the mid and high-mid shapes unread).
void setOlderMasterEq(CMA::MasterEqNode& eq, const ForeignStructure& s);
// Sibling master EQ (20 bytes: leaf k from byte k, k = 0-17).
void setSiblingMasterEq(CMA::MasterEqNode& eq, const ForeignStructure& s);
// Sibling master effect (48 bytes: type words at 0 and 2, parameters from 8, switch at 44).
void setSiblingMasterEffect(CMA::MasterEffectNode& effect, const ForeignStructure& s);

// Older part (58 bytes) onto a multi part node, with the caller's insertion and part switches.
void setOlderMultiPart(CMA::MultiParameterModel::PartNode& part, const ForeignStructure& s,
                       bool insertionSwitch, bool partSwitch);
// Older audio input part (8 bytes) onto a multi audio input part node.
void setOlderMultiAudioPart(CMA::MultiParameterModel::AudioInputPartNode& part, const ForeignStructure& s,
                            bool insertionSwitch);

} // namespace ContSrv::MultiSetters
