#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "console/console_export.h"
#include "devicelink/SyncManager.h"

class CAutoSyncManager;
class IMPClientProgressHandler;
class R7QIMemAPI;

// Ends a total recall's sync for a host's cancel without waiting for the GUI thread's turn: post hands the
// end (endSyncAbort with the completion flag, then abort) to the GUI thread, where the manager lives, and
// returns at once. The end does nothing when the sync has stopped meanwhile or the manager has gone.
//
// Threads: any thread may post; the completion flag is atomic.
class CONSOLE_EXPORT CCallAbortThread
{
public:
    explicit CCallAbortThread(CAutoSyncManager* manager);

    void setComplete(bool complete) { m_complete = complete; }
    bool complete() const { return m_complete.load(); }
    // Posts the end with the completion flag as it is now; false when no GUI thread takes posted calls.
    bool post();

private:
    CAutoSyncManager* m_manager;
    std::atomic<bool> m_complete{false};
};

// A host's total recall: the automatic sync with the settings of the preferences, its progress and outcome
// reported to the host's progress handler as text and percentage. Called off the GUI thread, start blocks the
// host's thread until the sync has ended; cancel may come from any thread.
//
// Threads: the slots run on the GUI thread (the manager's signals, automatic connections). m_mutex guards the
// handler, the done and started flags, the texts and the last percentage; start holds it from its set-up to
// its return except while it waits on m_ended. The handler is never called with m_mutex held (a host may call
// back); a handler call and the end of the recall are ordered by m_callMutex (recursive: a host may cancel
// from inside its handler), taken before m_mutex.
class CONSOLE_EXPORT CTotalRecall : public QObject
{
    Q_OBJECT

public:
    // The texts shown to the host.
    static const char* const kSynchronizing;
    static const char* const kCanceled;
    static const char* const kComplete;
    static const char* const kFailedInTheStart;
    static const char* const kSyncError;
    static const char* const kFirmwareVersionError;
    static const char* const kIncorrectHardware;
    static const char* const kSyncErrorBusy;
    static const char* const kGlobalStage;
    static const char* const kCurrentVoiceStage;
    static const char* const kCurrentMixStage;
    static const char* const kVoiceStage;
    static const char* const kFromInstrument;
    static const char* const kToInstrument;
    // The wait between two tries for the memory API's lock.
    static constexpr int kLockPollInterval = 500;

    CTotalRecall(R7QIMemAPI* api, CAutoSyncManager* manager);
    ~CTotalRecall() override;

    // Runs a recall for the handler; off the GUI thread it returns when the recall has ended.
    void start(IMPClientProgressHandler* handler);
    // Reports the cancel to the handler (when one is registered) and ends the recall; 0.
    int cancel();
    void setProgressMessage(const QString& message, int percent);
    void totalRecallEnd(bool complete);

    // A shorter wait between two tries for the memory API's lock (tests).
    void setLockPollInterval(int ms);
    // Whether a handler is registered (a recall runs).
    bool isRunning() const;
    QString stageText() const;

public slots:
    void setNext(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection direction);
    void setProgress(int percent);
    void errorOccured(Bulk::Error error);
    void endSync(int percent);

private:
    // Sends the final message with the percentage and, when asked, the end with 0x80000008, to the handler
    // registered now.
    void report(const QString& message, int percent, bool withEnd);
    void connectSync(bool connect, bool started);
    void connectProgress(bool connect);
    // With m_mutex held: a sync this recall started and that still runs is ended on the GUI thread (posted
    // there through the abort object).
    void endStartedSync(bool complete);
    static void errorOccured_bridge(QObject* target, int error);

    R7QIMemAPI* m_api;
    CAutoSyncManager* m_manager;
    mutable std::mutex m_mutex;
    std::recursive_mutex m_callMutex;
    std::condition_variable m_ended;
    IMPClientProgressHandler* m_handler = nullptr;
    int m_lastPercent = 0;
    bool m_done = false;
    QString m_stage;
    QString m_final;
    bool m_started = false;
    // The calls of start under way, and the destructor's mark that lets them go.
    int m_starts = 0;
    bool m_closing = false;
    CCallAbortThread m_abort;
    int m_lockPollInterval = kLockPollInterval;
};
