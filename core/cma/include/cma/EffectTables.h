#pragma once
// The instrument's effect families: types with their two-byte codes, categories, parameter
// definitions and templates. Constant data compiled into the library; read through the effect
// parameter-table interface (cma/EffectNode.h).

#include "cma/ParamTable.h"
#include "cma/cma_export.h"

namespace CMA
{

// One parameter slot of an effect type. count 0 marks an empty slot ("---"). The display texts are
// indexed by the value itself; tenthMs 1 shows the value as tenths of a millisecond ("%d.%dms").
struct EffectParameterSpec
{
    const char* name;
    unsigned int sum;
    unsigned short maximum;
    unsigned short minimum;
    unsigned short center;
    DisplayStrings strings;
    unsigned short tenthMs;
};

// One preset of an effect type: a name and one value per parameter slot (16, insertion-L 32).
struct EffectTemplate
{
    const char* name;
    const unsigned short* values;
};

// One effect type: its name, its parameter slots and its templates (at least one).
struct EffectTypeRecord
{
    const char* name;
    const EffectParameterSpec* parameters;
    const EffectTemplate* templates;
    unsigned long long templateSum;
};

// The type's code as the instrument names it: bank MSB, then LSB.
struct EffectTypeCode
{
    unsigned char msb;
    unsigned char lsb;
};

// A category: long name, three-character short name, first type. The first types rise strictly; a
// category holds the types up to the next category's first type.
struct EffectCategoryRecord
{
    const char* longName;
    const char* shortName;
    unsigned short firstType;
};

inline constexpr unsigned short insertionTypeSum = 55;
inline constexpr unsigned short insertionCategorySum = 13;
inline constexpr unsigned short chorusTypeSum = 23;
inline constexpr unsigned short chorusCategorySum = 7;
inline constexpr unsigned short reverbTypeSum = 10;
inline constexpr unsigned short reverbCategorySum = 2;
inline constexpr unsigned short masterTypeSum = 9;
inline constexpr unsigned short masterCategorySum = 5;
inline constexpr unsigned short insertionLTypeSum = 2;
inline constexpr unsigned short insertionLCategorySum = 2;

CMA_EXPORT extern const EffectTypeRecord insertionParameterSpecTable[insertionTypeSum];
CMA_EXPORT extern const EffectTypeCode insertionTypeTable[insertionTypeSum];
CMA_EXPORT extern const EffectCategoryRecord insertionCategoryTable[insertionCategorySum];
CMA_EXPORT extern const EffectTypeRecord chorusParameterSpecTable[chorusTypeSum];
CMA_EXPORT extern const EffectTypeCode chorusTypeTable[chorusTypeSum];
CMA_EXPORT extern const EffectCategoryRecord chorusCategoryTable[chorusCategorySum];
CMA_EXPORT extern const EffectTypeRecord reverbParameterSpecTable[reverbTypeSum];
CMA_EXPORT extern const EffectTypeCode reverbTypeTable[reverbTypeSum];
CMA_EXPORT extern const EffectCategoryRecord reverbCategoryTable[reverbCategorySum];
CMA_EXPORT extern const EffectTypeRecord masterParameterSpecTable[masterTypeSum];
CMA_EXPORT extern const EffectTypeCode masterTypeTable[masterTypeSum];
CMA_EXPORT extern const EffectCategoryRecord masterCategoryTable[masterCategorySum];
CMA_EXPORT extern const EffectTypeRecord insertionLParameterSpecTable[insertionLTypeSum];
CMA_EXPORT extern const EffectTypeCode insertionLTypeTable[insertionLTypeSum];
CMA_EXPORT extern const EffectCategoryRecord insertionLCategoryTable[insertionLCategorySum];

// The type of a code pair in one family: the last type down to type 1, first match; else 0.
CMA_EXPORT unsigned short searchEffectType(const EffectTypeCode* codes, unsigned short typeSum,
                                           unsigned short msb, unsigned short lsb);
// The category of a type: the last category down to 1 whose first type is not above it; else 0.
CMA_EXPORT unsigned short searchEffectCategory(const EffectCategoryRecord* categories,
                                               unsigned short categorySum, unsigned short type);

// The type index of (msb, lsb) in the family of a block: 0 reverb, 1 chorus, 2 insertion,
// 3 insertion-L, 4 master effect. Unknown codes and blocks above 4 answer 0.
CMA_EXPORT unsigned short rsearchEffectIndex(unsigned char block, unsigned char msb, unsigned char lsb);

} // namespace CMA
