/*
 * Draws an equaliser's response curves with draggable band handles, both tied to parameters
 * reached through notifiers. polish builds the band and response records and registers as
 * observer; polishEx needs those records and lays out the handles. A parameter change enters
 * through process and ends in redraw, and repaintScreenPrimitive copies the parameters into the
 * records before it computes and draws. Drags run the other way: a point becomes a frequency, gain
 * or Q and is written to the parameter, not to the records. Drawing and mouse code share the
 * active band and the handle rectangles.
 */
#include "widgets/EqCurve.h"

#include <QDataStream>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace eq_curve
{

// The frequency indices the columns span.
constexpr int kLowestIndex = 0;
// Both ends count, so the span is 254 + 1 - 0 = 255 indices, the number the geometry below scales
// by.
constexpr int kHighestIndex = 254;

// Every mouse position is taken 1 pixel left and 3 pixels up of where the event says.
QPoint corrected(const QMouseEvent& event)
{
    return event.position().toPoint() - QPoint(1, 3);
}

// a / b in single precision, 0 when b is 0 (a span of nothing maps everything to the centre).
float ratio(float a, float b)
{
    return b == 0.0f ? 0.0f : a / b;
}

} // namespace eq_curve

// Works from the inside out: the values array is reached through response, so it has to go first.
// Null data and null parts within it are accepted.
void freeEqData(SEqData* data)
{
    if (!data)
        return;
    if (data->response)
        delete[] data->response->values;
    delete data->response;
    delete data->bands;
    delete data;
}

CEqCurve::CEqCurve(QWidget* parent, const char*) : TDoubleBuffered(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // in mouseMoveEvent depends on moves with none pressed.
    setMouseTracking(true);
    // A click gives the widget focus, so that focusOutEvent can later drop the active band.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, SIGNAL(requestUpdateRecalc()), this, SLOT(forceUpdateRecalc()));
}

CEqCurve::~CEqCurve()
{
    // Both structures belong to the widget, also when handed in through setEqData or
    // setTempEqData, so they must come from new and must not be the same object.
    freeEqData(m_eqData);
    freeEqData(m_tempEqData);
}

// Binding
// ----------------------------------------------------------------------------------------------------------

bool CEqCurve::ready() const
{
    return m_memAPI && memAPIReady();
}

// The widget and the notifier are bound separately, so both are tested. The notifier may be null,
// as for a band without a Q.
bool CEqCurve::usable(const CSimpleNotifier* notifier) const
{
    return ready() && notifier && notifier->memAPIReady();
}

// An unusable notifier reads as 0, which callers can't tell from a stored 0. The default, minimum
// and maximum readers do the same, so a band without a Q notifier has a Q range of 0 to 0.
int CEqCurve::readNotifier(const CSimpleNotifier* notifier) const
{
    if (!usable(notifier))
        return 0;
    return m_memAPI->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false, nullptr);
}

void CEqCurve::writeNotifier(CSimpleNotifier* notifier, int value)
{
    if (!usable(notifier))
        return;
    NS_Widgets::writeValue(*m_memAPI, *notifier, value);
}

int CEqCurve::notifierDefault(const CSimpleNotifier* notifier) const
{
    if (!usable(notifier))
        return 0;
    return m_memAPI->MAPI_getIndParamDefault(notifier->element, notifier->param, notifier->channel, false,
                                             nullptr);
}

int CEqCurve::notifierMin(const CSimpleNotifier* notifier) const
{
    return usable(notifier)
               ? m_memAPI->MAPI_getIndParamMin(notifier->element, notifier->param, notifier->channel, nullptr)
               : 0;
}

int CEqCurve::notifierMax(const CSimpleNotifier* notifier) const
{
    return usable(notifier)
               ? m_memAPI->MAPI_getIndParamMax(notifier->element, notifier->param, notifier->channel, nullptr)
               : 0;
}

void CEqCurve::setNamedAddress(const QString& text)
{
    m_addressList = text;
    TMemProxy::setNamedAddress(text);
}

// The subclass supplies getSimpleList, so this is called from polish and not from the constructor,
// where the call could not reach the subclass.
int CEqCurve::connectMemAPI()
{
    if (!ready())
        return IMemAPI::kSuccess;
    // The counter is raised for the length of the registration and must return to its old value,
    // so no return may slip in between the two changes.
    ++silenceCounter();
    // Cached so that disconnectMemAPI unregisters the same notifiers that were registered; copy
    // and reset in process walk this list too.
    m_simpleList = getSimpleList();
    for (CSimpleNotifier* notifier : m_simpleList)
        if (notifier && notifier->memAPIReady())
            m_memAPI->MAPI_registerObserver(this, notifier->observerId(), nullptr);
    --silenceCounter();
    return IMemAPI::kSuccess;
}

int CEqCurve::disconnectMemAPI()
{
    if (ready() && isConnected())
        for (CSimpleNotifier* notifier : m_simpleList)
            if (notifier && notifier->memAPIReady())
                m_memAPI->MAPI_unregisterObserver(this, notifier->observerId());
    // The connection is marked as gone even when the interface is not ready and nothing could be
    // unregistered.
    setConnected(false);
    return IMemAPI::kSuccess;
}

void CEqCurve::memapiChangeEvent(int) {}

int CEqCurve::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!ready())
        return IMemAPI::kSuccess;
    // Qt widgets may be touched only from the GUI thread, so a call from elsewhere is posted
    // through the interface and ends here. The posted event is given neither the operation nor the
    // data.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    switch (operation)
    {
    case kProxyCopy:
        // For a copy, rawData is a QDataStream pointer passed under another type; null skips the
        // copy. The values go out in the order of getSimpleList.
        if (auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)))
            for (CSimpleNotifier* notifier : m_simpleList)
                if (usable(notifier))
                    TParamInfoWriter(*notifier, readNotifier(notifier), stream, -1);
        break;
    case kProxyPaste:
        break;
    case kProxyReset:
        // With an active band the reset covers that band's parameters; otherwise it covers the
        // whole list.
        if (m_activeBand >= 0 && m_activeBand < m_bandCount)
            setBandDefaultParameter();
        else
            for (CSimpleNotifier* notifier : m_simpleList)
                setDefaultParameter(notifier);
        break;
    default:
        // The flag keeps at most one recalculation request open; forceUpdateRecalc clears it.
        if (!m_recalcPending)
        {
            m_recalcPending = true;
            emit requestUpdateRecalc();
        }
        break;
    }
    return IMemAPI::kSuccess;
}

void CEqCurve::forceUpdateRecalc()
{
    // Cleared before the redraw, so that a change arriving while drawing can request another one.
    m_recalcPending = false;
    redraw();
}

// EQ data and band parameters
// -------------------------------------------------------------------------------------------------

void CEqCurve::init(SEqData* data, int count)
{
    if (!data)
        return;
    // The old records are freed so that init can run again on the same data. Both pointers must
    // therefore be null or own what an earlier init allocated.
    if (data->response)
        delete[] data->response->values;
    delete data->response;
    delete data->bands;
    const int columns = std::max(0, responseLength());
    data->response = new SEqResponse;
    // An empty graph area still gets one element, so values is a real pointer, while count keeps
    // the true 0. The trailing parentheses set the elements to zero.
    data->response->values = new std::int32_t[static_cast<std::size_t>(std::max(columns, 1))]();
    data->response->count = columns;
    data->response->lowestIndex = eq_curve::kLowestIndex;
    data->response->highestIndex = eq_curve::kHighestIndex;
    data->bands = new SEqBands;
    // Clamped because the loop below and later readers index the band array by this count.
    data->bands->count = static_cast<std::uint8_t>(std::clamp(count, 0, kEqMaxBands));
    for (int b = 0; b < data->bands->count; ++b)
    {
        SEqBand& band = data->bands->bands[b];
        band.group = static_cast<std::uint8_t>(b);
        band.type = kEqPeaking;
        band.gain = 0;
        band.frequency = 0;
        band.qCode = 40;
        band.curveVariant = 1;
        band.parallelContribution = 1;
        band.on = 1;
        band.bypass = 0;
    }
}

void CEqCurve::setEqData(SEqData* data)
{
    if (data)
        m_eqData = data;
}

void CEqCurve::setTempEqData(SEqData* data)
{
    if (data)
        m_tempEqData = data;
}

int CEqCurve::dataBandCount() const
{
    return m_eqData && m_eqData->bands ? std::min<int>(m_eqData->bands->count, kEqMaxBands) : 0;
}

// Gives null for a band outside the records, which the setters rely on to ignore it. The pointer
// lasts until init replaces the bands.
SEqBand* CEqCurve::bandRecord(int band) const
{
    if (band < 0 || band >= dataBandCount())
        return nullptr;
    return &m_eqData->bands->bands[band];
}

int CEqCurve::getGainParameter(int band) const
{
    return readNotifier(getGainIndex(band));
}

int CEqCurve::getFreqParameter(int band) const
{
    return readNotifier(getFreqIndex(band));
}

int CEqCurve::getQParameter(int band) const
{
    return readNotifier(getQIndex(band));
}

int CEqCurve::getGainMinParameter(int band) const
{
    return notifierMin(getGainIndex(band));
}

int CEqCurve::getGainMaxParameter(int band) const
{
    return notifierMax(getGainIndex(band));
}

int CEqCurve::getQMinParameter(int band) const
{
    return notifierMin(getQIndex(band));
}

int CEqCurve::getQMaxParameter(int band) const
{
    return notifierMax(getQIndex(band));
}

int CEqCurve::getFreqMinParameter(int band) const
{
    return notifierMin(getFreqIndex(band));
}

int CEqCurve::getFreqMaxParameter(int band) const
{
    return notifierMax(getFreqIndex(band));
}

int CEqCurve::getGainDefaultParameter(int band) const
{
    return notifierDefault(getGainIndex(band));
}

int CEqCurve::gainDefault(int band) const
{
    return getGainDefaultParameter(band);
}

void CEqCurve::setGainParameter(int band, int value)
{
    writeNotifier(getGainIndex(band), value);
}

void CEqCurve::setFreqParameter(int band, int value)
{
    writeNotifier(getFreqIndex(band), value);
}

void CEqCurve::setQParameter(int band, int value)
{
    writeNotifier(getQIndex(band), value);
}

// The default of an unusable notifier reads as 0, but writeNotifier refuses that same notifier, so
// this 0 is not written.
void CEqCurve::setDefaultParameter(CSimpleNotifier* notifier)
{
    if (notifier)
        writeNotifier(notifier, notifierDefault(notifier));
}

void CEqCurve::setFreq(unsigned char value, EQBand band)
{
    if (SEqBand* record = bandRecord(band))
        record->frequency = value;
}

// Drops the fraction: with a ratio of 0.5, value 101 gives index 50. The result has 8 bits, so the
// product must stay below 256. mouseMoveEvent divides by the same ratio on the way back.
quint8 CEqCurve::frequencyIndex(int value) const
{
    return static_cast<quint8>(static_cast<int>(value * m_ratio));
}

void CEqCurve::getBandData(BAND_DATA& data, int band) const
{
    data.freq = getFreqParameter(band);
    data.gain = getGainParameter(band);
    data.q = getQParameter(band);
    data.freqMin = getFreqMinParameter(band);
    data.freqMax = getFreqMaxParameter(band);
    data.gainMin = getGainMinParameter(band);
    data.gainMax = getGainMaxParameter(band);
    data.qMin = getQMinParameter(band);
    data.qMax = getQMaxParameter(band);
}

// Geometry
// ----------------------------------------------------------------------------------------------------------

int CEqCurve::responseLength() const
{
    // QRect's right edge is inclusive, hence the + 1: left 10 and right 264 make 255 columns, and
    // a null rectangle makes 0.
    return m_graphArea.right() - m_graphArea.left() + 1;
}

// On false, painting stops after the background and the mouse code starts or continues no drag.
bool CEqCurve::validLength() const
{
    const int len = responseLength();
    return len >= 1 && len <= kEqMaxColumns;
}

// Rounds down: top 0 and bottom 100 put the centre at 101 / 2 = 50.
int CEqCurve::centreLine() const
{
    return m_graphArea.top() + (m_graphArea.bottom() - m_graphArea.top() + 1) / 2;
}

// Scales an index to a column and keeps it between those of the lowest and highest index. With 510
// columns k is 510 / 255 = 2, so index 100 lies 200 pixels right of the left edge and index 254
// lies 508.
int CEqCurve::FreqMemToXPos(int index) const
{
    const int low = eq_curve::kLowestIndex;
    const int high = eq_curve::kHighestIndex;
    const float k = eq_curve::ratio(static_cast<float>(responseLength()), static_cast<float>(high + 1 - low));
    const int offset = std::min(static_cast<int>(static_cast<float>(high) * k),
                                std::max(static_cast<int>(static_cast<float>(low) * k),
                                         static_cast<int>(static_cast<float>(index - low) * k)));
    return m_graphArea.left() + offset;
}

// Goes from a column back to an index, counting from one pixel right of the left edge. With 510
// columns k is 0.5, so left + 201 gives 100. Columns outside the area are clamped to 0 or 254.
int CEqCurve::XPosToFreqMem(int x) const
{
    const int low = eq_curve::kLowestIndex;
    const int high = eq_curve::kHighestIndex;
    const float k = eq_curve::ratio(static_cast<float>(high - low + 1), static_cast<float>(responseLength()));
    return std::clamp(static_cast<int>(static_cast<float>(x - m_graphArea.left() - 1) * k), low, high);
}

// Measures the gain from the band's default, which sits on the centre line. With a shown range of
// -12 to 12 over 240 pixels k is 10, so default + 6 lies 60 pixels above the centre. Values beyond
// the shown range stay at its edge.
int CEqCurve::GainMemToYPos(int value, int band) const
{
    const int offset = value - gainDefault(band);
    const float k = eq_curve::ratio(static_cast<float>(m_graphArea.bottom() - m_graphArea.top()),
                                    static_cast<float>(m_gainMax - m_gainMin));
    const int d = std::min(static_cast<int>(static_cast<float>(m_gainMax) * k),
                           std::max(static_cast<int>(static_cast<float>(m_gainMin) * k),
                                    static_cast<int>(static_cast<float>(offset) * k)));
    return centreLine() - d;
}

// Turns height above the centre line into gain, the reverse of GainMemToYPos, and adds the default
// back last, since both ranges are relative to it.
int CEqCurve::YPosToGainMem(int y, int band) const
{
    const float k = eq_curve::ratio(static_cast<float>(m_gainMax - m_gainMin),
                                    static_cast<float>(m_graphArea.bottom() - m_graphArea.top()));
    int d = static_cast<int>(static_cast<float>(centreLine() - y) * k);
    d = std::min(m_gainMax, std::max(m_gainMin, d));
    // The settable range may be narrower than the shown one. With -12 to 12 shown and -10 to 10
    // settable, a drag to the top gives 12 and then 10.
    d = std::min(m_realGainMax, std::max(m_realGainMin, d));
    return d + gainDefault(band);
}

// Remembers the Q and the height at the press, so that valueFromPoint can work from the distance
// dragged and not from the absolute position.
void CEqCurve::setValueBase(int q, int y)
{
    m_qAtPress = q;
    m_qReference = centreLine() - y;
}

int CEqCurve::valueFromPoint(const QPoint& point) const
{
    BAND_DATA data;
    getBandData(data, m_activeBand);
    // Two pixels make one step, and up raises the value: pressed 30 pixels above the centre and
    // now at 50, Q grows by (50 - 30) / 2 = 10. A single pixel changes nothing.
    const int v = m_qAtPress + (centreLine() - point.y() - m_qReference) / 2;
    if (v > data.qMax)
        return data.qMax;
    return v > data.qMin ? v : data.qMin;
}

QPoint CEqCurve::handlePosition(int band) const
{
    return QPoint(FreqMemToXPos(frequencyIndex(getFreqParameter(band))),
                  GainMemToYPos(getGainParameter(band), band));
}

// The first match wins, so where handles overlap the lowest band is taken. A hidden handle has a
// null rectangle, which contains no point.
int CEqCurve::bandAt(const QPoint& point) const
{
    for (int b = 0; b < m_handleRects.size(); ++b)
        if (m_handleRects.at(b).contains(point))
            return b;
    return -1;
}

// Drawing
// -----------------------------------------------------------------------------------------------------------

void CEqCurve::polish()
{
    if (!m_eqData)
        m_eqData = new SEqData;
    // A structure set beforehand is kept as an object, but its contents are rebuilt here for the
    // current graph area.
    init(m_eqData, m_bandCount);
    connectMemAPI();
}

// Second half of the setup, for subclasses to call after polish, when the band records exist and
// their types are set. It is meant to run once, because the handle rectangles are appended.
void CEqCurve::polishEx()
{
    if (!m_tempEqData)
        m_tempEqData = new SEqData;
    // A one-band scratch structure, which readyDrawEQLine uses to draw a band's curve on its own.
    init(m_tempEqData, 1);
    setLinesColor();
    const int h = m_handleImages > 0 ? m_handleImage.height() / (2 * m_handleImages) : 0;
    for (int b = 0; b < dataBandCount(); ++b)
    {
        const QPoint at = handlePosition(b);
        m_handleRects.append(
            QRect(QPoint(at.x() - h / 2 - 2, at.y() - h / 2 - 2),
                  QPoint(at.x() - h / 2 + m_handleImage.width() + 1, at.y() - h / 2 + h + 1)));
    }
    // Holds the widget at its present size, as the response buffer and the handle rectangles were
    // laid out for it.
    setFixedSize(size());
}

QSize CEqCurve::sizeHint() const
{
    return m_pixmap.size();
}

void CEqCurve::redraw()
{
    updateErasePixmap();
    update();
}

// Nothing is painted here; redraw renews the erase pixmap instead.
void CEqCurve::paintEvent(QPaintEvent*) {}

// Calculation and drawing stay paired because the response buffer is overwritten by the next call,
// and the scratch structure is reused for one band after another.
void CEqCurve::computeAndDraw(SEqData* data, const QColor& colour, QPainter& painter)
{
    if (!data || !data->response || !data->bands)
        return;
    Calc_EQGain(data->response, data->bands);
    drawEQLine(data, colour, &painter);
}

void CEqCurve::readyDrawEQLine(const QList<QColor>& colours, QPainter* painter, int band)
{
    const SEqBand* record = bandRecord(band);
    if (!painter || !record || !m_tempEqData || !m_tempEqData->bands)
        return;
    // The band is copied, so its group can become 0, its place in the one-band structure, without
    // disturbing the real record.
    m_tempEqData->bands->count = 1;
    m_tempEqData->bands->bands[0] = *record;
    m_tempEqData->bands->bands[0].group = 0;
    computeAndDraw(m_tempEqData, colours.value(band, QColor(Qt::gray)), *painter);
}

void CEqCurve::repaintScreenPrimitive(QPainter& painter)
{
    if (!ready())
        return;
    // The curves are computed from the records, so the current parameters are copied in first. The
    // shape and type hooks follow and let a subclass adjust the band types.
    for (int b = 0; b < dataBandCount(); ++b)
    {
        const int gain = getGainParameter(b);
        const int frequency = getFreqParameter(b);
        const int q = getQParameter(b);
        setFreq(frequencyIndex(frequency), b);
        setGain(static_cast<unsigned char>(gain), b);
        setQ(static_cast<unsigned char>(q), b);
        isSetShaParameter(b);
        isSetTypeParameter();
    }
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap);
    if (!validLength())
        return;

    if (isDrawEqLine())
    {
        // Layers run from back to front: the resting bands in their dim colours, the dragged band
        // in its bright one, then the combined curve in the last bright colour.
        const bool dragging = m_pressed && m_activeBand >= 0;
        for (int b = 0; b < dataBandCount(); ++b)
            if (isDrawHandle(b) && !(dragging && b == m_activeBand))
                readyDrawEQLine(m_offColors, &painter, b);
        if (dragging)
            readyDrawEQLine(m_onColors, &painter, m_activeBand);
        computeAndDraw(m_eqData, m_onColors.isEmpty() ? QColor(Qt::white) : m_onColors.last(), painter);
    }
    else
    {
        drawBoostLine(painter);
    }

    // Handles from the highest band down, the dragged or highlighted one last, on top.
    QList<int> order;
    for (int b = dataBandCount() - 1; b >= 0; --b)
        if (bandRecord(b)->type != kEqThrough)
            order.append(b);
    // Moves one handle to the end of the order. With five bands and the spotlight on 3, the order
    // 4 3 2 1 0 becomes 4 2 1 0 3.
    for (int i = 0; i < order.size(); ++i)
    {
        const int b = order.at(i);
        if ((m_pressed && b == m_activeBand) || b == m_spotlight)
        {
            order.removeAt(i);
            order.append(b);
            break;
        }
    }
    for (int b : order)
    {
        const QPoint at = handlePosition(b);
        drawHandles(painter, b, at.x(), at.y());
    }
}

void CEqCurve::drawEQLine(SEqData* data, const QColor& colour, QPainter* painter)
{
    if (!data || !data->response || !data->response->values || !painter)
        return;
    painter->save();
    painter->setPen(QPen(colour));
    // The response may exceed the shown gain range, and clipping keeps such parts of the curve out
    // of the surroundings.
    painter->setClipRect(m_graphArea);
    // Pixels per response unit. With a range of -12 to 12 over 240 pixels, a response of 6 *
    // kEqUnitsPerDecibel comes out about 60 pixels above the centre.
    const float s = eq_curve::ratio(static_cast<float>(m_graphArea.bottom() - m_graphArea.top()),
                                    static_cast<float>((m_gainMax - m_gainMin) * kEqUnitsPerDecibel));
    const int cy = centreLine();
    const int x1 = m_graphArea.left();
    // The smaller length is used, so that a graph area changed since init can't lead to a read
    // past the values.
    const int len = std::min(responseLength(), static_cast<int>(data->response->count));
    auto y = [&](int i) { return cy - static_cast<int>(static_cast<float>(data->response->values[i]) * s); };
    for (int i = 0; i < len; ++i)
    {
        // A segment needs the next value too, so the last column is drawn as a point.
        if (i + 1 < len)
            painter->drawLine(x1 + 1 + i, y(i), x1 + 2 + i, y(i + 1));
        else
            painter->drawLine(x1 + 1 + i, y(i), x1 + 1 + i, y(i));
    }
    painter->restore();
}

void CEqCurve::drawHandles(QPainter& painter, int band, int x, int y)
{
    const bool hasRect = band >= 0 && band < m_handleRects.size();
    if (!isDrawHandle(band))
    {
        // Emptying the rectangle keeps bandAt from finding a handle that isn't shown.
        if (hasRect)
            m_handleRects[band] = QRect();
        return;
    }
    if (m_handleImage.isNull())
    {
        painter.drawEllipse(QRect(QPoint(x, y), QPoint(x + 5, y + 5)));
        return;
    }
    // The image stacks two cells per handle, normal and highlighted: 100 pixels for five handles
    // give cells 10 high.
    const int h = m_handleImages > 0 ? m_handleImage.height() / (2 * m_handleImages) : 0;
    const int w = m_handleImage.width();
    if (hasRect)
        m_handleRects[band] =
            QRect(QPoint(x - w / 2 - 2, y - h / 2 - 2), QPoint(x - w / 2 + w + 1, y - h / 2 + h + 1));
    // Band 2 uses cell 4 normally and cell 5 while it is active or in the spotlight.
    const int cell = 2 * band + ((band == m_activeBand || band == m_spotlight) ? 1 : 0);
    const QPoint at(x - 2, y - h / 2);
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, cell), m_handleImage, QSize(1, 2 * m_handleImages),
                                    &at);
}

void CEqCurve::setSpotlight(int band)
{
    if (band == m_spotlight)
        return;
    m_spotlight = band;
    redraw();
}

// Hooks
// ------------------------------------------------------------------------------------------------------------

void CEqCurve::drawBoostLine(QPainter&) {}

bool CEqCurve::isDrawEqLine() const
{
    return true;
}

bool CEqCurve::isDrawHandle(int) const
{
    return true;
}

bool CEqCurve::isSetTypeParameter()
{
    return false;
}

bool CEqCurve::isSetShaParameter(int)
{
    return false;
}

// The first and last bands take no Q here. The result tells whether the value was written;
// subclasses with other rules override this.
bool CEqCurve::isSetQParameter(const QPoint& point)
{
    if (m_activeBand == 0 || m_activeBand == dataBandCount() - 1)
        return false;
    setQParameter(m_activeBand, valueFromPoint(point));
    return true;
}

// Besides answering, this sets the arrow cursor when the band takes no Q, so on false
// mouseCursorKind leaves the cursor alone.
bool CEqCurve::isQCursor()
{
    if (m_activeBand == 0 || m_activeBand == dataBandCount() - 1)
    {
        m_cursor = QCursor(Qt::ArrowCursor);
        return false;
    }
    return true;
}

// Cursor
// -----------------------------------------------------------------------------------------------------------

void CEqCurve::mouseCursorKind()
{
    switch (m_dragState)
    {
    case kDragFrequency:
        setMouseStatus(m_crossLr, m_crossLrCount, kDragFrequency);
        break;
    case kDragGain:
        setMouseStatus(m_crossUpDown, m_crossUpDownCount, kDragGain);
        break;
    case kDragQ:
        if (isQCursor())
            setMouseStatus(m_upDown, m_upDownCount, kDragQ);
        break;
    case kDragFrequencyAndGain:
        setMouseStatus(m_cross, m_crossCount, kDragFrequencyAndGain);
        break;
    }
}

// Cuts one cell out of a vertical strip and centres the hot spot on it. A missing strip leaves the
// current cursor in place.
void CEqCurve::setMouseStatus(const QPixmap& strip, int count, Drag_State state)
{
    if (count <= 0 || strip.isNull())
        return;
    const int height = strip.height() / count;
    // Kept so that mouseMoveEvent can see when the cell has changed, since pixmap cursors share
    // one shape.
    m_cursorCell = getCursorPixmapIndex(state);
    const QPixmap cell = strip.copy(0, m_cursorCell * height, strip.width(), height);
    if (!cell.isNull())
        m_cursor = QCursor(cell, cell.width() / 2, cell.height() / 2);
}

int CEqCurve::getCursorPixmapIndex(Drag_State state) const
{
    BAND_DATA data;
    getBandData(data, m_activeBand);
    auto limits = [](int value, int minimum, int maximum)
    {
        // Cell 1 stands for the maximum, 2 for the minimum and 0 for what lies between. The
        // maximum is tested first, so an empty range gives 1.
        if (value >= maximum)
            return 1;
        return value <= minimum ? 2 : 0;
    };
    switch (state)
    {
    case kDragFrequency:
        return limits(data.freq, data.freqMin, data.freqMax);
    case kDragGain:
        return limits(data.gain, data.gainMin, data.gainMax);
    case kDragQ:
        return limits(data.q, data.qMin, data.qMax);
    case kDragFrequencyAndGain:
    default:
        // The bits are the directions still open: 1 gain down, 2 frequency up, 4 frequency down, 8
        // gain up. Mid-range gives 15, and with the gain at its maximum 7 is left.
        return (data.gain > data.gainMin ? 1 : 0) + (data.freq < data.freqMax ? 2 : 0) +
               (data.freq > data.freqMin ? 4 : 0) + (data.gain < data.gainMax ? 8 : 0);
    }
}

void CEqCurve::applyOverrideCursor(bool onlyWhenDifferent)
{
    const QCursor* over = QGuiApplication::overrideCursor();
    if (onlyWhenDifferent && over && over->shape() == m_cursor.shape())
        return;
    // The old entry is popped before the new one goes on, so that Qt's cursor stack doesn't grow
    // with each change. An arrow is expressed by pushing nothing.
    QGuiApplication::restoreOverrideCursor();
    if (m_cursor.shape() != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(m_cursor);
}

// Mouse and focus
// --------------------------------------------------------------------------------------------------------

void CEqCurve::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) || !validLength())
        return;
    const QPoint p = eq_curve::corrected(*event);
    m_pressed = true;
    m_pressPoint = p;
    m_activeBand = -1;
    m_activeBand = bandAt(p);
    if (m_activeBand < 0)
        return;
    m_firstMovePending = true;
    redraw();
    const QPoint handle = handlePosition(m_activeBand);
    // The distance from handle to pointer is taken off during the drag, so the handle's position
    // is mapped and not the pointer's.
    m_grabOffset = QPoint(p.x() - handle.x(), p.y() - handle.y());
    const Qt::KeyboardModifiers held = NS_Widgets::modifierSource().modifiers();
    m_shiftAtPress = held.testFlag(Qt::ShiftModifier);
    m_optionAtPress = held.testFlag(Qt::AltModifier);
    // Alt alone selects Q at once. With Shift the axis is not known until the first move, so that
    // choice waits for mouseMoveEvent.
    if (m_optionAtPress && !m_shiftAtPress)
    {
        m_dragState = kDragQ;
        setValueBase(getQParameter(m_activeBand), p.y());
    }
    mouseCursorKind();
    applyOverrideCursor(false);
}

void CEqCurve::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = eq_curve::corrected(*event);
    if (!m_pressed)
    {
        m_activeBand = bandAt(p);
        redraw();
        if (m_activeBand >= 0)
        {
            m_cursor = QCursor(Qt::PointingHandCursor);
            showInformation();
        }
        else
        {
            m_cursor = QCursor(Qt::ArrowCursor);
            hideInformation();
        }
        applyOverrideCursor(true);
        // While a spotlight is set, hovering isn't reported.
        if (m_spotlight < 0)
            emit mouseOnHandle(m_activeBand);
        return;
    }
    if (m_activeBand < 0 || !validLength())
    {
        hideInformation();
        return;
    }
    // The mode is settled on the first move and then holds until release, so a Shift drag stays on
    // its axis.
    if (m_firstMovePending)
    {
        if (m_shiftAtPress)
        {
            const QPoint moved = p - m_pressPoint;
            // The larger movement decides: 5 across and 2 down drags the frequency. A tie goes to
            // the gain.
            m_dragState = std::abs(moved.x()) > std::abs(moved.y()) ? kDragFrequency : kDragGain;
        }
        else if (!m_optionAtPress)
        {
            m_dragState = kDragFrequencyAndGain;
        }
        m_firstMovePending = false;
    }
    const int low = eq_curve::kLowestIndex;
    const int high = eq_curve::kHighestIndex;
    const float columns =
        static_cast<float>(event->position().toPoint().x() + 2 - m_grabOffset.x() - m_graphArea.left()) *
        static_cast<float>(high + 1 - low);
    const int index = std::clamp(static_cast<int>(columns / static_cast<float>(responseLength())), low, high);
    const int gain = YPosToGainMem(p.y() - m_grabOffset.y(), m_activeBand);
    if (!ready())
        return;
    if (m_activeBand < dataBandCount())
    {
        if (m_dragState == kDragFrequency || m_dragState == kDragFrequencyAndGain)
        {
            // Undoes frequencyIndex: index 50 with a ratio of 0.5 gives 100. A zero ratio can't be
            // divided by and gives 0, which the parameter's limits then correct.
            int value = m_ratio != 0.0 ? static_cast<int>(index / m_ratio) : 0;
            value = std::max(value, getFreqMinParameter(m_activeBand));
            value = std::min(value, getFreqMaxParameter(m_activeBand));
            setFreqParameter(m_activeBand, value);
        }
        if (m_dragState == kDragGain || m_dragState == kDragFrequencyAndGain)
            setGainParameter(m_activeBand, gain);
        if (m_dragState == kDragQ)
            isSetQParameter(p);
    }
    const QCursor* over = QGuiApplication::overrideCursor();
    // A pixmap cursor needs a second test, because the shape is Qt::BitmapCursor whichever cell it
    // shows. It is rebuilt when the drag reaches or leaves a limit.
    if (over && over->shape() == m_cursor.shape() &&
        !(over->shape() == Qt::BitmapCursor && m_cursorCell != getCursorPixmapIndex(m_dragState)))
        return;
    mouseCursorKind();
    applyOverrideCursor(false);
}

void CEqCurve::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = eq_curve::corrected(*event);
    m_pressed = false;
    m_activeBand = bandAt(p);
    redraw();
    m_grabOffset = QPoint(-100, -100);
    m_pressPoint = QPoint(-1, -1);
    // A plain press doesn't set the mode, so this default decides which cursor it shows.
    m_dragState = kDragFrequencyAndGain;
    m_firstMovePending = false;
    if (m_activeBand >= 0)
    {
        m_cursor = QCursor(Qt::PointingHandCursor);
        showInformation();
    }
    else
    {
        m_cursor = QCursor(Qt::ArrowCursor);
        hideInformation();
    }
    applyOverrideCursor(false);
    if (m_spotlight < 0)
        emit mouseOnHandle(m_activeBand);
}

void CEqCurve::focusOutEvent(QFocusEvent* event)
{
    // With no active band, a later reset through process covers the whole list again.
    if (m_activeBand >= 0 && m_activeBand < m_bandCount)
    {
        m_activeBand = -1;
        redraw();
    }
    m_cursor = QCursor(Qt::ArrowCursor);
    // Ends a drag cut short by the loss of focus, so later moves count as hovering.
    m_pressed = false;
    QGuiApplication::restoreOverrideCursor();
    emit mouseOnHandle(-1);
    QWidget::focusOutEvent(event);
}

void CEqCurve::leaveEvent(QEvent*) {}
