#pragma once
// Byte builders for older-family all-data files and their companion waveform files, for the station tests and
// the import benchmark: big-endian words, blank- or NUL-padded texts, a catalogue, entry and data chunks, the
// arpeggio table, and the waveform table with its blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StationTest
{

using Bytes = std::vector<std::uint8_t>;

inline void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

inline std::uint32_t beU32(const std::uint8_t* b)
{
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

inline void putText(Bytes& b, std::size_t at, const std::string& text, std::size_t n, std::uint8_t fill = 0)
{
    if (b.size() < at + n)
        b.resize(at + n);
    for (std::size_t i = 0; i < n; ++i)
        b[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : fill;
}

// One entry of an older-family all-data file: its entry record and its data record.
struct OlderEntry
{
    std::string name;   // the 16 name bytes (blank padded)
    std::uint32_t raw;  // raw number
    Bytes data;         // the entry's bytes (voices: main and sub category at 12 and 13)
    std::uint32_t link; // link id
    struct Reference
    {
        std::string chunkId;
        std::uint32_t link;
        std::uint32_t indexHint;
    };
    std::vector<Reference> references; // sub-records
    std::uint32_t firstSubWord = 0;    // waveforms: the index into the companion's table
};

// One arpeggio slot of the arpeggio table.
struct OlderArpeggio
{
    unsigned int slot;
    std::uint8_t category;
    std::string name;                    // eight characters
    std::vector<std::uint32_t> sections; // lengths of the four sections (0: no section)
    bool headerless = false;             // the header address left 0
};

// Builds an older-family all-data file: model code, tag, catalogue, then per type an entry chunk and a data
// chunk.
class OlderFileBuilder
{
public:
    std::string modelCode = "R5527";
    std::string tag = "JSFC";

    void add(const std::string& typeId, std::vector<OlderEntry> entries)
    {
        types.push_back({typeId, std::move(entries)});
    }
    void addArpeggios(std::vector<OlderArpeggio> slots) { arpeggios = std::move(slots); }

    Bytes build() const
    {
        Bytes b(512, 0);
        putText(b, 0, modelCode, 5);
        putText(b, 48, tag, 4);
        std::size_t catalogue = 128;
        for (const auto& [id, entries] : types)
        {
            const std::size_t entryChunk = b.size();
            putText(b, entryChunk, "E" + id, 4);
            putU32(b, entryChunk + 4, static_cast<std::uint32_t>(32 + 32 * entries.size()));
            b.resize(entryChunk + 32);
            for (const OlderEntry& e : entries)
            {
                const std::size_t at = b.size();
                putText(b, at, e.name, 16, ' ');
                putU32(b, at + 16, e.raw);
                putU32(b, at + 20, static_cast<std::uint32_t>(e.data.size()));
                putU32(b, at + 24, 0); // patched below
                putU32(b, at + 28, e.link);
            }
            const std::size_t dataChunk = b.size();
            putText(b, dataChunk, "D" + id, 4);
            b.resize(dataChunk + 32);
            std::vector<std::size_t> headers;
            for (const OlderEntry& e : entries)
            {
                const std::size_t at = b.size();
                headers.push_back(at);
                const std::uint32_t subs =
                    static_cast<std::uint32_t>(e.references.size()) + (id == "WFM" ? 1u : 0u);
                putU32(b, at, e.link);
                putU32(b, at + 4, subs);
                b.resize(at + 32);
                if (id == "WFM")
                {
                    putU32(b, b.size(), e.firstSubWord);
                    b.resize(b.size() + 28);
                }
                for (const auto& r : e.references)
                {
                    const std::size_t sub = b.size();
                    putText(b, sub, r.chunkId, 4);
                    putU32(b, sub + 4, r.link);
                    putU32(b, sub + 8, r.indexHint);
                    b.resize(sub + 32);
                }
            }
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                const std::uint32_t relative = static_cast<std::uint32_t>(b.size() - dataChunk);
                putU32(b, headers[i] + 8, relative);
                putU32(b, entryChunk + 32 + 32 * i + 24, relative);
                b.insert(b.end(), entries[i].data.begin(), entries[i].data.end());
            }
            putText(b, catalogue, "E" + id, 4);
            putU32(b, catalogue + 4, static_cast<std::uint32_t>(entryChunk));
            putText(b, catalogue + 8, "D" + id, 4);
            putU32(b, catalogue + 12, static_cast<std::uint32_t>(dataChunk));
            catalogue += 16;
        }
        if (!arpeggios.empty())
        {
            const std::size_t entryChunk = b.size();
            putText(b, entryChunk, "EARP", 4);
            putU32(b, entryChunk + 4, 32);
            b.resize(entryChunk + 32);
            const std::size_t dataChunk = b.size();
            putText(b, dataChunk, "DARP", 4);
            b.resize(dataChunk + 64 + 256 * 20);
            for (const OlderArpeggio& a : arpeggios)
            {
                const std::size_t slot = dataChunk + 64 + a.slot * 20;
                auto address = [&](std::size_t offset)
                { return static_cast<std::uint32_t>(0x8C6E1A08u + (offset - dataChunk)); };
                // The sections first, the 53-byte header after them (a section ends where the next begins).
                for (std::size_t s = 0; s < a.sections.size() && s < 4; ++s)
                {
                    if (a.sections[s] == 0)
                        continue;
                    const std::size_t section = b.size();
                    putU32(b, slot + 4 * s, address(section));
                    for (std::uint32_t i = 0; i < a.sections[s]; ++i)
                        b.push_back(static_cast<std::uint8_t>(0x10 * (s + 1) + i));
                }
                const std::size_t header = b.size();
                b.push_back(a.category);
                b.push_back(0);
                b.push_back(0);
                putText(b, header + 3, a.name, 8);
                b.resize(header + 53);
                if (!a.headerless)
                    putU32(b, slot + 16, address(header));
            }
            putText(b, catalogue, "EARP", 4);
            putU32(b, catalogue + 4, static_cast<std::uint32_t>(entryChunk));
            putText(b, catalogue + 8, "DARP", 4);
            putU32(b, catalogue + 12, static_cast<std::uint32_t>(dataChunk));
        }
        return b;
    }

private:
    struct Type
    {
        std::string id;
        std::vector<OlderEntry> entries;
    };
    std::vector<Type> types;
    std::vector<OlderArpeggio> arpeggios;
};

// One wave of the companion waveform file.
struct OlderWave
{
    Bytes samples;
    std::uint8_t formatCode = 0;
};

// Builds a companion waveform file: tag at 48, table at 512, then the blocks.
inline Bytes buildWaveformFile(const std::vector<std::vector<OlderWave>>& blocks)
{
    Bytes b(512, 0);
    putText(b, 48, "JSFC", 4);
    const std::size_t table = 512;
    b.resize(table + 16 * (blocks.size() + 1), 0);
    putU32(b, table + 16 * blocks.size(), 0xFFFFFFFF);
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        putU32(b, table + 16 * i, static_cast<std::uint32_t>(b.size()));
        putU32(b, table + 16 * i + 4, static_cast<std::uint32_t>(blocks[i].size()));
        for (const OlderWave& wave : blocks[i])
        {
            const std::size_t at = b.size();
            putU32(b, at, static_cast<std::uint32_t>(wave.samples.size()));
            b.resize(at + 80, 0);
            b[at + 16 + 30] = static_cast<std::uint8_t>((wave.formatCode >> 1) & 1);
            b[at + 16 + 31] = static_cast<std::uint8_t>((wave.formatCode & 1) << 6);
            b.insert(b.end(), wave.samples.begin(), wave.samples.end());
            b.resize(at + 80 + ((wave.samples.size() + 15) & ~std::size_t(15)), 0);
        }
    }
    return b;
}

} // namespace StationTest
