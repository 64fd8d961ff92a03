// The category conversion: the synth's category pair and the voice name to the host's musical category,
// instrument and character, with keywords for the preset and GM banks and without them for the user banks.

#include <gtest/gtest.h>

#include "vstplugin/CategoryConvert.h"
#include "vstplugin/VstR7qPresetCreater.h"

namespace category_test
{

using namespace Steinberg::Vst;

// One case of the conversion: the first four strings after the name, with the bank, go in, and the
// last three strings are what must come out.
struct CategoryRow
{
    // Becomes the end of the test's name through the generator at the bottom of the table, so it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    // Keywords are looked for anywhere in it, not as whole words: "Tomita" gives "Toms".
    const char* voice;
    // Compared with case: "keyboard" finds no category, and all three results come out empty.
    const char* category;
    const char* subCategory;
    // Decides whether the voice name counts: "Solo Cello" gives "Cello" in kNormalPreset1 and
    // kMixing, but "Other" in kNormalUser2 and kDrumUser.
    VoiceBank::Bank bank;
    const char* musicalCategory;
    const char* instrument;
    // May hold several values joined by a bar, as in "Electric|Clean".
    const char* character;
};

class Categories : public ::testing::TestWithParam<CategoryRow>
{
};

TEST_P(Categories, ConvertAsTheTablesSay)
{
    const CategoryRow& row = GetParam();
    // No row expects "?", so an expected empty string passes only if the conversion really wrote
    // an empty one over it.
    std::string category = "?", instrument = "?", character = "?";
    // Returns 0 for every row, even where no category is found, so the return value alone does not
    // tell a match. The voice comes before the category pair, and the bank goes last, after the
    // three results.
    EXPECT_EQ(VstR7qPresetCreater::convertCubaseCategoryName(row.voice, row.category, row.subCategory,
                                                             category, instrument, character, row.bank),
              0);
    EXPECT_EQ(category, row.musicalCategory);
    EXPECT_EQ(instrument, row.instrument);
    EXPECT_EQ(character, row.character);
}

constexpr auto kPreset = VoiceBank::kNormalPreset1;
INSTANTIATE_TEST_SUITE_P(
    Table, Categories,
    ::testing::Values(
        CategoryRow{"SoloCello", "Solo Cello", "Strings", "Solo", kPreset, "Strings", "Cello", "Acoustic"},
        CategoryRow{"SoloCelloUserBank", "Solo Cello", "Strings", "Solo", VoiceBank::kNormalUser2, "Strings",
                    "Other", "Acoustic"},
        CategoryRow{"SoloCelloDrumUser", "Solo Cello", "Strings", "Solo", VoiceBank::kDrumUser, "Strings",
                    "Other", "Acoustic"},
        CategoryRow{"SoloCelloAboveTheBanks", "Solo Cello", "Strings", "Solo", VoiceBank::kMixing, "Strings",
                    "Cello", "Acoustic"},
        CategoryRow{"PizzicatoHarp", "Concert Harp", "Strings", "Pizzicato", kPreset, "Guitar/Plucked",
                    "Harp", ""},
        CategoryRow{"Trumpet", "TpSection", "Brass", "Solo", kPreset, "Brass", "Trumpet", ""},
        CategoryRow{"GMBeforeKit", "GM Kit", "Drum / Percussion", "Drums", VoiceBank::kDrumGM,
                    "Drum&amp;Perc", "GM Drum", ""},
        CategoryRow{"TomInsideAWord", "Tomita", "Drum / Percussion", "Drums", kPreset, "Drum&amp;Perc",
                    "Toms", ""},
        CategoryRow{"ViolaBeforeViolin", "Viola Violin", "Strings", "Solo", kPreset, "Strings", "Viola",
                    "Acoustic"},
        CategoryRow{"Violin", "Violin 2", "Strings", "Solo", kPreset, "Strings", "Violin", "Acoustic"},
        CategoryRow{"SmallLetters", "Clavi", "keyboard", "Clavi", kPreset, "", "", ""},
        CategoryRow{"UnknownSubCategory", "Clavi", "Keyboard", "Harpsichord", kPreset, "", "", ""},
        CategoryRow{"EmptyNameDefaults", "", "Strings", "Solo", kPreset, "Strings", "Other", "Acoustic"},
        CategoryRow{"NoEntryForNoAssign", "Accordion", "Organ", "No Assign", kPreset, "Accordion", "", ""},
        CategoryRow{"CleanGuitar", "Strat", "Guitar", "Electric Clean", kPreset, "Guitar/Plucked",
                    "E. Guitar", "Electric|Clean"},
        CategoryRow{"Harmonica", "Blues Harmonica", "Sax / Woodwind", "Reed / Pipe", VoiceBank::kNormalGM,
                    "Accordion", "Harmonica", ""},
        CategoryRow{"EnglishHorn", "English Horn", "Sax / Woodwind", "Woodwind", kPreset, "Woodwinds",
                    "Engl. Horn", ""},
        CategoryRow{"Hit", "Orchestra Hit", "Musical Effect", "Hit", kPreset, "Musical FX", "Hits&amp;Stabs",
                    ""},
        CategoryRow{"DanceLead", "Dance", "Synth Lead", "Dance", kPreset, "Synth Lead", "Arpeggio", ""},
        CategoryRow{"EthnicAfrican", "Mbira", "Ethnic", "Plucked", kPreset, "Ethnic", "African", ""},
        CategoryRow{"Vocoder", "Voice", "Vocoder", "No Assign", kPreset, "Other", "Other", ""},
        CategoryRow{"DrumSynth", "Kit", "Drum / Percussion", "Synth", kPreset, "Drum&amp;Perc", "Other",
                    "Electric"}),
    [](const ::testing::TestParamInfo<CategoryRow>& info) { return info.param.name; });

// searchKeyWords returns 0 when a keyword is found and 1 when none is.
TEST(CategoryKeywords, EmptyListsFindNothingAndEmptyKeywordsArePassedOver)
{
    // The null pointer ends a list, so this one has no keywords.
    const char* const none[] = {nullptr};
    // An empty string is contained in every name; if it were not skipped, the list would match
    // anything, "Solo Viola" included.
    const char* const withEmpty[] = {"", "Cello", nullptr};
    EXPECT_EQ(Cubase::searchKeyWords(nullptr, "Cello"), 1);
    EXPECT_EQ(Cubase::searchKeyWords(none, "Cello"), 1);
    EXPECT_EQ(Cubase::searchKeyWords(withEmpty, "Solo Cello"), 0);
    EXPECT_EQ(Cubase::searchKeyWords(withEmpty, "Solo Viola"), 1);
    // The search minds case: "cello" is not "Cello".
    EXPECT_EQ(Cubase::searchKeyWords(withEmpty, "solo cello"), 1);
}

TEST(CategoryKeywords, ANameMatchingNoSubCategoryOfAMatchingRowIsNotFound)
{
    const VSTR7qKrvSynthConverter converter("Voice", "Bass", "Solo", true);
    // -1 is no valid position, so the values checked below must have been written by a call.
    int main = -1;
    int sub = -1;
    EXPECT_EQ(converter.getKorvelSynthCategorySubCategoryIndex(&main, &sub), 1);
    const VSTR7qKrvSynthConverter found("Voice", "Drum / Percussion", "No Assign", true);
    EXPECT_EQ(found.getKorvelSynthCategorySubCategoryIndex(&main, &sub), 0);
    // These are positions in the converter's tables, so reordering or inserting entries there
    // changes them.
    EXPECT_EQ(main, 12);
    EXPECT_EQ(sub, 4);
}

} // namespace category_test
