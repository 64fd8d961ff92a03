#pragma once
// How the station server's instrument-side services start system tools.
//
// Every tool (mount, umount, df, the formatters, the share listing) is started through one
// ContSrv::CommandRunner: a program and its argument vector in, whether it started and its exit
// status out. No command line is ever handed to a shell, so no value a client sends can become
// shell syntax: each value is one argument, exactly as given. A tool's output goes by file
// descriptor into a file that the caller names (CommandLine::outputPath), in a private directory
// of its own (ContSrv::PrivateDirectory, mode 0700); secrets reach a tool only through a 0600 file
// in such a directory, never through an argument.
//
// Runners:
// - ProcessRunner starts the program with posix_spawn, stdin from /dev/null, a fixed environment
//   (PATH of the system folders, LC_ALL=C so that the tools' messages are the ones the parsers
//   expect) and waits for it. A program name without "/" is looked up in the system folders only.
// - InertRunner starts nothing and answers every command as not started: the station server that
//   the editor builds runs no tool of the instrument's system.
// Tests inject a runner of their own that records the vectors and plays scripted output.
//
// Threads: run() may be called from any thread; the runners here keep no state. A runner is
// borrowed by the objects that use it and must outlive them.
#include <cstddef>
#include <string>
#include <vector>

#include "appcs/krvappcs_export.h"

namespace ContSrv
{

// One command: the program, its arguments (without the program name) and where its output goes.
struct KRVAPPCS_EXPORT CommandLine
{
    std::string program;
    std::vector<std::string> arguments;
    // Empty: the output goes where the process's own goes. Otherwise the file is created or
    // truncated (never through a symbolic link) and receives the tool's standard output.
    std::string outputPath;
    // The standard error goes into the output file too.
    bool errorsToOutput = false;

    // The program and its arguments, separated by blanks, for traces. Never carries a secret,
    // because no secret is ever an argument.
    std::string text() const;
};

// What became of a command.
struct CommandStatus
{
    // False when the program could not be started (not found, not allowed, no runner).
    bool started = false;
    // The tool's exit status (0 to 255); a tool ended by a signal gives 128 + the signal number,
    // one that never started 127.
    unsigned int exitStatus = 127;
};

class KRVAPPCS_EXPORT CommandRunner
{
public:
    virtual ~CommandRunner();
    virtual CommandStatus run(const CommandLine& line) = 0;
    // Whether this runner starts anything at all (false for the inert runner).
    virtual bool startsCommands() const { return true; }
};

class KRVAPPCS_EXPORT ProcessRunner : public CommandRunner
{
public:
    CommandStatus run(const CommandLine& line) override;
    // The full path of a program: itself when it holds a "/", else the first executable of that
    // name in the system folders; empty when there is none.
    static std::string resolve(const std::string& program);
};

class KRVAPPCS_EXPORT InertRunner : public CommandRunner
{
public:
    CommandStatus run(const CommandLine& line) override;
    bool startsCommands() const override { return false; }
};

// What a value must look like before it may become an argument of a tool. Every value is one
// argument whatever it holds; these checks refuse what could not be a host, a share or a path at all,
// and what would break a line of a credentials file.
namespace CommandValue
{
// A host name or address: letters, digits, ".", "-", "_", ":", at most 255 characters, not
// beginning with "-".
KRVAPPCS_EXPORT bool isHost(const std::string& value);
// A share name: not empty, no "/", "\\" or control character.
KRVAPPCS_EXPORT bool isShare(const std::string& value);
// An absolute path: begins with "/", no control character.
KRVAPPCS_EXPORT bool isAbsolutePath(const std::string& value);
// A user name or password for one line of a credentials file: no control character.
KRVAPPCS_EXPORT bool isCredential(const std::string& value);
} // namespace CommandValue

// A private temporary directory (mkdtemp, mode 0700) for the output and credential files of one
// command. Files made in it are removed with it when the object goes. One thread at a time.
class KRVAPPCS_EXPORT PrivateDirectory
{
public:
    PrivateDirectory() = default;
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    // Makes the directory on first use, under $TMPDIR or /tmp. False when it cannot be made.
    bool create();
    const std::string& path() const { return m_path; }
    // Makes a new empty file (mode 0600) in the directory; its path goes to `name`. False, with
    // `name` left empty, when the directory or the file cannot be made.
    bool makeFile(std::string& name);
    // Makes a new file (mode 0600) holding `contents`, written whole; false (nothing left behind,
    // `name` empty) on any failure.
    bool writeFile(const std::string& contents, std::string& name);
    // Removes every file made here and the directory itself; later calls do nothing.
    void removeAll();

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// Reads a command's output file line by line (the content service's text file reads nothing).
class KRVAPPCS_EXPORT CommandOutput
{
public:
    explicit CommandOutput(const std::string& path);
    ~CommandOutput();
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The next line with its line feed, cut after `maxChars` characters (the rest of a longer line
    // comes with the next call), like fgets with a buffer of maxChars + 1. False at the end of the
    // output, or when the file is not open or cannot be read.
    bool getLine(std::string& line, std::size_t maxChars);
    // The whole rest of the output.
    std::string readAll();

private:
    bool fill();

    int m_fd = -1;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

} // namespace ContSrv
