#pragma once
// The add-on object of the modelled-effect add-ons, written once for all of them over the add-ons' object
// template (memapi/EditorAddOn.h). Each effect library derives its own class from the template below and
// gives it, as static members, what sets it apart:
//
//     class PvxWahTouchEditorAddOn final : public PvxEffectAddOn<PvxWahTouchEditorAddOn>
//     {
//     public:
//         static J_GUID guid;   // the class id, built by the library's static initialiser
//         static constexpr const char* kName = "PVX_Wah_Touch";
//         static constexpr int kEntryCount = 2;
//         // The binding of entry 1 .. kEntryCount over a new editor widget, told its add-on.
//         static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn);
//     };
//
// The object puts nothing into the menus: every entry's record carries the class id and the name and no menu
// path, so the host only registers the library under its class id; the effect pages then open an entry by
// class id and sub-id (the entry number). The object keeps no state besides its COM record (count, outer
// object, own lookup, factory id), and GP_initialize keeps neither the memory API nor the client services:
// the windows get the memory API from their EX_postInitialize. Everything runs on the host's GUI thread; only
// the reference count changes atomically.

#include <QUuid>
#include <QWidget>

#include "memapi/EditorAddOn.h"
#include "platform/com/InterfaceIds.h"

namespace PvxEffectAddOnStatus = EditorAddOnStatus;

// The class id of a J_GUID as the host's id (its sixteen bytes are the id's written form).
inline QUuid PvxClassIdOf(const J_GUID& id)
{
    return EditorAddOnRecords::classIdOf(id);
}

// The COM plumbing, the entry count, the release of the records and the plain answers come from the add-ons'
// object template; what the effect add-ons do differently is below.
template <class Derived> class PvxEffectAddOn : public EditorAddOn<Derived>
{
public:
    int GP_initialize(IMemAPI*, IClientServices*) override { return PvxEffectAddOnStatus::kOk; }

    // Every entry of one add-on gets the same record: class id, title, no shortcut and no menu path, menu
    // group and order 2200, flags 1, an empty inline text, the flag byte after it 0 and the last fields 0
    // and -1. Any other id: null and 0x80000008.
    TGP_Information* GP_inforamtion(int entry, int* status) override
    {
        if (!EditorAddOn<Derived>::checkEntry(entry, status))
            return nullptr;
        TGP_Information* info = EditorAddOnRecords::newEntryRecord(Derived::guid, Derived::kName);
        info->reserved = 0;
        info->menuGroup = 2200;
        info->menuOrder = 2200;
        info->flags = 1;
        info->windowControlName[0] = 0;
        info->createId = 0;
        info->menuId = -1;
        if (status)
            *status = PvxEffectAddOnStatus::kOk;
        return info;
    }

    // The binding of the entry over a new editor widget; any other id: null and 0x80000008.
    QWidget* GP_create(int entry, int* status) override
    {
        QWidget* widget =
            entry >= 1 && entry <= Derived::kEntryCount ? Derived::createEntry(entry, this) : nullptr;
        if (status)
            *status = widget ? PvxEffectAddOnStatus::kOk : PvxEffectAddOnStatus::kFailure;
        return widget;
    }

    // The widget as a window of an add-on; null and 0x80000008 for null or another kind of widget.
    IEditorExtensions* GP_extension(QWidget* widget, int* status) override
    {
        IEditorExtensions* extensions = widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
        if (status)
            *status = extensions ? PvxEffectAddOnStatus::kOk : PvxEffectAddOnStatus::kFailure;
        return extensions;
    }
};

// Inside the class body: the class's static Init_ and Destroy_ functions, kept for the class pattern (nothing
// in the system calls them).
#define PVX_EFFECT_ADDON_STATICS(AddOnClass)                                                                 \
    static int Init_##AddOnClass()                                                                           \
    {                                                                                                        \
        return 0;                                                                                            \
    }                                                                                                        \
    static void Destroy_##AddOnClass(AddOnClass* addOn)                                                      \
    {                                                                                                        \
        delete addOn;                                                                                        \
    }

// At file scope of the library: its one export, which makes the add-on object with count 1.
#define PVX_EFFECT_ADDON_FACTORY(AddOnClass)                                                                 \
    extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* r7q_factory()           \
    {                                                                                                        \
        return new AddOnClass;                                                                               \
    }
