// The change and correction updaters of the core model server, on a server of their own with jobs that
// record what they are asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CoreTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "modelsrv/ModelUpdater.h"
#include "stmcsrv/StateTypes.h"

namespace core_updaters_test
{

using Reflect = std::tuple<unsigned int, unsigned short, bool>;

// Nothing is loaded here. The recorder keeps each request's content number, part and pre flag in
// call order, and answers success.
class RecordingVoiceReflect : public CMA::VoiceReflect
{
public:
    RecordingVoiceReflect() : CMA::VoiceReflect(nullptr) {}
    unsigned int reflectVoiceContents(unsigned int content, unsigned short part, bool pre) override
    {
        calls.emplace_back(content, part, pre);
        return CMA::JOB::Result_Success;
    }
    std::vector<Reflect> calls;
};

class RecordingMetronome : public CMA::MetronomeReflect
{
public:
    RecordingMetronome() : CMA::MetronomeReflect(nullptr) {}
    unsigned int reflectMetronomeContents(unsigned int content, unsigned short part) override
    {
        // A metronome request has no pre flag, so the third field is fixed to false. That lets
        // both recorders share the Reflect tuple, and expected metronome rows must carry false.
        calls.emplace_back(content, part, false);
        return CMA::JOB::Result_Success;
    }
    std::vector<Reflect> calls;
};

// A job run through its event: the u32 and u8 cells it was given.
class RecordingJob : public CMA::JobReceiver
{
public:
    // Type 0 is enough because the tests hand this job straight to an init method and never look
    // it up by type.
    RecordingJob() : CMA::JobReceiver(nullptr, 0) {}
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*) override
    {
        std::uint32_t number = 0;
        std::uint8_t flag = 0;
        // The cells are read in the order u32, then u8. A null or too short argument records
        // nothing and still answers success, so an empty list can mean that the job ran with a
        // record of another shape.
        if (argument != nullptr && argument->readU32(number) && argument->readU8(flag))
            calls.emplace_back(number, flag);
        return CMA::JOB::Result_Success;
    }
    std::vector<std::pair<unsigned int, unsigned int>> calls;
};

// What the first updater of an array is told, with the group id of the moment.
struct Told
{
    unsigned short index;
    unsigned int value;
    unsigned short groupId;
    bool operator==(const Told&) const = default;
};

// Logs each notice at the moment it arrives. The group id has to be read inside update(), because
// it can differ again by the time the test looks. Log and tool are held by reference and must
// outlive the notices.
class FirstUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    FirstUpdater(std::vector<Told>& log, const CMA::GroupIdManagementTool& groupId)
        : log_(log), groupId_(groupId)
    {
    }
    void update(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index) override
    {
        log_.push_back({index, value, groupId_.current()});
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

private:
    std::vector<Told>& log_;
    const CMA::GroupIdManagementTool& groupId_;
};

// Points currentElement at the leaf before reading, as set8 does before writing. The value starts
// at 0, which is what the caller gets if get() writes nothing.
unsigned char get8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
{
    unsigned char value = 0;
    leaves.currentElement = index;
    (void)leaves.get(value, index, false);
    return value;
}

// The write is unforced, so writing the value a leaf already holds is no change and tells no rule.
// Tests that need a notice therefore write a different value, or call set() themselves with true.
void set8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index, unsigned char value)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, false);
}

// Installs the corrections, the program change and the metronome change for each test. The
// performance, master, wave select and wave number updaters are added by the tests that need them,
// through the matching init method.
class CoreUpdaters : public ::testing::Test
{
protected:
    CoreUpdaters()
        : server(&manager, CMA::editorCoreModelSpec),
          state(&manager, nullptr, nullptr, nullptr, StmcSrv::StateTyp_GeneralMain)
    {
        // The tool is built in the main state and then moved, so each test starts in the voice
        // mode. A test about another mode changes the state itself.
        state.changeState(StmcSrv::StateTyp_GeneralVoice);
        // The first updater of voice 2's common array stands where the send updater stands in the assistant.
        (void)server.voice(2)->common.param8.subscribe(new FirstUpdater(told, groupId), false);
        // The corrections come after the subscription above. Subscribed the other way round,
        // FirstUpdater would no longer be first in voice 2's array.
        server.initParameterCorrect(state, groupId);
        server.initProgramChange(voiceReflect, state);
        server.initMetronomeChange(metronome);
    }

    CMA::AdditionalParameterModel& additional() { return *server.additional(); }

    // Members are built in this order and destroyed in reverse: the server and the state tool are
    // given the manager's address, so the manager comes first.
    EvtSrv::EventPortManager manager;
    CMA::CoreModelServer server;
    CMA::GeneralStateManagementTool state;
    CMA::GroupIdManagementTool groupId;
    RecordingVoiceReflect voiceReflect;
    RecordingMetronome metronome;
    std::vector<Told> told;
};

// Leaf 3 is the click type. Type 4 becomes content 0xFF0004, the type in the low byte under
// 0xFF0000, and the part is 16, one past the parts 0 to 15.
TEST_F(CoreUpdaters, AClickTypeLoadsTheMetronomeOfThatNumber)
{
    set8(server.system()->sequencer.param8, 3, 4);
    EXPECT_EQ(metronome.calls, (std::vector<Reflect>{{0xFF0004, 16, false}}));
    // Leaf 2 lies in the same array, so the count staying at 1 shows that the updater goes by the
    // leaf's index.
    set8(server.system()->sequencer.param8, 2, 1);
    EXPECT_EQ(metronome.calls.size(), 1u);
}

// Leaves 0 and 1 hold the bank bytes and leaf 2 the program. Only the program starts a load, so
// the banks must be written first: 0x3F, 0x08 and 5 give content 0x3F0805.
TEST_F(CoreUpdaters, AVoiceProgramLoadsIntoPartZeroInTheVoiceModeOnly)
{
    set8(additional().voice.param8, 0, 0x3F);
    set8(additional().voice.param8, 1, 0x08);
    EXPECT_TRUE(voiceReflect.calls.empty());
    set8(additional().voice.param8, 2, 5);
    EXPECT_EQ(voiceReflect.calls, (std::vector<Reflect>{{0x3F0805, 0, true}}));

    // The state is looked at when the program is written, not when the updater is installed.
    // Program 6 differs from 5, so the write is a real change and only the mode keeps it from
    // loading.
    state.changeState(StmcSrv::StateTyp_GeneralPerformance);
    set8(additional().voice.param8, 2, 6);
    EXPECT_EQ(voiceReflect.calls.size(), 1u);
}

TEST_F(CoreUpdaters, APartProgramLoadsIntoItsPartInTheMultiModeOnly)
{
    ModelSrv::ModelParameters<unsigned char>& part5 = server.multi()->part(5)->voice;
    // This write still happens in the voice mode and loads nothing. The later program is 10 rather
    // than 9, so that it counts as a change.
    set8(part5, 2, 9);
    EXPECT_TRUE(voiceReflect.calls.empty());

    state.changeState(StmcSrv::StateTyp_GeneralMulti);
    // The part's bank bytes are read back instead of assumed, since the test never sets them. The
    // expected content is then msb, lsb and 10, one byte each from the top.
    const unsigned char msb = get8(part5, 0);
    const unsigned char lsb = get8(part5, 1);
    set8(part5, 2, 10);
    ASSERT_EQ(voiceReflect.calls.size(), 1u);
    EXPECT_EQ(voiceReflect.calls[0], Reflect((msb << 16) | (lsb << 8) | 10, 5, true));
}

// The fixture is still in the voice mode, so this program change does not wait for the performance
// mode. The job gets 261, which is 2 * 128 + 5 with 5 as the program, then a flag of 1. The single
// entry shows that the bank write alone does not run the job.
TEST_F(CoreUpdaters, APerformanceProgramHandsItsNumberToTheJob)
{
    RecordingJob job;
    server.initPerfChange(job, state);
    set8(additional().performance.param8, 1, 0x42);
    set8(additional().performance.param8, 2, 5);
    EXPECT_EQ(job.calls, (std::vector<std::pair<unsigned int, unsigned int>>{{261, 1}}));
}

// Voice 2 is used because the fixture's FirstUpdater sits on its common array and would log a
// notice for leaf 22, the element count. The correction has to store the count without telling the
// updaters.
TEST_F(CoreUpdaters, AVoiceTypeResetsTheElementCountWithoutNotice)
{
    CMA::VoiceParameterModel& voice = *server.voice(2);
    told.clear();
    (void)voice.common.type.set(1, false);
    // Type 1 has 73 elements and type 0, set below, has 8. Going there and back shows that the
    // count follows the type both ways.
    EXPECT_EQ(get8(voice.common.param8, 22), 73);
    for (const Told& t : told)
        EXPECT_NE(t.index, 22) << "the element count was announced";
    (void)voice.common.type.set(0, false);
    EXPECT_EQ(get8(voice.common.param8, 22), 8);
}

// Program 3 loads, 4 is written while disabled and is lost, and 5 loads again. The count therefore
// goes 1, 1, 2.
TEST_F(CoreUpdaters, ADisabledUpdaterMissesChangesForGood)
{
    set8(additional().voice.param8, 2, 3);
    server.enableProgramChange(false);
    set8(additional().voice.param8, 2, 4);
    server.enableProgramChange(true);
    EXPECT_EQ(voiceReflect.calls.size(), 1u) << "enabling replays nothing";
    set8(additional().voice.param8, 2, 5);
    EXPECT_EQ(voiceReflect.calls.size(), 2u);
}

// The second call neither replaces the job nor adds another pair: one write still makes one
// request, and it goes to the job given first.
TEST_F(CoreUpdaters, ASecondInitKeepsTheFirstPairAndItsJob)
{
    RecordingVoiceReflect other;
    server.initProgramChange(other, state);
    set8(additional().voice.param8, 2, 7);
    EXPECT_EQ(voiceReflect.calls.size(), 1u);
    EXPECT_TRUE(other.calls.empty());
}

// --- corrections ---

struct EqRow
{
    // Used as the suffix of the generated test name, so it must be unique among the rows and hold
    // only characters GoogleTest accepts in a name.
    const char* name;
    unsigned char type;
    // Entry i is the value expected in element leaf 120 + i.
    unsigned char expected[5]; // Q, low frequency, low gain, high frequency, high gain
};

class ElementEq : public CoreUpdaters, public ::testing::WithParamInterface<EqRow>
{
};

TEST_P(ElementEq, TheEqTypeWritesItsPresetThroughTheRanges)
{
    ModelSrv::ModelParameters<unsigned char>& element = server.voice(1)->element(3)->param8;
    // Type 3 is written first because no row uses it. The row's own type is then a change whatever
    // the element started with, type 0 included, and the preset rule is sure to run.
    set8(element, 119, 3);
    set8(element, 119, GetParam().type);
    for (unsigned short i = 0; i < 5; ++i)
        EXPECT_EQ(get8(element, static_cast<unsigned short>(120 + i)), GetParam().expected[i])
            << "leaf " << 120 + i;
}

INSTANTIATE_TEST_SUITE_P(Types, ElementEq,
                         ::testing::Values(EqRow{"TwoBand", 0, {0, 54, 64, 231, 64}},
                                           EqRow{"PEq", 1, {0, 157, 64, 131, 32}},
                                           EqRow{"Thru", 5, {0, 46, 32, 131, 32}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaf 3 is the shape and leaf 1 the frequency. Under shape 0 a frequency of 4 is kept, and a
// change to shape 1 raises it to 10.
TEST_F(CoreUpdaters, APeakShapeRaisesALowMasterEqFrequency)
{
    // The master EQ of the multi and that of the system must follow the same rule, so both run
    // through the same steps.
    for (ModelSrv::ModelParameters<unsigned char>* eq :
         {&server.multi()->masterEq.param8, &server.system()->masterEq.param8})
    {
        set8(*eq, 3, 0);
        set8(*eq, 1, 4);
        set8(*eq, 3, 0);
        EXPECT_EQ(get8(*eq, 1), 4);
        set8(*eq, 3, 1);
        EXPECT_EQ(get8(*eq, 1), 10);
    }
}

// Leaf 46 is the bank and leaf 47 the program. Writing the bank lowers a program past the bank's
// last one to that last one, not to 0: bank 12 turns 70 into 63, and bank 15 turns 5 into 0
// because 0 is its last.
TEST_F(CoreUpdaters, ACreatorBankLowersAProgramPastItsLast)
{
    ModelSrv::ModelParameters<unsigned char>& system = server.system()->system.param8;
    set8(system, 47, 5);
    set8(system, 46, 15);
    EXPECT_EQ(get8(system, 47), 0);
    set8(system, 46, 0);
    set8(system, 47, 70);
    set8(system, 46, 12);
    EXPECT_EQ(get8(system, 47), 63);
    // The program is set under bank 0 and the bank changed afterwards, since it is the bank write
    // whose correction is being checked.
    set8(system, 46, 0);
    set8(system, 47, 30);
    set8(system, 46, 13);
    EXPECT_EQ(get8(system, 47), 30) << "32 programs hold 30";
}

// Part leaves 14 and 15 arrive at the voice's common leaves 35 and 36. Each write gives two
// notices: first the value as written, then the value for the current mode. In the performance
// mode, with 64 in the multi's common leaf 24, a send of 100 ends as 50; in the multi mode 90
// stays 90.
TEST_F(CoreUpdaters, APartSendReachesTheVoicesFirstUpdaterUnderGroup40)
{
    state.changeState(StmcSrv::StateTyp_GeneralPerformance);
    set8(server.multi()->common.param8, 24, 64);
    // Drops whatever the setup above has logged, so that the list holds only the notices of the
    // part write.
    told.clear();
    set8(server.multi()->part(2)->param8, 14, 100);
    EXPECT_EQ(told, (std::vector<Told>{{35, 100, 40}, {35, 50, 40}}));
    // Group 40 lasts only while the voice is being told; the tool must be back at 38 once the
    // write returns.
    EXPECT_EQ(groupId.current(), 38);

    state.changeState(StmcSrv::StateTyp_GeneralMulti);
    told.clear();
    set8(server.multi()->part(2)->param8, 15, 90);
    EXPECT_EQ(told, (std::vector<Told>{{36, 90, 40}, {36, 90, 40}}));
}

// The copy sits one leaf after its source: voice leaf 2 goes to 3, master leaf 0 goes to 1.
TEST_F(CoreUpdaters, AProgramNumberIsMirroredIntoTheCurrentNumber)
{
    set8(additional().voice.param8, 2, 12);
    EXPECT_EQ(get8(additional().voice.param8, 3), 12);
    set8(additional().master.param8, 0, 7);
    EXPECT_EQ(get8(additional().master.param8, 1), 7);
}

// Leaf 0 is the main category and leaf 1 the sub-category. With the switch off, a new main
// category leaves sub-category 5 as it is; with it on again, main category 4 lowers 5 to 4.
TEST_F(CoreUpdaters, TheProgramChangeSwitchAlsoStopsTheVoiceCategoryCorrection)
{
    ModelSrv::ModelParameters<unsigned char>& common = server.voice(0)->common.param8;
    set8(common, 0, 0);
    set8(common, 1, 5);
    server.enableProgramChange(false);
    set8(common, 0, 16);
    EXPECT_EQ(get8(common, 1), 5);
    server.enableProgramChange(true);
    set8(common, 0, 4);
    EXPECT_EQ(get8(common, 1), 4) << "main category 4 has four sub-categories";
}

// --- waveforms and EQ in whole element writes ---

// The waveform job: what it is asked to reflect.
class RecordingWaveform : public CMA::WaveformReflect
{
public:
    RecordingWaveform() : CMA::WaveformReflect(nullptr) {}
    void reflectWaveform(unsigned short number, unsigned char kind, unsigned short part,
                         unsigned short element) override
    {
        calls.push_back({number, kind, part, element});
    }
    struct Call
    {
        unsigned short number;
        unsigned char kind;
        unsigned short part;
        unsigned short element;
        // Compares all four fields, so a test can check a whole call in one expectation.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

// The wave-select rule hears of its own leaf only, and still hears of it whichever road writes it: a single
// edit, or a whole element written at once (initialised, or read as one raw image).
TEST_F(CoreUpdaters, TheWaveSelectRuleHearsItsLeafFromSingleEditsAndWholeElementWrites)
{
    RecordingWaveform waveform;
    server.initWaveSelectChange(waveform);
    auto& element = server.voice(1)->element(2)->param8;
    set8(element, 2, 90); // another leaf: no waveform
    EXPECT_TRUE(waveform.calls.empty());
    // "Wave Select" holds 0 (preset) only; a forced write tells the rule again.
    element.currentElement = 1;
    // set8 will not do here: it writes unforced, and the leaf already holds the only value it can
    // take.
    ASSERT_EQ(element.set(0, 1, true), ModelSrv::ModelRes_Success);
    ASSERT_EQ(waveform.calls.size(), 1u);
    EXPECT_EQ(waveform.calls[0].kind, 0);
    EXPECT_EQ(waveform.calls[0].part, 1);
    EXPECT_EQ(waveform.calls[0].element, 2);

    // The whole element written forced: the wave select is told once.
    waveform.calls.clear();
    // This writes the element's other leaves too, yet one call is expected rather than one per
    // leaf.
    element.writeInitial(true);
    ASSERT_EQ(waveform.calls.size(), 1u);
    EXPECT_EQ(waveform.calls[0].kind, 0);
    EXPECT_EQ(waveform.calls[0].part, 1);
    EXPECT_EQ(waveform.calls[0].element, 2);

    // The same element read raw, forced: told once again; unforced (nothing changes): not told.
    std::vector<unsigned char> image(element.getElementSum());
    // The image is the element's own content in a separate buffer, one byte per leaf, so reading
    // it back changes no value and only the forced flag can cause a notice.
    std::memcpy(image.data(), element.getMemory(ModelSrv::ModelPartIndex_All), image.size());
    waveform.calls.clear();
    element.setMemoryImage(image.data(), static_cast<unsigned int>(image.size()), true,
                           ModelSrv::ModelPartIndex_All);
    EXPECT_EQ(waveform.calls.size(), 1u);
    // The list is deliberately not cleared before this call: a count still at 1 means that the
    // unforced image added nothing.
    element.setMemoryImage(image.data(), static_cast<unsigned int>(image.size()), false,
                           ModelSrv::ModelPartIndex_All);
    EXPECT_EQ(waveform.calls.size(), 1u);
}

// A written wave number tells the wave-number rule: the element's waveform, with the element's wave select.
TEST_F(CoreUpdaters, AWaveNumberReflectsTheElementsWaveform)
{
    RecordingWaveform waveform;
    server.initWaveNumberChange(waveform);
    auto& numbers = server.voice(1)->element(2)->param16;
    numbers.currentElement = 0;
    // Forced, so the rule is told even if the leaf already holds 0. The expected number is read
    // back below instead of taken as 0, and it starts at 0xEEEE so that a read that writes nothing
    // would show.
    ASSERT_EQ(numbers.set(0, 0, true), ModelSrv::ModelRes_Success);
    unsigned short number = 0xEEEE;
    (void)numbers.get(number, 0, false);
    const unsigned char select = get8(server.voice(1)->element(2)->param8, 1);
    ASSERT_EQ(waveform.calls.size(), 1u);
    EXPECT_EQ(waveform.calls[0], (RecordingWaveform::Call{number, select, 1, 2}));
}

// The master's "Program Number" selects, in the voice mode, the voice of the master's bank: bank leaves,
// then the program of the additional voice node, which loads the voice. The master's bank leaves alone select
// nothing.
TEST_F(CoreUpdaters, AMasterProgramSelectsTheVoiceOfTheMastersBank)
{
    RecordingJob job;
    server.initMasterChange(job, state);
    ModelSrv::ModelParameters<unsigned char>& master = server.master()->common.param8;
    set8(master, 1, 0x3F);
    set8(master, 2, 0x08);
    EXPECT_TRUE(voiceReflect.calls.empty());
    // Master leaves 1, 2 and 3 land in leaves 0, 1 and 2 of the additional voice node. The load
    // then comes from the program change installed by the fixture: 0x3F, 0x08 and 7 give 0x3F0807
    // for part 0.
    set8(master, 3, 7);
    EXPECT_EQ(get8(additional().voice.param8, 0), 0x3F);
    EXPECT_EQ(get8(additional().voice.param8, 1), 0x08);
    EXPECT_EQ(voiceReflect.calls, (std::vector<Reflect>{{0x3F0807, 0, true}}));
}

// --- the assembled assistant ---

class AssistantVoices : public ::testing::Test, public CoreTest::CoreFixture
{
};

// Checks the state that construction leaves behind, before any message or program change. Leaf 0
// of a multi part is its switch, and 8 elements go with voice type 0.
TEST_F(AssistantVoices, EveryPartStartsSwitchedOffWithTheInitialNormalVoice)
{
    CMA::CoreModelServer& server = assistant->getCoreModel();
    for (unsigned short part = 0; part < 16; ++part)
    {
        EXPECT_EQ(get8(server.multi()->part(part)->param8, 0), 0) << "part " << part;
        EXPECT_EQ(server.voice(part)->voiceType(), 0) << "part " << part;
        EXPECT_EQ(get8(server.voice(part)->common.param8, 22), 8) << "part " << part;
    }
}

TEST_F(AssistantVoices, AVoiceProgramWrittenInTheVoiceModeLoadsTheVoiceIntoPartZero)
{
    // Needed before the program write, which loads a voice only in the voice mode.
    setState(StmcSrv::StateTyp_GeneralVoice);
    CMA::CoreModelServer& server = assistant->getCoreModel();
    std::vector<Told> part0;
    (void)server.additional()->part(0)->param8.subscribe(new FirstUpdater(part0, assistant->getGroupIdTool()),
                                                         false);
    // Part 0 must start with type 0, or the type 1 expected below would not prove that a voice was
    // loaded.
    ASSERT_EQ(server.voice(0)->voiceType(), 0);

    set8(server.additional()->voice.param8, 0, 0x7F);
    set8(server.additional()->voice.param8, 1, 0x00);
    EXPECT_TRUE(part0.empty());
    set8(server.additional()->voice.param8, 2, 3);
    // The log must not be empty before front() is called. Its first entry has to be leaf 7, so the
    // part is told that a change begins before it is told anything else.
    ASSERT_FALSE(part0.empty());
    EXPECT_EQ(part0.front().index, 7) << "Program Change Begins";
    EXPECT_EQ(server.voice(0)->voiceType(), 1) << "7F/00/03, never stored, is the initial drum voice";
    EXPECT_EQ(get8(server.voice(0)->common.param8, 22), 73);
    EXPECT_EQ(get8(server.additional()->voice.param8, 3), 3) << "the current number follows";
}

} // namespace core_updaters_test
