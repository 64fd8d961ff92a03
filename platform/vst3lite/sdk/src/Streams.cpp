/*
 * Provides streams over memory, over files and over a window of another stream, plus a helper that
 * reads and writes values in a chosen byte order. The streams share conventions: the byte count is
 * set to 0 before anything can fail, bad arguments give kInvalidArgument, and a short transfer
 * gives kResultFalse with the real count. Files opened for writing go through an atomic file, so
 * their content is put in place only by a commit, explicit or from the destructor.
 */
#include "vst3lite/Streams.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <utility>

#include "savefile/AtomicFile.h"

namespace Steinberg
{

namespace sdk_streams
{

// Where a seek lands, or -1 when the mode is unknown or the sum overflows.
int64 seekTarget(int64 pos, int32 mode, int64 current, int64 size)
{
    int64 base;
    switch (mode)
    {
    case IBStream::kIBSeekSet:
        base = 0;
        break;
    case IBStream::kIBSeekCur:
        base = current;
        break;
    case IBStream::kIBSeekEnd:
        base = size;
        break;
    default:
        return -1;
    }
    int64 target;
    // The position comes from the caller and may be huge, so the sum is checked for overflow
    // instead of being allowed to wrap.
    if (__builtin_add_overflow(base, pos, &target))
        return -1;
    return target;
}

// A stream position moved within [0, size]: kInvalidArgument, the position unchanged, past either end.
tresult seekWithin(int64& position, int64 size, int64 pos, int32 mode, int64* result)
{
    const int64 target = seekTarget(pos, mode, position, size);
    // Landing exactly on size is allowed, which is where appending starts. With size 100, an end
    // seek by -10 gives 90 and one by +1 is refused.
    if (target < 0 || target > size)
        return kInvalidArgument;
    position = target;
    if (result)
        *result = position;
    return kResultOk;
}

tresult tellPosition(int64 position, int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

void setCount(int32* out, int32 value)
{
    if (out)
        *out = value;
}

} // namespace sdk_streams
using sdk_streams::seekWithin;
using sdk_streams::setCount;
using sdk_streams::tellPosition;

// Measures by seeking to the end and then back to where the stream stood. A result of -1 means
// there is no stream or one of these steps failed.
int64 streamSize(IBStream* stream)
{
    if (!stream)
        return -1;
    int64 here = 0;
    int64 end = 0;
    if (stream->tell(&here) != kResultOk || stream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk)
        return -1;
    if (stream->seek(here, IBStream::kIBSeekSet) != kResultOk)
        return -1;
    return end;
}

// --- MemoryStream

MemoryStream::MemoryStream(void* memory, TSize size)
    : m_external(static_cast<char8*>(memory)), m_size(memory && size > 0 ? size : 0)
{
}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IBStream)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    setCount(numBytesRead, 0);
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    // With 10 bytes left, a request for 16 copies 10 and returns kResultFalse. The inner maximum
    // keeps the count from going negative if the position lies past the size.
    const int32 n = static_cast<int32>(std::min<TSize>(numBytes, std::max<TSize>(0, m_size - m_pos)));
    if (n > 0)
        std::memcpy(buffer, getData() + m_pos, std::size_t(n));
    m_pos += n;
    setCount(numBytesRead, n);
    return n == numBytes ? kResultOk : kResultFalse;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    setCount(numBytesWritten, 0);
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    int32 n = numBytes;
    // A caller's block limits the write to the space left in it; the stream's own buffer is
    // limited only by kMaxSize.
    if (m_external)
        n = static_cast<int32>(std::min<TSize>(numBytes, m_size - m_pos));
    else
    {
        n = static_cast<int32>(std::min<TSize>(numBytes, kMaxSize - m_pos));
        if (m_pos + n > TSize(m_buffer.size()))
        {
            try
            {
                // Grows before size or position change, so running out of memory leaves the stream
                // as it was.
                m_buffer.resize(std::size_t(m_pos + n));
            }
            catch (const std::bad_alloc&)
            {
                return kOutOfMemory;
            }
        }
        // Overwriting in the middle does not shorten the stream: with size 100, writing 10 bytes
        // at 20 keeps the size at 100.
        m_size = std::max<TSize>(m_size, m_pos + n);
    }
    if (n > 0)
        std::memcpy((m_external ? m_external : m_buffer.data()) + m_pos, buffer, std::size_t(n));
    m_pos += n;
    setCount(numBytesWritten, n);
    return n == numBytes ? kResultOk : kResultFalse;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    return seekWithin(m_pos, m_size, pos, mode, result);
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
    return tellPosition(m_pos, pos);
}

// --- FileStream

FileStream* FileStream::open(const char8* path, const char8* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    // Only "rb" and "wb" are accepted; any other mode string gives null.
    if (std::strcmp(mode, "rb") == 0)
    {
        std::FILE* file = std::fopen(path, "rb");
        return file ? new FileStream(file, path, {}) : nullptr;
    }
    if (std::strcmp(mode, "wb") != 0)
        return nullptr;
    auto atomic = std::make_unique<SaveFile::AtomicFile>(path);
    if (!atomic->open().ok())
        return nullptr;
    // The stream's buffer writes through its own descriptor of the same open file, which the atomic file
    // flushes and closes on commit.
    const int fd = ::dup(atomic->fd());
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (!file)
    {
        // When fdopen fails it does not take over the descriptor, so the duplicate has to be
        // closed here.
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return new FileStream(file, path, std::move(atomic));
}

FileStream::FileStream(std::FILE* file, std::string path, std::unique_ptr<SaveFile::AtomicFile> atomic)
    : m_file(file), m_path(std::move(path)), m_atomic(std::move(atomic))
{
}

FileStream::~FileStream()
{
    if (!m_file)
        return;
    // Dropping the last reference to a written stream commits it unless a write failed. Code that
    // wants to abandon the output must call discard() first. After an earlier commit or discard,
    // m_file is null and nothing happens here.
    if (!m_atomic || !m_failed)
        commit();
    else
        discard();
}

tresult PLUGIN_API FileStream::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IBStream)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API FileStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    setCount(numBytesRead, 0);
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    if (!m_file)
        return kResultFalse;
    // On a stream opened for writing, C stdio requires a seek or flush between a write and a
    // following read.
    const auto n = static_cast<int32>(std::fread(buffer, 1, std::size_t(numBytes), m_file));
    setCount(numBytesRead, n);
    return n == numBytes ? kResultOk : kResultFalse;
}

tresult PLUGIN_API FileStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    setCount(numBytesWritten, 0);
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    // Without an atomic file the stream was opened for reading, so writes are refused.
    if (!m_file || !m_atomic)
        return kResultFalse;
    const auto n = static_cast<int32>(std::fwrite(buffer, 1, std::size_t(numBytes), m_file));
    setCount(numBytesWritten, n);
    if (n != numBytes)
    {
        // Stays set, so a later commit discards the output even if the writes after this one
        // succeed.
        m_failed = true;
        return kResultFalse;
    }
    return kResultOk;
}

tresult PLUGIN_API FileStream::seek(int64 pos, int32 mode, int64* result)
{
    if (!m_file)
        return kResultFalse;
    // The interface's mode values are translated by name instead of being assumed equal to the C
    // library's.
    int whence = mode == kIBSeekSet   ? SEEK_SET
                 : mode == kIBSeekCur ? SEEK_CUR
                 : mode == kIBSeekEnd ? SEEK_END
                                      : -1;
    if (whence < 0)
        return kInvalidArgument;
    // Unlike the memory streams, a file accepts a position past its end; a negative one is
    // refused.
    if (::fseeko(m_file, off_t(pos), whence) != 0)
        return kInvalidArgument;
    if (result)
        *result = ::ftello(m_file);
    return kResultOk;
}

tresult PLUGIN_API FileStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    if (!m_file)
        return kResultFalse;
    const off_t here = ::ftello(m_file);
    if (here < 0)
        return kResultFalse;
    *pos = here;
    return kResultOk;
}

bool FileStream::commit()
{
    if (!m_file)
        return false;
    // Taking the pointer out first makes a second commit return false and leaves the destructor
    // nothing to do.
    std::FILE* file = std::exchange(m_file, nullptr);
    if (!m_atomic)
        return std::fclose(file) == 0;
    const std::unique_ptr<SaveFile::AtomicFile> atomic = std::move(m_atomic);
    // Data may still sit in the stdio buffer, so a full disk may show up only at this flush. It
    // must succeed before the atomic file is committed.
    bool ok = !m_failed && std::fflush(file) == 0;
    // The close comes first in the condition so that it runs even when the flush has failed.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
    {
        atomic->discard();
        return false;
    }
    return atomic->commit().ok();
}

void FileStream::discard()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    // Drops the atomic file without committing it.
    m_atomic.reset();
}

// --- ReadOnlyBStream

ReadOnlyBStream::ReadOnlyBStream(IBStream* source, TSize offset, TSize size)
    : m_source(source), m_offset(offset < 0 ? 0 : offset), m_size(size < 0 ? 0 : size)
{
}

tresult PLUGIN_API ReadOnlyBStream::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IBStream)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API ReadOnlyBStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    setCount(numBytesRead, 0);
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    if (!m_source)
        return kResultFalse;
    const auto wanted = static_cast<int32>(std::min<TSize>(numBytes, std::max<TSize>(0, m_size - m_pos)));
    int32 got = 0;
    if (wanted > 0)
    {
        // The source may have been moved by other users, so it is positioned before each read.
        // With offset 48, size 100 and position 90, a request for 20 bytes seeks to 138 and reads
        // 10.
        if (m_source->seek(m_offset + m_pos, kIBSeekSet) != kResultOk)
            return kResultFalse;
        m_source->read(buffer, wanted, &got);
    }
    // Advances by what was really read, so a short read leaves the position right after the last
    // byte delivered.
    m_pos += got;
    setCount(numBytesRead, got);
    return got == numBytes ? kResultOk : kResultFalse;
}

tresult PLUGIN_API ReadOnlyBStream::write(void*, int32, int32* numBytesWritten)
{
    setCount(numBytesWritten, 0);
    return kNotImplemented;
}

tresult PLUGIN_API ReadOnlyBStream::seek(int64 pos, int32 mode, int64* result)
{
    return seekWithin(m_pos, m_size, pos, mode, result);
}

tresult PLUGIN_API ReadOnlyBStream::tell(int64* pos)
{
    return tellPosition(m_pos, pos);
}

// --- IBStreamer

namespace sdk_streams
{

bool needsSwap(int16 order)
{
    const int16 native = std::endian::native == std::endian::little ? kLittleEndian : kBigEndian;
    return order != native;
}

} // namespace sdk_streams
using sdk_streams::needsSwap;

bool IBStreamer::writeValue(const void* value, int32 size)
{
    // Values may be at most 8 bytes wide; a larger size would overrun this buffer.
    char8 bytes[8];
    std::memcpy(bytes, value, std::size_t(size));
    // Writing the int32 value 1 in big-endian order on a little-endian machine reverses 01 00 00
    // 00 into 00 00 00 01.
    if (needsSwap(m_order))
        std::reverse(bytes, bytes + size);
    return writeRaw(bytes, size) == size;
}

bool IBStreamer::readValue(void* value, int32 size)
{
    char8 bytes[8];
    // The caller's value is written only after a complete read, so a short one leaves it
    // unchanged.
    if (readRaw(bytes, size) != size)
        return false;
    if (needsSwap(m_order))
        std::reverse(bytes, bytes + size);
    std::memcpy(value, bytes, std::size_t(size));
    return true;
}

int32 IBStreamer::writeRaw(const void* buffer, int32 size)
{
    if (!m_stream || size <= 0)
        return 0;
    int32 written = 0;
    // The cast is needed because the stream interface takes a non-const buffer even for writing.
    // The result code is dropped; callers detect failure by comparing the count with the size.
    m_stream->write(const_cast<void*>(buffer), size, &written);
    return written;
}

int32 IBStreamer::readRaw(void* buffer, int32 size)
{
    // A missing stream looks like a read of 0 bytes, so callers need only compare counts.
    if (!m_stream || size <= 0)
        return 0;
    int32 got = 0;
    m_stream->read(buffer, size, &got);
    return got;
}

bool IBStreamer::readBool(bool& value)
{
    uint8 byte = 0;
    if (!readInt8u(byte))
        return false;
    value = byte != 0;
    return true;
}

bool IBStreamer::seek(int64 pos, int32 mode, int64* result)
{
    return m_stream && m_stream->seek(pos, mode, result) == kResultOk;
}

int64 IBStreamer::tell()
{
    // Stays -1 when there is no stream, which cannot be mistaken for a real position.
    int64 pos = -1;
    if (m_stream)
        m_stream->tell(&pos);
    return pos;
}

} // namespace Steinberg
