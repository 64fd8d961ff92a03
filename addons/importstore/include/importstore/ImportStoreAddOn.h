#pragma once
// The add-on object of libvst_tarnlow_import_store_addon: four entries, File > Import... (the import dialog),
// Edit > Store Global (no window: the instrument stores its system settings at once), Edit > Store Mixing...
// and Edit > Store Voice... (the store dialogs). Every window is built inside
// ImportStoreIEditorExtensions<T>, which hands it the memory API and makes it modal towards the other editor
// windows while it shows.
//
// Ownership: the host owns the object (one reference from r7q_factory) and the windows (a closed window
// deletes itself). Threads: the host's GUI thread; only the reference count changes atomically.

#include <QWidget>

#include "memapi/AddOnInterface.h"
#include "platform/com/ComObject.h"
#include "utilities/Helpers.h"

class IClientServices;
class R7QIMemAPI;

namespace ImportStoreStatus
{
inline constexpr int kOk = 0;
inline constexpr int kNotImplemented = static_cast<int>(0x80000001u);
inline constexpr int kNoInterface = static_cast<int>(0x80000004u);
inline constexpr int kFailure = static_cast<int>(0x80000008u);
} // namespace ImportStoreStatus

class ImportStoreAddOn final : public IGenericEditorPluginInterface, public PlatformCom::TComObjectCore
{
public:
    enum Entry
    {
        kImport = 1,
        kStoreGlobal = 2,
        kStoreMixing = 3,
        kStoreVoice = 4,
        kEntryCount = 4
    };

    ImportStoreAddOn();
    ~ImportStoreAddOn() override;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);

    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    int GP_terminate() override;
    int GP_uiEvent(unsigned int event) override;
    int GP_editorCount(int* status) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    int GP_releaseInformation(TGP_Information* record) override;
    QWidget* GP_create(int entry, int* status) override;
    IEditorExtensions* GP_extension(QWidget* widget, int* status) override;

    // The class id, 8D117233-1EDF-F044-94AF-C0DCE4C1CD2D.
    static J_GUID guid;

    R7QIMemAPI* memApi() const { return m_memApi; }
    IClientServices* clientServices() const { return m_services; }

private:
    // The parent of the host's main widget; null without client services or main widget.
    QWidget* dialogParent() const;

    IClientServices* m_services = nullptr;
    R7QIMemAPI* m_memApi = nullptr;
};
