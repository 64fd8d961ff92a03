/*
 * Checks the replaceable timer, pointer and modifier services that widgets reach through global
 * accessor functions. The first two tests hold a FakeSeams on the stack, which swaps what the
 * accessors return until it leaves scope, so fake time moves only through advance(). The last two
 * use the desktop implementations and therefore need a QCoreApplication to exist; the timer test
 * pumps its events through runUntil instead of blocking.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "WidgetBench.h"
#include "widgets/WidgetSeams.h"

namespace seams_test
{

// Runs the event loop until the condition holds or 5 s have passed.
bool runUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without
    // processing events.
    while (!condition() && clock.elapsed() < 5000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Asking again turns a timeout into false, yet still accepts a condition met in the last
    // round.
    return condition();
}

TEST(Seams, TheFakesStandInForTheirScopeAndTheDefaultsComeBack)
{
    // Only the addresses are kept: the same three objects must be back once the inner scope has
    // ended.
    NS_Widgets::ITimerSource* desktopTimers = &NS_Widgets::timerSource();
    NS_Widgets::IPointerControl* desktopPointer = &NS_Widgets::pointerControl();
    NS_Widgets::IModifierSource* desktopModifiers = &NS_Widgets::modifierSource();
    {
        widget_bench::FakeSeams seams;
        EXPECT_EQ(&NS_Widgets::timerSource(), &seams.timers);
        EXPECT_EQ(&NS_Widgets::pointerControl(), &seams.pointer);
        seams.modifiers.held = Qt::ShiftModifier;
        EXPECT_EQ(NS_Widgets::modifierSource().modifiers(), Qt::ShiftModifier);
        NS_Widgets::pointerControl().warp(nullptr, QPoint(30, 40));
        NS_Widgets::pointerControl().setHidden(nullptr, true);
        EXPECT_EQ(seams.pointer.warps, (std::vector<QPoint>{QPoint(30, 40)}));
        EXPECT_EQ(NS_Widgets::pointerControl().position(), QPoint(30, 40));
        EXPECT_TRUE(seams.pointer.hidden);
    }
    EXPECT_EQ(&NS_Widgets::timerSource(), desktopTimers);
    EXPECT_EQ(&NS_Widgets::pointerControl(), desktopPointer);
    EXPECT_EQ(&NS_Widgets::modifierSource(), desktopModifiers);
}

TEST(Seams, AFakeTimerFiresOnceWhenItsTimeHasComeAndNotWhenStopped)
{
    widget_bench::FakeSeams seams;
    QObject owner;
    NS_Widgets::CWidgetTimer* first = NS_Widgets::timerSource().create(&owner);
    NS_Widgets::CWidgetTimer* second = NS_Widgets::timerSource().create(&owner);
    std::vector<int> fired;
    QObject::connect(first, &NS_Widgets::CWidgetTimer::timeout, [&] { fired.push_back(1); });
    QObject::connect(second, &NS_Widgets::CWidgetTimer::timeout, [&] { fired.push_back(2); });
    first->start(50);
    second->start(20);
    // 19 is one short of the second timer's 20. The next step reaches 59, past both, and the
    // timeouts must arrive by due time (20, then 50), not in order of creation.
    seams.timers.advance(19);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(seams.timers.pending(), 2);
    seams.timers.advance(40);
    EXPECT_EQ(fired, (std::vector<int>{2, 1}));
    first->start(10);
    first->stop();
    seams.timers.advance(100);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(seams.timers.pending(), 0);
}

TEST(Seams, TheDesktopTimerFiresOnceOnTheEventLoop)
{
    QObject owner;
    NS_Widgets::CWidgetTimer* timer = NS_Widgets::timerSource().create(&owner);
    EXPECT_EQ(timer->parent(), &owner);
    int fired = 0;
    QObject::connect(timer, &NS_Widgets::CWidgetTimer::timeout, [&fired] { ++fired; });
    timer->start(1);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(runUntil([&fired] { return fired > 0; }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(fired, 1);

    timer->start(1);
    timer->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
}

TEST(Seams, TheDesktopPointerHidesTheCursorOverAWidgetAndShowsItAgain)
{
    QWidget page;
    QWidget widget(&page);
    NS_Widgets::pointerControl().setHidden(&widget, true);
    EXPECT_EQ(widget.cursor().shape(), Qt::BlankCursor);
    NS_Widgets::pointerControl().setHidden(&widget, false);
    // Showing the cursor must remove the widget's own cursor rather than set an arrow. With
    // WA_SetCursor clear the widget inherits from its page again.
    EXPECT_FALSE(widget.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

} // namespace seams_test
