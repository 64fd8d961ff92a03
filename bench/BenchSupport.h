// What every benchmark of the editor shares: the MIDI wire time that a cost is measured against, and the
// event-server settings of the editor's own process.
#pragma once

#include <cstdlib>

// Seconds the MIDI wire takes to carry `bytes` (4096 bytes per 100 ms).
inline double wireSeconds(double bytes)
{
    return bytes / 4096.0 * 0.1;
}

// The event server as the editor runs it: no stop thread, FIFO or socket, and one connection attempt.
inline void editorEnvironment()
{
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
    setenv("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "0", 1);
}
