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

#include "addonkit/EditorAddOn.h"

class IClientServices;
class R7QIMemAPI;

namespace ImportStoreStatus = EditorAddOnStatus;

class ImportStoreAddOn final : public EditorAddOn<ImportStoreAddOn>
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

    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    QWidget* GP_create(int entry, int* status) override;

    // The class id, 8D117233-1EDF-F044-94AF-C0DCE4C1CD2D.
    static J_GUID guid;

    R7QIMemAPI* memApi() const { return m_memApi; }
    IClientServices* clientServices() const { return m_services; }

private:
    IClientServices* m_services = nullptr;
    R7QIMemAPI* m_memApi = nullptr;
};
