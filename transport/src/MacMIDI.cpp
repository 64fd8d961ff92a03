#include "transport/MacMIDI.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "jstd/JDebug.h"

namespace mac_midi
{

using Clock = std::chrono::steady_clock;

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

// One packet of length bytes (at most 4096) to the destination.
bool sendPacket(MIDIPortRef port, MIDIEndpointRef destination, const unsigned char* data, int length)
{
    MIDIPacketList list;
    list.numPackets = 1;
    MIDIPacket& packet = list.packet[0];
    packet.timeStamp = 0;
    packet.length = static_cast<std::uint16_t>(length);
    if (length > 0)
        std::memcpy(packet.data, data, static_cast<std::size_t>(length));
    return MIDISend(port, destination, &list) == kMIDINoError;
}

} // namespace mac_midi
using mac_midi::Clock;
using mac_midi::portOfNumber;
using mac_midi::sendPacket;

// The output queue and the thread that empties it onto the wire.
//
// m_mutex guards the queue and its room, the counts of messages taken and finished (sent, failed or
// dropped), the stop and abandon flags, the run of refusals and the thread object;
// the thread takes a message out under it and sends with no lock held. The pause between the pieces of a
// long message is a wait on m_changed with the pause as its bound, which only abandoning ends early. The
// lost count is atomic; the run of failed sends is the writer thread's own.
class TMacMIDI::Writer
{
public:
    struct Message
    {
        MIDIPortRef port;
        MIDIEndpointRef destination;
        std::vector<unsigned char> bytes; // the prefix byte, if any, then the data
        bool onePacket;                   // leaves whole as one packet
    };

    ~Writer() { finish(); }

    // Queues the message unless it finds no room or the writer is stopping; starts the thread at the first.
    bool queue(Message message)
    {
        const std::size_t cost = costOf(message);
        bool refused = false;
        bool refusalsBegin = false;
        int refusedBefore = 0;
        std::size_t waiting = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop || m_queuedBytes + cost > kOutputQueueBytes)
            {
                refused = true;
                refusalsBegin = !m_stop && m_refused++ == 0;
                waiting = m_queuedBytes;
            }
            else
            {
                refusedBefore = std::exchange(m_refused, 0);
                m_queuedBytes += cost;
                m_queue.push_back(std::move(message));
                ++m_taken;
                if (!m_thread.joinable())
                    m_thread = std::thread([this] { run(); });
            }
        }
        if (refused)
        {
            m_lost.fetch_add(1);
            if (refusalsBegin)
                JSTD::JDebug::dumpError(
                    "!!! MIDI output: the output queue is full (%zu bytes wait for the wire); "
                    "messages are not sent until it has room\n",
                    waiting);
            return false;
        }
        if (refusedBefore > 0)
            JSTD::JDebug::dumpError(
                "!!! MIDI output: %d messages were not sent while the output queue was full\n",
                refusedBefore);
        m_changed.notify_all();
        return true;
    }

    // Waits until every message taken before the call has finished, at most limit.
    bool waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t target = m_taken;
        return m_done.wait_for(lock, limit, [&] { return m_finished >= target; });
    }

    // Refuses further messages, lets the queued ones leave for at most kFinishMilliseconds, drops what is
    // left after that (a long message between two of its pieces) and joins the thread; the dropped messages
    // count as lost output. The bound keeps the end of the program off the wire: the queue may hold a minute
    // of paced output. Owner's thread.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (!waitFor(std::chrono::milliseconds(kFinishMilliseconds)))
        {
            {
                std::lock_guard lock(m_mutex);
                m_abandon = true;
            }
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    int lost() const { return m_lost.load(); }

private:
    static std::size_t costOf(const Message& message) { return message.bytes.size() + kQueuedMessageCost; }

    void run()
    {
        int cutShort = 0; // the message abandoned between two of its pieces
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_changed.wait(lock, [this] { return m_stop || m_abandon || !m_queue.empty(); });
            if (m_abandon || m_queue.empty())
                break;
            Message message = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= costOf(message);
            lock.unlock();
            const Outcome outcome = send(message);
            if (outcome != Outcome::Abandoned)
                noteSend(outcome == Outcome::Sent, message.bytes.size());
            lock.lock();
            ++m_finished;
            m_done.notify_all();
            if (outcome == Outcome::Abandoned)
            {
                ++cutShort;
                break;
            }
        }
        const int dropped = static_cast<int>(m_queue.size()) + cutShort;
        m_finished += m_queue.size();
        m_queue.clear();
        m_queuedBytes = 0;
        m_done.notify_all();
        lock.unlock();
        if (dropped > 0)
        {
            m_lost.fetch_add(dropped);
            JSTD::JDebug::dumpError(
                "!!! MIDI output: %d messages were still waiting for the wire when the port "
                "was closed and are not sent (or not sent whole)\n",
                dropped);
        }
    }

    enum class Outcome
    {
        Sent,
        Failed,
        Abandoned
    };

    // Sends a message: in one packet, or in pieces of 4096 bytes paced at the wire's speed. Failed when a
    // send failed (the rest is not sent), Abandoned when the writer was abandoned between two pieces.
    Outcome send(const Message& message)
    {
        const unsigned char* at = message.bytes.data();
        int left = static_cast<int>(message.bytes.size());
        if (message.onePacket)
            return sendPacket(message.port, message.destination, at, left) ? Outcome::Sent : Outcome::Failed;
        for (;;)
        {
            const int piece = std::min(left, kPieceBytes);
            const bool sent = sendPacket(message.port, message.destination, at, piece);
            const Clock::time_point sentAt = Clock::now();
            left -= piece;
            at += piece;
            if (!sent)
                return Outcome::Failed;
            if (left == 0)
                return Outcome::Sent;
            // The instrument takes a long message at the wire's pace: its next piece leaves no sooner than
            // the gap after this one. Only abandoning the output ends the pause early.
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_until(lock, sentAt + std::chrono::milliseconds(kPieceGapMilliseconds),
                                     [this] { return m_abandon; }))
                return Outcome::Abandoned;
        }
    }

    // Counts a failed message and reports the first of a run of failures, and the run's length when a
    // message leaves again. Writer thread.
    void noteSend(bool sent, std::size_t bytes)
    {
        if (sent)
        {
            if (m_failed > 0)
                JSTD::JDebug::dumpError("!!! MIDI output: %d messages could not be sent\n", m_failed);
            m_failed = 0;
            return;
        }
        m_lost.fetch_add(1);
        if (m_failed++ == 0)
            JSTD::JDebug::dumpError("!!! MIDI output: a message of %zu bytes could not be sent\n", bytes);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed; // a message queued, the stop, the abandon
    std::condition_variable m_done;    // a message finished
    std::deque<Message> m_queue;
    std::size_t m_queuedBytes = 0;
    std::uint64_t m_taken = 0;
    std::uint64_t m_finished = 0;
    bool m_stop = false;
    bool m_abandon = false;
    int m_refused = 0;
    std::thread m_thread;
    std::atomic<int> m_lost{0};
    int m_failed = 0;
};

TMIDITransport* MIDITransportInstance(IMIDIPortAccessor* accessor)
{
    return new TMacMIDI(accessor);
}

TMacMIDI::TMacMIDI(IMIDIPortAccessor* accessor)
    : TMIDITransport(accessor), m_handles(new Handles), m_writer(new Writer)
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
    // The output still queued leaves (within its bound) before the ports it goes through are disposed of.
    delete m_writer;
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

bool TMacMIDI::queue(MIDIPortRef port, MIDIEndpointRef destination, const unsigned char* prefix,
                     const unsigned char* data, int length, bool onePacket)
{
    Writer::Message message{port, destination, {}, onePacket};
    message.bytes.reserve(static_cast<std::size_t>(length) + (prefix ? 1 : 0));
    if (prefix)
        message.bytes.push_back(*prefix);
    if (length > 0)
        message.bytes.insert(message.bytes.end(), data, data + length);
    return m_writer->queue(std::move(message));
}

bool TMacMIDI::outputData(int length, const unsigned char* data, unsigned int prefix)
{
    const MIDIPortRef port = m_handles->outputPort.load();
    const MIDIEndpointRef destination = m_handles->destination.load();
    if (!port || !destination)
        return false;
    if (length > 0 && !data)
        return false;
    const unsigned char prefixByte = static_cast<unsigned char>(prefix);
    const bool withPrefix = prefix != 0;
    if (length + (withPrefix ? 1 : 0) <= 0)
        return false;
    return queue(port, destination, withPrefix ? &prefixByte : nullptr, data, length, false);
}

bool TMacMIDI::outputData2(int length, const unsigned char* data, unsigned int prefix)
{
    const bool withPrefix = prefix != 0;
    // A packet holds at most 4096 bytes, and a prefix needs room.
    if (length > kPieceBytes || length < (withPrefix ? 1 : 0) || (length > (withPrefix ? 1 : 0) && !data))
        return false;
    const unsigned char prefixByte = static_cast<unsigned char>(prefix);
    return queue(m_handles->outputPort.load(), m_handles->destination.load(),
                 withPrefix ? &prefixByte : nullptr, data, withPrefix ? length - 1 : length, true);
}

bool TMacMIDI::waitForOutput(int limitMilliseconds)
{
    return m_writer->waitFor(std::chrono::milliseconds(std::max(0, limitMilliseconds)));
}

int TMacMIDI::lostOutput() const
{
    return m_writer->lost();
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
