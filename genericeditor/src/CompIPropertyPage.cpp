/*
 * Runs the COM property page that puts the editor's window inside a host's window. The component
 * must be set first, through SetObjects() or VST_SetObjects(); Activate() then builds the view,
 * Show() makes it visible, and removeUI() takes it down and forgets the component. These methods
 * and Move() touch widgets only on the main thread and while the component is not busy; otherwise
 * they post a record that carries the call over and return. The component's busy flag thus keeps a
 * nested call out while the view is built, shown or removed.
 */
#include "genericeditor/CompIPropertyPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPalette>
#include <QThread>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/Marshaller.h"
#include "genericeditor/UserInterfaceServer.h"
#include "memapi/IMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "platform/appserver/ForeignWindowWrapper.h"
#include "platform/appserver/HostView.h"
#include "platform/com/InterfaceIds.h"
#include "utilities/ComHelpers.h"
#include "utilities/Helpers.h"

// GetPages() in HostServices.cpp hands this id to the host as the one page to create.
const CFUUIDBytes CompIPropertyPage::guid = PlatformCom::uuid("CC856532-1FF5-FD4E-AA10-EB5396C61ACE");

CompIPropertyPage::CompIPropertyPage(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory)
    : TComObjectCore(outer, &CompIPropertyPage::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
    // The counterpart, TerminateFramework(), is called in Release() and not in the destructor, so
    // a page must end through Release() to keep the two balanced.
    CompIMPInitialise::InitializeFramework();
    m_removing = false;
    m_wrapper = new CompIPropertyPageObjectWrapper(this);
}

CompIPropertyPage::~CompIPropertyPage()
{
    m_view.clear();
    delete m_wrapper;
}

HRESULT CompIPropertyPage::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IPropertyPage});
}

HRESULT CompIPropertyPage::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompIPropertyPage::AddRef()
{
    return addRef();
}

ULONG CompIPropertyPage::Release()
{
    return release(
        [this]
        {
            // Nulled after the delete because the destructor deletes it too, and this handler can
            // run a second time when a posted removal lets go of its reference.
            delete m_wrapper;
            m_wrapper = nullptr;
            removeUI();
            // A removal carried to the GUI thread holds a reference; the page ends when that record lets go.
            if (referenceCount() == 0)
            {
                delete this;
                // Comes after the delete, so nothing from here on may touch a member.
                CompIMPInitialise::TerminateFramework();
            }
        });
}

HRESULT CompIPropertyPage::SetPageSite(IPropertyPageSite*)
{
    return S_OK;
}

HRESULT CompIPropertyPage::Activate(void** parent, tagRECT const* rect, bool)
{
    if (!m_component)
        return E_FAIL;
    if (!NS_Utilities::mainThreadRunning() || m_component->busy())
    {
        // The record is built from the dereferenced rectangle, so a null one has to end here.
        if (!rect)
            return S_OK;
        auto* record = new IPropertyPage_Activate_params(static_cast<IPropertyPage*>(this),
                                                         parent ? *parent : nullptr, *rect);
        record->post(&IPropertyPage_Activate_params::marshall);
        return S_OK;
    }
    // A second activation keeps the existing view and still reports success.
    if (m_view || !rect)
        return S_OK;
    // A host whose application makes no widgets (a QCoreApplication) gets no editor window, and is told why.
    if (!CAppServer::widgetsPossible())
        return E_FAIL;
    // The argument points at the window handle and is not the handle itself; 0 stands for no
    // parent.
    const long handle = parent ? reinterpret_cast<long>(*parent) : 0;
    INativeHostView* host = hostViewFromHandle(handle);
    if (!host || !host->hasWindow() || !host->containerWidget())
        return E_FAIL;
    // Until the flag is cleared below, calls that arrive while the window is being built are
    // posted instead of running on a half-made view.
    m_component->setBusy(true);
    // The rectangle gives edges, the wrapper takes a corner and a size: left 10, top 20, right
    // 810, bottom 620 become position (10, 20) and size 800 x 600.
    const QPoint position(rect->left, rect->top);
    const QSize size(rect->right - rect->left, rect->bottom - rect->top);
    auto* wrapper = new CForeignWindowWrapper(handle, &position, &size);
    wrapper->setWindowTitle(host->windowTitle());
    m_view = wrapper;
    createUI(wrapper);
    m_component->setBusy(false);
    return S_OK;
}

void CompIPropertyPage::createUI(CForeignWindowWrapper* wrapper)
{
    CUserInterfaceServer* server = ui();
    if (!m_component || !wrapper || !server)
        return;
    // Qt delivers an object's events in the thread it belongs to, so the server is brought to the
    // thread that owns the widgets.
    server->moveToThread(QThread::currentThread());
    wrapper->setAutoFillBackground(true);
    QPalette palette = wrapper->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Light, QPalette::Dark})
        palette.setBrush(QPalette::All, role, QBrush(QColor(181, 181, 181)));
    wrapper->setPalette(palette);
    QWidget* main = m_component->mainWidget(wrapper);
    if (!main)
        return;
    wrapper->setCentralWidget(main);
    // The layout would show it on the next turn of the event loop; windows embedded before then must find
    // their container visible.
    main->show();
    QMenuBar* bar = wrapper->menuBar();
    bar->setEnabled(false);
    // The bar and the main widget are given to the server before createUIElements() works through
    // it.
    server->UI_assignContext(bar, main);
    m_component->createUIElements(server);
    if (m_component->modules().isEmpty())
        server->showNoAddOnNotice();
}

HRESULT CompIPropertyPage::Deactivate()
{
    // A show still waiting in the event queue finds its request withdrawn and returns before it
    // touches the view.
    m_showRequested = false;
    removeUI();
    return S_OK;
}

HRESULT CompIPropertyPage::GetPageInfo(tagPROPPAGEINFO* info)
{
    if (!info)
        return E_INVALIDARG;
    info->cb = sizeof(tagPROPPAGEINFO);
    // Each call makes new strings; by the COM convention they belong to the caller, who frees
    // them.
    info->pszTitle = CreateOLEString(QStringLiteral("Tarnlow A / Tarnlow B"));
    info->size = tagSIZE{1014, 679};
    info->pszDocString = CreateOLEString(QString());
    info->pszHelpFile = CreateOLEString(QString());
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT CompIPropertyPage::SetObjects(unsigned int count, IUnknown** objects)
{
    // Any other count leaves the present component in place and still answers S_OK. The casts
    // check nothing at run time, so the one object must be the IMPInitialise of a
    // CompIMPInitialise.
    if (objects && count == 1)
        m_component = static_cast<CompIMPInitialise*>(static_cast<IMPInitialise*>(objects[0]));
    return S_OK;
}

HRESULT CompIPropertyPage::VST_SetObjects(CompIMPInitialise* component)
{
    m_component = component;
    return S_OK;
}

HRESULT CompIPropertyPage::VST_SetEditorPosition(int, int)
{
    return E_FAIL;
}

CUserInterfaceServer* CompIPropertyPage::ui() const
{
    return m_component ? m_component->ui() : nullptr;
}

void CompIPropertyPage::deferredShow(QObject* object)
{
    if (auto* wrapper = static_cast<CompIPropertyPageObjectWrapper*>(object); wrapper && wrapper->page)
        static_cast<IPropertyPage*>(wrapper->page)->Show(5);
}

// Works in two passes. The first call finds m_showPending false, sets it, records the request and
// posts an event; deferredShow() then calls again with 5, finds the flag already true and goes on
// to the view. So a first Show(1) returns S_OK with nothing visible yet.
HRESULT CompIPropertyPage::Show(unsigned int command)
{
    if (!m_component)
        return E_FAIL;
    if (!m_showPending.exchange(true))
    {
        m_showRequested = true;
        CAppServer::postMarshallEvent(new TMarshallEvent(m_wrapper, &CompIPropertyPage::deferredShow));
        return S_OK;
    }
    // A call from another thread never touches the view: it is carried over like a call during a busy one.
    if (m_component->busy() || !NS_Utilities::mainThreadRunning())
    {
        (new IPropertyPage_Show_params(static_cast<IPropertyPage*>(this), command))
            ->post(&IPropertyPage_Show_params::marshall);
        return S_OK;
    }
    m_showPending = false;
    // Taking the request also clears it, so one request shows the view once, and a request
    // withdrawn by Deactivate() ends here.
    if (!m_showRequested.exchange(false))
        return S_OK;
    m_component->setBusy(true);
    if (!m_view)
    {
        m_component->setBusy(false);
        return E_UNEXPECTED;
    }
    if (command != 0 && command != 1 && command != 5)
    {
        m_component->setBusy(false);
        return E_INVALIDARG;
    }
    if (command == 0)
    {
        m_view->hide();
        m_component->setBusy(false);
        return S_OK;
    }
    m_view->show();
    QEvent embedding(QEvent::EmbeddingControl);
    QCoreApplication::sendEvent(m_view, &embedding);
    // The busy flag is cleared here only when there is no server to load the saved state.
    if (CUserInterfaceServer* server = ui())
        server->UI_loadUIState();
    else
        m_component->setBusy(false);
    return S_OK;
}

HRESULT CompIPropertyPage::Move(tagRECT const* rect)
{
    if (!m_component)
        return E_FAIL;
    if (!NS_Utilities::mainThreadRunning() || m_component->busy())
    {
        if (rect)
            (new IPropertyPage_Move_params(static_cast<IPropertyPage*>(this), *rect))
                ->post(&IPropertyPage_Move_params::marshall);
        return S_OK;
    }
    // Only the size is used; left and top serve to compute it, and the view's position stays as it
    // is.
    if (m_view && rect)
        m_view->resize(rect->right - rect->left, rect->bottom - rect->top);
    return S_OK;
}

// Tears the view down and then drops the component, so the page needs a new SetObjects() or
// VST_SetObjects() before Activate() can succeed again.
void CompIPropertyPage::removeUI()
{
    if (!m_component)
        return;
    if (!NS_Utilities::mainThreadRunning() || m_component->busy())
    {
        (new IPropertyPage_removeUI_params(static_cast<IPropertyPage*>(this)))
            ->post(&IPropertyPage_removeUI_params::marshall);
        return;
    }
    m_component->setBusy(true);
    do_removeUI();
    // Tested again because the teardown calls out to the server and the component, and the member
    // may have been cleared meanwhile.
    if (m_component)
        m_component->setBusy(false);
    delete m_view.data();
    m_component = nullptr;
}

void CompIPropertyPage::do_removeUI()
{
    if (!NS_Utilities::mainThreadRunning() || m_removing || !m_view)
        return;
    // Keeps a nested call from starting the same teardown twice.
    m_removing = true;
    IMemAPI* api = m_component ? m_component->memApi() : nullptr;
    if (api)
        api->MAPI_setIgnoreIntermediateChanges(true);
    m_view->hide();
    // A guarded pointer, tested before each step, since any of these steps may end the server.
    QPointer<CUserInterfaceServer> server(ui());
    if (server)
        server->destroyHiddenWindows();
    // The state is saved while the remaining windows are still open; after doCloseAllWindows()
    // there would be none left to describe.
    if (server)
        server->UI_saveUIState();
    if (server)
        server->doCloseAllWindows();
    if (server)
        server->UI_assignContext(nullptr, nullptr);
    if (m_component)
    {
        m_component->doNotifyAboutUIEvent(1);
        if (api)
            api->MAPI_setIgnoreIntermediateChanges(false);
    }
    m_removing = false;
    // Takes the view out of the host's window before removeUI() deletes it. A view without a
    // native handle was not embedded and needs no detaching.
    if (auto* wrapper = dynamic_cast<CForeignWindowWrapper*>(m_view.data());
        wrapper && wrapper->nativeViewHandle())
        wrapper->mySetParent(0, nullptr, nullptr, false);
}

HRESULT CompIPropertyPage::IsPageDirty()
{
    return S_OK;
}

HRESULT CompIPropertyPage::Apply()
{
    return S_OK;
}

HRESULT CompIPropertyPage::Help(unsigned short const*)
{
    return S_OK;
}

HRESULT CompIPropertyPage::TranslateAccelerator(void**)
{
    return E_NOTIMPL;
}
