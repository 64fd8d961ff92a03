// The job base (event types, models, states, the voice a part plays), the small jobs and the bulk-job bases.
#include <gtest/gtest.h>

#include <functional>

#include "../../../jobs/tests/JobsTestSupport.h"
#include "../CoreTestSupport.h"
#include "jobs/BulkJobBases.h"
#include "jobs/MasterJobs.h"
#include "jobs/RemoteJobs.h"
#include "jobs/SmallJobs.h"
#include "message/EventTypes.h"

namespace job_base_test
{

namespace
{

using namespace JobsTest;
using CMA::JobReceiver;
namespace JOB = CMA::JOB;

// --- event types ---

struct TypeRow
{
    // Only labels the failure message; the comparison uses the two numbers.
    const char* name;
    unsigned int type;
    unsigned int value;
};

// Pins the numbers themselves, because events are also sent by plain value, as the tests below do
// with 0xD1; a shifted enumerator would reach another job.
TEST(JobEventTypes, AreTheValuesOfTheJobTable)
{
    const TypeRow rows[] = {
        {"GetInfoFromSystemModel", CMA::EvtTyp_GetInfoFromSystemModel, 0x01},
        {"GetInfoFromMasterModel", CMA::EvtTyp_GetInfoFromMasterModel, 0x02},
        {"GetInfoFromRemoteModel", CMA::EvtTyp_GetInfoFromRemoteModel, 0x03},
        {"GetInfoFromMultiModel", CMA::EvtTyp_GetInfoFromMultiModel, 0x04},
        {"GetInfoFromVoiceModel", CMA::EvtTyp_GetInfoFromVoiceModel, 0x05},
        {"GetInfoFromWaveModel", CMA::EvtTyp_GetInfoFromWaveModel, 0x06},
        {"StoreOfSystem", CMA::EvtTyp_StoreOfSystem, 0x10},
        {"StoreOfMaster", CMA::EvtTyp_StoreOfMaster, 0x11},
        {"StoreOfRemote", CMA::EvtTyp_StoreOfRemote, 0x12},
        {"StoreOfMix", CMA::EvtTyp_StoreOfMix, 0x14},
        {"ReflectOfSystem", CMA::EvtTyp_ReflectOfSystem, 0x20},
        {"ReflectOfMaster", CMA::EvtTyp_ReflectOfMaster, 0x21},
        {"ReflectOfRemote", CMA::EvtTyp_ReflectOfRemote, 0x22},
        {"ReflectOfMulti", CMA::EvtTyp_ReflectOfMulti, 0x25},
        {"ReflectOfMultiAtPreStore", CMA::EvtTyp_ReflectOfMultiAtPreStore, 0x28},
        {"ReflectOfMultiCommonBlock", CMA::EvtTyp_ReflectOfMultiCommonBlock, 0x32},
        {"ReflectOfMultiPartBlock", CMA::EvtTyp_ReflectOfMultiPartBlock, 0x33},
        {"ReflectOfDemoCommonBlock", CMA::EvtTyp_ReflectOfDemoCommonBlock, 0x34},
        {"ReflectOfDemoPartBlock", CMA::EvtTyp_ReflectOfDemoPartBlock, 0x35},
        {"RecallCompareOfMulti", CMA::EvtTyp_RecallCompareOfMulti, 0x36},
        {"TryComparisonOfMulti", CMA::EvtTyp_TryComparisonOfMulti, 0x39},
        {"TryComparisonOfMultiVceCtgrySrch", CMA::EvtTyp_TryComparisonOfMultiVceCtgrySrch, 0x3F},
        {"GetProgramNumberForAppointPart", CMA::EvtTyp_GetProgramNumberForAppointPart, 0x40},
        {"ChangeLockStateOfMasterModel", CMA::EvtTyp_ChangeLockStateOfMasterModel, 0x41},
        {"ExecInsEffAllOff", CMA::EvtTyp_ExecInsEffAllOff, 0x60},
        {"ExecArpSwAllOff", CMA::EvtTyp_ExecArpSwAllOff, 0x61},
        {"JobMixInit", CMA::EvtTyp_JobMixInit, 0x90},
        {"JobMixRecall", CMA::EvtTyp_JobMixRecall, 0x91},
        {"JobMixCopy_Part", CMA::EvtTyp_JobMixCopy_Part, 0x93},
        {"JobMixCopy_Voice", CMA::EvtTyp_JobMixCopy_Voice, 0x94},
        {"JobMixCopy_Perf", CMA::EvtTyp_JobMixCopy_Perf, 0x95},
        {"JobMasterInit", CMA::EvtTyp_JobMasterInit, 0xB0},
        {"JobSystemBulk", CMA::EvtTyp_JobSystemBulk, 0xD0},
        {"JobMixBulk", CMA::EvtTyp_JobMixBulk, 0xD1},
        {"JobNormalVoiceBulk", CMA::EvtTyp_JobNormalVoiceBulk, 0xD2},
        {"JobDrumVoiceBulk", CMA::EvtTyp_JobDrumVoiceBulk, 0xD3},
        {"JobPerfBulk", CMA::EvtTyp_JobPerfBulk, 0xD4},
        {"JobMasterBulk", CMA::EvtTyp_JobMasterBulk, 0xD5},
        {"JobRemoteBulk", CMA::EvtTyp_JobRemoteBulk, 0xD6},
        {"JobAllBulk", CMA::EvtTyp_JobAllBulk, 0xD7},
    };
    for (const TypeRow& row : rows)
        EXPECT_EQ(row.type, row.value) << row.name;
}

TEST(JobEventTypes, EachJobIsMadeForItsOwnType)
{
    // Pairs a job with the type its constructor must set. The expected value is a literal, so an
    // error in the enumeration cannot hide one in the job.
    struct JobRow
    {
        const char* name;
        std::unique_ptr<JobReceiver> job;
        unsigned int value;
    };
    // A plain array is filled in place, which the move-only unique_ptr needs; a vector built from
    // a braced list would have to copy its rows. The null tool box is enough, since only the type
    // and the receiver list are read.
    JobRow rows[] = {
        {"GetSystemModelInfo", std::make_unique<CMA::GetSystemModelInfo>(nullptr), 0x01},
        {"GetMasterModelInfo", std::make_unique<CMA::GetMasterModelInfo>(nullptr), 0x02},
        {"GetRemoteModelInfo", std::make_unique<CMA::GetRemoteModelInfo>(nullptr), 0x03},
        {"GetMultiModelInfo", std::make_unique<CMA::GetMultiModelInfo>(nullptr), 0x04},
        {"GetVoiceModelInfo", std::make_unique<CMA::GetVoiceModelInfo>(nullptr), 0x05},
        {"GetWaveModelInfo", std::make_unique<CMA::GetWaveModelInfo>(nullptr), 0x06},
        {"JobMasterStore", std::make_unique<CMA::JobMasterStore>(nullptr), 0x11},
        {"JobRemoteStore", std::make_unique<CMA::JobRemoteStore>(nullptr), 0x12},
        {"MasterReflect", std::make_unique<CMA::MasterReflect>(nullptr), 0x21},
        {"RemoteReflect", std::make_unique<CMA::RemoteReflect>(nullptr), 0x22},
        {"LockStateOfMasterModel", std::make_unique<CMA::LockStateOfMasterModel>(nullptr), 0x41},
        {"ExecInsEffAllOff", std::make_unique<CMA::ExecInsEffAllOff>(nullptr), 0x60},
        {"ExecArpSwAllOff", std::make_unique<CMA::ExecArpSwAllOff>(nullptr), 0x61},
        {"JobMasterInit", std::make_unique<CMA::JobMasterInit>(nullptr), 0xB0},
        {"JobSystemBulkBase", std::make_unique<CMA::JobSystemBulkBase>(nullptr), 0xD0},
        {"JobMixBulkBase", std::make_unique<CMA::JobMixBulkBase>(nullptr), 0xD1},
        {"JobNormalVoiceBulkBase", std::make_unique<CMA::JobNormalVoiceBulkBase>(nullptr), 0xD2},
        {"JobDrumVoiceBulkBase", std::make_unique<CMA::JobDrumVoiceBulkBase>(nullptr), 0xD3},
        {"JobPerformanceBulkBase", std::make_unique<CMA::JobPerformanceBulkBase>(nullptr), 0xD4},
        {"JobMasterBulkBase", std::make_unique<CMA::JobMasterBulkBase>(nullptr), 0xD5},
        {"JobRemoteBulkBase", std::make_unique<CMA::JobRemoteBulkBase>(nullptr), 0xD6},
        {"JobAllBulkBase", std::make_unique<CMA::JobAllBulkBase>(nullptr), 0xD7},
    };
    for (const JobRow& row : rows)
    {
        EXPECT_EQ(row.job->getEventType(), row.value) << row.name;
        EXPECT_TRUE(row.job->empty()) << row.name << " starts without sub-receivers";
    }
}

// --- model information, through the assistant built as the editor builds it ---

std::uint32_t readResult(EvtSrv::MemoryHolder& reply)
{
    // The job result is the first 32-bit word behind the holder's header, so the position is set
    // there before reading.
    std::uint32_t result = 0;
    (void)reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    (void)reply.readU32(result);
    // The read position is left just behind the result, and the next test relies on that to read
    // the counts that follow.
    return result;
}

// Sends each information event through the assistant, as a real request would go, and compares
// every count in the reply. The jobs have to be in the reflect holder first, as that is where the
// test registers them.
TEST(ModelInfoJobs, AnswerTheCountsTheEditorsModelsWereBuiltWith)
{
    CoreTest::CoreFixture fixture;
    CMA::Assistant& assistant = *fixture.assistant;
    CMA::JobTools* tools = assistant.getJobTools();
    // The pointers are kept here as well as in the holder, because the last loop calls the jobs
    // directly; that loop must run while the fixture still exists.
    std::vector<JobReceiver*> jobs = {
        new CMA::GetSystemModelInfo(tools), new CMA::GetMasterModelInfo(tools),
        new CMA::GetRemoteModelInfo(tools), new CMA::GetMultiModelInfo(tools),
        new CMA::GetVoiceModelInfo(tools),  new CMA::GetWaveModelInfo(tools),
    };
    for (JobReceiver* job : jobs)
        assistant.getReflectReceiveHolder().push_back(job);

    struct Row
    {
        unsigned int type;
        std::vector<std::uint16_t> counts;
    };
    // The number of counts depends on the type: three for system, multi, voice and wave, one for
    // master and remote.
    const Row rows[] = {
        {0x01, {2, 8, 3}},  {0x02, {4}},         {0x03, {12}},
        {0x04, {16, 2, 2}}, {0x05, {16, 73, 2}}, {0x06, {1, 1, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        EvtSrv::MemoryHolder reply(992);
        CMA::JOB::ArgumentMemory argument;
        (void)argument.writeU8(1);
        // Writing moves the position past the byte, so without the rewind the receiver would start
        // reading at the end.
        argument.rewind();
        // Two separate codes: the return value says whether the event was handled, and the word in
        // the reply says how the job itself ended.
        EXPECT_EQ(assistant.receiveMain("", row.type, &argument, &reply), EvtSrv::EvtRes_Success);
        EXPECT_EQ(readResult(reply), JOB::Result_Success);
        std::vector<std::uint16_t> counts;
        std::uint16_t count = 0;
        // Reads until the holder has no more, so a surplus count makes the lists differ just as a
        // missing one does.
        while (reply.readU16(count))
            counts.push_back(count);
        EXPECT_EQ(counts, row.counts);
    }
    for (JobReceiver* job : jobs)
        EXPECT_EQ(job->execEvent(nullptr, nullptr), JOB::Result_UnknownError) << "without a reply holder";
}

// --- the job base over a scratch set of models ---

class JobBaseTest : public ToolBoxTest
{
protected:
    // Leaves 0 and 1 are the bank, 2 is "Program Number" and 3 "Current Number".
    unsigned char addVoice(unsigned short leaf) { return get8(additional().voice.param8, leaf); }
    // Returns the part's voice as MSB, LSB and program, the same order as the literals it is
    // compared with.
    std::vector<unsigned char> partVoice(unsigned short part)
    {
        ModelSrv::ModelParameters<unsigned char>& leaves = multi().part(part)->voice;
        return {get8(leaves, 0), get8(leaves, 1), get8(leaves, 2)};
    }
    void setPartVoice(unsigned short part, unsigned char msb, unsigned char lsb, unsigned char program)
    {
        ModelSrv::ModelParameters<unsigned char>& leaves = multi().part(part)->voice;
        set8(leaves, 0, msb);
        set8(leaves, 1, lsb);
        set8(leaves, 2, program);
    }
    // The additional voice node's bank and numbers: "Program Number" (leaf 2) apart from "Current Number".
    void setAddVoice(unsigned char msb, unsigned char lsb, unsigned char program, unsigned char current)
    {
        set8(additional().voice.param8, 0, msb);
        set8(additional().voice.param8, 1, lsb);
        set8(additional().voice.param8, 2, program);
        set8(additional().voice.param8, 3, current);
    }
    // Sets all three states on each call, so nothing is left over from an earlier row: the general
    // state, and master and remote, which are switched on or off independently of it.
    void setModes(unsigned int state, bool master, bool remote)
    {
        general.changeState(state);
        general.changeStateMaster(master ? StmcSrv::StateTyp_MasterOn : StmcSrv::StateTyp_MasterOff);
        general.changeStateRemote(remote ? StmcSrv::StateTyp_RemoteOn : StmcSrv::StateTyp_RemoteOff);
    }
};

TEST_F(JobBaseTest, TheGettersAnswerTheToolBoxsModelsAndStates)
{
    JobReceiver job(tools.get(), 0x10);
    EXPECT_EQ(job.getAddModel(), core.additional());
    EXPECT_EQ(job.getSysModel(), core.system());
    EXPECT_EQ(job.getMltModel(), core.multi());
    EXPECT_EQ(job.getArpModel(), core.arpeggio());
    EXPECT_EQ(job.getVceModel(3), core.voice(3));
    // Voices 0 to 15 belong to the parts, and index 16, one past them, answers the metronome
    // model.
    EXPECT_EQ(job.getVceModel(16), core.metronome());
    EXPECT_EQ(job.getMstModel(), core.master());
    EXPECT_EQ(job.getRmtModel(), core.remote());
    EXPECT_EQ(job.getWvfModel(), core.waveform());
    EXPECT_EQ(job.getMtrModel(), core.metronome());

    setModes(StmcSrv::StateTyp_GeneralPerformance, true, false);
    EXPECT_EQ(job.currentState(), StmcSrv::StateTyp_GeneralPerformance);
    EXPECT_TRUE(job.isStatePerformance());
    EXPECT_TRUE(job.isStateMaster());
    // Master is on while the general state is Performance, so both predicates hold at once, and
    // the others must stay false.
    EXPECT_FALSE(job.isStateVoice() || job.isStateMulti() || job.isStateDemo() || job.isStateRemote());
    EXPECT_FALSE(job.isStateCompare());
    // Compare is not one of the states; it is read from leaf 6 of the additional common node, so
    // writing that leaf alone turns it on.
    set8(additional().common.param8, 6, 1);
    EXPECT_TRUE(job.isStateCompare());

    // A job without a tool box must still answer: null for the models, Void for the state and
    // false for compare.
    JobReceiver bare(nullptr, 0x10);
    EXPECT_EQ(bare.getMstModel(), nullptr);
    EXPECT_EQ(bare.getVceModel(0), nullptr);
    EXPECT_EQ(bare.currentState(), StmcSrv::StateTyp_Void);
    EXPECT_FALSE(bare.isStateCompare());
}

// Where a row expects the new voice to be written; the place not named must keep its old content.
enum class Place
{
    Nowhere,
    Additional,
    Multi,
};

// One call of the setter: the modes it runs in, the voice asked for, and the expected result and
// place. Result and place are separate because a call can succeed without writing.
struct SetVoiceRow
{
    const char* name;
    unsigned int state;
    bool master;
    bool remote;
    unsigned short part;
    unsigned char msb;
    unsigned char lsb;
    unsigned char program;
    unsigned int result;
    Place place;
};

class SetCurrentVoice : public JobBaseTest, public ::testing::WithParamInterface<SetVoiceRow>
{
};

TEST_P(SetCurrentVoice, WritesTheModesPlaceOrNothing)
{
    const SetVoiceRow& row = GetParam();
    // Row part 16 lies past the multi, so the set-up and the check use part 0 for it, while the
    // job below still gets the 16.
    const unsigned short part = row.part < 16 ? row.part : 0;
    // These starting voices appear in no row, so a write cannot be mistaken for the old content.
    // Program 99 and current 7 differ to show which of the two leaves was touched.
    setAddVoice(0x3F, 0x02, 99, 7);
    setPartVoice(part, 0x3F, 0x04, 9);
    setModes(row.state, row.master, row.remote);
    JobReceiver job(tools.get(), 0x91);

    // The last argument keeps the program change switched on during the writes; this test looks
    // only at the voices.
    EXPECT_EQ(job.setCurrentVoiceContentNumber(row.part, row.msb, row.lsb, row.program, true), row.result);

    const std::vector<unsigned char> written = {row.msb, row.lsb, row.program};
    // The 7 is the current number from leaf 3, not the 99 in leaf 2.
    const std::vector<unsigned char> additionalBefore = {0x3F, 0x02, 7};
    const std::vector<unsigned char> partBefore = {0x3F, 0x04, 9};
    const std::vector<unsigned char> additionalNow = {addVoice(0), addVoice(1), addVoice(3)};
    // Both places are compared in every row, so a write to the right place together with one to
    // the wrong place also fails.
    EXPECT_EQ(additionalNow, row.place == Place::Additional ? written : additionalBefore);
    EXPECT_EQ(addVoice(2), 99) << "\"Program Number\" is not the current voice";
    EXPECT_EQ(partVoice(part), row.place == Place::Multi ? written : partBefore);
}

// Voice writes to the additional node; Multi, Performance and Demo write to the part. Bank
// 0x3F/0x3C is accepted in Multi and refused in Voice and Performance. The last program depends on
// the bank, so 0x3F/0x28 refuses 32. With master or remote on, or in Main, the call succeeds and
// writes nothing. GoogleTest builds the test names from the name field, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    JobBase, SetCurrentVoice,
    ::testing::Values(SetVoiceRow{"VoiceWritesTheAdditionalVoice", StmcSrv::StateTyp_GeneralVoice, false,
                                  false, 4, 0x3F, 0x08, 5, JOB::Result_Success, Place::Additional},
                      SetVoiceRow{"MultiTakesTheMixingBank", StmcSrv::StateTyp_GeneralMulti, false, false, 2,
                                  0x3F, 0x3C, 15, JOB::Result_Success, Place::Multi},
                      SetVoiceRow{"PerformanceWritesThePart", StmcSrv::StateTyp_GeneralPerformance, false,
                                  false, 3, 0x3F, 0x20, 63, JOB::Result_Success, Place::Multi},
                      SetVoiceRow{"DemoWritesThePart", StmcSrv::StateTyp_GeneralDemo, false, false, 15, 0x7F,
                                  0x00, 0, JOB::Result_Success, Place::Multi},
                      SetVoiceRow{"MixingBankInVoice", StmcSrv::StateTyp_GeneralVoice, false, false, 0, 0x3F,
                                  0x3C, 0, JOB::Result_ArgumentError, Place::Nowhere},
                      SetVoiceRow{"MixingBankInPerformance", StmcSrv::StateTyp_GeneralPerformance, false,
                                  false, 0, 0x3F, 0x3C, 0, JOB::Result_ArgumentError, Place::Nowhere},
                      SetVoiceRow{"Program128", StmcSrv::StateTyp_GeneralMulti, false, false, 1, 0x3F, 0x00,
                                  128, JOB::Result_ArgumentError, Place::Nowhere},
                      SetVoiceRow{"PastTheBanksLastProgram", StmcSrv::StateTyp_GeneralMulti, false, false, 1,
                                  0x3F, 0x28, 32, JOB::Result_ArgumentError, Place::Nowhere},
                      SetVoiceRow{"NotAVoiceBank", StmcSrv::StateTyp_GeneralMulti, false, false, 1, 0x3F,
                                  0x30, 0, JOB::Result_ArgumentError, Place::Nowhere},
                      SetVoiceRow{"MasterOnWritesNothing", StmcSrv::StateTyp_GeneralMulti, true, false, 1,
                                  0x3F, 0x01, 1, JOB::Result_Success, Place::Nowhere},
                      SetVoiceRow{"RemoteOnWritesNothing", StmcSrv::StateTyp_GeneralVoice, false, true, 1,
                                  0x3F, 0x01, 1, JOB::Result_Success, Place::Nowhere},
                      SetVoiceRow{"MainWritesNothing", StmcSrv::StateTyp_GeneralMain, false, false, 1, 0x3F,
                                  0x01, 1, JOB::Result_Success, Place::Nowhere},
                      SetVoiceRow{"PartPastTheMulti", StmcSrv::StateTyp_GeneralMulti, false, false, 16, 0x3F,
                                  0x01, 1, JOB::Result_ArgumentError, Place::Nowhere}),
    [](const ::testing::TestParamInfo<SetVoiceRow>& info) { return std::string(info.param.name); });

// Records, for each value the array is told, whether the program change was switched on at that moment.
class ProgramChangeProbe : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    // Keeps references, not copies: the flag has to be read at the moment of each write, and the
    // list belongs to the test.
    ProgramChangeProbe(const bool& programChange, std::vector<bool>& seen) : on_(programChange), seen_(seen)
    {
    }
    // Ignores which leaf was written and its value; one entry per call is enough to count the
    // writes and see the flag.
    void update(ModelSrv::ModelPart*, const unsigned char&, unsigned short) override { seen_.push_back(on_); }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    const bool& on_;
    std::vector<bool>& seen_;
};

TEST_F(JobBaseTest, TheWritesAreForcedAndWithoutKeepRunWithTheProgramChangeOff)
{
    // Multi with master and remote off makes the setter write to the part, where the probe
    // listens.
    setModes(StmcSrv::StateTyp_GeneralMulti, false, false);
    // Done before the probe is attached, so these three writes are not in the list.
    setPartVoice(2, 0x3F, 0x08, 5);
    std::vector<bool> seen;
    (void)multi().part(2)->voice.subscribe(new ProgramChangeProbe(core.programChange, seen), false);
    JobReceiver job(tools.get(), 0x91);

    // The same voice again: forced, every leaf is told.
    EXPECT_EQ(job.setCurrentVoiceContentNumber(2, 0x3F, 0x08, 5, false), JOB::Result_Success);
    // Three entries for MSB, LSB and program, although no value changed, and the flag was off for
    // each of them.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false}));
    // The flag must be on again afterwards, otherwise later voice changes would also run with the
    // program change off.
    EXPECT_TRUE(core.programChange) << "switched on again";

    seen.clear();
    // With keep set to true the flag is left alone, so all three writes see it on.
    EXPECT_EQ(job.setCurrentVoiceContentNumber(2, 0x3F, 0x09, 6, true), JOB::Result_Success);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
}

TEST_F(JobBaseTest, TheCurrentVoiceIsReadFromTheModesPlace)
{
    // Program 77 and current 5 differ, so an answer of 5 shows that leaf 3 is the one read.
    setAddVoice(0x3F, 0x08, 77, 5);
    setPartVoice(5, 0x3F, 0x28, 3);
    JobReceiver job(tools.get(), 0x91);

    // The same voice is expected in two forms, as three bytes and as one number.
    struct Row
    {
        unsigned int state;
        bool master;
        unsigned int result;
        std::vector<unsigned char> voice;
        unsigned int number;
    };
    // The number packs the bytes as MSB, LSB and program from high to low: 3F, 08 and 5 give
    // 0x3F0805. Where the mode has no current voice, with master on or in Main, the three bytes
    // and the number are all 0.
    const Row rows[] = {
        {StmcSrv::StateTyp_GeneralVoice, false, JOB::Result_Success, {0x3F, 0x08, 5}, 0x3F0805},
        {StmcSrv::StateTyp_GeneralMulti, false, JOB::Result_Success, {0x3F, 0x28, 3}, 0x3F2803},
        {StmcSrv::StateTyp_GeneralPerformance, false, JOB::Result_Success, {0x3F, 0x28, 3}, 0x3F2803},
        {StmcSrv::StateTyp_GeneralMulti, true, JOB::Result_CurrentStateError, {0, 0, 0}, 0},
        {StmcSrv::StateTyp_GeneralMain, false, JOB::Result_CurrentStateError, {0, 0, 0}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.state << (row.master ? " master" : ""));
        setModes(row.state, row.master, false);
        // 0xEE is in none of the expected voices, so the zeros in the error rows prove that the
        // getter clears its outputs on failure.
        unsigned char msb = 0xEE;
        unsigned char lsb = 0xEE;
        unsigned char program = 0xEE;
        EXPECT_EQ(job.getCurrentVoiceContentNumber(5, msb, lsb, program), row.result);
        EXPECT_EQ((std::vector<unsigned char>{msb, lsb, program}), row.voice);
        // This overload returns no result code, so a caller sees a failure only as 0.
        EXPECT_EQ(job.getCurrentVoiceContentNumber(5), row.number);
    }
}

// --- small jobs ---

TEST_F(JobBaseTest, TheLockIgnoresMasterWritesForAnyNonZeroByte)
{
    CMA::LockStateOfMasterModel job(tools.get());
    CMA::MasterParameterModel& master = *core.master();
    // The byte sent to the job and whether writes must be ignored afterwards.
    struct Step
    {
        std::uint8_t lock;
        bool locked;
    };
    // Raised in every step, so each write differs from what is stored. In the third step 4 is
    // written while the leaves still hold 3 from the second, and reading 3 shows that the write
    // was ignored.
    unsigned char value = 1;
    // The 2 shows that the byte is tested for non-zero and not for equality with 1. A 0 follows
    // each lock, to prove that writes get through again.
    for (const Step step : {Step{1, true}, Step{0, false}, Step{2, true}, Step{0, false}})
    {
        SCOPED_TRACE(int(step.lock));
        // The temporary argument holder lives until the end of this statement, so the plain
        // pointer stays valid for the whole call.
        EXPECT_EQ(job.execEvent(jobArguments({step.lock}).get(), nullptr), JOB::Result_Success);
        ++value;
        // The lock has to cover four places: a common leaf, a zone leaf, the name and the
        // additional model's master leaf.
        set8(master.common.param8, 3, value);
        set8(master.zoneNode(1).param8, 0, value);
        (void)master.common.nameLeaf.setText(std::to_string(value).c_str(), false);
        set8(additional().master.param8, 1, value);
        // Each check compares two truths: the value just written can be read back exactly when the
        // step is unlocked.
        EXPECT_EQ(get8(master.common.param8, 3) == value, !step.locked);
        EXPECT_EQ(get8(master.zoneNode(1).param8, 0) == value, !step.locked);
        EXPECT_EQ(get8(additional().master.param8, 1) == value, !step.locked);
        // Filled with zeros, so the comparison has a terminated string even if nothing is copied
        // into it.
        char name[21] = {};
        (void)master.common.nameLeaf.getFromServer(name, ModelSrv::ModelPartIndex_All, &master, false);
        EXPECT_EQ(std::string(name) == std::to_string(value), !step.locked);
    }
    // A missing argument holder and a holder without the expected byte give two different errors.
    EXPECT_EQ(job.execEvent(nullptr, nullptr), JOB::Result_NoneArgumentBufferError);
    EXPECT_EQ(job.execEvent(jobArguments({}).get(), nullptr), JOB::Result_ArgumentError);
}

TEST_F(JobBaseTest, AllOffJobsTurnEveryInsertionAndArpeggioSwitchOff)
{
    // Switches every arpeggio on first, so the insertion job can be shown to leave them alone and
    // the arpeggio job has something to switch off.
    for (unsigned short part = 0; part < 16; ++part)
        set8(arpeggio().part(part).param8, 0, 1);
    // Makes sure that at least one audio input is on, since the job has to reach the inputs as
    // well as the parts.
    set8(multi().audioInputPart(0)->param8, 7, 1);
    // Adds up the insertion switches, leaf 54 of the 16 parts and leaf 7 of the 2 audio inputs.
    // Each is 0 or 1, so the sum is the number switched on, and 0 means that all are off.
    auto onCount = [this]
    {
        int on = 0;
        for (unsigned short part = 0; part < 16; ++part)
            on += get8(multi().part(part)->param8, 54);
        for (unsigned short input = 0; input < 2; ++input)
            on += get8(multi().audioInputPart(input)->param8, 7);
        return on;
    };
    // Without this the check for 0 below could pass on switches that had been off from the start.
    ASSERT_GT(onCount(), 0);

    CMA::ExecInsEffAllOff insertions(tools.get());
    EXPECT_EQ(insertions.execEvent(nullptr, nullptr), JOB::Result_Success);
    EXPECT_EQ(onCount(), 0);
    EXPECT_EQ(get8(arpeggio().part(0).param8, 0), 1) << "the arpeggios are another job's";

    CMA::ExecArpSwAllOff arpeggios(tools.get());
    EXPECT_EQ(arpeggios.execEvent(nullptr, nullptr), JOB::Result_Success);
    for (unsigned short part = 0; part < 16; ++part)
        EXPECT_EQ(get8(arpeggio().part(part).param8, 0), 0) << part;
}

// --- bulk-job bases ---

// A bulk job as the bulk dump engine makes them: it overrides the request only.
class CountingMixBulk : public CMA::JobMixBulkBase
{
public:
    using CMA::JobMixBulkBase::JobMixBulkBase;
    // Replaces the base's request, so the result the event reports is this method's Success
    // instead of Void.
    unsigned int requestMixBulk() override
    {
        ++requests;
        return JOB::Result_Success;
    }
    // Counts the calls, to prove that one event runs the request once.
    int requests = 0;
};

TEST(BulkJobBases, AnswerVoidSendNothingAndLeaveTheReplyAlone)
{
    CoreTest::CoreFixture fixture;
    CMA::JobTools* tools = fixture.assistant->getJobTools();
    std::vector<std::unique_ptr<JobReceiver>> bases;
    bases.push_back(std::make_unique<CMA::JobSystemBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobMixBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobNormalVoiceBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobDrumVoiceBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobPerformanceBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobMasterBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobRemoteBulkBase>(tools));
    bases.push_back(std::make_unique<CMA::JobAllBulkBase>(tools));
    // Building the assistant may already have sent something, and the checks at the end are about
    // the jobs alone.
    fixture.bridge->clear();
    for (const auto& base : bases)
    {
        // The reply is given a marker before the job runs. A base job must answer Void only
        // through its return value, so the used size and the marker, which lies where a result
        // would be, have to be unchanged.
        EvtSrv::MemoryHolder reply(992);
        (void)reply.writeU32(0x12345678);
        const unsigned int used = reply.getUsedSize();
        EXPECT_EQ(base->execEvent(jobArguments({}).get(), &reply), JOB::Result_Void) << base->getEventType();
        EXPECT_EQ(reply.getUsedSize(), used);
        EXPECT_EQ(readResult(reply), 0x12345678u);
    }
    EXPECT_TRUE(fixture.bridge->midi.empty());
    EXPECT_TRUE(fixture.bridge->tg.empty());
    EXPECT_TRUE(fixture.bridge->bda.empty());
}

TEST(BulkJobBases, AnEventWithoutARegisteredBulkJobLeavesTheReplyVoid)
{
    CoreTest::CoreFixture fixture;
    CMA::JobTools* tools = fixture.assistant->getJobTools();
    // The bulk dump engine registers jobs for 0xD1 to 0xD5 only.
    CountingMixBulk mix(tools);
    // The jobs are locals declared after the fixture and would be destroyed before it. The
    // assistant is therefore ended explicitly at the close of the test, while the receivers in its
    // list still exist.
    CMA::JobNormalVoiceBulkBase normal(tools);
    CMA::JobDrumVoiceBulkBase drum(tools);
    CMA::JobPerformanceBulkBase performance(tools);
    CMA::JobMasterBulkBase master(tools);
    for (JobReceiver* job : std::initializer_list<JobReceiver*>{&mix, &normal, &drum, &performance, &master})
        fixture.assistant->getBulkReceiver().push_back(job);
    fixture.bridge->clear();

    // Sends one event through the assistant and returns the result word from the reply. Standard
    // error is captured and dropped so that messages from the call do not clutter the test output.
    auto send = [&](unsigned int type)
    {
        EvtSrv::MemoryHolder reply(992);
        CMA::JOB::ArgumentMemory argument;
        (void)argument.writeU8(1);
        argument.rewind();
        ::testing::internal::CaptureStderr();
        (void)fixture.assistant->receiveMain("", type, &argument, &reply);
        (void)::testing::internal::GetCapturedStderr();
        return readResult(reply);
    };
    // Types 0xD0, 0xD6 and 0xD7 have no receiver in the list, while 0xD2 and 0xD5 have one that
    // uses the base request. Both cases look the same to the sender: Void.
    for (const unsigned int type : {0xD0u, 0xD6u, 0xD7u, 0xD2u, 0xD5u})
        EXPECT_EQ(send(type), JOB::Result_Void) << type;
    EXPECT_EQ(send(0xD1), JOB::Result_Success) << "the engine's own request runs";
    // Exactly one, so none of the five events before reached this job, and its own event was
    // delivered once.
    EXPECT_EQ(mix.requests, 1);
    EXPECT_TRUE(fixture.bridge->midi.empty());
    EXPECT_TRUE(fixture.bridge->bda.empty());
    // The bulk list's receivers are not the assistant's.
    fixture.assistant.reset();
}

} // namespace

} // namespace job_base_test
