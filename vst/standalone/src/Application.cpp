#include "Application.h"

#include <QFileOpenEvent>
#include <QMetaObject>
#include <QWidget>

#include "VSTHost.h"

using Steinberg::Vst::VSTHost;

CApplication::CApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    connect(this, &CApplication::fileOpenRequest, this, &CApplication::applicationFileOpen,
            Qt::QueuedConnection);
}

CApplication::~CApplication() = default;

bool CApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen)
        return handleFileOpenEvent(static_cast<QFileOpenEvent*>(event));
    return QApplication::event(event);
}

bool CApplication::handleFileOpenEvent(const QFileOpenEvent* event)
{
    VSTHost* host = VSTHost::current();
    if (QWidget* window = host ? host->mainWindow() : nullptr)
    {
        if (window->isMinimized())
            window->showNormal();
        window->activateWindow();
    }
    fileOpen(event->file());
    return true;
}

void CApplication::fileOpen(const QString& path)
{
    VSTHost* host = VSTHost::current();
    if (host && host->mainWindow())
    {
        (void)applicationFileOpen(path);
        return;
    }
    if (auto* application = qobject_cast<CApplication*>(QCoreApplication::instance()))
    {
        emit application->fileOpenRequest(path);
        return;
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [path] { (void)applicationFileOpen(path); }, Qt::QueuedConnection);
}

bool CApplication::applicationFileOpen(const QString& path)
{
    VSTHost* host = VSTHost::current();
    return host && host->applicationFileOpen(path.toStdU16String());
}
