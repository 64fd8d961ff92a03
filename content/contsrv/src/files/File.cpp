/*
 * Implements files that live in a process-wide in-memory store, with the disk as a fallback when a
 * path is not stored. The store keeps owned entries, whose bytes it holds, and fixed entries,
 * which point at the caller's bytes. Opening attaches a File to one entry or to a private disk
 * snapshot, and later operations work on that entry under the store mutex. They first check that
 * the path still maps to the same entry, so removing or renaming a file cuts off the objects open
 * on it. Results are kept in m_lastResult.
 */
#include "contsrv/File.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "contsrv/Data.h"
#include "contsrv/Utility.h"
#include "files/FileStore.h"

namespace ContSrv
{

namespace detail
{

// The one store is built on first use, and the language makes that safe when several threads
// arrive together.
FileStore& FileStore::instance()
{
    static FileStore store;
    return store;
}

} // namespace detail

using detail::FileStore;

// Picks the size bound from a three-letter extension, ignoring case: "song.t5e" becomes T5E and
// gets kLargestEditorFile. A path without a dot four characters from its end gets the general
// bound.
unsigned long long File::largestDiskFile(const std::string& path)
{
    if (path.size() < 4 || path[path.size() - 4] != '.')
        return kLargestDiskFile;
    std::string extension = path.substr(path.size() - 3);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == "T5E" || extension == "F5E" || extension == "F6E" || extension == "D5E")
        return kLargestEditorFile;
    if (extension == "D7E")
        return kLargestMultiPartFile;
    return kLargestDiskFile;
}

namespace files_file
{

// The file's size when it is a regular file, which says it; -1 for a pipe or a device, which do not.
long long regularSize(FILE* f)
{
    // The status comes from the open handle, so it describes the file being read even if the path
    // is replaced meanwhile.
    struct stat status;
    if (::fstat(::fileno(f), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<long long>(status.st_size);
}

// Reads `f` to its end into `out` from `out.size()` on, growing it a piece at a time and no further than
// one byte past `limit`. What the file holds beyond `out`'s size when it was called: a pipe, a device, or a
// regular file that grew since its size was taken.
File::DiskRead readRest(FILE* f, unsigned long long limit, std::vector<unsigned char>& out)
{
    unsigned char block[1 << 16];
    for (;;)
    {
        const std::size_t n = std::fread(block, 1, sizeof block, f);
        out.insert(out.end(), block, block + n);
        if (out.size() > limit)
            return File::DiskRead::TooLarge;
        // A short block means either the end or an error, and only ferror tells them apart.
        if (n < sizeof block)
            return std::ferror(f) ? File::DiskRead::Failed : File::DiskRead::Read;
    }
}

// Reads the whole of `f`, of `size` bytes by its status (-1 when it says none), into `out`.
File::DiskRead readWhole(FILE* f, long long size, unsigned long long limit, std::vector<unsigned char>& out)
{
    if (size > 0)
    {
        // The buffer the file's size asks for, filled by one read; a file that grew since goes on below.
        out.resize(static_cast<std::size_t>(size));
        const std::size_t n = std::fread(out.data(), 1, out.size(), f);
        if (n < out.size())
        {
            // Drops the zero bytes that resize added beyond what was really read.
            out.resize(n);
            return std::ferror(f) ? File::DiskRead::Failed : File::DiskRead::Read;
        }
    }
    return readRest(f, limit, out);
}

// Ends a read: the file closed, errno kept (EFBIG for a file too large), `out` emptied unless it was read.
File::DiskRead finish(FILE* f, File::DiskRead read, std::vector<unsigned char>& out)
{
    // Saved before fclose, which may change errno; open() looks at it after a failed read.
    int error = errno;
    std::fclose(f);
    if (read != File::DiskRead::Read)
    {
        out.clear();
        out.shrink_to_fit();
    }
    if (read == File::DiskRead::TooLarge)
        error = EFBIG;
    errno = error;
    return read;
}

} // namespace files_file

File::DiskRead File::readDiskFile(const std::string& path, std::vector<unsigned char>& out)
{
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return DiskRead::NotOpened;
    const unsigned long long limit = largestDiskFile(path);
    // A regular file says its size: one larger than any of its kind is refused unread. A pipe or a
    // device says nothing, and is read no further than one byte past the bound.
    const long long size = files_file::regularSize(f);
    if (size >= 0 && static_cast<unsigned long long>(size) > limit)
        return files_file::finish(f, DiskRead::TooLarge, out);
    return files_file::finish(f, files_file::readWhole(f, size, limit, out), out);
}

File::DiskRead File::readDiskFile(const std::string& path, Data*& data)
{
    data = nullptr;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return DiskRead::NotOpened;
    // The payload and its header must also fit in 32 bits, whatever the extension allows.
    const unsigned long long limit =
        std::min<unsigned long long>(largestDiskFile(path), 0xFFFFFFFFull - Data::HeaderSize);
    std::vector<unsigned char> none;
    const long long size = files_file::regularSize(f);
    if (size >= 0 && static_cast<unsigned long long>(size) > limit)
        return files_file::finish(f, DiskRead::TooLarge, none);
    if (size >= 0)
    {
        // A regular file straight into the record's payload; one that changed length while it was read (a
        // byte more, or fewer than its size) is read again the other way.
        auto record = std::make_unique<Data>(OpenMode_Read, static_cast<unsigned int>(size));
        // An empty file skips the read, since a Data of size 0 reserves no payload to read into.
        const std::size_t n =
            size ? std::fread(record->payloadBytes(), 1, static_cast<std::size_t>(size), f) : 0;
        if (std::ferror(f))
            return files_file::finish(f, DiskRead::Failed, none);
        // The extra fgetc proves that the file ends where its size said. It also returns EOF on an
        // error, hence the second ferror check.
        if (n == static_cast<std::size_t>(size) && std::fgetc(f) == EOF && !std::ferror(f))
        {
            std::fclose(f);
            data = record.release();
            return DiskRead::Read;
        }
        // Also clears the end and error marks, so the second attempt starts afresh at the first
        // byte. The partly filled record is freed at the end of this block.
        std::rewind(f);
    }
    std::vector<unsigned char> bytes;
    // Passing -1 as the size makes readWhole ignore the reported length and collect blocks until
    // the end.
    const DiskRead read = files_file::finish(f, files_file::readWhole(f, -1, limit, bytes), bytes);
    if (read != DiskRead::Read)
        return read;
    data = new Data(OpenMode_Read, static_cast<unsigned int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->payloadBytes(), bytes.data(), bytes.size());
    return DiskRead::Read;
}

// Opens at once; a null path is treated as an empty one. Failure shows in the open state and
// m_lastResult, not as an exception.
File::File(const char* path, unsigned int mode, bool) : m_path(path ? path : ""), m_mode(mode)
{
    open();
}

File::~File() = default;

// Attaches the object to an entry according to m_mode. Write empties or creates an owned entry,
// ReadWrite keeps existing contents or imports them from disk, and Read accepts an owned entry,
// then a fixed one, then a disk snapshot.
void File::open()
{
    FileStore& store = FileStore::instance();
    // A path the store does not hold may name a file of the disk: opened for reading and writing,
    // its contents move into the store, which serves the path from then on.
    std::shared_ptr<detail::OwnedEntry> fromDisk;
    if (m_mode == OpenMode_ReadWrite && !m_path.empty())
    {
        bool held;
        {
            // The lock is held just for this lookup, so slow disk reading does not block other
            // users of the store. The answer may be out of date by the time the lock is taken
            // again.
            std::lock_guard<std::mutex> lock(store.mutex);
            held = store.holds(m_path);
        }
        if (!held)
        {
            fromDisk = std::make_shared<detail::OwnedEntry>();
            if (readDiskFile(m_path, fromDisk->bytes) != DiskRead::Read)
                fromDisk.reset();
            errno = 0;
        }
    }
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        switch (m_mode)
        {
        case OpenMode_Write:
        {
            auto entry = store.owned(m_path);
            if (entry)
            {
                // The entry is emptied in place rather than replaced, so other objects open on
                // this path stay attached and see the file become empty.
                entry->bytes.clear();
            }
            else
            {
                entry = std::make_shared<detail::OwnedEntry>();
                store.virtualFiles.emplace(m_path, entry);
            }
            m_owned = entry;
            m_created = true;
            break;
        }
        case OpenMode_ReadWrite:
        {
            auto entry = store.owned(m_path);
            // Asks the store again, because another thread may have added the path during the disk
            // read. The disk bytes go in only if nothing holds the path now.
            if (!entry && fromDisk && !store.holds(m_path))
            {
                entry = fromDisk;
                store.virtualFiles.emplace(m_path, entry);
            }
            else if (!entry)
            {
                entry = std::make_shared<detail::OwnedEntry>();
                store.virtualFiles.emplace(m_path, entry);
                m_created = true;
            }
            m_owned = entry;
            break;
        }
        case OpenMode_Read:
            if (auto entry = store.owned(m_path))
            {
                m_owned = entry;
            }
            else if (auto fixed = store.fixed(m_path))
            {
                m_fixed = fixed;
                m_borrowed = true;
            }
            break;
        // An unmatched mode attaches no entry, so the open fails below.
        default:
            break;
        }
    }
    if (m_mode == OpenMode_Read && !m_owned && !m_fixed && !m_path.empty())
    {
        // Not in the store: the same path may name a file of the disk.
        auto snapshot = std::make_shared<detail::OwnedEntry>();
        // The snapshot belongs to this object and never enters the store. Opening the path for
        // reading again reads the disk again, and fwrite and replaceContents refuse such a file.
        if (readDiskFile(m_path, snapshot->bytes) == DiskRead::Read)
        {
            m_owned = snapshot;
            m_fromDisk = true;
        }
        else if (errno == ENOENT || errno == ENOTDIR)
        {
            // A path that names no file anywhere is the store's own "not there".
            errno = 0;
        }
    }
    // A disk failure other than a missing path, such as EFBIG for an oversized file, still has its
    // errno set at this point.
    if (!m_owned && !m_fixed)
    {
        setErrorToResult(ContRes_OpenError);
        return;
    }
    m_open = true;
    m_position = 0;
    m_lastResult = ContRes_Success;
}

// Registers a copy of the bytes under name and drops a fixed entry of that name. If an owned entry
// already exists, its contents stay, the new bytes are ignored and the result is still true.
bool File::setFile(const char* name, const char* bytes, unsigned long length)
{
    if (!name)
        return false;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.virtualFixedFiles.erase(std::string(name));
    if (!store.owned(name))
    {
        auto entry = std::make_shared<detail::OwnedEntry>();
        if (bytes && length)
            entry->bytes.assign(reinterpret_cast<const unsigned char*>(bytes),
                                reinterpret_cast<const unsigned char*>(bytes) + length);
        store.virtualFiles.emplace(name, std::move(entry));
    }
    return true;
}

// Stores the pointer, not a copy, so the bytes must stay valid as long as the entry or a File open
// on it is used. An existing fixed entry is kept as it is; an owned one of the same name is
// dropped.
bool File::setFixedFile(const char* name, const char* bytes, unsigned long length)
{
    if (!name)
        return false;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.virtualFiles.erase(std::string(name));
    if (!store.fixed(name))
    {
        auto entry = std::make_shared<detail::FixedEntry>();
        entry->bytes = reinterpret_cast<const unsigned char*>(bytes);
        entry->length = bytes ? length : 0;
        store.virtualFixedFiles.emplace(name, std::move(entry));
    }
    return true;
}

bool File::remove(const char* name)
{
    if (!name || !*name)
        return false;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::string text(name);
    if (text.back() == '*')
    {
        const std::string prefix = text.substr(0, text.size() - 1);
        bool removed = false;
        auto prune = [&](auto& map)
        {
            // Sorted keys put names with a common prefix side by side, so the walk starts at the
            // first candidate and stops at the first mismatch.
            for (auto it = map.lower_bound(prefix);
                 it != map.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
            {
                // Erasing invalidates the iterator, so the loop goes on from the one erase
                // returns.
                it = map.erase(it);
                removed = true;
            }
        };
        prune(store.virtualFiles);
        prune(store.virtualFixedFiles);
        return removed;
    }
    store.virtualFiles.erase(text);
    store.virtualFixedFiles.erase(text);
    return true;
}

// Moves an entry to a name that must be free; renaming a file to itself therefore returns false.
// An owned entry is looked for before a fixed one.
bool File::rename(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    const std::string source(from), target(to);
    if (auto entry = store.owned(source))
    {
        if (store.holds(target))
            return false;
        // The target gets a new entry object, so Files open on the source do not follow it and
        // fail their next stillStored check.
        auto copy = std::make_shared<detail::OwnedEntry>(*entry);
        store.virtualFiles.emplace(target, std::move(copy));
        store.virtualFiles.erase(source);
        store.virtualFixedFiles.erase(source);
        return true;
    }
    if (auto fixed = store.fixed(source))
    {
        if (store.holds(target))
            return false;
        // Only the pointer and length are copied; both entries refer to the same caller-owned
        // bytes.
        store.virtualFixedFiles.emplace(target, std::make_shared<detail::FixedEntry>(*fixed));
        store.virtualFixedFiles.erase(source);
        return true;
    }
    return false;
}

bool File::exists(const char* name)
{
    if (!name)
        return false;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.holds(name);
}

// Reports the size of a stored file only, without looking at the disk. 0 can mean an empty or an
// unknown file, which exists() tells apart.
unsigned long File::filesize(const char* name)
{
    if (!name)
        return 0;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (auto entry = store.owned(name))
        return entry->bytes.size();
    if (auto fixed = store.fixed(name))
        return fixed->length;
    return 0;
}

namespace files_file
{

// Whether an open object's entry is still the one its path maps to. Caller holds the store lock.
bool stillStored(const FileStore& store, const std::string& path, bool fromDisk,
                 const std::shared_ptr<detail::OwnedEntry>& owned,
                 const std::shared_ptr<detail::FixedEntry>& fixed)
{
    // A disk snapshot has no entry in the store to compare with.
    if (fromDisk)
        return true;
    // Compares entry objects, not contents: if the path was removed and created again, an older
    // File no longer matches.
    if (owned)
        return store.owned(path) == owned;
    if (fixed)
        return store.fixed(path) == fixed;
    return false;
}

} // namespace files_file
using files_file::stillStored;

// Takes the store mutex itself, so it must not be called with that mutex held. A closed file, or
// one whose entry was removed, has length 0.
unsigned long long File::length() const
{
    if (!m_open)
        return 0;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!stillStored(store, m_path, m_fromDisk, m_owned, m_fixed))
        return 0;
    return m_borrowed ? m_fixed->length : m_owned->bytes.size();
}

// Writes at the current position and returns the number of bytes written. The lock spans both the
// check and the copy, so the entry can't be removed in between.
unsigned int File::fwrite(const unsigned char* bytes, unsigned int count)
{
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!m_open || m_borrowed || m_fromDisk || !m_owned ||
        !stillStored(store, m_path, false, m_owned, m_fixed) || (count && !bytes))
    {
        m_lastResult = ContRes_InvalidParameter;
        return 0;
    }
    m_lastResult = ContRes_Success;
    if (count == 0)
        return 0;
    auto& data = m_owned->bytes;
    // Grows the file only when the write passes its end: 4 bytes at position 8 of a 10-byte file
    // make it 12 long. If another object has shortened the file below the position, the gap is
    // filled with zeros.
    if (m_position + count > data.size())
        data.resize(m_position + count, 0);
    std::memcpy(data.data() + m_position, bytes, count);
    m_position += count;
    return count;
}

// Stores each value high byte first, so 0x01020304 becomes 01 02 03 04, and passes the block to
// the byte version in a single call. The result counts values, not bytes.
unsigned int File::fwrite(const unsigned int* values, unsigned int count)
{
    if (count && !values)
    {
        m_lastResult = ContRes_InvalidParameter;
        return 0;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
    for (unsigned int i = 0; i < count; ++i)
    {
        bytes[i * 4 + 0] = static_cast<unsigned char>(values[i] >> 24);
        bytes[i * 4 + 1] = static_cast<unsigned char>(values[i] >> 16);
        bytes[i * 4 + 2] = static_cast<unsigned char>(values[i] >> 8);
        bytes[i * 4 + 3] = static_cast<unsigned char>(values[i]);
    }
    unsigned int written = fwrite(bytes.data(), count * 4);
    return written / 4;
}

// Takes ownership and frees the record without writing its payload anywhere.
void File::releaseData(Data* data)
{
    if (!data)
    {
        m_lastResult = ContRes_InvalidParameter;
        return;
    }
    delete data;
    m_lastResult = ContRes_Success;
}

unsigned int File::setErrorToResult(unsigned int code)
{
    m_lastResult = Utility::getError(code);
    return m_lastResult;
}

// Copies up to n bytes and advances by the number copied. Reaching the end is no failure: with 2
// bytes left and n of 4, it returns true with copied at 2. False means the file is closed or its
// entry is gone.
bool File::readBytes(unsigned char* to, unsigned long long n, unsigned long long& copied)
{
    copied = 0;
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!m_open || !stillStored(store, m_path, m_fromDisk, m_owned, m_fixed))
        return false;
    const unsigned char* bytes = m_borrowed ? m_fixed->bytes : m_owned->bytes.data();
    const unsigned long long len = m_borrowed ? m_fixed->length : m_owned->bytes.size();
    // Another object may have shortened the file, and without this test the subtraction below
    // would wrap to a huge count.
    if (m_position < len)
    {
        copied = std::min<unsigned long long>(n, len - m_position);
        if (copied)
            std::memcpy(to, bytes + m_position, copied);
        m_position += copied;
    }
    return true;
}

// Swaps in n bytes as the whole contents and leaves the position at the new end. The source must
// not lie inside this entry's own buffer, since assign may overwrite or free it while copying.
bool File::replaceContents(const unsigned char* bytes, unsigned long long n)
{
    FileStore& store = FileStore::instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!m_open || m_borrowed || m_fromDisk || !m_owned ||
        !stillStored(store, m_path, false, m_owned, m_fixed))
        return false;
    m_owned->bytes.assign(bytes, bytes + n);
    m_position = n;
    return true;
}

// The end is allowed as a position, anything beyond it is not. A refusal leaves both the position
// and m_lastResult unchanged.
bool File::setPosition(unsigned long long position)
{
    if (!m_open || position > length())
        return false;
    m_position = position;
    return true;
}

// Moves to the place a following read should start from. With length 100 and position 40, offset
// 10 with whence 1 gives 50 and offset -4 with whence 2 gives 96. An offset of 0 from the current
// position succeeds at once, even on a closed file. The position changes only on success.
bool File::prepareMakeData(long long offset, int whence)
{
    if (offset == 0 && whence == 1)
        return true;
    if (!m_open)
    {
        m_lastResult = ContRes_InvalidParameter;
        return false;
    }
    const long long len = static_cast<long long>(length());
    long long target;
    switch (whence)
    {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(m_position) + offset;
        break;
    case 2:
        target = len + offset;
        break;
    default:
        // An unknown whence is turned into an impossible target, so the range check below rejects
        // it.
        target = -1;
        break;
    }
    if (target < 0 || target > len)
    {
        // A damaged size, not a failed system call: errno says nothing here.
        m_lastResult = ContRes_BadFileFormat;
        return false;
    }
    m_position = static_cast<unsigned long long>(target);
    return true;
}

// Tells whether size bytes remain after the position, so a damaged size can be refused before
// anything is read.
bool File::sizeFits(unsigned int size)
{
    if (!m_open)
    {
        m_lastResult = ContRes_InvalidParameter;
        return false;
    }
    const unsigned long long len = length();
    // Compares with the remaining length instead of adding to the position, and tests the position
    // first so that the subtraction can't wrap.
    if (m_position <= len && size <= len - m_position)
        return true;
    // A refused size uses up the rest of the file: at position 90 of 100, asking for 20 moves to
    // 100, and later reads find nothing.
    m_position = std::max(m_position, len);
    m_lastResult = ContRes_BadFileFormat;
    return false;
}

// Succeeds only when all size bytes arrive. After a short read, the bytes that did arrive are in
// the buffer and the position has moved past them.
bool File::fillData(unsigned char* to, unsigned int size)
{
    unsigned long long copied = 0;
    if (!m_open || !readBytes(to, size, copied))
    {
        m_lastResult = ContRes_InvalidParameter;
        return false;
    }
    m_lastResult = ContRes_Success;
    if (copied < size)
    {
        m_lastResult = ContRes_BadFileFormat;
        return false;
    }
    return true;
}

TextFile::TextFile(const char* path, unsigned int) : File(path, 0xFFFFFFFF) {}

TextFile::~TextFile() = default;

char* TextFile::fgetc(char*, int)
{
    return nullptr;
}

} // namespace ContSrv
