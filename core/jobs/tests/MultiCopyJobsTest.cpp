// The multi copy jobs: blocks of a stored or the live multi, the effects of a stored voice and a stored
// performance copied into the live multi, and the voice a stored part plays.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MixJobsTestSupport.h"
#include "cma/SystemModel.h"
#include "jobs/MultiCopyJobs.h"
#include "jobs/VoiceJobs.h"

namespace multi_copy_jobs_test
{

using namespace JobsTest;

namespace
{

// Results the jobs are checked against. The refusals have the top bit set and Success does not;
// Success is the same value the fixture's storeMulti asserts.
constexpr unsigned int Success = 0x00100001;
constexpr unsigned int DoNothing = 0x80100032;
constexpr unsigned int NoneArgumentBufferError = 0x80110001;
constexpr unsigned int ArgumentError = 0x80110002;
constexpr unsigned int CurrentStateError = 0x80110003;

} // namespace

class MultiCopyJobs : public MixJobsTest
{
protected:
    // Builds a new job for each call. Source and destination are codes, not indexes: 0 is the
    // common, 1 to 16 are parts 0 to 15, and 17 and 18 are audio-input parts 0 and 1. Code 5
    // therefore reaches part(4).
    unsigned int copyPart(std::uint8_t fromStored, std::uint8_t number, std::uint8_t source,
                          std::uint8_t destination)
    {
        CMA::JobMixCopyPart job(tools.get());
        return job.execEvent(jobArguments({fromStored, number, source, destination}).get(), nullptr);
    }
};

TEST_F(MultiCopyJobs, APartCopiesOnlyFromAStoredMultiOntoItself)
{
    // 33 goes into the stored multi and 90 replaces it in the live one afterwards, so the volume
    // read later tells which of the two a copy took.
    set8(part(4).param8, volume, 33);
    storeMulti(ContSrv::ContType_MultiTemplate, 2);
    set8(part(4).param8, volume, 90);

    EXPECT_EQ(copyPart(0, 2, 5, 5), ArgumentError);
    EXPECT_EQ(get8(part(4).param8, volume), 90);
    EXPECT_EQ(sent(changeMulti()), 0u) << "a refused live copy reads nothing and says nothing";

    EXPECT_EQ(copyPart(1, 2, 5, 5), Success);
    EXPECT_EQ(get8(part(4).param8, volume), 33);
    // The count covers the whole test. The refused live copy added nothing, so the single message
    // belongs to the copy from the stored multi.
    EXPECT_EQ(sent(changeMulti()), 1u);
}

TEST_F(MultiCopyJobs, ALivePartCopyTakesTheDestinationsChannelAndArpeggio)
{
    set8(part(2).param8, volume, 21);
    set8(part(2).param8, receiveChannel, 9);
    set8(arpeggio().part(2).param8, arpOutChannel, 7);
    const Bytes sourceArpeggio = imageOf(arpeggio().part(2));
    // Part 6 must differ from part 2 beforehand, or the equality after the copy would hold even if
    // no arpeggio data had moved.
    ASSERT_NE(imageOf(arpeggio().part(6)), sourceArpeggio);

    EXPECT_EQ(copyPart(0, 0, 3, 7), Success);
    EXPECT_EQ(get8(part(6).param8, volume), 21);
    // The source listens on 9, but the copy ends up with 6, the destination's own index. Volume
    // and the arpeggio part do come from the source.
    EXPECT_EQ(get8(part(6).param8, receiveChannel), 6);
    EXPECT_EQ(imageOf(arpeggio().part(6)), sourceArpeggio);
    EXPECT_EQ(get8(part(2).param8, receiveChannel), 9) << "the source stays";
}

TEST_F(MultiCopyJobs, TheAdPartCarriesItsConnectionAndInsertionOnlyOntoItself)
{
    // Three things are stored together here: the audio-input part's cell (40), the connection in
    // the common (2) and the insertion block. The live connection and insertion are then changed,
    // so each can be followed separately.
    set8(multi().audioInputPart(0)->param8, 1, 40);
    set8(multi().common.param8, adConnect, 2);
    const Bytes storedInsertion = imageOf(multi().adInsertion);
    storeMulti(ContSrv::ContType_MultiTemplate, 3);
    set8(multi().common.param8, adConnect, 1);
    (void)multi().adInsertion.block(0)->param16.set(static_cast<unsigned short>(1), 2, false);
    const Bytes liveInsertion = imageOf(multi().adInsertion);
    ASSERT_NE(liveInsertion, storedInsertion);

    // Code 17 onto 18 moves the part's own data alone. The connection stays at the live 1 and the
    // insertion keeps its live image.
    EXPECT_EQ(copyPart(1, 3, 17, 18), Success);
    EXPECT_EQ(get8(multi().audioInputPart(1)->param8, 1), 40);
    EXPECT_EQ(get8(multi().common.param8, adConnect), 1);
    EXPECT_EQ(imageOf(multi().adInsertion), liveInsertion);

    set8(multi().audioInputPart(0)->param8, 1, 99);
    // Code 17 onto 17 brings back all three: the cell returns from 99 to 40, the connection from 1
    // to 2, and the insertion to its stored image.
    EXPECT_EQ(copyPart(1, 3, 17, 17), Success);
    EXPECT_EQ(get8(multi().audioInputPart(0)->param8, 1), 40);
    EXPECT_EQ(get8(multi().common.param8, adConnect), 2);
    EXPECT_EQ(imageOf(multi().adInsertion), storedInsertion);
}

TEST_F(MultiCopyJobs, RefusedCodePairsStillAnnounceTheMulti)
{
    const Bytes before = multiImage();
    // Common onto a part, a part onto the common, an audio-input part onto a part, codes past 18.
    const std::uint8_t pairs[][2] = {{0, 1}, {1, 0}, {17, 1}, {19, 19}, {1, 19}};
    for (const auto& pair : pairs)
        EXPECT_EQ(copyPart(1, 0, pair[0], pair[1]), ArgumentError) << int(pair[0]) << " -> " << int(pair[1]);
    EXPECT_EQ(multiImage(), before);
    // Each of the five pairs names a stored source, and each sends the message once although the
    // multi stays unchanged. A refused copy from the live multi, by contrast, sends none.
    EXPECT_EQ(sent(changeMulti()), std::size(pairs));
}

TEST_F(MultiCopyJobs, TheCopiesWorkInTheMultiStateWithArguments)
{
    general.changeState(StmcSrv::StateTyp_GeneralVoice);
    // The jobs are built in the voice state and used again after the change to the multi state.
    // The differing results show that the state is checked when the job runs, not when it is
    // constructed.
    CMA::JobMixCopyPart partCopy(tools.get());
    CMA::JobMixCopyVoice voiceCopy(tools.get());
    CMA::JobMixCopyPerf perfCopy(tools.get());
    for (CMA::JobReceiver* job : std::initializer_list<CMA::JobReceiver*>{&partCopy, &voiceCopy, &perfCopy})
        EXPECT_EQ(job->execEvent(jobArguments({1, 0, 1, 1}).get(), nullptr), CurrentStateError);
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    for (CMA::JobReceiver* job : std::initializer_list<CMA::JobReceiver*>{&partCopy, &voiceCopy, &perfCopy})
        EXPECT_EQ(job->execEvent(nullptr, nullptr), NoneArgumentBufferError);
}

TEST_F(MultiCopyJobs, AVoiceCopyWithoutItsEffectsStillTakesTheSystemMasterEq)
{
    // Moves the system's master EQ away from the multi's, which the assertion below confirms;
    // otherwise a copy that did nothing would pass.
    set8(core.system()->masterEq.param8, 0, 70);
    const Bytes systemEq = imageOf(core.system()->masterEq);
    ASSERT_NE(imageOf(multi().masterEq), systemEq);
    const Bytes effect = imageOf(multi().masterEffect);
    const Bytes reverb = imageOf(multi().reverb);

    CMA::JobMixCopyVoice job(tools.get());
    // Bank index 20 is not looked at: neither chorus nor reverb is asked for.
    EXPECT_EQ(job.execEvent(jobArguments({20, 0, 0, 0, 0, 1}).get(), nullptr), Success);
    EXPECT_EQ(imageOf(multi().masterEq), systemEq);
    EXPECT_EQ(imageOf(multi().masterEffect), effect);
    EXPECT_EQ(imageOf(multi().reverb), reverb);
    EXPECT_EQ(sent(changeMulti()), 0u);
}

TEST_F(MultiCopyJobs, AVoiceCopyTakesTheStoredVoicesReverbAndLeavesTheChorus)
{
    // Voice 3F/08 program 3 (bank index 8), stored in the voice mode with its own reverb return.
    general.changeState(StmcSrv::StateTyp_GeneralVoice);
    voice(0).initialize(0, true);
    const unsigned char liveReturn = get8(multi().reverb.param8, 0);
    // Picks a value that differs from the live return whatever that is: normally 90, or 91 when
    // the live return is already 90.
    const unsigned char storedReturn = static_cast<unsigned char>(liveReturn == 90 ? 91 : 90);
    // The voice's stored image takes its reverb return from the multi's reverb, so the value has
    // to be in place before escapeVoiceData fills the block.
    set8(multi().reverb.param8, 0, storedReturn);
    {
        CMA::VoiceReflect job(tools.get());
        auto block = newBlock();
        job.escapeVoiceData(block.get(), 0);
        (void)block->seekPayload(0);
        // The content number packs the bank bytes and the program: 0x3F, 0x08 and 0x03 give
        // 0x3F0803. The job below reaches the same voice as bank index 8, program 3.
        ASSERT_EQ(tools->storeBlock(ContSrv::ContType_Voice, 0x3F0803, *block), Success);
    }
    // Puts the live return back, so that finding storedReturn after the job can come only from the
    // stored voice.
    set8(multi().reverb.param8, 0, liveReturn);
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    const Bytes chorus = imageOf(multi().chorus);
    const Bytes masterEq = imageOf(multi().masterEq);

    CMA::JobMixCopyVoice job(tools.get());
    EXPECT_EQ(job.execEvent(jobArguments({8, 3, 0, 1, 0, 0}).get(), nullptr), Success);
    EXPECT_EQ(get8(multi().reverb.param8, 0), storedReturn);
    EXPECT_EQ(imageOf(multi().chorus), chorus);
    EXPECT_EQ(imageOf(multi().masterEq), masterEq);
}

TEST_F(MultiCopyJobs, ACommonCopyKeepsTheAdConnection)
{
    (void)multi().common.name.setText("Stored Multi", false);
    set8(multi().common.param8, 3, 40);
    set8(multi().common.param8, adConnect, 2);
    set8(arpeggio().common.param8, 1, 3);
    const Bytes storedArpeggio = imageOf(arpeggio().common);
    storeMulti(ContSrv::ContType_MultiTemplate, 6);
    (void)multi().common.name.setText("Live", false);
    set8(multi().common.param8, 3, 100);
    set8(multi().common.param8, adConnect, 1);
    arpeggio().common.initialize(true);
    ASSERT_NE(imageOf(arpeggio().common), storedArpeggio);

    EXPECT_EQ(copyPart(1, 6, 0, 0), Success);
    char name[21] = {};
    (void)multi().common.name.getText(name, false);
    EXPECT_STREQ(name, "Stored Multi");
    EXPECT_EQ(get8(multi().common.param8, 3), 40);
    // Cell 3 of the same parameter block went from 100 to the stored 40, while this cell keeps its
    // live 1 instead of the stored 2.
    EXPECT_EQ(get8(multi().common.param8, adConnect), 1);
    EXPECT_EQ(imageOf(arpeggio().common), storedArpeggio);
}

TEST_F(MultiCopyJobs, AVoiceCopyFromABankPastTheTablesCopiesNothing)
{
    // Both calls below also ask for the system's master EQ. With this value a copy of it would
    // show in the multi's image, so a refusal has to come before the EQ is taken.
    set8(core.system()->masterEq.param8, 0, 70);
    const Bytes before = multiImage();
    CMA::JobMixCopyVoice job(tools.get());
    // With the reverb asked for, bank 16 and program 64 of bank 12 (64 programs) are refused.
    EXPECT_EQ(job.execCopyVoice(16, 0, false, true, true, true), ArgumentError);
    // The third argument is set and the fourth clear, the reverse of the call above: either one
    // makes the bank and program count. Programs start at 0, so 63 is the last in a bank of 64.
    EXPECT_EQ(job.execCopyVoice(12, 64, true, false, true, true), ArgumentError);
    EXPECT_EQ(multiImage(), before);
}

// --- the performance copy ---

class PerformanceCopy : public MultiCopyJobs
{
protected:
    // Performance 3F/40 program 0 (content 0): parts 0 to 3 switched 1, 0, 1, 1, each with its own volume
    // and arpeggio output channel.
    void storePerformance()
    {
        const unsigned char switches[4] = {1, 0, 1, 1};
        for (unsigned short p = 0; p < 4; ++p)
        {
            set8(part(p).param8, 0, switches[p]);
            set8(part(p).param8, volume, static_cast<unsigned char>(10 + p));
            set8(arpeggio().part(p).param8, arpOutChannel, static_cast<unsigned char>(3 + p));
            // Keeps the arpeggio image as stored, before the loop below overwrites the live output
            // channels with 16.
            stored[p] = imageOf(arpeggio().part(p));
        }
        storeMulti(ContSrv::ContType_Performance, 0);
        // Gives the live parts values the performance does not hold: volume 120 against 10 to 13,
        // and arpeggio channel 16 against 3 to 6. A part that still shows them was not copied to.
        for (unsigned short p = 0; p < 16; ++p)
        {
            set8(part(p).param8, 0, 1);
            set8(part(p).param8, volume, 120);
            set8(part(p).param8, receiveChannel, static_cast<unsigned char>(p));
            set8(arpeggio().part(p).param8, arpOutChannel, 16);
        }
    }

    // Runs the copy with a fresh job. The start part is a two-byte cell, which lets a test pass
    // 300 without it being cut down to a small, valid number.
    unsigned int copyPerf(unsigned short start)
    {
        CMA::JobMixCopyPerf job(tools.get());
        return job.execEvent(
            mixArguments(1, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {start, 2}})
                .get(),
            nullptr);
    }

    // Filled by storePerformance, so that has to run before a test compares against it.
    Bytes stored[4];
};

TEST_F(PerformanceCopy, PartsSwitchedOffLeaveTheirDestinationAlone)
{
    storePerformance();
    const Bytes part5 = imageOf(part(5));
    const Bytes arpeggio5 = imageOf(arpeggio().part(5));

    EXPECT_EQ(copyPerf(4), Success);
    EXPECT_EQ(imageOf(part(5)), part5);
    EXPECT_EQ(imageOf(arpeggio().part(5)), arpeggio5);
    // Pairs of destination and performance part. From start 4, parts 0 to 3 fall on 4 to 7, and 5
    // is absent because part 1 is switched off; the later parts do not close the gap.
    const unsigned short copied[][2] = {{4, 0}, {6, 2}, {7, 3}};
    for (const auto& [p, k] : copied)
    {
        // The copied parts share the start part's channel: parts 6 and 7 held 6 and 7 before and
        // now also receive on 4.
        EXPECT_EQ(get8(part(p).param8, receiveChannel), 4) << "part " << p;
        EXPECT_EQ(get8(part(p).param8, volume), 10 + k) << "part " << p;
        EXPECT_EQ(imageOf(arpeggio().part(p)), stored[k]) << "part " << p;
    }
    EXPECT_EQ(get8(part(8).param8, volume), 120);
    EXPECT_EQ(sent(changeMulti()), 0u);
}

TEST_F(PerformanceCopy, APerformanceRunningPastPart15IsRefusedWhole)
{
    storePerformance();
    const Bytes multiBefore = multiImage();
    const Bytes arpeggioBefore = arpeggioImage();
    // Four parts from 13 would reach part 16; 16 is past the parts.
    for (unsigned short start : {13, 15, 16, 300})
    {
        EXPECT_EQ(copyPerf(start), ArgumentError) << start;
        // From 13, three of the four parts would still fit, yet nothing is written: the range is
        // checked before the first part is copied.
        EXPECT_EQ(multiImage(), multiBefore) << start;
        EXPECT_EQ(arpeggioImage(), arpeggioBefore) << start;
    }
    // 12 is the last start that fits, since 12 + 3 = 15. Performance part 3, with volume 13, lands
    // on part 15.
    EXPECT_EQ(copyPerf(12), Success);
    EXPECT_EQ(get8(part(15).param8, volume), 13);
    EXPECT_EQ(imageOf(arpeggio().part(15)), stored[3]);
}

TEST_F(PerformanceCopy, ACopyInsideTheBracketStartsFromTheSavedEdit)
{
    storePerformance();
    // One job opens the bracket, makes both copies and closes it. copyPerf would build a new job
    // for each call, so it is not used here.
    CMA::JobMixCopyPerf job(tools.get());
    const Bytes edit = multiImage();
    // Operation 3 opens the bracket. The image taken just before it is what closing has to bring
    // back.
    ASSERT_EQ(job.execOther(mixArguments(3, {}).get(), nullptr, 3), Success);
    EXPECT_TRUE(job.isInCompare());
    EXPECT_TRUE(job.isStateCompare());
    // Locked: a write from outside does not reach the multi.
    set8(part(9).param8, volume, 5);
    EXPECT_EQ(get8(part(9).param8, volume), 120);

    auto copy = [&](unsigned short start)
    {
        return job.execEvent(
            mixArguments(1, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {start, 2}})
                .get(),
            nullptr);
    };
    // The first copy puts volume 10 on part 0. The second begins again from the saved edit, so
    // part 0 is back at 120 and part 8 gets the 10; copies do not pile up.
    EXPECT_EQ(copy(0), Success);
    EXPECT_EQ(copy(8), Success);
    EXPECT_EQ(get8(part(0).param8, volume), 120) << "the second copy started from the saved edit";
    EXPECT_EQ(get8(part(8).param8, volume), 10);

    // Operation 2 closes the bracket and restores the edit, dropping the second copy. Repeating it
    // with no bracket open returns DoNothing.
    EXPECT_EQ(job.execOther(mixArguments(2, {}).get(), nullptr, 2), Success);
    EXPECT_FALSE(job.isStateCompare());
    EXPECT_EQ(multiImage(), edit);
    EXPECT_EQ(job.execOther(mixArguments(2, {}).get(), nullptr, 2), DoNothing);
}

// --- the voice of a stored part ---

TEST_F(MultiCopyJobs, TheVoiceNumberOfAStoredPart)
{
    // The three voice cells are joined from the high byte down: 0x3F, 0x08 and 5 give 0x3F0805.
    // The same part is stored in a multi and in a performance, so both types must give this
    // number.
    set8(part(2).voice, 0, 0x3F);
    set8(part(2).voice, 1, 0x08);
    set8(part(2).voice, 2, 5);
    storeMulti(ContSrv::ContType_MultiTemplate, 4);
    storeMulti(ContSrv::ContType_Performance, 1);
    CMA::GetVceContNumberFromMltCont job(tools.get());

    struct Row
    {
        unsigned int type;
        unsigned int number;
        unsigned short part;
        unsigned int result;
        unsigned int voice;
    };
    const Row rows[] = {
        {1, 4, 2, Success, 0x3F0805},
        {3, 1, 2, Success, 0x3F0805},
        // A performance holds parts 0 to 3 only.
        {3, 1, 5, ArgumentError, 0xFFFFFFFF},
        {1, 4, 16, ArgumentError, 0xFFFFFFFF},
        // Only multis, performances and preset multis.
        {4, 0, 0, ArgumentError, 0xFFFFFFFF},
    };
    for (const Row& row : rows)
    {
        CMA::JOB::ArgumentMemory reply;
        EXPECT_EQ(
            job.execEvent(mixArguments(1, {{row.type, 4}, {row.number, 4}, {row.part, 2}}).get(), &reply),
            row.result)
            << row.type << "/" << row.number << "/" << row.part;
        reply.rewind();
        std::uint32_t voice = 0;
        // A refused request still writes its four-byte reply, holding 0xFFFFFFFF, so a caller can
        // read the cell whatever the result.
        ASSERT_TRUE(reply.readU32(voice));
        EXPECT_EQ(voice, row.voice) << row.type << "/" << row.number << "/" << row.part;
    }
    CMA::JOB::ArgumentMemory reply;
    // This is the request that succeeded in the first row, so the missing reply alone causes the
    // refusal. A missing argument gives the same code.
    EXPECT_EQ(job.execEvent(mixArguments(1, {{1, 4}, {4, 4}, {2, 2}}).get(), nullptr),
              NoneArgumentBufferError);
    EXPECT_EQ(job.execEvent(nullptr, &reply), NoneArgumentBufferError);
}

} // namespace multi_copy_jobs_test
