#include "devicelink/IdentityRequest.h"

#include <QMutexLocker>
#include <QVariant>

#include "devicelink/TimerThread.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

const unsigned char CIdentityRequest::kIdentityRequest[6] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

CIdentityRequest::CIdentityRequest(R7QIMemAPI* api, int identityInterval, int activeSenseInterval)
    : m_api(api), m_identityWatchdog(new CTimerThread(identityInterval)),
      m_activeSenseWatchdog(new CTimerThread(activeSenseInterval))
{
    // The watchdogs fire on their own threads; the time-outs are handled on the GUI thread.
    CAppServer::connectToGuiThread(m_identityWatchdog, &CTimerThread::timeOut, this,
                                   &CIdentityRequest::timeOutErr);
    CAppServer::connectToGuiThread(m_activeSenseWatchdog, &CTimerThread::timeOut, this,
                                   &CIdentityRequest::activeSenseTimeOut);
}

CIdentityRequest::~CIdentityRequest()
{
    delete m_activeSenseWatchdog;
    delete m_identityWatchdog;
}

int CIdentityRequest::machineVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_machineVersion;
}

int CIdentityRequest::writeRequest()
{
    return m_api->MAPI_writeMIDI(kIdentityRequest, static_cast<int>(sizeof kIdentityRequest));
}

void CIdentityRequest::sendSysEx()
{
    m_activeSenseRetried = false;
    if (!m_activeSenseWatchdog->isRunning())
        m_activeSenseWatchdog->start();
    m_activeSenseWatchdog->startTimer();
    if (qobject_cast<R7QQObject*>(m_api->MAPI_qself()) != nullptr)
        m_activeSenseWatch = true;
}

void CIdentityRequest::recieveActiveSense()
{
    m_activeSenseWatch = false;
    m_activeSenseWatchdog->stopTimer();
    (void)sendIdentityRequest();
}

int CIdentityRequest::sendIdentityRequest()
{
    m_identityRetried = false;
    if (!m_identityWatchdog->isRunning())
        m_identityWatchdog->start();
    m_identityAwaited = true;
    m_identityWatchdog->startTimer();
    return writeRequest();
}

bool CIdentityRequest::isIdentityRequest(int length, const unsigned char* bytes)
{
    if (bytes == nullptr || length != 15 || bytes[1] != 0x7E || !m_identityAwaited.load())
        return false;
    m_identityAwaited = false;
    if ((bytes[8] & 0xFE) != 0x3C || bytes[9] != 0x06)
    {
        m_identityWatchdog->stopTimer();
        // The instrument's answer comes on the receive thread: its signals are raised on this object's (the
        // GUI) thread, where their receivers live.
        CAppServer::runOrPostCall(this, [this] { emit emitIncorrectHardware(); });
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_machineVersion = bytes[10];
    m_identityWatchdog->stopTimer();
    const int version = m_machineVersion;
    CAppServer::runOrPostCall(this, [this, version] { emit emitMachineVersion(version); });
    return true;
}

void CIdentityRequest::activeSenseTimeOut()
{
    if (m_activeSenseRetried)
    {
        m_activeSenseWatch = false;
        emit emitTimeOutErr(Bulk::kErrorTimeOut);
    }
    else if (m_activeSenseWatch)
    {
        sendSysEx();
        m_activeSenseRetried = true;
    }
}

void CIdentityRequest::timeOutErr()
{
    if (m_identityRetried)
    {
        m_identityAwaited = false;
        emit emitTimeOutErr(Bulk::kErrorTimeOut);
    }
    else if (m_identityAwaited)
    {
        if (!m_identityWatchdog->isRunning())
            m_identityWatchdog->start();
        m_identityAwaited = true;
        m_identityWatchdog->startTimer();
        (void)writeRequest();
        m_identityRetried = true;
    }
}

// --- the active-sense request ---

ActiveSenseRequest::ActiveSenseRequest(R7QIMemAPI* api, int intervalMs) : m_api(api), m_interval(intervalMs)
{
}

void ActiveSenseRequest::begin()
{
    std::call_once(m_begun, [this] { start(QThread::LowPriority); });
}

ActiveSenseRequest::~ActiveSenseRequest()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_condition.notify_all();
    }
    wait();
    // The thread's last touch of this object is its unlock of m_mutex as run returns; taking it once more
    // orders that before the object's end in a way the thread sanitizer sees too (QThread::wait waits inside
    // Qt's own mutex, which it does not).
    std::lock_guard ended(m_mutex);
}

void ActiveSenseRequest::restart()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_condition.notify_all();
}

void ActiveSenseRequest::run()
{
    std::unique_lock lock(m_mutex);
    // The quit flag is not reset here: a destructor that ran before the thread started must still end it.
    while (!m_quit)
    {
        m_woken = false;
        const bool interrupted = m_condition.wait_for(lock, std::chrono::milliseconds(m_interval),
                                                      [this] { return m_woken || m_quit; });
        if (interrupted || m_api == nullptr)
            continue;
        (void)m_api->MAPI_lock(true);
        if (IPrefsQuery* prefs = m_api->MAPI_prefs())
        {
            R7QEditorMidi::CParameterRequest request;
            request.initialize();
            request.setAddress(R7QEditorMidi::kActiveSenseAdrs);
            request.setDeviceNumber(prefs->getProperty(0).toInt());
            (void)m_api->MAPI_writeMIDI(request.getMessage(), request.size());
        }
        (void)m_api->MAPI_lock(false);
    }
}
