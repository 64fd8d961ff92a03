/*
 * Writes project containers in memory, reads them back and damages them at known offsets, to pin
 * both the layout and the code given for bad input. A container is a 64-byte header, a catalogue
 * of eight-byte records, then entry chunks and data chunks, with big-endian numbers. Writing
 * collects contents per type with saveContentData and lays them out in writeContainer; reading
 * parses the entries in the constructor, and the load calls unpack the data later. Damage to
 * entries therefore shows on opening, damage to data on loading. A fake server supplies work paths
 * and records what it is told.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ByteBuilder.h"
#include "SmallAddressSpace.h"
#include "contsrv/ContainerServer.h"
#include "contsrv/DataFile.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/WaveformData.h"

namespace project_file_test
{

namespace
{

using namespace ContSrv;
using ContSrvTest::beU32;
using ContSrvTest::ByteBuilder;
using Bytes = std::vector<unsigned char>;
using Entry = ProjectFile::EntryElement;

// The content server as the container sees it: a work tree in the in-memory store under "w/",
// recorded progress and registrations, a cancel flag that trips after a number of questions.
class FakeServer : public ContainerServer
{
public:
    // Records the entry before answering, so the tests can count registrations whatever the result
    // is. An entry without a file name gets one made from its type and number.
    unsigned int setEntryInformation(_ContType type, Entry& entry) override
    {
        registered.push_back({type, entry.number});
        if (entry.fileName.empty())
            makeDataFilename(type, entry.number, entry.fileName);
        return registerResult;
    }
    void getWorkDirectory(std::string& path, _ContType type) override
    {
        path = std::string("w/") + contentTypeSubDirectory(type);
    }
    bool getCancelFlag(unsigned int requestId) override
    {
        lastRequestId = requestId;
        // Counts first and compares afterwards, so with cancelAfter at 1 the first question is
        // answered no and the second yes.
        return ++cancelQuestions > cancelAfter;
    }
    void sendSaveProgress(unsigned int clientIndex, unsigned int requestId, unsigned int progress,
                          unsigned int result, bool lock) override
    {
        // Every report is checked against client index 7 and request 42, so a test that sets a
        // client index has to use these two numbers.
        EXPECT_TRUE(lock);
        EXPECT_EQ(clientIndex, 7u);
        EXPECT_EQ(requestId, 42u);
        progressSent.push_back(progress);
        resultsSent.push_back(result);
    }
    unsigned int exchangeWaveformNumber(Data&, const std::map<unsigned int, unsigned int>&) override
    {
        return ContRes_Success;
    }
    // Keeps the name so that a test can compare what the voice data receives with what the entry
    // is called.
    unsigned int exchangeVoiceName(Data&, const std::string& name) override
    {
        exchangedName = name;
        return ContRes_Success;
    }

    struct Registration
    {
        _ContType type;
        unsigned int number;
    };
    std::vector<Registration> registered;
    unsigned int registerResult = ContRes_Success;
    int cancelQuestions = 0;
    // Far more questions than a test asks, so nothing is cancelled unless a test lowers it.
    int cancelAfter = 1 << 30;
    unsigned int lastRequestId = 0;
    std::vector<unsigned int> progressSent;
    std::vector<unsigned int> resultsSent;
    std::string exchangedName;
};

class Container : public testing::Test
{
protected:
    void SetUp() override { File::remove("*"); }
    void TearDown() override { File::remove("*"); }

    // The old entry goes first because setFile keeps the bytes already stored under a name;
    // without the removal a second call would change nothing.
    static void storeFile(const std::string& path, const Bytes& bytes)
    {
        File::remove(path.c_str());
        File::setFile(path.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A file that cannot be opened gives no bytes, so an empty answer does not tell a missing file
    // from an empty one. Tests that need the difference ask File::exists.
    static Bytes storedFile(const std::string& path)
    {
        DataFile file(path.c_str(), OpenMode_Read);
        std::unique_ptr<Data> data(file.openData());
        return data ? Bytes(data->payloadBytes(), data->payloadBytes() + data->payloadSize()) : Bytes{};
    }
    static Bytes payload(const Data& data)
    {
        return Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
    }
    // The record is made in read mode at its full size and filled through its payload pointer,
    // which is how a test gets arbitrary bytes into a record that a container may only read.
    static std::unique_ptr<Data> readable(const Bytes& bytes)
    {
        auto data = std::make_unique<Data>(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), data->payloadBytes());
        return data;
    }

    // Writes a container with the given contents per type; answers its bytes.
    Bytes write(const std::vector<std::pair<_ContType, std::vector<_ContentInfo>>>& types,
                unsigned int* result = nullptr)
    {
        // Declared outside the inner block, because the container writes into it and must be gone
        // before the bytes are copied out.
        Data data;
        unsigned int opened = 0;
        {
            ProjectFile container(&data, OpenMode_Write, &server, 42, opened);
            EXPECT_EQ(opened, ContRes_Success);
            // Without a client index no progress is sent; 7 is the index that the fake server
            // checks for.
            container.setClientPortIndex(7);
            for (const auto& [type, contents] : types)
                EXPECT_EQ(container.saveContentData(type, contents), ContRes_Success);
            const unsigned int written = container.writeContainer();
            // A caller that passes no pointer expects success. One that does gets the code to
            // judge for itself, as the cancel test does.
            if (result)
                *result = written;
            else
                EXPECT_EQ(written, ContRes_Success);
            EXPECT_EQ(container.getWriteResult(), written);
        }
        return payload(data);
    }

    // As a fixture member it outlives the containers made in test bodies. That matters because a
    // container can still write, and so use its server, while it is destroyed.
    FakeServer server;
};

_ContentInfo content(unsigned int number, const std::string& name, const std::string& file,
                     std::vector<std::string> related = {}, unsigned int flag = 0)
{
    _ContentInfo info;
    info.contentNumber = number;
    info.contentName = name;
    info.fileName = file;
    info.favoriteFlag = static_cast<_ContFavoriteFlag>(flag);
    info.relatedFiles = std::move(related);
    return info;
}

// Each byte is 7 more than the one before, modulo 256: seed 3 gives 3, 10, 17. Different seeds
// make it visible when the data of two files is mixed up.
Bytes sequence(size_t n, unsigned char seed)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

// 16 bytes of magic, 16 of version, 4 of catalogue size and 28 of 0xFF make the 64 bytes after
// which the catalogue starts.
ByteBuilder header(const std::string& version = "3.0.0", unsigned int catalogueSize = 0)
{
    ByteBuilder b;
    b.padded("KORVEL-JSFC", 16).padded(version, 16).u32(catalogueSize).fill(28, 0xFF);
    return b;
}

// A container holding one voice: header, catalogue, entry chunk, data chunk. The offsets of the
// parts are kept so that tests can damage them.
struct OneVoice
{
    ByteBuilder b;
    size_t catalogueAt = 64, entryChunkAt = 0, itemSizeAt = 0, nameAt = 0, dataChunkAt = 0, dataItemAt = 0;

    explicit OneVoice(const std::string& name = "Voice", const std::string& file = "3F0800-Voice.vce",
                      const Bytes& bytes = {1, 2, 3, 4})
    {
        // 12 bytes are the chunk's id, size and count. The other 31 are Entr, the item size, 21
        // bytes of fields and the two NULs that end the names. With the default names the chunk
        // has 12 + 31 + 5 + 16 = 64 bytes.
        const unsigned int entrySize = static_cast<unsigned int>(12 + 31 + name.size() + file.size());
        b = header("3.0.0", 16);
        // Each record is a chunk id and the chunk's offset from the start of the container. Two
        // records end the catalogue at 64 + 16 = 80, where the entry chunk begins, and the data
        // chunk follows it directly.
        b.tag("EVCE").u32(80).tag("DVCE").u32(80 + entrySize);
        entryChunkAt = b.size();
        // A chunk's size leaves out its own id and size field, hence the 8 taken off.
        b.tag("EVCE").u32(entrySize - 8).u32(1).tag("Entr");
        // Tests reach the other fields from here: the data size lies 8 bytes further on and the
        // data offset 16, while the Entr tag starts 4 bytes before.
        itemSizeAt = b.size();
        // The item size counts what follows it: 21 bytes of fields, both names and their two NULs.
        b.u32(static_cast<unsigned int>(23 + name.size() + file.size()));
        // The 12 is the item's offset inside the data chunk, just past that chunk's id, size and
        // count.
        b.u16(1000).u16(1000).u32(static_cast<unsigned int>(bytes.size())).u32(0).u32(12).u32(0x3F0800).u8(1);
        nameAt = b.size();
        b.text(name).text(file);
        dataChunkAt = b.size();
        // The size covers the count, the item's tag and length, and the bytes: 4 + 8 + 4 = 16 for
        // the default voice.
        b.tag("DVCE").u32(static_cast<unsigned int>(4 + 8 + bytes.size())).u32(1);
        dataItemAt = b.size();
        b.tag("Data").u32(static_cast<unsigned int>(bytes.size())).raw(bytes);
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(Container, WrittenWithNoTypesIsTheSixtyFourByteHeaderAndReadsBackEmpty)
{
    // An empty list of types still gives a complete file: a header with a catalogue size of 0.
    const Bytes bytes = write({});
    ByteBuilder expected;
    expected.padded("KORVEL-JSFC", 16).padded("3.0.0", 16).u32(0).fill(28, 0xFF);
    EXPECT_EQ(bytes, expected.bytes);

    auto data = readable(bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    EXPECT_EQ(result, ContRes_Success);
    std::vector<Entry> all;
    // Asking for a type that the container does not hold is no error; it leaves the list as it
    // was.
    EXPECT_EQ(container.getEntryList(all, ContType_Waveform, ContentNumber_All), ContRes_Success);
    EXPECT_EQ(container.getEntryList(all, ContType_WaveImage, ContentNumber_All), ContRes_Success);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(container.getVersionIndex(), 3u);
}

TEST_F(Container, OneVoiceLaysOutItsChunksAtTheirOffsets)
{
    const Bytes voice = sequence(100, 3);
    storeFile("w/voice/3F0800-Voice.vce", voice);
    const Bytes bytes = write({{ContType_Voice, {content(0x3F0800, "Init", "3F0800-Voice.vce", {}, 1)}}});

    // This comes to 63, so the data chunk starts at 80 + 63 = 143 with no padding before it.
    const unsigned int entryChunkSize = 12 + 31 + 4 + 16;
    EXPECT_EQ(beU32(bytes, 32), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 64, bytes.begin() + 68), "EVCE");
    EXPECT_EQ(beU32(bytes, 68), 80u);
    EXPECT_EQ(std::string(bytes.begin() + 72, bytes.begin() + 76), "DVCE");
    EXPECT_EQ(beU32(bytes, 76), 80u + entryChunkSize);
    EXPECT_EQ(std::string(bytes.begin() + 80, bytes.begin() + 84), "EVCE");
    EXPECT_EQ(beU32(bytes, 84), entryChunkSize - 8);
    EXPECT_EQ(beU32(bytes, 88), 1u);
    EXPECT_EQ(std::string(bytes.begin() + 92, bytes.begin() + 96), "Entr");
    EXPECT_EQ(beU32(bytes, 96), 23u + 4 + 16);
    EXPECT_EQ(beU32(bytes, 92 + 20), 12u); // the item's data offset
    const size_t dataChunk = 80 + entryChunkSize;
    EXPECT_EQ(std::string(bytes.begin() + dataChunk, bytes.begin() + dataChunk + 4), "DVCE");
    // The count, the item's tag and length, and the voice's 100 bytes: 4 + 8 + 100 = 112.
    EXPECT_EQ(beU32(bytes, dataChunk + 4), 112u);
    EXPECT_EQ(std::string(bytes.begin() + dataChunk + 12, bytes.begin() + dataChunk + 16), "Data");
    EXPECT_EQ(beU32(bytes, dataChunk + 16), 100u);
    EXPECT_EQ(Bytes(bytes.begin() + dataChunk + 20, bytes.end()), voice);
    // One type makes seven steps of 1000 / 7, cut to 142. Reports start at two steps, 284, and the
    // last is sent as 1000 instead of the 994 that seven cut steps would give.
    EXPECT_EQ(server.progressSent, (std::vector<unsigned int>{284, 426, 568, 710, 852, 1000}));
}

TEST_F(Container, RoundTripKeepsEveryFieldAndUnpacksIntoTheWorkTree)
{
    storeFile("w/voice/3F0800-Voice.vce", sequence(100, 1));
    storeFile("w/voice/3F0801-Voice.vce", sequence(7, 2));
    storeFile("w/performance/001-Performance.pfm", sequence(33, 3));
    const std::vector<_ContentInfo> voices{
        content(0x3F0800, "272:Lead", "3F0800-Voice.vce", {"0001-Waveform.wfm"}, 1),
        content(0x3F0801, "Pad", "3F0801-Voice.vce")};
    const Bytes bytes = write(
        {{ContType_Voice, voices}, {ContType_Performance, {content(1, "Perf", "001-Performance.pfm")}}});

    // With the work tree empty again, the files found below can only have come out of the
    // container.
    File::remove("w/*");
    auto data = readable(bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    ASSERT_EQ(result, ContRes_Success);
    std::vector<Entry> entries;
    ASSERT_EQ(container.getEntryList(entries, ContType_Voice, ContentNumber_All), ContRes_Success);
    // The entries come back in the order in which they were saved, and the checks below rely on
    // that.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "272:Lead");
    EXPECT_EQ(entries[0].number, 0x3F0800u);
    EXPECT_EQ(entries[0].favoriteFlag, 1u);
    EXPECT_EQ(entries[0].dataSize, 100u);
    EXPECT_EQ(entries[0].fileName, "3F0800-Voice.vce");
    EXPECT_EQ(entries[0].relatedFiles, std::vector<std::string>{"0001-Waveform.wfm"});
    EXPECT_EQ(entries[1].dataSize, 7u);

    EXPECT_EQ(container.loadVoiceData(entries, {}), ContRes_Success);
    EXPECT_EQ(storedFile("w/voice/3F0800-Voice.vce"), sequence(100, 1));
    EXPECT_EQ(storedFile("w/voice/3F0801-Voice.vce"), sequence(7, 2));
    std::vector<Entry> performances;
    // A plain number selects one entry, where ContentNumber_All above selected the whole type.
    ASSERT_EQ(container.getEntryList(performances, ContType_Performance, 1u), ContRes_Success);
    EXPECT_EQ(container.loadPerformanceData(performances), ContRes_Success);
    EXPECT_EQ(storedFile("w/performance/001-Performance.pfm"), sequence(33, 3));
    // Two voices and then one performance: unpacking registers the entries in the order they are
    // loaded, and writing the container registered none.
    ASSERT_EQ(server.registered.size(), 3u);
    EXPECT_EQ(server.registered[2].type, ContType_Performance);
}

TEST_F(Container, EntryListsByNumberRangeAndSet)
{
    // The files get lengths of 1 to 4 bytes. They have to exist before the contents are saved,
    // since an entry whose file is missing may be left out.
    for (unsigned int n = 1; n <= 4; ++n)
        storeFile("w/arpeggio/00" + std::to_string(n) + "-Arpeggio.arp", sequence(n, 0));
    std::vector<_ContentInfo> arps;
    for (unsigned int n = 1; n <= 4; ++n)
        arps.push_back(content(n, "A" + std::to_string(n), "00" + std::to_string(n) + "-Arpeggio.arp"));
    auto data = readable(write({{ContType_Arpeggio, arps}}));
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    ASSERT_EQ(result, ContRes_Success);
    std::vector<Entry> out;
    // The type is present but has no number 9, which answers ContRes_DoNothing. A type that is
    // absent altogether, as on the next line, answers success.
    EXPECT_EQ(container.getEntryList(out, ContType_Arpeggio, 9u), ContRes_DoNothing);
    EXPECT_EQ(container.getEntryList(out, ContType_Song, 1u), ContRes_Success);
    EXPECT_TRUE(out.empty());
    // Both ends of the range belong to it: 2 to 3 gives two entries.
    EXPECT_EQ(container.getEntryList(out, ContType_Arpeggio, 2u, 3u), ContRes_Success);
    EXPECT_EQ(out.size(), 2u);
    // Emptied so that the count below is that of the next call alone.
    out.clear();
    // A number in the set that the container lacks, here 9, is passed over, while asking for it
    // alone was answered with ContRes_DoNothing.
    EXPECT_EQ(container.getEntryList(out, ContType_Arpeggio, std::set<unsigned int>{1, 4, 9}),
              ContRes_Success);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].number, 4u);
    EXPECT_EQ(container.getContentNumber(ContType_Arpeggio, "003-Arpeggio.arp"), 3u);
    EXPECT_EQ(container.getContentNumber(ContType_Arpeggio, nullptr), ContentNumber_Void);
    // A container opened for reading takes no new contents.
    EXPECT_EQ(container.saveContentData(ContType_Arpeggio, arps), ContRes_PermissionDenied);
}

TEST_F(Container, VersionTextsMapToTheirIndexes)
{
    // Texts that name no known version, including an empty one, are read like 3.0.0 and are not
    // refused.
    const std::pair<const char*, unsigned int> rows[] = {{"1.0.0", 0}, {"1.0.1", 1}, {"2.0.0", 2},
                                                         {"3.0.0", 3}, {"9.9", 3},   {"", 3}};
    for (const auto& [version, index] : rows)
    {
        auto data = readable(header(version).bytes);
        unsigned int result = 0;
        ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
        EXPECT_EQ(result, ContRes_Success) << version;
        EXPECT_EQ(container.getVersionIndex(), index) << version;
    }
}

TEST_F(Container, MagicAndHeaderAreChecked)
{
    ByteBuilder junkAfterNul = header();
    // The magic has 11 characters, so index 11 is its closing NUL and index 13 lies in the padding
    // behind it. A change there must pass, and one at index 11 must not.
    junkAfterNul.bytes[13] = 'Z';
    ByteBuilder twelfthNotNul = header();
    twelfthNotNul.bytes[11] = '!';
    ByteBuilder shortHeader = header();
    // One byte short of a header is a read error, a different code from that of a wrong magic.
    shortHeader.bytes.resize(63);
    struct Row
    {
        const char* name;
        Bytes bytes;
        unsigned int result;
    };
    const Row rows[] = {
        {"bytes after the NUL are not looked at", junkAfterNul.bytes, ContRes_Success},
        {"twelfth byte not NUL", twelfthNotNul.bytes, ContRes_BadFileFormat},
        {"header under 64 bytes", shortHeader.bytes, ContRes_ReadError},
    };
    for (const Row& row : rows)
    {
        auto data = readable(row.bytes);
        unsigned int result = 0;
        ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
        EXPECT_EQ(result, row.result) << row.name;
    }
}

TEST_F(Container, FourTypesSendProgressInSteps)
{
    storeFile("w/voice/3F0800-Voice.vce", {1});
    storeFile("w/performance/001-Performance.pfm", {2});
    storeFile("w/arpeggio/001-Arpeggio.arp", {3});
    storeFile("w/master/001-Master.mst", {4});
    // One-byte files are enough here: the progress depends on the number of types and not on the
    // amount of data.
    write({{ContType_Voice, {content(0x3F0800, "v", "3F0800-Voice.vce")}},
           {ContType_Performance, {content(1, "p", "001-Performance.pfm")}},
           {ContType_Arpeggio, {content(1, "a", "001-Arpeggio.arp")}},
           {ContType_Master, {content(1, "m", "001-Master.mst")}}});
    // Four types make ten steps of 100. The first report again comes after two steps, so nine are
    // sent.
    EXPECT_EQ(server.progressSent, (std::vector<unsigned int>{200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(server.lastRequestId, 42u);
}

TEST_F(Container, CancelAfterTheFirstStepEndsWithCancelEndAndSuccess)
{
    storeFile("w/voice/3F0800-Voice.vce", {1});
    // The first question is answered no and 284 goes out; the second is answered yes and ends the
    // write. Cancelling counts as success, and the final value 0xFFFFFFFF is what tells the
    // client.
    server.cancelAfter = 1;
    unsigned int result = 0;
    const Bytes bytes = write({{ContType_Voice, {content(0x3F0800, "v", "3F0800-Voice.vce")}}}, &result);
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_EQ(server.progressSent, (std::vector<unsigned int>{284, 0xFFFFFFFF}));
    EXPECT_EQ(server.resultsSent.back(), ContRes_Success);
}

TEST_F(Container, WithoutAClientIndexNoProgressIsSent)
{
    Data data;
    unsigned int result = 0;
    {
        ProjectFile container(&data, OpenMode_Write, &server, 42, result);
        EXPECT_EQ(container.getClientPortIndex(), ClientPortIndex_None);
    }
    EXPECT_TRUE(server.progressSent.empty());
    EXPECT_EQ(data.payloadSize(), 64u); // written at destruction all the same
}

TEST_F(Container, FailedWritesAnswerTheirCodeAndEndWithErrorEnd)
{
    struct Row
    {
        const char* name;
        Bytes stored;
        unsigned int result;
    };
    // The data file is taken at save time and changes before the write.
    const Row rows[] = {
        {"data file gone", {}, ContRes_InvalidParameter},
        {"data file shorter than recorded", {1, 2}, ContRes_BadFileFormat},
    };
    for (const Row& row : rows)
    {
        // The server is shared by both rows, so the reports of the first must not be taken for
        // those of the second.
        server.progressSent.clear();
        storeFile("w/voice/3F0800-Voice.vce", {1, 2, 3, 4});
        Data data;
        unsigned int result = 0;
        ProjectFile container(&data, OpenMode_Write, &server, 42, result);
        container.setClientPortIndex(7);
        // The size of 4 bytes is recorded in the entry now, and writeContainer later holds the
        // file against it.
        ASSERT_EQ(container.saveContentData(ContType_Voice, {content(0x3F0800, "v", "3F0800-Voice.vce")}),
                  ContRes_Success);
        File::remove("w/voice/3F0800-Voice.vce");
        // An empty row stands for no file at all. The other row puts two bytes where four were
        // recorded.
        if (!row.stored.empty())
            storeFile("w/voice/3F0800-Voice.vce", row.stored);
        EXPECT_EQ(container.writeContainer(), row.result) << row.name;
        EXPECT_EQ(container.getWriteResult(), row.result) << row.name;
        EXPECT_EQ(server.progressSent.back(), ProgressValue_ErrorEnd) << row.name;
        EXPECT_EQ(server.resultsSent.back(), row.result) << row.name;
        // The mark for writing is dropped after a failed attempt as well.
        EXPECT_FALSE(container.isMarkedForWriting());
    }
}

TEST_F(Container, WriteIntoAReadOnlyRecordIsAWriteError)
{
    // The target record is in read mode while the container is opened for writing. The clash shows
    // when writeContainer tries to put bytes into it.
    auto target = readable({});
    unsigned int result = 0;
    ProjectFile container(target.get(), OpenMode_Write, &server, 42, result);
    container.setClientPortIndex(7);
    EXPECT_EQ(container.writeContainer(), ContRes_WriteError);
    EXPECT_EQ(server.progressSent.back(), ProgressValue_ErrorEnd);
}

TEST_F(Container, SavingLeavesOutMissingFilesExceptForTypesKeptWithoutData)
{
    storeFile("w/master/001-Master.mst", {9});
    Data data;
    unsigned int result = 0;
    ProjectFile container(&data, OpenMode_Write, &server, 42, result);
    // The file of master 2 does not exist, so only master 1 stays in the catalogue.
    ASSERT_EQ(container.saveContentData(
                  ContType_Master, {content(1, "m", "001-Master.mst"), content(2, "gone", "002-Master.mst")}),
              ContRes_Success);
    // A voice without a file is kept with a data size of 0. Other tests lean on this and write
    // voices without storing a file for them.
    ASSERT_EQ(container.saveContentData(ContType_Voice, {content(0x3F0800, "v", "3F0800-Voice.vce")}),
              ContRes_Success);
    // The only remote has no file and is left out, and a type left with no entries does not appear
    // in the catalogue at all.
    ASSERT_EQ(container.saveContentData(ContType_Remote, {content(1, "r", "001-Remote.rmt")}),
              ContRes_Success);
    const auto& catalogue = container.getCatalogue();
    ASSERT_EQ(catalogue.count(ContType_Master), 1u);
    EXPECT_EQ(catalogue.at(ContType_Master).entries.size(), 1u);
    ASSERT_EQ(catalogue.count(ContType_Voice), 1u);
    EXPECT_EQ(catalogue.at(ContType_Voice).entries[0].dataSize, 0u);
    EXPECT_EQ(catalogue.count(ContType_Remote), 0u);
    // Saving an empty list takes back what was saved for the type before.
    EXPECT_EQ(container.saveContentData(ContType_Master, {}), ContRes_Success);
    EXPECT_EQ(container.getCatalogue().count(ContType_Master), 0u);
}

TEST_F(Container, ChunkIdsAndTypes)
{
    // An id is E for entries or D for data, followed by three letters for the type. Types without
    // chunks give an empty text, not a null pointer.
    EXPECT_STREQ(ProjectFile::getEntryChunkId(ContType_Voice), "EVCE");
    EXPECT_STREQ(ProjectFile::getDataChunkId(ContType_WaveImage), "DWIM");
    EXPECT_STREQ(ProjectFile::getDataChunkId(ContType_APM), "DAPM");
    EXPECT_STREQ(ProjectFile::getEntryChunkId(ContType_PresetWaveform), "");
    EXPECT_STREQ(ProjectFile::getEntryChunkId(static_cast<_ContType>(43)), "");
    EXPECT_EQ(ProjectFile::getContentType("EMLT"), ContType_MultiTemplate);
    EXPECT_EQ(ProjectFile::getContentType("DFDT"), ContType_FDT);
    // Both parts must be known: here the type letters are right but the first letter is neither E
    // nor D, and in EZZZ it is the other way round.
    EXPECT_EQ(ProjectFile::getContentType("XVCE"), ContType_Void);
    EXPECT_EQ(ProjectFile::getContentType("EZZZ"), ContType_Void);
}

TEST_F(Container, SampleVoiceNameComesFromItsWaveform)
{
    Data voice;
    unsigned int result = 0;
    // A container takes no read-write mode, so the constructor reports an error. The object still
    // serves to call setSampleVoiceName, which is all this test needs.
    ProjectFile container(&voice, OpenMode_ReadWrite, &server, 42, result);
    EXPECT_EQ(result, ContRes_UnknownError);
    Entry mixing;
    // The 0x80 in the low byte makes this a mixing voice, which keeps its name; 0x3F8000 below is
    // a sample voice.
    mixing.number = 0x3F8080;
    mixing.relatedFiles = {"0012-Waveform.wfm"};
    EXPECT_EQ(container.setSampleVoiceName(mixing, voice), ContRes_DoNothing);
    Entry sample;
    sample.number = 0x3F8000;
    sample.name = "old";
    // The first name is no waveform file and is passed over; the number comes from the second, so
    // 0012-Waveform.wfm gives Waveform 0012.
    sample.relatedFiles = {"none", "0012-Waveform.wfm"};
    EXPECT_EQ(container.setSampleVoiceName(sample, voice), ContRes_Success);
    // The entry's name carries the prefix 272: while the voice data gets the bare name.
    EXPECT_EQ(sample.name, "272:Waveform 0012");
    EXPECT_EQ(server.exchangedName, "Waveform 0012");
}

TEST_F(Container, EntryFileNamesMayNotLeaveTheWorkDirectory)
{
    // Opening succeeds, since the name is judged when the entry is unpacked and not when it is
    // read.
    OneVoice file("V", "../escape.vce");
    auto data = readable(file.b.bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    ASSERT_EQ(result, ContRes_Success);
    std::vector<Entry> entries;
    container.getEntryList(entries, ContType_Voice, ContentNumber_All);
    EXPECT_EQ(container.loadContentData(ContType_Voice, entries), ContRes_IllegalFileName);
    // Looked for under the resolved path and under the path as joined, so that a file stored
    // either way would be noticed.
    EXPECT_FALSE(File::exists("w/escape.vce"));
    EXPECT_FALSE(File::exists("w/voice/../escape.vce"));
}

// ---------------------------------------------------------------------------------------------
// Damaged containers: every reader answers its code and reads nothing outside the bytes.

struct DamageRow
{
    const char* name;
    Bytes bytes;
    unsigned int result;
    size_t voices; // entries left for the voice type when the read succeeds
};

class DamagedContainer : public Container, public testing::WithParamInterface<DamageRow>
{
};

bool sameFault(const ProjectFile::ReadFault& a, const ProjectFile::ReadFault& b)
{
    return a.found == b.found && a.cutShort == b.cutShort && a.offset == b.offset &&
           a.relatedFiles == b.relatedFiles && a.relatedFilesInFile == b.relatedFilesInFile &&
           a.ofBankVoices == b.ofBankVoices && a.repeatedEntry == b.repeatedEntry && a.number == b.number;
}

// Read from its record or from the caller's bytes where they lie, a container answers the same.
TEST_P(DamagedContainer, IsRefusedWithItsCode)
{
    auto data = readable(GetParam().bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    EXPECT_EQ(result, GetParam().result);
    unsigned int inPlace = 0;
    // This constructor reads straight from the caller's bytes, which must outlive the container,
    // and keeps no Data record. That is why getData answers null.
    ProjectFile borrowed(std::span<const unsigned char>(GetParam().bytes), &server, 1, inPlace);
    EXPECT_EQ(inPlace, result);
    EXPECT_EQ(borrowed.getData(), nullptr);
    EXPECT_TRUE(sameFault(borrowed.getReadFault(), container.getReadFault()));
    if (result == ContRes_Success)
    {
        std::vector<Entry> entries, borrowedEntries;
        // Comparing offsets and sizes as well as names shows that both ways of reading found the
        // data at the same place.
        container.getEntryList(entries, ContType_Voice, ContentNumber_All);
        EXPECT_EQ(entries.size(), GetParam().voices);
        borrowed.getEntryList(borrowedEntries, ContType_Voice, ContentNumber_All);
        ASSERT_EQ(borrowedEntries.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(borrowedEntries[i].name, entries[i].name);
            EXPECT_EQ(borrowedEntries[i].fileName, entries[i].fileName);
            EXPECT_EQ(borrowedEntries[i].dataOffset, entries[i].dataOffset);
            EXPECT_EQ(borrowedEntries[i].dataSize, entries[i].dataSize);
        }
    }
}

std::vector<DamageRow> damageRows()
{
    std::vector<DamageRow> rows;
    rows.push_back({"Sound", OneVoice().b.bytes, ContRes_Success, 1});
    {
        OneVoice v;
        // The byte taken off belongs to the voice's data. Opening reads entries only, so it still
        // succeeds, and the loss shows when the entry is unpacked.
        v.b.bytes.pop_back();
        rows.push_back({"DataCutShortIsFoundOnlyWhenUnpacked", v.b.bytes, ContRes_Success, 1});
    }
    {
        OneVoice v;
        // A record has eight bytes, so 12 would end in the middle of the second one.
        v.b.patchU32(32, 12);
        rows.push_back({"CatalogueSizeNotAMultipleOfEight", v.b.bytes, ContRes_ReadError, 0});
    }
    {
        OneVoice v;
        // This size is a multiple of eight, so it gets past the check that 12 fails. The container
        // then opens with success but without the voice.
        v.b.patchU32(32, 0x7FFFFFF0);
        rows.push_back({"CatalogueSizePastTheEnd", v.b.bytes, ContRes_Success, 0});
    }
    {
        OneVoice v;
        // Offset 68 is the second half of the first record, where the entry chunk's position
        // stands.
        v.b.patchU32(68, 0x00FFFFFF);
        rows.push_back({"EntryChunkOffsetPastTheEnd", v.b.bytes, ContRes_SeekError, 0});
    }
    {
        OneVoice v;
        // EARP is a valid id, so the refusal comes from its disagreeing with the catalogue, which
        // promised EVCE at this place.
        std::copy_n("EARP", 4, v.b.bytes.begin() + static_cast<long>(v.entryChunkAt));
        rows.push_back({"EntryChunkWithAnotherId", v.b.bytes, ContRes_BadFileFormat, 0});
    }
    {
        OneVoice v;
        // Patches the chunk's own size, 4 bytes after its id. As with the oversized catalogue, the
        // container opens without the voice.
        v.b.patchU32(v.entryChunkAt + 4, 0x7FFFFFF0);
        rows.push_back({"EntryChunkSizePastTheEnd", v.b.bytes, ContRes_Success, 0});
    }
    {
        OneVoice v;
        // Four bytes before the item size lies the first letter of the Entr tag.
        v.b.bytes[v.itemSizeAt - 4] = 'X';
        rows.push_back({"ItemWithoutEntr", v.b.bytes, ContRes_BadFileFormat, 0});
    }
    {
        OneVoice v;
        // An item that claims more than its chunk is refused, unlike a chunk that claims more than
        // the file.
        v.b.patchU32(v.itemSizeAt, 0x7FFFFFF0);
        rows.push_back({"ItemSizePastItsChunk", v.b.bytes, ContRes_BadFileFormat, 0});
    }
    {
        OneVoice v;
        // The fixed fields alone need 21 bytes, so an item of 4 cannot hold them.
        v.b.patchU32(v.itemSizeAt, 4);
        rows.push_back({"ItemTooSmallForItsFields", v.b.bytes, ContRes_BadFileFormat, 0});
    }
    {
        OneVoice v("Voice", "f.vce");
        // The item ends before the file name's NUL: a name not terminated inside its item.
        v.b.patchU32(v.itemSizeAt, 23 + 5 + 5 - 1);
        rows.push_back({"NameNotTerminatedInsideItsItem", v.b.bytes, ContRes_BadFileFormat, 0});
    }
    {
        OneVoice v;
        // The count stands 8 bytes into the chunk. It now promises two items where there is one,
        // so reading the second runs out of bytes.
        v.b.patchU32(v.entryChunkAt + 8, 2);
        rows.push_back({"EntryCountLargerThanTheItems", v.b.bytes, ContRes_ReadError, 0});
    }
    {
        OneVoice v;
        // Both records of the pair are made unknown. Neither is an error, but no voice is left to
        // list.
        std::copy_n("XXXX", 4, v.b.bytes.begin() + 64);
        std::copy_n("DXXX", 4, v.b.bytes.begin() + 72);
        rows.push_back({"UnknownChunkIdsArePassedOver", v.b.bytes, ContRes_Success, 0});
    }
    {
        OneVoice v;
        // The voice's entry record loses its partner, since DARP belongs to arpeggios. The type is
        // dropped without an error, because entries without a data chunk could not be unpacked.
        std::copy_n("DARP", 4, v.b.bytes.begin() + 72);
        rows.push_back({"EntryRecordWithoutDataRecordDropsTheType", v.b.bytes, ContRes_Success, 0});
    }
    return rows;
}

// GoogleTest uses the row's name as part of the test's name, so the names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Rows, DamagedContainer, testing::ValuesIn(damageRows()),
                         [](const testing::TestParamInfo<DamageRow>& info)
                         { return std::string(info.param.name); });

TEST_F(Container, DataItemDamageIsFoundWhenUnpacking)
{
    struct Row
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // container it has to damage and finds its place through the offsets kept there.
        void (*damage)(OneVoice&);
        unsigned int result;
    };
    // In the third row the tag says 3 bytes while the entry says 4. In the last, 16 bytes past the
    // item size is the entry's data offset, moved far beyond the container.
    const Row rows[] = {
        {"data cut short", [](OneVoice& v) { v.b.bytes.pop_back(); }, ContRes_BadFileFormat},
        {"item without Data", [](OneVoice& v) { v.b.bytes[v.dataItemAt] = 'X'; }, ContRes_BadFileFormat},
        {"item size differs", [](OneVoice& v) { v.b.patchU32(v.dataItemAt + 4, 3); }, ContRes_BadFileFormat},
        {"data offset past the end", [](OneVoice& v) { v.b.patchU32(v.itemSizeAt + 16, 0x7FFFFF); },
         ContRes_SeekError},
    };
    for (const Row& row : rows)
    {
        for (const bool borrowed : {false, true})
        {
            SCOPED_TRACE(borrowed ? "read from the caller's bytes" : "read from its record");
            File::remove("*");
            OneVoice v;
            row.damage(v);
            auto data = readable(v.b.bytes);
            unsigned int result = 0;
            // The two ways of reading are two constructors, so the container is made on the heap
            // to choose one at run time. The record and the damaged bytes are declared before it
            // and outlive it.
            std::unique_ptr<ProjectFile> container =
                borrowed ? std::make_unique<ProjectFile>(std::span<const unsigned char>(v.b.bytes), &server,
                                                         1, result)
                         : std::make_unique<ProjectFile>(data.get(), OpenMode_Read, &server, 1, result);
            // Each of these containers opens without complaint, which shows that the constructor
            // does not look into the data chunk.
            ASSERT_EQ(result, ContRes_Success) << row.name;
            std::vector<Entry> entries;
            container->getEntryList(entries, ContType_Voice, ContentNumber_All);
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(container->loadContentData(ContType_Voice, entries), row.result) << row.name;
            // A refused item must leave no file behind, not even a partial one.
            EXPECT_FALSE(File::exists("w/voice/3F0800-Voice.vce")) << row.name;
        }
    }
    // Sound, it unpacks the same bytes from either.
    for (const bool borrowed : {false, true})
    {
        File::remove("*");
        OneVoice v;
        auto data = readable(v.b.bytes);
        unsigned int result = 0;
        std::unique_ptr<ProjectFile> container =
            borrowed
                ? std::make_unique<ProjectFile>(std::span<const unsigned char>(v.b.bytes), &server, 1, result)
                : std::make_unique<ProjectFile>(data.get(), OpenMode_Read, &server, 1, result);
        std::vector<Entry> entries;
        container->getEntryList(entries, ContType_Voice, ContentNumber_All);
        ASSERT_EQ(container->loadContentData(ContType_Voice, entries), ContRes_Success);
        EXPECT_EQ(storedFile("w/voice/3F0800-Voice.vce"), (Bytes{1, 2, 3, 4})) << borrowed;
    }
}

TEST_F(Container, ClaimedItemSizesAreHeldAgainstTheContainerBeforeAnythingIsAllocated)
{
    // An entry item that claims 2 GiB is refused when the container is opened.
    OneVoice item;
    item.b.patchU32(item.itemSizeAt, 0x80000000);
    // Run with little address space, a reader that reserved the claimed size before checking it
    // would fail differently from one that refuses the item; the lambda answers true for the
    // proper refusal alone.
    ContSrvTest::expectRefusedInSmallAddressSpace(
        [&]
        {
            auto data = readable(item.b.bytes);
            unsigned int result = 0;
            ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
            return result == ContRes_BadFileFormat;
        });

    // A data item whose entry and tag agree on 2 GiB is refused when it is unpacked.
    OneVoice data;
    // Both sizes are changed alike, so the comparison of entry and tag passes and only the check
    // against the container's real length can refuse the item.
    data.b.patchU32(data.itemSizeAt + 8, 0x80000000);
    data.b.patchU32(data.dataItemAt + 4, 0x80000000);
    ContSrvTest::expectRefusedInSmallAddressSpace(
        [&]
        {
            auto bytes = readable(data.b.bytes);
            unsigned int result = 0;
            ProjectFile container(bytes.get(), OpenMode_Read, &server, 1, result);
            std::vector<Entry> entries;
            container.getEntryList(entries, ContType_Voice, ContentNumber_All);
            // Opening must succeed and list the entry first, so that the refusal is known to come
            // from unpacking.
            return result == ContRes_Success && entries.size() == 1 &&
                   container.loadContentData(ContType_Voice, entries) == ContRes_BadFileFormat &&
                   !File::exists("w/voice/3F0800-Voice.vce");
        });
}

// ---------------------------------------------------------------------------------------------
// Waveforms and wave images

// A server with a wave memory: images go into a map by wave id.
class WaveServer : public FakeServer
{
public:
    unsigned int setWaveInfoToKeybank(WaveformData& waveform,
                                      const std::vector<ProjectFile::_WaveInfo>& images) override
    {
        // Keeps the two counts so that a test can see that the waveform and its images arrived
        // together.
        keybanksSeen = waveform.getKeybankSum();
        imagesSeen = images.size();
        return ContRes_Success;
    }
    unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo>& images) override
    {
        for (unsigned short i = 0; i < waveform.getKeybankSum(); ++i)
        {
            WaveformData::Keybank k;
            waveform.getKeybank(k, i);
            // The keybank's sample length serves as the image's size and its start address field
            // as the wave id, the key into the memory map.
            images.push_back({k.sampleLength, k.wmdIdStartAddressL, 0});
        }
        return ContRes_Success;
    }
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override
    {
        auto& image = memory[waveId];
        // Images arrive in pieces with rising offsets, so the stored image grows to the end of
        // each piece.
        if (image.size() < offset + length)
            image.resize(offset + length);
        std::copy(buffer, buffer + length, image.begin() + offset);
        return ContRes_Success;
    }
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override
    {
        // The image must already hold offset + length bytes, so a test fills the memory before it
        // writes a container.
        const auto& image = memory[waveId];
        std::copy(image.begin() + offset, image.begin() + offset + length, buffer);
        return ContRes_Success;
    }
    std::map<unsigned int, Bytes> memory;
    unsigned short keybanksSeen = 0;
    size_t imagesSeen = 0;
};

TEST_F(Container, WaveformsAndWaveImagesRoundTripThroughWaveMemory)
{
    WaveServer wave;
    WaveformData waveform;
    WaveformData::Keybank k;
    k.sampleLength = 5000; // crosses a 4096-byte piece
    k.wmdIdStartAddressL = 11;
    waveform.addKeybank(k);
    storeFile("w/waveform/0001-Waveform.wfm",
              Bytes(waveform.payloadBytes(), waveform.payloadBytes() + waveform.payloadSize()));
    wave.memory[11] = sequence(5000, 9);

    Data data;
    {
        unsigned int result = 0;
        ProjectFile container(&data, OpenMode_Write, &wave, 42, result);
        ASSERT_EQ(container.saveContentData(ContType_Waveform, {content(1, "W", "0001-Waveform.wfm")}),
                  ContRes_Success);
        // No .wim file is stored for this entry: its bytes come from the wave memory, found
        // through the keybanks of the waveform.
        ASSERT_EQ(container.saveContentData(ContType_WaveImage, {content(1, "W", "0001-Waveform.wim")}),
                  ContRes_Success);
        // Four bytes for the number of images, four for the one image's size, then its 5000 bytes,
        // which makes 5008.
        EXPECT_EQ(container.getCatalogue().at(ContType_WaveImage).entries[0].dataSize, 4u + 4 + 5000);
        ASSERT_EQ(container.writeContainer(), ContRes_Success);
    }
    // Memory and store are cleared so that whatever is found after loading was carried by the
    // container.
    wave.memory.clear();
    File::remove("*");

    auto copy = readable(payload(data));
    unsigned int result = 0;
    ProjectFile container(copy.get(), OpenMode_Read, &wave, 1, result);
    ASSERT_EQ(result, ContRes_Success);
    std::vector<Entry> waveforms, images;
    container.getEntryList(waveforms, ContType_Waveform, ContentNumber_All);
    container.getEntryList(images, ContType_WaveImage, ContentNumber_All);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].waveInfos.size(), 1u);
    EXPECT_EQ(images[0].waveInfos[0].size, 5000u);
    // The container keeps an image's size but not its wave id. The caller has to choose one before
    // loading, and 23 in place of 11 shows that the chosen id is the one used.
    EXPECT_EQ(images[0].waveInfos[0].waveId, WaveId_Void);
    images[0].waveInfos[0].waveId = 23;
    EXPECT_EQ(container.loadWaveData(waveforms, images), ContRes_Success);
    EXPECT_EQ(wave.memory[23], sequence(5000, 9));
    EXPECT_EQ(wave.keybanksSeen, 1u);
    // Four bytes at the front and 68 for the single keybank.
    EXPECT_EQ(File::filesize("w/waveform/0001-Waveform.wfm"), 72u);
    std::vector<Entry> none;
    // Each waveform needs its wave image entry; an empty image list is refused and not taken as a
    // wish to load waveforms alone.
    EXPECT_EQ(container.loadWaveData(waveforms, none), ContRes_BadFileFormat);
}

TEST_F(Container, WaveformAndWaveImageCountsMustAgree)
{
    // The catalogue has four records, 32 bytes, two of them with ids that are passed over. They
    // stand where the wave image records would be.
    ByteBuilder b = header("3.0.0", 32);
    // Two waveform entries, no wave image chunk pair: refused on reading.
    const size_t entryAt = 64 + 32;
    ByteBuilder entries;
    // The size stays 0 until the items are in and is patched afterwards, without the chunk's own
    // id and size field.
    entries.tag("EWFM").u32(0).u32(2);
    for (int i = 0; i < 2; ++i)
        entries.tag("Entr")
            .u32(23 + 1 + 1)
            .u16(0)
            .u16(0)
            .u32(0)
            .u32(0)
            .u32(12)
            .u32(i)
            .u8(0)
            .text("w")
            .text("f");
    entries.patchU32(4, static_cast<unsigned int>(entries.size() - 8));
    const size_t dataAt = entryAt + entries.size();
    b.tag("EWFM")
        .u32(static_cast<unsigned int>(entryAt))
        .tag("XXXX")
        .u32(0)
        .tag("DWFM")
        .u32(static_cast<unsigned int>(dataAt))
        .tag("XXXX")
        .u32(0);
    // The data chunk has a count of 0 and only those four bytes. The refusal comes earlier, from
    // two waveforms standing against no wave image.
    b.raw(entries.bytes).tag("DWFM").u32(4).u32(0);
    auto data = readable(b.bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    EXPECT_EQ(result, ContRes_BadFileFormat);
}

TEST_F(Container, DamagedWaveformDataIsRefusedWhenUnpacked)
{
    WaveServer wave;
    const unsigned short claimsTwo = 2;
    Bytes waveformBytes(4 + 68, 0);
    // Copied in the machine's own byte order: the waveform's payload is not converted, unlike the
    // numbers of the container around it.
    std::memcpy(waveformBytes.data(), &claimsTwo, 2);
    // Write a container by hand: a waveform entry claiming two keybanks but holding one, and an
    // empty wave image.
    ByteBuilder entriesW, entriesI;
    entriesW.tag("EWFM")
        .u32(0)
        .u32(1)
        .tag("Entr")
        .u32(23 + 2)
        .u16(0)
        .u16(0)
        .u32(72)
        .u32(0)
        .u32(12)
        .u32(1)
        .u8(0)
        .text("w")
        .text("f");
    entriesW.patchU32(4, static_cast<unsigned int>(entriesW.size() - 8));
    entriesI.tag("EWIM")
        .u32(0)
        .u32(1)
        .tag("Entr")
        .u32(23 + 2)
        .u16(0)
        .u16(0)
        .u32(4)
        .u32(0)
        .u32(12)
        .u32(1)
        .u8(0)
        .text("i")
        .text("g");
    entriesI.patchU32(4, static_cast<unsigned int>(entriesI.size() - 8));
    // With one-letter names an entry chunk has 12 + 8 + 21 + 4 = 45 bytes, so the parts start at
    // 96, 141, 186 and 278. The data chunk in between has 12 + 8 + 72 = 92 bytes.
    const unsigned int ew = 64 + 32, ei = ew + static_cast<unsigned int>(entriesW.size());
    const unsigned int dw = ei + static_cast<unsigned int>(entriesI.size()), di = dw + 12 + 8 + 72;
    ByteBuilder b = header("3.0.0", 32);
    b.tag("EWFM").u32(ew).tag("EWIM").u32(ei).tag("DWFM").u32(dw).tag("DWIM").u32(di);
    b.raw(entriesW.bytes).raw(entriesI.bytes);
    b.tag("DWFM").u32(4 + 8 + 72).u32(1).tag("Data").u32(72).raw(waveformBytes);
    // A wave image of four bytes holds just its image count, 0, so the image side is well formed
    // and the fault lies in the waveform.
    b.tag("DWIM").u32(4 + 8 + 4).u32(1).tag("Data").u32(4).u32(0);
    auto data = readable(b.bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &wave, 1, result);
    // The entry and its data agree on 72 bytes, so opening succeeds. That two keybanks do not fit
    // into them shows once the waveform itself is checked.
    ASSERT_EQ(result, ContRes_Success);
    std::vector<Entry> waveforms, images;
    container.getEntryList(waveforms, ContType_Waveform, ContentNumber_All);
    container.getEntryList(images, ContType_WaveImage, ContentNumber_All);
    EXPECT_EQ(container.loadWaveData(waveforms, images), ContRes_BadFileFormat);
    EXPECT_FALSE(File::exists("w/waveform/f"));
}

// An entry may name up to 256 related files; one naming more is refused as the container is read (nothing of
// it registered), saying where that entry starts and how many it names. Empty names are passed over, not
// counted.
struct RelatedNamesRow
{
    const char* name;
    size_t names;
    size_t emptyNames;
    unsigned int result;
    size_t refusedCount; // what the fault says; 0 for a container that reads
};

class RelatedNames : public Container, public testing::WithParamInterface<RelatedNamesRow>
{
};

TEST_P(RelatedNames, AreReadUpToTheBoundAndAnEntryNamingMoreIsRefused)
{
    const RelatedNamesRow& row = GetParam();
    std::vector<std::string> names;
    for (size_t i = 0; i < row.names; ++i)
        names.push_back("r" + std::to_string(1000000 + i).substr(1));
    // The empty names go into the middle, so a reader that took one for the end of the list would
    // lose the second half.
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2), row.emptyNames,
                 std::string());
    // The bound belongs to reading: writing takes 4000 names without an error, which is how the
    // refused containers are made. The overfull entry comes second, so the fault has to name a
    // place behind a good one.
    const Bytes bytes = write({{ContType_Voice,
                                {content(0x3F0800, "Lead", "3F0800-Voice.vce", {"0001-Waveform.wfm"}),
                                 content(0x3F0801, "Many", "3F0801-Voice.vce", names)}}});
    server.registered.clear();

    auto data = readable(bytes);
    unsigned int result = 0;
    ProjectFile container(data.get(), OpenMode_Read, &server, 1, result);
    EXPECT_EQ(result, row.result);
    const ProjectFile::ReadFault& fault = container.getReadFault();
    if (row.result != ContRes_Success)
    {
        EXPECT_TRUE(fault.found);
        EXPECT_FALSE(fault.cutShort);
        // The header, one catalogue record pair, the chunk's id, size and count, then the first entry:
        // "Entr", its size, 21 bytes of fields, "Lead", "3F0800-Voice.vce" and one related name, each ended.
        EXPECT_EQ(fault.offset, 64u + 16 + 12 + 8 + 21 + 5 + 17 + 18);
        // The count covers all names of the entry that are not empty, 4000 in the largest row, so
        // reading goes on counting past the bound and does not stop at 257.
        EXPECT_EQ(fault.relatedFiles, row.refusedCount);
        EXPECT_TRUE(server.registered.empty());
        return;
    }
    EXPECT_EQ(fault.relatedFiles, 0u);
    std::vector<Entry> entries;
    ASSERT_EQ(container.getEntryList(entries, ContType_Voice, 0x3F0801u), ContRes_Success);
    ASSERT_EQ(entries.size(), 1u);
    // Empty names are not given back, so they are taken out of the expected list as well.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    EXPECT_EQ(entries[0].relatedFiles, names);
}

INSTANTIATE_TEST_SUITE_P(Container, RelatedNames,
                         testing::Values(RelatedNamesRow{"None", 0, 0, ContRes_Success, 0},
                                         RelatedNamesRow{"AFullDrumVoice", 73, 0, ContRes_Success, 0},
                                         RelatedNamesRow{"TheBound", 256, 0, ContRes_Success, 0},
                                         RelatedNamesRow{"TheBoundAndEmptyNames", 256, 40, ContRes_Success,
                                                         0},
                                         RelatedNamesRow{"OneMore", 257, 0, ContRes_BadFileFormat, 257},
                                         RelatedNamesRow{"Thousands", 4000, 3, ContRes_BadFileFormat, 4000}),
                         [](const testing::TestParamInfo<RelatedNamesRow>& info)
                         { return std::string(info.param.name); });

// The voices of the user banks of a file may name at most 6,432 related files together (8 for each of the 512
// normal voices, 73 for each of the 32 drum voices), its other entries 65,536 (256 for each of the 256 mixing
// voices), and an entry of a user content type may not carry the number of an entry of its type before it. A
// file passing either is refused as it is read, nothing of it registered, the fault saying where.
struct WholeFileRow
{
    const char* name;
    std::vector<std::pair<_ContType, std::vector<_ContentInfo>>> types;
    unsigned int result;
    size_t faultEntry;              // the refused entry's index among the entries of the first type
    size_t relatedFilesInFile;      // what the fault says of the names together
    bool ofBankVoices;              // ... and of which entries
    std::ptrdiff_t repeatedEntry;   // the index of the entry numbered as the refused one, or -1
    unsigned int number = 0x3F0801; // ... and the number the two have
};

std::vector<std::string> names(size_t count)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back("r" + std::to_string(1000000 + i).substr(1));
    return out;
}

// The number of the user bank voice at `index`: the four normal banks of 128, then the drum bank.
unsigned int bankVoice(size_t index)
{
    const auto i = static_cast<unsigned int>(index);
    // Each normal bank has 128 voices and starts 0x100 after the one before: index 130 gives
    // 0x3F0800 + 0x100 + 2 = 0x3F0902. Index 512 is the first drum voice, 0x3F2800.
    return i < 512 ? 0x3F0800 + (i / 128) * 0x100 + i % 128 : 0x3F2800 + (i - 512);
}

// `count` voices, each naming `eachNaming` related files but the last, which names `lastNaming`: voices of
// the user banks, or mixing voices of multis 0 to 15.
std::vector<_ContentInfo> voices(size_t count, size_t eachNaming, size_t lastNaming, bool bank = true)
{
    std::vector<_ContentInfo> out;
    // A mixing voice's number has its multi in the higher byte and one of 16 parts in the low one:
    // index 17 gives 0x3F8080 + 0x100 + 1 = 0x3F8181.
    for (size_t i = 0; i < count; ++i)
        out.push_back(
            content(bank ? bankVoice(i) : 0x3F8080 + static_cast<unsigned int>((i / 16) * 0x100 + i % 16),
                    "V", "v.vce", names(i + 1 == count ? lastNaming : eachNaming)));
    return out;
}

std::vector<WholeFileRow> wholeFileRows()
{
    std::vector<WholeFileRow> rows;
    // 25 voices with 256 names and one with 32 make 6400 + 32 = 6432, exactly the bound. No voice
    // exceeds its own 256.
    rows.push_back({"TheBoundOfTheBankVoices",
                    {{ContType_Voice, voices(26, 256, 32)}},
                    ContRes_Success,
                    0,
                    0,
                    false,
                    -1});
    // One name more makes 6433, and the fault points at entry 25, the one whose names pass the
    // bound.
    rows.push_back({"OneNameOverIt",
                    {{ContType_Voice, voices(26, 256, 33)}},
                    ContRes_BadFileFormat,
                    25,
                    6433,
                    true,
                    -1});
    // The bound is passed long before the last voice: after entry 25 the sum is 26 * 256 = 6656,
    // and reading stops there.
    rows.push_back({"EveryBankVoiceAtItsOwnBound",
                    {{ContType_Voice, voices(544, 256, 256)}},
                    ContRes_BadFileFormat,
                    25,
                    6656,
                    true,
                    -1});
    {
        std::vector<_ContentInfo> both = voices(26, 256, 32);
        const std::vector<_ContentInfo> mixing = voices(256, 256, 256, false);
        both.insert(both.end(), mixing.begin(), mixing.end());
        // The two sums are kept apart: 6432 names of bank voices and 65,536 of mixing voices stand
        // in one file and neither counts towards the other.
        rows.push_back({"BothBoundsAtOnce", {{ContType_Voice, both}}, ContRes_Success, 0, 0, false, -1});
        // 0x3F9080 follows the last of the 16 multis, so the number repeats none before it. Its
        // one name makes 65,537, at index 26 + 256 = 282.
        both.push_back(content(0x3F9080, "One more", "v.vce", names(1)));
        rows.push_back({"OneNameOverTheOthersBound",
                        {{ContType_Voice, both}},
                        ContRes_BadFileFormat,
                        282,
                        65537,
                        false,
                        -1});
    }
    {
        std::vector<_ContentInfo> repeated = voices(4, 1, 1);
        // Entry 3 takes the number of entry 1, 0x3F0801, which is the default of the row's number
        // field. The fault names both entries.
        repeated[3].contentNumber = repeated[1].contentNumber;
        rows.push_back(
            {"ANumberRepeated", {{ContType_Voice, repeated}}, ContRes_BadFileFormat, 3, 0, false, 1});
    }
    // The special numbers: a bank (FFFFFFF9 to FFFFFFFC), every voice (FFFFFFFE) and none (FFFFFFFF) name
    // no voice of their own, and two voices under one of them are refused as a repeat; "unused" asks for a
    // free place for each and may stand on several.
    for (const auto& [name, special] :
         std::initializer_list<std::pair<const char*, unsigned int>>{{"TwoVoicesNumberedBank4", 0xFFFFFFF9},
                                                                     {"TwoVoicesNumberedBank1", 0xFFFFFFFC},
                                                                     {"TwoVoicesNumberedAll", 0xFFFFFFFE},
                                                                     {"TwoVoicesNumberedVoid", 0xFFFFFFFF}})
    {
        std::vector<_ContentInfo> two = voices(3, 1, 1);
        // Voice 0 keeps an ordinary number, so the repeat is between entries 1 and 2.
        two[1].contentNumber = special;
        two[2].contentNumber = special;
        rows.push_back({name, {{ContType_Voice, two}}, ContRes_BadFileFormat, 2, 0, false, 1, special});
    }
    {
        std::vector<_ContentInfo> one = voices(2, 1, 1);
        // A special number on a single voice is accepted; it is the second voice under it that is
        // refused.
        one[1].contentNumber = 0xFFFFFFFE;
        rows.push_back({"OneVoiceNumberedAll", {{ContType_Voice, one}}, ContRes_Success, 0, 0, false, -1});
        std::vector<_ContentInfo> unused = voices(3, 1, 1);
        unused[1].contentNumber = 0xFFFFFFFD;
        unused[2].contentNumber = 0xFFFFFFFD;
        rows.push_back(
            {"TwoVoicesNumberedUnused", {{ContType_Voice, unused}}, ContRes_Success, 0, 0, false, -1});
        std::vector<_ContentInfo> arpeggios{content(0xFFFFFFFE, "A", "a.arp"),
                                            content(0xFFFFFFFE, "B", "b.arp")};
        rows.push_back({"TwoArpeggiosNumberedAllAreNoVoices",
                        {{ContType_Arpeggio, arpeggios}},
                        ContRes_Success,
                        0,
                        0,
                        false,
                        -1});
    }
    // Number 3 stands once among the voices and once among the arpeggios: repeats are looked for
    // within one type.
    rows.push_back({"TheSameNumberInTwoTypes",
                    {{ContType_Voice, {content(3, "V", "v.vce")}},
                     {ContType_Arpeggio, {content(3, "A", "a.arp"), content(4, "B", "b.arp")}}},
                    ContRes_Success,
                    0,
                    0,
                    false,
                    -1});
    return rows;
}

class WholeFile : public Container, public testing::WithParamInterface<WholeFileRow>
{
};

TEST_P(WholeFile, NamesAtMostTheBoundsAndEachNumberOnce)
{
    const WholeFileRow& row = GetParam();
    const Bytes bytes = write(row.types);
    // Writing may have told the server things of its own; from here on the list shows what opening
    // the container registers, which must be nothing, whether it is refused or not.
    server.registered.clear();
    unsigned int result = 0;
    ProjectFile container(std::span<const unsigned char>(bytes), &server, 1, result);
    EXPECT_EQ(result, row.result);
    EXPECT_TRUE(server.registered.empty());
    const ProjectFile::ReadFault& fault = container.getReadFault();
    if (row.result == ContRes_Success)
    {
        EXPECT_FALSE(fault.found);
        return;
    }
    // Where each entry of the first type starts: the header, the catalogue, the chunk's id, size and count,
    // then the entries one after another.
    const auto entryAt = [&](size_t index)
    {
        // Each type has an entry record and a data record, 16 bytes together. With one type the
        // first entry starts at 64 + 16 + 12 = 92, and each step adds the item's size and the 8
        // bytes of its tag and size field.
        size_t at = 64 + 16 * row.types.size() + 12;
        for (size_t i = 0; i < index; ++i)
            at += 8 + beU32(bytes, at + 4);
        return static_cast<unsigned int>(at);
    };
    EXPECT_TRUE(fault.found);
    EXPECT_FALSE(fault.cutShort);
    EXPECT_EQ(fault.offset, entryAt(row.faultEntry));
    // This count belongs to the bound of a single entry. No entry here names more than 256 files,
    // so it stays 0 while the count for the whole file tells the fault.
    EXPECT_EQ(fault.relatedFiles, 0u);
    EXPECT_EQ(fault.relatedFilesInFile, row.relatedFilesInFile);
    EXPECT_EQ(fault.ofBankVoices, row.ofBankVoices);
    // A row without a repeat has -1, and the fault then carries 0 for both the earlier entry's
    // place and the number.
    EXPECT_EQ(fault.repeatedEntry,
              row.repeatedEntry < 0 ? 0u : entryAt(static_cast<size_t>(row.repeatedEntry)));
    EXPECT_EQ(fault.number, row.repeatedEntry < 0 ? 0u : row.number);
}

INSTANTIATE_TEST_SUITE_P(Container, WholeFile, testing::ValuesIn(wholeFileRows()),
                         [](const testing::TestParamInfo<WholeFileRow>& info)
                         { return std::string(info.param.name); });

} // namespace

} // namespace project_file_test
