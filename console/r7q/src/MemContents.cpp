// The factory content the build embeds (see tools/ContentGenerator.cpp for its format), read once into the
// two tables of in-memory files.
#include "r7q/MemContents.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "r7q_contents_digest.h"

// The two tables as the generator wrote them. The digest above changes with the content, so this unit is
// compiled again (and never taken from a compiler cache) whenever the embedded files change.
asm(".section .rodata\n"
    ".balign 16\n"
    ".hidden r7q_presetContents\n"
    ".type r7q_presetContents, @object\n"
    "r7q_presetContents:\n"
    ".incbin \"" R7Q_PRESET_CONTENTS "\"\n"
    ".hidden r7q_presetContentsEnd\n"
    "r7q_presetContentsEnd:\n"
    ".balign 16\n"
    ".hidden r7q_userTemplateContents\n"
    ".type r7q_userTemplateContents, @object\n"
    "r7q_userTemplateContents:\n"
    ".incbin \"" R7Q_USER_TEMPLATE_CONTENTS "\"\n"
    ".hidden r7q_userTemplateContentsEnd\n"
    "r7q_userTemplateContentsEnd:\n"
    ".previous\n");

extern "C" const char r7q_presetContents[];
extern "C" const char r7q_presetContentsEnd[];
extern "C" const char r7q_userTemplateContents[];
extern "C" const char r7q_userTemplateContentsEnd[];

namespace R7Q_MemContents
{

namespace mem_contents
{

[[maybe_unused]] constexpr const char* kDigest = R7Q_CONTENTS_DIGEST;

bool readU32(const char*& at, const char* end, std::uint32_t& value)
{
    if (end - at < 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    value = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
            static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    at += 4;
    return true;
}

// The entries of one embedded table, with their names copied out and terminated.
struct Parsed
{
    std::vector<std::string> names;
    std::vector<Entry> entries;
};

Parsed parse(const char* begin, const char* end)
{
    Parsed parsed;
    const char* at = begin;
    std::uint32_t count = 0;
    if (end - at < 4 || std::memcmp(at, "R7QC", 4) != 0)
        return parsed;
    at += 4;
    if (!readU32(at, end, count))
        return parsed;
    parsed.names.reserve(count);
    std::vector<std::pair<const char*, std::size_t>> data;
    data.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t nameLength = 0;
        std::uint32_t size = 0;
        if (!readU32(at, end, nameLength) || static_cast<std::size_t>(end - at) < nameLength)
            return Parsed{};
        parsed.names.emplace_back(at, nameLength);
        at += nameLength;
        if (!readU32(at, end, size) || static_cast<std::size_t>(end - at) < size)
            return Parsed{};
        data.emplace_back(at, size);
        at += size;
    }
    parsed.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        parsed.entries.push_back(Entry{parsed.names[i].c_str(), data[i].first, data[i].second});
    return parsed;
}

} // namespace mem_contents
using mem_contents::parse;
using mem_contents::Parsed;

Table presetContents()
{
    static const Parsed parsed = parse(r7q_presetContents, r7q_presetContentsEnd);
    return Table{parsed.entries.data(), parsed.entries.size()};
}

Table userTemplateContents()
{
    static const Parsed parsed = parse(r7q_userTemplateContents, r7q_userTemplateContentsEnd);
    return Table{parsed.entries.data(), parsed.entries.size()};
}

} // namespace R7Q_MemContents
