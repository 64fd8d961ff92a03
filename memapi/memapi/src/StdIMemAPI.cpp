/*
 * Gives the memory API its base behaviour: it keeps the shared services, editor associations,
 * observers, the API mutex and the blink timer, and answers many other calls with a fixed code.
 * initialize() sets up the state and makes the mutex, and terminate() removes the companion object
 * and the timer and then retires the mutex. Proxies hear of changes through one observer per id,
 * which is created at the first registration and kept until the destructor. Many yes-or-no
 * questions are answered with kSuccess for yes and kFailure for no.
 */
#include "memapi/StdIMemAPI.h"

#include <QMdiArea>
#include <QMetaObject>
#include <QTimer>

#include "memapi/ApiLock.h"
#include "memapi/HostInterfaces.h"
#include "memapi/MemProxy.h"

StdIMemAPI::StdIMemAPI()
{
    m_observers.reserve(17);
}

StdIMemAPI::~StdIMemAPI()
{
    // While this flag is set the map owns its observers, including those a caller handed to
    // MAPI_registerObserver.
    if (m_ownsObservers)
        qDeleteAll(m_observers);
    m_observers.clear();
}

int StdIMemAPI::initialize()
{
    // Each start makes a new mutex, since terminate() retires the old one for good. No thread may
    // still hold the old one at this point.
    m_apiMutex = std::make_unique<MemAPI::ApiMutex>();
    m_preferenceValue = 0;
    {
        std::lock_guard<std::mutex> lock(m_closingMutex);
        m_closing = false;
    }
    m_ignoreIntermediateChanges = false;
    m_qself = nullptr;
    m_blinkTimer = nullptr;
    m_task = nullptr;
    m_midiProxy = nullptr;
    m_prefs = nullptr;
    m_cs = nullptr;
    m_online = 1;
    m_blinkState = false;
    m_suspendCount = 0;
    m_workspace.clear();
    m_ownsObservers = true;
    return kSuccess;
}

int StdIMemAPI::terminate()
{
    // The companion goes while the mutex still guards what its end touches. The mutex itself stays with the
    // object, retired: a thread that comes in after the termination is reported and still locks, instead of
    // running unguarded.
    if (m_qself)
    {
        QObject* companion = m_qself;
        // Cleared before the delete, so that code run by the companion's destructor gets null from
        // MAPI_qself() and not a half-destroyed object.
        m_qself = nullptr;
        // The blink timer is its child and goes with it.
        if (m_blinkTimer && m_blinkTimer->parent() == companion)
            m_blinkTimer = nullptr;
        delete companion;
    }
    // Reached with a timer only if the companion was not its parent, as when it was made while
    // there was no companion; otherwise this deletes null, which does nothing.
    delete m_blinkTimer;
    m_blinkTimer = nullptr;
    if (m_apiMutex)
        m_apiMutex->retire();
    return kSuccess;
}

int StdIMemAPI::MAPI_stringList(int, QStringList*) const
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_translateErrorCode(int code, QString* text)
{
    if (!text)
        return kFailure;
    // The code as the 32-bit value it is: a failure code shows as its eight digits, not widened with its
    // sign.
    *text = QStringLiteral("error code:0x%1").arg(static_cast<quint32>(code), 0, 16);
    return kSuccess;
}

int StdIMemAPI::MAPI_forceRecursiveUpdate(QWidget*)
{
    return kNotImplemented;
}

namespace std_i_mem_api
{

QString associationKey(short a, short b, short c, int d)
{
    // The separators keep different addresses apart: 1, 23 and 12, 3 would otherwise run together
    // into the same digits.
    return QStringLiteral("%1;%2;%3;%4").arg(a).arg(b).arg(c).arg(d);
}

} // namespace std_i_mem_api
using std_i_mem_api::associationKey;

int StdIMemAPI::MAPI_associateEditor(short a, short b, short c, int d, const QUuid& editor, int value)
{
    const QString key = associationKey(a, b, c, d);
    MAPI_lock(true);
    // Associating the same four numbers again replaces the earlier editor and value.
    m_associations.insert(key, TEditorAssociation{editor, value});
    MAPI_lock(false);
    return kSuccess;
}

// An unknown key is no failure: the call still returns kSuccess and gives a null id and 0, so the
// caller must look at the id to tell whether an editor was found.
int StdIMemAPI::MAPI_getAssociatedEditor(short a, short b, short c, int d, QUuid& editor, int& value)
{
    const QString key = associationKey(a, b, c, d);
    MAPI_lock(true);
    const auto found = m_associations.constFind(key);
    if (found != m_associations.constEnd())
    {
        editor = found->editor;
        value = found->value;
    }
    else
    {
        editor = QUuid();
        value = 0;
    }
    MAPI_lock(false);
    return kSuccess;
}

int StdIMemAPI::MAPI_registerWindowControl(const char*, const QUuid&, int)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_sendWindowControl(const char*, unsigned short)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_performUndoRedo(bool)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_save4undo(TMemProxy*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_pushUndoObject(QBuffer*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_flushUndoBuffers()
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_totalRecall(void*, bool, unsigned int, IMPClientProgressHandler*, int*)
{
    return kFailure;
}

int StdIMemAPI::MAPI_recallFeatureSet(unsigned int*, unsigned short**, unsigned int*, bool*, unsigned int*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_cancelRecall()
{
    return kSuccess;
}

int StdIMemAPI::MAPI_ignoreIntermediateChanges() const
{
    return m_ignoreIntermediateChanges ? kSuccess : kFailure;
}

int StdIMemAPI::MAPI_setIgnoreIntermediateChanges(bool ignore) const
{
    m_ignoreIntermediateChanges = ignore;
    return kSuccess;
}

// With true it raises the flag, with false it only asks. The flag is never lowered here; only
// initialize() does that. It has a mutex of its own, so asking does not involve the API mutex.
int StdIMemAPI::MAPI_closingDown(bool set) const
{
    std::lock_guard<std::mutex> lock(m_closingMutex);
    if (set)
    {
        m_closing = true;
        return kSuccess;
    }
    return m_closing ? kSuccess : kFailure;
}

QObject* StdIMemAPI::MAPI_qself() const
{
    return m_qself;
}

unsigned int StdIMemAPI::MAPI_online() const
{
    return m_online;
}

int StdIMemAPI::MAPI_setOnline(unsigned int online)
{
    m_online = online;
    return kSuccess;
}

// Makes sure that an observer exists for the id and connects the proxy to it. A null proxy, or one
// that is no QObject, still leaves the observer in place for MAPI_findObserver.
int StdIMemAPI::MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int id, TObserverProxy* given)
{
    MemAPI::ApiLock lock(m_apiMutex.get());
    // Once the API is closing, the registration is dropped but reported as a success.
    if (MAPI_closingDown(false) == kSuccess)
        return kSuccess;
    // MAPI_findObserver takes the API mutex again while this call holds it, so the mutex must
    // allow its holder to lock it more than once.
    TObserverProxy* observer = MAPI_findObserver(id, nullptr);
    if (!observer)
    {
        // The given observer is used only if the id has none yet, and then it belongs to the map.
        // Otherwise the existing one stays and the given one remains with the caller.
        observer = given ? given : new TObserverProxy;
        m_observers.insert(id, observer);
    }
    if (QObject* receiver = proxy ? dynamic_cast<QObject*>(proxy) : nullptr)
        // Unique: a proxy registered twice under one id still hears each change once.
        QObject::connect(observer, kObserverTriggerSignal, receiver, kProxyProcessSlot,
                         static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection));
    return kSuccess;
}

// Only the connection is cut. The observer stays in the map even when nobody listens any more,
// ready for the next registration under that id.
int StdIMemAPI::MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int id)
{
    MemAPI::ApiLock lock(m_apiMutex.get());
    TObserverProxy* observer = MAPI_findObserver(id, nullptr);
    if (observer && proxy)
        if (QObject* receiver = dynamic_cast<QObject*>(proxy))
            QObject::disconnect(observer, kObserverTriggerSignal, receiver, kProxyProcessSlot);
    return kSuccess;
}

// The error code is kSuccess even if there is no observer; only the null result tells.
TObserverProxy* StdIMemAPI::MAPI_findObserver(unsigned int id, int* error) const
{
    if (error)
        *error = kSuccess;
    MAPI_lock(true);
    TObserverProxy* observer = m_observers.value(id, nullptr);
    MAPI_lock(false);
    return observer;
}

// True takes the mutex and false gives it back. Each successful take needs one release from the
// same thread. Without a mutex, or after its retirement, nothing is locked and kFailure is
// returned.
int StdIMemAPI::MAPI_lock(bool lock) const
{
    MemAPI::ApiMutex* mutex = m_apiMutex.get();
    if (!mutex || mutex->retired())
        return kFailure;
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
    return kSuccess;
}

int StdIMemAPI::MAPI_tryLock() const
{
    MemAPI::ApiMutex* mutex = m_apiMutex.get();
    return mutex && !mutex->retired() && mutex->tryLock() ? kSuccess : kFailure;
}

// Unlike MAPI_tryLock, this tells a mutex that stayed taken (kLockTimedOut) from one that cannot
// be used (kFailure). After kSuccess the caller must release it with MAPI_lock(false).
int StdIMemAPI::lockWithin(int milliseconds) const
{
    MemAPI::ApiMutex* mutex = m_apiMutex.get();
    if (!mutex || mutex->retired())
        return kFailure;
    return mutex->tryLock(milliseconds) ? kSuccess : kLockTimedOut;
}

int StdIMemAPI::MAPI_suspendNotifications(bool suspend) const
{
    MemAPI::ApiLock lock(m_apiMutex.get());
    // Suspensions nest and must be paired: after true, true, false the count is 1 and
    // notifications are still held back; a second false lets them through.
    m_suspendCount += suspend ? 1 : -1;
    return kSuccess;
}

int StdIMemAPI::MAPI_suspended() const
{
    MemAPI::ApiLock lock(m_apiMutex.get());
    return m_suspendCount >= 1 ? kSuccess : kFailure;
}

int StdIMemAPI::MAPI_blocked() const
{
    return MAPI_suspended();
}

// Only index 0 is accepted, in line with MAPI_proxiesNeeded() and MAPI_ioProxy(). The pointers are
// kept but not deleted here, so the objects must outlive their use through this one.
int StdIMemAPI::MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index, IClientServices* cs)
{
    if (index != 0)
        return kBadIndex;
    m_midiProxy = proxy;
    m_prefs = prefs;
    m_cs = cs;
    m_preferenceValue = 0;
    if (prefs)
    {
        // Only the low byte counts, and only 0 to 7 is accepted. A property of 263 is cut to 7 and
        // kept, while 8 or 300 (cut to 44) gives 0.
        const quint8 value = static_cast<quint8>(prefs->getProperty(0).toInt() & 0xFF);
        m_preferenceValue = value < 8 ? value : 0;
    }
    return kSuccess;
}

int StdIMemAPI::MAPI_setWorkspace(QMdiArea* workspace)
{
    if (m_workspace != workspace)
        m_workspace = workspace;
    return kSuccess;
}

QMdiArea* StdIMemAPI::MAPI_workspace(int* error) const
{
    QMdiArea* workspace = m_workspace.data();
    if (error)
        *error = workspace ? kSuccess : kFailure;
    return workspace;
}

TMIDIProxyInOut* StdIMemAPI::MAPI_ioProxy(int index) const
{
    return index == 0 ? m_midiProxy : nullptr;
}

int StdIMemAPI::MAPI_proxiesNeeded() const
{
    return 1;
}

IClientServices* StdIMemAPI::MAPI_cs() const
{
    return m_cs;
}

IPrefsQuery* StdIMemAPI::MAPI_prefs() const
{
    return m_prefs;
}

// The timer is made at the first request and shared by all later callers. Since a QTimer runs in
// the thread that makes it, the first call should come from a thread with an event loop, the
// companion's if there is one.
QTimer* StdIMemAPI::MAPI_blinkingTimer(bool* state, int* error) const
{
    if (error)
        *error = kSuccess;
    if (!m_blinkTimer)
    {
        m_blinkTimer = new QTimer(m_qself);
        m_blinkTimer->setInterval(512);
        m_blinkTimer->setSingleShot(false);
        m_blinkTimer->start();
        // A companion that offers the slot toggles the blink state; the others leave it false.
        if (m_qself && m_qself->metaObject()->indexOfSlot("toggleBlinkOnOffState()") >= 0)
            QObject::connect(m_blinkTimer, SIGNAL(timeout()), m_qself, SLOT(toggleBlinkOnOffState()));
    }
    if (state)
        *state = m_blinkState;
    return m_blinkTimer;
}

// Connects a signal of the companion to a receiver's slot, or cuts that connection. The strings
// must be in the form that SIGNAL() and SLOT() produce. Cutting a connection that does not exist
// gives kFailure.
int StdIMemAPI::MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) const
{
    MemAPI::ApiLock lock(m_apiMutex.get());
    if (!m_qself || !receiver || !signal || !slot)
        return kFailure;
    const bool done = connect ? static_cast<bool>(QObject::connect(m_qself, signal, receiver, slot))
                              : QObject::disconnect(m_qself, signal, receiver, slot);
    return done ? kSuccess : kFailure;
}

// The reverse direction of MAPI_signalSlot: here the companion receives, and the other object
// sends.
int StdIMemAPI::MAPI_slotSignal(const char* slot, QObject* sender, const char* signal, bool connect) const
{
    MemAPI::ApiLock lock(m_apiMutex.get());
    if (!m_qself || !sender || !signal || !slot)
        return kFailure;
    const bool done = connect ? static_cast<bool>(QObject::connect(sender, signal, m_qself, slot))
                              : QObject::disconnect(sender, signal, m_qself, slot);
    return done ? kSuccess : kFailure;
}

int StdIMemAPI::MAPI_serviceFrequentTasks()
{
    return kSuccess;
}

int StdIMemAPI::MAPI_MPNotify(const tagMPMSG&)
{
    return 1;
}

int StdIMemAPI::MAPI_saveViaStream(QDataStream&)
{
    return kFailure;
}

int StdIMemAPI::MAPI_loadViaStream(QDataStream&)
{
    return kFailure;
}

int StdIMemAPI::MAPI_getIndParamEditState(short, short, short, bool& visible, bool& enabled)
{
    // The outputs are set even though the call reports kFailure, so a caller that ignores the code
    // treats the parameter as visible and enabled.
    visible = true;
    enabled = true;
    return kFailure;
}

int StdIMemAPI::MAPI_saveIStream(IStream*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_loadIStream(IStream*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_readMIDIFromPort(int, const void* data, int length, bool addF0, bool channelMessage)
{
    // The port is dropped: data from every port goes the same way through MAPI_readMIDI.
    return MAPI_readMIDI(data, length, addF0, channelMessage);
}

int StdIMemAPI::MAPI_setPortsFromPreferences()
{
    return kSuccess;
}

int StdIMemAPI::MAPI_getQM719FromInpatch(short, short, short, bool*, TSingleBaseAddress*, int* error)
{
    // The returned 0 could pass for a real value, so the error code is what shows that nothing was
    // read.
    if (error)
        *error = kNotImplemented;
    return 0;
}

int StdIMemAPI::MAPI_setQM719FromInpatch(short, short, short, int)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_reqMeterData(bool, TMemProxyBasic*, short, short, short) const
{
    return kNotImplemented;
}

const void* StdIMemAPI::MAPI_meterTable(int, int&, int* error) const
{
    if (error)
        *error = kNotImplemented;
    return nullptr;
}

int StdIMemAPI::MAPI_reqTimeCodeCounter(bool, TMemProxyBasic*) const
{
    return kNotImplemented;
}

QObject* StdIMemAPI::MAPI_fsNotifier(int* error) const
{
    if (error)
        *error = kNotImplemented;
    return nullptr;
}

int StdIMemAPI::MAPI_showInformation(TMemProxy*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_hideInformation(TMemProxy*)
{
    return kNotImplemented;
}

int StdIMemAPI::MAPI_guideMode() const
{
    return 0;
}

int StdIMemAPI::MAPI_knobMode() const
{
    return 0;
}

int StdIMemAPI::MAPI_sliderMode() const
{
    return 1;
}
