#pragma once

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include <functional>

#include "widgets/widgets_export.h"

class QWidget;

// The double buffer every widget of this library paints through: each widget keeps an off-screen picture of
// its own look, rebuilt only when it is marked out of date, and draws that picture on every paint event. A
// widget derives from TDoubleBuffered over its Qt base class and draws its look in repaintScreenPrimitive;
// the helpers below are what the mix-in runs. GUI thread only.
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

// The double-buffer members of a widget over the Qt class QtBase (QWidget or one derived from it, with its
// constructors): the buffer, its out-of-date mark and the event handler that paints through them. A widget
// overrides repaintScreenPrimitive (its look), and polish (run on the polish event) where it prepares
// anything; updateErasePixmap marks the buffer out of date unless overridden. The Qt base's paint handler
// still runs after the buffer is drawn: a widget whose base draws anything overrides paintEvent with an empty
// one.
template <class QtBase> class TDoubleBuffered : public QtBase
{
public:
    using QtBase::QtBase;

    virtual void polish() {}
    virtual QPixmap doubleBufferPixmap() const { return m_buffer; }
    virtual bool doubleBufferUpdate() const { return m_bufferOutOfDate; }
    virtual void setDoubleBufferUpdate(bool outOfDate) { m_bufferOutOfDate = outOfDate; }
    // Draws the widget's look from its top left.
    virtual void repaintScreenPrimitive(QPainter& painter) = 0;
    virtual void flushErasePixmap(bool force) { flushBuffer(*this, force, m_buffer); }
    virtual void updateErasePixmap() { setDoubleBufferUpdate(true); }

protected:
    bool event(QEvent* event) override
    {
        if (bufferEvent(*this, event))
            return true;
        return QtBase::event(event);
    }

    QPixmap m_buffer;

private:
    bool m_bufferOutOfDate = false;
};

} // namespace NS_Widgets
