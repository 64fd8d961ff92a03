#pragma once
// R7Q_Utils: free functions the editor's add-ons share (the main editor, the console and the sync add-on):
// cutting one image out of a strip of equal images, removing and copying a directory tree, and showing a
// widget from any thread. The unit keeps no state.
//
// Threads: extractPixmap on the GUI thread; the tree functions on any thread; widgetShow from any thread (it
// only posts to the GUI thread).

#include <QDir>
#include <QPixmap>

#include <atomic>

class QWidget;

namespace R7Q_Utils
{

// Image number index of a strip of count equal images stacked from top to bottom: the strip's full width,
// height strip height / count (rows left below count images belong to no image). A null strip, a count below
// 1 or an index outside 0 .. count - 1 answers a null pixmap.
QPixmap extractPixmap(const QPixmap& strip, int index, int count);

// Removes the directory and everything in it; true when all is gone. Hidden and system entries are not
// listed, so a directory holding one stays (false). A symbolic link is removed as a link and never entered,
// so nothing outside the tree is deleted. False at the first entry that cannot be removed; the entries
// before it are gone.
bool removeDirRecursive(const QDir& directory);

// Copies the source's tree into the destination (made with its missing parents); true when the copy
// completed or was cancelled (the cancel flag, read before each entry, may be null), false at the first
// failure or when the source does not exist. A file in the destination of a source file's name is replaced;
// other files there stay. Hidden entries are not copied. A link to a directory is never descended (no
// endless copy of a link into its own tree): it is left out; a link to a file is copied as the file's data.
bool copyDirRecursive(const QDir& source, QDir& destination, const std::atomic<bool>* cancel = nullptr);
// The same with a plain flag, written by the caller's thread only between the copy's entries.
bool copyDirRecursive(const QDir& source, QDir& destination, const bool* cancel);

// Shows the widget later, on the GUI thread (posted through the application server's dispatcher); returns
// at once. A widget deleted before the event is handled is left alone.
void widgetShow(QWidget& widget);

} // namespace R7Q_Utils
