/*
 * Checks the time value JTime, a 32-bit number with a unit, and the functions that read the wall
 * clock. Tables drive the arithmetic and text cases: each row gives the operands, the expected
 * value and unit, and the exact report on standard error. Many reports name the object by its
 * address, so the tests keep the operand in a named variable and build the expected text from it.
 * Clock tests install a fake reader that copies gFakeNow, and the fixture removes it afterwards.
 */
#include "jstd/JTime.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <sys/time.h>

#include <gtest/gtest.h>

#include "jstd/JDebug.h"
#include "jstd/WallClock.h"

namespace j_time_test
{

namespace
{

using JSTD::JTime;
using JSTD::JTIME_UNIT;

// The cast also lets a test build a unit outside the known ones, such as the 9 in the text table.
JTIME_UNIT unit(int value)
{
    return static_cast<JTIME_UNIT>(value);
}

// The messages name the object by the low 32 bits of its address.
std::string withAddress(const char* format, const void* object)
{
    // A format without a placeholder is fine too: snprintf ignores the surplus argument, so the
    // empty text and the messages without an address go through the same helper.
    char text[128];
    std::snprintf(text, sizeof text, format,
                  static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object)));
    return text;
}

class JTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reports have to reach standard error, where the tests capture them, whatever mode or
        // destination was set before.
        JSTD::JDebug::useStdout();
        JSTD::JDebug::setErrorMode(true);
    }
    void TearDown() override { JSTD::setWallClockReader(nullptr); }
};

struct ArithmeticCase
{
    const char* name;
    unsigned int leftValue;
    int leftUnit;
    // Holds the expression under test, so that member operators and those with a plain number on
    // the left fit into one table.
    std::function<JTime(const JTime&)> apply;
    unsigned int value;
    int unit;
    const char* message; // printf format with the left operand's address, or plain text
};

void PrintTo(const ArithmeticCase& row, std::ostream* out)
{
    *out << row.name;
}

class JTimeArithmeticTest : public JTimeTest, public ::testing::WithParamInterface<ArithmeticCase>
{
};

TEST_P(JTimeArithmeticTest, ResultValueUnitAndReport)
{
    const ArithmeticCase& row = GetParam();
    // The operator must work on this very object, because the expected report contains its
    // address.
    const JTime left(row.leftValue, unit(row.leftUnit));
    ::testing::internal::CaptureStderr();
    const JTime result = row.apply(left);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.getTime(), row.value);
    EXPECT_EQ(result.getUnit(), row.unit);
    EXPECT_EQ(report, withAddress(row.message, &left));
}

// A computed result carries unit 2 whatever the operand's unit, and the number is not converted: 5
// in unit 3 plus 1 gives 6 in unit 2. Operands of different units give back the left one, value
// and unit unchanged. Results that do not fit stop at 0xFFFFFFFF or 0 and are reported: 0xFFFFFFF0
// + 0x20 is too large for 32 bits and yields 0xFFFFFFFF.
const ArithmeticCase kArithmetic[] = {
    {"PlusNumberGivesMilliseconds", 5, 3, [](const JTime& t) { return t + 1u; }, 6, 2, ""},
    {"PlusNumberSaturates", 0xFFFFFFF0, 2, [](const JTime& t) { return t + 0x20u; }, 0xFFFFFFFF, 2,
     "[JTime] Overflow : adr=%X\n"},
    {"MinusNumber", 9, 4, [](const JTime& t) { return t - 4u; }, 5, 2, ""},
    {"MinusNumberClampsAtZero", 3, 2, [](const JTime& t) { return t - 4u; }, 0, 2,
     "[JTime] Underflow : adr=%X\n"},
    {"PlusSameUnit", 5, 3, [](const JTime& t) { return t + JTime(1, unit(3)); }, 6, 2, ""},
    {"PlusDifferentUnitKeepsLeft", 5, 3, [](const JTime& t) { return t + JTime(1, unit(2)); }, 5, 3,
     "[JTime] Different unit : adr=%X\n"},
    {"PlusSameUnitSaturates", 0xFFFFFFFE, 2, [](const JTime& t) { return t + JTime(2, unit(2)); }, 0xFFFFFFFF,
     2, "[JTime] Overflow : adr=%X\n"},
    {"MinusSameUnit", 10, 1, [](const JTime& t) { return t - JTime(4, unit(1)); }, 6, 2, ""},
    {"MinusSameUnitClampsAtZero", 4, 2, [](const JTime& t) { return t - JTime(5, unit(2)); }, 0, 2,
     "[JTime] Underflow : adr=%X\n"},
    {"MinusDifferentUnitKeepsLeft", 7, 5, [](const JTime& t) { return t - JTime(1, unit(2)); }, 7, 5,
     "[JTime] Different unit : adr=%X\n"},
    {"FreePlus", 5, 3, [](const JTime& t) { return 10u + t; }, 15, 2, ""},
    {"FreePlusSaturates", 2, 2, [](const JTime& t) { return 0xFFFFFFFFu + t; }, 0xFFFFFFFF, 2,
     "[JTime] Overflow\n"},
    {"FreeMinusEqualIsZeroWithoutReport", 5, 2, [](const JTime& t) { return 5u - t; }, 0, 2, ""},
    {"FreeMinusClampsAtZero", 5, 2, [](const JTime& t) { return 4u - t; }, 0, 2, "[JTime] Underflow\n"},
    {"FreeMinus", 5, 0, [](const JTime& t) { return 8u - t; }, 3, 2, ""},
};

INSTANTIATE_TEST_SUITE_P(Operators, JTimeArithmeticTest, ::testing::ValuesIn(kArithmetic),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddSubCase
{
    const char* name;
    unsigned int start;
    bool add;
    unsigned int n;
    unsigned int value;
    // 1 when the result had to be limited, otherwise 0.
    int answer;
    const char* message;
};

void PrintTo(const AddSubCase& row, std::ostream* out)
{
    *out << row.name;
}

class JTimeAddSubTest : public JTimeTest, public ::testing::WithParamInterface<AddSubCase>
{
};

// Unlike the operators, add and sub change the object itself and keep its unit. Reaching a limit
// exactly is no overflow: 0xFFFFFFF0 + 0x0F is 0xFFFFFFFF and answers 0, while adding 0x20 stops
// at the same value but answers 1.
TEST_P(JTimeAddSubTest, SaturatesAndAnswersOneWithReport)
{
    const AddSubCase& row = GetParam();
    JTime time(row.start, unit(3));
    ::testing::internal::CaptureStderr();
    const int answer = row.add ? time.add(row.n) : time.sub(row.n);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), withAddress(row.message, &time));
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(time.getTime(), row.value);
    EXPECT_EQ(time.getUnit(), 3) << "add and sub keep the unit";
}

INSTANTIATE_TEST_SUITE_P(
    Values, JTimeAddSubTest,
    ::testing::Values(AddSubCase{"AddOverflow", 0xFFFFFFF0, true, 0x20, 0xFFFFFFFF, 1,
                                 "[JTime] Overflow : adr=%X\n"},
                      AddSubCase{"AddToExactlyMax", 0xFFFFFFF0, true, 0x0F, 0xFFFFFFFF, 0, ""},
                      AddSubCase{"Add", 10, true, 5, 15, 0, ""},
                      AddSubCase{"SubUnderflow", 3, false, 4, 0, 1, "[JTime] Underflow : adr=%X\n"},
                      AddSubCase{"SubToZero", 4, false, 4, 0, 0, ""},
                      AddSubCase{"Sub", 10, false, 3, 7, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JTimeTest, ComparisonsOfDifferentUnitsAreFalseAndReportedExceptEquality)
{
    const JTime seconds(1, unit(3));
    const JTime milliseconds(2, unit(2));

    ::testing::internal::CaptureStderr();
    // The numbers are equal, so only the unit can make this false. Equality is the one comparison
    // here that stays silent about it.
    EXPECT_FALSE(seconds == JTime(1, unit(2)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    // By number alone 1 < 2 would be true, so the false answer comes from the units. The report
    // names the left operand.
    EXPECT_FALSE(seconds < milliseconds);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              withAddress("[JTime] Different unit : adr=%X\n", &seconds));

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(milliseconds > seconds);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              withAddress("[JTime] Different unit : adr=%X\n", &milliseconds));
}

TEST_F(JTimeTest, ComparisonsOfTheSameUnitCompareValues)
{
    EXPECT_TRUE(JTime(1, unit(2)) < JTime(2, unit(2)));
    // Equal values are neither less nor greater, which rules out a comparison that includes
    // equality.
    EXPECT_FALSE(JTime(2, unit(2)) < JTime(2, unit(2)));
    EXPECT_TRUE(JTime(3, unit(2)) > JTime(2, unit(2)));
    EXPECT_FALSE(JTime(2, unit(2)) > JTime(2, unit(2)));
    EXPECT_TRUE(JTime(2, unit(4)) == JTime(2, unit(4)));
    EXPECT_FALSE(JTime(2, unit(4)) == JTime(3, unit(4)));
}

struct StringCase
{
    unsigned int value;
    int unit;
    const char* text;
    bool reported;
};

class JTimeStringTest : public JTimeTest, public ::testing::WithParamInterface<StringCase>
{
};

// A known unit adds its text to the digits. For the unknown unit 9 the digits stand alone, "7",
// and the report names the object.
TEST_P(JTimeStringTest, DigitsFollowedByUnitText)
{
    const JTime time(GetParam().value, unit(GetParam().unit));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(time.getString(), GetParam().text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              GetParam().reported ? withAddress("[JTime] Unknown unit : adr=%X\n", &time) : "");
}

INSTANTIATE_TEST_SUITE_P(Units, JTimeStringTest,
                         ::testing::Values(StringCase{3, 0, "3time(s)", false},
                                           StringCase{12, 1, "12us", false},
                                           StringCase{250, 2, "250ms", false},
                                           StringCase{4, 3, "4sec", false}, StringCase{59, 4, "59min", false},
                                           StringCase{1, 5, "1hour", false}, StringCase{7, 9, "7", true}));

TEST_F(JTimeTest, StreamOperatorWritesTheString)
{
    std::ostringstream out;
    // The second value is the largest 32-bit number, which would come out as -1 if it were printed
    // as signed.
    out << JTime(250, unit(2)) << '|' << JTime(4294967295u, unit(3));
    EXPECT_EQ(out.str(), "250ms|4294967295sec");
}

// Two ways of taking a value keep the unit, namely setTime and assigning a number. Only assigning
// another JTime replaces it. The steps build on each other, so unit 3 has to last until that
// assignment.
TEST_F(JTimeTest, SettersKeepOrCopyTheUnitAsDocumented)
{
    JTime time(5, unit(3));
    time.setTime(JTime(9, unit(2)));
    EXPECT_EQ(time.getTime(), 9u);
    EXPECT_EQ(time.getUnit(), 3) << "setTime copies only the value";
    time = 11u;
    EXPECT_EQ(time.getTime(), 11u);
    EXPECT_EQ(time.getUnit(), 3);
    time = JTime(12, unit(4));
    EXPECT_EQ(time.getTime(), 12u);
    EXPECT_EQ(time.getUnit(), 4) << "assignment copies value and unit";
    EXPECT_EQ(static_cast<unsigned int>(time), 12u);
    EXPECT_EQ(time.dump(), 0);
}

TEST_F(JTimeTest, ElapseWorksAcrossTheWrapOfTheClock)
{
    // The difference is taken modulo 2^32: from 0xFFFFFFF0 it is 0x10 to the wrap and another 0x10
    // after it, together 0x20.
    EXPECT_EQ(JTime(0xFFFFFFF0, unit(2)).getElapse(0x10), 0x20u);
    EXPECT_EQ(JTime(100, unit(2)).getElapse(350), 250u);
}

struct timeval gFakeNow
{
};
int fakeClock(struct timeval* now)
{
    *now = gFakeNow;
    return 0;
}
// Writes nothing to its argument, so a test can tell whether the caller used the value in spite of
// the failure.
int brokenClock(struct timeval*)
{
    return -1;
}

TEST_F(JTimeTest, MillisecondCountIsSecondsTimesThousandPlusMillisecondsTruncatedTo32Bits)
{
    JSTD::setWallClockReader(&fakeClock);
    // 7999 us hold 7 whole milliseconds, and the remaining 999 us are dropped rather than rounded:
    // 125 * 1000 + 7 = 125007.
    gFakeNow = {125, 7999};
    JTime now = JSTD::getMSecCount();
    EXPECT_EQ(now.getTime(), 125007u);
    EXPECT_EQ(now.getUnit(), 2);

    // 4,294,968 s is 4,294,968,000 ms, which wraps to 704.
    gFakeNow = {4294968, 0};
    EXPECT_EQ(JSTD::getMSecCount().getTime(), 704u);
}

TEST_F(JTimeTest, CurrentTimeSpecGivesMicrosecondsAsNanoseconds)
{
    JSTD::setWallClockReader(&fakeClock);
    gFakeNow = {125, 7};
    // Starts with values the clock cannot give here, so both fields must really have been written.
    JSTD::JTimeSpec spec{-1, -1};
    EXPECT_EQ(JSTD::getCurrentJTimeSpec(spec), 0u);
    EXPECT_EQ(spec.tv_sec, 125);
    // 7 us are 7000 ns.
    EXPECT_EQ(spec.tv_nsec, 7000);
}

TEST_F(JTimeTest, UnreadableClockReportsAndLeavesTheTimeSpecUntouched)
{
    JSTD::setWallClockReader(&brokenClock);
    // Distinct start values show afterwards that neither field was changed by the failed reading.
    JSTD::JTimeSpec spec{42, 43};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(JSTD::getCurrentJTimeSpec(spec), 0x80000004u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "src/TimerService/JTimeSpec.cpp:94 [] [JTimeSpec] Unknown error - gettimeofday!\n");
    EXPECT_EQ(spec.tv_sec, 42);
    EXPECT_EQ(spec.tv_nsec, 43);
}

} // namespace

} // namespace j_time_test
