/*
 * Provides the SDK's basic text helpers: length, bounded copies and conversion between UTF-8 and
 * UTF-16. The conversions all go through convert, which runs iconv into a growing byte buffer. The
 * string-returning forms answer a failure with an empty string, so callers compare with the input
 * to tell it from an empty text.
 */
#include "vst3lite/Types.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace Steinberg
{

namespace sdk_types
{

// Converts `inBytes` bytes with iconv; false on an invalid or incomplete sequence. The converter is opened
// per call: texts here are host names and paths, a few per user action.
bool convert(const char* to, const char* from, const char* in, std::size_t inBytes, std::vector<char>& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Two output bytes per input byte cover UTF-8 to UTF-16 at its widest: "abc" is 3 bytes, needs
    // 6 and gets 14.
    out.assign(inBytes * 2 + 8, 0);
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = inBytes;
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0)
    {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno != E2BIG)
        {
            ok = false;
            break;
        }
        // Resizing may move the storage, so outPtr is rebuilt from the count of bytes written.
        // iconv has already advanced inPtr, and the loop resumes there.
        const std::size_t used = out.size() - outLeft;
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return ok;
}

} // namespace sdk_types
using sdk_types::convert;

int32 strlen16(const TChar* text)
{
    if (!text)
        return 0;
    int32 n = 0;
    while (text[n])
        ++n;
    return n;
}

void strncpy8(char8* dest, const char8* source, int32 count)
{
    if (!dest || count <= 0)
        return;
    int32 i = 0;
    // Stopping at count - 1 keeps room for the terminator: count 4 cuts "Tarnlow" to "Tar". A null
    // source gives an empty text.
    for (; source && i < count - 1 && source[i]; ++i)
        dest[i] = source[i];
    dest[i] = 0;
}

void strncpy16(TChar* dest, const TChar* source, int32 count)
{
    if (!dest || count <= 0)
        return;
    int32 i = 0;
    for (; source && i < count - 1 && source[i]; ++i)
        dest[i] = source[i];
    dest[i] = 0;
}

std::u16string utf8ToUtf16(const std::string& source)
{
    std::vector<char> out;
    if (source.empty() || !convert("UTF-16LE", "UTF-8", source.data(), source.size(), out))
        return {};
    std::u16string text(out.size() / 2, u'\0');
    std::memcpy(text.data(), out.data(), text.size() * 2);
    return text;
}

bool utf8ToUtf16(const char8* source, TChar* dest, int32 count)
{
    if (!dest || count <= 0)
        return false;
    dest[0] = 0;
    if (!source)
        return true;
    const std::string in(source);
    const std::u16string text = utf8ToUtf16(in);
    if (text.empty() && !in.empty())
        return false;
    strncpy16(dest, text.c_str(), count);
    // False also means "cut": with count 128, 127 units fit beside the terminator, while 128 lose
    // their last one although dest is filled.
    return static_cast<int32>(text.size()) < count;
}

std::string utf16ToUtf8(const TChar* source)
{
    const int32 length = strlen16(source);
    std::vector<char> out;
    if (length == 0 ||
        !convert("UTF-8", "UTF-16LE", reinterpret_cast<const char*>(source), std::size_t(length) * 2, out))
        return {};
    return std::string(out.begin(), out.end());
}

} // namespace Steinberg
