// The voice record: what an escape writes, what a recall takes and refuses, the stored or initial record,
// and the waveform reflect of the voice jobs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JobsTestSupport.h"
#include "cma/MultiModel.h"
#include "cma/WaveParameterModel.h"
#include "jobs/VoiceJobs.h"

namespace voice_record_test
{

using namespace JobsTest;

namespace
{

constexpr unsigned int OpenContentsError = 0x80110000;
constexpr unsigned int Success = 0x00100001;

// Reads a record's words and images back, most significant byte first.
struct Reader
{
    // A reference, so the bytes must outlive the reader. Brace initialisation of this aggregate
    // extends the life of a temporary such as payloadOf(*grown); adding a constructor would end
    // that.
    const Bytes& bytes;
    // May be given as the second initialiser to start in the middle of a record.
    std::size_t at = 0;

    // Shifts in four bytes, so 00 00 00 08 gives 8. at() throws past the end, so a record that is
    // too short fails the test instead of reading foreign memory.
    unsigned int word()
    {
        unsigned int value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | bytes.at(at++);
        return value;
    }
    // A block is a length word and that many bytes. With length 3 at offset 0 the image is bytes 4
    // to 6 and the next read starts at 7. The length must lie within the record, because the range
    // itself is not checked.
    Bytes block()
    {
        const unsigned int length = word();
        Bytes image(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        at += length;
        return image;
    }
};

// The reverse of Reader::word(), used to build damaged records: 74 becomes 00 00 00 4A.
Bytes word(unsigned int value)
{
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

} // namespace

class VoiceRecord : public ToolBoxTest
{
protected:
    // Part 0 gets a named normal voice with changes in its common set, an element and the
    // audition, so a copy of it can be told from an initial voice. The base fixture is complete
    // before job is made, so tools can be used here.
    VoiceRecord() : job(std::make_unique<CMA::VoiceReflect>(tools.get()))
    {
        voice(0).initialize(0, true);
        (void)voice(0).common.name.setText("Glass Keys", false);
        set8(voice(0).common.param8, 3, 77);
        set8(voice(0).element(1)->param8, 2, 5);
        set8(voice(0).audition.param8, 0, 1);
    }

    // Each call takes a new block. An escape may leave bytes of the block as they were, and a
    // reused one would carry old content into the result.
    Bytes escaped(unsigned short part)
    {
        auto block = newBlock();
        job->escapeVoiceData(block.get(), part);
        return payloadOf(*block);
    }

    std::unique_ptr<ContSrv::Data> blockFrom(const Bytes& bytes)
    {
        auto block = newBlock();
        // An empty vector may give a null data(), so nothing is written for it and the block stays
        // empty.
        if (!bytes.empty())
            (void)block->write(bytes.data(), static_cast<unsigned int>(bytes.size()));
        (void)block->seekPayload(0);
        return block;
    }

    // Everything a recall into part 3 could write.
    std::vector<Bytes> part3Images()
    {
        std::vector<Bytes> out{imageOf(voice(3)),          imageOf(multi().reverb),
                               imageOf(multi().chorus),    imageOf(multi().part(3)->eq),
                               imageOf(arpeggio().common), imageOf(arpeggio().part(3))};
        return out;
    }

    // The content server and a job over the tool box made for it.
    void serve()
    {
        startContentServer();
        // startContentServer() comes with a new tool box, and the job made in the constructor
        // still points to the former one, so it is replaced. A reference to *job has to be taken
        // after this call.
        job = std::make_unique<CMA::VoiceReflect>(tools.get());
    }

    std::unique_ptr<CMA::VoiceReflect> job;
};

// The reads follow the order of the record: common, insertion, reverb, chorus, the element count,
// the elements, part EQ, arpeggio common, arpeggio part and audition. All are length-prefixed
// blocks except the count, which is a bare word.
TEST_F(VoiceRecord, AnEscapeInVoiceWritesEveryBlockWhole)
{
    const Bytes record = escaped(0);
    Reader r{record};
    EXPECT_EQ(r.block(), imageOf(voice(0).common));
    EXPECT_EQ(r.block(), imageOf(voice(0).insertion));
    EXPECT_EQ(r.block(), imageOf(multi().reverb));
    EXPECT_EQ(r.block(), imageOf(multi().chorus));
    ASSERT_EQ(r.word(), 8u);
    for (unsigned short e = 0; e < 8; ++e)
        EXPECT_EQ(r.block(), imageOf(*voice(0).element(e))) << "element " << e;
    EXPECT_EQ(r.block(), imageOf(multi().part(0)->eq));
    EXPECT_EQ(r.block(), imageOf(arpeggio().common));
    EXPECT_EQ(r.block(), imageOf(arpeggio().part(0)));
    EXPECT_EQ(r.block(), imageOf(voice(0).audition));
    // The reader has to end exactly at the end, so nothing may follow the audition.
    EXPECT_EQ(r.at, record.size());
}

// In the multi state reverb, chorus, part EQ and arpeggio common get their length words but no
// bodies. The layout stays the same, and the body bytes are whatever the block held before.
TEST_F(VoiceRecord, AnEscapeInMultiKeepsTheBytesOfTheLengthOnlyBlocksAndZeroFillsNewGround)
{
    general.changeState(StmcSrv::StateTyp_GeneralMulti);
    const unsigned int reverbSize = static_cast<unsigned int>(imageOf(multi().reverb).size());

    auto grown = newBlock();
    job->escapeVoiceData(grown.get(), 0);
    Reader fresh{payloadOf(*grown)};
    (void)fresh.block();
    (void)fresh.block();
    // Read as a word and not as a block, so that the reader stops at the first body byte for the
    // loop below.
    ASSERT_EQ(fresh.word(), reverbSize);
    for (unsigned int i = 0; i < reverbSize; ++i)
        ASSERT_EQ(fresh.bytes[fresh.at + i], 0) << "byte " << i;

    // The fill makes skipped bytes visible: a body the escape steps over still reads 0xAB. The
    // block has to be long enough to cover the skipped bodies, or new zero bytes would appear
    // there.
    const Bytes old(6000, 0xAB);
    auto kept = blockFrom(old);
    job->escapeVoiceData(kept.get(), 0);
    Reader r{payloadOf(*kept)};
    EXPECT_EQ(r.block(), imageOf(voice(0).common));
    EXPECT_EQ(r.block(), imageOf(voice(0).insertion));
    EXPECT_EQ(r.block(), Bytes(reverbSize, 0xAB)) << "reverb is a length only";
    EXPECT_EQ(r.block(), Bytes(imageOf(multi().chorus).size(), 0xAB)) << "chorus is a length only";
    ASSERT_EQ(r.word(), 8u);
    for (unsigned short e = 0; e < 8; ++e)
        (void)r.block();
    EXPECT_EQ(r.block(), Bytes(imageOf(multi().part(0)->eq).size(), 0xAB)) << "part EQ is a length only";
    EXPECT_EQ(r.block(), Bytes(imageOf(arpeggio().common).size(), 0xAB))
        << "arpeggio common is a length only";
    // The arpeggio part and the audition are written in full in this state too.
    EXPECT_EQ(r.block(), imageOf(arpeggio().part(0)));
    EXPECT_EQ(r.block(), imageOf(voice(0).audition));
}

TEST_F(VoiceRecord, ARecallIntoAnotherPartGivesTheSameVoice)
{
    const Bytes record = escaped(0);
    // Part 3 starts as a drum voice, so the recall has to change the type and not just overwrite
    // values.
    voice(3).initialize(1, true);
    auto block = blockFrom(record);
    ASSERT_EQ(job->recallVoiceData(block.get(), 3), Success);
    EXPECT_EQ(imageOf(voice(3).common), imageOf(voice(0).common));
    EXPECT_EQ(imageOf(voice(3).insertion), imageOf(voice(0).insertion));
    for (unsigned short e = 0; e < 8; ++e)
        EXPECT_EQ(imageOf(*voice(3).element(e)), imageOf(*voice(0).element(e))) << "element " << e;
    EXPECT_EQ(imageOf(voice(3).audition), imageOf(voice(0).audition));
    // After a good recall the block stands behind the last byte it read, which here is the end of
    // the record.
    EXPECT_EQ(block->payloadOffset(), record.size());
}

TEST_F(VoiceRecord, ARecordWithoutItsAuditionResetsTheAudition)
{
    Bytes record = escaped(0);
    // The audition is the last block, so its 4 length bytes and its image are cut off together.
    // What remains is a whole record that ends after the arpeggio part.
    record.resize(record.size() - 4 - imageOf(voice(0).audition).size());
    voice(3).initialize(0, true);
    // The initial image is kept before the leaf is changed, so the last check tells a reset from
    // an audition that was left alone.
    const Bytes initialAudition = imageOf(voice(3).audition);
    set8(voice(3).audition.param8, 0, 1);

    auto block = blockFrom(record);
    ASSERT_EQ(job->recallVoiceData(block.get(), 3), Success);
    EXPECT_EQ(imageOf(voice(3).common), imageOf(voice(0).common));
    EXPECT_EQ(imageOf(voice(3).audition), initialAudition);
}

TEST_F(VoiceRecord, ARecordWithoutElementsStillStoresTheVoice)
{
    // Leaf 22 is the element count, so the escape writes the count 0 and no element blocks.
    set8(voice(0).common.param8, 22, 0);
    const Bytes record = escaped(0);
    // Starts the reader at the count word by stepping over four blocks, each 4 length bytes and
    // its image.
    Reader count{record, 4 + imageOf(voice(0).common).size() + 4 + imageOf(voice(0).insertion).size() + 4 +
                             imageOf(multi().reverb).size() + 4 + imageOf(multi().chorus).size()};
    EXPECT_EQ(count.word(), 0u);
    voice(3).initialize(0, true);
    // A record without elements has nothing for element 0, so this 9 has to survive the recall.
    set8(voice(3).element(0)->param8, 2, 9);
    const Bytes element0 = imageOf(*voice(3).element(0));
    bridge.clear();

    auto block = blockFrom(record);
    ASSERT_EQ(job->recallVoiceData(block.get(), 3), Success);
    EXPECT_EQ(imageOf(*voice(3).element(0)), element0);
    bool stored = false;
    // Other records may be sent as well, so it is enough that one of them has this command.
    for (const CoreTest::TgRecord& tg : bridge.tg)
        stored = stored || tg.command == 0x01000000;
    EXPECT_TRUE(stored) << "the voice goes to the tone generator";
}

struct DamageRow
{
    const char* name;
    // A plain function pointer, which a lambda converts to only without captures. The image sizes
    // are known only from the live model, so they are passed in when the test runs.
    Bytes (*damage)(const Bytes& record, std::size_t commonSize, std::size_t elementSize);
};

class DamagedRecord : public VoiceRecord, public ::testing::WithParamInterface<DamageRow>
{
};

// Each row is a good record with one fault. The recall has to find it before its first write,
// which is why the shared effect and arpeggio blocks are compared along with part 3.
TEST_P(DamagedRecord, IsRefusedBeforeAnythingIsWritten)
{
    const Bytes good = escaped(0);
    const Bytes bad =
        GetParam().damage(good, imageOf(voice(0).common).size(), imageOf(*voice(0).element(0)).size());
    voice(3).initialize(1, true);
    const std::vector<Bytes> before = part3Images();
    // A block of exactly the damaged bytes: a read past them is a read past the buffer's payload.
    auto block =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, static_cast<unsigned int>(bad.size()));
    if (!bad.empty())
        (void)block->write(bad.data(), static_cast<unsigned int>(bad.size()));
    (void)block->seekPayload(0);

    EXPECT_EQ(job->recallVoiceData(block.get(), 3), OpenContentsError);
    EXPECT_EQ(part3Images(), before);
    // A refused recall leaves the block where the caller had set it, at offset 0.
    EXPECT_EQ(block->payloadOffset(), 0u);
}

// A length beyond the record is clamped, so the result is then the whole record.
Bytes cutTo(const Bytes& record, std::size_t n)
{
    return Bytes(record.begin(), record.begin() + static_cast<long>(std::min(n, record.size())));
}

// The offset of the element count word in a record.
std::size_t countAt(const Bytes& record)
{
    // The four blocks before the count are common, insertion, reverb and chorus.
    Reader r{record};
    for (int i = 0; i < 4; ++i)
        (void)r.block();
    return r.at;
}

// The cuts follow the layout. countAt + 3 leaves three of the four count bytes, and countAt + 4 +
// 8 * (4 + e) - 1 ends one byte short of the eighth element, where e is the size of an element
// image.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(DamageRow{"Empty", [](const Bytes&, std::size_t, std::size_t) { return Bytes{}; }},
                      DamageRow{"CutInTheFirstLengthWord",
                                [](const Bytes& r, std::size_t, std::size_t) { return cutTo(r, 2); }},
                      DamageRow{"CutInTheCommonImage",
                                [](const Bytes& r, std::size_t, std::size_t) { return cutTo(r, 10); }},
                      DamageRow{"CutInTheCountWord", [](const Bytes& r, std::size_t, std::size_t)
                                { return cutTo(r, countAt(r) + 3); }},
                      DamageRow{"CutInTheLastElement", [](const Bytes& r, std::size_t, std::size_t e)
                                { return cutTo(r, countAt(r) + 4 + 8 * (4 + e) - 1); }},
                      DamageRow{"EndingBeforeTheArpeggioPart",
                                [](const Bytes& r, std::size_t, std::size_t)
                                {
                                    // Steps over four blocks, the count, eight elements, the part
                                    // EQ and arpeggio common. The cut falls cleanly between two
                                    // blocks, yet it is refused: of the closing blocks only the
                                    // audition may be absent.
                                    Reader reader{r};
                                    for (int i = 0; i < 4; ++i)
                                        (void)reader.block();
                                    (void)reader.word();
                                    for (int i = 0; i < 8 + 2; ++i)
                                        (void)reader.block();
                                    return cutTo(r, reader.at);
                                }},
                      DamageRow{"CommonLongerThanItsNode",
                                [](const Bytes& r, std::size_t c, std::size_t)
                                {
                                    // The length word and the body agree, both 4 bytes longer than
                                    // the node, so the record can be walked to its end. The
                                    // mismatch with the model is the one thing wrong.
                                    Bytes out = word(static_cast<unsigned int>(c + 4));
                                    out.insert(out.end(), r.begin() + 4,
                                               r.begin() + 4 + static_cast<long>(c));
                                    out.insert(out.end(), {1, 2, 3, 4});
                                    out.insert(out.end(), r.begin() + 4 + static_cast<long>(c), r.end());
                                    return out;
                                }},
                      DamageRow{"CommonShorterThanItsNode",
                                [](const Bytes& r, std::size_t c, std::size_t)
                                {
                                    // The opposite case: the length is c - 1 and the last byte of
                                    // the image is left out. For c = 10 that copies bytes 4 to 12
                                    // and goes on at 14.
                                    Bytes out = word(static_cast<unsigned int>(c - 1));
                                    out.insert(out.end(), r.begin() + 4,
                                               r.begin() + 3 + static_cast<long>(c));
                                    out.insert(out.end(), r.begin() + 4 + static_cast<long>(c), r.end());
                                    return out;
                                }},
                      DamageRow{"CountBeyondTheModelsElements",
                                [](const Bytes& r, std::size_t, std::size_t e)
                                {
                                    const std::size_t at = countAt(r);
                                    Bytes out(r.begin(), r.begin() + static_cast<long>(at));
                                    // Takes the first element with its own length word, 4 + e
                                    // bytes directly after the count.
                                    const Bytes element(r.begin() + static_cast<long>(at + 4),
                                                        r.begin() + static_cast<long>(at + 4 + 4 + e));
                                    // One more than the 73 elements of a drum voice. The block is
                                    // repeated 74 times to match, so the record is complete and
                                    // the count alone is too large.
                                    const Bytes count = word(74);
                                    out.insert(out.end(), count.begin(), count.end());
                                    for (int i = 0; i < 74; ++i)
                                        out.insert(out.end(), element.begin(), element.end());
                                    // Skips the count and the eight original elements, so the
                                    // blocks after them follow the 74 copies.
                                    out.insert(out.end(), r.begin() + static_cast<long>(at + 4 + 8 * (4 + e)),
                                               r.end());
                                    return out;
                                }},
                      DamageRow{"CountPromisingMoreElementsThanFollow",
                                [](const Bytes& r, std::size_t, std::size_t)
                                {
                                    Bytes out = r;
                                    // The count is overwritten in place, so the size stays the
                                    // same. Eight elements follow a count of 9, and the part EQ
                                    // block falls where the ninth should be.
                                    const Bytes count = word(9);
                                    std::copy(count.begin(), count.end(),
                                              out.begin() + static_cast<long>(countAt(r)));
                                    return out;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the stored or initial record ---

TEST_F(VoiceRecord, AnUnstoredDrumVoiceIsTheInitialDrumVoiceOnlyWhenAskedFor)
{
    serve();
    CMA::VoiceReflect& withServer = *job;
    auto out = newBlock();
    // Shows whether a refused request touches the caller's block: the three bytes must still be
    // its whole payload.
    const Bytes marker{1, 2, 3};
    (void)out->write(marker.data(), 3);

    EXPECT_EQ(withServer.getVoiceData(0x3F2805, *out, false), OpenContentsError);
    EXPECT_EQ(payloadOf(*out), marker);

    // The same content with the last argument true gives the initial record. It replaces the
    // marker, and the block is left at offset 0, ready to be read.
    ASSERT_EQ(withServer.getVoiceData(0x3F2805, *out, true), Success);
    EXPECT_EQ(out->payloadOffset(), 0u);
    Reader r{payloadOf(*out)};
    const Bytes common = r.block();
    // A separate model supplies the expected initial drum voice, so the live parts are not
    // disturbed.
    CMA::TemporaryCoreModel scratch(&manager, CMA::editorCoreModelSpec);
    CMA::VoiceParameterModel& drum = *scratch.voice(0);
    drum.initialize(1, true);
    EXPECT_EQ(common, imageOf(drum.common));
    (void)r.block();
    (void)r.block();
    (void)r.block();
    // The three blocks skipped above are insertion, reverb and chorus, so the next word is the
    // element count of a drum voice.
    EXPECT_EQ(r.word(), 73u);
}

TEST_F(VoiceRecord, AStoredRecordIsGivenBackAsItIs)
{
    serve();
    CMA::VoiceReflect& withServer = *job;
    const Bytes record = escaped(0);
    ASSERT_EQ(tools->storeBlock(ContSrv::ContType_Voice, 0x3F0801, *blockFrom(record)), Success);
    auto out = newBlock();
    // false is enough here, since the record is stored and no initial voice is needed.
    ASSERT_EQ(withServer.getVoiceData(0x3F0801, *out, false), Success);
    EXPECT_EQ(payloadOf(*out), record);
}

TEST(VoiceTypeOfContent, DrumBanksAreTheThreeDrumBanks)
{
    for (const unsigned int content : {0x7F0000u, 0x3F2000u, 0x3F2805u})
        EXPECT_EQ(CMA::VoiceRecallBase::traceVoiceType(content), 1) << std::hex << content;
    // Both bank bytes count: 0x7F0000 is a drum bank but 0x7F0100 is not, and 0x3F2000 is one but
    // 0x3F0800 is not.
    for (const unsigned int content : {0x000005u, 0x3F0800u, 0x3F3C00u, 0x7F0100u})
        EXPECT_EQ(CMA::VoiceRecallBase::traceVoiceType(content), 0) << std::hex << content;
}

// --- waveforms ---

TEST_F(VoiceRecord, AGoneUserWaveformOnDrumKey72LosesItsKeybanks)
{
    serve();
    CMA::UserWaveformReload reload(tools.get());
    voice(0).initialize(1, true);
    // Key 72 is the last of the 73 elements, so the test fails if the reload stops one key early.
    CMA::VoiceParameterModel::ElementNode& key72 = *voice(0).element(72);
    // The element tables let no edit select a user waveform: the key is staged in memory, as a load leaves
    // it.
    *static_cast<unsigned char*>(key72.param8.getMemory(1)) = 1;
    key72.param16.currentElement = 0;
    (void)key72.param16.set(100, 0, false);
    CMA::WaveParameterModel& wave = *core.waveform();
    // Leaf 0 is the number of keybanks. It is staged as 5, so the 0 expected at the end has to
    // come from the reload.
    ModelSrv::ModelParameters<unsigned short>& counts = wave.element(0, 0)->common.param16;
    counts.currentElement = 0;
    (void)counts.set(5, 0, false);

    EXPECT_EQ(reload.execEvent(nullptr, nullptr), Success);
    // The reload points the wave model at the element it works on, and part 0, element 72 is where
    // it stays.
    EXPECT_EQ(wave.getCurrentPart(), 0);
    EXPECT_EQ(wave.getCurrentElement(), 72);
    // Starts at 1 so that a read that delivered nothing would not pass for a count of 0.
    unsigned short count = 1;
    (void)counts.get(count, 0, false);
    EXPECT_EQ(count, 0);
}

TEST_F(VoiceRecord, AWaveformEventReadsPartElementNumberAndKind)
{
    CMA::WaveformReflect reflect(tools.get());
    EXPECT_EQ(reflect.execEvent(nullptr, nullptr), 0x80110001u);
    // Holds only the part, 2 of the 7 bytes that the event reads, so it is refused as a wrong
    // argument and not as a missing record.
    CMA::JOB::ArgumentMemory cut;
    (void)cut.writeU16(0);
    cut.rewind();
    EXPECT_EQ(reflect.execEvent(&cut, nullptr), 0x80110002u);

    bridge.clear();
    // Three 16-bit values and a byte: part 2, element 1, waveform number 300 and kind 0, a preset.
    // The rewind puts the reading position back to the start after the writes.
    CMA::JOB::ArgumentMemory preset;
    (void)preset.writeU16(2);
    (void)preset.writeU16(1);
    (void)preset.writeU16(300);
    (void)preset.writeU8(0);
    preset.rewind();
    EXPECT_EQ(reflect.execEvent(&preset, nullptr), Success);
    ASSERT_EQ(bridge.tg.size(), 1u) << "the preset waveform's record";
}

TEST_F(VoiceRecord, AWaveformOfKindTwoDoesNothing)
{
    CMA::WaveParameterModel& wave = *core.waveform();
    listen(wave.element(0, 0)->common.param16, "wave");
    bridge.clear();
    // The direct call has another order than the event: number 3, kind 2, then part 0 and element
    // 1. For kind 2 neither the wave model nor the tone generator may hear anything.
    job->reflectWaveform(3, 2, 0, 1);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(bridge.tg.empty());
}

} // namespace voice_record_test
