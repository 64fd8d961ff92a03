/*
 * Checks a scroll bar whose style derives the layout from its pictures and draws the parts with
 * them. The fixture builds the bar and polishes it after the pictures are set, since that is when
 * they reach the style. Geometry and hit tests ask the style directly with an option filled from
 * the bar's current values, while drawing is checked on a rendered picture. Each picture has a
 * colour of its own, so a single pixel tells which one was drawn there.
 */
#include <QApplication>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include "WidgetBench.h"
#include "widgets/ScrollBar.h"

namespace scroll_bar_test
{

using widget_bench::pixel;

const QColor kUpReleased(200, 30, 30);
const QColor kUpHeld(230, 120, 120);
const QColor kDownReleased(30, 30, 200);
const QColor kDownHeld(120, 120, 230);
const QColor kUpper(250, 200, 0);
const QColor kLower(0, 200, 250);
const QColor kCentre(20, 20, 20);
const QColor kGap(140, 140, 140);

QPixmap solid(QSize size, const QColor& colour)
{
    return widget_bench::solidStrip(size, 1, 1, [&colour](int, int) { return colour; });
}

// An arrow picture: the released frame above the held one.
QPixmap arrow(const QColor& released, const QColor& held)
{
    // The whole picture is 16 x 24, but an arrow takes up only one 12-pixel frame in the layout.
    return widget_bench::solidStrip(QSize(16, 12), 1, 2,
                                    [&](int, int row) { return row == 0 ? released : held; });
}

class ScrollBar : public testing::Test
{
protected:
    // A 16 x 200 scroll bar with 12-pixel arrows and a handle of a 4-pixel upper end, a 6-pixel centre and
    // a 4-pixel lower end (arrow pictures of two 12-pixel frames): a groove from 12 to 187, 176 pixels long.
    CScrollBar* bar(bool withCentre = true, bool withGap = true)
    {
        auto* made = new CScrollBar(&page);
        // The bar sits at (10, 10) on its page, but the rectangles from part() are in the bar's
        // own coordinates and start at 0.
        made->setGeometry(10, 10, 16, 200);
        made->setScrollUpImage(arrow(kUpReleased, kUpHeld));
        made->setScrollDownImage(arrow(kDownReleased, kDownHeld));
        made->setHandleUpperImage(solid(QSize(16, 4), kUpper));
        made->setHandleLowerImage(solid(QSize(16, 4), kLower));
        if (withCentre)
            made->setHandleCenterImage(solid(QSize(16, 6), kCentre));
        if (withGap)
            made->setHandleGapImage(solid(QSize(16, 1), kGap));
        // Must come after the pictures: one set later has no effect on the style until another
        // polish event.
        made->ensurePolished();
        return made;
    }

    // The scroll bar drawn over a transparent picture, as over its parent on a page.
    static QPixmap render(CScrollBar* made)
    {
        // A new pixmap has undefined content, so it is cleared first. Together with DrawChildren
        // alone, which leaves out the window background, this means that a pixel with alpha 0 was
        // not drawn by the bar.
        QPixmap picture(made->size());
        picture.fill(Qt::transparent);
        made->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    }

    // The option is filled by hand because initStyleOption is protected. It is built anew on each
    // call and so follows later changes of range, page step and value. Position and value are the
    // same here, as no handle is being dragged.
    static QRect part(CScrollBar* made, QStyle::SubControl control)
    {
        QStyleOptionSlider option;
        option.initFrom(made);
        option.orientation = Qt::Vertical;
        option.minimum = made->minimum();
        option.maximum = made->maximum();
        option.pageStep = made->pageStep();
        option.sliderValue = made->value();
        option.sliderPosition = made->value();
        return made->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, made);
    }

    // Uses the same option fields as part(), so a hit and a rectangle can be compared for the same
    // state.
    static QStyle::SubControl hit(CScrollBar* made, QPoint at)
    {
        QStyleOptionSlider option;
        option.initFrom(made);
        option.orientation = Qt::Vertical;
        option.minimum = made->minimum();
        option.maximum = made->maximum();
        option.pageStep = made->pageStep();
        option.sliderValue = made->value();
        option.sliderPosition = made->value();
        return made->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, at, made);
    }

    QWidget page;
};

TEST_F(ScrollBar, ThePartsFollowThePicturesPageStepAndValue)
{
    CScrollBar* made = bar();
    made->setRange(0, 100);
    made->setPageStep(10);
    made->setValue(50);
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSubLine), QRect(0, 0, 16, 12));
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarAddLine), QRect(0, 188, 16, 12));
    // Handle 176 * 10 / 110 = 16 long, (176 - 16) * 50 / 100 = 80 below the groove's top.
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarGroove), QRect(0, 12, 16, 176));
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSlider), QRect(0, 92, 16, 16));
    // QRect from two points includes both corners. Page area 12 .. 91, handle 92 .. 107 and page
    // area 108 .. 187 therefore fill the groove without gap or overlap.
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSubPage), QRect(QPoint(0, 12), QPoint(15, 91)));
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarAddPage), QRect(QPoint(0, 108), QPoint(15, 187)));
    EXPECT_EQ(hit(made, QPoint(8, 2)), QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(hit(made, QPoint(8, 197)), QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(hit(made, QPoint(8, 50)), QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(hit(made, QPoint(8, 150)), QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(hit(made, QPoint(8, 95)), QStyle::SC_ScrollBarSlider);
    // At the maximum the handle ends at the groove's end.
    made->setValue(100);
    // The handle's top is 12 + (176 - 16) = 172, and 172 + 16 - 1 = 187 is the last row before the
    // lower arrow.
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSlider).bottom(), 187);
}

TEST_F(ScrollBar, WithoutArrowPicturesTheGrooveIsTheWholeBar)
{
    CScrollBar* made = new CScrollBar(&page);
    made->setGeometry(0, 0, 16, 100);
    made->ensurePolished();
    made->setRange(0, 9);
    made->setPageStep(10);
    EXPECT_FALSE(part(made, QStyle::SC_ScrollBarSubLine).isValid());
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarGroove), QRect(0, 0, 16, 100));
    // 100 * 10 / (9 + 10) is 52.6, cut to 52. Without arrows the groove and the handle both start
    // at 0.
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSlider), QRect(0, 0, 16, 52));
}

TEST_F(ScrollBar, ARangeOfZeroDrawsNothingAndEveryHitIsTheSlider)
{
    CScrollBar* made = bar();
    // Minimum and maximum are equal, so there is nothing to scroll. The parts are null rectangles
    // even though all pictures are set.
    made->setRange(5, 5);
    EXPECT_TRUE(part(made, QStyle::SC_ScrollBarSlider).isNull());
    EXPECT_TRUE(part(made, QStyle::SC_ScrollBarSubLine).isNull());
    EXPECT_TRUE(part(made, QStyle::SC_ScrollBarGroove).isNull());
    // The points lie where the upper arrow, the groove and the lower arrow would be; with no
    // layout left, each answers as the slider.
    for (const QPoint at : {QPoint(8, 2), QPoint(8, 50), QPoint(8, 197)})
        EXPECT_EQ(hit(made, at), QStyle::SC_ScrollBarSlider);
    EXPECT_TRUE(widget_bench::allTransparent(render(made)));
}

TEST_F(ScrollBar, AHandleThatWouldBeShorterIsExactlyAsHighAsItsThreeEndPictures)
{
    CScrollBar* made = bar();
    made->setRange(0, 1000);
    made->setPageStep(1);
    made->setValue(0);
    // The proportional length 176 * 1 / 1001 comes to 0, so the minimum of 4 + 6 + 4 = 14 applies.
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSlider), QRect(0, 12, 16, 14));
    // Drawn: upper end 12 .. 15, centre 16 .. 21, lower end 22 .. 25, and the groove below shows through.
    const QPixmap look = render(made);
    EXPECT_EQ(pixel(look, 8, 12), kUpper);
    EXPECT_EQ(pixel(look, 8, 15), kUpper);
    EXPECT_EQ(pixel(look, 8, 16), kCentre);
    EXPECT_EQ(pixel(look, 8, 21), kCentre);
    EXPECT_EQ(pixel(look, 8, 22), kLower);
    EXPECT_EQ(pixel(look, 8, 25), kLower);
    EXPECT_EQ(pixel(look, 8, 26).alpha(), 0);
}

TEST_F(ScrollBar, TheGapPictureFillsBetweenTheEndsAndTheCentre)
{
    CScrollBar* made = bar();
    made->setRange(0, 10);
    made->setPageStep(10);
    made->setValue(0);
    // Handle 176 * 10 / 20 = 88 long from 12: upper 12 .. 15, a middle of 80 with the centre at 16 + 37 = 53
    // .. 58, lower 96 .. 99.
    ASSERT_EQ(part(made, QStyle::SC_ScrollBarSlider), QRect(0, 12, 16, 88));
    const QPixmap look = render(made);
    // The checks come in pairs on both sides of each border, so a part shifted by one pixel fails.
    // The centre starts (80 - 6) / 2 = 37 below the upper end.
    EXPECT_EQ(pixel(look, 8, 15), kUpper);
    EXPECT_EQ(pixel(look, 8, 16), kGap);
    EXPECT_EQ(pixel(look, 8, 52), kGap);
    EXPECT_EQ(pixel(look, 8, 53), kCentre);
    EXPECT_EQ(pixel(look, 8, 58), kCentre);
    EXPECT_EQ(pixel(look, 8, 59), kGap);
    EXPECT_EQ(pixel(look, 8, 95), kGap);
    EXPECT_EQ(pixel(look, 8, 96), kLower);
    // The arrows show their released frames.
    EXPECT_EQ(pixel(look, 8, 0), kUpReleased);
    EXPECT_EQ(pixel(look, 8, 199), kDownReleased);
}

TEST_F(ScrollBar, WithoutACentrePictureTheGapFillsTheWholeMiddle)
{
    CScrollBar* made = bar(false, true);
    made->setRange(0, 10);
    made->setPageStep(10);
    made->setValue(0);
    const QPixmap look = render(made);
    EXPECT_EQ(pixel(look, 8, 16), kGap);
    // 56 lies within 53 .. 58, where the centre picture would be if there were one.
    EXPECT_EQ(pixel(look, 8, 56), kGap);
    EXPECT_EQ(pixel(look, 8, 95), kGap);
}

TEST_F(ScrollBar, AHeldDownArrowDrawsTheLowerHalfOfItsPicture)
{
    CScrollBar* made = bar();
    made->setRange(0, 100);
    made->setPageStep(10);
    made->setValue(0);
    widget_bench::press(made, QPoint(8, 197));
    // The press itself moves the value by one single step, before any release.
    EXPECT_EQ(made->value(), 1);
    QPixmap look = render(made);
    // Row 197 is inside the lower arrow, which starts at 188. The upper arrow keeps its released
    // frame, so only the arrow being held changes.
    EXPECT_EQ(pixel(look, 8, 197), kDownHeld);
    EXPECT_EQ(pixel(look, 8, 2), kUpReleased);
    widget_bench::release(made, QPoint(8, 197));
    look = render(made);
    EXPECT_EQ(pixel(look, 8, 197), kDownReleased);
    widget_bench::press(made, QPoint(8, 2));
    EXPECT_EQ(pixel(render(made), 8, 2), kUpHeld);
    widget_bench::release(made, QPoint(8, 2));
}

TEST_F(ScrollBar, PicturesReachTheStyleAtTheNextPolish)
{
    CScrollBar* made = bar();
    made->setRange(0, 10);
    made->setPageStep(10);
    made->setHandleUpperImage(solid(QSize(16, 30), kUpper));
    // The new picture does not alter the length, which is 88 by proportion and above the minimum
    // of 40 as well. The pixel drawn further down is what tells the old picture from the new one.
    EXPECT_EQ(part(made, QStyle::SC_ScrollBarSlider).height(), 88);
    // Sent by hand because ensurePolished acts only once per widget. Row 35 would be gap with the
    // old 4-pixel end, which stopped at 15.
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(made, &polish);
    // 88 still beats 30 + 6 + 4; the upper end is now 30 high, 12 .. 41.
    EXPECT_EQ(pixel(render(made), 8, 35), kUpper);
    // With this hint set, paging with the mouse held in the groove stops once the handle reaches
    // the pointer.
    EXPECT_EQ(made->style()->styleHint(QStyle::SH_Slider_StopMouseOverSlider, nullptr, made), 1);
}

} // namespace scroll_bar_test
