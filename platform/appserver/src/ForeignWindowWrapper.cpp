/*
 * Places the editor window in a host view by reparenting it into the view's container, the
 * constructor and later moves both going through mySetParent, which also records the handle that
 * hostView converts back.
 */
#include "platform/appserver/ForeignWindowWrapper.h"

#include <QPoint>
#include <QSize>

#include "platform/appserver/HostView.h"

CForeignWindowWrapper::CForeignWindowWrapper(long nativeView, const QPoint* position, const QSize* size)
    : QMainWindow(nullptr)
{
    mySetParent(nativeView, position, size, true);
}

CForeignWindowWrapper::~CForeignWindowWrapper() = default;

INativeHostView* CForeignWindowWrapper::hostView() const
{
    return hostViewFromHandle(m_nativeView);
}

void CForeignWindowWrapper::mySetParent(long nativeView, const QPoint* position, const QSize* size, bool show)
{
    INativeHostView* view = hostViewFromHandle(nativeView);
    QWidget* container = view ? view->containerWidget() : nullptr;
    if (!container)
    {
        hide();
        setParent(nullptr);
        m_nativeView = 0;
        return;
    }
    // A plain child of the container, not a window of its own.
    setParent(container, Qt::Widget);
    if (position)
        move(*position);
    if (size)
        resize(*size);
    m_nativeView = nativeView;
    // Reparenting has hidden the window, so it must be shown again; with show false it stays
    // hidden.
    if (show)
        this->show();
}
