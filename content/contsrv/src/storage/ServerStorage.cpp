// The content server's storage requests: network shares, storage devices, the storage directory
// and plain directory work on the paths of its clients.
//
// Every path a client sends is outside input: it is normalised and must lie in the storage or the
// work directory, or the request answers ContRes_IllegalFileName and touches nothing. Entry names
// (a device's, a share's) must be one entry of the storage directory. Directories are made with
// the client's permission bits without touching the process's file-mode mask, which other threads
// rely on.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "contsrv/FileLayer.h"
#include "contsrv/Netpath.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "contsrv/StorageDevice.h"
#include "contsrv/Utility.h"
#include "evtsrv/MemoryHolder.h"
#include "server/ServerOperationsPrivate.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

namespace server_storage
{

// Size handed to the holder of a finish notice; the notices built with it here carry one 32-bit
// result.
constexpr unsigned int NoticeRoom = 992;

// These numbers go out as the first field of a file list record, so a client sees them. Zero is
// left free: it stands for an unlisted file while encoding and ends the list in the reply.
enum FileKind : std::uint32_t
{
    FileKind_All = 1,
    FileKind_Voice = 2,
    FileKind_VoiceEditor = 7,
    FileKind_SeqChain = 8,
    FileKind_Wav = 9,
    FileKind_Aif = 10,
    FileKind_Mid = 11,
    FileKind_Directory = 12,
    FileKind_Link = 13,
};

struct ExtensionKind
{
    const char* extension; // upper case
    FileKind kind;
};
// Compared with the last four characters of a file name after upper-casing, so a row needs exactly
// four upper-case characters, dot included. "song.wav" becomes ".WAV" and is listed as kind 9; a
// regular file that matches no row is left out of the list.
constexpr ExtensionKind listedExtensions[] = {
    {".T5A", FileKind_All},      {".T5V", FileKind_Voice}, {".T5E", FileKind_VoiceEditor},
    {".T5C", FileKind_SeqChain}, {".WAV", FileKind_Wav},   {".AIF", FileKind_Aif},
    {".MID", FileKind_Mid},
};

struct PairExtension
{
    const char* extension;
    const char* pair;
};
// Files that are removed and renamed together. The lookup is case-sensitive and goes one way:
// ".B5A" finds ".B6A", but ".B6A" finds nothing, so a request on the second file leaves the first
// alone.
constexpr PairExtension pairExtensions[] = {
    {".B5A", ".B6A"}, {".B5V", ".B6V"}, {".B5W", ".B6W"}, {".B5G", ".B6G"},
    {".B5P", ".B6P"}, {".B5S", ".B6S"}, {".B5E", ".B6E"}, {".S5A", ".S6A"},
    {".D5A", ".D6A"}, {".D5V", ".D6V"}, {".D5C", ".D6C"}, {".D5E", ".D6E"},
};

// Reads a text item; false when the payload is missing or cut short.
bool readText(EvtSrv::MemoryHolder* payload, std::string& text)
{
    // The null test must come first, since decodeText takes the holder by reference.
    return payload != nullptr && decodeText(*payload, text);
}

// Reads texts in order; false as soon as one is missing.
template <class... Texts> bool readTexts(EvtSrv::MemoryHolder* payload, Texts&... texts)
{
    // The fold runs left to right and stops at the first failure, so the arguments must stand in
    // the order of the payload, and texts after the failed one keep their old value.
    return (readText(payload, texts) && ...);
}

// A path reduced to its components: "//" and "." dropped, ".." taking the one before back. False
// for a relative path or a ".." that climbs above "/".
bool normalise(const std::string& path, std::string& out)
{
    // An embedded zero is refused because the system calls get c_str() and would stop there,
    // working on a shorter path than the one checked here.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    // Works on the text alone and never asks the disk, so a path that does not exist yet, as for a
    // new directory, can be checked too. "/a//b/./../c" collects a and b, drops b at the "..", and
    // ends as "/a/c".
    std::vector<std::string> parts;
    std::size_t at = 0;
    // The bound includes size() itself: a path ending in "/" gives one last empty part, which is
    // dropped, and then at passes the end and the loop stops.
    while (at <= path.size())
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..")
        {
            // "/.." is refused rather than read as "/".
            if (parts.empty())
                return false;
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        at = end + 1;
    }
    // The output is touched only after the whole path was accepted; on a refusal it keeps what the
    // caller had in it.
    out.clear();
    for (const std::string& part : parts)
        out += "/" + part;
    // The root has no parts and would come out as an empty string.
    if (out.empty())
        out.push_back('/');
    return true;
}

// Whether a path is the root itself or lies below it. Both must come from normalise(): a trailing
// slash on the root or a ".." in the path would spoil the text comparison.
bool within(const std::string& path, const std::string& root)
{
    // Needs its own case: for "/usb" the character after the root is "u", not the "/" that the
    // test below looks for.
    if (root == "/")
        return true;
    // The character after the root must be a "/", or "/data/work2" would pass as lying in
    // "/data/work".
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// One entry directly under a folder: no "/", not "." or "..", not empty.
bool isEntryName(const std::string& name)
{
    // Callers append the name straight to the storage directory, so a name with a "/" in it could
    // lead to another folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string upper(std::string text)
{
    // std::toupper is undefined for negative values other than EOF, and a plain char above 127 may
    // be negative, hence the step through unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace server_storage
using server_storage::ExtensionKind;
using server_storage::FileKind_Directory;
using server_storage::FileKind_Link;
using server_storage::isEntryName;
using server_storage::listedExtensions;
using server_storage::normalise;
using server_storage::NoticeRoom;
using server_storage::PairExtension;
using server_storage::pairExtensions;
using server_storage::readText;
using server_storage::readTexts;
using server_storage::upper;
using server_storage::within;

// ---------------------------------------------------------------------------------------------
// Helpers

bool Server::confinePath(const std::string& path, std::string& normalised) const
{
    // The normalised path can be filled in even when the answer is false, so callers may use it
    // only on true.
    if (!normalise(path, normalised))
        return false;
    std::string storage, work;
    // The roots go through the same reduction as the path, which drops their trailing slash so
    // that within() can compare them. A root that cannot be normalised refuses every path.
    if (!normalise(storageDirectory, storage) || !normalise(workDirectory, work))
        return false;
    return within(normalised, storage) || within(normalised, work);
}

// Finds the extension of the file that belongs with this one; the pair stays empty when there is
// none, and callers test just that.
void Server::getPairFileExtension(const std::string& path, std::string& pair)
{
    pair.clear();
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return;
    // The last dot of the whole path counts, even one in a folder name: "/x.B5A/y" gives ".B5A/y",
    // which equals no row and so yields no pair.
    const std::string extension = path.substr(dot);
    for (const PairExtension& row : pairExtensions)
    {
        if (extension == row.extension)
        {
            pair = row.pair;
            return;
        }
    }
}

// Replaces everything from the last dot on; a path without a dot, or a null extension, leaves the
// path unchanged.
void Server::changeFileExtension(std::string& path, const char* extension)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || extension == nullptr)
        return;
    path.replace(dot, std::string::npos, extension);
}

void Server::setHotplugLog(const std::string& path)
{
    storageDeviceManager->setHotplugLog(path);
}

// Appends one record to a file list, or nothing when the entry cannot be examined or is of no
// listed kind. The directory must end in "/", as the name is joined to it directly.
unsigned int Server::encodeFileListElement(EvtSrv::MemoryHolder& list, const std::string& directory,
                                           const char* name)
{
    const std::string path = directory + name;
    struct stat status
    {
    };
    // lstat keeps links visible as links; stat would report the kind of their target and the link
    // case below would never be reached.
    const unsigned int result = Utility::lstat(path.c_str(), &status);
    if (result != ContRes_Success)
        return result;
    std::uint32_t kind = 0;
    if (S_ISDIR(status.st_mode))
    {
        kind = FileKind_Directory;
    }
    else if (S_ISLNK(status.st_mode))
    {
        kind = FileKind_Link;
    }
    else if (S_ISREG(status.st_mode))
    {
        const std::string entry(name);
        // A shorter name has no room for an extension, and size() - 4 would wrap around and make
        // substr throw.
        if (entry.size() >= 4)
        {
            const std::string extension = upper(entry.substr(entry.size() - 4));
            for (const ExtensionKind& row : listedExtensions)
            {
                if (extension == row.extension)
                    kind = row.kind;
            }
        }
    }
    // A zero must not reach the list as a kind, because the reader would take it for the end.
    if (kind == 0)
        return ContRes_DoNothing;
    // The order of the fields is the record's layout: kind, name, permission bits, owner, group,
    // size. It must stay in step with what reads the list.
    list.writeU32(kind);
    list.writeText(name);
    // Keeps the nine permission bits, octal 0777, and drops the file type: 0100644 is sent as
    // 0644.
    list.writeU32(status.st_mode & 0x1FF);
    list.writeU32(status.st_uid);
    list.writeU32(status.st_gid);
    list.writeU32(static_cast<std::uint32_t>(status.st_size));
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Network shares

unsigned int Server::handleRequestSharedDirectoryList(const char* sender, EvtSrv::MemoryHolder* payload,
                                                      EvtSrv::MemoryHolder*)
{
    std::string host, user, password;
    if (!readTexts(payload, host, user, password))
        return ContRes_InvalidParameter;
    // Success from here on means only that the job was handed over; the outcome of the listing is
    // not known yet.
    wakeupSaveLoadThread(new SharedDirectoryListParameter(getClientPortIndex(sender), host, user, password));
    return ContRes_Success;
}

// Mounts within the request itself rather than as a job, and tells the sender the result twice, as
// a notice and as the return value. An unreadable payload is also answered with a notice.
unsigned int Server::handleMountSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                                EvtSrv::MemoryHolder*)
{
    std::string host, share, user, password;
    unsigned int result = ContRes_InvalidParameter;
    if (readTexts(payload, host, share, user, password))
        result = mountSharedDirectory(host, share, user, password, storageDirectory);
    EvtSrv::MemoryHolder notice(NoticeRoom);
    notice.writeU32(result);
    (void)sendClientPort(getClientPortIndex(sender), EvtTyp_FinishMountSharedDirectory, &notice, nullptr,
                         EvtSrv::EvtBehave_Void);
    return result;
}

unsigned int Server::handleRemountSharedDirectory(const char*, EvtSrv::MemoryHolder* payload,
                                                  EvtSrv::MemoryHolder* reply)
{
    std::string name;
    unsigned int result = ContRes_InvalidParameter;
    if (readText(payload, name))
    {
        // A name without the share marker is no error: there is nothing to remount and the answer
        // is success. The entry check is still needed after the marker test, because is_netpath()
        // finds the marker anywhere in the text, also in "../x__smb".
        result = ContRes_Success;
        if (Netpath::is_netpath(name.c_str()))
            result =
                isEntryName(name) ? remountSharedDirectory(storageDirectory + name) : ContRes_IllegalFileName;
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleRemountAllSharedDirectory(const char*, EvtSrv::MemoryHolder*,
                                                     EvtSrv::MemoryHolder* reply)
{
    std::vector<FileLayer::DirectoryEntry> entries;
    unsigned int result = fileLayer.listDirectory(storageDirectory.c_str(), entries);
    if (result == ContRes_Success)
    {
        // Results of single shares are dropped, so one unreachable host does not keep the others
        // from being tried; the reply tells only whether the storage directory could be listed.
        for (const FileLayer::DirectoryEntry& entry : entries)
        {
            if (Netpath::is_netpath(entry.name.c_str()))
                (void)remountSharedDirectory(storageDirectory + entry.name);
        }
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleUnmountSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                                  EvtSrv::MemoryHolder*)
{
    std::string host, share;
    unsigned int result = ContRes_InvalidParameter;
    if (readTexts(payload, host, share))
        result = unmountSharedDirectory(host, share, storageDirectory);
    EvtSrv::MemoryHolder notice(NoticeRoom);
    notice.writeU32(result);
    (void)sendClientPort(getClientPortIndex(sender), EvtTyp_FinishUnmountSharedDirectory, &notice, nullptr,
                         EvtSrv::EvtBehave_Void);
    return result;
}

unsigned int Server::handleUnmountAllSharedDirectory(const char*, EvtSrv::MemoryHolder*,
                                                     EvtSrv::MemoryHolder* reply)
{
    std::vector<FileLayer::DirectoryEntry> entries;
    unsigned int result = fileLayer.listDirectory(storageDirectory.c_str(), entries);
    if (result == ContRes_Success)
    {
        // Stays the answer when the storage directory holds no share folder.
        result = ContRes_DoNothing;
        for (const FileLayer::DirectoryEntry& entry : entries)
        {
            // Only the folders of mounted shares: the internal folder and the device links stay.
            if (!Netpath::is_netpath(entry.name.c_str()))
                continue;
            const std::string path = storageDirectory + entry.name;
            struct stat status
            {
            };
            result = Utility::lstat(path.c_str(), &status);
            if (result != ContRes_Success || !S_ISDIR(status.st_mode))
                continue;
            std::string user, password, host, share;
            // The folder name is the source of host and share here. "__smbAguestAAnasAmusic" has
            // the separator "A", then user "guest", an empty password, host "nas" and share
            // "music". A name that does not split this way counts as a mount error.
            result = Netpath::parse(entry.name.c_str(), user, password, host, share) == 0
                         ? unmountSharedDirectory(host, share, storageDirectory)
                         : ContRes_MountError;
            // The product's hook may have removed the folder with the unmount already.
            if (result == ContRes_Success && Utility::lstat(path.c_str(), &status) == ContRes_Success)
                result = Utility::remove(path.c_str());
        }
    }
    detail::writeReply(reply, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Storage devices

unsigned int Server::handleRequestStorageDeviceList(const char*, EvtSrv::MemoryHolder*,
                                                    EvtSrv::MemoryHolder* reply)
{
    if (reply == nullptr)
        return ContRes_DoNothing;
    std::vector<std::string> names;
    for (const StorageDevice* device : storageDeviceManager->getDeviceList())
        names.push_back(device->name);
    reply->clear();
    for (const std::string& name : names)
        reply->writeText(name);
    // An empty text marks the end of the list; with no devices it is the whole reply.
    reply->writeText("");
    return ContRes_Success;
}

unsigned int Server::handleGetStorageDeviceCapacity(const char*, EvtSrv::MemoryHolder* payload,
                                                    EvtSrv::MemoryHolder* reply)
{
    std::string name;
    // Both numbers stay zero unless a capacity call fills them, and the reply carries them after
    // the result on failure too.
    unsigned int total = 0;
    unsigned int used = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (readText(payload, name))
        result = isEntryName(name) ? ContRes_Success : ContRes_IllegalFileName;
    if (result == ContRes_Success)
    {
        const std::string path = storageDirectory + name;
        struct stat status
        {
        };
        // Must be lstat: the choice below depends on seeing the link itself.
        result = Utility::lstat(path.c_str(), &status);
        if (result == ContRes_Success)
        {
            // A real folder, such as a mounted share, is measured where it stands. A link or the
            // internal folder goes through the device manager, and the device's mount point is
            // measured instead.
            if (!S_ISLNK(status.st_mode) && name != SubdirName_Internal)
            {
                result = getStorageDeviceCapacity(path, total, used);
            }
            else
            {
                // Remains the answer for an unknown device, one without a file system and one that
                // is not mounted.
                result = ContRes_DoNothing;
                const StorageDevice* device = storageDeviceManager->getDeviceFromName(name.c_str());
                if (device != nullptr && device->fileSystem != StorageDevice::FileSystem_None &&
                    !device->mountPoint.empty())
                    result = getStorageDeviceCapacity(device->mountPoint, total, used);
            }
        }
    }
    detail::writeReply(reply, result, static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(used));
    return result;
}

unsigned int Server::handleFormatStorageDevice(const char* sender, EvtSrv::MemoryHolder* payload,
                                               EvtSrv::MemoryHolder* reply)
{
    std::string name, label, unused;
    unsigned int result = ContRes_InvalidParameter;
    // All three texts must be present, though the third has no influence on the job.
    if (readTexts(payload, name, label, unused))
    {
        result = ContRes_DoNothing;
        const StorageDevice* device =
            name.empty() ? nullptr : storageDeviceManager->getDeviceFromName(name.c_str());
        if (device != nullptr)
        {
            // Formatting runs as a job, so the success set below says that it was queued, not that
            // the device was formatted.
            wakeupSaveLoadThread(new FormatParameter(getClientPortIndex(sender), device->devicePath,
                                                     device->mountPoint, device->fileSystem, label));
            result = ContRes_Success;
        }
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleChangeStorageDevice(const char* sender, EvtSrv::MemoryHolder* payload,
                                               EvtSrv::MemoryHolder*)
{
    std::string action, device, mountPoint, fileSystem, label;
    if (!readTexts(payload, action, device))
        return ContRes_InvalidParameter;
    // Mount point, file system and label are optional. Reading stops at the first missing one and
    // the rest stay empty, which the branches below take as not given.
    if (readText(payload, mountPoint))
        (void)readTexts(payload, fileSystem, label);
    EvtSrv::MemoryHolder empty(0);
    // Without a device name nothing is registered or removed: just the sender gets the notice,
    // with message id 1 for "connect" and 2 for any other action.
    if (device.empty())
    {
        (void)setMessageId(action == "connect" ? 1 : 2);
        (void)sendClientPort(getClientPortIndex(sender), EvtTyp_ChangedStorageDevice, &empty, nullptr,
                             EvtSrv::EvtBehave_Void);
        return ContRes_Success;
    }
    // Every action other than "connect" removes the device. A connect with a file system passes
    // all four values, one with only a mount point passes null for the others, and one with
    // neither adds nothing, yet the notice still goes out.
    if (action != "connect")
        (void)storageDeviceManager->removeDevice(device.c_str());
    else if (!fileSystem.empty())
        (void)storageDeviceManager->addDevice(device.c_str(), mountPoint.c_str(), fileSystem.c_str(),
                                              label.c_str());
    else if (!mountPoint.empty())
        (void)storageDeviceManager->addDevice(device.c_str(), mountPoint.c_str(), nullptr, nullptr);
    (void)setMessageId(2);
    (void)sendClientPort(EvtTyp_ChangedStorageDevice, &empty, nullptr, EvtSrv::EvtBehave_Void);
    // The device manager's own answers are dropped, so a readable request always ends in success.
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Directories

unsigned int Server::readConfinedPath(EvtSrv::MemoryHolder* payload, std::string& normalised) const
{
    std::string path;
    if (!readText(payload, path))
        return ContRes_InvalidParameter;
    // Keeps two refusals apart: a payload that cannot be read is an invalid parameter, a path
    // outside the two directories an illegal file name.
    return confinePath(path, normalised) ? ContRes_Success : ContRes_IllegalFileName;
}

unsigned int Server::readConfinedPaths(EvtSrv::MemoryHolder* payload, std::string& source,
                                       std::string& destination) const
{
    std::string from, to;
    if (!readTexts(payload, from, to))
        return ContRes_InvalidParameter;
    // Both paths must pass before either is used. A refused source ends the check, so the
    // destination may then be unset.
    return confinePath(from, source) && confinePath(to, destination) ? ContRes_Success
                                                                     : ContRes_IllegalFileName;
}

unsigned int Server::handleCheckDirectory(const char*, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply)
{
    std::string normalised;
    unsigned int result = readConfinedPath(payload, normalised);
    if (result == ContRes_Success)
    {
        struct stat status
        {
        };
        // stat follows links, so a link whose target is gone fails the check.
        result = Utility::stat(normalised.c_str(), &status);
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleRequestFileList(const char*, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply)
{
    if (reply == nullptr)
        return ContRes_DoNothing;
    std::string directory;
    unsigned int result = readConfinedPath(payload, directory);
    // The request is read first: a client may hand the same holder for both.
    reply->clear();
    std::vector<FileLayer::DirectoryEntry> entries;
    if (result == ContRes_Success)
        result = fileLayer.listDirectory(directory.c_str(), entries);
    if (result == ContRes_Success)
    {
        // Records are built by joining prefix and name, so the prefix needs its "/"; the root
        // already has it and must not get a second.
        const std::string prefix = directory == "/" ? directory : directory + "/";
        std::string storage, work;
        (void)normalise(storageDirectory, storage);
        (void)normalise(workDirectory, work);
        // With the storage directory "/media", "/media/usb" has the parent "/media" and gets no
        // way up, while "/media/usb/songs" has the parent "/media/usb" and does.
        const std::string parent = directory.substr(0, directory.rfind('/'));
        // No way up out of the storage directory, a device directly under it, or the work directory.
        const bool up = directory != storage && directory != work && parent != storage;
        if (up)
            (void)encodeFileListElement(*reply, prefix, "..");
        for (const FileLayer::DirectoryEntry& entry : entries)
        {
            // The recovery folder that ext file systems keep at their top is of no use to a
            // client.
            if (entry.name == "lost+found")
                continue;
            (void)encodeFileListElement(*reply, prefix, entry.name.c_str());
        }
    }
    // Written on failure as well, so the reader finds an end mark in any case; the error itself
    // travels only in the return value.
    reply->writeU32(0);
    return result;
}

unsigned int Server::handleMakeDirectory(const char*, EvtSrv::MemoryHolder* payload,
                                         EvtSrv::MemoryHolder* reply)
{
    std::string path, normalised;
    std::uint32_t mode = 0;
    unsigned int result = ContRes_InvalidParameter;
    // The payload can be read directly here because readText() has already failed for a null one.
    if (readText(payload, path) && payload->readU32(mode))
    {
        result = ContRes_IllegalFileName;
        if (confinePath(path, normalised))
        {
            // The mask stays as it is (other threads make files); the bits are set afterwards.
            const mode_t bits = static_cast<mode_t>(mode & 0777);
            // mkdir applies the mask, chmod does not: with mask 022 a requested 0777 is created as
            // 0755 and then set to 0777. When mkdir fails, chmod is not reached, so a directory
            // that already exists keeps its bits.
            if (::mkdir(normalised.c_str(), bits) != 0 || ::chmod(normalised.c_str(), bits) != 0)
                result = Utility::getError(ContRes_MakeDirError);
            else
                result = ContRes_Success;
        }
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleRemoveDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder*)
{
    std::string normalised;
    unsigned int result = readConfinedPath(payload, normalised);
    if (result == ContRes_Success)
    {
        struct stat status
        {
        };
        result = Utility::stat(normalised.c_str(), &status);
        // POSIX asks for write permission on the parent folder when an entry is removed, not on
        // the entry, so an entry without the owner's write bit has to be refused here.
        if (result == ContRes_Success && (status.st_mode & 0200) == 0)
            result = ContRes_PermissionDenied;
        if (result == ContRes_Success)
            result = Utility::remove(normalised.c_str());
        std::string pair;
        // Removing "a.B5V" takes "a.B6V" along. The partner is tried only once the first removal
        // succeeded, and its result then becomes the answer.
        getPairFileExtension(normalised, pair);
        if (result == ContRes_Success && !pair.empty())
        {
            changeFileExtension(normalised, pair.c_str());
            result = Utility::remove(normalised.c_str());
        }
    }
    EvtSrv::MemoryHolder notice(NoticeRoom);
    notice.writeU32(result);
    (void)sendClientPort(getClientPortIndex(sender), EvtTyp_FinishRemoveDirectory, &notice, nullptr,
                         EvtSrv::EvtBehave_Void);
    return result;
}

unsigned int Server::handleRenameDirectory(const char*, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply)
{
    std::string source, destination;
    unsigned int result = readConfinedPaths(payload, source, destination);
    if (result == ContRes_Success)
    {
        result = fileLayer.renameFile(source.c_str(), destination.c_str());
        std::string pair;
        // The extension of the source decides: "a.B5V" renamed to "b.B5V" also moves "a.B6V" to
        // "b.B6V". Both names are rewritten in place, so the first rename must be done before
        // that.
        getPairFileExtension(source, pair);
        if (result == ContRes_Success && !pair.empty())
        {
            changeFileExtension(source, pair.c_str());
            changeFileExtension(destination, pair.c_str());
            result = fileLayer.renameFile(source.c_str(), destination.c_str());
        }
    }
    detail::writeReply(reply, result);
    return result;
}

// A failed copy leaves the destination as it was (the file layer writes it whole or not at all), so
// nothing is removed afterwards.
unsigned int Server::handleCopyProject(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply)
{
    std::string source, destination;
    unsigned int result = readConfinedPaths(payload, source, destination);
    // The reply holder selects the way of working: without one the copy becomes a job and its
    // result follows as a notice, with one the copy runs here and the caller waits for it.
    if (reply == nullptr && result == ContRes_Success)
    {
        wakeupSaveLoadThread(new CopyProjectParameter(getClientPortIndex(sender), source, destination));
        return ContRes_Success;
    }
    if (result == ContRes_Success)
        result = fileLayer.copyFile(source.c_str(), destination.c_str());
    if (reply != nullptr)
    {
        detail::writeReply(reply, result);
    }
    else if (payload != nullptr)
    {
        // Reached only for a refused request without a reply, since an accepted one became a job
        // above. Both paths were already read, so the client's holder can be reused for the
        // notice.
        payload->clear();
        payload->writeU32(result);
        (void)sendClientPort(getClientPortIndex(sender), EvtTyp_FinishCopyProject, payload, nullptr,
                             EvtSrv::EvtBehave_Void);
    }
    return result;
}

CopyProjectParameter::~CopyProjectParameter() = default;

// Called by the worker's loop on its own thread; the loop destroys the record afterwards.
void CopyProjectParameter::run(Server& server)
{
    server.copyProject(*this);
}

void Server::copyProject(const CopyProjectParameter& item)
{
    EvtSrv::MemoryHolder notice(NoticeRoom);
    // The copy is made before the manager's mutex is taken. With the lock first, a long copy would
    // block every other user of the port manager.
    notice.writeU32(fileLayer.copyFile(item.source.c_str(), item.destination.c_str()));
    // The lock comes back empty when there is no manager, locking fails or the worker is stopping
    // while another thread holds the mutex. The copy then stands, but no notice is sent.
    ServerWorker::ManagerLock lock(*worker);
    if (lock)
        (void)sendClientPort(item.clientPortIndex, EvtTyp_FinishCopyProject, &notice, nullptr,
                             EvtSrv::EvtBehave_Void);
}

// ---------------------------------------------------------------------------------------------
// Cleaning the storage directory

unsigned int Server::removeAllStorage(const std::string& directory)
{
    // The directory must end in "/", as entry names are joined to it directly. The first failure
    // ends the cleaning, and entries not reached by then stay.
    std::vector<FileLayer::DirectoryEntry> entries;
    unsigned int result = fileLayer.listDirectory(directory.c_str(), entries);
    if (result != ContRes_Success)
        return result;
    struct stat status
    {
    };
    result = Utility::stat(directory.c_str(), &status);
    if (result != ContRes_Success)
        return result;
    if (status.st_blocks == 0)
        setUseBlockCount(true);
    for (const FileLayer::DirectoryEntry& entry : entries)
    {
        if (entry.name == SubdirName_Internal)
            continue;
        const std::string path = directory + entry.name;
        // lstat makes a device link count as a link: it is removed itself and the device's files
        // are not entered.
        result = Utility::lstat(path.c_str(), &status);
        if (result != ContRes_Success)
            return result;
        if (S_ISDIR(status.st_mode))
        {
            // Clears the files at every depth, but leaves the subfolders standing; the folder
            // itself is handed to the removal below.
            result = removeAllFile(path + "/", true);
            if (result != ContRes_Success)
                return result;
        }
        result = Utility::remove(path.c_str());
        if (result != ContRes_Success)
            return result;
    }
    return result;
}

unsigned int Server::removeAllFile(const std::string& directory, bool recursive)
{
    return removeFilesUnder(directory, recursive, false);
}

// Same walk as removeAllFile(), limited to names without a dot.
unsigned int Server::removeTemporaryFile(const std::string& directory, bool recursive)
{
    return removeFilesUnder(directory, recursive, true);
}

// Removes files and links but never a folder: subfolders are entered when recursive is set and
// skipped otherwise. The first failure ends the walk at all levels, with earlier removals already
// done.
unsigned int Server::removeFilesUnder(const std::string& directory, bool recursive, bool temporaryOnly)
{
    std::vector<FileLayer::DirectoryEntry> entries;
    unsigned int result = fileLayer.listDirectory(directory.c_str(), entries);
    if (result != ContRes_Success)
        return result;
    for (const FileLayer::DirectoryEntry& entry : entries)
    {
        const std::string path = directory + entry.name;
        // lstat: a link to a folder elsewhere is removed as a link, never walked into.
        struct stat status
        {
        };
        result = Utility::lstat(path.c_str(), &status);
        if (result != ContRes_Success)
            return result;
        if (S_ISDIR(status.st_mode))
        {
            if (recursive)
            {
                // The slash has to be added for the next level, which joins names to its directory
                // the same way.
                result = removeFilesUnder(path + "/", recursive, temporaryOnly);
                if (result != ContRes_Success)
                    return result;
            }
            continue;
        }
        // A missing dot is what marks a file as temporary: "work01" goes, "song.wav" stays, and so
        // does ".work", since a leading dot counts too.
        if (temporaryOnly && entry.name.find('.') != std::string::npos)
            continue;
        result = Utility::remove(path.c_str());
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

} // namespace ContSrv
