/*
 * Checks the error and trace reports of JSTD::JDebug: the stream they reach, the switches that
 * silence them, the time prefix, the system error text and the way into the system log. Cases that
 * depend on environment variables run in EXPECT_EXIT children, which hand back the mode as an exit
 * status and the text through their standard error. The other cases run in the test process, where
 * a fixture first sets the destination and both modes by hand. Fake clock and log functions talk
 * to the tests through the globals gFakeNow and gLog, so teardown has to take them out again.
 */
#include "jstd/JDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <syslog.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jstd/WallClock.h"

namespace j_debug_test
{

using JSTD::JDebug;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// The switches are settled once per process, so every case that depends on the environment runs in a fresh
// process: the threadsafe death-test style re-executes the test binary for the statement.
void useFreshProcess()
{
    // Google Test puts its flags back after each test, so each death test has to call this itself
    // before its first EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

void applyVariable(const char* name, const char* value)
{
    // Null removes the variable, which is not the same as an empty text: the table below expects
    // an unset variable to mean on and "" to mean off.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// The death test sees what the child writes on its standard error. These keep only one of the child's streams
// there, so that a test also shows which stream a report went to.
void keepOnlyStderr()
{
    const int null = open("/dev/null", O_WRONLY);
    // Descriptor 1 now discards what it gets while descriptor 2 still leads to the capture, so
    // text that the death test finds was written to standard error.
    dup2(null, STDOUT_FILENO);
    close(null);
}

void keepOnlyStdout()
{
    // The way to the capture has to be duplicated before descriptor 2 is overwritten below, or
    // nothing in the child would lead to it any more.
    const int captured = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    // From here on text written to standard output arrives in the capture, and the next call sends
    // standard error to /dev/null.
    dup2(captured, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(captured);
    close(null);
}

::testing::Matcher<const std::string&> shownWhen(bool on, const char* text)
{
    // HasSubstr and Not(HasSubstr) have different types, so a conditional expression could not
    // choose between them. Each return converts to the common Matcher type instead.
    if (on)
        return HasSubstr(text);
    return Not(HasSubstr(text));
}

// One row serves both the error and the trace switch; the tests add the variable's name
// themselves.
struct SwitchCase
{
    const char* name;
    const char* value; // null: the variable is unset
    bool on;
};

// Google Test finds this by argument lookup when it prints a parameter. Without it a row would
// appear as raw bytes, pointer values included.
void PrintTo(const SwitchCase& row, std::ostream* out)
{
    *out << row.name;
}

// Only the unset variable and the exact text "1" count as on. "1 " and "11" would pass for on if
// just the first character were compared, and "yes" if any non-empty text were enough.
const SwitchCase kSwitchCases[] = {
    {"Unset", nullptr, true},      {"One", "1", true},      {"Zero", "0", false},  {"Empty", "", false},
    {"OneWithSpace", "1 ", false}, {"Eleven", "11", false}, {"Yes", "yes", false},
};

// Google Test accepts only letters, digits and underscores in these names and needs them to be
// unique, hence a separate name such as OneWithSpace beside the value "1 ".
std::string caseName(const ::testing::TestParamInfo<SwitchCase>& info)
{
    return info.param.name;
}

class ErrorSwitchDeathTest : public ::testing::TestWithParam<SwitchCase>
{
};

// The report comes before getErrorMode, so the variable is what decides whether it is written. The
// exit status then carries the flag out of the child, 3 for on and 4 for off. For "11" the test
// expects status 4 and no "report 42" in the capture.
TEST_P(ErrorSwitchDeathTest, ReportOnStderrOnlyWhenVariableUnsetOrExactlyOne)
{
    useFreshProcess();
    const SwitchCase& row = GetParam();
    // The statement runs in the child, so nothing it changes, neither variables nor descriptors,
    // reaches the test process. The assertion sees only the exit status and the captured text.
    EXPECT_EXIT(
        {
            applyVariable("JSTD_ERROR", row.value);
            keepOnlyStderr();
            JDebug::dumpError("report %d\n", 42);
            std::exit(JDebug::getErrorMode() ? 3 : 4);
        },
        ExitedWithCode(row.on ? 3 : 4), shownWhen(row.on, "report 42\n"));
}

INSTANTIATE_TEST_SUITE_P(Values, ErrorSwitchDeathTest, ::testing::ValuesIn(kSwitchCases), caseName);

class TraceSwitchDeathTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(TraceSwitchDeathTest, TraceOnStdoutOnlyWhenVariableUnsetOrExactlyOne)
{
    useFreshProcess();
    const SwitchCase& row = GetParam();
    // std::exit flushes the C streams, so trace text still buffered for the redirected standard
    // output reaches the capture before the child ends.
    EXPECT_EXIT(
        {
            applyVariable("JSTD_TRACE", row.value);
            keepOnlyStdout();
            JDebug::dumpTrace("trace %s\n", "line");
            std::exit(JDebug::getTraceMode() ? 3 : 4);
        },
        ExitedWithCode(row.on ? 3 : 4), shownWhen(row.on, "trace line\n"));
}

INSTANTIATE_TEST_SUITE_P(Values, TraceSwitchDeathTest, ::testing::ValuesIn(kSwitchCases), caseName);

// Each half sends one report while only the opposite stream is captured. The variables are unset
// first, which the switch table expects to mean on, so the text is missing because of the stream
// and not because of a switch.
TEST(JDebugDeathTest, ErrorsDoNotGoToStdoutAndTraceDoesNotGoToStderr)
{
    useFreshProcess();
    EXPECT_EXIT(
        {
            unsetenv("JSTD_ERROR");
            unsetenv("JSTD_TRACE");
            keepOnlyStdout();
            JDebug::dumpError("error text\n");
            std::exit(0);
        },
        ExitedWithCode(0), Not(HasSubstr("error text")));
    EXPECT_EXIT(
        {
            unsetenv("JSTD_ERROR");
            unsetenv("JSTD_TRACE");
            keepOnlyStderr();
            JDebug::dumpTrace("trace text\n");
            std::exit(0);
        },
        ExitedWithCode(0), Not(HasSubstr("trace text")));
}

// The variable asks for reports, but the setter has already settled the mode. If the first report
// still consulted the variable, the text would appear and the status would be 3 instead of 4.
TEST(JDebugDeathTest, SetErrorModeFalseBeforeFirstReportIgnoresTheVariable)
{
    useFreshProcess();
    EXPECT_EXIT(
        {
            setenv("JSTD_ERROR", "1", 1);
            keepOnlyStderr();
            JDebug::setErrorMode(false);
            JDebug::dumpError("must not appear\n");
            std::exit(JDebug::getErrorMode() ? 3 : 4);
        },
        ExitedWithCode(4), Not(HasSubstr("must not appear")));
}

// The same rule for the trace switch, with standard output as the captured stream.
TEST(JDebugDeathTest, SetTraceModeFalseBeforeFirstTraceIgnoresTheVariable)
{
    useFreshProcess();
    EXPECT_EXIT(
        {
            setenv("JSTD_TRACE", "1", 1);
            keepOnlyStdout();
            JDebug::setTraceMode(false);
            JDebug::dumpTrace("must not appear\n");
            std::exit(JDebug::getTraceMode() ? 3 : 4);
        },
        ExitedWithCode(4), Not(HasSubstr("must not appear")));
}

// The first report fixes the switch for the rest of the process. Both directions are tried,
// because a switch that was read again could go wrong in either one: from 1 to 0 "second" must
// still appear, and from 0 to 1 it must stay hidden.
TEST(JDebugDeathTest, ChangingTheVariableAfterTheFirstReportHasNoEffect)
{
    useFreshProcess();
    EXPECT_EXIT(
        {
            setenv("JSTD_ERROR", "1", 1);
            keepOnlyStderr();
            JDebug::dumpError("first\n");
            setenv("JSTD_ERROR", "0", 1);
            JDebug::dumpError("second\n");
            std::exit(0);
        },
        ExitedWithCode(0), HasSubstr("first\nsecond\n"));
    // A new child is needed here, since the switch settled in the first one could not be read
    // afresh.
    EXPECT_EXIT(
        {
            setenv("JSTD_ERROR", "0", 1);
            keepOnlyStderr();
            JDebug::dumpError("first\n");
            setenv("JSTD_ERROR", "1", 1);
            JDebug::dumpError("second\n");
            std::exit(0);
        },
        ExitedWithCode(0), Not(HasSubstr("second")));
}

// The first trace is suppressed, yet it still settles the switch, so the later change to "1" must
// not let the second one through.
TEST(JDebugDeathTest, ChangingTraceVariableAfterTheFirstTraceHasNoEffect)
{
    useFreshProcess();
    EXPECT_EXIT(
        {
            setenv("JSTD_TRACE", "0", 1);
            keepOnlyStdout();
            JDebug::dumpTrace("first\n");
            setenv("JSTD_TRACE", "1", 1);
            JDebug::dumpTrace("second\n");
            std::exit(0);
        },
        ExitedWithCode(0), Not(HasSubstr("second")));
}

// Errors are switched off while the trace variable is unset. A flag shared by both kinds of report
// would hide the trace text too.
TEST(JDebugDeathTest, TheTwoStreamsAreSwitchedIndependently)
{
    useFreshProcess();
    EXPECT_EXIT(
        {
            setenv("JSTD_ERROR", "0", 1);
            unsetenv("JSTD_TRACE");
            keepOnlyStdout();
            JDebug::dumpTrace("trace stays on\n");
            std::exit(0);
        },
        ExitedWithCode(0), HasSubstr("trace stays on\n"));
}

// Fake wall clock for the time prefix.
struct timeval gFakeNow
{
};
// Stands in for the system clock. Set gFakeNow before the call under test, since the value is
// copied at the moment of reading.
int fakeClock(struct timeval* now)
{
    *now = gFakeNow;
    return 0;
}
// Leaves the caller's timeval unwritten and answers nonzero, which the code under test has to take
// as a failed reading.
int brokenClock(struct timeval*)
{
    return -1;
}

// Destination, modes and clock reader are process-wide and outlast a single test. Setting the
// first two before each test makes the result independent of the environment and of the tests that
// ran before.
class JDebugOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JDebug::useStdout();
        JDebug::setErrorMode(true);
        JDebug::setTraceMode(true);
    }
    // Runs after tests without a fake clock as well, so a reader installed by one test cannot
    // reach the next.
    void TearDown() override { JSTD::setWallClockReader(nullptr); }
};

struct PrefixCase
{
    const char* name;
    long seconds;
    long microseconds;
    // The whole expected prefix: minutes, seconds with two digits, microseconds with six digits,
    // then the separator. It has no newline, because the report text follows on the same line.
    const char* prefix;
};

void PrintTo(const PrefixCase& row, std::ostream* out)
{
    *out << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class TimePrefixTest : public JDebugOutputTest, public ::testing::WithParamInterface<PrefixCase>
{
};

// The same reading must give the same prefix on both streams. For 3725 s and 999999 us the minutes
// are 3725 / 60 = 62 with 5 s left over, so the text is "62m05.999999s / ".
TEST_P(TimePrefixTest, ErrorAndTracePrefixShowMinutesSecondsMicroseconds)
{
    gFakeNow = {GetParam().seconds, GetParam().microseconds};
    JSTD::setWallClockReader(&fakeClock);

    ::testing::internal::CaptureStderr();
    JDebug::dumpErrorTime();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().prefix);

    ::testing::internal::CaptureStdout();
    JDebug::dumpTraceTime();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, TimePrefixTest,
    ::testing::Values(PrefixCase{"Seconds125Nanoseconds7000", 125, 7, "02m05.000007s / "},
                      // Minutes count from the epoch and are not reduced to an hour.
                      PrefixCase{"MinutesBeyondAnHour", 3725, 999999, "62m05.999999s / "},
                      PrefixCase{"Zero", 0, 0, "00m00.000000s / "}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed reading costs a line of its own, written first, and the caller still gets a prefix made
// of zeros. The path and the number 94 are literal parts of the expected text.
TEST_F(JDebugOutputTest, UnreadableClockReportsAndStillPrintsAPrefix)
{
    JSTD::setWallClockReader(&brokenClock);
    ::testing::internal::CaptureStderr();
    JDebug::dumpErrorTime();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "src/TimerService/JTimeSpec.cpp:94 [] [JTimeSpec] Unknown error - gettimeofday!\n"
              "00m00.000000s / ");
}

TEST_F(JDebugOutputTest, ErrorNumberIsWrittenAsTheSystemTextAndANewline)
{
    ::testing::internal::CaptureStderr();
    // Error number 2 is ENOENT on Linux, and the expected words are the C library's text for it.
    JDebug::dumpErrorError(2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No such file or directory\n");

    ::testing::internal::CaptureStdout();
    JDebug::dumpTraceError(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No such file or directory\n");
}

TEST_F(JDebugOutputTest, LocationPrefixConventionFormatsAsGiven)
{
    ::testing::internal::CaptureStderr();
    // The location and the message are two calls that together form one line, so the first must
    // not add a newline. The empty last argument leaves "[] " in the output.
    JDebug::dumpError("%s:%d [%s] ", "src/Example.cpp", 17, "");
    JDebug::dumpError("Something failed\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "src/Example.cpp:17 [] Something failed\n");
}

TEST_F(JDebugOutputTest, ModeSettersReturnTheFlagAndSwitchTheStream)
{
    // The answer is the new flag, not the former one: SetUp left the mode on, and switching it off
    // answers false.
    EXPECT_FALSE(JDebug::setErrorMode(false));
    ::testing::internal::CaptureStderr();
    JDebug::dumpError("hidden\n");
    JDebug::dumpErrorError(2);
    JDebug::dumpErrorTime();
    // The switch covers the plain text, the system error text and the time prefix alike, so not
    // even a lone prefix is left behind.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(JDebug::getErrorMode());
    EXPECT_TRUE(JDebug::setErrorMode(true));
    EXPECT_TRUE(JDebug::getErrorMode());
}

// What reached the stand-in system log.
struct LogRecord
{
    std::string opened;
    int option = 0;
    int facility = 0;
    std::vector<std::pair<int, std::string>> lines;
};
// Shared with the two recording functions, which are handed over as plain function pointers and so
// cannot carry an object of their own.
LogRecord gLog;

void recordOpen(const char* identity, int option, int facility)
{
    gLog.opened = identity;
    gLog.option = option;
    gLog.facility = facility;
}

void recordWrite(int priority, const char* format, va_list args)
{
    // The arguments are valid only during this call, so the line is formatted at once. Text longer
    // than 511 characters would be cut by the buffer.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    gLog.lines.emplace_back(priority, text);
}

// Every test that makes the log the destination writes to the stand-in, never to the machine's log.
class JDebugSyslogTest : public JDebugOutputTest
{
protected:
    void SetUp() override
    {
        JDebugOutputTest::SetUp();
        gLog = LogRecord{};
        // Installed only after gLog has been cleared, so records of an earlier test cannot mix
        // with new ones. The former functions are kept for TearDown.
        previous = JDebug::setSystemLog({&recordOpen, &recordWrite});
    }
    void TearDown() override
    {
        // The log stops being the destination before the former functions return, so no report can
        // reach the machine's log in between.
        JDebug::useStdout();
        JDebug::setSystemLog(previous);
        JDebugOutputTest::TearDown();
    }
    JDebug::SystemLog previous{};
};

// Errors arrive as LOG_ERR and traces as LOG_DEBUG. The text is passed on formatted, with its
// newline still in place, while both streams stay empty.
TEST_F(JDebugSyslogTest, ReportsGoToTheLogWithTheirPriorityAndNotToTheStreams)
{
    JDebug::useSyslog("tarnlow");
    EXPECT_EQ(gLog.opened, "tarnlow");
    EXPECT_EQ(gLog.option, LOG_PID | LOG_ODELAY);
    EXPECT_EQ(gLog.facility, LOG_USER);

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    JDebug::dumpError("error %d\n", 7);
    JDebug::dumpTrace("trace %s\n", "on");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gLog.lines,
              (std::vector<std::pair<int, std::string>>{{LOG_ERR, "error 7\n"}, {LOG_DEBUG, "trace on\n"}}));
}

// Follows one identity through its limits. Of 300 characters 255 are kept, so a copy needs 256
// bytes with the terminating zero: a size of 255 is refused, 256 succeeds.
TEST_F(JDebugSyslogTest, SyslogIdentityIsCutTo255AndCopiedOutOnlyWhenItFits)
{
    const std::string identity(300, 'q');
    JDebug::useSyslog(identity.c_str());
    EXPECT_EQ(JDebug::getOutputDestinationLength(), 255);
    EXPECT_EQ(gLog.opened, std::string(255, 'q'));

    // While the log is the destination nothing goes to standard error.
    ::testing::internal::CaptureStderr();
    JDebug::dumpError("to the log\n");
    const std::string whileSyslog = ::testing::internal::GetCapturedStderr();
    JDebug::useStdout();
    EXPECT_EQ(whileSyslog, "");
    // Stops the test here if the count is wrong, because the next line would otherwise read an
    // element that may not exist.
    ASSERT_EQ(gLog.lines.size(), 1u);
    EXPECT_EQ(gLog.lines[0].second, "to the log\n");

    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    // A refusal must leave the buffer as it was, so it is filled with 'x' first and compared over
    // its full length.
    EXPECT_FALSE(JDebug::getOutputDestination(buffer, 255));
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(300, 'x'));

    EXPECT_TRUE(JDebug::getOutputDestination(buffer, 256));
    EXPECT_EQ(std::string(buffer), std::string(255, 'q'));

    EXPECT_TRUE(JDebug::setOutputDestination("tarnlow"));
    JDebug::useStdout();
    // The name outlives the return to the streams: the destination is standard output again, yet
    // the length is still that of "tarnlow".
    EXPECT_EQ(JDebug::getOutputDestinationLength(), 7);
    EXPECT_TRUE(JDebug::getOutputDestination(buffer, 10));
    // The buffer still holds 'q' from the previous copy. Zeros in its last two places therefore
    // show that the rest of the given size is filled, not just one terminator written.
    EXPECT_EQ(std::string(buffer, 10), std::string("tarnlow\0\0\0", 10));

    ::testing::internal::CaptureStderr();
    JDebug::dumpError("back on stderr\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "back on stderr\n");
}

} // namespace

} // namespace j_debug_test
