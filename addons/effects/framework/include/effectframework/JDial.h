#pragma once
// Rotary knobs. JDial turns mouse movement into a normalized value in one of three edit modes (0 circular:
// the pointer jumps to the mouse's angle; 1 relative circular: the value follows the angle turned; 2 linear:
// the value follows the distance moved up or right), with fine mode on Shift and an optional grab of the
// pointer's back end. JVectorToDegree is its angle arithmetic. JDrawDial paints a background and a shaded
// pointer line, JAnimDial a background and one frame of a frame strip.
//
// Angles are whole degrees around an origin point: 0 straight down, growing clockwise on screen (90 left, 180
// up, 270 right). Direction bit 4: the value grows clockwise; bit 8: counter-clockwise. Like every control a
// dial never sets its own value from input: it broadcasts and shows what the GUI editor gives back. A dial
// whose minimum and maximum convert to one degree has no span: mouse input then keeps its value. GUI thread
// only.

#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

inline constexpr long kKVP_DialEditCircular = 0;
inline constexpr long kKVP_DialEditRelativeCircular = 1;
inline constexpr long kKVP_DialEditLinear = 2;
inline constexpr long kKVP_DirectionClockwise = 4;
inline constexpr long kKVP_DirectionCounterClockwise = 8;

class JVectorToDegree
{
public:
    JVectorToDegree() = default;
    virtual ~JVectorToDegree() = default;

    virtual void SetDirection(long direction);
    virtual long GetDirection();
    virtual void SetOrigin(const JPoint& p);
    virtual void GetOrigin(JPoint& p);
    virtual void SetMinMaxDegree(long min, long max);
    virtual long GetMinDegree();
    virtual long GetMaxDegree();
    // The middle of the dead zone between maximum and minimum.
    virtual long GetBaseDegree();
    // The angle of the vector from the origin to p.
    virtual long GetDegree(const JPoint& p);
    // A degree measured from the base in the direction of growth, and back.
    virtual long ConvertDegree(long d);
    virtual long RestoreDegree(long c);
    virtual long GetMinDegree_Convert();
    virtual long GetMaxDegree_Convert();
    virtual long GetDegree_Convert(const JPoint& p);

    // d brought into 0 .. 359, and into -180 .. 179.
    static long ConvertRange_0_P360(long d);
    static long ConvertRange_M180_P180(long d);

private:
    long minDegree = 45;
    long maxDegree = 315;
    long direction = kKVP_DirectionClockwise;
    JPoint origin;
};

class JDial : public JControl
{
public:
    JDial(JGuiEditor* editor, const JRect& frame, long tag);
    ~JDial() override;

    static JDial* Create(JGuiEditor* editor, const JRect& frame, long tag, long direction, long minDegree,
                         long maxDegree, long originX, long originY);

    bool MouseDown(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool MouseDragged(JEvent* event, const JPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;
    // 0 outside, 1 on the dial, 2 on the side opposite the pointer (the back-end grab zone, with edit
    // reverse).
    long HitTest(JEvent* event, const JPoint& point, long buttons, long modifiers,
                 unsigned long time) override;

    virtual void SetEditMode(long mode);
    virtual long GetEditMode();
    virtual void SetDirection(long direction);
    virtual long GetDirection();
    virtual void SetMinMaxDegree(long min, long max);
    virtual long GetMinDegree();
    virtual long GetMaxDegree();
    // The centre of rotation, relative to the frame's top-left.
    virtual void SetOrigin(const JPoint& p);
    virtual void SetOrigin(long x, long y);
    virtual void GetOrigin(JPoint& p);
    virtual void SetUseEditReverse(bool on);
    virtual bool GetUseEditReverse();
    // Held to 0 .. 90 degrees.
    virtual void SetReverseRange(long range);
    virtual long GetReverseRange();
    // Stored only: the linear drag's speed comes from the JLib range (GetLinearIncrementSpeed).
    virtual void SetLinearIncrementSpeed(float speed);
    // Steps per pixel of a linear drag, from the JLib range: 0.125 up to 8, 0.25 up to 16, 0.5 up to 32,
    // else 1.
    virtual float GetLinearIncrementSpeed();
    virtual float PointToValue(JEvent* event, const JPoint& point, long buttons, long modifiers,
                               unsigned long time);
    virtual float PointToValue_Circular(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                        unsigned long time);
    virtual float PointToValue_RelativeCircular(JEvent* event, const JPoint& point, long buttons,
                                                long modifiers, unsigned long time);
    virtual float PointToValue_Linear(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                      unsigned long time);
    // Sets v from the dial's degrees, direction and origin (in super-view coordinates), turned by 180 degrees
    // when reverse is set.
    virtual void CreateVectorToDegree(long editMode, bool reverse, JVectorToDegree& v);

protected:
    // Whether the converted minimum and maximum differ, so that angles can be turned into values.
    bool HasSpan();
    // The degree accumulator's overshoot of a press outside the range.
    void TakeOvershoot(const JPoint& p);

    long editMode = kKVP_DialEditCircular;
    JVectorToDegree vectorToDegree;
    long direction = kKVP_DirectionClockwise;
    long minDegree = 30;
    long maxDegree = 330;
    JPoint origin;
    bool fine = false;
    float fineFactor = 0.25f;
    float dragValue = 0.0f;
    JPoint lastPoint;
    bool reverseGrab = false;
    bool useEditReverse = false;
    long reverseRange = 30;
    long lastDegree = 0;
    long degreeAccumulator = 0;
    long pixelAccumulator = 0;
    float linearIncrementSpeed = 1.0f;
    bool cursorShown = true;
    JPoint pressPoint;
};

class JDrawDial : public JDial, public JDrawBack, public JDrawLine
{
public:
    JDrawDial(JGuiEditor* editor, const JRect& frame, long tag);
    ~JDrawDial() override;

    static JDrawDial* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* background,
                             const JPoint& backgroundPosition, long distance1, long distance2,
                             long lightDegree, const JColor& color1, const JColor& color2, long lineWidth,
                             long lineStyle, long direction, long minDegree, long maxDegree, long originX,
                             long originY);

    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;

    virtual void SetDistance(long d1, long d2);
    virtual void SetLightDegree(long degree);
    virtual void SetColor(const JColor& c1, const JColor& c2);
    virtual void SetDisableColor(const JColor& c1, const JColor& c2);

private:
    void DrawPointer(JCanvas* canvas, unsigned long time, const JColor& c1, const JColor& c2,
                     KVP_DrawLine_DrawInfo& line, bool disabled);

    long distance1;
    long distance2;
    long lightDegree = 135;
    JColor color1{200, 200, 200};
    JColor color2{100, 100, 100};
    JColor disableColor1{200, 200, 200};
    JColor disableColor2{100, 100, 100};
};

class JAnimDial : public JDial, public JDrawBack, public JDrawAnim
{
public:
    JAnimDial(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimDial() override;

    static JAnimDial* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                             long frameCount, long frameHeight, const JPoint& bitmapPosition, long direction,
                             long minDegree, long maxDegree, long originX, long originY);

    // The frame trunc(value x (frame count - 1) + 0.5) over the background.
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};
