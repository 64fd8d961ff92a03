// The menu-bar lock, the note display switch and the MIDI reset of the standalone program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ConsoleTestSupport.h"
#include "r7q/R7QQObject.h"

namespace MessagesTest
{

using ConsoleTest::RecordingConnection;
using ConsoleTest::RecordingPortProxy;

// The result code as a signed int, -2147483640, because the calls under test return it as a
// negative number.
constexpr int kFailure = static_cast<int>(0x80000008u);

class Messages : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        api = make();
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(api->MAPI_associate(&base, nullptr, 0, nullptr), 0);
        api->MAPI_setVSTConnectInterface(&connection);
        // The lambdas are connected without a context object, so they run at once in the emitting
        // thread and the lists are up to date when a call returns.
        QObject::connect(api->editorObject(), &R7QQObject::disableMenuBar,
                         [this] { menu.push_back("disable"); });
        QObject::connect(api->editorObject(), &R7QQObject::enableMenuBar,
                         [this] { menu.push_back("enable"); });
        QObject::connect(api->editorObject(), &R7QQObject::noteAllOff, [this] { ++notesOff; });
    }
    void TearDown() override
    {
        // The API was given the address of a fixture member, so it is told to let go before the
        // base tears down.
        api->MAPI_setVSTConnectInterface(nullptr);
        MemApiTest::TearDown();
    }

    R7QIMemAPI* api = nullptr;
    RecordingPortProxy base;
    RecordingConnection connection;
    std::vector<std::string> menu;
    int notesOff = 0;
};

// The lock is a count, and signals come only at its edges: two locks and one unlock leave 1, still
// locked with a single disable; the second unlock reaches 0 and enables.
TEST_F(Messages, TheMenuBarStaysDisabledUntilEveryLockIsUndone)
{
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    api->MAPI_lockMenuBar(true);
    api->MAPI_lockMenuBar(true);
    api->MAPI_lockMenuBar(false);
    EXPECT_TRUE(api->MAPI_isLockMenuBar());
    EXPECT_EQ(menu, std::vector<std::string>{"disable"});
    api->MAPI_lockMenuBar(false);
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    EXPECT_EQ(menu, (std::vector<std::string>{"disable", "enable"}));

    // An unbalanced unlock goes below zero; the reset brings the count back and enables the menu.
    api->MAPI_lockMenuBar(false);
    // The count goes from -1 to 0 here, so this lock does not take hold.
    api->MAPI_lockMenuBar(true);
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    api->MAPI_lockMenuBarReset();
    EXPECT_FALSE(api->MAPI_isLockMenuBar());
    EXPECT_EQ(menu.back(), "enable");
}

// The status byte is 0xB0 plus the channel: 3 gives 0xB3. Controller 0x78 is All Sound Off and
// 0x79 Reset All Controllers.
TEST_F(Messages, MidiResetInTheStandaloneSendsAllSoundOffThenResetControllers)
{
    connection.hostType = VSTHostType::kStandaloneHost;
    EXPECT_EQ(api->MAPI_sendMIDIReset(3), 0);
    const std::vector<std::vector<unsigned char>> expected = {{0xB3, 0x78, 0x00}, {0xB3, 0x79, 0x00}};
    EXPECT_EQ(base.written(), expected);
    EXPECT_EQ(notesOff, 1);

    // The note display is on again: the next reset silences the notes once more.
    base.clear();
    // Channel 15 is the highest accepted, giving 0xBF.
    EXPECT_EQ(api->MAPI_sendMIDIReset(15), 0);
    const std::vector<std::vector<unsigned char>> last = {{0xBF, 0x78, 0x00}, {0xBF, 0x79, 0x00}};
    EXPECT_EQ(base.written(), last);
    EXPECT_EQ(notesOff, 2);
}

TEST_F(Messages, MidiResetIsRefusedInAHostOrForAChannelOutsideSixteen)
{
    struct Case
    {
        VSTHostType::HostType host;
        int channel;
    };
    // Each case breaks one condition only: a good channel in the wrong host, or the right host
    // with a channel just outside 0 to 15.
    const Case cases[] = {{VSTHostType::kDAWHost, 3},
                          {VSTHostType::kOtherHost, 3},
                          {VSTHostType::kStandaloneHost, 16},
                          {VSTHostType::kStandaloneHost, -1}};
    for (const Case& c : cases)
    {
        connection.hostType = c.host;
        EXPECT_EQ(api->MAPI_sendMIDIReset(c.channel), kFailure) << c.host << " " << c.channel;
    }
    // Checked after all four refusals: none may have sent a byte by either route or silenced a
    // note.
    EXPECT_TRUE(base.written().empty());
    EXPECT_TRUE(connection.midi.empty());
    EXPECT_EQ(notesOff, 0);
}

TEST_F(Messages, TwoRacingThreadsGetTheSyncTokenExactlyOnceUntilItIsReset)
{
    std::atomic<int> taken{0};
    auto race = [&]
    {
        // The token is never given back during the race, so of 20000 attempts only one may
        // succeed.
        for (int i = 0; i < 10000; ++i)
            if (api->MAPI_trySetSyncReadyFlag())
                ++taken;
    };
    std::thread first(race);
    std::thread second(race);
    first.join();
    second.join();
    EXPECT_EQ(taken.load(), 1);
    EXPECT_FALSE(api->MAPI_trySetSyncReadyFlag());
    EXPECT_EQ(api->MAPI_resetSyncReadyFlag(), 0);
    EXPECT_TRUE(api->MAPI_trySetSyncReadyFlag());
    EXPECT_EQ(api->MAPI_resetSyncReadyFlag(), 0);
}

} // namespace MessagesTest
