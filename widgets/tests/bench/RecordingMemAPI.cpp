/*
 * Stands in for the parameter memory with a table of parameters and a map of current values, and
 * records what bound widgets do to it. MAPI_assignServer walks a widget tree, parses each widget's
 * address, installs the input filter and connects the widget. From then on the filter sees the
 * input first, compares copy records before and after, and stores undo steps, while writes arrive
 * through MAPI_setIndParam. Values, observers and most records are shared under one mutex, which
 * is let go before widgets or observers are called, since they may come back for a value.
 */
#include "RecordingMemAPI.h"

#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <thread>

#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"

namespace widget_bench
{

// The input filter the memory API installs on every bound widget (its companion object): a press keeps the
// widget's copy record as the state before, a button-held move or the release delivers the event and pushes
// one undo step when the record changed; keys and the wheel do the same per widget and restart the undo
// timer. A left press with Control resets the parameter (with Shift to its alternative default) when the
// widget's numDefaultKind is above 0. Widgets whose disabledUI is set are left alone.
class InputFilter : public QObject
{
public:
    explicit InputFilter(RecordingMemAPI& api) : m_api(api) {}

    // Returning true stops Qt from delivering the event, which is right where deliverAndCompare
    // has already handed it over; returning false lets it take its usual way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* proxy = dynamic_cast<TMemProxy*>(watched);
        if (!proxy || proxy->disabledUI())
            return false;
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
            return press(*proxy, watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                return false;
            deliverAndCompare(*proxy, watched, event);
            return true;
        case QEvent::MouseButtonRelease:
            deliverAndCompare(*proxy, watched, event);
            endGesture(watched);
            return true;
        case QEvent::KeyPress:
        case QEvent::Wheel:
            if (!proxy->isUndoEnable())
                return false;
            // The state before is taken once per run of keys on a widget. If the first of three
            // keys changes the record, it pushes the step and clears the state, and the next two
            // push nothing until another widget gets a key or the undo timer expires.
            if (watched != m_lastKeyWidget)
            {
                m_lastKeyWidget = watched;
                m_before = RecordingMemAPI::copyRecords(*proxy);
                m_beforeOwner = watched;
            }
            deliverAndCompare(*proxy, watched, event);
            ++m_api.m_undoTimerRestarts;
            return true;
        default:
            return false;
        }
    }

    void forgetKeyWidget() { m_lastKeyWidget = nullptr; }

private:
    bool press(TMemProxy& proxy, QObject* watched, QMouseEvent* mouse)
    {
        {
            // The lock ends with this block. A reset below that writes through MAPI_setIndParam
            // would take the mutex again, and a std::mutex must not be locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_api.m_mutex);
            m_api.m_gestures.push_back(Gesture{watched, 0, false});
        }
        m_before.clear();
        m_beforeOwner = nullptr;
        // With undo disabled the state before stays null, which later makes deliverAndCompare skip
        // the comparison. The gesture is recorded either way.
        if (proxy.isUndoEnable())
        {
            m_before = RecordingMemAPI::copyRecords(proxy);
            m_beforeOwner = watched;
        }
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier) &&
            proxy.numDefaultKind() > 0)
        {
            if (mouse->modifiers() & Qt::ShiftModifier)
                proxy.reset2AltDefaults(0);
            else
                proxy.reset2defaults(0);
            // The widget never sees this press. The state before was taken ahead of the reset, so
            // the following move or release finds the change and pushes the undo step.
            return true;
        }
        return false;
    }

    void deliverAndCompare(TMemProxy& proxy, QObject* watched, QEvent* event)
    {
        // A direct call to event() does not pass through event filters, so the filter is not
        // entered again for the same event.
        watched->event(event);
        if (event->type() == QEvent::MouseMove)
        {
            std::lock_guard<std::mutex> lock(m_api.m_mutex);
            if (!m_api.m_gestures.empty() && m_api.m_gestures.back().widget == watched)
                ++m_api.m_gestures.back().moves;
        }
        // No comparison without a state before that belongs to this very widget: undo may be
        // disabled, or the step for this gesture already pushed.
        if (m_beforeOwner != watched || m_before.isNull())
            return;
        if (RecordingMemAPI::copyRecords(proxy) != m_before)
        {
            // The old state is what undo needs, not the new one. Clearing it afterwards limits a
            // press to one step however many moves follow.
            m_api.pushUndo(m_before);
            m_before.clear();
            m_beforeOwner = nullptr;
        }
    }

    void endGesture(QObject* watched)
    {
        std::lock_guard<std::mutex> lock(m_api.m_mutex);
        if (!m_api.m_gestures.empty() && m_api.m_gestures.back().widget == watched)
            m_api.m_gestures.back().released = true;
    }

    RecordingMemAPI& m_api;
    QByteArray m_before;
    QObject* m_beforeOwner = nullptr;
    QObject* m_lastKeyWidget = nullptr;
};

// The filter is stored as the companion object, from where MAPI_assignServerChannel installs it on
// widgets and expireUndoTimer finds it again.
RecordingMemAPI::RecordingMemAPI()
{
    m_server = CAppServer::Instance();
    initialize();
    setQself(new InputFilter(*this));
}

// The base class is shut down while the application server is still held; the reference taken in
// the constructor is given back last.
RecordingMemAPI::~RecordingMemAPI()
{
    MAPI_closingDown(true);
    terminate();
    if (m_server)
        m_server->release();
}

HRESULT RecordingMemAPI::QueryInterface(CFUUIDBytes, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

// The count is constant, so references do not control the lifetime; whoever created the object
// must keep it alive while it is in use.
ULONG RecordingMemAPI::AddRef()
{
    return 1;
}

ULONG RecordingMemAPI::Release()
{
    return 1;
}

// Packs three 16 bit fields, so that element 1, param 2, channel 3 becomes 0x0000000100020003. The
// casts keep a negative number inside its own field.
quint64 RecordingMemAPI::key(int element, int param, int channel)
{
    return quint64(quint16(element)) << 32 | quint64(quint16(param)) << 16 | quint16(channel);
}

// The table is changed and read without the mutex, so parameters should be added before another
// thread uses the API.
void RecordingMemAPI::addParameter(const QString& name, const Parameter& parameter)
{
    m_table.insert(name, parameter);
}

// Searches the whole table, as it is keyed by name and not by number. The result points into the
// table and should not be kept across addParameter.
const Parameter* RecordingMemAPI::find(int element, int param) const
{
    for (auto it = m_table.constBegin(); it != m_table.constEnd(); ++it)
        if (it->element == element && it->param == param)
            return &it.value();
    return nullptr;
}

// Plants a value as it is: no clamping, no entry in the writes and no notification, unlike
// MAPI_setIndParam.
void RecordingMemAPI::setValue(int element, int param, int channel, int newValue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.insert(key(element, param, channel), newValue);
}

// A value never set falls back to the parameter's default, and an unknown parameter to 0.
int RecordingMemAPI::value(int element, int param, int channel) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_values.constFind(key(element, param, channel));
        if (found != m_values.constEnd())
            return *found;
    }
    const Parameter* parameter = find(element, param);
    return parameter ? parameter->defaultValue : 0;
}

void RecordingMemAPI::notify(int element, int param, int channel)
{
    if (TObserverProxy* observer = MAPI_findObserver(MAPI_observerId(element, param, channel), nullptr))
        observer->activate(nullptr);
}

// Copies the list of proxies under the lock and calls them without it, because a proxy that reads
// its value needs the same mutex. The join blocks the caller until the worker is done, so events
// the worker posts to the calling thread are handled after this returns.
void RecordingMemAPI::notifyFromWorker(int element, int param, int channel, int times)
{
    QList<TMemProxyBasic*> proxies;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        proxies = m_proxies.values(MAPI_observerId(element, param, channel));
    }
    std::thread worker(
        [proxies, times]
        {
            for (int i = 0; i < times; ++i)
                for (TMemProxyBasic* proxy : proxies)
                    proxy->process(nullptr, kProxyChanged, 0);
        });
    worker.join();
}

// The next key or wheel event, even on the same widget, then takes a new state before and can push
// its own step.
void RecordingMemAPI::expireUndoTimer()
{
    if (auto* filter = dynamic_cast<InputFilter*>(MAPI_qself()))
        filter->forgetKeyWidget();
}

// Returns a copy made under the lock, so the caller can walk it while further writes arrive.
std::vector<Write> RecordingMemAPI::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

// Clears what was recorded but keeps parameters, current values and registered proxies, so bound
// widgets go on working.
void RecordingMemAPI::clearRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes.clear();
    m_undoSteps.clear();
    m_gestures.clear();
    m_registrations.clear();
    m_undoTimerRestarts = 0;
    m_informationShown = 0;
    m_informationHidden = 0;
}

std::vector<std::vector<TParamInfo>> RecordingMemAPI::undoSteps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_undoSteps;
}

std::vector<Gesture> RecordingMemAPI::gestures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gestures;
}

std::vector<long long> RecordingMemAPI::registrations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registrations;
}

// Serializes the proxy's parameters into bytes, which makes a change detectable by comparing two
// blocks. The stream version is fixed and must match the one in readRecords.
QByteArray RecordingMemAPI::copyRecords(TMemProxy& proxy)
{
    QByteArray block;
    QBuffer buffer(&block);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_4_0);
    proxy.copyParameters(stream, 0);
    buffer.close();
    // Not null even when nothing was written: a press without records still has a state before.
    if (block.isNull())
        block = QByteArray("");
    return block;
}

std::vector<TParamInfo> RecordingMemAPI::readRecords(const QByteArray& block)
{
    std::vector<TParamInfo> records;
    QDataStream stream(block);
    stream.setVersion(QDataStream::Qt_4_0);
    while (!stream.atEnd())
    {
        TParamInfoReader record(&stream);
        // A record cut short is dropped and ends the loop; the complete records before it are
        // kept.
        if (stream.status() != QDataStream::Ok)
            break;
        records.push_back(record);
    }
    return records;
}

void RecordingMemAPI::pushUndo(const QByteArray& before)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_undoSteps.push_back(readRecords(before));
}

int RecordingMemAPI::MAPI_getNumElements(int* error) const
{
    if (error)
        *error = kSuccess;
    return 1024;
}

int RecordingMemAPI::MAPI_getNumParams(short, int* error) const
{
    if (error)
        *error = kSuccess;
    return 2048;
}

int RecordingMemAPI::MAPI_getNumChannels(short, int* error) const
{
    if (error)
        *error = kSuccess;
    return 16;
}

int RecordingMemAPI::MAPI_getIndParamDefault(short element, short param, short, bool alternative,
                                             int* error) const
{
    const Parameter* parameter = find(element, param);
    // Asking for a missing alternative default reports failure but still returns the ordinary
    // default; an unknown parameter reports failure with 0.
    if (error)
        *error = parameter && (!alternative || parameter->alternativeDefault) ? kSuccess : kFailure;
    if (!parameter)
        return 0;
    if (alternative && parameter->alternativeDefault)
        return *parameter->alternativeDefault;
    return parameter->defaultValue;
}

int RecordingMemAPI::MAPI_getIndParamMin(short element, short param, short, int* error) const
{
    const Parameter* parameter = find(element, param);
    if (error)
        *error = parameter ? kSuccess : kFailure;
    return parameter ? parameter->minimum : 0;
}

int RecordingMemAPI::MAPI_getIndParamMax(short element, short param, short, int* error) const
{
    const Parameter* parameter = find(element, param);
    if (error)
        *error = parameter ? kSuccess : kFailure;
    return parameter ? parameter->maximum : 0;
}

// Reports success even for an unknown parameter, which then reads as 0 unless a value was set for
// it.
int RecordingMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = kSuccess;
    return value(element, param, channel);
}

int RecordingMemAPI::MAPI_setIndParam(short element, short param, short channel, int newValue, unsigned int,
                                      EPostAction)
{
    // The stored value is clamped, the recorded one is not: writing 200 to a parameter with
    // maximum 127 logs 200 and stores 127. An unknown parameter is stored unclamped.
    int stored = newValue;
    if (const Parameter* parameter = find(element, param))
        stored = std::clamp(newValue, parameter->minimum, parameter->maximum);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writes.push_back(Write{element, param, channel, newValue, NS_Utilities::mainThreadRunning()});
        m_values.insert(key(element, param, channel), stored);
    }
    // Observers run here after the lock is gone, since they may read the value back. A write from
    // another thread is stored and logged but notifies nobody.
    if (notifyOnWrite && NS_Utilities::mainThreadRunning())
        notify(element, param, channel);
    return kSuccess;
}

unsigned int RecordingMemAPI::MAPI_dirtyAllFlags(int* error) const
{
    if (error)
        *error = kSuccess;
    return 0xFFFFFFFFu;
}

// Turns a list such as "00name;FEname" into address entries. The old array is freed first, so
// entries must be null or come from new[]. One bad entry fails the whole text and leaves the
// address empty; empty pieces, such as after a closing semicolon, are skipped.
int RecordingMemAPI::MAPI_parse(TCompleteAddress& address, const QString* text) const
{
    delete[] address.entries;
    address.entries = nullptr;
    address.count = 0;
    if (!text)
        return kFailure;
    std::vector<TSingleAddress> entries;
    for (const QString& entryText : text->split(QLatin1Char(';')))
    {
        if (entryText.isEmpty())
            continue;
        bool ok = false;
        // The first two characters are the channel in hex, so "0A" is channel 10, and the rest is
        // the name looked up in the table. "FE" becomes -2 below, which means the channel is
        // filled in when the proxy is bound.
        const int channelField = entryText.left(2).toInt(&ok, 16);
        const auto found = m_table.constFind(entryText.mid(2));
        if (!ok || entryText.size() < 3 || found == m_table.constEnd())
            return kFailure;
        TSingleAddress entry;
        entry.element = static_cast<std::int16_t>(found->element);
        entry.param = static_cast<std::int16_t>(found->param);
        entry.channel = static_cast<std::int16_t>(channelField == 0xFE ? -2 : channelField);
        // Each entry gets a block of 16 indexes, so the entries start at 0, 16, 32 and so on.
        entry.first = static_cast<std::int16_t>(16 * entries.size());
        entry.span = 16;
        entries.push_back(entry);
    }
    if (entries.empty())
        return kFailure;
    address.count = static_cast<std::int32_t>(entries.size());
    address.entries = new TSingleAddress[entries.size()];
    std::copy(entries.begin(), entries.end(), address.entries);
    return kSuccess;
}

int RecordingMemAPI::MAPI_assignServerChannel(TMemProxy* proxy, int channel) const
{
    if (!proxy || channel < 0)
        return kFailure;
    MAPI_lock(true);
    auto* self = const_cast<RecordingMemAPI*>(this);
    proxy->setMemAPI(self);
    if (proxy->isConnected())
        proxy->disconnectMemAPI();
    // The flag keeps a rebinding from installing the filter again; a proxy that is not a widget is
    // marked but gets no filter.
    if (!proxy->filterInstalled())
    {
        proxy->setFilterInstalled(true);
        if (auto* widget = dynamic_cast<QWidget*>(proxy))
            widget->installEventFilter(MAPI_qself());
    }
    proxy->freeParsedAddress();
    const QString named = proxy->namedAddress();
    if (!named.isEmpty())
        MAPI_parse(proxy->parsedAddress(), &named);
    if (proxy->parsedAddress().count > 0)
    {
        // Copies the first entry into the address part of the proxy itself; further entries stay
        // in the parsed address.
        static_cast<TSingleAddress&>(*proxy) = proxy->parsedAddress().entries[0];
        if (proxy->channel == -2)
            proxy->channel = static_cast<std::int16_t>(channel);
        proxy->setConnected(true);
    }
    // Runs even when no address could be parsed, in which case the proxy has not been marked
    // connected.
    proxy->applyConnection(channel);
    MAPI_lock(false);
    return kSuccess;
}

// Handles children before their parent, and walks through objects that are no proxies without
// touching them. The silence counter is raised around each proxy's step and lowered again, so the
// calls stay balanced.
void RecordingMemAPI::bindTree(QObject* object, int pass, int channel) const
{
    for (QObject* child : object->children())
        bindTree(child, pass, channel);
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy)
        return;
    ++proxy->silenceCounter();
    if (pass == 0)
        object->blockSignals(true);
    else if (pass == 1)
        MAPI_assignServerChannel(proxy, channel);
    else
    {
        object->blockSignals(false);
        // By this last pass the whole tree is bound, so each proxy can be told to take up its
        // value with its signals open again.
        proxy->process(nullptr, kProxyChanged, 1);
    }
    --proxy->silenceCounter();
}

int RecordingMemAPI::MAPI_assignServer(QObject* object, int channel) const
{
    if (!object || MAPI_closingDown(false) == kSuccess)
        return kSuccess;
    MAPI_lock(true);
    // Each pass covers the whole tree before the next begins: block signals, bind, then unblock
    // and refresh. In a single pass, binding one widget could send signals to others not yet
    // bound.
    for (int pass = 0; pass < 3; ++pass)
        bindTree(object, pass, channel);
    MAPI_lock(false);
    return kSuccess;
}

int RecordingMemAPI::MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int id, TObserverProxy* given)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_registrations.push_back(static_cast<long long>(id));
        // A proxy is kept once per id, so notifyFromWorker does not call it twice in a round; the
        // registration itself is logged each time.
        if (proxy && !m_proxies.contains(id, proxy))
            m_proxies.insert(id, proxy);
    }
    return StdIMemAPI::MAPI_registerObserver(proxy, id, given);
}

int RecordingMemAPI::MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removals are logged as -id - 1, so id 5 gives -6 and id 0 gives -1, which a plain minus
        // could not tell from a registration.
        m_registrations.push_back(-static_cast<long long>(id) - 1);
        m_proxies.remove(id, proxy);
    }
    return StdIMemAPI::MAPI_unregisterObserver(proxy, id);
}

MemAPITask* RecordingMemAPI::MAPI_memApiTaskObject(int* error) const
{
    if (error)
        *error = kFailure;
    return nullptr;
}

int RecordingMemAPI::MAPI_getIndParamDirectMemAPI(int& result, short element, short param,
                                                  short channel) const
{
    result = value(element, param, channel);
    return kSuccess;
}

// The widgets ask with the channel (plus the entry's first index), the table id, the text and picture to
// fill, the value, 0, the element and the parameter.
int RecordingMemAPI::MAPI_getDisplayStringForValue(short, int table, QString* text, QPixmap*, int shown, int,
                                                   short element, short param) const
{
    // Noted before the checks, so the table id is remembered even when the call fails.
    m_lastDisplayTable = table;
    const Parameter* parameter = find(element, param);
    if (!parameter || !text)
        return kFailure;
    // Texts are counted from the minimum: with minimum 1, value 3 shows the text at index 2. A
    // value without a text is shown as its number.
    const int index = shown - parameter->minimum;
    *text =
        index >= 0 && index < parameter->texts.size() ? parameter->texts.at(index) : QString::number(shown);
    return kSuccess;
}

bool RecordingMemAPI::MAPI_identicalElements(short, short, short, int* error) const
{
    if (error)
        *error = kSuccess;
    return identical;
}

int RecordingMemAPI::MAPI_save4undo(TMemProxy* proxy)
{
    if (!proxy)
        return kFailure;
    pushUndo(copyRecords(*proxy));
    return kSuccess;
}

int RecordingMemAPI::MAPI_pushUndoObject(QBuffer* buffer)
{
    if (!buffer)
        return kFailure;
    // The buffer must hold records in the form copyRecords writes, since pushUndo decodes them
    // with readRecords.
    pushUndo(buffer->data());
    return kSuccess;
}

int RecordingMemAPI::MAPI_showInformation(TMemProxy*)
{
    ++m_informationShown;
    return kSuccess;
}

int RecordingMemAPI::MAPI_hideInformation(TMemProxy*)
{
    ++m_informationHidden;
    return kSuccess;
}

// Hands out the blink state but no timer, so a caller must cope with a null result although
// success is reported.
QTimer* RecordingMemAPI::MAPI_blinkingTimer(bool* state, int* error) const
{
    if (state)
        *state = blinkState;
    if (error)
        *error = kSuccess;
    return nullptr;
}

} // namespace widget_bench
