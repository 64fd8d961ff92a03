#pragma once

#include <QFont>
#include <QString>

#include "utilities/utilities_export.h"

class QWidget;

namespace NS_Utilities
{

// The pixel size the skin's device font of a family is drawn at ("Ferrule font 7 Bold", "Ferrule font 7 Reg"
// 7, "Ferrule font 8" 8, "Ferrule font 10" 10, "Ferrule font Zezez 8" 8); 0 for any other family.
UTILITIES_EXPORT int devicePixelSize(const QString& family);

// A font as every text in a device font is drawn, by widgets and by what paints its own words alike: a font
// of a device family given in points gets the family's pixel size (one given in pixels keeps its own), loses
// antialiasing, and takes the stand-in's drawing (NS_Widgets::wholePixelDeviceFont: an outline face stands
// in for the product's bitmaps, and placed at fractions of a pixel it loses its letters' shapes at these
// sizes). Any other family is returned unchanged. Returns the same font when given its own result.
UTILITIES_EXPORT QFont deviceFont(QFont font);

// Fixes the fonts of a widget tree for the skin's bitmap device fonts: every widget with a font set on it
// explicitly and of a device family gets the family's pixel size and is drawn as deviceFont draws it; a font
// of any other family keeps its size and loses antialiasing. Children are adjusted before their parent;
// widgets with an inherited font are left to follow their parent. A null widget does nothing. GUI thread
// only.
UTILITIES_EXPORT void adjustFont(QWidget* widget);

// Redraws the native view that embeds an editor window at once; 0 does nothing. GUI thread only.
UTILITIES_EXPORT void flushScreen(long view);

// Sets the title of the window that holds the native view; false for a null view or a view without a
// window. GUI thread only.
UTILITIES_EXPORT bool setWindowTitle(long view, const QString& title);

} // namespace NS_Utilities
