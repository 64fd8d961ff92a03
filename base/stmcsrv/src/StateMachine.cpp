#include "stmcsrv/StateMachine.h"

#include <cstdint>

#include "evtsrv/MemoryHolder.h"

namespace StmcSrv
{

namespace
{

constexpr unsigned int actionCapacity = 992;

} // namespace

StateMachineBase::StateMachineBase(EvtSrv::EventPortManager* manager, unsigned int initialState)
    : EvtSrv::EventPort(manager), currentState(initialState)
{
    // Another port's critical section never holds a state machine.
    setSuspendable(false);
}

StateMachineBase::~StateMachineBase() = default;

unsigned int StateMachineBase::changeStateReservedToManager(unsigned int state, bool flag)
{
    return sendActionToManager(machineId, StateAct_ChangeStateReserved, state, flag);
}

unsigned int StateMachineBase::sendActionToManager(unsigned int id, unsigned int action, unsigned int state,
                                                   bool flag)
{
    EvtSrv::MemoryHolder payload(actionCapacity);
    (void)payload.writeU32(id);
    (void)payload.writeU32(state);
    (void)payload.writeU8(flag ? 1 : 0);
    (void)payload.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    return sendServerPort(action, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

StateMachine::StateMachine(EvtSrv::EventPortManager* manager, State* initial)
    : StateMachineBase(manager, StateTyp_Void), currentStateObject(initial)
{
}

StateMachine::~StateMachine() = default;

} // namespace StmcSrv
