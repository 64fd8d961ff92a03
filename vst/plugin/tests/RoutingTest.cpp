// The host's routing through the controller, on the test host's scripted ports, devices and values against
// the fake server: audio return ports, the host's port start-up, MIDI ports, and the following of tracks.

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "vstplugin/VstR7qController.h"

namespace routing_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;
using TestHost::ComponentHandler;
using TestHost::Port;
using TestHost::PortSetup;

// Relies on a new PortSetup being an audio input, so tests for outputs set `input` to false
// afterwards. `displayed` is the host's own state at the start: a port made with false counts as
// hidden by someone else.
PortSetup audioIn(const std::string& id, const std::string& name, bool displayed = true)
{
    PortSetup setup;
    setup.id = id;
    setup.name = name;
    setup.displayName = name;
    setup.displayed = displayed;
    return setup;
}

// Starts from an audio port and changes the kind, so both share the same defaults. With `input`
// false it is an output.
PortSetup midiPort(const std::string& id, const std::string& name, bool input,
                   std::vector<std::string> properties = {}, bool displayed = true)
{
    PortSetup setup = audioIn(id, name, displayed);
    setup.kind = "midi";
    setup.input = input;
    setup.properties = std::move(properties);
    return setup;
}

using Listed = std::vector<std::pair<std::string, std::string>>;

// Copies names and ids out of the list the controller returns, so that they can be compared in one
// step. It works for audio and MIDI entries alike, as both have `name` and `id`. The list must not
// be null.
template <typename Info> Listed listed(const std::vector<Info>* list)
{
    Listed result;
    for (const Info& info : *list)
        result.emplace_back(info.name, info.id);
    return result;
}

// The tests reach the controller from two sides: through the interface the fake server was given,
// as the editor does, and through the one the host queries. The ports and the handler's recorded
// calls belong to the test host.
class Routing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.start()) << plugin.error();
        controller = plugin.control->controller(0);
        ASSERT_NE(controller, nullptr);
        ski = queryAs<IExternalEffectUsingSKI>(plugin.plugin.controller());
        ASSERT_TRUE(ski);
    }

    TestHost::PortRegistry& ports() { return plugin.host->ports(); }
    ComponentHandler& handler() { return plugin.host->componentHandler(); }
    // The two descriptors of the last setAudioPortList.
    std::vector<IPtr<TestHost::BusDescriptor>> lastDescriptors() const
    {
        // The host keeps each descriptor ever made, and one setAudioPortList makes two, so the
        // last pair belongs to the latest call. With fewer than two there is no pair, and what
        // there is comes back; tests that read both assert the size first.
        std::vector<IPtr<TestHost::BusDescriptor>> all = plugin.host->busDescriptors();
        return all.size() < 2 ? all : std::vector<IPtr<TestHost::BusDescriptor>>(all.end() - 2, all.end());
    }
    // Four entries for two stereo busses, the first two being channels 0 and 1 of the first
    // descriptor. Null and "" both mean that no port is wanted.
    void assign(const char* a, const char* b, const char* c, const char* d)
    {
        const char* ids[4] = {a, b, c, d};
        controller->setAudioPortList(ids);
    }

    PluginOnTestHost plugin;
    VstIControllerInterface* controller = nullptr;
    // Declared after `plugin`, so this reference is given up before the plug-in and its host are
    // taken down.
    IPtr<IExternalEffectUsingSKI> ski;
};

// --- audio return ports

TEST_F(Routing, ListsDisplayedAudioInputsAndKeepsAPortItTookAfterHidingIt)
{
    Port* a = ports().add(audioIn("in-a", "In A"));
    ports().add(audioIn("in-b", "In B", false));
    ports().add(audioIn("in-c", "In C \xC3\xA9"));
    PortSetup output = audioIn("out", "Out");
    output.input = false;
    ports().add(output);
    ports().add(midiPort("midi", "Midi", true));
    PortSetup unreadable = audioIn("in-d", "In D");
    // A port whose id cannot be read could not be named in setAudioPortList later, so it must not
    // be offered.
    unreadable.idReadable = false;
    ports().add(unreadable);

    // Of the six ports two remain. The others each fail one condition: hidden, an output, MIDI, or
    // without a readable id.
    EXPECT_EQ(listed(controller->getAudioPortList()), (Listed{{"In A", "in-a"}, {"In C \xC3\xA9", "in-c"}}));

    // Taking a port hides it in the host, which by the rule above would drop it from the list. The
    // list below still has it because the controller remembers the ports it hid itself.
    assign("in-a", nullptr, "", nullptr);
    EXPECT_FALSE(a->displayed());
    EXPECT_TRUE(controller->isConnectAudioPort());
    EXPECT_EQ(listed(controller->getAudioPortList()), (Listed{{"In A", "in-a"}, {"In C \xC3\xA9", "in-c"}}));
}

TEST_F(Routing, FourEmptyEntriesConnectNoPortsAndGiveEarlierPortsBack)
{
    Port* a = ports().add(audioIn("in-a", "In A"));
    Port* c = ports().add(audioIn("in-c", "In C"));
    assign("in-a", nullptr, "in-c", nullptr);
    ASSERT_FALSE(a->displayed());
    ASSERT_FALSE(c->displayed());
    // Drops the connect call of the first assignment, so that exactly one is expected below.
    handler().clear();

    assign("", "", "", "");
    const std::vector<IPtr<TestHost::BusDescriptor>> descriptors = lastDescriptors();
    ASSERT_EQ(descriptors.size(), 2u);
    for (const auto& descriptor : descriptors)
    {
        EXPECT_EQ(descriptor->layout(), 3);
        // Both channels are set to null explicitly and not left out, so the new descriptors say
        // outright that nothing is connected.
        EXPECT_EQ(descriptor->channelCalls(),
                  (std::vector<std::pair<int32, IPort*>>{{0, nullptr}, {1, nullptr}}));
    }
    const std::vector<ComponentHandler::Call> connects = handler().calls("connectAudioBusses");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].flags, 0); // the two integers 0 and 0
    // The handler must get the same two descriptors in bus order. Comparing the pointers also
    // shows that no others were made for the call.
    EXPECT_EQ(connects[0].descriptors,
              (std::vector<IBusDescriptor*>{descriptors[0].get(), descriptors[1].get()}));
    // Both ports had been hidden by the first assignment. Without giving them back they would stay
    // invisible in the host with nothing using them.
    EXPECT_TRUE(a->displayed());
    EXPECT_TRUE(c->displayed());
    EXPECT_FALSE(controller->isConnectAudioPort());
}

TEST_F(Routing, AnIdInTwoEntriesGoesToTheFirstChannelOnlyAndIsStoredOnce)
{
    Port* a = ports().add(audioIn("in-a", "In A"));
    // One port cannot feed two channels, so the second mention of the id is treated as empty:
    // channel 0 gets the port and channel 1 null.
    assign("in-a", "in-a", nullptr, nullptr);
    const std::vector<IPtr<TestHost::BusDescriptor>> descriptors = lastDescriptors();
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[0]->channelPort(0), a);
    EXPECT_EQ(descriptors[0]->channelPort(1), nullptr);

    // Stored once: releasing it shows it once.
    assign(nullptr, nullptr, nullptr, nullptr);
    // One hide when it was taken and one show when it was released. Had the id been stored twice,
    // a second show would follow.
    EXPECT_EQ(a->displayCalls(), (std::vector<bool>{false, true}));
}

TEST_F(Routing, MovingAnEntryShowsTheOldPortAndHidesTheNewOne)
{
    Port* a = ports().add(audioIn("in-a", "In A"));
    Port* b = ports().add(audioIn("in-b", "In B"));
    assign("in-a", nullptr, nullptr, nullptr);
    assign("in-b", nullptr, nullptr, nullptr);
    EXPECT_TRUE(a->displayed());
    EXPECT_FALSE(b->displayed());
    EXPECT_EQ(lastDescriptors()[0]->channelPort(0), b);
    // The old port is shown again exactly once. Its record covers both assignments: false from the
    // first, true from the second.
    EXPECT_EQ(a->displayCalls(), (std::vector<bool>{false, true}));
}

TEST_F(Routing, APortHiddenBySomeoneElseIsNotTaken)
{
    Port* hidden = ports().add(audioIn("in-h", "In H", false));
    // The port was hidden before the controller ever took it, so it is neither connected nor
    // shown. Taking it would later end in showing a port that someone else had hidden.
    assign("in-h", nullptr, nullptr, nullptr);
    EXPECT_EQ(lastDescriptors()[0]->channelPort(0), nullptr);
    EXPECT_TRUE(hidden->displayCalls().empty());
    EXPECT_FALSE(controller->isConnectAudioPort());
}

TEST(RoutingHost, WithoutBusDescriptorsOrPortHandlerNothingChanges)
{
    // Each pass clears one extension bit and leaves the rest set, so each of the two is shown to
    // be needed on its own.
    for (unsigned missing : {unsigned(TestHost::kBusDescriptors), unsigned(TestHost::kComponentPortHandler)})
    {
        PluginOnTestHost plugin(TestHost::kAllExtensions & ~missing);
        ASSERT_TRUE(plugin.start()) << plugin.error();
        Port* a = plugin.host->ports().add(audioIn("in-a", "In A"));
        const char* ids[4] = {"in-a", nullptr, nullptr, nullptr};
        plugin.control->controller(0)->setAudioPortList(ids);
        // The port must not be hidden first and the missing extension noticed later, as it would
        // then be hidden without being connected.
        EXPECT_TRUE(a->displayCalls().empty());
        EXPECT_TRUE(plugin.host->componentHandler().calls("connectAudioBusses").empty());
        EXPECT_FALSE(plugin.control->controller(0)->isConnectAudioPort());
    }
}

TEST_F(Routing, TerminateShowsTheTakenPortsAgain)
{
    Port* a = ports().add(audioIn("in-a", "In A"));
    assign(nullptr, "in-a", nullptr, nullptr);
    ASSERT_FALSE(a->displayed());
    // Ports still taken have to be shown before the controller goes, since nothing else remembers
    // that it hid them.
    ASSERT_TRUE(plugin.plugin.terminate());
    EXPECT_TRUE(a->displayed());
}

// --- the host's port start-up

TEST_F(Routing, HostReadyRunsTheStartUpSequenceInOrder)
{
    FakeServer::Script script = plugin.control->script();
    // One editor is the condition for showing the instrument's own ports;
    // MoreThanOneEditorLeavesTheInstrumentsPortsAlone covers two.
    script.instanceCount = 1;
    script.myAudioPorts = {"Tarnlow A Out 1"};
    plugin.control->setScript(script);
    Port* mine = ports().add(audioIn("ta-1", "Tarnlow A Out 1", false));
    Port* other = ports().add(audioIn("other", "Other Out", false));
    Port* port4 = ports().add(midiPort("m4", "KORVEL Tarnlow A Port4", true));
    // Clears what was recorded during start, so the sequence below holds only calls caused by the
    // host's ready call. The script is set again after the reset so that its answers are in force.
    plugin.control->reset();
    plugin.control->setScript(script);
    handler().clear();
    EXPECT_FALSE(controller->isHostReadyForSetPort());

    EXPECT_EQ(ski->hostReadyForSetPortConnections(), kResultOk);
    // The two filtered names are helper queries whose number is of no interest here. isMyAudioPort
    // appears twice because there are two hidden audio inputs; the MIDI port is not asked about.
    // The ports are settled before the preferences are reflected, and synchronisation starts last.
    EXPECT_EQ(operationsOf(plugin.control, 0, {"regularExpComparison", "getVSTHostType"}),
              (Lines{"getInstanceCount", "isMyAudioPort", "isMyAudioPort",
                     "reflectionMidiAudioPortPreferences", "startAutoSync"}));
    EXPECT_EQ(argumentsOf(plugin.control, "reflectionMidiAudioPortPreferences"), Lines{"true"});
    EXPECT_EQ(argumentsOf(plugin.control, "startAutoSync"), Lines{"false"});
    // Only the port whose name the server claims is shown. The other was asked about as well and
    // stays hidden.
    EXPECT_TRUE(mine->displayed());
    EXPECT_FALSE(other->displayed());
    EXPECT_TRUE(controller->isHostReadyForSetPort());
    const std::vector<ComponentHandler::Call> calls = handler().calls();
    // Exactly two calls reach the host: first the removal of the Port4 input, then the restart.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "removeMidiInputPort");
    EXPECT_EQ(calls[0].ports, std::vector<IPort*>{port4});
    EXPECT_EQ(calls[1].kind, "restart");
    EXPECT_EQ(calls[1].flags, 8);

    // After a saved state reached the editor: the remembered ports are not applied, synchronisation is.
    controller->setInitialStartFileLoad(true);
    plugin.control->reset();
    plugin.control->setScript(script);
    EXPECT_EQ(ski->hostReadyForSetPortConnections(), kResultOk);
    EXPECT_EQ(argumentsOf(plugin.control, "reflectionMidiAudioPortPreferences"), Lines{"false"});
    EXPECT_EQ(argumentsOf(plugin.control, "startAutoSync"), Lines{"true"});
    EXPECT_TRUE(controller->isHostReadyForSetPort());
}

TEST_F(Routing, MoreThanOneEditorLeavesTheInstrumentsPortsAlone)
{
    FakeServer::Script script = plugin.control->script();
    script.instanceCount = 2;
    script.myAudioPorts = {"Tarnlow A Out 1"};
    plugin.control->setScript(script);
    Port* mine = ports().add(audioIn("ta-1", "Tarnlow A Out 1", false));
    EXPECT_EQ(ski->hostReadyForSetPortConnections(), kResultOk);
    EXPECT_FALSE(mine->displayed());
    // The server is not even asked whose ports they are. Showing them with two editors open could
    // not be assigned to one of them.
    EXPECT_TRUE(callsOf(plugin.control, "isMyAudioPort").empty());
}

TEST(RoutingHost, WithoutAServerHostReadyOnlyAnswers)
{
    IPtr<TestHost::Host> host = TestHost::Host::create();
    // Built directly and not initialized, so it has no server. The host's call is still answered
    // kResultOk, but the controller does not count as ready and the handler hears nothing.
    auto controller = IPtr<VstR7qController>::adopt(new VstR7qController);
    ASSERT_EQ(controller->setComponentHandler(&host->componentHandler()), kResultOk);
    EXPECT_EQ(controller->hostReadyForSetPortConnections(), kResultOk);
    EXPECT_FALSE(controller->isHostReadyForSetPort());
    EXPECT_TRUE(host->componentHandler().calls().empty());
}

TEST_F(Routing, TheReturnGainIsTheSquareRootOfTwo)
{
    float gain = 0;
    EXPECT_EQ(ski->getReturnGain(gain), kResultOk);
    // The literal is the float nearest to the square root of two, so an exact comparison holds.
    // Starting from 0 shows that the value was really written.
    EXPECT_EQ(gain, 1.41421354f);
}

struct PortHostRow
{
    const char* name;
    // The set of interfaces the host offers. Leaving out the unicode application takes away the
    // means of reading the product name.
    unsigned extensions;
    const char* product;
    const char* version;
    bool connect;
};

class ConnectAudioPortHost : public ::testing::TestWithParam<PortHostRow>
{
};

TEST_P(ConnectAudioPortHost, AnswersByProductAndVersion)
{
    const PortHostRow& row = GetParam();
    TestHost::Identity identity;
    identity.name = row.product;
    identity.version = row.version;
    PluginOnTestHost plugin(row.extensions, identity);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    EXPECT_EQ(plugin.control->controller(0)->isConnectAudioPortHost(), row.connect);
}

constexpr unsigned kAll = TestHost::kAllExtensions;
// Without a readable product the answer is true, even for a "Cubase" 7.0.0. "Standalone" is false
// and an unknown host true whatever its version. For Cubase the change lies between 5.0.8 and
// 5.1.0, for Nuendo between 4.3.0 and 5.0.0. Text before the number ("Version 5.0.8") and after
// the product ("Cubase Studio") is accepted, while a version with fewer than three parts, such as
// "5.1" or "", counts as old.
INSTANTIATE_TEST_SUITE_P(Hosts, ConnectAudioPortHost,
                         ::testing::Values(PortHostRow{"NoUnicodeApplication",
                                                       kAll & ~TestHost::kHostApplicationW, "Cubase", "7.0.0",
                                                       true},
                                           PortHostRow{"Standalone", kAll, "Standalone", "1.0.0", false},
                                           PortHostRow{"OtherHost", kAll, "Tarnlow Test Host", "9.0.0", true},
                                           PortHostRow{"Cubase508", kAll, "Cubase", "Version 5.0.8", true},
                                           PortHostRow{"Cubase510", kAll, "Cubase Studio", "5.1.0", false},
                                           PortHostRow{"CubaseOneDot", kAll, "Cubase", "5.1", true},
                                           PortHostRow{"CubaseNoVersion", kAll, "Cubase", "", true},
                                           PortHostRow{"Nuendo500", kAll, "Nuendo", "5.0.0", false},
                                           PortHostRow{"Nuendo430", kAll, "Nuendo", "4.3.0", true}),
                         [](const ::testing::TestParamInfo<PortHostRow>& info) { return info.param.name; });

// --- MIDI ports

TEST_F(Routing, HostReadyRemovesOnlyTheInstrumentsPort4Inputs)
{
    // The first three ports are to be removed: plain name, name with an instance number, and the
    // prefix repeated. The second is made as an output, so the direction does not spare it. The
    // rest differ in one thing each: another port number, lower case, a virtual or proxy property,
    // or the audio kind.
    Port* a4 = ports().add(midiPort("1", "KORVEL Tarnlow A Port4", true));
    Port* b4 = ports().add(midiPort("2", "KORVEL Tarnlow B 2 Port4", false));
    Port* twice = ports().add(midiPort("3", "KORVEL Tarnlow A KORVEL Tarnlow A 2 Port4", true));
    ports().add(midiPort("4", "KORVEL Tarnlow A Port1", true));
    ports().add(midiPort("5", "KORVEL Tarnlow A Port6", true));
    ports().add(midiPort("6", "korvel tarnlow a port4", true));
    ports().add(midiPort("7", "KORVEL Tarnlow A Port4", true, {"virtual"}));
    ports().add(midiPort("8", "KORVEL Tarnlow A Port4", true, {"proxy"}));
    PortSetup audio = audioIn("9", "KORVEL Tarnlow A Port4");
    ports().add(audio);
    handler().clear();

    ASSERT_EQ(ski->hostReadyForSetPortConnections(), kResultOk);
    std::vector<IPort*> removed;
    // The ports are gathered over all calls, so the test does not care whether they are removed
    // one by one or together, only which ones and in what order.
    for (const ComponentHandler::Call& call : handler().calls("removeMidiInputPort"))
        removed.insert(removed.end(), call.ports.begin(), call.ports.end());
    EXPECT_EQ(removed, (std::vector<IPort*>{a4, b4, twice}));
}

TEST(RoutingHost, RemovingWithAnEmptyTextAnswersOneAndTouchesNothing)
{
    // Made before the controller and checked for errors first, since initialize below depends on
    // the fake server. As the first local object it also outlives the controller.
    TestHost::FakeServerRoot root;
    ASSERT_TRUE(root.valid()) << root.error();
    IPtr<TestHost::Host> host = TestHost::Host::create();
    host->ports().add(midiPort("1", "KORVEL Tarnlow A Port4", true));
    auto controller = IPtr<VstR7qController>::adopt(new VstR7qController);
    ASSERT_EQ(controller->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
    ASSERT_EQ(controller->setComponentHandler(&host->componentHandler()), kResultOk);
    // The handler's own answer is set to 0, so that it can be told apart from the kResultFalse,
    // which is 1, that the controller gives by itself.
    host->componentHandler().setRemoveAnswer(0);

    // An empty or null text must not be read as fitting each port. Both are turned down before the
    // host is asked for anything.
    EXPECT_EQ(controller->allMidiInputRemove(""), kResultFalse);
    EXPECT_EQ(controller->allMidiInputRemove(nullptr), kResultFalse);
    EXPECT_TRUE(host->componentHandler().calls("removeMidiInputPort").empty());
    // The same port with the text: removed, and the handler's answer returned.
    EXPECT_EQ(controller->allMidiInputRemove("Port4"), 0);
    EXPECT_EQ(host->componentHandler().calls("removeMidiInputPort").size(), 1u);
    // This controller was initialized by hand, without PluginOnTestHost, so it has to be
    // terminated by hand as well.
    controller->terminate();
}

TEST_F(Routing, TheOutputListLeavesOutVirtualProxyInputAndHiddenPorts)
{
    ports().add(midiPort("out-1", "Out 1", false));
    ports().add(midiPort("virt", "Virtual", false, {"virtual"}));
    Port* proxy = ports().add(midiPort("proxy", "Proxy", false, {"proxy"}));
    ports().add(midiPort("in", "In", true));
    ports().add(midiPort("hidden", "Hidden", false, {}, false));
    PortSetup audioOut = audioIn("audio", "Audio");
    audioOut.input = false;
    ports().add(audioOut);
    Port* out2 = ports().add(midiPort("out-2", "Out 2", false));

    // Two of the seven ports pass. They keep the order in which the host has them.
    EXPECT_EQ(listed(controller->getMidiOutPortList()), (Listed{{"Out 1", "out-1"}, {"Out 2", "out-2"}}));

    controller->setMidiOutPort("out-2");
    // An id that is unknown, or that belongs to a virtual port, is not ignored: the handler is
    // called with empty lists, so the earlier route to "out-2" does not stay in place.
    controller->setMidiOutPort("no-such-port");
    controller->setMidiOutPort("virt");
    // A proxy port is not listed but may be routed to.
    controller->setMidiOutPort("proxy");
    const std::vector<ComponentHandler::Call> routes = handler().calls("setMidiOutputPorts");
    ASSERT_EQ(routes.size(), 4u);
    // Both port lists of the call hold the same single port.
    EXPECT_EQ(routes[0].ports, std::vector<IPort*>{out2});
    EXPECT_EQ(routes[0].ports2, std::vector<IPort*>{out2});
    for (int i : {1, 2})
    {
        EXPECT_TRUE(routes[std::size_t(i)].ports.empty());
        EXPECT_TRUE(routes[std::size_t(i)].ports2.empty());
    }
    EXPECT_EQ(routes[3].ports, std::vector<IPort*>{proxy});
}

TEST(RoutingHost, WithoutAPortHandlerTheOutputListIsEmpty)
{
    PluginOnTestHost plugin(TestHost::kAllExtensions & ~TestHost::kComponentPortHandler);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    plugin.host->ports().add(midiPort("out-1", "Out 1", false));
    // The list is empty but not null, so callers may read it without a check. The same is
    // confirmed for the audio list below.
    EXPECT_TRUE(plugin.control->controller(0)->getMidiOutPortList()->empty());
    EXPECT_FALSE(plugin.control->controller(0)->getAudioPortList() == nullptr);
}

// --- tracks

constexpr const char* kPluginOutput = "3 - Tarnlow A / Tarnlow B VST";

// A mixer of tracks made before the plug-in starts, as the host has it when the controller registers.
struct Mixer
{
    // `selected` is made from `device`, so `device` must stay declared before it, as members are
    // initialized in the order of their declaration. The -1 means that no track is selected yet.
    explicit Mixer(TestHost::Host& host)
        : updates(host.updates()), device(host.devices().addDevice("Mixer", "Mixer")),
          selected(device->addValue("selected", -1))
    {
    }
    // Gives a track the two values the tests follow: `output`, the text that tells where it plays,
    // and `channel`, counted from 0. Tracks are selected by the order in which they were added.
    TestHost::Device* addTrack(const char* type, const std::string& output, int32 channel)
    {
        TestHost::Device* track = device->addChild(device->makeDevice(type));
        track->addValue("output", 0, output);
        track->addValue("channel", channel);
        return track;
    }
    // The controller is expected to react to this at once, without a separate triggerUpdates. Each
    // call is recorded in setIntCalls, so the tests' own selections count there too.
    void select(int32 index) { selected->setInt(index, 1); }
    // A value counts as followed when something has registered as its dependent with the update
    // handler. The track must have a value of that name, since the result is used without a check.
    bool follows(TestHost::Device* track, const char* value) const
    {
        return !updates.dependentsOf(track->value(value)->face()).empty();
    }

    TestHost::UpdateHandler& updates;
    TestHost::Device* device;
    TestHost::Value* selected;
};

// The parameter is the host's text kind, 0 for unicode and 1 for eight-bit. Reading the output
// text must lead to the same decisions on both.
class Tracks : public ::testing::TestWithParam<Steinberg::int32>
{
};

TEST_P(Tracks, WithTheFlagClearTheOutputTextDecides)
{
    TestHost::Identity identity;
    identity.textKind = GetParam();
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    Mixer mixer(*plugin.host);
    // The tracks get the indexes 0 to 3. Only an output of the form "3 - name", with a number in
    // front, counts as playing the plug-in; the name alone or a text with nothing before the dash
    // does not.
    TestHost::Device* plays = mixer.addTrack("MidiChannel", kPluginOutput, 3);
    TestHost::Device* bare = mixer.addTrack("MidiChannel", "Tarnlow A / Tarnlow B VST", 5);
    TestHost::Device* synth = mixer.addTrack("Synth", kPluginOutput, 7);
    mixer.addTrack("MidiChannel", " - Tarnlow A / Tarnlow B VST", 3);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    VstIControllerInterface* controller = plugin.control->controller(0);

    mixer.select(0);
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), Lines{"3"});
    EXPECT_TRUE(mixer.follows(plays, "channel"));

    // The plug-in's name alone: only the output is followed, so that routing the track later is seen.
    mixer.select(1);
    // Still one call: track 1 does not play the plug-in yet, so its channel 5 is not passed on.
    // The previous track is let go at the same time.
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), Lines{"3"});
    EXPECT_FALSE(mixer.follows(plays, "output"));
    EXPECT_TRUE(mixer.follows(bare, "output"));
    EXPECT_FALSE(mixer.follows(bare, "channel"));
    // Setting the text tells nobody, so the change is announced by hand. The output now has its
    // number, and the editor is sent to channel 5 without a new selection.
    bare->value("output")->setText(kPluginOutput);
    plugin.host->updates().triggerUpdates(bare->value("output")->face(), IDependent::kChanged);
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), (Lines{"3", "5"}));

    // An instrument track is never followed while the flag is clear.
    mixer.select(2);
    EXPECT_FALSE(mixer.follows(synth, "output"));
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart").size(), 2u);

    // The editor's part: channel 16 does nothing; of two tracks on channel 3 the lower index is selected.
    controller->editorPartSyncMidiCh(16);
    // The three calls are the test's own selections. Channels run from 0 to 15, so 16 adds none.
    EXPECT_EQ(mixer.selected->setIntCalls().size(), 3u);
    controller->editorPartSyncMidiCh(3);
    ASSERT_EQ(mixer.selected->setIntCalls().size(), 4u);
    EXPECT_EQ(mixer.selected->setIntCalls().back(), (std::pair<int32, int32>{0, 1}));
    // Selecting track 0 leads back through the host to the controller, which follows that track
    // and reports channel 3. The next request for 3 must stop there, or editor and host would keep
    // answering each other.
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), (Lines{"3", "5", "3"}));
    // Already on that channel: nothing.
    controller->editorPartSyncMidiCh(3);
    EXPECT_EQ(mixer.selected->setIntCalls().size(), 4u);

    // The followed track's channel changes.
    plays->value("channel")->setInt(9, 1);
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), (Lines{"3", "5", "3", "9"}));
}

INSTANTIATE_TEST_SUITE_P(TextKinds, Tracks, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<Steinberg::int32>& info)
                         { return info.param == 0 ? std::string("Unicode") : std::string("EightBit"); });

TEST(RoutingTracks, FewerTracksEndTheFollowingAndMoreDoNot)
{
    PluginOnTestHost plugin;
    Mixer mixer(*plugin.host);
    TestHost::Device* plays = mixer.addTrack("MidiChannel", kPluginOutput, 3);
    mixer.addTrack("MidiChannel", kPluginOutput, 4);
    mixer.addTrack("MidiChannel", kPluginOutput, 5);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    mixer.select(0);
    ASSERT_TRUE(mixer.follows(plays, "channel"));
    // Adding or removing children does not announce itself here, so the test reports the change on
    // the mixer device. The controller can then only compare the number of tracks with the one it
    // noted.
    auto tracksChanged = [&]
    { plugin.host->updates().triggerUpdates(mixer.device->face(), IDependent::kChanged); };

    tracksChanged(); // the count is noted
    mixer.addTrack("MidiChannel", "", 6);
    tracksChanged();
    EXPECT_TRUE(mixer.follows(plays, "output"));
    EXPECT_TRUE(mixer.follows(plays, "channel"));
    // The count goes from 3 to 4 and then to 2, fewer than either number seen before. The followed
    // track is still there as index 0, yet the following ends: a smaller count is enough,
    // whichever track went.
    mixer.device->removeLastChild();
    mixer.device->removeLastChild();
    tracksChanged();
    EXPECT_FALSE(mixer.follows(plays, "output"));
    EXPECT_FALSE(mixer.follows(plays, "channel"));
}

TEST(RoutingTracks, ADestroyedSelectionChangesNothingADestroyedOutputEndsTheFollowing)
{
    PluginOnTestHost plugin;
    Mixer mixer(*plugin.host);
    TestHost::Device* plays = mixer.addTrack("MidiChannel", kPluginOutput, 3);
    ASSERT_TRUE(plugin.start()) << plugin.error();
    mixer.select(0);
    // Losing the selection value says nothing about the track itself, so the track stays followed.
    // Losing its output value does, and then the channel must be let go as well.
    plugin.host->updates().triggerUpdates(mixer.selected->face(), IDependent::kDestroyed);
    EXPECT_TRUE(mixer.follows(plays, "channel"));
    plugin.host->updates().triggerUpdates(plays->value("output")->face(), IDependent::kDestroyed);
    EXPECT_FALSE(mixer.follows(plays, "output"));
    EXPECT_FALSE(mixer.follows(plays, "channel"));
}

TEST(RoutingTracks, WithTheFlagSetAnInstrumentSlotConnectedToTheTrackDecides)
{
    TestHost::Identity identity;
    // This product and version set the flag. From here on the connections of the instrument slots
    // decide and not the tracks' output texts.
    identity.name = "Cubase";
    identity.version = "7.5.0";
    PluginOnTestHost plugin(TestHost::kAllExtensions, identity);
    Mixer mixer(*plugin.host);
    // The outputs are chosen to mislead: the two tracks connected to the plug-in's slot name other
    // outputs, while the one that names the plug-in is connected to another instrument.
    TestHost::Device* ours = mixer.addTrack("Synth", "Audio 1", 2);
    TestHost::Device* theirs = mixer.addTrack("MidiChannel", kPluginOutput, 4);
    TestHost::Device* midi = mixer.addTrack("MidiChannel", "Audio 2", 6);

    TestHost::Device* vstMixer = plugin.host->devices().addDevice("VST Mixer", "VST Mixer");
    // Stands before the instruments folder so that the folder must be found by its name and not by
    // its position.
    vstMixer->addChild(vstMixer->makeDevice("Inputs"));
    TestHost::Device* folder = vstMixer->addChild(vstMixer->makeDevice("VST Project Instruments"));
    // The search through the slots has to pass over a null child to reach the two that follow.
    folder->addChild({}); // an empty slot
    TestHost::Device* other = folder->addChild(folder->makeDevice("Slot"));
    other->addValue("effectType", 0, "Another Synth");
    other->addChild(other->makeDevice("Channel"))->connectWith(theirs);
    TestHost::Device* slot = folder->addChild(folder->makeDevice("Slot"));
    slot->addValue("effectType", 0, "Tarnlow A / Tarnlow B VST");
    TestHost::Device* channel = slot->addChild(slot->makeDevice("Channel"));
    // One slot may serve several tracks. Both are recognised, and one of them is an instrument
    // track, a kind that is left alone while the flag is clear.
    channel->connectWith(ours);
    channel->connectWith(midi);
    ASSERT_TRUE(plugin.start()) << plugin.error();

    mixer.select(0);
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), Lines{"2"});
    // Its output text names the plug-in, but its slot holds another instrument.
    mixer.select(1);
    EXPECT_FALSE(mixer.follows(theirs, "channel"));
    mixer.select(2);
    // Track 2 is found through the second connection of the slot. Its channel 6 follows directly
    // on the 2, so selecting track 1 in between reported nothing.
    EXPECT_EQ(argumentsOf(plugin.control, "midiChSyncEditorPart"), (Lines{"2", "6"}));
}

} // namespace routing_test
