// The library list's model: folders and items, sorting, the line model, search and favourites filter, the
// rebuild that keeps open folders and the scroll position, scrolling, and the answers to indexes out of
// range.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <numeric>

#include "LibraryListTestKit.h"

namespace LibraryListModelTest
{

using LibraryListKit::Options;
using LibraryListKit::Rig;

TEST(LibraryListModel, NewListHasNoLinesAndAnswersNone)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    EXPECT_EQ(list.lineCount(), 0);
    EXPECT_EQ(list.getItem(0), -1);
    EXPECT_EQ(list.getFolder(0), -1);
    EXPECT_EQ(list.getCursorItem(), -1);
    EXPECT_EQ(list.getCursorFolder(), -1);
    EXPECT_TRUE(list.getSelectItemList().isEmpty());
    EXPECT_EQ(list.cursorLine(), -1);
    EXPECT_EQ(list.committedItem(), -1);
}

TEST(LibraryListModel, FoldersKeepTheOrderOfFirstUseAndStartClosed)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addItem("A", "a1", {}, 0, true, false, false);
    list.addItem("B", "b1", {}, 0, true, false, false);
    list.addItem("A", "a2", {}, 0, true, false, false);
    list.addItem("A", "a3", {}, 0, true, false, false);
    list.restoreCondition();

    ASSERT_EQ(list.folders().size(), 2);
    EXPECT_EQ(list.folders()[0].name, "A");
    EXPECT_EQ(list.folders()[1].name, "B");
    EXPECT_FALSE(list.folders()[0].open);
    EXPECT_FALSE(list.folders()[1].open);
    EXPECT_EQ(list.lineCount(), 2);
    EXPECT_EQ(list.getFolder(0), 0);
    EXPECT_EQ(list.getFolder(1), 1);
    // The item's ordinal counts the items its folder held before it.
    EXPECT_EQ(list.items()[3].ordinal, 2);
    EXPECT_EQ(list.items()[3].folder, 0);

    list.moveCursor(2); // opens A
    EXPECT_TRUE(list.folders()[0].open);
    EXPECT_EQ(list.lineCount(), 5);
    EXPECT_EQ(list.getItem(1), 0);
    EXPECT_EQ(list.getItem(2), 2);
    EXPECT_EQ(list.getItem(3), 3);
    EXPECT_EQ(list.getFolder(4), 1);
    EXPECT_EQ(list.cursorLine(), 2);
}

TEST(LibraryListModel, AddFolderMakesAFolderWithoutALineUntilItHoldsAnItem)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addFolder("Empty", true);
    list.addFolder("Later", true);
    list.addFolder("Later", false); // named again without the flag: cleared
    EXPECT_EQ(list.lineCount(), 0);
    EXPECT_TRUE(list.folders()[0].folderFlag);
    EXPECT_FALSE(list.folders()[1].folderFlag);
    list.addItem("Later", "x", {}, 0, true, false, false);
    EXPECT_EQ(list.lineCount(), 1);
    list.restoreCondition();
    EXPECT_EQ(list.lineCount(), 1);
    EXPECT_EQ(list.getFolder(0), 1);
    EXPECT_EQ(list.getFolderLine(0), -1);
}

// Sorting: the order within a folder for each sort column. Keys compare code unit by code unit (upper case
// first), equal keys keep the order of addition, a missing sub-text sorts as an empty text.
struct SortCase
{
    const char* name;
    int sortColumn;
    std::vector<std::pair<QString, QStringList>> added; // name, sub-texts; item i is the i-th added
    QList<int> shown;                                   // the folder's entries, in display order
};

void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryListSort : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(LibraryListSort, PlacesEachItemBeforeTheFirstGreaterKey)
{
    const SortCase& c = GetParam();
    Options options;
    options.sortColumn = c.sortColumn;
    Rig rig(options);
    rig.list->addColumn("Sub", 90, Qt::AlignCenter);
    rig.list->addColumn("Bank", 79, Qt::AlignCenter);
    for (const auto& [name, subTexts] : c.added)
        rig.list->addItem("F", name, subTexts, 0, true, false, false);
    EXPECT_EQ(rig.list->folders()[0].entries, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryListSort,
    ::testing::Values(
        SortCase{"ByNameUpperCaseFirst", 0, {{"b", {}}, {"a", {}}, {"a2", {}}, {"B", {}}}, {3, 1, 2, 0}},
        SortCase{"EqualKeysKeepOrderOfAddition",
                 0,
                 {{"m", {}}, {"k", {}}, {"m", {}}, {"k", {}}, {"m", {}}},
                 {1, 3, 0, 2, 4}},
        SortCase{"UnsortedKeepsOrderOfAddition", -1, {{"c", {}}, {"a", {}}, {"b", {}}}, {0, 1, 2}},
        SortCase{"BeyondTheColumnsKeepsOrderOfAddition", 3, {{"c", {}}, {"a", {}}, {"b", {}}}, {0, 1, 2}},
        SortCase{"BySecondSubText", 2, {{"p", {"x", "m"}}, {"q", {"x", "c"}}, {"r", {"x", "k"}}}, {1, 2, 0}},
        // Fewer sub-texts than columns: the missing text is empty and sorts first.
        SortCase{"MissingSubTextSortsAsEmpty",
                 2,
                 {{"p", {"x", "m"}}, {"q", {"x"}}, {"r", {"x", "a"}}, {"s", {}}},
                 {1, 3, 2, 0}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST(LibraryListModel, EqualNamesOfTheSortedListStayInOrderOfAddition)
{
    Options options;
    options.sortColumn = 0;
    Rig rig(options);
    rig.list->addColumn("No.", 56, Qt::AlignRight);
    for (const char* number : {"1", "2", "3"})
        rig.list->addItem("F", "Init Voice", {number}, 0, true, false, false);
    const QList<int> entries = rig.list->folders()[0].entries;
    EXPECT_EQ(entries, QList<int>({0, 1, 2}));
}

TEST(LibraryListModel, ALargeSortedFolderMatchesAStableSortOfItsKeys)
{
    Options options;
    options.sortColumn = 0;
    Rig rig(options);
    QRandomGenerator random(80);
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("%1").arg(random.bounded(400), 3, 10, QChar('0'));
    for (const QString& name : names)
        rig.list->addItem("Big", name, {}, 0, true, false, false);

    QList<int> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return names[a] < names[b]; });
    EXPECT_EQ(rig.list->folders()[0].entries, expected);
}

// The search fixture: Drums has no match for "pia", Keys matches by name and by a second sub-text, Misc by a
// name in the middle of a word.
struct SearchFixture
{
    Rig rig;
    int piano = -1;
    int organ = -1;
    int tapia = -1;

    SearchFixture()
    {
        CLibraryList& list = *rig.list;
        list.addColumn("Sub", 90, Qt::AlignCenter);
        list.addColumn("Category", 103, Qt::AlignCenter);
        list.addItem("Drums", "Kick", {"k", "Drum"}, 0, true, false, false);
        piano = int(list.items().size());
        list.addItem("Keys", "Piano 1", {"Ac", "Keys"}, 0, true, false, false);
        organ = int(list.items().size());
        list.addItem("Keys", "Organ", {"Ep", "Epiano"}, 0, true, false, false);
        list.addItem("Keys", "Bass", {"Fi", "Bass"}, 0, true, false, false);
        tapia = int(list.items().size());
        list.addItem("Misc", "Tapia", {"", ""}, 0, true, true, false);
        list.restoreCondition();
    }
};

TEST(LibraryListModel, SearchMatchesNameOrSubTextAndDropsFoldersWithoutMatches)
{
    SearchFixture f;
    CLibraryList& list = *f.rig.list;
    f.rig.got.clear();
    list.search(" pia ");
    EXPECT_EQ(list.searchWord(), "pia");
    EXPECT_EQ(f.rig.got.moved, 1);
    EXPECT_EQ(f.rig.got.scrollChanged, 1);
    EXPECT_EQ(f.rig.got.selectChanged, 1);

    // Drums has no line; the folders after it moved up.
    EXPECT_EQ(list.lineCount(), 2);
    EXPECT_EQ(list.getFolder(0), 1);
    EXPECT_EQ(list.getFolder(1), 2);
    EXPECT_EQ(list.getFolderLine(0), -1);

    list.allOpen();
    EXPECT_EQ(list.lineCount(), 5);
    EXPECT_EQ(list.getItem(1), f.piano);
    EXPECT_EQ(list.getItem(2), f.organ);
    EXPECT_EQ(list.getFolder(3), 2);
    EXPECT_EQ(list.getItem(4), f.tapia);
    EXPECT_FALSE(list.items()[3].visible); // Bass

    list.search("");
    EXPECT_EQ(list.lineCount(), 2 + 4 + 2); // every folder was opened
}

TEST(LibraryListModel, FavouritesFilterCountsOnlyCheckedItemsEvenWithoutSearch)
{
    SearchFixture f;
    CLibraryList& list = *f.rig.list;
    list.narrowChecked(true);
    EXPECT_TRUE(list.checkedOnly());
    EXPECT_EQ(list.lineCount(), 1);
    EXPECT_EQ(list.getFolder(0), 2);
    list.allOpen();
    EXPECT_EQ(list.getItem(1), f.tapia);

    // Both filters at once: the checked item must also match the text.
    list.search("piano");
    EXPECT_EQ(list.lineCount(), 0);
    list.narrowChecked(false);
    EXPECT_EQ(list.lineCount(), 1 + 2); // Keys open with Piano 1 and Organ
}

TEST(LibraryListModel, SearchKeepsTheCursorOnItsItemAndTheSelection)
{
    SearchFixture f;
    CLibraryList& list = *f.rig.list;
    list.allOpen();
    list.moveCursor(f.tapia); // line 0 Drums, 1 Kick, 2 Keys, 3..5, 6 Misc, 7 Tapia
    EXPECT_EQ(list.cursorLine(), 7);
    list.search("a"); // nothing of Drums holds an "a": its lines go
    EXPECT_EQ(list.getFolder(0), 1);
    EXPECT_EQ(list.cursorLine(), list.getItemLine(f.tapia));
    EXPECT_EQ(list.getCursorItem(), f.tapia);
    // Hidden items keep their selection, but are left out of the selected list.
    list.search("zzz");
    EXPECT_TRUE(list.items()[f.tapia].selected);
    EXPECT_TRUE(list.getSelectItemList().isEmpty());
    EXPECT_EQ(list.cursorLine(), -1);
}

TEST(LibraryListModel, RebuildReopensFoldersByNameAndClampsTheOffset)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 30}, {"B", 30}, {"C", 30}});
    list.moveCursor(0);  // opens A
    list.moveCursor(89); // opens C
    list.setScrollOffset(20);
    ASSERT_EQ(list.scrollOffset(), 20);

    list.clearItem();
    EXPECT_EQ(list.lineCount(), 0);
    EXPECT_EQ(list.scrollOffset(), 0);
    EXPECT_EQ(list.committedItem(), -1);
    EXPECT_EQ(list.cursorLine(), -1);
    for (int n = 1; n <= 40; ++n)
        list.addItem("A", QStringLiteral("A %1").arg(n), {}, 0, true, false, false);
    list.addItem("B", "B 1", {}, 0, true, false, false);
    list.addItem("C2", "C 1", {}, 0, true, false, false); // renamed in between: stays closed
    list.restoreCondition();

    EXPECT_TRUE(list.folders()[0].open);
    EXPECT_FALSE(list.folders()[1].open);
    EXPECT_FALSE(list.folders()[2].open);
    EXPECT_EQ(list.lineCount(), 1 + 40 + 1 + 1);
    EXPECT_EQ(list.scrollOffset(), 43 - 33); // 20 saved, clamped to the new last page
    EXPECT_EQ(list.cursorLine(), -1);
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_EQ(list.committedItem(), -1);
}

TEST(LibraryListModel, RebuildKeepsTheSearchAndTheFavouritesFilter)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 30}});
    list.search("2"); // A 2, A 12, A 20..29: 12 items
    list.narrowChecked(true);
    list.clearItem();
    for (int n = 1; n <= 30; ++n)
        list.addItem("A", QStringLiteral("A %1").arg(n), {}, 0, true, n % 2 == 0, false);
    list.restoreCondition();
    list.allOpen();
    EXPECT_EQ(list.searchWord(), "2");
    EXPECT_TRUE(list.checkedOnly());
    EXPECT_EQ(list.lineCount(), 1 + 7); // even and holding a 2: 2, 12, 20, 22, 24, 26, 28
}

TEST(LibraryListModel, RebuildRestoresTheSavedOffsetWhenTheLinesAllowIt)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 60}});
    list.moveCursor(59);
    list.setScrollOffset(12);
    list.clearItem();
    for (int n = 1; n <= 50; ++n)
        list.addItem("A", QStringLiteral("A %1").arg(n), {}, 0, true, false, false);
    list.restoreCondition();
    EXPECT_EQ(list.lineCount(), 51);
    EXPECT_EQ(list.scrollOffset(), 12);
    list.clearItem();
    for (int n = 1; n <= 40; ++n)
        list.addItem("A", QStringLiteral("A %1").arg(n), {}, 0, true, false, false);
    list.restoreCondition();
    EXPECT_EQ(list.scrollOffset(), 41 - 33);
}

TEST(LibraryListModel, ScrollOffsetIsClampedToTheLines)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 39}});
    list.moveCursor(0);
    ASSERT_EQ(list.lineCount(), 40);
    ASSERT_EQ(list.pageLines(), 33);
    rig.got.clear();
    list.setScrollOffset(-5);
    EXPECT_EQ(list.scrollOffset(), 0);
    list.setScrollOffset(1000);
    EXPECT_EQ(list.scrollOffset(), 7);
    EXPECT_EQ(rig.got.scrollChanged, 0); // the scroll bar's receiver does not echo
}

TEST(LibraryListModel, CursorFolderNamesTheFoldersFirstItem)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 2}, {"B", 2}});
    list.select(Rig::row(1)); // folder B's line
    EXPECT_EQ(list.getFolder(list.cursorLine()), 1);
    EXPECT_EQ(list.getCursorFolder(), 2);
    EXPECT_EQ(list.getCursorItem(), -1);
}

TEST(LibraryListModel, FolderListsIncludeHiddenEntries)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 2}, {"B", 5}});
    list.search("B 3");
    EXPECT_EQ(list.getFolderItemList(4), QList<int>({2, 3, 4, 5, 6}));
    EXPECT_EQ(list.getSinceItemList(4), QList<int>({4, 5, 6}));
    EXPECT_EQ(list.getSinceItemList(2), QList<int>({2, 3, 4, 5, 6}));
    EXPECT_EQ(list.getSinceItemList(6), QList<int>({6}));
}

TEST(LibraryListModel, AllOpenAndAllCloseFollowTheCursor)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}, {"C", 3}});
    list.moveCursor(4); // B 2: lines A, B, B1, B2 ...
    EXPECT_EQ(list.cursorLine(), 3);
    list.allOpen();
    EXPECT_EQ(list.lineCount(), 12);
    EXPECT_EQ(list.cursorLine(), 6);
    list.allClose();
    EXPECT_EQ(list.lineCount(), 3);
    EXPECT_EQ(list.cursorLine(), -1);
    EXPECT_TRUE(list.items()[4].cursor); // keeps its mark
    list.allOpen();
    EXPECT_EQ(list.cursorLine(), 6);

    // A cursor on a folder line stays on it either way.
    list.select(Rig::row(4)); // folder B
    list.allClose();
    EXPECT_EQ(list.cursorLine(), 1);
}

TEST(LibraryListModel, FolderUpAndDownScrollFromFolderToFolder)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addFolder("A", true);
    list.addFolder("Empty", true); // no items: no line, stepped over
    rig.fill({{"A", 20}, {"B", 20}, {"C", 20}});
    list.allOpen(); // A at 0, B at 21, C at 42; 63 lines
    ASSERT_EQ(list.lineCount(), 63);

    list.folderUp(); // at 0: nothing
    EXPECT_EQ(list.scrollOffset(), 0);
    list.folderDown();
    EXPECT_EQ(list.scrollOffset(), 21);
    list.folderDown(); // C at 42, clamped to the last page
    EXPECT_EQ(list.scrollOffset(), 30);
    rig.got.clear();
    list.folderDown(); // on the last page: nothing
    EXPECT_EQ(list.scrollOffset(), 30);
    EXPECT_EQ(rig.got.scrollChanged, 0);

    list.folderUp(); // line 30 is an item of B: to B's own line
    EXPECT_EQ(list.scrollOffset(), 21);
    list.folderUp(); // a folder line: to the folder before
    EXPECT_EQ(list.scrollOffset(), 0);
}

TEST(LibraryListModel, UpdateItemReplacesTextsAndMarkInPlace)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 2}});
    list.updateItem(1, "Renamed", {"x", "y"}, true);
    EXPECT_EQ(list.items()[1].name, "Renamed");
    EXPECT_EQ(list.items()[1].subTexts, QStringList({"x", "y"}));
    EXPECT_TRUE(list.items()[1].checked);
    EXPECT_EQ(list.items()[1].folder, 0);
}

// Every query and operation given indexes and lines out of range: defined answers, nothing changed.
TEST(LibraryListModel, IndexesOutOfRangeGetDefinedAnswers)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 2}});
    list.moveCursor(1);
    const int lines = list.lineCount();
    rig.got.clear();

    for (int bad : {-1, -2, 5, 6, 1000, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list.item(bad), nullptr);
        EXPECT_EQ(list.getFolderLine(bad), -1);
        EXPECT_EQ(list.getItemLine(bad), -1);
        EXPECT_TRUE(list.getItemNameRect(bad).isNull());
        EXPECT_TRUE(list.getFolderItemList(bad).isEmpty());
        EXPECT_TRUE(list.getSinceItemList(bad).isEmpty());
        list.updateItem(bad, "X", {"X"}, true);
        list.moveCursor(bad);
        list.selectFolder(bad);
        list.skipFolder(bad);
        list.flashItem(bad);
        list.flashFolder(bad);
        list.flashItems({bad});
        list.selectItems({bad});
    }
    for (int bad : {-1, lines, lines + 1, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list.getFolder(bad), -1);
        EXPECT_EQ(list.getItem(bad), -1);
        EXPECT_TRUE(list.getLineRect(bad).isNull());
        list.moveAfter(bad, false, false, false);
        list.moveBefore(bad, false, false);
    }
    for (QPoint bad : {QPoint(2, 40), QPoint(473, 40), QPoint(100, 26), QPoint(100, 27 + 13 * 33),
                       QPoint(INT_MIN, INT_MIN), QPoint(100, 27 + 13 * lines)})
    {
        EXPECT_EQ(list.getLine(bad), -1) << bad.x() << "," << bad.y();
        EXPECT_EQ(list.getItem(bad), -1);
    }
    EXPECT_EQ(list.folder(2), nullptr);
    EXPECT_EQ(list.folder(-1), nullptr);

    // Nothing changed, nothing flashed, nothing emitted.
    EXPECT_EQ(list.lineCount(), lines);
    EXPECT_EQ(list.getCursorItem(), 1);
    EXPECT_EQ(list.selectedCount(), 1);
    for (const CLibraryList::Item& each : list.items())
        EXPECT_FALSE(each.checked);
    EXPECT_TRUE(list.flashLines().isEmpty());
    EXPECT_FALSE(list.flashing());
    EXPECT_TRUE(rig.got.committed.empty());
    EXPECT_EQ(rig.got.moved, 0);
}

TEST(LibraryListModel, LineRectanglesFollowTheScroll)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 50}});
    list.moveCursor(0);
    list.setScrollOffset(10);
    EXPECT_EQ(list.getLineRect(10), QRect(QPoint(3, 27), QPoint(472, 39)));
    EXPECT_EQ(list.getLineRect(12), QRect(QPoint(3, 53), QPoint(472, 65)));
    EXPECT_TRUE(list.getLineRect(9).isNull());
    EXPECT_TRUE(list.getLineRect(43).isNull()); // row 33: below the page
    EXPECT_FALSE(list.getLineRect(42).isNull());
    // Item 11 ("A 12") is on line 12, row 2.
    EXPECT_EQ(list.getItemNameRect(11), QRect(QPoint(38, 55), QPoint(159, 65)));
    EXPECT_TRUE(list.getItemNameRect(5).isNull()); // line 6: scrolled away
    EXPECT_EQ(list.getLine(QPoint(3, 27)), 10);
    EXPECT_EQ(list.getLine(QPoint(472, 27 + 13 * 32 + 12)), 42);
}

} // namespace LibraryListModelTest
