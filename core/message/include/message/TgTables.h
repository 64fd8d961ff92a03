#pragma once
// Tone-generator tables: for each leaf array that has tone-generator parameters, the command word and the
// parameter code of every leaf; and the small byte tables that go with them.

#include "cma/TgCodes.h"
#include "cma/cma_export.h"

namespace CMA
{

// TgTable: the command word of a leaf array and one entry per leaf, in leaf order; an entry is null when the
// leaf has no tone-generator parameter. Lookups are bounded by the table's own leaf count.
struct TgTable
{
    unsigned int command;
    unsigned short count;
    const TG::Code* const* codes;

    // The code of a leaf, or null for a leaf without one and for an index past the table.
    const TG::Code* code(unsigned short leaf) const { return leaf < count ? codes[leaf] : nullptr; }
};

CMA_EXPORT extern const TgTable tgiSystemParam8Table;
CMA_EXPORT extern const TgTable tgiSystemParam16Table;
CMA_EXPORT extern const TgTable tgiSystemMicroTuningParam8Table;
CMA_EXPORT extern const TgTable tgiSystemSequencerParam8Table;
CMA_EXPORT extern const TgTable tgiMasterEqParam8Table;
CMA_EXPORT extern const TgTable tgiMasterEffectParam8Table;
CMA_EXPORT extern const TgTable tgiMasterEffectParam16Table;
CMA_EXPORT extern const TgTable tgiEffectInsertionAParam16Table;
CMA_EXPORT extern const TgTable tgiEffectInsertionBParam16Table;
CMA_EXPORT extern const TgTable tgiEffectInsertionLParam16Table;
CMA_EXPORT extern const TgTable tgiEffectInsertionParam8Table;
CMA_EXPORT extern const TgTable tgiVoiceEffectReverbParam16Table;
CMA_EXPORT extern const TgTable tgiVoiceEffectChorusParam16Table;
CMA_EXPORT extern const TgTable tgiVoiceEffectReverbParam8Table;
CMA_EXPORT extern const TgTable tgiVoiceEffectChorusParam8Table;
CMA_EXPORT extern const TgTable tgiVoiceCommonParam8Table;
CMA_EXPORT extern const TgTable tgiVoiceElementParam8Table;
CMA_EXPORT extern const TgTable tgiVoiceElementParam16Table;
CMA_EXPORT extern const TgTable tgiMultiCommonParam8Table;
CMA_EXPORT extern const TgTable tgiMultiPartVoiceTable;
CMA_EXPORT extern const TgTable tgiMultiPartParam8Table;
CMA_EXPORT extern const TgTable tgiMultiPartReceiveSwitchTable;
CMA_EXPORT extern const TgTable tgiMultiPartEqParam8Table;
CMA_EXPORT extern const TgTable tgiPartPartAegDecay2TimeTable;
CMA_EXPORT extern const TgTable tgiPartPartFegDecay2TimeTable;
CMA_EXPORT extern const TgTable tgiAdditionalVoiceTable;
CMA_EXPORT extern const TgTable tgiAudioInputPartParam8Table;
CMA_EXPORT extern const TgTable tgiAudioInPartMuteTable;
CMA_EXPORT extern const TgTable tgiAudioVolumeTable;
CMA_EXPORT extern const TgTable tgizNetMonitorInMuteTable;
CMA_EXPORT extern const TgTable tgiNotePitchOffsetTable;
CMA_EXPORT extern const TgTable tgiWaveCommonParam16Table;
CMA_EXPORT extern const TgTable tgiWaveKeybankParam8Table;
CMA_EXPORT extern const TgTable tgiWaveKeybankParam16Table;
CMA_EXPORT extern const TgTable tgiWaveKeybankParam32Table;
CMA_EXPORT extern const TgTable tgiVoiceStoreTable;
CMA_EXPORT extern const TgTable tgiWaveStoreTable;
CMA_EXPORT extern const TgTable tgiWaveformStoreTable;

// The parameter and switch code of insertion unit u (0 to 7): the byte u.
CMA_EXPORT extern const unsigned char tgiEffectInsParamUnitNumber[8];
CMA_EXPORT extern const unsigned char tgiEffectInsSwitchUnitNumber[8];
// Code byte 2 of a micro-tuning note record for user scale table t (0 to 7): the byte t.
CMA_EXPORT extern const unsigned char tgiMicroTuningUserScaleTable[8];
// The tone-generator volume of a volume value v: 0 for 0, 6 for 1, and for 2 to 255 the gain of v / 255 in
// steps of 0.1875 dB below 239, to the nearest integer.
CMA_EXPORT extern const unsigned char tgiAudioVolumeValueTable[256];

// The note pitch offset of note k in table t (0 to 19) is entry t * 128 + k.
inline constexpr unsigned int notePitchOffsetTableSum = 20;
CMA_EXPORT extern const unsigned char NotePitchOffsetTable[notePitchOffsetTableSum * 128];

} // namespace CMA
