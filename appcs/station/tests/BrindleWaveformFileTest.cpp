#include "station/BrindleWaveformFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StationTestSupport.h"
#include "contsrv/ContainerServer.h"
#include "contsrv/Data.h"

namespace brindle_waveform_file_test
{

using namespace ContSrv;
using namespace StationTest;

namespace
{

std::string uniquePath(const char* tag)
{
    return uniqueRoot(tag) + "/WAVES.B6A";
}

unsigned int openBytes(const Bytes& bytes, std::unique_ptr<BrindleWaveformFile>& file)
{
    const std::string path = uniquePath("wave");
    storeFile(path, bytes);
    unsigned int result = ContRes_Void;
    file = std::make_unique<BrindleWaveformFile>(path.c_str(), OpenMode_Read, result);
    return result;
}

// Wave memory as the extraction sees it: every piece handed over, and a tail read back from a fixed pattern.
class WaveMemory : public ContainerServer
{
public:
    unsigned int setEntryInformation(_ContType, ProjectFile::EntryElement&) override
    {
        return ContRes_Success;
    }
    // Built a character at a time: g++ 12 sees a false overlap in the inlined assignment from a literal.
    void getWorkDirectory(std::string& path, _ContType) override
    {
        path.clear();
        path.push_back('/');
    }
    bool getCancelFlag(unsigned int) override { return false; }
    void sendSaveProgress(unsigned int, unsigned int, unsigned int, unsigned int, bool) override {}
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override
    {
        sent.push_back({Bytes(buffer, buffer + length), waveId, offset});
        return sendResult;
    }
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override
    {
        received.push_back({{}, waveId, offset});
        for (unsigned int i = 0; i < length; ++i)
            buffer[i] = static_cast<unsigned char>(0xA0 + i);
        return ContRes_Success;
    }

    struct Transfer
    {
        Bytes bytes;
        unsigned int waveId;
        unsigned int offset;
    };
    std::vector<Transfer> sent;
    std::vector<Transfer> received;
    unsigned int sendResult = ContRes_Success;
};

} // namespace

TEST(BrindleWaveformFile, TableEndsAtTheMarkAndShortFilesAreRefused)
{
    std::unique_ptr<BrindleWaveformFile> file;
    Bytes empty = buildWaveformFile({});
    EXPECT_EQ(openBytes(empty, file), ContRes_Success);
    EXPECT_TRUE(file->getTable().empty());

    Bytes exact(512, 0);
    putText(exact, 48, "JSFC", 4);
    EXPECT_EQ(openBytes(exact, file), ContRes_ReadError);
    exact.resize(511);
    EXPECT_EQ(openBytes(exact, file), ContRes_BadFileFormat);
    // Room for the first word only.
    Bytes firstWord = exact;
    firstWord.resize(516);
    EXPECT_EQ(openBytes(firstWord, file), ContRes_ReadError);
    // Both words, but the record reaches past the end.
    Bytes cutRecord(520, 0);
    putText(cutRecord, 48, "JSFC", 4);
    EXPECT_EQ(openBytes(cutRecord, file), ContRes_BadFileFormat);

    Bytes tag = buildWaveformFile({});
    putText(tag, 48, "JSFX", 4);
    EXPECT_EQ(openBytes(tag, file), ContRes_BadFileFormat);
    Bytes tiny(40, 0);
    EXPECT_EQ(openBytes(tiny, file), ContRes_BadFileFormat);
    Bytes noTag(50, 0);
    EXPECT_EQ(openBytes(noTag, file), ContRes_ReadError);

    unsigned int result = ContRes_Void;
    BrindleWaveformFile missing("/station-test/none/NONE.B6A", OpenMode_Read, result);
    EXPECT_EQ(result, ContRes_FileNotFound);
}

TEST(BrindleWaveformFile, WavesAdvanceByHeaderAndPaddedSamples)
{
    std::unique_ptr<BrindleWaveformFile> file;
    const Bytes bytes =
        buildWaveformFile({{OlderWave{Bytes(10, 1)}, OlderWave{Bytes(16, 2)}, OlderWave{Bytes(17, 3)}}});
    ASSERT_EQ(openBytes(bytes, file), ContRes_Success);
    ASSERT_EQ(file->getTable().size(), 1u);

    ProjectFile::EntryElement entry;
    ASSERT_EQ(file->setWaveInfoList(0, entry), ContRes_Success);
    EXPECT_EQ(entry.dataOffset, file->getTable()[0].blockOffset);
    // 80 + 16, 80 + 16, 80 + 32.
    EXPECT_EQ(entry.dataSize, 96u + 96u + 112u);
    ASSERT_EQ(entry.waveInfos.size(), 3u);
    EXPECT_EQ(entry.waveInfos[0], (ProjectFile::_WaveInfo{16, WaveId_Void, WaveAddress_Void}));
    EXPECT_EQ(entry.waveInfos[1].size, 22u);
    EXPECT_EQ(entry.waveInfos[2].size, 23u);

    ProjectFile::EntryElement other;
    EXPECT_EQ(file->setWaveInfoList(1, other), ContRes_BadFileFormat);

    // A wave count that runs past the block: the wave that would end past the file is refused.
    Bytes longCount = bytes;
    putU32(longCount, 512 + 4, 4);
    ASSERT_EQ(openBytes(longCount, file), ContRes_Success);
    ProjectFile::EntryElement cut;
    EXPECT_EQ(file->setWaveInfoList(0, cut), ContRes_ReadError);
    // A sample count of about 4 GB.
    Bytes hugeWave = bytes;
    putU32(hugeWave, file->getTable()[0].blockOffset, 0xFFFFFFF0);
    ASSERT_EQ(openBytes(hugeWave, file), ContRes_Success);
    ProjectFile::EntryElement huge;
    EXPECT_EQ(file->setWaveInfoList(0, huge), ContRes_BadFileFormat);
    EXPECT_TRUE(huge.waveInfos.empty());
}

TEST(BrindleWaveformFile, ExtractionWritesHeadersAndSwapsSamplesIntoWaveMemory)
{
    std::unique_ptr<BrindleWaveformFile> file;
    const Bytes samples = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    const Bytes bytes = buildWaveformFile({{OlderWave{samples, 0}, OlderWave{Bytes(4, 9), 1}}});
    ASSERT_EQ(openBytes(bytes, file), ContRes_Success);
    ProjectFile::EntryElement entry;
    ASSERT_EQ(file->setWaveInfoList(0, entry), ContRes_Success);
    entry.waveInfos[0].waveId = 7;
    entry.waveInfos[1].waveId = 8;

    WaveMemory memory;
    Data image;
    ASSERT_EQ(file->extractWaveImage(entry, &memory, image), ContRes_Success);
    // The count covers both waves; the wave of format code 1 writes no header and moves no samples.
    ASSERT_EQ(image.payloadSize(), 2u + 64u);
    EXPECT_EQ(image.payloadBytes()[0], 0);
    EXPECT_EQ(image.payloadBytes()[1], 2);
    EXPECT_EQ(image.payloadOffset(), 0u);

    ASSERT_GE(memory.sent.size(), 1u);
    EXPECT_EQ(memory.sent[0].bytes, (Bytes{0x02, 0x01, 0x04, 0x03, 0x06, 0x05}));
    EXPECT_EQ(memory.sent[0].waveId, 7u);
    EXPECT_EQ(memory.sent[0].offset, 0u);
    // X, Y and Z are 0: the loop's first six bytes are copied after the end (format 0: two bytes a sample).
    ASSERT_EQ(memory.received.size(), 1u);
    ASSERT_EQ(memory.sent.size(), 2u);
    EXPECT_EQ(memory.sent[1].bytes, (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));

    // A wave whose size disagrees with its information record.
    ProjectFile::EntryElement wrong = entry;
    wrong.waveInfos[0].size = 5;
    Data other;
    EXPECT_EQ(file->extractWaveImage(wrong, &memory, other), ContRes_BadFileFormat);

    // A failure of the wave memory ends the extraction with that result.
    memory.sendResult = ContRes_WriteError;
    Data failed;
    EXPECT_EQ(file->extractWaveImage(entry, &memory, failed), ContRes_WriteError);
}

} // namespace brindle_waveform_file_test
