#pragma once
// The input event of the framework: every mouse, wheel, key and idle call carries a JEvent over a toolkit
// back end (JEventImp) that the host builds on its stack for one toolkit event.
//
// Like a canvas, an event keeps an origin (local + origin = global) so that a pane can ask for the mouse in
// its own coordinates; the back end works in host-widget coordinates only. JEventStateSt saves and restores
// the origin around a pane's handler. GUI thread only; nothing reports an error.
//
// Input conventions of every handler: buttons 1 primary, 2 middle, 4 secondary, 8 the press is a double
// click; modifiers 1 Shift, 2 Control (Command), 4 Alt (Option), 8 Meta; time in milliseconds of the host's
// clock; wheel steps in notches; key an 8-bit character; key code the host's code of a key without a
// character.

#include "effectframework/JTypes.h"

inline constexpr long kKVP_ButtonPrimary = 1;
inline constexpr long kKVP_ButtonMiddle = 2;
inline constexpr long kKVP_ButtonSecondary = 4;
inline constexpr long kKVP_ButtonDoubleClick = 8;
inline constexpr long kKVP_ModifierShift = 1;
inline constexpr long kKVP_ModifierControl = 2;
inline constexpr long kKVP_ModifierAlt = 4;
inline constexpr long kKVP_ModifierMeta = 8;

// The toolkit's view of one input event: location, buttons and modifiers of the event it was built for, the
// time of a clock that runs for the life of the host widget, the double-click interval, and the cursor. All
// points are in host-widget coordinates.
class JEventImp
{
public:
    virtual ~JEventImp() = default;
    virtual void GetMouseLocation(JPoint& p) = 0;
    virtual long GetMouseButtons() = 0;
    virtual long GetModifiers() = 0;
    virtual unsigned long GetTime() = 0;
    virtual unsigned long GetDoubleClickTime() = 0;
    virtual void InitCursor() = 0;
    virtual void SetCursor(long cursor) = 0;
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
    virtual void SetCursorPos(const JPoint& p) = 0;
    virtual void GetCursorPos(JPoint& p) = 0;
};

// One input event over a back end it does not own.
class JEvent
{
public:
    explicit JEvent(JEventImp* imp);
    virtual ~JEvent();
    JEvent(const JEvent&) = delete;
    JEvent& operator=(const JEvent&) = delete;

    virtual JEventImp* GetEventImp();
    virtual void SetOrigin(const JPoint& p);
    virtual void GetOrigin(JPoint& p);
    virtual void ConvertGlobalToLocalPoint(JPoint& p);
    virtual void ConvertLocalToGlobalPoint(JPoint& p);
    virtual void ConvertGlobalToLocalRect(JRect& r);
    virtual void ConvertLocalToGlobalRect(JRect& r);
    // The back end's location in this event's local coordinates.
    virtual void GetMouseLocation(JPoint& p);
    virtual long GetMouseButtons();
    virtual long GetModifiers();
    virtual unsigned long GetTime();
    // 0 returns to the back end's interval.
    virtual void SetDoubleClickTime(unsigned long ms);
    virtual unsigned long GetDoubleClickTime();
    virtual void InitCursor();
    // 0 resets the cursor through the back end's InitCursor; any other shape goes to its SetCursor.
    virtual void SetCursor(long cursor);
    virtual void ShowCursor();
    virtual void HideCursor();
    virtual void SetCursorPos(const JPoint& p);
    virtual void GetCursorPos(JPoint& p);

private:
    JEventImp* imp;
    JPoint origin;
    unsigned long doubleClickTime = 0;
};

// Saves an event's origin; its destruction restores it. It must end before its event.
class JEventStateSt
{
public:
    explicit JEventStateSt(JEvent* event);
    virtual ~JEventStateSt();
    JEventStateSt(const JEventStateSt&) = delete;
    JEventStateSt& operator=(const JEventStateSt&) = delete;

private:
    JEvent* event;
    JPoint savedOrigin;
};
