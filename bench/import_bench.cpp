// The import dialog against the editor's own memory API (its core and factory content, offline), with an
// all-data file of the user voices written as the content server writes one: four full normal user banks
// (4 x 128 voices) and the full drum user bank (32 kits).
//
// BM_ListAllDataFile: the file chosen: the memory API reads its voice list and both views of the import voice
// list are filled (560 voices). Reported as ms per listing and frame_ratio, its share of a 16 ms frame.
// BM_ReadVoiceListOnly: the memory API's share of a listing (the file read and its voice list parsed).
// BM_ImportFullBankOffline: a whole bank of 128 voices imported into another user bank, each voice read from
// the file again and written into the model, the target row rewritten, the document marked edited, then the
// bulk send (which, offline, drops its queue). Reported per voice, against the time the voice's bulk would
// take on the wire at 4096 bytes per 100 ms (wire_ratio below 1: the import keeps ahead of the wire).
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SessionBenchSupport.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"
#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/UserBankList.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "station/StationServer.h"

// The font matching library keeps a pattern of the first text laid out until the process ends; the leak check
// of the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace ImportBench
{

constexpr double kFrameSeconds = 0.016;
// The bulk dump of one voice: its data in 7-bit SysEx blocks of at most 128 bytes, each framed by 11 bytes
// (F0, maker, device, model, two size bytes, three address bytes, checksum, F7).
constexpr double kBlockPayload = 128.0;
constexpr double kBlockFrame = 11.0;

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
        if (!api || !dir.isValid())
            return;
        path = dir.filePath(QStringLiteral("all.t5a"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(allDataFile()) <= 0)
            return;
        file.close();
        window = std::make_unique<ImportStoreIEditorExtensions<Import>>(nullptr, nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->EX_postInitialize(api);
        ok = window->openFile(path);
    }
    ~Session()
    {
        window.reset();
        if (api)
            api->Release();
        QCoreApplication::processEvents();
        if (server)
            server->release();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QByteArray allDataFile() const
    {
        R7QAssistant* product = api->MAPI_getR7QAssistant();
        std::vector<ContSrv::_ContentInfo> voices;
        (void)product->stationServer()->getContentInfoList(ContSrv::ContType_Voice, voices);
        ContSrv::Data out;
        unsigned int result = 0;
        {
            ContSrv::ProjectFile file(&out, ContSrv::OpenMode_Write, product->stationServer(), 1, result);
            if (file.saveContentData(ContSrv::ContType_Voice, voices) != ContSrv::ContRes_Success ||
                file.writeContainer() != ContSrv::ContRes_Success)
                return {};
        }
        return QByteArray(reinterpret_cast<const char*>(out.payloadBytes()),
                          static_cast<qsizetype>(out.payloadSize()));
    }

    CAppServer* server = nullptr;
    R7QIMemAPI* api = nullptr;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ImportStoreIEditorExtensions<Import>> window;
    bool ok = false;
};

Session& session()
{
    static Session instance;
    return instance;
}

void BM_ListAllDataFile(benchmark::State& state)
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
        const bool read = s.window->openFile(s.path);
        cpu += cpuSeconds() - start;
        if (!read)
        {
            state.SkipWithError("the file was not listed");
            return;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    const auto voices =
        static_cast<double>(s.window->importList()->getVoiceProgramList(ImportList::bankView).size());
    state.counters["voices"] = voices;
    state.counters["ms_per_listing"] = cpu / iterations * 1e3;
    state.counters["frame_ratio"] = cpu / iterations / kFrameSeconds;
}
BENCHMARK(BM_ListAllDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory API's part of a listing alone: the file read and its voice list parsed.
void BM_ReadVoiceListOnly(benchmark::State& state)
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
        std::map<unsigned int, std::string> voices;
        const double start = cpuSeconds();
        const int status = s.api->MAPI_getVoiceListFromFile(s.path, voices);
        cpu += cpuSeconds() - start;
        if (status != 0)
        {
            state.SkipWithError("the file was not read");
            return;
        }
    }
    state.counters["ms_per_read"] = cpu / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_ReadVoiceListOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportFullBankOffline(benchmark::State& state)
{
    Session& s = session();
    if (!s.ok || !s.window->openFile(s.path))
    {
        state.SkipWithError("the session did not start");
        return;
    }
    s.window->buttonBank->click();
    ImportList* list = s.window->importList();
    // The first voice of Normal User 1 in the file, and the first place of Normal User 2 in the target list.
    int source = -1;
    const QList<ImportList::VoiceProgram>& voices = list->getVoiceProgramList(ImportList::bankView);
    for (qsizetype i = 0; i < voices.size() && source < 0; ++i)
        if (voices.at(i).bank == VoiceBank::kNormalUser1 && voices.at(i).number == 0)
            source = static_cast<int>(i);
    int target = -1;
    const QList<ImportUserBankList::VoiceProgram>& rows = s.window->userBankList()->programList();
    for (qsizetype i = 0; i < rows.size() && target < 0; ++i)
        if (rows.at(i).bank == VoiceBank::kNormalUser2 && rows.at(i).number == 0)
            target = static_cast<int>(i);
    const QList<int> sources = list->getFolderItemList(source);
    QByteArray sample;
    if (source < 0 || target < 0 || sources.size() != 128 ||
        s.api->MAPI_getVoiceDataFromFile(s.path, voices.at(source).contentNumber, sample) != 0)
    {
        state.SkipWithError("no full bank to import");
        return;
    }
    double cpu = 0;
    for (auto _ : state)
    {
        const double start = cpuSeconds();
        const bool done = s.window->doImport(sources, target);
        cpu += cpuSeconds() - start;
        if (!done)
        {
            state.SkipWithError("the import failed");
            return;
        }
    }
    const double perVoice = cpu / static_cast<double>(state.iterations()) / 128.0;
    const double voiceBytes = static_cast<double>(sample.size());
    const double blocks = std::max(1.0, std::ceil(voiceBytes / kBlockPayload));
    const double wirePerVoice = wireSeconds(voiceBytes + blocks * kBlockFrame);
    state.counters["voice_bytes"] = voiceBytes;
    state.counters["ms_per_voice"] = perVoice * 1e3;
    state.counters["wire_ms_per_voice"] = wirePerVoice * 1e3;
    state.counters["wire_ratio"] = perVoice / wirePerVoice;
}
BENCHMARK(BM_ImportFullBankOffline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace ImportBench
