// The editor against the simulated instrument, both in this process on the loopback MIDI driver: a sync from
// the instrument (every list multi mode allows, driven by the memory API's bulk driving and the dispatcher's
// counting of the replies) with the CPU time of the editor's and the instrument's threads against the wire
// time at 31,250 baud of the bytes the loopback carried both ways; and an edit's round trip (an edit into the
// instrument, a change on its panel back into the editor's model).
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "BenchSupport.h"
#include "EditorPortSupport.h"
#include "SessionBenchSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "devicelink/AutoSyncManager.h"
#include "memapi/HostInterfaces.h"
#include "message/CoreModel.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/BulkTypes.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"

namespace SimInstrumentBench
{

namespace Loopback = Platform::MidiLoopback;
using SimInstrument::Instrument;
using SimInstrumentTest::Bytes;
using SimInstrumentTest::EditorPort;

// Every bit set: both the online switch in Session and the edits of the round trip pass this mask
// with their parameter.
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
// Index into a part's param8 block on the instrument's side; the editor's side reads the same
// parameter as element 50, parameter 12.
constexpr unsigned short kPartVolume = 11;

using Prefs = SessionBench::DevicePrefs;
using SessionBench::cpuSeconds;
using SessionBench::EditorPortConnectedMemAPI;
using SessionBench::wireSeconds31250;

// Editor and instrument connected and online.
class Session
{
public:
    // Builds both ends in order: driver choice, server, instrument, port, memory API, then the
    // association. With portConnected the instrument sends a heartbeat every 100 ms and the memory
    // API is the port-connected kind, which the automatic sync needs; otherwise the API comes from
    // the factory.
    explicit Session(bool portConnected = false)
    {
        // Overwrites any value from the caller (last argument 1), and does so before the server,
        // the instrument and the port are created.
        setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
        editorEnvironment();
        Loopback::reset();
        server = CAppServer::Instance();
        SimInstrument::Settings settings;
        if (portConnected)
            settings.heartbeatInterval = std::chrono::milliseconds(100);
        instrument = std::make_unique<Instrument>(settings);
        device = std::make_unique<EditorPort>();
        if (portConnected)
            api = new EditorPortConnectedMemAPI;
        else
        {
            R7QFactory* factory = MemAPI_Factory();
            // The result of the query is not looked at: out stays null if it fails, both casts
            // pass null on, and the check below turns that into ok = false. The void pointer has
            // to go back to IMemAPI first, the interface asked for, before dynamic_cast can reach
            // the class.
            void* out = nullptr;
            (void)factory->QueryInterface(IID_IMemAPI, &out);
            factory->Release();
            api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
        }
        // The order matters: the API is tested for null before it is used, and the association
        // runs only with the instrument plugged and the port open. MAPI_associate answers 0 for
        // success.
        ok = api != nullptr && instrument->plugged() && device->open(2, 2) &&
             api->MAPI_associate(device.get(), &prefs, 1, nullptr) == 0;
        if (!ok)
            return;
        // The port gets its API only after the association succeeded; the parameter set next puts
        // the editor online.
        device->attach(api);
        (void)api->MAPI_setIndParam(220, 4, 0, 2, kAllFlags, IMemAPI::ePostUpdate);
    }
    ~Session()
    {
        // Detaches the port before the API is released, so that incoming data is no longer handed
        // to an object that may be gone.
        device->attach(nullptr);
        if (api)
            api->Release();
        // Delivers events still posted while the port and the instrument exist; both go only after
        // this, then the loopback is reset and the server released last.
        QCoreApplication::processEvents();
        device.reset();
        instrument.reset();
        Loopback::reset();
        server->release();
    }

    CAppServer* server = nullptr;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<EditorPort> device;
    // The API is given this object's address when it is associated, so it must live until the API
    // is released.
    Prefs prefs;
    R7QIMemAPI* api = nullptr;
    // Stays false when a step of the constructor failed. The benchmarks test it first, because api
    // may then be null.
    bool ok = false;
};

// Each pass runs the bulk lists one after another, each to its end. CPU clocks and byte counters
// are read before the first and after the last, and the differences are added up over the passes.
void syncFromInstrument(benchmark::State& state)
{
    Session session;
    if (!session.ok)
    {
        state.SkipWithError("no loopback MIDI, instrument or memory API");
        return;
    }
    R7QIMemAPI* api = session.api;
    SimInstrumentTest::Receiver& receiver = session.device->receiver();
    R7QQObject* editor = api->editorObject();
    // The connection below has no receiver object, so Qt calls the lambda in whichever thread
    // emits the signal; hence an atomic flag.
    std::atomic<bool> ended{false};
    QObject::connect(editor, &R7QQObject::bulkEnd, [&ended](bool) { ended = true; });
    double editorCpu = 0;
    double instrumentCpu = 0;
    double bytes = 0;
    for (auto _ : state)
    {
        Loopback::clearSends();
        // This counter runs on through the session, so a pass takes the difference, while the
        // recorded sends are cleared instead.
        const std::uint64_t bytesIn = receiver.bytesIn.load();
        double instrumentStart = 0;
        // The thread clock must be read on the instrument's own thread, so the reading is passed
        // to run(). The value is used right after, which relies on run() returning only when the
        // lambda is done.
        session.instrument->run([&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                                { instrumentStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (const Bulk::BulkType type :
             {Bulk::kMultiBulk, Bulk::kQuickSetupBulk, Bulk::kSystemBulk, Bulk::kMicroTuningBulk,
              Bulk::kUserNormal1Bulk, Bulk::kUserNormal2Bulk, Bulk::kUserNormal3Bulk, Bulk::kUserNormal4Bulk,
              Bulk::kUserDrumBulk, Bulk::kAllFavoriteBulk, Bulk::kUserArpNameBulk, Bulk::kUserMultiNameBulk})
        {
            // As a sync runs a list: the token, the list, the first step; the dispatcher makes the others.
            ended = false;
            // Stops at the first step that fails; the two bulk calls answer 0 for success. The
            // flag was cleared before the request, so an end that comes at once is not lost. The
            // token taken here is given back at the end of the loop body, before the next list
            // asks for it.
            if (!api->MAPI_trySetSyncReadyFlag() || api->MAPI_prepareBulk(type) != 0 ||
                api->MAPI_requestNextBulk() != 0)
            {
                state.SkipWithError("the bulk did not start");
                return;
            }
            // The limit of 60 seconds holds for one list, not for the whole sync.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ended.load())
            {
                if (std::chrono::steady_clock::now() > until)
                {
                    state.SkipWithError("the bulk did not end");
                    return;
                }
                QCoreApplication::processEvents();
                // The process clock counts this thread too: without the sleep, the waiting itself
                // would show up as editor time.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            (void)api->MAPI_allReceivedBulkProcess();
            (void)api->MAPI_resetSyncReadyFlag();
        }
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        double instrumentEnd = 0;
        session.instrument->run([&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                                { instrumentEnd = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        instrumentCpu += instrumentEnd - instrumentStart;
        // The process clock covers all threads, so what is left without the instrument's thread is
        // the editor's share, this polling loop included. For example, 0.5 s for the process and
        // 0.2 s for the instrument leave 0.3 s.
        editorCpu += process - (instrumentEnd - instrumentStart);
        double carried = static_cast<double>(receiver.bytesIn.load() - bytesIn);
        for (const Loopback::Send& send : Loopback::sends())
            carried += static_cast<double>(send.bytes.size());
        bytes += carried;
    }
    const auto iterations = static_cast<double>(state.iterations());
    // Without a finished pass there is nothing to average, and the divisions below would be by
    // zero.
    if (iterations > 0)
    {
        const double wire = wireSeconds31250(bytes / iterations);
        state.counters["bytes"] = bytes / iterations;
        state.counters["wire_s"] = wire;
        state.counters["editor_cpu_s"] = editorCpu / iterations;
        state.counters["instrument_cpu_s"] = instrumentCpu / iterations;
        // Both sides' CPU time as a share of the wire time: 0.3 s and 0.2 s against 10 s of wire
        // give 0.05. Below 1 the cable, not the code, would be the limit.
        state.counters["cpu_of_wire"] = (editorCpu + instrumentCpu) / iterations / wire;
    }
}
// Real time, because this thread mostly sleeps while other threads do the work.
BENCHMARK(syncFromInstrument)->Iterations(roundsOf(2))->Unit(benchmark::kMillisecond)->UseRealTime();

// The automatic sync as the device link runs it (global, current and voices from the instrument, multi mode):
// handshake, parameters and every bulk list, to its end at 100 %. The editor's time per block (a dump the
// instrument sent) against the wire time of the bytes the loopback carried both ways, at 4096 bytes per
// 100 ms and at 31,250 baud. The wait for the instrument's sign of life (a heartbeat, every 100 ms here) is
// part of the real time, not of the CPU time.
void automaticSync(benchmark::State& state)
{
    Session session(true);
    if (!session.ok)
    {
        state.SkipWithError("no loopback MIDI, instrument or memory API");
        return;
    }
    R7QIMemAPI* api = session.api;
    SimInstrumentTest::Receiver& receiver = session.device->receiver();
    CAutoSyncManager* autoSync = api->MAPI_getAutoSyncManager();
    if (!autoSync)
    {
        state.SkipWithError("no automatic sync manager");
        return;
    }
    // Only these three settings are switched on and given a direction; the manager's others stay
    // as they are.
    for (const CSyncManager::SettingIndex index :
         {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices})
    {
        autoSync->syncSettings[index].enabled = true;
        autoSync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
    }
    // -1 means still running. The signal brings a percentage, which ends the wait whatever its
    // value; despite its name it also reports a completed sync, with 100.
    std::atomic<int> ended{-1};
    // Lives in this thread, so the lambda runs here, from processEvents when the signal comes from
    // another thread. Declared after the flag, it is destroyed first and cuts the connection while
    // the flag still exists.
    QObject context;
    QObject::connect(autoSync, &CSyncManager::syncAbort, &context,
                     [&ended](int percent) { ended = percent; });
    double editorCpu = 0;
    double bytes = 0;
    double blocks = 0;
    double real = 0;
    for (auto _ : state)
    {
        Loopback::clearSends();
        {
            // The dump list is shared with the receiving side, so it is touched only under its
            // mutex. Emptying it makes the count at the end that of this pass alone.
            std::lock_guard lock(receiver.mutex);
            receiver.dumps.clear();
        }
        const std::uint64_t bytesIn = receiver.bytesIn.load();
        double instrumentStart = 0;
        session.instrument->run([&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                                { instrumentStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto realStart = std::chrono::steady_clock::now();
        // The pass before left 100 here; without the reset the wait would end at once. It comes
        // before start() so that an early end is kept.
        ended = -1;
        if (!autoSync->start())
        {
            state.SkipWithError("the automatic sync did not start");
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ended.load() < 0)
        {
            if (std::chrono::steady_clock::now() > until)
            {
                state.SkipWithError("the automatic sync did not end");
                return;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Any other percentage is a sync that stopped part-way, and its figures would not be
        // comparable.
        if (ended.load() != 100)
        {
            state.SkipWithError("the automatic sync failed");
            return;
        }
        // Taken before the closing measurements, so that they do not count as sync time.
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        double instrumentEnd = 0;
        session.instrument->run([&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                                { instrumentEnd = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        editorCpu += process - (instrumentEnd - instrumentStart);
        double carried = static_cast<double>(receiver.bytesIn.load() - bytesIn);
        for (const Loopback::Send& send : Loopback::sends())
            carried += static_cast<double>(send.bytes.size());
        bytes += carried;
        std::lock_guard lock(receiver.mutex);
        blocks += static_cast<double>(receiver.dumps.size());
    }
    const auto iterations = static_cast<double>(state.iterations());
    // The figures below are per block, so a run without a single dump reports none.
    if (iterations > 0 && blocks > 0)
    {
        // An average over all passes, with the bytes of both directions: 400,000 bytes and 200
        // dumps give 2000 bytes per block.
        const double perBlockBytes = bytes / blocks;
        const double editorPerBlock = editorCpu / blocks;
        state.counters["blocks"] = blocks / iterations;
        state.counters["bytes"] = bytes / iterations;
        state.counters["real_s"] = real / iterations;
        state.counters["editor_cpu_per_block_us"] = editorPerBlock * 1e6;
        // 4096 bytes per 100 ms.
        state.counters["of_wire_4096_per_100ms"] = editorPerBlock / (perBlockBytes / 40960.0);
        // MIDI sends 10 bits per byte, so 31,250 baud carries 3125 bytes a second. A block of 2000
        // bytes takes 0.64 s, and 1 ms of editor time is about 0.0016 of that; at the faster rate
        // above, 40,960 bytes a second, it is about 0.02.
        state.counters["of_wire_31250_baud"] = editorPerBlock / wireSeconds31250(perBlockBytes);
    }
}
BENCHMARK(automaticSync)->Iterations(roundsOf(2))->Unit(benchmark::kMillisecond)->UseRealTime();

void editRoundTrip(benchmark::State& state)
{
    Session session;
    if (!session.ok)
    {
        state.SkipWithError("no loopback MIDI, instrument or memory API");
        return;
    }
    R7QIMemAPI* api = session.api;
    int value = 0;
    for (auto _ : state)
    {
        // Alternates 90 and 91, so each pass is a real change and the value left by the pass
        // before cannot satisfy the wait below.
        value = value == 90 ? 91 : 90;
        // The edit into the instrument's model ...
        (void)api->MAPI_setIndParam(50, 12, 3, value, kAllFlags, IMemAPI::ePostUpdate);
        // Stands between the two directions, so that the edit is dealt with before the panel
        // change is made.
        session.instrument->settle();
        // ... and a change on its panel back into the editor's.
        session.instrument->panel(
            [value](CMA::Assistant& core)
            {
                (void)core.getCoreModel().multi()->part(5)->param8.set(static_cast<unsigned char>(value),
                                                                       kPartVolume, true);
            });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Watches channel 5, the part changed on the panel, while the edit went to channel 3: the
        // editor's own edit cannot end the wait.
        while (api->MAPI_getIndParam(50, 12, 5, false, nullptr) != value)
        {
            if (std::chrono::steady_clock::now() > until)
            {
                state.SkipWithError("the panel change did not reach the editor");
                return;
            }
            // Yields instead of sleeping, since a sleep would add its own length to the short time
            // measured.
            std::this_thread::yield();
        }
    }
    // Against the wire time of the two 10-byte parameter changes.
    state.counters["of_wire_time"] = benchmark::Counter(
        wireSeconds31250(20), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Real time is also what the rate counter above divides by. Inverted, it gives the time of one
// round trip over the wire time: 20 bytes take 6.4 ms, so a trip of 0.64 ms reports 0.1.
BENCHMARK(editRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace SimInstrumentBench
