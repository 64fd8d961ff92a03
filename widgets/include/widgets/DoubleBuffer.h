#pragma once

#include <QPixmap>

#include <functional>

#include "widgets/widgets_export.h"

class QPainter;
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

} // namespace NS_Widgets
