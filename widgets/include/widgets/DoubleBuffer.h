#pragma once

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include <functional>

#include "widgets/widgets_export.h"

class QWidget;

// The double buffer every widget of this library paints through: each widget keeps an off-screen picture of
// its own look, rebuilt only when it is marked out of date, and draws that picture on every paint event. The
// widgets declare the buffer members themselves (doubleBufferPixmap, doubleBufferUpdate,
// setDoubleBufferUpdate, repaintScreenPrimitive, polish, flushErasePixmap); these helpers are what they
// share. GUI thread only.
namespace NS_Widgets
{

// Gives the painter the widget's pen (its foreground colour), brush (its window brush) and font, and turns
// text antialiasing off, as every look of the skinned widgets is painted.
WIDGETS_EXPORT void initPainterFrom(QPainter& painter, const QWidget* widget);

// A new picture of the widget's size, transparent black, with paint run on a painter prepared by
// initPainterFrom. A widget of no size gives a null picture and paint is not run.
WIDGETS_EXPORT QPixmap renderLook(const QWidget* widget, const std::function<void(QPainter&)>& paint);

// flushErasePixmap of a widget: when its buffer is out of date (and, without force, the widget is not
// hidden), renders its look with repaintScreenPrimitive into a new buffer and marks the buffer up to date.
template <class Widget> void flushBuffer(Widget& widget, bool force, QPixmap& buffer)
{
    if ((!force && widget.isHidden()) || !widget.doubleBufferUpdate())
        return;
    buffer = renderLook(&widget, [&widget](QPainter& painter) { widget.repaintScreenPrimitive(painter); });
    widget.setDoubleBufferUpdate(false);
}

// The double-buffer steps of a widget's event handler. Paint: brings the buffer up to date and draws it;
// Show: brings it up to date; the caller then hands either to its Qt base class (whose paint handler draws
// over the buffer, or nothing). Polish: marks the buffer out of date and runs the widget's polish(); answers
// true, and the caller returns without handing the event on, so the Qt base classes and the style never see
// it. Other events: false.
template <class Widget> bool bufferEvent(Widget& widget, QEvent* event)
{
    switch (event->type())
    {
    case QEvent::Paint:
    {
        widget.flushErasePixmap(true);
        QPainter painter(&widget);
        painter.drawPixmap(0, 0, widget.doubleBufferPixmap());
        return false;
    }
    case QEvent::Show:
        widget.flushErasePixmap(true);
        return false;
    case QEvent::Polish:
        widget.setDoubleBufferUpdate(true);
        widget.polish();
        return true;
    default:
        return false;
    }
}

} // namespace NS_Widgets
