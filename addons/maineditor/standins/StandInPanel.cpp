/*
 * Keeps the recorded calls, the memory API pointer and the compare tint that the derived panels
 * share, and paints the labelled frame. A panel gets its colour from compareTintOf and hands it to
 * setCompareTint, which schedules the repaint that shows it.
 */
#include "standins/StandInPanel.h"

#include <QPainter>

#include "maineditor/CompareColors.h"
#include "maineditor/MainEditorIEditorExtensions.h"

QColor compareTintOf(const MainEditorIEditorExtensions* window, bool on)
{
    if (!on || !window)
        return QColor();
    const int kind = window->currentCompareKind();
    // Kind 0 is the multi compare and 1 the voice compare; any other kind gives an invalid colour,
    // the same as no tint.
    return kind == 0 ? MultiCompareColor : kind == 1 ? VoiceCompareColor : QColor();
}

CStandInPanel::CStandInPanel(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label,
                             QSize size)
    : QFrame(parent), m_window(window), m_label(label)
{
    setObjectName(label);
    resize(size);
}

CStandInPanel::~CStandInPanel() = default;

void CStandInPanel::initialize(R7QIMemAPI* memApi)
{
    m_memAPI = memApi;
    record(QStringLiteral("initialize"));
}

void CStandInPanel::setCompareTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

void CStandInPanel::record(const QString& call)
{
    m_calls.append(call);
}

void CStandInPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(38, 38, 38));
    painter.setPen(QColor(140, 140, 140));
    // drawRect with a one-pixel pen reaches one pixel past the given size, so a 203 x 540 panel
    // draws 202 x 539; otherwise the right and bottom edges would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop, m_label);
    // Painted last, so it covers border and label too.
    if (m_tint.isValid())
        painter.fillRect(rect(), m_tint);
}
