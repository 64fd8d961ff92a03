#include "station/ShellCommand.h"

#include <utility>

#include "jstd/JDebug.h"

namespace ContSrv
{

ShellCommand::ShellCommand(CommandRunner& runner, CommandLine command)
    : m_runner(runner), m_command(std::move(command))
{
}

ShellCommand::~ShellCommand()
{
    // The reader first: its descriptor is on a file of the directory that goes next.
    m_resultFile.reset();
    m_directory.removeAll();
}

CommandOutput* ShellCommand::execute(bool redirect, bool withErrors)
{
    if (m_executed)
        return m_resultFile.get();

    CommandLine line = m_command;
    if (redirect)
    {
        // Without a file of its own the output is not redirected at all: a name that is not a fresh
        // file of the private directory is never written to, read or removed.
        if (getTemporaryFileName(m_temporaryFileName))
            addRedirect(line, m_temporaryFileName, withErrors);
    }
    execute(line);
    if (!m_temporaryFileName.empty())
        m_resultFile = openResultFile(m_temporaryFileName);
    m_executed = true;
    return m_resultFile.get();
}

bool ShellCommand::addPrivateFile(const std::string& contents, std::string& path)
{
    return m_directory.writeFile(contents, path);
}

void ShellCommand::sanitizeQuotedStr(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    text.clear();
    for (const char c : out)
    {
        if (c == '"')
            text += '\\';
        text += c;
    }
}

bool ShellCommand::getTemporaryFileName(std::string& name)
{
    return m_directory.makeFile(name);
}

void ShellCommand::addRedirect(CommandLine& line, const std::string& name, bool withErrors)
{
    line.outputPath = name;
    line.errorsToOutput = withErrors;
}

void ShellCommand::addRetrun(std::string& line)
{
    line += '\n';
}

void ShellCommand::execute(const CommandLine& line)
{
    std::string traced = "ContSrv::ShellCommand: " + line.text();
    addRetrun(traced);
    JSTD::JDebug::dumpTrace("%s", traced.c_str());
    const CommandStatus status = m_runner.run(line);
    m_started = status.started;
    m_result = status.exitStatus & 0xFFu;
}

std::unique_ptr<CommandOutput> ShellCommand::openResultFile(const std::string& name)
{
    auto file = std::make_unique<CommandOutput>(name);
    if (!file->isOpen())
        return nullptr;
    return file;
}

} // namespace ContSrv
