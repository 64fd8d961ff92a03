// The library list's cursor: press and release steps of clicks and keys, range and toggle selection within
// one group, the commit (at once, or after the keyboard's delay), placements by program, and flashing rows.

#include <gtest/gtest.h>

#include "LibraryListTestKit.h"

namespace LibraryListCursorTest
{

using LibraryListKit::Options;
using LibraryListKit::Rig;

// Only multiSelect is changed, so immediateCommit keeps the kit's default and a click in these
// tests commits at once.
Options multiple()
{
    Options options;
    options.multiSelect = true;
    return options;
}

// Reads the flag of each item rather than the list's own count, so a test can check the two
// against each other. The result is in item order, whatever order the items were selected in.
QList<int> selectedItems(const CLibraryList& list)
{
    QList<int> selected;
    for (int i = 0; i < list.items().size(); ++i)
        if (list.items()[i].selected)
            selected << i;
    return selected;
}

// Does nothing when called. What matters is that the hook is set at all: that alone makes a press
// inside a selection wait for its release.
void noDrag(CLibraryList*) {}

// Each further key press restarts the wait. With presses at 0, 50 and 100 the commit is due 110
// after the last one, so nothing is sent at 209 and item 3 alone is sent at 210. Items 1 and 2 are
// passed over without a signal.
TEST(LibraryListCursor, KeyboardMovesCommitOnlyWhereTheCursorRests)
{
    Options options;
    options.immediateCommit = false;
    Rig rig(options);
    rig.fill({{"A", 6}});
    rig.list->moveCursor(0); // line 1; no commit signal from a placement
    rig.got.clear();

    for (int press = 0; press < 3; ++press)
    {
        rig.keyPress(Qt::Key_Down);
        // No time passes after the third press, so the 109 and the 1 below are counted from that
        // press.
        if (press < 2)
            rig.seams.timers.advance(50);
    }
    EXPECT_EQ(rig.list->getCursorItem(), 3);
    EXPECT_TRUE(rig.got.committed.empty());
    EXPECT_TRUE(rig.list->commitPending());
    rig.seams.timers.advance(109);
    EXPECT_TRUE(rig.got.committed.empty());
    rig.seams.timers.advance(1);
    EXPECT_EQ(rig.got.committed, std::vector<int>({3}));
    EXPECT_EQ(rig.list->committedItem(), 3);
    // Runs well past the 550 that a first move waits, so a second commit left over from the first
    // press would show up here.
    rig.seams.timers.advance(1000);
    EXPECT_EQ(rig.got.committed.size(), 1u);
}

// A single press after a pause waits 550 instead of the 110 used between quick presses: still
// silent at 549, sent at 550.
TEST(LibraryListCursor, TheFirstKeyboardMoveWaitsLonger)
{
    Options options;
    options.immediateCommit = false;
    Rig rig(options);
    rig.fill({{"A", 6}});
    rig.list->moveCursor(0);
    rig.got.clear();
    rig.keyPress(Qt::Key_Down);
    rig.seams.timers.advance(549);
    EXPECT_TRUE(rig.got.committed.empty());
    rig.seams.timers.advance(1);
    EXPECT_EQ(rig.got.committed, std::vector<int>({1}));
}

TEST(LibraryListCursor, ImmediateCommitCommitsEveryKeyboardMove)
{
    Rig rig; // immediateCommit by default in the rig
    rig.fill({{"A", 6}});
    rig.list->moveCursor(0);
    rig.got.clear();
    rig.keyPress(Qt::Key_Down);
    rig.keyPress(Qt::Key_Down);
    // The clock is never advanced here, so both commits must have come from within the key presses
    // themselves, in the order of the moves.
    EXPECT_EQ(rig.got.committed, std::vector<int>({1, 2}));
    EXPECT_FALSE(rig.list->commitPending());
}

TEST(LibraryListCursor, FlushCommitDeliversTheHeldBackItemOnce)
{
    Options options;
    options.immediateCommit = false;
    Rig rig(options);
    rig.fill({{"A", 6}});
    rig.list->moveCursor(0);
    rig.got.clear();
    rig.list->flushCommit(); // nothing held back
    EXPECT_TRUE(rig.got.committed.empty());
    // End jumps to item 5, the last of six, and starts the delay. The flush must send the item and
    // also end that delay, otherwise the 1000 advanced below would deliver it a second time.
    rig.keyPress(Qt::Key_End);
    rig.list->flushCommit();
    EXPECT_EQ(rig.got.committed, std::vector<int>({5}));
    rig.seams.timers.advance(1000);
    EXPECT_EQ(rig.got.committed.size(), 1u);
}

// A plain click on line 5 and a Shift click on line 12: the range from line 5, folder lines passed over,
// items of another group left out; the anchor stays on line 5 for the next Shift click.
TEST(LibraryListCursor, ShiftClickSelectsFromTheAnchorWithinItsGroup)
{
    Rig rig(multiple());
    // The items are added one by one instead of with rig.fill because item 5 needs a group of its
    // own. Both folders must be open for the row numbers below to hold, since the items of a
    // closed folder take no lines.
    CLibraryList& list = *rig.list;
    // Line 0 A, 1..8 items 0..7 (item 5 of group 1), 9 B, 10.. items 8..13.
    for (int n = 0; n < 8; ++n)
        list.addItem("A", QStringLiteral("a%1").arg(n), {}, n == 5 ? 1 : 0, true, false, false);
    for (int n = 0; n < 6; ++n)
        list.addItem("B", QStringLiteral("b%1").arg(n), {}, 0, true, false, false);
    list.restoreCondition();
    list.allOpen();

    widget_bench::click(&list, Rig::row(5)); // item 4
    EXPECT_EQ(selectedItems(list), QList<int>({4}));
    EXPECT_EQ(list.anchorLine(), 5);
    rig.got.clear();

    rig.seams.modifiers.held = Qt::ShiftModifier;
    widget_bench::click(&list, Rig::row(12)); // item 10
    EXPECT_EQ(selectedItems(list), QList<int>({4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(list.selectedCount(), 6);
    EXPECT_EQ(list.selectionGroup(), 0);
    EXPECT_EQ(list.anchorLine(), 5);
    EXPECT_EQ(list.getCursorItem(), 10);
    // A range commits just the clicked item, not every item it selects.
    EXPECT_EQ(rig.got.committed, std::vector<int>({10}));

    widget_bench::click(&list, Rig::row(3)); // back above the anchor
    EXPECT_EQ(selectedItems(list), QList<int>({2, 3, 4}));
    EXPECT_EQ(list.anchorLine(), 5);

    // With Command as well the range is added to what is selected.
    rig.seams.modifiers.held = Qt::NoModifier;
    widget_bench::click(&list, Rig::row(11)); // item 9
    rig.seams.modifiers.held = Qt::ShiftModifier | Qt::ControlModifier;
    widget_bench::click(&list, Rig::row(13)); // range 11..13 -> items 9, 10, 11
    EXPECT_EQ(selectedItems(list), QList<int>({9, 10, 11}));
}

TEST(LibraryListCursor, CommandClickTogglesWithinTheGroup)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    list.addItem("A", "n0", {}, 0, true, false, false);
    list.addItem("A", "n1", {}, 0, true, false, false);
    list.addItem("A", "d2", {}, 1, true, false, false);
    list.restoreCondition();
    list.allOpen(); // lines 1, 2, 3

    widget_bench::click(&list, Rig::row(1));
    // On macOS Qt reports the Command key as ControlModifier. It stays held for all the clicks
    // that follow in this test.
    rig.seams.modifiers.held = Qt::ControlModifier;
    widget_bench::click(&list, Rig::row(2));
    EXPECT_EQ(selectedItems(list), QList<int>({0, 1}));
    EXPECT_EQ(list.selectedCount(), 2);

    // Another group: the cursor goes there, nothing joins the selection.
    widget_bench::click(&list, Rig::row(3));
    EXPECT_EQ(list.getCursorItem(), 2);
    EXPECT_EQ(selectedItems(list), QList<int>({0, 1}));

    // Toggling off item 0 keeps group 0 in force, because item 1 is still selected. Only when the
    // last item goes does the group fall back to -1, and the next item selected then sets it anew.
    widget_bench::click(&list, Rig::row(1));
    EXPECT_EQ(selectedItems(list), QList<int>({1}));
    widget_bench::click(&list, Rig::row(2));
    EXPECT_TRUE(selectedItems(list).isEmpty());
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_EQ(list.selectionGroup(), -1);

    // With the group cleared, the other group's item can now be selected.
    widget_bench::click(&list, Rig::row(3));
    EXPECT_EQ(selectedItems(list), QList<int>({2}));
    EXPECT_EQ(list.selectionGroup(), 1);
}

TEST(LibraryListCursor, WithoutMultipleSelectionModifiedClicksArePlainClicks)
{
    Rig rig; // multiSelect false
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 5}});
    list.allOpen();
    widget_bench::click(&list, Rig::row(1));
    for (Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::ShiftModifier | Qt::ControlModifier})
    {
        rig.got.clear();
        rig.seams.modifiers.held = held;
        widget_bench::click(&list, Rig::row(4));
        // From item 0 a working Shift range would give items 0 to 3 and a toggle would give 0 and
        // 3, so item 3 alone shows that the modifier had no effect.
        EXPECT_EQ(selectedItems(list), QList<int>({3}));
        EXPECT_EQ(list.getCursorItem(), 3);
        EXPECT_EQ(rig.got.committed, std::vector<int>({3}));
        // Puts cursor and selection back on item 0 for the next pass. This commits item 0 as well,
        // which is why the record is cleared at the top of the loop.
        widget_bench::click(&list, Rig::row(1));
    }
}

TEST(LibraryListCursor, APressInsideASelectionKeepsItForADragUntilTheRelease)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 5}});
    list.allOpen();
    list.selectItems({0, 1, 2});
    ASSERT_EQ(list.selectedCount(), 3);

    list.dragHook = noDrag;
    widget_bench::press(&list, Rig::row(2));
    // The press moves the cursor to item 1 at once but leaves all three items selected, so a drag
    // could still take them all. The release then narrows the selection to the pressed item.
    EXPECT_EQ(selectedItems(list), QList<int>({0, 1, 2}));
    EXPECT_EQ(list.getCursorItem(), 1);
    widget_bench::release(&list, Rig::row(2));
    EXPECT_EQ(selectedItems(list), QList<int>({1}));

    // Without a drag hook the press does both steps.
    list.selectItems({0, 1, 2});
    list.dragHook = nullptr;
    widget_bench::press(&list, Rig::row(2));
    EXPECT_EQ(selectedItems(list), QList<int>({1}));
    widget_bench::release(&list, Rig::row(2));
}

TEST(LibraryListCursor, SelectItemsSkipsIndexesOutOfRangeAndCommitsSilently)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 4}});
    // There are seven items, so 99 and -1 are dropped. Item 4, the first valid index given,
    // becomes both the cursor and the committed item, and its folder B is opened.
    list.selectItems({99, 4, 6, -1});
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_EQ(selectedItems(list), QList<int>({4, 6}));
    EXPECT_EQ(list.committedItem(), 4);
    EXPECT_EQ(list.getCursorItem(), 4);
    EXPECT_TRUE(list.folders()[1].open);
    EXPECT_TRUE(rig.got.committed.empty());
}

TEST(LibraryListCursor, CursorCommitOnAFolderClearsTheCommitSilently)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}});
    list.moveCursor(2);
    ASSERT_EQ(list.committedItem(), 2);
    list.cursorCommit();
    // The placement had already made item 2 the committed one without a signal; cursorCommit sends
    // the signal even though the item is unchanged.
    EXPECT_EQ(rig.got.committed, std::vector<int>({2}));
    rig.got.clear();
    list.select(Rig::row(0)); // the folder line
    list.cursorCommit();
    EXPECT_EQ(list.committedItem(), -1);
    EXPECT_TRUE(rig.got.committed.empty());
}

TEST(LibraryListCursor, MoveCursorOpensTheFolderAndScrollsButIgnoresHiddenItems)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 10}, {"B", 60}});
    list.moveCursor(65); // B 56: line 0 A, 1 B, 2.. items -> line 2 + 55
    EXPECT_TRUE(list.folders()[1].open);
    EXPECT_EQ(list.cursorLine(), 57);
    EXPECT_EQ(list.scrollOffset(), 57 + 1 - 33);
    EXPECT_EQ(list.committedItem(), 65); // none was committed: the placement becomes the commit
    EXPECT_EQ(list.anchorLine(), 57);
    EXPECT_EQ(rig.got.moved, 1);
    EXPECT_EQ(rig.got.selectChanged, 0);
    EXPECT_TRUE(rig.got.committed.empty());

    list.moveCursor(3);
    EXPECT_EQ(list.committedItem(), 65); // a commit stays
    // The search hides folder A's item 3, where the cursor is, so the cursor has no line and reads
    // -1. Moving to the hidden item must neither report a move nor bring it back.
    list.search("B");
    rig.got.clear();
    list.moveCursor(3); // hidden
    EXPECT_EQ(rig.got.moved, 0);
    EXPECT_EQ(list.cursorLine(), -1);
}

TEST(LibraryListCursor, DecisionTogglesAFolderOrAsksToClose)
{
    Rig rig;
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.decision(); // no cursor
    EXPECT_EQ(rig.got.requestClose, 1);

    list.select(Rig::row(1)); // folder B, closed
    list.decision();
    EXPECT_TRUE(list.folders()[1].open);
    // Folder A stays closed, so the lines are the two folders and B's three items. Toggling a
    // folder does not ask to close, and the count stays at 1.
    EXPECT_EQ(list.lineCount(), 5);
    EXPECT_EQ(rig.got.requestClose, 1);
    list.decision();
    EXPECT_FALSE(list.folders()[1].open);

    list.moveCursor(0);
    list.decision();
    EXPECT_EQ(rig.got.requestClose, 2);
}

TEST(LibraryListCursor, SelectFolderPutsTheCursorOnTheFolderRowAndDropsTheSelection)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.selectItems({3, 4});
    // The argument is an item index, and the cursor goes to the folder that holds it.
    // getCursorFolder answers in the same terms, with the folder's first item: 3 for B.
    list.selectFolder(5);
    EXPECT_EQ(list.cursorLine(), 1);
    EXPECT_TRUE(list.folders()[1].cursor);
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_TRUE(selectedItems(list).isEmpty());
    EXPECT_EQ(list.committedItem(), -1);
    EXPECT_EQ(list.getCursorFolder(), 3);
}

TEST(LibraryListCursor, FlashesShowForHalfASecond)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.allOpen(); // 0 A, 1..3, 4 B, 5..7

    list.flashItems({5, 0, 99});
    EXPECT_EQ(list.flashLines(), QList<int>({7, 1}));
    EXPECT_TRUE(list.flashing());
    rig.seams.timers.advance(300);
    list.flashFolder(4); // replaces the flash and restarts its time
    EXPECT_EQ(list.flashLines(), QList<int>({4}));
    // The first flash would have ended at 500. Restarted at 300, the time runs to 800, so the
    // folder still flashes at 799.
    rig.seams.timers.advance(499);
    EXPECT_EQ(list.flashLines(), QList<int>({4}));
    rig.seams.timers.advance(1);
    EXPECT_TRUE(list.flashLines().isEmpty());

    list.selectItems({4, 5});
    list.flashSelect();
    EXPECT_EQ(list.flashLines(), QList<int>({6, 7}));
}

TEST(LibraryListCursor, FlashSelectWithoutSelectionFlashesOnlyACursorFolder)
{
    Rig rig(multiple());
    CLibraryList& list = *rig.list;
    rig.fill({{"A", 3}, {"B", 3}});
    list.select(Rig::row(1)); // folder B
    list.flashSelect();
    EXPECT_EQ(list.flashLines(), QList<int>({1}));
    // Lets the folder's flash run out, so that the empty result at the end can't be confused with
    // lines left over from it.
    rig.seams.timers.advance(500);

    // The cursor on an item that a Command click unselected: nothing selected, nothing to flash.
    list.moveCursor(1);
    rig.seams.modifiers.held = Qt::ControlModifier;
    widget_bench::click(&list, Rig::row(2));
    ASSERT_EQ(list.selectedCount(), 0);
    ASSERT_EQ(list.getCursorItem(), 1);
    list.flashSelect();
    EXPECT_TRUE(list.flashLines().isEmpty());
    EXPECT_FALSE(list.flashing());
}

} // namespace LibraryListCursorTest
