#pragma once
// Rows of the parameter tables and the interface that serves a plain table to a leaf array.

#include <cstddef>
#include <type_traits>

#include "cma/cma_export.h"
#include "modelsrv/ModelParameters.h"

namespace CMA
{

// DisplayStrings: the display texts of a row together with the number of texts the array holds.
// Rows are written with the array itself ({..., PanValueStrings}) or nullptr for a numeric row; the
// array's declared size travels along, so a lookup past the end of a short array answers an empty
// text instead of reading outside it. A bare pointer carries no size: its row must cover its range.
struct DisplayStrings
{
    const char* const* texts = nullptr;
    unsigned int count = 0;

    constexpr DisplayStrings() = default;
    constexpr DisplayStrings(std::nullptr_t) {}
    template <std::size_t N>
    constexpr DisplayStrings(const char* const (&array)[N])
        : texts(array), count(static_cast<unsigned int>(N))
    {
    }
    template <std::size_t N>
    constexpr DisplayStrings(const char* (&array)[N]) : texts(array), count(static_cast<unsigned int>(N))
    {
    }
    template <typename P>
    requires std::is_same_v<P, const char* const*> || std::is_same_v<P, const char**>
    constexpr DisplayStrings(P pointer) : texts(pointer), count(0xFFFFFFFFu) {}

    constexpr bool empty() const { return texts == nullptr; }
    // The text at a value; the empty text where the array holds none.
    constexpr const char* at(unsigned long long value) const
    {
        if (texts == nullptr || value >= count || texts[value] == nullptr)
            return "";
        return texts[value];
    }
};

// ParamSpecEntry: one row of a parameter table, in the width T of its leaf array. count is the
// number of values (maximum - minimum + 1, or all bits set for a full 32-bit range; 0 for a
// reserved row). The display texts are indexed by the value itself.
template <typename T> struct ParamSpecEntry
{
    const char* name;
    unsigned int sum;
    T maximum;
    T minimum;
    T center;
    T initial;
    DisplayStrings strings;
};

using ParamSpecEntry8 = ParamSpecEntry<unsigned char>;
using ParamSpecEntry16 = ParamSpecEntry<unsigned short>;
using ParamSpecEntry32 = ParamSpecEntry<unsigned int>;

// ParamSpecInterface: serves the first N rows of a constant table (Table is the address of the
// table array) to one leaf array. It holds no data; the node that owns the leaf array keeps it by
// value and hands it to the array's constructor. Stateless, so any thread may read it; the leaf
// array it serves is not thread-safe (see ModelParams).
template <typename T, auto Table, unsigned short N>
class ParamSpecInterface : public ModelSrv::ParameterSpecInterface<T>
{
public:
    using Leaves = ModelSrv::ModelParameters<T>;

    static const ParamSpecEntry<T>& row(unsigned short index) { return (*Table)[index < N ? index : 0]; }

    void init(Leaves*) override {}
    bool changeType(T&, unsigned short, Leaves*) override { return false; }
    unsigned short changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(unsigned short) override { return false; }
    void enableInitAtChangeType(bool) override {}
    unsigned int currentType() override { return 0; }
    unsigned int typeSum() override { return 0; }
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
    bool isEnableUpdate(unsigned short) override { return true; }
    unsigned int indexFromValue(unsigned short index, const T& value) override
    {
        return static_cast<unsigned int>(value) - static_cast<unsigned int>(this->minimum(index));
    }
    T valueFromIndex(unsigned short index, unsigned int position) override
    {
        return static_cast<T>(static_cast<unsigned int>(this->minimum(index)) + position);
    }
};

} // namespace CMA
