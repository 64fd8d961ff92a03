// Parameter tables and value lists of the system parameter model.
#pragma once

#include "cma/ParamTable.h"
#include "cma/cma_export.h"

namespace CMA
{

inline constexpr unsigned short systemParam8Count = 53;
inline constexpr unsigned short systemParam16Count = 1;
inline constexpr unsigned short systemAudioInputPartParam8Rows = 8;
inline constexpr unsigned short systemAudioInputPartParam8Count = 7; // the parts use rows 0..6
inline constexpr unsigned short systemMicroTuningParam8Count = 12;
inline constexpr unsigned short systemSeqParam8Count = 7;
inline constexpr unsigned short systemQuickSetupParam8Count = 4;
inline constexpr unsigned short systemRemoteParam8Count = 5;

CMA_EXPORT extern const ParamSpecEntry<unsigned char> systemParam8Spec[systemParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned short> systemParam16Spec[systemParam16Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char>
    systemAudioInputPartParam8Spec[systemAudioInputPartParam8Rows];
CMA_EXPORT extern const ParamSpecEntry<unsigned char>
    systemMicroTuningParam8Spec[systemMicroTuningParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> systemSeqParam8Spec[systemSeqParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> systemQuickSetupParam8Spec[systemQuickSetupParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> systemRemoteParam8Spec[systemRemoteParam8Count];

// Value lists (in display order).
inline constexpr unsigned char systemBasicReceiveChannelValueTable[18] = {0, 1,  2,  3,  4,  5,  6,  7,  8,
                                                                          9, 10, 11, 12, 13, 14, 15, 16, 127};
inline constexpr unsigned char systemKeyboardTransmitChannelValueTable[17] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 127};
inline constexpr unsigned char systemADPartOutputSelectValueTable[5] = {0, 8, 64, 65, 112};
inline constexpr unsigned char systemZNetPartOutputSelectValueTable[4] = {0, 8, 64, 65};
inline constexpr unsigned char systemSeqClickOutputSelectValueTable[4] = {1, 8, 64, 65};

// Initial names of the micro tunings, by id; there are names for eight.
inline constexpr unsigned short microTuningNameCount = 8;
CMA_EXPORT extern const char* const microTuningName[microTuningNameCount];

// Initial values of quick setups 0..2 ("Local Switch", "MIDI Sync", "Midi Clock Out", "ARP MIDI Out Switch");
// later quick setups take the table's initial values.
inline constexpr unsigned char systemQuickSetupParam8InitValueTavle0[4] = {0, 2, 0, 0};
inline constexpr unsigned char systemQuickSetupParam8InitValueTavle1[4] = {1, 2, 0, 1};
inline constexpr unsigned char systemQuickSetupParam8InitValueTavle2[4] = {1, 0, 1, 0};

// Program count of each performance-creator voice bank (PRE1..PRE8, USR1..USR4, PDR, UDR, GM, GMDR).
inline constexpr unsigned short systemPerfCreatorProgramSum[16] = {128, 128, 128, 128, 128, 128, 128, 128,
                                                                   128, 128, 128, 128, 64,  32,  128, 1};

// Leaf indexes the model's rules refer to.
namespace SystemLeaf
{
inline constexpr unsigned short MasterNoteShift = 1;
inline constexpr unsigned short BasicReceiveChannel = 6;
inline constexpr unsigned short KeyboardTransmitChannel = 7;
inline constexpr unsigned short LayerVoiceBank = 39;
inline constexpr unsigned short LayerVoiceProgram = 40;
inline constexpr unsigned short SplitVoiceBank = 42;
inline constexpr unsigned short SplitVoiceProgram = 43;
inline constexpr unsigned short DrumVoiceBank = 46;
inline constexpr unsigned short DrumVoiceProgram = 47;
inline constexpr unsigned short AudioInputMode = 0;
inline constexpr unsigned short AudioInputOutputSelect = 6;
inline constexpr unsigned short SeqClickOutputSelect = 1;
} // namespace SystemLeaf

} // namespace CMA
