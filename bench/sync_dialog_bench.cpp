// The automatic sync against the simulated instrument (global, current and voices from the instrument, multi
// mode), both in this process on the loopback MIDI driver, run twice: by the manager alone, and started from
// the automatic sync dialog, whose bar follows every step (percent, item, Complete) with a repaint each time.
// Each reports the editor's CPU time per block (a dump the instrument sent) against the wire time of the
// block's bytes at 4096 bytes per 100 ms and at 31,250 baud; the difference between the two is what the
// display costs.
#include <QAbstractButton>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

#include "BenchSupport.h"
#include "EditorPortSupport.h"
#include "SessionBenchSupport.h"
#include "devicelink/AutoSyncManager.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"
#include "syncaddon/SetupUpper.h"
#include "syncaddon/SyncBar.h"
#include "syncaddon/SyncDialog.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"
#include "widgets/ValuePopup.h"

namespace SyncDialogBench
{

namespace Loopback = Platform::MidiLoopback;
using SimInstrument::Instrument;
using SimInstrumentTest::EditorPort;

constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

using Prefs = SessionBench::DevicePrefs;
using SessionBench::cpuSeconds;
using SessionBench::wireSeconds31250;

// The product memory API whose editor port counts as connected and whose ports stay as the session opened
// them when the dialog stores its settings.
class SessionMemAPI final : public SessionBench::EditorPortConnectedMemAPI
{
public:
    int MAPI_setPortsFromPreferences() override { return 0; }
};

class Session
{
public:
    Session()
    {
        setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        editorEnvironment();
        Loopback::reset();
        server = CAppServer::Instance();
        SimInstrument::Settings settings;
        settings.heartbeatInterval = std::chrono::milliseconds(100);
        instrument = std::make_unique<Instrument>(settings);
        device = std::make_unique<EditorPort>();
        api = new SessionMemAPI;
        ok = instrument->plugged() && device->open(2, 2) &&
             api->MAPI_associate(device.get(), &prefs, 1, nullptr) == 0 && api->MAPI_getAutoSyncManager();
        if (!ok)
            return;
        device->attach(api);
        (void)api->MAPI_setIndParam(220, 4, 0, 2, kAllFlags, IMemAPI::ePostUpdate);
        autoSync = api->MAPI_getAutoSyncManager();
        QObject::connect(autoSync, &CSyncManager::syncAbort, &context,
                         [this](int percent) { ended = percent; });
    }
    ~Session()
    {
        device->attach(nullptr);
        api->Release();
        QCoreApplication::processEvents();
        device.reset();
        instrument.reset();
        Loopback::reset();
        server->release();
    }

    // Runs one sync started by start() to its end; the editor's CPU time, the bytes the loopback carried both
    // ways and the blocks the instrument sent are added up. False when it did not end complete.
    bool run(const std::function<bool()>& start)
    {
        EditorPort& port = *device;
        SimInstrumentTest::Receiver& receiver = port.receiver();
        Loopback::clearSends();
        {
            std::lock_guard lock(receiver.mutex);
            receiver.dumps.clear();
        }
        const std::uint64_t bytesIn = receiver.bytesIn.load();
        double instrumentStart = 0;
        instrument->run([&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                        { instrumentStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        ended = -1;
        if (!start())
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ended.load() < 0)
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        double instrumentEnd = 0;
        instrument->run([&](CMA::Assistant&, BDA::BulkDumpAssistant&)
                        { instrumentEnd = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        editorCpu += process - (instrumentEnd - instrumentStart);
        double carried = static_cast<double>(receiver.bytesIn.load() - bytesIn);
        for (const Loopback::Send& send : Loopback::sends())
            carried += static_cast<double>(send.bytes.size());
        bytes += carried;
        std::lock_guard lock(receiver.mutex);
        blocks += static_cast<double>(receiver.dumps.size());
        return ended.load() == 100;
    }

    void report(benchmark::State& state) const
    {
        const auto iterations = static_cast<double>(state.iterations());
        if (iterations <= 0 || blocks <= 0)
            return;
        const double perBlockBytes = bytes / blocks;
        const double editorPerBlock = editorCpu / blocks;
        state.counters["blocks"] = blocks / iterations;
        state.counters["bytes"] = bytes / iterations;
        state.counters["editor_cpu_per_block_us"] = editorPerBlock * 1e6;
        state.counters["of_wire_4096_per_100ms"] = editorPerBlock / (perBlockBytes / 40960.0);
        state.counters["of_wire_31250_baud"] = editorPerBlock / wireSeconds31250(perBlockBytes);
    }

    CAppServer* server = nullptr;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<EditorPort> device;
    Prefs prefs;
    R7QIMemAPI* api = nullptr;
    CAutoSyncManager* autoSync = nullptr;
    QObject context;
    std::atomic<int> ended{-1};
    double editorCpu = 0;
    double bytes = 0;
    double blocks = 0;
    bool ok = false;
};

void managerAlone(benchmark::State& state)
{
    Session session;
    if (!session.ok)
    {
        state.SkipWithError("no loopback MIDI, instrument or memory API");
        return;
    }
    for (const CSyncManager::SettingIndex index :
         {CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices})
    {
        session.autoSync->syncSettings[index].enabled = true;
        session.autoSync->syncSettings[index].direction = R7QEditorMidi::kSyncFromInstrument;
    }
    for (auto _ : state)
        if (!session.run([&session] { return session.autoSync->start(); }))
        {
            state.SkipWithError("the automatic sync did not end complete");
            return;
        }
    session.report(state);
}
BENCHMARK(managerAlone)->Iterations(roundsOf(2))->Unit(benchmark::kMillisecond)->UseRealTime();

using Window = SyncInitIEditorExtensions<SyncDialog>;

void withDialog(benchmark::State& state)
{
    Session session;
    if (!session.ok)
    {
        state.SkipWithError("no loopback MIDI, instrument or memory API");
        return;
    }
    for (auto _ : state)
    {
        // A new window each time, shown as the user sees it, its close after the end left out; hiding it
        // closes it (it deletes itself).
        auto* window = new Window(nullptr, nullptr);
        window->setSingleShot([](int, QObject*, std::function<void()>) {});
        (void)window->EX_postInitialize(session.api);
        SetupUpper* panel = window->setupPanel();
        // The session's ports are open already and stay so (the memory API keeps them): the panel only has to
        // count them as usable, as it does once the user has chosen the instrument.
        panel->portEnable = true;
        window->updateGUI();
        for (QAbstractButton* on : {static_cast<QAbstractButton*>(panel->btnMaster),
                                    static_cast<QAbstractButton*>(panel->btnCurrent),
                                    static_cast<QAbstractButton*>(panel->btnVoice),
                                    static_cast<QAbstractButton*>(panel->btnMasterPC),
                                    static_cast<QAbstractButton*>(panel->btnCurrentPC),
                                    static_cast<QAbstractButton*>(panel->btnVoicePC)})
            on->setChecked(true);
        window->show();
        QCoreApplication::processEvents();
        const bool complete = session.run(
            [window]
            {
                window->startSync();
                return window->state() == SyncDialog::kRunning;
            });
        const bool shown = window->bar()->percent() == 100;
        window->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!complete || !shown)
        {
            state.SkipWithError("the automatic sync did not end complete on the bar");
            return;
        }
    }
    session.report(state);
}
BENCHMARK(withDialog)->Iterations(roundsOf(2))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace SyncDialogBench
