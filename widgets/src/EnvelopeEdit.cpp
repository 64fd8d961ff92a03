/*
 * Draws and lays out an envelope whose points take their times and levels from a list of
 * notifiers, where the position in the list decides the role. A change of type goes through
 * readyGraph, which rebuilds the points; UpdatePoints then turns values into pixels from left to
 * right, and DrawLines joins them. Amplitude envelopes have one more address, a switch that
 * selects between the plain and the half-damper type. The graph builders, the layout and
 * getAddressList share one numbering of points and must change together.
 */
#include "widgets/EnvelopeEdit.h"

#include <QPainter>
#include <QPainterPath>

CEnvelopeEdit::CEnvelopeEdit(QWidget* parent, const char* name) : CGraphEdit(parent, name) {}

CEnvelopeEdit::~CEnvelopeEdit()
{
    delete m_kind.data();
}

void CEnvelopeEdit::setNamedAddress(const QString& text)
{
    if (!isAmplitude())
    {
        CGraphEdit::setNamedAddress(text);
        return;
    }
    // The last part is the switch and the rest are the graph's addresses: "A;B;C;S" gives S to
    // m_kind and "A;B;C" to the base class. This split depends on m_type, so an amplitude type
    // must be set before the address.
    QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    delete m_kind.data();
    m_kind = new CSimpleNotifier(this, nullptr);
    m_kind->setNamedAddress(parts.last());
    m_kind->setAlwaysUpdate(true);
    // The slot is looked up by its text at run time, so the odd spelling has to match the declared
    // method.
    connect(m_kind.data(), SIGNAL(valueChanged(int)), this, SLOT(setAmplituedKind(int)), Qt::AutoConnection);
    parts.removeLast();
    CGraphEdit::setNamedAddress(parts.join(QLatin1Char(';')));
}

void CEnvelopeEdit::setEnvelopeType(EnvType type)
{
    EnvType wanted = type;
    // The half-damper switch decides between the two amplitude types, once it can be read.
    if (m_kind && m_kind->memAPI() && m_kind->memAPIReady() &&
        (type == kAmplitude || type == kAmplitudeHalfDamper))
        wanted = m_kind->getValue() != 0 ? kAmplitudeHalfDamper : kAmplitude;
    if (wanted == m_type)
        return;
    m_type = wanted;
    readyGraph(m_type);
}

void CEnvelopeEdit::setAmplituedKind(int kind)
{
    const EnvType wanted = kind != 0 ? kAmplitudeHalfDamper : kAmplitude;
    if (wanted == m_type)
        return;
    m_type = wanted;
    readyGraph(m_type);
}

void CEnvelopeEdit::polish()
{
    CGraphEdit::polish();
    // setEnvelopeType skips a type equal to the current one, so an envelope left at its initial
    // type gets its points here.
    readyGraph(m_type);
}

void CEnvelopeEdit::readyGraph(EnvType type)
{
    // The builders below append, so old points have to go first.
    ClearPoints();
    switch (type)
    {
    case kPitchFilter:
    case kPitchFilterDefault:
        pitchFilterInitGraph();
        break;
    case kAmplitude:
    case kAmplitudeHalfDamper:
        amplitudeInitGraph();
        break;
    case kDrumAmplitude:
        drumAmplitudeInitGraph();
        break;
    }
    connectMemAPI();
    redraw();
}

bool CEnvelopeEdit::addHandle(int x, int y)
{
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    // An index of -1 means that the axis has no address; one past the end of the list adds no
    // point at all.
    if (x >= notifiers.size() || y >= notifiers.size())
        return false;
    GraphPoint point;
    point.xNotifier = x >= 0 ? notifiers.at(x) : nullptr;
    point.yNotifier = y >= 0 ? notifiers.at(y) : nullptr;
    AddPoint(point);
    return true;
}

void CEnvelopeEdit::pitchFilterInitGraph()
{
    // Makes up to five time and level pairs and stops at the first incomplete one: seven addresses
    // give three points.
    for (int k = 0; k < 5; ++k)
        if (!addHandle(2 * k, 2 * k + 1))
            return;
}

void CEnvelopeEdit::amplitudeInitGraph()
{
    const int n = static_cast<int>(getSimpleNotifireList().size());
    if (!addHandle(-1, 0))
        return;
    // Time and level pairs while an address is left after them; the one left over is the release time.
    int k = 1;
    // The last address is held back in both amplitude types, as it is the half-damper time. With
    // nine addresses the pairs are (1,2), (3,4) and (5,6), k stops at 7 for the release, and 8 is
    // added below for the half-damper type alone.
    for (; k + 1 < n - 1 && k < 8; k += 2)
        addHandle(k, k + 1);
    if (k < n - 1 && k < 8)
        addHandle(k, -1);
    if (m_type == kAmplitudeHalfDamper && n - 1 >= 8)
        addHandle(n - 1, -1);
}

void CEnvelopeEdit::drumAmplitudeInitGraph()
{
    if (getSimpleNotifireList().size() <= 5)
        return;
    addHandle(1, -1);
    addHandle(3, 4);
    addHandle(5, -1);
}

void CEnvelopeEdit::UpdatePoints(PointList& list)
{
    const int h = graphHeight();
    const int segment = isAmplitude() || m_type == kDrumAmplitude ? kAmplitudeSegment : kPitchSegment;
    int running = 2;
    int sustainEnd = 0;
    for (int k = 0; k < list.size(); ++k)
    {
        GraphPoint& point = list[k];
        // A time is a distance from the point before it, so moving one point shifts those that
        // follow.
        point.xPos = scaleXPos(point, 0, segment) + running;
        // The lowest level lies at h - 4 and the highest at 2: with a height of 64, levels 0, 50
        // and 100 of 100 land at 60, 31 and 2.
        point.yPos = point.yMin == point.yMax
                         ? h - 4
                         : (h - 4) + (6 - h) * (point.yValue - point.yMin) / (point.yMax - point.yMin);
        // The first and third drum points have no level address, so their heights are fixed at the
        // top and the bottom.
        if (m_type == kDrumAmplitude)
        {
            if (k == 0)
                point.yPos = 2;
            else if (k == 2)
                point.yPos = h - 4;
        }
        if (isAmplitude())
        {
            if (k == 0)
                point.xPos = 2;
            if (m_type == kAmplitudeHalfDamper && k == 4)
                point.yPos = h - 4;
        }
        running = point.xPos;
        if (k == 3)
        {
            // A level stretch of kSustain pixels follows the fourth point, and the next time is
            // counted from its end.
            sustainEnd = point.xPos + kSustain;
            running = sustainEnd;
        }
        // The half-damper time is measured from the sustain end, as the release.
        if (m_type == kAmplitudeHalfDamper && k == 4)
            running = sustainEnd;
    }
}

void CEnvelopeEdit::DrawLines(QPainter& painter, PointList& list)
{
    if (list.isEmpty())
        return;
    const int n = static_cast<int>(list.size());
    auto at = [&list](int k) { return QPoint(list.at(k).xPos, list.at(k).yPos); };
    const QPoint sustainEnd = n > 3 ? at(3) + QPoint(kSustain, 0) : QPoint();
    const bool lastAtMaximum = m_type == kDrumAmplitude && n > 2 && list.at(2).xValue == list.at(2).xMax;

    // Fills the area between the release line and the half-damper line, which both start at the
    // sustain end.
    if (m_type == kAmplitudeHalfDamper && n > 5)
    {
        QPainterPath triangle;
        triangle.moveTo(sustainEnd);
        triangle.lineTo(at(4));
        triangle.lineTo(at(5));
        triangle.closeSubpath();
        QColor fill = lineColor();
        fill.setAlpha(m_alpha);
        if (!isEditable())
            fill = QColor(128, 128, 128, 255);
        painter.fillPath(triangle, fill);
    }

    QPoint current;
    int first = 0;
    if (m_type == kDrumAmplitude)
        current = QPoint(2, graphHeight() - 4);
    else if (isAmplitude())
    {
        current = at(0);
        first = 1;
    }
    else
        current = QPoint(2, at(0).y());
    // A drum curve rises from the bottom left corner, a pitch or filter curve enters level with
    // its first point, and an amplitude curve starts at point 0 itself.
    for (int k = first; k < n; ++k)
    {
        if (m_type == kAmplitudeHalfDamper && k == 5)
            current = sustainEnd;
        // A drum's last time at its maximum is drawn as no decay: the falling line is left out and
        // a level one runs from the second point to the right edge.
        if (lastAtMaximum && k == 2)
            continue;
        painter.drawLine(current, at(k));
        current = at(k);
        if (k == 3)
        {
            painter.drawLine(current, sustainEnd);
            current = sustainEnd;
        }
    }
    if (m_type == kPitchFilter || m_type == kPitchFilterDefault)
        painter.drawLine(at(n - 1), QPoint(width(), at(n - 1).y()));
    else if (lastAtMaximum)
        painter.drawLine(at(1), QPoint(width(), at(1).y()));
}

QList<IMemAPI::TSingleAddress*> CEnvelopeEdit::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> addresses;
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return addresses;
    // The point under the pointer goes before the one being dragged.
    const int i = m_hover >= 0 ? m_hover : m_drag;
    if (i < 0 || i >= m_points.size())
        return addresses;
    const QList<CSimpleNotifier*> notifiers = getSimpleNotifireList();
    auto add = [&](int index)
    {
        if (index >= 0 && index < notifiers.size())
            addresses.append(notifiers.at(index));
    };
    switch (m_type)
    {
    case kPitchFilter:
    case kPitchFilterDefault:
        add(2 * i);
        add(2 * i + 1);
        break;
    // Undoes the numbering of amplitudeInitGraph: point 2 gives addresses 3 and 4, point 4 gives 7
    // and point 5 gives 8.
    case kAmplitude:
    case kAmplitudeHalfDamper:
        if (i == 0)
            add(0);
        else if (i <= 3)
        {
            add(2 * i - 1);
            add(2 * i);
        }
        else
            add(i + 3);
        break;
    // Addresses 0 and 2 have no drum point, so they do not turn up here.
    case kDrumAmplitude:
        if (i == 0)
            add(1);
        else if (i == 1)
        {
            add(3);
            add(4);
        }
        else
            add(5);
        break;
    }
    return addresses;
}
