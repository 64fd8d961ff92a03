/*
 * Reads an older-family container held in memory and turns its contents into this product's data
 * files. Construction does the whole listing: the header picks the model, the chunk catalogue
 * gives an entry and a data chunk per content type, the entry records of every type are read, and
 * then each type's data chunk completes its entries with offsets, category prefixes and related
 * files. The order matters, because voices and sample voices look up waveform entries that must
 * already be listed. The extract methods later take one such entry, copy or assemble its source
 * bytes, pass them through the station server's converter for the model and write the result as a
 * data file. m_catalogue is the state both halves share; m_lastResult carries the reason when a
 * source record could not be made.
 */
#include "station/BrindleProjectFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "contsrv/FileLayer.h"
#include "contsrv/Server.h"
#include "convert/ContentConverter.h"
#include "station/BrindleWaveformFile.h"
#include "station/StationTypes.h"

namespace ContSrv
{

namespace brindle_project_file
{

// A mode in which the base container reads nothing; the reader sets its own mode afterwards.
constexpr unsigned int kModeReadNothing = 0xFFFFFFFF;

// The position in this list becomes modelType, which later selects the converter and the size of
// the system data, so the order must agree with the ModelType_ constants. Each code is compared
// over five bytes, leading blanks included.
constexpr const char* kModelCodes[] = {"R4418", "R5527", " 6C31", " 6C90"};

// Type ids of the older family's chunks, by content type.
struct TypeId
{
    // The three letters in id are compared with the letters after the 'E' or 'D' of a chunk id;
    // entry and data hold the same id with its leading letter, as it stands at the head of the
    // chunk.
    _ContType type;
    const char* id;
    const char* entry;
    const char* data;
};

// A type without a row is skipped when the catalogue is read. A new row is enough to have a type
// listed by readJSFCubeDataInformation, the default case in readJSFCubeFile, unless its data chunk
// is laid out differently.
constexpr TypeId kTypeIds[] = {
    {ContType_MultiTemplate, "MLT", "EMLT", "DMLT"},
    {ContType_Master, "MST", "EMST", "DMST"},
    {ContType_Performance, "PFM", "EPFM", "DPFM"},
    {ContType_Voice, "NVC", "ENVC", "DNVC"},
    {ContType_Waveform, "WFM", "EWFM", "DWFM"},
    {ContType_Arpeggio, "ARP", "EARP", "DARP"},
    {ContType_Pattern, "PTN", "EPTN", "DPTN"},
    {ContType_Song, "SNG", "ESNG", "DSNG"},
    {ContType_System, "SYS", "ESYS", "DSYS"},
    {ContType_SongChain, "SCH", "ESCH", "DSCH"},
    {ContType_SeqChain, "SQC", "ESQC", "DSQC"},
    {ContType_PatternChain, "PCH", "EPCH", "DPCH"},
    {ContType_PatternMulti, "PMT", "EPMT", "DPMT"},
    {ContType_SongMulti, "SMT", "ESMT", "DSMT"},
    {ContType_DrumVoice, "DVC", "EDVC", "DDVC"},
    {ContType_MixingVoice, "MXV", "EMXV", "DMXV"},
    {ContType_PatternSampleVoice, "PPT", "EPPT", "DPPT"},
    {ContType_SongSampleVoice, "PST", "EPST", "DPST"},
};

// The order in which listWithVoiceKinds and getContentNumber go through the other kinds after the
// normal voices.
constexpr _ContType kVoiceKinds[] = {ContType_DrumVoice, ContType_MixingVoice, ContType_PatternSampleVoice,
                                     ContType_SongSampleVoice};

// Arpeggio categories of the older family -> this model's.
constexpr unsigned char valOfCategory[] = {13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 16};

// Entry chunks are a 32-byte head followed by 32-byte entry records. In data chunks read through
// readDataHead, the head is followed by one 32-byte data header per entry, each with its own run
// of 32-byte sub-records behind it.
constexpr unsigned int kEntryRecordSize = 32;
constexpr unsigned int kChunkHeadSize = 32;
constexpr unsigned int kDataHeaderSize = 32;
constexpr unsigned int kSubRecordSize = 32;
// The arpeggio table starts 64 bytes into its data chunk. A slot is five 32-bit addresses, hence
// 20 bytes: four sections and then the header.
constexpr unsigned int kArpeggioSlots = 256;
constexpr unsigned int kArpeggioSlotSize = 20;
constexpr unsigned int kArpeggioTableOffset = 64;
constexpr unsigned int kArpeggioHeaderSize = 53;
constexpr unsigned int kSampleVoiceSlots = 128;
// The multis stored behind the system data: 32 records of 1507 bytes, with the name in ten bytes
// from offset 4 of each record.
constexpr unsigned int kMultiSum = 32;
constexpr unsigned int kMultiSize = 1507;
constexpr unsigned int kMultiNameSize = 10;
constexpr unsigned int kPatternMultiHead = 184;
constexpr unsigned int kOutputCapacity = 992;

// Builds the value byte by byte, so the result does not depend on the host's byte order or on
// alignment: 00 01 00 02 gives 65538.
unsigned int bigEndian32(const unsigned char* b)
{
    return (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | unsigned(b[3]);
}

// A fixed-size text field: up to its first NUL, trailing blanks removed.
std::string fieldText(const unsigned char* bytes, std::size_t n)
{
    // The search is bounded by n because a field that fills its whole width has no NUL. Ten bytes
    // holding "AB", two blanks and a NUL give "AB"; a field of blanks gives an empty string.
    std::size_t length = 0;
    while (length < n && bytes[length] != 0)
        ++length;
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Maps a number stored in the file to this product's content number. The masks keep the position
// inside a bank and the constants put the bank in front, so getVoiceType can later tell the kind
// of voice from the number alone.
unsigned int contentNumberOf(_ContType type, unsigned int raw)
{
    switch (type)
    {
    // Two banks follow each other in the result: 0x400003 becomes 3 and 0x410003 becomes 0x83.
    // Smaller numbers stay as they are.
    case ContType_Performance:
        if (raw >= 0x410000)
            return (raw & 0x7F) | 0x80;
        if (raw >= 0x400000)
            return raw & 0x7F;
        return raw;
    // The position is seven bits, the bank follows from the limit 0x90000: 0x90005 becomes
    // 0x3F0905, while 5 becomes 0x3F0805.
    case ContType_Voice:
        return (raw & 0x7F) | (raw < 0x90000 ? 0x3F0800u : 0x3F0900u);
    // Stored waveform numbers count from 0, content numbers from 1. readJSFCubeSampleVoiceTable
    // adds the same 1, and its lookup of waveforms depends on that.
    case ContType_Waveform:
        return raw + 1;
    case ContType_DrumVoice:
        return (raw & 0x7F) | 0x3F2800;
    // Bit 7 is masked out of the stored number and set by the constant, which marks a mixing voice
    // against the sample voices of the same range. For example 0x1000105 gives 0x105 | 0x3FC080 =
    // 0x3FC185.
    case ContType_MixingVoice:
        return (raw & 0x3F7F) | (raw < 0x1000000 ? 0x3F8080u : 0x3FC080u);
    default:
        return raw;
    }
}

// The companion waveform file's name: the '5' of the first ".B5" (or ".b5") becomes '6'.
std::string companionName(const std::string& path)
{
    std::size_t at = path.find(".B5");
    if (at == std::string::npos)
        at = path.find(".b5");
    // Handing the path back unchanged is the sign for "no companion"; readJSFCubeFile compares the
    // two and then opens no waveform file.
    if (at == std::string::npos)
        return path;
    std::string name = path;
    name[at + 2] = '6';
    return name;
}

// A mapped category (main in the low byte, sub in the high byte) as the name's "main*16+sub:" prefix.
void categoryText(unsigned short mapped, std::string& text)
{
    // With main 3 and sub 2, mapped is 0x0203 and the prefix is "50:". Two bytes give at most 255
    // * 16 + 255 = 4335, so the number is always written.
    const unsigned int value = (mapped & 0xFFu) * 16u + (mapped >> 8);
    text.clear();
    if (value < 10000)
        text += std::to_string(value);
    text += ':';
}

} // namespace brindle_project_file
using brindle_project_file::bigEndian32;
using brindle_project_file::categoryText;
using brindle_project_file::companionName;
using brindle_project_file::contentNumberOf;
using brindle_project_file::fieldText;
using brindle_project_file::kArpeggioHeaderSize;
using brindle_project_file::kArpeggioSlots;
using brindle_project_file::kArpeggioSlotSize;
using brindle_project_file::kArpeggioTableOffset;
using brindle_project_file::kChunkHeadSize;
using brindle_project_file::kDataHeaderSize;
using brindle_project_file::kEntryRecordSize;
using brindle_project_file::kModelCodes;
using brindle_project_file::kModeReadNothing;
using brindle_project_file::kMultiNameSize;
using brindle_project_file::kMultiSize;
using brindle_project_file::kMultiSum;
using brindle_project_file::kPatternMultiHead;
using brindle_project_file::kSampleVoiceSlots;
using brindle_project_file::kSubRecordSize;
using brindle_project_file::kTypeIds;
using brindle_project_file::TypeId;
using brindle_project_file::valOfCategory;

// Opens a container from a path. The file is loaded whole and kept in ownedBytes for the life of
// the reader, since extraction copies from it long after construction. The path is also needed to
// find the companion waveform file.
BrindleProjectFile::BrindleProjectFile(const char* path, unsigned int mode, Server* server,
                                       unsigned int requestNumber, unsigned int& result)
    : ProjectFile(static_cast<Data*>(nullptr), kModeReadNothing, server, requestNumber, result),
      station(server)
{
    m_openMode = mode;
    modelType = ModelType_Brindle;
    // The reader has no way to write a container, so write mode is refused before anything is
    // loaded.
    if (mode == OpenMode_Write)
    {
        result = m_lastResult = ContRes_FileNotFound;
        return;
    }
    if (!path || !server)
    {
        result = m_lastResult = ContRes_InvalidParameter;
        return;
    }
    Data* loaded = nullptr;
    result = server->getFileLayer().loadData(path, loaded);
    // Ownership is taken before the result is looked at, so whatever loadData handed over is
    // released on the failure path too.
    ownedBytes.reset(loaded);
    if (result != ContRes_Success)
    {
        m_lastResult = result;
        return;
    }
    m_data = ownedBytes.get();
    result = readJSFCubeFile(path);
}

// Reads a container that is already in memory. The empty path yields no companion file, so a
// container that lists waveforms ends with ContRes_BadFileFormat at the count check in
// readJSFCubeFile. A null server is accepted for listing: file names then stay empty, and convert
// answers ContRes_InvalidParameter.
BrindleProjectFile::BrindleProjectFile(Data* data, unsigned int mode, Server* server,
                                       unsigned int requestNumber, unsigned int& result)
    : ProjectFile(data, kModeReadNothing, server, requestNumber, result), station(server)
{
    m_openMode = mode;
    if (mode == OpenMode_Write)
    {
        result = m_lastResult = ContRes_FileNotFound;
        return;
    }
    if (!data)
    {
        result = m_lastResult = ContRes_InvalidParameter;
        return;
    }
    result = readJSFCubeFile("");
}

BrindleProjectFile::~BrindleProjectFile()
{
    waveformFile.reset();
}

// ---------------------------------------------------------------------------------------------
// Codes

_ContType BrindleProjectFile::getContentType(const char* chunkId)
{
    // Both letters lead to the same type, so "ENVC" and "DNVC" give ContType_Voice. Exactly four
    // bytes are looked at; the id needs no terminating NUL, and in the catalogue it has none, as
    // its offset follows directly.
    if (!chunkId || (chunkId[0] != 'D' && chunkId[0] != 'E'))
        return ContType_Void;
    for (const TypeId& row : kTypeIds)
    {
        if (std::memcmp(chunkId + 1, row.id, 3) == 0)
            return row.type;
    }
    return ContType_Void;
}

// Callers compare four bytes of the answer, so they must pass a type that has a row in kTypeIds.
// The catalogue's keys do while the entry chunks are read, as they come from getContentType.
const char* BrindleProjectFile::getEntryChunkId(_ContType type)
{
    for (const TypeId& row : kTypeIds)
    {
        if (row.type == type)
            return row.entry;
    }
    return "";
}

const char* BrindleProjectFile::getDataChunkId(_ContType type)
{
    for (const TypeId& row : kTypeIds)
    {
        if (row.type == type)
            return row.data;
    }
    return "";
}

// The same main * 16 + sub as the name prefix, without the colon: 3 and 2 give "50".
void BrindleProjectFile::getCategoryCode(unsigned char main, unsigned char sub, std::string& text)
{
    const unsigned int value = main * 16u + sub;
    if (value < 10000)
        text = std::to_string(value);
}

// ---------------------------------------------------------------------------------------------
// Bounded access

unsigned long long BrindleProjectFile::fileSize() const
{
    // Without data the size is 0, so reads of one or more bytes fail in the range check before
    // m_data is used.
    return m_data ? m_data->payloadSize() : 0;
}

// The bounds check every read of the container goes through, apart from the copies in copyBytes
// and makeArpeggioData, which make the same check themselves. Offsets come from the file and may
// have any value.
unsigned int BrindleProjectFile::readAt(unsigned long long offset, unsigned char* to, unsigned int n) const
{
    const unsigned long long size = fileSize();
    if (offset > size)
        return ContRes_SeekError;
    // Subtracting after the first test cannot wrap, whereas offset + n could. With 100 bytes,
    // offset 98 and n 4 leave 2 bytes and give ContRes_ReadError; offset 101 gives
    // ContRes_SeekError.
    if (size - offset < n)
        return ContRes_ReadError;
    std::memcpy(to, m_data->payloadBytes() + offset, n);
    return ContRes_Success;
}

// On failure value keeps what it held, so callers must look at the result first.
unsigned int BrindleProjectFile::readU32At(unsigned long long offset, unsigned int& value) const
{
    unsigned char b[4];
    const unsigned int result = readAt(offset, b, 4);
    if (result == ContRes_Success)
        value = bigEndian32(b);
    return result;
}

// Answers a new Data that the caller owns, or null with the reason in m_lastResult; convert takes
// over the one and reports the other.
Data* BrindleProjectFile::copyBytes(unsigned long long offset, unsigned int size)
{
    const unsigned long long total = fileSize();
    if (offset > total || total - offset < size)
    {
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    auto* data = new Data(OpenMode_Read, size);
    // A payload smaller than asked for means the memory was not had; copying into it would run
    // past its end.
    if (data->payloadSize() < size)
    {
        delete data;
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    if (size)
        std::memcpy(data->payloadBytes(), m_data->payloadBytes() + offset, size);
    // Leaves the position at the start, where the converter begins to read.
    data->seekPayload(0);
    return data;
}

// Without a server there is no naming scheme, so the name stays empty; the result of
// createDataFilename is not looked at, an entry without a file name can still be listed.
std::string BrindleProjectFile::dataFileName(_ContType type, unsigned int number) const
{
    std::string name;
    if (station)
        (void)station->createDataFilename(type, number, name);
    return name;
}

unsigned int BrindleProjectFile::checkChunkId(unsigned long long offset, const char* id) const
{
    unsigned char bytes[4];
    const unsigned int result = readAt(offset, bytes, 4);
    if (result != ContRes_Success)
        return result;
    return std::memcmp(bytes, id, 4) == 0 ? ContRes_Success : ContRes_BadFileFormat;
}

// Reads the header at position and proves that it belongs to the expected entry: entry records and
// data headers run in the same order, and the link id, the first word, is what ties them. A
// mismatch means the walk has lost its place. head.offset counts from the start of the data chunk,
// so callers add dataChunkOffset.
unsigned int BrindleProjectFile::readDataHead(unsigned long long position, unsigned int linkId,
                                              DataHead& head) const
{
    unsigned char bytes[kDataHeaderSize];
    const unsigned int result = readAt(position, bytes, kDataHeaderSize);
    if (result != ContRes_Success)
        return result;
    if (bigEndian32(bytes) != linkId)
        return ContRes_BadFileFormat;
    head.subRecords = bigEndian32(bytes + 4);
    head.offset = bigEndian32(bytes + 8);
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Reading

unsigned int BrindleProjectFile::checkTesselFileHeader(unsigned int& model)
{
    unsigned char code[5];
    unsigned int result = readAt(0, code, 5);
    if (result != ContRes_Success)
        return result;
    bool known = false;
    for (unsigned int i = 0; i < std::size(kModelCodes); ++i)
    {
        if (std::memcmp(code, kModelCodes[i], 5) == 0)
        {
            model = i;
            known = true;
            break;
        }
    }
    if (!known)
        return ContRes_BadFileFormat;
    unsigned char tag[4];
    result = readAt(48, tag, 4);
    if (result != ContRes_Success)
        return result;
    return std::memcmp(tag, "JSFC", 4) == 0 ? ContRes_Success : ContRes_BadFileFormat;
}

// Builds the whole catalogue in three passes: chunk offsets, entry records of all types, data
// chunks of all types. The second pass must be complete before the third, because a voice's
// references and the sample voices' waveforms are looked up in other types' entries. The first
// failure ends the reading.
unsigned int BrindleProjectFile::readJSFCubeFile(const std::string& path)
{
    unsigned int model = modelType;
    unsigned int result = checkTesselFileHeader(model);
    if (result != ContRes_Success)
        return m_lastResult = result;
    modelType = model;

    result = readJSFCubeChunkInformation();
    if (result != ContRes_Success)
        return m_lastResult = result;

    for (auto& [type, info] : m_catalogue)
    {
        result = readJSFCubeEntryInformation(type, info);
        if (result != ContRes_Success)
            return m_lastResult = result;
    }

    // Types may be added on the way (wave images, the system's multis): walk the types that were read.
    std::vector<_ContType> types;
    for (const auto& [type, info] : m_catalogue)
        types.push_back(type);
    for (_ContType type : types)
    {
        _DataFileInfo& info = m_catalogue[type];
        switch (type)
        {
        case ContType_Waveform:
        {
            if (info.entries.empty())
                break;
            // Sample data lies in a second file beside the container. When the path has no ".B5"
            // the name comes back unchanged, and the container would otherwise be opened as its
            // own waveform file.
            const std::string companion = companionName(path);
            if (companion == path)
                break;
            auto file = std::make_unique<BrindleWaveformFile>(companion.c_str(), OpenMode_Read, result);
            if (result != ContRes_Success)
                return m_lastResult = result;
            waveformFile = std::move(file);
            // The wave images begin as a copy of the waveform entries, so both lists have the same
            // length and order; readJSFCubeWaveformInfo relies on equal indexes. The copy enters
            // the catalogue only when it was completed.
            _DataFileInfo copy = info;
            result = readJSFCubeWaveformInfo(info, copy);
            if (result == ContRes_Success)
                m_catalogue[ContType_WaveImage] = std::move(copy);
            break;
        }
        case ContType_Arpeggio:
            result = readJSFCubeArpeggioTable(info);
            break;
        case ContType_System:
        {
            _DataFileInfo multis;
            result = readJSFCubeSystemData(info, multis);
            // Multis of the container's own chunk take precedence; those behind the system data
            // fill in when there is no such chunk.
            if (result == ContRes_Success && !multis.entries.empty() &&
                !m_catalogue.count(ContType_MultiTemplate))
                m_catalogue[ContType_MultiTemplate] = std::move(multis);
            break;
        }
        // The bases keep the two kinds apart: pattern samples are numbered from 0x3FC000, song
        // samples from 0x3F8000, the ranges getVoiceType tests for.
        case ContType_PatternSampleVoice:
            result = readJSFCubeSampleVoiceTable(type, info, 0x3FC000);
            break;
        case ContType_SongSampleVoice:
            result = readJSFCubeSampleVoiceTable(type, info, 0x3F8000);
            break;
        case ContType_WaveImage:
            break;
        default:
            result = readJSFCubeDataInformation(type, info);
            break;
        }
        if (result != ContRes_Success)
            return m_lastResult = result;
    }

    // Looking the types up this way creates empty records where there were none, so a container
    // without waveforms passes with 0 and 0. Waveforms whose images could not be listed, as
    // without a companion file, make the container invalid.
    const std::size_t waveforms = m_catalogue[ContType_Waveform].entries.size();
    const std::size_t images = m_catalogue[ContType_WaveImage].entries.size();
    if (waveforms != images)
        return m_lastResult = ContRes_BadFileFormat;
    return m_lastResult = ContRes_Success;
}

// The catalogue is a table of 8-byte records, a four-letter id and a 32-bit offset, that ends
// early at an id starting with NUL. The two records of a type may come in any order, as each fills
// its own field of the same _DataFileInfo.
unsigned int BrindleProjectFile::readJSFCubeChunkInformation()
{
    unsigned char records[CatalogueSize];
    const unsigned int result = readAt(CatalogueOffset, records, CatalogueSize);
    if (result != ContRes_Success)
        return result;
    for (unsigned int at = 0; at < CatalogueSize; at += 8)
    {
        const char* id = reinterpret_cast<const char*>(records + at);
        if (id[0] == 0)
            break;
        const _ContType type = getContentType(id);
        // Chunks of a type this reader does not know are passed over, they do not make the file
        // invalid.
        if (type == ContType_Void)
            continue;
        const unsigned int offset = bigEndian32(records + at + 4);
        _DataFileInfo& info = m_catalogue[type];
        if (id[0] == 'E')
            info.entryChunkOffset = offset;
        else
            info.dataChunkOffset = offset;
    }
    // Offset 0 stands for "no such chunk". A type needs both of its chunks, since entries name the
    // contents and the data chunk says where they are; a type with one of them is dropped, so
    // later steps can use both offsets.
    for (auto it = m_catalogue.begin(); it != m_catalogue.end();)
    {
        if (it->second.entryChunkOffset == 0 || it->second.dataChunkOffset == 0)
        {
            it = m_catalogue.erase(it);
            continue;
        }
        it->second.rewrite = false;
        ++it;
    }
    return ContRes_Success;
}

// Turns the fixed 32-byte entry records of one type into EntryElements: name at 0, number at 16,
// size at 20, offset at 24, link id at 28. The offset is provisional, since
// readJSFCubeDataInformation replaces it with the one in the data header.
unsigned int BrindleProjectFile::readJSFCubeEntryInformation(_ContType type, _DataFileInfo& info)
{
    unsigned char head[8];
    unsigned int result = readAt(info.entryChunkOffset, head, 8);
    if (result != ContRes_Success)
        return result;
    if (std::memcmp(head, getEntryChunkId(type), 4) != 0)
        return ContRes_BadFileFormat;
    // The size includes the head: 96 gives (96 - 32) / 32 = 2 records, and a remainder of less
    // than a record is ignored. A count larger than the file holds ends in a read error at the
    // first missing record.
    const unsigned int chunkSize = bigEndian32(head + 4);
    // A chunk smaller than its head holds no records.
    const unsigned int count =
        chunkSize > kChunkHeadSize ? (chunkSize - kChunkHeadSize) / kEntryRecordSize : 0;
    // The stored contents have no owner of their own, so the entries get the user and group of
    // this process.
    const unsigned short uid = static_cast<unsigned short>(::getuid());
    const unsigned short gid = static_cast<unsigned short>(::getgid());
    unsigned long long position = static_cast<unsigned long long>(info.entryChunkOffset) + kChunkHeadSize;
    for (unsigned int i = 0; i < count; ++i, position += kEntryRecordSize)
    {
        unsigned char record[kEntryRecordSize];
        result = readAt(position, record, kEntryRecordSize);
        if (result != ContRes_Success)
            return ContRes_ReadError;
        EntryElement entry;
        // Waveform names carry four characters of their own in front.
        entry.name = type == ContType_Waveform ? fieldText(record + 4, 12) : fieldText(record, 16);
        // A slash would read as a path separator, and the colon is what ends the category prefix
        // that is put in front of some names later.
        std::replace(entry.name.begin(), entry.name.end(), '/', '_');
        std::replace(entry.name.begin(), entry.name.end(), ':', '_');
        entry.number = contentNumberOf(type, bigEndian32(record + 16));
        entry.uid = uid;
        entry.gid = gid;
        entry.dataSize = bigEndian32(record + 20);
        entry.dataOffset = bigEndian32(record + 24) + info.dataChunkOffset;
        entry.linkId = bigEndian32(record + 28);
        entry.fileName = dataFileName(type, entry.number);
        info.entries.push_back(std::move(entry));
    }
    return ContRes_Success;
}

// Walks the data headers in step with the entries and completes each entry. position has to
// advance past every header and all its sub-records, also for entries that are dropped or whose
// sub-records are of no interest; otherwise the next link id would not match.
unsigned int BrindleProjectFile::readJSFCubeDataInformation(_ContType type, _DataFileInfo& info)
{
    unsigned int result = checkChunkId(info.dataChunkOffset, getDataChunkId(type));
    if (result != ContRes_Success)
        return result;
    // Voices and performances carry their category in front of their names.
    unsigned int (BrindleProjectFile::*categoryName)(unsigned long long, std::string&) = nullptr;
    if (type == ContType_Voice || type == ContType_DrumVoice || type == ContType_MixingVoice)
        categoryName = &BrindleProjectFile::getVoiceCategoryName;
    else if (type == ContType_Performance)
        categoryName = &BrindleProjectFile::getPerformanceCategoryName;
    unsigned long long position = static_cast<unsigned long long>(info.dataChunkOffset) + kChunkHeadSize;
    for (auto it = info.entries.begin(); it != info.entries.end();)
    {
        EntryElement& entry = *it;
        // An entry without data leaves the list but still has a header in the chunk, so the 32
        // bytes are stepped over with no sub-records behind them.
        if (entry.dataSize == 0)
        {
            it = info.entries.erase(it);
            position += kDataHeaderSize;
            continue;
        }
        DataHead head;
        result = readDataHead(position, entry.linkId, head);
        if (result != ContRes_Success)
            return result;
        position += kDataHeaderSize;
        const unsigned int subRecords = head.subRecords;
        entry.dataOffset = head.offset + info.dataChunkOffset;
        if (categoryName)
        {
            std::string prefix;
            // The category bytes stand at offset 12 of the content itself. The 64-bit constant
            // keeps the sum from wrapping for an offset near the 32-bit limit.
            result = (this->*categoryName)(entry.dataOffset + 12ull, prefix);
            if (result != ContRes_Success)
                return result;
            entry.name = prefix + entry.name;
        }
        else if (type == ContType_PatternMulti || type == ContType_SongMulti)
        {
            // The first 184 bytes are not part of the multi handed to the converter. The test
            // comes first because a smaller size would wrap when they are taken off; a size of 200
            // leaves 16.
            if (entry.dataSize < kPatternMultiHead)
                return ContRes_BadFileFormat;
            entry.dataOffset += kPatternMultiHead;
            entry.dataSize -= kPatternMultiHead;
        }
        if (type == ContType_Voice)
        {
            // The contents this voice refers to (its waveforms): their data file names become related files.
            for (unsigned int s = 0; s < subRecords; ++s, position += kSubRecordSize)
            {
                unsigned char sub[12];
                result = readAt(position, sub, 12);
                if (result != ContRes_Success)
                    return result;
                // A sub-record names its target by chunk id, link id at 4 and the target's index
                // in its entry list at 8. Ids of unknown types are passed over, and a target that
                // is not listed adds no related file.
                const _ContType referenced = getContentType(reinterpret_cast<const char*>(sub));
                if (referenced == ContType_Void)
                    continue;
                const std::string name =
                    getContentFileName(referenced, bigEndian32(sub + 4), bigEndian32(sub + 8));
                if (!name.empty())
                    entry.relatedFiles.push_back(name);
            }
        }
        else
        {
            position += static_cast<unsigned long long>(subRecords) * kSubRecordSize;
        }
        ++it;
    }
    return ContRes_Success;
}

// Reads two category bytes, main and sub; getPerformanceCategoryName has the same form for a
// single byte. Both map through the converter's tables, so names in the list and converted
// contents use the same categories.
unsigned int BrindleProjectFile::getVoiceCategoryName(unsigned long long offset, std::string& text)
{
    unsigned char category[2];
    const unsigned int result = readAt(offset, category, 2);
    if (result != ContRes_Success)
        return result;
    categoryText(ContentConverter::getVoiceCategory(category[0], category[1]), text);
    return ContRes_Success;
}

unsigned int BrindleProjectFile::getPerformanceCategoryName(unsigned long long offset, std::string& text)
{
    unsigned char category = 0;
    const unsigned int result = readAt(offset, &category, 1);
    if (result != ContRes_Success)
        return result;
    categoryText(ContentConverter::getPerformanceCategory(category), text);
    return ContRes_Success;
}

// Reads the category at 0 and the eight-byte name at 3 of an arpeggio header and makes the whole
// display name. Code 3 maps to 0 and gives the prefix "15:", code 0 maps to 13 and gives "223:". A
// code beyond the table counts as 18, giving "303:".
unsigned int BrindleProjectFile::getArpeggioCategoryName(unsigned long long offset, std::string& text)
{
    unsigned char bytes[11];
    const unsigned int result = readAt(offset, bytes, 11);
    if (result != ContRes_Success)
        return result;
    const unsigned int category = bytes[0] < std::size(valOfCategory) ? valOfCategory[bytes[0]] : 18u;
    text = std::to_string(category * 16 + 15) + ":" + fieldText(bytes + 3, 8);
    return ContRes_Success;
}

// Replaces the entries of the entry chunk with one entry per used slot of the address table,
// numbered by slot from 0 to 255. Nothing is copied yet; the entry just records where the table
// is, and makeArpeggioData gathers the parts on extraction.
unsigned int BrindleProjectFile::readJSFCubeArpeggioTable(_DataFileInfo& info)
{
    unsigned int result = checkChunkId(info.dataChunkOffset, "DARP");
    if (result != ContRes_Success)
        return result;
    info.entries.clear();
    const unsigned int tableStart = info.dataChunkOffset + kArpeggioTableOffset;
    const unsigned short uid = static_cast<unsigned short>(::getuid());
    const unsigned short gid = static_cast<unsigned short>(::getgid());
    for (unsigned int slot = 0; slot < kArpeggioSlots; ++slot)
    {
        unsigned char addresses[kArpeggioSlotSize];
        result = readAt(static_cast<unsigned long long>(tableStart) + slot * kArpeggioSlotSize, addresses,
                        kArpeggioSlotSize);
        if (result != ContRes_Success)
            return ContRes_ReadError;
        const unsigned int header = bigEndian32(addresses + 16);
        bool anySection = false;
        for (int s = 0; s < 4; ++s)
            anySection = anySection || bigEndian32(addresses + 4 * s) != 0;
        // A slot counts as used when it has a header and at least one of its four sections; an
        // unused slot is no error.
        if (header == 0 || !anySection)
            continue;
        EntryElement entry;
        // Instrument addresses become file offsets in 32-bit arithmetic; the read checks where that lands.
        const unsigned int offset = header - ArpeggioAddressBase + info.dataChunkOffset;
        result = getArpeggioCategoryName(offset, entry.name);
        if (result != ContRes_Success)
            return ContRes_ReadError;
        entry.number = slot;
        entry.uid = uid;
        entry.gid = gid;
        // An arpeggio is scattered over the chunk and has no single offset or size. The marker in
        // dataOffset tells extractDataFile to assemble it, and linkId holds the start of the table
        // instead of a link.
        entry.dataSize = 0;
        entry.dataOffset = DataOffset_ArpeggioTable;
        entry.linkId = tableStart;
        entry.fileName = dataFileName(ContType_Arpeggio, slot);
        info.entries.push_back(std::move(entry));
    }
    return ContRes_Success;
}

// Assembles one arpeggio as a single record: the length 53 and the header, then for each of the
// four sections a 32-bit length and its bytes. A missing section is written as length 0, so the
// converter finds four sections whatever the slot holds. The caller owns the result.
Data* BrindleProjectFile::makeArpeggioData(const EntryElement& entry)
{
    unsigned char slot[kArpeggioSlotSize];
    if (entry.number >= kArpeggioSlots ||
        readAt(static_cast<unsigned long long>(entry.linkId) + entry.number * kArpeggioSlotSize, slot,
               kArpeggioSlotSize) != ContRes_Success)
    {
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    // linkId is the table's start, 64 bytes into the chunk, so this gives back the data chunk's
    // offset to which the instrument addresses are related.
    const unsigned int base = entry.linkId - kArpeggioTableOffset;
    unsigned int addresses[5];
    for (int i = 0; i < 5; ++i)
        addresses[i] = bigEndian32(slot + 4 * i);
    auto toOffset = [base](unsigned int address) { return address - ArpeggioAddressBase + base; };

    auto data = std::make_unique<Data>();
    auto copy = [&](unsigned int address, unsigned int length)
    {
        const unsigned long long offset = toOffset(address);
        const unsigned long long size = fileSize();
        // Every length comes from addresses in the file: it must lie inside the file before anything is
        // copied.
        if (offset > size || size - offset < length)
            return false;
        return data->write(length) == 1 && data->write(m_data->payloadBytes() + offset, length) == length;
    };
    // The header comes first in the record although its address is the last of the slot.
    if (!copy(addresses[4], kArpeggioHeaderSize))
    {
        m_lastResult = ContRes_ReadError;
        return nullptr;
    }
    for (int s = 0; s < 4; ++s)
    {
        // A section has no stored length: it ends where the next present part begins, and the
        // header closes the last one. With sections at base + 100 and base + 160, the other two
        // absent and the header at base + 200, the lengths are 60, 0, 40 and 0. Addresses that run
        // backwards wrap to a very large length.
        unsigned int length = 0;
        if (addresses[s] != 0)
        {
            for (int next = s + 1; next < 5; ++next)
            {
                if (addresses[next] != 0)
                {
                    length = addresses[next] - addresses[s];
                    break;
                }
            }
        }
        if (length == 0)
        {
            if (data->write(0u) != 1)
            {
                m_lastResult = ContRes_WriteError;
                return nullptr;
            }
            continue;
        }
        if (!copy(addresses[s], length))
        {
            m_lastResult = ContRes_ReadError;
            return nullptr;
        }
    }
    data->seekPayload(0);
    return data.release();
}

// Sets the place and size of the system data and lists the 32 multis that lie directly behind it.
// The size comes from the model, not from the entry record, and decides where the multis start, so
// the sizes here must agree with the file layout. Only the first system entry is used.
unsigned int BrindleProjectFile::readJSFCubeSystemData(_DataFileInfo& systemInfo, _DataFileInfo& multiInfo)
{
    unsigned int result = checkChunkId(systemInfo.dataChunkOffset, "DSYS");
    if (result != ContRes_Success)
        return result;
    if (systemInfo.entries.empty())
        return ContRes_Success;
    EntryElement& system = systemInfo.entries.front();
    DataHead head;
    result = readDataHead(static_cast<unsigned long long>(systemInfo.dataChunkOffset) + kChunkHeadSize,
                          system.linkId, head);
    if (result != ContRes_Success)
        return result;
    system.dataOffset = head.offset + systemInfo.dataChunkOffset;
    system.dataSize = modelType == ModelType_Brindle ? 3095 : modelType == ModelType_Sennet ? 2084 : 2132;
    // This model's system data has no multis behind it; the empty list leaves the catalogue as it
    // is.
    if (modelType == ModelType_Wendle)
        return ContRes_Success;

    multiInfo.entryChunkOffset = systemInfo.entryChunkOffset;
    multiInfo.dataChunkOffset = systemInfo.dataChunkOffset;
    // With the 3095 bytes of the first model, multi 2 starts 3095 + 2 * 1507 = 6109 bytes after
    // the start of the system data, and its name four bytes later.
    const unsigned long long multis = static_cast<unsigned long long>(system.dataOffset) + system.dataSize;
    for (unsigned int i = 0; i < kMultiSum; ++i)
    {
        unsigned char name[kMultiNameSize];
        result = readAt(multis + 4 + static_cast<unsigned long long>(i) * kMultiSize, name, kMultiNameSize);
        if (result != ContRes_Success)
            return result;
        EntryElement entry;
        entry.name = fieldText(name, kMultiNameSize);
        entry.number = i;
        entry.uid = system.uid;
        entry.gid = system.gid;
        entry.dataSize = kMultiSize;
        entry.dataOffset =
            static_cast<unsigned int>(multis + static_cast<unsigned long long>(i) * kMultiSize);
        entry.fileName = dataFileName(ContType_MultiTemplate, i);
        multiInfo.entries.push_back(std::move(entry));
    }
    return ContRes_Success;
}

// Each stored entry of these kinds is a table of 128 waveform numbers, not a voice. The entries
// are taken out as owners, and every used slot becomes a voice entry of its own. Waveform entries
// must have been read before, as they supply the related files.
unsigned int BrindleProjectFile::readJSFCubeSampleVoiceTable(_ContType type, _DataFileInfo& info,
                                                             unsigned int base)
{
    unsigned int result = checkChunkId(info.dataChunkOffset, getDataChunkId(type));
    if (result != ContRes_Success)
        return result;
    std::vector<EntryElement> owners = std::move(info.entries);
    // After the move the vector's content is unspecified, so it is cleared before new entries go
    // in.
    info.entries.clear();
    const std::vector<EntryElement>* waveforms = nullptr;
    if (auto found = m_catalogue.find(ContType_Waveform); found != m_catalogue.end())
        waveforms = &found->second.entries;
    unsigned long long position = static_cast<unsigned long long>(info.dataChunkOffset) + kChunkHeadSize;
    for (const EntryElement& owner : owners)
    {
        DataHead head;
        result = readDataHead(position, owner.linkId, head);
        if (result != ContRes_Success)
            return result;
        unsigned char numbers[kSampleVoiceSlots * 2];
        result = readAt(static_cast<unsigned long long>(head.offset) + info.dataChunkOffset, numbers,
                        sizeof numbers);
        if (result != ContRes_Success)
            return result;
        for (unsigned int slot = 0; slot < kSampleVoiceSlots; ++slot)
        {
            const unsigned int number = (unsigned(numbers[2 * slot]) << 8) | numbers[2 * slot + 1];
            // 0xFFFF marks an empty slot.
            if (number == 0xFFFF)
                continue;
            EntryElement entry;
            const unsigned int waveform = number + 1;
            // Owner 1, slot 3 and base 0x3F8000 give 0x3F8103. Slots stay below 128, so bit 7 is
            // clear, which is how getVoiceType tells these voices from mixing voices.
            entry.number = owner.number * 256 + slot + base;
            if (station)
                station->getSampleVoiceName(entry.name, waveform);
            entry.uid = owner.uid;
            entry.gid = owner.gid;
            entry.fileName = dataFileName(type, entry.number);
            // The voice has no bytes in the container. The marker sends extractVoice to
            // makeSampleVoiceData, which needs the waveform number kept in linkId; the size of 0
            // therefore does not mean "nothing to extract".
            entry.dataSize = 0;
            entry.dataOffset = DataOffset_SampleVoice;
            entry.linkId = waveform;
            if (waveforms)
            {
                for (const EntryElement& wave : *waveforms)
                {
                    if (wave.number == waveform)
                    {
                        entry.relatedFiles.push_back(wave.fileName);
                        break;
                    }
                }
            }
            info.entries.push_back(std::move(entry));
        }
        position += kDataHeaderSize + static_cast<unsigned long long>(head.subRecords) * kSubRecordSize;
    }
    return ContRes_Success;
}

// Links each waveform to its sample data in the companion file. copy must hold the same entries at
// the same indexes, as readJSFCubeFile provides, and waveformFile must be open.
unsigned int BrindleProjectFile::readJSFCubeWaveformInfo(_DataFileInfo& waveformInfo, _DataFileInfo& copy)
{
    unsigned int result = checkChunkId(waveformInfo.dataChunkOffset, "DWFM");
    if (result != ContRes_Success)
        return result;
    unsigned long long position =
        static_cast<unsigned long long>(waveformInfo.dataChunkOffset) + kChunkHeadSize;
    for (std::size_t i = 0; i < waveformInfo.entries.size(); ++i)
    {
        EntryElement& entry = waveformInfo.entries[i];
        DataHead head;
        result = readDataHead(position, entry.linkId, head);
        if (result != ContRes_Success)
            return result;
        const unsigned int subRecords = head.subRecords;
        // The first sub-record carries the index into the waveform file, so a waveform without
        // sub-records cannot be resolved.
        if (subRecords == 0)
            return ContRes_BadFileFormat;
        unsigned int index = 0;
        result = readU32At(position + kDataHeaderSize, index);
        if (result != ContRes_Success)
            return result;
        EntryElement& image = copy.entries[i];
        // The copied entry may carry wave infos already; the list is rebuilt from the waveform
        // file, and extractWave later puts it into the keybanks.
        image.waveInfos.clear();
        result = waveformFile->setWaveInfoList(index, image);
        if (result != ContRes_Success)
            return result;
        entry.dataOffset = image.dataOffset;
        entry.dataSize = image.dataSize;
        position += kDataHeaderSize + static_cast<unsigned long long>(subRecords) * kSubRecordSize;
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Lists

namespace brindle_project_file
{
// A voice list goes on with the other voice kinds; it succeeds when any kind had entries.
template <typename ListOf> unsigned int listWithVoiceKinds(_ContType type, ListOf listOf)
{
    const unsigned int result = listOf(type);
    if (type != ContType_Voice)
        return result;
    // The other kinds are asked even when the normal voices have none, and all of them work on the
    // caller's one list. When no kind succeeds, the answer is the normal voices' own result.
    bool any = result == ContRes_Success;
    // The call stands before "|| any" on purpose: the other way round, the first success would
    // short-circuit the rest and leave their entries out of the list.
    for (_ContType kind : kVoiceKinds)
        any = listOf(kind) == ContRes_Success || any;
    return any ? ContRes_Success : result;
}
} // namespace brindle_project_file
using brindle_project_file::kOutputCapacity;
using brindle_project_file::kVoiceKinds;
using brindle_project_file::listWithVoiceKinds;

unsigned int BrindleProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                              unsigned int number)
{
    return listWithVoiceKinds(type,
                              [&](_ContType kind) { return ProjectFile::getEntryList(out, kind, number); });
}

unsigned int BrindleProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                              unsigned int first, unsigned int last)
{
    return listWithVoiceKinds(type, [&](_ContType kind)
                              { return ProjectFile::getEntryList(out, kind, first, last); });
}

unsigned int BrindleProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                              const std::set<unsigned int>& numbers)
{
    return listWithVoiceKinds(type,
                              [&](_ContType kind) { return ProjectFile::getEntryList(out, kind, numbers); });
}

// A name asked for as a voice may belong to any voice kind; the search stops at the first hit, so
// on equal names the normal voice wins, then the order of kVoiceKinds decides. Other types are
// searched alone.
unsigned int BrindleProjectFile::getContentNumber(_ContType type, const char* name)
{
    unsigned int number = ProjectFile::getContentNumber(type, name);
    if (type != ContType_Voice)
        return number;
    for (_ContType kind : kVoiceKinds)
    {
        if (number != ContentNumber_Void)
            break;
        number = ProjectFile::getContentNumber(kind, name);
    }
    return number;
}

// The container is read and never written, so saving fails without touching anything.
unsigned int BrindleProjectFile::saveContentData(_ContType, const std::vector<_ContentInfo>&)
{
    return ContRes_WriteError;
}

std::string BrindleProjectFile::getContentFileName(_ContType type, unsigned int number) const
{
    auto it = m_catalogue.find(type);
    if (it == m_catalogue.end())
        return {};
    for (const EntryElement& entry : it->second.entries)
    {
        if (entry.number == number)
            return entry.fileName;
    }
    return {};
}

// Finds the file name of a referenced content by link id. The hint is the expected index and saves
// the search, but it counts only when the entry there has the same link id; otherwise all entries
// are compared. An empty answer means there is no such content.
std::string BrindleProjectFile::getContentFileName(_ContType type, unsigned int linkId,
                                                   unsigned int indexHint) const
{
    auto it = m_catalogue.find(type);
    if (it == m_catalogue.end())
        return {};
    const std::vector<EntryElement>& entries = it->second.entries;
    if (indexHint < entries.size() && entries[indexHint].linkId == linkId)
        return entries[indexHint].fileName;
    for (const EntryElement& entry : entries)
    {
        if (entry.linkId == linkId)
            return entry.fileName;
    }
    return {};
}

// Recovers the kind from the number given by contentNumberOf or readJSFCubeSampleVoiceTable:
// 0x3FC185 has bit 7 set and is a mixing voice, 0x3FC105 a pattern sample voice. Drum voices are
// 0x3F2800 to 0x3F281F; an entry with the temporary number says nothing about its kind, so there
// the size of 5065 bytes decides.
_ContType BrindleProjectFile::getVoiceType(const EntryElement& entry) const
{
    const unsigned int n = entry.number;
    if ((n & ~0x3FFFu) == 0x3FC000u)
        return (n & 0x80) ? ContType_MixingVoice : ContType_PatternSampleVoice;
    if ((n & ~0x3FFFu) == 0x3F8000u)
        return (n & 0x80) ? ContType_MixingVoice : ContType_SongSampleVoice;
    if ((n & ~0x1Fu) == 0x3F2800u || (n == ContentNumber_Temporary && entry.dataSize == 5065))
        return ContType_DrumVoice;
    return ContType_Voice;
}

// Makes the small record the converter gets for a sample voice: the 16-bit waveform number, the
// 32-bit length of the name with its NUL, and the name. Two, four and one byte explain the 7, so
// "Kick" gives 11 bytes. The caller owns the result.
Data* BrindleProjectFile::makeSampleVoiceData(const EntryElement& entry)
{
    const unsigned int nameLength = static_cast<unsigned int>(std::strlen(entry.name.c_str()));
    auto data = std::make_unique<Data>(OpenMode_Write, nameLength + 7);
    const unsigned short waveform = static_cast<unsigned short>(entry.linkId);
    if (data->write(&waveform, 1) != 1 || data->write(nameLength + 1) != 1 ||
        data->write(entry.name.c_str(), nameLength + 1) != nameLength + 1)
    {
        m_lastResult = ContRes_WriteError;
        return nullptr;
    }
    data->seekPayload(0);
    return data.release();
}

// ---------------------------------------------------------------------------------------------
// Extraction

unsigned int BrindleProjectFile::convert(_ContType type, Data* record, std::unique_ptr<Data>& output)
{
    std::unique_ptr<Data> source(record);
    if (!source)
        return m_lastResult;
    output = std::make_unique<Data>(OpenMode_Write, kOutputCapacity);
    output->asHolder().setByteOrderMark(2);
    // Stays the answer for a model that none of the three branches covers: such a container can be
    // listed but not converted.
    unsigned int result = ContRes_BadFileFormat;
    if (!station)
        result = ContRes_InvalidParameter;
    else if (modelType == ModelType_Brindle)
        result = station->convertFromBrindle(type, *source, *output);
    else if (modelType == ModelType_Sennet)
        result = station->convertFromSennet(type, *source, *output);
    else if (modelType == ModelType_Wendle)
        result = station->convertFromWendle(type, *source, *output);
    source.reset();
    // A failed conversion is reported by the return value alone; m_lastResult starts afresh for
    // the next entry.
    m_lastResult = ContRes_Success;
    return result;
}

unsigned int BrindleProjectFile::extractDataFile(_ContType type, EntryElement& entry)
{
    // Arpeggio entries carry size 0 too, so the marker has to be looked at before the test for
    // empty entries, which succeed without making a file.
    const bool table = entry.dataOffset == DataOffset_ArpeggioTable;
    if (!table && entry.dataSize == 0)
        return ContRes_Success;
    std::unique_ptr<Data> output;
    const unsigned int result =
        convert(type, table ? makeArpeggioData(entry) : copyBytes(entry.dataOffset, entry.dataSize), output);
    if (result != ContRes_Success)
        return result;
    // The converter was given the exact kind, but the file goes under the normal voice type for
    // all voice kinds.
    return makeDataFile(dataFileType(type), entry, *output);
}

unsigned int BrindleProjectFile::extractPerformance(EntryElement& entry)
{
    std::unique_ptr<Data> output;
    const unsigned int result =
        convert(ContType_Performance, copyBytes(entry.dataOffset, entry.dataSize), output);
    if (result != ContRes_Success)
        return result;
    // One performance with a user voice settles the question for the whole container, so the test
    // is skipped once the flag is set.
    if (!userVoiceFound && station)
    {
        userVoiceFound = station->isUserVoiceInPerformance(*output);
        // The test may leave the position inside the data; the file is written from the start.
        output->seekPayload(0);
    }
    return makeDataFile(ContType_Performance, entry, *output);
}

// Extracts a voice of any kind: its source record is copied or, for a sample voice, made up; then
// it is converted by its real kind and filed as a normal voice. waveformNumbers gives the numbers
// the waveforms have at their destination.
unsigned int BrindleProjectFile::extractVoice(EntryElement& entry,
                                              const std::map<unsigned int, unsigned int>& waveformNumbers)
{
    const bool sampleVoice = entry.dataOffset == DataOffset_SampleVoice;
    if (!sampleVoice && entry.dataSize == 0)
        return m_lastResult;
    std::unique_ptr<Data> output;
    unsigned int result = convert(
        getVoiceType(entry),
        sampleVoice ? makeSampleVoiceData(entry) : copyBytes(entry.dataOffset, entry.dataSize), output);
    if (result != ContRes_Success)
        return result;
    // The exchange works on the converted data, so it has to follow the conversion. station is not
    // null here, because convert fails without it.
    result = station->exchangeWaveformNumber(*output, waveformNumbers);
    if (result != ContRes_Success)
        return result;
    // Rewound because the exchange has read through the data. The sample voice's name is a
    // refinement whose failure does not stop the extraction.
    output->seekPayload(0);
    (void)setSampleVoiceName(entry, *output);
    return makeDataFile(ContType_Voice, entry, *output);
}

// Takes a waveform and the wave image of the same index in the catalogue. The image is read from
// the companion file, converted to waveform data, and given the wave infos collected while
// listing; the file is made last, so a failure in an earlier step leaves no data file behind.
unsigned int BrindleProjectFile::extractWave(EntryElement& waveform, const EntryElement& waveImage)
{
    if (!waveformFile || !station)
        return ContRes_InvalidParameter;
    Data image;
    unsigned int result = waveformFile->extractWaveImage(waveImage, station, image);
    if (result != ContRes_Success)
        return result;
    WaveformData waveformData;
    result = station->convertWaveformFromBrindle(image, waveformData);
    if (result != ContRes_Success)
        return result;
    result = station->setWaveInfoToKeybank(waveformData, waveImage.waveInfos);
    if (result != ContRes_Success)
        return result;
    return makeDataFile(ContType_Waveform, waveform, waveformData);
}

} // namespace ContSrv
