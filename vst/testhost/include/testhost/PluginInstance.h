#pragma once
// A plug-in under test, driven the way a host drives it: load its bundle, create and initialise component and
// controller with the test host as context, connect them, set the host's component handler, process blocks on
// the calling or on an audio thread, save and restore state, open the "editor" view in a host view, and
// terminate and unload in the standalone program's order.
//
// Everything but process runs on the GUI thread. Objects the module made are created through the hosting
// kit's Module, so the module stays loaded until they are all released.

#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/appserver/HostView.h"
#include "testhost/TestHost.h"
#include "vst3lite/Processor.h"
#include "vst3lite/hosting/Module.h"

namespace TestHost
{

// One block for process: its length, parameter points and input events.
class Block
{
public:
    Block& samples(Steinberg::int32 count);
    // One queue for the parameter with a point per value, at sample offsets 0, 1, 2 ...
    Block& param(Steinberg::Vst::ParamID id, std::initializer_list<Steinberg::Vst::ParamValue> values);
    Block& paramAt(Steinberg::Vst::ParamID id, Steinberg::int32 offset, Steinberg::Vst::ParamValue value);
    Block& noteOn(Steinberg::int16 channel, Steinberg::int16 pitch, float velocity,
                  Steinberg::int32 offset = 0);
    Block& noteOff(Steinberg::int16 channel, Steinberg::int16 pitch, float velocity = 0,
                   Steinberg::int32 offset = 0);
    Block& event(const Steinberg::Vst::Event& event);

    Steinberg::int32 sampleCount() const { return m_samples; }
    struct Point
    {
        Steinberg::Vst::ParamID id;
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    const std::vector<Point>& points() const { return m_points; }
    const std::vector<Steinberg::Vst::Event>& events() const { return m_events; }

private:
    Steinberg::int32 m_samples = 64;
    std::vector<Point> m_points;
    std::vector<Steinberg::Vst::Event> m_events;
};

struct ProcessResult
{
    Steinberg::tresult result = Steinberg::kNotInitialized;
    // The output events in order. Data events point at bytes that were valid during the call only.
    std::vector<Steinberg::Vst::Event> outputEvents;
    // The output parameter changes: per parameter its (offset, value) points.
    std::map<Steinberg::Vst::ParamID, std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>>>
        outputParameters;
    std::thread::id thread;
};

// The plug-in's state as a host keeps it: the component's and the controller's streams.
struct PluginState
{
    std::vector<char> component;
    std::vector<char> controller;
};

class PluginInstance
{
public:
    enum class Connection
    {
        BothWays,
        // The controller's point to the component's only, as the standalone program connects.
        ControllerToComponent
    };
    enum class Thread
    {
        Caller,
        Audio
    };

    explicit PluginInstance(Host& host);
    // Terminates what is still set up and unloads the module.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Loads the bundle (an absolute path to a "<Name>.vst3" folder); false with error() on failure.
    bool load(const std::string& bundlePath);
    Steinberg::Vst::Hosting::Module* module() const { return m_module.get(); }
    const std::string& error() const { return m_error; }

    // Creates the component of the class (by default the first class of category "Audio Module Class") and
    // initialises it with the host; then, unless the component is its own controller, creates the controller
    // of the class the component names and initialises it with the host. False (with error()) at the first
    // failed step.
    bool create();
    bool create(const Steinberg::FUID& componentClass);
    Steinberg::Vst::IComponent* component() const { return m_component.get(); }
    Steinberg::Vst::IEditController* controller() const { return m_controller.get(); }
    bool isSingleObject() const { return m_singleObject; }

    // Connects the two connection points; nothing to connect for a single object (true).
    bool connect(Connection connection = Connection::BothWays);
    // Sets the host's component handler on the controller.
    bool setComponentHandler();

    // setupProcessing, then setActive and setProcessing on; process calls it when nothing is active yet.
    bool activate(double sampleRate = 44100.0, Steinberg::int32 maxSamples = 1024);
    // One process call with the block's parameter changes and events; output events and parameter changes are
    // collected. Thread::Audio runs it on the instance's audio thread (one thread for its life) and waits.
    ProcessResult process(const Block& block, Thread thread = Thread::Caller);
    std::thread::id audioThreadId();

    // The component's and the controller's getState; nothing when either fails.
    std::optional<PluginState> getState();
    // The component's setState, the controller's setComponentState with the same bytes, then the controller's
    // setState; false when any of them fails.
    bool setState(const PluginState& state);
    // Loads a preset file as a host does: the preset reader reads its chunk list; the "Comp" chunk goes to
    // the component's setState and the "Cont" chunk to the controller's, each when the file has it. False
    // (with error()) when the container is broken, and then nothing reaches the plug-in, or when either
    // refuses its chunk.
    bool loadPreset(Steinberg::IBStream* file);
    bool loadPreset(const std::string& path);

    // As some Linux hosts answer a restart: the host's component handler answers every restartComponent,
    // whatever its flags, by taking the state (the component's getState) and setting it again (the
    // component's setState, then the controller's setComponentState with the same bytes), guarded only
    // against a restart asked inside that answer, which goes unanswered. On until switched off or the
    // instance terminates; reloads() counts the answers given.
    void reloadOnEveryRestart(bool on);
    int reloads() const { return m_reloads.load(); }

    // Asks the controller for the view, which must support the host-view platform type, and attaches it to a
    // QtHostView over a new offscreen window of the view's size. Null (and nothing kept) when any step fails.
    Steinberg::IPlugView* openView(Steinberg::FIDString name = "editor");
    // As a Linux host does: asks for the view, which must support "X11EmbedWindowID", gives it a frame that
    // offers the run loop (none when null) and attaches it to the host's X11 window. Null (and nothing kept)
    // when any step fails. closeView removes it.
    Steinberg::IPlugView* openX11View(std::uint64_t window, Steinberg::IRunLoop* runLoop,
                                      Steinberg::FIDString name = "editor");
    Steinberg::IPlugView* view() const { return m_view.get(); }
    QWidget* viewWindow() const { return m_viewWindow.get(); }
    INativeHostView* hostView() const { return m_hostView.get(); }
    PlugFrame* frame() const { return m_frame.get(); }
    // removed(); when the view refuses (anything but kResultOk) the view stays and the answer is false.
    bool closeView();

    // In the standalone program's order: the view removed and released; the controller's point disconnected
    // from the component's (and the other way when connected both ways) and both released; the component
    // terminated; the controller terminated unless it is the component; both released. Processing is switched
    // off first. False, with nothing changed, when the view refuses its removal.
    bool terminate();
    // Terminates, then unloads the module (see Module::unload); true when it was unloaded at once.
    bool unload();

private:
    class AudioThread;

    bool fail(std::string why);
    void collect();
    void reloadForRestart();

    Host& m_host;
    std::unique_ptr<Steinberg::Vst::Hosting::Module> m_module;
    std::string m_error;
    Steinberg::IPtr<Steinberg::Vst::IComponent> m_component;
    Steinberg::IPtr<Steinberg::Vst::IEditController> m_controller;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> m_processor;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> m_componentPoint;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> m_controllerPoint;
    Connection m_connection = Connection::BothWays;
    bool m_singleObject = false;
    bool m_active = false;
    Steinberg::IPtr<Steinberg::IPlugView> m_view;
    Steinberg::IPtr<PlugFrame> m_frame;
    std::unique_ptr<QWidget> m_viewWindow;
    std::unique_ptr<QtHostView> m_hostView;
    std::unique_ptr<AudioThread> m_audioThread;
    bool m_reloadOnRestart = false;
    std::atomic<bool> m_reloading{false}; // a restart's answer is under way
    std::atomic<int> m_reloads{0};
};

// A creator for the host's component factory that makes an object of a class of the module, through the
// module (so it keeps the module loaded).
ComponentFactory::Creator moduleClass(Steinberg::Vst::Hosting::Module& module, const Steinberg::FUID& cid);

} // namespace TestHost
