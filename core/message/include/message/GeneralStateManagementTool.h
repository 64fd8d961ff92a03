#pragma once

#include "cma/cma_export.h"
#include "stmcsrv/StateTypes.h"

namespace EvtSrv
{
class EventPortManager;
}
namespace StmcSrv
{
class StateMachine;
}

namespace CMA
{

// GeneralStateManagementTool: the device's current states (general Main, Voice, Performance, Multi or Demo;
// master on or off; remote, audio and running) and the requests for a change to the outside state machines.
//
// The machines are not owned and may be null; the editor has none, and then every request answers
// StmcSrv::StateRes_UnknownError and changes nothing. The master, remote, audio and running states start at
// GeneralMain's value, which is none of their own states. The cache state is the general state to enter once
// the master has been switched off.
// Threads: no lock; the core's callers serialise their calls.
class CMA_EXPORT GeneralStateManagementTool
{
public:
    GeneralStateManagementTool(EvtSrv::EventPortManager* manager, StmcSrv::StateMachine* general,
                               StmcSrv::StateMachine* master, StmcSrv::StateMachine* remote,
                               unsigned int initialState);
    virtual ~GeneralStateManagementTool();

    // Requests a reserved change of the general machine; the flag is handed on.
    unsigned int changeStateToManager(unsigned int state, bool flag);
    unsigned int changeStateVoiceToManager(bool flag);
    unsigned int changeStatePerformanceToManager(bool flag);
    unsigned int changeStateMultiToManager(bool flag);
    unsigned int changeStateDemoToManager(bool flag);
    unsigned int changeStateMasterOnToManager(bool flag);
    // Remembers the next general state as the cache state, then asks the master machine for MasterOff.
    unsigned int changeStateMasterOffToManager(unsigned int nextGeneralState, bool flag);
    unsigned int changeStateRemoteOnToManager(bool flag);
    unsigned int changeStateRemoteOffToManager(bool flag);

    void setCacheState(unsigned int state) { cacheState_ = state; }
    unsigned int getCacheState() const { return cacheState_; }

    // Record a state; no action.
    void changeState(unsigned int state) { generalState_ = state; }
    void changeStateMaster(unsigned int state) { masterState_ = state; }
    void changeStateRemote(unsigned int state) { remoteState_ = state; }
    void changeStateAudio(unsigned int state) { audioState_ = state; }
    void changeStateRunning(unsigned int state) { runningState_ = state; }

    unsigned int current() const { return generalState_; }
    bool compare(unsigned int state) const { return generalState_ == state; }
    bool isStateVoice() const { return generalState_ == StmcSrv::StateTyp_GeneralVoice; }
    bool isStatePerformance() const { return generalState_ == StmcSrv::StateTyp_GeneralPerformance; }
    bool isStateMulti() const { return generalState_ == StmcSrv::StateTyp_GeneralMulti; }
    bool isStateDemo() const { return generalState_ == StmcSrv::StateTyp_GeneralDemo; }
    bool isStateMaster() const { return masterState_ == StmcSrv::StateTyp_MasterOn; }
    bool isStateRemote() const { return remoteState_ == StmcSrv::StateTyp_RemoteOn; }

    unsigned int masterState() const { return masterState_; }
    unsigned int remoteState() const { return remoteState_; }
    unsigned int audioState() const { return audioState_; }
    unsigned int runningState() const { return runningState_; }

    StmcSrv::StateMachine* generalMachine() const { return general_; }
    StmcSrv::StateMachine* masterMachine() const { return master_; }
    StmcSrv::StateMachine* remoteMachine() const { return remote_; }
    bool hasGeneralMachine() const { return noGeneralMachine_ == 0; }
    bool hasMasterMachine() const { return noMasterMachine_ == 0; }

private:
    static unsigned int request(StmcSrv::StateMachine* machine, unsigned int state, bool flag);

    StmcSrv::StateMachine* general_;
    StmcSrv::StateMachine* master_;
    StmcSrv::StateMachine* remote_;
    unsigned int generalState_;
    unsigned int masterState_ = StmcSrv::StateTyp_GeneralMain;
    unsigned int remoteState_ = StmcSrv::StateTyp_GeneralMain;
    unsigned int audioState_ = StmcSrv::StateTyp_GeneralMain;
    unsigned int runningState_ = StmcSrv::StateTyp_GeneralMain;
    unsigned char noGeneralMachine_;
    unsigned char noMasterMachine_;
    unsigned int cacheState_ = StmcSrv::StateTyp_Void;
};

} // namespace CMA
