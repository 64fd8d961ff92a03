/*
 * Offers the host one import window and three store commands, and turns an entry number into a
 * menu record or into the running command. GP_initialize has to come first, because GP_create
 * takes the dialogs' services and the API for the global store from what it kept. Entry numbers
 * count from 1. Results go out through an optional status pointer, so a null window has to be read
 * together with the status.
 */
#include "importstore/ImportStoreAddOn.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>

#include "importstore/Import.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/StoreDialogsHook.h"
#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"

namespace ImportStoreAddOn_cpp
{
constexpr const char* kTranslateContext = "ImportStoreAddOn";
constexpr std::uint16_t kFirstOfGroup = TGP_Information::kReuse | TGP_Information::kSeparator;

// The menu items; an empty shortcut is a key sequence without keys.
constexpr EditorAddOnMenuItem kMenuItems[ImportStoreAddOn::kEntryCount] = {
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&File"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Import..."),
     "Ctrl+I", 100, 500, kFirstOfGroup},
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Edit"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "Store Global"),
     "", 200, 700, kFirstOfGroup},
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Edit"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "Store Mixing..."),
     "", 200, 800, TGP_Information::kReuse},
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Edit"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Store Voice..."),
     "", 200, 900, TGP_Information::kReuse},
};
} // namespace ImportStoreAddOn_cpp

J_GUID ImportStoreAddOn::guid(0x8D117233, 0x1EDF, 0xF044, 0x94, 0xAF, 0xC0, 0xDC, 0xE4, 0xC1, 0xCD, 0x2D);

ImportStoreAddOn::ImportStoreAddOn() = default;

ImportStoreAddOn::~ImportStoreAddOn() = default;

int ImportStoreAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    // The cast gives null for an API object of another type, and the call still reports kOk. The
    // effect shows later, when GP_create answers kStoreGlobal with kFailure.
    m_memApi = dynamic_cast<R7QIMemAPI*>(memApi);
    m_services = services;
    return ImportStoreStatus::kOk;
}

TGP_Information* ImportStoreAddOn::GP_inforamtion(int entry, int* status)
{
    if (!checkEntry(entry, status))
        return nullptr;
    TGP_Information* info = EditorAddOnRecords::newEntryRecord(guid, nullptr);
    // Entries count from 1 and table rows from 0, so entry 2 reads kMenuItems[1], Store Global.
    // The entry check above has to come first, since it guards this index.
    EditorAddOnRecords::setMenuItem(*info, ImportStoreAddOn_cpp::kTranslateContext,
                                    ImportStoreAddOn_cpp::kMenuItems[entry - 1]);
    if (status)
        *status = ImportStoreStatus::kOk;
    return info;
}

QWidget* ImportStoreAddOn::GP_create(int entry, int* status)
{
    QWidget* window = nullptr;
    int result = ImportStoreStatus::kOk;
    switch (entry)
    {
    case kImport:
        window = new ImportStoreIEditorExtensions<Import>(EditorAddOnRecords::dialogParentOf(m_services),
                                                          m_services);
        break;
    case kStoreGlobal:
        // This command opens no window: it stores at once and passes its result to the status, so
        // a null window with kOk means success here.
        result = m_memApi ? m_memApi->MAPI_storeSystem() : ImportStoreStatus::kFailure;
        break;
    case kStoreMixing:
        window =
            ImportStoreDialogs::makeStoreMixing(EditorAddOnRecords::dialogParentOf(m_services), m_services);
        break;
    case kStoreVoice:
        window =
            ImportStoreDialogs::makeStoreVoice(EditorAddOnRecords::dialogParentOf(m_services), m_services);
        break;
    default:
        result = ImportStoreStatus::kFailure;
        break;
    }
    if (status)
        *status = result;
    return window;
}
