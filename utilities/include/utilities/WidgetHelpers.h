#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <Qt>

#include "utilities/utilities_export.h"

class QDir;
class QFont;
class QPaintDevice;
class QPainter;
class QPoint;
class QSize;
class QWidget;

// Helpers of the editor's widgets: popups and modal widgets, the keyboard state, pixmap frames and
// renderings, text trimming and folder listing. GUI thread only, unless a function says otherwise.
namespace NS_Utilities
{

// Closes the application's active popup widget, if one is open (one call closes the active one only), and
// answers true when no popup widget is open afterwards. Closes nothing off the GUI thread, where it cannot
// tell whether a popup is open, and answers false there; without an application it answers true.
UTILITIES_EXPORT bool cancelPopupWidgets();

// True while a modal widget is active.
UTILITIES_EXPORT bool isActiveModalWidget();

// The modifier keys held now, asked of the window system rather than taken from an event: Control, Shift and
// Alt; never Meta. No modifiers without a GUI application.
UTILITIES_EXPORT Qt::KeyboardModifiers modifierState();

// Draws one frame of a pixmap cut into a grid of grid.width() columns and grid.height() rows: the frame in
// column cell.x(), row cell.y(), at its own size, with its top left corner at *at (the origin when at is
// null). Nothing is drawn for a row outside 0 .. rows - 1, a grid without columns, or a null pixmap.
UTILITIES_EXPORT void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap,
                                        const QSize& grid, const QPoint* at = nullptr);

// Checks nothing and answers the widget.
UTILITIES_EXPORT QWidget* checkForSystemLimit(QWidget* widget, const char* context, bool report);

// With a root: the widgets below it at any depth, plus one for the root. With a null root: every widget of
// the application.
UTILITIES_EXPORT int numberOfWidgets(QWidget* root);

// Covers a widget with a pale rendering of itself and hides its children (hide), or removes the cover and
// shows them again; with destroy the cover is deleted and the widget itself scheduled for deletion (hide) or
// shown. The cover is a child named "1976_disabled_widget_name_1965". A null widget does nothing.
UTILITIES_EXPORT void hideShowWidgets(bool hide, QWidget* widget, bool destroy);

// Renders the widget and pales every pixel (saturation down by 85 %, value up by 65 % of what is left to
// white), opaque, into *out. Nothing happens when either pointer is null.
UTILITIES_EXPORT void createDisabledImage(QWidget* widget, QPixmap* out);

// A grey, opaque version of the pixmap: grey = (56 R + 33 G + 11 B) / 100, at least 50. Used for the disabled
// images of the skinned widgets.
UTILITIES_EXPORT QImage applyGreyTransformation(const QPixmap& pixmap);

// Loads an image by name from the resources (":" + name, then ":/images/" + name), then from the images
// folder of the installed resources; a null pixmap when none loads. The current folder is never searched.
UTILITIES_EXPORT QPixmap loadPixmap(const QString& name);

// The text unchanged when it fits into width pixels in the font on the device; otherwise shortened one
// character at a time until it fits together with the ellipsis: cut in the middle for centred alignment,
// from the start (ellipsis in front) for left alignment, from the end (ellipsis behind) for any other. The
// ellipsis alone when no character is left, even if it is wider than the width.
UTILITIES_EXPORT QString trimText(QPaintDevice* device, const QFont& font, const QString& text, int width,
                                  const QString& ellipsis, Qt::Alignment alignment);

// Appends the absolute paths of the folder's files to files, in the folder's sort order; with recurse, the
// files of each subfolder where it occurs in that order. Folders themselves, symbolic links and hidden files
// are never listed. The folder's filter is left set to folders and files without symbolic links.
UTILITIES_EXPORT void enumDirectory(QDir& folder, QStringList& files, bool recurse);

} // namespace NS_Utilities
