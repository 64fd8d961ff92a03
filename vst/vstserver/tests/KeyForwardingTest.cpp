// Keys and wheel steps from the host into the editor's widgets, as the widgets receive them.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "KeyForwarding.h"

namespace key_forwarding_test
{

// A widget that records the key and wheel events it gets and accepts them or not.
class Target : public QWidget
{
public:
    explicit Target(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    struct Key
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::vector<Key> keys;
    // Runs index for index with keys. A key entry holds the modifiers the event was built with,
    // while the entry here holds what a widget reads from QKeyEvent::modifiers().
    std::vector<Qt::KeyboardModifiers> afterKey;
    std::vector<QPoint> wheels;
    std::vector<Qt::KeyboardModifiers> wheelModifiers;
    // Copied onto each recorded event. A test sets it before sending, because it decides whether
    // the event counts as accepted and so shapes the answer that sendKeyEvent or sendWheel
    // returns.
    bool accept = true;

protected:
    void keyPressEvent(QKeyEvent* event) override { record(event); }
    void keyReleaseEvent(QKeyEvent* event) override { record(event); }
    void wheelEvent(QWheelEvent* event) override
    {
        wheels.push_back(event->angleDelta());
        wheelModifiers.push_back(event->modifiers());
        event->setAccepted(accept);
    }

private:
    // The modifiers as the event was built; Qt's own modifiers() turns a modifier key's bit over, so that a
    // widget reads the state after the key.
    void record(QKeyEvent* event)
    {
        keys.push_back({event->type(), event->key(), event->QInputEvent::modifiers(), event->text()});
        afterKey.push_back(event->modifiers());
        event->setAccepted(accept);
    }
};

// Gives each test a shown, active window that is also the focus widget, so a forwarded key lands
// in its record unless the test moves the focus. The size of 200 by 100 matters to the wheel
// tests, whose points are chosen inside it.
class KeyForwarding : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        // Qt hands a widget the keyboard focus once its window is shown and active, so this
        // follows the activation, and the event loop then runs to let the change settle.
        window.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // A fatal failure in SetUp keeps the test body from running, so a platform that grants no
        // focus shows up here and not as a puzzling key mismatch.
        ASSERT_EQ(QApplication::focusWidget(), &window);
    }
    // Runs while the window member still exists, so the application lets go of it before it is
    // destroyed.
    void TearDown() override { QApplication::setActiveWindow(nullptr); }

    Target window;
};

// One row of the key table. The type, character, virtualKey and modifiers go into sendKeyEvent,
// accept sets how the widget behaves, and the remaining fields are what must come out.
struct KeyCase
{
    const char* name;
    int type;
    char character;
    std::int16_t virtualKey;
    // A bit mask: 1 is shift, 2 is alt, 4 is Qt's control and 8 is Qt's meta.
    std::int16_t modifiers;
    bool accept;
    bool answer;
    // Letters use the upper case code whatever the case typed, so both 'a' and 'A' expect 0x41,
    // and the case survives in the text alone.
    int qtKey;
    Qt::KeyboardModifiers qtModifiers;
    QString text;
};

class KeyTable : public KeyForwarding, public testing::WithParamInterface<KeyCase>
{
};

// A string of length one that holds the null character. It does not compare equal to an empty
// QString, so rows that expect it check that the event carries one zero character.
const QString kZero = QString(QChar(0));

TEST_P(KeyTable, AHostKeyReachesTheFocusWidgetAsTheQtKeyItStandsFor)
{
    const KeyCase& row = GetParam();
    window.accept = row.accept;
    EXPECT_EQ(VstKeys::sendKeyEvent(row.type, row.character, row.virtualKey, row.modifiers), row.answer);
    // The event is delivered inside the call, with no event loop run needed. Stopping here on a
    // wrong count also protects the access to element 0 below.
    ASSERT_EQ(window.keys.size(), 1u);
    const Target::Key& got = window.keys[0];
    EXPECT_EQ(got.type, row.type == 6 ? QEvent::KeyPress : QEvent::KeyRelease);
    EXPECT_EQ(got.key, row.qtKey);
    EXPECT_EQ(got.modifiers, row.qtModifiers);
    EXPECT_EQ(got.text, row.text);
}

// Codes are checked in both directions: 130 gives key 0x32 with the text "2", and 148 gives 0x44
// with an upper case "D" although no shift bit is set. A modifier key's own bit follows the event
// type and not the host's mask: code 55 with mask 4 is pressed without control and released with
// it, and the shift release carries shift though its mask is 0. The row names become test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(
        // The arrow keys answer true whether or not the widget accepted them.
        KeyCase{"LeftWithoutCharacter", 6, 0, 11, 0, false, true, 0x01000012, Qt::NoModifier, kZero},
        KeyCase{"LetterWithoutVirtualKey", 6, 'a', 0, 0, true, true, 0x41, Qt::NoModifier, "a"},
        KeyCase{"LetterWithCommandIsNoText", 6, 'a', 0, 4, true, true, 0x41, Qt::ControlModifier, kZero},
        KeyCase{"LetterWithShiftKeepsItsText", 6, 'A', 0, 1, true, true, 0x41, Qt::ShiftModifier, "A"},
        KeyCase{"ControlBitIsMeta", 6, 'b', 0, 8, true, true, 0x42, Qt::MetaModifier, kZero},
        KeyCase{"AlternateBitIsAlt", 6, 'c', 0, 2, true, true, 0x43, Qt::AltModifier, kZero},
        KeyCase{"DigitKeyFromItsCode", 6, 0, 130, 0, true, true, 0x32, Qt::NoModifier, "2"},
        KeyCase{"LetterKeyFromItsCode", 7, 0, 148, 0, true, true, 0x44, Qt::NoModifier, "D"},
        KeyCase{"KeypadDigitRow", 6, 0, 29, 0, true, true, 0x35, Qt::NoModifier, "5"},
        KeyCase{"F13Row", 6, 0, 65, 0, true, true, 0x0100003C, Qt::NoModifier, kZero},
        // Rows without a Qt key fall back to the character.
        KeyCase{"RowEightFallsBackToTheCharacter", 6, 'x', 8, 0, true, true, 0x58, Qt::NoModifier, "x"},
        KeyCase{"Row60FallsBackToTheCharacter", 6, 'q', 60, 0, true, true, 0x51, Qt::NoModifier, "q"},
        // Another key's answer is whether the widget accepted it.
        KeyCase{"IgnoredReturnAnswersFalse", 6, 0, 4, 0, false, false, 0x01000004, Qt::NoModifier, kZero},
        KeyCase{"ControlPressLeavesItsOwnModifierOut", 6, 0, 55, 4, true, true, 0x01000021, Qt::NoModifier,
                kZero},
        KeyCase{"ControlReleaseCarriesItsOwnModifier", 7, 0, 55, 4, true, true, 0x01000021,
                Qt::ControlModifier, kZero},
        KeyCase{"ShiftReleaseCarriesShift", 7, 0, 54, 0, true, true, 0x01000020, Qt::ShiftModifier, kZero}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(KeyForwarding, AWidgetReadsAModifierKeysStateAfterTheKey)
{
    ASSERT_TRUE(VstKeys::sendKeyEvent(6, 0, 55, 4));
    ASSERT_TRUE(VstKeys::sendKeyEvent(7, 0, 55, 4));
    ASSERT_EQ(window.afterKey.size(), 2u);
    // The press is built without control, and Qt turns the bit on when the widget asks. The
    // release is built with control, and Qt turns it off.
    EXPECT_EQ(window.afterKey[0], Qt::ControlModifier);
    EXPECT_EQ(window.afterKey[1], Qt::NoModifier);
}

TEST_F(KeyForwarding, TheSpaceKeyAndOtherEventTypesAreLeftToTheHost)
{
    // Virtual key 7 is refused for press and release alike, even with a space character supplied.
    EXPECT_FALSE(VstKeys::sendKeyEvent(6, ' ', 7, 0));
    EXPECT_FALSE(VstKeys::sendKeyEvent(7, ' ', 7, 0));
    // Only the type is wrong here: the same 'a' sent with type 6 is delivered in the table above.
    EXPECT_FALSE(VstKeys::sendKeyEvent(5, 'a', 0, 0));
    EXPECT_TRUE(window.keys.empty());
}

TEST_F(KeyForwarding, WithoutAFocusWidgetNothingIsSent)
{
    // Both the focus widget and the active window are taken away, so the key has no receiver and
    // the answer must be false.
    window.clearFocus();
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(VstKeys::sendKeyEvent(6, 'a', 0, 0));
    EXPECT_TRUE(window.keys.empty());
}

TEST_F(KeyForwarding, AModalDialogOrAnOpenPopupKeepsKeysAndWheelAway)
{
    Target child(&window);
    // The child covers the whole window, so the point (10, 10) used below lies over it. An empty
    // wheel record at the end therefore means the step was held back, not that it missed.
    child.setGeometry(0, 0, 200, 100);
    child.show();
    {
        // The inner scope destroys the dialog before the menu opens, so the second half tests the
        // popup alone.
        QDialog dialog(&window);
        dialog.setModal(true);
        // show() returns at once where exec() would block in its own loop, and the test can go on
        // while the dialog is open. The menu uses popup() for the same reason.
        dialog.show();
        QApplication::processEvents();
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(VstKeys::sendKeyEvent(6, 'a', 0, 0));
        EXPECT_FALSE(VstKeys::sendWheel(&window, window.mapToGlobal(QPoint(10, 10)), 1.0f, {}, {}));
    }
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(VstKeys::sendKeyEvent(6, 'a', 0, 0));
    EXPECT_FALSE(VstKeys::sendWheel(&window, window.mapToGlobal(QPoint(10, 10)), 1.0f, {}, {}));
    menu.close();
    EXPECT_TRUE(window.keys.empty());
    EXPECT_TRUE(child.wheels.empty());
}

TEST_F(KeyForwarding, AWheelStepIsTheDistanceTimes120TruncatedAndHorizontalWithAlt)
{
    Target child(&window);
    child.setGeometry(20, 20, 50, 50);
    child.show();
    QApplication::processEvents();
    // The child spans 20 to 69 on both axes of the window, so (30, 30) is over it. sendWheel takes
    // the point in screen coordinates, hence the mapping.
    const QPoint over = window.mapToGlobal(QPoint(30, 30));
    EXPECT_TRUE(VstKeys::sendWheel(&window, over, 1.5f, Qt::NoModifier, Qt::NoButton));
    EXPECT_TRUE(VstKeys::sendWheel(&window, over, -0.4f, Qt::NoModifier, Qt::NoButton));
    // A movement that truncates to no angle at all is still sent.
    EXPECT_TRUE(VstKeys::sendWheel(&window, over, -0.004f, Qt::NoModifier, Qt::NoButton));
    EXPECT_TRUE(VstKeys::sendWheel(&window, over, -2.0f, Qt::AltModifier, Qt::NoButton));
    ASSERT_EQ(child.wheels.size(), 4u);
    // 1.5 times 120 is 180, -0.4 times 120 is -48, and -0.004 times 120 is -0.48, which truncates
    // to 0. With alt, -2 times 120 moves to the x axis as -240, and the alt modifier still reaches
    // the widget.
    EXPECT_EQ(child.wheels[0], QPoint(0, 180));
    EXPECT_EQ(child.wheels[1], QPoint(0, -48));
    EXPECT_EQ(child.wheels[2], QPoint(0, 0));
    EXPECT_EQ(child.wheels[3], QPoint(-240, 0));
    EXPECT_EQ(child.wheelModifiers[3], Qt::AltModifier);

    child.accept = false;
    EXPECT_FALSE(VstKeys::sendWheel(&window, over, 1.0f, Qt::NoModifier, Qt::NoButton));
    // Nothing under the cursor, or no window to search.
    EXPECT_FALSE(VstKeys::sendWheel(&window, window.mapToGlobal(QPoint(150, 90)), 1.0f, {}, {}));
    EXPECT_FALSE(VstKeys::sendWheel(nullptr, over, 1.0f, {}, {}));
    // The refused step was delivered and makes the fifth entry. The point (150, 90) is inside the
    // window but outside the child, and neither it nor the null window adds one.
    EXPECT_EQ(child.wheels.size(), 5u);
}

// A window that hands on what its widgets leave, as the standalone program's main window does: every event it
// gets goes back into the key road, which must not deliver it a second time.
class Echo : public Target
{
public:
    using Target::Target;
    std::vector<bool> echoed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Records and accepts first, so the outer call can still answer true. The nested call then
        // runs while that outer call is on the stack.
        Target::keyPressEvent(event);
        echoed.push_back(VstKeys::sendKeyEvent(6, 'a', 0, 0));
    }
    void wheelEvent(QWheelEvent* event) override
    {
        Target::wheelEvent(event);
        echoed.push_back(VstKeys::sendWheel(this, mapToGlobal(QPoint(30, 30)), 1.0f, {}, {}));
    }
};

TEST_F(KeyForwarding, AKeyOrAWheelStepThatComesBackOnItsWayIsNotSentAgain)
{
    Echo echo(&window);
    echo.setGeometry(20, 20, 50, 50);
    echo.show();
    echo.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &echo);
    EXPECT_TRUE(VstKeys::sendKeyEvent(6, 'a', 0, 0));
    EXPECT_TRUE(VstKeys::sendWheel(&window, window.mapToGlobal(QPoint(30, 30)), 1.0f, {}, {}));
    EXPECT_EQ(echo.keys.size(), 1u);
    EXPECT_EQ(echo.wheels.size(), 1u);
    // One entry from the key and one from the wheel step, both refused. Had either been delivered
    // again, the handler would have re-entered itself.
    EXPECT_EQ(echo.echoed, (std::vector<bool>{false, false}));
    // Once the first has arrived, the road is open again.
    EXPECT_TRUE(VstKeys::sendKeyEvent(7, 'a', 0, 0));
    EXPECT_EQ(echo.keys.size(), 2u);
}

TEST(KeyTranslation, ModifierBitsAndCharactersTranslateAsTheTableSays)
{
    EXPECT_EQ(VstKeys::translateKeyboardModifiers(0, 0, 1 | 2 | 4 | 8),
              Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    // Only shift keeps a character.
    EXPECT_EQ(VstKeys::translateChar('z', 0, 1), u'z');
    // Alt alone turns the character into 0, which is why the alt row of the table expects the zero
    // text.
    EXPECT_EQ(VstKeys::translateChar('z', 0, 2), 0);
    // The space row has no character, but the space key still types one.
    EXPECT_EQ(VstKeys::translateChar(0, 7, 0), u' ');
    EXPECT_EQ(VstKeys::translateChar(0, 0, 0), 0);
    EXPECT_EQ(VstKeys::translateKey(0, 0, 0), 0);
    EXPECT_EQ(VstKeys::translateKey('%', 0, 0), '%');
    EXPECT_TRUE(VstKeys::isSendKeyEventToParent(Qt::Key_Escape));
    EXPECT_FALSE(VstKeys::isSendKeyEventToParent(Qt::Key_Down));
    // checkKeyEvent changes the modifiers in place: pressing meta removes meta's own bit, the same
    // rule the control rows show through sendKeyEvent.
    Qt::KeyboardModifiers modifiers = Qt::MetaModifier;
    VstKeys::checkKeyEvent(6, Qt::Key_Meta, modifiers, 0);
    EXPECT_EQ(modifiers, Qt::NoModifier);
}

} // namespace key_forwarding_test
