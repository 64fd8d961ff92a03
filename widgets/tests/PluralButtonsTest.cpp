/*
 * Drives a CPluralButtons with synthetic mouse events against a recording parameter model, and
 * checks the states it holds, the values it writes and the cells it draws. The fixture registers
 * the parameters; its row() helper builds a widget on a shared page and, when given addresses,
 * binds it and clears the records, so that what a test reads afterwards comes from its own
 * actions. Parameter values a widget is to start from are therefore set before row() is called.
 * Parameterised suites reuse the fixture for drags, strip lengths, gaps and lists of unequal
 * length.
 */
#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/PluralButtons.h"

namespace plural_buttons_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

// The buttons take parameters 0 to 5 of this element, so the companions start at 10 to stay clear
// of them.
constexpr int kElement = 9;
constexpr int kCompanion = 10;

// The three colours differ clearly, so a pixel read back from the picture tells which kind of cell
// was drawn there.
const QColor kOffCell(0x30, 0x40, 0x50);
const QColor kMiddleCell(0x80, 0x80, 0x80);
const QColor kOnCell(0x20, 0xd0, 0x40);

// The address list of buttons 0 .. count - 1.
QString addresses(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("00kTest/kB%1").arg(i));
    return list.join(QLatin1Char(';'));
}

class Buttons : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each button parameter is a switch from 0 to 1 with default 0. The companions below run
        // to 127, so a value such as 55 can be told from a button state.
        for (int i = 0; i < 6; ++i)
            api.addParameter(QStringLiteral("kTest/kB%1").arg(i),
                             Parameter{kElement, i, 0, 1, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kC1"),
                         Parameter{kElement, kCompanion, 0, 127, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kC2"),
                         Parameter{kElement, kCompanion + 1, 0, 127, 0, std::nullopt, {}});
    }

    // A row (or column) of buttons of 16 x cellHeight pixels from a strip of the given cells (off first, on
    // last of 3), at (0, 0), bound to the address list when one is given.
    CPluralButtons* row(int buttons, int interval, const QString& list = QString(), bool vertical = false,
                        int cells = 3, int cellHeight = 16)
    {
        auto* made = new CPluralButtons(&page, "row");
        made->setButtonImage(widget_bench::solidStrip(QSize(16, cellHeight), 1, cells,
                                                      [cells](int, int cell) {
                                                          // The first and last cells are tested before the
                                                          // middle, so a strip of two cells has no middle
                                                          // colour at all.
                                                          return cell == 0           ? kOffCell
                                                                 : cell == cells - 1 ? kOnCell
                                                                                     : kMiddleCell;
                                                      }));
        made->setSubImages(cells);
        made->setButtonCount(buttons);
        made->setVertical(vertical);
        // The interval means different things by direction: in a row it is the distance from one
        // button's start to the next (20 for a 16 pixel cell leaves 4), in a column it is the gap
        // itself, added to the cell height.
        made->setButtonInterval(interval);
        made->resize(200, 200);
        if (!list.isEmpty())
        {
            // The names must be set before the server is assigned to the page, which is when they
            // are resolved. Clearing the records comes last, so that nothing recorded during
            // binding is counted as a write of the test.
            made->setNamedAddress(list);
            api.MAPI_assignServer(&page, 0);
            made->ensurePolished();
            api.clearRecords();
        }
        return made;
    }

    // The event position that lands (after the 1 left, 3 up correction) on a point of button i of a row.
    static QPoint onButton(int i, int interval = 20, int x = 8)
    {
        // With the default x, button 2 gives the event (49, 11), corrected to (48, 8): the middle
        // of the cell that covers 40 to 55. An x of 16 to 19 falls into the gap after the button.
        return QPoint(i * interval + x + 1, 8 + 3);
    }

    // The value each parameter got by the writes since the last clear, in write order.
    std::vector<std::pair<int, int>> writes() const
    {
        std::vector<std::pair<int, int>> made;
        for (const widget_bench::Write& write : api.writes())
            made.emplace_back(write.param, write.value);
        return made;
    }

    // Reads what the model holds now, whereas writes() tells what was sent to it, including values
    // that were sent unchanged.
    std::vector<int> values(int count) const
    {
        std::vector<int> result;
        for (int i = 0; i < count; ++i)
            result.push_back(api.value(kElement, i, 0));
        return result;
    }

    // The order matters at the end of a test: members are destroyed last to first, so page goes
    // with its child widgets while api and seams still exist.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

TEST_F(Buttons, ClickingAnOffButtonWritesOneAndRewritesEveryOtherButton)
{
    // Button 1 starts on, so the test can see that a click on button 2 leaves its neighbour's
    // state alone while still writing it.
    api.setValue(kElement, 1, 0, 1);
    CPluralButtons* made = row(4, 20, addresses(4));
    EXPECT_EQ(made->states(), (QList<bool>{false, true, false, false}));
    widget_bench::click(made, onButton(2));
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 0}}));
    EXPECT_EQ(made->states(), (QList<bool>{false, true, true, false}));
    // One click, one undo step, holding every button's value before.
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].size(), 4u);
    // Index 2 is the clicked button: the step keeps the 0 from before the click, not the 1 just
    // written.
    EXPECT_EQ(steps[0][2].variant.toInt(), 0);

    api.clearRecords();
    // The same button again turns off, which shows that a click toggles rather than sets.
    widget_bench::click(made, onButton(2));
    EXPECT_EQ(values(4), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(Buttons, AClickBetweenButtonsWritesTheStatesAndChangesNothing)
{
    api.setValue(kElement, 3, 0, 1);
    CPluralButtons* made = row(4, 20, addresses(4));
    // The corrected x is 20 + 18 = 38, between button 1 (20 to 35) and button 2 (from 40). No
    // state flips, yet all four values are still written.
    widget_bench::click(made, onButton(1, 20, 18));
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}}));
    EXPECT_EQ(made->states(), (QList<bool>{false, false, false, true}));
}

// One drag over four buttons. The press toggles the first button, and its new state is what the
// moves paint.
struct DragCase
{
    const char* name;
    std::vector<int> startValues;
    int pressed;
    // Must not be empty, because the test releases at the last entry.
    std::vector<int> moveXs; // event x positions of the moves, the button held
    std::vector<int> expected;
};

class ButtonDrags : public Buttons, public testing::WithParamInterface<DragCase>
{
};

TEST_P(ButtonDrags, ADragPaintsEveryButtonItCrossesWithTheFirstButtonsNewState)
{
    const DragCase& drag = GetParam();
    for (int i = 0; i < 4; ++i)
        api.setValue(kElement, i, 0, drag.startValues[static_cast<std::size_t>(i)]);
    CPluralButtons* made = row(4, 20, addresses(4));
    // The model is read only after the release, so a case checks the end result and not what each
    // single move wrote.
    widget_bench::press(made, onButton(drag.pressed));
    for (int x : drag.moveXs)
        widget_bench::move(made, QPoint(x, 11));
    EXPECT_TRUE(made->isDragging());
    widget_bench::release(made, QPoint(drag.moveXs.back(), 11));
    EXPECT_FALSE(made->isDragging());
    EXPECT_EQ(values(4), drag.expected);
    // The whole gesture is one undo step.
    EXPECT_EQ(api.undoSteps().size(), 1u);
}

// In StepByStep the moves correct to 19, 29, 49 and 67: the gap after button 0, then buttons 1, 2
// and 3. Button 1 was already on and stays on, since a drag paints one state and does not toggle.
// A position of 150 or -40 lies beyond the row, and the drag then paints up to the button at that
// end.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonDrags,
                         testing::Values(
                             // From button 0 straight to button 3: 1 and 2 were jumped over.
                             DragCase{"JumpOverTwoButtons", {0, 0, 0, 0}, 0, {70}, {1, 1, 1, 1}},
                             DragCase{"StepByStep", {0, 1, 0, 0}, 0, {20, 30, 50, 68}, {1, 1, 1, 1}},
                             DragCase{"FromAnOnButtonTurnsOff", {1, 1, 1, 0}, 0, {69}, {0, 0, 0, 0}},
                             DragCase{"PastTheEndKeepsTheLast", {0, 0, 0, 0}, 2, {150}, {0, 0, 1, 1}},
                             DragCase{"BeforeTheStartKeepsTheFirst", {0, 0, 0, 0}, 1, {-40}, {1, 1, 0, 0}}),
                         [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

// The cell expected for an on button, counted from 0, for a strip of the given length.
struct CellCase
{
    int cells;
    int onCell;
};

class ButtonCells : public Buttons, public testing::WithParamInterface<CellCase>
{
};

TEST_P(ButtonCells, AnOddStripShowsItsLastCellForOnAnEvenStripItsMiddleOne)
{
    CPluralButtons* made = row(2, 20, QString(), false, GetParam().cells);
    EXPECT_EQ(made->offCell(), 0);
    EXPECT_EQ(made->onCell(), GetParam().onCell);
    // Only button 1 is turned on, so button 0 shows in the same picture that the off cell stays at
    // 0.
    made->setOn(true, 1);
    EXPECT_EQ(made->imageIndex(0), 0);
    EXPECT_EQ(made->imageIndex(1), GetParam().onCell);
}

// Odd strips use cells - 1, so 3 gives 2 and 5 gives 4. Even ones use cells / 2, so 2 gives 1 and
// 4 gives 2.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonCells,
                         testing::Values(CellCase{2, 1}, CellCase{3, 2}, CellCase{4, 2}, CellCase{5, 4}),
                         [](const testing::TestParamInfo<CellCase>& info)
                         { return std::to_string(info.param.cells) + "Cells"; });

TEST_F(Buttons, AFourCellStripDrawsCellTwoForAnOnButton)
{
    CPluralButtons* made = row(2, 20, QString(), false, 4);
    made->setOn(true, 1);
    // The buffer is read directly, so the drawing has to be flushed into it first.
    made->flushErasePixmap(true);
    const QImage image = made->doubleBufferPixmap().toImage();
    EXPECT_EQ(pixel(image, 4, 4), kOffCell);
    // Cell 2 of four: a middle cell colour, not the last cell's.
    EXPECT_EQ(pixel(image, 24, 4), kMiddleCell);
}

// The interval is 20 for the row but 4 for the columns, because it is a pitch in the one and a gap
// in the other. All cases end with the same 4 pixels between buttons.
struct GapCase
{
    const char* name;
    bool vertical;
    int interval;
    int cellHeight;
};

class ButtonGaps : public Buttons, public testing::WithParamInterface<GapCase>
{
};

TEST_P(ButtonGaps, NeighbouringButtonsLeaveFourPixelsOfBackground)
{
    const GapCase& gap = GetParam();
    CPluralButtons* made = row(3, gap.interval, QString(), gap.vertical, 3, gap.cellHeight);
    made->setOn(true, 1);
    made->flushErasePixmap(true);
    const QImage image = made->doubleBufferPixmap().toImage();
    // For a column of 8 pixel cells the pitch is 8 + 4 = 12, so the buttons start at 0, 12 and 24.
    const int pitch = gap.vertical ? gap.cellHeight + 4 : 20;
    const int extent = gap.vertical ? gap.cellHeight : 16;
    for (int i = 0; i < 3; ++i)
    {
        const int start = i * pitch;
        const QColor cell = i == 1 ? kOnCell : kOffCell;
        // Samples along the direction of the buttons, 8 pixels in from the side, which is inside
        // the 16 pixel width and the 16 pixel row height.
        const auto at = [&](int along)
        { return gap.vertical ? pixel(image, 8, along) : pixel(image, along, 8); };
        EXPECT_EQ(at(start), cell) << i;
        // Checking the last pixel as well as the first catches a cell that is drawn too short,
        // which the gap check alone would miss.
        EXPECT_EQ(at(start + extent - 1), cell) << i;
        if (i < 2)
        {
            for (int g = 0; g < 4; ++g)
            {
                // Alpha 0 means nothing was painted there, so the page's background can show
                // through.
                EXPECT_EQ(at(start + extent + g).alpha(), 0) << i << " gap " << g;
            }
        }
    }
    EXPECT_EQ(made->buttonRects().at(2).topLeft(), gap.vertical ? QPoint(0, 2 * pitch) : QPoint(40, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonGaps,
                         testing::Values(GapCase{"Row", false, 20, 16}, GapCase{"ColumnOf8", true, 4, 8},
                                         GapCase{"ColumnOf16", true, 4, 16},
                                         GapCase{"ColumnOf24", true, 4, 24}),
                         [](const testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST_F(Buttons, CopyWritesOneRecordPerButtonThenTheCompanionsAndAResetChangesNothing)
{
    api.setValue(kElement, 2, 0, 1);
    api.setValue(kElement, kCompanion, 0, 55);
    auto* made = new CPluralButtons(&page, "row");
    made->setButtonCount(3);
    made->setButtonInterval(20);
    made->setNamedAddress(addresses(3));
    // The companions have to be named before the assignment below, which is why this test builds
    // its widget without row(). The doubled semicolon puts an empty address between the two.
    made->setUndoNamedAddressList(QStringLiteral("00kTest/kC1;;00kTest/kC2"));
    api.MAPI_assignServer(&page, 0);
    api.clearRecords();

    const std::vector<TParamInfo> records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    std::vector<std::pair<int, int>> copied;
    for (const TParamInfo& record : records)
        copied.emplace_back(record.param, record.variant.toInt());
    // The empty companion address never resolves and writes no record.
    EXPECT_EQ(copied, (std::vector<std::pair<int, int>>{
                          {0, 0}, {1, 0}, {2, 1}, {kCompanion, 55}, {kCompanion + 1, 0}}));

    made->setNumDefaultKind(1);
    // Button 5 would be at x 100, past the three that exist, so this Ctrl click hits no button.
    widget_bench::click(made, onButton(5), Qt::ControlModifier);
    made->reset2AltDefaults(0);
    EXPECT_TRUE(api.writes().empty());
    // The parameter defaults are 0, so button 2 still being on shows that neither call put the
    // defaults back.
    EXPECT_EQ(made->states(), (QList<bool>{false, false, true}));
}

TEST_F(Buttons, AChangeFromTheModelReachesItsButtonAndIsAnnounced)
{
    CPluralButtons* made = row(4, 20, addresses(4));
    int announced = 0;
    QObject::connect(made, &CPluralButtons::onOffChanged, [&announced]() { ++announced; });
    api.setValue(kElement, 3, 0, 1);
    // The tests change the stored value and announce it in two steps; the widget is told by
    // notify().
    api.notify(kElement, 3, 0);
    EXPECT_EQ(made->states(), (QList<bool>{false, false, false, true}));
    // At least one announcement is required, not exactly one. The empty write list below shows
    // that a change from the model is not echoed back to it.
    EXPECT_GE(announced, 1);
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Buttons, UnboundClicksAndDragsChangeTheScreenOnly)
{
    CPluralButtons* made = row(4, 20);
    widget_bench::press(made, onButton(0));
    // Corrected to x 49, inside button 2, so button 1 is painted as jumped over and button 3 stays
    // off.
    widget_bench::move(made, QPoint(50, 11));
    widget_bench::release(made, QPoint(50, 11));
    EXPECT_EQ(made->states(), (QList<bool>{true, true, true, false}));
    EXPECT_TRUE(api.writes().empty());
}

// Button and address counts that differ, with what a click on the last button then writes.
struct PairingCase
{
    const char* name;
    int buttons;
    int addresses;
    std::vector<std::pair<int, int>> clickWrites; // after clicking the last button
    int copyRecords;
};

class ButtonPairing : public Buttons, public testing::WithParamInterface<PairingCase>
{
};

TEST_P(ButtonPairing, ButtonsAndAddressesArePairedUpToTheShorterList)
{
    const PairingCase& pairing = GetParam();
    // Every bound parameter is on, so a state that is false can only belong to a button without an
    // address.
    for (int i = 0; i < pairing.addresses; ++i)
        api.setValue(kElement, i, 0, 1);
    CPluralButtons* made = row(pairing.buttons, 20, addresses(pairing.addresses));
    QList<bool> expectedStates;
    for (int i = 0; i < pairing.buttons; ++i)
        expectedStates.append(i < pairing.addresses);
    EXPECT_EQ(made->states(), expectedStates);
    EXPECT_EQ(static_cast<int>(RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made)).size()),
              pairing.copyRecords);
    widget_bench::click(made, onButton(pairing.buttons - 1));
    EXPECT_EQ(writes(), pairing.clickWrites);
    // A change of an address without a button touches no state.
    api.notify(kElement, pairing.addresses - 1, 0);
    EXPECT_EQ(made->states().size(), pairing.buttons);
}

// With 2 buttons and 6 addresses the click turns button 1 off and addresses 2 to 5 get nothing.
// With 4 buttons and 2 addresses it changes button 3, which has no address, so both writes repeat
// the old values.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonPairing,
                         testing::Values(PairingCase{"MoreAddresses", 2, 6, {{0, 1}, {1, 0}}, 2},
                                         PairingCase{"FewerAddresses", 4, 2, {{0, 1}, {1, 1}}, 2}),
                         [](const testing::TestParamInfo<PairingCase>& info) { return info.param.name; });

} // namespace plural_buttons_test
