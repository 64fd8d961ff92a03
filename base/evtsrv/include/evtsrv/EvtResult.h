#pragma once

// Result codes of the event service.
//
// Every operation of the event service answers an unsigned 32-bit code: bit 31 set means failure,
// bits 16-23 carry the service's category (0x10 here) and the low 16 bits the number. The codes from
// EvtRes_DoNothing on are protocol answers as much as errors: a held receiver answers EvtRes_Suspend,
// a sender whose synchronous event was not taken at once gets EvtRes_Retry.

#include "krvsyssrv_export.h"

namespace EvtSrv
{

inline constexpr unsigned int EvtRes_ErrCategory = 0x10;

inline constexpr unsigned int EvtRes_Void = 0x00100000;
inline constexpr unsigned int EvtRes_Success = 0x00100001;
inline constexpr unsigned int EvtRes_UnknownError = 0x80100000;
inline constexpr unsigned int EvtRes_CanNotConnect = 0x8010000A;
inline constexpr unsigned int EvtRes_DenyConnect = 0x8010000B;
inline constexpr unsigned int EvtRes_AlreadyConnected = 0x8010000C;
inline constexpr unsigned int EvtRes_AlreadyDisconnected = 0x8010000D;
inline constexpr unsigned int EvtRes_AlreadyPublic = 0x8010000E;
inline constexpr unsigned int EvtRes_AlreadyLocal = 0x8010000F;
inline constexpr unsigned int EvtRes_LpcPortError = 0x80100014;
inline constexpr unsigned int EvtRes_ThreadPortError = 0x80100015;
inline constexpr unsigned int EvtRes_IpcPortError = 0x80100016;
inline constexpr unsigned int EvtRes_NetworkPortError = 0x80100017;
inline constexpr unsigned int EvtRes_CgcpPortError = 0x80100018;
inline constexpr unsigned int EvtRes_TimeOut = 0x8010001E;
inline constexpr unsigned int EvtRes_OutOfIndex = 0x80100028;
inline constexpr unsigned int EvtRes_InvalidName = 0x80100029;
inline constexpr unsigned int EvtRes_DoNothing = 0x80100032;
inline constexpr unsigned int EvtRes_InProgress = 0x80100033;
inline constexpr unsigned int EvtRes_Suspend = 0x80100034;
inline constexpr unsigned int EvtRes_Discard = 0x80100035;
inline constexpr unsigned int EvtRes_Delay = 0x80100036;
inline constexpr unsigned int EvtRes_Retry = 0x80100037;
inline constexpr unsigned int EvtRes_DiscardReturn = 0x80100038;
inline constexpr unsigned int EvtRes_ContinuousReceive = 0x8010003C;
inline constexpr unsigned int EvtRes_Terminated = 0x80100046;

// The name of a result code ("InvalidName" for EvtRes_InvalidName); the empty text for a code that
// is not one of the event service's.
KRVSYSSRV_EXPORT const char* cvn_get_result_message(unsigned int code);

// True for a code with the failure bit set.
inline constexpr bool EvtRes_IsFailure(unsigned int code)
{
    return (code & 0x80000000u) != 0;
}

} // namespace EvtSrv
