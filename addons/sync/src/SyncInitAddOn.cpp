/*
 * Offers the editor add-on's entries: a record with menu data for each one, and the dialog behind
 * it. GP_initialize stores the memory API and the client services that later calls use, so it
 * comes first. GP_create closes the open dialog, checks the entry and lets createDialog build the
 * new one. The two initialize dialogs and the bulk dialog are also listed as clients and get their
 * last choices back, which saveState collects when it is handed such a dialog. Those choices live
 * in this object and count only until the next GP_initialize.
 */
#include "syncaddon/SyncInitAddOn.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>

#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/Setup.h"
#include "syncaddon/SetupVSTi.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "syncaddon/Utility.h"

namespace SyncInitAddOn_cpp
{
// Must equal the context literal in the QT_TRANSLATE_NOOP entries below; texts extracted under one
// context are not found under another.
constexpr const char* kTranslateContext = "SyncInitAddOn";
// Carried by the first item under each menu: entries 1, 3 and 6.
constexpr std::uint16_t kFirstOfGroup = TGP_Information::kReuse | TGP_Information::kSeparator;

// Entries 1 to 6; entry 7 has no menu item.
constexpr EditorAddOnMenuItem kMenuItems[6] = {
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&Edit"),
     QT_TRANSLATE_NOOP("SyncInitAddOn", "&Initialize Current Mixing..."), "Ctrl+Backspace", 200, 500,
     kFirstOfGroup},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&Edit"),
     QT_TRANSLATE_NOOP("SyncInitAddOn", "I&nitialize Current Part Voice..."), "Backspace", 200, 600,
     TGP_Information::kReuse},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&File"), QT_TRANSLATE_NOOP("SyncInitAddOn", "Set&up..."), nullptr,
     100, 600, kFirstOfGroup},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&File"), QT_TRANSLATE_NOOP("SyncInitAddOn", "&Hardware Utility..."),
     nullptr, 100, 700, TGP_Information::kReuse},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&File"), QT_TRANSLATE_NOOP("SyncInitAddOn", "&VSTi Setup..."),
     nullptr, 100, 800, TGP_Information::kReuse},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&Bulk"), QT_TRANSLATE_NOOP("SyncInitAddOn", "&Data Sync..."),
     "Ctrl+D", 300, 100, kFirstOfGroup},
};

// A binding over the entry's dialog, under the parent.
template <class T> QWidget* makeDialog(QWidget* parent, IClientServices* services, SyncInitAddOn* addOn)
{
    return new SyncInitIEditorExtensions<T>(parent, services, addOn);
}
} // namespace SyncInitAddOn_cpp
using SyncInitAddOn_cpp::kMenuItems;
using SyncInitAddOn_cpp::kTranslateContext;
using SyncInitAddOn_cpp::makeDialog;

// The end-to-end test rig opens entries by this same id, written there as kSyncInitClass, so the
// two must change together.
J_GUID SyncInitAddOn::guid(0xE3D8C25A, 0xD22E, 0x4F31, 0xBC, 0x92, 0xEB, 0x36, 0x64, 0x5B, 0x1D, 0x80);

SyncInitAddOn::SyncInitAddOn() = default;

SyncInitAddOn::~SyncInitAddOn()
{
    // Dialogs that outlive the object must not hand their choices to it when they are destroyed.
    const QList<SyncInitAddOnClient*> clients = m_clients;
    // The loop below runs over the copy, so a dialogGone call arriving meanwhile cannot disturb
    // it.
    m_clients.clear();
    for (SyncInitAddOnClient* client : clients)
        client->forgetAddOn();
}

int SyncInitAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    // Null when the API is of another type; the VSTi setup then gets no menu item.
    m_memApi = dynamic_cast<R7QIMemAPI*>(memApi);
    m_services = services;
    // The kept states themselves stay as they are, but with the flags down createDialog does not
    // load them until a dialog has saved again.
    m_mixingKept = false;
    m_partKept = false;
    m_bulkKept = false;
    return SyncInitStatus::kOk;
}

TGP_Information* SyncInitAddOn::GP_inforamtion(int entry, int* status)
{
    if (!checkEntry(entry, status))
        return nullptr;
    // The class id's sixteen bytes in written order: E3 D8 C2 5A D2 2E 4F 31 BC 92 EB 36 64 5B 1D 80.
    TGP_Information* info = EditorAddOnRecords::newEntryRecord(guid, "SyncInit");
    // The VSTi setup has its menu item in the standalone program only.
    const bool withMenu =
        entry <= 6 && (entry != kSetupVSTi || (m_memApi && m_memApi->MAPI_getVSTHostType() == 0));
    // Entry 3 reads kMenuItems[2], the Setup item. Entry 7 would index past the six items, which
    // is why withMenu demands entry <= 6; the index needs an entry of at least 1 as well.
    if (withMenu)
        EditorAddOnRecords::setMenuItem(*info, kTranslateContext, kMenuItems[entry - 1]);
    if (status)
        *status = SyncInitStatus::kOk;
    return info;
}

QWidget* SyncInitAddOn::createDialog(int entry, QWidget* parent)
{
    switch (entry)
    {
    case kInitMixing:
    {
        auto* dialog = new SyncInitIEditorExtensions<InitMixing>(parent, m_services, this);
        m_clients.append(dialog);
        // Loaded only if a dialog of this kind has saved since GP_initialize; otherwise the dialog
        // keeps the values it was built with.
        if (m_mixingKept)
            dialog->loadState(m_mixingState);
        return dialog;
    }
    case kInitPart:
    {
        auto* dialog = new SyncInitIEditorExtensions<InitPart>(parent, m_services, this);
        m_clients.append(dialog);
        if (m_partKept)
            dialog->loadState(m_partState);
        return dialog;
    }
    case kSetup:
        // Made with a null add-on and not listed in m_clients: nothing is kept for this dialog
        // between two openings, nor for the others made through makeDialog.
        return makeDialog<Setup>(parent, m_services, nullptr);
    case kUtility:
        return makeDialog<Utility>(parent, m_services, nullptr);
    case kSetupVSTi:
        return makeDialog<SetupVSTi>(parent, m_services, nullptr);
    case kBulk:
    {
        auto* dialog = new SyncInitIEditorExtensions<BulkDialog>(parent, m_services, this);
        m_clients.append(dialog);
        if (m_bulkKept)
            dialog->loadState(m_bulkState);
        return dialog;
    }
    case kSync:
        return makeDialog<SyncDialog>(parent, m_services, nullptr);
    default:
        return nullptr;
    }
}

QWidget* SyncInitAddOn::GP_create(int entry, int* status)
{
    // At most one dialog of the add-on is open at a time: the open one closes first, whatever is asked.
    if (m_current)
        m_current->close();
    if (!checkEntry(entry, status))
        return nullptr;
    QWidget* dialog = createDialog(entry, EditorAddOnRecords::dialogParentOf(m_services));
    m_current = dialog;
    if (status)
        *status = SyncInitStatus::kOk;
    return dialog;
}

void SyncInitAddOn::saveState(IEditorExtensions* dialog)
{
    if (!dialog)
        return;
    // The cast goes from the interface to the dialog class, so it works only while the object's
    // dialog part still exists. A dialog of another kind matches none of the three and nothing is
    // stored.
    if (auto* mixing = dynamic_cast<InitMixing*>(dialog))
    {
        mixing->saveState(m_mixingState);
        m_mixingKept = true;
    }
    else if (auto* part = dynamic_cast<InitPart*>(dialog))
    {
        part->saveState(m_partState);
        m_partKept = true;
    }
    else if (auto* bulk = dynamic_cast<BulkDialog*>(dialog))
    {
        bulk->saveState(m_bulkState);
        m_bulkKept = true;
    }
}

void SyncInitAddOn::dialogGone(SyncInitAddOnClient* dialog)
{
    m_clients.removeAll(dialog);
}
