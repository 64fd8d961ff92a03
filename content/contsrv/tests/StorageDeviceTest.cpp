/*
 * Builds network share names and takes them apart again, and drives a device manager that keeps
 * symbolic links for mounted devices in a storage folder. The share tests are plain string round
 * trips that touch no disk. The device tests feed a manager either a hotplug log of
 * comma-separated lines or direct addDevice calls, then compare its device list with what really
 * lies in a temporary folder made afresh for each test. Links go when their manager is destroyed,
 * so the scope a manager is declared in decides when the folder can be checked for leftovers.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "contsrv/Netpath.h"
#include "contsrv/Result.h"
#include "contsrv/StorageDevice.h"

namespace storage_device_test
{

using namespace ContSrv;

namespace
{

namespace fs = std::filesystem;

// A private folder on the disk with an empty storage directory in it.
class StorageFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/csrv-storage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // The trailing slash is part of the value: the tests and isLink append entry names to it
        // directly.
        storage = root + "/storage/";
        fs::create_directory(storage);
    }
    void TearDown() override { fs::remove_all(root); }

    // Each call overwrites the same file, so a folder holds one log at a time. The temporary
    // stream is destroyed at the end of its statement, which closes the file before a manager gets
    // the path.
    std::string writeLog(const std::string& text)
    {
        const std::string path = root + "/hotplug.log";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The iterator leaves out "." and "..", and the set makes comparisons independent of the order
    // in which the disk returns names.
    std::set<std::string> entries(const std::string& directory) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.insert(entry.path().filename().string());
        return names;
    }
    // symlink_status looks at the link itself. The targets, such as /media/sda1, need not exist,
    // and following a dangling link would report it as not found.
    bool isLink(const std::string& name) const { return fs::is_symlink(fs::symlink_status(storage + name)); }

    std::string root;
    std::string storage;
};

// --- network share names ---

struct ShareCase
{
    const char* user;
    const char* host;
    const char* share;
    const char* name;
};

// The separator is the first capital letter found in none of user, host and share. "Admin" uses up
// A and "Backup" uses up B, so C is taken: prefix, C, Admin, C, empty password, C, nas, C, Backup.
// Small letters do not count, which is why "nas" still allows A.
TEST(Netpath, GeneratePicksTheFirstFreeLetterAndParseGivesTheFieldsBack)
{
    const ShareCase cases[] = {
        {"guest", "nas", "music", "__smbAguestAAnasAmusic"},
        {"Admin", "nas", "Backup", "__smbCAdminCCnasCBackup"},
        {"u", "h", "ABC", "__smbDuDDhDABC"},
        {"", "", "", "__smbAAAA"},
    };
    for (const ShareCase& c : cases)
    {
        std::string name;
        ASSERT_EQ(Netpath::generate(c.user, "", c.host, c.share, name), 0) << c.name;
        EXPECT_EQ(name, c.name);
        // The question marks show that parse writes all four fields, the empty ones too; a field
        // it skipped would keep its mark.
        std::string user = "?", password = "?", host = "?", share = "?";
        ASSERT_EQ(Netpath::parse(("/shares/" + name).c_str(), user, password, host, share), 0) << c.name;
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, "");
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(share, c.share);
        EXPECT_TRUE(Netpath::is_netpath(name.c_str()));
    }
}

TEST(Netpath, APasswordNeverGoesIntoTheName)
{
    std::string name;
    // The password contains A, B and C, yet A is still chosen: the password has no part in the
    // choice, and its field stays empty between the doubled letters.
    ASSERT_EQ(Netpath::generate("guest", "ABCs3cret", "nas", "music", name), 0);
    EXPECT_EQ(name, "__smbAguestAAnasAmusic");
    EXPECT_EQ(name.find("s3cret"), std::string::npos);

    // A share name with all 26 capitals leaves no separator free, so generate fails and must leave
    // the output string as it was.
    std::string all;
    for (char c = 'A'; c <= 'Z'; ++c)
        all += c;
    std::string full = "keep";
    EXPECT_EQ(Netpath::generate("u", "", "h", all.c_str(), full), -1);
    EXPECT_EQ(full, "keep");
    EXPECT_EQ(Netpath::generate(nullptr, "", "h", "s", full), -1);
}

TEST(Netpath, ParseAndDisplayOfDamagedOrOlderNames)
{
    std::string user, password, host, share;
    // A name of an older version still carries its password; it is read, never shown.
    ASSERT_EQ(Netpath::parse("__smbAuserApwAhostAshare", user, password, host, share), 0);
    EXPECT_EQ(password, "pw");
    // Four fields are needed after the prefix. The longest damaged name here, "/x/__smbAguestApw",
    // stops after two, so host and share are missing.
    for (const char* path : {"", "/x/__smb", "/x/__smbAguest", "/x/__smbAguestApw", "/plain"})
        EXPECT_EQ(Netpath::parse(path, user, password, host, share), -1) << path;
    EXPECT_EQ(Netpath::parse(nullptr, user, password, host, share), -1);

    struct DisplayCase
    {
        const char* path;
        const char* shown;
        int result;
    };
    // A readable share name is shown as host, underscore, share. The result follows the prefix and
    // not the parsing: the last row has too few fields, keeps its path unchanged and still gives
    // 0, while a plain name gives -1.
    const DisplayCase cases[] = {
        {"/shares/__smbAguestAAnasAmusic", "/shares/nas_music", 0},
        {"/shares/__smbAuserAs3cretAnasAmusic", "/shares/nas_music", 0},
        {"/shares/plain", "/shares/plain", -1},
        {"/shares/__smbAguest", "/shares/__smbAguest", 0},
    };
    for (const DisplayCase& c : cases)
    {
        std::string out;
        EXPECT_EQ(Netpath::to_dispstr(c.path, out), c.result) << c.path;
        EXPECT_EQ(out, c.shown);
    }
    // An empty path leaves the output alone, unlike "/shares/plain" above, which also gives -1 but
    // is copied to the output.
    std::string untouched = "same";
    EXPECT_EQ(Netpath::to_dispstr("", untouched), -1);
    EXPECT_EQ(untouched, "same");
    EXPECT_FALSE(Netpath::is_netpath(nullptr));
}

// --- devices ---

struct LogCase
{
    const char* label;
    // The fields are action, device path, mount point, file system and label, and each counts only
    // when a comma ends it.
    const char* line;
    const char* name;
    // Devices without a known file system are listed but get no link.
    bool link;
};

TEST_F(StorageFolder, HotplugLogLinesGiveNamedDevicesAndTheirLinks)
{
    const LogCase cases[] = {
        {"labelled", "connect,/dev/sda1,/media/sda1,vfat,MUSIC,", "MUSIC_sda1", true},
        {"text after the last comma ignored", "connect,/dev/sda1,/media/sda1,vfat,MUSIC", "sda1", true},
        {"NO NAME", "connect,/dev/sda1,/media/sda1,vfat,NO NAME,", "sda1", true},
        {"trailing spaces", "connect,/dev/sda1,/media/sda1,vfat,MUSIC   ,", "MUSIC_sda1", true},
        {"only spaces", "connect,/dev/sda1,/media/sda1,vfat,   ,", "sda1", true},
        {"other kind", "connect,/dev/sda1,/media/sda1,iso9660,CD,", "CD_sda1", true},
        {"unknown file system", "connect,/dev/sda1,/media/sda1,ntfs,MUSIC,", "unformatted device (sda1)",
         false},
        {"no file system", "connect,/dev/sda1,/media/sda1,", "unformatted device (sda1)", false},
    };
    for (const LogCase& c : cases)
    {
        StorageDeviceManager devices(storage.c_str(), writeLog(std::string(c.line) + "\n").c_str());
        // Two devices: the internal one, which is present without any log, and the one from the
        // line.
        ASSERT_EQ(devices.getDeviceList().size(), 2u) << c.label;
        const StorageDevice* device = devices.getDevice("/dev/sda1");
        ASSERT_NE(device, nullptr) << c.label;
        EXPECT_EQ(device->name, c.name) << c.label;
        EXPECT_TRUE(device->hotplug);
        EXPECT_EQ(devices.getDeviceFromName(c.name), device) << c.label;
        if (c.link)
        {
            // The exact comparison also shows that the manager of the previous round, destroyed at
            // the end of its loop body, left nothing behind.
            EXPECT_EQ(entries(storage), std::set<std::string>{c.name}) << c.label;
            EXPECT_TRUE(isLink(c.name)) << c.label;
            EXPECT_EQ(fs::read_symlink(storage + c.name), "/media/sda1") << c.label;
        }
        else
        {
            EXPECT_TRUE(entries(storage).empty()) << c.label;
        }
    }
    // Every manager above took its links along when it went.
    EXPECT_TRUE(entries(storage).empty());
}

TEST_F(StorageFolder, LaterLogLinesRemoveDevicesAndTheirLinks)
{
    // Two forms take a device away: an explicit disconnect, and a line whose action field is empty
    // even though it still names a mount point.
    for (const char* removal : {"disconnect,/dev/sda1,", ",/dev/sda1,/media/sda1,"})
    {
        const std::string log = std::string("connect,/dev/sda1,/media/sda1,vfat,MUSIC,\n"
                                            "connect,/dev/sdb1,/media/sdb1,vfat,KEEP,\n") +
                                removal + "\n";
        StorageDeviceManager devices(storage.c_str(), writeLog(log).c_str());
        EXPECT_EQ(devices.getDevice("/dev/sda1"), nullptr) << removal;
        EXPECT_EQ(entries(storage), std::set<std::string>{"KEEP_sdb1"}) << removal;
    }
}

TEST_F(StorageFolder, WithoutALogOnlyTheInternalDeviceIsListed)
{
    StorageDeviceManager devices(storage.c_str());
    ASSERT_EQ(devices.getDeviceList().size(), 1u);
    const StorageDevice* internal = devices.getDeviceFromName("internal");
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->devicePath, "/dev/mtdblock7");
    // The mount point lies inside the storage folder, but the manager creates nothing there, as
    // the empty listing at the end shows.
    EXPECT_EQ(internal->mountPoint, storage + "internal");
    EXPECT_EQ(internal->fileSystem, StorageDevice::FileSystem_Yaffs2);
    EXPECT_FALSE(internal->hotplug);
    EXPECT_EQ(devices.changeVolumeLabel("/dev/mtdblock7", "X"), ContRes_DoNothing);
    EXPECT_EQ(internal->name, "internal");
    // A log that cannot be read adds nothing.
    devices.setHotplugLog(root + "/missing.log");
    EXPECT_EQ(devices.getDeviceList().size(), 1u);
    EXPECT_TRUE(entries(storage).empty());
}

TEST_F(StorageFolder, AddingADevicePathAgainReplacesTheDeviceAndItsLink)
{
    StorageDeviceManager devices(storage.c_str());
    ASSERT_EQ(devices.addDevice("/dev/sda1", "/media/sda1", "vfat", "OLD"), ContRes_Success);
    ASSERT_EQ(devices.addDevice("/dev/sda1", "/media/sda1", "vfat", "NEW"), ContRes_Success);
    // Still two, the internal device and one sda1: the device path is the key, so the second call
    // replaces the first entry.
    ASSERT_EQ(devices.getDeviceList().size(), 2u);
    EXPECT_EQ(devices.getDevice("/dev/sda1")->name, "NEW_sda1");
    EXPECT_EQ(entries(storage), std::set<std::string>{"NEW_sda1"});
    // A null mount point still takes the old device away.
    EXPECT_EQ(devices.addDevice("/dev/sda1", nullptr, "vfat", "X"), ContRes_DoNothing);
    EXPECT_EQ(devices.getDevice("/dev/sda1"), nullptr);
    EXPECT_TRUE(entries(storage).empty());
    EXPECT_EQ(devices.addDevice(nullptr, "/media/x", "vfat", "X"), ContRes_DoNothing);
    EXPECT_EQ(devices.removeDevice("/dev/none"), ContRes_DoNothing);
}

TEST_F(StorageFolder, RelabellingMovesTheLinkAndANullLabelLeavesTheDeviceUnlinked)
{
    StorageDeviceManager devices(storage.c_str());
    ASSERT_EQ(devices.addDevice("/dev/sda1", "/media/sda1", "vfat", "OLD"), ContRes_Success);
    ASSERT_EQ(devices.changeVolumeLabel("/dev/sda1", "NEW"), ContRes_Success);
    EXPECT_EQ(entries(storage), std::set<std::string>{"NEW_sda1"});
    // The result says nothing was done, yet the link is gone while the device keeps its name. A
    // caller cannot take this result to mean that the folder is unchanged.
    EXPECT_EQ(devices.changeVolumeLabel("/dev/sda1", nullptr), ContRes_DoNothing);
    EXPECT_EQ(devices.getDevice("/dev/sda1")->name, "NEW_sda1");
    EXPECT_TRUE(entries(storage).empty());
}

TEST_F(StorageFolder, HostileLabelsAndMountPointsGiveOneLinkInsideTheStorageFolder)
{
    // With "_sda1" added this makes 305 characters, more than the 255 bytes a Linux file name may
    // usually have.
    const std::string longLabel(300, 'L');
    struct HostileCase
    {
        std::string label;
        std::string mountPoint;
    };
    const HostileCase cases[] = {
        {"../../x", "/media/sda1"},
        {"a/b", "/media/sda1"},
        {"..", "/media/"},
        {".", "/media/"},
        {"NO NAME", "/media/.."},
        {longLabel, "/media/sda1"},
        {"X", "/media/../../../tmp/evil"},
    };
    for (const HostileCase& c : cases)
    {
        StorageDeviceManager devices(storage.c_str());
        // Awkward labels are not refused: the device is added under a name made to fit.
        ASSERT_EQ(devices.addDevice("/dev/sda1", c.mountPoint.c_str(), "vfat", c.label.c_str()),
                  ContRes_Success);
        // A copy, because the device it comes from is removed before the last check uses the
        // folder again.
        const std::string name = devices.getDevice("/dev/sda1")->name;
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_LE(name.size(), 255u);
        // Exactly one new entry, a link, right in the storage folder; nothing beside it.
        EXPECT_EQ(entries(storage), std::set<std::string>{name}) << c.label;
        EXPECT_TRUE(isLink(name)) << c.label;
        // From the storage folder "../../x" would climb out past root, so its link would be
        // missing from the listing above; a link one level up would show here.
        EXPECT_EQ(entries(root), (std::set<std::string>{"storage"})) << c.label;
        ASSERT_EQ(devices.removeDevice("/dev/sda1"), ContRes_Success);
        EXPECT_TRUE(entries(storage).empty()) << c.label;
    }
    EXPECT_EQ(StorageDevice::safeEntryName(longLabel + "_sda1").size(), 255u);
}

TEST_F(StorageFolder, RemovingADeviceRemovesOnlyItsLinkNeverWhatElseHasTheName)
{
    // A file and a folder that carry the names the devices will have.
    std::ofstream(storage + "MUSIC_sda1") << "user data";
    fs::create_directory(storage + "DATA_sdb1");
    std::ofstream(storage + "DATA_sdb1/keep") << "x";
    {
        // sda1 is removed by hand, but sdb1 is still listed when this scope ends, so the
        // destructor's clean-up is tested against the DATA_sdb1 folder as well.
        StorageDeviceManager devices(storage.c_str());
        ASSERT_EQ(devices.addDevice("/dev/sda1", "/media/sda1", "vfat", "MUSIC"), ContRes_Success);
        ASSERT_EQ(devices.addDevice("/dev/sdb1", "/media/sdb1", "vfat", "DATA"), ContRes_Success);
        EXPECT_EQ(devices.changeVolumeLabel("/dev/sda1", "MUSIC"), ContRes_Success);
        EXPECT_EQ(devices.removeDevice("/dev/sda1"), ContRes_Success);
    }
    EXPECT_TRUE(fs::is_regular_file(storage + "MUSIC_sda1"));
    EXPECT_TRUE(fs::is_regular_file(storage + "DATA_sdb1/keep"));
}

} // namespace

} // namespace storage_device_test
