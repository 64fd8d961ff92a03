#pragma once

#include <list>
#include <map>

#include "krvsyssrv_export.h"
#include "stmcsrv/StateMachine.h"

namespace StmcSrv
{

// What the manager keeps per connected machine.
struct _StateControl
{
    unsigned int id = 0;     // from the manager's counter; never 0
    bool critical = false;   // selected Critical for the state that will be left next
    bool check = false;      // selected Check for that state
    bool takesEntry = false; // is sent StateAct_Entry
    bool takesExit = false;  // selected Exit for that state
    bool inCritical = false; // was sent the check with critical set: must get StateAct_FinishCritical
    std::map<unsigned int, unsigned char> selections; // from its registration
};

// StateMachineManager: the server side of the state-machine service.
//
// State machines connect to the manager's port as clients and register their state selections. A change of
// state runs in four phases, each sent to the machines concerned; the manager moves on when all of them have
// answered: check and critical section (target state) -> exit -> entry (the current state becomes the
// target) -> end of the critical sections -> idle. A denial at the check skips exit and entry and keeps the
// state. A reserved change requested while another runs is made after it (a newer reservation replaces an
// older one). A phase that waits longer than "STMCSRV_TIMEOUT_TIME" milliseconds of dispatch time ends as if
// every machine had answered (no time-out without the variable). A client named DebugMachineName gets the
// manager's records.
//
// A manager is itself a state machine: it can register with a higher manager and take part in its changes,
// answering a phase when its own machines have answered it.
//
// The owner makes the manager public under its port name. Threads: no lock; everything runs on the thread
// that dispatches the manager's events, the time-out on the port manager's dispatch loop.
class KRVSYSSRV_EXPORT StateMachineManager : public StateMachineBase
{
public:
    // Time-out settings (milliseconds): not read yet, counter stopped, no time-out.
    static constexpr int timeOutVoid = -1;
    static constexpr int timeOutStop = -2;
    static constexpr int timeOutDisable = -3;
    // Read from "STMCSRV_TIMEOUT_TIME" by the first manager of the process; kept by later ones.
    static int timeOutTime;

    explicit StateMachineManager(EvtSrv::EventPortManager* manager);
    ~StateMachineManager() override;

    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override;
    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* returnHolder) override;
    void receiveDisconnection(const char* clientName, EvtSrv::MemoryHolder* payload) override;
    void finishActiveTerm(int term) override;
    unsigned int registerToManager(const char* managerName, const char* ownName) override;
    unsigned int checkAndCritical(unsigned int state, bool flag) override;
    unsigned int exit(unsigned int state) override;
    unsigned int entry(unsigned int state) override;
    unsigned int finishCritical() override;
    // StateRes_InTransition while a change runs; else the change is started here.
    unsigned int changeState(unsigned int state, bool flag) override;
    // Idle: the change (StateTyp_Void does nothing). Busy: StateRes_InTransition, and the change is reserved.
    unsigned int changeStateReserved(unsigned int state, bool flag) override;
    unsigned int receiveAction(const char* name, unsigned int id, unsigned int action, unsigned int state,
                               bool flag) override;
    // Run whenever the awaited list of a phase becomes empty: starts the next phase or ends the change.
    virtual unsigned int finishChangeStateStep();

    void addInProgressIds(unsigned int id);
    bool removeInProgressIds(unsigned int id);
    void setTimeOut();
    void freeTimeOut();
    unsigned int doFinishChangeState();
    unsigned int doReservedChangeState();

    unsigned int getTargetState() const { return targetState; }
    unsigned int getCurrentAction() const { return currentAction; }
    unsigned int getReservedState() const { return reservedState; }
    bool getReservedFlag() const { return reservedFlag; }
    bool isLeadingTransition() const { return leadingTransition; }
    const std::list<unsigned int>& getInProgressIds() const { return inProgressIds; }
    const std::map<unsigned int, _StateControl>& getMachines() const { return machines; }
    int getTimeOutCounter() const { return timeOutCounter; }

private:
    // One phase: sets the phase fields, sends the action to every machine that takes part and waits for
    // their answers. The fields of a record are read and changed by `prepare`, which answers whether the
    // machine takes part.
    template <class Prepare>
    unsigned int fanOut(unsigned int action, unsigned int state, bool flag, Prepare prepare);
    // The change is over: idle, then the reserved change, if any.
    unsigned int endChange();
    static void setFlags(_StateControl& record, unsigned char selection);
    _StateControl* findRecord(unsigned int id, unsigned int* key);
    const char* clientNameOfId(unsigned int id);

    bool leadingTransition = false;
    bool denied = false;
    unsigned int targetState = StateTyp_Void;
    unsigned int currentAction = StateAct_Void;
    unsigned int reservedState = StateTyp_Void;
    bool reservedFlag = false;
    unsigned int nextMachineId = 1;
    std::list<unsigned int> inProgressIds;
    std::map<unsigned int, _StateControl> machines; // by client index
    int timeOutCounter = timeOutStop;
};

} // namespace StmcSrv
