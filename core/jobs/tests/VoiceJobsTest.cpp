// The voice jobs: loading a voice, the initial voices, stores, comparisons, category search, edit recall,
// the metronome and the user-waveform reload.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JobsTestSupport.h"
#include "cma/MultiModel.h"
#include "cma/WaveParameterModel.h"
#include "jobs/VoiceCompareJobs.h"
#include "jobs/VoiceJobs.h"

namespace voice_jobs_test
{

using namespace JobsTest;

namespace
{

constexpr unsigned int Success = 0x00100001;
// The refusals share the high half 0x8011 and differ in the low half, so a test that expects one
// of them also tells which check refused.
constexpr unsigned int OpenContentsError = 0x80110000;
constexpr unsigned int NoneArgumentBufferError = 0x80110001;
constexpr unsigned int ArgumentError = 0x80110002;
constexpr unsigned int CurrentStateError = 0x80110003;
// An element leaf that normal and drum voices both have: "Random Pan Depth", initially 0.
constexpr unsigned short probeLeaf = 7;

// Puts a list in place of the waveform step. The override does not call the base, so the metronome
// job runs up to this step and leaves behind the part and element of each call.
class WaveformCount : public CMA::MetronomeReflect
{
public:
    using CMA::MetronomeReflect::MetronomeReflect;
    void reflectWaveform(unsigned short, unsigned char, unsigned short part, unsigned short element) override
    {
        visited.emplace_back(part, element);
    }
    // Kept in call order. Comparing the whole vector therefore checks the number of visits and
    // their order as well as the pairs.
    std::vector<std::pair<unsigned short, unsigned short>> visited;
};

} // namespace

class VoiceJobs : public ToolBoxTest
{
protected:
    // The jobs test the state before they work, so each test starts in the voice state. Tests of
    // the mix jobs change to the multi state themselves where it matters.
    VoiceJobs() { general.changeState(StmcSrv::StateTyp_GeneralVoice); }

    ModelSrv::ModelParameters<unsigned char>& addPart(unsigned short part)
    {
        return additional().part(part)->param8;
    }
    unsigned char modeEdit(unsigned short part) { return get8(addPart(part), 2); }
    // "Mode Edit/Compare" moves one step at a time.
    void setModeEdit(unsigned short part, unsigned char mode)
    {
        // The mode is read back on each pass and moved by one towards the target: from 0 to 2 it
        // writes 1, then 2. When the mode is already right nothing is written, and so nothing is
        // announced.
        while (modeEdit(part) != mode)
            set8(addPart(part), 2,
                 static_cast<unsigned char>(modeEdit(part) < mode ? modeEdit(part) + 1 : modeEdit(part) - 1));
    }
    unsigned char elementLeaf(unsigned short part, unsigned short element, unsigned short leaf)
    {
        return get8(voice(part).element(element)->param8, leaf);
    }
    // Gives the value the model itself calls initial, so the tests hold no copy of the tables.
    // Callers apply ^ 1 to it to get a value that surely differs, for example 0 becomes 1.
    unsigned char initialElementLeaf(unsigned short part, unsigned short element, unsigned short leaf)
    {
        ModelSrv::ModelParameters<unsigned char>& leaves = voice(part).element(element)->param8;
        // initial() answers for the leaf that currentElement points at, so the leaf has to be
        // chosen first. The set stays on that leaf afterwards.
        leaves.currentElement = leaf;
        return leaves.initial();
    }
    std::vector<Bytes> sysEx() const { return bridge.messages(); }

    // Stores the live voice of part 0 as a content.
    void storeVoiceOfPart0(unsigned int content)
    {
        CMA::VoiceReflect job(tools.get());
        auto block = newBlock();
        // The escape writes the live voice into the block, and the block is then set back to
        // payload offset 0 before it is handed to the store.
        job.escapeVoiceData(block.get(), 0);
        (void)block->seekPayload(0);
        // A failed ASSERT in a helper leaves the helper and not the test that called it, so the
        // test goes on without its stored voice and fails again at its own checks.
        ASSERT_EQ(tools->storeBlock(ContSrv::ContType_Voice, content, *block), Success);
    }
};

// --- loads ---

struct InitialRow
{
    const char* name;
    // The two bank bytes followed by the program byte: bank 0x3F 0x08 with program 6 is 0x3F0806.
    unsigned int content;
    // 0 is a normal voice and 1 a drum voice, as in the first argument of initialize().
    unsigned char type;
    unsigned short elements;
};

// Runs once for each bank row. The voice is not stored by the test, so what arrives in the part
// has to be the initial voice of the type that the bank stands for.
class UnstoredVoice : public VoiceJobs, public ::testing::WithParamInterface<InitialRow>
{
};

TEST_P(UnstoredVoice, LoadsTheInitialVoiceOfItsBank)
{
    const InitialRow& row = GetParam();
    // The part starts as the other type, so the type check below passes only if the load changed
    // it.
    voice(2).initialize(row.type == 0 ? 1 : 0, true);
    // Each probe leaf is moved off its initial value, so the last loop shows that the load wrote
    // all elements: 73 for the drum row and 8 for the normal one.
    for (unsigned short e = 0; e < row.elements; ++e)
        set8(voice(2).element(e)->param8, probeLeaf,
             static_cast<unsigned char>(initialElementLeaf(2, e, probeLeaf) ^ 1));
    CMA::VoiceReflect job(tools.get());
    EXPECT_EQ(job.reflectVoiceContents(row.content, 2, false), Success);
    EXPECT_EQ(voice(2).voiceType(), row.type);
    // Leaf 22 of the common set is the element count. An escape writes the same number as the
    // count word of its record.
    EXPECT_EQ(get8(voice(2).common.param8, 22), row.elements);
    for (unsigned short e = 0; e < row.elements; ++e)
        EXPECT_EQ(elementLeaf(2, e, probeLeaf), initialElementLeaf(2, e, probeLeaf)) << "element " << e;
}

// The row's name becomes the end of the test's name, so a new row needs a name that is unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Banks, UnstoredVoice,
                         ::testing::Values(InitialRow{"PresetDrum", 0x7F0000, 1, 73},
                                           InitialRow{"PresetNormal", 0x000005, 0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fallback to an initial voice has this exception: for content 0x00FFFFFF the load reports the
// open error and leaves the part byte for byte as it was. Part 2 is made a drum voice first, so a
// normal initial voice written over it would show.
TEST_F(VoiceJobs, ADamagedTemporaryContentIsNotReplacedByTheInitialVoice)
{
    CMA::VoiceReflect job(tools.get());
    voice(2).initialize(1, true);
    const Bytes before = imageOf(voice(2));
    EXPECT_EQ(job.reflectVoiceContents(0x00FFFFFF, 2, true), OpenContentsError);
    EXPECT_EQ(imageOf(voice(2)), before);
}

// The third argument of reflectVoiceContents decides whether edits are saved before the load. With
// false the recall buffer stays empty, though the voice is flagged as edited; with true the same
// situation fills it.
TEST_F(VoiceJobs, WithoutPreNothingIsSavedButTheLoadIsAnnounced)
{
    CMA::VoiceReflect job(tools.get());
    CMA::JobVoiceRecall recall(tools.get());
    job.push_back(&recall);
    setModeEdit(0, 1);
    // Listening starts after the flag is set, so the list holds what the load announced and not
    // the helper's own write.
    listen(addPart(0), "add0");

    ASSERT_EQ(job.reflectVoiceContents(0x000005, 0, false), Success);
    EXPECT_TRUE(CMA::VoiceRecallCompare::isEmpty(*recall.getRecallBuffer(0, false)));
    const std::vector<Heard> told = heardOf("add0");
    // front() and back() must not be called on an empty vector, so this has to stop the test.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().index, 7) << "Program Change Begins first";
    EXPECT_EQ(told.back().index, 8) << "Program Change Finish last";

    // The flag is raised again so that the second load starts over edits too, whatever the first
    // load left in it.
    setModeEdit(0, 1);
    ASSERT_EQ(job.reflectVoiceContents(0x000006, 0, true), Success);
    EXPECT_FALSE(CMA::VoiceRecallCompare::isEmpty(*recall.getRecallBuffer(0, false)))
        << "with pre the edits are saved";
    // recall was declared after job and is destroyed before it, so it is taken off the job's list
    // while both still exist.
    job.clear();
}

// The event type given to the constructor makes the difference here. Content, part and the pre
// argument are the same in both loads, but the comparison keeps mode 1 and the plain load sets it
// to 0.
TEST_F(VoiceJobs, AComparisonLoadLeavesTheEditFlag)
{
    setModeEdit(2, 1);
    CMA::VoiceReflect comparison(tools.get(), CMA::EvtTyp_TryComparisonOfVoice);
    ASSERT_EQ(comparison.reflectVoiceContents(0x000005, 2, true), Success);
    EXPECT_EQ(modeEdit(2), 1);
    CMA::VoiceReflect load(tools.get());
    ASSERT_EQ(load.reflectVoiceContents(0x000005, 2, true), Success);
    EXPECT_EQ(modeEdit(2), 0);
}

// --- initial voices ---

TEST_F(VoiceJobs, ANormalInitWithAMaskResetsItsElementsAndAnnouncesTheRest)
{
    voice(0).initialize(0, true);
    // All three elements are changed, so a reset element can be told from one that was left alone.
    for (unsigned short e = 0; e < 3; ++e)
        set8(voice(0).element(e)->param8, probeLeaf,
             static_cast<unsigned char>(initialElementLeaf(0, e, probeLeaf) ^ 1));
    // Element 1 is the one outside the mask. It is listened to because the job has to announce it
    // even though its values stay.
    listen(voice(0).element(1)->param8, "element1");
    listen(multi().reverb.param16, "reverb");
    listen(multi().chorus.param16, "chorus");
    CMA::JobVoiceInitNormal job(tools.get());

    // The last byte is the element mask. 0x05 is binary 101, so elements 0 and 2 go back to their
    // initial values and element 1 keeps its change.
    EXPECT_EQ(job.execEvent(jobArguments({0, 1, 0, 0x05}).get(), nullptr), Success);
    EXPECT_EQ(elementLeaf(0, 0, probeLeaf), initialElementLeaf(0, 0, probeLeaf));
    EXPECT_EQ(elementLeaf(0, 1, probeLeaf), initialElementLeaf(0, 1, probeLeaf) ^ 1);
    EXPECT_EQ(elementLeaf(0, 2, probeLeaf), initialElementLeaf(0, 2, probeLeaf));
    EXPECT_FALSE(heardOf("element1").empty()) << "element 1 announced";
    EXPECT_FALSE(heardOf("reverb").empty()) << "reverb announced";
    EXPECT_FALSE(heardOf("chorus").empty()) << "chorus announced";
    EXPECT_EQ(modeEdit(0), 1) << "the event marks the voice edited";
}

// In the voice state both jobs answer a null record alike. In the multi state a null record breaks
// two rules at once, and the answer then shows which check comes first: the state for the normal
// job, the record for the drum job.
TEST_F(VoiceJobs, TheInitJobsCheckStateAndRecord)
{
    CMA::JobVoiceInitNormal normal(tools.get());
    CMA::JobVoiceInitDrum drum(tools.get());
    EXPECT_EQ(normal.execEvent(nullptr, nullptr), NoneArgumentBufferError);
    EXPECT_EQ(drum.execEvent(nullptr, nullptr), NoneArgumentBufferError);
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(normal.execEvent(nullptr, nullptr), CurrentStateError) << "the state is tested first";
    EXPECT_EQ(normal.execEvent(jobArguments({1, 1, 1, 255}).get(), nullptr), CurrentStateError);
    EXPECT_EQ(drum.execEvent(jobArguments({1, 1, 1, 1, 255}).get(), nullptr), CurrentStateError);
    EXPECT_EQ(drum.execEvent(nullptr, nullptr), NoneArgumentBufferError) << "the record is tested first";
}

TEST_F(VoiceJobs, ADrumInitOfKey255ResetsNoElement)
{
    voice(0).initialize(1, true);
    // Keys 5 and 72 are changed, one inside the range and the last of the 73, so a reset that took
    // 255 for some key or for all keys would be seen.
    set8(voice(0).element(5)->param8, probeLeaf,
         static_cast<unsigned char>(initialElementLeaf(0, 5, probeLeaf) ^ 1));
    set8(voice(0).element(72)->param8, probeLeaf,
         static_cast<unsigned char>(initialElementLeaf(0, 72, probeLeaf) ^ 1));
    CMA::JobVoiceInitDrum job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({0, 1, 0, 1, 255}).get(), nullptr), Success);
    EXPECT_EQ(elementLeaf(0, 5, probeLeaf), initialElementLeaf(0, 5, probeLeaf) ^ 1);
    EXPECT_EQ(elementLeaf(0, 72, probeLeaf), initialElementLeaf(0, 72, probeLeaf) ^ 1);

    // The direct call takes the key as its last argument. Key 72 is reset and key 5 keeps its
    // change, so the reset reaches that one key and not the keys below it.
    EXPECT_EQ(job.initialize(0, 0, 1, 0, 1, 72), Success);
    EXPECT_EQ(elementLeaf(0, 72, probeLeaf), initialElementLeaf(0, 72, probeLeaf));
    EXPECT_EQ(elementLeaf(0, 5, probeLeaf), initialElementLeaf(0, 5, probeLeaf) ^ 1);
}

TEST_F(VoiceJobs, TheKeyArrayFormResetsTheChosenKeys)
{
    voice(0).initialize(1, true);
    for (unsigned short e : {3, 4})
        set8(voice(0).element(e)->param8, probeLeaf,
             static_cast<unsigned char>(initialElementLeaf(0, e, probeLeaf) ^ 1));
    // One flag for each of the 73 drum keys, all false at first. Only key 4 is chosen, and its
    // neighbour 3 was changed as well to show that it is left alone.
    bool keys[73] = {};
    keys[4] = true;
    CMA::JobVoiceInitDrum job(tools.get());
    // The array arrives as a pointer without a length, so 73 is passed beside it and must match
    // the array.
    EXPECT_EQ(job.initialize(0, 0, 1, 0, 73, keys), Success);
    EXPECT_EQ(elementLeaf(0, 3, probeLeaf), initialElementLeaf(0, 3, probeLeaf) ^ 1);
    EXPECT_EQ(elementLeaf(0, 4, probeLeaf), initialElementLeaf(0, 4, probeLeaf));
}

// --- stores ---

TEST_F(VoiceJobs, StoresRefuseBanksTheyDoNotTake)
{
    startContentServer();
    CMA::JobVoiceStore store(tools.get());
    CMA::JobMixVoiceStore mixStore(tools.get());
    EXPECT_EQ(store.execEvent(nullptr, nullptr), NoneArgumentBufferError);
    // The record holds the two bank bytes and then the program. Bank 0x3F 0x3C counts as a normal
    // bank for loads, yet the voice store does not take it.
    EXPECT_EQ(store.execEvent(jobArguments({0x3F, 0x3C, 0, 0}).get(), nullptr), ArgumentError);
    // A mix store needs a bank of the voice's own type. A drum voice is refused for bank 0x3F
    // 0x08, and after the next initialize() a normal voice is refused for the drum bank 0x3F 0x28.
    voice(2).initialize(1, true);
    EXPECT_EQ(mixStore.execEvent(cells({{2, 2}, {0x3F, 1}, {0x08, 1}, {0, 1}}).get(), nullptr),
              ArgumentError);
    voice(2).initialize(0, true);
    EXPECT_EQ(mixStore.execEvent(cells({{2, 2}, {0x3F, 1}, {0x28, 1}, {0, 1}}).get(), nullptr),
              ArgumentError);
    // Bank 0x3F 0x08 would suit the normal voice, so it is part 16 that is refused here: the parts
    // run from 0 to 15.
    EXPECT_EQ(mixStore.execEvent(cells({{16, 2}, {0x3F, 1}, {0x08, 1}, {0, 1}}).get(), nullptr),
              ArgumentError);
}

TEST_F(VoiceJobs, AVoiceStoreIsAnnouncedOnlyForTheUsersOwnEdits)
{
    startContentServer();
    CMA::JobVoiceStore store(tools.get());
    setModeEdit(0, 1);
    // While group 7 is set up the store works as usual but must not send its announcement. After
    // returns() the same kind of store sends it.
    groupId.setup(7);
    bridge.clear();
    ASSERT_EQ(store.execEvent(jobArguments({0x3F, 0x08, 3, 1}).get(), nullptr), Success);
    // Other messages may go out, so only the one with 0x70 0x00 0x00 at bytes 5 to 7 is looked
    // for. The size test comes first and keeps index 7 inside short messages.
    for (const Bytes& m : sysEx())
        EXPECT_FALSE(m.size() > 7 && m[5] == 0x70 && m[6] == 0x00 && m[7] == 0x00);
    groupId.returns();
    // The silent store still finishes its work: the edit flag is cleared and leaf 3 takes the
    // stored program number, 3.
    EXPECT_EQ(modeEdit(0), 0);
    EXPECT_EQ(get8(additional().voice.param8, 3), 3);

    // The check below compares the complete list, so the messages of the first store have to go
    // first.
    bridge.clear();
    ASSERT_EQ(store.execEvent(jobArguments({0x3F, 0x08, 4, 1}).get(), nullptr), Success);
    // Exactly one message is expected. Its last two bytes before 0xF7 are the low bank byte 0x08
    // and the program 4 of this store.
    EXPECT_EQ(sysEx(),
              (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x00, 0x00, 0x08, 0x04, 0xF7}}));
}

TEST_F(VoiceJobs, AStoredVoiceComesBackIntoAnotherPart)
{
    startContentServer();
    voice(0).initialize(0, true);
    (void)voice(0).common.name.setText("Stored", false);
    // The name and this leaf make the voice differ from an initial one. Without them a load that
    // fell back to the initial voice would pass as well.
    set8(voice(0).element(2)->param8, probeLeaf,
         static_cast<unsigned char>(initialElementLeaf(0, 2, probeLeaf) ^ 1));
    CMA::JobVoiceStore store(tools.get());
    ASSERT_EQ(store.execEvent(jobArguments({0x3F, 0x08, 6, 0}).get(), nullptr), Success);

    CMA::VoiceReflect load(tools.get());
    // The number is put together from the store's record: 0x3F, 0x08 and 6 give 0x3F0806. The load
    // goes to part 4, so nothing left in part 0 can satisfy the checks.
    ASSERT_EQ(load.reflectVoiceContents(0x3F0806, 4, false), Success);
    EXPECT_EQ(imageOf(voice(4).common), imageOf(voice(0).common));
    EXPECT_EQ(imageOf(*voice(4).element(2)), imageOf(*voice(0).element(2)));
}

TEST_F(VoiceJobs, AFailedStoreLeavesTheEditFlagAndTheCurrentVoice)
{
    startContentServer();
    // This tool box is built from the fixture's own objects, so the job sees the same model and
    // state, and the difference lies in the store, which fails with the open error.
    ReadOnlyTools readOnly(&core, &sendTools, &general, &action, &groupId, &receivedMidiCtrl, work.get(),
                           &manager);
    CMA::JobVoiceStore store(&readOnly);
    setModeEdit(0, 1);
    // 9 differs from the program 3 in the record, so a store that moved the current number before
    // it failed would show.
    set8(additional().voice.param8, 3, 9);
    EXPECT_EQ(store.execEvent(jobArguments({0x3F, 0x08, 3, 1}).get(), nullptr), OpenContentsError);
    EXPECT_EQ(modeEdit(0), 1);
    EXPECT_EQ(get8(additional().voice.param8, 3), 9);

    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    CMA::JobMixVoiceStore mixStore(&readOnly);
    setModeEdit(2, 1);
    EXPECT_EQ(mixStore.execEvent(cells({{2, 2}, {0x3F, 1}, {0x08, 1}, {10, 1}}).get(), nullptr),
              OpenContentsError);
    EXPECT_EQ(modeEdit(2), 1);
}

TEST_F(VoiceJobs, AMixStoreMarksOtherPartsPlayingTheVoiceUnedited)
{
    startContentServer();
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    // Three parts select the same voice, bank 0x3F 0x08 program 10, which part 2 is about to
    // overwrite. Part 7 is left out as the counter-example.
    for (unsigned short part : {2, 5, 6})
    {
        ModelSrv::ModelParameters<unsigned char>& select = multi().part(part)->voice;
        set8(select, 0, 0x3F);
        set8(select, 1, 0x08);
        set8(select, 2, 10);
    }
    voice(2).initialize(0, true);
    setModeEdit(2, 1);
    setModeEdit(6, 2);
    CMA::JobMixVoiceStore store(tools.get());
    ASSERT_EQ(store.execEvent(cells({{2, 2}, {0x3F, 1}, {0x08, 1}, {10, 1}}).get(), nullptr), Success);
    // The storing part is clean again. Part 5, whose mode the test did not set, goes to 1, while
    // part 6 keeps its 2: the store does not lower a mode that is already higher.
    EXPECT_EQ(modeEdit(2), 0);
    EXPECT_EQ(modeEdit(5), 1);
    EXPECT_EQ(modeEdit(6), 2);
    EXPECT_EQ(modeEdit(7), 0) << "part 7 plays another voice";
}

// --- comparisons ---

TEST_F(VoiceJobs, AnEndWithoutABeginOnlyClearsTheCompareFlag)
{
    CMA::VoiceTryComparison job(tools.get());
    (void)tools->setCompareStateFlag(true);
    voice(2).initialize(1, true);
    const Bytes before = imageOf(voice(2));
    // Operation 2 ends a comparison and 3 begins one. No begin came first, so there is no saved
    // voice to put back and the part has to keep its image.
    EXPECT_EQ(job.execOther(cells({{2, 2}}).get(), nullptr, 2), Success);
    // Leaf 6 is where the compare flag set above can be read.
    EXPECT_EQ(get8(additional().common.param8, 6), 0);
    EXPECT_EQ(imageOf(voice(2)), before);
}

TEST_F(VoiceJobs, ATryComparisonRestoresTheEditedVoiceAndItsMode)
{
    CMA::VoiceTryComparison job(tools.get());
    voice(2).initialize(0, true);
    (void)voice(2).common.name.setText("Edited", false);
    set8(voice(2).element(1)->param8, probeLeaf,
         static_cast<unsigned char>(initialElementLeaf(2, 1, probeLeaf) ^ 1));
    setModeEdit(2, 1);
    // The restored voice is compared on what a normal voice has: the drum audition leaves keys 8 to 72.
    auto voiceOf2 = [this]
    {
        std::vector<Bytes> out{imageOf(voice(2).common), imageOf(voice(2).insertion),
                               imageOf(voice(2).audition)};
        for (unsigned short e = 0; e < 8; ++e)
            out.push_back(imageOf(*voice(2).element(e)));
        return out;
    };
    // Taken after all edits and before the begin, since this is the state that the end has to
    // bring back.
    const std::vector<Bytes> edited = voiceOf2();

    ASSERT_EQ(job.execOther(cells({{2, 2}}).get(), nullptr, 3), Success);
    EXPECT_EQ(get8(additional().common.param8, 6), 1);
    // The part comes last in this record, after bank and program, while the mix store has it
    // first. The content is 0x7F0000, a drum voice, so the restore also has to cope with a change
    // of type in between.
    ASSERT_EQ(job.execEvent(cells({{0x7F, 1}, {0, 1}, {0, 1}, {2, 2}}).get(), nullptr), Success);
    EXPECT_EQ(voice(2).voiceType(), 1) << "the audition loaded";
    ASSERT_EQ(job.execEvent(cells({{0, 1}, {0, 1}, {5, 1}, {2, 2}}).get(), nullptr), Success);
    (void)voice(2).common.name.setText("Dropped", false);
    // Proves that the live voice really differs by now; otherwise the equality after the end would
    // say nothing.
    EXPECT_NE(voiceOf2(), edited);

    ASSERT_EQ(job.execOther(cells({{2, 2}}).get(), nullptr, 2), Success);
    EXPECT_EQ(voiceOf2(), edited);
    EXPECT_EQ(modeEdit(2), 1);
    EXPECT_EQ(get8(additional().common.param8, 6), 0);
}

TEST_F(VoiceJobs, ComparisonsRefuseAPartPast15AndUnknownOperations)
{
    CMA::VoiceTryComparison job(tools.get());
    CMA::VoiceRecallCompare recall(tools.get());
    EXPECT_EQ(job.execOther(cells({{16, 2}}).get(), nullptr, 3), ArgumentError);
    EXPECT_EQ(job.execOther(cells({{16, 2}}).get(), nullptr, 2), ArgumentError);
    // Content 0x000005 loads well elsewhere, so the refusal comes from part 16 alone.
    EXPECT_EQ(job.execEvent(cells({{0, 1}, {0, 1}, {5, 1}, {16, 2}}).get(), nullptr), ArgumentError);
    EXPECT_EQ(recall.execOther(cells({{17, 2}}).get(), nullptr, 3), ArgumentError);
    EXPECT_EQ(job.execOther(cells({{2, 2}}).get(), nullptr, 5), ArgumentError);
    EXPECT_EQ(job.execOther(nullptr, nullptr, 2), NoneArgumentBufferError);
}

TEST_F(VoiceJobs, ACategorySearchWithoutEditsRestoresTheNumbers)
{
    CMA::VoiceTryComparisonOfCtgrySrch search(tools.get());
    CMA::JobVoiceRecall recall(tools.get());
    search.push_back(&recall);
    // Leaves 0 and 1 are the bank bytes. The program is read from leaf 3 when the search begins
    // and written to leaf 2 when it ends, which is why the 4 set here is expected there.
    ModelSrv::ModelParameters<unsigned char>& numbers = additional().voice.param8;
    set8(numbers, 0, 0x3F);
    set8(numbers, 1, 0x08);
    set8(numbers, 3, 4);

    // The record is the part and then a byte that says whether there are edits. With 0 there is no
    // voice to save, so the numbers are enough to return to the old voice.
    ASSERT_EQ(search.execOther(cells({{0, 2}, {0, 1}}).get(), nullptr, 3), Success);
    EXPECT_FALSE(recall.isEnabled()) << "the edit recall waits for the search";
    // Each leaf checked below is moved off its expected value first, so the end of the search has
    // to write all three.
    set8(numbers, 0, 0);
    set8(numbers, 1, 0);
    set8(numbers, 2, 9);

    ASSERT_EQ(search.execOther(cells({{0, 2}, {1, 1}, {1, 1}}).get(), nullptr, 2), Success);
    EXPECT_EQ(get8(numbers, 0), 0x3F);
    EXPECT_EQ(get8(numbers, 1), 0x08);
    EXPECT_EQ(get8(numbers, 2), 4);
    EXPECT_TRUE(core.programChange) << "the numbers were written with the program change on";
    EXPECT_TRUE(recall.isEnabled());
    search.clear();
}

TEST_F(VoiceJobs, DuringACategorySearchALoadOverEditsSavesNothing)
{
    CMA::VoiceReflect load(tools.get());
    CMA::VoiceTryComparisonOfCtgrySrch search(tools.get());
    CMA::JobVoiceRecall recall(tools.get());
    // The same recall hangs on both jobs. The search switches it off through its own list, and the
    // load then finds it off through the other.
    load.push_back(&recall);
    search.push_back(&recall);
    voice(0).initialize(0, true);
    setModeEdit(0, 1);
    // This load comes before the search, so it saves the edits and gives the buffer a known
    // content to compare with later.
    ASSERT_EQ(load.reflectVoiceContents(0x000001, 0, true), Success);
    const Bytes older = payloadOf(*recall.getRecallBuffer(0, false));
    ASSERT_FALSE(older.empty());

    ASSERT_EQ(search.execOther(cells({{0, 2}, {1, 1}}).get(), nullptr, 3), Success);
    (void)voice(0).common.name.setText("Edited Again", false);
    setModeEdit(0, 1);
    // While the search runs the recall also refuses a direct request to save, with the state
    // error.
    EXPECT_EQ(recall.execOther(cells({{0, 2}}).get(), nullptr, 3), CurrentStateError);
    // Edits are flagged and pre is true, which saved them before. The load itself still succeeds,
    // but the buffer keeps the older payload.
    ASSERT_EQ(load.reflectVoiceContents(0x000002, 0, true), Success);
    EXPECT_EQ(payloadOf(*recall.getRecallBuffer(0, false)), older);
    load.clear();
    search.clear();
}

TEST_F(VoiceJobs, TheEditRecallTakesTheSetOfTheVoicesType)
{
    CMA::JobVoiceRecall recall(tools.get());
    voice(0).initialize(0, true);
    (void)voice(0).common.name.setText("Normal Edit", false);
    // Operation 3 saves the voice as an edit and operation 2 brings one back. Normal and drum
    // voices have separate sets, and this fills the normal one.
    ASSERT_EQ(recall.execOther(cells({{0, 2}}).get(), nullptr, 3), Success);

    voice(0).initialize(1, true);
    const Bytes drum = imageOf(voice(0));
    // The drum set is empty, so the recall reports Success and changes nothing; it does not load
    // the normal edit into a drum voice.
    EXPECT_EQ(recall.execOther(cells({}).get(), nullptr, 2), Success);
    EXPECT_EQ(imageOf(voice(0)), drum);

    voice(0).initialize(0, true);
    ASSERT_EQ(recall.execOther(cells({}).get(), nullptr, 2), Success);
    // Zero-filled, so a name of up to 20 characters is always followed by a terminator.
    char name[21] = {};
    (void)voice(0).common.name.getText(name, false);
    EXPECT_STREQ(name, "Normal Edit");
    // A recalled edit is still unsaved work, so the voice counts as edited again.
    EXPECT_EQ(modeEdit(0), 1);

    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    EXPECT_EQ(recall.execEvent(cells({{0, 1}}).get(), nullptr), CurrentStateError);
}

// --- metronome and waveform reload ---

TEST_F(VoiceJobs, AnUnstoredMetronomeVoiceChangesNothing)
{
    startContentServer();
    WaveformCount metronome(tools.get());
    const Bytes before = imageOf(*core.metronome());
    // The bytes 0xFF, 0 and 4 name a voice that is not stored. Unlike a part, the metronome gets
    // no initial voice in its place, and the waveform step is not reached.
    EXPECT_EQ(metronome.execEvent(cells({{16, 2}, {0xFF, 1}, {0, 1}, {4, 1}}).get(), nullptr),
              OpenContentsError);
    EXPECT_TRUE(metronome.visited.empty());
    EXPECT_EQ(imageOf(*core.metronome()), before);
}

TEST_F(VoiceJobs, TheMetronomeTakesOnlyTheElementsItHas)
{
    startContentServer();
    voice(0).initialize(1, true);
    set8(voice(0).element(0)->param8, probeLeaf,
         static_cast<unsigned char>(initialElementLeaf(0, 0, probeLeaf) ^ 1));
    storeVoiceOfPart0(0x3F2801);
    WaveformCount metronome(tools.get());
    // The stored drum voice brings 73 elements, but the one visit, {16, 0}, shows that the job
    // stops at the single element of the metronome's voice.
    ASSERT_EQ(metronome.reflectMetronomeContents(0x3F2801, 16), Success);
    EXPECT_EQ(imageOf(*core.metronome()->element(0)), imageOf(*voice(0).element(0)));
    EXPECT_EQ(imageOf(core.metronome()->common), imageOf(voice(0).common));
    EXPECT_EQ(metronome.visited, (std::vector<std::pair<unsigned short, unsigned short>>{{16, 0}}));
}

TEST_F(VoiceJobs, AReloadVisitsTheActivePartsOfTheState)
{
    startContentServer();
    // Five parts are prepared although four are expected, so a reload that went on to part 4 would
    // add a fifth count.
    for (unsigned short part = 0; part < 5; ++part)
    {
        // Only drum keys play user waveforms; none is stored under 100.
        voice(part).initialize(1, true);
        // Staged in memory: the element tables let no edit select a user waveform.
        *static_cast<unsigned char*>(voice(part).element(0)->param8.getMemory(1)) = 1;
        // set() writes the leaf chosen by currentElement, so the leaf is selected before the
        // waveform number 100 goes in.
        voice(part).element(0)->param16.currentElement = 0;
        (void)voice(part).element(0)->param16.set(100, 0, false);
    }
    CMA::WaveParameterModel& wave = *core.waveform();
    listen(wave.element(0, 0)->common.param16, "wave");
    CMA::UserWaveformReload reload(tools.get());

    general.changeStateMaster(StmcSrv::StateTyp_MasterOn);
    // This event needs no record, so null is accepted. With the master state on it reports Success
    // and touches no waveform.
    EXPECT_EQ(reload.execEvent(nullptr, nullptr), Success);
    EXPECT_TRUE(heardOf("wave").empty());

    general.changeStateMaster(StmcSrv::StateTyp_MasterOff);
    general.changeState(StmcSrv::StateTyp_GeneralPerformance);
    reload.reload();
    std::vector<unsigned int> counts;
    for (const Heard& h : heardOf("wave"))
    {
        // Leaf 0 is the keybank count. A waveform that is not stored gets the count 0, so each
        // visited part adds one 0 to the list.
        if (h.index == 0)
            counts.push_back(h.value);
    }
    EXPECT_EQ(counts, (std::vector<unsigned int>{0, 0, 0, 0})) << "parts 0 to 3";
    // The wave model stays on the last part visited: 3, not 4.
    EXPECT_EQ(wave.getCurrentPart(), 3);
}

} // namespace voice_jobs_test
