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

const KeyRow kKeyTable[kKeyRows] = {
    {1, Qt::Key_Backspace, 0},   {2, Qt::Key_Tab, 0},         {3, Qt::Key_Clear, 0},
    {4, Qt::Key_Return, 0},      {5, Qt::Key_Pause, 0},       {6, Qt::Key_Escape, 0},
    {7, Qt::Key_Space, 0},       {8, Qt::Key_unknown, 0},     {9, Qt::Key_End, 0},
    {10, Qt::Key_Home, 0},       {11, Qt::Key_Left, 0},       {12, Qt::Key_Up, 0},
    {13, Qt::Key_Right, 0},      {14, Qt::Key_Down, 0},       {15, Qt::Key_PageUp, 0},
    {16, Qt::Key_PageDown, 0},   {17, Qt::Key_Select, 0},     {18, Qt::Key_Printer, 0},
    {19, Qt::Key_Enter, 0},      {20, Qt::Key_Print, 0},      {21, Qt::Key_Insert, 0},
    {22, Qt::Key_Delete, 0},     {23, Qt::Key_Help, 0},       {24, Qt::Key_0, '0'},
    {25, Qt::Key_1, '1'},        {26, Qt::Key_2, '2'},        {27, Qt::Key_3, '3'},
    {28, Qt::Key_4, '4'},        {29, Qt::Key_5, '5'},        {30, Qt::Key_6, '6'},
    {31, Qt::Key_7, '7'},        {32, Qt::Key_8, '8'},        {33, Qt::Key_9, '9'},
    {34, Qt::Key_Asterisk, '*'}, {35, Qt::Key_Plus, '+'},     {36, Qt::Key_Comma, ','},
    {37, Qt::Key_Minus, '-'},    {38, Qt::Key_Period, '.'},   {39, Qt::Key_Slash, '/'},
    {40, Qt::Key_F1, 0},         {41, Qt::Key_F2, 0},         {42, Qt::Key_F3, 0},
    {43, Qt::Key_F4, 0},         {44, Qt::Key_F5, 0},         {45, Qt::Key_F6, 0},
    {46, Qt::Key_F7, 0},         {47, Qt::Key_F8, 0},         {48, Qt::Key_F9, 0},
    {49, Qt::Key_F10, 0},        {50, Qt::Key_F11, 0},        {51, Qt::Key_F12, 0},
    {52, Qt::Key_NumLock, 0},    {53, Qt::Key_ScrollLock, 0}, {54, Qt::Key_Shift, 0},
    {55, Qt::Key_Control, 0},    {56, Qt::Key_Alt, 0},        {57, Qt::Key_Equal, 0},
    {58, Qt::Key_unknown, 0},    {59, Qt::Key_unknown, 0},    {60, Qt::Key_unknown, 0},
    {61, Qt::Key_unknown, 0},    {62, Qt::Key_unknown, 0},    {63, Qt::Key_unknown, 0},
    {64, Qt::Key_unknown, 0},    {65, Qt::Key_F13, 0},        {66, Qt::Key_F14, 0},
    {67, Qt::Key_F15, 0},        {68, Qt::Key_F16, 0},        {69, Qt::Key_F17, 0},
    {70, Qt::Key_F18, 0},        {71, Qt::Key_F19, 0},
};

namespace key_forwarding
{

constexpr int kKeyPress = 6;
constexpr int kKeyRelease = 7;
constexpr int kSpaceVirtualKey = 7;

const KeyRow* row(signed char virtualKey)
{
    return virtualKey >= 1 && virtualKey <= kKeyRows ? &kKeyTable[virtualKey - 1] : nullptr;
}

// The digit or letter of a virtual key from 128 up: the key minus 80.
int highKeyCharacter(signed char virtualKey)
{
    return static_cast<unsigned char>(virtualKey) - 80;
}

bool popupOrModalOpen()
{
    return QApplication::activePopupWidget() != nullptr || NS_Utilities::isActiveModalWidget();
}

} // namespace key_forwarding
using namespace key_forwarding;

std::int32_t translateKey(char character, char virtualKey, std::int16_t)
{
    const auto key = static_cast<signed char>(virtualKey);
    if (const KeyRow* found = row(key); found && found->qtKey != Qt::Key_unknown)
        return found->qtKey;
    if (key < 0)
        return highKeyCharacter(key);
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
    if (eventType == kKeyPress)
        modifiers &= ~Qt::KeyboardModifiers(own);
    else if (eventType == kKeyRelease)
        modifiers |= own;
    return true;
}

bool isSendKeyEventToParent(std::int32_t qtKey)
{
    return qtKey < Qt::Key_Left || qtKey > Qt::Key_Down;
}

bool sendKeyEvent(int eventType, char character, std::int16_t virtualKey, std::int16_t modifiers)
{
    if (QApplication::activePopupWidget())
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
    if (!QApplication::sendEvent(focus, &event))
        return false;
    return isSendKeyEventToParent(qtKey) ? event.isAccepted() : true;
}

int wheelDelta(float distance)
{
    return static_cast<int>(std::trunc(static_cast<double>(distance) * 120.0));
}

bool sendWheel(QWidget* searchWidget, const QPoint& globalPosition, float distance,
               Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    if (popupOrModalOpen() || !searchWidget)
        return false;
    QWidget* child = searchWidget->childAt(searchWidget->mapFromGlobal(globalPosition));
    if (!child)
        return false;
    const int delta = wheelDelta(distance);
    const bool horizontal = modifiers.testFlag(Qt::AltModifier);
    const QPointF local = child->mapFromGlobal(QPointF(globalPosition));
    QWheelEvent event(local, QPointF(globalPosition), QPoint(),
                      horizontal ? QPoint(delta, 0) : QPoint(0, delta), buttons, modifiers, Qt::NoScrollPhase,
                      false);
    const bool handled = QApplication::sendEvent(child, &event);
    return handled && event.isAccepted();
}

} // namespace VstKeys
