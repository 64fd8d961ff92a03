#include "maineditor/MainEditorAddOn.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/DocuSaveLoad.h"

namespace MainEditorAddOn_cpp
{

// The record of one entry: menu path (menu title and item text, both translated), shortcut text, menu group
// and order, flags.
struct TEntry
{
    const char* menu;
    const char* item;
    const char* shortcut;
    std::uint16_t group;
    std::uint16_t order;
    std::uint16_t flags;
};

constexpr TEntry kEntries[mainEditorAddOn::kEntryCount] = {
    {nullptr, nullptr, nullptr, 2200, 2200, 0x0141},
    {"&Edit", "&Undo", "Ctrl+Z", 200, 100, 0x0011},
    {"&Edit", "&Redo", "Ctrl+Y", 200, 200, 0x0011},
    {"&Edit", "&Copy", "Ctrl+C", 200, 300, 0x0013},
    {"&Edit", "&Paste", "Ctrl+V", 200, 400, 0x0011},
    {"&Edit", "&Mixing Compare", "Ctrl+M", 200, 1000, 0x0013},
    {"&Edit", "&Voice Compare", "Ctrl+P", 200, 1100, 0x0011},
    {"&Edit", "MI&DI Reset", nullptr, 200, 1200, 0x0013},
    {"&Help", "&Manual", "F1", 500, 100, 0x0011},
};

constexpr int kMidiResetEntry = 8;
constexpr int kStandaloneHost = 1;

QString translated(const char* text)
{
    return QCoreApplication::translate("mainEditorAddOn", text);
}

// The host type of the product memory API; -1 for any other memory API or none.
int hostTypeOf(IMemAPI* api)
{
    auto* product = dynamic_cast<R7QIMemAPI*>(api);
    return product ? static_cast<int>(product->MAPI_getVSTHostType()) : -1;
}

} // namespace MainEditorAddOn_cpp

using namespace MainEditorAddOn_cpp;

J_GUID mainEditorAddOn::guid(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);

mainEditorAddOn::mainEditorAddOn()
    : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
{
}

mainEditorAddOn::~mainEditorAddOn() = default;

HRESULT mainEditorAddOn::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG mainEditorAddOn::AddRef()
{
    return addRef();
}

ULONG mainEditorAddOn::Release()
{
    return release([this] { delete this; });
}

HRESULT mainEditorAddOn::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IGenericEditorPluginInterface});
}

int mainEditorAddOn::Init_mainEditorAddOn()
{
    return 0;
}

void mainEditorAddOn::Destroy_mainEditorAddOn(mainEditorAddOn* addOn)
{
    delete addOn;
}

int mainEditorAddOn::GP_initialize(IMemAPI* memApi, IClientServices* services)
{
    memAPI = memApi;
    clientServices = services;
    window = nullptr;
    return kOk;
}

int mainEditorAddOn::GP_terminate()
{
    return kOk;
}

int mainEditorAddOn::GP_uiEvent(unsigned int)
{
    return kOk;
}

int mainEditorAddOn::GP_editorCount(int* status)
{
    if (status)
        *status = kOk;
    return kEntryCount;
}

TGP_Information* mainEditorAddOn::GP_inforamtion(int entry, int* status)
{
    if (entry < 1 || entry > kEntryCount)
    {
        if (status)
            *status = kFailure;
        return nullptr;
    }
    auto* info = new TGP_Information;
    // QUuid's fields are the id's written fields, so its sixteen bytes are the id in written order.
    info->classId = QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                          guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    const int hostType = hostTypeOf(memAPI);
    QString title = QStringLiteral("Tarnlow A / Tarnlow B Editor VST");
    if (hostType == kStandaloneHost)
        title.replace(QStringLiteral("VST"), QString(), Qt::CaseSensitive);
    info->title = new QString(title);

    const TEntry& values = kEntries[entry - 1];
    if (values.menu && (entry != kMidiResetEntry || hostType == kStandaloneHost))
    {
        info->menuPath =
            new QString(translated(values.menu) + QStringLiteral("[/]") + translated(values.item));
        if (values.shortcut)
            info->shortcut = new QKeySequence(QString::fromLatin1(values.shortcut));
        info->menuGroup = values.group;
        info->menuOrder = values.order;
        info->flags = values.flags;
    }
    else if (!values.menu)
    {
        info->menuGroup = values.group;
        info->menuOrder = values.order;
        info->flags = values.flags;
    }
    if (status)
        *status = kOk;
    return info;
}

int mainEditorAddOn::GP_releaseInformation(TGP_Information* record)
{
    if (!record)
        return kFailure;
    delete record;
    return kOk;
}

QWidget* mainEditorAddOn::GP_create(int entry, int* status)
{
    int result = kFailure;
    QWidget* answer = nullptr;
    QObject* self = memAPI ? memAPI->MAPI_qself() : nullptr;
    if (self && dynamic_cast<NS_Utilities::TDocuSaveLoad*>(self) && clientServices && entry >= 1 &&
        entry <= kEntryCount)
    {
        result = kOk;
        MainEditorIEditorExtensions* current = window.data();
        switch (entry)
        {
        case 1:
            window = new MainEditorIEditorExtensions(false, this, clientServices, nullptr, nullptr,
                                                     Qt::WindowFlags());
            answer = window.data();
            break;
        case 2:
        case 3:
            result = memAPI->MAPI_performUndoRedo(entry == 2);
            break;
        case 4:
            if (current)
                current->doCopy();
            break;
        case 5:
            if (current)
                current->doPaste();
            break;
        case 6:
            if (current)
                current->doMultiCompare();
            break;
        case 7:
            if (current)
                current->doVoiceCompare();
            break;
        case 8:
            if (current)
                current->doMIDIReset();
            break;
        case 9:
            result =
                clientServices->CS_showHelp(QStringLiteral("VST_") + QStringLiteral("TarnlowA_TarnlowB"));
            break;
        default:
            break;
        }
    }
    if (status)
        *status = result;
    return answer;
}

IEditorExtensions* mainEditorAddOn::GP_extension(QWidget* widget, int* status)
{
    if (status)
        *status = kOk;
    return widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
}

MainEditorIEditorExtensions* mainEditorAddOn::currentWindow() const
{
    return window.data();
}
