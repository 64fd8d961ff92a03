#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/MIDITransport.h"

using TMIDIObserverList = std::vector<TMIDIReaderRefConInterface*>;

// The queue that carries complete SysEx messages and loss reports from the read thread to the push thread:
// one byte ring, made once, for one writer and one reader, without a lock and without allocating.
//
// A record is an 8-byte header and its payload. A message record's header holds the message's length and
// loss 0, and the message follows; a loss record's header holds the number of messages lost and the reason,
// without payload. The writer builds a message in place while it is being gathered (open), beyond what the
// reader may see, and publishes it whole (commit) or forgets it (cancel). The reader hands out each record's
// bytes where they lie, or, for a message that runs over the end of the ring, from a copy in a buffer of its
// own made with the queue.
//
// The writer alone moves m_published, the reader alone m_consumed; each reads the other's with acquire
// loads, so bytes are only reused after the reader has let go of them. The reader's role passes to the
// owner's thread after the push thread has ended (stop), which the join orders.
class TSysExQueue
{
public:
    static constexpr std::size_t kHeaderBytes = 8;
    // Room for two of the longest messages, one being delivered while the next is gathered, and more.
    static constexpr std::size_t kBytes =
        2 * (std::size_t(TMIDITransport::kMaxSysExBytes) + kHeaderBytes) + (std::size_t(64) << 10);

    struct Record
    {
        const unsigned char* message; // null for a loss record
        int length;                   // a message's bytes, or the number of messages lost
        TMIDILoss loss;
    };

    TSysExQueue();

    // The writer (the read thread). Each answers false, changing nothing, when the ring has no room.
    bool open();
    bool append(const unsigned char* bytes, std::size_t length);
    void commit();
    void cancel();
    bool post(TMIDILoss reason, int messages);
    bool isOpen() const { return m_open; }
    // The bytes of the open message so far.
    std::size_t openLength() const { return m_end - m_openAt - kHeaderBytes; }

    // The reader. next answers the oldest published record, valid until release lets it go.
    bool next(Record& record);
    void release();

    // Changes whenever a record is published (and when the push thread is told to stop): the push thread
    // waits on it.
    std::atomic<std::uint32_t> signal{0};

private:
    std::size_t space() const;
    void copyIn(std::uint64_t at, const void* bytes, std::size_t length);
    void copyOut(std::uint64_t at, void* bytes, std::size_t length) const;
    void publish();

    std::unique_ptr<unsigned char[]> m_ring;
    std::unique_ptr<unsigned char[]> m_wrapped; // the reader's copy of a message that runs over the end

    // Positions count bytes since the start; a position's place in the ring is the position modulo kBytes.
    std::atomic<std::uint64_t> m_published{0}; // the end of the records the reader may take
    std::atomic<std::uint64_t> m_consumed{0};  // the end of the records the reader has let go of
    std::uint64_t m_end = 0;    // writer only: the end of what is written, the open message's too
    std::uint64_t m_openAt = 0; // writer only: where the open message's header goes
    bool m_open = false;        // writer only
    std::uint64_t m_taken = 0;  // reader only: the end of the record next answered
};

// The transport's observers, its SysEx queue and its gathering state.
//
// The observer list is read through an atomic pointer and replaced whole under listMutex (the owner's
// threads only); every list ever published stays alive in lists until the transport ends. The gathering
// state belongs to the thread that calls read; the queue's two sides are as TSysExQueue says.
class TMIDITransportPrivateData
{
public:
    TMIDITransportPrivateData();

    const TMIDIObserverList& observers() const { return *m_observers.load(std::memory_order_acquire); }
    void addObserver(TMIDIReaderRefConInterface* observer);

    TSysExQueue queue;
    // Set while a push thread runs to take what the queue carries; complete messages are dropped otherwise.
    std::atomic<bool> delivering{false};

    // The gathering state (the read thread's).
    bool discarding = false;              // a SysEx that could not be kept is being skipped
    unsigned char runningStatus = 0;      // the channel status that data bytes belong to; 0 when none
    int channelHave = 0;                  // data bytes gathered of the current channel message
    unsigned char channelMessage[3] = {}; // its status and the data bytes gathered so far
    int unposted[5] = {};                 // losses, by reason, that found no room in the queue yet

private:
    std::mutex m_listMutex; // guards m_lists and the replacing of m_observers
    std::vector<std::unique_ptr<const TMIDIObserverList>> m_lists;
    std::atomic<const TMIDIObserverList*> m_observers{nullptr};
};

// The thread that hands complete SysEx messages and loss reports from the queue to the observers. It waits
// on the queue's signal (a futex wait on the atomic), so a record published between its last look at the
// queue and its wait wakes it at once, and a publish costs no lock. It runs at the priority of the thread
// that starts it.
class TMIDIEventPushThread
{
public:
    TMIDIEventPushThread(TMIDITransport* transport, TSysExQueue& queue)
        : m_transport(transport), m_queue(queue)
    {
    }
    ~TMIDIEventPushThread();
    TMIDIEventPushThread(const TMIDIEventPushThread&) = delete;
    TMIDIEventPushThread& operator=(const TMIDIEventPushThread&) = delete;

    void start();
    // Stops the thread, waits for it and lets go of the messages it did not deliver; answers how many.
    int stop();

private:
    void run();

    TMIDITransport* const m_transport;
    TSysExQueue& m_queue;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
