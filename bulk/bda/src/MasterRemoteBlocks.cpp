/*
 * Moves master and remote-control settings between bulk blocks and the parameter models, in either
 * direction. Each executer finds its model or element, has the pointer and block length checked,
 * and then carries the texts and the layout tables' bytes. The same tables serve both directions,
 * so one entry fixes where a leaf is read and where it is written. Nothing in a block may be
 * touched before the check has returned BDA_SUCCESS, because the code after it dereferences the
 * pointer and uses fixed offsets.
 */
#include "bda/MasterRemoteBlocks.h"

#include "BlockModels.h"
#include "BlockTransfer.h"
#include "cma/MasterParameterModel.h"
#include "cma/RemoteParameterModel.h"

namespace BDA
{

namespace master_remote_blocks
{

constexpr const char* MasterFile = "BulkExecuterMaster";
constexpr const char* RemoteFile = "BulkExecuterRemote";

using Transfer::Coding;
using Transfer::Run;

// Master common: bytes 0-19 the name, 20-24 unused, 30 a nibble pair (leaves 5 and 6).
constexpr Run masterCommonLayout[] = {{25, 0, 5, Coding::Byte}};
// Kept apart from the run above because the nibble pair of byte 30 lies between them and is
// carried by execParam. Leaf 7 thus continues after the pair's leaves 5 and 6.
constexpr Run masterCommonLastLayout[] = {{31, 7, 1, Coding::Byte}};

// Master zone. Byte 11 carries "Transmit RB" (16) at bit 2, before the two MIDI switches; byte 13 bit 3
// and leaf 27 "Transmit BC" are in no block.
constexpr Run masterZoneLayout[] = {
    {0, 0, 1, Coding::Low4},      {0, 1, 1, Coding::Flag, 4},   {0, 2, 1, Coding::Flag, 5},
    {1, 3, 4, Coding::Byte},      {6, 7, 5, Coding::Byte},      {11, 12, 1, Coding::Flag, 0},
    {11, 13, 1, Coding::Flag, 1}, {11, 16, 1, Coding::Flag, 2}, {11, 14, 1, Coding::Flag, 3},
    {11, 15, 1, Coding::Flag, 4}, {12, 17, 1, Coding::Flag, 0}, {12, 18, 1, Coding::Flag, 1},
    {12, 19, 1, Coding::Flag, 2}, {12, 20, 1, Coding::Flag, 3}, {12, 21, 1, Coding::Flag, 4},
    {12, 22, 1, Coding::Flag, 5}, {12, 23, 1, Coding::Flag, 6}, {13, 24, 1, Coding::Flag, 0},
    {13, 25, 1, Coding::Flag, 1}, {13, 26, 1, Coding::Flag, 2}, {13, 28, 1, Coding::Flag, 4},
    {13, 29, 1, Coding::Flag, 5}, {13, 30, 1, Coding::Flag, 6}, {14, 31, 2, Coding::Byte},
};
// The last run covers bytes 14 and 15, so the extent is 16, the length the zone executer gives its
// base. A run added past byte 15 stops the build here.
static_assert(Transfer::extent(masterZoneLayout) == 16);

// Remote common: 0-12 the template name, 13-24 the instrument plug-in's name.
constexpr Run remoteCommonLayout[] = {{25, 0, 2, Coding::Byte}};
// Remote controller: 0-8 the parameter id, 9-23 the parameter name.
constexpr Run remoteControllerLayout[] = {{24, 0, 2, Coding::Byte}};

// Selects between the core model and the job tools' temporary one for this executer. The result
// may be null, so callers pass it through checkBlock before using it.
CMA::MasterParameterModel* masterModel(const BulkExecuter& executer)
{
    return Detail::chooseModel(executer, &CMA::CoreModel::master, &CMA::JobTools::getTemporaryMasterModel);
}

CMA::RemoteParameterModel* remoteModel(const BulkExecuter& executer)
{
    return Detail::chooseModel(executer, &CMA::CoreModel::remote, &CMA::JobTools::getTemporaryRemoteModel);
}

} // namespace master_remote_blocks
using master_remote_blocks::masterCommonLastLayout;
using master_remote_blocks::masterCommonLayout;
using master_remote_blocks::MasterFile;
using master_remote_blocks::masterModel;
using master_remote_blocks::masterZoneLayout;
using master_remote_blocks::remoteCommonLayout;
using master_remote_blocks::remoteControllerLayout;
using master_remote_blocks::RemoteFile;
using master_remote_blocks::remoteModel;

// The length 32 is one past the last byte carried below, byte 31.
BulkExecuterMasterCommon::BulkExecuterMasterCommon(const BulkExecuterContext& context)
    : BulkExecuter(context, 32)
{
}

std::uint32_t BulkExecuterMasterCommon::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::MasterParameterModel* model = masterModel(*this);
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, model, data, size, MasterFile, __LINE__,
                               "error : invalid length. (Master Common): correct = [%02x], data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execParam<21>(model->common.nameLeaf, data, direction);
    Transfer::transfer(masterCommonLayout, model->common.param8, data, direction);
    (void)execParam(model->common.param8, 5, model->common.param8, 6, &data[30], direction);
    // Byte 31 to leaf 7, the end of the block.
    Transfer::transfer(masterCommonLastLayout, model->common.param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterMasterZone::BulkExecuterMasterZone(const BulkExecuterContext& context) : BulkExecuter(context, 16)
{
}

std::uint32_t BulkExecuterMasterZone::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::MasterParameterModel* model = masterModel(*this);
    // A missing model and a missing zone both end as a null pointer here, so the single check
    // below handles either. The model must be tested first, since getElement is called through it.
    CMA::MasterParameterModel::ZoneNode* zone =
        model != nullptr ? model->zone.getElement(getZoneNum()) : nullptr;
    if (const std::uint32_t checked =
            Detail::checkBlock(*this, zone, data, size, MasterFile, __LINE__,
                               "error : invalid length. (Master Zone): correct = [%02x], data = [%02x]\n",
                               "error :model is NULL !\n");
        checked != BDA_SUCCESS)
        return checked;
    // Several leaves share a byte. A first byte of 0x35, for example, stands for 5 in leaf 0 (low
    // four bits), 1 in leaf 1 (bit 4) and 1 in leaf 2 (bit 5).
    Transfer::transfer(masterZoneLayout, zone->param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterRemoteCommon::BulkExecuterRemoteCommon(const BulkExecuterContext& context)
    : BulkExecuter(context, 27)
{
}

std::uint32_t BulkExecuterRemoteCommon::execBulkBlock(unsigned char* data, std::uint32_t size, bool direction)
{
    CMA::RemoteParameterModel* model = remoteModel(*this);
    if (const std::uint32_t checked = Detail::checkBlock(
            *this, model, data, size, RemoteFile, __LINE__,
            "error : wrong data length. (Remote Common): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execParam<14>(model->common.templateName, data, direction);
    (void)execParam<13>(model->common.vstiName, data + 13, direction);
    // The two texts take 13 + 12 = 25 bytes, so the leaves start at byte 25 and end the 27-byte
    // block. Each text's template argument is one more than the bytes it has in the block; keep
    // that relation when changing a length.
    Transfer::transfer(remoteCommonLayout, model->common.param8, data, direction);
    return BDA_SUCCESS;
}

BulkExecuterRemoteController::BulkExecuterRemoteController(const BulkExecuterContext& context)
    : BulkExecuter(context, 26)
{
}

std::uint32_t BulkExecuterRemoteController::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                          bool direction)
{
    CMA::RemoteParameterModel* model = remoteModel(*this);
    // The controller number selects the element, and a null model is turned into a null controller
    // so that checkBlock reports both cases.
    CMA::RemoteParameterModel::ControllerNode* controller =
        model != nullptr ? model->controllers.getElement(getControllerNum()) : nullptr;
    if (const std::uint32_t checked = Detail::checkBlock(
            *this, controller, data, size, RemoteFile, __LINE__,
            "error : wrong data length. (Remote Controller): Correct = [%02x], Data = [%02x]\n");
        checked != BDA_SUCCESS)
        return checked;
    (void)execParam<10>(controller->parameterId, data, direction);
    (void)execParam<16>(controller->parameterName, data + 9, direction);
    // The id fills bytes 0-8 and the name bytes 9-23, which leaves bytes 24 and 25 for the two
    // leaves.
    Transfer::transfer(remoteControllerLayout, controller->param8, data, direction);
    return BDA_SUCCESS;
}

} // namespace BDA
