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

    virtual void SetBackBitmap(JBitmap* bitmap, const JPoint& position)
    {
        SetBackBitmap(bitmap, position, backInfo);
    }
    virtual void SetDisableBackBitmap(JBitmap* bitmap, const JPoint& position)
    {
        SetBackBitmap(bitmap, position, disableBackInfo);
    }
    virtual void SetBackColor(const JColor& color);
    virtual void SetDisableBackColor(const JColor& color);
    virtual void SetBackDrawInfo(const KVP_DrawBack_DrawInfo& info) { backInfo = info; }
    virtual void SetDisableBackDrawInfo(const KVP_DrawBack_DrawInfo& info) { disableBackInfo = info; }
    virtual void GetBackDrawInfo(KVP_DrawBack_DrawInfo& info) { info = backInfo; }
    virtual void GetDisableBackDrawInfo(KVP_DrawBack_DrawInfo& info) { info = disableBackInfo; }
    virtual void DrawBackOff();
    virtual void DrawBackBitmap();
    virtual void DrawBackColor();
    virtual void DisableDrawBackOff();
    virtual void DisableDrawBackBitmap();
    virtual void DisableDrawBackColor();
    virtual void Draw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r)
    {
        Draw_DrawBack(canvas, time, r, backInfo);
    }
    virtual void DisableDraw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r)
    {
        Draw_DrawBack(canvas, time, r, disableBackInfo);
    }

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

    virtual void SetLineInfo(const JColor& color, long penWidth, long penStyle)
    {
        SetLineInfo(color, penWidth, penStyle, lineInfo);
    }
    virtual void SetDisableLineInfo(const JColor& color, long penWidth, long penStyle)
    {
        SetLineInfo(color, penWidth, penStyle, disableLineInfo);
    }
    virtual void SetLineDrawInfo(const KVP_DrawLine_DrawInfo& info) { lineInfo = info; }
    virtual void SetDisableLineDrawInfo(const KVP_DrawLine_DrawInfo& info) { disableLineInfo = info; }
    virtual void GetLineDrawInfo(KVP_DrawLine_DrawInfo& info) { info = lineInfo; }
    virtual void GetDisableLineDrawInfo(KVP_DrawLine_DrawInfo& info) { info = disableLineInfo; }
    virtual void DrawLineOff() { lineInfo.kind = 0; }
    virtual void DrawLineOn() { lineInfo.kind = 1; }
    virtual void DisableDrawLineOff() { disableLineInfo.kind = 0; }
    virtual void DisableDrawLineOn() { disableLineInfo.kind = 1; }
    virtual void Draw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from, const JPoint& to)
    {
        Draw_DrawLine(canvas, time, from, to, lineInfo);
    }
    virtual void DisableDraw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from,
                                      const JPoint& to)
    {
        Draw_DrawLine(canvas, time, from, to, disableLineInfo);
    }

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

    virtual void SetTextInfo(const JColor& color, long textFlags, long font1, long font2)
    {
        SetTextInfo(color, textFlags, font1, font2, textInfo);
    }
    virtual void SetDisableTextInfo(const JColor& color, long textFlags, long font1, long font2)
    {
        SetTextInfo(color, textFlags, font1, font2, disableTextInfo);
    }
    virtual void SetTextDrawInfo(const KVP_DrawText_DrawInfo& info) { textInfo = info; }
    virtual void SetDisableTextDrawInfo(const KVP_DrawText_DrawInfo& info) { disableTextInfo = info; }
    virtual void GetTextDrawInfo(KVP_DrawText_DrawInfo& info) { info = textInfo; }
    virtual void GetDisableTextDrawInfo(KVP_DrawText_DrawInfo& info) { info = disableTextInfo; }
    virtual void DrawTextOff() { textInfo.kind = 0; }
    virtual void DrawTextOn() { textInfo.kind = 1; }
    virtual void DisableDrawTextOff() { disableTextInfo.kind = 0; }
    virtual void DisableDrawTextOn() { disableTextInfo.kind = 1; }
    virtual void Draw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
    {
        Draw_DrawText(canvas, time, r, text, textInfo);
    }
    virtual void DisableDraw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
    {
        Draw_DrawText(canvas, time, r, text, disableTextInfo);
    }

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

    virtual void SetKnobBitmap(JBitmap* bitmap, const JPoint& position)
    {
        SetKnobBitmap(bitmap, position, knobInfo);
    }
    virtual void SetDisableKnobBitmap(JBitmap* bitmap, const JPoint& position)
    {
        SetKnobBitmap(bitmap, position, disableKnobInfo);
    }
    virtual void SetKnobDrawInfo(const KVP_DrawKnob_DrawInfo& info) { knobInfo = info; }
    virtual void SetDisableKnobDrawInfo(const KVP_DrawKnob_DrawInfo& info) { disableKnobInfo = info; }
    virtual void GetKnobDrawInfo(KVP_DrawKnob_DrawInfo& info) { info = knobInfo; }
    virtual void GetDisableKnobDrawInfo(KVP_DrawKnob_DrawInfo& info) { info = disableKnobInfo; }
    virtual void DrawKnobOff() { knobInfo.kind = 0; }
    virtual void DrawKnobOn() { knobInfo.kind = 1; }
    virtual void DisableDrawKnobOff() { disableKnobInfo.kind = 0; }
    virtual void DisableDrawKnobOn() { disableKnobInfo.kind = 1; }
    virtual void Draw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r)
    {
        Draw_DrawKnob(canvas, time, r, knobInfo);
    }
    virtual void DisableDraw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r)
    {
        Draw_DrawKnob(canvas, time, r, disableKnobInfo);
    }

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
                               long characterHeight, long alignment, const JPoint& position)
    {
        SetFontBitmap(bitmap, characterSet, characterWidth, characterHeight, alignment, position, fontInfo);
    }
    virtual void SetDisableFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                                      long characterHeight, long alignment, const JPoint& position);
    virtual void SetFontDrawInfo(const KVP_DrawFont_DrawInfo& info) { fontInfo = info; }
    virtual void SetDisableFontDrawInfo(const KVP_DrawFont_DrawInfo& info) { disableFontInfo = info; }
    virtual void GetFontDrawInfo(KVP_DrawFont_DrawInfo& info) { info = fontInfo; }
    virtual void GetDisableFontDrawInfo(KVP_DrawFont_DrawInfo& info) { info = disableFontInfo; }
    virtual void DrawFontOff() { fontInfo.kind = 0; }
    virtual void DrawFontOn() { fontInfo.kind = 1; }
    virtual void DisableDrawFontOff() { disableFontInfo.kind = 0; }
    virtual void DisableDrawFontOn() { disableFontInfo.kind = 1; }
    virtual void Draw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
    {
        Draw_DrawFont(canvas, time, r, text, fontInfo);
    }
    virtual void DisableDraw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
    {
        Draw_DrawFont(canvas, time, r, text, disableFontInfo);
    }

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

    virtual void SetAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& position)
    {
        SetAnimBitmap(bitmap, frameCount, frameHeight, position, animInfo);
    }
    virtual void SetDisableAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight,
                                      const JPoint& position)
    {
        SetAnimBitmap(bitmap, frameCount, frameHeight, position, disableAnimInfo);
    }
    virtual void SetAnimDrawInfo(const KVP_DrawAnim_DrawInfo& info) { animInfo = info; }
    virtual void SetDisableAnimDrawInfo(const KVP_DrawAnim_DrawInfo& info) { disableAnimInfo = info; }
    virtual void GetAnimDrawInfo(KVP_DrawAnim_DrawInfo& info) { info = animInfo; }
    virtual void GetDisableAnimDrawInfo(KVP_DrawAnim_DrawInfo& info) { info = disableAnimInfo; }
    virtual void DrawAnimOff() { animInfo.kind = 0; }
    virtual void DrawAnimOn() { animInfo.kind = 1; }
    virtual void DisableDrawAnimOff() { disableAnimInfo.kind = 0; }
    virtual void DisableDrawAnimOn() { disableAnimInfo.kind = 1; }
    virtual void Draw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame)
    {
        Draw_DrawAnim(canvas, time, r, frame, animInfo);
    }
    virtual void DisableDraw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame)
    {
        Draw_DrawAnim(canvas, time, r, frame, disableAnimInfo);
    }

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
                               const JPoint& secondPosition)
    {
        SetPileBitmap(firstBitmap, firstPosition, secondBitmap, secondPosition, pileInfo);
    }
    virtual void SetDisablePileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition,
                                      JBitmap* secondBitmap, const JPoint& secondPosition)
    {
        SetPileBitmap(firstBitmap, firstPosition, secondBitmap, secondPosition, disablePileInfo);
    }
    virtual void SetPileDrawInfo(const KVP_DrawPile_DrawInfo& info) { pileInfo = info; }
    virtual void SetDisablePileDrawInfo(const KVP_DrawPile_DrawInfo& info) { disablePileInfo = info; }
    virtual void GetPileDrawInfo(KVP_DrawPile_DrawInfo& info) { info = pileInfo; }
    virtual void GetDisablePileDrawInfo(KVP_DrawPile_DrawInfo& info) { info = disablePileInfo; }
    virtual void DrawPileOff() { pileInfo.kind = 0; }
    virtual void DrawPileOn() { pileInfo.kind = 1; }
    virtual void DisableDrawPileOff() { disablePileInfo.kind = 0; }
    virtual void DisableDrawPileOn() { disablePileInfo.kind = 1; }
    virtual void Draw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode, long length)
    {
        Draw_DrawPile(canvas, time, r, mode, length, pileInfo);
    }
    virtual void DisableDraw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode,
                                      long length)
    {
        Draw_DrawPile(canvas, time, r, mode, length, disablePileInfo);
    }

    static void SetPileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition, JBitmap* secondBitmap,
                              const JPoint& secondPosition, KVP_DrawPile_DrawInfo& info);
    static void Draw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode, long length,
                              const KVP_DrawPile_DrawInfo& info);

protected:
    KVP_DrawPile_DrawInfo pileInfo;
    KVP_DrawPile_DrawInfo disablePileInfo;
};
