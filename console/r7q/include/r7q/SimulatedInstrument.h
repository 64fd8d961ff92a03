#pragma once
// Start without hardware: when TARNLOW_SIMULATED_INSTRUMENT is set ("A" or "B", the model its ports name),
// the simulated instrument library is loaded from the install tree and its instrument started on the loopback
// MIDI driver, once per process. The loopback is chosen only while the MIDI layer has no driver yet and
// TARNLOW_MIDI_DRIVER names none; a driver already chosen stays, nothing is plugged into it, and that is
// reported once. Any thread may call; the first call decides.

#include "console/console_export.h"

namespace R7QSimulatedInstrument
{

// What the variable came to.
enum class Outcome
{
    NotAsked, // the variable is not set
    Started,  // the instrument is plugged into the loopback
    Refused,  // the variable names no model, the MIDI layer is on another driver, or the library failed
};

// Reads the variable and acts on it at the first call; every later call answers the first call's outcome.
CONSOLE_EXPORT Outcome startFromEnvironment();

} // namespace R7QSimulatedInstrument
