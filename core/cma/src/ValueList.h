// Rows whose selectable values are a list rather than a range: lookups and steps through the list, all
// bounded by the list's length.
#pragma once

namespace CMA::ValueList
{

struct List
{
    const unsigned char* values;
    unsigned int count;

    // Position of the first entry equal to v; count when v is not listed.
    constexpr unsigned int indexOf(unsigned char v) const
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            if (values[i] == v)
            {
                return i;
            }
        }
        return count;
    }
    constexpr bool contains(unsigned char v) const { return indexOf(v) < count; }
    // The value at a position; the last listed value for a position past the end.
    constexpr unsigned char at(unsigned int position) const
    {
        if (count == 0)
        {
            return 0;
        }
        return values[position < count ? position : count - 1];
    }
    // One step up or down through the list while the value is inside the row's limits. A value that is not
    // listed, or a step that would leave the list, leaves the value as it is.
    constexpr void increase(unsigned char& v, unsigned char maximum) const
    {
        if (v >= maximum)
        {
            return;
        }
        const unsigned int i = indexOf(v);
        if (i + 1 < count)
        {
            v = values[i + 1];
        }
    }
    constexpr void decrease(unsigned char& v, unsigned char minimum) const
    {
        if (v <= minimum)
        {
            return;
        }
        const unsigned int i = indexOf(v);
        if (i < count && i > 0)
        {
            v = values[i - 1];
        }
    }
};

template <unsigned int N> constexpr List of(const unsigned char (&values)[N])
{
    return List{values, N};
}

// The answers of a parameter-table interface `self` for a row whose values are `list`. A row without a list
// (count 0) is answered by Base, the table interface `self` is built on. Steps stay inside the row's minimum
// and maximum as `self` reports them, and answer that bound.
template <class Base, class Self> unsigned int sum(Self& self, const List& list, unsigned short index)
{
    return list.count != 0 ? list.count : self.Base::sum(index);
}

// A position past the list names nothing.
template <class Base, class Self>
const char* nameFromIndex(Self& self, const List& list, unsigned short index, unsigned char selector,
                          unsigned char format, unsigned int position)
{
    if (list.count != 0 && position >= list.count)
    {
        return "";
    }
    return self.Base::nameFromIndex(index, selector, format, position);
}

template <class Base, class Self>
unsigned char valueFromIndex(Self& self, const List& list, unsigned short index, unsigned int position)
{
    return list.count != 0 ? list.at(position) : self.Base::valueFromIndex(index, position);
}

template <class Base, class Self>
unsigned int indexFromValue(Self& self, const List& list, unsigned short index, const unsigned char& value)
{
    return list.count != 0 ? list.indexOf(value) : self.Base::indexFromValue(index, value);
}

template <class Base, class Self, class Leaves>
bool correct(Self& self, const List& list, Leaves& leaves, unsigned short index, unsigned char& value)
{
    if (list.count != 0 && !list.contains(value))
    {
        return false;
    }
    return self.Base::correct(leaves, index, value);
}

template <class Base, class Self, class Leaves>
unsigned char increase(Self& self, const List& list, Leaves& leaves, unsigned short index,
                       unsigned char& value)
{
    if (list.count == 0)
    {
        return self.Base::increase(leaves, index, value);
    }
    const unsigned char top = self.maximum(index);
    list.increase(value, top);
    return top;
}

template <class Base, class Self, class Leaves>
unsigned char decrease(Self& self, const List& list, Leaves& leaves, unsigned short index,
                       unsigned char& value)
{
    if (list.count == 0)
    {
        return self.Base::decrease(leaves, index, value);
    }
    const unsigned char bottom = self.minimum(index);
    list.decrease(value, bottom);
    return bottom;
}

} // namespace CMA::ValueList
