#include "GuiPost.h"

#include <QThread>

namespace MemAPI
{

bool postToGuiThread(QObject* target, TMarshallEvent::Call fn)
{
    QThread* gui = CAppServer::guiThread();
    if (!gui)
        return false;
    // A parentless helper made on a worker belongs to the GUI thread, where it is used and deleted.
    if (target && !target->parent() && target->thread() == QThread::currentThread() &&
        target->thread() != gui)
        target->moveToThread(gui);
    // The application server may be going away meanwhile: its own post never reaches a freed dispatcher.
    return CAppServer::postMarshallEvent(new TMarshallEvent(target, fn));
}

} // namespace MemAPI
