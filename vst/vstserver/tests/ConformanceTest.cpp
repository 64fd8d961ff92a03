// One table of the editor server's interface that every implementation passes: the server library and the
// fake the plug-in's tests run against, each opened from its staged file and driven only through its exports
// and the two interfaces.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ServerDoubles.h"
#include "platform/paths/DynamicLibrary.h"
#include "platform/paths/InstallPaths.h"
#include "vstapi/EditorConnect.h"

namespace conformance_test
{

using ServerTest::Log;
using ServerTest::RecordingController;
using ServerTest::RecordingProcessor;
using Lines = std::vector<std::string>;

// The bit pattern exceeds the signed 32-bit range, so the cast is explicit; as a signed value it
// is -2147483640. The tests expect it when the caller passes no place to write the answer.
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80000008u);

struct Implementation
{
    // Serves both as the key in opened() and as the suffix of the generated test names, so it must
    // be unique and hold only characters that a test name allows.
    const char* name;
    // The staged file, below the support folder.
    const char* file;
};

// One server of each implementation for the whole table (a real server starts a whole editor), reset to a
// new server's plug-in settings before each test.
class ServerConformance : public testing::TestWithParam<Implementation>
{
protected:
    struct Opened
    {
        void* library = nullptr;
        VstIEditorConnect* server = nullptr;
    };
    // Outlives the fixture object, which is made anew for each test. Both servers stay here, open
    // side by side, until the suite ends.
    static std::map<std::string, Opened>& opened()
    {
        static std::map<std::string, Opened> servers;
        return servers;
    }
    static void TearDownTestSuite()
    {
        for (auto& [name, entry] : opened())
        {
            entry.server->release();
            // Events still queued after the release are delivered while the library's code is
            // loaded; the library may only be closed after that.
            QCoreApplication::processEvents();
            ::Platform::closeLibrary(entry.library);
        }
        opened().clear();
    }
    void SetUp() override
    {
        // The first test of an implementation creates an empty entry here, and its null server
        // triggers the opening below; later tests find the server already running.
        Opened& entry = opened()[GetParam().name];
        if (!entry.server)
        {
            const std::string path = ::Platform::Paths::supportFolder() + GetParam().file;
            void* symbol =
                ::Platform::loadLibrarySymbol(path, kGetVSTEditorConnectObjectName, &entry.library);
            ASSERT_NE(symbol, nullptr) << path;
            // What the start-up prints is discarded. The assertions wait until the capture has
            // ended, because a failed one returns from SetUp at once and would leave stderr
            // captured.
            testing::internal::CaptureStderr();
            reinterpret_cast<GetVSTEditorConnectObjectFunction>(symbol)(&entry.server);
            const std::int32_t initialized = entry.server ? entry.server->initialize() : -1;
            testing::internal::GetCapturedStderr();
            ASSERT_NE(entry.server, nullptr);
            ASSERT_EQ(initialized, 0);
        }
        server = entry.server;
        // The second interface is reached from the first by a cross-cast on the same object, so
        // there is nothing further to release for it.
        vst = dynamic_cast<VstIVstConnect*>(server);
        ASSERT_NE(vst, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at an assertion, and the server is then still
        // null.
        if (!server)
            return;
        // The recorders are members of this fixture and die with it while the server lives on, so
        // it must not keep pointers to them.
        server->setVstControllerInterface(nullptr);
        server->setVstEffectInterface(nullptr);
        server->setVSTHostType(VSTHostType::kOtherHost);
    }

    VstIEditorConnect* server = nullptr;
    VstIVstConnect* vst = nullptr;
    // Declared before the two recorders because members are initialised in this order and both are
    // built from it.
    Log log;
    RecordingController controller{log};
    RecordingProcessor processor{log};
};

TEST_P(ServerConformance, TheWindowRectAndTheHostTypeAreAnsweredAlike)
{
    // Starting from ones shows that the zeros for left and top are really written.
    tagRECT rect{1, 1, 1, 1};
    EXPECT_EQ(server->getEditorWindowRect(&rect), 0);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<int>{0, 0, 1014, 679}));
    EXPECT_EQ(server->getEditorWindowRect(nullptr), kFailed);
    // Other hosts until the plug-in says (each test starts from there), then the same answer through both
    // interfaces.
    EXPECT_EQ(server->getVSTHostType(), VSTHostType::kOtherHost);
    EXPECT_EQ(vst->getVSTHostType(), VSTHostType::kOtherHost);
    server->setVSTHostType(VSTHostType::kDAWHost);
    EXPECT_EQ(server->getVSTHostType(), VSTHostType::kDAWHost);
    EXPECT_EQ(vst->getVSTHostType(), VSTHostType::kDAWHost);
    // Closing without a window shown, for a plug-in host, always succeeds.
    EXPECT_EQ(server->closeEditorWindow(), 0);
    EXPECT_NE(server->getSaveData(), nullptr);
}

TEST_P(ServerConformance, TheMemoryApisCallsArePassedOnToThePlugInOnlyWhenItIsThere)
{
    // A MIDI note-on for channel 2, note 64, velocity 127.
    const unsigned char note[3] = {0x91, 0x40, 0x7F};
    vst->writeMidi(note, 3);
    EXPECT_EQ(vst->getAudioPortList(), nullptr);
    EXPECT_EQ(vst->getMidiOutPortList(), nullptr);
    EXPECT_TRUE(vst->isAudioPortConnectNecessaryHost());
    vst->setMidiOutPort("none");
    vst->changeLatencyTrigger();
    EXPECT_TRUE(log.entries().empty());

    server->setVstControllerInterface(&controller);
    vst->writeMidi(note, 3);
    EXPECT_TRUE(log.entries().empty()) << "without a processor MIDI goes nowhere";
    server->setVstEffectInterface(&processor);
    vst->writeMidi(note, 3);
    // From here the host needs its audio ports connected and they are not yet, so the next write
    // is held back. Of the three writes made with a processor set, the log therefore shows two.
    controller.audioPortHost = true;
    vst->writeMidi(note, 3);
    EXPECT_TRUE(vst->isAudioPortConnectNecessaryHost());
    controller.audioPortConnected = true;
    vst->writeMidi(note, 3);
    controller.audioPortHost = false;
    EXPECT_FALSE(vst->isAudioPortConnectNecessaryHost());
    // The controller's own list comes back by address, not as a copy.
    EXPECT_EQ(vst->getAudioPortList(), &controller.audioPorts);
    EXPECT_EQ(vst->getMidiOutPortList(), &controller.midiPorts);
    vst->setMidiOutPort("out 3");
    vst->editorPartSyncMidiCh(7);
    vst->storeUserBank(VoiceBank::kDrumUser, 2);
    vst->changeLatencyTrigger();
    // The whole log is compared, so order and absence count too; kDrumUser appears as 15, followed
    // by the index 2.
    EXPECT_EQ(log.entries(), (Lines{"processor writeMidi 91 40 7F", "processor writeMidi 91 40 7F",
                                    "controller getAudioPortList", "controller getMidiOutPortList",
                                    "controller setMidiOutPort out 3", "controller editorPartSyncMidiCh 7",
                                    "controller storeUserBank 15 2", "controller changeLatencyTrigger"}));
}

TEST_P(ServerConformance, APortPatternMatchesOnlyAWholeNameAndANameNeedsABuffer)
{
    const char* pattern = "^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$";
    // The class takes B, the optional group takes " 2", and Port4 lies within 1 to 5. The next two
    // names fail on a trailing space and on port 6.
    EXPECT_TRUE(server->regularExpComparison(pattern, "KORVEL Tarnlow B 2 Port4"));
    EXPECT_FALSE(server->regularExpComparison(pattern, "KORVEL Tarnlow B 2 Port4 "));
    EXPECT_FALSE(server->regularExpComparison(pattern, "KORVEL Tarnlow A Port6"));
    EXPECT_FALSE(server->regularExpComparison(nullptr, "KORVEL Tarnlow A Port1"));
    // The pattern has no anchors and occurs inside the name, yet the answer is false: a partial
    // match is not enough.
    EXPECT_FALSE(server->regularExpComparison("Tarnlow", "KORVEL Tarnlow A"));
    EXPECT_EQ(server->getVoiceName(VoiceBank::kNormalPreset1, 0, nullptr, 30), kFailed);
    EXPECT_FALSE(server->isMyAudioPort(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Implementations, ServerConformance,
                         testing::Values(Implementation{"Server", "libvst_tarnlow_vstserver.so.1"},
                                         Implementation{"Fake", "libvst_tarnlow_vstserver_fake.so"}),
                         [](const testing::TestParamInfo<Implementation>& info) { return info.param.name; });

} // namespace conformance_test
