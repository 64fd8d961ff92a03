/*
 * Turns an EvtRes result code into a short readable name by searching one constant table of code
 * and name pairs.
 */
#include "evtsrv/EvtResult.h"

#include <iterator>

namespace EvtSrv
{

namespace evt_result
{

struct ResultName
{
    unsigned int code;
    const char* name;
};

// Rows are found by code and not by position, so their order is free; were a code listed twice,
// the first row would win.
constexpr ResultName kResultNames[] = {
    {EvtRes_Void, "Void"},
    {EvtRes_Success, "Success"},
    {EvtRes_UnknownError, "UnknownError"},
    {EvtRes_CanNotConnect, "CanNotConnect"},
    {EvtRes_DenyConnect, "DenyConnect"},
    {EvtRes_AlreadyConnected, "AlreadyConnected"},
    {EvtRes_AlreadyDisconnected, "AlreadyDisconnected"},
    {EvtRes_AlreadyPublic, "AlreadyPublic"},
    {EvtRes_AlreadyLocal, "AlreadyLocal"},
    {EvtRes_LpcPortError, "LpcPortError"},
    {EvtRes_ThreadPortError, "ThreadPortError"},
    {EvtRes_IpcPortError, "IpcPortError"},
    {EvtRes_NetworkPortError, "NetworkPortError"},
    {EvtRes_CgcpPortError, "CgcpPortError"},
    {EvtRes_TimeOut, "TimeOut"},
    {EvtRes_OutOfIndex, "OutOfIndex"},
    {EvtRes_InvalidName, "InvalidName"},
    {EvtRes_DoNothing, "DoNothing"},
    {EvtRes_InProgress, "InProgress"},
    {EvtRes_Suspend, "Suspend"},
    {EvtRes_Discard, "Discard"},
    {EvtRes_Delay, "Delay"},
    {EvtRes_Retry, "Retry"},
    {EvtRes_DiscardReturn, "DiscardReturn"},
    {EvtRes_ContinuousReceive, "ContinuousReceive"},
    {EvtRes_Terminated, "Terminated"},
};

} // namespace evt_result
using evt_result::kResultNames;
using evt_result::ResultName;

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed. A code without a row gives an empty string, not null.
const char* cvn_get_result_message(unsigned int code)
{
    for (const ResultName& row : kResultNames)
    {
        if (row.code == code)
            return row.name;
    }
    return "";
}

} // namespace EvtSrv
