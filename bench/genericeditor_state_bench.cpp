// The editor's state in the host project, which the user waits on when the host saves or opens a project: the
// component's persist stream saving and loading the whole state (preferences block and editor document) of
// the product memory API through the editor server's stream over a buffer, measured against the wire time of
// the same bytes sent as a bulk (4096 bytes per 100 ms). And a host's MIDI events handed to the component:
// 10,000 events (nine channel messages to one SysEx of 16 bytes) through the event filter to the port object
// whose input they name.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "GenericEditorTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPersistStream.h"
#include "genericeditor/HostServices.h"
#include "genericeditor/InputOutput.h"
#include "memapi/IMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"

// The font matching library keeps a pattern of the first text drawn until the process ends; the leak check of
// the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace GenericEditorStateBench
{

ClientIStream* streamOver(QBuffer& buffer)
{
    auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
    stream->Init_ClientIStream();
    stream->setIODevice(buffer);
    return stream;
}

void BM_StateSaveAndLoad(benchmark::State& state)
{
    editorEnvironment();
    CAppServer* server = CAppServer::Instance();
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    if (component->createMemAPI() != S_OK || component->VST_MPConnect() != S_OK)
    {
        state.SkipWithError("no memory API");
        component->Release();
        return;
    }
    IMemAPI* api = component->memApi();
    // An edited state: every part's voice and multi-part values away from their initial ones.
    for (short part = 0; part < 16; ++part)
    {
        (void)api->MAPI_setIndParam(62, 5, part, 10 + part, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        (void)api->MAPI_setIndParam(50, 12, part, 40 + part, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    }
    void* asked = nullptr;
    (void)component->QueryInterface(IID_IPersistStream, &asked);
    auto* persist = static_cast<IPersistStream*>(asked);
    double save = 0;
    double load = 0;
    double bytes = 0;
    for (auto _ : state)
    {
        QByteArray saved;
        QBuffer out(&saved);
        out.open(QIODevice::WriteOnly);
        ClientIStream* writer = streamOver(out);
        const auto start = std::chrono::steady_clock::now();
        const HRESULT savedStatus = persist->Save(writer, true);
        const auto middle = std::chrono::steady_clock::now();
        writer->Release();
        out.close();
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        ClientIStream* reader = streamOver(in);
        const auto resumed = std::chrono::steady_clock::now();
        const HRESULT loadedStatus = persist->Load(reader);
        const auto end = std::chrono::steady_clock::now();
        reader->Release();
        if (savedStatus != S_OK || loadedStatus != S_OK)
        {
            state.SkipWithError("the state did not go through");
            break;
        }
        bytes = static_cast<double>(saved.size());
        save += std::chrono::duration<double>(middle - start).count();
        load += std::chrono::duration<double>(end - resumed).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["save_ms"] = save / n * 1000;
        state.counters["load_ms"] = load / n * 1000;
        state.counters["state_bytes"] = bytes;
        state.counters["save_of_wire_time"] = save / n / wireSeconds(bytes);
        state.counters["load_of_wire_time"] = load / n / wireSeconds(bytes);
    }
    persist->Release();
    component->Release();
    QCoreApplication::sendPostedEvents();
    (void)server;
}
BENCHMARK(BM_StateSaveAndLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(roundsOf(3));

constexpr int kEvents = 10000;
constexpr int kSysExBytes = 16;

// A host queue handing out prepared events in order; the receiver frees their data blocks.
class BenchQueue final : public IMPEventQueue
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT MPQSetFilter(tagMPIDLIST*, tagMPIDLIST*) override { return E_NOTIMPL; }
    HRESULT MPQGetFirstEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                             unsigned int mask) override
    {
        next = 0;
        return MPQGetNextEvent(found, event, more, mask);
    }
    HRESULT MPQGetNextEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                            unsigned int) override
    {
        *found = next < events.size() ? 1 : 0;
        if (*found)
            *event = events[next++];
        *more = next < events.size() ? 1 : 0;
        return S_OK;
    }
    HRESULT MPQGetPrevEvent(unsigned long*, tagMPEVENT*, unsigned long*, unsigned int) override
    {
        return E_NOTIMPL;
    }
    HRESULT MPQReserved1() override { return E_NOTIMPL; }
    HRESULT MPQReserved2() override { return E_NOTIMPL; }
    HRESULT MPQReserved3() override { return E_NOTIMPL; }
    HRESULT MPQReserved4() override { return E_NOTIMPL; }
    virtual ~BenchQueue() = default;

    // Nine note messages to one SysEx, all on port 1; returns the MIDI bytes they stand for.
    double fill()
    {
        events.assign(kEvents, tagMPEVENT{});
        double bytes = 0;
        for (int i = 0; i < kEvents; ++i)
        {
            tagMPEVENT& event = events[static_cast<std::size_t>(i)];
            event.port = 1;
            if (i % 10 == 9)
            {
                event.type = 0x10000;
                event.length = kSysExBytes;
                event.data = std::malloc(kSysExBytes);
                std::memset(event.data, 0x10, kSysExBytes);
                static_cast<unsigned char*>(event.data)[0] = 0xF0;
                static_cast<unsigned char*>(event.data)[kSysExBytes - 1] = 0xF7;
                bytes += kSysExBytes;
            }
            else
            {
                event.type = i % 2 ? 0x20 : 0x40;
                event.channel = static_cast<std::uint32_t>(i % 16);
                event.shortData = static_cast<std::uint32_t>(36 + i % 60) | 100u << 8;
                bytes += 3;
            }
        }
        next = 0;
        return bytes;
    }

    std::vector<tagMPEVENT> events;
    std::size_t next = 0;
};

void BM_HostEventsThroughTheEventFilter(benchmark::State& state)
{
    namespace Loopback = Platform::MidiLoopback;
    CAppServer* server = CAppServer::Instance();
    if (!Loopback::chooseUnlessChosen())
    {
        state.SkipWithError("no loopback MIDI driver");
        return;
    }
    Loopback::reset();
    Loopback::addSource(std::string("USB MIDI Interface"), std::string("Port 1"));
    GenericEditorTesting::AddOnTree tree;
    tree.addFixture(QStringLiteral("editor.so"));
    GenericEditorTesting::FakeFactoryScope factory;
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    component->createMemAPI();
    component->VST_MPConnect();
    TInputOutput* midi = component->inputOutput(0);
    void* asked = nullptr;
    (void)component->QueryInterface(IID_IMPEventFilter, &asked);
    auto* filter = static_cast<IMPEventFilter*>(asked);
    if (!midi || !filter)
    {
        state.SkipWithError("no port object or event filter");
        return;
    }
    midi->setReceiveChannelMessages(true);
    const QUuid ids[2] = {midi->portIdentity(QStringLiteral("1;USB MIDI Interface Port 1"), false), QUuid()};
    midi->selectPorts(ids, 0);
    tagMPQSTATUS status{};
    status.flags = kMPQStatusEventsAvailable;
    BenchQueue queue;
    double bytes = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        bytes = queue.fill();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        (void)filter->MPOnEvents(&queue, status);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0)
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["events"] = kEvents;
        state.counters["midi_bytes"] = bytes;
        state.counters["of_wire_time"] = seconds / n / wireSeconds(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    filter->Release();
    component->MPDisconnect();
    component->Release();
    QCoreApplication::sendPostedEvents();
    Loopback::reset();
    (void)server;
}
BENCHMARK(BM_HostEventsThroughTheEventFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace GenericEditorStateBench
