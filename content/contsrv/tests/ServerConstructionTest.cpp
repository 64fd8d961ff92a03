/*
 * Starts servers with different capacities and directories and checks the state they are in
 * straight after start-up. Each test hands the fixture's event port manager to a server, calls the
 * server's methods directly, and compares results, output arguments and model slots with fixed
 * values. Tests that use uniqueRoot each pass it a name of their own, which keeps their
 * directories apart. Catalogues that a server is meant to find have to be written before it
 * starts, because start-up is when they are loaded, created or emptied.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include "contsrv/Configuration.h"
#include "contsrv/File.h"

namespace server_construction_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

class ServerConstruction : public ::testing::Test
{
protected:
    // googletest constructs the fixture, and with it the manager, before it calls SetUp. The event
    // service is therefore prepared after the manager exists but before a test body starts a
    // server.
    void SetUp() override { prepareEventService(); }
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
};

TEST_F(ServerConstruction, NumbersVoiceSlotsByKind)
{
    const std::string root = uniqueRoot("numbers");
    auto server = makeProductServer(manager, root);
    ContentsServiceModel* model = server->getModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->userVoices.getElementCount(), 800);
    // The pairs sit on the edges of the numbering ranges. Up to slot 511 each run of 128 slots
    // gets its own bank, and banks are 0x100 apart: slot 511 is bank 3, position 127, hence
    // 0x3F0800 + 0x300 + 0x7F = 0x3F0B7F. Slots 512 to 543 count on from 0x3F2800, so 543 is 31 =
    // 0x1F further. From slot 544 on the slots start without a number, which reads as 0xFFFFFFFF.
    const std::pair<unsigned short, std::uint32_t> cases[] = {
        {0, 0x3F0800},   {127, 0x3F087F}, {128, 0x3F0900},   {511, 0x3F0B7F},
        {512, 0x3F2800}, {543, 0x3F281F}, {544, 0xFFFFFFFF}, {799, 0xFFFFFFFF}};
    for (const auto& [index, number] : cases)
    {
        std::uint32_t stored = 0;
        ASSERT_EQ(model->userVoices[index].contentNumber.get(stored, false), ModelSrv::ModelRes_Success);
        EXPECT_EQ(stored, number) << "slot " << index;
    }
    // The voice map follows the slots: bank voices are found by number.
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F0900), 128);
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F281F), 543);
    // This number belongs to none of the slots, so the lookup has to give the void id rather than
    // some neighbouring slot.
    EXPECT_EQ(server->getContentId(ContType_Voice, 0x3F8080), ModelSrv::ModelPartId_Void);
    // Performances are numbered by slot.
    std::uint32_t performance = 0;
    EXPECT_EQ(server->getContentNumber(ContType_Performance, 300, performance), ContRes_Success);
    EXPECT_EQ(performance, 300u);
}

TEST_F(ServerConstruction, DirectoriesComeFromTheUserDirectory)
{
    // The roots are passed without a trailing slash, while every directory handed back ends with
    // one. Callers can therefore append a file name directly.
    auto server =
        ContSrv::startServer<Server>(&manager, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, "/p", "/u", true);
    EXPECT_EQ(server->getWorkDirectoryPath(), "/u/contents/current/");
    EXPECT_EQ(server->getStorageDirectoryPath(), "/u/contents/storage/");
    std::string text;
    EXPECT_EQ(server->getWorkDirectory(text), ContRes_Success);
    EXPECT_EQ(text, "/u/contents/current/");
    EXPECT_EQ(server->getPresetDirectory(text), ContRes_Success);
    EXPECT_EQ(text, "/p/contents/");
    EXPECT_EQ(server->getStorageDirectory(text), ContRes_Success);
    EXPECT_EQ(text, "/u/contents/storage/");
    // With a content type the same call adds that type's own subdirectory to the work directory.
    server->getWorkDirectory(text, ContType_Waveform);
    EXPECT_EQ(text, "/u/contents/current/waveform/");
    std::uint8_t clavier = 0;
    EXPECT_EQ(server->getClavierType(clavier), ContRes_Success);
    EXPECT_EQ(clavier, 1);
}

TEST_F(ServerConstruction, MissingCataloguesAreWrittenEmptyAndWaveformsAlwaysStartEmpty)
{
    const std::string root = uniqueRoot("catalogues");
    const std::string work = root + "/user/contents/current/";

    // A waveform catalogue and a voice catalogue left by an earlier run.
    _ContentInfo waveform;
    waveform.contentNumber = 1;
    waveform.contentName = "Old Wave";
    waveform.fileName = "0001-Waveform.wfm";
    _ContentInfo voice;
    voice.contentNumber = 0x3F0805;
    voice.contentName = "Kept Voice";
    voice.fileName = "3F0805-Voice.vce";
    {
        // Both writers live in this inner block, so they are destroyed, and their files closed,
        // before the server below starts and reads the same paths.
        Configuration::Temporary wave((work + "waveform.cfg").c_str(), OpenMode_Write);
        ASSERT_EQ(wave.write({waveform}), ContRes_Success);
        Configuration::Temporary voices((work + "voice.cfg").c_str(), OpenMode_Write);
        ASSERT_EQ(voices.write({voice}), ContRes_Success);
    }

    // The fourth capacity is 128 because the kept voice, 0x3F0805, belongs in slot 5, which a
    // capacity of 4 would not offer.
    auto server = ContSrv::startServer<Server>(&manager, 4, 4, 4, 128, 4, 4, 0, 4, 4, 4, 4, 4,
                                               (root + "/preset").c_str(), (root + "/user").c_str(), true);

    // Every user catalogue exists now; those that were missing are empty.
    const char* catalogues[] = {"template.cfg", "master.cfg", "performance.cfg", "arpeggio.cfg",
                                "pattern.cfg",  "song.cfg",   "remote.cfg"};
    for (const char* name : catalogues)
    {
        const std::string path = work + name;
        ASSERT_TRUE(File::exists(path.c_str())) << name;
        Configuration catalogue(path.c_str(), OpenMode_Read, nullptr);
        std::vector<_ContentInfo>* list = nullptr;
        catalogue.getContentInfo(list);
        ASSERT_NE(list, nullptr);
        // The performance catalogue is checked for existence and for being readable, but it is
        // exempt from having to be empty.
        if (std::string(name) != "performance.cfg")
        {
            EXPECT_TRUE(list->empty()) << name;
        }
    }
    // The waveform catalogue was emptied and the model holds no waveform.
    {
        Configuration catalogue((work + "waveform.cfg").c_str(), OpenMode_Read, nullptr);
        std::vector<_ContentInfo>* list = nullptr;
        catalogue.getContentInfo(list);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->empty());
    }
    _ContentInfo info;
    // The number 1 was in the old waveform catalogue, so an empty slot here shows that the entry
    // was dropped from the model as well as from the file.
    EXPECT_EQ(server->getContentInformation(ContType_Waveform, 1, info), ContRes_EmptyContent);
    // The voice catalogue was kept and loaded.
    std::string name;
    // The lookup goes by slot id, not by number: 0x3F0805 is 5 above the first voice number
    // 0x3F0800, hence slot 5.
    EXPECT_EQ(server->getContentName(ContType_Voice, 5, name), ContRes_Success);
    EXPECT_EQ(name, "Kept Voice");
}

TEST_F(ServerConstruction, SampleVoiceNamesAndUnusedSampleNumbers)
{
    auto server = makeProductServer(manager, uniqueRoot("sample"));
    std::string name;
    // The waveform number is padded with zeros to four digits. Longer numbers are written in full
    // and not cut, as 12345 shows.
    server->getSampleVoiceName(name, 7);
    EXPECT_EQ(name, "272:Waveform 0007");
    server->getSampleVoiceName(name, 12345);
    EXPECT_EQ(name, "272:Waveform 12345");

    // The product has no sample slots, so the first current sample number is free.
    unsigned int number = 0;
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(number), ContRes_Success);
    // The sum is 0x3F8000. Each song has its own block of sample numbers, 0x100 apart, so song 2
    // in the next test starts at 0x3F8200.
    EXPECT_EQ(number, 0x3F3200u + 0x4E00u); // song 0's offset
}

TEST_F(ServerConstruction, UnusedSampleNumberRunsOutAfter128)
{
    const std::string root = uniqueRoot("samplefull");
    auto server = ContSrv::startServer<Server>(&manager, 4, 4, 4, 4, 4, 4, 128, 4, 4, 4, 4, 4,
                                               (root + "/preset").c_str(), (root + "/user").c_str(), true);
    ContentsServiceModel* model = server->getModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(server->setCurrentSongNumber(2), ContRes_Success);
    // Fills all 128 sample numbers of song 2, 0x3F8200 to 0x3F827F, in the slots from 12 on. The
    // song has to be the current one, since the search looks at the current song's numbers alone.
    for (unsigned short i = 0; i < 128; ++i)
        model->userVoices[static_cast<unsigned short>(12 + i)].contentNumber.set(0x3F8200u + i, false);
    unsigned int number = 0;
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(number), ContRes_NoEmptyNumber);
    // Freeing the sixth slot leaves a gap in the middle. The search must return exactly that
    // number, 0x3F8200 + 5, and not one past the end of the block.
    model->userVoices[static_cast<unsigned short>(12 + 5)].contentNumber.set(ContentNumber_Void, false);
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(number), ContRes_Success);
    EXPECT_EQ(number, 0x3F8205u);
}

TEST_F(ServerConstruction, FirmwareVersionsAreEmptyOnThisMachine)
{
    auto server = makeProductServer(manager, uniqueRoot("firmware"));
    // The text starts as "x" and the identify value below as 9, so the expected empty string and 0
    // prove that the calls write their output.
    std::string text = "x";
    EXPECT_EQ(server->getFirmwareVersion(text), ContRes_Success);
    EXPECT_EQ(text, "");
    EXPECT_EQ(server->getKernelVersion(text), ContRes_Success);
    EXPECT_EQ(text, "");
    EXPECT_EQ(server->getContentsVersion(text), ContRes_Success);
    EXPECT_EQ(text, "");
    std::uint8_t identify = 9;
    EXPECT_EQ(server->getIdentifyVersion(identify), ContRes_Success);
    EXPECT_EQ(identify, 0);

    // The line holds a decimal number from which 10 is subtracted, and the result is capped at
    // 127: "137" gives 127 exactly, while "138" would give 128 and is held at 127. A null line
    // counts as 0.
    EXPECT_EQ(Server::identifyVersionFromLine("10"), 0);
    EXPECT_EQ(Server::identifyVersionFromLine("11"), 1);
    EXPECT_EQ(Server::identifyVersionFromLine("137"), 127);
    EXPECT_EQ(Server::identifyVersionFromLine("138"), 127);
    EXPECT_EQ(Server::identifyVersionFromLine(nullptr), 0);
}

TEST_F(ServerConstruction, ProjectFileExtensionsAreChecked)
{
    auto server = makeProductServer(manager, uniqueRoot("project"));
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // Upper and lower case are both accepted. The refused cases are an unknown extension, a name
    // that has the letters but no dot, and a null path.
    const Case cases[] = {{"/x/all.t5a", true},    {"/x/all.T5V", true},  {"/x/chain.T5c", true},
                          {"/x/editor.t5e", true}, {"/x/all.t5x", false}, {"t5a", false},
                          {nullptr, false}};
    for (const Case& c : cases)
    {
        unsigned int result = ContRes_Void;
        ProjectFile* container = server->createProjectFile(c.path, OpenMode_Read, 1, result);
        if (c.accepted)
        {
            // The name is accepted; the file itself does not exist, which is another matter.
            EXPECT_NE(result, ContRes_IllegalFileName) << c.path;
        }
        else
        {
            EXPECT_EQ(container, nullptr);
            EXPECT_EQ(result, ContRes_IllegalFileName);
        }
        // The caller owns what createProjectFile returns. For refused names the pointer is null,
        // and deleting null has no effect.
        delete container;
    }
}

TEST_F(ServerConstruction, HooksOfAPlainServerDoNothing)
{
    auto server = makeProductServer(manager, uniqueRoot("hooks"));
    EXPECT_EQ(server->getWaveId(1024), 0xFFFFFFFFu);
    EXPECT_EQ(server->getWaveAddress(3), 0xFFFFFFFFu);
    EXPECT_EQ(server->getDimmSize(), 0u);
    EXPECT_EQ(server->getUnusedDimmSize(), 0u);
    // The list and the numbers below are filled beforehand so that the test can tell that a hook
    // which does nothing also leaves its output arguments alone.
    std::vector<std::string> hosts{"kept"};
    EXPECT_EQ(server->getHostList(hosts), ContRes_DoNothing);
    EXPECT_EQ(hosts, std::vector<std::string>{"kept"});
    unsigned int total = 5, free = 6;
    EXPECT_EQ(server->getStorageDeviceCapacity("/dev/sda", total, free), ContRes_DoNothing);
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(free, 6u);
    EXPECT_EQ(server->executeStorageDeviceFormat("/dev/sda1", "/mnt", "L", StorageDevice::FileSystem_Vfat),
              ContRes_DoNothing);
    // Unlike the storage and host hooks, these two report success, so a caller that checks their
    // results carries on.
    EXPECT_EQ(server->reflectNetworkSetup(true), ContRes_Success);
    EXPECT_EQ(server->initializeZNetDriver(), ContRes_Success);
    unsigned int progress = 7;
    EXPECT_EQ(server->saveWaveImage(0, nullptr, 1, 0, progress), ContRes_DoNothing);
    EXPECT_EQ(progress, 7u);
}

} // namespace

} // namespace server_construction_test
