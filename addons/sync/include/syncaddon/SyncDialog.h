#pragma once
// SyncDialog: the window of the automatic synchronisation with the instrument (entry 7 of the add-on, no menu
// item: the memory API opens it and starts the sync through syncDialogStart()). It embeds the port setup
// panel (the data ports and the Master, Current and Voice settings), hands those settings to the memory API's
// automatic sync manager, and shows the manager's progress, the item being synchronised and its errors in a
// SyncBar. At 100 % the window closes itself half a second later; while a sync runs it cannot be closed, and
// Escape or Stop ends the sync.
//
// States: 1 idle, 2 running, 3 stopped, 4 finished, 5 restarting. The four manager signals are connected at a
// start (once) and disconnected by a stop or an error.
//
// Timers: the 100 ms glow pulse behind Start (the owner's timer, see SyncEnterHighlight), and three single
// shots: startSync 1 ms after a restart request, close() 500 ms after completion, and the call-off of the
// open prevention 2000 ms after the window's end. The single shots go through setSingleShot, which a test
// replaces.
//
// Without an automatic sync manager (the memory API offers none) the dialog keeps its idle look, starts
// nothing and closes normally. GUI thread only; no lock of its own. The memory API comes from the window
// binding (memapi()), the manager belongs to the memory API.

#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "devicelink/SyncManager.h"
#include "r7q/BulkTypes.h"
#include "r7q/EditorMidi.h"
#include "ui_syncDialog.h"

class QCloseEvent;
class QTimerEvent;
class R7QIMemAPI;
class R7QQObject;
class SetupUpper;
class SyncBar;
class SyncEnterHighlight;

class SyncDialog : public QFrame, public Ui::syncDialog
{
    Q_OBJECT
    // Read by the tests that only see the dialog through Qt (the add-on's own build of the class).
    Q_PROPERTY(int state READ state)

public:
    enum State
    {
        kIdle = 1,
        kRunning = 2,
        kStopped = 3,
        kFinished = 4,
        kRestarting = 5
    };

    static const QPoint kBarPoint;
    static const QPoint kSetupUpperMovePoint;
    static const QColor kGuardColor;
    static const char* const CURRENT_SYSTEM;
    static const char* const CURRENT_VOICE;
    static const char* const CURRENT_MIX;
    static const char* const VOICE;

    // Calls the function msec later on the GUI thread, unless context is gone by then.
    using SingleShot = std::function<void(int msec, QObject* context, std::function<void()> call)>;

    explicit SyncDialog(QWidget* parent);
    ~SyncDialog() override;

    virtual R7QIMemAPI* memapi() = 0;
    void initialize();
    void terminate();
    void installShortcut(const QString& key, const char* slot);

    // Replaces the single-shot timers (null restores Qt's).
    void setSingleShot(SingleShot shot);

    int state() const { return m_state; }
    CSyncManager* syncManager() const { return m_manager; }
    SyncBar* bar() const { return m_bar; }
    SetupUpper* setupPanel() const { return setupUpper; }
    const SyncEnterHighlight& enterHighlight() const { return *m_enter; }
    bool managerConnected() const { return m_connected; }
    // Stops a running sync as Stop does (the editor's close, when the person chooses to stop it); nothing in
    // any other state.
    Q_INVOKABLE void stopTransfer();

public slots:
    void startSync();
    void restartSync();
    void abortSync();
    void setNext(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection direction);
    void setProgress(int percent);
    void setError(Bulk::Error error);
    void endSync(int percent);
    void updateGUI();

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void connectManager();
    void disconnectManager();
    void runSingleShot(int msec, QObject* context, std::function<void()> call);
    int editorMode();

    int m_state = kIdle;
    CSyncManager* m_manager = nullptr;
    SyncBar* m_bar = nullptr;
    SetupUpper* setupUpper = nullptr;
    QPointer<R7QQObject> m_editorObject;
    std::unique_ptr<SyncEnterHighlight> m_enter;
    SingleShot m_singleShot;
    bool m_connected = false;
};
