// The import voice list (what a file's entries become in the two views, the drag data it builds) and the
// import target list (its rows, and which drag data it takes where), over the memory API double.
#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>

#include <cstring>
#include <memory>

#include "ImportStoreTestSupport.h"
#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/UserBankList.h"

namespace ImportListsTest
{
using namespace ImportStoreTestSupport;

const QString kFile = QStringLiteral("/files/mine.t5e");

// The dialog over the double, as the host builds it, kept alive by the test.
struct Dialog
{
    // The window goes on using the pointer, so the tests declare the API double before the dialog,
    // and it is destroyed after it.
    explicit Dialog(ImportMemAPI* api)
        : window(std::make_unique<ImportStoreIEditorExtensions<Import>>(nullptr, nullptr))
    {
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->EX_postInitialize(api);
    }
    ImportList& list() const { return *window->importList(); }
    ImportUserBankList& targets() const { return *window->userBankList(); }
    std::unique_ptr<ImportStoreIEditorExtensions<Import>> window;
};

// The names shown by a list's folders, in display order (folders without items are not shown).
QStringList shownFolders(const CLibraryList& list)
{
    QStringList names;
    for (const CLibraryList::Folder& folder : list.folders())
        if (folder.count > 0)
            names.append(folder.name);
    return names;
}

// --- What a file's entries become ------------------------------------------------------------------------

struct EntryCase
{
    // The packed voice number that keys a file entry; content(63, 8, 0) is the first place of
    // Normal User 1.
    unsigned int content;
    const char* entry;
    const char* name;
    const char* category;
    const char* sub;
    const char* bank;
    const char* place;
};

// Each parameter is a file with a single voice, so item 0 and the only filled folder must be that
// voice's.
class Entries : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(Entries, GiveNameCategoryBankAndPlace)
{
    const EntryCase& expected = GetParam();
    MemAPIHolder api;
    api->files[kFile].entries = {{expected.content, expected.entry}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    const CLibraryList* bankList = dialog.list().getLibraryList(ImportList::bankView);
    ASSERT_EQ(bankList->items().size(), 1);
    const CLibraryList::Item& item = bankList->items().first();
    EXPECT_EQ(item.name, QString::fromLatin1(expected.name));
    // The bank view groups by bank and so lists place, category and sub-category; the category
    // view further down shows sub-category, bank and place. The text used as folder name is left
    // out of the columns in both.
    EXPECT_EQ(item.subTexts,
              (QStringList{QString::fromLatin1(expected.place), QString::fromLatin1(expected.category),
                           QString::fromLatin1(expected.sub)}));
    EXPECT_EQ(shownFolders(*bankList), QStringList{QString::fromLatin1(expected.bank)});
    const CLibraryList* categoryList = dialog.list().getLibraryList(ImportList::categoryView);
    ASSERT_EQ(categoryList->items().size(), 1);
    EXPECT_EQ(categoryList->items().first().subTexts,
              (QStringList{QString::fromLatin1(expected.sub), QString::fromLatin1(expected.bank),
                           QString::fromLatin1(expected.place)}));
    EXPECT_EQ(shownFolders(*categoryList), QStringList{QString::fromLatin1(expected.category)});
    QString entryText;
    QString name;
    // getVoiceName hands back the raw entry with its number prefix, which is also the form an
    // import writes.
    ASSERT_TRUE(dialog.list().getVoiceName(0, &entryText, &name));
    EXPECT_EQ(entryText, QString::fromLatin1(expected.entry));
}

// A leading number picks category and sub-category: 18 gives Keyboard and Clavi, 1 gives Acoustic
// Piano and Layer. An empty or unreadable number, as in ":X" and "x7:Odd", counts as 0. In "1:2:X"
// the first part is the number and the last the name. Without a colon there is no category, and an
// empty entry shows dashes for the name as well. The place comes from the voice's number in its
// bank: 17 / 16 = 1 is B and 17 % 16 + 1 = 2, hence "18  (B-02)".
INSTANTIATE_TEST_SUITE_P(
    TextsAndNumbers, Entries,
    ::testing::Values(
        EntryCase{content(63, 8, 0), "18:Lead", "Lead", "Keyboard", "Clavi", "Normal User 1", "1  (A-01)"},
        EntryCase{content(63, 8, 1), ":X", "X", "Acoustic Piano", "Acoustic", "Normal User 1", "2  (A-02)"},
        EntryCase{content(63, 8, 2), "1:2:X", "X", "Acoustic Piano", "Layer", "Normal User 1", "3  (A-03)"},
        EntryCase{content(63, 8, 3), "", "---", "---", "---", "Normal User 1", "4  (A-04)"},
        EntryCase{content(63, 8, 4), "Plain", "Plain", "---", "---", "Normal User 1", "5  (A-05)"},
        EntryCase{content(63, 8, 5), "x7:Odd", "Odd", "Acoustic Piano", "Acoustic", "Normal User 1",
                  "6  (A-06)"},
        EntryCase{content(63, 128, 5), "0:Mix", "Mix", "Acoustic Piano", "Acoustic", "Mixing", "6  (A-06)"},
        EntryCase{content(63, 8, 17), "0:Pad", "Pad", "Acoustic Piano", "Acoustic", "Normal User 1",
                  "18  (B-02)"},
        EntryCase{content(63, 11, 127), "0:End", "End", "Acoustic Piano", "Acoustic", "Normal User 4",
                  "128  (H-16)"},
        EntryCase{content(63, 40, 15), "0:Kit", "Kit", "Acoustic Piano", "Acoustic", "Drum User",
                  "16  (A-16)"}));

// 200 is at least 128, so the bank is mixing; the voice byte keeps its low four bits, 0x25 & 0x0F
// = 5, which fits the bank's 16 places.
TEST(ImportList, TheMixingRuleTakesEveryLsbFrom128AndTheLowFourBits)
{
    MemAPIHolder api;
    // LSB 200, voice byte 0x25: still the mixing bank, number 5.
    api->files[kFile].entries = {{content(63, 200, 0x25), "0:Mix"}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    VoiceBank::Bank bank{};
    int number = -1;
    ASSERT_TRUE(dialog.list().getVoiceBankNumber(0, &bank, &number));
    EXPECT_EQ(bank, VoiceBank::kMixing);
    EXPECT_EQ(number, 5);
}

// Group 1 marks the drum voices, preset, user and GM alike, and group 0 the others; a selection
// stays within one group. The category view needs no groups because it selects one voice at a
// time.
TEST(ImportList, ABankViewSelectionNeverJoinsDrumVoicesWithOthers)
{
    MemAPIHolder api;
    api->files[kFile].entries = {{content(63, 8, 0), "0:Normal"},
                                 {content(63, 32, 0), "0:Preset Kit"},
                                 {content(63, 40, 0), "0:User Kit"},
                                 {content(127, 0, 0), "0:GM Kit"},
                                 {content(63, 128, 0), "0:Mix"}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    QStringList bankGroups;
    for (const CLibraryList::Item& item : dialog.list().getLibraryList(ImportList::bankView)->items())
        bankGroups.append(item.name + QLatin1Char('=') + QString::number(item.group));
    EXPECT_EQ(bankGroups, (QStringList{QStringLiteral("Normal=0"), QStringLiteral("Preset Kit=1"),
                                       QStringLiteral("User Kit=1"), QStringLiteral("Mix=0"),
                                       QStringLiteral("GM Kit=1")}));
    for (const CLibraryList::Item& item : dialog.list().getLibraryList(ImportList::categoryView)->items())
        EXPECT_EQ(item.group, 0) << item.name.toStdString();
    EXPECT_TRUE(dialog.list().getLibraryList(ImportList::bankView)->multiSelect());
    EXPECT_FALSE(dialog.list().getLibraryList(ImportList::categoryView)->multiSelect());
}

TEST(ImportList, VoicesOfNoBankAreLeftOut)
{
    MemAPIHolder api;
    // A first number of 62 fits no bank, and 12 lies just past the four normal user banks at 8 to
    // 11.
    api->files[kFile].entries = {{content(62, 8, 0), "0:Nowhere"},
                                 {content(63, 12, 0), "0:Nowhere Too"},
                                 {content(63, 9, 3), "0:Kept"}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    ASSERT_EQ(dialog.list().getVoiceProgramList(ImportList::bankView).size(), 1);
    EXPECT_EQ(dialog.list().getVoiceProgramList(ImportList::bankView).first().name, QStringLiteral("Kept"));
    // A voice without a bank is missing from the category view too, though its category number 0
    // is valid.
    EXPECT_EQ(dialog.list().getVoiceProgramList(ImportList::categoryView).size(), 1);
}

TEST(ImportList, FoldersComeInBankOrderAndCategoryOrderWithTheEmptyCategoryLast)
{
    MemAPIHolder api;
    // The entries have categories 16, none, 16, 0, 0 and 17. Number 0 falls under Acoustic Piano,
    // 16 and 17 under Keyboard, and the empty text goes to the "---" folder, which comes last
    // whatever its place in the file.
    api->files[kFile].entries = {{content(0, 0, 0), "16:GM Keys"}, {content(63, 8, 0), ""},
                                 {content(63, 8, 1), "16:Keys B"}, {content(63, 8, 2), "0:Piano"},
                                 {content(63, 40, 0), "0:Drums"},  {content(63, 128, 0), "17:Keys A"}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    EXPECT_EQ(shownFolders(*dialog.list().getLibraryList(ImportList::bankView)),
              (QStringList{QStringLiteral("Normal GM"), QStringLiteral("Normal User 1"),
                           QStringLiteral("Drum User"), QStringLiteral("Mixing")}));
    const CLibraryList* categories = dialog.list().getLibraryList(ImportList::categoryView);
    EXPECT_EQ(shownFolders(*categories), (QStringList{QStringLiteral("Acoustic Piano"),
                                                      QStringLiteral("Keyboard"), QStringLiteral("---")}));
    // Inside a category the voices go by their sub-category text.
    const CLibraryList::Folder* keyboard = categories->folder(1);
    ASSERT_NE(keyboard, nullptr);
    QStringList names;
    for (int index : keyboard->entries)
        names.append(categories->items().at(index).name);
    QStringList subs;
    for (int index : keyboard->entries)
        subs.append(categories->items().at(index).subTexts.first());
    // 16 reads Electric Piano and 17 FM Piano. The order of the two equal sub-categories is left
    // open; the names only appear in the failure message.
    EXPECT_EQ(subs, (QStringList{QStringLiteral("Electric Piano"), QStringLiteral("Electric Piano"),
                                 QStringLiteral("FM Piano")}))
        << names.join(QStringLiteral(", ")).toStdString();
}

TEST(ImportList, AFileThatCannotBeReadLeavesBothViewsEmpty)
{
    MemAPIHolder api;
    api->files[kFile].entries = {{content(63, 8, 0), "0:Pad"}};
    api->files[kFile].data = {{content(63, 8, 0), QByteArray(8, 'v')}};
    Dialog dialog(api.api);
    // A successful read comes first, so that the failure has old voices, an old path and old data
    // to clear.
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    ASSERT_EQ(dialog.list().filePath(), kFile);

    EXPECT_FALSE(dialog.list().makeListFromFile(QStringLiteral("/files/gone.t5e")));
    EXPECT_EQ(dialog.list().lastStatus(), static_cast<int>(0x80000008u));
    EXPECT_TRUE(dialog.list().filePath().isEmpty());
    EXPECT_TRUE(dialog.list().getVoiceProgramList(ImportList::bankView).isEmpty());
    EXPECT_TRUE(shownFolders(*dialog.list().getLibraryList(ImportList::categoryView)).isEmpty());
    EXPECT_TRUE(shownFolders(*dialog.list().getLibraryList(ImportList::bankView)).isEmpty());
    QByteArray data("kept");
    // This voice had data in the file read before; the failed read must have let that file go as
    // well.
    EXPECT_FALSE(dialog.list().getVoiceData(&data, content(63, 8, 0)));
}

TEST(ImportList, AFileWithoutVoicesIsReadAndShowsNothing)
{
    MemAPIHolder api;
    api->files[kFile] = {};
    Dialog dialog(api.api);
    // An empty file is a success with no voices; the return value is what tells it from a file
    // that can't be read.
    EXPECT_TRUE(dialog.list().makeListFromFile(kFile));
    EXPECT_TRUE(shownFolders(*dialog.list().getLibraryList(ImportList::categoryView)).isEmpty());
    EXPECT_TRUE(shownFolders(*dialog.list().getLibraryList(ImportList::bankView)).isEmpty());
}

TEST(ImportList, GettersAnswerFalseOutsideTheVoicesAndWriteNothing)
{
    MemAPIHolder api;
    api->files[kFile].entries = {{content(63, 8, 0), "0:Pad"}, {content(63, 0, 3), "0:Preset"}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    unsigned int number = 7;
    VoiceBank::Bank bank = VoiceBank::kDrumGM;
    int place = 7;
    // Two voices are loaded, so -1 and 2 lie just outside the valid indices 0 and 1.
    for (int index : {-1, 2})
    {
        EXPECT_FALSE(dialog.list().getVoiceContentNumber(index, &number));
        EXPECT_FALSE(dialog.list().getVoiceBankNumber(index, &bank, &place));
        EXPECT_FALSE(dialog.list().getVoiceName(index, nullptr, nullptr));
    }
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(bank, VoiceBank::kDrumGM);
    EXPECT_EQ(place, 7);
    // A user place answers true, a preset place false (with its number written either way).
    EXPECT_FALSE(dialog.list().getVoiceContentNumber(0, &number));
    // Item 0 is the preset although it is listed second above: the voices come in bank order, not
    // in the order they were written down.
    EXPECT_EQ(number, content(63, 0, 3));
    EXPECT_TRUE(dialog.list().getVoiceContentNumber(1, &number));
    EXPECT_EQ(number, content(63, 8, 0));
}

TEST(ImportList, SwitchingTheViewReleasesTheListAndTellsTheOwner)
{
    MemAPIHolder api;
    api->files[kFile].entries = {{content(63, 8, 0), "0:Pad"}, {content(63, 8, 1), "0:Lead"}};
    Dialog dialog(api.api);
    ASSERT_TRUE(dialog.list().makeListFromFile(kFile));
    dialog.list().setCurrentView(ImportList::bankView);
    CLibraryList* list = dialog.list().currentList();
    list->allOpen();
    list->selectItems({0, 1});
    ASSERT_EQ(list->getSelectItemList().size(), 2);
    int changed = 0;
    // Connected after the selection, so the counter sees only what the view switch sends.
    QObject::connect(&dialog.list(), &ImportList::selectChanged, [&changed] { ++changed; });
    // The bank view is already shown, yet the call still clears selection and cursor and tells the
    // owner once.
    dialog.list().setCurrentView(ImportList::bankView);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(list->getSelectItemList().isEmpty());
    EXPECT_EQ(list->getCursorItem(), -1);
    // Page 0 is the bank view and page 1 the category view.
    EXPECT_EQ(dialog.list().stack->currentIndex(), 0);
    dialog.list().setCurrentView(ImportList::categoryView);
    EXPECT_EQ(dialog.list().stack->currentIndex(), 1);
    // The scroll bar passes its focus to the list shown, so keys keep going to that list after a
    // click on the bar.
    EXPECT_EQ(dialog.list().scrollBar->focusProxy(), dialog.list().getLibraryList(ImportList::categoryView));
}

// --- The drag data ---------------------------------------------------------------------------------------

class DragData : public ::testing::Test
{
protected:
    DragData()
    {
        // Normal voices become items 0 to 19 and the kit item 20, the indices the tests below
        // expect.
        for (unsigned int voice = 0; voice < 20; ++voice)
            api->files[kFile].entries[content(63, 8, voice)] = "0:Voice " + std::to_string(voice);
        api->files[kFile].entries[content(63, 40, 0)] = "0:Kit";
        dialog = std::make_unique<Dialog>(api.api);
        EXPECT_TRUE(dialog->list().makeListFromFile(kFile));
    }
    // The header fields and indices of built data.
    static void read(const QByteArray& data, quint64* token, int* flag, qint32* count, QList<qint32>* indices)
    {
        // A fatal assertion only leaves this function, which is why it returns void and hands its
        // results out through pointers; after a short buffer the outputs stay as the caller set
        // them.
        ASSERT_GE(data.size(), 16);
        // The layout is an eight-byte token, the flag at byte 8, a four-byte count at 12 and the
        // indices from 16 on, four bytes each, in the machine's own byte order. memcpy avoids
        // reading numbers from unaligned addresses.
        std::memcpy(token, data.constData(), 8);
        *flag = data.at(8);
        std::memcpy(count, data.constData() + 12, 4);
        indices->clear();
        // Stops before a trailing piece shorter than an index, so nothing past the end is read.
        for (qsizetype at = 16; at + 4 <= data.size(); at += 4)
        {
            qint32 index = 0;
            std::memcpy(&index, data.constData() + at, 4);
            indices->append(index);
        }
    }
    MemAPIHolder api;
    std::unique_ptr<Dialog> dialog;
};

TEST_F(DragData, ASelectionCarriesEveryIndexAndTheWindowsTokenButNamesAtMostFifteen)
{
    dialog->list().setCurrentView(ImportList::bankView);
    CLibraryList* list = dialog->list().currentList();
    list->allOpen();
    QList<int> all;
    for (int i = 0; i < 20; ++i)
        all.append(i);
    list->selectItems(all);
    QMimeData* mime = nullptr;
    QStringList names;
    // 20 is the number of voices in the drag, while the names handed out for the picture stop at
    // 15.
    ASSERT_EQ(dialog->list().createMimeData(&mime, &names), 20);
    // The caller owns the object createMimeData makes; here no drag takes it over.
    std::unique_ptr<QMimeData> owned(mime);
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("application/x-korvel-vst_tarnlow-import")));
    const QByteArray data = mime->data(QStringLiteral("application/x-korvel-vst_tarnlow-import"));
    EXPECT_EQ(data.size(), 16 + 4 * 20);
    quint64 token = 0;
    int flag = -1;
    qint32 count = 0;
    QList<qint32> indices;
    read(data, &token, &flag, &count, &indices);
    // The receiving list compares this token with its own window's, so a drag from another window
    // is refused.
    EXPECT_EQ(token, dialog->window->windowToken());
    EXPECT_NE(token, 0u);
    // 0 marks a drag of voices, 1 a drag of a whole bank.
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(indices.first(), 0);
    EXPECT_EQ(indices.last(), 19);
    EXPECT_EQ(names.size(), 15);
    EXPECT_EQ(names.first(), QStringLiteral("Voice 0"));
    const QPixmap picture = ImportList::dragPixmap(names);
    EXPECT_GT(picture.height(), 15 * 3);
}

TEST_F(DragData, WithoutSelectionTheBankViewDragsTheFolderAndTheCategoryViewNothing)
{
    dialog->list().setCurrentView(ImportList::bankView);
    // The cursor on the drum bank's folder row (its first voice is item 20).
    dialog->list().currentList()->selectFolder(20);
    QMimeData* mime = nullptr;
    QStringList names;
    // A bank counts as one entry: the data holds the index of its first voice, here 20, and the
    // name list the bank's own name.
    ASSERT_EQ(dialog->list().createMimeData(&mime, &names), 1);
    std::unique_ptr<QMimeData> owned(mime);
    quint64 token = 0;
    int flag = -1;
    qint32 count = 0;
    QList<qint32> indices;
    read(mime->data(ImportList::ImportMimeSignature), &token, &flag, &count, &indices);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(indices, QList<qint32>{20});
    EXPECT_EQ(names, QStringList{QStringLiteral("Drum User")});

    dialog->list().setCurrentView(ImportList::categoryView);
    dialog->list().currentList()->selectFolder(0);
    // This pointer is only a marker to compare with and is never used as an object; a null start
    // value couldn't show that the call left it alone.
    QMimeData* untouched = reinterpret_cast<QMimeData*>(&names);
    EXPECT_EQ(dialog->list().createMimeData(&untouched, nullptr), 0);
    EXPECT_EQ(untouched, reinterpret_cast<QMimeData*>(&names));
}

TEST_F(DragData, TheListsDragHookStartsADragOnlyWithSomethingToDrag)
{
    dialog->list().setCurrentView(ImportList::categoryView);
    CLibraryList* list = dialog->list().currentList();
    ASSERT_EQ(list->dragHook, &dragVoiceCallback);
    // With neither selection nor cursor there is nothing to drag, so no QDrag may appear.
    list->release();
    dragVoiceCallback(list);
    EXPECT_TRUE(dialog->list().findChildren<QDrag*>().isEmpty());
    list->allOpen();
    // In the category view, putting the cursor on a voice is enough for a drag.
    list->moveCursor(3);
    dragVoiceCallback(list);
    EXPECT_EQ(dialog->list().findChildren<QDrag*>().size(), 1);
    // A list not inside an ImportList starts nothing.
    dragVoiceCallback(nullptr);
    flushEvents();
}

TEST(ImportDialogs, EachWindowDrawsItsOwnToken)
{
    // Both windows are alive at once, so their tokens must differ; 0 is kept out because a drop
    // with token 0 counts as having none.
    ImportStoreIEditorExtensions<Import> one(nullptr, nullptr);
    ImportStoreIEditorExtensions<Import> two(nullptr, nullptr);
    one.setAttribute(Qt::WA_DeleteOnClose, false);
    two.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_NE(one.windowToken(), 0u);
    EXPECT_NE(one.windowToken(), two.windowToken());
}

// --- The target list -------------------------------------------------------------------------------------

TEST(ImportTargets, ListTheStorableBanksWithPlacesAndNames)
{
    MemAPIHolder api;
    api->fillUserBanks();
    // Overrides the first four names of bank 8, Normal User 1, before the dialog builds its list.
    // "5:" and the empty text both show dashes, since no name is left.
    api->voiceList[8][0] = QStringLiteral("18:Lead");
    api->voiceList[8][1] = QStringLiteral("1:2:X");
    api->voiceList[8][2] = QStringLiteral("5:");
    api->voiceList[8][3] = QString();
    Dialog dialog(api.api);
    const CLibraryList* list = dialog.targets().libraryList();
    EXPECT_EQ(shownFolders(*list),
              (QStringList{QStringLiteral("Normal User 1"), QStringLiteral("Normal User 2"),
                           QStringLiteral("Normal User 3"), QStringLiteral("Normal User 4"),
                           QStringLiteral("Drum User"), QStringLiteral("Mixing")}));
    ASSERT_EQ(list->items().size(), 4 * 128 + 32 + 16);
    EXPECT_EQ(list->items().at(0).name, QStringLiteral("Lead"));
    EXPECT_EQ(list->items().at(1).name, QStringLiteral("X"));
    EXPECT_EQ(list->items().at(2).name, QStringLiteral("---"));
    EXPECT_EQ(list->items().at(3).name, QStringLiteral("---"));
    EXPECT_EQ(list->items().at(4).name, QStringLiteral("Init Voice"));
    // Letters and numbers start again with each bank: row 543 is drum number 31, 31 / 16 = 1 and
    // 31 % 16 + 1 = 16, so it reads "32  (B-16)"; row 559 is mixing number 15 and reads "16
    // (A-16)".
    const struct
    {
        int row;
        const char* place;
    } places[] = {{0, "1  (A-01)"},     {15, "16  (A-16)"},           {16, "17  (B-01)"},
                  {127, "128  (H-16)"}, {4 * 128 + 31, "32  (B-16)"}, {4 * 128 + 32 + 15, "16  (A-16)"}};
    for (const auto& place : places)
        EXPECT_EQ(list->items().at(place.row).subTexts, QStringList{QString::fromLatin1(place.place)})
            << place.row;
    VoiceBank::Bank bank{};
    int number = -1;
    ASSERT_TRUE(dialog.targets().getVoiceBankNumber(4 * 128 + 31, &bank, &number));
    EXPECT_EQ(bank, VoiceBank::kDrumUser);
    EXPECT_EQ(number, 31);
    // 512 + 48 = 560 is one past the last row. The last call of the test fails because no row has
    // the cursor yet.
    EXPECT_FALSE(dialog.targets().getVoiceBankNumber(4 * 128 + 48, &bank, &number));
    EXPECT_FALSE(dialog.targets().getVoiceBankNumber(-1, &bank, &number));
    EXPECT_FALSE(dialog.targets().getCurrentVoiceBankNumber(&bank, &number));
}

TEST(ImportTargets, AnEmptyVoiceListGivesNoFoldersAndTakesNoDrop)
{
    MemAPIHolder api;
    Dialog dialog(api.api);
    EXPECT_TRUE(dialog.targets().libraryList()->folders().isEmpty());
    QMimeData mime;
    mime.setData(ImportList::ImportMimeSignature, dragData(dialog.window->windowToken(), false, 1, {0}));
    // The drag data has a valid token and length, but row 0 doesn't exist.
    EXPECT_FALSE(dialog.targets().canItemDrop(0, &mime, nullptr));
}

// Which drag data the target list takes, over a voice row and over a bank row.
class Drops : public ::testing::Test
{
protected:
    Drops()
    {
        api->fillUserBanks();
        // Items 0 and 1 are normal voices and item 2 is the kit.
        api->files[kFile].entries = {
            {content(63, 8, 0), "0:One"}, {content(63, 8, 1), "0:Two"}, {content(63, 40, 0), "0:Kit"}};
        dialog = std::make_unique<Dialog>(api.api);
        EXPECT_TRUE(dialog->list().makeListFromFile(kFile));
        dialog->list().setCurrentView(ImportList::bankView);
    }
    // Voice rows and bank rows have separate checks, so each helper asks its own; the data object
    // lives only for that one call.
    bool overVoice(const QByteArray& data, int row, Qt::DropAction* action = nullptr)
    {
        QMimeData mime;
        mime.setData(ImportList::ImportMimeSignature, data);
        return dialog->targets().canItemDrop(row, &mime, action);
    }
    bool overBank(const QByteArray& data, int row)
    {
        QMimeData mime;
        mime.setData(ImportList::ImportMimeSignature, data);
        return dialog->targets().canFolderDrop(row, &mime, nullptr);
    }
    // Read from the live window each time, because every window draws a different one.
    quint64 token() const { return dialog->window->windowToken(); }

    static constexpr int kDrumRow = 4 * 128;
    MemAPIHolder api;
    std::unique_ptr<Dialog> dialog;
};

TEST_F(Drops, VoicesGoOntoVoiceRowsOfTheirKindOnly)
{
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_TRUE(overVoice(dragData(token(), false, 2, {0, 1}), 5, &action));
    EXPECT_EQ(action, Qt::CopyAction);
    // A normal voice over the drum bank, the drum voice over a normal bank.
    EXPECT_FALSE(overVoice(dragData(token(), false, 1, {0}), kDrumRow));
    EXPECT_FALSE(overVoice(dragData(token(), false, 1, {2}), 0));
    EXPECT_TRUE(overVoice(dragData(token(), false, 1, {2}), kDrumRow + 31));
    // Mixing places take normal voices.
    EXPECT_TRUE(overVoice(dragData(token(), false, 1, {0}), kDrumRow + 32));
}

TEST_F(Drops, MalformedOrForeignDataIsRefusedEverywhere)
{
    // One variable serves all cases; it has to stay at IgnoreAction through every refusal.
    Qt::DropAction action = Qt::IgnoreAction;
    // Each case changes one thing about data that would otherwise be taken; what names it in the
    // failure message.
    const struct
    {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"another window's token", dragData(token() + 1000, false, 1, {0})},
        {"no token", dragData(0, false, 1, {0})},
        {"count 0", dragData(token(), false, 0, {0})},
        {"negative count", dragData(token(), false, -1, {0})},
        {"one index short", dragData(token(), false, 2, {0})},
        {"one index too many", dragData(token(), false, 1, {0, 1})},
        {"header only", dragData(token(), false, 1, {})},
        // 16 + 4 x count wraps to 20 in 32 bits for this count.
        {"count that wraps", dragData(token(), false, 0x40000001, {0})},
        {"index beyond the voices", dragData(token(), false, 1, {3})},
        {"negative index", dragData(token(), false, 1, {-1})},
        {"a bank drag", dragData(token(), true, 1, {0})},
    };
    for (const auto& bad : cases)
    {
        EXPECT_FALSE(overVoice(bad.data, 5, &action)) << bad.what;
        EXPECT_EQ(action, Qt::IgnoreAction) << bad.what;
    }
    // The bytes are valid, but under another MIME type they don't count, and neither does a
    // missing data object.
    QMimeData other;
    other.setData(QStringLiteral("application/x-korvel-vst_tarnlow-voice"), dragData(token(), false, 1, {0}));
    EXPECT_FALSE(dialog->targets().canItemDrop(5, &other, &action));
    EXPECT_FALSE(dialog->targets().canItemDrop(5, nullptr, &action));
}

TEST_F(Drops, BanksGoOntoBankRowsOnlyWithExactlyOneIndex)
{
    // A bank drag needs the flag set, a count of 1 and exactly 20 bytes; the refused calls each
    // break one of these, the kind of bank or the token.
    EXPECT_TRUE(overBank(dragData(token(), true, 1, {0}), 0));
    EXPECT_FALSE(overBank(dragData(token(), true, 1, {0}), kDrumRow));
    EXPECT_FALSE(overBank(dragData(token(), false, 1, {0}), 0));
    EXPECT_FALSE(overBank(dragData(token(), true, 2, {0, 1}), 0));
    QByteArray longer = dragData(token(), true, 1, {0});
    longer.append(4, '\0');
    EXPECT_FALSE(overBank(longer, 0));
    EXPECT_FALSE(overBank(dragData(token() + 1, true, 1, {0}), 0));
}

TEST_F(Drops, UnderAnotherParentEveryDropIsRefused)
{
    QWidget parent;
    // The parent is a plain widget, not the dialog, so there is no window whose token the list
    // could match; data the dialog's own list would take is refused here, both directly and
    // through the callback.
    ImportUserBankList list(&parent, api.api);
    QMimeData mime;
    mime.setData(ImportList::ImportMimeSignature, dragData(token(), false, 1, {0}));
    EXPECT_FALSE(list.canItemDrop(5, &mime, nullptr));
    EXPECT_FALSE(itemDropCallback(list.libraryList(), 5, &mime, nullptr));
    EXPECT_TRUE(api->events("setBankVoiceParam").empty());
}

TEST_F(Drops, ARefusedDropWritesNothingAndAnAcceptedOneWritesWhatItFlashes)
{
    // Can be added after the file was listed, since a voice's data is fetched when it is imported.
    api->files[kFile].data = {{content(63, 8, 0), QByteArray(6, '1')},
                              {content(63, 8, 1), QByteArray(6, '2')}};
    CLibraryList* targets = dialog->targets().libraryList();
    targets->allOpen();
    QMimeData refused;
    // The token is off by one, and the refusal must come before the first write.
    refused.setData(ImportList::ImportMimeSignature, dragData(token() + 1, false, 2, {0, 1}));
    EXPECT_FALSE(itemDropCallback(targets, 10, &refused, nullptr));
    EXPECT_TRUE(api->written.empty());
    EXPECT_TRUE(api->events("set ").empty());

    // Three voices onto the last slot but one of Normal User 1: the two slots left flash and receive a voice.
    QMimeData mime;
    // Index 0 comes twice, which is allowed. From row 126 the voices go to 126 and 127, and the
    // third has no slot left in the bank.
    mime.setData(ImportList::ImportMimeSignature, dragData(token(), false, 3, {0, 1, 0}));
    Qt::DropAction action = Qt::IgnoreAction;
    ASSERT_TRUE(itemDropCallback(targets, 126, &mime, &action));
    EXPECT_EQ(action, Qt::CopyAction);
    // The flash covers the slots written, not the three voices dragged.
    EXPECT_EQ(targets->flashLines().size(), 2);
    ASSERT_EQ(api->written.size(), 2u);
    EXPECT_EQ(api->written[0].number, 126);
    EXPECT_EQ(api->written[1].number, 127);
    EXPECT_EQ(api->written[1].data, QByteArray(6, '2'));
    EXPECT_EQ(targets->items().at(127).name, QStringLiteral("Two"));
    // Row 128 is the first place of Normal User 2 and must stay untouched.
    EXPECT_EQ(targets->items().at(128).name, QStringLiteral("Init Voice"));
}

} // namespace ImportListsTest
