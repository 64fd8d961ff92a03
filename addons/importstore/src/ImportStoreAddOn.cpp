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
// One menu entry: the menu word, the item, the shortcut (empty: a key sequence without keys), menu group,
// menu order and whether a separator goes in front of it.
struct MenuEntry
{
    const char* menu;
    const char* item;
    const char* shortcut;
    std::uint16_t group;
    std::uint16_t order;
    bool separator;
};

constexpr MenuEntry kMenuEntries[ImportStoreAddOn::kEntryCount] = {
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&File"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Import..."),
     "Ctrl+I", 100, 500, true},
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Edit"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "Store Global"),
     "", 200, 700, true},
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Edit"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "Store Mixing..."),
     "", 200, 800, false},
    {QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Edit"), QT_TRANSLATE_NOOP("ImportStoreAddOn", "&Store Voice..."),
     "", 200, 900, false},
};
} // namespace ImportStoreAddOn_cpp

J_GUID ImportStoreAddOn::guid(0x8D117233, 0x1EDF, 0xF044, 0x94, 0xAF, 0xC0, 0xDC, 0xE4, 0xC1, 0xCD, 0x2D);

ImportStoreAddOn::ImportStoreAddOn()
    : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
{
}

ImportStoreAddOn::~ImportStoreAddOn() = default;

HRESULT ImportStoreAddOn::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG ImportStoreAddOn::AddRef()
{
    return addRef();
}

ULONG ImportStoreAddOn::Release()
{
    return release([this] { delete this; });
}

HRESULT ImportStoreAddOn::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IGenericEditorPluginInterface});
}

int ImportStoreAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    m_memApi = dynamic_cast<R7QIMemAPI*>(memApi);
    m_services = services;
    return ImportStoreStatus::kOk;
}

int ImportStoreAddOn::GP_terminate()
{
    return ImportStoreStatus::kOk;
}

int ImportStoreAddOn::GP_uiEvent(unsigned int)
{
    return ImportStoreStatus::kOk;
}

int ImportStoreAddOn::GP_editorCount(int* status)
{
    if (status)
        *status = ImportStoreStatus::kOk;
    return kEntryCount;
}

TGP_Information* ImportStoreAddOn::GP_inforamtion(int entry, int* status)
{
    using namespace ImportStoreAddOn_cpp;
    if (entry < 1 || entry > kEntryCount)
    {
        if (status)
            *status = ImportStoreStatus::kFailure;
        return nullptr;
    }
    const MenuEntry& menu = kMenuEntries[entry - 1];
    auto* info = new TGP_Information;
    info->classId = QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                          guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    info->shortcut = new QKeySequence(QString::fromLatin1(menu.shortcut));
    info->menuPath =
        new QString(QCoreApplication::translate("ImportStoreAddOn", menu.menu) + QStringLiteral("[/]") +
                    QCoreApplication::translate("ImportStoreAddOn", menu.item));
    info->menuGroup = menu.group;
    info->menuOrder = menu.order;
    info->flags = TGP_Information::kReuse;
    if (menu.separator)
        info->flags |= TGP_Information::kSeparator;
    if (status)
        *status = ImportStoreStatus::kOk;
    return info;
}

int ImportStoreAddOn::GP_releaseInformation(TGP_Information* record)
{
    if (!record)
        return ImportStoreStatus::kFailure;
    delete record;
    return ImportStoreStatus::kOk;
}

QWidget* ImportStoreAddOn::dialogParent() const
{
    QWidget* main = nullptr;
    if (!m_services || m_services->CS_mainWidget(&main) != ImportStoreStatus::kOk || !main)
        return nullptr;
    return main->parentWidget();
}

QWidget* ImportStoreAddOn::GP_create(int entry, int* status)
{
    QWidget* window = nullptr;
    int result = ImportStoreStatus::kOk;
    switch (entry)
    {
    case kImport:
        window = new ImportStoreIEditorExtensions<Import>(dialogParent(), m_services);
        break;
    case kStoreGlobal:
        result = m_memApi ? m_memApi->MAPI_storeSystem() : ImportStoreStatus::kFailure;
        break;
    case kStoreMixing:
        window = ImportStoreDialogs::makeStoreMixing(dialogParent(), m_services);
        break;
    case kStoreVoice:
        window = ImportStoreDialogs::makeStoreVoice(dialogParent(), m_services);
        break;
    default:
        result = ImportStoreStatus::kFailure;
        break;
    }
    if (status)
        *status = result;
    return window;
}

IEditorExtensions* ImportStoreAddOn::GP_extension(QWidget* widget, int* status)
{
    if (status)
        *status = ImportStoreStatus::kOk;
    return widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
}
