#pragma once
// Image controls, linear sliders and multi-position slide switches.
//
// Pictures (JBitmapPicture, JAnimPicture) show a background or one frame of a strip by the value's item and
// take no mouse input. A JSlider maps the pointer along one axis (direction bit 1 horizontal, else vertical;
// bit 8 inverted: the value grows towards the top or the left) in one of four edit modes: 0 a drag with the
// cursor hidden, 1 a jump to the pointer, 2 a grab of the knob only, 3 a ramp that steps towards the pointer
// (at once, after 500 ms, then every 30 ms, 120 ms in fine mode). The knob lies inside the track; the travel
// (track length - knob length) is what the pointer maps onto, and a slider without travel keeps its value
// and refuses presses. JKnobSlider draws a background and a knob image, JAnimSlider a background and a frame
// by the value. A JSlideSwitch is a slider of items whose click rectangles select an item at once and whose
// drag snaps to items; its edit mode is always 1. Like every control these broadcast and show what the GUI
// editor gives back. GUI thread only.

#include <vector>

#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

inline constexpr long kKVP_SliderHorizontal = 1;
inline constexpr long kKVP_SliderVertical = 2;
inline constexpr long kKVP_SliderForward = 4;
inline constexpr long kKVP_SliderInverted = 8;

inline constexpr long kKVP_SliderEditHiddenDrag = 0;
inline constexpr long kKVP_SliderEditJump = 1;
inline constexpr long kKVP_SliderEditGrab = 2;
inline constexpr long kKVP_SliderEditRamp = 3;

class JPicture : public JControl
{
public:
    // Mouse input off.
    JPicture(JGuiEditor* editor, const JRect& frame, long tag);
    ~JPicture() override;
};

class JBitmapPicture : public JPicture, public JDrawBack
{
public:
    JBitmapPicture(JGuiEditor* editor, const JRect& frame, long tag);
    ~JBitmapPicture() override;
    static JBitmapPicture* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                  const JPoint& offset);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};

// The frame of the value's item over the background.
class JAnimPicture : public JPicture, public JDrawBack, public JDrawAnim
{
public:
    JAnimPicture(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimPicture() override;
    static JAnimPicture* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                long frameCount, long frameHeight, const JPoint& offset);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};

class JSlider : public JControl
{
public:
    // Direction 10 (vertical, maximum at the top) for a frame taller than wide, else 5; the knob a square of
    // the shorter side at (0, 0).
    JSlider(JGuiEditor* editor, const JRect& frame, long tag);
    ~JSlider() override;
    static JSlider* Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                           long direction);

    // 0 outside, 1 on the knob, 2 elsewhere on the slider.
    long HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;
    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;

    virtual void SetEditMode(long mode);
    virtual long GetEditMode();
    virtual void SetDirection(long direction);
    virtual long GetDirection();
    // The knob rectangle, relative to the frame's top-left.
    virtual void SetKnobSize(const JRect& knob);
    // The knob where the value puts it, in super-view coordinates.
    virtual void GetKnobSize(JRect& knob);
    virtual long GetBackWidth();
    virtual long GetKnobWidth();
    // The travel: back width - knob width.
    virtual long GetMouseMoveWidth();
    virtual float PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                               unsigned long time);
    virtual float PointToValue_Jump(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                    unsigned long time);
    virtual float PointToValue_Linear(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                      unsigned long time);
    virtual float PointToValue_HideLinear(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                          unsigned long time);
    virtual float PointToValue_Ramp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                    unsigned long time);

protected:
    bool Horizontal();
    bool Inverted();
    // The point's coordinate along the axis, and the frame's edge it is measured from.
    long Along(const JPoint& p);
    long Origin();

    long editMode = kKVP_SliderEditHiddenDrag;
    long direction;
    JRect knobRect;
    bool fine = false;
    float fineFactor = 0.25f;
    float referenceValue = 0.0f;
    float startValue = 0.0f;
    JPoint lastPoint;
    long accumulation = 0;
    long accumulatedOffset = 0;
    long rampState = 0;
    unsigned long nextRampTime = 0;
    bool cursorShown = true;
    JPoint cursorHome;
};

class JKnobSlider : public JSlider, public JDrawKnob, public JDrawBack
{
public:
    JKnobSlider(JGuiEditor* editor, const JRect& frame, long tag);
    ~JKnobSlider() override;
    static JKnobSlider* Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                               JBitmap* backBitmap, const JPoint& backOffset, JBitmap* knobBitmap,
                               const JPoint& knobOffset, long direction);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};

// The frame trunc(value x frame count) of its strip (the last for 1); the knob only serves the mouse.
class JAnimSlider : public JSlider, public JDrawBack, public JDrawAnim
{
public:
    JAnimSlider(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimSlider() override;
    static JAnimSlider* Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                               JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& offset,
                               long direction);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};

class JSlideSwitch : public JSlider
{
public:
    struct KVP_SlideSwitch_ClickInfo
    {
        long value = 0;
        JRect rect;
    };

    JSlideSwitch(JGuiEditor* editor, const JRect& frame, long tag);
    ~JSlideSwitch() override;
    static JSlideSwitch* Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                                long direction);

    // 3 inside a click rectangle, else as a slider.
    long HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;
    // A press in a click rectangle broadcasts its item's value and ends there.
    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    // Keeps edit mode 1.
    void SetEditMode(long mode) override;
    // The whole track.
    long GetMouseMoveWidth() override;
    // The value of the item under the pointer, or the current value while it stays in the current item.
    float PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                       unsigned long time) override;

    // A value of -1 stands for the rectangle's position in the list.
    virtual void AddClickRect(const JRect& rect, long value);
    // Each with its index as value; nothing for null or a count below 1.
    virtual void AddClickRects(const JRect* rects, long count);
    virtual void ClearClickRects();
    // The value of the first rectangle (relative to the frame's top-left) holding the point, else -1.
    virtual long PointToClickRectValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                       unsigned long time);

private:
    std::vector<KVP_SlideSwitch_ClickInfo> clickRects;
};

class JAnimSlideSwitch : public JSlideSwitch, public JDrawBack, public JDrawAnim
{
public:
    JAnimSlideSwitch(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimSlideSwitch() override;
    static JAnimSlideSwitch* Create(JGuiEditor* editor, const JRect& frame, const JRect& knob, long tag,
                                    JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& offset,
                                    long direction);
    // The frame of the value's item.
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};
