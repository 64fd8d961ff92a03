// The EQ curves in the gallery: the master curve flat, with one band boosted and one cut, with a band
// highlighted and with shelves at both ends; the 3-band curve; the element curve in each of its types.

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>

#include "EqCurveBench.h"
#include "Gallery.h"
#include "RecordingMemAPI.h"
#include "widgets/EqCurveVariants.h"

namespace gallery_eq_curves
{

using namespace widget_bench;

// A dark graph with a faint grid: the centre line and a line every 6 gain steps and every 40 indices.
QPixmap graphBackground()
{
    QPixmap picture(280, 160);
    picture.fill(QColor(0x1a, 0x1e, 0x24));
    QPainter painter(&picture);
    painter.setPen(QColor(0x2c, 0x33, 0x3c));
    // Positive steps go up, because y shrinks as the gain grows: step 6 lies 15 pixels above
    // kEqCentreLine and step -24 lies 60 below it.
    for (int step = -24; step <= 24; step += 6)
    {
        const int y = kEqCentreLine - static_cast<int>(static_cast<float>(step) * 2.5f);
        painter.drawLine(kEqGraphArea.left(), y, kEqGraphArea.right(), y);
    }
    // Gives lines at 0, 40 and so on up to 240, counted from the graph's left edge.
    for (int index = 0; index <= 254; index += 40)
        painter.drawLine(kEqGraphArea.left() + index, kEqGraphArea.top(), kEqGraphArea.left() + index,
                         kEqGraphArea.bottom());
    painter.setPen(QColor(0x4a, 0x54, 0x60));
    // With a one pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk to keep the right and bottom edges inside the graph area.
    painter.drawRect(kEqGraphArea.adjusted(0, 0, -1, -1));
    return picture;
}

// One picture: make builds the curve as a child of the page, values go into the api before the
// curve is bound to it, and after, which may be empty, adjusts the bound curve.
struct Card
{
    const char* name;
    std::function<CEqCurve*(QWidget&)> make;
    std::vector<std::pair<int, int>> values; // parameter, value
    std::function<void(CEqCurve&)> after;
};

void renderCard(const Card& card, const QString& folder, QStringList& written)
{
    // A new api for each card keeps one card's values out of the next. It is declared before page,
    // so page and its curve are destroyed first and the curve does not outlive the api.
    RecordingMemAPI api;
    // Five bands are registered for every card, also for the curves that have two or three.
    addEqParameters(api, 5);
    for (const auto& [param, value] : card.values)
        api.setValue(kEqElement, param, 0, value);
    QWidget page;
    page.resize(320, 200);
    CEqCurve* curve = card.make(page);
    curve->setPixmap(graphBackground());
    api.MAPI_assignServer(&page, 0);
    curve->ensurePolished();
    if (card.after)
        card.after(*curve);
    curve->setDoubleBufferUpdate(true);
    saveGalleryCard(*curve, folder, QString::fromLatin1(card.name), written);
}

// Curve must derive from CEqCurve and have a constructor that takes a parent and a name.
template <class Curve> std::function<CEqCurve*(QWidget&)> curveOf(int bands, QString (*addresses)(int))
{
    // bands and addresses are captured by value, since the returned function is called after
    // curveOf has ended.
    return [bands, addresses](QWidget& page) -> CEqCurve*
    {
        auto* curve = new Curve(&page, "eq");
        configureEqCurve(*curve, bands);
        curve->setNamedAddress(addresses(bands));
        return curve;
    };
}

} // namespace gallery_eq_curves

namespace widget_bench
{

void renderEqCurves(const QString& folder, QStringList& written)
{
    using namespace gallery_eq_curves;
    const auto master = curveOf<CMasterEqCurve>(5, masterEqAddresses);
    const auto three = curveOf<C3BandEqCurve>(3, sharedQEqAddresses);
    const auto element = curveOf<C2BandEqCurve>(2, sharedQEqAddresses);
    // The element curves show -48 .. 48 gain steps, so the three boost lines lie apart.
    auto elementType = [](int type)
    {
        // The cast holds only for a C2BandEqCurve, so elementType may be used only on cards made
        // with element; on a master or three card it would be undefined behaviour.
        return [type](CEqCurve& c)
        {
            c.setGainMin(-48);
            c.setGainMax(48);
            static_cast<C2BandEqCurve&>(c).setTypeParameter(type);
        };
    };
    // The name is also the file name, so it must be unique, or a later card overwrites an earlier
    // picture. Parameters that a card does not list keep what addEqParameters gave them.
    const std::vector<Card> cards = {
        {"eqcurve_master_flat", master, {}, {}},
        {"eqcurve_master_boost_cut",
         master,
         {{eqGain(1), 72},
          {eqFrequency(1), 60},
          {eqQ(1), 20},
          {eqGain(3), 56},
          {eqFrequency(3), 180},
          {eqQ(3), 60}},
         {}},
        {"eqcurve_master_highlight",
         master,
         {{eqGain(2), 70}, {eqFrequency(2), 127}, {eqQ(2), 30}},
         [](CEqCurve& c) { c.setSpotlight(2); }},
        {"eqcurve_master_shelves",
         master,
         {{eqShape(0), 0},
          {eqGain(0), 70},
          {eqFrequency(0), 40},
          {eqShape(4), 0},
          {eqGain(4), 58},
          {eqFrequency(4), 210},
          {eqGain(2), 67},
          {eqFrequency(2), 127},
          {eqQ(2), 15}},
         {}},
        {"eqcurve_3band",
         three,
         {{eqGain(0), 68}, {eqGain(1), 58}, {eqFrequency(1), 120}, {eqGain(2), 70}, {eqFrequency(2), 200}},
         {}},
        {"eqcurve_2band_shelves",
         element,
         {{eqGain(0), 70}, {eqGain(1), 60}, {eqFrequency(1), 200}},
         elementType(0)},
        {"eqcurve_2band_peak",
         element,
         {{eqGain(0), 72}, {eqFrequency(0), 127}, {kEqSharedQ, 8}},
         elementType(1)},
        {"eqcurve_2band_boost16", element, {}, elementType(2)},
        {"eqcurve_2band_boost32", element, {}, elementType(3)},
        {"eqcurve_2band_boost48", element, {}, elementType(4)},
        {"eqcurve_2band_flat", element, {{eqGain(0), 70}}, elementType(5)},
    };
    for (const Card& card : cards)
        renderCard(card, folder, written);
}

} // namespace widget_bench
