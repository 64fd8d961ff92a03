#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "console/console_export.h"
#include "platform/appserver/JoinedThread.h"
#include "r7q/EditorMidi.h"

class CMidiReceive;

// The receive road: what the instrument sends reaches the memory API on the transport's threads, which only
// copy each message into the queues of two workers and return. The pre-worker (CPreMidiReceiveThread) sees
// every SysEx message first and does the quick things (heartbeats, counting bulk blocks); the main worker
// (CMidiReceiveThread) dispatches every message in full into the core model and thins out superseded
// part-volume and voice-number changes on its queue. Both hand what they take to the receive dispatcher.

// The patterns of messages that the main worker may thin: the part-volume change of every part, 37 pp 0E.
class CONSOLE_EXPORT CThinOkMessageList
{
public:
    CThinOkMessageList();
    // True when any pattern's address compare accepts the bytes.
    bool compare(const unsigned char* bytes, int length) const;

private:
    std::vector<R7QEditorMidi::CParameterChange> m_patterns;
};

// One queued message: an owned copy of the bytes and whether it may be thinned. Copyable (deep copy).
class CONSOLE_EXPORT CMidiReceiveData
{
public:
    CMidiReceiveData(const unsigned char* bytes, int length);

    const unsigned char* data() const { return m_bytes.data(); }
    int length() const { return static_cast<int>(m_bytes.size()); }
    bool thinOutOk() const { return m_thinOutOk; }

    static const CThinOkMessageList m_thinOkMessageList;

private:
    std::vector<unsigned char> m_bytes;
    bool m_thinOutOk = false;
};

// The base of both workers: the queue, its lock, the stop and the wait until everything received was
// processed.
//
// The queue is bounded like the transport's own ring: it holds at most kQueueBytes, each message counted
// with its bytes and kMessageCost more. A message that finds no room is dropped and counted (overflowed),
// and reported once when the drops begin and once with their number when the queue takes messages again.
//
// Threads: enqueue may be called from any thread; each worker alone takes from its own queue. m_mutex (a
// leaf: nothing else is locked while it is held) guards the queue and its room, the stop flag, the busy flag,
// the drain state and the run of drops. The dispatcher is called without it.
class CONSOLE_EXPORT CMidiReceiveThreadSuper : public JoinedThread
{
public:
    // The quiet window of allProcess and the longest it waits.
    static constexpr int kQuietWindowMs = 500;
    static constexpr int kDrainLimitMs = 30000;
    // The room of the queue: two of the longest SysEx messages the transport gathers (1 MiB each) and
    // 64 KiB more, as the transport's ring; and what each queued message costs beyond its bytes.
    static constexpr std::size_t kQueueBytes = 2 * (std::size_t(1) << 20) + (std::size_t(64) << 10);
    static constexpr std::size_t kMessageCost = 64;

    explicit CMidiReceiveThreadSuper(CMidiReceive* receive);
    // Stops a running worker, then deletes what is still queued.
    ~CMidiReceiveThreadSuper() override;

    // Queues a copy of a message and wakes (or starts) the worker; dropped after stop, when the worker does
    // not want it, or (counted) when the queue has no room for it.
    void enqueue(const unsigned char* bytes, int length);
    // The messages dropped because the queue had no room. Any thread.
    int overflowed() const { return m_overflowed.load(); }
    // Sets the stop flag, wakes the worker and waits until its thread has ended.
    void stop();
    bool isStop() const;
    bool isQueueEmpty() const;
    // Blocks the caller until the worker has run dry and no SysEx message of the maker has been queued for
    // the quiet window; at most the drain limit. Returns at once when the worker is not running or idle, and
    // on the worker's own thread.
    void allProcess();

    // The waits of allProcess (tests shorten them).
    void setQuietWindow(int ms) { m_quietWindowMs = ms; }
    void setDrainLimit(int ms) { m_drainLimitMs = ms; }

    virtual bool isNeededEnqueueData(const unsigned char* bytes, int length) = 0;
    // Runs under m_mutex before a new message is appended; nothing in the base.
    virtual void thinOutBeforeEnqueue(const unsigned char* bytes, int length);

protected:
    using Lock = std::unique_lock<std::mutex>;

    // Takes the oldest message; the caller holds m_mutex and the queue is not empty.
    std::unique_ptr<CMidiReceiveData> takeOldest();
    // Removes a queued message and gives its room back; the caller holds m_mutex.
    void eraseQueued(std::deque<std::unique_ptr<CMidiReceiveData>>::iterator message);
    // The wait on the wake condition while nothing is queued (step 3 of the main worker): with a drain
    // requested, until the quiet window has passed since the last SysEx message, then the drained condition
    // is signalled.
    void waitForData(Lock& lock);

    CMidiReceive* m_receive;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<std::unique_ptr<CMidiReceiveData>> m_queue; // guarded by m_mutex
    std::size_t m_queuedBytes = 0;                         // guarded by m_mutex
    int m_dropsInRun = 0;                                  // guarded by m_mutex
    std::atomic<int> m_overflowed{0};
    bool m_stop = false;           // guarded by m_mutex
    bool m_busy = false;           // guarded by m_mutex
    bool m_drainRequested = false; // guarded by m_mutex
    QElapsedTimer m_quietWindow;   // guarded by m_mutex
    std::atomic<int> m_quietWindowMs{kQuietWindowMs};
    std::atomic<int> m_drainLimitMs{kDrainLimitMs};
};

// The pre-worker: hands every message to the dispatcher's preMidiReceive.
class CONSOLE_EXPORT CPreMidiReceiveThread : public CMidiReceiveThreadSuper
{
public:
    explicit CPreMidiReceiveThread(CMidiReceive* receive);
    ~CPreMidiReceiveThread() override;

    bool isNeededEnqueueData(const unsigned char* bytes, int length) override;

protected:
    void run() override;
};

// The main worker: hands every message but heartbeats and active-sense replies to the dispatcher's
// midiReceive, thinning superseded part-volume changes when it takes a message and superseded voice-number
// changes when one is queued.
class CONSOLE_EXPORT CMidiReceiveThread : public CMidiReceiveThreadSuper
{
public:
    explicit CMidiReceiveThread(CMidiReceive* receive);
    ~CMidiReceiveThread() override;

    bool isNeededEnqueueData(const unsigned char* bytes, int length) override;
    void thinOutBeforeEnqueue(const unsigned char* bytes, int length) override;

protected:
    void run() override;
    // Works off the queue while it is not empty and the worker is not stopped; called and returning with the
    // lock held.
    void midiReceive(Lock& lock);
    // Removes the older changes of the message at index within the run of thinnable messages below it.
    void thinOutOneData(std::size_t index);
};
