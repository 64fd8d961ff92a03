/*
 * Turns a slot number of the creator's table into a new executor object of the class that handles
 * that slot's bulk block. The slot picks the class, and the context is handed on to whichever
 * constructor is chosen. Slots whose blocks share a layout share a class, and such a class later
 * tells its blocks apart by block type or index, not by slot. A switch covers slots 2 to 62, a
 * range test after it covers the favourite blocks, and what is left yields null.
 */
#include "BlockExecuters.h"

#include "bda/FavoriteBlock.h"
#include "bda/FileDump.h"
#include "bda/MasterRemoteBlocks.h"
#include "bda/MultiBlocks.h"
#include "bda/StandaloneBlocks.h"
#include "bda/SystemBlocks.h"
#include "bda/VoiceBlocks.h"

namespace BDA::Detail
{

// Each call builds a separate object that the caller owns, even for slots sharing a class. The
// case numbers must stay in step with the creator's slot table, since slotDataSize is asked with
// the same number.
std::unique_ptr<BulkExecuter> makeBlockExecuter(std::size_t slot, const BulkExecuterContext& context)
{
    switch (slot)
    {
    // Normal voice (the sizes are the creator's).
    case 2:
    case 12:
        // Normal and drum common blocks share this class, so the length has to come from the slot;
        // classes built from the context alone take no size here.
        return std::make_unique<BulkExecuterVoiceCommon>(context, BulkExecuterCreator::slotDataSize(slot));
    case 5:
    case 6:
    case 15:
    case 16:
        // Insertion A and B get the same class because the executor picks the block from the block
        // type when it runs.
        return std::make_unique<BulkExecuterVoiceCommonInsAB>(context);
    case 7:
    case 17:
        return std::make_unique<BulkExecuterVoiceCommonInsL>(context);
    case 8:
    case 18:
        return std::make_unique<BulkExecuterVoiceCommonCtrl>(context,
                                                             BulkExecuterCreator::slotDataSize(slot));
    case 9:
    case 19:
        return std::make_unique<BulkExecuterVoiceCommonArp>(context);
    case 10:
        return std::make_unique<BulkExecuterNormalVoiceElmOsc>(context);
    case 11:
        return std::make_unique<BulkExecuterNormalVoiceElmFilter>(context);
    case 20:
        return std::make_unique<BulkExecuterDrumVoiceKey>(context);
    // Reverb and chorus of the normal and the drum voice.
    case 3:
    case 13:
        return std::make_unique<BulkExecuterVoiceCommonRev>(context);
    case 4:
    case 14:
        return std::make_unique<BulkExecuterVoiceCommonCho>(context);
    // Multi and performance.
    case 21:
        return std::make_unique<BulkExecuterMultiCommon>(context);
    case 32:
        return std::make_unique<BulkExecuterPerfCommon>(context);
    case 22:
    case 33:
        // The voice-named class fits here too, as it works on the multi model's reverb for every
        // kind of row.
        return std::make_unique<BulkExecuterVoiceCommonRev>(context);
    case 23:
    case 34:
        return std::make_unique<BulkExecuterVoiceCommonCho>(context);
    case 24:
    case 25:
    case 35:
    case 36:
        return std::make_unique<BulkExecuterMultiCommonInsAB>(context);
    case 26:
    case 37:
        return std::make_unique<BulkExecuterMultiCommonMeq>(context);
    case 27:
    case 38:
        return std::make_unique<BulkExecuterMultiCommonMef>(context);
    case 28:
    case 39:
        return std::make_unique<BulkExecuterMultiCommonArp>(context);
    case 29:
        return std::make_unique<BulkExecuterMultiPart>(context);
    case 40:
        return std::make_unique<BulkExecuterPerfPart>(context);
    case 30:
    case 41:
        return std::make_unique<BulkExecuterMultiPartArp>(context);
    case 31:
    case 42:
        return std::make_unique<BulkExecuterMultiPartAd>(context);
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
        // A or B is decided by block type 51 or 52, a numbering separate from these slots.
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
    // Editor names and the screen capture.
    case 58:
        return std::make_unique<BulkExecuterEditorWaveName>(context);
    case 59:
        return std::make_unique<BulkExecuterEditorArpName>(context);
    case 60:
        return std::make_unique<BulkExecuterEditorMultiName>(context);
    case 61:
        // Received dumps collect inside this object until a store block writes them, so one
        // instance has to serve receiving and storing.
        return std::make_unique<BulkExecuterFileDump>(context);
    case 62:
        return std::make_unique<BulkExecuterScreenCap>(context);
    // Leaves the switch without returning, so that slots 63 to 78 reach the range test below.
    default:
        break;
    }
    // Favourites: slots 63-74 serve voice banks 0-11, then banks 14, 12, 13 and 15.
    if (slot >= 63 && slot <= 78)
    {
        static constexpr unsigned short lastBanks[] = {14, 12, 13, 15};
        // Slot 70 gives bank 7, and slot 76 gives lastBanks[1], bank 12. The range test keeps the
        // table index within 0 to 3.
        const auto bank = static_cast<unsigned short>(slot <= 74 ? slot - 63 : lastBanks[slot - 75]);
        return std::make_unique<BulkExecuterFavorite>(context, bank, BulkExecuterCreator::slotDataSize(slot));
    }
    // Reached by slots 0 and 1 and by anything above 78.
    return nullptr;
}

} // namespace BDA::Detail
