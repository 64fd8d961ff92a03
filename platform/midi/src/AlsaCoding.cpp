/*
 * Cuts outgoing bytes into SysEx and plain runs, and turns incoming sequencer events into packet
 * lists. Between calls the splitter's only state is the caller's inSysEx flag, so calls must
 * follow stream order. Incoming bytes are copied into the receiver's one list, which the next fill
 * overwrites.
 */
#include "AlsaCoding.h"

#include <cstring>

namespace Platform::Midi
{

namespace alsa_coding
{

bool endsSysEx(std::uint8_t byte)
{
    return byte >= 0x80 && byte < 0xF8 && byte != 0xF7;
}

} // namespace alsa_coding
using alsa_coding::endsSysEx;

std::vector<SendRun> splitForSending(const std::uint8_t* data, std::size_t size, bool& inSysEx)
{
    std::vector<SendRun> runs;
    std::size_t i = 0;
    while (i < size)
    {
        const std::size_t begin = i;
        if (inSysEx || data[i] == 0xF0)
        {
            if (data[i] == 0xF0)
            {
                inSysEx = true;
                // Stepped over here because endsSysEx counts F0 as an ending byte; a later F0
                // starts a new run.
                ++i;
            }
            while (i < size)
            {
                const std::uint8_t byte = data[i];
                if (byte == 0xF7)
                {
                    ++i;
                    inSysEx = false;
                    break;
                }
                if (endsSysEx(byte))
                {
                    inSysEx = false;
                    break;
                }
                ++i;
            }
            // With a SysEx open, 90 3C 40 stops at i == begin: no empty run is made, and the next
            // pass takes a plain run from 0 to 3.
            if (i > begin)
                runs.push_back(SendRun{true, begin, i});
        }
        else
        {
            while (i < size && data[i] != 0xF0)
                ++i;
            runs.push_back(SendRun{false, begin, i});
        }
    }
    return runs;
}

EventReceiver::EventReceiver()
{
    if (snd_midi_event_new(16, &m_decoder) < 0)
        m_decoder = nullptr;
    else
        snd_midi_event_no_status(m_decoder, 1); // every message with its status byte
    m_list.numPackets = 1;
}

EventReceiver::~EventReceiver()
{
    if (m_decoder)
        snd_midi_event_free(m_decoder);
}

std::size_t EventReceiver::decode(const snd_seq_event_t& event, std::uint8_t* message, std::size_t room)
{
    if (!m_decoder)
        return 0;
    snd_midi_event_reset_decode(m_decoder);
    const long decoded = snd_midi_event_decode(m_decoder, message, static_cast<long>(room), &event);
    // An error becomes 0, so receive delivers nothing.
    return decoded > 0 ? static_cast<std::size_t>(decoded) : 0;
}

const MIDIPacketList& EventReceiver::fill(const std::uint8_t* data, std::size_t size, MIDITimeStamp time)
{
    MIDIPacket& packet = m_list.packet[0];
    packet.timeStamp = time;
    packet.length = static_cast<std::uint16_t>(size);
    // size must be at most kMIDIMaxPacketBytes; receive cuts its pieces to that.
    std::memcpy(packet.data, data, size);
    return m_list;
}

} // namespace Platform::Midi
