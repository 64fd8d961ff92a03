// The main editor's edit commands as the user meets them.
//
// BM_PastePart: a part copied from the Edit menu (part 3, its multi-part, portamento, part-mode and arpeggio
// fields and its voice) is pasted onto part 5 of the main window with the product memory API, offline: the
// payload is checked whole, its seven fields are applied inside one batch, the part's voice becomes its
// compare baseline and the undo history is emptied. Counters, per paste: paste_ms; payload_bytes, the size of
// the clipboard payload; wire_ratio, the paste's time against the wire time of those bytes at 4096 bytes per
// 100 ms (what the instrument needs to receive the same data); frame_ratio, its share of a 60 Hz frame.

#include <benchmark/benchmark.h>

// Before Qt's headers: the engine has a member named like one of Qt's keywords.
#include "bda/BulkDumpAssistant.h"
#include "bda/BulkTable.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>

#include <chrono>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "devicelink/BulkAssistant.h"
#include "devicelink/DeviceLinkObjects.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/PartClipboard.h"
#include "r7q/R7QIMemAPI.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_commands_bench
{

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kWireBytesPerSecond = 4096.0 / 0.1;

void BM_PastePart(benchmark::State& state)
{
    ConsoleBench::EditorProcess process;
    R7QIMemAPI* api = process.api();
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    auto window = std::make_unique<MainEditorIEditorExtensions>(false, nullptr, nullptr, nullptr, nullptr,
                                                                Qt::WindowFlags());
    window->EX_postInitialize(api);
    window->selectMultiPart(3);
    window->setCopyFocus(1);
    window->doCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(PartClipboard::kMimeType)))
    {
        state.SkipWithError("the copy put no part on the clipboard");
        return;
    }
    const qsizetype bytes = data->data(QLatin1String(PartClipboard::kMimeType)).size();
    window->selectMultiPart(5);
    window->setCopyFocus(1);

    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        window->doPaste();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    window.reset();
    QCoreApplication::processEvents();
    if (state.iterations() > 0)
    {
        const double each = seconds / static_cast<double>(state.iterations());
        state.counters["paste_ms"] = each * 1e3;
        state.counters["payload_bytes"] = static_cast<double>(bytes);
        state.counters["wire_ratio"] = each / (static_cast<double>(bytes) / kWireBytesPerSecond);
        state.counters["frame_ratio"] = each / kFrameSeconds;
    }
}
BENCHMARK(BM_PastePart)->Unit(benchmark::kMillisecond);

// The device link as installed, keeping the bulk assistant it makes, whose engine knows the blocks of every
// bulk.
class KeepingDeviceLink : public CDeviceLinkObjects
{
public:
    CR7QBulkAssistant* createBulkAssistant(CMA::Assistant* core, EvtSrv::EventPortManager* manager,
                                           ModelServiceIMemAPI* api) override
    {
        made = CDeviceLinkObjects::createBulkAssistant(core, manager, api);
        return made;
    }
    CR7QBulkAssistant* made = nullptr;
};

// The bytes of the edit buffer of multi mode as a bulk: the multi's common block group (0E 5F 00), then the
// groups of the 16 parts at 0E 30 pp and 0C 31 pp, each block a dump of its data and 12 bytes of framing;
// 0 when a group is not in the engine's table.
double multiEditBufferBytes(CR7QBulkAssistant* assistant)
{
    if (!assistant || !assistant->engine())
        return 0;
    BDA::BulkTable& table = assistant->engine()->table();
    std::vector<BDA::Address> groups{BDA::Address(0x0E, 0x5F, 0x00)};
    for (unsigned char part = 0; part < 16; ++part)
        groups.emplace_back(0x0E, 0x30, part);
    for (unsigned char part = 0; part < 16; ++part)
        groups.emplace_back(0x0C, 0x31, part);
    double bytes = 0;
    for (const BDA::Address& group : groups)
    {
        BDA::BulkTable::BlockList blocks;
        if (table.getBulkBlockHolderForBulkReq(group, blocks) != 0 || blocks.empty())
            return 0;
        for (const BDA::BulkBlock* block : blocks)
            bytes += block->getBulkBlockSize() + 12.0;
    }
    return bytes;
}

// BM_MixingCompare: the mixing compare switched on and back off through the main window with the product
// memory API, offline, after an edit of each of the 16 parts: each toggle runs in its own batch, keeps or
// restores the multi, arpeggio and voice data of all 16 parts, and puts the panels into or out of their
// compare look. Counters, per on-and-off pair: pair_ms; frame_ratio, its share of a 60 Hz frame;
// resend_bytes, what the two toggles send online (the solo and mute settings, 10 bytes each, and the edit
// buffer of multi mode as a bulk, per toggle); wire_ratio, the pair's time against the wire time of those
// bytes.
void BM_MixingCompare(benchmark::State& state)
{
    KeepingDeviceLink link;
    R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(&link);
    ConsoleBench::EditorProcess process(false);
    R7QIMemAPI* api = ConsoleBench::makeMemoryApi();
    struct Restore
    {
        R7QIMemAPI* api;
        R7QDeviceLinkFactory* previous;
        ~Restore()
        {
            if (api)
                api->Release();
            QCoreApplication::processEvents();
            R7QDeviceLinkFactory::install(previous);
        }
    } restore{api, previous};
    if (!api)
    {
        state.SkipWithError("no memory API");
        return;
    }
    const double bulkBytes = multiEditBufferBytes(link.made);
    if (bulkBytes <= 0)
    {
        state.SkipWithError("the multi edit buffer's blocks are not known");
        return;
    }
    auto window = std::make_unique<MainEditorIEditorExtensions>(false, nullptr, nullptr, nullptr, nullptr,
                                                                Qt::WindowFlags());
    window->EX_postInitialize(api);
    constexpr short kMultiPartParam8 = 50;
    constexpr short kVolume = 11;
    for (short part = 0; part < 16; ++part)
        api->MAPI_setIndParam(kMultiPartParam8, kVolume, part, 90 + part, api->MAPI_dirtyAllFlags(nullptr),
                              IMemAPI::ePostUpdate);
    QCoreApplication::processEvents();

    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        window->doMultiCompare();
        window->doMultiCompare();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (window->isMultiCompare())
        state.SkipWithError("the compare did not end");
    window.reset();
    QCoreApplication::processEvents();
    if (state.iterations() > 0)
    {
        const double each = seconds / static_cast<double>(state.iterations());
        const double resendBytes = 2 * (2 * 10.0 + bulkBytes);
        state.counters["pair_ms"] = each * 1e3;
        state.counters["frame_ratio"] = each / kFrameSeconds;
        state.counters["resend_bytes"] = resendBytes;
        state.counters["wire_ratio"] = each / (resendBytes / kWireBytesPerSecond);
    }
}
BENCHMARK(BM_MixingCompare)->Unit(benchmark::kMillisecond);

} // namespace maineditor_commands_bench
