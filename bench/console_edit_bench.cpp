// The edit road of the editor's memory API, which the user waits on with every turn of a knob: from
// MAPI_setIndParam through the core's SysEx updater and the send bridge to the bytes handed to the device
// proxy, set against the time the 10 bytes of that parameter change take on the MIDI wire (0.24 ms at 4096
// bytes per 100 ms). And what pacing costs the GUI thread: while a message longer than 4096 bytes leaves
// through the transport in paced pieces (loopback driver), the writing thread holds the memory API's mutex;
// the time the GUI thread then waits for that mutex is measured, against the wire time of the message.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ConsoleBenchSupport.h"
#include "memapi/HostInterfaces.h"
#include "platform/midi/MidiLoopback.h"
#include "transport/MacMIDI.h"

namespace ConsoleEditBench
{

namespace Loopback = Platform::MidiLoopback;

// The device proxy: counts what the memory API hands it.
class DeviceProxy final : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void*) override
    {
        written.fetch_add(length, std::memory_order_relaxed);
        return true;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    std::atomic<int> written{0};
};

// Sends the bytes themselves through the transport.
class SendingProxy final : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void* data) override
    {
        sending = true;
        return transport->outputData(length, data);
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    TMIDITransport* transport = nullptr;
    std::atomic<bool> sending{false};
};

void editToSysEx(benchmark::State& state)
{
    DeviceProxy proxy;
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api || api->MAPI_associate(&proxy, nullptr, 1, nullptr) != 0)
    {
        state.SkipWithError("no memory API");
        return;
    }
    (void)api->MAPI_setIndParam(220, 4, 0, 2, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    int value = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const int before = proxy.written.load();
        value = value == 90 ? 91 : 90;
        const auto start = std::chrono::steady_clock::now();
        (void)api->MAPI_setIndParam(50, 12, 3, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (proxy.written.load() - before != 10)
        {
            state.SkipWithError("the edit did not reach the device proxy as one 10-byte message");
            break;
        }
    }
    // Per edit, as a share of the wire time of its 10 bytes.
    if (state.iterations() > 0)
        state.counters["of_wire_time"] = seconds / static_cast<double>(state.iterations()) / wireSeconds(10);
}
BENCHMARK(editToSysEx)->Unit(benchmark::kMicrosecond)->UseRealTime();

void guiWaitWhilePacing(benchmark::State& state)
{
    setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
    Loopback::reset();
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port4");
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    TMIDITransport* transport = MIDITransportInstance(nullptr);
    // Associated last (below): the memory API is ended before the proxy and the transport it writes to.
    SendingProxy proxy;
    proxy.transport = transport;
    if (!api || destination == 0 || transport->openOutput(1) == 0 ||
        api->MAPI_associate(&proxy, nullptr, 1, nullptr) != 0)
    {
        state.SkipWithError("no loopback MIDI or memory API");
        return;
    }
    const auto bytes = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> message(bytes, 0x11);
    message.front() = 0xF0;
    message[1] = 0x43;
    message.back() = 0xF7;
    double waited = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        proxy.sending = false;
        std::thread writer([&] { (void)api->MAPI_writeMIDI(message.data(), static_cast<int>(bytes)); });
        while (!proxy.sending.load())
            std::this_thread::yield();
        state.ResumeTiming();
        // What an edit on the GUI thread does first: take the memory API's mutex.
        const auto start = std::chrono::steady_clock::now();
        (void)api->MAPI_getIndParam(50, 12, 3, false, nullptr);
        waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        writer.join();
        Loopback::clearSends();
        state.ResumeTiming();
    }
    state.counters["gui_wait_ms"] = waited * 1000 / static_cast<double>(state.iterations());
    state.counters["of_wire_time"] =
        waited / static_cast<double>(state.iterations()) / wireSeconds(double(bytes));
    process.releaseApi();
    transport->Release();
    Loopback::reset();
}
BENCHMARK(guiWaitWhilePacing)
    ->Arg(8192)
    ->Arg(16384)
    ->Iterations(roundsOf(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace ConsoleEditBench
