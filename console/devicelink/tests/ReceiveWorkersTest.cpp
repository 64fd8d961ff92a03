// The receive workers: what reaches the dispatcher from each queue, thinning, stop and the wait until
// everything received was processed.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <future>
#include <thread>

#include "ReceiveTestSupport.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/MidiReceiveThread.h"

using namespace receive_test_support;

namespace receive_workers_test
{

constexpr int kHangMs = 60000;

// A dispatcher that records what each worker hands it. With the gate closed, the main worker's first message
// holds it inside midiReceive until the test opens the gate, so that the test can fill the queue behind it.
class RecordingReceive : public CMidiReceive
{
public:
    RecordingReceive(R7QIMemAPI* api, R7QQObject* editor) : CMidiReceive(api, editor) {}

    bool preMidiReceive(int length, const unsigned char* bytes, bool) override
    {
        std::lock_guard lock(mutex);
        pre.push_back(hex(bytes, length));
        return true;
    }
    bool midiReceive(int length, const unsigned char* bytes, bool channelMessage) override
    {
        if (gateClosed.exchange(false))
        {
            held = true;
            gate.wait();
        }
        if (passThrough)
            (void)CMidiReceive::midiReceive(length, bytes, channelMessage);
        std::lock_guard lock(mutex);
        main.push_back(hex(bytes, length));
        return true;
    }
    std::vector<std::string> mainSeen()
    {
        std::lock_guard lock(mutex);
        return main;
    }
    // What a wait polls: a copy of every message seen (64 KiB ones among them) under the mutex, every few
    // milliseconds, would keep the worker from adding the next one.
    std::size_t mainCount()
    {
        std::lock_guard lock(mutex);
        return main.size();
    }
    std::vector<std::string> preSeen()
    {
        std::lock_guard lock(mutex);
        return pre;
    }

    std::mutex mutex;
    std::vector<std::string> pre;
    std::vector<std::string> main;
    std::atomic<bool> gateClosed{false};
    std::atomic<bool> held{false};
    std::atomic<bool> passThrough{false};
    std::promise<void> opener;
    std::shared_future<void> gate{opener.get_future().share()};
};

class ReceiveWorkers : public ::testing::Test
{
protected:
    void enqueue(CMidiReceiveThreadSuper& worker, const Bytes& bytes)
    {
        worker.enqueue(bytes.data(), static_cast<int>(bytes.size()));
    }
    // Sends a first message that the main worker holds at the gate.
    void holdMainWorker()
    {
        receive.gateClosed = true;
        enqueue(main, change(0x00, 0x00, 0x00, {0x7F}));
        ASSERT_TRUE(waitFor([&] { return receive.held.load(); }));
    }
    // Opens the gate and waits until the main worker has handed on count messages after the held one (the
    // bound only stops a hang: a sanitizer build on a loaded machine takes seconds for a full queue).
    std::vector<std::string> releaseAndCollect(std::size_t count)
    {
        receive.opener.set_value();
        EXPECT_TRUE(waitFor([&] { return receive.mainCount() >= count + 1; }, kHangMs));
        main.allProcess();
        std::vector<std::string> seen = receive.mainSeen();
        seen.erase(seen.begin());
        return seen;
    }

    LinkMemAPIHolder api;
    RecordingReceive receive{api.api, api->editor};
    CMidiReceiveThread main{&receive};
    CPreMidiReceiveThread pre{&receive};
};

TEST_F(ReceiveWorkers, OnlyTheNewestPartVolumeChangeOfEachPartSurvivesInArrivalOrder)
{
    holdMainWorker();
    enqueue(main, change(0x37, 0x00, 0x0E, {0x10}));
    enqueue(main, change(0x37, 0x00, 0x0E, {0x20}));
    enqueue(main, change(0x37, 0x00, 0x0E, {0x30}));
    enqueue(main, change(0x37, 0x01, 0x0E, {0x40}));
    EXPECT_EQ(releaseAndCollect(2),
              (std::vector<std::string>{"F0 43 10 7F 0D 37 00 0E 30 F7", "F0 43 10 7F 0D 37 01 0E 40 F7"}));
}

TEST_F(ReceiveWorkers, AMessageBetweenPartVolumeChangesThinsNothing)
{
    holdMainWorker();
    const Bytes dump = bulkDump(0x0E, 0x30, 0x00, {0x01, 0x02});
    enqueue(main, change(0x37, 0x00, 0x0E, {0x10}));
    enqueue(main, dump);
    enqueue(main, change(0x37, 0x00, 0x0E, {0x20}));
    EXPECT_EQ(releaseAndCollect(3), (std::vector<std::string>{"F0 43 10 7F 0D 37 00 0E 10 F7", hex(dump),
                                                              "F0 43 10 7F 0D 37 00 0E 20 F7"}));
}

TEST_F(ReceiveWorkers, AQueuedVoiceNumberChangeIsReplacedByTheNextOfTheSamePart)
{
    holdMainWorker();
    enqueue(main, change(0x37, 0x02, 0x03, {0x01}));
    enqueue(main, change(0x37, 0x02, 0x03, {0x02}));
    enqueue(main, change(0x37, 0x03, 0x03, {0x05}));
    enqueue(main, change(0x65, 0x00, 0x02, {0x06}));
    enqueue(main, change(0x37, 0x02, 0x03, {0x03}));
    enqueue(main, change(0x65, 0x00, 0x02, {0x07}));
    // Each new change of part 3 removed the oldest queued one; part 4's change and the voice-mode changes
    // are thinned on their own address only.
    EXPECT_EQ(releaseAndCollect(3),
              (std::vector<std::string>{"F0 43 10 7F 0D 37 03 03 05 F7", "F0 43 10 7F 0D 37 02 03 03 F7",
                                        "F0 43 10 7F 0D 65 00 02 07 F7"}));
}

TEST_F(ReceiveWorkers, AHeldWorkersQueueTakesNoMoreThanItsRoomAndCountsWhatItDrops)
{
    holdMainWorker();
    // Messages of 64 KiB, each counted with its cost, fill the queue behind the held one.
    constexpr std::size_t kLength = 65536;
    const std::size_t fit =
        CMidiReceiveThreadSuper::kQueueBytes / (kLength + CMidiReceiveThreadSuper::kMessageCost);
    const auto message = [](std::size_t number)
    {
        Bytes bytes(kLength, 0x01);
        bytes[0] = 0xF0;
        bytes[1] = 0x43;
        bytes[2] = 0x10;
        bytes[3] = static_cast<unsigned char>(number);
        bytes.back() = 0xF7;
        return bytes;
    };
    for (std::size_t i = 0; i < fit; ++i)
        enqueue(main, message(i));
    EXPECT_EQ(main.overflowed(), 0);
    enqueue(main, message(fit));
    EXPECT_EQ(main.overflowed(), 1) << "no room for one more";

    const std::vector<std::string> seen = releaseAndCollect(fit);
    ASSERT_EQ(seen.size(), fit);
    for (std::size_t i = 0; i < fit; ++i)
        EXPECT_EQ(seen[i], hex(message(i))) << i;
    enqueue(main, message(fit + 1));
    EXPECT_TRUE(waitFor([&] { return receive.mainCount() == fit + 2; }, kHangMs)) << "room again";
    EXPECT_EQ(main.overflowed(), 1);
}

TEST_F(ReceiveWorkers, HeartbeatsAndActiveSenseRepliesReachThePreWorkerOnly)
{
    const std::vector<Bytes> messages{change(0x70, 0x01, 0x00, {0x00}), change(0x70, 0x00, 0x06, {0x01}),
                                      change(0x37, 0x00, 0x0E, {0x10})};
    for (const Bytes& message : messages)
    {
        enqueue(pre, message);
        enqueue(main, message);
    }
    ASSERT_TRUE(waitFor([&] { return receive.preSeen().size() == 3 && receive.mainSeen().size() == 1; }));
    EXPECT_EQ(receive.preSeen(),
              (std::vector<std::string>{hex(messages[0]), hex(messages[1]), hex(messages[2])}));
    EXPECT_EQ(receive.mainSeen(), std::vector<std::string>{hex(messages[2])});
}

TEST_F(ReceiveWorkers, ANoteOnWithVelocityZeroIsShownAsANoteOff)
{
    receive.passThrough = true;
    std::mutex mutex;
    std::vector<std::string> notes;
    QObject::connect(
        api->editor, &R7QQObject::noteOff, api->editor,
        [&](int channel, int key, int velocity)
        {
            std::lock_guard lock(mutex);
            notes.push_back("off " + std::to_string(channel) + " " + std::to_string(key) + " " +
                            std::to_string(velocity));
        },
        Qt::DirectConnection);
    QObject::connect(
        api->editor, &R7QQObject::noteOn, api->editor,
        [&](int channel, int key, int velocity)
        {
            std::lock_guard lock(mutex);
            notes.push_back("on " + std::to_string(channel) + " " + std::to_string(key) + " " +
                            std::to_string(velocity));
        },
        Qt::DirectConnection);
    enqueue(main, Bytes{0x92, 0x3C, 0x00});
    enqueue(main, Bytes{0x82, 0x3D, 0x10});
    enqueue(main, Bytes{0x92, 0x3E, 0x40});
    ASSERT_TRUE(waitFor([&] { return receive.mainSeen().size() == 3; }));
    main.stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(notes, (std::vector<std::string>{"off 2 60 0", "off 2 61 16", "on 2 62 64"}));
}

TEST_F(ReceiveWorkers, AfterStopEverythingIsDropped)
{
    enqueue(main, change(0x37, 0x00, 0x0E, {0x10}));
    ASSERT_TRUE(waitFor([&] { return receive.mainSeen().size() == 1; }));
    main.stop();
    pre.stop();
    EXPECT_TRUE(main.isStop());
    enqueue(main, change(0x37, 0x00, 0x0E, {0x11}));
    enqueue(pre, change(0x37, 0x00, 0x0E, {0x11}));
    EXPECT_TRUE(main.isQueueEmpty());
    EXPECT_TRUE(pre.isQueueEmpty());
    EXPECT_FALSE(main.isRunning());
    EXPECT_EQ(receive.mainSeen().size(), 1u);
    EXPECT_TRUE(receive.preSeen().empty());
}

TEST_F(ReceiveWorkers, AllProcessOnAnIdleOrUnstartedWorkerReturnsAtOnce)
{
    main.setQuietWindow(2000);
    QElapsedTimer timer;
    timer.start();
    main.allProcess(); // never started
    enqueue(main, change(0x37, 0x00, 0x0E, {0x10}));
    ASSERT_TRUE(waitFor([&] { return receive.mainSeen().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return main.isQueueEmpty(); }));
    QThread::msleep(20); // the worker goes back to its wait
    main.allProcess();
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(ReceiveWorkers, AllProcessReturnsOnlyAQuietWindowAfterTheLastSysExOfTheMaker)
{
    constexpr int kWindow =
        1000; // wide enough that a busy machine stretching the 100 ms gaps keeps them inside it
    main.setQuietWindow(kWindow);
    holdMainWorker();
    std::atomic<qint64> lastSent{0};
    QElapsedTimer clock;
    clock.start();
    // The instrument keeps sending bulk blocks for a while after the wait began.
    std::thread instrument(
        [&]
        {
            for (int i = 0; i < 6; ++i)
            {
                QThread::msleep(100);
                const Bytes block = bulkDump(0x0C, 0x0A, static_cast<std::uint8_t>(i), {0x01});
                lastSent = clock.elapsed();
                main.enqueue(block.data(), static_cast<int>(block.size()));
            }
        });
    std::thread opener(
        [&]
        {
            QThread::msleep(50);
            receive.opener.set_value();
        });
    main.allProcess();
    const qint64 returned = clock.elapsed();
    instrument.join();
    opener.join();
    EXPECT_GE(returned, lastSent.load() + kWindow - 5);
    EXPECT_EQ(receive.mainSeen().size(), 7u);
}

TEST_F(ReceiveWorkers, AllProcessGivesUpOnAStuckWorkerAtItsLimit)
{
    main.setDrainLimit(150);
    holdMainWorker(); // the dispatcher never returns while the gate is shut
    QElapsedTimer timer;
    timer.start();
    main.allProcess();
    EXPECT_GE(timer.elapsed(), 140);
    EXPECT_LT(timer.elapsed(), 10000);
    receive.opener.set_value();
}

TEST(ReceiveWorkerData, OnlyPartVolumeChangesMayBeThinned)
{
    const struct
    {
        Bytes message;
        bool thinnable;
    } cases[] = {
        {change(0x37, 0x00, 0x0E, {0x10}), true},
        {change(0x37, 0x0F, 0x0E, {0x10}), true},
        {change(0x37, 0x10, 0x0E, {0x10}), false},
        {change(0x37, 0x00, 0x0D, {0x10}), false},
        {change(0x37, 0x00, 0x03, {0x10}), false},
        {Bytes{0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x37, 0x00, 0x0E, 0xF7}, false}, // a request, not a change
        {bulkDump(0x37, 0x00, 0x0E, {0x01}), false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(hex(each.message));
        const CMidiReceiveData data(each.message.data(), static_cast<int>(each.message.size()));
        EXPECT_EQ(data.thinOutOk(), each.thinnable);
        EXPECT_EQ(hex(data.data(), data.length()), hex(each.message));
    }
}

} // namespace receive_workers_test
