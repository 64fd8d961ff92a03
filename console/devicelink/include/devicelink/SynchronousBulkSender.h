#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "console/console_export.h"
#include "vstserver/ServerTypes.h"

class R7QIMemAPI;

// CSynchronousBulkSender: sends the voices written into user banks while the instrument is online as bulk
// dumps, one after another on a thread of its own, and lets the caller wait until the bulk has ended (at most
// the wait limit, 120000 ms). The memory API owns one; MAPI_setBankVoiceParam queues each voice (prepare) and
// MAPI_synchronousBulkSendStart starts the bulk (bulkStart). The memory API's sync-ready flag keeps it apart
// from every other bulk and sync.
//
// Threads: prepare and bulkStart on the caller's thread, sendBulk on the sender's thread, bulkEnded on the
// thread that ends the bulk. m_mutex guards the queue and the count of ended bulks; it is held while the
// memory API's bulk preparation runs (the memory API's mutex after it). On the GUI thread bulkStart waits in
// a local event loop, so that what the bulk posts to the GUI thread still runs.
class CONSOLE_EXPORT CSynchronousBulkSender : public QThread
{
    Q_OBJECT

public:
    static constexpr int kWaitLimitMs = 120000;
    static constexpr int kPollMs = 200;

    struct CBulkData
    {
        VoiceBank::Bank bank;
        int number;
    };

    explicit CSynchronousBulkSender(R7QIMemAPI* api);
    ~CSynchronousBulkSender() override;

    // Queues one voice; waits (polling) until no other bulk or sync holds the link.
    void prepare(VoiceBank::Bank bank, int number);
    // Sends everything queued and blocks the caller until the bulk has ended or the limit has passed. Offline
    // it drops the queue and returns at once.
    void bulkStart();
    // Hands the queued voices to the bulk machinery and sends the first block (on the sender's thread).
    void sendBulk();
    bool isQueueEmpty() const;
    bool isSending() const { return m_sending.load(); }

    // The limit of bulkStart and the poll interval of the sync-ready flag (tests shorten them).
    void setWaitLimit(int ms) { m_waitLimitMs = ms; }
    void setPollInterval(int ms) { m_pollMs = ms; }

public slots:
    // Whenever a bulk ends; acts only while this sender's bulk runs.
    void bulkEnded(bool result);

protected:
    void run() override;

private:
    void takeSyncReadyFlag();

    R7QIMemAPI* m_api;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::deque<CBulkData> m_queue; // guarded by m_mutex
    unsigned int m_endCount = 0;   // guarded by m_mutex
    std::atomic<bool> m_sending{false};
    std::atomic<int> m_waitLimitMs{kWaitLimitMs};
    std::atomic<int> m_pollMs{kPollMs};
};
