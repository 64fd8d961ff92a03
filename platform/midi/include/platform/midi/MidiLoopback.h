#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/MidiServices.h"
#include "platform/platform_export.h"

// Script of the loopback MIDI driver, the stand-in the tests run on (TARNLOW_MIDI_DRIVER=loopback).
//
// The script plugs and unplugs endpoints, injects packet lists as if a source had sent them, records
// everything sent to its destinations with the time of the send, lets a simulated instrument answer (the
// responder), and makes chosen calls of the MIDI layer fail. Injected lists and setup-changed callbacks are
// delivered on the loopback's one delivery thread, in the order they were queued.
//
// When the process's driver is not the loopback, every function here does nothing and answers false, 0 or
// empty. Any thread may call; one lock guards the script's state, and it is never held while a callback or
// the responder runs.
namespace Platform::MidiLoopback
{

// True when the process's MIDI driver is the loopback.
PLATFORM_EXPORT bool active();
// Makes the loopback the process's driver when the MIDI layer has not chosen one yet and TARNLOW_MIDI_DRIVER
// names none; a driver already chosen (or named) stays. Answers active().
PLATFORM_EXPORT bool chooseUnlessChosen();

// Plugs in a source or a destination; it is counted after those plugged in before it. A missing device name
// or endpoint name makes the name query fail. Every client's setup-changed callback is queued. Answers the
// new endpoint (never reused), or 0.
PLATFORM_EXPORT MIDIEndpointRef addSource(std::optional<std::string> device, std::optional<std::string> name);
PLATFORM_EXPORT MIDIEndpointRef addDestination(std::optional<std::string> device,
                                               std::optional<std::string> name);
// Removes a source or destination; the counts change, connections to it carry nothing more, and every
// client's setup-changed callback is queued. False when the endpoint is not present.
PLATFORM_EXPORT bool unplug(MIDIEndpointRef endpoint);

// Queues a copy of the list for delivery from the source to every input port connected to it, packets exactly
// as given (empty ones included). False when the source is not present or the list is null.
PLATFORM_EXPORT bool inject(MIDIEndpointRef source, const MIDIPacketList* list);
// The same with one packet per element, time stamps 0.
PLATFORM_EXPORT bool inject(MIDIEndpointRef source, const std::vector<std::vector<std::uint8_t>>& packets);
// Queues, in order with the injected lists, a loss of input from the source, as when the system's input
// buffer overflows: every input port connected to it hears of it through its lost callback. False when the
// source is not present.
PLATFORM_EXPORT bool injectOverflow(MIDIEndpointRef source);
// Waits until everything queued so far has been delivered. Does not wait when called on the delivery thread.
PLATFORM_EXPORT void waitUntilDelivered();
// The delivery thread.
PLATFORM_EXPORT std::thread::id deliveryThread();

// One MIDISend to a loopback destination: the port, the destination, the bytes of all its packets in order,
// the number of packets and the time of the send.
struct Send
{
    MIDIPortRef port;
    MIDIEndpointRef destination;
    std::vector<std::uint8_t> bytes;
    std::uint32_t packets;
    std::chrono::steady_clock::time_point time;
};

PLATFORM_EXPORT std::vector<Send> sends();
PLATFORM_EXPORT void clearSends();

// Called on the sending thread after each successful send is recorded, with the destination and the bytes. It
// runs inside the sender's send, under whatever locks the sender holds: a simulated instrument only queues
// the bytes here and answers from a thread of its own, by injecting into one of its sources. An empty
// function removes it.
using Responder = std::function<void(MIDIEndpointRef destination, const std::vector<std::uint8_t>& bytes)>;
PLATFORM_EXPORT void setResponder(Responder responder);

// Failures on demand: while set, creating a client (kMIDIClientFailed), creating a port (kMIDIPortFailed) or
// connecting a source (kMIDIConnectFailed) fails. failSend(n) makes the n-th MIDISend from now fail
// (kMIDISendFailed, nothing recorded); 0 turns it off.
PLATFORM_EXPORT void failClientCreate(bool on);
PLATFORM_EXPORT void failPortCreate(bool on);
PLATFORM_EXPORT void failConnect(bool on);
PLATFORM_EXPORT void failSend(int nth);

// Unplugs every endpoint (without setup-changed callbacks), forgets the recorded sends, the responder and the
// failures, after waiting for pending deliveries. Clients and ports stay as they are.
PLATFORM_EXPORT void reset();

} // namespace Platform::MidiLoopback
