#pragma once

// What the tests of the receive road and the bulk machinery share: the product memory API as the dispatcher,
// the identity request, the bulk assistant and the synchronous bulk sender use it, recording every call in
// one log and keeping the editor-state parameters in a table; an editor QObject whose watchdogs only count
// their armings; and a few message builders.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRecursiveMutex>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DeviceLinkTestSupport.h"
#include "r7q/BulkTypes.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace receive_test_support
{

using Bytes = std::vector<std::uint8_t>;

inline std::string hex(const std::uint8_t* bytes, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i)
    {
        if (i > 0)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}
inline std::string hex(const Bytes& bytes)
{
    return hex(bytes.data(), static_cast<int>(bytes.size()));
}

// A parameter change F0 43 1n 7F 0D ah am al d.. F7.
inline Bytes change(std::uint8_t ah, std::uint8_t am, std::uint8_t al, Bytes data = {}, int device = 0)
{
    Bytes bytes{0xF0, 0x43, static_cast<std::uint8_t>(0x10 | device), 0x7F, 0x0D, ah, am, al};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(0xF7);
    return bytes;
}

// A bulk dump F0 43 0n 7F 0D bh bl ah am al data cs F7 with the right checksum (or a wrong one).
inline Bytes bulkDump(std::uint8_t ah, std::uint8_t am, std::uint8_t al, const Bytes& data,
                      bool goodSum = true, int device = 0)
{
    const int count = static_cast<int>(data.size());
    Bytes bytes{0xF0,
                0x43,
                static_cast<std::uint8_t>(device),
                0x7F,
                0x0D,
                static_cast<std::uint8_t>((count >> 7) & 0x7F),
                static_cast<std::uint8_t>(count & 0x7F),
                ah,
                am,
                al};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    for (std::size_t i = 5; i < bytes.size(); ++i)
        sum += bytes[i];
    std::uint8_t checksum = static_cast<std::uint8_t>((0 - sum) & 0x7F);
    if (!goodSum)
        checksum = static_cast<std::uint8_t>((checksum + 1) & 0x7F);
    bytes.push_back(checksum);
    bytes.push_back(0xF7);
    return bytes;
}

// Waits, handling events, until the condition holds or the time is up; the condition's last answer.
inline bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// A watchdog that never fires by itself; it counts its armings.
class CountingWatchdog : public QThread
{
    Q_OBJECT

public:
    explicit CountingWatchdog(int interval) : interval(interval) {}
    // The thread's start reads the object (its class name names the thread): the end of run, which takes
    // m_ran, and the destructor's taking it after the wait order that before the object goes.
    ~CountingWatchdog() override
    {
        wait();
        std::lock_guard lock(m_ran);
    }
    void fire() { emit timeOut(); }
    const int interval;
    std::atomic<int> armed{0};

signals:
    void timeOut();

protected:
    void run() override { std::lock_guard lock(m_ran); }

private:
    std::mutex m_ran;
};

// Makes only the editor's watchdogs, as counting ones.
class WatchdogFactory : public R7QDeviceLinkFactory
{
public:
    QThread* createWatchdog(int interval) override { return new CountingWatchdog(interval); }
    void arm(QThread* watchdog) override { ++static_cast<CountingWatchdog*>(watchdog)->armed; }
};

// The product memory API of these tests. Every call the device link makes of it is logged ("write F0 ..",
// "openSyncDialog 1 0 0", "prepareBulk 0", ...); the editor-state parameters live in a table (kOnline starts
// at 0); the results of the bulk steps and of the core's receive are set by the test. The sync-ready flag is
// the memory API's own. Made on the GUI thread; used from any thread.
class LinkMemAPI : public R7QIMemAPI
{
public:
    LinkMemAPI() : R7QIMemAPI(Bare{})
    {
        static WatchdogFactory watchdogs;
        R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(&watchdogs);
        editor = new R7QQObject(this);
        R7QDeviceLinkFactory::install(previous);
        prefs.values[0] = 0;
    }
    ~LinkMemAPI() override { delete editor; }

    // --- the log ---
    void log(const std::string& event) const
    {
        {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(event);
        }
        // The hook runs under its own lock, so that a test that replaces it waits for a call under way.
        std::lock_guard hook(m_hookMutex);
        if (m_onLog)
            m_onLog(event);
    }
    // Called with every logged event, on the thread that logs it; null for none. Replacing it waits until no
    // thread is inside the former one.
    void setOnLog(std::function<void(const std::string&)> hook)
    {
        std::lock_guard lock(m_hookMutex);
        m_onLog = std::move(hook);
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }
    // The events that begin with the prefix.
    std::vector<std::string> events(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& event : events())
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event);
        return found;
    }
    int count(const std::string& prefix) const { return static_cast<int>(events(prefix).size()); }
    void clearLog()
    {
        std::lock_guard lock(m_logMutex);
        m_log.clear();
    }

    // --- the editor-state table ---
    int state(short element, short param) const
    {
        std::lock_guard lock(m_logMutex);
        const auto found = m_state.find({element, param});
        return found == m_state.end() ? 0 : found->second;
    }
    void setStateQuietly(short element, short param, int value)
    {
        std::lock_guard lock(m_logMutex);
        m_state[{element, param}] = value;
    }

    int MAPI_getIndParam(short element, short param, short, bool, int* error) const override
    {
        if (error != nullptr)
            *error = 0;
        return state(element, param);
    }
    int MAPI_setIndParam(short element, short param, short, int value, unsigned int, EPostAction) override
    {
        setStateQuietly(element, param, value);
        log("set " + std::to_string(element) + "/" + std::to_string(param) + "=" + std::to_string(value));
        return 0;
    }

    // --- what the device link calls ---
    int MAPI_lock(bool lock) const override
    {
        if (lock)
            m_apiMutex.lock();
        else
            m_apiMutex.unlock();
        return 0;
    }
    int MAPI_tryLock() const override { return m_apiMutex.try_lock() ? 0 : static_cast<int>(0x80000008u); }
    QObject* MAPI_qself() const override { return editor; }
    IPrefsQuery* MAPI_prefs() const override { return withPrefs ? &prefs : nullptr; }
    CIdentityRequest* MAPI_getIdentityRequest() const override { return identity; }
    int MAPI_writeMIDI(const void* data, int length) const override
    {
        log("write " + hex(static_cast<const std::uint8_t*>(data), length));
        return writeResult;
    }
    int MAPI_openSyncDialog(bool a, bool b, bool c) override
    {
        log("openSyncDialog " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        return 0;
    }
    int MAPI_changeOffline() override
    {
        log("changeOffline");
        if (state(220, 4) == 2)
            setStateQuietly(220, 4, 1);
        return 0;
    }
    int MAPI_cancelCompare() override
    {
        log("cancelCompare");
        return 0;
    }
    int MAPI_receiveMIDI(int length, const void* data) override
    {
        log("receiveMIDI " + hex(static_cast<const std::uint8_t*>(data), length));
        return receiveResult;
    }
    int MAPI_receiveBulk(int length, const void* data) override
    {
        log("receiveBulk " + hex(static_cast<const std::uint8_t*>(data), length));
        return receiveResult;
    }
    int MAPI_sendNextBulk() override
    {
        log("sendNextBulk");
        return stepResult;
    }
    int MAPI_requestNextBulk() override
    {
        log("requestNextBulk");
        return stepResult;
    }
    int MAPI_prepareBulk(Bulk::BulkType type) override
    {
        log("prepareBulk " + std::to_string(static_cast<int>(type)));
        return prepareResult;
    }
    int MAPI_prepareBulk(VoiceBank::Bank bank, int number) override
    {
        log("prepareBulk " + std::to_string(static_cast<int>(bank)) + " " + std::to_string(number));
        return prepareResult;
    }
    int MAPI_abortBulk() override
    {
        log("abortBulk");
        return 0;
    }
    int MAPI_allReceivedBulkProcess() override
    {
        log("allReceivedBulkProcess");
        return 0;
    }
    int MAPI_setUpdatesEnabled(bool on) override
    {
        updatesEnabled = on;
        log(std::string("updates ") + (on ? "on" : "off"));
        return 0;
    }
    bool MAPI_isUpdatesEnabled() const override { return updatesEnabled; }
    int MAPI_initialVoiceParam(int part) override
    {
        log("initialVoiceParam " + std::to_string(part));
        return 0;
    }
    int MAPI_initialMultiParam() override
    {
        log("initialMultiParam");
        return 0;
    }
    int MAPI_setStopSendMidi(bool stop) override
    {
        log(std::string("stopSendMidi ") + (stop ? "1" : "0"));
        return 0;
    }
    int MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                         bool force) override
    {
        log("voiceChange " + std::to_string(part) + " " + std::to_string(msb) + " " + std::to_string(lsb) +
            " " + std::to_string(number) + " " + std::to_string(wait) + " " + std::to_string(force));
        return 0;
    }

    R7QQObject* editor = nullptr;
    mutable device_link_test_support::FakePrefs prefs;
    bool withPrefs = true;
    CIdentityRequest* identity = nullptr;
    std::atomic<int> writeResult{0};
    std::atomic<int> receiveResult{0};
    std::atomic<int> stepResult{0};
    std::atomic<int> prepareResult{0};
    std::atomic<bool> updatesEnabled{true};

private:
    mutable QRecursiveMutex m_apiMutex;
    mutable std::mutex m_logMutex;
    mutable std::vector<std::string> m_log;
    // Recursive: a hook may log.
    mutable std::recursive_mutex m_hookMutex;
    std::function<void(const std::string&)> m_onLog; // guarded by m_hookMutex
    std::map<std::pair<short, short>, int> m_state;
};

// Owns a LinkMemAPI and releases it as the memory API is released.
struct LinkMemAPIHolder
{
    LinkMemAPIHolder() : api(new LinkMemAPI) {}
    ~LinkMemAPIHolder() { api->Release(); }
    LinkMemAPIHolder(const LinkMemAPIHolder&) = delete;
    LinkMemAPIHolder& operator=(const LinkMemAPIHolder&) = delete;
    LinkMemAPI* operator->() const { return api; }
    LinkMemAPI& operator*() const { return *api; }

    LinkMemAPI* api;
};

} // namespace receive_test_support
