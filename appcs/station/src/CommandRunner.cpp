/*
 * Runs system tools as child processes without a shell and handles the files they exchange.
 * ProcessRunner::run turns a CommandLine into a process, waits for it and returns its exit status;
 * InertRunner takes the same call and runs nothing. PrivateDirectory supplies temporary files that
 * can serve as a command's input or output path, and CommandOutput reads such a file back by line
 * or whole. The CommandValue checks test hosts, shares, paths and credentials; run does not call
 * them, so a caller has to do so before building the arguments.
 */
#include "station/CommandRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ContSrv
{

namespace command_runner
{

// Where programs named without a folder are looked for, in this order; never the caller's PATH.
constexpr const char* SystemFolders[] = {"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
constexpr const char* SystemPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";

// Closes a descriptor on every way out.
struct Descriptor
{
    // -1 means there is nothing to close. A holder of an open descriptor must not be copied, since
    // both copies would close the same number.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            (void)::close(fd);
    }
};

} // namespace command_runner
using command_runner::Descriptor;
using command_runner::SystemFolders;
using command_runner::SystemPath;

std::string CommandLine::text() const
{
    // Joined by single spaces without quoting, so one argument "a b" looks the same as the two
    // arguments "a" and "b". The text cannot be split back into arguments.
    std::string out = program;
    for (const std::string& argument : arguments)
    {
        out += ' ';
        out += argument;
    }
    return out;
}

namespace CommandValue
{

namespace command_runner
{
bool hasControl(const std::string& value)
{
    for (const char c : value)
    {
        // The cast keeps bytes from 0x80 up, such as those of UTF-8 text, from counting as control
        // characters where char is signed.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}
} // namespace command_runner
using command_runner::hasControl;

bool isHost(const std::string& value)
{
    // A leading '-' could make a tool take the value for an option. The colon allowed below admits
    // IPv6 addresses such as ::1.
    if (value.empty() || value.size() > 255 || value[0] == '-')
        return false;
    for (const char c : value)
    {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == '_' || c == ':';
        if (!allowed)
            return false;
    }
    return true;
}

bool isShare(const std::string& value)
{
    // Without a slash of either kind the name stays a single path component.
    return !value.empty() && value.find_first_of("/\\") == std::string::npos && !hasControl(value);
}

bool isAbsolutePath(const std::string& value)
{
    return !value.empty() && value[0] == '/' && !hasControl(value);
}

bool isCredential(const std::string& value)
{
    // Empty passes here, unlike in the other three checks.
    return !hasControl(value);
}

} // namespace CommandValue

CommandRunner::~CommandRunner() = default;

std::string ProcessRunner::resolve(const std::string& program)
{
    if (program.empty() || program.find('\0') != std::string::npos)
        return {};
    // A name with a slash is used as it stands, even a relative one. It is not tested here, so a
    // bad one shows up only when run tries to start it.
    if (program.find('/') != std::string::npos)
        return program;
    for (const char* folder : SystemFolders)
    {
        const std::string candidate = std::string(folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

CommandStatus ProcessRunner::run(const CommandLine& line)
{
    // The early returns below hand back this untouched status; started is set only once the child
    // has been waited for.
    CommandStatus status;
    const std::string path = resolve(line.program);
    if (path.empty())
        return status;
    for (const std::string& argument : line.arguments)
    {
        // A NUL would silently cut the argument short.
        if (argument.find('\0') != std::string::npos)
            return status;
    }

    Descriptor output;
    if (!line.outputPath.empty())
    {
        // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_CLOEXEC leaves
        // the child with just the copies made by the dup2 actions below. An existing file is
        // emptied even if the spawn then fails.
        output.fd =
            ::open(line.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (output.fd < 0)
            return status;
    }

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return status;
    // Input comes from /dev/null, so a tool that asks a question gets end of file instead of
    // waiting. With no output path the child keeps the caller's output and error streams, and
    // errorsToOutput has no effect.
    bool prepared = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
    if (prepared && output.fd >= 0)
    {
        prepared = posix_spawn_file_actions_adddup2(&actions, output.fd, 1) == 0;
        if (prepared && line.errorsToOutput)
            prepared = posix_spawn_file_actions_adddup2(&actions, output.fd, 2) == 0;
    }

    std::vector<char*> argv;
    // argv[0] is the name as given, while posix_spawn gets the resolved path. The pointers lead
    // into line, which outlives the call.
    argv.push_back(const_cast<char*>(line.program.c_str()));
    for (const std::string& argument : line.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child gets these two variables and nothing else of the caller's environment. LC_ALL=C
    // keeps tool messages untranslated, so their text does not change with the user's language.
    char* envp[] = {const_cast<char*>(SystemPath), const_cast<char*>("LC_ALL=C"), nullptr};

    // The command starts with no signal blocked, whatever the calling thread blocks: a program may hold its
    // end signals in every thread but one, and a tool started from such a thread could then not be
    // interrupted. posix_spawn runs no fork handlers, so this is said here.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return status;
    }
    sigset_t none;
    sigemptyset(&none);
    // The empty mask takes effect only together with the POSIX_SPAWN_SETSIGMASK flag.
    prepared = prepared && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) == 0;

    pid_t child = -1;
    // EINVAL marks a failed preparation as not spawned, so the two destroy calls below run on
    // either path.
    const int spawned =
        prepared ? posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), envp) : EINVAL;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return status;

    int raw = 0;
    pid_t waited = -1;
    // Blocks until the child ends; a signal that interrupts the wait only restarts it.
    do
    {
        waited = ::waitpid(child, &raw, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child)
        return status;
    status.started = true;
    // A child killed by a signal reports 128 plus the signal's number, as shells do: SIGKILL, 9,
    // gives 137.
    if (WIFEXITED(raw))
        status.exitStatus = static_cast<unsigned int>(WEXITSTATUS(raw));
    else if (WIFSIGNALED(raw))
        status.exitStatus = 128u + static_cast<unsigned int>(WTERMSIG(raw));
    return status;
}

CommandStatus InertRunner::run(const CommandLine&)
{
    return CommandStatus{};
}

// ---------------------------------------------------------------------------------------------

PrivateDirectory::~PrivateDirectory()
{
    removeAll();
}

bool PrivateDirectory::create()
{
    // Later calls keep the first directory, so makeFile can call this each time.
    if (!m_path.empty())
        return true;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && base[0] == '/') ? base : "/tmp";
    pattern += "/tarnlow-station.XXXXXX";
    // mkdtemp writes the final name over the six X's, so it needs a writable copy with its own
    // terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the directory 0700 whatever the process's mask.
    if (::mkdtemp(name.data()) == nullptr)
        return false;
    m_path = name.data();
    return true;
}

bool PrivateDirectory::makeFile(std::string& name)
{
    name.clear();
    if (!create())
        return false;
    std::string pattern = m_path + "/XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp creates the file 0600 and opens it exclusively.
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0)
        return false;
    (void)::close(fd);
    name = buffer.data();
    // Listed so that removeAll deletes it.
    m_files.push_back(name);
    return true;
}

bool PrivateDirectory::writeFile(const std::string& contents, std::string& name)
{
    if (!makeFile(name))
        return false;
    Descriptor file;
    file.fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    bool written = file.fd >= 0;
    std::size_t done = 0;
    while (written && done < contents.size())
    {
        const ssize_t n = ::write(file.fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure too, or the loop could repeat forever. After a
        // short write the next round carries on from done.
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    if (written)
    {
        // close can report an error that write did not show, so its result counts. Setting fd to
        // -1 keeps Descriptor from closing the number again.
        written = ::close(file.fd) == 0;
        file.fd = -1;
    }
    if (!written)
    {
        (void)::unlink(name.c_str());
        // makeFile has just put this name last, so pop_back drops the right one.
        m_files.pop_back();
        name.clear();
    }
    return written;
}

void PrivateDirectory::removeAll()
{
    // Files go first because rmdir removes only an empty directory. Clearing m_path lets create
    // make a new one later.
    for (const std::string& file : m_files)
        (void)::unlink(file.c_str());
    m_files.clear();
    if (!m_path.empty())
        (void)::rmdir(m_path.c_str());
    m_path.clear();
}

// ---------------------------------------------------------------------------------------------

CommandOutput::CommandOutput(const std::string& path) : m_buffer(4096)
{
    if (!path.empty())
        m_fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

CommandOutput::~CommandOutput()
{
    if (m_fd >= 0)
        (void)::close(m_fd);
}

bool CommandOutput::fill()
{
    if (m_eof || m_fd < 0)
        return false;
    // Unread bytes lie between m_begin and m_end. When none are left both go back to 0, which
    // gives read the whole buffer.
    if (m_begin == m_end)
        m_begin = m_end = 0;
    if (m_end == m_buffer.size())
    {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    ssize_t n = -1;
    do
    {
        n = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
    {
        // A read error ends the input for good, just as end of file does, and the caller cannot
        // tell the two apart.
        m_eof = true;
        return false;
    }
    m_end += static_cast<std::size_t>(n);
    return true;
}

bool CommandOutput::getLine(std::string& line, std::size_t maxChars)
{
    line.clear();
    if (m_fd < 0 || maxChars == 0)
        return false;
    // The line keeps its newline, and one longer than maxChars comes in parts: with maxChars 4,
    // "abcdef" and a newline give "abcd", then "ef" with the newline. A last line without a
    // newline is returned too.
    while (line.size() < maxChars)
    {
        if (m_begin == m_end && !fill())
            break;
        const char c = m_buffer[m_begin++];
        line += c;
        if (c == '\n')
            break;
    }
    return !line.empty();
}

std::string CommandOutput::readAll()
{
    std::string out;
    // Starts where getLine stopped, with the bytes still in the buffer, and sets no limit on the
    // size.
    while (m_begin < m_end || fill())
    {
        out.append(m_buffer.data() + m_begin, m_end - m_begin);
        m_begin = m_end;
    }
    return out;
}

} // namespace ContSrv
