#include "EmbeddedWindow.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/appserver/AppServer.h"
#include "platform/appserver/HostView.h"

namespace embedded_window
{

xcb_connection_t* xcbConnection()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool windowExists(xcb_connection_t* connection, std::uint64_t window)
{
    if (window == 0 || window > 0xFFFFFFFFu)
        return false;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window)), &error);
    const bool exists = reply != nullptr;
    std::free(reply);
    std::free(error);
    return exists;
}

// Whether this thread is inside an iteration of the GLib context Qt's dispatcher works on: Qt's dispatcher is
// GLib's, and on the application's thread it uses the default context, which this thread then owns. GLib is
// asked through the symbols Qt's own library brings in; without them Qt is no GLib one.
bool hostIteratesQtContext()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib"))
        return false;
    using DefaultContext = void* (*)();
    using IsOwner = int (*)(void*);
    static const auto defaultContext =
        reinterpret_cast<DefaultContext>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    static const auto isOwner = reinterpret_cast<IsOwner>(dlsym(RTLD_DEFAULT, "g_main_context_is_owner"));
    return defaultContext && isOwner && isOwner(defaultContext()) != 0;
}

} // namespace embedded_window
using namespace embedded_window;

CEmbeddedWindow* CEmbeddedWindow::create(std::uint64_t nativeWindow, std::int32_t width, std::int32_t height,
                                         VstEmbeddedResizeCallback resized, void* userData)
{
    xcb_connection_t* connection = xcbConnection();
    if (!connection || !windowExists(connection, nativeWindow))
        return nullptr;
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(nativeWindow));
    if (!foreign)
        return nullptr;
    return new CEmbeddedWindow(foreign, width, height, resized, userData);
}

CEmbeddedWindow::CEmbeddedWindow(QWindow* foreign, std::int32_t width, std::int32_t height,
                                 VstEmbeddedResizeCallback resized, void* userData)
    : m_foreign(foreign), m_container(new QWidget(nullptr, Qt::FramelessWindowHint)), m_resized(resized),
      m_userData(userData)
{
    m_container->setObjectName(QStringLiteral("EmbeddedEditorContainer"));
    m_container->setAttribute(Qt::WA_NativeWindow);
    m_container->setAutoFillBackground(true);
    (void)m_container->winId();
    m_container->windowHandle()->setParent(m_foreign);
    m_container->setGeometry(0, 0, std::max(1, width), std::max(1, height));
    m_container->installEventFilter(this);
    m_container->show();
    m_hostView = std::make_unique<QtHostView>(m_container.data());
}

CEmbeddedWindow::~CEmbeddedWindow()
{
    m_hostView.reset();
    if (m_container)
    {
        m_container->removeEventFilter(this);
        m_container->hide();
        // Out of the host's window before the host may destroy it.
        if (QWindow* handle = m_container->windowHandle())
            handle->setParent(nullptr);
        delete m_container.data();
    }
    // A foreign window's end leaves the host's window alone.
    delete m_foreign.data();
    if (xcb_connection_t* connection = xcbConnection())
        xcb_flush(connection);
}

void CEmbeddedWindow::release()
{
    delete this;
}

void* CEmbeddedWindow::hostView()
{
    return reinterpret_cast<void*>(handleOfHostView(m_hostView.get()));
}

void CEmbeddedWindow::setSize(std::int32_t width, std::int32_t height)
{
    if (m_container)
        m_container->resize(std::max(1, width), std::max(1, height));
}

std::int32_t CEmbeddedWindow::displayDescriptor()
{
    xcb_connection_t* connection = xcbConnection();
    return connection ? xcb_get_file_descriptor(connection) : -1;
}

void CEmbeddedWindow::processEvents()
{
    static bool running = false;
    if (running)
        return;
    running = true;
    QCoreApplication::sendPostedEvents();
    CAppServer::runPostedCalls();
    if (!hostIteratesQtContext())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Qt sends its X requests when its loop is about to wait, which it never is here.
    if (xcb_connection_t* connection = xcbConnection())
        xcb_flush(connection);
    running = false;
}

bool CEmbeddedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container)
    {
        // The editor's window placed in the container is watched for a size of its own.
        if (event->type() == QEvent::ChildAdded)
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
                child && child->inherits("CForeignWindowWrapper"))
                child->installEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::Resize || !m_container)
        return false;
    auto* child = qobject_cast<QWidget*>(watched);
    // Only the editor's window: popups, dialogs and value balloons the editor parents to the container (its
    // top-level widget) have sizes of their own.
    if (!child || !child->inherits("CForeignWindowWrapper") || child->parentWidget() != m_container ||
        child->isHidden())
        return false;
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    if (size == m_container->size() || size.isEmpty())
        return false;
    m_container->resize(size);
    if (m_resized)
        m_resized(m_userData, size.width(), size.height());
    return false;
}
