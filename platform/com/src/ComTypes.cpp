/*
 * Converts 16-byte UUIDs to and from text and GUID records. The bytes keep the order of the text,
 * and the GUID's integer groups are built and split with shifts, so the result does not depend on
 * the machine's byte order. guidFromBytes and bytesFromGuid undo each other.
 */
#include "platform/com/ComTypes.h"

namespace PlatformCom
{

bool parseUuid(std::string_view text, CFUUIDBytes* out)
{
    // Parsed into a local first, so a failure leaves *out as it was.
    CFUUIDBytes id{};
    if (!out || !detail::readUuid(text, id))
        return false;
    *out = id;
    return true;
}

std::string uuidText(const CFUUIDBytes& id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        // Groups of 8-4-4-4-12 digits: 32 digits and 4 hyphens make the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[id.bytes[i] >> 4];
        text += digits[id.bytes[i] & 0x0F];
    }
    return text;
}

GUID guidFromBytes(const CFUUIDBytes& id)
{
    const std::uint8_t* b = id.bytes;
    GUID guid{};
    // Widened first, since a byte promotes to int and 0xCC << 24 does not fit one. CC 85 65 32
    // gives 0xCC856532.
    guid.Data1 = std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    guid.Data2 = static_cast<std::uint16_t>(b[4] << 8 | b[5]);
    guid.Data3 = static_cast<std::uint16_t>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = b[8 + i];
    return guid;
}

CFUUIDBytes bytesFromGuid(const GUID& guid)
{
    CFUUIDBytes id{};
    id.bytes[0] = static_cast<std::uint8_t>(guid.Data1 >> 24);
    id.bytes[1] = static_cast<std::uint8_t>(guid.Data1 >> 16);
    id.bytes[2] = static_cast<std::uint8_t>(guid.Data1 >> 8);
    id.bytes[3] = static_cast<std::uint8_t>(guid.Data1);
    id.bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
    id.bytes[5] = static_cast<std::uint8_t>(guid.Data2);
    id.bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
    id.bytes[7] = static_cast<std::uint8_t>(guid.Data3);
    for (int i = 0; i < 8; ++i)
        id.bytes[8 + i] = guid.Data4[i];
    return id;
}

} // namespace PlatformCom
