#include "platform/appserver/AppServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>

#include "jstd/JDebug.h"

namespace app_server
{

// Counts the posts: a post adds one (release) before it hands its event to Qt, the dispatcher reads it
// (acquire) before it looks at an event. Qt's event queue already orders the two, under a mutex of its own
// that the thread sanitizer does not see; this pair lets it see that the event was made before it is read.
std::atomic<unsigned> g_marshallPosts{0};

// Receives the posted calls on the GUI thread.
class MarshallDispatcher final : public QObject
{
public:
    MarshallDispatcher() { setObjectName(QStringLiteral("CAppServer::s_marshallDispatcher")); }

    bool event(QEvent* event) override
    {
        (void)g_marshallPosts.load(std::memory_order_acquire);
        if (event->type() != TMarshallEvent::eventType())
            return QObject::event(event);
        static_cast<TMarshallEvent*>(event)->dispatch();
        return true;
    }
};

// Held from reading the dispatcher to the end of a post to it, and while the dispatcher is taken away: a
// post never reaches a dispatcher that is being deleted. Lives as long as the process.
std::mutex& dispatcherMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Run by the application's destructor: the dispatcher goes with the application, and with it every call
// still queued for it. Posts that come later find none.
void deleteDispatcher()
{
    QObject* dispatcher = nullptr;
    {
        std::lock_guard lock(dispatcherMutex());
        dispatcher = CAppServer::s_marshallDispatcher.exchange(nullptr);
    }
    delete dispatcher;
}

bool hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

QApplication* createApplication()
{
    static int argc = 1;
    static char name[] = "TarnlowEditor";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[4];
    // Qt takes the options it reads out of the list: an application made after an earlier one has gone
    // gets the whole list again.
    argv[0] = name;
    argv[1] = platformOption;
    argv[2] = offscreen;
    argv[3] = nullptr;
    argc = hasDisplay() ? 1 : 3;
    return new QApplication(argc, argv);
}

void beginBusyAction()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(0, qApp, [] { QGuiApplication::restoreOverrideCursor(); });
}

} // namespace app_server
using namespace app_server;

std::atomic<QObject*> CAppServer::s_marshallDispatcher{nullptr};

CAppServer* CAppServer::Instance()
{
    static CAppServer* server = new CAppServer;
    std::lock_guard lock(server->m_mutex);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
    {
        server->m_ownApplication = createApplication();
        application = server->m_ownApplication;
    }
    else if (!qobject_cast<QApplication*>(application))
        JSTD::JDebug::dumpError(
            "!!! the Qt application is no QApplication: the editor cannot make widgets\n");
    if (!s_marshallDispatcher.load())
    {
        auto* dispatcher = new MarshallDispatcher;
        if (dispatcher->thread() != application->thread())
            dispatcher->moveToThread(application->thread());
        std::lock_guard dispatcherLock(dispatcherMutex());
        s_marshallDispatcher.store(dispatcher);
        qAddPostRoutine(deleteDispatcher);
    }
    ++server->m_uses;
    return server;
}

void CAppServer::release()
{
    QApplication* application = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_uses == 0)
        {
            JSTD::JDebug::dumpError("!!! CAppServer::release without a use\n");
            return;
        }
        if (--m_uses > 0 || !m_ownApplication)
            return;
        if (QThread::currentThread() != m_ownApplication->thread())
        {
            JSTD::JDebug::dumpError(
                "!!! the last use of the Qt application ended off its thread; it is kept\n");
            return;
        }
        application = m_ownApplication;
        m_ownApplication = nullptr;
    }
    delete application;
}

int CAppServer::usageCount() const
{
    std::lock_guard lock(m_mutex);
    return m_uses;
}

void CAppServer::PrepareForBusyAction()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (QThread::currentThread() == qApp->thread())
    {
        beginBusyAction();
        return;
    }
    (void)postMarshallEvent(new TMarshallEvent(nullptr, [](QObject*) { beginBusyAction(); }));
}

bool CAppServer::postMarshallEvent(TMarshallEvent* event)
{
    {
        std::lock_guard lock(dispatcherMutex());
        if (QObject* dispatcher = s_marshallDispatcher.load())
        {
            g_marshallPosts.fetch_add(1, std::memory_order_release);
            QCoreApplication::postEvent(dispatcher, event);
            return true;
        }
    }
    delete event;
    return false;
}

QThread* CAppServer::guiThread()
{
    std::lock_guard lock(dispatcherMutex());
    QObject* dispatcher = s_marshallDispatcher.load();
    return dispatcher ? dispatcher->thread() : nullptr;
}
