// Display texts of values, names, lists and the favourites file of the product memory API.
#include <gtest/gtest.h>

#include "ConsoleTestSupport.h"

namespace TextsTest
{

// The unsigned literal does not fit a positive int, so the cast gives the negative int that
// failing calls return; 0 means success.
constexpr int kFailure = static_cast<int>(0x80000008u);

// Fixture with a fresh memory API per test. Tests put the model into a state with set() and then
// ask for a text, because many texts depend on other parameters than the one being shown.
class Texts : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        api = make();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(api, nullptr);
    }
    // Writes a value and reads it back. The assertions end only this helper on failure; the
    // calling test carries on.
    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate),
                  0);
        // A write can answer 0 and still leave another value in place; the text checked next would
        // then describe the wrong state.
        ASSERT_EQ(api->MAPI_getIndParam(element, param, channel, false, nullptr), value)
            << element << "/" << param << "/" << channel << " does not take " << value;
    }
    // The text of a value, or "failed".
    QString text(short element, short param, short channel, int value)
    {
        QString shown;
        // The channel and the value come early in this call while element and param come last, the
        // reverse of the get and set calls.
        if (api->MAPI_getDisplayStringForValue(channel, 0, &shown, nullptr, value, 0, element, param) != 0)
            return QStringLiteral("failed");
        return shown;
    }

    R7QIMemAPI* api = nullptr;
};

TEST_F(Texts, ProgramNumbersCountFromOneAndMasterTuneShowsCents)
{
    // Element 48 shows its value plus one in three digits, so 127 gives "128". Element 2 is
    // centred on 1024 and moves 0.1 a step: 1034 is 10 steps up, "+1.0", and 0 is 1024 steps down,
    // "-102.4".
    const std::tuple<short, short, int, const char*> cases[] = {
        {48, 3, 0, "001"},   {48, 3, 127, "128"},    {2, 1, 1023, "-0.1"}, {2, 1, 1034, "+1.0"},
        {2, 1, 0, "-102.4"}, {2, 1, 2047, "+102.3"}, {2, 1, 1024, "+0.0"},
    };
    for (const auto& [element, param, value, expected] : cases)
        EXPECT_EQ(text(element, param, 0, value), QString::fromLatin1(expected)) << element << "/" << value;
}

TEST_F(Texts, ControllerSourcesShowTheirControllerNumbers)
{
    set(1, 11, 0, 96);
    // The number in brackets is the current value of 1/11, not part of the value asked for: the
    // same source 4 reads "--" while 1/11 holds 96 and "64" once it holds 64.
    EXPECT_EQ(text(62, 36, 0, 4), QStringLiteral("FootSw(--)"));
    set(1, 11, 0, 64);
    EXPECT_EQ(text(62, 36, 0, 4), QStringLiteral("FootSw(64)"));
    set(1, 10, 0, 7);
    // Numbers below 10 are padded to two digits, so 7 shows as "07".
    EXPECT_EQ(text(62, 39, 0, 5), QStringLiteral("Ribbon(07)"));
}

TEST_F(Texts, ControllerDestinationsNameTheInsertionParameters)
{
    set(65, 3, 0, 8);
    // The name comes from the effect type held in 65/3, so the type has to be set before the text
    // is asked for.
    EXPECT_EQ(text(62, 37, 0, 4), QStringLiteral("InsA FB Hi Damp"));
    set(65, 3, 0, 1);
    EXPECT_EQ(text(62, 37, 0, 13), QStringLiteral("InsA ER/Rev"));
    EXPECT_EQ(text(62, 65, 0, 4), QStringLiteral("InsA LPF Cutoff"))
        << "an LFO box counts its destinations from 0";
    set(66, 3, 0, 0);
    // Destinations are numbered across both insertion effects: 16 still belongs to InsA, so 17 is
    // parameter 1 of InsB. Type 0 has no name for it and the text falls back to dashes and the
    // parameter number.
    EXPECT_EQ(text(62, 40, 0, 17), QStringLiteral("InsB --- (prm 1)"));
    set(64, 3, 0, 1);
    EXPECT_EQ(text(62, 43, 0, 34), QStringLiteral("Voco FrmOffs"));
}

TEST_F(Texts, ADrumVoiceNamesItsOwnDestinations)
{
    set(61, 2, 0, 1);
    // With 61/2 at 1, the values above the two insertion blocks take their names from the drum
    // voice.
    EXPECT_EQ(text(62, 37, 0, 34), QStringLiteral("reverb send"));
    EXPECT_EQ(text(62, 37, 0, 33), QStringLiteral("volume"));
}

TEST_F(Texts, VoiceCategoriesAndTheMarksFont)
{
    EXPECT_EQ(text(62, 1, 0, 0), QStringLiteral("Acoustic Piano"));
    EXPECT_EQ(text(62, 1, 0, 18), QStringLiteral("failed"));
    set(62, 1, 0, 3);
    // The sub category is looked up under the main category stored in 62/1, here 3. Index 6 fails
    // under it although index 2 has a name.
    EXPECT_EQ(text(62, 2, 0, 2), QStringLiteral("Electric Distortion"));
    EXPECT_EQ(text(62, 2, 0, 6), QStringLiteral("failed"));

    QString marks = QStringLiteral("1/16>");
    // Converts in place, character by character: ">" becomes 0xFB while the digits and the slash
    // stay as they are.
    R7QIMemAPI::convertMarksFont(&marks);
    EXPECT_EQ(marks, QStringLiteral("1/16") + QChar(0x00FB));
    // 0xE9 lies outside ASCII and passes through unchanged; the "!" after it still becomes 0xC5.
    QString high = QString::fromLatin1("\xE9!");
    R7QIMemAPI::convertMarksFont(&high);
    EXPECT_EQ(high, QString(QChar(0x00E9)) + QChar(0x00C5));
}

// A memory API without a model that answers the values the test gives: what the model cannot hold.
class ValuesOnly : public R7QIMemAPI
{
public:
    ValuesOnly() : R7QIMemAPI(Bare{}) {}
    // Answers for the model in the display text code. The channel is ignored and an address not
    // listed here reads as 0 with success, so a test sets only the field it is about.
    int MAPI_getIndParam(short element, short param, short, bool, int* error) const override
    {
        if (error)
            *error = kSuccess;
        if (element == 62 && param == 1)
            return mainCategory;
        // The three effect type addresses share one field, so a test cannot give them different
        // types.
        if (param == 3 && (element == 64 || element == 65 || element == 66))
            return effectType;
        return 0;
    }
    int mainCategory = 0;
    int effectType = 0;
};

TEST(TextsWithoutModel, ASubCategoryUnderMainCategory18FailsAndKeepsTheText)
{
    ValuesOnly api;
    api.mainCategory = 18;
    // A preset text shows whether a failing call writes to the string.
    QString shown = QStringLiteral("kept");
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &shown, nullptr, 2, 0, 62, 2), kFailure);
    EXPECT_EQ(shown, QStringLiteral("kept"));
}

TEST(TextsWithoutModel, AnEffectTypeOutsideTheDestinationTablesTakesTheGeneralPath)
{
    ValuesOnly api;
    // Type 54 is the last with a table, so 55 is the first one past the end; 1000 lies far outside
    // and -1 checks the lower bound.
    for (int type : {55, 1000, -1})
    {
        api.effectType = type;
        // For param 37, value 4 falls in the InsA block, 20 in the InsB block and 40 above both;
        // param 65 is an LFO box, which counts from 0.
        for (const auto& [param, value] : {std::pair{37, 4}, {37, 20}, {37, 40}, {65, 40}})
        {
            QString shown = QStringLiteral("kept");
            // Without a model the general path has nothing to say.
            EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &shown, nullptr, value, 0, 62,
                                                        static_cast<short>(param)),
                      kFailure)
                << type << " " << param << " " << value;
            EXPECT_EQ(shown, QStringLiteral("kept"));
        }
    }
    // The upper edge of both ranges at once: the last type that has a table and 16, the last InsA
    // destination.
    api.effectType = 54;
    QString shown;
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &shown, nullptr, 16, 0, 62, 37), 0) << "the last type";
    EXPECT_TRUE(shown.startsWith(QStringLiteral("InsA "))) << shown.toStdString();
}

TEST_F(Texts, VoiceBanksAndTheirBankSelects)
{
    // 99 is no answer expected below, so it proves that the failed lookup leaves the output alone.
    unsigned int bank = 99;
    EXPECT_EQ(api->MAPI_getVoiceBankFromMSBLSB(63, 12, &bank), kFailure);
    EXPECT_EQ(bank, 99u);
    EXPECT_EQ(api->MAPI_getVoiceBankFromMSBLSB(0, 0, &bank), 0);
    EXPECT_EQ(bank, 12u);
    EXPECT_EQ(api->MAPI_getVoiceBankFromMSBLSB(127, 0, &bank), 0);
    EXPECT_EQ(bank, 13u);

    unsigned int msb = 0;
    unsigned int lsb = 0;
    QString name;
    QString shortName;
    EXPECT_EQ(api->MAPI_getVoiceMSBLSBFromBank(16, &msb, &lsb), 0);
    EXPECT_EQ(msb, 63u);
    EXPECT_EQ(lsb, 60u);
    EXPECT_EQ(api->MAPI_getVoiceBankName(16, &name), 0);
    EXPECT_EQ(name, QStringLiteral("Mixing"));
    EXPECT_EQ(api->MAPI_getVoiceBankShortName(16, &shortName), 0);
    EXPECT_EQ(shortName, QStringLiteral("MV"));
    // Both outputs are overwritten first; otherwise the values of bank 16 would hide a write by
    // the failing call.
    msb = lsb = 7;
    EXPECT_EQ(api->MAPI_getVoiceMSBLSBFromBank(17, &msb, &lsb), kFailure);
    EXPECT_EQ(msb, 7u);
    EXPECT_EQ(api->MAPI_getVoiceBankName(17, &name), kFailure);
    EXPECT_EQ(api->MAPI_getVoiceBankShortName(17, &shortName), kFailure);
    // Still the name of bank 16: unlike the category names, a bank name is not replaced when the
    // lookup fails.
    EXPECT_EQ(name, QStringLiteral("Mixing"));
}

TEST_F(Texts, CategoryNamesAndTheirEnds)
{
    QString name;
    // This failure does write: the caller gets the error code and "No Assign" as a usable text.
    EXPECT_EQ(api->MAPI_getVoiceCategoryName(18, &name), kFailure);
    EXPECT_EQ(name, QStringLiteral("No Assign"));
    EXPECT_EQ(api->MAPI_getVoiceCategoryName(16, &name), 0);
    EXPECT_EQ(name, QStringLiteral("Vocoder"));
    // A sub category without a name is a success with an empty text, not an error.
    EXPECT_EQ(api->MAPI_getVoiceSubCategoryName(4, 5, &name), 0);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(api->MAPI_getVoiceSubCategoryName(18, 0, &name), kFailure);
    EXPECT_EQ(name, QStringLiteral("No Assign"));
    // The preset makes sure that the empty text below was written by the call and not left over.
    name = QStringLiteral("x");
    EXPECT_EQ(api->MAPI_getVoiceCategoryShortName(17, &name), 0);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(api->MAPI_getVoiceCategoryMediumName(18, &name), kFailure);
    // The arpeggio categories go one further than the voice categories: 18 is a valid entry here
    // and 19 is the first to fail.
    EXPECT_EQ(api->MAPI_getArpeggioCategoryName(18, &name), 0);
    EXPECT_EQ(name, QStringLiteral("NoAsg"));
    EXPECT_EQ(api->MAPI_getArpeggioCategoryName(19, &name), kFailure);
    EXPECT_EQ(api->MAPI_getArpeggioSubCategoryName(15, &name), 0);
    EXPECT_EQ(name, QStringLiteral("NoAsg"));
    EXPECT_EQ(api->MAPI_getWaveBankName(1, &name), 0);
    EXPECT_EQ(name, QStringLiteral("User Wave"));
    EXPECT_EQ(api->MAPI_getWaveCategoryName(17, &name), 0);
    EXPECT_EQ(name, QStringLiteral("Dr"));
    EXPECT_EQ(api->MAPI_getWaveCategoryName(18, &name), kFailure);
    EXPECT_EQ(api->MAPI_getCategoryFromType(50, 12, 0, 3), 0) << "not an effect type";
}

TEST(WaveList, KeysAbove8192AreUserWaveforms)
{
    QMap<unsigned int, QMap<unsigned int, QString>> waves;
    // Keys up to 8192 go to map 0 unchanged, higher ones to map 1 less 8192, so 8193 becomes 1.
    // Blanks around a name are trimmed.
    R7QIMemAPI::splitWaveList({{1, " Piano "}, {8192, "Last"}, {8193, "Mine"}}, waves);
    ASSERT_EQ(waves.size(), 2);
    EXPECT_EQ(waves[0].value(1), QStringLiteral("Piano"));
    EXPECT_EQ(waves[0].value(8192), QStringLiteral("Last"));
    EXPECT_EQ(waves[1].value(1), QStringLiteral("Mine"));
    EXPECT_EQ(waves[1].size(), 1);
}

TEST_F(Texts, TheVoiceListHasNoMixingBankInVoiceMode)
{
    QMap<unsigned int, QMap<unsigned int, QString>> voices;
    ASSERT_EQ(api->MAPI_getVoiceList(voices), 0);
    ASSERT_TRUE(voices.contains(0));
    // Whether bank 16 is listed at the start is remembered, not assumed; the return to multi mode
    // must give the same answer.
    const bool mixing = voices.contains(16);
    ASSERT_TRUE(api->changeMode(Mode::kVoice));
    // The map still holds the previous list, so a bank 16 left over from it would fail the check
    // below.
    ASSERT_EQ(api->MAPI_getVoiceList(voices), 0);
    EXPECT_TRUE(voices.contains(0));
    EXPECT_FALSE(voices.contains(16));
    ASSERT_TRUE(api->changeMode(Mode::kMulti));
    ASSERT_EQ(api->MAPI_getVoiceList(voices), 0);
    EXPECT_EQ(voices.contains(16), mixing);
    QString first;
    // QMap sorts its keys, so firstKey() and first() belong to the same entry.
    EXPECT_EQ(api->MAPI_getVoiceName(0, voices[0].firstKey(), &first), 0);
    EXPECT_EQ(first, voices[0].first());
}

TEST_F(Texts, TheEditedVoiceNameIsPartZerosForEveryPart)
{
    QString part0;
    QString part5 = QStringLiteral("x");
    EXPECT_EQ(api->MAPI_getVoiceName(0u, &part0), 0);
    EXPECT_EQ(api->MAPI_getVoiceName(5u, &part5), 0);
    EXPECT_EQ(part5, part0);
    // Parts run from 0 to 15, so 16 is the first index refused.
    EXPECT_EQ(api->MAPI_getVoiceName(16u, &part5), kFailure);
}

TEST_F(Texts, FavouritesDataIsReplacedWholeAndAnEmptySetRemovesIt)
{
    const std::vector<char> first = {'F', 'V', 'T', '1', 1, 2, 3, 4, 5, 6, 7, 8};
    // Shorter than the first set, 5 bytes against 12, so any tail left from the older data would
    // show in the comparison.
    const std::vector<char> second = {'F', 'V', 'T', '2', 9};
    std::vector<char> read;
    EXPECT_TRUE(api->setFavoriteData(first));
    EXPECT_TRUE(api->getFavoriteData(read));
    EXPECT_EQ(read, first);
    EXPECT_TRUE(api->setFavoriteData(second));
    EXPECT_TRUE(api->getFavoriteData(read));
    EXPECT_EQ(read, second);
    EXPECT_TRUE(api->setFavoriteData({}));
    // Reading without stored data still succeeds, and it has to clear the vector, which holds the
    // second set at this point.
    EXPECT_TRUE(api->getFavoriteData(read));
    EXPECT_TRUE(read.empty());
}

} // namespace TextsTest
