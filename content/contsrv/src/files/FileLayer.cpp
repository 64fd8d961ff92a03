/*
 * Offers one set of file operations over two places, the in-memory store and the disk, and picks
 * the place by whether the store holds the path. A write to a path the store does not hold goes to
 * the disk. Disk writes and copies meet in replaceDiskFile, which hands a fill callback to the
 * atomic writer and turns the step that failed into a result code. The store's mutex is not
 * recursive, so helpers that look into the store run before the lock is taken or after it is
 * released.
 */
#include "contsrv/FileLayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/Result.h"
#include "contsrv/Utility.h"
#include "files/FileStore.h"
#include "savefile/AtomicFile.h"

namespace ContSrv
{

using detail::FileStore;

FileLayer::FileLayer() = default;
FileLayer::~FileLayer() = default;

FileLayer& FileLayer::standard()
{
    static FileLayer layer;
    return layer;
}

namespace FileLayer_cpp
{
// The result of a read of a file of the disk.
unsigned int resultOf(File::DiskRead read)
{
    switch (read)
    {
    case File::DiskRead::Read:
        return ContRes_Success;
    case File::DiskRead::NotOpened:
        return Utility::getError(ContRes_OpenError);
    case File::DiskRead::TooLarge:
        return ContRes_BadFileFormat;
    case File::DiskRead::Failed:
        break;
    }
    return Utility::getError(ContRes_ReadError);
}
} // namespace FileLayer_cpp

bool FileLayer::inStore(const char* path)
{
    return path && File::exists(path);
}

unsigned int FileLayer::readFile(const char* path, std::vector<unsigned char>& out)
{
    if (!path || !*path)
        return ContRes_InvalidParameter;
    if (inStore(path))
    {
        DataFile reader(path, OpenMode_Read);
        Data* data = reader.openData();
        if (!data)
            return reader.getLastResult();
        // The record is this function's to delete once openData returns it, so the payload is
        // copied out first.
        out.assign(data->payloadBytes(), data->payloadBytes() + data->payloadSize());
        delete data;
        return ContRes_Success;
    }
    return FileLayer_cpp::resultOf(File::readDiskFile(path, out));
}

// Hands the caller a new record that it must delete. Null and empty paths fall through to readFile
// together with stored files, so that its parameter check rejects them.
unsigned int FileLayer::loadData(const char* path, Data*& data)
{
    data = nullptr;
    // A file of the disk goes straight into the record, read once into a buffer of its size.
    if (path && *path && !inStore(path))
        return FileLayer_cpp::resultOf(File::readDiskFile(path, data));
    std::vector<unsigned char> bytes;
    const unsigned int result = readFile(path, bytes);
    if (result != ContRes_Success)
        return result;
    // The constructor takes a 32-bit payload size, and the limit leaves room for the header on
    // top. Without the check the cast below would cut a larger size short.
    if (bytes.size() > 0xFFFFFFFFu - Data::HeaderSize)
        return ContRes_BadFileFormat;
    data = new Data(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return ContRes_Success;
}

// Replaces the whole content. A new path goes to the disk, so a new stored file has to be made
// with writeStoredFile. Null bytes are accepted only when n is 0.
unsigned int FileLayer::writeFile(const char* path, const unsigned char* bytes, std::size_t n)
{
    if (!path || !*path || (n && !bytes))
        return ContRes_InvalidParameter;
    if (inStore(path))
        return storeReplace(path, bytes, n);
    return writeDiskFile(path, bytes, n);
}

unsigned int FileLayer::writeStoredFile(const char* path, const unsigned char* bytes, std::size_t n)
{
    if (!path || !*path || (n && !bytes))
        return ContRes_InvalidParameter;
    return storeReplace(path, bytes, n);
}

// Callers have checked path and bytes. One lock covers the erase, the lookup and the assignment,
// so no other holder of the mutex finds the path missing or half written.
unsigned int FileLayer::storeReplace(const char* path, const unsigned char* bytes, std::size_t n)
{
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    // A borrowed file is read-only: it gives way to an owned one. An owned one keeps its entry, so
    // files open on it stay valid.
    store.virtualFixedFiles.erase(std::string(path));
    auto entry = store.owned(path);
    if (!entry)
    {
        entry = std::make_shared<detail::OwnedEntry>();
        store.virtualFiles.emplace(path, entry);
    }
    entry->bytes.assign(bytes, bytes + n);
    return ContRes_Success;
}

unsigned int FileLayer::storeData(const char* path, const Data& data)
{
    return writeFile(path, data.payloadBytes(), data.payloadSize());
}

// The layer's disk primitives as the atomic writer's disk, so that a derived layer's primitives take part.
class FileLayer::DiskSeam : public SaveFile::Disk
{
public:
    // Keeps only a reference; replaceDiskFile makes a seam on its stack for a single replacement,
    // which the layer outlives.
    explicit DiskSeam(FileLayer& layer) : m_layer(layer) {}
    ssize_t write(int fd, const void* bytes, std::size_t n) override
    {
        return m_layer.diskWrite(fd, bytes, n);
    }
    int sync(int fd) override { return m_layer.diskSync(fd); }
    int close(int fd) override { return m_layer.diskClose(fd); }
    int rename(const char* from, const char* to) override { return m_layer.diskRename(from, to); }
    int syncFolder(const char* folder) override { return m_layer.diskSyncDirectory(folder); }

private:
    FileLayer& m_layer;
};

unsigned int FileLayer::writeDiskFile(const char* path, const unsigned char* bytes, std::size_t n)
{
    return replaceDiskFile(path, [&](SaveFile::AtomicFile& file) { return writeAll(file, bytes, n); });
}

// The writer's error number goes into errno first, because getError is handed only the fallback
// code.
unsigned int FileLayer::writeAll(SaveFile::AtomicFile& file, const unsigned char* bytes, std::size_t n)
{
    const SaveFile::Outcome written = file.write(bytes, n);
    if (written.ok())
        return ContRes_Success;
    errno = written.error;
    return Utility::getError(ContRes_WriteError);
}

// The writer's callback can answer only true or false, so the result code of fill is kept in
// filled and returned when Write is the step that failed.
unsigned int FileLayer::replaceDiskFile(const char* path,
                                        const std::function<unsigned int(SaveFile::AtomicFile& file)>& fill)
{
    DiskSeam disk(*this);
    unsigned int filled = ContRes_Success;
    const SaveFile::Outcome outcome = SaveFile::replaceFile(
        path,
        [&](SaveFile::AtomicFile& file)
        {
            filled = fill(file);
            return filled == ContRes_Success;
        },
        disk);
    unsigned int fallback = ContRes_Success;
    switch (outcome.failed)
    {
    case SaveFile::Step::None:
        errno = 0;
        return ContRes_Success;
    case SaveFile::Step::Examine:
        if (outcome.error == 0)
            return ContRes_IllegalFileName;
        fallback = ContRes_OpenError;
        break;
    case SaveFile::Step::Permission: // a read-only file: its error number says so
    case SaveFile::Step::Create:
        fallback = ContRes_OpenError;
        break;
    case SaveFile::Step::Write:
        // The fill callback has already turned its error into a result code; that code goes out as
        // it is and the leftover errno is cleared.
        errno = 0;
        return filled;
    case SaveFile::Step::Flush:
    case SaveFile::Step::FlushFolder:
        fallback = ContRes_WriteError;
        break;
    case SaveFile::Step::Close:
        fallback = ContRes_CloseError;
        break;
    case SaveFile::Step::Rename:
        fallback = ContRes_RenameError;
        break;
    }
    errno = outcome.error;
    return Utility::getError(fallback);
}

namespace file_layer
{

// Whether two disk paths name one existing file.
bool sameDiskFile(const char* a, const char* b)
{
    struct stat sa
    {
    }, sb{};
    // A destination that does not exist yet is a normal case for a copy, so a failed stat only
    // means "not the same file" and leaves no errno behind.
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0)
    {
        errno = 0;
        return false;
    }
    // Device and inode together identify a file, so a hard link or symbolic link to the source
    // counts as the same file too.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace file_layer
using file_layer::sameDiskFile;

// Opens the source before the replacement starts, so a source that cannot be opened leaves the
// destination alone. Copying a file onto itself succeeds with nothing done.
unsigned int FileLayer::copyDiskFile(const char* from, const char* to)
{
    if (sameDiskFile(from, to))
        return ContRes_Success;
    FILE* in = std::fopen(from, "rb");
    if (!in)
        return Utility::getError(ContRes_OpenError);
    const unsigned int result = replaceDiskFile(
        to,
        [&](SaveFile::AtomicFile& file)
        {
            unsigned char block[4096];
            for (;;)
            {
                const size_t n = std::fread(block, 1, sizeof block, in);
                // fread gives 0 both at the end and on an error; ferror tells them apart. A file
                // of 5000 bytes gives rounds of 4096, 904 and 0.
                if (n == 0)
                    return std::ferror(in) ? Utility::getError(ContRes_ReadError) : ContRes_Success;
                const unsigned int written = writeAll(file, block, n);
                if (written != ContRes_Success)
                    return written;
            }
        });
    std::fclose(in);
    errno = 0;
    return result;
}

// One trailing slash is dropped, so "dir/" is looked up and removed as "dir". On the disk
// std::remove also takes an empty folder.
unsigned int FileLayer::removeFile(const char* path)
{
    if (!path)
        return ContRes_InvalidParameter;
    std::string copy(path);
    if (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    if (inStore(copy.c_str()))
    {
        File::remove(copy.c_str());
        return ContRes_Success;
    }
    if (std::remove(copy.c_str()) != 0)
        return Utility::getError(ContRes_RemoveError);
    return ContRes_Success;
}

unsigned int FileLayer::renameFile(const char* from, const char* to)
{
    if (!from || !to || !*from || !*to)
        return ContRes_InvalidParameter;
    if (inStore(from))
        return File::rename(from, to) ? ContRes_Success : ContRes_RenameError;
    if (std::rename(from, to) != 0)
        return Utility::getError(ContRes_RenameError);
    return ContRes_Success;
}

unsigned int FileLayer::copyFile(const char* from, const char* to)
{
    if (!from || !to)
        return ContRes_InvalidParameter;
    // Only a stored file returns early here. For the disk, copyDiskFile makes its own test, so a
    // missing file copied onto itself still reports an open error.
    if (std::strcmp(from, to) == 0 && inStore(from))
        return ContRes_Success;
    if (inStore(from) || inStore(to))
    {
        std::vector<unsigned char> bytes;
        // Read before the lock is taken: readFile looks into the store and would deadlock on a
        // mutex this thread already holds.
        unsigned int result = readFile(from, bytes);
        if (result != ContRes_Success)
            return result;
        // Lands in the store: where the destination lives, or beside a stored source.
        FileStore& store = FileStore::instance();
        std::lock_guard<std::mutex> lock(store.mutex);
        store.virtualFixedFiles.erase(std::string(to));
        auto entry = store.owned(to);
        if (!entry)
        {
            entry = std::make_shared<detail::OwnedEntry>();
            store.virtualFiles.emplace(to, entry);
        }
        entry->bytes = std::move(bytes);
        return ContRes_Success;
    }
    return copyDiskFile(from, to);
}

// A stored file gets a made-up status: a regular file, mode 0644, owned by this process's user.
// followLinks matters only on the disk, where false describes the link itself.
unsigned int FileLayer::statFile(const char* path, struct stat* buffer, bool followLinks)
{
    if (!path || !buffer)
        return ContRes_InvalidParameter;
    std::string copy(path);
    if (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    if (!copy.empty() && inStore(copy.c_str()))
    {
        std::memset(buffer, 0, sizeof *buffer);
        buffer->st_mode = S_IFREG | 0644;
        buffer->st_nlink = 1;
        static const uid_t uid = ::getuid();
        static const gid_t gid = ::getgid();
        buffer->st_uid = uid;
        buffer->st_gid = gid;
        buffer->st_size = static_cast<off_t>(File::filesize(copy.c_str()));
        buffer->st_blksize = 512;
        // Rounds up to whole blocks: 1000 bytes give (1000 + 511) / 512 = 2, and 0 bytes give 0.
        buffer->st_blocks = (buffer->st_size + 511) / 512;
        return ContRes_Success;
    }
    const int rc = followLinks ? ::stat(copy.c_str(), buffer) : ::lstat(copy.c_str(), buffer);
    if (rc != 0)
        return Utility::getError(ContRes_StatError);
    return ContRes_Success;
}

// Merges the store's view of a folder with the disk's. Names pass through seen, so each is listed
// once, and a stored entry wins over a disk entry of the same name.
unsigned int FileLayer::listDirectory(const char* directory, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    if (!directory || !*directory)
        return ContRes_InvalidParameter;
    std::string base(directory);
    if (base.back() != '/')
        base.push_back('/');

    std::set<std::string, std::less<>> seen;
    std::vector<std::string> storedFiles;
    {
        FileStore& store = FileStore::instance();
        std::lock_guard<std::mutex> lock(store.mutex);
        auto collect = [&](const auto& files)
        {
            // The maps are sorted, so paths that start with base stand together: the walk begins
            // at the first of them and stops at the first path without the prefix.
            for (auto it = files.lower_bound(base); it != files.end(); ++it)
            {
                const std::string& path = it->first;
                if (path.compare(0, base.size(), base) != 0)
                    break;
                // With base "/a/", the path "/a/x.bin" has no further slash and is the file x.bin,
                // while "/a/b/c" gives b, a folder that the store knows only through the paths
                // below it.
                const std::size_t slash = path.find('/', base.size());
                std::string name = path.substr(base.size(), slash == std::string::npos ? std::string::npos
                                                                                       : slash - base.size());
                if (name.empty() || !seen.insert(name).second)
                    continue;
                if (slash == std::string::npos)
                {
                    storedFiles.push_back(name);
                    entries.push_back({std::move(name), false, true, true, {}});
                }
                else
                {
                    DirectoryEntry entry{std::move(name), true, true, true, {}};
                    entry.status.st_mode = S_IFDIR | 0755;
                    entry.status.st_nlink = 1;
                    entries.push_back(std::move(entry));
                }
            }
        };
        collect(store.virtualFiles);
        collect(store.virtualFixedFiles);
    }
    // Stored files are examined outside the store's lock (statFile takes it again); one removed in
    // between is reported as not examined.
    for (DirectoryEntry& entry : entries)
        if (entry.stored && !entry.directory)
            entry.examined = statFile((base + entry.name).c_str(), &entry.status, false) == ContRes_Success &&
                             S_ISREG(entry.status.st_mode);

    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr)
    {
        const unsigned int error = Utility::getError(ContRes_OpenError);
        errno = 0;
        // A folder known only to the store cannot be opened on the disk; that is no error as long
        // as the store gave entries.
        return entries.empty() ? error : ContRes_Success;
    }
    while (const dirent* found = ::readdir(dir))
    {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
            continue;
        if (!seen.insert(found->d_name).second)
            continue;
        DirectoryEntry entry{found->d_name, false, false, false, {}};
        const std::string path = base + found->d_name;
        // lstat does not follow links, so a link to a folder is not listed as a directory. An
        // entry that cannot be examined stays in the list, marked so.
        entry.examined = ::lstat(path.c_str(), &entry.status) == 0;
        entry.directory = entry.examined && S_ISDIR(entry.status.st_mode);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    errno = 0;
    return ContRes_Success;
}

// This and the four functions below are the steps DiskSeam calls; here they pass straight to the
// standard disk.
ssize_t FileLayer::diskWrite(int fd, const void* bytes, std::size_t n)
{
    return SaveFile::Disk::standard().write(fd, bytes, n);
}

int FileLayer::diskSync(int fd)
{
    return SaveFile::Disk::standard().sync(fd);
}

int FileLayer::diskClose(int fd)
{
    return SaveFile::Disk::standard().close(fd);
}

int FileLayer::diskRename(const char* from, const char* to)
{
    return SaveFile::Disk::standard().rename(from, to);
}

int FileLayer::diskSyncDirectory(const char* directory)
{
    return SaveFile::Disk::standard().syncFolder(directory);
}

} // namespace ContSrv
