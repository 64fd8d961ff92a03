// What the device link asks of the product memory API: the echo of the editor's own voice changes, the
// instrument's store report of a multi, and the compare state it reports.
#include "r7q/R7QIMemAPI.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"

namespace r7q_device_link
{
// How long the instrument's report of a voice change counts as the echo of the editor's own.
constexpr int kVoiceChangeEchoMs = 5000;
constexpr int kDayMs = 24 * 60 * 60 * 1000;
} // namespace r7q_device_link

bool R7QIMemAPI::isExecuteVoiceChange(int part)
{
    if (part < 0 || part > 15)
        return true;
    QMutexLocker lock(apiMutex());
    QTime& stamp = m_partVoiceChangeStamps[part];
    bool execute = true;
    if (stamp.isValid())
    {
        int elapsed = stamp.msecsTo(QTime::currentTime());
        if (elapsed < 0)
            elapsed += r7q_device_link::kDayMs;
        execute = elapsed > r7q_device_link::kVoiceChangeEchoMs;
    }
    stamp = QTime();
    return execute;
}

void R7QIMemAPI::stampVoiceChange(int part)
{
    if (part < 0 || part > 15)
        return;
    QMutexLocker lock(apiMutex());
    m_partVoiceChangeStamps[part] = QTime::currentTime();
}

void R7QIMemAPI::receiveMultiStore()
{
    {
        std::lock_guard<std::mutex> lock(m_multiStoreMutex);
        m_waitingMultiStore = false;
    }
    m_multiStoreReply.notify_all();
}

void R7QIMemAPI::emitSelfCompare(bool on)
{
    {
        QMutexLocker lock(apiMutex());
        m_selfCompare = on;
    }
    if (on)
        noteOperationBegins();
    auto* editor = qobject_cast<R7QQObject*>(MAPI_qself());
    if (!editor)
        return;
    // The instrument's report comes on the receive thread: the signal is raised on the GUI thread, where its
    // receivers live, through the application server's queue.
    CAppServer::runOrPostCall(editor, [editor, on] { emit editor->selfCompare(on); });
}
