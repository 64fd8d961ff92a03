#pragma once
// Byte streams: the stream interface, memory and file streams, a bounded window onto another stream, and a
// streamer that reads and writes integers in a chosen byte order.
//
// Streams carry host projects and preset files, so every read is bounded by what the stream holds: a read
// past the end answers the bytes it got and kResultFalse, and no length read from a stream is used to
// allocate before it is checked against the stream's size. Streams are not thread-safe; one caller uses a
// stream at a time.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vst3lite/FObject.h"

namespace SaveFile
{
class AtomicFile;
}

namespace Steinberg
{

class IBStream : public FUnknown
{
public:
    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2
    };

    // Reads up to numBytes: kResultOk when all were read, kResultFalse with the short count otherwise.
    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    // Writes numBytes: kResultOk when all were written, kResultFalse with the short count otherwise.
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult PLUGIN_API tell(int64* pos) = 0;

    static constexpr FUID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
};

// The size of a stream: seeks to its end and back. -1 when the stream cannot seek.
int64 streamSize(IBStream* stream);

// A stream over memory: a growable buffer of its own, or a fixed buffer of the caller's (read and overwritten
// in place, never grown). Seeks stay within 0 and the current size.
class MemoryStream : public FObject, public IBStream
{
public:
    MemoryStream() = default;
    MemoryStream(void* memory, TSize size);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult PLUGIN_API tell(int64* pos) override;

    const char8* getData() const { return m_external ? m_external : m_buffer.data(); }
    TSize getSize() const { return m_size; }

    // Largest size a growable stream reaches; writes beyond it are short.
    static constexpr TSize kMaxSize = 0x7FFFFFFF;

private:
    std::vector<char8> m_buffer;
    char8* m_external = nullptr;
    TSize m_size = 0;
    TSize m_pos = 0;
};

// A stream over a file. Opened for reading ("rb") the file is read as it is. Opened for writing ("wb") the
// bytes go to a temporary file beside the target, which `commit` replaces the target with as the atomic file
// writer does (the old file's mode kept, the file and its folder flushed), so a failed write leaves the old
// file intact. A stream released without commit renames only when no write, seek
// or sync failed; otherwise the temporary file is removed and the target is untouched.
class FileStream : public FObject, public IBStream
{
public:
    // Null when the mode is neither "rb" nor "wb" or the file cannot be opened.
    static FileStream* open(const char8* path, const char8* mode);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult PLUGIN_API tell(int64* pos) override;

    // Writing streams: flushes, syncs, closes and renames the temporary file over the target. False when any
    // earlier write failed or a step of its own fails; the target is then unchanged. Reading streams: closes.
    bool commit();
    // Writing streams: drops what was written; the target is unchanged.
    void discard();

private:
    FileStream(std::FILE* file, std::string path, std::unique_ptr<SaveFile::AtomicFile> atomic);
    ~FileStream() override;

    std::FILE* m_file;
    std::string m_path;
    std::unique_ptr<SaveFile::AtomicFile> m_atomic; // null for reading streams
    bool m_failed = false;
};

// A window of `size` bytes at `offset` of another stream, read-only: reads never pass the window's end,
// positions are relative to its start. Holds a reference to the source.
class ReadOnlyBStream : public FObject, public IBStream
{
public:
    ReadOnlyBStream(IBStream* source, TSize offset, TSize size);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult PLUGIN_API tell(int64* pos) override;

private:
    IPtr<IBStream> m_source;
    TSize m_offset;
    TSize m_size;
    TSize m_pos = 0;
};

enum : int16
{
    kLittleEndian = 0,
    kBigEndian = 1
};

// Reads and writes fixed-size values on a stream in one byte order (little-endian unless told otherwise). A
// read that gets fewer bytes than the value needs answers false and leaves the caller's value unchanged. The
// stream is not owned.
class IBStreamer
{
public:
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kLittleEndian)
        : m_stream(stream), m_order(byteOrder)
    {
    }

    bool writeInt8(int8 value) { return writeValue(&value, 1); }
    bool writeInt8u(uint8 value) { return writeValue(&value, 1); }
    bool writeInt16(int16 value) { return writeValue(&value, 2); }
    bool writeInt16u(uint16 value) { return writeValue(&value, 2); }
    bool writeInt32(int32 value) { return writeValue(&value, 4); }
    bool writeInt32u(uint32 value) { return writeValue(&value, 4); }
    bool writeInt64(int64 value) { return writeValue(&value, 8); }
    bool writeInt64u(uint64 value) { return writeValue(&value, 8); }
    bool writeFloat(float value) { return writeValue(&value, 4); }
    bool writeDouble(double value) { return writeValue(&value, 8); }
    bool writeBool(bool value) { return writeInt8u(value ? 1 : 0); }
    // Raw bytes as they are; answers the count written.
    int32 writeRaw(const void* buffer, int32 size);

    bool readInt8(int8& value) { return readValue(&value, 1); }
    bool readInt8u(uint8& value) { return readValue(&value, 1); }
    bool readInt16(int16& value) { return readValue(&value, 2); }
    bool readInt16u(uint16& value) { return readValue(&value, 2); }
    bool readInt32(int32& value) { return readValue(&value, 4); }
    bool readInt32u(uint32& value) { return readValue(&value, 4); }
    bool readInt64(int64& value) { return readValue(&value, 8); }
    bool readInt64u(uint64& value) { return readValue(&value, 8); }
    bool readFloat(float& value) { return readValue(&value, 4); }
    bool readDouble(double& value) { return readValue(&value, 8); }
    bool readBool(bool& value);
    // Answers the count read.
    int32 readRaw(void* buffer, int32 size);

    bool seek(int64 pos, int32 mode, int64* result = nullptr);
    int64 tell();
    IBStream* getStream() const { return m_stream; }

private:
    bool writeValue(const void* value, int32 size);
    bool readValue(void* value, int32 size);

    IBStream* m_stream;
    int16 m_order;
};

} // namespace Steinberg
