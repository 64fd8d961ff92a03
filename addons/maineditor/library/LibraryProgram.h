#pragma once
// LibraryProgram: a library panel with two lists, one by category (view 1) and one by bank (view 2), the
// switch between them (buttonCategory and buttonBank), the refresh button shown only while the instrument is
// online ("00kEditorState/kOnline" is 2), and the KeepState record through which the main window remembers
// the view while the panel is closed. The search text and the favourites filter carry over from one view to
// the other.
//
// The subclass creates categoryList and bankList in its constructor (children of the panel, placed at
// LibraryListRect) and fills them in createCategoryList and createBankList. initialize must run before the
// first view switch and before the panel is shown; until then no list is wired. GUI thread only.

#include "library/LibrarySuperClass.h"

class CSimpleNotifier;
// The record is the main window's (maineditor/MainEditorIEditorExtensions.h), kept in its saved state.
struct LibraryProgramKeepState;

class LibraryProgram : public LibrarySuperClass
{
    Q_OBJECT

public:
    // The saved view: 1 category view, 2 bank view (the main window never reads it).
    using KeepState = LibraryProgramKeepState;

    LibraryProgram(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~LibraryProgram() override;

    // Empties both lists, wires the category list (view 1), keeps the memory API and follows the online
    // state. Without a memory API only the list is wired.
    void initialize(R7QIMemAPI* api) override;

    void saveState(KeepState& state) const;
    // View 2 checks buttonBank, view 1 buttonCategory (each switches through toggled); other values change
    // nothing.
    void loadState(const KeepState& state);

    // 0 before initialize, 1 category view, 2 bank view.
    int view = 0;
    // "00kEditorState/kOnline" is 2.
    bool online = false;
    CLibraryList* categoryList = nullptr;
    CLibraryList* bankList = nullptr;

public slots:
    // Takes the view the selector shows, wires its list and rebuilds it with the current search text and
    // favourites filter, with the panel's screen updates off meanwhile.
    void updateListView();
    void doCategory();
    void doBank();

protected:
    // Fill the list of their view (clearItem, addItem for every entry, restoreCondition).
    virtual void createCategoryList() = 0;
    virtual void createBankList() = 0;

protected slots:
    // Reads the catalogue again (the refresh button).
    virtual void refreshList() = 0;
    // A new value of "00kEditorState/kOnline": the refresh button shows while it is 2.
    virtual void updateOnlineState(int value);

private slots:
    // buttonCategory or buttonBank switched: rebuilds once per switch, for the button switched on.
    void viewToggled(bool on);

private:
    CSimpleNotifier* onlineNotifier = nullptr;
};
