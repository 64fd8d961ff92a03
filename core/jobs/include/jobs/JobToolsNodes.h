#pragma once
// The nodes the block operations read and write, found without ever indexing past a model, and the ways an
// image is given to each kind of node.

#include <algorithm>

#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "jobs/NodeRecord.h"

namespace CMA::Nodes
{

// "Number of Element" of a voice's common array.
inline constexpr unsigned short elementCountLeaf = 22;

inline MultiParameterModel::CommonNode* multiCommon(MultiParameterModel* multi)
{
    return multi != nullptr ? &multi->common : nullptr;
}
inline ReverbNode* multiReverb(MultiParameterModel* multi)
{
    return multi != nullptr ? &multi->reverb : nullptr;
}
inline ChorusNode* multiChorus(MultiParameterModel* multi)
{
    return multi != nullptr ? &multi->chorus : nullptr;
}
inline ADInsertionNode* multiInsertion(MultiParameterModel* multi)
{
    return multi != nullptr ? &multi->adInsertion : nullptr;
}
inline MasterEqNode* multiMasterEq(MultiParameterModel* multi)
{
    return multi != nullptr ? &multi->masterEq : nullptr;
}
inline MasterEffectNode* multiMasterEffect(MultiParameterModel* multi)
{
    return multi != nullptr ? &multi->masterEffect : nullptr;
}
inline MultiParameterModel::PartNode* multiPart(MultiParameterModel* multi, unsigned int part)
{
    return multi != nullptr && part < multi->getPartSum() ? multi->part(static_cast<unsigned short>(part))
                                                          : nullptr;
}
inline MultiParameterModel::AudioInputPartNode* audioInputPart(MultiParameterModel* multi, unsigned int index)
{
    return multi != nullptr && index < multi->getAudioInputPartSum()
               ? multi->audioInputPart(static_cast<unsigned short>(index))
               : nullptr;
}
inline ArpeggioParameterModel::PartNode* arpeggioPart(ArpeggioParameterModel* arpeggio, unsigned int part)
{
    return arpeggio != nullptr && part < ArpeggioParameterModel::partSum
               ? &arpeggio->part(static_cast<unsigned short>(part))
               : nullptr;
}

// The number of element records a voice block carries: "Number of Element", but never more elements than
// the model has.
inline unsigned short elementCount(VoiceParameterModel& voice)
{
    const unsigned char stated = Record::get(voice.common.param8, elementCountLeaf);
    return std::min<unsigned short>(stated, voice.elements.getElementCount());
}

// A plain node takes the image as it is; a missing node takes nothing.
inline bool loadPlain(ContSrv::Data& data, unsigned int image, unsigned int length, ModelSrv::ModelPart* node)
{
    if (node == nullptr)
        return false;
    Record::apply(data, image, length, *node);
    return true;
}

// An effect block: the stored type does not re-initialise the stored parameters; afterwards the parameter
// array announces itself afresh to the model's mirrors.
template <class Node>
bool loadEffect(ContSrv::Data& data, unsigned int image, unsigned int length, Node* node)
{
    if (node == nullptr)
        return false;
    node->spec.enableInitAtChangeType(false);
    Record::apply(data, image, length, *node);
    node->spec.enableInitAtChangeType(true);
    (void)node->param16.sendInitialize(node->getRoot());
    return true;
}

// The multi's insertion node: the same for both insertion units.
inline bool loadInsertion(ContSrv::Data& data, unsigned int image, unsigned int length, ADInsertionNode* node)
{
    if (node == nullptr)
        return false;
    BlockNode* units[2] = {node->block(0), node->block(1)};
    for (BlockNode* unit : units)
    {
        if (unit != nullptr)
            unit->spec.enableInitAtChangeType(false);
    }
    Record::apply(data, image, length, *node);
    for (BlockNode* unit : units)
    {
        if (unit != nullptr)
            unit->spec.enableInitAtChangeType(true);
    }
    for (BlockNode* unit : units)
    {
        if (unit != nullptr)
            (void)unit->param16.sendInitialize(unit->getRoot());
    }
    return true;
}

// The master EQ keeps the stored frequencies as they are.
inline bool loadMasterEq(ContSrv::Data& data, unsigned int image, unsigned int length, MasterEqNode* node)
{
    if (node == nullptr)
        return false;
    node->param8.changeCorrectType(false);
    Record::apply(data, image, length, *node);
    node->param8.changeCorrectType(true);
    return true;
}

// A voice's insertion node: its own effect array and units A and B.
inline bool loadVoiceInsertion(ContSrv::Data& data, unsigned int image, unsigned int length,
                               VoiceParameterModel::InsertionNode& node)
{
    BlockNode* units[2] = {node.block(0), node.block(1)};
    for (BlockNode* unit : units)
    {
        if (unit != nullptr)
            unit->spec.enableInitAtChangeType(false);
    }
    node.spec16.enableInitAtChangeType(false);
    Record::apply(data, image, length, node);
    for (BlockNode* unit : units)
    {
        if (unit != nullptr)
            unit->spec.enableInitAtChangeType(true);
    }
    node.spec16.enableInitAtChangeType(true);
    for (BlockNode* unit : units)
    {
        if (unit != nullptr)
            (void)unit->param16.sendInitialize(unit->getRoot());
    }
    (void)node.param16.sendInitialize(node.getRoot());
    return true;
}

// An element keeps its stored break points in the order they were stored.
inline bool loadElement(ContSrv::Data& data, unsigned int image, unsigned int length,
                        VoiceParameterModel::ElementNode* node)
{
    if (node == nullptr)
        return false;
    node->param8.changeCorrectType(false);
    Record::apply(data, image, length, *node);
    node->param8.changeCorrectType(true);
    return true;
}

} // namespace CMA::Nodes
