#pragma once
// CUserVoiceSendBulk: loads a host preset's user-bank voice into the editor's selected part and, when asked
// to wait, first waits for the instrument to confirm the voice change (its three voice-mode parameters: bank
// MSB, bank LSB, voice number, in any order) or for the watchdog's 3000 ms, then sends the current mode's
// data to the instrument as a bulk: through the main editor's waiting display when its window is open (after
// the running bulk, if one runs), silently otherwise, giving the sync-ready flag back when that bulk ends.
//
// Threads: loadUserVoiceData on the caller's thread (the host's main thread); rcvParamChange on the receive
// dispatcher's thread; the time-out, sendBulkStart and the bulk slots on the GUI thread (sendBulkStart called
// elsewhere posts itself there). m_mutex guards the fields below it and is never held across a call into the
// memory API: the dispatcher may report a confirmation while the memory API's mutex is held.

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstdint>
#include <mutex>

#include "r7q/EditorMidi.h"
#include "vstapi/ServerTypes.h"

class CTimerThread;
class R7QIMemAPI;

class CUserVoiceSendBulk : public QObject
{
    Q_OBJECT

public:
    // watchdogMs: the wait for the confirmation (3000 ms; tests shorten it).
    explicit CUserVoiceSendBulk(R7QIMemAPI* api, int watchdogMs = 3000);
    ~CUserVoiceSendBulk() override;

    // False without a memory API, for a bank without bank select, or when the voice change failed; with wait
    // a failed voice change sends the bulk at once.
    bool loadUserVoiceData(VoiceBank::Bank bank, std::uint32_t number, const void* bytes,
                           std::uint32_t length, bool wait);
    // Connects the dispatcher's confirmations and the watchdog (the constructor does it already).
    void initialize();
    void sendBulkStart();

    // For tests: whether a voice waits for its confirmation, and whether a bulk of this object runs.
    bool isWaiting() const;
    bool isBulkRunning() const;
    int awaitedCount() const;

public slots:
    void rcvParamChange(R7QEditorMidi::Address address, int value);
    void userVoiceChangeTimeout();
    void startWaitBulk();
    void bulkEndSlots(bool complete);

private:
    static void sendBulkStartBridge(QObject* object);
    static void connectBridge(QObject* object);
    void connectSignals();
    int selectedPart() const;
    // Starts a bulk of the current mode's data.
    void startBulk();

    R7QIMemAPI* const m_api;
    CTimerThread* m_watchdog; // owned
    bool m_connected = false; // GUI thread

    mutable std::mutex m_mutex; // guards everything below
    bool m_bulkRunning = false;
    bool m_waiting = false;
    QList<R7QEditorMidi::Address> m_awaited;
    VoiceBank::Bank m_bank = VoiceBank::kNormalPreset1;
    std::uint32_t m_number = 0;
    QByteArray m_data;
    std::uint32_t m_length = 0;
};
