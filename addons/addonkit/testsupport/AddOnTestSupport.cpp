/*
 * Stands in for a memory API with a value table, a call log and a list of bound notifiers. Writes
 * through MAPI_setIndParam reach the log and the table but tell no notifier; setFromInstrument
 * fills the table and tells the notifiers but logs nothing itself. The free functions run pending
 * events, find shortcut actions and make the product's memory API.
 */
#include "AddOnTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>

#include "memapi/IMemAPI.h"
#include "memapi/MemProxy.h"
#include "platform/com/InterfaceIds.h"

namespace AddOnTesting
{

RecordingMemAPI::RecordingMemAPI() : R7QIMemAPI(Bare{}) {}

RecordingMemAPI::~RecordingMemAPI() = default;

void RecordingMemAPI::set(short element, short param, short channel, int value)
{
    m_values[{element, param, channel}] = value;
}

int RecordingMemAPI::value(short element, short param, short channel) const
{
    const auto found = m_values.find({element, param, channel});
    return found == m_values.end() ? 0 : found->second;
}

// The table is written first, so a notifier that reads the value back while being told gets the
// new one. An object deleted since it was bound has left a null QPointer and is skipped.
void RecordingMemAPI::setFromInstrument(short element, short param, short channel, int value)
{
    set(element, param, channel, value);
    // A notifier told may bind others: the list is walked as it was.
    for (const QPointer<QObject>& object : std::vector<QPointer<QObject>>(m_bound))
        if (auto* proxy = dynamic_cast<TMemProxy*>(object.data()))
            if (proxy->element == element && proxy->param == param && proxy->channel == channel)
                proxy->process(nullptr, kProxyChanged, 0);
}

std::vector<std::string> RecordingMemAPI::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    // rfind from position 0 tests the start alone: "set 1/" takes "set 1/2/0=64" but not "set
    // 10/2/0=64".
    for (const std::string& event : m_log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

int RecordingMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = 0;
    return value(element, param, channel);
}

int RecordingMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int,
                                      EPostAction)
{
    log("set " + std::to_string(element) + "/" + std::to_string(param) + "/" + std::to_string(channel) + "=" +
        std::to_string(value));
    set(element, param, channel, value);
    return 0;
}

int RecordingMemAPI::MAPI_assignServer(QObject*, int channel, int elementOffset, int paramOffset)
{
    log("assignServer " + std::to_string(channel) + " " + std::to_string(elementOffset) + " " +
        std::to_string(paramOffset));
    return 0;
}

int RecordingMemAPI::MAPI_cancelCompare()
{
    log("cancelCompare");
    return 0;
}

int RecordingMemAPI::MAPI_cancelLibrary()
{
    log("cancelLibrary");
    return 0;
}

int RecordingMemAPI::MAPI_lockMenuBar(bool lock)
{
    log(std::string("lockMenuBar ") + (lock ? "1" : "0"));
    // Locks are counted, not flagged: two locks and one unlock leave 1.
    m_locks += lock ? 1 : -1;
    return 0;
}

int RecordingMemAPI::MAPI_hideInformation()
{
    log("hideInformation");
    return 0;
}

void RecordingMemAPI::bindNotifier(QObject* object, TMemProxy* proxy, short element, short param,
                                   short channel, int assignedChannel) const
{
    proxy->setMemAPI(const_cast<RecordingMemAPI*>(this));
    proxy->element = element;
    proxy->param = param;
    proxy->channel = channel;
    proxy->setConnected(true);
    proxy->applyConnection(assignedChannel);
    m_bound.emplace_back(object);
    // The counter is raised and lowered around the first telling, not set and cleared, so a proxy
    // that was already silenced stays silenced.
    ++proxy->silenceCounter();
    proxy->process(nullptr, kProxyChanged, 1);
    --proxy->silenceCounter();
}

int FakeClientServices::CS_mainWidget(QWidget** widget)
{
    if (!widget || fail)
        return kFail;
    *widget = main;
    return 0;
}

void flushEvents()
{
    // Handling an event can post another or ask for a deletion, hence several rounds. Deferred
    // deletes are sent by type because processEvents can leave them to an outer event loop.
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QAction* shortcutAction(QWidget* widget, const QString& keys)
{
    for (QAction* action : widget->actions())
        if (action->shortcut() == QKeySequence(keys))
            return action;
    return nullptr;
}

R7QIMemAPI* makeProductMemAPI()
{
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    R7QIMemAPI* api = nullptr;
    // The void pointer holds an IMemAPI, so it is cast back to that type first; only from there
    // can dynamic_cast find the R7QIMemAPI.
    if (factory->QueryInterface(IID_IMemAPI, &out) == 0)
        api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
    factory->Release();
    return api;
}

} // namespace AddOnTesting
