// State machines: requests to the manager, registration, the phases a machine answers, state objects,
// critical sections and the message tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "stmcsrv/StateMachine.h"

namespace state_machine_test
{

namespace
{

using namespace StmcSrv;

// One action as the manager received it. The defaulted comparison lets a test compare the whole
// list of received actions with a literal one.
struct Action
{
    unsigned int type;
    std::uint32_t machineId;
    std::uint32_t state;
    std::uint8_t flag;
    bool operator==(const Action&) const = default;
};

// A manager port that records the actions its machines send, answers registrations with a state and an
// action of its choice, and sends phase actions to its first client.
class RecordingManager : public EvtSrv::EventPort
{
public:
    // Like a real manager, which is a state machine itself, it is never held by a critical section.
    explicit RecordingManager(EvtSrv::EventPortManager* ports) : EvtSrv::EventPort(ports)
    {
        setSuspendable(false);
    }
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        // Registration has its own payload, a count followed by a state and a selection byte for
        // each entry, and it is the one action answered in the reply: first the manager's state,
        // then its current action.
        if (type == StateAct_Init)
        {
            std::uint32_t count = 0;
            EXPECT_TRUE(payload->readU32(count));
            for (std::uint32_t i = 0; i < count; ++i)
            {
                std::uint32_t state = 0;
                std::uint8_t selection = 0;
                EXPECT_TRUE(payload->readU32(state) && payload->readU8(selection));
                registered.push_back({state, selection});
            }
            reply->writeU32(replyState);
            reply->writeU32(replyAction);
            return EvtSrv::EvtRes_Success;
        }
        Action action{type, 0, 0, 0};
        // Every other action carries id, state and flag in this order. If the payload is absent or
        // too short, the test fails, but the action is still recorded with zeros for the fields
        // not read.
        const bool whole = payload != nullptr && payload->readU32(action.machineId) &&
                           payload->readU32(action.state) && payload->readU8(action.flag);
        EXPECT_TRUE(whole);
        actions.push_back(action);
        return EvtSrv::EvtRes_Success;
    }
    // Writes the same three fields that receiveMain reads. Index 0 is the first client, so a test
    // needs a connected machine before it sends. No reply holder is passed, because the machine
    // answers with an action of its own that ends up in the actions list.
    unsigned int send(unsigned int action, unsigned int id, unsigned int state, bool flag)
    {
        EvtSrv::MemoryHolder payload(16);
        payload.writeU32(id);
        payload.writeU32(state);
        payload.writeU8(flag ? 1 : 0);
        return sendClientPort(0, action, &payload, nullptr, EvtSrv::EvtBehave_Void);
    }
    std::vector<Action> actions;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> registered;
    // The defaults are those of an idle manager in no state. A test has to change them before the
    // machine registers, as they are sent within that call.
    std::uint32_t replyState = StateTyp_Void;
    std::uint32_t replyAction = StateAct_Void;
};

using Log = std::vector<std::string>;

// A state object that writes down its calls and answers as it is told.
class Script : public State
{
public:
    Script(Log& log, std::string name) : log(log), name(std::move(name)) {}
    // Makes visible when the machine deletes its objects and in which order.
    ~Script() override { log.push_back(name + " destroyed"); }
    unsigned int checkAndCritical(StateMachine*, unsigned int target) override
    {
        log.push_back(name + " check " + std::to_string(target));
        return checkAnswer;
    }
    unsigned int exit(StateMachine*, unsigned int target) override
    {
        log.push_back(name + " exit " + std::to_string(target));
        return StateRes_Success;
    }
    unsigned int entry(StateMachine*, unsigned int previous) override
    {
        log.push_back(name + " entry from " + std::to_string(previous));
        return entryAnswer;
    }
    // The machine asks its current object for the object of the next state. A state missing from
    // the map gives null, and the machine then takes the object from its own table.
    State* getStateObject(unsigned int state) override
    {
        const auto it = follows.find(state);
        return it != follows.end() ? it->second : nullptr;
    }

    unsigned int checkAnswer = StateRes_Success;
    unsigned int entryAnswer = StateRes_Success;
    // The map owns nothing. An object named here must also be registered with the machine under
    // some state, or nobody would delete it.
    std::map<unsigned int, State*> follows;

private:
    Log& log;
    std::string name;
};

struct EditorEnvironment
{
    EditorEnvironment() { EvtTest::editorEnvironment(env); }
    EvtTest::ScopedEnv env;
};

// A machine with a voice object (state 13, every action) and a performance object (state 14, exit only),
// registered with a recording manager; a plain port beside them shows the critical section.
class StateMachineTest : public ::testing::Test
{
protected:
    // Performance is registered ahead of voice on purpose, so that the order of the table can be
    // told from the order of registration. Joining the manager is left to the tests, as some have
    // to set the reply first or merely connect.
    void SetUp() override
    {
        ASSERT_EQ(manager.makePublic(StateMachine_GeneralManager), EvtSrv::EvtRes_Success);
        voice = new Script(log, "voice");
        performance = new Script(log, "performance");
        EXPECT_TRUE(machine.registerStateObject(StateTyp_GeneralPerformance, performance, StateActSel_Exit));
        EXPECT_TRUE(machine.registerStateObject(StateTyp_GeneralVoice, voice, StateActSel_All));
    }
    std::size_t held() const { return bystander.getHoldCount(); }

    EditorEnvironment environment;
    EvtSrv::EventPortManager ports{EvtSrv::ConBehave_Default};
    RecordingManager manager{&ports};
    EvtSrv::EventPort bystander{&ports};
    // Has to outlive the machine, whose destructor deletes the scripts while they still write
    // their last line here.
    Log log;
    // Plain pointers for steering the answers; the machine owns both objects from their
    // registration on.
    Script* voice = nullptr;
    Script* performance = nullptr;
    StateMachine machine{&ports, nullptr};
};

TEST_F(StateMachineTest, ReservedChangeSendsTheIdleIdTheStateAndTheFlag)
{
    // Merely connects, since requests to the manager need a connection but no registration, and no
    // state is taken over that could blur the result.
    ASSERT_EQ(
        machine.connect(StateMachine_GeneralManager, "machine", nullptr, nullptr, EvtSrv::ConBehave_Void),
        EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.changeStateReservedToManager(StateTyp_GeneralVoice, true), EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.changeStateReservedToManager(StateTyp_MasterOff, false), EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.changeStateToManager(StateTyp_GeneralMulti, false), EvtSrv::EvtRes_Success);
    // Type 10 is the reserved change and 9 the plain one. The id 0xFFFFFFFF is MachineId_Max,
    // which a machine carries while it is not answering an action, and 110 is StateTyp_MasterOff.
    EXPECT_EQ(
        manager.actions,
        (std::vector<Action>{{10, 0xFFFFFFFF, 13, 1}, {10, 0xFFFFFFFF, 110, 0}, {9, 0xFFFFFFFF, 17, 0}}));
    // A request does not move the machine; its state changes when the manager sends an entry.
    EXPECT_EQ(machine.getCurrentState(), StateTyp_Void);
}

TEST(StateMachine, AMachineWithoutAManagerAnswersDoNothing)
{
    EvtSrv::EventPortManager manager;
    StateMachine machine(&manager, nullptr);
    // Nothing is connected, so the request ends at once with a result of its own instead of a send
    // error.
    EXPECT_EQ(machine.changeStateReservedToManager(StateTyp_GeneralMulti, false), EvtSrv::EvtRes_DoNothing);
    EXPECT_EQ(machine.registerToManager(nullptr, "machine"), EvtSrv::EvtRes_InvalidName)
        << "no name given and the machine names no manager";
}

TEST(StateMachine, StateValues)
{
    // The codes are written into payloads as plain numbers, so a shifted enumerator would change
    // what is sent. The groups lie a hundred apart: the master states begin at 110, the remote
    // ones at 210, audio at 310 and running at 410.
    const unsigned int values[][2] = {{StateTyp_Void, 0x000},
                                      {StateTyp_GeneralMain, 0x00B},
                                      {StateTyp_GeneralVoice, 0x00D},
                                      {StateTyp_GeneralPerformance, 0x00E},
                                      {StateTyp_GeneralMulti, 0x011},
                                      {StateTyp_GeneralDemo, 0x012},
                                      {StateTyp_MasterOff, 0x06E},
                                      {StateTyp_MasterOn, 0x06F},
                                      {StateTyp_RemoteOff, 0x0D2},
                                      {StateTyp_RemoteOn, 0x0D3},
                                      {StateTyp_AudioStop, 0x136},
                                      {StateTyp_AudioPlay, 0x137},
                                      {StateTyp_AudioRecord, 0x138},
                                      {StateTyp_RunningStop, 0x19A},
                                      {StateTyp_RunningPlay, 0x19B},
                                      {StateTyp_RunningRecord, 0x19C},
                                      {StateTyp_LocalMin, 1000},
                                      {StateRes_Success, 0x00100001},
                                      {StateRes_UnknownError, 0x80100000},
                                      {StateRes_DoNothing, 0x80100032},
                                      {StateRes_InProgress, 0x80100033},
                                      {StateRes_DenyTransition, 0x80120000},
                                      {StateRes_InTransition, 0x80120001},
                                      {StateRes_ResumedAlready, 0x80120002},
                                      {MachineId_Max, 0xFFFFFFFF}};
    for (const auto& v : values)
        EXPECT_EQ(v[0], v[1]);
}

TEST(StateMachine, MessageTables)
{
    struct Row
    {
        // The lookup is part of the row, so a single loop covers all three functions.
        const char* (*lookup)(unsigned int);
        unsigned int code;
        const char* text;
    };
    // Next to known codes the rows try the gaps and edges: 0x80120003 follows the last result, 11
    // falls between 10 and 20, 31 lies behind the last action, and 12 sits unused just below
    // GeneralVoice.
    const Row rows[] = {
        {cvn_get_result_message, 0x80120001, "InTransition"},
        {cvn_get_result_message, 0x80120000, "DenyTransition"},
        {cvn_get_result_message, 0x80120002, "ResumedAlready"},
        {cvn_get_result_message, 0x80100033, "InProgress"}, // the event service's name
        {cvn_get_result_message, 0x80120003, ""},
        {cvn_get_action_message, 2, "CheckAndCritical"},
        {cvn_get_action_message, 10, "ChangeStateReserved"},
        {cvn_get_action_message, 11, ""},
        {cvn_get_action_message, 24, "InChangeStateReserved"},
        {cvn_get_action_message, 30, "RegisterMachine"},
        {cvn_get_action_message, 31, ""},
        {cvn_get_state_message, 13, "GeneralVoice"},
        {cvn_get_state_message, 420, "RunningMax"},
        {cvn_get_state_message, 1000, ""},
        {cvn_get_state_message, 12, ""},
    };
    // Compares the characters and not the pointers. A null result would fail even where an empty
    // text is expected.
    for (const Row& row : rows)
        EXPECT_STREQ(row.lookup(row.code), row.text) << row.code;
}

TEST_F(StateMachineTest, RegistrationWithAnIdleManagerTakesOverItsState)
{
    // Set before registering, because the machine reads the reply during that call and enters the
    // state named in it.
    manager.replyState = StateTyp_GeneralVoice;
    EXPECT_EQ(machine.registerToManager(StateMachine_GeneralManager, "machine"), EvtSrv::EvtRes_Success);
    // The selections go in ascending state order.
    EXPECT_EQ(manager.registered, (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{13, 7}, {14, 4}}));
    // Voice is selected Check, but a check asks the object of the state being left, and the machine is in
    // none yet: voice is entered and the critical section ended at once.
    EXPECT_EQ(log, Log{"voice entry from 0"});
    EXPECT_EQ(machine.getCurrentState(), StateTyp_GeneralVoice);
    EXPECT_EQ(machine.getCurrentStateObject(), voice);
    EXPECT_FALSE(machine.isSuspended());
    EXPECT_TRUE(manager.actions.empty()) << "the registration itself is not answered";
}

TEST_F(StateMachineTest, RegistrationWhileTheManagerLeavesAStateKeepsTheMachinesOwn)
{
    // Both actions belong to the part of a change in which the old state is being left. Entering
    // voice now would be pointless, so the machine keeps void and waits for the entry that
    // follows.
    for (unsigned int action : {StateAct_CheckAndCritical, StateAct_Exit})
    {
        manager.replyState = StateTyp_GeneralVoice;
        manager.replyAction = action;
        EXPECT_EQ(machine.registerToManager(StateMachine_GeneralManager, "machine"), EvtSrv::EvtRes_Success);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(machine.getCurrentState(), StateTyp_Void);
        // Ends the registration so that the second round can register again under the same name.
        machine.deregisterToManager();
    }
}

TEST_F(StateMachineTest, EveryPhaseIsAnsweredWithTheActionsId)
{
    manager.replyState = StateTyp_GeneralVoice;
    ASSERT_EQ(machine.registerToManager(StateMachine_GeneralManager, "machine"), EvtSrv::EvtRes_Success);
    // Drops the entry into voice that the registration caused.
    log.clear();

    // The id 5 is chosen by the test. The machine keeps it while it works on the action and sends
    // it back with the answer.
    ASSERT_EQ(manager.send(StateAct_CheckAndCritical, 5, StateTyp_GeneralPerformance, false),
              EvtSrv::EvtRes_Success);
    EXPECT_TRUE(machine.isSuspended());
    EXPECT_EQ(held(), 1u) << "the critical section holds the other ports";
    // If the critical section held the manager as well, the manager could not take part in the
    // phases that have to end it.
    EXPECT_EQ(manager.getHoldCount(), 0u);
    ASSERT_EQ(manager.send(StateAct_Exit, 5, StateTyp_GeneralPerformance, false), EvtSrv::EvtRes_Success);
    // The performance object is registered for the exit alone and is entered nonetheless: entry
    // does not depend on the selection.
    ASSERT_EQ(manager.send(StateAct_Entry, 5, StateTyp_GeneralPerformance, false), EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.getCurrentState(), StateTyp_GeneralPerformance);
    EXPECT_EQ(machine.getCurrentStateObject(), performance);
    // The state is 0 here, as the end of a critical section concerns no target.
    ASSERT_EQ(manager.send(StateAct_FinishCritical, 5, 0, false), EvtSrv::EvtRes_Success);
    EXPECT_FALSE(machine.isSuspended());
    EXPECT_EQ(held(), 0u);

    EXPECT_EQ(log, (Log{"voice check 14", "voice exit 14", "performance entry from 13"}));
    const Action done{StateAct_FinishProgress, 5, 0, 0};
    // Four actions sent, four answers received, all of them FinishProgress with id 5 and with
    // state and flag at 0.
    EXPECT_EQ(manager.actions, (std::vector<Action>{done, done, done, done}));
    // After an answer the id returns to MachineId_Max, the mark for no action in work.
    EXPECT_EQ(machine.getMachineId(), MachineId_Max);
}

TEST_F(StateMachineTest, ADeniedCheckAFlaggedCheckAndALaterAnswer)
{
    manager.replyState = StateTyp_GeneralVoice;
    ASSERT_EQ(machine.registerToManager(StateMachine_GeneralManager, "machine"), EvtSrv::EvtRes_Success);
    log.clear();

    // Would deny any check that reaches the object. The flagged check after it must therefore
    // leave no second line in the log.
    voice->checkAnswer = StateRes_DenyTransition;
    manager.send(StateAct_CheckAndCritical, 5, StateTyp_GeneralPerformance, false);
    // The flag skips the state object's check, never the critical section.
    manager.send(StateAct_CheckAndCritical, 6, StateTyp_GeneralPerformance, true);
    EXPECT_TRUE(machine.isSuspended());
    EXPECT_EQ(log, Log{"voice check 14"});

    performance->entryAnswer = StateRes_InProgress;
    // The entry is answered with StateRes_InProgress, so the machine keeps id 7 and sends nothing
    // until it is resumed.
    manager.send(StateAct_Entry, 7, StateTyp_GeneralPerformance, false);
    EXPECT_EQ(machine.getMachineId(), 7u) << "no answer yet";
    // An action a machine does not handle is answered as done.
    manager.actions.clear();
    // Sends the answer that was held back. It uses the stored id 7, which the caller does not have
    // to know, and then clears it.
    EXPECT_EQ(machine.resumeToManager(StateRes_Success), EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.getMachineId(), MachineId_Max);
    manager.send(StateAct_TimeOut, 8, 0, false);

    EXPECT_EQ(manager.actions,
              (std::vector<Action>{{StateAct_FinishProgress, 7, 0, 0}, {StateAct_FinishProgress, 8, 0, 0}}));
}

TEST_F(StateMachineTest, DeniedAndProgressAnswersCarryTheirActions)
{
    ASSERT_EQ(
        machine.connect(StateMachine_GeneralManager, "machine", nullptr, nullptr, EvtSrv::ConBehave_Void),
        EvtSrv::EvtRes_Success);
    // The objects of the fixture stand for 13 and 14. The machine is in neither, so a denial needs
    // an object for void.
    machine.registerStateObject(StateTyp_Void, new Script(log, "void"), StateActSel_Check);
    static_cast<Script*>(machine.getStateTable().at(StateTyp_Void).stateObject)->checkAnswer =
        StateRes_DenyTransition;
    // Entered by hand, since a check asks the current object and the machine has none before its
    // first entry.
    machine.entry(StateTyp_Void);
    manager.send(StateAct_CheckAndCritical, 3, StateTyp_GeneralVoice, false);
    // A denial goes out as an action of its own, DenyTransition, instead of FinishProgress, and
    // carries the id of the check, 3.
    EXPECT_EQ(manager.actions, (std::vector<Action>{{StateAct_DenyTransition, 3, 0, 0}}));
}

TEST_F(StateMachineTest, StateObjectsFollowTheCurrentObjectsChoice)
{
    Script* special = new Script(log, "special");
    voice->follows[StateTyp_GeneralPerformance] = special;
    // Registered for multi so that the machine owns and deletes it; the voice object merely points
    // to it.
    machine.registerStateObject(StateTyp_GeneralMulti, special, StateActSel_Void);
    // The call succeeds although voice already has an object, but the table keeps the old one.
    // Ownership of the special object is not affected, as multi still holds it.
    EXPECT_TRUE(machine.registerStateObject(StateTyp_GeneralVoice, special, StateActSel_Void));
    EXPECT_EQ(machine.getStateTable().at(StateTyp_GeneralVoice).stateObject, voice) << "the first one stays";

    machine.entry(StateTyp_GeneralVoice);
    // The table has the fixture's own object for performance. The choice of the current object,
    // voice, goes before it.
    machine.entry(StateTyp_GeneralPerformance);
    EXPECT_EQ(machine.getCurrentStateObject(), special) << "named by the voice object";
    // A state without an object is entered all the same.
    EXPECT_EQ(machine.entry(StateTyp_GeneralDemo), StateRes_Success);
    EXPECT_EQ(machine.getCurrentState(), StateTyp_GeneralDemo);
    EXPECT_EQ(machine.getCurrentStateObject(), nullptr);

    machine.entry(StateTyp_GeneralVoice);
    // Takes the object out of the table and also clears it as the current one, so that the machine
    // is not left with a pointer to something it no longer owns. A second call finds nothing and
    // returns null.
    EXPECT_EQ(machine.deregisterStateObject(StateTyp_GeneralVoice), voice);
    EXPECT_EQ(machine.getCurrentStateObject(), nullptr);
    EXPECT_EQ(machine.deregisterStateObject(StateTyp_GeneralVoice), nullptr);
    // Deregistering gave the object back to the caller, so the machine's destructor will not
    // delete it.
    delete voice;
}

TEST_F(StateMachineTest, AMachineDestroysItsObjectsInStateOrderAndLeavesItsCriticalSection)
{
    {
        StateMachine other(&ports, nullptr);
        // Registered in the order 14, 13, so that destruction by ascending state can be told from
        // destruction by order of registration.
        other.registerStateObject(StateTyp_GeneralPerformance, new Script(log, "second"), StateActSel_Void);
        other.registerStateObject(StateTyp_GeneralVoice, new Script(log, "first"), StateActSel_Critical);
        other.entry(StateTyp_GeneralVoice);
        // Called directly, without a manager. Voice is selected for the critical section alone, so
        // the section opens without a check by the object.
        other.checkAndCritical(StateTyp_GeneralPerformance, false);
        EXPECT_EQ(held(), 1u);
        // Removes the line of the entry, leaving just what the destructor causes at the end of the
        // block.
        log.clear();
    }
    EXPECT_EQ(log, (Log{"first destroyed", "second destroyed"}));
    // The destructor has to release the other ports; no manager is there to send the end of the
    // critical section.
    EXPECT_EQ(held(), 0u);
}

TEST_F(StateMachineTest, LosingTheManagerEndsTheActionAndTheCriticalSection)
{
    manager.replyState = StateTyp_GeneralVoice;
    ASSERT_EQ(machine.registerToManager(StateMachine_GeneralManager, "machine"), EvtSrv::EvtRes_Success);
    // Leaves the check unanswered, so the manager goes away while id 5 is open and the critical
    // section is running.
    voice->checkAnswer = StateRes_InProgress;
    manager.send(StateAct_CheckAndCritical, 5, StateTyp_GeneralPerformance, false);
    ASSERT_TRUE(machine.isSuspended());
    ASSERT_EQ(machine.getMachineId(), 5u);

    // Takes the manager's name back and thereby cuts the connection. The machine must then give up
    // id 5 and end its critical section by itself, since StateAct_FinishCritical can no longer
    // arrive and the other ports would stay held.
    EXPECT_EQ(manager.makeLocal(), EvtSrv::EvtRes_Success);
    EXPECT_EQ(machine.getMachineId(), MachineId_Max);
    EXPECT_FALSE(machine.isSuspended());
    EXPECT_EQ(held(), 0u);
}

} // namespace

} // namespace state_machine_test
