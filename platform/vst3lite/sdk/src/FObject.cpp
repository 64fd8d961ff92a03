/*
 * Converts 16-byte ids to and from 32 hex digits, and supplies the base queryInterface that
 * derived classes fall back on when their own interfaces do not match.
 */
#include "vst3lite/FObject.h"

#include <cstdio>

namespace Steinberg
{

bool FUID::isValid() const
{
    for (char8 byte : m_data)
        if (byte != 0)
            return true;
    return false;
}

void FUID::toString(char8* string) const
{
    if (!string)
        return;
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i)
    {
        // Where char8 is signed, a byte above 0x7F would shift to a negative index without this
        // cast.
        const uint8 byte = static_cast<uint8>(m_data[i]);
        string[2 * i] = digits[byte >> 4];
        string[2 * i + 1] = digits[byte & 0x0F];
    }
    string[32] = 0;
}

bool FUID::fromString(const char8* string)
{
    if (!string)
        return false;
    TUID parsed;
    for (int i = 0; i < 32; ++i)
    {
        const char8 c = string[i];
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else
            return false; // also the terminator of a short text
        // The even digit is the high half: "A5" first stores 0xA0, then the 5 is merged in to give
        // 0xA5.
        if (i % 2 == 0)
            parsed[i / 2] = static_cast<char8>(value << 4);
        else
            parsed[i / 2] = static_cast<char8>(parsed[i / 2] | value);
    }
    // Longer text is refused too. The id changes only after this check, so a failed parse leaves
    // the old one in place.
    if (string[32] != 0)
        return false;
    fromTUID(parsed);
    return true;
}

tresult PLUGIN_API FObject::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, FUnknown)
    VST3LITE_QUERY_INTERFACE(iid, obj, IDependent)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Steinberg
