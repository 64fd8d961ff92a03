// The target markers of the element pages: the pointer over a registered dial or value field, or a dial's
// value pop-up open, lights the graph handle of that control. Driven through the pages' own event filters
// and the dials' pop-up signals, on pages built without a memory API.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QEvent>

#include <memory>

#include "pages/ElementFilterScale.h"
#include "pages/ElementOscillatorPitch.h"

namespace element_targets_test
{

// The event goes straight to the widget, so no real pointer is needed. sendEvent runs the
// installed event filters before it returns, so a test can read the marker on the next line.
void enter(QWidget* widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// This sends the signal alone and opens no pop-up. A test that needs the pop-up really open has to
// send a mouse press instead.
void opened(CPopupDial* dial)
{
    emit dial->popupOpened(dial);
}

void closed(CPopupDial* dial)
{
    emit dial->popupClosed(dial);
}

// googletest builds a fresh fixture for each test, so each one starts with a new page, a call
// count of 0 and no handle lit.
class PitchTargets : public testing::Test
{
protected:
    std::unique_ptr<ElementOscillatorPitch> page = std::make_unique<ElementOscillatorPitch>(nullptr);
    const ElementTargetSet& set() const { return page->pitchTargets(); }
    // Read from the graph and not from the target set, so a match proves that the index arrived
    // there. -1 means that no handle is lit.
    int lit() const { return page->pitchEG->spotlight(); }
    // Tells a highlight that was left alone from one that was set again to the same handle, which
    // the index alone cannot show.
    int calls() const { return set().spotlightCallCount(); }
};

TEST_F(PitchTargets, EnteringHoldTimeLightsHandle0LeavingRemovesItWithOneCallAndAttackLevelLights1)
{
    EXPECT_EQ(lit(), -1);
    enter(page->pegHoldTime);
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(calls(), 1);
    leave(page->pegHoldTime);
    EXPECT_EQ(lit(), -1);
    EXPECT_EQ(calls(), 2) << "exactly one call with -1";
    enter(page->textPegAttackLevel);
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(calls(), 3);
}

TEST_F(PitchTargets, AnOpenPopupWinsOverTheFieldThePointerMovesOntoAndHandsOverWhenItCloses)
{
    enter(page->pegDecay1Time);
    opened(page->pegDecay1Time);
    EXPECT_EQ(lit(), 2);
    // The hover on the dial ends here, but its open pop-up goes on holding handle 2.
    leave(page->pegDecay1Time);
    enter(page->textPegReleaseLevel);
    EXPECT_EQ(lit(), 2) << "the pop-up stays open over the release-level field";
    // With no pop-up left, the field still under the pointer decides, so the marker moves from 2
    // straight to 4.
    closed(page->pegDecay1Time);
    EXPECT_EQ(lit(), 4);
    leave(page->textPegReleaseLevel);
    EXPECT_EQ(lit(), -1);
}

TEST_F(PitchTargets, ThePopupOpenedLastDecidesAndTheEarlierOneAgainWhenItCloses)
{
    // Open pop-ups behave as a stack: handle 1, then 3 on top of it, then 1 again once the later
    // one closes, and -1 when none is left.
    opened(page->pegAttackTime);
    opened(page->pegDecay2Level);
    EXPECT_EQ(lit(), 3);
    closed(page->pegDecay2Level);
    EXPECT_EQ(lit(), 1);
    closed(page->pegAttackTime);
    EXPECT_EQ(lit(), -1);
}

TEST_F(PitchTargets, ALeaveArrivingAfterTheNextEnterLeavesTheLaterTargetLit)
{
    // Two widgets are hovered at once here, handle 0 and then handle 1. The late leave has to drop
    // its own widget and not the newest one, or the marker would go out under the pointer.
    enter(page->textHoldTime);
    enter(page->pegAttackTime);
    EXPECT_EQ(lit(), 1);
    const int before = calls();
    leave(page->textHoldTime);
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(calls(), before);
}

TEST_F(PitchTargets, TimeAndLevelOfOneStageShareTheirHandleWithoutASecondCall)
{
    enter(page->pegReleaseTime);
    leave(page->pegReleaseTime);
    enter(page->textReleaseTime);
    // Handle 4 is already lit when the count is taken. Passing from the time field to the level
    // dial keeps the index at 4, so the graph must not be called again.
    const int before = calls();
    enter(page->pegReleaseLevel);
    leave(page->textReleaseTime);
    EXPECT_EQ(lit(), 4);
    EXPECT_EQ(calls(), before);
}

TEST_F(PitchTargets, UnregisteredWidgetsRepeatsAndUnmatchedEndsChangeNothing)
{
    // A send dial and a pop-up menu are not targets.
    enter(page->dialChorusSend);
    opened(page->dialReverbSend);
    enter(page->segment);
    EXPECT_EQ(lit(), -1);
    EXPECT_EQ(calls(), 0);
    // A leave or close without its counterpart.
    leave(page->pegHoldLevel);
    closed(page->pegHoldLevel);
    EXPECT_EQ(calls(), 0);
    // Repeats do not add the widget twice: one leave ends the hover.
    enter(page->pegDecay2Time);
    enter(page->pegDecay2Time);
    opened(page->pegDecay1Level);
    opened(page->pegDecay1Level);
    // One close ends the pop-up although it was opened twice. The marker then goes from 2 to the
    // hovered dial's 3.
    closed(page->pegDecay1Level);
    EXPECT_EQ(lit(), 3);
    leave(page->pegDecay2Time);
    EXPECT_EQ(lit(), -1);
    EXPECT_TRUE(set().hoveredTargets().isEmpty());
    EXPECT_TRUE(set().openTargetPopups().isEmpty());
}

TEST_F(PitchTargets, TwentyTargetsAreRegisteredByStage)
{
    const std::pair<QWidget*, int> expected[] = {
        {page->pegHoldTime, 0},        {page->textHoldTime, 0},    {page->pegHoldLevel, 0},
        {page->textPegHoldLevel, 0},   {page->pegAttackTime, 1},   {page->textPegAttackLevel, 1},
        {page->pegDecay1Level, 2},     {page->textDecay1Time, 2},  {page->pegDecay2Time, 3},
        {page->textPegDecay2Level, 3}, {page->pegReleaseLevel, 4}, {page->textReleaseTime, 4}};
    // Five handles with a time dial, a time field, a level dial and a level field each give 20.
    // The list above samples twelve of them, at least two per handle.
    EXPECT_EQ(set().handleTargets().size(), 20);
    for (const auto& [widget, index] : expected)
        EXPECT_EQ(set().handleIndex(widget), index) << widget->objectName().toStdString();
}

TEST_F(PitchTargets, ARealPressOpensTheKnobsPopupAndLightsItsHandle)
{
    page->show();
    const QPoint middle(15, 15);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(middle),
                      QPointF(page->pegDecay2Time->mapToGlobal(middle)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(page->pegDecay2Time, &press);
    ASSERT_TRUE(page->pegDecay2Time->isOpen());
    EXPECT_EQ(lit(), 3);
    // No enter was sent to the dial, so closing the pop-up leaves nothing to light.
    page->pegDecay2Time->popupAction(false);
    EXPECT_EQ(lit(), -1);
}

TEST_F(PitchTargets, ChangingTheVoiceTypeDoesNotTouchTheHighlight)
{
    enter(page->pegAttackLevel);
    page->setVoiceType(true);
    page->setVoiceType(false);
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(set().hoveredTargets().size(), 1);
}

class ScaleTargets : public testing::Test
{
protected:
    std::unique_ptr<ElementFilterScale> page = std::make_unique<ElementFilterScale>(nullptr);
    int lit() const { return page->scaleGraph->spotlight(); }
    int calls() const { return page->scaleTargets().spotlightCallCount(); }
};

TEST_F(ScaleTargets, TheThirdOffsetFieldLightsPoint2TheThirdBreakPointKeepsItAndLeavingClears)
{
    enter(page->textbreakPointLevel3);
    EXPECT_EQ(lit(), 2);
    // The hover on the dial begins before the one on the field ends, so the index never passes
    // through -1.
    enter(page->breakPoint3);
    leave(page->textbreakPointLevel3);
    EXPECT_EQ(lit(), 2);
    EXPECT_EQ(calls(), 1) << "no second call for the same point";
    leave(page->breakPoint3);
    EXPECT_EQ(lit(), -1);
    EXPECT_EQ(calls(), 2);
}

TEST_F(ScaleTargets, TheFirstOffsetsPopupHoldsPoint0UntilItClosesOverTheFourthBreakPoint)
{
    opened(page->breakPointLevel1);
    enter(page->textBreakPoint4);
    EXPECT_EQ(lit(), 0);
    closed(page->breakPointLevel1);
    EXPECT_EQ(lit(), 3);
}

TEST_F(ScaleTargets, SixteenTargetsFourPerPoint)
{
    const ElementTargetSet& set = page->scaleTargets();
    EXPECT_EQ(set.handleTargets().size(), 16);
    const std::pair<QWidget*, int> expected[] = {
        {page->breakPoint1, 0},          {page->textBreakPoint1, 0}, {page->breakPointLevel1, 0},
        {page->textbreakPointLevel1, 0}, {page->breakPoint2, 1},     {page->textbreakPointLevel2, 1},
        {page->breakPointLevel3, 2},     {page->textBreakPoint3, 2}, {page->breakPoint4, 3},
        {page->textbreakPointLevel4, 3}};
    for (const auto& [widget, index] : expected)
        EXPECT_EQ(set.handleIndex(widget), index) << widget->objectName().toStdString();
    EXPECT_EQ(set.graph(), page->scaleGraph);
}

TEST(ElementTargetSet, AReassignedIndexTakesEffectAtTheNextUpdate)
{
    // Declared before the set that points to it, so it is destroyed after the set.
    ElementFilterScale page(nullptr);
    ElementTargetSet set(&page, page.scaleGraph);
    set.appendHandleTarget(page.breakPoint2, 1, nullptr, nullptr);
    enter(page.breakPoint2);
    // The page's own filter does not know this set; the set follows the event as a page would hand it on.
    set.targetEvent(page.breakPoint2, QEvent::Enter);
    EXPECT_EQ(set.spotlightIndex(), 1);
    // The new index is stored, but handle 1 stays lit until updateTargetHandle() works the index
    // out again and gets 3.
    set.changeTargetHandle(page.breakPoint2, 3);
    EXPECT_EQ(set.spotlightIndex(), 1);
    set.updateTargetHandle();
    EXPECT_EQ(set.spotlightIndex(), 3);
    EXPECT_EQ(page.scaleGraph->spotlight(), 3);
    set.changeTargetHandle(page.textBreakPoint2, 0);
    EXPECT_EQ(set.handleIndex(page.textBreakPoint2), -1) << "an unregistered widget gets no index";
}

// No expectation follows the destruction. The test passes when neither reset() nor the event pass
// after it crashes.
TEST(ElementTargetSet, APageDestroyedWithAKnobsPopupOpenTakesNoSignalFromIt)
{
    auto page = std::make_unique<ElementOscillatorPitch>(nullptr);
    page->show();
    const QPoint middle(15, 15);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(middle),
                      QPointF(page->pegHoldLevel->mapToGlobal(middle)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(page->pegHoldLevel, &press);
    ASSERT_TRUE(page->pegHoldLevel->isOpen());
    enter(page->textPegHoldLevel);
    // The dials close their pop-ups as they are hidden and destroyed, after the page's own part is gone.
    page.reset();
    QCoreApplication::processEvents();
}

} // namespace element_targets_test
