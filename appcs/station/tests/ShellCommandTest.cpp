// Commands of the station's services: one run per command, output through a private file that goes
// with the command, the real runner's argument vectors, the line reader, the quoting helper.
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "station/ShellCommand.h"

namespace shell_command_test
{

using namespace ContSrv;
using namespace StationTest;

namespace
{

// lstat looks at the name itself, so a symbolic link counts as existing even when its target is
// gone. A failing lstat reads as "not there".
bool exists(const std::string& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

TEST(ShellCommand, RunsOnceAndItsOutputFileAndDirectoryGoWithIt)
{
    FakeRunner runner;
    runner.script("/bin/df", Answer{0, "first\nsecond\n"});
    std::string outputPath;
    {
        ShellCommand command(runner, CommandLine{"/bin/df", {"/media/usb1"}, {}, false});
        CommandOutput* output = command.execute(true, true);
        ASSERT_NE(output, nullptr);
        // The second call must hand back the same object without running the tool again, which the
        // single recorded call below confirms.
        EXPECT_EQ(command.execute(true, true), output);
        ASSERT_EQ(runner.recorded().size(), 1u);
        const Call call = runner.recorded()[0];
        EXPECT_EQ(call.argv, (std::vector<std::string>{"/bin/df", "/media/usb1"}));
        EXPECT_TRUE(call.line.errorsToOutput);
        // The path is copied out of the block because the command, and with it the file, is gone
        // by the time the last two checks need it.
        outputPath = call.line.outputPath;
        const std::string directory = outputPath.substr(0, outputPath.rfind('/'));
        struct stat status
        {
        };
        ASSERT_EQ(::stat(directory.c_str(), &status), 0);
        // The mask drops the file type bits, leaving 0700: the owner alone may enter the folder
        // that holds the output.
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        std::string line;
        EXPECT_TRUE(output->getLine(line, 255));
        EXPECT_EQ(line, "first\n");
        EXPECT_TRUE(output->getLine(line, 255));
        EXPECT_EQ(line, "second\n");
        EXPECT_FALSE(output->getLine(line, 255));
        EXPECT_TRUE(command.wasStarted());
        EXPECT_EQ(command.getCommandResult(), 0u);
        // Reading to the end does not remove the file. It lasts as long as the command object,
        // whose destruction at the end of this block takes the file and then leaves no folder
        // either.
        EXPECT_TRUE(exists(outputPath));
    }
    EXPECT_FALSE(exists(outputPath));
    EXPECT_FALSE(exists(outputPath.substr(0, outputPath.rfind('/'))));
}

TEST(ShellCommand, WithoutAPrivateDirectoryTheOutputIsNotRedirectedAndNothingIsRemoved)
{
    FakeRunner runner;
    // A TMPDIR that does not exist makes creating the private folder fail. It is set before the
    // command is built, so the command cannot have made its folder earlier.
    ScopedVariable tmp("TMPDIR", "/nonexistent-tarnlow-folder");
    ShellCommand command(runner, CommandLine{"/bin/df", {"/x"}, {}, false});
    // The name starts non-empty so that the check for an empty one proves the failing call cleared
    // it.
    std::string name = "untouched";
    EXPECT_FALSE(command.getTemporaryFileName(name));
    EXPECT_TRUE(name.empty());
    // The tool still runs, as the recorded call shows, but with an empty output path. Null
    // therefore means "no output to read" here, not "not run".
    EXPECT_EQ(command.execute(true, false), nullptr);
    ASSERT_EQ(runner.recorded().size(), 1u);
    EXPECT_TRUE(runner.recorded()[0].line.outputPath.empty());
}

TEST(ShellCommand, APrivateFileIsOnlyReadableByTheOwnerAndGoesWithTheCommand)
{
    FakeRunner runner;
    std::string path;
    {
        ShellCommand command(runner, CommandLine{"/bin/true", {}, {}, false});
        ASSERT_TRUE(command.addPrivateFile("password=s3cret\n", path));
        command.addArgument("credentials=" + path);
        (void)command.execute(false, false);
        // The contents and mode come from the runner's record of the call, since the file itself
        // goes away with the command. The path must be the one addPrivateFile returned, because
        // that is the key of the record.
        const Call call = runner.recorded().at(0);
        ASSERT_EQ(call.privateFiles.count(path), 1u);
        EXPECT_EQ(call.privateFiles.at(path).contents, "password=s3cret\n");
        EXPECT_EQ(call.privateFiles.at(path).mode, 0600u);
    }
    EXPECT_FALSE(exists(path));
}

TEST(ShellCommand, ANotStartedCommandHasAFailingResult)
{
    FakeRunner runner;
    // The last field says that the tool did not start, while its exit status is 0. The result must
    // still be a failure, so it cannot be taken from the exit status alone.
    runner.script("/sbin/nothing", Answer{0, "", false});
    ShellCommand command(runner, CommandLine{"/sbin/nothing", {}, {}, false});
    (void)command.execute(false, false);
    EXPECT_FALSE(command.wasStarted());
    EXPECT_NE(command.getCommandResult(), 0u);

    InertRunner inert;
    ShellCommand inertCommand(inert, CommandLine{"/bin/true", {}, {}, false});
    // With the inert runner the caller still gets an output object, so a non-null return is no
    // proof that a tool ran; wasStarted and the result 127 tell that.
    EXPECT_NE(inertCommand.execute(true, false), nullptr);
    EXPECT_FALSE(inertCommand.wasStarted());
    EXPECT_EQ(inertCommand.getCommandResult(), 127u);
}

TEST(ShellCommand, SanitizeQuotedStrEscapesOnlyBackslashAndDoubleQuote)
{
    struct Row
    {
        const char* in;
        const char* out;
    };
    // Each special character of the input is escaped once. The fourth row, a backslash and a
    // quote, grows from two characters to four; escaping quotes first and backslashes in a second
    // pass would double the backslashes just added.
    const Row rows[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"\\\"", "\\\\\\\""},
        {"$(x) `y` ; 'z'", "$(x) `y` ; 'z'"},
        {"", ""},
    };
    for (const Row& row : rows)
    {
        std::string text = row.in;
        ShellCommand::sanitizeQuotedStr(text);
        EXPECT_EQ(text, row.out) << row.in;
    }
}

// The real runner: every value is one argument, nothing is expanded, and the exit status comes back.
TEST(ProcessRunner, ValuesReachTheProgramAsSingleUnexpandedArguments)
{
    ProcessRunner runner;
    const std::vector<std::string> hostile = {
        "$(touch /tmp/tarnlow-never)", "`id`", "a;b", "\"q\"", "line\nfeed", "-n", "* ?", "$HOME"};
    // printf repeats its format until the arguments run out, so each value comes back in its own
    // pair of brackets. A value that was split, expanded or dropped would change the brackets or
    // the text between them.
    CommandLine line{"printf", {"[%s]"}, {}, false};
    line.arguments.insert(line.arguments.end(), hostile.begin(), hostile.end());
    ShellCommand command(runner, line);
    CommandOutput* output = command.execute(true, false);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(command.wasStarted());
    EXPECT_EQ(command.getCommandResult(), 0u);
    std::string expected;
    for (const std::string& value : hostile)
        expected += "[" + value + "]";
    EXPECT_EQ(output->readAll(), expected);
    // The first value would have created this file had a shell expanded it.
    EXPECT_FALSE(exists("/tmp/tarnlow-never"));
}

TEST(ProcessRunner, ExitStatusAndProgramsThatCannotStart)
{
    ProcessRunner runner;
    EXPECT_EQ(runner.run(CommandLine{"false", {}, {}, false}).exitStatus, 1u);
    EXPECT_TRUE(runner.run(CommandLine{"true", {}, {}, false}).started);
    // Looked up in the system folders only, never relative to the current folder.
    EXPECT_FALSE(runner.run(CommandLine{"tarnlow-no-such-tool", {}, {}, false}).started);
    EXPECT_FALSE(runner.run(CommandLine{"/nonexistent/tool", {}, {}, false}).started);
    // The explicit length keeps the zero byte inside the string. An argument vector ends each
    // string at its first zero, so the tool would see just "a"; the runner refuses to start
    // instead.
    EXPECT_FALSE(runner.run(CommandLine{"printf", {std::string("a\0b", 3)}, {}, false}).started);
    // A tool ended by a signal is no success.
    const CommandStatus killed = runner.run(CommandLine{"sh", {"-c", "kill -TERM $$"}, {}, false});
    EXPECT_TRUE(killed.started);
    // $$ is the shell's own process, so it ends itself by SIGTERM, number 15. The runner reports
    // that in the shell's manner as 128 + 15 = 143.
    EXPECT_EQ(killed.exitStatus, 128u + 15u);
}

// A thread that holds signals (the standalone program holds its end signals in every thread but the GUI
// thread) starts a tool that can still be interrupted: the tool begins with no signal blocked.
TEST(ProcessRunner, AToolStartedFromAThreadThatBlocksSignalsBlocksNone)
{
    sigset_t held;
    sigemptyset(&held);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&held, number);
    sigset_t former;
    // A child process inherits the signal mask of the thread that starts it, and exec keeps it, so
    // the runner has to clear it for the tool.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &held, &former), 0);
    ProcessRunner runner;
    ShellCommand command(
        runner, CommandLine{"sed", {"-n", "s/^SigBlk:[[:space:]]*//p", "/proc/self/status"}, {}, false});
    CommandOutput* output = command.execute(true, false);
    // The mask goes back before the assertions, because a failing ASSERT returns from the test at
    // once and would leave this thread with the signals blocked.
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    ASSERT_NE(output, nullptr);
    // The mask is printed in hexadecimal, one bit per signal, with signal n at bit n - 1. Had the
    // tool inherited the four held signals 1, 2, 3 and 15, the line would end in 4007.
    EXPECT_EQ(output->readAll(), "0000000000000000\n");
    // A tool ended by SIGTERM from such a thread is ended, not left running.
    const CommandStatus killed = [&]
    {
        pthread_sigmask(SIG_BLOCK, &held, nullptr);
        const CommandStatus status =
            runner.run(CommandLine{"sh", {"-c", "kill -TERM $$; sleep 5"}, {}, false});
        pthread_sigmask(SIG_SETMASK, &former, nullptr);
        return status;
    }();
    // With SIGTERM still blocked the signal would stay pending, the shell would go on to its
    // five-second sleep, and the exit status would be 0 instead of 143.
    EXPECT_EQ(killed.exitStatus, 128u + 15u);
}

TEST(CommandOutput, LinesAreCutAtTheLimitAndTheLastLineNeedsNoLineFeed)
{
    PrivateDirectory directory;
    std::string path;
    ASSERT_TRUE(directory.writeFile(std::string(300, 'x') + "\nend", path));
    CommandOutput output(path);
    std::string line;
    ASSERT_TRUE(output.getLine(line, 255));
    EXPECT_EQ(line, std::string(255, 'x'));
    ASSERT_TRUE(output.getLine(line, 255));
    // The limit cuts a long line without losing anything: 300 - 255 = 45 characters are left for
    // the next call, which also brings the line feed.
    EXPECT_EQ(line, std::string(45, 'x') + "\n");
    ASSERT_TRUE(output.getLine(line, 255));
    EXPECT_EQ(line, "end");
    EXPECT_FALSE(output.getLine(line, 255));

    // A missing file still gives a usable object: it reports that it is not open and yields no
    // lines.
    CommandOutput missing(directory.path() + "/none");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.getLine(line, 255));
}

} // namespace shell_command_test
