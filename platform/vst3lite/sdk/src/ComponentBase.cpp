/*
 * Gives components and controllers their shared connection logic and builds the bus handling of an
 * audio effect on top of it. ComponentBase holds the host context and the connected peer; messages
 * are created through the first and delivered to the second. Component sorts busses into four
 * lists by media type and direction, and getBusList is the lookup through which host queries reach
 * them. AudioEffect adds the speaker arrangements of the audio lists and keeps the processing
 * setup. Interface queries and terminate run from the derived class down to its base, each level
 * handling its own part first.
 */
#include "vst3lite/ComponentBase.h"

namespace Steinberg::Vst
{

// --- ComponentBase

tresult PLUGIN_API ComponentBase::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // An id that matches neither interface goes on to FObject, so a derived class needs to list
    // only the interfaces it adds itself.
    VST3LITE_QUERY_INTERFACE(iid, obj, IPluginBase)
    VST3LITE_QUERY_INTERFACE(iid, obj, IConnectionPoint)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API ComponentBase::initialize(FUnknown* context)
{
    // A held context marks the object as initialized: a second call is refused until terminate has
    // dropped it.
    if (m_hostContext)
        return kResultFalse;
    m_hostContext = context;
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::terminate()
{
    // Peer and context are both let go here, after which initialize and connect are accepted
    // again.
    m_peer.reset();
    m_hostContext.reset();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    // One peer at a time: a second connect is refused, even with the same object, until disconnect
    // or terminate clears the first.
    if (m_peer)
        return kResultFalse;
    m_peer = other;
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::disconnect(IConnectionPoint* other)
{
    // Only the object that was connected can end the connection; any other pointer leaves it in
    // place.
    if (!m_peer || other != m_peer.get())
        return kResultFalse;
    m_peer.reset();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::notify(IMessage*)
{
    // The base handles no message, so a sender whose peer doesn't override this gets kResultFalse
    // back from sendMessage.
    return kResultFalse;
}

IMessage* ComponentBase::allocateMessage() const
{
    // Messages are made by the host, so this gives null when the context offers no
    // IHostApplication or the host refuses to create one.
    IPtr<IHostApplication> host = queryAs<IHostApplication>(m_hostContext);
    if (!host)
        return nullptr;
    TUID cid;
    TUID iid;
    // The id of IMessage serves both as the class to create and as the interface wanted, which is
    // what makes the cast from void* below valid.
    IMessage::iid.toTUID(cid);
    IMessage::iid.toTUID(iid);
    void* obj = nullptr;
    if (host->createInstance(cid, iid, &obj) != kResultOk)
        return nullptr;
    // The pointer is handed on as the host returned it, so releasing the message is up to the
    // caller.
    return static_cast<IMessage*>(obj);
}

tresult ComponentBase::sendMessage(IMessage* message) const
{
    if (!m_peer || !message)
        return kResultFalse;
    // Delivery is a direct call: the peer's notify has finished when this returns, and its result
    // is the answer.
    return m_peer->notify(message);
}

// --- busses

Bus::Bus(const TChar* name, BusType busType, int32 flags)
    : m_name(name ? name : u""), m_busType(busType), m_flags(flags),
      m_active((flags & BusInfo::kDefaultActive) != 0)
{
}

bool Bus::getInfo(BusInfo& info) const
{
    // Copies at most 127 units and terminates. Media type and direction aren't filled here, since
    // a bus doesn't store them; Component::getBusInfo sets them.
    strncpy16(info.name, m_name.c_str(), 128);
    info.busType = m_busType;
    info.flags = static_cast<uint32>(m_flags);
    return true;
}

bool EventBus::getInfo(BusInfo& info) const
{
    info.channelCount = m_channelCount;
    return Bus::getInfo(info);
}

bool AudioBus::getInfo(BusInfo& info) const
{
    info.channelCount = SpeakerArr::getChannelCount(m_arrangement);
    return Bus::getInfo(info);
}

Bus* BusList::at(int32 index) const
{
    // Null for an index out of range: with two busses, 0 and 1 give a bus while -1 and 2 give
    // null. Callers pass host indices straight in and rely on this.
    return index >= 0 && index < size() ? m_busses[std::size_t(index)].get() : nullptr;
}

// --- Component

tresult PLUGIN_API Component::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IComponent)
    return ComponentBase::queryInterface(iid, obj);
}

tresult PLUGIN_API Component::terminate()
{
    // Destroys the busses, so pointers kept from the add methods must not be used after this.
    removeAllBusses();
    return ComponentBase::terminate();
}

tresult PLUGIN_API Component::getControllerClassId(TUID classId)
{
    // Without a valid controller class set, the answer is kResultFalse and classId stays
    // untouched.
    if (!classId || !m_controllerClass.isValid())
        return kResultFalse;
    m_controllerClass.toTUID(classId);
    return kResultOk;
}

BusList* Component::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    // Unknown media types and directions give null, which callers treat as a list with no busses.
    return nullptr;
}

int32 PLUGIN_API Component::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = getBusList(type, dir);
    return list ? list->size() : 0;
}

tresult PLUGIN_API Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    bus->setActive(state != 0);
    return kResultOk;
}

AudioBus* Component::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type, int32 flags)
{
    // The list takes ownership; the raw pointer is taken before the move, which empties `bus`, and
    // is valid until the busses are removed.
    auto bus = std::make_unique<AudioBus>(name, type, flags, arr);
    AudioBus* added = bus.get();
    audioInputs.add(std::move(bus));
    return added;
}

AudioBus* Component::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type, int32 flags)
{
    auto bus = std::make_unique<AudioBus>(name, type, flags, arr);
    AudioBus* added = bus.get();
    audioOutputs.add(std::move(bus));
    return added;
}

EventBus* Component::addEventInput(const TChar* name, int32 channels, BusType type, int32 flags)
{
    auto bus = std::make_unique<EventBus>(name, type, flags, channels);
    EventBus* added = bus.get();
    eventInputs.add(std::move(bus));
    return added;
}

EventBus* Component::addEventOutput(const TChar* name, int32 channels, BusType type, int32 flags)
{
    auto bus = std::make_unique<EventBus>(name, type, flags, channels);
    EventBus* added = bus.get();
    eventOutputs.add(std::move(bus));
    return added;
}

void Component::removeAllBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
}

// --- AudioEffect

tresult PLUGIN_API AudioEffect::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IAudioProcessor)
    return Component::queryInterface(iid, obj);
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    // All checks come before the first change, so a refused call leaves every arrangement as it
    // was. With one input bus, numIns of 2 is refused; a null array passes only with a count of 0.
    if (numIns != audioInputs.size() || numOuts != audioOutputs.size() || (numIns > 0 && !inputs) ||
        (numOuts > 0 && !outputs))
        return kResultFalse;
    // The downcast holds because addAudioInput and addAudioOutput put only AudioBus objects into
    // these lists. Any arrangement is accepted here once the counts match.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs.at(i))->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs.at(i))->setArrangement(outputs[i]);
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList* list = getBusList(kAudio, dir);
    auto* bus = list ? static_cast<AudioBus*>(list->at(index)) : nullptr;
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // Kept as a copy, so the caller's structure need not outlive the call.
    processSetup = setup;
    return kResultOk;
}

} // namespace Steinberg::Vst
