#pragma once
// ContSrv::ShellCommand: one system tool run for the station server's instrument-side services.
//
// The command is a program with its argument vector (ContSrv::CommandLine), started through the
// runner it is given, never through a shell. It runs at most once. When its output is wanted, the
// output goes into a file of the command's own private directory (mode 0700) and is handed back as
// a line reader; a secret the tool needs goes into a 0600 file there (addPrivateFile). Everything
// the command made on the disk goes when the command object goes.
//
// Ownership: the object owns its output reader and its private directory; the runner is borrowed.
// Threads: one thread at a time. Failures: the command reports nothing itself; the caller reads
// wasStarted() and getCommandResult().
#include <memory>
#include <string>

#include "appcs/krvappcs_export.h"
#include "station/CommandRunner.h"

namespace ContSrv
{

class KRVAPPCS_EXPORT ShellCommand
{
public:
    ShellCommand(CommandRunner& runner, CommandLine command);
    virtual ~ShellCommand();
    ShellCommand(const ShellCommand&) = delete;
    ShellCommand& operator=(const ShellCommand&) = delete;

    // Runs the command unless it ran before, with its standard output (and, withErrors, its
    // standard error) in a private file when redirect is set. Answers the output reader, or null
    // without redirect or when the output file could not be made or opened (the command then runs
    // with its output where the process's own goes). A second call answers the first call's reader.
    CommandOutput* execute(bool redirect, bool withErrors);
    // The exit status, 8 bits; 127 when the program could not be started.
    unsigned int getCommandResult() const { return m_result; }
    bool wasStarted() const { return m_started; }
    bool isExecuted() const { return m_executed; }
    const CommandLine& getCommand() const { return m_command; }
    // Appends an argument; only before the command runs.
    void addArgument(const std::string& argument) { m_command.arguments.push_back(argument); }

    // Writes `contents` into a new 0600 file of the private directory, for a tool that reads its
    // secrets from a file; `path` receives the file's path. The file goes with the command. False
    // (and `path` empty) when the file could not be made.
    bool addPrivateFile(const std::string& contents, std::string& path);

    // Prepares a value for use between double quotation marks: a backslash before every backslash,
    // then before every double quotation mark. Nothing else changes.
    static void sanitizeQuotedStr(std::string& text);

    // Building blocks of execute, also usable alone.
    // Makes a new, empty temporary file in the private directory; `name` stays empty on failure.
    bool getTemporaryFileName(std::string& name);
    // Sends the command's output to the file `name` (and its errors too, withErrors).
    static void addRedirect(CommandLine& line, const std::string& name, bool withErrors);
    // Appends a line feed (the end of a traced command line).
    static void addRetrun(std::string& line);
    // Runs the line through the runner and keeps its exit status.
    void execute(const CommandLine& line);
    // A new reader of the file; null when it does not open.
    std::unique_ptr<CommandOutput> openResultFile(const std::string& name);

private:
    CommandRunner& m_runner;
    CommandLine m_command;
    unsigned int m_result = 127;
    bool m_started = false;
    bool m_executed = false;
    std::unique_ptr<CommandOutput> m_resultFile;
    std::string m_temporaryFileName;
    PrivateDirectory m_directory;
};

} // namespace ContSrv
