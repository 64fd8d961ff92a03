#pragma once
// Block layouts as data: each kind of bulk block lists its carried values as runs of (first byte, first
// leaf, count, encoding), and one transfer routine per encoding moves them between the block's bytes and a
// parameter array. A run of count n carries leaves first .. first + n - 1 from consecutive byte places
// (each place as wide as its encoding); bytes no run names are reserved and never written.

#include <cstdint>
#include <span>

#include "bda/BulkTypes.h"
#include "modelsrv/ModelParameters.h"

namespace BDA::Transfer
{

enum class Coding : unsigned char
{
    Byte,     // one byte, the value's low 8 bits
    Flag,     // bit `bit` of a byte shared with other flags; a request sets it only for the value 1
    Nibble16, // four bytes of four bits each, most significant first
    Pair14,   // two bytes of seven bits, high first
    Pair8,    // two bytes: the value's top bit, then its low seven bits
    Nibble2,  // two bytes of four bits, high first
    Low4,     // the low four bits of a byte shared with flags; a request ors them in
};

// Which array of the block's owner a run reaches.
enum class Array : unsigned char
{
    Narrow, // the 8-bit leaves
    Wide,   // the 16-bit leaves
};

struct Run
{
    unsigned short firstByte;
    unsigned short firstLeaf;
    unsigned short count;
    Coding coding;
    unsigned char bit = 0;
    Array array = Array::Narrow;
};

using Layout = std::span<const Run>;

constexpr unsigned short width(Coding coding)
{
    switch (coding)
    {
    case Coding::Byte:
    case Coding::Flag:
    case Coding::Low4:
        return 1;
    case Coding::Pair14:
    case Coding::Pair8:
    case Coding::Nibble2:
        return 2;
    case Coding::Nibble16:
        return 4;
    }
    return 1;
}

// The number of bytes a layout reaches (its last carried byte + 1).
constexpr std::uint32_t extent(Layout layout)
{
    std::uint32_t end = 0;
    for (const Run& run : layout)
    {
        const std::uint32_t last =
            run.firstByte + (run.coding == Coding::Flag ? 1u : run.count * width(run.coding));
        end = last > end ? last : end;
    }
    return end;
}

// The value bytes `bytes` carry in `coding`.
inline std::uint32_t decode(Coding coding, const unsigned char* bytes, unsigned char bit)
{
    switch (coding)
    {
    case Coding::Byte:
        return bytes[0];
    case Coding::Flag:
        return (bytes[0] >> bit) & 1u;
    case Coding::Nibble16:
        return ((bytes[0] << 12) | ((bytes[1] & 0x0Fu) << 8) | ((bytes[2] & 0x0Fu) << 4) |
                (bytes[3] & 0x0Fu)) &
               0xFFFFu;
    case Coding::Pair14:
        return ((bytes[0] & 0x7Fu) << 7) | (bytes[1] & 0x7Fu);
    case Coding::Pair8:
        return ((bytes[0] << 7) | (bytes[1] & 0x7Fu)) & 0xFFu;
    case Coding::Nibble2:
        return ((bytes[0] & 0x0Fu) << 4) | (bytes[1] & 0x0Fu);
    case Coding::Low4:
        return bytes[0] & 0x0Fu;
    }
    return 0;
}

// Writes `value` in `coding`; a flag is or-ed into its byte, the byte's other bits stay.
inline void encode(Coding coding, std::uint32_t value, unsigned char* bytes, unsigned char bit)
{
    switch (coding)
    {
    case Coding::Byte:
        bytes[0] = static_cast<unsigned char>(value);
        return;
    case Coding::Flag:
        if (value == 1)
            bytes[0] = static_cast<unsigned char>(bytes[0] | (1u << bit));
        return;
    case Coding::Nibble16:
        bytes[0] = static_cast<unsigned char>((value >> 12) & 0x0F);
        bytes[1] = static_cast<unsigned char>((value >> 8) & 0x0F);
        bytes[2] = static_cast<unsigned char>((value & 0xFF) >> 4);
        bytes[3] = static_cast<unsigned char>(value & 0x0F);
        return;
    case Coding::Pair14:
        bytes[0] = static_cast<unsigned char>((value >> 7) & 0x7F);
        bytes[1] = static_cast<unsigned char>(value & 0x7F);
        return;
    case Coding::Pair8:
        bytes[0] = static_cast<unsigned char>((value >> 7) & 0x01);
        bytes[1] = static_cast<unsigned char>(value & 0x7F);
        return;
    case Coding::Nibble2:
        bytes[0] = static_cast<unsigned char>((value >> 4) & 0x0F);
        bytes[1] = static_cast<unsigned char>(value & 0x0F);
        return;
    case Coding::Low4:
        bytes[0] = static_cast<unsigned char>(bytes[0] | (value & 0x0F));
        return;
    }
}

// One leaf of `leaves` to or from the bytes at `bytes`. The array's current leaf is set first: its
// index-free range queries read it.
template <class T>
void carry(ModelSrv::ModelParameters<T>& leaves, unsigned short leaf, Coding coding, unsigned char bit,
           unsigned char* bytes, bool direction)
{
    leaves.currentElement = leaf;
    if (direction == IS_BULK_DUMP)
    {
        (void)leaves.set(static_cast<T>(decode(coding, bytes, bit)), leaf, true);
        return;
    }
    T value = 0;
    (void)leaves.get(value, leaf, false);
    encode(coding, static_cast<std::uint32_t>(value), bytes, bit);
}

// Walks the layout in order. A run on an array the caller did not give is skipped.
inline void transfer(Layout layout, ModelSrv::ModelParameters<unsigned char>* narrow,
                     ModelSrv::ModelParameters<unsigned short>* wide, unsigned char* data, bool direction)
{
    for (const Run& run : layout)
    {
        // A run of flags walks the bits of one byte; other runs walk consecutive byte places.
        const bool flags = run.coding == Coding::Flag;
        const unsigned short step = flags ? 0 : width(run.coding);
        for (unsigned short i = 0; i < run.count; ++i)
        {
            unsigned char* bytes = data + run.firstByte + i * step;
            const auto leaf = static_cast<unsigned short>(run.firstLeaf + i);
            const auto bit = static_cast<unsigned char>(flags ? run.bit + i : run.bit);
            if (run.array == Array::Wide)
            {
                if (wide != nullptr)
                    carry(*wide, leaf, run.coding, bit, bytes, direction);
            }
            else if (narrow != nullptr)
            {
                carry(*narrow, leaf, run.coding, bit, bytes, direction);
            }
        }
    }
}

inline void transfer(Layout layout, ModelSrv::ModelParameters<unsigned char>& narrow, unsigned char* data,
                     bool direction)
{
    transfer(layout, &narrow, nullptr, data, direction);
}

} // namespace BDA::Transfer
