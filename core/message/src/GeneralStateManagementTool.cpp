/*
 * Passes requests for a state change to one of three state machines: general, master or remote.
 * Each changeState method picks a machine and a target state and hands both to request(), which
 * answers StateRes_UnknownError for a missing machine and otherwise returns the machine's own
 * result. Leaving the master state takes one step more, since the general state that is to follow
 * is noted in cacheState_ before the machine is asked.
 */
#include "message/GeneralStateManagementTool.h"

#include "stmcsrv/StateMachine.h"

namespace CMA
{

// The machines are kept as plain pointers and are not deleted here, so they must outlive the tool.
// A null machine is accepted; for general and master it is also recorded as a flag of 1.
GeneralStateManagementTool::GeneralStateManagementTool(EvtSrv::EventPortManager*,
                                                       StmcSrv::StateMachine* general,
                                                       StmcSrv::StateMachine* master,
                                                       StmcSrv::StateMachine* remote,
                                                       unsigned int initialState)
    : general_(general), master_(master), remote_(remote), generalState_(initialState),
      noGeneralMachine_(general == nullptr ? 1 : 0), noMasterMachine_(master == nullptr ? 1 : 0)
{
}

GeneralStateManagementTool::~GeneralStateManagementTool() = default;

unsigned int GeneralStateManagementTool::request(StmcSrv::StateMachine* machine, unsigned int state,
                                                 bool flag)
{
    if (machine == nullptr)
        return StmcSrv::StateRes_UnknownError;
    return machine->changeStateReservedToManager(state, flag);
}

unsigned int GeneralStateManagementTool::changeStateToManager(unsigned int state, bool flag)
{
    return request(general_, state, flag);
}

unsigned int GeneralStateManagementTool::changeStateVoiceToManager(bool flag)
{
    return request(general_, StmcSrv::StateTyp_GeneralVoice, flag);
}

unsigned int GeneralStateManagementTool::changeStatePerformanceToManager(bool flag)
{
    return request(general_, StmcSrv::StateTyp_GeneralPerformance, flag);
}

unsigned int GeneralStateManagementTool::changeStateMultiToManager(bool flag)
{
    return request(general_, StmcSrv::StateTyp_GeneralMulti, flag);
}

unsigned int GeneralStateManagementTool::changeStateDemoToManager(bool flag)
{
    return request(general_, StmcSrv::StateTyp_GeneralDemo, flag);
}

unsigned int GeneralStateManagementTool::changeStateMasterOnToManager(bool flag)
{
    return request(master_, StmcSrv::StateTyp_MasterOn, flag);
}

unsigned int GeneralStateManagementTool::changeStateMasterOffToManager(unsigned int nextGeneralState,
                                                                       bool flag)
{
    // Tested here as well as in request(), so that without a master machine cacheState_ keeps its
    // old value.
    if (master_ == nullptr)
        return StmcSrv::StateRes_UnknownError;
    // Stored first, so the value is already in place while the machine handles the change. It
    // stays stored whatever result the machine returns.
    cacheState_ = nextGeneralState;
    return request(master_, StmcSrv::StateTyp_MasterOff, flag);
}

unsigned int GeneralStateManagementTool::changeStateRemoteOnToManager(bool flag)
{
    return request(remote_, StmcSrv::StateTyp_RemoteOn, flag);
}

unsigned int GeneralStateManagementTool::changeStateRemoteOffToManager(bool flag)
{
    return request(remote_, StmcSrv::StateTyp_RemoteOff, flag);
}

} // namespace CMA
