/*
 * Turns mouse movement into the value of a rotary control and draws the control as a line or as a
 * frame of an image strip. A press stores the starting value and builds a JVectorToDegree from the
 * dial's range, direction and origin; drags then add up degrees or pixels and compute the new
 * value from that start. Results are broadcast, not stored. Degrees count clockwise from 0 at the
 * bottom, and converted degrees are measured from the middle of the unused gap, so that they rise
 * from minimum to maximum.
 */
#include "effectframework/JDial.h"

#include <cmath>

#include "KvpMath.h"

namespace jdial_detail
{

constexpr double kDegreesPerTurn = 360.0;
constexpr double kRadiansPerTurn = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool Has(long bits, long bit)
{
    return (bits & bit) != 0;
}

// The angle in radians of a degree measured the framework's way (0 down, clockwise), in double precision: a
// 32-bit angle puts exact ends of the pointer a pixel off (cos 240 degrees comes out above -0.5).
double ScreenAngle(long degree)
{
    return (270 - degree) * kRadiansPerDegree;
}

} // namespace jdial_detail

void JVectorToDegree::SetDirection(long d)
{
    direction = d;
}

long JVectorToDegree::GetDirection()
{
    return direction;
}

void JVectorToDegree::SetOrigin(const JPoint& p)
{
    origin = p;
}

void JVectorToDegree::GetOrigin(JPoint& p)
{
    p = origin;
}

// The order carries meaning: a minimum above the maximum describes a clockwise range that runs
// through 0, or a plain counter-clockwise one.
void JVectorToDegree::SetMinMaxDegree(long min, long max)
{
    minDegree = min;
    maxDegree = max;
}

long JVectorToDegree::GetMinDegree()
{
    return minDegree;
}

long JVectorToDegree::GetMaxDegree()
{
    return maxDegree;
}

// Finds the middle of the gap the dial does not use. For 30 to 330 clockwise the range has its
// middle at 180, so the gap is centred on 0. When the range itself runs through 0, as with 300 to
// 60 clockwise or 60 to 300 counter-clockwise, the mean of 180 already lies in the gap.
long JVectorToDegree::GetBaseDegree()
{
    const long middle = (minDegree + maxDegree) / 2;
    long b = middle + 180;
    if (maxDegree < minDegree && jdial_detail::Has(direction, kKVP_DirectionClockwise))
        b = middle;
    if (jdial_detail::Has(direction, kKVP_DirectionCounterClockwise) && minDegree < maxDegree)
        b -= 180;
    return ConvertRange_0_P360(b);
}

// The screen's y grows downwards, hence origin.y - p.y for the usual upward angle. Subtracting
// from 270 turns that into clockwise degrees from the bottom: a point to the right has angle 0 and
// gives 270. The origin itself also gives 270, as atan2 of two zeros is 0.
long JVectorToDegree::GetDegree(const JPoint& p)
{
    const double a = std::atan2(static_cast<double>(static_cast<float>(origin.y - p.y)),
                                static_cast<double>(static_cast<float>(p.x - origin.x)));
    return ConvertRange_0_P360(
        270 - kvp_math::Trunc(a * jdial_detail::kDegreesPerTurn / jdial_detail::kRadiansPerTurn));
}

// With the base in the gap, the seam between 359 and 0 is outside the usable range. For 300 to 60
// clockwise the base is 180, and the ends become 120 and 240, a span of 120.
long JVectorToDegree::ConvertDegree(long d)
{
    const long b = GetBaseDegree();
    if (jdial_detail::Has(direction, kKVP_DirectionCounterClockwise))
        return ConvertRange_0_P360(b + 360 - d);
    return ConvertRange_0_P360(d - b);
}

// The inverse of ConvertDegree: with the base 180, a converted 120 returns to 300 clockwise, or to
// 60 counter-clockwise.
long JVectorToDegree::RestoreDegree(long c)
{
    const long b = GetBaseDegree();
    if (jdial_detail::Has(direction, kKVP_DirectionCounterClockwise))
        return ConvertRange_0_P360(360 - c + b);
    return ConvertRange_0_P360(b + c);
}

long JVectorToDegree::GetMinDegree_Convert()
{
    return ConvertDegree(GetMinDegree());
}

long JVectorToDegree::GetMaxDegree_Convert()
{
    return ConvertDegree(GetMaxDegree());
}

long JVectorToDegree::GetDegree_Convert(const JPoint& p)
{
    return ConvertDegree(GetDegree(p));
}

long JVectorToDegree::ConvertRange_0_P360(long d)
{
    // The remainder keeps the sign of d, so negative angles need the extra turn: -30 becomes 330.
    // The result is 0 to 359, and 360 becomes 0.
    const long r = d % 360;
    return r < 0 ? r + 360 : r;
}

// Gives the short way round, from -180 to 179: 350 becomes -10, and 180 becomes -180.
long JVectorToDegree::ConvertRange_M180_P180(long d)
{
    return ConvertRange_0_P360(d + 180) - 180;
}

JDial::JDial(JGuiEditor* editor, const JRect& frame, long tag) : JControl(editor, frame, tag)
{
    // The origin is relative to the frame's corner, not to the view around it: a 64 by 64 frame
    // starts with (32, 32).
    origin = JPoint{(frame.right - frame.left) / 2, (frame.bottom - frame.top) / 2};
}

JDial::~JDial() = default;

// Returns an object made with new and keeps no hold on it, so the caller must see to its
// ownership. The given origin replaces the centre chosen by the constructor.
JDial* JDial::Create(JGuiEditor* editor, const JRect& frame, long tag, long direction, long minDegree,
                     long maxDegree, long originX, long originY)
{
    JDial* dial = new JDial(editor, frame, tag);
    dial->SetDirection(direction);
    dial->SetMinMaxDegree(minDegree, maxDegree);
    dial->SetOrigin(originX, originY);
    return dial;
}

// Protects the divisions by the span. Ends that convert to the same angle leave none, which
// includes 0 and 360, as both become 0.
bool JDial::HasSpan()
{
    return vectorToDegree.GetMaxDegree_Convert() != vectorToDegree.GetMinDegree_Convert();
}

// Records how far a point lies beyond either end, so that a later drag must turn back that far
// before the value moves. With ends at 30 and 330, a point at 10 gives -20 and one at 340 gives
// 10. Inside the range the accumulator is left alone, so callers clear it first.
void JDial::TakeOvershoot(const JPoint& p)
{
    const long d = vectorToDegree.GetDegree_Convert(p);
    const long dmin = vectorToDegree.GetMinDegree_Convert();
    const long dmax = vectorToDegree.GetMaxDegree_Convert();
    if (d < dmin)
        degreeAccumulator = d - dmin;
    else if (d > dmax)
        degreeAccumulator = d - dmax;
}

// Returns 0 for a miss, 1 for a normal hit and 2 when the point is near the side opposite the
// pointer, which can be grabbed in reverse mode.
long JDial::HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (JPane::HitTest(event, point, buttons, modifiers, time) == 0)
        return 0;
    if (editMode != kKVP_DialEditCircular || !useEditReverse)
        return 1;
    // A separate converter is used so that a hit test does not disturb the one that belongs to a
    // running drag.
    JVectorToDegree local;
    CreateVectorToDegree(kKVP_DialEditCircular, true, local);
    const long dmin = local.GetMinDegree_Convert();
    const long dmax = local.GetMaxDegree_Convert();
    // The angle where the current value sits on the range turned by half a circle. With ends at 30
    // and 330, a value of 0.5 gives 180, which in the turned range is the bottom of the dial while
    // the pointer is at the top.
    const long current =
        kvp_math::Trunc(static_cast<float>(dmin) + static_cast<float>(dmax - dmin) * GetValue());
    const long d = local.GetDegree_Convert(point);
    return (current - reverseRange <= d && d <= current + reverseRange) ? 2 : 1;
}

// Sets up the whole drag state before it passes anything to MouseDragged, which reads it. The
// HitTest above yields 0 to 2; a result of 3 would end the press before any state changes, and 4
// would prepare the drag without broadcasting the jump.
bool JDial::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long hit = HitTest(event, point, buttons, modifiers, time);
    if (hit == 3)
        return false;
    fine = IsFineMode(modifiers);
    dragValue = GetValue();
    lastPoint = point;
    reverseGrab = hit == 2;
    // The converter must be built before lastDegree is taken from it. It keeps this range and
    // origin during the drag; later changes to the dial reach it at the next press or fine-mode
    // change.
    CreateVectorToDegree(editMode, reverseGrab, vectorToDegree);
    lastDegree = vectorToDegree.GetDegree_Convert(point);
    degreeAccumulator = 0;
    pixelAccumulator = 0;
    cursorShown = true;
    pressPoint = point;
    // Without the primary button this call ends in MouseUp and returns false.
    if (!jdial_detail::Has(buttons, kKVP_ButtonPrimary))
        return MouseDragged(event, point, buttons, modifiers, time);
    if (editMode == kKVP_DialEditLinear)
    {
        // The cursor is hidden because MouseDragged puts it back at the press point after each
        // move, which lets a linear drag go on without meeting the screen edge.
        event->HideCursor();
        cursorShown = false;
        return MouseDragged(event, point, buttons, modifiers, time);
    }
    if (editMode != kKVP_DialEditCircular)
        return MouseDragged(event, point, buttons, modifiers, time);
    // In fine mode a press does not jump to the angle under the cursor; the drag starts from the
    // current value.
    if (fine)
        return true;
    // Without a span there is no angle to jump to: the value stays.
    if (!HasSpan())
        return hit != 0;
    // Jumps to the angle pressed. This becomes the starting value of the drag, and a press in the
    // gap counts as the nearer end plus an overshoot.
    dragValue = PointToValue_Circular(event, point, buttons, modifiers, time);
    TakeOvershoot(point);
    if (hit != 4)
        BroadcastValueChanged(GetTag(), dragValue);
    return hit != 0;
}

bool JDial::MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers, unsigned long time)
{
    // A move without the primary button is taken as the end of the drag, which also brings back a
    // hidden cursor.
    if (!jdial_detail::Has(buttons, kKVP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const bool nowFine = IsFineMode(modifiers);
    // The accumulated movement is multiplied by the current fine factor as a whole. When the mode
    // changes, the drag must therefore start again from a new value, or the movement made so far
    // would be rescaled and the value would jump.
    if (nowFine != fine)
    {
        fine = nowFine;
        CreateVectorToDegree(editMode, reverseGrab, vectorToDegree);
        if (editMode == kKVP_DialEditCircular && !nowFine)
        {
            dragValue = PointToValue_Circular(event, point, buttons, modifiers, time);
            degreeAccumulator = 0;
            TakeOvershoot(point);
        }
        else if (editMode == kKVP_DialEditLinear)
        {
            dragValue = GetValue();
            pixelAccumulator = 0;
        }
        else
        {
            dragValue = GetValue();
            degreeAccumulator = 0;
        }
    }
    // Read before PointToValue so that only a real change is broadcast. A listener may set the
    // control's value during the broadcast.
    const float current = GetValue();
    const float v = PointToValue(event, point, buttons, modifiers, time);
    if (v != current)
        BroadcastValueChanged(GetTag(), v);
    if (cursorShown)
    {
        lastPoint = point;
    }
    else
    {
        event->SetCursorPos(pressPoint);
        // The position is read back, not assumed to be the press point, so the next difference
        // starts from where the cursor is reported to be.
        event->GetCursorPos(lastPoint);
    }
    return true;
}

bool JDial::MouseUp(JEvent* event, const JPoint&, long, long, unsigned long)
{
    // The flag pairs one ShowCursor with each HideCursor, so calling this again, or after a drag
    // that never hid the cursor, changes nothing. The cursor reappears where the press began.
    if (!cursorShown)
    {
        event->SetCursorPos(pressPoint);
        event->ShowCursor();
        cursorShown = true;
    }
    return false;
}

void JDial::SetEditMode(long mode)
{
    editMode = mode;
}

long JDial::GetEditMode()
{
    return editMode;
}

void JDial::SetDirection(long d)
{
    direction = d;
}

long JDial::GetDirection()
{
    return direction;
}

void JDial::SetMinMaxDegree(long min, long max)
{
    minDegree = min;
    maxDegree = max;
}

long JDial::GetMinDegree()
{
    return minDegree;
}

long JDial::GetMaxDegree()
{
    return maxDegree;
}

void JDial::SetOrigin(const JPoint& p)
{
    origin = p;
}

void JDial::SetOrigin(long x, long y)
{
    SetOrigin(JPoint{x, y});
}

void JDial::GetOrigin(JPoint& p)
{
    p = origin;
}

void JDial::SetUseEditReverse(bool on)
{
    useEditReverse = on;
}

bool JDial::GetUseEditReverse()
{
    return useEditReverse;
}

void JDial::SetReverseRange(long range)
{
    // Limits the range to 0 to 90 degrees on either side, so the reverse grip covers at most half
    // the circle.
    reverseRange = range < 0 ? 0 : (range > 90 ? 90 : range);
}

long JDial::GetReverseRange()
{
    return reverseRange;
}

void JDial::SetLinearIncrementSpeed(float speed)
{
    linearIncrementSpeed = speed;
}

// Gives the steps per pixel from the size of the display range, so small ranges need more
// movement: 0 to 8 takes 8 pixels a step, 0 to 10 takes 4, and anything above 32 takes 1.
float JDial::GetLinearIncrementSpeed()
{
    const float range = GetJLibMaxValue() - GetJLibMinValue();
    if (range <= 8.0f)
        return 0.125f;
    if (range <= 16.0f)
        return 0.25f;
    if (range <= 32.0f)
        return 0.5f;
    return 1.0f;
}

float JDial::PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                          unsigned long time)
{
    if (editMode == kKVP_DialEditLinear)
        return PointToValue_Linear(event, point, buttons, modifiers, time);
    // Circular mode also drags by relative movement. Its absolute jump happens at the press or
    // when fine mode ends, so dragging across the gap cannot throw the value from one end to the
    // other.
    return PointToValue_RelativeCircular(event, point, buttons, modifiers, time);
}

float JDial::PointToValue_Circular(JEvent*, const JPoint& point, long, long, unsigned long)
{
    if (!HasSpan())
        return GetValue();
    const long dmin = vectorToDegree.GetMinDegree_Convert();
    const long dmax = vectorToDegree.GetMaxDegree_Convert();
    const long d = vectorToDegree.GetDegree_Convert(point);
    // With ends at 30 and 330, a point at 105 gives 75 / 300 = 0.25. Points in the gap clamp to
    // the nearer end: 10 gives 0 and 350 gives 1.
    return kvp_math::Clamp01(static_cast<float>(d - dmin) / static_cast<float>(dmax - dmin));
}

float JDial::PointToValue_RelativeCircular(JEvent*, const JPoint& point, long, long, unsigned long)
{
    const long d = vectorToDegree.GetDegree_Convert(point);
    float answer = GetValue();
    if (d != lastDegree)
    {
        const float k = fine ? fineFactor : 1.0f;
        // The difference is taken the short way round, so a move from 350 to 10 counts as 20 and
        // not -340. A single move of half a turn or more cannot be told from one in the other
        // direction.
        degreeAccumulator += JVectorToDegree::ConvertRange_M180_P180(d - lastDegree);
        if (HasSpan())
        {
            const long span = vectorToDegree.GetMaxDegree_Convert() - vectorToDegree.GetMinDegree_Convert();
            // Computed from the value at the start of the drag, so rounding does not build up. A
            // total of 30 degrees on a span of 300 adds 0.1. The total itself is not clamped:
            // movement past an end must be turned back first.
            answer = kvp_math::Clamp01(
                dragValue + (static_cast<float>(degreeAccumulator) / static_cast<float>(span)) * k);
        }
    }
    // Kept up to date even when the dial has no span and the value stays.
    lastDegree = d;
    return answer;
}

float JDial::PointToValue_Linear(JEvent*, const JPoint& point, long, long, unsigned long)
{
    if (point == lastPoint)
        return GetValue();
    // Moving up or to the right raises the value, and the two add up.
    pixelAccumulator += (lastPoint.y - point.y) + (point.x - lastPoint.x);
    const float k = fine ? fineFactor : 1.0f;
    // The total is truncated, not each move, so pixels short of a full step are kept: at 0.25
    // steps per pixel, 12 pixels make 3 steps and 14 still make 3.
    const long n = kvp_math::Trunc(static_cast<float>(pixelAccumulator) * GetLinearIncrementSpeed() * k);
    const float v = kvp_math::Clamp01(IncrementNormalizedValue(dragValue, n));
    // Pushing on past an end starts the count again from there, so the value responds as soon as
    // the movement turns back. The circular drag keeps its overshoot instead.
    if ((v <= 0.0f && pixelAccumulator < 0) || (v >= 1.0f && pixelAccumulator > 0))
    {
        dragValue = v;
        pixelAccumulator = 0;
    }
    return v;
}

// The mode makes no difference to the result. Turning both ends by 180 degrees makes a grip
// opposite the pointer read as the pointer's own position.
void JDial::CreateVectorToDegree(long, bool reverse, JVectorToDegree& v)
{
    const long turn = reverse ? 180 : 0;
    v.SetMinMaxDegree(minDegree - turn, maxDegree - turn);
    v.SetDirection(direction);
    JRect frame;
    GetSize(frame);
    // The frame's corner is added because the mouse points are measured in the same coordinates as
    // the frame.
    v.SetOrigin(JPoint{origin.x + frame.left, origin.y + frame.top});
}

// The pointer runs from a twelfth of width plus height to twice that: 10 and 20 for a 60 by 60
// frame. distance2 reads distance1, so distance1 must be declared before it in the class.
JDrawDial::JDrawDial(JGuiEditor* editor, const JRect& frame, long tag)
    : JDial(editor, frame, tag), distance1(((frame.right - frame.left) + (frame.bottom - frame.top)) / 12),
      distance2(2 * distance1)
{
}

JDrawDial::~JDrawDial() = default;

JDrawDial* JDrawDial::Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* background,
                             const JPoint& backgroundPosition, long distance1, long distance2,
                             long lightDegree, const JColor& color1, const JColor& color2, long lineWidth,
                             long lineStyle, long direction, long minDegree, long maxDegree, long originX,
                             long originY)
{
    JDrawDial* dial = new JDrawDial(editor, frame, tag);
    dial->SetDirection(direction);
    dial->SetMinMaxDegree(minDegree, maxDegree);
    dial->SetOrigin(originX, originY);
    dial->SetDistance(distance1, distance2);
    dial->SetLightDegree(lightDegree);
    dial->SetColor(color1, color2);
    // The black is only a starting colour, as DrawPointer works out the line's colour at each
    // draw.
    dial->SetLineInfo(kKVP_BlackColor, lineWidth, lineStyle);
    dial->SetBackBitmap(background, backgroundPosition);
    return dial;
}

void JDrawDial::SetDistance(long d1, long d2)
{
    distance1 = d1;
    distance2 = d2;
}

void JDrawDial::SetLightDegree(long degree)
{
    lightDegree = degree;
}

void JDrawDial::SetColor(const JColor& c1, const JColor& c2)
{
    color1 = c1;
    color2 = c2;
}

void JDrawDial::SetDisableColor(const JColor& c1, const JColor& c2)
{
    disableColor1 = c1;
    disableColor2 = c2;
}

void JDrawDial::Draw(JCanvas* canvas, unsigned long time)
{
    DrawPointer(canvas, time, color1, color2, lineInfo, false);
}

void JDrawDial::DisableDraw(JCanvas* canvas, unsigned long time)
{
    DrawPointer(canvas, time, disableColor1, disableColor2, disableLineInfo, true);
}

// A counter-clockwise dial whose minimum lies below its maximum sweeps the short way round, as its mouse
// arithmetic does; every other dial sweeps from the minimum by maximum - minimum (across 0 for a clockwise
// dial whose maximum lies below its minimum).
void JDrawDial::DrawPointer(JCanvas* canvas, unsigned long time, const JColor& c1, const JColor& c2,
                            KVP_DrawLine_DrawInfo& line, bool disabled)
{
    const float value = GetValue();
    float pointer = 0.0f;
    if (jdial_detail::Has(direction, kKVP_DirectionCounterClockwise) && minDegree < maxDegree)
    {
        JVectorToDegree v;
        CreateVectorToDegree(editMode, false, v);
        const long dmin = v.GetMinDegree_Convert();
        const long dmax = v.GetMaxDegree_Convert();
        // Undoes the counter-clockwise conversion without wrapping. For 60 to 300 the base is 180
        // and the converted ends are 120 and 240, so the pointer runs from 420, the same place as
        // 60, down to 300.
        pointer = static_cast<float>(v.GetBaseDegree() + 360) -
                  (static_cast<float>(dmin) + value * static_cast<float>(dmax - dmin));
    }
    else
    {
        long sweep = maxDegree - minDegree;
        // Adds a turn for a range through 0: from 300 to 60 the sweep is 120, and the pointer runs
        // from 300 to 420.
        if (jdial_detail::Has(direction, kKVP_DirectionClockwise) && maxDegree < minDegree)
            sweep = maxDegree + 360 - minDegree;
        pointer = static_cast<float>(minDegree) + value * static_cast<float>(sweep);
    }
    const double theta = jdial_detail::ScreenAngle(kvp_math::Trunc(pointer));
    JRect frame;
    GetSize(frame);
    // The sine is negated because y grows downwards on the screen. Both ends lie on one ray from
    // the origin, at the two distances.
    const JPoint p1{frame.left + origin.x + kvp_math::Trunc(distance1 * std::cos(theta)),
                    frame.top + origin.y + kvp_math::Trunc(-distance1 * std::sin(theta))};
    const JPoint p2{frame.left + origin.x + kvp_math::Trunc(distance2 * std::cos(theta)),
                    frame.top + origin.y + kvp_math::Trunc(-distance2 * std::sin(theta))};

    // The offset of 90 makes the cosine 1 when the pointer faces the light and -1 when it faces
    // away. So k is 1 towards the light, giving c1, and 0 on the far side, giving c2.
    const long shade = kvp_math::Trunc(pointer - static_cast<float>(lightDegree) - 90.0f);
    const double k = (std::cos(jdial_detail::ScreenAngle(shade)) + 1.0) * 0.5;
    const auto mix = [k](unsigned char a, unsigned char b)
    { return static_cast<unsigned char>(kvp_math::Trunc(b + (a - b) * k)); };
    // Written into the dial's own line settings, because the draw calls below receive only the two
    // points. It must come before them.
    line.color = JColor{mix(c1.red, c2.red), mix(c1.green, c2.green), mix(c1.blue, c2.blue)};

    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    if (disabled)
    {
        DisableDraw_DrawBack(canvas, time, r);
        DisableDraw_DrawLine(canvas, time, p1, p2);
    }
    else
    {
        // The background goes first, so that the pointer is drawn over it.
        Draw_DrawBack(canvas, time, r);
        Draw_DrawLine(canvas, time, p1, p2);
    }
}

JAnimDial::JAnimDial(JGuiEditor* editor, const JRect& frame, long tag) : JDial(editor, frame, tag) {}

JAnimDial::~JAnimDial() = default;

JAnimDial* JAnimDial::Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                             long frameCount, long frameHeight, const JPoint& bitmapPosition, long direction,
                             long minDegree, long maxDegree, long originX, long originY)
{
    JAnimDial* dial = new JAnimDial(editor, frame, tag);
    dial->SetDirection(direction);
    dial->SetMinMaxDegree(minDegree, maxDegree);
    dial->SetOrigin(originX, originY);
    dial->SetAnimBitmap(bitmap, frameCount, frameHeight, bitmapPosition);
    return dial;
}

void JAnimDial::Draw(JCanvas* canvas, unsigned long time)
{
    // Picks the nearest frame: with 61 frames, 0.51 gives 30.6 + 0.5 and so frame 31, and 1 gives
    // the last frame, 60. This holds for values from 0 to 1.
    const long frame = kvp_math::Trunc(GetValue() * static_cast<float>(animInfo.frameCount - 1) + 0.5f);
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, frame);
}

void JAnimDial::DisableDraw(JCanvas* canvas, unsigned long time)
{
    // Uses the frame count of the disabled strip, which can differ from that of the normal one.
    const long frame =
        kvp_math::Trunc(GetValue() * static_cast<float>(disableAnimInfo.frameCount - 1) + 0.5f);
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, frame);
}
