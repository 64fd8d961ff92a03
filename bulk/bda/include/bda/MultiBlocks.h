#pragma once
// The executors of the multi and performance blocks and of the reverb and chorus blocks that voices,
// multis and performances share. They work on the live multi (or arpeggio) model while the group is the
// edit buffer, else on the temporary one; they answer BDA_SUCCESS, BDA_ERROR_ALL without a model and
// BDA_ERROR_MSG_SIZE when the length is not the block's; all checks come before the first leaf moves.

#include "bda/BulkExecuter.h"

namespace BDA
{

// Multi common (36 00 00) or, as BulkExecuterPerfCommon, performance common (30 00 00). On a dump every
// insertion switch is turned off before the flag bytes set them again.
class KRVBDA_EXPORT BulkExecuterMultiCommon : public BulkExecuter
{
public:
    explicit BulkExecuterMultiCommon(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;

protected:
    std::uint32_t exec(unsigned char* data, std::uint32_t size, bool direction, bool performance);
};

class KRVBDA_EXPORT BulkExecuterPerfCommon : public BulkExecuterMultiCommon
{
public:
    explicit BulkExecuterPerfCommon(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// The reverb and chorus blocks always reach the multi model's reverb and chorus, for voice rows too.
class KRVBDA_EXPORT BulkExecuterVoiceCommonRev : public BulkExecuter
{
public:
    explicit BulkExecuterVoiceCommonRev(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterVoiceCommonCho : public BulkExecuter
{
public:
    explicit BulkExecuterVoiceCommonCho(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// Block types 85 and 97 reach insertion A, 86 and 98 insertion B; any other type is refused.
class KRVBDA_EXPORT BulkExecuterMultiCommonInsAB : public BulkExecuter
{
public:
    explicit BulkExecuterMultiCommonInsAB(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterMultiCommonMeq : public BulkExecuter
{
public:
    explicit BulkExecuterMultiCommonMeq(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterMultiCommonMef : public BulkExecuter
{
public:
    explicit BulkExecuterMultiCommonMef(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterMultiCommonArp : public BulkExecuter
{
public:
    explicit BulkExecuterMultiCommonArp(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// A multi part: a received bank that is not a voice bank keeps the part's bank, and the program is
// limited to the bank's size.
class KRVBDA_EXPORT BulkExecuterMultiPart : public BulkExecuter
{
public:
    explicit BulkExecuterMultiPart(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getPartNum() const { return getIndex(); }
};

// A performance part: the multi part's layout plus "Part Switch" in byte 0 and "Split Hi/Lo" in byte 30.
class KRVBDA_EXPORT BulkExecuterPerfPart : public BulkExecuterMultiPart
{
public:
    explicit BulkExecuterPerfPart(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterMultiPartArp : public BulkExecuter
{
public:
    explicit BulkExecuterMultiPartArp(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getPartNum() const { return getIndex(); }
};

class KRVBDA_EXPORT BulkExecuterMultiPartAd : public BulkExecuter
{
public:
    explicit BulkExecuterMultiPartAd(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getAdPartNum() const { return getIndex(); }
};

} // namespace BDA
