// Every store job: a store that fails leaves the edit flag and the current numbers as they were, tells the
// instrument nothing and answers its error; the same store that succeeds moves each of them, so that the
// leaves watched here are the ones a store is meant to change. The failures are real ones of the content
// service: the content file refused for writing, and the content file gone before its data is written back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../../../jobs/tests/JobsTestSupport.h"
#include "assistant/PerformanceJobs.h"
#include "jobs/MasterJobs.h"
#include "jobs/MultiStoreJobs.h"
#include "jobs/RemoteJobs.h"
#include "jobs/SystemJobs.h"
#include "jobs/VoiceJobs.h"
#include "jstd/JDebug.h"

namespace store_failure_test
{

namespace
{

using namespace JobsTest;
using Leaves = ModelSrv::ModelParameters<unsigned char>;

constexpr unsigned int Void = 0x00100000;
constexpr unsigned int Success = 0x00100001;
constexpr unsigned int OpenContentsError = 0x80110000;

// Leaves of the additional model, as its tables number them.
Leaves& common(CMA::AdditionalParameterModel& a)
{
    return a.common.param8;
}
Leaves& part0(CMA::AdditionalParameterModel& a)
{
    return a.part(0)->param8;
}
Leaves& part2(CMA::AdditionalParameterModel& a)
{
    return a.part(2)->param8;
}
Leaves& voice(CMA::AdditionalParameterModel& a)
{
    return a.voice.param8;
}
Leaves& performance(CMA::AdditionalParameterModel& a)
{
    return a.performance.param8;
}
Leaves& multi(CMA::AdditionalParameterModel& a)
{
    return a.multi.param8;
}
Leaves& master(CMA::AdditionalParameterModel& a)
{
    return a.master.param8;
}
Leaves& remote(CMA::AdditionalParameterModel& a)
{
    return a.remote.param8;
}
Leaves& utility(CMA::AdditionalParameterModel& a)
{
    return a.utility.param8;
}

// A leaf a store moves: its value before the store, and after a store that succeeded.
struct Watched
{
    const char* name;
    Leaves& (*array)(CMA::AdditionalParameterModel&);
    unsigned short leaf;
    unsigned char before;
    unsigned char stored;
};

enum class Job
{
    Voice,
    MixVoice,
    Performance,
    Multi,
    System,
    Master,
    Remote
};

struct StoreRow
{
    const char* name;
    Job job;
    unsigned int state;
    std::vector<Watched> watched;
};

void PrintTo(const StoreRow& row, std::ostream* out)
{
    *out << row.name;
}

std::unique_ptr<CMA::JobReceiver> makeJob(Job job, CMA::JobTools* tools)
{
    switch (job)
    {
    case Job::Voice:
        return std::make_unique<CMA::JobVoiceStore>(tools);
    case Job::MixVoice:
        return std::make_unique<CMA::JobMixVoiceStore>(tools);
    case Job::Performance:
        return std::make_unique<CMA::JobPerformanceStore>(tools);
    case Job::Multi:
        return std::make_unique<CMA::JobMixStore>(tools);
    case Job::System:
        return std::make_unique<CMA::SystemStore>(tools);
    case Job::Master:
        return std::make_unique<CMA::JobMasterStore>(tools);
    case Job::Remote:
        return std::make_unique<CMA::JobRemoteStore>(tools);
    }
    return nullptr;
}

// The arguments of each job: store number 3 (voice 3F 08 03, mixing-voice part 2 as 3F 08 0A, performance
// 3F 40 03), with select after store, and for the multi origin 2 (the instrument is told).
std::unique_ptr<CMA::JOB::ArgumentMemory> argumentsOf(Job job)
{
    switch (job)
    {
    case Job::Voice:
        return jobArguments({0x3F, 0x08, 3, 1});
    case Job::MixVoice:
        return cells({{2, 2}, {0x3F, 1}, {0x08, 1}, {10, 1}});
    case Job::Performance:
        return jobArguments({0x3F, 0x40, 3, 1});
    case Job::Multi:
        return jobArguments({3, 0, 1, 2});
    case Job::System:
        return nullptr;
    case Job::Master:
    case Job::Remote:
        return jobArguments({3, 1});
    }
    return nullptr;
}

class StoreFailure : public ToolBoxTest, public ::testing::WithParamInterface<StoreRow>
{
protected:
    StoreFailure()
    {
        startContentServer();
        JSTD::JDebug::setErrorMode(true);
        const StoreRow& row = GetParam();
        if (row.job == Job::Master)
        {
            general.changeState(StmcSrv::StateTyp_GeneralMulti);
            general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
        }
        else
        {
            general.changeState(row.state);
        }
        for (const Watched& w : row.watched)
            set8(w.array(additional()), w.leaf, w.before);
        bridge.clear();
    }

    // Runs the row's job on `with` and answers its result; a multi store that succeeded is completed as the
    // content service completes it.
    unsigned int store(CMA::JobTools& with)
    {
        const Job job = GetParam().job;
        std::unique_ptr<CMA::JobReceiver> receiver = makeJob(job, &with);
        auto argument = argumentsOf(job);
        unsigned int result = receiver->execEvent(argument.get(), nullptr);
        if (job == Job::Multi && result == Void)
        {
            (void)static_cast<CMA::JobMixStore&>(*receiver).postStore(Success);
            result = Success;
        }
        return result;
    }

    unsigned char value(const Watched& w) { return get8(w.array(additional()), w.leaf); }
};

TEST_P(StoreFailure, AStoreThatSucceedsMovesEveryWatchedLeaf)
{
    EXPECT_EQ(store(*tools), Success);
    for (const Watched& w : GetParam().watched)
        EXPECT_EQ(value(w), w.stored) << w.name;
}

TEST_P(StoreFailure, AContentFileRefusedForWritingLeavesEveryWatchedLeaf)
{
    ReadOnlyTools readOnly(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                           &manager);
    const Bytes before = imageOf(additional());
    testing::internal::CaptureStderr();
    EXPECT_EQ(store(readOnly), OpenContentsError);
    (void)testing::internal::GetCapturedStderr();
    for (const Watched& w : GetParam().watched)
        EXPECT_EQ(value(w), w.before) << w.name;
    EXPECT_EQ(imageOf(additional()), before);
    EXPECT_TRUE(bridge.messages().empty()) << "the instrument is told nothing";
}

TEST_P(StoreFailure, AContentFileGoneBeforeItsDataIsWrittenLeavesEveryWatchedLeaf)
{
    VanishingFileTools vanishing(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl,
                                 work.get(), &manager);
    const Bytes before = imageOf(additional());
    testing::internal::CaptureStderr();
    EXPECT_EQ(store(vanishing), OpenContentsError);
    (void)testing::internal::GetCapturedStderr();
    for (const Watched& w : GetParam().watched)
        EXPECT_EQ(value(w), w.before) << w.name;
    EXPECT_EQ(imageOf(additional()), before);
    EXPECT_TRUE(bridge.messages().empty()) << "the instrument is told nothing";
}

// Leaf numbers and values typed from the additional model's tables: "Mode Edit/Compare" is leaf 2 of the
// common and part arrays; the voice's bank and "Current Number" are leaves 0, 1 and 3; the performance's
// bank, "Program Number" and "Current Number" 0 to 3; the multi's and the master's "Program Number" and
// "Current Number" 0 and 1, the master's "Mode Edit" 2; the remote's "Control Template Number", "Current
// Template Store" and "Mode Edit" 0 to 2; the utility's "Mode Edit" 0.
INSTANTIATE_TEST_SUITE_P(
    EveryStoreJob, StoreFailure,
    ::testing::Values(
        StoreRow{"Voice",
                 Job::Voice,
                 StmcSrv::StateTyp_GeneralVoice,
                 {{"edit flag", part0, 2, 1, 0},
                  {"bank MSB", voice, 0, 0x00, 0x3F},
                  {"bank LSB", voice, 1, 0x00, 0x08},
                  {"current number", voice, 3, 9, 3}}},
        StoreRow{
            "MixingVoice", Job::MixVoice, StmcSrv::StateTyp_GeneralMulti, {{"edit flag", part2, 2, 1, 0}}},
        StoreRow{"Performance",
                 Job::Performance,
                 StmcSrv::StateTyp_GeneralPerformance,
                 {{"edit flag", common, 2, 1, 0},
                  {"bank MSB", performance, 0, 0x00, 0x3F},
                  {"bank LSB", performance, 1, 0x41, 0x40},
                  {"program number", performance, 2, 6, 3},
                  {"current number", performance, 3, 6, 3}}},
        StoreRow{"Multi",
                 Job::Multi,
                 StmcSrv::StateTyp_GeneralMulti,
                 {{"edit flag", common, 2, 1, 0},
                  {"program number", multi, 0, 6, 3},
                  {"current number", multi, 1, 6, 3}}},
        StoreRow{"System", Job::System, StmcSrv::StateTyp_GeneralVoice, {{"edit flag", utility, 0, 1, 0}}},
        StoreRow{"Master",
                 Job::Master,
                 StmcSrv::StateTyp_GeneralMulti,
                 {{"edit flag", master, 2, 1, 0},
                  {"program number", master, 0, 6, 3},
                  {"current number", master, 1, 6, 3}}},
        StoreRow{"Remote",
                 Job::Remote,
                 StmcSrv::StateTyp_GeneralVoice,
                 {{"edit flag", remote, 2, 1, 0},
                  {"current template store", remote, 1, 6, 3},
                  {"control template number", remote, 0, 6, 3}}}),
    [](const ::testing::TestParamInfo<StoreRow>& info) { return std::string(info.param.name); });

} // namespace

} // namespace store_failure_test
