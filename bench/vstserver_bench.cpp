// What a host and its user wait on with the real editor server:
//  - a plug-in instance's start on the test host with the staged plug-in and server: the controller's
//    initialize opens the server (the editor component with its add-ons and the product memory API), calls
//    its initialize and makes the 225 parameters with their observers;
//  - a plug-in's first view: from the host's attached to the main editor's window shown;
//  - a full editor state saved (getSaveData) and loaded (setLoadData), against the wire time of its bytes,
//  and
//    the same state set again while the editor holds it (compared, nothing loaded);
//  - the state taken whole to judge an operation, and a drag of a voice value with the host following the
//    state beside the edit alone, against a 16 ms frame;
//  - the 225 plug-in parameters all changed as the instrument's data changes them (group id 7, on a thread of
//    the receive side), until the last change has reached the host as a value, against the wire time of the
//    225 parameter changes that carry them (10 bytes each);
//  - the instrument's dial turned while the GUI thread edits: 20 voice-change reports from the simulated
//    instrument, each of which has the receive thread ask for the part's voice (an operation the host's
//    watch judges by the state before and after it); the GUI thread's longest wait for the memory API's lock
//    meanwhile, against a 16 ms frame (at most 1/16), and the states written on the receive thread (none);
//  - host automation through the plug-in's processor (its queue and forwarding thread) into the real server
//    while a 64 KB bulk leaves the same memory API at the wire's pace: 32 parameters changed in every block
//    of 512 frames at 48 kHz, in real time, for the bulk's whole wire time; none may be dropped, and every
//    parameter ends on the host's last value.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "EditorStateWatch.h"
#include "ProcessBlock.h"
#include "ServerRegistry.h"
#include "StagedBenchSupport.h"
#include "VSTEditorConnect.h"
#include "VSTObserver.h"
#include "memapi/HostInterfaces.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "platform/testsupport/FakeHostView.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"
#include "testhost/PluginInstance.h"
#include "testhost/TestHost.h"
#include "transport/MacMIDI.h"
#include "vst3lite/Messages.h"
#include "vstplugin/VstR7q.h"

// The font matching library keeps a pattern of the first text drawn (the main editor's window) until the
// process ends; the leak check of the sanitizer build is told so.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace vstserver_bench
{

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void ensureApplication()
{
    ensureStagedApplication("vstserver_bench");
}

// The plug-in's 225 parameters: 14 per part and the edit flag.
std::vector<std::uint32_t> parameterIds()
{
    static const std::pair<int, int> rows[] = {{50, 12}, {50, 13}, {50, 53}, {50, 54}, {50, 44},
                                               {50, 45}, {50, 46}, {50, 47}, {50, 16}, {50, 15},
                                               {15, 1},  {15, 2},  {50, 56}, {50, 57}};
    std::vector<std::uint32_t> ids;
    for (int part = 0; part < 16; ++part)
        for (const auto& [element, index] : rows)
            ids.push_back(std::uint32_t(element * 1000000 + index * 1000 + part));
    ids.push_back(219005000);
    return ids;
}

// A server made as the plug-in makes it, with the editor connected and initialised.
struct Server
{
    Server()
    {
        server = new CVSTEditorConnect;
        ready = server->memApi() && server->initialize() == 0;
    }
    ~Server() { server->release(); }
    CVSTEditorConnect* server;
    bool ready = false;
};

void StartAPlugInWithTheRealServer(benchmark::State& state)
{
    ensureApplication();
    auto host = TestHost::Host::create(TestHost::kNoExtensions);
    TestHost::PluginInstance loaded(*host);
    if (!loaded.load(Platform::Paths::pluginBundle()))
    {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    for (auto _ : state)
    {
        auto plugin = std::make_unique<TestHost::PluginInstance>(*host);
        plugin->load(Platform::Paths::pluginBundle());
        const Clock::time_point start = Clock::now();
        const bool created = plugin->create();
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!created)
        {
            state.SkipWithError(plugin->error().c_str());
            break;
        }
        plugin->terminate();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(StartAPlugInWithTheRealServer)
    ->UseManualTime()
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond);

// The main editor add-on's window, once shown.
bool mainEditorWindowShown()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (qstrcmp(widget->metaObject()->className(), "MainEditorIEditorExtensions") == 0 &&
            widget->isVisible())
            return true;
    return false;
}

// A plug-in's first view: from the host's `attached` (inside openView) to the main editor's window shown.
void TheFirstViewAttachedToTheMainWindowShown(benchmark::State& state)
{
    ensureApplication();
    auto host = TestHost::Host::create(TestHost::kNoExtensions);
    for (auto _ : state)
    {
        auto plugin = std::make_unique<TestHost::PluginInstance>(*host);
        if (!plugin->load(Platform::Paths::pluginBundle()) || !plugin->create())
        {
            state.SkipWithError(plugin->error().c_str());
            break;
        }
        const Clock::time_point start = Clock::now();
        bool shown = plugin->openView() != nullptr;
        while (shown && !mainEditorWindowShown())
        {
            if (Clock::now() - start > std::chrono::seconds(60))
                shown = false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!shown)
        {
            state.SkipWithError("the view did not show the main editor window");
            break;
        }
        plugin->terminate();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(TheFirstViewAttachedToTheMainWindowShown)
    ->UseManualTime()
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond);

void SaveAndLoadAFullState(benchmark::State& state)
{
    ensureApplication();
    Server made;
    if (!made.ready)
    {
        state.SkipWithError("the server has no memory API");
        return;
    }
    double save = 0;
    double load = 0;
    double same = 0;
    double bytes = 0;
    int n = 0;
    R7QIMemAPI* api = made.server->memApi();
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        const VstByteBlock saved = *made.server->getSaveData();
        const double saving = seconds(Clock::now() - start);
        // The state the editor holds, set again (a host that answers a restart so): compared, not loaded.
        start = Clock::now();
        made.server->setLoadData(saved.data(), static_cast<std::uint32_t>(saved.size()));
        const double holding = seconds(Clock::now() - start);
        // A value changed since the save: the state loads.
        (void)api->MAPI_setIndParam(50, 12, 0, n % 2 == 0 ? 30 : 31, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        start = Clock::now();
        made.server->setLoadData(saved.data(), static_cast<std::uint32_t>(saved.size()));
        const double loading = seconds(Clock::now() - start);
        state.SetIterationTime(saving + loading);
        save += saving;
        load += loading;
        same += holding;
        bytes = double(saved.size());
        ++n;
        if (made.server->lastLoadStatus() != 0)
        {
            state.SkipWithError("the state did not load");
            break;
        }
    }
    if (n > 0)
    {
        state.counters["state_bytes"] = bytes;
        state.counters["save_ms"] = save / n * 1000;
        state.counters["load_ms"] = load / n * 1000;
        state.counters["same_state_ms"] = same / n * 1000;
        state.counters["save_of_wire_time"] = save / n / wireSeconds(bytes);
        state.counters["load_of_wire_time"] = load / n / wireSeconds(bytes);
    }
}
BENCHMARK(SaveAndLoadAFullState)->UseManualTime()->Iterations(roundsOf(5))->Unit(benchmark::kMillisecond);

// The state the host would save, taken whole and compared with another: what judging an operation costs (a
// transfer with the instrument, the instrument's own compare, audition or job; once when it begins and once
// after it), against a 16 ms frame. No edit takes it.
void TheStateTakenToJudgeAnOperation(benchmark::State& state)
{
    ensureApplication();
    Server made;
    if (!made.ready)
    {
        state.SkipWithError("the server has no memory API");
        return;
    }
    const QByteArray known = made.server->savedStateNow();
    double total = 0;
    int n = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        const QByteArray now = made.server->savedStateNow();
        benchmark::DoNotOptimize(now == known);
        const double took = seconds(Clock::now() - start);
        state.SetIterationTime(took);
        total += took;
        ++n;
    }
    if (n > 0)
    {
        state.counters["state_bytes"] = double(known.size());
        state.counters["of_a_frame"] = total / n / 0.016;
    }
}
BENCHMARK(TheStateTakenToJudgeAnOperation)
    ->UseManualTime()
    ->Iterations(roundsOf(20))
    ->Unit(benchmark::kMillisecond);

// The plug-in's controller as a host without ports has it: every call answered as such a host answers it.
// Any thread.
class PortlessController : public VstIControllerInterface
{
public:
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override { return &m_audioPorts; }
    void setAudioPortList(const char**) override {}
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override { return &m_midiPorts; }
    void setMidiOutPort(const char*) override {}
    void editorPartSyncMidiCh(std::uint32_t) override {}
    void storeUserBank(VoiceBank::Bank, std::int32_t) override {}
    void setVSTManageParameter(std::uint32_t, std::int32_t) override {}
    void setInitialStartFileLoad(bool) override {}
    bool isConnectAudioPort() override { return false; }
    bool isSetVSTValue(std::uint32_t, double, std::int32_t&) override { return false; }
    void changeLatencyTrigger() override {}
    bool isConnectAudioPortHost() override { return false; }
    bool isHostReadyForSetPort() override { return true; }
    void editorStateChanged() override {}

protected:
    ~PortlessController() = default;

private:
    std::vector<VSTiAudioPort::AudioPortInfo> m_audioPorts;
    std::vector<VSTiMidiPort::MidiOutPortInfo> m_midiPorts;
};

// The part of the plug-in's controller the watch tells: it counts. Any thread.
class CountingController final : public PortlessController
{
public:
    void editorStateChanged() override { ++told; }
    std::atomic<int> told{0};
};

// A drag of a voice value that no host parameter carries (parameter 3 of the first element of part 1's
// voice): 30 moves, each its own turn of the GUI thread's loop, as a knob's mouse moves come. The GUI
// thread's time per move with the host following the state (the change noted, the turn's check, the host
// told), beside the same moves with the memory API's plug-in connection away (the edit alone); the difference
// against a 16 ms frame, at most 1/16.
void ADragOf30MovesOfAVoiceValue(benchmark::State& state)
{
    ensureApplication();
    Server made;
    R7QIMemAPI* api = made.server->memApi();
    constexpr short kElement = 67;
    constexpr short kParam = 3;
    constexpr int kMoves = 30;
    int status = IMemAPI::kFailure;
    if (api)
        (void)api->MAPI_getVSTParamID(kElement, kParam, 0, &status);
    if (!made.ready || !api || status == IMemAPI::kSuccess)
    {
        state.SkipWithError("no server with a memory API, or the value is a host parameter");
        return;
    }
    CountingController controller;
    made.server->setVstControllerInterface(&controller);
    made.server->connectSimpleNotifier();
    const int minimum = api->MAPI_getIndParamMin(kElement, kParam, 0, nullptr);
    const int maximum = api->MAPI_getIndParamMax(kElement, kParam, 0, nullptr);
    int value = api->MAPI_getIndParam(kElement, kParam, 0, false, nullptr);
    const auto drag = [&]
    {
        const Clock::time_point start = Clock::now();
        for (int move = 0; move < kMoves; ++move)
        {
            value = value >= maximum ? minimum : value + 1;
            (void)api->MAPI_setIndParam(kElement, kParam, 0, value, api->MAPI_dirtyAllFlags(nullptr),
                                        IMemAPI::ePostUpdate);
            QCoreApplication::processEvents();
        }
        return seconds(Clock::now() - start) / kMoves;
    };
    QCoreApplication::processEvents();
    double edit = 0;
    double move = 0;
    int told = 0;
    int n = 0;
    for (auto _ : state)
    {
        // The edit alone: nobody follows the state.
        if (!api->MAPI_setVSTConnectInterface(nullptr))
        {
            state.SkipWithError("the plug-in connection could not be taken away");
            break;
        }
        const double alone = drag();
        (void)api->MAPI_setVSTConnectInterface(static_cast<VstIVstConnect*>(made.server));
        controller.told = 0;
        const double followed = drag();
        state.SetIterationTime(followed * kMoves);
        edit += alone;
        move += followed;
        told += controller.told.load();
        ++n;
    }
    if (n > 0)
    {
        state.counters["edit_alone_ms"] = edit / n * 1000;
        state.counters["move_ms"] = move / n * 1000;
        state.counters["added_of_a_frame"] = (move - edit) / n / 0.016;
        state.counters["host_told_per_drag"] = double(told) / n;
    }
    made.server->setVstControllerInterface(nullptr);
}
BENCHMARK(ADragOf30MovesOfAVoiceValue)
    ->UseManualTime()
    ->Iterations(roundsOf(10))
    ->Unit(benchmark::kMillisecond);

// Counts the values that reached the host.
struct HostValues
{
    std::atomic<int> count{0};
    static void value(void* self, std::uint32_t, std::int32_t) { ++static_cast<HostValues*>(self)->count; }
};

void All225ParametersFromTheInstrumentToTheHost(benchmark::State& state)
{
    ensureApplication();
    Server made;
    R7QIMemAPI* api = made.server->memApi();
    if (!made.ready || !api)
    {
        state.SkipWithError("the server has no memory API");
        return;
    }
    HostValues values;
    std::vector<CVSTObserver*> observers;
    const std::vector<std::uint32_t> ids = parameterIds();
    for (std::uint32_t id : ids)
    {
        auto* observer = new CVSTObserver(&values, id, std::int32_t(id / 1000000),
                                          std::int32_t(id / 1000 % 1000), std::int32_t(id % 1000),
                                          &HostValues::value, VstIObserver::kAlways, nullptr, nullptr);
        made.server->addObserver(observer);
        observers.push_back(observer);
    }
    made.server->connectSimpleNotifier();
    double total = 0;
    int n = 0;
    for (auto _ : state)
    {
        // Off the clock: the values the changes go to, each different from the one before.
        std::vector<int> next;
        for (std::uint32_t id : ids)
        {
            const int minimum = api->MAPI_getVSTParamMin(id, nullptr);
            const int maximum = api->MAPI_getVSTParamMax(id, nullptr);
            const int now = api->MAPI_getVSTParam(id, nullptr);
            next.push_back(now == maximum ? minimum : now + 1);
        }
        values.count = 0;
        const Clock::time_point start = Clock::now();
        std::thread receiver(
            [&]
            {
                for (std::size_t k = 0; k < ids.size(); ++k)
                    api->MAPI_setIndParam(short(ids[k] / 1000000), short(ids[k] / 1000 % 1000),
                                          short(ids[k] % 1000), next[k], 7, IMemAPI::ePostUpdate);
            });
        receiver.join();
        while (values.count.load() < int(ids.size()))
        {
            if (seconds(Clock::now() - start) > 10)
                break;
            QCoreApplication::processEvents();
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        ++n;
        if (values.count.load() < int(ids.size()))
        {
            state.SkipWithError("not every change reached the host");
            break;
        }
    }
    if (n > 0)
    {
        state.counters["of_wire_time"] = total / n / wireSeconds(10.0 * double(ids.size()));
        state.counters["parameters"] = double(ids.size());
    }
    for (CVSTObserver* observer : observers)
    {
        made.server->removeObserver(observer);
        observer->release();
    }
}
BENCHMARK(All225ParametersFromTheInstrumentToTheHost)
    ->UseManualTime()
    ->Iterations(roundsOf(10))
    ->Unit(benchmark::kMillisecond);

// --- the instrument's reports while the GUI thread edits

// Runs the GUI thread's events until the predicate holds or the time is up.
template <class Predicate> bool spinUntil(Predicate predicate, double limitSeconds)
{
    const Clock::time_point start = Clock::now();
    while (!predicate())
    {
        if (seconds(Clock::now() - start) > limitSeconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The simulated instrument on the loopback driver and the real server on its ports, its main window open in
// a host's view, the editor online in voice mode (where the instrument reports its voice changes).
struct InstrumentRig
{
    InstrumentRig()
    {
        setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
        ensureApplication();
        SimInstrument::Settings settings;
        settings.model = 'B';
        settings.heartbeatInterval = std::chrono::milliseconds(100);
        instrument = std::make_unique<SimInstrument::Instrument>(settings);
        server = new CVSTEditorConnect;
        api = server->memApi();
        if (!api || !instrument->plugged() || server->initialize() != 0)
        {
            failure = "no server or no instrument on the loopback";
            return;
        }
        // The standalone program's server takes the instrument's ports from the MIDI layer.
        server->setVSTHostType(VSTHostType::kStandaloneHost);
        server->reflectionMidiAudioPortPreferences(true);
        if (!spinUntil([&] { return get(220, 4, 0) == 1; }, 30))
        {
            failure = "the instrument was not heard within 30 s";
            return;
        }
        server->setVSTHostType(VSTHostType::kDAWHost);
        view = std::make_unique<TestSupport::FakeHostView>();
        const tagRECT rect{0, 0, 1014, 679};
        if (server->createEditorWindow(reinterpret_cast<void*>(view->handle()), rect) != 0 ||
            server->showEditorWindow() != 0)
        {
            failure = "the editor's window did not open";
            return;
        }
        view->window()->show();
        set(220, 4, 0, 2);
        set(220, 1, 0, 0);
        // The mode change takes the editor offline until it is synchronised: online again as after one.
        if (!spinUntil([&] { return api->MAPI_isVoiceMode() && api->isSyncReady() && !api->isBusy(); }, 30))
        {
            failure = "not in voice mode with the link free within 30 s of the mode change";
            return;
        }
        set(220, 4, 0, 2);
        ready = spinUntil([&] { return server->stateWatch() != nullptr && api->isSyncReady(); }, 10);
        if (!ready)
            failure = "no state watch or the link not free within 10 s of going online";
    }
    ~InstrumentRig()
    {
        server->closeEditorWindow();
        server->release();
        view.reset();
        QCoreApplication::processEvents();
        instrument.reset();
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value) const
    {
        (void)api->MAPI_setIndParam(element, param, channel, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    }

    std::unique_ptr<SimInstrument::Instrument> instrument;
    std::unique_ptr<TestSupport::FakeHostView> view;
    CVSTEditorConnect* server = nullptr;
    R7QIMemAPI* api = nullptr;
    bool ready = false;
    // The step the rig did not come through, when it is not ready.
    std::string failure;
};

// 20 voice-change reports, one a frame as a dial's steps come, from the instrument's thread; the GUI thread
// meanwhile edits a voice value a frame, as a knob's drag does, and at each turn of its loop takes and gives
// back the memory API's lock, which is what every edit and every look of the editor's pages waits for: the
// longest of those waits until the last report's operation is judged. The states the watch wrote on a thread
// other than the GUI thread, and the operations it judged (two states each), are counted.
void TheGuiThreadsLockWaitWhileTheInstrumentReports20VoiceChanges(benchmark::State& state)
{
    InstrumentRig rig;
    if (!rig.ready)
    {
        const std::string message =
            "the instrument is not online in voice mode with the editor: " + rig.failure;
        state.SkipWithError(message.c_str());
        return;
    }
    CountingController controller;
    rig.server->setVstControllerInterface(&controller);
    EditorStateWatch* watch = rig.server->stateWatch();
    constexpr int kReports = 20;
    const auto device = static_cast<std::uint8_t>(rig.api->MAPI_prefs()->getProperty(0).toInt() & 0x0F);
    // A parameter change to the voice-change address (70 00 05).
    const std::vector<std::uint8_t> report{
        0xF0, 0x43, static_cast<std::uint8_t>(0x10 | device), 0x7F, 0x0D, 0x70, 0x00, 0x05, 0x00, 0xF7};
    const int takenAtStart = watch->statesTaken();
    const int awayAtStart = watch->statesTakenAway();
    const int lateAtStart = watch->lateOperations();
    double longest = 0;
    double waits = 0;
    int probes = 0;
    int edits = 0;
    int n = 0;
    int value = rig.get(67, 3, 0);
    for (auto _ : state)
    {
        std::atomic<bool> sent{false};
        const Clock::time_point start = Clock::now();
        std::thread dial(
            [&]
            {
                for (int step = 0; step < kReports; ++step)
                {
                    rig.instrument->run(
                        [&](auto&, auto&)
                        { rig.instrument->sendFromInstrument(report.data(), report.size()); });
                    std::this_thread::sleep_for(std::chrono::milliseconds(16));
                }
                sent = true;
            });
        double iterationLongest = 0;
        const auto settled = [&] { return sent.load() && rig.api->isSyncReady() && !rig.api->isBusy(); };
        // Until the link has been free for 300 ms: the last report's operation is judged meanwhile, and what
        // the GUI thread does for it counts too.
        Clock::time_point freeSince = Clock::now();
        Clock::time_point lastEdit = Clock::now() - std::chrono::seconds(1);
        bool wasFree = false;
        while (seconds(Clock::now() - start) < 60)
        {
            const bool free = settled();
            if (free && !wasFree)
                freeSince = Clock::now();
            wasFree = free;
            if (free && seconds(Clock::now() - freeSince) > 0.3)
                break;
            const Clock::time_point asked = Clock::now();
            (void)rig.api->MAPI_lock(true);
            const double waited = seconds(Clock::now() - asked);
            (void)rig.api->MAPI_lock(false);
            iterationLongest = std::max(iterationLongest, waited);
            waits += waited;
            ++probes;
            // A knob's drag: a move a frame.
            if (seconds(Clock::now() - lastEdit) >= 0.016)
            {
                lastEdit = Clock::now();
                ++edits;
                value = value == 0 ? 1 : 0;
                rig.set(67, 3, 0, value);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        dial.join();
        state.SetIterationTime(seconds(Clock::now() - start));
        longest = std::max(longest, iterationLongest);
        ++n;
        if (!settled())
        {
            state.SkipWithError("the instrument's reports did not settle");
            break;
        }
    }
    if (n > 0)
    {
        state.counters["longest_lock_wait_ms"] = longest * 1000;
        state.counters["longest_lock_wait_of_a_frame"] = longest / 0.016;
        state.counters["mean_lock_wait_ms"] = probes > 0 ? waits / probes * 1000 : 0;
        state.counters["gui_edits"] = double(edits) / n;
        state.counters["operations_judged"] = double(watch->statesTaken() - takenAtStart) / 2 / n;
        state.counters["states_written_off_the_gui_thread"] = double(watch->statesTakenAway() - awayAtStart);
        // Operations whose state the GUI thread took after a change was noted or the instrument's data taken
        // (here mostly its own edits between the reports): told as a change without a comparison.
        state.counters["operations_told_unjudged"] = double(watch->lateOperations() - lateAtStart) / n;
    }
    rig.server->setVstControllerInterface(nullptr);
}
BENCHMARK(TheGuiThreadsLockWaitWhileTheInstrumentReports20VoiceChanges)
    ->UseManualTime()
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond);

// --- host automation while a bulk leaves

// The part of the plug-in's controller the server asks for host values: the host's normalized value over the
// parameter's range, rounded. Any thread.
class AutomationController final : public PortlessController
{
public:
    explicit AutomationController(VstIEditorConnect* server) : m_server(server) {}
    bool isSetVSTValue(std::uint32_t parameterId, double normalized, std::int32_t& editorValue) override
    {
        const std::int32_t minimum = m_server->getParamMin(parameterId);
        const std::int32_t maximum = m_server->getParamMax(parameterId);
        editorValue =
            minimum + static_cast<std::int32_t>(std::lround(normalized * double(maximum - minimum)));
        return true;
    }

private:
    VstIEditorConnect* const m_server;
};

// The memory API's device proxy for the run: its bytes leave through a transport on the loopback.
class LoopbackProxy final : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void* data) override { return transport->outputData(length, data); }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
    TMIDITransport* transport = nullptr;
};

void HostAutomationWhileA64KBulkLeaves(benchmark::State& state)
{
    namespace Loopback = Platform::MidiLoopback;
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    ensureApplication();
    Loopback::chooseUnlessChosen();
    Loopback::reset();
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port4");
    std::atomic<int> pieces{0};
    Loopback::setResponder([&pieces](MIDIEndpointRef, const std::vector<std::uint8_t>& bytes)
                           { pieces += bytes.size() == 4096 ? 1 : 0; });
    Server made;
    R7QIMemAPI* api = made.server->memApi();
    TMIDITransport* transport = MIDITransportInstance(nullptr);
    LoopbackProxy proxy;
    proxy.transport = transport;
    TMIDIProxyInOut* componentProxy = api ? api->MAPI_ioProxy(1) : nullptr;
    if (!made.ready || !api || destination == 0 || transport->openOutput(1) == 0 ||
        api->MAPI_associate(&proxy, api->MAPI_prefs(), 1, nullptr) != 0)
    {
        state.SkipWithError("no loopback MIDI or no server with a memory API");
        transport->Release();
        return;
    }
    // 32 parameters: every part's volume and pan.
    std::vector<std::uint32_t> ids;
    for (std::uint32_t part = 0; part < 16; ++part)
        for (std::uint32_t id : {50012000u, 50013000u})
            ids.push_back(id + part);
    std::vector<CVSTObserver*> observers;
    for (std::uint32_t id : ids)
    {
        auto* observer =
            new CVSTObserver(nullptr, id, std::int32_t(id / 1000000), std::int32_t(id / 1000 % 1000),
                             std::int32_t(id % 1000), nullptr, VstIObserver::kAlways, nullptr, nullptr);
        made.server->addObserver(observer);
        observers.push_back(observer);
    }
    AutomationController controller(made.server);
    made.server->setVstControllerInterface(&controller);

    // The plug-in's processor, connected to the server as the controller's message connects it.
    auto* processor = new VstR7q;
    (void)processor->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    (void)processor->setupProcessing(setup);
    (void)processor->setActive(true);
    VstIEditorConnect* server = made.server;
    VstR7qModule::ServerRegistry::add(server);
    {
        auto message = IPtr<IMessage>::adopt(new Message);
        message->setMessageID(VstR7qModule::kConnectMessage);
        message->getAttributes()->setBinary(VstR7qModule::kConnectBinary, &server, sizeof server);
        (void)processor->notify(message);
    }
    process_block::Block block(512, 0, 0, 0, 0);
    for (std::uint32_t id : ids)
    {
        int32 index = 0;
        IParamValueQueue* queue = block.changes.addParameterData(id, index);
        queue->addPoint(0, 0.0, index);
    }

    constexpr std::size_t kBulkBytes = 65536;
    constexpr int kPieces = static_cast<int>(kBulkBytes / 4096);
    std::vector<unsigned char> bulk(kBulkBytes, 0x11);
    bulk.front() = 0xF0;
    bulk[1] = 0x43;
    bulk.back() = 0xF7;
    const auto blockTime = std::chrono::microseconds(10667);
    std::int64_t fed = 0;
    std::int64_t blocks = 0;
    std::vector<std::int32_t> last(ids.size(), -1);
    // The values the host's last points become, worked out as the controller works them out: the audio
    // thread asks the server nothing.
    std::vector<std::pair<double, double>> ranges;
    for (std::uint32_t id : ids)
        ranges.emplace_back(made.server->getParamMin(id), made.server->getParamMax(id));
    for (auto _ : state)
    {
        pieces = 0;
        std::thread bulkStep(
            [&]
            {
                (void)api->MAPI_lock(true);
                (void)api->MAPI_writeMIDI(bulk.data(), static_cast<int>(kBulkBytes));
                (void)api->MAPI_lock(false);
            });
        while (pieces.load() == 0)
            std::this_thread::yield();
        // The host's audio thread: one block every 10.67 ms while the bulk is on the wire.
        Clock::time_point next = Clock::now();
        const Clock::time_point started = next;
        while (pieces.load() < kPieces && next - started < std::chrono::seconds(30))
        {
            for (std::size_t k = 0; k < ids.size(); ++k)
            {
                const double normalized = double((blocks + std::int64_t(k)) % 128) / 127.0;
                block.changes.queues[k].values[0] = normalized;
                last[k] =
                    ranges[k].first +
                    static_cast<std::int32_t>(std::lround(normalized * (ranges[k].second - ranges[k].first)));
            }
            (void)processor->process(block.data);
            fed += std::int64_t(ids.size());
            ++blocks;
            next += blockTime;
            std::this_thread::sleep_until(next);
        }
        bulkStep.join();
        // Every parameter ends on the host's last value once the forwarding thread has passed them on.
        const auto arrived = [&]
        {
            for (std::size_t k = 0; k < ids.size(); ++k)
                if (api->MAPI_getVSTParam(ids[k], nullptr) != last[k])
                    return false;
            return true;
        };
        const Clock::time_point waited = Clock::now();
        while (!arrived() && Clock::now() - waited < std::chrono::seconds(30))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (processor->droppedHostEvents() != 0)
        {
            state.SkipWithError("host automation was dropped while the bulk left");
            break;
        }
        if (!arrived())
        {
            state.SkipWithError("a parameter did not end on the host's last value");
            break;
        }
    }
    state.counters["host_events"] = double(fed);
    state.counters["blocks"] = double(blocks);
    state.counters["dropped"] = double(processor->droppedHostEvents());

    (void)processor->setActive(false);
    (void)processor->terminate();
    processor->release();
    VstR7qModule::ServerRegistry::remove(server);
    made.server->setVstControllerInterface(nullptr);
    for (CVSTObserver* observer : observers)
    {
        made.server->removeObserver(observer);
        observer->release();
    }
    (void)api->MAPI_associate(componentProxy, api->MAPI_prefs(), 1, nullptr);
    transport->Release();
    Loopback::reset();
}
BENCHMARK(HostAutomationWhileA64KBulkLeaves)
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace vstserver_bench
