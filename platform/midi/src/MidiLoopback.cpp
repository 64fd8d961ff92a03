/*
 * Gives tests free functions to script the loopback driver. Each function but chooseUnlessChosen,
 * which passes on the wish for the loopback, looks the driver up anew and forwards to it; with
 * another driver or none, it does nothing or returns 0, false or an empty value. Since the lookup
 * makes the MIDI layer, chooseUnlessChosen has to come before any other MIDI call to have an
 * effect.
 */
#include "platform/midi/MidiLoopback.h"

#include "LoopbackDriver.h"

namespace Platform::MidiLoopback
{

using Midi::loopbackDriver;

// Asking is not free of effects: the first call fixes the driver for the rest of the process.
bool active()
{
    return loopbackDriver() != nullptr;
}

// True if the loopback is in use afterwards, whether through this wish or an earlier choice.
bool chooseUnlessChosen()
{
    return Midi::MidiSystem::wishLoopback();
}

MIDIEndpointRef addSource(std::optional<std::string> device, std::optional<std::string> name)
{
    auto* driver = loopbackDriver();
    return driver ? driver->plug(false, std::move(device), std::move(name)) : 0;
}

MIDIEndpointRef addDestination(std::optional<std::string> device, std::optional<std::string> name)
{
    auto* driver = loopbackDriver();
    return driver ? driver->plug(true, std::move(device), std::move(name)) : 0;
}

bool unplug(MIDIEndpointRef endpoint)
{
    auto* driver = loopbackDriver();
    return driver && driver->unplug(endpoint);
}

bool inject(MIDIEndpointRef source, const MIDIPacketList* list)
{
    auto* driver = loopbackDriver();
    return driver && list && driver->inject(source, *list);
}

bool inject(MIDIEndpointRef source, const std::vector<std::vector<std::uint8_t>>& packets)
{
    MIDIPacketListBuilder builder;
    // One packet that the builder refuses stops the whole injection, as nothing is queued until
    // all are added. An empty packet is accepted.
    for (const auto& packet : packets)
        if (!builder.add(packet.data(), packet.size()))
            return false;
    // The list lies in the local builder, which is enough because the driver copies it before
    // returning.
    return inject(source, builder.list());
}

bool injectOverflow(MIDIEndpointRef source)
{
    auto* driver = loopbackDriver();
    return driver && driver->injectOverflow(source);
}

void waitUntilDelivered()
{
    if (auto* driver = loopbackDriver())
        driver->waitUntilDelivered();
}

std::thread::id deliveryThread()
{
    auto* driver = loopbackDriver();
    // A default id equals that of no running thread, so comparing it with the current thread gives
    // false.
    return driver ? driver->deliveryThread() : std::thread::id{};
}

std::vector<Send> sends()
{
    auto* driver = loopbackDriver();
    return driver ? driver->sends() : std::vector<Send>{};
}

void clearSends()
{
    if (auto* driver = loopbackDriver())
        driver->clearSends();
}

void setResponder(Responder responder)
{
    if (auto* driver = loopbackDriver())
        driver->setResponder(std::move(responder));
}

void failClientCreate(bool on)
{
    if (auto* driver = loopbackDriver())
        driver->failClientCreate(on);
}

void failPortCreate(bool on)
{
    if (auto* driver = loopbackDriver())
        driver->failPortCreate(on);
}

void failConnect(bool on)
{
    if (auto* driver = loopbackDriver())
        driver->failConnect(on);
}

void failSend(int nth)
{
    if (auto* driver = loopbackDriver())
        driver->failSend(nth);
}

void reset()
{
    if (auto* driver = loopbackDriver())
        driver->reset();
}

} // namespace Platform::MidiLoopback
