// Rows whose selectable values are a list rather than a range: lookups and steps through the list, all bounded
// by the list's length.
#pragma once

namespace CMA::ValueList {

struct List {
    const unsigned char* values;
    unsigned int count;

    // Position of the first entry equal to v; count when v is not listed.
    constexpr unsigned int indexOf(unsigned char v) const
    {
        for (unsigned int i = 0; i < count; ++i) {
            if (values[i] == v) {
                return i;
            }
        }
        return count;
    }
    constexpr bool contains(unsigned char v) const { return indexOf(v) < count; }
    // The value at a position; the last listed value for a position past the end.
    constexpr unsigned char at(unsigned int position) const
    {
        if (count == 0) {
            return 0;
        }
        return values[position < count ? position : count - 1];
    }
    // One step up or down through the list while the value is inside the row's limits. A value that is not
    // listed, or a step that would leave the list, leaves the value as it is.
    constexpr void increase(unsigned char& v, unsigned char maximum) const
    {
        if (v >= maximum) {
            return;
        }
        const unsigned int i = indexOf(v);
        if (i + 1 < count) {
            v = values[i + 1];
        }
    }
    constexpr void decrease(unsigned char& v, unsigned char minimum) const
    {
        if (v <= minimum) {
            return;
        }
        const unsigned int i = indexOf(v);
        if (i < count && i > 0) {
            v = values[i - 1];
        }
    }
};

template <unsigned int N>
constexpr List of(const unsigned char (&values)[N])
{
    return List{values, N};
}

} // namespace CMA::ValueList
