#pragma once
// A program a test starts as a child process: started with posix_spawn (never a fork of the test program,
// whose threads a fork would leave half-copied in the child: under the thread sanitizer its runtime can
// hang there), its standard output and error read through pipes and its end seen through a pidfd, so that
// every wait is a poll with a bound. One thread at a time.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/testsupport_export.h"

namespace TestSupport
{

class TESTSUPPORT_EXPORT ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is killed and waited for (within a bound).
    ~ChildProcess();

    // Starts the program (the first argument; found on PATH unless named with a folder) with exactly the
    // environment given ("NAME=value" entries). `extraFd`, when given, becomes the child's descriptor 3.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               int extraFd = -1);

    pid_t pid() const { return m_pid; }
    const std::string& out() const { return m_outText; }
    const std::string& err() const { return m_errText; }
    bool ended() const { return m_ended; }
    bool exitedNormally() const;
    // The exit code; -1 while running or when a signal ended it.
    int exitCode() const;
    // How it ended, in words ("exit code 1", "killed by signal 9", "still running").
    std::string how() const;
    void signal(int number) const;
    // Sends SIGKILL and waits up to `ms` for the end; false when it did not come.
    bool kill(int ms);

    // Reads what the child wrote, waiting up to `ms` for something to happen (or for `alsoFd`, when given,
    // to become readable); notes its end.
    void pump(int ms, int alsoFd = -1);
    bool alive();
    // Until the condition holds, the child ends or the time is up; answers the condition.
    template <class Condition> bool waitUntil(Condition condition, int ms);
    bool waitForOutput(const std::string& text, int ms);
    bool waitForEnd(int ms);

private:
    // Milliseconds of a steady clock.
    static long long now();

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_out = -1;
    int m_err = -1;
    int m_status = 0;
    bool m_ended = false;
    std::string m_outText;
    std::string m_errText;
};

template <class Condition> bool ChildProcess::waitUntil(Condition condition, int ms)
{
    const long long deadline = now() + ms;
    while (!condition())
    {
        const long long left = deadline - now();
        if (left <= 0 || m_ended || m_pid <= 0)
            return condition();
        pump(static_cast<int>(left < 100 ? left : 100));
    }
    return true;
}

} // namespace TestSupport
