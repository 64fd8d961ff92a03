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

// How the face standing in for the product's bitmap fonts draws them (its strikes, its fitting to whole
// pixels, its smoothing): the library that maps the device families to the stand-in installs it when it is
// loaded (the widgets: NS_Widgets::drawnDeviceFont), and deviceFont applies it last. Without one the
// device fonts are drawn as they are. Any thread; installed at load, before any window exists.
using DeviceFontDrawing = QFont (*)(QFont font);
UTILITIES_EXPORT void setDeviceFontDrawing(DeviceFontDrawing drawing);

// A font as every text in a device font is drawn, by widgets and by what paints its own words alike: a font
// of a device family given in points gets the family's pixel size (one given in pixels keeps its own), loses
// antialiasing, and takes the stand-in's drawing (setDeviceFontDrawing). Any other family is returned
// unchanged. Returns the same font when given its own result.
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
