/*
 * Turns pointer presses and drags on a track into a value from 0 to 1, and draws that value as a
 * knob, an animation frame or a switch position; two passive picture controls sit beside the
 * sliders. MouseDown records the starting state and usually hands on to MouseDragged, which asks
 * PointToValue for a new value and broadcasts it if it differs from the current one. MouseUp gives
 * back a hidden cursor. These steps share the reference value, the accumulated movement, the last
 * point and the ramp state, so a drag relies on MouseDown having run first.
 */
#include "effectframework/JSlider.h"

#include <cmath>

#include "KvpMath.h"

namespace jslider_detail
{

// Pause between the first and second step of a ramp, in milliseconds; later steps follow at the
// shorter kRampIntervalMs.
constexpr unsigned long kRampFirstDelayMs = 500;
constexpr float kRampIntervalMs = 30.0f;

// The left and top edges belong to the rectangle, the right and bottom ones do not. A rectangle
// from 0 to 10 holds 0 and 9 but not 10, so two rectangles that share an edge never both claim a
// point, and an empty one holds nothing.
bool Contains(const JRect& r, const JPoint& p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// Whether v differs from c, counting a NaN on either side as a difference.
bool Differs(float v, float c)
{
    return v != c || std::isnan(v) || std::isnan(c);
}

JRect Frame(JPane* pane)
{
    JRect r;
    pane->GetSize(r);
    return r;
}

} // namespace jslider_detail

JPicture::JPicture(JGuiEditor* editor, const JRect& frame, long tag) : JControl(editor, frame, tag)
{
    // A picture takes no pointer input, and switching it off here covers the derived pictures too.
    SetMouseEnabled(false);
}

JPicture::~JPicture() = default;

JBitmapPicture::JBitmapPicture(JGuiEditor* editor, const JRect& frame, long tag)
    : JPicture(editor, frame, tag)
{
}

JBitmapPicture::~JBitmapPicture() = default;

JBitmapPicture* JBitmapPicture::Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                       const JPoint& offset)
{
    auto* picture = new JBitmapPicture(editor, frame, tag);
    picture->SetBackBitmap(bitmap, offset);
    return picture;
}

void JBitmapPicture::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
}

void JBitmapPicture::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
}

JAnimPicture::JAnimPicture(JGuiEditor* editor, const JRect& frame, long tag) : JPicture(editor, frame, tag) {}

JAnimPicture::~JAnimPicture() = default;

JAnimPicture* JAnimPicture::Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                   long frameCount, long frameHeight, const JPoint& offset)
{
    auto* picture = new JAnimPicture(editor, frame, tag);
    picture->SetAnimBitmap(bitmap, frameCount, frameHeight, offset);
    return picture;
}

void JAnimPicture::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    // Drawn after the background, which would otherwise cover the frame, since both use the same
    // rectangle.
    Draw_DrawAnim(canvas, time, r, GetItemizedValue());
}

void JAnimPicture::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, GetItemizedValue());
}

// Derives defaults from the frame's shape. A 20 by 100 frame becomes a vertical, inverted slider
// with a 20 by 20 knob, so its maximum is at the top; a square frame counts as horizontal. The
// setters called by the Create functions replace these defaults.
JSlider::JSlider(JGuiEditor* editor, const JRect& frame, long tag) : JControl(editor, frame, tag)
{
    const long w = frame.right - frame.left;
    const long h = frame.bottom - frame.top;
    direction =
        h > w ? (kKVP_SliderVertical | kKVP_SliderInverted) : (kKVP_SliderHorizontal | kKVP_SliderForward);
    const long side = w < h ? w : h;
    knobRect = JRect{0, 0, side, side};
}

JSlider::~JSlider() = default;

JSlider* JSlider::Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag, long direction)
{
    auto* slider = new JSlider(editor, frame, tag);
    slider->SetKnobSize(knob);
    slider->SetDirection(direction);
    return slider;
}

// The direction is a set of bits, and a value without the horizontal bit is treated as vertical.
bool JSlider::Horizontal()
{
    return (direction & kKVP_SliderHorizontal) != 0;
}

bool JSlider::Inverted()
{
    return (direction & kKVP_SliderInverted) != 0;
}

long JSlider::Along(const JPoint& p)
{
    return Horizontal() ? p.x : p.y;
}

// The track's leading edge in the same coordinates as the pointer, so that Along(point) - Origin()
// is a distance from the start of the track.
long JSlider::Origin()
{
    const JRect f = jslider_detail::Frame(this);
    return Horizontal() ? f.left : f.top;
}

void JSlider::SetEditMode(long mode)
{
    editMode = mode;
}

long JSlider::GetEditMode()
{
    return editMode;
}

void JSlider::SetDirection(long d)
{
    direction = d;
}

long JSlider::GetDirection()
{
    return direction;
}

// The rectangle's left and top act as an offset from the frame's corner, while its extent gives
// the knob's size.
void JSlider::SetKnobSize(const JRect& knob)
{
    knobRect = knob;
}

// Returns the knob where it now stands, not the rectangle given to SetKnobSize: the value is
// turned into a pixel distance and the frame's position is added. The travel is worked out from
// the track and knob here, not taken from GetMouseMoveWidth, because JSlideSwitch reports the
// whole track there and the knob would run past the end.
void JSlider::GetKnobSize(JRect& knob)
{
    const float v = Inverted() ? 1.0f - GetValue() : GetValue();
    const long travel = GetBackWidth() - GetKnobWidth();
    // Adding 0.5 before the cut rounds to the nearest pixel: a travel of 100 and a value of 0.257
    // give 26.2 and so 26.
    long pos = kvp_math::Trunc(static_cast<float>(travel) * v + 0.5f);
    // The upper limit must come before the lower one. If the knob is longer than the track, travel
    // is negative, and the second test then brings the position back to 0.
    if (pos > travel)
        pos = travel;
    if (pos < 0)
        pos = 0;
    const JRect f = jslider_detail::Frame(this);
    const long dx = f.left + (Horizontal() ? pos : 0);
    const long dy = f.top + (Horizontal() ? 0 : pos);
    knob = JRect{knobRect.left + dx, knobRect.top + dy, knobRect.right + dx, knobRect.bottom + dy};
}

long JSlider::GetBackWidth()
{
    const JRect f = jslider_detail::Frame(this);
    return Horizontal() ? f.right - f.left : f.bottom - f.top;
}

long JSlider::GetKnobWidth()
{
    return Horizontal() ? knobRect.right - knobRect.left : knobRect.bottom - knobRect.top;
}

long JSlider::GetMouseMoveWidth()
{
    return GetBackWidth() - GetKnobWidth();
}

// Answers 0 for a miss, 1 for the knob and 2 for the track beside it. JSlideSwitch adds 3 for a
// click rectangle, and MouseDown decides by these numbers.
long JSlider::HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (JControl::HitTest(event, point, buttons, modifiers, time) == 0)
        return 0;
    JRect knob;
    GetKnobSize(knob);
    return jslider_detail::Contains(knob, point) ? 1 : 2;
}

// Maps the pointer's absolute position to a value, as if the knob's centre were placed under it.
// With a track of 120 and a knob of 20, travel is 100 and knobShare is 10, so a pointer 60 pixels
// along gives 0.5.
float JSlider::PointToValue_Jump(JEvent*, const JPoint& point, long, long, unsigned long)
{
    const long travel = GetMouseMoveWidth();
    // Guards the division below; without travel the value stays as it is.
    if (travel <= 0)
        return GetValue();
    const long knobShare = (GetBackWidth() - travel) / 2;
    float v = static_cast<float>(Along(point) - Origin() - knobShare) / static_cast<float>(travel);
    if (Inverted())
        v = 1.0f - v;
    return kvp_math::Clamp01(v);
}

// Adds the movement since lastPoint to a running total and applies the total to referenceValue.
// With a travel of 100, a reference of 0.5 and 25 pixels moved, the result is 0.75, or 0.25 on an
// inverted slider. The total keeps growing beyond the ends, so the pointer has to come back the
// same distance before the value moves again.
float JSlider::PointToValue_Linear(JEvent*, const JPoint& point, long, long, unsigned long)
{
    const long delta = Along(point) - Along(lastPoint);
    const long travel = GetMouseMoveWidth();
    if (delta == 0 || travel <= 0)
        return GetValue();
    accumulation += delta;
    // accumulatedOffset takes out the movement made before fine mode began, so that part is not
    // scaled by fineFactor.
    float v = static_cast<float>(accumulation - accumulatedOffset) / static_cast<float>(travel) *
              (fine ? fineFactor : 1.0f);
    if (Inverted())
        v = -v;
    return kvp_math::Clamp01(v + referenceValue);
}

// Linear dragging for a cursor that is hidden and put back after each move. The user can't see how
// far past an end the drag has gone, so the surplus is dropped there.
float JSlider::PointToValue_HideLinear(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                       unsigned long time)
{
    const float v = PointToValue_Linear(event, point, buttons, modifiers, time);
    // The way the accumulated movement pushes the value: up for a positive accumulation, the other way on
    // an inverted slider.
    const long push = Inverted() ? -accumulation : accumulation;
    if ((v <= 0.0f && push < 0) || (v >= 1.0f && push > 0))
    {
        // Starting afresh at the end lets the first pixel in the opposite direction change the
        // value, instead of first undoing the surplus movement.
        referenceValue = v;
        accumulation = 0;
    }
    return v;
}

// Moves the value one step at a time towards the pointer while the button is held. rampState is 1
// for upwards, 2 for downwards and 3 for finished, and MouseDown sets the direction. There is no
// timer here: a step happens only when a call arrives with a time later than nextRampTime.
float JSlider::PointToValue_Ramp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    const float current = GetValue();
    // A nextRampTime of 0 means that no step has been made yet, so the first one is due at once.
    if (rampState == 3 || (nextRampTime != 0 && time <= nextRampTime))
        return current;
    const float target = PointToValue_Jump(event, point, buttons, modifiers, time);
    float v = current;
    if (rampState == 1 && target > current)
    {
        v = IncrementNormalizedValue(current, 1);
    }
    else if (rampState == 2 && target < current)
    {
        v = IncrementNormalizedValue(current, -1);
    }
    else
    {
        // The target is reached or has been passed. State 3 lasts until the next press, so the
        // value doesn't swing back and forth around the pointer.
        rampState = 3;
        return current;
    }
    if (nextRampTime == 0)
        nextRampTime = time + jslider_detail::kRampFirstDelayMs;
    else
        nextRampTime = time + static_cast<unsigned long>(kvp_math::Trunc(jslider_detail::kRampIntervalMs /
                                                                         (fine ? fineFactor : 1.0f)));
    return kvp_math::Clamp01(v);
}

// A hidden drag is tested first; otherwise rampState decides, and 0 covers the ordinary drag as
// well as a ramp slider whose knob was grabbed.
float JSlider::PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                            unsigned long time)
{
    if (editMode == kKVP_SliderEditHiddenDrag)
        return PointToValue_HideLinear(event, point, buttons, modifiers, time);
    if (rampState == 0)
        return PointToValue_Linear(event, point, buttons, modifiers, time);
    return PointToValue_Ramp(event, point, buttons, modifiers, time);
}

// Sets up the shared drag state, then acts by edit mode. Modes that don't return early end in
// MouseDragged, which also deals with a press made without the primary button.
bool JSlider::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    // A knob as long as the track leaves nothing to map the pointer onto.
    if (GetMouseMoveWidth() <= 0)
        return false;
    const long hit = HitTest(event, point, buttons, modifiers, time);
    fine = IsFineMode(modifiers);
    // startValue is kept apart from referenceValue because a drag that leaves fine mode goes back
    // to it.
    referenceValue = startValue = GetValue();
    lastPoint = cursorHome = point;
    accumulation = accumulatedOffset = 0;
    rampState = 0;
    nextRampTime = 0;
    cursorShown = true;
    if ((buttons & kKVP_ButtonPrimary) != 0)
    {
        // Worked out before the switch because two modes need it: jump mode as the new value, ramp
        // mode to choose the direction.
        const float jump = PointToValue_Jump(event, point, buttons, modifiers, time);
        switch (editMode)
        {
        case kKVP_SliderEditHiddenDrag:
            event->HideCursor();
            cursorShown = false;
            break;
        case kKVP_SliderEditJump:
            // A click rectangle was hit, and JSlideSwitch::MouseDown has already broadcast its
            // value; a jump here would override it.
            if (hit == 3)
                return true;
            // In fine mode the press alone moves nothing, but the jump is remembered, so releasing
            // the fine modifier during the drag continues from the pressed place.
            startValue = jump;
            if (fine)
                return true;
            referenceValue = jump;
            BroadcastValueChanged(GetTag(), jump);
            return true;
        case kKVP_SliderEditGrab:
            // This mode works only from the knob itself; a press elsewhere is refused.
            if (hit != 1)
                return false;
            break;
        case kKVP_SliderEditRamp:
            if (hit == 3)
                rampState = 3;
            else if (hit == 1)
                rampState = 0;
            else
                rampState = jump > referenceValue ? 1 : 2;
            break;
        default:
            break;
        }
    }
    return MouseDragged(event, point, buttons, modifiers, time);
}

// One step of a drag: adjust to a change of fine mode, compute, broadcast, then note where the
// next movement starts.
bool JSlider::MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time)
{
    // The button may have gone up without a MouseUp call, so the gesture is ended here and the
    // cursor restored.
    if ((buttons & kKVP_ButtonPrimary) == 0)
        return MouseUp(event, point, buttons, modifiers, time);
    const bool nowFine = IsFineMode(modifiers);
    if (nowFine != fine)
    {
        fine = nowFine;
        if (editMode == kKVP_SliderEditHiddenDrag)
        {
            referenceValue = GetValue();
            accumulation = 0;
        }
        else if (nowFine)
        {
            // Fine movement starts from the present value, and marking the total reached so far
            // keeps it from being counted a second time.
            referenceValue = GetValue();
            accumulatedOffset = accumulation;
        }
        else
        {
            // Back at normal speed, the whole movement since the press counts again from
            // startValue, which brings the value back in line with the pointer.
            referenceValue = startValue;
            accumulatedOffset = 0;
        }
    }
    // Read before PointToValue so that an unchanged result sends no broadcast.
    const float current = GetValue();
    const float v = PointToValue(event, point, buttons, modifiers, time);
    if (jslider_detail::Differs(v, current))
        BroadcastValueChanged(GetTag(), v);
    if (cursorShown)
    {
        lastPoint = point;
    }
    else
    {
        // The hidden cursor goes back to where it was pressed, so it can't run into the screen's
        // edge. The position is then read back, so the next movement is measured from where the
        // cursor really is.
        event->SetCursorPos(cursorHome);
        event->GetCursorPos(lastPoint);
    }
    return true;
}

bool JSlider::MouseUp(JEvent* event, const JPoint&, long, long, unsigned long)
{
    // The flag makes a second call harmless: the cursor is moved and shown once for each time it
    // was hidden.
    if (!cursorShown)
    {
        event->SetCursorPos(cursorHome);
        event->ShowCursor();
        cursorShown = true;
    }
    return false;
}

JKnobSlider::JKnobSlider(JGuiEditor* editor, const JRect& frame, long tag) : JSlider(editor, frame, tag) {}

JKnobSlider::~JKnobSlider() = default;

JKnobSlider* JKnobSlider::Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                                 JBitmap* backBitmap, const JPoint& backOffset, JBitmap* knobBitmap,
                                 const JPoint& knobOffset, long direction)
{
    auto* slider = new JKnobSlider(editor, frame, tag);
    slider->SetDirection(direction);
    slider->SetKnobSize(knob);
    slider->SetBackBitmap(backBitmap, backOffset);
    slider->SetKnobBitmap(knobBitmap, knobOffset);
    return slider;
}

void JKnobSlider::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    JRect knob;
    GetKnobSize(knob);
    // The knob comes last so that it lies over the background, at the place GetKnobSize derives
    // from the value.
    Draw_DrawKnob(canvas, time, knob);
}

void JKnobSlider::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    JRect knob;
    GetKnobSize(knob);
    DisableDraw_DrawKnob(canvas, time, knob);
}

JAnimSlider::JAnimSlider(JGuiEditor* editor, const JRect& frame, long tag) : JSlider(editor, frame, tag) {}

JAnimSlider::~JAnimSlider() = default;

JAnimSlider* JAnimSlider::Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                                 JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& offset,
                                 long direction)
{
    auto* slider = new JAnimSlider(editor, frame, tag);
    slider->SetDirection(direction);
    slider->SetKnobSize(knob);
    slider->SetAnimBitmap(bitmap, frameCount, frameHeight, offset);
    return slider;
}

void JAnimSlider::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, kvp_math::Trunc(GetValue() * static_cast<float>(animInfo.frameCount)));
}

void JAnimSlider::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    // The disabled look has its own frame count, so the frame must be chosen with that count
    // rather than the one used by Draw.
    DisableDraw_DrawAnim(canvas, time, r,
                         kvp_math::Trunc(GetValue() * static_cast<float>(disableAnimInfo.frameCount)));
}

JSlideSwitch::JSlideSwitch(JGuiEditor* editor, const JRect& frame, long tag) : JSlider(editor, frame, tag)
{
    editMode = kKVP_SliderEditJump;
}

JSlideSwitch::~JSlideSwitch() = default;

JSlideSwitch* JSlideSwitch::Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                                   long direction)
{
    auto* slide = new JSlideSwitch(editor, frame, tag);
    slide->SetKnobSize(knob);
    slide->SetDirection(direction);
    return slide;
}

// The argument is ignored: a switch stays in jump mode, which its click rectangles rely on.
void JSlideSwitch::SetEditMode(long)
{
    editMode = kKVP_SliderEditJump;
}

// Position maps onto the full track, without taking off the knob. In PointToValue_Jump this makes
// knobShare 0.
long JSlideSwitch::GetMouseMoveWidth()
{
    return GetBackWidth();
}

// Click rectangles are tested before the base class, so they take precedence over the knob and the
// track.
long JSlideSwitch::HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time)
{
    if (PointToClickRectValue(event, point, buttons, modifiers, time) != -1)
        return 3;
    return JSlider::HitTest(event, point, buttons, modifiers, time);
}

bool JSlideSwitch::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                             unsigned long time)
{
    const long item = PointToClickRectValue(event, point, buttons, modifiers, time);
    // The item number becomes the centre of that item's share of the range. This goes out before
    // the base class runs, which then sees hit code 3 and leaves the value alone.
    if (item != -1)
        BroadcastValueChanged(GetTag(), kvp_math::ItemCentre(static_cast<double>(item), GetResolution()));
    return JSlider::MouseDown(event, point, buttons, modifiers, time);
}

// Uses the pointer's absolute position, not its movement. A track of 100 with the pointer at 30
// gives 0.3, or 0.7 when inverted, and the result is the centre of the item that fraction falls
// in.
float JSlideSwitch::PointToValue(JEvent*, const JPoint& point, long, long, unsigned long)
{
    const long back = GetBackWidth();
    if (back <= 0)
        return GetValue();
    float p = kvp_math::Clamp01(static_cast<float>(Along(point) - Origin()) / static_cast<float>(back));
    if (Inverted())
        p = 1.0f - p;
    const float r = GetResolution();
    const long target = kvp_math::ItemIndex(p, r);
    // Within the same item the exact current value is returned, even if it isn't the centre, so
    // small movements send no broadcast.
    if (target == kvp_math::ItemIndex(GetValue(), r))
        return GetValue();
    return kvp_math::ItemCentre(static_cast<double>(target), r);
}

// The rectangle is relative to the frame's top left corner. A value of -1 asks for the next
// number, which is the count of rectangles so far; it can't be stored itself because
// PointToClickRectValue uses it for no hit.
void JSlideSwitch::AddClickRect(const JRect& rect, long value)
{
    if (value == -1)
        value = static_cast<long>(clickRects.size());
    clickRects.push_back(KVP_SlideSwitch_ClickInfo{value, rect});
}

void JSlideSwitch::AddClickRects(const JRect* rects, long count)
{
    if (rects == nullptr || count <= 0)
        return;
    clickRects.reserve(clickRects.size() + static_cast<std::size_t>(count));
    // Values count from 0 in each call, so a second batch repeats the numbers of the first unless
    // the list is cleared.
    for (long i = 0; i < count; ++i)
        AddClickRect(rects[i], i);
}

void JSlideSwitch::ClearClickRects()
{
    clickRects.clear();
}

// Moves the point into frame coordinates and searches in the order of adding, so the earliest
// rectangle wins where two overlap.
long JSlideSwitch::PointToClickRectValue(JEvent*, const JPoint& point, long, long, unsigned long)
{
    const JRect f = jslider_detail::Frame(this);
    const JPoint q{point.x - f.left, point.y - f.top};
    for (const KVP_SlideSwitch_ClickInfo& info : clickRects)
        if (jslider_detail::Contains(info.rect, q))
            return info.value;
    return -1;
}

JAnimSlideSwitch::JAnimSlideSwitch(JGuiEditor* editor, const JRect& frame, long tag)
    : JSlideSwitch(editor, frame, tag)
{
}

JAnimSlideSwitch::~JAnimSlideSwitch() = default;

JAnimSlideSwitch* JAnimSlideSwitch::Create(JGuiEditor* editor, const JRect& frame, const JRect& knob,
                                           long tag, JBitmap* bitmap, long frameCount, long frameHeight,
                                           const JPoint& offset, long direction)
{
    auto* slide = new JAnimSlideSwitch(editor, frame, tag);
    slide->SetDirection(direction);
    slide->SetKnobSize(knob);
    slide->SetAnimBitmap(bitmap, frameCount, frameHeight, offset);
    return slide;
}

void JAnimSlideSwitch::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, GetItemizedValue());
}

void JAnimSlideSwitch::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, GetItemizedValue());
}
