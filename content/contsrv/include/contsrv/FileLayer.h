#pragma once
// The one file layer of the content service.
//
// Content files live in two places: the process-wide in-memory file store (ContSrv::File) and the
// disk. Every route that reaches a content file by path goes through this layer, so that both ways
// address the same files: a path that the store holds is served from the store, any other path from
// the disk. A copy or a rename lands where its destination already lives; a new destination lands
// beside its source (in the store for a stored source, on the disk otherwise).
//
// Whole-file writes and copies to the disk (user containers, exported files, copied projects) go to a
// temporary sibling that is renamed over the target only when every byte was written, flushed (fsync)
// and closed; then the directory is flushed, so that the new name survives a power cut too. On failure
// before the rename the temporary file is removed and the old target is left untouched. A target that
// exists but is not a regular file (a directory, a device, a pipe) is never replaced. These flushes of
// the one file and its directory are the only ones the content service makes: it never flushes whole
// file systems. A flush can take long, so the content server makes these writes on its worker, away
// from the event service's lock (containers, sample files, projects copied on a notice request).
//
// standard() is the process-wide layer; tests derive from the class and override the store and disk
// primitives to make a replacement, write, flush, close or rename fail for real, or to watch the
// flushes. All operations answer content result codes, never throw, and may be called from any thread
// (the store has its own lock).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "contsrv/contsrv_export.h"

namespace SaveFile
{
class AtomicFile;
}

namespace ContSrv
{

class Data;

class CONTSRV_EXPORT FileLayer
{
public:
    // One entry of a directory listing.
    struct DirectoryEntry
    {
        std::string name;   // the name under the directory, without a slash
        bool directory;     // a directory on the disk, or a prefix of stored paths
        bool stored;        // served from the store (a stored file or a stored directory prefix)
        bool examined;      // `status` is valid; false for a disk entry that could not be examined
        struct stat status; // a stored file: a regular file of its length (as statFile); a disk
                            // entry: its lstat, so links are not followed
    };

    FileLayer();
    virtual ~FileLayer();
    FileLayer(const FileLayer&) = delete;
    FileLayer& operator=(const FileLayer&) = delete;

    static FileLayer& standard();

    // Whether the in-memory store holds the path (owned or borrowed).
    static bool inStore(const char* path);

    // The whole file into `out`. Missing everywhere: ContRes_FileNotFound.
    [[nodiscard]] unsigned int readFile(const char* path, std::vector<unsigned char>& out);
    // The whole file as a new record in OpenMode_Read; `data` is null on failure.
    [[nodiscard]] unsigned int loadData(const char* path, Data*& data);
    // Replaces the whole file: a stored file in the store, any other path on the disk through a
    // temporary sibling renamed over the target.
    [[nodiscard]] unsigned int writeFile(const char* path, const unsigned char* bytes, std::size_t n);
    // The record's payload as the whole file, as writeFile does.
    [[nodiscard]] unsigned int storeData(const char* path, const Data& data);
    // Replaces a file of the store whole, making it there when the store does not hold it (as the
    // content file classes do); the disk is not touched. A reader sees the old bytes or the new
    // ones, never a mixture, and a failed replacement leaves the old bytes.
    [[nodiscard]] unsigned int writeStoredFile(const char* path, const unsigned char* bytes, std::size_t n);

    [[nodiscard]] unsigned int removeFile(const char* path);
    [[nodiscard]] unsigned int renameFile(const char* from, const char* to);
    // Copies a file byte for byte: into the store when either side lives there (as the class comment
    // says), otherwise on the disk as a whole-file write of the destination, read from the source in
    // blocks of 4096 bytes. A copy of a file onto itself succeeds without touching it.
    [[nodiscard]] unsigned int copyFile(const char* from, const char* to);
    // Status of a path; a stored file reports a regular file of its length.
    [[nodiscard]] unsigned int statFile(const char* path, struct stat* buffer, bool followLinks);
    // The entries directly under a directory as both routes see it, each name once: first what the
    // store holds under the directory (a stored path with a further slash shows as a directory),
    // then the disk's entries that the store does not shadow, without "." and "..". A missing
    // trailing slash is supplied. Success when the store holds anything under the directory or
    // the disk directory opened; otherwise the disk's mapped open error and `entries` is empty.
    // errno is left cleared.
    [[nodiscard]] unsigned int listDirectory(const char* directory, std::vector<DirectoryEntry>& entries);

protected:
    // Store primitive of the whole-file writes: replaces (or makes) the owned file at the path in
    // one step under the store's lock; a content result.
    virtual unsigned int storeReplace(const char* path, const unsigned char* bytes, std::size_t n);
    // Disk primitives of the atomic write, in POSIX form (-1 and errno on failure).
    virtual ssize_t diskWrite(int fd, const void* bytes, std::size_t n);
    virtual int diskSync(int fd);
    virtual int diskClose(int fd);
    virtual int diskRename(const char* from, const char* to);
    // Flushes a directory's entries to the disk (after a rename into it).
    virtual int diskSyncDirectory(const char* directory);

private:
    class DiskSeam;

    unsigned int writeDiskFile(const char* path, const unsigned char* bytes, std::size_t n);
    unsigned int copyDiskFile(const char* from, const char* to);
    // The whole-file write of the disk, made by the atomic writer on this layer's disk primitives: `fill`
    // writes the new contents into the temporary file (through writeAll) and answers a content result; the
    // rest is as the class comment says.
    unsigned int replaceDiskFile(const char* path,
                                 const std::function<unsigned int(SaveFile::AtomicFile& file)>& fill);
    unsigned int writeAll(SaveFile::AtomicFile& file, const unsigned char* bytes, std::size_t n);
};

} // namespace ContSrv
