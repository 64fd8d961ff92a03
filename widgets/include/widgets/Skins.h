#pragma once

// The skin images of the pages are compiled into this library under their ":/img/..." paths (drawn at build
// time from the skin manifest). skinPixmap loads one; missing art stays visible: a path with no image gives a
// magenta placeholder of the declared size and is named once in the error output.

#include <QPixmap>
#include <QSize>
#include <QString>

#include "widgets/widgets_export.h"

namespace NS_Widgets
{

// The placeholder colour of missing art.
WIDGETS_EXPORT QColor missingSkinColour();

// The image at the path, or, when there is none, a placeholder of the declared size (a null pixmap when the
// size is empty). The first miss of each path is reported.
WIDGETS_EXPORT QPixmap skinPixmap(const QString& path, const QSize& declaredSize);

// How many distinct missing paths were reported so far.
WIDGETS_EXPORT int missingSkinCount();

// Makes sure the skin images are registered under their paths. The images come with this library, which the
// linker leaves out of a module that only names their paths: a module that loads them without calling another
// function of this library calls this first. Any thread may call; registering again changes nothing.
WIDGETS_EXPORT void registerSkinImages();

} // namespace NS_Widgets
