#pragma once

#include "memapi/AddOnInterface.h"
#include "widgets/widgets_export.h"

class QWidget;

// An editor window that an add-on creates implements the add-on contract's IEditorExtensions (private-data
// save and load, post-initialise, execute, module); the widgets only look for that window, to hand it the
// keyboard focus after a wheel turn.

namespace NS_Widgets
{

// Gives the keyboard focus (Qt::OtherFocusReason) to the nearest object that implements IEditorExtensions,
// starting with the widget itself and going up its parents; answers that window, or null when there is none
// (and nothing gets the focus).
WIDGETS_EXPORT QWidget* focusEditorWindow(QWidget* from);

} // namespace NS_Widgets
