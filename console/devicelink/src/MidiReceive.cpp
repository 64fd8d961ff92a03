/*
 * Takes the instrument's MIDI in two stages and steers the editor by it. preMidiReceive() filters
 * messages by device, handles heartbeats and counts bulk replies. midiReceive() passes a message
 * down a chain of rcv steps, where the first to return true ends the chain, and what remains goes
 * to the core. Steps may ask for a bulk; one request runs at a time and the others stay pending
 * until bulkEnded() starts them. The memory API's mutex guards reply counts and request flags,
 * while the mode-change state and the ignore list have mutexes of their own.
 */
#include "devicelink/MidiReceive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "devicelink/AutoSyncManager.h"
#include "devicelink/IdentityRequest.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

using R7QEditorMidi::Address;
using R7QEditorMidi::CAcknowledge;
using R7QEditorMidi::CBulkDump;
using R7QEditorMidi::CParameterChange;
using R7QEditorMidi::CParameterRequest;
using R7QEditorMidi::kActiveSenseAdrs;
using R7QEditorMidi::kAssignableSwitchAdrs;
using R7QEditorMidi::kCompareModeAdrs;
using R7QEditorMidi::kCurrentMultiStoreAdrs;
using R7QEditorMidi::kEditBufferFooterAdrs;
using R7QEditorMidi::kEfBypassSwitchAdrs;
using R7QEditorMidi::kHeartBeatAdrs;
using R7QEditorMidi::kInsertionEffectAAdrs;
using R7QEditorMidi::kInsertionEffectBAdrs;
using R7QEditorMidi::kMasterEffectAdrs;
using R7QEditorMidi::kMixChangeAdrs;
using R7QEditorMidi::kMixVoiceChangeAdrs;
using R7QEditorMidi::kModeChangeAdrs;
using R7QEditorMidi::kModeWithoutChangeAdrs;
using R7QEditorMidi::kMultiModeVoiceNumberAdrs;
using R7QEditorMidi::kMultiNumberAdrs;
using R7QEditorMidi::kMultiStoreAdrs;
using R7QEditorMidi::kMuteAdrs;
using R7QEditorMidi::kOfflineAdrs;
using R7QEditorMidi::kQuickSetupAdrs;
using R7QEditorMidi::kSoloAdrs;
using R7QEditorMidi::kStoreToFlashAdrs;
using R7QEditorMidi::kTempoInternalExternalAdrs;
using R7QEditorMidi::kUserArpNameAdrs;
using R7QEditorMidi::kUserMultiNameAdrs;
using R7QEditorMidi::kVoiceChangeAdrs;
using R7QEditorMidi::kVoiceModeVoiceBankLSBAdrs;
using R7QEditorMidi::kVoiceModeVoiceBankMSBAdrs;
using R7QEditorMidi::kVoiceModeVoiceNumberAdrs;
using R7QEditorMidi::kVoiceStoreAdrs;

namespace midi_receive
{

constexpr unsigned int kAllGroups = 0xFFFFFFFFu;
// Mode values of the instrument.
constexpr int kVoiceMode = 0;
// rcvModeChange() follows the instrument into these two modes; any other value takes the editor
// offline.
constexpr int kMultiMode = 5;
// The sync dialog's first argument when the instrument is first heard.
constexpr int kPrefDevice = 0;
constexpr int kPrefSyncDialogFirst = EditorAddresses::kPrefAutoSyncStart;
// The length of the head of a meter message handed to the meters.
constexpr int kMeterBytes = 11;
// The fixed sizes of the names bulks: names from byte 10, 20 characters for a multi, 28 for an arpeggio.
constexpr int kNamesOffset = 10;
constexpr int kUserMultiNameLength = 20;
constexpr int kUserArpNameLength = 28;
// The minimum leaves room for (2571 - 10) / 20 = 128 whole multi names. An arpeggio block needs 10
// + 16 * 28 = 458 bytes up to the end of its last name, one below its minimum.
constexpr int kUserMultiNameBulkMin = 2571;
constexpr int kUserArpNameBulkMin = 459;
constexpr int kNamesPerArpBlock = 16;
// The content types of the names.
constexpr int kContentMulti = 1;
constexpr int kContentUserArpeggio = 6;

// A parameter change to the address (kind 1n, model id 7F 0D or 7F 0E).
bool isParameterChangeTo(const Address& address, int length, const unsigned char* bytes)
{
    // The pattern gets no device number, as both workers have compared that in isValidSysEx()
    // before their steps come here.
    CParameterChange pattern;
    pattern.initialize();
    pattern.setAddress(address);
    return pattern.compareAddress(length, bytes);
}

// The first data byte of a parameter change; only a message that holds it and its closing F7 has one.
bool valueAt8(int length, const unsigned char* bytes, int& value)
{
    // On false the value is left untouched, so callers must check the result before using it.
    if (length < 10)
        return false;
    value = bytes[8];
    return true;
}

// The eight addresses that a running bulk passes to the core.
const Address kExtraParameterAdrsList[] = {kSoloAdrs,
                                           kMuteAdrs,
                                           kEfBypassSwitchAdrs,
                                           kMultiNumberAdrs,
                                           kAssignableSwitchAdrs,
                                           kVoiceModeVoiceBankMSBAdrs,
                                           kVoiceModeVoiceBankLSBAdrs,
                                           kVoiceModeVoiceNumberAdrs};

// Holds the memory API's recursive mutex for a scope.
class ApiLock
{
public:
    // The pointer is used unchecked. As the mutex is recursive, a method that holds it may call
    // another that takes it again.
    explicit ApiLock(const R7QIMemAPI* api) : m_api(api) { (void)m_api->MAPI_lock(true); }
    ~ApiLock() { (void)m_api->MAPI_lock(false); }
    // A copy would give the mutex back twice.
    ApiLock(const ApiLock&) = delete;
    ApiLock& operator=(const ApiLock&) = delete;

private:
    const R7QIMemAPI* m_api;
};

} // namespace midi_receive

using midi_receive::isParameterChangeTo;
using midi_receive::kAllGroups;
using midi_receive::kContentMulti;
using midi_receive::kContentUserArpeggio;
using midi_receive::kExtraParameterAdrsList;
using midi_receive::kMeterBytes;
using midi_receive::kMultiMode;
using midi_receive::kNamesOffset;
using midi_receive::kNamesPerArpBlock;
using midi_receive::kPrefDevice;
using midi_receive::kPrefSyncDialogFirst;
using midi_receive::kUserArpNameBulkMin;
using midi_receive::kUserArpNameLength;
using midi_receive::kUserMultiNameBulkMin;
using midi_receive::kUserMultiNameLength;
using midi_receive::kVoiceMode;
using midi_receive::valueAt8;

// The API must not be null. The editor may be, and each use of it below is preceded by a check.
CMidiReceive::CMidiReceive(R7QIMemAPI* api, R7QQObject* editor) : m_api(api), m_editor(editor)
{
    // The notifier reports changes of the online state, so that onlineStateChange() can clear the
    // mode-change state when the instrument goes away.
    m_onlineNotifier = CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                               SLOT(onlineStateChange(int)), nullptr, nullptr);
    // The notifier delivers on the GUI thread, where this object must live for its slots.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

CMidiReceive::~CMidiReceive() = default;

// --- small helpers ---

int CMidiReceive::deviceNumber(bool* valid) const
{
    IPrefsQuery* prefs = m_api->MAPI_prefs();
    // Lets the caller tell missing preferences from a device number that really is 0.
    if (valid)
        *valid = prefs != nullptr;
    return prefs ? prefs->getProperty(kPrefDevice).toInt() : 0;
}

int CMidiReceive::getState(short element, short param) const
{
    return m_api->MAPI_getIndParam(element, param, 0, false, nullptr);
}

void CMidiReceive::setState(short element, short param, int value) const
{
    (void)m_api->MAPI_setIndParam(element, param, 0, value, kAllGroups, IMemAPI::ePostUpdate);
}

bool CMidiReceive::isOnline() const
{
    // State 1, which rcvHeartBeat() sets when the instrument is first heard, does not count as
    // online yet.
    return getState(kEditorState, kOnline) == 2;
}

bool CMidiReceive::bulkRuns() const
{
    // Without an editor no bulk is taken to be running.
    return m_editor != nullptr && m_editor->isBulkTransmitting();
}

bool CMidiReceive::isValidSysEx(int length, const unsigned char* bytes) const
{
    // Four bytes are the least that hold the two opening bytes, the device byte and a separate
    // closing F7.
    if (bytes == nullptr || length < 4 || bytes[0] != 0xF0 || bytes[1] != 0x43 || bytes[length - 1] != 0xF7)
        return false;
    bool prefs = false;
    const int device = deviceNumber(&prefs);
    // Only the low half of byte 2 is the device: 0x13 fits device 3, whatever kind the upper half
    // names. Without preferences no message is valid.
    return prefs && (bytes[2] & 0x0F) == (device & 0x0F);
}

// --- the pre-worker ---

bool CMidiReceive::preMidiReceive(int length, const unsigned char* bytes, bool channelMessage)
{
    // Channel messages carry no device byte to check here.
    if (channelMessage)
        return true;
    if (!isValidSysEx(length, bytes))
        return false;
    // Heartbeats end here, so they can never be counted as replies to a bulk request.
    if (rcvHeartBeat(length, bytes))
        return true;
    // These four kinds of dump count on arrival. The two names bulks are counted in rcvBulkDump(),
    // after their names have been handed on.
    const bool counted = CBulkDump::isFileDump(length, bytes) || CBulkDump::isFooter(length, bytes) ||
                         CBulkDump::isSystemBulkDump(length, bytes) ||
                         CBulkDump::isFavoriteFlagDump(length, bytes);
    // The footer of an edit buffer is left out of the count. Bytes 7 and 8 are read only after one
    // of the tests above has recognised the message.
    if (counted && !(bytes[7] == kEditBufferFooterAdrs.high && bytes[8] == kEditBufferFooterAdrs.mid))
        return countReceivedReply();
    return true;
}

bool CMidiReceive::countReceivedReply()
{
    midi_receive::ApiLock lock(m_api);
    // Count and comparison share one lock, so setExpectedReplyNum() cannot slip between them.
    ++m_receivedReplyNum;
    // Tests for equality, so the next bulk is asked for once. With 3 replies expected, the first
    // two just count, the third asks, and a fourth would ask nothing.
    if (m_receivedReplyNum == m_expectedReplyNum)
        return m_api->MAPI_requestNextBulk() >= 0;
    return true;
}

bool CMidiReceive::rcvHeartBeat(int length, const unsigned char* bytes)
{
    // Runs before the address is looked at: any valid message shows that the instrument is alive,
    // not just a heartbeat.
    if (m_editor)
        m_editor->startHeartBeatTimer();
    if (!isParameterChangeTo(kHeartBeatAdrs, length, bytes) &&
        !isParameterChangeTo(kActiveSenseAdrs, length, bytes))
        return false;
    CIdentityRequest* identity = m_api->MAPI_getIdentityRequest();
    if (identity == nullptr)
        return true;
    // Only the first heartbeat after offline passes here, because the state moves to 1 at once.
    if (getState(kEditorState, kOnline) == 0)
    {
        setState(kEditorState, kOnline, 1);
        IPrefsQuery* prefs = m_api->MAPI_prefs();
        if (prefs != nullptr && !identity->isActiveSenseWatch())
        {
            bool askMode = false;
            {
                std::lock_guard lock(m_modeMutex);
                // The mode is asked for only if no mode change has been seen and none is awaiting
                // its answer, since either of those already brings the mode.
                askMode = !m_modeChangeSeen && m_modeChangeCount == 0;
                // Marked before it leaves: the main worker may take the answer before the write returns.
                m_onlineModeAsked = askMode;
            }
            if (askMode)
            {
                CParameterRequest request;
                request.initialize();
                request.setAddress(kModeChangeAdrs);
                request.setDeviceNumber(prefs->getProperty(kPrefDevice).toInt());
                // If the write fails, no answer will come. The mark is taken back, or the next
                // unrelated mode change would be taken for that answer.
                if (m_api->MAPI_writeMIDI(request.getMessage(), request.size()) != 0)
                {
                    std::lock_guard lock(m_modeMutex);
                    m_onlineModeAsked = false;
                }
            }
            (void)m_api->MAPI_openSyncDialog(prefs->getProperty(kPrefSyncDialogFirst).toInt() != 0, false,
                                             false);
        }
    }
    // Reached by each heartbeat, not just the one that brought the instrument online.
    if (identity->isActiveSenseWatch())
        identity->recieveActiveSense();
    return true;
}

// --- the main worker ---

bool CMidiReceive::midiReceive(int length, const unsigned char* bytes, bool channelMessage)
{
    if (bytes == nullptr || length <= 0)
        return false;
    if (channelMessage)
    {
        // Messages too short for a note, or with no editor to tell, are dropped and reported as
        // handled.
        if (length < 3 || m_editor == nullptr)
            return true;
        const int status = bytes[0] & 0xF0;
        const int channel = bytes[0] & 0x0F;
        // A note-on with velocity 0 is a note-off by MIDI convention and is reported as one.
        // Status 0x93 splits into 0x90 and channel 3. Other channel messages are ignored.
        if (status == 0x80)
            m_editor->emitNoteOff(channel, bytes[1], bytes[2]);
        else if (status == 0x90 && bytes[2] > 0)
            m_editor->emitNoteOn(channel, bytes[1], bytes[2]);
        else if (status == 0x90)
            m_editor->emitNoteOff(channel, bytes[1], 0);
        return true;
    }
    // A message that the identity request recognises goes no further, so neither the chain nor
    // parameterChangeReceive sees it.
    if (CIdentityRequest* identity = m_api->MAPI_getIdentityRequest();
        identity != nullptr && identity->isIdentityRequest(length, bytes))
        return true;
    // The chain runs before the signal, so listeners find the state already updated. The signal
    // does not depend on the result: a parameter change that the ignore list stopped is still
    // announced.
    const bool taken = sysExReceive(length, bytes);
    CParameterChange kind;
    kind.initialize();
    int value = 0;
    if (kind.compareMessageKind(length, bytes) && valueAt8(length, bytes, value))
        emit parameterChangeReceive(kind.getAddress(length, bytes), value);
    return taken;
}

bool CMidiReceive::sysExReceive(int length, const unsigned char* bytes)
{
    // A malformed message or one for another device counts as handled, since nothing has gone
    // wrong.
    if (!isValidSysEx(length, bytes))
        return true;
    if (rcvIgnoreParameterChange(length, bytes))
        return true;
    // Acknowledgements answer bulks sent to the instrument and share the counters with the replies
    // to requests. The last one expected sends the next bulk, where countReceivedReply() would ask
    // for one.
    if (CAcknowledge::isAcknowledge(length, bytes))
    {
        midi_receive::ApiLock lock(m_api);
        ++m_receivedReplyNum;
        if (m_receivedReplyNum == m_expectedReplyNum)
            (void)m_api->MAPI_sendNextBulk();
        return true;
    }
    // These steps come before the online check because transfers and mode answers also arrive
    // while the state is not yet online. The order matters: a step sees only what the ones before
    // it returned false for.
    if (rcvBulkDump(length, bytes) || rcvModeChange(length, bytes) || rcvMultiNumber(length, bytes) ||
        rcvExtraParameterChange(length, bytes) || rcvQuickSetupParameterChange(length, bytes) ||
        rcvSystemParameterChange(length, bytes) || rcvCompare(length, bytes) ||
        rcvTempoInternalExternal(length, bytes))
        return true;
    // Offline, everything left over is dropped, so later steps need no online check of their own.
    if (!isOnline())
        return true;
    // Two of these steps, rcvCurrentMultiStore() and rcvMultiStore(), do their work and still
    // return false, so their message also reaches the core below.
    if (rcvFavoritesFlagParameterChange(length, bytes) || rcvPVXMeter(length, bytes) ||
        rcvCurrentMixChanged(length, bytes) || rcvMixVoiceChanged(length, bytes) ||
        rcvVoiceChanged(length, bytes) || rcvVoiceStore(length, bytes) || rcvOffline(length, bytes) ||
        rcvCurrentMultiStore(length, bytes) || rcvMultiStore(length, bytes) || rcvVoiceChange(length, bytes))
        return true;
    return m_api->MAPI_receiveMIDI(length, bytes) == 0;
}

// --- the steps of the chain ---

bool CMidiReceive::rcvIgnoreParameterChange(int length, const unsigned char* bytes) const
{
    std::lock_guard lock(m_listMutex);
    for (const Address& address : m_ignoreList)
        if (isParameterChangeTo(address, length, bytes))
            return true;
    return false;
}

bool CMidiReceive::rcvBulkDump(int length, const unsigned char* bytes)
{
    if (!CBulkDump::isBulkDump(length, bytes))
        return false;
    // A damaged dump is reported and goes no further, so none of its content reaches the core or
    // the name lists.
    if (!CBulkDump::testCheckSum(length, bytes))
    {
        if (m_editor)
            m_editor->emitBulkError(Bulk::kErrorBulkDump);
        return true;
    }
    // The low byte is set to 0 for the comparison, as in the arpeggio bulk it carries the block
    // number.
    const Address block(bytes[7], bytes[8], 0);
    if (block == kUserMultiNameAdrs)
    {
        // Checked before any name is read, since the loop relies on the fixed layout. A short bulk
        // is not counted as a reply.
        if (length < kUserMultiNameBulkMin)
        {
            if (m_editor)
                m_editor->emitBulkError(Bulk::kErrorSync);
            return true;
        }
        for (int index = 0; index < kUserMultiCount; ++index)
        {
            // The names are fixed-width fields without a terminator, so the length is given
            // explicitly. Multi 2, for example, starts at byte 10 + 2 * 20 = 50.
            const std::string name(reinterpret_cast<const char*>(bytes) + kNamesOffset +
                                       index * kUserMultiNameLength,
                                   kUserMultiNameLength);
            (void)setUserMultiContentName(index, name.c_str());
        }
        (void)countReceivedReply();
        return true;
    }
    if (block == kUserArpNameAdrs)
    {
        if (length < kUserArpNameBulkMin)
        {
            if (m_editor)
                m_editor->emitBulkError(Bulk::kErrorSync);
            return true;
        }
        for (int i = 0; i < kNamesPerArpBlock; ++i)
        {
            // The instrument's block number decides the index: one outside the user arpeggios names nothing.
            const int index = bytes[9] * kNamesPerArpBlock + i;
            if (index >= kUserArpeggioCount)
                break;
            // In block 3, the name with i = 5 is arpeggio 3 * 16 + 5 = 53 and starts at byte 10 +
            // 5 * 28 = 150.
            const std::string name(reinterpret_cast<const char*>(bytes) + kNamesOffset +
                                       i * kUserArpNameLength,
                                   kUserArpNameLength);
            (void)setUserArpContentName(index, name.c_str());
        }
        (void)countReceivedReply();
        return true;
    }
    int result = 0;
    // Updates are switched off for this dump and back on only if they were on before. During a
    // transfer begun by requestBulk() they are already off and must stay so until its end.
    if (m_api->MAPI_isUpdatesEnabled())
    {
        (void)m_api->MAPI_setUpdatesEnabled(false);
        result = m_api->MAPI_receiveBulk(length, bytes);
        (void)m_api->MAPI_setUpdatesEnabled(true);
    }
    else
    {
        result = m_api->MAPI_receiveBulk(length, bytes);
    }
    const bool accepted = result == 0;
    if (accepted && CBulkDump::isFavoriteFlagDump(length, bytes))
    {
        setState(kEditFlag, kEditFlagAll, 1);
        m_api->noteSavedStateChange();
    }
    // Done whether or not the core accepted the footer; byte 9 is passed on as it came.
    if (bytes[7] == kEditBufferFooterAdrs.high && bytes[8] == kEditBufferFooterAdrs.mid)
        (void)m_api->MAPI_initialVoiceParam(bytes[9]);
    // After a file dump the core is given a second message, built here, as if the instrument had
    // sent it. The checksum is computed last, once the address and the device number are in.
    if (CBulkDump::isFileDump(length, bytes))
    {
        bool prefs = false;
        const int device = deviceNumber(&prefs);
        if (!prefs)
            return false;
        CBulkDump store;
        store.initialize();
        store.setAddress(kStoreToFlashAdrs);
        store.setDeviceNumber(device);
        store.updateCheckSum();
        (void)m_api->MAPI_receiveBulk(store.size(), store.getMessage());
    }
    // A dump the core refused is not consumed; the rest of the chain still gets to see it.
    return accepted;
}

bool CMidiReceive::rcvModeChange(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kModeChangeAdrs, length, bytes) &&
        !isParameterChangeTo(kModeWithoutChangeAdrs, length, bytes))
        return false;
    // Counted before the value is checked, so that a message without a value still answers a
    // waiting mode change.
    modechangeCountDec();
    bool answersOnlineAsk = false;
    {
        std::lock_guard lock(m_modeMutex);
        // Reading and clearing in one step lets just the first mode change after the question pass
        // as its answer.
        answersOnlineAsk = std::exchange(m_onlineModeAsked, false);
    }
    int mode = 0;
    if (!valueAt8(length, bytes, mode))
        return true;
    // The instrument's own mode is recorded in any case, even where the editor does not follow it.
    setState(kEditorState, kModeOnHardwareSide, mode);
    const bool bulk = bulkRuns();
    // The answer to the mode asked when the instrument came online changes no mode while a transfer runs: the
    // heartbeat that asked has opened the sync dialog or started the automatic sync, which settles the mode
    // of both sides (it sends the editor's or asks for the instrument's again, and the instrument answers in
    // order). A transfer may start at any moment before the answer comes (a host's state load starts one),
    // and the answer, older than the transfer's own, would turn the editor to the mode the instrument had
    // before it: the document loaded would not be the one shown and saved.
    if (answersOnlineAsk && bulk)
        return true;
    // Offline with no transfer running, the recorded mode is all that is needed.
    if (!isOnline() && !bulk)
        return true;
    // The editor has no counterpart for other modes, so it goes offline and gives up a running
    // compare.
    if (mode != kVoiceMode && mode != kMultiMode)
    {
        (void)m_api->MAPI_changeOffline();
        (void)m_api->MAPI_cancelCompare();
    }
    else if (mode != getState(kEditorState, kMode))
    {
        // The editor follows the instrument. Outside a transfer its contents no longer match, so
        // it goes offline and the sync dialog opens; during a transfer nothing is interrupted. An
        // equal mode changes nothing.
        setState(kEditorState, kMode, mode);
        if (!bulk)
        {
            (void)m_api->MAPI_changeOffline();
            if (m_api->MAPI_prefs() != nullptr)
                (void)m_api->MAPI_openSyncDialog(false, false, false);
        }
    }
    return true;
}

bool CMidiReceive::rcvMultiNumber(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kMultiNumberAdrs, length, bytes))
        return false;
    int value = 0;
    // The report is consumed even when it is not applied.
    if ((isOnline() || bulkRuns()) && valueAt8(length, bytes, value))
        setState(kEditorState, kMultiNumber, value);
    return true;
}

bool CMidiReceive::rcvExtraParameterChange(int length, const unsigned char* bytes)
{
    // During a transfer the editor may not be online yet, and the check further down would drop
    // these messages. They are therefore handed to the core here, and its answer does not matter.
    if (!bulkRuns())
        return false;
    for (const Address& address : kExtraParameterAdrsList)
    {
        if (isParameterChangeTo(address, length, bytes))
        {
            (void)m_api->MAPI_receiveMIDI(length, bytes);
            return true;
        }
    }
    return false;
}

bool CMidiReceive::rcvQuickSetupParameterChange(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kQuickSetupAdrs, length, bytes) || (!isOnline() && !bulkRuns()))
        return false;
    int value = 0;
    // Stored one higher than received: the instrument's 0 becomes 1.
    if (valueAt8(length, bytes, value))
        setState(kEditorState, kSelectQuickSetup, value + 1);
    return true;
}

bool CMidiReceive::rcvSystemParameterChange(int length, const unsigned char* bytes)
{
    // Byte 5 is the high byte of the address. Outside a transfer such messages go on down the
    // chain and reach the core only when online.
    if (length < 8 || bytes[5] != 0x00 || !bulkRuns())
        return false;
    (void)m_api->MAPI_receiveMIDI(length, bytes);
    return true;
}

bool CMidiReceive::rcvCompare(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kCompareModeAdrs, length, bytes))
        return false;
    int value = 0;
    if (!valueAt8(length, bytes, value))
        return true;
    // Tested before the online state, so a compare switched on during an automatic sync breaks the
    // sync off even while offline. The message is then used up.
    if (value == 1 && syncErrorForcibly())
        return true;
    if (!isOnline())
        return false;
    // Any value other than 1 counts as leaving compare.
    m_api->emitSelfCompare(value == 1);
    return true;
}

bool CMidiReceive::rcvTempoInternalExternal(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kTempoInternalExternalAdrs, length, bytes))
        return false;
    int value = 0;
    // Stored without regard to the online state, unlike the multi number and the quick setup.
    if (valueAt8(length, bytes, value))
        setState(kEditorState, kTempoInternalExternal, value);
    return true;
}

bool CMidiReceive::rcvFavoritesFlagParameterChange(int length, const unsigned char* bytes)
{
    if (length < 8 || bytes[5] != 0x71)
        return false;
    // The edit flag and the saved state are touched only after the core has accepted the change; a
    // refused one goes on down the chain.
    if (m_api->MAPI_receiveMIDI(length, bytes) != 0)
        return false;
    setState(kEditFlag, kEditFlagAll, 1);
    // The favourites are saved with the document, though no value of the model holds them.
    m_api->noteSavedStateChange();
    return true;
}

bool CMidiReceive::rcvPVXMeter(int length, const unsigned char* bytes)
{
    if (length < 6 || (bytes[2] & 0xF0) != 0x10)
        return false;
    // Only the high address byte is compared. The full address and the length are left to each
    // meter's receiveMIDI(), which ignores readings that are not its own or are too short.
    if (bytes[5] != kMasterEffectAdrs.high && bytes[5] != kInsertionEffectAAdrs.high &&
        bytes[5] != kInsertionEffectBAdrs.high)
        return false;
    if (m_editor == nullptr)
        return true;
    // Each reading travels as its own copy of at most 11 bytes and is emitted on the editor's thread, where
    // the meters read it during the emission.
    QByteArray reading(reinterpret_cast<const char*>(bytes), length < kMeterBytes ? length : kMeterBytes);
    R7QQObject* editor = m_editor;
    // The byte array is captured by value, because the caller's buffer may be gone when the call
    // runs. The lambda is mutable since the signal takes a non-const pointer.
    auto emitReading = [editor, reading]() mutable
    {
        emit editor->meterLevelReceived(static_cast<int>(reading.size()),
                                        reinterpret_cast<unsigned char*>(reading.data()));
    };
    CAppServer::runOrPostCall(editor, std::move(emitReading));
    return true;
}

bool CMidiReceive::syncEndAllowsRequest() const
{
    QTime end;
    QTime now;
    {
        std::lock_guard lock(m_listMutex);
        end = m_syncEndTime;
        now = m_clock ? m_clock() : QTime::currentTime();
    }
    // A null end time counts as midnight; an end time later in the day than now lets the request through.
    const QTime from = end.isValid() ? end : QTime(0, 0);
    // A negative difference becomes a huge unsigned number and passes. With the sync ended at
    // 10:00:00, a request is refused at 10:00:02 and allowed at 10:00:03; with an end at 23:59:59
    // it is allowed at 00:00:01.
    return static_cast<unsigned int>(from.secsTo(now)) >= 3u;
}

bool CMidiReceive::rcvCurrentMixChanged(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kMixChangeAdrs, length, bytes))
        return false;
    // Shortly after a sync the report is consumed without a request.
    if (syncEndAllowsRequest())
        (void)requestMultiBulk();
    return true;
}

bool CMidiReceive::rcvMixVoiceChanged(int length, const unsigned char* bytes)
{
    // Unlike a mix change, this asks for the bulk at once, without looking at when the last sync
    // ended.
    if (!isParameterChangeTo(kMixVoiceChangeAdrs, length, bytes))
        return false;
    (void)requestMultiBulk();
    return true;
}

bool CMidiReceive::rcvVoiceChanged(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kVoiceChangeAdrs, length, bytes))
        return false;
    if (syncEndAllowsRequest())
        (void)requestVoiceBulk();
    return true;
}

bool CMidiReceive::rcvVoiceStore(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kVoiceStoreAdrs, length, bytes))
        return false;
    // The report carries the part, bank and number in bytes 8 to 10.
    if (length < 12)
        return true;
    // The core sees the report first, and a refusal passes it down the chain. The voice change
    // that follows runs with MIDI sending stopped, so it does not go back to the instrument that
    // reported it.
    if (m_api->MAPI_receiveMIDI(length, bytes) != 0)
        return false;
    (void)m_api->MAPI_setStopSendMidi(true);
    (void)m_api->MAPI_voiceChange(bytes[8], 63, bytes[9], bytes[10], true, false);
    (void)m_api->MAPI_setStopSendMidi(false);
    return true;
}

bool CMidiReceive::rcvOffline(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kOfflineAdrs, length, bytes))
        return false;
    (void)m_api->MAPI_changeOffline();
    return true;
}

bool CMidiReceive::rcvCurrentMultiStore(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kCurrentMultiStoreAdrs, length, bytes))
        return false;
    // The instrument has stored the current multi, so the editor's copy no longer counts as
    // edited.
    setState(kEditFlag, kEditFlagMulti, 0);
    (void)m_api->MAPI_initialMultiParam();
    // False lets the message travel on, so the core receives the store report as well.
    return false;
}

bool CMidiReceive::rcvMultiStore(int length, const unsigned char* bytes)
{
    if (!isParameterChangeTo(kMultiStoreAdrs, length, bytes))
        return false;
    // A store may have brought a new name, so the names bulk is asked for again, while the edit
    // state is cleared as for the current multi.
    m_api->receiveMultiStore();
    (void)requestUserMultiNameBulk();
    setState(kEditFlag, kEditFlagMulti, 0);
    (void)m_api->MAPI_initialMultiParam();
    return false;
}

bool CMidiReceive::rcvVoiceChange(int length, const unsigned char* bytes)
{
    if (length < 9)
        return false;
    const unsigned char part = bytes[6];
    // The part is copied from the message into the address, so one comparison covers all parts.
    const bool multiPart = isParameterChangeTo(
        Address(kMultiModeVoiceNumberAdrs.high, part, kMultiModeVoiceNumberAdrs.low), length, bytes);
    if (!multiPart && !isParameterChangeTo(kVoiceModeVoiceNumberAdrs, length, bytes))
        return false;
    // The message is swallowed only when the API says that this part is not to carry out voice
    // changes; otherwise it goes on to the core.
    return !m_api->isExecuteVoiceChange(part);
}

// --- bulk requests ---

bool& CMidiReceive::pendingFlag(BulkKind kind)
{
    // Returns a reference so that the caller can both test and set the flag. The API lock must be
    // held for as long as it is used.
    switch (kind)
    {
    case BulkKind::Multi:
        return m_multiBulkPending;
    case BulkKind::Voice:
        return m_voiceBulkPending;
    case BulkKind::UserMultiName:
        break;
    }
    return m_userMultiNameBulkPending;
}

bool CMidiReceive::requestBulk(BulkKind kind, bool stillPending)
{
    {
        midi_receive::ApiLock lock(m_api);
        // One request at a time. A second one is only marked, which counts as success, and
        // bulkEnded() starts it later.
        if (m_requestRunning)
        {
            pendingFlag(kind) = true;
            return true;
        }
        // bulkEnded() works from copies of the flags. If another request has served this kind in
        // the meantime, there is nothing left to do.
        if (stillPending && !pendingFlag(kind))
            return true;
    }
    // The token is taken outside the memory API's lock: taking it begins an operation, whose state the GUI
    // thread then takes under that lock. While this request holds it, no other can run.
    if (!m_api->MAPI_trySetSyncReadyFlag())
    {
        midi_receive::ApiLock lock(m_api);
        pendingFlag(kind) = true;
        return true;
    }
    midi_receive::ApiLock lock(m_api);
    m_requestRunning = true;
    // Cleared before the bulk is asked for, so a change reported during the transfer marks the
    // kind again and leads to a second run.
    pendingFlag(kind) = false;
    if (m_editor)
    {
        // Raised on the GUI thread through the application server's queue, the way the bulk's end comes:
        // a plain queued signal could reach the main window after the end, whose wait overlay would then
        // take the free token and keep it, and the link, for good.
        R7QQObject* editor = m_editor;
        CAppServer::runOrPostCall(editor, [editor] { emit editor->waitBulk(true); });
        // Connected for the length of this request only; the end of the bulk or a failure below
        // disconnects it. The unique connection keeps bulkEnded() from running twice for one end.
        connect(m_editor, SIGNAL(bulkEnd(bool)), this, SLOT(bulkEnded()), Qt::UniqueConnection);
    }
    (void)m_api->MAPI_setUpdatesEnabled(false);
    const Bulk::BulkType type = kind == BulkKind::Multi   ? Bulk::kMultiBulk
                                : kind == BulkKind::Voice ? Bulk::kCurrentVoiceBulk
                                                          : Bulk::kUserMultiNameBulk;
    if (m_api->MAPI_prepareBulk(type) < 0)
    {
        // Nothing was asked of the instrument, so no bulk end will come: undo the step at once.
        m_requestRunning = false;
        if (m_editor)
        {
            disconnect(m_editor, SIGNAL(bulkEnd(bool)), this, SLOT(bulkEnded()));
            R7QQObject* editor = m_editor;
            // Posted the same way as waitBulk(true) above, so the pair takes one route to the
            // editor's thread.
            CAppServer::runOrPostCall(editor, [editor] { emit editor->waitBulk(false); });
        }
        (void)m_api->MAPI_setUpdatesEnabled(true);
        (void)m_api->MAPI_resetSyncReadyFlag();
        return false;
    }
    return m_api->MAPI_requestNextBulk() >= 0;
}

bool CMidiReceive::requestMultiBulk()
{
    return requestBulk(BulkKind::Multi);
}

bool CMidiReceive::requestVoiceBulk()
{
    return requestBulk(BulkKind::Voice);
}

bool CMidiReceive::requestUserMultiNameBulk()
{
    return requestBulk(BulkKind::UserMultiName);
}

void CMidiReceive::bulkEnded()
{
    bool multi = false;
    bool voice = false;
    bool names = false;
    {
        midi_receive::ApiLock lock(m_api);
        // Updates are switched back on only if a request of this object had switched them off,
        // whereas the token is given back in either case.
        if (m_requestRunning)
        {
            m_requestRunning = false;
            if (m_editor)
                disconnect(m_editor, SIGNAL(bulkEnd(bool)), this, SLOT(bulkEnded()));
            (void)m_api->MAPI_setUpdatesEnabled(true);
        }
        (void)m_api->MAPI_resetSyncReadyFlag();
        // The flags are only copied here; requestBulk() clears each one when its bulk starts. With
        // two kinds pending, the first to get the token runs, and the other stays marked for the
        // next end.
        multi = m_multiBulkPending;
        voice = m_voiceBulkPending;
        names = m_userMultiNameBulkPending;
    }
    // The pending requests take the token outside the lock, as any request does.
    if (multi)
        (void)requestBulk(BulkKind::Multi, true);
    if (voice)
        (void)requestBulk(BulkKind::Voice, true);
    if (names)
        (void)requestBulk(BulkKind::UserMultiName, true);
}

void CMidiReceive::setExpectedReplyNum(int count)
{
    midi_receive::ApiLock lock(m_api);
    // The received count restarts together with the new target, so replies to an earlier step
    // cannot complete the next one. Call this before the replies can arrive.
    m_expectedReplyNum = count;
    m_receivedReplyNum = 0;
}

int CMidiReceive::expectedReplyNum() const
{
    midi_receive::ApiLock lock(m_api);
    return m_expectedReplyNum;
}

int CMidiReceive::receivedReplyNum() const
{
    midi_receive::ApiLock lock(m_api);
    return m_receivedReplyNum;
}

bool CMidiReceive::isRequestRunning() const
{
    midi_receive::ApiLock lock(m_api);
    return m_requestRunning;
}

bool CMidiReceive::isMultiBulkPending() const
{
    midi_receive::ApiLock lock(m_api);
    return m_multiBulkPending;
}

bool CMidiReceive::isVoiceBulkPending() const
{
    midi_receive::ApiLock lock(m_api);
    return m_voiceBulkPending;
}

bool CMidiReceive::isUserMultiNameBulkPending() const
{
    midi_receive::ApiLock lock(m_api);
    return m_userMultiNameBulkPending;
}

// --- the ignore list, the sync end, the mode-change counter ---

void CMidiReceive::setIgnoreParameterChangeAddress(const Address& address, bool on)
{
    std::lock_guard lock(m_listMutex);
    if (on)
    {
        // Each address is held once, so ignoring it twice and releasing it once makes it heard
        // again.
        if (!m_ignoreList.contains(address))
            m_ignoreList.append(address);
    }
    else
    {
        m_ignoreList.removeAll(address);
    }
}

QList<Address> CMidiReceive::ignoreList() const
{
    std::lock_guard lock(m_listMutex);
    // A copy, so the caller can go through it without the lock.
    return m_ignoreList;
}

void CMidiReceive::setSyncEndTime(const QTime& time)
{
    std::lock_guard lock(m_listMutex);
    // syncEndAllowsRequest() measures its three seconds from this time.
    m_syncEndTime = time;
}

void CMidiReceive::setClock(std::function<QTime()> clock)
{
    std::lock_guard lock(m_listMutex);
    // An empty function brings back the system time. The clock is called with m_listMutex held, so
    // it should not come back to this object.
    m_clock = std::move(clock);
}

void CMidiReceive::modechangeCountInc()
{
    std::lock_guard lock(m_modeMutex);
    ++m_modeChangeCount;
    // The time of the latest mode change, from which waitModeChangesAnswered() measures its limit.
    m_modeChangeSentAt = m_modeClock ? m_modeClock() : std::chrono::steady_clock::now();
}

void CMidiReceive::modechangeCountDec()
{
    std::lock_guard lock(m_modeMutex);
    m_modeChangeSeen = true;
    // A change made at the instrument itself arrives without being counted first, so the count
    // must not fall below zero.
    if (m_modeChangeCount != 0)
        --m_modeChangeCount;
    m_modeChangesAnswered.notify_all();
}

int CMidiReceive::getModeChangeCount() const
{
    std::lock_guard lock(m_modeMutex);
    return m_modeChangeCount;
}

void CMidiReceive::clearModeChageCount()
{
    std::lock_guard lock(m_modeMutex);
    // Waiting threads wake and take the cleared count as answered, so waitModeChangesAnswered()
    // returns true for them.
    m_modeChangeCount = 0;
    m_modeChangesAnswered.notify_all();
}

bool CMidiReceive::waitModeChangesAnswered(int limitMs)
{
    std::unique_lock lock(m_modeMutex);
    const auto now = m_modeClock ? m_modeClock() : std::chrono::steady_clock::now();
    // The limit runs from the last mode change sent, not from this call: sent 300 ms ago with a
    // limit of 1000, the wait lasts 700 ms at most.
    const auto left = m_modeChangeSentAt + std::chrono::milliseconds(limitMs) - now;
    // A limit that has already passed becomes a wait of zero, which still tests the count. The
    // result is false only if answers are outstanding at the end.
    return m_modeChangesAnswered.wait_for(lock, std::max(left, std::chrono::steady_clock::duration::zero()),
                                          [this] { return m_modeChangeCount == 0; });
}

void CMidiReceive::setModeClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    std::lock_guard lock(m_modeMutex);
    // Affects both the time stamp and the wait, so the two should come from the same clock.
    m_modeClock = std::move(clock);
}

void CMidiReceive::clearModeChangeInit()
{
    std::lock_guard lock(m_modeMutex);
    // With both marks cleared, the next heartbeat from offline can ask for the mode again.
    m_modeChangeSeen = false;
    m_onlineModeAsked = false;
}

bool CMidiReceive::modeChangeSeen() const
{
    std::lock_guard lock(m_modeMutex);
    return m_modeChangeSeen;
}

void CMidiReceive::onlineStateChange(int state)
{
    // Only the change to offline matters here; coming online must keep the marks that
    // rcvHeartBeat() has just set.
    if (state != 0)
        return;
    // Both calls are needed, because rcvHeartBeat() asks for the mode only when the count is zero
    // and no change has been seen.
    clearModeChageCount();
    clearModeChangeInit();
}

// --- where names and forced sync errors go ---

bool CMidiReceive::setUserMultiContentName(int index, const char* name)
{
    // The catalogue is the GUI thread's too (the libraries' lists).
    midi_receive::ApiLock lock(m_api);
    R7QAssistant* assistant = m_api->MAPI_getR7QAssistant();
    ContSrv::Work* work = assistant ? assistant->work() : nullptr;
    // Noted even when there is no catalogue to take the name; the method then returns false.
    m_api->noteInstrumentData();
    return work != nullptr &&
           work->setContentName(static_cast<ContSrv::_ContType>(kContentMulti),
                                static_cast<std::uint32_t>(index), name, true) == ContSrv::ContRes_Success;
}

bool CMidiReceive::setUserArpContentName(int index, const char* name)
{
    midi_receive::ApiLock lock(m_api);
    R7QAssistant* assistant = m_api->MAPI_getR7QAssistant();
    // Works like the multi names above, only with the arpeggio content type. The caller has
    // already limited the index to the user arpeggios.
    ContSrv::Work* work = assistant ? assistant->work() : nullptr;
    m_api->noteInstrumentData();
    return work != nullptr &&
           work->setContentName(static_cast<ContSrv::_ContType>(kContentUserArpeggio),
                                static_cast<std::uint32_t>(index), name, true) == ContSrv::ContRes_Success;
}

bool CMidiReceive::syncErrorForcibly()
{
    CAutoSyncManager* manager = m_api->MAPI_getAutoSyncManager();
    // False tells rcvCompare() that there was no sync to break off, so it goes on with the compare
    // itself.
    if (manager == nullptr || !manager->isStartingOrRunning())
        return false;
    manager->syncErrorForcibly();
    return true;
}
