/*
 * Draws the graph widgets in fixed states and saves each through saveGalleryCard. Most of them
 * read their values from a RecordingMemAPI: addTable registers the parameters and sets their
 * values, names turns the same parameter names into the address string a widget takes, and
 * MAPI_assignServer is called on the page once the widget has its addresses. In each function the
 * api is declared before the pages, so the widgets are destroyed before it. The line graphs use no
 * api and get their values from plain setters.
 */
#include <QPainter>
#include <QWidget>

#include "Gallery.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/CommonLFO.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/FilterEdit.h"
#include "widgets/LineGraphs.h"
#include "widgets/PluralSliders.h"
#include "widgets/ScaleGraph.h"

namespace widget_bench
{

namespace gallery_graphs
{

const QColor kScreen(0x14, 0x1c, 0x22);
const QColor kGrid(0x26, 0x33, 0x3d);
const QColor kCurve(0x7f, 0xd8, 0xff);
const QColor kHandleFill(0xf0, 0xf0, 0xf0);
const QColor kText(0xe6, 0xea, 0xee);
// Used both to register the parameters and to set their values; the two must agree, or the values
// would go to another element.
constexpr int kGraphElement = 40;

// A dark screen with a faint grid, the look of the graph panels.
QPixmap screen(QSize size)
{
    QPixmap picture(size);
    picture.fill(kScreen);
    QPainter painter(&picture);
    painter.setPen(kGrid);
    for (int x = 0; x < size.width(); x += 16)
        painter.drawLine(x, 0, x, size.height());
    // Starts so that one line falls on half the height: for 64 the remainder of 32 by 10 is 2,
    // which gives 2, 12, 22, 32; for 100 it is 0 and a line falls on 50.
    for (int y = size.height() / 2 % 10; y < size.height(); y += 10)
        painter.drawLine(0, y, size.width(), y);
    return picture;
}

// The background is made from graph.size(), so the widget must have its final size before this
// call; a later resize would leave a picture of the old size.
void style(CGraphEdit& graph)
{
    graph.setBackgroundPixmap(screen(graph.size()));
    graph.setHandleColor(kHandleFill);
    graph.setLineColor(kCurve);
    graph.setTextColor(kText);
    graph.setShowHideHandle(true);
    graph.setIsAntialiasing(true);
}

// The parameters of the graphs: name -> (param, minimum, maximum, value).
struct Entry
{
    // The parameter number is not stored here: it is the entry's place in the list, counted from
    // 0. Inserting an entry shifts the numbers used in later setValue calls, such as 2 for kHold
    // and 10 for kKind.
    const char* name;
    int minimum;
    int maximum;
    int value;
};

void addTable(RecordingMemAPI& api, const QList<Entry>& entries)
{
    // Starts at 0 on each call, so a second table in the same api would reuse the numbers of the
    // first.
    int param = 0;
    for (const Entry& entry : entries)
    {
        Parameter parameter;
        parameter.element = kGraphElement;
        parameter.param = param;
        parameter.minimum = entry.minimum;
        parameter.maximum = entry.maximum;
        api.addParameter(QStringLiteral("kGal/") + QLatin1String(entry.name), parameter);
        api.setValue(kGraphElement, param, 0, entry.value);
        ++param;
    }
}

// Keeps the order of the list: kDelay and kFadeIn become 00kGal/kDelay;00kGal/kFadeIn. The part
// after 00 must match the name under which addTable registered the parameter.
QString names(const QStringList& list)
{
    QStringList addresses;
    for (const QString& name : list)
        addresses.append(QStringLiteral("00kGal/") + name);
    return addresses.join(QLatin1Char(';'));
}

// One api serves all the pictures here, while each gets its own page, which deletes the widget
// with it.
void renderLfo(const QString& folder, QStringList& written)
{
    RecordingMemAPI api;
    addTable(
        api,
        {{"kDelay", 0, 127, 12}, {"kFadeIn", 0, 127, 40}, {"kHold", 0, 127, 70}, {"kFadeOut", 0, 127, 50}});
    const QString four = names({"kDelay", "kFadeIn", "kHold", "kFadeOut"});
    // The last wave is included, and the wave numbers must run from 0 to it without gaps.
    for (int kind = 0; kind <= CCommonLFO::kElementTriangle; ++kind)
    {
        QWidget page;
        auto* lfo = new CCommonLFO(&page);
        lfo->resize(262, 60);
        style(*lfo);
        lfo->setNamedAddress(four);
        api.MAPI_assignServer(&page, 0);
        lfo->changeTempoSpeed(9);
        // The user wave is the one that gets step values from here; they are in place before
        // changeWave selects it.
        if (kind == CCommonLFO::kUser)
        {
            QList<int> steps{127, 96, 64, 20, 0, 40, 80, 110};
            lfo->userStep(4);
            lfo->userValues(steps);
        }
        lfo->changeWave(kind);
        // The number is padded to two digits, so kind 3 becomes lfo_wave03 and the files sort by
        // wave number.
        saveGalleryCard(*lfo, folder, QStringLiteral("lfo_wave%1").arg(kind, 2, 10, QLatin1Char('0')),
                        written);
    }
    {
        // The hold at its maximum: three handles, the wave runs on to the right edge.
        QWidget page;
        auto* lfo = new CCommonLFO(&page);
        lfo->resize(262, 60);
        style(*lfo);
        lfo->setNamedAddress(four);
        // Parameter 2 is kHold, the third entry of the table. It is set before the server is
        // assigned, so the widget is bound with the value in place.
        api.setValue(kGraphElement, 2, 0, 127);
        api.MAPI_assignServer(&page, 0);
        lfo->changeWave(CCommonLFO::kTriangle);
        lfo->changeTempoSpeed(7);
        saveGalleryCard(*lfo, folder, QStringLiteral("lfo_hold"), written);
        // Puts back the table's 70, because the api outlives this page and is used again below.
        api.setValue(kGraphElement, 2, 0, 70);
    }
    {
        QWidget page;
        auto* lfo = new CCommonLFO(&page);
        lfo->resize(262, 60);
        style(*lfo);
        // The handle count is chosen before the addresses, and two addresses follow instead of
        // four.
        lfo->setHandleCount(CCommonLFO::k2Handle);
        lfo->setNamedAddress(names({"kDelay", "kFadeIn"}));
        api.MAPI_assignServer(&page, 0);
        lfo->changeWave(0);
        lfo->changeTempoSpeed(8);
        saveGalleryCard(*lfo, folder, QStringLiteral("lfo_two_handles"), written);
    }
}

// The three looks share one api whose sixteen parameters start at 0, so anything one look writes
// there is still present when the next is bound.
void renderStepSliders(const QString& folder, QStringList& written)
{
    RecordingMemAPI api;
    QList<Entry> entries;
    QStringList list;
    static const char* const kSteps[16] = {"kS0", "kS1", "kS2",  "kS3",  "kS4",  "kS5",  "kS6",  "kS7",
                                           "kS8", "kS9", "kS10", "kS11", "kS12", "kS13", "kS14", "kS15"};
    // Both lists are filled in one loop, so the addresses come in the same order as the parameter
    // numbers.
    for (const char* step : kSteps)
    {
        entries.append({step, 0, 127, 0});
        list.append(QLatin1String(step));
    }
    addTable(api, entries);
    const struct
    {
        const char* name;
        int slope;
        int stepIndex;
        bool saw;
    } looks[] = {
        {"steps_saw8_off", 0, 4, true}, {"steps_saw8_updown", 3, 4, true}, {"steps_even16_up", 1, 6, false}};
    for (const auto& look : looks)
    {
        QWidget page;
        auto* sliders = new CPluralSliders(&page);
        // Each slider takes 16 pixels, 10 for itself and 6 for the interval. The first starts at x
        // 4, the sixteenth at 4 + 15 * 16 = 244 and ends at 254, inside the width of 264.
        sliders->resize(4 + 16 * 16 + 4, 140);
        sliders->setMinValue(0);
        sliders->setMaxValue(127);
        sliders->setSliderCount(16);
        sliders->setStartSliderPoint(QPoint(4, 0));
        sliders->setSliderRect(QRect(0, 0, 10, 140));
        sliders->setSliderInterval(6);
        // The range is 127 pixels high, one for each step from 0 to 127; with the 6 pixel knob
        // that makes 133 of the 140 available.
        sliders->setSliderRange(QRect(0, 0, 10, 127));
        sliders->setKnobSlider(QRect(0, 0, 10, 6));
        sliders->setFlipValues(true);
        QPixmap knob(10, 6);
        knob.fill(kHandleFill);
        sliders->setSliderImage(knob);
        sliders->setSliderBackImage(screen(sliders->size()));
        sliders->setNamedAddress(names(list));
        api.MAPI_assignServer(&page, 0);
        sliders->ensurePolished();
        // Step index and slope are set before the shape call, so that it finds them in force.
        // Index 4 goes with the saw8 looks and 6 with the even16 one; it is not the number of
        // steps itself.
        sliders->sliderStepChange(look.stepIndex);
        sliders->sliderSlopeChange(look.slope);
        if (look.saw)
            sliders->sliderSawup();
        else
            sliders->sliderEvenstep();
        saveGalleryCard(*sliders, folder, QLatin1String(look.name), written);
    }
}

void renderEnvelopes(const QString& folder, QStringList& written)
{
    RecordingMemAPI api;
    addTable(api, {{"kA0", 0, 127, 40},
                   {"kA1", 0, 127, 100},
                   {"kA2", 0, 127, 30},
                   {"kA3", 0, 127, 127},
                   {"kA4", 0, 127, 50},
                   {"kA5", 0, 127, 80},
                   {"kA6", 0, 127, 60},
                   {"kA7", 0, 127, 70},
                   {"kA8", 0, 127, 40},
                   {"kA9", 0, 127, 64},
                   {"kKind", 0, 1, 0}});
    const QStringList ten = {"kA0", "kA1", "kA2", "kA3", "kA4", "kA5", "kA6", "kA7", "kA8", "kA9"};
    // Differs from ten only in the last address: kKind takes the place of kA9.
    const QStringList amplitude = {"kA0", "kA1", "kA2", "kA3", "kA4", "kA5", "kA6", "kA7", "kA8", "kKind"};
    // envelope_amplitude and envelope_halfdamper differ in kind alone. The drum envelope takes
    // just the first six addresses, kA0 to kA5.
    const struct
    {
        const char* name;
        CEnvelopeEdit::EnvType type;
        QStringList addresses;
        int kind;
    } looks[] = {
        {"envelope_pitch", CEnvelopeEdit::kPitchFilter, ten, 0},
        {"envelope_filter", CEnvelopeEdit::kPitchFilterDefault, ten, 0},
        {"envelope_amplitude", CEnvelopeEdit::kAmplitude, amplitude, 0},
        {"envelope_halfdamper", CEnvelopeEdit::kAmplitude, amplitude, 1},
        {"envelope_drum", CEnvelopeEdit::kDrumAmplitude, ten.mid(0, 6), 0},
    };
    for (const auto& look : looks)
    {
        QWidget page;
        // Parameter 10 is kKind. It is written on every pass because the api is shared; otherwise
        // the 1 of envelope_halfdamper would remain in it.
        api.setValue(kGraphElement, 10, 0, look.kind);
        auto* envelope = new CEnvelopeEdit(&page);
        envelope->resize(360, 100);
        style(*envelope);
        envelope->setAlpha(90);
        envelope->setEnvelopeType(look.type);
        envelope->setNamedAddress(names(look.addresses));
        api.MAPI_assignServer(&page, 0);
        saveGalleryCard(*envelope, folder, QLatin1String(look.name), written);
    }
}

void renderFilters(const QString& folder, QStringList& written)
{
    RecordingMemAPI api;
    addTable(api, {{"kReso", 0, 127, 90}, {"kCutoff", 0, 255, 150}, {"kDistance", 0, 255, 170}});
    // The loop includes kThru, so the filter types must be numbered from 0 to it without gaps.
    for (int type = 0; type <= CFilterEdit::kThru; ++type)
    {
        QWidget page;
        auto* filter = new CFilterEdit(&page);
        filter->resize(300, 100);
        filter->setGraphRect(QRect(0, 0, 300, 100));
        style(*filter);
        filter->setNamedAddress(names({"kReso", "kCutoff", "kDistance"}));
        api.MAPI_assignServer(&page, 0);
        // The type is not among the three parameters of the table, so it is given to the widget
        // directly.
        filter->setType(type);
        // The type name becomes part of the file name, so it may hold only characters that a file
        // name allows. The number in front keeps the files apart even if two types had the same
        // name.
        saveGalleryCard(*filter, folder,
                        QStringLiteral("filter_%1_%2")
                            .arg(type, 2, 10, QLatin1Char('0'))
                            .arg(CFilterEdit::typeName(type)),
                        written);
    }
}

void renderScaling(const QString& folder, QStringList& written)
{
    RecordingMemAPI api;
    addTable(api, {{"kB1", 0, 127, 20},
                   {"kO1", 0, 127, 30},
                   {"kB2", 0, 127, 55},
                   {"kO2", 0, 127, 90},
                   {"kB3", 0, 127, 80},
                   {"kO3", 0, 127, 64},
                   {"kB4", 0, 127, 110},
                   {"kO4", 0, 127, 110}});
    QWidget page;
    auto* scaling = new CScaleGraph(&page);
    scaling->resize(134, 100);
    style(*scaling);
    // The addresses follow the table, kB and kO in turn; the four kB values rise from pair to
    // pair, 20, 55, 80, 110.
    scaling->setNamedAddress(names({"kB1", "kO1", "kB2", "kO2", "kB3", "kO3", "kB4", "kO4"}));
    api.MAPI_assignServer(&page, 0);
    saveGalleryCard(*scaling, folder, QStringLiteral("scaling"), written);
}

// These widgets get no addresses, so the setters supply all the values shown. They stay on the one
// page until the function ends, and each is saved on its own.
void renderLineGraphs(const QString& folder, QStringList& written)
{
    QWidget page;
    {
        auto* follow = new CFollow(&page);
        follow->resize(128, 64);
        follow->centerNotePos(80);
        follow->sensitivityParam(16);
        saveGalleryCard(*follow, folder, QStringLiteral("follow"), written);
    }
    // In a name such as velocity_32_64 the first number is the offset and the second the depth.
    // Names with offset in them leave out the depth, which is 30 for 127 and 0 for 96.
    const struct
    {
        const char* name;
        int offset;
        int depth;
    } velocities[] = {{"velocity_64_64", 64, 64},
                      {"velocity_offset127", 127, 30},
                      {"velocity_offset96", 96, 0},
                      {"velocity_32_64", 32, 64}};
    for (const auto& look : velocities)
    {
        auto* velocity = new CVelocitySense(&page);
        velocity->resize(128, 64);
        velocity->offsetDrawLinePos(20);
        velocity->offsetValue(look.offset);
        velocity->depthValue(look.depth);
        saveGalleryCard(*velocity, folder, QLatin1String(look.name), written);
    }
    // depth_127_left is the one row with type 1; the other three use 0 and differ in depth.
    const struct
    {
        const char* name;
        int depth;
        int type;
    } depths[] = {
        {"depth_64", 64, 0}, {"depth_100", 100, 0}, {"depth_127_left", 127, 1}, {"depth_20", 20, 0}};
    for (const auto& look : depths)
    {
        auto* depth = new CDepth(&page);
        depth->resize(128, 64);
        depth->setGraphType(look.type);
        depth->setDepthParam(look.depth);
        saveGalleryCard(*depth, folder, QLatin1String(look.name), written);
    }
}

} // namespace gallery_graphs

// Each call makes its own api or uses none, so no values pass between them; their order sets the
// order of the names in written.
void renderGraphs(const QString& folder, QStringList& written)
{
    gallery_graphs::renderLfo(folder, written);
    gallery_graphs::renderStepSliders(folder, written);
    gallery_graphs::renderEnvelopes(folder, written);
    gallery_graphs::renderFilters(folder, written);
    gallery_graphs::renderScaling(folder, written);
    gallery_graphs::renderLineGraphs(folder, written);
}

} // namespace widget_bench
