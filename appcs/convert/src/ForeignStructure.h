#pragma once
// One bounded reader over a foreign structure, shared by the performance, multi, master and system
// conversions, and the helpers they share.
//
// A `ForeignStructure` is the bytes of one foreign structure inside the source payload together with its
// length. Every byte is read through it: an offset past the end reads 0, so a layout table that names a byte
// the structure does not hold can never read beyond it. The conversions test the payload's length before they
// make the structure, so that case does not arise on well-formed sources.
#include <cstring>

#include "VoiceRecords.h"
#include "cma/EffectNode.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"

namespace ContSrv
{

struct ForeignStructure
{
    unsigned char* bytes = nullptr;
    unsigned int size = 0;

    unsigned char operator[](unsigned int at) const { return at < size ? bytes[at] : 0; }
    bool has(unsigned int at, unsigned int length) const { return at <= size && length <= size - at; }
    // The sub-structure of `length` bytes at `at` (empty when it does not fit).
    ForeignStructure sub(unsigned int at, unsigned int length) const
    {
        return has(at, length) ? ForeignStructure{bytes + at, length} : ForeignStructure{};
    }
    // The first byte of the sub-structure, for the effect converter and the view-taking setters; null when
    // the structure does not hold `length` bytes there.
    unsigned char* at(unsigned int offset, unsigned int length) const
    {
        return has(offset, length) ? bytes + offset : nullptr;
    }
    bool bit(unsigned int offset, unsigned int n) const { return ((*this)[offset] >> n) & 1; }
    // The 14-bit value of two 7-bit bytes, most significant first.
    unsigned short word7(unsigned int offset) const
    {
        return static_cast<unsigned short>((((*this)[offset] & 127) << 7) | ((*this)[offset + 1] & 127));
    }
    unsigned short le16(unsigned int offset) const
    {
        return static_cast<unsigned short>((*this)[offset] | ((*this)[offset + 1] << 8));
    }
    // A name of at most `limit` characters ending at the first NUL, in a zero-filled buffer of 21 bytes.
    void name(unsigned int offset, unsigned int limit, char (&out)[21]) const
    {
        std::memset(out, 0, sizeof out);
        for (unsigned int i = 0; i < limit && i < 20; ++i)
        {
            const unsigned char c = (*this)[offset + i];
            if (c == 0)
                break;
            out[i] = static_cast<char>(c);
        }
    }
};

// The older forms: the whole structure must stand in the source's payload from its first byte, else
// ContRes_BadFileFormat before a byte is read or rewritten.
inline unsigned int olderStructure(Data& source, unsigned int size, ForeignStructure& out)
{
    if (source.payloadSize() < size)
        return ContRes_BadFileFormat;
    (void)source.seekPayload(0);
    out = ForeignStructure{source.payloadBytes(), size};
    return ContRes_Success;
}

// The sibling forms: the next sized record of exactly `size` bytes (VoiceRecords::takeRecord: ReadError when
// the size word cannot be read, BadFileFormat for another size or bytes running past the end).
inline unsigned int siblingRecord(Data& source, unsigned int size, ForeignStructure& out)
{
    const unsigned char* bytes = nullptr;
    const unsigned int result = VoiceRecords::takeRecord(source, size, bytes);
    if (result == ContRes_Success)
        out = ForeignStructure{const_cast<unsigned char*>(bytes), size};
    return result;
}

// The master EQ in two passes: gains, Q and shapes, then the five frequencies with the node's neighbour
// correction off. `bytes[k]` is the source byte of leaf k.
inline void setMasterEqLeaves(CMA::MasterEqNode& eq, const unsigned char (&bytes)[18])
{
    static constexpr unsigned short first[] = {0, 2, 3, 4, 6, 7, 8, 10, 11, 13, 14, 16, 17};
    static constexpr unsigned short frequencies[] = {1, 5, 9, 12, 15};
    for (unsigned short leaf : first)
        (void)eq.param8.set(bytes[leaf], leaf, false);
    eq.param8.changeCorrectType(false);
    for (unsigned short leaf : frequencies)
        (void)eq.param8.set(bytes[leaf], leaf, false);
    eq.param8.changeCorrectType(true);
}

} // namespace ContSrv
