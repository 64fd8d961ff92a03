/*
 * Turns the raw MIDI bytes handed to read into messages for the registered observers. Short
 * messages go out at once on the reading thread; SysEx is gathered directly in a ring and
 * delivered by a push thread, so a slow SysEx observer does not hold up the reader. The parse
 * state outlives a call, which lets one message span several reads. Losses are counted and, while
 * the push thread runs, travel through the same ring. The ring relies on one writing side (read
 * and lost) and one taking side: the push thread, or stop once that thread has ended. Port lookups
 * go through the accessor's "number;name" keys.
 */
#include "transport/MIDITransport.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "TransportPrivate.h"
#include "utilities/ComHelpers.h"

namespace midi_transport
{

// Message lengths by the high nibble of the first byte: data bytes and system bytes count 1.
constexpr std::int32_t high_lengths[16] = {1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 3, 1};

constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kSysExEnd = 0xF7;

bool isData(unsigned char byte)
{
    return byte < 0x80;
}

// Real-time bytes may come between any two bytes of the stream and belong to nothing around them.
bool isRealTime(unsigned char byte)
{
    return byte >= 0xF8;
}

// A port key's parts: the number and the display name.
QStringList keyParts(const QString& key)
{
    return key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// "2;Synth Port1" gives 2; a key without parts, or whose first part is no number, gives 0.
int keyNumber(const QString& key)
{
    const QStringList parts = keyParts(key);
    return parts.isEmpty() ? 0 : parts.first().toInt();
}

// A queue record's header as it lies in the ring.
struct RecordHeader
{
    // The bytes of the message that follows, or in a loss record the number of messages lost.
    std::uint32_t length;
    // 0 marks a message; any other value is the TMIDILoss reason of a record that is a header
    // alone.
    std::uint32_t loss;
};
// Headers are copied as raw bytes while positions advance by kHeaderBytes, so the two sizes must
// agree.
static_assert(sizeof(RecordHeader) == TSysExQueue::kHeaderBytes);

} // namespace midi_transport
using midi_transport::high_lengths;
using midi_transport::isData;
using midi_transport::isRealTime;
using midi_transport::keyNumber;
using midi_transport::keyParts;
using midi_transport::kSysExEnd;
using midi_transport::kSysExStart;
using midi_transport::RecordHeader;

// An observer that does not override this hears nothing of losses.
void TMIDIReaderRefConInterface::lost(TMIDILoss, int) {}

IMIDIPortAccessor::~IMIDIPortAccessor() = default;

// m_wrapped has room for the longest message, for next to straighten out one that runs over the
// ring's end.
TSysExQueue::TSysExQueue()
    : m_ring(new unsigned char[kBytes]), m_wrapped(new unsigned char[TMIDITransport::kMaxSysExBytes])
{
}

// Positions count up without wrapping and are reduced modulo kBytes only on access. m_end includes
// the message still being gathered, so its bytes already count as used.
std::size_t TSysExQueue::space() const
{
    // The acquire pairs with the store in release: room counts as free only after the taker has
    // finished with its bytes.
    return kBytes - static_cast<std::size_t>(m_end - m_consumed.load(std::memory_order_acquire));
}

// Splits the copy at the ring's end: 16 bytes starting 10 short of it go 10 to the end and 6 to
// the start. The caller must have checked space first.
void TSysExQueue::copyIn(std::uint64_t at, const void* bytes, std::size_t length)
{
    const auto offset = static_cast<std::size_t>(at % kBytes);
    const std::size_t first = std::min(length, kBytes - offset);
    std::memcpy(m_ring.get() + offset, bytes, first);
    std::memcpy(m_ring.get(), static_cast<const unsigned char*>(bytes) + first, length - first);
}

void TSysExQueue::copyOut(std::uint64_t at, void* bytes, std::size_t length) const
{
    const auto offset = static_cast<std::size_t>(at % kBytes);
    const std::size_t first = std::min(length, kBytes - offset);
    std::memcpy(bytes, m_ring.get() + offset, first);
    std::memcpy(static_cast<unsigned char*>(bytes) + first, m_ring.get(), length - first);
}

// Makes everything up to m_end visible to the taker. The position is stored before the signal
// changes, so a thread woken by the signal finds the record.
void TSysExQueue::publish()
{
    m_published.store(m_end, std::memory_order_release);
    signal.fetch_add(1, std::memory_order_release);
    signal.notify_one();
}

// Reserves the header's place only; the length is not known until commit, and nothing is published
// before then.
bool TSysExQueue::open()
{
    if (space() < kHeaderBytes)
        return false;
    m_openAt = m_end;
    m_end += kHeaderBytes;
    m_open = true;
    return true;
}

// Takes all the bytes or none. After false the message is still open, and the caller has to cancel
// it.
bool TSysExQueue::append(const unsigned char* bytes, std::size_t length)
{
    if (space() < length)
        return false;
    copyIn(m_end, bytes, length);
    m_end += length;
    return true;
}

// Writes the header into the place open reserved, now that the length is known, then publishes
// header and bytes together.
void TSysExQueue::commit()
{
    const RecordHeader header{static_cast<std::uint32_t>(openLength()), 0};
    copyIn(m_openAt, &header, sizeof header);
    m_open = false;
    publish();
}

// Winding m_end back is allowed because the message was never published: the taker cannot have
// seen these bytes.
void TSysExQueue::cancel()
{
    m_end = m_openAt;
    m_open = false;
}

bool TSysExQueue::post(TMIDILoss reason, int messages)
{
    // With a message open, the record would land in the middle of its bytes.
    if (m_open || space() < kHeaderBytes)
        return false;
    const RecordHeader header{static_cast<std::uint32_t>(messages), static_cast<std::uint32_t>(reason)};
    copyIn(m_end, &header, sizeof header);
    m_end += kHeaderBytes;
    publish();
    return true;
}

// Shows the oldest record without freeing it. The message pointer holds until release, which must
// follow before the next call or the same record comes again.
bool TSysExQueue::next(Record& record)
{
    const std::uint64_t at = m_consumed.load(std::memory_order_relaxed);
    if (at == m_published.load(std::memory_order_acquire))
        return false;
    RecordHeader header{};
    copyOut(at, &header, sizeof header);
    if (header.loss != 0)
    {
        record = Record{nullptr, static_cast<int>(header.length), static_cast<TMIDILoss>(header.loss)};
        m_taken = at + kHeaderBytes;
        return true;
    }
    const std::uint64_t from = at + kHeaderBytes;
    const auto offset = static_cast<std::size_t>(from % kBytes);
    const unsigned char* message = m_ring.get() + offset;
    // Observers get one contiguous block, so a message crossing the ring's end is copied out. It
    // fits m_wrapped because appendSysEx keeps messages within kMaxSysExBytes.
    if (offset + header.length > kBytes)
    {
        copyOut(from, m_wrapped.get(), header.length);
        message = m_wrapped.get();
    }
    record = Record{message, static_cast<int>(header.length), TMIDILoss{}};
    m_taken = from + header.length;
    return true;
}

// Hands the room of the record last taken back to the writer, which may overwrite it from here on.
void TSysExQueue::release()
{
    m_consumed.store(m_taken, std::memory_order_release);
}

TMIDITransportPrivateData::TMIDITransportPrivateData()
{
    // Starts with an empty list, so that m_observers points to a list from the beginning.
    m_lists.push_back(std::make_unique<const TMIDIObserverList>());
    m_observers.store(m_lists.back().get(), std::memory_order_release);
}

// Publishes an extended copy instead of changing the current list, so a delivery going through the
// old one is not disturbed. Old lists stay in m_lists for the same reason. An observer already
// listed is not added twice.
void TMIDITransportPrivateData::addObserver(TMIDIReaderRefConInterface* observer)
{
    std::lock_guard lock(m_listMutex);
    const TMIDIObserverList& current = *m_observers.load(std::memory_order_relaxed);
    if (std::find(current.begin(), current.end(), observer) != current.end())
        return;
    auto extended = std::make_unique<TMIDIObserverList>(current);
    extended->push_back(observer);
    m_observers.store(extended.get(), std::memory_order_release);
    m_lists.push_back(std::move(extended));
}

TMIDIEventPushThread::~TMIDIEventPushThread()
{
    if (m_thread.joinable())
        stop();
}

void TMIDIEventPushThread::start()
{
    m_thread = std::thread([this] { run(); });
}

void TMIDIEventPushThread::run()
{
    for (;;)
    {
        // Must be read before the queue is emptied. Read afterwards, it could already include a
        // record published since the last look, and the wait would sleep over it.
        const std::uint32_t seen = m_queue.signal.load(std::memory_order_acquire);
        TSysExQueue::Record record{};
        while (!m_stop.load() && m_queue.next(record))
        {
            if (record.message)
                m_transport->deliverSysEx(record.message, record.length);
            else
                m_transport->deliverLoss(record.loss, record.length);
            // Only after delivery, since the message usually lies in the ring itself.
            m_queue.release();
        }
        if (m_stop.load())
            return;
        // Returns at once when anything was published since seen was read.
        m_queue.signal.wait(seen, std::memory_order_acquire);
    }
}

// Ends the thread after the delivery it is in, if any, and returns how many SysEx messages were
// left undelivered.
int TMIDIEventPushThread::stop()
{
    m_stop = true;
    // Notifying alone is not enough: an atomic wait goes back to sleep while the value is
    // unchanged.
    m_queue.signal.fetch_add(1, std::memory_order_release);
    m_queue.signal.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // The thread has ended: what it left is this thread's to let go of.
    int undelivered = 0;
    TSysExQueue::Record record{};
    while (m_queue.next(record))
    {
        // Loss records are left out, as reportLoss has already counted their messages.
        if (record.message)
            ++undelivered;
        m_queue.release();
    }
    return undelivered;
}

TMIDITransport::TMIDITransport(IMIDIPortAccessor* accessor)
    : m_accessor(accessor), m_private(new TMIDITransportPrivateData)
{
}

TMIDITransport::~TMIDITransport()
{
    // The push thread works on the queue inside m_private, so it must end first. Does nothing if a
    // derived destructor has already stopped it.
    stopPusherThread();
    delete m_private;
}

bool TMIDITransport::waitForOutput(int)
{
    // Nothing is queued at this level, so there is nothing to wait for.
    return true;
}

int TMIDITransport::lostOutput() const
{
    return 0;
}

int TMIDITransport::AddRef()
{
    return InterlockedExchangeAdd(&m_referenceCount, 1) + 1;
}

int TMIDITransport::Release()
{
    // InterlockedExchangeAdd returns the value before the change: the last reference gives 1,
    // hence a count of 0.
    const int count = InterlockedExchangeAdd(&m_referenceCount, -1) - 1;
    if (count == 0)
    {
        // Lets a read still under way stop early. The count is kept in a local because the member
        // is gone after the delete.
        m_closing = true;
        delete this;
    }
    return count;
}

void TMIDITransport::registerMIDIobserver(TMIDIReaderRefConInterface* observer)
{
    if (observer)
        m_private->addObserver(observer);
}

// Returns length, or the number of bytes not looked at when the transport began closing midway.
int TMIDITransport::read(int length, const void* data, bool status, bool)
{
    if (m_closing.load() || length <= 0 || !data)
        return length;
    TMIDITransportPrivateData& in = *m_private;
    const auto* p = static_cast<const unsigned char*>(data);
    const unsigned char* const end = p + length;
    // Without the status flag, leading data that belongs to nothing known starts a SysEx of its
    // own, with no F0 in front.
    if (!status && isData(*p) && !in.queue.isOpen() && !in.discarding && !in.runningStatus)
        beginSysEx();
    while (p < end)
    {
        const unsigned char byte = *p;
        if (isData(byte))
        {
            const unsigned char* run = p;
            while (p < end && isData(*p))
                ++p;
            takeData(run, static_cast<int>(p - run));
            continue;
        }
        if (isRealTime(byte))
        {
            // Delivered on the spot, even inside a SysEx; the message being gathered and the
            // running status stay as they are.
            deliverShort(p, 1);
        }
        else if (byte == kSysExStart)
        {
            // A new F0 before the F7 means the earlier message never got its end.
            if (in.queue.isOpen())
                dropSysEx(TMIDILoss::CutOff);
            in.discarding = false;
            in.runningStatus = 0;
            beginSysEx();
            // beginSysEx may have found no room; then the message is skipped instead.
            if (in.queue.isOpen())
                appendSysEx(p, 1);
        }
        else if (byte == kSysExEnd)
        {
            if (in.queue.isOpen())
                appendSysEx(p, 1);
            // Asked again because appending the F7 may itself have dropped the message.
            if (in.queue.isOpen())
                completeSysEx();
            in.discarding = false;
            in.runningStatus = 0;
        }
        else
        {
            // A channel status begins a running status; a system common status ends it.
            if (in.queue.isOpen())
                dropSysEx(TMIDILoss::CutOff);
            in.discarding = false;
            // 0x90 stays in force for the data that follows; after 0xF2 it is 0, and takeData
            // skips that message's data.
            in.runningStatus = byte <= 0xEF ? byte : 0;
            in.channelMessage[0] = byte;
            // A channel message still short of data bytes is forgotten here.
            in.channelHave = 0;
        }
        ++p;
        if (m_closing.load() && p < end)
            return static_cast<int>(end - p);
    }
    return length;
}

void TMIDITransport::lost(TMIDILoss reason, int messages)
{
    if (m_closing.load() || messages <= 0)
        return;
    TMIDITransportPrivateData& in = *m_private;
    // Whatever was being gathered may have lost bytes with it.
    if (in.queue.isOpen())
        dropSysEx(TMIDILoss::CutOff);
    in.discarding = false;
    // The missing bytes may have held a new status, so later data must not be read under the old
    // one.
    in.runningStatus = 0;
    reportLoss(reason, messages);
}

void TMIDITransport::takeData(const unsigned char* bytes, int length)
{
    TMIDITransportPrivateData& in = *m_private;
    if (in.queue.isOpen())
    {
        appendSysEx(bytes, length);
        return;
    }
    if (in.discarding || !in.runningStatus)
        return;
    // For 0x90 the table gives 3, so 2 data bytes are needed. 90 3C 64 3E 64 thus yields 90 3C 64
    // and, under the running status, 90 3E 64. An incomplete message waits in channelMessage for
    // the next call.
    const int needed = high_lengths[in.runningStatus >> 4] - 1;
    for (int i = 0; i < length; ++i)
    {
        in.channelMessage[1 + in.channelHave++] = bytes[i];
        if (in.channelHave == needed)
        {
            deliverShort(in.channelMessage, 1 + needed);
            in.channelHave = 0;
        }
    }
}

void TMIDITransport::beginSysEx()
{
    TMIDITransportPrivateData& in = *m_private;
    // Losses still waiting for room go before the new message.
    for (int reason = 1; reason < int(std::size(in.unposted)); ++reason)
    {
        int& waiting = in.unposted[reason];
        if (waiting > 0 && in.queue.post(static_cast<TMIDILoss>(reason), waiting))
            waiting = 0;
    }
    if (!in.queue.open())
    {
        in.discarding = true;
        reportLoss(TMIDILoss::QueueFull, 1);
    }
}

// May end the gathering: on either failure the message is dropped, so callers check isOpen before
// going on.
void TMIDITransport::appendSysEx(const unsigned char* bytes, int length)
{
    TMIDITransportPrivateData& in = *m_private;
    // F0 and F7 count toward the limit; a message of exactly kMaxSysExBytes still passes.
    if (in.queue.openLength() + std::size_t(length) > std::size_t(kMaxSysExBytes))
        dropSysEx(TMIDILoss::TooLong);
    else if (!in.queue.append(bytes, std::size_t(length)))
        dropSysEx(TMIDILoss::QueueFull);
}

void TMIDITransport::completeSysEx()
{
    TMIDITransportPrivateData& in = *m_private;
    // Without a push thread nobody would take the message and it would only fill the ring, so it
    // is counted as dropped.
    if (!in.delivering.load())
    {
        in.queue.cancel();
        ++m_dropped;
        return;
    }
    in.queue.commit();
}

// Drops the message being gathered; the rest of it is skipped up to the next status byte.
void TMIDITransport::dropSysEx(TMIDILoss reason)
{
    TMIDITransportPrivateData& in = *m_private;
    // Comes before the report: post refuses while a message is open, and cancelling also frees the
    // room the report needs.
    in.queue.cancel();
    in.discarding = true;
    reportLoss(reason, 1);
}

void TMIDITransport::reportLoss(TMIDILoss reason, int messages)
{
    TMIDITransportPrivateData& in = *m_private;
    m_dropped += messages;
    // Without a push thread nobody hears of it.
    if (!in.delivering.load())
        return;
    // Losses that find no room add up per reason: two refused reports of 1 and a third that fits
    // become one record of 3.
    int& waiting = in.unposted[static_cast<int>(reason)];
    waiting += messages;
    if (in.queue.post(reason, waiting))
        waiting = 0;
}

// Runs on the thread that called read, so a slow observer here holds up the input.
void TMIDITransport::deliverShort(const unsigned char* message, int length)
{
    for (TMIDIReaderRefConInterface* observer : m_private->observers())
    {
        if (m_closing.load())
            return;
        observer->read(length, message, true, true);
    }
}

void TMIDITransport::deliverSysEx(const unsigned char* message, int length)
{
    for (TMIDIReaderRefConInterface* observer : m_private->observers())
        observer->read(length, message, true, false);
}

void TMIDITransport::deliverLoss(TMIDILoss reason, int messages)
{
    for (TMIDIReaderRefConInterface* observer : m_private->observers())
        observer->lost(reason, messages);
}

// Delivers on the calling thread, past the queue.
void TMIDITransport::doEvent(TMIDIEvent& event)
{
    deliverSysEx(reinterpret_cast<const unsigned char*>(event.bytes.constData()),
                 static_cast<int>(event.bytes.size()));
}

void TMIDITransport::startPusherThread()
{
    std::lock_guard lock(m_mutex);
    if (m_pushThread)
        return;
    m_pushThread = new TMIDIEventPushThread(this, m_private->queue);
    m_pushThread->start();
    // From here on completed SysEx messages are committed to the queue rather than dropped.
    m_private->delivering = true;
}

void TMIDITransport::stopPusherThread()
{
    // Held across the join so that a start waits until the old thread has let go of the queue; neither read
    // nor the push thread takes this mutex.
    std::lock_guard lock(m_mutex);
    if (!m_pushThread)
        return;
    // Cleared before the thread is stopped, so that a SysEx completed afterwards is dropped and
    // counted, not queued for a thread that is ending.
    m_private->delivering = false;
    m_dropped += m_pushThread->stop();
    delete std::exchange(m_pushThread, nullptr);
}

// Looks among the outputs, then the inputs, and strips the direction marks: "2;Synth<[Inp]>" gives
// "Synth". Without an entry or a name the identity's own text is returned.
QString TMIDITransport::friendlyName(const QUuid& identity) const
{
    if (m_accessor)
    {
        for (const bool direction : {true, false})
        {
            const QMap<QUuid, QString> table = m_accessor->plugs(direction);
            const auto found = table.constFind(identity);
            if (found == table.constEnd())
                continue;
            const QStringList parts = keyParts(*found);
            QString name = parts.size() >= 2 ? parts.at(1) : QString();
            name.remove(QStringLiteral("<[Inp]>")).remove(QStringLiteral("<[Out]>"));
            if (!name.isEmpty())
                return name;
            break;
        }
    }
    return identity.toString();
}

// The 1-based number openInput takes, or 0 without an accessor or for an unknown identity.
int TMIDITransport::getInpDescriptorPort(const QUuid& identity) const
{
    if (!m_accessor)
        return 0;
    const QMap<QUuid, QString> table = m_accessor->plugs(false);
    const auto found = table.constFind(identity);
    return found == table.constEnd() ? 0 : keyNumber(*found);
}

int TMIDITransport::getOutDescriptorPort(const QUuid& identity) const
{
    if (!m_accessor)
        return 0;
    const QMap<QUuid, QString> table = m_accessor->plugs(true);
    const auto found = table.constFind(identity);
    return found == table.constEnd() ? 0 : keyNumber(*found);
}

// The whole length, status included: 0x90 gives 3, 0xC5 gives 2. 0xF0 gives 1, as a SysEx has no
// fixed length.
int TMIDITransport::midi_msg_length(unsigned char status) const
{
    return high_lengths[status >> 4];
}

void TMIDITransport::MIDIPorts(IMIDIPortAccessor* accessor, bool direction, void* portList)
{
    auto* list = static_cast<TMIDIPortList*>(portList);
    // A list that already has an array is left untouched, so that array is not lost.
    if (!list || list->ports || !accessor)
        return;
    const int count = std::max(accessor->numberOfPlugs(direction), 0);
    list->count = 0;
    if (count == 0)
        return;
    // The memory is raw, so the loop below must set every field of every record. The array passes
    // to the caller through the list.
    auto* ports = static_cast<TMIDIPortRecord*>(std::malloc(sizeof(TMIDIPortRecord) * std::size_t(count)));
    if (!ports)
        return;

    QStringList texts;
    const QMap<QUuid, QString> table = accessor->plugs(direction);
    // The identity is joined to its key so that sorting by key carries it along; the loop below
    // splits them again.
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
        texts.append(entry.value() + QStringLiteral("<;>") + entry.key().toString());
    // Plain text order: a key beginning "10;" comes before one beginning "2;".
    texts.sort(Qt::CaseSensitive);

    for (int i = 0; i < count; ++i)
    {
        TMIDIPortRecord& record = ports[i];
        record.port = 0;
        record.identity = J_GUID();
        QString name;
        // A table shorter than its count leaves the last records empty.
        const QStringList parts =
            i < texts.size() ? texts.at(i).split(QStringLiteral("<;>"), Qt::SkipEmptyParts) : QStringList();
        if (parts.size() >= 2)
        {
            // The 16 bytes are copied as toRfc4122 lays them out, most significant first.
            const QByteArray bytes = QUuid(parts.at(1)).toRfc4122();
            std::memcpy(&record.identity, bytes.constData(), sizeof(record.identity));
            const QStringList key = keyParts(parts.at(0));
            if (key.size() >= 2)
            {
                name = key.at(1);
                record.port = key.at(0).toLongLong();
            }
        }
        record.name = CreateOLEString(name);
    }
    list->count = count;
    list->ports = ports;
}
