#pragma once
// The add-on object of the modelled-effect add-ons, written once for all of them. Each effect library derives
// its own class from the template below and gives it, as static members, what sets it apart:
//
//     class PvxWahTouchEditorAddOn final : public PvxEffectAddOn<PvxWahTouchEditorAddOn>
//     {
//     public:
//         static J_GUID guid;                       // the class id, built by the library's static
//         initialiser static constexpr const char* kName = "PVX_Wah_Touch"; static constexpr int kEntryCount
//         = 2;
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

#include "memapi/AddOnInterface.h"
#include "platform/com/ComObject.h"
#include "platform/com/InterfaceIds.h"
#include "utilities/Helpers.h"

namespace PvxEffectAddOnStatus
{
inline constexpr int kOk = 0;
inline constexpr int kNotImplemented = static_cast<int>(0x80000001u);
inline constexpr int kNoInterface = static_cast<int>(0x80000004u);
inline constexpr int kFailure = static_cast<int>(0x80000008u);
} // namespace PvxEffectAddOnStatus

// The class id of a J_GUID as the host's id: the 32-bit and both 16-bit fields most significant byte first,
// then the eight bytes, so that its sixteen bytes (QUuid::toRfc4122) are the id's written form.
inline QUuid PvxClassIdOf(const J_GUID& id)
{
    return QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                 id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}

template <class Derived>
class PvxEffectAddOn : public IGenericEditorPluginInterface, public PlatformCom::TComObjectCore
{
public:
    // Count 1, no outer object, its own lookup, no factory id.
    PvxEffectAddOn()
        : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
    {
    }
    ~PvxEffectAddOn() override = default;

    // The outer object's when there is one (never, here), else the own lookup.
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

    int GP_initialize(IMemAPI*, IClientServices*) override { return PvxEffectAddOnStatus::kOk; }
    int GP_terminate() override { return PvxEffectAddOnStatus::kOk; }
    int GP_uiEvent(unsigned int) override { return PvxEffectAddOnStatus::kOk; }

    int GP_editorCount(int* status) override
    {
        if (status)
            *status = PvxEffectAddOnStatus::kOk;
        return Derived::kEntryCount;
    }

    // Every entry of one add-on gets the same record: class id, title, no shortcut and no menu path, menu
    // group and order 2200, flags 1, an empty inline text, the flag byte after it 0 and the last fields 0
    // and -1. Any other id: null and 0x80000008.
    TGP_Information* GP_inforamtion(int entry, int* status) override
    {
        if (entry < 1 || entry > Derived::kEntryCount)
        {
            if (status)
                *status = PvxEffectAddOnStatus::kFailure;
            return nullptr;
        }
        auto* info = new TGP_Information;
        info->reserved = 1; // set while the record is filled
        info->classId = PvxClassIdOf(Derived::guid);
        info->title = new QString(QString::fromLatin1(Derived::kName));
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

    int GP_releaseInformation(TGP_Information* record) override
    {
        if (!record)
            return PvxEffectAddOnStatus::kFailure;
        delete record;
        return PvxEffectAddOnStatus::kOk;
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
