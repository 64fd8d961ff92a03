#pragma once
// R7QQObject: the QObject half of the product memory API and the editor's document.
//
// It carries the signals through which the memory API and the device link tell the user interface about bulk
// transfers, received notes, modes, compares and the window title; it owns the editor's watchdogs (heartbeat,
// 3000 ms, and bulk, 10000 ms) and the undo timer. The memory API creates it during its initialisation, with
// itself as argument, as the companion object of its base (which deletes it at termination); initialize runs
// on the GUI thread, at once or through a posted call.
//
// Threads: the object lives on the GUI thread; the bulk and note operations may be called from any thread and
// post what must run on the GUI thread through the application server's dispatcher.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

#include "console/console_export.h"
#include "memapi/IMemAPI.h"
#include "modelservice/ModelServiceQObject.h"
#include "r7q/R7QTypes.h"

class QThread;
class QTimer;
class R7QDeviceLinkFactory;
class R7QIMemAPI;

class CONSOLE_EXPORT R7QQObject : public ModelServiceQObject
{
    Q_OBJECT

public:
    // The heartbeat and bulk watchdog intervals.
    static constexpr int kHeartBeatInterval = 3000;
    static constexpr int kBulkInterval = 10000;

    // Registers the three document types and makes both watchdogs (through the device-link factory), starts
    // their threads and arms the heartbeat watchdog.
    explicit R7QQObject(R7QIMemAPI* api);
    ~R7QQObject() override;

    // On the GUI thread: the three notifiers of the editor state, the binding of this object, the undo timer,
    // the active-sense request, and the heartbeat watchdog armed afresh.
    void initialize();
    bool isInitialized() const { return m_initialized; }

    R7QIMemAPI* productMemAPI() const { return m_api; }

    // Emits performedUndoRedo with a detached copy of the list.
    void emitPerformedUndoRedo(bool redo, QList<IMemAPI::TSingleBaseAddress> addresses);

    // The document session. clearAllEditFlags: every edit flag of the model is 0 (kAll, kGlobal, kMulti,
    // kVST and each part's kVoice). initialAllCompareData: the current data becomes the reference of the
    // compare function. clearInsEffArpSw: the insertion effect and arpeggio switches of all parts off.
    // DSL_eraseCurrentDocument: the document is unnamed, clean and unsaved, the undo buffers are flushed, the
    // edit flags cleared and the current data taken as the compare reference. GUI thread.
    void clearAllEditFlags();
    void initialAllCompareData();
    void clearInsEffArpSw();
    void DSL_eraseCurrentDocument(int type) override;
    // A new document: the save-changes question, then the editor data from the templates, offline, with the
    // sync dialog opened afterwards. A cancel or failure is answered as it is.
    int DSL_newSession() override;
    // The document in a stream: type 0 the editor file; loads only: type 1 the older sibling's multi-part
    // editor file (its user voices and its multi), type 2 one multi of an all-data file.
    // A file larger than any of its type (an editor file 32 MiB, a multi-part file its one length, an
    // all-data file the instrument's wave memory and a margin) is refused without being read; a device
    // without a size is read no further than that. Any file is read and checked whole, and the multi of an
    // all-data file chosen, before anything changes: an editor file (every entry the load reads, user voices
    // included), a multi-part file (its length and every voice), an all-data file (its multi list and every
    // entry the load of the chosen multi takes). A refused file or a cancelled choice leaves the document,
    // its undo history and flags, the mode, the switches, the online state and a running compare as they
    // were, and keeps the reason in words (DSL_loadFailureReason). Once a file is accepted a running compare
    // ends and the editor goes offline; a load that still fails part way puts the document back, in its
    // mode, and the online state. The undo history goes with a loaded document only.
    // A save through the dialogs (the menu's, or the question before another document comes) ends a running
    // compare first, so that it writes the edited data rather than the reference the compare plays.
    int DSL_save(QWidget* parent, int unused) override;
    int DSL_saveViaStream(QDataStream& stream, int type) override;
    int DSL_loadViaStream(QDataStream& stream, int type) override;
    void DSL_updateDocumentStatus(QString& path) override;
    // The save-changes question when the editor closes (asked only while kEditFlag kVST is set), the load
    // of a file named by the standalone program (posted from any thread, or at once on the GUI thread): an
    // editor file or an all-data file, ".T5E" or ".T5A" in either case, in the standalone program only; any
    // other file is refused in words (DSL_reportRefusedFile).
    int closeConfirm();
    int postLoadEditorFileFromPath(QString& path);
    int loadEditorFileFromPath(QString& path);
    // Whether the document has unsaved edits: exactly when closing the editor would ask to save them
    // (kEditFlag kVST set and the document dirty), and an end on a signal saves them. The memory API sets
    // both marks where it tells the plug-in's host of the change (an edited value, R7QIMemAPI::
    // noteSavedStateChange), so the host and the standalone program hear of the same changes. In the
    // standalone program the main window shows it (its windowModified: a "*" in the title), updated as the
    // edit flags change and after each save, load and new document. GUI thread.
    bool documentModified() const;
    // Tests: no message boxes (the boxes go through the utilities' dialog seam too), and the multi of an
    // all-data file chosen by a function in place of the dialog.
    void setShowDialogs(bool show)
    {
        m_showDialogs = show;
        reportLoadFailures = show;
    }
    void setSongChooser(std::function<QString(const QStringList&, bool*)> choose)
    {
        m_chooseSong = std::move(choose);
    }

    // Watchdogs and the undo timer.
    void startHeartBeatTimer();
    void stopHeartBeatTimer();
    void startBulkTimer();
    void stopBulkTimer();
    void startUndoTimer();

    // Bulk notifications, from any thread; nothing while the memory API closes down.
    void emitBulkProgress(int percent);
    void emitBulkEnd(bool complete);
    void emitBulkError(Bulk::Error error);
    void emitBulkTypeChange(Bulk::BulkType type);
    // True while the memory API's sync-ready flag is taken.
    bool isBulkTransmitting() const;
    void emitNoteOn(int channel, int key, int velocity);
    void emitNoteOff(int channel, int key, int velocity);

    // The flags other operations read: the document was never saved or loaded, the sync-ready flag goes back
    // when the running bulk ends, and the heartbeat watchdog passed one period without a heartbeat.
    bool freshDocument() const { return m_freshDocument; }
    void setFreshDocument(bool fresh) { m_freshDocument = fresh; }
    bool resetAtBulkEnd() const;
    void setResetAtBulkEnd(bool reset);
    bool heartBeatTimedOut() const { return m_heartBeatTimedOut; }

    // The objects this object owns (null when not made).
    QThread* heartBeatWatchdog() const { return m_heartBeatWatchdog; }
    QThread* bulkWatchdog() const { return m_bulkWatchdog; }
    QTimer* undoTimer() const { return m_undoTimer; }
    ActiveSenseRequest* activeSenseRequest() const;
    // Lets the active-sense thread start: at once when initialize has made the request, else as initialize
    // makes it. The memory API calls it once it is built whole (the thread calls its virtual operations); any
    // thread, any number of times; after stopActiveSense it does nothing.
    void startActiveSense();
    // Ends the active-sense thread (waits for it); the memory API calls it before its mutex goes, which that
    // thread takes.
    void stopActiveSense();

    // Every event of a bound widget goes to the memory API's undo and edit-gesture handling.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The three document types, in the order of their registration.
    static const char* const kTarnlowEditorFileExtension;
    static const char* const kWendleMpeFileExtension;
    static const char* const kTarnlowAllFileExtension;

signals:
    void performedUndoRedo(bool doUndo, QList<IMemAPI::TSingleBaseAddress> list);
    void updateUndoRedoStatus();
    void beforeTypeChange();
    void cancelCompare();
    void cancelLibrary();
    void bulkTypeChange(Bulk::BulkType type);
    void bulkProgress(int percent);
    void bulkError(Bulk::Error error);
    void bulkEnd(bool complete);
    void waitBulk(bool on);
    void translucentScreenSync();
    void loadEditorFilePath(QString path);
    void voiceChanged(int part);
    void meterLevelReceived(int nBytes, unsigned char* pData);
    void selfCompare(bool on);
    void selfAudition(bool on);
    void selfJob(bool on);
    void disableMenuBar();
    void enableMenuBar();
    void syncDialogStart();
    void syncDialogRestart();
    void noteOn(int ch, int key, int velocity);
    void noteOff(int ch, int key, int velocity);
    void noteAllOff();
    void modeChanging(bool on);
    void portReconfigured();
    void setWindowTitleWithFileName(QString fileName);

public slots:
    void newUndoAction();
    void changingMode(int mode);
    void bulkTimeOut();
    void heartBeatTimeOut();
    void editFlagChanged(int flag);
    // Shows documentModified in the standalone program's main window (its windowModified).
    void showDocumentModified();
    void callOffPreventOpenSyncDialog();
    void partChanged(int part);
    void portRescan();

private slots:
    void heartBeatWatchdogFired();

private:
    static void emitBulkEnd_bridge(QObject* object, int complete);
    static void loadEditorFileFromPath_bridge(QObject* object);
    // The checks made before anything changes, for an all-data file (its multi list, the user's choice of a
    // multi, which goes to `multi`, and every entry its load takes) and a multi-part file (its length and
    // every voice read); then the loads that follow once the editor is offline. A refusal keeps the reason
    // in words; a cancelled or empty choice answers 1.
    int chooseMultiOfAllData(QByteArray& bytes, int& multi);
    int loadMultiOfAllData(QByteArray& bytes, int multi);
    int checkMultiPartEditorFile(const QByteArray& bytes);
    int loadMultiPartEditorFile(const QByteArray& bytes);
    void switchToMultiMode();
    QString errorText(int code) const;
    static void emitBulkError_bridge(QObject* object, int error);
    static void emitBulkTypeChange_bridge(QObject* object, int type);

    R7QIMemAPI* m_api;
    // The factory that made the watchdogs and the active-sense request; they end through it.
    R7QDeviceLinkFactory* m_deviceLink;
    QTimer* m_undoTimer = nullptr;
    // The active-sense request, whether its start was asked for, whether it was started and whether it ended
    // for good: guarded by m_activeSenseMutex (initialize makes the request on the GUI thread, the memory
    // API asks for the start from the thread that built it or associates ports).
    mutable std::mutex m_activeSenseMutex;
    ActiveSenseRequest* m_activeSense = nullptr;
    bool m_activeSenseWanted = false;
    bool m_activeSenseStarted = false;
    bool m_activeSenseEnded = false;
    QThread* m_heartBeatWatchdog = nullptr;
    QThread* m_bulkWatchdog = nullptr;
    std::atomic<int> m_lastBulkPercent{0};
    // An error waiting for the GUI thread; 0 none. Handed between threads without a lock: the posted call
    // checks it before it emits.
    std::atomic<int> m_pendingBulkError{0};
    bool m_freshDocument = true;
    // Written on the GUI thread by the watchdog's slot and by startHeartBeatTimer (the receive worker).
    std::atomic<bool> m_heartBeatTimedOut{false};
    // Heartbeats seen (startHeartBeatTimer, on the receive worker); read by the watchdog's thread when it
    // fires.
    std::atomic<unsigned> m_heartBeatsSeen{0};
    bool m_initialized = false;
    bool m_showDialogs = true;
    std::function<QString(const QStringList&, bool*)> m_chooseSong;
    // Paths posted by postLoadEditorFileFromPath, taken on the GUI thread.
    std::mutex m_pathMutex;
    QStringList m_pendingPaths;
};
