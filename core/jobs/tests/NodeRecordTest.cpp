// Node records: their bytes, the search for a record in a multi or voice block, reading one record into a
// live node, passing over one while the live node is announced, and initialising one live node.
#include <gtest/gtest.h>

#include <set>

#include "JobsTestSupport.h"

namespace node_record_test
{

using namespace JobsTest;
using CMA::JobTools;

namespace
{

// Image sizes typed from the node layouts: each child padded to four bytes.
constexpr unsigned int multiPartImage = 4 + 8 + 60; // voice 3, EQ 7, param8 58
constexpr unsigned int audioInputPartImage = 8;     // param8 8
// Seven param8 bytes pad to 8 and the single two-byte param16 value pads to 4, so the image is 12
// bytes.
constexpr unsigned int arpeggioCommonImage = 8 + 4; // param8 7, param16 1
// Five param16 values take 10 bytes and pad to 12, and 37 param8 bytes pad to 40, so the image is
// 52 bytes.
constexpr unsigned int arpeggioPartImage = 12 + 40; // param16 5, param8 37

// Reads a big-endian word, high byte first. The offset counts from the start of the whole buffer,
// so the payload's first word is at 32, not 0. There is no bounds check; the caller must know that
// four bytes are there.
unsigned int wordAt(const ContSrv::Data& data, unsigned int offset)
{
    const unsigned char* b = data.getBuffer() + offset;
    return (static_cast<unsigned int>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

// The arpeggio records that close a performance block: 4 + 12 for the common record and 4 * (4 +
// 52) for the four parts, 240 bytes in all. Each leading 4 is a record's length word.
constexpr unsigned int arpeggioTail = 4 + arpeggioCommonImage + 4 * (4 + arpeggioPartImage);

} // namespace

class NodeRecordTest : public ToolBoxTest
{
protected:
    // Puts the multi, the arpeggio and voice 2 at their initial values, so the records written
    // from them start from a known state. A test that uses another voice has to initialise it
    // itself.
    NodeRecordTest()
    {
        core.multi()->initialize(true);
        core.arpeggio()->initialize(false, true, true);
        voice(2).initialize(0, true);
    }

    // A performance block (four parts) written node by node from the tool box's models.
    std::unique_ptr<ContSrv::Data> performanceBlock()
    {
        // The order of the writes below is the block's layout, because each call appends at the
        // current offset. The search results in the table depend on it, so a moved or added record
        // changes the expected distances.
        auto data = newBlock();
        ContSrv::Data* d = data.get();
        tools->serializeDataFromMultiCommonNode(d);
        tools->serializeDataFromMultiReverbNode(d);
        tools->serializeDataFromMultiChorusNode(d);
        tools->serializeDataFormMultiInsertionNode(d);
        tools->serializeDataFromMultiMasterEqNode(d);
        tools->serializeDataFromMultiMasterEffectNode(d);
        // The count word stands between the effect records and the part records and has no length
        // word of its own. It must match the loop below, as it tells a search how many part
        // records follow.
        d->write(4u);
        for (unsigned short p = 0; p < 4; ++p)
            tools->serializeDataFromMultiPartNode(d, p);
        tools->serializeDataFromMultiAudioInputPartNode(d, 0);
        tools->serializeDataFromMultiAudioInputPartNode(d, 1);
        // No count word precedes the arpeggio parts here, yet a search for arpeggio part 4 is
        // expected to fail just like one for part 4 itself.
        tools->serializeDataFromArpeggioCommonNode(d);
        for (unsigned short p = 0; p < 4; ++p)
            tools->serializeDataFromArpeggioPartNode(d, p);
        return data;
    }
};

// One search in the performance block and where it must leave the offset. Distances are measured
// back from the end, so a row depends on what follows its record and not on the sizes of the
// effect records before it.
struct SearchRow
{
    const char* name;
    JobTools::SearchPos position;
    unsigned short index;
    bool found;
    // Bytes from the found record to the end of the block (0: not found, the offset is at the end).
    unsigned int toEnd;
};

class PerformanceSearch : public NodeRecordTest, public ::testing::WithParamInterface<SearchRow>
{
};

TEST_F(NodeRecordTest, ARecordIsItsImageLengthThenTheImageWithNoPaddingAfterIt)
{
    auto data = newBlock();
    tools->serializeDataFromMultiPartNode(data.get(), 5);
    // The record length reported after a write is the image alone, 72 bytes here. The length word
    // comes on top, which is why the payload is 76 bytes.
    EXPECT_EQ(tools->getRecordLength(), multiPartImage);
    ASSERT_EQ(data->payloadSize(), 4 + multiPartImage);
    EXPECT_EQ(wordAt(*data, 32), multiPartImage);
    const Bytes image = imageOf(*multi().part(5));
    EXPECT_EQ(Bytes(data->payloadBytes() + 4, data->payloadBytes() + 4 + multiPartImage), image);

    // The part's program sits in its "voice" array, three bytes and one pad byte, first in the image.
    set8(multi().part(5)->voice, 2, 77);
    auto again = newBlock();
    tools->serializeDataFromMultiPartNode(again.get(), 5);
    // Index 4 skips the length word, and 2 is the third byte of the voice array at the start of
    // the image.
    EXPECT_EQ(again->payloadBytes()[4 + 2], 77);
}

TEST_P(PerformanceSearch, StandsAtTheRecordOrWalksTheWholeBlock)
{
    auto data = performanceBlock();
    (void)data->seek(0, 2);
    // The seek has moved the offset to the end of the block, so this is the mark that distances
    // are taken from. A failed search also stops there and gives 0. The fourth part, for example,
    // gives 4 + 72 + 2 * 12 + 240 = 340.
    const unsigned int end = data->getOffset();
    const SearchRow& row = GetParam();
    EXPECT_EQ(tools->multiSearchHead(data.get(), row.position, row.index), row.found);
    EXPECT_EQ(end - data->getOffset(), row.toEnd);
}

INSTANTIATE_TEST_SUITE_P(
    NodeRecord, PerformanceSearch,
    ::testing::Values(SearchRow{"LastArpeggioPart", JobTools::SearchPos_ArpeggioPart, 3, true,
                                4 + arpeggioPartImage},
                      SearchRow{"ArpeggioPartPastTheCount", JobTools::SearchPos_ArpeggioPart, 4, false, 0},
                      SearchRow{"SecondAudioInputPart", JobTools::SearchPos_AudioInputPart, 1, true,
                                4 + audioInputPartImage + arpeggioTail},
                      SearchRow{"ThirdAudioInputPart", JobTools::SearchPos_AudioInputPart, 2, false, 0},
                      SearchRow{"FourthPart", JobTools::SearchPos_Part, 3, true,
                                4 + multiPartImage + 2 * (4 + audioInputPartImage) + arpeggioTail},
                      SearchRow{"FifthPart", JobTools::SearchPos_Part, 4, false, 0},
                      SearchRow{"ArpeggioCommon", JobTools::SearchPos_ArpeggioCommon, 0, true, arpeggioTail},
                      SearchRow{"ElementIsNotInAMultiBlock", JobTools::SearchPos_Element, 0, false, 0},
                      SearchRow{"PartEqIsNotInAMultiBlock", JobTools::SearchPos_PartEq, 0, false, 0}),
    [](const ::testing::TestParamInfo<SearchRow>& info) { return std::string(info.param.name); });

TEST_F(NodeRecordTest, TheCommonRecordStandsAtThePayloadStartWhereverTheOffsetWas)
{
    auto data = performanceBlock();
    // Writing the block left the offset at its end, so finding the first record shows that the
    // search goes back to the payload start by itself.
    EXPECT_TRUE(tools->multiSearchHead(data.get(), JobTools::SearchPos_Common, 0));
    EXPECT_EQ(data->getOffset(), 32u);
}

TEST_F(NodeRecordTest, AVoiceWithoutElementsHasItsPartEqRightAfterTheCountWord)
{
    // The element count written further down comes from this leaf, so it has to be cleared before
    // the block is built.
    set8(voice(2).common.param8, 22, 0); // "Number of Element"
    auto data = newBlock();
    ContSrv::Data* d = data.get();
    tools->serializeDataFromVoiceCommonNode(d, 2);
    tools->serializeDataFromVoiceInsertionNode(d, 2);
    tools->serializeDataFromMultiReverbNode(d);
    tools->serializeDataFromMultiChorusNode(d);
    tools->serializeDataFromVoiceElementSum(d, 2);
    // Taken right after the count word. With a count of 0 the next record is the part EQ, so this
    // is also where the search for it has to stop.
    const unsigned int afterCount = d->getOffset();
    EXPECT_EQ(wordAt(*d, afterCount - 4), 0u);
    tools->serializeDataFromMultiPartEqNode(d, 2);
    tools->serializeDataFromArpeggioCommonNode(d);
    // Marks the start of the record, its length word included, because a successful search stands
    // before the length word and not at the image.
    const unsigned int arpeggioPart = d->getOffset();
    tools->serializeDataFromArpeggioPartNode(d, 2);
    tools->serializeDataFromVoiceAuditionNode(d, 2);
    const unsigned int end = d->getOffset();

    // The failed search runs to the end of the block, and the next one still finds a record
    // further back, so consecutive searches need no seek between them.
    EXPECT_FALSE(tools->voiceSearchHead(d, JobTools::SearchPos_Element, 0));
    EXPECT_EQ(d->getOffset(), end);
    EXPECT_TRUE(tools->voiceSearchHead(d, JobTools::SearchPos_PartEq, 0));
    EXPECT_EQ(d->getOffset(), afterCount);
    // A voice block has one arpeggio part, whatever the index.
    EXPECT_TRUE(tools->voiceSearchHead(d, JobTools::SearchPos_ArpeggioPart, 5));
    EXPECT_EQ(d->getOffset(), arpeggioPart);
    EXPECT_FALSE(tools->voiceSearchHead(d, JobTools::SearchPos_MasterEq, 0));
    EXPECT_EQ(d->getOffset(), end);
}

TEST_F(NodeRecordTest, ASearchStopsWithoutReadingPastARecordThatRunsOffTheBlock)
{
    auto data = performanceBlock();
    // The last arpeggio part record loses its last byte.
    data->resizePayload(data->payloadSize() - 1);
    // The start of the last record in absolute terms: 32 bytes before the payload, the payload
    // size with the removed byte added back, less the record's 4 + 52 bytes.
    const unsigned int lastRecord = 32 + data->payloadSize() + 1 - (4 + arpeggioPartImage);
    // The length word still says 52 but 51 bytes remain. The offset stays at the damaged record,
    // unlike a search for something absent, which ends at the end of the block.
    EXPECT_FALSE(tools->multiSearchHead(data.get(), JobTools::SearchPos_ArpeggioPart, 3));
    EXPECT_EQ(data->getOffset(), lastRecord);
    EXPECT_TRUE(tools->multiSearchHead(data.get(), JobTools::SearchPos_ArpeggioPart, 2));
}

TEST_F(NodeRecordTest, AReverbReadBackKeepsItsStoredParametersOverItsStoredType)
{
    CMA::ReverbNode& reverb = multi().reverb;
    // A different type with a parameter off its template value.
    reverb.param16.currentElement = CMA::EffectLeaf_Type;
    (void)reverb.param16.set(static_cast<unsigned short>(reverb.param16.getSpec().initial(2) + 1),
                             CMA::EffectLeaf_Type, false);
    // Read after the type was changed and stored back one higher, so the record holds a value that
    // setting the type alone would not produce.
    unsigned short first = 0;
    (void)reverb.param16.get(first, CMA::EffectLeaf_FirstParameter, false);
    (void)reverb.param16.set(static_cast<unsigned short>(first + 1), CMA::EffectLeaf_FirstParameter, false);
    const Bytes stored = imageOf(reverb);

    auto data = newBlock();
    tools->serializeDataFromMultiReverbNode(data.get());
    reverb.initialize(true);
    // Guards the test: if the initialised node already equalled the stored image, the read below
    // could do nothing and still pass.
    ASSERT_NE(imageOf(reverb), stored);
    (void)data->seek(32, 0);
    EXPECT_EQ(tools->deserializeDataToMultiReverbNode(data.get(), 0), CMA::JOB::Result_Success);
    EXPECT_EQ(imageOf(reverb), stored);
    // The switch must be on once the read is over. The image comparison above shows that the
    // stored parameters were not replaced by the type's own values on the way.
    EXPECT_TRUE(reverb.spec.isInitAtChangeType());
}

TEST_F(NodeRecordTest, ARecordCutShortIsRefusedAndLeavesTheNodeAndTheOffset)
{
    auto data = newBlock();
    tools->serializeDataFromMultiMasterEqNode(data.get());
    // Changed after the record was written, so the block and the live node differ. Even a partial
    // copy from the shortened record would then show up in the image.
    set8(multi().masterEq.param8, 3, 99);
    const Bytes before = imageOf(multi().masterEq);
    data->resizePayload(data->payloadSize() - 2);
    (void)data->seek(32, 0);
    EXPECT_EQ(tools->deserializeDataToMultiMasterEqNode(data.get()), CMA::JOB::Result_OpenContentsError);
    EXPECT_EQ(data->getOffset(), 32u);
    EXPECT_EQ(imageOf(multi().masterEq), before);

    // Even the length word may be cut.
    auto word = newBlock();
    // Two bytes are fewer than the four of a length word, so the refusal has to come before any
    // length is known.
    const unsigned char two[] = {0, 0};
    word->write(two, 2);
    (void)word->seek(32, 0);
    EXPECT_EQ(tools->deserializeDataToMultiPartNode(word.get(), 0), CMA::JOB::Result_OpenContentsError);
}

TEST_F(NodeRecordTest, SkippingTheReverbWithoutABlockAnnouncesTheUsedEffectLeavesAndBothLevels)
{
    CMA::ReverbNode& reverb = multi().reverb;
    set8(reverb.param8, 0, 90);
    set8(reverb.param8, 1, 70);
    listen(reverb.param16, "param16");
    listen(reverb.param8, "param8");
    const Bytes before = imageOf(reverb);

    // With no block there is no record to pass over, but the announcements are still expected.
    // They carry the live node's values, which the two levels set above make recognisable.
    EXPECT_EQ(tools->skipDataToMultiReverbNode(nullptr, 3), CMA::JOB::Result_Success);

    std::set<unsigned short> used;
    for (unsigned short i = 0; i <= 20; ++i)
    {
        if (reverb.spec.isEnableUpdate(i))
            used.insert(i);
    }
    // If all 21 leaves from 0 to 20 were in use, the comparison below would hold even without a
    // filter, so such a reverb type must fail here.
    ASSERT_LT(used.size(), 21u) << "this reverb type leaves no slot unused; the filter is not shown";
    std::set<unsigned short> announced;
    for (const Heard& h : heardOf("param16"))
    {
        unsigned short value = 0;
        (void)reverb.param16.get(value, h.index, false);
        EXPECT_EQ(h.value, value) << "leaf " << h.index;
        announced.insert(h.index);
    }
    // Both sides are sets, so this proves which leaves were announced but not their order or how
    // often each one was.
    EXPECT_EQ(announced, used);
    EXPECT_EQ(heardOf("param8"), (std::vector<Heard>{{"param8", 0, 90, 38, 0}, {"param8", 1, 70, 38, 0}}));
    EXPECT_EQ(imageOf(reverb), before);
    EXPECT_TRUE(reverb.spec.isInitAtChangeType());
}

TEST_F(NodeRecordTest, SkippingWithABlockPassesOverExactlyOneRecord)
{
    auto data = newBlock();
    tools->serializeDataFromMultiChorusNode(data.get());
    // Has to be worked out before the reverb is written, because the reported length belongs to
    // the latest record. It adds the 32 bytes before the payload, the length word and the chorus
    // image.
    const unsigned int second = 32 + 4 + tools->getRecordLength();
    tools->serializeDataFromMultiReverbNode(data.get());
    (void)data->seek(32, 0);
    // Makes the live chorus differ from the record, so a skip that read the record into the node
    // would change the image.
    set8(multi().chorus.param8, 0, 11);
    const Bytes live = imageOf(multi().chorus);
    EXPECT_EQ(tools->skipDataToMultiChorusNode(data.get(), 0), CMA::JOB::Result_Success);
    EXPECT_EQ(data->getOffset(), second);
    EXPECT_EQ(imageOf(multi().chorus), live);
}

TEST_F(NodeRecordTest, AnElementInitialisedWithoutItsWaveKeepsTheWaveAndResetsTheRest)
{
    CMA::VoiceParameterModel::ElementNode& element = *voice(2).element(1);
    CMA::VoiceParameterModel::ElementNode& fresh = *voice(3).element(1);
    // The fixture initialises voice 2 but not this one. Its element serves as the reference for
    // what a reset element looks like.
    voice(3).initialize(0, true);
    const Bytes initial = imageOf(fresh);

    // "Wave Select" has one value in this model; the wave number shows the rule.
    const unsigned char waveSelect = get8(element.param8, 1);
    element.param16.currentElement = 0;
    (void)element.param16.set(321, 0, false);
    // Moves an unrelated leaf off its initial value, so the reset has something to undo.
    set8(element.param8, 20, static_cast<unsigned char>(get8(element.param8, 20) + 1));

    tools->initializeDataToVoiceElementNode(2, 1, false);
    EXPECT_EQ(get8(element.param8, 1), waveSelect);
    unsigned short wave = 0;
    (void)element.param16.get(wave, 0, false);
    EXPECT_EQ(wave, 321);
    // Everything else is as in a freshly initialised voice.
    set8(fresh.param8, 1, waveSelect);
    // The reference gets the same wave number as the edited element. The two whole images can then
    // be compared, instead of leaving the wave bytes out.
    fresh.param16.currentElement = 0;
    (void)fresh.param16.set(321, 0, false);
    EXPECT_EQ(imageOf(element), imageOf(fresh));

    tools->initializeDataToVoiceElementNode(2, 1, true);
    voice(3).initialize(0, true);
    // Compared with the image taken before the reference received wave 321, so this shows that the
    // wave is now reset as well.
    EXPECT_EQ(imageOf(element), initial);
    EXPECT_TRUE(element.param8.isCorrectType());
}

} // namespace node_record_test
