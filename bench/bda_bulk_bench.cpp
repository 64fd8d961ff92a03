// The bulk dump engine: checking the largest dump a message can carry, listing the blocks that answer a
// request for the drum-voice edit buffer, receiving whole edit-buffer groups, answering a request for the
// voice edit buffer and for a stored voice, and the 7-in-8 coding of the largest file dump.
// Each reports its cost as a share of the MIDI wire time of the
// bytes involved (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "CoreBenchSupport.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "assistant/Assistant.h"
#include "bda/BulkDumpAssistant.h"
#include "bda/BulkTable.h"
#include "bda/FileDumpCoding.h"
#include "cma/VoiceModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "stmcsrv/StateTypes.h"

namespace
{

// The core and the engine as the device link builds them, without notices.
struct Engine
{
    Engine()
    {
        editorEnvironment();
        manager = std::make_unique<EvtSrv::EventPortManager>();
        assistant =
            std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec,
                                             new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
        engine = std::make_unique<BDA::BulkDumpAssistant>(manager.get(), &jobs, &assistant->getBulkReceiver(),
                                                          assistant->getJobTools(), nullptr, true);
    }

    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_ptr<CMA::Assistant> assistant;
    std::vector<CMA::JobReceiver*> jobs;
    std::unique_ptr<BDA::BulkDumpAssistant> engine;
};

void reportShare(benchmark::State& state, std::chrono::steady_clock::time_point start, double bytes)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["wire_bytes"] = bytes;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}

// A dump of 0x3FFF data bytes: classification, device number, receive switch and checksum.
void BM_CheckLargestDump(benchmark::State& state)
{
    Engine e;
    constexpr std::uint32_t count = 0x3FFF;
    std::vector<unsigned char> dump{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x7F, 0x7F, 0x0C, 0x50, 0x00};
    dump.resize(10 + count, 0x11);
    unsigned int sum = 0;
    for (std::size_t i = 5; i < dump.size(); ++i)
        sum += dump[i];
    dump.push_back(static_cast<unsigned char>((0u - sum) & 0x7F));
    dump.push_back(0xF7);
    const auto length = static_cast<std::uint32_t>(dump.size());
    if (e.engine->checkBulkDumpMessage(dump.data(), length) != BDA::BulkDumpAssistant::Code_BulkDump)
    {
        state.SkipWithError("the dump did not check out");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.engine->checkBulkDumpMessage(dump.data(), length));
    reportShare(state, start, length);
}
BENCHMARK(BM_CheckLargestDump);

// The 83 blocks that answer a request for the drum-voice edit buffer (header, 81 blocks, footer).
void BM_DrumVoiceBlockList(benchmark::State& state)
{
    Engine e;
    BDA::BulkTable& table = e.engine->table();
    BDA::BulkTable::BlockList blocks;
    const BDA::Address address(0x0E, 0x2F, 0x00);
    if (table.getBulkBlockHolderForBulkReq(address, blocks) != 0 || blocks.size() != 83)
    {
        state.SkipWithError("the block list is not the drum-voice group");
        return;
    }
    double bytes = 0;
    for (const BDA::BulkBlock* block : blocks)
        bytes += block->getBulkBlockSize() + 12.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(table.getBulkBlockHolderForBulkReq(address, blocks));
        benchmark::ClobberMemory();
    }
    reportShare(state, start, bytes);
}
BENCHMARK(BM_DrumVoiceBlockList);

// Keeps what the engine sends.
class KeepingBridge : public BDA::BulkDumpBridge
{
public:
    using BDA::BulkDumpBridge::BulkDumpBridge;
    std::uint32_t sendBulkDumpFromBDA(const unsigned char* message, std::uint32_t length,
                                      BDA::DevicePortNum) override
    {
        sent.emplace_back(message, message + length);
        return 0;
    }
    std::vector<std::vector<unsigned char>> sent;
};

std::vector<unsigned char> request(unsigned char mid)
{
    return {0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, mid, 0x00, 0xF7};
}

// A received edit-buffer group from header to footer, the footer's reflection included: the group is the
// one the engine answers to a request for the same edit buffer. Arguments: the request's mid byte, the
// general state, the number of messages the group must have, the voice type of part 0 (0 normal, 1 drum).
void BM_ReceiveGroup(benchmark::State& state)
{
    Engine e;
    KeepingBridge bridge(*e.engine);
    e.assistant->getGeneralStateTool().changeState(static_cast<unsigned int>(state.range(1)));
    e.assistant->getJobTools()->getCoreModel()->voice(0)->initialize(
        static_cast<unsigned char>(state.range(3)));
    const std::vector<unsigned char> ask = request(static_cast<unsigned char>(state.range(0)));
    (void)e.engine->receiveBulkDump(ask.data(), static_cast<std::uint32_t>(ask.size()), 0);
    const std::vector<std::vector<unsigned char>> group = bridge.sent;
    if (group.size() != static_cast<std::size_t>(state.range(2)))
    {
        state.SkipWithError("the engine did not answer the whole group");
        return;
    }
    double bytes = 0;
    for (const auto& message : group)
        bytes += static_cast<double>(message.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const auto& message : group)
            benchmark::DoNotOptimize(
                e.engine->receiveBulkDump(message.data(), static_cast<std::uint32_t>(message.size()), 0));
    }
    reportShare(state, start, bytes);
}
BENCHMARK(BM_ReceiveGroup)
    ->Args({0x5F, StmcSrv::StateTyp_GeneralMulti, 43, 0})
    ->Args({0x0F, StmcSrv::StateTyp_GeneralVoice, 26, 0})
    ->Args({0x2F, StmcSrv::StateTyp_GeneralVoice, 83, 1})
    ->ArgNames({"mid", "state", "messages", "drum"});

// Answers the request again and again; reported beside the wire time of the answer the bridge holds.
void measureAnswer(benchmark::State& state, BDA::BulkDumpAssistant& engine, KeepingBridge& bridge,
                   const std::vector<unsigned char>& ask)
{
    double bytes = 0;
    for (const auto& message : bridge.sent)
        bytes += static_cast<double>(message.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        bridge.sent.clear();
        benchmark::DoNotOptimize(
            engine.receiveBulkDump(ask.data(), static_cast<std::uint32_t>(ask.size()), 0));
    }
    reportShare(state, start, bytes);
}

// The answer to a request for an edit buffer: every block read from the live models into its dump.
void BM_AnswerVoiceRequest(benchmark::State& state)
{
    Engine e;
    KeepingBridge bridge(*e.engine);
    e.assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralVoice);
    const std::vector<unsigned char> ask = request(0x0F);
    (void)e.engine->receiveBulkDump(ask.data(), static_cast<std::uint32_t>(ask.size()), 0);
    if (bridge.sent.size() != 26)
    {
        state.SkipWithError("the engine did not answer the normal voice");
        return;
    }
    measureAnswer(state, *e.engine, bridge, ask);
}
BENCHMARK(BM_AnswerVoiceRequest);

// The core and the engine over a content server in the process's file store, the live normal voice stored
// as user voice 3F 08 05.
struct StoredVoiceEngine : ContentProcess
{
    StoredVoiceEngine() : ContentProcess("/bench-bda", 8)
    {
        assistant =
            std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec,
                                             new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
        assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralVoice);
        CMA::JobTools& tools = *assistant->getJobTools();
        CMA::VoiceReflect voices(&tools);
        ContSrv::Data record(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
        voices.escapeVoiceData(&record, 0);
        (void)record.seekPayload(0);
        stored =
            tools.storeBlock(ContSrv::ContType_Voice, CMA::JobTools::getVoiceContentNumber(0x3F, 0x08, 5),
                             record) == CMA::JOB::Result_Success;
        engine = std::make_unique<BDA::BulkDumpAssistant>(manager.get(), &jobs, &assistant->getBulkReceiver(),
                                                          &tools, assistant->getWork(), true);
    }
    std::unique_ptr<CMA::Assistant> assistant;
    std::vector<CMA::JobReceiver*> jobs;
    std::unique_ptr<BDA::BulkDumpAssistant> engine;
    bool stored = false;
};

// The answer to a request for a stored voice (0E 0A 05): the voice read from its content data file into the
// temporary models, and every block read from there into its dump.
void BM_AnswerStoredVoiceRequest(benchmark::State& state)
{
    StoredVoiceEngine e;
    if (!e.stored)
    {
        state.SkipWithError("the voice could not be stored");
        return;
    }
    KeepingBridge bridge(*e.engine);
    const std::vector<unsigned char> ask{0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0A, 0x05, 0xF7};
    (void)e.engine->receiveBulkDump(ask.data(), static_cast<std::uint32_t>(ask.size()), 0);
    if (bridge.sent.size() != 26 || BDA::isBulkError(e.engine->lastBulkResult()))
    {
        state.SkipWithError("the engine did not answer the stored voice");
        return;
    }
    measureAnswer(state, *e.engine, bridge, ask);
}
BENCHMARK(BM_AnswerStoredVoiceRequest);

// The 7-in-8 coding of the largest file dump: 0x3FFF coded bytes (14 335 content bytes), coded and
// decoded. Reported beside the wire time of the 0x3FFF bytes.
void BM_FileDumpCoding(benchmark::State& state)
{
    const bool decoding = state.range(0) != 0;
    constexpr std::size_t coded = 0x3FFF;
    constexpr std::size_t plainSize = coded - (coded + 7) / 8;
    std::vector<unsigned char> plain(plainSize);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<unsigned char>(i * 37u + 11u);
    std::vector<unsigned char> encoded;
    BDA::FileDumpCoding::encode(plain.data(), plain.size(), encoded);
    if (encoded.size() != coded)
    {
        state.SkipWithError("the coded size is not 0x3FFF");
        return;
    }
    std::vector<unsigned char> out;
    out.reserve(coded);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        out.clear();
        if (decoding)
            benchmark::DoNotOptimize(BDA::FileDumpCoding::decode(encoded.data(), encoded.size(), out));
        else
            BDA::FileDumpCoding::encode(plain.data(), plain.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    reportShare(state, start, static_cast<double>(coded));
}
BENCHMARK(BM_FileDumpCoding)->Arg(0)->Arg(1)->ArgNames({"decode"});

} // namespace
