// The assistant: construction, the SysEx entry (maker messages and universal messages), the notice client,
// and the getters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "message/EventTypes.h"
#include "message/JobResult.h"
#include "message/SysExHolder.h"

namespace assistant_test
{

namespace
{

using CoreTest::Bytes;
using CoreTest::JobCall;

// What reached the recording area node.
struct Arrival
{
    // True for an arrival through request(), false for one through parameterChange(), so one log
    // keeps both kinds in the order they came.
    bool request;
    // Three bytes for a change. A request logs four, because it gets no separate data and the byte
    // after the address is kept too.
    Bytes address;
    Bytes data; // every byte from the data pointer to the end of the message
    // Read while the call is running, since the assistant puts its group id back before receive()
    // returns.
    unsigned short groupId;
    // Lets EXPECT_EQ compare whole logs, so an extra, missing or reordered arrival fails as well
    // as a wrong byte.
    bool operator==(const Arrival&) const = default;
};

// An area node under one high address byte that records what reaches it and the group id it ran under.
class RecordingArea : public CMA::MIDIBase
{
public:
    // The log is held by reference and written on each delivery, so it must live as long as
    // messages can still reach this area.
    explicit RecordingArea(std::vector<Arrival>& log) : log_(log) {}
    // dataLength counts the closing F7: a change with the single data byte 05 is logged as {05,
    // F7}.
    unsigned int parameterChange(CMA::AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        log_.push_back({false, Bytes(address, address + 3), Bytes(data, data + dataLength),
                        assistant->getGroupIdTool().current()});
        return CMA::JOB::Result_Success;
    }
    // No length is passed, and four bytes are read from the address. A caller must therefore
    // supply four, as the tests below do with F7 in last place.
    unsigned int request(CMA::AssistantAccess* assistant, const unsigned char* address) override
    {
        log_.push_back({true, Bytes(address, address + 4), {}, assistant->getGroupIdTool().current()});
        return CMA::JOB::Result_Success;
    }

private:
    std::vector<Arrival>& log_;
};

// Puts a recording area in place of the performance area (deleting the area that stood there).
void recordArea30(CMA::Assistant& assistant, std::vector<Arrival>& log)
{
    // Taken as a reference to the slot, so the assignment below changes the holder's own entry and
    // not a local copy. The index is the first address byte of a message.
    CMA::MIDIBase*& area = assistant.getSysExHolder()[0x30];
    delete area;
    area = new RecordingArea(log);
}

// Fixture whose tests start with the recording area already standing under address byte 30.
class AssistantTest : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    // The CoreFixture base and the arrivals member are both complete before this body runs, so the
    // assistant exists and the log can be bound.
    AssistantTest() { recordArea30(*assistant, arrivals); }

    // 38 at depth 0 is the state the construction test finds in a new assistant. Calling this
    // after a message shows that whatever group id it ran under was taken off again.
    void expectGroupIdRestored()
    {
        EXPECT_EQ(assistant->getGroupIdTool().current(), 38);
        EXPECT_EQ(assistant->getGroupIdTool().depth(), 0u);
    }

    // Filled by the recording area. It grows over a whole test unless cleared, so some size checks
    // below count earlier messages too.
    std::vector<Arrival> arrivals;
};

// Also returned for messages that are accepted but have no effect, so tests check the arrivals or
// the bridge beside it.
const unsigned int success = 0x00100001;
const unsigned int refused = 0x80100032;

TEST_F(AssistantTest, ConstructionStatesAndPort)
{
    EXPECT_EQ(assistant->currentState(), StmcSrv::StateTyp_GeneralMain);
    EXPECT_FALSE(assistant->isStateMaster());
    EXPECT_EQ(assistant->getActionStateTool().flags(), 0u);
    expectGroupIdRestored();
    EXPECT_TRUE(assistant->checkDeviceId());
    EXPECT_EQ(assistant->getDeviceId(), 0);
    EXPECT_EQ(assistant->getPartSetControl(), 0);
    EXPECT_EQ(assistant->getReceivedMidiCtrlTool().getPartSum(), 16);
    EXPECT_EQ(assistant->getReceivedMidiCtrlTool().getBulkCtrlTarget(), 0xFF);
    EXPECT_EQ(assistant->getSendTools().pendingMode(), 0xFF);
    // Still null because no client has connected under the notice client's name. The client
    // connected below uses another name.
    EXPECT_EQ(assistant->getMmsClientPort(), nullptr);
    ASSERT_NE(assistant->getWork(), nullptr);
    EXPECT_EQ(assistant->getSysExBuffer().getMessageLength(), 128u);

    // Connecting by name works because the assistant has opened its port on this manager during
    // construction.
    EvtSrv::EventPort client(&manager);
    EXPECT_EQ(client.connect(CMA::CmaEventPortName, "client", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    (void)client.disconnect(nullptr, nullptr);

    // The part-set control stays below the part count.
    assistant->setPartSetControl(9);
    // With 16 parts the highest index is 15, so 16 is ignored and the 9 set before it stays.
    assistant->setPartSetControl(16);
    EXPECT_EQ(assistant->getPartSetControl(), 9);
}

TEST_F(AssistantTest, TheOwnedBridgeGoesWithTheAssistantAndThePortNameIsFreedAgain)
{
    bool destroyed = false;
    // The flag lives outside the bridge, so it can still be read when the bridge is gone. The
    // bridge pointer must not be used after the reset.
    bridge->destroyed = &destroyed;
    // Has to come before the second assistant is built, because both serve the same port name on
    // one manager.
    assistant.reset();
    EXPECT_TRUE(destroyed);

    // Declared ahead of the assistant that uses it, so it is destroyed after it. As a local object
    // it must not be deleted by the assistant.
    CoreTest::RecordingBridge kept;
    CMA::Assistant again(&manager, CMA::editorCoreModelSpec, &kept, nullptr, nullptr, nullptr, false);
    EvtSrv::EventPort client(&manager);
    EXPECT_EQ(client.connect(CMA::CmaEventPortName, "client", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
}

TEST_F(AssistantTest, AParameterChangeArrivesUnderTheCallersGroupId)
{
    // The second argument is the message's source. Source 7 shows up unchanged as the group id in
    // the arrival.
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7}, 7), success);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{false, {0x30, 0x00, 0x41}, {0x05, 0xF7}, 7}}));
    expectGroupIdRestored();

    // Sources 12 and 26 run as edits.
    arrivals.clear();
    // The area sees 38 here, not the source's 12. Both data bytes arrive in one call, followed by
    // F7.
    EXPECT_EQ(receive({0xF0, 0x43, 0x1A, 0x7F, 0x0E, 0x30, 0x01, 0x02, 0x03, 0x04, 0xF7}, 12), success);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{false, {0x30, 0x01, 0x02}, {0x03, 0x04, 0xF7}, 38}}));
    expectGroupIdRestored();

    // A high byte without an area node is accepted and goes nowhere.
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x02, 0x00, 0x00, 0x01, 0xF7}, 7), success);
    // The log was not cleared after the previous message, so a count of one means this one added
    // nothing.
    EXPECT_EQ(arrivals.size(), 1u);
    expectGroupIdRestored();
}

TEST_F(AssistantTest, DeviceOffRefusesMessagesExceptFromSource26)
{
    setDeviceNumber(17);
    EXPECT_FALSE(assistant->checkDeviceId());
    const Bytes message = {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7};
    EXPECT_EQ(receive(message, 7), refused);
    // The effect-editor form, with 47 in byte 3, is refused as well, and the bridge's empty record
    // list shows it was not relayed.
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x47, 0x12, 0x34, 0xF7}, 7), refused);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_TRUE(bridge->tg.empty());

    // The same bytes that were refused from source 7 now reach the area, and they run under 38
    // instead of the source's number.
    EXPECT_EQ(receive(message, 26), success);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{false, {0x30, 0x00, 0x41}, {0x05, 0xF7}, 38}}));
    expectGroupIdRestored();
}

// Which device nibbles of byte 2 a device setting takes from the editor's source (7): its own number, every
// nibble with "all" (16), none with "off" (17). The any-device source (26) is taken whatever the setting.
struct DeviceRow
{
    const char* name;
    // Counted from zero: setting 4 is the row "Device5" and takes nibble 4.
    unsigned char setting;
    // Lists accepted nibbles among the five the test probes, so the "All" row names five and not
    // sixteen.
    std::vector<unsigned char> taken;
};

class DeviceNibble : public AssistantTest, public ::testing::WithParamInterface<DeviceRow>
{
};

TEST_P(DeviceNibble, OnlyTheEditorsDeviceChangesAnything)
{
    const DeviceRow& row = GetParam();
    setDeviceNumber(row.setting);
    for (const unsigned char nibble : {0x0, 0x4, 0x8, 0x9, 0xF})
    {
        SCOPED_TRACE(static_cast<int>(nibble));
        const bool taken = std::find(row.taken.begin(), row.taken.end(), nibble) != row.taken.end();
        // The upper half of byte 2 selects the kind of message and the lower half the device:
        // nibble 4 gives 14 for a change and 34 for a request.
        const auto change = static_cast<unsigned char>(0x10 | nibble);
        const auto request = static_cast<unsigned char>(0x30 | nibble);
        for (const unsigned char model : {0x0D, 0x0E})
        {
            arrivals.clear();
            EXPECT_EQ(receive({0xF0, 0x43, change, 0x7F, model, 0x30, 0x00, 0x41, 0x05, 0xF7}, 7),
                      taken ? success : refused);
            EXPECT_EQ(receive({0xF0, 0x43, request, 0x7F, model, 0x30, 0x00, 0x41, 0xF7}, 7),
                      taken ? success : refused);
            // One change and one request were sent, so an accepted nibble leaves two arrivals and
            // a refused one leaves none.
            EXPECT_EQ(arrivals.size(), taken ? 2u : 0u);
        }

        arrivals.clear();
        // Repeated for each nibble and setting, "Off" included, where source 7 gets nothing
        // through.
        EXPECT_EQ(receive({0xF0, 0x43, change, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7}, 26), success);
        EXPECT_EQ(arrivals, (std::vector<Arrival>{{false, {0x30, 0x00, 0x41}, {0x05, 0xF7}, 38}}));
    }
    expectGroupIdRestored();
}

INSTANTIATE_TEST_SUITE_P(Settings, DeviceNibble,
                         ::testing::Values(DeviceRow{"Device1", 0, {0x0}}, DeviceRow{"Device5", 4, {0x4}},
                                           DeviceRow{"Device9", 8, {0x8}}, DeviceRow{"Device10", 9, {0x9}},
                                           DeviceRow{"Device16", 15, {0xF}},
                                           DeviceRow{"All", 16, {0x0, 0x4, 0x8, 0x9, 0xF}},
                                           DeviceRow{"Off", 17, {}}),
                         [](const ::testing::TestParamInfo<DeviceRow>& info)
                         { return std::string(info.param.name); });

TEST_F(AssistantTest, RequestsRunUnderGroupId41)
{
    // A request ends straight after its address, so F7 is the fourth byte logged. The group id is
    // 41 although the source was 7.
    EXPECT_EQ(receive({0xF0, 0x43, 0x30, 0x7F, 0x0E, 0x30, 0x00, 0x41, 0xF7}, 7), success);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{true, {0x30, 0x00, 0x41, 0xF7}, {}, 41}}));
    expectGroupIdRestored();

    const unsigned char address[4] = {0x30, 0x00, 0x42, 0xF7};
    EXPECT_EQ(assistant->requestSysExParameterChange(address), CMA::JOB::Result_Success);
    // No area stands under 22. Called directly, the assistant reports this as DoNothing, while a
    // complete message to an address without an area returns success.
    const unsigned char unknown[4] = {0x22, 0x00, 0x00, 0xF7};
    EXPECT_EQ(assistant->requestSysExParameterChange(unknown), CMA::JOB::Result_DoNothing);
    const unsigned char data[2] = {0x01, 0xF7};
    EXPECT_EQ(assistant->receiveSysExParameterChange(unknown, data, 2), CMA::JOB::Result_DoNothing);
    // Address byte 30 does have an area, yet a bulk of length 0 still yields DoNothing.
    EXPECT_EQ(assistant->receiveSysExBulk(address, data, 0), CMA::JOB::Result_DoNothing);
}

TEST_F(AssistantTest, FourNMessagesActOnlyForSource18)
{
    const Bytes message = {0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7};
    // Success here means ignored: the empty log below shows the message went no further.
    EXPECT_EQ(receive(message, 7), success);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(receive(message, 18), success);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{false, {0x30, 0x00, 0x41}, {0x05, 0xF7}, 38}}));
    expectGroupIdRestored();

    // Cut short it is refused from source 18, where it would be read; elsewhere it is ignored.
    EXPECT_EQ(receive({0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x30, 0xF7}, 18), refused);
    EXPECT_EQ(receive({0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x30, 0xF7}, 7), success);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(AssistantTest, EffectEditorMessagesAreRelayedWithTheirPayloadLength)
{
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x47, 0x12, 0x34, 0xF7}, 7), success);
    ASSERT_EQ(bridge->tg.size(), 1u);
    EXPECT_EQ(bridge->tg[0].command, 0xF430030Cu);
    // The payload is what lies between 47 and F7: seven bytes less four in front and one behind
    // leaves 2, the 02 in the record's second byte.
    EXPECT_EQ(CoreTest::Bytes(bridge->tg[0].bytes.begin(), bridge->tg[0].bytes.begin() + 4),
              (Bytes{0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(bridge->tg[0].relayed, (Bytes{0x12, 0x34}));

    // Another device's effect-editor message, or another maker message, is refused.
    EXPECT_EQ(receive({0xF0, 0x43, 0x11, 0x47, 0x12, 0x34, 0xF7}, 7), refused);
    EXPECT_EQ(receive({0xF0, 0x43, 0x10, 0x48, 0x12, 0x34, 0xF7}, 7), refused);
    EXPECT_EQ(bridge->tg.size(), 1u);
}

TEST_F(AssistantTest, IdentityRequestsFromADeviceAreAnswered)
{
    // Addressed to device 5 and answered, while the same request to 7F below is accepted without a
    // reply.
    EXPECT_EQ(receive({0xF0, 0x7E, 0x05, 0x06, 0x01, 0xF7}, 7), success);
    ASSERT_EQ(bridge->midi.size(), 1u);
    // Without a content service: keyboard type 0 and version 0.
    EXPECT_EQ(bridge->midi[0].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x3D, 0x06, 0x00,
                                            0x00, 0x00, 0x7F, 0xF7}));
    // Two more than the 15 message bytes compared above.
    EXPECT_EQ(bridge->midi[0].recordLength, 17u);

    EXPECT_EQ(receive({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, 7), success);
    // One extra byte before F7 is enough for the request to go unanswered, though it still counts
    // as success.
    EXPECT_EQ(receive({0xF0, 0x7E, 0x00, 0x06, 0x01, 0x00, 0xF7}, 7), success);
    EXPECT_EQ(bridge->midi.size(), 1u);
}

TEST_F(AssistantTest, MasterVolumeIsWrittenFromTheUniversalMessage)
{
    unsigned char volume = 0;
    // The last byte before F7 carries the volume: hex 45 is 69.
    EXPECT_EQ(receive({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x45, 0xF7}, 7), success);
    (void)system().system.param8.get(volume, 0, false);
    EXPECT_EQ(volume, 69);
    // C5 is 45 with the high bit set. The message is accepted and the volume still reads 69.
    EXPECT_EQ(receive({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0xC5, 0xF7}, 7), success);
    (void)system().system.param8.get(volume, 0, false);
    EXPECT_EQ(volume, 69);
    // The fifth byte is 02 instead of 01, so this is a different control. Had its 10 been written,
    // the volume would read 16.
    EXPECT_EQ(receive({0xF0, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x10, 0xF7}, 7), success);
    (void)system().system.param8.get(volume, 0, false);
    EXPECT_EQ(volume, 69);
}

TEST_F(AssistantTest, GmModeOnInitialisesTheMultiOnlyInMultiAndDemo)
{
    std::vector<JobCall> jobs;
    auto* mixInit =
        new CoreTest::RecordingReceiver(CMA::EvtTyp_JobMixInit, CMA::JOB::Result_Success, jobs, 8);
    // Ahead of the assistant's own initialise job, which would answer first.
    auto& holder = assistant->getJobReceiveHolder();
    holder.insert(holder.begin(), mixInit);
    const Bytes gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    (void)system().system.param8.set(20, 0, false);

    // In Voice the message is accepted, but no initialise job runs.
    setState(StmcSrv::StateTyp_GeneralVoice);
    EXPECT_EQ(receive(gmOn, 7), success);
    EXPECT_TRUE(jobs.empty());

    setState(StmcSrv::StateTyp_GeneralMulti);
    (void)assistant->getCoreModel().additional()->common.param8.set(1, 6, false);
    EXPECT_EQ(receive(gmOn, 7), success);
    EXPECT_TRUE(jobs.empty()) << "not while comparing";
    (void)assistant->getCoreModel().additional()->common.param8.set(0, 6, false);

    EXPECT_EQ(receive(gmOn, 7), success);
    // A single entry also confirms that the attempts in Voice and while comparing left nothing
    // behind.
    EXPECT_EQ(jobs, (std::vector<JobCall>{{true, 0, true, {1, 1, 0, 0, 0}}}));
    EXPECT_EQ(mixInit->lastRecord, (std::vector<std::uint32_t>{1, 1, 1, 0, 0, 0}));
    unsigned char volume = 0;
    (void)system().system.param8.get(volume, 0, false);
    // The volume was set to 20 at the start, so 127 shows that it was written as well as the job
    // being run.
    EXPECT_EQ(volume, 127);

    setState(StmcSrv::StateTyp_GeneralDemo);
    EXPECT_EQ(receive(gmOn, 7), success);
    // The list still holds the Multi call, so two entries mean Demo added exactly one.
    EXPECT_EQ(jobs.size(), 2u);
}

TEST_F(AssistantTest, OnlyTheFirstNoticeClientIsKept)
{
    EvtSrv::EventPort first(&manager);
    ASSERT_EQ(first.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                            EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    // The stored port is the assistant itself, so it takes the index below to tell which of its
    // clients is meant.
    EXPECT_EQ(assistant->getMmsClientPort(), assistant.get());
    const unsigned int index = assistant->getMmsClientIndex();
    EXPECT_EQ(index, assistant->getClientPortIndex(CMA::CmaToMmsEventPortName));
    (void)first.disconnect(nullptr, nullptr);

    // Takes a client place before the second notice client connects, so that one gets a different
    // index. With equal indices the last check could not tell a kept client from a replaced one.
    EvtSrv::EventPort other(&manager);
    ASSERT_EQ(other.connect(CMA::CmaEventPortName, "other", nullptr, nullptr, EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    EvtSrv::EventPort second(&manager);
    ASSERT_EQ(second.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                             EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    // Confirms the set-up: the name now leads to another index, while the remembered one stays as
    // it was, even after the first client disconnected.
    EXPECT_NE(assistant->getClientPortIndex(CMA::CmaToMmsEventPortName), index);
    EXPECT_EQ(assistant->getMmsClientIndex(), index);
}

TEST_F(AssistantTest, StoreOfAPartVoiceUsesItsVoiceType)
{
    // Part 2 is initialised with type 1 and part 3 is left alone, so the two stores below differ
    // in the first byte of their records: 2F against 1F. The second byte is the part.
    assistant->getCoreModel().voice(2)->initialize(1, false);
    // The voice's own records, and the new drum keys' waveforms as they changed.
    bridge->clear();
    // The stores run between this call and finishAsSendTgBulk(), and the records are counted after
    // the finish.
    assistant->startAsSendTgBulk();
    assistant->storeTgBulkVoice(2);
    assistant->storeTgBulkVoice(3);
    assistant->finishAsSendTgBulk();
    ASSERT_EQ(bridge->tg.size(), 2u);
    EXPECT_EQ(bridge->tg[0].bytes, (Bytes{0x2F, 0x02, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bridge->tg[1].bytes, (Bytes{0x1F, 0x03, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(assistant->getTgiMidiCommand(4), 0x01000001u);
    EXPECT_EQ(assistant->tgiMidiCommandOfPhyController(12), 0x01000007u);

    // Remote, audio and running state are changed in turn and read back together, which shows that
    // none of them overwrites another.
    assistant->changeStateRemote(StmcSrv::StateTyp_RemoteOn, 0);
    assistant->changeStateAudio(StmcSrv::StateTyp_AudioPlay, 0);
    assistant->changeStateRunning(StmcSrv::StateTyp_RunningRecord, 0);
    EXPECT_TRUE(assistant->getGeneralStateTool().isStateRemote());
    EXPECT_EQ(assistant->getGeneralStateTool().audioState(), StmcSrv::StateTyp_AudioPlay);
    EXPECT_EQ(assistant->getGeneralStateTool().runningState(), StmcSrv::StateTyp_RunningRecord);
}

// Counts the initialise events of one leaf array.
class InitializeCounter : public ModelSrv::ModelUpdater<unsigned short>
{
public:
    // Several counters share one count, so the test reads a total and not a figure for each array.
    explicit InitializeCounter(int& count) : count_(count) {}
    // Overrides just the initialise event, so this class does not count ordinary value changes.
    void initialize(ModelSrv::ModelPart*) override { ++count_; }

private:
    int& count_;
};

TEST_F(AssistantTest, EnablingMultiCorrectionAnnouncesTheMultiEffectBlocksAfresh)
{
    CMA::MultiParameterModel& multi = *assistant->getCoreModel().multi();
    int heard = 0;
    const std::vector<ModelSrv::ModelParameters<unsigned short>*> blocks = {
        &multi.reverb.param16, &multi.chorus.param16, &multi.masterEffect.param16,
        &multi.adInsertion.block(0)->param16, &multi.adInsertion.block(1)->param16};
    for (ModelSrv::ModelParameters<unsigned short>* leaves : blocks)
        (void)leaves->subscribe(new InitializeCounter(heard), false);

    // Run with false first, so the zero covers both subscribing and disabling. The five events
    // that follow can then come only from enabling.
    assistant->enableMultiParamCorrectAndProgramChange(false);
    EXPECT_EQ(heard, 0);
    assistant->enableMultiParamCorrectAndProgramChange(true);
    // One event for each of the five blocks: reverb, chorus, master effect and the two A/D
    // insertion blocks.
    EXPECT_EQ(heard, 5);
}

struct Refused
{
    const char* name;
    Bytes message;
};

// Built on the core fixture without AssistantTest, so the test body installs the recording area
// itself.
class RefusedMessage : public ::testing::TestWithParam<Refused>, public CoreTest::CoreFixture
{
};

// Every message here is cut short, too long or damaged; it is refused without reading past its end (each is
// handed over in a buffer of its exact size) and nothing goes out or arrives.
TEST_P(RefusedMessage, IsRefusedWholeAndChangesNothing)
{
    std::vector<Arrival> arrivals;
    recordArea30(*assistant, arrivals);
    // Source 7 with device nibble 0 is accepted for well-formed messages in the tests above, so
    // refusals here come from the shape of the message.
    EXPECT_EQ(receive(GetParam().message, 7), refused);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_TRUE(bridge->midi.empty());
    EXPECT_TRUE(bridge->tg.empty());
    // A refusal must also leave the group id stack as it was, or later messages would run under
    // the wrong id.
    EXPECT_EQ(assistant->getGroupIdTool().current(), 38);
    EXPECT_EQ(assistant->getGroupIdTool().depth(), 0u);
}

// Length is judged by kind. A change with one data byte has ten bytes, so "ChangeWithoutData"
// fails with nine, though nine is right for a request. "RequestWithData" fails with ten.
// "LengthPastTheEnd" has its F7 in tenth place but is handed over as twelve bytes.
INSTANTIATE_TEST_SUITE_P(
    Variants, RefusedMessage,
    ::testing::Values(
        Refused{"Empty", {}}, Refused{"StartOnly", {0xF0}}, Refused{"MakerOnly", {0xF0, 0x43}},
        Refused{"NotAStart", {0xF7, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7}},
        Refused{"FiveBytes", {0xF0, 0x43, 0x10, 0x7F, 0xF7}},
        Refused{"NoEnd", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05}},
        Refused{"NoEndAfterAddress", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30}},
        Refused{"ChangeWithoutData", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0xF7}},
        Refused{"ChangeCutInAddress", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0xF7}},
        Refused{"HighByteInData", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x85, 0xF7}},
        Refused{"EndInsideData", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0xF7, 0x41, 0x05, 0xF7}},
        Refused{"StartInside", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0xF0, 0x00, 0x41, 0x05, 0xF7}},
        Refused{"LengthPastTheEnd", {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x05, 0xF7, 0x00, 0x00}},
        Refused{"RequestWithData", {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x30, 0x00, 0x41, 0x00, 0xF7}},
        Refused{"RequestCutShort", {0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x30, 0x00, 0xF7}},
        Refused{"EffectEditorTooShort", {0xF0, 0x43, 0x10, 0x47, 0xF7}},
        Refused{"EffectEditorNoEnd", {0xF0, 0x43, 0x10, 0x47, 0x12, 0x34}},
        Refused{"EffectEditorHighByte", {0xF0, 0x43, 0x10, 0x47, 0x92, 0x34, 0xF7}}),
    [](const ::testing::TestParamInfo<Refused>& info) { return info.param.name; });

} // namespace

} // namespace assistant_test
