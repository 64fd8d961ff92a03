#pragma once
// Plug-in-side base classes: the common base of component and controller (host context, connection to the
// peer, messages), busses, the component, and the audio effect (component plus audio processor).
//
// The host context is held with one reference from initialize to terminate; the peer connection point with
// one reference from connect to disconnect or terminate. A message is allocated through the host's
// IHostApplication. These objects are called by the host on its threads as the host decides; they take no
// locks of their own.

#include <memory>
#include <string>
#include <vector>

#include "vst3lite/Messages.h"
#include "vst3lite/Processor.h"

namespace Steinberg::Vst
{

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // Keeps the context; kResultFalse when already initialised.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Drops the context and the peer.
    tresult PLUGIN_API terminate() override;

    // kInvalidArgument for null, kResultFalse when already connected.
    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    // kResultFalse unless `other` is the connected peer.
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    // Ignores the message.
    tresult PLUGIN_API notify(IMessage* message) override;

    FUnknown* getHostContext() const { return m_hostContext; }
    IConnectionPoint* getPeer() const { return m_peer; }
    // A new message from the host (released by the caller), or null when the host cannot make one.
    IMessage* allocateMessage() const;
    // Sends to the peer; kResultFalse without one.
    tresult sendMessage(IMessage* message) const;

protected:
    ComponentBase() = default;

private:
    IPtr<FUnknown> m_hostContext;
    IPtr<IConnectionPoint> m_peer;
};

class Bus
{
public:
    Bus(const TChar* name, BusType busType, int32 flags);
    virtual ~Bus() = default;

    bool isActive() const { return m_active; }
    void setActive(bool state) { m_active = state; }
    const std::u16string& getName() const { return m_name; }
    BusType getBusType() const { return m_busType; }
    int32 getFlags() const { return m_flags; }
    virtual bool getInfo(BusInfo& info) const;

private:
    std::u16string m_name;
    BusType m_busType;
    int32 m_flags;
    bool m_active = false;
};

class EventBus : public Bus
{
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount)
        : Bus(name, busType, flags), m_channelCount(channelCount)
    {
    }
    bool getInfo(BusInfo& info) const override;

private:
    int32 m_channelCount;
};

class AudioBus : public Bus
{
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arrangement)
        : Bus(name, busType, flags), m_arrangement(arrangement)
    {
    }
    SpeakerArrangement getArrangement() const { return m_arrangement; }
    void setArrangement(SpeakerArrangement arrangement) { m_arrangement = arrangement; }
    bool getInfo(BusInfo& info) const override;

private:
    SpeakerArrangement m_arrangement;
};

// The busses of one media type and direction, in the order they were added.
class BusList
{
public:
    BusList(MediaType type, BusDirection direction) : m_type(type), m_direction(direction) {}
    MediaType getType() const { return m_type; }
    BusDirection getDirection() const { return m_direction; }
    int32 size() const { return static_cast<int32>(m_busses.size()); }
    Bus* at(int32 index) const;
    void add(std::unique_ptr<Bus> bus) { m_busses.push_back(std::move(bus)); }
    void clear() { m_busses.clear(); }

private:
    MediaType m_type;
    BusDirection m_direction;
    std::vector<std::unique_ptr<Bus>> m_busses;
};

class Component : public ComponentBase, public IComponent
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Removes every bus, then the base's.
    tresult PLUGIN_API terminate() override;

    // kResultFalse while no valid controller class is set.
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode) override { return kNotImplemented; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    // kInvalidArgument for an unknown type, direction or index.
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool) override { return kResultOk; }
    tresult PLUGIN_API setState(IBStream*) override { return kNotImplemented; }
    tresult PLUGIN_API getState(IBStream*) override { return kNotImplemented; }

    void setControllerClass(const FUID& cid) { m_controllerClass = cid; }

    // New busses are active when their flags hold BusInfo::kDefaultActive.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType type = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType type = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    void removeAllBusses();

protected:
    Component() = default;
    BusList* getBusList(MediaType type, BusDirection dir);

    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    BusList eventOutputs{kEvent, kOutput};

private:
    FUID m_controllerClass;
};

class AudioEffect : public Component, public IAudioProcessor
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // Accepts arrangements whose counts match the busses and sets them on the audio busses.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 size) override
    {
        return size == kSample32 ? kResultTrue : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    // Keeps the set-up (processSetup).
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool) override { return kNotImplemented; }
    tresult PLUGIN_API process(ProcessData&) override { return kNotImplemented; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

protected:
    AudioEffect() = default;
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
};

} // namespace Steinberg::Vst
