/*
 * Brings a request to open a file to the current VSTHost. A file-open event reaches fileOpen
 * through handleFileOpenEvent; fileOpen calls applicationFileOpen directly when the host has a
 * main window, and otherwise leaves the path to the event loop. The host is looked up again when a
 * queued path is delivered, so a host made current in the meantime receives it.
 */
#include "Application.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>

#include "VSTHost.h"
#include "utilities/AutoAdjustMessageBox.h"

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
    // The result can be ignored here because applicationFileOpen reports a refusal itself.
    VSTHost* host = VSTHost::current();
    if (host && host->mainWindow())
    {
        (void)applicationFileOpen(path);
        return;
    }
    // This function is static, so it must find the signal's sender; the cast gives null when the
    // application object is of another class, and the generic call below then does the queuing.
    // The lambda there holds its own copy of the path, since the caller's reference may be gone by
    // the time it runs. Without an application object the path is dropped.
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
    if (!host)
        return false;
    if (host->applicationFileOpen(path.toStdU16String()))
        return true;
    // The editor says why it refuses a file it took; one it did not take at all is refused here, in the same
    // words, rather than dropped without a word.
    const QString sentence =
        QStringLiteral("\"%1\" was not opened: the editor was not ready to take a file (a dialog open, or a "
                       "transfer running).")
            .arg(QDir::toNativeSeparators(path));
    std::fprintf(stderr, "!!! %s\n", sentence.toLocal8Bit().constData());
    std::fflush(stderr);
    if (QWidget* window = host->mainWindow())
        (void)NS_Utilities::showMessageBox(QMessageBox::Warning, window,
                                           QLatin1String(Steinberg::Vst::kWindowTitle), sentence);
    return false;
}
