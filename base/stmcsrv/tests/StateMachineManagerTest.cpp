// The state-machine manager: changes in phases with machines in the same process, denials, reserved
// changes, the time-out, machines that come and go, the debug monitor and a manager led from above.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "stmcsrv/StateMachineManager.h"

namespace state_machine_manager_test
{

namespace
{

using namespace StmcSrv;
using Log = std::vector<std::string>;

// A state object that writes down its calls, with the machine's name, and answers as it is told.
class Script : public State
{
public:
    // The log is kept by reference, so it has to outlive the state object and with it the machine
    // that owns the object.
    Script(Log& log, std::string name) : log(log), name(std::move(name)) {}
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
        return StateRes_Success;
    }
    // Null leaves the choice of the next state's object to the machine's own table.
    State* getStateObject(unsigned int) override { return nullptr; }

    // Tests change this between calls: StateRes_InProgress keeps the phase open until the machine
    // calls resumeToManager, StateRes_DenyTransition makes the manager drop the change.
    unsigned int checkAnswer = StateRes_Success;

private:
    Log& log;
    std::string name;
};

// A machine with one object per state it knows; each object writes "<machine> <call> <state>".
class Machine : public StateMachine
{
public:
    Machine(EvtSrv::EventPortManager* ports, Log& log, std::string name)
        : StateMachine(ports, nullptr), log(log), name(std::move(name))
    {
    }
    Script& add(unsigned int state, unsigned char selection)
    {
        // The machine takes the object over and deletes it in its own destructor, so the returned
        // reference is good no longer than the machine lives.
        auto* script = new Script(log, name);
        registerStateObject(state, script, selection);
        return *script;
    }
    // State objects have to be added before this call, because the registration sends the manager
    // the selections found in the table at that moment.
    unsigned int join() { return registerToManager(StateMachine_GeneralManager, name.c_str()); }
    const char* getManagerName() override { return StateMachine_GeneralManager; }

private:
    Log& log;
    std::string name;
};

// A debug monitor: a machine (it answers the phases it is sent like any other) that writes down the
// manager's debug records: "<code> <action> <name>".
class Monitor : public StateMachine
{
public:
    explicit Monitor(EvtSrv::EventPortManager* ports) : StateMachine(ports, nullptr) {}
    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        // Phase actions have codes below the debug records, which start at 20. They must still
        // reach the base class, since it sends the answer the manager waits for.
        if (type < StateAct_Debug_SendAction)
            return StateMachine::receiveMain(sender, type, payload, reply);
        std::uint32_t action = 0;
        std::uint32_t state = 0;
        std::uint8_t flag = 0;
        std::string name;
        // The fields are read in the order action, state, flag, name, and the chain stops at the
        // first one that is missing. State and flag are read just to get to the name; they do not
        // go into the record.
        EXPECT_TRUE(payload->readU32(action) && payload->readU32(state) && payload->readU8(flag) &&
                    payload->readText(name));
        records.push_back(std::to_string(type) + " " + std::to_string(action) + " " + name);
        return EvtSrv::EvtRes_Success;
    }
    std::vector<std::string> records;
};

// Sets the manager's time-out for one test, as the first manager of a process reads it.
class TimeOutSetting
{
public:
    // The old time is saved before the body overwrites it. The body then sets the variable and
    // marks the cached time as void, so that the next manager constructed reads the environment
    // again instead of keeping an earlier test's value.
    explicit TimeOutSetting(const char* value) : saved(StateMachineManager::timeOutTime)
    {
        env.set("STMCSRV_TIMEOUT_TIME", value);
        StateMachineManager::timeOutTime = StateMachineManager::timeOutVoid;
    }
    // The time is a static that every manager in the process shares, so without this step later
    // tests would run with the time-out of this one.
    ~TimeOutSetting() { StateMachineManager::timeOutTime = saved; }

private:
    EvtTest::ScopedEnv env;
    int saved;
};

struct EditorEnvironment
{
    EditorEnvironment() { EvtTest::editorEnvironment(env); }
    EvtTest::ScopedEnv env;
};

constexpr unsigned int Voice = StateTyp_GeneralVoice;             // 13
constexpr unsigned int Performance = StateTyp_GeneralPerformance; // 14
constexpr unsigned int Multi = StateTyp_GeneralMulti;             // 17

// A general manager with two machines: "a" takes part in everything in voice and performance, "b" only
// enters states. A plain port beside them shows the critical sections.
class ManagerTest : public ::testing::Test
{
protected:
    // The order counts: the manager needs its public name before a machine can find it, and the
    // objects must be in the tables before the machines join. The first change brings both
    // machines into voice, and clearing the log afterwards leaves each test with nothing but its
    // own calls.
    void SetUp() override
    {
        ASSERT_EQ(manager->makePublic(StateMachine_GeneralManager), EvtSrv::EvtRes_Success);
        a->add(Voice, StateActSel_All);
        a->add(Performance, StateActSel_All);
        b->add(Voice, StateActSel_Void);
        b->add(Performance, StateActSel_Void);
        b->add(Multi, StateActSel_Void);
        ASSERT_EQ(a->join(), EvtSrv::EvtRes_Success);
        ASSERT_EQ(b->join(), EvtSrv::EvtRes_Success);
        ASSERT_EQ(manager->changeState(Voice, false), StateRes_Success);
        log.clear();
    }

    // Members are built from top to bottom, so the environment and the time-out are settled before
    // the manager further down is constructed and reads them.
    EditorEnvironment environment;
    TimeOutSetting timeOut{nullptr};
    EvtSrv::EventPortManager ports{EvtSrv::ConBehave_Default};
    // Belongs to no machine. Its hold count is 1 while some machine keeps a critical section open
    // and 0 otherwise.
    EvtSrv::EventPort bystander{&ports};
    // Stands before the machines so that it is destroyed after them, as their state objects hold a
    // reference to it.
    Log log;
    std::unique_ptr<StateMachineManager> manager = std::make_unique<StateMachineManager>(&ports);
    std::unique_ptr<Machine> a = std::make_unique<Machine>(&ports, log, "a");
    std::unique_ptr<Machine> b = std::make_unique<Machine>(&ports, log, "b");
};

// With no machine registered there is no answer to wait for, so changeState runs through all
// phases itself and returns success instead of StateRes_InProgress.
TEST(StateMachineManager, AChangeWithoutMachinesCompletesInsideTheRequest)
{
    EditorEnvironment environment;
    TimeOutSetting timeOut(nullptr);
    EvtSrv::EventPortManager ports(EvtSrv::ConBehave_Default);
    StateMachineManager manager(&ports);
    // A null setting leaves the time-out disabled, which is what the fixture relies on too.
    EXPECT_EQ(StateMachineManager::timeOutTime, StateMachineManager::timeOutDisable);
    EXPECT_EQ(manager.changeState(Multi, false), StateRes_Success);
    EXPECT_EQ(manager.getCurrentState(), Multi);
    EXPECT_EQ(manager.getCurrentAction(), StateAct_Void);
    // On an idle manager a reservation of void succeeds and leaves the state alone; during a
    // change the same call cancels what was reserved.
    EXPECT_EQ(manager.changeStateReserved(StateTyp_Void, false), StateRes_Success);
    EXPECT_EQ(manager.getCurrentState(), Multi);
}

TEST_F(ManagerTest, AChangeRunsCheckExitEntryAndTheEndOfTheCriticalSection)
{
    EXPECT_EQ(a->getCurrentState(), Voice) << "the first change";
    EXPECT_EQ(b->getCurrentState(), Voice);

    EXPECT_EQ(manager->changeState(Performance, false), StateRes_Success);
    // Machine a selected every action in voice, so it is checked and left; b selected none and
    // shows up at entry alone. Check and exit are given the target, 14, while entry is given the
    // state the machine comes from, 13.
    EXPECT_EQ(log, (Log{"a check 14", "a exit 14", "a entry from 13", "b entry from 13"}));
    EXPECT_EQ(manager->getCurrentState(), Performance);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_Void);
    EXPECT_EQ(a->getCurrentState(), Performance);
    EXPECT_EQ(b->getCurrentState(), Performance);
    EXPECT_FALSE(a->isSuspended()) << "the critical section ended";
    EXPECT_EQ(bystander.getHoldCount(), 0u);
    // The counter rests at timeOutStop whenever no phase is being timed.
    EXPECT_EQ(manager->getTimeOutCounter(), StateMachineManager::timeOutStop);
}

TEST_F(ManagerTest, ADeniedCheckSkipsExitAndEntryAndKeepsTheState)
{
    // A check asks the object of the state being left, so the answer has to be set on the voice
    // object and not on the performance object.
    auto& voice = static_cast<Script&>(*a->getStateTable().at(Voice).stateObject);
    voice.checkAnswer = StateRes_DenyTransition;
    // The denial arrives while changeState is still running, and the call returns success all the
    // same. A caller learns of the refusal from the current state, not from this result.
    EXPECT_EQ(manager->changeState(Performance, false), StateRes_Success);
    EXPECT_EQ(log, Log{"a check 14"});
    EXPECT_EQ(manager->getCurrentState(), Voice);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_Void);
    EXPECT_EQ(a->getCurrentState(), Voice);
    EXPECT_FALSE(a->isSuspended()) << "the machine in critical section got its end";
    EXPECT_EQ(bystander.getHoldCount(), 0u);

    // A machine's own request is refused the same way; the machine sees only the send result.
    log.clear();
    EXPECT_EQ(b->changeStateToManager(Performance, false), EvtSrv::EvtRes_Success);
    EXPECT_EQ(manager->getCurrentState(), Voice);
    // The same request now goes through, so the two denials left nothing behind that would block a
    // later change.
    voice.checkAnswer = StateRes_Success;
    EXPECT_EQ(b->changeStateToManager(Performance, false), EvtSrv::EvtRes_Success);
    EXPECT_EQ(manager->getCurrentState(), Performance);
}

TEST_F(ManagerTest, AReservedChangeWaitsForTheRunningOneAndTheNewestReservationWins)
{
    auto& voice = static_cast<Script&>(*a->getStateTable().at(Voice).stateObject);
    // With this answer the check stays open, and the manager waits in StateAct_CheckAndCritical
    // until a calls resumeToManager.
    voice.checkAnswer = StateRes_InProgress;
    EXPECT_EQ(manager->changeState(Performance, false), StateRes_InProgress);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_CheckAndCritical);
    EXPECT_TRUE(a->isSuspended());
    EXPECT_EQ(bystander.getHoldCount(), 1u);

    EXPECT_EQ(manager->changeState(Multi, false), StateRes_InTransition);
    // The result is the same StateRes_InTransition that the plain change got, yet here the state
    // is stored. Each further reservation replaces the one before: first multi, then demo, then
    // multi again from b.
    EXPECT_EQ(manager->changeStateReserved(Multi, false), StateRes_InTransition);
    EXPECT_EQ(manager->changeStateReserved(StateTyp_GeneralDemo, true), StateRes_InTransition);
    EXPECT_EQ(manager->getReservedState(), StateTyp_GeneralDemo);
    // A machine's request gets the send's result, which in process is what the manager answered.
    EXPECT_EQ(b->changeStateReservedToManager(Multi, false), StateRes_InTransition);
    EXPECT_EQ(manager->getReservedState(), Multi);

    log.clear();
    // One call finishes both changes. The voice object would still answer StateRes_InProgress, but
    // the check for the reserved change goes to the performance object, which answers success, so
    // nothing stops the second run.
    EXPECT_EQ(a->resumeToManager(StateRes_Success), EvtSrv::EvtRes_Success);
    // The running change ends, then the reserved one runs: performance is not selected by b, so only a
    // leaves it.
    EXPECT_EQ(log, (Log{"a exit 14", "a entry from 13", "b entry from 13", "a check 17", "a exit 17",
                        "b entry from 14"}));
    EXPECT_EQ(manager->getCurrentState(), Multi);
    EXPECT_EQ(manager->getReservedState(), StateTyp_Void);
    // Machine a has no object for multi, which is why its entry leaves no line in the log, but its
    // state moves to 17 nevertheless.
    EXPECT_EQ(a->getCurrentState(), Multi);
    EXPECT_EQ(bystander.getHoldCount(), 0u);
}

TEST_F(ManagerTest, ReservingVoidWhileBusyCancelsTheReservation)
{
    auto& voice = static_cast<Script&>(*a->getStateTable().at(Voice).stateObject);
    voice.checkAnswer = StateRes_InProgress;
    manager->changeState(Performance, false);
    manager->changeStateReserved(Multi, false);
    // Void takes the place of the reserved multi. The result is StateRes_InTransition as for other
    // reservations during a change, and once performance is reached nothing follows.
    EXPECT_EQ(manager->changeStateReserved(StateTyp_Void, false), StateRes_InTransition);
    a->resumeToManager(StateRes_Success);
    EXPECT_EQ(manager->getCurrentState(), Performance);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_Void);
}

TEST(StateMachineManager, AnUnansweredPhaseEndsInTheSixthCycleOf100With500)
{
    EditorEnvironment environment;
    TimeOutSetting timeOut("500");
    EvtSrv::EventPortManager ports(EvtSrv::ConBehave_Default);
    StateMachineManager manager(&ports);
    EXPECT_EQ(StateMachineManager::timeOutTime, 500);
    ASSERT_EQ(manager.makePublic(StateMachine_GeneralManager), EvtSrv::EvtRes_Success);
    Log log;
    Machine silent(&ports, log, "silent");
    // The manager is still in StateTyp_Void when the first change begins, so the object that has
    // to stall the check is the one registered for that state.
    silent.add(StateTyp_Void, StateActSel_Check).checkAnswer = StateRes_InProgress;
    ASSERT_EQ(silent.join(), EvtSrv::EvtRes_Success);

    ASSERT_EQ(manager.changeState(Voice, false), StateRes_InProgress);
    for (int cycle = 1; cycle <= 5; ++cycle)
    {
        // Each term adds its 100 to the counter. After the fifth it stands at 500, equal to the
        // limit, and the phase is still open; reaching the limit is not enough, and the sixth term
        // ends the wait.
        ports.finishActiveTerm(100);
        EXPECT_EQ(manager.getCurrentAction(), StateAct_CheckAndCritical) << cycle;
        EXPECT_EQ(manager.getTimeOutCounter(), cycle * 100);
    }
    ports.finishActiveTerm(100);
    EXPECT_EQ(manager.getCurrentAction(), StateAct_Void);
    // The time-out does not cancel the change. The manager carries on without the missing answer
    // and arrives in voice.
    EXPECT_EQ(manager.getCurrentState(), Voice);
    EXPECT_EQ(manager.getTimeOutCounter(), StateMachineManager::timeOutStop);
    // The answer that comes too late changes nothing.
    (void)silent.resumeToManager(StateRes_Success);
    EXPECT_EQ(manager.getCurrentState(), Voice);
    EXPECT_EQ(manager.getCurrentAction(), StateAct_Void);
}

TEST_F(ManagerTest, WithoutATimeOutAnUnansweredPhaseHoldsOn)
{
    static_cast<Script&>(*a->getStateTable().at(Voice).stateObject).checkAnswer = StateRes_InProgress;
    manager->changeState(Performance, false);
    // Fifty terms of 1000 would be far beyond the limit of 500 used above. With the time-out
    // disabled the counter does not even start and stays at timeOutStop.
    for (int cycle = 0; cycle < 50; ++cycle)
        ports.finishActiveTerm(1000);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_CheckAndCritical);
    EXPECT_EQ(manager->getTimeOutCounter(), StateMachineManager::timeOutStop);
}

TEST_F(ManagerTest, AMachineThatLeavesIsNoLongerAwaited)
{
    static_cast<Script&>(*a->getStateTable().at(Voice).stateObject).checkAnswer = StateRes_InProgress;
    manager->changeState(Performance, false);
    // Machine b selected no check in voice, so a is the one machine awaited.
    ASSERT_EQ(manager->getInProgressIds().size(), 1u);
    // Leaving counts like an answer. As a was the last machine awaited, the remaining phases run
    // inside this call with b alone, and the change reaches performance.
    EXPECT_EQ(a->deregisterToManager(), EvtSrv::EvtRes_Success);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_Void);
    EXPECT_EQ(manager->getCurrentState(), Performance);
    EXPECT_EQ(b->getCurrentState(), Performance);
    EXPECT_EQ(bystander.getHoldCount(), 0u) << "the leaving machine ended its critical section";
}

TEST_F(ManagerTest, RecordsFollowTheClientListWhenAMachineInTheMiddleLeaves)
{
    Machine c(&ports, log, "c");
    c.add(Performance, StateActSel_Exit);
    ASSERT_EQ(c.join(), EvtSrv::EvtRes_Success);
    ASSERT_EQ(manager->getMachines().size(), 3u);
    // The clients stand in the order a, b, c, so c has index 2 here. When b goes, c moves to index
    // 1, and its id has to move along or later answers would be matched with the wrong machine.
    const unsigned int idOfC = manager->getMachines().at(2).id;
    // Destroying the machine is enough to end its connection and remove its record; no explicit
    // deregistration is needed.
    b.reset();
    ASSERT_EQ(manager->getMachines().size(), 2u);
    EXPECT_EQ(manager->getMachines().at(1).id, idOfC);

    manager->changeState(Performance, false);
    manager->changeState(Multi, false);
    // There is no voice object in c, so it misses the first check and exit. In performance it
    // selected the exit alone, hence "c exit 17" without a check. Nobody logs the entry into
    // multi, as b was the one with an object for it.
    EXPECT_EQ(log, (Log{"a check 14", "a exit 14", "a entry from 13", "c entry from 13", "a check 17",
                        "a exit 17", "c exit 17"}));
}

TEST_F(ManagerTest, ARegistrationFromANameThatIsNoClientIsRefusedAfterTheReply)
{
    EvtSrv::MemoryHolder request(16);
    request.writeU32(0);
    // Writing the count moved the position behind it. The manager reads from the current position,
    // so it is set back to the first byte after the header.
    request.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    EvtSrv::MemoryHolder reply(16);
    // The manager writes state and action into the reply before it looks for the sender among its
    // clients, so the reply can be read below although the call fails.
    EXPECT_EQ(manager->receiveMain("stranger", StateAct_Init, &request, &reply), EvtSrv::EvtRes_OutOfIndex);
    reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    std::uint32_t state = 0;
    // Starts at a value other than StateAct_Void, so that the comparison below proves the action
    // was really read from the reply.
    std::uint32_t action = 9;
    EXPECT_TRUE(reply.readU32(state) && reply.readU32(action));
    EXPECT_EQ(state, Voice);
    EXPECT_EQ(action, StateAct_Void);
}

TEST_F(ManagerTest, AMachineRegisteringDuringACheckKeepsItsStateAndJoinsTheNextPhase)
{
    static_cast<Script&>(*a->getStateTable().at(Voice).stateObject).checkAnswer = StateRes_InProgress;
    manager->changeState(Performance, false);
    Machine late(&ports, log, "late");
    late.add(Voice, StateActSel_Exit);
    late.add(Performance, StateActSel_Void);
    ASSERT_EQ(late.join(), EvtSrv::EvtRes_Success);
    // The manager is about to leave voice, so the newcomer is not put into it and stays in void.
    EXPECT_EQ(late.getCurrentState(), StateTyp_Void);
    log.clear();
    a->resumeToManager(StateRes_Success);
    // The exit selected for voice has no effect, because late was never in voice. It joins at the
    // entry, and the previous state it is given is its own, 0, where the others get 13.
    EXPECT_EQ(log, (Log{"a exit 14", "a entry from 13", "b entry from 13", "late entry from 0"}));
    EXPECT_EQ(late.getCurrentState(), Performance);
}

TEST_F(ManagerTest, ADebugMonitorLearnsTheStateAndFollowsTheChanges)
{
    static_cast<Script&>(*a->getStateTable().at(Voice).stateObject).checkAnswer = StateRes_InProgress;
    Machine c(&ports, log, "c");
    // A second stalled check keeps the phase open after a has answered, so that the records of
    // both steps can be told apart.
    c.add(Voice, StateActSel_Check).checkAnswer = StateRes_InProgress;
    ASSERT_EQ(c.join(), EvtSrv::EvtRes_Success);
    manager->changeState(Performance, false);
    ASSERT_EQ(manager->getInProgressIds().size(), 2u);

    Monitor monitor(&ports);
    // Connecting under DebugMachineName is what makes this port the monitor; it does not register
    // as a machine with states.
    ASSERT_EQ(monitor.connect(StateMachine_GeneralManager, DebugMachineName, nullptr, nullptr,
                              EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    // A new monitor first gets the present situation: 25 for each client including itself, 27 with
    // the running action 2, CheckAndCritical, and 28 for each machine still awaited. Machine b is
    // missing from the last group because it was not asked for a check.
    EXPECT_EQ(monitor.records, (std::vector<std::string>{"25 0 a", "25 0 b", "25 0 c", "25 0 DebugMachine",
                                                         "27 2 ", "28 0 a", "28 0 c"}));
    EXPECT_EQ(manager->getDebugPortIndex(), 3u);

    monitor.records.clear();
    {
        // Connects without registering. Code 30 reports its arrival, and its destruction at the
        // end of the block brings 29.
        Machine d(&ports, log, "d");
        ASSERT_EQ(d.connect(StateMachine_GeneralManager, "d", nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    EXPECT_EQ(monitor.records, (std::vector<std::string>{"30 0 d", "29 0 d"}));
    monitor.records.clear();
    b.reset();
    EXPECT_EQ(manager->getDebugPortIndex(), 2u) << "the monitor moved down with the client list";

    monitor.records.clear();
    // Machine c still owes its answer, so the phase stays open. The first record is the receipt of
    // action 6, FinishProgress, from a; the exit goes out after c has answered as well.
    a->resumeToManager(StateRes_Success);
    ASSERT_FALSE(monitor.records.empty());
    EXPECT_EQ(monitor.records.front(), "21 6 a") << "the answer received";
    c.resumeToManager(StateRes_Success);
    EXPECT_NE(std::find(monitor.records.begin(), monitor.records.end(), "20 4 a"), monitor.records.end())
        << "the exit sent";

    EXPECT_EQ(monitor.disconnect(nullptr, nullptr), EvtSrv::EvtRes_Success);
    // This index stands for having no monitor.
    EXPECT_EQ(manager->getDebugPortIndex(), EvtSrv::EvtPortIndex_Max);
}

// A manager of a subgroup registers with the general manager as one machine and answers each phase only
// when its own machines have answered it.
TEST_F(ManagerTest, AManagerLedFromAboveAnswersWhenItsMachinesHave)
{
    StateMachineManager sub(&ports);
    ASSERT_EQ(sub.makePublic("State_Sub"), EvtSrv::EvtRes_Success);
    // A null object is accepted. The entry serves to carry the selections for voice, so that the
    // general manager sends the subgroup its checks and exits, although there is no object of its
    // own to call.
    sub.registerStateObject(Voice, nullptr, StateActSel_All);
    ASSERT_EQ(sub.registerToManager(StateMachine_GeneralManager, "sub"), EvtSrv::EvtRes_Success);
    EXPECT_EQ(sub.getCurrentState(), Voice) << "taken over from the general manager";
    Machine inner(&ports, log, "inner");
    auto& innerVoice = inner.add(Voice, StateActSel_All);
    inner.add(Performance, StateActSel_Void);
    // The subgroup has taken over voice by now, so the inner machine is put into voice through it
    // and both levels start from the same state.
    ASSERT_EQ(inner.registerToManager("State_Sub", "inner"), EvtSrv::EvtRes_Success);
    EXPECT_EQ(inner.getCurrentState(), Voice);
    log.clear();

    static_cast<Script&>(*a->getStateTable().at(Voice).stateObject).checkAnswer = StateRes_InProgress;
    innerVoice.checkAnswer = StateRes_InProgress;
    EXPECT_EQ(manager->changeState(Performance, false), StateRes_InProgress);
    // The check went on to the inner machine, whose open answer keeps the subgroup's own answer
    // back.
    EXPECT_EQ(sub.getCurrentAction(), StateAct_CheckAndCritical);
    // The change was started by the manager above and not by a request to the subgroup itself.
    EXPECT_FALSE(sub.isLeadingTransition());
    EXPECT_EQ(manager->getInProgressIds().size(), 2u) << "a and the subgroup";

    a->resumeToManager(StateRes_Success);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_CheckAndCritical) << "the subgroup has not answered";
    // The inner answer completes the check of the subgroup, which then answers the general
    // manager. That was the last id awaited there, so all remaining phases run within this call.
    inner.resumeToManager(StateRes_Success);
    EXPECT_EQ(manager->getCurrentAction(), StateAct_Void);
    EXPECT_EQ(manager->getCurrentState(), Performance);
    EXPECT_EQ(sub.getCurrentState(), Performance);
    EXPECT_EQ(sub.getCurrentAction(), StateAct_Void);
    EXPECT_EQ(inner.getCurrentState(), Performance);
    // The subgroup is the third client, so each phase reaches a and b before inner. No phase
    // begins before the previous one is finished on both levels.
    EXPECT_EQ(log, (Log{"a check 14", "inner check 14", "a exit 14", "inner exit 14", "a entry from 13",
                        "b entry from 13", "inner entry from 13"}));
}

} // namespace

} // namespace state_machine_manager_test
