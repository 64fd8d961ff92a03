#include "BlockExecuters.h"

#include "bda/MasterRemoteBlocks.h"
#include "bda/SystemBlocks.h"

namespace BDA::Detail
{

std::unique_ptr<BulkExecuter> makeBlockExecuter(std::size_t slot, const BulkExecuterContext& context)
{
    switch (slot)
    {
    // Master and remote templates.
    case 43:
        return std::make_unique<BulkExecuterMasterCommon>(context);
    case 44:
        return std::make_unique<BulkExecuterMasterZone>(context);
    case 45:
        return std::make_unique<BulkExecuterRemoteCommon>(context);
    case 46:
        return std::make_unique<BulkExecuterRemoteController>(context);
    // System memory.
    case 47:
        return std::make_unique<BulkExecuterSystemCommon>(context);
    case 48:
        return std::make_unique<BulkExecuterSystemAd>(context);
    case 49:
    case 50:
        return std::make_unique<BulkExecuterSystemAdInsAB>(context);
    case 51:
        return std::make_unique<BulkExecuterSystemMeq>(context);
    case 52:
        return std::make_unique<BulkExecuterSystemMef>(context);
    case 53:
        return std::make_unique<BulkExecuterSystemMicroTuning>(context);
    case 54:
        return std::make_unique<BulkExecuterSystemMicroTuningName>(context);
    case 55:
        return std::make_unique<BulkExecuterSystemUserQuickSetup>(context);
    case 56:
        return std::make_unique<BulkExecuterSystemSeq>(context);
    case 57:
        return std::make_unique<BulkExecuterSystemRemote>(context);
    default:
        return nullptr;
    }
}

} // namespace BDA::Detail
