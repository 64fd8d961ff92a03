/*
 * Turns a voice's category, sub category and name into the host's musical category, instrument and
 * character by looking them up in constant tables. The converter's constructor runs the whole
 * conversion: the two category names become two indices, the first picks a category list, the
 * voice name picks a record in it, the second index picks one of that record's sub category lists,
 * and the voice name picks again there. Both name searches fall back to record 0, so each list
 * starts with its general record and any keyword records follow. The tables are constant and
 * shared by all converters.
 */
#include "vstplugin/CategoryConvert.h"

#include <cstring>

namespace Steinberg::Vst
{

namespace Cubase
{

namespace SubCategory
{

using Record = SubCategoryCharacter;

// Keyword lists.
constexpr const char* kPsicohord[] = {"psicohord", nullptr};
// Each keyword list ends in a null pointer, because searchKeyWords walks it without a count. A
// keyword may stand anywhere in the voice name, but upper and lower case must agree.
constexpr const char* kAccordion[] = {"Accordion", nullptr};
constexpr const char* kCello[] = {"Cello", nullptr};
constexpr const char* kViola[] = {"Viola", nullptr};
constexpr const char* kViolin[] = {"Violin", nullptr};
constexpr const char* kBass[] = {"Bass", nullptr};
constexpr const char* kHarp[] = {"Harp", nullptr};
constexpr const char* kHorn[] = {"Horn", nullptr};
// The short form is enough on its own: a brass solo voice named "Tb Soft" gets the same record as
// one named "Trombone".
constexpr const char* kTrombone[] = {"Tb", "Trombone", nullptr};
constexpr const char* kTrumpet[] = {"Tp", "Trumpet", nullptr};
constexpr const char* kTuba[] = {"Tuba", nullptr};
constexpr const char* kOboe[] = {"Oboe", nullptr};
// Either word leads to the same record, so "Fagotto" gives the instrument Bassoon. A name with
// "bassoon" in small letters is not found.
constexpr const char* kBassoon[] = {"Bassoon", "Fagotto", nullptr};
constexpr const char* kClarinet[] = {"Clarinet", nullptr};
constexpr const char* kEnglishHorn[] = {"English Horn", nullptr};
constexpr const char* kHarmonica[] = {"Harmonica", nullptr};
constexpr const char* kTimpani[] = {"Timpani", nullptr};
constexpr const char* kGM[] = {"GM", nullptr};
constexpr const char* kKit[] = {"Kit", nullptr};
constexpr const char* kSnare[] = {"Snare", nullptr};
constexpr const char* kTom[] = {"Tom", nullptr};
constexpr const char* kBowedEuropean[] = {"Fiddle", nullptr};
constexpr const char* kBowedAsian[] = {"Kemence", "Yayli", "Kawala", nullptr};
constexpr const char* kPluckedEuropean[] = {"Baglama", "Bouzuki", "Banjo", nullptr};
constexpr const char* kPluckedAsian[] = {"Kanun", "Tambura", "Sitar", "Shamisen", "Koto", nullptr};
constexpr const char* kPluckedAfrican[] = {"Mbira", nullptr};
constexpr const char* kStruckAsian[] = {"Santur", "Dhol", "Khol", nullptr};
constexpr const char* kStruckAfrican[] = {"Udu", "Djembe", nullptr};
constexpr const char* kBlownAsian[] = {"Ney", "Zurna", "Pungi", nullptr};

// Ends a record list. The search stops at the first record whose three fields are all null, so a
// record with null keywords but a name does not end the list.
constexpr Record kEnd = {nullptr, nullptr, nullptr};

// The usual "Other" sub category with no character.
constexpr Record kOther[] = {{"Other", "", nullptr}, kEnd};

constexpr Record kPianoAcoustic[] = {{"A. Piano", "Acoustic", nullptr}, kEnd};
constexpr Record kPianoLayer[] = {{"Other", "Layer", nullptr}, kEnd};
constexpr Record kPianoVintage[] = {{"E. Grand", "", nullptr}, kEnd};
// Indexed by the position of the voice's sub category within its category, so the order must
// follow KorvelSynth::VoiceSubCategoryName. Several positions may share one record list, as kOther
// does here.
constexpr const Record* Piano_SubCategoryArray[] = {kPianoAcoustic, kPianoLayer, kOther,
                                                    kPianoVintage,  kOther,      kOther};

constexpr Record kElectricPiano[] = {{"E. Piano", "Electric", nullptr}, kEnd};
constexpr Record kClavi[] = {{"Clavi", "", nullptr}, {"Harpsichord", "", kPsicohord}, kEnd};
constexpr const Record* Keyboard_SubCategoryArray[] = {kElectricPiano, kElectricPiano, kClavi,
                                                       kOther,         kOther,         kOther};

constexpr Record kOrganElectric[] = {{"Electric", "", nullptr}, kEnd};
// A voice named "Accordion" in this position takes the second record, and the second record of
// ORGAN changes its category to Accordion as well.
constexpr Record kOrganPipe[] = {{"Pipe", "", nullptr}, {"Accordion", "", kAccordion}, kEnd};
// The null at position 5 means that there is no instrument to give: convertCategoryName then sets
// the category alone and answers 1.
constexpr const Record* Organ_SubCategoryArray[] = {kOrganElectric, kOrganElectric, kOrganPipe,
                                                    kOther,         kOther,         nullptr};

constexpr Record kGuitarAcoustic[] = {{"A. Guitar", "Acoustic", nullptr}, kEnd};
// Two characters in one text, joined by a bar.
constexpr Record kGuitarClean[] = {{"E. Guitar", "Electric|Clean", nullptr}, kEnd};
constexpr Record kGuitarDistorted[] = {{"E. Guitar", "Electric|Distorted", nullptr}, kEnd};
constexpr const Record* Guitar_SubCategoryArray[] = {kGuitarAcoustic, kGuitarClean, kGuitarDistorted,
                                                     kOther,          kOther,       kOther};

constexpr Record kBassAcoustic[] = {{"A. Bass", "Acoustic", nullptr}, kEnd};
constexpr Record kBassElectric[] = {{"E. Bass", "Electric", nullptr}, kEnd};
constexpr Record kBassSynth[] = {{"Synth Bass", "", nullptr}, kEnd};
constexpr const Record* Bass_SubCategoryArray[] = {kBassAcoustic, kBassElectric, kBassSynth,
                                                   kOther,        kOther,        nullptr};

// Record 0 has no keywords, so it never counts as a hit and serves names that hold none of the
// instruments. "Violin Solo" gives record 3, as "Viola" is not part of it.
constexpr Record kStringsSolo[] = {{"Other", "Acoustic", nullptr}, {"Cello", "Acoustic", kCello},
                                   {"Viola", "Acoustic", kViola},  {"Violin", "Acoustic", kViolin},
                                   {"Bass", "Acoustic", kBass},    kEnd};
constexpr Record kSection[] = {{"Section", "", nullptr}, kEnd};
// Works together with the harp record of STRINGS: a voice named "Harp" in this position becomes
// Guitar/Plucked with the instrument Harp.
constexpr Record kPizzicato[] = {{"Other", "", nullptr}, {"Harp", "", kHarp}, kEnd};
constexpr Record kSynth[] = {{"Synth", "", nullptr}, kEnd};
constexpr const Record* Strings_SubCategoryArray[] = {kStringsSolo, kSection, kPizzicato,
                                                      kSynth,       kOther,   nullptr};

constexpr Record kBrassSolo[] = {{"Other", "", nullptr},      {"French Horn", "", kHorn},
                                 {"Trombone", "", kTrombone}, {"Trumpet", "", kTrumpet},
                                 {"Tuba", "", kTuba},         kEnd};
constexpr const Record* Brass_SubCategoryArray[] = {kBrassSolo, kSection, kSection, kSynth, kOther, kOther};

constexpr Record kSaxophone[] = {{"Saxophone", "", nullptr}, kEnd};
constexpr Record kFlute[] = {{"Flute", "", nullptr}, kEnd};
constexpr Record kWoodwind[] = {{"Other", "", nullptr},           {"Oboe", "", kOboe},
                                {"Bassoon", "", kBassoon},        {"Clarinet", "", kClarinet},
                                {"Engl. Horn", "", kEnglishHorn}, kEnd};
// The records of kWoodwind with Harmonica added, which goes with the Accordion record of
// WOODWINDS.
constexpr Record kReedPipe[] = {{"Other", "", nullptr},
                                {"Oboe", "", kOboe},
                                {"Bassoon", "", kBassoon},
                                {"Clarinet", "", kClarinet},
                                {"Engl. Horn", "", kEnglishHorn},
                                {"Harmonica", "", kHarmonica},
                                kEnd};
constexpr const Record* Woodwind_SubCategoryArray[] = {kSaxophone, kFlute, kWoodwind,
                                                       kReedPipe,  kOther, kOther};

constexpr Record kAnalog[] = {{"Analog", "", nullptr}, kEnd};
constexpr Record kDigital[] = {{"Digital", "", nullptr}, kEnd};
constexpr Record kArpeggio[] = {{"Arpeggio", "", nullptr}, kEnd};
constexpr const Record* SynthLead_SubCategoryArray[] = {kAnalog,   kDigital, kOther,
                                                        kArpeggio, kOther,   nullptr};

constexpr Record kBright[] = {{"Other", "Bright", nullptr}, kEnd};
constexpr Record kSynthChoir[] = {{"Synth Choir", "", nullptr}, kEnd};
constexpr const Record* SynthPad_SubCategoryArray[] = {kAnalog, kOther, kBright, kSynthChoir, kOther, kOther};

constexpr const Record* SynthComp_SubCategoryArray[] = {kAnalog, kDigital, kOther, kOther, kOther, kOther};

constexpr Record kMallet[] = {{"Mallet", "", nullptr}, kEnd};
constexpr Record kBell[] = {{"Bell", "", nullptr}, kEnd};
constexpr Record kPitchedDrum[] = {{"Other", "", nullptr}, {"Timpani", "", kTimpani}, kEnd};
constexpr const Record* ChromaticPerc_SubCategoryArray[] = {kMallet,      kBell,  kBell,
                                                            kPitchedDrum, kOther, kOther};

// The order decides when a name holds several keywords: "GM Kit" hits GM at record 1 and the
// search stops, so it becomes GM Drum and not Drumset.
constexpr Record kDrums[] = {{"Other", "", nullptr},     {"GM Drum", "", kGM}, {"Drumset", "", kKit},
                             {"Snare Drum", "", kSnare}, {"Toms", "", kTom},   kEnd};
constexpr Record kPercussion[] = {{"Percussion", "", nullptr}, kEnd};
constexpr Record kDrumSynth[] = {{"Other", "Electric", nullptr}, kEnd};
constexpr const Record* DrumPerc_SubCategoryArray[] = {kDrums, kPercussion, kDrumSynth,
                                                       kOther, kOther,      nullptr};

constexpr Record kNature[] = {{"Nature", "", nullptr}, kEnd};
constexpr const Record* SoundFX_SubCategoryArray[] = {kOther, kOther, kNature, kOther, kOther, kOther};

constexpr Record kMotion[] = {{"Motion", "", nullptr}, kEnd};
constexpr Record kSweeps[] = {{"Sweeps", "", nullptr}, kEnd};
// The ampersand is already written as an XML entity, so the text can stand in XML as it is;
// escaping it once more would change what a reader of the XML sees.
constexpr Record kHits[] = {{"Hits&amp;Stabs", "", nullptr}, kEnd};
constexpr const Record* MusicalFX_SubCategoryArray[] = {kMotion, kOther, kSweeps, kHits, kOther, kOther};

constexpr Record kBowed[] = {
    {"Other", "", nullptr}, {"European", "", kBowedEuropean}, {"Asian", "", kBowedAsian}, kEnd};
// "Sitar" is found at record 2 and gives Asian; a name in none of the three keyword lists stays
// Other.
constexpr Record kPlucked[] = {{"Other", "", nullptr},
                               {"European", "", kPluckedEuropean},
                               {"Asian", "", kPluckedAsian},
                               {"African", "", kPluckedAfrican},
                               kEnd};
constexpr Record kStruck[] = {
    {"Other", "", nullptr}, {"Asian", "", kStruckAsian}, {"African", "", kStruckAfrican}, kEnd};
constexpr Record kBlown[] = {{"Other", "", nullptr}, {"Asian", "", kBlownAsian}, kEnd};
constexpr const Record* Ethnic_SubCategoryArray[] = {kBowed, kPlucked, kStruck, kBlown, kOther, kOther};

constexpr const Record* Other_SubCategoryArray[] = {kOther};

} // namespace SubCategory

namespace Category
{

using Record = CategorySubCategory;
using SubCategory::Bass_SubCategoryArray;
using SubCategory::Brass_SubCategoryArray;
using SubCategory::ChromaticPerc_SubCategoryArray;
using SubCategory::DrumPerc_SubCategoryArray;
using SubCategory::Ethnic_SubCategoryArray;
using SubCategory::Guitar_SubCategoryArray;
using SubCategory::kAccordion;
using SubCategory::Keyboard_SubCategoryArray;
using SubCategory::kHarp;
using SubCategory::MusicalFX_SubCategoryArray;
using SubCategory::Organ_SubCategoryArray;
using SubCategory::Other_SubCategoryArray;
using SubCategory::Piano_SubCategoryArray;
using SubCategory::SoundFX_SubCategoryArray;
using SubCategory::Strings_SubCategoryArray;
using SubCategory::SynthComp_SubCategoryArray;
using SubCategory::SynthLead_SubCategoryArray;
using SubCategory::SynthPad_SubCategoryArray;
using SubCategory::Woodwind_SubCategoryArray;

// Ends a category list in the same way as the sub category kEnd, with all three fields null.
constexpr Record kEnd = {nullptr, nullptr, nullptr};
constexpr const char* kHarmonicaWords[] = {"Harmonica", nullptr};

constexpr Record PIANO[] = {{"Piano", Piano_SubCategoryArray, nullptr}, kEnd};
constexpr Record KEYBOARD[] = {{"Keyboard", Keyboard_SubCategoryArray, nullptr}, kEnd};
// Both records carry the same sub category array, so the sub category index keeps its meaning
// whichever record the voice name picks; only the category name differs.
constexpr Record ORGAN[] = {
    {"Organ", Organ_SubCategoryArray, nullptr}, {"Accordion", Organ_SubCategoryArray, kAccordion}, kEnd};
constexpr Record GUITARPLUCKED[] = {{"Guitar/Plucked", Guitar_SubCategoryArray, nullptr}, kEnd};
constexpr Record BASS[] = {{"Bass", Bass_SubCategoryArray, nullptr}, kEnd};
// The strings category has no harp of its own in the host's terms used here, so the voice name
// moves a harp to Guitar/Plucked while its sub category is still looked up in the strings array.
constexpr Record STRINGS[] = {{"Strings", Strings_SubCategoryArray, nullptr},
                              {"Guitar/Plucked", Strings_SubCategoryArray, kHarp},
                              kEnd};
constexpr Record BRASS[] = {{"Brass", Brass_SubCategoryArray, nullptr}, kEnd};
// A harmonica in sub category position 3 becomes category Accordion with instrument Harmonica; the
// other woodwinds take record 0.
constexpr Record WOODWINDS[] = {{"Woodwinds", Woodwind_SubCategoryArray, nullptr},
                                {"Accordion", Woodwind_SubCategoryArray, kHarmonicaWords},
                                kEnd};
constexpr Record SYNTHLEAD[] = {{"Synth Lead", SynthLead_SubCategoryArray, nullptr}, kEnd};
constexpr Record SYNTHPAD[] = {{"Synth Pad", SynthPad_SubCategoryArray, nullptr}, kEnd};
constexpr Record SYNTHCOMP[] = {{"Synth Comp", SynthComp_SubCategoryArray, nullptr}, kEnd};
constexpr Record CHROMATICPERC[] = {{"Chromatic Perc", ChromaticPerc_SubCategoryArray, nullptr}, kEnd};
// Holds an XML entity for the ampersand, as kHits does.
constexpr Record DRUMPERC[] = {{"Drum&amp;Perc", DrumPerc_SubCategoryArray, nullptr}, kEnd};
constexpr Record SOUNDFX[] = {{"Sound FX", SoundFX_SubCategoryArray, nullptr}, kEnd};
constexpr Record MUSICALFX[] = {{"Musical FX", MusicalFX_SubCategoryArray, nullptr}, kEnd};
constexpr Record ETHNIC[] = {{"Ethnic", Ethnic_SubCategoryArray, nullptr}, kEnd};
constexpr Record VOCODER[] = {{"Other", Other_SubCategoryArray, nullptr}, kEnd};
constexpr Record OTHER[] = {{"Other", Other_SubCategoryArray, nullptr}, kEnd};

// Indexed by the category's position in KorvelSynth::VoiceCategoryName, so both must keep the same
// order; swapping two entries here would give their voices each other's texts without any error.
// Position 7, for instance, is WOODWINDS.
const CategorySubCategory* const categoryArray[KorvelSynth::kCategoryCount] = {
    PIANO,    KEYBOARD,  ORGAN,         GUITARPLUCKED, BASS,    STRINGS,   BRASS,  WOODWINDS, SYNTHLEAD,
    SYNTHPAD, SYNTHCOMP, CHROMATICPERC, DRUMPERC,      SOUNDFX, MUSICALFX, ETHNIC, VOCODER,   OTHER,
};

} // namespace Category

// Answers 0 for a hit and 1 for none, so callers compare with 0 and must not read the result as a
// truth value.
int searchKeyWords(const char* const* keywords, const std::string& text)
{
    // A record without keywords counts as no hit. This keeps the general record at the front from
    // winning before the keyword records are tried.
    if (!keywords || !keywords[0])
        return 1;
    // An empty keyword is passed over, because std::string::find finds an empty text in every name
    // and the record would then match every voice.
    for (const char* const* keyword = keywords; *keyword; ++keyword)
        if (**keyword && text.find(*keyword) != std::string::npos)
            return 0;
    return 1;
}

// Gives the index of the first record with a keyword in the text. 0 is the default when nothing
// matches, and with useKeywords false the loop does not start, so the general record is taken.
int searchCategoryIndex(const Category::CategorySubCategory* table, const std::string& text, bool useKeywords)
{
    if (!table)
        return 0;
    // The end test needs all three fields: testing the keywords alone would stop at the general
    // record, whose keywords are null, and no later record would be reached.
    for (int i = 0; useKeywords && (table[i].name || table[i].subCategories || table[i].keywords); ++i)
        if (searchKeyWords(table[i].keywords, text) == 0)
            return i;
    return 0;
}

// The same search and the same default of 0 as searchCategoryIndex, over the records of one sub
// category.
int searchSubCategoryIndex(const SubCategoryCharacter* table, const std::string& text, bool useKeywords)
{
    // There is no record 0 to read in this case, so the caller has to test the table itself;
    // convertCategoryName does so before it calls.
    if (!table)
        return 0;
    for (int i = 0; useKeywords && (table[i].subCategory || table[i].character || table[i].keywords); ++i)
        if (searchKeyWords(table[i].keywords, text) == 0)
            return i;
    return 0;
}

} // namespace Cubase

// The conversion reads the members, so they are set before the body runs. Its result is dropped
// here: after a failure the musical texts it did not reach keep their initial values.
VSTR7qKrvSynthConverter::VSTR7qKrvSynthConverter(const std::string& voice, const std::string& category,
                                                 const std::string& subCategory, bool keywords)
    : voiceName(voice), categoryName(category), subCategoryName(subCategory), useKeywords(keywords)
{
    convertCategoryName();
}

// Finds both names by exact comparison. Answers 0 with the positions stored, or 1 with the outputs
// untouched; either pointer may be null when the caller does not need that position.
int VSTR7qKrvSynthConverter::getKorvelSynthCategorySubCategoryIndex(int* main, int* sub) const
{
    for (int m = 0; m < KorvelSynth::kCategoryCount; ++m)
    {
        // A matching category is not enough: if none of its sub categories matches, the loop runs
        // on and the call ends in 1.
        if (categoryName != KorvelSynth::VoiceCategoryName[m])
            continue;
        for (int s = 0; s < KorvelSynth::kSubCategoryCount; ++s)
        {
            // The names of all categories lie in one flat array with kSubCategoryCount places for
            // each, so the names of category 2 start at twice that count.
            const char* name = KorvelSynth::VoiceSubCategoryName[m * KorvelSynth::kSubCategoryCount + s];
            // Places with an empty name are skipped, so a voice with an empty sub category is not
            // taken for one of them.
            if (*name && subCategoryName == name)
            {
                if (main)
                    *main = m;
                if (sub)
                    *sub = s;
                return 0;
            }
        }
    }
    return 1;
}

// Fills the three musical texts, 0 when all are set. "Fagotto Solo" with main 7 and sub 3 finds no
// harmonica and keeps record 0, Woodwinds; position 3 is kReedPipe, where "Fagotto" hits record 2,
// so the instrument is Bassoon and the character is empty.
int VSTR7qKrvSynthConverter::convertCategoryName()
{
    int main = 0;
    int sub = 0;
    if (getKorvelSynthCategorySubCategoryIndex(&main, &sub) != 0)
        return 1;
    const Cubase::Category::CategorySubCategory* table = Cubase::Category::categoryArray[main];
    const Cubase::Category::CategorySubCategory& category =
        table[Cubase::searchCategoryIndex(table, voiceName, useKeywords)];
    // Set before the sub category is tested, so a result of 1 from the test below still leaves a
    // usable category.
    musicalCategory = category.name;
    if (!category.subCategories || !category.subCategories[sub])
        return 1;
    const Cubase::SubCategoryCharacter* subTable = category.subCategories[sub];
    // The voice name is searched a second time, independently of the first search: a name may pick
    // a special instrument while its category stays the general one.
    const Cubase::SubCategoryCharacter& record =
        subTable[Cubase::searchSubCategoryIndex(subTable, voiceName, useKeywords)];
    musicalInstrument = record.subCategory;
    musicalCharacter = record.character;
    return 0;
}

} // namespace Steinberg::Vst
