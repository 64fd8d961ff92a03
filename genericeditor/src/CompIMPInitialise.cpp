/*
 * Builds, connects and takes down the editor component that a host holds through IMPInitialise.
 * Construction makes the preferences, the user-interface server, the add-on list and five
 * aggregated parts; either connect call then gives the memory API its port objects, loads the
 * settings and initialises the add-ons, and createUIElements turns the add-ons' entries into
 * menus. One recursive mutex, held through a shared pointer, guards the host, memory API and port
 * pointers, and is let go around calls to the host's connection point. Teardown runs through
 * Destroy_CompIMPInitialise and deleteSelf on the GUI thread, and is posted for later when a modal
 * dialog is still open. The application server is taken at construction and released at the end of
 * teardown.
 */
#include "genericeditor/CompIMPInitialise.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "genericeditor/CompIPersistStream.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/EditorPrefs.h"
#include "genericeditor/HostServices.h"
#include "genericeditor/InputOutput.h"
#include "genericeditor/Settings.h"
#include "genericeditor/UserInterfaceServer.h"
#include "jstd/JDebug.h"
#include "memapi/AddOnInterface.h"
#include "memapi/IMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/DocuSaveLoad.h"
#include "utilities/Help.h"
#include "utilities/Helpers.h"
#include "utilities/MenuStyle.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/Skins.h"

const CFUUIDBytes CompIMPInitialise::guid = PlatformCom::uuid("1C98298E-CF4A-E14C-AC50-797B3F2BC13E");

namespace GenericEditor
{

// The library's application server, kept by InitializeFramework.
CAppServer* s_appServer = nullptr;

// The memory API's factory when setMemAPIFactorySource has set no other source.
IUnknown* productFactory()
{
    return MemAPI_Factory();
}

// Read once by each component while it is constructed, so a new source reaches only components
// made afterwards. It is atomic because setting and reading it take no lock.
std::atomic<CompIMPInitialise::FactorySource> s_factorySource{nullptr};

// The number of passes the add-on scan makes before it gives up.
constexpr int kScanPasses = 4;

} // namespace GenericEditor

// --- add-on descriptor and menu router ------------------------------------------------------------------

TAddOnDescriptor::TAddOnDescriptor(QLibrary* library, IGenericEditorPluginInterface* addOn,
                                   const QDir& folder)
    : library(library), addOn(addOn), folder(folder)
{
}

// Ends the descriptor's hold on the add-on. The add-on is released before its QLibrary object is
// deleted, and since QLibrary's destructor does not unload, the code that Release runs in stays
// mapped.
TAddOnDescriptor::~TAddOnDescriptor()
{
    if (addOn)
        addOn->Release();
    // The QLibrary object goes; the library stays loaded (the add-on's code may still be referenced).
    delete library;
}

TSlotRouter::TSlotRouter(QObject* parent, TAddOnDescriptor* descriptor, int entry)
    : QObject(parent), m_descriptor(descriptor), m_entry(entry)
{
}

TSlotRouter::~TSlotRouter() = default;

// Turns a menu click into a request to open one add-on entry. createUIElements connects the signal
// directly, so the editor is opened before this returns.
void TSlotRouter::menuActionRouter()
{
    // The modifier keys are read here, at the click, and travel with the request as a number.
    emit trigger_editor_helper(static_cast<Q_UINT32>(m_entry), m_descriptor,
                               static_cast<Q_UINT32>(NS_Utilities::modifierState().toInt()));
}

// --- construction ----------------------------------------------------------------------------------------

CompIMPInitialise::CompIMPInitialise(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory)
    : TComObjectCore(outer, &CompIMPInitialise::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
    Init_CompIMPInitialise();
}

// Sets up every member in dependency order and answers 0. The mutex comes first because later
// steps and the parts made here may lock it; the server exists before any add-on is initialised
// with it.
int CompIMPInitialise::Init_CompIMPInitialise()
{
    InitializeFramework();
    m_mutex = std::make_shared<QRecursiveMutex>();
    m_busy = false;
    m_reopenPending = true;
    m_destroyed = false;
    m_addOnsInitialized = false;
    m_prefs = new EditorIPrefsQuery(this);
    m_menuStyle = new CMenuStyle;
    m_ui = new CUserInterfaceServer(this);
    scanAddOns();
    const FactorySource source = GenericEditor::s_factorySource.load();
    // The factory is only kept here. The memory API itself is asked from it later, by createMemAPI
    // or MPConnect.
    m_memFactory = source ? source() : GenericEditor::productFactory();
    m_adviseCookie = 0;
    // The parts take this pointer as their outer object. It must be the IMPInitialise base,
    // because NonDelegatingQueryInterface casts back along the same way.
    IUnknown* self = static_cast<IMPInitialise*>(this);
    m_sink = new CompIMPNotificationSink(self, IID_IUnknown, false);
    m_pages = new CompISpecifyPropertyPages(self, IID_IUnknown, false);
    m_eventFilter = new CompIMPEventFilter(self, IID_IUnknown, false);
    m_persist = new CompIPersistStream(self, IID_IUnknown, false);
    m_services = new CompIMPServices(self, IID_IUnknown, false);
    return 0;
}

CUserInterfaceServer* CompIMPInitialise::ui() const
{
    return m_ui;
}

void CompIMPInitialise::setMemAPIFactorySource(FactorySource source)
{
    GenericEditor::s_factorySource = source;
}

// --- add-on scan -----------------------------------------------------------------------------------------

bool CompIMPInitialise::loadAddOn(const QString& path, QStringList& reported)
{
    // Each failing file is reported once, however many passes find it.
    auto report = [&](const char* why)
    {
        // The list is shared by all passes of one scan: a broken file met in four passes gives one
        // message, not four.
        if (reported.contains(path))
            return;
        reported.append(path);
        JSTD::JDebug::dumpError("!!! add-on \"%s\" skipped: %s\n", path.toLocal8Bit().constData(), why);
    };
    // Each failure below deletes this object itself; on success the descriptor takes it over.
    auto* library = new QLibrary(path);
    // resolve loads the library when it is not loaded yet, which is why isLoaded can afterwards
    // tell a missing symbol from a file that does not load.
    auto factory = reinterpret_cast<R7QFactoryFunction>(library->resolve(kAddOnFactorySymbol));
    if (!factory)
    {
        report(library->isLoaded() ? "it has no r7q_factory" : "it cannot be loaded as a library");
        delete library;
        return false;
    }
    IGenericEditorPluginInterface* addOn = factory();
    if (!addOn)
    {
        report("its r7q_factory answered null");
        delete library;
        return false;
    }
    // The object must answer the add-on interface, or its table is not the one the component calls through.
    void* asked = nullptr;
    if (addOn->QueryInterface(IID_IGenericEditorPluginInterface, &asked) != S_OK || !asked)
    {
        report("its object is no add-on (it does not answer the add-on interface)");
        addOn->Release();
        delete library;
        return false;
    }
    // The reference that came with the factory's answer remains, and the descriptor's destructor
    // releases it.
    addOn->Release(); // the reference the query added
    m_addOns.append(new TAddOnDescriptor(library, addOn, QFileInfo(path).absoluteDir()));
    return true;
}

// Fills the add-on list from the Plugins folder beside the module. Passes repeat only while
// nothing was found: if the second pass loads one add-on, m_scanPasses ends at 2; with none at all
// it ends at 4. An empty list is reported but does not stop the component from being built.
void CompIMPInitialise::scanAddOns()
{
    QStringList reported;
    m_addOnFolder = QDir(CompIMPServices::moduleLocation()).absolutePath() + "/Plugins/";
    for (m_scanPasses = 0; m_scanPasses < GenericEditor::kScanPasses && m_addOns.isEmpty();)
    {
        ++m_scanPasses;
        QDir folder(m_addOnFolder);
        folder.setSorting(QDir::Name | QDir::IgnoreCase);
        QStringList files;
        if (folder.exists())
            NS_Utilities::enumDirectory(folder, files, true);
        // The suffix test ignores case, so "a.SO" is tried as well; other files are passed over
        // without a message.
        for (const QString& path : files)
            if (path.right(3).toLower() == ".so")
                loadAddOn(path, reported);
    }
    if (m_addOns.isEmpty())
        JSTD::JDebug::dumpError("!!! no editor add-on found in \"%s\"\n",
                                m_addOnFolder.toLocal8Bit().constData());
}

// --- IUnknown --------------------------------------------------------------------------------------------

HRESULT CompIMPInitialise::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    if (!out)
        return E_INVALIDARG;
    // The first cast selects the IMPInitialise base that the pointer was made from. With several
    // bases, a cast along another way would give a wrong address.
    auto* component = static_cast<CompIMPInitialise*>(static_cast<IMPInitialise*>(self));
    if (iid == IID_IUnknown || iid == IID_IMPInitialise)
    {
        component->AddRef();
        *out = static_cast<IMPInitialise*>(component);
        return S_OK;
    }
    // What the component does not answer itself goes to the aggregated parts. Whatever failure
    // they give, the caller sees a null pointer and E_NOINTERFACE.
    const HRESULT result = component->AggrQueryInterface(iid, out);
    if (result != S_OK)
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return result;
}

// Offers the request to the five parts, each passed as the interface it serves. They exist from
// construction to the destructor, so no lock is taken.
HRESULT CompIMPInitialise::AggrQueryInterface(CFUUIDBytes iid, void** out)
{
    return aggregateQuery(iid, out,
                          {static_cast<IMPServices*>(m_services), static_cast<IMPEventFilter*>(m_eventFilter),
                           static_cast<IPersistStream*>(m_persist), static_cast<IMPNotificationSink*>(m_sink),
                           static_cast<ISpecifyPropertyPages*>(m_pages)});
}

HRESULT CompIMPInitialise::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompIMPInitialise::AddRef()
{
    return addRef();
}

ULONG CompIMPInitialise::Release()
{
    return release([this] { Destroy_CompIMPInitialise(); });
}

// --- connection ------------------------------------------------------------------------------------------

HRESULT CompIMPInitialise::createMemAPI()
{
    // A second call keeps the existing memory API, so the ports and add-ons tied to it stay valid.
    if (m_memApi)
        return S_OK;
    if (!m_memFactory)
        return E_UNEXPECTED;
    void* out = nullptr;
    const HRESULT result = m_memFactory->QueryInterface(IID_IMemAPI, &out);
    // The pointer is taken only on S_OK. After a failure the member stays null, which is what the
    // rest of the class tests.
    m_memApi = result == S_OK ? static_cast<IMemAPI*>(out) : nullptr;
    return result;
}

// Connects without a host. It lets go of any host and asynchronous output, and makes the ports if
// there are none yet. It does not create the memory API: createMemAPI or MPConnect must have done
// so, else the answer is E_FAIL.
HRESULT CompIMPInitialise::VST_MPConnect()
{
    QMutexLocker lock(m_mutex.get());
    if (m_asyncOutput)
    {
        m_asyncOutput->Release();
        m_asyncOutput = nullptr;
    }
    if (m_host)
    {
        m_host->Release();
        m_host = nullptr;
    }
    if (m_prefs)
        m_prefs->setDefaults();
    // The empty port list marks a first connection or one after releasePorts. A repeated call with
    // ports in place leaves ports, settings and the document's flag alone.
    if (m_memApi && m_ports.empty())
    {
        createPorts();
        m_memApi->MAPI_ioProxy(0);
        if (m_prefs)
        {
            const std::unique_ptr<QSettings> settings = GenericEditorSettings::open();
            m_prefs->getDefaultPreferences(*settings);
        }
        // Cleared after the preferences are read, so that setting up does not leave the document
        // marked as changed.
        setDocumentDirty(false);
        initializeAddOnModules(m_ui);
    }
    const HRESULT result = m_memApi ? S_OK : E_FAIL;
    lock.unlock();
    if (result != S_OK)
        releasePorts();
    return result;
}

// Makes as many port objects as the memory API asks for, with indices from 0: for an answer of 2,
// ports 0 and 1. The caller checks that m_ports is empty, since this only appends. The mutex is
// recursive, so callers may already hold it.
void CompIMPInitialise::createPorts()
{
    QMutexLocker lock(m_mutex.get());
    if (!m_memApi)
        return;
    IClientServices* services = m_ui ? static_cast<IClientServices*>(m_ui.data()) : nullptr;
    const int needed = m_memApi->MAPI_proxiesNeeded();
    for (int index = 0; index < needed; ++index)
    {
        auto* port = new TInputOutput(this, nullptr, index);
        m_ports.push_back(port);
        // The memory API learns of the port before the port learns of the memory API, so data
        // received by the port is not handed over until the association is made. releasePorts
        // undoes the two steps in the opposite order.
        m_memApi->MAPI_associate(port, m_prefs, index, services);
        port->connect(m_memApi);
    }
    // The filter gets its own copy of the pointers, which is why releasePorts has to clear them
    // there too.
    if (m_eventFilter)
        m_eventFilter->ports() = m_ports;
}

// Takes every port away from the memory API and deletes it. Calling it again is harmless: the port
// loops find nothing and the associations are merely cleared once more.
void CompIMPInitialise::releasePorts()
{
    QMutexLocker lock(m_mutex.get());
    // Received data stops first, so that no transport thread is inside the memory API while it forgets the
    // ports and the preferences.
    for (TInputOutput* port : m_ports)
        port->disconnect();
    if (m_memApi)
        for (int index = 0; index < m_memApi->MAPI_proxiesNeeded(); ++index)
            m_memApi->MAPI_associate(nullptr, nullptr, index, nullptr);
    // The entries are nulled before the ports are deleted, so the filter never holds a pointer to
    // a deleted port. Its list keeps its length until createPorts replaces it.
    if (m_eventFilter)
        std::fill(m_eventFilter->ports().begin(), m_eventFilter->ports().end(), nullptr);
    for (TInputOutput* port : m_ports)
        port->Release();
    m_ports.clear();
}

// Answers null for an index out of range. The lock covers only the lookup: the pointer stays valid
// until the next releasePorts, so callers must not keep it beyond that.
TInputOutput* CompIMPInitialise::inputOutput(int index)
{
    QMutexLocker lock(m_mutex.get());
    return index >= 0 && static_cast<std::size_t>(index) < m_ports.size() ? m_ports[index] : nullptr;
}

// Rescans each port object, highest index first. The mutex is held throughout because a port's
// scan must not run beside another scan or its deletion.
void CompIMPInitialise::forceUpdatePortInformationForAll()
{
    QMutexLocker lock(m_mutex.get());
    for (auto port = m_ports.rbegin(); port != m_ports.rend(); ++port)
        (*port)->updatePortInformation();
}

// Connects the component to a host. An earlier host is disconnected first, then host and output
// are kept with one reference each, the memory API and ports are made if absent, and last the sink
// is registered. The mode and the number after it are not used.
HRESULT CompIMPInitialise::MPConnect(IUnknown* host, IMPAsyncOutput* output, _MPINITIALISE_MODE, unsigned int,
                                     unsigned long* capabilities)
{
    if (!host || !capabilities)
        return E_INVALIDARG;
    bool connected = false;
    {
        QMutexLocker lock(m_mutex.get());
        connected = m_host != nullptr;
    }
    // The old host's connection point is called without the mutex.
    if (connected)
        MPDisconnect();
    HRESULT result = S_OK;
    {
        // The mutex was free while the old host was called, so everything below works on the
        // members as they stand now. Of the capabilities passed in, only bit 0x40 survives: 0x41
        // becomes 0x40, and 0x01 becomes 0.
        QMutexLocker lock(m_mutex.get());
        *capabilities &= 0x40;
        m_host = host;
        m_host->AddRef();
        m_asyncOutput = output;
        if (m_asyncOutput)
            m_asyncOutput->AddRef();
        if (!m_memApi)
        {
            if (!m_memFactory)
                result = E_UNEXPECTED;
            else
            {
                void* made = nullptr;
                result = m_memFactory->QueryInterface(IID_IMemAPI, &made);
                m_memApi = result == S_OK ? static_cast<IMemAPI*>(made) : nullptr;
            }
        }
        // A host that connects again after MPDisconnect gets its ports back, as on the editor server's road.
        if (m_memApi && m_ports.empty())
        {
            createPorts();
            if (m_memApi->MAPI_ioProxy(0) && m_prefs)
            {
                const std::unique_ptr<QSettings> settings = GenericEditorSettings::open();
                m_prefs->getDefaultPreferences(*settings);
                // The mode follows the preferences, so it is set only after they were loaded, and
                // only on a memory API that offers this interface.
                if (auto* product = dynamic_cast<R7QIMemAPI*>(m_memApi))
                    product->MAPI_setModeFromPreferences();
            }
            setDocumentDirty(false);
            initializeAddOnModules(m_ui);
        }
        if (m_memApi)
            result = S_OK;
    }
    // The advise calls the host, so it runs without the mutex. Its failure does not change the
    // result: the cookie stays 0, and MPDisconnect then skips the unadvise.
    unsigned int cookie = 0;
    if (ConnectionAdvise(host, IID_IMPNotificationSink, static_cast<IMPInitialise*>(this), true, &cookie))
    {
        QMutexLocker lock(m_mutex.get());
        m_adviseCookie = cookie;
    }
    return result;
}

// Undoes MPConnect and answers S_OK, also when nothing was connected.
HRESULT CompIMPInitialise::MPDisconnect()
{
    IUnknown* host = nullptr;
    IMPAsyncOutput* output = nullptr;
    unsigned int cookie = 0;
    {
        QMutexLocker lock(m_mutex.get());
        // The members are emptied under the lock and the host is called through the local copies.
        // A call that comes back in meanwhile finds no host, so nothing is released twice.
        host = std::exchange(m_host, nullptr);
        output = std::exchange(m_asyncOutput, nullptr);
        cookie = std::exchange(m_adviseCookie, 0u);
        releasePorts();
    }
    // The host is called without the mutex: its connection point may call back into the component.
    if (host && cookie)
        ConnectionUnadvise(host, IID_IMPNotificationSink, static_cast<IMPInitialise*>(this), true, cookie);
    if (output)
        output->Release();
    if (host)
        host->Release();
    return S_OK;
}

// Registers the sink at the source's connection point for the interface; true only when Advise
// succeeded. Without keepSinkReference the sink's count is lowered again, so that the connection
// does not keep the sink alive. With a count of 5, Advise makes 6 and the release brings back 5.
bool CompIMPInitialise::ConnectionAdvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink,
                                         bool keepSinkReference, unsigned int* cookie)
{
    if (!source || !sink || !cookie)
        return false;
    void* asked = nullptr;
    if (source->QueryInterface(IID_IConnectionPointContainer, &asked) != S_OK || !asked)
        return false;
    auto* container = static_cast<IConnectionPointContainer*>(asked);
    IConnectionPoint* point = nullptr;
    bool advised = false;
    if (container->FindConnectionPoint(iid, &point) == S_OK && point)
    {
        advised = point->Advise(sink, cookie) == S_OK;
        point->Release();
    }
    container->Release();
    if (advised && !keepSinkReference)
        sink->Release();
    return advised;
}

// The counterpart of ConnectionAdvise, and it needs the same keepSinkReference value.
bool CompIMPInitialise::ConnectionUnadvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink,
                                           bool keepSinkReference, unsigned int cookie)
{
    if (!source || !sink)
        return false;
    // Gives back the reference ConnectionAdvise dropped, for the connection point to release: 5
    // becomes 6, and Unadvise brings it to 5.
    if (!keepSinkReference)
        sink->AddRef();
    bool unadvised = false;
    void* asked = nullptr;
    if (source->QueryInterface(IID_IConnectionPointContainer, &asked) == S_OK && asked)
    {
        auto* container = static_cast<IConnectionPointContainer*>(asked);
        IConnectionPoint* point = nullptr;
        if (container->FindConnectionPoint(iid, &point) == S_OK && point)
        {
            unadvised = point->Unadvise(cookie) == S_OK;
            point->Release();
        }
        container->Release();
    }
    // No connection point let go of the sink, so the reference added above is taken back here.
    if (!unadvised && !keepSinkReference)
        sink->Release();
    return unadvised;
}

void CompIMPInitialise::setDocumentDirty(bool dirty)
{
    QMutexLocker lock(m_mutex.get());
    if (!m_memApi)
        return;
    // The document is reached through the memory API's QObject; if that object is not a
    // TDocuSaveLoad, the call does nothing.
    if (auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(m_memApi->MAPI_qself()))
        document->dirty = dirty;
}

bool CompIMPInitialise::documentDirty()
{
    QMutexLocker lock(m_mutex.get());
    if (!m_memApi)
        return false;
    auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(m_memApi->MAPI_qself());
    return document && document->DSL_documentDirty();
}

// --- main widget -----------------------------------------------------------------------------------------

QWidget* CompIMPInitialise::mainWidget(QWidget* parent)
{
    // Widgets may be made and moved on the GUI thread only. Another thread gets the widget as it
    // is, null if none was made yet.
    if (!NS_Utilities::mainThreadRunning())
        return m_mainWidget;
    if (!m_mainWidget)
    {
        m_mainWidget = new QWidget(parent);
        m_mainWidget->setWindowTitle(QStringLiteral("Tarnlow A / Tarnlow B"));
        m_mainWidget->setFocusPolicy(Qt::ClickFocus);
        return m_mainWidget;
    }
    // While the memory API gives this answer, a widget left without a parent goes under the
    // server's step parent instead of becoming a window of its own.
    if (!parent && m_memApi && m_memApi->MAPI_closingDown(false) == static_cast<int>(0x80000008u) && m_ui)
        parent = m_ui->stepParent(true);
    // Clearing the window type makes it a plain child that can be embedded. In Qt, setParent also
    // hides the widget, so the caller has to show it again.
    m_mainWidget->setParent(parent, m_mainWidget->windowFlags() & ~Qt::WindowType_Mask);
    m_mainWidget->move(0, 0);
    return m_mainWidget;
}

// --- add-ons and menus -----------------------------------------------------------------------------------

void CompIMPInitialise::initializeAddOnModules(CUserInterfaceServer* server)
{
    QMutexLocker lock(m_mutex.get());
    // Marked only once they were really initialised: without a memory API a later call still initialises.
    if (m_addOnsInitialized || !m_memApi)
        return;
    // Every add-on gets the memory API and the same client services. This happens once for the
    // component, so a later call with another server changes nothing.
    for (TAddOnDescriptor* descriptor : m_addOns)
        if (descriptor->addOn && m_memApi)
            descriptor->addOn->GP_initialize(m_memApi,
                                             server ? static_cast<IClientServices*>(server) : nullptr);
    m_addOnsInitialized = true;
}

// Collects the entries of all add-ons, sorts them and builds the menus from them. Without a server
// only the initialising is done. Each information record obtained is given back once, either in
// the first loop or after its menu entry was made.
void CompIMPInitialise::createUIElements(CUserInterfaceServer* server)
{
    QMutexLocker lock(m_mutex.get());
    initializeAddOnModules(server);
    if (!server)
        return;
    QList<TInfoPair> pairs;
    for (TAddOnDescriptor* descriptor : m_addOns)
    {
        if (!descriptor->addOn)
            continue;
        const int count = descriptor->addOn->GP_editorCount(nullptr);
        // Entries count from 1, because entry 0 stands for the add-on's default editors in
        // editor_helper.
        for (int entry = 1; entry <= count; ++entry)
        {
            TGP_Information* info = descriptor->addOn->GP_rawInformation(entry, nullptr);
            if (!info)
                continue;
            if (info->windowControlName[0] && m_memApi)
            {
                // The ninth character stays zero, so the name is terminated even when all eight
                // characters are used.
                char name[9] = {};
                std::copy_n(info->windowControlName, 8, name);
                m_memApi->MAPI_registerWindowControl(name, info->classId, info->windowControlNumber);
            }
            // An entry without a menu path gets no menu item. Dropping it here also lets the sort
            // below read every menuPath without a test.
            if (!info->menuPath)
            {
                descriptor->classId = info->classId;
                descriptor->addOn->GP_releaseInformation(info);
                continue;
            }
            pairs.append(TInfoPair{info, descriptor, entry});
        }
    }
    // Orders by group, then order, then path: group 1 with order 9 comes before group 2 with order
    // 1. Entries equal in all three keep the order of the add-ons and of their numbers.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const TInfoPair& a, const TInfoPair& b)
                     {
                         if (a.info->menuGroup != b.info->menuGroup)
                             return a.info->menuGroup < b.info->menuGroup;
                         if (a.info->menuOrder != b.info->menuOrder)
                             return a.info->menuOrder < b.info->menuOrder;
                         return *a.info->menuPath < *b.info->menuPath;
                     });
    QMenuBar* bar = server->menuBar();
    for (const TInfoPair& pair : pairs)
    {
        TGP_Information* info = pair.info;
        // The last part names the action and those before it the nested menus: "A[/]B[/]C" puts
        // action C into menu B inside menu A. A path of one part styles the bar but adds no
        // action.
        const QStringList parts = info->menuPath->split(QStringLiteral("[/]"), Qt::SkipEmptyParts);
        const int k = parts.size();
        if (k >= 1 && bar)
        {
            NS_Utilities::setMenuStyle<QMenuBar>(m_menuStyle, bar);
            QPalette palette = bar->palette();
            // The image is one of the widgets library's skins.
            NS_Widgets::registerSkinImages();
            palette.setBrush(QPalette::Window,
                             QBrush(NS_Utilities::loadPixmap(":/img/common/frul_bak_menu_bar.png")));
            bar->setPalette(palette);
            bar->setFixedSize(1014, 24);
        }
        QMenu* previous = nullptr;
        for (int part = 0; part + 1 < k; ++part)
        {
            TMenuMapInfo* record = server->UI_menuObjectFromID(parts[part], info->menuId);
            if (!record || !record->menu)
                break;
            // A menu is hung in once, by the first entry that needs it; later entries with the
            // same menu only add to it. Only part 0 goes onto the bar, deeper parts into the menu
            // before them.
            if (!record->placed)
            {
                if (bar)
                    record->menu->setFont(bar->font());
                record->menu->setStyle(m_menuStyle);
                if (part == 0)
                {
                    if (bar)
                        bar->addMenu(record->menu);
                }
                else if (previous)
                    previous->addMenu(record->menu);
                record->placed = true;
            }
            previous = record->menu;
        }
        if (k >= 2 && previous)
        {
            // A separator is added only below something, so that no menu starts with a line.
            if ((info->flags & TGP_Information::kSeparator) && !previous->actions().isEmpty())
                previous->addSeparator();
            // One router per action remembers the add-on and entry number. The server is its
            // parent, so it goes with the server it calls.
            auto* router = new TSlotRouter(server, pair.descriptor, pair.entry);
            QObject::connect(
                router, &TSlotRouter::trigger_editor_helper, server,
                qOverload<Q_UINT32, TAddOnDescriptor*, Q_UINT32>(&CUserInterfaceServer::editor_helper),
                Qt::DirectConnection);
            QAction* action = previous->addAction(parts.last());
            QObject::connect(action, &QAction::triggered, router, &TSlotRouter::menuActionRouter);
            if (info->shortcut)
                action->setShortcut(*info->shortcut);
            action->setData(info->itemId);
        }
        // The class id is copied out before the record is given back; createEditorByCLSID later
        // looks the add-on up by it.
        pair.descriptor->classId = info->classId;
        pair.descriptor->addOn->GP_releaseInformation(info);
    }
    // The default menus follow once the add-ons' menus are placed, and the add-ons are told with
    // event 0 when all of them stand.
    server->UI_setupDefaultMenus();
    doNotifyAboutUIEvent(0);
}

void CompIMPInitialise::doNotifyAboutUIEvent(unsigned int event)
{
    QMutexLocker lock(m_mutex.get());
    for (TAddOnDescriptor* descriptor : m_addOns)
        if (descriptor->addOn)
            descriptor->addOn->GP_uiEvent(event);
}

// Opens an entry of each add-on with the given class id. A null id addresses every add-on and
// turns the entry into 0, its default editors.
void CompIMPInitialise::createEditorByCLSID(unsigned int modifiers, bool embed, const QUuid& classId,
                                            int entry, QWidget** result, CUserInterfaceServer* server,
                                            const QRect* geometry, bool batch)
{
    // Opening an editor runs add-on code, which may end the server. The watch is checked before
    // each descriptor is touched, because teardown deletes the server before the descriptors; the
    // copied list keeps the loop valid if the member list changes.
    QPointer<CUserInterfaceServer> watched(server);
    const QList<TAddOnDescriptor*> addOns = m_addOns;
    for (TAddOnDescriptor* descriptor : addOns)
    {
        if (!watched)
            return;
        if (!classId.isNull() && classId != descriptor->classId)
            continue;
        watched->editor_helper(embed, classId.isNull() ? 0u : static_cast<unsigned int>(entry), descriptor,
                               result, geometry, modifiers, batch);
    }
}

// --- teardown --------------------------------------------------------------------------------------------

void CompIMPInitialise::Destroy_CompIMPInitialise()
{
    bool connected = false;
    {
        QMutexLocker lock(m_mutex.get());
        connected = m_host != nullptr;
    }
    if (connected)
        MPDisconnect();
    {
        QMutexLocker lock(m_mutex.get());
        // The memory API hears of the closing before anything is deleted, and on each further pass
        // through here.
        if (m_memApi)
            m_memApi->MAPI_closingDown(true);
    }
    // The steps below delete widgets, which Qt allows on the GUI thread only; on another thread
    // the call ends here.
    if (!NS_Utilities::mainThreadRunning())
        return;
    // A dialog's own event loop may still be running beneath this call, with the server in use.
    // The dialogs are cancelled and the teardown starts over from a posted call, with m_destroyed
    // still false.
    if (!m_destroyed && m_ui && m_ui->modalDialogObserver().moreProcessingNeeded())
    {
        m_ui->modalDialogObserver().cancelAllDialogs();
        // The call runs after the server has gone, and the plug-in may close the libraries by then.
        keepModuleLoaded(reinterpret_cast<const void*>(&CompIMPInitialise::doReleaseSelf));
        CAppServer::postMarshallEvent(
            new TMarshallEvent(new ObjectWrapper(this), &CompIMPInitialise::doReleaseSelf));
        return;
    }
    if (m_destroyed)
        return;
    // Set before anything is deleted, so that a call coming back in during the deletions returns
    // at once.
    m_destroyed = true;
    // The host type is read now, because the memory API is released below and the answer is needed
    // after that.
    auto* product = dynamic_cast<R7QIMemAPI*>(m_memApi);
    const bool standalone = product && product->MAPI_lastVSTHostType() == VSTHostType::kStandaloneHost;
    {
        QMutexLocker lock(m_mutex.get());
        // The server goes first, as its windows come from the add-ons and its menus use the style;
        // only then may the style and the add-ons go.
        delete m_ui.data();
        delete m_menuStyle;
        m_menuStyle = nullptr;
        qDeleteAll(m_addOns);
        m_addOns.clear();
        // A memory API that was never disconnected forgets the ports and the preferences before they go.
        releasePorts();
        // The memory API's threads read the preferences for every message received: they end, and the
        // memory API goes (unless another holder keeps it), before the preferences do.
        if (auto* receiving = dynamic_cast<R7QIMemAPI*>(m_memApi))
            receiving->MAPI_stopReceiving();
        if (m_memApi)
        {
            m_memApi->Release();
            m_memApi = nullptr;
        }
        if (m_memFactory)
        {
            m_memFactory->Release();
            m_memFactory = nullptr;
        }
        delete m_prefs;
        m_prefs = nullptr;
    }
    deleteSelf();
    // The component may be gone here, so only locals and static functions are used. A standalone
    // program still inside its event loop keeps the framework until the loop has had its chance to
    // end.
    if (standalone && QThread::currentThread()->loopLevel() > 0)
    {
        // The call runs on a later turn of the loop, by when the plug-in may have closed the libraries.
        keepModuleLoaded(reinterpret_cast<const void*>(&CompIMPInitialise::doTerminateFramework));
        CAppServer::postMarshallEvent(
            new TMarshallEvent(new ObjectWrapper(nullptr), &CompIMPInitialise::doTerminateFramework, 1));
    }
    else
        TerminateFramework();
}

// Pins the library that contains the given code, so that a posted call still finds its function.
// RTLD_NOLOAD only reaches a library already loaded, and RTLD_NODELETE keeps it mapped after every
// other handle is closed.
void CompIMPInitialise::keepModuleLoaded(const void* code)
{
    Dl_info info{};
    if (!code || dladdr(code, &info) == 0 || !info.dli_fname)
        return;
    // The handle is never closed. Code of the program itself is not found this way, and needs no keeping.
    (void)dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

void CompIMPInitialise::deleteSelf()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // A thread that holds the mutex is waited for, and one that keeps holding it keeps the component. The
    // component goes with the mutex held here, so that no thread takes it in between; the mutex outlives the
    // component, in this frame and in every holder that took a reference to it. What the host gave is let go
    // after the unlock: its release is the host's code.
    const std::shared_ptr<QRecursiveMutex> mutex = m_mutex;
    if (!mutex->tryLock(kMutexWaitMs))
    {
        JSTD::JDebug::dumpError("!!! editor component: its lock was held elsewhere for %d ms at its end; the "
                                "component is kept\n",
                                kMutexWaitMs);
        return;
    }
    // Emptied before the delete, so that the destructor finds null and does not release the host
    // while the mutex is held.
    IUnknown* host = std::exchange(m_host, nullptr);
    IMPAsyncOutput* output = std::exchange(m_asyncOutput, nullptr);
    delete this;
    mutex->unlock();
    if (host)
        host->Release();
    if (output)
        output->Release();
}

CompIMPInitialise::~CompIMPInitialise()
{
    // The count is 0 by now, so each sub-object's Release ends it rather than coming back here.
    for (IUnknown* part : {static_cast<IUnknown*>(m_sink), static_cast<IUnknown*>(m_pages),
                           static_cast<IUnknown*>(m_eventFilter), static_cast<IUnknown*>(m_persist),
                           static_cast<IUnknown*>(m_services)})
        if (part)
            part->Release();
    if (m_host)
        m_host->Release();
    if (m_asyncOutput)
        m_asyncOutput->Release();
}

void CompIMPInitialise::doReleaseSelf(QObject* object)
{
    auto* wrapper = qobject_cast<ObjectWrapper*>(object);
    if (wrapper)
        wrapper->doReleaseSelf();
}

// Started with count 1: if the loop still runs, it posts itself with count 2, and that turn
// releases the framework whatever the loop does.
void CompIMPInitialise::doTerminateFramework(QObject* object, int count)
{
    // Waits for the running event loop to end, but at most two turns: then the framework is released anyway.
    if (QThread::currentThread()->loopLevel() > 0 && count < 2)
    {
        // The same wrapper is passed on, so it is deleted once, on the last turn.
        CAppServer::postMarshallEvent(
            new TMarshallEvent(object, &CompIMPInitialise::doTerminateFramework, count + 1));
        return;
    }
    // Calls and events still waiting are run while the application server is held.
    CAppServer::runPostedCalls();
    QCoreApplication::sendPostedEvents();
    TerminateFramework();
    if (object)
        object->deleteLater();
}

void CompIMPInitialise::doDiposeSelfAndFramework(QObject* object)
{
    if (auto* wrapper = qobject_cast<ObjectWrapper*>(object))
        wrapper->doDiposeSelfAndFramework();
}

void ObjectWrapper::doReleaseSelf()
{
    // Lets the cancelled dialogs finish before the teardown is tried again. User input is left
    // out, so that nothing new is opened meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (CompIMPInitialise* held = component)
    {
        // Cleared before the call, since the component may delete itself in it.
        component = nullptr;
        held->Destroy_CompIMPInitialise();
    }
    deleteLater();
}

// The shorter way out: it deletes the component without the steps of Destroy_CompIMPInitialise and
// releases the framework at once, without waiting for the event loop.
void ObjectWrapper::doDiposeSelfAndFramework()
{
    if (CompIMPInitialise* held = component)
    {
        component = nullptr;
        held->deleteSelf();
    }
    deleteLater();
    CompIMPInitialise::TerminateFramework();
}

// --- framework -------------------------------------------------------------------------------------------

void CompIMPInitialise::InitializeFramework()
{
    GenericEditor::s_appServer = CAppServer::Instance();
}

// Pairs with the InitializeFramework call each component makes while it is constructed.
void CompIMPInitialise::TerminateFramework()
{
    if (GenericEditor::s_appServer)
        GenericEditor::s_appServer->release();
}

int CompIMPInitialise::InstanceCount()
{
    // Answers 0 as long as no component has been made.
    return GenericEditor::s_appServer ? GenericEditor::s_appServer->usageCount() : 0;
}

// --- factory ---------------------------------------------------------------------------------------------

extern "C" void* MacLoaderFactory(CFAllocatorRef, CFUUIDRef typeId)
{
    const CFUUIDBytes type = CFUUIDGetUUIDBytes(typeId);
    // The result travels as void*, so it is cast to the requested interface first; the caller uses
    // the address directly as that interface. Any other type gets null.
    if (typeId && type == IID_IPropertyPage)
        return static_cast<IPropertyPage*>(new CompIPropertyPage(nullptr, IID_IUnknown, false));
    if (typeId && type == IID_IMPInitialise)
        return static_cast<IMPInitialise*>(new CompIMPInitialise(nullptr, IID_IUnknown, false));
    return nullptr;
}
