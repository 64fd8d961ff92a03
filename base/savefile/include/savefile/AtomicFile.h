#pragma once
// Atomic replacement of a file on the disk: the one way this system writes a user's file.
//
// The new contents go to a temporary file in the target's own folder (so that the rename cannot cross file
// systems), named after the target with a random ending; a long name is cut, a whole UTF-8 character at a
// time, so that the temporary's name fits the folder's own limit. The temporary takes the permission bits of
// the file it replaces; a new file gets 0666 less the process's umask, as any file the user makes there. Once
// every byte is written, the temporary is flushed to the disk (fsync), closed with its result checked, and
// renamed over the target; then the folder is flushed, so that the new name survives a power cut too. A
// target that is a symbolic link is followed: the file it names is replaced and the link stays; a link that
// names no file yet (a dangling one) is written through, so the file is made where it points. A target that
// exists but is not a regular file (a folder, a device, a pipe), or that the user may not write (a read-only
// file, a read-only file system), is never replaced: the rename needs only the folder's permission, so the
// file's own is asked first.
//
// On a failure before the rename the temporary is removed and the old file is left exactly as it was. A
// folder that cannot be flushed after the rename leaves the new file in place but is still reported, since
// its name may not survive a power cut; a file system that cannot flush a folder at all (EINVAL) is not an
// error.
//
// Every failure names its step and the system's error number, and says both in words. The disk primitives are
// virtual in Disk, so that a test can make any step fail for real. An AtomicFile belongs to one thread at a
// time; Disk::standard() holds no state and may be used from any thread. Nothing here throws but
// std::bad_alloc.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace SaveFile
{

// The steps of a replacement, in their order; a failure names the step where it stopped.
enum class Step
{
    None,        // no failure
    Examine,     // the target exists but is not a regular file, or cannot be examined
    Permission,  // the target exists and the user may not write it
    Create,      // the temporary file could not be made
    Write,       // a write into the temporary failed, or the caller's contents failed
    Flush,       // the temporary could not be flushed to the disk
    Close,       // closing the temporary failed
    Rename,      // the temporary could not take the target's name
    FlushFolder, // the folder could not be flushed after the rename (the new file is in place)
};

struct Outcome
{
    Step failed = Step::None;
    int error = 0; // errno of the failing step; 0 when the caller's own contents failed

    bool ok() const { return failed == Step::None; }
    // "could not flush to the disk '<path>': Input/output error", or "" on success.
    std::string words(const std::string& path) const;
    // Why the step failed, in words: "Input/output error", "it is not a regular file", "Permission denied";
    // "" when the caller's own contents failed or on success.
    std::string reason() const;
};

// The disk primitives of a replacement, in POSIX form (-1 and errno on failure).
class Disk
{
public:
    virtual ~Disk();
    static Disk& standard();

    virtual ssize_t write(int fd, const void* bytes, std::size_t n);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int syncFolder(const char* folder);
    // The longest name the folder holds, in bytes (pathconf's _PC_NAME_MAX); -1 when it says none.
    virtual long nameLimit(const char* folder);
};

// One replacement in progress: open() makes the temporary, write() fills it (or the caller writes to fd()
// itself), commit() puts it in the target's place. Destroyed or discarded before commit, it removes the
// temporary and leaves the target alone.
class AtomicFile
{
public:
    explicit AtomicFile(std::string path, Disk& disk = Disk::standard());
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Outcome open();
    // The temporary's descriptor while open, else -1.
    int fd() const { return m_fd; }
    // Writes all `n` bytes, going on after short or interrupted writes.
    Outcome write(const void* bytes, std::size_t n);
    // Flushes, closes, renames over the target and flushes the folder. A failure before the rename removes
    // the temporary. `replaced`, when given, is called once the rename is done, before the folder flush: from
    // then on the target holds the new contents, whatever the flush does or however long it takes.
    Outcome commit(const std::function<void()>& replaced = {});
    // Closes and removes the temporary; the target is untouched.
    void discard();

    // The file that is replaced (the target of a symbolic link), known after open().
    const std::string& target() const { return m_target; }
    const std::string& temporaryPath() const { return m_temporary; }
    // The first write() that failed (Step::None when none did).
    const Outcome& writeFailure() const { return m_writeFailure; }

private:
    Outcome fail(Step step, int error);

    std::string m_path;
    std::string m_target;
    std::string m_temporary;
    Disk& m_disk;
    int m_fd = -1;
    Outcome m_writeFailure; // the first failed write(), if any
};

// The whole replacement in one call: `fill` writes the contents through the AtomicFile (or its fd) and
// answers whether it succeeded; a false answer fails the replacement at Step::Write with error 0 unless a
// write of the AtomicFile failed first.
Outcome replaceFile(const std::string& path, const std::function<bool(AtomicFile&)>& fill,
                    Disk& disk = Disk::standard());
// Replaces the file with `n` bytes.
Outcome writeFile(const std::string& path, const void* bytes, std::size_t n, Disk& disk = Disk::standard());

} // namespace SaveFile
