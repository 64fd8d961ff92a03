/*
 * Plays the host and the instrument around a CTotalRecall and checks what the host's progress
 * handler hears. A test calls start on its own thread, where it returns once the sync runs, or
 * through startOffGui on a second thread, which stands for the host until hostReturns joins it.
 * Firmware and identity answers are handed in directly, then Instrument answers the bulk requests
 * step by step. The handler may be called from either thread, so its record is locked. A
 * successful recall closes with "Complete", a failed or canceled one with its text and then MPEnd.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "SyncTestSupport.h"
#include "devicelink/TotalRecall.h"
#include "platform/com/HostProtocol.h"

namespace total_recall_test
{

using namespace sync_test_support;
using Strings = std::vector<std::string>;

// The host's progress handler: every call as text, "progress 86 Synchronizing ..." or "end 80000008".
class RecordingHandler final : public IMPClientProgressHandler
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        // COM wants the out pointer null when an interface is refused, so that no caller goes on
        // with an old value.
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    // The handlers live on the tests' stacks, so the counts are fixed and a Release deletes
    // nothing.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT MPProgress(unsigned int reserved, int current, int maximum,
                       const unsigned short* message) override
    {
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(message));
        {
            // The lock ends before onProgress runs. A cancel from there reports "Canceled" on the
            // same thread, which would lock this non-recursive mutex a second time.
            std::lock_guard lock(m_mutex);
            // A wrong argument becomes an extra entry, so it fails the tests that compare the
            // whole list of calls.
            if (reserved != 0 || maximum != 100)
                m_calls.push_back("bad arguments");
            m_calls.push_back("progress " + std::to_string(current) + " " + text.toStdString());
        }
        if (onProgress)
            onProgress(text);
        return S_OK;
    }
    HRESULT MPEnd(unsigned int reserved, HRESULT result) override
    {
        std::lock_guard lock(m_mutex);
        if (reserved != 0)
            m_calls.push_back("bad arguments");
        // A failure code is negative as an HRESULT; through quint32 its hex text is the plain
        // eight digits, such as 80000008.
        m_calls.push_back("end " + QString::number(static_cast<quint32>(result), 16).toStdString());
        return S_OK;
    }
    Strings calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // Called after each progress report, outside the record's lock (a host may call back from here).
    std::function<void(const QString&)> onProgress;

private:
    mutable std::mutex m_mutex;
    Strings m_calls;
};

class TotalRecallTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        recall = new CTotalRecall(api.api, autoSync);
        // Keeps waits for the lock short; the test that cancels during such a wait puts the
        // class's own interval back.
        recall->setLockPollInterval(1);
    }
    void TearDown() override
    {
        // The recall was built on the fixture's api and autoSync, so it goes before them.
        delete recall;
        SyncFixture::TearDown();
    }
    // With globalEnabled 0 the features left weigh 5 together, so the first one done is 20 %. With
    // 1 the total is 11.
    void setPrefs(int globalEnabled, int globalDirection)
    {
        api->prefs.values[560] = globalEnabled;
        api->prefs.values[561] = globalDirection;
        api->prefs.values[562] = 0;
        api->prefs.values[564] = 0;
    }
    // Runs start on a thread of its own (a host's) and answers whether it has returned, handling events.
    void startOffGui(RecordingHandler& handler)
    {
        // Reset before the thread starts: a true left from an earlier round would let hostReturns
        // answer at once. The earlier thread must be joined by then, since assigning to a joinable
        // std::thread terminates the program.
        returned = false;
        host = std::thread(
            [this, &handler]
            {
                recall->start(&handler);
                returned = true;
            });
    }
    bool hostReturns()
    {
        // Waits with events running before it joins; a join alone would halt this thread's event
        // handling while the host may still depend on it.
        const bool done = receive_test_support::waitFor([this] { return returned.load(); }, 20000);
        if (host.joinable())
            host.join();
        return done;
    }

    // Owned by the fixture; a test that deletes it itself sets it to null, so that TearDown
    // deletes nothing twice.
    CTotalRecall* recall = nullptr;
    std::thread host;
    std::atomic<bool> returned{false};
};

TEST_F(TotalRecallTest, ProgressNamesTheStageAndTheDirection)
{
    struct Case
    {
        int direction;
        const char* stage;
    };
    for (const Case& c : {Case{1, "Synchronizing Global : Tarnlow A / Tarnlow B > PC"},
                          Case{0, "Synchronizing Global : PC > Tarnlow A / Tarnlow B"}})
    {
        SCOPED_TRACE(c.direction);
        setPrefs(1, c.direction);
        RecordingHandler handler;
        recall->start(&handler); // on the GUI thread: returns once the sync has started
        ASSERT_EQ(autoSync->state(), CAutoSyncManager::kStateWaitingIdentity);
        // Version 0 is the accepted answer and lets the sync go on to its bulk transfers; 1 gives
        // the firmware error tested below.
        autoSync->recieveMachineVer(0);
        Instrument instrument(*api, *dispatcher);
        while (autoSync->currentFeature() != CSyncManager::kFeatureGlobalBulk)
            ASSERT_TRUE(instrument.step());
        api->editor->emitBulkProgress(50);
        // Weights 1, 1, 1, 2, 3, 3: the global bulk at 50 % is (800 + 150) / 11 = 86.
        EXPECT_EQ(handler.calls().back(), std::string("progress 86 ") + c.stage);
        // The always-run features have no stage text.
        EXPECT_EQ(handler.calls().front(), "progress 9 Synchronizing");
        instrument.run();
        EXPECT_EQ(handler.calls().back(), "progress 100 Complete");
        const Strings calls = handler.calls();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) { return call.rfind("end", 0) == 0; }),
                  0);
        EXPECT_FALSE(recall->isRunning());
        EXPECT_EQ(api->state(220, 4), 2);
        // The finished sync left 2 here. It is put back so that the second direction starts from
        // the same state as the first.
        api->setStateQuietly(220, 4, 0);
        api->clearLog();
    }
}

TEST_F(TotalRecallTest, SamePercentageTwiceSendsOneMessage)
{
    setPrefs(0, 0);
    RecordingHandler handler;
    recall->start(&handler);
    recall->setProgress(5);
    recall->setProgress(5);
    EXPECT_EQ(handler.calls(), (Strings{"progress 5 Synchronizing"}));
    // The cancel follows the comparison because it adds messages of its own; it also ends the
    // recall before TearDown.
    recall->cancel();
}

TEST_F(TotalRecallTest, HostMayCancelFromInsideItsProgressReport)
{
    setPrefs(0, 0);
    RecordingHandler handler;
    handler.onProgress = [this](const QString& text)
    {
        // Only the first text cancels. The cancel reports "Canceled" through this same function
        // and would otherwise call itself again.
        if (text == QLatin1String("Synchronizing"))
            recall->cancel();
    };
    recall->start(&handler);
    autoSync->recieveMachineVer(0);
    Instrument(*api, *dispatcher).step();
    EXPECT_EQ(handler.calls(),
              (Strings{"progress 20 Synchronizing", "progress 20 Canceled", "end 80000008"}));
    // The cancel has told the host already, but the sync may end later, so events are handled
    // until it has.
    EXPECT_TRUE(receive_test_support::waitFor([this] { return !autoSync->isSyncRunning(); }));
    EXPECT_FALSE(api->editor->isBulkTransmitting());
}

TEST_F(TotalRecallTest, RecallDuringADataSyncIsBusy)
{
    setPrefs(1, 1);
    dataSync->syncSettings[CSyncManager::kSettingUserNormal1] = {R7QEditorMidi::kSyncFromInstrument, true};
    ASSERT_TRUE(dataSync->start());
    RecordingHandler handler;
    startOffGui(handler);
    ASSERT_TRUE(hostReturns());
    EXPECT_EQ(handler.calls(), (Strings{"progress 0 Sync Error - Busy", "end 80000008"}));
    // The refused recall must leave the data sync, which holds the instrument, running untouched.
    EXPECT_TRUE(dataSync->isSyncRunning());
    EXPECT_TRUE(api->editor->isBulkTransmitting());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
}

TEST_F(TotalRecallTest, CancelWhileWaitingForTheLockStartsNoSync)
{
    setPrefs(1, 1);
    recall->setLockPollInterval(CTotalRecall::kLockPollInterval);
    // The test holds the lock, so start keeps polling on the host's thread and the cancel meets it
    // there. The lock is given back only after the host has returned, so the recall can never have
    // taken it.
    ASSERT_EQ(api->MAPI_lock(true), 0);
    RecordingHandler handler;
    startOffGui(handler);
    ASSERT_TRUE(receive_test_support::waitFor([this] { return recall->isRunning(); }));
    recall->cancel();
    ASSERT_TRUE(hostReturns());
    ASSERT_EQ(api->MAPI_lock(false), 0);
    EXPECT_EQ(handler.calls(), (Strings{"progress 0 Canceled", "end 80000008"}));
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
    EXPECT_FALSE(api->editor->isBulkTransmitting());
}

TEST_F(TotalRecallTest, CancelDuringTheSyncEndsItOnTheGuiThread)
{
    setPrefs(0, 0);
    RecordingHandler handler;
    SignalRecorder recorder(*autoSync);
    startOffGui(handler);
    ASSERT_TRUE(receive_test_support::waitFor([this] { return autoSync->isSyncRunning(); }));
    autoSync->recieveMachineVer(0);
    Instrument(*api, *dispatcher).step(); // the mode: 1 of weight 5, 20 %
    recall->cancel();
    ASSERT_TRUE(hostReturns());
    EXPECT_EQ(handler.calls(),
              (Strings{"progress 20 Synchronizing", "progress 20 Canceled", "end 80000008"}));
    ASSERT_TRUE(receive_test_support::waitFor([this] { return !autoSync->isSyncRunning(); }));
    EXPECT_EQ(recorder.events.back(), "abort 20");
    EXPECT_FALSE(api->editor->isBulkTransmitting());
    // A canceled sync leaves this state at 0, where a completed one sets it to 2.
    EXPECT_EQ(api->state(220, 4), 0);
}

TEST_F(TotalRecallTest, ErrorsReachTheHostAsTheirTexts)
{
    struct Case
    {
        const char* name;
        std::function<void(CAutoSyncManager&, CIdentityRequest&)> fail;
        const char* text;
    };
    // Each failure strikes before a feature is done, hence 0 %. The rounds share one recall, so
    // they also show that it can start again after an error.
    const Case cases[] = {
        {"firmware", [](CAutoSyncManager& m, CIdentityRequest&) { m.recieveMachineVer(1); },
         "progress 0 Firmware Version Error"},
        {"hardware", [](CAutoSyncManager&, CIdentityRequest& i) { emit i.emitIncorrectHardware(); },
         "progress 0 Incorrect Hardware"},
        {"time-out",
         [](CAutoSyncManager&, CIdentityRequest& i) { emit i.emitTimeOutErr(Bulk::kErrorTimeOut); },
         "progress 0 Sync Error"},
    };
    setPrefs(0, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        startOffGui(handler);
        ASSERT_TRUE(receive_test_support::waitFor([this] { return autoSync->isSyncRunning(); }));
        c.fail(*autoSync, *identity);
        ASSERT_TRUE(hostReturns());
        EXPECT_EQ(handler.calls(), (Strings{c.text, "end 80000008"}));
        EXPECT_FALSE(api->editor->isBulkTransmitting());
    }
}

TEST_F(TotalRecallTest, DeletingTheRecallLetsAWaitingHostGo)
{
    setPrefs(0, 0);
    RecordingHandler handler;
    startOffGui(handler);
    ASSERT_TRUE(receive_test_support::waitFor([this] { return autoSync->isSyncRunning(); }));
    // The host's thread is still inside start here; the destructor has to release it, or
    // hostReturns would run into its limit.
    delete recall;
    recall = nullptr;
    EXPECT_TRUE(hostReturns());
}

// Without preferences the recall returns at once without a sync and reports nothing, also to a later cancel.
TEST_F(TotalRecallTest, NoPreferencesReturnsWithoutASyncAndReportsNothing)
{
    api->withPrefs = false;
    RecordingHandler handler;
    startOffGui(handler);
    ASSERT_TRUE(hostReturns());
    EXPECT_TRUE(handler.calls().empty());
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);
    EXPECT_TRUE(api->isSyncReady()) << "the sync token is left free";
    (void)recall->cancel();
    EXPECT_TRUE(handler.calls().empty());
}

} // namespace total_recall_test
