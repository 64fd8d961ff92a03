/*
 * Translates result, action and state codes into fixed texts through three constant tables that
 * share one linear search. Action and state lookups go straight to their table, while a result
 * code is offered to the event service first and reaches the local table when that yields no text.
 * A code without a row gives an empty string rather than null, so callers can print the result
 * without a test.
 */
#include "stmcsrv/StateTypes.h"

#include <cstddef>

namespace StmcSrv
{

namespace state_messages
{

struct CodeText
{
    unsigned int code;
    const char* text;
};

constexpr CodeText resMsg[] = {
    {StateRes_DenyTransition, "DenyTransition"},
    {StateRes_InTransition, "InTransition"},
    {StateRes_ResumedAlready, "ResumedAlready"},
};

// The codes jump from 10 to 20. The search compares codes instead of using them as an index, so 11
// to 19 find no row and need no filler entries.
constexpr CodeText actMsg[] = {
    {0, "Void"},
    {1, "Init"},
    {2, "CheckAndCritical"},
    {3, "Entry"},
    {4, "Exit"},
    {5, "FinishCritical"},
    {6, "FinishProgress"},
    {7, "DenyTransition"},
    {8, "TimeOut"},
    {9, "ChangeState"},
    {10, "ChangeStateReserved"},
    {20, "SendAction"},
    {21, "ReceiveAction"},
    {22, "DenyChangeState"},
    {23, "InChangeState"},
    {24, "InChangeStateReserved"},
    {25, "RegisteredMachine"},
    {26, "RegisteredToManager"},
    {27, "CurrentAction"},
    {28, "WaitToFinishMachine"},
    {29, "DeregisterMachine"},
    {30, "RegisterMachine"},
};

constexpr CodeText stateMsg[] = {
    {StateTyp_Void, "Void"},
    {StateTyp_Empty, "Empty"},
    {StateTyp_Return, "Return"},
    {StateTyp_GeneralInit, "GeneralInit"},
    {StateTyp_GeneralMain, "GeneralMain"},
    {StateTyp_GeneralVoice, "GeneralVoice"},
    {StateTyp_GeneralPerformance, "GeneralPerformance"},
    {StateTyp_GeneralSong, "GeneralSong"},
    {StateTyp_GeneralPattern, "GeneralPattern"},
    {StateTyp_GeneralMulti, "GeneralMulti"},
    {StateTyp_GeneralDemo, "GeneralDemo"},
    {StateTyp_GeneralMax, "GeneralMax"},
    {StateTyp_MasterOff, "MasterOff"},
    {StateTyp_MasterOn, "MasterOn"},
    {StateTyp_MasterMax, "MasterMax"},
    {StateTyp_RemoteOff, "RemoteOff"},
    {StateTyp_RemoteOn, "RemoteOn"},
    {StateTyp_RemoteMax, "RemoteMax"},
    {StateTyp_AudioStop, "AudioStop"},
    {StateTyp_AudioPlay, "AudioPlay"},
    {StateTyp_AudioRecord, "AudioRecord"},
    {StateTyp_AudioMax, "AudioMax"},
    {StateTyp_RunningStop, "RunningStop"},
    {StateTyp_RunningPlay, "RunningPlay"},
    {StateTyp_RunningRecord, "RunningRecord"},
    {StateTyp_RunningMax, "RunningMax"},
};

// Pins the row counts: whoever adds or drops a row has to change the number here too, or the build
// stops.
static_assert(sizeof actMsg / sizeof actMsg[0] == 22 && sizeof stateMsg / sizeof stateMsg[0] == 26);

// Taking the table by reference keeps its length in the type, so no end marker or size argument is
// needed. The first matching row wins.
template <std::size_t N> const char* find(const CodeText (&table)[N], unsigned int code, const char* none)
{
    for (const CodeText& row : table)
        if (row.code == code)
            return row.text;
    return none;
}

} // namespace state_messages
using state_messages::actMsg;
using state_messages::find;
using state_messages::resMsg;
using state_messages::stateMsg;

const char* cvn_get_result_message(unsigned int code)
{
    const char* text = EvtSrv::cvn_get_result_message(code);
    if (text && text[0] != '\0')
        return text;
    // If the event service returned an empty text, that same text is handed on; if it returned
    // null, a literal takes its place.
    return find(resMsg, code, text ? text : "");
}

const char* cvn_get_action_message(unsigned int action)
{
    return find(actMsg, action, "");
}

const char* cvn_get_state_message(unsigned int state)
{
    return find(stateMsg, state, "");
}

} // namespace StmcSrv
