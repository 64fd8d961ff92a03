// Navigation between the panels: tabs, areas and parts with the editor-state parameters they write, stepping,
// following the instrument's part, the areas of points, pages, the libraries and the slide on a clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>

#include <memory>

#include "MainEditorTestSupport.h"
#include "library/LibraryMulti.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "panels/Keyboard.h"
#include "panels/TreeAndInfo.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

namespace NavigationTest
{

using MainEditorTesting::makeWindow;
using MainEditorTesting::ManualClock;
using MainEditorTesting::param;
using MainEditorTesting::RecordingServices;
using MainEditorTesting::setParam;
using Area = MainEditorIEditorExtensions::Area;

// A page of the tests; keep says whether the window only detaches it when another replaces it.
class TestPage : public CEditor
{
public:
    TestPage(MainEditorPageHost* host, bool keep) : CEditor(host)
    {
        // Set on the CEditor base, where the window finds it when another page takes this one's
        // place.
        keepOnReplace = keep;
        // The page fills the window's right side: in the part-edit layout the frame starts at 296
        // and the page at 203 inside it, so it spans from 499 to 499 + 515 = 1014, the window's
        // right edge.
        resize(515, 540);
    }
};

// Builds a rectangle from two corners that both belong to it, as QRect's right() and bottom() do:
// edges(0, 21, 492, 542) is 493 wide and 522 high.
QRect edges(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parameters are reached through free functions and not through the fixture, so the
        // instrument's part (16/1) and the online state (220/4) are put to 0 before the window is
        // built and can read them.
        setParam(16, 1, 0, 0);
        setParam(220, 4, 0, 0);
        window.reset(makeWindow(&services, &clock));
    }
    void TearDown() override { window.reset(); }

    // Runs the slide's steps at the given times (ms after its start).
    void stepAt(int milliseconds)
    {
        // Times count from the start of the slide, not from the previous step. The step is called
        // directly, so no timer or event loop takes part and the positions are exact.
        clock.now = start + milliseconds;
        window->slideStep();
    }
    void startSlide(bool open, Area target)
    {
        // The start is read before the slide begins, so both count from the same clock value.
        start = clock.now;
        window->screenSlide(open, target);
    }

    // The window is given pointers to the services and the clock. It is declared last and so would
    // be destroyed first, even without the reset in TearDown.
    RecordingServices services;
    ManualClock clock;
    // Tests whose slide is begun by the window itself, for example by voiceLibrary(), set this by
    // hand before they call stepAt.
    qint64 start = 0;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

// --- Selections ---

TEST_F(NavigationTest, SelectingAPartWritesTheEditorStateAndTheInstrumentsPart)
{
    // Cleared first so that the 1 read below must come from the selection. 220/7 says whether a
    // part (1) or the common area (0) is selected, 220/9 names the part, and 16/1 is the
    // instrument's own part.
    setParam(220, 7, 0, 0);
    window->selectMultiPart(7);
    EXPECT_EQ(1, param(220, 7));
    EXPECT_EQ(7, param(220, 9));
    EXPECT_EQ(7, param(16, 1));
    EXPECT_EQ(7, window->getSelectedPart());
    EXPECT_EQ(1, window->getSelectedEditArea());
    EXPECT_EQ(7, window->partMixerL()->checkedPart());
}

TEST_F(NavigationTest, SelectionsTellThePanelsAndEndWithTheMixerCopyFocus)
{
    // The copy focus is moved away from 1 beforehand, so the 1 read after the selection shows that
    // selecting a part resets it.
    window->setCopyFocus(5);
    window->selectMultiPart(7);
    EXPECT_TRUE(window->partMixerS()->partSelect(7)->isChecked());
    EXPECT_EQ(7, window->partMixerL()->checkedPart());
    EXPECT_EQ(7, window->getTreeAndInfo()->partTree()->part());
    EXPECT_EQ(1, window->getTreeAndInfo()->selectedTree());
    EXPECT_EQ(7, window->getKeyboard()->currentPart());
    // The label counts from 1 while the code counts from 0, so part 7 reads "8".
    EXPECT_EQ(QStringLiteral("8"), window->getKeyboard()->labelPart->text());
    EXPECT_EQ(1, window->getCopyFocus());

    window->selectMultiCommon();
    EXPECT_EQ(0, window->getSelectedEditArea());
    EXPECT_EQ(0, window->getPartTabSelection());
    EXPECT_EQ(0, param(220, 7));
    // The mixer reports -1 when none of its part buttons is checked, as in the common area.
    EXPECT_EQ(-1, window->partMixerL()->checkedPart());

    window->selectADzNetTab();
    // The window numbers the A/D tab 2, while the editor state stores it as 1 in 220/6; the two
    // numberings must not be mixed.
    EXPECT_EQ(2, window->getMixerTab());
    EXPECT_EQ(1, param(220, 6));
    // The A/D tab remembers the A/D part, so the tab switch selects it.
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_EQ(1, param(220, 8));
    EXPECT_EQ(0, param(220, 10));
    EXPECT_FALSE(window->adMixerL()->isHidden());
    EXPECT_TRUE(window->partMixerL()->isHidden());

    window->selectPartTab();
    EXPECT_EQ(0, param(220, 6));
    EXPECT_EQ(0, window->getSelectedEditArea()) << "the part tab remembers its common selection";
    EXPECT_FALSE(window->partMixerL()->isHidden());
}

TEST_F(NavigationTest, SelectingTheCurrentTabAgainDoesNothingUnlessForced)
{
    // The mixer is put out of step with the window, to see whether the window tells it again.
    window->partMixerL()->setMultiCommon();
    // The part tab is already current, so the unforced call returns without telling the mixer,
    // which keeps its -1. The forced call passes the selection, part 0, on again.
    window->selectPartTab(false);
    EXPECT_EQ(-1, window->partMixerL()->checkedPart());
    window->selectPartTab(true);
    EXPECT_EQ(0, window->partMixerL()->checkedPart());
}

TEST_F(NavigationTest, StepsThroughPartsStopAtTheEndsAndEnterTheCommonOrTheADPart)
{
    window->selectMultiPart(0);
    window->partUp();
    EXPECT_EQ(0, window->getSelectedEditArea()) << "part 0 up selects the multi common";

    window->partDown();
    EXPECT_EQ(1, window->getSelectedEditArea());
    EXPECT_EQ(0, window->getSelectedPart());

    window->selectMultiPart(15);
    // The mixer is put out of step with the window: no selection reaches it, only the focus.
    window->partMixerL()->setPart(3);
    // Part 15 is the last, so the selection stays. The mixer still shows part 3, which proves that
    // it was not told again, and the focus goes to the button the mixer itself has checked.
    window->partDown();
    EXPECT_EQ(15, window->getSelectedPart());
    EXPECT_EQ(3, window->partMixerL()->checkedPart());
    EXPECT_EQ(window->focusWidget(), window->partMixerL()->partSelect(3));

    // Between the ends a step changes the part by one and stays in the part area.
    window->selectMultiPart(6);
    window->partUp();
    EXPECT_EQ(5, window->getSelectedPart());
    window->partDown();
    EXPECT_EQ(6, window->getSelectedPart());

    // From the common area on the A/D tab, down selects the A/D part; the single A/D part has none below it.
    window->selectADzNetTab();
    // The A/D tab has its own common area: the tab stays while the selection moves from the A/D
    // part to the common.
    window->selectMultiCommon();
    EXPECT_EQ(0, window->getSelectedEditArea());
    window->partDown();
    EXPECT_EQ(2, window->getSelectedEditArea());
    window->partDown();
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_TRUE(window->adMixerL()->adSelectButton()->isChecked());
    EXPECT_TRUE(window->adMixerL()->strip()->isSelected());
    window->partUp();
    EXPECT_EQ(0, window->getSelectedEditArea());
}

TEST_F(NavigationTest, FollowsTheInstrumentsPartUnlessAnotherEditorWindowIsShown)
{
    QWidget main;
    // The check for other editor windows looks at the main widget, so the services must name it
    // and the window must be its child.
    services.mainWidget = &main;
    window->setParent(&main);
    setParam(16, 1, 0, 11);
    window->updateSelectPart(true);
    EXPECT_EQ(11, window->getSelectedPart());
    EXPECT_EQ(11, param(220, 9));
    EXPECT_EQ(11, window->partMixerL()->checkedPart());

    // Another add-on's window, shown in the main widget, keeps the selection.
    auto* other =
        new MainEditorIEditorExtensions(false, nullptr, &services, &main, nullptr, Qt::WindowFlags());
    // A child widget counts as visible only when its parent is shown too, so both are shown before
    // the check is made.
    main.show();
    other->show();
    setParam(16, 1, 0, 4);
    window->updateSelectPart(true);
    EXPECT_EQ(11, window->getSelectedPart());
    // Without the check it follows.
    window->updateSelectPart(false);
    EXPECT_EQ(4, window->getSelectedPart());
    // The main widget is a local that deletes its children at the end of the test. The window
    // belongs to the fixture's unique_ptr, so it is taken out first or it would be deleted twice.
    window->setParent(nullptr);
    delete other;
}

// --- Areas and pages ---

TEST_F(NavigationTest, AreaOfAPoint)
{
    window->show();
    struct Row
    {
        QPoint point;
        Area area;
    };
    // The points probe the borders: (804, 542) is the last pixel of the wide mixer, x 808 lies in
    // the gap before the page frame at 811, and y 10 is above the mixer's top at 21.
    const Row mixEdit[] = {
        {{900, 100}, Area::AreaTree},     {{400, 300}, Area::AreaMixer}, {{804, 542}, Area::AreaMixer},
        {{500, 600}, Area::AreaKeyboard}, {{100, 10}, Area::AreaNone},   {{808, 300}, Area::AreaNone},
    };
    for (const Row& row : mixEdit)
        EXPECT_EQ(row.area, window->getArea(window->mapToGlobal(row.point)))
            << row.point.x() << "," << row.point.y();

    window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    window->edit(new TestPage(window.get(), false));
    // The frame now starts at 296, so x 300 is 4 pixels into the tree, and x 600 is 304 pixels in,
    // past the 203 where the page begins. Without a page that same point belongs to no area.
    EXPECT_EQ(Area::AreaTree, window->getArea(window->mapToGlobal(QPoint(300, 100))));
    EXPECT_EQ(Area::AreaEdit, window->getArea(window->mapToGlobal(QPoint(600, 100))));
    EXPECT_EQ(Area::AreaMixer, window->getArea(window->mapToGlobal(QPoint(100, 100))));
    window->edit(nullptr);
    EXPECT_EQ(Area::AreaNone, window->getArea(window->mapToGlobal(QPoint(600, 100))));
}

TEST_F(NavigationTest, AreaOfTheOpenLibrary)
{
    window->show();
    window->voiceLibrary();
    // voiceLibrary() has begun a slide; the shift ends it at once, with the library at 499 and the
    // mixer narrowed to 492, so x 700 and x 400 fall on either side.
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    EXPECT_EQ(Area::AreaLibrary, window->getArea(window->mapToGlobal(QPoint(700, 100))));
    EXPECT_EQ(Area::AreaMixer, window->getArea(window->mapToGlobal(QPoint(400, 100))));
}

TEST_F(NavigationTest, PagesSitBesideTheTreeAndAreReplaced)
{
    window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    auto* first = new TestPage(window.get(), true);
    window->edit(first);
    EXPECT_EQ(window->getPageFrame(), first->parentWidget());
    EXPECT_EQ(QPoint(203, 0), first->pos());
    EXPECT_FALSE(first->isHidden());

    // A page that asks to be kept is only detached when another replaces it; any other is deleted.
    QPointer<QWidget> kept(first);
    auto* second = new TestPage(window.get(), false);
    window->edit(second);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(nullptr, kept->parentWidget());
    // A QPointer turns null when its object is destroyed. It is checked without running events, so
    // the window must delete the old page at once and not leave it for later.
    QPointer<QWidget> replaced(second);
    window->edit(new TestPage(window.get(), false));
    EXPECT_TRUE(replaced.isNull());
    // The kept page was detached and has no parent left to delete it, so the test does.
    delete first;

    // In the mix-edit layout a page is placed but not shown.
    window->screenShift(false, MainEditorIEditorExtensions::AreaEdit);
    auto* hidden = new TestPage(window.get(), false);
    window->edit(hidden);
    EXPECT_TRUE(hidden->isHidden());
    // An empty page frame: the page goes.
    QPointer<QWidget> last(hidden);
    // Passing null is the way to clear the frame; a page that does not ask to be kept is deleted
    // here just as when it is replaced.
    window->edit(nullptr);
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(nullptr, window->getCurrentPage());
}

// --- Libraries ---

TEST_F(NavigationTest, VoiceLibraryMarksThePartStripUntilItHasSlidIn)
{
    window->selectMultiPart(5);
    // The request makes the panel, puts the marker on the strip in both mixers and starts the
    // slide. The marker stays until the slide has ended.
    window->voiceLibrary();
    ASSERT_NE(nullptr, window->getVoiceLibrary());
    EXPECT_FALSE(window->partMixerS()->strip(5)->openVoiceLibrary->isHidden());
    EXPECT_FALSE(window->partMixerL()->strip(5)->openVoiceLibrary->isHidden());
    EXPECT_EQ(5, window->getVoiceLibrary()->part);
    EXPECT_TRUE(window->isSliding());
    // The slide was begun by voiceLibrary() and not by startSlide(), so its start is noted here;
    // the clock has not moved since.
    start = clock.now;
    stepAt(100);
    EXPECT_FALSE(window->partMixerL()->strip(5)->openVoiceLibrary->isHidden());
    // The library slides from the window's right edge to x 499: (1014 - 499) / 2 ms.
    EXPECT_EQ(1014 - 200, window->getVoiceLibrary()->x());
    // At two pixels per millisecond 257 ms cover 514 of the 515 pixels, so 258 ms is the first
    // whole time that ends the slide. The 516 it would give is held at 515, and x stops at 499.
    stepAt(258);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(499, window->getVoiceLibrary()->x());
    EXPECT_TRUE(window->partMixerL()->strip(5)->openVoiceLibrary->isHidden());
    // The mixer ends seven pixels left of what lies beside it: 499 - 7 = 492.
    EXPECT_EQ(edges(0, 21, 492, 542), window->partMixerL()->geometry());
}

TEST_F(NavigationTest, LibrariesOpenOnlyForAPartAndOneAtATime)
{
    // With the common area selected there is no part to open a library for, so the three requests
    // leave neither a panel nor a marker.
    window->selectMultiCommon();
    window->voiceLibrary();
    window->arpeggioLibrary(2);
    window->waveLibrary(3);
    EXPECT_EQ(nullptr, window->getCurrentLibrary());
    EXPECT_FALSE(window->getTreeAndInfo()->partTree()->arpeggioLibraryMarker());

    // The multi library needs the instrument online.
    window->multiLibrary();
    EXPECT_EQ(nullptr, window->getMultiLibrary());
    EXPECT_TRUE(window->partMixerL()->openMultiLibrary->isHidden());
    setParam(220, 4, 0, 2);
    window->multiLibrary();
    ASSERT_NE(nullptr, window->getMultiLibrary());
    EXPECT_FALSE(window->partMixerL()->openMultiLibrary->isHidden());
    // The multi library is still open, so the second request is refused and does not replace it.
    window->voiceLibrary();
    EXPECT_EQ(nullptr, window->getVoiceLibrary()) << "one library at a time";
    window->screenShift(true, Area::AreaLibrary);

    // The current multi is read before the part selection and compared after it, because closing
    // from outside must act like Cancel and not like OK.
    const int multi = window->getMultiLibrary()->memAPI->MAPI_getIndParam(220, 3, 0, false, nullptr);
    window->selectMultiPart(2);
    EXPECT_FALSE(window->isLibraryOpen()) << "a part selection closes the multi library";
    EXPECT_EQ(window->getMultiLibrary()->memAPI->MAPI_getIndParam(220, 3, 0, false, nullptr), multi)
        << "without a multi change";
}

// Counts the message boxes that would be shown.
struct BoxCounter : NS_Utilities::DialogSeam
{
    // Takes the place of showing the box, which would wait for a user. The text is kept and the
    // answer is Ok.
    int execMessageBox(QMessageBox& box) override
    {
        texts.append(box.text());
        return QMessageBox::Ok;
    }
    QStringList texts;
};

TEST_F(NavigationTest, LibraryPanelThatCannotBeMadeWarnsAndLeavesNoMarker)
{
    BoxCounter boxes;
    // The earlier seam is put back before the first assertion: a failing ASSERT leaves the test at
    // once, and the seam would then still point at the local counter.
    NS_Utilities::DialogSeam* previous = NS_Utilities::setDialogSeam(&boxes);
    window->setLibraryFactory([](int, MainEditorIEditorExtensions*) { return nullptr; });
    window->selectMultiPart(5);
    window->voiceLibrary();
    window->arpeggioLibrary(1);
    window->waveLibrary(2);
    // The multi library is refused offline before a panel is asked for, so it must be online to
    // reach the failing factory.
    setParam(220, 4, 0, 2);
    window->multiLibrary();
    NS_Utilities::setDialogSeam(previous);

    // Four boxes for four requests also show that a failed one leaves nothing open, since an open
    // library would have blocked the next.
    ASSERT_EQ(4, boxes.texts.size());
    EXPECT_EQ(QStringLiteral(
                  "No more editor windows can be opened at this time.\nPlease try closing other windows, "
                  "and try again."),
              boxes.texts[0]);
    EXPECT_TRUE(window->partMixerL()->strip(5)->openVoiceLibrary->isHidden());
    EXPECT_TRUE(window->partMixerS()->strip(5)->openVoiceLibrary->isHidden());
    EXPECT_FALSE(window->getTreeAndInfo()->partTree()->arpeggioLibraryMarker());
    EXPECT_EQ(-1, window->getTreeAndInfo()->partTree()->waveLibraryMarker());
    EXPECT_TRUE(window->partMixerL()->openMultiLibrary->isHidden());
    EXPECT_FALSE(window->isLibraryOpen());
}

TEST_F(NavigationTest, ClosedLibraryKeepsItsViewForTheNextOpening)
{
    window->voiceLibrary();
    window->screenShift(true, Area::AreaLibrary);
    // Changes the view to one that can be recognised later. Closing hides the panel and does not
    // delete it, so the view survives.
    window->getVoiceLibrary()->doBank();
    window->screenShift(false, Area::AreaLibrary);
    EXPECT_TRUE(window->getVoiceLibrary()->isHidden());
    QVariant data;
    window->ppd_save(&data);
    // Byte 24 of the saved state carries the library's view, which is 2 after doBank().
    EXPECT_EQ(2, data.toByteArray()[24]);
}

// --- The slide ---

TEST_F(NavigationTest, SlideFromPartEditFollowsTheClock)
{
    window->screenShift(true, Area::AreaEdit);
    startSlide(false, Area::AreaEdit);
    EXPECT_TRUE(window->isSliding());
    // The switch is disabled while the slide runs and enabled again when it ends.
    EXPECT_FALSE(window->getTreeAndInfo()->slideScreenButton->isEnabled());

    stepAt(100);
    // The frame starts at 296 and moves two pixels per millisecond: 296 + 200 = 496. The narrow
    // mixer widens with it, its right edge seven pixels to the left at 489.
    EXPECT_EQ(496, window->getPageFrame()->x());
    EXPECT_EQ(489, window->partMixerS()->geometry().right());
    EXPECT_EQ(21, window->partMixerS()->geometry().top());
    EXPECT_EQ(542, window->partMixerS()->geometry().bottom());

    stepAt(257);
    EXPECT_TRUE(window->isSliding()) << "810 is still short of 811";
    // 296 + 2 * 258 = 812 passes the target, so the frame is set to 811 exactly. At this point the
    // wide mixer takes over from the narrow one.
    stepAt(258);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(811, window->getPageFrame()->x());
    EXPECT_FALSE(window->partMixerL()->isHidden());
    EXPECT_EQ(edges(0, 21, 804, 542), window->partMixerL()->geometry());
    EXPECT_TRUE(window->partMixerS()->isHidden());
    EXPECT_TRUE(window->getTreeAndInfo()->slideScreenButton->isEnabled());
    EXPECT_FALSE(window->isPartEditLayout());
}

TEST_F(NavigationTest, SlideToPartEditEndsWithTheNarrowMixerAndTheFrameAt296)
{
    startSlide(true, Area::AreaEdit);
    EXPECT_TRUE(window->getTreeAndInfo()->slideScreenButton->isChecked());
    stepAt(100);
    // The same way in reverse: 811 - 200 = 611, with the mixer's edge at 604. In this direction
    // the wide mixer shrinks and the narrow one appears at the end.
    EXPECT_EQ(611, window->getPageFrame()->x());
    EXPECT_EQ(604, window->partMixerL()->geometry().right());
    stepAt(258);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(296, window->getPageFrame()->x());
    EXPECT_FALSE(window->partMixerS()->isHidden());
    EXPECT_TRUE(window->partMixerL()->isHidden());
}

TEST_F(NavigationTest, LayoutSlideBesideAnOpenLibraryEndsAtTheLibrary)
{
    window->screenShift(true, Area::AreaEdit);
    window->voiceLibrary();
    window->screenShift(true, Area::AreaLibrary);
    // In the part-edit layout the page frame stays shown beside the library.
    EXPECT_FALSE(window->getPageFrame()->isHidden());
    startSlide(false, Area::AreaEdit);
    // With a library open the wide mixer is the one that grows, so it is shown from the start of
    // the slide and not just at its end.
    EXPECT_FALSE(window->partMixerL()->isHidden());
    stepAt(50);
    EXPECT_EQ(396, window->getPageFrame()->x());
    EXPECT_EQ(389, window->partMixerL()->geometry().right());
    // From 296 to the library's edge at 499 are 203 pixels, 101.5 ms at this speed, so 102 is the
    // first whole millisecond that ends it. The frame is then hidden behind the library's place.
    stepAt(102);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(edges(0, 21, 492, 542), window->partMixerL()->geometry());
    EXPECT_TRUE(window->getPageFrame()->isHidden());
    EXPECT_EQ(499, window->getVoiceLibrary()->x());
}

TEST_F(NavigationTest, LibraryClosingInThePartEditLayoutLeavesTheNarrowMixer)
{
    window->screenShift(true, Area::AreaEdit);
    window->voiceLibrary();
    window->screenShift(true, Area::AreaLibrary);
    startSlide(false, Area::AreaLibrary);
    stepAt(100);
    // The library leaves to the right, 499 + 200 = 699. The narrow mixer keeps its right edge at
    // 289, seven pixels before the frame at 296, since the layout itself does not change.
    EXPECT_EQ(699, window->getVoiceLibrary()->x());
    EXPECT_EQ(edges(0, 21, 289, 542), window->partMixerS()->geometry());
    stepAt(258);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(nullptr, window->getCurrentLibrary());
    EXPECT_FALSE(window->getPageFrame()->isHidden());
    EXPECT_EQ(296, window->getPageFrame()->x());
}

TEST_F(NavigationTest, RequestsDuringASlideAreDroppedButALibraryCloseRunsAfterIt)
{
    window->voiceLibrary();
    window->screenShift(true, Area::AreaLibrary);
    // Makes sure of the mix-edit layout while the library stays open, so that the next slide has
    // somewhere to go.
    window->screenShift(false, Area::AreaEdit);

    startSlide(true, Area::AreaEdit);
    window->screenSlide(false, Area::AreaEdit);    // dropped
    window->screenSlide(false, Area::AreaLibrary); // kept for later
    EXPECT_TRUE(window->isLibraryOpen());
    // 300 ms is longer than this slide can take, so one step ends it and lets the kept request
    // begin.
    stepAt(300);
    EXPECT_TRUE(window->isPartEditLayout());
    // The pending close started a slide of its own.
    EXPECT_TRUE(window->isSliding());
    // A closing library stops counting as open when its slide begins, but it remains the current
    // library until the slide has ended.
    EXPECT_FALSE(window->isLibraryOpen());
    // The second slide counts from the present clock value, so the start is moved before stepping
    // again.
    start = clock.now;
    stepAt(300);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(nullptr, window->getCurrentLibrary());
    EXPECT_TRUE(window->getVoiceLibrary()->isHidden());
}

TEST_F(NavigationTest, LayoutHoldStopsSlideAndShift)
{
    // The hold blocks both ways of changing the layout, the slide and the immediate shift, until a
    // layout key releases it.
    window->setLayoutHold(true);
    window->screenSlide(true, Area::AreaEdit);
    EXPECT_FALSE(window->isSliding());
    window->screenShift(true, Area::AreaEdit);
    EXPECT_FALSE(window->isPartEditLayout());
    // The layout keys clear it.
    window->editMode();
    EXPECT_FALSE(window->getLayoutHold());
    EXPECT_TRUE(window->isSliding());
}

TEST_F(NavigationTest, WaveLibraryKeepsThePartEditLayoutAndChecksTheSwitchAgain)
{
    window->screenShift(true, Area::AreaEdit);
    window->waveLibrary(3);
    window->screenShift(true, Area::AreaLibrary);
    COnOffButton* slideSwitch = window->getTreeAndInfo()->slideScreenButton;
    {
        // Toggling the switch starts a slide by itself. With its signals blocked it is just put
        // out of step with the layout.
        QSignalBlocker quiet(slideSwitch);
        slideSwitch->setChecked(false);
    }
    window->screenSlide(false, Area::AreaEdit);
    EXPECT_FALSE(window->isSliding());
    EXPECT_TRUE(window->isPartEditLayout());
    // The refused request must leave switch and layout in agreement, so the window checks the
    // switch again.
    EXPECT_TRUE(slideSwitch->isChecked());
    EXPECT_FALSE(window->canSlideMixer());
}

TEST_F(NavigationTest, ShiftCutsARunningSlideShortAtItsEndState)
{
    startSlide(true, Area::AreaEdit);
    stepAt(50);
    // The clock is not moved on after 50 ms, so the end position can come only from the shift. A
    // shift in mid-slide places everything at its end state.
    window->screenShift(true, Area::AreaEdit);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(296, window->getPageFrame()->x());
    EXPECT_FALSE(window->partMixerS()->isHidden());
}

TEST_F(NavigationTest, TheEditModeSwitchDrivesTheSlide)
{
    COnOffButton* slideSwitch = window->getTreeAndInfo()->slideScreenButton;
    slideSwitch->setChecked(true);
    EXPECT_TRUE(window->isSliding());
    // The layout already counts as part-edit when the slide begins, not when it ends.
    EXPECT_TRUE(window->isPartEditLayout());
    // The layout keys act only from the other layout.
    window->screenShift(true, Area::AreaEdit);
    window->editMode();
    EXPECT_FALSE(window->isSliding());
    window->mixerMode();
    EXPECT_TRUE(window->isSliding());
}

TEST_F(NavigationTest, HidingTheWindowClosesAnOpenLibraryAtOnce)
{
    window->show();
    window->voiceLibrary();
    EXPECT_TRUE(window->isSliding());
    // A hidden window has nothing to slide, so the library is closed at once, even though its
    // opening slide was still running.
    window->hide();
    EXPECT_FALSE(window->isSliding());
    EXPECT_FALSE(window->isLibraryOpen());
    EXPECT_EQ(nullptr, window->getCurrentLibrary());
    EXPECT_TRUE(window->getVoiceLibrary()->isHidden());
}

TEST_F(NavigationTest, SelectionsKeepTheLibraryWhileTheTreeAsksForIt)
{
    window->selectMultiPart(1);
    window->arpeggioLibrary(0);
    window->screenShift(true, Area::AreaLibrary);
    // While this flag is set, neither a part nor the common selection closes the library; once it
    // is cleared, the next selection does.
    window->setKeepLibraryOnSelect(true);
    window->selectMultiPart(2);
    window->selectMultiCommon();
    EXPECT_TRUE(window->isLibraryOpen());
    window->setKeepLibraryOnSelect(false);
    window->selectMultiPart(3);
    EXPECT_FALSE(window->isLibraryOpen());
}

TEST_F(NavigationTest, VoiceModeUsesTheVoiceMixersAndASinglePart)
{
    // Parameter 220/1 holds the mode: 0 is voice mode and 5 is multi mode. The window follows the
    // change within the call, so no events need to be run.
    setParam(220, 1, 0, 0);
    EXPECT_TRUE(window->isVoiceMode());
    EXPECT_FALSE(window->voiceMixerL()->isHidden());
    EXPECT_TRUE(window->partMixerL()->isHidden());
    window->selectMultiPart(4); // multi-mode parts do not exist in voice mode
    EXPECT_EQ(0, window->getSelectedPart());
    // Voice mode has one part, so up leads to the common area and down leads back to it.
    window->partUp();
    EXPECT_EQ(0, window->getSelectedEditArea());
    window->partDown();
    EXPECT_EQ(1, window->getSelectedEditArea());
    EXPECT_TRUE(window->voiceMixerL()->voiceSelectButton()->isChecked());
    window->voiceLibrary();
    ASSERT_NE(nullptr, window->getVoiceLibrary());
    EXPECT_FALSE(window->voiceMixerL()->openVoiceLibrary->isHidden());
    EXPECT_EQ(0, window->getVoiceLibrary()->part);
    window->screenShift(true, Area::AreaLibrary);
    window->screenShift(false, Area::AreaLibrary);
    setParam(220, 1, 0, 5);
    EXPECT_FALSE(window->isVoiceMode());
    EXPECT_FALSE(window->partMixerL()->isHidden());
}

// A voice library that notes, when the window closes it from outside, whether the window was painting and
// in which mode it was.
class ClosedVoiceLibrary : public LibraryVoice
{
public:
    using LibraryVoice::LibraryVoice;
    void externalClose() override
    {
        // The cast relies on the factory below passing the window as the parent. The state is
        // noted before the base class runs, while it is still the state in which the window asked
        // for the close.
        auto* window = static_cast<MainEditorIEditorExtensions*>(parentWidget());
        closes.push_back({window->updatesEnabled(), window->isVoiceMode()});
        LibraryVoice::externalClose();
    }
    struct Close
    {
        bool painting;
        bool voiceMode;
    };
    // One entry per close, so the size also shows that the window closed the library just once.
    std::vector<Close> closes;
};

// A mode change, step by step: the note lamps of the mode entered start dark, the keyboard panel and the
// voice-type notifiers move to the mode's part (0 in voice mode, the selected part in multi mode) and the
// editor state names it, a library open for the mode left closes, and the window paints again only at the
// end.
TEST_F(NavigationTest, AModeChangeMovesEveryPanelToTheModesPartAndClosesTheLibrary)
{
    setParam(220, 1, 0, 5);
    ASSERT_FALSE(window->isVoiceMode());
    // Parameter 61/2 tells a part's voice type, 0 for normal and 1 for drum. Part 6 is made normal
    // here so that part 0 can later differ from it.
    setParam(61, 2, 6, 0);
    std::vector<ClosedVoiceLibrary*> libraries;
    // The factory serves kind 0, the voice library, and returns null for the others. The list
    // gives the test access to the panel after the window has closed it.
    window->setLibraryFactory(
        [&libraries](int kind, MainEditorIEditorExtensions* w) -> LibrarySuperClass*
        {
            if (kind != 0)
                return nullptr;
            libraries.push_back(new ClosedVoiceLibrary(w, w));
            return libraries.back();
        });
    window->selectMultiPart(6, true);
    ASSERT_EQ(window->getKeyboard()->currentPart(), 6);
    window->updateVoiceType();
    ASSERT_FALSE(window->isDrumVoice());
    window->voiceLibrary();
    window->screenShift(true, Area::AreaLibrary);
    ASSERT_TRUE(window->isLibraryOpen());
    ASSERT_EQ(libraries.size(), 1u);
    // Lamps of the voice mixers left lit from before.
    window->voiceMixerL()->updateNoteOn(true);
    window->voiceMixerS()->updateNoteOn(true);
    ASSERT_TRUE(window->voiceMixerL()->voiceSelectButton()->noteState());

    // One parameter change drives the whole switch; what follows is checked without running
    // events.
    setParam(220, 1, 0, 0);
    ASSERT_TRUE(window->isVoiceMode());
    EXPECT_FALSE(window->voiceMixerL()->voiceSelectButton()->noteState());
    EXPECT_FALSE(window->voiceMixerS()->voiceSelectButton()->noteState());
    EXPECT_EQ(window->getKeyboard()->currentPart(), 0);
    EXPECT_EQ(param(220, 9), 0);
    // The voice-type notifiers follow part 0: its drum voice is the window's.
    setParam(61, 2, 0, 1);
    window->updateVoiceType();
    EXPECT_TRUE(window->isDrumVoice());
    // Part 0 goes back to normal, so that the later drum setting is a real change again.
    setParam(61, 2, 0, 0);
    EXPECT_FALSE(window->isLibraryOpen());
    ASSERT_EQ(libraries.front()->closes.size(), 1u);
    EXPECT_FALSE(libraries.front()->closes.front().painting) << "closed inside the suspension";
    EXPECT_TRUE(libraries.front()->closes.front().voiceMode);
    // The suspensions of painting must be balanced: a count left above 0 would keep the window
    // from painting.
    EXPECT_EQ(window->getUpdateNesting(), 0);
    EXPECT_TRUE(window->updatesEnabled());

    // Back to multi mode: the part mixers' lamps start dark and the selected part comes back.
    const auto lit = [](const MixerPartBase* mixer, int part)
    { return mixer->partSelect(part)->noteState() || mixer->partTwin(part)->noteState(); };
    // Lit while voice mode is still on, so the part mixers enter multi mode with stale lamps. The
    // helper looks at both the select button and its twin, so either one left lit fails the check.
    window->partMixerL()->updateNoteOn(6, true);
    window->partMixerS()->updateNoteOn(6, true);
    ASSERT_TRUE(lit(window->partMixerL(), 6));
    setParam(220, 1, 0, 5);
    ASSERT_FALSE(window->isVoiceMode());
    EXPECT_FALSE(lit(window->partMixerL(), 6));
    EXPECT_FALSE(lit(window->partMixerS(), 6));
    EXPECT_EQ(window->getKeyboard()->currentPart(), 6);
    EXPECT_EQ(param(220, 9), 6);
    // Part 6's normal voice is the window's again, whatever part 0 holds.
    setParam(61, 2, 0, 1);
    window->updateVoiceType();
    EXPECT_FALSE(window->isDrumVoice());
    EXPECT_TRUE(window->updatesEnabled());
    // Clears the drum setting, because the parameter is not part of the fixture and SetUp does not
    // reset it.
    setParam(61, 2, 0, 0);
}

TEST_F(NavigationTest, CompareLookTintsThePanelsAndNamesTheCompare)
{
    // The first argument is the kind of compare, 1 for voice and 0 for mixing, and the second
    // switches it on or off. With none running the current kind reads 2.
    window->showCompare(1, true);
    EXPECT_EQ(1, window->currentCompareKind());
    ASSERT_FALSE(window->partMixerL()->compareMask()->isHidden());
    // The mask's voice-compare colour (the alpha round trip may move a channel by one).
    const QColor tint = window->partMixerL()->compareMask()->pixmap().toImage().pixelColor(10, 10);
    EXPECT_NEAR(125, tint.red(), 2);
    EXPECT_NEAR(170, tint.green(), 2);
    EXPECT_NEAR(255, tint.blue(), 2);
    EXPECT_NEAR(128, tint.alpha(), 1);
    EXPECT_EQ(QStringLiteral("Voice Compare"), window->infoLabel()->text());
    window->showCompare(1, false);
    EXPECT_EQ(2, window->currentCompareKind());
    EXPECT_TRUE(window->partMixerL()->compareMask()->isHidden());
    EXPECT_EQ(QString(), window->infoLabel()->text());
    window->showCompare(0, true);
    // The mixing compare is checked on the A/D mixer although its tab is not in front: isHidden()
    // tells the mask's own state, whatever its parent's.
    EXPECT_FALSE(window->adMixerL()->compareMaskLabel()->isHidden());
    EXPECT_EQ(QStringLiteral("Mixing Compare"), window->infoLabel()->text());
    window->showCompare(0, false);
}

TEST(NavigationOnTheRealClock, TheSlideRunsOnItsTimerToItsEnd)
{
    RecordingServices services;
    // Without a clock of the test's own, the window runs on real time and its timer must do the
    // steps that stepAt() makes elsewhere.
    std::unique_ptr<MainEditorIEditorExtensions> window(makeWindow(&services, nullptr));
    window->screenSlide(true, MainEditorIEditorExtensions::AreaEdit);
    QElapsedTimer clock;
    clock.start();
    // The slide should take about a quarter of a second: 515 pixels at two per millisecond. The
    // limit of 5 seconds turns a slide that does not end into a failure instead of a hang.
    while (window->isSliding() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window->isSliding());
    EXPECT_EQ(296, window->getPageFrame()->x());
    EXPECT_FALSE(window->partMixerS()->isHidden());
}

} // namespace NavigationTest
