#pragma once
// The add-on object of libvst_tarnlow_sync_addon: seven entries (the two initialise dialogs, the editor
// setup, the hardware utility, the VSTi setup, the data sync dialog and the sync progress dialog), six of
// them with a menu item. GP_create builds an entry's dialog inside SyncInitIEditorExtensions<T>; the object
// keeps the last choices of the dialogs of entries 1, 2 and 6 in memory and hands them to the next dialog of
// that entry. Only one of its dialogs is open at a time: creating one closes the one made before.
//
// Ownership: the host owns the object (one reference from r7q_factory) and the dialogs (it deletes a closed
// dialog). The object keeps guarded pointers to the dialogs it made; when it ends it tells those that still
// live to forget it, so a dialog destroyed later does not hand its choices to a dead object.
//
// Threads: everything runs on the host's GUI thread; only the reference count changes atomically.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "addonkit/EditorAddOn.h"
#include "syncaddon/InitMixing.h"
#include "syncaddon/InitPart.h"
#include "syncaddon/SyncDialogs.h"

class IClientServices;
class R7QIMemAPI;

namespace SyncInitStatus = EditorAddOnStatus;

// What a dialog made by the add-on offers the add-on: it is told to forget the add-on when the add-on ends.
class SyncInitAddOnClient
{
public:
    virtual void forgetAddOn() = 0;

protected:
    ~SyncInitAddOnClient() = default;
};

class SyncInitAddOn final : public EditorAddOn<SyncInitAddOn>
{
public:
    // The entries, numbered as the host numbers them.
    enum Entry
    {
        kInitMixing = 1,
        kInitPart = 2,
        kSetup = 3,
        kUtility = 4,
        kSetupVSTi = 5,
        kBulk = 6,
        kSync = 7,
        kEntryCount = 7
    };

    // Count 1, no outer object, its own lookup, no factory id, no client services, no memory API.
    SyncInitAddOn();
    ~SyncInitAddOn() override;

    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    QWidget* GP_create(int entry, int* status) override;

    // Takes the choices of a dialog that is being destroyed (InitMixing, InitPart, BulkDialog); any other
    // dialog, or null, changes nothing.
    void saveState(IEditorExtensions* dialog);
    // A dialog of the add-on that ends before the add-on: it is no longer told to forget the add-on.
    void dialogGone(SyncInitAddOnClient* dialog);

    // The class id, E3D8C25A-D22E-4F31-BC92-EB36645B1D80.
    static J_GUID guid;

    // What the object holds, for the tests of the library.
    QWidget* currentDialog() const { return m_current; }
    R7QIMemAPI* memApi() const { return m_memApi; }
    bool hasMixingState() const { return m_mixingKept; }
    bool hasPartState() const { return m_partKept; }
    bool hasBulkState() const { return m_bulkKept; }
    const InitMixing::KeepState& mixingState() const { return m_mixingState; }
    const InitPart::KeepState& partState() const { return m_partState; }
    const BulkDialog::KeepState& bulkState() const { return m_bulkState; }

private:
    QWidget* createDialog(int entry, QWidget* parent);

    IClientServices* m_services = nullptr;
    QPointer<QWidget> m_current;
    bool m_mixingKept = false;
    InitMixing::KeepState m_mixingState{};
    bool m_partKept = false;
    InitPart::KeepState m_partState{};
    bool m_bulkKept = false;
    BulkDialog::KeepState m_bulkState{};
    R7QIMemAPI* m_memApi = nullptr;
    // The dialogs made with a pointer back to the object that still live.
    QList<SyncInitAddOnClient*> m_clients;
};
