/*
 * Shows one value of a range as text and lets the user change it through a list window or a spin
 * button part. That part is shared: popupOpen() moves it into the list window and popupClose()
 * brings it home. With a ready address, valueChange() writes the user's changes to the parameter
 * and process() brings values back to field, list and text. Without one, the text comes from the
 * labels, and field and spin part set each other. Opening also saves the bound values that
 * selectCancel() writes back.
 */
#include "widgets/ValuePopup.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ChooserSupport.h"
#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/ValuePopupList.h"
#include "widgets/WidgetSeams.h"

namespace value_popup
{

// Delay before the spin part takes the focus back after its move into the list window.
constexpr int kKeepFocusMs = 100;

using NS_Widgets::Choosers::boundAndReady;

} // namespace value_popup

// CVPopupPrivateSpin
// -----------------------------------------------------------------------------------------

CVPopupPrivateSpin::CVPopupPrivateSpin(CVPopup* field) : CSpinButton(field), m_field(field)
{
    setInvertedControls(false);
    m_keepFocusTimer = NS_Widgets::timerSource().create(this);
    connect(m_keepFocusTimer, &NS_Widgets::CWidgetTimer::timeout, this,
            &CVPopupPrivateSpin::keepFocusTimeout);
}

CVPopupPrivateSpin::~CVPopupPrivateSpin() = default;

// Gives the window only while the spin part lies in it, and null while it is at home in the field,
// so callers can act on an open list without a further test.
CVPopupPrivatePopup* CVPopupPrivateSpin::listWindow() const
{
    CVPopupPrivatePopup* window = m_field ? m_field->listWindow() : nullptr;
    return window && parentWidget() == window ? window : nullptr;
}

void CVPopupPrivateSpin::stepBy(int n)
{
    // The direction is set before the step, so the window already knows it when the new value
    // arrives. Zero counts as backward.
    if (CVPopupPrivatePopup* window = listWindow())
        window->setStepDirection(n >= 1 ? CVPopupPrivatePopup::kForward : CVPopupPrivatePopup::kBackward);
    CSpinButton::stepBy(n);
}

void CVPopupPrivateSpin::keepFocus()
{
    // Has to run before the spin part is given a new parent, since that move costs it the focus
    // and hasFocus() would then be false.
    m_keepFocus = hasFocus();
    if (m_keepFocus && m_keepFocusTimer)
        m_keepFocusTimer->start(value_popup::kKeepFocusMs);
}

void CVPopupPrivateSpin::keepFocusTimeout()
{
    // Stopped by hand, so that one keepFocus() call fetches the focus back once at most.
    if (m_keepFocusTimer)
        m_keepFocusTimer->stop();
    if (m_keepFocus)
    {
        setFocus(Qt::OtherFocusReason);
        m_keepFocus = false;
    }
}

int CVPopupPrivateSpin::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra)
{
    // The field answers copy requests, because its record is followed by those of its companions,
    // which the spin part does not know.
    if (operation == kProxyCopy && m_field)
        return m_field->process(rawData, operation, extra);
    return CSpinButton::process(rawData, operation, extra);
}

void CVPopupPrivateSpin::valueChange(int newValue)
{
    CSpinButton::valueChange(newValue);
    // An unbound field is set directly, and its valueChange() sets this spin part again. The
    // circle ends there, as an equal value changes nothing. A bound field takes its value from the
    // parameter in process().
    if (m_field && !value_popup::boundAndReady(*m_field))
        m_field->setValue(newValue);
}

void CVPopupPrivateSpin::keyPressEvent(QKeyEvent* event)
{
    if (m_field)
    {
        switch (event->key())
        {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter confirms the current value whether or not the list is open, and the key still
            // reaches the base class below.
            emit m_field->selected(m_field->value());
            break;
        case Qt::Key_Escape:
            // Only an open list is cancelled: the values saved at an earlier opening are stale once it
            // closed.
            if (m_field->isOpen())
            {
                // Closing does not touch the saved values, so selectCancel() can still write them
                // back afterwards.
                m_field->popupClose();
                m_field->selectCancel();
            }
            break;
        default:
            break;
        }
    }
    CSpinButton::keyPressEvent(event);
}

void CVPopupPrivateSpin::keyReleaseEvent(QKeyEvent* event)
{
    CSpinButton::keyReleaseEvent(event);
}

void CVPopupPrivateSpin::wheelEvent(QWheelEvent* event)
{
    // CVPopup::wheelEvent() passes its events on in field coordinates, so the field's rectangle is
    // the one to test against.
    if (!m_field || !QRect(QPoint(0, 0), m_field->size()).contains(event->position().toPoint()))
    {
        event->ignore();
        return;
    }
    // Placed at (1, 3), so that the spin button's hit test always passes.
    QWheelEvent placed(QPointF(1, 3), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                       event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                       event->source());
    CSpinButton::wheelEvent(&placed);
    // The base class saw only the copy, so its answer is carried over to the event Qt is waiting
    // for.
    event->setAccepted(placed.isAccepted());
}

void CVPopupPrivateSpin::focusOutEvent(QFocusEvent* event)
{
    // While the focus is to be fetched back, its loss is only passing, and the base class is not
    // told.
    if (m_keepFocus)
        return;
    CSpinButton::focusOutEvent(event);
}

void CVPopupPrivateSpin::enterEvent(QEnterEvent* event)
{
    // When the pointer moves from a row onto the spin part inside the window, the row under it
    // gives up its highlight.
    if (CVPopupPrivatePopup* window = listWindow())
    {
        if (window->hover() >= 0)
            window->focusRemove();
    }
    QAbstractSlider::enterEvent(event);
}

void CVPopupPrivateSpin::leaveEvent(QEvent* event)
{
    QAbstractSlider::leaveEvent(event);
}

// CVPopup ------------------------------------------------------------------------------------------------

CVPopup::CVPopup(QWidget* parent) : TDoubleBuffered(parent)
{
    m_spin = new CVPopupPrivateSpin(this);
    m_spin->setProperty("nImageCategories", 2);
    // Until polish places it, the spin part covers nothing.
    m_spin->setGeometry(QRect());
    // This is the integer signal of QAbstractSlider. The field's own valueChanged carries the item
    // text and is emitted by process().
    connect(this, &QAbstractSlider::valueChanged, this, &CVPopup::valueChange);
}

CVPopup::~CVPopup()
{
    // The list window goes while the field is whole, and the spin part lying in it goes with it. Bringing the
    // spin part home first would move it, with its focus, into the window above the field, which may itself
    // be halfway through its destruction (a panel deleting its children).
    if (m_window)
    {
        // With this flag set, a popupClose() call made while the window is being destroyed returns
        // at once and does not move the spin part.
        m_closing = true;
        m_open = false;
        m_window->stopScroll();
        delete m_window.data();
    }
}

// Binding
// ----------------------------------------------------------------------------------------------------

int CVPopup::connectMemAPI()
{
    // The field is connected first, because the spin part is given the same address only once the
    // field is bound and ready.
    NS_Widgets::connectProxy(*this);
    if (m_spin && value_popup::boundAndReady(*this))
        NS_Widgets::Choosers::assignServer(*m_spin, m_spin, m_memAPI, channel + first, *this,
                                           parsedAddress());
    return IMemAPI::kSuccess;
}

void CVPopup::setUndoNamedAddressList(const QString& list)
{
    // The companions named here are copied together with the field, saved when the list opens and
    // restored on cancel.
    m_companions.set(this, list);
}

int CVPopup::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Widgets may be touched only in the GUI thread, so here the update is posted as an event
    // instead of being carried out.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    // The range has to be current before the value is used: setValue() clamps to it, and list rows
    // are counted from minimum().
    const int current = NS_Widgets::Choosers::takeRangeAndValue(*this, *this);
    if (operation == kProxyCopy)
    {
        if (rawData)
        {
            auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
            TParamInfoWriter(*this, current, stream, -1);
            m_companions.writeRecords(*stream);
        }
        return IMemAPI::kSuccess;
    }
    const int shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
    // Rows start at 0: with a minimum of 3, the value 5 selects row 2.
    if (m_window)
        m_window->select(shown - minimum());
    {
        // valueChange() writes to the parameter only at silence 0, so the helper keeps a value
        // that was just read from being treated as user input. The block ends its life before the
        // signals go out.
        const TMemSilentHelper silent(silenceCounter(), operation);
        if (shown != value())
            setValue(shown);
    }
    QString category;
    QString item;
    // The text is taken from value(), which setValue() may have clamped. A text without a
    // separator leaves the category empty, and categoryChanged then reports an empty one.
    splitCategory(valueText(value()), category, item);
    setText(item);
    if (!m_categorySplit.isEmpty())
        emit categoryChanged(category);
    emit valueChanged(item);
    return IMemAPI::kSuccess;
}

void CVPopup::valueChange(int newValue)
{
    if (value_popup::boundAndReady(*this))
    {
        // Two filters stop needless writes: updates made under silence, and values the parameter
        // already has.
        if (silence() == 0 && newValue != m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr))
            NS_Widgets::writeValue(*this, newValue);
    }
    else
    {
        // The row is remembered even when no label exists for it yet; setLabels() can then show it
        // as soon as labels arrive.
        m_currentLabel = newValue - minimum();
        if (m_currentLabel >= 0 && m_currentLabel < m_labelList.size())
        {
            QString category;
            QString item;
            splitCategory(m_labelList.at(m_currentLabel), category, item);
            setText(item);
            if (m_window)
                m_window->select(m_currentLabel);
        }
    }
    // A spin part with its own ready binding is left to follow the parameter by itself.
    if (m_spin && !value_popup::boundAndReady(*m_spin))
        m_spin->setValue(newValue);
}

// Labels and texts
// -------------------------------------------------------------------------------------------------------

void CVPopup::setLabels(const QString& text)
{
    m_labels = text;
    // Empty parts are kept so that positions still match values: "A;;C" gives three labels, the
    // second one blank. Empty input needs its own case, as split() would return one empty label.
    m_labelList = text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (value_popup::boundAndReady(*this))
    {
        // A bound field keeps the parameter's range; only its text has to be worked out again.
        process(nullptr, kProxyChanged, 0);
        return;
    }
    // Three labels give the range 0 to 2; no labels give 0 to 0.
    const int last = m_labelList.isEmpty() ? 0 : static_cast<int>(m_labelList.size()) - 1;
    setRange(0, last);
    if (m_spin)
        m_spin->setRange(0, last);
    // The spin part's value wins. Setting it runs valueChange(), which also sets the text; with
    // equal values no signal would come, so the text is renewed directly in the other branch.
    if (m_spin && value() != m_spin->value())
    {
        setValue(m_spin->value());
    }
    else if (m_currentLabel >= 0 && m_currentLabel < m_labelList.size())
    {
        QString category;
        QString item;
        splitCategory(m_labelList.at(m_currentLabel), category, item);
        setText(item);
    }
}

// Only the first separator divides: with "/" as separator, "A/B/C" gives category "A" and item
// "B/C". Without one the whole text is the item and category is left untouched, so callers pass in
// an empty string.
void CVPopup::splitCategory(const QString& text, QString& category, QString& item) const
{
    if (!m_categorySplit.isEmpty())
    {
        const QStringList parts = text.split(m_categorySplit, Qt::KeepEmptyParts);
        if (parts.size() >= 2)
        {
            category = parts.first();
            item = parts.mid(1).join(m_categorySplit);
            return;
        }
    }
    item = text;
}

void CVPopup::setText(const QString& item)
{
    // The text starts m_textOffset.x() inside the rectangle, so a width of 80 with an offset of 4
    // leaves 76 pixels for trimming.
    if (m_trim && m_selectRect.isValid())
        m_shownText = NS_Utilities::trimText(this, font(), item, m_selectRect.width() - m_textOffset.x(),
                                             m_trimLabel, m_trimAlignment);
    else
        m_shownText = item;
    redraw();
}

QString CVPopup::valueText(int shown) const
{
    // Computed in long long, as the span of a full int range does not fit an int. Labels are used
    // only when there is exactly one per value: for the range 1 to 4 with four labels, value 3
    // gives index 2.
    const long long span = static_cast<long long>(maximum()) - minimum() + 1;
    const long long index = static_cast<long long>(shown) - minimum();
    if (span == m_labelList.size() && index >= 0 && index < m_labelList.size())
        return m_labelList.at(static_cast<int>(index));
    return NS_Widgets::Choosers::displayText(*this, m_tableId, shown);
}

void CVPopup::popupSelected()
{
    emit selected(value());
}

void CVPopup::popupSelected(int index)
{
    // Turns a row into a value: row 2 with a minimum of 3 is 5. The signal reads value() again
    // because setValue() may clamp, and it is sent even when the same row is chosen anew.
    setValue(minimum() + index);
    emit selected(value());
}

CVPopupPrivatePopup* CVPopup::listWindow() const
{
    return m_window;
}

void CVPopup::setUpward()
{
    if (m_window)
        m_window->setStepDirection(CVPopupPrivatePopup::kForward);
}

void CVPopup::setDownward()
{
    if (m_window)
        m_window->setStepDirection(CVPopupPrivatePopup::kBackward);
}

// Opening and closing
// -----------------------------------------------------------------------------------------------------

bool CVPopup::listVisible() const
{
    return m_window && m_window->isVisible();
}

void CVPopup::popupOpen(bool openFromSpin, bool containsSelectRect)
{
    // The window is created at the first opening and reused after that.
    if (!m_window)
        m_window = new CVPopupPrivatePopup(this);

    QStringList items = m_labelList;
    const bool bound = value_popup::boundAndReady(*this);
    // When labels and range disagree, the rows are built from the display text of each value, so
    // row 0 still stands for minimum(). The long long counter lets the loop end even if maximum()
    // is the largest int.
    if (bound && static_cast<long long>(maximum()) - minimum() + 1 != m_labelList.size())
    {
        items.clear();
        for (long long shown = minimum(); shown <= maximum(); ++shown)
            items.append(NS_Widgets::Choosers::displayText(*this, m_tableId, static_cast<int>(shown)));
    }

    m_open = true;
    // The nearest font set explicitly, on the field or a widget above it.
    QFont listFont = font();
    for (QWidget* above = parentWidget(); above && listFont.resolveMask() == 0; above = above->parentWidget())
        listFont = above->font();
    // The list is a window of its own, which no adjustment of the field's window reaches.
    m_window->setFont(NS_Utilities::deviceFont(listFont));

    m_window->initialize(items, value() - minimum(), m_spin, openFromSpin, containsSelectRect);
    m_window->setWindowOpacity(m_popupOpacity);

    if (m_spin)
    {
        // The order matters: the focus is noted first, then the part is moved. setParent() hides a
        // widget, hence the show() at the end.
        m_spin->keepFocus();
        m_spin->setParent(m_window);
        m_spin->setGeometry(m_window->spinArea());
        m_spin->setCurrentImage(1);
        m_spin->setActionAccordingToMemAPI(false);
        // Without a memAPI the mode counts as 1, so the controls are inverted while the part lies
        // in the list.
        const int mode = m_memAPI ? m_memAPI->MAPI_incDecMode() : 1;
        m_spin->setInvertedControls(mode == 1 || mode == 3);
        m_spin->show();
    }

    m_window->show();
    if (bound)
    {
        m_window->setUndoEnable(isUndoEnable());
        m_window->setNumDefaultKind(numDefaultKind());
        m_window->assignServer(m_memAPI, channel + first, *this, parsedAddress());
    }
    // The window takes the focus now; if the spin part had it before, its timer fetches it back
    // shortly afterwards.
    m_window->setFocus(Qt::OtherFocusReason);

    // Values of an earlier opening are dropped first. An unbound field saves nothing, so
    // cancelling it leaves the value as it is.
    m_saved.clear();
    if (m_memAPI && memAPIReady())
    {
        m_saved.insert(this, value());
        for (const QPointer<CSimpleNotifier>& companion : m_companions.companions())
            if (companion)
                m_saved.insert(companion.data(), companion->getValue());
    }
}

void CVPopup::popupClose()
{
    // A second call made while a close is under way does nothing.
    if (!m_window || m_closing)
        return;
    m_closing = true;
    m_open = false;
    if (m_spin)
    {
        // Undoes the settings popupOpen() made on the spin part, which must leave the window
        // before that is hidden or it would vanish with it. As setParent() hides it, it is shown
        // again.
        m_spin->hide();
        m_spin->setParent(this);
        m_spin->setGeometry(m_spinRect);
        m_spin->setCurrentImage(0);
        m_spin->setActionAccordingToMemAPI(true);
        m_spin->setInvertedControls(false);
        m_spin->show();
    }
    m_window->stopScroll();
    if (m_window->isVisible())
        m_window->hide();
    m_closing = false;
}

void CVPopup::selectCancel()
{
    if (m_window)
        m_window->stopScroll();
    if (m_saved.isEmpty() || !m_memAPI || !memAPIReady())
        return;
    const auto restore = [this](TMemProxy& proxy)
    {
        // Only what was saved at opening is restored; a companion added since then has no entry
        // and is skipped.
        const auto saved = m_saved.constFind(&proxy);
        if (saved != m_saved.constEnd() && proxy.memAPIReady())
            NS_Widgets::writeValue(*m_memAPI, proxy, *saved);
    };
    restore(*this);
    for (const QPointer<CSimpleNotifier>& companion : m_companions.companions())
        if (companion)
            restore(*companion);
    // Once restored, the values are forgotten, so a second cancel writes nothing.
    m_saved.clear();
}

void CVPopup::openConfirm(bool openFromSpin, bool containsSelectRect)
{
    if (!listVisible())
        popupOpen(openFromSpin, containsSelectRect);
}

// Double buffer
// ----------------------------------------------------------------------------------------------------

void CVPopup::polish()
{
    // Without an image and a valid rectangle the spin part keeps the empty geometry from the
    // constructor. The field's settings are handed over here, so later changes to them do not
    // reach the part by this route.
    if (!m_spinImage.isNull() && m_spinRect.isValid() && m_spin)
    {
        m_spin->setGeometry(m_spinRect);
        m_spin->setCombinedImage(m_spinImage);
        m_spin->setUndoEnable(isUndoEnable());
        m_spin->setNumDefaultKind(numDefaultKind());
        m_spin->setTableId(m_tableId);
        m_spin->setLoop(m_loop);
        m_spin->show();
    }
    updateErasePixmap();
}

void CVPopup::repaintScreenPrimitive(QPainter& painter)
{
    if (!m_selectRect.isValid())
        return;
    if (m_background.isValid())
        painter.fillRect(m_selectRect, m_background);
    if (m_shownText.isEmpty())
        return;
    if (m_foreground.isValid())
        painter.setPen(m_foreground);
    const QRect textRect(m_selectRect.topLeft() + m_textOffset, m_selectRect.bottomRight());
    // The clip keeps long text inside the select rectangle; it is widened again afterwards for
    // whatever the painter draws next.
    painter.setClipRect(textRect);
    painter.drawText(textRect, static_cast<int>(m_alignment | Qt::TextSingleLine), m_shownText);
    painter.setClipRect(rect());
}

QSize CVPopup::sizeHint() const
{
    return QSize(100, 100);
}

QSize CVPopup::minimumSizeHint() const
{
    return QSize(0, 0);
}

void CVPopup::redraw()
{
    updateErasePixmap();
    update();
}

// Input
// ------------------------------------------------------------------------------------------------------

void CVPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !listVisible())
    {
        const QPoint at = event->position().toPoint();
        // The second argument is true only for a press on the text area outside the spin
        // rectangle.
        popupOpen(false, m_selectRect.contains(at) && !m_spinRect.contains(at));
    }
    QAbstractSlider::mousePressEvent(event);
}

void CVPopup::wheelEvent(QWheelEvent* event)
{
    // Wheel and key input goes to the spin part wherever it lies at the moment, so stepping works
    // the same with the list open or closed.
    if (m_spin)
        m_spin->wheelEvent(event);
}

void CVPopup::keyPressEvent(QKeyEvent* event)
{
    if (m_spin)
        m_spin->keyPressEvent(event);
}

void CVPopup::keyReleaseEvent(QKeyEvent* event)
{
    if (m_spin)
        m_spin->keyReleaseEvent(event);
}

void CVPopup::enterEvent(QEnterEvent* event)
{
    QAbstractSlider::enterEvent(event);
    showInformation();
}

void CVPopup::leaveEvent(QEvent* event)
{
    QAbstractSlider::leaveEvent(event);
    // With the list open the pointer may just have moved into it, so the information stays.
    if (!listVisible())
        hideInformation();
}
