/*
 * Checks that the operations of the host extension interfaces sit in the table slots that callers
 * rely on. For each interface a recorder overrides the operations of interest, writes a line to
 * its log and gives a simple answer. The tests reach these methods through callSlot, by number and
 * not by name. The answer shows that arguments and result came through, and the log shows which
 * method ran. Slots that a recorder doesn't override are expected to answer kNotImplemented and
 * leave no line.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/AssistantInterfaces.h"
#include "vst3lite/HostExtensions.h"

namespace host_extension_slot_test
{

namespace
{

using namespace Steinberg;
using Log = std::vector<std::string>;

// Calls the operation in table slot `slot` of the interface at `face`, as a caller compiled against another
// declaration of the same table would: the three FUnknown operations are slots 0 to 2, own operation n is n
// + 2.
template <typename R, typename... Args> R callSlot(void* face, int ownOperation, Args... args)
{
    using Function = R (*)(void*, Args...);
    // The first word of an object with virtual functions points to its table under the C++ ABI
    // used on Linux. face must therefore be the address of the interface part itself.
    Function* table = *static_cast<Function**>(face);
    return table[ownOperation + 2](face, args...);
}

// FUnknown for the recorders; they live on the stack and are never counted down to zero.
#define RECORDER_UNKNOWN                                                                                     \
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override                                       \
    {                                                                                                        \
        *obj = nullptr;                                                                                      \
        return kNoInterface;                                                                                 \
    }                                                                                                        \
    uint32 PLUGIN_API addRef() override                                                                      \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    uint32 PLUGIN_API release() override                                                                     \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    Log log;

// Many methods here use the comma operator to log the call and return a value in one statement:
// the left side runs first, and the right side is the result.
struct HostApplicationW : IHostApplicationW
{
    RECORDER_UNKNOWN
    const char16* PLUGIN_API getNameW() override { return log.push_back("getNameW"), u"Standalone"; }
    const char16* PLUGIN_API getVersionW() override { return log.push_back("getVersionW"), u"Version 1.6.6"; }
    const char16* PLUGIN_API getBuildW() override { return log.push_back("getBuildW"), u"Build 28"; }
    tresult PLUGIN_API getApplicationPathW(String128 path) override
    {
        log.push_back("getApplicationPathW");
        // The bound of 128 is the capacity of the String128 that the caller passes.
        strncpy16(path, u"/opt/tarnlow", 128);
        return kResultOk;
    }
    // Answers 0, which the test expects back from slot 5.
    int32 PLUGIN_API isUnicodeApplication() override { return log.push_back("isUnicodeApplication"), 0; }
};

TEST(HostExtensionSlotTest, HostApplicationWAnswersAtSlotsOneToFive)
{
    HostApplicationW host;
    // The cast to the interface comes before the one to void*, which keeps no type. callSlot then
    // finds the table of this interface, wherever it lies within the recorder.
    void* face = static_cast<IHostApplicationW*>(&host);
    // callSlot takes the result type on trust, so it must match the method's own; the argument
    // types follow from the values passed.
    EXPECT_EQ(std::u16string(callSlot<const char16*>(face, 1)), u"Standalone");
    EXPECT_EQ(std::u16string(callSlot<const char16*>(face, 2)), u"Version 1.6.6");
    EXPECT_EQ(std::u16string(callSlot<const char16*>(face, 3)), u"Build 28");
    String128 path{};
    EXPECT_EQ(callSlot<tresult>(face, 4, static_cast<TChar*>(path)), kResultOk);
    EXPECT_EQ(std::u16string(path), u"/opt/tarnlow");
    EXPECT_EQ(callSlot<int32>(face, 5), 0);
    // Lists the methods in slot order, so two exchanged operations would show here even if their
    // answers had the same type.
    EXPECT_EQ(host.log,
              (Log{"getNameW", "getVersionW", "getBuildW", "getApplicationPathW", "isUnicodeApplication"}));
}

// Overrides ten operations of IPort but leaves two of its slots, 6 and 8, to the interface's
// default.
struct Port : IPort
{
    RECORDER_UNKNOWN
    TBool PLUGIN_API getId(IStringResult* result) override
    {
        log.push_back("getId");
        // The text goes back through the caller's result object, so no buffer changes hands.
        result->setText("port-7");
        return true;
    }
    TBool PLUGIN_API isMediaType(FIDString kind) override
    {
        // Wrapped in std::string to compare the characters; comparing the two pointers would say
        // nothing about the text.
        return log.push_back(std::string("isMediaType ") + kind), std::string(kind) == "audio";
    }
    TBool PLUGIN_API hasProperty(FIDString property) override
    {
        return log.push_back(std::string("hasProperty ") + property), false;
    }
    TBool PLUGIN_API isInput() override { return log.push_back("isInput"), true; }
    const TChar* PLUGIN_API getName() override { return log.push_back("getName"), u"KORVEL Tarnlow A Port4"; }
    const TChar* PLUGIN_API getDisplayName() override { return log.push_back("getDisplayName"), u"In 3/4"; }
    TBool PLUGIN_API isDisplayed() override { return log.push_back("isDisplayed"), displayed; }
    void PLUGIN_API setDisplayed(TBool value) override
    {
        log.push_back("setDisplayed");
        displayed = value;
    }
    // Shared by setDisplayed and isDisplayed, so a value written through one slot can be read
    // through the other.
    TBool displayed = true;
};

TEST(HostExtensionSlotTest, PortSlotTenSetsTheFlagSlotNineReads)
{
    Port port;
    void* face = static_cast<IPort*>(&port);
    // Unlike the recorders, this object is counted: it starts with the reference from new, which
    // the release below gives back.
    auto* id = new StringObject;
    EXPECT_TRUE(callSlot<TBool>(face, 1, static_cast<IStringResult*>(id)));
    EXPECT_STREQ(id->getText8(), "port-7");
    id->release();
    // The argument type fixes the type of the function called, so the text is cast to the
    // parameter's own type, FIDString.
    EXPECT_TRUE(callSlot<TBool>(face, 2, static_cast<FIDString>("audio")));
    EXPECT_FALSE(callSlot<TBool>(face, 3, static_cast<FIDString>("virtual")));
    EXPECT_TRUE(callSlot<TBool>(face, 4));
    EXPECT_EQ(std::u16string(callSlot<const TChar*>(face, 5)), u"KORVEL Tarnlow A Port4");
    EXPECT_EQ(std::u16string(callSlot<const TChar*>(face, 7)), u"In 3/4");
    // Port doesn't override slots 6 and 8. They still take up a place, which keeps getDisplayName
    // at 7 and isDisplayed at 9.
    EXPECT_EQ(callSlot<tresult>(face, 6), kNotImplemented);
    EXPECT_EQ(callSlot<tresult>(face, 8), kNotImplemented);
    // Written as TBool(false) so that the argument has the parameter's type and not bool.
    callSlot<void>(face, 10, TBool(false));
    EXPECT_FALSE(callSlot<TBool>(face, 9));
    // Switching back to true shows that slot 9 follows the flag both ways and doesn't just answer
    // a constant.
    callSlot<void>(face, 10, TBool(true));
    EXPECT_TRUE(callSlot<TBool>(face, 9));
    // Neither call to slots 6 and 8 appears, since the default answer comes without logging.
    EXPECT_EQ(port.log,
              (Log{"getId", "isMediaType audio", "hasProperty virtual", "isInput", "getName",
                   "getDisplayName", "setDisplayed", "isDisplayed", "setDisplayed", "isDisplayed"}));
}

// Holds one integer that getInt reads and setInt writes. The test uses the pair to prove that
// slots 3 and 17 work on the same value.
struct Value : IValue
{
    RECORDER_UNKNOWN
    int32 PLUGIN_API getInt() override { return log.push_back("getInt"), integer; }
    tresult PLUGIN_API getText(TChar* buffer, int32* size) override
    {
        // size comes in as the capacity in characters, not bytes, since it serves as the bound of
        // the copy below. It is logged to show that the pointer arrived intact, and it is left
        // unchanged.
        log.push_back("getText " + std::to_string(*size));
        strncpy16(buffer, u"selected", *size);
        return kResultOk;
    }
    tresult PLUGIN_API setInt(int32 value, int32 notify) override
    {
        // Both integers are logged in order; notify has no other effect here.
        log.push_back("setInt " + std::to_string(value) + " " + std::to_string(notify));
        integer = value;
        return kResultOk;
    }
    // Starts at 4, so the later 1 can only come from setInt.
    int32 integer = 4;
};

TEST(HostExtensionSlotTest, ValueAnswersAtSlotsThreeFifteenSeventeen)
{
    Value value;
    void* face = static_cast<IValue*>(&value);
    EXPECT_EQ(callSlot<int32>(face, 3), 4);
    TChar text[256] = {};
    int32 size = 256;
    // The size is passed by address, and 256 matches the number of characters in text.
    EXPECT_EQ(callSlot<tresult>(face, 15, static_cast<TChar*>(text), &size), kResultOk);
    EXPECT_EQ(std::u16string(text), u"selected");
    // Value and notify are both 1 here, and int32(1) states the parameter type outright.
    EXPECT_EQ(callSlot<tresult>(face, 17, int32(1), int32(1)), kResultOk);
    // Reads slot 3 once more: it answered 4 before the call to slot 17 and must answer 1 now.
    EXPECT_EQ(callSlot<int32>(face, 3), 1);
    // A few of the slots between the overridden ones. They must exist and answer, or getText and
    // setInt would move from 15 and 17.
    for (int placeholder : {1, 2, 4, 14, 16})
        EXPECT_EQ(callSlot<tresult>(face, placeholder), kNotImplemented) << placeholder;
    EXPECT_EQ(value.log, (Log{"getInt", "getText 256", "setInt 1 1", "getInt"}));
}

// Hands out its own value and itself as child, so the test can check the returned pointers by
// address.
struct Device : IDevice
{
    RECORDER_UNKNOWN
    const char8* PLUGIN_API getTypeName() override { return log.push_back("getTypeName"), "MidiChannel"; }
    IValue* PLUGIN_API getValue(FIDString name) override
    {
        // The pointer is to a member, with no reference added; it is valid as long as the device
        // is.
        return log.push_back(std::string("getValue ") + name), &value;
    }
    int32 PLUGIN_API getChildCount() override { return log.push_back("getChildCount"), 2; }
    IDevice* PLUGIN_API getChild(int32 index) override
    {
        // Any index gives this same device. The index goes to the log, which is where the test
        // checks it.
        return log.push_back("getChild " + std::to_string(index)), this;
    }
    Value value;
};

// Contains the device that it returns, which in turn contains a value, so one list on the stack
// provides the whole chain.
struct DeviceList : IDeviceList
{
    RECORDER_UNKNOWN
    IDevice* PLUGIN_API getDeviceByClass(FIDString className, int32 index) override
    {
        log.push_back(std::string("getDeviceByClass ") + className + " " + std::to_string(index));
        return &device;
    }
    Device device;
};

// Answers true for any device but null, which is enough to show that the pointer reached the
// method.
struct Connector : IConnector
{
    RECORDER_UNKNOWN
    TBool PLUGIN_API isConnectedWith(IDevice* device) override
    {
        return log.push_back("isConnectedWith"), device != nullptr;
    }
};

TEST(HostExtensionSlotTest, DeviceListDeviceAndConnectorAnswerAtTheirSlots)
{
    DeviceList list;
    void* listFace = static_cast<IDeviceList*>(&list);
    // The plain 0 is wrapped in int32, and the result type is the interface pointer that the
    // method returns.
    auto* device = callSlot<IDevice*>(listFace, 4, static_cast<FIDString>("Mixer"), int32(0));
    // Equal addresses mean that the returned pointer is the device inside the list.
    EXPECT_EQ(device, &list.device);
    EXPECT_EQ(callSlot<tresult>(listFace, 1), kNotImplemented);

    // Taken from the recorder itself, through the same cast to the interface as for the list.
    void* deviceFace = static_cast<IDevice*>(&list.device);
    EXPECT_STREQ(callSlot<const char8*>(deviceFace, 1), "MidiChannel");
    EXPECT_EQ(callSlot<IValue*>(deviceFace, 6, static_cast<FIDString>("selected")), &list.device.value);
    EXPECT_EQ(callSlot<int32>(deviceFace, 8), 2);
    // The child is the device itself; index 1 shows up in the log as "getChild 1".
    EXPECT_EQ(callSlot<IDevice*>(deviceFace, 9, int32(1)), &list.device);
    for (int placeholder : {2, 5, 7})
        EXPECT_EQ(callSlot<tresult>(deviceFace, placeholder), kNotImplemented) << placeholder;

    Connector connector;
    void* connectorFace = static_cast<IConnector*>(&connector);
    EXPECT_TRUE(callSlot<TBool>(connectorFace, 2, static_cast<IDevice*>(&list.device)));

    // Each recorder has a log of its own, so a call that reached the wrong object would be missing
    // in one list and extra in another.
    EXPECT_EQ(list.log, (Log{"getDeviceByClass Mixer 0"}));
    EXPECT_EQ(list.device.log, (Log{"getTypeName", "getValue selected", "getChildCount", "getChild 1"}));
    EXPECT_EQ(connector.log, (Log{"isConnectedWith"}));
}

// Returns the same port for any index and any ID; the log alone tells the two lookups and their
// arguments apart.
struct PortRegistry : IPortRegistry
{
    RECORDER_UNKNOWN
    int32 PLUGIN_API getPortCount() override { return log.push_back("getPortCount"), 3; }
    IPort* PLUGIN_API getPortByIndex(int32 index) override
    {
        return log.push_back("getPortByIndex " + std::to_string(index)), &port;
    }
    IPort* PLUGIN_API getPortById(FIDString id) override
    {
        return log.push_back(std::string("getPortById ") + id), &port;
    }
    Port port;
};

// Overrides the operations at slots 1 and 4. Slots 2 and 3 between them keep the default answer.
struct BusDescriptor : Vst::IBusDescriptor
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API setLayout(int32 layout) override
    {
        return log.push_back("setLayout " + std::to_string(layout)), kResultOk;
    }
    tresult PLUGIN_API setChannelPort(int32 channel, IPort* port) override
    {
        // A null port is a legal argument here and is logged as "none", so the test can tell both
        // cases apart.
        log.push_back("setChannelPort " + std::to_string(channel) + (port ? " port" : " none"));
        return kResultOk;
    }
};

struct ComponentPortHandler : Vst::IComponentPortHandler
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API connectAudioBusses(int32 a, int32 b, Vst::IBusDescriptor** descriptors,
                                          int32 count) override
    {
        // The count is logged as given and the array isn't read; " null" is added only when no
        // array came at all.
        log.push_back("connectAudioBusses " + std::to_string(a) + " " + std::to_string(b) + " " +
                      std::to_string(count) + (descriptors ? "" : " null"));
        return kResultOk;
    }
    tresult PLUGIN_API setMidiOutputPorts(IPort** ports, int32 count, IPort** ports2, int32 count2) override
    {
        // Compares the addresses of the two arrays, not their contents: "same" means that the
        // caller passed one array twice.
        log.push_back("setMidiOutputPorts " + std::to_string(count) + " " + std::to_string(count2) +
                      (ports == ports2 ? " same" : " different"));
        return kResultOk;
    }
    int32 PLUGIN_API removeMidiInputPort(IPort*) override { return log.push_back("removeMidiInputPort"), 0; }
};

TEST(HostExtensionSlotTest, RegistryDescriptorAndPortHandlerAnswerAtTheirSlots)
{
    // The registry owns the port used throughout this test, so it has to outlive the calls to the
    // descriptor and the handler.
    PortRegistry registry;
    void* registryFace = static_cast<IPortRegistry*>(&registry);
    EXPECT_EQ(callSlot<int32>(registryFace, 1), 3);
    EXPECT_EQ(callSlot<IPort*>(registryFace, 2, int32(2)), &registry.port);
    EXPECT_EQ(callSlot<IPort*>(registryFace, 3, static_cast<FIDString>("port-7")), &registry.port);
    EXPECT_EQ(registry.log, (Log{"getPortCount", "getPortByIndex 2", "getPortById port-7"}));

    BusDescriptor descriptor;
    void* descriptorFace = static_cast<Vst::IBusDescriptor*>(&descriptor);
    EXPECT_EQ(callSlot<tresult>(descriptorFace, 1, int32(3)), kResultOk);
    EXPECT_EQ(callSlot<tresult>(descriptorFace, 4, int32(1), static_cast<IPort*>(&registry.port)), kResultOk);
    // A bare nullptr would be passed with its own type; the cast makes it the IPort* that the slot
    // expects.
    EXPECT_EQ(callSlot<tresult>(descriptorFace, 4, int32(0), static_cast<IPort*>(nullptr)), kResultOk);
    EXPECT_EQ(callSlot<tresult>(descriptorFace, 2), kNotImplemented);
    EXPECT_EQ(callSlot<tresult>(descriptorFace, 3), kNotImplemented);
    EXPECT_EQ(descriptor.log, (Log{"setLayout 3", "setChannelPort 1 port", "setChannelPort 0 none"}));

    ComponentPortHandler handler;
    void* handlerFace = static_cast<Vst::IComponentPortHandler*>(&handler);
    // The same descriptor twice is enough, since the handler logs only the count and whether an
    // array came.
    Vst::IBusDescriptor* pair[2] = {&descriptor, &descriptor};
    IPort* chosen[1] = {&registry.port};
    // The array is cast to a pointer to its first element, and its length goes along as a separate
    // argument, here 2.
    EXPECT_EQ(callSlot<tresult>(handlerFace, 1, int32(0), int32(0), static_cast<Vst::IBusDescriptor**>(pair),
                                int32(2)),
              kResultOk);
    // The same one-element array serves for both lists, which is why the log must say "1 1 same".
    EXPECT_EQ(callSlot<tresult>(handlerFace, 2, static_cast<IPort**>(chosen), int32(1),
                                static_cast<IPort**>(chosen), int32(1)),
              kResultOk);
    EXPECT_EQ(callSlot<tresult>(handlerFace, 3), kNotImplemented);
    EXPECT_EQ(callSlot<int32>(handlerFace, 4, static_cast<IPort*>(&registry.port)), 0);
    // Slot 3 was called as well but leaves no line, so three entries stand for four calls.
    EXPECT_EQ(handler.log,
              (Log{"connectAudioBusses 0 0 2", "setMidiOutputPorts 1 1 same", "removeMidiInputPort"}));
}

// Refuses every request: it logs the call, sets the result to null and answers kResultFalse.
struct HostClasses : IHostClasses
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API createHostObject(const TUID, void** obj) override
    {
        log.push_back("createHostObject");
        *obj = nullptr;
        return kResultFalse;
    }
};

// Creates nothing: createByAttribute logs both texts and hands back null, and releaseComponent
// only logs that it was called.
struct ComponentFactory : IComponentFactory
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API createByAttribute(FIDString attribute, FIDString value, FUnknown** component) override
    {
        log.push_back(std::string("createByAttribute ") + attribute + " " + value);
        *component = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API releaseComponent(FUnknown*) override
    {
        return log.push_back("releaseComponent"), kResultOk;
    }
};

// The one override sits behind thirteen other operations of the interface. The test therefore uses
// it to check the length of the table.
struct Platform : IPlatform2
{
    RECORDER_UNKNOWN
    TBool PLUGIN_API mayUnloadModules() override { return log.push_back("mayUnloadModules"), answer; }
    // Changed by the test between two calls, so that the answer can be seen to follow it.
    TBool answer = false;
};

// Covers an operation without arguments and one that returns its result through a reference.
struct ExternalEffect : Vst::IExternalEffectUsingSKI
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API hostReadyForSetPortConnections() override
    {
        return log.push_back("hostReadyForSetPortConnections"), kResultOk;
    }
    tresult PLUGIN_API getReturnGain(float& gain) override
    {
        log.push_back("getReturnGain");
        gain = 1.41421354f;
        return kResultOk;
    }
};

TEST(HostExtensionSlotTest, HostClassesFactoryPlatformAndExternalEffectAnswerAtTheirSlots)
{
    HostClasses classes;
    // Not null at the start, so the check for null below proves that the method wrote through the
    // pointer.
    void* obj = reinterpret_cast<void*>(1);
    // An array parameter such as TUID is passed as a pointer, so the ID is cast to const char*.
    EXPECT_EQ(callSlot<tresult>(static_cast<IHostClasses*>(&classes), 1,
                                static_cast<const char*>(IPortRegistry::iid), &obj),
              kResultFalse);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(classes.log, (Log{"createHostObject"}));

    ComponentFactory factory;
    void* factoryFace = static_cast<IComponentFactory*>(&factory);
    // The factory sets this to null as well, so the release call further down passes a null
    // component; the recorder doesn't look at it.
    FUnknown* component = nullptr;
    callSlot<tresult>(factoryFace, 1, static_cast<FIDString>("UID"),
                      static_cast<FIDString>("424D96E1B8B44843B2B447924189471A"), &component);
    EXPECT_EQ(callSlot<tresult>(factoryFace, 2, component), kResultOk);
    EXPECT_EQ(factory.log,
              (Log{"createByAttribute UID 424D96E1B8B44843B2B447924189471A", "releaseComponent"}));

    // The platform query sits in table slot 16, counting FUnknown's three from 0.
    Platform platform;
    void* platformFace = static_cast<IPlatform2*>(&platform);
    using Query = TBool (*)(void*);
    // Read by hand so that the index is the full slot number. Through callSlot the same function
    // would be own operation 14, as 14 + 2 = 16.
    Query* table = *static_cast<Query**>(platformFace);
    EXPECT_FALSE(table[16](platformFace));
    // A second call with the answer changed rules out that slot 16 happens to hold something that
    // returns false.
    platform.answer = true;
    EXPECT_TRUE(table[16](platformFace));
    // Own operations 1 to 13 are table slots 3 to 15, so this walks the whole stretch between
    // FUnknown and the query.
    for (int placeholder = 1; placeholder <= 13; ++placeholder)
        EXPECT_EQ(callSlot<tresult>(platformFace, placeholder), kNotImplemented) << placeholder;
    // Two lines for the two queries; the thirteen calls in the loop must add none.
    EXPECT_EQ(platform.log, (Log{"mayUnloadModules", "mayUnloadModules"}));

    ExternalEffect effect;
    void* effectFace = static_cast<Vst::IExternalEffectUsingSKI*>(&effect);
    EXPECT_EQ(callSlot<tresult>(effectFace, 1), kResultOk);
    // Starts at 0, so the value checked below must come from the call.
    float gain = 0;
    // The method takes a reference, which the ABI passes as an address; &gain is therefore the
    // matching argument.
    EXPECT_EQ(callSlot<tresult>(effectFace, 2, &gain), kResultOk);
    EXPECT_FLOAT_EQ(gain, 1.41421354f);
    EXPECT_EQ(effect.log, (Log{"hostReadyForSetPortConnections", "getReturnGain"}));
}

// Logs and accepts both registrations without using the plug-in pointer, and answers 1 to
// IsUsingInstance.
struct Service : IExtensionVSTService
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API RegisterPlugin(IExternalPlugin*) override
    {
        return log.push_back("RegisterPlugin"), kResultOk;
    }
    tresult PLUGIN_API UnregisterPlugin(IExternalPlugin*) override
    {
        return log.push_back("UnregisterPlugin"), kResultOk;
    }
    int32 PLUGIN_API IsUsingInstance() override { return log.push_back("IsUsingInstance"), 1; }
};

// Owns the service that it hands out, so the returned pointer is valid while the getter lives.
struct Getter : IExtensionVSTServiceGetter
{
    RECORDER_UNKNOWN
    IExtensionVSTService* PLUGIN_API GetExtensionVSTService() override
    {
        return log.push_back("GetExtensionVSTService"), &service;
    }
    Service service;
};

// Records which of the two pointers were non-null and keeps neither.
struct Plugin : IExternalPlugin
{
    RECORDER_UNKNOWN
    tresult PLUGIN_API setPluginInfo(VstIEditorConnect* server, void* handle) override
    {
        // " server" and " handle" are added separately, so a null in either place would show in
        // the line.
        log.push_back(std::string("setPluginInfo") + (server ? " server" : "") + (handle ? " handle" : ""));
        return kResultOk;
    }
};

TEST(HostExtensionSlotTest, AssistantInterfacesAnswerAtTheirSlots)
{
    Getter getter;
    // The getter's single operation is its first, table slot 3, and must return the address of the
    // service inside it.
    EXPECT_EQ(callSlot<IExtensionVSTService*>(static_cast<IExtensionVSTServiceGetter*>(&getter), 1),
              &getter.service);
    Plugin plugin;
    void* serviceFace = static_cast<IExtensionVSTService*>(&getter.service);
    // The plug-in is only passed through here; the service doesn't call it, so its own log stays
    // empty until setPluginInfo below.
    EXPECT_EQ(callSlot<tresult>(serviceFace, 1, static_cast<IExternalPlugin*>(&plugin)), kResultOk);
    EXPECT_EQ(callSlot<tresult>(serviceFace, 2, static_cast<IExternalPlugin*>(&plugin)), kResultOk);
    EXPECT_EQ(callSlot<int32>(serviceFace, 3), 1);
    EXPECT_EQ(getter.service.log, (Log{"RegisterPlugin", "UnregisterPlugin", "IsUsingInstance"}));

    // Only its address is used: setPluginInfo tests the pointer for null and doesn't read through
    // it.
    int serverStandIn = 0;
    // setPluginInfo is table slot 3.
    EXPECT_EQ(callSlot<tresult>(static_cast<IExternalPlugin*>(&plugin), 1,
                                reinterpret_cast<VstIEditorConnect*>(&serverStandIn),
                                static_cast<void*>(&plugin)),
              kResultOk);
    // Both words must appear, which shows that the server and the handle arrived as non-null
    // pointers.
    EXPECT_EQ(plugin.log, (Log{"setPluginInfo server handle"}));
}

} // namespace
} // namespace host_extension_slot_test
