#pragma once
// Basic types, results and text helpers of our VST 3 layer.
//
// The plug-in, the assistant, the standalone host and the test host are all built by us, so this layer is our
// own ABI; it keeps the public integer widths, result values and 16-bit text type that VST 3 modules agree
// on. Nothing here allocates or throws.

#include <cstdint>
#include <string>

// Calling convention of interface operations; empty on this platform.
#define PLUGIN_API

namespace Steinberg
{

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;

using char8 = char;
using char16 = char16_t;
using TChar = char16;
using CString = const char8*;
using FIDString = const char8*;
using TBool = uint8;

using tresult = int32;

// Results of every interface operation. kResultTrue and kResultOk are the same success.
enum : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6
};

// A fixed 16-bit text buffer of 128 units, the size every name field of the interfaces uses.
using String128 = TChar[128];

// Length of a zero-terminated 16-bit text; 0 for null.
int32 strlen16(const TChar* text);

// Copies at most `count - 1` units of `source` and always terminates `dest` (when count > 0). A null source
// gives the empty text.
void strncpy8(char8* dest, const char8* source, int32 count);
void strncpy16(TChar* dest, const TChar* source, int32 count);

// UTF-8 to UTF-16 into a fixed buffer of `count` units, cut and terminated there; a null or invalid text
// gives the empty text. Answers false when the text was invalid or had to be cut.
bool utf8ToUtf16(const char8* source, TChar* dest, int32 count);
// UTF-16 (up to its terminator) to UTF-8; a null text gives "", an invalid one (a lone surrogate) gives "".
std::string utf16ToUtf8(const TChar* source);
std::u16string utf8ToUtf16(const std::string& source);

} // namespace Steinberg
