#pragma once
// A content file of the process-wide in-memory file store.
//
// ContSrv::File is a short-lived view on one stored file: the data file of a content, a catalogue,
// a file unpacked from a container. The store keeps owned files (its own copy of the bytes, created
// by File::setFile or by an open for writing) and borrowed files (File::setFixedFile: a pointer and
// length into bytes the caller keeps alive and never changes; read-only). Any number of File
// objects may be open on one path, each with its own position; they all see the same bytes.
// Destroying a File leaves the stored file in place.
//
// A path the store does not hold is served from the disk: opened for reading, the object reads a
// private snapshot of the disk file and, like a borrowed file, refuses writes; opened for reading
// and writing, the disk file's contents become an owned file of the store, which serves the path
// from then on. The static operations act on the store alone.
//
// Threads: the store is shared by every thread and guarded by its own lock; one File object is used
// by one thread at a time. An object whose stored file is removed, renamed or registered anew while
// it is open stops working: its reads and writes fail with ContRes_InvalidParameter instead of
// touching the old bytes.
//
// Failures: each operation records its result code in the object's last result (getLastResult);
// the static operations answer only true or false.
#include <memory>
#include <string>
#include <vector>

#include "contsrv/Constants.h"
#include "contsrv/Result.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class Data;
namespace detail
{
struct OwnedEntry;
struct FixedEntry;
} // namespace detail

class CONTSRV_EXPORT File
{
public:
    // The largest file of each kind the editor reads whole, by what the kind can hold. An editor file (the
    // editor's own .T5E, and those of the sibling family and the older sibling read for import: .F5E, .F6E,
    // .D5E) holds the models' images, the user voices and the favourites: a few hundred KiB, and a whole
    // saved state (its preferences and its document) at most 16 MiB; twice that leaves room. The older
    // sibling's multi-part file (.D7E) has one length. An all-data, voice or sequence-chain file (and any
    // other) may carry the instrument's wave memory (1 GiB), with a margin for the rest of it.
    static constexpr unsigned long long kLargestEditorFile = 32ull << 20;
    static constexpr unsigned long long kLargestMultiPartFile = 524750;
    static constexpr unsigned long long kLargestDiskFile = (1ull << 30) + (64ull << 20);
    // The bound of the path's kind, by its extension (without regard to case).
    static unsigned long long largestDiskFile(const std::string& path);

    enum class DiskRead
    {
        Read,
        NotOpened, // errno says why
        Failed,    // a read failed; errno says why
        TooLarge   // errno is EFBIG
    };
    // Reads a whole file of the disk (never the store) into `out`, at most its kind's bound
    // (largestDiskFile): a larger file is refused (errno EFBIG) without being read, a pipe or a device that
    // goes on past it after that many bytes. A regular file is read into a buffer of its size at once.
    // `out` is emptied first, and left empty unless it was read.
    static DiskRead readDiskFile(const std::string& path, std::vector<unsigned char>& out);
    // The same into a new read record, which `data` then owns; null
    // unless it was read. One buffer: the file's bytes are not copied again.
    static DiskRead readDiskFile(const std::string& path, Data*& data);

    // Opens the file in `mode` (OpenMode_Read, OpenMode_ReadWrite, OpenMode_Write); the bool has no
    // effect. The object is usable only when isOpen(); otherwise getLastResult() tells why.
    File(const char* path, unsigned int mode, bool = false);
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Registers an owned file with a copy of the bytes; an existing owned file keeps its contents.
    // A borrowed file of that name is dropped. Returns true.
    static bool setFile(const char* name, const char* bytes, unsigned long length);
    // Registers a borrowed file over the bytes; an existing borrowed file keeps its pointer.
    // An owned file of that name is dropped. Returns true.
    static bool setFixedFile(const char* name, const char* bytes, unsigned long length);
    // An empty name: false. A name ending in "*": removes every file of both kinds whose path begins
    // with the rest, true when any went. Otherwise removes the files of exactly that path, true.
    static bool remove(const char* name);
    // Moves a stored file to a new name; false when `from` is not stored or `to` exists.
    static bool rename(const char* from, const char* to);
    static bool exists(const char* name);
    // The length of the owned file, else of the borrowed one, else 0.
    static unsigned long filesize(const char* name);

    // Write at the position, growing the file with zero bytes where needed; 32-bit values are
    // stored big-endian. Answer the elements written; 0 with ContRes_InvalidParameter on a file
    // that is not open, borrowed, read from the disk, or no longer stored.
    unsigned int fwrite(const unsigned char* bytes, unsigned int count);
    unsigned int fwrite(const unsigned int* values, unsigned int count);

    // Destroys a data object obtained from this file.
    void releaseData(Data* data);

    // Records and returns the code that the pending system error maps to, or `code` when none does.
    unsigned int setErrorToResult(unsigned int code);

    // Cuts `size` bytes out of the file into a new data object of type T (Data or a derived record)
    // after moving the position (whence 0 from the start, 1 from the position, 2 from the end;
    // offset 0 with whence 1 stays put). Null with ContRes_InvalidParameter (not open) or
    // ContRes_BadFileFormat (bad whence, position outside the file, fewer bytes left than asked,
    // checked before anything is allocated; the position then moves to the end of the file), or
    // ContRes_ReadError when no memory could be had for the record. The caller owns the result.
    template <class T> T* makeData(unsigned int size, long long offset, int whence);

    const std::string& getPath() const { return m_path; }
    unsigned int getMode() const { return m_mode; }
    bool isOpen() const { return m_open; }
    bool isBorrowed() const { return m_borrowed; }
    bool isCreated() const { return m_created; }
    unsigned int getLastResult() const { return m_lastResult; }
    unsigned long long getPosition() const { return m_position; }
    // The current length of the file this object is open on; 0 when it is not (or no longer) open.
    unsigned long long length() const;

protected:
    // Copies up to n bytes from the position into `to` and advances the position; returns the bytes
    // copied. False when the file is not open or no longer stored.
    bool readBytes(unsigned char* to, unsigned long long n, unsigned long long& copied);
    // Replaces the whole contents of an owned file; the position ends at the new length.
    bool replaceContents(const unsigned char* bytes, unsigned long long n);
    void setLastResult(unsigned int code) { m_lastResult = code; }
    // Moves the position; false (nothing changes) beyond the end or when not open.
    bool setPosition(unsigned long long position);

private:
    bool prepareMakeData(long long offset, int whence);
    // Whether `size` bytes are left from the position. When not, the position moves to the end, as a
    // short read would leave it, and the last result is ContRes_BadFileFormat (ContRes_InvalidParameter
    // when the file is not open).
    bool sizeFits(unsigned int size);
    bool fillData(unsigned char* to, unsigned int size);
    void open();

    std::string m_path;
    unsigned int m_mode;
    bool m_open = false;
    unsigned long long m_position = 0;
    bool m_borrowed = false;
    bool m_fromDisk = false;
    std::shared_ptr<detail::OwnedEntry> m_owned;
    std::shared_ptr<detail::FixedEntry> m_fixed;
    bool m_created = false;
    unsigned int m_lastResult = ContRes_Success;
};

// A text file of the content service: never open, and it reads as empty.
class CONTSRV_EXPORT TextFile : public File
{
public:
    TextFile(const char* path, unsigned int mode);
    ~TextFile() override;
    // Always 0; the buffer is left untouched.
    char* fgetc(char* buffer, int size);
};

template <class T> T* File::makeData(unsigned int size, long long offset, int whence)
{
    if (!prepareMakeData(offset, whence))
        return nullptr;
    // The size usually comes from the file itself: it is held against the bytes left before any
    // room is made for it, so a damaged size cannot ask for gigabytes.
    if (m_mode != OpenMode_Write && !sizeFits(size))
        return nullptr;
    T* data = new T(m_mode, size);
    if (m_mode == OpenMode_Write)
        return data;
    if (data->payloadSize() < size)
    {
        // The record got no buffer: nothing may be copied into it.
        delete data;
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    if (!fillData(data->payloadBytes(), size))
    {
        delete data;
        return nullptr;
    }
    return data;
}

} // namespace ContSrv
