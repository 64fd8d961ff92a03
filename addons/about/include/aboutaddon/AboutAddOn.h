#pragma once
// The add-on object of libvst_tarnlow_about_addon: one entry, Help > About, which opens the about box inside
// aboutIEditorExtensions. While the box is shown it is modal towards the other editor windows: their keys are
// swallowed, their enabled actions disabled and the host's menu bar locked (a counted lock); hiding the box
// undoes all of it and closes the box.
//
// Ownership: the host owns the add-on object (one reference from r7q_factory) and the boxes (a closed box
// deletes itself). Threads: GUI thread only; the reference count changes atomically.

#include <QWidget>

#include "aboutaddon/About.h"
#include "addonkit/EditorAddOn.h"
#include "addonkit/EditorWindowBinding.h"

class IClientServices;

namespace AboutStatus = EditorAddOnStatus;

class aboutAddOn final : public EditorAddOn<aboutAddOn>
{
public:
    static constexpr int kEntryCount = 1;

    aboutAddOn();
    ~aboutAddOn() override;

    // Keeps the client services only.
    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    QWidget* GP_create(int entry, int* status) override;

    // The class id, B7E68A91-1308-F840-A182-1B9DA8F14BD8.
    static J_GUID guid;

private:
    IClientServices* m_services = nullptr;
};

// The about box's windows: compare mode and the library panel stay as they are, and the box reads the model
// without binding memory proxies.
inline constexpr EditorWindowRules kAboutWindowRules{.cancelModes = false, .bindProxies = false};

// The about box as the component sees it.
class aboutIEditorExtensions final : public EditorWindowBinding<about, kAboutWindowRules>
{
public:
    aboutIEditorExtensions(QWidget* parent, IClientServices* services);
    ~aboutIEditorExtensions() override;

    R7QIMemAPI* memapi() const override { return boundMemApi(); }
};
