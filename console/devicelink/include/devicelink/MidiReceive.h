#pragma once

#include <QList>
#include <QObject>
#include <QTime>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "console/console_export.h"
#include "memapi/EditorAddresses.h"
#include "r7q/EditorMidi.h"

class CSimpleNotifier;
class R7QIMemAPI;
class R7QQObject;

// CMidiReceive: what the editor does with every message the instrument sends, before the core model sees it
// or instead. The pre-worker calls preMidiReceive (heartbeats, counting received bulk blocks), the main
// worker midiReceive (notes, the identity reply, the dispatch chain of sysExReceive). It keeps the instrument
// online, paces bulk transfers by counting acknowledges and received blocks, turns the instrument's
// editor-state reports into the editor's state parameters or bulk requests, drops what must not be applied,
// and hands the rest to the core (group id 7) through the memory API.
//
// Locks: the memory API's recursive mutex guards the reply counts and the bulk-request flags, and is held for
// the names a names bulk writes into the content catalogues (which the GUI thread reads); m_modeMutex
// (taken after the memory API's, never the other way round) guards the mode-change counter and flag;
// m_listMutex (a leaf) the ignore list, the sync-end time and the clock. The dispatcher never calls into the
// memory API while it holds one of its own.
//
// Life: one per memory API, made by its initialisation with the memory API and its editor QObject (neither
// owned); it lives on the GUI thread, where its online notifier delivers and bulkEnded runs.
class CONSOLE_EXPORT CMidiReceive : public QObject
{
    Q_OBJECT

public:
    // The editor-state parameters it reads and writes (element, parameter).
    static constexpr short kEditorState = EditorAddresses::kEditorState;
    static constexpr short kMode = EditorAddresses::kMode;
    static constexpr short kModeOnHardwareSide = 2;
    static constexpr short kMultiNumber = 3;
    static constexpr short kOnline = EditorAddresses::kOnline;
    static constexpr short kTempoInternalExternal = 5;
    static constexpr short kSelectQuickSetup = 13;
    static constexpr short kEditFlag = EditorAddresses::kEditFlag;
    static constexpr short kEditFlagAll = EditorAddresses::kEditFlagAll;
    static constexpr short kEditFlagMulti = EditorAddresses::kEditFlagMulti;
    // The user arpeggios whose names the instrument sends: 16 blocks of 16 names.
    static constexpr int kUserArpeggioCount = 256;
    static constexpr int kUserMultiCount = 128;

    CMidiReceive(R7QIMemAPI* api, R7QQObject* editor);
    ~CMidiReceive() override;

    // The workers' entries; true when the message was taken or dropped.
    virtual bool preMidiReceive(int length, const unsigned char* bytes, bool channelMessage);
    virtual bool midiReceive(int length, const unsigned char* bytes, bool channelMessage);
    // The dispatch chain.
    bool sysExReceive(int length, const unsigned char* bytes);
    // At least 4 bytes, F0 43 ... F7 and the device number (preference 0) in the low four bits of byte 2.
    bool isValidSysEx(int length, const unsigned char* bytes) const;

    // Parameter changes to these addresses are dropped while on the list (a sync ignores its own echo).
    void setIgnoreParameterChangeAddress(const R7QEditorMidi::Address& address, bool on);
    QList<R7QEditorMidi::Address> ignoreList() const;

    bool requestMultiBulk();
    bool requestVoiceBulk();
    bool requestUserMultiNameBulk();

    bool isOnline() const;

    // The mode changes the editor sent and the instrument has not reported yet. Each one sent stamps the
    // time (the mode clock's); each report, and the clearing, wakes those who wait for the answers.
    void modechangeCountInc();
    void modechangeCountDec();
    int getModeChangeCount() const;
    void clearModeChageCount();
    // Also forgets the mode asked when the instrument came online.
    void clearModeChangeInit();
    bool modeChangeSeen() const;
    // Waits until every mode change sent has been reported, but not past limitMs after the newest was sent
    // (so an unanswered one older than that costs no wait); true when none is unanswered. Any thread but
    // the receive workers'.
    bool waitModeChangesAnswered(int limitMs);
    // The steady clock of those stamps (tests set their own; null restores the system's).
    void setModeClock(std::function<std::chrono::steady_clock::time_point()> clock);

    // The parameter sync sender marks the time of day its queue completed; the instrument's echo of a changed
    // mix or voice starts no bulk for 3 s after it.
    void setSyncEndTime(const QTime& time);
    // The clock of the time of day (tests set their own; null restores the system's).
    void setClock(std::function<QTime()> clock);

    int expectedReplyNum() const;
    int receivedReplyNum() const;
    // Whether a bulk request runs, and which kinds wait for it.
    bool isRequestRunning() const;
    bool isMultiBulkPending() const;
    bool isVoiceBulkPending() const;
    bool isUserMultiNameBulkPending() const;

signals:
    void parameterChangeReceive(R7QEditorMidi::Address address, int value);

public slots:
    // Sets the expected reply count and resets the received count.
    void setExpectedReplyNum(int count);
    void bulkEnded();
    void onlineStateChange(int state);

protected:
    // Where the names of a names bulk go; the assistant's content names by default.
    virtual bool setUserMultiContentName(int index, const char* name);
    virtual bool setUserArpContentName(int index, const char* name);
    // A compare request while the automatic sync starts or runs fails that sync; false when none runs.
    virtual bool syncErrorForcibly();

private:
    enum class BulkKind
    {
        Multi,
        Voice,
        UserMultiName
    };

    int deviceNumber(bool* valid = nullptr) const;
    int getState(short element, short param) const;
    void setState(short element, short param, int value) const;
    bool bulkRuns() const;
    // A request of the bulk; stillPending: only while it is still marked pending (a request that waited for
    // the last one's end), which another thread's request may have taken meanwhile.
    bool requestBulk(BulkKind kind, bool stillPending = false);
    bool& pendingFlag(BulkKind kind);
    // Counts one received reply and makes the next request when the expected count is reached; false when
    // that request failed.
    bool countReceivedReply();
    bool syncEndAllowsRequest() const;

    bool rcvHeartBeat(int length, const unsigned char* bytes);
    bool rcvIgnoreParameterChange(int length, const unsigned char* bytes) const;
    bool rcvBulkDump(int length, const unsigned char* bytes);
    bool rcvModeChange(int length, const unsigned char* bytes);
    bool rcvMultiNumber(int length, const unsigned char* bytes);
    bool rcvExtraParameterChange(int length, const unsigned char* bytes);
    bool rcvQuickSetupParameterChange(int length, const unsigned char* bytes);
    bool rcvSystemParameterChange(int length, const unsigned char* bytes);
    bool rcvCompare(int length, const unsigned char* bytes);
    bool rcvTempoInternalExternal(int length, const unsigned char* bytes);
    bool rcvFavoritesFlagParameterChange(int length, const unsigned char* bytes);
    bool rcvPVXMeter(int length, const unsigned char* bytes);
    bool rcvCurrentMixChanged(int length, const unsigned char* bytes);
    bool rcvMixVoiceChanged(int length, const unsigned char* bytes);
    bool rcvVoiceChanged(int length, const unsigned char* bytes);
    bool rcvVoiceStore(int length, const unsigned char* bytes);
    bool rcvOffline(int length, const unsigned char* bytes);
    bool rcvCurrentMultiStore(int length, const unsigned char* bytes);
    bool rcvMultiStore(int length, const unsigned char* bytes);
    bool rcvVoiceChange(int length, const unsigned char* bytes);

    R7QIMemAPI* m_api;
    R7QQObject* m_editor;
    // Guarded by the memory API's mutex.
    int m_expectedReplyNum = -1;
    int m_receivedReplyNum = 0;
    bool m_requestRunning = false;
    bool m_multiBulkPending = false;
    bool m_voiceBulkPending = false;
    bool m_userMultiNameBulkPending = false;
    // Guarded by m_listMutex.
    mutable std::mutex m_listMutex;
    QList<R7QEditorMidi::Address> m_ignoreList;
    QTime m_syncEndTime;
    std::function<QTime()> m_clock;
    // Guarded by m_modeMutex (a standard mutex, which the thread sanitizer sees; it is never taken twice).
    mutable std::mutex m_modeMutex;
    int m_modeChangeCount = 0;
    bool m_modeChangeSeen = false;
    // The mode asked at the first heartbeat is not answered yet: the next mode report answers it.
    bool m_onlineModeAsked = false;
    std::chrono::steady_clock::time_point m_modeChangeSentAt;
    std::function<std::chrono::steady_clock::time_point()> m_modeClock;
    std::condition_variable m_modeChangesAnswered;
    CSimpleNotifier* m_onlineNotifier = nullptr;
};
