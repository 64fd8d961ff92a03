// The initialise pattern every model node follows: each leaf of an array, in index order, becomes the current
// index, takes the array's initial value for it and is written with the given force.
#pragma once

#include "cma/ModelParams.h"

namespace CMA::NodeInit
{

template <typename T>
void initializeLeaves(ModelParams<T>& params, bool force, unsigned short first = 0,
                      unsigned short end = 0xFFFF)
{
    const unsigned short count = params.getElementSum();
    const unsigned short last = end < count ? end : count;
    for (unsigned short i = first; i < last; ++i)
    {
        params.currentElement = i;
        const T value = params.initial();
        (void)params.set(value, i, force);
    }
}

// Reads one leaf; answers the fallback when the array holds no value yet.
template <typename T> T read(ModelSrv::ModelParameters<T>& params, unsigned short index, T fallback = 0)
{
    T value = fallback;
    if (params.get(value, index, false) != ModelSrv::ModelRes_Success)
    {
        return fallback;
    }
    return value;
}

// Writes a whole text leaf in one write: the text, cut to the leaf, padded with zero bytes.
template <typename Leaf, unsigned int N> void writeText(Leaf& leaf, const char* text, bool force)
{
    char buffer[N] = {};
    for (unsigned int i = 0; i + 1 < N && text[i] != '\0'; ++i)
    {
        buffer[i] = text[i];
    }
    (void)leaf.setToServer(buffer, ModelSrv::ModelPartIndex_All, leaf.getRoot(), force);
}

} // namespace CMA::NodeInit
