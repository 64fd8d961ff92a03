/*
 * Shows a parameter as a rotary control cut from a pixmap strip, and turns mouse, wheel and key
 * input into new values for it. User input ends in setValue, whose valueChanged signal runs
 * valueChange; that writes the number to the memory API, takes back what was stored and repaints.
 * The process method works the other way, bringing the model's range and value into the slider
 * under a silencer. Press, move and release share the knob mode, last angle and last position, so
 * a move depends on the press before it. Angles inside the class count from the start of the arc,
 * not from the top.
 */
#include "widgets/Dial.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ValueWidgetSupport.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/EditorExtensions.h"
#include "widgets/WidgetSeams.h"

namespace dial_detail
{

const QColor kTipBackground(255, 255, 60);

// A value moved by delta, kept inside the range without overflowing.
int steppedValue(const QAbstractSlider& slider, long long delta)
{
    // The sum is made in 64 bits and then clamped: value 120 plus 16 with a maximum of 127 gives
    // 127.
    return static_cast<int>(std::clamp(static_cast<long long>(slider.value()) + delta,
                                       static_cast<long long>(slider.minimum()),
                                       static_cast<long long>(slider.maximum())));
}

} // namespace dial_detail

// CDialTip
// -------------------------------------------------------------------------------------------------------------

CDialTip::CDialTip(CDial* dial) : QLabel(dial ? dial->parentWidget() : nullptr)
{
    // The label is a child of the dial's parent, so it can lie below the dial without being
    // clipped by it, and the dial's own x and y serve as its coordinates.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, dial_detail::kTipBackground);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAlignment(Qt::AlignCenter);
    if (dial)
        move(dial->x(), dial->y() + dial->height());
    hide();
}

CDialTip::~CDialTip() = default;

void CDialTip::setTipText(const QString& text)
{
    setText(text);
    const QFontMetrics metrics(font());
    // The two extra pixels leave one on either side of the centred text.
    resize(metrics.horizontalAdvance(text) + 2, metrics.height() + 2);
}

// CDial
// -------------------------------------------------------------------------------------------------------------

CDial::CDial(QWidget* parent)
    : TDoubleBuffered(parent), m_blankCursor(std::make_unique<NS_Widgets::TBlankCursor>())
{
    setFocusPolicy(Qt::ClickFocus);
    // Value changes from input and from process alike arrive in valueChange through this
    // connection.
    connect(this, &QAbstractSlider::valueChanged, this, &CDial::valueChange);
}

CDial::~CDial()
{
    // The tip belongs to the dial's parent in the Qt tree, so it would outlive the dial if it were
    // not deleted here.
    delete m_tip.data();
}

// Binding
// ----------------------------------------------------------------------------------------------------

void CDial::setUndoNamedAddressList(const QString& text)
{
    m_companions.set(this, text);
}

int CDial::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Widgets may be touched from the GUI thread alone, so on another thread the refresh is handed
    // on as an observer event and nothing below runs.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    {
        // New limits can move the old value and so fire valueChange before the model's value has
        // been read; the silencer covers that step, in a scope of its own because the setValue
        // below needs the real operation.
        const TMemSilentHelper silent(silenceCounter(), kProxyChanged);
        setRange(m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr),
                 m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr));
    }
    const int current = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    int shown = current;
    if (operation == kProxyCopy)
    {
        // For a copy, rawData is not bytes but a disguised QDataStream pointer; the record of this
        // parameter goes in first, then those of the companions. The value shown stays the current
        // one.
        if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
        {
            TParamInfoWriter(*this, current, stream, -1);
            m_companions.writeRecords(*stream);
        }
    }
    else
    {
        shown = NS_Widgets::valueForOperation(*this, rawData, operation, current);
    }
    {
        // A refresh shows the value without writing it back; the other operations write it when it differs.
        const TMemSilentHelper silent(silenceCounter(), operation);
        setValue(shown);
    }
    // Unlike valueChanged, these two signals go out even when the value is the same as before, so
    // listeners get text after a plain refresh too.
    emit memoryAPIValueChange(shown);
    const QString text = NS_Widgets::displayText(*this, m_tableId, shown);
    emit textualValueChange(text);
    if (m_tip)
        m_tip->setTipText(text);
    return IMemAPI::kSuccess;
}

void CDial::valueChange(int value)
{
    if (NS_Widgets::mayWrite(*this))
    {
        // Comparing with the model first avoids a write when the slider has merely caught up with
        // it. After a write the number is read back, because the model may hold something else;
        // the nested setValue then enters here again with the stored number, finds it equal and
        // writes nothing.
        const int model = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
        if (value != model)
        {
            NS_Widgets::writeValue(*this, value);
            const int stored = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
            if (stored != value)
                setValue(stored);
        }
    }
    updateDial();
}

void CDial::updateDial()
{
    updateErasePixmap();
    update();
}

// Settings
// ---------------------------------------------------------------------------------------------------

void CDial::setCombinedImage(const QPixmap& strip)
{
    m_combinedImage = strip;
    updateDial();
}

void CDial::setnSubImages(int rows)
{
    m_nSubImages = rows;
    updateDial();
}

void CDial::setnImageCategories(int columns)
{
    m_nImageCategories = columns;
    updateDial();
}

void CDial::setDisabledImageIndex(int row)
{
    m_disabledImageIndex = row;
    updateDial();
}

void CDial::setInverted(bool inverted)
{
    m_inverted = inverted;
    updateDial();
}

bool CDial::numberToolTip() const
{
    return !m_tip.isNull();
}

void CDial::setNumberToolTip(bool on)
{
    if (on && !m_tip)
    {
        m_tip = new CDialTip(this);
        // Without a live connection the tip starts empty and gets its text from the next process
        // call.
        if (m_memAPI && isConnected() && memAPIReady())
            m_tip->setTipText(NS_Widgets::displayText(*this, m_tableId, value()));
    }
    else if (!on && m_tip)
    {
        delete m_tip.data();
    }
}

void CDial::setMinimumDegree(double degree)
{
    // Stores the angle in the range -180 up to but not including 180: 270 becomes 450, wraps to 90
    // and ends as -90.
    m_minimumDegree = degreeModulate(degree + 180) - 180;
}

void CDial::setMaximumDegree(double degree)
{
    m_maximumDegree = degreeModulate(degree + 180) - 180;
}

void CDial::setLinearSpeed(int speed)
{
    m_linearSpeed = speed;
}

void CDial::setHighPrecision(bool on)
{
    m_highPrecision = on;
}

void CDial::setMagnification(double factor)
{
    m_magnification = factor;
}

void CDial::setTableId(int id)
{
    m_tableId = id;
}

void CDial::setCurrentImage(int id)
{
    // An id outside the columns leaves the picture as it was, so the number of categories has to
    // be set before the current image.
    if (id < 0 || id >= m_nImageCategories)
        return;
    m_category = id;
    updateDial();
}

// Geometry
// ---------------------------------------------------------------------------------------------------

double CDial::degreeModulate(double degree)
{
    if (!std::isfinite(degree))
        return 0;
    double wrapped = std::fmod(degree, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    // A tiny negative angle wraps to 360 itself in double arithmetic.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

double CDial::span() const
{
    // Equal ends give an arc of 0, not a full turn, and valueFromDegree then answers with the
    // minimum.
    return degreeModulate(m_maximumDegree - m_minimumDegree);
}

// Gives the angle from the arc's start, clockwise, with the unused gap split evenly between both
// ends. For an arc from -135 to 135 the gap half is 45: straight up gives 135, the middle. Just
// left of straight down (-179) gives -44, which clamps to the minimum, and just right of it (179)
// gives 314, which clamps to the maximum.
double CDial::degreeFromPosition(const QPoint& pos) const
{
    const double half = (360.0 - span()) / 2;
    const double angle =
        std::atan2(static_cast<double>(pos.x() - width() / 2), static_cast<double>(height() / 2 - pos.y())) *
        180.0 / std::numbers::pi;
    return degreeModulate(angle - m_minimumDegree + half) - half;
}

double CDial::degreeFromValue(int value) const
{
    const long long range = static_cast<long long>(maximum()) - minimum();
    if (range <= 0)
        return 0;
    const long long offset = std::clamp(static_cast<long long>(value) - minimum(), 0LL, range);
    // On a range of 0 to 100 and an arc of 270 degrees, value 50 lies at 135.
    return degreeModulate(static_cast<double>(offset) * span() / static_cast<double>(range));
}

int CDial::valueFromDegree(double degree) const
{
    const long long range = static_cast<long long>(maximum()) - minimum();
    const double arc = span();
    if (range <= 0 || arc <= 0 || !std::isfinite(degree))
        return minimum();
    const double clamped = std::clamp(degree, 0.0, arc);
    // Adding a half before the floor rounds to the nearest step: 135 of 270 degrees on a range of
    // 0 to 127 is 63.5, which gives 64.
    const auto steps = static_cast<long long>(std::floor(clamped * static_cast<double>(range) / arc + 0.5));
    return static_cast<int>(
        std::min(static_cast<long long>(minimum()) + steps, static_cast<long long>(maximum())));
}

int CDial::firstFrameRow() const
{
    // A disabled picture in row 0 pushes the value pictures down by one. They are taken as one
    // unbroken run: with five rows and the disabled picture in row 0 they are rows 1 to 4, and
    // with it in row 4 they are rows 0 to 3.
    return m_disabledImageIndex == 0 ? 1 : 0;
}

int CDial::lastFrameRow() const
{
    return firstFrameRow() + m_nSubImages - (m_disabledImageIndex >= 0 ? 1 : 0) - 1;
}

int CDial::currentIndex() const
{
    const int frames = m_nSubImages - (m_disabledImageIndex >= 0 ? 1 : 0);
    if (frames <= 0)
        return 0;
    const long long range = static_cast<long long>(maximum()) - minimum();
    int index = 0;
    if (range > 0)
    {
        // Splits the range evenly over the pictures. With 64 pictures on 0 to 127 a step is about
        // 1.98, so value 64 picks picture 32, while 127 comes out at 64 and is clamped to 63.
        const float step = static_cast<float>(range) / static_cast<float>(frames);
        const float position = static_cast<float>(static_cast<long long>(value()) - minimum()) / step;
        index = std::clamp(static_cast<int>(position), 0, frames - 1);
    }
    const int row = index + firstFrameRow();
    // Mirrors the row inside the run: in rows 1 to 4, row 1 becomes 4.
    return m_inverted ? firstFrameRow() + lastFrameRow() - row : row;
}

// Fine mode
// ----------------------------------------------------------------------------------------------------

void CDial::setFine(bool on)
{
    m_fine = on;
    // Stays set until a mouse handler finishes, so a Shift key pressed or released between two
    // moves is still noticed by the next move.
    m_fineChanged = true;
    // Fine turning continues from the value's own angle, so switching it on in mid-drag causes no
    // jump. Before a drag, mousePress does this instead.
    if (on && m_dragging && (m_knobMode == 0 || m_knobMode == 1))
        m_fineAngle = degreeFromValue(value());
}

void CDial::trackShift(Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (shift != m_fine)
        setFine(shift);
}

void CDial::highPrecisionUpdate(bool on)
{
    if (on != m_fine)
        setFine(on);
}

// Mouse
// --------------------------------------------------------------------------------------------------------

void CDial::mousePressEvent(QMouseEvent* event)
{
    // Shift is read before the press is handled, because mousePress branches on m_fine.
    trackShift(event->modifiers());
    if (event->button() == Qt::LeftButton)
    {
        mousePress(event->position().toPoint());
        m_dragging = true;
    }
    m_fineChanged = false;
    event->accept();
}

void CDial::mouseMoveEvent(QMouseEvent* event)
{
    trackShift(event->modifiers());
    if (event->buttons().testFlag(Qt::LeftButton) && m_dragging)
        mouseMove(event->position().toPoint());
    m_fineChanged = false;
    event->accept();
}

void CDial::mouseReleaseEvent(QMouseEvent* event)
{
    trackShift(event->modifiers());
    if (event->button() == Qt::LeftButton)
    {
        m_dragging = false;
        mouseRelease();
        if (!rect().contains(event->position().toPoint()))
            hideInformation();
    }
    m_fineChanged = false;
    event->accept();
}

void CDial::mousePress(const QPoint& pos)
{
    // The mode is read at the press and kept for the whole drag. Mode 0 jumps to the pointer, mode
    // 1 keeps the distance between pointer and value, and mode 2 counts linear pointer travel.
    if (m_memAPI)
        m_knobMode = m_memAPI->MAPI_knobMode();
    const double angle = degreeFromPosition(pos);
    if (m_knobMode == 2)
        m_linearStart = value();
    if (m_fine)
    {
        if (m_knobMode == 0 || m_knobMode == 1)
            m_fineAngle = degreeFromValue(value());
    }
    else if (m_knobMode == 1)
    {
        m_relativeOffset = angle - degreeFromValue(value());
    }
    else if (m_knobMode == 0)
    {
        setValue(valueFromDegree(angle));
    }
    m_lastAngle = angle;
    m_lastPosition = pos;
    m_linearAccumulator = 0;
    if (m_knobMode == 2)
    {
        // The linear drag hides the pointer and holds it at the dial's centre, so the screen edge
        // cannot stop the movement. The old position is saved before the warp, for mouseRelease to
        // go back to.
        m_blankCursor->push();
        m_pointerHidden = true;
        m_savedPointer = NS_Widgets::pointerControl().position();
        const QPoint centre(width() / 2, height() / 2);
        if (pos != centre)
            NS_Widgets::pointerControl().warp(this, mapToGlobal(centre));
        m_lastPosition = centre;
    }
}

void CDial::mouseMove(const QPoint& pos)
{
    const double angle = degreeFromPosition(pos);
    // Takes the short way round, so crossing the gap does not throw the value to the other end.
    // From 314 to -44 the raw difference is -358, which becomes 2; the angle goes on to 316 and
    // the value stays at the maximum.
    const double delta = degreeModulate(angle - m_lastAngle + 180) - 180;
    const double continuous = m_lastAngle + delta;
    double nextAngle = continuous;
    if (m_fine)
        m_fineAngle = std::clamp(m_fineAngle + delta * m_magnification, 0.0, span());
    const long long range = static_cast<long long>(maximum()) - minimum();

    if (m_knobMode == 2)
    {
        // Right and up both raise the value. The last position is the centre, so the move event
        // caused by the warp itself adds 0 pixels.
        double pixels = (pos.x() - m_lastPosition.x()) - (pos.y() - m_lastPosition.y());
        if (m_fine)
            pixels *= m_magnification;
        m_linearAccumulator += NS_Widgets::linearDragRate(range) * pixels;
        // The accumulator stays where the value reaches an end, so a turn back leaves the end at once.
        const double reached = m_linearStart + m_linearSpeed * m_linearAccumulator;
        if (reached < minimum())
            m_linearAccumulator = (minimum() - static_cast<double>(m_linearStart)) / m_linearSpeed;
        else if (reached > maximum())
            m_linearAccumulator = (maximum() - static_cast<double>(m_linearStart)) / m_linearSpeed;
        // The value is rebuilt from the start of the drag, not from the last value, so fractions
        // add up: at speed 1, three moves worth 0.4 make 1.2 and give one step.
        setValue(m_linearStart + static_cast<int>(std::trunc(m_linearSpeed * m_linearAccumulator)));
    }
    else if (m_knobMode == 1 && !m_fine)
    {
        if (m_fineChanged)
        {
            // Leaving fine mode measures the offset afresh, since the pointer has run ahead of the
            // value. With the pointer at 150 and the value at 100 degrees the offset is 50, and
            // turning goes on from 100.
            m_relativeOffset = degreeFromPosition(pos) - degreeFromValue(value());
            nextAngle = degreeFromPosition(pos);
        }
        setValue(valueFromDegree(nextAngle - m_relativeOffset));
    }
    else if (m_knobMode == 0 && !m_fine)
    {
        setValue(valueFromDegree(continuous));
    }
    else if (m_knobMode == 0 || m_knobMode == 1)
    {
        setValue(valueFromDegree(m_fineAngle));
    }

    m_lastAngle = nextAngle;
    m_lastPosition = pos;
    if (m_knobMode == 2)
    {
        const QPoint centre(width() / 2, height() / 2);
        if (pos != centre)
            NS_Widgets::pointerControl().warp(this, mapToGlobal(centre));
        m_lastPosition = centre;
    }
}

void CDial::mouseRelease()
{
    if (!m_pointerHidden)
        return;
    // The pointer goes back to where the drag began before its shape is restored. Modes 0 and 1
    // have left m_pointerHidden unset and return above.
    if (NS_Widgets::pointerControl().position() != m_savedPointer)
        NS_Widgets::pointerControl().warp(this, m_savedPointer);
    m_blankCursor->restore();
    m_pointerHidden = false;
}

// Wheel, keys, focus, enter
// -------------------------------------------------------------------------------------------

void CDial::wheelEvent(QWheelEvent* event)
{
    const QPoint pos = event->position().toPoint() - QPoint(1, 3);
    // A standard wheel notch reports 120, so a notch moves the value by one whatever singleStep
    // is.
    if (rect().contains(pos))
        setValue(dial_detail::steppedValue(*this, event->angleDelta().y() / 120));
    NS_Widgets::focusEditorWindow(this);
    event->accept();
}

void CDial::keyPressEvent(QKeyEvent* event)
{
    switch (event->key())
    {
    case Qt::Key_Left:
    case Qt::Key_Down:
        setValue(dial_detail::steppedValue(*this, -static_cast<long long>(singleStep())));
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        setValue(dial_detail::steppedValue(*this, singleStep()));
        break;
    case Qt::Key_PageUp:
        setValue(dial_detail::steppedValue(*this, pageStep()));
        break;
    case Qt::Key_PageDown:
        setValue(dial_detail::steppedValue(*this, -static_cast<long long>(pageStep())));
        break;
    case Qt::Key_Shift:
        highPrecisionUpdate(true);
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CDial::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
    {
        highPrecisionUpdate(false);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CDial::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus during a linear drag gives the cursor back early; m_pointerHidden stays
    // set, so the release still returns the pointer to its saved place.
    m_blankCursor->restore();
    QAbstractSlider::focusOutEvent(event);
}

void CDial::enterEvent(QEnterEvent* event)
{
    if (m_tip)
    {
        // The dial may have moved or been resized since the tip was created, so its place is
        // worked out again on entry.
        m_tip->move(x(), y() + height());
        m_tip->show();
        m_tip->raise();
    }
    showInformation();
    QAbstractSlider::enterEvent(event);
}

void CDial::leaveEvent(QEvent*) {}

void CDial::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        updateDial();
    QAbstractSlider::changeEvent(event);
}

void CDial::sliderChange(SliderChange change)
{
    QAbstractSlider::sliderChange(change);
    // The picture depends on the limits as well as the value, and a new range that leaves the
    // value alone sends no valueChanged.
    if (change == SliderRangeChange)
        updateDial();
}

// Double buffer
// ----------------------------------------------------------------------------------------------

void CDial::repaintScreenPrimitive(QPainter& painter)
{
    drawDial(painter);
}

void CDial::drawDial(QPainter& painter)
{
    const QSize grid(m_nImageCategories, m_nSubImages);
    if (!isEnabled() && m_disabledImageIndex >= 0)
    {
        NS_Utilities::drawPartialPixmap(painter, QPoint(m_category, m_disabledImageIndex), m_combinedImage,
                                        grid);
        return;
    }
    const int row = currentIndex();
    if (row < 0 || row >= m_nSubImages || m_combinedImage.isNull())
        return;
    if (isEnabled())
    {
        NS_Utilities::drawPartialPixmap(painter, QPoint(m_category, row), m_combinedImage, grid);
        return;
    }
    if (m_nImageCategories < 1)
        return;
    // The row check above has already shown that m_nSubImages is above 0, so this division is
    // defined.
    const QSize cell(m_combinedImage.width() / m_nImageCategories, m_combinedImage.height() / m_nSubImages);
    if (cell.isEmpty())
        return;
    QPixmap picture(cell);
    picture.fill(Qt::transparent);
    {
        // The inner painter has to end before the pixmap is read for the grey copy, hence the
        // block.
        QPainter cellPainter(&picture);
        NS_Utilities::drawPartialPixmap(cellPainter, QPoint(m_category, row), m_combinedImage, grid);
    }
    painter.drawImage(0, 0, NS_Utilities::applyGreyTransformation(picture));
}
