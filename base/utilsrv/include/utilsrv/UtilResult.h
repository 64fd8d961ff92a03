#pragma once
// Result codes of the utility services: the event service's common codes and three of their own, in the
// category four above the event service's.

#include "evtsrv/EvtResult.h"

namespace UtilSrv
{

inline constexpr unsigned int UtilRes_ErrCategory = EvtSrv::EvtRes_ErrCategory + 4;
inline constexpr unsigned int UtilRes_Void = EvtSrv::EvtRes_Void;
inline constexpr unsigned int UtilRes_Success = EvtSrv::EvtRes_Success;
inline constexpr unsigned int UtilRes_UnknownError = EvtSrv::EvtRes_UnknownError;
// A command's execute answered false.
inline constexpr unsigned int UtilRes_ExecuteError = 0x80000000u | (UtilRes_ErrCategory << 16) | 0;
// A command's unexecute answered false.
inline constexpr unsigned int UtilRes_UnexecuteError = 0x80000000u | (UtilRes_ErrCategory << 16) | 1;
// Nothing to undo or redo.
inline constexpr unsigned int UtilRes_NoCommand = 0x80000000u | (UtilRes_ErrCategory << 16) | 2;

static_assert(UtilRes_ErrCategory == 0x14 && UtilRes_ExecuteError == 0x80140000u &&
              UtilRes_UnexecuteError == 0x80140001u && UtilRes_NoCommand == 0x80140002u);

} // namespace UtilSrv
