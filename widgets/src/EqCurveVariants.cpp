/*
 * Fits the common curve widget to three equalisers: a five-band one with a Q and shape per band,
 * and a three-band and a two-band one with a single Q. setNamedAddress splits a semicolon list
 * into notifiers, and the index getters hand them to the base class, which reads and writes
 * through them. The setters turn raw values into band records, translating Q by table. In each
 * polish the base part comes first, since it creates the records that the band types and polishEx
 * need.
 */
#include "widgets/EqCurveVariants.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace eq_curve_variants
{

// The master EQ's Q codes as runs: a code and how many consecutive parameter values (from 1) map to it.
struct Run
{
    int code;
    int count;
};

// The counts add up to 120, the length of the expanded table. Changing a run means balancing
// another, or entries are cut off or left at 0.
constexpr Run kMasterRuns[] = {{0, 1},  {6, 1},  {10, 1}, {12, 1},  {14, 1},  {16, 1},  {17, 1},  {18, 1},
                               {19, 1}, {20, 1}, {21, 1}, {22, 1},  {23, 2},  {24, 2},  {25, 2},  {26, 2},
                               {27, 3}, {28, 3}, {29, 3}, {30, 4},  {31, 4},  {32, 5},  {33, 5},  {34, 5},
                               {35, 7}, {36, 7}, {37, 8}, {38, 10}, {39, 10}, {40, 10}, {41, 10}, {42, 6}};

// Writes each code as often as its count says, at compile time. The test on at keeps a longer list
// of runs from writing past the end.
constexpr std::array<int, 120> expandMasterRuns()
{
    std::array<int, 120> table{};
    int at = 0;
    for (const Run& run : kMasterRuns)
        for (int i = 0; i < run.count && at < 120; ++i)
            table[static_cast<std::size_t>(at++)] = run.code;
    return table;
}

// Entries 12 and 13 come from the run {23, 2}, so parameter values 13 and 14 both give 23.
constexpr std::array<int, 120> MasterEQ_QConvTbl = expandMasterRuns();

constexpr int ChEQ_QConvTbl[32] = {17, 18, 18, 19, 20, 21, 22, 23, 23, 24, 24, 25, 26, 27, 28, 28,
                                   29, 30, 31, 31, 32, 33, 33, 34, 35, 36, 37, 37, 38, 39, 39, 40};

const QColor kOffRed(120, 8, 10);
const QColor kOffYellow(107, 110, 10);
const QColor kOffGreen(5, 110, 11);
const QColor kOffCyan(5, 110, 113);
const QColor kOffViolet(107, 7, 137);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kCyan(0, 255, 255);
const QColor kViolet(204, 0, 255);
const QColor kWhite(255, 255, 255);

// The notifier of one part of a list: the widget's child, its changes reaching memapiChangeEvent.
CSimpleNotifier* makePart(CEqCurve* widget, const QString& address)
{
    auto* notifier = new CSimpleNotifier(widget, nullptr);
    // Connected before the address is set, so that a change signalled during the binding reaches
    // the slot too.
    QObject::connect(notifier, SIGNAL(valueChanged(int)), widget, SLOT(memapiChangeEvent(int)));
    notifier->setNamedAddress(address);
    return notifier;
}

// Bands may lack a notifier, and skipping null here keeps the address lists free of empty entries.
void appendAddress(QList<IMemAPI::TSingleAddress*>& list, CSimpleNotifier* notifier)
{
    if (notifier)
        list.append(notifier);
}

} // namespace eq_curve_variants

namespace NS_EqCurve
{

// Values count from 1, so 1 is taken off: 2 reads entry 1 and gives 6. Below 1 the result is that
// of 1, which is 0, and above 120 it is that of 120, which is 42.
int masterQCode(int value)
{
    return eq_curve_variants::MasterEQ_QConvTbl[static_cast<std::size_t>(std::clamp(value - 1, 0, 119))];
}

// Values count from 0 here, unlike the master table: 0 gives 17, and 31 or more gives 40.
int channelQCode(int value)
{
    return eq_curve_variants::ChEQ_QConvTbl[std::clamp(value, 0, 31)];
}

// Expects the Q address first and then frequency and gain in turn, as in q;f0;g0;f1;g1. The first
// address is returned for the widget to bind itself to.
QString TSharedQNotifiers::set(CEqCurve* widget, const QString& text)
{
    m_bands.clear();
    m_q = nullptr;
    // Empty parts are kept, because a part's position decides its role.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    m_q = eq_curve_variants::makePart(widget, parts.value(0));
    for (int i = 1; i < parts.size(); ++i)
    {
        CSimpleNotifier* notifier = eq_curve_variants::makePart(widget, parts.at(i));
        // Odd positions open a band and even ones complete it. Position 1 comes before 2, so
        // last() has a band to work on.
        if (i % 2 == 1)
        {
            m_bands.append(Band{notifier, nullptr});
        }
        else
        {
            m_bands.last().gain = notifier;
        }
    }
    // A frequency without its gain belongs to no band.
    if (!m_bands.isEmpty() && !m_bands.last().gain)
        m_bands.removeLast();
    return parts.value(0);
}

// Called from the widgets' destructors while the widget still exists. A deleted QObject leaves its
// parent's child list, so Qt doesn't delete these notifiers a second time.
void TSharedQNotifiers::clear()
{
    for (const Band& band : m_bands)
    {
        delete band.freq;
        delete band.gain;
    }
    delete m_q;
    m_bands.clear();
    m_q = nullptr;
}

// Gives null for an unknown band. The pointer leads into the list and lasts until set or clear
// changes it.
const TSharedQNotifiers::Band* TSharedQNotifiers::band(int band) const
{
    return band >= 0 && band < m_bands.size() ? &m_bands.at(band) : nullptr;
}

// The order, Q first and then frequency and gain per band, is also the order in which a copy
// writes the values.
QList<CSimpleNotifier*> TSharedQNotifiers::all() const
{
    QList<CSimpleNotifier*> list;
    if (m_q)
        list.append(m_q);
    for (const Band& band : m_bands)
    {
        list.append(band.freq);
        list.append(band.gain);
    }
    return list;
}

} // namespace NS_EqCurve

// CMasterEqCurve
// -----------------------------------------------------------------------------------------------------------

CMasterEqCurve::CMasterEqCurve(QWidget* parent, const char* name) : CEqCurve(parent, name) {}

// The notifiers are deleted here while the widget is still their parent, which removes them from
// its child list. Deleting a null entry does nothing.
CMasterEqCurve::~CMasterEqCurve()
{
    for (const SINMPE_NOTIFIER& record : m_records)
    {
        delete record.freq;
        delete record.gain;
        delete record.q;
        delete record.shape;
    }
}

// Reads groups of four: gain, frequency, Q, shape. Twenty parts give five bands. An incomplete
// last group is not recorded, so six parts give one band.
void CMasterEqCurve::setNamedAddress(const QString& text)
{
    setAddressListText(text);
    m_records.clear();
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    SINMPE_NOTIFIER building;
    for (int i = 0; i < parts.size(); ++i)
    {
        // An empty part leaves a null notifier but keeps its place, so g;f;;s is a band without a
        // Q.
        CSimpleNotifier* notifier =
            parts.at(i).isEmpty() ? nullptr : eq_curve_variants::makePart(this, parts.at(i));
        switch (i % 4)
        {
        case 0:
            building.gain = notifier;
            break;
        case 1:
            building.freq = notifier;
            break;
        case 2:
            building.q = notifier;
            break;
        default:
            building.shape = notifier;
            m_records.append(building);
            // Starts the next band empty, so that nothing carries over from the one just stored.
            building = SINMPE_NOTIFIER{};
            break;
        }
    }
    // The proxy gets the first address, while the full text was stored above.
    TMemProxy::setNamedAddress(parts.value(0));
}

// The band must lie within the configured count as well as the parsed list, since either may be
// the shorter.
const CMasterEqCurve::SINMPE_NOTIFIER* CMasterEqCurve::record(int band) const
{
    if (band < 0 || band >= bandCount() || band >= m_records.size())
        return nullptr;
    return &m_records.at(band);
}

CSimpleNotifier* CMasterEqCurve::getGainIndex(int band) const
{
    const SINMPE_NOTIFIER* r = record(band);
    return r ? r->gain : nullptr;
}

CSimpleNotifier* CMasterEqCurve::getFreqIndex(int band) const
{
    const SINMPE_NOTIFIER* r = record(band);
    return r ? r->freq : nullptr;
}

CSimpleNotifier* CMasterEqCurve::getQIndex(int band) const
{
    const SINMPE_NOTIFIER* r = record(band);
    return r ? r->q : nullptr;
}

// Bands 0 and 4 are the ends of the five-band layout, the ones that switch between shelf and
// peaking.
CSimpleNotifier* CMasterEqCurve::getShaIndex(int band) const
{
    const SINMPE_NOTIFIER* r = band == 0 || band == 4 ? record(band) : nullptr;
    return r ? r->shape : nullptr;
}

QList<CSimpleNotifier*> CMasterEqCurve::getSimpleList() const
{
    QList<CSimpleNotifier*> list;
    for (const SINMPE_NOTIFIER& r : m_records)
        for (CSimpleNotifier* notifier : {r.gain, r.freq, r.q, r.shape})
            if (notifier)
                list.append(notifier);
    return list;
}

int CMasterEqCurve::getShaParameter(int band) const
{
    return readNotifier(getShaIndex(band));
}

// Shape 1 means peaking and 0 a shelf, low for band 0 and high for band 4. Other shapes and bands
// leave the type as it was.
void CMasterEqCurve::setShape(unsigned char shape, EQBand band)
{
    SEqBand* r = bandRecord(band);
    if (!r || shape > 1)
        return;
    if (band == 4)
        r->type = shape == 1 ? kEqPeaking : kEqHighShelf;
    else if (band == 0)
        r->type = shape == 1 ? kEqPeaking : kEqLowShelf;
}

void CMasterEqCurve::setGain(unsigned char value, EQBand band)
{
    if (SEqBand* r = bandRecord(band))
        r->gain = NS_EqCurve::bandGain(value);
}

void CMasterEqCurve::setQ(unsigned char value, EQBand band)
{
    if (SEqBand* r = bandRecord(band))
        r->qCode = static_cast<std::uint8_t>(NS_EqCurve::masterQCode(value));
}

void CMasterEqCurve::setLinesColor()
{
    using namespace eq_curve_variants;
    // One colour per band and then white: the base class draws the combined curve in the last
    // bright colour. The dim list has no such extra entry.
    for (const QColor& colour : {kRed, kYellow, kGreen, kCyan, kViolet, kWhite})
        setOnColorList(colour);
    for (const QColor& colour : {kOffRed, kOffYellow, kOffGreen, kOffCyan, kOffViolet})
        setOffColorList(colour);
}

bool CMasterEqCurve::isSetShaParameter(int band)
{
    if (band != 0 && band != dataBandCount() - 1)
        return false;
    // A shape that can't be read comes back as 0, so an end band without a shape notifier is drawn
    // as a shelf.
    const int shape = getShaParameter(band);
    if (shape > 1)
        return false;
    setShape(static_cast<unsigned char>(shape), band);
    return true;
}

// Rules out the two ends and nothing else, so -1 would pass too. The cursor and drag code ask
// while a band is active.
bool CMasterEqCurve::middle(int band) const
{
    return band != 0 && band != dataBandCount() - 1;
}

// An end band takes a Q while its shape is not 0, that is, while it isn't a shelf. Without a shape
// notifier the answer is false.
bool CMasterEqCurve::peakingEnd(int band) const
{
    return (band == 0 || band == 4) && band < bandCount() && getShaIndex(band) && getShaParameter(band) != 0;
}

bool CMasterEqCurve::isQCursor()
{
    if (!eqData())
        return true;
    if (middle(activeBand()) || peakingEnd(activeBand()))
        return true;
    setArrowCursor();
    return false;
}

// Uses the same test as isQCursor, so the Q cursor appears for the bands whose Q a drag can
// change.
bool CMasterEqCurve::isSetQParameter(const QPoint& point)
{
    if (!eqData() || !(middle(activeBand()) || peakingEnd(activeBand())))
        return false;
    setQParameter(activeBand(), valueFromPoint(point));
    return true;
}

QList<IMemAPI::TSingleAddress*> CMasterEqCurve::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> list;
    const int band = activeBand();
    if (!m_memAPI || !isConnected() || !memAPIReady() || band < 0 || bandCount() == 0)
        return list;
    eq_curve_variants::appendAddress(list, getFreqIndex(band));
    eq_curve_variants::appendAddress(list, getGainIndex(band));
    // A shelf at either end has no adjustable Q, so its address is left out.
    if ((band != 0 && band != 4) || peakingEnd(band))
        eq_curve_variants::appendAddress(list, getQIndex(band));
    return list;
}

// Reached from process on a reset with an active band. Missing notifiers are skipped by
// setDefaultParameter.
void CMasterEqCurve::setBandDefaultParameter()
{
    const int band = activeBand();
    if (band < 0 || band > 4)
        return;
    setDefaultParameter(getGainIndex(band));
    setDefaultParameter(getFreqIndex(band));
    setDefaultParameter(getQIndex(band));
    if (band == 0 || band == 4)
        setDefaultParameter(getShaIndex(band));
}

void CMasterEqCurve::polish()
{
    CEqCurve::polish();
    // Comes after the base polish, because the handles are laid out from the band records made
    // there.
    polishEx();
}

// C3BandEqCurve
// -----------------------------------------------------------------------------------------------------------

C3BandEqCurve::C3BandEqCurve(QWidget* parent, const char* name) : CEqCurve(parent, name) {}

C3BandEqCurve::~C3BandEqCurve()
{
    m_notifiers.clear();
}

void C3BandEqCurve::setNamedAddress(const QString& text)
{
    setAddressListText(text);
    TMemProxy::setNamedAddress(m_notifiers.set(this, text));
}

CSimpleNotifier* C3BandEqCurve::getGainIndex(int band) const
{
    const auto* r = band < bandCount() ? m_notifiers.band(band) : nullptr;
    return r ? r->gain : nullptr;
}

CSimpleNotifier* C3BandEqCurve::getFreqIndex(int band) const
{
    const auto* r = band < bandCount() ? m_notifiers.band(band) : nullptr;
    return r ? r->freq : nullptr;
}

// The single Q belongs to the middle band. The outer bands read 0 for it, which setQ turns into
// code 17.
CSimpleNotifier* C3BandEqCurve::getQIndex(int band) const
{
    return band == 1 ? m_notifiers.q() : nullptr;
}

QList<CSimpleNotifier*> C3BandEqCurve::getSimpleList() const
{
    return m_notifiers.all();
}

void C3BandEqCurve::setGain(unsigned char value, EQBand band)
{
    if (SEqBand* r = bandRecord(band))
        r->gain = NS_EqCurve::bandGain(value);
}

void C3BandEqCurve::setQ(unsigned char value, EQBand band)
{
    if (SEqBand* r = bandRecord(band))
        r->qCode = static_cast<std::uint8_t>(NS_EqCurve::channelQCode(value));
}

void C3BandEqCurve::setLinesColor()
{
    using namespace eq_curve_variants;
    for (const QColor& colour : {kRed, kGreen, kViolet, kWhite})
        setOnColorList(colour);
    for (const QColor& colour : {kOffRed, kOffGreen, kOffViolet})
        setOffColorList(colour);
}

QList<IMemAPI::TSingleAddress*> C3BandEqCurve::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> list;
    const int band = activeBand();
    if (!m_memAPI || !isConnected() || !memAPIReady() || band < 0 || bandCount() == 0)
        return list;
    CSimpleNotifier* freq = getFreqIndex(band);
    CSimpleNotifier* gain = getGainIndex(band);
    // Frequency and gain are handed over as a pair or not at all.
    if (freq && gain)
    {
        list.append(freq);
        list.append(gain);
    }
    if (band == 1)
        eq_curve_variants::appendAddress(list, m_notifiers.q());
    return list;
}

void C3BandEqCurve::setBandDefaultParameter()
{
    const int band = activeBand();
    if (band < 0 || band > 2)
        return;
    setDefaultParameter(getGainIndex(band));
    setDefaultParameter(getFreqIndex(band));
    setDefaultParameter(getQIndex(band));
}

void C3BandEqCurve::polish()
{
    CEqCurve::polish();
    // The outer bands become shelves, and the middle one keeps the peaking type that init gave it.
    // This must stand between the two polish steps, as the records don't exist earlier.
    if (SEqBand* low = bandRecord(0))
        low->type = kEqLowShelf;
    if (SEqBand* high = bandRecord(2))
        high->type = kEqHighShelf;
    polishEx();
}

// C2BandEqCurve
// -----------------------------------------------------------------------------------------------------------

C2BandEqCurve::C2BandEqCurve(QWidget* parent, const char* name) : CEqCurve(parent, name) {}

C2BandEqCurve::~C2BandEqCurve()
{
    m_notifiers.clear();
}

void C2BandEqCurve::setNamedAddress(const QString& text)
{
    setAddressListText(text);
    TMemProxy::setNamedAddress(m_notifiers.set(this, text));
}

// Stores the type and redraws; the band records follow during that redraw through
// isSetTypeParameter.
void C2BandEqCurve::setTypeParameter(int type)
{
    m_type = type;
    redraw();
}

CSimpleNotifier* C2BandEqCurve::getGainIndex(int band) const
{
    const auto* r = band < bandCount() ? m_notifiers.band(band) : nullptr;
    return r ? r->gain : nullptr;
}

CSimpleNotifier* C2BandEqCurve::getFreqIndex(int band) const
{
    const auto* r = band < bandCount() ? m_notifiers.band(band) : nullptr;
    return r ? r->freq : nullptr;
}

// Both bands share one Q notifier, so the band number plays no part.
CSimpleNotifier* C2BandEqCurve::getQIndex(int) const
{
    return m_notifiers.q();
}

QList<CSimpleNotifier*> C2BandEqCurve::getSimpleList() const
{
    return m_notifiers.all();
}

// The custom range replaces the parameter's own limits for band 0, and with them the limits that
// dragging and the cursor respect.
int C2BandEqCurve::getFreqMinParameter(int band) const
{
    return band == 0 && m_customRange ? m_customMinimum : CEqCurve::getFreqMinParameter(band);
}

int C2BandEqCurve::getFreqMaxParameter(int band) const
{
    return band == 0 && m_customRange ? m_customMaximum : CEqCurve::getFreqMaxParameter(band);
}

// Switching off clears the bounds, and the getters then fall back to the parameter's limits.
void C2BandEqCurve::setCustomMinMax(bool on, int minimum, int maximum)
{
    m_customRange = on;
    m_customMinimum = on ? minimum : 0;
    m_customMaximum = on ? maximum : 0;
}

void C2BandEqCurve::setGain(unsigned char value, EQBand band)
{
    if (SEqBand* r = bandRecord(band))
        r->gain = NS_EqCurve::bandGain(value);
}

void C2BandEqCurve::setQ(unsigned char value, EQBand band)
{
    if (SEqBand* r = bandRecord(band))
        r->qCode = static_cast<std::uint8_t>(NS_EqCurve::channelQCode(value));
}

void C2BandEqCurve::setLinesColor()
{
    using namespace eq_curve_variants;
    for (const QColor& colour : {kRed, kViolet, kWhite})
        setOnColorList(colour);
    for (const QColor& colour : {kOffRed, kOffViolet})
        setOffColorList(colour);
}

// Type 0 makes two shelves and type 1 a single peaking band in record 0. Both bands are switched
// off first, so with other types they stay off.
void C2BandEqCurve::setType(unsigned char type)
{
    SEqBand* low = bandRecord(0);
    SEqBand* high = bandRecord(1);
    for (SEqBand* band : {low, high})
        if (band)
            band->on = 0;
    if (type == 0)
    {
        if (low)
        {
            low->type = kEqLowShelf;
            low->on = 1;
        }
        if (high)
        {
            high->type = kEqHighShelf;
            high->on = 1;
        }
    }
    else if (type == 1 && low)
    {
        low->type = kEqPeaking;
        low->on = 1;
    }
}

// The repaint calls this once per band. That does no harm, as setType builds the same state from
// m_type each time.
bool C2BandEqCurve::isSetTypeParameter()
{
    setType(static_cast<unsigned char>(m_type));
    return true;
}

// Types 0 and 1 show their bands, and 5 shows the curve with both bands off. With other types the
// repaint calls drawBoostLine instead.
bool C2BandEqCurve::isDrawEqLine() const
{
    return m_type == 0 || m_type == 1 || m_type == 5;
}

// Type 1 has one band in use, so just its handle shows. Types from 2 up show none, and drawHandles
// then empties the rectangles.
bool C2BandEqCurve::isDrawHandle(int band) const
{
    if (band < 0 || band >= dataBandCount())
        return false;
    return m_type == 0 || (m_type == 1 && band == 0);
}

// Q can be dragged in type 1 on band 0 alone. Otherwise the arrow is set here, as the base class
// expects when the answer is false.
bool C2BandEqCurve::isQCursor()
{
    if (activeBand() == 0 && m_type == 1)
        return true;
    setArrowCursor();
    return false;
}

bool C2BandEqCurve::isSetQParameter(const QPoint& point)
{
    if (activeBand() != 0 || m_type != 1)
        return false;
    setQParameter(0, valueFromPoint(point));
    return true;
}

void C2BandEqCurve::drawBoostLine(QPainter& painter)
{
    if (!eqData() || m_type < 2 || m_type > 4)
        return;
    // Types 2, 3 and 4 lie 16, 32 and 48 above the default. With a default of 64, type 3 gives 96,
    // and GainMemToYPos takes the 64 off again and limits the remaining 32 to the shown range.
    const int level = getGainDefaultParameter(0) + 16 * (m_type - 1);
    if (level < 1)
        return;
    const QList<QColor> on = onColorList();
    painter.save();
    painter.setPen(on.isEmpty() ? QColor(Qt::white) : on.last());
    const int y = GainMemToYPos(level, 0);
    const int x1 = graphArea().left() + 1;
    painter.drawLine(x1, y, x1 + responseLength(), y);
    painter.restore();
}

QList<IMemAPI::TSingleAddress*> C2BandEqCurve::getAddressList()
{
    QList<IMemAPI::TSingleAddress*> list;
    const int band = activeBand();
    if (!m_memAPI || !isConnected() || !memAPIReady() || band < 0 || bandCount() == 0 ||
        (m_type != 0 && m_type != 1))
        return list;
    eq_curve_variants::appendAddress(list, getFreqIndex(band));
    eq_curve_variants::appendAddress(list, getGainIndex(band));
    // The shared Q is offered for the peaking type, the one in which it can be dragged.
    if (m_type == 1)
        eq_curve_variants::appendAddress(list, m_notifiers.q());
    return list;
}

void C2BandEqCurve::setBandDefaultParameter()
{
    const int band = activeBand();
    if (band < 0 || band > 1)
        return;
    setDefaultParameter(getGainIndex(band));
    setDefaultParameter(getFreqIndex(band));
    // The Q is shared, so resetting either band resets it for both.
    setDefaultParameter(m_notifiers.q());
}

void C2BandEqCurve::polish()
{
    CEqCurve::polish();
    // The shelves match type 0 as a starting state; each repaint sets the types again from m_type.
    if (SEqBand* low = bandRecord(0))
        low->type = kEqLowShelf;
    if (SEqBand* high = bandRecord(1))
        high->type = kEqHighShelf;
    polishEx();
}
