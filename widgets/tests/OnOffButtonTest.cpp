/*
 * Runs COnOffButton against a recording parameter API, with fake timers and strips of
 * flat-coloured cells as its pictures. Most tests make a button on the fixture's page, set its
 * properties, and then either bind the page to the API or only polish the button. They then send
 * mouse events or model changes and compare the checked state, the values written and a pixel of
 * the double buffer. The address is set before bind, so that binding already reads the parameter
 * into the checked state. Time moves only when a test advances the fake timers.
 */
#include <QCoreApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/OnOffButton.h"

namespace onoff_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 5;
constexpr int kSwitch = 7;
constexpr int kSelect = 9;

// The strip cells: row 0 off, row 1 on, row 2 tracking, row 3 disabled (column 0); column 1 and 2 in other
// colours.
const QColor kOff(0x20, 0x30, 0xa0);
const QColor kOn(0x20, 0xc0, 0x30);
const QColor kTracking(0xe0, 0xd0, 0x10);
const QColor kDisabled(0x80, 0x80, 0x80);
const QColor kColumn1Off(0xa0, 0x20, 0x60);
const QColor kColumn2Off(0x60, 0x10, 0x10);

// Column 0 looks the row up in an array of four, so row must stay within 0 to 3. Columns 1 and 2
// have one colour for row 0 and a single other one for the rows after it.
QColor cellColour(int column, int row)
{
    if (column == 1)
        return row == 0 ? kColumn1Off : QColor(0xf0, 0x80, 0xc0);
    if (column == 2)
        return row == 0 ? kColumn2Off : QColor(0xf0, 0x60, 0x60);
    const QColor rows[] = {kOff, kOn, kTracking, kDisabled};
    return rows[row];
}

class OnOff : public testing::Test
{
protected:
    void SetUp() override
    {
        // The numbers are minimum 0, maximum 1 and default 0, followed by no alternate default and
        // no value texts. Unless a test changes the value before bind, a button bound here starts
        // from 0.
        api.addParameter(QStringLiteral("kTest/kSwitch"),
                         Parameter{kElement, kSwitch, 0, 1, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kSelect"),
                         Parameter{kElement, kSelect, 0, 3, 0, std::nullopt, {}});
    }

    // A 40 x 20 button with a strip of 40 x 20 cells, bound to the address when one is given.
    COnOffButton* button(int rows, const QString& address = QString(), int columns = 1)
    {
        // The page becomes the parent and deletes the button, so tests keep a plain pointer and
        // never delete it.
        auto* made = new COnOffButton(&page, "switch");
        made->resize(40, 20);
        made->setnSubImages(rows);
        made->setnImageCategories(columns);
        made->setCombinedImage(widget_bench::solidStrip(QSize(40, 20), columns, rows, cellColour));
        made->setNamedAddress(address);
        return made;
    }

    // Call this once the button exists and has its address. The bound tests read the checked state
    // or click straight afterwards.
    void bind() { api.MAPI_assignServer(&page, 0); }

    // Keeps just the value of each recorded write, in the order of writing, so an unwanted second
    // write shows up as an extra entry in the comparison.
    std::vector<int> written() const
    {
        std::vector<int> values;
        for (const widget_bench::Write& write : api.writes())
            values.push_back(write.value);
        return values;
    }

    // Reads the double buffer and not the screen, so the page need not be visible. One pixel is
    // enough because each cell is a single flat colour, and (5, 5) lies inside a 40 x 20 cell.
    static QColor shown(const COnOffButton* made, QPoint at = QPoint(5, 5))
    {
        return pixel(made->doubleBufferPixmap(), at.x(), at.y());
    }

    // Members are destroyed in reverse order: the page goes first and takes its buttons with it
    // while the API and the fake timers still exist. Keep the page last.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

// One combination of swapped rows, checked state and held mouse button, with the colour expected
// for it. The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
struct RowCase
{
    const char* name;
    bool swapped;
    bool on;
    bool pressed;
    QColor expected;
};

class OnOffRows : public OnOff, public testing::WithParamInterface<RowCase>
{
};

TEST_P(OnOffRows, ATwoRowStripShowsTheRowOfTheState)
{
    const RowCase& row = GetParam();
    COnOffButton* made = button(2);
    made->setimagesSwapped(row.swapped);
    // The page is never shown, so the polish event that showing it would bring is sent by hand
    // before the picture is read.
    made->ensurePolished();
    made->setChecked(row.on);
    // The press is not followed by a release, so the button is still unchecked when its picture is
    // read.
    if (row.pressed)
        widget_bench::press(made, QPoint(10, 10));
    EXPECT_EQ(shown(made), row.expected);
}

// SwappedOff is unchecked, which would normally pick row 0; the swap turns that into row 1 and kOn
// is expected. PressedShowsOn covers a strip without a tracking row, where a held button borrows
// the on row.
INSTANTIATE_TEST_SUITE_P(Cases, OnOffRows,
                         testing::Values(RowCase{"Off", false, false, false, kOff},
                                         RowCase{"On", false, true, false, kOn},
                                         RowCase{"SwappedOff", true, false, false, kOn},
                                         RowCase{"SwappedOn", true, true, false, kOff},
                                         RowCase{"PressedShowsOn", false, false, true, kOn}),
                         [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST_F(OnOff, AFourRowStripHasItsTrackingAndDisabledRows)
{
    COnOffButton* made = button(4);
    made->ensurePolished();
    made->setEnabled(false);
    EXPECT_EQ(shown(made), kDisabled);
    made->setEnabled(true);
    // Gives the button its clicked look without a mouse event. The buffer is then brought up to
    // date before the pixel is read.
    made->setClicked(true);
    made->updateErasePixmap();
    EXPECT_EQ(shown(made), kTracking);
}

// start is the parameter's value before binding and onBefore the state that binding makes of it.
// written and onAfter are the result of one click.
struct ClipCase
{
    const char* name;
    bool hasOffState;
    int start;
    bool onBefore;
    std::vector<int> written;
    bool onAfter;
};

class OnOffClip : public OnOff, public testing::WithParamInterface<ClipCase>
{
};

// The button is on when the parameter equals the clip value less one. From 1 it starts off, and
// the click writes 2 and turns it on. From 2 it is already on: without an off state the click has
// nothing to write and the button stays on, while with an off state it writes 0 and goes off.
TEST_P(OnOffClip, AClipValueMakesTheButtonStandForOneValue)
{
    const ClipCase& row = GetParam();
    // Changes the model before bind reads it. This is not recorded as a write, which is why the
    // first case can expect an empty list.
    api.setValue(kElement, kSelect, 0, row.start);
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSelect"));
    made->setBoolClipValue(3);
    made->setHasOffState(row.hasOffState);
    bind();
    EXPECT_EQ(made->isChecked(), row.onBefore);
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_EQ(written(), row.written);
    EXPECT_EQ(made->isChecked(), row.onAfter);
}

// Clip 3: the button stands for the value 2.
INSTANTIATE_TEST_SUITE_P(Cases, OnOffClip,
                         testing::Values(ClipCase{"OnClickDoesNothing", false, 2, true, {}, true},
                                         ClipCase{"OffClickWritesTheValue", false, 1, false, {2}, true},
                                         ClipCase{"WithOffStateWritesZero", true, 2, true, {0}, false}),
                         [](const testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

// The parameter starts at 0, which inverted logic reads as on. The first click therefore writes 1
// and turns the button off, and the last one writes 0 and turns it on again.
TEST_F(OnOff, InvertedLogicWritesZeroForOnAndOneForOff)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSwitch"));
    made->setInvertedLogic(true);
    bind();
    EXPECT_TRUE(made->isChecked());
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_FALSE(made->isChecked());
    // A press while the click delay runs is not taken.
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_FALSE(made->isChecked());
    // Runs out the click delay, so that the next click is accepted.
    seams.timers.advance(100);
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_TRUE(made->isChecked());
    // Three clicks leave two writes, which proves that the one during the delay did not reach the
    // model either.
    EXPECT_EQ(written(), (std::vector<int>{1, 0}));
}

// With the push trigger the press alone toggles and writes. The same checks are repeated after the
// release because it must neither write a second time nor toggle back.
TEST_F(OnOff, APushTriggerWritesOnThePress)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSwitch"));
    made->setOnStateTrigger(COnOffButton::buttonPush);
    bind();
    widget_bench::press(made, QPoint(10, 10));
    EXPECT_EQ(written(), (std::vector<int>{1}));
    EXPECT_TRUE(made->isChecked());
    widget_bench::release(made, QPoint(10, 10));
    EXPECT_EQ(written(), (std::vector<int>{1}));
    EXPECT_TRUE(made->isChecked());
}

// Three rows give a tracking row but no disabled one. The checked state changes at once with the
// click; only the picture lags, and 99 ms plus 1 ms tests both sides of the limit.
TEST_F(OnOff, TheTrackingPictureStaysForAHundredMillisecondsAfterAClick)
{
    COnOffButton* made = button(3, QStringLiteral("00kTest/kSwitch"));
    bind();
    widget_bench::click(made, QPoint(10, 10));
    ASSERT_TRUE(made->isChecked());
    EXPECT_EQ(shown(made), kTracking);
    seams.timers.advance(99);
    EXPECT_EQ(shown(made), kTracking);
    seams.timers.advance(1);
    EXPECT_FALSE(made->isPressed());
    EXPECT_EQ(shown(made), kOn);
}

TEST_F(OnOff, ARefreshFromZeroToOneSwitchesOnAndWritesNothing)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSwitch"));
    bind();
    api.setValue(kElement, kSwitch, 0, 1);
    // setValue alters only the stored value, and notify then tells the widgets about it. A state
    // taken over from the model must not be written back to it.
    api.notify(kElement, kSwitch, 0);
    EXPECT_TRUE(made->isChecked());
    EXPECT_EQ(shown(made), kOn);
    EXPECT_TRUE(api.writes().empty());
}

// Clip value 2 makes the button stand for 1, and it starts off because the parameter is 0. Giving
// it 3 leaves it off, so nothing is written; giving it 1 turns it on and writes 1.
TEST_F(OnOff, ANonBoolValueTakesTheStateAndWritesWhenItChanges)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSelect"));
    made->setBoolClipValue(2);
    bind();
    made->setNonBoolValue(3);
    EXPECT_TRUE(api.writes().empty());
    made->setNonBoolValue(1);
    EXPECT_TRUE(made->isChecked());
    EXPECT_EQ(written(), (std::vector<int>{1}));
}

// The write depends on the automatic observer, while the toggle does not. After the observer is
// cut, the click still checks the button but the model keeps its old value.
TEST_F(OnOff, WithoutItsAutomaticObserverTogglingWritesNothing)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSwitch"));
    bind();
    made->disconnectAutomaticObserver();
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_TRUE(made->isChecked());
    EXPECT_TRUE(api.writes().empty());
}

// The click has to be refused before the toggle, so both the state and the list of writes must be
// unchanged.
TEST_F(OnOff, ADisabledUIButtonTakesNoClick)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSwitch"));
    made->setDisabledUI(true);
    bind();
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_FALSE(made->isChecked());
    EXPECT_TRUE(api.writes().empty());
}

// A picture smaller than its button
// ------------------------------------------------------------------------------

struct HitCase
{
    const char* name;
    QPoint at;
    bool hits;
};

class OnOffSmallPicture : public OnOff, public testing::WithParamInterface<HitCase>
{
};

TEST_P(OnOffSmallPicture, TakesClicksOnlyInsideThePictureAfterTheCorrection)
{
    // A 40 x 40 button; the picture, 20 x 20, at (10, 10): after moving the pointer 1 left and 3 up, clicks
    // count from (11, 13) to (30, 32).
    auto* made = new COnOffButton(&page, "small");
    made->resize(40, 40);
    made->setWidgetPicDrawPoint(QPoint(10, 10));
    made->setnSubImages(2);
    made->setCombinedImage(widget_bench::solidStrip(QSize(20, 20), 1, 2, cellColour));
    made->setNamedAddress(QStringLiteral("00kTest/kSwitch"));
    bind();
    // The rectangle covers 10 to 29 in both directions. A click at (30, 32) is corrected to (29,
    // 29), the last pixel inside, and one at (31, 33) to (30, 30), just outside.
    EXPECT_EQ(made->getMouseJudgeRect(), QRect(10, 10, 20, 20));
    widget_bench::click(made, GetParam().at);
    EXPECT_EQ(made->isChecked(), GetParam().hits);
    EXPECT_EQ(written(), GetParam().hits ? std::vector<int>{1} : std::vector<int>{});
}

// Some cases would turn out differently without the correction: (10, 12) and (20, 12) lie inside
// the uncorrected rectangle, and (30, 32) lies outside it. ButtonCornerOutside is within the
// button but far from the picture.
INSTANTIATE_TEST_SUITE_P(Cases, OnOffSmallPicture,
                         testing::Values(HitCase{"TopLeftInside", QPoint(11, 13), true},
                                         HitCase{"TopLeftOutside", QPoint(10, 12), false},
                                         HitCase{"BottomRightInside", QPoint(30, 32), true},
                                         HitCase{"BottomRightOutside", QPoint(31, 33), false},
                                         HitCase{"AboveThePicture", QPoint(20, 12), false},
                                         HitCase{"ButtonCornerOutside", QPoint(2, 4), false}),
                         [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

// A 20 x 20 picture at (10, 10) ends at pixel 29, so (10, 10) and (29, 29) are its corners. The
// pixels diagonally next to them must stay fully transparent.
TEST_F(OnOff, ASmallPictureIsDrawnAtItsDrawPoint)
{
    auto* made = new COnOffButton(&page, "small");
    made->resize(40, 40);
    made->setWidgetPicDrawPoint(QPoint(10, 10));
    made->setnSubImages(2);
    made->setCombinedImage(widget_bench::solidStrip(QSize(20, 20), 1, 2, cellColour));
    made->ensurePolished();
    EXPECT_EQ(shown(made, QPoint(10, 10)), kOff);
    EXPECT_EQ(shown(made, QPoint(29, 29)), kOff);
    EXPECT_EQ(shown(made, QPoint(9, 9)).alpha(), 0);
    EXPECT_EQ(shown(made, QPoint(30, 30)).alpha(), 0);
}

// Categories
// -------------------------------------------------------------------------------------------------------

TEST_F(OnOff, SetCurrentImageWithThreeCategoriesShowsThatColumnAndKeepsTheStrip)
{
    COnOffButton* made = button(2, QString(), 3);
    made->ensurePolished();
    made->setCurrentImage(1);
    EXPECT_EQ(shown(made), kColumn1Off);
    // The strip has to survive the polishing, unlike with one category, where the tests expect it
    // to be gone.
    EXPECT_FALSE(made->combinedImage().isNull());
    made->setCurrentImage(2);
    EXPECT_EQ(shown(made), kColumn2Off);
    // Valid columns are 0 to 2, so 3 is refused and the previous choice stays.
    made->setCurrentImage(3);
    EXPECT_EQ(made->currentImage(), 2);
}

// The category count is never set here, although the strip is drawn with three columns. The index
// must therefore stay at 0.
TEST_F(OnOff, SetCurrentImageWithOneCategoryIsIgnored)
{
    COnOffButton* made = new COnOffButton(&page, "one");
    made->resize(40, 20);
    made->setnSubImages(2);
    made->setCombinedImage(widget_bench::solidStrip(QSize(40, 20), 3, 2, cellColour));
    made->ensurePolished();
    // With a single category the combined image is no longer held after polishing.
    EXPECT_TRUE(made->combinedImage().isNull());
    made->setCurrentImage(1);
    EXPECT_EQ(made->currentImage(), 0);
    // One category over the whole strip width: the cell is 120 wide, its left end is column 0's colour.
    EXPECT_EQ(shown(made), kOff);
}

// rows and columns are the counts given to the button; strip tells whether it gets an image at
// all.
struct EmptyLookCase
{
    const char* name;
    int rows;
    int columns;
    bool strip;
};

class OnOffEmptyLook : public OnOff, public testing::WithParamInterface<EmptyLookCase>
{
};

TEST_P(OnOffEmptyLook, PaintsNothingButStillWorks)
{
    const EmptyLookCase& row = GetParam();
    auto* made = new COnOffButton(&page, "bare");
    made->resize(40, 20);
    made->setnSubImages(row.rows);
    made->setnImageCategories(row.columns);
    if (row.strip)
        made->setCombinedImage(widget_bench::solidStrip(QSize(40, 20), 1, 2, cellColour));
    made->setNamedAddress(QStringLiteral("00kTest/kSwitch"));
    bind();
    // Renders the widget into a pixmap, so that its painting really runs with no usable cells.
    made->grab();
    EXPECT_TRUE(widget_bench::allTransparent(made->doubleBufferPixmap()));
    widget_bench::click(made, QPoint(10, 10));
    // The missing look must not affect the control: the parameter starts at 0 and one click still
    // writes 1.
    EXPECT_EQ(written(), (std::vector<int>{1}));
}

// Each case has one cause for the empty look. The first has valid counts but no image, while the
// others have an image and one count of zero.
INSTANTIATE_TEST_SUITE_P(Cases, OnOffEmptyLook,
                         testing::Values(EmptyLookCase{"NoStrip", 2, 1, false},
                                         EmptyLookCase{"ZeroRows", 0, 1, true},
                                         EmptyLookCase{"ZeroCategories", 2, 0, true}),
                         [](const testing::TestParamInfo<EmptyLookCase>& info) { return info.param.name; });

// A page that is a picture cache: buttons of one name share one block of pictures.
class CachingPage : public QWidget, public TCacheServer
{
};

// Only the first button is given a strip and a row count, so it is polished first to fill the
// block. The second then shows kOff without having had an image of its own. The third has another
// name and gets its own block, which makes two blocks for three buttons.
TEST_F(OnOff, ButtonsOfOneNameUnderAPictureCacheShareTheirPictures)
{
    CachingPage cache;
    auto* first = new COnOffButton(&cache, "led");
    first->resize(40, 20);
    first->setnSubImages(2);
    first->setCombinedImage(widget_bench::solidStrip(QSize(40, 20), 1, 2, cellColour));
    auto* second = new COnOffButton(&cache, "led");
    second->resize(40, 20);
    auto* other = new COnOffButton(&cache, "other");
    first->ensurePolished();
    second->ensurePolished();
    other->ensurePolished();
    EXPECT_EQ(first->privateData(), second->privateData());
    EXPECT_TRUE(second->takenFromCache());
    EXPECT_EQ(shown(second), kOff);
    EXPECT_NE(other->privateData(), first->privateData());
    EXPECT_EQ(cache.blockCount(), 2);
}

// Selection object and information display
// --------------------------------------------------------------------

TEST_F(OnOff, WithoutAnAddressTheSelectionObjectIsReadAndWritten)
{
    // The address belongs to this object and the button has none, so a value can reach the
    // parameter only through the selection. With clip value 4 the button stands for 3, the top of
    // the parameter's range.
    auto* selection = new CSimpleNotifier(&page, nullptr);
    selection->setNamedAddress(QStringLiteral("00kTest/kSelect"));
    COnOffButton* made = button(2);
    made->setBoolClipValue(4);
    made->setHasOffState(true);
    made->setSelectionObject(selection);
    bind();
    widget_bench::click(made, QPoint(10, 10));
    EXPECT_EQ(written(), (std::vector<int>{3}));
    EXPECT_EQ(selection->getValue(), 3);

    // The selection object's address is the one copied.
    const std::vector<TParamInfo> records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].param, kSelect);
    EXPECT_EQ(records[0].value, 3);

    // A value given from outside takes the state for it.
    made->setNonBoolValue(0);
    // 0 is not the 3 this button stands for, so it goes off.
    EXPECT_FALSE(made->isChecked());
}

TEST_F(OnOff, EnteringAndLeavingShowAndHideTheInformation)
{
    COnOffButton* made = button(2, QStringLiteral("00kTest/kSwitch"));
    bind();
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack
    // and the counters can be read on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(made, &enter);
    EXPECT_EQ(api.informationShown(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(made, &leave);
    EXPECT_EQ(api.informationHidden(), 1);
}

// The properties the pages' forms set, by the names the forms use.
TEST_F(OnOff, FormsSetEveryPropertyByName)
{
    COnOffButton* made = button(2);
    // Each value has the type that the property returns, since the loop compares the variants
    // directly.
    const std::pair<const char*, QVariant> properties[] = {
        {"invertedLogic", true},     {"boolClipValue", 3},
        {"hasOffState", true},       {"disabledUI", true},
        {"disableAutoHide", true},   {"hasDisableImage", true},
        {"useTrackingImage", false}, {"namedAddress", QStringLiteral("00kTest/kSwitch")},
        {"undoEnable", false},       {"numDefaultKind", 2},
        {"nSubImages", 4},           {"nImageCategories", 2},
        {"imagesSwapped", true},     {"widgetPicDrawPoint", QPoint(3, 4)},
    };
    for (const auto& [name, value] : properties)
    {
        // For an undeclared name setProperty returns false but still stores a dynamic property,
        // which would then read back correctly. The return value is what catches a renamed or
        // removed property.
        EXPECT_TRUE(made->setProperty(name, value)) << name;
        EXPECT_EQ(made->property(name), value) << name;
    }
    // The triggers are set by the text of the enum key and checked through their getters, because
    // reading the property does not give that text back.
    EXPECT_TRUE(made->setProperty("onStateTrigger", QStringLiteral("buttonPush")));
    EXPECT_EQ(made->onStateTrigger(), COnOffButton::buttonPush);
    EXPECT_TRUE(made->setProperty("offStateTrigger", QStringLiteral("buttonPush")));
    EXPECT_EQ(made->offStateTrigger(), COnOffButton::buttonPush);
    EXPECT_TRUE(made->setProperty("focusColor", QColor(Qt::red)));
    // The property accepts a colour, so setting it by name succeeds, but reading it gives an
    // invalid colour.
    EXPECT_FALSE(made->property("focusColor").value<QColor>().isValid());
}

} // namespace onoff_test
