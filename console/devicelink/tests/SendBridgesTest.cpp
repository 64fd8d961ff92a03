/*
 * Checks the two bridges that carry outgoing MIDI from the core to the memory API, and the factory
 * that makes the first of them. The tests feed CEditorSendMessage hand-built holders and
 * CEditorSendBulk raw bytes, then compare what the fake memory API recorded as writes. The message
 * bridge looks at the online state and the sync token before it writes. The bulk bridge writes
 * regardless and turns a failed write into an error signal and an abort. The last two tests go
 * through CDeviceLinkObjects, first directly and then by way of a memory API made by its own
 * factory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "DeviceLinkTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MessageBuffer.h"
#include "devicelink/DeviceLinkObjects.h"
#include "devicelink/MidiPortNameManager.h"
#include "devicelink/SendBridges.h"
#include "devicelink/TimerThread.h"
#include "evtsrv/MemoryHolder.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QAssistant.h"

namespace send_bridges_test
{

namespace
{

using namespace device_link_test_support;
using Bytes = std::vector<std::uint8_t>;

// Negative as an int. The bulk tests use it as the result of a failed write, whereas the positive
// result 1 passes as success.
constexpr int kFailure = static_cast<int>(0x80000008u);

// A holder as the core fills it: at 32 the length word, at 36 the kind, from 40 the bytes (and whatever
// follows them in the buffer).
std::unique_ptr<EvtSrv::MemoryHolder> holderOf(std::uint32_t lengthWord, std::uint16_t kind,
                                               const Bytes& bytes)
{
    auto holder = std::make_unique<EvtSrv::MemoryHolder>();
    // The first reservation covers the 8-byte record, the second the message. Both are made before
    // any copy, and each copy asks for getBuffer() afresh, so no pointer is kept across a
    // reservation.
    const unsigned int record = holder->getCurrentOffset(8);
    const unsigned int message = holder->getCurrentOffset(static_cast<unsigned int>(bytes.size()));
    std::memcpy(holder->getBuffer() + record, &lengthWord, sizeof lengthWord);
    std::memcpy(holder->getBuffer() + record + 4, &kind, sizeof kind);
    std::memcpy(holder->getBuffer() + message, bytes.data(), bytes.size());
    return holder;
}

// Ten bytes, carried under the length word 12: the word runs two above the message length, just as
// 5 goes with the three-byte channel message further down.
const Bytes kActiveSense{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x06, 0x05, 0xF7};

class SendMessageBridge : public testing::Test
{
protected:
    // Declared before the bridge because members are initialised in declaration order and the
    // bridge is built from api.api.
    FakeMemAPIHolder api;
    CEditorSendMessage bridge{api.api};
};

TEST_F(SendMessageBridge, CoreMessagesLeaveOnlyWhileTheInstrumentIsOnline)
{
    const auto holder = holderOf(12, 9, kActiveSense);
    // State 3 stays shut as well, so the gate asks for exactly 2 and is not a threshold. Both
    // overloads, with and without the extra number, have to obey it.
    for (const int online : {0, 1, 3})
    {
        SCOPED_TRACE(online);
        api->online = online;
        bridge.sendMIDICommonMessage(*holder);
        bridge.sendMIDICommonMessage(*holder, 5);
        EXPECT_TRUE(api->writes().empty());
    }
    api->online = 2;
    bridge.sendMIDICommonMessage(*holder);
    bridge.sendMIDICommonMessage(*holder, 5);
    EXPECT_EQ(api->writes(), (std::vector<Bytes>{kActiveSense, kActiveSense}));
}

// Offline, a transfer that holds the sync token lets the core's messages out; with the token given back they
// stay in again.
TEST_F(SendMessageBridge, CoreMessagesLeaveWhileATransferHoldsTheLink)
{
    // The online state stays 1 to the end, so the token alone makes the difference between the
    // three sends. MAPI_trySetSyncReadyFlag takes the token when it answers true, hence the reset
    // before the last send.
    api->online = 1;
    bridge.sendMIDICommonMessage(*holderOf(12, 9, kActiveSense));
    ASSERT_TRUE(api->writes().empty()) << "offline without a transfer nothing leaves";
    ASSERT_TRUE(api->MAPI_trySetSyncReadyFlag()) << "a fresh memory API's sync token is free";
    bridge.sendMIDICommonMessage(*holderOf(12, 9, kActiveSense));
    EXPECT_EQ(api->writes(), std::vector<Bytes>{kActiveSense});
    (void)api->MAPI_resetSyncReadyFlag();
    bridge.sendMIDICommonMessage(*holderOf(12, 9, kActiveSense));
    EXPECT_EQ(api->writes().size(), 1u);
}

TEST_F(SendMessageBridge, TheLengthWordDecidesHowManyBytesLeave)
{
    // The holder carries 14 bytes, but the word 12 admits 12 - 2 = 10, so the four trailing bytes
    // stay behind.
    api->online = 2;
    Bytes longer = kActiveSense;
    longer.insert(longer.end(), {0x11, 0x22, 0x33, 0x44});
    const auto holder = holderOf(12, 9, longer);
    const unsigned int offset = holder->getOffset();
    const unsigned int used = holder->getUsedSize();
    bridge.sendMIDICommonMessage(*holder);
    EXPECT_EQ(api->writes(), std::vector<Bytes>{kActiveSense});
    // The core's holder is left as it was.
    EXPECT_EQ(holder->getOffset(), offset);
    EXPECT_EQ(holder->getUsedSize(), used);

    // A length word beyond the bytes the holder holds, or below 2, sends nothing.
    bridge.sendMIDICommonMessage(*holderOf(200, 9, kActiveSense));
    // With the two taken off, 1 and 0 would fall below zero, or wrap to a huge count in unsigned
    // arithmetic. The word 200 above asks for 198 bytes where the holder has 10.
    bridge.sendMIDICommonMessage(*holderOf(1, 9, kActiveSense));
    bridge.sendMIDICommonMessage(*holderOf(0, 9, kActiveSense));
    EvtSrv::MemoryHolder empty;
    bridge.sendMIDICommonMessage(empty);
    EXPECT_EQ(api->writes().size(), 1u);
}

TEST_F(SendMessageBridge, ChannelMessagesAndToneGeneratorCommandsAreDropped)
{
    // Online, so the closed gate cannot be the reason why nothing is written.
    api->online = 2;
    const auto channel = holderOf(5, 8, {0x90, 0x3C, 0x40});
    bridge.sendMIDIChannelMessage(*channel, 0);
    unsigned char command[8] = {0x90, 0x3C, 0x40, 0, 0, 0, 0, 0};
    bridge.sendTgCommand(0x01000000, command);
    bridge.sendBdaMessage(1);
    bridge.sendSmpMessage(1);
    EXPECT_TRUE(api->writes().empty());
}

TEST_F(SendMessageBridge, TheCoresOwnMessagesPassByteForByte)
{
    // The core's send tools compose into their own buffer and hand it to the bridge; device number 16 (all)
    // gives the nibble 0.
    CMA::DeviceIdManagementTool device(nullptr);
    // The four arguments of sendSysEx become bytes 5 to 8 of the message, so 70 00 06 05 yields
    // exactly kActiveSense. The channel message is dropped by the bridge, which leaves two writes
    // from three calls.
    CMA::SendMessageTools tools(&bridge, nullptr, nullptr, &device);
    api->online = 2;
    tools.sendSysEx(0x70, 0x00, 0x06, 0x05);
    tools.sendSysEx(0x0A, 0x00, 0x01, 0x05);
    CMA::SysExMessageBuffer channel({}, 3);
    tools.sendMIDIChannelMessage(channel, 0);
    EXPECT_EQ(
        api->writes(),
        (std::vector<Bytes>{kActiveSense, {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x05, 0xF7}}));

    api->online = 1;
    tools.sendSysEx(0x70, 0x00, 0x06, 0x05);
    EXPECT_EQ(api->writes().size(), 2u);
}

TEST(SendMessageBridgeWithoutMemAPI, DropsEverything)
{
    // There is no memory API to record anything, so the test passes by getting through the call
    // without a crash.
    CEditorSendMessage bridge(nullptr);
    bridge.sendMIDICommonMessage(*holderOf(12, 9, kActiveSense));
    SUCCEED();
}

// --- the bulk bridge ---

class SendBulkBridge : public testing::Test
{
protected:
    SendBulkBridge()
    {
        // Signal and receiver share the test's thread, so errors is already filled when the
        // failing write returns.
        QObject::connect(api->editor, &R7QQObject::bulkError,
                         [this](Bulk::Error error) { errors.push_back(error); });
    }

    FakeMemAPIHolder api;
    BDA::BulkDumpAssistant engine{nullptr, nullptr, nullptr, nullptr, nullptr, true};
    // Needs the engine and the memory API, so it stands after both and is destroyed before them.
    CEditorSendBulk bridge{engine, api.api};
    std::vector<Bulk::Error> errors;
};

const Bytes kStoreToFlash{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7};

TEST_F(SendBulkBridge, RegistersWithTheEngineAndWritesWhateverPortItNames)
{
    EXPECT_EQ(engine.bridge(), &bridge);
    // Offline as well: the bulk bridge has no gate of its own.
    api->online = 0;
    EXPECT_EQ(bridge.sendBulkDumpFromBDA(kStoreToFlash.data(), 12, BDA::DevicePortNum{}), 1u);
    EXPECT_EQ(bridge.sendBulkDumpFromBDA(kStoreToFlash.data(), 12, static_cast<BDA::DevicePortNum>(5)), 1u);
    EXPECT_TRUE(bridge.writeMIDI(kActiveSense.data(), 10));
    EXPECT_EQ(api->writes(), (std::vector<Bytes>{kStoreToFlash, kStoreToFlash, kActiveSense}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SendBulkBridge, AFailedWriteRaisesTheSyncErrorOnceAndAbortsTheBulk)
{
    api->writeResult = kFailure;
    // The abort sends the store-to-flash message through the same bridge, and that fails as well.
    bool answer = true;
    // The flag answer starts as true, so only a nested call that really ran can turn it false. The
    // nested failure must raise neither a second error nor a second abort, otherwise abort and
    // write would call each other without end.
    api->onAbortBulk = [&] { answer = bridge.writeMIDI(kStoreToFlash.data(), 12); };
    EXPECT_FALSE(bridge.writeMIDI(kActiveSense.data(), 10));
    EXPECT_FALSE(answer);
    EXPECT_EQ(errors, std::vector<Bulk::Error>{Bulk::kErrorSync});
    EXPECT_EQ(api->aborts, 1);
    EXPECT_EQ(api->writes().size(), 2u);

    // The next failure is reported again; a write the memory API takes with a positive code is no failure.
    EXPECT_EQ(bridge.sendBulkDumpFromBDA(kStoreToFlash.data(), 12, BDA::DevicePortNum{}), 0u);
    EXPECT_EQ(errors.size(), 2u);
    api->onAbortBulk = nullptr;
    api->writeResult = 1;
    EXPECT_TRUE(bridge.writeMIDI(kActiveSense.data(), 10));
    EXPECT_EQ(errors.size(), 2u);
}

// --- the factory the console library installs ---

TEST(DeviceLinkObjects, TheLibraryMakesThePortNameManagerTheSendBridgeAndTheWatchdogs)
{
    // No install call comes before this, so the library's own factory has to be the current one
    // from the start.
    EXPECT_EQ(&R7QDeviceLinkFactory::current(), &CDeviceLinkObjects::installed());
    CDeviceLinkObjects& factory = CDeviceLinkObjects::installed();
    FakeMemAPIHolder api;

    FakePortProxy proxy(QStringList{QStringLiteral("KORVEL Tarnlow A Port1")}, {});
    api->proxy = &proxy;
    api->hostType = 1;
    api->vstOutputs = std::vector<VSTiMidiPort::MidiOutPortInfo>{{"Host Out", "h1"}};
    IMidiPortNameManager* manager = factory.createPortNameManager(*api);
    ASSERT_NE(dynamic_cast<CMidiPortNameManager*>(manager), nullptr);
    manager->renew();
    // Index 0 is the "Not Assigned" entry and the ports follow from 1. The host outputs count the
    // same way: identifier 1 is "h1", the first and only one.
    EXPECT_EQ(manager->getRealPortNameList(false),
              (QStringList{QStringLiteral("Not Assigned"), QStringLiteral("KORVEL Tarnlow A Port1")}));
    EXPECT_EQ(manager->getVSTOutPortIdentifier(1), QStringLiteral("h1"));
    // The manager goes back through the factory, while the bridge and the watchdog below are owned
    // by unique_ptr.
    factory.destroy(manager);

    std::unique_ptr<CMA::SendMessageBridge> bridge(factory.createSendMessageBridge(api.api));
    EXPECT_NE(dynamic_cast<CEditorSendMessage*>(bridge.get()), nullptr);

    std::unique_ptr<QThread> watchdog(factory.createWatchdog(120));
    auto* timer = qobject_cast<CTimerThread*>(watchdog.get());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 120);
    // Atomic because the lambda has no receiver object and so runs on whichever thread emits
    // timeOut, while this thread reads the count.
    std::atomic<int> timeOuts{0};
    QObject::connect(timer, &CTimerThread::timeOut, [&timeOuts] { ++timeOuts; });
    // Arming and disarming before the thread runs must leave nothing pending: only the arm after
    // start() may count, so exactly one time-out is expected.
    factory.arm(watchdog.get());
    factory.disarm(watchdog.get());
    watchdog->start();
    factory.arm(watchdog.get());
    // Waits at most 500 * 10 ms = 5 s for an interval of 120 ms and leaves at the first time-out.
    for (int i = 0; i < 500 && timeOuts == 0; ++i)
        QThread::msleep(10);
    EXPECT_EQ(timeOuts, 1);
}

TEST(DeviceLinkObjects, AMemoryAPIMadeByItsFactoryHoldsTheDeviceLinksObjects)
{
    CAppServer* server = CAppServer::Instance();
    R7QFactory* factory = MemAPI_Factory();
    void* made = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &made), 0);
    factory->Release();
    // A void pointer has to be cast back to the interface that was asked for, IMemAPI, before
    // dynamic_cast can find the implementing class.
    auto* api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(made));
    ASSERT_NE(api, nullptr);

    EXPECT_NE(dynamic_cast<CMidiPortNameManager*>(api->MAPI_getMidiPortNameManager()), nullptr);
    ASSERT_NE(api->MAPI_getR7QAssistant(), nullptr);
    ASSERT_NE(api->MAPI_getR7QAssistant()->coreAssistant(), nullptr);
    EXPECT_NE(dynamic_cast<CEditorSendMessage*>(api->MAPI_getR7QAssistant()->coreAssistant()->getBridge()),
              nullptr);
    auto* heartBeat = qobject_cast<CTimerThread*>(api->editorObject()->heartBeatWatchdog());
    auto* bulk = qobject_cast<CTimerThread*>(api->editorObject()->bulkWatchdog());
    ASSERT_NE(heartBeat, nullptr);
    ASSERT_NE(bulk, nullptr);
    EXPECT_EQ(heartBeat->interval(), 3000);
    EXPECT_EQ(bulk->interval(), 10000);
    EXPECT_TRUE(heartBeat->isRunning());
    EXPECT_TRUE(bulk->isRunning());

    api->Release();
    // Events still queued for this thread are delivered before the app server's reference is given
    // back.
    QCoreApplication::processEvents();
    if (server != nullptr)
        server->release();
}

} // namespace

} // namespace send_bridges_test
