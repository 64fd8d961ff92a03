/*
 * Leads changes of state over the registered machines, one phase at a time. A phase method sets
 * the shared phase fields and calls fanOut, which sends the action and lists the awaited ids in
 * inProgressIds; answers, a time-out or a disconnection take ids off, and once the list is empty
 * finishChangeStateStep starts the next phase. In process the answers arrive inside the sends, so
 * several phases can nest in one call and fields must be set before sending. The connection
 * handlers keep the keys of machines equal to the port's client indexes.
 */
#include "stmcsrv/StateMachineManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "evtsrv/MemoryHolder.h"

namespace StmcSrv
{

int StateMachineManager::timeOutTime = StateMachineManager::timeOutVoid;

StateMachineManager::StateMachineManager(EvtSrv::EventPortManager* manager)
    : StateMachineBase(manager, StateTyp_Void)
{
    if (timeOutTime == timeOutVoid)
    {
        // Text that is not a number gives 0, and a phase then times out at the first positive
        // term.
        const char* text = std::getenv("STMCSRV_TIMEOUT_TIME");
        timeOutTime = text ? std::atoi(text) : timeOutDisable;
    }
}

StateMachineManager::~StateMachineManager() = default;

// --- requests ---

unsigned int StateMachineManager::changeState(unsigned int state, bool flag)
{
    if (currentAction != StateAct_Void)
        return StateRes_InTransition;
    // Set before the check, because with no machine to wait for the whole change runs inside that
    // call, and finishChangeStateStep would otherwise answer a higher manager.
    leadingTransition = true;
    return checkAndCritical(state, flag);
}

unsigned int StateMachineManager::changeStateReserved(unsigned int state, bool flag)
{
    unsigned int r;
    if (currentAction == StateAct_Void)
    {
        if (state == StateTyp_Void)
            return StateRes_Success;
        r = changeState(state, flag);
    }
    else
    {
        r = StateRes_InTransition;
    }
    // A newer reservation replaces an older one; reserving StateTyp_Void while busy cancels it.
    if (r == StateRes_InTransition)
    {
        reservedState = state;
        reservedFlag = flag;
    }
    return r;
}

// --- phases ---

void StateMachineManager::setFlags(_StateControl& record, unsigned char selection)
{
    // Replaces these three flags and leaves takesEntry and inCritical as they are. Example:
    // selection 5 is Critical and Exit, so critical and takesExit become true and check false.
    record.critical = (selection & StateActSel_Critical) != 0;
    record.check = (selection & StateActSel_Check) != 0;
    record.takesExit = (selection & StateActSel_Exit) != 0;
}

// Searches by id because the keys of the map shift when clients come and go, while an id stays
// with its record.
_StateControl* StateMachineManager::findRecord(unsigned int id, unsigned int* key)
{
    for (auto& [index, record] : machines)
    {
        if (record.id == id)
        {
            if (key)
                *key = index;
            return &record;
        }
    }
    return nullptr;
}

// Example: machines 1 and 2 take part and answer in process. The list goes 0, then 0 1, back to 0,
// then 0 2, back to 0, and is empty once the placeholder goes, so the next phase starts from here
// instead of from receiveAction.
template <class Prepare>
unsigned int StateMachineManager::fanOut(unsigned int action, unsigned int state, bool flag, Prepare prepare)
{
    // The placeholder (no machine has id 0) keeps answers that arrive inside the sends from completing the
    // phase before every action is out.
    inProgressIds.push_back(0);
    // Records may come and go, and be re-keyed, inside the sends: walk the ids and look each record up again.
    std::vector<unsigned int> ids;
    for (const auto& [index, record] : machines)
        ids.push_back(record.id);
    for (unsigned int id : ids)
    {
        unsigned int index = 0;
        _StateControl* record = findRecord(id, &index);
        if (!record || !prepare(*record))
            continue;
        // Listed before the send, since an answer arriving inside it must find its id.
        inProgressIds.push_back(id);
        // In process the send answers what the machine answered: StateRes_InProgress means it took the action
        // and answers later. Any other failure means it will not answer (or has done so already).
        const unsigned int r = sendActionToMachine(index, id, action, state, flag);
        if (r != StateRes_Success && r != StateRes_InProgress)
            (void)removeInProgressIds(id);
    }
    (void)removeInProgressIds(0);
    if (inProgressIds.empty())
        return finishChangeStateStep();
    setTimeOut();
    return StateRes_InProgress;
}

unsigned int StateMachineManager::checkAndCritical(unsigned int state, bool flag)
{
    targetState = state;
    currentAction = StateAct_CheckAndCritical;
    return fanOut(currentAction, state, flag,
                  [](_StateControl& record)
                  {
                      // Copied because exit overwrites critical with the selection for the new
                      // state, while finishCritical must reach the machines that were sent this
                      // check.
                      record.inCritical = record.critical;
                      return record.critical || record.check;
                  });
}

unsigned int StateMachineManager::exit(unsigned int state)
{
    currentAction = StateAct_Exit;
    return fanOut(currentAction, state, false,
                  [state](_StateControl& record)
                  {
                      // Read before the flags are replaced. Example: a change from 13 to 14, with
                      // 4 (Exit) selected for 13 and 1 (Critical) for 14: the machine is sent this
                      // exit, and afterwards critical is set and takesExit is not. A denied change
                      // skips this phase, so the flags still fit the state that is kept.
                      const bool takesPart = record.takesExit;
                      // From here on the flags describe the new state, the one the next change will leave.
                      setFlags(record, StateActSel_Void);
                      record.takesEntry = true;
                      const auto it = record.selections.find(state);
                      if (it != record.selections.end())
                          setFlags(record, it->second);
                      return takesPart;
                  });
}

unsigned int StateMachineManager::entry(unsigned int state)
{
    // Set before the sends, so a machine that registers during this phase is told the new state.
    currentState = state;
    currentAction = StateAct_Entry;
    return fanOut(currentAction, state, false, [](_StateControl& record) { return record.takesEntry; });
}

unsigned int StateMachineManager::finishCritical()
{
    currentAction = StateAct_FinishCritical;
    return fanOut(currentAction, 0, false, [](_StateControl& record) { return record.inCritical; });
}

unsigned int StateMachineManager::endChange()
{
    // The manager must be idle before the reserved change is tried, because changeStateReserved
    // starts a change only when currentAction is StateAct_Void.
    leadingTransition = false;
    currentAction = StateAct_Void;
    if (reservedState == StateTyp_Void)
        return StateRes_Success;
    return doReservedChangeState();
}

unsigned int StateMachineManager::finishChangeStateStep()
{
    if (leadingTransition)
    {
        // A denial ends the change at once with the end of the critical sections: no exit, no entry.
        if (denied)
        {
            denied = false;
            // Posing as a finished entry makes the switch go to finishCritical; currentState was
            // not touched, so the old state stays.
            currentAction = StateAct_Entry;
        }
        switch (currentAction)
        {
        case StateAct_CheckAndCritical:
            return exit(targetState);
        case StateAct_Exit:
            return entry(targetState);
        case StateAct_Entry:
            return finishCritical();
        case StateAct_FinishCritical:
            return endChange();
        default:
            return StateRes_Success;
        }
    }
    // The phase came from a higher manager: answer it.
    (void)resumeToManager(denied ? StateRes_DenyTransition : StateRes_Success);
    denied = false;
    // Only the end of the critical sections makes the manager idle. Between the earlier phases of
    // a higher manager currentAction stays set, so a local changeState gets StateRes_InTransition.
    if (currentAction == StateAct_FinishCritical)
        (void)endChange();
    // Keeps StateMachineBase::receiveAction from answering a second time when the phase completed
    // inside its call.
    return StateRes_ResumedAlready;
}

unsigned int StateMachineManager::doFinishChangeState()
{
    return endChange();
}

unsigned int StateMachineManager::doReservedChangeState()
{
    const unsigned int state = reservedState;
    // Cleared before the call: endChange would otherwise find the same reservation again and
    // repeat the change, and a reset afterwards could wipe a newer one.
    reservedState = StateTyp_Void;
    return changeStateReserved(state, reservedFlag);
}

void StateMachineManager::addInProgressIds(unsigned int id)
{
    inProgressIds.push_back(id);
}

// Removes one occurrence only, which matters for 0: registerToManager and fanOut can each have a
// placeholder in the list. A result of false means the id was not awaited.
bool StateMachineManager::removeInProgressIds(unsigned int id)
{
    const auto it = std::find(inProgressIds.begin(), inProgressIds.end(), id);
    if (it == inProgressIds.end())
        return false;
    inProgressIds.erase(it);
    return true;
}

void StateMachineManager::setTimeOut()
{
    // With time-outs disabled the counter stays at timeOutStop, which makes finishActiveTerm
    // return at once.
    if (timeOutTime != timeOutDisable)
        timeOutCounter = 0;
}

void StateMachineManager::freeTimeOut()
{
    timeOutCounter = timeOutStop;
}

// --- answers and time-out ---

unsigned int StateMachineManager::receiveAction(const char* name, unsigned int id, unsigned int action,
                                                unsigned int state, bool flag)
{
    sendDebugAction(StateAct_Debug_ReceiveAction, name, action, state, flag);
    switch (action)
    {
    case StateAct_TimeOut:
        inProgressIds.clear();
        freeTimeOut();
        return finishChangeStateStep();
    case StateAct_DenyTransition:
        // One denial is enough, but the phase still waits for the other machines;
        // finishChangeStateStep acts on the flag when the list is empty.
        denied = true;
        [[fallthrough]];
    case StateAct_FinishProgress:
        if (!inProgressIds.empty())
        {
            if (!removeInProgressIds(id))
                return StateRes_Success; // not awaited
            if (!inProgressIds.empty())
                return StateRes_Success;
        }
        freeTimeOut();
        return finishChangeStateStep();
    default:
        // Phases from a higher manager and change requests go this way; the base calls back into
        // this class's phase methods and changeState.
        return StateMachineBase::receiveAction(name, id, action, state, flag);
    }
}

void StateMachineManager::finishActiveTerm(int term)
{
    if (timeOutCounter == timeOutStop)
        return;
    timeOutCounter += term;
    // Reaching the limit exactly is still in time. Example: with a limit of 1000 and terms of 400
    // the counter reads 400, 800, 1200, and the third term ends the phase.
    if (timeOutCounter > timeOutTime)
    {
        freeTimeOut();
        (void)receiveAction("TimeOut", machineId, StateAct_TimeOut, StateTyp_Void, true);
    }
}

// --- registration and clients ---

unsigned int StateMachineManager::receiveMain(const char* senderName, unsigned int type,
                                              EvtSrv::MemoryHolder* request, EvtSrv::MemoryHolder* reply)
{
    if (type != StateAct_Init)
        return StateMachineBase::receiveMain(senderName, type, request, reply);
    if (reply)
    {
        reply->writeU32(currentState);
        reply->writeU32(currentAction);
    }
    const unsigned int index = getClientPortIndex(senderName);
    const auto it = machines.find(index);
    if (index == EvtSrv::EvtPortIndex_Max || it == machines.end())
        return EvtSrv::EvtRes_OutOfIndex;
    _StateControl& record = it->second;
    setFlags(record, StateActSel_Void);
    record.takesEntry = true;

    std::uint32_t count = 0;
    if (!request || !request->readU32(count))
        return StateRes_UnknownError;
    const bool leaving = currentAction == StateAct_CheckAndCritical || currentAction == StateAct_Exit;
    // While a state is being left, the next change will leave targetState. Example: registering
    // during the exit of a change from 13 to 14 takes the flags from the selection for 14.
    const unsigned int leftNext = leaving ? targetState : currentState;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t state = 0;
        std::uint8_t selection = 0;
        if (!request->readU32(state) || !request->readU8(selection))
            return StateRes_UnknownError;
        // A state registered twice keeps its first selection.
        const auto [entry, added] = record.selections.emplace(state, selection);
        if (state == leftNext)
            setFlags(record, entry->second);
    }
    return EvtSrv::EvtRes_Success;
}

unsigned int StateMachineManager::registerToManager(const char* managerName, const char* ownName)
{
    // Local phases started by the registration do not complete inside it.
    inProgressIds.push_back(0);
    const unsigned int r = StateMachineBase::registerToManager(managerName, ownName);
    (void)removeInProgressIds(0);
    return r;
}

const char* StateMachineManager::clientNameOfId(unsigned int id)
{
    unsigned int index = 0;
    return findRecord(id, &index) ? getClientPortName(index) : nullptr;
}

unsigned int StateMachineManager::receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                                    EvtSrv::MemoryHolder* returnHolder)
{
    const unsigned int r = StateMachineBase::receiveConnection(clientName, payload, returnHolder);
    const unsigned int index = getClientPortIndex(clientName);
    if (index == EvtSrv::EvtPortIndex_Max)
        return r;

    // The new client was inserted before the clients from its index on.
    std::vector<unsigned int> above;
    for (const auto& [key, record] : machines)
        if (key >= index)
            above.push_back(key);
    // Moves from the highest key down so that the next key is free. Example: keys 0, 1, 2 and a
    // new client at 1: 2 becomes 3, 1 becomes 2, and 1 is open for the new record.
    for (auto key = above.rbegin(); key != above.rend(); ++key)
    {
        auto node = machines.extract(*key);
        node.key() = *key + 1;
        machines.insert(std::move(node));
    }

    _StateControl record;
    record.id = nextMachineId++;
    if (nextMachineId == 0 || nextMachineId == MachineId_Max)
        nextMachineId = 1; // 0 is the placeholder and MachineId_Max means none
    machines.emplace(index, std::move(record));

    if (std::strcmp(clientName ? clientName : "", DebugMachineName) == 0)
    {
        if (debugPortIndex != EvtSrv::EvtPortIndex_Max)
            return r;
        debugPortIndex = index;
        for (unsigned int k = 0; k < getServerPortsSum(); ++k)
            sendDebugAction(StateAct_Debug_CurrentInfo_RegisteredToManager,
                            std::string(getServerPortName(k)).c_str(), 0, 0, false);
        for (unsigned int k = 0; k < getClientPortsSum(); ++k)
            sendDebugAction(StateAct_Debug_CurrentInfo_RegisteredMachine,
                            std::string(getClientPortName(k)).c_str(), 0, 0, false);
        sendDebugAction(StateAct_Debug_CurrentInfo_CurrentAction, "", currentAction, 0, false);
        // A copy, since answers arriving during the sends can change the list. Ids without a
        // record, such as the placeholder, have no name and are skipped.
        const std::list<unsigned int> awaited = inProgressIds;
        for (unsigned int id : awaited)
            if (const char* name = clientNameOfId(id))
                sendDebugAction(StateAct_Debug_CurrentInfo_WaitToFinishMachine, std::string(name).c_str(), 0,
                                0, false);
    }
    else if (debugPortIndex != EvtSrv::EvtPortIndex_Max)
    {
        // The new client may have been inserted before the monitor and so have moved its index.
        debugPortIndex = getClientPortIndex(DebugMachineName);
        sendDebugAction(StateAct_Debug_ChangeInfo_RegisterMachine, clientName, 0, 0, false);
    }
    return r;
}

void StateMachineManager::receiveDisconnection(const char* clientName, EvtSrv::MemoryHolder* payload)
{
    StateMachineBase::receiveDisconnection(clientName, payload);
    const unsigned int index = getClientPortIndex(clientName);
    const auto it = machines.find(index);
    if (index == EvtSrv::EvtPortIndex_Max || it == machines.end())
        return;
    const unsigned int id = it->second.id;
    // Erased before a next phase can start below, so fanOut does not send to the leaving machine.
    machines.erase(it);

    // A machine that leaves is no longer waited for.
    if (currentAction != StateAct_Void && removeInProgressIds(id) && inProgressIds.empty())
    {
        freeTimeOut();
        (void)finishChangeStateStep();
    }

    if (debugPortIndex != EvtSrv::EvtPortIndex_Max)
    {
        if (index == debugPortIndex)
        {
            debugPortIndex = EvtSrv::EvtPortIndex_Max;
        }
        else
        {
            sendDebugAction(StateAct_Debug_ChangeInfo_DeregisterMachine, clientName, 0, 0, false);
            if (debugPortIndex > index)
                --debugPortIndex; // once the leaving client is gone
        }
    }

    std::vector<unsigned int> above;
    for (const auto& [key, record] : machines)
        if (key > index)
            above.push_back(key);
    // Done last, because the leaving client still holds its index during the sends above. Rising
    // order keeps the lower key free: with 1 gone, 2 becomes 1, then 3 becomes 2.
    for (unsigned int key : above)
    {
        auto node = machines.extract(key);
        node.key() = key - 1;
        machines.insert(std::move(node));
    }
}

} // namespace StmcSrv
