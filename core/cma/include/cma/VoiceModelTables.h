// Parameter tables and value lists of the voice parameter model.
//
// Every voice table comes as a pair: the normal voice's rows and the drum voice's rows at the same indexes (a
// drum row named "--" with count 0 marks a parameter a drum voice does not have, and the other way round).
// The voice model's table interfaces pick the half of each pair from the voice's "type" leaf at every call.
#pragma once

#include <array>

#include "cma/ParamTable.h"
#include "cma/cma_export.h"

namespace CMA
{

inline constexpr unsigned short voiceCommonParam8Count = 93;
inline constexpr unsigned short voiceElementParam8Count = 137;
inline constexpr unsigned short voiceElementParam16Count = 1;
inline constexpr unsigned short voiceAuditionParam8Count = 2;
inline constexpr unsigned short voiceAuditionParam16Count = 1;
inline constexpr unsigned short effectInsertionParam8Count = 1;

template <typename T, unsigned short N> using VoiceSpecRows = std::array<ParamSpecEntry<T>, N>;

CMA_EXPORT extern const VoiceSpecRows<unsigned char, voiceCommonParam8Count> normalVoiceCommonParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, voiceCommonParam8Count> drumVoiceCommonParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, voiceElementParam8Count> normalVoiceElementParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, voiceElementParam8Count> drumVoiceElementParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned short, voiceElementParam16Count> normalVoiceElementParam16Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned short, voiceElementParam16Count> drumVoiceElementParam16Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, voiceAuditionParam8Count> normalVoiceAuditionParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, voiceAuditionParam8Count> drumVoiceAuditionParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned short, voiceAuditionParam16Count>
    normalVoiceAuditionParam16Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned short, voiceAuditionParam16Count> drumVoiceAuditionParam16Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, effectInsertionParam8Count>
    normalEffectInsertionParam8Spec;
CMA_EXPORT extern const VoiceSpecRows<unsigned char, effectInsertionParam8Count>
    drumEffectInsertionParam8Spec;

// Table pairs: normal rows first, drum rows second.
CMA_EXPORT extern const ParamSpecEntry<unsigned char>* const voiceCommonParam8SpecTable[2];
CMA_EXPORT extern const ParamSpecEntry<unsigned char>* const voiceElementParam8SpecTable[2];
CMA_EXPORT extern const ParamSpecEntry<unsigned short>* const voiceElementParam16SpecTable[2];
CMA_EXPORT extern const ParamSpecEntry<unsigned char>* const voiceAuditionParam8SpecTable[2];
CMA_EXPORT extern const ParamSpecEntry<unsigned short>* const voiceAuditionParam16SpecTable[2];
CMA_EXPORT extern const ParamSpecEntry<unsigned char>* const effectInsertionParam8ParameterSpec[2];

// Value lists.
inline constexpr unsigned int vceCateSubMaxValueCount = 18;
inline constexpr unsigned int sizeofCommonControllerSetSourceValueTable = 12;
inline constexpr unsigned int normalCommonControllerSetDestinationValueCount = 102;
inline constexpr unsigned int drumCommonControllerSetDestinationValueCount = 36;
inline constexpr unsigned int elementFilterTypeValueCount = 19;
inline constexpr unsigned int normalElementOutputSelectValueCount = 1;
inline constexpr unsigned int drumElementOutputSelectValueCount = 4;

CMA_EXPORT extern const unsigned char vceCateSubMaxValueTable[vceCateSubMaxValueCount];
CMA_EXPORT extern const unsigned char
    commonControllerSetSourceValueTable[sizeofCommonControllerSetSourceValueTable];
CMA_EXPORT extern const unsigned char
    normalCommonControllerSetDestinationValueTable[normalCommonControllerSetDestinationValueCount];
CMA_EXPORT extern const unsigned char
    drumCommonControllerSetDestinationValueTable[drumCommonControllerSetDestinationValueCount];
CMA_EXPORT extern const unsigned char elementFilterTypeValueTable[elementFilterTypeValueCount];
CMA_EXPORT extern const unsigned char
    normalElementOutputSelectValueTable[normalElementOutputSelectValueCount];
CMA_EXPORT extern const unsigned char drumElementOutputSelectValueTable[drumElementOutputSelectValueCount];

// Short display forms the element interface answers for a name form below 255.
CMA_EXPORT extern const char* const FilterTypeStringsShort[19];
CMA_EXPORT extern const char* const SaModeStringsShort[8];

// Leaf indexes the voice model's rules refer to.
namespace VoiceLeaf
{
inline constexpr unsigned short CommonCategoryMain = 0;
inline constexpr unsigned short CommonCategorySub = 1;
inline constexpr unsigned short CommonNumberOfElement = 22;
inline constexpr unsigned short CommonLfoTempoSpeed = 60;
inline constexpr unsigned short ElementSwitch = 0;
inline constexpr unsigned short ElementXaControl = 10;
inline constexpr unsigned short ElementOutputSelect = 21;
inline constexpr unsigned short ElementLevelBreakPoint1 = 51;
inline constexpr unsigned short ElementFilterType = 84;
inline constexpr unsigned short ElementFilterBreakPoint1 = 109;
inline constexpr unsigned short ElementEqType = 119;
inline constexpr unsigned short ElementEqLowFrequency = 121;
inline constexpr unsigned short ElementWaveNumber = 0; // "param16"

constexpr bool isControllerSource(unsigned short i)
{
    return i >= 39 && i <= 54 && (i - 39) % 3 == 0;
}
constexpr bool isControllerDestination(unsigned short i)
{
    return i >= 40 && i <= 55 && (i - 40) % 3 == 0;
}
} // namespace VoiceLeaf

} // namespace CMA
