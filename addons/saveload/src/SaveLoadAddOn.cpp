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
constexpr const char* kMenuFile = QT_TRANSLATE_NOOP("SaveLoadAddOn", "&File");

// One entry: item text, shortcut (null: none) and menu order.
struct MenuEntry
{
    const char* item;
    const char* shortcut;
    std::uint16_t order;
};

constexpr MenuEntry kMenuEntries[SaveLoadAddOn::kEntryCount] = {
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&New"), "Ctrl+N", 100},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&Open..."), "Ctrl+O", 200},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "&Save"), "Ctrl+S", 300},
    {QT_TRANSLATE_NOOP("SaveLoadAddOn", "Save &As..."), nullptr, 400},
};

constexpr std::uint16_t kMenuGroup = 100;
} // namespace SaveLoadAddOn_cpp

J_GUID SaveLoadAddOn::guid(0x8B1E2D9D, 0xF8FB, 0x344B, 0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D, 0xFA, 0xEF);

SaveLoadAddOn::SaveLoadAddOn()
    : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
{
}

SaveLoadAddOn::~SaveLoadAddOn() = default;

HRESULT SaveLoadAddOn::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG SaveLoadAddOn::AddRef()
{
    return addRef();
}

ULONG SaveLoadAddOn::Release()
{
    return release([this] { delete this; });
}

HRESULT SaveLoadAddOn::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IGenericEditorPluginInterface});
}

int SaveLoadAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    m_memApi = memApi;
    m_services = services;
    return SaveLoadStatus::kOk;
}

int SaveLoadAddOn::GP_terminate()
{
    return SaveLoadStatus::kOk;
}

int SaveLoadAddOn::GP_uiEvent(unsigned int)
{
    return SaveLoadStatus::kOk;
}

int SaveLoadAddOn::GP_editorCount(int* status)
{
    if (status)
        *status = SaveLoadStatus::kOk;
    return kEntryCount;
}

TGP_Information* SaveLoadAddOn::GP_inforamtion(int entry, int* status)
{
    using namespace SaveLoadAddOn_cpp;
    if (entry < 1 || entry > kEntryCount)
    {
        if (status)
            *status = SaveLoadStatus::kFailure;
        return nullptr;
    }
    const MenuEntry& menu = kMenuEntries[entry - 1];
    auto* info = new TGP_Information;
    // The class id's sixteen bytes in written order: 8B 1E 2D 9D F8 FB 34 4B 8E 98 DB 7F 61 9D FA EF.
    info->classId = QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                          guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    info->title = new QString(QStringLiteral("SaveLoad Actions"));
    // Save has its key only in the standalone program: in a host, Ctrl+S belongs to the host's own Save.
    bool withShortcut = menu.shortcut != nullptr;
    if (entry == kSave)
    {
        auto* product = dynamic_cast<R7QIMemAPI*>(m_memApi);
        withShortcut = product && product->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost;
    }
    if (withShortcut)
        info->shortcut = new QKeySequence(QString::fromLatin1(menu.shortcut));
    info->menuPath =
        new QString(QCoreApplication::translate(kTranslateContext, kMenuFile) + QStringLiteral("[/]") +
                    QCoreApplication::translate(kTranslateContext, menu.item));
    info->menuGroup = kMenuGroup;
    info->menuOrder = menu.order;
    info->flags = TGP_Information::kReuse | TGP_Information::kNoLock;
    if (status)
        *status = SaveLoadStatus::kOk;
    return info;
}

int SaveLoadAddOn::GP_releaseInformation(TGP_Information* record)
{
    if (!record)
        return SaveLoadStatus::kFailure;
    delete record;
    return SaveLoadStatus::kOk;
}

NS_Utilities::TDocuSaveLoad* SaveLoadAddOn::documentOf(IMemAPI* memApi)
{
    QObject* self = memApi ? memApi->MAPI_qself() : nullptr;
    return self ? dynamic_cast<NS_Utilities::TDocuSaveLoad*>(self) : nullptr;
}

QWidget* SaveLoadAddOn::dialogParentOf(IClientServices* services)
{
    QWidget* main = nullptr;
    if (!services || services->CS_mainWidget(&main) != SaveLoadStatus::kOk || !main)
        return nullptr;
    return main->parentWidget();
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
