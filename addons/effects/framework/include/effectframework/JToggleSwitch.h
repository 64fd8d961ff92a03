#pragma once
// Two-position levers. JToggleSwitch splits its axis (direction bit 1 horizontal, else vertical; bit 8
// inverted: item 1 at the left or top) at two borders into three zones: a press or drag in the first zone
// selects item inv, in the last item 1 - inv, and a click released in the middle zone toggles. The item
// values follow the control's resolution. JAnimToggleSwitch draws a background and one frame of a strip:
// the frame of its item, or a middle frame while the lever is held in the middle zone (animation type 1:
// frames 0, 1, 2; type 0: frames 0 and 1, no middle frame; any other type counts as 0). Like every control
// they broadcast and show what the GUI editor gives back. GUI thread only.

#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

// Frame lists of the animation types: item 0, the middle zone (-1: none), item 1.
inline constexpr long kKVP_AnimToggleSwitch_AnimationIndexList[2][3] = {{0, -1, 1}, {0, 1, 2}};

class JToggleSwitch : public JControl
{
public:
    // Direction 5 when the frame is at least as wide as tall, else 10; borders at a third and two thirds
    // of the longer side.
    JToggleSwitch(JGuiEditor* editor, const JRect& frame, long tag);
    ~JToggleSwitch() override;
    // Equal borders keep the thirds.
    static JToggleSwitch* Create(JGuiEditor* editor, const JRect& frame, long tag, long direction,
                                 long border1, long border2);

    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;

    virtual void SetDirection(long direction);
    virtual long GetDirection();
    // Distances from the frame's left or top edge along the axis.
    virtual void SetBorder(long border1, long border2);
    // The item the point selects; the current one when the point has not moved along the axis.
    virtual long PointToItemizedValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                      unsigned long time);

protected:
    long Along(const JPoint& p);
    long Origin();
    long Inverse();
    // Whether the point lies strictly between the borders.
    bool InMiddle(const JPoint& p);

    long direction;
    long border1;
    long border2;
    JPoint lastPoint;
};

class JAnimToggleSwitch : public JToggleSwitch, public JDrawBack, public JDrawAnim
{
public:
    JAnimToggleSwitch(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimToggleSwitch() override;
    static JAnimToggleSwitch* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                     long frameCount, long frameHeight, const JPoint& offset,
                                     long animationType, long direction, long border1, long border2);

    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;

    // The normal frame list of an animation type (0 or 1; any other counts as 0).
    virtual void SetAnimationType(long type);
    virtual void SetAnimIndexList(long offFrame, long middleFrame, long onFrame);
    virtual void SetDisableAnimationType(long type);
    virtual void SetDisableAnimIndexList(long offFrame, long middleFrame, long onFrame);

private:
    long FrameOf(const long* list);

    long animIndexList[3] = {0, 1, 2};
    long disableAnimIndexList[3] = {0, 1, 2};
    long pressZone = -1;
};
