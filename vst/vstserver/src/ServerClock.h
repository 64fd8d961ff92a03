#pragma once
// The editor server's clock: the monotonic time that ends an idle edit gesture (more than 1999 ms without a
// change). Tests install a clock of their own so that they need not wait; the server reads the installed
// clock at each use.
//
// Any thread may read the clock; install one only while no server or observer runs.

#include <cstdint>

namespace VstServer
{

class Clock
{
public:
    virtual ~Clock();
    // Milliseconds on a monotonic scale.
    virtual std::int64_t nowMs() const = 0;
};

// The installed clock: the system's steady clock unless a test installed another.
Clock& clock();
// Installs a clock (not owned); null puts the system's back.
void installClock(Clock* clock);

// The idle time after which an edit gesture opened by value changes ends: more than this many milliseconds.
inline constexpr std::int64_t kEditIdleMs = 1999;
// The longest a state load waits for the instrument's answer to the editor's newest mode change, counted from
// its sending.
inline constexpr int kModeChangeWaitMs = 3000;
// The wait of a user voice for the instrument's confirmation of its voice change.
inline constexpr int kVoiceChangeWaitMs = 3000;

} // namespace VstServer
