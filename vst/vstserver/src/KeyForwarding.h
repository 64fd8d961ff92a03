#pragma once
// Keys and wheel movements from the host's view into the editor's widgets.
//
// The host, not Qt, receives the keyboard and the wheel while the editor sits inside the host's view; the
// plug-in's view hands each key press, key release and wheel step to the server, which rebuilds the Qt event
// and sends it to the widget that should have it. Keys come in the VST 3 form: a character, a virtual key
// code (1 to 71 special keys, 128 and up the digits and letters as character + 80, 0 none) and modifier bits
// (1 shift, 2 alternate, 4 command, 8 control). The answers say whether the editor used the event, so that
// the host handles what the editor leaves alone.
//
// GUI thread only (the host's main thread is the editor's); nothing is locked and nothing is kept.

#include <QPoint>
#include <Qt>

#include <cstdint>

#include "vstserver/KeyTable.h"

class QWidget;

namespace VstKeys
{

// The virtual key is taken as a signed 8-bit value in these operations, as the host's codes from 128 up are
// told apart by being negative there.
std::int32_t translateKey(char character, char virtualKey, std::int16_t modifiers);
Qt::KeyboardModifiers translateKeyboardModifiers(char character, char virtualKey, std::int16_t modifiers);
char16_t translateChar(char character, char virtualKey, char modifiers);
// A modifier key's own modifier follows the state before the event: a press of shift, control, alt or meta
// leaves its modifier out, a release puts it in. True.
bool checkKeyEvent(int eventType, std::int32_t qtKey, Qt::KeyboardModifiers& modifiers, char16_t character);
// False for the four arrow keys, true for every other key.
bool isSendKeyEventToParent(std::int32_t qtKey);

// The whole key road: type 6 (press) or 7 (release) to the application's focus widget. False while a pop-up
// or a modal widget is open, without a focus widget, for the space key (virtual key 7), for any other type,
// and when the widget's handling answered false; else true for the arrow keys and whether the widget accepted
// the event for the others. A key never comes back: one handed on while an earlier one is still on its way
// (a window that forwards what its widgets leave, as the standalone program's does) is refused, false.
bool sendKeyEvent(int eventType, char character, std::int16_t virtualKey, std::int16_t modifiers);

// The wheel's angle: the distance times 120, truncated toward zero.
int wheelDelta(float distance);
// A wheel step to the child of the search widget (the window that holds the editor) under the global
// position, with those modifiers and buttons; horizontal while the alternate key is held. False while a
// pop-up or a modal widget is open, without a search widget or a child under the position, or when the child
// did not handle and accept the event; false, too, for a step handed on while an earlier one is on its way.
bool sendWheel(QWidget* searchWidget, const QPoint& globalPosition, float distance,
               Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

} // namespace VstKeys
