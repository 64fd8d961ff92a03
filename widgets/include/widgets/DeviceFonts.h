#pragma once

// The device fonts' own strikes. At the sizes the product's device fonts are drawn at most (7 and 8 pixels,
// and the name fields' 10), the stand-in's outlines drawn unsmoothed lose their letters' shapes ("rn" as "m",
// an "i" without its dot, a "0" as a "D"); there the text is drawn in a bitmap strike made at build time from
// the same face for that size, in which every letter keeps a column of background after its ink and a dot or
// accent a row above its letter, and letters that would read as one another (I and l, O and 0) have shapes of
// their own, as the product's own bitmap fonts do. The strikes come with this library (":/devicefonts/").

#include <QFont>
#include <QString>

#include "widgets/widgets_export.h"

namespace NS_Widgets
{

// The family of the strike drawn at a pixel size, or an empty string at a size that has none.
WIDGETS_EXPORT QString deviceStrikeFamily(int pixels);

// The font a text in a device font is drawn in (the drawing NS_Utilities::deviceFont applies): at a size with
// a strike, unbold and upright and not the running text's normal-width face, the strike (its missing
// characters from the stand-in); at any other size, or where the strikes cannot be used, the stand-in fitted
// to whole pixels (wholePixelDeviceFont). A strike holds whole pixels only: on a screen that scales the user
// interface (a device pixel ratio other than 1) the stand-in's outlines are drawn instead. Any other family
// is returned unchanged; the result maps to itself. The strikes are loaded on the first call from the GUI
// thread; before that, and from other threads until then, the stand-in is returned.
WIDGETS_EXPORT QFont drawnDeviceFont(QFont font);

// Whether the strikes are loaded and drawn (false before the first call of drawnDeviceFont from the GUI
// thread, without a GUI application, and on a scaling screen).
WIDGETS_EXPORT bool deviceStrikesInUse();

} // namespace NS_Widgets
