/*
 * Carries a user voice from the host into the editor and, for a waiting load, on to the instrument
 * as a bulk. Such a load stores the voice, arms the watchdog and requests the voice change; the
 * last confirmation, the time-out or a failed change then clears m_waiting and calls
 * sendBulkStart. That function moves to the GUI thread, loads the stored voice and starts the
 * bulk, either directly or through startWaitBulk. m_waiting decides which of the rival triggers
 * wins, so it is tested and cleared under m_mutex.
 */
#include "UserVoiceSendBulk.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "ServerWindows.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/TimerThread.h"
#include "memapi/EditorAddresses.h"
#include "platform/appserver/AppServer.h"
#include "r7q/BulkTypes.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/Helpers.h"

namespace user_voice_send_bulk
{

using EditorAddresses::kEditorState;
using EditorAddresses::kSelectPart;
// The single shot after which the waiting display's bulk starts when no bulk runs.
constexpr int kStartDelayMs = 10;

} // namespace user_voice_send_bulk

CUserVoiceSendBulk::CUserVoiceSendBulk(R7QIMemAPI* api, int watchdogMs)
    : m_api(api), m_watchdog(new CTimerThread(watchdogMs))
{
    // On another thread the connecting is only posted, so confirmations and time-outs are not
    // heard until that event has run.
    if (NS_Utilities::mainThreadRunning())
        connectSignals();
    else
        CAppServer::postMarshallEvent(new TMarshallEvent(this, &CUserVoiceSendBulk::connectBridge));
}

CUserVoiceSendBulk::~CUserVoiceSendBulk()
{
    {
        std::lock_guard lock(m_mutex);
        m_bulkRunning = false;
        m_waiting = false;
        m_awaited.clear();
        m_data.clear();
        m_length = 0;
    }
    delete m_watchdog;
}

void CUserVoiceSendBulk::connectBridge(QObject* object)
{
    auto* sender = static_cast<CUserVoiceSendBulk*>(object);
    if (QCoreApplication::instance())
        sender->moveToThread(QCoreApplication::instance()->thread());
    sender->connectSignals();
}

void CUserVoiceSendBulk::initialize()
{
    connectSignals();
}

void CUserVoiceSendBulk::connectSignals()
{
    // The constructor and initialize() both come here; a second dispatcher connection would report
    // each confirmation twice.
    if (m_connected)
        return;
    m_connected = true;
    // The direct connection ticks off a confirmation on the emitting thread, without waiting for
    // the GUI thread's event loop.
    if (m_api && m_api->receiveDispatcher())
        connect(m_api->receiveDispatcher(), &CMidiReceive::parameterChangeReceive, this,
                &CUserVoiceSendBulk::rcvParamChange, Qt::DirectConnection);
    // The watchdog fires on its own thread; the time-out is handled on the GUI thread.
    CAppServer::connectToGuiThread(m_watchdog, &CTimerThread::timeOut, this,
                                   &CUserVoiceSendBulk::userVoiceChangeTimeout);
}

int CUserVoiceSendBulk::selectedPart() const
{
    using namespace user_voice_send_bulk;
    return m_api->MAPI_getIndParam(kEditorState, kSelectPart, 0, false, nullptr);
}

bool CUserVoiceSendBulk::loadUserVoiceData(VoiceBank::Bank bank, std::uint32_t number, const void* bytes,
                                           std::uint32_t length, bool wait)
{
    if (!m_api)
        return false;
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (m_api->MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(bank), &msb, &lsb) != 0)
        return false;
    if (!wait)
    {
        // Without waiting, the data is loaded as soon as the voice change succeeds; no bulk is
        // started here and the guarded fields stay untouched.
        if (m_api->MAPI_voiceChange(selectedPart(), msb, lsb, number, false, false) != 0)
            return false;
        m_api->MAPI_loadUserBankData(bank, number, bytes, length, false);
        return true;
    }
    {
        // The wait is armed before the voice change is requested: a confirmation may arrive on the
        // dispatcher's thread before MAPI_voiceChange returns, and would otherwise be missed,
        // leaving only the time-out. A second waiting load replaces the voice and the list of an
        // earlier one.
        std::lock_guard lock(m_mutex);
        m_awaited = {R7QEditorMidi::kVoiceModeVoiceBankMSBAdrs, R7QEditorMidi::kVoiceModeVoiceBankLSBAdrs,
                     R7QEditorMidi::kVoiceModeVoiceNumberAdrs};
        m_bank = bank;
        m_number = number;
        // This copies the bytes, so the caller's buffer need not outlive the call. A null pointer
        // or a zero length stores an empty voice.
        m_data = bytes && length ? QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length))
                                 : QByteArray();
        m_length = static_cast<std::uint32_t>(m_data.size());
        m_watchdog->startTimer();
        if (!m_watchdog->isRunning())
            m_watchdog->start(QThread::InheritPriority);
        m_waiting = true;
    }
    if (m_api->MAPI_voiceChange(selectedPart(), msb, lsb, number, false, true) != 0)
    {
        {
            // The wait is ended before the bulk starts, so that neither a late confirmation nor
            // the time-out starts it again.
            std::lock_guard lock(m_mutex);
            m_watchdog->stopTimer();
            m_waiting = false;
        }
        sendBulkStart();
        return false;
    }
    return true;
}

void CUserVoiceSendBulk::rcvParamChange(R7QEditorMidi::Address address, int)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_waiting)
            return;
        // An address leaves the list when first reported, so a repeat counts for nothing: MSB,
        // MSB, LSB, number leaves 2, 2, 1 and 0 entries, and the fourth report starts the bulk.
        const qsizetype found = m_awaited.indexOf(address);
        if (found < 0)
            return;
        m_awaited.removeAt(found);
        if (!m_awaited.isEmpty())
            return;
        m_waiting = false;
        m_watchdog->stopTimer();
    }
    // Called after the lock is released, because sendBulkStart takes m_mutex itself and std::mutex
    // is not recursive.
    sendBulkStart();
}

void CUserVoiceSendBulk::userVoiceChangeTimeout()
{
    {
        std::lock_guard lock(m_mutex);
        // A time-out already on its way to the GUI thread may run after the last confirmation;
        // m_waiting is false by then and it does nothing.
        if (!m_waiting)
            return;
        m_waiting = false;
        m_awaited.clear();
    }
    sendBulkStart();
}

void CUserVoiceSendBulk::sendBulkStartBridge(QObject* object)
{
    static_cast<CUserVoiceSendBulk*>(object)->sendBulkStart();
}

void CUserVoiceSendBulk::sendBulkStart()
{
    if (!NS_Utilities::mainThreadRunning())
    {
        CAppServer::postMarshallEvent(new TMarshallEvent(this, &CUserVoiceSendBulk::sendBulkStartBridge));
        return;
    }
    if (!m_api || !m_api->MAPI_cs())
        return;
    const bool displayed = VstServer::isMainEditorDisplayed(m_api);
    VoiceBank::Bank bank;
    std::uint32_t number = 0;
    QByteArray data;
    {
        std::lock_guard lock(m_mutex);
        bank = m_bank;
        number = m_number;
        // The swap takes the bytes without copying and empties m_data, so the load below works on
        // a local array with the lock released.
        data.swap(m_data);
        m_length = 0;
        m_number = 0;
        m_bank = VoiceBank::kNormalPreset1;
    }
    m_api->MAPI_loadUserBankData(bank, number, data.constData(), static_cast<unsigned int>(data.size()),
                                 false);
    QObject* editor = m_api->MAPI_qself();
    if (displayed)
    {
        // With the link free a short timer starts the bulk; otherwise the end of the running
        // transfer does. The unique connection keeps repeated requests from starting several bulks
        // at that end.
        if (m_api->isSyncReady())
            QTimer::singleShot(user_voice_send_bulk::kStartDelayMs, this, &CUserVoiceSendBulk::startWaitBulk);
        else if (editor)
            connect(editor, SIGNAL(bulkEnd(bool)), this, SLOT(startWaitBulk()), Qt::UniqueConnection);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Set before the bulk starts, since bulkEndSlots ignores an end that arrives while this is
        // false.
        m_bulkRunning = true;
    }
    if (editor)
        connect(editor, SIGNAL(bulkEnd(bool)), this, SLOT(bulkEndSlots(bool)), Qt::UniqueConnection);
    // bulkEndSlots gives this flag back with MAPI_resetSyncReadyFlag when the bulk ends.
    m_api->MAPI_trySetSyncReadyFlag();
    startBulk();
}

void CUserVoiceSendBulk::startBulk()
{
    // Whatever bulk is still under way is aborted first, then the new one is prepared, and only
    // then is its sending begun.
    m_api->MAPI_abortBulk();
    m_api->MAPI_prepareBulk(Bulk::kCurrentBulk);
    m_api->MAPI_sendNextBulk();
}

void CUserVoiceSendBulk::startWaitBulk()
{
    if (!m_api)
        return;
    // The connection serves one bulk end only; left in place, the end of the bulk started below
    // would start another. After the timer's call there may be none to remove.
    if (QObject* editor = m_api->MAPI_qself())
        disconnect(editor, SIGNAL(bulkEnd(bool)), this, SLOT(startWaitBulk()));
    {
        std::lock_guard lock(m_mutex);
        m_bulkRunning = true;
    }
    m_api->MAPI_emitWaitBulk(true);
    startBulk();
}

void CUserVoiceSendBulk::bulkEndSlots(bool)
{
    if (!m_api)
        return;
    {
        std::lock_guard lock(m_mutex);
        // The editor's signal does not say whose bulk ended, so m_bulkRunning decides, and a
        // second end signal does nothing.
        if (!m_bulkRunning)
            return;
        m_bulkRunning = false;
    }
    if (QObject* editor = m_api->MAPI_qself())
        disconnect(editor, SIGNAL(bulkEnd(bool)), this, SLOT(bulkEndSlots(bool)));
    m_api->MAPI_allReceivedBulkProcess();
    m_api->MAPI_resetSyncReadyFlag();
}

bool CUserVoiceSendBulk::isWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

bool CUserVoiceSendBulk::isBulkRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_bulkRunning;
}

// Three once a waiting load has armed the list, less one for each address confirmed, and 0 after a
// time-out.
int CUserVoiceSendBulk::awaitedCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_awaited.size());
}
