#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/midi/MidiServices.h"
#include "transport/MIDITransport.h"
#include "transport/transport_export.h"

// The transport bound to the MIDI layer (platform/midi): one client of its own, one input port connected to
// at most one source and one output port that sends to at most one destination.
//
// Ports are opened by 1-based number: number n is endpoint index n - 1 of its direction. What the source
// sends arrives on the layer's read thread and goes to read; input the system lost goes to lost as an
// overflow. outputData sends on the calling thread: a
// message of up to 4096 bytes leaves at once as one packet; a longer one in pieces of 4096 bytes with at
// least 100 ms between them. Sends are serialised by a mutex of the transport's own, so the pieces of two
// long messages never interleave. A client that could not be made leaves every open at 0 and every send
// false.
//
// Open, close and destruction run on the owner's thread; outputData on any thread.
class TRANSPORT_EXPORT TMacMIDI : public TMIDITransport
{
public:
    // The most bytes one packet carries, and the least time between the packets of one message.
    static constexpr int kPieceBytes = 4096;
    static constexpr int kPieceGapMilliseconds = 100;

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

    bool outputData(int length, const void* data) override;
    // The same with a byte sent before the data (0 for none); true when every piece was sent.
    bool outputData(int length, const unsigned char* data, unsigned int prefix);
    // One packet of length bytes, the prefix byte counted in it, at once; false above 4096 bytes or when the
    // send fails.
    bool outputData2(int length, const unsigned char* data, unsigned int prefix);

    // The read callback of the input port: hands every non-empty packet to the connection's reader.
    static void midiReadearProc(const MIDIPacketList* list, void* portRefCon, void* connectionRefCon);
    // The lost callback of the input port: tells the connection's reader that input overflowed.
    static void midiLostProc(void* portRefCon, void* connectionRefCon);

private:
    bool sendPacket(MIDIPortRef port, MIDIEndpointRef destination, const unsigned char* prefix,
                    const unsigned char* data, int length);

    // The layer's handles. The input side and the client belong to the owner's thread; the output port and
    // destination are read by sending threads.
    struct Handles
    {
        MIDIClientRef client = 0;
        std::atomic<MIDIPortRef> outputPort{0};
        std::atomic<MIDIEndpointRef> destination{0};
        MIDIPortRef inputPort = 0;
        MIDIEndpointRef source = 0;
    };

    Handles* const m_handles;
    std::mutex m_sendMutex; // held for the whole of one message, pauses included
};

// Creates a transport bound to the MIDI layer, with a reference count of 1.
TRANSPORT_EXPORT TMIDITransport* MIDITransportInstance(IMIDIPortAccessor* accessor);
