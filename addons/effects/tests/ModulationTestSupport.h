#pragma once
// What the phaser and flanger tests share: a click and the pane under a point on an editor widget as a user
// meets them, the texts of a formatter, and the pixels of a picture compared with an image.

#include <QImage>
#include <QRect>
#include <QString>

#include <string>

#include "EffectTestSupport.h"
#include "effectframework/JTypes.h"

class PvxEditor;

namespace modulation_test_support
{

// A left-button press and release at a panel point through the widget's Qt events, then one tick of its
// timer, which hands the new value back to the panel.
void click(PvxEditor& widget, const JPoint& at);
// The tag of the pane that takes a press at a point (-3 when none; pictures take none).
long tagAt(PvxEditor& widget, const JPoint& at);
// The widget as it paints itself.
QImage picture(PvxEditor& widget);
// Whether the picture holds the image at the given place, pixel for pixel: the whole image, or only the part
// of it inside a rectangle of the image.
bool holdsImage(const QImage& picture, const QString& image, const JPoint& at, const QRect& part = QRect());
// Whether two pictures are the same inside a rectangle.
bool sameInside(const QImage& a, const QImage& b, const QRect& area);
using effect_test_support::count;
using effect_test_support::format;
// Leaves the picture as <build>/gallery/effect_<name>_<state>.png for review.
void keep(const QImage& picture, const char* name, const char* state);

} // namespace modulation_test_support
