/*
 * Holds a text in 8-bit or 16-bit form and gives it out as a std::string, as a number or for
 * searching. The wide flag from the caller decides which accessor answers, while the string's own
 * width tells how the characters are stored; the two may differ. Number parsing and searching both
 * work on the result of getStdString.
 */
#include "vstplugin/CharacterConvert.h"

#include <cstdlib>

using Steinberg::char16;
using Steinberg::char8;
using Steinberg::int32;
using Steinberg::kCP_Default;
using Steinberg::kCP_Utf8;
using Steinberg::String;
using Steinberg::StringObject;

CharacterConvert::CharacterConvert(const char16* text, bool wide, int32 length, bool isTerminated)
    : StringObject(text, length, isTerminated), m_wide(wide)
{
}

CharacterConvert::CharacterConvert(const char* text, bool wide, int32 length, bool isTerminated)
    : StringObject(text, length, isTerminated), m_wide(wide)
{
}

CharacterConvert::CharacterConvert(const StringObject& other, bool wide, int32 length) : m_wide(wide)
{
    // The stored width of the source picks the copy, not the wide flag.
    if (other.string().isWideString())
        string().assign(other.string().text16(), length, true);
    else
        string().assign(other.string().text8(), length, true);
}

const char8* CharacterConvert::text8() const
{
    if (m_wide)
        return "";
    // A 16-bit copy of 8-bit bytes ends in at least one 16-bit zero, so its bytes are terminated.
    if (string().isWideString())
        return reinterpret_cast<const char8*>(string().text16());
    return string().text8();
}

const char16* CharacterConvert::text16() const
{
    return m_wide ? string().text16() : u"";
}

std::string CharacterConvert::getStdString() const
{
    if (m_wide)
        return ConvertTo8BitString(text16(), true);
    return std::string(text8());
}

int32 CharacterConvert::getStrToL(int base) const
{
    const std::string text = getStdString();
    // Text without a leading number gives 0. Where long has 64 bits, "3000000000" in base 10 is
    // limited to 2147483647.
    const long value = std::strtol(text.c_str(), nullptr, base);
    if (value > 0x7FFFFFFFL)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFL - 1)
        return -0x7FFFFFFF - 1;
    return static_cast<int32>(value);
}

bool CharacterConvert::IsContainedInString(const char* part, bool ignoreCase) const
{
    if (!part)
        return false;
    const std::string text = getStdString();
    if (!ignoreCase)
        return text.find(part) != std::string::npos;
    // Only A to Z are folded, so other letters must match exactly.
    return GetLowerCaseString(text.c_str()).find(GetLowerCaseString(part)) != std::string::npos;
}

std::string CharacterConvert::ConvertTo8BitString(const char16* text, bool utf8)
{
    if (!text)
        return {};
    String converted(text);
    if (utf8)
        converted.toMultiByte(kCP_Utf8);
    // Also reached when the UTF-8 conversion left the string wide; if this fails too, the result
    // is empty.
    if (converted.isWideString())
        converted.toMultiByte(kCP_Default);
    if (converted.isWideString())
        return {};
    return converted.text8();
}

std::string CharacterConvert::GetLowerCaseString(const char* text)
{
    std::string lower = text ? text : "";
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}
