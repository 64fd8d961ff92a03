#pragma once

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/midi/MidiServices.h"

namespace Platform::Midi
{

// A run of bytes to send: SysEx bytes go out as raw sequencer SysEx events, exactly as given; every other run
// goes through the sequencer's MIDI encoder, which makes one event of each message.
struct SendRun
{
    bool sysEx;
    std::size_t begin;
    std::size_t end;
};

// Splits bytes to send into runs. A SysEx run begins with F0, or with the first byte when a SysEx is still
// open (inSysEx) from an earlier call, and takes every byte up to and including F7; real-time bytes (F8-FF)
// stay in it; any other status byte ends it without F7 and is not part of it. A SysEx still open at the end
// leaves inSysEx set for the next call, so a message sent in pieces goes out in pieces, each as a SysEx
// event.
std::vector<SendRun> splitForSending(const std::uint8_t* data, std::size_t size, bool& inSysEx);

// Turns received sequencer events into packet lists of the layer, in a list made with the receiver: a SysEx
// event's bytes go out in pieces of at most kMIDIMaxPacketBytes, one list each, any other event as the one
// MIDI message it stands for, with its status byte. Nothing is allocated per event. One thread at a time.
class EventReceiver
{
public:
    EventReceiver();
    ~EventReceiver();
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    // False when the decoder could not be made.
    bool valid() const { return m_decoder != nullptr; }

    // Calls deliver (const MIDIPacketList&) once for each list the event gives, stamped with time; an event
    // that stands for no MIDI message gives none.
    template <class Deliver> void receive(const snd_seq_event_t& event, MIDITimeStamp time, Deliver&& deliver)
    {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::uint8_t message[16];
        if (event.type == SND_SEQ_EVENT_SYSEX)
        {
            data = static_cast<const std::uint8_t*>(event.data.ext.ptr);
            size = event.data.ext.len;
        }
        else
        {
            size = decode(event, message, sizeof message);
            data = message;
        }
        for (std::size_t at = 0; at < size; at += kMIDIMaxPacketBytes)
            deliver(fill(data + at, std::min(kMIDIMaxPacketBytes, size - at), time));
    }

private:
    std::size_t decode(const snd_seq_event_t& event, std::uint8_t* message, std::size_t room);
    const MIDIPacketList& fill(const std::uint8_t* data, std::size_t size, MIDITimeStamp time);

    snd_midi_event_t* m_decoder = nullptr;
    MIDIPacketList m_list{}; // room for one packet of kMIDIMaxPacketBytes
};

} // namespace Platform::Midi
