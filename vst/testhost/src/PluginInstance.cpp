/*
 * Drives a plug-in through its whole life as a host would: load the module, create component and
 * controller, connect them, activate, process blocks, move state, open a view and take it all down
 * again. Block collects the input for one process call, and AudioThread runs that call on a
 * separate thread if asked. Steps that can fail return false and leave the reason in m_error.
 * terminate() undoes the steps in reverse and is also run by unload() and the destructor.
 */
#include "testhost/PluginInstance.h"

#include <cstring>

#include "vst3lite/EditController.h"
#include "vst3lite/PlugView.h"
#include "vst3lite/PresetFile.h"
#include "vst3lite/Streams.h"

namespace TestHost
{

using Steinberg::FIDString;
using Steinberg::FileStream;
using Steinberg::FUID;
using Steinberg::FUnknown;
using Steinberg::IBStream;
using Steinberg::int16;
using Steinberg::int32;
using Steinberg::IPlugView;
using Steinberg::IPtr;
using Steinberg::IRunLoop;
using Steinberg::kNotImplemented;
using Steinberg::kPlatformTypeHostView;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::MemoryStream;
using Steinberg::PClassInfo2;
using Steinberg::queryAs;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::ViewRect;
using Steinberg::Vst::AudioBusBuffers;
using Steinberg::Vst::BusDirection;
using Steinberg::Vst::BusInfo;
using Steinberg::Vst::Event;
using Steinberg::Vst::EventList;
namespace Hosting = Steinberg::Vst::Hosting;
using Steinberg::Vst::IAudioProcessor;
using Steinberg::Vst::IComponent;
using Steinberg::Vst::IConnectionPoint;
using Steinberg::Vst::IEditController;
using Steinberg::Vst::IHostApplication;
using Steinberg::Vst::IParamValueQueue;
using Steinberg::Vst::kAudio;
using Steinberg::Vst::kComponentState;
using Steinberg::Vst::kControllerState;
using Steinberg::Vst::kInput;
using Steinberg::Vst::kOutput;
using Steinberg::Vst::kRealtime;
using Steinberg::Vst::kSample32;
using Steinberg::Vst::ParameterChanges;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::PresetFile;
using Steinberg::Vst::ProcessData;
using Steinberg::Vst::ProcessSetup;

// --- Block

Block& Block::samples(int32 count)
{
    m_samples = count;
    return *this;
}

// Spreads the values over successive samples from offset 0: {0.2, 0.7} puts 0.2 at sample 0 and
// 0.7 at sample 1. Use paramAt for other positions.
Block& Block::param(ParamID id, std::initializer_list<ParamValue> values)
{
    int32 offset = 0;
    for (ParamValue value : values)
        m_points.push_back({id, offset++, value});
    return *this;
}

Block& Block::paramAt(ParamID id, int32 offset, ParamValue value)
{
    m_points.push_back({id, offset, value});
    return *this;
}

Block& Block::noteOn(int16 channel, int16 pitch, float velocity, int32 offset)
{
    // Zeroes the fields that are not set below, such as the bus index.
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOnEvent;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // In VST 3, -1 means that the note has no id, so a note-off is matched by channel and pitch.
    e.noteOn.noteId = -1;
    m_events.push_back(e);
    return *this;
}

Block& Block::noteOff(int16 channel, int16 pitch, float velocity, int32 offset)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOffEvent;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = -1;
    m_events.push_back(e);
    return *this;
}

Block& Block::event(const Event& e)
{
    m_events.push_back(e);
    return *this;
}

// --- the audio thread

// One thread that runs the jobs handed to it, one at a time, while the caller waits.
class PluginInstance::AudioThread
{
public:
    AudioThread() : m_thread([this] { loop(); }) {}
    ~AudioThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        // The loop checks m_stop before it takes a job, so it leaves at the next wake-up and the
        // join returns.
        m_wake.notify_all();
        m_thread.join();
    }

    // Returns only when the job has finished, so the job may refer to the caller's local
    // variables. It must not be called from within a job: the loop can't set m_done until that job
    // returns.
    void run(std::function<void()> job)
    {
        std::unique_lock lock(m_mutex);
        m_job = std::move(job);
        m_done = false;
        // Caller and worker wait on the same condition variable with different predicates, hence
        // notify_all and a predicate on both sides.
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_done; });
    }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [this] { return m_stop || m_job; });
            if (m_stop)
                return;
            std::function<void()> job = std::move(m_job);
            // A moved-from std::function is in an unspecified state. Clearing it keeps the wait
            // above from seeing the same job again.
            m_job = nullptr;
            // The job runs unlocked. The caller is still held in run(), because m_done remains
            // false until the job is over.
            lock.unlock();
            job();
            lock.lock();
            m_done = true;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex; // guards m_job, m_done and m_stop
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_done = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the members above exist
};

// --- PluginInstance

PluginInstance::PluginInstance(Host& host) : m_host(host) {}

PluginInstance::~PluginInstance()
{
    // terminate() fails only when closeView() does, so m_view is set in this branch. Once it has
    // been dropped, the second call gets past that point.
    if (!terminate())
    {
        // The view refused its removal; at the end it goes anyway.
        m_view->setFrame(nullptr);
        m_view.reset();
        terminate();
    }
    // The thread is joined before the module goes, as its jobs run the module's code.
    m_audioThread.reset();
    if (m_module)
        m_module->unload();
}

// Returns false so that callers can write `return fail(...)`. A later failure overwrites the
// reason.
bool PluginInstance::fail(std::string why)
{
    m_error = std::move(why);
    return false;
}

void PluginInstance::collect()
{
    if (m_module)
        m_module->collect();
}

bool PluginInstance::load(const std::string& bundlePath)
{
    if (m_module)
        return fail("a module is loaded already");
    // The loader writes its own reason into m_error. After a failure m_module stays null, so load
    // may be tried again.
    m_module = Hosting::Module::load(bundlePath, &m_error);
    return m_module != nullptr;
}

bool PluginInstance::create()
{
    if (!m_module)
        return fail("no module");
    // Takes the first class of the audio category; for a module with several, pass the wanted
    // class id to the other create.
    for (const PClassInfo2& info : m_module->classes())
        if (std::strcmp(info.category, "Audio Module Class") == 0)
            return create(FUID(info.cid));
    return fail("the module has no class of category \"Audio Module Class\"");
}

// Handles both plug-in designs: one object that is component and controller, or a component that
// names a separate controller class. If a step after the component's creation fails, m_component
// stays set, so terminate() must run before another create.
bool PluginInstance::create(const FUID& componentClass)
{
    if (!m_module)
        return fail("no module");
    if (m_component)
        return fail("a component exists already");
    FUnknown* context = static_cast<IHostApplication*>(&m_host);

    m_component = m_module->createInstance<IComponent>(componentClass);
    if (!m_component)
        return fail("the factory made no component");
    if (m_component->initialize(context) != kResultOk)
        return fail("the component refused initialize");
    m_processor = queryAs<IAudioProcessor>(m_component);

    if (IPtr<IEditController> own = queryAs<IEditController>(m_component))
    {
        // Both pointers now lead to one object that has been initialized once. The flag keeps
        // connect() from joining it to itself and terminate() from ending it twice.
        m_singleObject = true;
        m_controller = own;
        return true;
    }
    TUID classId{};
    if (m_component->getControllerClassId(classId) != kResultOk || !FUID(classId).isValid())
        return fail("the component names no controller class");
    m_controller = m_module->createInstance<IEditController>(FUID(classId));
    if (!m_controller)
        return fail("the factory made no controller");
    if (m_controller->initialize(context) != kResultOk)
        return fail("the controller refused initialize");
    return true;
}

// Needs a successful create(). Unless both ways are asked for, only the controller is told of its
// partner, and the component's connect is not called.
bool PluginInstance::connect(Connection connection)
{
    if (!m_component || !m_controller)
        return fail("nothing to connect");
    if (m_singleObject)
        return true;
    m_componentPoint = queryAs<IConnectionPoint>(m_component);
    m_controllerPoint = queryAs<IConnectionPoint>(m_controller);
    if (!m_componentPoint || !m_controllerPoint)
        return fail("no connection point");
    // Remembered so that terminate() disconnects the same sides that were connected.
    m_connection = connection;
    if (connection == Connection::BothWays && m_componentPoint->connect(m_controllerPoint) != kResultOk)
        return fail("the component refused the connection");
    if (m_controllerPoint->connect(m_componentPoint) != kResultOk)
        return fail("the controller refused the connection");
    return true;
}

bool PluginInstance::setComponentHandler()
{
    if (!m_controller)
        return fail("no controller");
    if (m_controller->setComponentHandler(&m_host.componentHandler()) != kResultOk)
        return fail("the controller refused the component handler");
    return true;
}

// The order matters in VST 3: the setup must be known before the component becomes active, and
// processing is switched on only after that.
bool PluginInstance::activate(double sampleRate, int32 maxSamples)
{
    if (!m_processor)
        return fail("the component is no audio processor");
    ProcessSetup setup{kRealtime, kSample32, maxSamples, sampleRate};
    if (m_processor->setupProcessing(setup) != kResultOk)
        return fail("setupProcessing refused");
    if (m_component->setActive(true) != kResultOk)
        return fail("setActive refused");
    // Processors that need no processing switch may answer kNotImplemented.
    const tresult processing = m_processor->setProcessing(true);
    if (processing != kResultOk && processing != kNotImplemented)
        return fail("setProcessing refused");
    // Set only after all three steps, so process() tries activation again if one of them was
    // refused.
    m_active = true;
    return true;
}

// Creates the thread on first use and keeps it for the life of this instance, so the id can be
// compared with ProcessResult::thread across blocks.
std::thread::id PluginInstance::audioThreadId()
{
    if (!m_audioThread)
        m_audioThread = std::make_unique<AudioThread>();
    return m_audioThread->id();
}

// Builds the complete process data from the block, calls the processor on the chosen thread and
// copies its events and parameter changes into the result. The audio it writes is discarded with
// the local buffers.
ProcessResult PluginInstance::process(const Block& block, Thread thread)
{
    ProcessResult result;
    // Activates with the default arguments if activate() was not called. When that fails, the
    // result comes back with its defaults and the processor is not called.
    if (!m_processor || (!m_active && !activate()))
        return result;

    auto inputChanges = IPtr<ParameterChanges>::adopt(new ParameterChanges);
    for (const Block::Point& point : block.points())
    {
        // An out parameter that both calls below write to; its value is not used.
        int32 index = 0;
        if (IParamValueQueue* queue = inputChanges->addParameterData(point.id, index))
            queue->addPoint(point.offset, point.value, index);
    }
    auto inputEvents = IPtr<EventList>::adopt(new EventList);
    for (Event e : block.events())
        inputEvents->addEvent(e);
    auto outputChanges = IPtr<ParameterChanges>::adopt(new ParameterChanges);
    auto outputEvents = IPtr<EventList>::adopt(new EventList);

    // Silent buffers for every audio bus, as many channels as each bus has.
    const int32 samples = block.sampleCount();
    std::vector<std::vector<float>> channels;
    std::vector<std::vector<float*>> pointers[2];
    std::vector<AudioBusBuffers> busses[2];
    for (BusDirection direction : {kInput, kOutput})
    {
        const int32 count = m_component->getBusCount(kAudio, direction);
        pointers[direction].resize(std::size_t(count));
        for (int32 i = 0; i < count; ++i)
        {
            BusInfo info{};
            // A bus that gives no info gets no channels but keeps its place, so the buffer index
            // still equals the bus index.
            const int32 channelCount =
                m_component->getBusInfo(kAudio, direction, i, info) == kResultOk ? info.channelCount : 0;
            for (int32 c = 0; c < channelCount; ++c)
            {
                channels.emplace_back(std::size_t(samples), 0.0f);
                // The address stays valid when `channels` grows, because a moved vector keeps its
                // heap storage.
                pointers[direction][std::size_t(i)].push_back(channels.back().data());
            }
        }
    }
    // A second pass, because the buffers point into the channel pointer lists. Those lists must be
    // complete first, or growing them would leave channelBuffers32 dangling.
    for (BusDirection direction : {kInput, kOutput})
    {
        for (auto& channelPointers : pointers[direction])
        {
            AudioBusBuffers buffers{};
            buffers.numChannels = static_cast<int32>(channelPointers.size());
            buffers.channelBuffers32 = channelPointers.data();
            busses[direction].push_back(buffers);
        }
    }

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = samples;
    data.numInputs = static_cast<int32>(busses[kInput].size());
    data.numOutputs = static_cast<int32>(busses[kOutput].size());
    data.inputs = busses[kInput].data();
    data.outputs = busses[kOutput].data();
    data.inputParameterChanges = inputChanges;
    data.outputParameterChanges = outputChanges;
    data.inputEvents = inputEvents;
    data.outputEvents = outputEvents;

    // Captures by reference, which holds on the audio thread as well, since run() waits for the
    // end of the call.
    auto call = [&]
    {
        result.thread = std::this_thread::get_id();
        result.result = m_processor->process(data);
    };
    if (thread == Thread::Audio)
    {
        // Called for its side effect of creating the thread, not for the id.
        audioThreadId();
        m_audioThread->run(call);
    }
    else
    {
        call();
    }

    for (int32 i = 0; i < outputEvents->getEventCount(); ++i)
    {
        Event e{};
        if (outputEvents->getEvent(i, e) == kResultOk)
            result.outputEvents.push_back(e);
    }
    for (int32 i = 0; i < outputChanges->getParameterCount(); ++i)
    {
        IParamValueQueue* queue = outputChanges->getParameterData(i);
        if (!queue)
            continue;
        // Creates the entry even if the queue turns out to hold no points, so a parameter that was
        // only announced still appears.
        auto& points = result.outputParameters[queue->getParameterId()];
        for (int32 p = 0; p < queue->getPointCount(); ++p)
        {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(p, offset, value) == kResultOk)
                points.emplace_back(offset, value);
        }
    }
    return result;
}

namespace plugin_instance
{

std::vector<char> bytesOf(const MemoryStream& stream)
{
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

IPtr<MemoryStream> streamOf(const std::vector<char>& bytes)
{
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    if (!bytes.empty())
        stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()));
    // Writing left the position at the end; without the seek the plug-in would read nothing. Empty
    // input gives an empty stream, not a null pointer.
    stream->seek(0, IBStream::kIBSeekSet);
    return stream;
}

// kNotImplemented means the object keeps no state of that kind.
bool succeeded(tresult result)
{
    return result == kResultOk || result == kNotImplemented;
}

} // namespace plugin_instance
using plugin_instance::bytesOf;
using plugin_instance::streamOf;
using plugin_instance::succeeded;

// The component must deliver its state. A controller may answer kNotImplemented, and its part is
// then whatever it wrote, normally nothing.
std::optional<PluginState> PluginInstance::getState()
{
    if (!m_component || !m_controller)
        return std::nullopt;
    auto componentStream = IPtr<MemoryStream>::adopt(new MemoryStream);
    if (m_component->getState(componentStream) != kResultOk)
        return std::nullopt;
    auto controllerStream = IPtr<MemoryStream>::adopt(new MemoryStream);
    if (!succeeded(m_controller->getState(controllerStream)))
        return std::nullopt;
    return PluginState{bytesOf(*componentStream), bytesOf(*controllerStream)};
}

// Restores in three steps: the component, then the controller's view of the component, then the
// controller's own state. A refusal stops there, and the steps already done are not rolled back.
bool PluginInstance::setState(const PluginState& state)
{
    if (!m_component || !m_controller)
        return fail("nothing to restore");
    if (m_component->setState(streamOf(state.component)) != kResultOk)
        return fail("the component refused its state");
    // Uses a new stream on the same bytes, because the component has moved the position of the
    // first one.
    if (!succeeded(m_controller->setComponentState(streamOf(state.component))))
        return fail("the controller refused the component's state");
    if (!succeeded(m_controller->setState(streamOf(state.controller))))
        return fail("the controller refused its state");
    return true;
}

bool PluginInstance::loadPreset(IBStream* file)
{
    if (!m_component || !m_controller)
        return fail("nothing to load into");
    PresetFile preset(file);
    if (!preset.readChunkList())
        return fail("the preset's container is broken");
    // A preset without this chunk leaves the component as it is; the same holds for the
    // controller's chunk below. Neither absence is an error.
    if (IPtr<IBStream> chunk = IPtr<IBStream>::adopt(preset.openChunk(kComponentState)))
        if (m_component->setState(chunk) != kResultOk)
            return fail("the component refused the preset");
    if (IPtr<IBStream> chunk = IPtr<IBStream>::adopt(preset.openChunk(kControllerState)))
        if (!succeeded(m_controller->setState(chunk)))
            return fail("the controller refused the preset");
    return true;
}

bool PluginInstance::loadPreset(const std::string& path)
{
    auto file = IPtr<FileStream>::adopt(FileStream::open(path.c_str(), "rb"));
    if (!file)
        return fail("the preset cannot be opened");
    return loadPreset(file.get());
}

// Makes each restart request trigger a reload of the plug-in's own state. The host's handler has a
// single slot for this, so instances that share a host replace each other's answer.
void PluginInstance::reloadOnEveryRestart(bool on)
{
    m_reloadOnRestart = on;
    // The answer captures this instance, so it must be removed before the instance dies.
    // terminate() does that while m_reloadOnRestart is set.
    if (on)
        m_host.componentHandler().setRestartAnswer([this](int32) { reloadForRestart(); });
    else
        m_host.componentHandler().setRestartAnswer(nullptr);
}

void PluginInstance::reloadForRestart()
{
    // Setting a state may itself make the plug-in request a restart, which would lead back here.
    // The exchange comes last in the test, so a return for a missing object leaves the flag
    // untouched.
    if (!m_component || !m_controller || m_reloading.exchange(true))
        return;
    auto taken = IPtr<MemoryStream>::adopt(new MemoryStream);
    if (m_component->getState(taken) == kResultOk)
    {
        const std::vector<char> bytes = bytesOf(*taken);
        m_component->setState(streamOf(bytes));
        m_controller->setComponentState(streamOf(bytes));
        // Counts only reloads for which the component gave its state.
        ++m_reloads;
    }
    m_reloading = false;
}

IPlugView* PluginInstance::openView(FIDString name)
{
    // One view at a time; closeView() has to succeed before another can be opened.
    if (!m_controller || m_view)
        return nullptr;
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(m_controller->createView(name));
    if (!view)
        return nullptr;
    m_module->track(view);
    ViewRect rect;
    if (view->isPlatformTypeSupported(kPlatformTypeHostView) != kResultTrue ||
        view->getSize(&rect) != kResultOk)
    {
        view.reset();
        collect();
        return nullptr;
    }
    auto window = std::make_unique<QWidget>();
    // Clamped to 1, since a view may report an empty rectangle: a width of 0 gives a window 1
    // pixel wide.
    window->resize(std::max(1, rect.getWidth()), std::max(1, rect.getHeight()));
    auto hostView = std::make_unique<QtHostView>(window.get());
    auto frame = IPtr<PlugFrame>::adopt(new PlugFrame);
    // The plain pointer stays right after the window moves into m_viewWindow, since only its
    // ownership changes hands.
    QWidget* resized = window.get();
    frame->onResize = [resized](const ViewRect& size)
    { resized->resize(std::max(1, size.getWidth()), std::max(1, size.getHeight())); };
    // The frame is set before attaching, so the view can already ask for a resize while it
    // attaches.
    view->setFrame(frame);
    window->show();
    void* parent = reinterpret_cast<void*>(handleOfHostView(hostView.get()));
    if (view->attached(parent, kPlatformTypeHostView) != kResultOk)
    {
        // The view must forget the frame and be released before this function returns and destroys
        // the frame, the host view and the window.
        view->setFrame(nullptr);
        view.reset();
        collect();
        return nullptr;
    }
    m_view = std::move(view);
    m_frame = std::move(frame);
    m_hostView = std::move(hostView);
    m_viewWindow = std::move(window);
    return m_view.get();
}

// Attaches the view to a window that the caller owns. No widget is made and onResize stays empty,
// so a resize request is logged and passed straight back to the view.
IPlugView* PluginInstance::openX11View(std::uint64_t window, IRunLoop* runLoop, FIDString name)
{
    if (!m_controller || m_view)
        return nullptr;
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(m_controller->createView(name));
    if (!view)
        return nullptr;
    m_module->track(view);
    ViewRect rect;
    auto frame = IPtr<PlugFrame>::adopt(new PlugFrame);
    frame->runLoop = runLoop;
    // The tests run from left to right and stop at the first refusal. The frame comes before
    // attaching because the view gets its run loop by querying the frame.
    if (view->isPlatformTypeSupported("X11EmbedWindowID") != kResultTrue ||
        view->getSize(&rect) != kResultOk || view->setFrame(frame) != kResultOk ||
        view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)), "X11EmbedWindowID") !=
            kResultOk)
    {
        view->setFrame(nullptr);
        view.reset();
        collect();
        return nullptr;
    }
    m_view = std::move(view);
    m_frame = std::move(frame);
    return m_view.get();
}

bool PluginInstance::closeView()
{
    if (!m_view)
        return true;
    // When the view refuses, everything stays in place and the call can be repeated.
    if (m_view->removed() != kResultOk)
        return false;
    m_view->setFrame(nullptr);
    m_view.reset();
    collect();
    // The host view was built on the window, so it goes first. The frame goes last, after the view
    // has let go of it.
    m_hostView.reset();
    m_viewWindow.reset();
    m_frame.reset();
    return true;
}

// Can be called repeatedly: parts that are already gone are skipped. It returns false only when
// the view refuses to close, and then nothing else has been touched.
bool PluginInstance::terminate()
{
    if (!closeView())
        return false;
    if (m_reloadOnRestart)
        reloadOnEveryRestart(false);
    if (m_active)
    {
        // The reverse of activate(): stop processing first, then deactivate.
        m_processor->setProcessing(false);
        m_component->setActive(false);
        m_active = false;
    }
    if (m_componentPoint && m_controllerPoint)
    {
        m_controllerPoint->disconnect(m_componentPoint);
        if (m_connection == Connection::BothWays)
            m_componentPoint->disconnect(m_controllerPoint);
    }
    m_componentPoint.reset();
    m_controllerPoint.reset();
    if (m_component)
        m_component->terminate();
    // A single object was already ended through m_component.
    if (m_controller && !m_singleObject)
        m_controller->terminate();
    m_processor.reset();
    m_component.reset();
    m_controller.reset();
    m_singleObject = false;
    // Comes after the references above are dropped, so the module sees which objects are really
    // gone.
    collect();
    return true;
}

bool PluginInstance::unload()
{
    terminate();
    if (!m_module)
        return true;
    const bool unloaded = m_module->unload();
    // Dropped whatever the answer was, so load() can be used again.
    m_module.reset();
    return unloaded;
}

// Makes a creator for ComponentFactory::registerClass. It holds the module by reference, so the
// module must outlive the creator; the class id is copied. take() hands the new object's reference
// to the caller, who must release it.
ComponentFactory::Creator moduleClass(Hosting::Module& module, const FUID& cid)
{
    return [&module, cid]() -> FUnknown* { return module.createInstance<FUnknown>(cid).take(); };
}

} // namespace TestHost
