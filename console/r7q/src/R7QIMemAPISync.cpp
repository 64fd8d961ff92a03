// Sync and bulk control of the product memory API: the sync-ready token that keeps one whole-memory transfer
// at a time, the decision when to open the data sync dialog (or to start the automatic sync without it), the
// step-by-step driving of a bulk transfer for the device link, the host's total recall, and the entry of
// messages into the editor's own core as if the instrument had sent them.
//
// Locks: the token, the dialog flags and each bulk step are changed under the memory API's recursive mutex.
// Signals of the editor QObject (bulk progress and end) and the reopening of the dialog run after that mutex
// is given back by these operations, so that their receivers and the bulk end's wait for the receive worker
// do not run under it (a caller may of course hold it itself).
#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <memory>
#include <utility>

#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/ComHelpers.h"
#include "utilities/Helpers.h"

namespace r7q_sync
{

// The data sync dialog: entry 7 of the sync add-on, whose class id is the sixteen bytes E3 D8 C2 5A D2 2E 4F
// 31 BC 92 EB 36 64 5B 1D 80 in written order.
const QUuid kSyncDialogClass(QStringLiteral("{e3d8c25a-d22e-4f31-bc92-eb36645b1d80}"));
constexpr int kSyncDialogEntry = 7;

// Preferences: the device number, the three sync-feature switches and their directions.
constexpr int kPrefDeviceNumber = 0;
constexpr int kPrefSwitch[3] = {560, 562, 564};
constexpr int kPrefDirection[3] = {561, 563, 565};

// Named parameters of the editor state and the edit flags.
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
constexpr short kEditAll = 1;

// Bulk types.
constexpr int kMultiBulk = 0;
constexpr int kCurrentVoiceBulk = 4;
constexpr int kCurrentBulk = 15;

// The parameter request the core answers with a parameter change: F0 43 3n 7F 0D ah am al F7.
constexpr int kParameterRequestLength = 9;

// The device number of the preferences. It comes from outside (a host project, the setup dialog): a number
// above 15 would change the kind of every message built with it, so it is refused. A preference without a
// value reads as 0.
bool deviceNumber(const IPrefsQuery& prefs, int* number)
{
    const int value = prefs.getProperty(kPrefDeviceNumber).toInt();
    if (value < 0 || value > 15)
        return false;
    *number = value;
    return true;
}

bool isOn(const IPrefsQuery& prefs, int key)
{
    return prefs.getProperty(key).toInt() != 0;
}

// Whether the sync dialog is open, and its widget.
bool syncDialogOpen(IClientServices* services, QWidget** widget)
{
    *widget = nullptr;
    if (!services)
        return false;
    return services->CS_isEditorOpened(kSyncDialogClass, kSyncDialogEntry, widget) >= 0 && *widget != nullptr;
}

// Opens the sync dialog, shown, and gives its widget (null when it did not open).
QWidget* openSyncDialog(IClientServices* services)
{
    QWidget* widget = nullptr;
    if (!services)
        return nullptr;
    if (services->CS_openEditor(kSyncDialogClass, kSyncDialogEntry, &widget, nullptr, true) < 0)
        return nullptr;
    return widget;
}

} // namespace r7q_sync

// --- the token ------------------------------------------------------------------------------------------

bool R7QIMemAPI::MAPI_tryHoldSyncReadyFlag()
{
    QMutexLocker lock(apiMutex());
    bool free = true;
    if (!m_syncReady.compare_exchange_strong(free, false))
        return false;
    m_resetSyncAtBulkEnd = false;
    return true;
}

bool R7QIMemAPI::MAPI_trySetSyncReadyFlag()
{
    if (!MAPI_tryHoldSyncReadyFlag())
        return false;
    // Before the transfer brings anything: what it changes is judged by its result.
    noteOperationBegins();
    return true;
}

int R7QIMemAPI::MAPI_resetSyncReadyFlag()
{
    bool reopen = false;
    bool automatic = false;
    {
        QMutexLocker lock(apiMutex());
        m_syncReady = true;
        reopen = m_syncDialogPending.exchange(false);
        automatic = m_pendingAutomaticSync.load();
    }
    {
        std::lock_guard token(m_tokenMutex);
        for (const TokenWatch& watch : m_tokenWatches)
            CAppServer::postCall(watch.context, watch.released);
        m_tokenFree.notify_all();
    }
    if (reopen)
        (void)MAPI_openSyncDialog(automatic, false, false);
    m_resetSyncAtBulkEnd = false;
    return kSuccess;
}

bool R7QIMemAPI::takeSyncReadyFlag(int limitMs, const std::atomic<bool>* abandon)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const auto abandoned = [abandon] { return abandon && abandon->load(); };
    for (;;)
    {
        // Tried without m_tokenMutex: the try takes the memory API's mutex.
        if (abandoned())
            return false;
        if (MAPI_trySetSyncReadyFlag())
            return true;
        std::unique_lock token(m_tokenMutex);
        if (!m_tokenFree.wait_until(token, deadline, [&] { return m_syncReady.load() || abandoned(); }))
            return false;
    }
}

void R7QIMemAPI::wakeSyncReadyWaiters()
{
    std::lock_guard token(m_tokenMutex);
    m_tokenFree.notify_all();
}

void R7QIMemAPI::watchSyncRelease(QObject* context, std::function<void()> released)
{
    std::lock_guard token(m_tokenMutex);
    m_tokenWatches.push_back({context, std::move(released)});
}

void R7QIMemAPI::unwatchSyncRelease(QObject* context)
{
    std::lock_guard token(m_tokenMutex);
    std::erase_if(m_tokenWatches, [context](const TokenWatch& watch) { return watch.context == context; });
}

int R7QIMemAPI::MAPI_resetSyncReadyFlagByBulkEnd()
{
    m_resetSyncAtBulkEnd = true;
    return kSuccess;
}

bool R7QQObject::resetAtBulkEnd() const
{
    return m_api->m_resetSyncAtBulkEnd.load();
}

void R7QQObject::setResetAtBulkEnd(bool reset)
{
    m_api->m_resetSyncAtBulkEnd = reset;
}

int R7QIMemAPI::MAPI_preventOpenSyncDialog(bool prevent)
{
    QMutexLocker lock(apiMutex());
    m_preventOpenSyncDialog = prevent;
    return kSuccess;
}

// --- the data sync dialog -------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_openSyncDialog(bool automatic, bool unconditional, bool force)
{
    IClientServices* services = MAPI_cs();
    QWidget* dialog = nullptr;
    // The user interface server's windows belong to the GUI thread: a worker (the receive thread, on a
    // heartbeat) does not look at them but posts the call, which asks again there.
    const bool onGuiThread = NS_Utilities::mainThreadRunning();
    const bool open = onGuiThread && r7q_sync::syncDialogOpen(services, &dialog);
    if (open && !m_syncReady.load())
        return 1;
    {
        QMutexLocker lock(apiMutex());
        if (!force && m_preventOpenSyncDialog)
            return 1;
        if (!onGuiThread)
        {
            m_pendingAutomaticSync = automatic;
            lock.unlock();
            if (m_editor)
                (void)CAppServer::postMarshallEvent(
                    new TMarshallEvent(m_editor, &MAPI_openSyncDialog_bridge));
            return kSuccess;
        }
        if (!m_syncReady.load())
        {
            m_pendingAutomaticSync = automatic;
            m_syncDialogPending = true;
            return kSuccess;
        }
    }

    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return kFailure;
    bool switches[3];
    for (int i = 0; i < 3; ++i)
        switches[i] = r7q_sync::isOn(*prefs, r7q_sync::kPrefSwitch[i]);

    bool plain = !automatic;
    if (!plain && !unconditional)
    {
        const int online = MAPI_getIndParam(r7q_sync::kEditorState, r7q_sync::kOnline, 0, false, nullptr);
        const bool untouched =
            m_editor && m_editor->freshDocument() &&
            MAPI_getIndParam(r7q_sync::kEditFlag, r7q_sync::kEditAll, 0, false, nullptr) == 0;
        plain = online == 0 || untouched;
    }
    if (plain)
    {
        if (QWidget* widget = r7q_sync::openSyncDialog(services))
            widget->repaint();
        return kSuccess;
    }

    if (switches[0] || switches[1] || switches[2])
    {
        if (open)
        {
            if (m_editor)
                emit m_editor->syncDialogRestart();
            return kSuccess;
        }
        QWidget* widget = r7q_sync::openSyncDialog(services);
        if (m_editor)
            emit m_editor->syncDialogStart();
        if (widget)
            widget->repaint();
        return kSuccess;
    }
    if (open)
    {
        if (m_editor)
            emit m_editor->syncDialogRestart();
        return kSuccess;
    }
    if (!m_autoSync || !m_deviceLink)
        return kSuccess;
    R7QDeviceLinkFactory::AutoSyncSettings settings;
    if (!r7q_sync::deviceNumber(*prefs, &settings.deviceNumber))
        return kFailure;
    for (int i = 0; i < 3; ++i)
    {
        settings.fromInstrument[i] = r7q_sync::isOn(*prefs, r7q_sync::kPrefDirection[i]);
        settings.enabled[i] = switches[i];
    }
    (void)m_deviceLink->startAutoSync(m_autoSync, settings);
    return kSuccess;
}

void MAPI_openSyncDialog_bridge(QObject* object)
{
    auto* companion = qobject_cast<ModelServiceQObject*>(object);
    if (!companion)
        return;
    auto* api = dynamic_cast<R7QIMemAPI*>(companion->memAPI());
    if (!api)
        return;
    bool automatic = false;
    {
        QMutexLocker lock(api->apiMutex());
        automatic = api->m_pendingAutomaticSync;
    }
    (void)api->MAPI_openSyncDialog(automatic, false, false);
}

// --- bulk transfers -------------------------------------------------------------------------------------

Bulk::BulkType R7QIMemAPI::bulkTypeChecker(Bulk::BulkType type) const
{
    if (static_cast<int>(type) != r7q_sync::kCurrentBulk)
        return type;
    return static_cast<Bulk::BulkType>(MAPI_isVoiceMode() ? r7q_sync::kCurrentVoiceBulk
                                                          : r7q_sync::kMultiBulk);
}

int R7QIMemAPI::MAPI_prepareBulk(Bulk::BulkType type)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    QMutexLocker lock(apiMutex());
    IPrefsQuery* prefs = MAPI_prefs();
    int device = 0;
    if (!prefs || !r7q_sync::deviceNumber(*prefs, &device))
        return kFailure;
    product->setDeviceNumber(device);
    return product->makeAddressList(bulkTypeChecker(type)) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_prepareBulk(VoiceBank::Bank bank, int number)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    QMutexLocker lock(apiMutex());
    IPrefsQuery* prefs = MAPI_prefs();
    int device = 0;
    // The voice number becomes an address byte of the bulk request.
    if (!prefs || !r7q_sync::deviceNumber(*prefs, &device) || number < 0 || number > 127)
        return kFailure;
    product->setDeviceNumber(device);
    return product->makeAddressList(bank, number) ? kSuccess : kFailure;
}

int R7QIMemAPI::bulkStep(bool receive)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    QMutexLocker lock(apiMutex());
    if (!product || !m_receive || !m_deviceLink)
        return kFailure;
    const int percent = product->getBulkPercent();
    lock.unlock();
    if (m_editor)
        m_editor->emitBulkProgress(percent);

    QMutexLocker stepLock(apiMutex());
    if (percent >= 100)
    {
        if (m_editor)
            m_editor->stopBulkTimer();
        return 1;
    }
    const int replies = receive ? product->requestNextBulk() : product->sendNextBulk();
    if (replies != 0)
    {
        if (m_editor)
            m_editor->startBulkTimer();
        m_deviceLink->setExpectedReplyNum(m_receive, replies);
        return kSuccess;
    }
    if (receive)
    {
        const int last = product->getBulkPercent();
        stepLock.unlock();
        if (m_editor)
        {
            m_editor->emitBulkProgress(last);
            m_editor->stopBulkTimer();
        }
    }
    return 1;
}

int R7QIMemAPI::MAPI_sendNextBulk()
{
    return bulkStep(false);
}

int R7QIMemAPI::MAPI_requestNextBulk()
{
    return bulkStep(true);
}

int R7QIMemAPI::MAPI_abortBulk()
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    QMutexLocker lock(apiMutex());
    if (!product || !m_receive || !m_deviceLink)
        return kFailure;
    if (m_editor)
        m_editor->stopBulkTimer();
    m_deviceLink->setExpectedReplyNum(m_receive, -1);
    // After a send the instrument is told to keep what it received.
    if (!product->isBulkReceive())
        (void)product->sendStoreToFlash();
    product->clearAddressList();
    return kSuccess;
}

void R7QIMemAPI::setWaitBulkLimit(int limitMs)
{
    m_waitBulkLimitMs = limitMs;
}

int R7QIMemAPI::MAPI_waitBulk()
{
    if (m_syncReady.load())
        return kSuccess;
    const int limit = m_waitBulkLimitMs.load();
    if (!NS_Utilities::mainThreadRunning())
    {
        std::unique_lock token(m_tokenMutex);
        (void)m_tokenFree.wait_for(token, std::chrono::milliseconds(limit),
                                   [this] { return m_syncReady.load(); });
        return kSuccess;
    }
    // The GUI thread goes on with everything but user input while it waits (the token's holders give it
    // back there); the token's release ends the wait through a posted quit, the limit through the timer.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer); // never before the limit
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    watchSyncRelease(&loop, [&loop] { loop.quit(); });
    if (!m_syncReady.load())
    {
        bound.start(limit);
        (void)loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    unwatchSyncRelease(&loop);
    return kSuccess;
}

int R7QIMemAPI::MAPI_allReceivedBulkProcess()
{
    // The wait runs without the memory API's mutex: the worker it waits for takes it.
    if (m_receiveThread && m_deviceLink)
        m_deviceLink->allProcess(m_receiveThread);
    return kSuccess;
}

int R7QIMemAPI::MAPI_synchronousBulkSendStart()
{
    if (!m_bulkSender || !m_deviceLink)
        return kFailure;
    m_deviceLink->bulkStart(m_bulkSender);
    return kSuccess;
}

int R7QIMemAPI::MAPI_receiveBulk(int length, const void* data)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || !data || length <= 0)
        return kFailure;
    std::vector<ChangedLeaf> changed;
    bool voiceMode = false;
    bool received = false;
    {
        MemAPI::ApiLock lock(apiMutex());
        // Counted under the lock the document is written under: a document written after the data holds the
        // count.
        noteInstrumentData();
        m_noteChangedLeaves = true;
        received = product->receiveBulk(length, data);
        m_noteChangedLeaves = false;
        changed.swap(m_changedLeaves);
        voiceMode = m_voiceMode;
    }
    // Told in their order before the caller goes on (its updates are still held back), the lock let go
    // between a few of them.
    tellChangedLeaves(changed, voiceMode);
    return received ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_parameterChangeSend(const R7QEditorMidi::Address& address)
{
    IPrefsQuery* prefs = MAPI_prefs();
    int device = 0;
    if (!prefs || MAPI_getIndParam(r7q_sync::kEditorState, r7q_sync::kOnline, 0, false, nullptr) !=
                      r7q_sync::kOnlineValue)
        return kFailure;
    // Every byte of the request lies inside the SysEx message: a device number above 15 or an address byte
    // above 127 is refused.
    if (!r7q_sync::deviceNumber(*prefs, &device) || address.high > 0x7F || address.mid > 0x7F ||
        address.low > 0x7F)
        return kFailure;
    const unsigned char request[r7q_sync::kParameterRequestLength] = {
        0xF0,        0x43, static_cast<unsigned char>(0x30 | device), 0x7F, 0x0D, address.high, address.mid,
        address.low, 0xF7};
    return MAPI_receiveMIDI(r7q_sync::kParameterRequestLength, request);
}

// --- total recall ---------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_totalRecall(void*, bool, unsigned int, IMPClientProgressHandler* progress, int*)
{
    // Without the recall object the host would wait for a report that never comes.
    if (!m_totalRecall || !m_deviceLink)
        return kFailure;
    m_deviceLink->startTotalRecall(m_totalRecall, progress);
    return kSuccess;
}

int R7QIMemAPI::MAPI_cancelRecall()
{
    if (!m_totalRecall || !m_deviceLink)
        return kFailure;
    return m_deviceLink->cancelTotalRecall(m_totalRecall);
}

int R7QIMemAPI::MAPI_recallFeatureSet(unsigned int* a, unsigned short** name, unsigned int* b, bool* c,
                                      unsigned int* d)
{
    if (a)
        *a = 0xFFFFFFFFu;
    if (name)
        *name = CreateOLEString(QStringLiteral("According to Editor Setting"));
    if (b)
        *b = 0;
    if (c)
        *c = false;
    if (d)
        *d = 0;
    return kSuccess;
}
