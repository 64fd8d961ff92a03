// What every benchmark of the editor shares: the MIDI wire time that a cost is measured against, the
// event-server settings of the editor's own process, and the smoke run's sizes.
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

// Whether this is the test run's smoke round (TARNLOW_BENCH_SMOKE set): every benchmark runs once to show
// that its code still works, and its figures are not read.
inline bool smokeRun()
{
    static const bool smoke = std::getenv("TARNLOW_BENCH_SMOKE") != nullptr;
    return smoke;
}

// A fixed iteration count for a benchmark whose rounds are long: one round in the smoke run.
inline int roundsOf(int iterations)
{
    return smokeRun() ? 1 : iterations;
}
