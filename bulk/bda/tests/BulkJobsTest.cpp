// The bulk jobs: an edit buffer requested through the engine, the receive switch kept, failures answered.

#include <gtest/gtest.h>

#include "BdaTestSupport.h"
#include "bda/JobBulkBDA.h"

namespace bulk_jobs_test
{

namespace
{

using BdaTest::Bytes;

class BulkJobs : public BdaTest::EngineTest
{
protected:
    unsigned int run(std::size_t job) { return engine->bulkJobs().at(job)->execEvent(nullptr, nullptr); }
};

} // namespace

TEST_F(BulkJobs, TheEngineAppendsItsFiveJobsAndTakesThemOutAgain)
{
    std::vector<CoreTest::JobCall> calls;
    CoreTest::RecordingReceiver other(0xD1, CMA::JOB::Result_DoNothing, calls);
    bulkReceivers.push_back(&other);
    makeEngine();
    ASSERT_EQ(bulkReceivers.size(), 6u);
    const std::vector<unsigned int> types{0xD2, 0xD3, 0xD4, 0xD1, 0xD5};
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(bulkReceivers[i + 1]->getEventType(), types[i]) << i;
    EXPECT_EQ(engine->bulkJobs(),
              std::vector<CMA::JobReceiver*>(bulkReceivers.begin() + 1, bulkReceivers.end()));

    bridge.reset();
    engine.reset();
    EXPECT_EQ(bulkReceivers, std::vector<CMA::JobReceiver*>{&other});
}

TEST_F(BulkJobs, TheNormalVoiceJobSendsTheEditBufferGroupFromPort1)
{
    makeEngine(true);
    ASSERT_EQ(run(0), CMA::JOB::Result_Success);
    auto* job = dynamic_cast<BDA::JobNormalVoiceBulkBDA*>(engine->bulkJobs()[0]);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(Bytes(job->request().begin(), job->request().end()),
              (Bytes{0xF0, 0x43, 0x20, 0x7F, 0x0D, 0x0E, 0x0F, 0x00, 0xF7}));
    ASSERT_EQ(bridge->sent.size(), 26u);
    for (const BdaTest::Sent& s : bridge->sent)
        EXPECT_EQ(s.port, 1u);
    EXPECT_EQ(bridge->sent.front().bytes[7], 0x0E);
    EXPECT_EQ(bridge->sent.back().bytes[7], 0x0F);
    // The common block: 82 bytes of the live edit buffer.
    EXPECT_EQ(bridge->sent[1].bytes.size(), 82u + 12u);

    // Device number 5: the request carries it.
    setDeviceNumber(5);
    bridge->sent.clear();
    ASSERT_EQ(run(0), CMA::JOB::Result_Success);
    EXPECT_EQ(job->request()[2], 0x25);
    EXPECT_EQ(bridge->sent.front().bytes[2], 0x05);
}

// The whole device nibble travels in the engine's own request, and the group comes back carrying it: device
// numbers 9 to 16 are the settings 8 to 15, "all" (16) sends nibble 0.
TEST_F(BulkJobs, TheRequestCarriesEveryDeviceNumber)
{
    makeEngine(true);
    auto* job = dynamic_cast<BDA::JobNormalVoiceBulkBDA*>(engine->bulkJobs()[0]);
    ASSERT_NE(job, nullptr);
    struct Row
    {
        unsigned char setting;
        unsigned char request;
        unsigned char dump;
    };
    const Row rows[] = {{0, 0x20, 0x00},  {7, 0x27, 0x07},  {8, 0x28, 0x08},  {9, 0x29, 0x09},
                        {10, 0x2A, 0x0A}, {11, 0x2B, 0x0B}, {12, 0x2C, 0x0C}, {13, 0x2D, 0x0D},
                        {14, 0x2E, 0x0E}, {15, 0x2F, 0x0F}, {16, 0x20, 0x00}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.setting));
        setDeviceNumber(row.setting);
        bridge->sent.clear();
        noticeLog.clear();
        ASSERT_EQ(run(0), CMA::JOB::Result_Success);
        EXPECT_EQ(job->request()[2], row.request);
        ASSERT_EQ(bridge->sent.size(), 26u);
        for (const BdaTest::Sent& s : bridge->sent)
            EXPECT_EQ(s.bytes[2], row.dump);
        EXPECT_EQ(noticeLog, (std::vector<unsigned short>{13, 14})) << "no wrong-device notice";
    }
}

TEST_F(BulkJobs, AMasterJobPassesTheUsersReceiveSwitchAndLeavesItOff)
{
    makeEngine(true);
    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    setBulkReceiveSwitch(0);
    EXPECT_EQ(run(4), CMA::JOB::Result_Success);
    EXPECT_EQ(bulkReceiveSwitch(), 0);
    EXPECT_EQ(bridge->sent.size(), 7u);
    ASSERT_EQ(executed.size(), 5u);
    EXPECT_EQ(executed.front().type, 106u);
    EXPECT_EQ(executed.back().type, 107u);
    EXPECT_EQ(executed.back().index, 3);
}

TEST_F(BulkJobs, ARefusedOrEmptyRequestFailsTheJob)
{
    makeEngine(true, BDA::BDA_SUCCESS_DO_NOTHING);
    // The master edit buffer outside Master mode: the engine refuses the request (and still answers 1).
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(4), CMA::JOB::Result_UnknownError);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("error : mode error...!"), std::string::npos) << report;
    EXPECT_NE(report.find("JobBulkBDA:125 [] Job Bulk Error !!!"), std::string::npos) << report;
    EXPECT_EQ(bulkReceiveSwitch(), 1);
    // Blocks with nothing to send: the engine answers 12.
    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(4), CMA::JOB::Result_UnknownError);
    report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Job Bulk Error !!!"), std::string::npos) << report;
    bridge->sent.clear();
    EXPECT_EQ(engine->receiveBulkDump(BdaTest::request(0x0E, 0x7F, 0x00).data(), 9, 0), 12u);
    // Only header and footer: the blocks with nothing to send do not send the header's message again.
    ASSERT_EQ(bridge->sent.size(), 2u);
    EXPECT_EQ(bridge->sent[0].bytes[7], 0x0E);
    EXPECT_EQ(bridge->sent[1].bytes[7], 0x0F);
}

TEST_F(BulkJobs, WithTheDeviceOffNothingIsSentAndNotice42IsShown)
{
    makeEngine(true);
    setDeviceNumber(17);
    EXPECT_EQ(run(3), CMA::JOB::Result_UnknownError);
    EXPECT_EQ(noticeLog, std::vector<unsigned short>{42});
    EXPECT_TRUE(bridge->sent.empty());
    EXPECT_TRUE(executed.empty());
}

} // namespace bulk_jobs_test
