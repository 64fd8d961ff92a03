/*
 * Answers mouse, key, timing and cursor queries by passing them to the JEventImp it was given, and
 * moves positions between the imp's global coordinates and a local origin. Positions read from the
 * imp have the origin subtracted, and positions sent to it have the origin added. JEventStateSt
 * saves the origin on construction and puts it back on destruction, so a scope may change it
 * freely.
 */
#include "effectframework/JEvent.h"

JEvent::JEvent(JEventImp* imp) : imp(imp) {}

JEvent::~JEvent() = default;

JEventImp* JEvent::GetEventImp()
{
    return imp;
}

void JEvent::SetOrigin(const JPoint& p)
{
    origin = p;
}

void JEvent::GetOrigin(JPoint& p)
{
    p = origin;
}

void JEvent::ConvertGlobalToLocalPoint(JPoint& p)
{
    p.x -= origin.x;
    p.y -= origin.y;
}

void JEvent::ConvertLocalToGlobalPoint(JPoint& p)
{
    p.x += origin.x;
    p.y += origin.y;
}

void JEvent::ConvertGlobalToLocalRect(JRect& r)
{
    r.left -= origin.x;
    r.top -= origin.y;
    r.right -= origin.x;
    r.bottom -= origin.y;
}

void JEvent::ConvertLocalToGlobalRect(JRect& r)
{
    r.left += origin.x;
    r.top += origin.y;
    r.right += origin.x;
    r.bottom += origin.y;
}

void JEvent::GetMouseLocation(JPoint& p)
{
    // With origin (100, 50), a global position of (130, 70) comes out as (30, 20).
    imp->GetMouseLocation(p);
    ConvertGlobalToLocalPoint(p);
}

long JEvent::GetMouseButtons()
{
    return imp->GetMouseButtons();
}

long JEvent::GetModifiers()
{
    return imp->GetModifiers();
}

unsigned long JEvent::GetTime()
{
    return imp->GetTime();
}

void JEvent::SetDoubleClickTime(unsigned long ms)
{
    doubleClickTime = ms;
}

unsigned long JEvent::GetDoubleClickTime()
{
    // Zero means no override: after SetDoubleClickTime(300) the answer is 300, after
    // SetDoubleClickTime(0) it is the imp's own time again.
    return doubleClickTime != 0 ? doubleClickTime : imp->GetDoubleClickTime();
}

void JEvent::InitCursor()
{
    imp->InitCursor();
}

void JEvent::SetCursor(long cursor)
{
    if (cursor == 0)
        imp->InitCursor();
    else
        imp->SetCursor(cursor);
}

void JEvent::ShowCursor()
{
    imp->ShowCursor();
}

void JEvent::HideCursor()
{
    imp->HideCursor();
}

void JEvent::SetCursorPos(const JPoint& p)
{
    // The conversion works in place, so it runs on a copy.
    JPoint global = p;
    ConvertLocalToGlobalPoint(global);
    imp->SetCursorPos(global);
}

void JEvent::GetCursorPos(JPoint& p)
{
    imp->GetCursorPos(p);
    ConvertGlobalToLocalPoint(p);
}

JEventStateSt::JEventStateSt(JEvent* event) : event(event)
{
    event->GetOrigin(savedOrigin);
}

JEventStateSt::~JEventStateSt()
{
    event->SetOrigin(savedOrigin);
}
