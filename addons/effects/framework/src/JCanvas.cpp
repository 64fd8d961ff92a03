/*
 * Draws through a platform back end while callers work in local coordinates. A canvas holds an
 * origin; a drawing call that takes a position copies it, adds the origin and hands the global
 * result to the object GetCanvasImp returns. Pen, colour and font settings go straight to that
 * back end, while the origin and the transparency key stay in the canvas. The two concrete
 * canvases differ in whether they own their back end and in where their origin starts, and a small
 * scope object brackets a stretch of drawing.
 */
#include "effectframework/JCanvas.h"

#include <vector>

namespace jcanvas_detail
{

// A sign of 1 goes from local to global and -1 goes back: with an origin of (10, 20) the local
// point (3, 4) becomes (13, 24).
void Move(JPoint& p, const JPoint& by, long sign)
{
    p.x += sign * by.x;
    p.y += sign * by.y;
}

// All four edges move by the same amount, so the rectangle keeps its size.
void Move(JRect& r, const JPoint& by, long sign)
{
    r.left += sign * by.x;
    r.top += sign * by.y;
    r.right += sign * by.x;
    r.bottom += sign * by.y;
}

// The points of a polygon moved to global, for one back-end call.
std::vector<JPoint> GlobalPoints(JCanvas& canvas, const JPoint* points, long count)
{
    // The count must not be negative, because points + count is the end of the copied range.
    // Working on a copy leaves the caller's points in local coordinates.
    std::vector<JPoint> global(points, points + count);
    for (JPoint& p : global)
        canvas.ConvertLocalToGlobalPoint(p);
    return global;
}

} // namespace jcanvas_detail

// Takes ownership of imp, which the destructor deletes. A null is accepted and stands for a bitmap
// without an image.
JBitmap::JBitmap(JBitmapImp* imp) : imp(imp) {}

JBitmap::~JBitmap()
{
    delete imp;
}

JBitmapImp* JBitmap::GetBitmapImp()
{
    return imp;
}

// Setting the key also switches transparent mode on. To store a key without using it, call
// SetTransparentMode(false) afterwards.
void JBitmap::SetTransparentColor(const JColor& c)
{
    transparentColor = c;
    transparentMode = true;
}

void JBitmap::GetTransparentColor(JColor& c)
{
    c = transparentColor;
}

void JBitmap::SetTransparentMode(bool on)
{
    transparentMode = on;
}

bool JBitmap::GetTransparentMode()
{
    return transparentMode;
}

// Without a back end the ID reads -1, while the width and the height read 0.
long JBitmap::GetResourceID()
{
    return imp != nullptr ? imp->GetResourceID() : -1;
}

long JBitmap::GetWidth()
{
    return imp != nullptr ? imp->GetWidth() : 0;
}

long JBitmap::GetHeight()
{
    return imp != nullptr ? imp->GetHeight() : 0;
}

// Affects later calls only: a clip rectangle or pen position already sent to the back end was
// converted with the origin of that moment and does not move.
void JCanvas::SetOrigin(const JPoint& p)
{
    origin = p;
}

void JCanvas::GetOrigin(JPoint& p)
{
    p = origin;
}

void JCanvas::ConvertGlobalToLocalPoint(JPoint& p)
{
    jcanvas_detail::Move(p, origin, -1);
}

void JCanvas::ConvertLocalToGlobalPoint(JPoint& p)
{
    jcanvas_detail::Move(p, origin, 1);
}

void JCanvas::ConvertGlobalToLocalRect(JRect& r)
{
    jcanvas_detail::Move(r, origin, -1);
}

void JCanvas::ConvertLocalToGlobalRect(JRect& r)
{
    jcanvas_detail::Move(r, origin, 1);
}

// This key matters when the canvas is the source of a DrawCanvas call; it has no effect on what is
// drawn onto this canvas.
void JCanvas::SetTransparentColor(const JColor& c)
{
    transparentColor = c;
    transparentMode = true;
}

void JCanvas::GetTransparentColor(JColor& c)
{
    c = transparentColor;
}

void JCanvas::SetTransparentMode(bool on)
{
    transparentMode = on;
}

bool JCanvas::GetTransparentMode()
{
    return transparentMode;
}

void JCanvas::BeginDrawing()
{
    GetCanvasImp()->BeginDrawing();
}

void JCanvas::EndDrawing()
{
    GetCanvasImp()->EndDrawing();
}

void JCanvas::SetClipRect(const JRect& r)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->SetClipRect(global);
}

void JCanvas::ResetClip()
{
    GetCanvasImp()->ResetClip();
}

void JCanvas::SetColor(const JColor& c)
{
    GetCanvasImp()->SetColor(c);
}

void JCanvas::SetPenWidth(long width)
{
    GetCanvasImp()->SetPenWidth(width);
}

void JCanvas::SetPenStyle(long style)
{
    GetCanvasImp()->SetPenStyle(style);
}

void JCanvas::MoveTo(const JPoint& p)
{
    JPoint global = p;
    ConvertLocalToGlobalPoint(global);
    GetCanvasImp()->MoveTo(global);
}

void JCanvas::MoveTo(long x, long y)
{
    MoveTo(JPoint{x, y});
}

void JCanvas::LineTo(const JPoint& p)
{
    JPoint global = p;
    ConvertLocalToGlobalPoint(global);
    GetCanvasImp()->LineTo(global);
}

void JCanvas::LineTo(long x, long y)
{
    LineTo(JPoint{x, y});
}

void JCanvas::FrameRect(const JRect& r)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->FrameRect(global);
}

void JCanvas::FillRect(const JRect& r)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->FillRect(global);
}

void JCanvas::FramePoly(const JPoint* points, long count)
{
    // With no points there is nothing to convert, and a negative count would give the vector an
    // invalid range, so the arguments pass on as they came.
    if (count < 1)
    {
        GetCanvasImp()->FramePoly(points, count);
        return;
    }
    const std::vector<JPoint> global = jcanvas_detail::GlobalPoints(*this, points, count);
    GetCanvasImp()->FramePoly(global.data(), count);
}

void JCanvas::FillPoly(const JPoint* points, long count)
{
    // Same rule as in FramePoly: only a count of 1 or more may reach GlobalPoints.
    if (count < 1)
    {
        GetCanvasImp()->FillPoly(points, count);
        return;
    }
    const std::vector<JPoint> global = jcanvas_detail::GlobalPoints(*this, points, count);
    GetCanvasImp()->FillPoly(global.data(), count);
}

void JCanvas::SetFont(long font, long size)
{
    GetCanvasImp()->SetFont(font, size);
}

long JCanvas::GetFontHeight()
{
    return GetCanvasImp()->GetFontHeight();
}

long JCanvas::GetTextWidth(const char* text)
{
    return GetCanvasImp()->GetTextWidth(text);
}

void JCanvas::DrawText(const char* text, const JRect& r, long flags)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->DrawText(text, global, flags);
}

// The mode and key of the source decide how it is drawn, not those of this canvas.
void JCanvas::DrawCanvas(JCanvas* source, const JRect& r, const JPoint& p)
{
    if (source->GetTransparentMode())
    {
        JColor key;
        source->GetTransparentColor(key);
        DrawCanvasTransparent(source, r, p, key);
    }
    else
    {
        DrawCanvasCopy(source, r, p);
    }
}

// Two origins are at work: r is moved by this canvas's origin and p by the source's. An offscreen
// source made for the area (10, 20, 110, 70) has the origin (-10, -20), so p = (10, 20) reads from
// its pixel (0, 0).
void JCanvas::DrawCanvasCopy(JCanvas* source, const JRect& r, const JPoint& p)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    JPoint from = p;
    source->ConvertLocalToGlobalPoint(from);
    GetCanvasImp()->DrawCanvasCopy(source->GetCanvasImp(), global, from);
}

// The key is the argument c; the source's own key and mode are not consulted here.
void JCanvas::DrawCanvasTransparent(JCanvas* source, const JRect& r, const JPoint& p, const JColor& c)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    JPoint from = p;
    source->ConvertLocalToGlobalPoint(from);
    GetCanvasImp()->DrawCanvasTransparent(source->GetCanvasImp(), global, from, c);
}

void JCanvas::DrawCanvasAlphablend(JCanvas* source, const JRect& r, const JPoint& p, unsigned char level)
{
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    JPoint from = p;
    source->ConvertLocalToGlobalPoint(from);
    GetCanvasImp()->DrawCanvasAlphablend(source->GetCanvasImp(), global, from, level);
}

void JCanvas::DrawBitmap(JBitmap* bitmap, const JRect& r, const JPoint& p)
{
    if (bitmap->GetTransparentMode())
    {
        JColor key;
        bitmap->GetTransparentColor(key);
        DrawBitmapTransparent(bitmap, r, p, key);
    }
    else
    {
        DrawBitmapCopy(bitmap, r, p);
    }
}

// A bitmap whose image could not be made has no back end: it draws nothing rather than handing the back end a
// null source.
void JCanvas::DrawBitmapCopy(JBitmap* bitmap, const JRect& r, const JPoint& p)
{
    if (bitmap->GetBitmapImp() == nullptr)
        return;
    // Only the target rectangle is converted. A bitmap has no origin, so p is already a position
    // in its image.
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->DrawBitmapCopy(bitmap->GetBitmapImp(), global, p);
}

void JCanvas::DrawBitmapTransparent(JBitmap* bitmap, const JRect& r, const JPoint& p, const JColor& c)
{
    if (bitmap->GetBitmapImp() == nullptr)
        return;
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->DrawBitmapTransparent(bitmap->GetBitmapImp(), global, p, c);
}

void JCanvas::DrawBitmapAlphablend(JBitmap* bitmap, const JRect& r, const JPoint& p, unsigned char level)
{
    if (bitmap->GetBitmapImp() == nullptr)
        return;
    JRect global = r;
    ConvertLocalToGlobalRect(global);
    GetCanvasImp()->DrawBitmapAlphablend(bitmap->GetBitmapImp(), global, p, level);
}

// Keeps the back end without owning it: the destructor leaves it alone, so whoever made it must
// keep it alive for as long as the canvas draws.
JOnscreenCanvas::JOnscreenCanvas(JCanvasImp* imp) : imp(imp) {}

JOnscreenCanvas::~JOnscreenCanvas() = default;

bool JOnscreenCanvas::IsOffscreen()
{
    return false;
}

JCanvasImp* JOnscreenCanvas::GetCanvasImp()
{
    return imp;
}

JCanvasImp* JOnscreenCanvas::CreateOffscreenCanvasImp(const JRect& r)
{
    return imp->CreateOffscreenCanvasImp(r);
}

// The back end is created at the size of r with its corner at (0, 0), and this canvas owns it. For
// r = (10, 20, 110, 70) that is 100 by 50.
JOffscreenCanvas::JOffscreenCanvas(JCanvas* parent, const JRect& r)
    : imp(parent->CreateOffscreenCanvasImp(JRect{0, 0, r.right - r.left, r.bottom - r.top}))
{
    // The negative origin lets callers draw with the parent's coordinates: the point (r.left,
    // r.top) lands on pixel (0, 0).
    SetOrigin(JPoint{-r.left, -r.top});
}

JOffscreenCanvas::~JOffscreenCanvas()
{
    delete imp;
}

bool JOffscreenCanvas::IsOffscreen()
{
    return true;
}

JCanvasImp* JOffscreenCanvas::GetCanvasImp()
{
    return imp;
}

// Lets an offscreen canvas serve as the parent of another one.
JCanvasImp* JOffscreenCanvas::CreateOffscreenCanvasImp(const JRect& r)
{
    return imp->CreateOffscreenCanvasImp(r);
}

// The canvas must outlive this object, whose destructor uses it again.
JCanvasStateSt::JCanvasStateSt(JCanvas* canvas) : canvas(canvas)
{
    canvas->GetOrigin(savedOrigin);
    canvas->BeginDrawing();
}

// Undoes the constructor in reverse order. The origin is the only canvas setting this object
// records, so a caller that changes the transparency key or mode must restore it itself.
JCanvasStateSt::~JCanvasStateSt()
{
    canvas->EndDrawing();
    canvas->SetOrigin(savedOrigin);
}
