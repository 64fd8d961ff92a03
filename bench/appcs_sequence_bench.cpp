// Converting an older-family song of 10,000 note events (16 tracks of 625 notes, a tempo track and a meter
// track) into this model's song content. The counter wire_ratio is the time of one conversion over the MIDI
// wire time of the converted song's bytes (4,096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "convert/SequenceConverter.h"

namespace
{

constexpr unsigned int kTracks = 16;
constexpr unsigned int kNotesPerTrack = 625;

// Stores the high byte first. The buffer must already hold at + 2 bytes, and bits above the low 16
// are lost.
void put16(std::vector<unsigned char>& b, std::size_t at, unsigned int value)
{
    b[at] = static_cast<unsigned char>(value >> 8);
    b[at + 1] = static_cast<unsigned char>(value);
}

std::vector<unsigned char> padToBlocks(std::vector<unsigned char> stream)
{
    // Rounds up to whole 128-byte blocks: a 3,751-byte track becomes 30 blocks, 3,840 bytes. An
    // exact multiple gains nothing.
    stream.resize((stream.size() + 127) / 128 * 128, 0x00);
    return stream;
}

// Lays out a 0x80-byte header, the tracks, the tempo track, the meter track and 0x34 closing
// bytes. The header gives each stream's length in 128-byte blocks.
std::vector<unsigned char> olderSong()
{
    std::vector<unsigned char> b(0x80, 0x00);
    std::memcpy(b.data() + 0x20, "Benchmark ", 10);
    std::vector<std::vector<unsigned char>> tracks;
    for (unsigned int t = 0; t < kTracks; ++t)
    {
        std::vector<unsigned char> stream;
        // The last two bytes of each note stay within 36 to 83 and 64 to 126, so neither reaches
        // 0x80.
        for (unsigned int n = 0; n < kNotesPerTrack; ++n)
        {
            // A sixteenth-note step, then a note with a gate of 100 ticks (two gate bytes).
            stream.insert(stream.end(),
                          {0xA0, 0x78, 0xD0, 0x64, static_cast<unsigned char>(36 + (n + t) % 48),
                           static_cast<unsigned char>(64 + n % 63)});
        }
        stream.push_back(0xF2);
        tracks.push_back(padToBlocks(stream));
        // Entry 15 ends at 0x7B. The header has room for 18 entries from here; a nineteenth would
        // start at 0x80, outside it.
        put16(b, 0x5C + 2 * t, static_cast<unsigned int>(tracks.back().size() / 128));
    }
    std::vector<unsigned char> tempo;
    for (unsigned int i = 0; i < 32; ++i)
        tempo.insert(tempo.end(), {0xAF, 0x00, 0xF5, static_cast<unsigned char>(i), 0x09});
    tempo.push_back(0xF2);
    tempo = padToBlocks(tempo);
    const std::vector<unsigned char> meter = padToBlocks({0xF7, 0x1C, 0xC0, 0x10, 0xF7, 0x0A, 0xF2});
    put16(b, 0x56, static_cast<unsigned int>(tempo.size() / 128));
    put16(b, 0x58, static_cast<unsigned int>(meter.size() / 128));
    for (const auto& track : tracks)
        b.insert(b.end(), track.begin(), track.end());
    b.insert(b.end(), tempo.begin(), tempo.end());
    b.insert(b.end(), meter.begin(), meter.end());
    b.resize(b.size() + 0x34, 0x00);
    // The offset counts from the end, so this must follow the resize. 1200 is stored as 04 B0, and
    // the last two bytes stay zero.
    put16(b, b.size() - 4, 1200);
    return b;
}

void BM_ConvertSongOf10000Events(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = olderSong();
    ContSrv::Data source(ContSrv::OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    std::memcpy(source.payloadBytes(), bytes.data(), bytes.size());
    std::size_t converted = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // One source serves every round, so each conversion has to start from payload offset 0
        // again.
        source.seekPayload(0);
        ContSrv::Data target;
        const unsigned int result = ContSrv::SequenceConverter::convertSongForBrindle(source, target);
        if (result != ContSrv::ContRes_Success)
        {
            state.SkipWithError("the song did not convert");
            break;
        }
        converted = target.payloadSize();
        benchmark::DoNotOptimize(target.payloadBytes());
        // Added while target still exists, so its destruction is left out of wire_ratio, though
        // the library's own loop time includes it.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["song_bytes"] = static_cast<double>(converted);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    // If the first conversion fails, converted is still 0 and the ratio would divide by zero.
    if (converted > 0 && state.iterations() > 0)
    {
        // 40,960 converted bytes give 1 second; a wire_ratio below 1 means converting is faster
        // than sending.
        const double wire = static_cast<double>(converted) / 4096.0 * 0.1;
        state.counters["wire_ratio"] = seconds / static_cast<double>(state.iterations()) / wire;
    }
}
BENCHMARK(BM_ConvertSongOf10000Events)->Unit(benchmark::kMillisecond);

} // namespace
