#pragma once
// The VST 3 preset file (.vstpreset): a header, chunks, and the chunk list at the end.
//
// Layout, all integers little-endian:
//   header (48 bytes): "VST3", int32 version 1, the class id as 32 ASCII hexadecimal digits, int64 offset of
//   the
//                      chunk list
//   chunks:            the data of each chunk, one after the other
//   chunk list:        "List", int32 entry count, then per entry its 4-character id, int64 offset, int64 size
// Chunks: "Comp" component state, "Cont" controller state, "Prog" program data, "Info" meta information
// (XML).
//
// Writing: writeHeader, then per chunk beginChunk, the chunk's bytes written to getStream(), endChunk, and
// last writeChunkList. Every write to getStream() is checked: once a write fails, every further step and the
// chunk list fail, so a preset with a lost chunk is never completed. Reading: readChunkList checks the header
// and every entry against the stream's size and refuses a file whose list or chunks lie outside it; no later
// read passes the end. This is the format's public layout; only this reader is promised to agree with this
// writer.
//
// The stream stays the caller's. One thread uses a PresetFile at a time.

#include "vst3lite/Streams.h"

namespace Steinberg::Vst
{

using ChunkID = char8[4];

enum ChunkType : int32
{
    kHeader,
    kComponentState,
    kControllerState,
    kProgramData,
    kMetaInfo,
    kChunkList,
    kNumPresetChunks
};

const ChunkID& getChunkID(ChunkType type);
bool isEqualID(const ChunkID id1, const ChunkID id2);

class PresetFile
{
public:
    struct Entry
    {
        ChunkID id;
        TSize offset;
        TSize size;
    };

    static constexpr int32 kFormatVersion = 1;
    static constexpr int32 kHeaderSize = 48;
    static constexpr int32 kListEntrySize = 20;
    static constexpr int32 kMaxEntries = 128;

    explicit PresetFile(IBStream* stream);
    virtual ~PresetFile();
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;

    // The checked stream every chunk is written through and read from; null when constructed without a
    // stream.
    IBStream* getStream() const { return stream; }
    const FUID& getClassID() const { return m_classID; }
    void setClassID(const FUID& uid) { m_classID = uid; }

    int32 getEntryCount() const { return m_entryCount; }
    const Entry& at(int32 index) const { return m_entries[index]; }
    const Entry* getEntry(ChunkType which) const;
    bool contains(ChunkType which) const { return getEntry(which) != nullptr; }
    // True once a write failed or a chunk step was refused.
    bool failed() const;

    // --- reading
    bool readChunkList();
    // Positions the stream at the start of the chunk's data.
    bool seekToChunk(ChunkType which);
    // A read-only window onto the chunk's data (released by the caller), or null when the chunk is missing.
    IBStream* openChunk(ChunkType which);
    // With a null xml: sets size to the chunk's size. Otherwise reads up to `size` bytes of it and sets size
    // to the count read.
    bool readMetaInfo(char8* xml, int32& size);

    // --- writing
    bool writeHeader();
    bool beginChunk(Entry& entry, ChunkType which);
    bool endChunk(Entry& entry);
    // Writes the "Info" chunk: `size` bytes of xml, or up to its terminator when size is -1. Refused when the
    // file already has one, unless forceWriting.
    bool writeMetaInfo(const char8* xml, int32 size = -1, bool forceWriting = false);
    // Last step: the list, then its offset into the header. False when any earlier step failed or a chunk is
    // still open.
    bool writeChunkList();

protected:
    IBStream* stream = nullptr;

private:
    class CheckedStream;

    bool addEntry(const Entry& entry);
    bool fail();

    CheckedStream* m_checked = nullptr;
    FUID m_classID;
    Entry m_entries[kMaxEntries]{};
    int32 m_entryCount = 0;
    bool m_chunkOpen = false;
    bool m_failed = false;
};

} // namespace Steinberg::Vst
