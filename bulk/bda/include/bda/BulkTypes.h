#pragma once
// The bytes of the bulk dump engine: result codes, the three-byte bulk address, message constants, and the
// checks every received message goes through (checksum, device number, bulk receive switch).
//
// Bulk dump:    F0 43 0n 7F 0D bh bl ah am al <count data bytes> cs F7   (count = bh * 128 + bl)
// Bulk request: F0 43 2n 7F 0D ah am al F7
// Acknowledge:  F0 43 6n 02 F7
// The checksum makes the low 7 bits of the sum of bytes 5 up to and including itself 0.

#include <cstdint>

#include "bda/bda_export.h"

namespace CMA
{
class JobTools;
}

namespace BDA
{

// Results of the engine. A result is a failure when bit 31 is set; the success flags of several steps are
// or-ed together.
inline constexpr std::uint32_t BDA_SUCCESS = 0;
inline constexpr std::uint32_t BDA_SUCCESS_RECEIVED_SYSTEM_BULK = 0x4;
inline constexpr std::uint32_t BDA_SUCCESS_DO_NOTHING = 0x8;
inline constexpr std::uint32_t BDA_SUCCESS_RECEIVED_1BLOCK_BULK = 0x400;
inline constexpr std::uint32_t BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH = 0x800;
inline constexpr std::uint32_t BDA_SUCCESS_RECEIVED_FILEDUMP = 0x1000;
inline constexpr std::uint32_t BDA_SUCCESS_RECEIVED_FOOTER = 0x4000;
inline constexpr std::uint32_t BDA_ERROR_ALL = 0x80000000;
inline constexpr std::uint32_t BDA_ERROR_MIXING_VOICE_FULL = 0x81000000;
inline constexpr std::uint32_t BDA_ERROR_MEMORY_OVER_FLOW = 0x82000000;
inline constexpr std::uint32_t BDA_ERROR_NOT_FOUND_ADRS = 0x84000000;
inline constexpr std::uint32_t BDA_ERROR_MSG_SIZE = 0x88000000;

inline constexpr bool isBulkError(std::uint32_t result)
{
    return (result & BDA_ERROR_ALL) != 0;
}
// Whether every bit of `flag` is among the result's bits.
inline constexpr bool hasBulkFlag(std::uint32_t result, std::uint32_t flag)
{
    return (result & flag) == flag;
}

// A dump without data bytes (header and footer) is 12 bytes long; a request is always 9.
inline constexpr std::uint32_t BULK_DUMP_LENGTH_MIN = 12;
inline constexpr std::uint32_t BULK_REQUEST_LENGTH = 9;
inline constexpr std::uint32_t BULK_ACKNOWLEDGE_LENGTH = 5;

// Direction of an executor's conversion: a received dump goes into the model, a request reads it out.
inline constexpr bool IS_BULK_DUMP = true;
inline constexpr bool IS_BULK_REQ = false;

// The device port a message came in on or goes out on. The editor uses port 0 throughout; 1, 4, 5 and 6
// carry the forwarding and acknowledge rules of the receivers.
using DevicePortNum = std::uint32_t;

// The kind of a bulk block (header 1..17, footer 16..33, data blocks 37..123, the placeholder 125).
using BulkBlockType = std::uint32_t;

// Where the voice of a multi part lies, for blocks under a multi-part voice header.
enum MixPartBankType : std::uint32_t
{
    MixPartBank_None = 0,
    MixPartBank_Normal = 1,
    MixPartBank_Drum = 2,
    MixPartBank_Mixing = 3,
    MixPartBank_NotTransferred = 4,
};

// The system settings that gate every bulk exchange (system parameter array).
inline constexpr unsigned short SystemLeaf_BulkReceiveSwitch = 48;
inline constexpr unsigned short SystemLeaf_DeviceNumber = 49;
inline constexpr unsigned char DeviceNumber_All = 16;
inline constexpr unsigned char DeviceNumber_Off = 17;

// A three-byte bulk address.
class KRVBDA_EXPORT Address
{
public:
    Address() = default;
    Address(unsigned char hi, unsigned char mid, unsigned char lo) : hi_(hi), mid_(mid), lo_(lo) {}
    virtual ~Address();
    Address(const Address&) = default;
    Address& operator=(const Address&) = default;

    virtual unsigned char getHi() const { return hi_; }
    virtual unsigned char getMid() const { return mid_; }
    virtual unsigned char getLo() const { return lo_; }
    virtual Address getAddress() const { return Address(hi_, mid_, lo_); }
    virtual void setAddress(unsigned char hi, unsigned char mid, unsigned char lo)
    {
        hi_ = hi;
        mid_ = mid;
        lo_ = lo;
    }
    virtual void setAddress(const Address& other)
    {
        setAddress(other.getHi(), other.getMid(), other.getLo());
    }
    virtual bool isSameAddress(const Address& other) const
    {
        return isSameAddress(other.getHi(), other.getMid(), other.getLo());
    }
    virtual bool isSameAddress(unsigned char hi, unsigned char mid, unsigned char lo) const
    {
        return hi == hi_ && mid == mid_ && lo == lo_;
    }
    virtual bool isSameAddressHiLo(unsigned char hi, unsigned char lo) const
    {
        return hi == hi_ && lo == lo_;
    }
    virtual bool isSameAddressMidLo(unsigned char mid, unsigned char lo) const
    {
        return mid == mid_ && lo == lo_;
    }

private:
    unsigned char hi_ = 0;
    unsigned char mid_ = 0;
    unsigned char lo_ = 0;
};

namespace Utility
{

// The raw device number (system parameter 49) of the live system model: 0..15, 16 "all" or 17 "off". The
// output byte receives the number to put into outgoing messages: the value for 0..15, else 0.
KRVBDA_EXPORT unsigned char getDeviceNumber(CMA::JobTools& tools, unsigned char* deviceByte);
// The bulk receive switch (system parameter 48) of the live system model.
KRVBDA_EXPORT unsigned char getBulkReceiveSwitch(CMA::JobTools& tools);
KRVBDA_EXPORT void setBulkReceiveSwitch(CMA::JobTools& tools, unsigned char value);

// The checksum of a dump of `length` bytes (the whole message, checksum and F7 included); 0 with a report
// when the length does not agree with the message's byte count. The core's bulk checksum
// (message/SysExCheck.h) with the engine's reports.
KRVBDA_EXPORT unsigned char calcCheckSum(const unsigned char* message, std::uint32_t length);
// Whether the checksum byte of the message is right; false with a report when the byte count points past
// the message's end. Never reads beyond `length` bytes.
KRVBDA_EXPORT bool isCorrectCheckSum(const unsigned char* message, std::uint32_t length);

} // namespace Utility

} // namespace BDA
