#pragma once
// What the tests of the memory API core share: a recording device-link factory whose objects are fakes that
// record their life, a send bridge that records what the core sends and when it goes, watchdogs that only
// count their armings, and a fixture that makes memory APIs through the exported factory.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "evtsrv/MemoryHolder.h"
#include "memapi/HostInterfaces.h"
#include "memapi/MemProxy.h"
#include "message/SendMessageBridge.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace ConsoleTest
{

// The events of one test, from any thread.
class Log
{
public:
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    bool contains(const std::string& event) const
    {
        const std::vector<std::string> all = events();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    // Position of the first occurrence; -1 when absent.
    int position(const std::string& event) const
    {
        const std::vector<std::string> all = events();
        const auto found = std::find(all.begin(), all.end(), event);
        return found == all.end() ? -1 : static_cast<int>(found - all.begin());
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// A device-link object of the tests: it only records its end.
struct FakeObject
{
    FakeObject(Log& log, std::string kind) : log(log), kind(std::move(kind)) {}
    ~FakeObject() { log.add("destroy " + kind); }
    Log& log;
    std::string kind;
};

// The core's send bridge: records every SysEx message and, when it goes, whether the core went before it.
class RecordingBridge : public CMA::SendMessageBridge
{
public:
    RecordingBridge(Log& log, ModelServiceIMemAPI* api) : m_log(log), m_api(api) {}
    ~RecordingBridge() override
    {
        auto* product = dynamic_cast<R7QAssistant*>(m_api->assistant());
        m_log.add(product && product->coreAssistant() == nullptr ? "destroy bridge after core"
                                                                 : "destroy bridge before core");
    }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override { record(holder); }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short) override { record(holder); }

    // The SysEx messages sent so far.
    std::vector<std::vector<unsigned char>> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }

private:
    // The record length (the message plus two) at offset 32, the message from offset 40.
    void record(EvtSrv::MemoryHolder& holder)
    {
        const unsigned char* buffer = holder.getBuffer();
        std::uint32_t length = 0;
        if (buffer == nullptr || holder.getUsedSize() < 40)
            return;
        std::memcpy(&length, buffer + 32, 4);
        if (length < 2 || 40 + length - 2 > holder.getUsedSize())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.emplace_back(buffer + 40, buffer + 40 + length - 2);
    }
    mutable std::mutex m_mutex;
    std::vector<std::vector<unsigned char>> m_messages;
    Log& m_log;
    ModelServiceIMemAPI* m_api;
};

// A watchdog that never fires by itself: the test emits timeOut. Armings are counted.
class FakeWatchdog : public QThread
{
    Q_OBJECT

public:
    explicit FakeWatchdog(int interval) : interval(interval) {}
    // The thread's start reads the object (its class name names the thread): the end of run, which takes
    // m_ran, and the destructor's taking it after the wait order that before the object goes.
    ~FakeWatchdog() override
    {
        wait();
        std::lock_guard lock(m_ran);
    }
    void fire() { emit timeOut(); }
    const int interval;
    std::atomic<int> armed{0};
    std::atomic<int> disarmed{0};

signals:
    void timeOut();

protected:
    void run() override { std::lock_guard lock(m_ran); }

private:
    std::mutex m_ran;
};

// Makes every device-link object as a fake and records each creation with its thread.
class RecordingDeviceLink : public R7QDeviceLinkFactory
{
public:
    Log log;

    IMidiPortNameManager* createPortNameManager(R7QIMemAPI&) override
    {
        return make<IMidiPortNameManager>("ports");
    }
    void destroy(IMidiPortNameManager* object) override { end(object); }
    CMidiReceive* createReceive(R7QIMemAPI&, R7QQObject&) override { return make<CMidiReceive>("receive"); }
    void destroy(CMidiReceive* object) override { end(object); }
    CMidiReceiveThread* createReceiveThread(CMidiReceive&) override
    {
        return make<CMidiReceiveThread>("worker");
    }
    void destroy(CMidiReceiveThread* object) override { end(object); }
    CPreMidiReceiveThread* createPreReceiveThread(CMidiReceive&) override
    {
        return make<CPreMidiReceiveThread>("pre-worker");
    }
    void destroy(CPreMidiReceiveThread* object) override { end(object); }
    CSynchronousBulkSender* createSynchronousBulkSender(R7QIMemAPI&) override
    {
        return make<CSynchronousBulkSender>("bulk sender");
    }
    void destroy(CSynchronousBulkSender* object) override { end(object); }
    CIdentityRequest* createIdentityRequest(R7QIMemAPI&) override
    {
        return make<CIdentityRequest>("identity");
    }
    void destroy(CIdentityRequest* object) override { end(object); }
    CAutoSyncManager* createAutoSyncManager(R7QIMemAPI&) override
    {
        return make<CAutoSyncManager>("auto sync");
    }
    void destroy(CAutoSyncManager* object) override { end(object); }
    CDataSyncManager* createDataSyncManager(R7QIMemAPI&) override
    {
        return make<CDataSyncManager>("data sync");
    }
    void destroy(CDataSyncManager* object) override { end(object); }
    CTotalRecall* createTotalRecall(R7QIMemAPI&, CAutoSyncManager&) override
    {
        return make<CTotalRecall>("total recall");
    }
    void destroy(CTotalRecall* object) override { end(object); }
    CMA::SendMessageBridge* createSendMessageBridge(ModelServiceIMemAPI* api) override
    {
        log.add("create bridge");
        if (realSendBridge && deviceLink)
            return deviceLink->createSendMessageBridge(api);
        bridge = new RecordingBridge(log, api);
        return bridge;
    }
    // Makes the device link's own send bridge, so that the core's SysEx reaches MAPI_writeMIDI: through the
    // device link's factory, which was installed before this one.
    bool realSendBridge = false;
    R7QDeviceLinkFactory* deviceLink = nullptr;
    // The last bridge made (owned by its assistant).
    RecordingBridge* bridge = nullptr;
    CR7QBulkAssistant* createBulkAssistant(CMA::Assistant*, EvtSrv::EventPortManager*,
                                           ModelServiceIMemAPI*) override
    {
        return make<CR7QBulkAssistant>("bulk assistant");
    }
    void destroy(CR7QBulkAssistant* object) override { end(object); }
    QThread* createWatchdog(int interval) override
    {
        log.add("create watchdog " + std::to_string(interval));
        return new FakeWatchdog(interval);
    }
    void arm(QThread* watchdog) override { ++static_cast<FakeWatchdog*>(watchdog)->armed; }
    void disarm(QThread* watchdog) override { ++static_cast<FakeWatchdog*>(watchdog)->disarmed; }
    ActiveSenseRequest* createActiveSenseRequest(R7QIMemAPI&) override
    {
        return make<ActiveSenseRequest>("active sense");
    }
    void start(ActiveSenseRequest*) override { log.add("start active sense"); }
    void destroy(ActiveSenseRequest* object) override { end(object); }

    // What the memory API hands the receive workers and how often it counts a mode message.
    void enqueue(CMidiReceiveThread*, const unsigned char* data, int length) override
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        queued.push_back({"worker", std::vector<unsigned char>(data, data + length)});
    }
    void enqueue(CPreMidiReceiveThread*, const unsigned char* data, int length) override
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        queued.push_back({"pre-worker", std::vector<unsigned char>(data, data + length)});
    }
    void modeChangeCountInc(CMidiReceive*) override { ++modeChangeCount; }
    struct Queued
    {
        std::string worker;
        std::vector<unsigned char> bytes;
    };
    std::vector<Queued> queuedMessages()
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        return queued;
    }
    std::atomic<int> modeChangeCount{0};

    // Whether the creation of kind happened on the GUI thread.
    bool madeOnGuiThread(const std::string& kind) const { return log.contains("create " + kind + " on GUI"); }

private:
    std::mutex m_queueMutex; // guards queued
    std::vector<Queued> queued;
    // The fakes stand in for classes this library only names; the memory API keeps their pointers and hands
    // them back to destroy, never looking into them.
    template <class T> T* make(const std::string& kind)
    {
        const bool gui = QCoreApplication::instance() &&
                         QThread::currentThread() == QCoreApplication::instance()->thread();
        log.add("create " + kind);
        log.add("create " + kind + (gui ? " on GUI" : " off GUI"));
        return reinterpret_cast<T*>(new FakeObject(log, kind));
    }
    template <class T> void end(T* object) { delete reinterpret_cast<FakeObject*>(object); }
};

// Makes a memory API as the component host does: the factory's QueryInterface with the IMemAPI id.
inline R7QIMemAPI* makeMemoryApi()
{
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    const HRESULT result = factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return result == 0 ? dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out)) : nullptr;
}

// Installs a recording device link and the application server for each test; memory APIs made by the test
// are released at its end, and the posted calls they left are run.
class MemApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = CAppServer::Instance();
        m_previous = R7QDeviceLinkFactory::install(&link);
        link.deviceLink = m_previous;
    }
    void TearDown() override
    {
        for (R7QIMemAPI* api : m_apis)
            api->Release();
        m_apis.clear();
        QCoreApplication::processEvents();
        R7QDeviceLinkFactory::install(m_previous);
        if (m_server)
            m_server->release();
    }
    R7QIMemAPI* make()
    {
        R7QIMemAPI* api = makeMemoryApi();
        if (api)
            m_apis.push_back(api);
        return api;
    }
    // Releases a memory API made by make before the end of the test.
    void release(R7QIMemAPI* api)
    {
        m_apis.erase(std::remove(m_apis.begin(), m_apis.end(), api), m_apis.end());
        api->Release();
    }

    RecordingDeviceLink link;

private:
    CAppServer* m_server = nullptr;
    R7QDeviceLinkFactory* m_previous = nullptr;
    std::vector<R7QIMemAPI*> m_apis;
};

// The instance number of a memory API's root.
inline int instanceNumber(const R7QIMemAPI& api)
{
    return api.instanceRoot().mid(QStringLiteral("/Tarnlow AB VST").size()).toInt();
}

// A MIDI port proxy of the component host that records what is written and the channel-message setting.
class RecordingPortProxy : public TMIDIProxyInOut
{
public:
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void* data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_written.emplace_back(bytes, bytes + length);
        return writeResult;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool receive) override { channelMessages = receive ? 1 : 0; }
    bool receiveChannelMessages() const override { return channelMessages == 1; }

    std::vector<std::vector<unsigned char>> written() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_written.clear();
    }
    bool writeResult = true;
    // -1 until set.
    int channelMessages = -1;

private:
    mutable std::mutex m_mutex; // guards m_written
    std::vector<std::vector<unsigned char>> m_written;
};

// The plug-in connection: records the host notifications and channel messages; answers its host type.
class RecordingConnection : public VstIVstConnect
{
public:
    void writeMidi(const void* data, std::int32_t length) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        midi.emplace_back(bytes, bytes + length);
    }
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override { return nullptr; }
    void setAudioPortList(const char**) override {}
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override { return nullptr; }
    void setMidiOutPort(const char*) override {}
    void editorPartSyncMidiCh(std::uint32_t) override {}
    void storeUserBank(VoiceBank::Bank, std::int32_t) override {}
    void keyMouseEventNotification(std::int32_t type, std::uint32_t id) override
    {
        gestures.push_back({type, id});
    }
    void valueChangedNotification(std::uint32_t id) override { changed.push_back(id); }
    void changeLatencyTrigger() override {}
    bool isAudioPortConnectNecessaryHost() override { return false; }
    VSTHostType::HostType getVSTHostType() override { return hostType; }

    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
    std::vector<std::vector<unsigned char>> midi;
    std::vector<std::pair<int, unsigned int>> gestures;
    std::vector<unsigned int> changed;
};

// A parameter widget of the tests, bound by number: it counts the alerts it gets, copies its value into undo
// records, and changes its value by one on every wheel step, key press and (when it drags) mouse move.
class ValueWidget : public QWidget, public TMemProxy
{
    Q_OBJECT

public:
    ValueWidget(IMemAPI* api, short element, short param, short channel);
    ~ValueWidget() override { (void)disconnectMemAPI(); }
    int connectMemAPI() override;
    int value() const;
    void setValue(int value);

    int alerts = 0;
    bool drags = true;

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (drags)
            setValue(value() + 1);
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override { setValue(value() + 1); }
    // A modifier alone changes nothing, as on the editor's knobs (Shift there only makes a drag finer).
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control)
            setValue(value() + 1);
    }
};

// Runs the GUI thread's events until the condition holds or 60 s pass (a sanitizer build on a busy machine
// can take tens of seconds for a whole list); answers the condition.
bool processEventsUntil(const std::function<bool()>& condition);

} // namespace ConsoleTest
