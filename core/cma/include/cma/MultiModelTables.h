// Parameter tables and value lists of the multi parameter model.
//
// One row per leaf of the multi's "param8" arrays (common, part, part EQ, part voice, audio-input part), the
// voice and multi bank-select tables shared with the additional model, and the value lists of the leaves
// whose values are not a plain range. All of it is constant data; the multi model's spec interfaces are its
// only readers besides the core's bank lookups.
#pragma once

#include "cma/ParamTable.h"
#include "cma/cma_export.h"

namespace CMA
{

// A bank select pair as the instrument sends it.
struct BankSelect
{
    unsigned char msb;
    unsigned char lsb;
};

inline constexpr unsigned short voiceBankSelCount = 17;      // with the mixing-voice bank
inline constexpr unsigned short voiceBankSelCountNoMix = 16; // without it
inline constexpr unsigned short multiBankSelCount = 4;

inline constexpr BankSelect voiceBankSelTable[voiceBankSelCount] = {
    {0x3F, 0x00}, {0x3F, 0x01}, {0x3F, 0x02}, {0x3F, 0x03}, {0x3F, 0x04}, {0x3F, 0x05},
    {0x3F, 0x06}, {0x3F, 0x07}, {0x3F, 0x08}, {0x3F, 0x09}, {0x3F, 0x0A}, {0x3F, 0x0B},
    {0x3F, 0x20}, {0x3F, 0x28}, {0x00, 0x00}, {0x7F, 0x00}, {0x3F, 0x3C},
};
inline constexpr unsigned short voiceProgramNumberSum[voiceBankSelCount] = {
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 64, 32, 128, 1, 16,
};
inline constexpr BankSelect multiBankSelTable[multiBankSelCount] = {
    {0x3F, 0x40}, {0x3F, 0x41}, {0x3F, 0x42}, {0x3F, 0x43}};
inline constexpr unsigned short multiProgramNumberSum[multiBankSelCount] = {128, 128, 128, 128};

// Largest performance sub-category for each main category 0..7.
CMA_EXPORT extern const unsigned char perfCateSubMaxValueTable[8];

// Value lists (in display order).
inline constexpr unsigned int partDeviceChannelValueCount = 17;
inline constexpr unsigned int partOutputSelectValueCount = 5;
inline constexpr unsigned int aDPartOutputSelectValueCount = 5;
inline constexpr unsigned int zNetPartOutputSelectValueCount = 4;
CMA_EXPORT extern const unsigned char partDeviceChannelValueTable[partDeviceChannelValueCount];
CMA_EXPORT extern const unsigned char partOutputSelectValueTable[partOutputSelectValueCount];
CMA_EXPORT extern const unsigned char aDPartOutputSelectValueTable[aDPartOutputSelectValueCount];
CMA_EXPORT extern const unsigned char zNetPartOutputSelectValueTable[zNetPartOutputSelectValueCount];
// Output select names of a part playing a drum voice.
CMA_EXPORT extern const char* const DrumOutputSelectStrings[5];
// "001(A01)" .. "128(H16)": program numbers with bank letter and position.
CMA_EXPORT extern const char* const* const ProgramNumberWithUnitStrings;

inline constexpr unsigned short multiCommonParam8Count = 41;
inline constexpr unsigned short multiPartParam8Count = 58;
inline constexpr unsigned short multiPartEqParam8Count = 7;
inline constexpr unsigned short multiPartVoiceCount = 3;
inline constexpr unsigned short audioInputPartParam8Count = 8;

CMA_EXPORT extern const ParamSpecEntry<unsigned char> multiCommonParam8Spec[multiCommonParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> multiPartParam8Spec[multiPartParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> multiPartEqParam8Spec[multiPartEqParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> multiPartVoiceSpec[multiPartVoiceCount];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> audioInputPartParam8Spec[audioInputPartParam8Count];

// Leaf indexes the model's rules refer to.
namespace MultiLeaf
{
inline constexpr unsigned short CommonCategoryMain = 0;
inline constexpr unsigned short CommonCategorySub = 1;
inline constexpr unsigned short PartReceiveChannel = 1;
inline constexpr unsigned short PartOutputSelect = 23;
inline constexpr unsigned short PartInsertionSwitch = 54;
inline constexpr unsigned short AudioInputOutputSelect = 6;
inline constexpr unsigned short AudioInputInsertionSwitch = 7;
inline constexpr unsigned short VoiceBankMsb = 0;
inline constexpr unsigned short VoiceBankLsb = 1;
inline constexpr unsigned short VoiceProgram = 2;
} // namespace MultiLeaf

} // namespace CMA
