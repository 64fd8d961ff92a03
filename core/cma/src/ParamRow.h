// Row builder for the model tables: arguments in the order the rows are written down (count, minimum,
// maximum, initial), stored in the field order of ParamSpecEntry. The centre of these rows is their minimum;
// nothing in the models reads it.
#pragma once

#include "cma/DisplayStrings.h"
#include "cma/ParamTable.h"

namespace CMA::SpecRow
{

template <typename T>
constexpr ParamSpecEntry<T> row(const char* name, unsigned int count, T minimum, T maximum, T initial,
                                DisplayStrings strings = nullptr)
{
    return ParamSpecEntry<T>{name, count, maximum, minimum, minimum, initial, strings};
}

constexpr ParamSpecEntry<unsigned char> row8(const char* name, unsigned int count, unsigned char minimum,
                                             unsigned char maximum, unsigned char initial,
                                             DisplayStrings strings = nullptr)
{
    return row<unsigned char>(name, count, minimum, maximum, initial, strings);
}

constexpr ParamSpecEntry<unsigned short> row16(const char* name, unsigned int count, unsigned short minimum,
                                               unsigned short maximum, unsigned short initial,
                                               DisplayStrings strings = nullptr)
{
    return row<unsigned short>(name, count, minimum, maximum, initial, strings);
}

// A reserved position: count 0, never initialised nor sent.
constexpr ParamSpecEntry<unsigned char> empty8()
{
    return ParamSpecEntry<unsigned char>{"--", 0, 0, 0, 0, 0, IsntEffectiveStrings};
}

} // namespace CMA::SpecRow
