/*
 * Draws a row or column of on/off buttons from the cells of one image and ties each, by index, to
 * a notifier made from a semicolon-separated address list. m_states is the shared working copy:
 * the mouse and the setters change it, setValue() writes it to the parameters, and valueChange()
 * reads it back when a notifier reports a change. setNamedAddress() makes the notifiers and
 * setButtonInterval() the rectangles and states, the latter from an image, cell count, button
 * count and start point that must be set before. Drawing goes through redraw() into the double
 * buffer.
 */
#include "widgets/PluralButtons.h"

#include <QDataStream>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/DoubleBuffer.h"

namespace plural_buttons
{

// Every mouse position is taken 1 pixel left and 3 pixels up of where the event says.
QPoint corrected(const QMouseEvent& event)
{
    return event.position().toPoint() - QPoint(1, 3);
}

bool ready(const CSimpleNotifier* notifier)
{
    return notifier && notifier->memAPIReady();
}

} // namespace plural_buttons

CPluralButtons::CPluralButtons(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setMouseTracking(true);
}

CPluralButtons::~CPluralButtons()
{
    m_companions.set(this, QString());
    for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
        delete notifier.data();
}

// Binding
// ----------------------------------------------------------------------------------------------------

bool CPluralButtons::bound() const
{
    return m_memAPI && isConnected();
}

int CPluralButtons::pairedCount() const
{
    // Addresses and buttons are set up apart and may differ in number: 3 addresses for 8 buttons
    // pair the first 3, and the loops over both lists stop there.
    return static_cast<int>(std::min<qsizetype>(m_notifiers.size(), m_states.size()));
}

QList<CSimpleNotifier*> CPluralButtons::buttonNotifiers() const
{
    QList<CSimpleNotifier*> notifiers;
    for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
        notifiers.append(notifier.data());
    return notifiers;
}

void CPluralButtons::setNamedAddress(const QString& text)
{
    m_addressList = text;
    // The earlier notifiers stay children of the widget, unbound from now on.
    m_notifiers.clear();
    // Empty parts are kept to hold the positions: in "a;;c" the third address still belongs to the
    // third button.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& part : parts)
    {
        auto* notifier = new CSimpleNotifier(this, nullptr);
        connect(notifier, SIGNAL(valueChanged(int)), this, SLOT(valueChange()));
        notifier->setNamedAddress(part);
        notifier->setAlwaysUpdate(true);
        m_notifiers.append(notifier);
    }
    TMemProxy::setNamedAddress(parts.value(0));
}

void CPluralButtons::setUndoNamedAddressList(const QString& list)
{
    m_companions.set(this, list);
}

int CPluralButtons::connectMemAPI()
{
    if (!memAPIReady() || !bound())
        return IMemAPI::kSuccess;
    for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
        if (plural_buttons::ready(notifier))
            m_memAPI->MAPI_registerObserver(this, notifier->observerId(), nullptr);
    return IMemAPI::kSuccess;
}

int CPluralButtons::disconnectMemAPI()
{
    if (memAPIReady() && bound())
    {
        for (const QPointer<CSimpleNotifier>& notifier : m_notifiers)
            if (plural_buttons::ready(notifier))
                m_memAPI->MAPI_unregisterObserver(this, notifier->observerId());
    }
    // Comes last, because bound() asks isConnected() and the loop above would be skipped
    // otherwise.
    setConnected(false);
    return IMemAPI::kSuccess;
}

QList<IMemAPI::TSingleAddress*> CPluralButtons::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return addresses;
    // During a drag the button set last counts, even if the pointer has strayed off it; otherwise
    // the one under the last hover point.
    int button = -1;
    if (m_dragging)
        button = m_lastTouched;
    else
        button = buttonAt(m_infoPoint);
    if (button >= 0 && button < m_buttonCount && button < pairedCount() && m_notifiers.at(button))
        addresses.append(m_notifiers.at(button).data());
    return addresses;
}

int CPluralButtons::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    // Refreshes arrive through the notifiers; paste and both resets change nothing here.
    if (!memAPIReady() || !m_memAPI || !isConnected() || !NS_Utilities::mainThreadRunning() ||
        operation != kProxyCopy || !rawData)
        return IMemAPI::kSuccess;
    // A copy passes the address of a QDataStream as raw data. Records go out in button order, then
    // those of the companions; a notifier that is not ready leaves none.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    const int paired = pairedCount();
    for (int i = 0; i < paired; ++i)
    {
        CSimpleNotifier* notifier = m_notifiers.at(i);
        if (!plural_buttons::ready(notifier))
            continue;
        TParamInfoWriter(
            *notifier,
            m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false, nullptr),
            stream, -1);
    }
    m_companions.writeRecords(*stream);
    return IMemAPI::kSuccess;
}

void CPluralButtons::valueChange()
{
    // While setValue() writes, the silence count is above 0 and the states are not read back;
    // onOffChanged is still emitted.
    if (m_memAPI && silence() == 0 && isConnected())
    {
        const int paired = pairedCount();
        for (int i = 0; i < paired; ++i)
        {
            CSimpleNotifier* notifier = m_notifiers.at(i);
            m_states[i] = plural_buttons::ready(notifier) &&
                          m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel,
                                                     false, nullptr) != 0;
        }
        redraw();
    }
    emit onOffChanged();
}

void CPluralButtons::setValue()
{
    if (!bound())
        return;
    // A write can make a notifier report at once. Without the silence valueChange() would then
    // read all parameters and overwrite the states of buttons not yet written.
    ++silenceCounter();
    const int paired = pairedCount();
    for (int i = 0; i < paired; ++i)
    {
        CSimpleNotifier* notifier = m_notifiers.at(i);
        if (!plural_buttons::ready(notifier))
            continue;
        NS_Widgets::writeValue(*m_memAPI, *notifier, m_states.at(i) ? 1 : 0);
    }
    --silenceCounter();
}

// Layout and states
// ---------------------------------------------------------------------------------------------------

void CPluralButtons::setButtonInterval(int interval)
{
    m_interval = interval;
    const int cellHeight = m_subImages > 0 ? m_image.height() / m_subImages : 0;
    const int width = m_image.width();
    for (int i = 0; i < m_buttonCount; ++i)
    {
        // The interval is a gap after each cell in a column but the distance between left edges in
        // a row. With a start of (4, 2), cells 10 high and an interval of 20, the tops are 2, 32,
        // 62 and the left edges 4, 24, 44.
        const QPoint topLeft = m_vertical ? QPoint(m_start.x(), m_start.y() + i * (cellHeight + interval))
                                          : QPoint(m_start.x() + i * interval, m_start.y());
        m_rects.append(QRect(topLeft, QSize(width, cellHeight)));
        m_states.append(false);
    }
    if (!m_image.isNull() && m_subImages > 0)
    {
        m_offCell = 0;
        // The off picture is the first cell. The on picture is the last of an odd number and the
        // first of the second half of an even one: 3 cells give 2, 4 give 2, 2 give 1.
        m_onCell = m_subImages % 2 != 0 ? m_subImages - 1 : m_subImages / 2;
    }
}

int CPluralButtons::imageIndex(int button) const
{
    if (m_image.isNull() || m_subImages < 1 || button < 0 || button >= m_states.size())
        return -1;
    return m_states.at(button) ? m_onCell : m_offCell;
}

void CPluralButtons::setBoolArrayValue(int button, bool on)
{
    if (button < 0 || button >= m_states.size() || m_states.at(button) == on)
        return;
    m_states[button] = on;
    // With no connection each changed button emits onOffChanged through valueChange(). When
    // connected only the state changes, and the caller has to follow with setValue().
    if (!isConnected())
        valueChange();
}

void CPluralButtons::setOn(bool on, int button)
{
    if (button < 0 || button >= m_states.size())
        return;
    setBoolArrayValue(button, on);
    if (isConnected())
        setValue();
    else
        redraw();
}

void CPluralButtons::setAllButtonOn(bool on)
{
    for (int i = 0; i < m_states.size(); ++i)
        setBoolArrayValue(i, on);
    if (isConnected())
        setValue();
    else
        redraw();
}

void CPluralButtons::setOnOffFlag(int button)
{
    if (button < 0 || button >= m_states.size())
        return;
    setBoolArrayValue(button, m_dragValue);
    m_lastTouched = button;
    // A fast drag jumps over buttons: they take the drag value too.
    if (std::abs(button - m_lastReached) > 1)
    {
        // Both ends are left out, in either direction: from 1 to 5 or from 5 to 1 the buttons 2, 3
        // and 4 are filled.
        const int from = std::min(button, m_lastReached) + 1;
        const int to = std::max(button, m_lastReached);
        for (int i = std::max(from, 0); i < to && i < m_states.size(); ++i)
            setBoolArrayValue(i, m_dragValue);
    }
    m_lastReached = button;
}

int CPluralButtons::buttonAt(const QPoint& pos) const
{
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects.at(i).contains(pos))
            return i;
    return -1;
}

void CPluralButtons::infoState(const QPoint& pos)
{
    if (buttonAt(pos) >= 0)
    {
        // Stored first, since getAddressList() finds the button from this point.
        m_infoPoint = pos;
        showInformation();
    }
    else
    {
        hideInformation();
    }
}

// Double buffer
// ----------------------------------------------------------------------------------------------------

void CPluralButtons::polish()
{
    if (!bound())
    {
        updateErasePixmap();
        return;
    }
    const int paired = pairedCount();
    for (int i = 0; i < paired; ++i)
    {
        CSimpleNotifier* notifier = m_notifiers.at(i);
        m_states[i] = plural_buttons::ready(notifier) &&
                      m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false,
                                                 nullptr) != 0;
    }
}

void CPluralButtons::repaintScreenPrimitive(QPainter& painter)
{
    if (m_image.isNull() || m_subImages < 1)
        return;
    // Fewer pixel rows than cells make this 0, and nothing is drawn.
    const int cellHeight = m_image.height() / m_subImages;
    if (cellHeight < 1)
        return;
    for (int i = 0; i < m_rects.size(); ++i)
    {
        const int cell = imageIndex(i);
        painter.drawPixmap(m_rects.at(i).topLeft(), m_image,
                           QRect(0, cell * cellHeight, m_image.width(), cellHeight));
    }
}

void CPluralButtons::redraw()
{
    updateErasePixmap();
    update();
}

void CPluralButtons::paintEvent(QPaintEvent*) {}

// Mouse
// --------------------------------------------------------------------------------------------------------

void CPluralButtons::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = plural_buttons::corrected(*event);
    const int button = buttonAt(p);
    if (button < 0)
    {
        setValue();
        redraw();
        return;
    }
    if (m_pressPoint == QPoint(-1, -1))
    {
        m_pressPoint = p;
        m_lastReached = button;
    }
    setBoolArrayValue(button, !m_states.at(button));
    // The pressed button's new state is what a drag gives to the others, so a drag sets buttons
    // and does not toggle them.
    m_dragValue = m_states.at(button);
    m_lastTouched = button;
    setValue();
    redraw();
}

void CPluralButtons::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = plural_buttons::corrected(*event);
    if (m_pressPoint == QPoint(-1, -1))
    {
        m_dragging = false;
        infoState(p);
        return;
    }
    m_dragging = true;
    // Only the coordinate along the row counts, so a drag goes on when the pointer slips off
    // sideways. Of two or more buttons, the first also takes all before it and the last all after
    // it.
    const int d = m_vertical ? p.y() : p.x();
    const int count = static_cast<int>(m_rects.size());
    for (int i = 0; i < count; ++i)
    {
        const QRect& r = m_rects.at(i);
        const int start = m_vertical ? r.top() : r.left();
        const int end = m_vertical ? r.bottom() : r.right();
        bool reached = false;
        if (i == 0)
            reached = d <= end + 1;
        else if (i == count - 1)
            reached = d >= start;
        else
            reached = start <= d && d <= end + 1;
        // The pixel just past a button counts for it too: with buttons at 0 to 9 and 10 to 19, 10
        // reaches both, and the later one ends as last touched.
        if (reached)
            setOnOffFlag(i);
    }
    showInformation();
    setValue();
    redraw();
}

void CPluralButtons::mouseReleaseEvent(QMouseEvent* event)
{
    // Press and moves have written the states already, so the release only ends the drag;
    // m_dragging is cleared before infoState() so that lookups go by position again.
    m_pressPoint = QPoint(-1, -1);
    m_lastReached = -1;
    m_dragging = false;
    infoState(plural_buttons::corrected(*event));
}

void CPluralButtons::leaveEvent(QEvent* event)
{
    hideInformation();
    QWidget::leaveEvent(event);
}
