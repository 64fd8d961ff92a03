// The library panel bases: the form, the wiring of the shown list to the scroll bar, folder buttons, search
// field and favourites switch, Return and Enter, deciding and cancelling (with and without the main window),
// closing and reopening, the switch between the category and the bank view with KeepState, and the refresh
// button that follows the instrument's online state. A small program library of the test's own (five entries
// in each view) runs on fake widget timers, so that keyboard moves hold their commit back until the test
// moves the clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "library/LibraryList.h"
#include "library/LibraryProgram.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"
#include "widgets/ScrollBar.h"
#include "widgets/WidgetSeams.h"

namespace LibraryPanelBaseTest
{

using PagesTestSupport::settle;

// The widgets' timers on a clock of the test's, installed for the lifetime of the object: nothing fires until
// advance moves the clock past a timer's time.
class ManualTimers : public NS_Widgets::ITimerSource
{
public:
    // Installs the source at once, because a widget asks for its timers while it is being
    // constructed. The object must therefore exist before the first panel or list of the test.
    ManualTimers() { NS_Widgets::setTimerSource(this); }
    // Takes the source out again, so that a widget made later does not ask a destroyed object for
    // its timers.
    ~ManualTimers() override { NS_Widgets::setTimerSource(nullptr); }
    // The address of this object is registered with the widgets and each timer holds a reference
    // to it, so a copy would have no part in either.
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    // The source keeps a guarded pointer to the timer and does not own it. When the timer is
    // deleted the pointer turns null and stays in the list, where advance skips it.
    NS_Widgets::CWidgetTimer* create(QObject* owner) override
    {
        auto* timer = new Timer(owner, *this);
        timers.append(timer);
        return timer;
    }
    // The same clock that start counts from, so code comparing now with a timer's delay sees
    // consistent times.
    qint64 now() const override { return clock; }

    // Fires, in time order, every timer that falls due while the clock moves on.
    void advance(int milliseconds)
    {
        // The end is fixed before the first timeout. A timer that a slot starts during the loop
        // still fires in this call if it falls due by then.
        const qint64 until = clock + milliseconds;
        for (;;)
        {
            // The search begins anew each round, because the slot of the last timeout may have
            // started, stopped, created or deleted timers. Of two timers due at the same time the
            // one created first wins, since a later one must be strictly earlier to replace it.
            Timer* next = nullptr;
            for (const QPointer<Timer>& timer : timers)
                if (timer && timer->active && timer->due <= until && (!next || timer->due < next->due))
                    next = timer;
            if (!next)
                break;
            // The clock stands at the timer's own time while its slot runs, so a restart counts
            // from there. With advance(100) from 0, a timer of 30 that restarts itself fires at
            // 30, 60 and 90, and the clock ends at 100.
            clock = next->due;
            // Cleared before the signal: the timers are single-shot, and a slot may start its
            // timer again. Cleared afterwards, that restart would be lost; not cleared, the loop
            // would pick the same timer forever.
            next->active = false;
            // Nothing touches the timer after its signal, so a slot may delete it. A slot that
            // restarts its timer with 0 milliseconds keeps this loop from ending.
            emit next->timeout();
        }
        // Covers the rest of the way after the last timeout, or the whole way when no timer was
        // due.
        clock = until;
    }

private:
    // Nested so that it can read the source's private clock. It holds state alone; the firing is
    // done by advance.
    class Timer : public NS_Widgets::CWidgetTimer
    {
    public:
        Timer(QObject* owner, const ManualTimers& source) : NS_Widgets::CWidgetTimer(owner), source(source) {}
        void start(int milliseconds) override
        {
            // An absolute time on the test's clock. Starting a running timer replaces its time, so
            // the earlier one is forgotten.
            due = source.clock + milliseconds;
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }

        // A reference, so the source has to outlive every start call of its timers.
        const ManualTimers& source;
        qint64 due = 0;
        bool active = false;
    };

    // Grows with each create and is not pruned; the order of creation decides ties in advance.
    QList<QPointer<Timer>> timers;
    qint64 clock = 0;
};

// One row of a view. Its position in the vector is the item index that the lists report and that
// the tests compare, so reordering a table changes the expected numbers.
struct Entry
{
    const char* folder;
    const char* name;
    // Handed to the list as the item's check mark, which is what the list's checkedOnly filter
    // goes by.
    bool favourite;
};

// Category view: Piano (0 "Piano 1", 1 "Grand Pi" *), Organ (2 "Organ 1", 3 "Pipe Organ" *), Bass (4 "Bass
// 1").
const std::vector<Entry> kCategoryEntries = {{"Piano", "Piano 1", false},
                                             {"Piano", "Grand Pi", true},
                                             {"Organ", "Organ 1", false},
                                             {"Organ", "Pipe Organ", true},
                                             {"Bass", "Bass 1", false}};
// Bank view: Bank A (0 "Piano 1", 1 "Organ 1", 2 "Grand Pi" *), Bank B (3 "Pipe Organ" *, 4 "Bass 1").
const std::vector<Entry> kBankEntries = {{"Bank A", "Piano 1", false},
                                         {"Bank A", "Organ 1", false},
                                         {"Bank A", "Grand Pi", true},
                                         {"Bank B", "Pipe Organ", true},
                                         {"Bank B", "Bass 1", false}};

// What the panel looked like when the list committed an entry to it.
struct Commit
{
    // The item index in the list that committed, counted across folders: in the category view 3 is
    // "Pipe Organ", the second entry of the second folder.
    int index;
    // Taken at the moment of the commit, because afterwards a test could not tell whether the
    // panel closed before or after it.
    bool panelVisible;
    bool blockerVisible;
};

// A program library with fixed content. Keyboard moves in its lists hold their commit back (no immediate
// commit); it counts rebuilds and the decide and cancel calls that reach it as virtual operations.
class TestLibrary : public LibraryProgram
{
public:
    // Both lists exist from construction but are empty and hidden. They get their entries when the
    // panel asks through createCategoryList or createBankList.
    TestLibrary(QWidget* parent, MainEditorIEditorExtensions* window) : LibraryProgram(parent, window)
    {
        categoryList = makeList(QStringLiteral("Category/Name"));
        bankList = makeList(QStringLiteral("Bank/Name"));
    }

    // Counts first and then lets the base do the real work, so a test can check both that the call
    // came through the subclass and that the panel closed.
    void decideClose() override
    {
        ++decides;
        LibraryProgram::decideClose();
    }
    void cancelClose() override
    {
        ++cancels;
        LibraryProgram::cancelClose();
    }

    // Copies of the tables, so a test can put in its own entries and call updateListView to have
    // the list rebuilt from them.
    std::vector<Entry> categoryEntries = kCategoryEntries;
    std::vector<Entry> bankEntries = kBankEntries;
    std::vector<Commit> commits;
    // The build counters run from construction on, so a test that checks one switch compares with
    // a value it read just before.
    int categoryBuilds = 0;
    int bankBuilds = 0;
    int refreshes = 0;
    int decides = 0;
    int cancels = 0;

protected:
    // The base calls this with the committed index. A commit that arrives twice leaves two
    // records, which is how a doubled connection shows up.
    void programChange(int index) override
    {
        commits.push_back({index, isVisible(), slideBlocker->isVisible()});
    }
    void createCategoryList() override
    {
        ++categoryBuilds;
        fill(categoryList, categoryEntries);
    }
    void createBankList() override
    {
        ++bankBuilds;
        fill(bankList, bankEntries);
    }
    // Counts without rebuilding, so a click on the refresh button leaves the entries and the build
    // counters as they were.
    void refreshList() override { ++refreshes; }

private:
    CLibraryList* makeList(const QString& title)
    {
        // The last four arguments are multiple selection, sort column, showing the committed item
        // and immediate commit. With the last one false, a keyboard move waits for a timer before
        // it commits, which gives the tests their held-back commits.
        auto* list =
            new CLibraryList(this, title, 135, Qt::AlignLeft | Qt::AlignVCenter, false, -1, true, false);
        list->setGeometry(LibraryListRect);
        // Hidden explicitly, because a child that was not hidden would appear together with the
        // panel. The panel then shows the list of the current view itself.
        list->hide();
        return list;
    }
    static void fill(CLibraryList* list, const std::vector<Entry>& entries)
    {
        // Without this a rebuild would append a second set of items, and the indexes would no
        // longer match the table.
        list->clearItem();
        // Items are added in table order, so item i is entries[i].
        for (const Entry& e : entries)
            list->addItem(QString::fromUtf8(e.folder), QString::fromUtf8(e.name), QStringList(), 0, true,
                          e.favourite, true);
        // Ends the batch of additions; it comes once, after the last item.
        list->restoreCondition();
    }
};

// Which items of a list pass its search and filter, by index.
std::vector<bool> shown(const CLibraryList* list)
{
    // An item can pass the filter while its folder is closed, so this says nothing about the lines
    // on screen; lineCount does. In the bank view two entries can be true here while the list has
    // just two closed folder lines.
    std::vector<bool> result;
    for (const CLibraryList::Item& item : list->items())
        result.push_back(item.visible);
    return result;
}

// One flag per folder in the order of the list. In the category view that is Piano, Organ, Bass,
// so {true, false, false} means that just "Piano" is open.
std::vector<bool> openFolders(const CLibraryList* list)
{
    std::vector<bool> result;
    for (const CLibraryList::Folder& folder : list->folders())
        result.push_back(folder.open);
    return result;
}

// A panel without a main window (it closes itself directly), bound to a memory API of its own, shown as a
// window of its own.
class LibraryPanelBaseTest : public ::testing::Test
{
protected:
    // Can be called again within a test to get a fresh panel with counters at zero. The memory API
    // and the timers stay the same, so the clock does not go back.
    void SetUp() override
    {
        panel = std::make_unique<TestLibrary>(nullptr, nullptr);
        // Before this call no list is wired to the form; updateListView then has the entries
        // filled in.
        panel->initialize(&api);
        panel->updateListView();
        settle();
    }
    // Key events and hasFocus depend on an active window, so tests that type or check the focus
    // start here. It can be called again after the panel has closed.
    void showActive()
    {
        panel->show();
        QApplication::setActiveWindow(panel.get());
        panel->activateWindow();
        settle();
    }

    // The order of these members matters. The timers come first so that they are installed before
    // SetUp makes the panel, and the panel comes last so that it is destroyed while its timers'
    // source and its memory API still exist.
    ManualTimers timers;
    PagesTestSupport::SpyHolder holder;
    PagesTestSupport::SpyMemAPI& api = *holder.api;
    std::unique_ptr<TestLibrary> panel;
};

// --- The form ---

TEST(LibraryPanelFormTest, EveryWidgetSitsWhereTheLayoutPutsIt)
{
    // No initialize here: this checks what the constructor alone builds.
    TestLibrary panel(nullptr, nullptr);
    EXPECT_EQ(panel.objectName(), QStringLiteral("LibrarySuperClass"));
    EXPECT_EQ(panel.size(), QSize(515, 540));
    EXPECT_EQ(panel.focusPolicy(), Qt::ClickFocus);
    // The form's device font, as every device font is drawn.
    EXPECT_EQ(panel.font().family(),
              NS_Utilities::deviceFont(QFont(QStringLiteral("Ferrule font 8"))).family());
    EXPECT_FALSE(panel.font().italic() || panel.font().underline() || panel.font().strikeOut());
    EXPECT_EQ(panel.font().weight(), QFont::Normal);
    EXPECT_FALSE(panel.backgroundPixmap().isNull());

    struct Placed
    {
        const char* name;
        const char* className;
        const char* parent;
        // Relative to the parent named above, not to the panel. The refresh button at (1, 8) in a
        // frame at (290, 0) thus stands at (291, 8) on the panel.
        QRect geometry;
    };
    const Placed placed[] = {
        {"closeButton", "COnOffButton", "LibrarySuperClass", {10, 6, 21, 21}},
        {"frameCategoryBankSelect", "CBgFrame", "LibrarySuperClass", {164, 0, 126, 31}},
        {"buttonCategory", "CRadioButton", "frameCategoryBankSelect", {0, 9, 57, 15}},
        {"buttonBank", "CRadioButton", "frameCategoryBankSelect", {66, 9, 57, 15}},
        {"frameRefresh", "CBgFrame", "LibrarySuperClass", {290, 0, 43, 31}},
        {"buttonRefresh", "COnOffButton", "frameRefresh", {1, 8, 41, 17}},
        {"buttonFolderUp", "COnOffButton", "LibrarySuperClass", {490, 31, 13, 12}},
        {"scrollBar", "CScrollBar", "LibrarySuperClass", {490, 45, 13, 433}},
        {"buttonFolderDown", "COnOffButton", "LibrarySuperClass", {490, 480, 13, 12}},
        {"searchWord", "CNameEditor", "LibrarySuperClass", {40, 505, 100, 11}},
        {"closeOK", "COnOffButton", "LibrarySuperClass", {347, 502, 41, 17}},
        {"frameFavorite", "CBgFrame", "LibrarySuperClass", {142, 503, 66, 15}},
        {"buttonFavorite", "COnOffButton", "frameFavorite", {6, 0, 60, 15}},
        {"closeCancel", "COnOffButton", "LibrarySuperClass", {416, 502, 41, 17}},
    };
    for (const Placed& p : placed)
    {
        SCOPED_TRACE(p.name);
        // Searches all levels below the panel, so the widgets inside the frames are found too; the
        // parent check below tells which level they are on.
        auto* widget = panel.findChild<QWidget*>(QLatin1String(p.name));
        // Ends the test when a widget is missing, since the lines after it use the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), p.className);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(p.parent));
        EXPECT_EQ(widget->geometry(), p.geometry);
    }
    EXPECT_EQ(panel.label->geometry(), QRect(35, 13, 141, 7));

    // Every image button shows two sub-images; only the favourites switch is an on/off switch.
    struct Button
    {
        // The pointers are the panel's own members, so this also needs them to be set by the
        // constructor.
        COnOffButton* button;
        bool checkable;
    };
    for (const Button& b :
         {Button{panel.closeButton, false}, Button{panel.buttonRefresh, false},
          Button{panel.buttonFolderUp, false}, Button{panel.buttonFolderDown, false},
          Button{panel.closeOK, false}, Button{panel.closeCancel, false}, Button{panel.buttonFavorite, true}})
    {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_EQ(b.button->isCheckable(), b.checkable);
        EXPECT_EQ(b.button->nSubImages(), 2);
        EXPECT_FALSE(b.button->combinedImage().isNull());
    }
    EXPECT_EQ(panel.buttonFavorite->onStateTrigger(), COnOffButton::buttonPush);
    EXPECT_EQ(panel.buttonFavorite->offStateTrigger(), COnOffButton::buttonPush);
    EXPECT_EQ(panel.buttonFolderUp->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(panel.buttonFolderDown->focusPolicy(), Qt::ClickFocus);

    // The category button is on although no view has been chosen yet; view is still 0 until
    // initialize.
    EXPECT_TRUE(panel.buttonCategory->isChecked());
    EXPECT_FALSE(panel.buttonBank->isChecked());
    // Pictures of 55 x 13 that hold their words at the captions' size.
    EXPECT_EQ(panel.buttonCategory->radioDrawWidgetRect(), QRect(1, 1, 55, 13));
    EXPECT_EQ(panel.buttonBank->radioDrawWidgetRect(), QRect(1, 1, 55, 13));
    for (CRadioButton* radio : {panel.buttonCategory, panel.buttonBank})
    {
        EXPECT_EQ(radio->onTrigger(), CRadioButton::buttonPush);
        EXPECT_EQ(radio->nSubImages(), 2);
    }

    EXPECT_EQ(panel.scrollBar->orientation(), Qt::Vertical);
    EXPECT_EQ(panel.scrollBar->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(panel.scrollBar->contextMenuPolicy(), Qt::NoContextMenu);
    for (const QPixmap& image : {panel.scrollBar->scrollUpImage(), panel.scrollBar->scrollDownImage(),
                                 panel.scrollBar->handleUpperImage(), panel.scrollBar->handleLowerImage(),
                                 panel.scrollBar->handleCenterImage(), panel.scrollBar->handleGapImage()})
        EXPECT_FALSE(image.isNull());

    EXPECT_FALSE(panel.searchWord->hasFrame());
    EXPECT_EQ(panel.searchWord->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(panel.searchWord->baseColor(), QColor(0, 0, 0));
    EXPECT_EQ(panel.searchWord->textColor(), QColor(255, 255, 255));
    EXPECT_EQ(panel.searchWord->highlightColor(), QColor(0, 51, 153));
    EXPECT_EQ(panel.searchWord->highlightedTextColor(), QColor(0, 255, 255));

    // The blocker covers the whole panel and waits hidden; Return and Enter are the panel's own keys.
    EXPECT_EQ(panel.slideBlocker->geometry(), QRect(0, 0, 515, 540));
    // isHidden rather than isVisible: this panel is not shown, so isVisible would be false for
    // every child and prove nothing.
    EXPECT_TRUE(panel.slideBlocker->isHidden());
    QList<QKeySequence> keys;
    for (const QAction* action : panel.actions())
        keys.append(action->shortcut());
    // The comparison includes the order in which the actions were added and fails on any further
    // action of the panel.
    EXPECT_EQ(keys, (QList<QKeySequence>{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}));
}

// The words a person reads on the view switches and the favourites switch, and beside the search field: each
// caption names its own control and stands where it is looked for, on the switch or on the field's line to
// its left, inside the panel.
TEST_F(LibraryPanelBaseTest, TheSwitchesAndTheSearchFieldSayWhatTheyAre)
{
    showActive();
    const NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::of(panel.get());
    ASSERT_NE(layer, nullptr);
    struct Named
    {
        QWidget* control;
        const char* words;
        // True when the caption must be centred on its control, false when it must stand to the
        // left of it.
        bool onIt;
    };
    const Named named[] = {{panel->buttonCategory, "CATEGORY", true},
                           {panel->buttonBank, "BANK", true},
                           {panel->buttonFavorite, "FAVORITES", true},
                           {panel->searchWord, "SEARCH", false}};
    const QList<NS_Widgets::CCaptionLayer::Placed> placed = layer->placed();
    for (const Named& n : named)
    {
        // Looks the caption up by its control and not by its words, so two captions that were
        // swapped fail the text check.
        const auto caption = std::find_if(placed.cbegin(), placed.cend(),
                                          [&](const auto& p) { return p.target == n.control; });
        ASSERT_NE(caption, placed.cend()) << n.words;
        EXPECT_EQ(caption->text, QString::fromLatin1(n.words));
        EXPECT_TRUE(NS_Widgets::CCaptionLayer::isShown(*caption, panel.get())) << n.words;
        EXPECT_TRUE(panel->rect().contains(caption->box)) << n.words;
        // Captions are placed in panel coordinates while some controls sit in frames, so the
        // control is mapped first. The bank button at (66, 9) in a frame at (164, 0) becomes (230,
        // 9).
        const QRect control(n.control->mapTo(panel.get(), QPoint()), n.control->size());
        // The search field starts at (40, 505) and is 11 high, so its bottom is 515. Its caption
        // must end left of 40 and overlap those rows, that is start above 515 and end below 505.
        if (n.onIt)
            EXPECT_TRUE(control.contains(caption->box.center())) << n.words;
        else
            EXPECT_TRUE(caption->box.right() < control.left() && caption->box.top() < control.bottom() &&
                        caption->box.bottom() > control.top())
                << n.words;
    }
}

// Pins the state between construction and initialize, in which listView is null and the form's
// operations have to cope with that.
TEST(LibraryPanelFormTest, BeforeInitializeNoListIsWired)
{
    TestLibrary panel(nullptr, nullptr);
    EXPECT_EQ(panel.view, 0);
    EXPECT_EQ(panel.listView, nullptr);
    EXPECT_FALSE(panel.online);
    EXPECT_TRUE(panel.categoryList->isHidden());
    EXPECT_TRUE(panel.bankList->isHidden());
    // No list to act on: the list operations and the scroll bar feed do nothing.
    panel.allOpen();
    panel.allClose();
    panel.scrollBar->setValue(3);
    // The scroll bar was moved, yet the list did not follow, because nothing connects the two so
    // far.
    EXPECT_EQ(panel.categoryList->scrollOffset(), 0);
}

// --- Wiring ---

TEST_F(LibraryPanelBaseTest, InitializeWiresTheCategoryListToTheForm)
{
    // View 1 is the category view and view 2 the bank view; 0 is the state before initialize.
    EXPECT_EQ(panel->view, 1);
    EXPECT_EQ(panel->listView, panel->categoryList);
    EXPECT_FALSE(panel->categoryList->isHidden());
    EXPECT_TRUE(panel->bankList->isHidden());
    // With the list as focus proxy, a click on one of these controls gives the focus to the list,
    // so that the keys keep moving its cursor.
    for (QWidget* widget :
         {static_cast<QWidget*>(panel->buttonCategory), static_cast<QWidget*>(panel->buttonBank),
          static_cast<QWidget*>(panel->scrollBar), static_cast<QWidget*>(panel->buttonFolderUp),
          static_cast<QWidget*>(panel->buttonFolderDown)})
        EXPECT_EQ(widget->focusProxy(), panel->categoryList) << widget->objectName().toStdString();

    // The search field, the favourites switch and the folder buttons reach the list.
    panel->searchWord->setText(QStringLiteral(" organ "));
    // The blanks around the word are removed before it reaches the list, and the match below
    // ignores case: "organ" finds "Organ 1".
    EXPECT_EQ(panel->categoryList->searchWord(), QStringLiteral("organ"));
    EXPECT_EQ(shown(panel->categoryList), (std::vector<bool>{false, false, true, true, false}));
    panel->buttonFavorite->click();
    EXPECT_TRUE(panel->categoryList->checkedOnly());
    // An entry must pass both tests. "Organ 1" matches the word but is no favourite, and "Grand
    // Pi" is a favourite but does not match.
    EXPECT_EQ(shown(panel->categoryList), (std::vector<bool>{false, false, false, true, false}));
    panel->buttonFavorite->click();
    EXPECT_FALSE(panel->categoryList->checkedOnly());
}

TEST_F(LibraryPanelBaseTest, TheScrollBarFollowsTheListAndScrollsIt)
{
    showActive();
    // Five entries and three folders fit the page: the range is 0 .. 0.
    panel->allOpen();
    // Five entries and three folder lines.
    EXPECT_EQ(panel->categoryList->lineCount(), 8);
    EXPECT_EQ(panel->scrollBar->minimum(), 0);
    EXPECT_EQ(panel->scrollBar->maximum(), 0);
    EXPECT_EQ(panel->scrollBar->value(), 0);

    // 60 entries in one folder and 4 in a second: 66 lines on a page of (461 - 27) / 13 = 33.
    panel->categoryEntries.clear();
    for (int i = 0; i < 60; ++i)
        panel->categoryEntries.push_back({"Many", "Entry", false});
    for (int i = 0; i < 4; ++i)
        panel->categoryEntries.push_back({"Last", "Entry", false});
    // Changing the vector alone does not reach the list; it has to be rebuilt.
    panel->updateListView();
    panel->allOpen();
    // The numbers below depend on this page size, so the test stops here if the list's geometry
    // gives another one.
    ASSERT_EQ(panel->categoryList->pageLines(), 33);
    // The last offset that still fills a page: 66 lines less the 33 in view.
    EXPECT_EQ(panel->scrollBar->maximum(), 66 - 33);
    EXPECT_EQ(panel->scrollBar->pageStep(), 33);

    panel->scrollBar->setValue(10);
    EXPECT_EQ(panel->categoryList->scrollOffset(), 10);
    // Folder down from line 10 (inside "Many") goes to "Last" on line 61, clamped to the last page.
    panel->buttonFolderDown->click();
    EXPECT_EQ(panel->categoryList->scrollOffset(), 33);
    EXPECT_EQ(panel->scrollBar->value(), 33);
    panel->buttonFolderUp->click();
    EXPECT_EQ(panel->categoryList->scrollOffset(), 0);
    EXPECT_EQ(panel->scrollBar->value(), 0);

    panel->allClose();
    // Two closed folder lines are left, which fit the page, so the range shrinks to nothing.
    EXPECT_EQ(panel->scrollBar->maximum(), 0);
    EXPECT_EQ(panel->scrollBar->value(), 0);
}

// A second set of connections would make one commit arrive twice, hence the count of the records.
TEST_F(LibraryPanelBaseTest, ASecondInitializeWiresTheListOnlyOnce)
{
    panel->initialize(&api);
    panel->updateListView();
    panel->categoryList->moveCursor(0);
    // Delivers the cursor's entry at once, without the clock being moved.
    panel->categoryList->cursorCommit();
    ASSERT_EQ(panel->commits.size(), 1u) << "one audition per commit";
    EXPECT_EQ(panel->commits[0].index, 0);
}

// --- Return and Enter ---

class DecisionKeyTest : public LibraryPanelBaseTest, public ::testing::WithParamInterface<Qt::Key>
{
};

// The same key has two meanings, chosen by the line the cursor is on. The clock stands still
// throughout, so the one commit can come from the decision alone.
TEST_P(DecisionKeyTest, OnAFolderLineTogglesTheFolderAndOnAnEntryDecides)
{
    showActive();
    CLibraryList* list = panel->categoryList;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down); // cursor on the folder line of "Piano"
    ASSERT_EQ(list->cursorLine(), 0);
    QTest::keyClick(list, GetParam());
    EXPECT_EQ(openFolders(list), (std::vector<bool>{true, false, false}));
    // Three folder lines plus the two entries of the open "Piano".
    EXPECT_EQ(list->lineCount(), 5);
    EXPECT_TRUE(panel->isVisible()) << "a folder line does not decide";
    QTest::keyClick(list, GetParam());
    EXPECT_EQ(openFolders(list), (std::vector<bool>{false, false, false}));

    QTest::keyClick(list, Qt::Key_Right); // open "Piano" again
    QTest::keyClick(list, Qt::Key_Down);  // "Piano 1", its commit held back
    ASSERT_EQ(list->getCursorItem(), 0);
    EXPECT_TRUE(panel->commits.empty());
    QTest::keyClick(list, GetParam());
    EXPECT_EQ(panel->decides, 1);
    ASSERT_EQ(panel->commits.size(), 1u);
    EXPECT_EQ(panel->commits[0].index, 0);
    EXPECT_TRUE(panel->commits[0].panelVisible) << "the commit arrives before the panel closes";
    EXPECT_FALSE(panel->isVisible());
}

// Return and Enter are separate shortcuts of the panel, so each one is run through the whole test.
INSTANTIATE_TEST_SUITE_P(Keys, DecisionKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Enter),
                         [](const ::testing::TestParamInfo<Qt::Key>& info) {
                             // Becomes part of the test's name, where the test library accepts
                             // letters and digits but no spaces or signs.
                             return info.param == Qt::Key_Return ? std::string("Return")
                                                                 : std::string("Enter");
                         });

// Deciding needs no entry: the panel closes without a commit.
TEST_F(LibraryPanelBaseTest, WithoutACursorReturnDecides)
{
    showActive();
    panel->categoryList->setFocus();
    QTest::keyClick(panel->categoryList, Qt::Key_Return);
    EXPECT_EQ(panel->decides, 1);
    EXPECT_TRUE(panel->commits.empty());
    EXPECT_FALSE(panel->isVisible());
}

// --- OK and Cancel ---

TEST_F(LibraryPanelBaseTest, OkDeliversAHeldBackCommitBeforeItClosesAndCancelDropsIt)
{
    struct Case
    {
        const char* name;
        bool ok;
        // The indexes that must have arrived by the end: the entry under the cursor for OK, none
        // for Cancel.
        std::vector<int> commits;
    };
    for (const Case& c : {Case{"OK", true, {1}}, Case{"Cancel", false, {}}})
    {
        SCOPED_TRACE(c.name);
        // A fresh panel for each case, because the first one has closed and has counted its calls.
        SetUp();
        showActive();
        CLibraryList* list = panel->categoryList;
        list->moveCursor(0); // "Piano 1", opening "Piano"
        QTest::keyClick(list, Qt::Key_Down);
        // The cursor moved on from item 0 to item 1, so the commit that OK delivers must be 1
        // alone, not the entry passed on the way.
        ASSERT_EQ(list->getCursorItem(), 1);
        ASSERT_TRUE(panel->commits.empty());

        (c.ok ? panel->closeOK : panel->closeCancel)->click();
        EXPECT_TRUE(panel->isVisible()) << "the buttons close after their click has been handled";
        // Lets the close that the click put off take place.
        settle();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->decides, c.ok ? 1 : 0);
        EXPECT_EQ(panel->cancels, c.ok ? 0 : 1);
        // Long after the commit delay nothing more arrives.
        timers.advance(2000);
        // Reduced to the indexes, so that a failure shows which entries arrived.
        std::vector<int> commits;
        for (const Commit& commit : panel->commits)
            commits.push_back(commit.index);
        EXPECT_EQ(commits, c.commits);
        if (c.ok)
        {
            EXPECT_TRUE(panel->commits[0].panelVisible);
        }
    }
}

TEST_F(LibraryPanelBaseTest, TheCloseButtonCancels)
{
    showActive();
    panel->closeButton->click();
    settle();
    EXPECT_EQ(panel->cancels, 1);
    EXPECT_FALSE(panel->isVisible());
}

// The calls come from outside the form here, and the counters show that they still pass through
// the overridden methods.
TEST_F(LibraryPanelBaseTest, ExternalCloseDecidesAndCancelCancelsThroughTheSubclass)
{
    showActive();
    panel->externalClose();
    EXPECT_EQ(panel->decides, 1);
    EXPECT_FALSE(panel->isVisible());
    // The same panel is shown again, as the first call closed it.
    showActive();
    panel->cancel();
    EXPECT_EQ(panel->cancels, 1);
    EXPECT_FALSE(panel->isVisible());
}

// The panel is not initialized, so it has neither a memory API nor a shown list; both ways out
// must still close it.
TEST(LibraryPanelWithoutMemoryApiTest, DecideAndCancelOnlyClose)
{
    // This test has no fixture, so it installs the timers itself, before the panels are made.
    ManualTimers timers;
    for (bool decide : {true, false})
    {
        TestLibrary panel(nullptr, nullptr);
        panel.show();
        if (decide)
            panel.decideClose();
        else
            panel.cancelClose();
        EXPECT_FALSE(panel.isVisible()) << decide;
        EXPECT_TRUE(panel.commits.empty());
    }
}

// --- Closing and reopening ---

TEST_F(LibraryPanelBaseTest, ReopeningShowsAnEmptySearchClosedFoldersAndNoSelection)
{
    showActive();
    CLibraryList* list = panel->categoryList;
    panel->searchWord->setText(QStringLiteral("pi"));
    panel->buttonFavorite->click();
    panel->allOpen();
    // "Pipe Organ" matches "pi" and is a favourite, so it stays reachable with both filters on.
    list->moveCursor(3); // "Pipe Organ"
    ASSERT_EQ(list->selectedCount(), 1);

    // The panel is cleared as it closes, not when it is next shown, so the checks follow without a
    // show in between.
    panel->close();
    EXPECT_TRUE(panel->searchWord->text().isEmpty());
    EXPECT_TRUE(list->searchWord().isEmpty());
    EXPECT_EQ(openFolders(list), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(list->selectedCount(), 0);
    // -1 stands for none in the cursor line, the cursor item and the committed item alike.
    EXPECT_EQ(list->cursorLine(), -1);
    EXPECT_EQ(list->getCursorItem(), -1);
    EXPECT_EQ(list->committedItem(), -1);
    EXPECT_TRUE(panel->buttonFavorite->isChecked()) << "the favourites switch keeps its state";
    EXPECT_TRUE(list->checkedOnly());
    EXPECT_EQ(panel->view, 1);

    // Puts the panel in the state a slide leaves behind, with the blocker up; showing it again has
    // to lift the blocker, or it would cover the form.
    panel->slideBlocker->show();
    panel->show();
    EXPECT_TRUE(panel->slideBlocker->isHidden());
    // The panel's own focus widget is asked, which does not depend on its window being active.
    EXPECT_EQ(panel->focusWidget(), list);
}

TEST_F(LibraryPanelBaseTest, ClosingDropsACommitStillHeldBack)
{
    // The main window's immediate close (no slide, no decide or cancel) ends a keyboard audition too.
    showActive();
    panel->categoryList->moveCursor(0);
    QTest::keyClick(panel->categoryList, Qt::Key_Down);
    panel->close();
    // The held-back commit would fall due within this time if closing had left its timer running.
    timers.advance(2000);
    EXPECT_TRUE(panel->commits.empty());
}

// --- Views ---

TEST_F(LibraryPanelBaseTest, SwitchingViewsKeepsTheSearchAndTheFavouritesFilter)
{
    panel->searchWord->setText(QStringLiteral("pi"));
    panel->buttonFavorite->click();
    // A baseline, since the bank list may have been built before the switch.
    const int bankBuilds = panel->bankBuilds;

    panel->doBank();
    EXPECT_EQ(panel->view, 2);
    EXPECT_TRUE(panel->buttonBank->isChecked());
    EXPECT_EQ(panel->listView, panel->bankList);
    EXPECT_EQ(panel->bankBuilds, bankBuilds + 1) << "one rebuild per switch";
    EXPECT_FALSE(panel->bankList->isHidden());
    EXPECT_TRUE(panel->categoryList->isHidden());
    EXPECT_EQ(panel->scrollBar->focusProxy(), panel->bankList);
    // The new list gets the word and the filter from the form, which holds them for both views.
    EXPECT_EQ(panel->bankList->searchWord(), QStringLiteral("pi"));
    EXPECT_TRUE(panel->bankList->checkedOnly());
    // "Grand Pi" in Bank A and "Pipe Organ" in Bank B: two closed folders.
    EXPECT_EQ(shown(panel->bankList), (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(panel->bankList->lineCount(), 2);

    // The category list is no longer wired.
    panel->searchWord->setText(QStringLiteral("organ"));
    EXPECT_EQ(panel->bankList->searchWord(), QStringLiteral("organ"));
    // The list that was left keeps the word it had; it receives the current one when the view
    // switches back.
    EXPECT_EQ(panel->categoryList->searchWord(), QStringLiteral("pi"));

    const int categoryBuilds = panel->categoryBuilds;
    panel->doCategory();
    EXPECT_EQ(panel->view, 1);
    EXPECT_EQ(panel->categoryBuilds, categoryBuilds + 1);
    EXPECT_EQ(panel->listView, panel->categoryList);
    EXPECT_EQ(panel->categoryList->searchWord(), QStringLiteral("organ"));
    // Of the two entries matching "organ" only item 3 is a favourite, so the filter was carried
    // back as well.
    EXPECT_EQ(shown(panel->categoryList), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_TRUE(panel->bankList->isHidden());
}

TEST_F(LibraryPanelBaseTest, KeepStateRestoresViewsOneAndTwoAndIgnoresOthers)
{
    struct Case
    {
        // The view before loading. Unknown values are tried from the bank view too, because from
        // the category view alone "ignored" would look the same as "falls back to 1".
        int from;
        int loaded;
        int view;
    };
    const Case cases[] = {{1, 2, 2}, {2, 1, 1}, {2, 2, 2}, {1, 0, 1},
                          {2, 0, 2}, {1, 7, 1}, {2, 7, 2}, {2, -1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " then " << c.loaded);
        if (c.from == 1)
            panel->doCategory();
        else
            panel->doBank();
        LibraryProgram::KeepState state;
        state.view = c.loaded;
        panel->loadState(state);
        EXPECT_EQ(panel->view, c.view);
        EXPECT_EQ(panel->listView, c.view == 2 ? panel->bankList : panel->categoryList);
        EXPECT_EQ(panel->buttonBank->isChecked(), c.view == 2);
        LibraryProgram::KeepState saved;
        panel->saveState(saved);
        // Saving writes the view that is shown and not the value last loaded: after 2 and then 7
        // it gives 2.
        EXPECT_EQ(saved.view, c.view);
    }
}

// --- Online state ---

TEST_F(LibraryPanelBaseTest, TheRefreshButtonShowsOnlyWhileOnline)
{
    showActive();
    EXPECT_FALSE(panel->online);
    EXPECT_FALSE(panel->buttonRefresh->isVisible());
    // This address carries the instrument's state: 2 makes the panel online, while 1 and 0 below
    // do not.
    api.write(220, 4, 0, 2);
    settle();
    EXPECT_TRUE(panel->online);
    EXPECT_TRUE(panel->buttonRefresh->isVisible());
    panel->buttonRefresh->click();
    EXPECT_EQ(panel->refreshes, 1);
    for (int value : {1, 0})
    {
        // Goes online before each value. Otherwise the 0 would come when the 1 had already hidden
        // the button, and would prove nothing.
        api.write(220, 4, 0, 2);
        settle();
        api.write(220, 4, 0, value);
        settle();
        EXPECT_FALSE(panel->online) << value;
        EXPECT_FALSE(panel->buttonRefresh->isVisible()) << value;
    }
}

// --- With the main window ---

class LibraryPanelInWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainEditorTesting::setParam(16, 1, 0, 0);
        // The address of the online state, set so that the window starts offline.
        MainEditorTesting::setParam(220, 4, 0, 0);
        window.reset(MainEditorTesting::makeWindow(&services, &clock));
        window->selectMultiPart(1);
        window->show();
    }
    // Runs a slide to its end on the window's clock.
    void finishSlide()
    {
        // The step limit ends the loop even if a slide does not finish; the checks after it then
        // fail instead of the test hanging.
        for (int i = 0; i < 100 && window->isSliding(); ++i)
        {
            // The clock moves before the step, because a step on an unchanged clock would see no
            // time gone by.
            clock.now += 10;
            window->slideStep();
        }
    }

    // Declared before the window, which is given pointers to both, so they are destroyed after it.
    MainEditorTesting::RecordingServices services;
    MainEditorTesting::ManualClock clock;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

TEST_F(LibraryPanelInWindowTest, OkCoversThePanelWhileTheWindowSlidesItOutAndCloses)
{
    window->voiceLibrary();
    finishSlide();
    LibrarySuperClass* panel = window->getVoiceLibrary();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(window->isLibraryOpen());
    EXPECT_TRUE(panel->slideBlocker->isHidden());

    panel->closeOK->click();
    settle();
    EXPECT_TRUE(window->isSliding());
    // isHidden looks at the blocker itself, so the result does not hang on whether its parents are
    // visible.
    EXPECT_FALSE(panel->slideBlocker->isHidden()) << "no click reaches the form while it slides out";
    finishSlide();
    EXPECT_EQ(window->getCurrentLibrary(), nullptr);
    EXPECT_TRUE(panel->isHidden());

    window->voiceLibrary();
    // Checked without finishing the slide: the blocker is already lifted while the panel comes in
    // again.
    EXPECT_TRUE(panel->slideBlocker->isHidden());
}

// Escape typed into the voice library's search field: the first clears the search (the library stays), the
// next ends the search (the list takes the keys again), and the one after that cancels the library as ever.
TEST_F(LibraryPanelInWindowTest, EscapeInTheSearchFieldClearsItThenLeavesItThenCancelsTheLibrary)
{
    window->voiceLibrary();
    finishSlide();
    LibrarySuperClass* panel = window->getVoiceLibrary();
    ASSERT_NE(panel, nullptr);
    // The focus checks below need an active window.
    QApplication::setActiveWindow(window.get());
    panel->searchWord->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(panel->searchWord, QStringLiteral("pi"));
    ASSERT_EQ(panel->searchWord->text(), QStringLiteral("pi"));
    // Makes sure that the word has reached the list, or its being empty later would show nothing.
    ASSERT_EQ(panel->listView->searchWord(), QStringLiteral("pi"));

    QTest::keyClick(panel->searchWord, Qt::Key_Escape);
    settle();
    EXPECT_EQ(panel->searchWord->text(), QString());
    EXPECT_EQ(panel->listView->searchWord(), QString()) << "the list shows every voice again";
    EXPECT_TRUE(panel->searchWord->hasFocus()) << "the field stays to type another search";
    EXPECT_TRUE(window->isLibraryOpen());

    QTest::keyClick(panel->searchWord, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(panel->listView->hasFocus());
    EXPECT_TRUE(window->isLibraryOpen());
    EXPECT_FALSE(window->isSliding());

    // Sent to whatever has the focus, which by now is the list, as a real key press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(window->isSliding()) << "Escape outside the field cancels the library";
    finishSlide();
    EXPECT_FALSE(window->isLibraryOpen());
}

TEST_F(LibraryPanelInWindowTest, TheKeptViewComesBackWhenTheWindowMakesThePanelAgain)
{
    window->voiceLibrary();
    finishSlide();
    window->getVoiceLibrary()->doBank();
    // Cancelling discards the choice of a voice but not the view, which the saved record must
    // still hold.
    window->getVoiceLibrary()->closeCancel->click();
    settle();
    finishSlide();
    QVariant saved;
    window->ppd_save(&saved);
    // The first window is gone before the next is made, so the view can come back through the
    // record alone.
    window.reset();

    struct Case
    {
        int view;
        int shown;
    };
    // 2 and 1 are restored. 7 and 0 are no views, so the newly made panel stays in the category
    // view it starts with.
    for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{7, 1}, Case{0, 1}})
    {
        SCOPED_TRACE(c.view);
        // A copy for each case, so that a changed byte does not carry over into the next.
        QByteArray record = saved.toByteArray();
        // Checked before the byte is written, as the position used below holds for this record
        // layout.
        ASSERT_EQ(record.size(), MainEditorIEditorExtensions::kRecordSize);
        // Replaces the lowest byte alone. The saved view was 2, so the higher bytes are 0 and the
        // number read back is c.view.
        record[24] = static_cast<char>(c.view); // the voice library's view, little-endian
        const QVariant data(record);
        std::unique_ptr<MainEditorIEditorExtensions> next(MainEditorTesting::makeWindow(&services, &clock));
        // Loaded before the library is opened, so the kept view is there when the panel is made.
        next->ppd_load(&data);
        next->selectMultiPart(1);
        next->voiceLibrary();
        LibraryVoice* panel = next->getVoiceLibrary();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->view, c.shown);
        EXPECT_EQ(panel->listView, c.shown == 2 ? panel->bankList : panel->categoryList);
    }
}

} // namespace LibraryPanelBaseTest
