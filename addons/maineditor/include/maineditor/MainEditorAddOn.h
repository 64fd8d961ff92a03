#pragma once
// The main editor add-on object: the entries it offers the component (the main editor window and the eight
// commands of the "&Edit" and "&Help" menus), the window it creates for entry 1 and the commands it runs on
// that window.
//
// The component makes the object through r7q_factory (one reference), calls GP_initialize once before
// anything else, reads the records whenever it builds its menus and calls GP_create when an entry is chosen.
// The window belongs to the component's user-interface server, which deletes it; the object only watches it
// (a guarded pointer that becomes null with the window, so that the commands then act as with no window). GUI
// thread only; the reference count alone changes atomically.

#include <QPointer>

#include "memapi/EditorAddOn.h"

class MainEditorIEditorExtensions;

class mainEditorAddOn : public EditorAddOn<mainEditorAddOn>
{
public:
    // The class id of the add-on and of all its entries, 95304B36-33F5-4803-B8D7-8DFFC9E2C22B.
    static J_GUID guid;

    static constexpr int kEntryCount = 9;
    static constexpr int kOk = EditorAddOnStatus::kOk;
    static constexpr int kNotImplemented = EditorAddOnStatus::kNotImplemented;
    static constexpr int kNoInterface = EditorAddOnStatus::kNoInterface;
    static constexpr int kFailure = EditorAddOnStatus::kFailure;

    // Count 1, no outer object, its own lookup, no factory id; memory API, client services and window null.
    mainEditorAddOn();
    ~mainEditorAddOn() override;

    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    QWidget* GP_create(int entry, int* status) override;

    // Kept for the class pattern; nothing in the system calls them.
    static int Init_mainEditorAddOn();
    static void Destroy_mainEditorAddOn(mainEditorAddOn* addOn);

    // The window made by the latest GP_create (1), null when none was made or it is gone.
    MainEditorIEditorExtensions* currentWindow() const;

private:
    IClientServices* clientServices = nullptr;
    IMemAPI* memAPI = nullptr;
    QPointer<MainEditorIEditorExtensions> window;
};
