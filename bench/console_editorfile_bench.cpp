// The editor file (.T5E) the user waits on at Save and Open: the whole container built from the running core
// (models, four full user banks of voices, editor data, favourites) and read back into it. Measured against
// the wire time of the same bytes as a bulk at 4096 bytes per 100 ms.
// Then Open of a document whose user voice names many related files: a drum voice's 73 waveforms and the 256
// an entry may name are loaded, 1,000 and 4,000 are refused by the look at the file before anything changes;
// the time per name shows the cost growing no faster than the names.
// And a host's save while a library's try stands, beside one without; and the lock a save holds.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "ConsoleBenchSupport.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"

namespace ConsoleEditorFileBench
{

void saveAndLoad(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    for (short part = 0; part < 16; ++part)
        (void)api->MAPI_setIndParam(62, 5, part, 10 + part, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    // Full user banks: every voice of the four normal user banks is part 1's voice.
    const int userVoices = ConsoleBench::fillNormalUserBanks(api);
    if (userVoices < 0)
    {
        state.SkipWithError("no user voice");
        return;
    }
    if (userVoices != 4 * 128)
    {
        state.SkipWithError("the user banks did not fill");
        return;
    }
    double save = 0;
    double load = 0;
    double bytes = 0;
    for (auto _ : state)
    {
        QByteArray file;
        const auto start = std::chrono::steady_clock::now();
        const bool saved = api->getR7QEditorFileData(file);
        const auto middle = std::chrono::steady_clock::now();
        const bool loaded = saved && api->setR7QEditorFileData(file);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded)
        {
            state.SkipWithError("the editor file did not go through");
            break;
        }
        bytes = static_cast<double>(file.size());
        save += std::chrono::duration<double>(middle - start).count();
        load += std::chrono::duration<double>(end - middle).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["save_ms"] = save / n * 1000;
        state.counters["load_ms"] = load / n * 1000;
        state.counters["file_bytes"] = bytes;
        state.counters["user_voices"] = userVoices;
        state.counters["of_wire_time"] = (save + load) / n / wireSeconds(bytes);
    }
}
BENCHMARK(saveAndLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(roundsOf(3));

// The process's memory API with every voice of the four normal user banks filled; null, with the state told
// why, when it cannot be.
R7QIMemAPI* withFullUserBanks(ConsoleBench::EditorProcess& process, benchmark::State& state)
{
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return nullptr;
    }
    if (ConsoleBench::fillNormalUserBanks(api) != 4 * 128)
    {
        state.SkipWithError("the user banks did not fill");
        return nullptr;
    }
    return api;
}

// What a save keeps the memory API's lock for: another thread, in the receive thread's place, asks for the
// lock over and over while the GUI thread writes the editor file as the host's state takes it (four full user
// banks). That thread's longest wait is the longest hold of the save, beside the save's whole time; the hold
// is the taking of what the file holds, the container is built after the lock is let go.
void aSaveHoldsTheLockForWhatItTakesAlone(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = withFullUserBanks(process, state);
    if (!api)
        return;
    // One save before: the first one's buffers are new to the process.
    {
        QByteArray first;
        if (!api->getKeptEditorFileData(first))
        {
            state.SkipWithError("the editor file was not written");
            return;
        }
    }
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    std::atomic<long long> longestWait{0};
    std::thread other(
        [&]
        {
            while (!stop.load())
            {
                const Clock::time_point asked = Clock::now();
                (void)api->MAPI_lock(true);
                const long long waited =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - asked).count();
                (void)api->MAPI_lock(false);
                if (waited > longestWait.load())
                    longestWait = waited;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    double save = 0;
    for (auto _ : state)
    {
        QByteArray file;
        const Clock::time_point start = Clock::now();
        const bool saved = api->getKeptEditorFileData(file);
        save += std::chrono::duration<double>(Clock::now() - start).count();
        if (!saved)
        {
            state.SkipWithError("the editor file was not written");
            break;
        }
    }
    stop = true;
    other.join();
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        const double hold = static_cast<double>(longestWait.load()) / 1e9;
        state.counters["save_ms"] = save / n * 1000;
        state.counters["longest_hold_ms"] = hold * 1000;
        state.counters["hold_of_save"] = save > 0 ? hold / (save / n) : 0;
    }
}
BENCHMARK(aSaveHoldsTheLockForWhatItTakesAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(roundsOf(5));

// A host's save while a library tries a voice on part 1: the document as the person would keep it, with the
// part put back as it was before the try for the write and the try again after it, beside the same save with
// no try standing; and the hold the try's first step takes. Against a 16 ms frame of the GUI thread, on which
// hosts take the state.
void hostSaveDuringATry(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = withFullUserBanks(process, state);
    if (!api)
        return;
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (api->MAPI_getVoiceMSBLSBFromBank(VoiceBank::kNormalPreset2, &msb, &lsb) != 0)
    {
        state.SkipWithError("no preset bank");
        return;
    }
    double plain = 0;
    double held = 0;
    double hold = 0;
    for (auto _ : state)
    {
        QByteArray file;
        const auto start = std::chrono::steady_clock::now();
        const bool saved = api->getKeptEditorFileData(file);
        const auto holding = std::chrono::steady_clock::now();
        api->holdBeforeTry(0);
        const auto trying = std::chrono::steady_clock::now();
        api->beginTrialStep();
        (void)api->MAPI_voiceChange(0, msb, lsb, 20, false, false);
        api->endTrialStep();
        QByteArray kept;
        const auto during = std::chrono::steady_clock::now();
        const bool keptSaved = api->getKeptEditorFileData(kept);
        const auto end = std::chrono::steady_clock::now();
        api->releaseTry();
        if (!saved || !keptSaved || kept.size() != file.size())
        {
            state.SkipWithError("the saves did not go through");
            break;
        }
        plain += std::chrono::duration<double>(holding - start).count();
        hold += std::chrono::duration<double>(trying - holding).count();
        held += std::chrono::duration<double>(end - during).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["save_ms"] = plain / n * 1000;
        state.counters["save_during_try_ms"] = held / n * 1000;
        state.counters["hold_ms"] = hold / n * 1000;
        state.counters["try_extra_of_frame"] = (held - plain) / n / 0.016;
        state.counters["hold_of_frame"] = hold / n / 0.016;
    }
}
BENCHMARK(hostSaveDuringATry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(roundsOf(3));

// The document with `count` related file names added to its first user-voice entry (its size, its chunk's
// size and the chunk offsets after it made to agree); empty when the document has no user voice.
QByteArray withRelatedNames(const QByteArray& document, int count)
{
    ContSrv::Data data(ContSrv::OpenMode_Read, static_cast<unsigned int>(document.size()));
    std::memcpy(data.payloadBytes(), document.constData(), static_cast<std::size_t>(document.size()));
    unsigned int result = ContSrv::ContRes_Void;
    std::uint32_t chunk = 0;
    {
        ContSrv::ProjectFile parsed(&data, ContSrv::OpenMode_Read, nullptr, 1, result);
        const auto voices = parsed.getCatalogue().find(ContSrv::ContType_Voice);
        if (result != ContSrv::ContRes_Success || voices == parsed.getCatalogue().end() ||
            voices->second.entries.empty())
            return QByteArray();
        chunk = voices->second.entryChunkOffset;
    }
    const auto u32 = [](const QByteArray& bytes, std::uint32_t at)
    {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    const auto put = [](QByteArray& bytes, std::uint32_t at, std::uint32_t value)
    {
        for (std::uint32_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    QByteArray names;
    for (int i = 0; i < count; ++i)
        names += QByteArray::fromStdString(std::to_string(10000 + i).substr(1) + "-Waveform.wfm") + '\0';
    const auto grown = static_cast<std::uint32_t>(names.size());
    const std::uint32_t item = chunk + 12;
    QByteArray file = document;
    file.insert(item + 8 + u32(document, item + 4), names);
    put(file, item + 4, u32(document, item + 4) + grown);
    put(file, chunk + 4, u32(document, chunk + 4) + grown);
    for (std::uint32_t at = 64; at < 64 + u32(document, 32); at += 8)
        if (u32(document, at + 4) > chunk)
            put(file, at + 4, u32(document, at + 4) + grown);
    return file;
}

void openWithRelatedNames(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    QByteArray document;
    if (api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0) != 0 || !api->getR7QEditorFileData(document))
    {
        state.SkipWithError("no document with a user voice");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const QByteArray file = withRelatedNames(document, count);
    // An entry may name 256 related files: up to there the file opens, past it the look refuses it.
    const bool opens = count <= 256;
    if (file.isEmpty() || api->checkR7QEditorFileData(file) != opens)
    {
        state.SkipWithError("the file was not taken as an entry of its names should be");
        return;
    }
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool taken = api->setR7QEditorFileData(file) == opens;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!taken)
        {
            state.SkipWithError("the file was not taken as an entry of its names should be");
            break;
        }
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double open = seconds / static_cast<double>(state.iterations());
        state.counters["names"] = count;
        state.counters["opened"] = opens ? 1 : 0;
        state.counters["file_bytes"] = static_cast<double>(file.size());
        state.counters["open_ms"] = open * 1000;
        state.counters["of_wire_time"] = open / wireSeconds(static_cast<double>(file.size()));
    }
}
BENCHMARK(openWithRelatedNames)
    ->Arg(73)
    ->Arg(256)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(roundsOf(5));

} // namespace ConsoleEditorFileBench
