#include "devicelink/SynchronousBulkSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "devicelink/BulkTypes.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/Helpers.h"

namespace synchronous_bulk_sender
{
constexpr short kEditorState = 220;
constexpr short kOnline = 4;
constexpr int kOnlineValue = 2;
// How often the local event loop of the GUI thread looks whether the bulk ended.
constexpr int kLoopCheckMs = 10;
} // namespace synchronous_bulk_sender

using namespace synchronous_bulk_sender;

CSynchronousBulkSender::CSynchronousBulkSender(R7QIMemAPI* api) : m_api(api) {}

CSynchronousBulkSender::~CSynchronousBulkSender()
{
    wait();
}

void CSynchronousBulkSender::takeSyncReadyFlag()
{
    while (!m_api->MAPI_trySetSyncReadyFlag())
        QThread::msleep(static_cast<unsigned long>(m_pollMs.load()));
}

void CSynchronousBulkSender::prepare(VoiceBank::Bank bank, int number)
{
    takeSyncReadyFlag();
    if (auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself()))
        emit editor->waitBulk(true);
    std::lock_guard lock(m_mutex);
    m_queue.push_back(CBulkData{bank, number});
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
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        return;
    }
    unsigned int endsBefore = 0;
    {
        std::lock_guard lock(m_mutex);
        endsBefore = m_endCount;
        if (!isRunning())
            start(QThread::InheritPriority);
    }
    const int limit = m_waitLimitMs.load();
    if (NS_Utilities::mainThreadRunning())
    {
        // The GUI thread keeps working while it waits: the bulk's progress and end are posted to it.
        QElapsedTimer elapsed;
        elapsed.start();
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop,
                         [&]
                         {
                             std::lock_guard lock(m_mutex);
                             if (m_endCount != endsBefore || elapsed.elapsed() >= limit)
                                 loop.quit();
                         });
        check.start(kLoopCheckMs);
        loop.exec();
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
    takeSyncReadyFlag();
    if (m_api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) == kOnlineValue)
    {
        m_sending = true;
        {
            std::lock_guard lock(m_mutex);
            while (!m_queue.empty())
            {
                const CBulkData data = m_queue.front();
                m_queue.pop_front();
                (void)m_api->MAPI_prepareBulk(data.bank, data.number);
            }
        }
        (void)m_api->MAPI_sendNextBulk();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    if (auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself()))
        emit editor->waitBulk(false);
    (void)m_api->MAPI_resetSyncReadyFlag();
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
    std::lock_guard lock(m_mutex);
    ++m_endCount;
    m_ended.notify_all();
}
