/*
 * Converts host views to and from integer handles by plain casts, and implements one over a Qt
 * widget that it watches but does not own, so its calls do nothing or answer empty once that
 * widget is deleted.
 */
#include "platform/appserver/HostView.h"

#include <QWidget>

INativeHostView::~INativeHostView() = default;

INativeHostView* hostViewFromHandle(long handle)
{
    // The handle must come from handleOfHostView and its view must still be alive; 0 gives null.
    return reinterpret_cast<INativeHostView*>(handle);
}

long handleOfHostView(INativeHostView* view)
{
    return reinterpret_cast<long>(view);
}

QtHostView::QtHostView(QWidget* container) : m_container(container) {}

QtHostView::~QtHostView() = default;

QWidget* QtHostView::containerWidget() const
{
    return m_container.data();
}

bool QtHostView::hasWindow() const
{
    // A widget without a parent is its own window, so a living container is enough for true.
    return m_container && m_container->window();
}

QString QtHostView::windowTitle() const
{
    return m_container ? m_container->window()->windowTitle() : QString();
}

bool QtHostView::setWindowTitle(const QString& title)
{
    if (!m_container)
        return false;
    m_container->window()->setWindowTitle(title);
    return true;
}

void QtHostView::display()
{
    if (m_container)
        m_container->repaint();
}

void QtHostView::setZoomButtonEnabled(bool enabled)
{
    if (!m_container)
        return;
    QWidget* window = m_container->window();
    Qt::WindowFlags flags = window->windowFlags();
    if (enabled)
        flags |= Qt::WindowMaximizeButtonHint;
    else
    {
        // A window's buttons follow its hints only once it customises them.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        flags &= ~Qt::WindowMaximizeButtonHint;
    }
    // Unchanged flags leave the window alone, sparing it a needless hide and show.
    if (flags == window->windowFlags())
        return;
    const bool visible = window->isVisible();
    window->setWindowFlags(flags); // hides the window
    if (visible)
        window->show();
}
