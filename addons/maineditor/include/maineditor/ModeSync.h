#pragma once

#include <QDeadlineTimer>
#include <QFrame>
#include <QPointer>

#include "ui_ModeSync.h"

class CSimpleNotifier;
class MainEditorPageHost;
class QLabel;
class QPixmap;
class R7QIMemAPI;

// The strip at the top left of the main window: the two radio buttons of the editor's mode ("btnVoice" voice
// mode, value 0; "btnMulti" multi mode, value 5, both on "00kEditorState/kMode") and the online button, which
// shows the connection state with the instrument (a row of its strip per state: 0, 1, 2, and 3 while a
// synchronisation that it started runs) and goes offline or starts a synchronisation. During a compare a
// tinted mask lies over it. GUI thread only.
class ModeSync : public QFrame, public Ui::ModeSync
{
    Q_OBJECT

public:
    ModeSync(QWidget* parent, MainEditorPageHost* mainEditor);
    ~ModeSync() override;

    // Follows the online state and binds the two radio buttons.
    void initialize(R7QIMemAPI* api);
    // Shows the compare mask in the running compare's tint (on) or hides it.
    void compareMode(bool on);
    // Shows the row of the online strip for the current state, with the state in words on it ("OFFLINE",
    // "CONNECT" while the instrument is heard but not online, "ONLINE", "SYNC..." while synchronising) and,
    // while an instrument is heard, which one (from the editor port's name); its tooltip says the same.
    void updateOnlineButton();
    // The words on the online button now.
    QString onlineButtonText() const { return shownOnlineText; }
    // Replaces the online button's strip (four rows of equal height) and shows the current row of it; the
    // skin's strip draws some rows alike, so tests give one whose rows differ.
    void setOnlinePixmap(const QPixmap& strip);

    // The standalone program's start, asked once at the first showing of the main window: the
    // synchronisation that brings the editor online with the instrument, as preference 566 says (on: at once;
    // off: the dialog waits for START; a real instrument is never sent a new, untouched document unasked, the
    // dialog waits for START then), in the same order every time: posted behind the load of the file the
    // program handed over at its start, and as soon as the instrument is heard. Until then the menu bar stays
    // locked (the editor is not ready for keys), for at most kStartWaitMs while no instrument is heard; one
    // heard later is synchronised then. Only in the standalone host, only once.
    void beginStart();
    bool startSynchronisationPending() const { return startWaiting; }

    int currentOnlineState() const { return onlineState; }
    bool isSyncing() const { return syncing; }
    QLabel* compareMaskLabel() const { return compareMask; }

public slots:
    // The online button: online (2) goes offline; offline or connecting (0, 1) opens the synchronisation.
    void onlineClicked();
    // A new value of "00kEditorState/kOnline".
    void onlineChanged(int state);
    // The synchronisation ended by a time-out or an abort.
    void syncCompleted();

private:
    // Connects (true) or disconnects the two signals that end a running synchronisation.
    void watchSynchronisation(bool on);
    QString onlineText() const;
    // "Tarnlow A" or "Tarnlow B" from the name of the port the editor opened; empty when unknown.
    QString instrumentName() const;

    // The start's synchronisation, once the instrument is heard and no modal box is open.
    void runStartSynchronisation();
    // Gives back the start's lock of the menu bar (once).
    void endStartLock();

    MainEditorPageHost* mainEditor;
    R7QIMemAPI* memAPI = nullptr;
    int onlineState = 0;
    bool startAsked = false;
    bool startWaiting = false;
    bool startLocked = false;
    // Until when the start looks again for the instrument to be heard.
    QDeadlineTimer startDeadline;
    bool syncing = false;
    QPointer<CSimpleNotifier> onlineNotifier;
    QPixmap* onlinePixmap = nullptr;
    QLabel* compareMask = nullptr;
    QString shownOnlineText;
};
