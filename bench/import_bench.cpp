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
// BM_OpenAndImport: what the user waits for, on the user interface's thread, from choosing a file to the
// last of 16 voices of Normal User 1 imported into Normal User 2: the file opened (read and listed) and the
// 16 voices taken from it. Of a voice file (/0: the 560 user voices, about 1 MB) and of a 100 MB all-data
// file (/1: the same voices, then wave data up to 100 MB, which the voice list never reads). Reported as
// ms_per_import (wall time), frame_ratio (its share of a 16 ms frame) and peak_mb, the resident memory the
// import adds at its peak over a dialog holding no file (the process's peak reset before each pass).
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// A line of /proc/self/status ("VmHWM:", "VmRSS:") in bytes; -1 without it.
long long statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The process's peak resident memory starts again from what it holds now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void BM_OpenAndImport(benchmark::State& state)
{
    Session& s = session();
    const bool big = state.range(0) == 1;
    const QString path = s.dir.filePath(big ? QStringLiteral("big.T5A") : QStringLiteral("voices.T5V"));
    if (s.ok && !QFile::exists(path))
    {
        QByteArray bytes = s.allDataFile();
        // Where an all-data file keeps its wave images: after the voices' chunks, never read for a voice.
        if (big)
            bytes.append(QByteArray(100 * 1024 * 1024 - bytes.size(), '\x5A'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            s.ok = false;
    }
    if (!s.ok || !s.window->openFile(path))
    {
        state.SkipWithError("the file was not listed");
        return;
    }
    s.window->buttonBank->click();
    ImportList* list = s.window->importList();
    QList<int> sources;
    const QList<ImportList::VoiceProgram>& voices = list->getVoiceProgramList(ImportList::bankView);
    for (qsizetype i = 0; i < voices.size() && sources.size() < 16; ++i)
        if (voices.at(i).bank == VoiceBank::kNormalUser1)
            sources.append(static_cast<int>(i));
    int target = -1;
    const QList<ImportUserBankList::VoiceProgram>& rows = s.window->userBankList()->programList();
    for (qsizetype i = 0; i < rows.size() && target < 0; ++i)
        if (rows.at(i).bank == VoiceBank::kNormalUser2 && rows.at(i).number == 0)
            target = static_cast<int>(i);
    if (sources.size() != 16 || target < 0)
    {
        state.SkipWithError("no voices to import");
        return;
    }
    double seconds = 0;
    long long peak = 0;
    for (auto _ : state)
    {
        // The list lets go of the file it holds, so that the pass starts from a dialog without one.
        state.PauseTiming();
        (void)list->makeListFromFile(QString());
        const bool reset = resetPeak();
        const long long before = statusBytes("VmRSS:");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool done = s.window->openFile(path) && s.window->doImport(sources, target);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done)
        {
            state.SkipWithError("the import failed");
            return;
        }
        if (reset && before >= 0)
            peak = std::max(peak, statusBytes("VmHWM:") - before);
    }
    const double perImport = seconds / static_cast<double>(state.iterations());
    state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["ms_per_import"] = perImport * 1e3;
    state.counters["frame_ratio"] = perImport / kFrameSeconds;
    state.counters["peak_mb"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenAndImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace ImportBench
