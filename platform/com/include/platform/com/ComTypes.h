#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform_export.h"

// Basic types of the COM-style interfaces between our libraries: status codes, 16-byte interface ids and the
// GUID record. Both sides of every such boundary are ours, so these declarations are our own ABI; the names
// are the ones the interfaces use.

// Status of a COM-style operation: 0 success, negative (bit 31 set) failure.
using HRESULT = std::int32_t;
// Reference counts answered by AddRef and Release.
using ULONG = std::uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80000001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80000003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80000005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80000006u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80000007u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80000008u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80000009u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);

// An interface or class id: sixteen bytes in canonical order, the order of its text form
// ("00000000-0000-0000-C000-000000000046" is 00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46).
struct CFUUIDBytes
{
    std::uint8_t bytes[16];

    friend constexpr bool operator==(const CFUUIDBytes&, const CFUUIDBytes&) = default;
};

// The same id as a record of one 32-bit, two 16-bit and eight 8-bit fields, the integers in the machine's
// byte order (the form class ids are kept in and handed out by GetPages and GetClassID).
struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

static_assert(sizeof(CFUUIDBytes) == 16 && sizeof(GUID) == 16);

namespace PlatformCom
{

namespace detail
{

constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", optionally in braces, hex digits of either case.
constexpr bool readUuid(std::string_view text, CFUUIDBytes& out)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return false;
    int byte = 0;
    for (std::size_t i = 0; i < text.size();)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return byte == 16;
}

} // namespace detail

// An id written as text in the source, read at compile time; a malformed text does not compile.
consteval CFUUIDBytes uuid(std::string_view text)
{
    CFUUIDBytes id{};
    if (!detail::readUuid(text, id))
        throw "not a UUID text";
    return id;
}

// Reads an id from its text (braces optional, hex digits of either case); false and *out untouched when the
// text is not one.
PLATFORM_EXPORT bool parseUuid(std::string_view text, CFUUIDBytes* out);

// The text form: upper-case hex digits in groups 8-4-4-4-12, without braces.
PLATFORM_EXPORT std::string uuidText(const CFUUIDBytes& id);

// Between the byte form and the record form: Data1, Data2 and Data3 are the first 4, 2 and 2 bytes read most
// significant first.
PLATFORM_EXPORT GUID guidFromBytes(const CFUUIDBytes& id);
PLATFORM_EXPORT CFUUIDBytes bytesFromGuid(const GUID& guid);

} // namespace PlatformCom
