/*
 * Tests the canvas, bitmap and event wrappers against recording back ends. Each canvas call adds
 * the wrapper's origin to its coordinates and passes on to a back end that logs it as text, so the
 * tests compare the exact calls and their order. The event wrapper goes both ways, subtracting its
 * origin from global points it reads and adding it to local points it sends. Scoped guards save an
 * origin and put it back when they end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JCanvas.h"
#include "effectframework/JEvent.h"

namespace canvas_event_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;

// The order of the members matters: the back end writes to the log and the canvas points at the
// back end. Members are destroyed in reverse, so the canvas goes first.
class Canvas : public testing::Test
{
protected:
    std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
    RecordingCanvasImp screen{log, "screen", 300, 200};
    JOnscreenCanvas canvas{&screen};
};

TEST_F(Canvas, MovesRectanglesAndPointsByTheOriginBeforeTheBackEnd)
{
    canvas.SetOrigin(JPoint{10, 20});
    canvas.FillRect(JRect{0, 0, 5, 5});
    canvas.FrameRect(JRect{1, 1, 2, 2});
    canvas.SetClipRect(JRect{0, 0, 3, 4});
    canvas.MoveTo(3, 4);
    canvas.LineTo(JPoint{5, 6});
    // The two alignment flags combine to 18 and reach the back end unchanged, while the rectangle
    // is moved like the others.
    canvas.DrawText("a", JRect{0, 0, 10, 10}, kKVP_TextAlignHCenter | kKVP_TextAlignVCenter);
    EXPECT_THAT(log->calls, ElementsAre("screen.FillRect 10 20 15 25", "screen.FrameRect 11 21 12 22",
                                        "screen.SetClipRect 10 20 13 24", "screen.MoveTo 13 24",
                                        "screen.LineTo 15 26", "screen.DrawText 'a' 10 20 20 30 flags 18"));
}

TEST_F(Canvas, PolygonsReachTheBackEndMovedAndLeaveTheCallersPointsAsTheyWere)
{
    canvas.SetOrigin(JPoint{10, 20});
    JPoint points[3] = {{0, 0}, {5, 0}, {0, 5}};
    canvas.FramePoly(points, 3);
    // A polygon of no points is still passed on, with count 0 and no coordinates in the log.
    canvas.FillPoly(points, 0);
    EXPECT_THAT(log->calls, ElementsAre("screen.FramePoly 3 10 20 15 20 10 25", "screen.FillPoly 0"));
    // The back end received (15, 20) for this point; the caller's array must still hold the
    // unmoved one.
    EXPECT_EQ(points[1], (JPoint{5, 0}));
    EXPECT_EQ(points[2], (JPoint{0, 5}));
}

TEST_F(Canvas, DrawCanvasCopiesUnlessTheSourceKeysOutItsTransparentColour)
{
    JOffscreenCanvas source(&canvas, JRect{0, 0, 10, 10});
    canvas.DrawCanvas(&source, JRect{0, 0, 10, 10}, JPoint{0, 0});
    // Setting the colour also switches the transparent mode on, and that mode is what makes the
    // second DrawCanvas choose the keyed call.
    source.SetTransparentColor(JColor{1, 2, 3});
    EXPECT_TRUE(source.GetTransparentMode());
    canvas.DrawCanvas(&source, JRect{0, 0, 10, 10}, JPoint{0, 0});
    // The log also holds the creation of the offscreen surface, so only the two drawing calls are
    // compared.
    EXPECT_THAT(log->Only({"DrawCanvasCopy", "DrawCanvasTransparent"}),
                ElementsAre("screen.DrawCanvasCopy off1 0 0 10 10 from 0 0",
                            "screen.DrawCanvasTransparent off1 0 0 10 10 from 0 0 key 1 2 3"));
}

TEST_F(Canvas, OffscreenCanvasAsksForASurfaceOfTheRectanglesSizeAndDrawsBackIntoIt)
{
    // The surface is 130 - 30 = 100 wide and 90 - 40 = 50 high, starting at 0, 0. The origin (-30,
    // -40) maps the rectangle's own corner to that start, so callers keep drawing in the
    // coordinates of the target.
    JOffscreenCanvas buffer(&canvas, JRect{30, 40, 130, 90});
    EXPECT_THAT(log->calls, ElementsAre("screen.CreateOffscreen off1 0 0 100 50"));
    JPoint origin;
    buffer.GetOrigin(origin);
    EXPECT_EQ(origin, (JPoint{-30, -40}));
    EXPECT_TRUE(buffer.IsOffscreen());
    EXPECT_FALSE(canvas.IsOffscreen());

    log->Clear();
    buffer.FillRect(JRect{30, 40, 31, 41});
    // The source point is moved by the origin of the source canvas: (30, 40) becomes (0, 0). The
    // destination uses the origin of the target, which is still zero here.
    canvas.DrawCanvas(&buffer, JRect{30, 40, 130, 90}, JPoint{30, 40});
    EXPECT_THAT(log->calls,
                ElementsAre("off1.FillRect 0 0 1 1", "screen.DrawCanvasCopy off1 30 40 130 90 from 0 0"));
}

TEST_F(Canvas, BitmapPositionPassesUnchangedWhileTheDestinationMoves)
{
    JBitmap bitmap(new RecordingBitmapImp(12, 22, 682));
    canvas.SetOrigin(JPoint{10, 20});
    // The position picks a part of the image, so the canvas origin must not be added to it: (0,
    // 110) arrives as given, while the destination moves to 10, 20, 32, 42.
    canvas.DrawBitmapCopy(&bitmap, JRect{0, 0, 22, 22}, JPoint{0, 110});
    bitmap.SetTransparentColor(JColor{255, 0, 255});
    canvas.DrawBitmap(&bitmap, JRect{0, 0, 22, 22}, JPoint{0, 0});
    canvas.DrawBitmapAlphablend(&bitmap, JRect{0, 0, 1, 1}, JPoint{3, 4}, 128);
    EXPECT_THAT(log->calls, ElementsAre("screen.DrawBitmapCopy #12 10 20 32 42 from 0 110",
                                        "screen.DrawBitmapTransparent #12 10 20 32 42 from 0 0 key 255 0 255",
                                        "screen.DrawBitmapAlphablend #12 10 20 11 21 from 3 4 level 128"));
    EXPECT_EQ(bitmap.GetResourceID(), 12);
    EXPECT_EQ(bitmap.GetHeight(), 682);
}

TEST_F(Canvas, ABitmapWithoutImageDrawsNothing)
{
    // A bitmap without a back end is valid: drawing it logs no call, and its getters answer -1 for
    // the identifier and 0 for the width.
    JBitmap missing(nullptr);
    canvas.DrawBitmap(&missing, JRect{0, 0, 5, 5}, JPoint{0, 0});
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(missing.GetResourceID(), -1);
    EXPECT_EQ(missing.GetWidth(), 0);
}

TEST_F(Canvas, StateGuardRestoresTheOriginAndPairsBeginWithEnd)
{
    canvas.SetOrigin(JPoint{1, 2});
    {
        // A guard calls Begin when constructed and End when destroyed, and restores the origin it
        // found at construction. The inner one therefore returns to (5, 5), however often the
        // origin changed within it, and the outer one to (1, 2).
        JCanvasStateSt outer(&canvas);
        canvas.SetOrigin(JPoint{5, 5});
        {
            JCanvasStateSt inner(&canvas);
            canvas.SetOrigin(JPoint{7, 7});
            canvas.SetOrigin(JPoint{9, 9});
        }
        JPoint o;
        canvas.GetOrigin(o);
        EXPECT_EQ(o, (JPoint{5, 5}));
    }
    JPoint o;
    canvas.GetOrigin(o);
    EXPECT_EQ(o, (JPoint{1, 2}));
    EXPECT_THAT(log->calls, ElementsAre("screen.Begin", "screen.Begin", "screen.End", "screen.End"));
}

class Event : public testing::Test
{
protected:
    // Declared before the back end that reads it, and the back end before the event that points at
    // it. Later changes to the clock show through both.
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

TEST_F(Event, LocalPointsAreGlobalMinusTheOrigin)
{
    event.SetOrigin(JPoint{100, 50});
    imp.mouse = JPoint{130, 70};
    JPoint p;
    event.GetMouseLocation(p);
    EXPECT_EQ(p, (JPoint{30, 20}));
    // Setting goes the other way: (30, 20) + (100, 50) = (130, 70) reaches the back end.
    event.SetCursorPos(JPoint{30, 20});
    EXPECT_EQ(imp.cursor, (JPoint{130, 70}));
    event.GetCursorPos(p);
    EXPECT_EQ(p, (JPoint{30, 20}));
    JRect r{0, 0, 1, 1};
    // Both corners move by the origin, so the rectangle keeps its size.
    event.ConvertLocalToGlobalRect(r);
    EXPECT_EQ(r, (JRect{100, 50, 101, 51}));
}

TEST_F(Event, DoubleClickTimeFallsBackToTheBackEnd)
{
    EXPECT_EQ(event.GetDoubleClickTime(), 200u);
    event.SetDoubleClickTime(350);
    EXPECT_EQ(event.GetDoubleClickTime(), 350u);
    // Zero is not a time of its own but removes the override, so the back end's 200 returns.
    event.SetDoubleClickTime(0);
    EXPECT_EQ(event.GetDoubleClickTime(), 200u);
}

TEST_F(Event, CursorZeroResetsThroughInitCursor)
{
    // Cursor 0 is sent as InitCursor, other numbers as SetCursor with the number.
    event.SetCursor(0);
    event.SetCursor(3);
    event.HideCursor();
    event.ShowCursor();
    EXPECT_THAT(imp.cursorCalls, ElementsAre("InitCursor", "SetCursor 3", "HideCursor", "ShowCursor"));
}

TEST_F(Event, TimeButtonsAndModifiersComeFromTheBackEnd)
{
    clock.now = 1234;
    imp.buttons = kKVP_ButtonPrimary;
    imp.modifiers = kKVP_ModifierShift | kKVP_ModifierMeta;
    EXPECT_EQ(event.GetTime(), 1234u);
    // The expected numbers fix the values of the flags: the primary button is 1, and shift with
    // meta is 9.
    EXPECT_EQ(event.GetMouseButtons(), 1);
    EXPECT_EQ(event.GetModifiers(), 9);
}

TEST_F(Event, StateGuardRestoresTheOrigin)
{
    event.SetOrigin(JPoint{3, 4});
    {
        JEventStateSt state(&event);
        event.SetOrigin(JPoint{10, 10});
        event.SetOrigin(JPoint{20, 20});
    }
    JPoint o;
    event.GetOrigin(o);
    EXPECT_EQ(o, (JPoint{3, 4}));
}

} // namespace canvas_event_test
