#pragma once
// Shared constants of the state-machine service: state types, results and the request actions.

#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"

namespace StmcSrv
{

// States, grouped by hundreds (general, master, remote, audio, running).
inline constexpr unsigned int StateTyp_Void = 0;
inline constexpr unsigned int StateTyp_GeneralMain = 11;
inline constexpr unsigned int StateTyp_GeneralVoice = 13;
inline constexpr unsigned int StateTyp_GeneralPerformance = 14;
inline constexpr unsigned int StateTyp_GeneralMulti = 17;
inline constexpr unsigned int StateTyp_GeneralDemo = 18;
inline constexpr unsigned int StateTyp_MasterOff = 110;
inline constexpr unsigned int StateTyp_MasterOn = 111;
inline constexpr unsigned int StateTyp_RemoteOff = 210;
inline constexpr unsigned int StateTyp_RemoteOn = 211;
inline constexpr unsigned int StateTyp_AudioStop = 310;
inline constexpr unsigned int StateTyp_AudioPlay = 311;
inline constexpr unsigned int StateTyp_AudioRecord = 312;
inline constexpr unsigned int StateTyp_RunningStop = 410;
inline constexpr unsigned int StateTyp_RunningPlay = 411;
inline constexpr unsigned int StateTyp_RunningRecord = 412;

// Results: the event service's own codes.
inline constexpr unsigned int StateRes_Void = EvtSrv::EvtRes_Void;
inline constexpr unsigned int StateRes_Success = EvtSrv::EvtRes_Success;
inline constexpr unsigned int StateRes_UnknownError = EvtSrv::EvtRes_UnknownError;
inline constexpr unsigned int StateRes_DoNothing = EvtSrv::EvtRes_DoNothing;

// The request a machine sends its manager for a reserved change (the event type of the action event).
inline constexpr unsigned int StateAct_ChangeStateReserved = 10;

// No machine id held: the machine is idle.
inline constexpr unsigned int MachineId_Max = EvtSrv::EvtPortIndex_Max;

} // namespace StmcSrv
