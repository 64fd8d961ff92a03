// The job tool box: creating a temporary set of models, and a 16-part multi block written from one and read
// into another; the multi jobs: a stored multi reflected into the live core. Each reports its cost as a
// share of the MIDI wire time of the same bytes (4096 bytes per 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "CoreBenchSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/JobTools.h"
#include "jobs/MultiCompareJobs.h"
#include "jobs/MultiCopyJobs.h"
#include "jobs/MultiReflectJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/TemporaryCoreModel.h"
#include "jobs/VoiceJobs.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "message/SendMessageTools.h"
#include "stmcsrv/StateTypes.h"

namespace
{

// The editor's event service, without a content server to wait for.
struct Core
{
    Core()
    {
        editorEnvironment();
        manager = std::make_unique<EvtSrv::EventPortManager>();
        assistant =
            std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec,
                                             new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
    }
    CMA::JobTools& tools() { return *assistant->getJobTools(); }

    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_ptr<CMA::Assistant> assistant;
};

// A temporary set as a job makes it, with the multi and the arpeggio that a multi block needs.
void BM_CreateTemporaryModel(benchmark::State& state)
{
    Core core;
    for (auto _ : state)
    {
        CMA::TemporaryCoreModel* model = core.tools().createTemporaryModel();
        benchmark::DoNotOptimize(core.tools().getTemporaryMultiModel(model));
        benchmark::DoNotOptimize(core.tools().getTemporaryArpeggioModel(model));
        core.tools().destroyTemporaryModel(model);
    }
}
BENCHMARK(BM_CreateTemporaryModel);

// The timed part of both multi compare benchmarks: escape (operation 3) then recall (operation 2) in every
// iteration, and the share of the wire time of the saved multi record.
void timeEscapeAndRecall(benchmark::State& state, CMA::MixRecallCompare& compare)
{
    CMA::JOB::ArgumentMemory argument;
    (void)argument.writeU8(CMA::JOB::Operation_Escape);
    unsigned int bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        argument.rewind();
        if (compare.execOther(&argument, nullptr, CMA::JOB::Operation_Escape) != CMA::JOB::Result_Success)
        {
            state.SkipWithError("the escape failed");
            break;
        }
        bytes = compare.getCompareBuffer(false)->payloadSize();
        argument.rewind();
        if (compare.execOther(&argument, nullptr, CMA::JOB::Operation_Recall) != CMA::JOB::Result_Success)
        {
            state.SkipWithError("the recall failed");
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["buffer_bytes"] = bytes;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}

// The multi compare: the edit (the multi and two part voices under edit) saved and the stored multi shown
// (operation 3), then the edit put back (operation 2). The share is taken of the wire time of the saved
// multi record.
// This core has no content server, so it measures the escape's fallback: the multi in use cannot be read,
// the escape initialises the whole mix (every part's voice initialised) and then reflects every part's voice
// again, and each of those voice reflects, like the recall's, initialises the voice for want of a stored one.
// BM_MultiCompareEscapeAndRecallStored measures the same operations on the editor's usual ground.
void BM_MultiCompareEscapeAndRecall(benchmark::State& state)
{
    Core core;
    core.assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
    CMA::AdditionalParameterModel* additional = core.assistant->getCoreModel().additional();
    for (unsigned short part : {2, 9})
    {
        ModelSrv::ModelParameters<unsigned char>& leaves = additional->part(part)->param8;
        leaves.currentElement = 2;
        (void)leaves.set(1, 2, false);
    }
    CMA::MixRecallCompare compare(&core.tools());
    timeEscapeAndRecall(state, compare);
}
BENCHMARK(BM_MultiCompareEscapeAndRecall)->Unit(benchmark::kMillisecond);

// A performance (4 parts, every block asked for) copied into parts 4 to 7 of the live multi. The share is
// taken of the wire time of the performance record.
void BM_PerformanceCopy(benchmark::State& state)
{
    Core core;
    core.assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
    CMA::JobMixCopyPerf copy(&core.tools());
    ContSrv::Data record(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
    if (copy.getMultiData(ContSrv::ContType_Performance, 0, record, true) != CMA::JOB::Result_Success)
    {
        state.SkipWithError("no performance record");
        return;
    }
    const unsigned int bytes = record.payloadSize();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (copy.execCopyPerf(0, 0, true, true, true, true, true, true, 4) != CMA::JOB::Result_Success)
        {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["record_bytes"] = bytes;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}
BENCHMARK(BM_PerformanceCopy);

// A whole multi (16 parts) written into a block from one temporary set and read into another.
void BM_MultiBlockRoundTrip(benchmark::State& state)
{
    Core core;
    CMA::JobTools& tools = core.tools();
    std::unique_ptr<CMA::TemporaryCoreModel> source(tools.createTemporaryModel());
    std::unique_ptr<CMA::TemporaryCoreModel> target(tools.createTemporaryModel());
    tools.initTemporaryMultiModel(source.get(), StmcSrv::StateTyp_GeneralMulti);
    tools.initTemporaryArpeggioModel(source.get());
    ContSrv::Data block(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
    unsigned int bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        block.resizePayload(0);
        (void)block.seek(ContSrv::Data::HeaderSize, 0);
        (void)tools.serializeMultiDataFromTemporaryModel(source.get(), &block, 16);
        unsigned int parts = 0;
        if (tools.deserializeMultiDataToTemporaryModel(target.get(), &block, parts) !=
                CMA::JOB::Result_Success ||
            parts != 16)
        {
            state.SkipWithError("the block did not read back");
            break;
        }
        bytes = block.payloadSize();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["block_bytes"] = bytes;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(bytes);
}
BENCHMARK(BM_MultiBlockRoundTrip);

// Part 0's live voice stored as user voices 3F/08/0..7 through the core's own jobs, and the 16 parts of
// `multi` naming them (two parts each); false when one store fails.
bool storeUserVoices(CMA::JobTools& tools, CMA::MultiParameterModel& multi)
{
    CMA::VoiceReflect voices(&tools);
    bool stored = true;
    for (unsigned char program = 0; program < 8; ++program)
    {
        ContSrv::Data record(ContSrv::OpenMode_Write, CMA::JobTools::LocalBlockSize);
        voices.escapeVoiceData(&record, 0);
        (void)record.seekPayload(0);
        stored = stored && tools.storeBlock(ContSrv::ContType_Voice,
                                            CMA::JobTools::getVoiceContentNumber(0x3F, 0x08, program),
                                            record) == CMA::JOB::Result_Success;
    }
    for (unsigned short part = 0; part < 16; ++part)
    {
        ModelSrv::ModelParameters<unsigned char>& voice = multi.part(part)->voice;
        const unsigned char cells[3] = {0x3F, 0x08, static_cast<unsigned char>(part % 8)};
        for (unsigned short leaf = 0; leaf < 3; ++leaf)
        {
            voice.currentElement = leaf;
            (void)voice.set(cells[leaf], leaf, true);
        }
    }
    return stored;
}

// The live core in the multi mode over a content server in the process's own file store, with sixteen
// stored normal voices (user bank 3F/08, programs 0 to 7, two parts each) and multi 0 playing them.
struct StoredMultiCore : ContentProcess
{
    StoredMultiCore() : ContentProcess("/bench-multi", 8)
    {
        bridge = new ByteCountingBridge;
        assistant = std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec, bridge, nullptr,
                                                     nullptr, nullptr, true);
        bridge->watch(assistant->getSendTools());
        assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
        CMA::JobTools& tools = *assistant->getJobTools();
        CMA::MultiParameterModel* multi = assistant->getCoreModel().multi();
        stored = storeUserVoices(tools, *multi);
        CMA::MultiStoreBase store(&tools, CMA::EvtTyp_StoreOfMix);
        stored = stored &&
                 store.storeMultiFile(ContSrv::ContType_MultiTemplate, 0, 16) == CMA::JOB::Result_Success;
        for (CMA::JobReceiver* receiver : assistant->getReflectReceiveHolder())
        {
            if (receiver->getEventType() == CMA::EvtTyp_ReflectOfMulti)
                reflect = dynamic_cast<CMA::MultiReflect*>(receiver);
        }
    }
    ByteCountingBridge* bridge = nullptr;
    std::unique_ptr<CMA::Assistant> assistant;
    CMA::MultiReflect* reflect = nullptr;
    bool stored = true;
};

// The assistant's own multi reflect of a stored multi: one multi file, the sixteen part voices loaded from
// their files, and everything the updaters send on the way into the bridge. The share is of the wire time
// of the bytes the bridge received.
void BM_ReflectStoredMulti(benchmark::State& state)
{
    StoredMultiCore core;
    if (!core.stored || core.reflect == nullptr)
    {
        state.SkipWithError("the multi or its voices could not be stored");
        return;
    }
    std::uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        core.bridge->bytes = 0;
        if (core.reflect->reflectMultiContents(ContSrv::ContType_MultiTemplate, 0, true) !=
            CMA::JOB::Result_Success)
        {
            state.SkipWithError("the multi did not load");
            break;
        }
        bytes = core.bridge->bytes;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["bridge_bytes"] = static_cast<double>(bytes);
    state.counters["wire_ms"] = wireSeconds(static_cast<double>(bytes)) * 1000.0;
    if (state.iterations() > 0 && bytes > 0)
        state.counters["share_of_wire_time"] =
            seconds / static_cast<double>(state.iterations()) / wireSeconds(static_cast<double>(bytes));
}
BENCHMARK(BM_ReflectStoredMulti)->Unit(benchmark::kMillisecond);

// The editor's usual ground for a multi compare: the live core in the multi mode over a content server in
// the process's file store, holding the multi in use (named "Stored Multi") and the normal voices its 16
// parts name (user bank 3F/08, programs 0 to 7, two parts each, named "Stored Voice"), all stored through
// the core's own store jobs. The live multi is then renamed "Edited Multi", and parts 2 and 9 have their
// voices under edit, as in BM_MultiCompareEscapeAndRecall.
struct StoredCompareCore : ContentProcess
{
    static constexpr const char* StoredMultiName = "Stored Multi";
    static constexpr const char* StoredVoiceName = "Stored Voice";
    static constexpr const char* EditedMultiName = "Edited Multi";

    StoredCompareCore() : ContentProcess("/bench-multi-compare", 8)
    {
        assistant =
            std::make_unique<CMA::Assistant>(manager.get(), CMA::editorCoreModelSpec,
                                             new CMA::SendMessageBridge, nullptr, nullptr, nullptr, true);
        assistant->getGeneralStateTool().changeState(StmcSrv::StateTyp_GeneralMulti);
        CMA::JobTools& tools = *assistant->getJobTools();
        auto& model = assistant->getCoreModel();
        (void)model.voice(0)->common.name.setText(StoredVoiceName, true);
        CMA::MultiParameterModel* multi = model.multi();
        stored = storeUserVoices(tools, *multi);
        (void)multi->common.name.setText(StoredMultiName, true);
        // The number the compare's escape reflects: the additional model's "Current Number" of the multi.
        CMA::AdditionalParameterModel* additional = model.additional();
        (void)additional->multi.param8.get(multiNumber, 1, false);
        CMA::MultiStoreBase store(&tools, CMA::EvtTyp_StoreOfMix);
        stored = stored && store.storeMultiFile(ContSrv::ContType_MultiTemplate, multiNumber, 16) ==
                               CMA::JOB::Result_Success;
        (void)multi->common.name.setText(EditedMultiName, true);
        for (unsigned short part : {2, 9})
        {
            ModelSrv::ModelParameters<unsigned char>& leaves = additional->part(part)->param8;
            leaves.currentElement = 2;
            (void)leaves.set(1, 2, false);
        }
    }
    CMA::JobTools& tools() { return *assistant->getJobTools(); }

    std::unique_ptr<CMA::Assistant> assistant;
    unsigned char multiNumber = 0;
    bool stored = true;
};

std::string nameOf(ModelSrv::ModelLeafString<21>& leaf)
{
    char text[21] = {};
    (void)leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
    return text;
}

// Empty when an escape on this core shows the stored multi and loads the part voices from their files (part
// 5 plays a voice that no part under edit touches), and the recall then puts the edited multi back; else
// what went wrong. A compare job of its own, so that the measured one starts as fresh as the fallback's.
std::string storedRoadFault(StoredCompareCore& core)
{
    CMA::MixRecallCompare check(&core.tools());
    auto& model = core.assistant->getCoreModel();
    if (check.escapeEditBuffer(false, true) != CMA::JOB::Result_Success)
        return "the escape failed";
    if (nameOf(model.multi()->common.name) != StoredCompareCore::StoredMultiName)
        return "the escape did not show the stored multi";
    if (nameOf(model.voice(5)->common.name) != StoredCompareCore::StoredVoiceName)
        return "the escape did not load the stored part voices";
    if (check.recellEditBuffer(false, true) != CMA::JOB::Result_Success)
        return "the recall failed";
    if (nameOf(model.multi()->common.name) != StoredCompareCore::EditedMultiName)
        return "the recall did not put the edited multi back";
    return {};
}

// The multi compare of BM_MultiCompareEscapeAndRecall (same edits, same operations, same share of the wire
// time of the saved multi record) where the multi in use and its voices are stored, as in the editor: the
// escape reads the multi file and writes each part's voice once, from its file; the recall loads the two
// saved voices and the other 14 from their files.
void BM_MultiCompareEscapeAndRecallStored(benchmark::State& state)
{
    StoredCompareCore core;
    if (!core.stored)
    {
        state.SkipWithError("the multi or its voices could not be stored");
        return;
    }
    if (const std::string fault = storedRoadFault(core); !fault.empty())
    {
        state.SkipWithError(fault.c_str());
        return;
    }
    CMA::MixRecallCompare compare(&core.tools());
    timeEscapeAndRecall(state, compare);
}
BENCHMARK(BM_MultiCompareEscapeAndRecallStored)->Unit(benchmark::kMillisecond);

} // namespace
