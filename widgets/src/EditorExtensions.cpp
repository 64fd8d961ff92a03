/*
 * Walks up from a widget to the nearest one implementing IEditorExtensions, focuses and returns
 * it, or returns null.
 */
#include "widgets/EditorExtensions.h"

#include <QWidget>

namespace NS_Widgets
{

QWidget* focusEditorWindow(QWidget* from)
{
    for (QWidget* widget = from; widget; widget = widget->parentWidget())
    {
        if (dynamic_cast<IEditorExtensions*>(widget))
        {
            widget->setFocus(Qt::OtherFocusReason);
            return widget;
        }
    }
    return nullptr;
}

} // namespace NS_Widgets
