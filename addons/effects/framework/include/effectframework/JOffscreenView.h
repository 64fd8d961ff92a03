#pragma once
// Views that draw through off-screen canvases instead of straight onto the host's surface.
//
// JOffscreenView renders itself and its sub-panes into one buffer and copies the buffer onto the target after
// every pass. JHoverView keeps two layers of its own size: a base layer cached in one buffer, and a hover
// layer that every pass draws completely over a copy of the base in a second buffer, so that panes which
// change often float over the others without the background being redrawn. Editor code adds background panes
// to GetBaseView and pointer-following panes to GetHoverView.
//
// The buffers are made at the first pass and again whenever the view's frame changes; making one asks for a
// full redraw. A view draws directly, without buffering, when the target canvas is one of its own buffers.
// The views own their buffers (and the hover view its two layers). GUI thread only.

#include <memory>

#include "effectframework/JPane.h"

class JOffscreenView : public JView
{
public:
    JOffscreenView(JGuiEditor* editor, const JRect& frame);
    ~JOffscreenView() override;

    void DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect) override;
    void DoDraw(JCanvas* canvas, unsigned long time) override;

    // Makes the buffer for r (the view's frame) on canvas, unless one for r exists.
    virtual void CreateOffscreenCanvas(JCanvas* canvas, const JRect& r);
    virtual void DisposeOffscreenCanvas();

private:
    std::unique_ptr<JOffscreenCanvas> buffer;
    JRect bufferRect;
    JPoint bufferSourcePoint;
};

class JHoverView : public JView
{
public:
    JHoverView(JGuiEditor* editor, const JRect& frame);
    ~JHoverView() override;

    void DoUpdate(JCanvas* canvas, unsigned long time, const JRect& rect) override;
    void DoDraw(JCanvas* canvas, unsigned long time) override;

    virtual JView* GetBaseView();
    virtual JView* GetHoverView();
    virtual void CreateOffscreenCanvas(JCanvas* canvas, const JRect& r);
    virtual void DisposeOffscreenCanvas();

private:
    bool DrawsThroughBuffers(JCanvas* canvas);

    JView baseView;
    JView hoverView;
    std::unique_ptr<JOffscreenCanvas> baseBuffer;
    std::unique_ptr<JOffscreenCanvas> compositeBuffer;
    JRect bufferRect;
    JPoint bufferSourcePoint;
};
