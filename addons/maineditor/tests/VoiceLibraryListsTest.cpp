// The rows of the voice library's category and bank views, made from a catalogue of the test's own (bad
// entries included) and from the product catalogue of a memory API of its own.
#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "library/VoiceLibraryLists.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace VoiceLibraryListsTest
{

using namespace VoiceLibraryLists;

// The product memory API (offline) whose voice catalogue and bank names the test may replace.
class CatalogueMemAPI : public R7QIMemAPI
{
public:
    CatalogueMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false)
    {
        // With dialogs on, a message box could halt an unattended run.
        if (R7QQObject* editor = editorObject())
            editor->setShowDialogs(false);
    }
    int MAPI_getVoiceList(VoiceList& list) override
    {
        // Without a replacement the product's own catalogue is read, so one class serves both the
        // fixture tests and the product tests.
        if (!voices)
            return R7QIMemAPI::MAPI_getVoiceList(list);
        list = *voices;
        return 0;
    }
    int MAPI_getVoiceBankName(unsigned int bank, QString* text) override
    {
        // A bank in the set fails with the text left untouched. The code has its top bit set, so
        // as an int it is negative, unlike the 0 of a success.
        if (failingBanks.count(bank))
            return static_cast<int>(0x80000008u);
        return R7QIMemAPI::MAPI_getVoiceBankName(bank, text);
    }
    void setVoice(int part, int msb, int lsb, int number)
    {
        // Bank select high, bank select low and program number are three separate parameters, 1 to
        // 3, of the same part. For example, setVoice(2, 63, 8, 5) puts part 2 on bank 8, number 5.
        const unsigned int flags = MAPI_dirtyAllFlags(nullptr);
        MAPI_setIndParam(48, 1, short(part), msb, flags, ePostUpdate);
        MAPI_setIndParam(48, 2, short(part), lsb, flags, ePostUpdate);
        MAPI_setIndParam(48, 3, short(part), number, flags, ePostUpdate);
    }

    // No value means the product catalogue. A value that holds an empty list would still replace
    // it.
    std::optional<VoiceList> voices;
    std::set<unsigned int> failingBanks;
};

// Holds the application server for as long as the memory API lives and gives each test a memory
// API of its own, so a replaced catalogue, a changed mode or a favourite mark stays within one
// test's object.
class VoiceLibraryListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new CatalogueMemAPI();
    }
    void TearDown() override
    {
        // The API is reference counted, so it is released and not deleted.
        api->Release();
        // Handling one posted event can post another, hence several rounds. They run before the
        // server is let go, because late events may still need it.
        for (int i = 0; i < 3; ++i)
        {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (server)
            server->release();
    }
    // A catalogue with the odd entries a file or a bulk can leave: no colon, empty name, empty code, a
    // second colon, codes past the category table, a code that is no number.
    void useFixture()
    {
        VoiceList list;
        // The outer key is the bank, the inner one the voice number, and the text is "code:name".
        // A code holds the main category times 16 plus the sub-category: 17 is main 1, sub 1, and
        // 6 is main 0, sub 6.
        list[0] = {{0, QStringLiteral("17:Bright")},
                   {1, QStringLiteral("Plain")},
                   {2, QStringLiteral("0:Grand")},
                   {3, QStringLiteral("300:Odd")},
                   {4, QStringLiteral("3:")},
                   {5, QStringLiteral(":X")},
                   {6, QStringLiteral("1:2:Y")},
                   {7, QStringLiteral("abc:Word")},
                   {8, QString()},
                   {9, QStringLiteral("288:Edge")},
                   {10, QStringLiteral("6:SubHigh")}};
        // Bank 13 is a drum bank and bank 16 the mixing bank. Code 192 is 12 * 16, so it falls in
        // main category 12, and 16 falls in main category 1.
        list[13] = {{0, QStringLiteral("192:Kit")}};
        list[16] = {{0, QStringLiteral("16:MixPiano")}};
        api->voices = list;
    }
    static QStringList folders(const Rows& rows)
    {
        // Only runs of equal folders are merged. A folder whose rows were split by another folder
        // would appear twice, so comparing this list also checks that each folder's rows lie
        // together.
        QStringList names;
        for (const Row& row : rows.rows)
            if (names.isEmpty() || names.last() != row.folder)
                names << row.folder;
        return names;
    }
    // The position in the programs serves as a row index because both lists run in parallel. A
    // voice that is not listed gives -1.
    static int rowOf(const Rows& rows, VoiceProgram voice) { return int(rows.programs.indexOf(voice)); }

    CAppServer* server = nullptr;
    CatalogueMemAPI* api = nullptr;
};

struct NumberCase
{
    quint32 number;
    const char* text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberTextTest, CountsFromOneWithPadLetterAndKey)
{
    EXPECT_EQ(numberText(GetParam().number), QString::fromLatin1(GetParam().text));
}

// Each letter covers 16 numbers: 63 / 16 is 3, giving D, and 63 % 16 is 15, shown as 16. Number
// 415 is the last that has a letter, since 415 / 16 is 25, or Z. From 416 on the letter is "?".
INSTANTIATE_TEST_SUITE_P(Programs, NumberTextTest,
                         ::testing::Values(NumberCase{0, "1  (A-01)"}, NumberCase{15, "16  (A-16)"},
                                           NumberCase{16, "17  (B-01)"}, NumberCase{127, "128  (H-16)"},
                                           NumberCase{63, "64  (D-16)"}, NumberCase{415, "416  (Z-16)"},
                                           NumberCase{416, "417  (?-01)"}));

// The code is 0 both for an entry without a colon and for one whose code cannot be read, so only
// hasCategory tells the two apart.
struct SplitCase
{
    const char* entry;
    bool hasCategory;
    quint32 code;
    const char* name;
};

class SplitEntryTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitEntryTest, CodeBeforeFirstColonNameAfterLast)
{
    const SplitCase& c = GetParam();
    const SplitEntry split = splitEntry(QString::fromLatin1(c.entry));
    EXPECT_EQ(split.hasCategory, c.hasCategory) << c.entry;
    EXPECT_EQ(split.code, c.code) << c.entry;
    EXPECT_EQ(split.name, QString::fromLatin1(c.name)) << c.entry;
}

// In "1:2:X" the middle part is dropped. 4294967295 is the largest 32-bit code. The larger number,
// the negative one and the word read as code 0, yet they still count as having a category.
INSTANTIATE_TEST_SUITE_P(Entries, SplitEntryTest,
                         ::testing::Values(SplitCase{"", false, 0, ""}, SplitCase{"Piano", false, 0, "Piano"},
                                           SplitCase{":X", true, 0, "X"}, SplitCase{"3:", true, 3, ""},
                                           SplitCase{"1:2:X", true, 1, "X"}, SplitCase{"abc:Y", true, 0, "Y"},
                                           SplitCase{"35:Full Strings", true, 35, "Full Strings"},
                                           SplitCase{"4294967295:Big", true, 4294967295u, "Big"},
                                           SplitCase{"99999999999:Over", true, 0, "Over"},
                                           SplitCase{"-3:Neg", true, 0, "Neg"}));

TEST(VoiceBankSets, UserPresetFileAndDrumBanks)
{
    std::set<quint32> user, presetFile, drum;
    // The loop runs past bank 16, the last one in the sets, so it also shows that banks 17 to 19
    // belong to none of them. Bank 15 is in all three sets, while bank 16 is a user bank but no
    // preset file bank.
    for (quint32 bank = 0; bank < 20; ++bank)
    {
        if (isUserBank(bank))
            user.insert(bank);
        if (isPresetFileBank(bank))
            presetFile.insert(bank);
        if (isDrumBank(bank))
            drum.insert(bank);
    }
    EXPECT_EQ(user, (std::set<quint32>{8, 9, 10, 11, 15, 16}));
    EXPECT_EQ(presetFile, (std::set<quint32>{8, 9, 10, 11, 15}));
    EXPECT_EQ(drum, (std::set<quint32>{13, 14, 15}));
}

TEST_F(VoiceLibraryListsTest, CategoryViewSortsByCodeThenBankThenNumberAndLeavesOutEntriesWithoutColon)
{
    useFixture();
    VoiceList list;
    api->MAPI_getVoiceList(list);
    const Rows rows = categoryRows(*api, categorySorted(*api, list), -1);

    // By code the rows run 0, 0, 0, 1, 3, 6, 16, 17, 192, 288, 300. The three zeros are "0:Grand",
    // ":X" and "abc:Word", all in bank 0, so their numbers 2, 5 and 7 decide the order.
    const QList<VoiceProgram> expected = {{0, 2},  {0, 5}, {0, 7},  {0, 6}, {0, 4}, {0, 10},
                                          {16, 0}, {0, 0}, {13, 0}, {0, 9}, {0, 3}};
    EXPECT_EQ(rows.programs, expected);
    // The rows are indexed directly below, so a wrong count has to stop the test here.
    ASSERT_EQ(rows.rows.size(), expected.size());
    // "Plain" and the empty entry have no category code.
    EXPECT_EQ(rowOf(rows, {0, 1}), -1);
    EXPECT_EQ(rowOf(rows, {0, 8}), -1);

    const QStringList names = {QStringLiteral("Grand"),
                               QStringLiteral("X"),
                               QStringLiteral("Word"),
                               QStringLiteral("Y"),
                               QString(),
                               QStringLiteral("SubHigh"),
                               QStringLiteral("MixPiano"),
                               QStringLiteral("Bright"),
                               QStringLiteral("Kit"),
                               QStringLiteral("Edge"),
                               QStringLiteral("Odd")};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(rows.rows[i].name, names[i]) << "row " << i;

    // Codes 0 to 6 give main category 0, codes 16 and 17 give 1, code 192 gives 12, and codes 288
    // and 300 share one folder at the end.
    EXPECT_EQ(folders(rows), (QStringList{QStringLiteral("Acoustic Piano"), QStringLiteral("Keyboard"),
                                          QStringLiteral("Drum / Percussion"), QStringLiteral("No Assign")}));
    // Codes 288 and 300 have main category 18: "No Assign", also for their sub-category.
    EXPECT_EQ(rows.rows[9].folder, QStringLiteral("No Assign"));
    EXPECT_EQ(rows.rows[9].subTexts.value(0), QStringLiteral("No Assign"));
    // Sub-category 6 is past the table of main category 0.
    EXPECT_EQ(rows.rows[5].folder, QStringLiteral("Acoustic Piano"));
    EXPECT_EQ(rows.rows[5].subTexts.value(0), QStringLiteral("No Assign"));
}

TEST_F(VoiceLibraryListsTest, CategoryRowsCarryBankNameNumberGroupAndCheckBox)
{
    useFixture();
    VoiceList list;
    api->MAPI_getVoiceList(list);
    const Rows rows = categoryRows(*api, categorySorted(*api, list), -1);

    const Row& bright = rows.rows[rowOf(rows, {0, 0})];
    // In this view the columns are sub-category, bank name and number text, so the bank name is at
    // index 1.
    EXPECT_EQ(bright.subTexts.value(1), QStringLiteral("Normal Preset 1"));
    EXPECT_EQ(bright.subTexts.value(2), QStringLiteral("1  (A-01)"));
    EXPECT_EQ(bright.subTexts.size(), 3);
    EXPECT_TRUE(bright.checkable);
    EXPECT_FALSE(bright.folderFlag);

    const Row& mixing = rows.rows[rowOf(rows, {16, 0})];
    EXPECT_EQ(mixing.subTexts.value(1), QStringLiteral("Mixing"));
    EXPECT_FALSE(mixing.checkable);

    // Drum voices share group 0 with the normal ones in this view.
    const Row& kit = rows.rows[rowOf(rows, {13, 0})];
    EXPECT_EQ(kit.group, 0);
    EXPECT_EQ(kit.subTexts.value(1), QStringLiteral("Drum GM"));
    EXPECT_EQ(kit.subTexts.value(2), QStringLiteral("1  (A-01)"));
}

TEST_F(VoiceLibraryListsTest, BankViewListsEveryEntryWithPlaceholdersForMissingNameAndCategory)
{
    useFixture();
    VoiceList list;
    api->MAPI_getVoiceList(list);
    const Rows rows = bankRows(*api, list, -1);

    // Eleven entries of bank 0 and one each of banks 13 and 16 make 13. The two entries without a
    // colon, which the category view leaves out, are counted here.
    ASSERT_EQ(rows.rows.size(), 13);
    EXPECT_EQ(folders(rows), (QStringList{QStringLiteral("Normal Preset 1"), QStringLiteral("Drum GM"),
                                          QStringLiteral("Mixing")}));
    struct Expected
    {
        VoiceProgram voice;
        const char* name;
        const char* number;
        const char* category;
    };
    // The first three cases separate the two placeholders: "Plain" lacks only the category, the
    // empty entry lacks both, and "3:" lacks only the name.
    const Expected cases[] = {{{0, 1}, "Plain", "2  (A-02)", "---"},
                              {{0, 8}, "---", "9  (A-09)", "---"},
                              {{0, 4}, "---", "5  (A-05)", "Acoustic Piano"},
                              {{0, 5}, "X", "6  (A-06)", "Acoustic Piano"},
                              {{0, 3}, "Odd", "4  (A-04)", "No Assign"},
                              {{0, 0}, "Bright", "1  (A-01)", "Keyboard"},
                              {{13, 0}, "Kit", "1  (A-01)", "Drum / Percussion"}};
    for (const Expected& c : cases)
    {
        const int at = rowOf(rows, c.voice);
        // A voice that is not listed gives -1, which must not reach the index below.
        ASSERT_GE(at, 0) << c.name;
        const Row& row = rows.rows[at];
        EXPECT_EQ(row.name, QString::fromLatin1(c.name));
        EXPECT_EQ(row.subTexts.value(0), QString::fromLatin1(c.number)) << c.name;
        EXPECT_EQ(row.subTexts.value(1), QString::fromLatin1(c.category)) << c.name;
        EXPECT_EQ(row.subTexts.size(), 3);
    }
    // No category code: "---" for the sub-category too.
    EXPECT_EQ(rows.rows[rowOf(rows, {0, 1})].subTexts.value(2), QStringLiteral("---"));

    const Row& kit = rows.rows[rowOf(rows, {13, 0})];
    // Here the drum bank has a group of its own, whereas the category view puts the same voice in
    // group 0.
    EXPECT_EQ(kit.group, 1);
    EXPECT_FALSE(kit.folderFlag);
    EXPECT_TRUE(kit.checkable);
    const Row& mixing = rows.rows[rowOf(rows, {16, 0})];
    EXPECT_EQ(mixing.group, 0);
    EXPECT_TRUE(mixing.folderFlag);
    EXPECT_FALSE(mixing.checkable);
}

TEST_F(VoiceLibraryListsTest, BankWhoseNameCannotBeReadIsLeftOut)
{
    useFixture();
    api->failingBanks = {13};
    VoiceList list;
    api->MAPI_getVoiceList(list);
    const Rows bank = bankRows(*api, list, -1);
    EXPECT_EQ(folders(bank), (QStringList{QStringLiteral("Normal Preset 1"), QStringLiteral("Mixing")}));
    // One row fewer than the fixture's 13. The programs must shrink with the rows, or row numbers
    // would no longer find the right voice.
    EXPECT_EQ(bank.rows.size(), 12);
    EXPECT_EQ(bank.programs.size(), 12);
    EXPECT_EQ(rowOf(bank, {13, 0}), -1);
}

TEST_F(VoiceLibraryListsTest, ProductCatalogueGivesEveryBankFolderInOrderAndNoMixingInVoiceMode)
{
    // The mode decides whether the mixing bank is listed, so it is set before the catalogue is
    // read, and the catalogue is read again after the next change.
    ASSERT_TRUE(api->changeMode(Mode::kMulti));
    VoiceList list;
    api->MAPI_getVoiceList(list);
    const Rows multi = bankRows(*api, list, -1);
    const QStringList all = {QStringLiteral("Normal Preset 1"), QStringLiteral("Normal Preset 2"),
                             QStringLiteral("Normal Preset 3"), QStringLiteral("Normal Preset 4"),
                             QStringLiteral("Normal Preset 5"), QStringLiteral("Normal Preset 6"),
                             QStringLiteral("Normal Preset 7"), QStringLiteral("Normal Preset 8"),
                             QStringLiteral("Normal User 1"),   QStringLiteral("Normal User 2"),
                             QStringLiteral("Normal User 3"),   QStringLiteral("Normal User 4"),
                             QStringLiteral("Normal GM"),       QStringLiteral("Drum GM"),
                             QStringLiteral("Drum Preset"),     QStringLiteral("Drum User"),
                             QStringLiteral("Mixing")};
    EXPECT_EQ(folders(multi), all);
    // Banks 0 to 12 hold 128 voices each, Drum GM one, Drum Preset 64, Drum User 32 and Mixing 16,
    // which makes 1777 rows. Voice mode lacks the last 16 and has 1761.
    EXPECT_EQ(multi.rows.size(), 13 * 128 + 1 + 64 + 32 + 16);

    ASSERT_TRUE(api->changeMode(Mode::kVoice));
    api->MAPI_getVoiceList(list);
    const Rows voice = bankRows(*api, list, -1);
    EXPECT_EQ(folders(voice), all.mid(0, 16));
    EXPECT_EQ(voice.rows.size(), 13 * 128 + 1 + 64 + 32);
    const Rows category = categoryRows(*api, categorySorted(*api, list), -1);
    for (const VoiceProgram& program : category.programs)
        EXPECT_NE(program.bank, 16u);
}

TEST_F(VoiceLibraryListsTest, CurrentRowIsThePartsVoiceInEitherView)
{
    ASSERT_TRUE(api->changeMode(Mode::kMulti));
    api->setVoice(2, 63, 8, 5);
    VoiceList list;
    api->MAPI_getVoiceList(list);

    const Rows bank = bankRows(*api, list, 2);
    // Banks 0 to 7 come first with 128 rows each, so bank 8, number 5 is row 1029.
    EXPECT_EQ(bank.currentRow, 8 * 128 + 5);
    EXPECT_EQ(bank.rows[bank.currentRow].folder, QStringLiteral("Normal User 1"));
    EXPECT_EQ(bank.rows[bank.currentRow].subTexts.value(0), QStringLiteral("6  (A-06)"));

    const Rows category = categoryRows(*api, categorySorted(*api, list), 2);
    ASSERT_GE(category.currentRow, 0);
    // The category view's order depends on the codes, so the row is checked through its program
    // and not by a computed index.
    EXPECT_EQ(category.programs[category.currentRow], (VoiceProgram{8, 5}));

    // No target part, or a bank select that names no bank: no current row.
    EXPECT_EQ(bankRows(*api, list, -1).currentRow, -1);
    EXPECT_EQ(bankRows(*api, list, 16).currentRow, -1);
    // The low bank select 99 matches no listed bank, although the part itself is a usable target.
    api->setVoice(2, 63, 99, 5);
    EXPECT_EQ(bankRows(*api, list, 2).currentRow, -1);
}

TEST_F(VoiceLibraryListsTest, FavouriteMarksAreRead)
{
    ASSERT_TRUE(api->changeMode(Mode::kMulti));
    ASSERT_EQ(api->MAPI_setVoiceFavoritesFlag(8, 3, true), 0);
    VoiceList list;
    api->MAPI_getVoiceList(list);
    const Rows bank = bankRows(*api, list, -1);
    // Row 1027 is bank 8, number 3. Its neighbour is checked too, to show that the mark stays on
    // one voice.
    EXPECT_TRUE(bank.rows[8 * 128 + 3].checked);
    EXPECT_FALSE(bank.rows[8 * 128 + 4].checked);
    const std::vector<VoiceInfoCategorySorted> sorted = categorySorted(*api, list);
    const Rows category = categoryRows(*api, sorted, -1);
    const int at = rowOf(category, {8, 3});
    ASSERT_GE(at, 0);
    EXPECT_TRUE(category.rows[at].checked);
    // The sorted list and the category rows share their order, so one index serves both.
    EXPECT_TRUE(sorted[size_t(at)].favorite);
}

} // namespace VoiceLibraryListsTest
