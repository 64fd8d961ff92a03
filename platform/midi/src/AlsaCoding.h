#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

} // namespace Platform::Midi
