#pragma once
// The favourite block of one voice bank: one mark per program, a one-block bulk of its own. The marks live
// in the content service's voice contents, not in a parameter model.

#include "bda/BulkExecuter.h"

namespace ContSrv
{
class Work;
}

namespace BDA
{

class KRVBDA_EXPORT BulkExecuterFavorite : public BulkExecuter
{
public:
    // `bankIndex` into the voice bank table; `programs` is the bank's size (and the block's data size).
    BulkExecuterFavorite(const BulkExecuterContext& context, unsigned short bankIndex,
                         std::uint32_t programs);
    ~BulkExecuterFavorite() override;
    // BDA_SUCCESS_RECEIVED_1BLOCK_BULK or-ed with the side's result; BDA_ERROR_MSG_SIZE for a wrong length.
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    // Marks into the content service; only the last mark asks for the favourite file's rewrite.
    std::uint32_t execBulkBlockForBulkDump(const unsigned char* data, std::uint32_t size);
    std::uint32_t execBulkBlockForBulkReq(unsigned char* data, std::uint32_t size);

private:
    ContSrv::Work* work() const;
    std::uint32_t contentType_;
    std::uint32_t firstContentNumber_;
    std::uint32_t endContentNumber_;
};

} // namespace BDA
