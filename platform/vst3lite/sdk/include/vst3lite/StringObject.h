#pragma once
// String results and the string object that hosts fill.
//
// A host writes a text into an IStringResult (a port id, for instance). StringObject keeps one String, which
// holds either 8-bit or 16-bit text as it was last set; `text8` and `text16` are virtual so that a derived
// class can decide how the text it wraps is read. Not thread-safe: one owner uses it at a time.

#include <string>

#include "vst3lite/FObject.h"

namespace Steinberg
{

class IStringResult : public FUnknown
{
public:
    virtual void PLUGIN_API setText(const char8* text) = 0;

    static constexpr FUID iid{0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8};
};

class IString : public FUnknown
{
public:
    virtual void PLUGIN_API setText8(const char8* text) = 0;
    virtual void PLUGIN_API setText16(const char16* text) = 0;
    virtual const char8* PLUGIN_API getText8() = 0;
    virtual const char16* PLUGIN_API getText16() = 0;
    // Takes over a text allocated with new[]; `isWide` tells its kind.
    virtual void PLUGIN_API take(void* s, bool isWide) = 0;
    virtual bool PLUGIN_API isWideString() const = 0;

    static constexpr FUID iid{0xF99DB7A3, 0x0FC14821, 0x800B0CF9, 0x8E348EDF};
};

// Code pages of the conversion to 8-bit text: UTF-8, and the system's default (UTF-8 on this platform).
enum : uint32
{
    kCP_Default = 0,
    kCP_Utf8 = 65001
};

// A text held either as 8-bit or as 16-bit characters.
class String
{
public:
    String() = default;
    String(const char8* text, int32 length = -1, bool isTerminated = true)
    {
        assign(text, length, isTerminated);
    }
    String(const char16* text, int32 length = -1, bool isTerminated = true)
    {
        assign(text, length, isTerminated);
    }

    // Copies `length` characters, or up to the terminator when length is -1 (isTerminated then must be true);
    // a null text gives the empty text of that kind.
    String& assign(const char8* text, int32 length = -1, bool isTerminated = true);
    String& assign(const char16* text, int32 length = -1, bool isTerminated = true);

    bool isWideString() const { return m_wide; }
    int32 length() const { return m_wide ? int32(m_text16.size()) : int32(m_text8.size()); }
    bool isEmpty() const { return length() == 0; }
    // The text of the kind held; the empty text of the other kind.
    const char8* text8() const { return m_wide ? "" : m_text8.c_str(); }
    const char16* text16() const { return m_wide ? m_text16.c_str() : u""; }

    // Converts a 8-bit text (UTF-8) to 16-bit; false when it is not valid UTF-8 (the text then stays).
    bool toWideString();
    // Converts a 16-bit text to 8-bit in the code page (both UTF-8 here); false on a lone surrogate.
    bool toMultiByte(uint32 codePage = kCP_Default);

private:
    std::string m_text8;
    std::u16string m_text16;
    bool m_wide = false;
};

class StringObject : public FObject, public IStringResult, public IString
{
public:
    StringObject() = default;
    StringObject(const char16* text, int32 length = -1, bool isTerminated = true)
        : m_string(text, length, isTerminated)
    {
    }
    StringObject(const char8* text, int32 length = -1, bool isTerminated = true)
        : m_string(text, length, isTerminated)
    {
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    void PLUGIN_API setText(const char8* text) override { m_string.assign(text); }
    void PLUGIN_API setText8(const char8* text) override { m_string.assign(text); }
    void PLUGIN_API setText16(const char16* text) override { m_string.assign(text); }
    const char8* PLUGIN_API getText8() override { return text8(); }
    const char16* PLUGIN_API getText16() override { return text16(); }
    void PLUGIN_API take(void* s, bool isWide) override;
    bool PLUGIN_API isWideString() const override { return m_string.isWideString(); }

    virtual const char8* text8() const { return m_string.text8(); }
    virtual const char16* text16() const { return m_string.text16(); }

    String& string() { return m_string; }
    const String& string() const { return m_string; }

private:
    String m_string;
};

} // namespace Steinberg
