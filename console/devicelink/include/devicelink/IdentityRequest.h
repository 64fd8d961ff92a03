#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "console/console_export.h"
#include "platform/appserver/JoinedThread.h"
#include "r7q/BulkTypes.h"

class CTimerThread;
class R7QIMemAPI;

// The handshake before an automatic sync: wait for a sign of life from the instrument (active sensing, one
// second chance), then send the universal identity request and check the reply (one second chance): the
// instrument must be one of the two supported models. The outcome comes as one of three signals.
//
// Threads: recieveActiveSense and isIdentityRequest run on the main receive worker, the watchdog slots on
// this object's thread (the GUI thread), sendSysEx where the automatic sync starts. The flags are atomics;
// m_mutex brackets the hand-over of a valid reply, so that the version is written and signalled as one step.
class CONSOLE_EXPORT CIdentityRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIdentityInterval = 5000;
    static constexpr int kActiveSenseInterval = 3000;
    // F0 7E 00 06 01 F7.
    static const unsigned char kIdentityRequest[6];

    // The watchdog intervals may be shortened (tests); the watchdog threads start when first needed.
    explicit CIdentityRequest(R7QIMemAPI* api, int identityInterval = kIdentityInterval,
                              int activeSenseInterval = kActiveSenseInterval);
    ~CIdentityRequest() override;

    // Arms the watch for the first sign of life; sends nothing.
    void sendSysEx();
    // The first sign of life arrived: the identity request goes out and its watchdog is armed.
    void recieveActiveSense();
    // The same without touching the watch for life; the write's result code.
    int sendIdentityRequest();
    // True when the message is the awaited identity reply of a supported model (and is consumed).
    bool isIdentityRequest(int length, const unsigned char* bytes);

    bool isActiveSenseWatch() const { return m_activeSenseWatch.load(); }
    bool isIdentityAwaited() const { return m_identityAwaited.load(); }
    int machineVersion() const;

signals:
    void emitMachineVersion(int version);
    void emitTimeOutErr(Bulk::Error error);
    void emitIncorrectHardware();

private slots:
    void timeOutErr();
    void activeSenseTimeOut();

private:
    int writeRequest();

    R7QIMemAPI* m_api;
    int m_machineVersion = -1; // guarded by m_mutex
    CTimerThread* m_identityWatchdog;
    CTimerThread* m_activeSenseWatchdog;
    mutable QMutex m_mutex;
    std::atomic<bool> m_activeSenseWatch{false};
    std::atomic<bool> m_identityAwaited{false};
    std::atomic<bool> m_identityRetried{false};
    std::atomic<bool> m_activeSenseRetried{false};
};

// A low-priority thread that asks the instrument for its active-sense value every interval (500 ms) for the
// whole life of the editor, whatever the online state; the answers keep the heartbeat watchdog armed.
//
// Life: made idle; begin starts the thread. Its owner calls begin only once the memory API is built whole,
// because the thread calls the memory API's virtual operations (a thread started from inside the memory API's
// constructor would meet a derived object still being built).
//
// Threads: its own thread holds m_mutex except while it waits; the destructor and restart wake it. The write
// runs under the memory API's mutex. begin may be called from any thread, also more than once.
class CONSOLE_EXPORT ActiveSenseRequest : public JoinedThread
{
public:
    static constexpr int kInterval = 500;

    // Makes the request without starting its thread.
    explicit ActiveSenseRequest(R7QIMemAPI* api, int intervalMs = kInterval);
    // Sets quit, wakes the thread (when it runs) and waits for its end.
    ~ActiveSenseRequest() override;

    // Starts the thread with low priority; the first request goes out one interval later. Later calls do
    // nothing.
    void begin();

    // One wake-up: the interrupted wait sends nothing and a fresh wait begins.
    void restart();

protected:
    void run() override;

private:
    R7QIMemAPI* m_api;
    const int m_interval;
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_quit = false;  // guarded by m_mutex
    bool m_woken = false; // guarded by m_mutex
    std::once_flag m_begun;
};
