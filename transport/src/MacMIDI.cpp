#include "transport/MacMIDI.h"

#include <QStringList>

#include <chrono>
#include <cstring>

#include "utilities/Helpers.h"

namespace mac_midi
{

QUuid portOfNumber(const IMIDIPortAccessor* accessor, bool direction, int port)
{
    if (!accessor)
        return QUuid();
    const QMap<QUuid, QString> table = accessor->plugs(direction);
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
    {
        const QStringList parts = entry.value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!parts.isEmpty() && parts.first().toInt() == port)
            return entry.key();
    }
    return QUuid();
}

// Sleeps until at least the gap has passed since start.
void pauseSince(std::chrono::steady_clock::time_point start, int milliseconds)
{
    using namespace std::chrono;
    for (;;)
    {
        const auto elapsed = duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
        if (elapsed >= milliseconds)
            return;
        NS_Utilities::milisecondDelay(milliseconds - static_cast<int>(elapsed));
    }
}

} // namespace mac_midi
using namespace mac_midi;

TMIDITransport* MIDITransportInstance(IMIDIPortAccessor* accessor)
{
    return new TMacMIDI(accessor);
}

TMacMIDI::TMacMIDI(IMIDIPortAccessor* accessor) : TMIDITransport(accessor), m_handles(new Handles)
{
    MIDIClientRef client = 0;
    if (MIDIClientCreate("MIDI Client", nullptr, nullptr, &client) == kMIDINoError)
        m_handles->client = client;
}

TMacMIDI::~TMacMIDI()
{
    // No read may run once the push thread is gone, so the source goes first: the disconnect waits for a
    // running read.
    if (m_handles->source)
        MIDIPortDisconnectSource(m_handles->inputPort, m_handles->source);
    m_handles->source = 0;
    stopPusherThread();
    closeOutput();
    if (m_handles->client)
        MIDIClientDispose(m_handles->client);
    delete m_handles;
}

int TMacMIDI::numberOfInputs() const
{
    return accessor() ? accessor()->numberOfPlugs(false) : 0;
}

int TMacMIDI::numberOfOutputs() const
{
    return accessor() ? accessor()->numberOfPlugs(true) : 0;
}

QUuid TMacMIDI::getInpPortDescriptor(int port) const
{
    return portOfNumber(accessor(), false, port);
}

QUuid TMacMIDI::getOutPortDescriptor(int port) const
{
    return portOfNumber(accessor(), true, port);
}

unsigned int TMacMIDI::openInput(int port)
{
    if (!m_handles->client)
        return 0;
    if (!m_handles->inputPort)
    {
        MIDIPortRef input = 0;
        if (MIDIInputPortCreate(m_handles->client, "Input port", &TMacMIDI::midiReadearProc,
                                &TMacMIDI::midiLostProc, nullptr, &input) != kMIDINoError)
            return 0;
        m_handles->inputPort = input;
    }
    const MIDIEndpointRef source = MIDIGetSource(port - 1L);
    if (!source)
        return 0;
    startPusherThread();
    auto* reader = static_cast<TMIDIReaderRefConInterface*>(this);
    if (MIDIPortConnectSource(m_handles->inputPort, source, reader) != kMIDINoError)
    {
        closeInput();
        return 0;
    }
    m_handles->source = source;
    return source;
}

int TMacMIDI::closeInput()
{
    if (m_handles->source)
    {
        MIDIPortDisconnectSource(m_handles->inputPort, m_handles->source);
        m_handles->source = 0;
    }
    stopPusherThread();
    return 0;
}

unsigned int TMacMIDI::openOutput(int port)
{
    if (!m_handles->client)
        return 0;
    if (!m_handles->outputPort.load())
    {
        MIDIPortRef output = 0;
        if (MIDIOutputPortCreate(m_handles->client, "Output port", &output) != kMIDINoError)
            return 0;
        m_handles->outputPort = output;
    }
    const MIDIEndpointRef destination = MIDIGetDestination(port - 1L);
    m_handles->destination = destination;
    return destination ? m_handles->outputPort.load() : 0;
}

int TMacMIDI::closeOutput()
{
    m_handles->destination = 0;
    return 0;
}

bool TMacMIDI::outputData(int length, const void* data)
{
    return outputData(length, static_cast<const unsigned char*>(data), 0);
}

bool TMacMIDI::sendPacket(MIDIPortRef port, MIDIEndpointRef destination, const unsigned char* prefix,
                          const unsigned char* data, int length)
{
    MIDIPacketList list;
    list.numPackets = 1;
    MIDIPacket& packet = list.packet[0];
    packet.timeStamp = 0;
    packet.length = static_cast<std::uint16_t>(length);
    unsigned char* into = packet.data;
    if (prefix)
    {
        *into++ = *prefix;
        --length;
    }
    if (length > 0)
        std::memcpy(into, data, static_cast<std::size_t>(length));
    return MIDISend(port, destination, &list) == kMIDINoError;
}

bool TMacMIDI::outputData(int length, const unsigned char* data, unsigned int prefix)
{
    std::lock_guard send(m_sendMutex);
    const MIDIPortRef port = m_handles->outputPort.load();
    const MIDIEndpointRef destination = m_handles->destination.load();
    if (!port || !destination)
        return false;
    if (length > 0 && !data)
        return false;
    const unsigned char prefixByte = static_cast<unsigned char>(prefix);
    bool prefixDue = prefix != 0;
    int total = length + (prefixDue ? 1 : 0);
    if (total <= 0)
        return false;
    for (;;)
    {
        const int piece = std::min(total, kPieceBytes);
        const bool sent = sendPacket(port, destination, prefixDue ? &prefixByte : nullptr, data, piece);
        const auto sentAt = std::chrono::steady_clock::now();
        total -= piece;
        if (total == 0 || !sent)
            return sent;
        pauseSince(sentAt, kPieceGapMilliseconds);
        data += prefixDue ? piece - 1 : piece;
        prefixDue = false;
    }
}

bool TMacMIDI::outputData2(int length, const unsigned char* data, unsigned int prefix)
{
    const bool withPrefix = prefix != 0;
    // A packet holds at most 4096 bytes, and a prefix needs room.
    if (length > kPieceBytes || length < (withPrefix ? 1 : 0) || (length > (withPrefix ? 1 : 0) && !data))
        return false;
    const unsigned char prefixByte = static_cast<unsigned char>(prefix);
    std::lock_guard send(m_sendMutex);
    return sendPacket(m_handles->outputPort.load(), m_handles->destination.load(),
                      withPrefix ? &prefixByte : nullptr, data, length);
}

void TMacMIDI::midiReadearProc(const MIDIPacketList* list, void*, void* connectionRefCon)
{
    auto* reader = static_cast<TMIDIReaderRefConInterface*>(connectionRefCon);
    if (!reader || !list)
        return;
    const MIDIPacket* packet = list->packet;
    for (std::uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
        if (packet->length != 0)
            reader->read(packet->length, packet->data, true, false);
}

void TMacMIDI::midiLostProc(void*, void* connectionRefCon)
{
    if (auto* reader = static_cast<TMIDIReaderRefConInterface*>(connectionRefCon))
        reader->lost(TMIDILoss::Overflow, 1);
}
