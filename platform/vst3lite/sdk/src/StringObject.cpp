/*
 * Keeps one text in either a narrow or a UTF-16 buffer, with m_wide telling which is current, and
 * converts between them on request. Every assign and every conversion that takes place clears the
 * other buffer, so at most one holds text. StringObject puts such a string behind IStringResult
 * and IString.
 */
#include "vst3lite/StringObject.h"

namespace Steinberg
{

String& String::assign(const char8* text, int32 length, bool isTerminated)
{
    m_wide = false;
    m_text16.clear();
    // A negative length means "up to the terminator", which needs isTerminated; without it the
    // text becomes empty.
    if (!text || (length < 0 && !isTerminated))
        m_text8.clear();
    else if (length < 0)
        m_text8.assign(text);
    else
    {
        // A given length stops at an earlier terminator all the same.
        int32 n = 0;
        while (n < length && text[n])
            ++n;
        m_text8.assign(text, std::size_t(n));
    }
    return *this;
}

String& String::assign(const char16* text, int32 length, bool isTerminated)
{
    m_wide = true;
    m_text8.clear();
    if (!text || (length < 0 && !isTerminated))
        m_text16.clear();
    else
    {
        int32 n = 0;
        while ((length < 0 || n < length) && text[n])
            ++n;
        m_text16.assign(text, std::size_t(n));
    }
    return *this;
}

bool String::toWideString()
{
    if (m_wide)
        return true;
    std::u16string wide = utf8ToUtf16(m_text8);
    // The converter reports failure as an empty result, so empty output from a non-empty text is
    // the error; the narrow text and m_wide then stay unchanged.
    if (wide.empty() && !m_text8.empty())
        return false;
    m_text16 = std::move(wide);
    m_text8.clear();
    m_wide = true;
    return true;
}

bool String::toMultiByte(uint32 /*codePage*/)
{
    if (!m_wide)
        return true;
    std::string narrow = utf16ToUtf8(m_text16.c_str());
    if (narrow.empty() && !m_text16.empty())
        return false;
    m_text8 = std::move(narrow);
    m_text16.clear();
    m_wide = false;
    return true;
}

tresult PLUGIN_API StringObject::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IStringResult)
    VST3LITE_QUERY_INTERFACE(iid, obj, IString)
    return FObject::queryInterface(iid, obj);
}

void PLUGIN_API StringObject::take(void* s, bool isWide)
{
    if (isWide)
    {
        auto* text = static_cast<char16*>(s);
        m_string.assign(text);
        // The text was copied, so the buffer goes here: callers must pass one from new[] of the
        // matching character type and not use it again.
        delete[] text;
    }
    else
    {
        auto* text = static_cast<char8*>(s);
        m_string.assign(text);
        delete[] text;
    }
}

} // namespace Steinberg
