#pragma once
// The base unknown interface, interface and class ids, and the reference-holding pointers.
//
// An id is 16 bytes. FUID builds it from four 32-bit words and stores each word most significant byte first,
// so FUID(0x659A6D1C, ...) begins with the bytes 65 9A 6D 1C; its text is the 16 bytes in order as 32
// upper-case hexadecimal digits. Interfaces carry their id as `iid`; interfaces have no destructor in their
// table, so the slot of every operation is its place in the declaration (0 to 2 are the three below).

#include <atomic>
#include <cstring>
#include <utility>

#include "vst3lite/Types.h"

namespace Steinberg
{

using TUID = char8[16];

// True when the 16 bytes at `a` and `b` are equal; false when either is null.
inline bool iidEqual(const void* a, const void* b)
{
    return a && b && std::memcmp(a, b, sizeof(TUID)) == 0;
}

class FUID
{
public:
    constexpr FUID() : m_data{} {}
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : m_data{}
    {
        const uint32 words[4] = {l1, l2, l3, l4};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                m_data[w * 4 + b] = static_cast<char8>((words[w] >> (24 - 8 * b)) & 0xFF);
    }
    explicit FUID(const TUID uid) { fromTUID(uid); }

    // Any byte not zero.
    bool isValid() const;
    // The four words, each read most significant byte first.
    uint32 getLong1() const { return word(0); }
    uint32 getLong2() const { return word(1); }
    uint32 getLong3() const { return word(2); }
    uint32 getLong4() const { return word(3); }

    void fromTUID(const TUID uid) { std::memcpy(m_data, uid, sizeof(TUID)); }
    void toTUID(TUID result) const { std::memcpy(result, m_data, sizeof(TUID)); }
    const TUID& toTUID() const { return m_data; }
    operator const TUID&() const { return m_data; }

    // Writes the 32 hexadecimal digits and a terminator: `string` must hold 33 characters.
    void toString(char8* string) const;
    // Reads exactly 32 hexadecimal digits (either case); anything else leaves the id unchanged and answers
    // false.
    bool fromString(const char8* string);

    bool operator==(const FUID& other) const { return iidEqual(m_data, other.m_data); }
    bool operator!=(const FUID& other) const { return !(*this == other); }

private:
    constexpr uint32 word(int w) const
    {
        uint32 value = 0;
        for (int b = 0; b < 4; ++b)
            value = (value << 8) | static_cast<uint8>(m_data[w * 4 + b]);
        return value;
    }

    TUID m_data;
};

class FUnknown
{
public:
    // Answers kResultOk and the interface with one reference added, or kNoInterface and null.
    virtual tresult PLUGIN_API queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;

    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
};

// Initialised with the host's context before use and terminated before the last release.
class IPluginBase : public FUnknown
{
public:
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    virtual tresult PLUGIN_API terminate() = 0;

    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
};

// Holds one reference to an interface. `adopt` takes over a reference the caller already owns.
template <class I> class IPtr
{
public:
    IPtr() = default;
    IPtr(I* ptr) : m_ptr(ptr)
    {
        if (m_ptr)
            m_ptr->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.m_ptr) {}
    IPtr(IPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~IPtr() { reset(); }
    IPtr& operator=(const IPtr& other)
    {
        IPtr copy(other);
        swap(copy);
        return *this;
    }
    IPtr& operator=(IPtr&& other) noexcept
    {
        IPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    IPtr& operator=(I* ptr)
    {
        IPtr copy(ptr);
        swap(copy);
        return *this;
    }

    static IPtr adopt(I* ptr)
    {
        IPtr result;
        result.m_ptr = ptr;
        return result;
    }
    void reset()
    {
        if (m_ptr)
            m_ptr->release();
        m_ptr = nullptr;
    }
    // Gives up the reference without releasing it.
    I* take()
    {
        I* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }
    void swap(IPtr& other) noexcept
    {
        I* ptr = m_ptr;
        m_ptr = other.m_ptr;
        other.m_ptr = ptr;
    }

    I* get() const { return m_ptr; }
    I* operator->() const { return m_ptr; }
    operator I*() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    I* m_ptr = nullptr;
};

// Asks `unknown` for interface I; null when it is null or does not offer I.
template <class I> IPtr<I> queryAs(FUnknown* unknown)
{
    void* obj = nullptr;
    if (!unknown || unknown->queryInterface(I::iid, &obj) != kResultOk || !obj)
        return {};
    return IPtr<I>::adopt(static_cast<I*>(obj));
}

} // namespace Steinberg

// Inside a queryInterface: answers this object as interface I when the asked id is I's.
#define VST3LITE_QUERY_INTERFACE(askedIid, obj, I)                                                           \
    if (::Steinberg::iidEqual(askedIid, I::iid))                                                             \
    {                                                                                                        \
        addRef();                                                                                            \
        *obj = static_cast<I*>(this);                                                                        \
        return ::Steinberg::kResultOk;                                                                       \
    }

// The same for an id whose interface is reached through a base `Via` (FUnknown of several bases).
#define VST3LITE_QUERY_INTERFACE_VIA(askedIid, obj, I, Via)                                                  \
    if (::Steinberg::iidEqual(askedIid, I::iid))                                                             \
    {                                                                                                        \
        addRef();                                                                                            \
        *obj = static_cast<I*>(static_cast<Via*>(this));                                                     \
        return ::Steinberg::kResultOk;                                                                       \
    }
