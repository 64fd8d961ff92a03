#pragma once
// Which leaves of an effect block reach the updaters when the block is sent again.

#include <cstdint>

#include "cma/EffectNode.h"
#include "modelsrv/ModelDefs.h"

namespace CMA
{

// The leaves 0 .. count - 1 (at most 64) of an effect block that the block's current type lets reach the
// updaters, one bit each, as the block's table answers isEnableUpdate leaf by leaf: the heading leaves
// always, a parameter slot when the type gives it a range. Sending a block again stores nothing, so its type,
// and with it every answer, stays the same throughout: the type is looked up once instead of once for every
// leaf.
inline std::uint64_t effectLeavesSent(EffectSpecInterfaceCore& spec, unsigned short count)
{
    const EffectFamily& family = spec.getFamily();
    unsigned short type = 0;
    if (EffectSpecInterfaceCore::Leaves* leaves = spec.getLeaves())
        if (leaves->get(type, EffectLeaf_Type, false) != ModelSrv::ModelRes_Success)
            type = 0;
    if (type >= family.typeSum)
        type = 0;
    const EffectParameterSpec* slots = family.types[type].parameters;
    const unsigned short limit = count < 64 ? count : 64;
    std::uint64_t sent = 0;
    for (unsigned short k = 0; k < limit && k <= EffectLeaf_Preset; ++k)
        sent |= std::uint64_t{1} << k;
    for (unsigned short k = EffectLeaf_FirstParameter; k < limit; ++k)
    {
        const unsigned int slot = k - EffectLeaf_FirstParameter;
        if (slot >= family.parameterCount)
            break;
        if (slots[slot].sum != 0)
            sent |= std::uint64_t{1} << k;
    }
    return sent;
}

} // namespace CMA
