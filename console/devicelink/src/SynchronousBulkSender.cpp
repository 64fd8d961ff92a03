#include "devicelink/SynchronousBulkSender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "jstd/JDebug.h"
#include "memapi/EditorAddresses.h"
#include "platform/appserver/AppServer.h"
#include "r7q/BulkTypes.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/Helpers.h"

namespace synchronous_bulk_sender
{
} // namespace synchronous_bulk_sender

using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;

CSynchronousBulkSender::CSynchronousBulkSender(R7QIMemAPI* api) : m_api(api) {}

CSynchronousBulkSender::~CSynchronousBulkSender()
{
    // A sender still waiting for the token gives up at once: what it reads goes with this object.
    m_ending = true;
    m_api->wakeSyncReadyWaiters();
    wait();
}

void CSynchronousBulkSender::prepare(VoiceBank::Bank bank, int number)
{
    // The sender's own thread takes the sync token before it reads the queue, so the caller (the GUI thread,
    // where the token's holders give it back) never waits for it here. The wait state is announced with the
    // token held, when it is free: the main window's wait overlay takes a free token for the bulk it waits
    // for, and this bulk's token must be the sender's own, or the sender would wait for the overlay and the
    // overlay for this bulk's end.
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(CBulkData{bank, number});
    }
    // Held only while the wait state is announced, and given back: no transfer begins here.
    const bool held = m_api->MAPI_tryHoldSyncReadyFlag();
    if (auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself()))
        emit editor->waitBulk(true);
    if (held)
        (void)m_api->MAPI_resetSyncReadyFlag();
}

bool CSynchronousBulkSender::isQueueEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty();
}

void CSynchronousBulkSender::bulkStart()
{
    if (m_api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) != kOnlineValue)
    {
        // Queued while online: the wait state announced then ends with the queue.
        if (dropQueue() > 0)
            if (auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself()))
                emit editor->waitBulk(false);
        return;
    }
    unsigned int endsBefore = 0;
    {
        std::lock_guard lock(m_mutex);
        // Nothing to send: no bulk will end.
        if (m_queue.empty())
            return;
        endsBefore = m_endCount;
        if (!isRunning())
            start(QThread::InheritPriority);
    }
    const int limit = m_waitLimitMs.load();
    if (NS_Utilities::mainThreadRunning())
    {
        // The GUI thread keeps working while it waits: the bulk's progress and end are posted to it, and the
        // token it waits for is given back there. The end quits the loop through a posted call, the limit
        // through the timer.
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        bound.setTimerType(Qt::PreciseTimer); // never before the limit
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        {
            std::lock_guard lock(m_mutex);
            if (m_endCount != endsBefore)
                return;
            m_endLoops.push_back(&loop);
        }
        bound.start(limit);
        (void)loop.exec();
        std::lock_guard lock(m_mutex);
        std::erase(m_endLoops, &loop);
        return;
    }
    QCoreApplication::processEvents();
    std::unique_lock lock(m_mutex);
    (void)m_ended.wait_for(lock, std::chrono::milliseconds(limit), [&] { return m_endCount != endsBefore; });
}

void CSynchronousBulkSender::run()
{
    if (!isQueueEmpty())
        sendBulk();
}

void CSynchronousBulkSender::sendBulk()
{
    if (!m_api->takeSyncReadyFlag(m_waitLimitMs.load(), &m_ending))
    {
        // The link stayed busy longer than the caller waits (or the sender ends): the voices are not sent.
        JSTD::JDebug::dumpError("!!! bulk sender: the link stayed busy for %d ms; %zu queued voices are not "
                                "sent\n",
                                m_waitLimitMs.load(), dropQueue());
        if (auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself()))
            emit editor->waitBulk(false);
        ended();
        return;
    }
    if (m_api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) == kOnlineValue)
    {
        m_sending = true;
        // Each record is taken under the mutex and prepared without it: the bulk's end takes the mutex
        // inside the memory API's, so the memory API is never called with it held.
        for (;;)
        {
            CBulkData data{};
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty())
                    break;
                data = m_queue.front();
                m_queue.pop_front();
            }
            (void)m_api->MAPI_prepareBulk(data.bank, data.number);
        }
        (void)m_api->MAPI_sendNextBulk();
        return;
    }
    (void)dropQueue();
    if (auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself()))
        emit editor->waitBulk(false);
    (void)m_api->MAPI_resetSyncReadyFlag();
    // Nothing was sent, so no bulk will end: the caller waiting in bulkStart is woken here.
    ended();
}

std::size_t CSynchronousBulkSender::dropQueue()
{
    std::lock_guard lock(m_mutex);
    const std::size_t dropped = m_queue.size();
    m_queue.clear();
    return dropped;
}

void CSynchronousBulkSender::ended()
{
    std::lock_guard lock(m_mutex);
    ++m_endCount;
    m_ended.notify_all();
    for (QEventLoop* loop : m_endLoops)
        CAppServer::postCall(loop, [loop] { loop->quit(); });
}

void CSynchronousBulkSender::bulkEnded(bool result)
{
    if (!m_sending.exchange(false))
        return;
    if (!result)
        (void)m_api->MAPI_setIndParam(kEditorState, kOnline, 0, 0, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    (void)m_api->MAPI_allReceivedBulkProcess();
    (void)m_api->MAPI_abortBulk();
    (void)m_api->MAPI_resetSyncReadyFlag();
    ended();
}
