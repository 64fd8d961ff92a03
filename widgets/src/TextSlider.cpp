/*
 * Shows a slider's integer value as text and lets the user drag it, turn the wheel over it or type
 * a new one. Value changes reach updateValue, which writes to the bound parameter, rebuilds the
 * text through stringForValue and refreshes the picture drawn by repaintScreenPrimitive. In the
 * other direction process takes range and value from the memory API under a silencing helper. A
 * double-click opens a number or text editor, whose signals come back to acceptNum, acceptStr or
 * abortEdit. While d->editing is set, the slider paints nothing of its own and swallows the keys
 * that reach it.
 */
#include "widgets/TextSlider.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/EditFields.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/EditorExtensions.h"
#include "widgets/WidgetSeams.h"

// The text slider's settings and state.
class CTextSliderPrivate
{
public:
    CTextSlider::TEditType editType = CTextSlider::editNumber;
    bool editable = false;
    bool editing = false;
    bool useTableId = true;
    bool enableFocusRect = false;
    bool convertK = false;
    bool trim = false;
    QString trimLabel = QStringLiteral("...");
    QString formatLabel;
    QString valueLabel;
    // A null label switches the match off; an empty but non-null one still applies and gives blank
    // text for matchValue.
    QString matchLabel;
    int matchValue = 0;
    int rangeDiv = 1;
    int rangeOffset = 0;
    int tableId = 0;
    NS_Widgets::TUndoCompanions companions;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor foregroundColor;
    QColor backgroundColor;
    QPixmap backgroundPixmap;
    CTextSlider::LookupFunc lookup = nullptr;
    QString replaceBefore;
    QString replaceAfter;
    QString editStrRule;
    QString evaluateRemove;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    // Tells mouseMove that a drag has begun, while dragging tells mouseRelease that pointer and
    // cursor still need putting back.
    bool pressed = false;
    bool dragging = false;
    int valueAtPress = 0;
    // Movement since the press in value units, with fractions, so that slow drags are not lost to
    // rounding.
    double accumulator = 0;
    QString displayText;
    QPoint lastCursor;
    QPoint pressPosition;
    // A QPointer turns null when its editor is destroyed, so the next double-click makes a new
    // one.
    QPointer<NS_Utilities::CNumEdit> numberEditor;
    QPointer<NS_Utilities::CStrEdit> stringEditor;
    NS_Widgets::TBlankCursor blankCursor;

    QRegularExpression::PatternOptions patternOptions() const
    {
        return caseSensitivity == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                      : QRegularExpression::NoPatternOption;
    }
    // A setting of 0 or less counts as 1, which keeps the division in mouseDoubleClickEvent
    // defined.
    int divisor() const { return rangeDiv < 1 ? 1 : rangeDiv; }
};

namespace text_slider_detail
{

// A double truncated toward zero and kept inside the int range.
int truncatedInt(double value)
{
    // NaN and infinity give 0, because casting them to int is undefined. The clamp covers large
    // finite numbers for the same reason: 3e9 gives 2147483647.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

QString printed(const QString& format, double value)
{
    // The value is passed as a double, so the format needs a single floating-point conversion such
    // as %.1f; %d would read the wrong type.
    return QString::asprintf(format.toLatin1().constData(), value);
}

} // namespace text_slider_detail

CTextSlider::CTextSlider(QWidget* parent, const char*, Qt::WindowFlags flags)
    : TDoubleBuffered(parent), d(std::make_unique<CTextSliderPrivate>())
{
    setWindowFlags(flags);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &CTextSlider::updateValue);
}

// Defined here, where CTextSliderPrivate is a complete type, because the unique_ptr has to delete
// it.
CTextSlider::~CTextSlider() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

int CTextSlider::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    {
        // A new range can pull the value inside it and so raise valueChanged. The helper covers
        // that, as this is a refresh and not user input.
        const TMemSilentHelper silent(silenceCounter(), kProxyChanged);
        setRange(m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr),
                 m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr));
    }
    const int current = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    int shown = current;
    switch (operation)
    {
    case kProxyChanged:
        // A refresh closes an open field without taking its input.
        abortEditing();
        break;
    case kProxyReset:
    case kProxyPaste:
        shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
        break;
    case kProxyCopy:
        // Copying only reports the value; it writes nothing back.
        if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
        {
            TParamInfoWriter(*this, current, stream, -1);
            // The writer above is a temporary that ends with its statement, so it is finished
            // before the companion records go into the stream.
            d->companions.writeRecords(*stream);
        }
        return IMemAPI::kSuccess;
    default:
        break;
    }
    const TMemSilentHelper silent(silenceCounter(), operation);
    // setValue raises no signal for an unchanged number, yet its text may be out of date, so the
    // signal is sent by hand to run updateValue.
    if (shown != value())
        setValue(shown);
    else
        emit valueChanged(shown);
    return IMemAPI::kSuccess;
}

void CTextSlider::updateValue()
{
    int shown = value();
    // After a write the parameter is read back, so the text shows what it now holds and not merely
    // what was asked for.
    if (NS_Widgets::writeValue(*this, shown))
        shown = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    rebuildDisplayText(shown);
    updateErasePixmap();
    update();
}

void CTextSlider::rebuildDisplayText(int shown)
{
    stringForValue(shown, d->displayText);
}

// Value texts
// -----------------------------------------------------------------------------------------------------

void CTextSlider::stringForValue(int shown, QString& text) const
{
    // The first source that applies wins: lookup function, match label, text for the bound
    // parameter, then the printf format. With matchValue 0 and matchLabel Off, 0 shows as Off
    // unless a lookup function is set.
    if (d->lookup)
        d->lookup(text, shown);
    else if (!d->matchLabel.isNull() && shown == d->matchValue)
        text = d->matchLabel;
    else if (m_memAPI && isConnected() && memAPIReady())
        text = NS_Widgets::displayText(*this, d->tableId, shown);
    else
        text = text_slider_detail::printed(d->formatLabel.isNull() ? QStringLiteral("%.0f") : d->formatLabel,
                                           static_cast<double>(shown));
    // Runs last, on text from whichever source, so editValue and acceptStr also work with the
    // replaced form.
    if (!d->replaceBefore.isEmpty())
        text.replace(QRegularExpression(d->replaceBefore, d->patternOptions()), d->replaceAfter);
}

// Gets a number back from the shown text by keeping only digits, minus signs and points: -12.5 dB
// gives -12.5. Text that then does not parse, such as Off, counts as 0. With convertK, 1.5K gives
// 1500, but 1.5 kHz stays 1.5, because the K must follow the digits directly.
double CTextSlider::editValue(int shown) const
{
    QString text;
    stringForValue(shown, text);
    static const QRegularExpression notNumber(QStringLiteral("[^\\-0-9.]"));
    static const QRegularExpression thousands(QStringLiteral("^ *[\\-0-9.]+[Kk]"));
    bool ok = false;
    // remove changes a string in place, so it works on a copy; the K test below needs the whole
    // text.
    double number = QString(text).remove(notNumber).toDouble(&ok);
    if (!ok)
        number = 0;
    if (d->convertK && thousands.match(text).hasMatch())
        number *= 1000;
    return number;
}

QString CTextSlider::displayText() const
{
    return d->displayText;
}

// Typed entry
// ------------------------------------------------------------------------------------------------------

bool CTextSlider::isEditing() const
{
    return d->editing;
}

void CTextSlider::acceptEditing()
{
    if (!d->editing)
        return;
    // This only asks the editor to finish; d->editing is cleared in acceptNum or acceptStr when
    // the editor's signal arrives.
    if (d->editType == editNumber && d->numberEditor)
        d->numberEditor->acceptInput();
    else if (d->editType == editString && d->stringEditor)
        d->stringEditor->acceptInput();
}

void CTextSlider::abortEditing()
{
    if (!d->editing)
        return;
    if (d->editType == editNumber && d->numberEditor)
        d->numberEditor->abortInput();
    else if (d->editType == editString && d->stringEditor)
        d->stringEditor->abortInput();
}

void CTextSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!d->editable)
    {
        QAbstractSlider::mouseDoubleClickEvent(event);
        return;
    }
    if (d->editType == editString)
    {
        if (!d->stringEditor)
        {
            d->stringEditor = new NS_Utilities::CStrEdit(this, nullptr);
            connect(d->stringEditor, &NS_Utilities::CStrEdit::stringProposed, this, &CTextSlider::acceptStr);
            connect(d->stringEditor, &NS_Utilities::CStrEdit::aborted, this, &CTextSlider::abortEdit);
        }
        if (d->foregroundColor.isValid())
            d->stringEditor->setForegroundColor(d->foregroundColor);
        if (d->backgroundColor.isValid())
            d->stringEditor->setBackgroundColor(d->backgroundColor);
        // Set before the picture is refreshed, so that repaintScreenPrimitive leaves the old text
        // out while the editor is open.
        d->editing = true;
        updateErasePixmap();
        QString text;
        stringForValue(value(), text);
        const QRegularExpression rule = d->editStrRule.isNull()
                                            ? QRegularExpression()
                                            : QRegularExpression(d->editStrRule, d->patternOptions());
        d->stringEditor->doEdit(text, rule);
    }
    else if (d->editType == editNumber)
    {
        if (!d->numberEditor)
        {
            d->numberEditor = new NS_Utilities::CNumEdit(this, nullptr);
            connect(d->numberEditor, &NS_Utilities::CNumEdit::numberProposed, this, &CTextSlider::acceptNum);
            connect(d->numberEditor, &NS_Utilities::CNumEdit::aborted, this, &CTextSlider::abortEdit);
        }
        if (d->foregroundColor.isValid())
            d->numberEditor->setForegroundColor(d->foregroundColor);
        if (d->backgroundColor.isValid())
            d->numberEditor->setBackgroundColor(d->backgroundColor);
        // Without the table the number is scaled: value 15 with offset 5 and divisor 10 opens as
        // 2. acceptNum reverses this, 2 * 10 - 5 = 15, so the two formulas must change together.
        const double number = d->useTableId
                                  ? editValue(value())
                                  : static_cast<double>(static_cast<float>(value() + d->rangeOffset) /
                                                        static_cast<float>(d->divisor()));
        d->editing = true;
        updateErasePixmap();
        if (d->formatLabel.isNull())
            d->numberEditor->doEdit(text_slider_detail::printed(QStringLiteral("%.0f"), number), "%.1f");
        else
            d->numberEditor->doEdit(text_slider_detail::printed(d->formatLabel, number),
                                    d->formatLabel.toLatin1().constData());
    }
    update();
    event->accept();
}

void CTextSlider::acceptNum(double typed)
{
    if (!d->editing)
        return;
    int target = 0;
    if (d->useTableId)
    {
        // Walk up from the minimum while the distance to the typed number does not grow: of equal distances
        // the last (higher) value wins.
        long long chosen = maximum();
        // The walk relies on numbers that run steadily in one direction. With 0, 10 and 20 shown
        // for values 0 to 2, typing 14 gives distances 14, 4 and 6, so it stops at 2 and takes 1.
        // If the distance never grows, the maximum stays chosen.
        double previous = std::abs(editValue(minimum()) - typed);
        // A 64-bit counter can step past a maximum of INT_MAX without overflow, which ends the
        // loop.
        for (long long candidate = static_cast<long long>(minimum()) + 1; candidate <= maximum(); ++candidate)
        {
            const double distance = std::abs(editValue(static_cast<int>(candidate)) - typed);
            if (distance > previous)
            {
                chosen = candidate - 1;
                break;
            }
            previous = distance;
        }
        target = static_cast<int>(chosen);
    }
    else
    {
        target = text_slider_detail::truncatedInt(typed * d->divisor() - d->rangeOffset);
    }
    takeTypedValue(target);
    d->editing = false;
    // Needed even when the value did not change and no signal ran updateValue, because the text
    // was left out of the picture during editing.
    updateErasePixmap();
    update();
}

void CTextSlider::acceptStr(const QString& typed)
{
    if (!d->editing)
        return;
    // Applied to both sides of the comparison, so a unit may be left out: if the remove pattern
    // matches a trailing ms and its space, typing 10 finds the value shown as 10 ms.
    const auto normalised = [this](QString text)
    {
        if (!d->evaluateRemove.isEmpty())
            text.remove(QRegularExpression(d->evaluateRemove, d->patternOptions()));
        if (d->caseSensitivity == Qt::CaseInsensitive)
            text = text.toUpper();
        return text;
    };
    const QString wanted = normalised(typed);
    // The lowest value with a matching text wins, and without a match the value stays as it was.
    // In the worst case a text is built for each value in the range.
    for (long long candidate = minimum(); candidate <= maximum(); ++candidate)
    {
        QString text;
        stringForValue(static_cast<int>(candidate), text);
        if (normalised(text) == wanted)
        {
            takeTypedValue(static_cast<int>(candidate));
            break;
        }
    }
    d->editing = false;
    updateErasePixmap();
    update();
}

void CTextSlider::takeTypedValue(int target)
{
    setFocus(Qt::OtherFocusReason);
    // The undo state is saved before setValue, because that call leads to the write in
    // updateValue. An unchanged value saves nothing.
    if (m_memAPI && isConnected() && memAPIReady() && target != value())
        m_memAPI->MAPI_save4undo(this);
    setValue(target);
}

void CTextSlider::abortEdit()
{
    d->editing = false;
    updateErasePixmap();
    update();
}

// The vertical drag
// --------------------------------------------------------------------------------------------------

void CTextSlider::mousePress(const QPoint& pos)
{
    d->valueAtPress = value();
    d->accumulator = 0;
    d->blankCursor.push();
    d->dragging = true;
    // Kept in screen coordinates and taken before the pointer is moved, since mouseRelease brings
    // the pointer back to this place.
    d->pressPosition = mapToGlobal(pos);
    holdPointerAtCentre(pos);
    d->pressed = true;
}

void CTextSlider::mouseMove(const QPoint& pos)
{
    if (!d->pressed)
    {
        mousePress(pos);
        return;
    }
    const long long range = static_cast<long long>(maximum()) - minimum();
    // Screen y grows downward, so an upward move adds. At a rate of 0.25, 3 pixels make 0.75 and
    // change nothing; 3 more make 1.5 and the value rises by one.
    d->accumulator += (d->lastCursor.y() - pos.y()) * NS_Widgets::pointerDragRate(range);
    // Held at an end, so that turning back leaves the end at once.
    if (d->valueAtPress + d->accumulator < minimum())
        d->accumulator = static_cast<double>(minimum()) - d->valueAtPress;
    else if (d->valueAtPress + d->accumulator > maximum())
        d->accumulator = static_cast<double>(maximum()) - d->valueAtPress;
    // Counted from the value at the press, so cut-off fractions do not add up. Pressed at 90 with
    // a maximum of 100, a sum of 15 is held at 10, and one unit back gives 99.
    setValue(d->valueAtPress + static_cast<int>(std::trunc(d->accumulator)));
    holdPointerAtCentre(pos);
}

void CTextSlider::holdPointerAtCentre(const QPoint& pointer)
{
    // Bringing the pointer back after each move keeps a long drag from running into the screen
    // edge. A move event caused by the warp itself arrives at the centre, adds a distance of 0 and
    // causes no further warp.
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    if (pointer != centre)
        NS_Widgets::pointerControl().warp(this, mapToGlobal(centre));
    d->lastCursor = centre;
}

void CTextSlider::mouseRelease()
{
    if (!d->dragging)
        return;
    NS_Widgets::IPointerControl& pointer = NS_Widgets::pointerControl();
    // The pointer goes back before the cursor is restored, so the cursor returns at the place of
    // the press.
    if (pointer.position() != d->pressPosition)
        pointer.warp(this, d->pressPosition);
    d->blankCursor.restore();
    d->dragging = false;
}

bool CTextSlider::isPressed() const
{
    return d->pressed;
}

bool CTextSlider::isDragging() const
{
    return d->dragging;
}

void CTextSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    mousePress(event->position().toPoint());
    event->accept();
}

void CTextSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        mouseMove(event->position().toPoint());
    event->accept();
}

void CTextSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    d->pressed = false;
    mouseRelease();
    event->accept();
}

// Wheel, keys, focus, enter
// -------------------------------------------------------------------------------------------

void CTextSlider::wheelEvent(QWheelEvent* event)
{
    // Accepted before the test, so the parent does not get the turn even when the value stays.
    event->accept();
    if (d->editing || !rect().contains(event->position().toPoint() - QPoint(1, 3)))
        return;
    // One usual wheel notch is 120 in Qt, so a delta of 240 moves the value by 2. The division
    // truncates, so 60 moves nothing.
    setValue(
        static_cast<int>(std::clamp(static_cast<long long>(value()) + event->angleDelta().y() / 120,
                                    static_cast<long long>(minimum()), static_cast<long long>(maximum()))));
    NS_Widgets::focusEditorWindow(this);
}

void CTextSlider::keyPressEvent(QKeyEvent* event)
{
    // Keys that a child editor leaves unhandled come up to its parent, and they must not step the
    // value while the field is open.
    if (d->editing)
    {
        event->accept();
        return;
    }
    QAbstractSlider::keyPressEvent(event);
}

void CTextSlider::keyReleaseEvent(QKeyEvent* event)
{
    if (d->editing)
    {
        event->accept();
        return;
    }
    QAbstractSlider::keyReleaseEvent(event);
}

void CTextSlider::focusInEvent(QFocusEvent* event)
{
    updateErasePixmap();
    update();
    QAbstractSlider::focusInEvent(event);
}

void CTextSlider::focusOutEvent(QFocusEvent* event)
{
    updateErasePixmap();
    update();
    // Covers a drag cut short by the loss of focus. It also runs when there was no drag, so
    // restore has to cope with no earlier push.
    d->blankCursor.restore();
    QAbstractSlider::focusOutEvent(event);
}

void CTextSlider::enterEvent(QEnterEvent* event)
{
    showInformation();
    QAbstractSlider::enterEvent(event);
}

void CTextSlider::leaveEvent(QEvent* event)
{
    // A fast drag can carry the pointer outside before it is brought back, so the information
    // stays while the button is held.
    if (!d->pressed)
        hideInformation();
    QAbstractSlider::leaveEvent(event);
}

// Nothing is drawn here; the picture is made in repaintScreenPrimitive, and drawing code belongs
// there.
void CTextSlider::paintEvent(QPaintEvent*) {}

void CTextSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
    {
        updateErasePixmap();
        update();
    }
    QAbstractSlider::changeEvent(event);
}

QSize CTextSlider::sizeHint() const
{
    return QSize(50, 13);
}

QSize CTextSlider::minimumSizeHint() const
{
    return QSize(0, 0);
}

// Double buffer
// ----------------------------------------------------------------------------------------------

void CTextSlider::polish()
{
    // Fills the text without waiting for a value change, which is what otherwise rebuilds it.
    rebuildDisplayText(value());
}

void CTextSlider::repaintScreenPrimitive(QPainter& painter)
{
    if (d->editing)
        return;
    if (d->backgroundColor.isValid())
        painter.fillRect(rect(), d->backgroundColor);
    if (!d->backgroundPixmap.isNull())
        painter.drawPixmap(0, 0, d->backgroundPixmap);
    if (d->foregroundColor.isValid())
        painter.setPen(d->foregroundColor);
    QString text = d->displayText;
    if (d->trim)
        text = NS_Utilities::trimText(this, font(), text, width(), d->trimLabel, Qt::AlignRight);
    painter.drawText(rect(), static_cast<int>(d->alignment), text);
    if (hasFocus() && d->enableFocusRect)
    {
        // The focus rectangle: an outline of the field in the text colour.
        painter.setPen(d->foregroundColor);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's size each way, so 50 by
        // 13 is shrunk to 49 by 12 to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Settings
// ---------------------------------------------------------------------------------------------------

CTextSlider::TEditType CTextSlider::editType() const
{
    return d->editType;
}

bool CTextSlider::editable() const
{
    return d->editable;
}

bool CTextSlider::useTableId() const
{
    return d->useTableId;
}

bool CTextSlider::enableFocusRect() const
{
    return d->enableFocusRect;
}

bool CTextSlider::convertK() const
{
    return d->convertK;
}

bool CTextSlider::trim() const
{
    return d->trim;
}

QString CTextSlider::trimLabel() const
{
    return d->trimLabel;
}

QString CTextSlider::formatLabel() const
{
    return d->formatLabel;
}

QString CTextSlider::matchLabel() const
{
    return d->matchLabel;
}

int CTextSlider::matchValue() const
{
    return d->matchValue;
}

int CTextSlider::rangeDiv() const
{
    // The number as it was set, even 0 or less; the scaling uses divisor() instead.
    return d->rangeDiv;
}

int CTextSlider::rangeOffset() const
{
    return d->rangeOffset;
}

QColor CTextSlider::foregroundColor() const
{
    return d->foregroundColor;
}

QColor CTextSlider::backgroundColor() const
{
    return d->backgroundColor;
}

QPixmap CTextSlider::backgroundPixmap() const
{
    return d->backgroundPixmap;
}

Qt::Alignment CTextSlider::alignment() const
{
    return d->alignment;
}

QString CTextSlider::replaceBefore() const
{
    return d->replaceBefore;
}

QString CTextSlider::replaceAfter() const
{
    return d->replaceAfter;
}

QString CTextSlider::editStrRule() const
{
    return d->editStrRule;
}

QString CTextSlider::evaluateRemove() const
{
    return d->evaluateRemove;
}

Qt::CaseSensitivity CTextSlider::caseSensitivity() const
{
    return d->caseSensitivity;
}

int CTextSlider::tableId() const
{
    return d->tableId;
}

QString CTextSlider::undoNamedAddressList() const
{
    return d->companions.text();
}

QString CTextSlider::valueLabel() const
{
    return d->valueLabel;
}

void CTextSlider::setEditType(TEditType type)
{
    d->editType = type;
}

void CTextSlider::setEditable(bool editable)
{
    // Looked at when a double-click arrives, so switching it off does not close an open editor.
    d->editable = editable;
}

void CTextSlider::setUseTableId(bool use)
{
    // Read when the editor opens and again when the number is taken, so it has to stay the same in
    // between.
    d->useTableId = use;
}

void CTextSlider::setEnableFocusRect(bool enable)
{
    d->enableFocusRect = enable;
}

void CTextSlider::setConvertK(bool convert)
{
    d->convertK = convert;
}

void CTextSlider::setTrim(bool trim)
{
    d->trim = trim;
}

void CTextSlider::setTrimLabel(const QString& label)
{
    d->trimLabel = label;
}

void CTextSlider::setFormatLabel(const QString& format)
{
    // Only stored here: the text on screen changes when updateValue or polish next rebuilds it.
    d->formatLabel = format;
}

void CTextSlider::setMatchLabel(const QString& label)
{
    d->matchLabel = label;
}

void CTextSlider::setMatchValue(int value)
{
    d->matchValue = value;
}

void CTextSlider::setRangeDiv(int divisor)
{
    d->rangeDiv = divisor;
}

void CTextSlider::setRangeOffset(int offset)
{
    d->rangeOffset = offset;
}

void CTextSlider::setForegroundColor(const QColor& colour)
{
    d->foregroundColor = colour;
}

void CTextSlider::setBackgroundColor(const QColor& colour)
{
    d->backgroundColor = colour;
}

void CTextSlider::setBackgroundPixmap(const QPixmap& picture)
{
    d->backgroundPixmap = picture;
}

void CTextSlider::setAlignment(Qt::Alignment alignment)
{
    d->alignment = alignment;
}

void CTextSlider::setReplaceBefore(const QString& pattern)
{
    d->replaceBefore = pattern;
}

void CTextSlider::setReplaceAfter(const QString& text)
{
    d->replaceAfter = text;
}

void CTextSlider::setEditStrRule(const QString& pattern)
{
    d->editStrRule = pattern;
}

void CTextSlider::setEvaluateRemove(const QString& pattern)
{
    d->evaluateRemove = pattern;
}

void CTextSlider::setCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    // Governs the replace, input-rule and remove patterns alike, and the comparison of typed text
    // in acceptStr.
    d->caseSensitivity = sensitivity;
}

void CTextSlider::setTableId(int id)
{
    d->tableId = id;
}

void CTextSlider::setUndoNamedAddressList(const QString& text)
{
    d->companions.set(this, text);
}

void CTextSlider::setValueLabel(const QString& label)
{
    d->valueLabel = label;
}

void CTextSlider::setLookupFunc(LookupFunc function)
{
    // A null function hands the display back to the match label, the parameter's text or the
    // format.
    d->lookup = function;
}
