/*
 * Tests the base classes of the editor pages against a fake host and a spying memory API. Small
 * page subclasses stand in for real pages; one of them counts the suspend, restart, voice type and
 * paint calls it receives. The tests drive a page through nested update blocking, edit flag
 * indicators, the compare mask and binding to parts and elements, then read back the page's state
 * and what the host and the API recorded. Painting needs a shown page and a settled event loop, so
 * counts and grabbed pictures are taken after that.
 */
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "maineditor/Editor.h"
#include "widgets/Express.h"

namespace EditorPagesTest
{
using namespace PagesTestSupport;

// An element page that counts the base's hooks and its own paints.
class CountingPage : public CElementEditor
{
public:
    explicit CountingPage(MainEditorPageHost* host) : CElementEditor(host) { resize(515, 540); }
    // Leaves voiceTypes alone, so that count runs from the page's construction.
    void resetCounts() { suspends = restarts = paints = 0; }
    int suspends = 0;
    int restarts = 0;
    int paints = 0;
    int voiceTypes = 0;

protected:
    // Both update hooks count and then call the base, so the page still behaves as an uncounted
    // one would.
    void suspendUpdate() override
    {
        ++suspends;
        CElementEditor::suspendUpdate();
    }
    void restartUpdate() override
    {
        ++restarts;
        CElementEditor::restartUpdate();
    }
    // Unlike the update hooks this does not call the base; only the number of calls matters here.
    void updateVoiceType() override { ++voiceTypes; }
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CElementEditor::paintEvent(event);
    }
};

// A part page as the part common pages are.
class PartPage : public CPartEditor
{
public:
    explicit PartPage(MainEditorPageHost* host) : CPartEditor(host) { resize(515, 540); }
};

// A plain page as the multi common pages are.
class PlainPage : public CEditor
{
public:
    explicit PlainPage(MainEditorPageHost* host) : CEditor(host) { resize(515, 540); }
};

// The point must lie inside the pixmap, so reading a page's last pixel also shows that the picture
// reaches that far.
QColor maskPixel(const QLabel* mask, int x, int y)
{
    return mask->pixmap().toImage().pixelColor(x, y);
}

class EditorPagesTest : public ::testing::Test
{
protected:
    // A shown page whose first paints have run.
    void showSettled(CountingPage& page)
    {
        // Showing a page can itself restart updates and paints it, so the counts are cleared only
        // after the event loop has settled.
        page.show();
        settle();
        page.resetCounts();
    }
    // Being a fixture member, the host is fresh for each test and outlives the pages made in the
    // test body.
    FakePageHost host;
};

TEST_F(EditorPagesTest, NestedLateUpdatersSuspendOnceAndRestartAndRepaintOnceWhenTheOuterEnds)
{
    CountingPage page(&host);
    showSettled(page);
    {
        // Construction opens a level and the end of the scope closes it, so the braces in this
        // test set the order of the closes.
        CEditor::LateUpdater outer(&page);
        EXPECT_EQ(page.suspends, 1);
        EXPECT_FALSE(page.updatesEnabled());
        {
            CEditor::LateUpdater inner(&page);
            EXPECT_EQ(page.suspends, 1);
            EXPECT_EQ(page.updateNestingDepth(), 2);
        }
        // Closing the inner level only takes the depth from 2 to 1; the restart waits for 0.
        EXPECT_EQ(page.restarts, 0);
        EXPECT_EQ(page.paints, 0);
        EXPECT_FALSE(page.updatesEnabled());
        EXPECT_EQ(page.updateNestingDepth(), 1);
    }
    // The repaint is made at once, not deferred to the event loop.
    EXPECT_EQ(page.restarts, 1);
    EXPECT_EQ(page.paints, 1);
    EXPECT_TRUE(page.updatesEnabled());
    EXPECT_EQ(page.updateNestingDepth(), 0);
    EXPECT_EQ(page.suspends, 1);
}

TEST_F(EditorPagesTest, ClosingALevelThatIsNotOpenStillRestartsAndRepaints)
{
    CountingPage page(&host);
    showSettled(page);
    // No level is open, so the depth stays at 0 instead of going to -1, yet the restart hook and
    // the repaint still run.
    page.decUpdatesEnabled();
    EXPECT_EQ(page.updateNestingDepth(), 0);
    EXPECT_EQ(page.restarts, 1);
    EXPECT_EQ(page.paints, 1);
    EXPECT_EQ(page.suspends, 0);
}

TEST_F(EditorPagesTest, ShowingThePageEndsOpenLevelsAndEachLaterCloseRepaintsAgain)
{
    CountingPage page(&host);
    page.incUpdatesEnabled();
    page.incUpdatesEnabled();
    ASSERT_FALSE(page.updatesEnabled());
    // Showing drops both open levels at once: the depth goes from 2 to 0 with a single restart.
    page.show();
    EXPECT_TRUE(page.updatesEnabled());
    EXPECT_EQ(page.updateNestingDepth(), 0);
    EXPECT_EQ(page.restarts, 1);
    settle();
    page.resetCounts();
    // The two closes that belong to the earlier opens now arrive at depth 0, and each one restarts
    // and repaints by itself, giving 1 and then 2.
    page.decUpdatesEnabled();
    EXPECT_EQ(page.restarts, 1);
    EXPECT_EQ(page.paints, 1);
    page.decUpdatesEnabled();
    EXPECT_EQ(page.restarts, 2);
    EXPECT_EQ(page.paints, 2);
    EXPECT_EQ(page.updateNestingDepth(), 0);
}

TEST_F(EditorPagesTest, EachEditFlagIndicatorIsMadeOnceHiddenAtItsPlace)
{
    struct Case
    {
        const char* name;
        // A pointer to the getter lets one loop run the same checks on the four indicators.
        CExpress* (CEditor::*indicator)();
        QRect rect;
    };
    // The places step by 11 pixels, 465, 476, 487, 498, which leaves a gap of 2 between 9 pixel
    // squares; the last ends at x 506, inside the 515 wide page.
    const Case cases[] = {{"voice", &CEditor::voiceEditFlag, QRect(465, 2, 9, 9)},
                          {"multi", &CEditor::multiEditFlag, QRect(476, 2, 9, 9)},
                          {"global", &CEditor::globalEditFlag, QRect(487, 2, 9, 9)},
                          {"file", &CEditor::fileEditFlag, QRect(498, 2, 9, 9)}};
    PlainPage page(&host);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CExpress* first = (page.*c.indicator)();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ((page.*c.indicator)(), first);
        EXPECT_EQ(first->geometry(), c.rect);
        // The page is never shown, so isVisible would be false for any child; isHidden asks about
        // the indicator's own state.
        EXPECT_TRUE(first->isHidden());
        EXPECT_EQ(first->host(), &page);
        EXPECT_FALSE(first->backgroundPixmap().isNull());
    }
}

TEST_F(EditorPagesTest, APageAt203ShowsItsIndicatorsAtTheirPlaceInTheFrame)
{
    // The page frame holds the page at (203, 0); a shown indicator changes the frame's picture inside its own
    // rectangle only.
    const QRect rects[] = {QRect(465, 2, 9, 9), QRect(476, 2, 9, 9), QRect(487, 2, 9, 9),
                           QRect(498, 2, 9, 9)};
    QWidget frame;
    // 718 is the page's offset of 203 plus its width of 515.
    frame.resize(718, 540);
    PlainPage* page = new PlainPage(&host);
    // The frame becomes the parent and deletes the page, so the test must not.
    page->setParent(&frame);
    page->move(203, 0);
    CExpress* indicators[] = {page->voiceEditFlag(), page->multiEditFlag(), page->globalEditFlag(),
                              page->fileEditFlag()};
    frame.show();
    settle();
    // The reference picture is taken with the four indicators hidden.
    const QImage before = frame.grab().toImage();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        indicators[i]->show();
        settle();
        const QImage after = frame.grab().toImage();
        // The indicator's rectangle is in page coordinates while the grab is of the frame: x 465
        // becomes 668.
        const QRect inFrame = rects[i].translated(203, 0);
        int changedInside = 0;
        int changedOutside = 0;
        // The scanned band, x 640 to 717 and y 0 to 19, holds the four squares, which span x 668
        // to 709, with a margin to catch stray changes.
        for (int y = 0; y < 20; ++y)
            for (int x = 640; x < 718; ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    ++(inFrame.contains(x, y) ? changedInside : changedOutside);
        EXPECT_GT(changedInside, 0);
        EXPECT_EQ(changedOutside, 0);
        // Hidden again so that the reference picture also holds for the next indicator.
        indicators[i]->hide();
        settle();
    }
}

TEST_F(EditorPagesTest, TheCompareMaskCoversThePageInTheRunningComparesTintAndBlocksItsKeys)
{
    struct Case
    {
        int kind;
        QColor tint;
    };
    const Case cases[] = {{MainEditorPageHost::kMixingCompare, QColor(255, 255, 255, 128)},
                          {MainEditorPageHost::kVoiceCompare, QColor(125, 170, 255, 128)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // A host for each case starts with an empty key filter record, so the sizes 1 and 2 below
        // are exact. It is declared before the page and so outlives it.
        FakePageHost window;
        window.compareKind = c.kind;
        PlainPage page(&window);
        // Gives the mask a sibling to lie above; the page owns it.
        QWidget* control = new QWidget(&page);
        control->setGeometry(10, 10, 50, 20);
        page.compareMode(true);
        QLabel* mask = page.compareMaskLabel();
        EXPECT_FALSE(mask->isHidden());
        EXPECT_EQ(mask->geometry(), QRect(0, 0, 515, 540));
        // Above the page's other children.
        QWidget* top = nullptr;
        // Qt keeps child widgets in stacking order, so the last widget found is the topmost.
        for (QObject* child : page.children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                top = widget;
        EXPECT_EQ(top, mask);
        EXPECT_PRED2(nearColour, maskPixel(mask, 0, 0), c.tint);
        EXPECT_PRED2(nearColour, maskPixel(mask, 514, 539), c.tint);
        ASSERT_EQ(window.keyFilters.size(), 1u);
        EXPECT_EQ(window.keyFilters[0].widget, &page);
        EXPECT_TRUE(window.keyFilters[0].on);
        EXPECT_TRUE(window.keyFilters[0].rect.isNull());

        page.compareMode(false);
        EXPECT_TRUE(mask->isHidden());
        ASSERT_EQ(window.keyFilters.size(), 2u);
        EXPECT_EQ(window.keyFilters[1].widget, &page);
        // Leaving the compare adds a second entry that switches the filter off; the first stays in
        // the record.
        EXPECT_FALSE(window.keyFilters[1].on);
    }
}

class BoundPagesTest : public EditorPagesTest
{
protected:
    // Must stay declared before api, which is bound to the holder's object while the members are
    // initialised in order.
    SpyHolder holder;
    SpyMemAPI& api = *holder.api;
};

TEST_F(BoundPagesTest, APlainPageBindsItsWidgetsOnInitializeAndAPartPageWaitsForItsPart)
{
    PlainPage plain(&host);
    plain.initialize(&api);
    EXPECT_EQ(std::count(api.plainBindings.begin(), api.plainBindings.end(), &plain), 1);
    EXPECT_EQ(plain.memoryAPI(), &api);

    PartPage part(&host);
    part.initialize(&api);
    EXPECT_EQ(std::count(api.plainBindings.begin(), api.plainBindings.end(), &part), 0);
    // Initializing a part page binds nothing yet; the first binding comes with setPart, which
    // supplies the part number.
    EXPECT_TRUE(api.bindings.empty());
    part.setPart(6);
    ASSERT_EQ(api.bindings.size(), 1u);
    EXPECT_EQ(api.bindings[0].root, &part);
    EXPECT_EQ(api.bindings[0].part, 6);
    EXPECT_EQ(part.currentPart(), 6);
}

TEST_F(BoundPagesTest, ElementPageSetPartKeepsTheElement)
{
    CountingPage page(&host);
    page.initialize(&api);
    page.setPartElement(0, 5);
    // Drops the binding made by setPartElement, so the single entry checked below comes from
    // setPart and its element 5 was remembered by the page.
    api.bindings.clear();
    page.setPart(3);
    ASSERT_EQ(api.bindings.size(), 1u);
    EXPECT_EQ(api.bindings[0].root, &page);
    EXPECT_EQ(api.bindings[0].part, 3);
    EXPECT_EQ(api.bindings[0].element, 5);
    EXPECT_EQ(page.currentPart(), 3);
    EXPECT_EQ(page.currentElement(), 5);
}

TEST_F(BoundPagesTest, ARebindingDuringACompareLaysTheMaskAgainAndWithoutACompareShowsNone)
{
    PartPage page(&host);
    page.initialize(&api);
    host.compareKind = MainEditorPageHost::kMixingCompare;
    page.compareMode(true);
    // The voice compare now runs and the page has grown: the re-bound page is masked whole, in blue.
    host.compareKind = MainEditorPageHost::kVoiceCompare;
    page.resize(600, 560);
    page.setPart(3);
    QLabel* mask = page.compareMaskLabel();
    // Only setPart has bound the widgets; entering the compare added no binding.
    EXPECT_EQ(api.bindings.size(), 1u);
    EXPECT_FALSE(mask->isHidden());
    EXPECT_EQ(mask->geometry(), QRect(0, 0, 600, 560));
    // This pixel lies outside the former 515 by 540 area, so the tint here shows that the mask's
    // picture was made anew and not just moved.
    EXPECT_PRED2(nearColour, maskPixel(mask, 599, 559), QColor(125, 170, 255, 128));

    // Without re-binding the widgets, the mask is renewed all the same.
    page.resize(620, 570);
    page.setPartWithoutAssign(4);
    EXPECT_EQ(api.bindings.size(), 1u);
    EXPECT_EQ(page.currentPart(), 4);
    EXPECT_EQ(mask->geometry(), QRect(0, 0, 620, 570));

    page.compareMode(false);
    // With the compare ended, setting a part must neither show the mask nor add a key filter
    // entry, so the count is kept for comparison.
    const size_t filters = host.keyFilters.size();
    page.setPart(5);
    EXPECT_TRUE(mask->isHidden());
    EXPECT_EQ(host.keyFilters.size(), filters);
}

TEST_F(BoundPagesTest, ThePageFollowsTheModeParameterOnlyOnceInitialised)
{
    PlainPage page(&host);
    // Written before the page is initialized, so the page does not react yet.
    api.write(220, 1, 0, 0);
    EXPECT_FALSE(page.isVoiceMode());
    page.initialize(&api);
    // No write came in between: initialize itself picks up the value already stored.
    EXPECT_TRUE(page.isVoiceMode());
    // The last argument decides the mode: 5 turns voice mode off and 0 turns it on again.
    api.write(220, 1, 0, 5);
    EXPECT_FALSE(page.isVoiceMode());
    api.write(220, 1, 0, 0);
    EXPECT_TRUE(page.isVoiceMode());
}

TEST_F(EditorPagesTest, SetVoiceTypeRunsTheHookAlsoForAnUnchangedValue)
{
    CountingPage page(&host);
    page.setVoiceType(false);
    // Repeats the value just set; the hook count still goes to 2.
    page.setVoiceType(false);
    EXPECT_EQ(page.voiceTypes, 2);
    EXPECT_FALSE(page.isDrumVoice());
    page.setVoiceType(true);
    EXPECT_EQ(page.voiceTypes, 3);
    EXPECT_TRUE(page.isDrumVoice());
}

TEST_F(EditorPagesTest, ABasePageOffersNoCopyOrPasteAndStaysWithItsPanelWhenReplaced)
{
    PartPage page(&host);
    EXPECT_FALSE(page.canCopy());
    EXPECT_FALSE(page.canPaste());
    EXPECT_TRUE(page.isKeepOnReplace());
    // A property that does not exist would convert to false, so this also proves that the flag can
    // be read by name.
    EXPECT_TRUE(page.property("keepOnReplace").toBool());
    EXPECT_TRUE(page.excludeCopyParameterList().isEmpty());
    EXPECT_TRUE(page.excludeDiffModeCopyParameterList().isEmpty());
    // The host passed to the constructor does not become the Qt parent.
    EXPECT_EQ(page.parent(), nullptr);
    EXPECT_TRUE(page.objectName().isEmpty());
    // The test subclass has no Q_OBJECT, so Qt reports the nearest base class that has one.
    EXPECT_STREQ(page.metaObject()->className(), "CPartEditor");
}

} // namespace EditorPagesTest
