// The editor QObject: construction with its watchdogs and document types, initialisation on the GUI thread,
// the watchdog slots, the bulk and note notifications and the other slots.
#include "r7q/R7QQObject.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <utility>

#include "memapi/EditorAddresses.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/Helpers.h"

namespace r7qq_object
{

// Named parameters of the editor state and the edit flags.

// The bulk error a stalled transfer raises.
constexpr int kBulkTimeOutError = 1;

// Through the application server, whose lock keeps the dispatcher from going while the post reaches it.
bool post(QObject* target, TMarshallEvent::IntCall call, int value)
{
    return CAppServer::postMarshallEvent(new TMarshallEvent(target, call, value));
}

} // namespace r7qq_object
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
using r7qq_object::kBulkTimeOutError;
using r7qq_object::post;

const char* const R7QQObject::kTarnlowEditorFileExtension = ".T5E";
const char* const R7QQObject::kWendleMpeFileExtension = ".D7E";
const char* const R7QQObject::kTarnlowAllFileExtension = ".T5A";

R7QQObject::R7QQObject(R7QIMemAPI* api)
    : ModelServiceQObject(api), m_api(api), m_deviceLink(&R7QDeviceLinkFactory::current())
{
    DSL_registerExtension(QString::fromLatin1(kTarnlowEditorFileExtension),
                          QStringLiteral("Tarnlow A / Tarnlow B Editor Files"));
    DSL_registerExtension(QString::fromLatin1(kWendleMpeFileExtension),
                          QStringLiteral("Wendle Multi Part Editor Files"));
    DSL_registerExtension(QString::fromLatin1(kTarnlowAllFileExtension),
                          QStringLiteral("Tarnlow A / Tarnlow B All Files"));

    m_heartBeatWatchdog = m_deviceLink->createWatchdog(kHeartBeatInterval);
    if (m_heartBeatWatchdog)
    {
        // The device link's watchdog fires on its own thread; the time-out is handled on the GUI thread,
        // unless a heartbeat came in between (heartBeatWatchdogFired).
        connect(m_heartBeatWatchdog, SIGNAL(timeOut()), this, SLOT(heartBeatWatchdogFired()),
                Qt::DirectConnection);
        m_heartBeatWatchdog->start(QThread::InheritPriority);
        m_deviceLink->arm(m_heartBeatWatchdog);
    }
    m_bulkWatchdog = m_deviceLink->createWatchdog(kBulkInterval);
    if (m_bulkWatchdog)
    {
        connect(m_bulkWatchdog, SIGNAL(timeOut()), this, SLOT(bulkTimeOut()), Qt::DirectConnection);
        m_bulkWatchdog->start(QThread::InheritPriority);
    }
}

R7QQObject::~R7QQObject()
{
    delete m_heartBeatWatchdog;
    m_heartBeatWatchdog = nullptr;
    delete m_bulkWatchdog;
    m_bulkWatchdog = nullptr;
    stopActiveSense();
    if (m_undoTimer)
    {
        m_undoTimer->disconnect();
        m_undoTimer->stop();
        delete m_undoTimer;
        m_undoTimer = nullptr;
    }
}

ActiveSenseRequest* R7QQObject::activeSenseRequest() const
{
    std::lock_guard lock(m_activeSenseMutex);
    return m_activeSense;
}

void R7QQObject::startActiveSense()
{
    std::lock_guard lock(m_activeSenseMutex);
    m_activeSenseWanted = !m_activeSenseEnded;
    if (m_activeSense && m_activeSenseWanted && !m_activeSenseStarted)
    {
        m_activeSenseStarted = true;
        m_deviceLink->start(m_activeSense);
    }
}

void R7QQObject::stopActiveSense()
{
    ActiveSenseRequest* request = nullptr;
    {
        std::lock_guard lock(m_activeSenseMutex);
        request = std::exchange(m_activeSense, nullptr);
        m_activeSenseWanted = false;
        m_activeSenseEnded = true;
    }
    // Outside the lock: the end waits for the thread, which may be waiting for the memory API's mutex.
    m_deviceLink->dispose(request);
}

void R7QQObject::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kEditorState/kMode"), -1,
                            SLOT(changingMode(int)));
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kEditFlag/kAll"), -1, SLOT(editFlagChanged(int)));
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kEditFlag/kVST"), -1,
                            SLOT(showDocumentModified()));
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), -1,
                            SLOT(partChanged(int)));
    (void)m_api->MAPI_assignServer(this, -1, -1, -1);

    m_undoTimer = new QTimer;
    connect(m_undoTimer, &QTimer::timeout, this, &R7QQObject::newUndoAction);

    {
        // Made idle; its thread starts once the memory API is built whole (startActiveSense), which may
        // already have been asked for when this runs as a posted call.
        std::lock_guard lock(m_activeSenseMutex);
        if (!m_activeSenseEnded)
        {
            m_activeSense = m_deviceLink->createActiveSenseRequest(*m_api);
            if (m_activeSense && m_activeSenseWanted)
            {
                m_activeSenseStarted = true;
                m_deviceLink->start(m_activeSense);
            }
        }
    }

    m_heartBeatTimedOut = false;
    if (m_heartBeatWatchdog)
        m_deviceLink->arm(m_heartBeatWatchdog);
}

void R7QQObject::emitPerformedUndoRedo(bool redo, QList<IMemAPI::TSingleBaseAddress> addresses)
{
    addresses.detach();
    emit performedUndoRedo(redo, addresses);
}

// --- watchdogs and the undo timer -----------------------------------------------------------------------

void R7QQObject::startHeartBeatTimer()
{
    ++m_heartBeatsSeen;
    m_heartBeatTimedOut = false;
    if (m_heartBeatWatchdog)
        m_deviceLink->arm(m_heartBeatWatchdog);
}

void R7QQObject::stopHeartBeatTimer()
{
    if (m_heartBeatWatchdog)
        m_deviceLink->disarm(m_heartBeatWatchdog);
}

void R7QQObject::startBulkTimer()
{
    if (m_bulkWatchdog)
        m_deviceLink->arm(m_bulkWatchdog);
}

void R7QQObject::stopBulkTimer()
{
    if (m_bulkWatchdog)
        m_deviceLink->disarm(m_bulkWatchdog);
}

void R7QQObject::startUndoTimer()
{
    if (!m_undoTimer)
        return;
    m_undoTimer->stop();
    m_undoTimer->start(QApplication::cursorFlashTime() / 2 + 1);
}

// On the watchdog's thread: the time-out goes to the GUI thread with the count of heartbeats seen when it
// fired, so that a time-out a heartbeat overtook on its way is dropped there instead of counting as a silent
// period.
void R7QQObject::heartBeatWatchdogFired()
{
    const unsigned seen = m_heartBeatsSeen.load();
    CAppServer::postCall(this,
                         [this, seen]
                         {
                             if (seen == m_heartBeatsSeen.load())
                                 heartBeatTimeOut();
                         });
}

void R7QQObject::heartBeatTimeOut()
{
    if (!m_heartBeatTimedOut)
    {
        if (m_heartBeatWatchdog)
            m_deviceLink->arm(m_heartBeatWatchdog);
        m_heartBeatTimedOut = true;
        return;
    }
    if (m_api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) != 0)
    {
        (void)m_api->MAPI_changeOffline();
        (void)m_api->MAPI_setIndParam(kEditorState, kOnline, 0, 0, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
        emit selfJob(false);
    }
}

void R7QQObject::bulkTimeOut()
{
    emitBulkError(static_cast<Bulk::Error>(kBulkTimeOutError));
}

void R7QQObject::newUndoAction()
{
    if (!m_undoTimer)
        return;
    m_api->newUndoAction();
}

bool R7QQObject::eventFilter(QObject* watched, QEvent* event)
{
    return m_api->eventFilter(watched, event);
}

// --- bulk and note notifications ------------------------------------------------------------------------

void R7QQObject::emitBulkProgress(int percent)
{
    if (m_api->MAPI_closingDown(false) == IMemAPI::kSuccess)
        return;
    if (m_lastBulkPercent.exchange(percent) == percent)
        return;
    // A transfer's steps come on the receive thread: the signal is raised on the GUI thread, where its
    // receivers live, through the application server's queue, in order with the transfer's end, which goes
    // the same way.
    CAppServer::runOrPostCall(this, [this, percent] { emit bulkProgress(percent); });
    if (percent >= 100)
        emitBulkEnd(true);
}

void R7QQObject::emitBulkEnd(bool complete)
{
    if (m_api->MAPI_closingDown(false) == IMemAPI::kSuccess)
        return;
    if (CSynchronousBulkSender* sender = m_api->synchronousBulkSender())
        m_deviceLink->bulkEnded(sender, complete);
    if (!NS_Utilities::mainThreadRunning())
    {
        (void)post(this, &R7QQObject::emitBulkEnd_bridge, complete ? 1 : 0);
        return;
    }
    if (const int error = m_pendingBulkError.load(); error != 0)
        emitBulkError(static_cast<Bulk::Error>(error));
    else
        emit bulkEnd(complete);
    if (m_api->m_resetSyncAtBulkEnd.exchange(false))
        (void)m_api->MAPI_resetSyncReadyFlag();
}

void R7QQObject::emitBulkError(Bulk::Error error)
{
    if (m_api->MAPI_closingDown(false) == IMemAPI::kSuccess)
        return;
    if (!NS_Utilities::mainThreadRunning())
    {
        m_pendingBulkError = static_cast<int>(error);
        (void)post(this, &R7QQObject::emitBulkError_bridge, static_cast<int>(error));
        return;
    }
    m_pendingBulkError = 0;
    (void)m_api->MAPI_abortBulk();
    emit bulkError(error);
    emitBulkEnd(false);
}

void R7QQObject::emitBulkTypeChange(Bulk::BulkType type)
{
    if (!NS_Utilities::mainThreadRunning())
    {
        (void)post(this, &R7QQObject::emitBulkTypeChange_bridge, static_cast<int>(type));
        return;
    }
    emit bulkTypeChange(type);
}

void R7QQObject::emitBulkEnd_bridge(QObject* object, int complete)
{
    if (auto* editor = qobject_cast<R7QQObject*>(object))
        editor->emitBulkEnd(complete != 0);
}

void R7QQObject::emitBulkError_bridge(QObject* object, int)
{
    auto* editor = qobject_cast<R7QQObject*>(object);
    if (editor && editor->m_pendingBulkError.load() != 0)
        editor->emitBulkError(static_cast<Bulk::Error>(editor->m_pendingBulkError.load()));
}

void R7QQObject::emitBulkTypeChange_bridge(QObject* object, int type)
{
    if (auto* editor = qobject_cast<R7QQObject*>(object))
        editor->emitBulkTypeChange(static_cast<Bulk::BulkType>(type));
}

bool R7QQObject::isBulkTransmitting() const
{
    return !m_api->m_syncReady.load();
}

void R7QQObject::emitNoteOn(int channel, int key, int velocity)
{
    m_api->receiveNoteOn(channel, key, velocity);
    emit noteOn(channel, key, velocity);
}

void R7QQObject::emitNoteOff(int channel, int key, int velocity)
{
    m_api->receiveNoteOff(channel, key, velocity);
    emit noteOff(channel, key, velocity);
}

// --- other slots ----------------------------------------------------------------------------------------

void R7QQObject::changingMode(int mode)
{
    if (m_api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) != kOnlineValue)
    {
        (void)m_api->changeMode(static_cast<Mode::Mode>(mode));
        return;
    }
    (void)m_api->MAPI_changeOffline();
    (void)m_api->changeMode(static_cast<Mode::Mode>(mode));
    const int sent = m_api->MAPI_sendModeChange();
    (void)m_api->MAPI_setIndParam(kEditorState, kOnline, 0, 1, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    if (sent < 0)
        return;
    (void)m_api->MAPI_preventOpenSyncDialog(false);
    (void)m_api->MAPI_openSyncDialog(false, false, false);
}

void R7QQObject::editFlagChanged(int flag)
{
    dirty = flag != 0;
    showDocumentModified();
}

void R7QQObject::callOffPreventOpenSyncDialog()
{
    (void)m_api->MAPI_preventOpenSyncDialog(false);
}

void R7QQObject::partChanged(int part)
{
    m_api->MAPI_editorPartSyncMidiCh(static_cast<unsigned int>(part));
}

void R7QQObject::portRescan()
{
    m_api->MAPI_doPortRescan();
}
