#pragma once
// SyncInitIEditorExtensions<T>: the window the host receives for every dialog of the sync and setup add-on.
// It gives the dialog class T (a QFrame with its form, a pure virtual memapi(), initialize() and terminate())
// the host's IEditorExtensions face, hands it the memory API, and adds what all the add-on's dialogs share:
//
//  - showing the dialog locks the editor: the other editor windows of the main widget lose their enabled
//    actions and their key input (the dialog filters their key presses and releases), the host's menu bar is
//    locked (a counted lock), notes from the instrument are no longer shown, compare mode and the library
//    panel are cancelled;
//  - hiding it undoes all of that, ends the dialog (T::terminate) and closes it; show and hide strictly
//    alternate, so a hide without a show does nothing at all;
//  - destroying a dialog of entries 1, 2 and 6 hands its choices to the add-on that made it, unless the
//    add-on has ended before (it then tells the dialog to forget it).
//
// GUI thread only. The memory API is the host's, bound by EX_postInitialize before the dialog shows; the
// client services and the add-on are not owned.

#include "addonkit/EditorWindowBinding.h"
#include "syncaddon/SyncInitAddOn.h"

// The sync and setup dialogs: notes from the instrument are muted while one shows, the show takes the focus
// only from a focused application, nothing is read without a product memory API, and the hide ends the
// dialog.
inline constexpr EditorWindowRules kSyncInitWindowRules{
    .muteNotes = true, .activate = false, .needsMemApi = true, .terminateOnHide = true};

template <class T>
class SyncInitIEditorExtensions final : public EditorWindowBinding<T, kSyncInitWindowRules>,
                                        public SyncInitAddOnClient
{
public:
    // T's constructor builds the dialog under the parent. addOn is given for the dialogs whose choices the
    // add-on keeps (entries 1, 2 and 6), null for the others.
    SyncInitIEditorExtensions(QWidget* parent, IClientServices* services, SyncInitAddOn* addOn = nullptr)
        : EditorWindowBinding<T, kSyncInitWindowRules>(parent, services), addOn(addOn)
    {
    }

    ~SyncInitIEditorExtensions() override
    {
        // The dialog ends (lock undone, terminate()) before its choices go to the add-on.
        this->endShow();
        if (addOn)
        {
            addOn->saveState(static_cast<IEditorExtensions*>(this));
            addOn->dialogGone(this);
        }
    }

    R7QIMemAPI* memapi() override { return this->boundMemApi(); }

    void forgetAddOn() override { addOn = nullptr; }

private:
    SyncInitAddOn* addOn;
};
