#pragma once

// Constants shared by ports, carriers and the port manager: send behaviour bits, connection
// behaviour bits, carrier kinds, the "no index" value and the debug report types.

namespace EvtSrv
{

// Behaviour word of a send (EventPort::sendServerPort / sendClientPort). The editor passes
// EvtBehave_Void everywhere.
inline constexpr unsigned int EvtBehave_Void = 0;
inline constexpr unsigned int EvtBehave_DiscardSync = 1;
inline constexpr unsigned int EvtBehave_BypassSync = 2;
inline constexpr unsigned int EvtBehave_DiscardSuspend = 4;
inline constexpr unsigned int EvtBehave_BypassSuspend = 8;
inline constexpr unsigned int EvtBehave_CanDelay = 16;

// Behaviour word of the port manager's constructor and of EventPort::connect: a set bit forbids a
// carrier kind (or, for the high bits, a socket flavour).
inline constexpr unsigned int ConBehave_Void = 0;
inline constexpr unsigned int ConBehave_DisableSameAddressArea = 0x1;
inline constexpr unsigned int ConBehave_DisableOtherThread = 0x2;
inline constexpr unsigned int ConBehave_DisableOtherProcess = 0x4;
inline constexpr unsigned int ConBehave_DisableOverNetwork = 0x8;
inline constexpr unsigned int ConBehave_DisableCgcp = 0x10;
inline constexpr unsigned int ConBehave_DisableTcp = 0x100;
inline constexpr unsigned int ConBehave_DisableUdp = 0x200;
inline constexpr unsigned int ConBehave_DisableIPv6 = 0x400;
inline constexpr unsigned int ConBehave_DisableIPv4 = 0x800;
inline constexpr unsigned int ConBehave_Default = 0x610;
inline constexpr unsigned int ConBehave_UseNothing = 0x1F;
inline constexpr unsigned int ConBehave_UseOverNetwork = 0x17;
inline constexpr unsigned int ConBehave_UseCgcp = 0xF;

// The value for "no index": answered by the index queries, carried by broadcast debug reports.
inline constexpr unsigned int EvtPortIndex_Max = 0xFFFFFFFF;

// Kinds of carrier, cheapest first.
enum _CarrierKind : unsigned int
{
    CarrierKind_Void = 0,
    CarrierKind_Direct = 1,
    CarrierKind_Thread = 2,
    CarrierKind_Fifo = 3,
    CarrierKind_Socket = 4,
    CarrierKind_Cgcp = 5,
};

// Carrier event kinds: header bytes 2-3 of every event the framing carriers (inter-thread, FIFO,
// socket) move. The two delayed kinds are made and consumed inside one process; they never come
// from a pipe or a socket.
inline constexpr unsigned short EvtKind_Connect = 0;
inline constexpr unsigned short EvtKind_Disconnect = 1;
inline constexpr unsigned short EvtKind_DelayedConnect = 2;
inline constexpr unsigned short EvtKind_DelayedDisconnect = 3;
inline constexpr unsigned short EvtKind_ServerDisconnect = 4;
inline constexpr unsigned short EvtKind_SyncEvent = 5;
inline constexpr unsigned short EvtKind_Return = 6;
inline constexpr unsigned short EvtKind_AsyncEvent = 7;

// The client name of a debug port: a carrier that accepts a client of this name sends it copies
// of the port's traffic instead of treating it as an ordinary client.
inline constexpr char DebugPortName[] = "DebugPort";

// Debug report types sent to debug ports attached to a carrier.
inline constexpr unsigned int EvtTyp_Debug_RegisteredPort = 0;
inline constexpr unsigned int EvtTyp_Debug_UnregisteredPort = 1;
inline constexpr unsigned int EvtTyp_Debug_ConnectedPort = 2;
inline constexpr unsigned int EvtTyp_Debug_DisconnectedPort = 3;
inline constexpr unsigned int EvtTyp_Debug_DisconnectedClientPort = 4;
inline constexpr unsigned int EvtTyp_Debug_PortReturn = 10;
inline constexpr unsigned int EvtTyp_Debug_SendRegisteredPort = 30;
inline constexpr unsigned int EvtTyp_Debug_SendRegisteredPortResult = 31;
inline constexpr unsigned int EvtTyp_Debug_SendRegisteredPortReturn = 34;
inline constexpr unsigned int EvtTyp_Debug_SendRegisteredPortReturnResult = 35;
inline constexpr unsigned int EvtTyp_Debug_SendConnectedPort = 40;
inline constexpr unsigned int EvtTyp_Debug_SendConnectedPortResult = 41;
inline constexpr unsigned int EvtTyp_Debug_Receive = 50;
inline constexpr unsigned int EvtTyp_Debug_ReceiveResult = 51;
inline constexpr unsigned int EvtTyp_Debug_Hold = 60;
inline constexpr unsigned int EvtTyp_Debug_Activate = 61;

} // namespace EvtSrv
