/*
 * Gives a test everything an EQ curve works with: parameters registered under names such as
 * kEq/kG0, semicolon-separated address lists, and flat-coloured handle and cursor strips. The
 * address lists repeat the names used by addEqParameters with 00 in front, so the two must change
 * together. configureEqCurve sets only looks and geometry; the parameters are added by a separate
 * call to addEqParameters.
 */
#include "EqCurveBench.h"

#include <QStringList>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/EqCurve.h"

namespace widget_bench
{

int eqFrequencyDefault(int band)
{
    // Capped at the top of the frequency range: band 4 gives 220, while band 5 would give 270 and
    // is held at 254.
    return std::min(20 + 50 * band, 254);
}

void addEqParameters(RecordingMemAPI& api, int bands)
{
    for (int b = 0; b < bands; ++b)
    {
        api.addParameter(QStringLiteral("kEq/kG%1").arg(b),
                         Parameter{kEqElement, eqGain(b), 40, 88, kEqGainDefault, std::nullopt, {}});
        api.addParameter(
            QStringLiteral("kEq/kF%1").arg(b),
            Parameter{kEqElement, eqFrequency(b), 0, 254, eqFrequencyDefault(b), std::nullopt, {}});
        api.addParameter(QStringLiteral("kEq/kQ%1").arg(b),
                         Parameter{kEqElement, eqQ(b), 1, 120, 10, std::nullopt, {}});
        api.addParameter(QStringLiteral("kEq/kS%1").arg(b),
                         Parameter{kEqElement, eqShape(b), 0, 1, 1, std::nullopt, {}});
    }
    // Per-band ids end at 4 * bands - 1, so the shared Q's id 64 stays distinct for up to 16
    // bands.
    api.addParameter(QStringLiteral("kEq/kQ"),
                     Parameter{kEqElement, kEqSharedQ, 0, 31, 10, std::nullopt, {}});
}

QString masterEqAddresses(int bands)
{
    QStringList parts;
    for (int b = 0; b < bands; ++b)
    {
        parts << QStringLiteral("00kEq/kG%1").arg(b) << QStringLiteral("00kEq/kF%1").arg(b)
              << QStringLiteral("00kEq/kQ%1").arg(b);
        // Bands without a shape still add an empty entry, so join() keeps four fields per band and
        // band b's gain is field 4b.
        parts << (b == 0 || b == 4 ? QStringLiteral("00kEq/kS%1").arg(b) : QString());
    }
    return parts.join(QLatin1Char(';'));
}

QString sharedQEqAddresses(int bands)
{
    QStringList parts{QStringLiteral("00kEq/kQ")};
    for (int b = 0; b < bands; ++b)
        parts << QStringLiteral("00kEq/kF%1").arg(b) << QStringLiteral("00kEq/kG%1").arg(b);
    return parts.join(QLatin1Char(';'));
}

QColor eqHandleColour(int band, bool highlighted)
{
    return highlighted ? QColor(250, 40 * band, 40) : QColor(40, 40 * band, 250);
}

QPixmap eqHandleStrip(int bands)
{
    return solidStrip(QSize(kEqHandleCell, kEqHandleCell), 1, 2 * bands,
                      [](int, int row) { return eqHandleColour(row / 2, row % 2 == 1); });
}

QPixmap eqCursorStrip(int cells)
{
    return solidStrip(QSize(16, 16), 1, cells, [](int, int row) { return QColor(10 * row, 200, 100); });
}

void configureEqCurve(CEqCurve& curve, int bands)
{
    curve.resize(280, 160);
    QPixmap background(280, 160);
    background.fill(QColor(0x20, 0x24, 0x2a));
    curve.setPixmap(background);
    curve.setGraphArea(kEqGraphArea);
    curve.setBandCount(bands);
    curve.setGainMin(-24);
    curve.setGainMax(24);
    curve.setRealgainMin(-12);
    curve.setRealgainMax(12);
    curve.setRatioValue(1.0);
    curve.setHandleImage(eqHandleStrip(bands));
    // This counts bands, not cells: the strip holds two cells for each.
    curve.setnHandleImages(bands);
    curve.setCrossLrCursorPixmap(eqCursorStrip(3));
    curve.setCrossLrCursorPixmapCount(3);
    curve.setCrossUpDownCursorPixmap(eqCursorStrip(3));
    curve.setCrossUpDownCursorPixmapCount(3);
    curve.setUpDownCursorPixmap(eqCursorStrip(3));
    curve.setUpDownCursorPixmapCount(3);
    curve.setCrossCursorPixmap(eqCursorStrip(16));
    curve.setCrossCursorPixmapCount(16);
}

} // namespace widget_bench
