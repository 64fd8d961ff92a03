#pragma once
// Rotary switches: dials of a fixed number of positions for itemized parameters. JRotarySwitch keeps the
// dial's drag machinery but widens its angle range by half a position's sector at each end, so that each
// position owns an equal sector, snaps every drag to a position's centre value, answers presses beyond the
// positions' arc as outside (3: refused), and takes clicks on click rectangles (the printed position labels,
// relative to the switch's frame) that select a position at once (hit 4). JAnimRotarySwitch draws a
// background and the frame of the current position. A switch of one position with edit reverse has no
// sectors to tell apart: it keeps its value and refuses presses. GUI thread only.

#include <vector>

#include "effectframework/JDial.h"

class JRotarySwitch : public JDial
{
public:
    struct KVP_RotarySwitch_ClickInfo
    {
        long index = 0;
        JRect rect;
    };

    // Linear increment speed 0.05; otherwise a dial's defaults.
    JRotarySwitch(JGuiEditor* editor, const JRect& frame, long tag);
    ~JRotarySwitch() override;
    static JRotarySwitch* Create(JGuiEditor* editor, const JRect& frame, long tag, long direction,
                                 long minDegree, long maxDegree, long originX, long originY,
                                 const JRect* clickRects, long count);

    // A click rectangle broadcasts its position's centre value, then the dial's press runs.
    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;
    // 4 on a click rectangle, 0 outside, 2 opposite the current position (edit reverse), 3 beyond the arc,
    // else 1.
    long HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;
    // The centre of the position the drag reaches; the current value while it stays in the current one.
    float PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                       unsigned long time) override;
    // The dial's vector, widened by half a position at each end.
    void CreateVectorToDegree(long editMode, bool reverse, JVectorToDegree& v) override;

    // An index of -1 stands for the number of entries.
    virtual void AddClickRect(const JRect& rect, long index);
    // Each with its position in the array as index; nothing for null or a count below 1.
    virtual void AddClickRects(const JRect* rects, long count);
    virtual void ClearClickRects();
    // The index of the first rectangle holding the point, else -1.
    virtual long PointToClickRectValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                       unsigned long time);

protected:
    // The last position's index.
    long LastPosition();

private:
    std::vector<KVP_RotarySwitch_ClickInfo> clickRects;
};

class JAnimRotarySwitch : public JRotarySwitch, public JDrawBack, public JDrawAnim
{
public:
    JAnimRotarySwitch(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimRotarySwitch() override;
    static JAnimRotarySwitch* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                     long frameCount, long frameHeight, const JPoint& bitmapPosition,
                                     long direction, long minDegree, long maxDegree, long originX,
                                     long originY, const JRect* clickRects, long count);
    // The frame of the current position over the background.
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};
