#pragma once
// The scripted host objects of the test host: ports and their registry, devices with values and their list,
// the update handler, the component factory, bus descriptors, the host platform, the component handler (with
// its port handler) and the plug-in frame.
//
// Each records what a plug-in does with it and answers what the test set. They are reference counted; the
// host keeps one reference to each and hands them out through its host classes. Texts are set as UTF-8 and
// handed out as the host's text kind says: UTF-16 on a unicode host (text kind 0), the 8-bit bytes behind a
// 16-bit pointer otherwise (padded with zeros so that a reader of either width finds a terminator).
//
// Threads: the test sets things up before the plug-in runs. What a plug-in calls may come from any thread;
// the records and the values a plug-in can change are guarded by each object's own lock, which is never held
// while a plug-in is called (dependents' update, for instance).

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vst3lite/EditController.h"
#include "vst3lite/HostExtensions.h"
#include "vst3lite/PlugView.h"
#include "vst3lite/RunLoop.h"

namespace TestHost
{

// What the host is, shared by the host and its objects: set when the host is made.
struct Flavor
{
    bool unicode = true;              // text kind 0: 16-bit texts, the unicode ids of values and devices
    bool componentPortHandler = true; // the component handler offers IComponentPortHandler
};

// A text as the host hands it out; see the file comment.
class HostText
{
public:
    HostText() : HostText(std::string()) {}
    explicit HostText(const std::string& utf8);
    const Steinberg::char16* pointer(bool unicode) const;
    const std::string& utf8() const { return m_utf8; }

private:
    std::string m_utf8;
    std::u16string m_utf16;
    std::u16string m_bytes; // the UTF-8 bytes packed into 16-bit units
};

// --- ports

struct PortSetup
{
    std::string id;
    std::string name;           // operation 5
    std::string displayName;    // operation 7
    std::string kind = "audio"; // "audio" or "midi"
    bool input = true;
    std::vector<std::string> properties; // "virtual", "proxy"
    bool displayed = true;
    bool idReadable = true;
};

class Port final : public Steinberg::FObject, public Steinberg::IPort
{
public:
    Port(PortSetup setup, std::shared_ptr<const Flavor> flavor);

    VST3LITE_FOBJECT_REFCOUNT
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return FObject::queryInterface(iid, obj);
    }

    Steinberg::TBool PLUGIN_API getId(Steinberg::IStringResult* result) override;
    Steinberg::TBool PLUGIN_API isMediaType(Steinberg::FIDString kind) override;
    Steinberg::TBool PLUGIN_API hasProperty(Steinberg::FIDString property) override;
    Steinberg::TBool PLUGIN_API isInput() override { return m_setup.input; }
    const Steinberg::TChar* PLUGIN_API getName() override { return m_name.pointer(m_flavor->unicode); }
    const Steinberg::TChar* PLUGIN_API getDisplayName() override
    {
        return m_displayName.pointer(m_flavor->unicode);
    }
    Steinberg::TBool PLUGIN_API isDisplayed() override { return m_displayed; }
    void PLUGIN_API setDisplayed(Steinberg::TBool displayed) override;

    const PortSetup& setup() const { return m_setup; }
    bool displayed() const { return m_displayed; }
    // Every value setDisplayed was given, in order.
    std::vector<bool> displayCalls() const;

private:
    const PortSetup m_setup;
    const std::shared_ptr<const Flavor> m_flavor;
    const HostText m_name;
    const HostText m_displayName;
    std::atomic<bool> m_displayed;
    mutable std::mutex m_mutex; // guards m_displayCalls
    std::vector<bool> m_displayCalls;
};

class PortRegistry final : public Steinberg::FObject, public Steinberg::IPortRegistry
{
public:
    explicit PortRegistry(std::shared_ptr<const Flavor> flavor) : m_flavor(std::move(flavor)) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::int32 PLUGIN_API getPortCount() override
    {
        return static_cast<Steinberg::int32>(m_ports.size());
    }
    // Borrowed; null outside 0 to count - 1.
    Steinberg::IPort* PLUGIN_API getPortByIndex(Steinberg::int32 index) override;
    // The first port whose id equals the text byte for byte; null for none or a null text.
    Steinberg::IPort* PLUGIN_API getPortById(Steinberg::FIDString id) override;

    // Setting up (before a plug-in runs).
    Port* add(PortSetup setup);
    Port* port(int index) const;
    void clear() { m_ports.clear(); }

private:
    const std::shared_ptr<const Flavor> m_flavor;
    std::vector<Steinberg::IPtr<Port>> m_ports;
};

// --- update handler

class UpdateHandler final : public Steinberg::FObject, public Steinberg::IUpdateHandler
{
public:
    struct Call
    {
        std::string kind; // "add", "remove", "trigger", "defer"
        Steinberg::FUnknown* object = nullptr;
        Steinberg::IDependent* dependent = nullptr; // for "add" and "remove"
        Steinberg::int32 message = 0;               // for "trigger" and "defer"
    };

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // Dependents are kept without a reference; objects are told apart by their FUnknown identity.
    Steinberg::tresult PLUGIN_API addDependent(Steinberg::FUnknown* object,
                                               Steinberg::IDependent* dependent) override;
    // kResultFalse when the dependent was not registered for the object.
    Steinberg::tresult PLUGIN_API removeDependent(Steinberg::FUnknown* object,
                                                  Steinberg::IDependent* dependent) override;
    // Calls update (object, message) of every dependent of the object, on the calling thread.
    Steinberg::tresult PLUGIN_API triggerUpdates(Steinberg::FUnknown* object,
                                                 Steinberg::int32 message) override;
    // Queues the notification for deliverDeferred.
    Steinberg::tresult PLUGIN_API deferUpdates(Steinberg::FUnknown* object,
                                               Steinberg::int32 message) override;

    // Delivers the queued notifications, in order; the host's pump calls it.
    void deliverDeferred();
    std::vector<Call> calls() const;
    // The dependents now registered for the object.
    std::vector<Steinberg::IDependent*> dependentsOf(Steinberg::FUnknown* object) const;
    int dependentCount() const;

private:
    struct Registration
    {
        Steinberg::FUnknown* identity;
        Steinberg::IDependent* dependent;
    };
    struct Deferred
    {
        Steinberg::IPtr<Steinberg::FUnknown> object;
        Steinberg::int32 message;
    };
    void notify(Steinberg::FUnknown* object, Steinberg::int32 message);

    mutable std::mutex m_mutex; // guards the three lists
    std::vector<Registration> m_registrations;
    std::vector<Call> m_calls;
    std::vector<Deferred> m_deferred;
};

// --- devices

class Value final : public Steinberg::FObject, public Steinberg::IValue
{
public:
    Value(std::string name, Steinberg::int32 integer, const std::string& text,
          std::shared_ptr<const Flavor> flavor, Steinberg::IPtr<UpdateHandler> updates);

    // IValue under its own id on a unicode host, under IValueNotUnicodeID otherwise.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::int32 PLUGIN_API getInt() override { return m_integer; }
    // Copies the text into the buffer of *size 16-bit units, cut and terminated (8-bit bytes on a host that
    // is not a unicode host); kInvalidArgument for a null buffer or size or a size below 1. *size is not
    // changed.
    Steinberg::tresult PLUGIN_API getText(Steinberg::TChar* buffer, Steinberg::int32* size) override;
    // Stores the integer; `notify` 1 tells the dependents of this value (kChanged) through the update
    // handler.
    Steinberg::tresult PLUGIN_API setInt(Steinberg::int32 value, Steinberg::int32 notify) override;

    const std::string& name() const { return m_name; }
    // This value as the plug-in sees it.
    Steinberg::IValue* face() { return this; }
    // Setting up, without notifying.
    void setInteger(Steinberg::int32 value) { m_integer = value; }
    void setText(const std::string& text);
    // Every setInt call: (value, notify).
    std::vector<std::pair<Steinberg::int32, Steinberg::int32>> setIntCalls() const;

private:
    const std::string m_name;
    std::atomic<Steinberg::int32> m_integer;
    const std::shared_ptr<const Flavor> m_flavor;
    const Steinberg::IPtr<UpdateHandler> m_updates;
    mutable std::mutex m_mutex; // guards m_text and m_setIntCalls
    HostText m_text;
    std::vector<std::pair<Steinberg::int32, Steinberg::int32>> m_setIntCalls;
};

class Device final : public Steinberg::FObject, public Steinberg::IDevice, public Steinberg::IConnector
{
public:
    // A null type name makes a device without one.
    Device(const char* typeName, std::shared_ptr<const Flavor> flavor,
           Steinberg::IPtr<UpdateHandler> updates);

    // IDevice under its own id on a unicode host, under IDeviceNotUnicodeID otherwise; IConnector unless
    // withoutConnector was called.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    const Steinberg::char8* PLUGIN_API getTypeName() override;
    // The value of that name with a reference for the asker, or null.
    Steinberg::IValue* PLUGIN_API getValue(Steinberg::FIDString name) override;
    Steinberg::int32 PLUGIN_API getChildCount() override
    {
        return static_cast<Steinberg::int32>(m_children.size());
    }
    // Borrowed; null outside 0 to count - 1 and for a null child.
    Steinberg::IDevice* PLUGIN_API getChild(Steinberg::int32 index) override;
    Steinberg::TBool PLUGIN_API isConnectedWith(Steinberg::IDevice* device) override;

    Steinberg::IDevice* face() { return this; }
    // Setting up.
    Value* addValue(const std::string& name, Steinberg::int32 integer, const std::string& text = {});
    Value* value(const std::string& name) const;
    // Appends a child (null for an empty slot); the device keeps a reference.
    Device* addChild(Steinberg::IPtr<Device> child);
    void removeLastChild();
    void connectWith(Device* device) { m_connected.push_back(device); }
    void withoutConnector() { m_offersConnector = false; }
    // Makes a device of the same host (flavor and update handler) that belongs to nobody yet.
    Steinberg::IPtr<Device> makeDevice(const char* typeName) const;

private:
    const bool m_hasTypeName;
    const std::string m_typeName;
    const std::shared_ptr<const Flavor> m_flavor;
    const Steinberg::IPtr<UpdateHandler> m_updates;
    std::vector<Steinberg::IPtr<Value>> m_values;
    std::vector<Steinberg::IPtr<Device>> m_children;
    std::vector<Device*> m_connected;
    bool m_offersConnector = true;
};

class DeviceList final : public Steinberg::FObject, public Steinberg::IDeviceList
{
public:
    DeviceList(std::shared_ptr<const Flavor> flavor, Steinberg::IPtr<UpdateHandler> updates)
        : m_flavor(std::move(flavor)), m_updates(std::move(updates))
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // The index-th device registered under the class (borrowed), or null.
    Steinberg::IDevice* PLUGIN_API getDeviceByClass(Steinberg::FIDString className,
                                                    Steinberg::int32 index) override;

    // Makes a device and registers it under the class.
    Device* addDevice(const std::string& className, const char* typeName);
    Steinberg::IPtr<Device> makeDevice(const char* typeName) const;

private:
    const std::shared_ptr<const Flavor> m_flavor;
    const Steinberg::IPtr<UpdateHandler> m_updates;
    std::multimap<std::string, Steinberg::IPtr<Device>> m_devices;
};

// --- component factory, bus descriptors, platform

class ComponentFactory final : public Steinberg::FObject, public Steinberg::IComponentFactory
{
public:
    // Makes one object with one reference (null when it cannot).
    using Creator = std::function<Steinberg::FUnknown*()>;
    struct Call
    {
        std::string kind; // "create" or "release"
        std::string attribute;
        std::string value;
        Steinberg::FUnknown* component = nullptr;
    };

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // The object of the class registered for (attribute, value), or null and kResultFalse.
    Steinberg::tresult PLUGIN_API createByAttribute(Steinberg::FIDString attribute,
                                                    Steinberg::FIDString value,
                                                    Steinberg::FUnknown** component) override;
    // Releases the component; kInvalidArgument for null.
    Steinberg::tresult PLUGIN_API releaseComponent(Steinberg::FUnknown* component) override;

    void registerClass(const std::string& attribute, const std::string& value, Creator create);
    std::vector<Call> calls() const;

private:
    mutable std::mutex m_mutex; // guards both members
    std::map<std::pair<std::string, std::string>, Creator> m_classes;
    std::vector<Call> m_calls;
};

class BusDescriptor final : public Steinberg::FObject, public Steinberg::Vst::IBusDescriptor
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::tresult PLUGIN_API setLayout(Steinberg::int32 layout) override;
    // Ports are borrowed from the registry; null clears the channel.
    Steinberg::tresult PLUGIN_API setChannelPort(Steinberg::int32 channel, Steinberg::IPort* port) override;

    // -1 until set.
    Steinberg::int32 layout() const;
    // The port of a channel (null when none was given); every setChannelPort call in order.
    Steinberg::IPort* channelPort(Steinberg::int32 channel) const;
    std::vector<std::pair<Steinberg::int32, Steinberg::IPort*>> channelCalls() const;

private:
    mutable std::mutex m_mutex; // guards the three members
    Steinberg::int32 m_layout = -1;
    std::map<Steinberg::int32, Steinberg::IPort*> m_ports;
    std::vector<std::pair<Steinberg::int32, Steinberg::IPort*>> m_calls;
};

class Platform final : public Steinberg::FObject, public Steinberg::IPlatform2
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::TBool PLUGIN_API mayUnloadModules() override;

    void setMayUnloadModules(bool answer) { m_answer = answer; }
    int queries() const { return m_queries; }

private:
    std::atomic<bool> m_answer{true};
    std::atomic<int> m_queries{0};
};

// --- component handler

class ComponentHandler final : public Steinberg::FObject,
                               public Steinberg::Vst::IComponentHandler,
                               public Steinberg::Vst::IComponentHandler2,
                               public Steinberg::Vst::IComponentPortHandler
{
public:
    struct Call
    {
        // "begin", "perform", "end", "restart", "dirty" (flags: the state given), "openEditor",
        // "startGroupEdit", "finishGroupEdit", "connectAudioBusses", "setMidiOutputPorts",
        // "removeMidiInputPort"
        std::string kind;
        Steinberg::Vst::ParamID id = 0;
        Steinberg::Vst::ParamValue value = 0;
        Steinberg::int32 flags =
            0; // restart flags; the two integers of connectAudioBusses as arg1 * 1000 + arg2
        std::thread::id thread;
        // connectAudioBusses: the descriptors given; setMidiOutputPorts: both arrays; removeMidiInputPort:
        // the port
        std::vector<Steinberg::Vst::IBusDescriptor*> descriptors;
        std::vector<Steinberg::IPort*> ports;
        std::vector<Steinberg::IPort*> ports2;
    };

    explicit ComponentHandler(std::shared_ptr<const Flavor> flavor) : m_flavor(std::move(flavor)) {}

    // IComponentHandler2 always; IComponentPortHandler only when the host offers it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    Steinberg::tresult PLUGIN_API connectAudioBusses(Steinberg::int32 arg1, Steinberg::int32 arg2,
                                                     Steinberg::Vst::IBusDescriptor** descriptors,
                                                     Steinberg::int32 count) override;
    Steinberg::tresult PLUGIN_API setMidiOutputPorts(Steinberg::IPort** ports, Steinberg::int32 count,
                                                     Steinberg::IPort** ports2,
                                                     Steinberg::int32 count2) override;
    // Answers what setRemoveAnswer set (0 at first).
    Steinberg::int32 PLUGIN_API removeMidiInputPort(Steinberg::IPort* port) override;

    void setRemoveAnswer(Steinberg::int32 answer) { m_removeAnswer = answer; }
    // What restartComponent does once it has recorded the call (nothing when unset): called on the plug-in's
    // calling thread, without the lock.
    using RestartAnswer = std::function<void(Steinberg::int32 flags)>;
    void setRestartAnswer(RestartAnswer answer);
    std::vector<Call> calls() const;
    // The calls of one kind, in order.
    std::vector<Call> calls(const std::string& kind) const;
    void clear();

private:
    void record(Call call);

    const std::shared_ptr<const Flavor> m_flavor;
    std::atomic<Steinberg::int32> m_removeAnswer{0};
    mutable std::mutex m_mutex; // guards m_calls and m_restartAnswer
    std::vector<Call> m_calls;
    RestartAnswer m_restartAnswer;
};

// The host's frame around a plug-in view: records the plug-in's resize requests and grants them.
class PlugFrame final : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    // Called with the granted size before the view is told.
    std::function<void(const Steinberg::ViewRect&)> onResize;
    std::vector<Steinberg::ViewRect> requests;
    // The run loop the frame offers, as a Linux host's frame does (none when null).
    Steinberg::IPtr<Steinberg::IRunLoop> runLoop;
};

} // namespace TestHost
