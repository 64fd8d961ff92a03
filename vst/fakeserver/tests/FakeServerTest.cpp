#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fakeserver/FakeServerControl.h"
#include "platform/paths/InstallPaths.h"
#include "testhost/FakeServerRoot.h"
#include "testhost/Fixture.h"
#include "testhost/Journal.h"
#include "testhost/PluginInstance.h"

namespace fake_server_test
{

namespace
{

using namespace Steinberg;
using namespace TestHost;
using FakeServer::Call;
using FakeServer::Face;
using Lines = std::vector<std::string>;

// The calls of one server (or of one face), as "slot operation(arguments)".
Lines callsOf(FakeServer::IControl& control, int server, Face face)
{
    Lines result;
    // Keeps the order in which the calls were recorded, which the tests rely on when they compare
    // whole lists or look at the first and last entry. Observer calls are recorded under server
    // -1, so they are asked for with that number.
    for (const Call& call : control.calls())
        if (call.server == server && call.face == face)
            result.push_back(std::to_string(call.slot) + " " + call.operation + "(" + call.arguments + ")");
    return result;
}

// The fake staged at the server's place, and a plug-in whose controller opens the server there.
class FakeServerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so tests may use control without
    // checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(root.valid()) << root.error();
        control = root.control();
        ASSERT_NE(control, nullptr);
    }

    // Must return void, because the ASSERT macros leave the function with a plain return.
    void startServerPlugin(unsigned extensions)
    {
        host = Host::create(extensions);
        plugin = std::make_unique<PluginInstance>(*host);
        ASSERT_TRUE(plugin->load(::Platform::Paths::bundle(Fixture::kBundle))) << plugin->error();
        // Servers are numbered from 0 in the order they open, so the count before creation is the
        // new server's number: with 0 before and 1 after, the number is 0. The check for exactly
        // one more server keeps that number unambiguous.
        const int before = control->serverCount();
        ASSERT_TRUE(plugin->create(Fixture::kServerProcessorUID)) << plugin->error();
        ASSERT_EQ(control->serverCount(), before + 1);
        server = before;
    }

    // Members are destroyed in reverse order, so the plug-in goes before its host, and the root
    // that supplied the control goes last.
    FakeServerRoot root;
    FakeServer::IControl* control = nullptr;
    Journal journal;
    IPtr<Host> host;
    std::unique_ptr<PluginInstance> plugin;
    int server = -1;
};

TEST_F(FakeServerTest, AControllerOpensItLazilyAndSetsItUpInOrder)
{
    // The plug-in opens the library at the server's place under the root.
    EXPECT_EQ(::Platform::Paths::serverLibrary(),
              root.root() + "/lib/korvel-vst/Tarnlow AB/libvst_tarnlow_vstserver.so.1");
    startServerPlugin(kNoExtensions);

    // The first call's argument is a pointer that differs from run to run, so only the 29
    // characters up to the opening bracket are compared.
    const Lines calls = callsOf(*control, server, Face::EditorConnect);
    ASSERT_GE(calls.size(), 3u);
    // A host without host-application interfaces is host type 2.
    EXPECT_EQ(calls[0].substr(0, 29), "33 setVstControllerInterface(");
    EXPECT_EQ(calls[1], "45 setVSTHostType(2)");
    EXPECT_EQ(calls[2], "1 initialize()");
    EXPECT_NE(control->controller(server), nullptr);
    EXPECT_EQ(journal.linesStartingWith("server"), Lines{"server opened"});

    // The processor learns the server from the connect message and sets itself on it.
    ASSERT_TRUE(plugin->connect());
    EXPECT_NE(control->effect(server), nullptr);

    ASSERT_TRUE(plugin->terminate());
    EXPECT_EQ(control->server(server), nullptr);
    // The call list outlives the server, so the teardown can still be read after the lookup
    // returns null. The controller interface must be cleared before the release, hence the check
    // on the last two entries.
    const Lines all = callsOf(*control, server, Face::EditorConnect);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "33 setVstControllerInterface(0)");
    EXPECT_EQ(all.back(), "0 release()");
    EXPECT_EQ(journal.linesStartingWith("server"), (Lines{"server opened", "server closed"}));
}

TEST_F(FakeServerTest, TheScriptAnswersAndEveryCallIsListedBySlot)
{
    startServerPlugin(kNoExtensions);
    FakeServer::Script script;
    script.windowRect = {10, 20, 1024, 675};
    script.ranges[50012000] = {0, 127};
    script.values[50012000] = 100;
    script.texts[{50012000, 64}] = "+0";
    script.connectType = 2;
    script.overrideHostType = true;
    script.hostType = VSTHostType::kStandaloneHost;
    script.savePayload = {1, 2, 3};
    script.voiceList[0][0] = "04:Grand Piano";
    script.voiceData[{VoiceBank::kNormalUser1, 5}] = {9, 8, 7};
    script.voiceNames[{VoiceBank::kNormalUser1, 5}] = "04:Bright";
    // Forget what the plug-in's set-up called.
    control->reset();
    control->setScript(script);

    // The server number stays valid across reset, which drops the recorded calls but not the open
    // server.
    VstIEditorConnect* s = control->server(server);
    ASSERT_NE(s, nullptr);
    tagRECT rect{};
    EXPECT_EQ(s->getEditorWindowRect(&rect), VstServerStatus::kOk);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 675);
    EXPECT_EQ(s->getEditorWindowRect(nullptr), VstServerStatus::kFailed);
    EXPECT_EQ(s->getParamMin(50012000), 0);
    EXPECT_EQ(s->getParamMax(50012000), 127);
    // The scripted range 0 to 127 gives 127 steps, one fewer than its 128 values.
    EXPECT_EQ(s->getValueStepCount(50012000), 127);
    EXPECT_EQ(s->getVSTValue(50012000), 100);
    // Seeded with a marker so the next lookups can tell a written text from an untouched one:
    // value 64 has a scripted text, 65 has none and must leave the string alone.
    std::string text = "unchanged";
    s->getDisplayStringForValue(50012000, 64, text);
    EXPECT_EQ(text, "+0");
    text = "unchanged";
    s->getDisplayStringForValue(50012000, 65, text);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(s->getConnectType(), 2);
    EXPECT_EQ(s->getVSTHostType(), VSTHostType::kStandaloneHost);
    EXPECT_EQ(*s->getSaveData(), (VstByteBlock{1, 2, 3}));
    ASSERT_EQ(s->getVoiceList()->size(), 1u);
    EXPECT_EQ(s->getVoiceList()->at(0).at(0), "04:Grand Piano");
    EXPECT_EQ(*s->getVoiceData(VoiceBank::kNormalUser1, 5), (VstByteBlock{9, 8, 7}));
    EXPECT_TRUE(s->getVoiceData(VoiceBank::kNormalUser1, 6)->empty());
    // A name fills exactly its bytes; the byte after it stays as the caller set it.
    char name[30];
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(s->getVoiceName(VoiceBank::kNormalUser1, 5, name, sizeof name), VstServerStatus::kOk);
    // "04:Bright" is 9 bytes and no terminator follows it, so the string is built with an explicit
    // length of 10 to include the first untouched '#'.
    EXPECT_EQ(std::string(name, 10), "04:Bright#");
    EXPECT_EQ(s->getVoiceName(VoiceBank::kNormalUser1, 6, name, sizeof name), VstServerStatus::kFailed);
    // The optional group takes " 2" and Port4 lies within 1 to 5, so this matches; Port6 below
    // falls outside. The lone "(" is not a valid expression and must count as no match, even
    // against an identical text.
    EXPECT_TRUE(
        s->regularExpComparison("^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$", "KORVEL Tarnlow B 2 Port4"));
    EXPECT_FALSE(
        s->regularExpComparison("^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$", "KORVEL Tarnlow A Port6"));
    EXPECT_FALSE(s->regularExpComparison("(", "("));
    s->setVSTValue(50012000, 0.5);

    Lines calls = callsOf(*control, server, Face::EditorConnect);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].substr(0, 24), "5 getEditorWindowRect(0x");
    // The first entry holds the address of rect, so it is checked by its prefix and removed; the
    // rest can then be compared exactly. Calls that failed or found nothing are listed too, and
    // getVoiceList appears twice because it was called twice.
    calls.erase(calls.begin());
    EXPECT_EQ(calls, (Lines{"5 getEditorWindowRect(0)",
                            "15 getParamMin(50012000)",
                            "16 getParamMax(50012000)",
                            "12 getValueStepCount(50012000)",
                            "14 getVSTValue(50012000)",
                            "17 getDisplayStringForValue(50012000, 64)",
                            "17 getDisplayStringForValue(50012000, 65)",
                            "35 getConnectType()",
                            "46 getVSTHostType()",
                            "19 getSaveData()",
                            "21 getVoiceList()",
                            "21 getVoiceList()",
                            "30 getVoiceData(8, 5)",
                            "30 getVoiceData(8, 6)",
                            "25 getVoiceName(8, 5, 30)",
                            "25 getVoiceName(8, 6, 30)",
                            "39 regularExpComparison(\"^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$\", \"KORVEL "
                            "Tarnlow B 2 Port4\")",
                            "39 regularExpComparison(\"^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$\", \"KORVEL "
                            "Tarnlow A Port6\")",
                            "39 regularExpComparison(\"(\", \"(\")",
                            "13 setVSTValue(50012000, 0.5)"}));
}

TEST_F(FakeServerTest, ItsPluginSidePassesTheEditorsCallsOnToThePlugin)
{
    startServerPlugin(kNoExtensions);
    ASSERT_TRUE(plugin->connect());
    control->reset();
    VstIVstConnect* vst = control->vstConnect(server);
    ASSERT_NE(vst, nullptr);

    // A note the editor writes leaves through the processor's output bus.
    const std::uint8_t note[3] = {0x93, 0x3C, 0x40};
    vst->writeMidi(note, 3);
    // The note only comes out when a block is processed, so writeMidi has to come first.
    const ProcessResult result = plugin->process(Block());
    ASSERT_EQ(result.outputEvents.size(), 1u);
    // 0x93 is a note-on for channel 3 counted from 0, 0x3C is pitch 60, and 0x40 is velocity 64,
    // scaled by 127. The call list below shows the same bytes in decimal: 147, 60, 64.
    EXPECT_EQ(result.outputEvents[0].noteOn.channel, 3);
    EXPECT_EQ(result.outputEvents[0].noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(result.outputEvents[0].noteOn.velocity, 64 / 127.0f);

    vst->editorPartSyncMidiCh(3);
    vst->storeUserBank(VoiceBank::kDrumUser, 7);
    EXPECT_FALSE(vst->isAudioPortConnectNecessaryHost());
    EXPECT_NE(vst->getAudioPortList(), nullptr);
    EXPECT_EQ(vst->getVSTHostType(), VSTHostType::kOtherHost);
    EXPECT_EQ(callsOf(*control, server, Face::VstConnect),
              (Lines{"0 writeMidi(147, 60, 64)", "5 editorPartSyncMidiCh(3)", "6 storeUserBank(15, 7)",
                     "10 isAudioPortConnectNecessaryHost()", "1 getAudioPortList()", "11 getVSTHostType()"}));
    // The journal shows that the calls went on to the controller with their arguments unchanged.
    EXPECT_EQ(journal.linesStartingWith("controller editorPartSyncMidiCh"),
              Lines{"controller editorPartSyncMidiCh 3"});
    EXPECT_EQ(journal.linesStartingWith("controller storeUserBank"), Lines{"controller storeUserBank 15 7"});
}

TEST_F(FakeServerTest, ObserversRecordCheckTimeOutAndReleaseAndFireTheirCallbacks)
{
    // Needs a host with a run loop, since the polling checked below is driven by a timer that pump
    // advances.
    startServerPlugin(kRunLoop);
    ASSERT_TRUE(plugin->setComponentHandler());
    ASSERT_GT(control->observerCount(), 0);
    // Takes the newest observer; the check above keeps the index from being -1.
    const int index = control->observerCount() - 1;
    const FakeServer::ObserverInfo info = control->observer(index);
    EXPECT_TRUE(info.alive);
    EXPECT_EQ(info.parameterId, 50012000u);
    // The expected fields follow the digits of the id: 50 012 000 gives element 50, index 12 and
    // channel 0.
    EXPECT_EQ(info.element, 50);
    EXPECT_EQ(info.index, 12);
    EXPECT_EQ(info.channel, 0);
    EXPECT_EQ(info.mode, VstIObserver::kAlways);

    // The plug-in's 50 ms timer polls its observers.
    control->reset();
    host->pump(100);
    // Pumping 100 ms covers two periods of 50 ms, hence two checks.
    EXPECT_EQ(callsOf(*control, -1, Face::Observer), (Lines{"6 checkTimeOut()", "6 checkTimeOut()"}));

    // Callbacks fired by the test reach the host's component handler through the plug-in.
    EXPECT_TRUE(control->fireBegin(50012000));
    EXPECT_TRUE(control->fireValue(50012000, 64));
    // Fired from another thread and joined at once, so the handler's list is complete before it is
    // read.
    std::thread([&] { EXPECT_TRUE(control->fireEnd(50012000)); }).join();
    // No observer is registered for this id, so nothing fires and the handler still holds three
    // calls.
    EXPECT_FALSE(control->fireValue(50013000, 1));
    const auto calls = host->componentHandler().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "begin");
    EXPECT_EQ(calls[1].kind, "perform");
    // The editor value 64 in a range of 0 to 127 reaches the host normalized, as 64 / 127, about
    // 0.504.
    EXPECT_DOUBLE_EQ(calls[1].value, 64 / 127.0);
    EXPECT_EQ(calls[2].kind, "end");
    // The handler is called on whichever thread fired the callback: begin on the test's own, end
    // on the helper thread.
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_NE(calls[2].thread, std::this_thread::get_id());
    EXPECT_EQ(journal.linesStartingWith("observer"),
              (Lines{"observer begin 50012000", "observer value 50012000 64", "observer end 50012000"}));

    // Reset first, so that the first and last entries read below belong to the teardown alone.
    control->reset();
    ASSERT_TRUE(plugin->terminate());
    EXPECT_FALSE(control->observer(index).alive);
    const Lines observerCalls = callsOf(*control, -1, Face::Observer);
    EXPECT_EQ(observerCalls.back(), "0 release()");
    // Removed from the server before it was released; no tick after the end.
    const Lines serverCalls = callsOf(*control, server, Face::EditorConnect);
    ASSERT_FALSE(serverCalls.empty());
    EXPECT_EQ(serverCalls.front().substr(0, 17), "10 removeObserver");
    // 200 ms would be four more timer periods; an unchanged list shows that polling ended with
    // terminate.
    host->pump(200);
    EXPECT_EQ(callsOf(*control, -1, Face::Observer), observerCalls);
}

} // namespace
} // namespace fake_server_test
