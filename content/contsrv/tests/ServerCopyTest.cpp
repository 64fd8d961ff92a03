/*
 * Sends copy requests to a running server and checks the outcome in the reply, the model, the
 * catalogue files and the content files. For waveforms it also checks the wave memory, which the
 * test server keeps as byte vectors by wave id, together with a record of the chunks sent and ids
 * released. A test first calls start, then adds its contents, then copies; the helpers that reach
 * into the server depend on that order. Refused and failed copies are checked for leftovers as
 * closely as successful ones are for their results.
 */
#include "ServerOpsTestSupport.h"

#include <gtest/gtest.h>

namespace server_copy_test
{

using namespace ContSrv;
using namespace ContSrvOpsTest;

namespace
{

class ServerCopy : public OpsFixture
{
protected:
    // The request carries type, source number and destination number in that order, and the first
    // word of the reply is the result. An empty reply is turned into 0.
    std::uint32_t copy(std::uint32_t type, std::uint32_t source, std::uint32_t destination)
    {
        const auto reply = request(EvtTyp_CopyContent, Payload().u32(type).u32(source).u32(destination));
        return reply.empty() ? 0 : reply[0];
    }

    // A waveform whose keybanks' images sit in the test's wave memory under the given ids.
    std::string waveformBytes(std::uint32_t bytesPerChannel, unsigned char channels, unsigned int leftId,
                              unsigned int rightId)
    {
        WaveformData waveform;
        WaveformData::Keybank keybank;
        keybank.sampleBlockCount = channels;
        keybank.sampleLength = bytesPerChannel;
        keybank.waveStartAddressL = leftId;
        keybank.waveStartAddressR = rightId;
        // EXPECT is used here because ASSERT returns without a value and so cannot be used in a
        // function that returns a string.
        EXPECT_EQ(waveform.addKeybank(keybank), ContRes_Success);
        // Adding the id to the byte pattern makes the left and right images differ, so a copy that
        // swaps the channels would be noticed. Mono callers pass the same id twice, which fills
        // the one image twice with the same bytes.
        for (unsigned int id : {leftId, rightId})
        {
            auto& image = server->images[id];
            image.resize(bytesPerChannel);
            for (std::uint32_t i = 0; i < bytesPerChannel; ++i)
                image[i] = static_cast<unsigned char>(i * 7 + id);
        }
        return std::string(reinterpret_cast<const char*>(waveform.payloadBytes()), waveform.payloadSize());
    }

    std::string fileNameOf(_ContType type, std::uint32_t number)
    {
        // Contents are looked up by slot id, so the number is first translated into an id.
        _ContentInfo info;
        (void)server->getContentInformation(type, server->getContentId(type, number), info);
        return info.fileName;
    }
};

TEST_F(ServerCopy, MultiTemplateToAnEmptyNumberGetsItsOwnFileAndCatalogueEntry)
{
    start();
    addContent(ContType_MultiTemplate, 3, "Strings", "multi data");
    EXPECT_EQ(copy(ContType_MultiTemplate, 3, 7), ContRes_Success);
    // The file name is built from the destination number, 007, so the copy never shares a file
    // with its source.
    EXPECT_EQ(fileNameOf(ContType_MultiTemplate, 7), "007-Template.mlt");
    EXPECT_EQ(fileText(work() + "template/007-Template.mlt"), "multi data");
    EXPECT_EQ(fileText(work() + "template/" + fileNameOf(ContType_MultiTemplate, 3)), "multi data");
    EXPECT_EQ(catalogueNumbers(work() + "template.cfg"), (std::vector<std::uint32_t>{3, 7}));
}

TEST_F(ServerCopy, CopyOntoItsOwnNumberKeepsTheContent)
{
    start();
    const std::string path = addContent(ContType_Arpeggio, 2, "Mine", "arp bytes");
    EXPECT_EQ(copy(ContType_Arpeggio, 2, 2), ContRes_Success);
    EXPECT_TRUE(hasContent(ContType_Arpeggio, 2));
    EXPECT_EQ(fileText(path), "arp bytes");
    // Equal source and destination numbers do not skip the check for content: number 5 is empty
    // and is reported as such.
    EXPECT_EQ(copy(ContType_Arpeggio, 5, 5), ContSrv::ContRes_EmptyContent);
    EXPECT_EQ(copy(12, 1, 2), ContRes_DoNothing);
}

TEST_F(ServerCopy, StereoWaveformNeedsEvenRoundedMemoryAndMovesInChunks)
{
    start();
    addContent(ContType_Waveform, 1, "Piano", waveformBytes(10001, 2, 1, 2));
    // Each channel of 10001 bytes is rounded up to 10002, so the stereo pair needs 20004 bytes.
    // One byte less is refused before a chunk is sent or a record is made.
    server->unusedDimmSize = 20003;
    EXPECT_EQ(copy(ContType_Waveform, 1, 3), 0x80150003u);
    EXPECT_FALSE(hasContent(ContType_Waveform, 3));
    EXPECT_TRUE(server->chunks.empty());

    server->unusedDimmSize = 20004;
    EXPECT_EQ(copy(ContType_Waveform, 1, 3), ContRes_Success);
    // Rounding applies to the memory needed, not to the data moved: 4096 + 4096 + 1809 = 10001
    // bytes for each image, left first and then right.
    EXPECT_EQ(server->chunks, (std::vector<unsigned int>{4096, 4096, 1809, 4096, 4096, 1809}));
    ASSERT_TRUE(hasContent(ContType_Waveform, 3));
    EXPECT_EQ(server->images[100], server->images[1]);
    EXPECT_EQ(server->images[101], server->images[2]);
    // The copy's keybank names the new images.
    std::vector<unsigned char> bytes;
    ASSERT_EQ(FileLayer::standard().readFile(
                  (work() + "waveform/" + fileNameOf(ContType_Waveform, 3)).c_str(), bytes),
              ContRes_Success);
    // The buffer is sized from the file first, then overwritten with the file's bytes, so that the
    // keybank can be read back from what was really stored.
    WaveformData copied(OpenMode_ReadWrite, static_cast<unsigned int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), copied.payloadBytes());
    WaveformData::Keybank keybank;
    ASSERT_EQ(copied.getKeybank(keybank, 0), ContRes_Success);
    // The test server hands out new wave ids from 100. The stored copy must name these and not the
    // source's ids 1 and 2, or both waveforms would share one pair of images.
    EXPECT_EQ(keybank.waveStartAddressL, 100u);
    EXPECT_EQ(keybank.waveStartAddressR, 101u);
}

TEST_F(ServerCopy, FailedImageTransferTakesTheRecordOutAndGivesTheWaveIdsBack)
{
    start();
    addContent(ContType_Waveform, 1, "Piano", waveformBytes(5000, 2, 1, 2));
    // An image of 5000 bytes takes two chunks, 4096 and 904, so the third send is the first chunk
    // of the second image.
    server->failSendAfter = 2; // the first image moves, the second one fails
    EXPECT_EQ(copy(ContType_Waveform, 1, 4), ContRes_WmdWriteError);
    EXPECT_FALSE(hasContent(ContType_Waveform, 4));
    // Both ids were taken for the copy, so both are given back, including the one whose image had
    // already arrived.
    EXPECT_EQ(server->released, (std::vector<unsigned int>{100, 101}));
}

TEST_F(ServerCopy, SampleVoiceWithMoreWaveformsThanFreeNumbersCopiesNothing)
{
    Capacities capacities;
    capacities.waveforms = 6; // numbers 1 to 5
    start(capacities);
    std::vector<std::string> names;
    for (std::uint32_t number : {1u, 2u, 3u})
    {
        addContent(ContType_Waveform, number, "W", waveformBytes(16, 1, number, number));
        names.push_back(fileNameOf(ContType_Waveform, number));
    }
    const std::uint32_t sampleVoice = 0x3FC000; // pattern 0, sample voice 0
    addContent(ContType_Voice, sampleVoice, "Sample", "voice", names);
    ASSERT_TRUE(hasContent(ContType_Voice, sampleVoice));
    // Numbers 1 to 3 are in use, which leaves 4 and 5 for three waveforms. The shortage is found
    // before the first waveform is copied, so there is nothing to undo.
    EXPECT_EQ(copy(ContType_Voice, sampleVoice, 0x3FC001), 0x80150005u);
    EXPECT_FALSE(hasContent(ContType_Voice, 0x3FC001));
    EXPECT_FALSE(hasContent(ContType_Waveform, 4));
    EXPECT_FALSE(hasContent(ContType_Waveform, 5));
    EXPECT_TRUE(server->chunks.empty());
}

TEST_F(ServerCopy, SampleVoiceTakesItsWaveformsToTheLowestFreeNumbers)
{
    start();
    addContent(ContType_Waveform, 1, "W1", waveformBytes(16, 1, 1, 1));
    addContent(ContType_Waveform, 2, "W2", waveformBytes(16, 1, 2, 2));
    addContent(ContType_Waveform, 4, "W4", waveformBytes(16, 1, 4, 4));
    const std::vector<std::string> names = {fileNameOf(ContType_Waveform, 1),
                                            fileNameOf(ContType_Waveform, 2)};
    const std::uint32_t sampleVoice = 0x3FC000;
    addContent(ContType_Voice, sampleVoice, "Sample", "voice", names);
    EXPECT_EQ(copy(ContType_Voice, sampleVoice, 0x3FC001), ContRes_Success);
    ASSERT_TRUE(hasContent(ContType_Voice, 0x3FC001));
    // With 1, 2 and 4 taken, the free numbers are used in ascending order: waveform 1 goes to 3
    // and waveform 2 skips over 4 to 5.
    EXPECT_TRUE(hasContent(ContType_Waveform, 3));
    EXPECT_TRUE(hasContent(ContType_Waveform, 5));
    _ContentInfo info;
    ASSERT_EQ(
        server->getContentInformation(ContType_Voice, server->getContentId(ContType_Voice, 0x3FC001), info),
        ContRes_Success);
    EXPECT_EQ(info.relatedFiles,
              (std::vector<std::string>{fileNameOf(ContType_Waveform, 3), fileNameOf(ContType_Waveform, 5)}));
    // The new voice is named after the last waveform copied, number 5. The name handed over with
    // the exchanged numbers lacks the "272:" prefix.
    EXPECT_EQ(info.contentName, "272:Waveform 0005");
    EXPECT_EQ(server->exchangedNumbers, (std::map<unsigned int, unsigned int>{{1, 3}, {2, 5}}));
    EXPECT_EQ(server->exchangedName, "Waveform 0005");
}

} // namespace

namespace
{

TEST_F(ServerCopy, PatternCopyTakesItsFilesAndVoicesAndParksTheOverwrittenOne)
{
    start();
    const std::string source = addContent(ContType_Pattern, 1, "Two", "ptn two");
    // A pattern consists of three files with the same base name. The two companions are written by
    // hand, since addContent is given the .ptn data alone.
    File::setFile(detail::sibling(source, ".ptn", ".pch").c_str(), "pch two", 7);
    File::setFile(detail::sibling(source, ".ptn", ".pmt").c_str(), "pmt two", 7);
    addContent(ContType_Voice, 0x3FC180, "Mix two", "mix two");
    addContent(ContType_Pattern, 3, "Five", "ptn five");
    // The destination pattern has a voice at position 0x81, for which the source has no
    // counterpart. It must disappear with the overwritten pattern instead of being mixed into the
    // copied one.
    addContent(ContType_Voice, 0x3FC381, "Mix five", "mix five");

    EXPECT_EQ(copy(ContType_Pattern, 1, 3), ContRes_Success);
    const std::string destination = work() + "pattern/" + fileNameOf(ContType_Pattern, 3);
    EXPECT_EQ(fileText(destination), "ptn two");
    EXPECT_EQ(fileText(detail::sibling(destination, ".ptn", ".pch")), "pch two");
    EXPECT_EQ(fileText(detail::sibling(destination, ".ptn", ".pmt")), "pmt two");
    // Pattern voices lie 0x100 apart per pattern, so going from pattern 1 to pattern 3 turns
    // 0x3FC180 into 0x3FC380.
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC380));
    EXPECT_FALSE(hasContent(ContType_Voice, 0x3FC381));
    EXPECT_TRUE(hasContent(ContType_Voice, 0x3FC180));
    // The overwritten pattern and its voice are listed in the undo catalogues under their old
    // numbers.
    EXPECT_EQ(catalogueNumbers(work() + "pattern/undo/.config"), std::vector<std::uint32_t>{3});
    EXPECT_EQ(catalogueNumbers(work() + "voice/undo/.config"), std::vector<std::uint32_t>{0x3FC381});
    std::string name;
    ASSERT_EQ(server->getContentName(ContType_Pattern, 3, name), ContRes_Success);
    EXPECT_EQ(name, "Two");
}

} // namespace

} // namespace server_copy_test
