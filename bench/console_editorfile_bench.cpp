// The editor file (.T5E) the user waits on at Save and Open: the whole container built from the running core
// (models, four full user banks of voices, editor data, favourites) and read back into it. Measured against
// the wire time of the same bytes as a bulk at 4096 bytes per 100 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <chrono>

#include "ConsoleBenchSupport.h"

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
    QByteArray voice;
    if (api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0) != 0 ||
        api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 0) != 0 || voice.isEmpty())
    {
        state.SkipWithError("no user voice");
        return;
    }
    int userVoices = 0;
    for (VoiceBank::Bank bank :
         {VoiceBank::kNormalUser1, VoiceBank::kNormalUser2, VoiceBank::kNormalUser3, VoiceBank::kNormalUser4})
        for (int number = 0; number < 128; ++number)
            userVoices += api->MAPI_setBankVoiceParam("Bench", voice, bank, number) == 0 ? 1 : 0;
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

} // namespace ConsoleEditorFileBench
