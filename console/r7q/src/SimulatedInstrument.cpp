// The simulated instrument started by the environment, for a user without hardware.
#include "r7q/SimulatedInstrument.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "jstd/JDebug.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/paths/DynamicLibrary.h"
#include "platform/paths/InstallPaths.h"

namespace R7QSimulatedInstrument
{

namespace detail
{

constexpr const char* kVariable = "TARNLOW_SIMULATED_INSTRUMENT";
constexpr const char* kLibrary = "libvst_tarnlow_siminstrument";
constexpr const char* kStart = "tarnlow_siminstrument_start";

// Passes its checks in order, cheapest first: the variable, the model name, the MIDI driver, then
// the library and its start function. NotAsked means that nobody wanted an instrument, Refused
// that one was wanted but could not be had.
Outcome start()
{
    const char* model = std::getenv(kVariable);
    // A variable set to an empty text counts as not set.
    if (model == nullptr || *model == '\0')
        return Outcome::NotAsked;
    // The match is exact and case-sensitive: "A" passes, "a" is refused.
    if (std::strcmp(model, "A") != 0 && std::strcmp(model, "B") != 0)
    {
        JSTD::JDebug::dumpError("!!! %s \"%s\" names no model (A, B): no simulated instrument\n", kVariable,
                                model);
        return Outcome::Refused;
    }
    // Comes before the library is loaded, so a session on another MIDI driver never loads it.
    if (!Platform::MidiLoopback::chooseUnlessChosen())
    {
        JSTD::JDebug::dumpError(
            "!!! %s is set, but MIDI runs on another driver than the loopback: no simulated "
            "instrument is plugged\n",
            kVariable);
        return Outcome::Refused;
    }
    const std::string path =
        Platform::Paths::supportFolder() + kLibrary + Platform::Paths::libraryExtension();
    void* handle = nullptr;
    // The library stays loaded for the process: its instrument ends at the exit.
    auto* startInstrument =
        reinterpret_cast<bool (*)(const char*)>(Platform::loadLibrarySymbol(path, kStart, &handle));
    if (startInstrument == nullptr)
        return Outcome::Refused;
    if (!startInstrument(model))
    {
        JSTD::JDebug::dumpError("!!! the simulated instrument of %s could not be plugged in\n", path.c_str());
        return Outcome::Refused;
    }
    return Outcome::Started;
}

} // namespace detail

// The first call does the work and later ones get its stored outcome, even if the environment has
// changed since. Callers arriving during the start wait in call_once, so they read a finished
// outcome.
Outcome startFromEnvironment()
{
    static std::once_flag once;
    static Outcome outcome = Outcome::NotAsked;
    std::call_once(once, [] { outcome = detail::start(); });
    return outcome;
}

} // namespace R7QSimulatedInstrument
