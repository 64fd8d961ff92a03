#pragma once
// The mapping of the synth's voice categories (18 main categories with up to 6 sub categories) to the host
// preset browser's musical category, instrument and character, refined by keywords found in the voice name.
// Fixed data; any thread may read it.
//
// Keyword entries that would have to be names of the instrument's factory voices are not held: the Ethnic
// rows match only the instrument words, and the "Vintage" piano row has only its default.

#include <string>

#include "memapi/VoiceCategories.h"

namespace Steinberg::Vst
{

namespace KorvelSynth
{
inline constexpr int kCategoryCount = VoiceCategories::kMainCount;
inline constexpr int kSubCategoryCount = VoiceCategories::kSubCount;
// The synth's own names (main category x kSubCategoryCount + sub category for the sub categories).
inline constexpr const auto& VoiceCategoryName = VoiceCategories::kMainName;
inline constexpr const auto& VoiceSubCategoryName = VoiceCategories::kSubName;
} // namespace KorvelSynth

namespace Cubase
{

// The host's instrument and character for one synth sub category; a table ends with an all-null record.
struct SubCategoryCharacter
{
    const char* subCategory;
    const char* character;
    const char* const* keywords; // null-terminated, or null
};

namespace Category
{
// The host's musical category; `subCategories` is indexed by the synth's sub category (null: no mapping).
struct CategorySubCategory
{
    const char* name;
    const SubCategoryCharacter* const* subCategories;
    const char* const* keywords;
};
// One table per synth main category, each ending with an all-null record.
extern const CategorySubCategory* const categoryArray[KorvelSynth::kCategoryCount];
} // namespace Category

// 0 when a keyword occurs in the text (case-sensitive substring), 1 otherwise; empty keywords are passed
// over.
int searchKeyWords(const char* const* keywords, const std::string& text);
// The index of the first record with a keyword in the text (keywords on), else 0, the default record.
int searchCategoryIndex(const Category::CategorySubCategory* table, const std::string& text,
                        bool useKeywords);
int searchSubCategoryIndex(const SubCategoryCharacter* table, const std::string& text, bool useKeywords);

} // namespace Cubase

// Converts at construction; the results are read from the object.
class VSTR7qKrvSynthConverter
{
public:
    VSTR7qKrvSynthConverter(const std::string& voiceName, const std::string& categoryName,
                            const std::string& subCategoryName, bool useKeywords);
    virtual ~VSTR7qKrvSynthConverter() = default;

    // 0 when all three results were set, 1 when the conversion stopped early.
    int convertCategoryName();
    // 0 and the indexes when the synth's names were found (exact, case-sensitive), 1 otherwise.
    int getKorvelSynthCategorySubCategoryIndex(int* main, int* sub) const;

    const std::string voiceName;
    const std::string categoryName;
    const std::string subCategoryName;
    std::string musicalCategory;
    std::string musicalInstrument;
    std::string musicalCharacter;
    const bool useKeywords;
};

} // namespace Steinberg::Vst
