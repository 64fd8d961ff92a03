// The application loop: passes, applications and their timers, holding while suspended.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPort.h"
#include "evtsrv/EventPortManager.h"
#include "utilsrv/Application.h"

namespace application_test
{

namespace
{

using namespace UtilSrv;

// Wants `passes` passes and counts its ticks.
class Counting : public Application
{
public:
    Counting(ApplicationManager* manager, int passes) : Application(manager), passes(passes) {}
    // The tick is counted before the comparison, so `passes` is the total: with 3, ticks one and
    // two answer true and the third answers false.
    bool loopBack() override { return ++ticked < passes; }
    int passes;
    int ticked = 0;
};

// Writes down the pass in which it expires.
class PassTimer : public Timer
{
public:
    PassTimer(TimerManager* manager, int interval, const int& pass, std::vector<int>& seen)
        : Timer(manager, interval), pass(pass), seen(seen)
    {
    }
    void expire(int) override { seen.push_back(pass); }

private:
    // A reference, so that expire() reads the counter as it stands at that moment; the counter
    // must outlive the timer.
    const int& pass;
    std::vector<int>& seen;
};

// Counts the dispatch passes at their end and runs an action there.
class PassCounter : public EvtSrv::EventPort
{
public:
    using EvtSrv::EventPort::EventPort;
    void finishActiveTerm(int elapsed) override
    {
        // Counted before the action runs, so atEnd gets the number of the pass just ending,
        // starting at 1.
        ++passes;
        terms.push_back(elapsed);
        if (atEnd)
            atEnd(passes);
    }
    int passes = 0;
    std::vector<int> terms;
    std::function<void(int)> atEnd;
};

struct EditorEnvironment
{
    EditorEnvironment() { EvtTest::editorEnvironment(env); }
    EvtTest::ScopedEnv env;
};

class ApplicationLoop : public ::testing::Test
{
protected:
    // The order of these members matters: the environment is set before the manager is built, and
    // the counter, which hangs on the manager's port manager, is destroyed before it.
    EditorEnvironment environment;
    ApplicationManager manager{EvtSrv::ConBehave_Default};
    PassCounter counter{manager.getEventPortManager()};
};

TEST_F(ApplicationLoop, ATimerOf100MillisecondsExpiresEveryTenthPassOfPeriod10)
{
    Counting application(&manager, 30);
    std::vector<int> seen;
    // An application's timers advance after its tick, so its tick count is the number of the pass.
    auto* timer = new PassTimer(&application.getTimerManager(), 100, application.ticked, seen);
    // The timer is never stopped, so it is still listed at the end and is deleted by the
    // destructor of its TimerManager.
    timer->start();
    manager.loop(ApplicationManager::defaultLoopPeriod, false);
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(application.ticked, 30);
    EXPECT_EQ(counter.passes, 30);
    // Confirms the period behind the expected passes: each adds 10 to the timer, so 100 is reached
    // in the tenth.
    EXPECT_EQ(counter.terms.front(), 10);
}

TEST_F(ApplicationLoop, TheLoopEndsInTheFirstPassThatNoApplicationWants)
{
    Counting three(&manager, 3);
    // Its timer has interval 0 and so expires on each tick, which makes the size of `seen` the
    // number of passes in which this application's timers advanced.
    Application plain(&manager); // wants no second pass
    std::vector<int> seen;
    (new PassTimer(&plain.getTimerManager(), 0, counter.passes, seen))->start();
    manager.loop(5, false);
    EXPECT_EQ(three.ticked, 3);
    EXPECT_EQ(counter.passes, 3);
    EXPECT_EQ(seen.size(), 3u) << "the timers of an application that wants no more still advance";
    EXPECT_FALSE(plain.isLooping());

    Application alone(&manager);
    three.exitLoop();
    counter.passes = 0;
    // With both earlier applications taken out, only `alone` decides how long the next loop lasts.
    manager.removeApplication(&three);
    manager.removeApplication(&plain);
    manager.loop(5, false);
    EXPECT_EQ(counter.passes, 1) << "one pass for an application that does not override loopBack";
}

TEST_F(ApplicationLoop, WithoutApplicationsOnlyExitLoopEndsIt)
{
    // No application is there to end the loop, so the counter's action does it at the end of the
    // fourth pass.
    counter.atEnd = [&](int passes)
    {
        if (passes == 4)
            manager.exitLoop();
    };
    manager.loop(1, false);
    EXPECT_EQ(counter.passes, 4);
    EXPECT_FALSE(manager.isRunning());
}

TEST_F(ApplicationLoop, ASuspendedPortManagerHoldsApplicationsButNotDispatch)
{
    // Far more passes than the loop will make, so it is exitLoop() and not this application that
    // ends it.
    Counting application(&manager, 1000);
    std::vector<int> seen;
    (new PassTimer(&application.getTimerManager(), 0, counter.passes, seen))->start();
    EvtSrv::EventPort holder(manager.getEventPortManager());
    // The suspension lasts through both loops below, so the hold flag is the only thing that
    // differs between them.
    holder.suspendOther();
    counter.atEnd = [&](int passes)
    {
        if (passes == 3)
            manager.exitLoop();
    };
    manager.loop(1, true);
    EXPECT_EQ(counter.passes, 3);
    EXPECT_EQ(application.ticked, 0);
    // An interval of 0 would expire at the first tick; an empty list therefore shows that the
    // timers were held too, not merely the application.
    EXPECT_TRUE(seen.empty());

    // Without the hold flag the same state ticks.
    counter.passes = 0;
    // The action from above is still set and the pass count is back at 0, so this loop also ends
    // after three passes.
    manager.loop(1, false);
    EXPECT_EQ(application.ticked, 3);
    EXPECT_EQ(seen.size(), 3u);
    holder.resume();
}

TEST(ApplicationManager, ApplicationsComeAndGoWithTheirLifetime)
{
    EditorEnvironment environment;
    ApplicationManager manager(EvtSrv::ConBehave_Default);
    {
        Application first(&manager);
        Application second(&manager);
        EXPECT_EQ(manager.getApplications(), (std::vector<Application*>{&first, &second}));
    }
    // Leaving the block destroyed both applications, and their destruction alone took them out of
    // the manager's list.
    EXPECT_TRUE(manager.getApplications().empty());

    manager.finish();
    EXPECT_EQ(manager.getEventPortManager(), nullptr);
}

TEST(ApplicationManager, TheFirstRegistrationOfANameWins)
{
    EditorEnvironment environment;
    ApplicationManager manager(EvtSrv::ConBehave_Default);
    const char* first = "libfirst.so";
    const char* second = "libsecond.so";
    manager.registerExtensionLibrary("codec", first);
    manager.registerExtensionLibrary("codec", second);
    manager.registerExtensionLibrary("other", second);
    // Compares pointers, not text: the manager hands back the very pointer it was given, so a
    // registered string must live as long as it may be asked for.
    EXPECT_EQ(manager.getExtensionLibrary("codec"), first);
    EXPECT_EQ(manager.getExtensionLibrary("other"), second);
    EXPECT_EQ(manager.getExtensionLibrary("none"), nullptr);
    // The repeated "codec" is counted as well, although a lookup cannot reach it: three
    // registrations, two names.
    EXPECT_EQ(manager.getExtensionLibrarySum(), 3u);
}

} // namespace

} // namespace application_test
