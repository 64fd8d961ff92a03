/*
 * Draws three line-graph widgets at fixed sizes and checks single pixels of the result against
 * geometry worked out by hand. A drawing check sets the parameters, has look() repaint the
 * off-screen buffer and hand it back as a picture, then asks near() whether a colour shows around
 * a point. The level lines are black and the markers orange, so the colour tells which of the two
 * is meant. The expected points follow from the widget sizes, so a changed resize() needs new
 * points.
 */
#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

#include "WidgetBench.h"
#include "widgets/LineGraphs.h"

namespace line_graphs_test
{

const QColor kBlack(0, 0, 0);
const QColor kOrange(255, 128, 0);

// True when a pixel within one of (x, y) shows the colour at some strength: the lines are antialiased.
bool near(const QImage& image, int x, int y, const QColor& colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            // Points on the border make this ask outside the picture, row -1 for (2, 0), so the
            // colour has to be checked for validity before its channels are used.
            const QColor seen = widget_bench::pixel(image, x + dx, y + dy);
            if (!seen.isValid() || seen.alpha() < 64)
                continue;
            // The picture's pixels come premultiplied.
            auto channel = [&seen](int value) { return value * 255 / seen.alpha(); };
            // A half-strength orange pixel is stored as about (128, 64, 0) with alpha 128 and
            // scales back to (255, 127, 0), well within the tolerance of 40. Pixels under alpha 64
            // were skipped above because so few levels scale back too coarsely.
            if (std::abs(channel(seen.red()) - colour.red()) < 40 &&
                std::abs(channel(seen.green()) - colour.green()) < 40 &&
                std::abs(channel(seen.blue()) - colour.blue()) < 40)
                return true;
        }
    return false;
}

// Raises the update flag before flushing, so the picture reflects the parameters set just before
// the call. The image is a separate copy: after another setter, look() has to be called again.
template <class Widget> QImage look(Widget& widget)
{
    widget.setDoubleBufferUpdate(true);
    widget.flushErasePixmap(true);
    return widget.doubleBufferPixmap().toImage();
}

TEST(LineGraphs, FollowAtHalfTheHeightIsFlatWhateverTheCentre)
{
    CFollow follow;
    follow.resize(120, 60);
    for (int centre : {20, 60, 100})
    {
        follow.centerNotePos(centre);
        follow.sensitivityParam(30);
        const QImage image = look(follow);
        for (int x : {2, 40, 80, 117})
        {
            EXPECT_TRUE(near(image, x, 30, kBlack)) << centre << " " << x;
            EXPECT_FALSE(near(image, x, 10, kBlack)) << centre << " " << x;
        }
        EXPECT_TRUE(near(image, centre, 50, kOrange)) << centre;
    }
    // The last centre in the loop was 100, so the same pixel that was orange a moment ago must now
    // be free of it.
    follow.setIsDrawCenterline(false);
    EXPECT_FALSE(near(look(follow), 100, 50, kOrange));
}

// The slope is 60 / 120, half a pixel up per pixel to the right, through the middle (60, 30). At x
// = 3 the line is 57 * 0.5 = 28.5 below the middle, at 58.5, and at x = 117 it is at 1.5.
TEST(LineGraphs, FollowWithSensitivityZeroRisesByTheHeightOverTheWidth)
{
    CFollow follow;
    follow.resize(120, 60);
    follow.setIsDrawCenterline(false);
    follow.centerNotePos(60);
    follow.sensitivityParam(0);
    const QImage image = look(follow);
    EXPECT_TRUE(near(image, 60, 30, kBlack));
    EXPECT_TRUE(near(image, 3, 58, kBlack));
    EXPECT_TRUE(near(image, 117, 2, kBlack));
    EXPECT_FALSE(near(image, 3, 30, kBlack));
}

struct VelocityCase
{
    int offset;
    int depth;
    std::vector<QPoint> on;
    // Points that must stay free of the line. near() searches a 3 by 3 block, so a point here has
    // to lie more than a pixel away from the line.
    std::vector<QPoint> off;
};

class VelocityLines : public testing::TestWithParam<VelocityCase>
{
};

TEST_P(VelocityLines, TheLevelLineRunsWhereDepthAndOffsetPutIt)
{
    CVelocitySense sense;
    sense.resize(128, 64);
    sense.offsetDrawLinePos(-10); // out of sight
    sense.offsetValue(GetParam().offset);
    sense.depthValue(GetParam().depth);
    const QImage image = look(sense);
    for (const QPoint& p : GetParam().on)
        EXPECT_TRUE(near(image, p.x(), p.y(), kBlack)) << p.x() << "," << p.y();
    for (const QPoint& p : GetParam().off)
        EXPECT_FALSE(near(image, p.x(), p.y(), kBlack)) << p.x() << "," << p.y();
}

// In the last row the rising part goes from (64, 63) to (128, 32), so x = 96 is half way along it,
// at 47.5, which a look around 47 finds.
INSTANTIATE_TEST_SUITE_P(Cases, VelocityLines,
                         testing::Values(
                             // Corner to corner: (0, 63) to (128, 0).
                             VelocityCase{64, 64, {{2, 62}, {64, 31}, {126, 1}}, {{64, 62}, {64, 1}}},
                             // Offset 127: along the top.
                             VelocityCase{127, 40, {{2, 0}, {64, 0}, {126, 0}}, {{64, 31}, {64, 62}}},
                             // Offset 0, depth 0: along the bottom.
                             VelocityCase{0, 0, {{2, 63}, {126, 63}}, {{64, 31}}},
                             // Offset 96, depth 0: half way up.
                             VelocityCase{96, 0, {{2, 31}, {64, 31}, {126, 31}}, {{64, 62}, {64, 1}}},
                             // Offset 32, depth 64: flat along the bottom until half way, then rising to 32.
                             VelocityCase{32, 64, {{20, 63}, {96, 47}}, {{20, 31}}}));

// look() leaves the update flag down. Moving the marker does not raise it, while a new depth does,
// and that repaint then draws the marker at its new height too.
TEST(LineGraphs, TheOffsetMarkerPositionWaitsForTheNextRepaint)
{
    CVelocitySense sense;
    sense.resize(128, 64);
    look(sense);
    sense.offsetDrawLinePos(10);
    EXPECT_FALSE(sense.doubleBufferUpdate());
    sense.depthValue(64);
    EXPECT_TRUE(sense.doubleBufferUpdate());
    EXPECT_TRUE(near(look(sense), 100, 10, kOrange));
}

TEST(LineGraphs, Depth64IsTheMiddleLineAndValuesOutsideTheRangeChangeNothing)
{
    CDepth depth;
    depth.resize(128, 64);
    depth.setDepthParam(64);
    // Ignored, not clamped: clamping these two values would leave the depth at an end of its range
    // instead of 64.
    depth.setDepthParam(128);
    depth.setDepthParam(-1);
    EXPECT_EQ(depth.depth(), 64);
    const QImage image = look(depth);
    EXPECT_TRUE(near(image, 4, 31, kBlack));
    EXPECT_TRUE(near(image, 124, 31, kBlack));
    EXPECT_FALSE(near(image, 64, 10, kBlack));
}

TEST(LineGraphs, AFullDepthIsClippedFlatAlongTheEdges)
{
    CDepth depth;
    depth.resize(128, 64);
    depth.setDepthParam(127);
    QImage image = look(depth);
    // Through the centre, flat along the bottom on the left and along the top on the right.
    EXPECT_TRUE(near(image, 64, 31, kBlack));
    EXPECT_TRUE(near(image, 10, 63, kBlack));
    EXPECT_TRUE(near(image, 120, 0, kBlack));
    EXPECT_FALSE(near(image, 10, 31, kBlack));

    depth.setGraphType(1);
    image = look(depth);
    // From the left edge's middle, up to the top and along it.
    EXPECT_TRUE(near(image, 1, 31, kBlack));
    EXPECT_TRUE(near(image, 120, 0, kBlack));
    EXPECT_FALSE(near(image, 10, 63, kBlack));
}

} // namespace line_graphs_test
