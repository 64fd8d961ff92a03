// Parameter tables of the additional parameter model (the instrument's operating state).
//
// One table per node of the model; the voice, performance and master tables take their initial bank selects
// from the first entries of the voice and multi bank tables.
#pragma once

#include "cma/ParamTable.h"
#include "cma/cma_export.h"

namespace CMA::ADD
{

inline constexpr unsigned short commonParam8Count = 7;
inline constexpr unsigned short partParam8Count = 9;
inline constexpr unsigned short elementParam8Count = 1;
inline constexpr unsigned short voiceParam8Count = 7;
inline constexpr unsigned short perfParam8Rows = 6;
inline constexpr unsigned short perfParam8Count = 5; // the performance node serves rows 0..4
inline constexpr unsigned short multiParam8Rows = 7;
inline constexpr unsigned short multiParam8Count = 6; // the multi node serves rows 0..5
inline constexpr unsigned short demoParam8Count = 1;
inline constexpr unsigned short masterParam8Count = 11;
inline constexpr unsigned short remoteParam8Count = 4;
inline constexpr unsigned short utilityParam8Count = 6;
inline constexpr unsigned short systemParam8Count = 14;
inline constexpr unsigned short pvxParam8Count = 3;
inline constexpr unsigned short pvxMonitorParam8Count = 11;
inline constexpr unsigned short bypassParam8Count = 4;
inline constexpr unsigned short dialogResultParam8Count = 1;
inline constexpr unsigned short tempoParam8Count = 1;
inline constexpr unsigned short tempoParam16Count = 1;
inline constexpr unsigned short favoriteParam8Count = 4;
inline constexpr unsigned short asgnSwParam8Count = 2;

CMA_EXPORT extern const ParamSpecEntry<unsigned char> commonParam8Spec[commonParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> partParam8Spec[partParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> elementParam8Spec[elementParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> voiceParam8Spec[voiceParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> perfParam8Spec[perfParam8Rows];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> multiParam8Spec[multiParam8Rows];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> demoParam8Spec[demoParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> masterParam8Spec[masterParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> remoteParam8Spec[remoteParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> utilityParam8Spec[utilityParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> systemParam8Spec[systemParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> pvxParam8Spec[pvxParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> pvxMonitorParam8Spec[pvxMonitorParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> bypassParam8Spec[bypassParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> dialogResultParam8Spec[dialogResultParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> tempoParam8Spec[tempoParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned short> tempoParam16Spec[tempoParam16Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> favoriteParam8Spec[favoriteParam8Count];
CMA_EXPORT extern const ParamSpecEntry<unsigned char> asgnSwParam8Spec[asgnSwParam8Count];

// Leaf indexes the model's rules refer to.
inline constexpr unsigned short ModeEditCompareIndex = 2; // common and part "Mode Edit/Compare"
inline constexpr unsigned short ModeEditIndex = 2;        // master and remote "Mode Edit"
namespace BankLeaf
{
inline constexpr unsigned short Msb = 0;
inline constexpr unsigned short Lsb = 1;
inline constexpr unsigned short Program = 2;
inline constexpr unsigned short Current = 3;
} // namespace BankLeaf

} // namespace CMA::ADD
