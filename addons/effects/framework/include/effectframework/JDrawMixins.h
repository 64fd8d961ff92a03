#pragma once
// The drawing mix-ins of the controls: a control derives from JControl (or a subclass) and, as further bases,
// from the mix-ins it needs; its Draw calls their draw operations, its DisableDraw their disable-draw
// operations, with the rectangle of GetCanvasEnableRect_SuperViewOrigin.
//
// Each mix-in keeps two records, one for the control's enabled look and one for its disabled look; both start
// all zero, that is off. A record's kind is 0 off or 1 on (JDrawBack also knows 2, a colour fill). A record
// that is off, or that lacks a bitmap it needs, draws nothing. Bitmaps are never owned. Coordinates are those
// of the control's super view; the drawing time is not used. Each mix-in also offers its normal setter and
// its draw operation as class operations that work on a record given as the last argument. GUI thread only.

#include "effectframework/JCanvas.h"

// A background: a bitmap from the record's position (kind 1) or a colour fill (kind 2); the fields the kind
// does not use keep what they hold.
class JDrawBack
{
public:
    struct KVP_DrawBack_DrawInfo
    {
        long kind = 0;
        JBitmap* bitmap = nullptr;
        JPoint position;
        JColor color;
    };

    JDrawBack() = default;
    virtual ~JDrawBack() = default;

    virtual void SetBackBitmap(JBitmap* bitmap, const JPoint& position);
    virtual void SetDisableBackBitmap(JBitmap* bitmap, const JPoint& position);
    virtual void SetBackColor(const JColor& color);
    virtual void SetDisableBackColor(const JColor& color);
    virtual void SetBackDrawInfo(const KVP_DrawBack_DrawInfo& info);
    virtual void SetDisableBackDrawInfo(const KVP_DrawBack_DrawInfo& info);
    virtual void GetBackDrawInfo(KVP_DrawBack_DrawInfo& info);
    virtual void GetDisableBackDrawInfo(KVP_DrawBack_DrawInfo& info);
    virtual void DrawBackOff();
    virtual void DrawBackBitmap();
    virtual void DrawBackColor();
    virtual void DisableDrawBackOff();
    virtual void DisableDrawBackBitmap();
    virtual void DisableDrawBackColor();
    virtual void Draw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r);
    virtual void DisableDraw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r);

    static void SetBackBitmap(JBitmap* bitmap, const JPoint& position, KVP_DrawBack_DrawInfo& info);
    static void Draw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r,
                              const KVP_DrawBack_DrawInfo& info);

protected:
    KVP_DrawBack_DrawInfo backInfo;
    KVP_DrawBack_DrawInfo disableBackInfo;
};

// A line from one point to another, in the record's colour, pen width and pen style.
class JDrawLine
{
public:
    struct KVP_DrawLine_DrawInfo
    {
        long kind = 0;
        JColor color;
        long penWidth = 0;
        long penStyle = 0;
    };

    JDrawLine() = default;
    virtual ~JDrawLine() = default;

    virtual void SetLineInfo(const JColor& color, long penWidth, long penStyle);
    virtual void SetDisableLineInfo(const JColor& color, long penWidth, long penStyle);
    virtual void SetLineDrawInfo(const KVP_DrawLine_DrawInfo& info);
    virtual void SetDisableLineDrawInfo(const KVP_DrawLine_DrawInfo& info);
    virtual void GetLineDrawInfo(KVP_DrawLine_DrawInfo& info);
    virtual void GetDisableLineDrawInfo(KVP_DrawLine_DrawInfo& info);
    virtual void DrawLineOff();
    virtual void DrawLineOn();
    virtual void DisableDrawLineOff();
    virtual void DisableDrawLineOn();
    virtual void Draw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from, const JPoint& to);
    virtual void DisableDraw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from,
                                      const JPoint& to);

    static void SetLineInfo(const JColor& color, long penWidth, long penStyle, KVP_DrawLine_DrawInfo& info);
    static void Draw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from, const JPoint& to,
                              const KVP_DrawLine_DrawInfo& info);

protected:
    KVP_DrawLine_DrawInfo lineInfo;
    KVP_DrawLine_DrawInfo disableLineInfo;
};

// A text in a rectangle, in the record's colour, font and alignment (the DrawText flags).
class JDrawText
{
public:
    struct KVP_DrawText_DrawInfo
    {
        long kind = 0;
        JColor color;
        long textFlags = 0;
        long font1 = 0;
        long font2 = 0;
    };

    JDrawText() = default;
    virtual ~JDrawText() = default;

    virtual void SetTextInfo(const JColor& color, long textFlags, long font1, long font2);
    virtual void SetDisableTextInfo(const JColor& color, long textFlags, long font1, long font2);
    virtual void SetTextDrawInfo(const KVP_DrawText_DrawInfo& info);
    virtual void SetDisableTextDrawInfo(const KVP_DrawText_DrawInfo& info);
    virtual void GetTextDrawInfo(KVP_DrawText_DrawInfo& info);
    virtual void GetDisableTextDrawInfo(KVP_DrawText_DrawInfo& info);
    virtual void DrawTextOff();
    virtual void DrawTextOn();
    virtual void DisableDrawTextOff();
    virtual void DisableDrawTextOn();
    virtual void Draw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text);
    virtual void DisableDraw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text);

    static void SetTextInfo(const JColor& color, long textFlags, long font1, long font2,
                            KVP_DrawText_DrawInfo& info);
    static void Draw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text,
                              const KVP_DrawText_DrawInfo& info);

protected:
    KVP_DrawText_DrawInfo textInfo;
    KVP_DrawText_DrawInfo disableTextInfo;
};

// A knob image: the part of the bitmap from the record's position, drawn into a rectangle.
class JDrawKnob
{
public:
    struct KVP_DrawKnob_DrawInfo
    {
        long kind = 0;
        JBitmap* bitmap = nullptr;
        JPoint position;
    };

    JDrawKnob() = default;
    virtual ~JDrawKnob() = default;

    virtual void SetKnobBitmap(JBitmap* bitmap, const JPoint& position);
    virtual void SetDisableKnobBitmap(JBitmap* bitmap, const JPoint& position);
    virtual void SetKnobDrawInfo(const KVP_DrawKnob_DrawInfo& info);
    virtual void SetDisableKnobDrawInfo(const KVP_DrawKnob_DrawInfo& info);
    virtual void GetKnobDrawInfo(KVP_DrawKnob_DrawInfo& info);
    virtual void GetDisableKnobDrawInfo(KVP_DrawKnob_DrawInfo& info);
    virtual void DrawKnobOff();
    virtual void DrawKnobOn();
    virtual void DisableDrawKnobOff();
    virtual void DisableDrawKnobOn();
    virtual void Draw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r);
    virtual void DisableDraw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r);

    static void SetKnobBitmap(JBitmap* bitmap, const JPoint& position, KVP_DrawKnob_DrawInfo& info);
    static void Draw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r,
                              const KVP_DrawKnob_DrawInfo& info);

protected:
    KVP_DrawKnob_DrawInfo knobInfo;
    KVP_DrawKnob_DrawInfo disableKnobInfo;
};

// A text in bitmap glyphs: one column of glyphs of the character height, one per character of the set, in
// the set's order; a character not in the set draws glyph 0. Alignment bits: 1 left, 2 centre, 8 top, 16
// middle; right and bottom otherwise.
class JDrawFont
{
public:
    struct KVP_DrawFont_DrawInfo
    {
        long kind = 0;
        JBitmap* bitmap = nullptr;
        char characterSet[256] = {};
        long characterWidth = 0;
        long characterHeight = 0;
        long alignment = 0;
        JPoint position;
    };

    JDrawFont() = default;
    virtual ~JDrawFont() = default;

    virtual void SetFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                               long characterHeight, long alignment, const JPoint& position);
    virtual void SetDisableFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                                      long characterHeight, long alignment, const JPoint& position);
    virtual void SetFontDrawInfo(const KVP_DrawFont_DrawInfo& info);
    virtual void SetDisableFontDrawInfo(const KVP_DrawFont_DrawInfo& info);
    virtual void GetFontDrawInfo(KVP_DrawFont_DrawInfo& info);
    virtual void GetDisableFontDrawInfo(KVP_DrawFont_DrawInfo& info);
    virtual void DrawFontOff();
    virtual void DrawFontOn();
    virtual void DisableDrawFontOff();
    virtual void DisableDrawFontOn();
    virtual void Draw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text);
    virtual void DisableDraw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text);

    static void SetFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                              long characterHeight, long alignment, const JPoint& position,
                              KVP_DrawFont_DrawInfo& info);
    static void Draw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text,
                              const KVP_DrawFont_DrawInfo& info);

protected:
    KVP_DrawFont_DrawInfo fontInfo;
    KVP_DrawFont_DrawInfo disableFontInfo;
};

// One frame of a frame strip: frames in one column, frame 0 at the top, each of the frame height (0: the
// height of the drawn rectangle). The frame is held to the strip; a strip without frames draws nothing.
class JDrawAnim
{
public:
    struct KVP_DrawAnim_DrawInfo
    {
        long kind = 0;
        JBitmap* bitmap = nullptr;
        long frameCount = 0;
        long frameHeight = 0;
        JPoint position;
    };

    JDrawAnim() = default;
    virtual ~JDrawAnim() = default;

    virtual void SetAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& position);
    virtual void SetDisableAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight,
                                      const JPoint& position);
    virtual void SetAnimDrawInfo(const KVP_DrawAnim_DrawInfo& info);
    virtual void SetDisableAnimDrawInfo(const KVP_DrawAnim_DrawInfo& info);
    virtual void GetAnimDrawInfo(KVP_DrawAnim_DrawInfo& info);
    virtual void GetDisableAnimDrawInfo(KVP_DrawAnim_DrawInfo& info);
    virtual void DrawAnimOff();
    virtual void DrawAnimOn();
    virtual void DisableDrawAnimOff();
    virtual void DisableDrawAnimOn();
    virtual void Draw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame);
    virtual void DisableDraw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame);

    static void SetAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& position,
                              KVP_DrawAnim_DrawInfo& info);
    static void Draw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame,
                              const KVP_DrawAnim_DrawInfo& info);

protected:
    KVP_DrawAnim_DrawInfo animInfo;
    KVP_DrawAnim_DrawInfo disableAnimInfo;
};

// A rectangle split between two images of the whole rectangle: the second covers length pixels at one
// edge (mode bit 1 horizontal, else vertical; bit 8 from the right or bottom edge, else from the left or
// top), the first the rest; the first is drawn before the second.
class JDrawPile
{
public:
    struct KVP_DrawPile_DrawInfo
    {
        long kind = 0;
        JBitmap* firstBitmap = nullptr;
        JPoint firstPosition;
        JBitmap* secondBitmap = nullptr;
        JPoint secondPosition;
    };

    JDrawPile() = default;
    virtual ~JDrawPile() = default;

    virtual void SetPileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition, JBitmap* secondBitmap,
                               const JPoint& secondPosition);
    virtual void SetDisablePileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition,
                                      JBitmap* secondBitmap, const JPoint& secondPosition);
    virtual void SetPileDrawInfo(const KVP_DrawPile_DrawInfo& info);
    virtual void SetDisablePileDrawInfo(const KVP_DrawPile_DrawInfo& info);
    virtual void GetPileDrawInfo(KVP_DrawPile_DrawInfo& info);
    virtual void GetDisablePileDrawInfo(KVP_DrawPile_DrawInfo& info);
    virtual void DrawPileOff();
    virtual void DrawPileOn();
    virtual void DisableDrawPileOff();
    virtual void DisableDrawPileOn();
    virtual void Draw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode, long length);
    virtual void DisableDraw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode,
                                      long length);

    static void SetPileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition, JBitmap* secondBitmap,
                              const JPoint& secondPosition, KVP_DrawPile_DrawInfo& info);
    static void Draw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode, long length,
                              const KVP_DrawPile_DrawInfo& info);

protected:
    KVP_DrawPile_DrawInfo pileInfo;
    KVP_DrawPile_DrawInfo disablePileInfo;
};
