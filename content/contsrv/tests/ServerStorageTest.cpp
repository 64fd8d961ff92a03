/*
 * Tests of the storage side of a content server: listing, creating, renaming, removing and copying
 * files, the check that paths stay inside the storage and work folders, and the handling of
 * devices and network shares. The fixture builds a real folder tree under /tmp, starts a server on
 * it and connects two clients; the first sends the requests and the second shows what others get
 * to hear. An answer comes either in the reply holder, read by result(), or as a notice to the
 * sender, read by notice(). StorageServer replaces the operations on real devices with hooks that
 * record their arguments.
 */
#include "ServerTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>

#include "contsrv/PayloadText.h"
#include "contsrv/StorageDevice.h"

namespace server_storage_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

namespace fs = std::filesystem;

// A server whose hooks count their calls and answer success.
class StorageServer : public Server
{
public:
    using Server::Server;
    unsigned int remountSharedDirectory(const std::string& mountPoint) override
    {
        remounted.push_back(mountPoint);
        return ContRes_Success;
    }
    unsigned int unmountSharedDirectory(const std::string& host, const std::string& share,
                                        const std::string&) override
    {
        unmounted.push_back(host + "/" + share);
        return ContRes_Success;
    }
    unsigned int executeStorageDeviceFormat(const std::string& devicePath, const std::string&,
                                            const std::string& label, StorageDevice::_FileSystem) override
    {
        formatted.push_back(devicePath + ":" + label);
        return ContRes_Success;
    }
    unsigned int getStorageDeviceCapacity(const std::string& path, unsigned int& total,
                                          unsigned int& used) override
    {
        capacityOf.push_back(path);
        total = 100;
        used = 40;
        return ContRes_Success;
    }
    // Filled in call order by the hooks. formatted is written by a queued job, so a test waits for
    // the finish notice before it reads it.
    std::vector<std::string> remounted, unmounted, formatted, capacityOf;
};

// One entry of a file list as fileList() reads it; the owner and group ids in the reply are read
// and dropped.
struct Element
{
    std::uint32_t kind;
    std::string name;
    std::uint32_t mode;
    std::uint32_t size;
};

class ServerStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEventService();
        char pattern[] = "/tmp/csrv-srvstorage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // Both folder names end in a slash because the tests append names to them directly. The
        // folders are made before the server starts on them.
        storage = root + "/user/contents/storage/";
        work = root + "/user/contents/current/";
        fs::create_directories(storage + "internal");
        fs::create_directories(work);
        server = ContSrv::startServer<StorageServer>(&manager, 4, 4, 8, 8, 2, 4, 4, 5, 4, 4, 4, 4,
                                                     (uniqueRoot("storage") + "/p").c_str(),
                                                     (root + "/user").c_str(), true);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        for (const char* name : {"Port_Storage", "Port_Other"})
        {
            clients.push_back(std::make_unique<RecordingClient>(&manager));
            EXPECT_EQ(clients.back()->connect(ContentsServicePortName, name, nullptr, nullptr,
                                              EvtSrv::ConBehave_Void),
                      EvtSrv::EvtRes_Success);
        }
    }
    void TearDown() override
    {
        {
            // The clients leave first, while the server they are connected to still exists. The
            // lock is let go again before the server stops, and the files go last, once the server
            // is gone.
            std::lock_guard<std::recursive_mutex> lock(manager.mutex);
            clients.clear();
        }
        server.reset();
        fs::remove_all(root);
    }

    // Sends texts, then 32-bit words; the reply holder (when given) is rewound to its first item.
    void send(unsigned int type, std::initializer_list<std::string> texts,
              std::vector<std::uint32_t> words = {}, EvtSrv::MemoryHolder* reply = nullptr)
    {
        EvtSrv::MemoryHolder payload(256);
        for (const std::string& text : texts)
            encodeText(payload, text);
        for (std::uint32_t word : words)
            payload.writeU32(word);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        // ASSERT_EQ may be used because send() returns void; on failure it leaves send() alone and
        // the calling test goes on.
        ASSERT_EQ(clients[0]->sendServerPort(0, type, &payload, reply, EvtSrv::EvtBehave_Void),
                  EvtSrv::EvtRes_Success);
        if (reply != nullptr)
            reply->seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    }
    std::uint32_t result(unsigned int type, std::initializer_list<std::string> texts,
                         std::vector<std::uint32_t> words = {})
    {
        EvtSrv::MemoryHolder reply(64);
        send(type, texts, words, &reply);
        // 0xDEAD is the starting value, there to stand out if no word could be read. EXPECT_TRUE
        // is used since a function that returns a value cannot contain a fatal assertion.
        std::uint32_t value = 0xDEAD;
        EXPECT_TRUE(reply.readU32(value));
        return value;
    }
    // The result of the last notice of that type the requester received.
    std::uint32_t notice(unsigned int type)
    {
        // Later notices overwrite earlier ones, so the last of the type wins; 0xDEAD means that
        // none has come. Nothing is waited for here, so after a job on the worker a test has to
        // wait for the notice first.
        std::uint32_t value = 0xDEAD;
        for (const Received& r : clients[0]->snapshot())
        {
            if (r.type == type && !r.words.empty())
                value = r.words[0];
        }
        return value;
    }
    std::vector<Element> fileList(const std::string& path)
    {
        EvtSrv::MemoryHolder reply(64);
        send(EvtTyp_RequestFileList, {path}, {}, &reply);
        std::vector<Element> list;
        for (;;)
        {
            Element e{};
            EXPECT_TRUE(reply.readU32(e.kind));
            // Kind 0 closes the list. The limit below stops the loop after 101 entries if that
            // mark does not come.
            if (e.kind == 0)
                break;
            std::uint32_t uid = 0, gid = 0;
            EXPECT_TRUE(reply.readText(e.name) && reply.readU32(e.mode) && reply.readU32(uid) &&
                        reply.readU32(gid) && reply.readU32(e.size));
            list.push_back(e);
            if (list.size() > 100)
                break;
        }
        return list;
    }
    void makeFile(const std::string& path, const std::string& bytes = "data")
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Declared before the server and the clients, so it is destroyed after them; both were given
    // its address.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    ContSrv::ServerHandle<StorageServer> server;
    std::vector<std::unique_ptr<RecordingClient>> clients;
    std::string root, storage, work;
};

TEST_F(ServerStorage, FileListShowsTheListedKindsAndAWayUpOnlyBelowADevice)
{
    const std::string internal = storage + "internal/";
    fs::create_directories(internal + "sub");
    fs::create_directories(internal + "lost+found");
    // Nine bytes, the size expected below. The mixed case of .Wav and the lower case of b.t5v show
    // that case does not matter to the kind.
    makeFile(internal + "SONG.Wav", "123456789");
    ::chmod((internal + "SONG.Wav").c_str(), 0640);
    for (const char* name : {"abc", "song.txt", "x.T5A", "b.t5v", "e.T5E", "c.T5C", "d.AIF", "m.mid"})
        makeFile(internal + name);
    fs::create_directory_symlink("/media/none", internal + "usb");

    std::map<std::string, Element> byName;
    const std::vector<Element> top = fileList(storage + "internal");
    for (const Element& e : top)
        byName[e.name] = e;
    const std::map<std::string, std::uint32_t> expected = {{"SONG.Wav", 9}, {"x.T5A", 1}, {"b.t5v", 2},
                                                           {"e.T5E", 7},    {"c.T5C", 8}, {"d.AIF", 10},
                                                           {"m.mid", 11},   {"sub", 12},  {"usb", 13}};
    // Checked before the loop, as byName[name] would add a missing name with kind 0. Nine of the
    // twelve entries are expected; abc, song.txt and lost+found are left out.
    ASSERT_EQ(byName.size(), expected.size());
    for (const auto& [name, kind] : expected)
        EXPECT_EQ(byName[name].kind, kind) << name;
    EXPECT_EQ(byName["SONG.Wav"].size, 9u);
    EXPECT_EQ(byName["SONG.Wav"].mode, 0640u);

    // sub has nothing in it and still gets a way up. The device folder above had no such entry, or
    // the size check would have counted ten names.
    const std::vector<Element> below = fileList(storage + "internal/sub");
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].name, "..");
    EXPECT_EQ(below[0].kind, 12u);

    const std::vector<Element> storageList = fileList(storage.substr(0, storage.size() - 1));
    ASSERT_EQ(storageList.size(), 1u);
    EXPECT_EQ(storageList[0].name, "internal");
}

TEST_F(ServerStorage, RemovingAndRenamingAnswerTheirCodesAndTakeThePairAlong)
{
    const std::string internal = storage + "internal/";
    makeFile(internal + "locked.T5A");
    ::chmod((internal + "locked.T5A").c_str(), 0444);
    fs::create_directories(internal + "full");
    makeFile(internal + "full/f");
    makeFile(internal + "x.B5A");
    makeFile(internal + "x.B6A");
    makeFile(internal + "y.D5V");
    makeFile(internal + "y.D6V");

    // The removals are sent without a reply holder. Both kinds of remove request answer with the
    // same notice, EvtTyp_FinishRemoveDirectory.
    send(EvtTyp_RemoveDirectory, {internal + "locked.T5A"});
    EXPECT_EQ(notice(EvtTyp_FinishRemoveDirectory), 0x80150020u);
    EXPECT_TRUE(fs::exists(internal + "locked.T5A"));
    send(EvtTyp_RemoveProject, {internal + "full"});
    EXPECT_EQ(notice(EvtTyp_FinishRemoveDirectory), ContRes_NotEmptyDirectory);
    send(EvtTyp_RemoveProject, {internal + "missing.T5A"});
    EXPECT_EQ(notice(EvtTyp_FinishRemoveDirectory), ContRes_FileNotFound);

    // The request names y.D5V alone, yet y.D6V goes along and becomes z.D6V. Removing x.B5A
    // further down takes x.B6A with it in the same way.
    EXPECT_EQ(result(EvtTyp_RenameProject, {internal + "y.D5V", internal + "z.D5V"}), ContRes_Success);
    EXPECT_TRUE(fs::exists(internal + "z.D5V"));
    EXPECT_TRUE(fs::exists(internal + "z.D6V"));
    EXPECT_FALSE(fs::exists(internal + "y.D6V"));

    send(EvtTyp_RemoveDirectory, {internal + "x.B5A"});
    EXPECT_EQ(notice(EvtTyp_FinishRemoveDirectory), ContRes_Success);
    EXPECT_FALSE(fs::exists(internal + "x.B5A"));
    EXPECT_FALSE(fs::exists(internal + "x.B6A"));
    // Only the other client hears nothing of it.
    EXPECT_TRUE(clients[1]->snapshot().empty());
}

TEST_F(ServerStorage, PairExtensionsFollowTheirTable)
{
    // The lookup runs one way and minds the case: .B5A leads to .B6A, but neither .B6A nor .b5a
    // has a pair.
    const std::pair<const char*, const char*> cases[] = {
        {"a.B5A", ".B6A"}, {"a.B5E", ".B6E"}, {"a.S5A", ".S6A"}, {"d/a.D5C", ".D6C"},
        {"a.b5a", ""},     {"a.B6A", ""},     {"noext", ""},     {"a.T5A", ""}};
    for (const auto& [path, pair] : cases)
    {
        std::string out = "?";
        Server::getPairFileExtension(path, out);
        EXPECT_EQ(out, pair) << path;
    }
    // Everything from the dot on is replaced, even when that dot is in a folder's name, so
    // /d.x/file becomes /d.B6A. A path without a dot is left as it is.
    std::string path = "/d.x/file";
    Server::changeFileExtension(path, ".B6A");
    EXPECT_EQ(path, "/d.B6A");
    path = "nodot";
    Server::changeFileExtension(path, ".B6A");
    EXPECT_EQ(path, "nodot");
}

TEST_F(ServerStorage, PathsOutsideTheStorageAndWorkFoldersAreRefusedAndNothingIsTouched)
{
    makeFile(root + "/outside.T5A");
    // Several ways of leaving the folders. Three steps up from work, for instance, go over
    // contents and user to root and reach outside.T5A. The last entry turns storage into storagex,
    // which shares the prefix but is another folder, so comparing the start of the text without
    // its closing slash is not enough.
    const std::string outside[] = {"/etc",
                                   storage + "../x",
                                   storage + "internal/../../x",
                                   work + "../../../outside.T5A",
                                   root + "/outside.T5A",
                                   "relative/x",
                                   "",
                                   storage.substr(0, storage.size() - 1) + "x"};
    for (const std::string& path : outside)
    {
        EXPECT_EQ(result(EvtTyp_CheckDirectory, {path}), ContRes_IllegalFileName) << path;
        EXPECT_EQ(result(EvtTyp_MakeDirectory, {path + "/new"}, {0755}), ContRes_IllegalFileName) << path;
        EXPECT_EQ(result(EvtTyp_RenameDirectory, {path, storage + "internal/moved"}), ContRes_IllegalFileName)
            << path;
        EXPECT_EQ(result(EvtTyp_RenameDirectory, {storage + "internal", path}), ContRes_IllegalFileName)
            << path;
        EXPECT_EQ(result(EvtTyp_CopyProject, {path, storage + "internal/copy.T5A"}), ContRes_IllegalFileName)
            << path;
        send(EvtTyp_RemoveDirectory, {path});
        EXPECT_EQ(notice(EvtTyp_FinishRemoveDirectory), ContRes_IllegalFileName) << path;
        EXPECT_TRUE(fileList(path).empty()) << path;
    }
    EXPECT_TRUE(fs::exists(root + "/outside.T5A"));
    EXPECT_TRUE(fs::exists(storage + "internal"));
    // This is where two of the paths above, ../x and internal/../../x under storage, would have
    // led.
    EXPECT_FALSE(fs::exists(root + "/user/contents/x"));
    EXPECT_FALSE(fs::exists(storage + "internal/copy.T5A"));
    // Inside, ".." that stays inside is fine.
    EXPECT_EQ(result(EvtTyp_CheckDirectory, {storage + "internal/../internal"}), ContRes_Success);
    EXPECT_EQ(result(EvtTyp_CheckDirectory, {work}), ContRes_Success);
}

TEST_F(ServerStorage, MakeDirectoryUsesThePermissionBitsAndLeavesTheMaskAlone)
{
    // The mask is process-wide and would turn 0775 into 0700 in a plain mkdir. Getting 0775 below
    // shows that the mode is applied in full.
    const mode_t old = ::umask(077);
    // Of 0xF000 | 04775 just the lower nine bits count: the set-user-id bit 04000 and the bits
    // above it are dropped, leaving 0775.
    EXPECT_EQ(result(EvtTyp_MakeDirectory, {storage + "internal/songs"}, {0xF000 | 04775}), ContRes_Success);
    // Setting the old mask back returns the one in force until then, so one call both restores it
    // and reads what the server left. It comes before the first fatal check, which could otherwise
    // leave 077 to later tests.
    const mode_t during = ::umask(old);
    EXPECT_EQ(during, 077u);
    struct stat status
    {
    };
    ASSERT_EQ(::stat((storage + "internal/songs").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0775u);
    EXPECT_EQ(result(EvtTyp_MakeDirectory, {storage + "internal/songs"}, {0755}), ContRes_NotEmptyDirectory);
}

TEST_F(ServerStorage, CopyProjectAnswersInTheReplyOrWithANoticeToTheRequester)
{
    const std::string internal = storage + "internal/";
    auto text = [](const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Waits for the n-th finish-copy notice.
    auto finished = [&](std::size_t n)
    {
        // The count covers the whole test, so successive waits ask for 1, 2 and 3; waiting for 1
        // again would be satisfied by the old notice.
        return clients[0]->waitFor(
            [n](const std::vector<Received>& events)
            {
                return static_cast<std::size_t>(std::count_if(
                           events.begin(), events.end(),
                           [](const Received& r) { return r.type == EvtTyp_FinishCopyProject; })) >= n;
            });
    };
    makeFile(internal + "a.T5A", "project");
    EXPECT_EQ(result(EvtTyp_CopyProject, {internal + "a.T5A", internal + "b.T5A"}), ContRes_Success);
    EXPECT_EQ(text(internal + "b.T5A"), "project");

    // Without a return holder the copy is made on the server's worker and reported by a notice.
    makeFile(internal + "d.T5A", "another");
    send(EvtTyp_CopyProject, {internal + "d.T5A", internal + "e.T5A"});
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(notice(EvtTyp_FinishCopyProject), ContRes_Success);
    EXPECT_EQ(text(internal + "e.T5A"), "another");

    send(EvtTyp_CopyProject, {internal + "missing.T5A", internal + "c.T5A"});
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(notice(EvtTyp_FinishCopyProject), ContRes_FileNotFound);
    EXPECT_FALSE(fs::exists(internal + "c.T5A"));

    // A copy that fails leaves the project already at the destination, and no temporary file.
    EXPECT_EQ(result(EvtTyp_CopyProject, {internal + "missing.T5A", internal + "b.T5A"}),
              ContRes_FileNotFound);
    send(EvtTyp_CopyProject, {internal + "missing.T5A", internal + "e.T5A"});
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(text(internal + "b.T5A"), "project");
    EXPECT_EQ(text(internal + "e.T5A"), "another");
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(internal))
        names.insert(entry.path().filename().string());
    // Four names are left: a temporary file or a c.T5A from the failed copies would show up here.
    EXPECT_EQ(names, (std::set<std::string>{"a.T5A", "b.T5A", "d.T5A", "e.T5A"}));
}

TEST_F(ServerStorage, RequestsCutShortAreRefused)
{
    std::vector<unsigned int> types = {EvtTyp_ChangedStorageDevice};
    // Relies on the request numbers between these two being consecutive; a type added between them
    // is tested as well.
    for (unsigned int type = EvtTyp_RequestSharedDirectoryList; type <= EvtTyp_CopyProject; ++type)
        types.push_back(type);
    for (unsigned int type : types)
    {
        // A text whose count claims more bytes than follow.
        EvtSrv::MemoryHolder payload(64);
        // The count says 4000 bytes and 4 follow. The refusal does not show in the send, which
        // succeeds at the event level.
        payload.writeU32(4000);
        payload.writeU32(0x2F2F2F2F);
        EvtSrv::MemoryHolder reply(64);
        std::lock_guard<std::recursive_mutex> lock(manager.mutex);
        EXPECT_EQ(clients[0]->sendServerPort(0, type, &payload, &reply, EvtSrv::EvtBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    EXPECT_EQ(result(EvtTyp_MakeDirectory, {storage + "internal/nomode"}), ContRes_InvalidParameter);
    EXPECT_FALSE(fs::exists(storage + "internal/nomode"));
    EXPECT_EQ(result(EvtTyp_RenameDirectory, {storage + "internal"}), ContRes_InvalidParameter);
    send(EvtTyp_RemoveDirectory, {});
    EXPECT_EQ(notice(EvtTyp_FinishRemoveDirectory), ContRes_InvalidParameter);
    EXPECT_TRUE(server->formatted.empty());
    EXPECT_TRUE(server->remounted.empty());
    // The one device is the internal folder, so the connect that was cut short has registered
    // nothing.
    EXPECT_EQ(server->getStorageDeviceManager().getDeviceList().size(), 1u);
    EXPECT_EQ(clients[1]->snapshot().size(), 0u);
}

TEST_F(ServerStorage, DeviceChangesListFormatAndMeasureDevices)
{
    // A connect without a device only tells the requester.
    send(EvtTyp_ChangedStorageDevice, {"connect", ""});
    unsigned short id = 0;
    ASSERT_EQ(server->getModel()->messageId.get(id, false), ModelSrv::ModelRes_Success);
    // The id goes up to 1 although the other client has heard nothing, and the connect with a
    // device takes it to 2.
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(clients[1]->snapshot().empty());

    send(EvtTyp_ChangedStorageDevice, {"connect", "/dev/sda1", "/media/sda1", "vfat", "MUSIC"});
    ASSERT_EQ(server->getModel()->messageId.get(id, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(id, 2u);
    ASSERT_EQ(clients[1]->snapshot().size(), 1u);
    EXPECT_EQ(clients[1]->snapshot()[0].type, EvtTyp_ChangedStorageDevice);
    // The link is named after the label and the last part of the device path, MUSIC and sda1.
    // symlink_status looks at the link itself, so its target /media/sda1 need not exist.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(storage + "MUSIC_sda1")));

    EvtSrv::MemoryHolder reply(64);
    send(EvtTyp_RequestStorageDeviceList, {}, {}, &reply);
    std::vector<std::string> names;
    ASSERT_TRUE(decodeStringList(reply, names));
    EXPECT_EQ(names, (std::vector<std::string>{"internal", "MUSIC_sda1"}));

    // Capacity: a device's link measures its mount point; a missing entry answers lstat's error.
    EvtSrv::MemoryHolder capacity(64);
    send(EvtTyp_GetStorageDeviceCapacity, {"MUSIC_sda1"}, {}, &capacity);
    std::uint32_t words[3] = {};
    ASSERT_TRUE(capacity.readU32(words[0]) && capacity.readU32(words[1]) && capacity.readU32(words[2]));
    EXPECT_EQ(words[0], ContRes_Success);
    EXPECT_EQ(words[1], 100u);
    EXPECT_EQ(words[2], 40u);
    EXPECT_EQ(server->capacityOf, std::vector<std::string>{"/media/sda1"});
    // send() rewinds the holder, so it can be used twice. An error still carries three words, the
    // last two zero.
    send(EvtTyp_GetStorageDeviceCapacity, {"nothing"}, {}, &capacity);
    ASSERT_TRUE(capacity.readU32(words[0]) && capacity.readU32(words[1]) && capacity.readU32(words[2]));
    EXPECT_EQ(words[0], ContRes_FileNotFound);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(result(EvtTyp_GetStorageDeviceCapacity, {"../../etc"}), ContRes_IllegalFileName);

    // Format: queued for a known device, relabelled when the hook succeeds.
    EXPECT_EQ(result(EvtTyp_FormatStorageDevice, {"nothing", "NEW", ""}), ContRes_DoNothing);
    EXPECT_EQ(result(EvtTyp_FormatStorageDevice, {"", "NEW", ""}), ContRes_DoNothing);
    // Success here means queued. The result of the format itself comes in the notice, and by then
    // the link has changed from MUSIC_sda1 to NEW_sda1.
    EXPECT_EQ(result(EvtTyp_FormatStorageDevice, {"MUSIC_sda1", "NEW", ""}), ContRes_Success);
    ASSERT_TRUE(clients[0]->waitFor(
        [](const std::vector<Received>& events)
        { return !events.empty() && events.back().type == EvtTyp_FinishStorageDeviceFormat; }));
    EXPECT_EQ(notice(EvtTyp_FinishStorageDeviceFormat), ContRes_Success);
    EXPECT_EQ(server->formatted, std::vector<std::string>{"/dev/sda1:NEW"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(storage + "MUSIC_sda1")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(storage + "NEW_sda1")));

    // The disconnect names the device path alone; the link goes even though it was renamed since
    // the connect.
    send(EvtTyp_ChangedStorageDevice, {"disconnect", "/dev/sda1"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(storage + "NEW_sda1")));
}

TEST_F(ServerStorage, SharesAreRemountedAndUnmountedByTheirFolders)
{
    // The folder name carries the share: its parts nas and music come back as nas/music in the
    // unmount below.
    fs::create_directory(storage + "__smbAguestAAnasAmusic");
    EXPECT_EQ(result(EvtTyp_RemountSharedDirectory, {"plain"}), ContRes_Success);
    EXPECT_TRUE(server->remounted.empty());
    EXPECT_EQ(result(EvtTyp_RemountSharedDirectory, {"__smbAguestAAnasAmusic"}), ContRes_Success);
    EXPECT_EQ(result(EvtTyp_RemountSharedDirectory, {"../__smbAxAAhAs"}), ContRes_IllegalFileName);
    EXPECT_EQ(result(EvtTyp_RemountAllSharedDirectory, {}), ContRes_Success);
    // One call comes from the single remount and one from the remount of all; the hook gets the
    // full path of the folder.
    EXPECT_EQ(server->remounted, (std::vector<std::string>{storage + "__smbAguestAAnasAmusic",
                                                           storage + "__smbAguestAAnasAmusic"}));
    EXPECT_EQ(result(EvtTyp_UnmountAllSharedDirectory, {}), ContRes_Success);
    EXPECT_EQ(server->unmounted, std::vector<std::string>{"nas/music"});
    EXPECT_FALSE(fs::exists(storage + "__smbAguestAAnasAmusic"));
    // The internal folder is no share and stays.
    EXPECT_TRUE(fs::exists(storage + "internal"));
}

TEST_F(ServerStorage, CleaningRemovesTemporaryFilesButNeverFollowsALinkOutOfTheFolder)
{
    const std::string internal = storage + "internal/";
    fs::create_directories(internal + "deep");
    makeFile(internal + "001-Song.sng");
    makeFile(internal + "tmpA1b2C3");
    makeFile(internal + "deep/tmpX");
    fs::create_directories(root + "/elsewhere");
    makeFile(root + "/elsewhere/tmpOutside");
    // A link to a folder outside, which holds a file with a temporary name. If the cleaning went
    // through the link, tmpOutside would be gone.
    fs::create_directory_symlink(root + "/elsewhere", internal + "link.dir");

    EXPECT_EQ(server->removeTemporaryFile(internal, true), ContRes_Success);
    EXPECT_TRUE(fs::exists(internal + "001-Song.sng"));
    EXPECT_FALSE(fs::exists(internal + "tmpA1b2C3"));
    EXPECT_FALSE(fs::exists(internal + "deep/tmpX"));
    EXPECT_TRUE(fs::exists(root + "/elsewhere/tmpOutside"));

    // This link lies directly in the storage folder, as a device's link does. removeAllStorage
    // takes away the link but leaves the target's content and the song in the internal folder.
    fs::create_directory_symlink(root + "/elsewhere", storage + "DEV_sda1");
    EXPECT_EQ(server->removeAllStorage(storage), ContRes_Success);
    EXPECT_TRUE(fs::exists(root + "/elsewhere/tmpOutside"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(storage + "DEV_sda1")));
    EXPECT_TRUE(fs::exists(internal + "001-Song.sng"));
}

} // namespace

} // namespace server_storage_test
