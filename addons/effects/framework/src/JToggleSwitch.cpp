/*
 * Implements a two-state switch worked by clicking or dragging, and a variant of it drawn from
 * animation frames. The frame is cut along one axis into an outer zone for each state and a middle
 * zone between them. A press is handled as the first step of a drag: the point is turned into
 * state 0 or 1, and a change is broadcast under the control's tag. Letting go in the middle zone
 * flips the state. The animated variant also remembers whether the pointer is in the middle, so
 * that it can draw an in-between frame.
 */
#include "effectframework/JToggleSwitch.h"

#include "KvpMath.h"

namespace jtoggleswitch_detail
{

// The row of an animation type; a type without a row counts as 0.
const long* AnimationRow(long type)
{
    return kKVP_AnimToggleSwitch_AnimationIndexList[type == 1 ? 1 : 0];
}

} // namespace jtoggleswitch_detail

JToggleSwitch::JToggleSwitch(JGuiEditor* editor, const JRect& frame, long tag) : JControl(editor, frame, tag)
{
    const long w = frame.right - frame.left;
    const long h = frame.bottom - frame.top;
    // Bit 1 picks the x axis and bit 8 puts state 1 at the left or top end. A wide frame so gets 5
    // (x axis, 0 at the left) and a tall one 10 (y axis, 1 at the top).
    direction = w >= h ? 5 : 10;
    const long length = w >= h ? w : h;
    // The default borders cut the length in thirds; with integer division a length of 100 gives 33
    // and 66.
    border1 = length / 3;
    border2 = (length / 3) * 2;
}

JToggleSwitch::~JToggleSwitch() = default;

JToggleSwitch* JToggleSwitch::Create(JGuiEditor* editor, const JRect& frame, long tag, long direction,
                                     long border1, long border2)
{
    auto* toggle = new JToggleSwitch(editor, frame, tag);
    toggle->SetDirection(direction);
    // Equal borders would leave no middle zone and count as not given, so the thirds set by the
    // constructor stay.
    if (border1 != border2)
        toggle->SetBorder(border1, border2);
    return toggle;
}

void JToggleSwitch::SetDirection(long d)
{
    direction = d;
}

long JToggleSwitch::GetDirection()
{
    return direction;
}

void JToggleSwitch::SetBorder(long b1, long b2)
{
    border1 = b1;
    border2 = b2;
}

long JToggleSwitch::Along(const JPoint& p)
{
    return (direction & 1) != 0 ? p.x : p.y;
}

long JToggleSwitch::Origin()
{
    JRect f;
    GetSize(f);
    return (direction & 1) != 0 ? f.left : f.top;
}

long JToggleSwitch::Inverse()
{
    return (direction & 8) != 0 ? 1 : 0;
}

bool JToggleSwitch::InMiddle(const JPoint& p)
{
    const long c = Along(p);
    // Both borders are exclusive, to match PointToItemizedValue, where a point on a border belongs
    // to the outer zone.
    return Origin() + border1 < c && c < Origin() + border2;
}

long JToggleSwitch::PointToItemizedValue(JEvent*, const JPoint& point, long, long, unsigned long)
{
    const long current = GetItemizedValue();
    const long c = Along(point);
    // Without movement along the axis the state holds, so a drag straight across the switch
    // changes nothing.
    if (c == Along(lastPoint))
        return current;
    // With borders 33 and 66 and direction 5, offsets up to 33 give 0, 34 to 65 keep the state,
    // and 66 upwards give 1. Direction 10 swaps the 0 and the 1.
    if (c <= Origin() + border1)
        return Inverse();
    if (c < Origin() + border2)
        return current;
    return 1 - Inverse();
}

bool JToggleSwitch::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                              unsigned long time)
{
    JRect f;
    GetSize(f);
    // Starts the drag at the end that belongs to the current state. A lastPoint left over from the
    // previous gesture could equal the new point and make PointToItemizedValue ignore the press.
    lastPoint = GetItemizedValue() == Inverse() ? JPoint{f.left, f.top} : JPoint{f.right, f.bottom};
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool JToggleSwitch::MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    // A drag event without the primary button is taken as the release.
    if ((buttons & kKVP_ButtonPrimary) == 0)
        return MouseUp(event, point, buttons, modifiers, time);
    const long item = PointToItemizedValue(event, point, buttons, modifiers, time);
    if (item != GetItemizedValue())
        BroadcastValueChanged(GetTag(), kvp_math::ItemCentre(static_cast<double>(item), GetResolution()));
    lastPoint = point;
    return true;
}

bool JToggleSwitch::MouseUp(JEvent*, const JPoint& point, long, long, unsigned long)
{
    if (InMiddle(point))
    {
        const long other = GetItemizedValue() == 0 ? 1 : 0;
        BroadcastValueChanged(GetTag(), kvp_math::ItemCentre(static_cast<double>(other), GetResolution()));
    }
    return false;
}

JAnimToggleSwitch::JAnimToggleSwitch(JGuiEditor* editor, const JRect& frame, long tag)
    : JToggleSwitch(editor, frame, tag)
{
}

JAnimToggleSwitch::~JAnimToggleSwitch() = default;

JAnimToggleSwitch* JAnimToggleSwitch::Create(JGuiEditor* editor, const JRect& frame, long tag,
                                             JBitmap* bitmap, long frameCount, long frameHeight,
                                             const JPoint& offset, long animationType, long direction,
                                             long border1, long border2)
{
    auto* toggle = new JAnimToggleSwitch(editor, frame, tag);
    toggle->SetDirection(direction);
    if (border1 != border2)
        toggle->SetBorder(border1, border2);
    toggle->SetAnimationType(animationType);
    toggle->SetAnimBitmap(bitmap, frameCount, frameHeight, offset);
    return toggle;
}

void JAnimToggleSwitch::SetAnimationType(long type)
{
    const long* row = jtoggleswitch_detail::AnimationRow(type);
    SetAnimIndexList(row[0], row[1], row[2]);
}

void JAnimToggleSwitch::SetAnimIndexList(long offFrame, long middleFrame, long onFrame)
{
    animIndexList[0] = offFrame;
    animIndexList[1] = middleFrame;
    animIndexList[2] = onFrame;
}

void JAnimToggleSwitch::SetDisableAnimationType(long type)
{
    const long* row = jtoggleswitch_detail::AnimationRow(type);
    SetDisableAnimIndexList(row[0], row[1], row[2]);
}

void JAnimToggleSwitch::SetDisableAnimIndexList(long offFrame, long middleFrame, long onFrame)
{
    disableAnimIndexList[0] = offFrame;
    disableAnimIndexList[1] = middleFrame;
    disableAnimIndexList[2] = onFrame;
}

long JAnimToggleSwitch::FrameOf(const long* list)
{
    // The lists hold the off, middle and on frames in that order. A middle entry of -1 means there
    // is none, and the frame of the current state is used even while the pointer is in the middle.
    long slot = GetItemizedValue() != 0 ? 2 : 0;
    if (pressZone == 1 && list[1] != -1)
        slot = 1;
    return list[slot];
}

void JAnimToggleSwitch::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, FrameOf(animIndexList));
}

void JAnimToggleSwitch::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, FrameOf(disableAnimIndexList));
}

bool JAnimToggleSwitch::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    pressZone = -1;
    return JToggleSwitch::MouseDown(event, point, buttons, modifiers, time);
}

bool JAnimToggleSwitch::MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    const long zone = InMiddle(point) ? 1 : -1;
    // Asks for a redraw only when the pointer crosses a border, not on each drag event.
    if (zone != pressZone)
    {
        pressZone = zone;
        WantUpdate(true);
    }
    return JToggleSwitch::MouseDragged(event, point, buttons, modifiers, time);
}

bool JAnimToggleSwitch::MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (pressZone != -1)
    {
        // Cleared before the base class handles the release, so that a redraw from there on uses
        // the off or on frame.
        pressZone = -1;
        WantUpdate(true);
    }
    return JToggleSwitch::MouseUp(event, point, buttons, modifiers, time);
}
