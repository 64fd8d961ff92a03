/*
 * Reads and writes preset files made of a header, data chunks and a closing chunk list that gives
 * each chunk's offset and size. To write, call writeHeader first, then a beginChunk and endChunk
 * pair around each chunk's data, and writeChunkList last. To read, call readChunkList before
 * looking up any chunk. All access goes through a checking wrapper around the caller's stream, and
 * write errors stick, so later write steps refuse to continue.
 */
#include "vst3lite/PresetFile.h"

#include <cstring>

namespace Steinberg::Vst
{

namespace preset_file
{

// Indexed by ChunkType, so the order here must match that enumeration.
const ChunkID kChunkIDs[kNumPresetChunks] = {
    {'V', 'S', 'T', '3'}, {'C', 'o', 'm', 'p'}, {'C', 'o', 'n', 't'},
    {'P', 'r', 'o', 'g'}, {'I', 'n', 'f', 'o'}, {'L', 'i', 's', 't'},
};

} // namespace preset_file
using preset_file::kChunkIDs;

const ChunkID& getChunkID(ChunkType type)
{
    // An out-of-range type gives the header id instead of reading outside the table.
    return kChunkIDs[type >= 0 && type < kNumPresetChunks ? type : kHeader];
}

bool isEqualID(const ChunkID id1, const ChunkID id2)
{
    return std::memcmp(id1, id2, sizeof(ChunkID)) == 0;
}

// Forwards to the caller's stream and remembers a failed or short write.
class PresetFile::CheckedStream : public FObject, public IBStream
{
public:
    explicit CheckedStream(IBStream* target) : m_target(target) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        VST3LITE_QUERY_INTERFACE(iid, obj, IBStream)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        return m_target->read(buffer, numBytes, numBytesRead);
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        int32 written = 0;
        const tresult result = m_target->write(buffer, numBytes, &written);
        if (result != kResultOk || written != numBytes)
            failed = true;
        if (numBytesWritten)
            *numBytesWritten = written;
        // Turns a short write that the target reported as success into a failure. If 10 bytes are
        // asked for and 6 written with kResultOk, the caller sees kResultFalse and the count 6.
        return result == kResultOk && written != numBytes ? kResultFalse : result;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        return m_target->seek(pos, mode, result);
    }
    tresult PLUGIN_API tell(int64* pos) override { return m_target->tell(pos); }

    bool failed = false;

private:
    IPtr<IBStream> m_target;
};

PresetFile::PresetFile(IBStream* source)
{
    if (source)
    {
        // The reference from creation belongs to m_checked and is released in the destructor;
        // stream is the same object seen as an IBStream.
        m_checked = new CheckedStream(source);
        stream = m_checked;
    }
}

PresetFile::~PresetFile()
{
    if (m_checked)
        m_checked->release();
}

bool PresetFile::failed() const
{
    // Also looks at the wrapper's flag, so a failed write by code that was handed the stream
    // directly still spoils the preset.
    return m_failed || (m_checked && m_checked->failed);
}

// Returns false so that callers can record the failure and leave in one statement.
bool PresetFile::fail()
{
    m_failed = true;
    return false;
}

const PresetFile::Entry* PresetFile::getEntry(ChunkType which) const
{
    const ChunkID& id = getChunkID(which);
    for (int32 i = 0; i < m_entryCount; ++i)
        if (isEqualID(m_entries[i].id, id))
            return &m_entries[i];
    return nullptr;
}

bool PresetFile::addEntry(const Entry& entry)
{
    if (m_entryCount >= kMaxEntries)
        return false;
    m_entries[m_entryCount++] = entry;
    return true;
}

bool PresetFile::readChunkList()
{
    m_entryCount = 0;
    if (!stream)
        return false;
    const int64 size = streamSize(stream);
    if (size < kHeaderSize || stream->seek(0, IBStream::kIBSeekSet) != kResultOk)
        return false;

    IBStreamer streamer(stream, kLittleEndian);
    ChunkID magic;
    int32 version = 0;
    char8 classText[33] = {};
    int64 listOffset = 0;
    // The fields are read in file order: 4 bytes of id, 4 of version, 32 of class id text and 8 of
    // list offset, 48 in all.
    if (streamer.readRaw(magic, 4) != 4 || !isEqualID(magic, getChunkID(kHeader)) ||
        !streamer.readInt32(version) || streamer.readRaw(classText, 32) != 32 ||
        !streamer.readInt64(listOffset))
        return false;
    FUID classID;
    if (!classID.fromString(classText))
        return false;
    // The list's own 8 bytes must lie after the header and inside the stream.
    if (listOffset < kHeaderSize || listOffset > size - 8 || !streamer.seek(listOffset, IBStream::kIBSeekSet))
        return false;

    ChunkID listID;
    int32 count = 0;
    if (streamer.readRaw(listID, 4) != 4 || !isEqualID(listID, getChunkID(kChunkList)) ||
        !streamer.readInt32(count))
        return false;
    // The product is taken in 64 bits and the count is limited first, so a damaged count cannot
    // overflow or ask for entries beyond the end of the stream.
    if (count < 0 || count > kMaxEntries || int64(count) * kListEntrySize > size - (listOffset + 8))
        return false;
    for (int32 i = 0; i < count; ++i)
    {
        Entry entry{};
        if (streamer.readRaw(entry.id, 4) != 4 || !streamer.readInt64(entry.offset) ||
            !streamer.readInt64(entry.size))
            return false;
        // Subtracting instead of adding offset and size avoids overflow. In a 100-byte stream, a
        // chunk at offset 90 may have size 10 but not 11.
        if (entry.offset < 0 || entry.size < 0 || entry.offset > size || entry.size > size - entry.offset)
        {
            m_entryCount = 0;
            return false;
        }
        addEntry(entry);
    }
    // The class id is taken over only once the whole list has been accepted.
    m_classID = classID;
    return true;
}

bool PresetFile::seekToChunk(ChunkType which)
{
    const Entry* entry = getEntry(which);
    return entry && stream && stream->seek(entry->offset, IBStream::kIBSeekSet) == kResultOk;
}

IBStream* PresetFile::openChunk(ChunkType which)
{
    const Entry* entry = getEntry(which);
    if (!entry || !m_checked)
        return nullptr;
    // The caller owns the returned stream and must release it. It covers just this chunk, with
    // position 0 at the chunk's start.
    return new ReadOnlyBStream(stream, entry->offset, entry->size);
}

bool PresetFile::readMetaInfo(char8* xml, int32& size)
{
    const Entry* entry = getEntry(kMetaInfo);
    if (!entry)
        return false;
    // A null buffer asks for the size only, so a caller can allocate and then call again.
    if (!xml)
    {
        size = entry->size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32>(entry->size);
        return true;
    }
    if (size < 0 || !seekToChunk(kMetaInfo))
        return false;
    // Reads no more than the buffer holds: with a 500-byte chunk and a size of 200, 200 bytes are
    // read and the call succeeds. No terminator is added.
    const int32 wanted = entry->size < size ? static_cast<int32>(entry->size) : size;
    size = IBStreamer(stream).readRaw(xml, wanted);
    return size == wanted;
}

bool PresetFile::writeHeader()
{
    if (!stream || failed() || stream->seek(0, IBStream::kIBSeekSet) != kResultOk)
        return fail();
    char8 classText[33];
    m_classID.toString(classText);
    IBStreamer streamer(stream, kLittleEndian);
    // The list offset is written as 0 for now, and writeChunkList fills it in. Until then
    // readChunkList rejects the file, because 0 lies before the end of the header.
    const bool ok = streamer.writeRaw(getChunkID(kHeader), 4) == 4 && streamer.writeInt32(kFormatVersion) &&
                    streamer.writeRaw(classText, 32) == 32 && streamer.writeInt64(0);
    return ok || fail();
}

bool PresetFile::beginChunk(Entry& entry, ChunkType which)
{
    // Chunks cannot be nested, and the header and the chunk list have their own writers, so their
    // types are refused here.
    if (!stream || failed() || m_chunkOpen || which < kComponentState || which >= kChunkList)
        return fail();
    std::memcpy(entry.id, getChunkID(which), sizeof(ChunkID));
    entry.size = 0;
    if (stream->tell(&entry.offset) != kResultOk)
        return fail();
    m_chunkOpen = true;
    return true;
}

bool PresetFile::endChunk(Entry& entry)
{
    if (!m_chunkOpen)
        return fail();
    // Cleared before the checks so that a failure does not leave the chunk marked as open.
    m_chunkOpen = false;
    int64 here = 0;
    if (failed() || stream->tell(&here) != kResultOk || here < entry.offset)
        return fail();
    // The size is the distance the stream has moved: a chunk begun at 48 and ended at 148 has size
    // 100. The stream must therefore stand at the end of the data when endChunk is called.
    entry.size = here - entry.offset;
    return addEntry(entry) || fail();
}

bool PresetFile::writeMetaInfo(const char8* xml, int32 size, bool forceWriting)
{
    // Refusing to write a second one is not an error, so the preset is not marked as failed.
    if (contains(kMetaInfo) && !forceWriting)
        return false;
    if (!xml)
        return fail();
    if (size == -1)
        size = static_cast<int32>(std::strlen(xml));
    if (size < 0)
        return fail();
    Entry entry{};
    if (!beginChunk(entry, kMetaInfo))
        return false;
    if (size > 0 && IBStreamer(stream).writeRaw(xml, size) != size)
    {
        // endChunk is not reached on this path, so the open mark is cleared by hand.
        m_chunkOpen = false;
        return fail();
    }
    return endChunk(entry);
}

bool PresetFile::writeChunkList()
{
    if (!stream || failed() || m_chunkOpen)
        return fail();
    int64 listOffset = 0;
    if (stream->tell(&listOffset) != kResultOk)
        return fail();
    IBStreamer streamer(stream, kLittleEndian);
    bool ok = streamer.writeRaw(getChunkID(kChunkList), 4) == 4 && streamer.writeInt32(m_entryCount);
    for (int32 i = 0; ok && i < m_entryCount; ++i)
        ok = streamer.writeRaw(m_entries[i].id, 4) == 4 && streamer.writeInt64(m_entries[i].offset) &&
             streamer.writeInt64(m_entries[i].size);
    int64 end = 0;
    // Goes back to the last 8 bytes of the header to store where the list starts, then returns to
    // the end so the stream is left just after the list.
    ok = ok && stream->tell(&end) == kResultOk && streamer.seek(kHeaderSize - 8, IBStream::kIBSeekSet) &&
         streamer.writeInt64(listOffset) && streamer.seek(end, IBStream::kIBSeekSet);
    return (ok && !failed()) || fail();
}

} // namespace Steinberg::Vst
