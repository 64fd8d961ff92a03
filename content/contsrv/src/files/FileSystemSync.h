#pragma once
// Flushing the file systems after a load or save.
//
// The instrument flushes its file systems when a long content job ends, so that a power cut right
// after the end notice loses nothing. syncFileSystems() calls the platform's sync() unless a
// replacement was installed; tests install a counting replacement. The installed function is
// process-wide; setSyncFunction may be called from any thread.
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

using SyncFunction = void (*)();

// Installs `function` (null restores the platform's sync) and answers the one installed before
// (null when it was the platform's).
CONTSRV_EXPORT SyncFunction setSyncFunction(SyncFunction function);
CONTSRV_EXPORT void syncFileSystems();

} // namespace ContSrv
