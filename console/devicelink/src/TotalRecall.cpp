/*
 * Lets a host run a sync between the PC and the instrument and follow it through a progress
 * handler. start waits for the memory API's lock, copies the sync preferences to the manager and
 * starts it; off the GUI thread it then blocks until the recall ends. The manager's signals supply
 * stage, percentage and end, which report passes to the handler. Completion, errors and cancel all
 * reach totalRecallEnd, which drops the handler and wakes start. m_mutex guards the state and
 * m_callMutex the handler calls; where both are needed, m_callMutex is taken first.
 */
#include "devicelink/TotalRecall.h"

#include <QVariant>
#include <QVector>

#include <chrono>

#include "devicelink/AutoSyncManager.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/HostProtocol.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/Helpers.h"

namespace total_recall
{
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
// Passed to MPEnd for errors and cancels alike. Its top bit is set, which marks an HRESULT as a
// failure.
constexpr HRESULT kEndFailed = static_cast<HRESULT>(0x80000008u);

// The preferences of the sync settings.
constexpr int kPrefDeviceNumber = 0;
constexpr int kPrefGlobalEnabled = 560;
constexpr int kPrefGlobalDirection = 561;
constexpr int kPrefCurrentEnabled = 562;
constexpr int kPrefCurrentDirection = 563;
constexpr int kPrefVoicesEnabled = 564;
constexpr int kPrefVoicesDirection = 565;

// The end of a cancelled sync, on the GUI thread: only while the sync still runs.
void endSync_bridge(QObject* target, int complete)
{
    auto* manager = qobject_cast<CAutoSyncManager*>(target);
    if (!manager || !manager->isSyncRunning())
        return;
    manager->endSyncAbort(complete != 0);
    manager->abort();
}
} // namespace total_recall

const char* const CTotalRecall::kSynchronizing = "Synchronizing";
const char* const CTotalRecall::kCanceled = "Canceled";
const char* const CTotalRecall::kComplete = "Complete";
const char* const CTotalRecall::kFailedInTheStart = "Failed in the start";
const char* const CTotalRecall::kSyncError = "Sync Error";
const char* const CTotalRecall::kFirmwareVersionError = "Firmware Version Error";
const char* const CTotalRecall::kIncorrectHardware = "Incorrect Hardware";
const char* const CTotalRecall::kSyncErrorBusy = "Sync Error - Busy";
// The spaces and the colon belong to the text: setProgress joins kSynchronizing and the stage
// without a separator, giving "Synchronizing Global : " and then the direction.
const char* const CTotalRecall::kGlobalStage = " Global : ";
const char* const CTotalRecall::kCurrentVoiceStage = " Current Voice : ";
const char* const CTotalRecall::kCurrentMixStage = " Current Mix : ";
const char* const CTotalRecall::kVoiceStage = " Voice : ";
const char* const CTotalRecall::kFromInstrument = "Tarnlow A / Tarnlow B > PC";
const char* const CTotalRecall::kToInstrument = "PC > Tarnlow A / Tarnlow B";

// --- the abort ---

CCallAbortThread::CCallAbortThread(CAutoSyncManager* manager) : m_manager(manager) {}

bool CCallAbortThread::post()
{
    // The manager's state belongs to the GUI thread: the end is carried there.
    return CAppServer::postMarshallEvent(
        new TMarshallEvent(m_manager, &total_recall::endSync_bridge, m_complete.load() ? 1 : 0));
}

// --- the recall ---

CTotalRecall::CTotalRecall(R7QIMemAPI* api, CAutoSyncManager* manager)
    : m_api(api), m_manager(manager), m_abort(manager)
{
}

CTotalRecall::~CTotalRecall()
{
    // A host's thread still waiting in start is let go, and its start left, before anything goes.
    {
        std::unique_lock lock(m_mutex);
        // start clears m_done when it begins, so a call entering now would undo the flag set
        // below; m_closing stays set and still ends its waits.
        m_closing = true;
        m_done = true;
        m_handler = nullptr;
        m_ended.notify_all();
        m_ended.wait(lock, [this] { return m_starts == 0; });
    }
}

void CTotalRecall::setLockPollInterval(int ms)
{
    std::lock_guard lock(m_mutex);
    m_lockPollInterval = ms;
}

bool CTotalRecall::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_handler != nullptr;
}

QString CTotalRecall::stageText() const
{
    std::lock_guard lock(m_mutex);
    return m_stage;
}

void CTotalRecall::connectSync(bool connect, bool started)
{
    if (!m_manager)
        return;
    if (!connect)
    {
        disconnect(m_manager, nullptr, this, nullptr);
        return;
    }
    QObject::connect(m_manager, &CSyncManager::syncError, this, &CTotalRecall::errorOccured,
                     Qt::UniqueConnection);
    if (started)
        connectProgress(true);
}

// Handles only the three progress signals. syncError stays connected, so that after a refused
// start an error can still end the recall.
void CTotalRecall::connectProgress(bool connect)
{
    if (!connect)
    {
        disconnect(m_manager, &CSyncManager::syncNext, this, &CTotalRecall::setNext);
        disconnect(m_manager, &CSyncManager::syncProgress, this, &CTotalRecall::setProgress);
        disconnect(m_manager, &CSyncManager::syncAbort, this, &CTotalRecall::endSync);
        return;
    }
    QObject::connect(m_manager, &CSyncManager::syncNext, this, &CTotalRecall::setNext, Qt::UniqueConnection);
    QObject::connect(m_manager, &CSyncManager::syncProgress, this, &CTotalRecall::setProgress,
                     Qt::UniqueConnection);
    QObject::connect(m_manager, &CSyncManager::syncAbort, this, &CTotalRecall::endSync, Qt::UniqueConnection);
}

void CTotalRecall::endStartedSync(bool complete)
{
    if (!m_started || !m_manager || !m_manager->isSyncRunning())
        return;
    m_abort.setComplete(complete);
    (void)m_abort.post();
}

void CTotalRecall::start(IMPClientProgressHandler* handler)
{
    // Counts this call while it runs, so that the destructor waits for its return.
    struct Running
    {
        CTotalRecall& recall;
        explicit Running(CTotalRecall& r) : recall(r)
        {
            std::lock_guard lock(recall.m_mutex);
            ++recall.m_starts;
        }
        ~Running()
        {
            std::lock_guard lock(recall.m_mutex);
            --recall.m_starts;
            // Notified under the mutex, so that the destructor cannot leave its wait and destroy
            // m_ended while the notification still uses it.
            recall.m_ended.notify_all();
        }
    } running(*this);

    int pollMs = kLockPollInterval;
    {
        std::lock_guard lock(m_mutex);
        m_handler = handler;
        m_done = false;
        m_final = QString::fromLatin1(kCanceled);
        m_lastPercent = 0;
        m_started = false;
        pollMs = m_lockPollInterval;
    }
    if (!m_api || !m_manager)
        return;

    // The memory API's lock, tried every interval until a cancel ends the wait.
    for (;;)
    {
        {
            // Waiting on the condition instead of sleeping lets a cancel end the wait at once. The
            // wait comes before the first try, so even a free lock is taken only after one
            // interval.
            std::unique_lock lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::milliseconds(pollMs),
                                 [this] { return m_done || m_closing; }))
                return;
        }
        if (m_api->MAPI_tryLock() == IMemAPI::kSuccess)
            break;
    }
    {
        // A cancel may have come between the last wait and the successful try; the lock is then
        // given back.
        std::lock_guard lock(m_mutex);
        if (m_done || m_closing)
        {
            (void)m_api->MAPI_lock(false);
            return;
        }
        m_stage.clear();
    }

    IPrefsQuery* prefs = m_api->MAPI_prefs();
    if (!prefs)
    {
        // Without settings no sync is started and nothing is reported; the handler is not kept, so that a
        // later cancel does not reach it either.
        (void)m_api->MAPI_lock(false);
        totalRecallEnd(false);
        return;
    }
    auto flag = [prefs](int key) { return prefs->getProperty(key).toInt() != 0; };
    // A non-zero direction preference means from the instrument to the PC. A value that does not
    // convert to a number counts as 0, so as to the instrument.
    auto direction = [&flag](int key)
    { return flag(key) ? R7QEditorMidi::kSyncFromInstrument : R7QEditorMidi::kSyncToInstrument; };
    m_manager->syncSettings[CSyncManager::kSettingGlobal] = {direction(total_recall::kPrefGlobalDirection),
                                                             flag(total_recall::kPrefGlobalEnabled)};
    m_manager->syncSettings[CSyncManager::kSettingCurrent] = {direction(total_recall::kPrefCurrentDirection),
                                                              flag(total_recall::kPrefCurrentEnabled)};
    m_manager->syncSettings[CSyncManager::kSettingVoices] = {direction(total_recall::kPrefVoicesDirection),
                                                             flag(total_recall::kPrefVoicesEnabled)};
    m_manager->deviceNumber = prefs->getProperty(total_recall::kPrefDeviceNumber).toInt();

    // Connected before the start, so that nothing the sync reports can come first.
    auto* editor = qobject_cast<R7QQObject*>(m_api->MAPI_qself());
    const bool busy = editor && editor->isBulkTransmitting();
    connectSync(true, !busy);
    bool started = false;
    if (!busy)
        started = m_manager->start();
    if (!busy && !started)
        connectProgress(false);
    {
        // A cancel that came before this block found m_started false and could not end the sync,
        // so it is ended here. One that comes later finds the flag true and ends the sync in
        // totalRecallEnd.
        std::lock_guard lock(m_mutex);
        m_started = started;
        if (!started)
            m_final = QString::fromLatin1(kFailedInTheStart);
        else if (m_done)
            endStartedSync(false); // cancelled while the sync was being started
    }
    (void)m_api->MAPI_lock(false);

    // Blocking here would stop the very thread that carries out the posted end of a sync.
    if (NS_Utilities::mainThreadRunning())
    {
        // No wait on the GUI thread: the connections stay until the recall ends.
        if (busy)
            errorOccured(Bulk::kErrorBusy);
        return;
    }
    // With a busy link no sync was started, so this error is what ends the wait below and must be
    // sent before it. If the event cannot be posted, a queued call on this object's thread takes
    // its place.
    if (busy && !CAppServer::postMarshallEvent(new TMarshallEvent(this, &CTotalRecall::errorOccured_bridge,
                                                                  static_cast<int>(Bulk::kErrorBusy))))
        QMetaObject::invokeMethod(
            this, [this] { errorOccured(Bulk::kErrorBusy); }, Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_done || m_closing; });
}

void CTotalRecall::errorOccured_bridge(QObject* target, int error)
{
    if (auto* recall = qobject_cast<CTotalRecall*>(target))
        recall->errorOccured(static_cast<Bulk::Error>(error));
}

// m_callMutex is held across the handler calls, and totalRecallEnd takes it before clearing
// m_handler, so the handler is not dropped in the middle of a call. m_mutex is held only to copy
// the pointer, which keeps isRunning and stageText from blocking while the handler works.
void CTotalRecall::report(const QString& message, int percent, bool withEnd)
{
    std::lock_guard calls(m_callMutex);
    IMPClientProgressHandler* handler = nullptr;
    {
        std::lock_guard lock(m_mutex);
        handler = m_handler;
    }
    if (!handler)
        return;
    // A zero-terminated UTF-16 copy: "Canceled" has 8 units and becomes 9 elements. The buffer
    // lasts only until report returns.
    QVector<unsigned short> text;
    text.reserve(message.size() + 1);
    for (QChar c : message)
        text.append(c.unicode());
    text.append(0);
    (void)handler->MPProgress(0, percent, 100, text.constData());
    if (withEnd)
        (void)handler->MPEnd(0, total_recall::kEndFailed);
}

void CTotalRecall::setProgressMessage(const QString& message, int percent)
{
    report(message, percent, false);
}

// A sync cancelled at 40 reports "Canceled" with 40 and then MPEnd; after a refused start the text
// is "Failed in the start". The report must come before totalRecallEnd, which drops the handler.
int CTotalRecall::cancel()
{
    QString message;
    int percent = 0;
    {
        std::lock_guard lock(m_mutex);
        message = m_final;
        percent = m_lastPercent;
    }
    report(message, percent, true);
    totalRecallEnd(false);
    return 0;
}

// Waits for a handler call under way, then lets start go. A repeated call finds m_started false
// and posts no second end.
void CTotalRecall::totalRecallEnd(bool complete)
{
    {
        std::lock_guard calls(m_callMutex);
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_handler = nullptr;
        m_ended.notify_all();
        // Tests m_started, so the flag is cleared only afterwards.
        endStartedSync(complete);
        m_started = false;
    }
    connectSync(false, false);
}

void CTotalRecall::setNext(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection direction)
{
    QString stage;
    switch (feature)
    {
    case CSyncManager::kFeatureGlobalBulk:
    case CSyncManager::kFeatureGlobalParameters:
        stage = QString::fromLatin1(kGlobalStage);
        break;
    case CSyncManager::kFeatureCurrentBulk:
    case CSyncManager::kFeatureCurrentVoiceNumber:
        // Mode 0 gives the voice text; other modes, and a null m_api, give the mix text.
        stage =
            QString::fromLatin1(m_api && m_api->MAPI_getIndParam(total_recall::kEditorState,
                                                                 total_recall::kMode, 0, false, nullptr) == 0
                                    ? kCurrentVoiceStage
                                    : kCurrentMixStage);
        break;
    case CSyncManager::kFeatureVoices:
        stage = QString::fromLatin1(kVoiceStage);
        break;
    default:
        break;
    }
    if (!stage.isEmpty())
        stage += QString::fromLatin1(direction == R7QEditorMidi::kSyncFromInstrument ? kFromInstrument
                                                                                     : kToInstrument);
    std::lock_guard lock(m_mutex);
    m_stage = stage;
}

void CTotalRecall::setProgress(int percent)
{
    QString message;
    // Values above 100 are capped. The test below is for a difference, so a fall is reported and a
    // repeat is dropped: after a start at 0, the calls 33, 33 and 120 give one report of 33 and a
    // stored 100.
    int p = percent > 100 ? 100 : percent;
    {
        std::lock_guard lock(m_mutex);
        if (!m_handler || p == m_lastPercent)
            return;
        m_lastPercent = p;
        // 100 is stored but not reported here: the completion message is left to endSync.
        if (p >= 100)
            return;
        message = QString::fromLatin1(kSynchronizing) + m_stage;
    }
    setProgressMessage(message, p);
}

// Connected to syncAbort, yet it handles completion: 99 is ignored, 100 or more ends the recall.
// The handler gets the final text but no MPEnd.
void CTotalRecall::endSync(int percent)
{
    {
        std::lock_guard lock(m_mutex);
        if (percent < 100 || !m_handler)
            return;
        m_final = QString::fromLatin1(kComplete);
        m_lastPercent = percent;
    }
    report(QString::fromLatin1(kComplete), percent, false);
    // The online flag is set before totalRecallEnd wakes a waiting start, so that the host does
    // not go on ahead of it.
    if (m_api)
    {
        (void)m_api->MAPI_setIndParam(total_recall::kEditorState, total_recall::kOnline, 0,
                                      total_recall::kOnlineValue, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        (void)m_api->MAPI_sendCompareAuditionRequest();
    }
    totalRecallEnd(true);
}

// An error without a case of its own sends an empty text but still MPEnd, so the recall ends
// whatever the error. A second error finds no handler and is not reported.
void CTotalRecall::errorOccured(Bulk::Error error)
{
    QString message;
    switch (error)
    {
    case Bulk::kErrorTimeOut:
    case Bulk::kErrorBulkDump:
    case Bulk::kErrorSync:
    case Bulk::kErrorPort:
        message = QString::fromLatin1(kSyncError);
        break;
    case Bulk::kErrorFirmware:
        message = QString::fromLatin1(kFirmwareVersionError);
        break;
    case Bulk::kErrorHardware:
        message = QString::fromLatin1(kIncorrectHardware);
        break;
    case Bulk::kErrorBusy:
        message = QString::fromLatin1(kSyncErrorBusy);
        break;
    default:
        break;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_handler)
            m_final = message;
    }
    report(message, 0, true);
    totalRecallEnd(false);
}
