// The library list as a widget: its page of rows, the column geometry and the row states as drawn, mouse,
// wheel and keys, the single click that asks for a rename, and drag and drop through the owner's hooks
// (offscreen no drag runs: the drag's events are sent to the list). Leaves a render of a list at
// <build>/snapshots/library_list.png.

#include <gtest/gtest.h>

#include <QDir>

#include "LibraryListTestKit.h"
#include "widgets/OnOffButton.h"

namespace LibraryListInputTest
{

using LibraryListKit::near;
using LibraryListKit::Options;
using LibraryListKit::Rig;

// The colours of the rows, typed from the list's look.
const QColor kCursorFill(135, 65, 15, 153);
const QColor kSelectFill(135, 65, 15, 77);
const QColor kFlashFrame(255, 255, 255, 255);

Options multiple()
{
    Options options;
    options.multiSelect = true;
    return options;
}

TEST(LibraryListInput, PageLinesFollowTheHeight)
{
    struct Case
    {
        int height;
        int pageLines;
    };
    for (Case c : {Case{461, 33}, Case{26, 0}, Case{27, 0}, Case{39, 0}, Case{40, 1}, Case{0, 0}, Case{5, 0}})
    {
        Rig rig(Options(), QSize(476, c.height));
        EXPECT_EQ(rig.list->pageLines(), c.pageLines) << "height " << c.height;
    }
}

TEST(LibraryListInput, ResizeReportsTheNewPage)
{
    Rig rig;
    rig.list->resize(476, 300);
    widget_bench::drainEvents();
    EXPECT_EQ(rig.list->pageLines(), (300 - 27) / 13);
    EXPECT_GE(rig.got.scrollChanged, 1);
}

// Separators stand in the 7-pixel gap before each column (and after the last when room is left): with the
// name column 135 wide and columns of 90, 79 and 56, the columns start at 167, 264 and 350, the next at 413;
// a separator 2 pixels wide is drawn from x - 4.
TEST(LibraryListInput, ColumnsStartAfterTheNameColumnWithSeparatorsBetween)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addColumn("Sub", 90, Qt::AlignCenter);
    list.addColumn("Bank", 79, Qt::AlignCenter);
    list.addColumn("No.", 56, Qt::AlignRight | Qt::AlignVCenter);
    const QImage image = rig.picture();
    for (int start : {167, 264, 350, 413})
    {
        SCOPED_TRACE(start);
        EXPECT_GT(widget_bench::pixel(image, start - 4, 200).alpha(), 0);
        EXPECT_GT(widget_bench::pixel(image, start - 3, 200).alpha(), 0);
        EXPECT_EQ(widget_bench::pixel(image, start - 5, 200).alpha(), 0);
        EXPECT_EQ(widget_bench::pixel(image, start - 2, 200).alpha(), 0);
    }
    // The separators run from y 3 to height - 4.
    EXPECT_GT(widget_bench::pixel(image, 163, 3).alpha(), 0);
    EXPECT_GT(widget_bench::pixel(image, 163, 457).alpha(), 0);
    EXPECT_EQ(widget_bench::pixel(image, 163, 2).alpha(), 0);
    EXPECT_EQ(widget_bench::pixel(image, 163, 458).alpha(), 0);

    // No separator after the last column when it ends at the right edge.
    Rig narrow(Options(), QSize(416, 461));
    narrow.list->addColumn("Sub", 90, Qt::AlignCenter);
    narrow.list->addColumn("Bank", 79, Qt::AlignCenter);
    narrow.list->addColumn("No.", 56, Qt::AlignRight);
    const QImage narrowImage = narrow.picture();
    EXPECT_GT(widget_bench::pixel(narrowImage, 346, 200).alpha(), 0);
    EXPECT_EQ(widget_bench::pixel(narrowImage, 409, 200).alpha(), 0);
}

// True when some pixel of the row's band between x0 and x1 (inclusive) is drawn.
bool drawnBetween(const QImage& image, int row, int x0, int x1)
{
    for (int y = 29 + 13 * row; y <= 39 + 13 * row; ++y)
        for (int x = x0; x <= x1; ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// An item with fewer sub-texts than columns draws nothing in the missing cells, beside one that has them all.
TEST(LibraryListInput, MissingSubTextsDrawEmptyCells)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addColumn("Sub", 90, Qt::AlignCenter);
    list.addColumn("Bank", 79, Qt::AlignCenter);
    list.addColumn("No.", 56, Qt::AlignRight | Qt::AlignVCenter);
    list.addItem("F", "Full", {"Strings", "PR1", "128"}, 0, true, false, false);
    list.addItem("F", "Short", {"Pad"}, 0, true, false, false);
    list.addItem("F", "None", {}, 0, true, false, false);
    list.restoreCondition();
    list.allOpen(); // rows 1, 2, 3
    const QImage image = rig.picture();
    // Inside the cells, away from the separators (columns 167..256, 264..342, 350..405).
    EXPECT_TRUE(drawnBetween(image, 1, 270, 340));
    EXPECT_TRUE(drawnBetween(image, 1, 360, 405));
    EXPECT_TRUE(drawnBetween(image, 2, 170, 254));
    EXPECT_FALSE(drawnBetween(image, 2, 270, 340));
    EXPECT_FALSE(drawnBetween(image, 2, 360, 405));
    EXPECT_FALSE(drawnBetween(image, 3, 170, 254));
    EXPECT_TRUE(drawnBetween(image, 3, 40, 150)); // its name
}

// The cursor row: a folder holding the cursor is filled while nothing is selected and framed while items are;
// an item with the cursor and selected is filled in the cursor colour, other selected items in the paler one.
TEST(LibraryListInput, RowStatesAreDrawnInTheirColours)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.allOpen(); // 0 A, 1..3, 4 B, 5..7
    list.select(Rig::row(0));

    QImage image = rig.picture();
    // Fill rectangle of row 0: 3, 29 to width - 4, 39.
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, 34), kCursorFill));
    EXPECT_TRUE(near(widget_bench::pixel(image, 3, 29), kCursorFill));
    EXPECT_TRUE(near(widget_bench::pixel(image, 472, 39), kCursorFill));
    EXPECT_EQ(widget_bench::pixel(image, 2, 34).alpha(), 0);
    EXPECT_EQ(widget_bench::pixel(image, 473, 34).alpha(), 0);
    EXPECT_EQ(widget_bench::pixel(image, 300, 28).alpha(), 0);

    // Items selected elsewhere: the folder row is only framed.
    list.selectItems({4, 5});
    list.selectFolder(3); // cursor on B's row, selection dropped...
    list.selectItems({4, 5});
    rig.seams.modifiers.held = Qt::ControlModifier;
    widget_bench::click(&list, Rig::row(4)); // Command on a folder row: the cursor there, selection kept
    rig.seams.modifiers.held = Qt::NoModifier;
    ASSERT_EQ(list.getFolder(list.cursorLine()), 1);
    ASSERT_EQ(list.selectedCount(), 2);
    image = rig.picture();
    const int top = 29 + 13 * 4;
    EXPECT_TRUE(near(widget_bench::pixel(image, 3, top), kCursorFill));               // frame, left edge
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, top), kCursorFill));             // frame, top edge
    EXPECT_EQ(widget_bench::pixel(image, 300, top + 5).alpha(), 0);                   // not filled
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, 29 + 13 * 6 + 5), kSelectFill)); // item 4, selected
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, 29 + 13 * 7 + 5), kSelectFill)); // item 5

    // The cursor on a selected item fills its row in the cursor colour.
    list.selectItems({4, 5});
    image = rig.picture();
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, 29 + 13 * 6 + 5), kCursorFill));
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, 29 + 13 * 7 + 5), kSelectFill));
    EXPECT_EQ(widget_bench::pixel(image, 300, 29 + 13 * 5 + 5).alpha(), 0);

    // A flashed row gets the white frame.
    list.flashItem(0);
    image = rig.picture();
    EXPECT_TRUE(near(widget_bench::pixel(image, 300, 29 + 13), kFlashFrame));
    EXPECT_TRUE(near(widget_bench::pixel(image, 3, 29 + 13 + 5), kFlashFrame));
}

TEST(LibraryListInput, ACheckBoxClickTogglesTheMarkWithoutMovingTheCursor)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    list.addItem("F", "one", {}, 0, true, false, true);
    list.addItem("F", "two", {}, 0, true, true, true);
    list.addItem("F", "three", {}, 0, true, false, false);
    list.restoreCondition();
    list.moveCursor(0); // line 1
    rig.got.clear();

    widget_bench::click(&list, Rig::row(2, 25)); // the check box of "two", its left edge
    EXPECT_FALSE(list.items()[1].checked);
    ASSERT_EQ(rig.got.toggled.size(), 1u);
    EXPECT_EQ(rig.got.toggled[0], std::make_pair(1, false));
    EXPECT_EQ(list.getCursorItem(), 0);
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_TRUE(list.items()[0].selected);
    EXPECT_TRUE(rig.got.committed.empty());

    widget_bench::click(&list, Rig::row(2, 36)); // right of the box (11 wide: 25..35)
    EXPECT_EQ(rig.got.toggled.size(), 1u);
    EXPECT_EQ(list.getCursorItem(), 1);

    // The same place on an item without a check box is a plain click.
    widget_bench::click(&list, Rig::row(3, 28));
    EXPECT_EQ(rig.got.toggled.size(), 1u);
    EXPECT_EQ(list.getCursorItem(), 2);
}

TEST(LibraryListInput, SpaceTogglesTheCursorItemsMarkOnly)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addItem("F", "one", {}, 0, true, false, true);
    list.addItem("F", "two", {}, 0, true, false, false);
    list.restoreCondition();
    list.moveCursor(0);
    rig.keyPress(Qt::Key_Space);
    EXPECT_TRUE(list.items()[0].checked);
    ASSERT_EQ(rig.got.toggled.size(), 1u);
    EXPECT_EQ(rig.got.toggled[0], std::make_pair(0, true));

    list.moveCursor(1); // not checkable
    rig.keyPress(Qt::Key_Space);
    list.select(Rig::row(0)); // the folder row
    rig.keyPress(Qt::Key_Space);
    EXPECT_EQ(rig.got.toggled.size(), 1u);
}

TEST(LibraryListInput, TheWheelScrollsOneLinePerEventAndStopsAtTheEnds)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 39}});
    list.moveCursor(0); // 40 lines, last offset 7
    rig.got.clear();

    widget_bench::wheel(&list, Rig::row(3), 120); // up at the top: nothing
    EXPECT_EQ(list.scrollOffset(), 0);
    EXPECT_EQ(rig.got.scrollChanged, 0);
    widget_bench::wheel(&list, Rig::row(3), -360); // three notches: still one line
    EXPECT_EQ(list.scrollOffset(), 1);
    EXPECT_EQ(rig.got.scrollChanged, 1);
    for (int i = 0; i < 10; ++i)
        widget_bench::wheel(&list, Rig::row(3), -120);
    EXPECT_EQ(list.scrollOffset(), 7);
    EXPECT_EQ(rig.got.scrollChanged, 7);
    widget_bench::wheel(&list, Rig::row(3), 1);
    EXPECT_EQ(list.scrollOffset(), 6);
}

TEST(LibraryListInput, AFolderIconClickTogglesOnReleaseElsewhereOnlyMovesTheCursor)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});

    widget_bench::click(&list, Rig::row(1, 100));
    EXPECT_FALSE(list.folders()[1].open);
    EXPECT_EQ(list.cursorLine(), 1);

    widget_bench::press(&list, Rig::row(1, 5));
    EXPECT_FALSE(list.folders()[1].open);
    widget_bench::release(&list, Rig::row(1, 5));
    EXPECT_TRUE(list.folders()[1].open);
    EXPECT_EQ(list.lineCount(), 5);

    widget_bench::click(&list, Rig::row(1, 20)); // 16-pixel icon: 5..20
    EXPECT_FALSE(list.folders()[1].open);
    widget_bench::click(&list, Rig::row(1, 21));
    EXPECT_FALSE(list.folders()[1].open);

    // Released on another row: no toggle.
    widget_bench::press(&list, Rig::row(0, 8));
    widget_bench::release(&list, Rig::row(1, 8));
    EXPECT_FALSE(list.folders()[0].open);
}

TEST(LibraryListInput, DoubleClicks)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    list.addItem("F", "one", {}, 0, true, false, true);
    list.addItem("F", "two", {}, 0, true, false, true);
    list.addItem("G", "three", {}, 0, true, false, false);
    list.restoreCondition();

    widget_bench::doubleClick(&list, Rig::row(0, 100)); // folder row away from the icon: toggled once
    EXPECT_TRUE(list.folders()[0].open);
    widget_bench::doubleClick(&list, Rig::row(0, 8)); // on the icon: the first release toggled it
    EXPECT_FALSE(list.folders()[0].open);
    EXPECT_EQ(rig.got.requestClose, 0);

    list.allOpen(); // 0 F, 1 one, 2 two, 3 G, 4 three
    widget_bench::doubleClick(&list, Rig::row(2, 100));
    EXPECT_EQ(rig.got.requestClose, 1);
    EXPECT_EQ(list.getCursorItem(), 1);
    widget_bench::doubleClick(&list, Rig::row(2, 27)); // its check box: the press toggles, no choice
    EXPECT_EQ(rig.got.requestClose, 1);
    EXPECT_TRUE(list.items()[1].checked);
    EXPECT_EQ(rig.got.toggled.size(), 1u);

    // The double click swallows the single click that its first release started.
    rig.seams.timers.advance(1000);
    EXPECT_TRUE(rig.got.nameSelected.empty());
}

// A second, slow click on the name of the selected cursor item asks for a rename.
TEST(LibraryListInput, ASlowSecondClickOnTheSelectedNameAsksForARename)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}});
    list.allOpen();
    const int wait = QApplication::doubleClickInterval();

    widget_bench::click(&list, Rig::row(2, 60)); // selects item 1
    rig.seams.timers.advance(wait);
    EXPECT_TRUE(rig.got.nameSelected.empty()); // it was not selected when pressed
    widget_bench::click(&list, Rig::row(2, 60));
    rig.seams.timers.advance(wait - 1);
    EXPECT_TRUE(rig.got.nameSelected.empty());
    rig.seams.timers.advance(1);
    EXPECT_EQ(rig.got.nameSelected, std::vector<int>({1}));

    struct Case
    {
        const char* what;
        int x;
        Qt::KeyboardModifiers held;
    };
    for (Case c :
         {Case{"left of the name", 34, Qt::NoModifier}, Case{"right of the name", 157, Qt::NoModifier},
          Case{"Shift", 60, Qt::ShiftModifier}, Case{"Command", 60, Qt::ControlModifier}})
    {
        SCOPED_TRACE(c.what);
        rig.got.clear();
        widget_bench::click(&list, Rig::row(2, 60));
        rig.seams.timers.advance(wait);
        rig.got.clear();
        widget_bench::click(&list, Rig::row(2, c.x));
        rig.seams.modifiers.held = c.held;
        rig.seams.timers.advance(wait);
        rig.seams.modifiers.held = Qt::NoModifier;
        EXPECT_TRUE(rig.got.nameSelected.empty());
    }
    // The edges of the name's hit area still answer.
    for (int x : {35, 156})
    {
        rig.got.clear();
        widget_bench::click(&list, Rig::row(2, x));
        rig.seams.timers.advance(wait);
        EXPECT_EQ(rig.got.nameSelected, std::vector<int>({1})) << x;
    }
}

struct KeyCase
{
    const char* name;
    int startItem; // -1: cursor on the folder line of the first folder
    int key;
    int line; // expected cursor line
    int lineCount;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryListKeys : public ::testing::TestWithParam<KeyCase>
{
};

// Fixture: A with 20 items (open), B with 3 (closed): 0 A, 1..20, 21 B.
TEST_P(LibraryListKeys, MoveTheCursor)
{
    const KeyCase& c = GetParam();
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 20}, {"B", 3}});
    list.allOpen();
    list.select(Rig::row(1)); // to the first item, then close B again
    list.select(Rig::row(21));
    list.decision();
    if (c.startItem >= 0)
        list.moveCursor(c.startItem);
    else
        list.select(Rig::row(0));
    list.setScrollOffset(0);
    bool accepted = false;
    rig.keyPress(c.key, Qt::NoModifier, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(list.cursorLine(), c.line);
    EXPECT_EQ(list.lineCount(), c.lineCount);
    EXPECT_GE(list.cursorLine(), list.scrollOffset());
    EXPECT_LT(list.cursorLine(), list.scrollOffset() + list.pageLines());
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryListKeys,
                         ::testing::Values(KeyCase{"DownFromAnItem", 4, Qt::Key_Down, 6, 22},
                                           KeyCase{"UpToTheFolder", 0, Qt::Key_Up, 0, 22},
                                           KeyCase{"UpAtTheTopStays", -1, Qt::Key_Up, 0, 22},
                                           KeyCase{"HomeToLineZero", 10, Qt::Key_Home, 0, 22},
                                           KeyCase{"EndToTheLastLine", 0, Qt::Key_End, 21, 22},
                                           KeyCase{"PageDownTenLines", 2, Qt::Key_PageDown, 13, 22},
                                           KeyCase{"PageDownClampedAtTheEnd", 15, Qt::Key_PageDown, 21, 22},
                                           KeyCase{"PageUpClampedAtTheTop", 5, Qt::Key_PageUp, 0, 22},
                                           KeyCase{"LeftFromAnItemToItsFolder", 7, Qt::Key_Left, 0, 22},
                                           KeyCase{"LeftClosesAnOpenFolder", -1, Qt::Key_Left, 0, 2},
                                           KeyCase{"RightOnAnOpenFolderDoesNothing", -1, Qt::Key_Right, 0,
                                                   22},
                                           KeyCase{"RightOnAnItemDoesNothing", 3, Qt::Key_Right, 4, 22}),
                         [](const ::testing::TestParamInfo<KeyCase>& info)
                         { return std::string(info.param.name); });

TEST(LibraryListInput, RightOpensAClosedFolderAndOtherKeysGoToTheParent)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.select(Rig::row(1));
    rig.got.clear();
    rig.keyPress(Qt::Key_Right);
    EXPECT_TRUE(list.folders()[1].open);
    EXPECT_EQ(list.lineCount(), 5);
    EXPECT_EQ(rig.got.moved, 0);
    EXPECT_EQ(rig.got.selectChanged, 0);
    EXPECT_GE(rig.got.scrollChanged, 1);

    bool accepted = true;
    rig.keyPress(Qt::Key_Return, Qt::NoModifier, &accepted);
    EXPECT_FALSE(accepted);
    rig.keyPress(Qt::Key_A, Qt::NoModifier, &accepted);
    EXPECT_FALSE(accepted);

    // An empty list: moves do nothing.
    Rig empty;
    empty.keyPress(Qt::Key_Down);
    empty.keyPress(Qt::Key_End);
    empty.keyPress(Qt::Key_Left);
    EXPECT_EQ(empty.list->cursorLine(), -1);
    EXPECT_EQ(empty.got.moved, 0);
}

TEST(LibraryListInput, ShiftWithArrowKeysExtendsTheSelection)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 6}});
    list.moveCursor(1); // line 2
    rig.keyPress(Qt::Key_Down, Qt::ShiftModifier);
    rig.keyPress(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list.selectedCount(), 3);
    EXPECT_EQ(list.getSelectItemList(), QList<int>({1, 2, 3}));
    EXPECT_EQ(list.getCursorItem(), 3);
}

// Drags: an item row whose hook accepts becomes the drop target; above the rows the list scrolls up one line
// each 100 ms down to line 0, and stops when the drag comes back over the rows.
TEST(LibraryListInput, ADragHeldAboveTheRowsScrollsUpOneLinePerTenthOfASecond)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 60}});
    list.moveCursor(0);
    list.setScrollOffset(3);
    rig.got.clear();

    rig.dragOver(QPoint(100, 20));
    EXPECT_TRUE(list.autoScrolling());
    rig.seams.timers.advance(99);
    EXPECT_EQ(list.scrollOffset(), 3);
    rig.seams.timers.advance(1);
    EXPECT_EQ(list.scrollOffset(), 2);
    rig.dragOver(QPoint(100, 10)); // still above: the running timer is not restarted
    rig.seams.timers.advance(100);
    EXPECT_EQ(list.scrollOffset(), 1);
    rig.seams.timers.advance(500);
    EXPECT_EQ(list.scrollOffset(), 0);

    rig.dragOver(Rig::row(5));
    EXPECT_FALSE(list.autoScrolling());

    // Below the last page row it scrolls down; outside the row area sideways it stops.
    rig.dragOver(QPoint(100, 27 + 13 * 33));
    rig.seams.timers.advance(300);
    EXPECT_EQ(list.scrollOffset(), 3);
    rig.dragOver(QPoint(1, 27 + 13 * 33));
    EXPECT_FALSE(list.autoScrolling());
    rig.dragOver(QPoint(100, 5));
    rig.dragLeave();
    EXPECT_FALSE(list.autoScrolling());
}

namespace hooks
{
QList<int> asked;
QList<int> dropped;
bool acceptItems = true;

bool itemDrag(CLibraryList*, int item, const QMimeData*, Qt::DropAction* action)
{
    asked << item;
    if (!acceptItems)
        return false;
    *action = Qt::CopyAction;
    return true;
}
bool folderDrag(CLibraryList*, int item, const QMimeData*, Qt::DropAction* action)
{
    asked << 1000 + item;
    *action = Qt::MoveAction;
    return true;
}
bool itemDrop(CLibraryList*, int item, const QMimeData*, Qt::DropAction* action)
{
    dropped << item;
    *action = Qt::CopyAction;
    return true;
}
bool refuse(CLibraryList*, int item, const QMimeData*, Qt::DropAction* action)
{
    dropped << 1000 + item;
    *action = Qt::CopyAction; // set, but the hook says no
    return false;
}
int dragsStarted = 0;
void startDrag(CLibraryList*)
{
    ++dragsStarted;
}
} // namespace hooks

TEST(LibraryListInput, DragHooksChooseTheDropTarget)
{
    hooks::asked.clear();
    hooks::acceptItems = true;
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.allOpen(); // 0 A, 1..3, 4 B, 5..7

    // Without hooks nothing is a target.
    EXPECT_EQ(rig.dragOver(Rig::row(2)), Qt::IgnoreAction);
    EXPECT_EQ(list.dropLine(), -1);

    list.itemDragHook = hooks::itemDrag;
    list.folderDragHook = hooks::folderDrag;
    EXPECT_EQ(rig.dragOver(Rig::row(2)), Qt::CopyAction);
    EXPECT_EQ(list.dropLine(), 2);
    EXPECT_EQ(rig.dragOver(Rig::row(4)), Qt::MoveAction);
    EXPECT_EQ(list.dropLine(), 4);
    EXPECT_EQ(hooks::asked, QList<int>({1, 1003})); // a folder row names the folder's first item
    hooks::acceptItems = false;
    EXPECT_EQ(rig.dragOver(Rig::row(6)), Qt::IgnoreAction);
    EXPECT_EQ(list.dropLine(), -1);
    hooks::acceptItems = true;
    rig.dragOver(Rig::row(6));
    rig.dragLeave();
    EXPECT_EQ(list.dropLine(), -1);
}

TEST(LibraryListInput, ADropTakenOnAnItemSuppressesTheFollowingSingleClick)
{
    hooks::dropped.clear();
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.allOpen();

    EXPECT_FALSE(rig.drop(Rig::row(2))); // no hook: refused
    list.itemDropHook = hooks::refuse;
    EXPECT_FALSE(rig.drop(Rig::row(2)));
    list.itemDropHook = hooks::itemDrop;
    list.folderDropHook = hooks::itemDrop;
    EXPECT_TRUE(rig.drop(Rig::row(4))); // folder B: its first item
    EXPECT_TRUE(rig.drop(Rig::row(2)));
    EXPECT_EQ(hooks::dropped, QList<int>({1001, 3, 1}));

    // The release that ends the drop starts no single click; the next release does.
    widget_bench::release(&list, Rig::row(2));
    EXPECT_EQ(rig.seams.timers.pending(), 0);
    widget_bench::release(&list, Rig::row(2));
    EXPECT_EQ(rig.seams.timers.pending(), 1);
}

TEST(LibraryListInput, ADragStartsOncePerPressWhenTheHookHasSomethingToCarry)
{
    hooks::dragsStarted = 0;
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.allOpen();
    const int far = QApplication::startDragDistance() + 2;

    // Without a hook a far move starts nothing.
    widget_bench::press(&list, Rig::row(2));
    widget_bench::move(&list, Rig::row(2) + QPoint(far, 0));
    widget_bench::release(&list, Rig::row(2));

    list.dragHook = hooks::startDrag;
    widget_bench::press(&list, Rig::row(2));
    widget_bench::move(&list, Rig::row(2) + QPoint(1, 0));
    EXPECT_EQ(hooks::dragsStarted, 0);
    widget_bench::move(&list, Rig::row(2) + QPoint(far, 0));
    widget_bench::move(&list, Rig::row(2) + QPoint(far * 2, 0));
    EXPECT_EQ(hooks::dragsStarted, 1);
    widget_bench::release(&list, Rig::row(2));

    // A folder row arms a drag only while nothing is selected.
    widget_bench::press(&list, Rig::row(4));
    widget_bench::release(&list, Rig::row(4)); // cursor on B, nothing selected
    widget_bench::press(&list, Rig::row(4));
    widget_bench::move(&list, Rig::row(4) + QPoint(far, 0));
    EXPECT_EQ(hooks::dragsStarted, 2);
    widget_bench::release(&list, Rig::row(4));

    list.selectItems({0});
    rig.seams.modifiers.held = Qt::ControlModifier;
    widget_bench::press(&list, Rig::row(4)); // Command press on a folder row leaves the selection
    widget_bench::move(&list, Rig::row(4) + QPoint(far, 0));
    rig.seams.modifiers.held = Qt::NoModifier;
    EXPECT_EQ(hooks::dragsStarted, 2);
    widget_bench::release(&list, Rig::row(4));
}

TEST(LibraryListInput, HeaderButtonsOpenAndCloseEveryFolder)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    ASSERT_NE(list.allOpenButton(), nullptr);
    ASSERT_NE(list.allCloseButton(), nullptr);
    EXPECT_EQ(list.allOpenButton()->geometry(), QRect(6, 5, 13 + 1, 12 + 3));
    EXPECT_EQ(list.allCloseButton()->geometry(), QRect(6, 17, 13 + 1, 12 + 3));
    list.allOpenButton()->click();
    EXPECT_EQ(list.lineCount(), 8);
    list.allCloseButton()->click();
    EXPECT_EQ(list.lineCount(), 2);
}

// The list as the voice library shows it, over the panel's background: a folder with the cursor, open folders
// with checked and committed items, a selection, and a short item.
TEST(LibraryListInput, RenderOfAList)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    list.addColumn("No.", 56, Qt::AlignRight | Qt::AlignVCenter);
    list.addColumn("Category", 103, Qt::AlignCenter);
    list.addColumn("Sub", 90, Qt::AlignCenter);
    const char* names[] = {"Full Concert Grand", "Bright Piano", "Warm Electric Piano With A Long Name",
                           "Tine Stage",         "Clavi",        "Organ Drawbar"};
    for (int n = 0; n < 6; ++n)
        list.addItem(
            "Normal Preset 1", names[n],
            {QStringLiteral("%1  (A-%2)").arg(n + 1).arg(n + 1, 2, 10, QChar('0')), "Piano", "Acoustic"}, 0,
            true, n % 3 == 0, true);
    for (int n = 0; n < 4; ++n)
        list.addItem("Normal User 1", QStringLiteral("User %1").arg(n + 1), {QString::number(n + 1)}, 0, true,
                     false, true);
    list.addItem("Drum Preset", "Standard Kit", {"1  (A-01)", "Drum", "Kit"}, 1, true, false, true);
    list.restoreCondition();
    list.allOpen();
    list.moveCursor(2);
    list.selectItems({1, 2, 3});
    list.flashItem(7);
    const QImage image = rig.picture();

    QImage shown(image.size(), QImage::Format_ARGB32);
    shown.fill(QColor(40, 33, 28));
    QPainter painter(&shown);
    painter.drawImage(0, 0, image);
    painter.end();
    const QString dir = QStringLiteral(MAINEDITOR_SNAPSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(shown.save(dir + "/library_list.png"));
}

} // namespace LibraryListInputTest
