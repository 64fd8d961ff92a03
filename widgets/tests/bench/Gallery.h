#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The widget gallery: every widget of the library drawn offscreen in each of its states, one PNG per widget
// and state, for a person to look at and for the pixel tests to read. Each picture is the widget on a light
// grey card with a margin and a thin outline around the widget's rectangle.
namespace widget_bench
{

// The card around each widget.
inline constexpr int kGalleryMargin = 8;
inline const QColor kGalleryCard(0xd8, 0xd8, 0xd8);

// The cells of the gallery's on/off strip (rows off, on, pressed, disabled) and of the radio strips.
inline const QColor kGalleryOff(0x34, 0x48, 0x5c);
inline const QColor kGalleryOn(0x2e, 0xb8, 0x4c);
inline const QColor kGalleryPressed(0xf5, 0xc8, 0x1b);
inline const QColor kGalleryDisabled(0x8a, 0x8a, 0x8a);

// The on/off button whose picture is smaller than the button: its size, the picture's size and where it sits.
inline constexpr QSize kGallerySmallButton(72, 40);
inline constexpr QSize kGallerySmallPicture(24, 24);
inline constexpr QPoint kGallerySmallDrawPoint(40, 8);

// The dials and value fields: the dial's size, the popup dial's page, its place on it and the popup's cells.
inline constexpr int kGalleryDialSize = 48;
inline constexpr QSize kGalleryPopupHost(220, 170);
inline constexpr QRect kGalleryPopupDialRect(94, 69, 32, 32);
inline constexpr int kGalleryPopupCell = 112;
inline constexpr QSize kGalleryFieldSize(90, 20);

// The twin slider's size in the gallery.
inline constexpr QSize kGalleryTwinSize(200, 18);

// Renders the gallery into the folder (made when missing); answers the file names written, without the
// folder.
QStringList renderGallery(const QString& folder);

// The widget on its card, saved as folder/name.png; the file name is appended to written.
bool saveGalleryCard(QWidget& widget, const QString& folder, const QString& name, QStringList& written);
// The value choosers (spin button, value popup and its list, button row, name editor) in their states.
void renderChoosers(const QString& folder, QStringList& written);
// The faders, twin sliders, pixmap sliders and scroll bars in their states.
void renderSliders(const QString& folder, QStringList& written);
// The EQ curves: the master curve flat, boosted and cut, highlighted and with shelves, the 3-band curve and
// the element curve in every type.
void renderEqCurves(const QString& folder, QStringList& written);
// The point-graph editors (every LFO wave, envelope type and filter type, the scaling graph), the step
// sliders and the line graphs.
void renderGraphs(const QString& folder, QStringList& written);

} // namespace widget_bench
