#include "devicelink/MidiReceiveThread.h"

#include <utility>

#include "devicelink/MidiReceive.h"
#include "jstd/JDebug.h"

using R7QEditorMidi::Address;
using R7QEditorMidi::CParameterChange;
using R7QEditorMidi::kActiveSenseAdrs;
using R7QEditorMidi::kHeartBeatAdrs;
using R7QEditorMidi::kMultiModeVoiceNumberAdrs;
using R7QEditorMidi::kPartVolumeAdrs;
using R7QEditorMidi::kVoiceModeVoiceNumberAdrs;

namespace midi_receive_thread
{

// A SysEx message of the maker: more than 3 bytes, F0 43 at the start, F7 at the end.
bool isMakersSysEx(const unsigned char* bytes, int length)
{
    return length > 3 && bytes[0] == 0xF0 && bytes[1] == 0x43 && bytes[length - 1] == 0xF7;
}

// A parameter change to the address; the message's own model id and device number are not looked at.
bool isParameterChangeTo(const Address& address, const unsigned char* bytes, int length)
{
    CParameterChange pattern;
    pattern.initialize();
    pattern.setAddress(address);
    return pattern.compareAddress(length, bytes);
}

std::size_t costOf(int length)
{
    return static_cast<std::size_t>(length) + CMidiReceiveThreadSuper::kMessageCost;
}

} // namespace midi_receive_thread

using midi_receive_thread::costOf;
using midi_receive_thread::isMakersSysEx;
using midi_receive_thread::isParameterChangeTo;

// --- the thinning list and the queued message ---

CThinOkMessageList::CThinOkMessageList()
{
    m_patterns.reserve(16);
    for (unsigned char part = 0; part < 16; ++part)
    {
        m_patterns.emplace_back();
        m_patterns.back().initialize();
        m_patterns.back().setAddress(Address(kPartVolumeAdrs.high, part, kPartVolumeAdrs.low));
    }
}

bool CThinOkMessageList::compare(const unsigned char* bytes, int length) const
{
    for (const CParameterChange& pattern : m_patterns)
        if (pattern.compareAddress(length, bytes))
            return true;
    return false;
}

const CThinOkMessageList CMidiReceiveData::m_thinOkMessageList;

CMidiReceiveData::CMidiReceiveData(const unsigned char* bytes, int length)
    : m_bytes(bytes, bytes + (length > 0 ? length : 0))
{
    m_thinOutOk = m_thinOkMessageList.compare(m_bytes.data(), this->length());
}

// --- the base ---

CMidiReceiveThreadSuper::CMidiReceiveThreadSuper(CMidiReceive* receive) : m_receive(receive) {}

CMidiReceiveThreadSuper::~CMidiReceiveThreadSuper()
{
    stop();
    Lock lock(m_mutex);
    m_queue.clear();
    m_queuedBytes = 0;
}

void CMidiReceiveThreadSuper::thinOutBeforeEnqueue(const unsigned char*, int) {}

void CMidiReceiveThreadSuper::enqueue(const unsigned char* bytes, int length)
{
    if (bytes == nullptr || length <= 0 || isStop() || !isNeededEnqueueData(bytes, length))
        return;
    int dropsBefore = 0;
    {
        Lock lock(m_mutex);
        if (m_stop)
            return;
        thinOutBeforeEnqueue(bytes, length);
        if (m_queuedBytes + costOf(length) > kQueueBytes)
        {
            const bool dropsBegin = m_dropsInRun++ == 0;
            const std::size_t waiting = m_queuedBytes;
            lock.unlock();
            m_overflowed.fetch_add(1);
            if (dropsBegin)
                JSTD::JDebug::dumpError(
                    "!!! MIDI receive: the worker's queue is full (%zu bytes wait); received "
                    "messages are dropped until it has room\n",
                    waiting);
            return;
        }
        dropsBefore = std::exchange(m_dropsInRun, 0);
        m_queuedBytes += costOf(length);
        m_queue.push_back(std::make_unique<CMidiReceiveData>(bytes, length));
        if (m_drainRequested)
        {
            if (isMakersSysEx(bytes, length))
                m_quietWindow.restart();
            m_wake.notify_all();
        }
    }
    if (dropsBefore > 0)
        JSTD::JDebug::dumpError(
            "!!! MIDI receive: %d received messages were dropped while the worker's queue "
            "was full\n",
            dropsBefore);
    if (isRunning())
        m_wake.notify_all();
    else
        start(QThread::NormalPriority);
}

void CMidiReceiveThreadSuper::stop()
{
    {
        Lock lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
        m_drained.notify_all();
    }
    wait();
}

bool CMidiReceiveThreadSuper::isStop() const
{
    Lock lock(m_mutex);
    return m_stop;
}

bool CMidiReceiveThreadSuper::isQueueEmpty() const
{
    Lock lock(m_mutex);
    return m_queue.empty();
}

void CMidiReceiveThreadSuper::allProcess()
{
    if (!isRunning())
        return;
    setPriority(QThread::HighPriority);
    if (QThread::currentThread() != this)
    {
        Lock lock(m_mutex);
        if (m_busy && !m_stop)
        {
            m_quietWindow.start();
            m_drainRequested = true;
            m_wake.notify_all();
            // The request is set and waited for under the one lock, so the worker's signal cannot come
            // between them; the limit keeps a stuck worker from holding the caller for ever.
            (void)m_drained.wait_for(lock, std::chrono::milliseconds(m_drainLimitMs.load()),
                                     [this] { return !m_drainRequested || m_stop; });
            m_drainRequested = false;
        }
    }
    if (isRunning())
        setPriority(QThread::NormalPriority);
}

std::unique_ptr<CMidiReceiveData> CMidiReceiveThreadSuper::takeOldest()
{
    std::unique_ptr<CMidiReceiveData> oldest = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= costOf(oldest->length());
    return oldest;
}

void CMidiReceiveThreadSuper::eraseQueued(std::deque<std::unique_ptr<CMidiReceiveData>>::iterator message)
{
    m_queuedBytes -= costOf((*message)->length());
    m_queue.erase(message);
}

void CMidiReceiveThreadSuper::waitForData(Lock& lock)
{
    while (m_queue.empty() && !m_stop)
    {
        if (m_drainRequested)
        {
            const qint64 remaining = m_quietWindowMs.load() - m_quietWindow.elapsed();
            if (remaining > 0)
                (void)m_wake.wait_for(lock, std::chrono::milliseconds(remaining));
            if (!m_stop && m_drainRequested && m_quietWindow.elapsed() >= m_quietWindowMs.load())
            {
                m_drainRequested = false;
                m_drained.notify_all();
            }
        }
        else
        {
            m_wake.wait(lock);
        }
    }
}

// --- the pre-worker ---

CPreMidiReceiveThread::CPreMidiReceiveThread(CMidiReceive* receive) : CMidiReceiveThreadSuper(receive) {}

CPreMidiReceiveThread::~CPreMidiReceiveThread()
{
    stop();
}

bool CPreMidiReceiveThread::isNeededEnqueueData(const unsigned char*, int)
{
    return true;
}

void CPreMidiReceiveThread::run()
{
    Lock lock(m_mutex);
    while (!m_stop)
    {
        m_busy = true;
        if (!m_queue.empty())
        {
            std::unique_ptr<CMidiReceiveData> message = takeOldest();
            lock.unlock();
            if (m_receive != nullptr)
                (void)m_receive->preMidiReceive(message->length(), message->data(), false);
            message.reset();
            lock.lock();
        }
        if (m_queue.empty() && !m_stop)
        {
            m_busy = false;
            m_drainRequested = false;
            m_drained.notify_all();
            while (m_queue.empty() && !m_stop)
                m_wake.wait(lock);
        }
    }
    m_busy = false;
}

// --- the main worker ---

CMidiReceiveThread::CMidiReceiveThread(CMidiReceive* receive) : CMidiReceiveThreadSuper(receive) {}

CMidiReceiveThread::~CMidiReceiveThread()
{
    stop();
}

bool CMidiReceiveThread::isNeededEnqueueData(const unsigned char* bytes, int length)
{
    return !isParameterChangeTo(kHeartBeatAdrs, bytes, length) &&
           !isParameterChangeTo(kActiveSenseAdrs, bytes, length);
}

void CMidiReceiveThread::thinOutBeforeEnqueue(const unsigned char* bytes, int length)
{
    if (length <= 8)
        return;
    const unsigned char part = bytes[6];
    const Address voiceNumber(kMultiModeVoiceNumberAdrs.high, part, kMultiModeVoiceNumberAdrs.low);
    Address address;
    if (isParameterChangeTo(voiceNumber, bytes, length))
        address = voiceNumber;
    else if (isParameterChangeTo(kVoiceModeVoiceNumberAdrs, bytes, length))
        address = kVoiceModeVoiceNumberAdrs;
    else
        return;
    CParameterChange pattern;
    pattern.initialize();
    pattern.setAddress(address);
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued)
    {
        if (pattern.compareAddress((*queued)->length(), (*queued)->data()))
        {
            eraseQueued(queued);
            return;
        }
    }
}

void CMidiReceiveThread::run()
{
    Lock lock(m_mutex);
    while (!m_stop)
    {
        m_busy = true;
        midiReceive(lock);
        if (!m_queue.empty() || m_stop)
            continue;
        m_busy = false;
        waitForData(lock);
    }
    m_busy = false;
}

void CMidiReceiveThread::midiReceive(Lock& lock)
{
    while (!m_queue.empty() && !m_stop)
    {
        if (m_queue.size() >= 2)
        {
            // Counted from the end: thinning removes only messages below the one looked at.
            for (std::size_t fromEnd = 0; fromEnd + 1 < m_queue.size(); ++fromEnd)
            {
                const std::size_t index = m_queue.size() - 1 - fromEnd;
                if (!m_queue[index]->thinOutOk())
                    break;
                thinOutOneData(index);
            }
        }
        std::unique_ptr<CMidiReceiveData> message = takeOldest();
        lock.unlock();
        if (m_receive != nullptr)
            (void)m_receive->midiReceive(message->length(), message->data(), message->data()[0] != 0xF0);
        message.reset();
        lock.lock();
    }
}

void CMidiReceiveThread::thinOutOneData(std::size_t index)
{
    const CMidiReceiveData& newest = *m_queue[index];
    CParameterChange kind;
    kind.initialize();
    if (!kind.compareMessageKind(newest.length(), newest.data()))
        return;
    CParameterChange pattern;
    pattern.initialize();
    pattern.setAddress(pattern.getAddress(newest.length(), newest.data()));
    for (std::size_t i = index; i-- > 0;)
    {
        if (!m_queue[i]->thinOutOk())
            break;
        if (pattern.compareAddress(m_queue[i]->length(), m_queue[i]->data()))
            eraseQueued(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
