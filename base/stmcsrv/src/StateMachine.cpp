/*
 * Implements the client side of the state-machine service: a machine announces its states to a
 * manager, receives the phases of a change as events and answers them. An event goes from
 * receiveMain, which unpacks it, to receiveAction, which calls the virtual phase method and
 * answers through resumeToManager unless the phase is still running or already answered. machineId
 * carries the id of the handled phase into that answer. StateMachine hands the phases to its
 * current state object. The suspended flag marks a critical section, begun in suspendOther and
 * ended by resume.
 */
#include "stmcsrv/StateMachine.h"

#include <string>

#include "evtsrv/MemoryHolder.h"

namespace StmcSrv
{

namespace state_machine
{

constexpr unsigned int PayloadCapacity = 992;

// receiveMain reads the fields back in this order and with these widths, so both must change
// together.
void writeAction(EvtSrv::MemoryHolder& payload, unsigned int id, unsigned int state, bool flag)
{
    payload.writeU32(id);
    payload.writeU32(state);
    payload.writeU8(flag ? 1 : 0);
}

} // namespace state_machine
using state_machine::PayloadCapacity;
using state_machine::writeAction;

State::~State() = default;

// --- StateMachineBase ---

StateMachineBase::StateMachineBase(EvtSrv::EventPortManager* manager, unsigned int initialState)
    : EvtSrv::EventPort(manager), currentState(initialState)
{
    // Another port's critical section never holds a state machine.
    setSuspendable(false);
}

// The table owns the registered objects and each entry is deleted once, so an object may be
// registered under one state only. The final resume ends a critical section that is still held.
StateMachineBase::~StateMachineBase()
{
    for (auto& [state, info] : stateTable)
        delete info.stateObject;
    stateTable.clear();
    resume();
}

const char* StateMachineBase::getServerPortName()
{
    return getManagerName();
}

const char* StateMachineBase::getManagerName()
{
    return "";
}

// The default keeps the number. receiveAction passes true for a requested change and false for a
// phase, so an override can map the two differently.
unsigned int StateMachineBase::convertState(unsigned int state, bool)
{
    return state;
}

unsigned int StateMachineBase::changeState(unsigned int, bool)
{
    return StateRes_DoNothing;
}

unsigned int StateMachineBase::changeStateReserved(unsigned int, bool)
{
    return StateRes_DoNothing;
}

// No StateAct_FinishCritical can arrive from a server that is gone, so the critical section is
// ended here; otherwise the other ports would stay suspended.
void StateMachineBase::notifyDisconnectionFromServer(const char* serverName, EvtSrv::MemoryHolder* payload)
{
    EvtSrv::EventPort::notifyDisconnectionFromServer(serverName, payload);
    machineId = MachineId_Max;
    resume();
}

// Sends the state table as a count followed by pairs of state and selection, then catches up with
// the manager by calling the phase methods directly, without receiveAction and its answer.
unsigned int StateMachineBase::registerToManager(const char* managerName, const char* ownName)
{
    unsigned int r = connect(managerName, ownName, nullptr, nullptr, EvtSrv::ConBehave_Void);
    if (r != StateRes_Success)
        return r;

    EvtSrv::MemoryHolder request(PayloadCapacity);
    EvtSrv::MemoryHolder reply(PayloadCapacity);
    request.writeU32(static_cast<std::uint32_t>(stateTable.size()));
    for (const auto& [state, info] : stateTable)
    {
        request.writeU32(state);
        request.writeU8(info.selection);
    }
    r = sendServerPort(StateAct_Init, &request, &reply, EvtSrv::EvtBehave_Void);

    std::uint32_t managerState = 0;
    std::uint32_t managerAction = 0;
    reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    if (!reply.readU32(managerState) || !reply.readU32(managerAction))
        return r;
    // An idle manager, or one past the leaving phases: the machine takes over its state. Otherwise it keeps
    // its own and follows from the next phase it is sent.
    if (managerAction != StateAct_Void && managerAction != StateAct_Entry &&
        managerAction != StateAct_FinishCritical)
        return r;
    const auto it = stateTable.find(managerState);
    // Example: an idle manager in state 13 and a selection of 6 (Check and Exit) for it. 6 & 3 is
    // 2, so the check runs, entry(13) follows, and 6 & 1 is 0, so there is no critical section to
    // finish.
    const unsigned char selection = it != stateTable.end() ? it->second.selection : StateActSel_Void;
    unsigned int checked = StateRes_Success;
    if (selection & (StateActSel_Critical | StateActSel_Check))
        checked = checkAndCritical(convertState(managerState, false), false);
    if (checked != StateRes_DenyTransition)
        (void)entry(convertState(managerState, false));
    if (selection & StateActSel_Critical)
        (void)finishCritical();
    return r;
}

unsigned int StateMachineBase::deregisterToManager()
{
    resume();
    return disconnect(nullptr, nullptr);
}

// Hands the object back to the caller, who then owns it, since the destructor deletes just what is
// still in the table. An unknown state gives nullptr.
State* StateMachineBase::deregisterStateObject(unsigned int state)
{
    const auto it = stateTable.find(state);
    if (it == stateTable.end())
        return nullptr;
    State* object = it->second.stateObject;
    stateTable.erase(it);
    return object;
}

// emplace leaves an existing entry alone, so a state keeps its first object and selection until
// deregisterStateObject removes them.
bool StateMachineBase::registerStateObject(unsigned int state, State* object, unsigned char selection)
{
    stateTable.emplace(state, _StateInfo{object, selection});
    return true;
}

unsigned int StateMachineBase::changeStateToManager(unsigned int state, bool flag)
{
    return sendActionToManager(machineId, StateAct_ChangeState, state, flag);
}

unsigned int StateMachineBase::changeStateReservedToManager(unsigned int state, bool flag)
{
    return sendActionToManager(machineId, StateAct_ChangeStateReserved, state, flag);
}

// Takes the id and resets machineId before sending, because in process the manager may send the
// next phase inside this call; receiveAction then stores a new id, which a later reset would wipe.
// Every result except StateRes_DenyTransition, errors included, is reported as
// StateAct_FinishProgress.
unsigned int StateMachineBase::resumeToManager(unsigned int result)
{
    const unsigned int id = machineId;
    machineId = MachineId_Max;
    const unsigned int answer =
        result == StateRes_DenyTransition ? StateAct_DenyTransition : StateAct_FinishProgress;
    return sendActionToManager(id, answer, 0, false);
}

unsigned int StateMachineBase::sendActionToManager(unsigned int id, unsigned int action, unsigned int state,
                                                   bool flag)
{
    EvtSrv::MemoryHolder payload(PayloadCapacity);
    writeAction(payload, id, state, flag);
    return sendServerPort(action, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

unsigned int StateMachineBase::sendActionToMachine(unsigned int clientIndex, unsigned int id,
                                                   unsigned int action, unsigned int state, bool flag)
{
    // The client may be gone when the send returns (an in-process answer runs inside it).
    const std::string client = getClientPortName(clientIndex);
    EvtSrv::MemoryHolder payload(PayloadCapacity);
    writeAction(payload, id, state, flag);
    const unsigned int r = sendClientPort(clientIndex, action, &payload, nullptr, EvtSrv::EvtBehave_Void);
    sendDebugAction(StateAct_Debug_SendAction, client.c_str(), action, state, flag);
    return r;
}

void StateMachineBase::sendDebugAction(unsigned int debugAction, const char* name, unsigned int action,
                                       unsigned int state, bool flag)
{
    if (debugPortIndex == EvtSrv::EvtPortIndex_Max)
        return;
    EvtSrv::MemoryHolder record(PayloadCapacity);
    record.writeU32(action);
    record.writeU32(state);
    record.writeU8(flag ? 1 : 0);
    record.writeText(name ? name : "");
    (void)sendClientPort(debugPortIndex, debugAction, &record, nullptr, EvtSrv::EvtBehave_Void);
}

// Looks at the selection for currentState, the state about to be left, not for the target. A state
// missing from the table gives neither a check nor a new critical section.
void StateMachineBase::suspendOther(bool& check)
{
    check = false;
    const auto it = stateTable.find(currentState);
    if (it != stateTable.end())
    {
        if (it->second.selection & StateActSel_Critical)
            suspended = true;
        if (it->second.selection & StateActSel_Check)
            check = true;
    }
    if (suspended)
        EvtSrv::EventPort::suspendOther();
}

// Acts only while this machine holds a critical section, so the destructor, a disconnection and
// finishCritical can each call it without pairing the calls.
void StateMachineBase::resume()
{
    if (!suspended)
        return;
    EvtSrv::EventPort::resume();
    suspended = false;
}

unsigned int StateMachineBase::receiveMain(const char* senderName, unsigned int type,
                                           EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder*)
{
    std::uint32_t id = 0;
    std::uint32_t state = 0;
    std::uint8_t flag = 0;
    if (!payload || !payload->readU32(id) || !payload->readU32(state) || !payload->readU8(flag))
        return StateRes_UnknownError;
    return receiveAction(senderName, id, type, state, flag != 0);
}

unsigned int StateMachineBase::receiveAction(const char* name, unsigned int id, unsigned int action,
                                             unsigned int state, bool flag)
{
    // Kept for resumeToManager, which may run long after this method has returned
    // StateRes_InProgress.
    machineId = id;
    unsigned int r = StateRes_DoNothing;
    switch (action)
    {
    case StateAct_CheckAndCritical:
        r = checkAndCritical(convertState(state, false), flag);
        break;
    case StateAct_Entry:
        r = entry(convertState(state, false));
        break;
    case StateAct_Exit:
        r = exit(convertState(state, false));
        break;
    case StateAct_FinishCritical:
        r = finishCritical();
        break;
    case StateAct_ChangeState:
    case StateAct_ChangeStateReserved:
    {
        const bool reserved = action == StateAct_ChangeStateReserved;
        r = reserved ? changeStateReserved(convertState(state, true), flag)
                     : changeState(convertState(state, true), flag);
        if (r == StateRes_DenyTransition)
            sendDebugAction(StateAct_Debug_Result_DenyChangeState, name, action, state, flag);
        else if (r == StateRes_InTransition)
            sendDebugAction(reserved ? StateAct_Debug_Result_InChangeStateReserved
                                     : StateAct_Debug_Result_InChangeState,
                            name, action, state, flag);
        // A request is not answered.
        return r;
    }
    default:
        break;
    }
    // StateRes_InProgress leaves the answer to a later resumeToManager, and
    // StateRes_ResumedAlready means it was sent. Any other result, StateRes_DoNothing included, is
    // answered at once so that the manager does not keep waiting.
    if (r == StateRes_InProgress || r == StateRes_ResumedAlready)
        return r;
    (void)resumeToManager(r);
    return r;
}

// --- StateMachine ---

StateMachine::StateMachine(EvtSrv::EventPortManager* manager, State* initial)
    : StateMachineBase(manager, StateTyp_Void), currentStateObject(initial)
{
}

StateMachine::~StateMachine() = default;

// Clears the current object too, because the caller may delete what it gets back and the next
// phase would then use a dangling pointer.
State* StateMachine::deregisterStateObject(unsigned int state)
{
    State* object = StateMachineBase::deregisterStateObject(state);
    if (object && object == currentStateObject)
        currentStateObject = nullptr;
    return object;
}

unsigned int StateMachine::checkAndCritical(unsigned int target, bool flag)
{
    bool check = false;
    suspendOther(check);
    // The flag skips the state object's check, never the critical section.
    if (check && !flag && currentStateObject)
        return currentStateObject->checkAndCritical(this, target);
    return StateRes_Success;
}

unsigned int StateMachine::exit(unsigned int target)
{
    return currentStateObject ? currentStateObject->exit(this, target) : StateRes_Success;
}

// The current object is asked first for the object of the new state, then the table. Both current
// fields change before the object's entry runs, so code in it already sees the new state and gets
// the old one as argument. Without an object the state number still changes and the phase
// succeeds.
unsigned int StateMachine::entry(unsigned int state)
{
    State* object = getStateObject(state, currentStateObject);
    currentStateObject = object;
    const unsigned int previous = currentState;
    currentState = state;
    return object ? object->entry(this, previous) : StateRes_Success;
}

unsigned int StateMachine::finishCritical()
{
    resume();
    return StateRes_Success;
}

State* StateMachine::getStateObject(unsigned int state, State* current)
{
    if (current)
        if (State* named = current->getStateObject(state))
            return named;
    const auto it = stateTable.find(state);
    return it != stateTable.end() ? it->second.stateObject : nullptr;
}

} // namespace StmcSrv
