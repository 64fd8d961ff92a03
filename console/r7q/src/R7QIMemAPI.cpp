// The product memory API's identity and life: the factory, construction, initialisation, the translation
// catalogue and the device link's GUI objects, the tear-down.
#include "r7q/R7QIMemAPI.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <QTranslator>

#include <mutex>

#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/MemContents.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QQObject.h"
#include "r7q/SimulatedInstrument.h"
#include "utilities/Help.h"

namespace r7qi_mem_api
{

// Memory APIs initialised in this process; the first gets the instance number 1.
std::atomic<int> instanceNo{0};

// Guards the factory pointer and the factory's count against a release to 0 racing a new MemAPI_Factory.
std::mutex factoryMutex;

// The instance number is appended directly, with no separator, so the first root ends in "VST1"
// and the second in "VST2". The two paths below are appended to that root.
constexpr const char* kInstanceRootPrefix = "/Tarnlow AB VST";
constexpr const char* kPresetPath = "/Preset";
constexpr const char* kUserTemplatePath = "/UserTemplate";
constexpr const char* kCataloguePrefix = "vst_tarnlow";

// The sixteen bytes of a J_GUID in the id's text order.
CFUUIDBytes textBytes(const J_GUID& id)
{
    return id.byteSwapped().memoryBytes();
}

QString GetModulePath()
{
    return QDir(NS_Utilities::moduleLocation()).path();
}

} // namespace r7qi_mem_api
using r7qi_mem_api::factoryMutex;
using r7qi_mem_api::GetModulePath;
using r7qi_mem_api::instanceNo;
using r7qi_mem_api::kCataloguePrefix;
using r7qi_mem_api::kInstanceRootPrefix;
using r7qi_mem_api::kPresetPath;
using r7qi_mem_api::kUserTemplatePath;
using r7qi_mem_api::textBytes;

// --- the factory ----------------------------------------------------------------------------------------

std::atomic<R7QFactory*> R7QFactory::s_singleton{nullptr};

// The pointer is cleared only if it still names this factory, so destroying one factory cannot
// unregister another. The local copy is needed because a failed exchange overwrites its expected
// value.
R7QFactory::~R7QFactory()
{
    R7QFactory* self = this;
    s_singleton.compare_exchange_strong(self, nullptr);
}

IMemAPI* R7QFactory::createModelServiceIMemAPI()
{
    // The standard COM identifier of IUnknown, 00000000-0000-0000-C000-000000000046; the
    // constructor passes it through textBytes.
    const J_GUID unknownId(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
    auto* api = new R7QIMemAPI(nullptr, unknownId, false);
    // Built whole: the active-sense thread may call it from now on.
    api->startActiveSense();
    return api;
}

// The mutex is held across the whole base call, so MemAPI_Factory cannot pick up the pointer while
// the count is falling. The destructor must not take this mutex, which is not recursive.
ULONG R7QFactory::Release()
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    return ModelServiceFactory::Release();
}

int R7QFactory::referenceCount()
{
    // The count is read by taking a reference and giving it back: with 2 held, AddRef gives 3 and
    // the result is 2. Release locks factoryMutex, so a caller must not hold it. The figure may be
    // out of date as soon as it is returned.
    const int count = static_cast<int>(AddRef()) - 1;
    Release();
    return count;
}

R7QFactory* MemAPI_Factory()
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    if (R7QFactory* factory = R7QFactory::s_singleton.load())
    {
        // The reference is taken under the lock, so each caller that finds an existing factory
        // leaves with one of its own to release.
        factory->AddRef();
        return factory;
    }
    // No AddRef follows here: the new factory is handed out with the count its construction gave
    // it.
    auto* factory = new R7QFactory;
    R7QFactory::s_singleton.store(factory);
    return factory;
}

// --- construction and identity --------------------------------------------------------------------------

R7QIMemAPI::R7QIMemAPI(IUnknown* outer, J_GUID factoryId, bool registerInstance)
    : PlatformCom::TComObjectCore(outer, &R7QIMemAPI::NonDelegatingQueryInterface, textBytes(factoryId),
                                  registerInstance)
{
    Init_R7QIMemAPI();
}

// Skips Init_R7QIMemAPI: no instance number is taken, no contents are appended, and no assistant,
// editor or receive objects are made.
R7QIMemAPI::R7QIMemAPI(Bare)
    : PlatformCom::TComObjectCore(nullptr, &R7QIMemAPI::NonDelegatingQueryInterface, IID_IUnknown, false)
{
}

// The ordered tear-down is in Destroy_R7QIMemAPI, which Release passes on; a direct delete would
// bypass it.
R7QIMemAPI::~R7QIMemAPI() = default;

int R7QIMemAPI::Init_R7QIMemAPI()
{
    (void)initialize();
    return kSuccess;
}

HRESULT R7QIMemAPI::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(static_cast<IMemAPI*>(this), iid, out);
}

ULONG R7QIMemAPI::AddRef()
{
    return addRef();
}

ULONG R7QIMemAPI::Release()
{
    // Destroy_R7QIMemAPI may end in "delete this", so nothing after this call may touch a member.
    return release([this] { Destroy_R7QIMemAPI(); });
}

HRESULT R7QIMemAPI::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IMemAPI});
}

int R7QIMemAPI::instanceCount()
{
    // Tear-down does not lower the number: after two memory APIs are initialised and one is
    // released, this still gives 2.
    return instanceNo.load();
}

// --- initialisation -------------------------------------------------------------------------------------

int R7QIMemAPI::initialize()
{
    // A simulated instrument asked for by the environment is plugged in before the ports are first read.
    (void)R7QSimulatedInstrument::startFromEnvironment();
    // Set before anything else is built, because the port name manager, the receive objects and
    // the GUI objects are all created through it.
    m_deviceLink = &R7QDeviceLinkFactory::current();
    // The atomic increment gives each initialisation its own number, even when two threads
    // initialise at once, so instances keep their contents under separate roots.
    m_instanceRoot = QString::fromLatin1(kInstanceRootPrefix) + QString::number(++instanceNo);

    // The factory content: the presets refer to the constant bytes, the user templates are copied so that
    // the user can overwrite them.
    const QString root = m_instanceRoot + QLatin1Char('/');
    const R7Q_MemContents::Table preset = R7Q_MemContents::presetContents();
    for (std::size_t i = 0; i < preset.count; ++i)
        R7QAssistant::appendContents(
            (root + QString::fromLatin1(preset.entries[i].name)).toLocal8Bit().constData(),
            preset.entries[i].bytes, preset.entries[i].size, true);
    const R7Q_MemContents::Table user = R7Q_MemContents::userTemplateContents();
    for (std::size_t i = 0; i < user.count; ++i)
        R7QAssistant::appendContents(
            (root + QString::fromLatin1(user.entries[i].name)).toLocal8Bit().constData(),
            user.entries[i].bytes, user.entries[i].size, false);

    m_portNameManager = m_deviceLink->createPortNameManager(*this);

    const int result = ModelServiceIMemAPI::initialize();

    // The assistant is given paths under the root filled above, so the contents are already in
    // place when it initialises.
    auto* assistant = new R7QAssistant(this, (m_instanceRoot + kPresetPath).toLocal8Bit().constData(),
                                       (m_instanceRoot + kUserTemplatePath).toLocal8Bit().constData());
    setAssistant(assistant);
    assistant->initialize();

    m_voiceMode = false;
    m_voiceBufferApplied = true;
    m_arpeggioBufferApplied = true;
    m_compareMulti = false;
    m_compareVoice = false;
    m_selfCompare = false;
    m_selfAudition = false;
    m_selfJob = false;
    (void)m_vstConnection.replace(nullptr);
    m_initialisingEffectBypass = false;
    m_loadingStream = false;
    m_changingMode = false;
    m_initialisingEditorData = false;
    m_syncReady = true;
    // The GUI object pointers must be null before installTranslator runs below: makeGuiObjects
    // takes one that is set to mean its work is done, and would create nothing.
    m_deviceProxy = nullptr;
    m_identityRequest = nullptr;
    m_totalRecall = nullptr;
    m_dataSync = nullptr;
    m_autoSync = nullptr;
    for (bool& pending : m_partVoiceChangePending)
        pending = false;
    {
        std::lock_guard<std::mutex> lock(m_multiStoreMutex);
        m_waitingMultiStore = false;
    }

    m_editor = new R7QQObject(this);
    setQself(m_editor);

    // On the main thread both steps run at once. Otherwise they are posted in the same order, and
    // initialize may return before the translator and the GUI objects exist.
    if (NS_Utilities::mainThreadRunning())
    {
        installTranslator();
        m_editor->initialize();
    }
    else
    {
        // Both calls are guarded by their target: a memory API released before the GUI thread runs them
        // takes its editor QObject with it, and the calls are dropped. Without a dispatcher nothing is
        // posted.
        (void)CAppServer::postMarshallEvent(new TMarshallEvent(m_editor, &installTranslator_bridge));
        (void)CAppServer::postMarshallEvent(new TMarshallEvent(m_editor, &initialize_bridge));
    }

    m_vstValueThread = 0;
    m_lastParamId = 0;
    m_lastParamLeaf = TMemLeaf{nullptr, -1};

    (void)MAPI_initialMultiParam();
    for (int part = 0; part < 16; ++part)
        (void)MAPI_initialVoiceParam(part);

    // The receive object comes first because both threads are built on a reference to it; if it
    // could not be made, neither thread is created.
    m_receive = m_deviceLink->createReceive(*this, *m_editor);
    if (m_receive)
    {
        m_receiveThread = m_deviceLink->createReceiveThread(*m_receive);
        m_preReceiveThread = m_deviceLink->createPreReceiveThread(*m_receive);
    }
    m_bulkSender = m_deviceLink->createSynchronousBulkSender(*this);

    m_stopSendMidi = false;
    m_preventOpenSyncDialog = true;
    m_syncDialogPending = false;
    m_menuBarLockCount = 0;
    m_stopReceiveNoteOn = false;
    m_noteOnCallback = nullptr;
    m_noteOffCallback = nullptr;
    for (auto& pair : m_portIdentities)
        for (QUuid& identity : pair)
            identity = QUuid();
    m_hostPortName.clear();

    // The flag is raised only around this one call, so code reached from it can tell the initial
    // set-up from a later change of the bypass.
    m_initialisingEffectBypass = true;
    (void)MAPI_initializeEffectBypass();
    m_initialisingEffectBypass = false;

    // Set last; Destroy_R7QIMemAPI calls terminate only when this is true.
    m_initialized = true;
    // This is the base class's result alone; the steps after it do not change it.
    return result;
}

void R7QIMemAPI::installTranslator()
{
    // A translator already installed is kept. After a failed load the member stays null, so a
    // later call tries again.
    if (!m_translator)
    {
        const QLocale locale;
        // For the locale de_DE the file name ends in "_de_DE.qm", and it is looked for in the
        // module's own directory.
        const QString path = GetModulePath() + QLatin1Char('/') + QLatin1String(kCataloguePrefix) +
                             QLatin1Char('_') + locale.name() + QLatin1String(".qm");
        auto* translator = new QTranslator;
        if (translator->load(path, QString(), QString(), QString()))
        {
            // Japanese fonts follow the language of the user's locale, not the mere presence of a catalogue.
            if (locale.language() == QLocale::Japanese)
                NS_Utilities::setIsLanguageJp(true);
            QCoreApplication::installTranslator(translator);
            m_translator = translator;
        }
        else
        {
            delete translator;
        }
    }
    // Reached with or without a catalogue, since the GUI objects do not depend on a translation;
    // repeated calls are stopped by the check in makeGuiObjects.
    makeGuiObjects();
}

void R7QIMemAPI::startActiveSense()
{
    if (m_editor)
        m_editor->startActiveSense();
}

void R7QIMemAPI::makeGuiObjects()
{
    // The objects are made as a group, so finding any one of them counts as all done.
    if (m_identityRequest || m_autoSync || m_dataSync || m_totalRecall)
        return;
    m_identityRequest = m_deviceLink->createIdentityRequest(*this);
    m_autoSync = m_deviceLink->createAutoSyncManager(*this);
    m_dataSync = m_deviceLink->createDataSyncManager(*this);
    // Total recall takes the auto sync manager by reference, so it is made after it and stays null
    // without it.
    if (m_autoSync)
        m_totalRecall = m_deviceLink->createTotalRecall(*this, *m_autoSync);
}

// The posted event carries a plain function and a QObject, so the memory API is reached through
// its companion object. An object of another type, or a companion of another kind of memory API,
// is ignored.
void installTranslator_bridge(QObject* object)
{
    auto* companion = qobject_cast<ModelServiceQObject*>(object);
    if (!companion)
        return;
    if (auto* api = dynamic_cast<R7QIMemAPI*>(companion->memAPI()))
        api->installTranslator();
}

void initialize_bridge(QObject* object)
{
    if (auto* editor = qobject_cast<R7QQObject*>(object))
        editor->initialize();
}

// --- tear-down ------------------------------------------------------------------------------------------

void R7QIMemAPI::Destroy_R7QIMemAPI()
{
    {
        // The flag is lowered under the mutex and the waiters are notified afterwards, so a thread
        // between testing the flag and going to sleep cannot miss the change.
        std::lock_guard<std::mutex> lock(m_multiStoreMutex);
        m_waitingMultiStore = false;
    }
    m_multiStoreReply.notify_all();
    MAPI_releaseMidiPort();
    if (m_translator)
    {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        // Cleared because this function can return early below with the object still alive; a
        // stale pointer would then be removed and deleted a second time.
        m_translator = nullptr;
    }
    (void)MAPI_flushUndoBuffers();
    deleteDeviceLinkObjects();
    if (!m_instanceRoot.isEmpty())
        R7QAssistant::removeContents((m_instanceRoot + QLatin1String("/*")).toLocal8Bit().constData());
    if (m_deviceLink)
        m_deviceLink->dispose(m_portNameManager);
    if (ModelServiceAssistant* helper = assistant())
    {
        // keys() returns a separate list, so the loop does not depend on the map staying unchanged
        // while updaters are deleted. This must happen while the assistant still exists, before
        // terminate.
        const QList<void*> voiceLeaves = m_multiLeavesOfVoiceMode.keys();
        for (void* node : voiceLeaves)
            helper->deleteUpdater(node);
    }
    // A background task that would not stop still reads this memory API: then it stays (terminate has said
    // so).
    if (m_initialized && terminate() != kSuccess)
        return;
    // The pointer is only dropped here, not deleted: the editor was handed to the base class
    // through setQself.
    m_editor = nullptr;
    delete this;
}

void R7QIMemAPI::MAPI_stopReceiving()
{
    if (!m_deviceLink)
        return;
    // The threads are stopped but not disposed of, unlike in deleteDeviceLinkObjects, so the
    // receive objects remain in place.
    m_deviceLink->stop(m_preReceiveThread);
    m_deviceLink->stop(m_receiveThread);
    if (m_editor)
        m_editor->stopActiveSense();
}

void R7QIMemAPI::deleteDeviceLinkObjects()
{
    if (!m_deviceLink)
        return;
    // Deleting a worker stops it and waits for it: the workers go before the mutex is taken. The editor's
    // active-sense thread takes the memory API's mutex too: it ends here, before terminate deletes the mutex.
    m_deviceLink->dispose(m_receiveThread);
    m_deviceLink->dispose(m_preReceiveThread);
    if (m_editor)
        m_editor->stopActiveSense();
    MemAPI::ApiLock lock(apiMutex());
    // Total recall goes before the auto sync manager it refers to, and the receive object goes
    // only now that both threads built on it are gone.
    m_deviceLink->dispose(m_totalRecall);
    m_deviceLink->dispose(m_autoSync);
    m_deviceLink->dispose(m_dataSync);
    m_deviceLink->dispose(m_receive);
    m_deviceLink->dispose(m_bulkSender);
    m_deviceLink->dispose(m_identityRequest);
}

// --- getters and small operations of this Part ----------------------------------------------------------

R7QAssistant* R7QIMemAPI::MAPI_getR7QAssistant() const
{
    // Gives null when no assistant is set or when it is of another type.
    return dynamic_cast<R7QAssistant*>(assistant());
}

IMidiPortNameManager* R7QIMemAPI::MAPI_getMidiPortNameManager() const
{
    return m_portNameManager;
}

CAutoSyncManager* R7QIMemAPI::MAPI_getAutoSyncManager() const
{
    // Null until makeGuiObjects has run, which can be after initialize has returned; the data sync
    // manager and the identity request follow the same rule.
    return m_autoSync;
}

CDataSyncManager* R7QIMemAPI::MAPI_getDataSyncManager() const
{
    return m_dataSync;
}

CIdentityRequest* R7QIMemAPI::MAPI_getIdentityRequest() const
{
    return m_identityRequest;
}

bool R7QIMemAPI::MAPI_setVSTConnectInterface(VstIVstConnect* connection)
{
    // The outgoing connection's host type is saved before it is replaced, so it can still be
    // reported after a disconnect with null. The use taken here ends with the if statement, before
    // replace runs.
    if (const VstConnectionLink::Use former = m_vstConnection.use())
        m_lastHostType = former->getVSTHostType();
    return m_vstConnection.replace(connection);
}

VSTHostType::HostType R7QIMemAPI::MAPI_lastVSTHostType() const
{
    // A live connection is asked first and the saved type is only the fallback. After a connection
    // is replaced by null this still gives the former host's type, while MAPI_getVSTHostType gives
    // kOtherHost.
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        return connection->getVSTHostType();
    return m_lastHostType.load();
}

VSTHostType::HostType R7QIMemAPI::MAPI_getVSTHostType() const
{
    const VstConnectionLink::Use connection = m_vstConnection.use();
    return connection ? connection->getVSTHostType() : VSTHostType::kOtherHost;
}

int R7QIMemAPI::MAPI_setStopSendMidi(bool stop)
{
    // Only the flag changes here; nothing already under way is cancelled, and initialize starts it
    // as false.
    m_stopSendMidi = stop;
    return kSuccess;
}
