// What the program decides before Qt and MIDI start: the display, the instrument's names on ALSA, the MIDI
// choice and its own options.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Program.h"
#include "StartupChecks.h"

namespace startup_test
{

using StartupChecks::displayReachable;

// The surroundings of one start, made up: the checks get their variables and sockets from here, so
// neither the environment of the test run nor a display on the machine can change a result.
struct Scene
{
    // A variable left out and one set to an empty string are different entries, and both are
    // tested.
    std::map<std::string, std::string> environment;
    std::set<std::string> listening; // sockets that accept
};

// Asks displayReachable about a scene through two callbacks. The default argument is a command
// line without options, so the variables alone decide.
bool reachable(const Scene& scene, const std::vector<std::string>& arguments = {"tarnlow_standalone"})
{
    return displayReachable(
        arguments,
        [&](const char* name) -> const char*
        {
            // Null for an absent variable, as getenv answers. The pointer leads into the scene's
            // own string, which outlives the call.
            const auto found = scene.environment.find(name);
            return found == scene.environment.end() ? nullptr : found->second.c_str();
        },
        [&](const std::string& path) { return scene.listening.count(path) > 0; });
}

TEST(StandaloneStartup, TellsWhetherTheDisplayQtNeedsCanBeReached)
{
    struct Case
    {
        const char* what;
        Scene scene;
        // Named like the function above but only a member: in the loop, reachable(c.scene) still
        // calls the function.
        bool reachable;
    };
    // The cases fix how a display becomes a socket: ":3" is looked for at /tmp/.X11-unix/X3, and
    // ":0.0" at X0, without the screen number. "studio:0" passes with no socket listening. A
    // relative WAYLAND_DISPLAY is joined to XDG_RUNTIME_DIR, an absolute one is taken as it is. In
    // a list such as "wayland;xcb" one reachable platform is enough, while "wayland" alone is not
    // helped by a listening X server.
    const Case cases[] = {
        {"nothing at all", {}, false},
        {"offscreen", {{{"QT_QPA_PLATFORM", "offscreen"}}, {}}, true},
        {"minimal", {{{"QT_QPA_PLATFORM", "minimal"}}, {}}, true},
        {"xcb without DISPLAY", {{{"QT_QPA_PLATFORM", "xcb"}}, {}}, false},
        {"DISPLAY whose socket is gone", {{{"DISPLAY", ":3"}}, {}}, false},
        {"DISPLAY with its socket", {{{"DISPLAY", ":3"}}, {"/tmp/.X11-unix/X3"}}, true},
        {"DISPLAY with its abstract socket", {{{"DISPLAY", ":0.0"}}, {"@/tmp/.X11-unix/X0"}}, true},
        {"DISPLAY on another machine", {{{"DISPLAY", "studio:0"}}, {}}, true},
        {"empty DISPLAY", {{{"DISPLAY", ""}}, {"/tmp/.X11-unix/X0"}}, false},
        {"wayland without its socket",
         {{{"QT_QPA_PLATFORM", "wayland"},
           {"WAYLAND_DISPLAY", "wayland-0"},
           {"XDG_RUNTIME_DIR", "/run/user/1000"}},
          {}},
         false},
        {"wayland with its socket",
         {{{"QT_QPA_PLATFORM", "wayland"},
           {"WAYLAND_DISPLAY", "wayland-0"},
           {"XDG_RUNTIME_DIR", "/run/user/1000"}},
          {"/run/user/1000/wayland-0"}},
         true},
        {"wayland only while X is listening",
         {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, {"/tmp/.X11-unix/X0"}},
         false},
        {"wayland, then xcb",
         {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, {"/tmp/.X11-unix/X0"}},
         true},
        {"a Wayland session's default",
         {{{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "/tmp/w"}}, {"/tmp/w"}},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reachable(c.scene), c.reachable) << c.what;

    // The -platform argument comes before the variable.
    const Scene x = {{{"QT_QPA_PLATFORM", "xcb"}}, {}};
    // The variable alone gives false here, as xcb has no DISPLAY, so true can only come from the
    // argument. The next pair shows the reverse.
    EXPECT_TRUE(reachable(x, {"tarnlow_standalone", "-platform", "offscreen"}));
    const Scene offscreen = {{{"QT_QPA_PLATFORM", "offscreen"}}, {}};
    EXPECT_FALSE(reachable(offscreen, {"tarnlow_standalone", "-platform", "xcb"}));
}

TEST(StandaloneStartup, KnowsTheInstrumentsNamesOnAlsa)
{
    // The maker's name in front, a number after the model and a port at the end may each be there
    // or not, also together, as in "KORVEL Tarnlow B 2 Port1".
    for (const char* name : {"Tarnlow A", "Tarnlow B", "KORVEL Tarnlow A", "Tarnlow B 2", "Tarnlow A MIDI 1",
                             "KORVEL Tarnlow B MIDI 5", "KORVEL Tarnlow A Port4", "KORVEL Tarnlow B 2 Port1"})
        EXPECT_TRUE(StartupChecks::namesInstrument(name)) << name;
    // The name has to match from end to end: "My Tarnlow A" has text before it, "Tarnlow AB" text
    // after it. Port numbers are limited too: "MIDI 5" is accepted above, "MIDI 6" is not.
    for (const char* name : {"", "Tarnlow C", "Tarnlow", "Midi Through", "Tarnlow A MIDI 6", "My Tarnlow A",
                             "KORVEL Tarnlow A Port9", "Tarnlow AB"})
        EXPECT_FALSE(StartupChecks::namesInstrument(name)) << name;
}

TEST(StandaloneStartup, FallsBackToTheSimulatedInstrumentOnlyWhenNothingIsChosen)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> environment;
        // The model forced by the option on the command line, if any.
        std::optional<char> forced;
        // What the search on ALSA would answer if it were asked.
        std::optional<std::string> onAlsa;
        std::string line;
        // The variables the choice wants set, compared in this order.
        std::vector<std::pair<std::string, std::string>> set;
        // Whether ALSA may be searched at all; a choice already made must not cause a search.
        bool asksAlsa;
    };
    const std::string fallback = "MIDI: no Tarnlow A or B found, using the simulated instrument "
                                 "(TARNLOW_MIDI_DRIVER=alsa waits for one)";
    // Together the cases give the precedence: a forced model wins even over a named driver and
    // replaces "alsa" with "loopback"; then a driver or model named in the environment is left
    // alone, without a message; then an instrument found on ALSA; and last the simulated model A.
    // A variable set to an empty string counts as not set.
    const Case cases[] = {
        {"nothing attached", {}, {}, {}, fallback, {{"TARNLOW_SIMULATED_INSTRUMENT", "A"}}, true},
        {"the instrument attached",
         {},
         {},
         std::string("Tarnlow B"),
         "MIDI: Tarnlow B found on ALSA",
         {},
         true},
        {"a driver named", {{"TARNLOW_MIDI_DRIVER", "alsa"}}, {}, {}, "", {}, false},
        {"a model named", {{"TARNLOW_SIMULATED_INSTRUMENT", "B"}}, {}, {}, "", {}, false},
        {"an empty variable",
         {{"TARNLOW_MIDI_DRIVER", ""}},
         {},
         {},
         fallback,
         {{"TARNLOW_SIMULATED_INSTRUMENT", "A"}},
         true},
        {"forced B",
         {{"TARNLOW_MIDI_DRIVER", "alsa"}},
         'B',
         std::string("Tarnlow A"),
         "MIDI: using the simulated instrument Tarnlow B (--simulated-instrument)",
         {{"TARNLOW_SIMULATED_INSTRUMENT", "B"}, {"TARNLOW_MIDI_DRIVER", "loopback"}},
         false},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case; the callback below sets it, which is the only trace a search
        // leaves.
        bool asked = false;
        const StandaloneProgram::MidiChoice choice = StandaloneProgram::chooseMidi(
            [&](const char* name) -> const char*
            {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? nullptr : found->second.c_str();
            },
            c.forced,
            [&]
            {
                asked = true;
                return c.onAlsa;
            });
        // An empty line means that the program has nothing to say about its choice.
        EXPECT_EQ(choice.line, c.line) << c.what;
        EXPECT_EQ(choice.environment, c.set) << c.what;
        EXPECT_EQ(asked, c.asksAlsa) << c.what;
    }
}

TEST(StandaloneStartup, TakesItsOwnOptionOutOfTheArguments)
{
    using StandaloneProgram::parseOptions;
    const StandaloneProgram::Options plain = parseOptions({"prog", "/tmp/a.T5E"});
    EXPECT_FALSE(plain.simulatedInstrument);
    EXPECT_EQ(plain.arguments, (std::vector<std::string>{"prog", "/tmp/a.T5E"}));

    // Without "=" the option means model A, and the path after it remains an argument instead of
    // being taken for the model.
    const StandaloneProgram::Options forced = parseOptions({"prog", "--simulated-instrument", "/tmp/a.T5E"});
    EXPECT_EQ(forced.simulatedInstrument, 'A');
    EXPECT_EQ(forced.arguments, (std::vector<std::string>{"prog", "/tmp/a.T5E"}));
    EXPECT_TRUE(forced.error.empty());

    EXPECT_EQ(parseOptions({"prog", "--simulated-instrument=B"}).simulatedInstrument, 'B');
    EXPECT_FALSE(parseOptions({"prog", "--simulated-instrument=C"}).error.empty());
    // "=" with nothing after it is an error, not the default A that the bare option gives.
    EXPECT_FALSE(parseOptions({"prog", "--simulated-instrument="}).error.empty());
}

} // namespace startup_test
