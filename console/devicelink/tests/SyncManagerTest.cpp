/*
 * Runs the automatic and the data sync against a fake memory API and compares the order of their
 * signals, writes and bulk steps. A sync takes the sync-ready flag, works through a queue of
 * weighted features and frees the flag at its end, whichever way it ends. Parameter features go
 * through CSyncParamSender, which waits for the answer to each request, and bulk features advance
 * on the editor's bulk signals. SignalRecorder notes the signals as text such as "next 9 1" or
 * "abort 40". The last tests swap the fake for the product memory API, with and without an
 * instrument thread behind it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "SyncTestSupport.h"
#include "devicelink/AutoSyncManager.h"
#include "devicelink/DeviceLinkObjects.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/SyncParamSender.h"
#include "devicelink/TotalRecall.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"

namespace sync_manager_test
{

using namespace sync_test_support;
using namespace R7QEditorMidi;
using Strings = std::vector<std::string>;

// Adds nothing to the fixture but a suite name of its own, and serves as the base of the parameter
// sender's suite further down.
class SyncManagerTest : public SyncFixture
{
};

// Features 0, 1, 3, 2, 7, 6 (weights 1, 1, 1, 2, 1, 5: 11) in multi mode, every answer in turn.
TEST_F(SyncManagerTest, OverallProgressFollowsTheWeightsToTheBulkEnd)
{
    enable(*autoSync, CSyncManager::kSettingCurrent, kSyncFromInstrument);
    SignalRecorder recorder(*autoSync);
    startAuto();
    EXPECT_EQ(autoSync->totalWeight(), 11);
    EXPECT_EQ(autoSync->currentFeature(), CSyncManager::kFeatureMode);
    EXPECT_EQ(autoSync->featureQueue(),
              (QList<CSyncManager::SyncFeature>{CSyncManager::kFeatureSystemParameters,
                                                CSyncManager::kFeatureQuickSetup, CSyncManager::kFeatureNames,
                                                CSyncManager::kFeatureCurrentVoiceNumber,
                                                CSyncManager::kFeatureCurrentBulk}));

    Instrument instrument(*api, *dispatcher);
    // Instrument answers one step at a time. The loop stops as soon as the last bulk feature is
    // current, so the test can drive that one by hand.
    while (autoSync->currentFeature() != CSyncManager::kFeatureCurrentBulk)
        ASSERT_TRUE(instrument.step());
    api->editor->emitBulkProgress(50);
    EXPECT_EQ(recorder.events.back(), "progress 77");
    EXPECT_TRUE(flagHeld());
    api->editor->emitBulkProgress(100);

    // Feature 1 ends at 200 / 11 = 18; bulks at their ends (300, 500, 600 / 11); feature 6 at 50 % gives
    // (600 + 250) / 11 = 77; the last progress is 99 and the bulk end completes the sync.
    EXPECT_EQ(recorder.only("progress"),
              (Strings{"progress 9", "progress 10", "progress 11", "progress 12", "progress 13",
                       "progress 14", "progress 15", "progress 16", "progress 17", "progress 18",
                       "progress 27", "progress 45", "progress 54", "progress 77", "progress 99"}));
    // Only the features that load a bulk list announce themselves; mode, system parameters and the
    // voice number pass without a "next".
    EXPECT_EQ(recorder.only("next"), (Strings{"next 3 1", "next 2 1", "next 6 1"}));
    // Despite the word, "abort 100" is how a complete sync reports its end; a smaller number tells
    // how far a failed one came.
    EXPECT_EQ(recorder.events.back(), "abort 100");
    EXPECT_TRUE(recorder.only("error").empty());
    EXPECT_FALSE(flagHeld());
    EXPECT_EQ(api->state(220, 4), 2);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateTerminated);
}

TEST_F(SyncManagerTest, CurrentVoiceNumberInMultiModeCompletesWithoutAMessage)
{
    enable(*dataSync, CSyncManager::kSettingCurrent, kSyncFromInstrument);
    ASSERT_TRUE(dataSync->start());
    // Feature 7 is done at once and feature 6 has started: the multi list, nothing written before it.
    EXPECT_EQ(dataSync->currentFeature(), CSyncManager::kFeatureCurrentBulk);
    const Strings log = api->events();
    // The position of the first bulk list splits the log: the check below looks only at what came
    // before it, since later writes would belong to feature 6.
    const auto prepared = std::find(log.begin(), log.end(), "prepareBulk 0");
    ASSERT_NE(prepared, log.end());
    EXPECT_TRUE(
        std::none_of(log.begin(), prepared, [](const std::string& e) { return e.rfind("write", 0) == 0; }));
    EXPECT_TRUE(flagHeld());
}

TEST_F(SyncManagerTest, BulkEndBetweenTwoBulkFeaturesDoesNotEndTheSync)
{
    enable(*dataSync, CSyncManager::kSettingUserNormal1, kSyncFromInstrument);
    enable(*dataSync, CSyncManager::kSettingUserNormal2, kSyncFromInstrument);
    SignalRecorder recorder(*dataSync);
    ASSERT_TRUE(dataSync->start());
    // The bare signal carries the progress alone, whereas emitBulkProgress(100) also brings the
    // bulk to its end. Here the end is sent separately, after the manager has already gone on to
    // feature 10. With two weights of 10 the first bulk makes 1000 / 20 = 50.
    emit api->editor->bulkProgress(100);
    api->editor->emitBulkEnd(true);
    EXPECT_TRUE(flagHeld());
    EXPECT_EQ(recorder.events, (Strings{"next 9 1", "progress 50", "next 10 1"}));
}

TEST_F(SyncManagerTest, ErrorBelowCompletionAbortsWithThePercentageReached)
{
    enable(*dataSync, CSyncManager::kSettingUserNormal1, kSyncFromInstrument);
    SignalRecorder recorder(*dataSync);
    ASSERT_TRUE(dataSync->start());
    api->editor->emitBulkProgress(40);
    api->editor->emitBulkError(Bulk::kErrorTimeOut);
    // A single feature carries the whole weight, so its own 40 % is also the total. The error is
    // told first and the abort after it.
    EXPECT_EQ(recorder.events, (Strings{"next 9 1", "progress 40", "error 1", "abort 40"}));
    EXPECT_FALSE(flagHeld());
    EXPECT_GE(api->count("abortBulk"), 1);
    // Late signals of the ended sync change nothing.
    api->editor->emitBulkProgress(60);
    EXPECT_EQ(recorder.events.size(), 4u);
}

TEST_F(SyncManagerTest, ErrorAtCompletionBeforeTheBulkEndReportsOnlyTheError)
{
    enable(*dataSync, CSyncManager::kSettingUserNormal1, kSyncFromInstrument);
    SignalRecorder recorder(*dataSync);
    ASSERT_TRUE(dataSync->start());
    // Only the progress reaches 100, so the manager holds the total at 99 until the bulk end. An
    // error in this gap is reported without an "abort", yet the flag must still be freed.
    emit api->editor->bulkProgress(100);
    api->editor->emitBulkError(Bulk::kErrorTimeOut);
    EXPECT_EQ(recorder.events, (Strings{"next 9 1", "progress 99", "error 1"}));
    EXPECT_FALSE(flagHeld());
}

TEST_F(SyncManagerTest, ErrorWithoutASyncOfItsOwnChangesNothing)
{
    // Nothing was started, so there is no sync to end: no signal goes out and no bulk is aborted.
    SignalRecorder recorder(*autoSync);
    autoSync->errorOccured(Bulk::kErrorTimeOut);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(api->count("abortBulk"), 0);

    // Another transfer's flag stays with it.
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag());
    // The flag is now held, but by somebody else. The manager has to go by its own state and not
    // by the flag, or it would free a link that another transfer is using.
    autoSync->errorOccured(Bulk::kErrorTimeOut);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(flagHeld());
    EXPECT_EQ(api->count("abortBulk"), 0);
}

TEST_F(SyncManagerTest, EitherManagerRefusesWhileTheOtherRunsAndSaysTheLinkIsBusy)
{
    struct Case
    {
        const char* name;
        bool autoFirst;
    };
    for (const Case& c : {Case{"automatic first", true}, Case{"data first", false}})
    {
        SCOPED_TRACE(c.name);
        enable(*dataSync, CSyncManager::kSettingUserNormal1, kSyncFromInstrument);
        // One cast to the base is enough to give both branches of the conditional a common type.
        // The automatic sync needs no setting enabled, since its fixed features run in any case.
        CSyncManager& first = c.autoFirst ? static_cast<CSyncManager&>(*autoSync) : *dataSync;
        CSyncManager& second = c.autoFirst ? static_cast<CSyncManager&>(*dataSync) : *autoSync;
        SignalRecorder recorder(second);
        SignalRecorder running(first);
        ASSERT_TRUE(first.start());
        // Drops the signals of the successful start, so anything recorded from here on would come
        // from the refused one.
        running.events.clear();
        // The refused start says why (busy) and leaves the running sync and its flag alone.
        EXPECT_FALSE(second.start());
        EXPECT_EQ(recorder.events, Strings{"error 7"});
        EXPECT_TRUE(running.events.empty());
        EXPECT_TRUE(first.isSyncRunning());
        EXPECT_FALSE(second.isSyncRunning());
        EXPECT_TRUE(flagHeld());
        // Ends the running sync and frees the flag, without which the next case could not start.
        first.endSyncAbort(false);
        EXPECT_FALSE(flagHeld());
    }
}

TEST_F(SyncManagerTest, DataSyncWithNothingEnabledEndsAtOnce)
{
    SignalRecorder recorder(*dataSync);
    // An empty queue is no failure: start() answers true and the sync is already over when it
    // returns.
    EXPECT_TRUE(dataSync->start());
    EXPECT_EQ(recorder.events, (Strings{"abort 100"}));
    EXPECT_FALSE(flagHeld());
}

TEST_F(SyncManagerTest, AutomaticSyncWithNothingEnabledRunsTheFixedFeaturesAndGoesOnline)
{
    SignalRecorder recorder(*autoSync);
    startAuto();
    // Mode, system parameters and quick setup weigh 1 each and the names 2, which makes 5. The
    // queue lists three features, as the current one has already been taken out of it.
    EXPECT_EQ(autoSync->totalWeight(), 5);
    EXPECT_EQ(autoSync->currentFeature(), CSyncManager::kFeatureMode);
    EXPECT_EQ(autoSync->featureQueue(), (QList<CSyncManager::SyncFeature>{
                                            CSyncManager::kFeatureSystemParameters,
                                            CSyncManager::kFeatureQuickSetup, CSyncManager::kFeatureNames}));
    Instrument instrument(*api, *dispatcher);
    instrument.run();
    EXPECT_EQ(recorder.only("next"), (Strings{"next 3 1", "next 2 1"}));
    EXPECT_EQ(recorder.events.back(), "abort 100");
    EXPECT_EQ(api->state(220, 4), 2);
    // The mode request first, then the names lists 13 and 14.
    EXPECT_EQ(api->events("write").front(), "write F0 43 30 7F 0D 0A 00 01 F7");
    EXPECT_EQ(api->events("prepareBulk"), (Strings{"prepareBulk 1", "prepareBulk 13", "prepareBulk 14"}));
    EXPECT_EQ(api->count("flushUndoBuffers"), 1);
}

TEST_F(SyncManagerTest, AutomaticQueueWithGlobalCurrentAndVoicesInMultiMode)
{
    enable(*autoSync, CSyncManager::kSettingGlobal, kSyncFromInstrument);
    enable(*autoSync, CSyncManager::kSettingCurrent, kSyncFromInstrument);
    enable(*autoSync, CSyncManager::kSettingVoices, kSyncFromInstrument);
    startAuto();
    // The fixed features give 5 and the current setting 1 + 5 = 6; the global and voice settings
    // together bring the other 56.
    EXPECT_EQ(autoSync->totalWeight(), 67);
    EXPECT_EQ(autoSync->currentFeature(), CSyncManager::kFeatureMode);
    using F = CSyncManager;
    // Parameters come before the bulk of the same setting, and the voices come last.
    EXPECT_EQ(
        autoSync->featureQueue(),
        (QList<F::SyncFeature>{F::kFeatureSystemParameters, F::kFeatureQuickSetup, F::kFeatureNames,
                               F::kFeatureGlobalParameters, F::kFeatureGlobalBulk,
                               F::kFeatureCurrentVoiceNumber, F::kFeatureCurrentBulk, F::kFeatureVoices}));
}

TEST_F(SyncManagerTest, GlobalBulkPreparesTheSystemListOnlyInVoiceMode)
{
    for (int mode : {0, 5})
    {
        SCOPED_TRACE(mode);
        api->setStateQuietly(220, 1, mode);
        // Both rounds share one fake, so the log is emptied or the second round would still see
        // the lists of the first.
        api->clearLog();
        enable(*dataSync, CSyncManager::kSettingGlobal, kSyncFromInstrument);
        ASSERT_TRUE(dataSync->start());
        Instrument instrument(*api, *dispatcher);
        while (dataSync->currentFeature() != CSyncManager::kFeatureGlobalBulk)
            ASSERT_TRUE(instrument.step());
        // Mode 0 prepares lists 2 and 3, mode 5 only list 3. The loop above has just stopped at
        // the global bulk, so no later list can be in the log.
        EXPECT_EQ(api->events("prepareBulk"),
                  mode == 0 ? (Strings{"prepareBulk 2", "prepareBulk 3"}) : (Strings{"prepareBulk 3"}));
        dataSync->endSyncAbort(false);
    }
}

TEST_F(SyncManagerTest, FirmwareVersionOtherThanZeroFailsOnce)
{
    SignalRecorder recorder(*autoSync);
    // start() alone leaves the handshake open, which lets the test supply the version itself.
    ASSERT_TRUE(autoSync->start());
    autoSync->recieveMachineVer(1);
    EXPECT_EQ(recorder.events, (Strings{"error 4", "abort 0"}));
    EXPECT_FALSE(flagHeld());
    // The first call has ended the attempt, so a repeated version must add neither an error nor an
    // abort. The online state stays 0.
    autoSync->recieveMachineVer(1);
    EXPECT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(api->state(220, 4), 0);
}

TEST_F(SyncManagerTest, HandshakeFailuresEndTheAttempt)
{
    struct Case
    {
        const char* name;
        bool port;
        bool withIdentity;
        const char* error;
    };
    for (const Case& c : {Case{"port not connected", false, true, "error 5"},
                          Case{"no identity request", true, false, "error 3"}})
    {
        SCOPED_TRACE(c.name);
        // Each case removes one thing the handshake needs. Both failures show up inside start()
        // itself, which answers false and has freed the flag by the time it returns.
        api->portConnected = c.port;
        api->identity = c.withIdentity ? identity : nullptr;
        SignalRecorder recorder(*autoSync);
        EXPECT_FALSE(autoSync->start());
        EXPECT_EQ(recorder.events, (Strings{c.error, "abort 0"}));
        EXPECT_FALSE(flagHeld());
    }
}

TEST_F(SyncManagerTest, IncorrectHardwareFailsWithErrorSix)
{
    SignalRecorder recorder(*autoSync);
    ASSERT_TRUE(autoSync->start());
    // The attempt had begun well, as start() answered true. The wrong hardware is noticed later
    // and ends it before any progress, hence "abort 0".
    emit identity->emitIncorrectHardware();
    EXPECT_EQ(recorder.events, (Strings{"error 6", "abort 0"}));
}

TEST_F(SyncManagerTest, DataSyncOfTwoUserBanksSendsNoIdentityRequest)
{
    enable(*dataSync, CSyncManager::kSettingUserNormal1, kSyncFromInstrument);
    enable(*dataSync, CSyncManager::kSettingUserNormal3, kSyncFromInstrument);
    // Settings the data sync does not use.
    enable(*dataSync, CSyncManager::kSettingVoices, kSyncFromInstrument);
    SignalRecorder recorder(*dataSync);
    ASSERT_TRUE(dataSync->start());
    // Two banks at 10 each; the voices setting enabled above adds nothing. The banks run as
    // features 9 and 11 and load lists 5 and 7.
    EXPECT_EQ(dataSync->totalWeight(), 20);
    Instrument(*api, *dispatcher).run();
    EXPECT_EQ(recorder.only("next"), (Strings{"next 9 1", "next 11 1"}));
    EXPECT_EQ(recorder.events.back(), "abort 100");
    EXPECT_EQ(api->events("prepareBulk"), (Strings{"prepareBulk 5", "prepareBulk 7"}));
    EXPECT_EQ(api->count("write F0 7E"), 0);
    EXPECT_EQ(api->state(220, 4), 0); // the data sync does not set the instrument online
}

TEST_F(SyncManagerTest, SendingTheCurrentVoiceIgnoresItsEchoesUntilTheEnd)
{
    api->setStateQuietly(220, 1, 0);
    // The voice number the editor holds; it comes back as the byte 21 in the second write expected
    // below.
    api->setStateQuietly(48, 3, 0x21);
    enable(*autoSync, CSyncManager::kSettingCurrent, kSyncToInstrument);
    SignalRecorder recorder(*autoSync);
    startAuto();
    // While the sync sends these three values, the instrument may echo them. The dispatcher has to
    // pass over the echoes until the sync ends, and the list must be empty again afterwards.
    EXPECT_EQ(
        dispatcher->ignoreList(),
        (QList<Address>{kVoiceModeVoiceBankMSBAdrs, kVoiceModeVoiceBankLSBAdrs, kVoiceModeVoiceNumberAdrs}));
    Instrument instrument(*api, *dispatcher);
    // The simulated instrument answers in the same mode the editor was put into above.
    instrument.mode = 0;
    instrument.run();
    EXPECT_EQ(recorder.events.back(), "abort 100");
    EXPECT_TRUE(dispatcher->ignoreList().isEmpty());
    // The editor's mode and voice number went out in request form; the current voice was sent.
    const Strings writes = api->events("write F0 43 40");
    EXPECT_EQ(writes,
              (Strings{"write F0 43 40 7F 0D 0A 00 01 00 F7", "write F0 43 40 7F 0D 65 00 02 21 F7"}));
    EXPECT_EQ(api->count("sendNextBulk"), 1);
    // The two bank addresses are not written by the sender itself: it hands the core a parameter
    // request, as if the instrument had asked for the value.
    EXPECT_EQ(api->events("receiveMIDI"),
              (Strings{"receiveMIDI F0 43 30 7F 0D 65 00 00 F7", "receiveMIDI F0 43 30 7F 0D 65 00 01 F7"}));
}

TEST_F(SyncManagerTest, CompareModeOnTheInstrumentFailsTheAutomaticSyncFromTheWorker)
{
    SignalRecorder recorder(*autoSync);
    ASSERT_TRUE(autoSync->start());
    const Bytes compareOn{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x02, 0x01, 0xF7};
    // The message enters on a foreign thread, where no signal of the manager may reach this
    // thread's receivers directly.
    std::thread worker(
        [&] { dispatcher->midiReceive(static_cast<int>(compareOn.size()), compareOn.data(), false); });
    // Joined before the check, so the message has been handled in full. The recorder is still
    // empty because the failure waits as a queued event until waitFor lets this thread process it.
    worker.join();
    EXPECT_TRUE(recorder.events.empty()); // carried over to this thread first
    EXPECT_TRUE(receive_test_support::waitFor([&] { return !recorder.events.empty(); }));
    EXPECT_EQ(recorder.events, (Strings{"error 3", "abort 0"}));
}

TEST_F(SyncManagerTest, RequestTheCoreRefusesFailsTheSyncWithErrorThree)
{
    enable(*dataSync, CSyncManager::kSettingGlobal, kSyncToInstrument);
    api->receiveResult = static_cast<int>(0x80000008u);
    SignalRecorder recorder(*dataSync);
    (void)dataSync->start();
    // The answer of start() is left aside, because the refusal may reach the manager only once
    // events are processed. After the first refused request no second one goes out, which the
    // count of 1 shows.
    EXPECT_TRUE(receive_test_support::waitFor([&] { return !recorder.only("error").empty(); }));
    EXPECT_EQ(recorder.only("error"), (Strings{"error 3"}));
    EXPECT_EQ(api->count("receiveMIDI"), 1);
    EXPECT_FALSE(flagHeld());
}

// The instrument's answers come through the real receive road on a worker thread: the dispatcher hands them
// to the sender there, and the progress crosses to this thread queued.
TEST_F(SyncManagerTest, AnswersOnTheReceiveWorkerDriveTheSyncToItsEnd)
{
    SignalRecorder recorder(*autoSync);
    startAuto();
    std::atomic<bool> stop{false};
    std::thread worker(
        [&]
        {
            std::size_t seen = 0;
            while (!stop.load())
            {
                // The prefix selects parameter requests alone, so bulk requests are left to the
                // main thread. The variable seen remembers how many were answered, so no request
                // is answered twice.
                const Strings writes = api->events("write F0 43 30 7F 0D ");
                for (; seen < writes.size(); ++seen)
                {
                    const std::string& request = writes[seen];
                    const auto byte = [&request](int index) {
                        // The log text is "write " with 6 characters, then 3 characters per byte.
                        // Byte 5, the first of the address, therefore starts at 6 + 3 * 5 = 21.
                        return static_cast<std::uint8_t>(
                            std::stoi(request.substr(6 + 3 * index, 2), nullptr, 16));
                    };
                    // The mode request is answered with 5, multi mode; every other parameter gets
                    // the value 0.
                    const bool mode = byte(5) == 0x0A && byte(6) == 0x00 && byte(7) == 0x01;
                    const Bytes answer{0xF0,    0x43,    0x10,
                                       0x7F,    0x0D,    byte(5),
                                       byte(6), byte(7), static_cast<std::uint8_t>(mode ? 5 : 0),
                                       0xF7};
                    dispatcher->midiReceive(static_cast<int>(answer.size()), answer.data(), false);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    std::size_t bulkSteps = 0;
    const bool ended = receive_test_support::waitFor(
        [&]
        {
            const int steps = api->count("requestNextBulk");
            // Each new request for a bulk is completed once. Without the remembered count, every
            // poll would emit another 100 and could finish a bulk nobody had asked for yet.
            if (static_cast<std::size_t>(steps) > bulkSteps)
            {
                bulkSteps = static_cast<std::size_t>(steps);
                api->editor->emitBulkProgress(100);
            }
            // Stops at any abort, the failed kind included, so a broken sync does not use up the
            // whole 20 s. The percentage is checked afterwards.
            return !recorder.events.empty() && recorder.events.back().rfind("abort", 0) == 0;
        },
        20000);
    // The worker is stopped and joined before the ASSERT, because that macro returns from the test
    // on failure and destroying a joinable std::thread ends the program.
    stop = true;
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(recorder.events.back(), "abort 100");
    EXPECT_TRUE(recorder.only("error").empty());
    // Mode and the 14 system parameters of multi mode were asked for, one at a time.
    EXPECT_EQ(api->count("write F0 43 30 7F 0D "), 15);
    EXPECT_EQ(api->state(220, 4), 2);
}

// --- the parameter sender alone ---

class SyncParamSenderTest : public SyncManagerTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the sender is built from the memory API and editor that the
        // fixture sets up.
        SyncManagerTest::SetUp();
        sender = new CSyncParamSender(api.api, api->editor);
        QObject::connect(sender, &CSyncParamSender::progress, [this](int p) { progress.push_back(p); });
    }
    void TearDown() override
    {
        // Deleted before the base takes down the objects the sender refers to.
        delete sender;
        SyncManagerTest::TearDown();
    }
    void answer(const Address& address, int value)
    {
        // Emitted on the test's own thread, so the sender has reacted, next request included, when
        // this returns.
        emit dispatcher->parameterChangeReceive(address, value);
    }

    CSyncParamSender* sender = nullptr;
    std::vector<int> progress;
};

TEST_F(SyncParamSenderTest, ThreeRequestsReportAsTheAnswersArriveThenLeaveTheDispatcher)
{
    const Address a(0x00, 0x00, 0x01), b(0x00, 0x00, 0x02), c(0x00, 0x00, 0x06);
    // The third entry has no direction set and is still requested from the instrument like the
    // other two.
    sender->setAddressQueue({{a, kSyncFromInstrument}, {b, kSyncFromInstrument}, {c, kSyncUnset}});
    sender->setDeviceNumber(2);
    ASSERT_TRUE(sender->start());
    EXPECT_EQ(api->events("write"), (Strings{"write F0 43 32 7F 0D 00 00 01 F7"}));
    // Only one request is open at a time. The answer for b arrives while a is awaited and is not
    // kept: b is requested again in its turn and needs a second answer.
    answer(b, 1); // not the awaited one
    answer(a, 1);
    answer(b, 1);
    answer(c, 1);
    // Finished entries over all entries, rounded down: 100 / 3 = 33, 200 / 3 = 66, 300 / 3 = 100.
    // Device number 2 shows in the third byte as 0x30 + 2 = 32.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(api->events("write"),
              (Strings{"write F0 43 32 7F 0D 00 00 01 F7", "write F0 43 32 7F 0D 00 00 02 F7",
                       "write F0 43 32 7F 0D 00 00 06 F7"}));
    // Every request was watched by the bulk watchdog.
    EXPECT_EQ(static_cast<receive_test_support::CountingWatchdog*>(api->editor->bulkWatchdog())->armed.load(),
              3);

    // A queue set without start hears nothing: the dispatcher's signal is no longer connected.
    sender->setAddressQueue({{c, kSyncFromInstrument}});
    answer(c, 1);
    EXPECT_EQ(progress.size(), 3u);
}

TEST_F(SyncParamSenderTest, EntriesSentFromTheModelReportWithinOneStart)
{
    QList<SSendAdrs> queue;
    for (int i = 0; i < 14; ++i)
        queue.append({Address(0x00, 0x00, static_cast<unsigned char>(i)), kSyncToInstrument});
    sender->setAddressQueue(queue);
    EXPECT_TRUE(sender->start());
    // The percentage is 100 * n / 14 rounded down, so the seventh entry gives exactly 50. No
    // answer is awaited in this direction, and the whole queue is finished before start() returns.
    EXPECT_EQ(progress, (std::vector<int>{7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92, 100}));
    EXPECT_EQ(api->count("receiveMIDI F0 43 30 7F 0D 00 00 "), 14);
    EXPECT_EQ(api->count("write"), 0);
}

TEST_F(SyncParamSenderTest, ModeTheEditorDoesNotServeIsAnsweredWithTheEditorsMode)
{
    api->setStateQuietly(220, 1, 5);
    sender->setAddressQueue({{kModeChangeAdrs, kSyncFromInstrument}});
    sender->setDeviceNumber(3);
    ASSERT_TRUE(sender->start());
    answer(kModeChangeAdrs, 1); // performance mode
    // An answer for the awaited address does not complete the entry if the mode in it is not
    // accepted. The sender writes the editor's mode 5 back, with 0x40 + 3 as the third byte, and
    // goes on waiting.
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(api->events("write"),
              (Strings{"write F0 43 33 7F 0D 0A 00 01 F7", "write F0 43 43 7F 0D 0A 00 01 05 F7"}));
    answer(kModeWithoutChangeAdrs, 5); // the second address of the mode counts too
    EXPECT_EQ(progress, (std::vector<int>{100}));
}

TEST_F(SyncParamSenderTest, LateAnswerForAnEarlierFeatureChangesNothing)
{
    const Address earlier(0x00, 0x00, 0x09), later(0x00, 0x00, 0x0A);
    // The address stands twice, so even after one answer the old queue would still have an entry
    // waiting for it.
    sender->setAddressQueue({{earlier, kSyncFromInstrument}, {earlier, kSyncFromInstrument}});
    ASSERT_TRUE(sender->start());
    // The watchdog ran out; the next feature sets its own queue.
    sender->setAddressQueue({{later, kSyncFromInstrument}});
    ASSERT_TRUE(sender->start());
    answer(earlier, 0);
    EXPECT_TRUE(progress.empty());
    answer(later, 0);
    EXPECT_EQ(progress, (std::vector<int>{100}));
}

// --- the objects the memory API makes ---

// The product memory API with the device link's own factory: it makes both managers and the total recall, and
// a sync it cannot start (no port is connected) frees the memory API's own sync-ready flag again.
TEST(SyncManagersOfTheMemoryApi, AreMadeAndWiredByTheDeviceLink)
{
    CAppServer* server = CAppServer::Instance();
    // Installed before the memory API is made, because that is when it asks the current factory
    // for its objects. The previous factory is kept and put back at the end for the tests that
    // follow.
    R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(&CDeviceLinkObjects::installed());
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &out), 0);
    factory->Release();
    auto* api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
    ASSERT_NE(api, nullptr);

    CAutoSyncManager* autoSync = api->MAPI_getAutoSyncManager();
    ASSERT_NE(autoSync, nullptr);
    ASSERT_NE(api->MAPI_getDataSyncManager(), nullptr);
    ASSERT_NE(api->totalRecall(), nullptr);
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateIdle);

    // The memory API's automatic sync without dialog hands its settings over through the factory.
    SignalRecorder recorder(*autoSync);
    R7QDeviceLinkFactory::AutoSyncSettings settings;
    // The indices 0, 1 and 2 stand for the global, current and voices settings. Index 1 is left
    // out here and comes out as the direction to the instrument; index 2 gets a direction without
    // being enabled.
    settings.fromInstrument[0] = true;
    settings.fromInstrument[2] = true;
    settings.enabled[0] = true;
    settings.enabled[1] = true;
    settings.deviceNumber = 7;
    // The start fails, yet the settings and the device number have been handed over by then, as
    // the checks below show.
    EXPECT_FALSE(CDeviceLinkObjects::installed().startAutoSync(autoSync, settings));
    EXPECT_EQ(autoSync->syncSettings[CSyncManager::kSettingGlobal].direction, kSyncFromInstrument);
    EXPECT_TRUE(autoSync->syncSettings[CSyncManager::kSettingGlobal].enabled);
    EXPECT_EQ(autoSync->syncSettings[CSyncManager::kSettingCurrent].direction, kSyncToInstrument);
    EXPECT_TRUE(autoSync->syncSettings[CSyncManager::kSettingCurrent].enabled);
    EXPECT_EQ(autoSync->syncSettings[CSyncManager::kSettingVoices].direction, kSyncFromInstrument);
    EXPECT_FALSE(autoSync->syncSettings[CSyncManager::kSettingVoices].enabled);
    EXPECT_EQ(autoSync->deviceNumber, 7);
    // No port is connected.
    EXPECT_EQ(recorder.events, (Strings{"error 5", "abort 0"}));
    // A cancel without a recall running tells nobody anything and answers success.
    EXPECT_EQ(api->MAPI_cancelRecall(), 0);
    // Succeeds only if the failed start gave the flag back. It is then kept for the next check,
    // where the data sync meets a flag taken by somebody else.
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    // While the flag is taken the data sync does not start.
    EXPECT_FALSE(api->MAPI_getDataSyncManager()->start());
    (void)api->MAPI_resetSyncReadyFlag();

    api->Release();
    QCoreApplication::processEvents();
    R7QDeviceLinkFactory::install(previous);
    server->release();
}

// --- the real link: product memory API, device link, bulk driving ---

// The product memory API whose editor port counts as connected.
class PortConnectedMemAPI final : public R7QIMemAPI
{
public:
    PortConnectedMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    // Gets the handshake past the check that ended the sync with error 5 in the test above.
    bool MAPI_isEditorPortConnection() override { return true; }
};

// The device link with a bulk watchdog of 300 ms.
class ShortBulkWatchdog final : public CDeviceLinkObjects
{
public:
    QThread* createWatchdog(int intervalMs) override
    {
        // Only the bulk interval is shortened; any other watchdog, the heartbeat's for one, keeps
        // the time it was asked for.
        return CDeviceLinkObjects::createWatchdog(intervalMs == R7QQObject::kBulkInterval ? 300 : intervalMs);
    }
};

// The instrument's port: what the editor writes is kept for the test's instrument.
class InstrumentPort final : public TMIDIProxyInOut
{
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const void* data) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The editor's writes and the instrument thread's reads meet here. The bytes are copied
        // under the lock, so the record does not depend on the caller's buffer after the call.
        std::lock_guard lock(m_mutex);
        m_writes.emplace_back(bytes, bytes + length);
        return true;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
    std::vector<Bytes> writes() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so the instrument thread can walk through it without holding up further
        // writes.
        return m_writes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Bytes> m_writes;
};

// An instrument that answers the handshake and every parameter request, and then falls silent: the first bulk
// request of the sync gets no answer, the bulk watchdog ends the sync with error 1 and the link is free
// again.
TEST(SyncOverTheRealLink, SilenceInTheMiddleOfABulkEndsTheSyncWithATimeOut)
{
    CAppServer* server = CAppServer::Instance();
    // The factory and the port are locals of the test, while the memory API is reference counted.
    // The order at the end follows from this: detach the port, release the memory API, then put
    // the previous factory back.
    ShortBulkWatchdog link;
    R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(&link);
    auto* api = new PortConnectedMemAPI;
    device_link_test_support::FakePrefs prefs;
    prefs.values[0] = 0;
    InstrumentPort port;
    ASSERT_EQ(api->MAPI_associate(&port, &prefs, 1, nullptr), 0);
    CAutoSyncManager* autoSync = api->MAPI_getAutoSyncManager();
    ASSERT_NE(autoSync, nullptr);
    SignalRecorder recorder(*autoSync);

    std::atomic<bool> stop{false};
    std::thread instrument(
        [&]
        {
            std::size_t seen = 0;
            while (!stop.load())
            {
                const std::vector<Bytes> writes = port.writes();
                for (; seen < writes.size(); ++seen)
                {
                    const Bytes& m = writes[seen];
                    // Stays empty for a message the instrument does not know, and nothing is sent
                    // then. Bulk requests, with 0x20 in the third byte, end up here, which is the
                    // silence this test is about.
                    Bytes answer;
                    // The identity request of the MIDI standard. In the reply the four bytes
                    // before F7 hold the software revision, here zero; version 1 was turned down
                    // in the test above.
                    if (m == Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7})
                        answer = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x00,
                                  0x3D, 0x06, 0x00, 0x00, 0x00, 0x00, 0xF7};
                    else if (m.size() == 9 && m[1] == 0x43 && (m[2] & 0xF0) == 0x30)
                        answer = {0xF0,
                                  0x43,
                                  0x10,
                                  0x7F,
                                  0x0D,
                                  m[5],
                                  m[6],
                                  m[7],
                                  static_cast<std::uint8_t>(m[5] == 0x0A && m[6] == 0 && m[7] == 1 ? 5 : 0),
                                  0xF7};
                    if (!answer.empty())
                        (void)api->MAPI_readMIDIFromPort(1, answer.data(), static_cast<int>(answer.size()),
                                                         false, false);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    ASSERT_TRUE(autoSync->start());
    const Bytes heartBeat{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x01, 0x00, 0x00, 0xF7};
    (void)api->MAPI_readMIDIFromPort(1, heartBeat.data(), static_cast<int>(heartBeat.size()), false, false);
    const bool ended = receive_test_support::waitFor(
        [&] { return !recorder.events.empty() && recorder.events.back().rfind("abort", 0) == 0; }, 20000);
    // The instrument thread uses api and port, so it has to be finished before the checks, any of
    // which may leave the test, and before both are taken down.
    stop = true;
    instrument.join();

    ASSERT_TRUE(ended);
    // Mode and system parameters (weight 2 of 5) were done; the quick-setup bulk started and timed out.
    EXPECT_EQ(recorder.only("next"), (Strings{"next 3 1"}));
    EXPECT_EQ(recorder.only("error"), (Strings{"error 1"}));
    // Two finished weights of five make 200 / 5 = 40; the bulk that timed out adds nothing.
    EXPECT_EQ(recorder.events.back(), "abort 40");
    const std::vector<Bytes> writes = port.writes();
    // Nine bytes with 0x20 in the third are a bulk request. Finding one proves that the sync fell
    // silent after asking for a bulk and not earlier.
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [](const Bytes& m) { return m.size() == 9 && (m[2] & 0xF0) == 0x20; }));
    EXPECT_EQ(autoSync->state(), CAutoSyncManager::kStateTerminated);
    // A sync that timed out must not leave the instrument marked as online, which is the value 2.
    EXPECT_NE(api->MAPI_getIndParam(220, 4, 0, false, nullptr), 2);
    // The link is free again.
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    (void)api->MAPI_resetSyncReadyFlag();

    (void)api->MAPI_associate(nullptr, &prefs, 1, nullptr);
    api->Release();
    QCoreApplication::processEvents();
    R7QDeviceLinkFactory::install(previous);
    server->release();
}

} // namespace sync_manager_test
