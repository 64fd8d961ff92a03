// Job dispatch: receiver lists and their order, the operation byte, the reply's result cell, the outcome in
// "Execute" and the error report of a failed job.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "jstd/JDebug.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"

namespace job_dispatch_test
{

namespace
{

using CoreTest::JobCall;
using CoreTest::RecordingReceiver;

// Reads the first cell straight from the buffer, where the cells start 32 bytes in. The holder's
// read position is neither used nor moved, so a reply can be checked after each of several
// dispatches.
std::uint32_t firstCell(const EvtSrv::MemoryHolder& reply)
{
    std::uint32_t value = 0;
    std::memcpy(&value, reply.getBuffer() + 32, sizeof value);
    return value;
}

// An argument record: the operation byte and u8 cells, rewound to the first cell.
CMA::JOB::ArgumentMemory arguments(std::initializer_list<std::uint8_t> cells)
{
    CMA::JOB::ArgumentMemory argument;
    for (const std::uint8_t cell : cells)
        (void)argument.writeU8(cell);
    // Writing leaves the position behind the last cell, while the receiver has to start reading at
    // the operation byte.
    argument.rewind();
    return argument;
}

// Each test dispatches through the real assistant with lists that hold only its own receivers.
// They share one log, so the order of calls across the lists can be seen.
class JobDispatchTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    // The assistant's own jobs are set aside, so that each test sees only the receivers it registers; they go
    // back before the assistant deletes its lists.
    JobDispatchTest()
    {
        ownReflects.swap(assistant->getReflectReceiveHolder());
        ownJobs.swap(assistant->getJobReceiveHolder());
    }
    // Runs before the CoreFixture base is destroyed, so the assistant normally still exists and
    // gets its jobs back to delete.
    ~JobDispatchTest() override
    {
        // A test may already have reset the assistant. There is then no list to return the jobs
        // to, and the fixture must delete them itself.
        if (!assistant)
        {
            for (CMA::JobReceiver* receiver : ownJobs)
                delete receiver;
            for (CMA::JobReceiver* receiver : ownReflects)
                delete receiver;
            return;
        }
        for (CMA::JobReceiver* receiver : ownReflects)
            assistant->getReflectReceiveHolder().push_back(receiver);
        for (CMA::JobReceiver* receiver : ownJobs)
            assistant->getJobReceiveHolder().push_back(receiver);
    }

    // The assistant's list takes over the receiver and deletes it with the others, so the returned
    // pointer is only for comparing. The cells argument says how many u8 cells the receiver reads
    // after the operation byte and puts into its log entry.
    RecordingReceiver* addJob(unsigned int type, unsigned int answer, unsigned int cells = 0)
    {
        auto* receiver = new RecordingReceiver(type, answer, log, cells);
        assistant->getJobReceiveHolder().push_back(receiver);
        return receiver;
    }
    RecordingReceiver* addReflect(unsigned int type, unsigned int answer, unsigned int cells = 0)
    {
        auto* receiver = new RecordingReceiver(type, answer, log, cells);
        assistant->getReflectReceiveHolder().push_back(receiver);
        return receiver;
    }

    std::vector<JobCall> log;
    std::vector<CMA::JobReceiver*> ownReflects;
    std::vector<CMA::JobReceiver*> ownJobs;
};

// Replies carry these codes as raw u32 cells, so the numbers themselves are fixed here. The
// thirteen failure codes, DoNothing among them, have the top bit set; Void and Success do not.
TEST(JobResult, TheFifteenResultCodes)
{
    const unsigned int codes[][2] = {
        {CMA::JOB::Result_Void, 0x00100000},
        {CMA::JOB::Result_Success, 0x00100001},
        {CMA::JOB::Result_UnknownError, 0x80100000},
        {CMA::JOB::Result_DoNothing, 0x80100032},
        {CMA::JOB::Result_OpenContentsError, 0x80110000},
        {CMA::JOB::Result_NoneArgumentBufferError, 0x80110001},
        {CMA::JOB::Result_ArgumentError, 0x80110002},
        {CMA::JOB::Result_CurrentStateError, 0x80110003},
        {CMA::JOB::Result_VoiceTypeError, 0x80110004},
        {CMA::JOB::Result_EditCompareModeError, 0x80110005},
        {CMA::JOB::Result_IllegalContentsNumberError, 0x80110006},
        {CMA::JOB::Result_MixingVoiceContentsError, 0x80110007},
        {CMA::JOB::Result_SampleVoiceContentsError, 0x80110008},
        {CMA::JOB::Result_SampleAuditionError, 0x80110009},
        {CMA::JOB::Result_MixingVoiceFullError, 0x8011000A},
    };
    for (const auto& code : codes)
        EXPECT_EQ(code[0], code[1]);
}

TEST_F(JobDispatchTest, AnUnknownTypeIsReportedAndMarksTheOutcomeFailed)
{
    // The tests that look at the error report switch error mode on themselves before they
    // dispatch.
    JSTD::JDebug::setErrorMode(true);
    EvtSrv::MemoryHolder reply(992);
    CMA::JOB::ArgumentMemory argument = arguments({1});
    ::testing::internal::CaptureStderr();
    // The return value and the reply say different things. With no receiver for 0xEE the call
    // returns the DoNothing code, while the reply's first cell holds Void and "Execute" becomes 2.
    const unsigned int answer = assistant->receiveMain("", 0xEE, &argument, &reply);
    const std::string report = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(answer, 0x80100032u);
    EXPECT_EQ(firstCell(reply), 0x00100000u);
    EXPECT_EQ(report, "Assistant:3357 [] The event(job) Unknown error. \n");
    EXPECT_EQ(execute(), 2);
}

// Success gives 1 in "Execute", Void gives 0 and an error gives 2. receiveMain itself returns
// success in all three cases, because it reports that a receiver was found and run, not how the
// job ended.
TEST_F(JobDispatchTest, AJobOfTheJobListPublishesItsOutcome)
{
    addJob(CMA::EvtTyp_JobMixInit, CMA::JOB::Result_Success);
    EvtSrv::MemoryHolder reply(992);
    CMA::JOB::ArgumentMemory argument = arguments({1});
    EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_JobMixInit, &argument, &reply), EvtSrv::EvtRes_Success);
    EXPECT_EQ(firstCell(reply), CMA::JOB::Result_Success);
    EXPECT_EQ(execute(), 1);

    // A result below the errors other than success leaves "Execute" at 0.
    addJob(CMA::EvtTyp_JobMixRecall, CMA::JOB::Result_Void);
    // A fresh record is made for each dispatch, because the one before has been read.
    argument = arguments({1});
    EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_JobMixRecall, &argument, &reply),
              EvtSrv::EvtRes_Success);
    EXPECT_EQ(execute(), 0);

    // An error result is written into the reply and marks the outcome.
    JSTD::JDebug::setErrorMode(true);
    addJob(CMA::EvtTyp_JobMixCopy_Part, CMA::JOB::Result_ArgumentError);
    argument = arguments({1});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_JobMixCopy_Part, &argument, &reply),
              EvtSrv::EvtRes_Success);
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(firstCell(reply), 0x80110002u);
    EXPECT_EQ(execute(), 2);
}

TEST_F(JobDispatchTest, AReflectReceiverAnsweringDoNothingPassesTheEventOn)
{
    (void)assistant->getCoreModel().additional()->dialogResult.param8.set(7, 0, false);
    // "Execute" was set to 7 as a marker, a value that no dispatch in these tests writes. The
    // first voice reflect passes the event on, the multi reflect is skipped for its type, and the
    // second voice reflect ends the search with its error. The matching job must then stay idle.
    addReflect(CMA::EvtTyp_ReflectOfVoice, CMA::JOB::Result_DoNothing, 2);
    addReflect(CMA::EvtTyp_ReflectOfMulti, CMA::JOB::Result_Success);
    addReflect(CMA::EvtTyp_ReflectOfVoice, CMA::JOB::Result_OpenContentsError, 2);
    addJob(CMA::EvtTyp_ReflectOfVoice, CMA::JOB::Result_Success);

    EvtSrv::MemoryHolder reply(992);
    CMA::JOB::ArgumentMemory argument = arguments({1, 0x23, 0x05});
    EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_ReflectOfVoice, &argument, &reply),
              EvtSrv::EvtRes_Success);
    // Both voice reflects ran, each reading the arguments from the first cell; the job list did not run.
    EXPECT_EQ(log, (std::vector<JobCall>{{true, 0, true, {0x23, 0x05}}, {true, 0, true, {0x23, 0x05}}}));
    // The reply holds the answer of the last reflect that ran, not the DoNothing of the first.
    EXPECT_EQ(firstCell(reply), CMA::JOB::Result_OpenContentsError);
    EXPECT_EQ(execute(), 7) << "reflects leave the outcome alone";
}

// Operations 0 and 1, and a missing argument holder, go to execEvent. Other operations, here 2, 3
// and 5, go to execOther together with their number. A JobCall lists the entry point (true for
// execEvent), that number, whether an argument was given, and the cells read.
TEST_F(JobDispatchTest, TheOperationByteChoosesTheEntryPoint)
{
    addJob(CMA::EvtTyp_JobMixRecall, CMA::JOB::Result_Success);
    struct Case
    {
        std::vector<std::uint8_t> cells; // empty: no argument holder at all
        JobCall call;
    };
    const Case cases[] = {
        {{1}, {true, 0, true, {}}},  {{0}, {true, 0, true, {}}},  {{3}, {false, 3, true, {}}},
        {{2}, {false, 2, true, {}}}, {{5}, {false, 5, true, {}}}, {{}, {true, 0, false, {}}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        CMA::JOB::ArgumentMemory argument;
        for (const std::uint8_t cell : c.cells)
            (void)argument.writeU8(cell);
        argument.rewind();
        // The reply holder is null here, so this also shows that a job can be dispatched without
        // one.
        EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_JobMixRecall, c.cells.empty() ? nullptr : &argument,
                                         nullptr),
                  EvtSrv::EvtRes_Success);
        EXPECT_EQ(log, std::vector<JobCall>{c.call});
    }
}

// An argument record without its operation cell is refused instead of read past its end.
TEST_F(JobDispatchTest, AnArgumentRecordWithoutItsOperationIsAnArgumentError)
{
    JSTD::JDebug::setErrorMode(true);
    addJob(CMA::EvtTyp_JobMixInit, CMA::JOB::Result_Success);
    EvtSrv::MemoryHolder reply(992);
    // An empty record is not the same as a null holder. The null holder runs the job as an event,
    // while this one never reaches the receiver: the log stays empty, the reply gets ArgumentError
    // and "Execute" becomes 2.
    CMA::JOB::ArgumentMemory empty;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_JobMixInit, &empty, &reply), EvtSrv::EvtRes_Success);
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(firstCell(reply), CMA::JOB::Result_ArgumentError);
    EXPECT_EQ(execute(), 2);
}

TEST_F(JobDispatchTest, AnEventThroughThePortRunsTheJobAndRepliesWithItsResult)
{
    addJob(CMA::EvtTyp_StoreOfSystem, CMA::JOB::Result_MixingVoiceFullError);
    // The client shares the fixture's manager, which is how it finds the assistant's port by name.
    EvtSrv::EventPort client(&manager);
    ASSERT_EQ(client.connect(CMA::CmaEventPortName, "client", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    CMA::JOB::ArgumentMemory argument = arguments({1});
    EvtSrv::MemoryHolder reply(992);
    JSTD::JDebug::setErrorMode(true);
    ::testing::internal::CaptureStderr();
    // Success here means that the event was delivered and answered. The job's own failure is found
    // only in the reply.
    EXPECT_EQ(client.sendServerPort(CMA::EvtTyp_StoreOfSystem, &argument, &reply, EvtSrv::EvtBehave_Void),
              EvtSrv::EvtRes_Success);
    (void)::testing::internal::GetCapturedStderr();
    std::uint32_t result = 0;
    // A reply that came through the port can be read from its first cell at once, without a
    // rewind.
    ASSERT_TRUE(reply.readU32(result));
    EXPECT_EQ(result, 0x8011000Au);
    EXPECT_EQ(execute(), 2);
}

// Looking a receiver up and running one follow different orders. The lookup takes reflects, then
// jobs, then bulks, whereas dispatch runs a matching bulk receiver before the job list.
TEST_F(JobDispatchTest, LookupSearchesReflectsThenJobsThenBulks)
{
    RecordingReceiver bulkStore(CMA::EvtTyp_StoreOfSystem, CMA::JOB::Result_Success, log);
    RecordingReceiver bulkOnly(CMA::EvtTyp_JobAllBulk, CMA::JOB::Result_Success, log);
    assistant->getBulkReceiver().push_back(&bulkStore);
    assistant->getBulkReceiver().push_back(&bulkOnly);
    RecordingReceiver* store = addJob(CMA::EvtTyp_StoreOfSystem, CMA::JOB::Result_Success);
    RecordingReceiver* reflect = addReflect(CMA::EvtTyp_StoreOfSystem, CMA::JOB::Result_Success);

    // Each successful lookup appends one receiver. The list therefore shows the order of the three
    // finds: the reflect, the bulk that only the last list holds, then the job once the reflect is
    // gone.
    std::vector<CMA::JobReceiver*> found;
    EXPECT_TRUE(assistant->getJobReceiver(CMA::EvtTyp_StoreOfSystem, found));
    EXPECT_TRUE(assistant->getJobReceiver(CMA::EvtTyp_JobAllBulk, found));
    // The list is emptied before its only receiver is deleted, so that neither the next lookup nor
    // the assistant's own cleanup meets the old pointer.
    assistant->getReflectReceiveHolder().clear();
    delete reflect;
    EXPECT_TRUE(assistant->getJobReceiver(CMA::EvtTyp_StoreOfSystem, found));
    EXPECT_EQ(found, (std::vector<CMA::JobReceiver*>{reflect, &bulkOnly, store}));
    // A failed lookup returns false and leaves the vector as it was, still with three entries.
    EXPECT_FALSE(assistant->getJobReceiver(0xEE, found));
    EXPECT_EQ(found.size(), 3u);

    // A bulk receiver runs before the job list.
    (void)assistant->getCoreModel().additional()->dialogResult.param8.set(9, 0, false);
    CMA::JOB::ArgumentMemory argument = arguments({1});
    EXPECT_EQ(assistant->receiveMain("", CMA::EvtTyp_StoreOfSystem, &argument, nullptr),
              EvtSrv::EvtRes_Success);
    // One entry means that only the bulk receiver ran, although a job of the same type is
    // registered. "Execute" keeps the 9 set above as a marker.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(execute(), 9) << "a bulk receiver leaves the outcome alone";
    // The bulk list's receivers are not the assistant's.
    assistant.reset();
}

// Receiver b, a child of a, is found before c although c hangs directly under top, because a's
// whole branch is searched before its next sibling. The receiver that is asked is not part of the
// search, so 0x23 gives null.
TEST(JobReceiver, SubReceiversAreSearchedDepthFirst)
{
    std::vector<JobCall> log;
    RecordingReceiver top(0x23, CMA::JOB::Result_Success, log);
    RecordingReceiver a(0x3C, CMA::JOB::Result_Success, log);
    RecordingReceiver b(0x82, CMA::JOB::Result_Success, log);
    RecordingReceiver c(0x82, CMA::JOB::Result_Success, log);
    a.push_back(&b);
    top.push_back(&a);
    top.push_back(&c);
    EXPECT_EQ(top.getSubReceiver(0x82), &b);
    EXPECT_EQ(top.getSubReceiver(0x3C), &a);
    EXPECT_EQ(top.getSubReceiver(0x23), nullptr);

    // A receiver that overrides neither entry point answers Void to both, even with null argument
    // and reply.
    CMA::JobReceiver base(nullptr, 0x10);
    EXPECT_EQ(base.execEvent(nullptr, nullptr), CMA::JOB::Result_Void);
    EXPECT_EQ(base.execOther(nullptr, nullptr, 3), CMA::JOB::Result_Void);
}

} // namespace

} // namespace job_dispatch_test
