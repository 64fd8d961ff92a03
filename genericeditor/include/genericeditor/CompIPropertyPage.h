#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>

#include "genericeditor/genericeditor_export.h"
#include "platform/com/ComObject.h"
#include "platform/com/StandardInterfaces.h"

class CForeignWindowWrapper;
class CompIMPInitialise;
class CUserInterfaceServer;
class QWidget;

// The editor component's view: puts the editor's user interface into the host's view and takes it out again.
// Activate wraps the host view (an INativeHostView handle) in a CForeignWindowWrapper, places the component's
// main widget in it and builds the menus; Show makes it visible (always deferred once through the
// dispatcher) and reopens the saved editor windows; Deactivate saves and closes them and deletes the wrapper.
//
// Threads: the host may call from any thread. Activate, Move and the removal run on the GUI thread; from
// elsewhere, or while another view call runs (the component's busy flag), they are posted as records and
// answered 0 at once. Show from another thread never touches the view. The show flags are atomic: Show and
// Deactivate may set or clear them on the host's thread.
class GENERICEDITOR_EXPORT CompIPropertyPage : public IPropertyPage, public PlatformCom::TComObjectCore
{
public:
    // The class id of the page, CC856532-1FF5-FD4E-AA10-EB5396C61ACE.
    static const CFUUIDBytes guid;

    CompIPropertyPage(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(void** parent, tagRECT const* rect, bool modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(tagPROPPAGEINFO* info) override;
    HRESULT SetObjects(unsigned int count, IUnknown** objects) override;
    HRESULT Show(unsigned int command) override;
    HRESULT Move(tagRECT const* rect) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(unsigned short const* helpDirectory) override;
    HRESULT TranslateAccelerator(void** message) override;
    virtual ~CompIPropertyPage();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);

    HRESULT VST_SetObjects(CompIMPInitialise* component);
    HRESULT VST_SetEditorPosition(int x, int y);
    CUserInterfaceServer* ui() const;
    void createUI(CForeignWindowWrapper* wrapper);
    void removeUI();
    void do_removeUI();

    QWidget* view() const { return m_view; }
    CompIMPInitialise* component() const { return m_component; }

    // The page's QObject face, which carries posted calls to it.
    class CompIPropertyPageObjectWrapper : public QObject
    {
    public:
        explicit CompIPropertyPageObjectWrapper(CompIPropertyPage* page) : page(page) {}
        CompIPropertyPage* page;
    };

private:
    static void deferredShow(QObject* wrapper);
    // Runs an operation here or posts its record; answers the call's status (0 when posted).
    template <class Record, class Call>
    HRESULT carried(Record* record, void (*marshall)(QObject*), Call&& call);

    QPointer<QWidget> m_view;
    CompIMPInitialise* m_component = nullptr;
    bool m_removing = false; // GUI thread
    std::atomic<bool> m_showPending{false};
    std::atomic<bool> m_showRequested{false};
    CompIPropertyPageObjectWrapper* m_wrapper = nullptr;
};
