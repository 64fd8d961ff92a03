#include "vstplugin/VstR7qController.h"

#include <dlfcn.h>

#include <cstring>
#include <set>

#include "HostAccess.h"
#include "HostCall.h"
#include "ServerRegistry.h"
#include "vstplugin/DAWInfo.h"
#include "vstplugin/EditorParameter.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/PluginTrace.h"
#include "vstplugin/VstR7q.h"
#include "vstplugin/VstR7qEditorView.h"
#include "vstplugin/VstR7qPreset.h"
#include "vstplugin/VstR7qPresetCreater.h"
#include "vstplugin/VstTimer.h"

using Steinberg::char8;
using Steinberg::FIDString;
using Steinberg::FUID;
using Steinberg::FUnknown;
using Steinberg::IBStream;
using Steinberg::IComponentFactory;
using Steinberg::IDependent;
using Steinberg::IDeviceList;
using Steinberg::IHostClasses;
using Steinberg::iidEqual;
using Steinberg::int32;
using Steinberg::IPluginBase;
using Steinberg::IPlugView;
using Steinberg::IPort;
using Steinberg::IPortRegistry;
using Steinberg::IPtr;
using Steinberg::IRunLoop;
using Steinberg::IUpdateHandler;
using Steinberg::IValue;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kServiceGetterAttribute;
using Steinberg::kServiceGetterClassUID;
using Steinberg::queryAs;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::Vst::EditController;
using Steinberg::Vst::IComponentHandler2;
using Steinberg::Vst::IConnectionPoint;
using Steinberg::Vst::IEditController;
using Steinberg::Vst::IExternalEffectUsingSKI;
using Steinberg::Vst::IMessage;
using Steinberg::Vst::IUnitInfo;
using Steinberg::Vst::kParamValuesChanged;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::VstR7qPreset;
using Steinberg::Vst::VstR7qPresetCreater;
using Steinberg::Vst::VstR7qUserBank;
using VstR7qModule::DeviceClassID;
using VstR7qModule::HostCallScope;
namespace ServerRegistry = VstR7qModule::ServerRegistry;
using VstR7qHost::hostObject;
using VstR7qModule::connectFuncName;
using VstR7qModule::kConnectBinary;
using VstR7qModule::kConnectMessage;
using VstR7qModule::kDisconnectBinary;
using VstR7qModule::kDisconnectMessage;
using VstR7qModule::kUnicodeBinary;
using VstR7qModule::kUnicodeMessage;
using VstR7qModule::serverLibraryPath;
using VstR7qModule::trace;
using VstR7qModule::Vstr7qUid;

namespace vst_r7q_controller
{

// The assistant's getter, made by the host's component factory for as long as initialize needs it; then
// terminated and handed back.
class BorrowedGetter
{
public:
    explicit BorrowedGetter(FUnknown* context)
    {
        IPtr<IHostClasses> classes = queryAs<IHostClasses>(context);
        m_factory = hostObject<IComponentFactory>(classes);
        if (!m_factory)
            return;
        char8 uid[33];
        FUID(kServiceGetterClassUID).toString(uid);
        if (m_factory->createByAttribute(kServiceGetterAttribute, uid, &m_component) != kResultOk ||
            !m_component)
        {
            m_component = nullptr;
            return;
        }
        m_getter = queryAs<IExtensionVSTServiceGetter>(m_component);
        m_base = queryAs<IPluginBase>(m_component);
        if (m_getter && m_base)
            m_base->initialize(context);
        else
            m_getter.reset();
    }
    ~BorrowedGetter()
    {
        if (m_getter && m_base)
            m_base->terminate();
        m_getter.reset();
        m_base.reset();
        if (m_component)
            m_factory->releaseComponent(m_component);
    }
    BorrowedGetter(const BorrowedGetter&) = delete;
    BorrowedGetter& operator=(const BorrowedGetter&) = delete;

    IExtensionVSTServiceGetter* getter() const { return m_getter; }

private:
    IPtr<IComponentFactory> m_factory;
    FUnknown* m_component = nullptr;
    IPtr<IExtensionVSTServiceGetter> m_getter;
    IPtr<IPluginBase> m_base;
};

} // namespace vst_r7q_controller
using vst_r7q_controller::BorrowedGetter;

VstR7qController::VstR7qController() = default;

VstR7qController::~VstR7qController() = default;

FUnknown* VstR7qController::createInstance(void*)
{
    return static_cast<IEditController*>(new VstR7qController);
}

tresult PLUGIN_API VstR7qController::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IUnitInfo)
    VST3LITE_QUERY_INTERFACE(iid, obj, IExternalEffectUsingSKI)
    VST3LITE_QUERY_INTERFACE(iid, obj, IDependent)
    return EditController::queryInterface(iid, obj);
}

// --- start-up and termination

tresult PLUGIN_API VstR7qController::initialize(FUnknown* context)
{
    const HostCallScope scope;
    const tresult result = EditController::initialize(context);
    if (result != kResultOk)
        return result;
    if (!obtainServer(context))
        return kResultFalse;

    VstIEditorConnect* server = m_server.load();
    ServerRegistry::add(server);
    server->setVstControllerInterface(this);
    server->setVSTHostType(getVSTHostType());
    server->initialize();

    m_timer = std::make_unique<VstTimer>(this, queryAs<IRunLoop>(context), kTimerPeriodMs);
    m_timer->timerStart();

    for (int32 part = 0; part < kPartCount; ++part)
        createVSTPartParameter(part + 2, part,
                               part == 0 ? VstIObserver::kAlways : VstIObserver::kOutsideVoiceMode);
    createVSTNotAutomationParameter();

    if (!context)
        return kResultOk;
    m_hostVersionFlag = HostIdentification::hostVersionFlag(context, m_hostVersionFlag);
    registerForMixerSelection(context);
    return kResultOk;
}

bool VstR7qController::obtainServer(FUnknown* context)
{
    {
        // The getter lives for this block only: it is handed back to the host whatever follows.
        BorrowedGetter borrowed(context);
        m_serverLent = 0;
        if (IExtensionVSTServiceGetter* getter = borrowed.getter())
        {
            m_service = getter->GetExtensionVSTService();
            if (m_service && m_service->RegisterPlugin(this) == kResultOk && m_server.load())
            {
                m_server.load()->connectEditor();
                m_serverLent = 1;
            }
        }
        if (m_server.load() && m_libraryHandle && m_serverLent == 1)
            return true;
    }
    return loadServer();
}

bool VstR7qController::loadServer()
{
    const std::string path = serverLibraryPath();
    // An earlier handle was the assistant's and stays its to close.
    m_libraryHandle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!m_libraryHandle)
    {
        const char* why = dlerror();
        trace("cannot open the editor server \"%s\": %s", path.c_str(), why ? why : "unknown error");
        m_server = nullptr;
        return false;
    }
    auto create =
        reinterpret_cast<GetVSTEditorConnectObjectFunction>(dlsym(m_libraryHandle, connectFuncName));
    if (!create)
    {
        trace("the editor server \"%s\" has no export \"%s\"", path.c_str(), connectFuncName);
        m_server = nullptr;
        return false;
    }
    VstIEditorConnect* server = nullptr;
    create(&server);
    m_server = server;
    if (!server)
    {
        trace("the editor server \"%s\" made no server", path.c_str());
        return false;
    }
    return true;
}

void VstR7qController::registerForMixerSelection(FUnknown* context)
{
    IPtr<IHostClasses> classes = queryAs<IHostClasses>(context);
    IPtr<IDeviceList> devices = hostObject<IDeviceList>(classes);
    if (!devices)
        return;
    mixerDevice = devices->getDeviceByClass(DeviceClassID, 0);
    if (!mixerDevice)
        return;
    selectedTrackValue = IPtr<IValue>::adopt(mixerDevice->getValue("selected"));
    if (!selectedTrackValue)
        return;
    IPtr<IUpdateHandler> updates = hostObject<IUpdateHandler>(classes);
    if (!updates)
        return;
    updates->addDependent(mixerDevice, static_cast<IDependent*>(this));
    updates->addDependent(selectedTrackValue, static_cast<IDependent*>(this));
}

tresult PLUGIN_API VstR7qController::terminate()
{
    const HostCallScope scope;
    // A host may end the controller before it removes its view: the editor leaves every view now, while the
    // server and its library are still here, and the views call nothing of them afterwards.
    const std::vector<VstR7qEditorView*> views = m_views;
    for (VstR7qEditorView* view : views)
        view->detachFromServer();
    if (m_timer)
        m_timer->timerStop();
    // A restart the host was still to be asked for is not: the host is ending this controller.
    m_pendingRestart = 0;
    (void)takeUnreadValues();
    VstIEditorConnect* server = m_server.load();
    if (server)
    {
        server->setVstControllerInterface(nullptr);
        if (m_serverLent == 1)
            server->disconnectEditor();
    }
    unregisterFromHost();
    for (VstIObserver* observer : m_observers)
    {
        if (server)
            server->removeObserver(observer);
        observer->release();
    }
    m_observers.clear();
    m_timer.reset();
    m_lentRunLoop = nullptr;
    if (server)
        ServerRegistry::remove(server);
    if (m_serverLent == 0)
    {
        if (server)
            server->release();
        if (m_libraryHandle)
            dlclose(m_libraryHandle);
    }
    m_server = nullptr;
    m_libraryHandle = nullptr;
    if (m_service)
    {
        if (m_serverLent == 1)
            m_service->UnregisterPlugin(this);
        m_service.reset();
    }
    m_parameterMap.clear();
    {
        std::lock_guard lock(m_guiEventMutex);
        m_guiEvents.clear();
    }
    return EditController::terminate();
}

void VstR7qController::unregisterFromHost()
{
    IPtr<IHostClasses> classes = queryAs<IHostClasses>(getHostContext());
    if (IPtr<IUpdateHandler> updates = hostObject<IUpdateHandler>(classes))
    {
        auto* self = static_cast<IDependent*>(this);
        if (selectedTrackValue)
            updates->removeDependent(selectedTrackValue, self);
        if (mixerDevice)
            updates->removeDependent(mixerDevice, self);
        if (trackOutputValue)
            updates->removeDependent(trackOutputValue, self);
        if (trackChannelValue)
            updates->removeDependent(trackChannelValue, self);
        selectedTrackValue.reset();
        mixerDevice = nullptr;
        trackOutputValue.reset();
        trackChannelValue.reset();
    }
    std::vector<std::string> assigned;
    {
        std::lock_guard lock(m_portIdMutex);
        assigned.swap(audioPortIdList);
    }
    if (IPtr<IPortRegistry> ports = hostObject<IPortRegistry>(classes))
    {
        // Ports the plug-in took from the host's mixer are shown there again.
        for (const std::string& id : assigned)
            if (IPort* port = ports->getPortById(id.c_str()))
                port->setDisplayed(true);
    }
}

tresult PLUGIN_API VstR7qController::setPluginInfo(VstIEditorConnect* server, void* libraryHandle)
{
    m_server = server;
    m_libraryHandle = libraryHandle;
    return kResultOk;
}

// --- the processor

tresult PLUGIN_API VstR7qController::connect(IConnectionPoint* other)
{
    const HostCallScope scope;
    const tresult result = EditController::connect(other);
    m_connecting = true;
    tresult sent = kResultOk;
    if (result == kResultOk)
    {
        if (IMessage* message = allocateMessage())
        {
            VstIEditorConnect* server = m_server.load();
            message->setMessageID(kConnectMessage);
            message->getAttributes()->setBinary(kConnectBinary, &server, sizeof server);
            sent = sendMessage(message);
            if (sent == kResultOk)
            {
                message->setMessageID(kUnicodeMessage);
                message->getAttributes()->setInt(kUnicodeBinary, isUnicodeAppHost() ? 1 : 0);
                sent = sendMessage(message);
            }
            message->release();
        }
    }
    for (const auto& [id, parameter] : m_parameterMap)
        parameter->updateParemeterInfo();
    if (VstIEditorConnect* server = m_server.load())
        server->connectSimpleNotifier();
    m_connecting = false;
    return result != kResultOk ? result : sent;
}

tresult PLUGIN_API VstR7qController::disconnect(IConnectionPoint* other)
{
    const HostCallScope scope;
    if (IMessage* message = allocateMessage())
    {
        VstIEditorConnect* server = m_server.load();
        message->setMessageID(kDisconnectMessage);
        message->getAttributes()->setBinary(kDisconnectBinary, &server, sizeof server);
        sendMessage(message);
        message->release();
    }
    return EditController::disconnect(other);
}

// --- view and state

IPlugView* PLUGIN_API VstR7qController::createView(FIDString name)
{
    if (!name || std::strcmp(name, "editor") != 0)
        return nullptr;
    return new VstR7qEditorView(this, m_server.load());
}

tresult PLUGIN_API VstR7qController::setState(IBStream* stream)
{
    const HostCallScope scope;
    // A payload of neither kind (another plug-in's, an older layout, nothing) is left alone.
    std::string cause;
    if (VstR7qPreset::isR7qPreset(stream))
    {
        int32 bank = -1;
        int32 program = -1;
        if (!VstR7qPreset::loadPreset(stream, Vstr7qUid, bank, program, &cause))
        {
            trace("a program preset was refused: %s", cause.c_str());
            return kResultFalse;
        }
        if (VstIEditorConnect* server = m_server.load())
            server->voiceChange(static_cast<VoiceBank::Bank>(bank), program);
    }
    else if (VstR7qUserBank::isR7qUserBank(stream))
    {
        int32 bank = -1;
        int32 number = -1;
        int32 size = 0;
        std::vector<char> data;
        if (!VstR7qUserBank::loadUserBank(stream, Vstr7qUid, bank, number, size, data, &cause))
        {
            trace("a user-bank preset was refused: %s", cause.c_str());
            return kResultFalse;
        }
        if (VstIEditorConnect* server = m_server.load())
            server->loadUserBankData(static_cast<VoiceBank::Bank>(bank), number, data.data(),
                                     static_cast<std::uint32_t>(data.size()));
    }
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::getState(IBStream*)
{
    return kResultOk;
}

tresult PLUGIN_API VstR7qController::setComponentState(IBStream*)
{
    // The host hands the controller the state its processor has just loaded into the editor: the parameters
    // take the editor's values now. When that changed an automatable parameter's value from the one the host
    // holds (the one it last read or was sent), the host is asked to read the values again once this call
    // has returned (a host may hold, for the load, what its restartComponent waits for): a host that keeps
    // its own copy of the values would otherwise send the ones from before the load back and overwrite the
    // loaded document. A load that left every value as the host holds it asks nothing: a host that answers a
    // restart by setting its state again then comes to rest after one round. The edit flag is the editor's
    // own mark, which the host is never told goes back to 0 (a save clears it too): it asks for no restart.
    const HostCallScope scope;
    VstIEditorConnect* server = m_server.load();
    if (!server)
        return kResultOk;
    std::set<ParamID> changed;
    for (const auto& [id, parameter] : m_parameterMap)
    {
        const ParamValue held = parameter->normalized();
        parameter->updateParemeterInfo();
        if (parameter->normalized() != held &&
            (parameter->getInfo().flags & ParameterInfo::kCanAutomate) != 0)
            changed.insert(id);
    }
    // The values the load changed wait in the queue while no run loop ticks (a host that lends one only with
    // a view). The host holds the values from before them: sent later, when a view opens, they would reach
    // it as edits of the user's and mark its project modified though nothing changed since it was loaded.
    {
        std::lock_guard lock(m_guiEventMutex);
        std::erase_if(m_guiEvents, [](const GuiEventRecord& event) { return event.kind == kPerformEdit; });
    }
    if (changed.empty())
        return kResultOk;
    // A host that reads every changed value itself before the restart is asked (Ardour reads them all right
    // after this call, within its load) holds them: it is not asked, for such a host takes a restart for a
    // change of the values after its load has ended, and counts its preset as modified.
    {
        std::lock_guard lock(m_unreadMutex);
        m_unreadAfterLoad.insert(changed.begin(), changed.end());
        m_unreadCount = m_unreadAfterLoad.size();
    }
    requestRestart(kParamValuesChanged);
    return kResultOk;
}

// --- edits to the host

void VstR7qController::notificationGuiEvent(int32 kind, ParamID id, double value)
{
    if (isUnicodeAppHost())
    {
        if (m_connecting.load())
            return;
        if (!HostCallScope::inside())
        {
            applyGuiEvent({kind, id, value});
            return;
        }
    }
    std::lock_guard lock(m_guiEventMutex);
    m_guiEvents.push_back({kind, id, kind == kPerformEdit ? value : 0.0});
    if (m_guiEvents.size() >= kGuiEventFoldSize)
        foldGuiEvents();
}

void VstR7qController::foldGuiEvents()
{
    struct Folded
    {
        bool begin = false;
        bool perform = false;
        double value = 0.0;
        bool end = false; // the last gesture event was an end
    };
    std::vector<ParamID> order;
    std::map<ParamID, Folded> folded;
    bool stateChanged = false;
    for (const GuiEventRecord& event : m_guiEvents)
    {
        if (event.kind == kStateChanged)
        {
            stateChanged = true;
            continue;
        }
        auto [it, added] = folded.try_emplace(event.id);
        if (added)
            order.push_back(event.id);
        Folded& f = it->second;
        switch (event.kind)
        {
        case kBeginEdit:
            f.begin = true;
            f.end = false;
            break;
        case kEndEdit:
            f.end = true;
            break;
        default:
            f.perform = true;
            f.value = event.value;
            break;
        }
    }
    m_guiEvents.clear();
    for (ParamID id : order)
    {
        const Folded& f = folded[id];
        if (f.begin)
            m_guiEvents.push_back({kBeginEdit, id, 0.0});
        if (f.perform)
            m_guiEvents.push_back({kPerformEdit, id, f.value});
        if (f.end)
            m_guiEvents.push_back({kEndEdit, id, 0.0});
    }
    if (stateChanged)
        m_guiEvents.push_back({kStateChanged, 0, 0.0});
}

std::size_t VstR7qController::queuedGuiEventCount()
{
    std::lock_guard lock(m_guiEventMutex);
    return m_guiEvents.size();
}

void VstR7qController::lendRunLoop(IRunLoop* runLoop)
{
    if (!runLoop || m_lentRunLoop || !m_server.load() || (m_timer && m_timer->isRunning()))
        return;
    auto timer = std::make_unique<VstTimer>(this, runLoop, kTimerPeriodMs);
    if (!timer->timerStart())
        return;
    m_timer = std::move(timer);
    m_lentRunLoop = runLoop;
}

void VstR7qController::returnRunLoop(IRunLoop* runLoop)
{
    if (!runLoop || runLoop != m_lentRunLoop)
        return;
    // Edits made from now on wait for a run loop again.
    m_timer->timerStop();
    m_timer.reset();
    m_lentRunLoop = nullptr;
}

bool VstR7qController::isTimerRunning() const
{
    return m_timer && m_timer->isRunning();
}

void VstR7qController::enterView(VstR7qEditorView* view)
{
    m_views.push_back(view);
}

void VstR7qController::leaveView(VstR7qEditorView* view)
{
    std::erase(m_views, view);
}

GetVSTEmbeddedWindowObjectFunction VstR7qController::embeddedWindowFactory() const
{
    if (!m_libraryHandle)
        return nullptr;
    return reinterpret_cast<GetVSTEmbeddedWindowObjectFunction>(
        dlsym(m_libraryHandle, kGetVSTEmbeddedWindowObjectName));
}

void VstR7qController::notificationEvent()
{
    for (VstIObserver* observer : m_observers)
        observer->checkTimeOut();
    // Asked before the edits queued since: those come after it, as they were made. The values a load changed
    // are read again only when the host has not read them all since.
    int32 flags = m_pendingRestart.exchange(0);
    if ((flags & kParamValuesChanged) != 0 && !takeUnreadValues())
        flags &= ~kParamValuesChanged;
    if (flags != 0)
        restartComponent(flags);
    std::deque<GuiEventRecord> pending;
    {
        std::lock_guard lock(m_guiEventMutex);
        pending.swap(m_guiEvents);
    }
    // The host is called without the lock: an edit made meanwhile waits for the next tick, after these.
    for (const GuiEventRecord& event : pending)
        applyGuiEvent(event);
}

void VstR7qController::applyGuiEvent(const GuiEventRecord& event)
{
    switch (event.kind)
    {
    case kPerformEdit:
        setParamNormalized(event.id, event.value);
        performEdit(event.id, event.value);
        break;
    case kBeginEdit:
        beginEdit(event.id);
        break;
    case kEndEdit:
        endEdit(event.id);
        break;
    case kStateChanged:
        if (IPtr<IComponentHandler2> handler = queryAs<IComponentHandler2>(getComponentHandler()))
            handler->setDirty(true);
        break;
    default:
        break;
    }
}

bool VstR7qController::takeUnreadValues()
{
    std::lock_guard lock(m_unreadMutex);
    const bool unread = !m_unreadAfterLoad.empty();
    m_unreadAfterLoad.clear();
    m_unreadCount = 0;
    return unread;
}

void VstR7qController::requestRestart(int32 flags)
{
    if (HostCallScope::inside())
    {
        m_pendingRestart.fetch_or(flags);
        return;
    }
    restartComponent(flags);
}

void VstR7qController::editorStateChanged()
{
    if (m_server.load())
        notificationGuiEvent(kStateChanged, 0, 0.0);
}

// --- host identification

VSTHostType::HostType VstR7qController::getVSTHostType() const
{
    return HostIdentification::hostType(getHostContext());
}

bool VstR7qController::isUnicodeAppHost() const
{
    return HostIdentification::isUnicodeHost(getHostContext());
}

// --- user-bank voices as preset files

void VstR7qController::storeUserBank(VoiceBank::Bank bank, std::int32_t number)
{
    (void)storeUserBankPreset(bank, number);
}

std::string VstR7qController::storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number)
{
    VstIEditorConnect* server = m_server.load();
    if (!server)
        return {};
    VstR7qPresetCreater creator(*server);
    return creator.setVoiceDataInfo(bank, number, VstR7qPresetCreater::kUserBanks,
                                    VstR7qPresetCreater::kUserDir);
}
