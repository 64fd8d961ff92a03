/*
 * Paints light elements that are plain QObjects, not widgets, into a host widget by filtering the
 * host's paint events. A property change marks the cached picture as out of date and asks the host
 * to update the element's rectangle. The first element whose filter sees the resulting paint event
 * handles it for all its siblings in paintElements(): the host paints first, then each picture is
 * rebuilt if needed and drawn on top. The m_painting flag keeps the elements from catching the
 * event again while this runs. The order of the host's children decides which element covers
 * which.
 */
#include "widgets/Express.h"

#include <QCoreApplication>
#include <QList>
#include <QPaintEvent>
#include <QPainter>

#include "ValueWidgetSupport.h"
#include "utilities/FontAdjust.h"
#include "widgets/DoubleBuffer.h"

CExpress::CExpress(QWidget* host) : QObject(host), m_host(host)
{
    if (host)
        host->installEventFilter(this);
}

CExpress::~CExpress() = default;

QSize CExpress::sizeHint() const
{
    return QSize(200, 50);
}

QSize CExpress::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CExpress::lookChanged()
{
    // Only marked: the picture is built once when the element is next painted (or its picture is asked for),
    // however many properties a form or a page sets in between.
    m_bufferOutOfDate = true;
    update();
}

QPixmap CExpress::doubleBuffer()
{
    // A hidden element or one without a host is not rebuilt, so the caller gets the last picture
    // made, which is null if there was none.
    if (m_bufferOutOfDate && m_visible && m_host)
        updateDoubleBuffer();
    return m_buffer;
}

void CExpress::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    lookChanged();
}

void CExpress::setForegroundColor(const QColor& color)
{
    m_textColor = color;
    lookChanged();
}

void CExpress::setBackgroundPixmap(const QPixmap& pixmap)
{
    m_backgroundPixmap = pixmap;
    lookChanged();
}

void CExpress::setText(const QString& text)
{
    m_text = text;
    lookChanged();
}

void CExpress::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    lookChanged();
}

void CExpress::setTrim(bool trim)
{
    m_trim = trim;
    lookChanged();
}

void CExpress::setTrimLabel(const QString& label)
{
    m_trimLabel = label;
    lookChanged();
}

void CExpress::setFont(const QFont& font)
{
    m_font = font;
    m_fontSet = true;
    lookChanged();
}

QFont CExpress::font() const
{
    // Without a font of its own the element follows the host's. m_font then only remembers the
    // host font seen at the last paint, which lets paintElements() notice a change.
    if (m_fontSet || !m_host)
        return m_font;
    return m_host->font();
}

QFont CExpress::shownFont() const
{
    return NS_Utilities::deviceFont(font());
}

void CExpress::setGeometry(const QRect& geometry)
{
    // The host repaints where the element was as well as where it is now.
    if (m_host && geometry != m_geometry)
        m_host->update(m_geometry);
    m_geometry = geometry;
    // The picture has the size of the geometry, so it must be rebuilt after a resize; a plain move
    // rebuilds it as well.
    lookChanged();
}

void CExpress::setVisible(bool visible)
{
    m_visible = visible;
    lookChanged();
}

bool CExpress::isVisible() const
{
    return m_host && m_host->isVisible() && m_visible;
}

void CExpress::update()
{
    if (m_host)
        m_host->update(m_geometry);
}

void CExpress::repaint()
{
    if (m_host)
        m_host->repaint(m_geometry);
}

void CExpress::show()
{
    // Unlike setVisible(), this does not mark the picture, so one that is still current is reused.
    // Changes made while hidden have left their own mark.
    m_visible = true;
    update();
}

void CExpress::hide()
{
    m_visible = false;
    update();
}

void CExpress::setParent(QWidget* host)
{
    QObject::setParent(host);
    if (m_host)
    {
        // The filter has to leave the old host together with the element, and the old area is
        // repainted so that no image of it stays behind. A null host simply detaches the element.
        m_host->removeEventFilter(this);
        m_host->update(m_geometry);
    }
    m_host = host;
    if (host)
    {
        host->installEventFilter(this);
        host->update(m_geometry);
    }
}

void CExpress::raise()
{
    restack(true);
}

void CExpress::lower()
{
    restack(false);
}

void CExpress::restack(bool toTop)
{
    // A copy is needed because setParent(nullptr) below clears m_host, this element's included.
    QWidget* host = m_host;
    if (!host)
        return;
    // The host's child order is the paint order: every element leaves the host and comes back in its former
    // order, this one last or first.
    QList<CExpress*> elements;
    // Collected before anything moves, since setParent() changes the list being walked. With
    // elements A, B, C, raising A gives B, C, A and lowering C gives C, A, B.
    for (QObject* child : host->children())
        if (auto* element = qobject_cast<CExpress*>(child))
            elements.append(element);
    for (CExpress* element : elements)
        element->setParent(nullptr);
    elements.removeOne(this);
    if (toTop)
        elements.append(this);
    else
        elements.prepend(this);
    for (CExpress* element : elements)
        element->setParent(host);
}

void CExpress::updateDoubleBuffer()
{
    if (!m_visible || !m_host)
    {
        // The mark stays set, so the picture is built once the element is visible and has a host.
        m_bufferOutOfDate = true;
        return;
    }
    QPixmap picture(m_geometry.width(), m_geometry.height());
    // An empty geometry gives a null pixmap, which cannot be painted on. It is still stored, and
    // paintElements() skips it.
    if (!picture.isNull())
    {
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        NS_Widgets::initPainterFrom(painter, m_host);
        draw(&painter);
    }
    m_buffer = picture;
    m_bufferOutOfDate = false;
}

void CExpress::draw(QPainter* painter)
{
    // Coordinates start at 0, 0 because the picture is placed at the geometry's corner only when
    // it is drawn into the host.
    const QRect area(0, 0, m_geometry.width(), m_geometry.height());
    if (m_backgroundColor.isValid())
        painter->fillRect(area, m_backgroundColor);
    if (!m_backgroundPixmap.isNull())
        painter->drawPixmap(0, 0, m_backgroundPixmap);
    // An invalid text colour means no text at all, not a default colour.
    if (m_text.isEmpty() || !m_textColor.isValid())
        return;
    painter->setPen(m_textColor);
    const QFont textFont = shownFont();
    painter->setFont(textFont);
    QString shown = m_text;
    if (m_trim)
        shown = NS_Widgets::trimmedToWidth(m_host, textFont, m_text, area.width(), m_trimLabel);
    painter->drawText(area, static_cast<int>(m_alignment), shown);
}

bool CExpress::eventFilter(QObject* watched, QEvent* event)
{
    // The m_painting test lets the event that paintElements() sends again pass through to the
    // host; without it the two would call each other endlessly.
    if (event->type() != QEvent::Paint || m_painting || !m_visible || watched != m_host)
        return false;
    if (!static_cast<QPaintEvent*>(event)->region().intersects(m_geometry))
        return false;
    paintElements(event);
    return true;
}

void CExpress::paintElements(QEvent* event)
{
    QWidget* host = m_host;
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    // Guarded pointers, because the host's own painting may delete an element before its turn
    // comes.
    QList<QPointer<CExpress>> marked;
    for (QObject* child : host->children())
    {
        auto* element = qobject_cast<CExpress*>(child);
        if (element && element->m_visible && !element->m_painting && region.intersects(element->m_geometry))
        {
            element->m_painting = true;
            marked.append(element);
        }
    }
    // The host paints its own content first: the marked elements let the event through this time. sendEvent
    // delivers it synchronously and clears its spontaneous flag.
    QCoreApplication::sendEvent(host, event);

    // Opened only after the host has finished its own painting. The list is in child order, so
    // later children cover earlier ones.
    QPainter painter(host);
    for (const QPointer<CExpress>& element : marked)
    {
        if (!element)
            continue;
        // Nothing tells the element about a new host font, so it is compared at each paint and the
        // picture is rebuilt when it differs.
        if (!element->m_fontSet && element->m_font != host->font())
        {
            element->m_font = host->font();
            element->m_bufferOutOfDate = true;
        }
        if (element->m_bufferOutOfDate)
            element->updateDoubleBuffer();
        if (!element->m_buffer.isNull())
            painter.drawPixmap(element->m_geometry.topLeft(), element->m_buffer);
        element->m_painting = false;
    }
}
