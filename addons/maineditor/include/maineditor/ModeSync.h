#pragma once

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

    MainEditorPageHost* mainEditor;
    R7QIMemAPI* memAPI = nullptr;
    int onlineState = 0;
    bool syncing = false;
    QPointer<CSimpleNotifier> onlineNotifier;
    QPixmap* onlinePixmap = nullptr;
    QLabel* compareMask = nullptr;
    QString shownOnlineText;
};
