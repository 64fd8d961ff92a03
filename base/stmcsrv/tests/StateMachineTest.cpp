// A state machine's request to its manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "stmcsrv/StateMachine.h"

namespace state_machine_test
{

namespace
{

struct Action
{
    unsigned int type;
    std::uint32_t machineId;
    std::uint32_t state;
    std::uint8_t flag;
    bool operator==(const Action&) const = default;
};

// A manager port that records the actions its machines send.
class RecordingManager : public EvtSrv::EventPort
{
public:
    using EvtSrv::EventPort::EventPort;
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder*) override
    {
        Action action{type, 0, 0, 0};
        const bool whole = payload != nullptr && payload->readU32(action.machineId) &&
                           payload->readU32(action.state) && payload->readU8(action.flag);
        EXPECT_TRUE(whole);
        actions.push_back(action);
        return EvtSrv::EvtRes_Success;
    }
    std::vector<Action> actions;
};

TEST(StateMachine, ReservedChangeSendsTheIdleIdTheStateAndTheFlag)
{
    EvtSrv::EventPortManager manager;
    RecordingManager general(&manager);
    ASSERT_EQ(general.makePublic("State_General"), EvtSrv::EvtRes_Success);
    StmcSrv::StateMachine machine(&manager, nullptr);
    ASSERT_EQ(machine.connect("State_General", "machine", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);

    EXPECT_EQ(machine.changeStateReservedToManager(StmcSrv::StateTyp_GeneralVoice, true),
              EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.changeStateReservedToManager(StmcSrv::StateTyp_MasterOff, false),
              EvtSrv::EvtRes_Success);
    EXPECT_EQ(general.actions, (std::vector<Action>{{10, 0xFFFFFFFF, 13, 1}, {10, 0xFFFFFFFF, 110, 0}}));
    EXPECT_EQ(machine.getCurrentState(), StmcSrv::StateTyp_Void);
}

TEST(StateMachine, AMachineWithoutAManagerAnswersDoNothing)
{
    EvtSrv::EventPortManager manager;
    StmcSrv::StateMachine machine(&manager, nullptr);
    EXPECT_EQ(machine.changeStateReservedToManager(StmcSrv::StateTyp_GeneralMulti, false),
              EvtSrv::EvtRes_DoNothing);
}

TEST(StateMachine, StateValues)
{
    const unsigned int values[][2] = {
        {StmcSrv::StateTyp_Void, 0x000},          {StmcSrv::StateTyp_GeneralMain, 0x00B},
        {StmcSrv::StateTyp_GeneralVoice, 0x00D},  {StmcSrv::StateTyp_GeneralPerformance, 0x00E},
        {StmcSrv::StateTyp_GeneralMulti, 0x011},  {StmcSrv::StateTyp_GeneralDemo, 0x012},
        {StmcSrv::StateTyp_MasterOff, 0x06E},     {StmcSrv::StateTyp_MasterOn, 0x06F},
        {StmcSrv::StateTyp_RemoteOff, 0x0D2},     {StmcSrv::StateTyp_RemoteOn, 0x0D3},
        {StmcSrv::StateTyp_AudioStop, 0x136},     {StmcSrv::StateTyp_AudioPlay, 0x137},
        {StmcSrv::StateTyp_AudioRecord, 0x138},   {StmcSrv::StateTyp_RunningStop, 0x19A},
        {StmcSrv::StateTyp_RunningPlay, 0x19B},   {StmcSrv::StateTyp_RunningRecord, 0x19C},
        {StmcSrv::StateRes_Success, 0x00100001},  {StmcSrv::StateRes_UnknownError, 0x80100000},
        {StmcSrv::StateRes_DoNothing, 0x80100032}};
    for (const auto& v : values)
        EXPECT_EQ(v[0], v[1]);
}

} // namespace

} // namespace state_machine_test
