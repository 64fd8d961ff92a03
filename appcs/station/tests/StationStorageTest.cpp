// The station's storage services: share mounts (names without credentials, credentials only in a
// private file, nothing left behind by a failure, only own mount points touched), the disk-free and
// mount-output parsers, the capacity query and the format of the internal device without tools.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "station/StationStorage.h"

namespace station_storage_test
{

using namespace ContSrv;
using namespace StationTest;

namespace
{

// A mount root of its own on the disk, removed with everything below it.
struct MountRoot
{
    MountRoot()
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/tarnlow-mounts.XXXXXX";
        path = ::mkdtemp(name);
    }
    ~MountRoot() { std::filesystem::remove_all(path); }
    // Counts only the direct children. A test can so tell that nothing at all was left behind,
    // without knowing what name the service would have given it.
    std::size_t entries() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path))
            ++n;
        return n;
    }
    std::string path;
};

// A storage service on a recording runner that it owns; `runner` stays usable.
struct Fixture
{
    // The raw pointer is taken before the move, because `owned` is empty afterwards. It stays
    // valid as long as the storage service keeps this runner, so a test must not set another one
    // and go on using `runner`.
    Fixture()
    {
        auto owned = std::make_unique<FakeRunner>();
        runner = owned.get();
        storage.setCommandRunner(std::move(owned));
    }
    StationStorage storage;
    FakeRunner* runner = nullptr;
    MountRoot root;
};

// Searches for a piece of the secret in each argument and in the output path. Callers pass a part
// without special characters, so that a quoted or escaped form of the password would be found too.
void expectNoSecretIn(const Call& call, const std::string& secret)
{
    for (const std::string& argument : call.argv)
        EXPECT_EQ(argument.find(secret), std::string::npos) << argument;
    EXPECT_EQ(call.line.outputPath.find(secret), std::string::npos);
}

} // namespace

TEST(StationStorage, MountRunsTheToolWithCredentialsOnlyInAPrivateFile)
{
    Fixture f;
    // The password holds a double quote, to show further down that it reaches the credentials file
    // unchanged, without quoting or escaping.
    EXPECT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "ann", "s3cr\"et"),
              ContRes_Success);
    const std::string mountPoint = StationStorage::mountPointOf(f.root.path, "nas", "music");
    EXPECT_EQ(mountPoint.find("s3cr"), std::string::npos);
    EXPECT_EQ(mountPoint.find("ann"), std::string::npos);
    struct stat status
    {
    };
    // An assertion that ends the test, because the mode checked next means nothing if stat did not
    // fill the structure.
    ASSERT_EQ(::stat(mountPoint.c_str(), &status), 0);
    // The mask keeps the permission bits and drops the file type. The mount point must be open to
    // its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const std::vector<Call> calls = f.runner->recorded();
    ASSERT_EQ(calls.size(), 1u);
    const Call& call = calls[0];
    ASSERT_EQ(call.argv.size(), 6u);
    // Cuts off the first 12 characters, the length of "credentials=", without looking at them. The
    // size check above keeps the index in range, and the comparison below puts the prefix back and
    // so proves that it was there.
    const std::string credentials = call.argv[5].substr(std::string("credentials=").size());
    EXPECT_EQ(call.argv, (std::vector<std::string>{"mount", "//nas/music", mountPoint, "-n", "-o",
                                                   "credentials=" + credentials}));
    EXPECT_TRUE(call.line.errorsToOutput);
    expectNoSecretIn(call, "s3cr");
    // The runner's record is looked up by the path from the command line. It has kept contents and
    // mode as they were during the call, which is the only way to see them, since the file itself
    // no longer exists.
    ASSERT_EQ(call.privateFiles.count(credentials), 1u);
    EXPECT_EQ(call.privateFiles.at(credentials).contents, "username=ann\npassword=s3cr\"et\n");
    EXPECT_EQ(call.privateFiles.at(credentials).mode, 0600u);
    EXPECT_NE(::stat(credentials.c_str(), &status), 0) << "the credentials file must be gone";

    ASSERT_TRUE(f.storage.getMount(mountPoint).has_value());
    // The mount record keeps the user name that was really used for the mount.
    EXPECT_EQ(f.storage.getMount(mountPoint)->user, "ann");
}

TEST(StationStorage, EmptyCredentialsTakeTheStoredLoginOfTheHost)
{
    Fixture f;
    // The login is stored under the host name alone, so it serves any share of "nas" but not the
    // host "other" used below.
    f.storage.getShareBrowser().addLoginEntry("nas", "stored", "pw");
    EXPECT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "", ""), ContRes_Success);
    EXPECT_EQ(f.runner->recorded().at(0).privateFiles.begin()->second.contents,
              "username=stored\npassword=pw\n");

    // No stored login: the empty values are used (a guest mount).
    EXPECT_EQ(f.storage.mountSharedDirectory("other", "music", f.root.path, "", ""), ContRes_Success);
    EXPECT_EQ(f.runner->recorded().at(1).privateFiles.begin()->second.contents, "username=\npassword=\n");
}

TEST(StationStorage, AFailedMountLeavesNoMountPointBehind)
{
    Fixture f;
    // The answer is an exit status and the tool's output; a third value of false stands for a tool
    // that does not start. The status alone must make the mount fail.
    f.runner->script("mount", Answer{32, "mount error(13): Permission denied\n"});
    EXPECT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "ann", "pw"), ContRes_MountError);
    // The folder for the mount is made before the tool runs, so a failure has to take it away
    // again. An empty root proves that.
    EXPECT_EQ(f.root.entries(), 0u);
    EXPECT_FALSE(f.storage.getMount(StationStorage::mountPointOf(f.root.path, "nas", "music")).has_value());

    // A mount tool that cannot be started fails the same way.
    f.runner->script("mount", Answer{0, "", false});
    // The same host and share are tried again, so this also shows that the first failure left
    // nothing that would block a later attempt.
    EXPECT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "ann", "pw"), ContRes_MountError);
    EXPECT_EQ(f.root.entries(), 0u);
}

TEST(StationStorage, HostileValuesAreOneArgumentOrRefused)
{
    Fixture f;
    // A share name may hold what a shell would expand: it stays inside its one argument.
    const std::string share = "a\"b $(reboot) `id`;c";
    // The user name "-o" is accepted although it looks like an option, because it is only written
    // after "username=" in the credentials file and never becomes an argument.
    EXPECT_EQ(f.storage.mountSharedDirectory("nas", share, f.root.path, "-o", "pw"), ContRes_Success);
    const Call call = f.runner->recorded().at(0);
    EXPECT_EQ(call.argv.at(1), "//nas/" + share);
    EXPECT_EQ(call.privateFiles.begin()->second.contents, "username=-o\npassword=pw\n");

    // One set of values that must be refused. The root is the same for the whole table; a wrong
    // root is tried separately below.
    struct Refused
    {
        const char* host;
        std::string share;
        std::string user;
        std::string password;
    };
    // Each row spoils one value and keeps the others valid, so a refusal can only come from that
    // value. Hosts are held to stricter rules than shares: "$(reboot)" is refused as a host but
    // was accepted above inside a share name. A line feed in user or password would begin a new
    // line in the credentials file, so "p\nusername=root" would add a second user name.
    const Refused rows[] = {
        {"a;b", "s", "u", "p"},
        {"$(reboot)", "s", "u", "p"},
        {"`id`", "s", "u", "p"},
        {"-oremount", "s", "u", "p"},
        {"nas\n", "s", "u", "p"},
        {"\"nas\"", "s", "u", "p"},
        {"nas", "a/../../etc", "u", "p"},
        {"nas", "line\nfeed", "u", "p"},
        {"nas", "", "u", "p"},
        {"nas", "s", "u\npassword=x", "p"},
        {"nas", "s", "u", "p\nusername=root"},
    };
    for (const Refused& row : rows)
    {
        EXPECT_EQ(f.storage.mountSharedDirectory(row.host, row.share, f.root.path, row.user, row.password),
                  ContRes_InvalidParameter)
            << row.host << " / " << row.share;
    }
    // The mount root has to be an absolute path.
    EXPECT_EQ(f.storage.mountSharedDirectory("nas", "s", "relative/root", "u", "p"),
              ContRes_InvalidParameter);
    // The one call is the successful mount at the top. Refused values must be caught before a tool
    // is started.
    EXPECT_EQ(f.runner->recorded().size(), 1u);
}

TEST(StationStorage, UnmountAndRemountActOnlyOnMountPointsMadeHere)
{
    Fixture f;
    // A folder that looks like a mount point but was not made by this service.
    const std::string foreign = StationStorage::mountPointOf(f.root.path, "nas", "foreign");
    // The folder gets exactly the name the service would choose for this share. If it is left
    // alone, that is because the service has no record of it, not because its name looks
    // different.
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    EXPECT_EQ(f.storage.remountSharedDirectory(foreign), ContRes_DoNothing);
    EXPECT_EQ(f.storage.unmountSharedDirectory("nas", "foreign", f.root.path), ContRes_DoNothing);
    EXPECT_TRUE(std::filesystem::exists(foreign));
    // Not even a umount may be tried on a folder the service did not make.
    EXPECT_TRUE(f.runner->recorded().empty());

    ASSERT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "ann", "pw"), ContRes_Success);
    const std::string mountPoint = StationStorage::mountPointOf(f.root.path, "nas", "music");

    // An unmount that fails keeps the mount point.
    f.runner->script("umount", Answer{1, "umount: target is busy\n"});
    // A scripted answer serves one call. The same unmount further down therefore gets the runner's
    // normal success without a new script.
    EXPECT_EQ(f.storage.unmountSharedDirectory("nas", "music", f.root.path), ContRes_MountError);
    // The folder must stay while the share may still be mounted on it; the kept record is what
    // lets the next attempt work.
    EXPECT_TRUE(std::filesystem::exists(mountPoint));

    EXPECT_EQ(f.storage.unmountSharedDirectory("nas", "music", f.root.path), ContRes_Success);
    EXPECT_FALSE(std::filesystem::exists(mountPoint));
    EXPECT_EQ(f.runner->recorded().back().argv, (std::vector<std::string>{"umount", mountPoint}));
    // The successful unmount also dropped the record, so a repeat finds nothing to do and reports
    // that instead of an error.
    EXPECT_EQ(f.storage.unmountSharedDirectory("nas", "music", f.root.path), ContRes_DoNothing);
}

TEST(StationStorage, RemountUsesTheStoredLoginOrLetsTheMountPointGo)
{
    Fixture f;
    f.storage.getShareBrowser().addLoginEntry("nas", "ann", "pw");
    // The empty credentials make this first mount use the stored login as well.
    ASSERT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "", ""), ContRes_Success);
    const std::string mountPoint = StationStorage::mountPointOf(f.root.path, "nas", "music");

    // Nothing is mounted on the test's folder: the share is mounted again with the stored login.
    EXPECT_EQ(f.storage.remountSharedDirectory(mountPoint), ContRes_Success);
    // The two calls are the first mount and the repeated one. No umount comes between them,
    // because nothing is mounted on the folder.
    ASSERT_EQ(f.runner->recorded().size(), 2u);
    EXPECT_EQ(f.runner->recorded()[1].argv.at(1), "//nas/music");
    EXPECT_EQ(f.runner->recorded()[1].privateFiles.begin()->second.contents, "username=ann\npassword=pw\n");

    // A failing remount removes the mount point.
    f.runner->script("mount", Answer{1, ""});
    EXPECT_EQ(f.storage.remountSharedDirectory(mountPoint), ContRes_MountError);
    EXPECT_FALSE(std::filesystem::exists(mountPoint));

    // Without a stored login the mount point goes and nothing runs.
    ASSERT_EQ(f.storage.mountSharedDirectory("nas", "music", f.root.path, "", ""), ContRes_Success);
    // The login is removed after the mount succeeded. The remount must therefore look it up again
    // and may not fall back on what the first mount used.
    f.storage.getShareBrowser().removeLoginEntry("nas");
    // Counted here because the mounts above have already been recorded; only the difference
    // matters.
    const std::size_t before = f.runner->recorded().size();
    EXPECT_EQ(f.storage.remountSharedDirectory(mountPoint), ContRes_DoNothing);
    EXPECT_FALSE(std::filesystem::exists(mountPoint));
    EXPECT_EQ(f.runner->recorded().size(), before);
}

// Feeds single lines to the parser. A line counts only if its last field is the path itself:
// "/media/usb10" and "/media/usb1/x" both contain "/media/usb1" but belong to other mounts.
TEST(StationStorage, DiskFreeLinesMatchOnlyWhenTheyEndWithThePath)
{
    struct Row
    {
        const char* text;
        const char* path;
        unsigned int result;
        unsigned int first;
        unsigned int second;
    };
    // The two numbers are the second and third field of the line, 1000 and 250 in the first row.
    // The final line feed is optional. A line with too few fields is refused even when it ends
    // with the path. A number too large for 32 bits is held at the maximum: 99999999999 gives
    // 0xFFFFFFFF, while the 5 beside it is kept as it is.
    const Row rows[] = {
        {"/dev/sda1 1000 250 750 25% /media/usb1\n", "/media/usb1", ContRes_Success, 1000, 250},
        {"/dev/sda1 1000 250 750 25% /media/usb1", "/media/usb1", ContRes_Success, 1000, 250},
        {"/dev/sda1 1000 250 750 25% /media/usb10\n", "/media/usb1", ContRes_DoNothing, 0, 0},
        {"/dev/sda1 1000 250 750 25% /media/usb1/x\n", "/media/usb1", ContRes_DoNothing, 0, 0},
        {"Filesystem 1K-blocks Used Available Use% Mounted on\n", "/media/usb1", ContRes_DoNothing, 0, 0},
        {"/dev/sda1 1000 /media/usb1\n", "/media/usb1", ContRes_DoNothing, 0, 0},
        {"/dev/sda9 99999999999 5 1 1% /big\n", "/big", ContRes_Success, 0xFFFFFFFFu, 5},
    };
    for (const Row& row : rows)
    {
        // Reset for each row, so that numbers from a matching line cannot show up in the next one.
        unsigned int first = 0, second = 0;
        EXPECT_EQ(StationStorage::takeoutSizeFromDfCommandResult(row.text, row.path, first, second),
                  row.result)
            << row.text;
        EXPECT_EQ(first, row.first) << row.text;
        EXPECT_EQ(second, row.second) << row.text;
    }
}

TEST(StationStorage, CapacityRunsDiskFreeOnTheFolder)
{
    Fixture f;
    // The answer has the heading as well as the data line, so the query has to pass over a line
    // that does not match before it finds its numbers.
    f.runner->script("df", Answer{0, "Filesystem 1K-blocks Used Available Use% Mounted on\n"
                                     "/dev/sda1 1000 250 750 25% " +
                                         f.root.path + "\n"});
    // Starting from 7 shows that the query really writes both values.
    unsigned int first = 7, second = 7;
    EXPECT_EQ(f.storage.getStorageDeviceCapacity(f.root.path, first, second), ContRes_Success);
    EXPECT_EQ(first, 1000u);
    EXPECT_EQ(second, 250u);
    EXPECT_EQ(f.runner->recorded().at(0).argv, (std::vector<std::string>{"df", f.root.path}));

    f.runner->script("df", Answer{0, "/dev/sda1 1000 250 750 25% /elsewhere\n"});
    EXPECT_EQ(f.storage.getStorageDeviceCapacity(f.root.path, first, second), ContRes_DoNothing);
    // The values 1000 and 250 from the query before must not survive: without a matching line both
    // numbers are set to 0.
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);

    EXPECT_NE(f.storage.getStorageDeviceCapacity(f.root.path + "/missing", first, second), ContRes_Success);
    // The df tool would read this path as an option, so it is refused before anything runs.
    EXPECT_EQ(f.storage.getStorageDeviceCapacity("-h", first, second), ContRes_InvalidParameter);
    // The two calls are the two scripted ones. Neither the missing folder nor "-h" started the
    // tool.
    EXPECT_EQ(f.runner->recorded().size(), 2u);
}

TEST(StationStorage, MountOutputCheckAcceptsExactlyTheTwoTableLines)
{
    struct Row
    {
        const char* output;
        unsigned int result;
    };
    // The output must be these two lines in this order, each ended by a line feed, and nothing
    // more. A third line, a missing line, swapped lines, a blank at a line's end and a missing
    // last line feed each count as a failed mount.
    const Row rows[] = {
        {"creating lame upcase table\ncreating lame lowcase table\n", ContRes_Success},
        {"creating lame upcase table\ncreating lame lowcase table\nmore\n", ContRes_MountError},
        {"creating lame upcase table\n", ContRes_MountError},
        {"creating lame lowcase table\ncreating lame upcase table\n", ContRes_MountError},
        {"creating lame upcase table \ncreating lame lowcase table\n", ContRes_MountError},
        {"creating lame upcase table\ncreating lame lowcase table", ContRes_MountError},
        {"", ContRes_MountError},
    };
    for (const Row& row : rows)
    {
        // The check reads a command's output from a file, so each row is written to one first. The
        // output object is declared after the directory and is therefore destroyed before it.
        PrivateDirectory directory;
        std::string path;
        ASSERT_TRUE(directory.writeFile(row.output, path));
        CommandOutput output(path);
        EXPECT_EQ(StationStorage::checkMouontCommandResult(&output), row.result) << row.output;
    }
    // No output object at all is treated like a failed mount, so callers may pass a null pointer.
    EXPECT_EQ(StationStorage::checkMouontCommandResult(nullptr), ContRes_MountError);
}

TEST(StationStorage, WithoutToolsOnlyTheInternalDeviceFormats)
{
    // No runner is set here, so this service cannot start tools. The internal device then reports
    // success without any work, while another device gets ContRes_DoNothing.
    StationStorage storage;
    EXPECT_FALSE(storage.startsCommands());
    EXPECT_EQ(storage.executeStorageDeviceFormat(DeviceName_Internal, "/x/storage/internal", "",
                                                 StorageDevice::FileSystem_Yaffs2),
              ContRes_Success);
    EXPECT_EQ(
        storage.executeStorageDeviceFormat("/dev/sda1", "/media/usb1", "", StorageDevice::FileSystem_Vfat),
        ContRes_DoNothing);
    std::vector<std::string> shares;
    EXPECT_EQ(storage.getSharedDirectoryList("nas", "ann", "pw", shares), ContRes_LoginFailure);

    Fixture f;
    EXPECT_EQ(f.storage.executeStorageDeviceFormat(DeviceName_Internal, "/x/storage/internal", "",
                                                   StorageDevice::FileSystem_Yaffs2),
              ContRes_Success);
    // With a runner the same call does real work. The flash must be unmounted before it is erased
    // and mounted again afterwards. The eraser gets the character device /dev/mtd7, not the name
    // passed in.
    EXPECT_EQ(f.runner->vectors(), (Vectors{{"/bin/umount", "/x/storage/internal"},
                                            {"/usr/sbin/flash_eraseall", "/dev/mtd7"},
                                            {"/bin/mount", "/x/storage/internal"}}));
}

} // namespace station_storage_test
