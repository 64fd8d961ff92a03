/*
 * Carries a host's parameter changes and notes to the editor server, and the server's notes back
 * to the host. process only queues its input, tagged with the current session; the forwarding
 * thread pops the events and makes the calls into the server, which may take time. In the other
 * direction writeMidi fills a queue that process drains. The server arrives and leaves through
 * notify, which uses attach and detach; saved state and latency are asked of the server directly
 * and need one attached.
 */
#include "vstplugin/VstR7q.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "AudioQueues.h"
#include "HostCall.h"
#include "ServerRegistry.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/PluginTrace.h"

using Steinberg::char16;
using Steinberg::FUnknown;
using Steinberg::IBStream;
using Steinberg::IBStreamer;
using Steinberg::int16;
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::kLittleEndian;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::streamSize;
using Steinberg::TBool;
using Steinberg::tresult;
using Steinberg::uint32;
using Steinberg::Vst::AudioEffect;
using Steinberg::Vst::Event;
using Steinberg::Vst::IAttributeList;
using Steinberg::Vst::IAudioProcessor;
using Steinberg::Vst::IEventList;
using Steinberg::Vst::IMessage;
using Steinberg::Vst::IParameterChanges;
using Steinberg::Vst::IParamValueQueue;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::ProcessData;
using Steinberg::Vst::ProcessSetup;
namespace SpeakerArr = Steinberg::Vst::SpeakerArr;
using VstR7qModule::HostCallScope;
using VstR7qModule::HostEvent;
using VstR7qModule::HostEventQueue;
using VstR7qModule::MidiOutQueue;
namespace ServerRegistry = VstR7qModule::ServerRegistry;
using VstR7qModule::kConnectBinary;
using VstR7qModule::kConnectMessage;
using VstR7qModule::kDisconnectMessage;
using VstR7qModule::kMaxStateBytes;
using VstR7qModule::kProcessorName;
using VstR7qModule::kUnicodeBinary;
using VstR7qModule::kUnicodeMessage;
using VstR7qModule::serverLibraryPath;
using VstR7qModule::trace;
using VstR7qModule::Vstr7qControllerUid;

namespace vst_r7q
{

struct ShortTitle
{
    const char* name;
    const char16* shortTitle;
};

// The plug-in name to the short title its audio busses are named after.
constexpr ShortTitle kShortTitles[] = {{"Tarnlow A / Tarnlow B VST", u"Tarnlow A/B"}};

// Takes the title of the row that matches the plug-in's name, or the first row's when none does.
// busName(1) gives "Tarnlow A/B 1"; the number is added as one digit, so it has to stay between 0
// and 9.
std::u16string busName(int number)
{
    std::u16string name = kShortTitles[0].shortTitle;
    for (const ShortTitle& row : kShortTitles)
        if (std::strcmp(row.name, kProcessorName) == 0)
            name = row.shortTitle;
    name += u' ';
    name += static_cast<char16>(u'0' + number);
    return name;
}

// Milliseconds of latency for the editor's connection type.
double latencyMilliseconds(std::int32_t connectType)
{
    switch (connectType)
    {
    case 0:
    case 1:
        return 1;
    case 2:
        return 5;
    default:
        return 0;
    }
}

} // namespace vst_r7q
using vst_r7q::busName;
using vst_r7q::latencyMilliseconds;

VstR7q::VstR7q()
    : m_hostEvents(std::make_unique<HostEventQueue>()), m_midiOut(std::make_unique<MidiOutQueue>())
{
    setControllerClass(Vstr7qControllerUid);
    sem_init(&m_wake, 0, 0);
}

// Also covers an object that was never terminated; after terminate the first two steps find
// nothing left to do. The semaphore goes last, because the forwarding thread waits on it until it
// has been joined.
VstR7q::~VstR7q()
{
    detach();
    stopForwarding();
    sem_destroy(&m_wake);
}

FUnknown* VstR7q::createInstance(void*)
{
    // The cast through IAudioProcessor settles which FUnknown base the pointer refers to.
    return static_cast<IAudioProcessor*>(new VstR7q);
}

tresult PLUGIN_API VstR7q::initialize(FUnknown* context)
{
    const HostCallScope scope;
    // Checked before the base takes the host's context, which a host does not always terminate after a
    // refusal.
    const std::string server = serverLibraryPath();
    if (access(server.c_str(), R_OK) != 0)
    {
        trace("cannot open the editor server \"%s\": %s; the plug-in refuses to start without its libraries",
              server.c_str(), std::strerror(errno));
        return kResultFalse;
    }
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    addAudioOutput(busName(1).c_str(), SpeakerArr::kStereo);
    addAudioOutput(busName(2).c_str(), SpeakerArr::kStereo);
    addEventInput(u"Midi In", 16);
    addEventOutput(u"Midi Out", 16);
    // A thread that cannot be started is traced but does not make initialize fail.
    startForwarding();
    return kResultOk;
}

tresult PLUGIN_API VstR7q::terminate()
{
    const HostCallScope scope;
    // The server is let go before the thread is stopped, and both before the base class ends, so
    // no event is on its way to the editor during the base's shutdown.
    detach();
    stopForwarding();
    return AudioEffect::terminate();
}

tresult PLUGIN_API VstR7q::setActive(TBool state)
{
    const HostCallScope scope;
    // Opens and closes writeMidi: the editor's notes are dropped while the component is inactive.
    m_active = state != 0;
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API VstR7q::setupProcessing(ProcessSetup& setup)
{
    const HostCallScope scope;
    m_sampleRate = setup.sampleRate;
    return AudioEffect::setupProcessing(setup);
}

// --- the audio thread

tresult PLUGIN_API VstR7q::process(ProcessData& data)
{
    // Read once, so all events of a block carry the same session. The acquire pairs with the
    // release in attach. 0 means that no server is attached, and then the block's input is
    // skipped.
    const std::uint64_t session = m_session.load(std::memory_order_acquire);
    if (session != 0)
    {
        // The audio thread neither waits for room nor prints: an event that finds the queue full
        // is only counted, and forwardLoop reports the count.
        auto queue = [this](const HostEvent& event)
        {
            if (!m_hostEvents->push(event))
                m_dropped.fetch_add(1, std::memory_order_relaxed);
        };
        if (IParameterChanges* changes = data.inputParameterChanges)
        {
            const int32 count = changes->getParameterCount();
            for (int32 i = 0; i < count; ++i)
            {
                IParamValueQueue* points = changes->getParameterData(i);
                if (!points)
                    continue;
                // Only the block's last value of each parameter reaches the editor.
                int32 offset = 0;
                ParamValue value = 0;
                if (points->getPoint(points->getPointCount() - 1, offset, value) != kResultOk)
                    continue;
                HostEvent event;
                event.session = session;
                event.kind = HostEvent::kParameter;
                event.parameterId = points->getParameterId();
                event.value = value;
                queue(event);
            }
        }
        if (IEventList* events = data.inputEvents)
        {
            const int32 count = events->getEventCount();
            for (int32 i = 0; i < count; ++i)
            {
                Event e{};
                if (events->getEvent(i, e) != kResultOk)
                    continue;
                HostEvent event;
                event.session = session;
                event.kind = HostEvent::kNote;
                // A note becomes a three-byte MIDI message: a note-off on channel 2 at pitch 60
                // starts with 0x82 0x3C.
                if (e.type == Event::kNoteOffEvent)
                {
                    event.bytes[0] = static_cast<std::uint8_t>(0x80 | (e.noteOff.channel & 0xFF));
                    event.bytes[1] = static_cast<std::uint8_t>(e.noteOff.pitch & 0xFF);
                }
                else if (e.type == Event::kNoteOnEvent)
                {
                    event.bytes[0] = static_cast<std::uint8_t>(0x90 | (e.noteOn.channel & 0xFF));
                    event.bytes[1] = static_cast<std::uint8_t>(e.noteOn.pitch & 0xFF);
                    // The editor learns only whether the key is struck: a velocity of 0.3 is
                    // rounded up to 1 and sent as 0x7F, while 0 is sent as 0x00.
                    event.bytes[2] = std::ceil(e.noteOn.velocity) != 0 ? 0x7F : 0x00;
                }
                queue(event);
            }
        }
        // Called once for the whole block, after its last event has been queued, so a block full
        // of events costs at most one semaphore post.
        wakeForwarding();
    }

    // Independent of the session: notes already queued still go out after the server has left.
    // Without an output list they stay in the queue for a later block.
    if (IEventList* out = data.outputEvents)
    {
        m_midiOut->drain(
            [out](std::uint8_t status, std::uint8_t pitch, std::uint8_t velocity)
            {
                Event e{};
                e.busIndex = 0;
                e.sampleOffset = 0;
                e.ppqPosition = 0;
                e.flags = 0;
                e.type = Event::kNoteOnEvent;
                e.noteOn.channel = static_cast<int16>(status & 0x0F);
                e.noteOn.pitch = pitch;
                e.noteOn.tuning = 0;
                // Both kinds leave as note-on events, with velocity 0 standing for the release.
                // The bytes 0x91, 60, 64 become channel 1, pitch 60, velocity 64 / 127, about
                // 0.504; with 0x81 the velocity is 0 whatever the third byte holds.
                e.noteOn.velocity = (status & 0xF0) == 0x90 ? velocity / 127.0f : 0.0f;
                e.noteOn.length = 0;
                e.noteOn.noteId = -1;
                out->addEvent(e);
            });
    }
    return kResultOk;
}

// --- the editor's notes

void VstR7q::writeMidi(const void* data, std::int32_t size)
{
    // Only complete note-on and note-off messages pass, and only while the component is active;
    // anything else is dropped silently.
    if (!m_active.load() || size != 3 || !data)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::uint8_t kind = bytes[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90)
        return;
    // Keeps concurrent writers apart. process drains the queue without this mutex, so the audio
    // thread never waits for an editor thread here.
    std::lock_guard lock(m_midiOutMutex);
    m_midiOut->write(bytes[0], bytes[1], bytes[2]);
}

// --- the forwarding thread

void VstR7q::startForwarding()
{
    if (m_forwarder.joinable())
        return;
    m_stopForwarding = false;
    // std::thread reports a failed start by throwing, and the exception must not travel on into
    // the host.
    try
    {
        m_forwarder = std::thread([this] { forwardLoop(); });
    }
    catch (const std::exception& e)
    {
        trace("cannot start the thread that passes host events to the editor: %s", e.what());
    }
}

void VstR7q::stopForwarding()
{
    if (!m_forwarder.joinable())
        return;
    // The flag is set before the post, since the thread looks at it right after waking. The post
    // is needed because a parked thread waits without a time limit.
    m_stopForwarding = true;
    sem_post(&m_wake);
    m_forwarder.join();
}

void VstR7q::wakeForwarding()
{
    // The forwarding thread drains the queue every few milliseconds while blocks come; process wakes it (a
    // system call, though one that never blocks) only when it parked after a long pause, or when a burst has
    // filled a quarter of the queue. The publish, the read of the flag here, and the thread's write of the
    // flag and its read of the queue are all sequentially consistent: either it sees the events or this sees
    // it parked.
    m_hostEvents->publish();
    const bool parked = m_forwardingParked.load(std::memory_order_seq_cst);
    // The exchange clears the flag, so the blocks that follow do not post again for the same
    // wake-up. A surplus post does no harm: it only makes one later wait return at once.
    if ((parked && m_forwardingParked.exchange(false)) ||
        m_hostEvents->size() >= HostEventQueue::kCapacity / 4)
        sem_post(&m_wake);
}

// Each round waits, checks for the stop, empties the queue, and then decides whether to park.
// While events come the wait ends after kForwardPeriodMs at the latest; after a second without any
// it has no time limit.
void VstR7q::forwardLoop()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastEvent = Clock::now();
    bool parked = false;
    for (;;)
    {
        if (parked)
        {
            while (sem_wait(&m_wake) != 0 && errno == EINTR)
            {
            }
            // The flag may still be set here, because a post from stopForwarding or one left over
            // from a burst also ends the wait.
            m_forwardingParked = false;
            parked = false;
        }
        else
        {
            timespec until{};
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_nsec += kForwardPeriodMs * 1000000L;
            // The nanoseconds of a deadline must stay below one second: 1,003,000,000 becomes one
            // more second and 3,000,000 ns. One carry is enough only while the period is shorter
            // than a second.
            if (until.tv_nsec >= 1000000000L)
            {
                until.tv_sec += 1;
                until.tv_nsec -= 1000000000L;
            }
            // A timeout is the normal way out of this wait. Only an interruption by a signal
            // repeats it, and since the deadline is absolute the repeat does not lengthen the
            // wait.
            while (sem_clockwait(&m_wake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR)
            {
            }
        }
        // Checked before the queue is read, so events still queued at the stop are not delivered.
        if (m_stopForwarding.load())
            return;
        HostEvent event;
        bool any = false;
        while (m_hostEvents->pop(event))
        {
            deliver(event);
            any = true;
        }
        const Clock::time_point now = Clock::now();
        if (any)
            lastEvent = now;
        else if (now - lastEvent >= std::chrono::seconds(1))
        {
            // Nothing came for a second: wait until process wakes this thread. An event pushed before the
            // flag was seen keeps the thread awake.
            m_forwardingParked.store(true, std::memory_order_seq_cst);
            parked = m_hostEvents->size() == 0;
            if (!parked)
                m_forwardingParked = false;
        }
        // Reported at most once a second, so that an editor that falls behind does not flood the output.
        const std::uint64_t dropped = m_dropped.load(std::memory_order_relaxed);
        if (dropped != m_droppedReported && now - m_droppedReportedAt >= std::chrono::seconds(1))
        {
            trace("%llu host events dropped so far: the editor did not keep up with the audio thread",
                  static_cast<unsigned long long>(dropped));
            m_droppedReported = dropped;
            m_droppedReportedAt = now;
        }
    }
}

// Runs on the forwarding thread and calls the server without holding m_forwardMutex. The busy flag
// stands in for the lock, so the server must not cause a detach on this same thread: detach would
// wait for a call that cannot end.
void VstR7q::deliver(const HostEvent& event)
{
    VstIEditorConnect* server = nullptr;
    {
        std::lock_guard lock(m_forwardMutex);
        // An event taken for an earlier connection never reaches a later server.
        if (event.session != m_forwardSession || !m_forwardServer)
            return;
        server = m_forwardServer;
        // Set under the same lock as the session check. A detach therefore either comes first, and
        // the event is dropped, or sees the flag and waits for the call to finish.
        m_forwardBusy = true;
    }
    if (event.kind == HostEvent::kParameter)
        server->setVSTValue(event.parameterId, event.value);
    else
        server->sendNoteData(event.bytes, 3);
    {
        std::lock_guard lock(m_forwardMutex);
        m_forwardBusy = false;
    }
    m_forwardIdle.notify_all();
}

// Replaces the current server; null only detaches.
void VstR7q::attach(VstIEditorConnect* server)
{
    detach();
    if (!server)
        return;
    std::uint64_t session = 0;
    {
        std::lock_guard lock(m_forwardMutex);
        // A fresh number for each connection, even when the same server returns, so events queued
        // before the reconnect no longer match and are dropped.
        session = ++m_nextSession;
        m_forwardServer = server;
        m_forwardSession = session;
    }
    m_server = server;
    // Published last: once process sees the new session and tags events with it, the forwarding
    // side already knows the server it belongs to.
    m_session.store(session, std::memory_order_release);
}

// When this returns, the forwarding thread is out of the old server and will not enter it again.
// Clearing m_session first stops process from queueing more; events already queued fail the
// session check in deliver.
void VstR7q::detach()
{
    m_session.store(0, std::memory_order_release);
    m_server = nullptr;
    std::unique_lock lock(m_forwardMutex);
    m_forwardServer = nullptr;
    m_forwardSession = 0;
    // A call that is on its way to the old server ends before the server is let go.
    m_forwardIdle.wait(lock, [this] { return !m_forwardBusy; });
}

// --- latency

uint32 PLUGIN_API VstR7q::getLatencySamples()
{
    VstIEditorConnect* server = m_server.load();
    if (!server || !m_unicodeHost.load())
        return 0;
    // Connection type 2 at 48000 Hz gives 5 * 48000 / 1000 = 240 samples; type 0 at 44100 Hz gives
    // 44.1, cut to 44. The latency is 0 until a server is attached and kUnicodeMessage has set
    // m_unicodeHost.
    const double milliseconds = latencyMilliseconds(server->getConnectType());
    const double samples = milliseconds * m_sampleRate.load() / 1000.0;
    return samples > 0 ? static_cast<uint32>(samples) : 0;
}

// --- state

tresult PLUGIN_API VstR7q::getState(IBStream* stream)
{
    VstIEditorConnect* server = m_server.load();
    if (!server || !stream)
        return kResultFalse;
    const VstByteBlock* payload = server->getSaveData();
    const std::size_t size = payload ? payload->size() : 0;
    // The size is stored in a signed 32-bit field, which can hold no more than this.
    if (size > 0x7FFFFFFF)
    {
        trace("saved state not written: the editor's %zu bytes exceed a frame", size);
        return kResultFalse;
    }
    IBStreamer streamer(stream, kLittleEndian);
    // The frame is a zero, the payload's size and then the payload itself, both fields 32-bit
    // little-endian. Three bytes of payload are written as 00 00 00 00 03 00 00 00 followed by
    // those three; setState reads the same layout.
    if (!streamer.writeInt32(0) || !streamer.writeInt32(static_cast<int32>(size)))
        return kResultFalse;
    if (size == 0)
        return kResultOk;
    return stream->write(const_cast<std::uint8_t*>(payload->data()), static_cast<int32>(size));
}

tresult PLUGIN_API VstR7q::setState(IBStream* stream)
{
    const HostCallScope scope;
    VstIEditorConnect* server = m_server.load();
    if (!server)
        return kResultOk;
    // The type of host decides what the stream means: a file path from the standalone program, the
    // frame written by getState from others.
    if (server->getVSTHostType() == VSTHostType::kStandaloneHost)
    {
        // The standalone program hands the UTF-16 path of an editor file, terminated, in a memory stream.
        if (!stream)
            return kResultOk;
        const int64 length = streamSize(stream);
        if (length <= 0)
            return kResultOk;
        if (length > kMaxStateBytes)
        {
            trace("editor file path refused: its %lld bytes exceed the limit of %lld",
                  static_cast<long long>(length), static_cast<long long>(kMaxStateBytes));
            return kResultFalse;
        }
        std::vector<char16> path;
        try
        {
            // Twice the bytes read, zero-filled, so that the text is always terminated.
            path.assign(std::size_t(length), 0);
        }
        catch (const std::bad_alloc&)
        {
            trace("editor file path refused: no memory for %lld bytes", static_cast<long long>(length));
            return kResultFalse;
        }
        int32 got = 0;
        if (stream->read(path.data(), static_cast<int32>(length), &got) != kResultOk)
            return kResultOk;
        return server->loadEditorFileFromPath(path.data()) == VstServerStatus::kOk ? kResultOk : kResultFalse;
    }

    if (!stream)
    {
        trace("saved state refused: no stream");
        return kResultFalse;
    }
    // An empty state (the component chunk of the plug-in's own preset files) holds nothing to restore.
    {
        const int64 end = streamSize(stream);
        int64 here = 0;
        if (end >= 0 && stream->tell(&here) == kResultOk && here >= end)
            return kResultOk;
    }
    IBStreamer streamer(stream, kLittleEndian);
    int32 first = 0;
    if (!streamer.readInt32(first))
    {
        trace("saved state refused: the stream ends before its first field");
        return kResultFalse;
    }
    // getState writes 0 here. Any other value is accepted without reading on, and the editor keeps
    // what it has.
    if (first != 0)
        return kResultOk;
    int32 size = 0;
    if (!streamer.readInt32(size))
    {
        trace("saved state refused: the stream ends before its size");
        return kResultFalse;
    }
    if (size < 1)
    {
        trace("saved state refused: its size %d is below 1", size);
        return kResultFalse;
    }
    // Checked before the buffer is allocated, so a damaged size field cannot ask for more memory
    // than the limit.
    if (size > kMaxStateBytes)
    {
        trace("saved state refused: its size %d exceeds the limit of %lld bytes", size,
              static_cast<long long>(kMaxStateBytes));
        return kResultFalse;
    }
    const int64 end = streamSize(stream);
    const int64 at = streamer.tell();
    // A stream of 108 bytes has 100 left after the two fields, so a size of 101 is refused before
    // anything is allocated. If the stream cannot tell its size or position this test is skipped,
    // and the count of bytes read below catches a short stream.
    if (end >= 0 && at >= 0 && size > end - at)
    {
        trace("saved state refused: its size %d is beyond the %lld bytes the stream holds", size,
              static_cast<long long>(end - at));
        return kResultFalse;
    }
    // The payload is collected here in full before the server sees it, so a stream that breaks off
    // leaves the editor's state alone.
    std::vector<std::uint8_t> payload;
    try
    {
        payload.assign(std::size_t(size), 0);
    }
    catch (const std::bad_alloc&)
    {
        trace("saved state refused: no memory for %d bytes", size);
        return kResultFalse;
    }
    int32 got = 0;
    if (stream->read(payload.data(), size, &got) != kResultOk || got != size)
    {
        trace("saved state refused: the stream ends after %d of its %d bytes", got, size);
        return kResultFalse;
    }
    // The editor takes a state whole or not at all; the host learns which.
    if (const std::int32_t loaded = server->setLoadData(payload.data(), static_cast<std::uint32_t>(size));
        loaded != VstServerStatus::kOk)
    {
        trace("saved state refused by the editor (status 0x%08X): the editor keeps its present state",
              static_cast<unsigned int>(loaded));
        return kResultFalse;
    }
    return kResultOk;
}

// --- messages from the controller

tresult PLUGIN_API VstR7q::notify(IMessage* message)
{
    const HostCallScope scope;
    const char* id = message ? message->getMessageID() : nullptr;
    IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    // Messages that are unknown, incomplete or refused still return kResultOk; only the trace
    // tells of a refused connection.
    if (!id)
        return kResultOk;
    if (std::strcmp(id, kConnectMessage) == 0)
    {
        const void* data = nullptr;
        uint32 size = 0;
        if (!attributes || attributes->getBinary(kConnectBinary, data, size) != kResultOk || !data ||
            size != sizeof(VstIEditorConnect*))
        {
            trace("connection message ignored: it holds no server address of %zu bytes",
                  sizeof(VstIEditorConnect*));
            return kResultOk;
        }
        VstIEditorConnect* server = nullptr;
        // The attribute holds the pointer's own bytes. They are copied out because the host's
        // buffer need not be aligned for a pointer.
        std::memcpy(&server, data, sizeof server);
        // A null address passes this test on purpose of the branch below: attach then only lets
        // the present server go.
        if (server && !ServerRegistry::holds(server))
        {
            trace("connection message ignored: it names no editor server of this plug-in");
            return kResultOk;
        }
        attach(server);
        if (server)
        {
            // The server gets its way back to this object only after attach has finished.
            server->setVstEffectInterface(this);
            server->setStartMode(m_startMode);
        }
    }
    else if (std::strcmp(id, kDisconnectMessage) == 0)
    {
        // The pointer is taken before detach clears m_server. The server has to be alive still, as
        // it is called once more after the detach to drop its pointer to this object.
        if (VstIEditorConnect* server = m_server.load())
        {
            detach();
            server->setVstEffectInterface(nullptr);
        }
    }
    else if (std::strcmp(id, kUnicodeMessage) == 0)
    {
        int64 value = 0;
        // A message without the value leaves the flag as it was.
        if (attributes && attributes->getInt(kUnicodeBinary, value) == kResultOk)
            m_unicodeHost = value != 0;
    }
    return kResultOk;
}
