/*
 * Checks small helper functions against fixed values: an atomic add, the recognition of a user's
 * cancel, 16-bit string length, GUID byte order, the thread check, a delay and the language flag.
 * The tests share no fixture, but two lean on the process: a QCoreApplication must exist before
 * the thread check, and the language flag has to be put back to false.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "utilities/Helpers.h"

namespace helpers_test
{

namespace
{

TEST(InterlockedExchangeAdd, AnswersTheValueBeforeTheAddition)
{
    int target = 5;
    EXPECT_EQ(InterlockedExchangeAdd(&target, 3), 5);
    EXPECT_EQ(target, 8);
    EXPECT_EQ(InterlockedExchangeAdd(&target, -8), 8);
    EXPECT_EQ(target, 0);
}

// Four threads add 20000 times each, so 4 * 20000 = 80000. With a plain read, add and write, two
// threads could start from the same value and one addition would vanish.
TEST(InterlockedExchangeAdd, LosesNoAdditionBetweenThreads)
{
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&counter]
            {
                for (int i = 0; i < 20000; ++i)
                    InterlockedExchangeAdd(&counter, 1);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

// The result is unsigned so that 0x80000007u fits the braces without a narrowing conversion; the
// test casts it to int, which gives -2147483641.
struct AbortedCase
{
    const char* name;
    std::uint32_t result;
    bool cancelled;
};

class Aborted : public testing::TestWithParam<AbortedCase>
{
};

TEST_P(Aborted, TellsACancelByTheUserFromEveryOtherResult)
{
    EXPECT_EQ(NS_Utilities::aborted(static_cast<int>(GetParam().result)), GetParam().cancelled);
}

INSTANTIATE_TEST_SUITE_P(Table, Aborted,
                         testing::Values(AbortedCase{"UserCancel", 0x80000007u, true},
                                         AbortedCase{"Code1223", 1223u, true},
                                         AbortedCase{"Failure", 0x80000008u, false},
                                         AbortedCase{"Success", 0u, false},
                                         AbortedCase{"Code1222", 1222u, false}),
                         [](const auto& info) { return info.param.name; });

TEST(WideStrLen, CountsUnitsBeforeTheZero)
{
    // The x behind the first zero must not be counted.
    const unsigned short text[] = {'T', 'a', 'r', 'n', 0, 'x', 0};
    const unsigned short empty[] = {0};
    EXPECT_EQ(NS_Utilities::wideStrLen(text), 4);
    EXPECT_EQ(NS_Utilities::wideStrLen(empty), 0);
    EXPECT_EQ(NS_Utilities::wideStrLen(nullptr), 0);
}

TEST(JGuid, StoresItsPartsAndGivesTheTextOrderWhenByteSwapped)
{
    // The main editor's class id 95304B36-33F5-4803-B8D7-8DFFC9E2C22B.
    const J_GUID id(0x95304B36u, 0x33F5u, 0x4803u, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);
    EXPECT_EQ(id.Data1, 0x95304B36u);
    EXPECT_EQ(id.Data2, 0x33F5u);
    EXPECT_EQ(id.Data3, 0x4803u);
    EXPECT_EQ(id.Data4[0], 0xB8);
    EXPECT_EQ(id.Data4[7], 0x2B);

    // Data1 swapped is 0x364B3095, which lies in memory as 95 30 4B 36. Data2 and Data3 turn the
    // same way, while the eight bytes of Data4 keep their order.
    const CFUUIDBytes expected = {
        {0x95, 0x30, 0x4B, 0x36, 0x33, 0xF5, 0x48, 0x03, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B}};
    EXPECT_EQ(id.byteSwapped().memoryBytes(), expected);
    EXPECT_EQ(id.byteSwapped().byteSwapped(), id);
    // On this machine the fields lie least significant byte first.
    EXPECT_EQ(id.memoryBytes().bytes[0], 0x36);
    EXPECT_EQ(id.memoryBytes().bytes[4], 0xF5);
}

TEST(MainThreadRunning, IsTrueOnTheApplicationsThreadOnly)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(NS_Utilities::mainThreadRunning());
    // Starts as true, so the last check passes only if the worker stored false.
    bool onWorker = true;
    std::thread worker([&onWorker] { onWorker = NS_Utilities::mainThreadRunning(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}

TEST(MilisecondDelay, SleepsAtLeastTheTimeGiven)
{
    const auto start = std::chrono::steady_clock::now();
    NS_Utilities::milisecondDelay(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    NS_Utilities::milisecondDelay(-5); // returns at once
}

TEST(LanguageFlag, IsFalseUntilSet)
{
    EXPECT_FALSE(NS_Utilities::isLanguageJp());
    NS_Utilities::setIsLanguageJp(true);
    EXPECT_TRUE(NS_Utilities::isLanguageJp());
    // The flag outlives the test, so it goes back to false for whatever runs next in the process.
    NS_Utilities::setIsLanguageJp(false);
}

} // namespace

} // namespace helpers_test
