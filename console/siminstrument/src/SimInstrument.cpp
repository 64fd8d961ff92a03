// The simulated instrument: its core, its thread, its endpoints on the loopback and what it answers.
#include "siminstrument/SimInstrument.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "assistant/Assistant.h"
#include "bda/BulkDumpAssistant.h"
#include "bda/BulkTypes.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "contsrv/File.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/CoreModel.h"
#include "message/EventTypes.h"
#include "message/SendMessageBridge.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/MemContents.h"
#include "station/StationServer.h"
#include "stmcsrv/StateTypes.h"

namespace SimInstrument
{

namespace detail
{

namespace Loopback = Platform::MidiLoopback;

// The message-group ids of the core: what arrives from the editor, the editor's change requests (F0 43 4n:
// carried out as edits, so the core reports what they changed, as the instrument does when the editor selects
// a voice), and a change on the instrument's panel.
constexpr unsigned short kGroupReceived = 7;
constexpr unsigned short kGroupChangeRequest = 18;
constexpr unsigned short kGroupPanel = 38;
// The longest SysEx message gathered; a longer one is dropped.
constexpr std::size_t kMaxSysEx = 1u << 20;
// The station server's twelve sizes, as the instrument's own server has them.
constexpr std::uint16_t kStationSizes[12] = {128, 128, 512, 512, 32, 256, 0, 1, 256, 0, 0, 30};
// The system leaves of the device number and the bulk receive switch.
constexpr unsigned short kDeviceNumberLeaf = BDA::SystemLeaf_DeviceNumber;
constexpr unsigned short kBulkReceiveLeaf = BDA::SystemLeaf_BulkReceiveSwitch;
// The record the core puts behind a holder's header: length word (message + 2), kind, the message.
constexpr unsigned int kRecordLength = EvtSrv::MemoryHolder::HeaderSize;
constexpr unsigned int kRecordMessage = EvtSrv::MemoryHolder::HeaderSize + 8;

std::atomic<int> instrumentCount{0};

bool isAddress(const Bytes& message, std::uint8_t high, std::uint8_t mid, std::uint8_t low)
{
    return message.size() >= 9 && message[5] == high && message[6] == mid && message[7] == low;
}

// The bytes of one parameter change from the instrument: F0 43 1n 7F 0D ah am al data F7.
Bytes parameterChange(std::uint8_t nibble, std::uint8_t high, std::uint8_t mid, std::uint8_t low,
                      std::uint8_t value)
{
    return {0xF0, 0x43, static_cast<std::uint8_t>(0x10 | nibble), 0x7F, 0x0D, high, mid, low, value, 0xF7};
}

} // namespace detail

namespace Loopback = detail::Loopback;
using detail::instrumentCount;
using detail::isAddress;
using detail::kBulkReceiveLeaf;
using detail::kDeviceNumberLeaf;
using detail::kGroupChangeRequest;
using detail::kGroupPanel;
using detail::kGroupReceived;
using detail::kMaxSysEx;
using detail::kRecordLength;
using detail::kRecordMessage;
using detail::kStationSizes;
using detail::parameterChange;

Bytes defaultIdentityReply()
{
    return {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x00, 0x3D, 0x06, 0x00, 0x00, 0x00, 0x00, 0xF7};
}

// --- the core ---------------------------------------------------------------------------------------------

class Instrument::Core
{
public:
    Core(Instrument& owner, const std::string& root, const Settings& settings);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // The core's outlet: its SysEx goes to the editor; channel messages and tone-generator commands stay.
    class Bridge final : public CMA::SendMessageBridge
    {
    public:
        explicit Bridge(Core& core) : m_core(core) {}
        void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override { send(holder); }
        void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short) override { send(holder); }

    private:
        void send(EvtSrv::MemoryHolder& holder)
        {
            const unsigned char* buffer = holder.getBuffer();
            const unsigned int used = holder.getUsedSize();
            if (buffer == nullptr || used < kRecordMessage)
                return;
            std::uint32_t length = 0;
            std::memcpy(&length, buffer + kRecordLength, sizeof length);
            if (length < 2 || length - 2 > used - kRecordMessage)
                return;
            m_core.send(buffer + kRecordMessage, length - 2);
        }
        Core& m_core;
    };

    // The bulk engine's outlet: dumps and acknowledges go to the editor, whatever port the engine names.
    class BulkBridge final : public BDA::BulkDumpBridge
    {
    public:
        BulkBridge(BDA::BulkDumpAssistant& engine, Core& core) : BDA::BulkDumpBridge(engine), m_core(core) {}
        std::uint32_t sendBulkDumpFromBDA(const unsigned char* message, std::uint32_t length,
                                          BDA::DevicePortNum) override
        {
            m_core.send(message, length);
            return 1;
        }

    private:
        Core& m_core;
    };

    void send(const unsigned char* bytes, std::size_t length)
    {
        if (!muted)
            owner.sendFromInstrument(bytes, length);
    }
    void setSystem(unsigned short leaf, unsigned char value)
    {
        auto& array = core->getCoreModel().system()->system.param8;
        array.currentElement = leaf;
        (void)array.set(value, leaf, false);
    }
    unsigned char system(unsigned short leaf)
    {
        auto& array = core->getCoreModel().system()->system.param8;
        unsigned char value = 0;
        array.currentElement = leaf;
        (void)array.get(value, leaf, false);
        return value;
    }

    Instrument& owner;
    const std::string root;
    bool muted = true;
    EvtSrv::EventPortManager* manager = nullptr;
    ContSrv::ServerHandle<ContSrv::StationServer> station;
    std::unique_ptr<Bridge> bridge;
    CMA::Assistant* core = nullptr;
    BDA::JobReceiverList jobReceivers;
    std::unique_ptr<BDA::BulkDumpAssistant> engine;
    std::unique_ptr<BulkBridge> bulkBridge;
};

Instrument::Core::Core(Instrument& ownerArgument, const std::string& rootArgument, const Settings& settings)
    : owner(ownerArgument), root(rootArgument)
{
    // The factory content under the instrument's own root: the presets refer to the constant bytes, the user
    // templates are copies.
    const R7Q_MemContents::Table preset = R7Q_MemContents::presetContents();
    for (std::size_t i = 0; i < preset.count; ++i)
        (void)ContSrv::File::setFixedFile((root + "/" + preset.entries[i].name).c_str(),
                                          preset.entries[i].bytes, preset.entries[i].size);
    const R7Q_MemContents::Table user = R7Q_MemContents::userTemplateContents();
    for (std::size_t i = 0; i < user.count; ++i)
        (void)ContSrv::File::setFile((root + "/" + user.entries[i].name).c_str(), user.entries[i].bytes,
                                     user.entries[i].size);

    bridge = std::make_unique<Bridge>(*this);
    // Delivery within the process only, as in the editor: the variables act by presence.
    setenv("EVTSRV_STOP_FIFO", "0", 0);
    setenv("EVTSRV_STOP_SOCKET", "0", 0);
    setenv("EVTSRV_STOP_THREAD", "0", 0);
    manager = new EvtSrv::EventPortManager(EvtSrv::ConBehave_Default);
    {
        std::lock_guard<std::recursive_mutex> lock(manager->mutex);
        const std::string presetFolder = root + "/Preset";
        const std::string userFolder = root + "/UserTemplate";
        station = ContSrv::startServer<ContSrv::StationServer>(
            manager, kStationSizes[0], kStationSizes[1], kStationSizes[2], kStationSizes[3], kStationSizes[4],
            kStationSizes[5], kStationSizes[6], kStationSizes[7], kStationSizes[8], kStationSizes[9],
            kStationSizes[10], kStationSizes[11], presetFolder.c_str(), userFolder.c_str(), true,
            static_cast<std::uint8_t>(1));
        core = new CMA::Assistant(manager, CMA::editorCoreModelSpec, bridge.get(), nullptr, nullptr, nullptr,
                                  false);
    }
    for (unsigned int type :
         {CMA::EvtTyp_ReflectOfVoice, CMA::EvtTyp_ReflectOfMulti, CMA::EvtTyp_ReflectOfSystem,
          CMA::EvtTyp_StoreOfVoice, CMA::EvtTyp_StoreOfMix, CMA::EvtTyp_StoreOfMixVoice})
        (void)core->getJobReceiver(type, jobReceivers);
    engine = std::make_unique<BDA::BulkDumpAssistant>(manager, &jobReceivers, &core->getBulkReceiver(),
                                                      core->getJobTools(), core->getWork(), false);
    bulkBridge = std::make_unique<BulkBridge>(*engine, *this);

    // The instrument starts in multi mode with every leaf at its default; none of it is news to the editor.
    core->changeState(StmcSrv::StateTyp_GeneralMulti, StmcSrv::StateTyp_GeneralMain);
    CMA::CoreModel& models = core->getCoreModel();
    models.multi()->initialize(true);
    models.arpeggio()->initialize(false, true, true);
    setSystem(kDeviceNumberLeaf, static_cast<unsigned char>(settings.deviceNumber));
    setSystem(kBulkReceiveLeaf, settings.bulkReceive ? 1 : 0);
    muted = false;
}

Instrument::Core::~Core()
{
    muted = true;
    bulkBridge.reset();
    engine.reset();
    delete core;
    core = nullptr;
    bridge.reset();
    station.reset();
    delete manager;
    manager = nullptr;
}

// --- life -------------------------------------------------------------------------------------------------

// The loopback's responder holds this, not the instrument: a send already under way when the instrument ends
// finds it empty.
struct Instrument::Inbox
{
    std::mutex mutex;
    std::function<void(MIDIEndpointRef, const Bytes&)> deliver; // guarded by mutex
};

namespace detail
{
// The inbox whose responder is set.
std::weak_ptr<void> currentInbox;
std::mutex inboxMutex; // guards currentInbox and the setting of the responder
} // namespace detail
using detail::currentInbox;
using detail::inboxMutex;

Instrument::Instrument(Settings settings)
    : m_initial(std::move(settings)),
      m_root("/Tarnlow Simulated Instrument " + std::to_string(++instrumentCount)),
      m_interval(m_initial.heartbeatInterval), m_identityReply(m_initial.identityReply)
{
    if (Loopback::active())
    {
        const std::string device = deviceName();
        m_port1Out = Loopback::addSource(device, "Port1");
        m_port4Out = Loopback::addSource(device, "Port4");
        m_port1In = Loopback::addDestination(device, "Port1");
        m_port4In = Loopback::addDestination(device, "Port4");
    }
    m_thread = std::thread([this] { main(); });
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_ready; });
    }
    if (!plugged())
        return;
    m_inbox = std::make_shared<Inbox>();
    m_inbox->deliver = [this](MIDIEndpointRef destination, const Bytes& bytes)
    { respond(destination, bytes); };
    std::lock_guard lock(inboxMutex);
    currentInbox = m_inbox;
    Loopback::setResponder(
        [inbox = m_inbox](MIDIEndpointRef destination, const std::vector<std::uint8_t>& bytes)
        {
            std::lock_guard inboxLock(inbox->mutex);
            if (inbox->deliver)
                inbox->deliver(destination, bytes);
        });
}

Instrument::~Instrument()
{
    if (m_inbox)
    {
        {
            std::lock_guard inboxLock(m_inbox->mutex);
            m_inbox->deliver = nullptr;
        }
        std::lock_guard lock(inboxMutex);
        if (currentInbox.lock() == m_inbox)
        {
            currentInbox.reset();
            Loopback::setResponder(nullptr);
        }
    }
    for (MIDIEndpointRef endpoint : {m_port1Out, m_port4Out, m_port1In, m_port4In})
        if (endpoint != 0)
            (void)Loopback::unplug(endpoint);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    (void)ContSrv::File::remove((m_root + "/*").c_str());
}

std::string Instrument::deviceName() const
{
    return std::string("KORVEL Tarnlow ") + (m_initial.model == 'B' ? 'B' : 'A');
}

// --- the thread -------------------------------------------------------------------------------------------

void Instrument::main()
{
    m_core = new Core(*this, m_root, m_initial);
    std::unique_lock lock(m_mutex);
    m_ready = true;
    m_idle.notify_all();
    auto last = std::chrono::steady_clock::now();
    for (;;)
    {
        m_wake.wait_until(lock, last + m_interval,
                          [this]
                          { return m_stop || !m_tasks.empty() || !m_chunks.empty() || m_heartbeatNow; });
        if (m_stop)
            break;
        if (!m_tasks.empty())
        {
            Task* task = m_tasks.front();
            m_tasks.pop_front();
            m_busy = true;
            lock.unlock();
            task->work();
            lock.lock();
            task->done = true;
            m_busy = false;
            m_idle.notify_all();
            continue;
        }
        if (!m_chunks.empty())
        {
            Chunk chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            const bool silenced = m_silenced;
            m_busy = true;
            lock.unlock();
            if (!silenced)
                take(chunk.port, chunk.bytes);
            lock.lock();
            m_busy = false;
            m_idle.notify_all();
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_heartbeatNow || now >= last + m_interval)
        {
            m_heartbeatNow = false;
            last = now;
            const bool silenced = m_silenced;
            m_busy = true;
            lock.unlock();
            if (!silenced)
                sendHeartbeat();
            lock.lock();
            m_busy = false;
            m_idle.notify_all();
        }
    }
    lock.unlock();
    delete m_core;
    m_core = nullptr;
}

void Instrument::respond(MIDIEndpointRef destination, const Bytes& bytes)
{
    const int port = destination == m_port4In ? 4 : destination == m_port1In ? 1 : 0;
    if (port == 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_chunks.push_back(Chunk{port, bytes});
    }
    m_wake.notify_all();
}

void Instrument::run(const std::function<void(CMA::Assistant&, BDA::BulkDumpAssistant&)>& work)
{
    Task task{[this, &work] { work(*m_core->core, *m_core->engine); }};
    std::unique_lock lock(m_mutex);
    if (m_stop || std::this_thread::get_id() == m_thread.get_id())
        return;
    m_tasks.push_back(&task);
    m_wake.notify_all();
    m_idle.wait(lock, [&task] { return task.done; });
}

void Instrument::panel(const std::function<void(CMA::Assistant&)>& work)
{
    run(
        [&work](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            core.getGroupIdTool().setup(kGroupPanel);
            work(core);
            core.getGroupIdTool().returns();
        });
}

void Instrument::settle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this]
                { return m_stop || (m_chunks.empty() && m_tasks.empty() && !m_busy && !m_heartbeatNow); });
}

void Instrument::silence(bool on)
{
    std::lock_guard lock(m_mutex);
    m_silenced = on;
}

void Instrument::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    {
        std::lock_guard lock(m_mutex);
        m_interval = interval;
    }
    m_wake.notify_all();
}

void Instrument::setIdentityReply(Bytes reply)
{
    std::lock_guard lock(m_mutex);
    m_identityReply = std::move(reply);
}

void Instrument::setDeviceNumber(int number)
{
    run([this, number](CMA::Assistant&, BDA::BulkDumpAssistant&)
        { m_core->setSystem(kDeviceNumberLeaf, static_cast<unsigned char>(number)); });
}

void Instrument::setBulkReceive(bool on)
{
    run([this, on](CMA::Assistant&, BDA::BulkDumpAssistant&)
        { m_core->setSystem(kBulkReceiveLeaf, on ? 1 : 0); });
}

void Instrument::heartbeat()
{
    {
        std::lock_guard lock(m_mutex);
        m_heartbeatNow = true;
    }
    m_wake.notify_all();
}

void Instrument::corruptDumps(int count)
{
    std::lock_guard lock(m_mutex);
    m_corruptDumps = count;
}

std::vector<Outcome> Instrument::outcomes() const
{
    std::lock_guard lock(m_mutex);
    return m_outcomes;
}

void Instrument::clearOutcomes()
{
    std::lock_guard lock(m_mutex);
    m_outcomes.clear();
}

void Instrument::record(int code, unsigned short notice, const Bytes& message)
{
    std::lock_guard lock(m_mutex);
    m_outcomes.push_back(Outcome{code, notice, message});
}

// --- what it answers (the instrument's thread) ------------------------------------------------------------

void Instrument::sendFromInstrument(const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0 || m_port4Out == 0)
        return;
    if (m_holdingAnswers)
    {
        m_heldAnswers.emplace_back(bytes, bytes + length);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_silenced)
            return;
    }
    MIDIPacketListBuilder builder;
    for (std::size_t at = 0; at < length; at += kMIDIMaxPacketBytes)
        (void)builder.add(bytes + at, std::min(kMIDIMaxPacketBytes, length - at));
    (void)Loopback::inject(m_port4Out, builder.list());
}

std::uint8_t Instrument::deviceNibble() const
{
    const unsigned char number = m_core->system(kDeviceNumberLeaf);
    return number < 16 ? number : 0;
}

void Instrument::sendHeartbeat()
{
    const Bytes beat = parameterChange(deviceNibble(), 0x70, 0x01, 0x00, 0x00);
    sendFromInstrument(beat.data(), beat.size());
    ++m_heartbeats;
}

// Gathers SysEx from the bytes sent to one port: from F0 to F7; real-time bytes are passed over, any other
// status byte ends a message unfinished (which is dropped), and bytes outside a message mean nothing here.
void Instrument::take(int port, const Bytes& bytes)
{
    const int slot = port == 4 ? 1 : 0;
    Bytes& gathering = m_gathering[slot];
    bool& inSysEx = m_inSysEx[slot];
    for (const std::uint8_t byte : bytes)
    {
        if (byte >= 0xF8)
            continue;
        if (byte == 0xF0)
        {
            gathering.assign(1, byte);
            inSysEx = true;
        }
        else if (byte == 0xF7)
        {
            if (inSysEx)
            {
                gathering.push_back(byte);
                inSysEx = false;
                // The answers leave once the message's outcome is recorded: whoever has heard an answer finds
                // the outcome of what it answers.
                m_holdingAnswers = true;
                handle(port, gathering);
                m_holdingAnswers = false;
                std::vector<Bytes> answers;
                answers.swap(m_heldAnswers);
                for (const Bytes& answer : answers)
                    sendFromInstrument(answer.data(), answer.size());
            }
            gathering.clear();
        }
        else if (byte >= 0x80)
        {
            inSysEx = false;
            gathering.clear();
        }
        else if (inSysEx)
        {
            if (gathering.size() < kMaxSysEx)
                gathering.push_back(byte);
            else
            {
                inSysEx = false;
                gathering.clear();
            }
        }
    }
}

void Instrument::handle(int, const Bytes& message)
{
    ++m_received;
    const bool identityRequest =
        message.size() == 6 && message[1] == 0x7E && message[3] == 0x06 && message[4] == 0x01;
    if (identityRequest)
    {
        Bytes reply;
        {
            std::lock_guard lock(m_mutex);
            reply = m_identityReply;
        }
        sendFromInstrument(reply.data(), reply.size());
        record(-1, 0, message);
        return;
    }
    if (message.size() < 2 || message[1] != 0x43)
    {
        record(-1, 0, message);
        return;
    }
    if (message.size() >= 12 && (message[2] & 0xF0) == 0x00)
    {
        bool corrupt = false;
        {
            std::lock_guard lock(m_mutex);
            corrupt = m_corruptDumps > 0;
            m_corruptDumps -= corrupt ? 1 : 0;
        }
        if (corrupt)
        {
            Bytes damaged = message;
            damaged[damaged.size() - 2] ^= 0x01;
            handleSysEx(damaged);
            return;
        }
    }
    handleSysEx(message);
}

void Instrument::handleSysEx(const Bytes& message)
{
    BDA::BulkDumpAssistant& engine = *m_core->engine;
    CMA::Assistant& core = *m_core->core;
    const auto length = static_cast<std::uint32_t>(message.size());
    const std::uint32_t code = engine.checkBulkDumpMessage(message.data(), length);
    switch (code)
    {
    case BDA::BulkDumpAssistant::Code_ParameterChange:
    case BDA::BulkDumpAssistant::Code_ParameterRequest:
    case BDA::BulkDumpAssistant::Code_ParameterChangeRequest:
    {
        const int kind = message[2] & 0xF0;
        if (isAddress(message, 0x70, 0x00, 0x06) && kind == 0x30)
        {
            const Bytes answer = parameterChange(deviceNibble(), 0x70, 0x00, 0x06, 0x00);
            sendFromInstrument(answer.data(), answer.size());
        }
        else if (isAddress(message, 0x0A, 0x00, 0x01) || isAddress(message, 0x70, 0x06, 0x00))
            answerMode(message, kind);
        else if (isAddress(message, 0x0D, 0x00, 0x00) && kind == 0x10 && message.size() >= 10)
            // The editor's part selection is taken without an answer: the core's receiver would send it back,
            // and the editor, which answers the same message the same way, would send it again for ever.
            core.setPartSetControl(message[8]);
        else if (isAddress(message, 0x70, 0x00, 0x09) && kind != 0x30 && message.size() >= 10)
        {
            // A multi stored: the instrument reports it with the multi's number.
            const Bytes report = parameterChange(deviceNibble(), 0x70, 0x00, 0x09, message[8]);
            sendFromInstrument(report.data(), report.size());
        }
        else
            // The rest of the link area goes to the core like any other parameter: it has receivers there
            // (the quick setup number 70 02 00, the tempo source 70 07 00) that answer their requests, and
            // passes over the addresses it does not know.
            (void)core.receiveSystemExclusive(length, message.data(),
                                              kind == 0x40 ? kGroupChangeRequest : kGroupReceived, 255);
        record(static_cast<int>(code), 0, message);
        return;
    }
    case BDA::BulkDumpAssistant::Code_NotThisModel:
    case BDA::BulkDumpAssistant::Code_NotSysEx:
        record(static_cast<int>(code), 0, message);
        return;
    default:
        // Dumps and requests, and what the check refused: the engine answers, acknowledges and shows its
        // notices as for a message on the editor port.
        (void)engine.receiveBulkDump(message.data(), length, 4);
        record(static_cast<int>(code), engine.currentMessage(), message);
        return;
    }
}

// A mode message: a change (or change request) to voice or multi mode switches the core; every mode message
// is answered with the mode the instrument is in, so the editor's count of its mode messages comes out even.
void Instrument::answerMode(const Bytes& message, int kind)
{
    CMA::Assistant& core = *m_core->core;
    if (kind != 0x30 && message.size() >= 10)
    {
        const std::uint8_t value = message[8];
        const bool wasMuted = m_core->muted;
        m_core->muted = true;
        if (value == 0)
            core.changeState(StmcSrv::StateTyp_GeneralVoice, StmcSrv::StateTyp_GeneralMain);
        else if (value == 5)
            core.changeState(StmcSrv::StateTyp_GeneralMulti, StmcSrv::StateTyp_GeneralMain);
        m_core->muted = wasMuted;
    }
    std::uint8_t mode = 5;
    if (core.isStateVoice())
        mode = 0;
    else if (core.isStatePerformance())
        mode = 1;
    else if (core.isStateMaster())
        mode = 4;
    else if (core.isStateDemo())
        mode = 6;
    const Bytes report = parameterChange(deviceNibble(), 0x0A, 0x00, 0x01, mode);
    sendFromInstrument(report.data(), report.size());
}

} // namespace SimInstrument

// --- the process's instrument -----------------------------------------------------------------------------

namespace SimInstrument::detail
{
// The one the product memory API started. It ends at the process's exit, before the libraries' own statics
// (the handler is registered long after they were made).
std::mutex processMutex;                 // guards processInstrument
Instrument* processInstrument = nullptr; // owned
} // namespace SimInstrument::detail

bool tarnlow_siminstrument_start(const char* model)
{
    using namespace SimInstrument;
    if (model == nullptr || (std::strcmp(model, "A") != 0 && std::strcmp(model, "B") != 0))
        return false;
    std::lock_guard lock(detail::processMutex);
    if (!detail::processInstrument)
    {
        Settings settings;
        settings.model = model[0];
        detail::processInstrument = new Instrument(settings);
        static const bool stopsAtExit = std::atexit(tarnlow_siminstrument_stop) == 0;
        (void)stopsAtExit;
    }
    return detail::processInstrument->plugged();
}

void tarnlow_siminstrument_stop()
{
    SimInstrument::Instrument* instrument = nullptr;
    {
        std::lock_guard lock(SimInstrument::detail::processMutex);
        instrument = std::exchange(SimInstrument::detail::processInstrument, nullptr);
    }
    delete instrument;
}
