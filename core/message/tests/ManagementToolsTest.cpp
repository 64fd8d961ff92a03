// The core's management tools: action flags, message-group id, received-MIDI control, device number,
// device states and insertion units.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cma/SystemModel.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/GeneralStateManagementTool.h"
#include "message/InsertionUnitManagementTool.h"
#include "message/ManagementTools.h"
#include "message/TgTables.h"
#include "stmcsrv/StateMachine.h"

namespace management_tools_test
{

namespace
{

// One change request as the manager port received it, without the leading id. The defaulted
// comparison lets a test check a whole list of requests, order included.
struct Request
{
    std::uint32_t state;
    std::uint8_t flag;
    bool operator==(const Request&) const = default;
};

// A state-group manager that records the reserved changes its machine asks for.
class RecordingManager : public EvtSrv::EventPort
{
public:
    using EvtSrv::EventPort::EventPort;
    // Reads the payload in its wire order: a 32-bit id, the 32-bit state and a one-byte flag. The
    // id has to be read to reach the state behind it but is not kept. A failed read is reported,
    // and the request is still recorded with zeros for what could not be read.
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        std::uint32_t id = 0;
        Request request{0, 0};
        EXPECT_EQ(type, 10u);
        EXPECT_TRUE(payload->readU32(id) && payload->readU32(request.state) && payload->readU8(request.flag));
        requests.push_back(request);
        return EvtSrv::EvtRes_Success;
    }
    std::vector<Request> requests;
};

// A machine connected to its own recording manager.
struct FakeMachine
{
    // The port must be public under the name before the machine connects to that name, so the two
    // steps cannot be swapped.
    FakeMachine(EvtSrv::EventPortManager* manager, const char* name)
        : managerPort(manager), machine(manager, nullptr)
    {
        EXPECT_EQ(managerPort.makePublic(name), EvtSrv::EvtRes_Success);
        EXPECT_EQ(machine.connect(name, nullptr, nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    // Declared before the machine, so the port is built first and destroyed last, and the machine
    // does not outlive the port it is connected to.
    RecordingManager managerPort;
    StmcSrv::StateMachine machine;
};

class SystemModelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here makes the framework skip the test body, so no test runs against a
        // model that did not start.
        ASSERT_EQ(system.startAsLocalServer("", false), ModelSrv::ModelRes_Success);
        system.initialize(true);
    }
    void TearDown() override { system.stop(true); }
    // Writes entry 49 of the system's 8-bit array, the one the device tool follows.
    void setDevice(unsigned char number) { (void)system.system.param8.set(number, 49, false); }

    // Must stay above the model, which is constructed with its address and destroyed before it.
    EvtSrv::EventPortManager manager;
    CMA::SystemParameterModel system{&manager, CMA::SystemModelSpec{0, 2, 2, 8, 3}};
};

TEST(GroupIdManagementTool, PushesAndPopsAroundWorkAndKeepsTheIdWhenNothingIsSaved)
{
    CMA::GroupIdManagementTool tool;
    EXPECT_EQ(tool.current(), 38);
    tool.returns();
    EXPECT_EQ(tool.current(), 38);

    // Nested use: 38 is saved when 40 is set, and 40 when 39 is set, so two returns lead back
    // through 40 to 38. A further return finds nothing saved and leaves 38 in place.
    tool.setup(40);
    tool.setup(39);
    EXPECT_TRUE(tool.check(39));
    tool.returns();
    EXPECT_EQ(tool.current(), 40);
    tool.returns();
    EXPECT_EQ(tool.current(), 38);
    EXPECT_EQ(tool.depth(), 0u);
    tool.returns();
    EXPECT_EQ(tool.current(), 38);
}

TEST(ActionStateManagementTool, FlagsAndTheReflectMask)
{
    CMA::ActionStateManagementTool tool(CMA::ActionStatus_Void);
    EXPECT_FALSE(tool.check(CMA::ActionStatus_Execut_Reflect));
    // Clearing a flag that is not set must not disturb the word.
    tool.off(CMA::ActionStatus_Execut_SendTgiBulk);
    EXPECT_EQ(tool.flags(), 0u);

    // Each of the five reflect flags alone counts as a reflect; the others do not.
    const unsigned int reflects[] = {0x004, 0x008, 0x010, 0x020, 0x040};
    for (const unsigned int flag : reflects)
    {
        tool.on(flag);
        EXPECT_TRUE(tool.check(CMA::ActionStatus_Execut_Reflect)) << flag;
        // Cleared before the next round, so a positive reflect check can come from the one flag
        // under test alone.
        tool.off(flag);
    }
    const unsigned int others[] = {0x001, 0x002, 0x080, 0x100};
    for (const unsigned int flag : others)
    {
        // These flags are left on and pile up to 0x183, which shows that no combination met on the
        // way counts as a reflect either. Taking away 0x081 afterwards leaves 0x102.
        tool.on(flag);
        EXPECT_FALSE(tool.check(CMA::ActionStatus_Execut_Reflect)) << flag;
        EXPECT_TRUE(tool.check(flag));
    }
    tool.off(0x001 | 0x080);
    EXPECT_EQ(tool.flags(), 0x102u);
}

TEST(RecevedMidiCtrlManagementTool, PartSetControlStaysBelowThePartCount)
{
    CMA::RecevedMidiCtrlManagementTool tool(16, 0);
    EXPECT_EQ(tool.getBulkCtrlTarget(), 0xFF);
    EXPECT_EQ(tool.getBulkCtrlNumber(), 0xFF);

    struct Step
    {
        unsigned short part;
        unsigned short answer;
        unsigned short after;
    };
    // The setter answers the value held before the call. With 16 parts, 15 is the highest
    // accepted; 16 and 200 are refused, so they answer 5 and leave 5 in place.
    const Step steps[] = {{5, 0, 5}, {5, 5, 5}, {16, 5, 5}, {200, 5, 5}, {15, 5, 15}, {0, 15, 0}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(tool.setPartSetCtrl(s.part), s.answer) << s.part;
        EXPECT_EQ(tool.getPartSetCtrl(), s.after) << s.part;
    }
    tool.setBulkCtrlTarget(3, 4);
    EXPECT_EQ(tool.getBulkCtrlTarget(), 3);
    EXPECT_EQ(tool.getBulkCtrlNumber(), 4);
    tool.clearBulkCtrlTarget();
    EXPECT_EQ(tool.getBulkCtrlTarget(), 0xFF);
}

// The device tool must go before the model it watches; as a local it does, and it unsubscribes itself.
TEST_F(SystemModelFixture, DeviceNumberFollowsParameter49OnceWatched)
{
    CMA::DeviceIdManagementTool tool(&system);
    EXPECT_TRUE(tool.check());
    EXPECT_EQ(tool.get(), 0); // "all" sends nibble 0

    // Changes the model before the tool watches it; the tool still goes by what it held at
    // construction.
    setDevice(17);
    EXPECT_TRUE(tool.check()) << "not watching yet";

    // Starting to watch also takes over the present value, so 17 now makes the check fail without
    // another write to the model.
    tool.watchBegins();
    EXPECT_FALSE(tool.check());
    // A value the tool would not produce here, to show that a failed checkAndGet leaves its output
    // alone.
    unsigned char nibble = 0xAA;
    EXPECT_FALSE(tool.checkAndGet(nibble));
    EXPECT_EQ(nibble, 0xAA);

    setDevice(5);
    ASSERT_TRUE(tool.checkAndGet(nibble));
    EXPECT_EQ(nibble, 5);
    tool.watchBegins(); // a second call subscribes nothing more
    EXPECT_EQ(system.system.param8.getUpdaters()->size(), 1u);
}

TEST(InsertionUnitManagementTool, FirstFitAllotment)
{
    CMA::InsertionUnitManagementTool tool(CMA::tgiEffectInsParamUnitNumber, CMA::tgiEffectInsSwitchUnitNumber,
                                          8, 127);
    unsigned char unit = 0xAA;
    EXPECT_TRUE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 0);
    // A failed search still writes its output: the unit count, 8, which is one past the last valid
    // unit. Callers must go by the return value before using the number.
    EXPECT_FALSE(tool.seekUsed(8, unit));
    EXPECT_EQ(unit, 8);

    tool.use(3, 5);
    EXPECT_TRUE(tool.seekUsed(5, unit));
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(tool.seekPart(3), 5);
    EXPECT_EQ(tool.tgiParameterCode(3), 3);
    EXPECT_EQ(tool.tgiSwitchCode(7), 7);

    // Units 0 to 2 get parts 10 to 12. With unit 3 already taken, the units still free are 4 to 7.
    for (unsigned char u = 0; u < 3; ++u)
        tool.use(u, 10 + u);
    tool.use(7, 5); // a second unit for part 5: the lower one is found
    EXPECT_TRUE(tool.seekUsed(5, unit));
    EXPECT_EQ(unit, 3);
    // 127 is the free mark given to the constructor, so this releases unit 3. The next search
    // returns 3 although 4 to 6 are free as well, because the lowest free unit wins.
    tool.use(3, 127);
    EXPECT_TRUE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 3);

    for (unsigned char u = 0; u < 8; ++u)
        tool.use(u, u);
    EXPECT_FALSE(tool.seekUnUsed(unit));
    EXPECT_EQ(unit, 8);
    EXPECT_EQ(tool.seekPart(20), 0); // entered with part 0

    // With no units the failed search again writes the count, which is 0 here and looks like a
    // valid unit number.
    CMA::InsertionUnitManagementTool none(CMA::tgiEffectInsParamUnitNumber, CMA::tgiEffectInsSwitchUnitNumber,
                                          0, 127);
    EXPECT_FALSE(none.seekUnUsed(unit));
    EXPECT_EQ(unit, 0);
}

TEST(GeneralStateManagementTool, StatesStartAndCompare)
{
    EvtSrv::EventPortManager manager;
    CMA::GeneralStateManagementTool tool(&manager, nullptr, nullptr, nullptr, StmcSrv::StateTyp_GeneralMain);
    EXPECT_EQ(tool.current(), 0x00Bu);
    EXPECT_EQ(tool.masterState(), 0x00Bu);
    EXPECT_EQ(tool.remoteState(), 0x00Bu);
    EXPECT_EQ(tool.audioState(), 0x00Bu);
    EXPECT_EQ(tool.runningState(), 0x00Bu);
    EXPECT_EQ(tool.getCacheState(), 0u);
    EXPECT_FALSE(tool.hasGeneralMachine());
    EXPECT_FALSE(tool.isStateMaster());

    // The general, master and remote states are held separately; changing one of them here does
    // not need the others to change.
    tool.changeState(0x011);
    EXPECT_TRUE(tool.isStateMulti());
    EXPECT_TRUE(tool.compare(0x011));
    EXPECT_FALSE(tool.isStateVoice());
    tool.changeStateMaster(0x06F);
    EXPECT_TRUE(tool.isStateMaster());
    tool.changeStateRemote(0x0D3);
    EXPECT_TRUE(tool.isStateRemote());
}

TEST(GeneralStateManagementTool, WithoutMachinesEveryRequestFailsAndChangesNothing)
{
    EvtSrv::EventPortManager manager;
    CMA::GeneralStateManagementTool tool(&manager, nullptr, nullptr, nullptr, StmcSrv::StateTyp_GeneralMain);
    // With null machines the request has nowhere to go and answers this error code. The cached
    // state stays 0, so a failed master-off request does not leave its general state behind.
    EXPECT_EQ(tool.changeStateVoiceToManager(false), 0x80100000u);
    EXPECT_EQ(tool.changeStateMasterOnToManager(true), 0x80100000u);
    EXPECT_EQ(tool.changeStateRemoteOffToManager(false), 0x80100000u);
    EXPECT_EQ(tool.changeStateMasterOffToManager(StmcSrv::StateTyp_GeneralVoice, false), 0x80100000u);
    EXPECT_EQ(tool.getCacheState(), 0u);
    EXPECT_EQ(tool.current(), StmcSrv::StateTyp_GeneralMain);
}

TEST(GeneralStateManagementTool, RequestsReachTheRightMachine)
{
    EvtSrv::EventPortManager manager;
    FakeMachine general(&manager, "State_General");
    FakeMachine master(&manager, "State_Master");
    FakeMachine remote(&manager, "State_Remote");
    CMA::GeneralStateManagementTool tool(&manager, &general.machine, &master.machine, &remote.machine,
                                         StmcSrv::StateTyp_GeneralMain);

    EXPECT_EQ(tool.changeStateVoiceToManager(true), 0x00100001u);
    (void)tool.changeStatePerformanceToManager(false);
    (void)tool.changeStateMultiToManager(false);
    (void)tool.changeStateDemoToManager(true);
    (void)tool.changeStateToManager(StmcSrv::StateTyp_GeneralMain, false);
    (void)tool.changeStateMasterOnToManager(false);
    (void)tool.changeStateMasterOffToManager(StmcSrv::StateTyp_GeneralMulti, true);
    (void)tool.changeStateRemoteOnToManager(true);
    (void)tool.changeStateRemoteOffToManager(false);

    // The lists are compared without waiting, so a request must have reached its manager by the
    // time the call returns. They also show the order, and that master and remote requests do not
    // go to the general machine.
    EXPECT_EQ(general.managerPort.requests,
              (std::vector<Request>{{0x00D, 1}, {0x00E, 0}, {0x011, 0}, {0x012, 1}, {0x00B, 0}}));
    EXPECT_EQ(master.managerPort.requests, (std::vector<Request>{{0x06F, 0}, {0x06E, 1}}));
    EXPECT_EQ(remote.managerPort.requests, (std::vector<Request>{{0x0D3, 1}, {0x0D2, 0}}));
    // 0x011 is the general state passed along with the master-off request. The message to the
    // master machine carries 0x06E instead, and the later general state stays available through
    // the cache.
    EXPECT_EQ(tool.getCacheState(), 0x011u);
    // A request changes no state by itself.
    EXPECT_EQ(tool.current(), StmcSrv::StateTyp_GeneralMain);
}

} // namespace

} // namespace management_tools_test
