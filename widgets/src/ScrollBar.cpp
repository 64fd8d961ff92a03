/*
 * Draws a vertical scroll bar from pictures and works out where its parts lie. updateRect()
 * derives all part rectangles from the style option and the picture heights; placement, hit
 * testing and painting each call it afresh, so what is seen and what is clicked agree. Requests
 * that ownCase() turns down go to QCommonStyle. CScrollBar owns its style object and hands it the
 * pictures when the widget is polished.
 */
#include "widgets/ScrollBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

// CScrollBarStyle
// -------------------------------------------------------------------------------------------------------

CScrollBarStyle::CScrollBarStyle() = default;

CScrollBarStyle::~CScrollBarStyle() = default;

void CScrollBarStyle::setPictures(const QPixmap& up, const QPixmap& down, const QPixmap& handleUpper,
                                  const QPixmap& handleLower, const QPixmap& handleCenter,
                                  const QPixmap& handleGap)
{
    m_up = up;
    m_down = down;
    m_handleUpper = handleUpper;
    m_handleLower = handleLower;
    m_handleCenter = handleCenter;
    m_handleGap = handleGap;
}

bool CScrollBarStyle::ownCase(ComplexControl control, const QStyleOptionComplex* option,
                              const QWidget* widget)
{
    // The cast gives null for an option of another type, so the pointer is tested before the
    // orientation is read.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    return control == CC_ScrollBar && widget && bar && bar->orientation == Qt::Vertical;
}

CScrollBarStyle::Parts CScrollBarStyle::updateRect(const QStyleOptionComplex* option,
                                                   const QWidget* widget) const
{
    Parts parts;
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar || !widget)
        return parts;
    const long long range = static_cast<long long>(bar->maximum) - bar->minimum;
    // With nothing to scroll, all parts stay empty rectangles: nothing is drawn and the arrows
    // take no clicks. It also keeps range and pageStep + range from being zero as divisors below.
    if (range < 1 || bar->pageStep + range < 1)
        return parts;
    const int height = widget->height();
    const int width = widget->width();
    if (!m_up.isNull() && !m_down.isNull())
    {
        // An arrow picture stacks two frames, so an arrow takes half the picture's height. Both
        // pictures are needed; if one is missing, the groove fills the whole widget.
        parts.upArrow = QRect(0, 0, width, m_up.height() / 2);
        parts.downArrow = QRect(0, height - m_down.height() / 2, width, m_down.height() / 2);
        if (m_down.height() / 2 + parts.upArrow.height() < height)
            parts.groove =
                QRect(QPoint(0, parts.upArrow.height()), QPoint(width - 1, height - 1 - m_down.height() / 2));
    }
    else
    {
        parts.groove = QRect(0, 0, width, height);
    }
    const long long grooveLength = parts.groove.isNull() ? 0 : parts.groove.height();
    // The handle takes the page's share of the whole: a groove of 200 with page 10 and range 90
    // gives 200 * 10 / 100 = 20. The pictures' summed height is the lower limit, so that the end
    // and centre pieces fit.
    long long length = grooveLength * bar->pageStep / (bar->pageStep + range);
    length = std::max<long long>(length,
                                 m_handleUpper.height() + m_handleCenter.height() + m_handleLower.height());
    // The handle travels over the groove left free by its own length. With groove 200, length 20
    // and range 90, a value 45 above the minimum gives 45 * 180 / 90 = 90. The product is formed
    // in long long because a wide range would overflow int.
    const long long offset =
        (static_cast<long long>(bar->sliderValue) - bar->minimum) * (grooveLength - length) / range;
    parts.handle = QRect(0, parts.upArrow.height() + static_cast<int>(offset), parts.groove.width(),
                         static_cast<int>(length));
    // The page areas are what the handle leaves of the groove. With the handle at the very top,
    // the bottom edge lies one above the top edge, so the area is empty and contains no point.
    parts.pageAbove = QRect(QPoint(parts.groove.left(), parts.groove.top()),
                            QPoint(parts.groove.right(), parts.handle.top() - 1));
    parts.pageBelow = QRect(QPoint(parts.groove.left(), parts.handle.bottom() + 1),
                            QPoint(parts.groove.right(), parts.groove.bottom()));
    return parts;
}

QRect CScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl subControl, const QWidget* widget) const
{
    if (!ownCase(control, option, widget))
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    const Parts parts = updateRect(option, widget);
    switch (subControl)
    {
    case SC_ScrollBarAddLine:
        return parts.downArrow;
    case SC_ScrollBarSubLine:
        return parts.upArrow;
    case SC_ScrollBarAddPage:
        return parts.pageBelow;
    case SC_ScrollBarSubPage:
        return parts.pageAbove;
    case SC_ScrollBarSlider:
        return parts.handle;
    case SC_ScrollBarGroove:
        return parts.groove;
    default:
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    }
}

QStyle::SubControl CScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                          const QStyleOptionComplex* option,
                                                          const QPoint& position, const QWidget* widget) const
{
    if (!ownCase(control, option, widget))
        return QCommonStyle::hitTestComplexControl(control, option, position, widget);
    const Parts parts = updateRect(option, widget);
    if (parts.upArrow.contains(position))
        return SC_ScrollBarSubLine;
    if (parts.downArrow.contains(position))
        return SC_ScrollBarAddLine;
    if (parts.pageAbove.contains(position))
        return SC_ScrollBarSubPage;
    if (parts.pageBelow.contains(position))
        return SC_ScrollBarAddPage;
    // Anything outside the arrows and page areas counts as the slider, including every point when
    // updateRect() returned empty parts.
    return SC_ScrollBarSlider;
}

int CScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    // Makes a held page click stop repeating once the slider reaches the pointer, instead of
    // running on past it.
    if (hint == SH_Slider_StopMouseOverSlider)
        return 1;
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}

void CScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    // No groove is painted below, so whatever lies behind the widget shows between the arrows and
    // the handle.
    if (!ownCase(control, option, widget))
    {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const Parts parts = updateRect(option, widget);
    // An arrow picture holds two frames: released above, held below.
    const auto drawArrow = [&](const QRect& target, const QPixmap& picture, SubControl held)
    {
        // Without arrow pictures the target is an empty rectangle and nothing is drawn.
        if (!target.isValid())
            return;
        const int half = picture.height() / 2;
        const int top = option->activeSubControls & held ? half : 0;
        painter->drawPixmap(target, picture, QRect(0, top, picture.width(), half));
    };
    drawArrow(parts.upArrow, m_up, SC_ScrollBarSubLine);
    drawArrow(parts.downArrow, m_down, SC_ScrollBarAddLine);
    const QRect& handle = parts.handle;
    if (!handle.isValid())
        return;
    const int upper = m_handleUpper.height();
    const int lower = m_handleLower.height();
    const int centre = m_handleCenter.height();
    // middle is the stretch between the two end pieces, and the centre picture sits in its middle.
    // A handle of 60 with ends of 5 and a centre of 10 has middle 50, so the centre starts 25
    // below the handle's top with a gap of 20 on either side.
    const int middle = handle.height() - upper - lower;
    const int centreTop = handle.top() + upper + (middle - centre) / 2;
    if (!m_handleUpper.isNull())
        painter->drawPixmap(QRect(handle.left(), handle.top(), handle.width(), upper), m_handleUpper);
    if (!m_handleLower.isNull())
        painter->drawPixmap(QRect(handle.left(), handle.top() + upper + middle, handle.width(), lower),
                            m_handleLower);
    if (!m_handleCenter.isNull())
        painter->drawPixmap(QRect(handle.left(), centreTop, handle.width(), centre), m_handleCenter);
    if (middle <= 0 || m_handleGap.isNull())
        return;
    // Without a centre picture one gap piece is stretched over the whole middle; otherwise the gap
    // is drawn in two pieces around the centre.
    if (m_handleCenter.isNull())
    {
        painter->drawPixmap(QRect(handle.left(), handle.top() + upper, handle.width(), middle), m_handleGap);
        return;
    }
    const int aboveCentre = centreTop - (handle.top() + upper);
    if (aboveCentre > 0)
        painter->drawPixmap(QRect(handle.left(), handle.top() + upper, handle.width(), aboveCentre),
                            m_handleGap);
    const int belowCentre = handle.top() + upper + middle - (centreTop + centre);
    if (belowCentre >= 1)
        painter->drawPixmap(QRect(handle.left(), centreTop + centre, handle.width(), belowCentre),
                            m_handleGap);
}

// CScrollBar
// -------------------------------------------------------------------------------------------------------

CScrollBar::CScrollBar(QWidget* parent) : QScrollBar(parent), m_style(new CScrollBarStyle)
{
    setOrientation(Qt::Vertical);
    // The style leaves the groove unpainted, so the widget must not claim to cover its whole area;
    // Qt then paints the background behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setStyle(m_style);
}

CScrollBar::~CScrollBar()
{
    // The widget keeps only a guarded pointer to its style.
    delete m_style;
}

bool CScrollBar::event(QEvent* event)
{
    // The pictures are handed over before the base class handles the event, so the style already
    // has them for whatever polishing triggers.
    if (event->type() == QEvent::Polish)
        m_style->setPictures(m_scrollUp, m_scrollDown, m_handleUpper, m_handleLower, m_handleCenter,
                             m_handleGap);
    return QScrollBar::event(event);
}
