#pragma once
// Doubles of the editor server's tests: a clock the test moves, a record of an observer's calls into the
// plug-in, and a product memory API that answers plug-in parameters from a table.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ServerClock.h"
#include "r7q/R7QIMemAPI.h"

namespace ServerTest
{

// A clock that stands still until the test moves it.
class ManualClock final : public VstServer::Clock
{
public:
    ManualClock() { VstServer::installClock(this); }
    ~ManualClock() override { VstServer::installClock(nullptr); }
    std::int64_t nowMs() const override { return m_now.load(); }
    void advance(std::int64_t milliseconds) { m_now += milliseconds; }

private:
    std::atomic<std::int64_t> m_now{1000000};
};

// What an observer told the plug-in, in order: "begin", "end" or "value N", each with the clock's time.
class CallRecord
{
public:
    struct Entry
    {
        std::string call;
        std::int64_t at;
    };
    static void value(void* self, std::uint32_t, std::int32_t value)
    {
        static_cast<CallRecord*>(self)->add("value " + std::to_string(value));
    }
    static void begin(void* self, std::uint32_t) { static_cast<CallRecord*>(self)->add("begin"); }
    static void end(void* self, std::uint32_t) { static_cast<CallRecord*>(self)->add("end"); }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const Entry& entry : m_entries)
            out.push_back(entry.call);
        return out;
    }
    std::vector<Entry> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    void add(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({std::move(call), VstServer::clock().nowMs()});
    }
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// A product memory API without a model: plug-in parameters by id from a table (the edit flag 219005000
// among them), voice mode by a flag, writes recorded.
class ParameterMemAPI : public R7QIMemAPI
{
public:
    ParameterMemAPI() : R7QIMemAPI(Bare{}) {}

    int MAPI_getVSTParam(quint32 id, int* status) override
    {
        std::lock_guard lock(m_mutex);
        if (status)
            *status = 0;
        const auto it = values.find(id);
        return it == values.end() ? 0 : it->second;
    }
    int MAPI_setVSTParam(quint32 id, int value) override
    {
        std::lock_guard lock(m_mutex);
        values[id] = value;
        writes.push_back({id, value});
        return 0;
    }
    int MAPI_getVSTParamMin(quint32, int*) override { return 0; }
    int MAPI_getVSTParamMax(quint32, int*) override { return 127; }
    bool MAPI_isVoiceMode() const override { return voiceMode.load(); }

    void set(quint32 id, int value)
    {
        std::lock_guard lock(m_mutex);
        values[id] = value;
    }
    std::vector<std::pair<quint32, int>> written()
    {
        std::lock_guard lock(m_mutex);
        return writes;
    }

    std::atomic<bool> voiceMode{false};

private:
    std::mutex m_mutex;
    std::map<quint32, int> values;
    std::vector<std::pair<quint32, int>> writes;
};

// Runs the GUI thread's events until the predicate holds or the time is up.
template <class Predicate> bool spinUntil(Predicate predicate, int milliseconds = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate())
    {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace ServerTest
