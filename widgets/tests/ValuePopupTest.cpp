/*
 * Opens a CVPopup field's list window and checks how field, list and spin part share one value,
 * what they write to a ChooserMemAPI and what they paint. The fixture makes fields of known
 * geometry, bound to a parameter or fed with labels, and closes whatever a test leaves open. A
 * test opens the list, sends mouse, wheel or key events to the list or the field, advances the
 * timers by hand where scrolling is involved, and reads the value, the recorded writes or the
 * pixels. While the list is open the spin part lives in the list window and returns to the field
 * on closing, which is why deletion in that state has tests of its own.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <map>

#include "ChooserMemAPI.h"
#include "WidgetBench.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace value_popup_test
{

using widget_bench::ChooserMemAPI;
using widget_bench::Parameter;
using widget_bench::pixel;

constexpr int kElement = 8;
constexpr int kWave = 1;
constexpr int kLevel = 2;
constexpr int kDepth = 3;
// Row height and spacer make a pitch of 22 pixels from one row's top to the next.
constexpr int kRowHeight = 20;
constexpr int kSpacer = 2;

// All five colours differ, so a sampled pixel names the kind of row or gap it was taken from.
const QColor kBackground(0x10, 0x10, 0x10);
const QColor kOdd(0x40, 0x20, 0x20);
const QColor kEven(0x20, 0x40, 0x20);
const QColor kSelect(0x20, 0x20, 0xc0);
const QColor kFocus(0xc0, 0xc0, 0x20);

// The value texts "W0" .. "W19".
QStringList waveTexts()
{
    // Twenty texts match the range 0 to 19 of the wave parameter, one for each value.
    QStringList texts;
    for (int i = 0; i < 20; ++i)
        texts.append(QStringLiteral("W%1").arg(i));
    return texts;
}

void sendKey(QWidget* widget, QEvent::Type type, int qtKey)
{
    // Press and release are sent separately, because the list reacts to each of them differently:
    // Return picks on the press and closes on the release.
    QKeyEvent event(type, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Holds the API, the page and helpers for making fields. Fields are children of page, which both
// deletes them and lets TearDown find them.
class Popup : public testing::Test
{
protected:
    void SetUp() override
    {
        api.addParameter(QStringLiteral("kTest/kWave"),
                         Parameter{kElement, kWave, 0, 19, 0, std::nullopt, waveTexts()});
        // The level and depth parameters have no value texts; they serve as the companions that
        // Escape must restore.
        api.addParameter(QStringLiteral("kTest/kLevel"),
                         Parameter{kElement, kLevel, 0, 127, 100, std::nullopt, {}});
        api.addParameter(QStringLiteral("kTest/kDepth"),
                         Parameter{kElement, kDepth, 0, 127, 10, std::nullopt, {}});
        page.resize(400, 600);
    }
    void TearDown() override
    {
        // A popup left open would take the next test's input.
        for (CVPopup* field : page.findChildren<CVPopup*>())
            field->popupClose();
    }

    // A field at (50, 250) with a 100 x 20 select rectangle, its spin part at (104, 2), a list window large
    // enough for its rows, and list colours the tests read back; the item texts start 20 pixels into a row.
    CVPopup* field(const QString& labels = QString(), const QString& address = QString(), int popupItems = 13,
                   bool loop = false)
    {
        // The page owns the field, so a test may drop the returned pointer or delete the field
        // itself.
        auto* made = new CVPopup(&page);
        made->setGeometry(50, 250, 120, 20);
        made->setSelectRect(QRect(0, 0, 100, kRowHeight));
        made->setSpinRect(QRect(104, 2, 14, 16));
        made->setSpinImage(widget_bench::solidStrip(QSize(14, 16), 2, 3,
                                                    [](int, int row) { return row == 0 ? kOdd : kFocus; }));
        made->setPopupItems(popupItems);
        made->setPopupItemVSpacer(kSpacer);
        // Thirteen rows of 20 with twelve spacers of 2 need 284 pixels, well inside the height of
        // 520.
        made->setPopupGeometry(QRect(-90, -240, 230, 520));
        // Text starts 20 pixels in, so colours sampled 2 pixels from a row's left edge cannot hit
        // a letter.
        made->setTextOffset(QPoint(20, 0));
        made->setLoop(loop);
        made->setPopupBackgroundColor(kBackground);
        made->setOddLineColor(kOdd);
        made->setEvenLineColor(kEven);
        made->setSelectBackgroundColor(kSelect);
        made->setFocusBackgroundColor(kFocus);
        if (!address.isEmpty())
            made->setNamedAddress(address);
        // The field is polished before labels and binding reach it.
        made->ensurePolished();
        // A null string means no call at all, while an empty but non-null one would be passed on.
        // Tests that need other settings before the labels leave them out here and call setLabels
        // themselves.
        if (!labels.isNull())
            made->setLabels(labels);
        if (!address.isEmpty())
        {
            // Binds after the address is set, then clears the records so that a test sees only the
            // writes it causes.
            api.MAPI_assignServer(&page, 0);
            api.clearRecords();
        }
        return made;
    }

    // A bound field over the 20 wave values, open at the value.
    CVPopupPrivatePopup* openWaves(int start, bool loop = false, CVPopup** made = nullptr)
    {
        // The start value is stored before the field is made, so the binding already finds it and
        // the list opens at that item.
        api.setValue(kElement, kWave, 0, start);
        CVPopup* chooser = field(QString(), QStringLiteral("00kTest/kWave"), 13, loop);
        chooser->popupOpen(false, false);
        if (made)
            *made = chooser;
        // The window exists only once the list has been opened; before that the field returns
        // null.
        return chooser->listWindow();
    }

    std::vector<int> written(int param) const
    {
        // Keeps the order of the writes and also repeated values, so a test can tell one write
        // from two.
        std::vector<int> values;
        for (const widget_bench::Write& write : api.writes())
            if (write.param == param)
                values.push_back(write.value);
        return values;
    }

    // The colour each visible item's row is filled with, by item.
    static std::map<int, QColor> rowColours(CVPopupPrivatePopup* list)
    {
        // Flushed first, because the buffer is read directly and must hold the rows as they are
        // after the latest move.
        list->flushErasePixmap(true);
        const QImage image = list->doubleBufferPixmap().toImage();
        std::map<int, QColor> colours;
        for (int row = 0; row < list->rows(); ++row)
        {
            const int item = list->itemOfRow(row);
            // Rows without an item have no stripe, and the row under the pointer is painted as
            // hovered, so both are left out. Items are the keys: in a looping list with fewer
            // items than rows the lowest row of an item would win, and the looping cases here
            // avoid that with 15 items in 13 rows.
            if (item >= 0 && row != list->hover())
                colours[item] = pixel(image, list->rowRect(row).left() + 2, list->rowRect(row).center().y());
        }
        return colours;
    }

    // Destruction runs backwards, so page and the fields on it go while api and seams are still
    // alive.
    widget_bench::FakeSeams seams;
    ChooserMemAPI api;
    QWidget page;
};

// The field
// ----------------------------------------------------------------------------------------------------------

TEST_F(Popup, ThreeUnboundLabelsGiveARangeOf0To2AndValue1ShowsTheSecondAlsoAsTheListsCurrentRow)
{
    // Without a binding the labels alone set the range: three texts give 0 to 2.
    CVPopup* made = field(QStringLiteral("Sine;Saw;Square"));
    EXPECT_EQ(made->minimum(), 0);
    EXPECT_EQ(made->maximum(), 2);
    made->setValue(1);
    EXPECT_EQ(made->shownText(), QStringLiteral("Saw"));
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();
    ASSERT_NE(list, nullptr);
    // rowsAbove() counts the rows over the current one and so is also the index of the current
    // row, 6 with thirteen rows.
    EXPECT_EQ(list->items().value(list->itemOfRow(list->rowsAbove())), QStringLiteral("Saw"));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Popup, TwoSeparatorsInARowMakeAnEmptyItemWithARowOfItsOwn)
{
    // Empty parts between separators count as items. Dropping them would shift Square from value 2
    // to 1.
    CVPopup* made = field(QStringLiteral("Sine;;Square"));
    EXPECT_EQ(made->maximum(), 2);
    made->setValue(2);
    EXPECT_EQ(made->shownText(), QStringLiteral("Square"));
    made->setValue(1);
    // Qt compares a null and an empty string as equal, so this holds for either.
    EXPECT_EQ(made->shownText(), QString());
    made->popupOpen(false, false);
    EXPECT_EQ(made->listWindow()->items(), (QStringList{"Sine", "", "Square"}));
}

TEST_F(Popup, WithoutLabelsOrBindingTheRangeIs0To0)
{
    CVPopup* made = field(QString());
    // The helper skips a null string, so the call is made here to pass it to the field.
    made->setLabels(QString());
    EXPECT_EQ(made->maximum(), 0);
    EXPECT_EQ(made->shownText(), QString());
}

TEST_F(Popup, ABoundFieldTakesItsTextsFromTheMemoryAPIAndAnnouncesItemAndCategory)
{
    // The stored 3 and not the two labels must decide the text, since a bound field asks the
    // memory API.
    api.setValue(kElement, kWave, 0, 3);
    CVPopup* made = field(QStringLiteral("only;two"), QStringLiteral("00kTest/kWave"));
    made->setTableId(5);
    // Preparing the field hands the table to its spin part, which is told of the change too.
    made->polish();
    made->setCategorySplit(QStringLiteral(":"));
    std::vector<QString> items;
    std::vector<QString> categories;
    // The signal is overloaded, so the text version has to be picked explicitly. Both connections
    // are made after binding, which leaves the one notification below as their only source.
    QObject::connect(made, qOverload<const QString&>(&CVPopup::valueChanged),
                     [&items](const QString& text) { items.push_back(text); });
    QObject::connect(made, &CVPopup::categoryChanged,
                     [&categories](const QString& text) { categories.push_back(text); });
    api.notify(kElement, kWave, 0);
    EXPECT_EQ(made->shownText(), QStringLiteral("W3"));
    // A text without the separator has no category.
    EXPECT_EQ(categories, (std::vector<QString>{QString()}));
    EXPECT_EQ(items, (std::vector<QString>{QStringLiteral("W3")}));
    EXPECT_EQ(api.lastTable, 5);

    // Twenty values but two labels: every item is the memory API's text, one request per value.
    api.displayRequests = 0;
    made->popupOpen(false, false);
    EXPECT_EQ(made->listWindow()->items(), waveTexts());
    EXPECT_EQ(api.displayRequests, 20);
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Popup, EscapeClosesTheListAndWritesBackTheFieldAndEveryCompanionOnceEach)
{
    api.setValue(kElement, kWave, 0, 4);
    api.setValue(kElement, kLevel, 0, 90);
    api.setValue(kElement, kDepth, 0, 30);
    CVPopup* chooser = field(QString(), QStringLiteral("00kTest/kWave"));
    chooser->setUndoNamedAddressList(QStringLiteral("00kTest/kLevel;00kTest/kDepth"));
    // The field was bound inside field(), before it had companions, so the server is assigned
    // again to bind those as well. It must happen before opening, when the values to restore are
    // taken.
    api.MAPI_assignServer(&page, 0);
    chooser->popupOpen(false, false);
    CVPopupPrivatePopup* list = chooser->listWindow();

    // The list moves, and the companions change meanwhile.
    sendKey(list, QEvent::KeyPress, Qt::Key_Up);
    // Key_Up raises the value, 4 to 5, and so moves towards later items.
    sendKey(list, QEvent::KeyRelease, Qt::Key_Up);
    api.MAPI_setIndParam(kElement, kLevel, 0, 11, 0, IMemAPI::ePostUpdate);
    api.MAPI_setIndParam(kElement, kDepth, 0, 12, 0, IMemAPI::ePostUpdate);
    ASSERT_EQ(api.value(kElement, kWave, 0), 5);
    // Drops the writes made while the list was open; what follows is the restoring alone.
    api.clearRecords();

    // Escape acts on the press, without waiting for a release as Return does.
    sendKey(list, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(chooser->isOpen());
    EXPECT_FALSE(list->isVisible());
    std::vector<std::pair<int, int>> writes;
    for (const widget_bench::Write& write : api.writes())
        writes.emplace_back(write.param, write.value);
    // The field comes first and the companions follow in the order of their address list, each
    // with its value from the moment of opening: 4, 90 and 30.
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{kWave, 4}, {kLevel, 90}, {kDepth, 30}}));

    // Escape on the closed field later restores nothing: those values belonged to that opening.
    api.clearRecords();
    sendKey(chooser, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(Popup, ReturnEmitsSelectedOnThePressAndTheListClosesOnTheRelease)
{
    CVPopup* made = field(QStringLiteral("A;B;C;D"));
    // Return picks the item that is already current, so selected is emitted even though the value
    // stays 2.
    made->setValue(2);
    std::vector<int> picked;
    QObject::connect(made, &CVPopup::selected, [&picked](int value) { picked.push_back(value); });
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();
    ASSERT_TRUE(list->isVisible());
    // Opening moves the keyboard focus to the list, which is how real key presses would reach it.
    EXPECT_EQ(QApplication::focusWidget(), list);

    sendKey(list, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(picked, (std::vector<int>{2}));
    EXPECT_TRUE(list->isVisible());
    sendKey(list, QEvent::KeyRelease, Qt::Key_Return);
    // Closing hides the window without deleting it, so the pointer taken earlier can still be
    // asked.
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(made->isOpen());
    // The spin part is back in the field, in its closed look.
    EXPECT_EQ(made->spinPart()->parentWidget(), made);
    EXPECT_EQ(made->spinPart()->geometry(), QRect(104, 2, 14, 16));
    EXPECT_EQ(made->spinPart()->currentImage(), 0);
}

TEST_F(Popup, TheSpinPartStepsWithoutOpeningTheListAndTheWheelStepsAnywhereOnTheField)
{
    api.setValue(kElement, kWave, 0, 7);
    CVPopup* made = field(QString(), QStringLiteral("00kTest/kWave"));
    CSpinButton* spin = made->spinPart();
    ASSERT_EQ(spin->geometry(), QRect(104, 2, 14, 16));
    // A click near the top of the 16 pixel high spin part steps up, 7 to 8. The list of exactly
    // one value also rules out a second write from the field.
    widget_bench::click(spin, QPoint(7, 2));
    EXPECT_EQ(written(kWave), (std::vector<int>{8}));
    EXPECT_EQ(made->listWindow(), nullptr);
    EXPECT_EQ(made->value(), 8);
    // Outside the spin rectangle, one step per notch.
    widget_bench::wheel(made, QPoint(10, 10), 120);
    EXPECT_EQ(written(kWave), (std::vector<int>{8, 9}));
    EXPECT_EQ(made->listWindow(), nullptr);

    // Unbound, the spin part and the field keep each other's value.
    CVPopup* local = field(QStringLiteral("A;B;C"));
    widget_bench::click(local->spinPart(), QPoint(7, 2));
    EXPECT_EQ(local->value(), 1);
    EXPECT_EQ(local->shownText(), QStringLiteral("B"));
}

TEST_F(Popup, APressOnTheSelectRectangleOpensTheListWithItsCurrentRowMarked)
{
    CVPopup* made = field(QStringLiteral("A;B;C"));
    // The press alone opens the list, with no release needed, and marks the current row as
    // hovered.
    widget_bench::press(made, QPoint(30, 10));
    ASSERT_NE(made->listWindow(), nullptr);
    EXPECT_TRUE(made->isOpen());
    EXPECT_EQ(made->listWindow()->hover(), made->listWindow()->rowsAbove());
    // The spin part is moved into the list window for as long as it is open and shows its second
    // image there.
    EXPECT_EQ(made->spinPart()->parentWidget(), made->listWindow());
    EXPECT_EQ(made->spinPart()->currentImage(), 1);
}

TEST_F(Popup, AFieldDeletedWithItsListOpenTakesListAndSpinPartWithIt)
{
    CVPopup* made = field(QStringLiteral("A;B;C"));
    made->popupOpen(false, false);
    // A QPointer turns null when its object is destroyed, so it can be checked after the delete
    // where a plain pointer could not.
    QPointer<CVPopupPrivatePopup> list = made->listWindow();
    QPointer<CVPopupPrivateSpin> spin = made->spinPart();
    // Confirms the situation under test: the spin part is now a child of the list, so its lifetime
    // depends on the list as well as on the field.
    ASSERT_EQ(spin->parentWidget(), list.data());
    delete made;
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(spin.isNull());
}

// Watches every event the field and its spin part receive, as a page's information display does.
class CountingFilter : public QWidget
{
public:
    using QWidget::QWidget;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts and then passes the event to the base class, which lets it through, so watching
        // does not change what the field does.
        ++seen;
        return QWidget::eventFilter(watched, event);
    }
    int seen = 0;
};

TEST_F(Popup, AShownPanelDeletedWithSeveralListsOpenTakesThemAll)
{
    // The panel is no child of page, so TearDown does not find these fields; deleting the panel is
    // what has to clean them up.
    auto* panel = new QWidget;
    panel->resize(300, 400);
    QList<QPointer<CVPopupPrivatePopup>> lists;
    for (int i = 0; i < 3; ++i)
    {
        auto* made = new CVPopup(panel);
        made->setGeometry(20, 20 + 40 * i, 120, 20);
        made->setSelectRect(QRect(0, 0, 100, kRowHeight));
        made->setSpinRect(QRect(104, 2, 14, 16));
        made->setLabels(QStringLiteral("A;B;C"));
    }
    panel->show();
    for (CVPopup* made : panel->findChildren<CVPopup*>())
    {
        // openConfirm is called by name through Qt's meta-object system. invokeMethod returns
        // false if there is no such method, and the test stops there.
        ASSERT_TRUE(QMetaObject::invokeMethod(made, "openConfirm"));
        ASSERT_TRUE(made->isOpen());
        lists.append(made->listWindow());
    }
    // Three lists are open at the same time here, and each must go with its own field while the
    // panel's children are being deleted.
    delete panel;
    for (const QPointer<CVPopupPrivatePopup>& list : lists)
        EXPECT_TRUE(list.isNull());
}

TEST_F(Popup, AParentFilteringItsFieldsEventsMayGoWhileTheListIsOpen)
{
    auto* parent = new CountingFilter;
    parent->setGeometry(0, 0, 300, 400);
    auto* made = new CVPopup(parent);
    made->setGeometry(50, 250, 120, 20);
    made->setSelectRect(QRect(0, 0, 100, kRowHeight));
    made->setSpinRect(QRect(104, 2, 14, 16));
    made->setLabels(QStringLiteral("A;B;C"));
    made->installEventFilter(parent);
    // Field, spin part and, further down, the list window all report to the same parent, so events
    // that any of them receives on the way out may be sent to it.
    made->spinPart()->installEventFilter(parent);
    made->ensurePolished();
    parent->show();
    made->popupOpen(false, false);
    made->listWindow()->installEventFilter(parent);
    QPointer<CVPopupPrivatePopup> list = made->listWindow();
    ASSERT_TRUE(list && list->isVisible());
    // Shows that the filter was really in use before the deletion.
    EXPECT_GT(parent->seen, 0);
    // A QWidget deletes its children in the base class destructor. By then the CountingFilter part
    // of the parent, with its counter, is already gone, although the children still have it as
    // their filter.
    delete parent;
    EXPECT_TRUE(list.isNull());
}

// The list window
// ------------------------------------------------------------------------------------------------------

struct LayoutCase
{
    const char* name;
    int items;
    bool loop;
    int current;
    int popupItems;
    std::vector<int> rowItems; // per row, -1 for an empty row
    bool arrows;
};

class PopupLayout : public Popup, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PopupLayout, RowsShowTheNeighboursOfTheCurrentItem)
{
    const LayoutCase& layout = GetParam();
    QStringList labels;
    for (int i = 0; i < layout.items; ++i)
        labels.append(QStringLiteral("L%1").arg(i));
    CVPopup* made = field(labels.join(QLatin1Char(';')), QString(), layout.popupItems, layout.loop);
    made->setValue(layout.current);
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();
    std::vector<int> rowItems;
    // Asks for every row, including empty ones, so the comparison also fixes the number of rows.
    for (int row = 0; row < list->rows(); ++row)
        rowItems.push_back(list->itemOfRow(row));
    EXPECT_EQ(rowItems, layout.rowItems);
    // The areas exist when there are more items than rows: 20 items in 13 rows have them, 5 items
    // in 13 rows do not, with or without looping.
    EXPECT_EQ(list->itemUpArea().isValid(), layout.arrows);
    EXPECT_EQ(list->itemDownArea().isValid(), layout.arrows);
}

// The current item sits in row (rows - 1) / 2, rounded down: row 6 of 13, row 2 of 5, row 1 of 4.
// Looping fills the other rows by wrapping, so with five items at item 0 the top row shows -6
// modulo 5, which is 4. Zero wanted rows still give one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupLayout,
    testing::Values(
        LayoutCase{"FiveItems", 5, false, 0, 13, {-1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 4, -1, -1}, false},
        LayoutCase{"FiveItemsLoop", 5, true, 0, 13, {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}, false},
        LayoutCase{"TwentyItems", 20, false, 0, 13, {-1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6}, true},
        LayoutCase{"TwentyItemsAtTheEnd", 20, false, 19, 5, {17, 18, 19, -1, -1}, true},
        LayoutCase{"NoPopupItemsOneRow", 5, false, 2, 0, {2}, true},
        LayoutCase{"EvenPopupItems", 9, false, 4, 4, {3, 4, 5, 6}, true}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(Popup, WithTwentyItemsAtTheFirstTheUpAreaExistsButItsArrowIsHiddenAndCannotBeHovered)
{
    CVPopupPrivatePopup* list = openWaves(0);
    // The area keeps its place even when there is nothing to scroll to; only the arrow goes, and
    // with it the hit.
    ASSERT_TRUE(list->itemUpArea().isValid());
    EXPECT_FALSE(list->arrowShown(CVPopupPrivatePopup::kItemUp));
    EXPECT_EQ(list->hitTest(list->itemUpArea().center()), CVPopupPrivatePopup::kNothing);
    EXPECT_TRUE(list->arrowShown(CVPopupPrivatePopup::kItemDown));
    EXPECT_EQ(list->hitTest(list->itemDownArea().center()), CVPopupPrivatePopup::kItemDown);
}

TEST_F(Popup, ClickingRow4WithSixRowsAboveAndCurrentItem10SelectsItem8AndCloses)
{
    CVPopup* made = nullptr;
    CVPopupPrivatePopup* list = openWaves(10, false, &made);
    std::vector<int> picked;
    QObject::connect(made, &CVPopup::selected, [&picked](int value) { picked.push_back(value); });
    // Row 6 holds item 10, so row 4 lies two before it and holds item 8.
    const QPoint row4 = list->rowRect(4).center();
    widget_bench::click(list, row4);
    // One write for the whole click: picking and closing do not each write the value.
    EXPECT_EQ(written(kWave), (std::vector<int>{8}));
    EXPECT_EQ(picked, (std::vector<int>{8}));
    EXPECT_FALSE(made->isOpen());
    // The click is one undo step holding the value before.
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].at(0).variant.toInt(), 10);
}

TEST_F(Popup, APressOnOneRowAndAReleaseOnAnotherSelectNothing)
{
    CVPopup* made = nullptr;
    CVPopupPrivatePopup* list = openWaves(10, false, &made);
    // A row is picked only if press and release fall on the same one, so sliding off it cancels
    // the pick and leaves the list open.
    widget_bench::press(list, list->rowRect(4).center());
    widget_bench::move(list, list->rowRect(5).center());
    widget_bench::release(list, list->rowRect(5).center());
    EXPECT_TRUE(api.writes().empty());
    EXPECT_TRUE(made->isOpen());
    // A press in a spacer between rows is no row either.
    EXPECT_EQ(list->hitTest(QPoint(list->rowArea().left() + 5, list->rowRect(5).bottom() + 1)),
              CVPopupPrivatePopup::kNothing);
}

TEST_F(Popup, CategoriesAABAGiveThreeEntriesAndClickingTheThirdSelectsTheFourthTextAndStaysOpen)
{
    // The labels are held back so that the separator is set before they arrive.
    CVPopup* made = field(QString());
    made->setCategorySplit(QStringLiteral(":"));
    made->setCategoryWidth(60);
    made->setCategoryHSpacer(4);
    made->setLabels(QStringLiteral("A:one;A:two;B:three;A:four"));
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();
    // A category entry stands for a run of neighbouring items with the same prefix, not for a
    // distinct name, so the later A gets an entry of its own. Its index is 2, and the first item
    // of that run is item 3.
    EXPECT_EQ(list->categories(), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(list->itemCategories(), (QList<int>{0, 0, 1, 2}));
    EXPECT_EQ(list->items(), (QStringList{"one", "two", "three", "four"}));
    // Three entries in thirteen rows: centred, five rows down.
    EXPECT_EQ(list->categoryOffset(), 5 * (kRowHeight + kSpacer));
    // The column ends 4 pixels short of the rows: from 64 to 5 pixels left of them is a width of
    // 60, and the 4 columns between are the spacer.
    EXPECT_EQ(list->categoryColumn(), QRect(QPoint(list->rowArea().left() - 64, list->rowArea().top()),
                                            QPoint(list->rowArea().left() - 5, list->rowArea().bottom())));

    std::vector<int> picked;
    QObject::connect(made, &CVPopup::selected, [&picked](int value) { picked.push_back(value); });
    // A click on a category selects its first item but keeps the list open, unlike a click on an
    // item row.
    widget_bench::click(list, list->categoryRowRect(2).center());
    EXPECT_EQ(made->value(), 3);
    EXPECT_EQ(made->shownText(), QStringLiteral("four"));
    EXPECT_EQ(picked, (std::vector<int>{3}));
    EXPECT_TRUE(made->isOpen());
}

TEST_F(Popup, RestingOnTheDownArrowStepsAfter300ThenEvery100MillisecondsAsOneUndoStep)
{
    CVPopupPrivatePopup* list = openWaves(5);
    // Moving with no button held is enough to start scrolling.
    widget_bench::move(list, list->itemDownArea().center(), Qt::NoButton);
    EXPECT_EQ(list->scrollTarget(), CVPopupPrivatePopup::kItemDown);
    // Time passes only through advance(), so the last millisecond before the first step can be
    // checked exactly.
    seams.timers.advance(299);
    EXPECT_TRUE(written(kWave).empty());
    seams.timers.advance(1);
    EXPECT_EQ(written(kWave), (std::vector<int>{6}));
    seams.timers.advance(100);
    seams.timers.advance(100);
    EXPECT_EQ(written(kWave), (std::vector<int>{6, 7, 8}));
    // The step keeps 5, the value before the first tick. One record per tick would make the user
    // undo a single scroll several times.
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].at(0).variant.toInt(), 5);
    // Leaving the arrow: the timer finds nothing to scroll.
    widget_bench::move(list, list->rowRect(2).center(), Qt::NoButton);
    seams.timers.advance(300);
    EXPECT_EQ(written(kWave).size(), 3u);
}

// A start value in a looping list of twenty items, and what the first three ticks of the down
// arrow write.
struct WrapScrollCase
{
    const char* name;
    int start;
    std::vector<int> expected; // values written by the first three ticks
};

class PopupWrapScroll : public Popup, public testing::WithParamInterface<WrapScrollCase>
{
};

TEST_P(PopupWrapScroll, WithLoopTheScrollPassesTheEndOnlyAtItsFirstStep)
{
    CVPopupPrivatePopup* list = openWaves(GetParam().start, true);
    widget_bench::move(list, list->itemDownArea().center(), Qt::NoButton);
    // The three calls cover exactly three ticks, the first after the long delay and two at the
    // short interval.
    seams.timers.advance(300);
    seams.timers.advance(100);
    seams.timers.advance(100);
    EXPECT_EQ(written(kWave), GetParam().expected);
}

// From 19 the first step wraps to 0 and scrolling goes on to 1 and 2. From 18 the first step
// reaches 19 and the remaining ticks write nothing, so a resting pointer stops at the end instead
// of running round.
INSTANTIATE_TEST_SUITE_P(Cases, PopupWrapScroll,
                         testing::Values(WrapScrollCase{"FromTheLast", 19, {0, 1, 2}},
                                         WrapScrollCase{"ReachingTheLast", 18, {19}}),
                         [](const testing::TestParamInfo<WrapScrollCase>& info) { return info.param.name; });

// A list and one way of moving it by a single row, either a click next to the current row or a
// wheel notch.
struct StripeCase
{
    const char* name;
    int items;
    bool loop;
    int start;
    // Moves the list by a click on this row, or (-1) by a wheel step forward (wheel -120) or backward (120).
    int clickRow;
    int wheel;
};

class PopupStripes : public Popup, public testing::WithParamInterface<StripeCase>
{
};

TEST_P(PopupStripes, EveryItemKeepsItsStripeColourWhenTheListMovesByOneRow)
{
    const StripeCase& step = GetParam();
    QStringList labels;
    for (int i = 0; i < step.items; ++i)
        labels.append(QStringLiteral("S%1").arg(i));
    CVPopup* made = field(labels.join(QLatin1Char(';')), QString(), 13, step.loop);
    made->setValue(step.start);
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();
    // Taken before the move as the reference. A stripe chosen from the row number alone would
    // fail, because each item changes row by one and would swap colours.
    const std::map<int, QColor> before = rowColours(list);
    const int oldCurrent = list->current();
    // A click picks and closes; the window keeps the rows it would show, drawn on request.
    if (step.clickRow >= 0)
        widget_bench::click(list, list->rowRect(step.clickRow).center());
    else
        widget_bench::wheel(list, list->rowRect(6).center(), step.wheel);
    // Without a real move the colours would match trivially.
    ASSERT_NE(list->current(), oldCurrent);
    const std::map<int, QColor> after = rowColours(list);
    int compared = 0;
    for (const auto& [item, colour] : after)
    {
        // The current item is painted in the selection colour, so the old and the new one each
        // lack a stripe in one of the two pictures. Items that have just scrolled into view have
        // nothing to compare with.
        if (item == oldCurrent || item == list->current() || !before.count(item))
            continue;
        EXPECT_EQ(colour, before.at(item)) << "item " << item;
        ++compared;
    }
    // Keeps the test from passing on too few items. In the smallest case, seven items less the old
    // and new current ones, five remain at most.
    EXPECT_GT(compared, 3);
}

// Current is row 6, so a click on row 5 steps back and one on row 7 steps forward, from item 14
// over the end to 0 in the looping case. Fifteen is odd, so there items 14 and 0 are neighbours
// with the same parity.
INSTANTIATE_TEST_SUITE_P(Cases, PopupStripes,
                         testing::Values(StripeCase{"WheelForward", 20, false, 8, -1, -120},
                                         StripeCase{"WheelBackward", 20, false, 8, -1, 120},
                                         StripeCase{"OddCountForward", 7, false, 3, -1, -120},
                                         StripeCase{"OddCountBackward", 7, false, 3, -1, 120},
                                         StripeCase{"AcrossTheWrapForward", 15, true, 14, -1, -120},
                                         StripeCase{"AcrossTheWrapBackward", 15, true, 0, -1, 120},
                                         StripeCase{"ClickAbove", 20, false, 8, 5, 0},
                                         StripeCase{"ClickAboveOddCount", 7, false, 3, 5, 0},
                                         StripeCase{"ClickBelowAcrossTheWrap", 15, true, 14, 7, 0}),
                         [](const testing::TestParamInfo<StripeCase>& info) { return info.param.name; });

TEST_F(Popup, AWheelStepOverTheCategoryColumnScrollsItAndLightsTheArrowFor100Milliseconds)
{
    CVPopup* made = field(QString(), QString(), 3);
    made->setCategorySplit(QStringLiteral(":"));
    made->setCategoryWidth(60);
    made->setLabels(QStringLiteral("A:1;B:2;C:3;D:4;E:5;F:6"));
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();
    // Six categories in three rows leave something to scroll, which the wheel step needs.
    ASSERT_EQ(list->visibleCategories(), 3);
    EXPECT_EQ(list->firstCategory(), 0);
    widget_bench::wheel(list, list->categoryRowRect(1).center(), -120);
    EXPECT_EQ(list->firstCategory(), 1);
    // The wheel lights the arrow through the same scroll target that hovering sets, but here it
    // goes out by itself after 100 milliseconds.
    EXPECT_EQ(list->scrollTarget(), CVPopupPrivatePopup::kCategoryDown);
    seams.timers.advance(99);
    EXPECT_EQ(list->scrollTarget(), CVPopupPrivatePopup::kCategoryDown);
    seams.timers.advance(1);
    EXPECT_EQ(list->scrollTarget(), CVPopupPrivatePopup::kNothing);
    // Scrolling the categories only changes which are visible; the value stays.
    EXPECT_EQ(made->value(), 0);
}

// Pixels
// -----------------------------------------------------------------------------------------------------

TEST_F(Popup, EachRowStartsAtItsPitchAndTheCurrentRowLiesExactlyOnTheSelectRectangle)
{
    CVPopup* made = field(QStringLiteral("a;b;c;d;e;f;g;h;i;j"), QString(), 13, false);
    // Item 4 lies in row 6, which puts item 0 in row 2 and item 9 in row 11, with empty rows above
    // and below.
    made->setValue(4);
    made->popupOpen(false, false);
    CVPopupPrivatePopup* list = made->listWindow();

    const QRect current = list->rowRect(list->rowsAbove());
    // The list is a window of its own, so its geometry is already global, while the field's
    // rectangle has to be mapped. Equal rectangles mean that the current item appears exactly over
    // the field's text.
    EXPECT_EQ(QRect(list->geometry().topLeft() + current.topLeft(), current.size()),
              QRect(made->mapToGlobal(made->selectRect().topLeft()), made->selectRect().size()));

    list->flushErasePixmap(true);
    const QImage image = list->doubleBufferPixmap().toImage();
    const int x = list->rowArea().left() + 2;
    for (int row = list->firstDrawnRow(); row <= list->lastDrawnRow(); ++row)
    {
        const int top = list->rowArea().top() + row * (kRowHeight + kSpacer);
        // The first and the last pixel line of a row must match in colour and the lines just
        // outside must be background. Together they fix both the height of 20 and the position of
        // each row, so a drift of one pixel per row would show.
        const QColor fill = pixel(image, x, top);
        if (row == list->rowsAbove())
            EXPECT_EQ(fill, kSelect);
        else
            EXPECT_TRUE(fill == kOdd || fill == kEven) << "row " << row;
        EXPECT_EQ(pixel(image, x, top + kRowHeight - 1), fill) << "row " << row;
        EXPECT_EQ(pixel(image, x, top - 1), kBackground) << "row " << row;
        EXPECT_EQ(pixel(image, x, top + kRowHeight), kBackground) << "row " << row;
    }
    // Neighbouring rows alternate.
    const int upper = list->rowArea().top() + (list->rowsAbove() - 2) * (kRowHeight + kSpacer);
    const int lower = upper + kRowHeight + kSpacer;
    EXPECT_NE(pixel(image, x, upper), pixel(image, x, lower));
}

} // namespace value_popup_test
