/*
 * Checks CScaleGraph, a curve whose points are each made from a break point key and an offset
 * parameter and can be dragged with the mouse. The fixture registers the eight parameters, builds
 * a bound graph and moves the keys through the recording memory API. Tests that aim at a point
 * draw the graph first and then take the point's pixel position from it. Results are read from the
 * stored parameters, the cursor frame, the address lists or the drawn image.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/ScaleGraph.h"

namespace scale_graph_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 15;
const QColor kHandle(0x30, 0xa0, 0x50);
const QColor kLine(0xc0, 0x20, 0x20);

// Break point k is parameter 2k (keys 0 .. 127, break point 2 only 10 .. 100), its offset 2k + 1 (0 .. 127).
class Scaling : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int k = 0; k < 4; ++k)
        {
            // The narrow range 10 .. 100 belongs to k == 1, which is parameter 2 and index 1 in
            // points(). It lets a test tell a point's own limits from those of the key axis.
            api.addParameter(
                QStringLiteral("kScale/kBreak%1").arg(k),
                Parameter{kElement, 2 * k, k == 1 ? 10 : 0, k == 1 ? 100 : 127, 0, std::nullopt, {}});
            api.addParameter(QStringLiteral("kScale/kOffset%1").arg(k),
                             Parameter{kElement, 2 * k + 1, 0, 127, 0, std::nullopt, {}});
        }
    }

    // Break points and offsets alternate, joined by semicolons. An odd count ends in a break point
    // without its offset: 7 gives four break points and three offsets.
    QString addresses(int count) const
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(i % 2 == 0 ? QStringLiteral("00kScale/kBreak%1").arg(i / 2)
                                   : QStringLiteral("00kScale/kOffset%1").arg(i / 2));
        return list.join(QLatin1Char(';'));
    }

    // The addresses must be set before the server is assigned to page, which owns the graph.
    // Records are cleared last, so a test sees only what it causes itself.
    CScaleGraph* graph(int count = 8)
    {
        auto* made = new CScaleGraph(&page, "scaling");
        made->resize(134, 100);
        made->setHandleColor(kHandle);
        made->setShowHideHandle(true);
        made->setLineColor(kLine);
        made->setNamedAddress(addresses(count));
        api.MAPI_assignServer(&page, 0);
        made->ensurePolished();
        api.clearRecords();
        return made;
    }

    // Stores and announces one key at a time, leaving the offsets as they are.
    void keys(int k0, int k1, int k2, int k3)
    {
        const int values[] = {k0, k1, k2, k3};
        for (int k = 0; k < 4; ++k)
        {
            api.setValue(kElement, 2 * k, 0, values[k]);
            api.notify(kElement, 2 * k, 0);
        }
    }

    // Redraws the graph's picture before flushing it to the double buffer, so the image shows the
    // latest values.
    static QImage look(CScaleGraph* made)
    {
        made->updateErasePixmap();
        made->flushErasePixmap(true);
        return made->doubleBufferPixmap().toImage();
    }

    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(Scaling, KeysZeroAnd127RenderAtXTwoAnd130OnA134PixelGraph)
{
    CScaleGraph* made = graph();
    ASSERT_EQ(made->points().size(), 4);
    keys(0, 40, 80, 127);
    api.setValue(kElement, 7, 0, 127);
    api.notify(kElement, 7, 0);
    const QImage image = look(made);
    EXPECT_EQ(made->points().at(0).xPos, 2);
    EXPECT_EQ(made->points().at(0).yPos, 96);
    EXPECT_EQ(made->points().at(3).xPos, 130);
    EXPECT_EQ(made->points().at(3).yPos, 2);
    // The handles are 6 pixels wide and high, starting 2 left of and 2 above their point: x = 2
    // gives 0 .. 5 and x = 130 gives 128 .. 133. The outermost points therefore just fit into the
    // 134 x 100 area.
    EXPECT_EQ(pixel(image, 0, 94), kHandle);
    EXPECT_EQ(pixel(image, 5, 99), kHandle);
    EXPECT_EQ(pixel(image, 128, 0), kHandle);
    EXPECT_EQ(pixel(image, 133, 5), kHandle);
    EXPECT_EQ(pixel(image, 130, 2), QColor(0, 0, 0));
    // Flat beyond the end points.
    EXPECT_EQ(pixel(image, 0, 96).alpha(), 255);
}

TEST_F(Scaling, ADragPastTheEdgeGivesThePointsOwnLimitAtOnce)
{
    CScaleGraph* made = graph();
    keys(0, 40, 80, 127);
    look(made);
    const QPoint start(made->points().at(1).xPos, made->points().at(1).yPos);
    // The offset of (1, 3) makes up for the correction applied to mouse positions, so the press
    // lands on the point itself.
    widget_bench::press(made, start + QPoint(1, 3));
    ASSERT_EQ(made->dragIndex(), 1);
    widget_bench::move(made, QPoint(-30, start.y() + 3));
    EXPECT_EQ(api.value(kElement, 2, 0), 10);
    widget_bench::move(made, QPoint(60, start.y() + 3));
    EXPECT_EQ(api.value(kElement, 2, 0), 59); // (127 * 60) / 128
    // The key stops at the parameter's own 100, neither at 127, the end of the axis, nor at 80,
    // the key of the next point. Each value is read while the button is still held, so the drag
    // writes as it goes.
    widget_bench::move(made, QPoint(400, start.y() + 3));
    EXPECT_EQ(api.value(kElement, 2, 0), 100);
    widget_bench::release(made, QPoint(400, start.y() + 3));
}

TEST_F(Scaling, ANeighbourOneKeyHigherClearsTheRightwardArrow)
{
    CScaleGraph* made = graph();
    // The frame number is a sum of four direction bits, so 16 frames cover every combination.
    made->setCrossCursorPixmap(
        widget_bench::solidStrip(QSize(8, 8), 1, 16, [](int, int row) { return QColor(row * 16, 0, 0); }));
    made->setCrossCursorPixmapCount(16);
    // An offset of 50 in 0 .. 127 leaves room up and down, so the bits 1 and 8 are set in both
    // halves of the test.
    api.setValue(kElement, 1, 0, 50);
    keys(30, 31, 80, 127);
    look(made);
    const QPoint start(made->points().at(0).xPos, made->points().at(0).yPos);
    widget_bench::press(made, start + QPoint(1, 3));
    ASSERT_EQ(made->dragIndex(), 0);
    // Offset free both ways (1 and 8), key free to the left (4); not toward key 31.
    EXPECT_EQ(made->cursorFrame(), 1 | 4 | 8);
    widget_bench::release(made, start + QPoint(1, 3));

    // Moving the neighbour from 31 to 32 leaves one free key to the right, which adds bit 2. Point
    // 0 keeps its key 30, so start is still valid.
    keys(30, 32, 80, 127);
    look(made);
    widget_bench::press(made, start + QPoint(1, 3));
    EXPECT_EQ(made->cursorFrame(), 1 | 2 | 4 | 8);
    widget_bench::release(made, start + QPoint(1, 3));
}

TEST_F(Scaling, TwoPointsWithinTwoPixelsPickTheLaterAndThreeAwayMisses)
{
    CScaleGraph* made = graph();
    keys(40, 41, 80, 127);
    look(made);
    const int x = made->points().at(1).xPos;
    const int y = made->points().at(1).yPos;
    // Keys 40 and 41 lie about one pixel apart at the same height, so x - 1 is within reach of
    // both and the higher index wins. x + 3 is too far from either.
    EXPECT_EQ(made->findPoint(x - 1, y), 1);
    EXPECT_EQ(made->findPoint(x + 3, y), -1);
}

TEST_F(Scaling, CopyOfFourPointsWritesEightRecordsBreakPointsFirst)
{
    CScaleGraph* made = graph();
    const auto records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    std::vector<int> params;
    for (const TParamInfo& record : records)
        params.push_back(record.param);
    // The addresses were given alternately, yet the copy groups them: all break points, then all
    // offsets. The comparison includes the order.
    EXPECT_EQ(params, (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7}));
}

TEST_F(Scaling, TheHoveredPointNamesItsBreakPointAndOffset)
{
    CScaleGraph* made = graph();
    keys(0, 40, 80, 127);
    look(made);
    const GraphPoint& point = made->points().at(2);
    // With no button held this is a hover and not a drag. Point 2 then offers parameters 2 * 2 = 4
    // and 4 + 1 = 5.
    widget_bench::move(made, QPoint(point.xPos + 1, point.yPos + 3), Qt::NoButton);
    ASSERT_EQ(made->hoverIndex(), 2);
    std::vector<int> params;
    for (IMemAPI::TSingleAddress* address : made->getAddressList())
        params.push_back(address->param);
    EXPECT_EQ(params, (std::vector<int>{4, 5}));
    // All offsets are 0, so every point lies near the bottom and (70, 20) is over none of them.
    widget_bench::move(made, QPoint(70, 20), Qt::NoButton);
    EXPECT_TRUE(made->getAddressList().isEmpty());
}

TEST_F(Scaling, SevenAddressesGiveThreePoints)
{
    CScaleGraph* made = graph(7);
    // The fourth break point has no offset and forms no point, but its address still counts among
    // the seven being listened to.
    EXPECT_EQ(made->points().size(), 3);
    EXPECT_EQ(made->getSimpleNotifireList().size(), 7);
}

} // namespace scale_graph_test
