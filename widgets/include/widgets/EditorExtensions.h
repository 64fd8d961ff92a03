#pragma once

#include "widgets/widgets_export.h"

class QWidget;

// The interface of an editor window that an add-on creates. The add-on contract (private-data save and load,
// post-initialise, execute, module) belongs to the editor component; the widgets only look for the window
// that implements it, to hand it the keyboard focus after a wheel turn.
class WIDGETS_EXPORT IEditorExtensions
{
public:
    virtual ~IEditorExtensions();
};

namespace NS_Widgets
{

// Gives the keyboard focus (Qt::OtherFocusReason) to the nearest object that implements IEditorExtensions,
// starting with the widget itself and going up its parents; answers that window, or null when there is none
// (and nothing gets the focus).
WIDGETS_EXPORT QWidget* focusEditorWindow(QWidget* from);

} // namespace NS_Widgets
