/*
 * Checks a CPopupDial and the larger popup it opens over itself: when it opens and closes, how it
 * grows and shrinks, where it is drawn, and how the two share one value and a label. Tests usually
 * bind the dial, open the popup by a press or popupAction(), and then run the fake timers until
 * the animation is over. The popup gets its own connection only at that point, so tests that turn
 * it finish the animation first. Signals and parameter writes are recorded and compared at the end
 * of each gesture.
 */
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/PopupDial.h"

namespace popup_dial_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

// One strip row for each value from 0 to 127, so the row drawn equals the value and a pixel colour
// can be checked against it.
constexpr int kElement = 6;
constexpr int kCutoff = 3; // 0..127, default 64
constexpr int kRows = 128;

// The small strip's rows and the popup strip's rows, each in a colour of its own.
QColor dialColour(int row)
{
    // Blue is 40 here and 200 in the popup's strip, so no row of one can be mistaken for a row of
    // the other.
    return QColor(row, 255 - row, 40);
}

QColor popupColour(int row)
{
    return QColor(255 - row, row, 200);
}

class PopupDial : public testing::Test
{
protected:
    void SetUp() override
    {
        api.addParameter(QStringLiteral("kTest/kCutoff"),
                         Parameter{kElement, kCutoff, 0, 127, 64, std::nullopt, {}});
        // The popup opens only with the guide mode on; with 0 a click is an ordinary dial click.
        api.guideMode = 1;
        // Large enough for the whole popup, which ends at (158, 108), so it is not cut off in the
        // rendered picture.
        page.resize(300, 200);
        dial = new CPopupDial(&page);
        // A 23 x 23 dial at (100, 50) whose popup strip has cells of 95 x 95: the popup opens at (64, 14).
        dial->setGeometry(100, 50, 23, 23);
        dial->setnSubImages(kRows);
        dial->setCombinedImage(
            widget_bench::solidStrip(QSize(23, 23), 1, kRows, [](int, int row) { return dialColour(row); }));
        dial->setPopupImage(
            widget_bench::solidStrip(QSize(95, 95), 1, kRows, [](int, int row) { return popupColour(row); }));
        // Recording the sender as well as the event lets a test compare both the number of signals
        // and the dial they came from.
        QObject::connect(dial, &CPopupDial::popupOpened,
                         [this](CPopupDial* from) { opened.push_back(from); });
        QObject::connect(dial, &CPopupDial::popupClosed,
                         [this](CPopupDial* from) { closed.push_back(from); });
        // Shown (not active): a release looks at whether the popup is visible.
        page.show();
    }

    // Naming the address is not enough; the assignment on the page resolves it. Tests set the
    // starting value before calling this.
    void bind(const QString& address = QStringLiteral("00kTest/kCutoff"))
    {
        dial->setNamedAddress(address);
        api.MAPI_assignServer(&page, 0);
    }

    // The opening (or closing) animation runs its ticks of 30 ms until 200 ms have passed.
    void finishAnimation() { seams.timers.advance(210); }

    // Null until the popup has been opened for the first time; it stays available after closing,
    // which the hidden checks use.
    CPopupDialChildPopup* popup() const { return dial->popupWidget(); }

    // Before the page: closing the page hides the dial, which closes its popup.
    std::vector<CPopupDial*> opened;
    std::vector<CPopupDial*> closed;
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
    CPopupDial* dial = nullptr;
};

// Two separate reasons for a press to open nothing: the dial's own switch, or the guide mode.
struct PlainCase
{
    const char* name;
    bool popup;
    int guideMode;
};

class PopupDialPlain : public PopupDial, public testing::WithParamInterface<PlainCase>
{
};

TEST_P(PopupDialPlain, AClickThatOpensNoPopupIsAPlainDialClick)
{
    api.guideMode = GetParam().guideMode;
    dial->setPopup(GetParam().popup);
    bind();
    // The top of the dial stands for 64, which is also the parameter's default, so the value reads
    // 64 after the click.
    widget_bench::click(dial, QPoint(11, 0));
    EXPECT_FALSE(dial->isOpen());
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(dial->value(), 64);
    EXPECT_EQ(api.value(kElement, kCutoff, 0), 64);
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupDialPlain,
                         testing::Values(PlainCase{"PopupOff", false, 1}, PlainCase{"GuideModeOff", true, 0}),
                         [](const testing::TestParamInfo<PlainCase>& info) { return info.param.name; });

TEST_F(PopupDial, OpensCentredOnTheDialAndTheOpeningClickTurnsNothing)
{
    // A plain click at the top would give 64. Starting from 10 makes it visible that the opening
    // press changed nothing.
    api.setValue(kElement, kCutoff, 0, 10);
    bind();
    widget_bench::press(dial, QPoint(11, 0));
    ASSERT_TRUE(dial->isOpen());
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->parentWidget(), &page);
    // Even before the first tick the popup has its final place and size; the growth is in scale().
    EXPECT_EQ(popup()->geometry(), QRect(64, 14, 95, 95));
    EXPECT_EQ(dial->value(), 10);
    EXPECT_EQ(opened, std::vector<CPopupDial*>{dial});
    // The first movement starts the turn at its angle: straight right, 240 degrees into the arc.
    widget_bench::move(dial, QPoint(22, 11));
    // The value fits an arc of 300 degrees: 240 / 300 of 127 is 101.6, which rounds to 102. The
    // top, at 150 degrees, gives 63.5 and so 64.
    EXPECT_EQ(dial->value(), 102);
    widget_bench::release(dial, QPoint(22, 11));
    EXPECT_TRUE(api.writes().size() >= 1);
    EXPECT_EQ(api.writes().back().value, 102);
}

TEST_F(PopupDial, ThePopupGrowsInTicksOfThirtyMillisecondsAndIsBoundAfterTwoHundred)
{
    // Both settings differ from what a bound popup might show by itself, so finding them on it
    // below proves that they came from the dial.
    dial->setUndoEnable(false);
    dial->setNumDefaultKind(2);
    bind();
    dial->popupAction(true);
    EXPECT_TRUE(dial->isAnimating());
    EXPECT_DOUBLE_EQ(popup()->scale(), 0.0);
    seams.timers.advance(30);
    // The scale is the time passed over 200 ms: 30 gives 0.15 and 180 gives 0.9. At 210 it is held
    // at 1.
    EXPECT_DOUBLE_EQ(popup()->scale(), 0.15);
    seams.timers.advance(150);
    EXPECT_DOUBLE_EQ(popup()->scale(), 0.9);
    // Until the growth is complete the popup has no parameter of its own; the binding appears
    // together with the last tick.
    EXPECT_FALSE(popup()->isConnected());
    seams.timers.advance(30);
    EXPECT_DOUBLE_EQ(popup()->scale(), 1.0);
    EXPECT_FALSE(dial->isAnimating());
    EXPECT_TRUE(popup()->isConnected());
    EXPECT_EQ(popup()->element, kElement);
    EXPECT_EQ(popup()->param, kCutoff);
    EXPECT_FALSE(popup()->isUndoEnable());
    EXPECT_EQ(popup()->numDefaultKind(), 2);
    // No timer is left running once the popup has its full size.
    EXPECT_EQ(seams.timers.pending(), 0);
}

// The centring rule, read on the rendered window.
TEST_F(PopupDial, TheRenderedWindowShowsTheDialsRowAndThePopupAtItsPlace)
{
    api.setValue(kElement, kCutoff, 0, 40);
    bind();
    QImage window = page.grab().toImage();
    // Two opposite corners of the 23 by 23 dial prove both its place and its size.
    EXPECT_EQ(pixel(window, 100, 50), dialColour(40));
    EXPECT_EQ(pixel(window, 122, 72), dialColour(40));

    dial->popupAction(true);
    finishAnimation();
    window = page.grab().toImage();
    EXPECT_EQ(pixel(window, 64, 14), popupColour(40));
    EXPECT_EQ(pixel(window, 158, 108), popupColour(40));
    // The pixels just beyond two opposite corners must differ, so a popup that is off by one or
    // too large fails.
    EXPECT_NE(pixel(window, 63, 14), popupColour(40));
    EXPECT_NE(pixel(window, 64, 13), popupColour(40));
    EXPECT_NE(pixel(window, 159, 108), popupColour(40));
    EXPECT_NE(pixel(window, 158, 109), popupColour(40));

    // Turned on the popup, both show the new row.
    api.setValue(kElement, kCutoff, 0, 90);
    api.notify(kElement, kCutoff, 0);
    window = page.grab().toImage();
    // This point lies on both the dial and the popup, so while the popup is open its colour wins.
    // After closing, the same point shows the dial's row for the same value.
    EXPECT_EQ(pixel(window, 110, 60), popupColour(90));
    dial->popupAction(false);
    finishAnimation();
    window = page.grab().toImage();
    EXPECT_EQ(pixel(window, 110, 60), dialColour(90));
    EXPECT_NE(pixel(window, 64, 14), popupColour(90));
}

TEST_F(PopupDial, AnUnboundDialAndItsPopupFollowEachOther)
{
    // With no parameter to supply one, the range is set by hand to match the 128 rows.
    dial->setRange(0, 127);
    dial->setValue(20);
    dial->popupAction(true);
    finishAnimation();
    ASSERT_TRUE(dial->isLinked());
    EXPECT_EQ(popup()->value(), 20);
    // Changes are made from either side, so the link is shown to work in both directions and to
    // settle on one value.
    popup()->setValue(30);
    EXPECT_EQ(dial->value(), 30);
    dial->setValue(70);
    EXPECT_EQ(popup()->value(), 70);

    dial->popupAction(false);
    // One tick into the closing the popup still exists, but the link is already gone, so the 5 set
    // on it does not reach the dial.
    seams.timers.advance(30);
    EXPECT_FALSE(dial->isLinked());
    popup()->setValue(5);
    EXPECT_EQ(dial->value(), 70);
}

TEST_F(PopupDial, TurningTheBoundPopupWritesAndTheDialFollows)
{
    bind();
    dial->popupAction(true);
    finishAnimation();
    api.clearRecords();
    // A click at the popup's top, straight up: 64; then a quarter turn to the right.
    widget_bench::press(popup(), QPoint(47, 2));
    widget_bench::move(popup(), QPoint(93, 47));
    widget_bench::release(popup(), QPoint(93, 47));
    EXPECT_EQ(api.value(kElement, kCutoff, 0), 102);
    EXPECT_EQ(dial->value(), 102);
    // Press, move and release on the popup count as one gesture and give one undo step, however
    // many values were written.
    EXPECT_EQ(api.gestures().size(), 1u);
    EXPECT_EQ(api.undoSteps().size(), 1u);
}

TEST_F(PopupDial, WithCirclePopupTheCornersAreOutside)
{
    bind();
    dial->popupAction(true);
    finishAnimation();
    EXPECT_TRUE(popup()->isEnter(QPoint(47, 47)));
    // This is 45 pixels from the centre, inside a radius of about 47. The corner points near (2,
    // 2) are about 64 away.
    EXPECT_TRUE(popup()->isEnter(QPoint(47, 2)));
    EXPECT_FALSE(popup()->isEnter(QPoint(2, 2)));
    EXPECT_FALSE(popup()->isEnter(QPoint(92, 92)));
    EXPECT_FALSE(popup()->isEnter(QPoint(95, 47)));
    // The change applies to the popup that is already open: its whole rectangle from 0 to 94 now
    // counts, and 95 is just outside.
    dial->setCirclePopup(false);
    EXPECT_TRUE(popup()->isEnter(QPoint(2, 2)));
    EXPECT_TRUE(popup()->isEnter(QPoint(94, 94)));
    EXPECT_FALSE(popup()->isEnter(QPoint(95, 94)));
}

TEST_F(PopupDial, MovingOutWithTheButtonHeldKeepsItOpenAndReleasingOutsideClosesIt)
{
    bind();
    widget_bench::press(dial, QPoint(11, 0));
    finishAnimation();
    // Dragged far out of the popup (dial coordinates), the button still held.
    widget_bench::move(dial, QPoint(150, 120));
    QEvent leave(QEvent::Leave);
    // The same event closes the popup when no button is held; during the drag it must not.
    QCoreApplication::sendEvent(popup(), &leave);
    EXPECT_TRUE(dial->isOpen());
    widget_bench::release(dial, QPoint(150, 120));
    // The dial counts as closed and emits its signal at the release, while the popup is still on
    // the screen and shrinking.
    EXPECT_FALSE(dial->isOpen());
    EXPECT_EQ(closed, std::vector<CPopupDial*>{dial});
    // The flag reads false for as long as the popup shrinks and returns once it is hidden.
    EXPECT_FALSE(dial->popup());
    // It shrinks for 200 ms before it hides.
    EXPECT_FALSE(popup()->isHidden());
    finishAnimation();
    EXPECT_TRUE(popup()->isHidden());
    EXPECT_TRUE(dial->popup());
}

TEST_F(PopupDial, ReleasingInsideThePopupKeepsItOpen)
{
    bind();
    widget_bench::press(dial, QPoint(11, 0));
    // The dial's centre is also the popup's centre, so this release is inside the popup.
    widget_bench::release(dial, QPoint(11, 11));
    EXPECT_TRUE(dial->isOpen());
    EXPECT_TRUE(closed.empty());
}

// One action on an open popup, and whether that action closes it.
struct CloseCase
{
    const char* name;
    std::function<void(CPopupDialChildPopup*)> act;
    bool closes;
};

class PopupDialClose : public PopupDial, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(PopupDialClose, ThePopupClosesOnItsKeysAndWhenThePointerLeavesIt)
{
    bind();
    dial->popupAction(true);
    finishAnimation();
    GetParam().act(popup());
    EXPECT_EQ(dial->isOpen(), !GetParam().closes);
    // Closed, it opens again only once it has shrunk.
    dial->popupAction(true);
    EXPECT_EQ(dial->isOpen(), !GetParam().closes);
    if (GetParam().closes)
    {
        finishAnimation();
        dial->popupAction(true);
        EXPECT_TRUE(dial->isOpen());
    }
}

// Sends a release without a press before it, because it is the release that closes the popup.
void releaseKey(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Return and Enter are separate key codes in Qt, so each has its own case. The corner at (2, 2)
// lies within the popup's rectangle but outside its circle, and closes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupDialClose,
    testing::Values(
        CloseCase{"Escape", [](CPopupDialChildPopup* p) { releaseKey(p, Qt::Key_Escape); }, true},
        CloseCase{"Return", [](CPopupDialChildPopup* p) { releaseKey(p, Qt::Key_Return); }, true},
        CloseCase{"Enter", [](CPopupDialChildPopup* p) { releaseKey(p, Qt::Key_Enter); }, true},
        CloseCase{"OtherKey", [](CPopupDialChildPopup* p) { releaseKey(p, Qt::Key_A); }, false},
        CloseCase{"Leave",
                  [](CPopupDialChildPopup* p)
                  {
                      QEvent leave(QEvent::Leave);
                      QCoreApplication::sendEvent(p, &leave);
                  },
                  true},
        CloseCase{"MoveOutsideTheCircle",
                  [](CPopupDialChildPopup* p) { widget_bench::move(p, QPoint(2, 2), Qt::NoButton); }, true},
        CloseCase{"MoveInsideTheCircle",
                  [](CPopupDialChildPopup* p) { widget_bench::move(p, QPoint(40, 40), Qt::NoButton); },
                  false},
        CloseCase{"DialHidden", [](CPopupDialChildPopup* p) { p->owner()->hide(); }, true}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST_F(PopupDial, ALinearDragOnThePopupKeepsItOpenUntilTheRelease)
{
    api.knobMode = 2;
    bind();
    dial->popupAction(true);
    finishAnimation();
    // In this mode the open popup puts up an application-wide override cursor, before any drag has
    // started.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    widget_bench::press(popup(), QPoint(47, 47));
    ASSERT_TRUE(popup()->isPointerHidden());
    // Closing is refused while the drag holds the pointer hidden; the same call succeeds after the
    // release.
    dial->popupAction(false);
    EXPECT_TRUE(dial->isOpen());
    widget_bench::move(popup(), QPoint(57, 47));
    // The drag is linear: 10 pixels to the right add 10 to the default of 64, whatever the angle.
    EXPECT_EQ(dial->value(), 74);
    widget_bench::release(popup(), QPoint(57, 47));
    EXPECT_FALSE(popup()->isPointerHidden());
    dial->popupAction(false);
    EXPECT_FALSE(dial->isOpen());
    // Every blank cursor put up for the popup and the drag is taken back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PopupDial, TheOpeningCursorOfKnobModeTwoGoesWithTheReleaseOnTheDial)
{
    api.knobMode = 2;
    bind();
    widget_bench::press(dial, QPoint(11, 11));
    ASSERT_TRUE(dial->isOpen());
    // Here the popup is still opening and carries a cursor of its own; the attribute shows whether
    // one is set.
    EXPECT_TRUE(popup()->testAttribute(Qt::WA_SetCursor));
    widget_bench::move(dial, QPoint(16, 11));
    widget_bench::release(dial, QPoint(16, 11));
    EXPECT_FALSE(popup()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A label text, the pattern applied to it, and the text that should remain.
struct LabelCase
{
    const char* name;
    QString replaceBefore;
    QString text;
    QString expected; // empty: the text is shortened and ends in the trim label
};

class PopupDialLabel : public PopupDial, public testing::WithParamInterface<LabelCase>
{
};

TEST_P(PopupDialLabel, TheLabelIsReplacedAndTrimmedToItsRectangle)
{
    // The width of 55 pixels is the limit for trimming; without a rectangle no label is kept.
    dial->setPopupLabelRect(QRect(20, 60, 55, 14));
    dial->setTrimLabel(QStringLiteral(".."));
    dial->setReplaceBefore(GetParam().replaceBefore);
    dial->popupAction(true);
    dial->setPopupLabelText(GetParam().text);
    const QString label = dial->labelText();
    EXPECT_EQ(popup()->labelText(), label);
    // How many characters fit depends on the font, so the long case has no fixed text and is
    // checked by its ending and its measured width.
    if (!GetParam().expected.isEmpty())
    {
        EXPECT_EQ(label, GetParam().expected);
        return;
    }
    EXPECT_TRUE(label.endsWith(QStringLiteral(".."))) << label.toStdString();
    EXPECT_NE(label, GetParam().text);
    EXPECT_LE(QFontMetrics(dial->font()).horizontalAdvance(label), 55);
}

// The pattern is a regular expression whose $ ties it to the end of the text. With no replacement
// set the match is dropped, so +12semi becomes +12.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupDialLabel,
    testing::Values(
        LabelCase{"Fits", QString(), QStringLiteral("12"), QStringLiteral("12")},
        LabelCase{"TooLong", QString(), QStringLiteral("Resonance frequency of the filter"), QString()},
        LabelCase{"Replaced", QStringLiteral("semi$"), QStringLiteral("+12semi"), QStringLiteral("+12")}),
    [](const testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST_F(PopupDial, ANewReplacePatternTakesOverFromTheNextLabel)
{
    dial->setPopupLabelRect(QRect(20, 60, 55, 14));
    dial->setReplaceBefore(QStringLiteral("semi$"));
    dial->setPopupLabelText(QStringLiteral("+12semi"));
    EXPECT_EQ(dial->labelText(), QStringLiteral("+12"));
    // The second pattern must replace the first completely: +3semi now stays whole, and only a
    // text ending in dB is shortened.
    dial->setReplaceBefore(QStringLiteral("dB$"));
    dial->setPopupLabelText(QStringLiteral("+3semi"));
    EXPECT_EQ(dial->labelText(), QStringLiteral("+3semi"));
    dial->setPopupLabelText(QStringLiteral("-6dB"));
    EXPECT_EQ(dial->labelText(), QStringLiteral("-6"));
}

TEST_F(PopupDial, WithoutALabelRectangleNoLabelIsKept)
{
    dial->popupAction(true);
    dial->setPopupLabelText(QStringLiteral("12"));
    EXPECT_TRUE(dial->labelText().isEmpty());
}

TEST_F(PopupDial, TheBoundPopupShowsTheDisplayTextOfItsValue)
{
    // A parameter with three named values, so the label can show a name in place of the number.
    api.addParameter(QStringLiteral("kTest/kWave"),
                     Parameter{kElement, 9, 0, 2, 0, std::nullopt, {"Sine", "Saw", "Square"}});
    dial->setPopupLabelRect(QRect(10, 60, 75, 14));
    bind(QStringLiteral("00kTest/kWave"));
    dial->popupAction(true);
    finishAnimation();
    EXPECT_EQ(popup()->labelText(), QStringLiteral("Sine"));
    api.setValue(kElement, 9, 0, 2);
    api.notify(kElement, 9, 0);
    // The label follows the announced change: value 2 picks the third name.
    EXPECT_EQ(popup()->labelText(), QStringLiteral("Square"));
}

} // namespace popup_dial_test
