// The controller's side of the host's routing: audio return ports, the MIDI output port, the removal of the
// instrument's own MIDI inputs, and the following of the host's track selection and track channels.

#include <algorithm>
#include <cstring>

#include "HostAccess.h"
#include "vstplugin/CharacterConvert.h"
#include "vstplugin/DAWInfo.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/VstR7qController.h"

using Steinberg::char8;
using Steinberg::FUnknown;
using Steinberg::IConnector;
using Steinberg::IDependent;
using Steinberg::IDevice;
using Steinberg::IDeviceList;
using Steinberg::IDeviceNotUnicodeID;
using Steinberg::IHostApplicationW;
using Steinberg::IHostClasses;
using Steinberg::int32;
using Steinberg::IPort;
using Steinberg::IPortRegistry;
using Steinberg::IPtr;
using Steinberg::IStringResult;
using Steinberg::IUpdateHandler;
using Steinberg::IValue;
using Steinberg::IValueNotUnicodeID;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::queryAs;
using Steinberg::StringObject;
using Steinberg::TChar;
using Steinberg::tresult;
using Steinberg::Vst::IBusDescriptor;
using Steinberg::Vst::IComponentPortHandler;
using Steinberg::Vst::kLatencyChanged;
using VstR7qHost::hostObject;
using VstR7qHost::queryById;

namespace controller_routing
{

// The instrument's MIDI port names, tried in this order.
constexpr const char* kBasicPortNameRE[] = {
    "^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$",
    "^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$",
};

constexpr const char* kVstMixerClass = "VST Mixer";
constexpr const char* kProjectInstrumentsType = "VST Project Instruments";
constexpr int32 kStereoLayout = 3;
// Counted in characters with the closing zero included, because isSameIValueString uses it both as
// the array size and as the capacity it passes to the host.
constexpr int32 kValueTextSize = 256;

// The port's id as the port wrote it (8-bit text through IStringResult); false when it wrote none.
bool readPortId(IPort* port, std::string& id)
{
    // The string object receives the id through its IStringResult interface and may hold wide or
    // 8-bit text afterwards, so isWideString decides how it is read. When the port writes nothing,
    // the caller's id is left as it was.
    auto result = IPtr<StringObject>::adopt(new StringObject);
    if (!port->getId(static_cast<IStringResult*>(result.get())))
        return false;
    id = CharacterConvert(*result, result->isWideString()).getStdString();
    return true;
}

// Null is answered with false, so the loops below can pass the result of getPortByIndex without
// testing it first.
bool isAudioInput(IPort* port)
{
    return port && port->isMediaType("audio") && port->isInput();
}

bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace controller_routing

using controller_routing::contains;
using controller_routing::isAudioInput;
using controller_routing::kBasicPortNameRE;
using controller_routing::kProjectInstrumentsType;
using controller_routing::kStereoLayout;
using controller_routing::kValueTextSize;
using controller_routing::kVstMixerClass;
using controller_routing::readPortId;

// The port registry, the bus descriptors, the device list and the update handler are all obtained
// through this interface. It is queried from the host context on each call and is null when the
// host does not offer it.
IPtr<IHostClasses> VstR7qController::hostClasses() const
{
    return queryAs<IHostClasses>(getHostContext());
}

// This one comes from the component handler, not from the host context. The methods that change
// the routing check it before they touch a port, so a host without it sees no half-made change.
IPtr<IComponentPortHandler> VstR7qController::componentPortHandler() const
{
    return queryAs<IComponentPortHandler>(getComponentHandler());
}

// The host's TChar text may really be 8-bit, so isUnicodeAppHost tells the converter how to read
// it. Null gives an empty string.
std::string VstR7qController::hostText(const TChar* text) const
{
    if (!text)
        return {};
    return CharacterConvert(text, isUnicodeAppHost()).getStdString();
}

// --- audio return ports

std::vector<VSTiAudioPort::AudioPortInfo>* VstR7qController::getAudioPortList()
{
    // The result points at a member that is refilled here, so a later call changes the list an
    // earlier caller still holds. Without a port registry the list comes back empty, not null.
    audioPortInfoList.clear();
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes);
    if (!ports)
        return &audioPortInfoList;
    std::vector<std::string> assigned;
    {
        // The assigned ids are copied under the lock and the lock is released before the loop, so
        // no call into the host runs while m_portIdMutex is held.
        std::lock_guard lock(m_portIdMutex);
        assigned = audioPortIdList;
    }
    for (int32 i = 0; i < ports->getPortCount(); ++i)
    {
        IPort* port = ports->getPortByIndex(i);
        if (!isAudioInput(port))
            continue;
        VSTiAudioPort::AudioPortInfo entry;
        entry.name = hostText(port->getDisplayName());
        // A port without a readable id is left out, since setAudioPortList finds ports by id alone
        // and could not select it.
        if (!readPortId(port, entry.id))
            continue;
        // A hidden port is listed only when it is hidden because this plug-in took it.
        if (port->isDisplayed() || contains(assigned, entry.id))
            audioPortInfoList.push_back(std::move(entry));
    }
    return &audioPortInfoList;
}

// Expects four entries: the left-hand index pair 0 and 1 fills the two channels of the first bus,
// 2 and 3 those of the second. A null or empty entry leaves its channel without a port. The order
// is to hide and collect the wanted ports, connect both busses, show the ports no longer used, and
// store the new ids last.
void VstR7qController::setAudioPortList(const char** portIds)
{
    if (!portIds)
        return;
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes);
    IPtr<IComponentPortHandler> handler = componentPortHandler();
    if (!handler || !ports)
        return;
    // Both descriptors first: without them nothing may change.
    IPtr<IBusDescriptor> busses[2] = {hostObject<IBusDescriptor>(classes),
                                      hostObject<IBusDescriptor>(classes)};
    if (!busses[0] || !busses[1])
        return;

    std::vector<std::string> assigned;
    {
        // This snapshot of the previous assignment serves twice: it tells ports hidden by this
        // instance from ports hidden by others, and at the end it yields the ports to give back.
        std::lock_guard lock(m_portIdMutex);
        assigned = audioPortIdList;
    }
    std::vector<std::string> taken;
    int entry = 0;
    for (IPtr<IBusDescriptor>& bus : busses)
    {
        bus->setLayout(kStereoLayout);
        for (int32 channel = 0; channel < 2; ++channel)
        {
            // The index advances for each channel, even when the entry is null or no port matches,
            // so later entries keep their bus and channel.
            const char* wanted = portIds[entry++];
            IPort* chosen = nullptr;
            // A null or empty id fails the loop condition at once, so chosen stays null and the
            // channel is set to no port.
            for (int32 i = 0; wanted && *wanted && i < ports->getPortCount(); ++i)
            {
                IPort* port = ports->getPortByIndex(i);
                std::string id;
                if (!isAudioInput(port) || !readPortId(port, id) || id != wanted)
                    continue;
                // A port hidden by someone else stays theirs.
                if (port->isDisplayed() || contains(assigned, id))
                {
                    // Hiding marks the port as taken, which is what the isDisplayed tests here and
                    // in getAudioPortList rely on.
                    port->setDisplayed(false);
                    taken.push_back(id);
                    chosen = port;
                }
                // The id has been found, so the search ends even if the port was refused; the
                // channel then gets null.
                break;
            }
            bus->setChannelPort(channel, chosen);
        }
    }
    IBusDescriptor* descriptors[2] = {busses[0].get(), busses[1].get()};
    handler->connectAudioBusses(0, 0, descriptors, 2);
    // Only ports of the old assignment that are missing from the new one are shown again. With A
    // and B assigned before and B and C taken now, A reappears while B and C stay hidden. This
    // runs after connectAudioBusses, so a port is released only once the new busses have been
    // handed over.
    for (const std::string& id : assigned)
        if (!contains(taken, id))
            if (IPort* port = ports->getPortById(id.c_str()))
                port->setDisplayed(true);
    // The lock is taken only for the final move, after the last call into the host.
    std::lock_guard lock(m_portIdMutex);
    audioPortIdList = std::move(taken);
}

// Answers from the stored ids, not from the host, so it reflects the last setAudioPortList that
// ran to its end. One taken port is enough for true.
bool VstR7qController::isConnectAudioPort()
{
    std::lock_guard lock(m_portIdMutex);
    return !audioPortIdList.empty();
}

void VstR7qController::changeLatencyTrigger()
{
    requestRestart(kLatencyChanged);
}

// True for Nuendo below 5.0.0 and for the other recognised products below 5.1.0: 4.5.2 compares as
// -1 and gives true, while 5.1.0 compares as 0 and gives false. A host that is not recognised gets
// true unless it is the standalone one, and so does a context without the wide application
// interface.
bool VstR7qController::isConnectAudioPortHost()
{
    IPtr<IHostApplicationW> application = queryAs<IHostApplicationW>(getHostContext());
    if (!application)
        return true;
    const DAWInfo info(application);
    if (info.kind() == DAWInfo::kOther)
        return getVSTHostType() != VSTHostType::kStandaloneHost;
    if (info.kind() == DAWInfo::kNuendo)
        return info.CompareVersion(5, 0, 0) == -1;
    return info.CompareVersion(5, 1, 0) == -1;
}

void VstR7qController::firstStartAudioportDisplayCompulsorily()
{
    // Runs only while the server counts a single instance. With more of them, a hidden port may be
    // one that another instance has taken, and showing it would undo that instance's mark.
    VstIEditorConnect* server = m_server.load();
    if (!server || server->getInstanceCount() != 1)
        return;
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes);
    if (!ports)
        return;
    for (int32 i = 0; i < ports->getPortCount(); ++i)
    {
        IPort* port = ports->getPortByIndex(i);
        if (!isAudioInput(port))
            continue;
        const std::string name = hostText(port->getDisplayName());
        // Ports are recognised by display name here, not by id, and the server decides which names
        // are its own.
        if (server->isMyAudioPort(name.c_str()))
            port->setDisplayed(true);
    }
}

tresult PLUGIN_API VstR7qController::hostReadyForSetPortConnections()
{
    // The host's call is its invitation to set the ports up: the port handler and the latency's restart are
    // called from inside it, as that host expects.
    VstIEditorConnect* server = m_server.load();
    if (!server)
        return kResultOk;
    // The order matters: the instrument's own ports are dealt with first, so the preferences
    // applied next meet the final set of inputs and displayed audio ports. Without a server none
    // of this happens, yet the host still gets kResultOk.
    allMidiInputRemove("Port4");
    firstStartAudioportDisplayCompulsorily();
    server->reflectionMidiAudioPortPreferences(!m_initialStartFileLoad.load());
    // Raised after the preferences are applied and before auto sync starts, so whatever
    // startAutoSync sets off already finds it true.
    m_hostReadyForSetPort = true;
    server->startAutoSync(m_initialStartFileLoad.load());
    changeLatencyTrigger();
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getReturnGain(float& gain)
{
    gain = 1.41421354f;
    return kResultOk;
}

// --- MIDI output and the instrument's MIDI inputs

std::vector<VSTiMidiPort::MidiOutPortInfo>* VstR7qController::getMidiOutPortList()
{
    midiOutPortInfoList.clear();
    // The handler is not used for the listing itself. It is required because setMidiOutPort can do
    // nothing without it, so the list stays empty when no choice could be carried out.
    IPtr<IComponentPortHandler> handler = componentPortHandler();
    if (!handler)
        return &midiOutPortInfoList;
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes);
    if (!ports)
        return &midiOutPortInfoList;
    for (int32 i = 0; i < ports->getPortCount(); ++i)
    {
        IPort* port = ports->getPortByIndex(i);
        // Inputs, non-MIDI ports and ports marked virtual or proxy are passed over, and further
        // down so are hidden ports and those without an id.
        if (!port || port->isInput() || !port->isMediaType("midi") || port->hasProperty("virtual") ||
            port->hasProperty("proxy"))
            continue;
        VSTiMidiPort::MidiOutPortInfo entry;
        entry.name = hostText(port->getDisplayName());
        if (!port->isDisplayed() || !readPortId(port, entry.id))
            continue;
        midiOutPortInfoList.push_back(std::move(entry));
    }
    return &midiOutPortInfoList;
}

// Routes to the port with this id. A null id or one that matches no port ends in the else branch,
// which clears the outputs, so an outdated id does not leave the former route in place.
void VstR7qController::setMidiOutPort(const char* portId)
{
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes);
    IPtr<IComponentPortHandler> handler = componentPortHandler();
    if (!handler || !ports)
        return;
    IPort* chosen = nullptr;
    for (int32 i = 0; portId && i < ports->getPortCount(); ++i)
    {
        IPort* port = ports->getPortByIndex(i);
        if (!port || port->isInput() || !port->isMediaType("midi") || port->hasProperty("virtual"))
            continue;
        std::string id;
        if (readPortId(port, id) && id == portId)
        {
            chosen = port;
            break;
        }
    }
    if (chosen)
    {
        // The same single-entry array is passed for both port lists of the call.
        IPort* routed[1] = {chosen};
        handler->setMidiOutputPorts(routed, 1, routed, 1);
    }
    else
    {
        handler->setMidiOutputPorts(nullptr, 0, nullptr, 0);
    }
}

// Goes through the MIDI ports whose name fits one of the patterns and also contains the given
// text. With "Port4", a port named "KORVEL Tarnlow A 2 Port4" is removed and "KORVEL Tarnlow A 2
// Port3" stays. The answer is that of the last removal, or kResultFalse when nothing matched or a
// needed interface is absent.
int32 VstR7qController::allMidiInputRemove(const char* text)
{
    if (!text || !*text)
        return kResultFalse;
    IPtr<IComponentPortHandler> handler = componentPortHandler();
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes);
    if (!handler || !ports)
        return kResultFalse;
    VstIEditorConnect* server = m_server.load();
    int32 answer = kResultFalse;
    for (int32 i = 0; server && i < ports->getPortCount(); ++i)
    {
        IPort* port = ports->getPortByIndex(i);
        if (!port || !port->isMediaType("midi") || port->hasProperty("virtual") || port->hasProperty("proxy"))
            continue;
        const std::string name = hostText(port->getName());
        for (const char* pattern : kBasicPortNameRE)
        {
            if (server->regularExpComparison(pattern, name.c_str()) && name.find(text) != std::string::npos)
            {
                answer = handler->removeMidiInputPort(port);
                // One fitting pattern is enough; leaving the pattern loop keeps the same port from
                // being removed twice.
                break;
            }
        }
    }
    return answer;
}

// --- tracks

IDevice* VstR7qController::getSelectedTrackDevice() const
{
    // Both members are needed: the value holds the index of the selection and the mixer device
    // resolves it to a track. A negative index counts as no selection.
    if (!selectedTrackValue || !mixerDevice)
        return nullptr;
    const int32 index = selectedTrackValue->getInt();
    return index < 0 ? nullptr : mixerDevice->getChild(index);
}

// MIDI tracks are admitted in any case, instrument tracks only when m_hostVersionFlag is set. A
// device without a type name is refused before strcmp could read a null pointer.
bool VstR7qController::isAdmittedTrack(IDevice* device) const
{
    const char8* type = device ? device->getTypeName() : nullptr;
    if (!type)
        return false;
    return std::strcmp(type, VstR7qModule::MIDITrackType) == 0 ||
           (m_hostVersionFlag && std::strcmp(type, VstR7qModule::InstrumentTrackType) == 0);
}

namespace controller_routing
{

// Starts following the track's value `name` in `held`; see AddDependent_MIDIOutput.
void followTrackValue(IHostClasses* classes, IDevice* track, const char* name, IPtr<IValue>& held,
                      IDependent* self)
{
    IValue* value = track->getValue(name);
    if (!value)
        return;
    // getValue hands over a reference, which adopt takes without adding another. The value is held
    // even when no update handler is found, so it can still be read although no changes are
    // reported.
    held = IPtr<IValue>::adopt(value);
    if (IPtr<IUpdateHandler> updates = hostObject<IUpdateHandler>(classes))
        updates->addDependent(held, self);
}

// Ends following `held`; without an update handler it stays held, as it stays registered.
void unfollowTrackValue(IHostClasses* classes, IPtr<IValue>& held, IDependent* self)
{
    if (!classes || !held)
        return;
    IPtr<IUpdateHandler> updates = hostObject<IUpdateHandler>(classes);
    if (!updates)
        return;
    // The registration ends while the value is still held; resetting first would leave no pointer
    // to unregister with.
    updates->removeDependent(held, self);
    held.reset();
}

} // namespace controller_routing
using controller_routing::followTrackValue;
using controller_routing::unfollowTrackValue;

void VstR7qController::AddDependent_MIDIOutput(IHostClasses* classes, IDevice* device)
{
    // A value already held makes this a no-op, so moving to another track needs
    // RemoveDependent_MIDIOutput first. A null device stands for the selected track.
    if (!classes || trackOutputValue)
        return;
    IDevice* track = device ? device : getSelectedTrackDevice();
    if (track && isAdmittedTrack(track))
        followTrackValue(classes, track, "output", trackOutputValue, static_cast<IDependent*>(this));
}

void VstR7qController::AddDependent_MIDIChannel(IHostClasses* classes, IDevice* device)
{
    // The same guard as for the output: the old channel value must be released before another
    // track's channel can be followed.
    if (!classes || trackChannelValue)
        return;
    IDevice* track = device ? device : getSelectedTrackDevice();
    if (track && isAdmittedTrack(track))
        followTrackValue(classes, track, "channel", trackChannelValue, static_cast<IDependent*>(this));
}

void VstR7qController::RemoveDependent_MIDIOutput(IHostClasses* classes)
{
    unfollowTrackValue(classes, trackOutputValue, static_cast<IDependent*>(this));
}

void VstR7qController::RemoveDependent_MIDIChannel(IHostClasses* classes)
{
    unfollowTrackValue(classes, trackChannelValue, static_cast<IDependent*>(this));
}

bool VstR7qController::isSameIValueString(IValue* value, const char* text) const
{
    if (!value || !text)
        return false;
    TChar buffer[kValueTextSize] = {};
    // Passed by address along with the buffer, so it states the room available. The last character
    // is then zeroed, which bounds the text whatever the host wrote.
    int32 size = kValueTextSize;
    value->getText(buffer, &size);
    buffer[kValueTextSize - 1] = 0;
    // A containing test, not equality, so text around the wanted name does not prevent a match.
    return hostText(buffer).find(text) != std::string::npos;
}

bool VstR7qController::CheckMIDIOutputRouting(IValue* output, IDevice* track) const
{
    // Without the version flag the output's text decides: it must contain " - " followed by the
    // processor name. With the flag the text is ignored and the connection is looked up in the
    // host's device tree below.
    if (!m_hostVersionFlag)
        return output &&
               isSameIValueString(output, (std::string(" - ") + VstR7qModule::kProcessorName).c_str());
    if (!track)
        return false;
    IPtr<IHostClasses> classes = hostClasses();
    IPtr<IDeviceList> devices = hostObject<IDeviceList>(classes);
    if (!devices)
        return false;
    IDevice* vstMixer = devices->getDeviceByClass(kVstMixerClass, 0);
    if (!vstMixer)
        return false;
    IDevice* folder = nullptr;
    for (int32 i = 0; i < vstMixer->getChildCount(); ++i)
    {
        IDevice* child = vstMixer->getChild(i);
        const char8* type = child ? child->getTypeName() : nullptr;
        if (type && std::strcmp(type, kProjectInstrumentsType) == 0)
        {
            folder = child;
            break;
        }
    }
    if (!folder)
        return false;
    for (int32 i = 0; i < folder->getChildCount(); ++i)
    {
        IDevice* slot = folder->getChild(i);
        if (!slot || slot->getChildCount() <= 0)
            continue;
        // The slot's first child is the one asked about its connection to the track. A slot
        // without children is skipped above, so index 0 exists.
        IPtr<IConnector> connector = queryAs<IConnector>(slot->getChild(0));
        if (!connector || !connector->isConnectedWith(track))
            continue;
        IPtr<IValue> effect = IPtr<IValue>::adopt(slot->getValue("effectType"));
        // The first connected slot that has an effect type settles the answer, even when it
        // belongs to another plug-in; later slots are not examined.
        if (effect)
            return isSameIValueString(effect, VstR7qModule::kProcessorName);
    }
    return false;
}

void VstR7qController::midiChSyncEditorPart() const
{
    VstIEditorConnect* server = m_server.load();
    if (trackChannelValue && server)
        server->midiChSyncEditorPart(trackChannelValue->getInt());
}

void PLUGIN_API VstR7qController::update(FUnknown* changedUnknown, int32 message)
{
    if (!changedUnknown)
        return;
    // The host kind selects the interface id for both queries, because hosts without Unicode texts
    // know these interfaces under other ids.
    const bool unicode = isUnicodeAppHost();
    IPtr<IValue> value = queryById<IValue>(changedUnknown, unicode ? IValue::iid : IValueNotUnicodeID);
    IPtr<IDevice> device = queryById<IDevice>(changedUnknown, unicode ? IDevice::iid : IDeviceNotUnicodeID);
    IPtr<IHostClasses> classes = hostClasses();
    if (!classes)
        return;
    const bool destroyed = message == IDependent::kDestroyed;
    if (value && value.get() == selectedTrackValue.get())
    {
        if (destroyed)
            return;
        // Both old values go first, since the AddDependent methods do nothing while one is held.
        // The output is followed for any admitted track, the channel only when that output leads
        // to this plug-in, so a later rerouting is still noticed.
        RemoveDependent_MIDIOutput(classes);
        RemoveDependent_MIDIChannel(classes);
        AddDependent_MIDIOutput(classes, nullptr);
        if (CheckMIDIOutputRouting(trackOutputValue, getSelectedTrackDevice()))
        {
            AddDependent_MIDIChannel(classes, nullptr);
            midiChSyncEditorPart();
        }
    }
    else if (device && device.get() == mixerDevice)
    {
        if (destroyed)
            return;
        const int32 count = mixerDevice->getChildCount();
        // A smaller count means a track was removed, possibly the followed one, so both values are
        // dropped. A count that grew, say from 4 to 5, is merely stored.
        if (trackCount > count)
        {
            RemoveDependent_MIDIOutput(classes);
            RemoveDependent_MIDIChannel(classes);
        }
        trackCount = count;
    }
    else if (value && value.get() == trackOutputValue.get())
    {
        if (destroyed)
        {
            // The value is going away, so its reference is given up, and the channel goes with it
            // because it is followed only through a matching output.
            RemoveDependent_MIDIOutput(classes);
            RemoveDependent_MIDIChannel(classes);
            return;
        }
        // The output now leads elsewhere or back here. The channel is dropped either way and
        // followed again only if the routing check succeeds.
        RemoveDependent_MIDIChannel(classes);
        if (CheckMIDIOutputRouting(trackOutputValue, getSelectedTrackDevice()))
        {
            AddDependent_MIDIChannel(classes, nullptr);
            midiChSyncEditorPart();
        }
    }
    else if (!destroyed && value && value.get() == trackChannelValue.get())
    {
        midiChSyncEditorPart();
    }
}

void VstR7qController::editorPartSyncMidiCh(std::uint32_t channel)
{
    // The followed track already has this channel, so the selection stays. This also ends the
    // round trip when the editor answers a channel that midiChSyncEditorPart has just sent it.
    if (trackChannelValue && trackChannelValue->getInt() == static_cast<int32>(channel))
        return;
    // Channels count from 0 to 15; the type is unsigned, so a negative number converted to it is
    // rejected here too.
    if (!mixerDevice || channel > 15)
        return;
    for (int32 i = 0; i < mixerDevice->getChildCount(); ++i)
    {
        IDevice* track = mixerDevice->getChild(i);
        if (!track || !isAdmittedTrack(track))
            continue;
        // Both values are read for the comparison only and released at the end of the pass;
        // following begins later, in update.
        IPtr<IValue> output = IPtr<IValue>::adopt(track->getValue("output"));
        if (!output || !CheckMIDIOutputRouting(output, track))
            continue;
        IPtr<IValue> trackChannel = IPtr<IValue>::adopt(track->getValue("channel"));
        if (!trackChannel || trackChannel->getInt() != static_cast<int32>(channel))
            continue;
        // The host reports the new selection through update, which follows the track.
        if (selectedTrackValue)
            selectedTrackValue->setInt(i, 1);
        // The first track that matches wins, in mixer order. When none matches, the selection is
        // left alone.
        return;
    }
}
