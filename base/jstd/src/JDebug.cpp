#include "jstd/JDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <syslog.h>

#include "jstd/JThreadMutex.h"
#include "jstd/WallClock.h"

namespace JSTD
{

// Process-wide state of both streams. The enabled flags are read outside the lock, hence atomic.
static std::atomic<bool> m_traceEnabled{true};
static std::atomic<bool> m_errorEnabled{true};
static bool m_traceInitialized = false;
static bool m_errorInitialized = false;
static std::atomic<bool> m_useStdoutFlg{false}; // true: the system log
static char m_nameOutputDest[256] = {};
static std::atomic<int> m_nameOutputDestLen{0};

// Before this object is constructed (reports made while the library loads) and after it is destroyed its
// mutex pointer is null: locking then fails and the write goes ahead unguarded.
static JThreadMutex gThreadMutex(false);

namespace j_debug
{

JDebug::SystemLog gSystemLog{&openlog, &vsyslog};

// Holds the lock for one write and keeps the thread from being cancelled inside it: a thread cancelled in the
// middle of a write would leave the lock held for good.
class WriteGuard
{
public:
    WriteGuard()
    {
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_cancelState);
        gThreadMutex.lock();
    }
    ~WriteGuard()
    {
        gThreadMutex.unlock();
        int ignored;
        pthread_setcancelstate(m_cancelState, &ignored);
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    int m_cancelState = PTHREAD_CANCEL_ENABLE;
};

bool settle(std::atomic<bool>& enabled, bool& initialized, const char* variable)
{
    {
        WriteGuard guard;
        if (!initialized)
        {
            if (const char* value = std::getenv(variable))
                enabled = std::strcmp(value, "1") == 0;
            initialized = true;
        }
    }
    return enabled;
}

bool traceOn()
{
    return settle(m_traceEnabled, m_traceInitialized, "JSTD_TRACE");
}
bool errorOn()
{
    return settle(m_errorEnabled, m_errorInitialized, "JSTD_ERROR");
}

void write(FILE* stream, int priority, const char* format, va_list args)
{
    WriteGuard guard;
    if (m_useStdoutFlg)
    {
        gSystemLog.write(priority, format, args);
    }
    else
    {
        std::vfprintf(stream, format, args);
        std::fflush(stream);
    }
}

void writeTimePrefix(void (*dump)(const char*, ...))
{
    WriteGuard guard;
    JTimeSpec now{0, 0};
    (void)getCurrentJTimeSpec(now);
    const auto seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(now.tv_sec));
    const std::int32_t minutes = seconds / 60;
    dump("%02dm%02d.%06ds / ", minutes, seconds - minutes * 60, now.tv_nsec / 1000);
}

} // namespace j_debug
using j_debug::errorOn;
using j_debug::gSystemLog;
using j_debug::traceOn;
using j_debug::write;
using j_debug::WriteGuard;
using j_debug::writeTimePrefix;

void JDebug::useStdout()
{
    m_useStdoutFlg = false;
}

void JDebug::useSyslog(const char* identity)
{
    WriteGuard guard;
    m_useStdoutFlg = true;
    // The log keeps the identity pointer it is given, so it gets our own copy, which lives as long as the
    // process.
    std::strncpy(m_nameOutputDest, identity ? identity : "", sizeof m_nameOutputDest - 1);
    m_nameOutputDest[sizeof m_nameOutputDest - 1] = '\0';
    m_nameOutputDestLen = static_cast<int>(std::strlen(m_nameOutputDest));
    gSystemLog.open(m_nameOutputDest, LOG_PID | LOG_ODELAY, LOG_USER);
}

JDebug::SystemLog JDebug::setSystemLog(SystemLog log)
{
    WriteGuard guard;
    const SystemLog previous = gSystemLog;
    gSystemLog.open = log.open ? log.open : &openlog;
    gSystemLog.write = log.write ? log.write : &vsyslog;
    return previous;
}

bool JDebug::setOutputDestination(const char* identity)
{
    WriteGuard guard;
    useSyslog(identity);
    return true;
}

bool JDebug::setTraceMode(bool on)
{
    WriteGuard guard;
    m_traceEnabled = on;
    m_traceInitialized = true;
    return on;
}

bool JDebug::setErrorMode(bool on)
{
    WriteGuard guard;
    m_errorEnabled = on;
    m_errorInitialized = true;
    return on;
}

bool JDebug::getTraceMode()
{
    return traceOn();
}
bool JDebug::getErrorMode()
{
    return errorOn();
}

bool JDebug::getOutputDestination(char* buffer, int size)
{
    WriteGuard guard;
    if (!buffer || m_nameOutputDestLen >= size)
        return false;
    buffer[size - 1] = '\0';
    std::strncpy(buffer, m_nameOutputDest, static_cast<std::size_t>(size - 1));
    return true;
}

int JDebug::getOutputDestinationLength()
{
    return m_nameOutputDestLen;
}

void JDebug::dumpTrace(const char* format, ...)
{
    if (!traceOn())
        return;
    va_list args;
    va_start(args, format);
    write(stdout, LOG_DEBUG, format, args);
    va_end(args);
}

void JDebug::dumpTraceTime()
{
    if (traceOn())
        writeTimePrefix(&JDebug::dumpTrace);
}

void JDebug::dumpTraceError(int errorNumber)
{
    if (traceOn())
        dumpTrace("%s\n", std::strerror(errorNumber));
}

void JDebug::dumpError(const char* format, ...)
{
    if (!errorOn())
        return;
    va_list args;
    va_start(args, format);
    write(stderr, LOG_ERR, format, args);
    va_end(args);
}

void JDebug::dumpErrorTime()
{
    if (errorOn())
        writeTimePrefix(&JDebug::dumpError);
}

void JDebug::dumpErrorError(int errorNumber)
{
    if (errorOn())
        dumpError("%s\n", std::strerror(errorNumber));
}

} // namespace JSTD
