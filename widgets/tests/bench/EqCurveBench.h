#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class CEqCurve;

// The EQ curves on the test bench: a parameter table of EQ bands for the recording memory API, their address
// lists, synthetic handle and cursor strips, and the geometry every EQ test and the gallery use. GUI thread
// only.
namespace widget_bench
{

class RecordingMemAPI;

// Band b's gain is parameter 4b, its frequency 4b + 1, its Q 4b + 2 and its shape 4b + 3 of the EQ element;
// the shared Q of the 3- and 2-band curves is parameter kEqSharedQ.
inline constexpr int kEqElement = 12;
inline constexpr int kEqSharedQ = 64;

// Gains 40 .. 88 around the default 64 (0 dB); frequencies 0 .. 254 with defaults 20 + 50 b; master Q values
// 1 .. 120 (default 10), the shared Q 0 .. 31 (default 10); shapes 0 .. 1 (default 1, peaking).
inline constexpr int kEqGainDefault = 64;
int eqFrequencyDefault(int band);
void addEqParameters(RecordingMemAPI& api, int bands);

inline int eqGain(int band)
{
    return 4 * band;
}
inline int eqFrequency(int band)
{
    return 4 * band + 1;
}
inline int eqQ(int band)
{
    return 4 * band + 2;
}
inline int eqShape(int band)
{
    return 4 * band + 3;
}

// The master list (gain; frequency; Q; shape per band; a shape only for bands 0 and 4) and the shared-Q list
// (Q, then frequency; gain per band).
QString masterEqAddresses(int bands);
QString sharedQEqAddresses(int bands);

// The geometry: a 280 x 160 widget, graph area (10, 20) - (264, 140) (255 columns, centre line 80), gain
// offsets -24 .. 24 shown (2.5 pixels a step), -12 .. 12 dragged, frequency values taken as indices.
inline constexpr QRect kEqGraphArea(QPoint(10, 20), QPoint(264, 140));
inline constexpr int kEqCentreLine = 80;
inline constexpr int kEqHandleCell = 7;

// Handle cells of 7 x 7 pixels, two per band (normal, highlighted), for bands bands.
QColor eqHandleColour(int band, bool highlighted);
QPixmap eqHandleStrip(int bands);
// A cursor strip of cells cells of 16 x 16.
QPixmap eqCursorStrip(int cells);

// Sets the properties a page's form sets: the geometry, bandCount, the handle strip and cursor strips of 3,
// 3, 3 and 16 cells, and a dark background picture.
void configureEqCurve(CEqCurve& curve, int bands);

// The event position that lands (after the 1 left, 3 up correction) on a point.
inline QPoint eqEventAt(QPoint point)
{
    return point + QPoint(1, 3);
}

} // namespace widget_bench
