#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/midi/MidiServices.h"
#include "transport/MIDITransport.h"
#include "transport/transport_export.h"

// The transport bound to the MIDI layer (platform/midi): one client of its own, one input port connected to
// at most one source and one output port that sends to at most one destination.
//
// Ports are opened by 1-based number: number n is endpoint index n - 1 of its direction. What the source
// sends arrives on the layer's read thread and goes to read; input the system lost goes to lost as an
// overflow.
//
// Output leaves through the transport's writer thread, fed by a bounded queue: outputData copies the message
// into the queue, addressed to the destination open at that moment, and returns; nobody who writes waits for
// the wire. The writer sends the messages one after another in the order they were queued: a message of up
// to 4096 bytes as one packet, a longer one in pieces of 4096 bytes with at least 100 ms between them, so the
// pieces of two messages never interleave, and no pause between messages. A message the queue has no room
// for is refused (outputData answers false); it is counted with the messages whose send failed as lost
// output, and reported (once when the refusals begin, once with their number when the queue takes messages
// again). A client that could not be made leaves every open at 0 and every send false.
//
// Open, close and destruction run on the owner's thread; outputData and waitForOutput on any thread. Closing
// the output refuses later messages; those already queued still leave for the destination they were queued
// for. Destruction lets the queued output go on leaving for at most kFinishMilliseconds, drops what is left
// (counted as lost output and reported with its number), stops the writer, joins it and only then disposes
// of the client and its ports.
class TRANSPORT_EXPORT TMacMIDI : public TMIDITransport
{
public:
    // The most bytes one packet carries, and the least time between the packets of one message.
    static constexpr int kPieceBytes = 4096;
    static constexpr int kPieceGapMilliseconds = 100;
    // The room of the output queue, as the input's: two of the longest SysEx messages (kMaxSysExBytes) and
    // 64 KiB more. Every message waiting takes its bytes and kQueuedMessageCost more.
    static constexpr std::size_t kOutputQueueBytes =
        2 * std::size_t(TMIDITransport::kMaxSysExBytes) + (std::size_t(64) << 10);
    static constexpr std::size_t kQueuedMessageCost = 64;
    // The longest destruction lets the queued output go on leaving; what has not left by then is dropped.
    static constexpr int kFinishMilliseconds = 500;

    explicit TMacMIDI(IMIDIPortAccessor* accessor);
    ~TMacMIDI() override;

    int numberOfInputs() const override;
    int numberOfOutputs() const override;
    QUuid getInpPortDescriptor(int port) const override;
    QUuid getOutPortDescriptor(int port) const override;
    // The connected source, or 0.
    unsigned int openInput(int port) override;
    int closeInput() override;
    // The output port, or 0.
    unsigned int openOutput(int port) override;
    int closeOutput() override;

    // Queues the message; false, nothing queued, without bytes, without an open output or without room.
    bool outputData(int length, const void* data) override;
    // The same with a byte sent before the data (0 for none).
    bool outputData(int length, const unsigned char* data, unsigned int prefix);
    // Queues one packet of length bytes, the prefix byte counted in it, that leaves whole in its turn; false
    // above 4096 bytes or without room. The open output is not checked: without one the send fails.
    bool outputData2(int length, const unsigned char* data, unsigned int prefix);

    bool waitForOutput(int limitMilliseconds) override;
    int lostOutput() const override;

    // The read callback of the input port: hands every non-empty packet to the connection's reader.
    static void midiReadearProc(const MIDIPacketList* list, void* portRefCon, void* connectionRefCon);
    // The lost callback of the input port: tells the connection's reader that input overflowed.
    static void midiLostProc(void* portRefCon, void* connectionRefCon);

private:
    class Writer;

    bool queue(MIDIPortRef port, MIDIEndpointRef destination, const unsigned char* prefix,
               const unsigned char* data, int length, bool onePacket);

    // The layer's handles. The input side and the client belong to the owner's thread; the output port and
    // destination are read by the threads that queue output.
    struct Handles
    {
        MIDIClientRef client = 0;
        std::atomic<MIDIPortRef> outputPort{0};
        std::atomic<MIDIEndpointRef> destination{0};
        MIDIPortRef inputPort = 0;
        MIDIEndpointRef source = 0;
    };

    Handles* const m_handles;
    Writer* const m_writer; // the output queue and its thread (MacMIDI.cpp says who touches what)
};

// Creates a transport bound to the MIDI layer, with a reference count of 1.
TRANSPORT_EXPORT TMIDITransport* MIDITransportInstance(IMIDIPortAccessor* accessor);
