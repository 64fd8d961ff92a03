/*
 * Drives one station server through its content conversions, file naming and listing, waveform
 * registration, keybank wave records, device calls and project file opening. The conversion tables
 * copy a few bytes into a Data, call a slot through a member pointer, then compare the result code
 * and the payload that comes out. The fixture supplies the server, its manager and a root folder,
 * while the listing test makes a folder of its own that goes away with it. The waveform name test
 * replaces the fixture's server to set its own limit, and the last test shares one server between
 * two threads.
 */
#include "station/StationServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "StationTestSupport.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/WaveformData.h"
#include "evtsrv/MemoryHolder.h"

namespace station_server_test
{

using namespace ContSrv;
using namespace StationTest;

namespace
{

// The size is fixed when the Data is made, and the bytes are then copied straight into its
// payload. Callers build a new source for each conversion, so nothing a call does to its input can
// affect the next one.
std::unique_ptr<Data> source(const Bytes& bytes)
{
    auto data = std::make_unique<Data>(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return data;
}

// Copies the payload from its first byte whatever the current read position is, so a conversion
// that leaves the position elsewhere does not change the comparison.
Bytes payload(const Data& data)
{
    return Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
}

// A folder on the disk that removes itself.
struct TemporaryFolder
{
    TemporaryFolder()
    {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array, not a string literal.
        char pattern[] = "/tmp/station-test-XXXXXX";
        path = mkdtemp(pattern);
        path += "/";
    }
    // rmdir removes an empty folder only, so the files go first. Just the names noted by write()
    // are known here; a file put into the folder in another way would keep it on the disk.
    ~TemporaryFolder()
    {
        for (const std::string& file : files)
            std::remove((path + file).c_str());
        rmdir(path.c_str());
    }
    // A failing ASSERT in this helper returns from the helper alone: the test goes on, and the
    // file is not noted for removal.
    void write(const std::string& name, std::size_t size, mode_t mode)
    {
        FILE* f = std::fopen((path + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::vector<char> bytes(size, 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // The mode is set after the file is made because fopen creates it with a mode cut down by
        // the process's umask, and the listing test compares the permissions exactly.
        chmod((path + name).c_str(), mode);
        files.push_back(name);
    }
    std::string path;
    std::vector<std::string> files;
};

using StationServerTest = StationFixture;

} // namespace

TEST_F(StationServerTest, ConversionSlotsDispatchByFamilyAndType)
{
    const Bytes bytes = {9, 8, 7, 6, 5};

    // The Sennet model converts like the Brindle model except for its system block.
    auto in = source(bytes);
    Data viaSennet;
    Data viaBrindle;
    const unsigned int sennet = server->convertFromSennet(ContType_Master, *in, viaSennet);
    in = source(bytes);
    EXPECT_EQ(server->convertFromBrindle(ContType_Master, *in, viaBrindle), sennet);
    // A five-byte master is refused by the conversion, so both payloads are empty here. What the
    // comparison shows is that both models refuse it with the same code and write nothing.
    EXPECT_EQ(payload(viaSennet), payload(viaBrindle));

    // Sibling containers of version 1.0.1 pass a song through unchanged.
    in = source(bytes);
    Data song;
    EXPECT_EQ(server->convertFromFerruleV110(ContType_Song, *in, song), ContRes_Success);
    EXPECT_EQ(payload(song), bytes);
    // The copy must leave the position at the start, so that whoever reads the song next begins
    // with its first byte.
    EXPECT_EQ(song.payloadOffset(), 0u);

    // The slot is a member pointer so that one table can mix conversion functions. "copied" tells
    // apart two kinds of success: the payload equals the source, or the call succeeds and leaves
    // the target empty.
    struct Case
    {
        const char* what;
        unsigned int (StationServer::*slot)(_ContType, Data&, Data&);
        _ContType type;
        unsigned int expected;
        bool copied;
    };
    // The rows cover three outcomes. A Brindle song chain succeeds with the five bytes copied, a
    // Brindle pattern chain succeeds with an empty target, and a Brindle waveform gives DoNothing
    // with an empty target.
    const Case cases[] = {
        {"rack model performance", &StationServer::convertFromFerruleModule, ContType_Performance,
         ContRes_DoNothing, false},
        {"Wendle sample voice", &StationServer::convertFromWendle, static_cast<_ContType>(27),
         ContRes_DoNothing, false},
        {"Wendle sequence chain", &StationServer::convertFromWendle, ContType_SeqChain, ContRes_Success,
         false},
        {"Brindle song chain", &StationServer::convertFromBrindle, ContType_SongChain, ContRes_Success, true},
        {"Brindle pattern chain", &StationServer::convertFromBrindle, ContType_PatternChain, ContRes_Success,
         false},
        {"Brindle waveform", &StationServer::convertFromBrindle, ContType_Waveform, ContRes_DoNothing, false},
        {"sibling favourites", &StationServer::convertFromFerruleV100, ContType_Favorite, ContRes_Success,
         true},
        {"sibling remote", &StationServer::convertFromFerruleV100, ContType_Remote, ContRes_DoNothing, false},
    };
    for (const Case& c : cases)
    {
        in = source(bytes);
        Data out;
        // The member pointer is applied to the raw pointer from get(), and the parentheses are
        // needed because a call binds tighter than ->*.
        EXPECT_EQ((server.get()->*c.slot)(c.type, *in, out), c.expected) << c.what;
        EXPECT_EQ(payload(out), c.copied ? bytes : Bytes{}) << c.what;
    }
}

// Older and sibling multis, masters, performances, systems, arpeggios, patterns and songs reach their
// conversions: a five-byte source is far shorter than any of their structures, so each is refused by the
// conversion itself (never DoNothing) and nothing is written.
TEST_F(StationServerTest, ForeignContentReachesItsConversion)
{
    const Bytes bytes = {9, 8, 7, 6, 5};
    struct Case
    {
        const char* what;
        unsigned int (StationServer::*slot)(_ContType, Data&, Data&);
        _ContType type;
    };
    const Case cases[] = {
        {"Brindle arpeggio", &StationServer::convertFromBrindle, ContType_Arpeggio},
        {"Brindle pattern", &StationServer::convertFromBrindle, ContType_Pattern},
        {"Brindle song", &StationServer::convertFromBrindle, ContType_Song},
        {"Sennet song", &StationServer::convertFromSennet, ContType_Song},
        {"Wendle arpeggio", &StationServer::convertFromWendle, ContType_Arpeggio},
        {"Brindle multi", &StationServer::convertFromBrindle, ContType_MultiTemplate},
        {"Brindle song multi", &StationServer::convertFromBrindle, ContType_SongMulti},
        {"Brindle master", &StationServer::convertFromBrindle, ContType_Master},
        {"Brindle performance", &StationServer::convertFromBrindle, ContType_Performance},
        {"Brindle system", &StationServer::convertFromBrindle, ContType_System},
        {"Sennet system", &StationServer::convertFromSennet, ContType_System},
        {"Wendle multi", &StationServer::convertFromWendle, ContType_MultiTemplate},
        {"Wendle master", &StationServer::convertFromWendle, ContType_Master},
        {"Wendle performance", &StationServer::convertFromWendle, ContType_Performance},
        {"Wendle system", &StationServer::convertFromWendle, ContType_System},
        {"sibling pattern multi", &StationServer::convertFromFerruleV100, ContType_PatternMulti},
        {"sibling master", &StationServer::convertFromFerruleV100, ContType_Master},
        {"sibling performance", &StationServer::convertFromFerruleV110, ContType_Performance},
        {"sibling system", &StationServer::convertFromFerruleV100, ContType_System},
    };
    for (const Case& c : cases)
    {
        auto in = source(bytes);
        Data out;
        const unsigned int result = (server.get()->*c.slot)(c.type, *in, out);
        // The exact error code is left open, as the conversions may refuse for different reasons.
        // Ruling out DoNothing shows that the slot was wired to a conversion; ruling out success
        // shows that the short source was noticed.
        EXPECT_NE(result, ContRes_DoNothing) << c.what;
        EXPECT_NE(result, ContRes_Success) << c.what;
        EXPECT_EQ(payload(out), Bytes{}) << c.what;
    }
}

TEST_F(StationServerTest, ReaderVoiceKindsShareTheVoiceFileNames)
{
    // Both calls get the same id, 0x3F0812, so a difference could come only from the type.
    for (unsigned int type = 25; type <= 28; ++type)
    {
        std::string kind;
        std::string voice;
        ASSERT_EQ(server->createDataFilename(static_cast<_ContType>(type), 0x3F0812, kind), ContRes_Success);
        ASSERT_EQ(server->createDataFilename(ContType_Voice, 0x3F0812, voice), ContRes_Success);
        EXPECT_EQ(kind, voice) << type;
        // Two empty names would compare equal as well, so the name must also hold something.
        EXPECT_FALSE(kind.empty());
    }
}

TEST_F(StationServerTest, OlderAndSiblingFilesAreListedWithTheirKinds)
{
    TemporaryFolder folder;
    // The size and mode differ from each other and from the kind, so fields written in the wrong
    // order would show. The extensions are in lower case here and in upper case in the next file,
    // and both are recognised.
    folder.write("a.f5g", 1234, 0644);
    folder.write("b.D5A", 10, 0600);
    folder.write("c.txt", 10, 0644);

    EvtSrv::MemoryHolder list(256);
    ASSERT_EQ(server->encodeFileListElement(list, folder.path, "a.f5g"), ContRes_Success);
    struct stat status
    {
    };
    ASSERT_EQ(stat((folder.path + "a.f5g").c_str(), &status), 0);
    // Encoding leaves the position behind what it wrote, so reading starts over at the first byte
    // after the header. The fields must be read in the order they were written: kind, name,
    // permissions, owner, group, size.
    list.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    std::uint32_t value = 0;
    std::string name;
    ASSERT_TRUE(list.readU32(value));
    EXPECT_EQ(value, 4u);
    ASSERT_TRUE(list.readText(name));
    // The length is checked apart from the text to show that no terminating zero or padding is
    // counted in the name.
    EXPECT_EQ(name.size(), 5u);
    EXPECT_EQ(name, "a.f5g");
    ASSERT_TRUE(list.readU32(value));
    // These are the permission bits alone; the full st_mode of a regular file would also carry its
    // type and read 0100644.
    EXPECT_EQ(value, 0644u);
    ASSERT_TRUE(list.readU32(value));
    // Owner and group depend on who runs the tests, so they are compared with what stat reports
    // and not with fixed numbers.
    EXPECT_EQ(value, status.st_uid);
    ASSERT_TRUE(list.readU32(value));
    EXPECT_EQ(value, status.st_gid);
    ASSERT_TRUE(list.readU32(value));
    EXPECT_EQ(value, 1234u);

    EvtSrv::MemoryHolder second(256);
    ASSERT_EQ(server->encodeFileListElement(second, folder.path, "b.D5A"), ContRes_Success);
    second.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    ASSERT_TRUE(second.readU32(value));
    EXPECT_EQ(value, 1u);

    // Another extension: nothing written, still a success; a missing file: the file-status error.
    EvtSrv::MemoryHolder other(256);
    EXPECT_EQ(server->encodeFileListElement(other, folder.path, "c.txt"), ContRes_Success);
    EXPECT_EQ(other.getPayloadSize(), 0u);
    EXPECT_NE(server->encodeFileListElement(other, folder.path, "missing.F5A"), ContRes_Success);
    // The same holder went through both calls, so neither the skipped extension nor the missing
    // file left a partly written element behind.
    EXPECT_EQ(other.getPayloadSize(), 0u);
}

TEST_F(StationServerTest, AWaveformNameWithBytesAbove0x7FIsRegisteredEmpty)
{
    // Room for waveforms 1 to 7 (number 0 is the dummy waveform).
    ContSrv::StationSizes sizes;
    sizes.userWaveformSum = 8;
    // The old server is destroyed before the new one starts. Assigning directly would run
    // startServer on the same manager while the old server was still alive.
    server.reset();
    server = ContSrv::startServer<ContSrv::StationServer>(&manager, sizes, (root + "/preset").c_str(),
                                                          (root + "/user").c_str());
    const unsigned int number = server->createWaveform(1, "Wave\xC3\xA9");
    ASSERT_NE(number, ContentNumber_Void);
    // createWaveform returns a number, but the name and information calls take an id, so the
    // number is translated first.
    const std::uint16_t id = server->getContentId(ContType_Waveform, number);
    // The starting text proves that the empty name was really written by the call and not merely
    // left alone.
    std::string name = "unchanged";
    ASSERT_EQ(server->getContentName(ContType_Waveform, id, name), ContRes_Success);
    EXPECT_EQ(name, "");
    // A null name is refused and gives the void number, unlike the unusable name above, which
    // still gets its entry.
    EXPECT_EQ(server->createWaveform(1, nullptr), ContentNumber_Void);

    // Its data file, as a wave load writes it; the removal takes the entry and the file.
    _ContentInfo info;
    ASSERT_EQ(server->getContentInformation(ContType_Waveform, id, info), ContRes_Success);
    std::string path;
    server->getWorkDirectory(path, ContType_Waveform);
    // The folder and the file name are joined without a separator, so the work directory has to
    // end in a slash.
    path += info.fileName;
    {
        // The inner block destroys the file object before the removal, so no handle to the data
        // file is open when it is deleted.
        WaveformData empty;
        DataFile file(path.c_str());
        ASSERT_EQ(file.fwrite(empty.payloadBytes(), empty.payloadSize()), empty.payloadSize());
    }
    EXPECT_EQ(server->removeWaveform(number), ContRes_Success);
    EXPECT_EQ(server->getContentInformation(ContType_Waveform, id, info), ContRes_EmptyContent);
    EXPECT_FALSE(ContSrv::File::exists(path.c_str()));
}

TEST_F(StationServerTest, KeybanksTakeWaveInformationChannelByChannel)
{
    WaveformData waveform;
    WaveformData::Keybank mono;
    mono.sampleBlockCount = 1;
    WaveformData::Keybank stereo;
    stereo.sampleBlockCount = 2;
    ASSERT_EQ(waveform.addKeybank(mono), ContRes_Success);
    ASSERT_EQ(waveform.addKeybank(stereo), ContRes_Success);

    EXPECT_EQ(server->setWaveInfoToKeybank(waveform, {}), ContRes_Success);
    // Records are handed out one per channel in keybank order: the first to the mono keybank, the
    // second and third to the left and right of the stereo one. Each record holds size, id and
    // address, so {20, 2, 200} becomes id 2 at address 200.
    ASSERT_EQ(server->setWaveInfoToKeybank(waveform, {{10, 1, 100}, {20, 2, 200}, {30, 3, 300}}),
              ContRes_Success);
    WaveformData::Keybank read;
    ASSERT_EQ(waveform.getKeybank(read, 1), ContRes_Success);
    EXPECT_EQ(read.wmdIdStartAddressL, 2u);
    EXPECT_EQ(read.waveStartAddressL, 200u);
    EXPECT_EQ(read.wmdIdStartAddressR, 3u);
    EXPECT_EQ(read.waveStartAddressR, 300u);

    std::vector<ProjectFile::_WaveInfo> infos;
    ASSERT_EQ(server->getWaveInfoFromKeybank(waveform, infos), ContRes_Success);
    ASSERT_EQ(infos.size(), 3u);
    // This system has no wave memory: sizes are 0 and an id is its own address.
    EXPECT_EQ(infos[2], (ProjectFile::_WaveInfo{0, 3, 3}));

    // More records than channels.
    EXPECT_EQ(server->setWaveInfoToKeybank(waveform, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}),
              ContRes_BadFileFormat);
}

TEST_F(StationServerTest, DeviceSlotsAnswerWithoutADevice)
{
    unsigned char buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(server->sendWaveImageToMemory(buffer, 4, 1, 0), ContRes_Success);
    EXPECT_EQ(server->receiveWaveImageFromMemory(buffer, 4, 1, 0), ContRes_Success);
    // The receive call reports success but leaves the buffer as it was, so a caller cannot take
    // success as proof of new data.
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(server->getDimmSize(), 0x40000000u);
    // 0x40000000 bytes are 1 GiB. The unused size equals the full size, as no wave memory is ever
    // taken up here.
    EXPECT_EQ(server->getUnusedDimmSize(), 0x40000000u);
    EXPECT_EQ(server->getWaveId(77), 77u);
    EXPECT_EQ(server->getWaveAddress(78), 78u);
    EXPECT_EQ(server->getWaveSize(78), 0u);
    EXPECT_EQ(server->initializeZNetDriver(), ContRes_Success);
    EXPECT_EQ(server->executeStorageDeviceFormat(DeviceName_Internal, root + "/internal", "",
                                                 StorageDevice::_FileSystem{}),
              ContRes_Success);
    // The internal storage above counts as formatted with nothing to do, whereas any real device
    // path such as this one is answered with DoNothing.
    EXPECT_EQ(
        server->executeStorageDeviceFormat("/dev/sdb1", root + "/usb", "", StorageDevice::_FileSystem{}),
        ContRes_DoNothing);
    Data data;
    // The cast gives the null a type, so that the text form of the call is the one chosen.
    EXPECT_EQ(server->exchangeVoiceName(data, static_cast<const char*>(nullptr)), ContRes_DoNothing);
    EXPECT_EQ(server->exchangeMultiName(data, nullptr), ContRes_DoNothing);
    EXPECT_EQ(server->exchangeWaveformNumber(data, {}), ContRes_Success);
}

TEST_F(StationServerTest, ContainersOpenByExtensionForReadingOnly)
{
    unsigned int result = ContRes_Void;
    EXPECT_EQ(server->createProjectFile((root + "/x.B5A").c_str(), OpenMode_Write, 1, result), nullptr);
    EXPECT_EQ(server->createProjectFile((root + "/x.XYZ").c_str(), OpenMode_Read, 1, result), nullptr);
    // A file that is not there.
    EXPECT_EQ(server->createProjectFile((root + "/missing.F5V").c_str(), OpenMode_Read, 1, result), nullptr);
    // The result tells a missing file apart from the other reasons for a null pointer. It starts
    // as ContRes_Void, so the code must have been set by one of these calls.
    EXPECT_EQ(result, ContRes_FileNotFound);
}

// The converter is shared by every slot; conversions on two threads take turns (the sanitizer builds check
// it).
TEST_F(StationServerTest, ConversionsOnTwoThreadsTakeTurnsOnTheConverter)
{
    auto work = [this](unsigned char pan, int& good)
    {
        std::vector<unsigned char> header(64, 0);
        // The pan is the one byte that differs between the threads, 10 in one and 90 in the other,
        // so mixed-up conversions can be recognised by it.
        header[58] = pan;
        for (int round = 0; round < 20; ++round)
        {
            Data image;
            // The image is a two-byte keybank count followed by one 64-byte header.
            const unsigned short count = 1;
            image.write(&count, 1);
            image.write(header.data(), 64);
            // Writing moved the position to the end; the conversion reads from the current
            // position and would find nothing there.
            image.seekPayload(0);
            WaveformData waveform;
            WaveformData::Keybank keybank;
            if (server->convertWaveformFromBrindle(image, waveform) == ContRes_Success &&
                waveform.getKeybank(keybank, 0) == ContRes_Success && keybank.pan == pan)
                ++good;
            // The results of these calls are dropped: they are there so that other slots also run
            // while the second thread is converting.
            Data voice;
            (void)server->exchangeVoiceName(voice, "Name");
            (void)server->isUserVoiceInPerformance(voice);
        }
    };
    int first = 0;
    int second = 0;
    // std::thread copies its arguments, so std::ref is needed for the counts to reach the
    // variables here. Each thread has its own counter, and both are read only after the joins, so
    // they need no lock.
    std::thread a(work, 10, std::ref(first));
    std::thread b(work, 90, std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, 20);
    EXPECT_EQ(second, 20);
}

} // namespace station_server_test
