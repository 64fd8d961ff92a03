/*
 * Gives the transfer dialogs' tests a memory API that runs on a parameter table and a text log. A
 * notifier bound through MAPI_assignServer is remembered, and setFromInstrument writes the table
 * and then tells the matching ones, while MAPI_setIndParam writes and logs without telling them.
 * The fake managers write into the same log, so a test can compare the order of their calls with
 * the API's own. Timers are queued in Shots and run when the test says so.
 */
#include "SyncDialogsTestSupport.h"

#include "memapi/MemProxy.h"
#include "r7q/DeviceLinkFactory.h"

namespace sync_dialogs_test_support
{

// The editor object without its watchdog threads.
class NoWatchdogs final : public R7QDeviceLinkFactory
{
public:
    QThread* createWatchdog(int) override { return nullptr; }
    void arm(QThread*) override {}
};

DialogsMemAPI::DialogsMemAPI() : R7QIMemAPI(Bare{})
{
    static NoWatchdogs watchdogs;
    // The factory is swapped just for the construction of the editor object; putting the previous
    // one back keeps later editor objects in the process from getting this one.
    R7QDeviceLinkFactory* previous = R7QDeviceLinkFactory::install(&watchdogs);
    editor = new R7QQObject(this);
    R7QDeviceLinkFactory::install(previous);
    // One instrument on the merged list; the editor starts in multi mode, as does the instrument.
    portNames.merged.push_back({QStringLiteral("Tarnlow A"), -1, -1, -1, -1});
    set(kEditorState, kMode, 0, 5);
    set(kEditorState, kModeOnHardwareSide, 0, 5);
    set(kEditorState, kOnline, 0, 2);
    prefs.values[0] = 0;
}

DialogsMemAPI::~DialogsMemAPI()
{
    delete editor;
}

void DialogsMemAPI::set(short element, short param, short channel, int value)
{
    m_values[{element, param, channel}] = value;
}

void DialogsMemAPI::setFromInstrument(short element, short param, short channel, int value)
{
    set(element, param, channel, value);
    // The table is written first, so a proxy that reads back while processing finds the new value.
    // A deleted proxy leaves a null QPointer, which the cast turns into null and the loop skips.
    for (const QPointer<QObject>& object : m_bound)
        if (auto* proxy = dynamic_cast<TMemProxy*>(object.data()))
            if (proxy->element == element && proxy->param == param && proxy->channel == channel)
                proxy->process(nullptr, kProxyChanged, 0);
}

std::vector<std::string> DialogsMemAPI::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    // Matches at position 0 only: "set " finds "set 220/1/0=5" but not "signalSlot
    // +syncDialogStart()". An empty prefix returns the whole log.
    for (const std::string& event : log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

int DialogsMemAPI::MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                   bool connect) const
{
    // Qt's SIGNAL() puts a digit before the signature; signal + 1 drops it from the logged text.
    log.push_back(std::string("signalSlot ") + (connect ? "+" : "-") + (signal + 1));
    const bool done = connect ? static_cast<bool>(QObject::connect(editor, signal, receiver, slot))
                              : QObject::disconnect(editor, signal, receiver, slot);
    return done ? 0 : static_cast<int>(0x80000008u);
}

int DialogsMemAPI::MAPI_setPortsFromPreferences()
{
    log.push_back("ports");
    return portsResult;
}

int DialogsMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = 0;
    // A parameter that was not set reads as 0 without an error.
    const auto found = m_values.find({element, param, channel});
    return found == m_values.end() ? 0 : found->second;
}

int DialogsMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int,
                                    EPostAction)
{
    log.push_back("set " + std::to_string(element) + "/" + std::to_string(param) + "/" +
                  std::to_string(channel) + "=" + std::to_string(value));
    set(element, param, channel, value);
    return 0;
}

int DialogsMemAPI::MAPI_assignServer(QObject* object, int channel) const
{
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy)
        return 0;
    short param = 0;
    if (proxy->namedAddress() == QStringLiteral("00kEditorState/kOnline"))
        param = kOnline;
    else if (proxy->namedAddress() == QStringLiteral("00kEditorState/kModeOnHardwareSide"))
        param = kModeOnHardwareSide;
    else
        return 0;
    // Address and connection are in place before the first process call, which lets the proxy take
    // up the current value. The proxy's channel is 0, where the constructor put these parameters,
    // whatever channel was asked for.
    proxy->setMemAPI(const_cast<DialogsMemAPI*>(this));
    proxy->element = kEditorState;
    proxy->param = param;
    proxy->channel = 0;
    proxy->setConnected(true);
    proxy->applyConnection(channel);
    m_bound.emplace_back(object);
    proxy->process(nullptr, kProxyChanged, 1);
    return 0;
}

int DialogsMemAPI::MAPI_preventOpenSyncDialog(bool prevent)
{
    log.push_back(prevent ? "prevent 1" : "prevent 0");
    return 0;
}

int DialogsMemAPI::MAPI_flushUndoBuffers()
{
    log.push_back("flushUndo");
    return 0;
}

int DialogsMemAPI::MAPI_allReceivedBulkProcess()
{
    log.push_back("allReceived");
    return 0;
}

Editor::Editor() : api(new DialogsMemAPI)
{
    autoSync = std::make_unique<FakeAutoSync>(api, api->log);
    dataSync = std::make_unique<FakeDataSync>(api, api->log);
    api->autoSync = autoSync.get();
    api->dataSync = dataSync.get();
}

Editor::~Editor()
{
    // The managers hold a reference to the API's log, so they go before the API is released.
    autoSync.reset();
    dataSync.reset();
    api->Release();
}

void Editor::withoutManagers()
{
    // Only the API's pointers are cleared; the fakes live on here and their counters stay
    // readable.
    api->autoSync = nullptr;
    api->dataSync = nullptr;
}

std::function<void(int, QObject*, std::function<void()>)> Shots::seam()
{
    return [this](int msec, QObject* context, std::function<void()> call) {
        pending.push_back(Shot{msec, context, std::move(call)});
    };
}

void Shots::runAll()
{
    // Taking the queue out first means a shot that asks for another one adds it to pending for the
    // next runAll, without disturbing this loop.
    std::vector<Shot> now;
    now.swap(pending);
    for (Shot& shot : now)
        if (shot.context)
            shot.call();
}

std::vector<int> Shots::delays() const
{
    std::vector<int> out;
    for (const Shot& shot : pending)
        out.push_back(shot.msec);
    return out;
}

} // namespace sync_dialogs_test_support
