#include "platform/appserver/AppServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QThread>
#include <QTimer>

#include <cstdlib>

#include "jstd/JDebug.h"

namespace
{

// Receives the posted calls on the GUI thread.
class MarshallDispatcher final : public QObject
{
public:
    MarshallDispatcher() { setObjectName(QStringLiteral("CAppServer::s_marshallDispatcher")); }
    ~MarshallDispatcher() override
    {
        QObject* self = this;
        CAppServer::s_marshallDispatcher.compare_exchange_strong(self, nullptr);
    }

    bool event(QEvent* event) override
    {
        if (event->type() != TMarshallEvent::eventType())
            return QObject::event(event);
        static_cast<TMarshallEvent*>(event)->dispatch();
        return true;
    }
};

// Run by the application's destructor: the dispatcher goes with the application, and with it every call
// still queued for it.
void deleteDispatcher()
{
    delete CAppServer::s_marshallDispatcher.exchange(nullptr);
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
    static char* argv[] = {name, platformOption, offscreen, nullptr};
    argc = hasDisplay() ? 1 : 3;
    return new QApplication(argc, argv);
}

void beginBusyAction()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(0, qApp, [] { QGuiApplication::restoreOverrideCursor(); });
}

} // namespace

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
    if (QObject* dispatcher = s_marshallDispatcher.load())
        QCoreApplication::postEvent(dispatcher,
                                    new TMarshallEvent(nullptr, [](QObject*) { beginBusyAction(); }));
}
