// Temporary models: their sizes, initialisation, and whole multi, voice, master and remote blocks written
// from one and read into a fresh one; blocks that are cut short or count more than the model holds.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "cma/MasterParameterModel.h"
#include "cma/RemoteParameterModel.h"

namespace temporary_model_test
{

using namespace JobsTest;
using CMA::JobTools;
using CMA::TemporaryCoreModel;

namespace
{

using Owned = std::unique_ptr<TemporaryCoreModel>;

// The write's result is dropped, so a text the leaf refused would show up only in a later
// comparison.
template <unsigned int N> void setText(CMA::ModelLeafStr<N>& leaf, const char* text)
{
    (void)leaf.setText(text, false);
}

// Writes one 16-bit leaf. The same index selects the current element and is passed to the write,
// so both name one leaf.
void set16(ModelSrv::ModelParameters<unsigned short>& leaves, unsigned short index, unsigned short value)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, false);
}

// Every node a multi block carries, in the block's order.
std::vector<Bytes> multiImages(TemporaryCoreModel& m, unsigned short parts)
{
    // The list grows with the part count: six effect and common nodes, the parts, two audio
    // inputs, the arpeggio common and the arpeggio parts. That is 9 + 2 * parts images, so 41 for
    // 16 parts and 17 for 4. Two lists can be compared only when both were built with the same
    // count.
    CMA::MultiParameterModel& multi = *m.multi();
    std::vector<Bytes> out{imageOf(multi.common),      imageOf(multi.reverb),   imageOf(multi.chorus),
                           imageOf(multi.adInsertion), imageOf(multi.masterEq), imageOf(multi.masterEffect)};
    for (unsigned short p = 0; p < parts; ++p)
        out.push_back(imageOf(*multi.part(p)));
    out.push_back(imageOf(*multi.audioInputPart(0)));
    out.push_back(imageOf(*multi.audioInputPart(1)));
    out.push_back(imageOf(m.arpeggio()->common));
    for (unsigned short p = 0; p < parts; ++p)
        out.push_back(imageOf(m.arpeggio()->part(p)));
    return out;
}

// Collects what a voice block carries, which is more than the voice itself: the multi's reverb and
// chorus, the part's EQ and the arpeggio nodes come along. For part 3 with 3 elements that makes 4
// + 3 + 2 + 2 = 11 images, with 5 elements 13. The elements argument must not exceed the voice's
// own element count.
std::vector<Bytes> voiceImages(TemporaryCoreModel& m, CMA::VoiceParameterModel& voice, unsigned short part,
                               unsigned short elements)
{
    std::vector<Bytes> out{imageOf(voice.common), imageOf(voice.insertion), imageOf(m.multi()->reverb),
                           imageOf(m.multi()->chorus)};
    for (unsigned short e = 0; e < elements; ++e)
        out.push_back(imageOf(*voice.element(e)));
    // Part 16 is the metronome, which has no multi part and no arpeggio part. Indexing either with
    // 16 would run past parts 0 to 15.
    if (part < 16)
    {
        out.push_back(imageOf(m.multi()->part(part)->eq));
        out.push_back(imageOf(m.arpeggio()->part(part)));
    }
    out.push_back(imageOf(m.arpeggio()->common));
    out.push_back(imageOf(voice.audition));
    return out;
}

} // namespace

// Helpers shared by the temporary model tests. The edit functions fill a source set with values
// that a fresh set doesn't have, so a node that was not carried over makes the comparison fail.
class TemporaryModelTest : public ToolBoxTest
{
protected:
    // The returned pointer owns the set and deletes it at the end of the scope, so a test must not
    // also hand it to destroyTemporaryModel.
    Owned create() { return Owned(tools->createTemporaryModel()); }

    // A multi far from its initial values: name, categories, effects, part settings, arpeggio.
    void editMulti(TemporaryCoreModel& m)
    {
        CMA::MultiParameterModel& multi = *m.multi();
        // Both initialisations have to come before the edits, because they would overwrite them.
        tools->initTemporaryMultiModel(&m, StmcSrv::StateTyp_Void);
        tools->initTemporaryArpeggioModel(&m);
        setText(multi.common.name, "Stored Multi");
        set8(multi.common.param8, 0, 3);
        set8(multi.common.param8, 24, 99);
        set16(multi.reverb.param16, CMA::EffectLeaf_FirstParameter, 7);
        set8(multi.reverb.param8, 0, 101);
        set8(multi.chorus.param8, 2, 55);
        set8(multi.masterEq.param8, 0, 3);
        // Each part gets its own values, so records that are swapped or read twice are noticed.
        // Part 5, for example, gets 15 in its voice leaf, 25 in leaf 11, 45 in its EQ and 5 in its
        // arpeggio part.
        for (unsigned short p = 0; p < 16; ++p)
        {
            set8(multi.part(p)->voice, 2, static_cast<unsigned char>(10 + p));
            set8(multi.part(p)->param8, 11, static_cast<unsigned char>(20 + p));
            set8(multi.part(p)->eq.param8, 1, static_cast<unsigned char>(40 + p));
            set8(m.arpeggio()->part(p).param8, 6, static_cast<unsigned char>(p));
        }
        // Only the second audio input is edited, so exchanging the two inputs changes the images.
        set8(multi.audioInputPart(1)->param8, 2, 33);
        set8(m.arpeggio()->part(1).param8, 0, 1);
        set16(m.arpeggio()->common.param16, 0, 140);
    }

    // Prepares a normal voice with 3 elements or a drum voice with 5. The part must be 0 to 15:
    // the part's EQ and arpeggio part are edited too, and the voice pointer is used without a null
    // check.
    void editVoice(TemporaryCoreModel& m, unsigned short part, bool normal)
    {
        // The multi and the arpeggio are initialised as well, since the voice block takes its
        // reverb, chorus, part EQ and arpeggio nodes from them.
        tools->initTemporaryMultiModel(&m, StmcSrv::StateTyp_Void);
        tools->initTemporaryArpeggioModel(&m);
        CMA::VoiceParameterModel& v = *tools->initTemporaryVoiceModel(&m, part, normal);
        setText(v.common.name, normal ? "Stored Piano" : "Stored Kit");
        set8(v.common.param8, 7, 21);
        // Leaf 22 is the element count. It is set after the voice was initialised for its type,
        // because a type change resets the count to 8 or 73.
        set8(v.common.param8, 22, normal ? 3 : 5);
        set8(v.insertion.param8, 0, 1);
        set8(v.element(0)->param8, 20, 44);
        // Element 2 is the last one of the 3-element voice, so both edited elements lie inside the
        // count of either kind of voice.
        set8(v.element(2)->param8, 30, 45);
        set8(v.audition.param8, 0, 1);
        set8(m.multi()->part(part)->eq.param8, 2, 66);
        set8(m.arpeggio()->part(part).param8, 5, 9);
        set8(m.multi()->chorus.param8, 0, 12);
    }
};

// Pins the counts that bound the indices used in the other tests: parts below 16, voice elements
// below 73, zones below 4, remote controllers below 12, and a single element for the metronome.
TEST_F(TemporaryModelTest, ATemporarySetHasTheLiveModelsCounts)
{
    Owned m = create();
    const CMA::CoreModelSpec& spec = m->spec();
    // The counts are flattened into one list, so its order must match the expected numbers below.
    // A new count has to be added in both places.
    const std::vector<unsigned short> words{spec.multi.partSum,
                                            spec.multi.audioInputPartSum,
                                            spec.multi.audioInputInsertionBlockSum,
                                            spec.voice.partSum,
                                            spec.voice.insertionBlockSum,
                                            spec.voice.elementSum,
                                            spec.metronome.partSum,
                                            spec.metronome.insertionBlockSum,
                                            spec.metronome.elementSum,
                                            spec.waveform.partSum,
                                            spec.waveform.elementSum,
                                            spec.waveform.keybankSum,
                                            spec.system.reserved,
                                            spec.system.audioInputPartSum,
                                            spec.system.adInsertionBlockSum,
                                            spec.system.microTuningSum,
                                            spec.system.quickSetupSum,
                                            spec.master.zoneSum,
                                            spec.remote.controllerSum,
                                            spec.serveInProcess};
    EXPECT_EQ(words,
              (std::vector<unsigned short>{16, 2, 2, 16, 2, 73, 1, 2, 1, 1, 1, 1, 1, 2, 2, 8, 1, 4, 12, 0}));
}

TEST_F(TemporaryModelTest, VoiceModelsArePartsZeroToFifteenAndTheMetronome)
{
    Owned m = create();
    // Index 16 selects the metronome, and 17 is the first index without a model, for which both
    // the getter and the initialiser answer null.
    EXPECT_EQ(tools->getTemporaryVoiceModel(m.get(), 16), m->metronome());
    EXPECT_EQ(tools->getTemporaryVoiceModel(m.get(), 3), m->voice(3));
    EXPECT_EQ(tools->getTemporaryVoiceModel(m.get(), 17), nullptr);
    EXPECT_EQ(tools->initTemporaryVoiceModel(m.get(), 17, true), nullptr);
    // The metronome is handed out as it is.
    setText(m->metronome()->common.name, "Click");
    set8(m->metronome()->common.param8, 7, 99);
    // The image is taken after the edits. If the initialiser reset the metronome, the name and the
    // 99 would be lost and the second image would differ.
    const Bytes before = imageOf(*m->metronome());
    EXPECT_EQ(tools->initTemporaryVoiceModel(m.get(), 16, true), m->metronome());
    EXPECT_EQ(imageOf(*m->metronome()), before);
}

TEST_F(TemporaryModelTest, ANullModelAnswersNullOrUnknownErrorAndTouchesNothing)
{
    auto data = newBlock();
    // 99 is a marker: it must still be there after the refused read, which shows that the count is
    // not written on failure.
    unsigned int parts = 99;
    EXPECT_EQ(tools->getTemporaryMultiModel(nullptr), nullptr);
    EXPECT_EQ(tools->getTemporaryVoiceModel(nullptr, 0), nullptr);
    EXPECT_EQ(tools->initTemporaryMasterModel(nullptr), nullptr);
    EXPECT_EQ(tools->initTemporaryArpeggioModel(nullptr, true, 0, true), nullptr);
    const unsigned int unknown = CMA::JOB::Result_UnknownError;
    // The pointer-returning calls answer null, while the ones that read, write or store answer the
    // unknown error. The block must also stay empty, so the model has to be checked before the
    // first write.
    EXPECT_EQ(tools->serializeMultiDataFromTemporaryModel(nullptr, data.get(), 16), unknown);
    EXPECT_EQ(tools->serializeVoiceDataFromTemporaryModel(nullptr, data.get(), 0), unknown);
    EXPECT_EQ(tools->deserializeMultiDataToTemporaryModel(nullptr, data.get(), parts), unknown);
    EXPECT_EQ(tools->deserializeRemoteDataToTemporaryModel(nullptr, data.get()), unknown);
    EXPECT_EQ(tools->storeMasterFromTemporaryModel(nullptr, 0), unknown);
    EXPECT_EQ(parts, 99u);
    EXPECT_EQ(data->payloadSize(), 0u);
    // There is no result to compare: the call only has to return when given null.
    tools->destroyTemporaryModel(nullptr);
}

TEST_F(TemporaryModelTest, InitialisingForVoiceKeepsOnlyTheFirstPartsInsertions)
{
    Owned m = create();
    CMA::MultiParameterModel& multi =
        *tools->initTemporaryMultiModel(m.get(), StmcSrv::StateTyp_GeneralVoice);
    // Leaf 54 stays 1 on part 0 alone. Leaf 7 of the first audio input is expected to stay 1 as
    // well, in this state and in the performance state.
    EXPECT_EQ(get8(multi.part(0)->param8, 54), 1);
    for (unsigned short p = 1; p < 16; ++p)
        EXPECT_EQ(get8(multi.part(p)->param8, 54), 0) << "part " << p;
    EXPECT_EQ(get8(multi.audioInputPart(0)->param8, 7), 1);

    // The same set is initialised again for a performance. Here the check starts at part 4, and
    // nothing is asserted about parts 0 to 3.
    tools->initTemporaryMultiModel(m.get(), StmcSrv::StateTyp_GeneralPerformance);
    for (unsigned short p = 4; p < 16; ++p)
        EXPECT_EQ(get8(multi.part(p)->param8, 54), 0) << "part " << p;
    EXPECT_EQ(get8(multi.audioInputPart(0)->param8, 7), 1);
}

TEST_F(TemporaryModelTest, OneArpeggioPartIsInitialisedAloneWithTheArpeggioOn)
{
    Owned m = create();
    tools->initTemporaryArpeggioModel(m.get());
    // Three markers tell the cases apart: a set switch on another part, a value on the part to be
    // initialised, and a value on a part to be left alone.
    set8(m->arpeggio()->part(2).param8, 0, 1);
    set8(m->arpeggio()->part(5).param8, 6, 77);
    set8(m->arpeggio()->part(6).param8, 6, 78);
    // With part 5 selected, the common switch goes to 1 and part 5 loses its 77. Part 6 keeps its
    // 78, yet part 2 loses its switch: leaf 0 is cleared on a part that is not selected, while
    // other leaves there stay.
    CMA::ArpeggioParameterModel& arp = *tools->initTemporaryArpeggioModel(m.get(), true, 5, true);
    EXPECT_EQ(get8(arp.common.param8, 0), 1);
    EXPECT_EQ(get8(arp.part(2).param8, 0), 0);
    // Only the loss of the 77 is checked, so the test doesn't depend on the exact initial value.
    EXPECT_NE(get8(arp.part(5).param8, 6), 77);
    EXPECT_EQ(get8(arp.part(6).param8, 6), 78);
}

// The parameter is the number of parts written to the block.
class MultiRoundTrip : public TemporaryModelTest, public ::testing::WithParamInterface<unsigned int>
{
};

TEST_P(MultiRoundTrip, AMultiReadIntoAFreshModelIsTheSameNodeForNode)
{
    const unsigned int parts = GetParam();
    Owned source = create();
    editMulti(*source);
    auto data = newBlock();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(source.get(), data.get(), parts),
              CMA::JOB::Result_Success);
    // The writer must leave the block at offset 32, where reading starts, so that the same block
    // can be read at once without a seek.
    EXPECT_EQ(data->getOffset(), 32u);

    Owned target = create();
    // Starts at 0, so the later match with the part count shows that the read has filled it in.
    unsigned int count = 0;
    ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(target.get(), data.get(), count),
              CMA::JOB::Result_Success);
    EXPECT_EQ(count, parts);
    // Only the parts in the block are compared. With 4 parts, the target's parts 4 to 15 were
    // never stored and may differ from the source.
    EXPECT_EQ(multiImages(*target, static_cast<unsigned short>(parts)),
              multiImages(*source, static_cast<unsigned short>(parts)));
    EXPECT_EQ(get8(target->arpeggio()->commonFlag.param8, 0), 0) << "the reflect flag is set back";
    // This must be true after the read, so a load that switches it off has to switch it on again
    // before it returns.
    EXPECT_TRUE(target->multi()->reverb.spec.isInitAtChangeType());
}

// The names become part of the test names, which GoogleTest requires to be unique. Another part
// count would also be called "Performance", so adding one means extending this function.
INSTANTIATE_TEST_SUITE_P(TemporaryModel, MultiRoundTrip, ::testing::Values(16u, 4u),
                         [](const ::testing::TestParamInfo<unsigned int>& info)
                         { return info.param == 16 ? "Multi" : "Performance"; });

// The parameter is true for a normal voice and false for a drum voice.
class VoiceRoundTrip : public TemporaryModelTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(VoiceRoundTrip, AVoiceReadIntoAFreshModelIsTheSameNodeForNode)
{
    const bool normal = GetParam();
    Owned source = create();
    // Part 3 is used on both sides, because the block's EQ and arpeggio records belong to a part
    // and are compared there too.
    editVoice(*source, 3, normal);
    auto data = newBlock();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(source.get(), data.get(), 3),
              CMA::JOB::Result_Success);

    Owned target = create();
    ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(target.get(), data.get(), 3),
              CMA::JOB::Result_Success);
    // These counts must match the ones editVoice stores in leaf 22.
    const unsigned short elements = normal ? 3 : 5;
    EXPECT_EQ(voiceImages(*target, *target->voice(3), 3, elements),
              voiceImages(*source, *source->voice(3), 3, elements));
}

INSTANTIATE_TEST_SUITE_P(TemporaryModel, VoiceRoundTrip, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Normal" : "Drum"; });

// A type change resets "Number of Element" on a temporary set as on the live set, except while a stored
// voice's common is read: the count the block carries stays.
TEST_F(TemporaryModelTest, AVoiceTypeChangeResetsTheElementCountButAStoredCountStays)
{
    Owned m = create();
    CMA::VoiceParameterModel& fresh = *m->voice(3);
    // The test needs a normal voice to begin with: the first step below sets type 1, and only a
    // real change resets the count.
    ASSERT_EQ(fresh.voiceType(), 0);
    (void)fresh.common.type.set(1, false);
    // A drum voice gets the model's full 73 elements, and going back to type 0 gives 8.
    EXPECT_EQ(get8(fresh.common.param8, 22), 73);
    (void)fresh.common.type.set(0, false);
    EXPECT_EQ(get8(fresh.common.param8, 22), 8);
    // With the reset switched off, the type is set to 1 again but the count keeps the 8 of the
    // normal voice instead of going to 73.
    m->enableVoiceTypeChange(false);
    (void)fresh.common.type.set(1, false);
    EXPECT_EQ(get8(fresh.common.param8, 22), 8) << "switched off";
    m->enableVoiceTypeChange(true);

    // A drum voice with 5 elements read over a normal voice.
    Owned source = create();
    editVoice(*source, 3, false);
    auto data = newBlock();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(source.get(), data.get(), 3),
              CMA::JOB::Result_Success);
    Owned target = create();
    // The target begins as a normal voice with 8 elements, so reading the drum voice has to change
    // its type during the load.
    CMA::VoiceParameterModel& voice = *tools->initTemporaryVoiceModel(target.get(), 3, true);
    ASSERT_EQ(get8(voice.common.param8, 22), 8);
    ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(target.get(), data.get(), 3),
              CMA::JOB::Result_Success);
    EXPECT_EQ(voice.voiceType(), 1);
    // The 5 rules out both other outcomes: 8 would mean that the stored count was not applied, 73
    // that the type change had overwritten it.
    EXPECT_EQ(get8(voice.common.param8, 22), 5);
    // Switched on again after the read.
    (void)voice.common.type.set(0, false);
    // The count goes from 5 to 8, which happens only if the read has switched the reset on again.
    EXPECT_EQ(get8(voice.common.param8, 22), 8);
}

TEST_F(TemporaryModelTest, AMasterAndARemoteReadIntoAFreshModelAreTheSame)
{
    Owned source = create();
    CMA::MasterParameterModel& master = *tools->initTemporaryMasterModel(source.get());
    setText(master.common.nameLeaf, "Stage Split");
    set8(master.common.param8, 4, 1);
    // Zone 3 and controller 11 are the last of 4 and 12, so a loop that stops one short loses an
    // edited value.
    set8(master.zoneNode(3).param8, 0, 9);
    set8(master.zoneNode(1).param8, 6, 59);
    CMA::RemoteParameterModel& remote = *tools->initTemporaryRemoteModel(source.get());
    setText(remote.common.templateName, "Mixer Faders");
    setText(remote.controller(11).parameterName, "Cutoff");
    set8(remote.controller(4).param8, 0, 74);

    auto masterBlock = newBlock();
    auto remoteBlock = newBlock();
    tools->serializeMasterDataFromTemporaryModel(source.get(), masterBlock.get());
    tools->serializeRemoteDataFromTemporaryModel(source.get(), remoteBlock.get());

    // Both blocks go into one set and are compared only after the second read, so the remote read
    // must leave the master as it was loaded.
    Owned target = create();
    ASSERT_EQ(tools->deserializeMasterDataToTemporaryModel(target.get(), masterBlock.get()),
              CMA::JOB::Result_Success);
    ASSERT_EQ(tools->deserializeRemoteDataToTemporaryModel(target.get(), remoteBlock.get()),
              CMA::JOB::Result_Success);
    EXPECT_EQ(imageOf(*target->master()), imageOf(master));
    EXPECT_EQ(imageOf(*target->remote()), imageOf(remote));
}

TEST_F(TemporaryModelTest, ABlockCutInsideARecordIsRefusedBeforeAnythingIsApplied)
{
    Owned source = create();
    editMulti(*source);
    auto data = newBlock();
    tools->serializeMultiDataFromTemporaryModel(source.get(), data.get(), 16);
    // The last arpeggio part loses its last byte: every record before it is whole.
    data->resizePayload(data->payloadSize() - 1);

    Owned target = create();
    tools->initTemporaryMultiModel(target.get(), StmcSrv::StateTyp_Void);
    // Taken before the failing read. The source was edited and the target was not, so even one
    // applied record would make the later comparison fail.
    const std::vector<Bytes> before = multiImages(*target, 16);
    unsigned int count = 77;
    // Only the last record is damaged, so applying records as they are read would change nearly
    // the whole model first. The lengths must therefore be checked up to the end beforehand. After
    // the refusal the count still holds 77 and the offset is back at 32.
    EXPECT_EQ(tools->deserializeMultiDataToTemporaryModel(target.get(), data.get(), count),
              CMA::JOB::Result_OpenContentsError);
    EXPECT_EQ(multiImages(*target, 16), before);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(data->getOffset(), 32u);

    // A master whose count promises more zones than the block holds.
    auto master = newBlock();
    tools->initTemporaryMasterModel(source.get());
    tools->serializeMasterDataFromTemporaryModel(source.get(), master.get());
    // Takes off 40 bytes, the 4-byte length word and the 36-byte zone image. The block then ends
    // cleanly between two records, so only the stated zone count reveals that one is missing.
    master->resizePayload(master->payloadSize() - (4 + 36)); // the last zone record
    EXPECT_EQ(tools->deserializeMasterDataToTemporaryModel(target.get(), master.get()),
              CMA::JOB::Result_OpenContentsError);
}

TEST_F(TemporaryModelTest, ACountAboveTheModelsLoadsTheModelsCountAndPassesOverTheRest)
{
    // A multi block of 17 parts, written node by node: part 15 twice, arpeggio part 15 twice.
    core.multi()->initialize(true);
    // The node writers take their data from the live models in core, not from a temporary set, so
    // those are prepared here.
    core.arpeggio()->initialize(false, true, true);
    for (unsigned short p = 0; p < 16; ++p)
        set8(core.multi()->part(p)->param8, 11, static_cast<unsigned char>(p + 1));
    // The block is put together in the order the reader expects. Writing node by node leaves the
    // offset at the end, so it has to go back to 32 before the read.
    auto data = newBlock();
    ContSrv::Data* d = data.get();
    tools->serializeDataFromMultiCommonNode(d);
    tools->serializeDataFromMultiReverbNode(d);
    tools->serializeDataFromMultiChorusNode(d);
    tools->serializeDataFormMultiInsertionNode(d);
    tools->serializeDataFromMultiMasterEqNode(d);
    tools->serializeDataFromMultiMasterEffectNode(d);
    // The part count stands once, before the part records, and applies to the arpeggio parts too.
    // Both loops below must write exactly this many records.
    d->write(17u);
    // The live multi has only parts 0 to 15, so the seventeenth record repeats part 15.
    for (unsigned short p = 0; p < 17; ++p)
        tools->serializeDataFromMultiPartNode(d, p < 16 ? p : 15);
    tools->serializeDataFromMultiAudioInputPartNode(d, 0);
    tools->serializeDataFromMultiAudioInputPartNode(d, 1);
    tools->serializeDataFromArpeggioCommonNode(d);
    for (unsigned short p = 0; p < 17; ++p)
        tools->serializeDataFromArpeggioPartNode(d, p < 16 ? p : 15);
    (void)d->seek(32, 0);

    Owned target = create();
    unsigned int count = 0;
    ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(target.get(), d, count), CMA::JOB::Result_Success);
    // The caller is told the number of parts loaded, 16, and not the 17 stated in the block.
    EXPECT_EQ(count, 16u);
    for (unsigned short p = 0; p < 16; ++p)
        EXPECT_EQ(get8(target->multi()->part(p)->param8, 11), p + 1);
    // The audio inputs follow the part records. If the reader stopped after 16 parts without
    // skipping the seventeenth, it would take that record for the first audio input and everything
    // after it would be off by one.
    EXPECT_EQ(imageOf(*target->multi()->audioInputPart(1)), imageOf(*core.multi()->audioInputPart(1)));
}

TEST_F(TemporaryModelTest, AVoiceBlockMayEndAfterItsArpeggioPart)
{
    Owned source = create();
    editVoice(*source, 0, true);
    auto data = newBlock();
    tools->serializeVoiceDataFromTemporaryModel(source.get(), data.get(), 0);
    // The audition is the block's last record: a 4-byte length word and its image. Cutting exactly
    // that much leaves every other record whole.
    const unsigned int audition = 4 + static_cast<unsigned int>(imageOf(source->voice(0)->audition).size());
    data->resizePayload(data->payloadSize() - audition);

    Owned target = create();
    tools->initTemporaryVoiceModel(target.get(), 0, true);
    // The target's audition is moved away from its initial value, so that a reset can be told from
    // a node left untouched.
    set8(target->voice(0)->audition.param8, 0, 1);
    // A second, unedited set supplies the initial audition to compare with.
    Owned initial = create();
    tools->initTemporaryVoiceModel(initial.get(), 0, true);
    EXPECT_EQ(tools->deserializeVoiceDataToTemporaryModel(target.get(), data.get(), 0),
              CMA::JOB::Result_Success);
    EXPECT_EQ(imageOf(target->voice(0)->common), imageOf(source->voice(0)->common));
    // When the record is absent the audition goes back to its initial state; the 1 set above must
    // not survive the read.
    EXPECT_EQ(imageOf(target->voice(0)->audition), imageOf(initial->voice(0)->audition));
}

TEST_F(TemporaryModelTest, TheMetronomeBlockStaysWithinTheModels)
{
    Owned source = create();
    // A metronome block also carries the multi's reverb and chorus, so the multi is initialised
    // first.
    tools->initTemporaryMultiModel(source.get(), StmcSrv::StateTyp_Void);
    CMA::VoiceParameterModel& click = *tools->initTemporaryMetronomeModel(source.get());
    setText(click.common.name, "Click");
    // Eight elements stated, one element in the metronome model.
    set8(click.common.param8, 22, 8);
    set8(click.element(0)->param8, 20, 50);
    auto data = newBlock();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(source.get(), data.get(), 16),
              CMA::JOB::Result_Success);
    // The search reports whether a record exists and moves the block to it. Finding element 0 but
    // not element 1 shows that the writer kept to the model's one element instead of the eight
    // stated.
    ASSERT_TRUE(tools->voiceSearchHead(data.get(), JobTools::SearchPos_Element, 0));
    EXPECT_FALSE(tools->voiceSearchHead(data.get(), JobTools::SearchPos_Element, 1));
    // No part EQ and no arpeggio part of its own: empty records.
    ASSERT_TRUE(tools->voiceSearchHead(data.get(), JobTools::SearchPos_PartEq, 0));
    // Starts at 1, so the 0 expected below must come from the block. The empty records keep their
    // place in the order with a length word of 0 and no data.
    unsigned int length = 1;
    data->read(&length);
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(tools->voiceSearchHead(data.get(), JobTools::SearchPos_ArpeggioPart, 0));
    data->read(&length);
    EXPECT_EQ(length, 0u);

    Owned target = create();
    tools->initTemporaryMultiModel(target.get(), StmcSrv::StateTyp_Void);
    tools->initTemporaryArpeggioModel(target.get());
    // Kept to show that reading the metronome writes to no other part's data: an index of 16
    // wrongly taken as 0 would change this part.
    const Bytes part0 = imageOf(*target->multi()->part(0));
    (void)data->seek(32, 0);
    // The searches above have moved the block's offset, so this read depends on the seek back to
    // 32.
    ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(target.get(), data.get(), 16),
              CMA::JOB::Result_Success);
    // The common still states 8 elements after the read, although only one was stored and loaded.
    // The reader must limit the count for its loop without changing the leaf.
    EXPECT_EQ(imageOf(target->metronome()->common), imageOf(click.common));
    EXPECT_EQ(imageOf(*target->metronome()->element(0)), imageOf(*click.element(0)));
    EXPECT_EQ(imageOf(*target->multi()->part(0)), part0);
}

} // namespace temporary_model_test
