/*
 * Checks the Qt back ends for canvas, bitmap and event by drawing on small surfaces and reading
 * pixels back. Most canvas tests fill the surface with one colour, draw, and compare the bounding
 * box of all changed pixels with an expected rectangle, which catches both missing and stray
 * drawing. Bitmaps are made in memory, saved as files and loaded through the class under test. The
 * event tests compare snapshots, bit values and cursor handling with fixed numbers. Pixmaps and
 * widgets are used throughout, so a QApplication must exist before the tests run.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "effectframeworkqt/JR7QBackEnds.h"

namespace back_end_test
{

// qRgb sets alpha to 255, so these compare directly with the pixels of an opaque image.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

QRgb Pixel(const JR7QCanvasImp& canvas, int x, int y)
{
    return canvas.Pixmap().toImage().pixel(x, y);
}

// Paints the whole surface in one colour.
void Fill(JR7QCanvasImp& canvas, const JColor& c)
{
    // The colour has to be set after BeginDrawing, because a new painter starts black. The painter
    // is closed again at the end, so a test that calls this starts with none open.
    canvas.BeginDrawing();
    canvas.ResetClip();
    canvas.SetColor(c);
    canvas.FillRect(JRect{0, 0, canvas.Pixmap().width(), canvas.Pixmap().height()});
    canvas.EndDrawing();
}

// The smallest rectangle (right and bottom outside) that holds every pixel differing from the background.
QRect Ink(const JR7QCanvasImp& canvas, QRgb background)
{
    const QImage image = canvas.Pixmap().toImage();
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. If nothing
    // differs it stays null, so isEmpty() is the test for an untouched surface.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Image files made by the test: each is written once into a temporary folder and loaded by path.
class Images
{
public:
    QString Save(const QString& name, const QImage& image)
    {
        const QString path = dir.filePath(name);
        // PNG is lossless, so the exact colour comparisons below still hold after loading.
        image.save(path, "PNG");
        return path;
    }

private:
    // Deletes the folder and its files when the object goes, so an Images object has to live until
    // its bitmaps are loaded.
    QTemporaryDir dir;
};

// A strip of `frames` frames of w x h, frame k in the solid colour (k * 10, 255 - k * 10, 50).
QImage Strip(int w, int h, int frames)
{
    // Frames are stacked downwards, frame k starting at row k * h. Keep to 26 frames at most:
    // frame 25 is (250, 5, 50), while the next would need a red of 260.
    QImage image(w, h * frames, QImage::Format_RGB32);
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, k * h + y, qRgb(k * 10, 255 - k * 10, 50));
    return image;
}

TEST(QtCanvas, FillRectChangesOnlyThePixelsInsideTheClipRectangle)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 40, 40});
    Fill(canvas, kKVP_WhiteColor);
    canvas.BeginDrawing();
    canvas.SetClipRect(JRect{10, 10, 20, 20});
    canvas.SetColor(JColor{255, 0, 0});
    // Larger than the canvas on purpose, so that only the clip can be what limits the result.
    canvas.FillRect(JRect{0, 0, 100, 100});
    canvas.EndDrawing();

    // The clip ends before 20, so 10 .. 19 is painted: 10 pixels each way, with (19, 19) as the
    // last one.
    EXPECT_EQ(Ink(canvas, kWhite), QRect(10, 10, 10, 10));
    EXPECT_EQ(Pixel(canvas, 10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(canvas, 19, 19), qRgb(255, 0, 0));
}

TEST(QtCanvas, FillRectCoversRightAndBottomExclusive)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 20, 20});
    Fill(canvas, kKVP_WhiteColor);
    canvas.BeginDrawing();
    canvas.SetColor(JColor{0, 0, 255});
    canvas.FillRect(JRect{2, 3, 7, 9});
    canvas.ResetClip();
    canvas.EndDrawing();
    // Width 7 - 2 = 5 and height 9 - 3 = 6; counting the edges in would give 6 x 7.
    EXPECT_EQ(Ink(canvas, kWhite), QRect(2, 3, 5, 6));
}

TEST(QtCanvas, DrawingWithTheStateOfANewPainterAfterEachBegin)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 20, 20});
    Fill(canvas, kKVP_WhiteColor);
    canvas.BeginDrawing();
    // This red belongs to the painter closed on the next line and must not carry over to the
    // second one, which sets no colour.
    canvas.SetColor(JColor{255, 0, 0});
    canvas.EndDrawing();
    canvas.BeginDrawing();
    canvas.FillRect(JRect{0, 0, 4, 4});
    canvas.EndDrawing();
    EXPECT_EQ(Pixel(canvas, 1, 1), kBlack) << "a new painter starts black";
}

TEST(QtCanvas, LinesRectanglesAndTextNeedAnOpenPainter)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 30, 30});
    Fill(canvas, kKVP_WhiteColor);
    // Fill has closed its painter, so these calls have nothing to draw with: they must neither
    // leave a mark nor open a painter themselves.
    canvas.FillRect(JRect{0, 0, 30, 30});
    canvas.MoveTo(JPoint{0, 0});
    canvas.LineTo(JPoint{29, 0});
    canvas.DrawText("88", JRect{0, 0, 30, 30}, 0);
    EXPECT_TRUE(Ink(canvas, kWhite).isEmpty());
    EXPECT_FALSE(canvas.IsDrawing());
}

TEST(QtCanvas, LineToDrawsFromThePenAndMovesIt)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 30, 30});
    Fill(canvas, kKVP_WhiteColor);
    canvas.BeginDrawing();
    canvas.MoveTo(JPoint{2, 5});
    // The second LineTo must start at (12, 5). Had the pen stayed at (2, 5), the line to (12, 15)
    // would be a diagonal through (7, 10), the pixel expected to be white below.
    canvas.LineTo(JPoint{12, 5});
    canvas.LineTo(JPoint{12, 15});
    canvas.EndDrawing();
    EXPECT_EQ(Pixel(canvas, 2, 5), kBlack);
    EXPECT_EQ(Pixel(canvas, 7, 5), kBlack);
    EXPECT_EQ(Pixel(canvas, 12, 10), kBlack);
    EXPECT_EQ(Pixel(canvas, 7, 10), kWhite);
}

// One alignment case. The position is tested by a predicate with some play, since the exact glyph
// pixels depend on the font that Qt finds.
struct AlignRow
{
    const char* name;
    long flags;
    // Where the ink must lie in the 60 x 40 rectangle at (10, 10): a predicate over its bounding box.
    bool (*where)(const QRect& ink);
};

class QtText : public testing::TestWithParam<AlignRow>
{
};

TEST_P(QtText, FlagsPlaceTheTextInItsRectangle)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 80, 60});
    // White text on black, so any smoothed edge pixel that is not fully black counts as ink.
    Fill(canvas, kKVP_BlackColor);
    canvas.BeginDrawing();
    canvas.SetColor(kKVP_WhiteColor);
    canvas.DrawText("0000", JRect{10, 10, 70, 50}, GetParam().flags);
    canvas.EndDrawing();
    const QRect ink = Ink(canvas, kBlack);
    ASSERT_FALSE(ink.isEmpty()) << "the 7-pixel font draws";
    EXPECT_TRUE(GetParam().where(ink))
        << "ink at " << ink.x() << ", " << ink.y() << " size " << ink.width() << " x " << ink.height();
    EXPECT_LE(ink.height(), 10) << "a 7-pixel font";
}

bool Centred(const QRect& ink)
{
    // The rectangle runs from (10, 10) to (70, 50), so its centre is (40, 30); two pixels either
    // way are allowed.
    const int cx = ink.x() + ink.width() / 2;
    const int cy = ink.y() + ink.height() / 2;
    return cx >= 38 && cx <= 42 && cy >= 28 && cy <= 32;
}

bool BottomRight(const QRect& ink)
{
    // QRect::right() and bottom() name the last pixel inside, so 69 and 49 are the furthest a text
    // may reach in a rectangle that ends at 70 and 50.
    return ink.right() >= 64 && ink.right() <= 69 && ink.bottom() >= 45 && ink.bottom() <= 49;
}

bool TopLeft(const QRect& ink)
{
    // The top has more play than the left, as a font leaves some space above its digits.
    return ink.left() >= 10 && ink.left() <= 12 && ink.top() >= 10 && ink.top() <= 14;
}

// Flags of 0 and flags made only of higher bits must both end at the top left. The names become
// part of the test names, so they may hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Flags, QtText,
                         testing::Values(AlignRow{"CentredBothWays", 2 | 16, Centred},
                                         AlignRow{"BottomRight", 4 | 32, BottomRight},
                                         AlignRow{"NoFlagsTopLeft", 0, TopLeft},
                                         AlignRow{"HigherBitsIgnored", 64 | 128, TopLeft}),
                         [](const testing::TestParamInfo<AlignRow>& info) { return info.param.name; });

TEST(QtText, AlignmentTable)
{
    // The bits 1, 2 and 4 stand for left, centre and right, and 8, 16 and 32 for top, middle and
    // bottom; 64 maps to nothing.
    EXPECT_EQ(KVP_QtAlignment(1 | 8), int(Qt::AlignLeft | Qt::AlignTop));
    EXPECT_EQ(KVP_QtAlignment(2 | 16), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(KVP_QtAlignment(4 | 32), int(Qt::AlignRight | Qt::AlignBottom));
    EXPECT_EQ(KVP_QtAlignment(64), 0);
}

TEST(QtCanvas, TextMeasuresAnswerZero)
{
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 10, 10});
    canvas.BeginDrawing();
    canvas.SetFont(3, 12);
    // The answer is 0 even with an open painter and a font set, so callers cannot lay out text by
    // these measures.
    EXPECT_EQ(canvas.GetTextWidth("a long text"), 0);
    EXPECT_EQ(canvas.GetFontHeight(), 0);
    canvas.EndDrawing();
}

TEST(QtBitmap, LoadsAnImageAndAnswersItsSize)
{
    Images images;
    JR7QBitmapImp bitmap(12, images.Save("strip.png", Strip(31, 22, 5)));
    EXPECT_EQ(bitmap.GetResourceID(), 12);
    EXPECT_EQ(bitmap.GetWidth(), 31);
    // The height is that of the whole strip, 5 frames of 22, and not of one frame.
    EXPECT_EQ(bitmap.GetHeight(), 110);
}

TEST(QtBitmap, AMissingImageIsEmptyAndDrawsNothing)
{
    // A path that cannot be loaded has to give an empty bitmap that can still be drawn: size 0,
    // and no pixel changed by either kind of copy.
    JR7QBitmapImp missing(7, QStringLiteral(":/img/no_such_image.png"));
    EXPECT_EQ(missing.GetWidth(), 0);
    EXPECT_EQ(missing.GetHeight(), 0);
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 20, 20});
    Fill(canvas, kKVP_WhiteColor);
    canvas.DrawBitmapCopy(&missing, JRect{0, 0, 20, 20}, JPoint{0, 0});
    canvas.DrawBitmapTransparent(&missing, JRect{0, 0, 20, 20}, JPoint{0, 0}, kKVP_MagentaColor);
    EXPECT_TRUE(Ink(canvas, kWhite).isEmpty());
}

TEST(QtBitmap, CopiesOneFrameOfAStripWithoutScaling)
{
    Images images;
    JR7QBitmapImp strip(1, images.Save("strip.png", Strip(10, 8, 4)));
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 30, 30});
    Fill(canvas, kKVP_WhiteColor);
    // The point is the offset into the image. Row 2 * 8 = 16 is where frame 2 begins, and its
    // colour is (20, 255 - 20, 50).
    canvas.DrawBitmapCopy(&strip, JRect{5, 5, 15, 13}, JPoint{0, 2 * 8});
    EXPECT_EQ(Ink(canvas, kWhite), QRect(5, 5, 10, 8));
    EXPECT_EQ(Pixel(canvas, 5, 5), qRgb(20, 235, 50));
    EXPECT_EQ(Pixel(canvas, 14, 12), qRgb(20, 235, 50));
}

TEST(QtBitmap, AnAreaBeyondTheImageCopiesOnlyWhatExists)
{
    Images images;
    JR7QBitmapImp strip(1, images.Save("strip.png", Strip(10, 8, 1)));
    JR7QOnscreenCanvasImp canvas(JRect{0, 0, 30, 30});
    Fill(canvas, kKVP_WhiteColor);
    canvas.DrawBitmapCopy(&strip, JRect{0, 0, 20, 20}, JPoint{6, 4});
    // From (6, 4) a 10 x 8 image has only 4 x 4 pixels left. They land unscaled at the target's
    // corner, and the rest of the 20 x 20 area stays white.
    EXPECT_EQ(Ink(canvas, kWhite), QRect(0, 0, 4, 4));
}

TEST(QtBitmap, TransparentAndAlphaBlendCopiesGiveThePixelsOfTheCopy)
{
    Images images;
    // Magenta stays magenta; the transparent half of the image shows the canvas under it.
    QImage art(8, 8, QImage::Format_ARGB32);
    // Opaque magenta everywhere, then the columns 4 .. 7 are made fully transparent.
    art.fill(qRgba(255, 0, 255, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            art.setPixel(x, y, qRgba(0, 0, 0, 0));
    JR7QBitmapImp bitmap(3, images.Save("alpha.png", art));

    // Runs each kind of copy on a fresh canvas with the same green ground, so the resulting images
    // can be compared as a whole.
    auto draw = [&](auto operation)
    {
        auto canvas = std::make_unique<JR7QOnscreenCanvasImp>(JRect{0, 0, 12, 12});
        Fill(*canvas, JColor{0, 128, 0});
        operation(*canvas);
        return canvas->Pixmap().toImage();
    };
    const QImage copy = draw([&](JR7QCanvasImp& c) { c.DrawBitmapCopy(&bitmap, JRect{2, 2, 10, 10}, {}); });
    const QImage transparent = draw(
        [&](JR7QCanvasImp& c) {
            c.DrawBitmapTransparent(&bitmap, JRect{2, 2, 10, 10}, {}, JColor{1, 2, 3});
        });
    const QImage blend = draw(
        [&](JR7QCanvasImp& c) {
            // The low alpha value must not fade the picture: the result has to equal the plain
            // copy.
            c.DrawBitmapAlphablend(&bitmap, JRect{2, 2, 10, 10}, {}, 9);
        });
    EXPECT_EQ(transparent, copy);
    EXPECT_EQ(blend, copy);
    // The image is drawn at (2, 2), so canvas pixel (3, 3) is image pixel (1, 1), magenta, and (8,
    // 3) is (6, 1), transparent, where the green shows through.
    EXPECT_EQ(copy.pixel(3, 3), qRgb(255, 0, 255));
    EXPECT_EQ(copy.pixel(8, 3), qRgb(0, 128, 0));
}

TEST(QtCanvas, CanvasCopyLeavesTheTargetPainterAsItFoundIt)
{
    JR7QOnscreenCanvasImp screen(JRect{0, 0, 40, 40});
    Fill(screen, kKVP_WhiteColor);
    // The new canvas is handed over to the caller, so the test keeps it in a unique_ptr.
    std::unique_ptr<JCanvasImp> off(screen.CreateOffscreenCanvasImp(JRect{0, 0, 10, 10}));
    auto* source = dynamic_cast<JR7QCanvasImp*>(off.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Pixmap().size(), QSize(10, 10));
    Fill(*source, JColor{0, 0, 255});

    // Called with no painter open: the copy has to be made all the same, and no painter may stay
    // open afterwards. The calls further down check the opposite case, where an open painter must
    // stay open.
    screen.DrawCanvasCopy(source, JRect{0, 0, 10, 10}, JPoint{0, 0});
    EXPECT_FALSE(screen.IsDrawing());
    EXPECT_EQ(Pixel(screen, 9, 9), qRgb(0, 0, 255));

    screen.BeginDrawing();
    screen.DrawCanvasTransparent(source, JRect{20, 20, 30, 30}, JPoint{0, 0}, kKVP_MagentaColor);
    EXPECT_TRUE(screen.IsDrawing());
    screen.DrawCanvasAlphablend(source, JRect{30, 0, 40, 10}, JPoint{5, 5}, 0);
    screen.EndDrawing();
    EXPECT_EQ(Pixel(screen, 25, 25), qRgb(0, 0, 255));
    // The box joins three patches: columns 0 .. 9, columns 20 .. 29 down to row 29, and columns 30
    // .. 34. That gives 35 x 30; a full 10 x 10 third copy would make it 40 wide.
    EXPECT_EQ(Ink(screen, kWhite), QRect(0, 0, 35, 30)) << "only the 5 x 5 pixels the source has from (5, 5)";
}

TEST(QtCanvas, AnOffscreenCanvasOfTheFrameworkDrawsAtItsOwnCoordinates)
{
    JR7QOnscreenCanvasImp screen(JRect{0, 0, 60, 60});
    Fill(screen, kKVP_WhiteColor);
    JOnscreenCanvas onscreen(&screen);
    {
        // The offscreen canvas stands for this part of the panel, and drawing on it uses panel
        // coordinates, not ones that start at 0. The block ends its life before the on-screen
        // canvas it was made from.
        JOffscreenCanvas off(&onscreen, JRect{30, 40, 50, 50});
        off.BeginDrawing();
        off.SetColor(JColor{255, 0, 0});
        off.FillRect(JRect{30, 40, 50, 50});
        off.EndDrawing();
        onscreen.DrawCanvas(&off, JRect{30, 40, 50, 50}, JPoint{30, 40});
    }
    // If the offset were left out or applied twice, the red would miss its place or be cut off; it
    // must be exactly 50 - 30 by 50 - 40 pixels.
    EXPECT_EQ(Ink(screen, kWhite), QRect(30, 40, 20, 10));
}

TEST(QtEvent, AnswersItsSnapshotAndAFixedDoubleClickTime)
{
    QWidget widget;
    QElapsedTimer clock;
    clock.start();
    // Buttons 1 and 4 together must read back as 5, next to modifier bit 2.
    JR7QEventImp imp(&widget, clock, JPoint{12, 34}, 1 | 4, 2);
    JPoint p;
    imp.GetMouseLocation(p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    EXPECT_EQ(imp.GetMouseButtons(), 5);
    EXPECT_EQ(imp.GetModifiers(), 2);
    EXPECT_EQ(imp.GetDoubleClickTime(), 200u);
    // A loose bound: it only shows that the time counts from the start of the given clock and not
    // from some system epoch.
    EXPECT_LT(imp.GetTime(), 60000u);
}

TEST(QtEvent, QtButtonsAndModifiersBecomeTheFrameworkBits)
{
    EXPECT_EQ(JR7QEventImp::ButtonsFromQt(Qt::LeftButton), 1);
    EXPECT_EQ(JR7QEventImp::ButtonsFromQt(Qt::MiddleButton), 2);
    EXPECT_EQ(JR7QEventImp::ButtonsFromQt(Qt::RightButton), 4);
    EXPECT_EQ(JR7QEventImp::ButtonsFromQt(Qt::LeftButton | Qt::RightButton), 5);
    EXPECT_EQ(JR7QEventImp::ModifiersFromQt(Qt::ShiftModifier), 1);
    EXPECT_EQ(JR7QEventImp::ModifiersFromQt(Qt::ControlModifier), 2);
    EXPECT_EQ(JR7QEventImp::ModifiersFromQt(Qt::AltModifier), 4);
    EXPECT_EQ(JR7QEventImp::ModifiersFromQt(Qt::MetaModifier), 8);
    // The keypad flag has no framework bit and must vanish without disturbing the Shift bit beside
    // it.
    EXPECT_EQ(JR7QEventImp::ModifiersFromQt(Qt::KeypadModifier | Qt::ShiftModifier), 1);
}

TEST(QtEvent, HidingAndShowingTheCursorLeavesTheWidgetWithoutACursorOfItsOwn)
{
    QWidget window;
    QWidget widget(&window);
    QElapsedTimer clock;
    JR7QEventImp imp(&widget, clock, JPoint{}, 0, 0);
    imp.HideCursor();
    EXPECT_EQ(widget.cursor().shape(), Qt::BlankCursor);
    imp.ShowCursor();
    // Showing must remove the widget's own cursor and not set an arrow, so that the child takes
    // over its parent's cursor again.
    EXPECT_FALSE(widget.testAttribute(Qt::WA_SetCursor));
    // Qt leaves elapsed() undefined for a timer that was never started, so the 0 expected here
    // cannot rest on it.
    EXPECT_EQ(imp.GetTime(), 0u) << "a clock not started reads 0";
}

TEST(QtEvent, TheCursorPositionIsInWidgetCoordinates)
{
    QWidget window;
    // Placed away from the screen's origin, so that global and widget coordinates differ and a
    // mix-up between them shows. The platform must allow a program to move the pointer.
    window.setGeometry(40, 30, 200, 100);
    window.show();
    QElapsedTimer clock;
    JR7QEventImp imp(&window, clock, JPoint{}, 0, 0);
    imp.SetCursorPos(JPoint{12, 7});
    EXPECT_EQ(QCursor::pos(), window.mapToGlobal(QPoint(12, 7)));
    JPoint p;
    imp.GetCursorPos(p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 7);
}

} // namespace back_end_test
