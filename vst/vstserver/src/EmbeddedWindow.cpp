#include "EmbeddedWindow.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <set>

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

// The root window of the window's screen; none when the window does not exist.
xcb_window_t rootOf(xcb_connection_t* connection, std::uint64_t window)
{
    if (window == 0 || window > 0xFFFFFFFFu)
        return XCB_NONE;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window)), &error);
    const xcb_window_t root = reply ? reply->root : XCB_NONE;
    std::free(reply);
    std::free(error);
    return root;
}

// The editor's place. A key press that reaches it was left alone by every widget inside: it is sent on to the
// host's window, where the host handles it as one of its own. Only keys from the X server are (they carry the
// X key code): one that came through the view's key calls is answered to the host as not used. The release
// of a key whose press went on follows it (handOnRelease), wherever in the container it is delivered.
class Container final : public QWidget
{
public:
    Container(xcb_window_t host, xcb_window_t root)
        : QWidget(nullptr, Qt::FramelessWindowHint), m_host(host), m_root(root)
    {
    }

    void handOnRelease(QKeyEvent& event)
    {
        if (m_pressed.erase(event.nativeScanCode()) != 0)
            send(event, XCB_KEY_RELEASE);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const quint32 code = event->nativeScanCode();
        if (code < 8 || code > 255 || !send(*event, XCB_KEY_PRESS))
        {
            QWidget::keyPressEvent(event);
            return;
        }
        m_pressed.insert(code);
        event->accept();
    }

private:
    bool send(const QKeyEvent& event, std::uint8_t kind)
    {
        xcb_connection_t* connection = xcbConnection();
        if (!connection)
            return false;
        xcb_key_press_event_t key{};
        key.response_type = kind;
        key.detail = static_cast<xcb_keycode_t>(event.nativeScanCode());
        key.time = static_cast<xcb_timestamp_t>(event.timestamp());
        key.root = m_root;
        key.event = m_host;
        key.child = XCB_NONE;
        key.state = static_cast<std::uint16_t>(event.nativeModifiers());
        key.same_screen = 1;
        // Propagated: the host may listen for keys on an ancestor of the window it gave, as toolkits do.
        xcb_send_event(connection, 1, m_host,
                       kind == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
        xcb_flush(connection);
        return true;
    }

    const xcb_window_t m_host;
    const xcb_window_t m_root;
    std::set<quint32> m_pressed; // the key codes whose press went to the host
};

// Watches the application's events for the container: a mouse press on a widget in it gives the container the
// X input focus; a key release there goes to the container, which sends it on when its press went on.
class ClickWatcher final : public QObject
{
public:
    explicit ClickWatcher(Container* container) : m_container(container)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ClickWatcher() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }
    ClickWatcher(const ClickWatcher&) = delete;
    ClickWatcher& operator=(const ClickWatcher&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::KeyRelease) || !m_container ||
            !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_container)
            return false;
        if (type == QEvent::KeyRelease)
        {
            static_cast<Container*>(m_container.data())->handOnRelease(*static_cast<QKeyEvent*>(event));
            return false;
        }
        QWindow* handle = m_container->windowHandle();
        xcb_connection_t* connection = xcbConnection();
        if (!handle || !connection)
            return false;
        // Asked of the X server: Qt's own idea of the active window follows the host's focus calls too.
        const auto window = static_cast<xcb_window_t>(handle->winId());
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const bool ours = focus && focus->focus == window;
        std::free(focus);
        if (ours)
            return false;
        // The current time, not the click's: a host or window manager that hands the focus to a window of its
        // own in answer to the same click, with the click's time, comes too late then.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return false;
    }

private:
    QPointer<QWidget> m_container;
};

// Qt makes every menu, dialog and tooltip of the editor a transient of the editor's top-level widget, the
// container; its window lies inside the host's window and so cannot be one. Qt refuses with a warning naming
// the container's window ("... must be a top level window.") when such a popup is made and again when a menu
// shows, and the popup goes on without a transient parent, as it must here. Qt asks for that transient parent
// itself, at the popup's creation, whatever was set before, so the refusal's words are all there is to hold
// back: while an embedded window exists, Qt's messages pass through a handler that drops that one warning
// about the container's window and hands every other message to the handler that was there before (the host's
// own, or Qt's). The handler is put back when the last embedded window goes, unless another one was installed
// over ours meanwhile: that one stays, and ours stays beneath it, still passing messages on. Installed and
// put back on the GUI thread; Qt calls the handler on any thread, which reads only the atomic former handler.
constexpr const char* kContainerName = "EmbeddedEditorContainer";
std::atomic<QtMessageHandler> formerHandler{nullptr};
bool handlerInstalled = false; // GUI thread only
int embeddedWindows = 0;       // GUI thread only

void passMessagesOn(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const QString container = QStringLiteral("name=\"%1Window\")").arg(QLatin1String(kContainerName));
    if (type == QtWarningMsg && text.endsWith(QLatin1String(" must be a top level window.")) &&
        text.contains(container))
        return;
    if (const QtMessageHandler former = formerHandler.load())
        former(type, context, text);
}

void holdContainerWarnings()
{
    if (embeddedWindows++ == 0 && !handlerInstalled)
    {
        formerHandler = qInstallMessageHandler(&passMessagesOn);
        handlerInstalled = true;
    }
}

void releaseContainerWarnings()
{
    if (--embeddedWindows != 0 || !handlerInstalled)
        return;
    const QtMessageHandler current = qInstallMessageHandler(formerHandler.load());
    if (current == &passMessagesOn)
        handlerInstalled = false;
    else
        qInstallMessageHandler(current);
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
    const xcb_window_t root = connection ? rootOf(connection, nativeWindow) : XCB_NONE;
    if (root == XCB_NONE)
        return nullptr;
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(nativeWindow));
    if (!foreign)
        return nullptr;
    return new CEmbeddedWindow(foreign, root, width, height, resized, userData);
}

CEmbeddedWindow::CEmbeddedWindow(QWindow* foreign, std::uint32_t root, std::int32_t width,
                                 std::int32_t height, VstEmbeddedResizeCallback resized, void* userData)
    : m_foreign(foreign), m_container(new Container(static_cast<xcb_window_t>(foreign->winId()),
                                                    static_cast<xcb_window_t>(root))),
      m_resized(resized), m_userData(userData)
{
    holdContainerWarnings();
    m_container->setObjectName(QLatin1String(kContainerName));
    m_container->setAttribute(Qt::WA_NativeWindow);
    m_container->setAutoFillBackground(true);
    (void)m_container->winId();
    m_container->windowHandle()->setParent(m_foreign);
    m_container->setGeometry(0, 0, std::max(1, width), std::max(1, height));
    m_container->installEventFilter(this);
    m_container->show();
    m_hostView = std::make_unique<QtHostView>(m_container.data());
    m_clicks = std::make_unique<ClickWatcher>(static_cast<Container*>(m_container.data()));
}

CEmbeddedWindow::~CEmbeddedWindow()
{
    m_clicks.reset();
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
    releaseContainerWarnings();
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
