/*
 * Draws views through offscreen bitmaps and copies the finished picture to the target canvas.
 * JOffscreenView keeps its whole content in one buffer, so an update repaints only the panes that
 * need it. JHoverView keeps its lower layer in a base buffer and, at each buffered draw, lays the
 * hover layer over a copy of it in a second buffer. Buffers are made on demand at the start of a
 * draw and dropped when the view's frame changes.
 */
#include "effectframework/JOffscreenView.h"

JOffscreenView::JOffscreenView(JGuiEditor* editor, const JRect& frame) : JView(editor, frame) {}

JOffscreenView::~JOffscreenView() = default;

void JOffscreenView::DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    JRect frame;
    GetSize(frame);
    CreateOffscreenCanvas(canvas, frame);
    if (IsShow() && buffer.get() != canvas)
    {
        // The pass re-enters through DoDraw with the buffer as target, which then draws straight into it.
        JView::DoUpdate(buffer.get(), time, rect);
        // The whole buffer is copied even if no pane was redrawn, since the area may have been
        // damaged on the target canvas only.
        canvas->DrawCanvas(buffer.get(), bufferRect, bufferSourcePoint);
    }
    else
    {
        JView::DoUpdate(canvas, time, rect);
    }
}

void JOffscreenView::DoDraw(JCanvas* canvas, unsigned long time)
{
    JRect frame;
    GetSize(frame);
    CreateOffscreenCanvas(canvas, frame);
    if (IsShow() && buffer.get() != canvas)
    {
        JView::DoDraw(buffer.get(), time);
        canvas->DrawCanvas(buffer.get(), bufferRect, bufferSourcePoint);
    }
    else
    {
        JView::DoDraw(canvas, time);
    }
}

void JOffscreenView::CreateOffscreenCanvas(JCanvas* canvas, const JRect& r)
{
    // Any change of frame, even a pure move, discards the buffer, because it was made for the old
    // rectangle.
    if (!(r == bufferRect))
        DisposeOffscreenCanvas();
    if (buffer)
        return;
    bufferRect = r;
    bufferSourcePoint = JPoint{r.left, r.top};
    buffer = std::make_unique<JOffscreenCanvas>(canvas, r);
    // A new buffer has no picture yet. The flag makes the JView::DoUpdate that follows draw
    // everything instead of just the panes touched by the update rectangle.
    WantUpdate(true);
}

void JOffscreenView::DisposeOffscreenCanvas()
{
    buffer.reset();
    bufferRect = kKVP_Rect0000;
    bufferSourcePoint = kKVP_Point00;
}

// Both layers are members, attached here as ordinary sub-panes. The hover layer comes second, so
// the hit test asks it first; a point that none of its panes claims falls through to the base
// layer, as a JView does not return itself.
JHoverView::JHoverView(JGuiEditor* editor, const JRect& frame)
    : JView(editor, frame), baseView(editor, frame), hoverView(editor, frame)
{
    AddSubPane(&baseView);
    AddSubPane(&hoverView);
}

// The buffers go first, then the two layers, each leaving this view's sub-panes as it goes.
JHoverView::~JHoverView()
{
    DisposeOffscreenCanvas();
}

JView* JHoverView::GetBaseView()
{
    return &baseView;
}

JView* JHoverView::GetHoverView()
{
    return &hoverView;
}

// False when the target is one of the view's own buffers, which would otherwise be copied onto
// itself, and false when the view is hidden.
bool JHoverView::DrawsThroughBuffers(JCanvas* canvas)
{
    return IsShow() && baseBuffer.get() != canvas && compositeBuffer.get() != canvas;
}

void JHoverView::DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect)
{
    JRect frame;
    GetSize(frame);
    CreateOffscreenCanvas(canvas, frame);
    if (!DrawsThroughBuffers(canvas))
    {
        JView::DoUpdate(canvas, time, rect);
        return;
    }
    // The hover view's own background, then the base layer, into the cached base buffer. A redrawn background
    // (a new buffer, a new frame) covers the whole layer, so the layer is then drawn completely too.
    if (GetUpdateFlag() || DoUpdateRect(baseBuffer.get(), time, rect))
    {
        // The JPane version paints this view alone. JView::DoDraw would also draw both layers and
        // so bake the hover panes into the cached base.
        JPane::DoDraw(baseBuffer.get(), time);
        baseView.JView::DoDraw(baseBuffer.get(), time);
    }
    else
    {
        baseView.JView::DoUpdate(baseBuffer.get(), time, rect);
    }
    // Copying the base wipes the previous hover picture, so the hover layer can be drawn afresh
    // without repainting the base. The target only receives the finished result.
    compositeBuffer->DrawCanvas(baseBuffer.get(), bufferRect, bufferSourcePoint);
    hoverView.JView::DoDraw(compositeBuffer.get(), time);
    canvas->DrawCanvas(compositeBuffer.get(), bufferRect, bufferSourcePoint);
}

void JHoverView::DoDraw(JCanvas* canvas, unsigned long time)
{
    JRect frame;
    GetSize(frame);
    CreateOffscreenCanvas(canvas, frame);
    if (!DrawsThroughBuffers(canvas))
    {
        JView::DoDraw(canvas, time);
        WantUpdate(false);
        return;
    }
    JPane::DoDraw(baseBuffer.get(), time);
    baseView.JView::DoDraw(baseBuffer.get(), time);
    compositeBuffer->DrawCanvas(baseBuffer.get(), bufferRect, bufferSourcePoint);
    hoverView.JView::DoDraw(compositeBuffer.get(), time);
    canvas->DrawCanvas(compositeBuffer.get(), bufferRect, bufferSourcePoint);
    WantUpdate(false);
}

void JHoverView::CreateOffscreenCanvas(JCanvas* canvas, const JRect& r)
{
    if (!(r == bufferRect))
        DisposeOffscreenCanvas();
    bufferRect = r;
    bufferSourcePoint = JPoint{r.left, r.top};
    if (!baseBuffer)
    {
        baseBuffer = std::make_unique<JOffscreenCanvas>(canvas, r);
        WantUpdate(true);
    }
    if (!compositeBuffer)
    {
        compositeBuffer = std::make_unique<JOffscreenCanvas>(canvas, r);
        WantUpdate(true);
    }
}

void JHoverView::DisposeOffscreenCanvas()
{
    baseBuffer.reset();
    compositeBuffer.reset();
    bufferRect = kKVP_Rect0000;
    bufferSourcePoint = kKVP_Point00;
}
