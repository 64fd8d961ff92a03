#include "GuiPost.h"

#include <QCoreApplication>
#include <QThread>

namespace MemAPI
{

bool postToGuiThread(QObject* target, TMarshallEvent::Call fn)
{
    QObject* dispatcher = CAppServer::s_marshallDispatcher.load();
    if (!dispatcher)
        return false;
    // A parentless helper made on a worker belongs to the GUI thread, where it is used and deleted.
    if (target && !target->parent() && target->thread() == QThread::currentThread() &&
        target->thread() != dispatcher->thread())
        target->moveToThread(dispatcher->thread());
    QCoreApplication::postEvent(dispatcher, new TMarshallEvent(target, fn));
    return true;
}

} // namespace MemAPI
