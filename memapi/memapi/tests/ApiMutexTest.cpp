// The memory API's mutex: the GUI thread, waiting for it, has it before a thread that lets it go and comes
// for it again at once; the holder's own lock and the GUI thread's wait for no one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "memapi/ApiLock.h"

namespace api_mutex_test
{

// Until the condition holds, at most limit; answers whether it does.
template <class Condition> bool within(std::chrono::milliseconds limit, Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A receive thread telling a bulk's leaves a few at a time lets the mutex go and takes it again at once. Qt's
// mutex alone would give it back to that thread nearly every time, before the GUI thread, woken, gets to it.
// Each round: the other thread holds the mutex (taking it once more inside, as a nested call does), the GUI
// thread comes to wait for it and waits longer than its patience, the other thread lets it go and comes again
// at once, and finds that the GUI thread has had it in between. The wait for the GUI thread's turn is given a
// bound far off, so that the order is all a round shows.
TEST(ApiMutex, AThreadThatComesAgainAtOnceLetsTheWaitingGuiThreadHaveItFirst)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread()) << "not on the GUI thread";
    constexpr int kRounds = 20;
    MemAPI::ApiMutex mutex(60000);
    std::atomic<int> heldInRound{-1};
    std::atomic<int> guiHadInRound{-1};
    std::vector<int> roundsTheGuiThreadWentFirst;
    std::vector<int> roundsTheGuiThreadWasSeenWaiting;
    std::thread other(
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                mutex.lock();
                heldInRound = round;
                if (within(std::chrono::seconds(20), [&] { return mutex.guiWaiting(); }))
                    roundsTheGuiThreadWasSeenWaiting.push_back(round);
                // A wait longer than the GUI thread's patience: its turn is due from then on.
                std::this_thread::sleep_for(std::chrono::microseconds(2 * MemAPI::ApiMutex::kGuiPatienceUs));
                // The holder's own lock, while the GUI thread waits, does not wait for it.
                mutex.lock();
                mutex.unlock();
                mutex.unlock();
                mutex.lock();
                if (guiHadInRound.load() == round)
                    roundsTheGuiThreadWentFirst.push_back(round);
                mutex.unlock();
            }
        });
    for (int round = 0; round < kRounds; ++round)
    {
        if (!within(std::chrono::seconds(20), [&] { return heldInRound.load() == round; }))
            break;
        mutex.lock();
        guiHadInRound = round;
        mutex.unlock();
    }
    other.join();
    std::vector<int> every;
    for (int round = 0; round < kRounds; ++round)
        every.push_back(round);
    ASSERT_EQ(roundsTheGuiThreadWasSeenWaiting, every) << "the GUI thread's wait was not seen";
    EXPECT_EQ(roundsTheGuiThreadWentFirst, every);
}

// A thread other than the GUI thread waiting for the mutex is passed by no one: the holder, letting it go and
// coming again, takes it as Qt's mutex gives it; neither waits for the bound.
TEST(ApiMutex, TwoOtherThreadsTakeItInTurnWithoutWaitingForABound)
{
    MemAPI::ApiMutex mutex(60000);
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    const auto work = [&]
    {
        while (!stop.load())
        {
            mutex.lock();
            ++taken;
            mutex.unlock();
        }
    };
    std::thread first(work);
    std::thread second(work);
    const bool going = within(std::chrono::seconds(20), [&] { return taken.load() >= 2000; });
    stop = true;
    first.join();
    second.join();
    EXPECT_TRUE(going) << "the threads took the mutex " << taken.load() << " times in 20 s";
    EXPECT_FALSE(mutex.guiWaiting());
}

} // namespace api_mutex_test
