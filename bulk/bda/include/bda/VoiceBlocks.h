#pragma once
// The executors of the normal and drum voice blocks (the reverb and chorus blocks are the multi's). They
// work on the voice model of the frame's voice part (and for the EQ on that part of the multi, for the
// arpeggio settings on the arpeggio model): the live models while the group is the edit buffer, else the
// temporary ones. They answer BDA_SUCCESS, BDA_ERROR_ALL without a model and BDA_ERROR_MSG_SIZE when the
// length is not the block's; all checks come before the first leaf moves.

#include "bda/BulkExecuter.h"

namespace BDA
{

// Normal (type 61) or drum (72) voice common, with the EQ of the voice's multi part.
class KRVBDA_EXPORT BulkExecuterVoiceCommon : public BulkExecuter
{
public:
    BulkExecuterVoiceCommon(const BulkExecuterContext& context, std::uint32_t dataSize);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// Types 64 and 75 reach insertion block A, 65 and 76 block B; any other type is refused.
class KRVBDA_EXPORT BulkExecuterVoiceCommonInsAB : public BulkExecuter
{
public:
    explicit BulkExecuterVoiceCommonInsAB(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterVoiceCommonInsL : public BulkExecuter
{
public:
    explicit BulkExecuterVoiceCommonInsL(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// Six controller sets; the normal voice's block (type 67) goes on with the LFO settings.
class KRVBDA_EXPORT BulkExecuterVoiceCommonCtrl : public BulkExecuter
{
public:
    BulkExecuterVoiceCommonCtrl(const BulkExecuterContext& context, std::uint32_t dataSize);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

class KRVBDA_EXPORT BulkExecuterVoiceCommonArp : public BulkExecuter
{
public:
    explicit BulkExecuterVoiceCommonArp(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// The element blocks load with the element's cross-leaf correction off, so that break points are taken as
// received whatever the element held before.
class KRVBDA_EXPORT BulkExecuterNormalVoiceElmOsc : public BulkExecuter
{
public:
    explicit BulkExecuterNormalVoiceElmOsc(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getElmNum() const { return getIndex(); }
};

class KRVBDA_EXPORT BulkExecuterNormalVoiceElmFilter : public BulkExecuter
{
public:
    explicit BulkExecuterNormalVoiceElmFilter(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getElmNum() const { return getIndex(); }
};

class KRVBDA_EXPORT BulkExecuterDrumVoiceKey : public BulkExecuter
{
public:
    explicit BulkExecuterDrumVoiceKey(const BulkExecuterContext& context);
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getKeyNum() const { return getIndex(); }
};

} // namespace BDA
