/*
 * Spawns a program, collects its two output streams and reaps it, all on the calling thread. Once
 * start has set up the pipes and the pidfd, pump does the polling: it appends to m_outText and
 * m_errText and sets m_ended when the child is reaped. The waits, and through them kill and the
 * destructor, loop over pump, so output is still read while they wait and a full pipe does not
 * hold the child up. The plain getters tell only what the last pump saw.
 */
#include "platform/testsupport/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace TestSupport
{

namespace child_process
{

// Everything the child wrote so far, without waiting.
void drain(int fd, std::string& text)
{
    char buffer[4096];
    for (;;)
    {
        // The pipe is blocking, so a read without this poll could hang on a silent child. POLLHUP
        // counts too: with the writers gone, read hands over what is left, then answers 0 and ends
        // the loop.
        pollfd one{fd, POLLIN, 0};
        if (poll(&one, 1, 0) <= 0 || !(one.revents & (POLLIN | POLLHUP)))
            return;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

constexpr int kKillLimitMs = 20000;

} // namespace child_process
using child_process::drain;
using child_process::kKillLimitMs;

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_ended)
        (void)kill(kKillLimitMs);
    for (int fd : {m_out, m_err, m_pidfd})
        if (fd >= 0)
            close(fd);
}

bool ChildProcess::start(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, int extraFd)
{
    if (arguments.empty() || m_pid > 0)
        return false;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (pipe2(err, O_CLOEXEC) != 0)
    {
        close(out[0]);
        close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose close-on-exec, so they survive into the program while the
    // pipes' own descriptors close.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held these write ends, the pipes could never report their end.
    close(out[1]);
    close(err[1]);
    // Stored before the result is looked at, so the destructor closes them after a failed spawn as
    // well.
    m_out = out[0];
    m_err = err[0];
    if (spawned != 0)
    {
        m_pid = -1;
        return false;
    }
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd < 0)
    {
        // Without a pidfd no wait could be bounded: the child goes at once.
        ::kill(m_pid, SIGKILL);
        (void)waitpid(m_pid, &m_status, 0);
        // m_pid stays positive, so another start is refused, and m_ended keeps later signals off
        // the reaped pid.
        m_ended = true;
        return false;
    }
    return true;
}

bool ChildProcess::exitedNormally() const
{
    return m_ended && WIFEXITED(m_status);
}

int ChildProcess::exitCode() const
{
    return exitedNormally() ? WEXITSTATUS(m_status) : -1;
}

std::string ChildProcess::how() const
{
    if (!m_ended)
        return "still running";
    if (WIFSIGNALED(m_status))
        return "killed by signal " + std::to_string(WTERMSIG(m_status));
    return "exit code " + std::to_string(WEXITSTATUS(m_status));
}

void ChildProcess::signal(int number) const
{
    // Once the child is reaped, its pid may belong to another process.
    if (m_pid > 0 && !m_ended)
        ::kill(m_pid, number);
}

bool ChildProcess::kill(int ms)
{
    signal(SIGKILL);
    return waitForEnd(ms);
}

void ChildProcess::pump(int ms, int alsoFd)
{
    if (m_out < 0)
        return;
    // poll skips negative descriptors, which drops a reaped child and an absent alsoFd. alsoFd
    // only wakes the poll; its data is left for the caller.
    pollfd fds[4] = {
        {m_out, POLLIN, 0}, {m_err, POLLIN, 0}, {m_ended ? -1 : m_pidfd, POLLIN, 0}, {alsoFd, POLLIN, 0}};
    if (poll(fds, 4, ms) <= 0)
        return;
    drain(m_out, m_outText);
    drain(m_err, m_errText);
    if (!m_ended && (fds[2].revents & POLLIN) && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
    {
        m_ended = true;
        // The child may have written between the first drain and its end, so the pipes are emptied
        // once more.
        drain(m_out, m_outText);
        drain(m_err, m_errText);
    }
}

bool ChildProcess::alive()
{
    pump(0);
    return m_pid > 0 && !m_ended;
}

bool ChildProcess::waitForOutput(const std::string& text, int ms)
{
    return waitUntil([&] { return m_outText.find(text) != std::string::npos; }, ms);
}

bool ChildProcess::waitForEnd(int ms)
{
    return waitUntil([&] { return m_ended; }, ms);
}

long long ChildProcess::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace TestSupport
