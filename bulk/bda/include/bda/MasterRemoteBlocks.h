#pragma once
// The executors of the master blocks (common, four zones) and the remote template blocks (common, twelve
// controllers). They work on the live master or remote model while the group is the edit buffer, else on
// the temporary one; they answer BDA_SUCCESS, BDA_ERROR_ALL without a model, BDA_ERROR_MSG_SIZE when the
// length is not the block's.

#include "bda/BulkExecuter.h"

namespace BDA
{

class KRVBDA_EXPORT BulkExecuterMasterCommon : public BulkExecuter
{
public:
    explicit BulkExecuterMasterCommon(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterMasterZone : public BulkExecuter
{
public:
    explicit BulkExecuterMasterZone(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getZoneNum() const { return getIndex(); }
};

class KRVBDA_EXPORT BulkExecuterRemoteCommon : public BulkExecuter
{
public:
    explicit BulkExecuterRemoteCommon(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterRemoteController : public BulkExecuter
{
public:
    explicit BulkExecuterRemoteController(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getControllerNum() const { return getIndex(); }
};

} // namespace BDA
