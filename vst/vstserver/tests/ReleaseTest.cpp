// The server's end while the editor works: a host removes the plug-in while the instrument sends changes and
// another thread edits. The thread sanitizer build shows that nothing of the server is freed under a call
// into it; in every build, that nothing reaches the plug-in once release has returned.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ServerDoubles.h"
#include "ServerTestSupport.h"
#include "VSTEditorConnect.h"
#include "VSTObserver.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "message/CoreModel.h"
#include "platform/midi/MidiLoopback.h"
#include "siminstrument/SimInstrument.h"

namespace release_test
{

namespace Loopback = Platform::MidiLoopback;
using ServerTest::CallRecord;
using ServerTest::Log;
using ServerTest::RecordingController;
using ServerTest::spinUntil;

constexpr std::uint32_t kVolume = 50012000; // part 1's volume
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

// Part 1's volume knob turned on the instrument's panel, again and again, on a thread of the test's.
class TurningKnob
{
public:
    explicit TurningKnob(SimInstrument::Instrument& instrument)
        : m_thread(
              [this, &instrument]
              {
                  for (unsigned char value = 0; !m_stop;
                       value = static_cast<unsigned char>((value + 1) % 128))
                  {
                      instrument.panel(
                          [value](CMA::Assistant& core)
                          { (void)core.getCoreModel().multi()->part(0)->param8.set(value, 11, true); });
                      ++turns;
                  }
              })
    {
    }
    ~TurningKnob()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> turns{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(ServerRelease, WhileTheInstrumentSendsAndAnotherThreadEditsNothingReachesThePlugInAfterwards)
{
    ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
    SimInstrument::Settings settings;
    settings.model = 'B';
    settings.heartbeatInterval = std::chrono::milliseconds(20);
    SimInstrument::Instrument instrument(settings);
    ASSERT_TRUE(instrument.plugged());

    testing::internal::CaptureStderr();
    auto* server = new CVSTEditorConnect;
    const std::int32_t initialized = server->initialize();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(initialized, 0);
    Log log;
    RecordingController controller(log);
    server->setVstControllerInterface(&controller);
    // The standalone program's server takes the instrument's ports from the MIDI layer.
    server->setVSTHostType(VSTHostType::kStandaloneHost);
    server->reflectionMidiAudioPortPreferences(true);
    R7QIMemAPI* api = server->memApi();
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(spinUntil([&] { return api->MAPI_getIndParam(220, 4, 0, false, nullptr) >= 1; }, 30000))
        << "the instrument is never heard";
    ASSERT_EQ(api->MAPI_setIndParam(220, 4, 0, 2, kAllFlags, IMemAPI::ePostUpdate), 0);

    CallRecord calls;
    auto* observer = new CVSTObserver(&calls, kVolume, 50, 12, 0, &CallRecord::value,
                                      VstIObserver::kOutsideVoiceMode, &CallRecord::begin, &CallRecord::end);
    server->addObserver(observer);
    server->connectSimpleNotifier();

    // Another holder keeps the memory API past the server (as an editor window of an add-on may), so that
    // the editing thread can go on across the release.
    api->AddRef();
    std::atomic<bool> stopEditing{false};
    std::atomic<int> edits{0};
    std::thread editing(
        [&]
        {
            for (int value = 0; !stopEditing; value = (value + 1) % 128)
            {
                (void)api->MAPI_setIndParam(50, 12, 0, value, kAllFlags, IMemAPI::ePostUpdate);
                ++edits;
            }
        });
    {
        TurningKnob knob(instrument);
        ASSERT_TRUE(spinUntil([&] { return calls.calls().size() >= 20 && knob.turns >= 20; }))
            << "the edits and the instrument's changes do not reach the plug-in";

        server->release();
        const std::size_t heard = calls.calls().size();
        const int editsAtRelease = edits.load();
        const int turnsAtRelease = knob.turns.load();
        ASSERT_TRUE(
            spinUntil([&] { return edits >= editsAtRelease + 200 && knob.turns >= turnsAtRelease + 20; }));
        EXPECT_EQ(calls.calls().size(), heard) << "a change reached the plug-in after the server's release";
    }
    stopEditing = true;
    editing.join();
    observer->release();
    api->Release();
    QCoreApplication::processEvents();
}

} // namespace release_test
