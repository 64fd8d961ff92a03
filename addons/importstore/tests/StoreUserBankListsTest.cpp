// The store dialogs' target lists: which banks and places the voice list offers per voice type and editor
// mode, the item texts, the cursor on the voice's own place or on the current mixing, the getters, and the
// scroll column kept in step with the list.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

#include "StoreTestSupport.h"
#include "importstore/StoreUserBankList.h"

namespace StoreUserBankListsTest
{
using namespace StoreTestSupport;

// Folders without entries are skipped, so the result names just the banks that offer a place, in
// the list's order.
QStringList folderNames(const CLibraryList& list)
{
    QStringList names;
    for (const CLibraryList::Folder& folder : list.folders())
        if (!folder.entries.isEmpty())
            names << folder.name;
    return names;
}

// A name that no folder has gives false as well, the same answer as for a closed folder.
bool folderOpen(const CLibraryList& list, const QString& name)
{
    for (const CLibraryList::Folder& folder : list.folders())
        if (folder.name == name)
            return folder.open;
    return false;
}

// One row of the table: the voice's type and the editor mode go in; the comma-joined names of the
// filled folders and the item total over all of them are expected. Four normal user banks of 128
// places give 512 items, and the 16 mixing voices of multi mode make it 528.
struct BankCase
{
    const char* name;
    bool drum;
    bool voiceMode;
    const char* folders;
    int items;
};

class VoiceStoreBanks : public ::testing::TestWithParam<BankCase>
{
};

// Runs once per row of the table below. The tables, the mode and the selected voice are set before
// the list is built, because its items and cursor are checked straight after construction.
TEST_P(VoiceStoreBanks, OfferTheStorableBanksOfTheVoicesType)
{
    const BankCase& c = GetParam();
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->voiceMode = c.voiceMode;
    // A preset voice of the right type: no place of the list is its own.
    if (c.drum)
        api->selectVoice(2, 63, 32, 0);
    else
        api->selectVoice(2, 63, 0, 0);
    StoreVoiceUserBankList list(nullptr, api.api);
    CLibraryList& widget = *list.libraryList();
    EXPECT_EQ(folderNames(widget).join(QLatin1Char(',')), QString::fromLatin1(c.folders));
    EXPECT_EQ(widget.items().size(), c.items);
    // The program list must run parallel to the items, one entry each, since an item's index is
    // what the getter turns into a bank and number.
    ASSERT_EQ(list.programList().size(), c.items);
    EXPECT_EQ(widget.getCursorItem(), -1);
    for (const CLibraryList::Folder& folder : widget.folders())
        EXPECT_FALSE(folder.open) << folder.name.toStdString();
    // Values the list could not report here: they must survive the failing call, which shows that
    // the getter leaves its outputs alone when no place has the cursor.
    VoiceBank::Bank bank = VoiceBank::kMixing;
    int number = 99;
    EXPECT_FALSE(list.getCurrentVoiceBankNumber(&bank, &number));
    EXPECT_EQ(bank, VoiceBank::kMixing);
    EXPECT_EQ(number, 99);
    // The item index counts across the folders in their order.
    if (!c.drum)
    {
        // Item 128 is the first place after the 128 of Normal User 1. Item 511 is 3 * 128 + 127,
        // the last place of Normal User 4.
        ASSERT_TRUE(list.getVoiceBankNumber(128, &bank, &number));
        EXPECT_EQ(bank, VoiceBank::kNormalUser2);
        EXPECT_EQ(number, 0);
        ASSERT_TRUE(list.getVoiceBankNumber(511, &bank, &number));
        EXPECT_EQ(bank, VoiceBank::kNormalUser4);
        EXPECT_EQ(number, 127);
    }
    // The last item's text counts within its bank, not over the list: in multi mode item 527 is
    // place 15 of the mixing voices (527 - 512) and reads 16 (A-16). The letter steps every 16
    // places, so place 31 gives 31 / 16 = 1, B, and 31 % 16 + 1 = 16.
    ASSERT_TRUE(list.getVoiceBankNumber(c.items - 1, &bank, &number));
    EXPECT_EQ(widget.item(c.items - 1)->subTexts.value(0),
              c.drum ? QStringLiteral("32  (B-16)")
                     : (c.voiceMode ? QStringLiteral("128  (H-16)") : QStringLiteral("16  (A-16)")));
    // Set again because the successful calls above overwrote them. The index one past the end and
    // -1 are both refused without touching the outputs.
    bank = VoiceBank::kMixing;
    number = 99;
    EXPECT_FALSE(list.getVoiceBankNumber(c.items, &bank, &number));
    EXPECT_FALSE(list.getVoiceBankNumber(-1, &bank, &number));
    EXPECT_EQ(number, 99);
}

// The last argument names each instance after its row, so a failure shows the case by name.
// GoogleTest needs these names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, VoiceStoreBanks,
    ::testing::Values(BankCase{"NormalVoiceMode", false, true,
                               "Normal User 1,Normal User 2,Normal User 3,Normal User 4", 512},
                      BankCase{"NormalMultiMode", false, false,
                               "Normal User 1,Normal User 2,Normal User 3,Normal User 4,Mixing", 528},
                      BankCase{"DrumVoiceMode", true, true, "Drum User", 32},
                      BankCase{"DrumMultiMode", true, false, "Drum User", 32}),
    [](const ::testing::TestParamInfo<BankCase>& info) { return info.param.name; });

// Bank select 63/9 is the second normal user bank, so the cursor's index is the 128 places of the
// first plus 17, which is 145. Only the folder with the cursor is opened.
TEST(VoiceStoreList, TheCursorStandsOnTheVoicesOwnPlace)
{
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->selectVoice(4, 63, 9, 17); // Normal User 2, place 17
    StoreVoiceUserBankList list(nullptr, api.api);
    CLibraryList& widget = *list.libraryList();
    EXPECT_EQ(widget.getCursorItem(), 128 + 17);
    EXPECT_TRUE(folderOpen(widget, QStringLiteral("Normal User 2")));
    EXPECT_FALSE(folderOpen(widget, QStringLiteral("Normal User 1")));
    VoiceBank::Bank bank = VoiceBank::kMixing;
    int number = -5;
    ASSERT_TRUE(list.getCurrentVoiceBankNumber(&bank, &number));
    EXPECT_EQ(bank, VoiceBank::kNormalUser2);
    EXPECT_EQ(number, 17);
    // Place 17 is shown counted from one, as 18; 17 / 16 = 1 gives B and 17 % 16 + 1 = 2 gives 02.
    EXPECT_EQ(widget.item(128 + 17)->subTexts.value(0), QStringLiteral("18  (B-02)"));
}

// Drum User is the only bank offered for a drum voice, so item index and place number are the same
// here.
TEST(VoiceStoreList, TheLastDrumUserPlaceReads32B16AndGetsTheCursor)
{
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->selectVoice(0, 63, 40, 31);
    StoreVoiceUserBankList list(nullptr, api.api);
    CLibraryList& widget = *list.libraryList();
    EXPECT_EQ(widget.getCursorItem(), 31);
    EXPECT_EQ(widget.item(31)->subTexts.value(0), QStringLiteral("32  (B-16)"));
    // Both start values differ from the expected ones, so the checks below fail if the getter
    // writes nothing.
    VoiceBank::Bank bank = VoiceBank::kNormalUser1;
    int number = 0;
    ASSERT_TRUE(list.getCurrentVoiceBankNumber(&bank, &number));
    EXPECT_EQ(bank, VoiceBank::kDrumUser);
    EXPECT_EQ(number, 31);
}

// A bank select that names no bank: the part's voice type chooses the banks, and no place has the cursor.
TEST(VoiceStoreList, AnUnknownBankSelectFollowsThePartsVoiceType)
{
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->selectVoice(1, 5, 5, 3);
    api->set(61, 2, 1, 1); // drum
    StoreVoiceUserBankList list(nullptr, api.api);
    EXPECT_EQ(folderNames(*list.libraryList()), QStringList{QStringLiteral("Drum User")});
    EXPECT_EQ(list.libraryList()->getCursorItem(), -1);
}

// A bank whose name the memory API refuses is left out with its places; the item indices close up.
TEST(VoiceStoreList, ABankWithoutNameIsLeftOut)
{
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->voiceMode = true;
    api->refusedBankName = VoiceBank::kNormalUser2;
    api->selectVoice(0, 63, 10, 0); // Normal User 3, place 0
    StoreVoiceUserBankList list(nullptr, api.api);
    EXPECT_EQ(folderNames(*list.libraryList()),
              (QStringList{QStringLiteral("Normal User 1"), QStringLiteral("Normal User 3"),
                           QStringLiteral("Normal User 4")}));
    // Three banks of 128 remain. With Normal User 2 gone, Normal User 3 begins at item 128 instead
    // of 256, and its place 0 has the cursor there.
    EXPECT_EQ(list.libraryList()->items().size(), 384);
    EXPECT_EQ(list.libraryList()->getCursorItem(), 128);
    VoiceBank::Bank bank = VoiceBank::kMixing;
    int number = -1;
    ASSERT_TRUE(list.getVoiceBankNumber(128, &bank, &number));
    EXPECT_EQ(bank, VoiceBank::kNormalUser3);
    EXPECT_EQ(number, 0);
}

// text is a raw entry of the voice list and number its place counted from zero; the other fields
// are the texts expected from them.
struct ItemCase
{
    const char* text;
    int number;
    const char* name;
    const char* place;
    const char* category;
    const char* sub;
};

// The name is what follows the last colon, and "---" if nothing does. The number before the first
// colon picks category and sub category: "16:32:EP" shows those of 16 and ignores 32. Without a
// colon both read "---", while a number out of range, such as 999, reads "No Assign".
TEST(VoiceStoreList, ItemTextsShowTheNameThePlaceAndTheFirstCategory)
{
    const ItemCase cases[] = {
        {"Plain", 0, "Plain", "1  (A-01)", "---", "---"},
        {"3:", 15, "---", "16  (A-16)", "Acoustic Piano", "Vintage"},
        {"X:Name", 16, "Name", "17  (B-01)", "Acoustic Piano", "Acoustic"},
        {"16:32:EP", 31, "EP", "32  (B-16)", "Keyboard", "Electric Piano"},
        {"", 127, "---", "128  (H-16)", "---", "---"},
        {"999:Far", 112, "Far", "113  (H-01)", "No Assign", "No Assign"},
    };
    StoreMemAPIHolder api;
    StoreVoiceUserBankList list(nullptr, api.api);
    for (const ItemCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Old contents, with one sub text more than the three expected, show that the call
        // replaces both outputs instead of appending to them.
        QString name = QStringLiteral("old");
        QStringList subTexts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("d")};
        list.createBankItem(QString::fromLatin1(c.text), c.number, name, subTexts);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(subTexts, (QStringList{QString::fromLatin1(c.place), QString::fromLatin1(c.category),
                                         QString::fromLatin1(c.sub)}));
    }
    // The list's columns after the base's two.
    const auto& columns = list.libraryList()->columns();
    // The two columns are looked up from the end, so the test does not depend on how many the base
    // puts before them.
    ASSERT_GE(columns.size(), 3);
    EXPECT_EQ(columns.at(columns.size() - 2).title, QStringLiteral("Category"));
    EXPECT_EQ(columns.at(columns.size() - 2).width, 103);
    EXPECT_EQ(columns.last().title, QStringLiteral("Sub"));
    EXPECT_EQ(columns.last().width, 90);
    EXPECT_EQ(columns.last().alignment, Qt::AlignHCenter | Qt::AlignVCenter);
}

// The selected place exists as a bank select but not in the empty list. The getter must then
// return false, and it does so here with null outputs.
TEST(VoiceStoreList, AnEmptyVoiceListGivesNoItemsAndNoPlace)
{
    StoreMemAPIHolder api;
    api->selectVoice(0, 63, 8, 0);
    StoreVoiceUserBankList list(nullptr, api.api);
    EXPECT_TRUE(list.libraryList()->items().isEmpty());
    EXPECT_FALSE(list.getCurrentVoiceBankNumber(nullptr, nullptr));
}

// Keys and names both count from zero, so "Mix 5" is mixing 5, shown as place 6.
void fillMultis(StoreMemAPI& api, int count)
{
    for (int i = 0; i < count; ++i)
        api.multiList[static_cast<unsigned int>(i)] = QStringLiteral("Mix %1").arg(i);
}

TEST(MixingStoreList, ListsTheMixingsInUserWithTheCursorOnTheCurrentOne)
{
    StoreMemAPIHolder api;
    fillMultis(*api.api, 128);
    api->multiList[7] = QString(); // an empty name stays empty
    // Parameter 220/3 holds the current mixing's number, counted from zero; it must be set before
    // the list is built to place the cursor.
    api->set(220, 3, 0, 5);
    StoreMixingUserBankList list(nullptr, api.api);
    CLibraryList& widget = *list.libraryList();
    EXPECT_EQ(folderNames(widget), QStringList{QStringLiteral("User")});
    ASSERT_EQ(widget.items().size(), 128);
    EXPECT_EQ(widget.getCursorItem(), 5);
    EXPECT_TRUE(folderOpen(widget, QStringLiteral("User")));
    int number = -1;
    ASSERT_TRUE(list.getCurrentMixingNumber(&number));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(widget.item(0)->subTexts, QStringList{QStringLiteral("1  (A-01)")});
    EXPECT_EQ(widget.item(31)->subTexts, QStringList{QStringLiteral("32  (B-16)")});
    EXPECT_EQ(widget.item(127)->subTexts, QStringList{QStringLiteral("128  (H-16)")});
    EXPECT_EQ(widget.item(5)->name, QStringLiteral("Mix 5"));
    EXPECT_EQ(widget.item(7)->name, QString());
    // 128 is one past the last mixing; neither bad index may change the 42.
    number = 42;
    EXPECT_FALSE(list.getMixingNumber(128, &number));
    EXPECT_FALSE(list.getMixingNumber(-1, &number));
    EXPECT_EQ(number, 42);
}

// Mixings 0 to 2 exist while 9 is the current one, so there is no item to stand on and the folder
// stays closed.
TEST(MixingStoreList, WithoutTheCurrentMixingOrAnyMixingThereIsNoCursor)
{
    StoreMemAPIHolder api;
    fillMultis(*api.api, 3);
    api->set(220, 3, 0, 9);
    StoreMixingUserBankList some(nullptr, api.api);
    EXPECT_EQ(some.libraryList()->getCursorItem(), -1);
    EXPECT_FALSE(folderOpen(*some.libraryList(), QStringLiteral("User")));
    int number = 42;
    EXPECT_FALSE(some.getCurrentMixingNumber(&number));
    EXPECT_EQ(number, 42);

    // A second list is built because the first took its items from the table when it was
    // constructed.
    api->multiList.clear();
    StoreMixingUserBankList none(nullptr, api.api);
    EXPECT_TRUE(folderNames(*none.libraryList()).isEmpty());
    EXPECT_FALSE(none.getCurrentMixingNumber(&number));
}

// The scroll column: its range, page and value follow the list; dragging it moves the list, never past the
// last page; the folder buttons jump by folders; all three leave the focus on the list.
TEST(StoreListScrollColumn, FollowsTheListAndMovesIt)
{
    // Declared before the window, so it is destroyed after it and outlives the list that uses it.
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->voiceMode = true;
    api->selectVoice(0, 63, 8, 0);
    QWidget window;
    window.resize(600, 500);
    // Owned by the window as its Qt parent, which deletes it; the test must not.
    auto* list = new StoreVoiceUserBankList(&window, api.api);
    window.show();
    CLibraryList& widget = *list->libraryList();
    EXPECT_EQ(widget.size(), QSize(476, 461));
    EXPECT_EQ(list->scrollBar->focusProxy(), &widget);
    EXPECT_EQ(list->buttonFolderUp->focusProxy(), &widget);
    EXPECT_EQ(list->buttonFolderDown->focusProxy(), &widget);
    ASSERT_GT(widget.pageLines(), 0);

    // Opened fully so that there are more lines than fit in the view; otherwise the range would be
    // 0 to 0 and the checks would prove nothing.
    widget.allOpen();
    ASSERT_GT(widget.lineCount(), widget.pageLines());
    // The largest offset is the one that puts the last line at the bottom of the view: 100 lines
    // with 30 to a page would give 70.
    EXPECT_EQ(list->scrollBar->maximum(), widget.lineCount() - widget.pageLines());
    EXPECT_EQ(list->scrollBar->pageStep(), widget.pageLines());
    EXPECT_EQ(list->scrollBar->value(), widget.scrollOffset());

    // Item 300 lies in the third bank (300 - 256 = place 44), far below the first page, so the
    // list must scroll by itself and take the scroll bar along.
    widget.moveCursor(300);
    EXPECT_GT(widget.scrollOffset(), 0);
    EXPECT_EQ(list->scrollBar->value(), widget.scrollOffset());

    list->scrollBar->setValue(list->scrollBar->maximum());
    EXPECT_EQ(widget.scrollOffset(), widget.lineCount() - widget.pageLines());
    // At the last page the folder button has nowhere further to go and must keep the offset.
    const int last = widget.scrollOffset();
    list->buttonFolderDown->click();
    EXPECT_EQ(widget.scrollOffset(), last);

    list->scrollBar->setValue(0);
    EXPECT_EQ(widget.scrollOffset(), 0);
    // At the top the upward button keeps offset 0; the downward one then moves the list, and the
    // scroll bar must follow a move it did not start.
    list->buttonFolderUp->click();
    EXPECT_EQ(widget.scrollOffset(), 0);
    list->buttonFolderDown->click();
    EXPECT_GT(widget.scrollOffset(), 0);
    EXPECT_EQ(list->scrollBar->value(), widget.scrollOffset());

    // Everything closed: fewer lines than the view, a range of 0 to 0.
    widget.allClose();
    EXPECT_EQ(list->scrollBar->minimum(), 0);
    EXPECT_EQ(list->scrollBar->maximum(), 0);
    EXPECT_EQ(list->scrollBar->value(), 0);
}

} // namespace StoreUserBankListsTest
