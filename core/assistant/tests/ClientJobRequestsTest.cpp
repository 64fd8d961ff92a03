// A client of the assembled assistant asks for the jobs that only the assembly registers (the master and
// remote stores, the master initialise, the master lock, the size queries and the all-off jobs): each answers
// its own result through the event service, and a job of the job list publishes its success in "Execute".

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/ClientInterface.h"
#include "cma/AdditionalModel.h"
#include "contsrv/Server.h"
#include "stmcsrv/StateTypes.h"

namespace client_job_requests_test
{

namespace
{

constexpr unsigned int success = 0x00100001;

// 8 multis, 4 masters, 8 performances, 8 normal and 2 drum voices, 4 mixing and 4 sample voices,
// 5 waveforms, 4 arpeggios, 4 patterns, 4 songs, 4 remote templates.
std::shared_ptr<void> startContentServer(EvtSrv::EventPortManager& manager)
{
    static std::atomic<int> counter{0};
    const std::string root = "/client-job-requests-test/" + std::to_string(counter.fetch_add(1));
    return std::shared_ptr<ContSrv::Server>(
        ContSrv::startServer<ContSrv::Server>(&manager, 8, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                              (root + "/preset").c_str(), (root + "/user").c_str(), true));
}

class ClientJobRequests : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    // The content server's worker shares the event service: this thread holds its lock while it uses the
    // ports, and lets go before the assistant and the server are taken down.
    ClientJobRequests()
        : CoreTest::CoreFixture(startContentServer), lock(manager.mutex),
          client(std::make_unique<CMA::ModelInterface>(&manager, "Port_ClientJobRequests"))
    {
    }
    ~ClientJobRequests() override { client.reset(); }

    void resetExecute() { (void)assistant->getCoreModel().additional()->dialogResult.param8.set(0, 0, true); }

    std::unique_lock<std::recursive_mutex> lock;
    std::unique_ptr<CMA::ModelInterface> client;
};

} // namespace

TEST_F(ClientJobRequests, EachRegisteredJobAnswersItsResultAndNoneIsUnknown)
{
    // The master store works on the master only while the master is on.
    setState(StmcSrv::StateTyp_GeneralMulti);
    assistant->changeStateMaster(StmcSrv::StateTyp_MasterOn, StmcSrv::StateTyp_GeneralMulti);
    ASSERT_TRUE(assistant->isStateMaster());

    const struct
    {
        const char* name;
        std::function<unsigned int(CMA::ModelInterface&)> request;
        unsigned int result;
        // What "Execute" holds afterwards, having been 0: the job list sets 1 on success; the other lists
        // leave it as it was.
        unsigned char execute;
    } cases[] = {
        {"store master 2, selected", [](CMA::ModelInterface& c) { return c.storeMaster(2, true); }, success,
         1},
        // Sent without a reply: the event's result, and "Execute" shows the job's.
        {"initialise the master", [](CMA::ModelInterface& c) { return c.jobMasterInit(); }, success, 1},
        {"store remote template 1", [](CMA::ModelInterface& c) { return c.storeRemote(1); }, success, 1},
        {"lock the master", [](CMA::ModelInterface& c) { return c.changeLockStateOfMasterModel(true, true); },
         success, 0},
        {"unlock the master",
         [](CMA::ModelInterface& c) { return c.changeLockStateOfMasterModel(false, true); }, success, 0},
        {"system sizes", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x01, nullptr); }, success, 0},
        {"master sizes", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x02, nullptr); }, success, 0},
        {"remote sizes", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x03, nullptr); }, success, 0},
        {"multi sizes", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x04, nullptr); }, success, 0},
        {"voice sizes", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x05, nullptr); }, success, 0},
        {"waveform sizes", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x06, nullptr); }, success,
         0},
        {"insertion switches off", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x60, nullptr); },
         success, 0},
        {"arpeggio switches off", [](CMA::ModelInterface& c) { return c.sendEvent(true, 0x61, nullptr); },
         success, 0},
    };
    for (const auto& c : cases)
    {
        resetExecute();
        EXPECT_EQ(c.request(*client), c.result) << c.name;
        EXPECT_EQ(execute(), c.execute) << c.name;
    }
}

} // namespace client_job_requests_test
