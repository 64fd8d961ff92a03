// The receive dispatcher: online detection, the dispatch chain, bulk pacing and the bulk requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ReceiveTestSupport.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/MidiReceiveThread.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QAssistant.h"

using namespace receive_test_support;
using R7QEditorMidi::Address;

namespace dispatcher_test
{

// A dispatcher whose names go to a list.
class NamingReceive : public CMidiReceive
{
public:
    using CMidiReceive::CMidiReceive;
    // Index and name in the order the dispatcher hands them over; padding spaces are kept.
    std::vector<std::pair<int, std::string>> multiNames;
    std::vector<std::pair<int, std::string>> arpNames;

protected:
    // Records the name instead of passing it to the base class, and answers true as an accepted
    // name would.
    bool setUserMultiContentName(int index, const char* name) override
    {
        multiNames.emplace_back(index, name);
        return true;
    }
    bool setUserArpContentName(int index, const char* name) override
    {
        arpNames.emplace_back(index, name);
        return true;
    }
};

// Element 220 holds the editor state. The tests use parameter 1 for the editor's mode, 2 for the
// instrument's mode, 3 for the multi number, 4 for the online state and 5 for the tempo source.
constexpr short kState = 220;
constexpr short kFlags = 219;

class Dispatcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        api->identity = &identity;
        api->prefs.values[566] = 1;
        QObject::connect(api->editor, &R7QQObject::bulkError, api->editor,
                         [this](Bulk::Error error) { errors.push_back(static_cast<int>(error)); });
        // The address is written in hex and the value in decimal, so 0x22 at 41 00 10 is recorded
        // as "41 00 10=34".
        QObject::connect(&receive, &CMidiReceive::parameterChangeReceive, &receive,
                         [this](Address a, int v) {
                             changes.push_back(hex(Bytes{a.high, a.mid, a.low}) + "=" + std::to_string(v));
                         });
    }
    // Runs the main receive step directly on the test's thread, so its effects can be checked as
    // soon as it returns.
    bool main(const Bytes& bytes)
    {
        return receive.midiReceive(static_cast<int>(bytes.size()), bytes.data(), false);
    }
    // The same for the step that comes before it, which handles heartbeats, re-arms the watchdog
    // and counts received blocks.
    bool pre(const Bytes& bytes)
    {
        return receive.preMidiReceive(static_cast<int>(bytes.size()), bytes.data(), false);
    }
    // Leaves no entry in the log, so a test can still expect an empty one afterwards. State 0 is
    // not connected, 1 is heard but not synchronised, 2 is online.
    void setOnline(int state) { api->setStateQuietly(kState, 4, state); }
    // Tests compare this count with an earlier reading, so arming done while the fixture is built
    // does not matter. The cast relies on the test editor carrying a CountingWatchdog.
    int heartbeatArmings() const
    {
        return static_cast<CountingWatchdog*>(api->editor->heartBeatWatchdog())->armed;
    }
    // Holds the link as a running bulk does.
    void holdLink() { ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag()); }

    // Declared first because the identity request and the dispatcher are built on its pointer;
    // members are destroyed in reverse order, so it outlives both.
    LinkMemAPIHolder api;
    CIdentityRequest identity{api.api};
    NamingReceive receive{api.api, api->editor};
    std::vector<int> errors;
    std::vector<std::string> changes;
};

// --- online detection ---

TEST_F(Dispatcher, TheFirstHeartbeatAsksTheModeAndOpensTheSyncDialog)
{
    // Preference 0 is the device number. With 3 the heartbeat must carry 3 as well, and the mode
    // request goes out with status 30 + 3 = 33.
    api->prefs.values[0] = 3;
    const int armed = heartbeatArmings();
    EXPECT_TRUE(pre(change(0x70, 0x01, 0x00, {0x00}, 3)));
    EXPECT_EQ(api->state(kState, 4), 1);
    EXPECT_EQ(api->events("write"), std::vector<std::string>{"write F0 43 33 7F 0D 0A 00 01 F7"});
    EXPECT_EQ(api->events("openSyncDialog"), std::vector<std::string>{"openSyncDialog 1 0 0"});
    EXPECT_GT(heartbeatArmings(), armed);
}

TEST_F(Dispatcher, WithAnOwnModeChangeOutstandingTheFirstHeartbeatOnlyOpensTheDialog)
{
    receive.modechangeCountInc();
    api->prefs.values[566] = 0;
    // This address counts as a sign of life just as 70 01 00 does.
    EXPECT_TRUE(pre(change(0x70, 0x00, 0x06, {0x00})));
    EXPECT_TRUE(api->events("write").empty());
    EXPECT_EQ(api->events("openSyncDialog"), std::vector<std::string>{"openSyncDialog 0 0 0"});
    // Once the link was lost, the next connection asks the mode again.
    receive.onlineStateChange(0);
    EXPECT_EQ(receive.getModeChangeCount(), 0);
    // Telling the dispatcher that the link was lost does not replace setting the stored state; the
    // next heartbeat is a first one only when the state reads 0.
    setOnline(0);
    EXPECT_TRUE(pre(change(0x70, 0x01, 0x00, {0x00})));
    EXPECT_EQ(api->events("write"), std::vector<std::string>{"write F0 43 30 7F 0D 0A 00 01 F7"});
}

TEST_F(Dispatcher, TheInstrumentsAnswerEndsTheWaitForTheEditorsModeChanges)
{
    EXPECT_TRUE(receive.waitModeChangesAnswered(3600000)) << "nothing unanswered: no wait";
    // Two changes need two answers: the wait ends when the count is back at 0, not at the first
    // answer.
    receive.modechangeCountInc();
    receive.modechangeCountInc();
    // The thread may finish before the wait begins or during it; the wait answers true either way.
    std::thread instrument(
        [this]
        {
            receive.modechangeCountDec();
            receive.modechangeCountDec();
        });
    // Bounded at an hour: only the answers end this wait.
    EXPECT_TRUE(receive.waitModeChangesAnswered(3600000));
    instrument.join();
    EXPECT_EQ(receive.getModeChangeCount(), 0);
}

TEST_F(Dispatcher, AModeChangeUnansweredForTheWholeBoundIsNotWaitedFor)
{
    std::atomic<std::int64_t> nowMs{1000};
    // Time stands still unless the test moves it, so an hour's bound is tested without waiting.
    receive.setModeClock(
        [&nowMs] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); });
    receive.modechangeCountInc();
    // The change was sent at 1000 ms, so its bound ends at 3601000 ms, exactly the time now.
    // Reaching the bound already counts as over.
    nowMs += 3600000;
    // Sent an hour ago: a bound of an hour from its sending is over, so this returns at once.
    EXPECT_FALSE(receive.waitModeChangesAnswered(3600000));
    EXPECT_EQ(receive.getModeChangeCount(), 1) << "the waiter decides what to forget";
    // A newer one is given its own time: answered from another thread, it ends the wait.
    receive.modechangeCountInc();
    std::thread instrument([this] { receive.clearModeChageCount(); });
    EXPECT_TRUE(receive.waitModeChangesAnswered(3600000));
    instrument.join();
    // The clock refers to the local nowMs, so it must be taken out before that variable goes.
    receive.setModeClock(nullptr);
}

TEST_F(Dispatcher, AHeartbeatWhileOnlineOnlyRearmsTheWatchdog)
{
    setOnline(2);
    const int armed = heartbeatArmings();
    EXPECT_TRUE(pre(change(0x70, 0x01, 0x00, {0x00})));
    // Exactly one arming, and with the log empty neither a mode request nor a sync dialog follows
    // while the state is 2.
    EXPECT_EQ(heartbeatArmings(), armed + 1);
    EXPECT_EQ(api->state(kState, 4), 2);
    EXPECT_TRUE(api->events().empty());
}

TEST_F(Dispatcher, EveryValidSysExRearmsTheWatchdogAndForeignOnesAreRefused)
{
    int armed = heartbeatArmings();
    // An ordinary parameter change, no heartbeat address, proves the link alive just as well.
    EXPECT_TRUE(pre(change(0x37, 0x00, 0x0E, {0x10})));
    EXPECT_EQ(heartbeatArmings(), ++armed);
    // Another device number, another maker, no closing F7, no preferences: not valid, nothing armed.
    for (const Bytes& bytes : {change(0x70, 0x01, 0x00, {0x00}, 1), Bytes{0xF0, 0x44, 0x10, 0x7F, 0x0D, 0xF7},
                               Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x01, 0x00, 0x00}})
    {
        SCOPED_TRACE(hex(bytes));
        EXPECT_FALSE(pre(bytes));
    }
    // Without preferences there is no device number to compare with, so even a correct heartbeat
    // is refused.
    api->withPrefs = false;
    EXPECT_FALSE(pre(change(0x70, 0x01, 0x00, {0x00})));
    EXPECT_EQ(heartbeatArmings(), armed);
    EXPECT_EQ(api->state(kState, 4), 0);
}

TEST_F(Dispatcher, AModeReportOtherThanVoiceOrMultiWhileOnlineGoesOfflineAndEndsTheCompare)
{
    setOnline(2);
    // The report goes to parameter 2, the instrument's mode. As 4 is not a mode the editor can
    // follow, the state falls from 2 to 1: still heard, no longer online.
    EXPECT_TRUE(main(change(0x0A, 0x00, 0x01, {0x04})));
    EXPECT_EQ(api->state(kState, 2), 4);
    EXPECT_EQ(api->events("changeOffline").size(), 1u);
    EXPECT_EQ(api->events("cancelCompare").size(), 1u);
    EXPECT_EQ(api->state(kState, 4), 1);
}

TEST_F(Dispatcher, MultiModeReportedInVoiceModeTakesTheModeGoesOfflineAndOpensTheDialog)
{
    setOnline(2);
    api->setStateQuietly(kState, 1, 0);
    receive.modechangeCountInc();
    // The mode is also reported at 70 06 00. The editor is in mode 0, so the 5 is taken over, and
    // the outstanding change counted above is forgotten with it.
    EXPECT_TRUE(main(change(0x70, 0x06, 0x00, {0x05})));
    EXPECT_EQ(api->state(kState, 1), 5);
    EXPECT_EQ(api->events("changeOffline").size(), 1u);
    EXPECT_EQ(api->events("openSyncDialog"), std::vector<std::string>{"openSyncDialog 0 0 0"});
    EXPECT_EQ(receive.getModeChangeCount(), 0);
    EXPECT_TRUE(receive.modeChangeSeen());
}

TEST_F(Dispatcher, AModeReportDuringABulkChangesTheModeButStaysOnline)
{
    setOnline(2);
    holdLink();
    // The held link is the only reason the editor does not go offline here: breaking the sync
    // state would disturb the transfer that is running.
    EXPECT_TRUE(main(change(0x0A, 0x00, 0x01, {0x05})));
    EXPECT_EQ(api->state(kState, 1), 5);
    EXPECT_TRUE(api->events("changeOffline").empty());
    EXPECT_TRUE(api->events("openSyncDialog").empty());
}

// The instrument comes online in multi mode just as a transfer begins (a host's state load starts one at any
// moment); the editor shows voice mode. The answer to the mode asked at that heartbeat is older than what the
// transfer sends, and leaves the editor's mode; the instrument's next report during the transfer is taken.
TEST_F(Dispatcher, TheAnswerToTheModeAskedAtTheFirstHeartbeatChangesNoModeWhileATransferRuns)
{
    api->setStateQuietly(kState, 1, 0);
    // This heartbeat sends the mode request whose answer the dispatcher now expects.
    EXPECT_TRUE(pre(change(0x70, 0x01, 0x00, {0x00})));
    ASSERT_EQ(api->events("write"), std::vector<std::string>{"write F0 43 30 7F 0D 0A 00 01 F7"});
    holdLink();
    // First report after the request, hence its answer. With the link held it updates parameter 2
    // only.
    EXPECT_TRUE(main(change(0x0A, 0x00, 0x01, {0x05})));
    EXPECT_EQ(api->state(kState, 1), 0) << "the editor's mode";
    EXPECT_EQ(api->state(kState, 2), 5) << "the instrument's mode";
    EXPECT_TRUE(api->events("set 220/1").empty());
    // The same bytes again, but the expected answer has been used up, so this one counts as a
    // fresh report and changes the editor's mode.
    EXPECT_TRUE(main(change(0x0A, 0x00, 0x01, {0x05})));
    EXPECT_EQ(api->state(kState, 1), 5);
    EXPECT_TRUE(api->events("changeOffline").empty());
}

// Without a transfer the answer is taken as any report; an ask that never left, and a link lost before the
// answer, leave nothing waiting that would pass over a later report.
TEST_F(Dispatcher, TheModeAskedAtTheFirstHeartbeatIsForgottenWhenItWasNotSentOrTheLinkWasLost)
{
    api->setStateQuietly(kState, 1, 0);
    EXPECT_TRUE(pre(change(0x70, 0x01, 0x00, {0x00})));
    // No link is held in this first part, so the answer both changes the mode and takes the editor
    // offline.
    setOnline(2);
    EXPECT_TRUE(main(change(0x0A, 0x00, 0x01, {0x05})));
    EXPECT_EQ(api->state(kState, 1), 5) << "answered without a transfer";
    EXPECT_EQ(api->events("changeOffline").size(), 1u);

    // Plays one connection and returns the editor's mode after a report of 5 during a transfer: 0
    // when the report was passed over as the answer, 5 when it was taken. Each call resets the
    // mode and the link first, so the heartbeat is a first one again.
    const auto askedThen = [this](bool sent, bool lost)
    {
        api->setStateQuietly(kState, 1, 0);
        receive.onlineStateChange(0);
        setOnline(0);
        // A result other than 0 makes the mode request fail, and a request that failed must leave
        // no answer expected.
        api->writeResult = sent ? 0 : 1;
        EXPECT_TRUE(pre(change(0x70, 0x01, 0x00, {0x00})));
        api->writeResult = 0;
        if (lost)
            receive.onlineStateChange(0);
        // Taken only after the heartbeat, and released before returning; otherwise the next call
        // could not take the link.
        holdLink();
        EXPECT_TRUE(main(change(0x0A, 0x00, 0x01, {0x05})));
        (void)api->MAPI_resetSyncReadyFlag();
        return api->state(kState, 1);
    };
    EXPECT_EQ(askedThen(false, false), 5) << "MIDI sending stopped: nothing was asked";
    EXPECT_EQ(askedThen(true, true), 5) << "the link lost before the answer";
    EXPECT_EQ(askedThen(true, false), 0) << "the answer itself";
}

// --- the dispatch chain ---

TEST_F(Dispatcher, ABulkDumpWithABadChecksumRaisesErrorTwoAndNeverReachesTheCore)
{
    setOnline(2);
    // The last argument spoils the checksum. The dispatcher still answers true: the message was
    // dealt with, by raising the error.
    EXPECT_TRUE(main(bulkDump(0x0E, 0x30, 0x00, {0x01, 0x02, 0x03}, false)));
    EXPECT_EQ(errors, std::vector<int>{2});
    EXPECT_TRUE(api->events("receiveBulk").empty());
}

TEST_F(Dispatcher, TheUserMultiNamesBulkNamesAll128MultisOrRaisesErrorThree)
{
    Bytes names;
    for (int i = 0; i < 128; ++i)
    {
        std::string name = "Multi " + std::to_string(i);
        // Each name fills exactly 20 characters: "Multi 0" has 7 and gets 13 spaces. 128 names
        // make 2560 data bytes, and 12 bytes of frame bring the dump to 2572.
        name.resize(20, ' ');
        names.insert(names.end(), name.begin(), name.end());
    }
    const Bytes complete = bulkDump(0x70, 0x30, 0x00, names);
    ASSERT_EQ(complete.size(), 2572u);
    // Two data bytes fewer with a matching checksum, so the length is what fails and error 3 is
    // raised instead of 2.
    const Bytes shortOne = bulkDump(0x70, 0x30, 0x00, Bytes(names.begin(), names.end() - 2));
    ASSERT_EQ(shortOne.size(), 2570u);

    EXPECT_TRUE(main(shortOne));
    EXPECT_EQ(errors, std::vector<int>{3});
    // The length is checked before the first name is set, so a short dump leaves no partly renamed
    // list.
    EXPECT_TRUE(receive.multiNames.empty());

    receive.setExpectedReplyNum(1);
    EXPECT_TRUE(main(complete));
    ASSERT_EQ(receive.multiNames.size(), 128u);
    EXPECT_EQ(receive.multiNames[0], (std::pair<int, std::string>{0, "Multi 0             "}));
    EXPECT_EQ(receive.multiNames[127], (std::pair<int, std::string>{127, "Multi 127           "}));
    // The names bulk is one awaited reply.
    EXPECT_EQ(api->count("requestNextBulk"), 1);
    EXPECT_TRUE(api->events("receiveBulk").empty());
}

TEST_F(Dispatcher, ArpeggioNamesOutsideTheUserArpeggiosNameNothing)
{
    // A block holds 16 names of 28 characters, 448 bytes.
    const Bytes names(16 * 28, 'A');
    // The low address byte picks the block: 0F starts at 15 * 16 = 240 and ends at 255.
    EXPECT_TRUE(main(bulkDump(0x70, 0x10, 0x0F, names)));
    ASSERT_EQ(receive.arpNames.size(), 16u);
    EXPECT_EQ(receive.arpNames.front().first, 240);
    EXPECT_EQ(receive.arpNames.back().first, 255);
    EXPECT_EQ(receive.arpNames.back().second, std::string(28, 'A'));
    receive.arpNames.clear();
    // Block 10 would start at 256, past the last user arpeggio. It is dropped without an error;
    // the one error at the end comes from the short dump.
    EXPECT_TRUE(main(bulkDump(0x70, 0x10, 0x10, names)));
    EXPECT_TRUE(receive.arpNames.empty());
    EXPECT_TRUE(main(bulkDump(0x70, 0x10, 0x00, Bytes(names.begin(), names.end() - 2))));
    EXPECT_EQ(errors, std::vector<int>{3});
}

TEST_F(Dispatcher, OfflineOnlyTheEditorStateReachesTheModel)
{
    // State 1: the instrument is heard, but its data is not in step with the model yet.
    setOnline(1);
    EXPECT_TRUE(main(change(0x41, 0x00, 0x10, {0x22}))); // a voice parameter
    EXPECT_TRUE(main(change(0x00, 0x00, 0x00, {0x40}))); // a system parameter, no bulk running
    EXPECT_TRUE(main(change(0x64, 0x04, 0x00, {0x07}))); // the multi number
    EXPECT_TRUE(api->events("receiveMIDI").empty());
    EXPECT_TRUE(api->events("set").empty());
    // The tempo source is taken in any state.
    EXPECT_TRUE(main(change(0x70, 0x07, 0x00, {0x01})));
    EXPECT_EQ(api->state(kState, 5), 1);
}

TEST_F(Dispatcher, DuringABulkSystemAndExtraParametersReachTheCoreOffline)
{
    setOnline(1);
    holdLink();
    // The held link lets this and the solo message through in state 1, where they are otherwise
    // dropped.
    const Bytes system = change(0x00, 0x20, 0x05, {0x11});
    const Bytes solo = change(0x64, 0x01, 0x00, {0x01});
    EXPECT_TRUE(main(system));
    EXPECT_TRUE(main(solo));
    // The multi number is editor state: it is stored in parameter 3 and is not passed to the core,
    // so the list below has two entries.
    EXPECT_TRUE(main(change(0x64, 0x04, 0x00, {0x07})));
    EXPECT_EQ(api->events("receiveMIDI"),
              (std::vector<std::string>{"receiveMIDI " + hex(system), "receiveMIDI " + hex(solo)}));
    EXPECT_EQ(api->state(kState, 3), 7);
    // A voice parameter still does not.
    EXPECT_TRUE(main(change(0x41, 0x00, 0x10, {0x22})));
    EXPECT_EQ(api->count("receiveMIDI"), 2);
}

TEST_F(Dispatcher, OnlineEditorStateReportsBecomeStateParameters)
{
    setOnline(2);
    // Values are stored as sent except at 70 02 00, where 2 becomes 3.
    const struct
    {
        Bytes message;
        short element;
        short param;
        int value;
    } cases[] = {
        {change(0x64, 0x04, 0x00, {0x09}), kState, 3, 9},
        {change(0x70, 0x02, 0x00, {0x02}), kState, 13, 3},
        {change(0x70, 0x07, 0x00, {0x01}), kState, 5, 1},
        {change(0x70, 0x00, 0x08, {0x00}), kFlags, 3, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(hex(each.message));
        // 99 is a value no case expects, so a report that was ignored cannot pass for one that
        // stored 0.
        api->setStateQuietly(each.element, each.param, 99);
        EXPECT_TRUE(main(each.message));
        EXPECT_EQ(api->state(each.element, each.param), each.value);
    }
    // Of the four reports, only one makes the multi parameters start afresh.
    EXPECT_EQ(api->count("initialMultiParam"), 1);
}

TEST_F(Dispatcher, AVoiceNumberReportRightAfterTheEditorsOwnChangeIsDroppedOnce)
{
    setOnline(2);
    const Bytes report = change(0x37, 0x02, 0x03, {0x05});
    // Marks a voice change by the editor on part 2. The middle address byte of the report names
    // the same part, so the report is taken for an echo.
    api->stampVoiceChange(2);
    EXPECT_TRUE(main(report));
    EXPECT_TRUE(api->events("receiveMIDI").empty());
    // Dropping the echo used up the mark, so the same bytes now reach the core.
    EXPECT_TRUE(main(report));
    EXPECT_EQ(api->events("receiveMIDI"), std::vector<std::string>{"receiveMIDI " + hex(report)});
    // Another part's mark does not drop this part's report.
    api->stampVoiceChange(3);
    EXPECT_TRUE(main(report));
    EXPECT_EQ(api->count("receiveMIDI"), 2);
}

TEST_F(Dispatcher, EveryParameterChangeIsEmittedWithItsFirstDataByteEvenWhenDropped)
{
    setOnline(1);
    // Dropped in state 1, and still emitted: the signal comes before the decision whether the core
    // gets the message.
    main(change(0x41, 0x00, 0x10, {0x22}));
    main(change(0x37, 0x05, 0x0E, {0x64}, 0));
    main(bulkDump(0x37, 0x05, 0x0E, {0x64}));                          // not a parameter change
    main(Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x05, 0x0E, 0xF7}); // no data byte
    EXPECT_EQ(changes, (std::vector<std::string>{"41 00 10=34", "37 05 0E=100"}));
}

TEST_F(Dispatcher, ReportsTooShortForTheirValueAreDropped)
{
    setOnline(2);
    api->setStateQuietly(kState, 2, 99);
    // Nine bytes: where the value should stand, at index 8, there is already the closing F7, which
    // must not be read as a mode.
    EXPECT_TRUE(main(Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(api->state(kState, 2), 99);
    // The voice-store report needs bytes 8 to 10.
    EXPECT_TRUE(main(change(0x70, 0x00, 0x00, {0x01, 0x02})));
    EXPECT_TRUE(api->events("receiveMIDI").empty());
    EXPECT_TRUE(api->events("voiceChange").empty());
    EXPECT_TRUE(main(change(0x70, 0x00, 0x00, {0x01, 0x02, 0x03})));
    EXPECT_EQ(api->events("voiceChange"), std::vector<std::string>{"voiceChange 1 63 2 3 1 0"});
    // MIDI sending is stopped for the voice change and allowed again afterwards; the second entry
    // matters, as the editor would otherwise stay silent.
    EXPECT_EQ(api->events("stopSendMidi"), (std::vector<std::string>{"stopSendMidi 1", "stopSendMidi 0"}));
}

TEST_F(Dispatcher, AMeterReadingIsEmittedAsItsOwnCopyOfAtMostElevenBytes)
{
    setOnline(2);
    std::vector<std::string> readings;
    QObject::connect(api->editor, &R7QQObject::meterLevelReceived, api->editor,
                     [&](int count, unsigned char* data) { readings.push_back(hex(data, count)); });
    // The message has 13 bytes: 8 up to the address, 4 of data and the F7. Cut to 11, the reading
    // ends with 55.
    Bytes reading = change(0x62, 0x03, 0x00, {0x34, 0x12, 0x55, 0x66});
    EXPECT_TRUE(main(reading));
    reading[8] = 0x00; // the caller's buffer changes afterwards
    // Runs a delivery that was queued. A reading that pointed into the caller's buffer would show
    // 00 instead of 34 by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(readings, std::vector<std::string>{"F0 43 10 7F 0D 62 03 00 34 12 55"});
    EXPECT_TRUE(api->events("receiveMIDI").empty());
}

TEST_F(Dispatcher, IgnoredAddressesAreDroppedUntilRemoved)
{
    setOnline(2);
    const Bytes volume = change(0x37, 0x01, 0x0E, {0x10});
    receive.setIgnoreParameterChangeAddress(Address(0x37, 0x01, 0x0E), true);
    // Adding an address twice keeps one entry, so the single removal below is enough to let the
    // parameter through.
    receive.setIgnoreParameterChangeAddress(Address(0x37, 0x01, 0x0E), true);
    EXPECT_EQ(receive.ignoreList().size(), 1);
    EXPECT_TRUE(main(volume));
    EXPECT_TRUE(api->events("receiveMIDI").empty());
    receive.setIgnoreParameterChangeAddress(Address(0x37, 0x01, 0x0E), false);
    EXPECT_TRUE(main(volume));
    EXPECT_EQ(api->count("receiveMIDI"), 1);
}

TEST_F(Dispatcher, BulkDumpsGoToTheBulkMachineryWithUpdatesHeld)
{
    setOnline(2);
    const Bytes fileDump = bulkDump(0x0C, 0x0A, 0x05, {0x01, 0x02});
    EXPECT_TRUE(main(fileDump));
    // Updates are held only around the block itself. After it the dispatcher passes on a store to
    // flash of its own making, with checksum 6F because 11 + 6F = 80 in hex.
    EXPECT_EQ(api->events(),
              (std::vector<std::string>{"updates off", "receiveBulk " + hex(fileDump), "updates on",
                                        "receiveBulk F0 43 00 7F 0D 00 00 11 00 00 6F F7"}));
    api->clearLog();
    // An empty dump at 0F 30 marks the end of a voice; its low byte 03 names the part whose
    // parameters start afresh.
    EXPECT_TRUE(main(bulkDump(0x0F, 0x30, 0x03, {})));
    EXPECT_EQ(api->count("initialVoiceParam 3"), 1);
    api->clearLog();
    api->receiveResult = 0;
    EXPECT_TRUE(main(bulkDump(0x71, 0x0A, 0x00, {0x01})));
    EXPECT_EQ(api->state(kFlags, 1), 1);
}

// --- replies and bulk requests ---

TEST_F(Dispatcher, TheNextBlockIsSentWhenTheExpectedAcknowledgesHaveCome)
{
    const Bytes acknowledge{0xF0, 0x43, 0x60, 0x02, 0xF7};
    receive.setExpectedReplyNum(2);
    EXPECT_TRUE(main(acknowledge));
    // One acknowledge of two does nothing visible; the next block must wait for the second.
    EXPECT_TRUE(api->events().empty());
    EXPECT_TRUE(main(acknowledge));
    EXPECT_EQ(api->events(), std::vector<std::string>{"sendNextBulk"});
    // An aborted bulk (-1) never completes.
    receive.setExpectedReplyNum(-1);
    EXPECT_TRUE(main(acknowledge));
    EXPECT_EQ(api->count("sendNextBulk"), 1);
}

TEST_F(Dispatcher, ThePreWorkerCountsReceivedBlocksButNotTheEditBufferFooter)
{
    receive.setExpectedReplyNum(2);
    // This footer is not counted, so after two messages the count is 1. Counting it would request
    // the next blocks too early.
    EXPECT_TRUE(pre(bulkDump(0x0F, 0x30, 0x00, {})));
    EXPECT_TRUE(pre(bulkDump(0x0C, 0x31, 0x00, {0x01})));
    EXPECT_EQ(receive.receivedReplyNum(), 1);
    EXPECT_TRUE(api->events("requestNextBulk").empty());
    // The footer at 0F 5F does count. It brings the count to the expected 2, and the next request
    // follows at once.
    EXPECT_TRUE(pre(bulkDump(0x0F, 0x5F, 0x00, {})));
    EXPECT_EQ(api->events("requestNextBulk").size(), 1u);
    // A failed request step comes back as false from the receiving call.
    api->stepResult = static_cast<int>(0x80000008);
    receive.setExpectedReplyNum(1);
    EXPECT_FALSE(pre(bulkDump(0x00, 0x20, 0x00, {0x01})));
}

TEST_F(Dispatcher, AMixChangeReportRightAfterAParameterSyncRequestsNothing)
{
    setOnline(2);
    const QTime now(12, 0, 0);
    // A fixed noon makes the distance to the sync end exact: one second ago is too recent and the
    // report is ignored, five seconds ago is not.
    receive.setClock([now] { return now; });
    receive.setSyncEndTime(now.addSecs(-1));
    EXPECT_TRUE(main(change(0x70, 0x00, 0x04, {0x00})));
    EXPECT_TRUE(api->events("prepareBulk").empty());
    receive.setSyncEndTime(now.addSecs(-5));
    EXPECT_TRUE(main(change(0x70, 0x00, 0x04, {0x00})));
    EXPECT_EQ(api->events("prepareBulk"), std::vector<std::string>{"prepareBulk 0"});
    EXPECT_EQ(api->count("requestNextBulk"), 1);
    // Display updates stay off for as long as the request runs; the end of the bulk turns them on
    // again.
    EXPECT_FALSE(api->updatesEnabled.load());
    EXPECT_TRUE(receive.isRequestRunning());
}

TEST_F(Dispatcher, ASyncEndLaterInTheDayThanNowLetsTheRequestThrough)
{
    setOnline(2);
    // QTime carries no date, so a sync that ended two seconds ago, before midnight, appears to lie
    // almost a day ahead. Such an end does not hold the request back.
    receive.setClock([] { return QTime(0, 0, 1); });
    receive.setSyncEndTime(QTime(23, 59, 59));
    EXPECT_TRUE(main(change(0x70, 0x00, 0x05, {0x00})));
    EXPECT_EQ(api->events("prepareBulk"), std::vector<std::string>{"prepareBulk 4"});
}

TEST_F(Dispatcher, ASecondRequestDuringABulkWaitsForItsEnd)
{
    std::vector<bool> waits;
    QObject::connect(api->editor, &R7QQObject::waitBulk, api->editor, [&](bool on) { waits.push_back(on); });
    EXPECT_TRUE(receive.requestMultiBulk());
    // Answers true although nothing is sent yet: the request is accepted and remembered.
    EXPECT_TRUE(receive.requestVoiceBulk());
    EXPECT_TRUE(receive.isVoiceBulkPending());
    EXPECT_EQ(api->events("prepareBulk"), std::vector<std::string>{"prepareBulk 0"});
    // The end of the first bulk starts the waiting one directly, so a request is still running
    // afterwards.
    emit api->editor->bulkEnd(true);
    EXPECT_EQ(api->events("prepareBulk"), (std::vector<std::string>{"prepareBulk 0", "prepareBulk 4"}));
    EXPECT_FALSE(receive.isVoiceBulkPending());
    EXPECT_TRUE(receive.isRequestRunning());
    emit api->editor->bulkEnd(true);
    EXPECT_FALSE(receive.isRequestRunning());
    EXPECT_TRUE(api->updatesEnabled.load());
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag()); // freed
    // One true for each bulk started, the second included. A false comes only when the preparation
    // fails.
    EXPECT_EQ(waits, (std::vector<bool>{true, true}));
}

TEST_F(Dispatcher, ARequestWhileAnotherTransferHoldsTheLinkStaysPending)
{
    holdLink();
    EXPECT_TRUE(receive.requestUserMultiNameBulk());
    EXPECT_TRUE(receive.isUserMultiNameBulkPending());
    EXPECT_TRUE(api->events("prepareBulk").empty());
    // Nothing in the test frees the link; the call alone is enough to start the pending request,
    // type 14.
    receive.bulkEnded();
    EXPECT_EQ(api->events("prepareBulk"), std::vector<std::string>{"prepareBulk 14"});
}

TEST_F(Dispatcher, AFailedPreparationUndoesTheRequest)
{
    std::vector<bool> waits;
    QObject::connect(api->editor, &R7QQObject::waitBulk, api->editor, [&](bool on) { waits.push_back(on); });
    // The request has already taken the link, stopped updates and announced the wait when the
    // preparation fails, so all three have to be undone.
    api->prepareResult = static_cast<int>(0x80000008);
    EXPECT_FALSE(receive.requestMultiBulk());
    EXPECT_FALSE(receive.isRequestRunning());
    EXPECT_TRUE(api->updatesEnabled.load());
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    EXPECT_TRUE(api->events("requestNextBulk").empty());
    // The link is free again: the next request runs.
    api->prepareResult = 0;
    EXPECT_TRUE(receive.requestVoiceBulk());
    EXPECT_EQ(api->events("prepareBulk"), (std::vector<std::string>{"prepareBulk 0", "prepareBulk 4"}));
}

} // namespace dispatcher_test

namespace dispatcher_test
{

// A memory API made by its factory holds the receive road of the library's factory: a heartbeat queued to
// its workers marks the instrument as heard in the real editor state.
TEST(DispatcherOfAMemoryAPI, AHeartbeatThroughTheWorkersMarksTheInstrumentHeard)
{
    CAppServer* server = CAppServer::Instance();
    R7QFactory* factory = MemAPI_Factory();
    void* made = nullptr;
    // The factory makes the memory API through QueryInterface. The object holds its own reference,
    // so the factory can be released right away.
    ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &made), 0);
    factory->Release();
    // The void pointer was filled as an IMemAPI, so it is turned back into exactly that type
    // before the cast to the derived class.
    auto* api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(made));
    ASSERT_NE(api, nullptr);
    ASSERT_NE(api->receiveDispatcher(), nullptr);
    ASSERT_NE(api->receiveWorker(), nullptr);
    ASSERT_NE(api->preReceiveWorker(), nullptr);
    EXPECT_NE(api->synchronousBulkSender(), nullptr);
    EXPECT_NE(api->MAPI_getIdentityRequest(), nullptr);
    EXPECT_NE(api->editorObject()->activeSenseRequest(), nullptr);
    ASSERT_NE(api->MAPI_getR7QAssistant(), nullptr);
    EXPECT_NE(api->MAPI_getR7QAssistant()->bulkAssistant(), nullptr);

    // Lives on the stack for the whole test, and so outlasts the memory API that keeps a pointer
    // to it.
    device_link_test_support::FakePrefs prefs;
    prefs.values[0] = 0;
    (void)api->MAPI_associate(nullptr, &prefs, 0, nullptr);
    ASSERT_EQ(api->MAPI_prefs(), &prefs);
    // Checked first, so that the 1 seen later can only come from the heartbeat.
    EXPECT_EQ(api->MAPI_getIndParam(220, 4, 0, false, nullptr), 0);
    // The transport hands the heartbeat without its F0.
    const Bytes heartbeat = change(0x70, 0x01, 0x00, {0x00});
    EXPECT_EQ(api->MAPI_readMIDIFromPort(1, heartbeat.data() + 1, static_cast<int>(heartbeat.size()) - 1,
                                         true, false),
              0);
    // The message is handled on worker threads, so the state has to be polled.
    EXPECT_TRUE(waitFor([&] { return api->MAPI_getIndParam(220, 4, 0, false, nullptr) == 1; }));

    // A note-on of velocity 0 from port 0 is shown as a note-off.
    std::atomic<int> offs{0};
    // With a direct connection the lambda runs on the emitting thread, which may be a worker; that
    // is why the counter is atomic. Channel 2 is the low half of the status byte 92.
    QObject::connect(
        api->editorObject(), &R7QQObject::noteOff, api->editorObject(),
        [&](int channel, int key, int velocity)
        {
            if (channel == 2 && key == 0x3C && velocity == 0)
                ++offs;
        },
        Qt::DirectConnection);
    const Bytes note{0x92, 0x3C, 0x00, 0x7F};
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, note.data(), static_cast<int>(note.size()), false, true), 0);
    EXPECT_TRUE(waitFor([&] { return offs.load() == 1; }));

    api->Release();
    // Lets events left over from the release run before the application server is given back.
    QCoreApplication::processEvents();
    if (server != nullptr)
        server->release();
}

} // namespace dispatcher_test
