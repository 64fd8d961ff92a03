#pragma once
// The framework's drawing layer: the back-end interfaces a toolkit implements (JCanvasImp, JBitmapImp), the
// drawing surface with a movable origin (JCanvas and its on-screen and off-screen kinds), the scope guard of
// a drawing (JCanvasStateSt) and the image handle (JBitmap).
//
// Panes draw in local coordinates; a canvas adds its origin (local + origin = global) before anything reaches
// the back end, which only ever sees surface pixels with (0, 0) at the surface's top-left. GUI thread only,
// inside the host widget's paint and event handling. Nothing reports an error; callers pass valid canvases,
// bitmaps and texts.

#include "effectframework/JTypes.h"

// Text flags of DrawText, combinable.
inline constexpr long kKVP_TextAlignLeft = 1;
inline constexpr long kKVP_TextAlignHCenter = 2;
inline constexpr long kKVP_TextAlignRight = 4;
inline constexpr long kKVP_TextAlignTop = 8;
inline constexpr long kKVP_TextAlignVCenter = 16;
inline constexpr long kKVP_TextAlignBottom = 32;

// An image of the toolkit, made by the editor wrapper for a resource identifier.
class JBitmapImp
{
public:
    virtual ~JBitmapImp() = default;
    virtual long GetResourceID() = 0;
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
};

// A pixel surface of the toolkit. Every coordinate it receives is global. BeginDrawing while drawing is under
// way and EndDrawing while none is do nothing: the framework nests pairs, one per JCanvasStateSt, and issues
// every drawing operation inside the innermost pair it opened. SetClipRect restricts all following drawing
// until ResetClip or the next SetClipRect; SetColor sets the colour of lines, frames, fills and text; MoveTo
// sets the pen and LineTo draws from it and moves it; the copy operations copy a block of the destination
// rectangle's size from the source position into the destination rectangle.
class JCanvasImp
{
public:
    virtual ~JCanvasImp() = default;
    // A new off-screen surface of r's width and height, owned by the caller.
    virtual JCanvasImp* CreateOffscreenCanvasImp(const JRect& r) = 0;
    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    virtual void SetClipRect(const JRect& r) = 0;
    virtual void ResetClip() = 0;
    virtual void SetColor(const JColor& c) = 0;
    virtual void SetPenWidth(long width) = 0;
    virtual void SetPenStyle(long style) = 0;
    virtual void MoveTo(const JPoint& p) = 0;
    virtual void LineTo(const JPoint& p) = 0;
    virtual void FrameRect(const JRect& r) = 0;
    virtual void FillRect(const JRect& r) = 0;
    virtual void FramePoly(const JPoint* points, long count) = 0;
    virtual void FillPoly(const JPoint* points, long count) = 0;
    virtual void SetFont(long font, long size) = 0;
    virtual long GetFontHeight() = 0;
    virtual long GetTextWidth(const char* text) = 0;
    virtual void DrawText(const char* text, const JRect& r, long flags) = 0;
    virtual void DrawCanvasCopy(JCanvasImp* source, const JRect& r, const JPoint& p) = 0;
    virtual void DrawCanvasTransparent(JCanvasImp* source, const JRect& r, const JPoint& p,
                                       const JColor& c) = 0;
    virtual void DrawCanvasAlphablend(JCanvasImp* source, const JRect& r, const JPoint& p,
                                      unsigned char level) = 0;
    virtual void DrawBitmapCopy(JBitmapImp* source, const JRect& r, const JPoint& p) = 0;
    virtual void DrawBitmapTransparent(JBitmapImp* source, const JRect& r, const JPoint& p,
                                       const JColor& c) = 0;
    virtual void DrawBitmapAlphablend(JBitmapImp* source, const JRect& r, const JPoint& p,
                                      unsigned char level) = 0;
};

// An image: owns its back end, keeps a transparent colour (magenta) and a transparent mode (off). Bitmaps are
// made and cached by the GUI editor. A bitmap without back end answers -1 and 0 x 0 and draws nothing.
class JBitmap
{
public:
    explicit JBitmap(JBitmapImp* imp);
    virtual ~JBitmap();
    JBitmap(const JBitmap&) = delete;
    JBitmap& operator=(const JBitmap&) = delete;

    virtual JBitmapImp* GetBitmapImp();
    // Stores the colour and switches transparent mode on.
    virtual void SetTransparentColor(const JColor& c);
    virtual void GetTransparentColor(JColor& c);
    virtual void SetTransparentMode(bool on);
    virtual bool GetTransparentMode();
    virtual long GetResourceID();
    virtual long GetWidth();
    virtual long GetHeight();

private:
    JBitmapImp* imp;
    JColor transparentColor = kKVP_TransparentColor;
    bool transparentMode = false;
};

// A drawing surface with an origin (local + origin = global), a transparent colour and a transparent mode
// that keys the colour out when this canvas is drawn onto another.
class JCanvas
{
public:
    JCanvas() = default;
    JCanvas(const JCanvas&) = delete;
    JCanvas& operator=(const JCanvas&) = delete;
    virtual ~JCanvas() = default;

    virtual bool IsOffscreen() = 0;
    virtual JCanvasImp* GetCanvasImp() = 0;
    virtual JCanvasImp* CreateOffscreenCanvasImp(const JRect& r) = 0;

    virtual void SetOrigin(const JPoint& p);
    virtual void GetOrigin(JPoint& p);
    virtual void ConvertGlobalToLocalPoint(JPoint& p);
    virtual void ConvertLocalToGlobalPoint(JPoint& p);
    virtual void ConvertGlobalToLocalRect(JRect& r);
    virtual void ConvertLocalToGlobalRect(JRect& r);
    // Stores the colour and switches transparent mode on.
    virtual void SetTransparentColor(const JColor& c);
    virtual void GetTransparentColor(JColor& c);
    virtual void SetTransparentMode(bool on);
    virtual bool GetTransparentMode();

    // Forwarded to the back end unchanged.
    virtual void BeginDrawing();
    virtual void EndDrawing();
    // Rectangles and points are moved local to global before they reach the back end.
    virtual void SetClipRect(const JRect& r);
    virtual void ResetClip();
    virtual void SetColor(const JColor& c);
    virtual void SetPenWidth(long width);
    virtual void SetPenStyle(long style);
    virtual void MoveTo(const JPoint& p);
    virtual void MoveTo(long x, long y);
    virtual void LineTo(const JPoint& p);
    virtual void LineTo(long x, long y);
    virtual void FrameRect(const JRect& r);
    virtual void FillRect(const JRect& r);
    // The back end receives the points moved to global; the caller's array is left as it was. A count below 1
    // is handed on as it is.
    virtual void FramePoly(const JPoint* points, long count);
    virtual void FillPoly(const JPoint* points, long count);
    virtual void SetFont(long font, long size);
    virtual long GetFontHeight();
    virtual long GetTextWidth(const char* text);
    virtual void DrawText(const char* text, const JRect& r, long flags);

    // r is the destination in this canvas's local coordinates, p the source position in the source canvas's
    // local coordinates. DrawCanvas keys out the source's transparent colour when its transparent mode is on.
    virtual void DrawCanvas(JCanvas* source, const JRect& r, const JPoint& p);
    virtual void DrawCanvasCopy(JCanvas* source, const JRect& r, const JPoint& p);
    virtual void DrawCanvasTransparent(JCanvas* source, const JRect& r, const JPoint& p, const JColor& c);
    virtual void DrawCanvasAlphablend(JCanvas* source, const JRect& r, const JPoint& p, unsigned char level);
    // r as above; p is the position inside the bitmap, in bitmap pixels, passed on unchanged.
    virtual void DrawBitmap(JBitmap* bitmap, const JRect& r, const JPoint& p);
    virtual void DrawBitmapCopy(JBitmap* bitmap, const JRect& r, const JPoint& p);
    virtual void DrawBitmapTransparent(JBitmap* bitmap, const JRect& r, const JPoint& p, const JColor& c);
    virtual void DrawBitmapAlphablend(JBitmap* bitmap, const JRect& r, const JPoint& p, unsigned char level);

private:
    JPoint origin;
    JColor transparentColor = kKVP_TransparentColor;
    bool transparentMode = false;
};

// A canvas over a surface owned elsewhere (the host widget's); lives for one paint.
class JOnscreenCanvas : public JCanvas
{
public:
    explicit JOnscreenCanvas(JCanvasImp* imp);
    ~JOnscreenCanvas() override;

    bool IsOffscreen() override;
    JCanvasImp* GetCanvasImp() override;
    JCanvasImp* CreateOffscreenCanvasImp(const JRect& r) override;

private:
    JCanvasImp* imp;
};

// A canvas over a surface of its own, made by the parent canvas for the width and height of r (given in the
// parent's local coordinates), with origin (-r.left, -r.top): drawing at (r.left, r.top) lands on the
// surface's pixel (0, 0), and DrawCanvas (this, r, (r.left, r.top)) on the parent copies the whole surface
// back to r.
class JOffscreenCanvas : public JCanvas
{
public:
    JOffscreenCanvas(JCanvas* parent, const JRect& r);
    ~JOffscreenCanvas() override;

    bool IsOffscreen() override;
    JCanvasImp* GetCanvasImp() override;
    JCanvasImp* CreateOffscreenCanvasImp(const JRect& r) override;

private:
    JCanvasImp* imp;
};

// Saves a canvas's origin and begins drawing; its destruction ends drawing and restores the origin. It saves
// neither clip nor colour. It must end before the canvas it guards.
class JCanvasStateSt
{
public:
    explicit JCanvasStateSt(JCanvas* canvas);
    virtual ~JCanvasStateSt();
    JCanvasStateSt(const JCanvasStateSt&) = delete;
    JCanvasStateSt& operator=(const JCanvasStateSt&) = delete;

private:
    JCanvas* canvas;
    JPoint savedOrigin;
};
