#pragma once
// A text the host handed over, wrapped once with a flag saying what it holds: UTF-16, or 8-bit text (also
// when a host that is not a unicode host put 8-bit bytes into a 16-bit buffer). Given back as an 8-bit
// std::string, a number, or the answer to a containment test.
//
// The wrapped text is a copy; one owner uses the object at a time.

#include <string>

#include "vst3lite/StringObject.h"

class CharacterConvert : public Steinberg::StringObject
{
public:
    // `length` -1 with `isTerminated` true takes the text up to its terminator. A 16-bit buffer holding 8-bit
    // text is copied up to its first 16-bit zero, which keeps every byte up to the 8-bit terminator.
    CharacterConvert(const Steinberg::char16* text, bool wide, Steinberg::int32 length = -1,
                     bool isTerminated = true);
    CharacterConvert(const char* text, bool wide, Steinberg::int32 length = -1, bool isTerminated = true);
    CharacterConvert(const Steinberg::StringObject& other, bool wide, Steinberg::int32 length = -1);
    ~CharacterConvert() override = default;

    // The wrapped buffer as 8-bit text when not wide; the empty text when wide.
    const Steinberg::char8* text8() const override;
    // The 16-bit text when wide; the empty 16-bit text when not.
    const Steinberg::char16* text16() const override;

    bool isWide() const { return m_wide; }

    // Wide: the text in UTF-8; otherwise the 8-bit text up to its terminator.
    std::string getStdString() const;
    // The text read by strtol in the base (leading blanks, a sign and the usual prefixes taken, trailing text
    // ignored); 0 when no digits stand at its start.
    Steinberg::int32 getStrToL(int base) const;
    // Whether `part` occurs anywhere in getStdString(), byte for byte, both sides lower-cased first when
    // ignoreCase is set. False for a null part; an empty part is contained in every text.
    bool IsContainedInString(const char* part, bool ignoreCase) const;

    // The text in 8 bits: UTF-8 when utf8 is set, else the system's default code page; the empty text for a
    // null text or one that cannot be converted.
    static std::string ConvertTo8BitString(const Steinberg::char16* text, bool utf8);
    // A copy in which only the letters A to Z are lower-cased.
    static std::string GetLowerCaseString(const char* text);

private:
    const bool m_wide;
};
