/*
 * Checks the base graph widget through a small subclass that pairs up notifiers into points or
 * places points by pixel. Unbound graphs serve for hit testing, painting and cursors. Bound graphs
 * take their values from a recording memory API, which also shows what a drag, reset or
 * notification writes and registers. Mouse events are sent straight to the widget, and painting is
 * checked on the double buffer.
 */
#include <QCursor>
#include <QImage>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/GraphEdit.h"

namespace graph_edit_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 12;
const QColor kHandle(0x20, 0x90, 0xe0);
const QColor kBackground(0x40, 0x40, 0x48);

// A graph whose points take the notifiers two by two (x, y), an empty address leaving that axis without a
// parameter; points sit at x = xValue, y = height - yValue.
class PairGraph : public CGraphEdit
{
public:
    using CGraphEdit::CGraphEdit;

    void build(bool observe = false)
    {
        // Clearing first lets build() run again on the same graph, as the registration test does,
        // without adding the points twice.
        ClearPoints();
        const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
        // Takes only whole pairs: with three notifiers the loop ends after the first point and the
        // third stays unused.
        for (int k = 0; 2 * k + 1 < notifiers.size(); ++k)
        {
            GraphPoint point;
            // An empty address still has a notifier in the list, so the address decides whether
            // the axis gets one.
            if (!addressList().at(2 * k).isEmpty())
                point.xNotifier = notifiers.at(2 * k);
            if (!addressList().at(2 * k + 1).isEmpty())
                point.yNotifier = notifiers.at(2 * k + 1);
            // The addresses make the graph register itself as an observer under their keys. With
            // observe false the points follow their notifiers only.
            if (observe)
            {
                point.xAddress = addressList().at(2 * k);
                point.yAddress = addressList().at(2 * k + 1);
            }
            AddPoint(point);
        }
        // Comes last, when the points are already in place.
        connectMemAPI();
    }

    // An unbound point at a pixel position of a 100-pixel-high graph.
    void addAt(int x, int y, int xMin = 0, int xMax = 127, int yMin = 0, int yMax = 127)
    {
        GraphPoint point;
        point.xValue = x;
        // Values grow upwards and pixel rows downwards, so the row is subtracted from the height:
        // y = 80 in a graph 100 pixels high becomes value 20.
        point.yValue = graphHeight() - y;
        point.xMin = xMin;
        point.xMax = xMax;
        point.yMin = yMin;
        point.yMax = yMax;
        AddPoint(point);
    }

    // Forces a repaint of the double buffer and returns a copy, so an earlier image stays as it
    // was when the graph changes.
    QImage look()
    {
        updateErasePixmap();
        flushErasePixmap(true);
        return doubleBufferPixmap().toImage();
    }
};

// A memory API whose parameter 5 reports itself not editable.
class LockedMemAPI : public RecordingMemAPI
{
public:
    // Only the enabled flag differs, so a graph bound to parameter 5 tests editability apart from
    // visibility.
    int MAPI_getIndParamEditState(short, short param, short, bool& visible, bool& enabled) override
    {
        visible = true;
        enabled = param != 5;
        return kSuccess;
    }
};

class GraphBase : public testing::Test
{
protected:
    // Fills a table with six parameters, kP0 to kP5, each from 0 to 127. The defaults 10 to 15 all
    // differ, so a reset shows which parameter each value belongs to. It takes the table as an
    // argument so that a test can fill its own.
    void setUpTable(RecordingMemAPI& table)
    {
        for (int i = 0; i < 6; ++i)
            table.addParameter(QStringLiteral("kGraph/kP%1").arg(i),
                               Parameter{kElement, i, 0, 127, 10 + i, std::nullopt, {}});
    }

    void SetUp() override { setUpTable(api); }

    // The page owns the graph. The height of 100 is what the pixel positions in the tests count
    // on.
    PairGraph* unbound()
    {
        auto* graph = new PairGraph(&page, "graph");
        graph->resize(128, 100);
        return graph;
    }

    // A graph of the given addresses bound to the page's memory API, its points built.
    PairGraph* bound(const QString& list, RecordingMemAPI& table)
    {
        auto* graph = unbound();
        // The addresses must be known before the server is assigned, and the points are built from
        // the notifiers that the addresses create.
        graph->setNamedAddress(list);
        table.MAPI_assignServer(&page, 0);
        graph->build();
        // Drops what binding caused, so a test sees only the traffic it provokes itself.
        table.clearRecords();
        return graph;
    }

    // Destroyed in reverse order: the page with its graphs goes first, while the API they use
    // still exists.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

// A press position against one handle at (40, 50), and whether the handle should take it.
struct HitCase
{
    QPoint press;
    bool hits;
};

class GraphHits : public GraphBase, public testing::WithParamInterface<HitCase>
{
};

TEST_P(GraphHits, AHandleReactsFromTwoLeftToFourRightAndFromItsRowToSixBelow)
{
    PairGraph* graph = unbound();
    graph->addAt(40, 50);
    widget_bench::press(graph, GetParam().press);
    // A press that misses leaves the drag index at -1.
    EXPECT_EQ(graph->dragIndex(), GetParam().hits ? 0 : -1);
    EXPECT_EQ(graph->isDragging(), GetParam().hits);
}

// The reacting area is x 38 to 44 and y 50 to 56. The hits include its two opposite corners, and
// the misses lie one pixel outside on each of the four sides.
INSTANTIATE_TEST_SUITE_P(Cases, GraphHits,
                         testing::Values(HitCase{{40, 50}, true}, HitCase{{38, 50}, true},
                                         HitCase{{44, 56}, true}, HitCase{{37, 53}, false},
                                         HitCase{{45, 53}, false}, HitCase{{40, 49}, false},
                                         HitCase{{40, 57}, false}));

TEST_F(GraphBase, TwoHandlesOnOnePixelPickTheSecondInListOrder)
{
    PairGraph* graph = unbound();
    graph->addAt(10, 80);
    graph->addAt(40, 50);
    graph->addAt(40, 50);
    graph->addAt(41, 50);
    widget_bench::press(graph, {40, 50});
    // Indexes 1 and 2 share the pixel and the later one wins. Index 3, one pixel to the right,
    // also covers the press but does not take it.
    EXPECT_EQ(graph->dragIndex(), 2);
}

TEST_F(GraphBase, AGraphWithoutPointsPaintsOnlyItsBackgroundAndTakesNoPress)
{
    PairGraph* graph = unbound();
    QPixmap background(128, 100);
    background.fill(kBackground);
    graph->setBackgroundPixmap(background);
    // Handles and a line colour are switched on deliberately: without points neither may leave a
    // trace on the background.
    graph->setShowHideHandle(true);
    graph->setLineColor(Qt::red);
    const QImage image = graph->look();
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_EQ(pixel(image, x, y), kBackground) << x << "," << y;
    widget_bench::press(graph, {40, 50});
    EXPECT_EQ(graph->dragIndex(), -1);

    // With no background set either, nothing at all is painted.
    PairGraph* bare = unbound();
    EXPECT_TRUE(widget_bench::allTransparent(QPixmap::fromImage(bare->look())));
}

TEST_F(GraphBase, AHandleFillsItsOuterSquareAndTheInnerOneUnlessHovered)
{
    PairGraph* graph = unbound();
    graph->setHandleColor(kHandle);
    graph->setShowHideHandle(true);
    graph->addAt(40, 50);
    QImage image = graph->look();
    // Outer square (38, 48) .. (43, 53), inner (39, 49) .. (42, 52).
    EXPECT_EQ(pixel(image, 38, 48), kHandle);
    EXPECT_EQ(pixel(image, 43, 53), kHandle);
    EXPECT_EQ(pixel(image, 43, 48), kHandle);
    EXPECT_EQ(pixel(image, 39, 49), QColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 42, 52), QColor(0, 0, 0));
    // One column or row further out must still be transparent, which fixes the size of the square.
    EXPECT_EQ(pixel(image, 44, 50).alpha(), 0);
    EXPECT_EQ(pixel(image, 37, 50).alpha(), 0);
    EXPECT_EQ(pixel(image, 40, 54).alpha(), 0);

    // A move without a button only hovers. The inner square then takes the handle colour too, so
    // the handle looks solid.
    widget_bench::move(graph, {40, 50}, Qt::NoButton);
    EXPECT_EQ(graph->hoverIndex(), 0);
    image = graph->look();
    EXPECT_EQ(pixel(image, 40, 50), kHandle);
    EXPECT_EQ(pixel(image, 42, 52), kHandle);
}

TEST_F(GraphBase, TheSpotlightHandleIsSolidAndHandlesHideOnlyInHidingMode)
{
    PairGraph* graph = unbound();
    graph->setHandleColor(kHandle);
    // The mode has to be on before the handles can be hidden, since outside it they are forced
    // visible.
    graph->setIsShowHideHandle(true);
    graph->setShowHideHandle(false);
    graph->addAt(40, 50);
    graph->addAt(80, 50);
    EXPECT_EQ(pixel(graph->look(), 40, 50).alpha(), 0);
    graph->setShowHideHandle(true);
    // The spotlight goes to the second point only, so the first keeps its black inner square for
    // comparison.
    graph->setSpotlight(1);
    const QImage image = graph->look();
    EXPECT_EQ(pixel(image, 40, 50), QColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 80, 50), kHandle);
    // Off, the hiding mode forces the handles on, whatever is written.
    graph->setIsShowHideHandle(false);
    graph->setShowHideHandle(false);
    EXPECT_TRUE(graph->showHideHandle());
}

TEST_F(GraphBase, LineColourGetsAlpha150OnlyWhenWrittenInHidingMode)
{
    PairGraph* graph = unbound();
    graph->setLineColor(QColor(10, 20, 30));
    // Switching the mode on leaves a colour that is already stored alone; the alpha changes with
    // the next write.
    graph->setIsShowHideHandle(true);
    EXPECT_EQ(graph->lineColor(), QColor(10, 20, 30, 255));
    graph->setLineColor(QColor(10, 20, 30));
    EXPECT_EQ(graph->lineColor(), QColor(10, 20, 30, 150));
}

TEST_F(GraphBase, FourAddressesWithAnEmptyThirdGiveFourNotifiers)
{
    PairGraph* graph = unbound();
    graph->setNamedAddress(QStringLiteral("00kGraph/kP0;00kGraph/kP1;;00kGraph/kP3"));
    const QList<CSimpleNotifier*> notifiers = graph->getSimpleNotifireList();
    // The empty entry keeps its place, so notifier positions still match address positions and the
    // fourth address stays at index 3.
    ASSERT_EQ(notifiers.size(), 4);
    EXPECT_EQ(notifiers.at(2)->namedAddress(), QString());
    EXPECT_EQ(notifiers.at(3)->namedAddress(), QStringLiteral("00kGraph/kP3"));
    // The single-address base class carries the first entry of the list.
    EXPECT_EQ(graph->TMemProxy::namedAddress(), QStringLiteral("00kGraph/kP0"));
}

TEST_F(GraphBase, BoundPointsReadValuesAndRangesAndFollowTheirNotifiers)
{
    // A range other than 0 to 127 shows that the point takes its limits from the parameter and not
    // from defaults.
    api.addParameter(QStringLiteral("kGraph/kNarrow"), Parameter{kElement, 9, 20, 40, 30, std::nullopt, {}});
    // Written before the graph is bound, so the point has to read these values while it is being
    // built.
    api.setValue(kElement, 0, 0, 33);
    api.setValue(kElement, 9, 0, 25);
    PairGraph* graph = bound(QStringLiteral("00kGraph/kP0;00kGraph/kNarrow"), api);
    ASSERT_EQ(graph->points().size(), 1);
    const GraphPoint& point = graph->points().at(0);
    EXPECT_EQ(point.xValue, 33);
    EXPECT_EQ(point.xMax, 127);
    EXPECT_EQ(point.yValue, 25);
    EXPECT_EQ(point.yMin, 20);
    EXPECT_EQ(point.yMax, 40);

    api.setValue(kElement, 0, 0, 70);
    api.notify(kElement, 0, 0);
    EXPECT_EQ(graph->points().at(0).xValue, 70);
    // Following a notification must not write the value back to the API.
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(GraphBase, ADragPastTheMaximumHoldsUntilThePointerReturnsToWhereItCrossed)
{
    api.setValue(kElement, 0, 0, 120);
    // The empty second entry leaves the y axis without a parameter, so only x can change.
    PairGraph* graph = bound(QStringLiteral("00kGraph/kP0;"), api);
    ASSERT_EQ(graph->points().at(0).xValue, 120);
    // The handle is at x = 120, and its y value of 0 puts it at the bottom, row 100.
    const QPoint at(120, 100);
    widget_bench::press(graph, at);
    ASSERT_EQ(graph->dragIndex(), 0);
    // The offset counts from the press position, not from the previous move. The result is the
    // value stored in the API after the move.
    auto dragTo = [&](int dx)
    {
        widget_bench::move(graph, at + QPoint(dx, 0));
        return api.value(kElement, 0, 0);
    };
    EXPECT_EQ(dragTo(5), 125);
    EXPECT_EQ(dragTo(10), 127); // crossed at +10
    EXPECT_EQ(dragTo(30), 127);
    EXPECT_EQ(dragTo(11), 127); // still beyond the crossing
    EXPECT_EQ(dragTo(10), 126); // back at it: follows the pointer again
    // From +10 to +4 are six pixels, so 126 falls to 120. After an overshoot the value keeps a
    // shift against the pointer: without one, +4 would give 124.
    EXPECT_EQ(dragTo(4), 120);
    EXPECT_EQ(graph->points().at(0).xValue, 120);
    widget_bench::release(graph, at + QPoint(4, 0));
    EXPECT_EQ(graph->dragIndex(), -1);
}

TEST_F(GraphBase, ADragUpRaisesYAndHoldsAtTheMinimumBelow)
{
    api.setValue(kElement, 1, 0, 3);
    PairGraph* graph = bound(QStringLiteral(";00kGraph/kP1"), api);
    // Value 3 in a graph 100 pixels high puts the handle at row 97.
    const QPoint at(0, 97);
    widget_bench::press(graph, at);
    ASSERT_EQ(graph->dragIndex(), 0);
    widget_bench::move(graph, at + QPoint(0, -4));
    // Four pixels up add 4 to the value, 3 to 7, since rows count downwards.
    EXPECT_EQ(api.value(kElement, 1, 0), 7);
    widget_bench::move(graph, at + QPoint(0, 20));
    // Twenty pixels down from the press would give 3 - 20, so the value stops at the minimum and
    // the crossing is remembered at +20.
    EXPECT_EQ(api.value(kElement, 1, 0), 0);
    widget_bench::move(graph, at + QPoint(0, 25));
    EXPECT_EQ(api.value(kElement, 1, 0), 0);
    widget_bench::move(graph, at + QPoint(0, 21));
    EXPECT_EQ(api.value(kElement, 1, 0), 0); // still below where it crossed (+20)
    widget_bench::move(graph, at + QPoint(0, 19));
    // The pointer went from +21 to +19, two pixels up, and the value rises by the same two from 0.
    EXPECT_EQ(api.value(kElement, 1, 0), 2);
}

TEST_F(GraphBase, APointWithoutXRangeGetsTheUpDownCursorAndNeverMovesSideways)
{
    PairGraph* graph = unbound();
    // Red and green tell which strip a cursor came from, and blue is ten times the cell's row, so
    // one pixel of the cursor also shows where in the strip its frame starts.
    auto strip = [](QColor colour)
    {
        return widget_bench::solidStrip(QSize(16, 16), 1, 16,
                                        [colour](int, int row)
                                        { return QColor(colour.red(), colour.green(), row * 10); });
    };
    graph->setLrCursorPixmap(strip(QColor(200, 0, 0)));
    graph->setLrCursorPixmapCount(3);
    graph->setUpDownCursorPixmap(strip(QColor(0, 200, 0)));
    graph->setUpDownCursorPixmapCount(3);
    graph->setCrossCursorPixmap(strip(QColor(0, 0, 0)));
    graph->setCrossCursorPixmapCount(16);
    // Equal x limits leave no room sideways, which is what selects the vertical mode.
    graph->addAt(40, 50, 40, 40, 0, 127);
    widget_bench::press(graph, {40, 50});
    EXPECT_EQ(graph->cursorMode(), CGraphEdit::kVertical);
    // Frame 0 stands while the point can still move both up and down.
    EXPECT_EQ(graph->cursorFrame(), 0);
    EXPECT_EQ(pixel(graph->cursor().pixmap(), 2, 2).green(), 200);
    widget_bench::move(graph, {60, 40});
    // The pointer moved 20 right and 10 up. Only the upward part counts: x stays 40 and y goes
    // from 50 to 60.
    EXPECT_EQ(graph->points().at(0).xValue, 40);
    EXPECT_EQ(graph->points().at(0).yValue, 60);
    // At the top the strip's frame 1 (no way further up) is the cursor.
    widget_bench::move(graph, {60, -100});
    EXPECT_EQ(graph->points().at(0).yValue, 127);
    EXPECT_EQ(graph->cursorFrame(), 1);
    // Three frames of 256 / 3 = 85 rows: frame 1 starts at row 85, in the strip's sixth 16-row cell.
    EXPECT_EQ(pixel(graph->cursor().pixmap(), 2, 2), QColor(0, 200, 50));
    widget_bench::release(graph, {60, 40});
}

TEST_F(GraphBase, CopyWritesEveryXRecordThenEveryYRecordAndResetWritesDefaults)
{
    // The pairs are kP0 with kP1 and kP2 with kP3, so the x parameters are 0 and 2 and the y
    // parameters 1 and 3.
    PairGraph* graph = bound(QStringLiteral("00kGraph/kP0;00kGraph/kP1;00kGraph/kP2;00kGraph/kP3"), api);
    const auto records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*graph));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].param, 0);
    EXPECT_EQ(records[1].param, 2);
    EXPECT_EQ(records[2].param, 1);
    EXPECT_EQ(records[3].param, 3);

    graph->process(nullptr, kProxyReset, 0);
    std::vector<std::pair<int, int>> written;
    for (const widget_bench::Write& write : api.writes())
        written.emplace_back(write.param, write.value);
    // A reset uses the same order as a copy, all x before all y. Each value is the parameter's
    // default, 10 plus its number.
    EXPECT_EQ(written, (std::vector<std::pair<int, int>>{{0, 10}, {2, 12}, {1, 11}, {3, 13}}));
    // The points take the written defaults too: the second point's y is kP3, whose default is 13.
    EXPECT_EQ(graph->points().at(1).yValue, 13);
}

TEST_F(GraphBase, ANotEditableParameterMakesTheGraphRefusePresses)
{
    // Local to the test, so it is destroyed before the fixture's page. The graph therefore has to
    // be deleted by hand at the end.
    LockedMemAPI locked;
    setUpTable(locked);
    PairGraph* graph = bound(QStringLiteral("00kGraph/kP4;00kGraph/kP5"), locked);
    // One locked parameter is enough: kP4 is editable, but kP5 beside it is not.
    EXPECT_FALSE(graph->isEditable());
    widget_bench::press(graph, {0, 100});
    EXPECT_EQ(graph->dragIndex(), -1);
    delete graph; // before its memory API
}

TEST_F(GraphBase, HoveringShowsTheValueTextAndInformationAndLeavingClearsThem)
{
    api.setValue(kElement, 0, 0, 40);
    api.setValue(kElement, 1, 0, 50);
    PairGraph* graph = bound(QStringLiteral("00kGraph/kP0;00kGraph/kP1"), api);
    // A colour used for nothing else in the picture, so counting its exact pixels finds the text
    // alone.
    graph->setTextColor(QColor(255, 0, 255));
    auto textPixels = [graph]
    {
        const QImage image = graph->look();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += pixel(image, x, y) == QColor(255, 0, 255) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(textPixels(), 0);
    // Values 40 and 50 put the handle at column 40, row 100 - 50 = 50.
    widget_bench::move(graph, {40, 50}, Qt::NoButton);
    EXPECT_EQ(graph->hoverIndex(), 0);
    // At least one call is asked for, so the widget is free to refresh the information more than
    // once.
    EXPECT_GE(api.informationShown(), 1);
    EXPECT_GT(textPixels(), 0);
    EXPECT_EQ(graph->cursor().shape(), Qt::PointingHandCursor);
    // Far outside the handle's reacting area, so the hover ends, and text, information and cursor
    // must all go back.
    widget_bench::move(graph, {100, 90}, Qt::NoButton);
    EXPECT_EQ(graph->hoverIndex(), -1);
    EXPECT_GE(api.informationHidden(), 1);
    EXPECT_EQ(textPixels(), 0);
    EXPECT_EQ(graph->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GraphBase, PointsWithAddressesRegisterTheGraphUnderTheirKeysAndClearingRemovesThem)
{
    PairGraph* graph = bound(QStringLiteral("00kGraph/kP2;00kGraph/kP3"), api);
    // The fixture builds without observing, so nothing is registered until the second build.
    EXPECT_TRUE(api.registrations().empty());
    graph->build(true);
    // The keys are formed from element, parameter and a third number, 0 here.
    const long long x = MAPI_observerId(kElement, 2, 0);
    const long long y = MAPI_observerId(kElement, 3, 0);
    EXPECT_EQ(api.registrations(), (std::vector<long long>{x, y}));
    api.clearRecords();
    graph->ClearPoints();
    // A removal is recorded as minus the key minus one. The extra one keeps the removal of key 0,
    // recorded as -1, apart from its registration.
    EXPECT_EQ(api.registrations(), (std::vector<long long>{-x - 1, -y - 1}));
}

TEST_F(GraphBase, ScaleMappingsFollowTheirIntegerFormulas)
{
    PairGraph* graph = unbound();
    GraphPoint point;
    point.xMin = 0;
    point.xMax = 127;
    point.xValue = 64;
    EXPECT_EQ(graph->scaleXPos(point, 2, 130), 66);          // 2 + 128 * 64 / 127
    // Integer division drops the remainder each way, so the trip is not exact: value 64 goes to
    // position 66, which comes back as 63.
    EXPECT_EQ(graph->scaleXVal({66, 0}, point, 2, 130), 63); // (127 * 66 - 2 * 127) / 128
    // Equal pixel limits would make the divisor zero, so this case needs an answer of its own.
    EXPECT_EQ(graph->scaleXVal({7, 0}, point, 7, 7), 7);
    point.xMax = 0;
    // With xMin equal to xMax the value range is empty, and the position falls back to the lower
    // pixel limit.
    EXPECT_EQ(graph->scaleXPos(point, 2, 130), 2);
}

} // namespace graph_edit_test
