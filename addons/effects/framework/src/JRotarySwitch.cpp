/*
 * Turns a dial into a switch with a fixed number of positions, the count following from the
 * control's resolution. A press can choose a position directly through a click rectangle, while
 * drags go through the dial's handling and PointToValue snaps the result to an item centre. Hit
 * testing and the angle mapping share a degree range widened by half a sector, so the end
 * positions get their full share of the circle. The animated variant adds only drawing, with the
 * current position choosing the bitmap frame.
 */
#include "effectframework/JRotarySwitch.h"

#include "KvpMath.h"

namespace jrotaryswitch_detail
{

constexpr float kLinearIncrementSpeed = 0.05f;

// Left and top edges belong to the rectangle, right and bottom do not, so neighbours that share an
// edge never both claim a point. With left 0 and right 10, x 10 is outside.
bool Contains(const JRect& r, const JPoint& p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

} // namespace jrotaryswitch_detail

JRotarySwitch::JRotarySwitch(JGuiEditor* editor, const JRect& frame, long tag) : JDial(editor, frame, tag)
{
    SetLinearIncrementSpeed(jrotaryswitch_detail::kLinearIncrementSpeed);
}

JRotarySwitch::~JRotarySwitch() = default;

// Each rectangle selects the position equal to its place in the array. A null array leaves the
// switch without click rectangles.
JRotarySwitch* JRotarySwitch::Create(JGuiEditor* editor, const JRect& frame, long tag, long direction,
                                     long minDegree, long maxDegree, long originX, long originY,
                                     const JRect* rects, long count)
{
    auto* rotary = new JRotarySwitch(editor, frame, tag);
    rotary->SetDirection(direction);
    rotary->SetMinMaxDegree(minDegree, maxDegree);
    rotary->SetOrigin(originX, originY);
    rotary->AddClickRects(rects, count);
    return rotary;
}

// Highest position index, one less than the number of positions; 0 means there is a single one.
long JRotarySwitch::LastPosition()
{
    return kvp_math::ItemIndex(1.0f, GetResolution());
}

// Widens the dial's range by half a sector at both ends. From 60 to 300 degrees with last position
// 3, half is 240 / 8 = 30, giving 30 to 330. The + 2 keeps the divisor above zero for a single
// position.
void JRotarySwitch::CreateVectorToDegree(long mode, bool reverse, JVectorToDegree& v)
{
    JDial::CreateVectorToDegree(mode, reverse, v);
    const long cmin = v.GetMinDegree_Convert();
    const long cmax = v.GetMaxDegree_Convert();
    const long half = (cmax - cmin) / (2 * LastPosition() + 2);
    long lo = cmin - half;
    // Keeping the ends within 1 and 359 stops the widened range from closing into a full turn.
    // From 30 to 330 the same four positions would give -7 and 367, which become 1 and 359.
    if (lo <= 0)
        lo = 1;
    long hi = cmax + half;
    if (hi > 359)
        hi = 359;
    // The arithmetic ran on converted degrees, so both ends are restored before they are set.
    v.SetMinMaxDegree(v.RestoreDegree(lo), v.RestoreDegree(hi));
}

// Returns 4 on a click rectangle, 0 outside the pane, 2 on the current position in reverse
// editing, 3 outside the usable arc and 1 otherwise. Click rectangles are tested first, so they
// answer before the pane can reject the point.
long JRotarySwitch::HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                            unsigned long time)
{
    if (PointToClickRectValue(event, point, buttons, modifiers, time) != -1)
        return 4;
    if (JPane::HitTest(event, point, buttons, modifiers, time) == 0)
        return 0;
    if (editMode != kKVP_DialEditCircular)
        return 1;
    const long last = LastPosition();
    // Half the sector of one position; a single position has no sectors to split.
    const long bandDivisor = last > 0 ? 2 * last : 1;
    if (useEditReverse)
    {
        JVectorToDegree local;
        CreateVectorToDegree(kKVP_DialEditCircular, true, local);
        const long d = local.GetDegree_Convert(point);
        const long dmin = local.GetMinDegree_Convert();
        const long dmax = local.GetMaxDegree_Convert();
        const long band = (dmax - dmin) / bandDivisor;
        // Equal ends would divide by zero in the share below.
        if (dmax != dmin && dmin - band <= d && d <= dmax + band)
        {
            const float share = static_cast<float>(d - dmin) / static_cast<float>(dmax - dmin);
            // With ends 30 and 330, degree 200 gives a share of 0.567; divided by a resolution of
            // 0.25 that is 2.27, so position 2. The bands reach past both ends, and a share of 1
            // gives 4, hence the limits that follow.
            long i = kvp_math::Trunc(share / GetResolution());
            if (i < 0)
                i = 0;
            if (i > last)
                i = last;
            if (i == GetItemizedValue())
                return 2;
        }
    }
    JVectorToDegree local;
    CreateVectorToDegree(kKVP_DialEditCircular, false, local);
    const long d = local.GetDegree_Convert(point);
    const long dmin = local.GetMinDegree_Convert();
    const long dmax = local.GetMaxDegree_Convert();
    const long band = (dmax - dmin) / bandDivisor;
    return (d < dmin - band || d > dmax + band) ? 3 : 1;
}

bool JRotarySwitch::MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                              unsigned long time)
{
    // With one position there is nothing to reverse to, so the press is refused before anything is
    // broadcast.
    if (useEditReverse && LastPosition() == 0)
        return false;
    const long i = PointToClickRectValue(event, point, buttons, modifiers, time);
    // The chosen position is announced before the dial handles the same press, which still happens
    // afterwards.
    if (i != -1)
        BroadcastValueChanged(GetTag(), kvp_math::ItemCentre(static_cast<double>(i), GetResolution()));
    return JDial::MouseDown(event, point, buttons, modifiers, time);
}

bool JRotarySwitch::MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    return JDial::MouseDragged(event, point, buttons, modifiers, time);
}

bool JRotarySwitch::MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                            unsigned long time)
{
    return JDial::MouseUp(event, point, buttons, modifiers, time);
}

float JRotarySwitch::PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    const float c = GetValue();
    const float w = editMode == kKVP_DialEditLinear
                        ? PointToValue_Linear(event, point, buttons, modifiers, time)
                        : PointToValue_RelativeCircular(event, point, buttons, modifiers, time);
    const float r = GetResolution();
    const long iw = kvp_math::ItemIndex(w, r);
    // While the drag stays within the current item, the value is returned untouched and not pulled
    // to the centre, so small movements cause no change.
    if (kvp_math::ItemIndex(c, r) == iw)
        return c;
    return kvp_math::ItemCentre(static_cast<double>(iw), r);
}

// An index of -1 means the next place in the list, so the third rectangle gets 2. Other indices
// are kept as given and may repeat.
void JRotarySwitch::AddClickRect(const JRect& rect, long index)
{
    if (index == -1)
        index = static_cast<long>(clickRects.size());
    clickRects.push_back(KVP_RotarySwitch_ClickInfo{index, rect});
}

void JRotarySwitch::AddClickRects(const JRect* rects, long count)
{
    if (rects == nullptr || count <= 0)
        return;
    clickRects.reserve(clickRects.size() + static_cast<std::size_t>(count));
    // Numbering starts at 0 on each call and does not continue from rectangles added before.
    for (long i = 0; i < count; ++i)
        AddClickRect(rects[i], i);
}

void JRotarySwitch::ClearClickRects()
{
    clickRects.clear();
}

long JRotarySwitch::PointToClickRectValue(JEvent*, const JPoint& point, long, long, unsigned long)
{
    if (clickRects.empty())
        return -1;
    JRect f;
    GetSize(f);
    // Click rectangles are relative to the control's top left corner: in a frame at 100, 50 the
    // point 110, 60 is looked up as 10, 10.
    const JPoint q{point.x - f.left, point.y - f.top};
    // Where rectangles overlap, the one added first wins.
    for (const KVP_RotarySwitch_ClickInfo& info : clickRects)
        if (jrotaryswitch_detail::Contains(info.rect, q))
            return info.index;
    return -1;
}

JAnimRotarySwitch::JAnimRotarySwitch(JGuiEditor* editor, const JRect& frame, long tag)
    : JRotarySwitch(editor, frame, tag)
{
}

JAnimRotarySwitch::~JAnimRotarySwitch() = default;

JAnimRotarySwitch* JAnimRotarySwitch::Create(JGuiEditor* editor, const JRect& frame, long tag,
                                             JBitmap* bitmap, long frameCount, long frameHeight,
                                             const JPoint& bitmapPosition, long direction, long minDegree,
                                             long maxDegree, long originX, long originY, const JRect* rects,
                                             long count)
{
    auto* rotary = new JAnimRotarySwitch(editor, frame, tag);
    rotary->SetDirection(direction);
    rotary->SetMinMaxDegree(minDegree, maxDegree);
    rotary->SetOrigin(originX, originY);
    rotary->AddClickRects(rects, count);
    // The one step beyond the plain switch's setup; it supplies the frames that the drawing
    // methods select from.
    rotary->SetAnimBitmap(bitmap, frameCount, frameHeight, bitmapPosition);
    return rotary;
}

void JAnimRotarySwitch::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    // Drawn after the background so that the frame lies on top; the position index serves directly
    // as the frame number.
    Draw_DrawAnim(canvas, time, r, GetItemizedValue());
}

void JAnimRotarySwitch::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, GetItemizedValue());
}
