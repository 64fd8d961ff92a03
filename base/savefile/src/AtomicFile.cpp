#include "savefile/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    "could not make a temporary file for",
    "could not write",
    "could not flush to the disk",
    "could not close",
    "could not put the new file in the place of",
    "could not flush the folder of",
};
static_assert(std::size(stepWords) == static_cast<std::size_t>(Step::FlushFolder) + 1);

// The temporary's name: the target's own name and a random ending, with the name cut short where the whole
// would pass the longest name a folder holds (so that a target of a long name can still be replaced).
std::string temporaryPattern(const std::string& target)
{
    static constexpr std::string_view ending = ".tmp-XXXXXX";
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string pattern = target;
    if (pattern.size() - nameStart + ending.size() > NAME_MAX)
        pattern.resize(nameStart + NAME_MAX - ending.size());
    return pattern.append(ending);
}

} // namespace atomic_file
using namespace atomic_file;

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
    // A link is followed, so that the link stays and the file it names is replaced.
    struct stat status
    {
    };
    if (::lstat(m_path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
    {
        char resolved[PATH_MAX];
        if (::realpath(m_path.c_str(), resolved))
            m_target = resolved;
    }
    const bool exists = ::stat(m_target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return Outcome{Step::Examine, errno};
    // Only a regular file is replaced: a rename over a device, a pipe or a folder would put a plain file in
    // its place (or fail late).
    if (exists && !S_ISREG(status.st_mode))
        return Outcome{Step::Examine, 0};

    m_temporary = temporaryPattern(m_target);
    const int fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        const int error = errno;
        m_temporary.clear();
        return Outcome{Step::Create, error};
    }
    m_fd = fd;
    if (::fchmod(fd, exists ? (status.st_mode & 07777) : 0644) != 0)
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

Outcome AtomicFile::commit()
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
