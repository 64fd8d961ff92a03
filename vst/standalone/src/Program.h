#pragma once
// The standalone program's start and end: the display check, the choice of MIDI, the application object, the
// host with the plug-in set up in its window, the file given on the command line, the event loop, and the
// host's end. SIGINT, SIGTERM, SIGHUP and SIGQUIT end it within seconds whatever it shows, saving unsaved
// edits (Termination.h).

#include <optional>
#include <string>
#include <vector>

#include "StartupChecks.h"

namespace StandaloneProgram
{

inline constexpr const char* kWindowOpenLine = "Editor window open.";
// Printed once the editor in the window takes keys (the keys typed before are handed on then).
inline constexpr const char* kEditorReadyLine = "Editor ready.";
inline constexpr const char* kFallbackLine =
    "MIDI: no Tarnlow A or B found, using the simulated instrument (TARNLOW_MIDI_DRIVER=alsa waits for one)";
inline constexpr const char* kOpenErrorText = "Editor Open Error.";

// The program's own options, taken out of the arguments before Qt sees them.
struct Options
{
    // "--simulated-instrument[=A|B]": the model to simulate ('A' without a value).
    std::optional<char> simulatedInstrument;
    // What is left, the program's path first.
    std::vector<std::string> arguments;
    // Set when an option is malformed.
    std::string error;
};
Options parseOptions(const std::vector<std::string>& arguments);

// How MIDI starts: the line to print (empty for none) and the environment variables to set.
struct MidiChoice
{
    std::string line;
    std::vector<std::pair<std::string, std::string>> environment;
};
// Unless TARNLOW_MIDI_DRIVER or TARNLOW_SIMULATED_INSTRUMENT is set, asks `findInstrument` for the
// instrument; with none, the simulated instrument "A" starts. A forced model always starts, on the loopback.
MidiChoice chooseMidi(const StartupChecks::Environment& environment, std::optional<char> forced,
                      const std::function<std::optional<std::string>()>& findInstrument);

// The whole program; answers its exit code.
int run(int argc, char** argv);

} // namespace StandaloneProgram
