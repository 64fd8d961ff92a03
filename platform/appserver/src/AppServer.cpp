#include "platform/appserver/AppServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "jstd/JDebug.h"

namespace app_server
{

// The calls posted for the GUI thread, in posting order, and how the GUI thread is told of them. Lives as
// long as the process.
struct PostedCalls
{
    std::mutex mutex; // guards calls, wakeWritten and notePosted
    std::deque<TMarshallEvent*> calls;
    // A post from a worker has written the eventfd and the GUI thread has not yet read it.
    bool wakeWritten = false;
    // A post on the GUI thread has posted the dispatcher its note to run the calls, not yet delivered.
    bool notePosted = false;
    // Readable while wakeWritten; watched by the dispatcher's notifier on the GUI thread.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

PostedCalls& postedCalls()
{
    static auto* calls = new PostedCalls;
    return *calls;
}

// The note a post on the GUI thread leaves in Qt's queue for the dispatcher (the GUI thread's own queue,
// touched by no other thread for it), and the one that sets up the notifier of a dispatcher made on another
// thread.
QEvent::Type runCallsEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type watchEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Runs the calls queued when it starts, on the GUI thread, one at a time and without the lock, so that a call
// may run an event loop of its own (which runs the rest). What is posted meanwhile, by a call or by a worker,
// waits for the next turn (its post has woken the GUI thread again): a worker that posts without pause cannot
// hold the GUI thread here.
void runCalls(QObject* dispatcher)
{
    PostedCalls& posted = postedCalls();
    // A call may end the application, and the dispatcher with it.
    const QPointer<QObject> alive(dispatcher);
    std::size_t left = 0;
    {
        std::lock_guard lock(posted.mutex);
        left = posted.calls.size();
    }
    for (; left > 0; --left)
    {
        TMarshallEvent* call = nullptr;
        {
            std::lock_guard lock(posted.mutex);
            if (!alive || posted.calls.empty())
                return;
            call = posted.calls.front();
            posted.calls.pop_front();
        }
        QCoreApplication::sendEvent(dispatcher, call);
        delete call;
    }
}

// Receives the posted calls on the GUI thread.
class MarshallDispatcher final : public QObject
{
public:
    MarshallDispatcher()
    {
        setObjectName(QStringLiteral("CAppServer::s_marshallDispatcher"));
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            watch();
    }

    // Watches the eventfd of the posts from workers; on the GUI thread.
    void watch()
    {
        if (m_notifier || postedCalls().wakeFd < 0)
            return;
        m_notifier = new QSocketNotifier(postedCalls().wakeFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this,
                [this]
                {
                    PostedCalls& posted = postedCalls();
                    {
                        std::lock_guard lock(posted.mutex);
                        eventfd_t count = 0;
                        (void)eventfd_read(posted.wakeFd, &count);
                        posted.wakeWritten = false;
                    }
                    runCalls(this);
                });
    }

    bool event(QEvent* event) override
    {
        if (event->type() == runCallsEventType())
        {
            {
                std::lock_guard lock(postedCalls().mutex);
                postedCalls().notePosted = false;
            }
            runCalls(this);
            return true;
        }
        if (event->type() == watchEventType())
        {
            watch();
            return true;
        }
        if (event->type() != TMarshallEvent::eventType())
            return QObject::event(event);
        static_cast<TMarshallEvent*>(event)->dispatch();
        return true;
    }

private:
    QSocketNotifier* m_notifier = nullptr;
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
    std::deque<TMarshallEvent*> undelivered;
    {
        std::lock_guard lock(dispatcherMutex());
        dispatcher = CAppServer::s_marshallDispatcher.exchange(nullptr);
        PostedCalls& posted = postedCalls();
        std::lock_guard callsLock(posted.mutex);
        undelivered.swap(posted.calls);
        eventfd_t count = 0;
        (void)eventfd_read(posted.wakeFd, &count);
        posted.wakeWritten = false;
        posted.notePosted = false;
    }
    delete dispatcher;
    for (TMarshallEvent* call : undelivered)
        delete call;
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

// Set once the thread of an application the server created begins to end: on the process's main thread, when
// the process exits (its thread's objects go before the static ones and the exit handlers). From then on Qt's
// own global data may already be gone (its font cache, which deleting the application reaches once fonts were
// added to it), so a release from a static object's destructor leaves the application to the process's end.
std::atomic<bool> applicationThreadEnding{false};

struct ApplicationThreadWatch
{
    ApplicationThreadWatch() { applicationThreadEnding.store(false); }
    ~ApplicationThreadWatch() { applicationThreadEnding.store(true); }
};

QApplication* createApplication()
{
    // Made on the thread that makes the application, its end noted when that thread ends.
    static thread_local ApplicationThreadWatch watch;
    (void)watch;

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
using app_server::beginBusyAction;
using app_server::createApplication;
using app_server::deleteDispatcher;
using app_server::dispatcherMutex;
using app_server::MarshallDispatcher;
using app_server::PostedCalls;
using app_server::postedCalls;
using app_server::runCalls;
using app_server::runCallsEventType;
using app_server::watchEventType;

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
    if (!s_marshallDispatcher.load())
    {
        auto* dispatcher = new MarshallDispatcher;
        if (dispatcher->thread() != application->thread())
        {
            dispatcher->moveToThread(application->thread());
            QCoreApplication::postEvent(dispatcher, new QEvent(watchEventType()));
        }
        std::lock_guard dispatcherLock(dispatcherMutex());
        s_marshallDispatcher.store(dispatcher);
        qAddPostRoutine(deleteDispatcher);
    }
    ++server->m_uses;
    return server;
}

bool CAppServer::widgetsPossible()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        JSTD::JDebug::dumpError(
            "!!! the Qt application is no QApplication: the editor cannot make widgets\n");
    return false;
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
        if (app_server::applicationThreadEnding.load())
        {
#if defined(__SANITIZE_ADDRESS__)
            __lsan_ignore_object(m_ownApplication);
#endif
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
            const bool onGuiThread = QThread::currentThread() == dispatcher->thread();
            PostedCalls& posted = postedCalls();
            bool postNote = false;
            {
                std::lock_guard callsLock(posted.mutex);
                posted.calls.push_back(event);
                if (onGuiThread && !posted.notePosted)
                    postNote = posted.notePosted = true;
                if (!onGuiThread && !posted.wakeWritten)
                {
                    posted.wakeWritten = true;
                    (void)eventfd_write(posted.wakeFd, 1);
                }
            }
            if (postNote)
                QCoreApplication::postEvent(dispatcher, new QEvent(runCallsEventType()));
            return true;
        }
    }
    delete event;
    return false;
}

void CAppServer::postCall(QObject* target, std::function<void()> call)
{
    if (!postMarshallEvent(new TMarshallEvent(target, call)) && target)
        QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
}

void CAppServer::runOrPostCall(QObject* target, std::function<void()> call)
{
    if (target && QThread::currentThread() == target->thread())
        call();
    else
        postCall(target, std::move(call));
}

void CAppServer::runPostedCalls()
{
    QObject* dispatcher = nullptr;
    {
        std::lock_guard lock(dispatcherMutex());
        dispatcher = s_marshallDispatcher.load();
    }
    if (dispatcher && QThread::currentThread() == dispatcher->thread())
        runCalls(dispatcher);
}

QThread* CAppServer::guiThread()
{
    std::lock_guard lock(dispatcherMutex());
    QObject* dispatcher = s_marshallDispatcher.load();
    return dispatcher ? dispatcher->thread() : nullptr;
}
