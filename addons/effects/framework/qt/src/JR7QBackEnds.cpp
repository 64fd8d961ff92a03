/*
 * Draws the effect panels with Qt and feeds them input: canvases paint into their own pixmap,
 * bitmaps load skin images, and an event object answers questions about mouse, time and cursor.
 * Lines, fills and text take effect between BeginDrawing and EndDrawing, which hold the painter
 * open and set its fixed pen and font; outside that pair they draw nothing. The copy calls also
 * work outside it, since CopyFrom opens a painter for itself. Off-screen and on-screen canvases
 * share this one implementation, so a panel can be composed on one surface and copied to another.
 */
#include "effectframeworkqt/JR7QBackEnds.h"

#include <QCursor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include "widgets/Skins.h"

namespace jr7q_detail
{

constexpr int kFontPixelSize = 7;
constexpr unsigned long kDoubleClickMs = 200;

// A rectangle whose right and bottom lie outside it, as Qt's rectangle with inclusive corners (left, top) and
// (right - 1, bottom - 1).
QRect InclusiveRect(const JRect& r)
{
    // Qt counts the second corner as part of the rectangle, hence the - 1: left 10 and right 20
    // give columns 10 to 19, a width of 10.
    return QRect(QPoint(static_cast<int>(r.left), static_cast<int>(r.top)),
                 QPoint(static_cast<int>(r.right - 1), static_cast<int>(r.bottom - 1)));
}

QRectF FloatRect(const JRect& r)
{
    // Built from width and height, so no - 1 is needed here: left 10 and right 20 give a width of
    // 10.
    return QRectF(static_cast<qreal>(r.left), static_cast<qreal>(r.top), static_cast<qreal>(r.right - r.left),
                  static_cast<qreal>(r.bottom - r.top));
}

QColor Opaque(const JColor& c)
{
    return QColor(c.red, c.green, c.blue, 255);
}

} // namespace jr7q_detail

// Each framework flag is tested on its own, so horizontal and vertical flags combine; bits without
// a counterpart here are dropped.
int KVP_QtAlignment(long flags)
{
    int a = 0;
    if (flags & kKVP_TextAlignLeft)
        a |= Qt::AlignLeft;
    if (flags & kKVP_TextAlignHCenter)
        a |= Qt::AlignHCenter;
    if (flags & kKVP_TextAlignRight)
        a |= Qt::AlignRight;
    if (flags & kKVP_TextAlignTop)
        a |= Qt::AlignTop;
    if (flags & kKVP_TextAlignVCenter)
        a |= Qt::AlignVCenter;
    if (flags & kKVP_TextAlignBottom)
        a |= Qt::AlignBottom;
    return a;
}

JR7QBitmapImp::JR7QBitmapImp(long id, const QString& pixmapName) : resourceId(id)
{
    // The panels' images are the widgets library's skins.
    NS_Widgets::registerSkinImages();
    // A name that cannot be loaded leaves a null pixmap: width and height are then 0 and CopyFrom
    // draws nothing from it.
    image.load(pixmapName);
}

JR7QBitmapImp::~JR7QBitmapImp() = default;

long JR7QBitmapImp::GetResourceID()
{
    return resourceId;
}

long JR7QBitmapImp::GetWidth()
{
    return image.width();
}

long JR7QBitmapImp::GetHeight()
{
    return image.height();
}

// Negative extents are cut to 0, so left 20 and right 5 give width 0. The pixmap is then null,
// which BeginDrawing and CopyFrom check for.
JR7QCanvasImp::JR7QCanvasImp(const JRect& r)
    : image(static_cast<int>(r.right - r.left > 0 ? r.right - r.left : 0),
            static_cast<int>(r.bottom - r.top > 0 ? r.bottom - r.top : 0))
{
}

JR7QCanvasImp::~JR7QCanvasImp()
{
    // Qt requires a painter to end before its pixmap is destroyed, so this happens before the
    // members go.
    if (painter.isActive())
        painter.end();
}

JCanvasImp* JR7QCanvasImp::CreateOffscreenCanvasImp(const JRect& r)
{
    return new JR7QOffscreenCanvasImp(this, r);
}

// A second call while drawing is ignored and keeps the current colour and clip. A fresh start sets
// everything again, because a painter forgets its state when it ends: colour goes back to opaque
// black and clipping is off.
void JR7QCanvasImp::BeginDrawing()
{
    // A null image (a canvas of no area) cannot carry a painter.
    if (painter.isActive() || image.isNull())
        return;
    painter.begin(&image);
    // All smoothing is off, so lines, text and scaled images keep hard pixel edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
    pen.setColor(QColor(0, 0, 0, 255));
    painter.setPen(pen);
    QBrush brush = painter.brush();
    brush.setStyle(Qt::SolidPattern);
    brush.setColor(QColor(0, 0, 0, 255));
    painter.setBrush(brush);
    QFont font = painter.font();
    font.setPixelSize(jr7q_detail::kFontPixelSize);
    font.setFamily(QStringLiteral("Ferrule font 7 Mono"));
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
}

void JR7QCanvasImp::EndDrawing()
{
    if (painter.isActive())
        painter.end();
}

void JR7QCanvasImp::SetClipRect(const JRect& r)
{
    if (!painter.isActive())
        return;
    painter.setClipping(true);
    // The new clip replaces the earlier one instead of being intersected with it, so clips do not
    // nest.
    painter.setClipRect(jr7q_detail::InclusiveRect(r), Qt::ReplaceClip);
}

void JR7QCanvasImp::ResetClip()
{
    if (painter.isActive())
        painter.setClipping(false);
}

// Sets pen and brush together: the pen colours lines and text, the brush colours fills. Without an
// active painter the colour is lost, so it must be set after BeginDrawing.
void JR7QCanvasImp::SetColor(const JColor& c)
{
    if (!painter.isActive())
        return;
    QPen pen = painter.pen();
    pen.setColor(jr7q_detail::Opaque(c));
    painter.setPen(pen);
    QBrush brush = painter.brush();
    brush.setColor(jr7q_detail::Opaque(c));
    painter.setBrush(brush);
}

// Ignored: lines keep the solid pen of width 1 from BeginDrawing.
void JR7QCanvasImp::SetPenWidth(long) {}

void JR7QCanvasImp::SetPenStyle(long) {}

// The position is kept in the canvas and not in the painter, so it can be set before BeginDrawing
// and survives EndDrawing.
void JR7QCanvasImp::MoveTo(const JPoint& p)
{
    penX = static_cast<int>(p.x);
    penY = static_cast<int>(p.y);
}

void JR7QCanvasImp::LineTo(const JPoint& p)
{
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y);
    if (painter.isActive())
        painter.drawLine(penX, penY, x, y);
    // The position moves on even when nothing was drawn, so a chain of LineTo calls stays
    // connected.
    penX = x;
    penY = y;
}

void JR7QCanvasImp::FrameRect(const JRect&) {}

void JR7QCanvasImp::FillRect(const JRect& r)
{
    if (!painter.isActive())
        return;
    // The brush alone: a stroked rectangle would reach one pixel beyond the right and bottom edges, which lie
    // outside the rectangle.
    painter.setBrush(QBrush(painter.brush().color(), Qt::SolidPattern));
    painter.fillRect(jr7q_detail::InclusiveRect(r), painter.brush());
}

void JR7QCanvasImp::FramePoly(const JPoint*, long) {}

void JR7QCanvasImp::FillPoly(const JPoint*, long) {}

void JR7QCanvasImp::SetFont(long, long) {}

long JR7QCanvasImp::GetFontHeight()
{
    return 0;
}

long JR7QCanvasImp::GetTextWidth(const char*)
{
    return 0;
}

void JR7QCanvasImp::DrawText(const char* text, const JRect& r, long flags)
{
    if (!painter.isActive() || text == nullptr)
        return;
    // The bytes are read as Latin-1, one character each, and drawn in the pen colour of the last
    // SetColor.
    painter.drawText(jr7q_detail::FloatRect(r), QString::fromLatin1(text),
                     QTextOption(Qt::Alignment(KVP_QtAlignment(flags))));
}

// Copies the part of source that starts at p and has the size of r, so nothing is scaled. Alpha in
// the source is blended over what is already there.
void JR7QCanvasImp::CopyFrom(const QPixmap& source, const JRect& r, const JPoint& p)
{
    if (source.isNull() || image.isNull())
        return;
    // A pixmap can carry one active painter at a time, so a running one is used and left open; one
    // opened here is closed again.
    const bool opened = !painter.isActive();
    if (opened)
        painter.begin(&image);
    const QRectF target = jr7q_detail::FloatRect(r);
    painter.drawPixmap(
        target, source,
        QRectF(static_cast<qreal>(p.x), static_cast<qreal>(p.y), target.width(), target.height()));
    if (opened)
        painter.end();
}

void JR7QCanvasImp::DrawCanvasCopy(JCanvasImp* source, const JRect& r, const JPoint& p)
{
    // Only surfaces of this back end meet here: the framework makes every off-screen surface through its
    // parent's CreateOffscreenCanvasImp.
    if (auto* from = dynamic_cast<JR7QCanvasImp*>(source))
        CopyFrom(from->image, r, p);
}

// The key colour is not used: transparency comes from the alpha of the source pixmap itself.
void JR7QCanvasImp::DrawCanvasTransparent(JCanvasImp* source, const JRect& r, const JPoint& p, const JColor&)
{
    DrawCanvasCopy(source, r, p);
}

// The blend factor is not used, so the result equals a plain copy.
void JR7QCanvasImp::DrawCanvasAlphablend(JCanvasImp* source, const JRect& r, const JPoint& p, unsigned char)
{
    DrawCanvasCopy(source, r, p);
}

void JR7QCanvasImp::DrawBitmapCopy(JBitmapImp* source, const JRect& r, const JPoint& p)
{
    if (auto* from = dynamic_cast<JR7QBitmapImp*>(source))
        CopyFrom(from->Pixmap(), r, p);
}

void JR7QCanvasImp::DrawBitmapTransparent(JBitmapImp* source, const JRect& r, const JPoint& p, const JColor&)
{
    DrawBitmapCopy(source, r, p);
}

void JR7QCanvasImp::DrawBitmapAlphablend(JBitmapImp* source, const JRect& r, const JPoint& p, unsigned char)
{
    DrawBitmapCopy(source, r, p);
}

JR7QOnscreenCanvasImp::JR7QOnscreenCanvasImp(const JRect& r) : JR7QCanvasImp(r) {}

JR7QOnscreenCanvasImp::~JR7QOnscreenCanvasImp() = default;

// The parent canvas is not used; the new surface has its own pixmap, sized by r.
JR7QOffscreenCanvasImp::JR7QOffscreenCanvasImp(JCanvasImp*, const JRect& r) : JR7QCanvasImp(r) {}

JR7QOffscreenCanvasImp::~JR7QOffscreenCanvasImp() = default;

JR7QEventImp::JR7QEventImp(QWidget* widget, QElapsedTimer& timeBase, const JPoint& location, long buttons,
                           long modifiers)
    : widget(widget), timeBase(timeBase), location(location), buttons(buttons), modifiers(modifiers)
{
}

JR7QEventImp::~JR7QEventImp() = default;

void JR7QEventImp::GetMouseLocation(JPoint& p)
{
    p = location;
}

long JR7QEventImp::GetMouseButtons()
{
    return buttons;
}

long JR7QEventImp::GetModifiers()
{
    return modifiers;
}

// Milliseconds since the time base was started, or 0 while it has not been started.
unsigned long JR7QEventImp::GetTime()
{
    const qint64 ms = timeBase.isValid() ? timeBase.elapsed() : 0;
    return ms < 0 ? 0ul : static_cast<unsigned long>(ms);
}

unsigned long JR7QEventImp::GetDoubleClickTime()
{
    return jr7q_detail::kDoubleClickMs;
}

void JR7QEventImp::InitCursor() {}

void JR7QEventImp::SetCursor(long) {}

void JR7QEventImp::ShowCursor()
{
    // Removes the widget's own cursor, so the blank one set by HideCursor gives way to the cursor
    // inherited from the parent.
    if (widget != nullptr)
        widget->unsetCursor();
}

void JR7QEventImp::HideCursor()
{
    if (widget != nullptr)
        widget->setCursor(Qt::BlankCursor);
}

void JR7QEventImp::SetCursorPos(const JPoint& p)
{
    // The framework works in widget coordinates while Qt places the cursor on the screen, hence
    // the mapping; GetCursorPos maps the other way.
    if (widget != nullptr)
        QCursor::setPos(widget->mapToGlobal(QPoint(static_cast<int>(p.x), static_cast<int>(p.y))));
}

void JR7QEventImp::GetCursorPos(JPoint& p)
{
    // Without a widget p keeps the value the caller gave it.
    if (widget == nullptr)
        return;
    const QPoint local = widget->mapFromGlobal(QCursor::pos());
    p = JPoint{local.x(), local.y()};
}

long JR7QEventImp::ButtonsFromQt(Qt::MouseButtons b)
{
    long bits = 0;
    if (b & Qt::LeftButton)
        bits |= kKVP_ButtonPrimary;
    if (b & Qt::MiddleButton)
        bits |= kKVP_ButtonMiddle;
    if (b & Qt::RightButton)
        bits |= kKVP_ButtonSecondary;
    return bits;
}

long JR7QEventImp::ModifiersFromQt(Qt::KeyboardModifiers m)
{
    // Qt's Shift, Control, Alt and Meta flags are bits 25 to 28, so the shift brings them to bits
    // 0 to 3. Shift with Alt is 0x0A000000 and gives 5; the mask drops higher flags such as the
    // keypad's.
    return (static_cast<long>(m.toInt()) >> 25) & 15;
}
