#pragma once

#include <cstdint>

// The kinds, errors and directions of the editor's transfers with the instrument: what a bulk moves, what
// went wrong, and which way a sync goes. Plain 32-bit enumerations; their values are passed between the
// memory API, the device link and the dialogs, and carried in signals.

namespace Bulk
{

// The address lists of the bulk assistant, one per kind of transfer.
enum BulkType : std::int32_t
{
    kMultiBulk = 0,
    kQuickSetupBulk = 1,
    kSystemBulk = 2,
    kMicroTuningBulk = 3,
    kCurrentVoiceBulk = 4,
    kUserNormal1Bulk = 5,
    kUserNormal2Bulk = 6,
    kUserNormal3Bulk = 7,
    kUserNormal4Bulk = 8,
    kUserDrumBulk = 9,
    kPresetFavoriteBulk = 10,
    kAllFavoriteBulk = 11,
    kMixVoiceBulk = 12,
    kUserArpNameBulk = 13,
    kUserMultiNameBulk = 14,
    // Voice or multi, by the editor's mode; turned into 4 or 0 before it reaches the bulk assistant.
    kCurrentBulk = 15,
    // No bulk: the store-to-flash entry, and the current type while nothing runs.
    kNoBulk = 16,
};

// Errors of bulk transfers and syncs.
enum Error : std::int32_t
{
    kNoError = 0,
    kErrorTimeOut = 1,
    kErrorBulkDump = 2,
    kErrorSync = 3,
    kErrorFirmware = 4,
    kErrorPort = 5,
    kErrorHardware = 6,
    kErrorBusy = 7,
};

} // namespace Bulk

namespace R7QEditorMidi
{

// The direction of one step of a sync.
enum SyncDirection : std::int32_t
{
    kSyncToInstrument = 0,
    kSyncFromInstrument = 1,
    // Nothing chosen; a step treats it as from the instrument.
    kSyncUnset = 2,
};

} // namespace R7QEditorMidi
