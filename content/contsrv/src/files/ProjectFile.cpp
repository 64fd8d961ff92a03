/*
 * Reads a container of typed content, unpacks its entries into files in the server's work
 * directories, and packs such files into a new container. Reading happens in the constructor and
 * fills m_catalogue, which maps a type to its chunk offsets and entries; the list methods copy
 * entries out, and the load methods use such entries to find the data. Saving runs the other way:
 * saveContentData fills m_catalogue, then writeContainer or the destructor writes header,
 * catalogue, entry chunks and data chunks in that order. Numbers are big-endian and texts end in a
 * NUL.
 */
#include "contsrv/ProjectFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "contsrv/ContainerServer.h"
#include "contsrv/DataFile.h"
#include "contsrv/FileLayer.h"
#include "contsrv/VoiceNumber.h"
#include "contsrv/WaveformData.h"

namespace ContSrv
{

namespace project_file
{

// Wave images pass through a buffer of this many bytes, so memory use does not grow with the
// image: 10000 bytes go as 4096, 4096 and 1808.
constexpr unsigned int kPiece = 4096;

// Three-letter ids of the content types that a container can hold; null where a type has none.
constexpr const char* kChunkIds[43] = {
    nullptr, "MLT",   "MST",   "PFM", "VCE", "WFM", "ARP", "PTN", "SNG", "RMT", nullptr,
    nullptr, nullptr, nullptr, "SYS", "FVT", "SCH", "SQC", "PCH", "PMT", "SMT", "WIM",
    nullptr, nullptr, nullptr, "MLM", "ARM", "PVX", "SYM", "EDT", "MTM", "MLV", "ARV",
    "VCV",   "EQM",   "FXM",   "INM", "AIM", "BPM", "AMM", "FDT", "ACM", "APM",
};

// Holds the four-letter chunk ids ready made, so that getEntryChunkId and getDataChunkId can
// return plain pointers. Five bytes per id leave room for the closing NUL, which the zero
// initialisation supplies.
struct ChunkIdNames
{
    char entry[43][5] = {};
    char data[43][5] = {};
    ChunkIdNames()
    {
        for (int i = 0; i < 43; ++i)
        {
            // A code without a content type keeps an empty text in both tables.
            if (!kChunkIds[i])
                continue;
            // 'E' marks the chunk that lists entries and 'D' the one that holds their data: code 4
            // gives "EVCE" and "DVCE".
            entry[i][0] = 'E';
            data[i][0] = 'D';
            std::memcpy(entry[i] + 1, kChunkIds[i], 3);
            std::memcpy(data[i] + 1, kChunkIds[i], 3);
        }
    }
};

const ChunkIdNames& chunkIdNames()
{
    // Built on the first call and kept until the program ends, so the pointers handed out by the
    // id getters stay valid. C++ makes this initialisation safe when several threads arrive at
    // once.
    static const ChunkIdNames names;
    return names;
}

// Length of a text up to its first NUL: what a NUL-terminated field can carry.
size_t textLength(const std::string& text)
{
    return std::strlen(text.c_str());
}

// Appends the number with its highest byte first, the order getU32 expects: 300 becomes 00 00 01
// 2C.
void putU32(std::vector<unsigned char>& out, unsigned int v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void putU16(std::vector<unsigned char>& out, unsigned short v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Writes as far as the first NUL and then one NUL. The size calculations use textLength for the
// same reason: if one side counted text.size() instead, a text with a NUL inside would shift all
// offsets behind it.
void putText(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.c_str(), text.c_str() + textLength(text));
    out.push_back(0);
}

unsigned int getU32(const unsigned char* p)
{
    // The bytes are widened to unsigned before shifting; as plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

// Takes a NUL-terminated text from bytes[pos, end); false when no NUL lies inside.
bool takeText(const unsigned char* bytes, size_t end, size_t& pos, std::string& text)
{
    // The comparison comes first because end - pos would wrap around if pos had gone past end.
    const void* nul = pos < end ? std::memchr(bytes + pos, 0, end - pos) : nullptr;
    if (!nul)
        return false;
    const size_t stop = static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes);
    text.assign(reinterpret_cast<const char*>(bytes + pos), stop - pos);
    // Steps over the NUL, so the next call starts at the following text. On failure both pos and
    // text keep their old values.
    pos = stop + 1;
    return true;
}

// Reads a chunk where it lies in the container: its bytes, their number and the read position in them.
struct ChunkReader
{
    const unsigned char* bytes;
    size_t size;
    size_t at = 0;

    // Relies on at not exceeding size, or the subtraction would wrap to a huge number. Code that
    // moves at directly has to check left() first.
    size_t left() const { return size - at; }
    // Takes the next four bytes as a number and moves on; with fewer than four left it returns
    // false and leaves both value and position alone.
    bool word(unsigned int& value)
    {
        if (left() < 4)
            return false;
        value = getU32(bytes + at);
        at += 4;
        return true;
    }
};

bool isModelDataType(_ContType type)
{
    return type >= ContType_MLM && type <= ContType_APM;
}

// A data file name from a container names a file inside the type's directory, nothing else.
bool isPlainFileName(const std::string& name)
{
    // The last test refuses a name with a NUL inside, which a C path call would cut short. "a.bin"
    // passes, while "", "..", and "sub/a.bin" do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           textLength(name) == name.size();
}

} // namespace project_file
using project_file::chunkIdNames;
using project_file::getU32;
using project_file::isModelDataType;
using project_file::isPlainFileName;
using project_file::kChunkIds;
using project_file::kPiece;
using project_file::putText;
using project_file::putU16;
using project_file::putU32;
using project_file::takeText;
using project_file::textLength;

ProjectFile::ProjectFile(Data* data, unsigned int mode, ContainerServer* server, unsigned int requestId,
                         unsigned int& result)
    : MemFile(data, mode), m_server(server), m_requestId(requestId)
{
    if (mode == OpenMode_Write)
    {
        // A container opened for writing is written by the destructor even if nothing was saved
        // into it; it then consists of the header alone.
        m_writeOnDestroy = true;
        result = ContRes_Success;
    }
    else if (mode == OpenMode_Read)
    {
        // The whole directory is parsed here, so result tells at once whether the entries can be
        // used. Data items are left for the load methods, apart from wave images, whose sizes are
        // gathered now.
        result = readJSFCubeFile();
    }
    else
    {
        result = ContRes_UnknownError;
    }
}

// Parses a container from bytes in memory, in the same way as the read mode above. readJSFCubeFile
// insists on OpenMode_Read, so the MemFile base has to set that mode for this constructor.
ProjectFile::ProjectFile(std::span<const unsigned char> bytes, ContainerServer* server,
                         unsigned int requestId, unsigned int& result)
    : MemFile(bytes), m_server(server), m_requestId(requestId)
{
    result = readJSFCubeFile();
}

ProjectFile::ProjectFile(const char*, unsigned int mode, ContainerServer*, unsigned int, unsigned int& result)
    : MemFile(nullptr, mode), m_server(nullptr), m_requestId(ProjectId_Void)
{
    result = ContRes_Success;
}

ProjectFile::~ProjectFile()
{
    // Writes what writeContainer has not yet written. The result is dropped because a destructor
    // cannot return it; a caller who needs it calls writeContainer first, which also clears the
    // flag and so prevents a second write.
    if (m_writeOnDestroy && m_data)
        (void)writeContainer();
}

// ---------------------------------------------------------------------------------------------
// Codes and sizes

_ContType ProjectFile::getContentType(const char* chunkId)
{
    // The text must have four readable bytes, as the memcmp below looks at the three after the
    // prefix. The prefix itself does not affect the answer, so "EVCE" and "DVCE" give the same
    // type.
    if (!chunkId || (chunkId[0] != 'D' && chunkId[0] != 'E'))
        return ContType_Void;
    for (unsigned int code = 1; code <= 42; ++code)
    {
        if (kChunkIds[code] && std::memcmp(chunkId + 1, kChunkIds[code], 3) == 0)
            return static_cast<_ContType>(code);
    }
    return ContType_Void;
}

// Callers copy or compare four bytes from the returned pointer, so they need a type of at most 42;
// beyond that the text is just a single NUL.
const char* ProjectFile::getEntryChunkId(_ContType type)
{
    return type <= 42 ? chunkIdNames().entry[type] : "";
}

const char* ProjectFile::getDataChunkId(_ContType type)
{
    return type <= 42 ? chunkIdNames().data[type] : "";
}

// Predicts the exact length that writeJSFCubeEntryChunk will produce. The catalogue is written
// before the chunks and gets its offsets from this sum, so the two must change together.
unsigned int ProjectFile::getJSFCubeEntryChunkSize(const std::vector<EntryElement>& entries)
{
    // The 12 bytes are the chunk id, the size word and the entry count.
    unsigned long long size = 12;
    for (const EntryElement& entry : entries)
    {
        // 31 is 8 for the "Entr" tag and item size, 21 for the fixed fields and 2 for the NULs of
        // both names. With the names "Pad" and "a.bin" the item takes 39 bytes; a related file
        // "w.bin" adds 6, making 45, and the chunk 57.
        size += 31 + textLength(entry.name) + textLength(entry.fileName);
        for (const std::string& related : entry.relatedFiles)
            size += textLength(related) + 1;
    }
    return static_cast<unsigned int>(size);
}

// Counterpart for the data chunk: 12 bytes of chunk head, then 8 bytes of tag and size before the
// data of each entry. Entries of 100 and 20 bytes give 12 + 108 + 28 = 148.
unsigned int ProjectFile::getJSFCubeDataChunkSize(const std::vector<EntryElement>& entries)
{
    unsigned long long size = 12;
    for (const EntryElement& entry : entries)
        size += 8ull + entry.dataSize;
    return static_cast<unsigned int>(size);
}

// ---------------------------------------------------------------------------------------------
// Entry lists

unsigned int ProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int number)
{
    // A type that is not in the catalogue counts as success with nothing added, whereas a missing
    // number within a known type gives ContRes_DoNothing at the end.
    auto it = m_catalogue.find(type);
    if (it == m_catalogue.end())
        return ContRes_Success;
    if (number == ContentNumber_All)
    {
        // Entries are appended as copies: what out held before stays, and later changes to the
        // copies, such as wave ids, do not reach the catalogue.
        out.insert(out.end(), it->second.entries.begin(), it->second.entries.end());
        return ContRes_Success;
    }
    for (const EntryElement& entry : it->second.entries)
    {
        if (entry.number == number)
        {
            // The search ends at the first match, so a number occurring twice yields its earliest
            // entry.
            out.push_back(entry);
            return ContRes_Success;
        }
    }
    return ContRes_DoNothing;
}

unsigned int ProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int first,
                                       unsigned int last)
{
    auto it = m_catalogue.find(type);
    if (it == m_catalogue.end())
        return ContRes_Success;
    for (const EntryElement& entry : it->second.entries)
    {
        // Both ends are included, so 3 to 5 takes 3, 4 and 5. With first greater than last nothing
        // matches, and the call still succeeds.
        if (entry.number >= first && entry.number <= last)
            out.push_back(entry);
    }
    return ContRes_Success;
}

unsigned int ProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                       const std::set<unsigned int>& numbers)
{
    auto it = m_catalogue.find(type);
    if (it == m_catalogue.end())
        return ContRes_Success;
    for (const EntryElement& entry : it->second.entries)
    {
        // Entries come out in catalogue order, not in the order of the set, and numbers without an
        // entry are passed over silently.
        if (numbers.count(entry.number))
            out.push_back(entry);
    }
    return ContRes_Success;
}

// Finds the number by exact file name, taking the first match. ContentNumber_Void stands for a
// null name, an unknown type and an unknown file alike.
unsigned int ProjectFile::getContentNumber(_ContType type, const char* fileName)
{
    if (!fileName)
        return ContentNumber_Void;
    auto it = m_catalogue.find(type);
    if (it == m_catalogue.end())
        return ContentNumber_Void;
    for (const EntryElement& entry : it->second.entries)
    {
        if (entry.fileName == fileName)
            return entry.number;
    }
    return ContentNumber_Void;
}

// ---------------------------------------------------------------------------------------------
// Reading

unsigned int ProjectFile::noteFault(unsigned int result, unsigned int offset, bool cutShort,
                                    std::size_t relatedFiles)
{
    // The first fault wins, because later ones are often consequences of it. The result passes
    // through unchanged, so callers can write "return noteFault(...)", or pass ContRes_Success to
    // record a cut-off container while reading goes on.
    if (!m_readFault.found)
        m_readFault = {true, cutShort, offset, relatedFiles};
    return result;
}

// Works in three steps that build on one another: check the header, collect the chunk offsets by
// type, then read the entries of each type. A failure ends the reading but leaves in m_catalogue
// what was gathered so far.
unsigned int ProjectFile::readJSFCubeFile()
{
    unsigned char header[HeaderSize];
    if (m_openMode != OpenMode_Read || !hasContainer() || readBytes(header, HeaderSize) != HeaderSize)
        return m_lastResult = noteFault(ContRes_ReadError, 0, true);
    // The magic is compared as a terminated text: the bytes after its NUL are not looked at.
    if (std::memcmp(header, Magic, sizeof Magic) != 0)
        return m_lastResult = noteFault(ContRes_BadFileFormat, 0, false);

    // strnlen stops at 16 bytes because the version field may be filled to its end without a NUL.
    const std::string version(reinterpret_cast<const char*>(header + 16),
                              strnlen(reinterpret_cast<const char*>(header + 16), 16));
    if (version == "1.0.0")
        m_versionIndex = 0;
    else if (version == "1.0.1")
        m_versionIndex = 1;
    else if (version == "2.0.0")
        m_versionIndex = 2;
    else
        m_versionIndex = 3;

    // The word at offset 32 is the length of the catalogue in bytes; the catalogue itself starts
    // right after the header, where the read position now stands.
    unsigned int result = readJSFCubeChunkInformation(getU32(header + 32));
    if (result != ContRes_Success)
        return m_lastResult = result;
    for (auto& [type, info] : m_catalogue)
    {
        result = readJSFCubeEntryInformation(type, info);
        if (result != ContRes_Success)
            return m_lastResult = result;
    }
    // Waveforms and wave images belong together by position, so their numbers must agree. The
    // index operator adds an empty record for a type the container lacks; both types are therefore
    // in the catalogue from here on, and a container with neither compares 0 with 0.
    const size_t waveforms = m_catalogue[ContType_Waveform].entries.size();
    const size_t images = m_catalogue[ContType_WaveImage].entries.size();
    if (waveforms != images)
        return m_lastResult = ContRes_BadFileFormat;
    return m_lastResult = ContRes_Success;
}

// Walks through records of 8 bytes, a four-letter id and the chunk's offset in the file. The E and
// D records of a type are separate and may come in any order, as both are gathered in one
// m_catalogue record.
unsigned int ProjectFile::readJSFCubeChunkInformation(unsigned int size)
{
    // Comparing before records is formed ensures that the loop below stays within the bytes at
    // hand.
    if (size > remaining())
    {
        // A catalogue reaching past the end of the file: a container without types.
        (void)seekData(0, 2);
        (void)noteFault(ContRes_Success, HeaderSize, true);
        m_lastResult = ContRes_Success;
        return ContRes_Success;
    }
    // Read where it lies, like the entry chunks: nothing of the file is copied to be parsed.
    const unsigned char* const records = containerBytes() + position();
    (void)seekData(size, 1);
    for (unsigned int inside = 0; inside < size;)
    {
        // Faults are reported at the start of the record, counted from the start of the file.
        const unsigned int at = HeaderSize + inside;
        if (size - inside < 4)
            return noteFault(ContRes_ReadError, at, false);
        const char* const id = reinterpret_cast<const char*>(records + inside);
        inside += 4;
        const _ContType type = getContentType(id);
        // An unknown id is no error: its offset word is skipped and the next record is read, so a
        // container may carry types not listed in kChunkIds.
        if (type == ContType_Void)
        {
            if (size - inside < 4)
                return noteFault(ContRes_SeekError, at, false);
            inside += 4;
            continue;
        }
        if (size - inside < 4)
            return noteFault(ContRes_ReadError, at, false);
        const unsigned int offset = getU32(records + inside);
        inside += 4;
        _DataFileInfo& info = m_catalogue[type];
        // If an id occurs twice, the later offset replaces the earlier one.
        if (id[0] == 'E')
            info.entryChunkOffset = offset;
        else
            info.dataChunkOffset = offset;
    }
    for (auto it = m_catalogue.begin(); it != m_catalogue.end();)
    {
        it->second.rewrite = false;
        // Both chunks are needed to use a type, and offset 0 means that no record named one. A
        // type with an entry chunk at 500 but no data chunk is removed here, before its entries
        // would be read.
        if (it->second.entryChunkOffset == 0 || it->second.dataChunkOffset == 0)
            it = m_catalogue.erase(it);
        else
            ++it;
    }
    return ContRes_Success;
}

// Reads one entry chunk into info.entries. Every item is checked against the chunk and its own
// stated size before its fields are used, and the fault is recorded at the item's place in the
// file.
unsigned int ProjectFile::readJSFCubeEntryInformation(_ContType type, _DataFileInfo& info)
{
    const unsigned int at = info.entryChunkOffset;
    if (!seekData(at, 0))
        return noteFault(ContRes_SeekError, at, true);
    unsigned char id[4];
    if (m_openMode != OpenMode_Read || readBytes(id, 4) != 4)
        return noteFault(ContRes_ReadError, at, true);
    // The id found at the offset must be the one the catalogue promised, or the offset points at
    // something else.
    if (std::memcmp(id, getEntryChunkId(type), 4) != 0)
        return noteFault(ContRes_BadFileFormat, at, false);
    unsigned int chunkSize = 0;
    if (readWord(chunkSize) != 1)
        return noteFault(ContRes_ReadError, at, true);
    if (chunkSize > remaining())
    {
        // An entry chunk reaching past the end of the file: the type keeps no entries.
        (void)seekData(0, 2);
        (void)noteFault(ContRes_Success, at, true);
        m_lastResult = ContRes_Success;
        return ContRes_Success;
    }
    // The chunk is read where it lies: nothing of the file is copied to be parsed.
    project_file::ChunkReader chunk{containerBytes() + position(), chunkSize};
    (void)seekData(chunkSize, 1);
    // Where a part of the chunk lies in the file.
    const auto place = [&](size_t inChunk) { return at + 8 + static_cast<unsigned int>(inChunk); };
    // The count is not used to reserve memory. If it promises more items than the chunk holds, the
    // loop ends with a read error at the first missing item.
    unsigned int count = 0;
    if (!chunk.word(count))
        return noteFault(ContRes_ReadError, at, false);

    // The first entry of each number, for a user content type: a file naming one content twice is damaged.
    const bool numbered = type >= ContType_MultiTemplate && type <= ContType_Remote;
    std::unordered_map<unsigned int, unsigned int> firstOfNumber;
    for (unsigned int i = 0; i < count; ++i)
    {
        // Remembered before the position moves, so that faults found later in the item still point
        // at its tag.
        const unsigned int item = place(chunk.at);
        if (chunk.left() < 4)
            return noteFault(ContRes_ReadError, item, false);
        if (std::memcmp(chunk.bytes + chunk.at, "Entr", 4) != 0)
            return noteFault(ContRes_BadFileFormat, item, false);
        chunk.at += 4;
        unsigned int itemSize = 0;
        if (!chunk.word(itemSize))
            return noteFault(ContRes_ReadError, item, false);
        const size_t itemStart = chunk.at;
        // The 21 fixed bytes are two 16-bit ids, four 32-bit words and the favorite flag.
        if (chunk.left() < 21)
            return noteFault(ContRes_ReadError, item, false);
        // The item must hold its fixed fields and two names, and end inside its chunk.
        if (itemSize < 23 || itemSize > chunk.left())
            return noteFault(ContRes_BadFileFormat, item, false);
        // From here on itemEnd bounds the texts, so a name without its NUL cannot run on into the
        // next item.
        const size_t itemEnd = itemStart + itemSize;

        EntryElement entry;
        unsigned int fields[4];
        const unsigned char* const fixed = chunk.bytes + itemStart;
        entry.uid = static_cast<unsigned short>(fixed[0] << 8 | fixed[1]);
        entry.gid = static_cast<unsigned short>(fixed[2] << 8 | fixed[3]);
        // The second word is read but not kept; writeJSFCubeEntryChunk puts 0 there.
        for (unsigned int f = 0; f < 4; ++f)
            fields[f] = getU32(fixed + 4 + 4 * f);
        entry.dataSize = fields[0];
        // The file stores the offset from the start of the data chunk, while entries hold it from
        // the start of the file. With the data chunk at 5000, a stored 12 becomes 5012, the first
        // item after the chunk head.
        entry.dataOffset = fields[2] + info.dataChunkOffset;
        entry.number = fields[3];
        entry.favoriteFlag = fixed[20];

        size_t pos = itemStart + 21;
        if (!takeText(chunk.bytes, itemEnd, pos, entry.name) ||
            !takeText(chunk.bytes, itemEnd, pos, entry.fileName))
            return noteFault(ContRes_BadFileFormat, item, false);
        std::size_t named = 0;
        // Whatever is left of the item after the two names is a run of related file names. Empty
        // ones are skipped and do not count.
        while (pos < itemEnd)
        {
            std::string related;
            if (!takeText(chunk.bytes, itemEnd, pos, related))
                return noteFault(ContRes_BadFileFormat, item, false);
            if (related.empty())
                continue;
            // Past the bound the names are only counted, for the refusal to say how many there are.
            if (++named <= RelatedFiles_Max)
                entry.relatedFiles.push_back(std::move(related));
        }
        if (named > RelatedFiles_Max)
            return noteFault(ContRes_BadFileFormat, item, false, named);
        // The texts end exactly at itemEnd here, since takeText cannot pass it and the loop runs
        // until it is reached.
        chunk.at = itemEnd;

        // The special numbers name no content of their own (a bank, every voice, none): a voice entry under
        // one is no more a content apart than a repeated number is, and the second such entry is refused as
        // one. "Unused" asks for a free place for each entry, and a temporary voice has no place at all.
        const bool special = entry.number >= ContentNumber_Bank4 && entry.number != ContentNumber_Unused;
        if (numbered && entry.number != ContentNumber_Temporary &&
            (entry.number < ContentNumber_Bank4 || (special && type == ContType_Voice)))
        {
            // Stores the file position of the first entry with this number. For number 7 at
            // positions 500 and 560, the fault gets offset 560 and repeatedEntry 500, so that both
            // places can be named.
            const auto [first, fresh] = firstOfNumber.try_emplace(entry.number, item);
            if (!fresh)
            {
                if (!m_readFault.found)
                {
                    m_readFault = {true, false, item, 0};
                    m_readFault.repeatedEntry = first->second;
                    m_readFault.number = entry.number;
                }
                return ContRes_BadFileFormat;
            }
        }
        const bool bankVoice = type == ContType_Voice && VoiceNumber::isBankVoice(entry.number);
        // The reference picks one of two member counters that run on over all entries and types of
        // the container. The bound thus applies to the file as a whole, with voices for which
        // isBankVoice holds counted apart from everything else.
        std::size_t& together = bankVoice ? m_bankVoiceRelatedFiles : m_otherRelatedFiles;
        together += named;
        if (together > (bankVoice ? RelatedFilesOfBankVoices_Max : RelatedFilesOfOtherEntries_Max))
        {
            if (!m_readFault.found)
            {
                m_readFault = {true, false, item, 0};
                m_readFault.relatedFilesInFile = together;
                m_readFault.ofBankVoices = bankVoice;
            }
            return ContRes_BadFileFormat;
        }

        if (type == ContType_WaveImage)
        {
            // This moves the file's read position, which does no harm to the loop: the chunk is
            // parsed through its own pointer and position.
            const unsigned int result = readJSFCubeWaveImageSize(entry);
            if (result != ContRes_Success)
                return result;
        }
        info.entries.push_back(std::move(entry));
    }
    return ContRes_Success;
}

// Collects the sizes of the images in a data item without loading them. The item starts with a
// count, and each image follows as a size word and its bytes. Wave ids and addresses stay void;
// extractWave later uses whatever ids the caller's entry holds.
unsigned int ProjectFile::readJSFCubeWaveImageSize(EntryElement& entry)
{
    unsigned int result = seekToData(entry);
    if (result != ContRes_Success)
        return result;
    // seekToData has left the position at the first payload byte and checked that dataSize bytes
    // remain, so this sum marks the end of the item.
    const unsigned int dataEnd = position() + entry.dataSize;
    unsigned int count = 0;
    if (readWord(count) != 1)
        return ContRes_ReadError;
    entry.waveInfos.clear();
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int size = 0;
        if (readWord(size) != 1)
            return ContRes_ReadError;
        // Each image lies inside the entry's data item.
        if (size > dataEnd - std::min(dataEnd, position()))
            return ContRes_BadFileFormat;
        // Jumps over the image bytes to the next size word.
        if (!seekData(size, 1))
            return ContRes_SeekError;
        entry.waveInfos.push_back({size, WaveId_Void, WaveAddress_Void});
    }
    return ContRes_Success;
}

// Moves to the payload of an entry's data item after checking the 8 bytes before it. The reading
// methods call it first and then read straight on, so they depend on the position it leaves.
unsigned int ProjectFile::seekToData(const EntryElement& entry)
{
    const unsigned int at = entry.dataOffset;
    if (!hasContainer() || !seekData(at, 0))
        return m_lastResult = noteFault(ContRes_SeekError, at, true);
    unsigned char tag[4];
    unsigned int size = 0;
    if (m_openMode != OpenMode_Read || readBytes(tag, 4) != 4 || readWord(size) != 1)
        return m_lastResult = noteFault(ContRes_ReadError, at, true);
    // The size is stored both in the entry and in front of the data. If the two differ, the offset
    // or one of the chunks is wrong, and nothing is read.
    if (std::memcmp(tag, "Data", 4) != 0 || size != entry.dataSize)
        return m_lastResult = noteFault(ContRes_BadFileFormat, at, false);
    if (size > remaining())
        return m_lastResult = noteFault(ContRes_BadFileFormat, at, true);
    return m_lastResult = ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Unpacking

unsigned int ProjectFile::loadContentData(_ContType type, std::vector<EntryElement>& entries)
{
    // Stops at the first failure; files written for earlier entries stay where they are.
    for (EntryElement& entry : entries)
    {
        const unsigned int result = extractDataFile(type, entry);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

unsigned int ProjectFile::loadPerformanceData(std::vector<EntryElement>& entries)
{
    for (EntryElement& entry : entries)
    {
        const unsigned int result = extractPerformance(entry);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

// waveformNumbers is handed to exchangeWaveformNumber for each voice, which adapts the voice data
// before it becomes a file.
unsigned int ProjectFile::loadVoiceData(std::vector<EntryElement>& entries,
                                        const std::map<unsigned int, unsigned int>& waveformNumbers)
{
    for (EntryElement& entry : entries)
    {
        const unsigned int result = extractVoice(entry, waveformNumbers);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

unsigned int ProjectFile::loadWaveData(std::vector<EntryElement>& waveforms,
                                       std::vector<EntryElement>& waveImages)
{
    if (waveforms.empty())
        return ContRes_Success;
    if (waveforms.size() != waveImages.size())
        return ContRes_BadFileFormat;
    // Waveform i belongs to image entry i. Both lists must therefore be fetched in the same order
    // and with the same selection, as the size check above cannot notice a swap.
    for (size_t i = 0; i < waveforms.size(); ++i)
    {
        const unsigned int result = extractWave(waveforms[i], waveImages[i]);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

// Common first half of the extract methods. Success with data still null means that the entry has
// no bytes: the server has been told about it, and no file is to be written. Callers have to test
// both the result and data.
unsigned int ProjectFile::readEntryData(_ContType type, EntryElement& entry, std::unique_ptr<Data>& data)
{
    if (!m_server)
        return ContRes_InvalidParameter;
    const unsigned int result = seekToData(entry);
    if (result != ContRes_Success)
        return result;
    if (entry.dataSize == 0)
        return m_server->setEntryInformation(type, entry);
    data.reset(makeData<Data>(entry.dataSize, 0, 1));
    return data ? ContRes_Success : m_lastResult;
}

unsigned int ProjectFile::extractDataFile(_ContType type, EntryElement& entry)
{
    std::unique_ptr<Data> data;
    const unsigned int result = readEntryData(type, entry, data);
    if (result != ContRes_Success || !data)
        return result;
    return makeDataFile(type, entry, *data);
}

unsigned int ProjectFile::extractPerformance(EntryElement& entry)
{
    std::unique_ptr<Data> data;
    const unsigned int result = readEntryData(ContType_Performance, entry, data);
    if (result != ContRes_Success || !data)
        return result;
    // Once one performance has been found to use a user voice the answer is settled, and the
    // remaining ones are not examined.
    if (!userVoiceFound)
        userVoiceFound = m_server->isUserVoiceInPerformance(*data);
    data->seekPayload(0);
    return makeDataFile(ContType_Performance, entry, *data);
}

unsigned int ProjectFile::extractVoice(EntryElement& entry,
                                       const std::map<unsigned int, unsigned int>& waveformNumbers)
{
    std::unique_ptr<Data> data;
    unsigned int result = readEntryData(ContType_Voice, entry, data);
    if (result != ContRes_Success || !data)
        return result;
    // The changes to the voice are made in memory before makeDataFile, so the file receives the
    // exchanged numbers. A failed exchange ends here without writing a file.
    result = m_server->exchangeWaveformNumber(*data, waveformNumbers);
    if (result != ContRes_Success)
        return result;
    (void)setSampleVoiceName(entry, *data);
    return makeDataFile(ContType_Voice, entry, *data);
}

// Sends the images to the server first and writes the waveform file last. If an image fails to
// arrive, no waveform file is created that would refer to it.
unsigned int ProjectFile::extractWave(EntryElement& waveform, const EntryElement& waveImage)
{
    if (!m_server)
        return ContRes_InvalidParameter;
    unsigned int result = seekToData(waveImage);
    if (result != ContRes_Success)
        return result;
    unsigned int count = 0;
    if (readWord(count) != 1)
        return ContRes_ReadError;
    // Guards the index below: waveInfos[i] is read for each image counted in the container.
    if (count != waveImage.waveInfos.size())
        return ContRes_BadFileFormat;
    std::vector<unsigned char> piece(kPiece);
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int size = 0;
        if (readWord(size) != 1)
            return ContRes_ReadError;
        for (unsigned int offset = 0; offset < size;)
        {
            const unsigned int length = std::min(kPiece, size - offset);
            if (readBytes(piece.data(), length) != length)
                return ContRes_ReadError;
            // offset is the position within this image, so it starts at 0 again for the next one,
            // while the file position simply runs on.
            result =
                m_server->sendWaveImageToMemory(piece.data(), length, waveImage.waveInfos[i].waveId, offset);
            if (result != ContRes_Success)
                return result;
            offset += length;
        }
    }

    // The waveform lies in a different data chunk from its images, so the position has to be set
    // anew.
    result = seekToData(waveform);
    if (result != ContRes_Success)
        return result;
    std::unique_ptr<WaveformData> data(makeData<WaveformData>(waveform.dataSize, 0, 1));
    if (!data)
        return m_lastResult;
    if (data->checkFormat() != ContRes_Success)
        return ContRes_BadFileFormat;
    // Enters the wave infos of the images into the keybank data, which is why this must come
    // before the file is written.
    result = m_server->setWaveInfoToKeybank(*data, waveImage.waveInfos);
    if (result != ContRes_Success)
        return result;
    return makeDataFile(ContType_Waveform, waveform, *data);
}

// Common last half of the extract methods: registers the entry with the server, then writes the
// payload under the entry's file name in the type's work directory. An existing registration is
// not taken back here when writing fails.
unsigned int ProjectFile::makeDataFile(_ContType type, EntryElement& entry, const Data& data) const
{
    if (!m_server)
        return ContRes_InvalidParameter;
    unsigned int result = m_server->setEntryInformation(type, entry);
    if (result != ContRes_Success)
        return result;
    // Tested just before the name is joined to the directory, so a name from the container cannot
    // lead to another directory.
    if (!isPlainFileName(entry.fileName))
        return ContRes_IllegalFileName;
    std::string path;
    m_server->getWorkDirectory(path, type);
    path += entry.fileName;
    DataFile file(path.c_str());
    const unsigned int size = data.payloadSize();
    if (file.fwrite(data.payloadBytes(), size) != size)
        return file.getLastResult();
    return ContRes_Success;
}

// Gives a voice the name belonging to its waveform. ContRes_DoNothing means that the voice is
// outside the number range or that none of its related files is a known waveform; extractVoice
// ignores the result, so such a voice keeps its name.
unsigned int ProjectFile::setSampleVoiceName(EntryElement& entry, Data& voice) const
{
    // The mask leaves two 7-bit parts of the number free, in bits 0 to 6 and 8 to 14. Thus
    // 0x3F8105 is accepted, while 0x3F8085 is not, because bit 7 is set.
    if ((entry.number & ~0x7F7Fu) != 0x3F8000u || !m_server)
        return ContRes_DoNothing;
    unsigned int waveformNumber = ContentNumber_Void;
    // The first related file that the server knows as a waveform decides; the rest are not looked
    // at.
    for (const std::string& related : entry.relatedFiles)
    {
        waveformNumber = m_server->getContentNumberFromFilename(ContType_Waveform, related.c_str());
        if (waveformNumber != ContentNumber_Void)
            break;
    }
    if (waveformNumber == ContentNumber_Void)
        return ContRes_DoNothing;
    m_server->getSampleVoiceName(entry.name, waveformNumber);
    // The voice data gets the part after the last colon: "A:B:Pad" gives "Pad". Without a colon
    // the data is left as it is.
    const size_t colon = entry.name.rfind(':');
    if (colon != std::string::npos)
        (void)m_server->exchangeVoiceName(voice, entry.name.substr(colon + 1));
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Packing

std::string ProjectFile::workDirectory(_ContType type) const
{
    std::string path;
    if (m_server)
        m_server->getWorkDirectory(path, type);
    return path;
}

// Replaces the catalogue's entries of one type; the bytes themselves are read from the work files
// only when the container is written. Those files must therefore stay in place and keep their size
// until then.
unsigned int ProjectFile::saveContentData(_ContType type, const std::vector<_ContentInfo>& contents)
{
    if (m_openMode == OpenMode_Read)
        return ContRes_PermissionDenied;
    // Set before the empty check, because removing a type also changes what has to be written.
    m_writeOnDestroy = true;
    if (contents.empty())
    {
        m_catalogue.erase(type);
        return ContRes_Success;
    }
    _DataFileInfo& info = m_catalogue[type];
    // Marks the chunks as built from work files. Offsets from an earlier state no longer apply and
    // are cleared.
    info.rewrite = true;
    info.entryChunkOffset = 0;
    info.dataChunkOffset = 0;
    info.entries.clear();
    const std::string directory = workDirectory(type);
    for (size_t index = 0; index < contents.size(); ++index)
    {
        const _ContentInfo& content = contents[index];
        EntryElement entry;
        entry.name = content.contentName;
        entry.number = content.contentNumber;
        entry.favoriteFlag = static_cast<unsigned char>(content.favoriteFlag & 0xFF);
        entry.fileName = content.fileName;
        entry.relatedFiles = content.relatedFiles;
        const std::string path = directory + content.fileName;
        // A content whose information cannot be had is left out, and the call still succeeds. For
        // wave images index selects the waveform entry at the same position, so ContType_Waveform
        // has to be saved before ContType_WaveImage.
        if (setEntryInformation(type, path.c_str(), entry, static_cast<unsigned int>(index)) ==
            ContRes_Success)
            info.entries.push_back(std::move(entry));
    }
    // A type without entries is dropped, so that no empty chunks are written for it.
    if (info.entries.empty())
        m_catalogue.erase(type);
    return ContRes_Success;
}

unsigned int ProjectFile::setEntryInformation(_ContType type, const char* path, EntryElement& entry,
                                              unsigned int index)
{
    // The process's ids do not change while it saves; asking the system once is enough.
    static const unsigned short uid = static_cast<unsigned short>(::getuid() & 0xFFFF);
    static const unsigned short gid = static_cast<unsigned short>(::getgid() & 0xFFFF);
    entry.uid = uid;
    entry.gid = gid;
    if (type == ContType_WaveImage)
    {
        // A size of 4 is the count word alone. It stands for a failed lookup as well as for a
        // waveform without images, and both are treated as not found.
        entry.dataSize = getWaveImageDataChunkSize(index, entry.waveInfos);
        return entry.dataSize == 4 ? ContRes_FileNotFound : ContRes_Success;
    }
    entry.dataSize = 0;
    if (entry.fileName.empty())
        return ContRes_Success;
    struct stat status
    {
    };
    // The size must fit the 32-bit size word of the container, and only a regular file has a size
    // that means its content.
    if (path && FileLayer::standard().statFile(path, &status, true) == ContRes_Success &&
        S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) <= 0xFFFFFFFFull)
    {
        entry.dataSize = static_cast<unsigned int>(status.st_size);
        return ContRes_Success;
    }
    // These types may be listed without a data file. Their entry keeps dataSize 0, and the data
    // chunk then holds just the 8-byte item head for it.
    switch (type)
    {
    case ContType_MultiTemplate:
    case ContType_Performance:
    case ContType_Voice:
    case ContType_Pattern:
    case ContType_Song:
        return ContRes_Success;
    default:
        return ContRes_FileNotFound;
    }
}

// Works out the size of an image data item from the waveform's keybank, without fetching the
// images. It returns 4 and leaves the list untouched whenever the waveform or its infos cannot be
// had.
unsigned int ProjectFile::getWaveImageDataChunkSize(unsigned int index, std::vector<_WaveInfo>& images)
{
    auto it = m_catalogue.find(ContType_Waveform);
    if (it == m_catalogue.end() || index >= it->second.entries.size() || !m_server)
        return 4;
    const std::string path = workDirectory(ContType_Waveform) + it->second.entries[index].fileName;
    WaveformFile file(path.c_str(), OpenMode_Read);
    const unsigned long long length = file.length();
    // Leaves room for Data's own header, so that header and payload together still fit in 32 bits.
    if (!file.isOpen() || length > 0xFFFFFFFFull - Data::HeaderSize)
        return 4;
    std::unique_ptr<WaveformData> data(file.makeData<WaveformData>(static_cast<unsigned int>(length), 0, 0));
    if (!data || data->checkFormat() != ContRes_Success)
        return 4;
    std::vector<_WaveInfo> found;
    if (m_server->getWaveInfoFromKeybank(*data, found) != ContRes_Success)
        return 4;
    // One count word, then a size word and the bytes of each image, as writeJSFCubeDataChunk
    // writes them: images of 100 and 50 bytes give 4 + 104 + 54 = 162.
    unsigned long long size = 4;
    for (const _WaveInfo& image : found)
        size += 4ull + image.size;
    if (size > 0xFFFFFFFFull)
        return 4;
    // Handed over only after the last check, so that size and list belong together.
    images = std::move(found);
    return static_cast<unsigned int>(size);
}

// ---------------------------------------------------------------------------------------------
// Writing

bool ProjectFile::isCancelled() const
{
    return m_server && m_server->getCancelFlag(m_requestId);
}

void ProjectFile::sendProgress(unsigned int progress, unsigned int result) const
{
    // A container nobody asked for progress reports to nobody.
    if (m_server && m_clientPortIndex != ClientPortIndex_None)
        m_server->sendSaveProgress(m_clientPortIndex, m_requestId, progress, result, true);
}

// Writes the container once and keeps the outcome in m_writeResult. A cancelled write can also
// return ContRes_Success, so m_writeCancelled has to be read along with the result.
unsigned int ProjectFile::writeContainer()
{
    // Cleared before writing, so the destructor does not try again after a failure. A later
    // saveContentData sets it once more.
    m_writeOnDestroy = false;
    m_writeCancelled = false;
    if (!m_data || m_openMode == OpenMode_Read)
        return m_writeResult = ContRes_InvalidParameter;
    m_writeResult = writeJSFCubeFile();
    return m_writeResult;
}

// Writes the parts strictly one after another, because the catalogue already states where each
// chunk will lie. Between the parts it reports progress and checks for a cancel.
unsigned int ProjectFile::writeJSFCubeFile()
{
    // Splits 1000 into one step per type plus six for the fixed parts. Four types give steps of
    // 100: 200 to 500 for the parts before the data, then 600 to 900 for the data chunks.
    const unsigned int step = 1000 / (static_cast<unsigned int>(m_catalogue.size()) + 6);
    unsigned int result = ContRes_Success;
    bool cancelled = false;

    // Captures by reference, so it reports the values that cancelled and result have when it is
    // called. A cancel takes precedence in the progress value, while the returned result stays as
    // it is.
    auto stop = [&]()
    {
        m_writeCancelled = cancelled;
        sendProgress(cancelled ? ProgressValue_CancelEnd : ProgressValue_ErrorEnd, result);
        return result;
    };

    sendProgress(2 * step, ContRes_Success);
    if (isCancelled())
    {
        m_writeCancelled = true;
        sendProgress(ProgressValue_CancelEnd, ContRes_Success);
        return ContRes_Success;
    }

    // Bytes 0 to 35 are zeroed for the fields and the rest of the header stays 0xFF. The zeros
    // also supply the NUL after the magic, which is copied without its own but compared with it on
    // reading.
    std::vector<unsigned char> header(HeaderSize, 0xFF);
    std::memset(header.data(), 0, 36);
    std::memcpy(header.data(), Magic, sizeof Magic - 1);
    std::memcpy(header.data() + 16, CurrentVersion, sizeof CurrentVersion - 1);
    // Each type takes two records of 8 bytes, one for each of its chunks: three types make 48.
    const unsigned int catalogueSize = 16 * static_cast<unsigned int>(m_catalogue.size());
    header[32] = static_cast<unsigned char>(catalogueSize >> 24);
    header[33] = static_cast<unsigned char>(catalogueSize >> 16);
    header[34] = static_cast<unsigned char>(catalogueSize >> 8);
    header[35] = static_cast<unsigned char>(catalogueSize);
    if (m_data->write(header.data(), HeaderSize) != HeaderSize)
    {
        result = m_lastResult = ContRes_WriteError;
        return stop();
    }

    // The assignment inside the condition is intended: stop reads cancelled to choose between a
    // cancel and an error report.
    if ((cancelled = isCancelled()))
        return stop();
    sendProgress(3 * step, ContRes_Success);
    result = writeJSFCubeChunkInformation();
    if (result != ContRes_Success)
        return stop();

    if ((cancelled = isCancelled()))
        return stop();
    sendProgress(4 * step, ContRes_Success);
    // All entry chunks come before the first data chunk. This loop, the one below and the two in
    // writeJSFCubeChunkInformation go through m_catalogue in the same order, and the offsets hold
    // only as long as they do.
    for (auto& [type, info] : m_catalogue)
    {
        result = info.rewrite ? writeJSFCubeEntryChunk(type, info.entries)
                              : copyJSFCubeChunk(info.entryChunkOffset);
        if (result != ContRes_Success)
            return stop();
        if ((cancelled = isCancelled()))
            return stop();
    }

    unsigned int progress = 5 * step;
    sendProgress(progress, ContRes_Success);
    for (auto& [type, info] : m_catalogue)
    {
        result = info.rewrite ? writeJSFCubeDataChunk(type, info.entries, cancelled)
                              : copyJSFCubeChunk(info.dataChunkOffset);
        // A cancel inside the data chunk comes back as ContRes_Success with the flag set, so both
        // are tested.
        if (result != ContRes_Success || cancelled)
            return stop();
        progress += step;
        sendProgress(progress, ContRes_Success);
    }
    sendProgress(ProgressValue_End, ContRes_Success);
    return ContRes_Success;
}

unsigned int ProjectFile::writeJSFCubeChunkInformation()
{
    std::vector<unsigned char> records;
    records.reserve(16 * m_catalogue.size());
    // Position of the first chunk, right behind the header and the catalogue. Each record takes
    // the current value, which then moves on by the size of that chunk: with an entry chunk of 57
    // bytes, the next chunk starts 57 later.
    unsigned long long running = HeaderSize + 16ull * m_catalogue.size();
    for (const auto& [type, info] : m_catalogue)
    {
        records.insert(records.end(), getEntryChunkId(type), getEntryChunkId(type) + 4);
        putU32(records, static_cast<unsigned int>(running));
        running += getJSFCubeEntryChunkSize(info.entries);
    }
    for (const auto& [type, info] : m_catalogue)
    {
        records.insert(records.end(), getDataChunkId(type), getDataChunkId(type) + 4);
        putU32(records, static_cast<unsigned int>(running));
        running += getJSFCubeDataChunkSize(info.entries);
    }
    if (running > 0xFFFFFFFFull)
        return m_lastResult = ContRes_WriteError;
    // An empty catalogue has nothing to write, and its container ends after the header.
    if (!records.empty() &&
        m_data->write(records.data(), static_cast<unsigned int>(records.size())) != records.size())
        return m_lastResult = ContRes_WriteError;
    return ContRes_Success;
}

// Builds the whole chunk in memory and writes it at once, in the layout that
// readJSFCubeEntryInformation takes apart.
unsigned int ProjectFile::writeJSFCubeEntryChunk(_ContType type, const std::vector<EntryElement>& entries)
{
    std::vector<unsigned char> chunk;
    const unsigned int size = getJSFCubeEntryChunkSize(entries);
    chunk.reserve(size);
    chunk.insert(chunk.end(), getEntryChunkId(type), getEntryChunkId(type) + 4);
    // The size word counts what follows it, so the id and the word itself are taken off: a chunk
    // of 57 bytes states 49.
    putU32(chunk, size - 8);
    putU32(chunk, static_cast<unsigned int>(entries.size()));
    // Offsets count from the start of the data chunk, whose head takes 12 bytes. With entries of
    // 100 and 20 bytes, the first lies at 12 and the second at 12 + 8 + 100 = 120.
    unsigned int dataOffset = 12;
    for (const EntryElement& entry : entries)
    {
        chunk.insert(chunk.end(), {'E', 'n', 't', 'r'});
        // Here the 8 bytes of tag and size are left out, hence 23 instead of the 31 in
        // getJSFCubeEntryChunkSize.
        unsigned long long itemSize = 23 + textLength(entry.name) + textLength(entry.fileName);
        for (const std::string& related : entry.relatedFiles)
            itemSize += textLength(related) + 1;
        putU32(chunk, static_cast<unsigned int>(itemSize));
        putU16(chunk, entry.uid);
        putU16(chunk, entry.gid);
        putU32(chunk, entry.dataSize);
        putU32(chunk, 0);
        putU32(chunk, dataOffset);
        putU32(chunk, entry.number);
        chunk.push_back(entry.favoriteFlag);
        putText(chunk, entry.name);
        putText(chunk, entry.fileName);
        for (const std::string& related : entry.relatedFiles)
            putText(chunk, related);
        dataOffset += 8 + entry.dataSize;
    }
    if (m_data->write(chunk.data(), static_cast<unsigned int>(chunk.size())) != chunk.size())
        return m_lastResult = ContRes_WriteError;
    return ContRes_Success;
}

// Writes the chunk head and then each entry's data item. The sizes were fixed by saveContentData
// and already stand in the entry chunk, so each item must come out exactly as long as
// entry.dataSize says.
unsigned int ProjectFile::writeJSFCubeDataChunk(_ContType type, std::vector<EntryElement>& entries,
                                                bool& cancelled)
{
    std::vector<unsigned char> head;
    head.insert(head.end(), getDataChunkId(type), getDataChunkId(type) + 4);
    putU32(head, getJSFCubeDataChunkSize(entries) - 8);
    putU32(head, static_cast<unsigned int>(entries.size()));
    if (m_data->write(head.data(), 12) != 12)
        return m_lastResult = ContRes_WriteError;
    const std::string directory = workDirectory(type);
    std::vector<unsigned char> piece(kPiece);

    for (EntryElement& entry : entries)
    {
        // A cancel is noticed between entries, not within one, so a large item is finished first.
        if ((cancelled = isCancelled()))
            return ContRes_Success;
        std::vector<unsigned char> item{'D', 'a', 't', 'a'};
        putU32(item, entry.dataSize);
        if (m_data->write(item.data(), 8) != 8)
            return m_lastResult = ContRes_WriteError;

        if (isModelDataType(type))
        {
            const unsigned int before = m_data->payloadOffset();
            if (writeModelDataChunk(type, entry) != ContRes_Success ||
                m_data->payloadOffset() - before != entry.dataSize)
                return m_lastResult = ContRes_WriteError;
        }
        else if (type == ContType_WaveImage)
        {
            std::vector<unsigned char> words;
            putU32(words, static_cast<unsigned int>(entry.waveInfos.size()));
            if (m_data->write(words.data(), 4) != 4)
                return m_lastResult = ContRes_WriteError;
            for (const _WaveInfo& image : entry.waveInfos)
            {
                words.clear();
                putU32(words, image.size);
                if (m_data->write(words.data(), 4) != 4)
                    return m_lastResult = ContRes_WriteError;
                for (unsigned int offset = 0; offset < image.size;)
                {
                    // The last piece is shorter, so image.size bytes are written in all, matching
                    // the size word before them.
                    const unsigned int length = std::min(kPiece, image.size - offset);
                    const unsigned int result =
                        m_server
                            ? m_server->receiveWaveImageFromMemory(piece.data(), length, image.waveId, offset)
                            : ContRes_DoNothing;
                    if (result != ContRes_Success)
                        return result;
                    if (m_data->write(piece.data(), length) != length)
                        return m_lastResult = ContRes_WriteError;
                    offset += length;
                }
            }
        }
        else if (entry.dataSize > 0)
        {
            if (const unsigned int written = writeContentDataChunk(type, directory, entry);
                written != ContRes_Success)
                return written;
        }
    }
    return ContRes_Success;
}

// Loads the entry's work file into memory. A null return comes with the reason in result:
// ContRes_InvalidParameter if the file cannot be opened or reports that code itself, otherwise
// ContRes_BadFileFormat.
std::unique_ptr<Data> ProjectFile::readContentFile(const std::string& directory, const EntryElement& entry,
                                                   unsigned int& result)
{
    const std::string path = directory + entry.fileName;
    DataFile file(path.c_str(), OpenMode_Read);
    if (!file.isOpen())
    {
        result = ContRes_InvalidParameter;
        return nullptr;
    }
    std::unique_ptr<Data> bytes(file.makeData<Data>(entry.dataSize, 0, 0));
    result = bytes                                              ? ContRes_Success
             : file.getLastResult() == ContRes_InvalidParameter ? ContRes_InvalidParameter
                                                                : ContRes_BadFileFormat;
    return bytes;
}

unsigned int ProjectFile::writeContentDataChunk(_ContType, const std::string& directory, EntryElement& entry)
{
    unsigned int result = ContRes_Success;
    const std::unique_ptr<Data> bytes = readContentFile(directory, entry, result);
    if (!bytes)
        return result;
    // Exactly dataSize bytes go out, because the offsets of the items behind this one were
    // computed from that number.
    if (m_data->write(bytes->payloadBytes(), entry.dataSize) != entry.dataSize)
        return m_lastResult = ContRes_WriteError;
    return ContRes_Success;
}

unsigned int ProjectFile::copyJSFCubeChunk(unsigned int offset)
{
    if (!seekData(offset, 0))
        return m_lastResult = ContRes_SeekError;
    // One record and one mode: the source cannot be read while the container is being written.
    return m_lastResult = (m_openMode == OpenMode_Read ? ContRes_WriteError : ContRes_ReadError);
}

unsigned int ProjectFile::extractModelData(_ContType, EntryElement&)
{
    return ContRes_UnknownError;
}

unsigned int ProjectFile::writeModelDataChunk(_ContType, EntryElement&)
{
    return ContRes_WriteError;
}

} // namespace ContSrv
