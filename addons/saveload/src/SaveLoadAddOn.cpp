#include "saveloadaddon/SaveLoadAddOn.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>

#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/DocuSaveLoad.h"

namespace SaveLoadAddOn_cpp
{
constexpr const char* kTranslateContext = "SaveLoadAddOn";

// The File menu's items; in a host, Save goes without its key (see GP_inforamtion).
constexpr std::uint16_t kFlags = TGP_Information::kReuse | TGP_Information::kNoLock;
constexpr EditorAddOnMenuItem kMenuItems[SaveLoadAddOn::kEntryCount] = {
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&File"), QT_TRANSLATE_NOOP("SaveLoadAddOn", "&New"), "Ctrl+N", 100,
     100, kFlags},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&File"), QT_TRANSLATE_NOOP("SaveLoadAddOn", "&Open..."), "Ctrl+O",
     100, 200, kFlags},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&File"), QT_TRANSLATE_NOOP("SaveLoadAddOn", "&Save"), "Ctrl+S", 100,
     300, kFlags},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&File"), QT_TRANSLATE_NOOP("SaveLoadAddOn", "Save &As..."), nullptr,
     100, 400, kFlags},
};
} // namespace SaveLoadAddOn_cpp

J_GUID SaveLoadAddOn::guid(0x8B1E2D9D, 0xF8FB, 0x344B, 0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D, 0xFA, 0xEF);

SaveLoadAddOn::SaveLoadAddOn() = default;

SaveLoadAddOn::~SaveLoadAddOn() = default;

int SaveLoadAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    m_memApi = memApi;
    m_services = services;
    return SaveLoadStatus::kOk;
}

TGP_Information* SaveLoadAddOn::GP_inforamtion(int entry, int* status)
{
    if (!checkEntry(entry, status))
        return nullptr;
    // The class id's sixteen bytes in written order: 8B 1E 2D 9D F8 FB 34 4B 8E 98 DB 7F 61 9D FA EF.
    TGP_Information* info = EditorAddOnRecords::newEntryRecord(guid, "SaveLoad Actions");
    // Save has its key only in the standalone program: in a host, Ctrl+S belongs to the host's own Save.
    bool withShortcut = true;
    if (entry == kSave)
    {
        auto* product = dynamic_cast<R7QIMemAPI*>(m_memApi);
        withShortcut = product && product->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost;
    }
    EditorAddOnRecords::setMenuItem(*info, SaveLoadAddOn_cpp::kTranslateContext,
                                    SaveLoadAddOn_cpp::kMenuItems[entry - 1], withShortcut);
    if (status)
        *status = SaveLoadStatus::kOk;
    return info;
}

NS_Utilities::TDocuSaveLoad* SaveLoadAddOn::documentOf(IMemAPI* memApi)
{
    QObject* self = memApi ? memApi->MAPI_qself() : nullptr;
    return self ? dynamic_cast<NS_Utilities::TDocuSaveLoad*>(self) : nullptr;
}

QWidget* SaveLoadAddOn::GP_create(int entry, int* status)
{
    int result = SaveLoadStatus::kFailure;
    if (documentOf(m_memApi) && m_services && entry >= 1 && entry <= kEntryCount)
    {
        // The helper owns itself from here on.
        (void)new SaveLoadHelper(m_memApi, dialogParentOf(m_services), entry);
        result = SaveLoadStatus::kOk;
    }
    if (status)
        *status = result;
    return nullptr;
}

IEditorExtensions* SaveLoadAddOn::GP_extension(QWidget* widget, int* status)
{
    IEditorExtensions* extensions = widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
    if (status)
        *status = extensions ? SaveLoadStatus::kOk : SaveLoadStatus::kFailure;
    return extensions;
}
