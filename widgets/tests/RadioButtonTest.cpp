/*
 * Drives CRadioButton through synthetic mouse, key, enter and leave events and compares three
 * results: the checked states, the values written to a recording memory API and the pixels of the
 * button's double buffer. The Radio fixture puts three buttons on one parameter, so a write by one
 * button shows up in the states of its neighbours. Tests about writing or following the parameter
 * call bind() first, while those about looks leave the buttons unbound and set the checked state
 * directly. Pixels are read through a helper that flushes pending drawing beforehand.
 */
#include <QCoreApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/RadioButton.h"

namespace radio_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 5;
constexpr int kMode = 8;

const QColor kRow0(0xc8, 0x64, 0x32);
const QColor kRow1(0x32, 0x64, 0xc8);
const QColor kRow2(0x10, 0xa0, 0x40);

// Colour callback for solidStrip that ignores the column. The row indexes a three-entry array with
// no bounds check, so a strip made with it may have at most three rows; a two-row strip uses kRow0
// and kRow1.
QColor rowColour(int, int row)
{
    const QColor rows[] = {kRow0, kRow1, kRow2};
    return rows[row];
}

// Three 24 x 24 buttons with the values 0, 1 and 2 on kMode (0 .. 3), each with a strip of 24 x 24 cells.
class Radio : public testing::Test
{
protected:
    void SetUp() override
    {
        // The range reaches 3 while the buttons stop at 2, which gives the tests a valid value
        // that no button stands for.
        api.addParameter(QStringLiteral("kTest/kMode"),
                         Parameter{kElement, kMode, 0, 3, 0, std::nullopt, {}});
        page.resize(120, 40);
        for (int value = 0; value < 3; ++value)
        {
            // page owns the buttons as their parent and deletes them; the buttons array only
            // refers to them.
            auto* button = new CRadioButton(&page, "choice");
            button->setGeometry(30 * value, 0, 24, 24);
            button->setOnValue(value);
            button->setnSubImages(2);
            button->setCombinedImage(widget_bench::solidStrip(QSize(24, 24), 1, 2, rowColour));
            button->setNamedAddress(QStringLiteral("00kTest/kMode"));
            buttons[value] = button;
        }
    }

    // Kept out of SetUp so that a test can inspect or set up the buttons before they are
    // connected. After it the parameter's value 0 has switched on button 0.
    void bind() { api.MAPI_assignServer(&page, 0); }

    // Listed in the order of the buttons' values, so the index of the true entry is the parameter
    // value shown.
    std::vector<bool> states() const
    {
        return {buttons[0]->isChecked(), buttons[1]->isChecked(), buttons[2]->isChecked()};
    }

    // Keeps only the values, in the order written, so one comparison checks content, order and
    // number of writes; an unwanted second write makes the vector longer.
    std::vector<int> written() const
    {
        std::vector<int> values;
        for (const widget_bench::Write& write : api.writes())
            values.push_back(write.value);
        return values;
    }

    // Flushing first makes the pixel reflect the present state and not an earlier drawing. The
    // default point is the middle of a 24 x 24 button.
    static QColor shown(CRadioButton* button, QPoint at = QPoint(12, 12))
    {
        button->flushErasePixmap(true);
        return pixel(button->doubleBufferPixmap(), at.x(), at.y());
    }

    // Members are destroyed in reverse order, so page and its child buttons go first while api and
    // seams still exist. Keep page declared after both.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
    CRadioButton* buttons[3] = {};
};

TEST_F(Radio, AClickOnTheMiddleButtonWritesItsValue)
{
    bind();
    // Fixes the starting point: without it, the states after the click would not prove that button
    // 0 was switched off.
    ASSERT_EQ(states(), (std::vector<bool>{true, false, false}));
    widget_bench::click(buttons[1], QPoint(12, 12));
    EXPECT_EQ(written(), (std::vector<int>{1}));
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(api.undoSteps().size(), 1u);
}

TEST_F(Radio, AChangeFromElsewhereSwitchesTheButtonsWithoutWriting)
{
    bind();
    // The value is stored before it is announced, so it is already in place when the buttons are
    // told of the change.
    api.setValue(kElement, kMode, 0, 2);
    api.notify(kElement, kMode, 0);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // A value none of the buttons stands for leaves them all off.
    api.setValue(kElement, kMode, 0, 3);
    api.notify(kElement, kMode, 0);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(api.writes().empty());
}

// Button 0 is already on at value 0, so the click must neither clear it nor write 0 again.
TEST_F(Radio, AButtonThatIsOnCannotBeClickedOff)
{
    bind();
    widget_bench::click(buttons[0], QPoint(12, 12));
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Radio, TheSpaceBarChangesNothing)
{
    bind();
    // The key goes to a button that is off; on button 0 a working space bar could pass unnoticed,
    // as that one is on already.
    widget_bench::key(buttons[1], Qt::Key_Space);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Radio, APushTriggerWritesOnThePressOnce)
{
    bind();
    buttons[2]->setOnTrigger(CRadioButton::buttonPush);
    widget_bench::press(buttons[2], QPoint(12, 12));
    // Checked while the mouse button is still held, which shows that the press alone writes. The
    // same single entry after the release shows that nothing is written a second time.
    EXPECT_EQ(written(), (std::vector<int>{2}));
    widget_bench::release(buttons[2], QPoint(12, 12));
    EXPECT_EQ(written(), (std::vector<int>{2}));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
}

TEST_F(Radio, TheButtonsStartWithNumDefaultKindZero)
{
    EXPECT_EQ(buttons[0]->numDefaultKind(), 0);
    bind();
    // With kind 0 a Control click acts as a plain click: button 1 writes its own value 1.
    widget_bench::click(buttons[1], QPoint(12, 12), Qt::ControlModifier);
    EXPECT_EQ(written(), (std::vector<int>{1}));
}

// Looks
// --------------------------------------------------------------------------------------------------------

struct LookCase
{
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Used both to build the strip and as the button's row count, so the two agree; limited to 3
    // by rowColour.
    int rows;
    bool on;
    bool pressed;
    QColor expected;
};

// Adds WithParamInterface and not TestWithParam because Radio already derives from testing::Test,
// and a second Test base would be ambiguous.
class RadioLook : public Radio, public testing::WithParamInterface<LookCase>
{
};

// Replaces the fixture's two-row strip with one of the case's row count. The buttons stay unbound,
// so the checked state comes from setChecked alone.
TEST_P(RadioLook, TheStripRowFollowsTheState)
{
    const LookCase& row = GetParam();
    CRadioButton* button = buttons[1];
    button->setnSubImages(row.rows);
    button->setCombinedImage(widget_bench::solidStrip(QSize(24, 24), 1, row.rows, rowColour));
    button->ensurePolished();
    button->setChecked(row.on);
    // No release follows: the button has to be held while its pixel is read.
    if (row.pressed)
        widget_bench::press(button, QPoint(12, 12));
    EXPECT_EQ(shown(button), row.expected);
}

// The row order depends on the count. With two rows, row 0 is off and row 1 serves both on and
// pressed; with three, row 0 is on, row 1 off and row 2 pressed. An unchecked button thus shows
// kRow0 from a two-row strip but kRow1 from a three-row one.
INSTANTIATE_TEST_SUITE_P(Cases, RadioLook,
                         testing::Values(LookCase{"TwoRowsOff", 2, false, false, kRow0},
                                         LookCase{"TwoRowsOn", 2, true, false, kRow1},
                                         LookCase{"TwoRowsPressed", 2, false, true, kRow1},
                                         LookCase{"ThreeRowsOn", 3, true, false, kRow0},
                                         LookCase{"ThreeRowsOff", 3, false, false, kRow1},
                                         LookCase{"ThreeRowsPressed", 3, false, true, kRow2}),
                         [](const testing::TestParamInfo<LookCase>& info) { return info.param.name; });

TEST_F(Radio, ADisabledButtonShowsItsRowInGrey)
{
    CRadioButton* button = buttons[0];
    button->ensurePolished();
    button->setEnabled(false);
    // Row 0 is (200, 100, 50): grey = (56 x 200 + 33 x 100 + 11 x 50) / 100 = 150.
    EXPECT_EQ(shown(button), QColor(150, 150, 150));
    // A disabled button still accepts setChecked, and its row follows the state as usual; only the
    // colours are turned to grey.
    button->setChecked(true);
    // Row 1 is (50, 100, 200): (2800 + 3300 + 2200) / 100 = 83.
    EXPECT_EQ(shown(button), QColor(83, 83, 83));
}

TEST_F(Radio, AStripWithoutItsRowCountDrawsNothing)
{
    // A new button is needed because SetUp has already given the others a row count of 2. Here the
    // count stays 0, and the strip is not drawn at all, not even as a single picture.
    auto* button = new CRadioButton(&page, "bare");
    button->resize(24, 24);
    button->setCombinedImage(widget_bench::solidStrip(QSize(24, 24), 1, 2, rowColour));
    EXPECT_EQ(button->nSubImages(), 0);
    button->ensurePolished();
    button->flushErasePixmap(true);
    EXPECT_TRUE(widget_bench::allTransparent(button->doubleBufferPixmap()));
}

TEST_F(Radio, TheRowIsPlacedInTheDrawingRectangleByItsAlignment)
{
    CRadioButton* button = buttons[0];
    button->resize(60, 40);
    button->setRadioDrawWidgetRect(QRect(10, 4, 40, 32));
    button->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    button->ensurePolished();
    // Right: x = 10 + 40 - 24 = 26; bottom: y = 4 + 32 - 24 = 12.
    EXPECT_EQ(shown(button, QPoint(26, 12)), kRow0);
    // The last covered pixel is 26 + 24 - 1 = 49 across and 12 + 24 - 1 = 35 down. The two checks
    // after it lie one pixel left of and one above the picture, where nothing may be drawn.
    EXPECT_EQ(shown(button, QPoint(49, 35)), kRow0);
    EXPECT_EQ(shown(button, QPoint(25, 12)).alpha(), 0);
    EXPECT_EQ(shown(button, QPoint(26, 11)).alpha(), 0);
}

TEST_F(Radio, DraggingOutAndBackShowsThePressedLookOnlyInside)
{
    CRadioButton* button = buttons[1];
    button->ensurePolished();
    widget_bench::press(button, QPoint(12, 12));
    EXPECT_EQ(shown(button), kRow1);
    // x = 40 is beyond the 24-pixel width, so the held button falls back to its off row. The mouse
    // button is never released, so coming back restores the pressed row.
    widget_bench::move(button, QPoint(40, 12));
    EXPECT_EQ(shown(button), kRow0);
    widget_bench::move(button, QPoint(12, 12));
    EXPECT_EQ(shown(button), kRow1);
}

TEST_F(Radio, TheTrackingPictureStaysForTheClickDelay)
{
    QPixmap off(24, 24), on(24, 24), tracking(24, 24);
    off.fill(kRow0);
    on.fill(kRow1);
    tracking.fill(kRow2);
    auto* button = new CRadioButton(&page, "pictures");
    button->setOffState(off);
    button->setOnState(on);
    button->setTrackingState(tracking);
    button->setClickDelay(250);
    // The button was never resized: its size comes from the pictures.
    EXPECT_EQ(button->size(), QSize(24, 24));
    button->ensurePolished();
    widget_bench::click(button, QPoint(12, 12));
    // The state changes with the click itself; only the picture lags behind until the delay has
    // run out.
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(shown(button), kRow2);
    // The fake timers stop 1 ms short of the 250, and the next step of 1 reaches it, which pins
    // the delay exactly.
    seams.timers.advance(249);
    EXPECT_EQ(shown(button), kRow2);
    seams.timers.advance(1);
    EXPECT_EQ(shown(button), kRow1);
}

// The correction takes 1 from x and 3 from y before the point is tested against the rectangle,
// which covers 10 .. 29 both ways. The first click would count without it, since (10, 12) itself
// lies inside.
TEST_F(Radio, ClicksCountOnlyInsideTheDrawingRectangleAfterTheCorrection)
{
    CRadioButton* button = buttons[1];
    button->resize(40, 40);
    button->setRadioDrawWidgetRect(QRect(10, 10, 20, 20));
    bind();
    // (10, 12) becomes (9, 9): outside.
    widget_bench::click(button, QPoint(10, 12));
    EXPECT_TRUE(api.writes().empty());
    // (11, 13) becomes (10, 10): inside.
    widget_bench::click(button, QPoint(11, 13));
    EXPECT_EQ(written(), (std::vector<int>{1}));
}

TEST_F(Radio, TheInformationShowsOnlyOverTheDrawingRectangle)
{
    CRadioButton* button = buttons[1];
    button->resize(40, 40);
    button->setRadioDrawWidgetRect(QRect(10, 10, 20, 20));
    bind();
    const auto enter = [button](QPoint at)
    {
        QEnterEvent event{QPointF(at), QPointF(at), QPointF(button->mapToGlobal(at))};
        QCoreApplication::sendEvent(button, &event);
    };
    const auto leave = [this, button](QPoint pointer)
    {
        // A leave event carries no position, so the fake pointer has to be moved before the event
        // is sent.
        seams.pointer.setPosition(button->mapToGlobal(pointer));
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(button, &event);
    };
    enter(QPoint(2, 2));
    EXPECT_EQ(api.informationShown(), 0);
    enter(QPoint(15, 15));
    EXPECT_EQ(api.informationShown(), 1);
    // Leaving with the pointer still over the rectangle keeps the information; it goes once the
    // pointer is outside.
    leave(QPoint(15, 15));
    EXPECT_EQ(api.informationHidden(), 0);
    leave(QPoint(2, 2));
    EXPECT_EQ(api.informationHidden(), 1);
}

TEST_F(Radio, FormsSetEveryPropertyByName)
{
    auto* button = new CRadioButton(&page, "form");
    QPixmap picture(8, 6);
    picture.fill(Qt::red);
    const std::pair<const char*, QVariant> properties[] = {
        {"onValue", 5},
        {"clickDelay", 40},
        {"nSubImages", 3},
        {"namedAddress", QStringLiteral("00kTest/kMode")},
        {"undoEnable", false},
        {"numDefaultKind", 1},
        {"radioDrawWidgetRect", QRect(1, 2, 3, 4)},
        {"alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignTop))},
    };
    for (const auto& [name, value] : properties)
    {
        // setProperty returns true only for a property declared in the class; an unknown name
        // would become a dynamic property and return false. A misspelt or removed name therefore
        // fails here even though reading it back would work.
        EXPECT_TRUE(button->setProperty(name, value)) << name;
        EXPECT_EQ(button->property(name), value) << name;
    }
    for (const char* name : {"offState", "onState", "trackingState", "combinedImage"})
    {
        // Pictures are compared by size only, and the button itself takes on that size, 8 x 6.
        EXPECT_TRUE(button->setProperty(name, picture)) << name;
        EXPECT_EQ(button->property(name).value<QPixmap>().size(), QSize(8, 6)) << name;
    }
    EXPECT_EQ(button->size(), QSize(8, 6));
    // The enumeration is set by its key as text, the way a form stores it, which works only while
    // its values are known to the meta-object.
    EXPECT_TRUE(button->setProperty("onTrigger", QStringLiteral("buttonPush")));
    EXPECT_EQ(button->onTrigger(), CRadioButton::buttonPush);
}

} // namespace radio_test
