/*
 * Implements the host side that a plug-in talks to: ports, an update handler, values, devices, a
 * component factory, bus descriptors, and component and frame handlers. The objects answer
 * queryInterface, serve data set up beforehand, and many of them keep a log of the calls they
 * receive for later inspection. A shared Flavor decides which interface variants some of them
 * offer and how text is encoded. Values report changes through the UpdateHandler, which passes
 * them on to registered dependents. Mutexes guard the logs and are released before dependents,
 * creators, released components or restart answers run, so those may call back in.
 */
#include "testhost/HostObjects.h"

#include <algorithm>
#include <cstring>

namespace TestHost
{

using Steinberg::FIDString;
using Steinberg::FObject;
using Steinberg::FUID;
using Steinberg::FUnknown;
using Steinberg::IComponentFactory;
using Steinberg::IConnector;
using Steinberg::IDependent;
using Steinberg::IDevice;
using Steinberg::IDeviceList;
using Steinberg::IDeviceNotUnicodeID;
using Steinberg::IPlatform2;
using Steinberg::IPlugFrame;
using Steinberg::IPlugView;
using Steinberg::IPort;
using Steinberg::IPortRegistry;
using Steinberg::IPtr;
using Steinberg::IRunLoop;
using Steinberg::IStringResult;
using Steinberg::IUpdateHandler;
using Steinberg::IValue;
using Steinberg::IValueNotUnicodeID;
using Steinberg::TBool;
using Steinberg::TChar;
using Steinberg::TUID;
using Steinberg::ViewRect;
namespace Vst = Steinberg::Vst;
using Steinberg::char16;
using Steinberg::char8;
using Steinberg::iidEqual;
using Steinberg::int32;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::strncpy16;
using Steinberg::tresult;
using Steinberg::utf8ToUtf16;

namespace host_objects
{

// The identity of an object: its FUnknown as queryInterface answers it.
FUnknown* identityOf(FUnknown* object)
{
    if (!object)
        return nullptr;
    void* unknown = nullptr;
    // An object that does not answer the query serves as its own identity, so it can still be
    // registered and found.
    if (object->queryInterface(FUnknown::iid, &unknown) != kResultOk || !unknown)
        return object;
    auto* identity = static_cast<FUnknown*>(unknown);
    // Gives back the reference the query added. The result is therefore borrowed: it stays valid
    // only while the caller's object lives, and is meant for comparing addresses.
    identity->release();
    return identity;
}

} // namespace host_objects
using host_objects::identityOf;

// --- HostText

HostText::HostText(const std::string& utf8) : m_utf8(utf8), m_utf16(utf8ToUtf16(utf8))
{
    // Two zero units at the end: a 16-bit reader of the bytes stops inside the buffer.
    m_bytes.assign(utf8.size() / 2 + 2, 0);
    // The buffer holds whole 16-bit units but the text is copied as bytes. For "abc" it has 3 / 2
    // + 2 = 3 units, or 6 bytes: three of text and three zeros, so both an 8-bit and a 16-bit
    // reader find an end.
    std::memcpy(m_bytes.data(), utf8.data(), utf8.size());
}

// In the non-unicode case the pointer has a 16-bit type but leads to UTF-8 bytes, which the reader
// must cast back. It belongs to this HostText and ends with it.
const char16* HostText::pointer(bool unicode) const
{
    return unicode ? m_utf16.c_str() : m_bytes.c_str();
}

// --- Port

Port::Port(PortSetup setup, std::shared_ptr<const Flavor> flavor)
    : m_setup(std::move(setup)), m_flavor(std::move(flavor)), m_name(m_setup.name),
      m_displayName(m_setup.displayName), m_displayed(m_setup.displayed)
{
}

// An id marked unreadable makes the call fail and leaves result untouched, which lets a port exist
// that can't be identified.
TBool PLUGIN_API Port::getId(IStringResult* result)
{
    if (!result || !m_setup.idReadable)
        return false;
    result->setText(m_setup.id.c_str());
    return true;
}

TBool PLUGIN_API Port::isMediaType(FIDString kind)
{
    return kind && m_setup.kind == kind;
}

TBool PLUGIN_API Port::hasProperty(FIDString property)
{
    return property && std::find(m_setup.properties.begin(), m_setup.properties.end(), property) !=
                           m_setup.properties.end();
}

// The flag holds the latest state, while the list keeps each call in order, including calls that
// change nothing.
void PLUGIN_API Port::setDisplayed(TBool displayed)
{
    m_displayed = displayed != 0;
    std::lock_guard lock(m_mutex);
    m_displayCalls.push_back(displayed != 0);
}

std::vector<bool> Port::displayCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_displayCalls;
}

// --- PortRegistry

tresult PLUGIN_API PortRegistry::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IPortRegistry)
    return FObject::queryInterface(iid, obj);
}

IPort* PLUGIN_API PortRegistry::getPortByIndex(int32 index)
{
    // The pointer is lent without an added reference; the registry keeps its own. An index outside
    // the range gives null.
    return index >= 0 && index < getPortCount() ? m_ports[std::size_t(index)].get() : nullptr;
}

IPort* PLUGIN_API PortRegistry::getPortById(FIDString id)
{
    if (!id)
        return nullptr;
    // Ids are not checked for uniqueness when ports are added, so with duplicates the port added
    // first is found.
    for (const auto& port : m_ports)
        if (port->setup().id == id)
            return port.get();
    return nullptr;
}

Port* PortRegistry::add(PortSetup setup)
{
    // The new port's initial reference passes to the list, so the pointer returned to the caller
    // is borrowed.
    m_ports.push_back(IPtr<Port>::adopt(new Port(std::move(setup), m_flavor)));
    return m_ports.back().get();
}

Port* PortRegistry::port(int index) const
{
    return index >= 0 && std::size_t(index) < m_ports.size() ? m_ports[std::size_t(index)].get() : nullptr;
}

// --- UpdateHandler

tresult PLUGIN_API UpdateHandler::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IUpdateHandler)
    return FObject::queryInterface(iid, obj);
}

// Registers the pair under the object's identity, so that different interface pointers to one
// object count as the same. Registering a pair twice keeps two entries, and the dependent is then
// updated twice per change.
tresult PLUGIN_API UpdateHandler::addDependent(FUnknown* object, IDependent* dependent)
{
    if (!object || !dependent)
        return kInvalidArgument;
    // Resolved before the lock is taken, because it calls queryInterface on an object that may be
    // the plug-in's.
    FUnknown* identity = identityOf(object);
    std::lock_guard lock(m_mutex);
    // The log keeps the pointer exactly as it was passed, while the registration below keeps the
    // identity.
    m_calls.push_back({"add", object, dependent, 0});
    m_registrations.push_back({identity, dependent});
    return kResultOk;
}

// Removes one matching registration, so a pair added twice needs two removals. An unknown pair
// gives kResultFalse, but the attempt is still logged.
tresult PLUGIN_API UpdateHandler::removeDependent(FUnknown* object, IDependent* dependent)
{
    if (!object || !dependent)
        return kInvalidArgument;
    FUnknown* identity = identityOf(object);
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"remove", object, dependent, 0});
    const auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                                 [&](const Registration& r)
                                 { return r.identity == identity && r.dependent == dependent; });
    if (it == m_registrations.end())
        return kResultFalse;
    m_registrations.erase(it);
    return kResultOk;
}

void UpdateHandler::notify(FUnknown* object, int32 message)
{
    // Works on a snapshot taken under the lock, so a dependent may add or remove registrations
    // from inside update(). One that is removed during the round is still called if it was in the
    // snapshot, so it has to stay alive until the round ends.
    const std::vector<IDependent*> dependents = dependentsOf(object);
    for (IDependent* dependent : dependents)
        dependent->update(object, message);
}

tresult PLUGIN_API UpdateHandler::triggerUpdates(FUnknown* object, int32 message)
{
    if (!object)
        return kInvalidArgument;
    {
        // The block ends the lock before notify, which takes the same mutex again in dependentsOf.
        std::lock_guard lock(m_mutex);
        m_calls.push_back({"trigger", object, nullptr, message});
    }
    notify(object, message);
    return kResultOk;
}

tresult PLUGIN_API UpdateHandler::deferUpdates(FUnknown* object, int32 message)
{
    if (!object)
        return kInvalidArgument;
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"defer", object, nullptr, message});
    // Only queues the message; dependents hear nothing until deliverDeferred is called. Equal
    // messages are not merged, so deferring twice delivers twice.
    m_deferred.push_back({IPtr<FUnknown>(object), message});
    return kResultOk;
}

void UpdateHandler::deliverDeferred()
{
    std::vector<Deferred> deferred;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties the queue before any dependent runs. A message deferred during delivery
        // lands in the fresh queue and waits for the next call, so this loop always ends.
        deferred.swap(m_deferred);
    }
    for (const Deferred& d : deferred)
        notify(d.object.get(), d.message);
}

std::vector<UpdateHandler::Call> UpdateHandler::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Returns dependents in order of registration, with duplicates kept. The pointers are borrowed.
std::vector<IDependent*> UpdateHandler::dependentsOf(FUnknown* object) const
{
    FUnknown* identity = identityOf(object);
    std::vector<IDependent*> result;
    std::lock_guard lock(m_mutex);
    for (const Registration& r : m_registrations)
        if (r.identity == identity)
            result.push_back(r.dependent);
    return result;
}

int UpdateHandler::dependentCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_registrations.size());
}

// --- Value

Value::Value(std::string name, int32 integer, const std::string& text, std::shared_ptr<const Flavor> flavor,
             IPtr<UpdateHandler> updates)
    : m_name(std::move(name)), m_integer(integer), m_flavor(std::move(flavor)), m_updates(std::move(updates)),
      m_text(text)
{
}

// Answers to just one of the two value ids, chosen by the flavor. A plug-in that asks for the
// other one falls through to FObject, as it would with a host of the other kind.
tresult PLUGIN_API Value::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    const FUID& own = m_flavor->unicode ? IValue::iid : IValueNotUnicodeID;
    if (iidEqual(iid, own))
    {
        addRef();
        *obj = static_cast<IValue*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

// *size is the capacity in TChar units, not bytes, and is not updated with the length written.
// Text that is too long is cut.
tresult PLUGIN_API Value::getText(TChar* buffer, int32* size)
{
    if (!buffer || !size || *size < 1)
        return kInvalidArgument;
    std::lock_guard lock(m_mutex);
    if (m_flavor->unicode)
    {
        strncpy16(buffer, m_text.pointer(true), *size);
        return kResultOk;
    }
    const std::string& bytes = m_text.utf8();
    const std::size_t capacity = std::size_t(*size) * sizeof(TChar);
    // One byte is kept for the closing zero. A *size of 4 gives a capacity of 8 bytes, so at most
    // 7 bytes of text are copied and out[7] is the last place the zero can go.
    const std::size_t n = std::min(bytes.size(), capacity - 1);
    auto* out = reinterpret_cast<char*>(buffer);
    std::memcpy(out, bytes.data(), n);
    out[n] = 0;
    return kResultOk;
}

// Stores the value and logs the call in any case; dependents are told only when notify is exactly
// 1 and an update handler was given.
tresult PLUGIN_API Value::setInt(int32 value, int32 notify)
{
    m_integer = value;
    {
        // Held just for the log entry. The dependents run inside triggerUpdates below and may read
        // this value's text or log, which takes the same mutex.
        std::lock_guard lock(m_mutex);
        m_setIntCalls.emplace_back(value, notify);
    }
    if (notify == 1 && m_updates)
        m_updates->triggerUpdates(static_cast<IValue*>(this), IDependent::kChanged);
    return kResultOk;
}

void Value::setText(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_text = HostText(text);
}

std::vector<std::pair<int32, int32>> Value::setIntCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_setIntCalls;
}

// --- Device

Device::Device(const char* typeName, std::shared_ptr<const Flavor> flavor, IPtr<UpdateHandler> updates)
    : m_hasTypeName(typeName != nullptr), m_typeName(typeName ? typeName : ""), m_flavor(std::move(flavor)),
      m_updates(std::move(updates))
{
}

// As with Value, the flavor picks the one device id that is answered.
tresult PLUGIN_API Device::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    const FUID& own = m_flavor->unicode ? IDevice::iid : IDeviceNotUnicodeID;
    if (iidEqual(iid, own))
    {
        addRef();
        *obj = static_cast<IDevice*>(this);
        return kResultOk;
    }
    // The connector is offered only while m_offersConnector is set, so a device without
    // connections can be shown to the plug-in as well.
    if (m_offersConnector)
        VST3LITE_QUERY_INTERFACE(iid, obj, IConnector)
    return FObject::queryInterface(iid, obj);
}

// A device built without a type name returns null, which is different from one built with an empty
// name.
const char8* PLUGIN_API Device::getTypeName()
{
    return m_hasTypeName ? m_typeName.c_str() : nullptr;
}

IValue* PLUGIN_API Device::getValue(FIDString name)
{
    Value* found = name ? value(name) : nullptr;
    if (!found)
        return nullptr;
    // The caller receives a reference of its own and must release it, unlike with getChild, which
    // lends its pointer.
    found->addRef();
    return found;
}

IDevice* PLUGIN_API Device::getChild(int32 index)
{
    return index >= 0 && index < getChildCount() ? m_children[std::size_t(index)].get() : nullptr;
}

// Compares addresses after a cast to IDevice, because the Device pointer and its interface pointer
// may differ.
TBool PLUGIN_API Device::isConnectedWith(IDevice* device)
{
    for (Device* connected : m_connected)
        if (static_cast<IDevice*>(connected) == device)
            return true;
    return false;
}

// The value shares this device's flavor and update handler, so it answers the matching interface
// id and notifies the same dependents. The returned pointer is borrowed from the list.
Value* Device::addValue(const std::string& name, int32 integer, const std::string& text)
{
    m_values.push_back(IPtr<Value>::adopt(new Value(name, integer, text, m_flavor, m_updates)));
    return m_values.back().get();
}

// Names need not be unique; the value added first hides later ones of the same name.
Value* Device::value(const std::string& name) const
{
    for (const auto& v : m_values)
        if (v->name() == name)
            return v.get();
    return nullptr;
}

Device* Device::addChild(IPtr<Device> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

// Drops the list's reference. The child lives on only if someone else holds one, so pointers lent
// by getChild may end here. Without children nothing happens.
void Device::removeLastChild()
{
    if (!m_children.empty())
        m_children.pop_back();
}

// Makes a device that is not attached to anything; hand it to addChild to place it below a device.
IPtr<Device> Device::makeDevice(const char* typeName) const
{
    return IPtr<Device>::adopt(new Device(typeName, m_flavor, m_updates));
}

// --- DeviceList

tresult PLUGIN_API DeviceList::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IDeviceList)
    return FObject::queryInterface(iid, obj);
}

IDevice* PLUGIN_API DeviceList::getDeviceByClass(FIDString className, int32 index)
{
    if (!className || index < 0)
        return nullptr;
    auto [first, last] = m_devices.equal_range(className);
    // The index counts only devices of this class. With two devices under one class name, index 1
    // gives the second of the range and index 2 gives null.
    for (int32 i = 0; first != last; ++first, ++i)
        if (i == index)
            return first->second.get();
    return nullptr;
}

Device* DeviceList::addDevice(const std::string& className, const char* typeName)
{
    // A class name may be used repeatedly; each call adds a further device beside the earlier
    // ones.
    return m_devices.emplace(className, makeDevice(typeName))->second.get();
}

IPtr<Device> DeviceList::makeDevice(const char* typeName) const
{
    return IPtr<Device>::adopt(new Device(typeName, m_flavor, m_updates));
}

// --- ComponentFactory

tresult PLUGIN_API ComponentFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IComponentFactory)
    return FObject::queryInterface(iid, obj);
}

// Looks up the creator registered for the exact pair of attribute and value and passes on the
// reference it returns. The caller gives that back through releaseComponent.
tresult PLUGIN_API ComponentFactory::createByAttribute(FIDString attribute, FIDString value,
                                                       FUnknown** component)
{
    if (!component)
        return kInvalidArgument;
    *component = nullptr;
    // Null strings are treated as empty ones, both in the log and in the lookup.
    const std::string a = attribute ? attribute : "";
    const std::string v = value ? value : "";
    Creator create;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the lookup, so requests for unknown classes show up too, with a null
        // component.
        m_calls.push_back({"create", a, v, nullptr});
        const auto it = m_classes.find({a, v});
        // The creator is copied out so that it can run after the lock has gone, even if
        // registerClass replaces the entry meanwhile.
        if (it != m_classes.end())
            create = it->second;
    }
    if (!create)
        return kResultFalse;
    // The creator may run plug-in code: no lock held.
    *component = create();
    if (!*component)
        return kResultFalse;
    std::lock_guard lock(m_mutex);
    m_calls.back().component = *component;
    return kResultOk;
}

tresult PLUGIN_API ComponentFactory::releaseComponent(FUnknown* component)
{
    if (!component)
        return kInvalidArgument;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the release, since that may destroy the object. The logged pointer is then
        // good for comparing only, not for calls.
        m_calls.push_back({"release", {}, {}, component});
    }
    component->release();
    return kResultOk;
}

void ComponentFactory::registerClass(const std::string& attribute, const std::string& value, Creator create)
{
    std::lock_guard lock(m_mutex);
    // Registering the same pair again replaces the former creator.
    m_classes[{attribute, value}] = std::move(create);
}

std::vector<ComponentFactory::Call> ComponentFactory::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// --- BusDescriptor

tresult PLUGIN_API BusDescriptor::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, Vst::IBusDescriptor)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API BusDescriptor::setLayout(int32 layout)
{
    std::lock_guard lock(m_mutex);
    m_layout = layout;
    return kResultOk;
}

tresult PLUGIN_API BusDescriptor::setChannelPort(int32 channel, IPort* port)
{
    std::lock_guard lock(m_mutex);
    // The map keeps the last port set for a channel, while the log keeps each assignment. Setting
    // channel 0 to one port and then another leaves one map entry and two log entries.
    m_ports[channel] = port;
    m_calls.emplace_back(channel, port);
    return kResultOk;
}

int32 BusDescriptor::layout() const
{
    std::lock_guard lock(m_mutex);
    return m_layout;
}

IPort* BusDescriptor::channelPort(int32 channel) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_ports.find(channel);
    // A channel that was never set and one that was set to null both answer null; channelCalls
    // tells them apart.
    return it == m_ports.end() ? nullptr : it->second;
}

std::vector<std::pair<int32, IPort*>> BusDescriptor::channelCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// --- Platform

tresult PLUGIN_API Platform::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IPlatform2)
    return FObject::queryInterface(iid, obj);
}

TBool PLUGIN_API Platform::mayUnloadModules()
{
    // Counts the question as well as answering it, so a caller can check that the plug-in asked at
    // all.
    ++m_queries;
    return m_answer.load();
}

// --- ComponentHandler

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The first two interfaces are offered unconditionally, the port handler only if the flavor
    // has it. Without it, a plug-in meets a host that lacks the extension.
    VST3LITE_QUERY_INTERFACE(iid, obj, Vst::IComponentHandler)
    VST3LITE_QUERY_INTERFACE(iid, obj, Vst::IComponentHandler2)
    if (m_flavor->componentPortHandler)
        VST3LITE_QUERY_INTERFACE(iid, obj, Vst::IComponentPortHandler)
    return FObject::queryInterface(iid, obj);
}

void ComponentHandler::record(Call call)
{
    // Stamped here because this still runs on the plug-in's calling thread, which shows from which
    // thread a call came.
    call.thread = std::this_thread::get_id();
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

namespace host_objects
{

// Fills only the kind, id and value; callers with flags, ports or descriptors add them before
// record().
ComponentHandler::Call handlerCall(const char* kind, Vst::ParamID id = 0, Vst::ParamValue value = 0)
{
    ComponentHandler::Call call;
    call.kind = kind;
    call.id = id;
    call.value = value;
    return call;
}

} // namespace host_objects
using host_objects::handlerCall;

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id)
{
    record(handlerCall("begin", id));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    record(handlerCall("perform", id, valueNormalized));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id)
{
    record(handlerCall("end", id));
    return kResultOk;
}

// Logs the restart first and then runs the installed answer on the same thread, before returning
// to the plug-in. Calls the answer provokes therefore follow this one in the log.
tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
    Call call = handlerCall("restart");
    call.flags = flags;
    record(std::move(call));
    RestartAnswer answer;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that it runs without the lock. The answer may make the plug-in call this
        // handler again, and record() would then block on the mutex.
        answer = m_restartAnswer;
    }
    if (answer)
        answer(flags);
    return kResultOk;
}

// There is one slot: a new answer replaces the former, and null removes it. An answer already
// copied by a running restartComponent still completes.
void ComponentHandler::setRestartAnswer(RestartAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_restartAnswer = std::move(answer);
}

tresult PLUGIN_API ComponentHandler::setDirty(TBool state)
{
    Call call = handlerCall("dirty");
    call.flags = state;
    record(std::move(call));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::requestOpenEditor(FIDString)
{
    record(handlerCall("openEditor"));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::startGroupEdit()
{
    record(handlerCall("startGroupEdit"));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::finishGroupEdit()
{
    record(handlerCall("finishGroupEdit"));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::connectAudioBusses(int32 arg1, int32 arg2,
                                                        Vst::IBusDescriptor** descriptors, int32 count)
{
    Call call = handlerCall("connectAudioBusses");
    // Packs both arguments into one number: 2 and 3 become 2003. They can be told apart as long as
    // arg2 lies between 0 and 999.
    call.flags = arg1 * 1000 + arg2;
    // A null array is logged as an empty list, whatever count says.
    for (int32 i = 0; descriptors && i < count; ++i)
        call.descriptors.push_back(descriptors[i]);
    record(std::move(call));
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::setMidiOutputPorts(IPort** ports, int32 count, IPort** ports2,
                                                        int32 count2)
{
    Call call = handlerCall("setMidiOutputPorts");
    for (int32 i = 0; ports && i < count; ++i)
        call.ports.push_back(ports[i]);
    // The second list is kept apart from the first, so a port's list can still be told from the
    // log.
    for (int32 i = 0; ports2 && i < count2; ++i)
        call.ports2.push_back(ports2[i]);
    record(std::move(call));
    return kResultOk;
}

int32 PLUGIN_API ComponentHandler::removeMidiInputPort(IPort* port)
{
    Call call = handlerCall("removeMidiInputPort");
    call.ports.push_back(port);
    record(std::move(call));
    // The answer is a preset number and does not depend on the port.
    return m_removeAnswer;
}

std::vector<ComponentHandler::Call> ComponentHandler::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Returns copies of the matching calls in the order they arrived; a kind that never occurred gives
// an empty list.
std::vector<ComponentHandler::Call> ComponentHandler::calls(const std::string& kind) const
{
    std::vector<Call> result;
    std::lock_guard lock(m_mutex);
    for (const Call& call : m_calls)
        if (call.kind == kind)
            result.push_back(call);
    return result;
}

void ComponentHandler::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// --- PlugFrame

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // After its own interface the frame passes a query for IRunLoop on to the loop it was given,
    // so the reference taken is the loop's. Without a loop the query falls through to FObject.
    VST3LITE_QUERY_INTERFACE(iid, obj, IPlugFrame)
    if (runLoop && iidEqual(iid, IRunLoop::iid))
        return runLoop->queryInterface(iid, obj);
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    // Logged before anything changes, so a request that the view later rejects in onSize is kept
    // as well.
    requests.push_back(*newSize);
    // The window takes its new size before the view hears of it, so the view finds the room it
    // asked for when onSize runs. The view's answer becomes the result.
    if (onResize)
        onResize(*newSize);
    return view->onSize(newSize);
}

} // namespace TestHost
