#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/MIDITransport.h"
#include "utilities/CircularBuffer.h"

using TMIDIObserverList = std::vector<TMIDIReaderRefConInterface*>;

// The transport's observers and its pending SysEx.
//
// The observer list is never changed in place: registering builds a new list and swaps the pointer under
// observerMutex, so a walker holds a list of its own for as long as it walks. The pending SysEx is the
// transport's m_mutex's.
class TMIDITransportPrivateData
{
public:
    std::shared_ptr<const TMIDIObserverList> observers() const
    {
        std::lock_guard lock(m_observerMutex);
        return m_observers;
    }

    void addObserver(TMIDIReaderRefConInterface* observer);

    QByteArray* pending = nullptr; // owned; null while no SysEx is being gathered
    bool discarding = false;       // an over-long SysEx is being skipped up to its F7

    ~TMIDITransportPrivateData() { delete pending; }

private:
    mutable std::mutex m_observerMutex;
    std::shared_ptr<const TMIDIObserverList> m_observers = std::make_shared<TMIDIObserverList>();
};

// The thread that hands complete SysEx messages to the observers.
//
// The read thread writes one 8-byte entry per message into the ring (the address of a QByteArray whose
// ownership passes with it) and then wakes the thread; the thread waits under m_wakeMutex for entries or the
// stop flag, so a wake-up between its last look at the ring and its wait is never missed. The ring has one
// writer (the read thread, under the transport's mutex) and one reader (this thread); entries left when the
// thread stops are freed by stop, after the thread has ended.
class TMIDIEventPushThread
{
public:
    static constexpr int kRingBytes = 16384;
    static constexpr int kEntryBytes = 8;

    explicit TMIDIEventPushThread(TMIDITransport* transport) : m_transport(transport), m_ring(kRingBytes) {}
    ~TMIDIEventPushThread();
    TMIDIEventPushThread(const TMIDIEventPushThread&) = delete;
    TMIDIEventPushThread& operator=(const TMIDIEventPushThread&) = delete;

    // Starts the thread, at the highest real-time priority where the user may set one.
    void start();

    // Queues a complete message; false, the message still the caller's, when the ring is full.
    bool push(QByteArray* message);
    // Stops the thread, waits for it and frees what it did not deliver; answers how many that were.
    int stop();

private:
    void run();
    QByteArray* take();

    TMIDITransport* const m_transport;
    std::atomic<bool> m_stop{false};
    std::mutex m_wakeMutex; // taken to wait for entries, to wake the thread and to set the stop flag
    std::condition_variable m_wake;
    CircularBuffer m_ring;
    std::thread m_thread;
};
