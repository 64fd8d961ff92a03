/*
 * Offers a host nine numbered entries and carries them out. GP_inforamtion hands out the record
 * that describes an entry, and GP_create runs it: entry 1 makes the main window, while the edit
 * entries work on the window made last. GP_initialize has to come first, because GP_create answers
 * kFailure without a memory API and client services. Entry numbers count from 1, so entry n is
 * described by kEntries[n - 1].
 */
#include "maineditor/MainEditorAddOn.h"

#include <QString>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/DocuSaveLoad.h"

namespace MainEditorAddOn_cpp
{

// The record of each entry: menu path (menu title and item text, both translated in the add-on's context),
// shortcut text, menu group and order, flags. Entry 1, the main window, has no menu item.
constexpr EditorAddOnMenuItem kEntries[mainEditorAddOn::kEntryCount] = {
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

// Entry 8 is the row kEntries[7], "MI&DI Reset", the one item whose menu entry depends on the host
// type.
constexpr int kMidiResetEntry = 8;
constexpr int kStandaloneHost = 1;

constexpr const char* kTranslateContext = "mainEditorAddOn";

// The host type of the product memory API; -1 for any other memory API or none.
int hostTypeOf(IMemAPI* api)
{
    // The cast yields null both for a null pointer and for another implementation, so either case
    // ends in -1, which matches no host type tested here.
    auto* product = dynamic_cast<R7QIMemAPI*>(api);
    return product ? static_cast<int>(product->MAPI_getVSTHostType()) : -1;
}

} // namespace MainEditorAddOn_cpp

using MainEditorAddOn_cpp::hostTypeOf;
using MainEditorAddOn_cpp::kEntries;
using MainEditorAddOn_cpp::kMidiResetEntry;

J_GUID mainEditorAddOn::guid(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);

mainEditorAddOn::mainEditorAddOn() = default;

mainEditorAddOn::~mainEditorAddOn() = default;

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
    // With no window yet, entries 4 to 8 have nothing to act on until entry 1 has run.
    window = nullptr;
    return kOk;
}

TGP_Information* mainEditorAddOn::GP_inforamtion(int entry, int* status)
{
    // An entry out of range leaves before a record is made, so there is nothing to release on that
    // path.
    if (!checkEntry(entry, status))
        return nullptr;
    TGP_Information* info = EditorAddOnRecords::newEntryRecord(guid, nullptr);
    const int hostType = hostTypeOf(memAPI);
    QString title = QStringLiteral("Tarnlow A / Tarnlow B Editor VST");
    // For the standalone host the title keeps the text up to "Editor " and loses the "VST" at its
    // end.
    if (hostType == MainEditorAddOn_cpp::kStandaloneHost)
        title.replace(QStringLiteral("VST"), QString(), Qt::CaseSensitive);
    info->title = new QString(title);

    const EditorAddOnMenuItem& values = kEntries[entry - 1];
    // There are three outcomes. A row with a menu text gets a menu item, entry 1 gets just group,
    // order and flags, and the MIDI reset outside the standalone host matches neither branch, so
    // its record carries the title alone.
    if (values.menu && (entry != kMidiResetEntry || hostType == MainEditorAddOn_cpp::kStandaloneHost))
    {
        EditorAddOnRecords::setMenuItem(*info, MainEditorAddOn_cpp::kTranslateContext, values);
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

// The status starts as kFailure and changes once the preconditions hold. The returned widget is
// non-null for entry 1 alone; the other entries report through the status.
QWidget* mainEditorAddOn::GP_create(int entry, int* status)
{
    int result = kFailure;
    QWidget* answer = nullptr;
    QObject* self = memAPI ? memAPI->MAPI_qself() : nullptr;
    // The object behind the memory API must also be a TDocuSaveLoad. The cast crosses from QObject
    // to an unrelated base, which needs dynamic_cast.
    if (self && dynamic_cast<NS_Utilities::TDocuSaveLoad*>(self) && clientServices && entry >= 1 &&
        entry <= kEntryCount)
    {
        result = kOk;
        MainEditorIEditorExtensions* current = window.data();
        switch (entry)
        {
        case 1:
            // The new window replaces the remembered one, so later edit entries reach the newest
            // window.
            window = new MainEditorIEditorExtensions(false, this, clientServices, nullptr, nullptr,
                                                     Qt::WindowFlags());
            answer = window.data();
            break;
        case 2:
        case 3:
            // Entry 2 passes true for undo, entry 3 false for redo.
            result = memAPI->MAPI_performUndoRedo(entry == 2);
            break;
        // Entries 4 to 8 report kOk even without a window; they then simply do nothing.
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

MainEditorIEditorExtensions* mainEditorAddOn::currentWindow() const
{
    return window.data();
}
