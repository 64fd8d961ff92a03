/*
 * Builds voice containers in memory, byte by byte, and checks what FerruleProjectFile makes of
 * them: the names and numbers it lists, the version index it finds and the bytes it extracts. The
 * first two tests call the static converters directly on plain strings and entries. The others run
 * the whole path: container() lays out the bytes, the fixture's open() wraps them in a Data, and
 * entries listed from that file are what extractVoice() takes. The last test stores the same kind
 * of bytes as a file and lets the server choose the reader.
 */
#include "station/FerruleProjectFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StationTestSupport.h"
#include "contsrv/Data.h"
#include "contsrv/FileLayer.h"

namespace ferrule_project_file_test
{

using namespace ContSrv;
using namespace StationTest;
using Entry = ProjectFile::EntryElement;

namespace
{

// One voice to be written. The length of bytes goes into the container twice, in the entry item
// and before the data item, and a reader can compare the two.
struct Voice
{
    std::string name;
    std::uint32_t number;
    std::string file;
    Bytes bytes;
};

// Names and file names vary in length and sit back to back in an entry item, so they need the
// closing NUL. Chunk ids and the version are written without one.
void append(Bytes& b, const std::string& text, bool terminated)
{
    b.insert(b.end(), text.begin(), text.end());
    if (terminated)
        b.push_back(0);
}

// Writing at b.size() makes putU32 grow the buffer by four bytes, so this appends in big-endian
// order.
void appendU32(Bytes& b, std::uint32_t v)
{
    putU32(b, b.size(), v);
}

// A container of this product's format holding voices: header with the version, catalogue, entry chunk, data
// chunk.
Bytes container(const std::string& version, const std::vector<Voice>& voices)
{
    Bytes b;
    append(b, "KORVEL-JSFC", false);
    b.resize(16, 0);
    append(b, version, false);
    b.resize(32, 0);
    appendU32(b, 16);
    b.resize(64, 0xFF);
    // The catalogue is reserved as zeros here and filled in at the end, because the chunk offsets
    // are known only once the chunks are written.
    const std::size_t catalogue = b.size();
    b.resize(catalogue + 16, 0);

    Bytes items;
    // Offset of the next data item from the start of the data chunk. The first one follows the id,
    // the size and the count, 12 bytes in all.
    std::uint32_t relative = 12;
    for (const Voice& v : voices)
    {
        Bytes item;
        item.push_back(0x03);
        item.push_back(0xE8);
        item.push_back(0x03);
        item.push_back(0xE8);
        appendU32(item, static_cast<std::uint32_t>(v.bytes.size()));
        appendU32(item, 0);
        appendU32(item, relative);
        appendU32(item, v.number);
        item.push_back(0);
        append(item, v.name, true);
        append(item, v.file, true);
        append(items, "Entr", false);
        appendU32(items, static_cast<std::uint32_t>(item.size()));
        items.insert(items.end(), item.begin(), item.end());
        // A data item is an id and a length, 8 bytes, and then the payload. Payloads of 3, 1 and 1
        // bytes thus start their items at 12, 23 and 32, and leave relative at 41.
        relative += 8 + static_cast<std::uint32_t>(v.bytes.size());
    }
    const std::size_t entryChunk = b.size();
    append(b, "EVCE", false);
    // The chunk size leaves out the id and the size word itself but includes the four bytes of the
    // count.
    appendU32(b, static_cast<std::uint32_t>(4 + items.size()));
    appendU32(b, static_cast<std::uint32_t>(voices.size()));
    b.insert(b.end(), items.begin(), items.end());

    const std::size_t dataChunk = b.size();
    append(b, "DVCE", false);
    // After the loop relative is the length of the whole chunk, so 41 gives a size of 33: the
    // count and three items of 11, 9 and 9 bytes.
    appendU32(b, relative - 8);
    appendU32(b, static_cast<std::uint32_t>(voices.size()));
    for (const Voice& v : voices)
    {
        append(b, "Data", false);
        appendU32(b, static_cast<std::uint32_t>(v.bytes.size()));
        b.insert(b.end(), v.bytes.begin(), v.bytes.end());
    }
    putText(b, catalogue, "EVCE", 4);
    putU32(b, catalogue + 4, static_cast<std::uint32_t>(entryChunk));
    putText(b, catalogue + 8, "DVCE", 4);
    putU32(b, catalogue + 12, static_cast<std::uint32_t>(dataChunk));
    return b;
}

} // namespace

TEST(FerruleProjectFile, VoiceAndArpeggioNamesGetThisProductsCategoryNumbers)
{
    // A leading number above 255 is dropped when a colon follows it, and the rest is read again:
    // "300:35:Pad" keeps 35, while "300:Pad" has no number left and gets 0. Without a colon the
    // text is the name itself, and a number above 255 also gives the category plus 16: "300"
    // becomes "316:300".
    const std::pair<const char*, const char*> voices[] = {
        {"300:35:Pad", "35:Pad"},
        {"300:Pad", "0:Pad"},
        {"300", "316:300"},
        {"Pad", "0:Pad"},
        {"12:Pad", "12:Pad"},
        {"255:Pad", "255:Pad"},
        {"256", "272:256"},
        {"", "0:"},
        // A number too long for 32 bits does not wrap into a small category.
        {"99999999999999999999:Pad", "0:Pad"},
    };
    for (const auto& [before, after] : voices)
    {
        std::string name = before;
        FerruleProjectFile::convertVoiceCategory(name);
        EXPECT_EQ(name, after) << before;
    }
    // Arpeggio numbers from 272 on move up by 16, so 272 becomes 288 while 271 stays. In "280:a:b"
    // the middle part is lost and only the last one remains as the name.
    const std::pair<const char*, const char*> arpeggios[] = {
        {"280:Seq", "296:Seq"}, {"271:Seq", "271:Seq"}, {"272:Seq", "288:Seq"},
        {"Seq", "0:Seq"},       {"280:a:b", "296:b"},
    };
    for (const auto& [before, after] : arpeggios)
    {
        std::string name = before;
        FerruleProjectFile::convertArpeggioCategory(name);
        EXPECT_EQ(name, after) << before;
    }
}

TEST(FerruleProjectFile, SequencerVoicesLeaveTheVoiceList)
{
    std::vector<Entry> list(5);
    // The values probe both sides of the sequencer numbers: 0x3F7FFF just below and 0x400000 just
    // above must stay, and the two between them must go. The order of the rest is kept.
    const unsigned int numbers[] = {0x3F0800, 0x3F8080, 0x3FC080, 0x3F7FFF, 0x400000};
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].number = numbers[i];
    EXPECT_EQ(FerruleProjectFile::popSequencerVoice(list), ContSrv::ContRes_Success);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, 0x3F0800u);
    EXPECT_EQ(list[1].number, 0x3F7FFFu);
    EXPECT_EQ(list[2].number, 0x400000u);
}

class FerruleContainer : public StationFixture
{
protected:
    // The file gets a raw pointer and the fixture keeps ownership. Each call replaces the Data, so
    // finish reading from an earlier file before opening another.
    std::unique_ptr<FerruleProjectFile> open(const Bytes& bytes, unsigned int& result)
    {
        data = std::make_unique<Data>(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
        return std::make_unique<FerruleProjectFile>(data.get(), OpenMode_Read, server.get(), 1, result);
    }
    std::unique_ptr<Data> data;
};

TEST_F(FerruleContainer, ListsWithoutSequencerVoicesAndWithConvertedNames)
{
    const std::vector<Voice> voices = {{"300:35:Pad", 0x3F0800, "3F0800-Pad.vce", {1, 2, 3}},
                                       {"Seq", 0x3F8080, "3F8080-Seq.vce", {4}},
                                       {"Song", 0x3FC080, "3FC080-Song.vce", {5}}};
    // Starting from a value other than success shows that the constructor really set the result.
    unsigned int result = ContRes_Void;
    auto file = open(container("1.0.0", voices), result);
    ASSERT_EQ(result, ContRes_Success);
    EXPECT_EQ(file->getVersionIndex(), 0u);

    std::vector<Entry> list;
    list.push_back(Entry{});
    list.back().number = 0x3F8000; // a sequencer voice the caller had put there is removed too
    ASSERT_EQ(file->getEntryList(list, ContType_Voice, ContentNumber_All), ContRes_Success);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].number, 0x3F0800u);
    EXPECT_EQ(list[0].name, "35:Pad");

    std::vector<Entry> range;
    // The range covers all three voices and the set below names a sequencer voice outright, yet
    // each overload must still return the one ordinary voice.
    ASSERT_EQ(file->getEntryList(range, ContType_Voice, 0x3F0000u, 0x3FFFFFu), ContRes_Success);
    EXPECT_EQ(range.size(), 1u);
    std::vector<Entry> set;
    ASSERT_EQ(file->getEntryList(set, ContType_Voice, std::set<unsigned int>{0x3F8080u, 0x3F0800u}),
              ContRes_Success);
    EXPECT_EQ(set.size(), 1u);
}

TEST_F(FerruleContainer, AnUnknownVersionPassesTheDataThroughUnchanged)
{
    const Bytes bytes = {9, 8, 7, 6, 5, 4, 3};
    unsigned int result = ContRes_Void;
    auto file = open(container("3.0.0", {{"12:Lead", 0x3F0801, "3F0801-Lead.vce", bytes}}), result);
    ASSERT_EQ(result, ContRes_Success);
    EXPECT_EQ(file->getVersionIndex(), 3u);
    std::vector<Entry> list;
    ASSERT_EQ(file->getEntryList(list, ContType_Voice, ContentNumber_All), ContRes_Success);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "12:Lead");
    // Extraction writes into the server's work directory under the entry's fileName, which is why
    // the bytes are read back from there.
    ASSERT_EQ(file->extractVoice(list[0], {}), ContRes_Success);

    std::string path;
    server->getWorkDirectory(path, ContType_Voice);
    std::vector<unsigned char> written;
    ASSERT_EQ(FileLayer::standard().readFile((path + list[0].fileName).c_str(), written), ContRes_Success);
    EXPECT_EQ(written, bytes);

    // A damaged data item: its size disagrees with the entry.
    Bytes damaged = container("3.0.0", {{"12:Lead", 0x3F0801, "3F0801-Lead.vce", bytes}});
    // The payload is the last thing in the container, so the byte just before it is the low byte
    // of its big-endian length: 7 becomes 99 while the entry still says 7. Listing must still
    // succeed, and only extraction reports the bad format.
    damaged[damaged.size() - bytes.size() - 1] = 99;
    auto broken = open(damaged, result);
    ASSERT_EQ(result, ContRes_Success);
    std::vector<Entry> again;
    ASSERT_EQ(broken->getEntryList(again, ContType_Voice, ContentNumber_All), ContRes_Success);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(broken->extractVoice(again[0], {}), ContRes_BadFileFormat);
}

TEST_F(FerruleContainer, ThePathFormReadsThroughTheFileLayer)
{
    const std::string path = root + "/import/VOICES.F5V";
    storeFile(path, container("1.0.1", {{"280:Pad", 0x3F0802, "3F0802-Pad.vce", {1}}}));
    unsigned int result = ContRes_Void;
    std::unique_ptr<ProjectFile> opened(server->createProjectFile(path.c_str(), OpenMode_Read, 1, result));
    ASSERT_EQ(result, ContRes_Success);
    // The server returns the base type, so the cast proves which reader it picked for this path.
    ASSERT_NE(dynamic_cast<FerruleProjectFile*>(opened.get()), nullptr);
    EXPECT_EQ(opened->getVersionIndex(), 1u);
    std::vector<Entry> list;
    ASSERT_EQ(opened->getEntryList(list, ContType_Voice, ContentNumber_All), ContRes_Success);
    ASSERT_EQ(list.size(), 1u);
    // 280 is above 255 and is dropped, and no second number follows it, which leaves category 0.
    EXPECT_EQ(list[0].name, "0:Pad");
}

} // namespace ferrule_project_file_test
