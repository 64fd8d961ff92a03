#pragma once
// The 7-in-8 coding of file dumps: eight-bit content bytes carried in seven-bit MIDI data bytes. Each group
// of up to seven bytes travels as one byte of their top bits (the group's first byte in bit 6, its seventh
// in bit 0) followed by the bytes with bit 7 cleared, so n bytes become n + ceil(n / 7).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bda/bda_export.h"

namespace BDA::FileDumpCoding
{

// Encodes one group of 1 to 7 bytes into `out` (room for size + 1 bytes). False for an empty or longer group.
KRVBDA_EXPORT bool encode7byteTo8byte(const unsigned char* in, std::size_t size, unsigned char* out);
// Decodes one group of 2 to 8 bytes into `out` (room for size - 1 bytes). False for a group of 0, 1 or more
// than 8 bytes.
KRVBDA_EXPORT bool decode8byteTo7byte(const unsigned char* in, std::size_t size, unsigned char* out);

// Appends the coding of `size` bytes to `out`.
KRVBDA_EXPORT void encode(const unsigned char* in, std::size_t size, std::vector<unsigned char>& out);
// Appends the bytes coded in `size` bytes to `out`. False, with "Length Error !!!" reported and `out` as it
// was, when the last group holds a single byte.
KRVBDA_EXPORT bool decode(const unsigned char* in, std::size_t size, std::vector<unsigned char>& out);

// The number of bytes that n bytes take once coded.
constexpr std::size_t encodedSize(std::size_t n)
{
    return n + (n + 6) / 7;
}

// A 14-bit count as two seven-bit bytes, high bits first.
constexpr std::uint32_t getByteCount(unsigned char high, unsigned char low)
{
    return (static_cast<std::uint32_t>(high & 0x7F) << 7) | (low & 0x7F);
}
constexpr void setByteCount(std::uint32_t count, unsigned char& high, unsigned char& low)
{
    high = static_cast<unsigned char>((count >> 7) & 0x7F);
    low = static_cast<unsigned char>(count & 0x7F);
}

} // namespace BDA::FileDumpCoding
