// Parameter observers and their manager: edit gestures on a clock the test moves, the mode rules, the cache,
// and removal while other threads report values.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "VSTObserver.h"

namespace observer_test
{

using ServerTest::CallRecord;
using ServerTest::ManualClock;
using ServerTest::ParameterMemAPI;
using Calls = std::vector<std::string>;

// An id packs three numbers in decimal: 50012000 is 50, 12 and 0, the address that the table
// lookups use.
constexpr std::uint32_t kVolume = 50012000; // part 1's volume
constexpr std::uint32_t kEditFlag = 219005000;

class Observers : public testing::Test
{
protected:
    // With the flag at 1, edits are wrapped in begin and end calls. Tests that want bare values
    // set it back to 0.
    void SetUp() override { api.set(kEditFlag, 1); }
    // Runs before the members are destroyed, so the manager and the call record still exist.
    // Detaching comes first, so the manager no longer holds an observer when its reference is
    // given up.
    void TearDown() override
    {
        for (CVSTObserver* observer : made)
        {
            manager.detach(observer);
            observer->release();
        }
    }
    // Attaches a new observer and leaves its cleanup to TearDown through the made list. Without a
    // record of its own it reports to the fixture's.
    CVSTObserver* add(std::uint32_t id, VstIObserver::ParamModeType mode = VstIObserver::kAlways,
                      CallRecord* record = nullptr)
    {
        CallRecord* target = record ? record : &calls;
        // Splits the id into its address: 50013000 / 1000000 is 50, 50013000 / 1000 % 1000 is 13,
        // and the remainder by 1000 is 0.
        auto* observer = new CVSTObserver(target, id, static_cast<std::int32_t>(id / 1000000),
                                          static_cast<std::int32_t>(id / 1000 % 1000),
                                          static_cast<std::int32_t>(id % 1000), &CallRecord::value, mode,
                                          &CallRecord::begin, &CallRecord::end);
        manager.attach(observer);
        made.push_back(observer);
        return observer;
    }
    // The editor changes the value; the memory API tells the manager.
    void change(std::uint32_t id, int value)
    {
        // The notification carries just the id, so the new value must be in the memory API before
        // the manager is told.
        api.set(id, value);
        manager.valueChangedNotification(id);
    }
    // The plug-in's 50 ms timer, for that long.
    void poll(CVSTObserver* observer, int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 50)
        {
            // Time moves before the check, so the first check sees 50 ms. A call with 1950 makes
            // 39 checks, the last at exactly 1950 ms.
            clock.advance(50);
            observer->checkTimeOut();
        }
    }

    ManualClock clock;
    ParameterMemAPI api;
    // Declared after the API it points to, so it is destroyed before it.
    CVSTObserverManager manager{&api};
    CallRecord calls;
    // The observers TearDown still has to detach and release. A test that releases one itself must
    // take it out of here first.
    std::vector<CVSTObserver*> made;
};

TEST_F(Observers, ThreeChangesHalfASecondApartMakeOneGestureThatEndsAtTheFirstPollAfter1999QuietMs)
{
    CVSTObserver* volume = add(kVolume);
    change(kVolume, 10);
    poll(volume, 500);
    change(kVolume, 11);
    poll(volume, 500);
    change(kVolume, 12);
    // The three changes fall at 0, 500 and 1000 ms on this test's scale. The quiet time counts
    // from the last, so neither 500 ms pause splits the gesture.
    const std::int64_t last = clock.nowMs();
    poll(volume, 1950);
    EXPECT_EQ(calls.calls(), (Calls{"begin", "value 10", "value 11", "value 12"}));
    // 1950 and 2000 ms: the first poll past 1999 ms ends the gesture.
    poll(volume, 50);
    // Another quiet stretch must add nothing: five entries are one begin, three values and one
    // end.
    poll(volume, 2000);
    const auto entries = calls.entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[4].call, "end");
    EXPECT_EQ(entries[4].at - last, 2000);
}

TEST_F(Observers, AMousePressHoldsTheGestureUntilItsReleaseAndThePollsEndNothing)
{
    CVSTObserver* volume = add(kVolume);
    // Type 2 is the press and type 3 the release. Without the press, each 3000 ms pause would be
    // long enough to end the gesture.
    manager.keyMouseEventFromEditor(2, kVolume);
    change(kVolume, 20);
    poll(volume, 3000);
    change(kVolume, 21);
    poll(volume, 3000);
    EXPECT_EQ(calls.calls(), (Calls{"begin", "value 20", "value 21"}));
    manager.keyMouseEventFromEditor(3, kVolume);
    poll(volume, 3000);
    EXPECT_EQ(calls.calls(), (Calls{"begin", "value 20", "value 21", "end"}));
    // Other event types and unknown ids do nothing.
    manager.keyMouseEventFromEditor(4, kVolume);
    // No observer is attached for 12345, so the press finds nothing to act on.
    manager.keyMouseEventFromEditor(2, 12345);
    EXPECT_EQ(calls.calls().size(), 4u);
}

TEST_F(Observers, AReleaseAfterAnIdleEndSendsNoSecondEnd)
{
    CVSTObserver* volume = add(kVolume);
    change(kVolume, 30);
    // The gesture ends at the 2000 ms poll, so the release below meets one that is already closed.
    poll(volume, 2100);
    manager.keyMouseEventFromEditor(3, kVolume);
    EXPECT_EQ(calls.calls(), (Calls{"begin", "value 30", "end"}));
}

TEST_F(Observers, WithTheEditFlagClearValuesReachTheHostWithoutAGesture)
{
    CVSTObserver* volume = add(kVolume);
    // Cleared after the observer was attached, so the flag has to be looked up when the value
    // changes and not remembered from attaching.
    api.set(kEditFlag, 0);
    change(kVolume, 40);
    change(kVolume, 41);
    poll(volume, 3000);
    EXPECT_EQ(calls.calls(), (Calls{"value 40", "value 41"}));
}

TEST_F(Observers, ARepeatedValueIsDropped)
{
    add(kVolume);
    api.set(kEditFlag, 0);
    change(kVolume, 50);
    change(kVolume, 50);
    // The value the host set is the one last exchanged: the editor's echo of it is dropped too.
    api.voiceMode = false;
    manager.setVSTValue(kVolume, 60);
    manager.valueChangedNotification(kVolume);
    EXPECT_EQ(calls.calls(), (Calls{"value 50"}));
}

// One mode against one state of voiceMode. The carries field holds for both directions, host to
// memory API and editor to host.
struct ModeCase
{
    const char* name;
    VstIObserver::ParamModeType mode;
    bool voiceMode;
    bool carries;
};

class ObserverModes : public Observers, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(ObserverModes, AnObserverTakesAndReportsValuesOnlyWhereItsModeAllows)
{
    const ModeCase& row = GetParam();
    // Keeps begin and end out of the record, so the expected calls are the values alone.
    api.set(kEditFlag, 0);
    api.voiceMode = row.voiceMode;
    add(kVolume, row.mode);
    // The host sends 70 and the editor 71. They must differ, because an editor value equal to the
    // one last exchanged is dropped whatever the mode.
    manager.setVSTValue(kVolume, 70);
    change(kVolume, 71);
    if (row.carries)
    {
        // The editor's 71 is absent here: written() lists what the manager wrote, not what the
        // test put in with set().
        EXPECT_EQ(api.written(), (std::vector<std::pair<quint32, int>>{{kVolume, 70}}));
        EXPECT_EQ(calls.calls(), (Calls{"value 71"}));
    }
    else
    {
        EXPECT_TRUE(api.written().empty());
        EXPECT_TRUE(calls.calls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObserverModes,
    testing::Values(ModeCase{"OutsideVoiceModeInVoiceMode", VstIObserver::kOutsideVoiceMode, true, false},
                    ModeCase{"OutsideVoiceModeInMultiMode", VstIObserver::kOutsideVoiceMode, false, true},
                    ModeCase{"VoiceOnlyInVoiceMode", VstIObserver::kVoiceModeOnly, true, true},
                    ModeCase{"VoiceOnlyInMultiMode", VstIObserver::kVoiceModeOnly, false, false},
                    ModeCase{"AlwaysInVoiceMode", VstIObserver::kAlways, true, true}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(Observers, TheIdJustFoundComesFromTheCacheAndADetachedObserverNeverDoes)
{
    add(kVolume);
    CVSTObserver* pan = add(50013000);
    ASSERT_TRUE(manager.hasObserver(50013000));
    // The check above has already looked up this id, so repeating it must leave the count
    // unchanged.
    const int lookups = manager.tableLookups();
    EXPECT_TRUE(manager.hasObserver(50013000));
    EXPECT_EQ(manager.tableLookups(), lookups);
    EXPECT_EQ(manager.cachedObserver(), pan);

    // Detaching has to clear the cached entry too. Otherwise the next query for the same id would
    // still find the removed observer.
    manager.detach(pan);
    EXPECT_FALSE(manager.hasObserver(50013000));
    api.set(kEditFlag, 0);
    change(50013000, 5);
    EXPECT_TRUE(calls.calls().empty());
    // Taken off the list before the release, or TearDown would detach and release it a second
    // time.
    made.erase(std::find(made.begin(), made.end(), pan));
    pan->release();
}

TEST_F(Observers, TheAddressTableIsFilledByConnectAndEmptiedByClear)
{
    // Set before connecting, so that there is a current value to report. No begin comes with it
    // although the edit flag is 1.
    api.set(kVolume, 99);
    add(kVolume);
    EXPECT_FALSE(manager.hasObserverAt(50, 12, 0));
    // Attaching alone does not fill the address table, as the check above shows. This call does.
    manager.connectSimpleNotifier();
    // Every observer hears its current value, as a plain value.
    EXPECT_EQ(calls.calls(), (Calls{"value 99"}));
    std::uint32_t id = 0;
    EXPECT_TRUE(manager.findParameterAt(50, 12, 0, id));
    EXPECT_EQ(id, kVolume);
    EXPECT_FALSE(manager.hasObserverAt(50, 12, 1));
    // The observer stays in the made list, so TearDown still detaches it from a manager whose data
    // is already cleared.
    manager.clearObserverData();
    EXPECT_FALSE(manager.hasObserverAt(50, 12, 0));
    EXPECT_EQ(manager.cachedId(), 0u);
}

TEST_F(Observers, AClosingMemoryApiFindsNothing)
{
    add(kVolume);
    // The observer stays attached, yet lookups must fail from here on, and no value may reach the
    // host.
    api.MAPI_closingDown(true);
    api.set(kEditFlag, 0);
    change(kVolume, 3);
    EXPECT_FALSE(manager.hasObserver(kVolume));
    EXPECT_TRUE(calls.calls().empty());
}

TEST_F(Observers, WithoutAMemoryApiNothingIsCarried)
{
    CVSTObserverManager bare(nullptr);
    CallRecord record;
    // Lives on the stack and is not in the made list, so this test detaches it by hand. The
    // manager was declared earlier and outlives it.
    CVSTObserver observer(&record, kVolume, 50, 12, 0, &CallRecord::value, VstIObserver::kAlways,
                          &CallRecord::begin, &CallRecord::end);
    bare.attach(&observer);
    bare.valueChangedNotification(kVolume);
    bare.setVSTValue(kVolume, 3);
    EXPECT_EQ(bare.getVSTValue(kVolume), 0);
    EXPECT_EQ(bare.getParamMax(kVolume), 0);
    EXPECT_FALSE(bare.canEditParameter(&observer));
    EXPECT_TRUE(record.calls().empty());
    bare.detach(&observer);
}

// A value callback that blocks until the test lets it go.
struct BlockingPlugIn
{
    // Guards entered and open, which the callback's thread and the test's thread share.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    static void value(void* self, std::uint32_t, std::int32_t)
    {
        auto* plugIn = static_cast<BlockingPlugIn*>(self);
        std::unique_lock lock(plugIn->mutex);
        plugIn->entered = true;
        plugIn->changed.notify_all();
        // Waiting gives the mutex back, so the test can lock it to set open. The predicate keeps a
        // spurious wakeup from ending the wait.
        plugIn->changed.wait(lock, [plugIn] { return plugIn->open; });
    }
};

TEST_F(Observers, RemovingAnObserverWaitsForItsRunningCallbackAndNoCallFollows)
{
    api.set(kEditFlag, 0);
    BlockingPlugIn plugIn;
    // No gesture callbacks are given, which fits the cleared edit flag: the value callback is the
    // one under test.
    auto* observer = new CVSTObserver(&plugIn, kVolume, 50, 12, 0, &BlockingPlugIn::value,
                                      VstIObserver::kAlways, nullptr, nullptr);
    manager.attach(observer);
    api.set(kVolume, 1);
    std::thread editor([&] { manager.valueChangedNotification(kVolume); });
    {
        std::unique_lock lock(plugIn.mutex);
        // The removal may start only once the callback is known to be running. If the detach came
        // first, the change would find no observer and there would be no call to wait for.
        plugIn.changed.wait(lock, [&] { return plugIn.entered; });
    }
    std::atomic<bool> removed{false};
    std::thread host(
        [&]
        {
            manager.detach(observer);
            removed = true;
        });
    // The callback still runs: the removal must not have returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The pause gives a detach that does not wait enough time to return and set the flag.
    EXPECT_FALSE(removed.load());
    {
        std::lock_guard lock(plugIn.mutex);
        // Changed under the mutex, so the callback cannot miss it between testing its condition
        // and going to sleep.
        plugIn.open = true;
    }
    plugIn.changed.notify_all();
    // Both threads must finish before the release below, since each may still be using the
    // observer.
    host.join();
    editor.join();
    EXPECT_TRUE(removed.load());
    observer->release();
    // The plug-in's release is safe: later changes find nothing.
    api.set(kVolume, 2);
    manager.valueChangedNotification(kVolume);
}

TEST_F(Observers, ObserversComeAndGoWhileValuesFlowFromOtherThreads)
{
    api.set(kEditFlag, 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> editors;
    for (int t = 0; t < 3; ++t)
        editors.emplace_back(
            [&, t]
            {
                for (int i = 0; !stop.load(); ++i)
                {
                    // Cycles through the same four ids that the main thread attaches and detaches
                    // below, so notifications meet observers at different stages of their life.
                    const std::uint32_t id = kVolume + static_cast<std::uint32_t>(i % 4);
                    // With t from 0 to 2 no two writes share a value, so a value is not lost as a
                    // repeat just because two threads chose the same number.
                    api.set(id, i * 3 + t);
                    manager.valueChangedNotification(id);
                    // Odd turns press and even turns release. As i % 4 has the parity of i, ids
                    // ending in 1 and 3 get the presses, 0 and 2 the releases.
                    manager.keyMouseEventFromEditor(i % 2 ? 2 : 3, id);
                }
            });
    // Its contents are not compared, because the order of calls depends on thread timing.
    CallRecord record;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<CVSTObserver*> observers;
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            auto* observer = new CVSTObserver(&record, kVolume + k, 50, 12, static_cast<std::int32_t>(k),
                                              &CallRecord::value, VstIObserver::kAlways, &CallRecord::begin,
                                              &CallRecord::end);
            manager.attach(observer);
            observers.push_back(observer);
        }
        // Reports current values and fills the address table while the editor threads keep sending
        // changes.
        manager.connectSimpleNotifier();
        for (CVSTObserver* observer : observers)
        {
            observer->checkTimeOut();
            // After this returns no callback may still be using the observer, which is what allows
            // the release right behind it.
            manager.detach(observer);
            observer->release();
        }
    }
    // The editor loops end on this flag alone, so it must be set before the joins.
    stop = true;
    for (std::thread& editor : editors)
        editor.join();
    EXPECT_FALSE(manager.hasObserver(kVolume));
}

} // namespace observer_test
