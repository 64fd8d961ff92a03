#pragma once
// A small builder of file images for the content-file tests: big-endian words, texts, raw bytes,
// and patching of words already written.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ContSrvTest
{

class ByteBuilder
{
public:
    ByteBuilder& u8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    ByteBuilder& u16(std::uint16_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteBuilder& u32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    // The characters without terminator.
    ByteBuilder& tag(const char* text)
    {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    // The characters and a NUL.
    ByteBuilder& text(const std::string& t)
    {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        return *this;
    }
    // A text NUL-padded (or cut) to n bytes.
    ByteBuilder& padded(const std::string& t, size_t n, std::uint8_t fill = 0)
    {
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(i < t.size() ? static_cast<std::uint8_t>(t[i]) : fill);
        return *this;
    }
    ByteBuilder& fill(size_t n, std::uint8_t v)
    {
        bytes.insert(bytes.end(), n, v);
        return *this;
    }
    ByteBuilder& raw(const std::vector<std::uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    size_t size() const { return bytes.size(); }
    void patchU32(size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
    const char* chars() const { return reinterpret_cast<const char*>(bytes.data()); }

    std::vector<std::uint8_t> bytes;
};

inline std::uint32_t beU32(const std::vector<std::uint8_t>& b, size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

} // namespace ContSrvTest
