#pragma once
// What the standalone program checks before Qt and the MIDI layer start: whether a graphical display can be
// reached when the Qt platform needs one, and whether the instrument is attached to the ALSA sequencer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace StartupChecks
{

// The message printed when no display can be reached.
inline constexpr const char* kNoDisplayMessage = "tarnlow_standalone: no graphical display; start it in a "
                                                 "desktop session (DISPLAY or WAYLAND_DISPLAY), or "
                                                 "with QT_QPA_PLATFORM=offscreen to run without a window";

// Reads one environment variable; null when unset.
using Environment = std::function<const char*(const char* name)>;
// Whether a Unix socket at the path (a leading '@' names an abstract one) accepts a connection.
using SocketProbe = std::function<bool(const std::string& path)>;

// The process's environment and a real connection attempt.
const char* processEnvironment(const char* name);
bool socketAccepts(const std::string& path);

// The Qt platforms the program would try, in order: the "-platform" argument, else QT_QPA_PLATFORM (its
// entries separated by ';'), else this system's default ("wayland" in a Wayland session, then "xcb").
std::vector<std::string> platformCandidates(const std::vector<std::string>& arguments,
                                            const Environment& environment);

// True when Qt can start: some candidate needs no display (offscreen, minimal, vnc, ...), or an X display
// (DISPLAY) or a Wayland display (WAYLAND_DISPLAY, under XDG_RUNTIME_DIR unless absolute) is reachable for
// a candidate that needs one. A display on another machine ("host:0") counts as reachable.
bool displayReachable(const std::vector<std::string>& arguments, const Environment& environment,
                      const SocketProbe& probe);

// Whether an ALSA sequencer client or port name is the instrument's: "Tarnlow A", "KORVEL Tarnlow B 2", or
// a port "Tarnlow A MIDI 1", "KORVEL Tarnlow B Port4".
bool namesInstrument(const std::string& name);

// The name of the first ALSA sequencer client that is the instrument (by its name or a port's), or nothing
// when there is none or no sequencer. Opens and closes a sequencer client of its own; ALSA's own error output
// is silenced meanwhile.
std::optional<std::string> findInstrumentOnAlsa();

} // namespace StartupChecks
