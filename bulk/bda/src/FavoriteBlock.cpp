/*
 * Transfers the favorite flags of one voice bank, one byte per program. The constructor fixes the
 * range of content numbers, and execBulkBlock checks the length before it sends the data to the
 * dump or the request side. Both sides start at the bank's first number plus the low address byte,
 * stop at the bank's end and go through the content service program by program.
 */
#include "bda/FavoriteBlock.h"

#include "BlockModels.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"

namespace BDA
{

namespace favorite_block
{

constexpr const char* File = "BulkExecuterFavorite";

} // namespace favorite_block

// endContentNumber_ is calculated from firstContentNumber_, so that member has to be declared
// first in the class. The end is exclusive: 128 programs cover the first number up to the first
// plus 127.
BulkExecuterFavorite::BulkExecuterFavorite(const BulkExecuterContext& context, unsigned short bankIndex,
                                           std::uint32_t programs)
    : BulkExecuter(context, programs), contentType_(ContSrv::ContType_Voice),
      firstContentNumber_(CMA::JobTools::getVoiceContentNumber(bankIndex, 0)),
      endContentNumber_(firstContentNumber_ + programs)
{
}

BulkExecuterFavorite::~BulkExecuterFavorite() = default;

// Returns null when there are no job tools, so both directions test the result before use.
ContSrv::Work* BulkExecuterFavorite::work() const
{
    return getJobTools() != nullptr ? getJobTools()->getWork() : nullptr;
}

std::uint32_t BulkExecuterFavorite::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    // The exact length is required in both directions, because on a request data is the output
    // buffer that gets one byte per program.
    if (size != getDataSize() || data == nullptr)
    {
        Detail::report(favorite_block::File, __LINE__,
                       "error : invalid length. ( Favorite ): Correct = [0x%02x], Data = [0x%02x]\n",
                       static_cast<unsigned int>(getDataSize()), static_cast<unsigned int>(size));
        return BDA_ERROR_MSG_SIZE;
    }
    const std::uint32_t side = direction == IS_BULK_DUMP ? execBulkBlockForBulkDump(data, size)
                                                         : execBulkBlockForBulkReq(data, size);
    // The received flag is set even when the side failed; the error bits are joined to it, so test
    // for them rather than for equality with a success value.
    return BDA_SUCCESS_RECEIVED_1BLOCK_BULK | side;
}

std::uint32_t BulkExecuterFavorite::execBulkBlockForBulkDump(const unsigned char* data, std::uint32_t size)
{
    const std::uint32_t first = firstContentNumber_ + getAddress().getLo();
    // Must come before the subtraction below, which is unsigned and would wrap if first were past
    // the end.
    if (first >= endContentNumber_)
    {
        Detail::report(favorite_block::File, __LINE__, "error : invalid lo address ! [ lo = %d ]\n",
                       getAddress().getLo());
        return BDA_ERROR_ALL;
    }
    ContSrv::Work* client = work();
    if (client == nullptr)
        return BDA_ERROR_ALL;
    // Programs past the bank's end are never written, whatever the low byte.
    const std::uint32_t count = std::min<std::uint32_t>(size, endContentNumber_ - first);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto flag = static_cast<ContSrv::_ContFavoriteFlag>(data[i]);
        // The last argument is true for the final program alone. With a bank of 128 programs and
        // low byte 16, count is 112, so that is i = 111, and the last 16 bytes are ignored.
        const unsigned int answer = client->setContentFavoriteFlag(
            static_cast<ContSrv::_ContType>(contentType_), first + i, flag, i + 1 == count);
        // DoNothing counts as success. Any other answer stops the loop, and the flags set before
        // it are not undone here.
        if (answer != ContSrv::ContRes_Success && answer != ContSrv::ContRes_DoNothing)
        {
            Detail::report(
                favorite_block::File, __LINE__,
                "error : contWork->setContentFavoriteFlag() ! [ ContSrvResult = %d, contType = %d, "
                "contNum = 0x%x ]\n",
                static_cast<int>(answer), static_cast<int>(contentType_), first + i);
            return BDA_ERROR_ALL;
        }
    }
    return BDA_SUCCESS;
}

std::uint32_t BulkExecuterFavorite::execBulkBlockForBulkReq(unsigned char* data, std::uint32_t size)
{
    const std::uint32_t first = firstContentNumber_ + getAddress().getLo();
    if (first >= endContentNumber_)
    {
        Detail::report(favorite_block::File, __LINE__, "error : wrong lo address ! [ lo = %d ]\n",
                       getAddress().getLo());
        return BDA_ERROR_ALL;
    }
    ContSrv::Work* client = work();
    if (client == nullptr)
        return BDA_ERROR_ALL;
    // Bytes of data past count are left as the caller passed them.
    const std::uint32_t count = std::min<std::uint32_t>(size, endContentNumber_ - first);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ContSrv::_ContentInfo info;
        const unsigned int answer =
            client->getContentInformation(static_cast<ContSrv::_ContType>(contentType_), first + i, info);
        // An empty program is no error and still gets its byte, so that data[i] belongs to program
        // first + i throughout.
        if (answer != ContSrv::ContRes_Success && answer != ContSrv::ContRes_EmptyContent)
        {
            Detail::report(favorite_block::File, __LINE__,
                           "error : contWork->getContentInformation() ! [ ContSrvResult = %d, contType = %d, "
                           "contNum = 0x%x ]\n",
                           static_cast<int>(answer), static_cast<int>(contentType_), first + i);
            return BDA_ERROR_ALL;
        }
        data[i] = static_cast<unsigned char>(info.favoriteFlag);
    }
    return BDA_SUCCESS;
}

} // namespace BDA
