/*
 * Shows a parameter's value as text, drawn over a picture strip, a pixmap or a plain colour.
 * process() reads the value from the memory API, turns it into text and hands it to setText(),
 * which stores it as the normal or the alternative text, depending on m_altDepth. What is painted
 * is m_shownText, and it also seeds the numeric editor opened by a double click. An accepted
 * number is emitted rather than stored, so the text changes only when someone sets it.
 */
#include "widgets/LabelDisplay.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/EditFields.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace label_display_detail
{

// How long the alternative text stays after altDisplayEnd().
constexpr int kAlternativeDisplayMs = 700;
// The ground of a disabled label without a disabled picture.
const QColor kDisabledGround(52, 54, 63);

} // namespace label_display_detail

CLabelDisplay::CLabelDisplay(QWidget* parent, const char* name) : TDoubleBuffered(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setAlignment(alignment() | Qt::AlignHCenter);
    setFocusPolicy(Qt::ClickFocus);
    setTextFormat(Qt::PlainText);
}

CLabelDisplay::~CLabelDisplay() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

void CLabelDisplay::setUndoNamedAddressList(const QString& text)
{
    m_companions.set(this, text);
}

int CLabelDisplay::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Off the GUI thread nothing is touched; the call is posted as an observer event instead,
    // since setText() below works on the widget.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    const int current = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    int shown = current;
    if (m_editable)
    {
        if (operation == kProxyCopy)
        {
            // In a copy, rawData is really the caller's QDataStream; a null pointer writes
            // nothing.
            if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
            {
                // The label's own record goes first and those of its companions follow, so a
                // reader has to take them in this order.
                TParamInfoWriter(*this, current, stream, -1);
                m_companions.writeRecords(*stream);
            }
        }
        else
        {
            shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
        }
        // A refresh never writes: a value received from the instrument must not go back as an edit.
        const bool userOperation =
            operation == kProxyReset || operation == kProxyPaste || operation == kProxyResetAlternative;
        // A reset or paste is written even if the value stays the same; other operations write
        // only when they produce a different value.
        if (userOperation || shown != current)
            NS_Widgets::writeValue(*m_memAPI, *this, shown);
    }
    setText(NS_Widgets::displayText(*this, m_tableId, shown));
    return IMemAPI::kSuccess;
}

// Text
// --------------------------------------------------------------------------------------------------------

void CLabelDisplay::setText(const QString& text)
{
    QString& target = m_altDepth > 0 ? m_alternativeText : m_normalText;
    // m_textSet lets the first text through even where it equals the empty initial one; after
    // that, repeats cost no redraw.
    if (m_textSet && target == text)
        return;
    m_textSet = true;
    target = text;
    QLabel::setText(text);
    m_shownText = text;
    updateErasePixmap();
    update();
}

void CLabelDisplay::setTextNoUnit(const QString& text)
{
    // Cuts off the last two characters, so "12dB" becomes "12"; a text shorter than two becomes
    // empty.
    setText(text.size() >= 2 ? text.chopped(2) : QString());
}

void CLabelDisplay::altDisplayBegin()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Calls may nest. While the depth is above zero, setText() goes to the alternative text and
    // the normal one is kept for later.
    ++m_altDepth;
    setText(m_alternativeText);
}

void CLabelDisplay::altDisplayEnd()
{
    if (!NS_Utilities::mainThreadRunning() || m_altDepth <= 0)
        return;
    // Each end gets its own timer, so that every begin is matched by one step down. Ends at 0 and
    // 300 ms step down at 700 and 1000 ms, and the normal text returns with the second. The timer
    // removes itself through deleteLater, as it may not be deleted inside its own signal.
    NS_Widgets::CWidgetTimer* delay = NS_Widgets::timerSource().create(this);
    connect(delay, &NS_Widgets::CWidgetTimer::timeout, this, &CLabelDisplay::handle_altDisplayEnd);
    connect(delay, &NS_Widgets::CWidgetTimer::timeout, delay, &QObject::deleteLater);
    delay->start(label_display_detail::kAlternativeDisplayMs);
}

void CLabelDisplay::handle_altDisplayEnd()
{
    if (!NS_Utilities::mainThreadRunning() || m_altDepth <= 0)
        return;
    --m_altDepth;
    QString& level = m_altDepth == 0 ? m_normalText : m_alternativeText;
    // A copy is needed because level is a reference to the very text that is cleared next.
    const QString text = level;
    // Emptied, so that the text taken is shown again even where it equals the level's.
    level.clear();
    // Without this an empty text would equal the cleared level, and setText() would return early,
    // leaving the alternative text on screen.
    m_textSet = false;
    setText(text);
}

// Settings
// ---------------------------------------------------------------------------------------------------

void CLabelDisplay::setEditable(bool editable)
{
    m_editable = editable;
}

void CLabelDisplay::setEditFormat(const QString& format)
{
    m_editFormat = format;
}

void CLabelDisplay::setnSubImages(int rows)
{
    m_nSubImages = rows;
}

// The colour is not kept; the call just lets the label take focus on a click.
void CLabelDisplay::setFocusColor(const QColor&)
{
    setFocusPolicy(Qt::ClickFocus);
}

void CLabelDisplay::setcombinedImage(const QPixmap& strip)
{
    m_combinedImage = strip;
}

void CLabelDisplay::setInverseColorOnFocus(bool inverse)
{
    m_inverseColorOnFocus = inverse;
}

void CLabelDisplay::setGreyOnDisable(bool grey)
{
    m_greyOnDisable = grey;
}

void CLabelDisplay::setBackgroundColor(const QColor& colour)
{
    m_backgroundColor = colour;
}

void CLabelDisplay::setForegroundColor(const QColor& colour)
{
    m_foregroundColor = colour;
}

void CLabelDisplay::setBgPixmap(const QPixmap& picture)
{
    m_bgPixmap = picture;
}

// The base setFont() is not virtual, so a call through a QWidget pointer goes past this one;
// changeEvent() covers that case on FontChange.
void CLabelDisplay::setFont(const QFont& font)
{
    QLabel::setFont(font);
    updateErasePixmap();
    update();
}

QSize CLabelDisplay::sizeHint() const
{
    return QSize(50, 13);
}

QSize CLabelDisplay::minimumSizeHint() const
{
    // A zero minimum lets a layout shrink the label below the width of its text.
    return QSize(0, 0);
}

// Numeric entry
// -----------------------------------------------------------------------------------------------

void CLabelDisplay::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_editable)
    {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    if (!m_numEdit)
    {
        // Created on the first double click and reused. The colours are passed on just this once,
        // so later colour changes do not reach the editor.
        m_numEdit = new NS_Utilities::CNumEdit(this, nullptr);
        connect(m_numEdit, &NS_Utilities::CNumEdit::numberProposed, this, &CLabelDisplay::acceptNum);
        connect(m_numEdit, &NS_Utilities::CNumEdit::aborted, this, &CLabelDisplay::abortNum);
        if (m_foregroundColor.isValid())
        {
            m_numEdit->setBackgroundColor(m_backgroundColor);
            m_numEdit->setForegroundColor(m_foregroundColor);
        }
    }
    // Set before the redraw, so the label leaves its area blank beneath the editor.
    m_editing = true;
    updateErasePixmap();
    update();
    // Held in a local variable because doEdit() receives a bare pointer into it. A format that was
    // not set falls back to one decimal.
    const QByteArray format = m_editFormat.isNull() ? QByteArray("%.1f") : m_editFormat.toLatin1();
    m_numEdit->doEdit(m_shownText, format.constData());
    event->accept();
}

void CLabelDisplay::acceptNum(double value)
{
    setFocus();
    // Editing ends before the signal goes out, so a slot that sets a new text finds the label
    // drawing again.
    m_editing = false;
    updateErasePixmap();
    update();
    emit valueChanged(value);
}

// No signal is emitted, and m_shownText is unchanged, so the old text comes back.
void CLabelDisplay::abortNum()
{
    m_editing = false;
    updateErasePixmap();
    update();
}

// Events
// --------------------------------------------------------------------------------------------------------

void CLabelDisplay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

void CLabelDisplay::enterEvent(QEnterEvent* event)
{
    showInformation();
    QLabel::enterEvent(event);
}

void CLabelDisplay::leaveEvent(QEvent* event)
{
    hideInformation();
    QLabel::leaveEvent(event);
}

void CLabelDisplay::paintEvent(QPaintEvent*) {}

void CLabelDisplay::changeEvent(QEvent* event)
{
    // Both changes alter the drawing: the enabled state picks the picture row or ground colour,
    // and the font sets the text.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
    {
        updateErasePixmap();
        update();
    }
    QLabel::changeEvent(event);
}

// Double buffer
// ----------------------------------------------------------------------------------------------

void CLabelDisplay::repaintScreenPrimitive(QPainter& painter)
{
    if (m_editing)
        return;
    // A strip with a single row has no picture for the disabled state, so a disabled label then
    // falls through to the pixmap or the colour.
    if (!m_combinedImage.isNull() && (m_nSubImages > 1 || isEnabled()))
    {
        // The last row is the disabled picture: row 2 in a strip of three.
        const int row = isEnabled() ? 0 : m_nSubImages - 1;
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, row), m_combinedImage, QSize(1, m_nSubImages));
    }
    else if (!m_bgPixmap.isNull())
    {
        painter.drawPixmap(rect(), m_bgPixmap);
    }
    else if (m_backgroundColor.isValid())
    {
        painter.fillRect(rect(), isEnabled() ? m_backgroundColor : label_display_detail::kDisabledGround);
    }
    if (m_foregroundColor.isValid())
        painter.setPen(m_foregroundColor);

    if (m_lineSpace == 0)
    {
        // Trimmed as a copy, so m_shownText keeps the full text for the editor.
        QString text = m_shownText;
        if (m_trim)
            text = NS_Widgets::trimmedToWidth(this, font(), text, width(), m_trimLabel);
        painter.drawText(rect(), static_cast<int>(alignment()), text);
        return;
    }
    // The pattern is a character class, so a brace, a carriage return or a line feed each splits
    // by itself, and empty parts are kept.
    static const QRegularExpression lineBreaks(QStringLiteral("[{\\r\\n}\\r\\n]"));
    int top = 0;
    for (const QString& line : m_shownText.split(lineBreaks, Qt::KeepEmptyParts))
    {
        QRect bounds;
        painter.drawText(QRect(0, top, width(), height() - top), static_cast<int>(alignment()), line,
                         &bounds);
        top += bounds.height() + m_lineSpace;
    }
}
