/*
 * Draws a periodic wave inside a delay, fade-in, hold and fade-out envelope that is shaped by up
 * to four handles. The slots store the wave kind, interval, phase, play mode and user steps and
 * then redraw; userValues delays its redraw through a timer. When painting, DrawLines draws the
 * envelope and calls waveLine, which places the handles, lets rawWave turn cycles of 256 samples
 * into pixels and lets calculationGraphDraw scale them by the envelope. Samples lie around 0, the
 * centre line, with 256 as full height. checkHandleValue rebuilds the handles when the hold
 * reaches or leaves its maximum.
 */
#include "widgets/CommonLFO.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "widgets/WidgetSeams.h"

namespace common_lfo
{

using Wave = CCommonLFO::Wave;

// The divisors of the tempo-synchronised speeds, for tempo indices 5 .. 24.
constexpr int kTempoSpeed[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Lookups subtract the first index, so the table above needs one entry for each index in this
// range: 24 - 5 + 1 = 20.
constexpr int kFirstTempoIndex = 5;
constexpr int kLastTempoIndex = 24;
// A wider interval would only stack whole cycles on one pixel; the drawing stops widening there.
constexpr float kWidestInterval = 512.0f;

// lastHigh itself is still high, so 63 gives 64 high samples, a quarter of the cycle. The levels
// differ by 512, which is the jump rawWave looks for to draw a vertical edge.
Wave square(int lastHigh)
{
    Wave wave{};
    for (int i = 0; i < 256; ++i)
        wave[i] = i <= lastHigh ? 256 : -256;
    return wave;
}

// A fixed sequence of random levels in -252 .. 255 after the given first eight.
Wave randomWave(const std::array<int, 8>& first, unsigned int seed)
{
    Wave wave{};
    for (int i = 0; i < 8; ++i)
        wave[i] = first[i];
    unsigned int state = seed;
    for (int i = 8; i < 256; ++i)
    {
        state = state * 1103515245u + 12345u;
        wave[i] = static_cast<int>((state >> 16) % 508u) - 252;
    }
    return wave;
}

// Fills one cycle for each built-in kind, indexed by the kind. The peaks must be hit exactly,
// because isExtreme compares samples with them for equality.
std::array<Wave, 15> makeTables()
{
    std::array<Wave, 15> tables{};
    for (int i = 0; i < 256; ++i)
    {
        // Rises to 256 at sample 64, falls to -256 at 192 and is back at -4 at 255, so the next
        // cycle continues it at 0.
        tables[CCommonLFO::kTriangle][i] = i <= 64    ? 4 * i
                                           : i <= 192 ? 256 - 4 * (i - 64)
                                                      : -256 + 4 * (i - 192);
        tables[CCommonLFO::kTriangleHalf][i] = i <= 128 ? 2 * i : 256 - 2 * (i - 128);
        // Leaving out the value 45 lets 256 samples run from 0 to exactly 256: sample 44 gives 44,
        // 45 gives 46 and 255 gives 256.
        tables[CCommonLFO::kSawUp][i] = i <= 44 ? i : i + 1;
        tables[CCommonLFO::kSawDown][i] = -tables[CCommonLFO::kSawUp][i];
        tables[CCommonLFO::kTrapezoid][i] = i <= 32    ? 8 * i
                                            : i <= 96  ? 256
                                            : i <= 160 ? 248 - 8 * (i - 97)
                                            : i <= 224 ? -256
                                                       : -248 + 8 * (i - 225);
        // Falls to -256 at sample 128, jumps to 254 at 129 and falls to 2 at 255. The upper peak
        // is therefore 254, not 256.
        tables[CCommonLFO::kElementSaw][i] = i <= 128 ? -2 * i : 254 - 2 * (i - 129);
        tables[CCommonLFO::kElementTriangle][i] = i <= 64    ? -4 * i
                                                  : i <= 192 ? -256 + 4 * (i - 64)
                                                             : 256 - 4 * (i - 192);
    }
    tables[CCommonLFO::kSquare14] = square(63);
    tables[CCommonLFO::kSquare13] = square(84);
    tables[CCommonLFO::kSquare] = square(127);
    tables[CCommonLFO::kSquare23] = square(169);
    tables[CCommonLFO::kSquare34] = square(191);
    tables[CCommonLFO::kRandom1] = randomWave({25, 111, 183, 76, 182, 25, -22, -219}, 0x1f2e3d4cu);
    tables[CCommonLFO::kRandom2] = randomWave({-177, 250, -183, 76, -182, 225, -122, -219}, 0x5a6b7c8du);
    return tables;
}

// Built on first use and then shared by all instances; waveTable hands out pointers into it, which
// stay valid because the array is static.
const std::array<Wave, 15>& tables()
{
    static const std::array<Wave, 15> made = makeTables();
    return made;
}

} // namespace common_lfo

const QColor CCommonLFO::defaultLfoLineColor(204, 102, 0, 255);
const QString CCommonLFO::holdString = QStringLiteral("HOLD");

CCommonLFO::CCommonLFO(QWidget* parent, const char* name) : CGraphEdit(parent, name)
{
    m_timer = NS_Widgets::timerSource().create(this);
    connect(m_timer, &NS_Widgets::CWidgetTimer::timeout, this, &CCommonLFO::graphUpdate);
}

CCommonLFO::~CCommonLFO() = default;

// Null for an unknown kind and for kUser, whose samples depend on the instance and come from
// createUserTable instead.
const CCommonLFO::Wave* CCommonLFO::waveTable(int kind)
{
    if (kind < 0 || kind > kElementTriangle || kind == kUser)
        return nullptr;
    return &common_lfo::tables()[static_cast<size_t>(kind)];
}

// Handles
// -------------------------------------------------------------------------------------------------------

void CCommonLFO::InitGraph(HANDLEMODE n)
{
    ClearPoints();
    // Holds the requested count even when the notifier list yields fewer points. polish and
    // changeWave go by this count, checkHandleValue by the points that exist.
    m_handleCount = n;
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    // A handle needs its address: a shorter list leaves the later handles out.
    for (int i = 0; i < n && i < notifiers.size(); ++i)
    {
        GraphPoint point;
        point.xNotifier = notifiers.at(i);
        AddPoint(point);
    }
    connectMemAPI();
    redraw();
}

void CCommonLFO::polish()
{
    CGraphEdit::polish();
    InitGraph(m_handleCount);
    checkHandleValue();
}

// Handle 2 is the hold. At its maximum the wave never fades out, so the fourth handle is dropped;
// below it the fourth comes back, provided there is a notifier for it.
void CCommonLFO::checkHandleValue()
{
    const int n = static_cast<int>(m_points.size());
    if (n < 3 || m_holdCheckSuspended)
        return;
    const GraphPoint& hold = m_points.at(2);
    // A hold without a range is not at its maximum.
    if (hold.xMin == hold.xMax)
        return;
    const bool holdForever = hold.xValue == hold.xMax;
    HANDLEMODE wanted = n == 4 ? k4Handle : k3Handle;
    if (holdForever && n == 4)
        wanted = k3Handle;
    else if (!holdForever && n == 3 && getSimpleNotifireList().size() >= 4)
        wanted = k4Handle;
    if (wanted == n)
        return;
    // The drag goes on over the rebuilt handles.
    const int drag = m_drag;
    const int hover = m_hover;
    const bool dragging = m_dragging;
    InitGraph(wanted);
    // An index is restored only if its handle still exists: after going from 4 to 3 handles, a
    // drag of handle 2 continues, one of handle 3 does not.
    if (drag < m_points.size())
    {
        m_drag = drag;
        m_dragging = dragging;
    }
    if (hover < m_points.size())
        m_hover = hover;
}

int CCommonLFO::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra)
{
    if (operation != kProxyReset)
        return CGraphEdit::process(rawData, operation, extra);
    // The fade-out time is reset too: its handle comes back first, and the hold decides again afterwards.
    m_holdCheckSuspended = true;
    if (m_points.size() == 3)
        InitGraph(k4Handle);
    const int result = CGraphEdit::process(rawData, operation, extra);
    // The flag has to be cleared first, since checkHandleValue returns at once while it is set.
    m_holdCheckSuspended = false;
    checkHandleValue();
    return result;
}

// Each x builds on the one before, so moving a handle shifts all later ones. At a width of 206
// each handle is scaled over (206 - 6) / 4 = 50 pixels. The first and fourth lie on the centre
// line, the second and third kHalfHeight above it.
void CCommonLFO::UpdatePoints(PointList& list)
{
    const int c = getHeightCenter();
    const int quarter = (width() - 6) / 4;
    int previous = 0;
    for (int i = 0; i < list.size() && i < 4; ++i)
    {
        GraphPoint& point = list[i];
        const int s = scaleXPos(point, 0, quarter);
        point.xPos = i == 0 ? s + 2 : previous + s;
        point.yPos = i == 0 || i == 3 ? c : c - kHalfHeight;
        previous = point.xPos;
    }
}

// Completes the handles to the four that calculationGraphDraw expects. With one handle the second
// repeats it, giving a fade-in of length 0; a missing third stands at the right edge, and a
// missing fourth repeats the third, giving no fade-out.
PointList CCommonLFO::envelopeHandles() const
{
    PointList handles;
    const int n = static_cast<int>(m_points.size());
    if (n == 0)
        return handles;
    handles.append(m_points.at(0));
    handles.append(n > 1 ? m_points.at(1) : m_points.at(0));
    GraphPoint third;
    if (n >= 3)
        third = m_points.at(2);
    else
    {
        third.xMax = 127;
        third.xPos = width();
        third.yPos = getHeightCenter();
    }
    handles.append(third);
    handles.append(n >= 4 ? m_points.at(3) : third);
    return handles;
}

// The wave
// ----------------------------------------------------------------------------------------------------------

CCommonLFO::Wave CCommonLFO::createUserTable() const
{
    Wave table{};
    const int n = m_userSteps;
    if (n <= 0)
        return table;
    int position = 0;
    for (int i = 0; i < n && position < 256; ++i)
    {
        int length = 256 / n;
        // The last step takes what the division left over. With 12 steps of 21 samples, the step
        // at 210 keeps 21 (210 + 42 = 252), while the one at 231 is stretched to 25 and ends the
        // cycle at 256.
        if (position + 2 * (256 / n) >= 257)
            length = 256 - position;
        const int v = m_user[static_cast<size_t>(i)];
        // The last step leads back to the first, because the cycle repeats.
        const int next = m_user[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
        bool ramp = false;
        // Slope 0 keeps every step flat, 1 ramps only towards a higher next step, 2 only towards a
        // lower one, and 3 ramps all.
        switch (m_userSlope)
        {
        case 0:
            ramp = false;
            break;
        case 1:
            ramp = v < next;
            break;
        case 2:
            ramp = next < v;
            break;
        case 3:
            ramp = true;
            break;
        default:
            return table; // the rest stays 0
        }
        // A ramp starts at v and stops just short of next, which the following step begins with.
        // From 0 to 100 over 16 samples, j = 8 gives 50.
        for (int j = 0; j < length && position + j < 256; ++j)
            table[static_cast<size_t>(position + j)] = ramp ? v + (next - v) * j / length : v;
        position += length;
    }
    return table;
}

// One cycle starting at the phase: with a phase of 63, sample 0 is table entry 63 and entry 62
// comes last. A kind without a table gives a flat line of zeros.
CCommonLFO::Wave CCommonLFO::waveSamples() const
{
    Wave samples{};
    const Wave* table = waveTable(m_kind);
    Wave user;
    if (m_kind == kUser)
    {
        user = createUserTable();
        table = &user;
    }
    if (!table)
        return samples;
    for (int i = 0; i < 256; ++i)
        samples[static_cast<size_t>(i)] = (*table)[static_cast<size_t>((m_phase + i) % 256)];
    return samples;
}

// Tells which samples must survive when several fall on one pixel column; without them narrow
// cycles would lose their peaks. Random and user waves have no fixed peaks, so every sample counts
// there.
bool CCommonLFO::isExtreme(int sample) const
{
    switch (m_kind)
    {
    case kTriangle:
    case kSquare14:
    case kSquare13:
    case kSquare:
    case kSquare23:
    case kSquare34:
    case kTrapezoid:
    case kElementTriangle:
        return sample == -256 || sample == 256;
    case kTriangleHalf:
    case kSawUp:
        return sample == 0 || sample == 256;
    case kSawDown:
        return sample == -256 || sample == 0;
    case kElementSaw:
        return sample == -256 || sample == 254;
    default:
        return true;
    }
}

// Maps a sample to a pixel, 20 pixels for 256: with the centre at 40, a sample of 256 gives y 20
// and -256 gives 60. A column gets a second point only for an extreme at a different y.
void CCommonLFO::pointCalculation(QPolygon& polygon, int x, int sample) const
{
    const float c = static_cast<float>(getHeightCenter());
    const int y = static_cast<int>(c - static_cast<float>(sample) * 20.0f / 256.0f + 0.5f);
    if (!polygon.isEmpty() && polygon.last().x() == x)
    {
        if (polygon.last().y() == y || !isExtreme(sample))
            return;
    }
    polygon.append(QPoint(x, y));
}

// Walks through the samples cycle after cycle, starting at x = 2, until the widget's width is
// filled. An interval of 0 gives no wave.
QPolygon CCommonLFO::rawWave()
{
    QPolygon polygon;
    if (m_interval == 0.0f)
        return polygon;
    const Wave a = waveSamples();
    // In play mode 1 the wave runs for one cycle; after that this constant level replaces it up to
    // the right edge.
    Wave b{};
    if (m_playMode == 1)
        b.fill(a[static_cast<size_t>(isFirstLast(m_kind))]);
    const float interval = std::min(m_interval, common_lfo::kWidestInterval);
    const int w = width();
    const bool steppedUser = m_kind == kUser && m_userSlope == 0 && interval < 20.0f;
    const Wave* current = &a;
    int column = 0;
    int pass = 0;
    int count = 0;
    bool done = false;
    while (!done)
    {
        for (int i = 0; i < 256; ++i)
        {
            const int x = column + 2;
            if (x > w)
            {
                done = true;
                break;
            }
            // Random waves hold one level for a whole cycle and take the next with each pass.
            const int sample = isRandomWave(m_kind) ? (*current)[static_cast<size_t>(pass % 256)]
                                                    : (*current)[static_cast<size_t>(i)];
            pointCalculation(polygon, x, sample);
            ++count;
            const int next = refNextArrayNo(i);
            // The column stays where it is, so the next sample lands on the same x with the
            // opposite level. The count runs on, which keeps the walk moving even at the widest
            // interval.
            if (isSQUWave(m_kind) && (i == 255 || std::abs((*current)[static_cast<size_t>(i)] -
                                                           (*current)[static_cast<size_t>(next)]) == 512))
                continue; // a vertical edge
            // Sixteen samples are one step of a 16-step user wave. Adding the next level in the
            // same column makes the edge upright; at the end of a single cycle there is no such
            // next level.
            if (steppedUser && ((i + 1) % 16 == 0 || i == 255))
            {
                if (!(m_playMode == 1 && i == 255))
                    pointCalculation(polygon, x, (*current)[static_cast<size_t>(next)]);
                ++column;
                count = 0;
                continue;
            }
            // Half the interval is the number of samples per column: an interval of 32 puts 16
            // samples on each, so a cycle is 16 pixels wide.
            if (interval * 0.5f <= static_cast<float>(count))
            {
                ++column;
                count = 0;
            }
        }
        if (m_playMode == 1)
            current = &b;
        if (isRandomWave(m_kind))
            ++pass;
        if (column + 2 >= w)
            done = true;
    }
    return polygon;
}

// Drops the points before the first handle, fades in up to the second and fades out from the third
// to the fourth. Points in between keep their height.
void CCommonLFO::calculationGraphDraw(const QPolygon& raw, const PointList& handles, QPolygon& out) const
{
    if (handles.size() < 4)
    {
        out = raw;
        return;
    }
    const float c = static_cast<float>(getHeightCenter());
    const int x0 = handles.at(0).xPos;
    const int x1 = handles.at(1).xPos;
    const int x2 = handles.at(2).xPos;
    const int x3 = handles.at(3).xPos;
    const int fadeIn = x1 - x0;
    const int fadeOut = x3 - x2;
    const bool four = m_points.size() >= 4;
    // Moves y towards the centre by the fraction: with c = 40 and y = 20, a fraction of 0.5 gives
    // 30.
    auto scaled = [c](int y, float fraction) {
        return static_cast<int>(((static_cast<float>(y) - c) / 20.0f) * (fraction * 20.0f / 20.0f) * 20.0f +
                                c);
    };
    int k = 0;
    int r = fadeOut;
    int lastInX = INT_MIN;
    int lastOutX = INT_MIN;
    for (int j = 0; j < raw.size(); ++j)
    {
        const QPoint p = raw.at(j);
        if (p.x() < x0)
            continue; // the delay
        int y = p.y();
        // k counts columns, not points, so a vertical edge is scaled evenly. The test of fadeIn
        // also keeps the division below from dividing by zero.
        if (p.x() < x1 && fadeIn > 0)
        {
            if (lastInX != INT_MIN && p.x() != lastInX)
                ++k;
            lastInX = p.x();
            y = scaled(y, static_cast<float>(k) / static_cast<float>(fadeIn));
        }
        else if (p.x() >= x2 && four && fadeOut != 0)
        {
            // r counts down from the full length: 50 columns after the third handle, a fade-out of
            // 50 has reached 0.
            if (lastOutX != INT_MIN && p.x() != lastOutX)
                --r;
            lastOutX = p.x();
            y = scaled(y, static_cast<float>(r) / static_cast<float>(fadeOut));
        }
        out.append(QPoint(p.x(), y));
        // With a real fourth handle the line ends there; otherwise it goes on to the right edge.
        if (four && j + 1 < raw.size() && raw.at(j + 1).x() > x3)
            break;
    }
}

// The handles are placed first, because the envelope takes its x positions from them. Without
// handles the wave is returned unscaled.
QPolygon CCommonLFO::waveLine()
{
    UpdatePoints(m_points);
    const QPolygon raw = rawWave();
    if (m_points.isEmpty())
        return raw;
    QPolygon out;
    calculationGraphDraw(raw, envelopeHandles(), out);
    return out;
}

// Draws the delay line, then the envelope above the centre and its mirror below, and the wave
// last, on top. With fewer than four handles the upper and lower lines run on to the right edge.
void CCommonLFO::DrawLines(QPainter& painter, PointList& list)
{
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return;
    const int c = getHeightCenter();
    const int w = width();
    auto at = [&list](int k) { return QPoint(list.at(k).xPos, list.at(k).yPos); };
    painter.drawLine(QPoint(2, c), at(0));
    if (n > 1)
    {
        painter.drawLine(at(0), at(1));
        if (n >= 4)
        {
            painter.drawLine(at(1), at(2));
            painter.drawLine(at(2), at(3));
        }
        else
            painter.drawLine(at(1), QPoint(w, at(1).y()));
        // The mirror below the centre.
        const int x1 = at(1).x();
        painter.drawLine(at(0), QPoint(x1, c + kHalfHeight));
        if (n >= 4)
        {
            painter.drawLine(QPoint(x1, c + kHalfHeight), QPoint(at(2).x(), c + kHalfHeight));
            painter.drawLine(QPoint(at(2).x(), c + kHalfHeight), at(3));
        }
        else
            painter.drawLine(QPoint(x1, c + kHalfHeight), QPoint(w, c + kHalfHeight));
    }
    painter.save();
    painter.setPen(QPen(m_lfoLineColor, 2));
    painter.drawPolyline(waveLine());
    painter.restore();
}

// Values and texts
// -----------------------------------------------------------------------------------------------------

void CCommonLFO::createValueText(const GraphPoint& point, QString& text)
{
    // Only the handle being dragged gets a text; for others the string is left as it came in.
    if (!m_memAPI || !m_dragging || m_drag < 0 || m_drag >= m_points.size() ||
        point.xNotifier != m_points.at(m_drag).xNotifier)
        return;
    if (m_drag == 2 && point.xMin != point.xMax && point.xValue == point.xMax)
    {
        text = holdString;
        return;
    }
    CGraphEdit::createValueText(point, text);
}

// Keeps the text inside the graph: left of a handle in the right half, otherwise to its right, and
// 5 pixels from the bottom or the top, whichever the handle is nearer to.
QRect CCommonLFO::valueTextRect(const GraphPoint& point, QSize text) const
{
    const int w = text.width();
    const int h = text.height();
    const int left = point.xPos > width() / 2 ? point.xPos - w : point.xPos;
    const int top = point.yPos > graphHeight() / 2 - 1 ? graphHeight() - 5 - h : 5;
    return QRect(left, top, w, h);
}

QList<IMemAPI::TSingleAddress*> CCommonLFO::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return addresses;
    // A handle under the pointer takes precedence over the dragged one.
    const int i = m_hover >= 0 ? m_hover : m_drag;
    if (i >= 0 && i < m_points.size() && m_points.at(i).xNotifier)
        addresses.append(m_points.at(i).xNotifier);
    return addresses;
}

// Slots
// -----------------------------------------------------------------------------------------------------------

void CCommonLFO::changeWave(int wave)
{
    // With two handles the wave numbers have their own meaning, and a number outside 0 to 2 keeps
    // the current kind. Otherwise the number is the kind itself.
    if (m_handleCount != k2Handle)
        m_kind = wave;
    else if (wave == 0)
        m_kind = kElementSaw;
    else if (wave == 1)
        m_kind = kElementTriangle;
    else if (wave == 2)
        m_kind = kSquare;
    redraw();
}

void CCommonLFO::changeInterval(int interval)
{
    if (static_cast<float>(interval) == m_interval)
        return;
    m_interval = static_cast<float>(interval);
    redraw();
}

void CCommonLFO::changePhase(int phase)
{
    // Each offset is the last high sample of one of the square tables, for example 63 for the one
    // that is high for a quarter.
    switch (phase)
    {
    case 1:
        m_phase = 63;
        break;
    case 2:
        m_phase = 84;
        break;
    case 3:
        m_phase = 127;
        break;
    case 4:
        m_phase = 169;
        break;
    case 5:
        m_phase = 191;
        break;
    default:
        m_phase = 0;
        break;
    }
    redraw();
}

void CCommonLFO::changePlaymode(int mode)
{
    m_playMode = mode;
    redraw();
}

void CCommonLFO::userValues(QList<int>& values)
{
    for (int k = 0; k < values.size() && k < 16; ++k)
    {
        const int v = values.at(k);
        // Spreads 0 to 127 over -256 to 256 with 63 exactly at 0: 0 gives -256, 62 gives -8, 63
        // gives 0 and 127 gives 256.
        m_user[static_cast<size_t>(k)] = v < 63 ? (v - 1) * 4 - 252 : v * 4 - 252;
    }
    // The values are already stored, so calls arriving before graphUpdate are all covered by the
    // one redraw it makes.
    if (m_pending)
        return;
    m_pending = true;
    m_timer->start(kUserUpdateDelay);
}

void CCommonLFO::userSlope(int slope)
{
    m_userSlope = slope;
    redraw();
}

void CCommonLFO::userStep(int step)
{
    static constexpr int kCounts[] = {2, 3, 4, 6, 8, 12};
    // Anything outside the table means 16, which is also the largest number of values userValues
    // stores.
    m_userSteps = step >= 0 && step < 6 ? kCounts[step] : 16;
    redraw();
}

void CCommonLFO::graphUpdate()
{
    // Cleared so that the next userValues call starts the timer again.
    m_pending = false;
    redraw();
}

// Switching tempo on brings back the interval of the last accepted tempo index; switching it off
// leaves the interval as it is.
void CCommonLFO::changeSpeed(bool tempo)
{
    if (!tempo)
        return;
    // Before a tempo index was accepted there is no speed to take.
    if (m_tempoIndex >= common_lfo::kFirstTempoIndex && m_tempoIndex <= common_lfo::kLastTempoIndex)
        m_interval = static_cast<float>(
            std::max(1, 32 / common_lfo::kTempoSpeed[m_tempoIndex - common_lfo::kFirstTempoIndex]));
    redraw();
}

void CCommonLFO::changeTempoSpeed(int index)
{
    if (index < common_lfo::kFirstTempoIndex || index > common_lfo::kLastTempoIndex)
        return;
    m_tempoIndex = index;
    // Integer division: index 5 gives 32, index 7 gives 32 / 3 = 10 and index 24 gives 1. The
    // index is kept as well, so changeSpeed can work out the same interval later.
    m_interval =
        static_cast<float>(std::max(1, 32 / common_lfo::kTempoSpeed[index - common_lfo::kFirstTempoIndex]));
    redraw();
}
