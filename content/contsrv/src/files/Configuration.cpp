/*
 * Keeps a list of content records in a big-endian file: a "PChd" header with the entry count, then
 * one "Entr" block per record. Opening an existing file parses it into m_list, unless the caller
 * supplies a list, and setContentInfo writes the list back from the start of the file. encode
 * builds the whole image in memory first and serves both Configuration and Temporary. A failed
 * load leaves the list empty, never half filled. ConfigurationEntrySum reads only the header, for
 * callers that need just the count.
 */
#include "contsrv/Configuration.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "contsrv/Data.h"
#include "jstd/JDebug.h"

namespace ContSrv
{

namespace files_configuration
{

constexpr char kBadChunk[] = "Configuration file [%s] has a bad chunk ID.\n";
constexpr char kCantRead[] = "can't read data from configuration file[%s].\n";
constexpr char kCantWrite[] = "can't write data to configuration file[%s].\n";

// Highest byte first, so 0x12345678 is stored as 12 34 56 78; readU32 is the inverse.
void putU32(std::vector<unsigned char>& out, unsigned int v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void putText(std::vector<unsigned char>& out, const std::string& text)
{
    // A name ends at its first NUL on reading; never write one that would split it.
    const size_t n = std::strlen(text.c_str());
    out.insert(out.end(), text.begin(), text.begin() + static_cast<long>(n));
    out.push_back(0);
}

// Takes a NUL-terminated text from bytes[pos, end); false when no NUL lies inside.
bool takeText(const unsigned char* bytes, size_t end, size_t& pos, std::string& text)
{
    // The search stops at end, so a text that lacks its NUL cannot run on into the next entry.
    const void* nul = pos < end ? std::memchr(bytes + pos, 0, end - pos) : nullptr;
    if (!nul)
        return false;
    const size_t stop = static_cast<const unsigned char*>(nul) - bytes;
    text.assign(reinterpret_cast<const char*>(bytes + pos), stop - pos);
    // pos moves past the NUL, and only on success. An empty text is valid and takes one byte.
    pos = stop + 1;
    return true;
}

unsigned int readU32(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

} // namespace files_configuration
using files_configuration::kBadChunk;
using files_configuration::kCantRead;
using files_configuration::putText;
using files_configuration::putU32;
using files_configuration::readU32;
using files_configuration::takeText;

std::vector<unsigned char> Configuration::encode(const std::vector<_ContentInfo>& contents)
{
    std::vector<unsigned char> out;
    // 32 bytes per record is only an estimate that saves regrowth; longer records still fit.
    out.reserve(12 + contents.size() * 32);
    out.insert(out.end(), {'P', 'C', 'h', 'd'});
    // The 4 is the length of the count field that follows. That count starts as zero and is filled
    // in at bytes 8 to 11 once the skipped records are known.
    putU32(out, 4);
    putU32(out, 0);
    unsigned int written = 0;
    for (const _ContentInfo& info : contents)
    {
        // Void records are left out, so the stored count can be smaller than contents.size().
        if (info.contentNumber == ContentNumber_Void)
            continue;
        out.insert(out.end(), {'E', 'n', 't', 'r'});
        // An index is kept instead of a pointer because the appends below may move the buffer.
        const size_t sizeAt = out.size();
        putU32(out, 0);
        putU32(out, info.contentNumber);
        out.push_back(static_cast<unsigned char>(info.favoriteFlag & 0xFF));
        putText(out, info.contentName);
        putText(out, info.fileName);
        for (const std::string& related : info.relatedFiles)
            putText(out, related);
        // The size leaves out the tag and the size field itself. Names "A" and "b.x" with no
        // related files give 4 + 1 + 2 + 4 = 11.
        const unsigned int size = static_cast<unsigned int>(out.size() - sizeAt - 4);
        out[sizeAt + 0] = static_cast<unsigned char>(size >> 24);
        out[sizeAt + 1] = static_cast<unsigned char>(size >> 16);
        out[sizeAt + 2] = static_cast<unsigned char>(size >> 8);
        out[sizeAt + 3] = static_cast<unsigned char>(size);
        ++written;
    }
    out[8] = static_cast<unsigned char>(written >> 24);
    out[9] = static_cast<unsigned char>(written >> 16);
    out[10] = static_cast<unsigned char>(written >> 8);
    out[11] = static_cast<unsigned char>(written);
    return out;
}

Configuration::Configuration(const char* path, unsigned int mode, std::vector<_ContentInfo>* contents)
    : File(path, mode)
{
    // A supplied list replaces reading altogether; it reaches the file only when a write is
    // requested.
    if (contents)
    {
        m_list = *contents;
        return;
    }
    if (!isCreated())
        readConfigurationFile();
}

Configuration::~Configuration() = default;

unsigned int Configuration::getContentInfo(std::vector<_ContentInfo>*& out)
{
    // This is the live list, not a copy: it is valid as long as this object, and changes made
    // through it go into the next write.
    out = &m_list;
    return ContRes_Success;
}

unsigned int Configuration::setContentInfo(std::vector<_ContentInfo>* contents)
{
    // The swap hands the previous list back to the caller, even if the write then fails. Null
    // means that the current list is written as it is.
    if (contents)
        m_list.swap(*contents);
    return writeConfigurationFile();
}

unsigned int Configuration::readConfigurationFile()
{
    // Every failed load ends here, so the stored result, the emptied list and the logged message
    // always go together.
    auto fail = [this](const char* message, unsigned int code)
    {
        setLastResult(code);
        m_list.clear();
        JSTD::JDebug::dumpError(message, getPath().c_str());
        return code;
    };
    if (!isOpen())
        return fail(kCantRead, ContRes_InvalidParameter);

    unsigned char head[12];
    unsigned long long got = 0;
    if (!readBytes(head, 4, got) || got < 4)
        return fail(kCantRead, ContRes_ReadError);
    if (std::memcmp(head, "PChd", 4) != 0)
        return fail(kBadChunk, ContRes_BadFileFormat);
    if (!readBytes(head + 4, 8, got) || got < 8)
        return fail(kCantRead, ContRes_ReadError);
    const unsigned int count = readU32(head + 8);

    // Every entry takes at least its tag and size: a count the file cannot hold is a short file.
    const unsigned long long left = length() - getPosition();
    // The product is formed in 64 bits, as 0x20000000 entries would wrap to 0 in 32. The check
    // also bounds the list allocated from this count below.
    if (static_cast<unsigned long long>(count) * 8 > left)
        return fail(kCantRead, ContRes_ReadError);

    // The entries are cut from one copy of the rest of the file, taken under one look-up in the store
    // rather than several per entry; the checks, the answers and the position the read ends at are
    // those of reading entry by entry from the file.
    const unsigned long long start = getPosition();
    std::vector<unsigned char> rest;
    if (count != 0)
    {
        rest.resize(static_cast<size_t>(left));
        if (!readBytes(rest.data(), rest.size(), got))
            return fail(kCantRead, ContRes_ReadError);
        // Cut back to the bytes really delivered, so that the parser's end is never beyond valid
        // data.
        rest.resize(static_cast<size_t>(got));
    }
    const unsigned char* const bytes = rest.data();
    const size_t end = rest.size();
    size_t at = 0;
    // Leaves the file position where parsing stopped; at is captured by reference and therefore
    // holds its value at the time of failure.
    auto failAt = [this, &fail, start, &at](const char* message, unsigned int code)
    {
        (void)setPosition(start + at);
        return fail(message, code);
    };

    std::vector<_ContentInfo> list(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        _ContentInfo& record = list[i];
        record.contentNumber = 0;
        // Fewer than eight bytes may be left. The tag is judged as soon as four are there, so a
        // wrong tag is reported as a bad chunk even when the size is cut off.
        const size_t headSize = std::min<size_t>(8, end - at);
        const unsigned char* const entryHead = bytes + at;
        at += headSize;
        if (headSize < 4)
            return failAt(kCantRead, ContRes_ReadError);
        if (std::memcmp(entryHead, "Entr", 4) != 0)
            return failAt(kBadChunk, ContRes_BadFileFormat);
        if (headSize < 8)
            return failAt(kCantRead, ContRes_ReadError);
        const unsigned int size = readU32(entryHead + 4);
        // An entry without a body stays in the list as a blank record with number 0, which keeps
        // the list as long as the declared count.
        if (size == 0)
            continue;
        // Comparing with the remainder avoids adding an unchecked size to at, and at never passes
        // end, so the subtraction cannot wrap.
        if (size > end - at)
        {
            // An entry longer than what is left: the read stops at the end of the file.
            at = end;
            return failAt(kCantRead, ContRes_BadFileFormat);
        }
        const unsigned char* const entry = bytes + at;
        // Moved on before the body is parsed, so an error inside the body leaves the file position
        // behind this entry.
        at += size;
        // The content number and the flag take five bytes.
        if (size < 5)
            return failAt(kCantRead, ContRes_ReadError);
        record.contentNumber = readU32(entry);
        record.favoriteFlag = static_cast<_ContFavoriteFlag>(entry[4]);
        size_t pos = 5;
        if (!takeText(entry, size, pos, record.contentName) || !takeText(entry, size, pos, record.fileName))
            return failAt(kCantRead, ContRes_BadFileFormat);
        // Related files have no count of their own; they are whatever texts remain up to the
        // entry's size.
        while (pos < size)
        {
            std::string related;
            if (!takeText(entry, size, pos, related))
                return failAt(kCantRead, ContRes_BadFileFormat);
            record.relatedFiles.push_back(std::move(related));
        }
    }
    (void)setPosition(start + at);
    // The list is replaced only after every entry has parsed.
    m_list.swap(list);
    setLastResult(ContRes_Success);
    return ContRes_Success;
}

namespace files_configuration
{

unsigned int writeCatalogue(File& file, const std::vector<unsigned char>& bytes)
{
    if (!file.isOpen() || file.isBorrowed())
        return ContRes_InvalidParameter;
    // A short write counts as failure even if the file recorded no error; WriteError then stands
    // in for the missing code.
    if (file.fwrite(bytes.data(), static_cast<unsigned int>(bytes.size())) != bytes.size())
        return file.getLastResult() == ContRes_Success ? ContRes_WriteError : file.getLastResult();
    return ContRes_Success;
}

} // namespace files_configuration
using files_configuration::kCantWrite;
using files_configuration::readU32;
using files_configuration::writeCatalogue;

unsigned int Configuration::writeConfigurationFile()
{
    unsigned int result = ContRes_InvalidParameter;
    // The image must start at offset 0, wherever an earlier read left the position. If a condition
    // fails, the result stays InvalidParameter and nothing is written.
    if (isOpen() && !isBorrowed() && setPosition(0))
        result = writeCatalogue(*this, encode(m_list));
    if (result != ContRes_Success)
        JSTD::JDebug::dumpError(kCantWrite, getPath().c_str());
    setLastResult(result);
    return result;
}

Configuration::Temporary::Temporary(const char* path, unsigned int mode) : File(path, mode) {}

Configuration::Temporary::~Temporary() = default;

// Same steps as writeConfigurationFile, but the list comes from the caller and is not kept.
unsigned int Configuration::Temporary::write(const std::vector<_ContentInfo>& contents)
{
    unsigned int result = ContRes_InvalidParameter;
    if (isOpen() && !isBorrowed() && setPosition(0))
        result = writeCatalogue(*this, encode(contents));
    if (result != ContRes_Success)
        JSTD::JDebug::dumpError(kCantWrite, getPath().c_str());
    setLastResult(result);
    return result;
}

// count is assigned only after all 12 header bytes have been read and the tag matches, so the
// caller must initialise it.
ConfigurationEntrySum::ConfigurationEntrySum(const char* path, unsigned short& count)
    : File(path, OpenMode_Read)
{
    if (!isOpen())
    {
        setLastResult(ContRes_InvalidParameter);
        return;
    }
    unsigned char head[12];
    unsigned long long got = 0;
    if (!readBytes(head, 4, got) || got < 4)
    {
        setLastResult(ContRes_BadFileFormat);
        return;
    }
    if (std::memcmp(head, "PChd", 4) != 0)
        return;
    if (!readBytes(head + 4, 8, got) || got < 8)
    {
        setLastResult(ContRes_ReadError);
        return;
    }
    // Only the low 16 bits fit the result: 65537 entries would give 1.
    count = static_cast<unsigned short>(readU32(head + 8) & 0xFFFF);
}

ConfigurationEntrySum::~ConfigurationEntrySum() = default;

} // namespace ContSrv
