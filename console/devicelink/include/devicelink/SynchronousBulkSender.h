#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "console/console_export.h"
#include "platform/appserver/JoinedThread.h"
#include "vstapi/ServerTypes.h"

class QEventLoop;
class R7QIMemAPI;

// CSynchronousBulkSender: sends the voices written into user banks while the instrument is online as bulk
// dumps, one after another on a thread of its own, and lets the caller wait until the bulk has ended (at most
// the wait limit, 120000 ms). The memory API owns one; MAPI_setBankVoiceParam queues each voice (prepare) and
// MAPI_synchronousBulkSendStart starts the bulk (bulkStart). The memory API's sync-ready flag keeps it apart
// from every other bulk and sync.
//
// Threads: prepare and bulkStart on the caller's thread, sendBulk on the sender's thread, bulkEnded on the
// thread that ends the bulk. The bulk's sync token is the sender's: its thread takes it (waiting for its
// release, at most the wait limit) and bulkEnded gives it back, so prepare never waits for it. prepare (on
// the GUI thread, where the main window hears it at once) announces the wait state (waitBulk) holding the
// token when it is free and gives it back at once: the main window's wait overlay, which takes a free token
// for the bulk it waits for, leaves this one to the sender.
// m_mutex guards the queue, the count of ended bulks and the event loops waiting for an end; it is a leaf:
// taken inside the memory API's mutex (the bulk's end arrives there), never held while the memory API is
// called. On the GUI thread bulkStart waits in a local event loop, so that what the bulk posts to the GUI
// thread (and the token's release) still runs; the end quits that loop through a posted call. Teardown: the
// destructor ends the sender's wait for the token and then waits for its thread.
class CONSOLE_EXPORT CSynchronousBulkSender : public JoinedThread
{
    Q_OBJECT

public:
    static constexpr int kWaitLimitMs = 120000;

    struct CBulkData
    {
        VoiceBank::Bank bank;
        int number;
    };

    explicit CSynchronousBulkSender(R7QIMemAPI* api);
    ~CSynchronousBulkSender() override;

    // Queues one voice and announces the editor's wait state; never waits.
    void prepare(VoiceBank::Bank bank, int number);
    // Sends everything queued and blocks the caller until the bulk has ended or the limit has passed. With
    // nothing queued it returns at once; offline it drops the queue, ends the wait state and returns at once.
    void bulkStart();
    // Takes the sync token, then hands the queued voices to the bulk machinery and sends the first block (on
    // the sender's thread). When the token stays taken for the wait limit, or the instrument went offline,
    // the queue is dropped, the wait state ends and the waiting caller is woken.
    void sendBulk();
    bool isQueueEmpty() const;
    bool isSending() const { return m_sending.load(); }

    // The limit of bulkStart and of the wait for the sync token (tests shorten it).
    void setWaitLimit(int ms) { m_waitLimitMs = ms; }

public slots:
    // Whenever a bulk ends; acts only while this sender's bulk runs.
    void bulkEnded(bool result);

protected:
    void run() override;

private:
    // Empties the queue; answers how many voices it held.
    std::size_t dropQueue();
    // Counts an end and wakes every caller waiting in bulkStart.
    void ended();

    R7QIMemAPI* m_api;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::deque<CBulkData> m_queue;       // guarded by m_mutex
    unsigned int m_endCount = 0;         // guarded by m_mutex
    std::vector<QEventLoop*> m_endLoops; // guarded by m_mutex
    std::atomic<bool> m_sending{false};
    std::atomic<bool> m_ending{false}; // set by the destructor: the wait for the token gives up
    std::atomic<int> m_waitLimitMs{kWaitLimitMs};
};
