/*
 * Carries system-wide settings between bulk data and the live system parameter model, with one
 * executer for each kind of block. An execBulkBlock calls prepare, which finds the model and
 * checks the length, then picks the node it needs and moves the values, with direction deciding
 * which way they go. Plain values travel by Run tables through Transfer::transfer, while effects,
 * EQ, A/D parts and names go through other helpers. The model is the core model's own, so a
 * received dump is written straight into it, without a staging copy here.
 */
#include "bda/SystemBlocks.h"

#include "BlockModels.h"
#include "BlockTransfer.h"
#include "Report.h"
#include "cma/SystemModel.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"

namespace BDA
{

namespace system_blocks
{

constexpr const char* File = "BulkExecuterSystem";

using Transfer::Array;
using Transfer::Coding;
using Transfer::Run;

// System Common: node "system". Bytes 12, 15, 16, 19, 22, 23, 33, 34, 36-39, 54, 58 and 63 are reserved.
constexpr Run systemCommonLayout[] = {
    {0, 0, 2, Coding::Byte},      {2, 0, 1, Coding::Nibble16, 0, Array::Wide}, // "Master Tune"
    {6, 2, 6, Coding::Byte},      {13, 8, 2, Coding::Byte},
    {17, 10, 2, Coding::Byte},    {20, 12, 2, Coding::Byte},
    {24, 14, 2, Coding::Byte},    {26, 16, 1, Coding::Flag, 0}, // panel lock: All, Transpose, Number1-16
    {26, 17, 1, Coding::Flag, 1}, {26, 18, 1, Coding::Flag, 2},
    {27, 19, 6, Coding::Byte},    {35, 25, 1, Coding::Byte},
    {40, 26, 14, Coding::Byte},   {55, 40, 3, Coding::Byte},
    {59, 43, 4, Coding::Byte},    {64, 47, 1, Coding::Byte},
};
// A run gives data offset, parameter index, count and coding, so {40, 26, 14} ties byte 41 to
// parameter 27. The 8-bit parameters run without a gap from 0 to 47, while the offsets skip the
// reserved bytes. The Wide run has an index of its own, into the 16-bit values, and takes bytes 2
// to 5; the three flags share byte 26. The extent has to equal the 65 bytes the System Common
// constructor passes, since prepare checks the buffer against that size.
static_assert(Transfer::extent(systemCommonLayout) == 65);

// A Pair8 value takes two bytes, so twelve of them fill the 24-byte block; value 3 lies in bytes 6
// and 7.
constexpr Run microTuningLayout[] = {{0, 0, 12, Coding::Pair8}};
static_assert(Transfer::extent(microTuningLayout) == 24);

constexpr Run quickSetupLayout[] = {{8, 0, 4, Coding::Byte}}; // bytes 0-7: the name
// Bytes 4 to 10 and 14 to 21 of the 22-byte block belong to no run. Byte 11 holds parameter 4.
constexpr Run seqLayout[] = {{0, 0, 4, Coding::Byte}, {11, 4, 3, Coding::Byte}};
constexpr Run remoteLayout[] = {{0, 0, 5, Coding::Byte}};
// Offset 35 is the last byte of the 36-byte master effect block, just behind a stretch as long as
// the 35-byte insertion blocks that also go through execBulkBlockFx.
constexpr Run masterEffectSwitchLayout[] = {{35, 0, 1, Coding::Byte}};

// Gives null if the tools or the core model are missing; prepare turns that into an error, so the
// executers need no check of their own.
CMA::SystemParameterModel* liveSystem(CMA::JobTools* tools)
{
    CMA::CoreModel* core = tools != nullptr ? tools->getCoreModel() : nullptr;
    return core != nullptr ? core->system() : nullptr;
}

} // namespace system_blocks
using system_blocks::liveSystem;
using system_blocks::masterEffectSwitchLayout;
using system_blocks::microTuningLayout;
using system_blocks::quickSetupLayout;
using system_blocks::remoteLayout;
using system_blocks::seqLayout;
using system_blocks::systemCommonLayout;

BulkExecuterSystemBase::BulkExecuterSystemBase(const BulkExecuterContext& context, std::uint32_t dataSize,
                                               const char* name)
    : BulkExecuter(context, dataSize), name_(name)
{
}

BulkExecuterSystemBase::~BulkExecuterSystemBase() = default;

// The executers must stop on a null return and hand back result, which is set on every path:
// BDA_ERROR_ALL without a model, BDA_ERROR_MSG_SIZE for a wrong length or null buffer. The model
// is looked up first, so its absence hides a length error. On success result already holds the
// final code, one that the dump receiver acknowledges, so an executer that fails later has to
// return its own error instead.
CMA::SystemParameterModel* BulkExecuterSystemBase::prepare(const unsigned char* data, std::uint32_t size,
                                                           std::uint32_t& result)
{
    CMA::SystemParameterModel* model = liveSystem(getJobTools());
    result = BDA_ERROR_ALL;
    if (model == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__, "error : no system model! (%s)\n", name_);
        return nullptr;
    }
    if (size != getDataSize() || data == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__,
                       "Wrong data length. (%s): Correct = [%02x], Data = [%02x]\n", name_,
                       static_cast<unsigned int>(getDataSize()), static_cast<unsigned int>(size));
        result = BDA_ERROR_MSG_SIZE;
        return nullptr;
    }
    result = BDA_SUCCESS_RECEIVED_SYSTEM_BULK;
    return model;
}

// --- System Common ---

BulkExecuterSystemCommon::BulkExecuterSystemCommon(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 65, "System Common")
{
}

std::uint32_t BulkExecuterSystemCommon::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    // The layout mixes two widths, so both arrays are passed: the Wide run uses param16, the
    // others param8.
    Transfer::transfer(systemCommonLayout, &model->system.param8, &model->system.param16, data, direction);
    return result;
}

// --- A/D part ---

BulkExecuterSystemAd::BulkExecuterSystemAd(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 8, "System AD")
{
}

std::uint32_t BulkExecuterSystemAd::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    CMA::SystemParameterModel::AudioInputPartNode* part = model->audioInputPart(getAdPartNum());
    // A part number without a node must not fall through to the success code that prepare has
    // already stored.
    if (part == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__, "System AD Part Error ! [part = %d]\n", getAdPartNum());
        return BDA_ERROR_ALL;
    }
    (void)execBulkBlockPartAd(part->param8, data, direction);
    return result;
}

// --- A/D insertion A and B ---

BulkExecuterSystemAdInsAB::BulkExecuterSystemAdInsAB(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 35, "System AD Ins AB")
{
}

std::uint32_t BulkExecuterSystemAdInsAB::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                       bool direction)
{
    const BulkBlockType type = getBulkBlockType();
    // Subtracting 51 further down turns the type into node 0 or 1, so other types are turned away
    // here, before the model is looked up.
    if (type != 51 && type != 52)
    {
        Detail::report(system_blocks::File, __LINE__, "Multi AD Part Ins Block Error !\n");
        return BDA_ERROR_ALL;
    }
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    CMA::BlockNode* block = model->adInsertion.block(static_cast<unsigned short>(type - 51));
    if (block == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__, "Multi AD Part Ins Block Error !\n");
        return BDA_ERROR_ALL;
    }
    (void)execBulkBlockFx(block->param16, data, direction);
    return result;
}

// --- master EQ and master effect ---

BulkExecuterSystemMeq::BulkExecuterSystemMeq(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 20, "System MEQ")
{
}

std::uint32_t BulkExecuterSystemMeq::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    // Stays alive until the function returns and so spans the transfer. It needs a name: an
    // unnamed temporary would be destroyed at the end of its own statement, before a value moves.
    const Detail::CorrectionOff off(model->masterEq.param8);
    (void)execBulkBlockCommonMeq(model->masterEq.param8, data, direction);
    return result;
}

BulkExecuterSystemMef::BulkExecuterSystemMef(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 36, "System MEF")
{
}

std::uint32_t BulkExecuterSystemMef::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    (void)execBulkBlockFx(model->masterEffect.param16, data, direction);
    // The effect values are in param16 and the switch in param8, so the block takes two steps over
    // one buffer: execBulkBlockFx, then this run for byte 35.
    Transfer::transfer(masterEffectSwitchLayout, model->masterEffect.param8, data, direction);
    return result;
}

// --- micro tunings ---

BulkExecuterSystemMicroTuning::BulkExecuterSystemMicroTuning(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 24, "Micro Tuning")
{
}

std::uint32_t BulkExecuterSystemMicroTuning::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                           bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    // The number comes from getMucroTuningNum here and from getMicroTuningNum in the name block.
    // These are two separate methods, so check both when the numbering changes.
    CMA::SystemParameterModel::MicroTuningNode* tuning = model->microTuning(getMucroTuningNum());
    if (tuning == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__, "Micro Tuning Number Error ! [number = %d]\n",
                       getMucroTuningNum());
        return BDA_ERROR_ALL;
    }
    Transfer::transfer(microTuningLayout, tuning->param8, data, direction);
    return result;
}

BulkExecuterSystemMicroTuningName::BulkExecuterSystemMicroTuningName(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 20, "Micro Tuning Name")
{
}

std::uint32_t BulkExecuterSystemMicroTuningName::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                               bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    // A tuning's values and its name travel in separate blocks, so a dump of one leaves the other
    // as it was.
    CMA::SystemParameterModel::MicroTuningNode* tuning = model->microTuning(getMicroTuningNum());
    if (tuning == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__, "Micro Tuning Number Error ! [number = %d]\n",
                       getMicroTuningNum());
        return BDA_ERROR_ALL;
    }
    (void)execParam<21>(tuning->name, data, direction);
    return result;
}

// --- quick setups, sequencer, remote ---

BulkExecuterSystemUserQuickSetup::BulkExecuterSystemUserQuickSetup(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 12, "User Quick Setup")
{
}

std::uint32_t BulkExecuterSystemUserQuickSetup::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                              bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    // The two low bits of the middle address byte pick the setup, giving 0 to 3; 0x22, for
    // instance, gives 2. The higher bits are ignored.
    const auto number = static_cast<unsigned short>(getAddress().getMid() & 0x03);
    CMA::SystemParameterModel::QuickSetupNode* setup = model->quickSetup(number);
    // Checked before either part moves, so a missing setup changes neither a name nor values.
    if (setup == nullptr)
    {
        Detail::report(system_blocks::File, __LINE__, "User Quick Setup Number Error ! [number = %d]\n",
                       number);
        return BDA_ERROR_ALL;
    }
    (void)execParam<9>(setup->name, data, direction);
    // The values follow the eight name bytes, so byte 10 is parameter 2.
    Transfer::transfer(quickSetupLayout, setup->param8, data, direction);
    return result;
}

BulkExecuterSystemSeq::BulkExecuterSystemSeq(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 22, "Seq")
{
}

std::uint32_t BulkExecuterSystemSeq::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    Transfer::transfer(seqLayout, model->sequencer.param8, data, direction);
    return result;
}

BulkExecuterSystemRemote::BulkExecuterSystemRemote(const BulkExecuterContext& context)
    : BulkExecuterSystemBase(context, 5, "Remote")
{
}

std::uint32_t BulkExecuterSystemRemote::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    std::uint32_t result = 0;
    CMA::SystemParameterModel* model = prepare(data, size, result);
    if (model == nullptr)
        return result;
    // The five bytes map one to one onto parameters 0 to 4 and fill the whole block.
    Transfer::transfer(remoteLayout, model->remote.param8, data, direction);
    return result;
}

} // namespace BDA
