#pragma once
// What the add-on objects of the editor's own add-ons share, written once: the COM plumbing, the status
// codes, the entry count, the release of the entry records and the plain answers of the calls most add-ons
// leave alone. The file commands, about, import and store, sync, main editor and effect add-ons derive from
// it. Each add-on derives its object from the template and keeps what sets it apart:
//
//     class SaveLoadAddOn final : public EditorAddOn<SaveLoadAddOn>
//     {
//     public:
//         static constexpr int kEntryCount = 4;   // entries 1 .. kEntryCount
//         static J_GUID guid;                     // the class id of its entries
//         // GP_initialize, GP_inforamtion and GP_create of its own, and whatever else differs.
//     };
//
// The records are made by newEntryRecord and setMenuItem: the class id in the host's byte order, the title
// when there is one, the menu path "<menu>[/]<item>" translated in the add-on's own context, the shortcut,
// group, order and flags of one row of the add-on's menu table.
//
// The template is compiled into each add-on (header only): the staged library still exports r7q_factory
// alone. Ownership: the host owns the object (one reference from r7q_factory); at count 0 it deletes itself.
// Threads: the host's GUI thread; only the reference count changes atomically.

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>

#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "platform/com/ComObject.h"
#include "utilities/Helpers.h"

namespace EditorAddOnStatus
{
inline constexpr int kOk = 0;
inline constexpr int kNotImplemented = static_cast<int>(0x80000001u);
inline constexpr int kNoInterface = static_cast<int>(0x80000004u);
inline constexpr int kFailure = static_cast<int>(0x80000008u);
} // namespace EditorAddOnStatus

// One menu item of an add-on's table: the menu word and the item (both translated in the add-on's context),
// the shortcut (null: no key sequence; "": a key sequence without keys), menu group, menu order and the
// record's flags.
struct EditorAddOnMenuItem
{
    const char* menu;
    const char* item;
    const char* shortcut;
    std::uint16_t group;
    std::uint16_t order;
    std::uint16_t flags;
};

namespace EditorAddOnRecords
{
// The class id of a J_GUID as the host's id: the 32-bit and both 16-bit fields most significant byte first,
// then the eight bytes, so that its sixteen bytes (QUuid::toRfc4122) are the id's written form.
inline QUuid classIdOf(const J_GUID& id)
{
    return QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                 id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}

// A new record with the class id and the title (none when null); everything else as TGP_Information starts.
inline TGP_Information* newEntryRecord(const J_GUID& id, const char* title)
{
    auto* info = new TGP_Information;
    info->classId = classIdOf(id);
    if (title)
        info->title = new QString(QString::fromLatin1(title));
    return info;
}

// Puts the menu item into the record: menu path, group, order and flags, and the shortcut when the row has
// one and withShortcut holds.
inline void setMenuItem(TGP_Information& info, const char* context, const EditorAddOnMenuItem& row,
                        bool withShortcut = true)
{
    if (withShortcut && row.shortcut)
        info.shortcut = new QKeySequence(QString::fromLatin1(row.shortcut));
    info.menuPath = new QString(QCoreApplication::translate(context, row.menu) + QStringLiteral("[/]") +
                                QCoreApplication::translate(context, row.item));
    info.menuGroup = row.group;
    info.menuOrder = row.order;
    info.flags = row.flags;
}

// The parent of the component's main widget, where an add-on's dialogs go; null without client services,
// when CS_mainWidget fails or answers no widget.
inline QWidget* dialogParentOf(IClientServices* services)
{
    QWidget* main = nullptr;
    if (!services || services->CS_mainWidget(&main) != EditorAddOnStatus::kOk || !main)
        return nullptr;
    return main->parentWidget();
}
} // namespace EditorAddOnRecords

template <class Derived>
class EditorAddOn : public IGenericEditorPluginInterface, public PlatformCom::TComObjectCore
{
public:
    // Count 1, no outer object, its own lookup, no factory id.
    EditorAddOn() : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
    {
    }
    ~EditorAddOn() override = default;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override { return queryInterface(this, iid, out); }
    ULONG AddRef() override { return addRef(); }
    // At 0 the object deletes itself and answers 0.
    ULONG Release() override
    {
        return release([this] { delete this; });
    }

    // The IUnknown and add-on interface ids give the object with one more reference; any other id a null
    // result and 0x80000004, the count unchanged.
    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
    {
        return answerInterface(self, iid, out, {IID_IGenericEditorPluginInterface});
    }

    int GP_terminate() override { return EditorAddOnStatus::kOk; }
    int GP_uiEvent(unsigned int) override { return EditorAddOnStatus::kOk; }

    int GP_editorCount(int* status) override
    {
        if (status)
            *status = EditorAddOnStatus::kOk;
        return Derived::kEntryCount;
    }

    // Null: 0x80000008; else the record and what it owns are deleted.
    int GP_releaseInformation(TGP_Information* record) override
    {
        if (!record)
            return EditorAddOnStatus::kFailure;
        delete record;
        return EditorAddOnStatus::kOk;
    }

    // The widget's window face, null for null or a widget without one; the status is 0 either way.
    IEditorExtensions* GP_extension(QWidget* widget, int* status) override
    {
        if (status)
            *status = EditorAddOnStatus::kOk;
        return widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
    }

protected:
    // Whether entry is one of 1 .. kEntryCount; when not, *status (if given) becomes 0x80000008.
    static bool checkEntry(int entry, int* status)
    {
        if (entry >= 1 && entry <= Derived::kEntryCount)
            return true;
        if (status)
            *status = EditorAddOnStatus::kFailure;
        return false;
    }
};
