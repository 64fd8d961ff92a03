// The station server's instrument-side slots: wave images loaded into new or existing waveforms and
// saved back to a sample file, a failed or cancelled first load leaving no waveform, and the share,
// capacity and format slots through the installed runner.
#include <filesystem>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "WaveTestSupport.h"
#include "contsrv/PayloadText.h"
#include "contsrv/WavFile.h"
#include "contsrv/WaveformData.h"
#include "station/StationServer.h"

namespace station_services_test
{

using namespace ContSrv;
using namespace StationWaveTest;

namespace
{

// On a failure the list stays empty and the result says why. Tests check the result or the list
// size before they index into the list.
struct Keybanks
{
    unsigned int result = ContRes_Void;
    std::vector<WaveformData::Keybank> list;
};

} // namespace

class StationServices : public WaveFixture<StationServer>
{
protected:
    // The base set-up runs first because it provides the root folder used below. The waveform
    // limit counts the dummy number 0, so a sum of 4 leaves numbers 1 to 3 for the tests.
    void SetUp() override
    {
        WaveFixture<StationServer>::SetUp();
        StationSizes sizes;
        sizes.userWaveformSum = 4;
        start(sizes, (root + "/preset").c_str(), (root + "/user").c_str(), true, std::uint8_t(1));
    }
    // Goes by whether the server can name a file for the number; the file itself is not opened.
    bool hasWaveform(unsigned int number)
    {
        std::string path;
        return server->getWaveformFileName(number, path) == ContRes_Success;
    }
    Keybanks keybanks(unsigned int number)
    {
        Keybanks out;
        std::string path;
        out.result = server->getWaveformFileName(number, path);
        if (out.result != ContRes_Success)
            return out;
        // The keybanks are read from the waveform's file and not through the server, so the tests
        // see what a load really stored.
        WaveformFile file(path.c_str(), OpenMode_Read);
        std::unique_ptr<WaveformData> data(file.makeData<WaveformData>(unsigned(file.length()), 0, 0));
        if (!data)
        {
            out.result = ContRes_OpenError;
            return out;
        }
        for (unsigned short i = 0; i < data->getKeybankSum(); ++i)
        {
            WaveformData::Keybank keybank;
            out.result = data->getKeybank(keybank, i);
            out.list.push_back(keybank);
        }
        return out;
    }
    // End notices (progress, content number, result) of a load among the events.
    static std::vector<std::vector<std::uint32_t>> endsIn(const std::vector<ContSrvTest::Received>& events,
                                                          std::uint32_t id)
    {
        std::vector<std::vector<std::uint32_t>> out;
        for (const ContSrvTest::Received& e : events)
        {
            // The size is checked before the words are indexed. Word 0 is the id given to the
            // WavFile, which keeps the notices of other loads out; words 1 to 3 are progress,
            // content number and result.
            const bool end = e.type == EvtTyp_ProgressLoad && e.words.size() >= 4 && e.words[0] == id &&
                             (e.words[1] == ProgressValue_End || e.words[1] == ProgressValue_CancelEnd ||
                              e.words[1] == ProgressValue_ErrorEnd);
            // The loader's own notice at the span's end (950) is no end; the server's End carries 1000.
            if (end)
                out.push_back({e.words[1], e.words[2], e.words[3]});
        }
        return out;
    }
    // Waits for the first end notice and then returns those received so far under this id.
    // Comparing the whole list with one expected entry also catches a second end notice that has
    // already arrived.
    std::vector<std::vector<std::uint32_t>> loadEnds(std::uint32_t id)
    {
        EXPECT_TRUE(client->waitFor([&](const std::vector<ContSrvTest::Received>& events)
                                    { return !endsIn(events, id).empty(); }));
        return endsIn(client->snapshot(), id);
    }
};

TEST_F(StationServices, AFirstLoadMakesTheWaveformWithOneKeybankFromTheFile)
{
    putFile("/station-wave/Kick.wav", wavBytes(1, counting(5000), true, 10, 4998));
    // The last argument is the id under which the load's notices arrive, so each WavFile here has
    // its own.
    WavFile file("/station-wave/Kick.wav", OpenMode_Read, 71);
    ASSERT_FALSE(hasWaveform(2));
    // The wave id 7 is for the left channel and WaveId_Void stands in for the right one of a mono
    // file. ContentNumber_All means no single key is chosen, so the keybank spans notes 0 to 127
    // and takes its centre note from the file.
    EXPECT_EQ(server->loadWaveImage(0, &file, 7, WaveId_Void, 2, ContentNumber_All, 0), ContRes_Success);

    const Keybanks made = keybanks(2);
    ASSERT_EQ(made.result, ContRes_Success);
    ASSERT_EQ(made.list.size(), 1u);
    const WaveformData::Keybank& k = made.list[0];
    EXPECT_EQ(k.noteLimitLow, 0);
    EXPECT_EQ(k.noteLimitHigh, 127);
    EXPECT_EQ(k.centerNote, file.getCenterNote());
    EXPECT_EQ(k.sampleBlockCount, 1);
    EXPECT_EQ(k.sampleRate, 44100u);
    EXPECT_EQ(k.loopStartSamplePoint, 10u);
    EXPECT_EQ(k.loopEndSamplePoint, 4998u);
    EXPECT_EQ(k.sampleLength, 5000u);
    EXPECT_EQ(k.wmdIdStartAddressL, 7u);
    EXPECT_EQ(k.waveStartAddressL, 7u); // the editor's server: the address of a wave id is the id
    EXPECT_EQ(k.startSamplePoint, 0u);
    EXPECT_EQ(loadEnds(71),
              (std::vector<std::vector<std::uint32_t>>{{ProgressValue_End, 2, ContRes_Success}}));
    // The 5000 samples of two bytes each make 10000 bytes, sent in three blocks; the loop in the
    // file adds the fourth transfer.
    EXPECT_EQ(memory.toMemory().size(), 3u + 1u); // three blocks and the loop copy

    // A second load with a key puts its keybank first, on that one note.
    putFile("/station-wave/Snare.wav", wavBytes(1, counting(100)));
    WavFile second("/station-wave/Snare.wav", OpenMode_Read, 72);
    EXPECT_EQ(server->loadWaveImage(0, &second, 9, WaveId_Void, 2, 38, 0), ContRes_Success);
    const Keybanks both = keybanks(2);
    ASSERT_EQ(both.list.size(), 2u);
    EXPECT_EQ(both.list[0].noteLimitLow, 38);
    EXPECT_EQ(both.list[0].noteLimitHigh, 38);
    EXPECT_EQ(both.list[0].centerNote, 38);
    // The wave ids show the order: the new keybank with id 9 is at index 0 and the one from the
    // first load has moved to index 1.
    EXPECT_EQ(both.list[0].wmdIdStartAddressL, 9u);
    EXPECT_EQ(both.list[1].wmdIdStartAddressL, 7u);
}

TEST_F(StationServices, AFailedOrCancelledFirstLoadLeavesNoNewWaveform)
{
    putFile("/station-wave/mono.wav", wavBytes(1, counting(5000)));
    // The image needs three blocks, so the load breaks off after part of it has been sent. The
    // waveform must not exist afterwards in spite of that.
    memory.failToMemoryAt = 2;
    WavFile failing("/station-wave/mono.wav", OpenMode_Read, 81);
    EXPECT_EQ(server->loadWaveImage(0, &failing, 7, WaveId_Void, 1, ContentNumber_All, 0),
              ContRes_WriteError);
    EXPECT_FALSE(hasWaveform(1));
    EXPECT_EQ(loadEnds(81), (std::vector<std::vector<std::uint32_t>>{
                                {ProgressValue_ErrorEnd, ContentNumber_Void, ContRes_WriteError}}));

    {
        // The fake memory is shared with the server's transfers, so it is changed under its lock.
        // ~0u is a transfer number that is not reached and turns the failure off; clearing the
        // transfers lets the later check see this load alone.
        std::lock_guard<std::mutex> lock(memory.mutex);
        memory.failToMemoryAt = ~0u;
        memory.cancelled.insert(82);
        memory.transfers.clear();
    }
    WavFile cancelled("/station-wave/mono.wav", OpenMode_Read, 82);
    // A cancelled load returns success. Only the end notice, with CancelEnd and the void content
    // number, tells the caller that no waveform was made.
    EXPECT_EQ(server->loadWaveImage(0, &cancelled, 7, WaveId_Void, 1, ContentNumber_All, 0), ContRes_Success);
    EXPECT_FALSE(hasWaveform(1));
    // The cancel was noted before the load began, so not even the first block was sent.
    EXPECT_TRUE(memory.toMemory().empty());
    EXPECT_EQ(loadEnds(82), (std::vector<std::vector<std::uint32_t>>{
                                {ProgressValue_CancelEnd, ContentNumber_Void, ContRes_Success}}));
}

TEST_F(StationServices, AKeybankSavesBackToASampleFile)
{
    putFile("/station-wave/mono.wav", wavBytes(1, counting(3000)));
    WavFile source("/station-wave/mono.wav", OpenMode_Read, 91);
    ASSERT_EQ(server->loadWaveImage(0, &source, 5, WaveId_Void, 3, 60, 0), ContRes_Success);

    const std::string out = root + "/back.wav";
    unsigned int progress = 0;
    {
        WavFile target(out.c_str(), OpenMode_Write, 92);
        // The waveform has one keybank, at index 0, so index 1 is empty content. The target is not
        // spoiled by the refused save, as the next call uses the same object.
        EXPECT_EQ(server->saveWaveImage(0, &target, 3, 1, progress), ContRes_EmptyContent);
        EXPECT_EQ(progress, ProgressValue_ErrorEnd);
        EXPECT_EQ(server->saveWaveImage(0, &target, 3, 0, progress), ContRes_Success);
        EXPECT_EQ(progress, ProgressValue_End);
        EXPECT_EQ(target.getCenterNote(), 60);
        // The file is closed before it is opened again for reading, so that everything written is
        // on the disk and the result of closing is checked too.
        EXPECT_EQ(target.close(), ContRes_Success);
    }
    WavFile back(out.c_str(), OpenMode_Read, 93);
    // 3000 mono samples at two bytes each make 6000 bytes.
    ASSERT_EQ(back.getImageDataSize(), 6000u);
    EXPECT_EQ(back.getCenterNote(), 60);
    std::vector<std::uint8_t> bytes(6000);
    unsigned int size = 6000;
    back.initImageReadWrite();
    ASSERT_EQ(back.readImage(bytes.data(), size, Endian::Little), ContRes_Success);
    EXPECT_EQ(bytes[0], 1);
    // The samples count up from 1, so the last is 3000, or 0x0BB8. In little-endian order its low
    // byte 0xB8 is at offset 5998 and its high byte 0x0B at 5999.
    EXPECT_EQ(bytes[5998], std::uint8_t(3000 & 0xFF));
    EXPECT_EQ(bytes[5999], std::uint8_t(3000 >> 8));

    unsigned int unknown = 0;
    WavFile nowhere((root + "/none.wav").c_str(), OpenMode_Write, 94);
    // Number 4 lies past the last waveform, 3. The progress must still be set to its error end, so
    // that a caller watching it does not wait for more.
    EXPECT_NE(server->saveWaveImage(0, &nowhere, 4, 0, unknown), ContRes_Success);
    EXPECT_EQ(unknown, ProgressValue_ErrorEnd);
}

TEST_F(StationServices, TheEditorsServerRunsNoToolAndTheInstalledRunnerTakesOver)
{
    EXPECT_EQ(server->executeStorageDeviceFormat(DeviceName_Internal, root + "/user/storage/internal", "",
                                                 StorageDevice::FileSystem_Yaffs2),
              ContRes_Success);
    // The same call for a removable device needs a tool, and with the server's first runner none
    // is started, so it must not report success.
    EXPECT_NE(
        server->executeStorageDeviceFormat("/dev/sda1", "/media/usb1", "", StorageDevice::FileSystem_Vfat),
        ContRes_Success);
    // The old entry proves that the call empties the list even when it finds no hosts.
    std::vector<std::string> hosts{"stale"};
    EXPECT_EQ(server->getHostList(hosts), ContRes_Success);
    EXPECT_TRUE(hosts.empty());

    auto owned = std::make_unique<StationTest::FakeRunner>();
    // The server takes over the runner, so a reference is kept before the move. It is valid for as
    // long as the server keeps this runner.
    StationTest::FakeRunner& runner = *owned;
    server->setCommandRunner(std::move(owned));
    runner.script("/usr/bin/korvel/sectorsize", StationTest::Answer{0, "512\n"});
    EXPECT_EQ(server->executeStorageDeviceFormat("/dev/sda1", "/media/usb1", "STICK",
                                                 StorageDevice::FileSystem_Vfat),
              ContRes_Success);
    // The format is the second command, since the sector size of 512 it passes with -S comes from
    // the scripted output of the query that runs before it.
    EXPECT_EQ(runner.vectors().at(1), (std::vector<std::string>{"/sbin/mkfs.vfat", "-F32", "-I", "-S", "512",
                                                                "-n", "STICK", "/dev/sda1"}));

    const std::string mountRoot = root + "/user/storage/";
    std::filesystem::create_directories(mountRoot);
    EXPECT_EQ(server->mountSharedDirectory("nas", "music", "ann", "pw", mountRoot), ContRes_Success);
    // The server keeps a record of the mount under the path that mountPointOf builds from the
    // root, host and share, so the test does not spell that path out itself.
    EXPECT_TRUE(
        server->getStorage().getMount(StationStorage::mountPointOf(mountRoot, "nas", "music")).has_value());
    EXPECT_EQ(server->unmountSharedDirectory("nas", "music", mountRoot), ContRes_Success);
}

TEST_F(StationServices, SharesMountedByRequestAreUnmountedByTheUnmountAllRequest)
{
    auto owned = std::make_unique<StationTest::FakeRunner>();
    StationTest::FakeRunner& runner = *owned;
    server->setCommandRunner(std::move(owned));
    // The requests carry no folder, so the test has to ask the server where it will mount the
    // share.
    const std::string storage = server->getStorageDirectoryPath();
    std::filesystem::create_directories(storage);

    // The request is read back field by field, so the texts must go in as host, share, user and
    // password.
    EvtSrv::MemoryHolder mount(512);
    for (const char* text : {"nas", "music", "ann", "s3cret"})
        encodeText(mount, text);
    EvtSrv::MemoryHolder reply(256);
    {
        // The manager's lock is held while the request is sent. It is recursive, so code called on
        // this thread may take it again.
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(
            client->sendServerPort(0, EvtTyp_MountSharedDirectory, &mount, &reply, EvtSrv::EvtBehave_Void),
            EvtSrv::EvtRes_Success);
    }
    const std::string mountPoint = StationStorage::mountPointOf(storage, "nas", "music");
    ASSERT_TRUE(std::filesystem::is_directory(mountPoint));
    // The password must not show up in the name of any entry in the storage folder, where another
    // program could list it.
    for (const auto& entry : std::filesystem::directory_iterator(storage))
        EXPECT_EQ(entry.path().string().find("s3cret"), std::string::npos);

    EvtSrv::MemoryHolder none(16);
    // The holder still has the answer to the mount request; without clearing it the result read
    // below could be the old one.
    reply.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        ASSERT_EQ(client->sendServerPort(0, EvtTyp_UnmountAllSharedDirectory, &none, &reply,
                                         EvtSrv::EvtBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    std::uint32_t result = 0;
    ASSERT_TRUE(reply.readU32(result));
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_FALSE(std::filesystem::exists(mountPoint));
    // The last command recorded is the unmount of exactly this share, although the request named
    // none: the server found it among its own mounts. The folder of the mount point has gone as
    // well.
    EXPECT_EQ(runner.vectors().back(), (std::vector<std::string>{"umount", mountPoint}));
}

} // namespace station_services_test
