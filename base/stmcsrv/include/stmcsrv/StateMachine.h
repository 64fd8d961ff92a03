#pragma once

#include "evtsrv/EventPort.h"
#include "krvsyssrv_export.h"
#include "stmcsrv/StateTypes.h"

namespace StmcSrv
{

class State;

// StateMachineBase: a component's state machine, an event port that is a client of its state group's
// manager port. A machine asks its manager for a change of state; the manager drives the change.
//
// A request only delivers the action event: its result is the event service's send result (EvtRes_DoNothing
// when the machine is connected to no manager), not the manager's decision.
// Action event payload: u32 machine id, u32 state, u8 flag, each in its own 4-byte cell.
// Threads: no lock; the machine is used by the thread that dispatches its port's events.
class KRVSYSSRV_EXPORT StateMachineBase : public EvtSrv::EventPort
{
public:
    StateMachineBase(EvtSrv::EventPortManager* manager, unsigned int initialState);
    ~StateMachineBase() override;

    // Asks for a change to the state, now or after the change that is running.
    unsigned int changeStateReservedToManager(unsigned int state, bool flag);
    // Builds an action event and sends it to the manager this machine is connected to.
    unsigned int sendActionToManager(unsigned int id, unsigned int action, unsigned int state, bool flag);

    unsigned int getCurrentState() const { return currentState; }
    unsigned int getMachineId() const { return machineId; }

protected:
    unsigned int currentState;
    unsigned int machineId = MachineId_Max;
};

// StateMachine: the machine that keeps one state object per state.
class KRVSYSSRV_EXPORT StateMachine : public StateMachineBase
{
public:
    StateMachine(EvtSrv::EventPortManager* manager, State* initial);
    ~StateMachine() override;

protected:
    State* currentStateObject;
};

} // namespace StmcSrv
