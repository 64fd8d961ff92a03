/*
 * Keeps a list of made-up MIDI endpoints in memory and plays the system's MIDI driver over them.
 * Scripted input, losses and setup changes become jobs in one queue; a single delivery thread
 * takes them in order and calls the MidiSystem without holding the driver's mutex, so that
 * callbacks may call back into the driver. Output goes the other way on the caller's own thread:
 * send records the bytes and then runs the responder, if one is set. The script's failure switches
 * are read under the same mutex as the endpoints and the queue.
 */
#include "LoopbackDriver.h"

#include <algorithm>
#include <cstring>

namespace Platform::Midi
{

std::unique_ptr<MidiDriver> makeLoopbackDriver(MidiSystem& system)
{
    return std::make_unique<LoopbackDriver>(system);
}

// Null when another driver or none is in use. The first call makes the whole MIDI layer through
// instance() and so settles the choice of driver.
LoopbackDriver* loopbackDriver()
{
    return dynamic_cast<LoopbackDriver*>(MidiSystem::instance().driver());
}

LoopbackDriver::LoopbackDriver(MidiSystem& system) : m_system(system)
{
    // Under the lock, which the thread takes first: it sees its id set.
    std::lock_guard lock(m_mutex);
    m_thread = std::thread([this] { run(); });
    m_threadId = m_thread.get_id();
}

LoopbackDriver::~LoopbackDriver()
{
    endThreads();
}

void LoopbackDriver::endThreads()
{
    // The thread is taken under the lock, so that of two ends one joins it; the join waits without the lock.
    std::thread ending;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        if (std::this_thread::get_id() != m_threadId)
            ending = std::move(m_thread);
    }
    m_wake.notify_all();
    m_idle.notify_all();
    if (ending.joinable())
        ending.join();
}

OSStatus LoopbackDriver::openClient(ClientState&)
{
    std::lock_guard lock(m_mutex);
    return m_failClient ? kMIDIClientFailed : kMIDINoError;
}

void LoopbackDriver::closeClient(ClientState&) {}

// Like openClient, fails as long as its switch is on; the switch does not reset itself after one
// failure.
OSStatus LoopbackDriver::openPort(ClientState&, PortState&)
{
    std::lock_guard lock(m_mutex);
    return m_failPort ? kMIDIPortFailed : kMIDINoError;
}

void LoopbackDriver::closePort(ClientState&, PortState&) {}

// Call with m_mutex held. The pointer goes into m_endpoints, so it is good only until the lock is
// released or the vector changes.
const LoopbackDriver::Endpoint* LoopbackDriver::find(MIDIEndpointRef endpoint) const
{
    const auto it = std::find_if(m_endpoints.begin(), m_endpoints.end(),
                                 [endpoint](const Endpoint& e) { return e.ref == endpoint; });
    return it == m_endpoints.end() ? nullptr : &*it;
}

std::vector<MIDIEndpointRef> LoopbackDriver::endpoints(bool destinations)
{
    std::lock_guard lock(m_mutex);
    std::vector<MIDIEndpointRef> refs;
    for (const Endpoint& endpoint : m_endpoints)
        if (endpoint.destination == destinations)
            refs.push_back(endpoint.ref);
    return refs;
}

OSStatus LoopbackDriver::endpointName(MIDIEndpointRef endpoint, std::string* name)
{
    std::lock_guard lock(m_mutex);
    const Endpoint* found = find(endpoint);
    if (!found)
        return kMIDIUnknownEndpoint;
    // An endpoint without a name is not an unknown one: it gives kMIDINoName, while an empty
    // string counts as a name. On either error *name is left as it was.
    if (!found->name)
        return kMIDINoName;
    *name = *found->name;
    return kMIDINoError;
}

OSStatus LoopbackDriver::deviceName(MIDIEndpointRef endpoint, std::string* name)
{
    std::lock_guard lock(m_mutex);
    const Endpoint* found = find(endpoint);
    if (!found)
        return kMIDIUnknownEndpoint;
    if (!found->device)
        return kMIDINoName;
    *name = *found->device;
    return kMIDINoError;
}

OSStatus LoopbackDriver::connect(PortState&, MIDIEndpointRef source)
{
    std::lock_guard lock(m_mutex);
    if (m_failConnect)
        return kMIDIConnectFailed;
    const Endpoint* found = find(source);
    // Only a source can be connected. Nothing is stored here: the MidiSystem keeps the connections
    // and picks the ports at delivery.
    return found && !found->destination ? kMIDINoError : kMIDIUnknownEndpoint;
}

void LoopbackDriver::disconnect(PortState&, MIDIEndpointRef) {}

OSStatus LoopbackDriver::send(PortState& port, MIDIEndpointRef destination, const MIDIPacketList& list)
{
    // The record is built before the lock is taken; its bytes are those of all packets run
    // together, with the packet count kept beside them.
    MidiLoopback::Send record{port.ref, destination, {}, list.numPackets, std::chrono::steady_clock::now()};
    const MIDIPacket* packet = list.packet;
    for (std::uint32_t i = 0; i < list.numPackets; ++i, packet = MIDIPacketNext(packet))
    {
        const std::uint8_t* data = packet->data;
        record.bytes.insert(record.bytes.end(), data, data + packet->length);
    }
    MidiLoopback::Responder responder;
    {
        std::lock_guard lock(m_mutex);
        const Endpoint* found = find(destination);
        if (!found || !found->destination)
            return kMIDIUnknownEndpoint;
        // Only sends to a known destination are counted. After failSend(2) the first send takes
        // the count from 2 to 1 and passes, the second takes it to 0 and fails, and later ones
        // pass because 0 means off. A failed send is neither recorded nor answered.
        if (m_failSendAt > 0 && --m_failSendAt == 0)
            return kMIDISendFailed;
        m_sends.push_back(record);
        // Copied under the lock and called after it, so the responder may itself inject or read
        // sends(), which already holds this record, and a setResponder from another thread cannot
        // destroy it in mid-call.
        responder = m_responder;
    }
    if (responder)
        responder(destination, record.bytes);
    return kMIDINoError;
}

MIDIEndpointRef LoopbackDriver::plug(bool destination, std::optional<std::string> device,
                                     std::optional<std::string> name)
{
    MIDIEndpointRef ref = 0;
    {
        std::lock_guard lock(m_mutex);
        // Numbers are not handed out again after an unplug or a reset, so an old ref cannot come
        // to mean a new endpoint.
        ref = m_nextEndpoint++;
        m_endpoints.push_back(Endpoint{ref, destination, std::move(device), std::move(name)});
    }
    // Source 0 marks a setup change. It is queued after the block because queue takes the same
    // mutex, which is not recursive.
    queue(Job{0, {}});
    return ref;
}

bool LoopbackDriver::unplug(MIDIEndpointRef endpoint)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_endpoints.begin(), m_endpoints.end(),
                                     [endpoint](const Endpoint& e) { return e.ref == endpoint; });
        if (it == m_endpoints.end())
            return false;
        m_endpoints.erase(it);
    }
    queue(Job{0, {}});
    return true;
}

bool LoopbackDriver::inject(MIDIEndpointRef source, const MIDIPacketList& list)
{
    // The packed size of the list: 4 bytes of count, then 10 bytes of time stamp and length before
    // each packet's data. Packets of 3 and 1 bytes give 4 + 13 + 11 = 28.
    std::size_t size = 4;
    const MIDIPacket* packet = list.packet;
    for (std::uint32_t i = 0; i < list.numPackets; ++i, packet = MIDIPacketNext(packet))
        size += 10 + packet->length;
    Job job{source, std::vector<std::uint8_t>(size)};
    // The job owns a copy, so the caller's list may go as soon as inject returns.
    std::memcpy(job.list.data(), &list, size);
    {
        std::lock_guard lock(m_mutex);
        const Endpoint* found = find(source);
        // 0 must not get into the queue as a source, where it would be taken for a setup change.
        if (source == 0 || !found || found->destination)
            return false;
    }
    queue(std::move(job));
    return true;
}

bool LoopbackDriver::injectOverflow(MIDIEndpointRef source)
{
    {
        std::lock_guard lock(m_mutex);
        const Endpoint* found = find(source);
        if (source == 0 || !found || found->destination)
            return false;
    }
    // An empty list with lost set: run reports the loss and does not look at the list.
    queue(Job{source, {}, true});
    return true;
}

void LoopbackDriver::queue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void LoopbackDriver::waitUntilDelivered()
{
    // On the delivery thread the wait could not end, since the job that is calling keeps m_busy
    // set.
    if (std::this_thread::get_id() == m_threadId)
        return;
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, as the last job is taken out before it is delivered; m_stop
    // frees the waiter when nothing more will come.
    m_idle.wait(lock, [this] { return (m_jobs.empty() && !m_busy) || m_stop; });
}

void LoopbackDriver::run()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        // Checked before the queue, so jobs still waiting at the end are dropped.
        if (m_stop)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set before the unlock, so that no waiter sees an empty queue and takes the running job
        // for done.
        m_busy = true;
        lock.unlock();
        if (job.source == 0)
            m_system.notifySetupChangedAll();
        else
        {
            // An endpoint unplugged after the list was queued sends nothing more.
            bool present = false;
            {
                std::lock_guard check(m_mutex);
                present = find(job.source) != nullptr;
            }
            if (present && job.lost)
                m_system.reportLostFromSource(job.source);
            else if (present)
                m_system.deliverFromSource(job.source,
                                           *reinterpret_cast<const MIDIPacketList*>(job.list.data()));
        }
        lock.lock();
        m_busy = false;
        // A callback may have queued more jobs meanwhile; waiters are woken only once those are
        // through as well.
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

std::vector<MidiLoopback::Send> LoopbackDriver::sends()
{
    std::lock_guard lock(m_mutex);
    return m_sends;
}

void LoopbackDriver::clearSends()
{
    std::lock_guard lock(m_mutex);
    m_sends.clear();
}

void LoopbackDriver::setResponder(MidiLoopback::Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void LoopbackDriver::failClientCreate(bool on)
{
    std::lock_guard lock(m_mutex);
    m_failClient = on;
}

void LoopbackDriver::failPortCreate(bool on)
{
    std::lock_guard lock(m_mutex);
    m_failPort = on;
}

void LoopbackDriver::failConnect(bool on)
{
    std::lock_guard lock(m_mutex);
    m_failConnect = on;
}

void LoopbackDriver::failSend(int nth)
{
    std::lock_guard lock(m_mutex);
    // Zero or a negative number turns the failure off.
    m_failSendAt = nth > 0 ? nth : 0;
}

void LoopbackDriver::reset()
{
    // Comes before the lock, which the wait takes itself. Jobs queued earlier still meet their
    // endpoints; the clearing below announces no setup change.
    waitUntilDelivered();
    std::lock_guard lock(m_mutex);
    m_endpoints.clear();
    m_sends.clear();
    m_responder = nullptr;
    m_failClient = m_failPort = m_failConnect = false;
    m_failSendAt = 0;
}

} // namespace Platform::Midi
