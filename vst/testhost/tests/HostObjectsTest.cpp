/*
 * Checks the host's optional objects from the plug-in's side, mostly by calling them through raw
 * table slots, so a shifted or reordered method makes a test fail. A typical test creates a Host,
 * fills its ports, devices or components through the C++ setters, and fetches the matching
 * interface with hostObject. It then makes slot calls and compares the answers with what the
 * setters were given. Several helpers also log their calls, and the tests read those logs to see
 * refused or silent calls as well as successful ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/paths/InstallPaths.h"
#include "testhost/Fixture.h"
#include "testhost/PluginInstance.h"
#include "testhost/TestHost.h"
#include "vst3lite/AssistantInterfaces.h"
#include "vst3lite/Messages.h"

namespace host_objects_test
{

namespace
{

using namespace Steinberg;
using namespace TestHost;

// Calls own operation n of the interface at `face` through its table, as a plug-in compiled against its own
// declaration of the table would: slots 0 to 2 are FUnknown's, own operation n is slot n + 2.
template <typename R, typename... Args> R callSlot(void* face, int ownOperation, Args... args)
{
    using Function = R (*)(void*, Args...);
    // The first word of the object is the pointer to its table. Own operation 1 is therefore
    // table[3], after the three FUnknown entries at 0, 1 and 2.
    Function* table = *static_cast<Function**>(face);
    // Nothing checks R or Args against the real method. Args are deduced from the call, so callers
    // cast wherever the plain argument would have another type, as with nullptr or a bool. The
    // face must also be a pointer to the exact interface, since another base of the same object
    // may have another table.
    return table[ownOperation + 2](face, args...);
}

// Without a last argument the port has no properties.
PortSetup portSetup(const char* id, const char* name, const char* displayName, const char* kind, bool input,
                    std::vector<std::string> properties = {})
{
    PortSetup setup;
    setup.id = id;
    setup.name = name;
    setup.displayName = displayName;
    setup.kind = kind;
    setup.input = input;
    setup.properties = std::move(properties);
    return setup;
}

FUnknown* contextOf(Host& host)
{
    // Host carries FUnknown through several interfaces, so the cast names the one to go through.
    return static_cast<Vst::IHostApplication*>(&host);
}

// Gives an empty pointer both when the host has no IHostClasses and when it refuses the id. Tests
// can therefore check for a refusal with a plain EXPECT_FALSE.
template <class I> IPtr<I> hostObject(Host& host)
{
    IPtr<IHostClasses> classes = queryAs<IHostClasses>(contextOf(host));
    if (!classes)
        return {};
    void* obj = nullptr;
    TUID iid;
    I::iid.toTUID(iid);
    // The result code can be ignored, because createHostObject nulls obj before it looks for a
    // match.
    classes->createHostObject(iid, &obj);
    // Adopting takes over the reference that was added for the caller; another addRef here would
    // leak the object.
    return IPtr<I>::adopt(static_cast<I*>(obj));
}

TEST(TestHost, AStandaloneHostAnswersItsIdentityAtSlotsOneToFive)
{
    IPtr<Host> host = Host::create(kAllExtensions, {"Standalone", "Version 1.6.6", "Build 28",
                                                    "/opt/tarnlow/bin/tarnlow_standalone", 0});
    IPtr<IHostApplicationW> w = queryAs<IHostApplicationW>(contextOf(*host));
    ASSERT_TRUE(w);
    void* face = w.get();
    EXPECT_EQ(std::u16string(callSlot<const char16*>(face, 1)), u"Standalone");
    EXPECT_EQ(std::u16string(callSlot<const char16*>(face, 2)), u"Version 1.6.6");
    EXPECT_EQ(std::u16string(callSlot<const char16*>(face, 3)), u"Build 28");
    String128 path{};
    EXPECT_EQ(callSlot<tresult>(face, 4, static_cast<TChar*>(path)), kResultOk);
    EXPECT_EQ(std::u16string(path), u"/opt/tarnlow/bin/tarnlow_standalone");
    // This is the text kind given to create: 0 with 16-bit text, and 1 for the eight-bit host in
    // the next test.
    EXPECT_EQ(callSlot<int32>(face, 5), 0);

    // getName belongs to the base class, which holds its own UTF-16 copy of the name, so it is
    // checked apart from the slots.
    String128 name{};
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Standalone");
}

TEST(TestHost, AHostWithEightBitTextsHandsOutTheBytes)
{
    // The final 1 is the text kind that turns 16-bit text off.
    IPtr<Host> host = Host::create(kAllExtensions, {"Cubase 7", "7.5.20", "Build 1", "/opt/daw", 1});
    IPtr<IHostApplicationW> w = queryAs<IHostApplicationW>(contextOf(*host));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->isUnicodeApplication(), 1);
    // The declared return type stays char16 even though the memory holds bytes, hence the cast
    // before comparing.
    EXPECT_STREQ(reinterpret_cast<const char*>(w->getNameW()), "Cubase 7");
    EXPECT_STREQ(reinterpret_cast<const char*>(w->getVersionW()), "7.5.20");
    IPtr<IHostApplicationA> a = queryAs<IHostApplicationA>(contextOf(*host));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->getNameA(), "Cubase 7");
}

TEST(TestHost, AHostWithoutExtensionsAnswersNoInterfaceForEach)
{
    IPtr<Host> host = Host::create(kNoExtensions);
    const FUID ids[] = {IHostApplicationW::iid, IHostApplicationA::iid, IHostClasses::iid,
                        IRunLoop::iid,          IPlatform2::iid,        IPortRegistry::iid};
    for (const FUID& id : ids)
    {
        char text[33];
        id.toString(text);
        // Starting from a non-null value proves that the refusal itself writes null.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(contextOf(*host)->queryInterface(id, &obj), kNoInterface) << text;
        EXPECT_EQ(obj, nullptr) << text;
    }
    // The component handler offers no port handler either.
    void* obj = nullptr;
    EXPECT_EQ(host->componentHandler().queryInterface(Vst::IComponentPortHandler::iid, &obj), kNoInterface);

    // The host application itself is always there: it makes messages and attribute lists.
    IPtr<Vst::IHostApplication> application = queryAs<Vst::IHostApplication>(contextOf(*host));
    ASSERT_TRUE(application);
    TUID cid;
    Vst::IMessage::iid.toTUID(cid);
    // The same id serves as class id and interface id. The new object arrives with one reference,
    // which the next line gives back.
    ASSERT_EQ(application->createInstance(cid, cid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
    Vst::IAttributeList::iid.toTUID(cid);
    ASSERT_EQ(application->createInstance(cid, cid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
}

TEST(TestHost, HostClassesGiveOnlyTheObjectsTheTestChose)
{
    // kHostClasses has to be in the mask too. Without it hostObject would return empty for
    // everything, and the refusals below would prove nothing.
    IPtr<Host> host = Host::create(kHostClasses | kPortRegistry);
    EXPECT_TRUE(hostObject<IPortRegistry>(*host));
    EXPECT_FALSE(hostObject<IComponentFactory>(*host));
    EXPECT_FALSE(hostObject<IDeviceList>(*host));
    EXPECT_FALSE(hostObject<IUpdateHandler>(*host));
    EXPECT_FALSE(hostObject<IPlatform2>(*host));
    EXPECT_FALSE(hostObject<Vst::IBusDescriptor>(*host));
}

TEST(TestHost, TheComponentFactoryCreatesTheClassRegisteredForTheUid)
{
    IPtr<Host> host = Host::create();
    PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(::Platform::Paths::bundle(Fixture::kBundle))) << plugin.error();
    // The class comes from the loaded module, so plugin has to stay in scope while the factory
    // makes components from it.
    host->components().registerClass("UID", "424D96E1B8B44843B2B447924189471A",
                                     moduleClass(*plugin.module(), Fixture::kProcessorUID));

    IPtr<IComponentFactory> factory = hostObject<IComponentFactory>(*host);
    ASSERT_TRUE(factory);
    // A raw pointer is used because the component goes back through the factory's own operation 2
    // below, not through a smart pointer.
    FUnknown* component = nullptr;
    ASSERT_EQ(callSlot<tresult>(factory.get(), 1, "UID", "424D96E1B8B44843B2B447924189471A", &component),
              kResultOk);
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(queryAs<Vst::IComponent>(component));

    // Another id, or another attribute, makes nothing.
    FUnknown* none = reinterpret_cast<FUnknown*>(1);
    // The attribute is right but the id is unknown. The pointer starts as 1, so the null seen
    // afterwards was written by the failing call.
    EXPECT_EQ(callSlot<tresult>(factory.get(), 1, "UID", "60EB0A43DC8741A284B3C249CAED3C0F", &none),
              kResultFalse);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(callSlot<tresult>(factory.get(), 1, "Name", "424D96E1B8B44843B2B447924189471A", &none),
              kResultFalse);

    EXPECT_EQ(callSlot<tresult>(factory.get(), 2, component), kResultOk);
    const std::vector<ComponentFactory::Call> calls = host->components().calls();
    // Refused requests are logged too: one successful create, two refused ones and one release
    // make four, which puts the release at index 3.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, "create");
    EXPECT_EQ(calls[0].component, component);
    EXPECT_EQ(calls[3].kind, "release");
    EXPECT_EQ(calls[3].component, component);
}

TEST(TestHost, PlatformSlotSixteenAnswersWhatTheTestSet)
{
    for (const bool answer : {true, false})
    {
        // A fresh host for each answer starts the query counter at zero, so the count of 1 below
        // holds in both rounds.
        IPtr<Host> host = Host::create();
        host->platform().setMayUnloadModules(answer);
        IPtr<IPlatform2> platform = hostObject<IPlatform2>(*host);
        ASSERT_TRUE(platform);
        // Table slot 16 counts FUnknown's three: own operation 14.
        EXPECT_EQ(callSlot<TBool>(platform.get(), 14) != 0, answer);
        // Neither setting the answer nor fetching the interface counts as a query; the slot call
        // does.
        EXPECT_EQ(host->platform().queries(), 1);
    }
}

TEST(TestHost, APortRegistryOfThreePortsAnswersByIndexAndById)
{
    IPtr<Host> host = Host::create();
    host->ports().add(portSetup("in-a", "KORVEL Tarnlow A Port1", "Audio In 1", "audio", true));
    Port* second =
        host->ports().add(portSetup("in-b", "KORVEL Tarnlow A Port2", "Audio In 2", "audio", true));
    host->ports().add(portSetup("out-m", "KORVEL Tarnlow A Port4", "MIDI Out", "midi", false, {"proxy"}));

    IPtr<IPortRegistry> registry = hostObject<IPortRegistry>(*host);
    ASSERT_TRUE(registry);
    void* face = registry.get();
    EXPECT_EQ(callSlot<int32>(face, 1), 3);
    // Indexes follow the order of adding, from 0, so 1 is the port "in-b".
    EXPECT_EQ(callSlot<IPort*>(face, 2, 1), second);
    EXPECT_EQ(callSlot<IPort*>(face, 3, "in-b"), second);
    // With three ports the valid indexes are 0 to 2. One past the end and a negative index both
    // give null instead of a port.
    EXPECT_EQ(callSlot<IPort*>(face, 2, 3), nullptr);
    EXPECT_EQ(callSlot<IPort*>(face, 2, -1), nullptr);
    // "in-" begins two of the ids but equals neither, so this shows that ids are matched whole.
    EXPECT_EQ(callSlot<IPort*>(face, 3, "in-"), nullptr);

    // The conversion to IPort* matters: callSlot takes a void*, so a Port* would be passed without
    // any adjustment to the interface's table.
    IPort* port = second;
    // The port does not return its id; it writes it into a string object supplied by the caller.
    auto id = IPtr<StringObject>::adopt(new StringObject);
    EXPECT_TRUE(callSlot<TBool>(port, 1, static_cast<IStringResult*>(id.get())));
    EXPECT_STREQ(id->getText8(), "in-b");
    EXPECT_TRUE(callSlot<TBool>(port, 2, "audio"));
    EXPECT_FALSE(callSlot<TBool>(port, 2, "midi"));
    // Index 2 is "out-m", the one port that was set up with a property.
    EXPECT_TRUE(callSlot<TBool>(static_cast<IPort*>(host->ports().port(2)), 3, "proxy"));
    EXPECT_FALSE(callSlot<TBool>(port, 3, "virtual"));
    EXPECT_TRUE(callSlot<TBool>(port, 4));
    EXPECT_EQ(std::u16string(callSlot<const TChar*>(port, 5)), u"KORVEL Tarnlow A Port2");
    EXPECT_EQ(std::u16string(callSlot<const TChar*>(port, 7)), u"Audio In 2");

    EXPECT_TRUE(callSlot<TBool>(port, 9));
    // TBool(false) makes the deduced argument type match the interface, where a bare false would
    // be passed as a bool.
    callSlot<void>(port, 10, TBool(false));
    EXPECT_FALSE(callSlot<TBool>(port, 9));
    callSlot<void>(port, 10, TBool(true));
    EXPECT_TRUE(callSlot<TBool>(port, 9));
    // The two writes are recorded in order, while the three reads through operation 9 leave no
    // entry.
    EXPECT_EQ(second->displayCalls(), (std::vector<bool>{false, true}));
}

// Stores each notification it receives, in order of arrival. The changed objects are kept as raw
// pointers without a reference, so they may be used only while those objects are alive.
class Dependent final : public FObject
{
public:
    void PLUGIN_API update(FUnknown* changed, int32 message) override
    {
        updates.emplace_back(changed, message);
    }
    std::vector<std::pair<FUnknown*, int32>> updates;
};

TEST(TestHost, TheMixersSelectedValueAnswersItsIntegerAndTextAndTakesANewInteger)
{
    IPtr<Host> host = Host::create();
    Device* mixer = host->devices().addDevice("Mixer", "Mixer");
    mixer->addValue("selected", 3, "MIDI 04");
    auto dependent = IPtr<Dependent>::adopt(new Dependent);

    IPtr<IDeviceList> list = hostObject<IDeviceList>(*host);
    ASSERT_TRUE(list);
    // The index counts among the devices that match the name. There is one "Mixer", so 0 finds it
    // and 1 gives null.
    IDevice* device = callSlot<IDevice*>(list.get(), 4, "Mixer", 0);
    ASSERT_EQ(device, mixer->face());
    EXPECT_EQ(callSlot<IDevice*>(list.get(), 4, "Mixer", 1), nullptr);
    EXPECT_EQ(callSlot<IDevice*>(list.get(), 4, "VST Mixer", 0), nullptr);
    EXPECT_STREQ(callSlot<const char8*>(device, 1), "Mixer");

    // The value is the asker's: one reference to release.
    IValue* selected = callSlot<IValue*>(device, 6, "selected");
    ASSERT_NE(selected, nullptr);
    // A name that was never added gives null, so there is nothing to release.
    EXPECT_EQ(callSlot<IValue*>(device, 6, "output"), nullptr);
    EXPECT_EQ(callSlot<int32>(selected, 3), 3);
    TChar text[256] = {};
    // The size goes in as a count of TChar units, not bytes.
    int32 size = 256;
    EXPECT_EQ(callSlot<tresult>(selected, 15, static_cast<TChar*>(text), &size), kResultOk);
    EXPECT_EQ(std::u16string(text), u"MIDI 04");

    IPtr<IUpdateHandler> updates = hostObject<IUpdateHandler>(*host);
    ASSERT_TRUE(updates);
    ASSERT_EQ(updates->addDependent(selected, dependent), kResultOk);
    // The first argument is the new integer and the second says whether dependents are told. The
    // notice arrives during this call, with no pump needed.
    EXPECT_EQ(callSlot<tresult>(selected, 17, 5, 1), kResultOk);
    EXPECT_EQ(callSlot<int32>(selected, 3), 5);
    // Set with 1: the value's dependents hear of it.
    ASSERT_EQ(dependent->updates.size(), 1u);
    EXPECT_EQ(dependent->updates[0].second, IDependent::kChanged);
    // The pointer is queried instead of compared, because the notice may name the object through
    // another of its interfaces.
    EXPECT_TRUE(queryAs<IValue>(dependent->updates[0].first));
    // Set with 0: they do not.
    callSlot<tresult>(selected, 17, 6, 0);
    EXPECT_EQ(dependent->updates.size(), 1u);
    // The log holds both calls with their second argument, so the silent change to 6 shows up here
    // although the dependent never heard of it.
    EXPECT_EQ(mixer->value("selected")->setIntCalls(),
              (std::vector<std::pair<int32, int32>>{{5, 1}, {6, 0}}));

    // The dependent is taken off while the value is surely alive; after that the reference
    // obtained from operation 6 is returned.
    updates->removeDependent(selected, dependent);
    selected->release();
}

TEST(TestHost, ValuesAndDevicesOfAnEightBitHostAnswerOnlyTheirOwnIds)
{
    IPtr<Host> host = Host::create(kAllExtensions, {"Old Host", "1.0", "1", "/opt", 1});
    Device* mixer = host->devices().addDevice("Mixer", "Mixer");
    Value* selected = mixer->addValue("selected", 0, "Track 1");

    // The usual ids are refused here, so a plug-in expecting 16-bit text cannot take the bytes for
    // wide characters.
    EXPECT_FALSE(queryAs<IValue>(selected->face()));
    EXPECT_FALSE(queryAs<IDevice>(mixer->face()));
    void* obj = nullptr;
    // The other id leads to the same interface layout, so the result can be cast to IValue to
    // release the reference just gained.
    ASSERT_EQ(selected->face()->queryInterface(IValueNotUnicodeID, &obj), kResultOk);
    static_cast<IValue*>(obj)->release();
    ASSERT_EQ(mixer->face()->queryInterface(IDeviceNotUnicodeID, &obj), kResultOk);
    static_cast<IDevice*>(obj)->release();

    // The text comes as bytes, cut to the buffer and terminated.
    TChar text[3];
    // The filler contains no zero byte, so the terminator found below must come from getText.
    std::memset(text, 0x7F, sizeof text);
    // Three TChar units are six bytes, which hold five letters and the terminator. "Track 1" is
    // therefore cut to "Track".
    int32 size = 3;
    ASSERT_EQ(selected->getText(text, &size), kResultOk);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "Track");
}

TEST(TestHost, TheUpdateHandlerRecordsDependentsAndDeliversUpdates)
{
    IPtr<Host> host = Host::create();
    UpdateHandler& updates = host->updates();
    Device* mixer = host->devices().addDevice("Mixer", "Mixer");
    auto first = IPtr<Dependent>::adopt(new Dependent);
    auto second = IPtr<Dependent>::adopt(new Dependent);

    // Registered through one interface, found through another: objects are told apart by identity.
    ASSERT_EQ(updates.addDependent(mixer->face(), first), kResultOk);
    // The same mixer is passed as IConnector, so its address may differ from face(). Both entries
    // still count for one object, which gives the 2 below.
    ASSERT_EQ(updates.addDependent(static_cast<IConnector*>(mixer), second), kResultOk);
    EXPECT_EQ(updates.dependentsOf(mixer->face()).size(), 2u);

    // Triggering delivers before it returns, so both counts can be checked straight away.
    EXPECT_EQ(updates.triggerUpdates(mixer->face(), IDependent::kChanged), kResultOk);
    EXPECT_EQ(first->updates.size(), 1u);
    EXPECT_EQ(second->updates.size(), 1u);

    EXPECT_EQ(updates.removeDependent(mixer->face(), second), kResultOk);
    // A second removal finds nothing and says so, but it still enters the log.
    EXPECT_EQ(updates.removeDependent(mixer->face(), second), kResultFalse);
    // A deferred update waits in the handler: first stays at one notice until pump calls
    // deliverDeferred, then has two. The removed second stays at one.
    EXPECT_EQ(updates.deferUpdates(mixer->face(), IDependent::kDestroyed), kResultOk);
    EXPECT_EQ(first->updates.size(), 1u);
    host->pump();
    ASSERT_EQ(first->updates.size(), 2u);
    EXPECT_EQ(first->updates[1].second, IDependent::kDestroyed);
    EXPECT_EQ(second->updates.size(), 1u);

    const std::vector<UpdateHandler::Call> calls = updates.calls();
    std::vector<std::string> kinds;
    for (const auto& call : calls)
        kinds.push_back(call.kind);
    // Both removals appear, the failed one included, and delivery by pump adds no entry. The log
    // was read before the last removal below, so that one is absent.
    EXPECT_EQ(kinds, (std::vector<std::string>{"add", "add", "trigger", "remove", "remove", "defer"}));
    updates.removeDependent(mixer->face(), first);
    EXPECT_EQ(updates.dependentCount(), 0);
}

TEST(TestHost, TheComponentPortHandlerRecordsTheBusDescriptorsItGets)
{
    IPtr<Host> host = Host::create();
    Port* left = host->ports().add(portSetup("in-1", "In 1", "In 1", "audio", true));
    Port* right = host->ports().add(portSetup("in-2", "In 2", "In 2", "audio", true));

    // Bus descriptors are made anew for each request, unlike the other host objects, which is why
    // the two pointers must differ.
    IPtr<Vst::IBusDescriptor> first = hostObject<Vst::IBusDescriptor>(*host);
    IPtr<Vst::IBusDescriptor> second = hostObject<Vst::IBusDescriptor>(*host);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // Own operation 1 sets the layout, and operation 4 assigns a port to a channel number.
    callSlot<tresult>(first.get(), 1, 3);
    callSlot<tresult>(first.get(), 4, 0, static_cast<IPort*>(left));
    callSlot<tresult>(first.get(), 4, 1, static_cast<IPort*>(right));
    callSlot<tresult>(second.get(), 1, 3);
    // The cast gives the argument the type IPort*; a bare nullptr would be deduced as nullptr_t.
    callSlot<tresult>(second.get(), 4, 0, static_cast<IPort*>(nullptr));
    callSlot<tresult>(second.get(), 4, 1, static_cast<IPort*>(nullptr));

    IPtr<Vst::IComponentPortHandler> handler =
        queryAs<Vst::IComponentPortHandler>(static_cast<Vst::IComponentHandler*>(&host->componentHandler()));
    ASSERT_TRUE(handler);
    // The array holds plain pointers without references; first and second keep the descriptors
    // alive during the call.
    Vst::IBusDescriptor* descriptors[2] = {first, second};
    // The closing 2 is the length of the array, which the callee cannot find out by itself.
    EXPECT_EQ(callSlot<tresult>(handler.get(), 1, 0, 0, descriptors, 2), kResultOk);
    IPort* ports[1] = {left};
    // One single-port array serves as both lists, so the log must show left in ports and in
    // ports2.
    callSlot<tresult>(handler.get(), 2, ports, 1, ports, 1);
    // The 7 is an arbitrary answer chosen so that the slot call below can be seen to return it.
    host->componentHandler().setRemoveAnswer(7);
    EXPECT_EQ(callSlot<int32>(handler.get(), 4, static_cast<IPort*>(right)), 7);

    // The host lists descriptors in order of creation, so made[0] is first and made[1] is second.
    const std::vector<IPtr<BusDescriptor>> made = host->busDescriptors();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->layout(), 3);
    EXPECT_EQ(made[0]->channelPort(0), left);
    EXPECT_EQ(made[0]->channelPort(1), right);
    EXPECT_EQ(made[1]->channelPort(0), nullptr);
    // Assigning a null port leaves the channel empty but still counts as a call, so channels 0 and
    // 1 give two entries.
    EXPECT_EQ(made[1]->channelCalls().size(), 2u);

    const auto connected = host->componentHandler().calls("connectAudioBusses");
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].flags, 0);
    // The logged pointers equal those the host kept, so the handler received the very descriptors
    // that createHostObject made.
    EXPECT_EQ(connected[0].descriptors, (std::vector<Vst::IBusDescriptor*>{made[0].get(), made[1].get()}));
    const auto routed = host->componentHandler().calls("setMidiOutputPorts");
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].ports, std::vector<IPort*>{left});
    EXPECT_EQ(routed[0].ports2, std::vector<IPort*>{left});
    const auto removed = host->componentHandler().calls("removeMidiInputPort");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].ports, std::vector<IPort*>{right});
}

} // namespace
} // namespace host_objects_test
