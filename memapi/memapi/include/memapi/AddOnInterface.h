#pragma once

#include <QUuid>

#include <cstdint>

#include "memapi/memapi_export.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Unknown.h"

class IClientServices;
class IMemAPI;
class QKeySequence;
class QString;
class QVariant;
class QWidget;

// The add-on contract: an add-on is a library in the editor's "Plugins" folder that exports
//
//     extern "C" IGenericEditorPluginInterface* r7q_factory();
//
// which answers a new add-on object carrying one reference (owned by the component), or null when the library
// is no add-on. The add-on tells the component its entries (editor windows and menu commands) as
// TGP_Information records, creates their widgets, and gives each widget's IEditorExtensions.
//
// These classes are cast across library boundaries (dynamic_cast from a QWidget made in an add-on to
// IEditorExtensions in the component), so they have default visibility and an out-of-line key function here:
// their type information exists once, in this library.

class IGenericEditorPluginInterface;

// The record of one entry, made by the add-on (new), read by the component, freed by the add-on's
// GP_releaseInformation (delete). It owns title, shortcut and menuPath.
struct MEMAPI_EXPORT TGP_Information
{
    // Flags.
    static constexpr std::uint16_t kReuse = 0x0001;
    static constexpr std::uint16_t kSeparator = 0x0002;
    static constexpr std::uint16_t kCommand = 0x0008;
    static constexpr std::uint16_t kNoLock = 0x0010;
    static constexpr std::uint16_t kCommandAsWindow = 0x0020;
    static constexpr std::uint16_t kDefaultEditor = 0x0040;
    static constexpr std::uint16_t kToolWindow = 0x0080;
    static constexpr std::uint16_t kKeepOnClose = 0x0100;
    static constexpr std::uint16_t kExclusive = 0x0200;

    TGP_Information() = default;
    TGP_Information(const TGP_Information&) = delete;
    TGP_Information& operator=(const TGP_Information&) = delete;
    // Frees title, shortcut and menu path, in this order, each pointer nulled before its object goes.
    ~TGP_Information();

    QUuid classId;
    // When set, the component creates, extends and releases through this interface instead of the add-on's.
    IGenericEditorPluginInterface* pluginOverride = nullptr;
    // Given to GP_selectSubId after creation; 0 means the entry number (its low 14 bits).
    std::int32_t subId = 0;
    QString* title = nullptr;
    QKeySequence* shortcut = nullptr;
    // Menu titles and the item text joined by "[/]"; null: no menu item.
    QString* menuPath = nullptr;
    std::uint16_t menuGroup = 2200;
    std::uint16_t menuOrder = 2200;
    std::uint16_t flags = kReuse;
    // Registered with the memory API when not empty (up to eight characters and the terminating 0).
    char windowControlName[9] = {};
    std::uint8_t reserved = 1;
    std::int32_t windowControlNumber = 0;
    // Given to GP_create and part of the window's key; 0 or less means the entry number (its low 14 bits).
    std::int32_t createId = 0;
    std::int32_t menuId = -1;
    std::int32_t itemId = -1;
};

class MEMAPI_EXPORT IGenericEditorPluginInterfaceBase : public IUnknown
{
protected:
    ~IGenericEditorPluginInterfaceBase() = default;
};

// The add-on object. Status arguments (int*) receive 0 when given; the component passes null. An add-on's
// QueryInterface answers IID_IGenericEditorPluginInterface and the IUnknown id.
class MEMAPI_EXPORT IGenericEditorPluginInterface : public IGenericEditorPluginInterfaceBase
{
public:
    // The memory API and the component's client services; called once per component.
    virtual int GP_initialize(IMemAPI* memApi, IClientServices* services) = 0;
    virtual int GP_terminate() = 0;
    // User-interface events: 0 menus built, 1 the view's user interface removed, 2 saved windows reopened.
    virtual int GP_uiEvent(unsigned int event) = 0;
    // The number n of entries, numbered 1 to n.
    virtual int GP_editorCount(int* status) = 0;
    // A new record of entry i, null for no such entry (the name is spelled so).
    virtual TGP_Information* GP_inforamtion(int entry, int* status) = 0;
    // The record in raw form; this default answers GP_inforamtion's record.
    virtual TGP_Information* GP_rawInformation(int entry, int* status);
    // Frees a record and what it owns; 0x80000008 for null, else 0.
    virtual int GP_releaseInformation(TGP_Information* record) = 0;
    // A new editor widget for a create id; null: nothing to show.
    virtual QWidget* GP_create(int createId, int* status) = 0;
    // The IEditorExtensions of a widget the add-on made.
    virtual class IEditorExtensions* GP_extension(QWidget* widget, int* status) = 0;
    // Shows a sub-view of a created widget; this default does nothing and answers 0x80000001.
    virtual int GP_selectSubId(QWidget* widget, int subId);
    // A further interface of the add-on by id; this default answers null.
    virtual void* GP_queryInterface(const QUuid& id);
    virtual ~IGenericEditorPluginInterface();
};

// The add-on interface id, 6E5CB24E-A0BB-400D-9B75-042334A0C76A.
inline constexpr CFUUIDBytes IID_IGenericEditorPluginInterface =
    PlatformCom::uuid("6E5CB24E-A0BB-400D-9B75-042334A0C76A");

// The add-on export's type and name.
using R7QFactoryFunction = IGenericEditorPluginInterface* (*)();
inline constexpr const char* kAddOnFactorySymbol = "r7q_factory";

// A window's private state, saved with the user-interface state and given back when the window reopens.
class MEMAPI_EXPORT IPersistPrivateData
{
public:
    // Fills *data (leaving it untouched: nothing to save); answers a status.
    virtual int ppd_save(QVariant* data) = 0;
    virtual int ppd_load(const QVariant* data) = 0;
    virtual ~IPersistPrivateData();
};

class MEMAPI_EXPORT IEditorExtensionsBase : public IPersistPrivateData
{
public:
    ~IEditorExtensionsBase() override;
};

// The interface of an editor widget made by an add-on; the widget derives from it beside QWidget.
class MEMAPI_EXPORT IEditorExtensions : public IEditorExtensionsBase
{
public:
    // Called once after creation with the memory API.
    virtual int EX_postInitialize(IMemAPI* memApi) = 0;
    // Runs a command entry.
    virtual int EX_execute() = 0;
    // The add-on that made the widget.
    virtual int EX_module(IGenericEditorPluginInterface** addOn) = 0;
    ~IEditorExtensions() override;
};
