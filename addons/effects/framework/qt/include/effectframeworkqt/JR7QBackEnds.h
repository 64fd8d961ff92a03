#pragma once
// The Qt back ends of the effect-editor framework: images loaded from Qt resources (JR7QBitmapImp), pixel
// surfaces painted with a QPainter (JR7QCanvasImp and its on-screen and off-screen kinds) and the snapshot of
// one host-widget event (JR7QEventImp).
//
// Every coordinate that reaches these back ends is already global, relative to the host widget's top-left
// corner. All drawing is aliased (no antialiasing, a 7-pixel font without antialiasing) so that lines,
// rectangles and text land on whole pixels as in the panel artwork; transparency comes only from the images'
// alpha channel, so the transparent and alpha-blend copies draw exactly like the plain copies. Line,
// rectangle and text drawing need an open painter (BeginDrawing) and draw nothing otherwise; the copies open
// and close the painter themselves when it is closed. A missing image is 0 x 0 and draws nothing. GUI thread
// only.

#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include "effectframework/JCanvas.h"
#include "effectframework/JEvent.h"

class QWidget;

// The Qt alignment of the framework's text flags (1 left, 2 horizontal centre, 4 right, 8 top, 16 vertical
// centre, 32 bottom; higher bits ignored, none of them gives 0).
int KVP_QtAlignment(long flags);

class JR7QBitmapImp : public JBitmapImp
{
public:
    // Loads the image at the resource path (":/img/....png"); a name that does not load leaves a null image.
    JR7QBitmapImp(long id, const QString& pixmapName);
    ~JR7QBitmapImp() override;

    long GetResourceID() override;
    long GetWidth() override;
    long GetHeight() override;

    const QPixmap& Pixmap() const { return image; }

private:
    long resourceId;
    QPixmap image;
};

class JR7QCanvasImp : public JCanvasImp
{
public:
    // An image of r's width and height (its first contents undefined) and a closed painter.
    explicit JR7QCanvasImp(const JRect& r);
    // Ends the painter when it is open.
    ~JR7QCanvasImp() override;
    JR7QCanvasImp(const JR7QCanvasImp&) = delete;
    JR7QCanvasImp& operator=(const JR7QCanvasImp&) = delete;

    // A JR7QOffscreenCanvasImp of r's size, owned by the caller.
    JCanvasImp* CreateOffscreenCanvasImp(const JRect& r) override;
    // Opens the painter on the image with aliased drawing, a solid black pen of width 1 with flat caps and
    // miter joins, a solid black brush and the 7-pixel font; nothing while it is open.
    void BeginDrawing() override;
    void EndDrawing() override;
    void SetClipRect(const JRect& r) override;
    void ResetClip() override;
    // Pen and brush colour, opaque.
    void SetColor(const JColor& c) override;
    void SetPenWidth(long width) override;
    void SetPenStyle(long style) override;
    void MoveTo(const JPoint& p) override;
    void LineTo(const JPoint& p) override;
    void FrameRect(const JRect& r) override;
    void FillRect(const JRect& r) override;
    void FramePoly(const JPoint* points, long count) override;
    void FillPoly(const JPoint* points, long count) override;
    void SetFont(long font, long size) override;
    long GetFontHeight() override;
    long GetTextWidth(const char* text) override;
    void DrawText(const char* text, const JRect& r, long flags) override;
    void DrawCanvasCopy(JCanvasImp* source, const JRect& r, const JPoint& p) override;
    void DrawCanvasTransparent(JCanvasImp* source, const JRect& r, const JPoint& p, const JColor& c) override;
    void DrawCanvasAlphablend(JCanvasImp* source, const JRect& r, const JPoint& p,
                              unsigned char level) override;
    void DrawBitmapCopy(JBitmapImp* source, const JRect& r, const JPoint& p) override;
    void DrawBitmapTransparent(JBitmapImp* source, const JRect& r, const JPoint& p, const JColor& c) override;
    void DrawBitmapAlphablend(JBitmapImp* source, const JRect& r, const JPoint& p,
                              unsigned char level) override;

    const QPixmap& Pixmap() const { return image; }
    bool IsDrawing() const { return painter.isActive(); }

private:
    // Copies the area at p of r's size from source onto the image at r's top-left, opening the painter for
    // the copy when it is closed.
    void CopyFrom(const QPixmap& source, const JRect& r, const JPoint& p);

    QPixmap image;
    QPainter painter;
    int penX = 0;
    int penY = 0;
};

class JR7QOnscreenCanvasImp : public JR7QCanvasImp
{
public:
    explicit JR7QOnscreenCanvasImp(const JRect& r);
    ~JR7QOnscreenCanvasImp() override;
};

class JR7QOffscreenCanvasImp : public JR7QCanvasImp
{
public:
    // Keeps nothing of the creating back end.
    JR7QOffscreenCanvasImp(JCanvasImp* creator, const JRect& r);
    ~JR7QOffscreenCanvasImp() override;
};

// One event of the host widget: the mouse location in widget coordinates, the buttons (1 left, 2 middle,
// 4 right) and modifiers (1 Shift, 2 Control, 4 Alt, 8 Meta) at its time, the host's clock, and the widget
// for cursor operations. Neither the widget nor the clock is owned; both outlive the event.
class JR7QEventImp : public JEventImp
{
public:
    JR7QEventImp(QWidget* widget, QElapsedTimer& timeBase, const JPoint& location, long buttons,
                 long modifiers);
    ~JR7QEventImp() override;

    void GetMouseLocation(JPoint& p) override;
    long GetMouseButtons() override;
    long GetModifiers() override;
    // Milliseconds since the host started its clock.
    unsigned long GetTime() override;
    // 200 ms, whatever the system's setting.
    unsigned long GetDoubleClickTime() override;
    void InitCursor() override;
    void SetCursor(long cursor) override;
    // Gives the widget back its inherited cursor.
    void ShowCursor() override;
    // A blank cursor over the widget.
    void HideCursor() override;
    // p in widget coordinates.
    void SetCursorPos(const JPoint& p) override;
    void GetCursorPos(JPoint& p) override;

    // The framework's bit sets of Qt's mouse buttons and keyboard modifiers.
    static long ButtonsFromQt(Qt::MouseButtons buttons);
    static long ModifiersFromQt(Qt::KeyboardModifiers modifiers);

private:
    QWidget* widget;
    QElapsedTimer& timeBase;
    JPoint location;
    long buttons;
    long modifiers;
};
