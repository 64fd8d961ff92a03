#pragma once
// BulkDialog: the window of the manual data sync (entry 6, Bulk > Data Sync...). The user picks a direction,
// Transmit (editor to instrument) or Receive, and the blocks to move: Current, Global, Preset (Favorites),
// Normal User 1 to 4 and Drum User; Start hands the choice to the memory API's data sync manager, whose
// progress, block and errors a bulk SyncBar shows. A complete transfer closes the window half a second later;
// while one runs the window cannot be closed, and Stop or Escape cancels it.
//
// The dialog follows whether the instrument is online and the instrument's mode through two notifiers, so
// that it only offers what can be transferred: offline nothing starts; when the editor's mode differs from
// the instrument's, Current and Global are hidden and left out. The add-on keeps the choice (KeepState) from
// one opening to the next.
//
// States: 1 idle, 2 running, 3 cancelled, 4 failed, 5 finished. The 500 ms close goes through setSingleShot,
// which a test replaces; the 100 ms glow pulse is the owner's timer (SyncEnterHighlight).
//
// Without a data sync manager the dialog keeps its idle look, starts nothing and closes normally. GUI thread
// only; no lock of its own.

#include <QFrame>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "devicelink/SyncManager.h"
#include "r7q/BulkTypes.h"
#include "r7q/EditorMidi.h"
#include "ui_bulkDialog.h"

class CSimpleNotifier;
class QCloseEvent;
class QTimerEvent;
class R7QIMemAPI;
class SyncBar;
class SyncEnterHighlight;

class BulkDialog : public QFrame, public Ui::bulkDialog
{
    Q_OBJECT

public:
    enum State
    {
        kIdle = 1,
        kRunning = 2,
        kCancelled = 3,
        kFailed = 4,
        kFinished = 5
    };

    // The choice the add-on keeps between openings.
    struct KeepState
    {
        std::int32_t direction = R7QEditorMidi::kSyncToInstrument;
        bool current = false;
        bool global = false;
        bool normalUser[4] = {};
        bool drumUser = false;
        bool presetFavourites = false;
    };

    static const QPoint kBarPoint;
    static const QColor kGuardColor;
    static const char* const CURRENT_SYSTEM;
    static const char* const CURRENT_VOICE;
    static const char* const CURRENT_MIX;
    static const char* const NORMAL_USER1;
    static const char* const NORMAL_USER2;
    static const char* const NORMAL_USER3;
    static const char* const NORMAL_USER4;
    static const char* const DRUM_USER;
    static const char* const PRESET_FAVORITEF_FLAG;

    using SingleShot = std::function<void(int msec, QObject* context, std::function<void()> call)>;
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    explicit BulkDialog(QWidget* parent);
    ~BulkDialog() override;

    virtual R7QIMemAPI* memapi() = 0;
    void initialize();
    void terminate();
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);
    void allOnOff(bool on);
    void updateGUI();
    void installShortcut(const QString& key, const char* slot);
    // Replaces the single-shot timer of the close after completion (null restores Qt's).
    void setSingleShot(SingleShot shot);
    // Replaces the clock that times a transfer from its start (null restores the steady clock).
    void setClock(Clock clock);

    int state() const { return m_state; }
    int online() const { return m_online; }
    int hardwareMode() const { return m_hardwareMode; }
    CSyncManager* syncManager() const { return m_manager; }
    SyncBar* bar() const { return m_bar; }
    const SyncEnterHighlight& enterHighlight() const { return *m_enter; }
    // Cancels a running transfer as Stop does (the editor's close, when the person chooses to stop it);
    // nothing in any other state.
    Q_INVOKABLE void stopTransfer();

public slots:
    void setDirection(bool isTransmit);
    void setBulkType(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection direction);
    void setProgress(int percent);
    void setError(Bulk::Error error);
    void startTransmit();
    void cancelTransmit();
    void allClicked();
    void clearClicked();
    void buttonChanged();
    void updateState();
    void endSync(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int editorMode();
    void readNotifiers();

    int m_state = kIdle;
    std::unique_ptr<QPixmap> m_rightArrow;
    std::unique_ptr<QPixmap> m_leftArrow;
    SyncBar* m_bar = nullptr;
    CSyncManager* m_manager = nullptr;
    CSimpleNotifier* m_onlineNotifier = nullptr;
    CSimpleNotifier* m_modeNotifier = nullptr;
    int m_online = 0;
    int m_hardwareMode = 0;
    std::unique_ptr<SyncEnterHighlight> m_enter;
    SingleShot m_singleShot;
    Clock m_clock;
    // When the running transfer started, on m_clock.
    qint64 m_startedAt = 0;
};
