/*
 * Backs the memory API tests with a value table, a widget that records its calls, and helpers that
 * turn the GUI event loop. Binding starts in MAPI_assignServer, which resolves the proxy's
 * address, marks the proxy connected and then calls applyConnection. Values and writes share one
 * mutex, since workers and the GUI thread may both reach them. A change reported from a worker
 * goes through RecordingWidget::process, which only posts an event there; the call is recorded
 * once it arrives on the GUI thread.
 */
#include "MemApiTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "memapi/MemAPITask.h"
#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"

namespace memapi_testing
{

FakeMemAPI::FakeMemAPI() = default;

// Covers tests that never call stop(). The checks skip an object that has no API mutex or was
// already terminated, so an explicit stop() is not repeated here.
FakeMemAPI::~FakeMemAPI()
{
    if (apiMutex() && !isTerminated())
        stop();
}

void FakeMemAPI::start()
{
    m_server = CAppServer::Instance();
    initialize();
    setQself(new QObject);
}

// Closing is announced first, then the task is ended and cleared before terminate(), because the
// task was built on this object. Clearing m_server keeps a second call from releasing it twice.
void FakeMemAPI::stop()
{
    MAPI_closingDown(true);
    if (MemAPITask* running = task())
    {
        running->requestTermination();
        running->wait(10000);
        delete running;
        setTask(nullptr);
    }
    terminate();
    if (m_server)
        m_server->release();
    m_server = nullptr;
}

HRESULT FakeMemAPI::QueryInterface(CFUUIDBytes, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

// The count is fixed and Release() deletes nothing: whoever created the object owns it.
ULONG FakeMemAPI::AddRef()
{
    return 1;
}

ULONG FakeMemAPI::Release()
{
    return 1;
}

int FakeMemAPI::MAPI_getNumElements(int* error) const
{
    if (error)
        *error = kSuccess;
    return elements;
}

// The element number is ignored, so every element reports the same count.
int FakeMemAPI::MAPI_getNumParams(short, int* error) const
{
    if (error)
        *error = kSuccess;
    return params;
}

int FakeMemAPI::MAPI_getNumChannels(short, int* error) const
{
    if (error)
        *error = kSuccess;
    return channels;
}

// One default serves all addresses, as do the minimum and maximum below.
int FakeMemAPI::MAPI_getIndParamDefault(short, short, short, bool, int* error) const
{
    if (error)
        *error = kSuccess;
    return defaultValue;
}

int FakeMemAPI::MAPI_getIndParamMin(short, short, short, int* error) const
{
    if (error)
        *error = kSuccess;
    return minimum;
}

int FakeMemAPI::MAPI_getIndParamMax(short, short, short, int* error) const
{
    if (error)
        *error = kSuccess;
    return maximum;
}

// Packs three 16-bit fields into one key: 4/6/1 becomes 0x400060001. The quint16 casts keep a
// negative number such as channel -1 from sign-extending over the other fields.
quint64 FakeMemAPI::key(int element, int param, int channel)
{
    return quint64(quint16(element)) << 32 | quint64(quint16(param)) << 16 | quint16(channel);
}

int FakeMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = kSuccess;
    return value(element, param, channel);
}

// Table and log change under one lock, so they agree. The value is stored as given, without
// clamping to minimum or maximum, and no observer is triggered.
int FakeMemAPI::MAPI_setIndParam(short element, short param, short channel, int newValue, unsigned int,
                                 EPostAction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.insert(key(element, param, channel), newValue);
    m_writes.push_back(Write{element, param, channel, newValue});
    return kSuccess;
}

// Seeds a value without logging it, so writes() shows only what went through MAPI_setIndParam.
void FakeMemAPI::setValue(int element, int param, int channel, int newValue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.insert(key(element, param, channel), newValue);
}

// An address that was never set reads as 0. The mutex is not recursive, so callers must not hold
// it.
int FakeMemAPI::value(int element, int param, int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.value(key(element, param, channel), 0);
}

std::vector<Write> FakeMemAPI::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

// Frees the old entries first, so a failed parse leaves an empty address with count 0. "4/6/1"
// gives 4, 6 and 1; "8/9" gives channel -1, to be filled in when the proxy is bound. Null text
// fails like a wrong number of parts.
int FakeMemAPI::MAPI_parse(TCompleteAddress& address, const QString* text) const
{
    delete[] address.entries;
    address.entries = nullptr;
    address.count = 0;
    const QStringList parts = text ? text->split(QLatin1Char('/')) : QStringList();
    if (parts.size() < 2 || parts.size() > 3)
        return kFailure;
    // The third flag must start true, because the two-part form never sets it.
    bool ok[3] = {true, true, true};
    const int element = parts[0].toInt(&ok[0]);
    const int param = parts[1].toInt(&ok[1]);
    const int channel = parts.size() == 3 ? parts[2].toInt(&ok[2]) : -1;
    if (!ok[0] || !ok[1] || !ok[2])
        return kFailure;
    address.entries = new TSingleAddress[1];
    address.entries[0].element = static_cast<std::int16_t>(element);
    address.entries[0].param = static_cast<std::int16_t>(param);
    address.entries[0].channel = static_cast<std::int16_t>(channel);
    address.entries[0].first = 0;
    address.entries[0].span = 16;
    address.count = 1;
    return kSuccess;
}

// A named address wins over a numeric one, which needs all three numbers set. An address that does
// not resolve still returns kSuccess, so callers must ask isConnected().
int FakeMemAPI::MAPI_assignServerChannel(TMemProxy* proxy, int channel) const
{
    if (!proxy || channel < 0)
        return kFailure;
    auto* self = const_cast<FakeMemAPI*>(this);
    proxy->setMemAPI(self);
    // The old connection goes before the address it was made with is overwritten.
    if (proxy->isConnected())
        proxy->disconnectMemAPI();
    proxy->freeParsedAddress();
    const QString named = proxy->namedAddress();
    if (!named.isEmpty())
        MAPI_parse(proxy->parsedAddress(), &named);
    else if (proxy->element != -1 && proxy->param != -1 && proxy->channel != -1)
    {
        TCompleteAddress& parsed = proxy->parsedAddress();
        parsed.entries = new TSingleAddress[1];
        parsed.entries[0].element = proxy->element;
        parsed.entries[0].param = proxy->param;
        parsed.entries[0].channel = proxy->channel;
        parsed.entries[0].span = 16;
        parsed.count = 1;
    }
    if (proxy->parsedAddress().count > 0)
    {
        // The proxy itself carries the bound address. With "8/9" and server channel 3 it ends up
        // as 8, 9, 3.
        static_cast<TSingleAddress&>(*proxy) = proxy->parsedAddress().entries[0];
        if (proxy->channel == -1)
            proxy->channel = static_cast<std::int16_t>(channel);
        proxy->setConnected(true);
    }
    // Runs for unresolved proxies too, so that they can hide, and after setConnected() so that it
    // sees the new state.
    proxy->applyConnection(channel);
    return kSuccess;
}

int FakeMemAPI::MAPI_assignServer(QObject* object, int channel) const
{
    if (auto* proxy = dynamic_cast<TMemProxy*>(object))
        return MAPI_assignServerChannel(proxy, channel);
    return kSuccess;
}

int FakeMemAPI::MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* newHandler) const
{
    handler = newHandler;
    ++handlerChanges;
    return kSuccess;
}

// Creates the task on first request, under the API lock so that two callers cannot both make one.
// Without a task and with taskAvailable false it returns null and kFailure. stop() deletes the
// task.
MemAPITask* FakeMemAPI::MAPI_memApiTaskObject(int* error) const
{
    MAPI_lock(true);
    if (!task() && taskAvailable)
    {
        auto* made = new MemAPITask(const_cast<FakeMemAPI*>(this));
        setTask(made);
        made->start();
    }
    MemAPITask* result = task();
    MAPI_lock(false);
    if (error)
        *error = result ? kSuccess : kFailure;
    return result;
}

int FakeMemAPI::MAPI_writeMIDI(const void*, int) const
{
    ++midiWrites;
    return writeResult;
}

int FakeMemAPI::MAPI_getIndParamDirectMemAPI(int& result, short element, short param, short channel) const
{
    result = value(element, param, channel);
    return kSuccess;
}

int FakeMemAPI::MAPI_getElementDirty(short, unsigned int)
{
    return kFailure;
}

bool FakeMemAPI::MAPI_identicalElements(short, short, short, int* error) const
{
    if (error)
        *error = kSuccess;
    return identical;
}

int FakeMemAPI::MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                          bool& enabled)
{
    if (!editStateKnown)
        return StdIMemAPI::MAPI_getIndParamEditState(element, param, channel, visible, enabled);
    visible = editVisible;
    enabled = editEnabled;
    return kSuccess;
}

int FakeMemAPI::MAPI_serviceFrequentTasks()
{
    ++frequentTasks;
    return kSuccess;
}

// RecordingWidget ------------------------------------------------------------------------------------------

RecordingWidget::RecordingWidget(QWidget* parent) : QWidget(parent) {}

RecordingWidget::~RecordingWidget() = default;

// The silence counter is raised only around the registration and ends where it began.
int RecordingWidget::connectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        ++silenceCounter();
        m_memAPI->MAPI_registerObserver(this, observerId(), nullptr);
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

int RecordingWidget::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra)
{
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(ProcessCall{rawData, operation, extra, true});
    }
    // Called after the lock is released, so the callback may use calls() or callCount() without
    // deadlock.
    if (onProcess)
        onProcess();
    return IMemAPI::kSuccess;
}

std::vector<ProcessCall> RecordingWidget::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

int RecordingWidget::callCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_calls.size());
}

// Tests the condition before the time, so one that already holds succeeds at once.
bool processEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Several passes let events posted by other handlers run too. It waits for nothing, which suits
// checks that no further call arrives.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace memapi_testing
