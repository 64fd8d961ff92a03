// Mode switching with the snapshots of the mode left; the selection of voices, multis and arpeggios on the
// instrument (or in the model alone while offline); the editor's own messages to the instrument (mode,
// compare and audition request, quick setup); the instrument's compare, audition and job states; the widget
// preferences; and the note callbacks.
//
// Every number these messages carry comes from a caller or from the preferences: a device number outside
// 0-15 or a data byte above 127 would change the kind of the message or put a status byte inside it, so such
// values are refused with kFailure and nothing is sent.
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QVariant>

#include <initializer_list>

#include "memapi/ApiLock.h"
#include "memapi/HostInterfaces.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

#include "MemAPISupport.h"
#include "memapi/EditorAddresses.h"

using MemAPI::ApiLock;
using r7q_support::deviceNumber;
using r7q_support::WaitCursor;

namespace R7QMode
{

// Switches the editor between voice and multi mode and carries its selections and requests to the
// instrument. The model is read and written through get and set, and messages are built by send,
// which ends in MAPI_writeMIDI. A mode switch stores the blocks of the mode left and brings back
// those of the mode entered, with sending stopped meanwhile. Selections go to the instrument while
// online and straight into the model while offline. State is guarded by the API mutex, which the
// same thread enters repeatedly here, while signals and note callbacks run outside it.
constexpr int kFailure = IMemAPI::kFailure;
constexpr int kSuccess = IMemAPI::kSuccess;
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
constexpr int kParts = 16;

// Named parameters.
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
constexpr short kArpeggioPartParam16 = 57;
constexpr short kType = 2;
constexpr int kOfflineValue = 1;

// Preference properties.
constexpr int kPrefKnobMode = 517;
constexpr int kPrefSliderMode = 518;
constexpr int kPrefGuideMode = 520;
constexpr int kPrefIncDecMode = 540;
constexpr int kPrefStartUpMode = 567;

// The first voice selected where a part names no bank, and when voice mode starts.
constexpr unsigned int kFirstVoiceMsb = 63;
constexpr unsigned int kFirstVoiceLsb = 0;
constexpr unsigned int kFirstVoiceNumber = 0;
constexpr int kVoiceChangeWaitMs = 5000;

// The largest arpeggio number two seven-bit data bytes carry.
constexpr unsigned int kMaxArpeggioNumber = 0x3FFF;

bool validPart(int part)
{
    return part >= 0 && part < kParts;
}

bool dataByte(unsigned int value)
{
    return value <= 0x7F;
}

// Without preferences every key reads as 0, so the callers need no check of their own.
int preference(const IMemAPI& api, int key)
{
    const IPrefsQuery* prefs = api.MAPI_prefs();
    return prefs ? prefs->getProperty(key).toInt() : 0;
}

// Builds one message of the editor's vocabulary for the device and writes it; answers the write's result.
template <class Message>
int send(const R7QIMemAPI& api, int device, const R7QEditorMidi::Address& address,
         std::initializer_list<unsigned char> data)
{
    // The device number and the address are set before the data goes in. Data bytes are inserted
    // only for classes derived from CParameterChange; for another class the list is ignored. The
    // result may be 1, which MAPI_writeMIDI answers while sending is stopped, so callers that test
    // for an error look for a negative value.
    Message message;
    message.initialize();
    message.setDeviceNumber(device);
    message.setAddress(address);
    if constexpr (std::is_base_of_v<R7QEditorMidi::CParameterChange, Message>)
        for (unsigned char byte : data)
            message.insertData(byte);
    return api.MAPI_writeMIDI(message.getMessage(), message.size());
}

int get(const R7QIMemAPI& api, short element, short param, short channel)
{
    return api.MAPI_getIndParam(element, param, channel, false, nullptr);
}

void set(R7QIMemAPI& api, short element, short param, short channel, int value)
{
    (void)api.MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate);
}

bool online(const R7QIMemAPI& api)
{
    return get(api, kEditorState, kOnline, 0) == kOnlineValue;
}

} // namespace R7QMode

using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;
using EditorAddresses::kEditFlagGlobal;
using EditorAddresses::kEditFlagMulti;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditFlagVst;
using EditorAddresses::kMode;
using EditorAddresses::kProgramNumber;
using EditorAddresses::kVoiceCommon;
using R7QMode::dataByte;
using R7QMode::get;
using R7QMode::kArpeggioPartParam16;
using R7QMode::kFirstVoiceLsb;
using R7QMode::kFirstVoiceMsb;
using R7QMode::kFirstVoiceNumber;
using R7QMode::kMaxArpeggioNumber;
using R7QMode::kOfflineValue;
using R7QMode::kPrefGuideMode;
using R7QMode::kPrefIncDecMode;
using R7QMode::kPrefKnobMode;
using R7QMode::kPrefSliderMode;
using R7QMode::kPrefStartUpMode;
using R7QMode::kType;
using R7QMode::kVoiceChangeWaitMs;
using R7QMode::online;
using R7QMode::preference;
using R7QMode::send;
using R7QMode::set;

// --- the mode switch ------------------------------------------------------------------------------------

bool R7QIMemAPI::changeMode(Mode::Mode mode)
{
    // Both refusals come before the first modeChanging signal, so an editor that hears true also
    // hears false at the end.
    if (mode != Mode::kVoice && mode != Mode::kMulti)
        return false;
    {
        ApiLock lock(apiMutex());
        if (!MAPI_getR7QAssistant())
            return false;
    }
    // The notifications and the cursor stay outside the mutex: their receivers may call back from another
    // thread.
    WaitCursor cursor;
    if (m_editor)
        emit m_editor->modeChanging(true);
    bool result = true;
    {
        // The mutex was released for the signal, so the assistant is fetched again instead of
        // being carried over from the first check.
        ApiLock lock(apiMutex());
        R7QAssistant* product = MAPI_getR7QAssistant();
        m_changingMode = true;
        // From here MAPI_writeMIDI answers 1 without sending, so loading a whole mode into the
        // model does not flood the instrument. The former value is kept, because a caller may have
        // stopped sending already.
        const bool wasStopped = m_stopSendMidi.exchange(true);
        const bool updatesWereOn = MAPI_isUpdatesEnabled();
        (void)MAPI_setUpdatesEnabled(false);

        // A request for the mode already active skips the whole exchange; only the signals and the
        // stop and restart around it take place.
        const bool toVoice = mode == Mode::kVoice;
        if (product && m_voiceMode != toVoice)
        {
            // The snapshot of the mode left.
            if (m_voiceMode)
            {
                (void)MAPI_getMultiParam(m_voiceModeSnapshot.multi);
                (void)MAPI_getArpeggioParam(m_voiceModeSnapshot.arpeggio);
                (void)MAPI_getVoiceParam(m_voiceModeSnapshot.voice, 0);
                // The edit flag is stored beside the blocks because the loads that follow may
                // change it; it is written back when voice mode is entered again.
                m_voiceModeSnapshotFlag = get(*this, kEditFlag, kEditFlagVoice, 0);
                m_voiceModeSaved = true;
            }
            else
            {
                (void)readBlocks(m_multiModeSnapshot);
                // Multi mode has one voice edit flag for each of the 16 parts, where voice mode
                // has only that of part 0.
                for (short part = 0; part < R7QMode::kParts; ++part)
                    m_multiModeSnapshot.voiceFlags[part] = get(*this, kEditFlag, kEditFlagVoice, part);
                m_multiModeSaved = true;
            }
            // These four flags belong to no single mode. They are read before the switch and
            // written back after the loads, so the switch itself leaves them as they were.
            const short kKeptFlags[4] = {kEditFlagAll, kEditFlagGlobal, kEditFlagMulti, kEditFlagVst};
            int keptFlags[4] = {};
            for (int i = 0; i < 4; ++i)
                keptFlags[i] = get(*this, kEditFlag, kKeptFlags[i], 0);

            // Set before the product switches and before the blocks are loaded, since
            // initializeModeParam and checkSelectedBank choose their work by this member.
            m_voiceMode = toVoice;
            result = product->changeMode(mode);

            // The mode entered: its snapshot back, or its starting state.
            int voiceFlags[R7QMode::kParts] = {};
            if (toVoice && m_voiceModeSaved)
            {
                // A snapshot is used once: the saved mark goes down and the blocks are emptied
                // after loading, so the next departure from this mode has to take a new one.
                m_voiceModeSaved = false;
                (void)MAPI_setMultiParam(m_voiceModeSnapshot.multi);
                (void)MAPI_setArpeggioParam(m_voiceModeSnapshot.arpeggio);
                (void)MAPI_setVoiceParam(m_voiceModeSnapshot.voice, 0);
                voiceFlags[0] = m_voiceModeSnapshotFlag;
                m_voiceModeSnapshot = VoiceModeBlocks();
                m_voiceModeSnapshotFlag = 0;
            }
            else if (toVoice)
            {
                (void)initializeModeParam();
                (void)MAPI_initialVoiceParam(0);
            }
            else if (m_multiModeSaved)
            {
                // As for voice mode, the snapshot is used up here. Its flags are copied out first,
                // because replacing the blocks also discards them.
                m_multiModeSaved = false;
                (void)writeBlocks(m_multiModeSnapshot);
                for (int part = 0; part < R7QMode::kParts; ++part)
                    voiceFlags[part] = m_multiModeSnapshot.voiceFlags[part];
                m_multiModeSnapshot = MultiBlocks();
            }
            else
            {
                (void)initializeModeParam();
                // On the first entry without a snapshot, the freshly initialized multi becomes the
                // reference, but only if all its blocks could be read; otherwise the former
                // reference stays.
                MultiBlocks initial;
                if (readBlocks(initial) == kSuccess)
                    m_multiReference = initial;
                for (int part = 0; part < R7QMode::kParts; ++part)
                    (void)MAPI_initialVoiceParam(part);
            }

            // The address caches answer the leaves of the mode entered: a lookup that matches no address
            // replaces the cached pair of the base, and the plug-in id cache starts empty.
            (void)ModelServiceIMemAPI::leafFromAddress(-1, -1, -1);
            // The id and the leaf are reset together, so that an id looked up in the mode left
            // cannot answer with that mode's leaf.
            m_lastParamId = 0;
            m_lastParamLeaf = TMemLeaf{nullptr, -1};

            // Every pair of a multi leaf and its voice-mode leaf shows the mode's value; the effect types
            // among them bring their parameters after.
            QList<void*> typeNodes;
            for (auto node = m_voiceModeLeaves.constBegin(); node != m_voiceModeLeaves.constEnd(); ++node)
            {
                // The node's type leaf is looked up once per node; the inner loop compares each
                // leaf index with it, and a negative answer means the node has none.
                const int typeIndex = typeLeafIndex(node.key());
                for (auto leaf = node.value().constBegin(); leaf != node.value().constEnd(); ++leaf)
                {
                    updateLeaf(node.key(), leaf.key());
                    updateLeaf(leaf.value().node, leaf.value().index);
                    if (typeIndex >= 0 && typeIndex == leaf.key())
                        typeNodes << node.key() << leaf.value().node;
                }
            }
            // Done after the loop, when every pair has been updated, so the parameters are set up
            // from types that already show the new mode's values.
            for (void* node : typeNodes)
                initializeLeaves(node);

            // Comes after the loads, because the bank it checks is the one the snapshot or the
            // starting state has just put in the model.
            checkSelectedBank();

            if (toVoice)
                set(*this, kEditFlag, kEditFlagVoice, 0, voiceFlags[0]);
            else
                for (short part = 0; part < R7QMode::kParts; ++part)
                    set(*this, kEditFlag, kEditFlagVoice, part, voiceFlags[part]);
            // The flags are written last, after every load and bank correction, so that whatever
            // those did to them is overwritten.
            for (int i = 0; i < 4; ++i)
                set(*this, kEditFlag, kKeptFlags[i], 0, keptFlags[i]);
            (void)MAPI_flushUndoBuffers();
        }

        // Only what was on before is turned on again: a caller that had updates off or sending
        // stopped finds both still so after the switch.
        if (updatesWereOn)
            (void)MAPI_setUpdatesEnabled(true);
        if (!wasStopped)
            m_stopSendMidi = false;
        m_changingMode = false;
    }
    if (m_editor)
        emit m_editor->modeChanging(false);
    return result;
}

bool R7QIMemAPI::MAPI_isVoiceMode() const
{
    ApiLock lock(apiMutex());
    return m_voiceMode;
}

// Returns early when the mode leaf already holds the wanted mode. Otherwise the leaf is written
// first and changeMode then does the exchange. A start-up preference of 0 means voice mode, any
// other value multi mode.
int R7QIMemAPI::MAPI_setModeFromPreferences()
{
    if (!MAPI_prefs())
        return kFailure;
    const Mode::Mode mode = preference(*this, kPrefStartUpMode) == 0 ? Mode::kVoice : Mode::kMulti;
    if (get(*this, R7QMode::kEditorState, kMode, 0) == mode)
        return kSuccess;
    set(*this, R7QMode::kEditorState, kMode, 0, mode);
    return changeMode(mode) ? kSuccess : kFailure;
}

// Gives the current mode its starting state, without a snapshot. In voice mode that is the master
// parameters and the first voice on part 0; in multi mode it is the product's multi 0. A missing
// assistant is no error: its steps are skipped.
bool R7QIMemAPI::initializeModeParam()
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (m_voiceMode)
    {
        if (product && !product->initializeVoiceModeMasterParam())
            return false;
        // The voice change is not forced, so during a mode switch, with sending stopped, it writes
        // only the model. Any answer from 0 up counts as success.
        return MAPI_voiceChange(0, kFirstVoiceMsb, kFirstVoiceLsb, kFirstVoiceNumber, true, false) >= 0;
    }
    return !product || product->reflectSongMulti(0);
}

// Replaces a bank the product does not know by the first voice, part by part, so that no part is
// left on a selection that cannot be looked up. Voice mode has just part 0 to check.
void R7QIMemAPI::checkSelectedBank()
{
    ApiLock lock(apiMutex());
    const int parts = m_voiceMode ? 1 : R7QMode::kParts;
    for (short part = 0; part < parts; ++part)
    {
        const int msb = get(*this, R7QMode::kMultiPartVoice, R7QMode::kBankSelectMsb, part);
        const int lsb = get(*this, R7QMode::kMultiPartVoice, R7QMode::kBankSelectLsb, part);
        // The sign is tested before the cast: a negative reading such as -1 would turn into a huge
        // unsigned bank number.
        if (msb < 0 || lsb < 0 ||
            MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(msb), static_cast<unsigned int>(lsb),
                                        nullptr) != kSuccess)
            (void)MAPI_voiceChange(part, kFirstVoiceMsb, kFirstVoiceLsb, kFirstVoiceNumber, true, false);
    }
}

// --- the snapshots ----------------------------------------------------------------------------------------

bool R7QIMemAPI::MAPI_isSavedParam() const
{
    ApiLock lock(apiMutex());
    return m_voiceMode ? m_multiModeSaved : m_voiceModeSaved;
}

int R7QIMemAPI::MAPI_getSavedMultiParam(QByteArray& block) const
{
    ApiLock lock(apiMutex());
    // Without a complete snapshot of the other mode the caller's block is left untouched. The two
    // getters that follow keep the same rule.
    if (m_voiceMode ? !m_multiModeSaved : !m_voiceModeSaved)
        return kFailure;
    block = m_voiceMode ? m_multiModeSnapshot.multi : m_voiceModeSnapshot.multi;
    return kSuccess;
}

int R7QIMemAPI::MAPI_getSavedArpeggioParam(QByteArray& block) const
{
    ApiLock lock(apiMutex());
    if (m_voiceMode ? !m_multiModeSaved : !m_voiceModeSaved)
        return kFailure;
    block = m_voiceMode ? m_multiModeSnapshot.arpeggio : m_voiceModeSnapshot.arpeggio;
    return kSuccess;
}

int R7QIMemAPI::MAPI_getSavedVoiceParam(QByteArray& block, int part) const
{
    ApiLock lock(apiMutex());
    if (!R7QMode::validPart(part) || (m_voiceMode ? !m_multiModeSaved : !m_voiceModeSaved))
        return kFailure;
    // The multi snapshot has a voice for each part, the voice snapshot only one. In multi mode a
    // part from 1 to 15 therefore gives an empty block together with kSuccess.
    if (m_voiceMode)
        block = m_multiModeSnapshot.voices[part];
    else if (part == 0)
        block = m_voiceModeSnapshot.voice;
    else
        block.clear();
    return kSuccess;
}

// Writes into the snapshot of the inactive mode, so the block shows its effect at the next mode
// switch. The three setters may be called in any order, since each one has checkParamSaved judge
// the whole snapshot again.
int R7QIMemAPI::MAPI_setSavedMultiParam(const QByteArray& block)
{
    ApiLock lock(apiMutex());
    (m_voiceMode ? m_multiModeSnapshot.multi : m_voiceModeSnapshot.multi) = block;
    checkParamSaved();
    return kSuccess;
}

int R7QIMemAPI::MAPI_setSavedArpeggioParam(const QByteArray& block)
{
    ApiLock lock(apiMutex());
    (m_voiceMode ? m_multiModeSnapshot.arpeggio : m_voiceModeSnapshot.arpeggio) = block;
    checkParamSaved();
    return kSuccess;
}

int R7QIMemAPI::MAPI_setSavedVoiceParam(const QByteArray& block, int part)
{
    ApiLock lock(apiMutex());
    if (!R7QMode::validPart(part))
        return kFailure;
    // In multi mode only part 0 has a place in the voice snapshot; the block of another valid part
    // is dropped and the call still answers kSuccess.
    if (m_voiceMode)
        m_multiModeSnapshot.voices[part] = block;
    else if (part == 0)
        m_voiceModeSnapshot.voice = block;
    checkParamSaved();
    return kSuccess;
}

// Decides from the block sizes alone whether the inactive mode's snapshot is complete, and sets
// its saved mark accordingly. changeMode loads a snapshot only with that mark up, so a half-filled
// set is never written to the model.
void R7QIMemAPI::checkParamSaved()
{
    ApiLock lock(apiMutex());
    const R7QAssistant* product = MAPI_getR7QAssistant();
    // A size of 0 from the product fails too; otherwise an empty block would pass as present.
    const auto sized = [](const QByteArray& block, unsigned int size)
    { return size > 0 && block.size() == static_cast<qsizetype>(size); };
    if (m_voiceMode)
    {
        bool present = product && sized(m_multiModeSnapshot.multi, product->getMultiParamBufferSize()) &&
                       sized(m_multiModeSnapshot.arpeggio, product->getArpeggioParamBufferSize());
        // While voice mode is active, 18 blocks must fit: the multi, the arpeggio and 16 voices.
        // The loop ends at the first one that does not.
        for (int part = 0; part < R7QMode::kParts && present; ++part)
            present = sized(m_multiModeSnapshot.voices[part], product->getVoiceParamBufferSize());
        m_multiModeSaved = present;
    }
    else
    {
        m_voiceModeSaved = product && sized(m_voiceModeSnapshot.multi, product->getMultiParamBufferSize()) &&
                           sized(m_voiceModeSnapshot.arpeggio, product->getArpeggioParamBufferSize()) &&
                           sized(m_voiceModeSnapshot.voice, product->getVoiceParamBufferSize());
    }
}

// Forgets both snapshots with their marks, so that the next switch starts the mode entered from
// its initial state.
void R7QIMemAPI::clearAllModeParamBuffer()
{
    ApiLock lock(apiMutex());
    m_multiModeSnapshot = MultiBlocks();
    m_multiModeSaved = false;
    m_voiceModeSnapshot = VoiceModeBlocks();
    m_voiceModeSnapshotFlag = 0;
    m_voiceModeSaved = false;
}

// Clears only the stored edit flags and keeps the blocks: a later switch restores the same sound,
// with its voices marked as unedited.
void R7QIMemAPI::clearSavedVoiceFlags()
{
    ApiLock lock(apiMutex());
    for (int& flag : m_multiModeSnapshot.voiceFlags)
        flag = 0;
    m_voiceModeSnapshotFlag = 0;
}

// --- voices, multis and arpeggios -------------------------------------------------------------------------

int R7QIMemAPI::MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number, bool wait,
                                 bool force)
{
    // Selects a voice by bank and number. Online it asks the instrument and leaves the model to
    // the confirming update; offline, or with sending stopped, it writes the model itself. With
    // force it sends in either case.
    if (!R7QMode::validPart(part) || !dataByte(msb) || !dataByte(lsb) || !dataByte(number))
        return kFailure;
    const short channel = static_cast<short>(part);
    const auto setModel = [&]
    {
        set(*this, R7QMode::kMultiPartVoice, R7QMode::kBankSelectMsb, channel, static_cast<int>(msb));
        set(*this, R7QMode::kMultiPartVoice, R7QMode::kBankSelectLsb, channel, static_cast<int>(lsb));
        set(*this, R7QMode::kMultiPartVoice, kProgramNumber, channel, static_cast<int>(number));
    };
    // Raised before anything is sent or written, since a confirmation may arrive at once and has
    // to find the flag up to clear it.
    setPartVoiceChanging(part, true);
    const bool isOnline = online(*this);
    int result = kSuccess;
    if (!force && (!isOnline || isStopSendMidi()))
    {
        setModel();
    }
    else
    {
        int device = 0;
        if (!deviceNumber(*this, device))
        {
            setPartVoiceChanging(part, false);
            return kFailure;
        }
        using namespace R7QEditorMidi;
        const bool voiceMode = MAPI_isVoiceMode();
        // The two modes use different addresses for the same three values, so the mode is read
        // once and all three are chosen from it.
        const Address addresses[3] = {voiceMode ? kVoiceModeVoiceBankMSBAdrs : kMultiModeVoiceBankMSBAdrs,
                                      voiceMode ? kVoiceModeVoiceBankLSBAdrs : kMultiModeVoiceBankLSBAdrs,
                                      voiceMode ? kVoiceModeVoiceNumberAdrs : kMultiModeVoiceNumberAdrs};
        const unsigned int values[3] = {msb, lsb, number};
        for (int i = 0; i < 3; ++i)
        {
            // The part takes the middle byte of the address. For part 3 with bank 63/0 and number
            // 5, three messages go out with middle byte 3, carrying 63, 0 and 5 in that order.
            const Address at(addresses[i].high, static_cast<unsigned char>(part), addresses[i].low);
            result =
                send<CParameterChangeRequest>(*this, device, at, {static_cast<unsigned char>(values[i])});
        }
        // A forced change while offline writes the model here as well, so that the model shows the
        // new voice without a confirmation.
        if (force && !isOnline)
            setModel();
        if (result < 0)
        {
            // Nothing will confirm a change that did not leave.
            setPartVoiceChanging(part, false);
            return result;
        }
    }
    // The confirming leaf update clears the flag under the same mutex the wait tests it with, so a
    // confirmation that comes before the wait starts is not missed.
    if (wait)
        (void)waitVoiceChangeDone(part, kVoiceChangeWaitMs);
    return result;
}

// Works only in multi mode, online and with sending allowed. The model is not touched here, so
// kSuccess means that the request was queued, not that the multi has changed.
int R7QIMemAPI::MAPI_multiChange(unsigned int multi)
{
    int device = 0;
    if (MAPI_isVoiceMode() || !online(*this) || isStopSendMidi() || !dataByte(multi) ||
        !deviceNumber(*this, device))
        return kFailure;
    return send<R7QEditorMidi::CParameterChangeRequest>(*this, device, R7QEditorMidi::kMultiNumberAdrs,
                                                        {static_cast<unsigned char>(multi)});
}

// Maps arpeggio types 0 to 4 to parameters 1 to 5 of one element. The outputs are written only on
// success.
int R7QIMemAPI::MAPI_getArpeggioAssignTypeParam(unsigned int type, short* element, short* param)
{
    if (!element || !param || type > 4)
        return kFailure;
    *element = kArpeggioPartParam16;
    *param = static_cast<short>(type + 1);
    return kSuccess;
}

// Assigns an arpeggio to one of a part's five types. The arguments are checked before the online
// test, so a bad part, type or number is refused offline too.
int R7QIMemAPI::MAPI_arpeggioChange(int part, int type, unsigned int number)
{
    short element = 0;
    short param = 0;
    if (!R7QMode::validPart(part) || type < 0 ||
        MAPI_getArpeggioAssignTypeParam(static_cast<unsigned int>(type), &element, &param) != kSuccess ||
        number > kMaxArpeggioNumber)
        return kFailure;
    if (!online(*this))
    {
        set(*this, element, param, static_cast<short>(part), static_cast<int>(number));
        return kSuccess;
    }
    int device = 0;
    if (!deviceNumber(*this, device))
        return kFailure;
    using namespace R7QEditorMidi;
    // Starts from the multi address, which takes the part as its middle byte. In voice mode it is
    // replaced by the drum or the normal voice's address, depending on the type of the voice in
    // part 0, and the part is not used.
    Address address = kMultiModeArpChangeAdrs;
    if (!MAPI_isVoiceMode())
        address.mid = static_cast<unsigned char>(part);
    else if (get(*this, kVoiceCommon, kType, 0) != 0)
        address = kVoiceModeDrumArpChangeAdrs;
    else
        address = kVoiceModeNormArpChangeAdrs;
    // Each number takes two address bytes, so the types lie two apart: type 3 adds 6 to the low
    // byte.
    address.low = static_cast<unsigned char>(address.low + 2 * type);
    // The number is split into seven-bit halves, high half first: 300 is 2 * 128 + 44 and goes out
    // as 2 and 44.
    return send<CParameterChangeRequest>(
        *this, device, address,
        {static_cast<unsigned char>((number >> 7) & 0x7F), static_cast<unsigned char>(number & 0x7F)});
}

// --- the editor's messages
// ----------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_sendModeChange()
{
    // Sends the mode held by the model's mode leaf, not m_voiceMode. MAPI_writeMIDI recognizes
    // this address and, with a receiver and a device link present, counts the mode change before
    // it queues the message.
    int device = 0;
    const int mode = get(*this, R7QMode::kEditorState, kMode, 0);
    if (!deviceNumber(*this, device) || mode < 0 || !dataByte(static_cast<unsigned int>(mode)))
        return kFailure;
    return send<R7QEditorMidi::CParameterChange>(*this, device, R7QEditorMidi::kModeChangeAdrs,
                                                 {static_cast<unsigned char>(mode)});
}

// Fails only when there is no device number; the result of the write is dropped, so kSuccess does
// not prove that the request left.
int R7QIMemAPI::MAPI_sendCompareAuditionRequest()
{
    int device = 0;
    if (!deviceNumber(*this, device))
        return kFailure;
    (void)send<R7QEditorMidi::CParameterRequest>(*this, device, R7QEditorMidi::kCompareModeAdrs, {});
    return kSuccess;
}

// Offline answers 1, not kFailure, and does so before the setup number is looked at.
int R7QIMemAPI::MAPI_sendQuickSetup(int setup)
{
    if (!online(*this))
        return 1;
    int device = 0;
    if (setup < 0 || !dataByte(static_cast<unsigned int>(setup)) || !deviceNumber(*this, device))
        return kFailure;
    return send<R7QEditorMidi::CParameterChangeRequest>(*this, device, R7QEditorMidi::kQuickSetupAdrs,
                                                        {static_cast<unsigned char>(setup)});
}

// --- the instrument's states ------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_changeOffline()
{
    // Already offline, nothing is emitted again.
    if (!online(*this))
        return kSuccess;
    set(*this, R7QMode::kEditorState, R7QMode::kOnline, 0, kOfflineValue);
    // Compare and audition are states of the instrument, so both are ended once the connection
    // counts as gone. The leaf is already offline when their signals go out.
    emitSelfCompare(false);
    emitSelfAudition(false);
    return kSuccess;
}

// Stores the state under the mutex and emits after releasing it, so a receiver that asks for the
// state finds the new value. The start of an operation is noted before the editor hears of it, and
// only when the state turns on.
void R7QIMemAPI::emitSelfAudition(bool on)
{
    {
        ApiLock lock(apiMutex());
        m_selfAudition = on;
    }
    if (on)
        noteOperationBegins();
    if (m_editor)
        emit m_editor->selfAudition(on);
}

// Follows the same order as emitSelfAudition: state first, then the noted operation, then the
// signal outside the mutex.
void R7QIMemAPI::emitSelfJob(bool on)
{
    {
        ApiLock lock(apiMutex());
        m_selfJob = on;
    }
    if (on)
        noteOperationBegins();
    if (m_editor)
        emit m_editor->selfJob(on);
}

// Only passes the wish on to the editor; kSuccess means that the signal was emitted, not that a
// compare has ended.
int R7QIMemAPI::MAPI_cancelCompare()
{
    if (!m_editor)
        return kFailure;
    emit m_editor->cancelCompare();
    return kSuccess;
}

int R7QIMemAPI::MAPI_cancelLibrary()
{
    if (!m_editor)
        return kFailure;
    emit m_editor->cancelLibrary();
    return kSuccess;
}

// Elements 0 to 72 are accepted, both ends included. The mutex is held through the product's call,
// so the assistant fetched here is the one that is used.
int R7QIMemAPI::MAPI_changeCorrectType(int part, int element, bool on)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || !R7QMode::validPart(part) || element < 0 || element > 72)
        return kFailure;
    return product->changeCorrectType(part, element, on) ? kSuccess : kFailure;
}

// --- the widget preferences -------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_guideMode() const
{
    // Any value other than 0 becomes 1, whereas the three modes below hand out the stored number
    // unchanged.
    return preference(*this, kPrefGuideMode) != 0 ? 1 : 0;
}

int R7QIMemAPI::MAPI_knobMode() const
{
    return preference(*this, kPrefKnobMode);
}

int R7QIMemAPI::MAPI_sliderMode() const
{
    return preference(*this, kPrefSliderMode);
}

int R7QIMemAPI::MAPI_incDecMode() const
{
    return preference(*this, kPrefIncDecMode);
}

// --- the note callbacks
// -------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_setNoteOnCallback(NoteCallback callback, QObject* receiver)
{
    if (!callback || !receiver)
        return kFailure;
    ApiLock lock(apiMutex());
    m_noteOnCallback = callback;
    m_noteOnReceiver = receiver;
    return kSuccess;
}

int R7QIMemAPI::MAPI_setNoteOffCallback(NoteCallback callback, QObject* receiver)
{
    if (!callback || !receiver)
        return kFailure;
    ApiLock lock(apiMutex());
    m_noteOffCallback = callback;
    m_noteOffReceiver = receiver;
    return kSuccess;
}

int R7QIMemAPI::MAPI_clearNoteOnCallback()
{
    ApiLock lock(apiMutex());
    m_noteOnCallback = nullptr;
    m_noteOnReceiver = nullptr;
    return kSuccess;
}

int R7QIMemAPI::MAPI_clearNoteOffCallback()
{
    ApiLock lock(apiMutex());
    m_noteOffCallback = nullptr;
    m_noteOffReceiver = nullptr;
    return kSuccess;
}

// Copies the pair under the mutex and calls it after the release, so the callback may use the
// memory API, even from another thread, without waiting on this one.
void R7QIMemAPI::receiveNoteOn(int channel, int key, int velocity)
{
    NoteCallback callback = nullptr;
    QObject* receiver = nullptr;
    {
        ApiLock lock(apiMutex());
        if (m_stopReceiveNoteOn)
            return;
        callback = m_noteOnCallback;
        // The receiver is read at the moment of the note, and one that reads as null gets no call.
        receiver = m_noteOnReceiver.data();
    }
    if (callback && receiver)
        callback(receiver, channel, key, velocity);
}

void R7QIMemAPI::receiveNoteOff(int channel, int key, int velocity)
{
    NoteCallback callback = nullptr;
    QObject* receiver = nullptr;
    {
        ApiLock lock(apiMutex());
        // Note-offs are held back along with note-ons. A key shown when the stop begins gets no
        // note-off through here, which is why MAPI_stopRecieveNoteOn emits noteAllOff at that
        // point.
        if (m_stopReceiveNoteOn)
            return;
        callback = m_noteOffCallback;
        receiver = m_noteOffReceiver.data();
    }
    if (callback && receiver)
        callback(receiver, channel, key, velocity);
}
