/*
 * Moves whole content files as coded bulk messages. A request reads one file and its name and
 * packs them as a two-byte count, the coded name, a second count and the coded data. Received
 * dumps are only collected in buffers_, keyed by content type and number, until a message at high
 * byte 0x11 writes them all through the content service. Writing then goes buffer by buffer, with
 * non-mixing removals gathered and carried out when a run of one type ends. The collection is
 * dropped after a store and on most errors, so a later store does not see old dumps.
 */
#include "bda/FileDump.h"

#include <new>
#include <string>

#include "BlockModels.h"
#include "Report.h"
#include "bda/FileDumpCoding.h"
#include "contsrv/Constants.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/DataFile.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"

namespace BDA
{

namespace file_dump
{

constexpr const char* File = "BulkExecuterFileDump";
constexpr std::uint32_t MultiSum = 128;
constexpr std::uint32_t FileDumpLimit = 0x4000; // the count has 14 bits

bool succeeded(unsigned int answer)
{
    return answer == ContSrv::ContRes_Success;
}
// DoNothing is accepted where the wanted state may already hold, such as removing mixing voices
// that do not exist.
bool succeededOrNothing(unsigned int answer)
{
    return answer == ContSrv::ContRes_Success || answer == ContSrv::ContRes_DoNothing;
}

} // namespace file_dump
using file_dump::FileDumpLimit;
using file_dump::MultiSum;
using file_dump::succeeded;
using file_dump::succeededOrNothing;

// Copies the bytes, because the buffer is kept until the store message, long after the received
// message has been handled.
FileDumpBuffer::FileDumpBuffer(std::uint32_t type, std::uint32_t number, const unsigned char* data,
                               std::uint32_t size)
    : type_(type), number_(number), data_(data, data + size)
{
}

FileDumpBuffer::~FileDumpBuffer() = default;

void FileDumpBuffer::overWriteFileDumpData(const unsigned char* data, std::uint32_t size)
{
    data_.assign(data, data + size);
}

BulkExecuterFileDump::BulkExecuterFileDump(const BulkExecuterContext& context) : BulkExecuter(context, 0) {}

BulkExecuterFileDump::~BulkExecuterFileDump() = default;

ContSrv::Work* BulkExecuterFileDump::work() const
{
    return getJobTools() != nullptr ? getJobTools()->getWork() : nullptr;
}

// File dumps vary in length and do not use the fixed-size block path. Received data goes through
// setBulkDumpMessage and requests through getBulkDumpMessageImplement.
std::uint32_t BulkExecuterFileDump::execBulkBlock(unsigned char*, std::uint32_t, bool)
{
    return BDA_ERROR_ALL;
}

// Puts the multi in bits 8 to 14 and the part in the low bits: multi 2, part 3 gives 0x3F8080 +
// 0x200 = 0x3F8280, then 0x3F8283. A multi of 128 or more gives 0xFFFFFFFF, which
// setBulkDumpMessage rejects.
std::uint32_t BulkExecuterFileDump::getMixingVoiceNumber(std::uint32_t multi, std::uint32_t part)
{
    if (multi >= MultiSum)
        return 0xFFFFFFFF;
    return (0x3F8080 + (multi << 8)) | part;
}

// True for 0x3F8000 to 0x3FFFFF, which holds all results of getMixingVoiceNumber, and for the
// sixteen numbers from 0x3F3C00 to 0x3F3C0F. Masking 0x3F8283 with ~0x7FFF gives 0x3F8000, for
// example.
bool BulkExecuterFileDump::isMixingVoice(std::uint32_t number)
{
    return (number & ~0x7FFFu) == 0x3F8000 || (number & ~0x0Fu) == 0x3F3C00;
}

// 0 means no content type. That includes type 47, the store command, so callers have to handle
// high byte 0x11 before they ask.
std::uint32_t BulkExecuterFileDump::getContentsType() const
{
    const BulkBlockType type = getBulkBlockType();
    if (type >= 37 && type <= 44)
        return ContSrv::ContType_Voice;
    if (type == 45)
        return ContSrv::ContType_MultiTemplate;
    if (type == 46)
        return ContSrv::ContType_System;
    Detail::report(file_dump::File, __LINE__, "Get Contents Type Error !!!\n");
    return 0;
}

// Returns 0 and sets number, or returns -1 and leaves it untouched. The low address byte is the
// program within a bank, and for type 39 the index selects banks 8 to 11.
int BulkExecuterFileDump::getContentsNumber(std::uint32_t& number) const
{
    const unsigned char program = getAddress().getLo();
    const unsigned char index = getIndex();
    switch (getBulkBlockType())
    {
    case 37:
        number = CMA::JobTools::getVoiceContentNumber(index, program);
        return 0;
    case 38:
        number = CMA::JobTools::getVoiceContentNumber(14, program);
        return 0;
    case 39:
        number = CMA::JobTools::getVoiceContentNumber(static_cast<unsigned short>(8 + index), program);
        return 0;
    case 40:
        number = CMA::JobTools::getVoiceContentNumber(12, program);
        return 0;
    case 41:
        number = CMA::JobTools::getVoiceContentNumber(13, program);
        return 0;
    case 42:
        number = CMA::JobTools::getVoiceContentNumber(15, 0);
        return 0;
    case 43:
        number = CMA::JobTools::getVoiceContentNumber(16, program);
        return 0;
    case 44:
        // Here the roles differ: the low byte is the multi and the index, taken from mids 0x10 to
        // 0x1F, is the part. The number may be 0xFFFFFFFF although the method returns 0.
        number = getMixingVoiceNumber(program, index);
        return 0;
    case 45:
        number = program;
        return 0;
    case 46:
        number = 0;
        return 0;
    default:
        Detail::report(file_dump::File, __LINE__, "Get Contents Number Error !!!\n");
        return -1;
    }
}

std::uint32_t BulkExecuterFileDump::getBulkDumpMessageImplement(BulkMessage& message)
{
    message.clear();
    std::uint32_t result = setBulkDumpStatus(message) | BDA_SUCCESS_RECEIVED_FILEDUMP;
    if (result & BDA_ERROR_ALL)
        return result;
    std::vector<unsigned char> data;
    // The store command at 0x11 has no content to read and is answered with an empty body.
    if (getAddress().getHi() != 0x11)
    {
        result |= readFileDump(data);
        if (result & BDA_ERROR_ALL)
        {
            Detail::report(file_dump::File, __LINE__, "Read File Dump Error !!!\n");
            return result;
        }
    }
    appendBody(message, data.data(), static_cast<std::uint32_t>(data.size()));
    return result;
}

// Builds the body for one content item in out. Bytes are added only when both coded parts fit the
// limit, so out stays empty on an error of size or access. Once the file is open, each path closes
// it again.
std::uint32_t BulkExecuterFileDump::readFileDump(std::vector<unsigned char>& out)
{
    const std::uint32_t type = getContentsType();
    std::uint32_t number = 0;
    if (type == 0)
    {
        Detail::report(file_dump::File, __LINE__, "error : wrong content type ! [ ContType = %d ] \n",
                       static_cast<int>(type));
        return BDA_ERROR_ALL;
    }
    if (const int res = getContentsNumber(number); res != 0)
    {
        Detail::report(file_dump::File, __LINE__, "error : wrong content number ! [ res = %d ] \n", res);
        return BDA_ERROR_ALL;
    }
    ContSrv::Work* client = work();
    if (client == nullptr)
        return BDA_ERROR_ALL;
    const auto contType = static_cast<ContSrv::_ContType>(type);
    std::string path;
    if (const unsigned int answer = client->getDataFilePath(contType, number, path); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsWork->getDataFilePath() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        return BDA_ERROR_ALL;
    }
    std::string name;
    // System content gets no name lookup, so its name stays empty.
    if (type != ContSrv::ContType_System)
    {
        const unsigned int answer = client->getContentName(contType, number, name);
        if (answer != ContSrv::ContRes_Success && answer != ContSrv::ContRes_EmptyContent)
        {
            Detail::report(file_dump::File, __LINE__,
                           "error : contentsWork->getContentName() ! [ ContSrvResult = %d ]\n",
                           static_cast<int>(answer));
            return BDA_ERROR_ALL;
        }
    }
    ContSrv::DataFile* file = client->openDataFile(path.c_str(), ContSrv::OpenMode_Read);
    if (file == nullptr)
    {
        // writeFileDump reads a zero data length as a removal. Sending this answer back therefore
        // deletes the content at the receiver, which reproduces the empty slot.
        out.assign(4, 0); // no such content: both lengths 0
        return BDA_SUCCESS;
    }
    // The file is only read: it is closed without the type's budget check, which is for what was written.
    // A voice area over its budget must not stop the instrument from fetching the voices it holds.
    ContSrv::Data* block = file->openData();
    if (block == nullptr)
    {
        Detail::report(file_dump::File, __LINE__, "error : contentsDataFile->openData(). data is null !\n");
        // The file is closed here because the normal close at the end is not reached.
        if (const unsigned int answer = client->closeDataFile(file, ContSrv::ContType_Void);
            !succeeded(answer))
            Detail::report(file_dump::File, __LINE__,
                           "error : contentsWork->closeDataFile() ! [ ContSrvResult = %d ]\n",
                           static_cast<int>(answer));
        return BDA_ERROR_ALL;
    }
    std::uint32_t result = BDA_SUCCESS;
    std::vector<unsigned char> codedName;
    FileDumpCoding::encode(reinterpret_cast<const unsigned char*>(name.data()), name.size(), codedName);
    std::vector<unsigned char> codedData;
    // Has to run while the block is open, as the payload is read straight from it.
    FileDumpCoding::encode(block->payloadBytes(), block->payloadSize(), codedData);
    // The 4 are the two byte counts. Keeping the total below 0x4000 also keeps each count within
    // its 14 bits; coded sizes of 20 and 0x3FE8 make exactly 0x4000 and are refused.
    const std::size_t total = codedName.size() + codedData.size() + 4;
    if (total >= FileDumpLimit)
    {
        Detail::report(file_dump::File, __LINE__,
                       "error: file dump data is over flow ! [ size = 0x%02x, max = 0x3FFF ]\n",
                       static_cast<unsigned int>(total));
        result |= BDA_ERROR_ALL;
    }
    else
    {
        out.resize(2);
        FileDumpCoding::setByteCount(static_cast<std::uint32_t>(codedName.size()), out[0], out[1]);
        out.insert(out.end(), codedName.begin(), codedName.end());
        unsigned char high = 0, low = 0;
        FileDumpCoding::setByteCount(static_cast<std::uint32_t>(codedData.size()), high, low);
        out.push_back(high);
        out.push_back(low);
        out.insert(out.end(), codedData.begin(), codedData.end());
    }
    // Runs after an overflow as well. The data block is closed before the file it came from, and a
    // failed close marks the result but does not skip the file's own close.
    if (const unsigned int answer = file->closeData(block); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsDataFile->closeData() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        result |= BDA_ERROR_ALL;
    }
    if (const unsigned int answer = client->closeDataFile(file, ContSrv::ContType_Void); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsWork->closeDataFile() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        result |= BDA_ERROR_ALL;
    }
    return result;
}

// Collects one received dump, or writes the collection when the address has high byte 0x11. An
// oversized message is refused before anything collected is touched, whereas an unsuitable type or
// number drops the whole collection.
std::uint32_t BulkExecuterFileDump::setBulkDumpMessage(const unsigned char* data, std::uint32_t size)
{
    if (size >= FileDumpLimit)
    {
        Detail::report(file_dump::File, __LINE__, "File Dump over length !!!!\n");
        return BDA_ERROR_ALL;
    }
    if (getAddress().getHi() == 0x11)
    {
        std::uint32_t result = BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH;
        ContSrv::Work* client = work();
        // Mid 1 removes the mixing voices of all 128 multis first, while mid 0 keeps them. This
        // must happen before writeFileDumps, which would otherwise have its new voices removed and
        // would start from the old voice count. A failed removal is recorded, but the remaining
        // multis and the writing still go ahead.
        if (getAddress().getMid() == 1 && client != nullptr)
        {
            for (std::uint32_t multi = 0; multi < MultiSum; ++multi)
            {
                const unsigned int answer = client->removeMixingVoice(ContSrv::ContType_MultiTemplate, multi,
                                                                      ContSrv::ContentNumber_All);
                if (!succeededOrNothing(answer))
                {
                    Detail::report(file_dump::File, __LINE__,
                                   "error: failed to remove mixing voices ! [ ContSrvResult = %d ]\n",
                                   static_cast<int>(answer));
                    result |= BDA_ERROR_ALL;
                }
            }
        }
        return result | writeFileDumps();
    }
    // Types 37, 38, 40 and 42 can be requested but are not accepted as received dumps, so their
    // contents are never overwritten from here.
    switch (getBulkBlockType())
    {
    case 39:
    case 41:
    case 43:
    case 44:
    case 45:
    case 46:
        break;
    default:
        dropCollection();
        return BDA_ERROR_ALL;
    }
    const std::uint32_t type = getContentsType();
    if (type == 0)
    {
        Detail::report(file_dump::File, __LINE__, "error : content type error ! \n");
        dropCollection();
        return BDA_ERROR_ALL;
    }
    std::uint32_t number = 0;
    // The second test catches a multi out of range, for which getContentsNumber itself reports
    // success.
    if (const int res = getContentsNumber(number); res != 0 || number == 0xFFFFFFFF)
    {
        Detail::report(file_dump::File, __LINE__, "error : wrong content number ! [ res = %d ] \n", res);
        dropCollection();
        return BDA_ERROR_ALL;
    }
    // A repeated dump replaces the earlier bytes but keeps its place in the order. The type is
    // compared as well because numbers repeat between types: multi template 0 and the system
    // content both have number 0.
    for (const auto& buffer : buffers_)
    {
        if (buffer->getContentsNumber() == number && buffer->getContentsType() == type)
        {
            buffer->overWriteFileDumpData(data, size);
            return BDA_SUCCESS_RECEIVED_FILEDUMP;
        }
    }
    // Running out of memory gives up everything collected so far, which also frees it. The result
    // then carries the received flag together with the memory error.
    try
    {
        buffers_.push_back(std::make_unique<FileDumpBuffer>(type, number, data, size));
    }
    catch (const std::bad_alloc&)
    {
        Detail::report(file_dump::File, __LINE__, "error: memory over flow ! \n");
        dropCollection();
        return BDA_SUCCESS_RECEIVED_FILEDUMP | BDA_ERROR_MEMORY_OVER_FLOW;
    }
    return BDA_SUCCESS_RECEIVED_FILEDUMP;
}

// Finishes a run of buffers of one type: asks for the type's catalogue to be rewritten, then
// removes the gathered contents in one call. It expects a content service, which writeFileDumps
// has checked, and tries the removal even if the first request failed.
std::uint32_t BulkExecuterFileDump::closeType(std::uint32_t type, std::vector<std::uint32_t>& removals)
{
    ContSrv::Work* client = work();
    std::uint32_t result = BDA_SUCCESS;
    const auto contType = static_cast<ContSrv::_ContType>(type);
    if (const unsigned int answer = client->requestOverWriteConfig(contType); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsWork->requestOverWriteConfig() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        result |= BDA_ERROR_ALL;
    }
    if (!removals.empty())
    {
        const unsigned int answer = client->removeContents(contType, removals, false);
        if (!succeededOrNothing(answer))
        {
            Detail::report(file_dump::File, __LINE__,
                           "error : contentsWork->removeContents() ! [ ContType = %d, ContSrvResult = %d ]\n",
                           static_cast<int>(type), static_cast<int>(answer));
            result |= BDA_ERROR_ALL;
        }
        // The vector is reused for the next type and its numbers carry no type, so numbers left
        // here would remove contents of the wrong one.
        removals.clear();
    }
    return result;
}

// Writes the collected buffers in order of arrival. Errors are joined into the result and do not
// stop the remaining buffers, so a store can be partly done. The collection is dropped on each way
// out.
std::uint32_t BulkExecuterFileDump::writeFileDumps()
{
    ContSrv::Work* client = work();
    if (client == nullptr)
    {
        dropCollection();
        return BDA_ERROR_ALL;
    }
    std::uint32_t sum = 0, max = 0;
    // Read once, after the removal for mid 1. From here sum is a running count that writeFileDump
    // changes as voices come and go.
    if (const unsigned int answer = client->getMixingVoiceSumSync(sum, max); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsWork->getMixingVoiceSumSync() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        dropCollection();
        return BDA_ERROR_ALL;
    }
    std::uint32_t result = BDA_SUCCESS;
    std::vector<std::uint32_t> removals;
    // A store block with nothing collected writes nothing: there is no content type whose catalogue to
    // rewrite. What is written goes through the content service's data files and catalogues, which flush what
    // they put on a disk themselves; nothing here flushes the file systems.
    if (!buffers_.empty())
    {
        std::uint32_t previous = buffers_.front()->getContentsType();
        // Buffers are not sorted, so closeType runs once per unbroken run of a type. Voice, voice,
        // template gives two calls; voice, template, voice gives three.
        for (const auto& buffer : buffers_)
        {
            if (buffer->getContentsType() != previous)
            {
                result |= closeType(previous, removals);
                previous = buffer->getContentsType();
            }
            result |= writeFileDump(*buffer, sum, max, removals);
        }
        // The loop closes a type only when another follows, so the last run is closed here.
        result |= closeType(previous, removals);
    }
    dropCollection();
    return result;
}

// Takes one buffer apart and either removes its content or writes it. With n1 as the first count,
// the coded name starts at byte 2, the second count is at n1 + 2 and the coded data starts at n1 +
// 4.
std::uint32_t BulkExecuterFileDump::writeFileDump(const FileDumpBuffer& buffer, std::uint32_t& mixingVoiceSum,
                                                  std::uint32_t mixingVoiceMax,
                                                  std::vector<std::uint32_t>& removals)
{
    const std::vector<unsigned char>& data = buffer.getFileDumpData();
    if (data.empty())
    {
        Detail::report(file_dump::File, __LINE__, "error : file dump is empty !\n");
        return BDA_ERROR_ALL;
    }
    if (data.size() < 2)
    {
        Detail::report(file_dump::File, __LINE__, "error : file dump length error !\n");
        return BDA_ERROR_ALL;
    }
    const std::uint32_t n1 = FileDumpCoding::getByteCount(data[0], data[1]);
    // Guards the read of the second count just below. With n1 = 10 those bytes are 12 and 13, so
    // at least 14 bytes are needed.
    if (data.size() < n1 + 4u)
    {
        Detail::report(file_dump::File, __LINE__, "error : file dump length error !\n");
        return BDA_ERROR_ALL;
    }
    const std::uint32_t n2 = FileDumpCoding::getByteCount(data[n1 + 2], data[n1 + 3]);
    const std::uint32_t number = buffer.getContentsNumber();
    const auto contType = static_cast<ContSrv::_ContType>(buffer.getContentsType());
    // The type is tested too, since isMixingVoice looks at the number alone.
    const bool mixing = contType == ContSrv::ContType_Voice && isMixingVoice(number);
    ContSrv::Work* client = work();
    if (n2 == 0)
    {
        // Ordinary contents are gathered for one removal in closeType. Mixing voices are removed
        // at once, because the count must already be lower when a later buffer in the same store
        // adds a voice.
        if (!mixing)
        {
            removals.push_back(number);
            return BDA_SUCCESS;
        }
        const unsigned int answer = client->removeContent(contType, number);
        // No voice was there, so the running count stays as it is.
        if (answer == ContSrv::ContRes_DoNothing)
            return BDA_SUCCESS;
        if (!succeeded(answer))
        {
            Detail::report(file_dump::File, __LINE__,
                           "error : contentsWork->removeContent() ! [ ContSrvResult = %d ]\n",
                           static_cast<int>(answer));
            return BDA_ERROR_ALL;
        }
        // The count is unsigned and would wrap to a huge value below 0, making each later new
        // voice look like one too many.
        if (mixingVoiceSum > 0)
            --mixingVoiceSum;
        return BDA_SUCCESS;
    }
    // Both lengths must lie inside what was received.
    if (data.size() < n1 + 5u || data.size() < n1 + 4u + n2)
    {
        Detail::report(file_dump::File, __LINE__, "error : file dump data error !\n");
        return BDA_ERROR_ALL;
    }
    std::string path;
    if (const unsigned int answer = client->getDataFilePath(contType, number, path); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsWork->getDataFilePath() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        return BDA_ERROR_ALL;
    }
    if (mixing)
    {
        std::string current;
        // Only an empty slot adds a voice; overwriting an existing one leaves the count alone.
        // With a maximum of 128 and 128 voices present, a new slot is refused while a replacement
        // still goes through.
        if (client->getContentName(contType, number, current) == ContSrv::ContRes_EmptyContent)
        {
            ++mixingVoiceSum;
            if (mixingVoiceSum > mixingVoiceMax)
            {
                Detail::report(file_dump::File, __LINE__,
                               "error: over num of mixing voices [ num of mixvoice = %d ] !\n",
                               static_cast<int>(mixingVoiceSum));
                --mixingVoiceSum; // nothing was written
                return BDA_ERROR_MIXING_VOICE_FULL;
            }
        }
    }
    // Decode before opening so a corrupt dump never leaves an emptied file behind.
    std::vector<unsigned char> name;
    // A bad name does not stop the write: it is kept in nameOk and reported after the file is
    // open, and the data is still written. Bad data, by contrast, returns before the file is
    // opened.
    const bool nameOk = n1 == 0 || FileDumpCoding::decode(data.data() + 2, n1, name);
    std::vector<unsigned char> bytes;
    if (!FileDumpCoding::decode(data.data() + n1 + 4, n2, bytes))
    {
        Detail::report(file_dump::File, __LINE__, "error : decode error !\n");
        return BDA_ERROR_ALL;
    }
    ContSrv::DataFile* file = client->openDataFile(path.c_str(), ContSrv::OpenMode_Write);
    if (file == nullptr)
    {
        Detail::report(file_dump::File, __LINE__, "error : contentsWork->openDataFile() !\n");
        return BDA_ERROR_ALL;
    }
    ContSrv::Data* block = file->openData();
    if (block == nullptr)
    {
        Detail::report(file_dump::File, __LINE__, "error : contentsDataFile->openData() !\n");
        // The file is already open, so it has to be closed before leaving.
        if (!succeeded(client->closeDataFile(file, contType)))
            Detail::report(file_dump::File, __LINE__, "error : contentsWork->closeDataFile() !\n");
        return BDA_ERROR_ALL;
    }
    std::uint32_t result = BDA_SUCCESS;
    // A zero name length leaves the stored name as it is.
    if (n1 > 0)
    {
        if (!nameOk)
        {
            Detail::report(file_dump::File, __LINE__, "Decode Error !!!\n");
            result |= BDA_ERROR_ALL;
        }
        else
        {
            const std::string text(name.begin(), name.end());
            const unsigned int answer = client->setContentName(contType, number, text.c_str(), false);
            if (!succeededOrNothing(answer))
            {
                Detail::report(file_dump::File, __LINE__,
                               "error : contentsWork->setContentName() ! ret = [%d]\n",
                               static_cast<int>(answer));
                result |= BDA_ERROR_ALL;
            }
        }
    }
    // A short write marks the result as failed, but both closes below still have to run.
    const unsigned int written = block->write(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (written != bytes.size())
    {
        Detail::report(file_dump::File, __LINE__, "error : contentsData->write() ! [ res size = %d ] \n",
                       static_cast<int>(written));
        result |= BDA_ERROR_ALL;
    }
    // The block goes first, as it belongs to the open file. A failure here does not skip closing
    // the file.
    if (const unsigned int answer = file->closeDataWithoutSync(block); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsDataFile->closeDataWithoutSync() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        result |= BDA_ERROR_ALL;
    }
    // Passes the real content type, where the read path passes ContType_Void to avoid the type's
    // budget check.
    if (const unsigned int answer = client->closeDataFile(file, contType); !succeeded(answer))
    {
        Detail::report(file_dump::File, __LINE__,
                       "error : contentsWork->closeDataFile() ! [ ContSrvResult = %d ]\n",
                       static_cast<int>(answer));
        result |= BDA_ERROR_ALL;
    }
    return result;
}

} // namespace BDA
