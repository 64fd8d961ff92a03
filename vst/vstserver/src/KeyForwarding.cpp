/*
 * Rebuilds the host's key and wheel input as Qt events and delivers them to the editor's widgets
 * at once, reporting whether they were used. sendKeyEvent turns the host's codes into a Qt key,
 * modifiers and text through the translate functions, corrects the modifiers in checkKeyEvent and
 * sends the result to the focus widget. sendWheel picks its target by position instead. Both
 * refuse input while g_delivering is set, which a Delivery object does for the length of one send.
 */
#include "KeyForwarding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cctype>
#include <cmath>

#include "utilities/WidgetHelpers.h"

namespace VstKeys
{

namespace key_forwarding
{

// These equal QEvent::KeyPress and QEvent::KeyRelease, so sendKeyEvent can cast the type straight
// to QEvent::Type.
constexpr int kKeyPress = 6;
constexpr int kKeyRelease = 7;
constexpr int kSpaceVirtualKey = 7;

// Virtual keys count from 1 and the table from 0, so key 1 reads kKeyTable[0]. Zero and the
// negative codes (128 and up) give null.
const KeyRow* row(signed char virtualKey)
{
    return virtualKey >= 1 && virtualKey <= kKeyRows ? &kKeyTable[virtualKey - 1] : nullptr;
}

// The digit or letter of a virtual key from 128 up: the key minus 80.
int highKeyCharacter(signed char virtualKey)
{
    // The cast undoes the sign: virtual key 145 arrives as -111, becomes 145 again and gives 65,
    // the letter A.
    return static_cast<unsigned char>(virtualKey) - 80;
}

bool popupOrModalOpen()
{
    return QApplication::activePopupWidget() != nullptr || NS_Utilities::isActiveModalWidget();
}

// Set while an event built here is being delivered (GUI thread only): an event that finds its way back to
// this road on the same key press is not sent again.
bool g_delivering = false;

// A plain flag is enough, without a count, because both senders refuse to start while it is set
// and so never nest. The destructor clears it on every way out of the sender.
class Delivery
{
public:
    Delivery() { g_delivering = true; }
    ~Delivery() { g_delivering = false; }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
};

} // namespace key_forwarding
using key_forwarding::Delivery;
using key_forwarding::g_delivering;
using key_forwarding::highKeyCharacter;
using key_forwarding::kKeyPress;
using key_forwarding::kKeyRelease;
using key_forwarding::kSpaceVirtualKey;
using key_forwarding::popupOrModalOpen;
using key_forwarding::row;

std::int32_t translateKey(char character, char virtualKey, std::int16_t)
{
    const auto key = static_cast<signed char>(virtualKey);
    // A row whose Qt key is Key_unknown counts as no row, so the character decides further down.
    if (const KeyRow* found = row(key); found && found->qtKey != Qt::Key_unknown)
        return found->qtKey;
    if (key < 0)
        return highKeyCharacter(key);
    // Qt's letter keys have the capitals' codes, so 'a' gives 65, Qt::Key_A. The cast is needed
    // because toupper is undefined for negative values other than EOF.
    return std::toupper(static_cast<unsigned char>(character));
}

Qt::KeyboardModifiers translateKeyboardModifiers(char, char, std::int16_t modifiers)
{
    Qt::KeyboardModifiers result;
    if (modifiers & kShift)
        result |= Qt::ShiftModifier;
    if (modifiers & kAlternate)
        result |= Qt::AltModifier;
    if (modifiers & kCommand)
        result |= Qt::ControlModifier;
    if (modifiers & kControl)
        result |= Qt::MetaModifier;
    return result;
}

char16_t translateChar(char character, char virtualKey, char modifiers)
{
    const auto key = static_cast<signed char>(virtualKey);
    // Any modifier but shift makes a command, not text.
    if (static_cast<unsigned char>(modifiers) >= 2)
        return 0;
    // The host's character comes before the virtual key and keeps its case, as this is the text a
    // widget inserts, not the key's code.
    if (character != 0)
        return static_cast<unsigned char>(character);
    if (const KeyRow* found = row(key); found && found->character != 0)
        return static_cast<unsigned char>(found->character);
    if (key < 0)
        return static_cast<char16_t>(highKeyCharacter(key));
    if (key == kSpaceVirtualKey)
        return u' ';
    return 0;
}

bool checkKeyEvent(int eventType, std::int32_t qtKey, Qt::KeyboardModifiers& modifiers, char16_t)
{
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (qtKey)
    {
    case Qt::Key_Shift:
        own = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        own = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        own = Qt::AltModifier;
        break;
    case Qt::Key_Meta:
        own = Qt::MetaModifier;
        break;
    default:
        return true;
    }
    // Shift pressed with the shift bit set is delivered without ShiftModifier; shift released with
    // the bit clear is delivered with it.
    if (eventType == kKeyPress)
        modifiers &= ~Qt::KeyboardModifiers(own);
    else if (eventType == kKeyRelease)
        modifiers |= own;
    return true;
}

bool isSendKeyEventToParent(std::int32_t qtKey)
{
    // Qt numbers left, up, right and down consecutively, so one range test covers the four.
    return qtKey < Qt::Key_Left || qtKey > Qt::Key_Down;
}

bool sendKeyEvent(int eventType, char character, std::int16_t virtualKey, std::int16_t modifiers)
{
    if (g_delivering || QApplication::activePopupWidget())
        return false;
    if ((eventType != kKeyPress && eventType != kKeyRelease) || NS_Utilities::isActiveModalWidget())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (virtualKey == kSpaceVirtualKey)
        return false;
    const char key = static_cast<char>(virtualKey);
    const std::int32_t qtKey = translateKey(character, key, modifiers);
    Qt::KeyboardModifiers qtModifiers = translateKeyboardModifiers(character, key, modifiers);
    const char16_t text = translateChar(character, key, static_cast<char>(modifiers));
    checkKeyEvent(eventType, qtKey, qtModifiers, text);
    QKeyEvent event(static_cast<QEvent::Type>(eventType), qtKey, qtModifiers, QString(QChar(text)), false, 1);
    const Delivery delivery;
    if (!QApplication::sendEvent(focus, &event))
        return false;
    return isSendKeyEventToParent(qtKey) ? event.isAccepted() : true;
}

int wheelDelta(float distance)
{
    // A distance of 0.5 gives 60, and -0.005 (-0.6) gives 0, not -1.
    return static_cast<int>(std::trunc(static_cast<double>(distance) * 120.0));
}

bool sendWheel(QWidget* searchWidget, const QPoint& globalPosition, float distance,
               Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    if (g_delivering || popupOrModalOpen() || !searchWidget)
        return false;
    // childAt takes a position in the search widget's own coordinates and gives null where only
    // the search widget itself lies.
    QWidget* child = searchWidget->childAt(searchWidget->mapFromGlobal(globalPosition));
    if (!child)
        return false;
    const int delta = wheelDelta(distance);
    const bool horizontal = modifiers.testFlag(Qt::AltModifier);
    const QPointF local = child->mapFromGlobal(QPointF(globalPosition));
    QWheelEvent event(local, QPointF(globalPosition), QPoint(),
                      horizontal ? QPoint(delta, 0) : QPoint(0, delta), buttons, modifiers, Qt::NoScrollPhase,
                      false);
    const Delivery delivery;
    const bool handled = QApplication::sendEvent(child, &event);
    return handled && event.isAccepted();
}

} // namespace VstKeys
