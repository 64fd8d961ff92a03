/*
 * Packs 8-bit data into bytes that never have bit 7 set, and unpacks it again. Up to seven bytes
 * travel as a group behind one leading byte that gathers their top bits. The buffer functions cut
 * their input into such groups, pass each to the matching group function, and append the result to
 * out without clearing what it holds.
 */
#include "bda/FileDumpCoding.h"

#include "Report.h"

namespace BDA::FileDumpCoding
{

bool encode7byteTo8byte(const unsigned char* in, std::size_t size, unsigned char* out)
{
    if (size == 0 || size > 7)
        return false;
    unsigned char top = 0;
    for (std::size_t k = 0; k < size; ++k)
    {
        // The top bit of byte k moves to bit 6 - k of the leading byte: 0x81 0x02 becomes 0x40
        // 0x01 0x02.
        if (in[k] & 0x80)
            top |= static_cast<unsigned char>(1u << (6 - k));
        out[k + 1] = static_cast<unsigned char>(in[k] & 0x7F);
    }
    out[0] = top;
    return true;
}

bool decode8byteTo7byte(const unsigned char* in, std::size_t size, unsigned char* out)
{
    if (size < 2 || size > 8)
        return false;
    const unsigned char top = in[0];
    for (std::size_t k = 0; k + 1 < size; ++k)
    {
        const bool high = (top >> (6 - k)) & 1u;
        out[k] = static_cast<unsigned char>((in[k + 1] & 0x7F) | (high ? 0x80 : 0x00));
    }
    return true;
}

void encode(const unsigned char* in, std::size_t size, std::vector<unsigned char>& out)
{
    const std::size_t start = out.size();
    out.resize(start + encodedSize(size));
    unsigned char* dst = out.data() + start;
    for (std::size_t pos = 0; pos < size; pos += 7)
    {
        const std::size_t n = size - pos < 7 ? size - pos : 7;
        encode7byteTo8byte(in + pos, n, dst);
        dst += n + 1;
    }
}

bool decode(const unsigned char* in, std::size_t size, std::vector<unsigned char>& out)
{
    // A remainder of 1 is a leading byte with no data behind it, which encode never produces.
    if (size % 8 == 1)
    {
        Detail::report(__FILE__, __LINE__, "Length Error !!!\n");
        return false;
    }
    const std::size_t start = out.size();
    // One byte in eight, rounded up, is a leading byte: 10 input bytes give 10 - 2 = 8.
    out.resize(start + size - (size + 7) / 8);
    unsigned char* dst = out.data() + start;
    for (std::size_t pos = 0; pos < size; pos += 8)
    {
        const std::size_t n = size - pos < 8 ? size - pos : 8;
        decode8byteTo7byte(in + pos, n, dst);
        dst += n - 1;
    }
    return true;
}

} // namespace BDA::FileDumpCoding
