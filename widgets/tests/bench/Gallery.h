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

// The generated skins the gallery draws with: the page forms' own images (cells off, on).
inline constexpr char kGallerySwitchSkin[] = ":/img/frul_nsw_set_off_on.png";
inline constexpr QSize kGallerySwitchCell(41, 17);
inline constexpr char kGalleryRadioSkin[] = ":/img/common/frul_nsw_2_s.png";

// The on/off button whose picture is smaller than the button: its size, the picture's size and where it sits.
inline constexpr char kGallerySmallSkin[] = ":/img/mixer/frul_nsw_solo.png";
inline constexpr QSize kGallerySmallButton(72, 40);
inline constexpr QSize kGallerySmallPicture(15, 15);
inline constexpr QPoint kGallerySmallDrawPoint(40, 8);

// The dials and value fields: the dial's size and strip (121 positions), the popup dial's page, its place on
// it, the popup's strip and cells with its label area.
inline constexpr char kGalleryDialSkin[] = ":/img/common/frul_knb_l_center.png";
inline constexpr int kGalleryDialSize = 31;
inline constexpr char kGalleryPopupDialSkin[] = ":/img/common/frul_knb_s_center.png";
inline constexpr char kGalleryPopupSkin[] = ":/img/common/frul_knb_pop_up.png";
inline constexpr QSize kGalleryPopupHost(220, 170);
inline constexpr QRect kGalleryPopupDialRect(94, 69, 23, 23);
inline constexpr int kGalleryPopupCell = 95;
inline constexpr QRect kGalleryPopupLabelRect(22, 76, 51, 12);
inline constexpr QSize kGalleryFieldSize(90, 20);

// The twin slider's size in the gallery.
inline constexpr QSize kGalleryTwinSize(200, 18);

// The keyboards: notes 36 .. 96 with keys of 12 x 48 (white) and 8 x 30 (black), the key panel's colours and
// the overlays, the notes lit, the drum range and the elements on and selected.
inline constexpr int kGalleryKeyboardMin = 36;
inline constexpr int kGalleryKeyboardMax = 96;
inline constexpr QSize kGalleryWhiteKey(12, 48);
inline constexpr QSize kGalleryBlackKey(8, 30);
inline constexpr QSize kGalleryKeyboardSize(5 * 84 + 12, 49);
inline const QColor kGalleryKeyWhite(0xf4, 0xf1, 0xe8);
inline const QColor kGalleryKeyBlack(0x1c, 0x1c, 0x1e);
inline const QColor kGalleryKeySeam(0x5a, 0x5a, 0x5a);
inline const QColor kGalleryKeyPush(0xf0, 0x8c, 0x1e);
inline const QColor kGalleryKeyElementOn(0x2e, 0xb8, 0x4c, 170);
inline const QColor kGalleryKeySelect(0x1f, 0x5f, 0xa8);
inline const QColor kGalleryKeyDisabled(0x40, 0x40, 0x40, 150);
inline constexpr int kGalleryDrumMin = 48;
inline constexpr int kGalleryDrumMax = 84;
inline constexpr int kGalleryLitNotes[] = {48, 49, 52, 55, 60, 61, 67};
inline constexpr int kGalleryDrumOnNotes[] = {48, 50, 51, 53, 57, 60, 62, 66};
inline constexpr int kGalleryDrumSelected = 55;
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
// The keyboards over their key panels: idle, lit, in drum mode with elements on and off, the drum key
// selector.
void renderKeyboards(const QString& folder, QStringList& written);

} // namespace widget_bench
