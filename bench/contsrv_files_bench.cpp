// Writing and reading back an editor-sized container: 512 normal and 32 drum voices of the full
// 2,052-byte voice buffer plus the editor file's model data types, through the in-memory work tree.
// The counter wire_ratio is the time of one pass over the MIDI wire time of the container's bytes
// (4,096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "contsrv/ContainerServer.h"
#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "contsrv/ProjectFile.h"

namespace
{

using namespace ContSrv;

// Times ProjectFile writing and reading a container that stays in memory. prepareWorkTree lays
// down the source files and returns the voice list, saveTypes feeds both to a container type by
// type, and the two benchmarks repeat that write, or unpack one finished result, inside a timed
// loop. The server class answers the container's callbacks with the least that lets a pass run:
// fixed directories, no cancel, no progress. The work tree has to be prepared before saveTypes
// runs, because the entries carry file names and not data.
class BenchServer : public ContainerServer
{
public:
    unsigned int setEntryInformation(_ContType, ProjectFile::EntryElement&) override
    {
        return ContRes_Success;
    }
    // These prefixes have to stay equal to the ones prepareWorkTree writes under. All types but
    // voice share one directory, which is why the model file names carry the type number.
    void getWorkDirectory(std::string& path, _ContType type) override
    {
        path = type == ContType_Voice ? "bench/voice/" : "bench/model/";
    }
    bool getCancelFlag(unsigned int) override { return false; }
    void sendSaveProgress(unsigned int, unsigned int, unsigned int, unsigned int, bool) override {}
    unsigned int exchangeWaveformNumber(Data&, const std::map<unsigned int, unsigned int>&) override
    {
        return ContRes_Success;
    }
};

// The editor file writes its model data itself.
class EditorContainer : public ProjectFile
{
public:
    using ProjectFile::ProjectFile;
    // The chunk is a constant fill of entry.dataSize bytes made on the spot, not the content of
    // the model file. A write that comes back short is reported as ContRes_WriteError.
    unsigned int writeModelDataChunk(_ContType, EntryElement& entry) override
    {
        std::vector<unsigned char> bytes(entry.dataSize, 0x42);
        return m_data->write(bytes.data(), entry.dataSize) == entry.dataSize ? ContRes_Success
                                                                             : ContRes_WriteError;
    }
    ~EditorContainer() override = default;
};

constexpr int kNormalVoices = 512;
constexpr int kDrumVoices = 32;
// 544 in all; the read benchmark fails unless the container lists exactly this many voice entries.
constexpr int kVoices = kNormalVoices + kDrumVoices;
constexpr unsigned int kVoiceSize = 2052;

// seconds is the sum over all iterations, while bytes is the size of one container. With 409,600
// bytes the wire time is 100 * 0.1 = 10 s, so passes averaging 0.1 s give 0.01.
void reportWireRatio(benchmark::State& state, double seconds, size_t bytes)
{
    const double wire = static_cast<double>(bytes) / 4096.0 * 0.1;
    // Either value at zero would put a zero in a divisor.
    if (state.iterations() > 0 && bytes > 0)
        state.counters["wire_ratio"] = seconds / static_cast<double>(state.iterations()) / wire;
}

std::vector<_ContentInfo> prepareWorkTree()
{
    // Both benchmarks prepare the same tree in one process, so the files of an earlier run go
    // first.
    File::remove("bench/*");
    std::vector<unsigned char> voice(kVoiceSize, 0x11);
    std::vector<_ContentInfo> voices;
    for (int i = 0; i < kVoices; ++i)
    {
        // Normal and drum voices get separate number ranges: i = 511 gives 0x3F09FF, i = 512
        // starts again at 0x3F2800 and i = 543 ends at 0x3F281F.
        const unsigned int number = i < kNormalVoices
                                        ? 0x3F0800u + static_cast<unsigned int>(i)
                                        : 0x3F2800u + static_cast<unsigned int>(i - kNormalVoices);
        char name[32];
        std::snprintf(name, sizeof name, "%06X-Voice.vce", number);
        File::setFile((std::string("bench/voice/") + name).c_str(),
                      reinterpret_cast<const char*>(voice.data()), voice.size());
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = "272:Voice " + std::to_string(i);
        info.fileName = name;
        info.relatedFiles = {"0001-Waveform.wfm"};
        voices.push_back(info);
    }
    // Counting through the types needs the enumerators from ContType_MLM to ContType_APM to be
    // consecutive; both ends are included. saveTypes walks the same range and builds the same
    // names.
    for (unsigned int type = ContType_MLM; type <= ContType_APM; ++type)
    {
        const std::string name = "model" + std::to_string(type);
        std::vector<unsigned char> model(4096, static_cast<unsigned char>(type));
        File::setFile(("bench/model/" + name).c_str(), reinterpret_cast<const char*>(model.data()),
                      model.size());
    }
    return voices;
}

void saveTypes(ProjectFile& container, const std::vector<_ContentInfo>& voices)
{
    (void)container.saveContentData(ContType_Voice, voices);
    for (unsigned int type = ContType_MLM; type <= ContType_APM; ++type)
    {
        _ContentInfo info;
        info.contentNumber = 0;
        info.contentName = "model";
        info.fileName = "model" + std::to_string(type);
        (void)container.saveContentData(static_cast<_ContType>(type), {info});
    }
}

void BM_WriteContainer(benchmark::State& state)
{
    BenchServer server;
    const auto voices = prepareWorkTree();
    size_t bytes = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Data is declared before the container that holds a pointer to it, so it is destroyed
        // after it. Both are new in each pass, which therefore starts from an empty payload.
        Data data;
        unsigned int result = 0;
        EditorContainer container(&data, OpenMode_Write, &server, 1, result);
        saveTypes(container, voices);
        if (container.writeContainer() != ContRes_Success)
            state.SkipWithError("write failed");
        bytes = data.payloadSize();
        // The clock is read while container and data still exist, so their destruction is left out
        // of seconds, though the benchmark's own time includes it.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    reportWireRatio(state, seconds, bytes);
}
BENCHMARK(BM_WriteContainer)->Unit(benchmark::kMillisecond);

void BM_ReadAndUnpackContainer(benchmark::State& state)
{
    BenchServer server;
    const auto voices = prepareWorkTree();
    // Written once, outside the timed loop. The inner scope ends the writing container before any
    // pass reads the payload.
    Data written;
    {
        unsigned int result = 0;
        EditorContainer container(&written, OpenMode_Write, &server, 1, result);
        saveTypes(container, voices);
        (void)container.writeContainer();
    }
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Each pass reads its own copy of the payload, and making that copy counts towards the
        // time.
        Data data(OpenMode_Read, written.payloadSize());
        std::copy(written.payloadBytes(), written.payloadBytes() + written.payloadSize(),
                  data.payloadBytes());
        unsigned int result = 0;
        ProjectFile container(&data, OpenMode_Read, &server, 1, result);
        std::vector<ProjectFile::EntryElement> entries;
        container.getEntryList(entries, ContType_Voice, ContentNumber_All);
        // The checks run left to right, so the voices are unpacked only when the container opened
        // and listed all 544 entries.
        if (result != ContRes_Success || entries.size() != kVoices ||
            container.loadVoiceData(entries, {}) != ContRes_Success)
            state.SkipWithError("read failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.payloadSize()));
    reportWireRatio(state, seconds, written.payloadSize());
}
BENCHMARK(BM_ReadAndUnpackContainer)->Unit(benchmark::kMillisecond);

} // namespace
