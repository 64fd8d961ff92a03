/*
 * Validates bulk dump messages by length and by a 7-bit checksum, the length test coming first so
 * that the sum stays inside the buffer, and looks up the part byte of parameter changes.
 */
#include "message/SysExCheck.h"

#include "cma/SysExFormat.h"

namespace CMA
{

namespace sys_ex_check
{

constexpr std::size_t sumStart = 5;
// Header (10 bytes), checksum and F7 around the data.
constexpr std::size_t frameBytes = 12;

} // namespace sys_ex_check
using sys_ex_check::frameBytes;
using sys_ex_check::sumStart;

bool checkSysExPartIndx(const unsigned char* message, unsigned char& part)
{
    part = 0xFF;
    if (message == nullptr || message[0] != SysEx_Start || (message[2] & 0xF0) != SysEx_ParameterChange)
        return false;
    const unsigned char high = message[5];
    switch (high)
    {
    case 0x31:
    case 0x34:
    case 0x35:
    case 0x37:
    case 0x38:
    case 0x39:
        part = message[6];
        break;
    default:
        if ((high >= 0x40 && high <= 0x44) || (high >= 0x46 && high <= 0x4A))
            part = 0;
        break;
    }
    return false;
}

bool fitsBulkBlock(const unsigned char* message, std::size_t length)
{
    if (message == nullptr || length < frameBytes)
        return false;
    // The count is sent as two 7-bit halves, high first: bytes 1 and 2 give 1 * 128 + 2 = 130, so
    // the whole message must be 142 bytes long.
    const std::size_t count = static_cast<std::size_t>(message[5]) * 128u + message[6];
    return count + frameBytes == length;
}

unsigned char getBulkSumValue(const unsigned char* message, std::size_t length)
{
    if (!fitsBulkBlock(message, length))
        return 0;
    unsigned int sum = 0;
    for (std::size_t i = sumStart; i < length - 2; ++i)
        sum += message[i];
    // Negating makes the sum plus checksum a multiple of 128: a sum of 0x85 gives 0x7B, and
    // together they make 0x100.
    return static_cast<unsigned char>((0u - sum) & 0x7Fu);
}

bool bulkCheckSum(const unsigned char* message, std::size_t length)
{
    // The length test is repeated here because getBulkSumValue returns 0 for a bad length, which
    // could equal a real checksum byte.
    return fitsBulkBlock(message, length) && message[length - 2] == getBulkSumValue(message, length);
}

} // namespace CMA
