#pragma once

#include <map>

#include "evtsrv/EventPort.h"
#include "krvsyssrv_export.h"
#include "stmcsrv/StateTypes.h"

namespace StmcSrv
{

class StateMachine;

// State: one state of a StateMachine, asked before the state is left, told when it is left and entered.
// Answers are StateRes_* codes: StateRes_DenyTransition refuses a change at the check, StateRes_InProgress
// says the machine will answer later with resumeToManager.
class KRVSYSSRV_EXPORT State
{
public:
    virtual ~State();
    virtual unsigned int checkAndCritical(StateMachine* machine, unsigned int target) = 0;
    virtual unsigned int exit(StateMachine* machine, unsigned int target) = 0;
    virtual unsigned int entry(StateMachine* machine, unsigned int previous) = 0;
    // The object that stands for a following state, or null for none.
    virtual State* getStateObject(unsigned int state) = 0;
};

// A registered state object and the actions its machine takes part in while the state is current.
struct _StateInfo
{
    State* stateObject;      // owned by the machine
    unsigned char selection; // StateActSel_* bits
};

// StateMachineBase: a component's state machine, an event port that registers as a client with the manager
// port of its state group (StateMachineManager). The manager drives a change of state in phases (check and
// critical section, exit, entry, end of critical section); the machine answers each phase it takes part in,
// at once or later with resumeToManager.
//
// A request (changeStateToManager, changeStateReservedToManager) only delivers the action event: its result
// is the event service's send result (EvtRes_DoNothing without a manager), not the manager's decision. While
// its current state is selected Critical the machine holds the other ports of its port manager (its critical
// section); state machines themselves are never held.
//
// Action event payload: u32 machine id, u32 state, u8 flag, each in its own 4-byte slot. Registration
// request: u32 count, then the state ids and selections in ascending order; reply: the manager's state and
// action. Debug record: u32 action, u32 state, u8 flag, then the name as a text.
//
// Ownership: the machine owns its registered state objects. Threads: no lock; the fields are used by the
// thread that dispatches the port's events.
class KRVSYSSRV_EXPORT StateMachineBase : public EvtSrv::EventPort
{
public:
    StateMachineBase(EvtSrv::EventPortManager* manager, unsigned int initialState);
    ~StateMachineBase() override;

    using EvtSrv::EventPort::getServerPortName;
    // The manager's name (getManagerName).
    const char* getServerPortName() override;
    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override;
    void notifyDisconnectionFromServer(const char* serverName, EvtSrv::MemoryHolder* payload) override;

    // Connects to the manager (a null name means getManagerName) and registers the state selections; when the
    // manager is idle or past the leaving phases, the machine takes over its state. Answers the result of the
    // registration send, or of the failed connect.
    virtual unsigned int registerToManager(const char* managerName, const char* ownName);
    // Takes the object of the state out of the table; the caller owns it again. Null when none.
    virtual State* deregisterStateObject(unsigned int state);
    virtual unsigned int checkAndCritical(unsigned int state, bool flag) = 0;
    virtual unsigned int exit(unsigned int state) = 0;
    virtual unsigned int entry(unsigned int state) = 0;
    virtual unsigned int finishCritical() = 0;
    // Requests that reach this machine: StateRes_DoNothing here; a manager carries them out.
    virtual unsigned int changeState(unsigned int state, bool flag);
    virtual unsigned int changeStateReserved(unsigned int state, bool flag);
    // Maps between shared and local state values (request: a change request, else a phase); the identity.
    virtual unsigned int convertState(unsigned int state, bool request);
    // The name of the manager port; "" here.
    virtual const char* getManagerName();
    virtual unsigned int receiveAction(const char* name, unsigned int id, unsigned int action,
                                       unsigned int state, bool flag);

    unsigned int deregisterToManager();
    // Keeps the first object of a state: a second registration changes nothing. Always true.
    bool registerStateObject(unsigned int state, State* object, unsigned char selection);
    unsigned int changeStateToManager(unsigned int state, bool flag);
    unsigned int changeStateReservedToManager(unsigned int state, bool flag);
    // Answers the action being handled: StateAct_DenyTransition for StateRes_DenyTransition, else
    // StateAct_FinishProgress; the machine is idle afterwards.
    unsigned int resumeToManager(unsigned int result);
    unsigned int sendActionToManager(unsigned int id, unsigned int action, unsigned int state, bool flag);
    unsigned int sendActionToMachine(unsigned int clientIndex, unsigned int id, unsigned int action,
                                     unsigned int state, bool flag);
    void sendDebugAction(unsigned int debugAction, const char* name, unsigned int action, unsigned int state,
                         bool flag);
    // Enters the critical section when the current state is selected Critical; check tells whether the state
    // is selected Check.
    void suspendOther(bool& check);
    // Leaves the critical section.
    void resume();

    unsigned int getCurrentState() const { return currentState; }
    unsigned int getMachineId() const { return machineId; }
    unsigned int getDebugPortIndex() const { return debugPortIndex; }
    bool isSuspended() const { return suspended; }
    const std::map<unsigned int, _StateInfo>& getStateTable() const { return stateTable; }

protected:
    unsigned int currentState;
    unsigned int machineId = MachineId_Max;
    unsigned int debugPortIndex = EvtSrv::EvtPortIndex_Max;
    std::map<unsigned int, _StateInfo> stateTable;
    bool suspended = false;
};

// StateMachine: the machine that keeps one state object per state and calls the current one on check, exit
// and entry. A state without an object is entered all the same; its checks and exits succeed.
class KRVSYSSRV_EXPORT StateMachine : public StateMachineBase
{
public:
    StateMachine(EvtSrv::EventPortManager* manager, State* initial);
    ~StateMachine() override;

    State* deregisterStateObject(unsigned int state) override;
    unsigned int checkAndCritical(unsigned int target, bool flag) override;
    unsigned int exit(unsigned int target) override;
    unsigned int entry(unsigned int state) override;
    unsigned int finishCritical() override;
    // The object the current one names for the state, else the registered one, else null.
    virtual State* getStateObject(unsigned int state, State* current);

    State* getCurrentStateObject() const { return currentStateObject; }

protected:
    // Not owned unless also registered.
    State* currentStateObject;
};

} // namespace StmcSrv
