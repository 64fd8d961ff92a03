#pragma once
// LibraryMulti: the multi library of the main editor window, one folder "User" with a line per user multi
// (its name and its number, "18  (B-02)"). The user moves to a multi and confirms (OK, Return, Enter, a
// double click): the editor drops the undo history and tells the instrument to change to that multi.
// Cancelling, or leaving the panel any other way, changes nothing. The refresh button reads the multi names
// again from the instrument. The main window opens the panel only while the instrument is online; the panel
// closes itself (cancelling) as soon as it goes offline.
//
// The main window makes the panel once (as its parent and main editor), initialises it with the memory API
// and calls createList at every opening. GUI thread only.

#include <QList>

#include "library/LibrarySuperClass.h"

class LibraryMulti : public LibrarySuperClass
{
    Q_OBJECT

public:
    // The name of the list's one folder.
    static QString UserBank();
    // The "No." text of multi n (0-127): "%d  (%c-%02d)" of n + 1, 'A' + n / 16 and n % 16 + 1.
    static QString numberText(unsigned int multi);

    LibraryMulti(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~LibraryMulti() override;

    void initialize(R7QIMemAPI* api) override;
    // Rebuilds the list from the memory API's multi names with the cursor on the current multi; a choice
    // recorded before is forgotten.
    void createList();

    // A line was committed since the last createList; committedIndex is its item index.
    bool committed = false;
    int committedIndex = -1;
    // The multi number of every list item, in item order.
    QList<unsigned int> multiNumbers;

public slots:
    // OK: the list's held-back commit is delivered first; then a recorded choice is sent as a multi change.
    void decideClose() override;
    // The main window ends the panel: it cancels.
    void externalClose() override;

protected slots:
    void programChange(int index) override;
    void refreshList();
    void updateOnlineState(int value);
    void acquiredList();
};
