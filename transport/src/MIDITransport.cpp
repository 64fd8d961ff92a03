#include "transport/MIDITransport.h"

#include <QStringList>

#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "TransportPrivate.h"
#include "utilities/ComHelpers.h"

namespace
{

// Message lengths by the high nibble of the first byte: data bytes and system bytes count 1.
constexpr std::int32_t high_lengths[16] = {1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 3, 1};

constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kSysExEnd = 0xF7;

bool isChannelStatus(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xEF;
}

// A port key's parts: the number and the display name.
QStringList keyParts(const QString& key)
{
    return key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

int keyNumber(const QString& key)
{
    const QStringList parts = keyParts(key);
    return parts.isEmpty() ? 0 : parts.first().toInt();
}

} // namespace

IMIDIPortAccessor::~IMIDIPortAccessor() = default;

void TMIDITransportPrivateData::addObserver(TMIDIReaderRefConInterface* observer)
{
    std::lock_guard lock(m_observerMutex);
    for (TMIDIReaderRefConInterface* known : *m_observers)
        if (known == observer)
            return;
    auto extended = std::make_shared<TMIDIObserverList>(*m_observers);
    extended->push_back(observer);
    m_observers = std::move(extended);
}

TMIDIEventPushThread::~TMIDIEventPushThread()
{
    stop();
}

void TMIDIEventPushThread::start()
{
    m_thread = std::thread([this] { run(); });
    // Time-critical, as far as the user's rights allow; without them the thread keeps the normal priority.
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_max(SCHED_RR);
    pthread_setschedparam(m_thread.native_handle(), SCHED_RR, &parameters);
}

bool TMIDIEventPushThread::push(QByteArray* message)
{
    // The only writer: the free space can only grow while it looks.
    if (m_ring.space() < kEntryBytes)
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(message);
    static_assert(sizeof(address) == kEntryBytes);
    unsigned char entry[kEntryBytes];
    std::memcpy(entry, &address, sizeof(entry));
    m_ring.write(entry, kEntryBytes);
    std::lock_guard lock(m_wakeMutex);
    m_wake.notify_one();
    return true;
}

QByteArray* TMIDIEventPushThread::take()
{
    unsigned char entry[kEntryBytes];
    m_ring.read(entry, kEntryBytes);
    std::uintptr_t address = 0;
    std::memcpy(&address, entry, sizeof(address));
    return reinterpret_cast<QByteArray*>(address);
}

void TMIDIEventPushThread::run()
{
    for (;;)
    {
        {
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait(lock, [this] { return m_stop.load() || m_ring.avail() >= kEntryBytes; });
        }
        while (!m_stop.load() && m_ring.avail() >= kEntryBytes)
        {
            QByteArray* message = take();
            if (!message)
                continue;
            if (!m_stop.load())
                m_transport->deliverSysEx(*message);
            delete message;
        }
        if (m_stop.load())
            return;
    }
}

int TMIDIEventPushThread::stop()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_stop = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    // The thread has ended and nothing writes any more: what is left is this thread's to free.
    int undelivered = 0;
    while (m_ring.avail() >= kEntryBytes)
    {
        if (QByteArray* message = take())
        {
            delete message;
            ++undelivered;
        }
    }
    return undelivered;
}

TMIDITransport::TMIDITransport(IMIDIPortAccessor* accessor)
    : m_accessor(accessor), m_private(new TMIDITransportPrivateData)
{
}

TMIDITransport::~TMIDITransport()
{
    stopPusherThread();
    delete m_private;
}

int TMIDITransport::AddRef()
{
    return InterlockedExchangeAdd(&m_referenceCount, 1) + 1;
}

int TMIDITransport::Release()
{
    const int count = InterlockedExchangeAdd(&m_referenceCount, -1) - 1;
    if (count == 0)
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        delete this;
    }
    return count;
}

void TMIDITransport::registerMIDIobserver(TMIDIReaderRefConInterface* observer)
{
    if (observer)
        m_private->addObserver(observer);
}

int TMIDITransport::read(int length, const void* data, bool status, bool)
{
    std::lock_guard lock(m_mutex);
    if (m_closing || length <= 0 || !data)
        return length;
    const auto* p = static_cast<const unsigned char*>(data);
    int remaining = length;
    while (remaining > 0)
    {
        const unsigned char first = *p;
        if (isChannelStatus(first))
        {
            // The rest of the packet is one run of channel messages.
            if (m_private->observers()->empty())
                return remaining;
            deliverChannelRun(p, remaining);
            return length;
        }

        const void* end = std::memchr(p, kSysExEnd, static_cast<std::size_t>(remaining));
        const int chunk = end ? static_cast<int>(static_cast<const unsigned char*>(end) - p) + 1 : remaining;
        if (m_private->discarding)
        {
            m_private->discarding = !end;
        }
        else
        {
            if (!m_private->pending)
            {
                if (first != kSysExStart && status)
                    return remaining;
                m_private->pending = new QByteArray;
            }
            QByteArray*& pending = m_private->pending;
            if (pending->size() + chunk > kMaxSysExBytes)
            {
                // A SysEx that never ends must not take all memory: it is discarded up to its F7.
                delete std::exchange(pending, nullptr);
                countDrop();
                m_private->discarding = !end;
            }
            else
            {
                pending->append(reinterpret_cast<const char*>(p), chunk);
                if (end)
                    handOver(std::exchange(pending, nullptr));
            }
        }
        p += chunk;
        remaining -= chunk;
        if (m_closing && remaining > 0)
            return remaining;
    }
    return length;
}

void TMIDITransport::deliverChannelRun(const unsigned char* run, int length)
{
    const auto observers = m_private->observers();
    for (TMIDIReaderRefConInterface* observer : *observers)
    {
        if (m_closing)
            return;
        for (int at = 0; at < length;)
        {
            const int n = high_lengths[run[at] >> 4];
            // A message cut off by the end of the packet is not handed on.
            if (n > length - at)
                break;
            observer->read(n, run + at, true, true);
            at += n;
        }
    }
}

void TMIDITransport::deliverSysEx(const QByteArray& message)
{
    const auto observers = m_private->observers();
    for (TMIDIReaderRefConInterface* observer : *observers)
        observer->read(static_cast<int>(message.size()), message.constData(), true, false);
}

void TMIDITransport::handOver(QByteArray* message)
{
    if (m_pushThread && m_pushThread->push(message))
        return;
    delete message;
    countDrop();
}

void TMIDITransport::doEvent(TMIDIEvent& event)
{
    deliverSysEx(event.bytes);
}

void TMIDITransport::startPusherThread()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pushThread)
            return;
    }
    auto* thread = new TMIDIEventPushThread(this);
    thread->start();
    std::lock_guard lock(m_mutex);
    m_pushThread = thread;
}

void TMIDITransport::stopPusherThread()
{
    TMIDIEventPushThread* thread = nullptr;
    {
        std::lock_guard lock(m_mutex);
        thread = std::exchange(m_pushThread, nullptr);
    }
    if (!thread)
        return;
    // Waits for the thread, so not under the mutex: read may be waiting for it.
    m_dropped += thread->stop();
    delete thread;
}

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

int TMIDITransport::midi_msg_length(unsigned char status) const
{
    return high_lengths[status >> 4];
}

void TMIDITransport::MIDIPorts(IMIDIPortAccessor* accessor, bool direction, void* portList)
{
    auto* list = static_cast<TMIDIPortList*>(portList);
    if (!list || list->ports || !accessor)
        return;
    const int count = std::max(accessor->numberOfPlugs(direction), 0);
    list->count = 0;
    if (count == 0)
        return;
    auto* ports = static_cast<TMIDIPortRecord*>(std::malloc(sizeof(TMIDIPortRecord) * std::size_t(count)));
    if (!ports)
        return;

    QStringList texts;
    const QMap<QUuid, QString> table = accessor->plugs(direction);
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
