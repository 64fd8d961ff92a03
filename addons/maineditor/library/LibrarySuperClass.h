#pragma once
// LibrarySuperClass: the base of the four library panels (voice, arpeggio, wave and multi), a 515 x 540 frame
// that the main window slides in over its right-hand part. It holds the form every library shares (title,
// close, OK and Cancel, the category and bank selector, the refresh button, the folder-up and folder-down
// buttons, the scroll bar, the search field and the favourites switch), wires that form to the list shown
// (listView, a CLibraryList that the subclass creates as a child of the panel), and ends itself by deciding
// (OK, Return, Enter, a double click) or cancelling (Cancel, close, Escape): the main window slides it out
// and closes it at the end of the slide. Escape in the search field clears it, or, when it is empty, ends
// the search: the list takes the keys again (and the next Escape cancels).
//
// Two-phase start: the main window constructs the panel (as its child and as mainEditor) and then calls
// initialize with its memory API. Without a main window the panel closes itself at once instead of sliding.
// The main window and the memory API are not owned. GUI thread only.

#include <QRect>

#include "ui_LibrarySuperClass.h"
#include "widgets/BgFrame.h"

class CLibraryList;
class MainEditorIEditorExtensions;
class QCloseEvent;
class QPoint;
class QShowEvent;
class R7QIMemAPI;

// The rectangle every library list is placed in, in panel coordinates (right 487, bottom 491).
inline constexpr QRect LibraryListRect{12, 31, 476, 461};

class LibrarySuperClass : public CBgFrame, public Ui::LibrarySuperClass
{
    Q_OBJECT

public:
    // mainEditor may be null (the panel then closes itself directly).
    LibrarySuperClass(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~LibrarySuperClass() override;

    // Keeps the memory API (null: none).
    virtual void initialize(R7QIMemAPI* api);

    // Called by the library's context-menu filter with the click position before it builds its menu; it
    // keeps nothing.
    void selectGlobalPos(const QPoint& globalPos);

    // Adds a panel action for the key sequence that calls the panel's slot (a SLOT() text).
    void installShortcut(const QString& keys, const char* slot);

    // Wires listView to the form (scroll bar, folder buttons, search field, favourites switch), shows it and
    // makes it the focus proxy of the selector, the scroll bar and the folder buttons; disconnectListView
    // undoes all of it and hides the list. Both do nothing while listView is null.
    void connectListView();
    void disconnectListView();

    MainEditorIEditorExtensions* mainEditor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    // The list shown and wired to the form; null until a subclass sets it.
    CLibraryList* listView = nullptr;
    // An empty child covering the whole panel: hidden, except while the panel slides out (no click reaches
    // the form then) or while a subclass shows it.
    QWidget* slideBlocker = nullptr;

public slots:
    // Delivers a commit the list still holds back, then slides the panel out.
    virtual void decideClose();
    // Slides the panel out; a commit the list still holds back is dropped, never delivered.
    virtual void cancelClose();
    // The main window ends the panel (another area, part or mode): decides.
    virtual void externalClose();
    // Escape while the library area is open: cancels.
    virtual void cancel();
    void allOpen();
    void allClose();

protected slots:
    // The list committed the entry of this index (the index of its addition).
    virtual void programChange(int index) = 0;
    // Return or Enter: opens or closes the folder under the cursor, otherwise decides.
    void decision();
    // Feeds the scroll bar from the list's offset, line count and page.
    void scrollUpdate();

protected:
    // Escape in the search field (see above).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Empties the search, drops a held-back commit, cursor and selection and closes every folder; the
    // favourites switch stays.
    void closeEvent(QCloseEvent* event) override;
    // Ends the list's commit timer without delivering its entry (cancelClose and closeEvent do).
    void dropHeldCommit();

    // For its lifetime, a try of an entry on the part (an audition) or the taking back of the tries: what
    // changes meanwhile, the instrument's answer too, is no change of the state the plug-in's host saves.
    // The tries stand until the panel keeps them (it decides, is closed otherwise, or its part changes),
    // which marks the plug-in's state edited and tells the host once, or takes them back (it cancels).
    // Without a memory API it does nothing.
    class TrialStep
    {
    public:
        explicit TrialStep(LibrarySuperClass& panel);
        ~TrialStep();
        TrialStep(const TrialStep&) = delete;
        TrialStep& operator=(const TrialStep&) = delete;

    private:
        R7QIMemAPI* const m_api;
    };
    void keepTries();
    // The part the panel's tries stand on (-1 when none).
    virtual int triedPart() const { return -1; }

private:
    // Closes the panel directly (without a main window) or covers it and asks the main window to slide it
    // out.
    void slideOut();

    // A trial step ran since the tries were last kept or taken back.
    bool m_tried = false;
};
