// The assistant's state changes: the mode change the instrument is told about, the clean-up of the old state,
// the entry actions of the new one, the master backups and the StopAll notice to the client.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPort.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"
#include "message/SendMessageTools.h"
#include "stmcsrv/StateTypes.h"

namespace assistant_states_test
{
namespace
{

using CoreTest::Bytes;
constexpr unsigned int Main = StmcSrv::StateTyp_GeneralMain;
constexpr unsigned int Voice = StmcSrv::StateTyp_GeneralVoice;
constexpr unsigned int Performance = StmcSrv::StateTyp_GeneralPerformance;
constexpr unsigned int Multi = StmcSrv::StateTyp_GeneralMulti;
constexpr unsigned int Demo = StmcSrv::StateTyp_GeneralDemo;

unsigned char get(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
{
    unsigned char value = 0xEE;
    (void)leaves.get(value, index, false);
    return value;
}

// A recall job that records the operation it is handed and the "Mode Edit/Compare" leaf it sees meanwhile.
class EscapeProbe : public CMA::JobReceiver
{
public:
    struct Call
    {
        unsigned char operation;
        unsigned char modeSeen;
    };
    EscapeProbe(unsigned int type, ModelSrv::ModelParameters<unsigned char>& watched, std::vector<Call>& log)
        : CMA::JobReceiver(nullptr, type), watched_(watched), log_(log)
    {
    }
    unsigned int execOther(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*, unsigned char operation) override
    {
        log_.push_back({operation, get(watched_, 2)});
        return CMA::JOB::Result_Success;
    }

private:
    ModelSrv::ModelParameters<unsigned char>& watched_;
    std::vector<Call>& log_;
};

// The client "Port_CmaToMms": records each event with the state the assistant was in when it came.
class StateClient : public EvtSrv::EventPort
{
public:
    StateClient(EvtSrv::EventPortManager* manager, CMA::Assistant& assistant)
        : EvtSrv::EventPort(manager), assistant_(assistant)
    {
    }
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder*,
                             EvtSrv::MemoryHolder*) override
    {
        events.push_back(
            {type, assistant_.currentState(), assistant_.getGroupIdTool().check(CMA::GroupId_Transition)});
        return EvtSrv::EvtRes_Success;
    }
    struct Event
    {
        unsigned int type;
        unsigned int stateThen;
        bool underTransitionGroup;
    };
    std::vector<Event> events;

private:
    CMA::Assistant& assistant_;
};

} // namespace

class AssistantStates : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    CMA::AdditionalParameterModel& add() { return *assistant->getCoreModel().additional(); }
    std::vector<Bytes> sysEx() const { return bridge->messages(); }
    unsigned char pending() { return assistant->getSendTools().pendingMode(); }
    void go(unsigned int state) { assistant->changeState(state, Main); }
    // Tone-generator records of one command, their first `width` bytes.
    std::vector<Bytes> tgOf(unsigned int command, std::size_t width) const
    {
        std::vector<Bytes> out;
        for (const CoreTest::TgRecord& record : bridge->tg)
            if (record.command == command && record.bytes.size() >= width)
                out.emplace_back(record.bytes.begin(), record.bytes.begin() + width);
        return out;
    }
    // A recall job put first in the reflect list; the assistant owns and deletes it.
    void probe(unsigned int type, ModelSrv::ModelParameters<unsigned char>& watched)
    {
        auto& list = assistant->getReflectReceiveHolder();
        list.insert(list.begin(), new EscapeProbe(type, watched, escapes));
    }
    std::vector<EscapeProbe::Call> escapes;

    static void write(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index,
                      unsigned char value)
    {
        leaves.currentElement = index;
        ASSERT_EQ(leaves.set(value, index, false), ModelSrv::ModelRes_Success) << index;
    }
    static void write16(ModelSrv::ModelParameters<unsigned short>& leaves, unsigned short index,
                        unsigned short value)
    {
        leaves.currentElement = index;
        ASSERT_EQ(leaves.set(value, index, false), ModelSrv::ModelRes_Success) << index;
    }
};

TEST_F(AssistantStates, ChangingToTheCurrentStateDoesNothing)
{
    StateClient client(&manager, *assistant);
    ASSERT_EQ(client.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                             EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    go(Multi);
    bridge->clear();
    client.events.clear();
    const std::size_t depth = assistant->getGroupIdTool().depth();

    go(Multi);
    EXPECT_TRUE(sysEx().empty());
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(assistant->getGroupIdTool().depth(), depth);
    (void)client.disconnect(nullptr, nullptr);
}

TEST_F(AssistantStates, MainToVoiceSendsTheModeChangeAndResetsTheSelectedParts)
{
    StateClient client(&manager, *assistant);
    ASSERT_EQ(client.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                             EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    (void)add().common.param8.set(3, 0, false);
    (void)add().common.param8.set(0, 1, false);
    bridge->clear();

    go(Voice);
    EXPECT_EQ(assistant->currentState(), Voice);
    const std::vector<Bytes> expected{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x00, 0xF7}};
    EXPECT_EQ(sysEx(), expected);
    EXPECT_EQ(pending(), CMA::Mode_None);
    EXPECT_EQ(get(add().common.param8, 0), 0) << "Current Select Part";
    EXPECT_EQ(get(add().common.param8, 1), 1) << "Current Select Audio Part";
    EXPECT_TRUE(client.events.empty()) << "no StopAll when leaving Main";
    EXPECT_FALSE(assistant->getGroupIdTool().check(CMA::GroupId_Transition));
    (void)client.disconnect(nullptr, nullptr);
}

TEST_F(AssistantStates, ModeChangeIsSentOrHeldByTarget)
{
    struct Case
    {
        unsigned int from;
        unsigned int to;
        unsigned char categorySearchType;
        unsigned char device;
        std::vector<Bytes> sent;
        unsigned char pendingAfter;
    };
    const Bytes perfNow{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x01, 0xF7};
    const Case cases[] = {
        {Voice, Performance, 0, 16, {}, 1},
        {Voice, Performance, 2, 16, {perfNow}, CMA::Mode_None},
        {Voice, Multi, 0, 16, {}, 5},
        {Voice, Demo, 0, 16, {}, 6},
        {Voice, Main, 0, 16, {}, CMA::Mode_None},
        // Device 3 puts its nibble into the message.
        {Multi,
         Performance,
         1,
         3,
         {{0xF0, 0x43, 0x13, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x01, 0xF7}},
         CMA::Mode_None},
        // Device "off": nothing goes out and nothing stays pending.
        {Voice, Performance, 0, 17, {}, CMA::Mode_None},
        {Voice, Multi, 0, 17, {}, CMA::Mode_None},
        {Multi, Voice, 0, 17, {}, CMA::Mode_None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << c.from << " -> " << c.to << " device " << std::dec << int(c.device));
        setDeviceNumber(16);
        setState(Main);
        go(c.from);
        // Leave a mode pending, so that a target that clears it shows.
        assistant->getSendTools().sendSysExModeChangeDemo(true);
        ASSERT_EQ(pending(), 6);
        (void)add().voice.param8.set(c.categorySearchType, 5, false);
        setDeviceNumber(c.device);
        bridge->clear();

        go(c.to);
        EXPECT_EQ(assistant->currentState(), c.to);
        EXPECT_EQ(sysEx(), c.sent);
        if (c.to != Main)
        {
            EXPECT_EQ(pending(), c.pendingAfter);
        }
    }
}

TEST_F(AssistantStates, EnteringPerformanceDampsAndResetsOnlyItsParts)
{
    setState(Multi);
    for (unsigned char part : {4, 5})
        assistant->setPartBankSelectMsb(part, 0x3F);
    const unsigned char nullMsb = assistant->getPartBankSelectTool(6).getMsb();
    ASSERT_NE(nullMsb, 0x3F);
    setState(Main);
    bridge->clear();

    go(Performance);
    std::vector<Bytes> damped;
    for (unsigned char p = 4; p < 16; ++p)
        damped.push_back({p, 0x00, 0x00, 0x00});
    EXPECT_EQ(tgOf(0xF4000001, 4), damped);

    std::vector<Bytes> resets;
    for (const Bytes& b : tgOf(0x01000003, 3))
        if (b[1] == 0x79)
            resets.push_back(b);
    const std::vector<Bytes> expectedResets{
        {0xB0, 0x79, 0x00}, {0xB1, 0x79, 0x00}, {0xB2, 0x79, 0x00}, {0xB3, 0x79, 0x00}};
    EXPECT_EQ(resets, expectedResets);
    EXPECT_EQ(assistant->getPartBankSelectTool(4).getMsb(), nullMsb) << "part 4 is reset";
    EXPECT_EQ(assistant->getPartBankSelectTool(5).getMsb(), 0x3F) << "part 5 is not";
}

TEST_F(AssistantStates, StopAllReachesTheClientAfterTheTransition)
{
    StateClient client(&manager, *assistant);
    ASSERT_EQ(client.connect(CMA::CmaEventPortName, CMA::CmaToMmsEventPortName, nullptr, nullptr,
                             EvtSrv::ConBehave_Void),
              EvtSrv::EvtRes_Success);
    go(Multi);
    ASSERT_TRUE(client.events.empty());

    go(Performance);
    ASSERT_EQ(client.events.size(), 1U);
    EXPECT_EQ(client.events[0].type, 0x70U);
    EXPECT_EQ(client.events[0].stateThen, Performance);
    EXPECT_FALSE(client.events[0].underTransitionGroup);

    go(Main);
    EXPECT_EQ(client.events.size(), 2U) << "leaving for Main is told too";
    (void)client.disconnect(nullptr, nullptr);
}

TEST_F(AssistantStates, LeavingAnEditEscapesItsRecallBetweenTheTwoWrites)
{
    auto& part0 = add().part(0)->param8;
    probe(CMA::EvtTyp_JobVoiceRecall, part0);
    setState(Voice);
    (void)part0.set(1, 2, false);
    (void)part0.set(2, 2, false);
    ASSERT_EQ(get(part0, 2), 2);

    go(Multi);
    ASSERT_EQ(escapes.size(), 1U);
    EXPECT_EQ(escapes[0].operation, CMA::JOB::Operation_Escape);
    EXPECT_EQ(escapes[0].modeSeen, 1) << "written 1 before the escape";
    EXPECT_EQ(get(part0, 2), 0) << "and 0 after it";
}

TEST_F(AssistantStates, LeavingWithoutAnEditRunsNoJob)
{
    auto& common = add().common.param8;
    probe(CMA::EvtTyp_JobMixRecall, common);
    setState(Multi);
    ASSERT_EQ(get(common, 2), 0);

    go(Voice);
    EXPECT_TRUE(escapes.empty());
    EXPECT_EQ(get(common, 2), 0);
}

TEST_F(AssistantStates, LeavingMultiEscapesThePartVoiceOnlyWhenARecallIsRegistered)
{
    // 0x92 is registered nowhere in the editor: the edited part must not end in the dispatcher's error.
    auto& part3 = add().part(3)->param8;
    setState(Multi);
    (void)part3.set(1, 2, false);
    const unsigned char executeBefore = execute();

    go(Voice);
    EXPECT_EQ(get(part3, 2), 0);
    EXPECT_EQ(execute(), executeBefore) << "no job ran, so no error was reported";

    setState(Multi);
    (void)part3.set(1, 2, false);
    probe(CMA::EvtTyp_JobMixVoiceRecall, part3);
    go(Voice);
    ASSERT_EQ(escapes.size(), 1U);
    EXPECT_EQ(escapes[0].modeSeen, 1);
}

TEST_F(AssistantStates, MasterOffRestoresTheBackedUpNumbers)
{
    auto& voice = add().voice.param8;
    auto& perf = add().performance.param8;
    auto& multi = add().multi.param8;
    (void)voice.set(7, 3, false);
    (void)perf.set(9, 3, false);
    (void)multi.set(11, 1, false);

    assistant->changeStateMaster(StmcSrv::StateTyp_MasterOn, Main);
    EXPECT_TRUE(assistant->isStateMaster());
    EXPECT_EQ(pending(), 4);
    EXPECT_EQ(get(add().master.param8, 6), 7);
    EXPECT_EQ(get(add().master.param8, 9), 9);
    EXPECT_EQ(get(add().master.param8, 10), 11);

    (void)voice.set(1, 2, false);
    (void)voice.set(1, 3, false);
    (void)perf.set(2, 3, false);
    (void)multi.set(3, 1, false);
    assistant->changeStateMaster(StmcSrv::StateTyp_MasterOff, Main);
    EXPECT_FALSE(assistant->isStateMaster());
    EXPECT_EQ(get(voice, 2), 7) << "the voice's number comes back as its Program Number";
    EXPECT_EQ(get(perf, 3), 9) << "the performance's into Current Number";
    EXPECT_EQ(get(multi, 1), 11) << "the multi's into Current Number";
}

TEST_F(AssistantStates, MasterOffWithoutMasterOnRestoresNothing)
{
    auto& voice = add().voice.param8;
    (void)add().master.param8.set(5, 6, false);
    const unsigned char program = get(voice, 2);
    ASSERT_NE(program, 5);

    assistant->changeStateMaster(StmcSrv::StateTyp_MasterOff, Main);
    EXPECT_EQ(assistant->getGeneralStateTool().masterState(), StmcSrv::StateTyp_MasterOff);
    EXPECT_EQ(get(voice, 2), program);
}

TEST_F(AssistantStates, CacheStateGoesToTheGeneralMachineOnlyForAGeneralState)
{
    auto& tool = assistant->getGeneralStateTool();
    EXPECT_EQ(assistant->changeCacheStateToManager(false), 0x80100032U) << "Void: nothing to do";
    tool.setCacheState(Voice);
    EXPECT_EQ(assistant->changeCacheStateToManager(false), 0x80100000U) << "no general machine";
    EXPECT_EQ(tool.getCacheState(), StmcSrv::StateTyp_Void);
    tool.setCacheState(StmcSrv::StateTyp_MasterOn);
    EXPECT_EQ(assistant->changeCacheStateToManager(false), 0x80100032U);
    EXPECT_EQ(tool.getCacheState(), StmcSrv::StateTyp_Void);
}

TEST_F(AssistantStates, EnteringVoiceResendsTheSystemAudioInputPartToTheToneGenerator)
{
    // The system's audio-input part: mode and output select keep their initial 2 and 0; volume, pan, reverb,
    // chorus and dry level are set.
    auto& audio = system().audioInputPart(0)->param8;
    const unsigned char values[] = {2, 90, 20, 33, 44, 55, 0};
    for (unsigned short leaf = 1; leaf <= 5; ++leaf)
    {
        audio.currentElement = leaf;
        ASSERT_EQ(audio.set(values[leaf], leaf, false), ModelSrv::ModelRes_Success) << leaf;
    }
    bridge->clear();

    go(Voice);
    // Leaves 0 to 6 in order, one record each under the audio-input part's command word (part 0), and no
    // SysEx beyond the mode change.
    std::vector<Bytes> expected;
    for (const unsigned char value : values)
        expected.push_back({0, 0, 0, 0, 0, 0, 0, value});
    EXPECT_EQ(tgOf(0xF0000300, 8), expected);
    EXPECT_EQ(sysEx(), (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x00, 0xF7}}));
}

// The rest of the system's voice-mode sound is re-sent after the audio-input part: the A/D connect type, both
// A/D insertion blocks, the master EQ and the master effect. Block A runs "Multi Band Comp" (insertion type
// 34, 08 20) on its first template, block B "Thru"; the master effect stays on its initial "Multi Band Comp"
// (master type 3). After the insertion switches are cleared and part 0 takes unit 0, the A/D input part
// takes the first free unit, 1, so its records carry 01 in their second code byte and go out under F0000640.
// With the master off the voice's own effects follow under F0000500 when its content is reflected; with the
// master on the entry ends before that, so the re-sent records are all there is.
TEST_F(AssistantStates, EnteringVoiceResendsTheSystemInsertionEqAndMasterEffectToTheToneGenerator)
{
    CMA::SystemParameterModel& sys = system();
    write(sys.system.param8, 25, 2); // "A/D Input Insertion Connect Type": "ins B \ A"
    ModelSrv::ModelParameters<unsigned short>& blockA = sys.adInsertion.block(0)->param16;
    write16(blockA, 0, 0x08);
    write16(blockA, 1, 0x20); // the LSB retypes the block and loads its first template
    const unsigned char eq[18] = {70, 30, 15, 1, 53, 40, 99, 1, 75, 17, 2, 60, 50, 110, 55, 33, 120, 1};
    for (unsigned short leaf = 0; leaf < 18; ++leaf)
        write(sys.masterEq.param8, leaf, eq[leaf]);
    write(sys.masterEffect.param8, 0, 1); // "Master Effect ON/OFF": "on"

    // A/D unit 1: the connect type twice (once when the A/D insertion switch comes on, once re-sent), then
    // block A: its template record (type word 0820 with the preset marker 8000), the fifteen used parameters
    // with the preset flag (bit 14: 80 vv), the template again when the block is initialised; block B
    // ("Thru", type word 0000): only its template record and the repeat.
    const Bytes connect{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
    std::vector<Bytes> insertion{connect, connect};
    const Bytes templateA{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x88, 0x20};
    insertion.push_back(templateA);
    for (const unsigned char v : {16, 96, 3, 40, 15, 90, 3, 39, 4, 90, 3, 39, 52, 96, 6})
        insertion.push_back({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, v});
    insertion.push_back(templateA);
    const Bytes templateB{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00};
    insertion.push_back(templateB);
    insertion.push_back(templateB);

    // F0000500: the master EQ's leaves in order without leaf 7 ("EQ Low-Mid Shape" has no record); then
    // "Master Effect ON/OFF"; then the master effect block as block A above, with its own template 0
    // (16 90 3 41 15 84 3 40 4 84 3 40 52 96 6) and the type word 0820.
    std::vector<Bytes> master;
    for (unsigned short leaf = 0; leaf < 18; ++leaf)
        if (leaf != 7)
            master.push_back({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, eq[leaf]});
    master.push_back({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
    const Bytes templateMaster{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x20};
    master.push_back(templateMaster);
    for (const unsigned char v : {16, 90, 3, 41, 15, 84, 3, 40, 4, 84, 3, 40, 52, 96, 6})
        master.push_back({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, v});
    master.push_back(templateMaster);

    for (const bool masterOn : {false, true})
    {
        SCOPED_TRACE(masterOn ? "master on" : "master off");
        setState(Main);
        if (masterOn)
            assistant->changeStateMaster(StmcSrv::StateTyp_MasterOn, Main);
        bridge->clear();

        go(Voice);
        EXPECT_EQ(tgOf(0xF0000640, 8), insertion);
        std::vector<Bytes> effects = tgOf(0xF0000500, 8);
        if (!masterOn)
        {
            ASSERT_GT(effects.size(), master.size()) << "the voice's own effects follow";
            effects.resize(master.size());
        }
        EXPECT_EQ(effects, master);
        // Under the transition's group nothing of this reaches the instrument as SysEx.
        const std::vector<Bytes> modeChange{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x00, 0xF7}};
        EXPECT_EQ(sysEx(), masterOn ? std::vector<Bytes>{} : modeChange);
    }
}

TEST_F(AssistantStates, LeavingPerformanceClearsTheNameAndTheTryComparison)
{
    go(Performance);
    CMA::MultiParameterModel& multi = *assistant->getCoreModel().multi();
    ASSERT_EQ(multi.common.name.setText("Evening", true), ModelSrv::ModelRes_Success);
    ASSERT_EQ(add().performance.tryComparison.set(1, false), ModelSrv::ModelRes_Success);
    bridge->clear();

    go(Voice);
    char name[21];
    std::memset(name, 'x', sizeof name);
    (void)multi.common.name.getText(name, false);
    EXPECT_EQ(std::string(name), "");
    unsigned char tryComparison = 0xEE;
    (void)add().performance.tryComparison.get(tryComparison, false);
    EXPECT_EQ(tryComparison, 0);
    // Cleared under the transition's group: nothing of it reaches the instrument as SysEx.
    EXPECT_EQ(sysEx(), (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x0A, 0x00, 0x01, 0x00, 0xF7}}));
}

} // namespace assistant_states_test
