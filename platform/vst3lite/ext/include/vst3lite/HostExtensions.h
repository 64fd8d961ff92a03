#pragma once
// Host extension interfaces of hosts that detect external instruments: host identity, host classes and their
// component factory, devices and values, the port registry and its ports, bus descriptors, the component port
// handler, the external-effect interface a plug-in offers, and the host platform query.
//
// These belong to the host; a plug-in calls only the operations named here. Each operation keeps its place in
// the table: "operation n" below counts the operations after the three of FUnknown (own operation n sits in
// table slot n + 2). Places the plug-in never calls are held by reservedN operations that answer
// kNotImplemented, so an implementation overrides only what it offers.

#include "vst3lite/FUnknown.h"
#include "vst3lite/StringObject.h"

namespace Steinberg
{

// Identity of a host whose texts are 16-bit (or, where its text kind says so, 8-bit in a 16-bit buffer).
class IHostApplicationW : public FUnknown
{
public:
    virtual const char16* PLUGIN_API getNameW() = 0;                    // 1
    virtual const char16* PLUGIN_API getVersionW() = 0;                 // 2
    virtual const char16* PLUGIN_API getBuildW() = 0;                   // 3
    virtual tresult PLUGIN_API getApplicationPathW(String128 path) = 0; // 4
    // 5: the text kind of the texts above: 0 when they are UTF-16, any other value when they are 8-bit.
    virtual int32 PLUGIN_API isUnicodeApplication() = 0;

    static constexpr FUID iid{0x97E507DA, 0xE5594EEA, 0xA5AC4042, 0xE458F2B4};
};

// The same identity with 8-bit texts; a plug-in only asks whether the host offers it.
class IHostApplicationA : public FUnknown
{
public:
    virtual const char8* PLUGIN_API getNameA() = 0;
    virtual const char8* PLUGIN_API getVersionA() = 0;
    virtual const char8* PLUGIN_API getBuildA() = 0;
    virtual tresult PLUGIN_API getApplicationPathA(char8 path[128]) = 0;
    virtual int32 PLUGIN_API isUnicodeApplication() = 0;

    static constexpr FUID iid{0xCC0B7716, 0x362B4EE5, 0x89EE5F41, 0x5458463F};
};

// The host's objects by interface id.
class IHostClasses : public FUnknown
{
public:
    // 1: fills obj with a host object offering the interface (one reference), or null.
    virtual tresult PLUGIN_API createHostObject(const TUID iid, void** obj) = 0;

    static constexpr FUID iid{0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B};
};

// The host's factory of registered components, by attribute. Obtained from the host classes.
class IComponentFactory : public FUnknown
{
public:
    // 1: the component whose attribute has the value (one reference), or null and kResultFalse.
    virtual tresult PLUGIN_API createByAttribute(FIDString attribute, FIDString value,
                                                 FUnknown** component) = 0;
    // 2: hands a component back to the host, which releases it.
    virtual tresult PLUGIN_API releaseComponent(FUnknown* component) = 0;

    static constexpr FUID iid{0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185};
};

class IDevice;

// A value of a device: an integer with a text.
class IValue : public FUnknown
{
public:
    virtual tresult PLUGIN_API reserved1() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved2() { return kNotImplemented; }
    virtual int32 PLUGIN_API getInt() = 0; // 3
    virtual tresult PLUGIN_API reserved4() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved5() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved6() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved7() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved8() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved9() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved10() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved11() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved12() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved13() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved14() { return kNotImplemented; }
    // 15: the text into `buffer`; *size holds the buffer's size in 16-bit units (256).
    virtual tresult PLUGIN_API getText(TChar* buffer, int32* size) = 0;
    virtual tresult PLUGIN_API reserved16() { return kNotImplemented; }
    // 17: sets the integer; `notify` 1 tells the value's dependents.
    virtual tresult PLUGIN_API setInt(int32 value, int32 notify) = 0;

    static constexpr FUID iid{0x2E61B9C2, 0xAB2F47C9, 0x9CFB458B, 0xDB6E4E1F};
};

// A device of the host (its mixer, a track, an instrument slot); children are borrowed, values owned by the
// asker.
class IDevice : public FUnknown
{
public:
    virtual const char8* PLUGIN_API getTypeName() = 0; // 1
    virtual tresult PLUGIN_API reserved2() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved3() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved4() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved5() { return kNotImplemented; }
    virtual IValue* PLUGIN_API getValue(FIDString name) = 0; // 6
    virtual tresult PLUGIN_API reserved7() { return kNotImplemented; }
    virtual int32 PLUGIN_API getChildCount() = 0;          // 8
    virtual IDevice* PLUGIN_API getChild(int32 index) = 0; // 9

    static constexpr FUID iid{0xAA9BD1AE, 0x0EF94229, 0xB79F96F0, 0xA9BB031D};
};

class IDeviceList : public FUnknown
{
public:
    virtual tresult PLUGIN_API reserved1() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved2() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved3() { return kNotImplemented; }
    // 4: the device of the class (borrowed), or null.
    virtual IDevice* PLUGIN_API getDeviceByClass(FIDString className, int32 index) = 0;

    static constexpr FUID iid{0x7F60CB8A, 0xB7784BB5, 0x9465FBB7, 0xF9CCC827};
};

// Asked of a device: whether it is connected with another device.
class IConnector : public FUnknown
{
public:
    virtual tresult PLUGIN_API reserved1() { return kNotImplemented; }
    virtual TBool PLUGIN_API isConnectedWith(IDevice* device) = 0; // 2

    static constexpr FUID iid{0x52F474D9, 0xA7284CA5, 0xA9CC0C30, 0x7B17127A};
};

// The ids under which a host that is not a unicode host is asked for the 8-bit-text forms of IValue and
// IDevice; the operations are the same.
constexpr FUID IValueNotUnicodeID{0x7996D80C, 0x0C444221, 0xBD9EA6D8, 0x79F33A3E};
constexpr FUID IDeviceNotUnicodeID{0x967572B2, 0x3AA243EB, 0xA4ECACCC, 0xA81F8205};

// A port of the host's port registry (borrowed from it; never asked for by id).
class IPort : public FUnknown
{
public:
    // 1: writes the port's id into the result; false when it did not.
    virtual TBool PLUGIN_API getId(IStringResult* result) = 0;
    virtual TBool PLUGIN_API isMediaType(FIDString kind) = 0;     // 2: "audio", "midi"
    virtual TBool PLUGIN_API hasProperty(FIDString property) = 0; // 3: "virtual", "proxy"
    virtual TBool PLUGIN_API isInput() = 0;                       // 4
    virtual const TChar* PLUGIN_API getName() = 0;                // 5
    virtual tresult PLUGIN_API reserved6() { return kNotImplemented; }
    virtual const TChar* PLUGIN_API getDisplayName() = 0; // 7
    virtual tresult PLUGIN_API reserved8() { return kNotImplemented; }
    virtual TBool PLUGIN_API isDisplayed() = 0;                // 9
    virtual void PLUGIN_API setDisplayed(TBool displayed) = 0; // 10
};

class IPortRegistry : public FUnknown
{
public:
    virtual int32 PLUGIN_API getPortCount() = 0;               // 1
    virtual IPort* PLUGIN_API getPortByIndex(int32 index) = 0; // 2
    virtual IPort* PLUGIN_API getPortById(FIDString id) = 0;   // 3

    static constexpr FUID iid{0xB6C29A8E, 0x5476493E, 0xA8E99F1C, 0xB51AB756};
};

// The host's platform: asked by a service module whether it may unload its libraries at terminate.
class IPlatform2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API reserved1() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved2() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved3() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved4() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved5() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved6() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved7() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved8() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved9() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved10() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved11() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved12() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved13() { return kNotImplemented; }
    // Table slot 16 (counting the three of FUnknown from 0): true allows unloading.
    virtual TBool PLUGIN_API mayUnloadModules() = 0;

    static constexpr FUID iid{0x1BC82887, 0x0EE84A33, 0x8981D81E, 0x7B58EC93};
};

namespace Vst
{

// The plug-in's audio bus as the host should connect it: a channel layout and one port per channel.
class IBusDescriptor : public FUnknown
{
public:
    virtual tresult PLUGIN_API setLayout(int32 layout) = 0; // 1: 3 is two channels, left and right
    virtual tresult PLUGIN_API reserved2() { return kNotImplemented; }
    virtual tresult PLUGIN_API reserved3() { return kNotImplemented; }
    virtual tresult PLUGIN_API setChannelPort(int32 channel, IPort* port) = 0; // 4: port may be null

    static constexpr FUID iid{0xE934BAB8, 0xBE4E457C, 0x9C0F1910, 0xBF641ADC};
};

// Asked of the host's component handler: connects the plug-in's busses to host ports.
class IComponentPortHandler : public FUnknown
{
public:
    // 1: connects the audio busses as the descriptors say.
    virtual tresult PLUGIN_API connectAudioBusses(int32 arg1, int32 arg2, IBusDescriptor** descriptors,
                                                  int32 count) = 0;
    // 2: routes the MIDI output to the ports (the same array twice; null and 0 for none).
    virtual tresult PLUGIN_API setMidiOutputPorts(IPort** ports, int32 count, IPort** ports2,
                                                  int32 count2) = 0;
    virtual tresult PLUGIN_API reserved3() { return kNotImplemented; }
    // 4: removes the port from the host's MIDI inputs.
    virtual int32 PLUGIN_API removeMidiInputPort(IPort* port) = 0;

    static constexpr FUID iid{0x1D5AAE13, 0x59D54632, 0x81D0B9F5, 0x61394030};
};

// Offered by an external-instrument controller to the host.
class IExternalEffectUsingSKI : public FUnknown
{
public:
    virtual tresult PLUGIN_API hostReadyForSetPortConnections() = 0; // 1
    virtual tresult PLUGIN_API getReturnGain(float& gain) = 0;       // 2

    static constexpr FUID iid{0x07938E89, 0xBA0D4CA8, 0x8C7286AB, 0xA9DDA95B};
};

} // namespace Vst
} // namespace Steinberg
