#pragma once
// ImportStoreIEditorExtensions<T>: the window the host receives for every dialog of the import and store
// add-on. It gives the dialog class T (a QFrame with its form, a const virtual memapi() and initialize())
// the host's IEditorExtensions face, hands it the memory API, and makes it modal towards the editor:
//
//  - the first show locks the editor: the other editor windows of the main widget lose their enabled
//    actions and their key input (this window filters their key presses and releases; mouse input still
//    reaches them), the host's menu bar is locked (a counted lock), compare mode and the library panel end;
//  - the next hide undoes all of it and closes the window, which then deletes itself; a hide without a
//    show does nothing.
//
// GUI thread only. The memory API is the host's, bound by EX_postInitialize; the client services are not
// owned.

#include "addonkit/EditorWindowBinding.h"
#include "importstore/ImportStoreAddOn.h"

// The import and store windows: every rule at its default (compare mode and the library panel end, the window
// is activated, its memory proxies bound after initialize()).
inline constexpr EditorWindowRules kImportStoreWindowRules{};

template <class T>
class ImportStoreIEditorExtensions final : public EditorWindowBinding<T, kImportStoreWindowRules>
{
public:
    using EditorWindowBinding<T, kImportStoreWindowRules>::EditorWindowBinding;

    R7QIMemAPI* memapi() const override { return this->boundMemApi(); }
};
