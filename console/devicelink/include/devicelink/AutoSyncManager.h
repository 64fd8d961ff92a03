#pragma once

#include <atomic>

#include "console/console_export.h"
#include "devicelink/SyncManager.h"

// The sync that makes the editor usable with a newly found instrument: it checks the link and the instrument
// (port, sign of life, identity, firmware) through the identity request, then brings mode, system parameters,
// quick setups and names over from the instrument, plus the global data, the current voice or multi and all
// voices as the settings say. A complete sync sets the instrument online (kEditorState/kOnline := 2).
//
// Threads: GUI thread, except start, which total recall calls on the host's thread under the memory API's
// lock; the identity request's signals arrive queued. The state is an atomic: the receive dispatcher reads it
// on its worker.
class CONSOLE_EXPORT CAutoSyncManager : public CSyncManager
{
    Q_OBJECT

public:
    enum State : int
    {
        kStateWaitingIdentity = 0,
        kStateSyncing = 1,
        kStateTerminated = 2,
        kStateIdle = 4,
    };

    explicit CAutoSyncManager(R7QIMemAPI* api);
    ~CAutoSyncManager() override;

    // Claims the sync-ready flag, checks port and identity request, and arms the wait for a sign of life;
    // the sync proper starts with the identity reply (recieveMachineVer).
    bool start() override;
    void communicateTerminate(int percent) override;
    // The sync proper: queue and first feature (called by recieveMachineVer in state 0).
    void syncStart();

    int state() const { return m_state.load(); }
    // The handshake or the sync runs (the states the receive dispatcher's compare step acts in).
    bool isStartingOrRunning() const;

public slots:
    void recieveMachineVer(int version);
    void receiveIncorrectHardware();

private:
    std::atomic<int> m_state{kStateIdle};
};

// The user's explicit transfer of the bulk dialog: global data, the current voice or multi, the user voice
// banks, the user drum bank and the preset favourites, in one direction, without identity check.
// GUI thread.
class CONSOLE_EXPORT CDataSyncManager : public CSyncManager
{
    Q_OBJECT

public:
    explicit CDataSyncManager(R7QIMemAPI* api);
    ~CDataSyncManager() override;

    bool start() override;
    void communicateTerminate(int percent) override;
};
