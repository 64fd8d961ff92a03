#pragma once
// Shared constants of the state-machine service: actions, action selections, state types, results, the
// manager port names and the message tables.

#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "krvsyssrv_export.h"

namespace StmcSrv
{

// Actions: the event types of the action events and the codes of the debug records.
inline constexpr unsigned int StateAct_Void = 0; // no action (an idle manager)
inline constexpr unsigned int StateAct_Init = 1; // registration of a machine (request with reply)
inline constexpr unsigned int StateAct_CheckAndCritical =
    2;                                                     // phase 1: may the state be left; critical section
inline constexpr unsigned int StateAct_Entry = 3;          // phase 3: enter the new state
inline constexpr unsigned int StateAct_Exit = 4;           // phase 2: leave the current state
inline constexpr unsigned int StateAct_FinishCritical = 5; // phase 4: leave the critical section
inline constexpr unsigned int StateAct_FinishProgress = 6; // answer: the phase is done
inline constexpr unsigned int StateAct_DenyTransition = 7; // answer: the change is refused
inline constexpr unsigned int StateAct_TimeOut = 8;        // the manager's own time-out
inline constexpr unsigned int StateAct_ChangeState = 9;    // request: change to a state
inline constexpr unsigned int StateAct_ChangeStateReserved = 10; // request: now, or after the running change
inline constexpr unsigned int StateAct_Debug_SendAction = 20;
inline constexpr unsigned int StateAct_Debug_ReceiveAction = 21;
inline constexpr unsigned int StateAct_Debug_Result_DenyChangeState = 22;
inline constexpr unsigned int StateAct_Debug_Result_InChangeState = 23;
inline constexpr unsigned int StateAct_Debug_Result_InChangeStateReserved = 24;
inline constexpr unsigned int StateAct_Debug_CurrentInfo_RegisteredMachine = 25;
inline constexpr unsigned int StateAct_Debug_CurrentInfo_RegisteredToManager = 26;
inline constexpr unsigned int StateAct_Debug_CurrentInfo_CurrentAction = 27;
inline constexpr unsigned int StateAct_Debug_CurrentInfo_WaitToFinishMachine = 28;
inline constexpr unsigned int StateAct_Debug_ChangeInfo_DeregisterMachine = 29;
inline constexpr unsigned int StateAct_Debug_ChangeInfo_RegisterMachine = 30;

// Action selections, given per state by a machine when it registers a state object.
inline constexpr unsigned char StateActSel_Void = 0;
// The machine holds a critical section from the check until the end of a change that leaves the state.
inline constexpr unsigned char StateActSel_Critical = 1;
// The machine is asked before the state is left.
inline constexpr unsigned char StateActSel_Check = 2;
// The machine is told when the state is left.
inline constexpr unsigned char StateActSel_Exit = 4;
inline constexpr unsigned char StateActSel_All = 7;

// States, grouped by hundreds; the values ending in Max close a group, and states private to a machine
// start at StateTyp_LocalMin.
inline constexpr unsigned int StateTyp_Void = 0;
inline constexpr unsigned int StateTyp_Empty = 1;
inline constexpr unsigned int StateTyp_Return = 2;
inline constexpr unsigned int StateTyp_GeneralInit = 10;
inline constexpr unsigned int StateTyp_GeneralMain = 11;
inline constexpr unsigned int StateTyp_GeneralVoice = 13;
inline constexpr unsigned int StateTyp_GeneralPerformance = 14;
inline constexpr unsigned int StateTyp_GeneralSong = 15;
inline constexpr unsigned int StateTyp_GeneralPattern = 16;
inline constexpr unsigned int StateTyp_GeneralMulti = 17;
inline constexpr unsigned int StateTyp_GeneralDemo = 18;
inline constexpr unsigned int StateTyp_GeneralMax = 100;
inline constexpr unsigned int StateTyp_MasterOff = 110;
inline constexpr unsigned int StateTyp_MasterOn = 111;
inline constexpr unsigned int StateTyp_MasterMax = 120;
inline constexpr unsigned int StateTyp_RemoteOff = 210;
inline constexpr unsigned int StateTyp_RemoteOn = 211;
inline constexpr unsigned int StateTyp_RemoteMax = 220;
inline constexpr unsigned int StateTyp_AudioStop = 310;
inline constexpr unsigned int StateTyp_AudioPlay = 311;
inline constexpr unsigned int StateTyp_AudioRecord = 312;
inline constexpr unsigned int StateTyp_AudioMax = 320;
inline constexpr unsigned int StateTyp_RunningStop = 410;
inline constexpr unsigned int StateTyp_RunningPlay = 411;
inline constexpr unsigned int StateTyp_RunningRecord = 412;
inline constexpr unsigned int StateTyp_RunningMax = 420;
inline constexpr unsigned int StateTyp_LocalMin = 1000;

// Results: the event service's common codes, and three of the service's own in the category two above the
// event service's.
inline constexpr unsigned int StateRes_ErrCategory = EvtSrv::EvtRes_ErrCategory + 2;
inline constexpr unsigned int StateRes_Void = EvtSrv::EvtRes_Void;
inline constexpr unsigned int StateRes_Success = EvtSrv::EvtRes_Success;
inline constexpr unsigned int StateRes_UnknownError = EvtSrv::EvtRes_UnknownError;
inline constexpr unsigned int StateRes_DoNothing = EvtSrv::EvtRes_DoNothing;
// The answer will follow later.
inline constexpr unsigned int StateRes_InProgress = EvtSrv::EvtRes_InProgress;
// The change is refused.
inline constexpr unsigned int StateRes_DenyTransition = 0x80000000u | (StateRes_ErrCategory << 16) | 0;
// Another change is running.
inline constexpr unsigned int StateRes_InTransition = 0x80000000u | (StateRes_ErrCategory << 16) | 1;
// The answer was already sent.
inline constexpr unsigned int StateRes_ResumedAlready = 0x80000000u | (StateRes_ErrCategory << 16) | 2;

// No machine id held: the machine is idle.
inline constexpr unsigned int MachineId_Max = EvtSrv::EvtPortIndex_Max;

// The manager ports of the five state groups, and the client name of a debug monitor.
inline constexpr const char* StateMachine_GeneralManager = "State_General";
inline constexpr const char* StateMachine_MasterManager = "State_Master";
inline constexpr const char* StateMachine_RemoteManager = "State_Remote";
inline constexpr const char* StateMachine_AudioManager = "State_Audio";
inline constexpr const char* StateMachine_RunningManager = "State_Running";
inline constexpr const char* DebugMachineName = "DebugMachine";

// The name of a result: the event service's name when it has one, else "DenyTransition", "InTransition" or
// "ResumedAlready", else "".
KRVSYSSRV_EXPORT const char* cvn_get_result_message(unsigned int code);
// The name of an action ("CheckAndCritical", "RegisterMachine"), or "".
KRVSYSSRV_EXPORT const char* cvn_get_action_message(unsigned int action);
// The name of a state without its prefix ("GeneralVoice"), or "".
KRVSYSSRV_EXPORT const char* cvn_get_state_message(unsigned int state);

} // namespace StmcSrv
