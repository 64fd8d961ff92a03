/*
 * Checks what callers see when the named driver is unknown, when ALSA finds no sequencer, and when
 * the loopback is in use. The two failing cases run in child processes: each makes its calls,
 * folds the results into one flag and exits with 0 or 1. The parent checks that code and counts
 * the messages in the child's error output.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/midi/MidiLoopback.h"
#include "platform/midi/MidiServices.h"
#include "platform/testsupport/Environment.h"

namespace midi_driver_test
{

namespace
{

// The driver is chosen once per process, so each choice runs in a fresh one.
[[noreturn]] void useWithoutDriver()
{
    // Starts as a non-zero value, so that a zero afterwards shows that the failed call wrote it.
    MIDIClientRef client = 123;
    const OSStatus first = MIDIClientCreate("MIDI Client", nullptr, nullptr, &client);
    const MIDIClientRef firstClient = client;
    const OSStatus second = MIDIClientCreate("MIDI Client", nullptr, nullptr, &client);
    std::string name;
    const bool none =
        first == kMIDIDriverUnavailable && second == kMIDIDriverUnavailable && firstClient == 0 &&
        client == 0 && MIDIDriverName() == nullptr && MIDIGetNumberOfSources() == 0 &&
        MIDIGetNumberOfDestinations() == 0 && MIDIGetSource(0) == 0 &&
        MIDIEndpointGetName(0x10000, &name) == kMIDIDriverUnavailable && !Platform::MidiLoopback::active();
    std::exit(none ? 0 : 1);
}

TEST(MidiDriver, AnUnknownDriverIsReportedOnceAndMakesNoClient)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::ScopedEnvironment driver("TARNLOW_MIDI_DRIVER", "coremidi");
    // The child tries to make a client twice, yet the driver's name may appear in the errors just
    // once.
    EXPECT_EXIT(useWithoutDriver(), testing::ExitedWithCode(0),
                testing::Truly([](const std::string& errors)
                               { return TestSupport::occurrences(errors, "\"coremidi\"") == 1; }));
}

[[noreturn]] void useAlsaWithoutSequencer()
{
    MIDIClientRef client = 123;
    const OSStatus first = MIDIClientCreate("MIDI Client", nullptr, nullptr, &client);
    const OSStatus second = MIDIClientCreate("MIDI Client", nullptr, nullptr, &client);
    // Unlike an unknown driver, this one exists and has a name; it is opening the client that
    // fails, hence a different status.
    const bool failed = std::string(MIDIDriverName()) == "alsa" && first == kMIDIClientFailed &&
                        second == kMIDIClientFailed && client == 0 && MIDIGetNumberOfSources() == 0 &&
                        MIDIGetDestination(0) == 0;
    std::exit(failed ? 0 : 1);
}

// Two clients and a port listing each open the sequencer: one line in words says it, and ALSA's library
// prints nothing of its own (it would name its source file and line).
TEST(MidiDriver, AlsaWithoutASequencerMakesNoClientAndSaysWhyOnceInWords)
{
    // F_OK asks only whether the device node exists, not whether it may be opened.
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer: the open does not fail";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::ScopedEnvironment driver("TARNLOW_MIDI_DRIVER", "alsa");
    EXPECT_EXIT(
        useAlsaWithoutSequencer(), testing::ExitedWithCode(0),
        testing::Truly(
            [](const std::string& errors)
            {
                // Each text is expected once although the child makes two clients and asks for
                // endpoints twice.
                return TestSupport::occurrences(errors, "MIDI: this machine has no ALSA sequencer") == 1 &&
                       TestSupport::occurrences(errors, "the editor works without the instrument") == 1 &&
                       TestSupport::occurrences(errors, "ALSA lib") == 0 &&
                       TestSupport::occurrences(errors, "!!!") == 0;
            }));
}

TEST(MidiDriver, TheTestsRunOnTheLoopback)
{
    // Must come first and end the test on null, because the next line builds a std::string from
    // the name.
    ASSERT_NE(MIDIDriverName(), nullptr);
    EXPECT_EQ(std::string(MIDIDriverName()), "loopback");
    EXPECT_TRUE(Platform::MidiLoopback::active());
}

} // namespace

} // namespace midi_driver_test
