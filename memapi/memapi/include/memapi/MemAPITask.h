#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "memapi/IMemAPI.h"
#include "memapi/memapi_export.h"
#include "platform/appserver/JoinedThread.h"

// The memory API's background thread. alertProxy hands a change of one parameter to its observers (on the
// caller's thread, the GUI thread). The thread itself runs a dirty-flag scan: each alert wakes it for one
// cycle of two passes over every element, in which every parameter marked dirty alerts its observers and
// every one marked for sending posts its value to the instrument. Unalerted, the thread wakes every 750 ms
// and waits again.
//
// The memory API makes the task on first use and starts it; before terminate it calls requestTermination and
// waits for the thread. alert, wakeRequest and requestTermination may be called from any thread. The wake
// count changes by atomic adds; the wake condition is waited on and signalled under m_wakeMutex, so no alert
// is lost. The scan takes the API mutex per parameter in timed waits that the holder's unlock ends at once
// and that look at the stop flag every 10 ms, so a stop request is honoured within about 10 ms even while
// another thread keeps the mutex. Under the mutex the scan only reads what changed (clearing the flags); it
// activates the observers and sends to the instrument after letting the mutex go, and so does alertProxy.
class MEMAPI_EXPORT MemAPITask : public JoinedThread
{
    Q_OBJECT

public:
    explicit MemAPITask(IMemAPI* api);
    ~MemAPITask() override;

    virtual void requestTermination();
    virtual void processSingleElement(int element);

    void alert() const;
    bool wakeRequest() const;
    // Activates the observers of the parameter unless notifications are suspended; true when it did.
    bool alertProxy(int element, int param, int channel);

    bool stopRequested() const { return m_stop.load(); }

protected:
    void run() override;

private:
    // Waits for the API mutex; false, without it, when a stop came first or the mutex has gone.
    bool lockUnlessStopped() const;

    IMemAPI* m_api;
    mutable std::mutex m_wakeMutex;
    mutable std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    mutable int m_wakeCount = 0;
    // Set under m_wakeMutex as run's last act; the destructor takes m_wakeMutex after the thread ended.
    bool m_ended = false;
};

// Sends a MIDI message and waits, with a time-out, for the memory API to report the instrument's reply
// (msgReceived). Registered with the memory API from construction until wait returns; waits once. The
// handler's mutex is held by the constructing thread from construction until wait returns, except during the
// send and inside the condition wait; a reply reported from another thread is kept in m_replied, so it cannot
// be lost between the send and the wait. The constructing thread must call wait.
class MEMAPI_EXPORT TResponseHandler : public QObject
{
    Q_OBJECT

public:
    // The time-out result.
    static constexpr int kTimeout = 1460;

    explicit TResponseHandler(IMemAPI& api);
    ~TResponseHandler() override;

    // Sends the message when length is above 0, then waits at most timeout ms; answers the reply's code, 0
    // for a reply in time, kTimeout without one, or the send's failure.
    virtual int wait(const void* message, int length, int timeout);
    // Hooks for derived handlers; they do nothing here.
    virtual void match(const uchar* data, int length);
    virtual void match(short element, short param, short channel);

    // Stores the reply's code and wakes the waiter. Any thread.
    void msgReceived(int code);

private:
    IMemAPI& m_api;
    // Guarded by m_mutex.
    int m_result = kTimeout;
    bool m_replied = false;
    std::condition_variable m_condition;
    std::mutex m_mutex;
    // Held by the constructing thread from construction until wait returns (let go during the send).
    std::unique_lock<std::mutex> m_hold;
    bool m_waited = false;
};
