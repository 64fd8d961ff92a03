#include "savefile/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace SaveFile
{

namespace atomic_file
{

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What each step did, in the order of Step, for the words of its failure.
constexpr const char* stepWords[] = {
    "",
    "cannot replace",
    "may not write",
    "could not make a temporary file for",
    "could not write",
    "could not flush to the disk",
    "could not close",
    "could not put the new file in the place of",
    "could not flush the folder of",
};
static_assert(std::size(stepWords) == static_cast<std::size_t>(Step::FlushFolder) + 1);

constexpr std::string_view temporaryEnding = ".tmp-";
constexpr std::size_t randomLetters = 6;
// The links followed one after another before the chain counts as a loop (the kernel's own bound).
constexpr int linkHops = 40;

// The temporary's name without its random letters: the target's own name and an ending, with the name cut
// short where the whole would pass the longest name the folder holds (so that a target of a long name can
// still be replaced). The cut never splits a UTF-8 character: a name that is not valid UTF-8 is refused by
// some file systems (vfat, exfat).
std::string temporaryStem(const std::string& target, long nameLimit)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t limit = nameLimit > 0 ? static_cast<std::size_t>(nameLimit) : NAME_MAX;
    const std::size_t ending = temporaryEnding.size() + randomLetters;
    std::string stem = target;
    if (stem.size() - nameStart + ending > limit)
    {
        std::size_t keep = limit > ending ? limit - ending : 0;
        // A byte 10xxxxxx continues the character before it.
        while (keep > 0 && (static_cast<unsigned char>(stem[nameStart + keep]) & 0xC0) == 0x80)
            --keep;
        stem.resize(nameStart + keep);
    }
    return stem.append(temporaryEnding);
}

// Random letters for a temporary's name.
void fillRandomLetters(char* letters)
{
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[randomLetters] = {};
    // Waits only before the system has gathered its first randomness, early in its start.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    {
        // A signal during that wait, or a kernel without the call: the clock tells names apart well enough
        // (O_EXCL keeps them unique).
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        for (std::size_t i = 0; i < randomLetters; ++i)
            bytes[i] = static_cast<unsigned char>(now.tv_nsec >> (5 * i));
    }
    for (std::size_t i = 0; i < randomLetters; ++i)
        letters[i] = alphabet[bytes[i] % alphabet.size()];
}

// Makes a new file of a name not yet taken: `stem` followed by random letters, opened for reading and writing
// with `mode` (the umask applies, and the folder's default access list). mkostemp would do, but it always
// makes its file 0600. Answers the descriptor, or -1 and errno; `path` is the name made.
int createTemporary(const std::string& stem, mode_t mode, std::string& path)
{
    path = stem;
    path.append(randomLetters, 'X');
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        fillRandomLetters(path.data() + stem.size());
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Where the chain of links at `path` ends, when its end does not exist (a dangling link): each link's text,
// read against the folder of the link, until a name that is no link. Answers 0, or the error that stopped
// the walk (ELOOP for a chain that does not end).
int danglingLinkEnd(const std::string& path, std::string& end)
{
    end = path;
    for (int hop = 0; hop <= linkHops; ++hop)
    {
        struct stat status
        {
        };
        if (::lstat(end.c_str(), &status) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode))
            return 0;
        char text[PATH_MAX];
        const ssize_t n = ::readlink(end.c_str(), text, sizeof text);
        if (n < 0)
            return errno;
        if (n == 0 || static_cast<std::size_t>(n) == sizeof text)
            return n == 0 ? ENOENT : ENAMETOOLONG;
        const std::string link(text, static_cast<std::size_t>(n));
        end = link.front() == '/' ? link : folderOf(end) + "/" + link;
    }
    return ELOOP;
}

} // namespace atomic_file
using atomic_file::createTemporary;
using atomic_file::danglingLinkEnd;
using atomic_file::folderOf;
using atomic_file::stepWords;
using atomic_file::temporaryStem;

std::string Outcome::words(const std::string& path) const
{
    if (ok())
        return {};
    std::string text = std::string(stepWords[static_cast<std::size_t>(failed)]) + " '" + path + "'";
    if (const std::string why = reason(); !why.empty())
        text += ": " + why;
    return text;
}

std::string Outcome::reason() const
{
    if (failed == Step::Examine && error == 0)
        return "it is not a regular file";
    return error != 0 ? std::error_code(error, std::generic_category()).message() : std::string();
}

Disk::~Disk() = default;

Disk& Disk::standard()
{
    static Disk disk;
    return disk;
}

ssize_t Disk::write(int fd, const void* bytes, std::size_t n)
{
    return ::write(fd, bytes, n);
}

int Disk::sync(int fd)
{
    return ::fsync(fd);
}

int Disk::close(int fd)
{
    return ::close(fd);
}

int Disk::rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int Disk::syncFolder(const char* folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return rc;
}

long Disk::nameLimit(const char* folder)
{
    return ::pathconf(folder, _PC_NAME_MAX);
}

AtomicFile::AtomicFile(std::string path, Disk& disk) : m_path(std::move(path)), m_disk(disk) {}

AtomicFile::~AtomicFile()
{
    discard();
}

Outcome AtomicFile::fail(Step step, int error)
{
    discard();
    return Outcome{step, error};
}

Outcome AtomicFile::open()
{
    discard();
    m_writeFailure = {};
    m_target = m_path;
    if (m_path.empty())
        return Outcome{Step::Create, ENOENT};
    // A link is followed, so that the link stays and the file it names is replaced, or made when there is
    // none yet (as opening the link for writing would make it).
    struct stat status
    {
    };
    if (::lstat(m_path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
    {
        char resolved[PATH_MAX];
        if (::realpath(m_path.c_str(), resolved))
            m_target = resolved;
        else if (errno != ENOENT)
            return Outcome{Step::Examine, errno};
        else if (const int error = danglingLinkEnd(m_path, m_target); error != 0)
            return Outcome{Step::Examine, error};
    }
    const bool exists = ::stat(m_target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return Outcome{Step::Examine, errno};
    // Only a regular file is replaced: a rename over a device, a pipe or a folder would put a plain file in
    // its place (or fail late).
    if (exists && !S_ISREG(status.st_mode))
        return Outcome{Step::Examine, 0};
    // The rename asks only the folder: a file the user made read-only would be replaced all the same. The
    // effective ids decide, as they do for a write into the file.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return Outcome{Step::Permission, errno};

    // The temporary of a file that is replaced is private until it has the old file's mode, which it takes
    // before anything is written; a new file gets what the umask leaves of 0666.
    const std::string stem = temporaryStem(m_target, m_disk.nameLimit(folderOf(m_target).c_str()));
    const int fd = createTemporary(stem, exists ? 0600 : 0666, m_temporary);
    if (fd < 0)
    {
        const int error = errno;
        m_temporary.clear();
        return Outcome{Step::Create, error};
    }
    m_fd = fd;
    if (exists && ::fchmod(fd, status.st_mode & 07777) != 0)
        return fail(Step::Create, errno);
    errno = 0;
    return {};
}

Outcome AtomicFile::write(const void* bytes, std::size_t n)
{
    if (m_fd < 0)
        return Outcome{Step::Write, EBADF};
    const auto* next = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    while (done < n)
    {
        const ssize_t written = m_disk.write(m_fd, next + done, n - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that wrote nothing without an error would repeat for ever: a full disk in effect.
            const Outcome failure{Step::Write, written < 0 ? errno : ENOSPC};
            if (m_writeFailure.ok())
                m_writeFailure = failure;
            return failure;
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

Outcome AtomicFile::commit(const std::function<void()>& replaced)
{
    if (m_fd < 0)
        return Outcome{Step::Write, EBADF};
    if (m_disk.sync(m_fd) != 0)
        return fail(Step::Flush, errno);
    const int fd = std::exchange(m_fd, -1);
    if (m_disk.close(fd) != 0)
        return fail(Step::Close, errno);
    if (m_disk.rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return fail(Step::Rename, errno);
    m_temporary.clear();
    if (replaced)
        replaced();
    if (m_disk.syncFolder(folderOf(m_target).c_str()) != 0 && errno != EINVAL)
        return Outcome{Step::FlushFolder, errno};
    errno = 0;
    return {};
}

void AtomicFile::discard()
{
    const int error = errno;
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    errno = error;
}

Outcome replaceFile(const std::string& path, const std::function<bool(AtomicFile&)>& fill, Disk& disk)
{
    AtomicFile file(path, disk);
    if (const Outcome opened = file.open(); !opened.ok())
        return opened;
    if (!fill(file))
    {
        const Outcome failure = file.writeFailure().ok() ? Outcome{Step::Write, 0} : file.writeFailure();
        file.discard();
        return failure;
    }
    return file.commit();
}

Outcome writeFile(const std::string& path, const void* bytes, std::size_t n, Disk& disk)
{
    return replaceFile(
        path, [&](AtomicFile& file) { return file.write(bytes, n).ok(); }, disk);
}

} // namespace SaveFile
