#pragma once
// The standalone program's VST 3 host: the host object the plug-in is initialised with, the module of the
// plug-in bundle, and the provider that sets the plug-in up, shows its editor view in the main window, hands
// it opened files and takes it down again.
//
// The host names itself "Standalone", which the plug-in takes for the standalone program (host type 1), and
// answers isUnicodeApplication 0, which the plug-in reads as 16-bit texts. Everything runs on the program's
// main thread, the Qt GUI thread; the plug-in's own threads stay inside the plug-in.

#include <QPointer>
#include <QSettings>

#include <memory>
#include <string>
#include <vector>

#include "platform/appserver/HostView.h"
#include "vst3lite/HostExtensions.h"
#include "vst3lite/PlugView.h"
#include "vst3lite/Processor.h"
#include "vst3lite/hosting/HostApplication.h"
#include "vst3lite/hosting/Module.h"

class QWidget;
class VSTMainWindow;

namespace Steinberg::Vst
{

class VSTHost;

// The host's texts.
extern const char16 kHostName[];    // "Standalone"
extern const char16 kVersionName[]; // "Version 1.6.6"
extern const char16 kBuildName[];   // "Build 28"
// The version a plug-in bundle's class 0 must report to be run.
inline constexpr const char* kPluginVersion = "1.6.6";
// The settings of the window's position: organisation, application and the two keys.
inline constexpr const char* kOrganization = "Korvel";
inline constexpr const char* kEditorRegistryName = "TarnlowEditor";
inline constexpr const char* kRegistryKeyWindowX = "/Standalone/WindowX";
inline constexpr const char* kRegistryKeyWindowY = "/Standalone/WindowY";
inline constexpr const char* kWindowTitle = "Tarnlow A / Tarnlow B Editor";

// The module of the plug-in bundle: loaded at construction (ModuleEntry, then GetPluginFactory), unloaded at
// destruction (the factory released, then ModuleExit and the library closed, once nothing it made is held).
class VSTModule
{
public:
    explicit VSTModule(const std::string& bundlePath);
    ~VSTModule();
    VSTModule(const VSTModule&) = delete;
    VSTModule& operator=(const VSTModule&) = delete;

    bool isValid() const { return m_module && m_module->factory(); }
    // Why the module is not valid.
    const std::string& error() const { return m_error; }
    // Borrowed; null when not valid.
    IPluginFactory* factory() const { return m_module ? m_module->factory() : nullptr; }
    Hosting::Module* module() const { return m_module.get(); }

private:
    std::unique_ptr<Hosting::Module> m_module;
    std::string m_error;
};

// Sets up one plug-in class of the module and owns what it made: component, controller, their connection
// points, the controller's external-effect interface, the editor view and the main window.
class VSTPlugProvider
{
public:
    // The module (borrowed) gives the factory; objects are made through it so that the library stays loaded
    // while they live.
    VSTPlugProvider(VSTModule& module, const PClassInfo& classInfo, VSTHost* host);
    // Takes the plug-in down if it is still set up (also when its view refuses), writes the window's position
    // to the settings and destroys the window.
    ~VSTPlugProvider();
    VSTPlugProvider(const VSTPlugProvider&) = delete;
    VSTPlugProvider& operator=(const VSTPlugProvider&) = delete;

    // Creates, initialises and connects the plug-in and shows its editor view in the main window. False at
    // the first failed step, with the cause in error().
    bool setupPlugin();
    // Removes and releases the view, disconnects and releases the points, terminates the component and then
    // the controller (unless the component is its own), and releases both. False, with nothing changed, when
    // the view refuses its removal.
    bool terminatePlugin();
    // Hands the path of a file to open to the component's setState: its UTF-16 text with the terminating
    // zero. kResultFalse without a component.
    tresult applicationFileOpen(const std::u16string& path);

    // The main window; null before the set-up made it.
    QWidget* mainWindow() const;
    VSTMainWindow* window() const { return m_mainWindow.get(); }
    INativeHostView* hostView() const;

    // Passed to the view; kResultFalse without one.
    tresult notifyKeyDown(char16 key, int16 keyCode, int16 modifiers);
    tresult notifyKeyUp(char16 key, int16 keyCode, int16 modifiers);
    tresult notifyWheel(float distance);
    tresult notifyFocus(bool state);
    // Disables a standard button of the main window: 0 close, 1 minimise, 2 zoom (maximise).
    void removeWindowButton(int32 button);

    IComponent* component() const { return m_component.get(); }
    IEditController* controller() const { return m_controller.get(); }
    IPlugView* view() const { return m_view.get(); }
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string why);
    void takeDown(bool force);
    void collect();

    IPtr<IComponent> m_component;
    IPtr<IEditController> m_controller;
    IPtr<IConnectionPoint> m_componentPoint;
    IPtr<IConnectionPoint> m_controllerPoint;
    IPtr<IExternalEffectUsingSKI> m_externalEffect;
    IPtr<IPlugView> m_view;
    VSTModule& m_module;
    PClassInfo m_classInfo;
    VSTHost* m_host;
    std::unique_ptr<VSTMainWindow> m_mainWindow;
    QSettings m_settings;
    std::string m_error;
};

class VSTHost : public HostApplication, public IHostApplicationW
{
public:
    // Reference counted: made with one reference. `arguments` are the program's path and the plug-in
    // bundle's path. `runLoop` (optional) is offered to the plug-in for its timers.
    VSTHost(std::vector<std::string> arguments, IRunLoop* runLoop = nullptr);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // IHostApplicationW
    const char16* PLUGIN_API getNameW() override { return kHostName; }
    const char16* PLUGIN_API getVersionW() override { return kVersionName; }
    const char16* PLUGIN_API getBuildW() override { return kBuildName; }
    // The program's path (the first argument, read as UTF-8), cut to 127 characters and terminated.
    tresult PLUGIN_API getApplicationPathW(String128 path) override;
    // 0: the texts above are UTF-16.
    int32 PLUGIN_API isUnicodeApplication() override { return 0; }

    // Loads the bundle (the second argument, made absolute when it resolves) and sets up its first class of
    // category "Audio Module Class". False when any step fails, with the cause in error().
    bool searchVSTModule();
    static bool filterClassCategory(const char* category, const char* wanted);
    // True when a provider exists and the component took the path.
    bool applicationFileOpen(const std::u16string& path);
    QWidget* mainWindow() const;
    VSTPlugProvider* provider() const { return m_provider.get(); }
    VSTModule* module() const { return m_module.get(); }
    const std::string& error() const { return m_error; }

    // The host's end: the provider first (the plug-in taken down, the window's position written, the window
    // destroyed), then the module. Called by the owner before its last release; the destructor calls it too.
    void end();

    // The process's current host, reached by the application object; null when none.
    static VSTHost* current();
    static void setCurrent(VSTHost* host);

protected:
    ~VSTHost() override;

private:
    std::vector<std::string> m_arguments;
    std::unique_ptr<VSTModule> m_module;
    std::unique_ptr<VSTPlugProvider> m_provider;
    std::string m_error;
};

} // namespace Steinberg::Vst
