// The synchronous bulk sender: queued voices go to the bulk machinery in order, the caller waits for the end
// (in a local event loop on the GUI thread), a failed bulk takes the editor offline.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <mutex>
#include <thread>

#include "ReceiveTestSupport.h"
#include "devicelink/SynchronousBulkSender.h"

using namespace receive_test_support;

namespace synchronous_bulk_sender_test
{

class SynchronousBulkSender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        api->setStateQuietly(220, 4, 2);
        QObject::connect(
            api->editor, &R7QQObject::waitBulk, api->editor,
            [this](bool on)
            {
                std::lock_guard lock(waitsMutex);
                waits.push_back(on);
            },
            Qt::DirectConnection);
    }
    void TearDown() override
    {
        // The sender's thread may still be inside the hook, which uses this fixture: the replacement waits
        // for it to return.
        api->setOnLog(nullptr);
        joinEnder();
    }
    // Ends the bulk with the result on another thread as soon as its first block is sent.
    void endBulkAtFirstSend(bool result)
    {
        api->setOnLog(
            [this, result](const std::string& event)
            {
                if (event != "sendNextBulk")
                    return;
                // The ender first waits for its own thread object to be stored: the caller it wakes then
                // finds it.
                std::lock_guard lock(enderMutex);
                ender = std::thread(
                    [this, result]
                    {
                        {
                            std::lock_guard stored(enderMutex);
                        }
                        sender.bulkEnded(result);
                    });
            });
    }
    void joinEnder()
    {
        std::thread running;
        {
            std::lock_guard lock(enderMutex);
            running = std::move(ender);
        }
        if (running.joinable())
            running.join();
    }

    LinkMemAPIHolder api;
    CSynchronousBulkSender sender{api.api};
    std::mutex enderMutex; // guards ender, which the sender's thread stores and the test joins
    std::thread ender;
    // The wait marks, pushed on the thread that emits them (the sender's own when it goes offline).
    std::vector<bool> waitMarks()
    {
        std::lock_guard lock(waitsMutex);
        return waits;
    }
    std::mutex waitsMutex; // guards waits
    std::vector<bool> waits;
};

TEST_F(SynchronousBulkSender, QueuedVoicesArePreparedInOrderThenTheFirstBlockIsSent)
{
    sender.prepare(VoiceBank::kNormalUser1, 1);
    sender.prepare(VoiceBank::kDrumUser, 2);
    sender.prepare(VoiceBank::kNormalUser4, 3);
    EXPECT_TRUE(api->events().empty());
    endBulkAtFirstSend(true);
    sender.bulkStart();
    joinEnder();
    EXPECT_EQ(api->events(),
              (std::vector<std::string>{"prepareBulk 8 1", "prepareBulk 15 2", "prepareBulk 11 3",
                                        "sendNextBulk", "allReceivedBulkProcess", "abortBulk"}));
    EXPECT_TRUE(sender.isQueueEmpty());
    EXPECT_FALSE(sender.isSending());
    EXPECT_EQ(api->state(220, 4), 2);
    EXPECT_EQ(waitMarks(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()); // the link is free again
}

TEST_F(SynchronousBulkSender, OnTheGuiThreadTheWaitLetsPostedWorkRun)
{
    sender.setWaitLimit(60000);
    sender.prepare(VoiceBank::kNormalUser1, 1);
    // The bulk's end reaches the GUI thread as a posted call, as a sync's progress does.
    api->setOnLog(
        [this](const std::string& event)
        {
            if (event == "sendNextBulk")
                QMetaObject::invokeMethod(
                    api->editor, [this] { sender.bulkEnded(true); }, Qt::QueuedConnection);
        });
    QElapsedTimer timer;
    timer.start();
    sender.bulkStart();
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_FALSE(sender.isSending());
    EXPECT_EQ(api->count("abortBulk"), 1);
}

TEST_F(SynchronousBulkSender, OfflineTheStartReturnsAtOnceDropsTheQueueAndEndsTheWaitState)
{
    sender.setWaitLimit(60000);
    sender.prepare(VoiceBank::kNormalUser1, 1);
    api->setStateQuietly(220, 4, 1);
    QElapsedTimer timer;
    timer.start();
    sender.bulkStart();
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_TRUE(sender.isQueueEmpty());
    EXPECT_TRUE(api->events().empty());
    EXPECT_FALSE(sender.isRunning());
    EXPECT_EQ(waitMarks(), (std::vector<bool>{true, false})) << "the wait state stays announced";
}

// A road that wrote no voice (an import whose first voice failed) still starts the send: nothing will end, so
// nothing is waited for.
TEST_F(SynchronousBulkSender, WithNothingQueuedTheStartReturnsAtOnce)
{
    constexpr int kLimitMs = 10000;
    sender.setWaitLimit(kLimitMs);
    QElapsedTimer timer;
    timer.start();
    std::thread caller([this] { sender.bulkStart(); });
    caller.join();
    EXPECT_LT(timer.elapsed(), kLimitMs / 2);
    EXPECT_TRUE(api->events().empty());
    EXPECT_TRUE(waitMarks().empty());
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
}

// The main window's wait overlay takes a free token when the wait is announced and gives back only what it
// took. The sender announces its wait with the token held, so the overlay leaves the token to the sender,
// which sends at once; the token is free again after the bulk.
TEST_F(SynchronousBulkSender, AnOverlayThatTakesAFreeTokenAtTheAnnouncementLeavesItToTheSender)
{
    constexpr int kLimitMs = 10000;
    sender.setWaitLimit(kLimitMs);
    bool overlayHolds = false;
    QObject overlay;
    QObject::connect(
        api->editor, &R7QQObject::waitBulk, &overlay,
        [&](bool on)
        {
            if (on && !overlayHolds)
            {
                overlayHolds = api->MAPI_trySetSyncReadyFlag();
            }
            else if (!on && overlayHolds)
            {
                (void)api->MAPI_resetSyncReadyFlag();
                overlayHolds = false;
            }
        },
        Qt::DirectConnection);
    sender.prepare(VoiceBank::kNormalUser2, 5);
    sender.prepare(VoiceBank::kNormalUser2, 6);
    EXPECT_FALSE(overlayHolds) << "the overlay took the sender's token";
    EXPECT_TRUE(api->isSyncReady()) << "the token is free until the sender's thread takes it";
    endBulkAtFirstSend(true);
    QElapsedTimer timer;
    timer.start();
    std::thread caller([this] { sender.bulkStart(); });
    caller.join();
    joinEnder();
    EXPECT_LT(timer.elapsed(), kLimitMs) << "the sender waited out its limit";
    EXPECT_EQ(api->events(), (std::vector<std::string>{"prepareBulk 9 5", "prepareBulk 9 6", "sendNextBulk",
                                                       "allReceivedBulkProcess", "abortBulk"}));
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    (void)api->MAPI_resetSyncReadyFlag();
}

TEST_F(SynchronousBulkSender, AFailedBulkTakesTheEditorOfflineAndWakesTheCallerBeforeTheLimit)
{
    sender.setWaitLimit(60000);
    sender.prepare(VoiceBank::kNormalUser2, 7);
    endBulkAtFirstSend(false);
    QElapsedTimer timer;
    timer.start();
    // A caller off the GUI thread waits on the condition.
    std::thread caller([this] { sender.bulkStart(); });
    caller.join();
    joinEnder();
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(api->state(220, 4), 0);
    EXPECT_EQ(api->count("set 220/4=0"), 1);
}

TEST_F(SynchronousBulkSender, ABulkItDidNotStartChangesNothing)
{
    sender.bulkEnded(false);
    sender.bulkEnded(true);
    EXPECT_TRUE(api->events().empty());
    EXPECT_EQ(api->state(220, 4), 2);
}

TEST_F(SynchronousBulkSender, PrepareQueuesAtOnceWhileAnotherTransferHoldsTheLinkAndLeavesTheTokenAlone)
{
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    sender.prepare(VoiceBank::kNormalUser3, 4);
    EXPECT_FALSE(sender.isQueueEmpty());
    EXPECT_EQ(waitMarks(), (std::vector<bool>{true}));
    EXPECT_FALSE(api->MAPI_trySetSyncReadyFlag()) << "still the other transfer's";
    EXPECT_TRUE(api->events().empty());
    (void)api->MAPI_resetSyncReadyFlag();
}

TEST_F(SynchronousBulkSender, TheSendersThreadWaitsForTheTokenAndSendsOnceItIsFree)
{
    sender.setWaitLimit(3600000);
    sender.prepare(VoiceBank::kNormalUser3, 4);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    endBulkAtFirstSend(true);
    // The caller waits off the GUI thread; with a limit of an hour only the bulk's end wakes it.
    std::thread caller([this] { sender.bulkStart(); });
    (void)api->MAPI_resetSyncReadyFlag();
    caller.join();
    joinEnder();
    EXPECT_EQ(api->events(), (std::vector<std::string>{"prepareBulk 10 4", "sendNextBulk",
                                                       "allReceivedBulkProcess", "abortBulk"}));
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()); // the bulk's end gave the token back
}

TEST_F(SynchronousBulkSender, ALinkThatStaysBusyForTheWholeLimitDropsTheVoicesAndWakesTheCaller)
{
    sender.setWaitLimit(100);
    sender.prepare(VoiceBank::kNormalUser1, 1);
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    std::thread caller([this] { sender.bulkStart(); });
    caller.join();
    ASSERT_TRUE(sender.wait(5000));
    EXPECT_TRUE(sender.isQueueEmpty());
    EXPECT_TRUE(api->events("prepareBulk").empty());
    EXPECT_EQ(waitMarks(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(api->MAPI_trySetSyncReadyFlag()) << "the token stays with its holder";
    (void)api->MAPI_resetSyncReadyFlag();
}

TEST_F(SynchronousBulkSender, GoingOfflineBeforeTheThreadRunsDropsTheQueueAndFreesTheLink)
{
    sender.setWaitLimit(200);
    sender.prepare(VoiceBank::kNormalUser1, 1);
    // The link is held when the start checks the online state, and the editor goes offline meanwhile.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    std::thread sync(
        [&]
        {
            QThread::msleep(30);
            api->setStateQuietly(220, 4, 1);
            (void)api->MAPI_resetSyncReadyFlag();
        });
    sender.bulkStart(); // returns after its limit: no bulk ends
    sync.join();
    ASSERT_TRUE(sender.wait(5000));
    EXPECT_TRUE(sender.isQueueEmpty());
    EXPECT_TRUE(api->events("prepareBulk").empty());
    EXPECT_EQ(waitMarks(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
}

} // namespace synchronous_bulk_sender_test
