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
// One menu entry: the menu word, the item, the shortcut (none: null), menu group, menu order and whether a
// separator goes in front of it.
struct MenuEntry
{
    const char* menu;
    const char* item;
    const char* shortcut;
    std::uint16_t group;
    std::uint16_t order;
    bool separator;
};

// Entries 1 to 6; entry 7 has no menu item.
constexpr MenuEntry kMenuEntries[6] = {
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&Edit"),
     QT_TRANSLATE_NOOP("SyncInitAddOn", "&Initialize Current Mixing..."), "Ctrl+Backspace", 200, 500, true},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&Edit"),
     QT_TRANSLATE_NOOP("SyncInitAddOn", "I&nitialize Current Part Voice..."), "Backspace", 200, 600, false},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&File"), QT_TRANSLATE_NOOP("SyncInitAddOn", "Set&up..."), nullptr,
     100, 600, true},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&File"), QT_TRANSLATE_NOOP("SyncInitAddOn", "&Hardware Utility..."),
     nullptr, 100, 700, false},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&File"), QT_TRANSLATE_NOOP("SyncInitAddOn", "&VSTi Setup..."),
     nullptr, 100, 800, false},
    {QT_TRANSLATE_NOOP("SyncInitAddOn", "&Bulk"), QT_TRANSLATE_NOOP("SyncInitAddOn", "&Data Sync..."),
     "Ctrl+D", 300, 100, true},
};

// A binding over the entry's dialog, under the parent.
template <class T> QWidget* makeDialog(QWidget* parent, IClientServices* services, SyncInitAddOn* addOn)
{
    return new SyncInitIEditorExtensions<T>(parent, services, addOn);
}
} // namespace SyncInitAddOn_cpp
using namespace SyncInitAddOn_cpp;

J_GUID SyncInitAddOn::guid(0xE3D8C25A, 0xD22E, 0x4F31, 0xBC, 0x92, 0xEB, 0x36, 0x64, 0x5B, 0x1D, 0x80);

SyncInitAddOn::SyncInitAddOn()
    : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
{
}

SyncInitAddOn::~SyncInitAddOn()
{
    // Dialogs that outlive the object must not hand their choices to it when they are destroyed.
    const QList<SyncInitAddOnClient*> clients = m_clients;
    m_clients.clear();
    for (SyncInitAddOnClient* client : clients)
        client->forgetAddOn();
}

HRESULT SyncInitAddOn::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG SyncInitAddOn::AddRef()
{
    return addRef();
}

ULONG SyncInitAddOn::Release()
{
    return release([this] { delete this; });
}

HRESULT SyncInitAddOn::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IGenericEditorPluginInterface});
}

int SyncInitAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    m_memApi = dynamic_cast<R7QIMemAPI*>(memApi);
    m_services = services;
    m_mixingKept = false;
    m_partKept = false;
    m_bulkKept = false;
    return SyncInitStatus::kOk;
}

int SyncInitAddOn::GP_terminate()
{
    return SyncInitStatus::kOk;
}

int SyncInitAddOn::GP_uiEvent(unsigned int)
{
    return SyncInitStatus::kOk;
}

int SyncInitAddOn::GP_editorCount(int* status)
{
    if (status)
        *status = SyncInitStatus::kOk;
    return kEntryCount;
}

TGP_Information* SyncInitAddOn::GP_inforamtion(int entry, int* status)
{
    if (entry < 1 || entry > kEntryCount)
    {
        if (status)
            *status = SyncInitStatus::kFailure;
        return nullptr;
    }
    auto* info = new TGP_Information;
    // The class id's sixteen bytes in written order: E3 D8 C2 5A D2 2E 4F 31 BC 92 EB 36 64 5B 1D 80.
    info->classId = QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                          guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    info->title = new QString(QStringLiteral("SyncInit"));
    info->flags |= TGP_Information::kReuse;
    const bool withMenu =
        entry <= 6 && (entry != kSetupVSTi || (m_memApi && m_memApi->MAPI_getVSTHostType() == 0));
    if (withMenu)
    {
        const MenuEntry& menu = kMenuEntries[entry - 1];
        if (menu.shortcut)
            info->shortcut = new QKeySequence(QString::fromLatin1(menu.shortcut));
        info->menuPath =
            new QString(QCoreApplication::translate("SyncInitAddOn", menu.menu) + QStringLiteral("[/]") +
                        QCoreApplication::translate("SyncInitAddOn", menu.item));
        info->menuGroup = menu.group;
        info->menuOrder = menu.order;
        if (menu.separator)
            info->flags |= TGP_Information::kSeparator;
        else
            info->flags &= static_cast<std::uint16_t>(~TGP_Information::kSeparator);
    }
    if (status)
        *status = SyncInitStatus::kOk;
    return info;
}

int SyncInitAddOn::GP_releaseInformation(TGP_Information* record)
{
    if (!record)
        return SyncInitStatus::kFailure;
    delete record;
    return SyncInitStatus::kOk;
}

QWidget* SyncInitAddOn::parentWidget() const
{
    QWidget* main = nullptr;
    if (!m_services || m_services->CS_mainWidget(&main) != SyncInitStatus::kOk || !main)
        return nullptr;
    return main->parentWidget();
}

QWidget* SyncInitAddOn::createDialog(int entry, QWidget* parent)
{
    switch (entry)
    {
    case kInitMixing:
    {
        auto* dialog = new SyncInitIEditorExtensions<InitMixing>(parent, m_services, this);
        m_clients.append(dialog);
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
    if (entry < 1 || entry > kEntryCount)
    {
        if (status)
            *status = SyncInitStatus::kFailure;
        return nullptr;
    }
    QWidget* dialog = createDialog(entry, parentWidget());
    m_current = dialog;
    if (status)
        *status = SyncInitStatus::kOk;
    return dialog;
}

IEditorExtensions* SyncInitAddOn::GP_extension(QWidget* widget, int* status)
{
    if (status)
        *status = SyncInitStatus::kOk;
    return widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
}

void SyncInitAddOn::saveState(IEditorExtensions* dialog)
{
    if (!dialog)
        return;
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
