/*
 * Drives an effect window with synthetic Qt events and checks what reaches the panel and the
 * memory API. Events are sent directly to the widget, the timer is ticked by hand and time comes
 * from a clock the test sets, so gestures can be timed to the millisecond. An edit is expected to
 * log an undo event before its set event, with one undo per gesture: a drag lasts until release or
 * loss of focus, while keys and the wheel share a time window. Tests that need the instrument call
 * Bind first; the others show the window unbound.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "R7QTestSupport.h"
#include "effectframework/JEvent.h"
#include "effectframeworkqt/JR7QBackEnds.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"

namespace pvx_editor_test
{

using namespace r7q_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

const QString kTable = QStringLiteral("FCkVoiceInsertionBlockParam16");

// Takes the parameter number, which is the slot plus one: slot 5 is Address(6).
QString Address(int parameter)
{
    return QStringLiteral("%1/kParameter%2").arg(kTable).arg(parameter);
}

// The log entry expected when the undo state of that parameter is saved.
std::string Undo(int parameter)
{
    return "undo " + Address(parameter).toStdString();
}

// Qt events sent straight to a widget.
void Press(QWidget& w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    // Sent synchronously, so the effects can be checked as soon as the helper returns.
    QMouseEvent event(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, modifiers);
    QCoreApplication::sendEvent(&w, &event);
}
void Move(QWidget& w, QPoint at)
{
    // A move has no button that caused it; the held left button in the button state is what makes
    // it a drag.
    QMouseEvent event(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}
void Release(QWidget& w, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}
// The cursor moved over a point of the widget and one tick of its timer, which tracks the pane under it.
void Hover(QWidget& w, QPoint at)
{
    QCursor::setPos(w.mapToGlobal(at));
    Tick(w);
}
// A wheel turn over a point, which the cursor reached first.
void Wheel(QWidget& w, QPoint at, int delta)
{
    // Sending an event does not move the cursor, so without this step the pane under it would
    // still be the previous one.
    Hover(w, at);
    // Qt counts 120 units for one notch of a common wheel; the pixel delta is left empty.
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}
bool Key(QWidget& w, int key, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &event);
    // False means that the widget ignored the key, which Qt then offers to a parent.
    return event.isAccepted();
}

// The test widget in a voice insertion binding, on a clock of the test, with a cursor flash time of 1000 ms
// (a key and wheel gesture window of 501 ms).
class HostWidget : public testing::Test
{
protected:
    using Window = PvxInsertionEditorIEditorExtensions<TestFxEditor>;

    void SetUp() override
    {
        // The flash time belongs to the whole application, so the old value is kept and restored
        // for other tests.
        flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(1000);
        api->addBlock(kTable, 100, 3);
        // The window is left unbound here so that a test can choose when, or whether, to bind.
        window = std::make_unique<Window>(nullptr, "fx", Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
        // The function reads the fixture's clock on each call, so assigning clock.now is enough to
        // move time.
        window->setClock([this] { return clock.now; });
    }
    void TearDown() override
    {
        // The window goes first, while the clock and the memory API it uses still exist.
        window.reset();
        QApplication::setCursorFlashTime(flashTime);
    }
    void Bind()
    {
        window->EX_postInitialize(api.api);
        // Drops what binding logged, so the expectations list just the test's own events.
        api->clearLog();
    }
    // Makes knob i the pane that keys go to: a click on it, then the log forgotten.
    void Select(long i)
    {
        Press(*window, KnobCentre(i));
        Release(*window, KnobCentre(i));
        api->clearLog();
    }

    int flashTime = 0;
    WidgetClock clock;
    BlockMemAPIHolder api;
    std::unique_ptr<Window> window;
};

TEST_F(HostWidget, KvpInitSizesTheWidgetToThePanel)
{
    EXPECT_EQ(window->size(), QSize(312, 166));
    ASSERT_NE(window->canvasImp(), nullptr);
    EXPECT_EQ(window->canvasImp()->Pixmap().size(), QSize(312, 166));
    EXPECT_EQ(window->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(window->objectName(), QStringLiteral("fx"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("pvx_editor"));
}

TEST_F(HostWidget, WheelDeltasBecomeWholeSteps)
{
    Bind();
    for (int delta : {120, -240, 60, -60})
        Wheel(*window, KnobCentre(0), delta);
    // The delta is divided by 120 and cut towards zero: -240 is -2 and 60 is 0. A turn of zero
    // steps still reaches the panel but changes nothing, so from 10 only 11 and 9 are sent.
    EXPECT_THAT(window->panel()->wheelSteps, ElementsAre(1, -2, 0, 0));
    EXPECT_THAT(api->events("set"), ElementsAre("set " + Address(1).toStdString() + "=11",
                                                "set " + Address(1).toStdString() + "=9"));
}

TEST_F(HostWidget, KeyGesturesSaveUndoOncePerParameterAndWindow)
{
    Bind();
    // Half the flash time plus one: 2000 + 1000 / 2 + 1 = 2501.
    EXPECT_EQ(PvxEditor::UndoNextTime(2000), 2501u);
    Select(2);
    clock.now = 2000;
    EXPECT_TRUE(Key(*window, Qt::Key_Up));
    // Still before 2501, so this key belongs to the running gesture and saves no undo.
    clock.now = 2100;
    EXPECT_TRUE(Key(*window, Qt::Key_Up));
    EXPECT_THAT(api->events("undo"), ElementsAre(Undo(3)));
    // Past the window even when counted from the last key, 2100 + 501 = 2601.
    clock.now = 2700;
    EXPECT_TRUE(Key(*window, Qt::Key_Up));
    EXPECT_THAT(api->events("undo"), ElementsAre(Undo(3), Undo(3))) << "600 ms later: a new gesture";
    EXPECT_THAT(api->events("set"), testing::SizeIs(3)) << "one step each";

    api->clearLog();
    clock.now = 4000;
    EXPECT_TRUE(Key(*window, Qt::Key_Down));
    // The wheel moves the edit to knob 3, which is slot 5. Another parameter means another undo,
    // although only 50 ms have passed.
    clock.now = 4050;
    Wheel(*window, KnobCentre(3), 120);
    clock.now = 4100;
    // This key goes to knob 3 as well, not back to knob 2, and continues the wheel's gesture. Slot
    // 5 started at 60, so the two steps make 62.
    EXPECT_TRUE(Key(*window, Qt::Key_Up));
    EXPECT_THAT(api->events("undo"), ElementsAre(Undo(3), Undo(6))) << "slot 2, then slot 5 once";
    EXPECT_EQ(api->value(Address(6)), 62) << "one wheel step and one key step";
}

TEST_F(HostWidget, TheTimerEndsAKeyGestureWhoseWindowPassed)
{
    Bind();
    Select(0);
    clock.now = 2000;
    Key(*window, Qt::Key_Up);
    EXPECT_EQ(window->undoSlot(), 0);
    // The deadline is the key's time, 2000, plus the 501 ms window.
    EXPECT_EQ(window->undoDeadline(), 2501u);
    clock.now = 2400;
    Tick(*window);
    EXPECT_EQ(window->undoSlot(), 0);
    // One millisecond past the deadline; the tick alone closes the gesture, without another event,
    // and resets slot and deadline to -1 and 0.
    clock.now = 2502;
    Tick(*window);
    EXPECT_EQ(window->undoSlot(), -1);
    EXPECT_EQ(window->undoDeadline(), 0u);
}

TEST_F(HostWidget, AValueEqualToTheInstrumentsSendsNothing)
{
    Bind();
    // The arguments are a slot and a raw value. Slot 0 already holds 10, and 16 and -1 lie outside
    // the slots 0 to 15, so none of the three leaves a trace.
    window->parameterNotifier(0, 10);
    window->parameterNotifier(16, 3);
    window->parameterNotifier(-1, 3);
    EXPECT_THAT(api->events(), IsEmpty());
    window->parameterNotifier(0, 11);
    // The order matters: undo has to record the old value before the set replaces it.
    EXPECT_THAT(api->events(), ElementsAre(Undo(1), "set " + Address(1).toStdString() + "=11"));
}

TEST_F(HostWidget, ControlClickResetsADeviceKnobWithoutAPress)
{
    Bind();
    Press(*window, KnobCentre(1), Qt::ControlModifier);
    EXPECT_EQ(window->panel()->mouseDowns, 0);
    // The default, 64, is sent after an undo step, and the panel never sees the press, so no drag
    // begins.
    EXPECT_THAT(api->events(), ElementsAre(Undo(2), "set " + Address(2).toStdString() + "=64"));
    Release(*window, KnobCentre(1));

    api->clearLog();
    // With Shift added, the click saves the undo state without resetting.
    Press(*window, KnobCentre(0), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->panel()->mouseDowns, 0);
    EXPECT_THAT(api->events(), ElementsAre(Undo(1))) << "the value stays";
    EXPECT_EQ(api->value(Address(1)), 10);
    Release(*window, KnobCentre(0));

    api->clearLog();
    Press(*window, KnobCentre(5), Qt::ControlModifier);
    EXPECT_EQ(window->panel()->mouseDowns, 1) << "the editor's own knob takes an ordinary press";
    EXPECT_THAT(api->events("undo"), IsEmpty());
    Release(*window, KnobCentre(5));

    Press(*window, KnobCentre(2), Qt::ControlModifier, Qt::RightButton);
    EXPECT_EQ(window->panel()->mouseDowns, 2) << "only the left button resets";
    Release(*window, KnobCentre(2));

    // Without a default kind the click falls back to an ordinary press. The mouseDowns count runs
    // on through the test, hence 3.
    window->notifierAt(2)->setNumDefaultKind(0);
    Press(*window, KnobCentre(2), Qt::ControlModifier);
    EXPECT_EQ(window->panel()->mouseDowns, 3) << "no default to reset to";
}

TEST_F(HostWidget, EditModesFollowThePreferencesAndAreToldOnChange)
{
    Bind();
    api->knobMode = 0;
    api->sliderMode = 3;
    // A point on the bare background, so that no knob takes the press; the preferences are read on
    // any press.
    Press(*window, QPoint(300, 5));
    Release(*window, QPoint(300, 5));
    Press(*window, QPoint(300, 5));
    Release(*window, QPoint(300, 5));
    // Two presses gave one entry each: the first tells the panel its modes, the second finds them
    // unchanged.
    EXPECT_THAT(window->panel()->dialModes, ElementsAre(0));
    EXPECT_THAT(window->panel()->sliderModes, ElementsAre(0));
    api->knobMode = 2;
    api->sliderMode = 0;
    Press(*window, QPoint(300, 5));
    EXPECT_THAT(window->panel()->dialModes, ElementsAre(0, 2));
    EXPECT_THAT(window->panel()->sliderModes, ElementsAre(0, 1));

    struct Case
    {
        int preference;
        long dial;
        long slider;
    };
    // The slider modes are shifted by one against the preference while the dial modes are not;
    // values outside 0 to 2, such as 3 and 7, fall back to 0 for both.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 2}, Case{2, 2, 3}, Case{3, 0, 0}, Case{7, 0, 0}})
    {
        EXPECT_EQ(PvxEditor::R7QKnobModeToKVPDialEditMode(c.preference), c.dial) << c.preference;
        EXPECT_EQ(PvxEditor::R7QSliderModeToKVPSliderEditMode(c.preference), c.slider) << c.preference;
    }
}

TEST_F(HostWidget, KeysReachThePanelWithCharacterAndCode)
{
    Bind();
    EXPECT_FALSE(Key(*window, Qt::Key_A, QStringLiteral("a"))) << "unused: left to the parent";
    Key(*window, Qt::Key_A, QString(QChar(0x0100)));
    Key(*window, Qt::Key_F16);
    // Each entry is a character and a key code. A letter has only the character, 97 for 'a'; a
    // character beyond Latin-1 is passed as 0; F16 has only a code.
    EXPECT_THAT(window->panel()->keys, ElementsAre(std::pair{97, 0L}, std::pair{0, 0L}, std::pair{0, 51L}));

    struct Case
    {
        int key;
        long code;
    };
    // Digits and function keys form unbroken runs: 0 to 9 are 19 to 28, and F1 to F16 are 36 to
    // 51. Keys without a code, such as F17 and Shift, give 0.
    for (const Case& c :
         {Case{Qt::Key_Backspace, 1}, Case{Qt::Key_Delete, 3}, Case{Qt::Key_Enter, 5},
          Case{Qt::Key_PageDown, 10}, Case{Qt::Key_Return, 12}, Case{Qt::Key_Left, 15},
          Case{Qt::Key_Down, 18}, Case{Qt::Key_0, 19}, Case{Qt::Key_9, 28}, Case{Qt::Key_Equal, 29},
          Case{Qt::Key_Comma, 35}, Case{Qt::Key_F1, 36}, Case{Qt::Key_F17, 0}, Case{Qt::Key_Shift, 0}})
        EXPECT_EQ(PvxEditor::KVPKeyCode(c.key), c.code) << c.key;
}

TEST_F(HostWidget, MeterWordsFeedBothChannels)
{
    // Called by name through Qt's meta-object system, which returns false if no method with that
    // name and an int argument is found.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "meterChanged", Q_ARG(int, 0x2A40)));
    EXPECT_THAT(window->meterLevels, ElementsAre(64, 42));
    // The levels are checked in the panel's meters only after a tick.
    Tick(*window);
    EXPECT_FLOAT_EQ(window->panel()->meters[0]->GetValue(), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(window->panel()->meters[1]->GetValue(), 42.0f / 127.0f);
    // Only the low seven bits count: 200 - 128 = 72. The qualified name calls PvxEditor's own
    // version even if a derived class has another.
    EXPECT_FLOAT_EQ(window->PvxEditor::R7QMeterToKVPMeter(200), 72.0f / 127.0f) << "seven bits of the level";
}

TEST_F(HostWidget, FocusLossEndsADrag)
{
    Bind();
    Press(*window, KnobCentre(4));
    EXPECT_NE(window->guiEditor()->GetPaneByMouseDragged(), nullptr);
    // Taken after the press so that the check counts only the mouse-up caused by losing focus; no
    // release is sent.
    const int ups = window->panel()->mouseUps;
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(window.get(), &out);
    EXPECT_EQ(window->guiEditor()->GetPaneByMouseDragged(), nullptr);
    EXPECT_EQ(window->panel()->mouseUps, ups + 1);
    EXPECT_EQ(window->undoSlot(), -1);
}

TEST_F(HostWidget, ADragSavesUndoOnceAndTheTimerKeepsItGoing)
{
    Bind();
    // Starts left of the knob's centre and passes above it to the right, so the angle changes with
    // each move.
    Press(*window, KnobCentre(0) + QPoint(-10, 0));
    Move(*window, KnobCentre(0) + QPoint(0, -10));
    Move(*window, KnobCentre(0) + QPoint(10, 0));
    // A tick in the middle of the drag must not end the gesture, or the release would follow a
    // second undo.
    Tick(*window);
    Release(*window, KnobCentre(0) + QPoint(10, 0));
    EXPECT_THAT(api->events("undo"), ElementsAre(Undo(1)));
    EXPECT_GE(api->events("set").size(), 2u);
    EXPECT_EQ(window->undoSlot(), -1) << "the release ends the gesture";
}

TEST_F(HostWidget, HoveringAKnobShowsItsParameter)
{
    Bind();
    QElapsedTimer timeBase;
    JR7QEventImp imp(window.get(), timeBase, JPoint{}, 0, 0);
    JEvent event(&imp);
    // Feeds the idle handling a chosen point directly, so the real cursor does not matter here.
    auto idleAt = [&](QPoint at)
    {
        window->guiEditor()->DoIdle(&event, JPoint{at.x(), at.y()}, 0, 0, 0);
        window->parameterInfoChanged(true);
    };
    idleAt(KnobCentre(3));
    EXPECT_EQ(window->informationSlot(), 5);
    // Staying on the same knob must not log a second show.
    idleAt(KnobCentre(3));
    idleAt(KnobCentre(5));
    EXPECT_EQ(window->informationSlot(), -1) << "the editor's own knob shows nothing";
    idleAt(KnobCentre(1));
    idleAt(QPoint(300, 5));
    idleAt(KnobCentre(2));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    // Each show is paired with a hide, whether the cursor moves to the editor's own knob, to the
    // background or out of the window.
    EXPECT_THAT(api->events(),
                ElementsAre("show " + Address(6).toStdString(), "hide " + Address(6).toStdString(),
                            "show " + Address(2).toStdString(), "hide " + Address(2).toStdString(),
                            "show " + Address(3).toStdString(), "hide " + Address(3).toStdString()));
    idleAt(KnobCentre(0));
    api->clearLog();
    // Destroying the window while knob 0 is shown must still take the display back; the later
    // reset in TearDown then finds nothing to do.
    window.reset();
    EXPECT_THAT(api->events(), ElementsAre("hide " + Address(1).toStdString())) << "hidden with the window";
}

TEST_F(HostWidget, BeforeBindingThePanelActsAloneAndSendsNothing)
{
    const float before = window->effect()->DoGetParameter(0);
    Wheel(*window, KnobCentre(0), 120);
    EXPECT_GT(window->effect()->DoGetParameter(0), before) << "the panel moved the effect itself";
    Select(1);
    Key(*window, Qt::Key_Up);
    // Without notifiers there is no default to reset to and nothing to save, so this must pass
    // without logging.
    Press(*window, KnobCentre(2), Qt::ControlModifier);
    Release(*window, KnobCentre(2));
    window->parameterNotifier(0, 5);
    window->parameterInfoChanged(true);
    Tick(*window);
    window->repaint();
    EXPECT_THAT(api->events(), IsEmpty());
    EXPECT_EQ(window->memAPI(), nullptr);
}

TEST_F(HostWidget, PaintShowsThePanelImage)
{
    Bind();
    // Renders the widget into a pixmap, so the check includes its painting and not just the
    // panel's canvas.
    QImage shown = window->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(312, 166));
    EXPECT_EQ(QColor(shown.pixel(300, 5)), QColor(20, 0, 40)) << "the background";
    EXPECT_EQ(qRed(shown.pixel(KnobCentre(0).x(), KnobCentre(0).y())), 200) << "a knob frame";
}

} // namespace pvx_editor_test
