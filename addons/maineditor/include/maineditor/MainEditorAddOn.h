#pragma once
// The main editor add-on object: the entries it offers the component (the main editor window and the eight
// commands of the "&Edit" and "&Help" menus), the window it creates for entry 1 and the commands it runs on
// that window.
//
// The component makes the object through r7q_factory (one reference), calls GP_initialize once before
// anything else, reads the records whenever it builds its menus and calls GP_create when an entry is chosen.
// The window belongs to the component's user-interface server, which deletes it; the object only watches it
// (a guarded pointer that becomes null with the window, so that the commands then act as with no window). GUI
// thread only; the reference count alone changes atomically.

#include <QPointer>

#include "memapi/AddOnInterface.h"
#include "platform/com/ComObject.h"
#include "utilities/Helpers.h"

class MainEditorIEditorExtensions;

class mainEditorAddOn : public IGenericEditorPluginInterface, public PlatformCom::TComObjectCore
{
public:
    // The class id of the add-on and of all its entries, 95304B36-33F5-4803-B8D7-8DFFC9E2C22B.
    static J_GUID guid;

    static constexpr int kEntryCount = 9;
    static constexpr int kOk = 0;
    static constexpr int kNotImplemented = static_cast<int>(0x80000001u);
    static constexpr int kNoInterface = static_cast<int>(0x80000004u);
    static constexpr int kFailure = static_cast<int>(0x80000008u);

    // Count 1, no outer object, its own lookup, no factory id; memory API, client services and window null.
    mainEditorAddOn();
    ~mainEditorAddOn() override;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The IUnknown and add-on interface ids give the object with one more reference; any other id a null
    // result and 0x80000004.
    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);

    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    int GP_terminate() override;
    int GP_uiEvent(unsigned int event) override;
    int GP_editorCount(int* status) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    int GP_releaseInformation(TGP_Information* record) override;
    QWidget* GP_create(int entry, int* status) override;
    IEditorExtensions* GP_extension(QWidget* widget, int* status) override;

    // Kept for the class pattern; nothing in the system calls them.
    static int Init_mainEditorAddOn();
    static void Destroy_mainEditorAddOn(mainEditorAddOn* addOn);

    // The window made by the latest GP_create (1), null when none was made or it is gone.
    MainEditorIEditorExtensions* currentWindow() const;

private:
    IClientServices* clientServices = nullptr;
    IMemAPI* memAPI = nullptr;
    QPointer<MainEditorIEditorExtensions> window;
};
