#include "EmbeddedWindow.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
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

// Where the key events of the container's windows came from, in the order the X server delivered them: Qt
// hands a key event to its widgets later than it reads it from the X connection, and keeps only its code,
// state and time, not whether the keyboard made it or another client sent it (XSendEvent sets the event's
// send_event bit). A host that gets a key the editor left may send it straight back into the editor's window;
// a key the editor handed on comes back so too, with that bit set. Each key event read for a window of the
// container is noted here with that bit, and so is the container's loss of the X input focus; Qt's key event
// is matched to the oldest note of its kind, code and time when it reaches the container's window. GUI thread
// only.
class KeyOrigins
{
public:
    enum class Kind : std::uint8_t
    {
        press,
        release,
        focusLost
    };
    struct Note
    {
        Kind kind;
        quint32 code;
        quint32 time;
        bool sent;
    };

    void note(const Note& note)
    {
        // Bounded: key events Qt drops (while a modal window blocks the editor's) are never matched.
        if (m_notes.size() == kMostNotes)
        {
            m_focusLostBefore = m_focusLostBefore || m_notes.front().kind == Kind::focusLost;
            m_notes.pop_front();
        }
        m_notes.push_back(note);
    }

    // Whether the key event came from the keyboard, and whether the container lost the X input focus before
    // it (after the one matched before). An event without a note (Qt's own, or one sent within the program)
    // did not come from the keyboard.
    bool fromKeyboard(const QKeyEvent& event, bool& focusLost)
    {
        const Kind kind = event.type() == QEvent::KeyPress ? Kind::press : Kind::release;
        const auto code = static_cast<quint32>(event.nativeScanCode());
        const auto time = static_cast<quint32>(event.timestamp());
        focusLost = false;
        const auto match = std::find_if(
            m_notes.begin(), m_notes.end(),
            [&](const Note& note) { return note.kind == kind && note.code == code && note.time == time; });
        if (match == m_notes.end())
            return false;
        focusLost =
            m_focusLostBefore || std::any_of(m_notes.begin(), match,
                                             [](const Note& note) { return note.kind == Kind::focusLost; });
        m_focusLostBefore = false;
        const bool sent = match->sent;
        m_notes.erase(m_notes.begin(), match + 1);
        return !sent;
    }

private:
    static constexpr std::size_t kMostNotes = 256;
    std::deque<Note> m_notes;
    bool m_focusLostBefore = false; // a loss of the focus noted before the oldest note kept
};

// The editor's place. A key press that reaches it was left alone by every widget inside: it is sent on to the
// host's window, where the host handles it as one of its own, once, unless a text entry has the keyboard.
// Only a key that came from the keyboard goes on: never one another client sent into the editor's window,
// which a host that sends back what it gets would return without end (the editor's own among them), nor one
// that came through the view's key calls (the host has the answer of those). The release of a key goes on
// when its press went on, and only then: a new press of the key that stays in the editor, or the container's
// loss of the X input focus, forgets the press sent before.
class Container final : public QWidget
{
public:
    Container(xcb_window_t host, xcb_window_t root)
        : QWidget(nullptr, Qt::FramelessWindowHint), m_host(host), m_root(root)
    {
    }

    // A key event of the X server as it reaches the container's window, before any widget has it.
    void keyArrives(const QKeyEvent& event)
    {
        // Qt leaves the focus on a widget that was hidden (or whose page was), and hands it every key: such a
        // widget gives the focus up first, so the key goes where it would with nothing in focus.
        if (QWidget* focus = focusWidget(); focus && !shownWhole(*focus))
            focus->clearFocus();
        bool focusLost = false;
        const bool fromKeyboard = m_origins.fromKeyboard(event, focusLost);
        if (focusLost)
            m_pressed.clear();
        m_fromKeyboard =
            fromKeyboard ? Delivery{&event, event.nativeScanCode(), event.timestamp()} : Delivery{};
        if (!fromKeyboard)
            return;
        const quint32 code = event.nativeScanCode();
        if (event.type() == QEvent::KeyPress)
            m_pressed.erase(code);
        else if (m_pressed.erase(code) != 0)
            send(event, XCB_KEY_RELEASE);
    }

    KeyOrigins& origins() { return m_origins; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const quint32 code = event->nativeScanCode();
        const bool fromKeyboard = m_fromKeyboard.event == event && m_fromKeyboard.code == code &&
                                  m_fromKeyboard.time == event->timestamp();
        m_fromKeyboard = Delivery{};
        if (!fromKeyboard || code < 8 || code > 255 || textEntryHasTheKeyboard() ||
            !send(*event, XCB_KEY_PRESS))
        {
            QWidget::keyPressEvent(event);
            return;
        }
        m_pressed.insert(code);
        event->accept();
    }

private:
    // A widget that takes typed text (Qt enables input methods on editable line edits, text edits, spin boxes
    // and combo boxes) has the keyboard: every key is then the entry's, as in the standalone program, and one
    // the entry leaves (a lone Shift for a capital, a shortcut) does not go on either. A host handed a key
    // may give the editor's main widget the focus again (Ardour's plug-in window calls the view's onFocus),
    // which would end the entry in the middle of a word.
    // Only while the entry is shown: one that was hidden with the focus takes no key.
    bool textEntryHasTheKeyboard() const
    {
        const QWidget* focus = focusWidget();
        return focus && focus->testAttribute(Qt::WA_InputMethodEnabled) && shownWhole(*focus);
    }

    static bool shownWhole(const QWidget& widget)
    {
        return widget.isVisible() && widget.window() && widget.window()->isVisible();
    }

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
    // The key event from the keyboard on its way through the container's widgets.
    struct Delivery
    {
        const QKeyEvent* event = nullptr;
        quint32 code = 0;
        quint64 time = 0;
    };

    KeyOrigins m_origins;
    Delivery m_fromKeyboard;
    std::set<quint32> m_pressed; // the key codes whose press went to the host
};

// The container's window or one inside it.
bool inContainer(const Container* container, xcb_window_t window)
{
    const QWidget* widget = QWidget::find(static_cast<WId>(window));
    return widget && widget->window() == container;
}

// Watches the application's events for the container: notes where each key event of its windows came from and
// when it loses the X input focus (the X events as Qt reads them); hands each key event to the container as
// it reaches the container's window; and gives the container the X input focus at a mouse press on a widget
// in it.
class InputWatcher final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit InputWatcher(Container* container) : m_container(container)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~InputWatcher() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
        {
            application->removeNativeEventFilter(this);
            application->removeEventFilter(this);
        }
    }
    InputWatcher(const InputWatcher&) = delete;
    InputWatcher& operator=(const InputWatcher&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (!m_container || type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        auto* container = static_cast<Container*>(m_container.data());
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
        {
            const auto* key = static_cast<const xcb_key_press_event_t*>(message);
            if (inContainer(container, key->event))
                container->origins().note(
                    {kind == XCB_KEY_PRESS ? KeyOrigins::Kind::press : KeyOrigins::Kind::release, key->detail,
                     key->time, (event->response_type & 0x80) != 0});
        }
        else if (kind == XCB_FOCUS_OUT)
        {
            // Into a window inside it the focus stays the container's.
            const auto* focus = static_cast<const xcb_focus_out_event_t*>(message);
            if (focus->detail != XCB_NOTIFY_DETAIL_INFERIOR && focus->detail != XCB_NOTIFY_DETAIL_POINTER &&
                m_container->internalWinId() == static_cast<WId>(focus->event))
                container->origins().note({KeyOrigins::Kind::focusLost, 0, 0, false});
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!m_container)
            return false;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        {
            // Qt gives an event of the X server to its window first, then to the widgets in it.
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && event->spontaneous() && window->handle() &&
                inContainer(static_cast<Container*>(m_container.data()),
                            static_cast<xcb_window_t>(window->winId())))
                static_cast<Container*>(m_container.data())->keyArrives(*static_cast<QKeyEvent*>(event));
            return false;
        }
        // The second press of a double click comes to the widget as the double click alone.
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) ||
            !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_container)
            return false;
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
// over ours meanwhile: that one stays, and ours stays beneath it, still passing messages on. That one may
// call ours at any later message, after the plug-in has let this library go: the library is then kept loaded
// for the rest of the process. Installed and put back on the GUI thread; Qt calls the handler on any thread,
// which reads only the atomic former handler.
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
    {
        handlerInstalled = false;
        return;
    }
    qInstallMessageHandler(current);
    // The handle is never closed: the library stays while the process lives, whoever closes theirs.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&passMessagesOn), &info) != 0 && info.dli_fname)
        (void)dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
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
using embedded_window::Container;
using embedded_window::holdContainerWarnings;
using embedded_window::hostIteratesQtContext;
using embedded_window::InputWatcher;
using embedded_window::kContainerName;
using embedded_window::releaseContainerWarnings;
using embedded_window::rootOf;
using embedded_window::xcbConnection;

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
    m_input = std::make_unique<InputWatcher>(static_cast<Container*>(m_container.data()));
}

CEmbeddedWindow::~CEmbeddedWindow()
{
    m_input.reset();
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
