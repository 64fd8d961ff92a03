// The multi compare and try jobs: the compare bracket, the edit kept across reflects, trying other multis
// and trying voices for one part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../../../jobs/tests/MixJobsTestSupport.h"
#include "../CoreTestSupport.h"
#include "assistant/Assistant.h"
#include "jobs/MultiCompareJobs.h"
#include "jobs/MultiCopyJobs.h"
#include "jobs/SystemJobs.h"
#include "modelsrv/ModelUpdater.h"

namespace multi_compare_jobs_test
{

using namespace JobsTest;

namespace
{

// The codes are written out as numbers, so the tests pin the values that callers receive and not
// just the names of the constants.
constexpr unsigned int Success = 0x00100001;
constexpr unsigned int DoNothing = 0x80100032;
constexpr unsigned int NoneArgumentBufferError = 0x80110001;
constexpr unsigned int ArgumentError = 0x80110002;

// Hears a part's voice-select leaves and notes whether the program change was on at that moment.
class ProgramChangeWitness : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    // The core is held by reference and must outlive the witness.
    explicit ProgramChangeWitness(const SwitchedCoreModel& core) : core_(core) {}
    // Declaring this overload hides the base's other update overloads, so the using-declaration
    // below brings them back.
    void update(ModelSrv::ModelPart*, const unsigned char& value, unsigned short index) override
    {
        // The flag is sampled inside the callback because it may have changed again by the time
        // the job returns.
        heard.push_back({index, value, core_.programChange});
    }
    using ModelSrv::ModelUpdater<unsigned char>::update;

    struct Write
    {
        unsigned short index;
        unsigned char value;
        bool programChange;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> heard;

private:
    const SwitchedCoreModel& core_;
};

} // namespace

class MultiCompareJobs : public MixJobsTest
{
protected:
    ModelSrv::ModelParameters<unsigned char>& addPart(unsigned short p)
    {
        return additional().part(p)->param8;
    }
    // "Mode Edit/Compare" moves one step at a time.
    void stepTo(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned char mode)
    {
        // The leaf is read back on each pass, so the loop ends only if the writes take effect; on
        // locked leaves it would spin forever. Going from 2 to 0 writes 1, then 0.
        while (get8(leaves, 2) != mode)
            set8(leaves, 2,
                 static_cast<unsigned char>(get8(leaves, 2) < mode ? get8(leaves, 2) + 1
                                                                   : get8(leaves, 2) - 1));
    }
    // An edited multi: a part volume, an arpeggio channel, and part 2's voice under edit.
    void editMulti()
    {
        // The edit touches three separate models, so a restore that forgets one of them shows up
        // in that model's image.
        set8(part(1).param8, volume, 17);
        set8(arpeggio().part(3).param8, arpOutChannel, 9);
        voice(2).initialize(0, true);
        (void)voice(2).common.name.setText("Edited Voice", false);
        stepTo(addPart(2), 1);
    }
    static std::unique_ptr<CMA::JOB::ArgumentMemory> op(std::uint8_t operation,
                                                        std::initializer_list<MixCell> cells = {})
    {
        // Each cell is a value with its width in bytes, so {300, 2} is a two-byte 300. The
        // operation number goes in front of them.
        return mixArguments(operation, cells);
    }
};

TEST_F(MultiCompareJobs, CompareThenBackRestoresTheEditAndEmptiesTheBuffer)
{
    editMulti();
    const Bytes multiBefore = multiImage();
    const Bytes arpeggioBefore = arpeggioImage();
    const Bytes voiceBefore = imageOf(voice(2));

    CMA::MixRecallCompare compare(tools.get());
    // Operation 3 starts the compare and saves the edit in the buffer, operation 2 brings it back.
    // The number is passed twice, in the argument memory and as the last parameter.
    ASSERT_EQ(compare.execOther(op(3).get(), nullptr, 3), Success);
    EXPECT_FALSE(CMA::MixRecallCompare::isEmpty(*compare.getCompareBuffer(false)));
    EXPECT_NE(imageOf(voice(2)), voiceBefore) << "the stored multi is shown";
    // Locked while comparing.
    set8(part(1).param8, volume, 90);
    // A write to a locked leaf is dropped without an error, so the only sign of the lock is that
    // the value does not become 90.
    EXPECT_NE(get8(part(1).param8, volume), 90);

    ASSERT_EQ(compare.execOther(op(2).get(), nullptr, 2), Success);
    EXPECT_EQ(multiImage(), multiBefore);
    EXPECT_EQ(arpeggioImage(), arpeggioBefore);
    EXPECT_EQ(imageOf(voice(2)), voiceBefore);
    EXPECT_TRUE(CMA::MixRecallCompare::isEmpty(*compare.getCompareBuffer(false)));
    set8(part(1).param8, volume, 90);
    EXPECT_EQ(get8(part(1).param8, volume), 90) << "unlocked again";

    // The buffer is empty after the restore, so a further operation 2 has nothing to bring back
    // and says so.
    EXPECT_EQ(compare.execOther(op(2).get(), nullptr, 2), DoNothing);
    // The same operation with an argument answered DoNothing just above, so the check for a null
    // argument comes before the look at the buffer.
    EXPECT_EQ(compare.execOther(nullptr, nullptr, 2), NoneArgumentBufferError);
    EXPECT_EQ(compare.execOther(op(5).get(), nullptr, 5), ArgumentError);
}

TEST_F(MultiCompareJobs, TheEditRecallBringsTheSameEditBackEachTime)
{
    editMulti();
    const Bytes edit = multiImage();
    CMA::JobMixRecall recall(tools.get());
    // Recalling before any save is no error, but it must not announce a multi change either.
    EXPECT_EQ(recall.execOther(op(2).get(), nullptr, 2), Success) << "nothing saved yet";
    EXPECT_EQ(sent(changeMulti()), 0u);
    ASSERT_EQ(recall.execOther(op(3).get(), nullptr, 3), Success);
    set8(part(1).param8, volume, 60);
    EXPECT_EQ(get8(part(1).param8, volume), 60) << "the escape does not lock";

    // The bridge is not cleared between the rounds, so the count of change messages equals the
    // round: 1 after the first recall, 2 after the second.
    for (std::size_t time = 1; time <= 2; ++time)
    {
        // The volume is moved off its saved 17 again, otherwise the second round would pass even
        // if the first recall had used up the saved edit.
        set8(part(1).param8, volume, 60);
        ASSERT_EQ(recall.execOther(op(2).get(), nullptr, 2), Success);
        EXPECT_EQ(multiImage(), edit) << time;
        EXPECT_EQ(sent(changeMulti()), time);
    }
}

TEST_F(MultiCompareJobs, AReflectOfAnEditedMultiSavesItIntoTheEditRecall)
{
    CMA::MultiReflect reflect(tools.get());
    CMA::JobMixRecall recall(tools.get());
    reflect.push_back(&recall);
    editMulti();
    // The multi's own edit flag has to be on, because the reflect saves only a multi marked as
    // edited. The flag editMulti() sets belongs to part 2's voice.
    stepTo(additional().common.param8, 1);
    const Bytes edit = multiImage();
    ASSERT_EQ(reflect.reflectMultiContents(ContSrv::ContType_MultiTemplate, 5, true), Success);
    EXPECT_NE(multiImage(), edit);
    // Nothing here asked for a save, so the edit can come back only if the reflect itself ran the
    // recall's operation 3.
    ASSERT_EQ(recall.execOther(op(2).get(), nullptr, 2), Success);
    EXPECT_EQ(multiImage(), edit);
    // The reflect holds a plain pointer to the recall, which is destroyed first because it was
    // declared last, so the list is emptied before that.
    reflect.clear();
}

TEST_F(MultiCompareJobs, ASelectWhileTryComparisonIsOnBeginsTheTry)
{
    editMulti();
    const Bytes edit = multiImage();
    // Leaf 1 is the multi in use and leaf 0 the Program Number, so the try starts from multi 6 and
    // the select of 4 below shows up in leaf 0.
    set8(additional().multi.param8, 1, 6);
    (void)additional().multi.tryComparison.set(1, false);
    CMA::MultiTryComparison trial(tools.get());
    ASSERT_EQ(trial.execEvent(op(1, {{4, 1}}).get(), nullptr), Success);
    EXPECT_TRUE(trial.isActive());
    EXPECT_TRUE(trial.isStateCompare());
    EXPECT_FALSE(CMA::MixRecallCompare::isEmpty(*trial.getCompareBuffer(false))) << "the edit is saved";
    EXPECT_EQ(get8(additional().multi.param8, 0), 4) << "the multi is selected through Program Number";
    set8(part(1).param8, volume, 90);
    EXPECT_NE(get8(part(1).param8, volume), 90) << "locked";

    ASSERT_EQ(trial.execOther(op(2).get(), nullptr, 2), Success);
    EXPECT_FALSE(trial.isActive());
    EXPECT_FALSE(trial.isStateCompare());
    EXPECT_EQ(multiImage(), edit);
    EXPECT_TRUE(CMA::MixRecallCompare::isEmpty(*trial.getCompareBuffer(false)));
    // A second end changes nothing.
    EXPECT_EQ(trial.execOther(op(2).get(), nullptr, 2), Success);
}

TEST_F(MultiCompareJobs, ATryBegunInTheVoiceStateSavesNothing)
{
    general.changeState(StmcSrv::StateTyp_GeneralVoice);
    CMA::MultiTryComparison trial(tools.get());
    ASSERT_EQ(trial.execOther(op(3).get(), nullptr, 3), Success);
    EXPECT_TRUE(trial.isActive());
    EXPECT_TRUE(trial.isStateCompare());
    EXPECT_TRUE(CMA::MixRecallCompare::isEmpty(*trial.getCompareBuffer(false)));
    // The image is taken after the try has begun, so the check below covers what ending it does:
    // with an empty buffer there is nothing to write back.
    const Bytes before = multiImage();
    EXPECT_EQ(trial.execOther(op(2).get(), nullptr, 2), Success);
    EXPECT_FALSE(trial.isStateCompare());
    EXPECT_EQ(multiImage(), before);
}

TEST_F(MultiCompareJobs, EndingACategorySearchWithRestoreBringsTheNumbersBack)
{
    CMA::MultiTryComparisonOfVoiceCtgrySrch search(tools.get());
    // The three leaves are bank MSB, bank LSB and program, in that order.
    ModelSrv::ModelParameters<unsigned char>& numbers = part(2).voice;
    set8(numbers, 0, 0x3F);
    set8(numbers, 1, 0x08);
    set8(numbers, 2, 4);
    ASSERT_EQ(search.execOther(op(3, {{2, 2}, {0, 1}}).get(), nullptr, 3), Success);
    // A select carries MSB, LSB, program and then the part in its last cell, whereas begin and end
    // carry the part first.
    ASSERT_EQ(search.execEvent(op(1, {{0x3F, 1}, {0x01, 1}, {9, 1}, {2, 2}}).get(), nullptr), Success);
    // Leaf 0 is left out here because the selected MSB 0x3F equals the one the part already had.
    EXPECT_EQ(get8(numbers, 1), 0x01);
    EXPECT_EQ(get8(numbers, 2), 9);

    // Subscribing only now keeps the writes of the select out of the list, so what is heard comes
    // from the restore.
    auto* witness = new ProgramChangeWitness(core);
    (void)numbers.subscribe(witness, false);
    bridge.clear();
    ASSERT_EQ(search.execOther(op(2, {{2, 2}, {1, 1}, {0, 1}}).get(), nullptr, 2), Success);
    EXPECT_EQ(get8(numbers, 0), 0x3F);
    EXPECT_EQ(get8(numbers, 1), 0x08);
    EXPECT_EQ(get8(numbers, 2), 4);
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(witness->heard.empty());
    for (const ProgramChangeWitness::Write& write : witness->heard)
        EXPECT_TRUE(write.programChange) << "leaf " << write.index;
    // No copy-voice message (70 00 03).
    for (const Bytes& message : bridge.messages())
        EXPECT_FALSE(message.size() > 7 && message[5] == 0x70 && message[6] == 0x00 && message[7] == 0x03);
}

TEST_F(MultiCompareJobs, ACategorySearchRefusesAPartPast15BeforeTouchingAModel)
{
    CMA::MultiTryComparisonOfVoiceCtgrySrch search(tools.get());
    const Bytes before = multiImage();
    // Parts run from 0 to 15, so 16 is the first refused value, and each of the three operations
    // has to check it for itself.
    EXPECT_EQ(search.execEvent(op(1, {{0x3F, 1}, {0x01, 1}, {9, 1}, {16, 2}}).get(), nullptr), ArgumentError);
    EXPECT_EQ(search.execOther(op(3, {{16, 2}, {1, 1}}).get(), nullptr, 3), ArgumentError);
    EXPECT_EQ(search.execOther(op(2, {{300, 2}, {1, 1}, {1, 1}}).get(), nullptr, 2), ArgumentError);
    EXPECT_EQ(multiImage(), before);
    EXPECT_EQ(search.execEvent(nullptr, nullptr), NoneArgumentBufferError);
}

// --- in the assembled assistant ---

class AssistantMixJobs : public ::testing::Test, public CoreTest::CoreFixture
{
protected:
    template <class Job> static bool holds(std::vector<CMA::JobReceiver*>& list, unsigned int type)
    {
        for (CMA::JobReceiver* receiver : list)
        {
            // Type and class must match on the same receiver; a job of another class registered
            // under the right type does not count.
            if (receiver->getEventType() == type && dynamic_cast<Job*>(receiver) != nullptr)
                return true;
        }
        return false;
    }
    static std::uint32_t cell(const EvtSrv::MemoryHolder& reply, unsigned int index)
    {
        std::uint32_t value = 0;
        // The cells start 32 bytes into the reply and are four bytes each, so cell 1 is at byte
        // 36. Copying the bytes avoids reading a word through a possibly misaligned pointer.
        std::memcpy(&value, reply.getBuffer() + 32 + 4 * index, sizeof value);
        return value;
    }
};

TEST_F(AssistantMixJobs, EachJobIsRegisteredInItsListForItsType)
{
    std::vector<CMA::JobReceiver*>& first = assistant->getReflectReceiveHolder();
    std::vector<CMA::JobReceiver*>& jobs = assistant->getJobReceiveHolder();
    EXPECT_TRUE(holds<CMA::SystemReflect>(first, 0x20));
    EXPECT_TRUE(holds<CMA::MixRecallCompare>(first, 0x36));
    EXPECT_TRUE(holds<CMA::MultiTryComparison>(first, 0x39));
    EXPECT_TRUE(holds<CMA::MultiTryComparisonOfVoiceCtgrySrch>(first, 0x3F));
    EXPECT_TRUE(holds<CMA::GetVceContNumberFromMltCont>(first, 0x40));
    EXPECT_TRUE(holds<CMA::SystemStore>(jobs, 0x10));
    EXPECT_TRUE(holds<CMA::JobMixRecall>(jobs, 0x91));
    EXPECT_TRUE(holds<CMA::JobMixCopyPart>(jobs, 0x93));
    EXPECT_TRUE(holds<CMA::JobMixCopyVoice>(jobs, 0x94));
    EXPECT_TRUE(holds<CMA::JobMixCopyPerf>(jobs, 0x95));
}

TEST_F(AssistantMixJobs, TheVoiceOfAPartAnswersThroughTheDispatch)
{
    // No content service here: the multi asked for is the initial one, whose parts play 3F/00/00.
    CMA::JOB::ArgumentMemory argument;
    (void)argument.writeU8(1);
    (void)argument.writeU32(1);
    (void)argument.writeU32(7);
    (void)argument.writeU16(3);
    // Writing leaves the position behind the last cell, so the job could read nothing without
    // going back to the start.
    argument.rewind();
    EvtSrv::MemoryHolder reply(992);
    (void)assistant->receiveMain("", CMA::EvtTyp_GetProgramNumberForAppointPart, &argument, &reply);
    EXPECT_EQ(cell(reply, 0), Success);
    // The number is packed as MSB, LSB, program from the high byte down, so 3F/00/00 becomes
    // 0x3F0000. Cell 0 holds the result code.
    EXPECT_EQ(cell(reply, 1), 0x3F0000u);
}

} // namespace multi_compare_jobs_test
