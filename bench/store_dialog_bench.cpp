// The store dialogs against the editor's own memory API (its core and factory content, offline), as the user
// opens them from the Edit menu: the dialog built, its list filled and the window's first paint.
//
// BM_OpenVoiceStore: Store Voice... in multi mode with the selected part's voice in "Normal User 1": the list
// of the four normal user banks and "Mixing" (528 places), the cursor on the voice's own place.
// BM_OpenMixingStore: Store Mixing... with 128 stored mixings, the cursor on the current one.
// BM_VoiceListOnly: the memory API's share of the voice store's opening (its voice list read).
// The openings report ms per opening and frame_ratio, its share of a 16 ms frame (the opening is one frame's
// work: below 1 the window appears without a dropped frame).
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "BenchSupport.h"
#include "SessionBenchSupport.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/StoreDialogs.h"
#include "importstore/StoreUserBankList.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace StoreDialogBench
{

constexpr double kFrameSeconds = 0.016;

using SessionBench::cpuSeconds;

class Session
{
public:
    Session()
    {
        setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        editorEnvironment();
        server = CAppServer::Instance();
        R7QFactory* factory = MemAPI_Factory();
        void* out = nullptr;
        if (factory->QueryInterface(IID_IMemAPI, &out) == 0)
            api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
        factory->Release();
        if (!api)
            return;
        R7QAssistant* product = api->MAPI_getR7QAssistant();
        if (!product)
            return;
        // The selected part 0 plays place 0 of "Normal User 1"; 128 mixings are stored, the current one is 5.
        // The smoke run stores eight (each store takes a whole multi through the core): the list still holds
        // stored and empty places, and the cursor the same one.
        set(220, 9, 0, 0);
        set(48, 1, 0, 63);
        set(48, 2, 0, 8);
        set(48, 3, 0, 0);
        const int stored = smokeRun() ? 8 : 128;
        for (int number = 0; number < stored; ++number)
            if (!product->copySong(0, number))
                return;
        set(220, 3, 0, 5);
        // The mixing store stays open only while the instrument is online.
        set(220, 4, 0, 2);
        ok = true;
    }
    ~Session()
    {
        if (api)
            api->Release();
        QCoreApplication::processEvents();
        if (server)
            server->release();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void set(short element, short param, short channel, int value)
    {
        (void)api->MAPI_setIndParam(element, param, channel, value, api->MAPI_dirtyAllFlags(nullptr),
                                    IMemAPI::ePostUpdate);
    }

    CAppServer* server = nullptr;
    R7QIMemAPI* api = nullptr;
    bool ok = false;
};

Session& session()
{
    static Session s;
    return s;
}

// Opens the dialog as the component does, paints it once and closes it; answers the items of its list.
template <class T> int openOnce(R7QIMemAPI* api, double& cpu)
{
    const double start = cpuSeconds();
    auto window = std::make_unique<ImportStoreIEditorExtensions<T>>(nullptr, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->EX_postInitialize(api);
    const QImage painted = window->grab().toImage();
    const int items =
        window->bankList() ? static_cast<int>(window->bankList()->libraryList()->items().size()) : 0;
    window.reset();
    cpu += cpuSeconds() - start;
    benchmark::DoNotOptimize(painted.constBits());
    return items;
}

template <class T> void openDialog(benchmark::State& state)
{
    Session& s = session();
    if (!s.ok)
    {
        state.SkipWithError("the session did not start");
        return;
    }
    double cpu = 0;
    int items = 0;
    for (auto _ : state)
        items = openOnce<T>(s.api, cpu);
    const double perOpening = cpu / static_cast<double>(state.iterations());
    state.counters["places"] = items;
    state.counters["ms_per_opening"] = perOpening * 1e3;
    state.counters["frame_ratio"] = perOpening / kFrameSeconds;
}

void BM_OpenVoiceStore(benchmark::State& state)
{
    openDialog<StoreVoice>(state);
}
BENCHMARK(BM_OpenVoiceStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenMixingStore(benchmark::State& state)
{
    openDialog<StoreMixing>(state);
}
BENCHMARK(BM_OpenMixingStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory API's share of the voice store's opening: the voice list read from the content service.
void BM_VoiceListOnly(benchmark::State& state)
{
    Session& s = session();
    if (!s.ok)
    {
        state.SkipWithError("the session did not start");
        return;
    }
    double cpu = 0;
    for (auto _ : state)
    {
        const double start = cpuSeconds();
        QMap<unsigned int, QMap<unsigned int, QString>> voices;
        (void)s.api->MAPI_getVoiceList(voices);
        cpu += cpuSeconds() - start;
        benchmark::DoNotOptimize(voices.size());
    }
    state.counters["ms_per_read"] = cpu / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_VoiceListOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace StoreDialogBench
