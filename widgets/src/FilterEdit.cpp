/*
 * Draws a filter's response curve with drag handles on top. kMasterFilterList says which addresses
 * a type's handles move; setType turns that row into graph points, and the setReso, setFreq and
 * setDistance slots keep the numbers the curve is worked out from. On a paint, draw has
 * Calc_EQGain_R7Q fill m_area with one gain per pixel column and joins the results into a
 * polyline. Call setNamedAddress before setType, because the points take their notifiers from the
 * list it builds, and polish before the first paint, because it sizes m_area.
 */
#include "widgets/FilterEdit.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <complex>

namespace filter_edit
{

using Complex = std::complex<double>;

constexpr double kPi = 3.1415926535;
constexpr double kSampleRate = 44100.0;
constexpr double kBaseFrequency = 0.88355125;
// Equals damping(0), since (16 - 0) * 0.375 / 20 = 0.3. It serves sections whose damping does not
// follow the resonance.
constexpr double kFixedDamping = 1.9952623149688795; // 10^0.3
// Half of kSampleRate. secondCutoff stops here, where coefficient reaches its peak of 2 * sin(pi /
// 2) = 2.
constexpr double kNyquist = 22050.0;

// Address indices of a handle record: 0 resonance, 1 cutoff, 2 distance; 4 is address 0 and, on x, turns
// the drag round; 5 is none.
constexpr int kNone = 5;
// On y, as in the Lpf12_Bpf6 row, it simply selects address 0.
constexpr int kReversedResonance = 4;

// One draggable point: the address index moved along each axis, with kNone for an axis that stays
// fixed.
struct Handle
{
    int x;
    int y;
};

struct FilterRow
{
    const char* name;
    int id;
    // A slot with kNone on both axes makes no point, so Thru has no handles and the Dual rows have
    // two.
    Handle handles[2];
};

// The filter types, stored as the instrument lists them (Bpf6 before Bpfw); looked up by id.
const FilterRow kMasterFilterList[] = {
    {"Lpf24D", 0, {{1, 0}, {kNone, kNone}}},        {"Lpf24A", 1, {{1, 0}, {kNone, kNone}}},
    {"Lpf18", 2, {{1, 0}, {kNone, kNone}}},         {"Lpf18S", 3, {{1, 0}, {kNone, kNone}}},
    {"Lpf12", 4, {{1, 0}, {kNone, kNone}}},         {"Lpf6", 5, {{1, kNone}, {kNone, kNone}}},
    {"Hpf24D", 6, {{1, 0}, {kNone, kNone}}},        {"Hpf12A", 7, {{1, 0}, {kNone, kNone}}},
    {"Bpf12D", 8, {{1, 0}, {kNone, kNone}}},        {"Bpf6", 10, {{1, 0}, {kNone, kNone}}},
    {"Bpfw", 9, {{1, 0}, {kNone, kNone}}},          {"Bef12", 11, {{1, 0}, {kNone, kNone}}},
    {"Bef6", 12, {{1, 0}, {kNone, kNone}}},         {"DualLPF", 13, {{1, 0}, {2, kNone}}},
    {"DualHPF", 14, {{1, 0}, {2, kNone}}},          {"DualBPF", 15, {{1, 0}, {2, kNone}}},
    {"DualBEF", 16, {{1, 0}, {2, kNone}}},          {"Lpf12_Bpf6", 17, {{1, kReversedResonance}, {2, kNone}}},
    {"Thru", 18, {{kNone, kNone}, {kNone, kNone}}},
};

// Returns null for an id outside the table; typeName then gives an empty string, setType adds no
// points and the curve stays flat.
const FilterRow* findRow(int id)
{
    for (const FilterRow& row : kMasterFilterList)
        if (row.id == id)
            return &row;
    return nullptr;
}

// One state-variable section: numerator and denominator at z^-1.
struct Section
{
    Complex n;
    Complex d;
};

// Shared by the second-order sections. At z1 = 1 (0 Hz) the terms add up to k * k, the low-pass
// numerator, so lowPass has a gain of 1 there. A smaller delta moves the poles towards the unit
// circle and sharpens the peak.
Complex denominator(double delta, double k, Complex z1)
{
    return 1.0 + (k * k + delta * k - 2.0) * z1 + (1.0 - delta * k) * z1 * z1;
}

Section lowPass(double delta, double k, Complex z1)
{
    return {Complex(k * k, 0.0), denominator(delta, k, z1)};
}

// The numerator is (1 - z1) squared, which is zero at 0 Hz; gain then returns its floor value.
Section highPass(double delta, double k, Complex z1)
{
    return {1.0 - 2.0 * z1 + z1 * z1, denominator(delta, k, z1)};
}

Section bandPass(double delta, double k, Complex z1)
{
    return {k - k * z1, denominator(delta, k, z1)};
}

// The numerator vanishes where k * k = 2 - 2 * cos(omega). With k = 2 * sin(omega / 2) from
// coefficient, that is exactly the cutoff, so the notch sits there.
Section bandEliminate(double delta, double k, Complex z1)
{
    return {1.0 + (k * k - 2.0) * z1 + z1 * z1, denominator(delta, k, z1)};
}

// A one-pole section, with no damping to set. At 0 Hz numerator and denominator are both k, which
// gives 0 dB.
Section lowPass6(double k, Complex z1)
{
    return {Complex(k, 0.0), 1.0 - (1.0 - k) * z1};
}

// The gain of one section, or of one counted twice.
double gain(const Section& s, bool twice)
{
    // std::norm is the squared magnitude, so 10 * log10 of the ratio is already in decibels; a
    // section in series with itself doubles that to 20.
    const double n2 = std::norm(s.n);
    const double d2 = std::norm(s.d);
    // A pole right on the unit circle gives a fixed peak instead of a division by zero.
    if (d2 <= 0.0)
        return twice ? 40.0 : 20.0;
    const double ratio = n2 / d2;
    // The negated comparison also catches NaN, besides the zero that would send log10 to minus
    // infinity.
    if (!(ratio > 0.0))
        return twice ? -540.0 : -270.0;
    return (twice ? 20.0 : 10.0) * std::log10(ratio);
}

// Two sections in parallel.
double parallel(const Section& a, const Section& b)
{
    // The complex outputs are added before the magnitude is taken, so phase counts. Two equal
    // sections, as in kDualLPF at distance 128, double the amplitude: 10 * log10(4), about 6 dB
    // more than one.
    const double sum = std::norm(a.n / a.d + b.n / b.d);
    if (!(sum > 0.0))
        return -100.0;
    return 10.0 * std::log10(sum);
}

// Gives the k of the sections. It rises from 0 at 0 Hz to 2 at kNyquist; beyond that the sine
// would fall again.
double coefficient(double frequency)
{
    return 2.0 * std::sin(kPi * frequency / kSampleRate);
}

// 128 steps span five octaves: step 128 gives 0.88355125 * 32, about 28.3 Hz. The cutoff and the
// curve's columns share this scale.
double frequencyOfStep(double step)
{
    return kBaseFrequency * std::pow(2.0, step * 5.0 / 128.0);
}

// Ratio between the middle of the kBpfw band and either edge: 1 at resonance 0, rising to 2^2 = 4
// at 127.
double bandWidthFactor(int resonance)
{
    return std::pow(2.0, (resonance * 2400.0 / 127.0) / 1200.0);
}

} // namespace filter_edit

CFilterEdit::CFilterEdit(QWidget* parent, const char* name) : CGraphEdit(parent, name) {}

CFilterEdit::~CFilterEdit() = default;

QString CFilterEdit::typeName(int id)
{
    const filter_edit::FilterRow* row = filter_edit::findRow(id);
    return row ? QString::fromLatin1(row->name) : QString();
}

// Works in steps of 0.375 dB: resonance 0 gives 10^0.3, about 2, and 16 gives 1. Higher values
// fall below 1 and sharpen the peak.
double CFilterEdit::damping(int resonance)
{
    return std::pow(10.0, ((16 - resonance) * 0.375) / 20.0);
}

// For kBpfw the cutoff is the middle of the band: this returns the lower edge and secondCutoff the
// upper one. At resonance 127 they lie at a quarter and four times the cutoff, before the limit at
// kNyquist.
double CFilterEdit::firstCutoff(int type, int cutoff, int resonance)
{
    const double fc1 = filter_edit::frequencyOfStep(cutoff);
    if (type == kBpfw)
        return fc1 / filter_edit::bandWidthFactor(resonance);
    return fc1;
}

double CFilterEdit::secondCutoff(int type, int cutoff, int resonance, int distance)
{
    const double fc1 = filter_edit::frequencyOfStep(cutoff);
    double fc2 = 0.0;
    if (type == kLpf18S)
        fc2 = fc1 * 9.877641899176583; // 3965 cents
    else if (type == kBpfw)
        fc2 = fc1 * filter_edit::bandWidthFactor(resonance);
    else
    {
        // 128 means no distance and one unit is 75 cents, so 144 gives 16 * 75 = 1200, an octave
        // up. The formula would make 9525 of 255; 9600 mirrors the -9600 of distance 0.
        const double cents = distance == 255 ? 9600.0 : (distance - 128) * 75.0;
        // The distance is rounded to a whole step first: an octave is 128 / 5 = 25.6 steps and
        // becomes 26.
        fc2 = filter_edit::frequencyOfStep(cutoff + std::floor(cents / 1200.0 * 128.0 / 5.0 + 0.5));
    }
    return std::min(fc2, filter_edit::kNyquist);
}

void CFilterEdit::Calc_EQGain_R7Q(T_GAINGRAPH_AREA_R7Q& area, int type, int cutoff, int resonance,
                                  int distance)
{
    using namespace filter_edit;
    // Cleared before the early return, so kThru and unknown types leave a flat 0 dB line rather
    // than the previous curve.
    std::fill(area.gains.begin(), area.gains.end(), 0);
    const int n = area.count();
    if (n == 0 || !findRow(type) || type == kThru)
        return;
    const double d = damping(resonance);
    const double d0 = kFixedDamping;
    const double k1 = coefficient(firstCutoff(type, cutoff, resonance));
    const double k2 = coefficient(secondCutoff(type, cutoff, resonance, distance));
    const double span = area.last - area.first;
    for (int i = 0; i < n; ++i)
    {
        // Spreads the columns from first towards last and rounds to a whole step. With first 0,
        // last 200 and n 101, column 50 gives about 99.01 + 0.5, hence step 99.
        const double step = std::floor(i * span / n + area.first + 0.5);
        const double omega = kPi * (2.0 * frequencyOfStep(step) / kSampleRate);
        // z^-1 on the unit circle, where the section formulas yield the response at this column's
        // frequency.
        const Complex z1 = std::polar(1.0, -omega);
        double db = 0.0;
        switch (type)
        {
        case kLpf24D:
            db = gain(lowPass(d, k1, z1), true);
            break;
        case kLpf24A:
            // Unlike kLpf24D, the second section keeps the fixed damping, so the resonance shapes
            // just one of the two.
            db = gain(lowPass(d, k1, z1), false) + gain(lowPass(d0, k1, z1), false);
            break;
        case kLpf18:
            db = gain(lowPass(d, k1, z1), false) + gain(lowPass6(k1, z1), false);
            break;
        case kLpf18S:
            db = gain(lowPass(d, k2, z1), false) + gain(lowPass6(k1, z1), false);
            break;
        case kLpf12:
            db = gain(lowPass(d, k1, z1), false);
            break;
        case kLpf6:
            db = gain(lowPass6(k1, z1), false);
            break;
        case kHpf24D:
            db = gain(highPass(d, k1, z1), true);
            break;
        case kHpf12A:
            db = gain(highPass(d, k1, z1), false);
            break;
        case kBpf12D:
            db = gain(bandPass(d, k1, z1), true);
            break;
        case kBpfw:
            // The resonance has already gone into k1 and k2 as the band's edges, so both sections
            // use the fixed damping.
            db = gain(highPass(d0, k1, z1), false) + gain(lowPass(d0, k2, z1), false);
            break;
        case kBpf6:
            db = gain(bandPass(d, k1, z1), false);
            break;
        case kBef12:
            db = gain(bandEliminate(d, k1, z1), true);
            break;
        case kBef6:
            db = gain(bandEliminate(d, k1, z1), false);
            break;
        case kDualLPF:
            db = parallel(lowPass(d, k1, z1), lowPass(d, k2, z1));
            break;
        case kDualHPF:
            db = parallel(highPass(d, k1, z1), highPass(d, k2, z1));
            break;
        case kDualBPF:
            db = parallel(bandPass(d, k1, z1), bandPass(d, k2, z1));
            break;
        case kDualBEF:
            // In series, so decibels add and both notches survive; in parallel, one section would
            // fill the other's notch.
            db = gain(bandEliminate(d, k1, z1), false) + gain(bandEliminate(d, k2, z1), false);
            break;
        case kLpf12_Bpf6:
            db = parallel(lowPass(d, k1, z1), bandPass(d, k2, z1));
            break;
        default:
            break;
        }
        // Stored in units of 1/512 dB, so 6 dB becomes 3072. draw divides by 512 again, and the
        // two factors must stay equal.
        area.gains[static_cast<size_t>(i)] = static_cast<qint32>(db * 512.0);
    }
}

// Ties the first three addresses, by position, to resonance, cutoff and distance. Points made
// earlier keep their former notifiers until setType runs again.
void CFilterEdit::setNamedAddress(const QString& text)
{
    CGraphEdit::setNamedAddress(text);
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    const char* receivers[] = {SLOT(setReso(int)), SLOT(setFreq(int)), SLOT(setDistance(int))};
    for (int i = 0; i < 3 && i < notifiers.size(); ++i)
        connect(notifiers.at(i), SIGNAL(valueChanged(int)), this, receivers[i], Qt::AutoConnection);
}

// Gives null for an index beyond the bound addresses. kNone has no case of its own here, so
// setType tests for it before calling.
CSimpleNotifier* CFilterEdit::notifierAt(int index) const
{
    if (index == filter_edit::kReversedResonance)
        index = 0;
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    return index >= 0 && index < notifiers.size() ? notifiers.at(index) : nullptr;
}

void CFilterEdit::setType(int type)
{
    m_type = type;
    // This also ends a drag in progress, because the old point indices mean nothing for the new
    // row.
    ClearPoints();
    if (const filter_edit::FilterRow* row = filter_edit::findRow(type))
    {
        for (const filter_edit::Handle& handle : row->handles)
        {
            if (handle.x == filter_edit::kNone && handle.y == filter_edit::kNone)
                continue;
            GraphPoint point;
            // A null notifier leaves the axis with value and range 0, and the equal limits make
            // GetAllowedDragModes treat it as fixed.
            point.xNotifier = handle.x == filter_edit::kNone ? nullptr : notifierAt(handle.x);
            point.yNotifier = handle.y == filter_edit::kNone ? nullptr : notifierAt(handle.y);
            point.xDirection = handle.x == filter_edit::kReversedResonance ? -1 : 1;
            AddPoint(point);
        }
    }
    // Reads the values into the new points. Without a memory API it returns early, so the redraw
    // below is still needed.
    connectMemAPI();
    redraw();
}

// Refreshes a single axis instead of the whole graph: resonance is y of point 0, cutoff x of point
// 0 and distance x of point 1. A type without that point is left alone.
void CFilterEdit::getCalcValue(CALCULATE_VALUE which)
{
    double value = 0;
    double low = 0;
    double high = 0;
    bool ok = false;
    if (which == kResonance && !m_points.isEmpty())
    {
        GraphPoint& point = m_points[0];
        if (point.yNotifier)
            point.yNotifier->getInformation(value, low, high, ok);
        point.yValue = static_cast<int>(value);
        point.yMin = static_cast<int>(low);
        point.yMax = static_cast<int>(high);
    }
    else if (which == kCutoff && !m_points.isEmpty())
    {
        GraphPoint& point = m_points[0];
        if (point.xNotifier)
            point.xNotifier->getInformation(value, low, high, ok);
        point.xValue = static_cast<int>(value);
        point.xMin = static_cast<int>(low);
        point.xMax = static_cast<int>(high);
    }
    else if (which == kDistance && m_points.size() > 1)
    {
        GraphPoint& point = m_points[1];
        if (point.xNotifier)
            point.xNotifier->getInformation(value, low, high, ok);
        point.xValue = static_cast<int>(value);
        point.xMin = static_cast<int>(low);
        point.xMax = static_cast<int>(high);
    }
}

// The curve uses m_resonance and the handle uses the point's yValue, so both are updated. The
// silence counter is not consulted here, so the curve also follows changes that memapiChangeEvent
// skips.
void CFilterEdit::setReso(int resonance)
{
    m_resonance = static_cast<quint8>(resonance);
    getCalcValue(kResonance);
    redraw();
}

void CFilterEdit::setFreq(int cutoff)
{
    m_cutoff = static_cast<quint16>(cutoff);
    getCalcValue(kCutoff);
    redraw();
}

void CFilterEdit::setDistance(int distance)
{
    m_distance = static_cast<quint8>(distance);
    getCalcValue(kDistance);
    redraw();
}

void CFilterEdit::polish()
{
    CGraphEdit::polish();
    // One entry more than the width, because draw runs from column 0 to width inclusive.
    m_area.gains.assign(static_cast<size_t>(std::max(width(), 0) + 1), 0);
    m_polished = true;
}

void CFilterEdit::UpdatePoints(PointList& list)
{
    const int w = width();
    const int h = graphHeight();
    const int half = h / 2;
    const bool dual = m_type >= kDualLPF && m_type <= kLpf12_Bpf6;
    if (m_type < 0 || m_type > kLpf12_Bpf6)
        return;
    for (int k = 0; k < list.size(); ++k)
    {
        GraphPoint& point = list[k];
        // Value 0 lands at x = 2 and 255 at w - 4, which keeps the handle inside the graph.
        point.xPos = (w - 6) * point.xValue / 255 + 2;
        // Resonance 0 sits on the middle line and 127 two pixels from the top: with h = 100, (2 -
        // 50) * 127 / 127 + 50 = 2.
        if (k == 0)
            point.yPos = (2 - half) * point.yValue / 127 + half;
        else if (dual)
            point.yPos = h - 4;
    }
}

// The base calls this when there are points; repaintScreenPrimitive covers a graph without them.
void CFilterEdit::DrawLines(QPainter& painter, PointList&)
{
    draw(painter);
}

void CFilterEdit::repaintScreenPrimitive(QPainter& painter)
{
    CGraphEdit::repaintScreenPrimitive(painter);
    if (!m_points.isEmpty())
        return;
    // The base leaves the text colour in the painter, so the line colour has to be set again.
    painter.setPen(lineColor());
    draw(painter);
}

void CFilterEdit::draw(QPainter& painter)
{
    if (!m_polished || m_area.gains.empty())
        return;
    Calc_EQGain_R7Q(m_area, m_type, m_cutoff, m_resonance, m_distance);
    const int h = graphHeight();
    // Pixels per decibel: the height spans 120 dB with 0 dB in the middle. At h = 121 a gain of 6
    // dB is 6 pixels.
    const double scale = (h - 1) / 120.0;
    // The area keeps the width it had at polish: a wider widget draws only as far as the area reaches.
    const int last = std::min(width(), m_area.count() - 1);
    QPolygon line;
    for (int x = 0; x <= last; ++x)
    {
        const auto offset = static_cast<qint16>(m_area.gains[static_cast<size_t>(x)] * scale / 512.0);
        line.append(QPoint(x, h / 2 - offset));
    }
    painter.save();
    // Deep cuts run far below the graph, down to -540 dB, and the clip hides them. restore lifts
    // it again so that handles and labels drawn afterwards are not cut.
    painter.setClipRect(QRect(0, 0, graphRect().width(), graphRect().height()));
    painter.drawPolyline(line);
    painter.restore();
}

QList<IMemAPI::TSingleAddress*> CFilterEdit::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return addresses;
    // A drag sets m_hover to -1, so the dragged point is taken then. With neither, i is -1 and the
    // list stays empty.
    const int i = m_hover >= 0 ? m_hover : m_drag;
    if (i == 0 && !m_points.isEmpty())
    {
        if (CSimpleNotifier* cutoff = notifierAt(kCutoff))
            addresses.append(cutoff);
        if (CSimpleNotifier* resonance = notifierAt(kResonance))
            addresses.append(resonance);
    }
    else if (i == 1 && m_points.size() > 1 && m_type >= kDualLPF && m_type <= kLpf12_Bpf6)
    {
        if (CSimpleNotifier* distance = notifierAt(kDistance))
            addresses.append(distance);
    }
    return addresses;
}
