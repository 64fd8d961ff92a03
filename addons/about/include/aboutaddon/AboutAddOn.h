#pragma once
// The add-on object of libvst_tarnlow_about_addon: one entry, Help > About, which opens the about box inside
// aboutIEditorExtensions. While the box is shown it is modal towards the other editor windows: their keys are
// swallowed, their enabled actions disabled and the host's menu bar locked (a counted lock); hiding the box
// undoes all of it and closes the box.
//
// Ownership: the host owns the add-on object (one reference from r7q_factory) and the boxes (a closed box
// deletes itself). Threads: GUI thread only; the reference count changes atomically.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "aboutaddon/About.h"
#include "memapi/AddOnInterface.h"
#include "platform/com/ComObject.h"
#include "utilities/Helpers.h"

class IClientServices;
class QAction;

namespace AboutStatus
{
inline constexpr int kOk = 0;
inline constexpr int kNotImplemented = static_cast<int>(0x80000001u);
inline constexpr int kFailure = static_cast<int>(0x80000008u);
} // namespace AboutStatus

class aboutAddOn final : public IGenericEditorPluginInterface, public PlatformCom::TComObjectCore
{
public:
    aboutAddOn();
    ~aboutAddOn() override;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);

    // Keeps the client services only.
    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    int GP_terminate() override;
    int GP_uiEvent(unsigned int event) override;
    int GP_editorCount(int* status) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    int GP_releaseInformation(TGP_Information* record) override;
    QWidget* GP_create(int entry, int* status) override;
    IEditorExtensions* GP_extension(QWidget* widget, int* status) override;

    // The class id, B7E68A91-1308-F840-A182-1B9DA8F14BD8.
    static J_GUID guid;

private:
    IClientServices* m_services = nullptr;
};

// The about box as the component sees it.
class aboutIEditorExtensions final : public about, public IEditorExtensions
{
public:
    aboutIEditorExtensions(QWidget* parent, IClientServices* services);
    ~aboutIEditorExtensions() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    R7QIMemAPI* memapi() const override { return m_memApi; }

    int ppd_save(QVariant* data) override;
    int ppd_load(const QVariant* data) override;
    int EX_postInitialize(IMemAPI* memApi) override;
    int EX_execute() override;
    int EX_module(IGenericEditorPluginInterface** addOn) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* mainWidget() const;
    QList<QWidget*> editorWindows(QWidget* main) const;
    void release();

    IClientServices* m_services;
    R7QIMemAPI* m_memApi = nullptr;
    bool m_shown = false;
    QList<QPointer<QAction>> m_disabledActions;
    // The show found the main widget and locked the editor (what the hide or the destructor undoes).
    bool m_locked = false;
};
