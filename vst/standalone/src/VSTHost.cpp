/*
 * Runs one plug-in bundle in one window: it loads the module named by the program's second
 * argument, builds the component, controller and editor view of the first audio class found there,
 * and takes them down again. searchVSTModule() drives the start and the provider's setupPlugin()
 * does the steps; a step that fails leaves its reason in an error string and the objects made so
 * far in the members, where the takedown finds them. After that, keys, wheel, focus and file paths
 * pass through the provider to the view or the component. At the end the plug-in's objects are
 * released before the library is unloaded, because their code lives in it.
 */
#include "VSTHost.h"

#include <QString>
#include <QVariant>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "VSTMainWindow.h"
#include "vst3lite/Streams.h"

namespace Steinberg::Vst
{

namespace vst_host
{

// Not owned. setCurrent() sets it, and a host that is destroyed clears it only when it is the one
// stored here.
VSTHost* g_current = nullptr;

constexpr const char* kAudioModuleClass = "Audio Module Class";
constexpr FIDString kEditorViewName = "editor";
// The standard buttons of a window.
constexpr int32 kCloseButton = 0;
constexpr int32 kMinimizeButton = 1;
constexpr int32 kZoomButton = 2;

// A relative path is resolved against the current working directory. When realpath() fails, for
// example because nothing exists there, the path goes on unchanged, so that loading it is what
// reports the error. An absolute path is returned as given, with its symbolic links unresolved.
std::string absoluteBundlePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    // realpath() needs a caller's buffer of at least PATH_MAX bytes.
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

} // namespace vst_host
using vst_host::absoluteBundlePath;
using vst_host::g_current;
using vst_host::kAudioModuleClass;
using vst_host::kCloseButton;
using vst_host::kEditorViewName;
using vst_host::kMinimizeButton;
using vst_host::kZoomButton;

// "Version " "1" "." "6" "." "6" and "Build " "28".
const char16 kHostName[] = u"Standalone";
const char16 kVersionName[] = u"Version "
                              u"1"
                              u"."
                              u"6"
                              u"."
                              u"6";
const char16 kBuildName[] = u"Build "
                            u"28";

// --- module

VSTModule::VSTModule(const std::string& bundlePath)
{
    // A module that loads but has no factory stays in m_module with m_error set, so the destructor
    // still unloads it.
    m_module = Hosting::Module::load(bundlePath, &m_error);
    if (m_module && !m_module->factory())
        m_error = "the bundle gave no plug-in factory";
}

// Everything made from the module must be gone by now; VSTHost::end() sees to that by destroying
// the provider first.
VSTModule::~VSTModule()
{
    if (m_module)
        (void)m_module->unload();
}

// --- provider

VSTPlugProvider::VSTPlugProvider(VSTModule& module, const PClassInfo& classInfo, VSTHost* host)
    : m_module(module), m_classInfo(classInfo), m_host(host),
      m_settings(QSettings::UserScope, QLatin1String(kOrganization), QLatin1String(kEditorRegistryName))
{
}

// The view is taken out before the window is destroyed, since it is attached to the window's host
// view. The position is read while the window still exists, and setupPlugin() reads it back at the
// next start.
VSTPlugProvider::~VSTPlugProvider()
{
    takeDown(true);
    if (m_mainWindow)
    {
        m_settings.setValue(QLatin1String(kRegistryKeyWindowX), m_mainWindow->x());
        m_settings.setValue(QLatin1String(kRegistryKeyWindowY), m_mainWindow->y());
        m_settings.sync();
        m_mainWindow.reset();
    }
}

// Returns false so that a failing step can record its reason and leave in one statement.
bool VSTPlugProvider::fail(std::string why)
{
    m_error = std::move(why);
    return false;
}

void VSTPlugProvider::collect()
{
    if (Hosting::Module* module = m_module.module())
        (void)module->collect();
}

// Nothing is rolled back on a failure: what was made stays in the members, and takeDown(), which
// checks each one for null, releases it when the provider is destroyed.
bool VSTPlugProvider::setupPlugin()
{
    IPluginFactory* factory = m_module.factory();
    Hosting::Module* module = m_module.module();
    if (!factory || !module)
        return fail("no plug-in factory");

    // 1. Only the version this program was made for is run.
    IPtr<IPluginFactory2> factory2 = queryAs<IPluginFactory2>(factory);
    PClassInfo2 first;
    if (!factory2 || factory2->getClassInfo2(0, &first) != kResultOk)
        return fail("the plug-in factory gives no extended class information");
    // The version is a fixed-size field that may be filled without a terminator, so both the
    // comparison and the text of the message are bounded by its size.
    if (std::strncmp(first.version, kPluginVersion, sizeof first.version) != 0)
        return fail("the plug-in's version is \"" +
                    std::string(first.version, strnlen(first.version, sizeof first.version)) +
                    "\", this program runs \"" + kPluginVersion + "\"");

    // 2. The component.
    FUnknown* context = static_cast<IHostApplication*>(m_host);
    m_component = module->createInstance<IComponent>(FUID(m_classInfo.cid));
    if (!m_component)
        return fail("the plug-in made no component");
    if (m_component->initialize(context) != kResultOk)
        return fail("the plug-in's component refused to initialise");

    // 3. A component that is its own controller is not run.
    if (queryAs<IEditController>(m_component))
        return fail("the plug-in is a single object (component and controller at once)");

    // 4. The controller.
    TUID controllerClass{};
    if (m_component->getControllerClassId(controllerClass) != kResultOk || !FUID(controllerClass).isValid())
        return fail("the plug-in's component names no controller class");
    m_controller = module->createInstance<IEditController>(FUID(controllerClass));
    if (!m_controller)
        return fail("the plug-in made no controller");
    if (m_controller->initialize(context) != kResultOk)
        return fail("the plug-in's controller refused to initialise");

    // 5. Only the controller's point is connected: the controller sends the processor its messages.
    m_componentPoint = queryAs<IConnectionPoint>(m_component);
    m_controllerPoint = queryAs<IConnectionPoint>(m_controller);
    if (!m_componentPoint || !m_controllerPoint)
        return fail("the plug-in has no connection points");
    if (m_controllerPoint->connect(m_componentPoint) != kResultOk)
        return fail("the plug-in's controller refused the connection");

    // 6. The controller is told that the host is ready for its port connections.
    m_externalEffect = queryAs<IExternalEffectUsingSKI>(m_controller);
    if (!m_externalEffect)
        return fail("the plug-in's controller offers no external-effect interface");
    if (m_externalEffect->hostReadyForSetPortConnections() != kResultOk)
        return fail("the plug-in's controller is not ready for port connections");

    // 7. and 8. The editor view, its platform type and its size.
    m_view = IPtr<IPlugView>::adopt(m_controller->createView(kEditorViewName));
    if (!m_view)
        return fail("the plug-in has no \"editor\" view");
    // The view comes from the controller and not from the module's createInstance(), so the module
    // is told of it separately.
    module->track(m_view);
    if (m_view->isPlatformTypeSupported(kPlatformTypeHostView) != kResultOk)
        return fail("the plug-in's view does not support the host view");
    ViewRect rect;
    if (m_view->getSize(&rect) != kResultOk)
        return fail("the plug-in's view gives no size");

    // 9. to 11. The window: fixed to the view's size without a zoom button unless the view can be resized,
    // and placed where it was last, when both coordinates were stored.
    m_mainWindow = std::make_unique<VSTMainWindow>(this);
    // An empty or inverted rectangle still gives a window of at least one pixel: left 10 and right
    // 10 make a width of 0, which becomes 1.
    const int width = std::max(1, rect.getWidth());
    const int height = std::max(1, rect.getHeight());
    if (m_view->canResize() != kResultOk)
    {
        m_mainWindow->setFixedSize(width, height);
        removeWindowButton(kZoomButton);
    }
    else
    {
        m_mainWindow->resize(width, height);
    }
    // The flags tell a missing or unreadable value from a stored 0, which is a valid coordinate.
    // With only one of the two stored, the window is not moved at all.
    bool haveX = false;
    bool haveY = false;
    const int x = m_settings.value(QLatin1String(kRegistryKeyWindowX)).toInt(&haveX);
    const int y = m_settings.value(QLatin1String(kRegistryKeyWindowY)).toInt(&haveY);
    if (haveX && haveY)
        m_mainWindow->move(x, y);

    // 12. The view in the window's host view.
    void* parent = reinterpret_cast<void*>(handleOfHostView(m_mainWindow->hostView()));
    if (m_view->attached(parent, kPlatformTypeHostView) != kResultOk)
        return fail("the plug-in's view could not be attached to the window");

    // 13.
    m_mainWindow->setWindowTitle(QLatin1String(kWindowTitle));
    // A person may type as soon as the window shows, before the editor in it can take a key.
    m_mainWindow->holdKeysUntilReady();
    // Shown last, so that a start that fails in an earlier step never puts a window on the screen.
    m_mainWindow->show();
    return true;
}

// The close that the plug-in may refuse. When the view does not agree to be removed, nothing has
// been released and the plug-in goes on running. On success the window stays, and its position is
// saved when the provider is destroyed.
bool VSTPlugProvider::terminatePlugin()
{
    if (m_view && m_view->removed() != kResultOk)
        return false;
    takeDown(false);
    return true;
}

// Works on a plug-in set up only in part, and a second call finds the members null, so the
// destructor may run it after terminatePlugin(). With force false the caller has already called
// removed() on the view, which must not happen twice. The order matters: the view goes first, then
// the connection, then both objects are terminated, and only then are they released.
void VSTPlugProvider::takeDown(bool force)
{
    if (m_view)
    {
        // At the end the view goes also when it refuses: the program ends all the same.
        if (force)
            (void)m_view->removed();
        m_view.reset();
    }
    if (m_componentPoint && m_controllerPoint)
        (void)m_controllerPoint->disconnect(m_componentPoint);
    m_componentPoint.reset();
    m_controllerPoint.reset();
    m_externalEffect.reset();
    bool single = false;
    if (m_component)
    {
        // Asked before terminate(), while the component can still answer. An object that is both
        // component and controller must be terminated once only. The reference taken for the
        // question is dropped at the end of this if, before terminate() runs.
        if (IPtr<IEditController> own = queryAs<IEditController>(m_component))
            single = true;
        (void)m_component->terminate();
    }
    if (m_controller && !single)
        (void)m_controller->terminate();
    m_component.reset();
    m_controller.reset();
    collect();
}

// The path reaches the component as its state: UTF-16 units with the terminating zero included.
// The path "/a" is 2 units and the zero, so 6 bytes are written. The result is whatever the
// component's setState() answers.
tresult VSTPlugProvider::applicationFileOpen(const std::u16string& path)
{
    if (!m_component)
        return kResultFalse;
    auto stream = IPtr<MemoryStream>::adopt(new MemoryStream);
    const int32 bytes = static_cast<int32>((path.size() + 1) * sizeof(char16));
    int32 written = 0;
    // A short write counts as a failure, so the component never gets a path cut off. The write
    // leaves the stream's position at the end, hence the seek back before the component reads.
    if (stream->write(const_cast<char16*>(path.c_str()), bytes, &written) != kResultOk || written != bytes)
        return kResultFalse;
    (void)stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return m_component->setState(stream);
}

QWidget* VSTPlugProvider::mainWindow() const
{
    return m_mainWindow.get();
}

INativeHostView* VSTPlugProvider::hostView() const
{
    return m_mainWindow ? m_mainWindow->hostView() : nullptr;
}

// Without a view the key counts as not handled. That can happen while the window is still there,
// since terminatePlugin() releases the view but keeps the window.
tresult VSTPlugProvider::notifyKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    return m_view ? m_view->onKeyDown(key, keyCode, modifiers) : kResultFalse;
}

tresult VSTPlugProvider::notifyKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    return m_view ? m_view->onKeyUp(key, keyCode, modifiers) : kResultFalse;
}

tresult VSTPlugProvider::notifyWheel(float distance)
{
    return m_view ? m_view->onWheel(distance) : kResultFalse;
}

tresult VSTPlugProvider::notifyFocus(bool state)
{
    return m_view ? m_view->onFocus(state ? 1 : 0) : kResultFalse;
}

void VSTPlugProvider::removeWindowButton(int32 button)
{
    if (!m_mainWindow)
        return;
    switch (button)
    {
    case kZoomButton:
        m_mainWindow->hostView()->setZoomButtonEnabled(false);
        break;
    case kMinimizeButton:
    case kCloseButton:
    {
        // With CustomizeWindowHint Qt shows only the title bar parts that are named, so they are
        // all named here and the unwanted one is cleared below.
        Qt::WindowFlags flags = m_mainWindow->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint;
        flags &= button == kCloseButton ? ~Qt::WindowFlags(Qt::WindowCloseButtonHint)
                                        : ~Qt::WindowFlags(Qt::WindowMinimizeButtonHint);
        // Qt hides a visible window when its flags change, so a window already on the screen has
        // to be shown again afterwards.
        m_mainWindow->setWindowFlags(flags);
        break;
    }
    default:
        break;
    }
}

// --- host

VSTHost::VSTHost(std::vector<std::string> arguments, IRunLoop* runLoop)
    : HostApplication(kHostName, runLoop), m_arguments(std::move(arguments))
{
}

// The plug-in is taken down while current() can still return this host; the pointer is cleared
// only after that.
VSTHost::~VSTHost()
{
    end();
    if (g_current == this)
        g_current = nullptr;
}

// Only the wide-character interface is answered here; every other request goes to the base class.
tresult PLUGIN_API VSTHost::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IHostApplicationW)
    return HostApplication::queryInterface(iid, obj);
}

// Gives the program's first argument as it was passed, not made absolute, or an empty string when
// there are no arguments.
tresult PLUGIN_API VSTHost::getApplicationPathW(String128 path)
{
    if (!path)
        return kInvalidArgument;
    const std::u16string text =
        m_arguments.empty() ? std::u16string() : QString::fromUtf8(m_arguments.front()).toStdU16String();
    // String128 holds 127 units and the terminating zero. A text of 200 units is cut to 127, or to
    // 126 when unit 126 is the first half of a surrogate pair; a text of exactly 127 units is kept
    // whole.
    std::size_t length = std::min<std::size_t>(text.size(), 127);
    // A character of two units is not cut in half.
    if (length > 0 && length < text.size() && QChar::isHighSurrogate(text[length - 1]))
        --length;
    std::memcpy(path, text.data(), length * sizeof(char16));
    path[length] = 0;
    return kResultOk;
}

bool VSTHost::filterClassCategory(const char* category, const char* wanted)
{
    return category && wanted && std::strcmp(category, wanted) == 0;
}

// Takes the first class of the audio category and no other: when its setup fails, the search ends
// with that provider's error. The failed provider is kept until end() or the destructor releases
// it.
bool VSTHost::searchVSTModule()
{
    if (m_arguments.size() < 2)
    {
        m_error = "no plug-in bundle named";
        return false;
    }
    const std::string path = absoluteBundlePath(m_arguments[1]);
    m_module = std::make_unique<VSTModule>(path);
    if (!m_module->isValid())
    {
        m_error = m_module->error();
        return false;
    }
    IPluginFactory* factory = m_module->factory();
    const int32 count = factory->countClasses();
    for (int32 index = 0; index < count; ++index)
    {
        PClassInfo info;
        if (factory->getClassInfo(index, &info) != kResultOk)
            continue;
        // One byte longer than the field and zeroed, so that strcmp() finds an end even when the
        // category fills all its bytes.
        char category[PClassInfo::kCategorySize + 1] = {};
        std::memcpy(category, info.category, PClassInfo::kCategorySize);
        if (!filterClassCategory(category, kAudioModuleClass))
            continue;
        m_provider = std::make_unique<VSTPlugProvider>(*m_module, info, this);
        if (m_provider->setupPlugin())
            return true;
        m_error = m_provider->error();
        return false;
    }
    m_error = "the plug-in bundle has no class of category \"Audio Module Class\"";
    return false;
}

bool VSTHost::applicationFileOpen(const std::u16string& path)
{
    return m_provider && m_provider->applicationFileOpen(path) == kResultOk;
}

QWidget* VSTHost::mainWindow() const
{
    return m_provider ? m_provider->mainWindow() : nullptr;
}

// May be called before the destructor, which calls it again and then finds both pointers null.
// Resetting the provider forces the view out and saves the window's position.
void VSTHost::end()
{
    // The provider's objects are the module's: they go first, and the library after them.
    m_provider.reset();
    m_module.reset();
}

VSTHost* VSTHost::current()
{
    return g_current;
}

void VSTHost::setCurrent(VSTHost* host)
{
    g_current = host;
}

} // namespace Steinberg::Vst
