#pragma once
// The executors of the system memory's blocks. Each one always reads and writes the live system model of the
// job tool box, whatever the shared server-model flag says. Every one answers
// BDA_SUCCESS_RECEIVED_SYSTEM_BULK, or BDA_ERROR_MSG_SIZE (with a report, nothing touched) when the block's
// length is not its data size.

#include "bda/BulkExecuter.h"

namespace CMA
{
class SystemParameterModel;
}

namespace BDA
{

// The common steps: the live model, the length check and its report under the block's name.
class KRVBDA_EXPORT BulkExecuterSystemBase : public BulkExecuter
{
public:
    BulkExecuterSystemBase(const BulkExecuterContext& context, std::uint32_t dataSize, const char* name);
    ~BulkExecuterSystemBase() override;

protected:
    // The live system model, or null (with a report) when the block cannot be taken: no model, or the
    // length differs (then `result` is BDA_ERROR_MSG_SIZE, else BDA_ERROR_ALL).
    CMA::SystemParameterModel* prepare(const unsigned char* data, std::uint32_t size, std::uint32_t& result);

private:
    const char* name_;
};

class KRVBDA_EXPORT BulkExecuterSystemCommon : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemCommon(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterSystemAd : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemAd(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getAdPartNum() const { return getIndex(); }
};

// Serves insertion block A (type 51) or B (type 52); any other type is refused before the length.
class KRVBDA_EXPORT BulkExecuterSystemAdInsAB : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemAdInsAB(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterSystemMeq : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemMeq(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterSystemMef : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemMef(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterSystemMicroTuning : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemMicroTuning(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getMucroTuningNum() const { return getIndex(); }
};

class KRVBDA_EXPORT BulkExecuterSystemMicroTuningName : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemMicroTuningName(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getMicroTuningNum() const { return getIndex(); }
};

// The quick setup is chosen by the low two bits of the block address's mid byte.
class KRVBDA_EXPORT BulkExecuterSystemUserQuickSetup : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemUserQuickSetup(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterSystemSeq : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemSeq(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterSystemRemote : public BulkExecuterSystemBase
{
public:
    explicit BulkExecuterSystemRemote(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

} // namespace BDA
