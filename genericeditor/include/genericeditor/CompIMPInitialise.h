#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QRecursiveMutex>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

#include "genericeditor/AddOns.h"
#include "genericeditor/genericeditor_export.h"
#include "platform/com/ComObject.h"
#include "platform/com/HostProtocol.h"
#include "platform/com/PlugInRegistry.h"

class CMenuStyle;
class CompIMPEventFilter;
class CompIMPNotificationSink;
class CompIMPServices;
class CompIPersistStream;
class CompISpecifyPropertyPages;
class CUserInterfaceServer;
class EditorIPrefsQuery;
class IMemAPI;
class IPrefsQuery;
class QWidget;
class TInputOutput;

// The editor component: made once per plug-in instance by the editor server, through which it reaches
// everything of the editor. Construction starts the shared Qt application, makes the user-interface server
// and the preferences and loads the add-ons from the "Plugins" folder; createMemAPI makes the memory API;
// VST_MPConnect makes the two MIDI port objects, associates them and the preferences with the memory API,
// loads the preferences from the user's settings and initialises the add-ons once. The menus and the editor
// windows are built when the host first shows the view (CompIPropertyPage). The final Release tears it all
// down on the GUI thread.
//
// Slot order (the editor server calls through it): QueryInterface, AddRef, Release, MPConnect, MPDisconnect,
// the destructor, createMemAPI, VST_MPConnect.
//
// The host-protocol interfaces are answered by aggregated sub-objects made at start-up: services, event
// filter, persist stream, notification sink and property-page specifier, asked in this order. MPConnect, the
// host's road, keeps the host and advises the component's notification sink to its connection point;
// MPDisconnect undoes that and takes the port objects back from the memory API.
//
// Locks: m_mutex (recursive) guards the connection state, the port objects (and the event filter's vector of
// them), the add-on list, menu building and the teardown; re-entry from the same thread is expected. The
// host's connection point is called without it. The busy flag and the reopen-pending flag are written on the
// GUI thread and read by view calls on any thread; both are atomic.
class GENERICEDITOR_EXPORT CompIMPInitialise : public IMPInitialise, public PlatformCom::TComObjectCore
{
public:
    // The class id of the component, 1C98298E-CF4A-E14C-AC50-797B3F2BC13E.
    static const CFUUIDBytes guid;

    CompIMPInitialise(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT MPConnect(IUnknown* host, IMPAsyncOutput* output, _MPINITIALISE_MODE mode, unsigned int value,
                      unsigned long* capabilities) override;
    HRESULT MPDisconnect() override;
    virtual ~CompIMPInitialise();
    // Creates the memory API through the factory; 0 when one exists already, 0x8000FFFF without a factory.
    virtual HRESULT createMemAPI();
    // The editor server's initialise: associates the memory API and initialises the add-ons once; 0, or
    // 0x80000008 without a memory API.
    virtual HRESULT VST_MPConnect();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    // The aggregated sub-objects' interfaces, asked in order; 0x80000004 when none answers.
    HRESULT AggrQueryInterface(CFUUIDBytes iid, void** out);

    // Advises a sink to the source's connection point for the interface and fills the cookie; with
    // keepSinkReference false the connection does not keep the sink alive. True on success.
    static bool ConnectionAdvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink, bool keepSinkReference,
                                 unsigned int* cookie);
    static bool ConnectionUnadvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink, bool keepSinkReference,
                                   unsigned int cookie);

    // The add-on list, in scan order.
    QList<TAddOnDescriptor*>& modules() { return m_addOns; }
    IMemAPI* memApi() const { return m_memApi; }
    // The preferences (made at start-up, deleted at the teardown).
    EditorIPrefsQuery* prefs() const { return m_prefs; }
    // The object given to MPConnect (null on the editor server's road).
    IUnknown* hostClient() const { return m_host; }
    // Under the mutex, the port object at index (0 the MIDI port, 1 the editor port); null outside the
    // vector.
    TInputOutput* inputOutput(int index);
    // Under the mutex, rescans every port object, the last first; selects nothing again.
    void forceUpdatePortInformationForAll();
    CUserInterfaceServer* ui() const;
    // Shared: a holder keeps its reference while it holds the mutex, which thus outlives the component if
    // need be.
    std::shared_ptr<QRecursiveMutex> mutex() const { return m_mutex; }
    CompIMPEventFilter* eventFilter() const { return m_eventFilter; }
    // The cookie of the host's advised connection; 0 when not advised.
    unsigned int adviseCookie() const { return m_adviseCookie; }
    // Under the mutex, the document's dirty flag through the memory API's document object.
    void setDocumentDirty(bool dirty);
    bool documentDirty();

    // GUI thread: the first call makes the main widget (child of parent); later calls re-parent it.
    QWidget* mainWidget(QWidget* parent);

    bool busy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    bool reopenPending() const { return m_reopenPending; }
    void setReopenPending(bool pending) { m_reopenPending = pending; }

    // Add-ons and menus.
    void initializeAddOnModules(CUserInterfaceServer* server);
    void createUIElements(CUserInterfaceServer* server);
    void doNotifyAboutUIEvent(unsigned int event);
    void createEditorByCLSID(unsigned int modifiers, bool embed, const QUuid& classId, int entry,
                             QWidget** result, CUserInterfaceServer* server, const QRect* geometry,
                             bool batch);

    // What the add-on scan did: the passes it ran and the folder it scanned.
    int scanPasses() const { return m_scanPasses; }
    QString addOnFolder() const { return m_addOnFolder; }

    // On the GUI thread only: waits at most kMutexWaitMs for the mutex to be free, then deletes the component
    // while it holds the mutex; a mutex held elsewhere all that time keeps the component (and says so).
    void deleteSelf();
    static constexpr int kMutexWaitMs = 10000;

    // Keeps the library that holds `code` loaded until the process ends, for a call posted or left running
    // past the moment its library may be closed. Code of the program itself stays anyway.
    static void keepModuleLoaded(const void* code);

    static void InitializeFramework();
    static void TerminateFramework();
    static int InstanceCount();
    int getInstanceCount() const { return InstanceCount(); }

    // Where the memory-API factory comes from: MemAPI_Factory of the product memory API unless a test sets
    // another source (null puts the product's back). The source answers one reference for the caller.
    using FactorySource = IUnknown* (*)();
    static void setMemAPIFactorySource(FactorySource source);

    // The deferred calls posted to the GUI thread.
    static void doReleaseSelf(QObject* wrapper);
    static void doTerminateFramework(QObject* wrapper, int count);
    static void doDiposeSelfAndFramework(QObject* wrapper);

private:
    friend class ObjectWrapper;
    int Init_CompIMPInitialise();
    void Destroy_CompIMPInitialise();
    void scanAddOns();
    bool loadAddOn(const QString& path, QStringList& reported);
    // Under the mutex: one port object per proxy the memory API needs, associated with it and the
    // preferences.
    void createPorts();
    // Under the mutex: the memory API forgets the ports and the preferences; the port objects are released.
    void releasePorts();

    std::shared_ptr<QRecursiveMutex> m_mutex;
    std::atomic<bool> m_busy{false}; // read by view calls on any thread
    CompIMPNotificationSink* m_sink = nullptr;
    CompISpecifyPropertyPages* m_pages = nullptr;
    CompIMPEventFilter* m_eventFilter = nullptr;
    CompIPersistStream* m_persist = nullptr;
    CompIMPServices* m_services = nullptr;
    IUnknown* m_memFactory = nullptr;
    IMemAPI* m_memApi = nullptr;
    IUnknown* m_host = nullptr;
    IMPAsyncOutput* m_asyncOutput = nullptr;
    unsigned int m_adviseCookie = 0;
    QList<TAddOnDescriptor*> m_addOns;
    bool m_addOnsInitialized = false;
    std::vector<TInputOutput*> m_ports; // guarded by m_mutex
    EditorIPrefsQuery* m_prefs = nullptr;
    CMenuStyle* m_menuStyle = nullptr;
    QPointer<CUserInterfaceServer> m_ui;
    QPointer<QWidget> m_mainWidget;
    std::atomic<bool> m_reopenPending{true};
    bool m_destroyed = false;
    int m_scanPasses = 0;
    QString m_addOnFolder;
};

// Carries the component to the GUI thread for the deferred release and the framework's end.
class GENERICEDITOR_EXPORT ObjectWrapper : public QObject
{
    Q_OBJECT

public:
    explicit ObjectWrapper(CompIMPInitialise* component) : component(component) {}

    CompIMPInitialise* component;

public slots:
    void doReleaseSelf();
    void doDiposeSelfAndFramework();
};

// The library's CFPlugIn factory function: a view object for the IPropertyPage type, a component for the
// IMPInitialise type, null for any other; one reference for the caller.
extern "C" GENERICEDITOR_EXPORT void* MacLoaderFactory(CFAllocatorRef allocator, CFUUIDRef typeId);
