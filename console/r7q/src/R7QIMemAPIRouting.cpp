// Leaf updates of the product memory API: every change of the core's model (an edit, a received value, bulk
// data) passes here on its way to the widgets, and picks up the product's reactions on the way: the
// voice-mode redirection, the effect-type change signal, the parts' voice-change bookkeeping, the arpeggio
// rule that chooses a part's voice, the document edit flags and the plug-in host's notification.
#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>

#include <algorithm>
#include <memory>

#include "ArpeggioToVoiceTable.h"
#include "memapi/ApiLock.h"
#include "memapi/EditorAddresses.h"
#include "memapi/MemProxy.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace R7QRouting
{

// Element and parameter numbers of the memory API.
using EditorAddresses::kArpeggioPartParam8;
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;
using EditorAddresses::kEditFlagGlobal;
using EditorAddresses::kEditFlagMulti;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditFlagVst;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kVoiceCommon;
constexpr short kSystemVoicePartParam8 = 4;
constexpr short kChangeExecute = 1;
constexpr short kChangeTrigger = 2;
constexpr short kSoloSwitch = 2;
constexpr short kPartMuteParam8 = 17;
constexpr short kMuteSwitch = 1;
constexpr short kMultiCommonParam8 = 38;
constexpr short kAnalogInsertionConnectType = 29;
constexpr short kArpTypeToVoiceSwitch = 20;
constexpr short kArpeggioCommonParam8 = 54;
constexpr short kIndex = 7;
constexpr short kArpeggioPartParam16 = 57;
constexpr short kArpeggioCommonFlagParam8 = 58;
constexpr short kReflect = 1;
constexpr short kType = 2;
constexpr short kVoiceCommonParam8 = 62;
constexpr short kVoiceCategory1Main = 1;
constexpr short kVoiceCategory1Sub = 2;
constexpr short kVoiceChange = 15;
constexpr int kParts = 16;

// Every write of this file goes to an inside value or a leaf with all flags and the usual post action.
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

bool validPart(int part)
{
    return part >= 0 && part < kParts;
}

// The system parameters whose change marks the document and the plug-in state edited.
bool globalSystemParam(short param)
{
    return param == 1 || (param >= 10 && param <= 18);
}

// What the editor only looks at, though the document keeps it: no edit of the plug-in's state, no change the
// plug-in's host hears of.
bool lookedAt(short element, short param)
{
    return element == EditorAddresses::kPartSoloParam8 && param == EditorAddresses::kCurrentSelectPart;
}

// In voice mode, the multi-side elements a redirected change of the global kind belongs to.
bool globalInVoiceMode(short element, short param)
{
    switch (element)
    {
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 51:
        return true;
    case kMultiCommonParam8:
        return param == kAnalogInsertionConnectType;
    case kArpeggioPartParam8:
        return param == 2 || param == 3;
    default:
        return false;
    }
}

// In voice mode, the elements of the voice-mode models that count as part 0's voice.
bool voiceOfPartZeroInVoiceMode(short element, short param)
{
    switch (element)
    {
    case 39:
    case 40:
    case 41:
    case 42:
    case 49:
    case 54:
    case 55:
    case 57:
    case 59:
        return true;
    case kArpeggioPartParam8:
        return param != 2 && param != 3;
    default:
        return false;
    }
}

quint64 threadKey()
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(QThread::currentThread()));
}

} // namespace R7QRouting

using MemAPI::ApiLock;

using EditorAddresses::kMultiPartParam8;
using EditorAddresses::kPartSoloParam8;
using EditorAddresses::kSystemParam8;
using R7QRouting::globalInVoiceMode;
using R7QRouting::globalSystemParam;
using R7QRouting::kArpeggioCommonFlagParam8;
using R7QRouting::kArpeggioCommonParam8;
using R7QRouting::kArpTypeToVoiceSwitch;
using R7QRouting::kChangeExecute;
using R7QRouting::kChangeTrigger;
using R7QRouting::kIndex;
using R7QRouting::kMuteSwitch;
using R7QRouting::kPartMuteParam8;
using R7QRouting::kReflect;
using R7QRouting::kSoloSwitch;
using R7QRouting::kSystemVoicePartParam8;
using R7QRouting::kVoiceCategory1Main;
using R7QRouting::kVoiceCategory1Sub;
using R7QRouting::kVoiceChange;
using R7QRouting::kVoiceCommonParam8;
using R7QRouting::lookedAt;
using R7QRouting::threadKey;
using R7QRouting::voiceOfPartZeroInVoiceMode;

void R7QIMemAPI::updateLeaf(void* node, std::int32_t index)
{
    ApiLock lock(apiMutex());
    if (m_noteChangedLeaves)
    {
        m_changedLeaves.push_back(ChangedLeaf{node, index, false});
        return;
    }
    tellLeaf(node, index);
}

void R7QIMemAPI::initializeLeaves(void* node)
{
    ApiLock lock(apiMutex());
    if (m_noteChangedLeaves)
    {
        m_changedLeaves.push_back(ChangedLeaf{node, 0, true});
        return;
    }
    tellInitializedLeaves(node);
}

void R7QIMemAPI::tellChangedLeaves(const std::vector<ChangedLeaf>& leaves, bool voiceMode)
{
    for (std::size_t from = 0; from < leaves.size(); from += kLeavesToldPerHold)
    {
        // Between two holds the GUI thread, should it wait, has the mutex first.
        ApiLock lock(apiMutex());
        // A mode switch meanwhile has told every leaf of the mode it shows; these leaves are of the other.
        if (m_voiceMode != voiceMode)
            return;
        const std::size_t to = std::min(leaves.size(), from + kLeavesToldPerHold);
        for (std::size_t at = from; at < to; ++at)
        {
            const ChangedLeaf& leaf = leaves[at];
            if (leaf.initialized)
                tellInitializedLeaves(leaf.node);
            else
                tellLeaf(leaf.node, leaf.index);
        }
    }
}

void R7QIMemAPI::tellLeaf(void* node, std::int32_t index)
{
    ApiLock lock(apiMutex());
    const TMemLeaf given{static_cast<ModelSrv::ModelPart*>(node), index};
    TMemLeaf leaf = given;
    bool redirected = false;
    if (m_voiceMode)
    {
        const TMemLeaf multi = multiLeafOfVoiceMode(given);
        if (multi.node)
        {
            leaf = multi;
            redirected = true;
        }
    }
    const TSingleBaseAddress address = addressFromLeaf(leaf);
    // Elements count from 1: the address 0 is the answer for a leaf without one.
    if (address.element <= 0)
        return;

    const int typeIndex = typeLeafIndex(leaf.node);
    if (m_voiceBufferApplied && typeIndex >= 0 && typeIndex == leaf.index && m_editor)
    {
        // The receivers of the changed effect type hear of it: at once on their own thread, and from another
        // (a bulk the receive thread applies) through the application server's queue, whose hand-over the
        // thread sanitizer sees (Qt's own queue it cannot).
        for (auto it = m_typeChangeReceivers.constBegin(); it != m_typeChangeReceivers.constEnd(); ++it)
        {
            const TMemProxy* proxy = it.key();
            if (proxy->element < 0 || proxy->param < 0 || proxy->channel < 0 ||
                proxy->element != address.element || proxy->param != address.param ||
                proxy->channel != address.channel)
                continue;
            for (const TypeChangeSlot& receiver : it.value())
            {
                auto* target = const_cast<QObject*>(receiver.receiver);
                if (!target || receiver.slot.size() < 2)
                    continue;
                // The slot as SLOT() gives it: a code, then the signature.
                const QByteArray method = QMetaObject::normalizedSignature(receiver.slot.constData() + 1);
                const int index = target->metaObject()->indexOfMethod(method.constData());
                if (index < 0)
                    continue;
                CAppServer::runOrPostCall(target, [target, index]
                                          { (void)target->metaObject()->method(index).invoke(target); });
            }
        }
    }
    else
    {
        ModelServiceIMemAPI::updateLeaf(leaf.node, leaf.index);
        if (redirected && addressFromLeaf(given).element > 0)
            ModelServiceIMemAPI::updateLeaf(given.node, given.index);
    }

    const short element = address.element;
    const short param = address.param;
    const short channel = address.channel;
    switch (element)
    {
    case kSystemVoicePartParam8:
        if (!R7QRouting::validPart(channel))
            break;
        if (param == kChangeTrigger)
        {
            (void)MAPI_setIndParam(R7QRouting::kEditorState, kVoiceChange, channel, 1, R7QRouting::kAllFlags,
                                   ePostUpdate);
            setPartVoiceChanging(channel, true);
        }
        else if (param == kChangeExecute)
        {
            (void)MAPI_initialVoiceParam(channel);
            (void)MAPI_setIndParam(R7QRouting::kEditFlag, R7QRouting::kEditFlagVoice, channel, 0,
                                   R7QRouting::kAllFlags, ePostUpdate);
            (void)MAPI_setIndParam(R7QRouting::kEditorState, kVoiceChange, channel, 0, R7QRouting::kAllFlags,
                                   ePostUpdate);
            setPartVoiceChanging(channel, false);
            // The instrument's voice change comes on the receive thread: the signal is raised on the editor
            // object's (GUI) thread, through the application server's queue.
            if (R7QQObject* editor = m_editor)
                CAppServer::runOrPostCall(editor, [editor, channel] { emit editor->voiceChanged(channel); });
        }
        break;
    case kPartMuteParam8:
        if (param == kMuteSwitch && m_syncReady.load())
            (void)MAPI_setIndParam(kPartSoloParam8, kSoloSwitch, 0, 0, R7QRouting::kAllFlags, ePostUpdate);
        else if (param == 2)
            updateInside(R7QRouting::kEditorState, kVoiceChange, channel);
        break;
    case R7QRouting::kVoiceCommon:
        if (param == R7QRouting::kType)
            updateInside(R7QRouting::kEditorState, kVoiceChange, channel);
        break;
    case kVoiceCommonParam8:
        if (param == kVoiceCategory1Main)
        {
            const TMemLeaf sub =
                ModelServiceIMemAPI::leafFromAddress(kVoiceCommonParam8, kVoiceCategory1Sub, channel);
            if (sub.node)
                ModelServiceIMemAPI::updateLeaf(sub.node, sub.index);
        }
        break;
    case R7QRouting::kArpeggioPartParam16:
        if (m_arpeggioBufferApplied && R7QRouting::validPart(channel) &&
            MAPI_getIndParam(kArpeggioCommonFlagParam8, kReflect, 0, false, nullptr) == 0 &&
            MAPI_getIndParam(kMultiPartParam8, kArpTypeToVoiceSwitch, channel, false, nullptr) != 0 &&
            MAPI_getIndParam(kArpeggioCommonParam8, kIndex, 0, false, nullptr) == param - 1)
        {
            const int type =
                MAPI_getIndParam(R7QRouting::kArpeggioPartParam16, param, channel, false, nullptr);
            const bool stopped = m_stopSendMidi.exchange(true);
            applyArpeggioVoice(channel, type);
            if (!stopped)
                m_stopSendMidi = false;
        }
        break;
    case kArpeggioCommonParam8:
        if (param == kIndex && m_arpeggioBufferApplied &&
            MAPI_getIndParam(kArpeggioCommonFlagParam8, kReflect, 0, false, nullptr) == 0)
        {
            const int selected = MAPI_getIndParam(kArpeggioCommonParam8, kIndex, 0, false, nullptr);
            const bool stopped = m_stopSendMidi.exchange(true);
            for (short part = 0; part < R7QRouting::kParts; ++part)
            {
                if (MAPI_getIndParam(kMultiPartParam8, kArpTypeToVoiceSwitch, part, false, nullptr) == 0)
                    continue;
                applyArpeggioVoice(part,
                                   MAPI_getIndParam(R7QRouting::kArpeggioPartParam16,
                                                    static_cast<short>(selected + 1), part, false, nullptr));
            }
            if (!stopped)
                m_stopSendMidi = false;
        }
        break;
    default:
        break;
    }

    if (assistant())
    {
        // A look and a library's try mark the document (kAll), but not the plug-in's state (kVST): the
        // library marks that for the tries it keeps.
        const bool suppressed = m_initialisingEffectBypass || m_loadingStream || m_changingMode ||
                                m_initialisingEditorData || lookedAt(element, param) ||
                                m_trialSteps.load() > 0;
        const auto mark = [this](short flag, short part)
        { (void)MAPI_setIndParam(R7QRouting::kEditFlag, flag, part, 1, R7QRouting::kAllFlags, ePostUpdate); };
        if (element == kSystemParam8 && globalSystemParam(param))
        {
            mark(R7QRouting::kEditFlagAll, 0);
            if (!suppressed)
                mark(R7QRouting::kEditFlagVst, 0);
            mark(R7QRouting::kEditFlagGlobal, 0);
        }
        else if (element >= 14 && element <= 212)
        {
            mark(R7QRouting::kEditFlagAll, 0);
            if (!suppressed)
                mark(R7QRouting::kEditFlagVst, 0);
            if (element >= 19 && element <= 34)
                mark(R7QRouting::kEditFlagGlobal, 0);
            else if (element >= 37 && element <= 59)
            {
                if (!m_voiceMode)
                    mark(R7QRouting::kEditFlagMulti, 0);
                else if (redirected && globalInVoiceMode(element, param))
                    mark(R7QRouting::kEditFlagGlobal, 0);
            }
        }

        int part = -1;
        if (R7QAssistant* product = MAPI_getR7QAssistant())
            part = product->getVoicePart(given.node);
        if (part < 0 && m_voiceMode && voiceOfPartZeroInVoiceMode(element, param))
            part = 0;
        if (R7QRouting::validPart(part) && !isPartVoiceChanging(part))
            mark(R7QRouting::kEditFlagVoice, static_cast<short>(part));
    }

    vstParameterValueChange(element, param, channel);
}

void R7QIMemAPI::applyArpeggioVoice(short part, int type)
{
    m_partVoiceChangeStamps[part] = QTime::currentTime();
    const int row = type - 1;
    if (row < 0 || row >= static_cast<int>(R7QArpeggio::kArpeggioToVoiceLookups))
        return;
    const R7QArpeggio::VoiceOfArpeggio& voice =
        R7QArpeggio::ArpeggioToVoiceTable[static_cast<std::size_t>(row)];
    (void)MAPI_setIndParam(R7QRouting::kMultiPartVoice, R7QRouting::kBankSelectMsb, part, voice.msb,
                           R7QRouting::kAllFlags, ePostUpdate);
    (void)MAPI_setIndParam(R7QRouting::kMultiPartVoice, R7QRouting::kBankSelectLsb, part, voice.lsb,
                           R7QRouting::kAllFlags, ePostUpdate);
    if (R7QAssistant* product = MAPI_getR7QAssistant())
        product->voiceChangeWithoutExcludingVoice(part, voice.program - 1);
}

void R7QIMemAPI::updateInside(short element, short param, short channel)
{
    if (element == R7QRouting::kEditFlag && param == R7QRouting::kEditFlagVst && channel == 0 &&
        m_loadingStream)
        return;
    vstParameterValueChange(element, param, channel);
    ModelServiceIMemAPI::updateInside(element, param, channel);
}

void R7QIMemAPI::tellInitializedLeaves(void* node)
{
    ApiLock lock(apiMutex());
    const int index = typeLeafIndex(node);
    if (index < 0)
        return;
    const TMemLeaf given{static_cast<ModelSrv::ModelPart*>(node), index};
    if (m_voiceMode)
    {
        const TMemLeaf multi = multiLeafOfVoiceMode(given);
        if (multi.node)
        {
            ModelServiceIMemAPI::updateLeaf(multi.node, multi.index);
            if (addressFromLeaf(given).element > 0)
                ModelServiceIMemAPI::updateLeaf(given.node, given.index);
            return;
        }
    }
    ModelServiceIMemAPI::updateLeaf(given.node, given.index);
}

TMemLeaf R7QIMemAPI::leafFromAddress(short element, short param, short channel) const
{
    ApiLock lock(apiMutex());
    const TMemLeaf leaf = ModelServiceIMemAPI::leafFromAddress(element, param, channel);
    if (m_voiceMode && leaf.node)
    {
        const TMemLeaf voice = voiceModeLeaf(leaf);
        if (voice.node)
            return voice;
    }
    return leaf;
}

TMemLeaf R7QIMemAPI::leafFromParamID(quint32 id) const
{
    ApiLock lock(apiMutex());
    if (id == m_lastParamId && m_lastParamId != 0)
        return m_lastParamLeaf;
    m_lastParamId = id;
    TMemLeaf leaf{nullptr, -1};
    const auto found = m_vstLeaves.constFind(id);
    if (found != m_vstLeaves.constEnd())
    {
        leaf = found.value();
        if (m_voiceMode)
        {
            const TMemLeaf voice = voiceModeLeaf(leaf);
            if (voice.node)
                leaf = voice;
        }
    }
    m_lastParamLeaf = leaf;
    return leaf;
}

void R7QIMemAPI::vstParameterValueChange(short element, short param, short channel)
{
    if (!m_vstConnection.isSet())
        return;
    // A compare exchanges the edited data for the compared and back: that is no change. While it runs the
    // host hears no values, so what else changes (a global value, kept after the compare) reaches it as a
    // change of its saved state only.
    const bool comparing = m_compareMulti || m_compareVoice;
    if (comparing && m_compareThread.load() == threadKey())
        return;
    int status = kFailure;
    const quint32 id = MAPI_getVSTParamID(element, param, channel, &status);
    const bool parameter = status == kSuccess && !comparing;
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
    {
        // The plug-in follows every change of the state the host saves but a look and a library's tries; a
        // value the host has just set is the host's own and goes back to it as nothing more.
        if (m_trialSteps.load() == 0 && !lookedAt(element, param))
            connection->editorChangeNotification(element, param, channel, parameter ? id : 0);
        if (parameter && m_vstValueThread.load() != threadKey())
            connection->valueChangedNotification(id);
    }
}

void R7QIMemAPI::noteSavedStateChange()
{
    // Marked as an edited value marks the document; a load or an initialisation clears the marks at its end.
    bool mark = false;
    {
        ApiLock lock(apiMutex());
        mark = !m_loadingStream && !m_initialisingEditorData;
    }
    if (mark)
        for (const short flag : {R7QRouting::kEditFlagAll, R7QRouting::kEditFlagVst})
            if (MAPI_getIndParam(R7QRouting::kEditFlag, flag, 0, false, nullptr) == 0)
                (void)MAPI_setIndParam(R7QRouting::kEditFlag, flag, 0, 1, R7QRouting::kAllFlags, ePostUpdate);
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->editorSavedStateNotification();
}

void R7QIMemAPI::notePreferenceChange()
{
    if (MAPI_getVSTHostType() == VSTHostType::kStandaloneHost)
        return;
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->editorSavedStateNotification();
}

void R7QIMemAPI::noteOperationBegins()
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->editorOperationNotification();
}

void R7QIMemAPI::setStreamLoading(bool loading)
{
    ApiLock lock(apiMutex());
    m_loadingStream = loading;
}

// --- the parts' voice changes ---------------------------------------------------------------------------

void R7QIMemAPI::setPartVoiceChanging(int part, bool changing)
{
    if (!R7QRouting::validPart(part))
        return;
    std::lock_guard locker(m_voiceChangeMutex);
    m_partVoiceChangePending[part] = changing;
    if (!changing)
        m_partVoiceChangeDone[part].notify_one();
}

bool R7QIMemAPI::isPartVoiceChanging(int part) const
{
    if (!R7QRouting::validPart(part))
        return false;
    std::lock_guard locker(m_voiceChangeMutex);
    return m_partVoiceChangePending[part];
}

bool R7QIMemAPI::waitVoiceChangeDone(int part, int timeoutMs)
{
    if (!R7QRouting::validPart(part))
        return true;
    std::unique_lock locker(m_voiceChangeMutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return m_partVoiceChangeDone[part].wait_until(locker, deadline,
                                                  [&] { return !m_partVoiceChangePending[part]; });
}

QTime R7QIMemAPI::partVoiceChangeStamp(int part) const
{
    ApiLock lock(apiMutex());
    return R7QRouting::validPart(part) ? m_partVoiceChangeStamps[part] : QTime();
}
