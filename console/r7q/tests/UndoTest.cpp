// Undo and redo: the two stacks, the records of the widgets and how their events become undo steps.
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "memapi/ParamInfo.h"
#include "r7q/R7QQObject.h"

namespace UndoTest
{

using ConsoleTest::ValueWidget;

// Also what MAPI_canUndoRedo answers for an empty stack: it returns 0 for "yes", hence the loops
// that run while it equals 0.
constexpr int kFailure = static_cast<int>(0x80000008u);

// Fixture for both ways into the undo stack: tests push finished records from record() directly,
// or send Qt events to a ValueWidget and look at the steps that result. Undoing writes the
// recorded values back to the model, where get() reads them.
class Undo : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        MemApiTest::SetUp();
        api = make();
        ASSERT_NE(api, nullptr);
        // The connection has no context object and captures this, so the list it fills is a
        // member: that outlives the release of the API in TearDown.
        QObject::connect(api->editorObject(), &R7QQObject::performedUndoRedo,
                         [this](bool undo, QList<IMemAPI::TSingleBaseAddress> addresses) {
                             performed.push_back({undo, static_cast<int>(addresses.size())});
                         });
        // The undo timer takes its interval from the cursor flash time, which belongs to the whole
        // application. Tests change it to steer the grouping, so the old value is kept here and
        // restored in TearDown.
        m_flashTime = QApplication::cursorFlashTime();
    }
    void TearDown() override
    {
        QApplication::setCursorFlashTime(m_flashTime);
        MemApiTest::TearDown();
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    // Changes the model without leaving an undo step, so tests can set a starting value and still
    // count from depth 0.
    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate),
                  0);
    }
    // A record of one parameter value, as the widgets write them.
    static QBuffer* record(short element, short param, short channel, int value)
    {
        auto* buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        {
            // The inner block ends the stream before the buffer it writes to is closed.
            QDataStream stream(buffer);
            TParamInfo info;
            info.element = element;
            info.param = param;
            info.channel = channel;
            info.value = value;
            // The value is stored twice, as a plain int and as a variant; both have to agree.
            info.variant = value;
            TParamInfoWriter(info, &stream);
        }
        buffer->close();
        return buffer;
    }
    static void wheel(QWidget& widget)
    {
        // An angle delta of 120 is one notch of a common mouse wheel, which turns a ValueWidget
        // one up.
        QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &event);
    }

    R7QIMemAPI* api = nullptr;
    // One entry for each performedUndoRedo signal: true for undo or false for redo, and the number
    // of addresses it reported.
    std::vector<std::pair<bool, int>> performed;

private:
    int m_flashTime = 0;
};

TEST_F(Undo, TheSameRecordTwiceLeavesOneAndTheSecondPushAnswersFalse)
{
    EXPECT_TRUE(api->pushUndoObject(record(50, 12, 0, 10), true, true, false));
    // A different buffer with the same bytes, so the comparison with the top of the stack is by
    // content, not by pointer.
    EXPECT_FALSE(api->pushUndoObject(record(50, 12, 0, 10), true, true, false));
    EXPECT_EQ(api->undoDepth(true), 1);
    EXPECT_TRUE(api->pushUndoObject(record(50, 12, 0, 11), true, true, false));
    EXPECT_EQ(api->undoDepth(true), 2);
    EXPECT_FALSE(api->pushUndoObject(new QBuffer, true, true, false)) << "an empty record is dropped";
    EXPECT_EQ(api->undoDepth(true), 2);
}

TEST_F(Undo, The1025thPushDropsTheOldestRecord)
{
    // Record i writes i % 128 to part i % 16's volume: undoing all that remain leaves part 0 at the value of
    // the oldest record kept.
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(api->MAPI_pushUndoObject(record(50, 12, static_cast<short>(i % 16), i % 128)), 0);
    // Neighbouring records differ in their channel, so none is dropped as a duplicate and the 1025
    // pushes meet the limit of 1024.
    EXPECT_EQ(api->undoDepth(true), 1024);
    set(50, 12, 0, 127);
    while (api->MAPI_canUndoRedo(true) == 0)
        ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    // Undo runs from newest to oldest, so the last write to a part is its oldest record. Part 0
    // had records 0, 16, 32 and so on; with record 0 gone, record 16 writes 16 last.
    EXPECT_EQ(get(50, 12, 0), 16) << "record 0 went, record 16 is the oldest of part 0";
    // Record 1 is still there, so the extra push cost one record and no more.
    EXPECT_EQ(get(50, 12, 1), 1);
}

TEST_F(Undo, AnEditEmptiesRedoAndAnUndoDoesNot)
{
    set(50, 12, 0, 30);
    ASSERT_EQ(api->MAPI_pushUndoObject(record(50, 12, 0, 10)), 0);
    ASSERT_EQ(api->MAPI_pushUndoObject(record(50, 12, 0, 20)), 0);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    // An undo moves one step across: the undo stack loses a record and the redo stack gains one
    // with the value just replaced.
    EXPECT_EQ(api->undoDepth(false), 1);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(api->undoDepth(false), 2);
    ASSERT_EQ(api->MAPI_pushUndoObject(record(50, 12, 0, 40)), 0);
    // A new edit makes the undone steps meaningless, so both redo records go at once.
    EXPECT_EQ(api->undoDepth(false), 0);
    EXPECT_NE(api->MAPI_canUndoRedo(false), 0);
}

TEST_F(Undo, UndoThenRedoRestoresTheValuesAndTheStack)
{
    ValueWidget volume(api, 50, 12, 0);
    set(50, 12, 0, 10);
    // Has to come before the change: it records the value the widget's parameter holds now, 10,
    // which is what the undo brings back.
    ASSERT_EQ(api->MAPI_save4undo(&volume), 0);
    set(50, 12, 0, 20);
    int statusChanges = 0;
    // The counter lives on this stack: the connection ends with this scope (the release in TearDown announces
    // the emptied stacks too).
    QObject scope;
    QObject::connect(api->editorObject(), &R7QQObject::updateUndoRedoStatus, &scope,
                     [&] { ++statusChanges; });

    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(get(50, 12, 0), 10);
    EXPECT_EQ(api->MAPI_canUndoRedo(true), kFailure);
    EXPECT_EQ(api->MAPI_canUndoRedo(false), 0);
    ASSERT_EQ(api->MAPI_performUndoRedo(false), 0);
    EXPECT_EQ(get(50, 12, 0), 20);
    EXPECT_EQ(api->undoDepth(true), 1);
    EXPECT_EQ(api->undoDepth(false), 0);
    // One announcement for the undo and one for the redo, although both stacks change each time.
    EXPECT_EQ(statusChanges, 2);
    const std::vector<std::pair<bool, int>> expected = {{true, 1}, {false, 1}};
    EXPECT_EQ(performed, expected);
}

TEST_F(Undo, UndoOnAnEmptyStackFailsWithoutASignal)
{
    EXPECT_EQ(api->MAPI_performUndoRedo(true), kFailure);
    EXPECT_EQ(api->MAPI_performUndoRedo(false), kFailure);
    EXPECT_TRUE(performed.empty());
    EXPECT_EQ(api->MAPI_save4undo(nullptr), kFailure);
}

TEST_F(Undo, WheelStepsInsideTheTimerIntervalUndoInOneStep)
{
    // Half of this plus one gives a timer interval of about 30 seconds, so the timer cannot end
    // the group while the test runs.
    QApplication::setCursorFlashTime(60000);
    ValueWidget volume(api, 50, 12, 0);
    set(50, 12, 0, 40);
    for (int i = 0; i < 10; ++i)
        wheel(volume);
    EXPECT_EQ(get(50, 12, 0), 50);
    // The first notch records 40; the nine that follow find the group open and push nothing.
    EXPECT_EQ(api->undoDepth(true), 1);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(get(50, 12, 0), 40);
}

TEST_F(Undo, WheelStepsWiderApartThanTheIntervalUndoOneByOne)
{
    QApplication::setCursorFlashTime(20);
    // The interval follows from the flash time as the application reports it; for 20 ms that makes
    // 11 ms.
    const int interval = QApplication::cursorFlashTime() / 2 + 1;
    ValueWidget volume(api, 50, 12, 0);
    set(50, 12, 0, 40);
    // The timer ends the group when it fires; each step waits for that, however late a loaded machine makes
    // it.
    QTimer* timer = api->editorObject()->undoTimer();
    int fired = 0;
    const QMetaObject::Connection counting = QObject::connect(timer, &QTimer::timeout, [&] { ++fired; });
    for (int i = 0; i < 10; ++i)
    {
        // The count runs on over all ten steps, so each step waits for a timeout later than the
        // ones already seen.
        const int before = fired;
        wheel(volume);
        EXPECT_EQ(timer->interval(), interval);
        ASSERT_TRUE(ConsoleTest::processEventsUntil([&] { return fired > before; }));
    }
    // The lambda refers to a local counter while the timer lives until TearDown, so the connection
    // must end here.
    QObject::disconnect(counting);
    EXPECT_EQ(api->undoDepth(true), 10);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    // Ten separate steps took the value from 40 to 50; one undo takes back the last notch only.
    EXPECT_EQ(get(50, 12, 0), 49);
}

TEST_F(Undo, KeyPressesOfTwoWidgetsAreTwoSteps)
{
    QApplication::setCursorFlashTime(60000);
    ValueWidget volume(api, 50, 12, 0);
    ValueWidget pan(api, 50, 13, 0);
    set(50, 12, 0, 40);
    set(50, 13, 0, 40);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&volume, &key);
    QCoreApplication::sendEvent(&volume, &key);
    QCoreApplication::sendEvent(&pan, &key);
    // The two presses on the volume share a group; the press on the other widget opens a new one
    // although the timer has not fired.
    EXPECT_EQ(api->undoDepth(true), 2);
}

TEST_F(Undo, ADragIsOneStepAndAnUnchangedDragPushesNothing)
{
    ValueWidget volume(api, 50, 12, 0);
    set(50, 12, 0, 40);
    const QPointF at(1, 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // As Qt reports a drag, a move names no button of its own and lists the held one in buttons();
    // the release is the other way round.
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);

    // With drags off the moves leave the value alone, so the release finds nothing to record.
    volume.drags = false;
    QCoreApplication::sendEvent(&volume, &press);
    QCoreApplication::sendEvent(&volume, &move);
    QCoreApplication::sendEvent(&volume, &move);
    QCoreApplication::sendEvent(&volume, &release);
    EXPECT_EQ(api->undoDepth(true), 0);

    volume.drags = true;
    QCoreApplication::sendEvent(&volume, &press);
    QCoreApplication::sendEvent(&volume, &move);
    QCoreApplication::sendEvent(&volume, &move);
    QCoreApplication::sendEvent(&volume, &release);
    // Two moves of one step each, 40 to 42, yet a single undo has to return to 40.
    EXPECT_EQ(get(50, 12, 0), 42);
    EXPECT_EQ(api->undoDepth(true), 1);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(get(50, 12, 0), 40);
}

// Each row: what a person does to two knobs, A (part 1's volume) and B (its pan), both at 40 before. A move
// with the button held turns the knob under it one up, "Up" turns it one up from the keyboard, a lone Shift
// changes nothing. Every drag and every key group that changes a value leaves exactly one step, however the
// drag starts and whatever keys, undos and redos come around it; undoing the steps left, one at a time,
// gives A the values listed, newest first.
enum class Act
{
    pressA,
    doubleClickA, // the second press of a quick second click, which Qt gives as the double click alone
    moveA,
    releaseA,
    shiftA,
    shiftB,
    upA,
    undo,
    redo
};

// The length of undoneA is also the number of steps expected on the undo stack, so the two cannot
// disagree.
struct GestureRow
{
    const char* name;
    std::vector<Act> acts;
    int redoDepth;
    std::vector<int> undoneA;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of GestureRow;
// without it a failing row would print as raw bytes.
void PrintTo(const GestureRow& row, std::ostream* out)
{
    *out << row.name;
}

class UndoGestures : public Undo, public testing::WithParamInterface<GestureRow>
{
protected:
    void act(Act what, ValueWidget& a, ValueWidget& b)
    {
        const QPointF at(1, 1);
        const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
        {
            QMouseEvent event(type, at, at, button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&a, &event);
        };
        // A pressed Shift carries its own modifier, as the real key does; the arrow key carries
        // none.
        const auto key = [](QWidget& widget, Qt::Key code)
        {
            QKeyEvent event(QEvent::KeyPress, code,
                            code == Qt::Key_Shift ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &event);
        };
        switch (what)
        {
        case Act::pressA:
            mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
            break;
        case Act::doubleClickA:
            mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
            break;
        case Act::moveA:
            mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
            break;
        case Act::releaseA:
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
            break;
        case Act::shiftA:
            key(a, Qt::Key_Shift);
            break;
        case Act::shiftB:
            key(b, Qt::Key_Shift);
            break;
        case Act::upA:
            key(a, Qt::Key_Up);
            break;
        case Act::undo:
            ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
            break;
        case Act::redo:
            ASSERT_EQ(api->MAPI_performUndoRedo(false), 0);
            break;
        }
    }
};

TEST_P(UndoGestures, EveryDragAndKeyGroupThatChangesAValueLeavesOneStep)
{
    // The key groups last the whole row: no timer ends them.
    QApplication::setCursorFlashTime(60000);
    ValueWidget a(api, 50, 12, 0);
    ValueWidget b(api, 50, 13, 0);
    set(50, 12, 0, 40);
    set(50, 13, 0, 40);
    for (const Act what : GetParam().acts)
        act(what, a, b);
    EXPECT_EQ(api->undoDepth(true), static_cast<int>(GetParam().undoneA.size()));
    // Both depths are checked before the loop below, which empties the undo stack and fills the
    // redo stack.
    EXPECT_EQ(api->undoDepth(false), GetParam().redoDepth);
    std::vector<int> undone;
    // The bound of 20 ends the loop if the stack should never run empty.
    while (api->MAPI_canUndoRedo(true) == 0 && undone.size() < 20)
    {
        ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
        undone.push_back(get(50, 12, 0));
    }
    EXPECT_EQ(undone, GetParam().undoneA);
    // B receives nothing but Shift, so a changed value here means that an event or an undo reached
    // the wrong parameter.
    EXPECT_EQ(get(50, 13, 0), 40);
}

using enum Act;
// In the double click row the first drag goes from 40 to 41 and the second from 41 to 43, so
// undoing gives 41, then 40. In the last row the undo returns the drag to 40 and the two moves
// after it form a new step from there. gtest builds the test names from the row names, which must
// therefore be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Undo, UndoGestures,
    testing::Values(
        GestureRow{"ASecondDragStartedByADoubleClick",
                   {pressA, moveA, releaseA, doubleClickA, moveA, moveA, releaseA},
                   0,
                   {41, 40}},
        GestureRow{"ALoneShiftOnAnotherKnobDuringTheDrag", {pressA, shiftB, moveA, moveA, releaseA}, 0, {40}},
        GestureRow{"ShiftOnTheDraggedKnobHalfWay",
                   {pressA, moveA, shiftA, moveA, shiftA, releaseA, shiftA},
                   0,
                   {40}},
        GestureRow{
            "ALoneShiftAfterTheUndoKeepsTheRedo", {pressA, moveA, releaseA, shiftA, undo, shiftA}, 1, {}},
        GestureRow{"AKeyAfterTheUndoOfItsGroup", {upA, upA, undo, upA, upA}, 0, {40}},
        GestureRow{"AnUndoHalfWayThroughADrag", {pressA, moveA, undo, moveA, moveA, releaseA}, 0, {40}}),
    [](const testing::TestParamInfo<GestureRow>& info) { return std::string(info.param.name); });

TEST_F(Undo, ControlClickResetsToTheDefaultAsOneStep)
{
    ValueWidget volume(api, 50, 12, 0);
    // The starting value must differ from the default, or the reset would change nothing and leave
    // no step: 5 is used, or 6 where 5 is the default.
    const int defaultValue = api->MAPI_getIndParamDefault(50, 12, 0, false, nullptr);
    set(50, 12, 0, defaultValue == 5 ? 6 : 5);
    const int before = get(50, 12, 0);
    const QPointF at(1, 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&volume, &press);
    EXPECT_EQ(get(50, 12, 0), defaultValue);
    EXPECT_EQ(api->undoDepth(true), 1);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(get(50, 12, 0), before);
}

TEST_F(Undo, BeforeTypeChangeReachesOnlyTheReceiversOfTheChangedEffectType)
{
    // Timers as receivers: the slot start() shows whether the signal reached them.
    ValueWidget reverbType(api, 40, 3, 0);
    ValueWidget chorusType(api, 42, 3, 0);
    QTimer reverbReceiver;
    QTimer chorusReceiver;
    // Ten minutes, so isActive() tells only whether start() was called and never that a timer ran
    // out.
    reverbReceiver.setInterval(600000);
    chorusReceiver.setInterval(600000);
    // The leading 1 is the code that Qt's SLOT() macro puts before a signature; a string
    // connection needs it.
    EXPECT_EQ(api->MAPI_connectBeforeTypeChange(&reverbType, &reverbReceiver, "1start()"), 0);
    EXPECT_EQ(api->MAPI_connectBeforeTypeChange(&chorusType, &chorusReceiver, "1start()"), 0);
    // The type has to change for the signal to come: one up, or back to 0 from the maximum.
    const int maximum = api->MAPI_getIndParamMax(40, 3, 0, nullptr);
    const int type = get(40, 3, 0);
    set(40, 3, 0, type == maximum ? 0 : type + 1);
    EXPECT_TRUE(reverbReceiver.isActive());
    EXPECT_FALSE(chorusReceiver.isActive());

    // Stopped so that a second start() would be visible at the end.
    reverbReceiver.stop();
    EXPECT_EQ(api->MAPI_disconnectBeforeTypeChange(&reverbType), 0);
    // The first call removed the widget's connection, so the second finds none and fails.
    EXPECT_EQ(api->MAPI_disconnectBeforeTypeChange(&reverbType), kFailure);
    set(40, 3, 0, type);
    EXPECT_FALSE(reverbReceiver.isActive()) << "the connection lasts for one change only";
}

} // namespace UndoTest
