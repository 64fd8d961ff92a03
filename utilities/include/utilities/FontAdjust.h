#pragma once

#include <QString>

#include "utilities/utilities_export.h"

class QWidget;

namespace NS_Utilities
{

// Fixes the fonts of a widget tree for the skin's bitmap device fonts: every widget with a font set on it
// explicitly gets the device font's pixel size ("Ferrule font 7 Bold", "Ferrule font 7 Reg" 7, "Ferrule font
// 8" 8, "Ferrule font 10" 10, "Ferrule font Zezez 8" 8, with full hinting: an outline face stands in for the
// product's bitmaps, and placed at fractions of a pixel it loses its letters' shapes at these sizes; other
// families keep their size) and loses antialiasing. Children are adjusted before their parent; widgets with
// an inherited font are left to follow their parent. A null widget does nothing. GUI thread only.
UTILITIES_EXPORT void adjustFont(QWidget* widget);

// Redraws the native view that embeds an editor window at once; 0 does nothing. GUI thread only.
UTILITIES_EXPORT void flushScreen(long view);

// Sets the title of the window that holds the native view; false for a null view or a view without a
// window. GUI thread only.
UTILITIES_EXPORT bool setWindowTitle(long view, const QString& title);

} // namespace NS_Utilities
