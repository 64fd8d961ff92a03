#pragma once

#include <QList>
#include <QMap>
#include <QObject>

#include <atomic>
#include <cstdint>

#include "console/console_export.h"
#include "r7q/BulkTypes.h"
#include "r7q/EditorMidi.h"

class CSyncParamSender;
class R7QIMemAPI;
class R7QQObject;

// What a sync dialog or the memory API calls of a sync manager, in this slot order.
class CONSOLE_EXPORT ISyncManager
{
public:
    virtual bool start() = 0;
    virtual void abort() = 0;
    virtual void endSyncAbort(bool complete) = 0;

protected:
    ~ISyncManager() = default;
};

// A sync: a queue of features (steps), each a short list of single parameters worked by the parameter sender
// or one or more bulk address lists worked by the bulk assistant through the memory API. Every feature has a
// weight; the progress of the running feature becomes one overall percentage, the next feature starts when
// one reaches 100 %, and the sync ends when the queue is empty (syncAbort with 100) or on an error
// (syncError, then syncAbort with the percentage reached below 100). A sync holds the memory API's sync-ready
// flag from its start to its end; while nobody holds it, progress and errors change nothing.
//
// Abstract: the automatic and the data sync manager decide the features and start them.
//
// Threads: the manager lives on the GUI thread; its slots, its signals and its state belong there. Errors
// from other threads are carried over first (errorOccured re-posts itself, syncErrorForcibly uses a queued
// signal). The bulk and parameter progress arrive through automatic, thus queued, connections. The memory
// API's operations it calls take the memory API's mutex themselves; none is held by the manager across a
// call.
class CONSOLE_EXPORT CSyncManager : public QObject, public ISyncManager
{
    Q_OBJECT

public:
    enum SyncFeature : std::int32_t
    {
        kFeatureMode = 0,
        kFeatureSystemParameters = 1,
        kFeatureNames = 2,
        kFeatureQuickSetup = 3,
        kFeatureGlobalBulk = 4,
        kFeatureGlobalParameters = 5,
        kFeatureCurrentBulk = 6,
        kFeatureCurrentVoiceNumber = 7,
        kFeatureVoices = 8,
        kFeatureUserNormal1 = 9,
        kFeatureUserNormal2 = 10,
        kFeatureUserNormal3 = 11,
        kFeatureUserNormal4 = 12,
        kFeatureUserDrum = 13,
        kFeaturePresetFavorites = 14,
    };

    // The weights are their own values.
    enum SyncFeatureWeight : std::int32_t
    {
        kWeight1 = 1,
        kWeight2 = 2,
        kWeight3 = 3,
        kWeight5 = 5,
        kWeight8 = 8,
        kWeight10 = 10,
        kWeight50 = 50,
    };

    // The indexes of syncSettings.
    enum SettingIndex : std::int32_t
    {
        kSettingGlobal = 0,
        kSettingCurrent = 1,
        kSettingVoices = 2,
        kSettingUserNormal1 = 3,
        kSettingUserNormal2 = 4,
        kSettingUserNormal3 = 5,
        kSettingUserNormal4 = 6,
        kSettingUserDrum = 7,
        kSettingPresetFavorites = 8,
        kSettingCount = 9,
    };

    struct SyncSetting
    {
        R7QEditorMidi::SyncDirection direction = R7QEditorMidi::kSyncUnset;
        bool enabled = false;
    };

    explicit CSyncManager(R7QIMemAPI* api);
    ~CSyncManager() override;

    // The base starts nothing.
    bool start() override;
    // Empties the queue; a sync without bulk feature that reached 100 % ends here as complete.
    void abort() override;
    // The end of a sync: complete (only at 100 %; earlier it is the bulk end of a feature that was not the
    // last) or cancelled.
    void endSyncAbort(bool complete) override;
    // The last percentage when a sync or an attempt ends.
    virtual void communicateTerminate(int percent) = 0;

    // Starts the next feature of the queue; false when there is none or it could not start.
    bool syncNextFeature();
    SyncFeatureWeight getWeight(SyncFeature feature) const;
    // The weights of the queued features (the running one excluded).
    int getRemainingWeight() const;
    // A feature already in the table keeps its weight.
    void appendWeightPair(SyncFeature feature, SyncFeatureWeight weight);
    static void enqueueData(QList<R7QEditorMidi::SSendAdrs>& queue, const R7QEditorMidi::Address& address,
                            R7QEditorMidi::SyncDirection direction);
    // Fails the running sync with error 3, from any thread.
    void syncErrorForcibly();

    // What the queue, the weights and the percentages are now (GUI thread).
    QList<SyncFeature> featureQueue() const { return m_queue; }
    int totalWeight() const { return m_totalWeight; }
    int lastPercentage() const { return m_lastPercent; }
    SyncFeature currentFeature() const { return m_current; }
    bool bulkStepRun() const { return m_bulkStepRun; }
    // True from this manager's start to its sync's end.
    bool isSyncRunning() const { return m_running; }
    CSyncParamSender* paramSender() const { return m_sender; }
    R7QIMemAPI* memAPI() const { return m_api; }

    SyncSetting syncSettings[kSettingCount];
    int deviceNumber = 0;

signals:
    void syncNext(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection direction);
    void syncProgress(int percent);
    void syncError(Bulk::Error error);
    void syncAbort(int percent);
    void forceSyncError();

public slots:
    void progressed(int percent);
    void errorOccured(Bulk::Error error);
    void slotBulkEnd(bool complete);
    void slotSyncError();

protected:
    // Claims the memory API's sync-ready flag for this manager; false when a transfer holds it. A start
    // refused so, while this manager runs nothing itself, is reported as syncError(kErrorBusy) and changes
    // nothing else: the transfer that holds the link goes on.
    bool claimSync();
    // Connects (or disconnects) the editor object's bulk progress, error and end to this manager.
    void connectBulkSignals(bool connect);
    // The echo suppression of the editor's own voice selection while the current voice goes out.
    void ignoreVoiceNumberEchoes();
    void stopIgnoringVoiceNumberEchoes();
    // Queues the features (the total weight is theirs), suppresses the voice-number echoes when the current
    // voice goes out, and starts the first feature; a sync with nothing queued ends at once, complete.
    bool startQueue(const QList<SyncFeature>& queue);
    // Whether the sync-ready flag is held by anyone.
    bool syncFlagHeld() const;

    R7QQObject* m_editor;
    R7QIMemAPI* m_api;
    QList<SyncFeature> m_queue;
    // Written by a start on the host's thread too (total recall); atomics, as is the running mark.
    std::atomic<int> m_totalWeight{0};
    std::atomic<int> m_lastPercent{0};
    SyncFeature m_current = kFeatureMode;
    CSyncParamSender* m_sender;
    QMap<SyncFeature, SyncFeatureWeight> m_weights;
    bool m_bulkStepRun = false;
    bool m_ignoringEchoes = false;
    std::atomic<bool> m_running{false};

private:
    // Ends the sync's hold of the flag and its signals (the common tail of an end and an error).
    void releaseSync();
    bool isVoiceMode() const;
    const SyncSetting& setting(SettingIndex index) const { return syncSettings[index]; }
    static void errorOccured_bridge(QObject* target, int error);
};
