// Parameter blocks of the model, the compare references and the compare switches, and the initialisation of
// single parameters and groups.
#include <QMutexLocker>
#include <QThread>

#include <cstdint>
#include <cstring>

#include "memapi/EditorAddresses.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace R7QBlocks
{

// Parameter data moves as raw byte blocks between the caller and R7QAssistant, and each block
// getter sizes the array itself while each setter refuses a block of another length. On top of
// these calls, readBlocks and writeBlocks move a whole multi, and the reference functions keep the
// state that a compare shows. A compare stores the current blocks, writes the reference over them
// and puts the stored blocks back when it is switched off. m_voiceMode decides which reference and
// which store are used, so a reference has to be captured or set before a compare can succeed.
constexpr int kFailure = IMemAPI::kFailure;
constexpr int kSuccess = IMemAPI::kSuccess;
// Every MAPI_setIndParam call here passes this value, so no flag bit is held back, whatever is
// being written.
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

using EditorAddresses::kEditFlag;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartParam8;
using EditorAddresses::kSystemParam8;
// Used with kEditFlag and the part as channel; a compare saves this value, sets it to 0 and puts
// it back later.
constexpr short kVoiceFlag = 4;
// Read from kEditorState when a compare is switched, so that switching off can tell whether the
// mode has changed in between.
constexpr short kModeParam = 1;

// The parameters of one part that make the multi-with-voice block, in block order: kPartMode, the pitch bend
// range, kNoteShift, portamento, the amplitude and filter envelopes, the filter depth, cutoff and resonance.
constexpr short kMultiWithVoiceParams[18] = {3,  8,  9,  18, 21, 22, 23, 44, 45,
                                             46, 47, 48, 49, 50, 51, 52, 53, 54};
// Four bytes for each of the 18 parameters give 72 bytes; the literal 18 also bounds the loops
// below, so a longer list needs all of them changed.
constexpr int kMultiWithVoiceSize = 18 * 4;

bool validPart(int part)
{
    // Valid parts are 0 to 15. The per-part arrays are indexed directly with the part, so this
    // test has to come before any such access.
    return part >= 0 && part < 16;
}

// Clears a flag for the lifetime of the object and sets it again after.
class ClearedFlag
{
public:
    explicit ClearedFlag(bool& flag) : m_flag(flag) { m_flag = false; }
    // The flag becomes true on every way out of the scope, including a failed write, and whatever
    // it was before the object was made.
    ~ClearedFlag() { m_flag = true; }
    ClearedFlag(const ClearedFlag&) = delete;
    ClearedFlag& operator=(const ClearedFlag&) = delete;

private:
    // Held by reference, so the flag must outlive the object; here it is a member of the API
    // object and the guard is a local.
    bool& m_flag;
};

// Names the calling thread as the one exchanging a compare's data for the lifetime of the object: what it
// changes is the compare's own doing, no change of the state.
class CompareExchange
{
public:
    explicit CompareExchange(std::atomic<quint64>& thread) : m_thread(thread)
    {
        // The thread handle is stored as a plain number, so another thread can compare it with its
        // own handle without taking a lock.
        m_thread = static_cast<quint64>(reinterpret_cast<quintptr>(QThread::currentThread()));
    }
    // Zero stands for no exchange in progress. The earlier value is not restored, so a nested
    // object would end the outer one's marking too early.
    ~CompareExchange() { m_thread = 0; }
    CompareExchange(const CompareExchange&) = delete;
    CompareExchange& operator=(const CompareExchange&) = delete;

private:
    std::atomic<quint64>& m_thread;
};

} // namespace R7QBlocks

using R7QBlocks::ClearedFlag;
using R7QBlocks::CompareExchange;
using R7QBlocks::kModeParam;
using R7QBlocks::kMultiWithVoiceParams;
using R7QBlocks::kMultiWithVoiceSize;
using R7QBlocks::kVoiceFlag;

// --- blocks -----------------------------------------------------------------------------------------------
// The getters zero the array first: the model does not write every byte of a block (text fields end at their
// terminator), and a block handed out twice must read the same.

int R7QIMemAPI::MAPI_getMultiParam(QByteArray& block)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    // A buffer size of 0 counts as failure, so an empty block is never handed out as a successful
    // read.
    if (!helper || helper->getMultiParamBufferSize() == 0)
        return kFailure;
    block.fill('\0', static_cast<qsizetype>(helper->getMultiParamBufferSize()));
    // The voice mode goes along with the block, in the setter as well, since the assistant is told
    // which mode the multi data belongs to.
    return helper->getMultiParam(block.data(), m_voiceMode) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_setMultiParam(const QByteArray& block)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    // The length must match exactly. An empty block therefore fails here, which is what stops a
    // compare against a reference that was never filled.
    if (!helper || helper->getMultiParamBufferSize() == 0 ||
        block.size() != static_cast<qsizetype>(helper->getMultiParamBufferSize()))
        return kFailure;
    return helper->setMultiParam(block.constData(), m_voiceMode) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getMultiPartParam(QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    // The part is tested before the assistant is asked for anything, so an invalid part leaves the
    // caller's block untouched.
    if (!helper || !R7QBlocks::validPart(part) || helper->getMultiPartParamBufferSize() == 0)
        return kFailure;
    block.fill('\0', static_cast<qsizetype>(helper->getMultiPartParamBufferSize()));
    return helper->getMultiPartParam(block.data(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_setMultiPartParam(const QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getMultiPartParamBufferSize() == 0 ||
        block.size() != static_cast<qsizetype>(helper->getMultiPartParamBufferSize()))
        return kFailure;
    return helper->setMultiPartParam(block.constData(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getMultiWithVoiceParam(QByteArray& block, int part)
{
    if (!MAPI_getR7QAssistant() || !R7QBlocks::validPart(part))
        return kFailure;
    // The values are gathered in a local array, and the caller's block is replaced only once all
    // 18 reads have succeeded.
    QByteArray bytes(kMultiWithVoiceSize, '\0');
    for (int i = 0; i < 18; ++i)
    {
        int error = 0;
        // The error variable is needed because the returned number alone can't tell a failed read
        // from a real parameter value.
        const std::int32_t value = MAPI_getIndParam(R7QBlocks::kMultiPartParam8, kMultiWithVoiceParams[i],
                                                    static_cast<short>(part), false, &error);
        if (error != 0)
            return kFailure;
        // Each value takes four bytes in the machine's own byte order. At i = 2, parameter 9 lands
        // in bytes 8 to 11.
        std::memcpy(bytes.data() + i * 4, &value, 4);
    }
    block = bytes;
    return kSuccess;
}

int R7QIMemAPI::MAPI_setMultiWithVoiceParam(const QByteArray& block, int part)
{
    if (!MAPI_getR7QAssistant() || !R7QBlocks::validPart(part) || block.size() != kMultiWithVoiceSize)
        return kFailure;
    // A failed parameter does not end the loop: the remaining ones are still written, and the
    // failure is reported at the end. On failure the part may hold a mix of old and new values.
    int result = kSuccess;
    for (int i = 0; i < 18; ++i)
    {
        std::int32_t value = 0;
        // Copying the bytes avoids reading a 32-bit number through a pointer that may not be
        // aligned for it.
        std::memcpy(&value, block.constData() + i * 4, 4);
        if (MAPI_setIndParam(R7QBlocks::kMultiPartParam8, kMultiWithVoiceParams[i], static_cast<short>(part),
                             value, R7QBlocks::kAllFlags, ePostUpdate) != kSuccess)
            result = kFailure;
    }
    return result;
}

int R7QIMemAPI::MAPI_getArpeggioParam(QByteArray& block)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || helper->getArpeggioParamBufferSize() == 0)
        return kFailure;
    block.fill('\0', static_cast<qsizetype>(helper->getArpeggioParamBufferSize()));
    return helper->getArpeggioParam(block.data()) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_setArpeggioParam(const QByteArray& block)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || helper->getArpeggioParamBufferSize() == 0 ||
        block.size() != static_cast<qsizetype>(helper->getArpeggioParamBufferSize()))
        return kFailure;
    // Cleared only after the checks, so a refused block leaves the flag alone. It is true again
    // when the function returns, after the assistant has finished with the block.
    ClearedFlag applying(m_arpeggioBufferApplied);
    return helper->setArpeggioParam(block.constData()) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getArpeggioPartParam(QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getArpeggioPartParamBufferSize() == 0)
        return kFailure;
    block.fill('\0', static_cast<qsizetype>(helper->getArpeggioPartParamBufferSize()));
    return helper->getArpeggioPartParam(block.data(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_setArpeggioPartParam(const QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getArpeggioPartParamBufferSize() == 0 ||
        block.size() != static_cast<qsizetype>(helper->getArpeggioPartParamBufferSize()))
        return kFailure;
    // Shares its flag with the common arpeggio block, so a write of either one clears and sets the
    // same member.
    ClearedFlag applying(m_arpeggioBufferApplied);
    return helper->setArpeggioPartParam(block.constData(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getArpeggioPartFlag(QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getArpeggioPartFlagBufferSize() == 0)
        return kFailure;
    block.fill('\0', static_cast<qsizetype>(helper->getArpeggioPartFlagBufferSize()));
    return helper->getArpeggioPartFlag(block.data(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_setArpeggioPartFlag(const QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getArpeggioPartFlagBufferSize() == 0 ||
        block.size() != static_cast<qsizetype>(helper->getArpeggioPartFlagBufferSize()))
        return kFailure;
    // Unlike the two arpeggio parameter setters, this one leaves m_arpeggioBufferApplied as it is.
    return helper->setArpeggioPartFlag(block.constData(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getVoiceParam(QByteArray& block, int part)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getVoiceParamBufferSize() == 0)
        return kFailure;
    block.fill('\0', static_cast<qsizetype>(helper->getVoiceParamBufferSize()));
    return helper->getVoiceParam(block.data(), part) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_setVoiceParam(const QByteArray& block, int part)
{
    // The lock is declared before the flag guard and so released after it: m_voiceBufferApplied is
    // true again before another thread can take the mutex.
    QMutexLocker<MemAPI::ApiMutex> lock(apiMutex());
    R7QAssistant* helper = MAPI_getR7QAssistant();
    if (!helper || !R7QBlocks::validPart(part) || helper->getVoiceParamBufferSize() == 0 ||
        block.size() != static_cast<qsizetype>(helper->getVoiceParamBufferSize()))
        return kFailure;
    ClearedFlag applying(m_voiceBufferApplied);
    return helper->setVoiceParam(block.constData(), part) ? kSuccess : kFailure;
}

// --- the compare references -------------------------------------------------------------------------------

int R7QIMemAPI::readBlocks(MultiBlocks& blocks)
{
    // Stops at the first failing block and may leave the argument partly filled. Callers read into
    // a local object and copy it over only on success.
    if (MAPI_getMultiParam(blocks.multi) != kSuccess || MAPI_getArpeggioParam(blocks.arpeggio) != kSuccess)
        return kFailure;
    for (int part = 0; part < 16; ++part)
        if (MAPI_getVoiceParam(blocks.voices[part], part) != kSuccess)
            return kFailure;
    return kSuccess;
}

int R7QIMemAPI::writeBlocks(const MultiBlocks& blocks)
{
    // Writes in the order of readBlocks: multi, arpeggio, then the 16 voices. A failure stops the
    // run, and the blocks written before it stay in the model.
    if (MAPI_setMultiParam(blocks.multi) != kSuccess || MAPI_setArpeggioParam(blocks.arpeggio) != kSuccess)
        return kFailure;
    for (int part = 0; part < 16; ++part)
        if (MAPI_setVoiceParam(blocks.voices[part], part) != kSuccess)
            return kFailure;
    return kSuccess;
}

int R7QIMemAPI::MAPI_initialVoiceParam(int part)
{
    if (!R7QBlocks::validPart(part))
        return kFailure;
    // In voice mode there is a single reference, made of voice, multi and arpeggio together. Parts
    // 1 to 15 have nothing to capture and report success, which lets a caller loop over all 16.
    if (m_voiceMode)
    {
        if (part != 0)
            return kSuccess;
        // All three blocks are read into a local first, so a failed read leaves the earlier
        // reference whole instead of mixing old and new blocks.
        VoiceModeBlocks read;
        if (MAPI_getVoiceParam(read.voice, 0) != kSuccess || MAPI_getMultiParam(read.multi) != kSuccess ||
            MAPI_getArpeggioParam(read.arpeggio) != kSuccess)
            return kFailure;
        m_voiceModeReference = read;
        return kSuccess;
    }
    QByteArray voice;
    if (MAPI_getVoiceParam(voice, part) != kSuccess)
        return kFailure;
    m_partVoiceReferences[part] = voice;
    return kSuccess;
}

int R7QIMemAPI::MAPI_initialMultiParam()
{
    // The other mode's data lives in the mode snapshot while this mode is current.
    const bool saved = MAPI_isSavedParam();
    // Voice mode is current: the multi reference has to come from the snapshot, while the voice
    // mode reference is read from the model.
    if (m_voiceMode)
    {
        // Emptied first, so that without a snapshot no reference from an earlier multi is left
        // behind.
        m_multiReference = MultiBlocks();
        if (saved)
        {
            (void)MAPI_getSavedMultiParam(m_multiReference.multi);
            (void)MAPI_getSavedArpeggioParam(m_multiReference.arpeggio);
            for (int part = 0; part < 16; ++part)
                (void)MAPI_getSavedVoiceParam(m_multiReference.voices[part], part);
        }
        for (int part = 0; part < 16; ++part)
        {
            // Only part 0 reads anything in this mode; the call for the other parts just returns
            // success.
            if (MAPI_initialVoiceParam(part) != kSuccess)
                return kFailure;
            // The part references serve the compare of a single voice once multi mode is current
            // again. Without a snapshot they become empty, and a compare against them then fails
            // on the block length.
            m_partVoiceReferences[part] = saved ? m_multiReference.voices[part] : QByteArray();
        }
        return kSuccess;
    }
    // Multi mode is current, so the sources are swapped: the multi reference is read from the
    // model and the voice mode reference comes from the snapshot.
    MultiBlocks read;
    if (readBlocks(read) != kSuccess)
        return kFailure;
    m_multiReference = read;
    if (MAPI_initialVoiceParam(0) != kSuccess)
        return kFailure;
    // Reset before the optional fill for the same reason as in the branch above: no snapshot means
    // an empty reference, not an old one.
    m_voiceModeReference = VoiceModeBlocks();
    if (saved)
    {
        (void)MAPI_getSavedVoiceParam(m_voiceModeReference.voice, 0);
        (void)MAPI_getSavedMultiParam(m_voiceModeReference.multi);
        (void)MAPI_getSavedArpeggioParam(m_voiceModeReference.arpeggio);
    }
    return kSuccess;
}

int R7QIMemAPI::MAPI_getInitialVoiceParam(int part, QByteArray& block)
{
    if (!R7QBlocks::validPart(part))
        return kFailure;
    // Parts other than 0 have no reference in voice mode, and the caller gets an empty block
    // together with success. An empty result has to be expected.
    if (m_voiceMode)
        block = part == 0 ? m_voiceModeReference.voice : QByteArray();
    else
        block = m_partVoiceReferences[part];
    return kSuccess;
}

int R7QIMemAPI::MAPI_setInitialVoiceParam(int part, const QByteArray& block)
{
    if (!R7QBlocks::validPart(part))
        return kFailure;
    // In voice mode a block for another part is dropped without an error. The length is not
    // checked here; a wrong one shows only when a compare writes it.
    if (m_voiceMode)
    {
        if (part == 0)
            m_voiceModeReference.voice = block;
    }
    else
        m_partVoiceReferences[part] = block;
    return kSuccess;
}

int R7QIMemAPI::MAPI_getInitialMultiParam(QByteArray& block)
{
    // The separate multi and arpeggio references exist for voice mode only. In multi mode both
    // belong to m_multiReference, and these four accessors fail.
    if (!m_voiceMode)
        return kFailure;
    block = m_voiceModeReference.multi;
    return kSuccess;
}

int R7QIMemAPI::MAPI_setInitialMultiParam(const QByteArray& block)
{
    if (!m_voiceMode)
        return kFailure;
    m_voiceModeReference.multi = block;
    return kSuccess;
}

int R7QIMemAPI::MAPI_getInitialArpeggioParam(QByteArray& block)
{
    if (!m_voiceMode)
        return kFailure;
    block = m_voiceModeReference.arpeggio;
    return kSuccess;
}

int R7QIMemAPI::MAPI_setInitialArpeggioParam(const QByteArray& block)
{
    if (!m_voiceMode)
        return kFailure;
    m_voiceModeReference.arpeggio = block;
    return kSuccess;
}

// --- compare ----------------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_compareMultiParam(bool on)
{
    // The two compares exclude each other, because both replace data in the same model and share
    // m_compareMode.
    if (m_compareVoice)
        return kFailure;
    // A repeated request must not run again: a second switch on would read the reference now in
    // the model and overwrite the stored edit with it.
    if (on == m_compareMulti)
        return kSuccess;
    // Lives until the function returns, so it covers every read and write of the exchange, and the
    // parameter writes of the edit flags as well.
    const CompareExchange exchange(m_compareThread);
    // Set before the first write and cleared after the last one, so m_compareMulti is true
    // throughout both exchanges.
    if (on)
        m_compareMulti = true;
    (void)MAPI_setUpdatesEnabled(false);
    const int mode = MAPI_getIndParam(R7QBlocks::kEditorState, kModeParam, 0, false, nullptr);
    int result = kSuccess;
    if (on)
    {
        // Remembered for switching off: the stored blocks fit only the mode they were read in.
        m_compareMode = mode;
        MultiBlocks kept;
        result = readBlocks(kept);
        if (result == kSuccess)
        {
            // The voice flags are read before the reference is written, since they are set to 0
            // afterwards and could not be recovered then.
            for (int part = 0; part < 16; ++part)
                kept.voiceFlags[part] = MAPI_getIndParam(R7QBlocks::kEditFlag, kVoiceFlag,
                                                         static_cast<short>(part), false, nullptr);
            // The store is filled before the model is touched, so the edit is already kept when
            // writeBlocks starts to replace it.
            m_multiCompareStore = kept;
            result = writeBlocks(m_multiReference);
        }
        // The reference counts as unedited, so each part's flag is cleared. This comes after the
        // blocks, so the flags end at 0 whatever the writes did to them.
        if (result == kSuccess)
            for (int part = 0; part < 16; ++part)
                (void)MAPI_setIndParam(R7QBlocks::kEditFlag, kVoiceFlag, static_cast<short>(part), 0,
                                       R7QBlocks::kAllFlags, ePostUpdate);
    }
    else if (mode == m_compareMode)
    {
        // Runs only if the mode is still the one stored at switching on. After a mode change
        // nothing is written back, and the compare just ends.
        result = writeBlocks(m_multiCompareStore);
        // The flags follow the blocks, so that each part ends with the edit state it had before
        // the compare.
        if (result == kSuccess)
            for (int part = 0; part < 16; ++part)
                (void)MAPI_setIndParam(R7QBlocks::kEditFlag, kVoiceFlag, static_cast<short>(part),
                                       m_multiCompareStore.voiceFlags[part], R7QBlocks::kAllFlags,
                                       ePostUpdate);
        m_multiCompareStore = MultiBlocks();
    }
    (void)MAPI_setUpdatesEnabled(true);
    if (result != kSuccess)
        return kFailure;
    if (!on)
        m_compareMulti = false;
    return kSuccess;
}

int R7QIMemAPI::MAPI_compareVoiceParam(int part, bool on)
{
    // The part is checked once here, before it is used as an index into the stores and references
    // below.
    if (m_compareMulti || !R7QBlocks::validPart(part))
        return kFailure;
    // The state is one flag for all parts, so a request for a second part while a compare is on
    // returns success without an exchange.
    if (on == m_compareVoice)
        return kSuccess;
    const CompareExchange exchange(m_compareThread);
    if (on)
        m_compareVoice = true;
    (void)MAPI_setUpdatesEnabled(false);
    const int mode = MAPI_getIndParam(R7QBlocks::kEditorState, kModeParam, 0, false, nullptr);
    const short channel = static_cast<short>(part);
    int result = kSuccess;
    if (on)
    {
        m_compareMode = mode;
        // In voice mode the voice is compared along with its multi and arpeggio blocks, so all
        // three are stored and exchanged together.
        if (m_voiceMode)
        {
            VoiceModeBlocks kept;
            if (MAPI_getVoiceParam(kept.voice, 0) != kSuccess || MAPI_getMultiParam(kept.multi) != kSuccess ||
                MAPI_getArpeggioParam(kept.arpeggio) != kSuccess)
                result = kFailure;
            else
            {
                m_voiceCompareStore = kept;
                // Voice mode always uses entry 0 for the flag, matching the entry read when the
                // compare is switched off.
                m_voiceCompareFlags[0] =
                    MAPI_getIndParam(R7QBlocks::kEditFlag, kVoiceFlag, 0, false, nullptr);
                if (part == 0 && (MAPI_setVoiceParam(m_voiceModeReference.voice, 0) != kSuccess ||
                                  MAPI_setMultiParam(m_voiceModeReference.multi) != kSuccess ||
                                  MAPI_setArpeggioParam(m_voiceModeReference.arpeggio) != kSuccess))
                    result = kFailure;
            }
        }
        else
        {
            QByteArray kept;
            if (MAPI_getVoiceParam(kept, part) != kSuccess)
                result = kFailure;
            else
            {
                // Only this part's block is kept. The same part must be passed when switching off,
                // because it selects the block to write back.
                m_voiceCompareParts[part] = kept;
                m_voiceCompareFlags[part] =
                    MAPI_getIndParam(R7QBlocks::kEditFlag, kVoiceFlag, channel, false, nullptr);
                result = MAPI_setVoiceParam(m_partVoiceReferences[part], part);
            }
        }
        if (result == kSuccess)
            (void)MAPI_setIndParam(R7QBlocks::kEditFlag, kVoiceFlag, channel, 0, R7QBlocks::kAllFlags,
                                   ePostUpdate);
    }
    else if (mode == m_compareMode)
    {
        if (m_voiceMode)
        {
            // The writes are chained, so a failure skips the later ones. The store is emptied in
            // either case.
            if (MAPI_setVoiceParam(m_voiceCompareStore.voice, 0) != kSuccess ||
                MAPI_setMultiParam(m_voiceCompareStore.multi) != kSuccess ||
                MAPI_setArpeggioParam(m_voiceCompareStore.arpeggio) != kSuccess)
                result = kFailure;
            m_voiceCompareStore = VoiceModeBlocks();
            if (result == kSuccess)
                (void)MAPI_setIndParam(R7QBlocks::kEditFlag, kVoiceFlag, 0, m_voiceCompareFlags[0],
                                       R7QBlocks::kAllFlags, ePostUpdate);
        }
        else
        {
            result = MAPI_setVoiceParam(m_voiceCompareParts[part], part);
            m_voiceCompareParts[part].clear();
            if (result == kSuccess)
                (void)MAPI_setIndParam(R7QBlocks::kEditFlag, kVoiceFlag, channel, m_voiceCompareFlags[part],
                                       R7QBlocks::kAllFlags, ePostUpdate);
        }
    }
    (void)MAPI_setUpdatesEnabled(true);
    if (result != kSuccess)
        return kFailure;
    if (!on)
        m_compareVoice = false;
    return kSuccess;
}

int R7QIMemAPI::MAPI_compareVoiceAbort(int part)
{
    // Returns 1 when no voice compare is on, and then changes nothing.
    if (!m_compareVoice)
        return 1;
    // Ends the compare without writing the stored data back: the model keeps what it holds now,
    // and the kept blocks are thrown away. An invalid part still ends it.
    m_compareVoice = false;
    if (m_voiceMode)
        m_voiceCompareStore = VoiceModeBlocks();
    else if (R7QBlocks::validPart(part))
        m_voiceCompareParts[part].clear();
    return kSuccess;
}

// --- initialisation of parameters
// ---------------------------------------------------------------------------

int R7QIMemAPI::MAPI_initializeIndParam(short element, short param, short channel)
{
    // The default is looked up for the same address and channel, then written like any other
    // value, with the same update handling.
    const int value = MAPI_getIndParamDefault(element, param, channel, false, nullptr);
    return MAPI_setIndParam(element, param, channel, value, R7QBlocks::kAllFlags, ePostUpdate);
}

int R7QIMemAPI::MAPI_initializeControllerAssign()
{
    // Covers system parameters 10 to 18, nine in all. One failure does not keep the others from
    // being initialised, but the result reports it.
    int result = kSuccess;
    for (short param = 10; param <= 18; ++param)
        if (MAPI_initializeIndParam(R7QBlocks::kSystemParam8, param, 0) != kSuccess)
            result = kFailure;
    return result;
}

int R7QIMemAPI::MAPI_initializeMicroTuning()
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    // A missing assistant and a refusal by the assistant both come back as kFailure.
    return helper && helper->initializeMicroTuning() ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_initializeMicroTuning(int table)
{
    R7QAssistant* helper = MAPI_getR7QAssistant();
    // The table number is passed on unchecked, so its valid range is up to the assistant.
    return helper && helper->initializeMicroTuning(table) ? kSuccess : kFailure;
}
