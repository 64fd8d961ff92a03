#include "message/SysExCheck.h"

#include "message/SysExFormat.h"

namespace CMA
{

namespace
{

constexpr unsigned int countOffset = 6;
constexpr unsigned int sumStart = 5;
constexpr unsigned int dataStart = 10;

unsigned char sumValue(const unsigned char* message)
{
    const unsigned int count = message[countOffset];
    unsigned int sum = 0;
    for (unsigned int i = sumStart; i < dataStart + count; ++i)
        sum += message[i];
    return static_cast<unsigned char>((256 - (sum & 0xFF)) & 0x7F);
}

// Header, data and checksum are inside the message.
bool holdsBlock(const unsigned char* message, std::size_t length)
{
    return message != nullptr && length > countOffset && length > dataStart + message[countOffset];
}

} // namespace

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

unsigned char getBulkSumValue(const unsigned char* message)
{
    return sumValue(message);
}

bool bulkCheckSum(const unsigned char* message)
{
    return sumValue(message) == message[dataStart + message[countOffset]];
}

unsigned char getBulkSumValue(const unsigned char* message, std::size_t length)
{
    return holdsBlock(message, length) ? sumValue(message) : 0;
}

bool bulkCheckSum(const unsigned char* message, std::size_t length)
{
    return holdsBlock(message, length) && bulkCheckSum(message);
}

} // namespace CMA
