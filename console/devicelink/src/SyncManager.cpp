/*
 * Runs a sync between editor and instrument as a queue of weighted features, one at a time. After
 * claimSync has taken the sync flag, startQueue measures the queue and syncNextFeature turns each
 * feature into parameter addresses for the sender or into bulks for the memory API. Both kinds of
 * step report to progressed, which scales the step's percent to the whole sync and starts the next
 * feature at 100. A sync ends in endSyncAbort or errorOccured, which both stop the echo filter,
 * release the flag and then tell the listeners.
 */
#include "devicelink/SyncManager.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>

#include <algorithm>

#include "devicelink/MidiReceive.h"
#include "devicelink/SyncParamSender.h"
#include "memapi/EditorAddresses.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/Helpers.h"

using R7QEditorMidi::Address;
using R7QEditorMidi::kADInputInsertionConnectTypeAdrs;
using R7QEditorMidi::kARPMIDIOutChannelAdrs;
using R7QEditorMidi::kARPMIDIOutSwitchAdrs;
using R7QEditorMidi::kAssign1ControlNumberAdrs;
using R7QEditorMidi::kAssign2ControlNumberAdrs;
using R7QEditorMidi::kAssignableSwitch1AssignAdrs;
using R7QEditorMidi::kAssignableSwitch2AssignAdrs;
using R7QEditorMidi::kAssignableSwitchAdrs;
using R7QEditorMidi::kBasicReceiveChannelAdrs;
using R7QEditorMidi::kBasicTransmitChannelAdrs;
using R7QEditorMidi::kBCControlNumberAdrs;
using R7QEditorMidi::kControllerResetAdrs;
using R7QEditorMidi::kEfBypassSwitchAdrs;
using R7QEditorMidi::kFC1ControlNumberAdrs;
using R7QEditorMidi::kFC2ControlNumberAdrs;
using R7QEditorMidi::kFSAssignAdrs;
using R7QEditorMidi::kLocalSwitchAdrs;
using R7QEditorMidi::kMasterNoteShiftAdrs;
using R7QEditorMidi::kMasterTuneAdrs;
using R7QEditorMidi::kMasterVolumeAdrs;
using R7QEditorMidi::kMidiClockOutAdrs;
using R7QEditorMidi::kMidiSyncAdrs;
using R7QEditorMidi::kModeChangeAdrs;
using R7QEditorMidi::kMultiNumberAdrs;
using R7QEditorMidi::kMuteAdrs;
using R7QEditorMidi::kPoweronModeAdrs;
using R7QEditorMidi::kQuickSetupAdrs;
using R7QEditorMidi::kRBControlNumberAdrs;
using R7QEditorMidi::kReceiveTransmitBankSelectAdrs;
using R7QEditorMidi::kReceiveTransmitProgramChangeAdrs;
using R7QEditorMidi::kSoloAdrs;
using R7QEditorMidi::kSyncFromInstrument;
using R7QEditorMidi::kSyncToInstrument;
using R7QEditorMidi::kTempoInternalExternalAdrs;
using R7QEditorMidi::kVoiceModeVoiceBankLSBAdrs;
using R7QEditorMidi::kVoiceModeVoiceBankMSBAdrs;
using R7QEditorMidi::kVoiceModeVoiceNumberAdrs;
using R7QEditorMidi::SSendAdrs;
using R7QEditorMidi::SyncDirection;

namespace sync_manager
{
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;

// The signal types the managers carry across threads, by the names their string connections use.
void registerTypes()
{
    // The static initialiser runs once, at the first construction of a manager; later managers
    // find the types registered.
    static const bool registered = []
    {
        qRegisterMetaType<Bulk::Error>("Bulk::Error");
        qRegisterMetaType<Bulk::BulkType>("Bulk::BulkType");
        qRegisterMetaType<R7QEditorMidi::SyncDirection>("R7QEditorMidi::SyncDirection");
        qRegisterMetaType<R7QEditorMidi::Address>("R7QEditorMidi::Address");
        qRegisterMetaType<CSyncManager::SyncFeature>("CSyncManager::SyncFeature");
        return true;
    }();
    (void)registered;
}

// Incoming changes to these addresses are ignored while the current voice is sent to the
// instrument.
const Address kVoiceNumberEchoes[] = {kVoiceModeVoiceBankMSBAdrs, kVoiceModeVoiceBankLSBAdrs,
                                      kVoiceModeVoiceNumberAdrs};
} // namespace sync_manager

// With a null api there is no editor object either, and syncNextFeature and claimSync return
// false. The sender is given m_editor, so that member has to be initialised before m_sender.
CSyncManager::CSyncManager(R7QIMemAPI* api)
    : m_editor(api ? qobject_cast<R7QQObject*>(api->MAPI_qself()) : nullptr), m_api(api),
      m_sender(new CSyncParamSender(api, m_editor))
{
    sync_manager::registerTypes();
    // The sender's steps end on the receive thread when the instrument answers: each reaches this thread
    // through the application server's queue, in order with a refusal.
    connect(
        m_sender, &CSyncParamSender::progress, this,
        [this](int percent) { CAppServer::runOrPostCall(this, [this, percent] { progressed(percent); }); },
        Qt::DirectConnection);
    // A refusal may come from the receive worker and always comes in the middle of a step: it fails the sync
    // later, on this thread.
    CAppServer::connectToGuiThread(m_sender, &CSyncParamSender::requestRefused, this,
                                   &CSyncManager::slotSyncError);
    // Weights are relative shares, not percentages: progressed divides by the sum over the
    // features actually queued.
    m_weights.insert(kFeatureMode, kWeight1);
    m_weights.insert(kFeatureSystemParameters, kWeight1);
    m_weights.insert(kFeatureNames, kWeight2);
    m_weights.insert(kFeatureQuickSetup, kWeight1);
    m_weights.insert(kFeatureGlobalBulk, kWeight3);
    m_weights.insert(kFeatureGlobalParameters, kWeight3);
    m_weights.insert(kFeatureCurrentBulk, kWeight5);
    m_weights.insert(kFeatureCurrentVoiceNumber, kWeight1);
    m_weights.insert(kFeatureVoices, kWeight50);
    m_weights.insert(kFeatureUserNormal1, kWeight10);
    m_weights.insert(kFeatureUserNormal2, kWeight10);
    m_weights.insert(kFeatureUserNormal3, kWeight10);
    m_weights.insert(kFeatureUserNormal4, kWeight10);
    m_weights.insert(kFeatureUserDrum, kWeight8);
    m_weights.insert(kFeaturePresetFavorites, kWeight10);
    // The default connection type queues the call when the signal is emitted from another thread;
    // syncErrorForcibly relies on this.
    connect(this, &CSyncManager::forceSyncError, this, &CSyncManager::slotSyncError);
}

CSyncManager::~CSyncManager()
{
    delete m_sender;
}

bool CSyncManager::start()
{
    return false;
}

// --- weights and queues ---

CSyncManager::SyncFeatureWeight CSyncManager::getWeight(SyncFeature feature) const
{
    // A feature without an entry weighs 0 and so adds nothing to the progress.
    return m_weights.value(feature, static_cast<SyncFeatureWeight>(0));
}

// Sums the features still waiting. The running one has already left the queue, so it is not
// counted.
int CSyncManager::getRemainingWeight() const
{
    int sum = 0;
    for (SyncFeature feature : m_queue)
        sum += getWeight(feature);
    return sum;
}

// The first weight given for a feature stays; a later call does not replace it.
void CSyncManager::appendWeightPair(SyncFeature feature, SyncFeatureWeight weight)
{
    if (!m_weights.contains(feature))
        m_weights.insert(feature, weight);
}

void CSyncManager::enqueueData(QList<SSendAdrs>& queue, const Address& address, SyncDirection direction)
{
    queue.append(SSendAdrs(address, direction));
}

// Mode value 0 is voice mode; other values count as multi mode. Needs a non-null m_api, which
// syncNextFeature checks beforehand.
bool CSyncManager::isVoiceMode() const
{
    return m_api->MAPI_getIndParam(sync_manager::kEditorState, sync_manager::kMode, 0, false, nullptr) == 0;
}

// Without an editor object the flag counts as not held, and progressed and errorOccured then
// return early.
bool CSyncManager::syncFlagHeld() const
{
    return m_editor ? m_editor->isBulkTransmitting() : false;
}

// --- the steps ---

bool CSyncManager::syncNextFeature()
{
    // False means that no step was started: the queue is empty, there is no API, the feature is
    // unknown or the sender did not start.
    if (m_queue.isEmpty() || !m_api)
        return false;
    // Read again for each feature, because an earlier step may have changed the mode and the mode
    // decides what the later ones transfer.
    const bool voiceMode = isVoiceMode();
    m_current = m_queue.takeFirst();
    QList<SSendAdrs> addresses;
    QList<Bulk::BulkType> lists;
    SyncDirection direction = kSyncFromInstrument;

    switch (m_current)
    {
    case kFeatureMode:
    {
        // The mode goes to the instrument only if the current setting is enabled and points that
        // way; otherwise it is fetched.
        const SyncSetting& current = setting(kSettingCurrent);
        enqueueData(addresses, kModeChangeAdrs,
                    current.enabled && current.direction == kSyncToInstrument ? kSyncToInstrument
                                                                              : kSyncFromInstrument);
        break;
    }
    // System parameters come from the instrument whatever directions the settings hold.
    case kFeatureSystemParameters:
        for (const Address& address :
             {kQuickSetupAdrs, kMasterNoteShiftAdrs, kMasterTuneAdrs, kControllerResetAdrs, kLocalSwitchAdrs,
              kBasicReceiveChannelAdrs, kBasicTransmitChannelAdrs, kReceiveTransmitBankSelectAdrs,
              kReceiveTransmitProgramChangeAdrs, kPoweronModeAdrs, kMidiSyncAdrs, kMidiClockOutAdrs})
            enqueueData(addresses, address, kSyncFromInstrument);
        if (!voiceMode)
            enqueueData(addresses, kMultiNumberAdrs, kSyncFromInstrument);
        enqueueData(addresses, kTempoInternalExternalAdrs, kSyncFromInstrument);
        break;
    case kFeatureGlobalParameters:
    {
        const SyncDirection global = setting(kSettingGlobal).direction;
        for (const Address& address : {kMasterVolumeAdrs, kAssignableSwitchAdrs, kEfBypassSwitchAdrs})
            enqueueData(addresses, address, global);
        // The arpeggio output belongs to voice mode, mute and solo to multi mode; the other global
        // addresses but the last are common to both.
        if (voiceMode)
        {
            enqueueData(addresses, kARPMIDIOutSwitchAdrs, global);
            enqueueData(addresses, kARPMIDIOutChannelAdrs, global);
        }
        else
        {
            enqueueData(addresses, kMuteAdrs, global);
            enqueueData(addresses, kSoloAdrs, global);
        }
        for (const Address& address :
             {kRBControlNumberAdrs, kFSAssignAdrs, kAssign1ControlNumberAdrs, kAssign2ControlNumberAdrs,
              kBCControlNumberAdrs, kFC1ControlNumberAdrs, kFC2ControlNumberAdrs,
              kAssignableSwitch1AssignAdrs, kAssignableSwitch2AssignAdrs})
            enqueueData(addresses, address, global);
        if (voiceMode)
            enqueueData(addresses, kADInputInsertionConnectTypeAdrs, global);
        break;
    }
    case kFeatureCurrentVoiceNumber:
    {
        if (!voiceMode)
        {
            // Nothing to transfer in multi mode: the feature completes through the bulk progress.
            if (m_editor)
            {
                // The 100 is what lets progressed move on to the next feature; returning true
                // alone would leave the queue standing.
                m_editor->emitBulkProgress(0);
                m_editor->emitBulkProgress(100);
            }
            else
            {
                progressed(0);
                progressed(100);
            }
            return true;
        }
        const SyncDirection current = setting(kSettingCurrent).direction;
        for (const Address& address :
             {kVoiceModeVoiceBankMSBAdrs, kVoiceModeVoiceBankLSBAdrs, kVoiceModeVoiceNumberAdrs})
            enqueueData(addresses, address, current);
        break;
    }
    // Names and the quick setup keep the default direction, from the instrument.
    case kFeatureNames:
        lists = {Bulk::kUserArpNameBulk, Bulk::kUserMultiNameBulk};
        break;
    case kFeatureQuickSetup:
        lists = {Bulk::kQuickSetupBulk};
        break;
    case kFeatureGlobalBulk:
        if (voiceMode)
            lists.append(Bulk::kSystemBulk);
        lists.append(Bulk::kMicroTuningBulk);
        direction = setting(kSettingGlobal).direction;
        break;
    case kFeatureCurrentBulk:
        lists = {voiceMode ? Bulk::kCurrentVoiceBulk : Bulk::kMultiBulk};
        direction = setting(kSettingCurrent).direction;
        break;
    case kFeatureVoices:
        // All six lists travel in one step under one direction, while the features below move a
        // single list each under its own setting.
        lists = {Bulk::kUserNormal1Bulk, Bulk::kUserNormal2Bulk, Bulk::kUserNormal3Bulk,
                 Bulk::kUserNormal4Bulk, Bulk::kUserDrumBulk,    Bulk::kPresetFavoriteBulk};
        direction = setting(kSettingVoices).direction;
        break;
    case kFeatureUserNormal1:
    case kFeatureUserNormal2:
    case kFeatureUserNormal3:
    case kFeatureUserNormal4:
    case kFeatureUserDrum:
    case kFeaturePresetFavorites:
    {
        // One offset selects the feature, the bulk type and the setting: kFeatureUserNormal1 gives
        // 0 and so kUserNormal1Bulk and kSettingUserNormal1. The three enumerations must therefore
        // list these six entries in the same order without gaps.
        const int offset = m_current - kFeatureUserNormal1;
        lists = {static_cast<Bulk::BulkType>(Bulk::kUserNormal1Bulk + offset)};
        direction = setting(static_cast<SettingIndex>(kSettingUserNormal1 + offset)).direction;
        break;
    }
    default:
        return false;
    }

    // A feature that named no bulks is transferred as single parameters by the sender.
    if (lists.isEmpty())
    {
        m_sender->setAddressQueue(addresses);
        m_sender->setDeviceNumber(deviceNumber);
        return m_sender->start();
    }
    // All bulks of the step are prepared before the transfer is set going by the one call below.
    for (Bulk::BulkType type : lists)
        (void)m_api->MAPI_prepareBulk(type);
    // Once a bulk step has run, abort no longer ends the sync itself; the end then comes through
    // slotBulkEnd or an error.
    m_bulkStepRun = true;
    emit syncNext(m_current, direction);
    if (direction == kSyncToInstrument)
        (void)m_api->MAPI_sendNextBulk();
    else
        (void)m_api->MAPI_requestNextBulk();
    return true;
}

void CSyncManager::progressed(int percent)
{
    // Drops progress that arrives after the sync has ended, and keeps the division below from a
    // zero total.
    if (!m_running || !syncFlagHeld() || m_totalWeight <= 0)
        return;
    const int p = std::clamp(percent, 0, 100);
    const int total = m_totalWeight;
    const int weight = getWeight(m_current);
    const int remaining = getRemainingWeight();
    // Finished weight counts in full, the current one by its percent. With total 20, current 5 and
    // 10 still queued, 5 are done, so p = 40 gives (500 + 200) / 20 = 35.
    int overall = ((total - weight - remaining) * 100 + p * weight) / total;
    // 100 stands for the end of the sync, so an unfinished step is held at 99. A last feature of
    // weight 0 would otherwise show 100 as soon as it starts.
    if (p == 100 && m_queue.isEmpty())
        overall = 100;
    else if (overall > 99 && p != 100)
        overall = 99;
    if (overall != m_lastPercent)
    {
        // Listeners see at most 99 here, while m_lastPercent keeps the 100 that abort and
        // endSyncAbort test. The final 100 goes out from endSyncAbort.
        emit syncProgress(std::min(overall, 99));
        m_lastPercent = overall;
    }
    if (overall == 100)
    {
        (void)m_api->MAPI_allReceivedBulkProcess();
        // Ends a sync made of parameter steps at once; after a bulk step it only empties the
        // queue.
        abort();
    }
    else if (p == 100)
    {
        (void)m_api->MAPI_allReceivedBulkProcess();
        (void)syncNextFeature();
    }
}

// --- the ends ---

void CSyncManager::abort()
{
    // With an empty queue no further feature can start. The sync is ended here only if it reached
    // 100 without a bulk step; in other cases the caller or the bulk end has to finish it.
    m_queue.clear();
    if (!m_bulkStepRun && m_lastPercent >= 100)
        endSyncAbort(true);
}

void CSyncManager::releaseSync()
{
    // The signals are cut and m_running cleared before the bulk is aborted, so whatever the abort
    // emits does not come back into this sync.
    connectBulkSignals(false);
    m_running = false;
    (void)m_api->MAPI_resetSyncReadyFlag();
    (void)m_api->MAPI_abortBulk();
}

void CSyncManager::endSyncAbort(bool complete)
{
    // A successful bulk end is ignored until the whole sync stands at 100, since features may
    // still be waiting. An unsuccessful one ends the sync at any percent.
    if (!m_api || (complete && m_lastPercent < 100))
        return;
    stopIgnoringVoiceNumberEchoes();
    // An incomplete end is capped at 99, so listeners can tell it from a finished sync by the
    // number alone.
    m_lastPercent = std::min(m_lastPercent.load(), complete ? 100 : 99);
    communicateTerminate(m_lastPercent);
    releaseSync();
    // Sent before the percent is reset, as the listeners need the final value.
    emit syncAbort(m_lastPercent);
    m_lastPercent = 0;
}

void CSyncManager::errorOccured(Bulk::Error error)
{
    if (!m_api || !m_running || !syncFlagHeld())
        return;
    // The ending below runs on the main thread only. From another thread the error is posted
    // there, and if the application server does not take the event, a queued Qt call carries it
    // instead.
    if (!NS_Utilities::mainThreadRunning())
    {
        if (!CAppServer::postMarshallEvent(
                new TMarshallEvent(this, &CSyncManager::errorOccured_bridge, static_cast<int>(error))))
            QMetaObject::invokeMethod(
                this, [this, error] { errorOccured(error); }, Qt::QueuedConnection);
        return;
    }
    stopIgnoringVoiceNumberEchoes();
    // Emptying the queue comes first, so that no new feature starts while the error is handled.
    abort();
    if (!m_running)
        return; // abort ended a sync that had already completed
    communicateTerminate(m_lastPercent);
    releaseSync();
    emit syncError(error);
    // Listeners get the reason first and then the percent reached. The percent is not cleared
    // here; claimSync sets it to 0 for the next sync.
    if (m_lastPercent <= 99)
        emit syncAbort(m_lastPercent);
}

// Static form for the marshalled event, which carries the error as an int; a target of another
// class is ignored.
void CSyncManager::errorOccured_bridge(QObject* target, int error)
{
    if (auto* manager = qobject_cast<CSyncManager*>(target))
        manager->errorOccured(static_cast<Bulk::Error>(error));
}

void CSyncManager::slotBulkEnd(bool complete)
{
    endSyncAbort(complete);
}

void CSyncManager::slotSyncError()
{
    errorOccured(Bulk::kErrorSync);
}

void CSyncManager::syncErrorForcibly()
{
    if (QThread::currentThread() == thread())
        errorOccured(Bulk::kErrorSync);
    else
        emit forceSyncError();
}

// --- helpers of the subclasses ---

bool CSyncManager::claimSync()
{
    if (!m_api)
        return false;
    // The flag is held in the memory API, and releaseSync gives it back. If this manager's own
    // sync is the one running, no busy error is emitted, as listeners could take it for a failure
    // of that sync.
    if (!m_api->MAPI_trySetSyncReadyFlag())
    {
        // The user asked for a transfer and gets none: the dialog that asked says why.
        if (!m_running)
            emit syncError(Bulk::kErrorBusy);
        return false;
    }
    m_running = true;
    m_lastPercent = 0;
    return true;
}

void CSyncManager::connectBulkSignals(bool connect)
{
    if (!m_api)
        return;
    // These texts are matched by name at run time, so a changed signature of a slot compiles but
    // no longer connects.
    const char* const pairs[3][2] = {{SIGNAL(bulkProgress(int)), SLOT(progressed(int))},
                                     {SIGNAL(bulkError(Bulk::Error)), SLOT(errorOccured(Bulk::Error))},
                                     {SIGNAL(bulkEnd(bool)), SLOT(slotBulkEnd(bool))}};
    for (const auto& pair : pairs)
    {
        // Never twice: a connection left by an earlier sync goes first.
        (void)m_api->MAPI_signalSlot(pair[0], this, pair[1], false);
        if (connect)
            (void)m_api->MAPI_signalSlot(pair[0], this, pair[1], true);
    }
}

void CSyncManager::ignoreVoiceNumberEchoes()
{
    // Only a voice number sent to the instrument needs its echoes ignored; when it is fetched, the
    // same addresses must be received.
    const SyncSetting& current = setting(kSettingCurrent);
    if (!current.enabled || current.direction != kSyncToInstrument)
        return;
    m_ignoringEchoes = true;
    if (CMidiReceive* dispatcher = m_api->receiveDispatcher())
        for (const Address& address : sync_manager::kVoiceNumberEchoes)
            dispatcher->setIgnoreParameterChangeAddress(address, true);
}

void CSyncManager::stopIgnoringVoiceNumberEchoes()
{
    // The flag lets every ending path call this, whether or not echoes were being ignored.
    if (!m_ignoringEchoes)
        return;
    if (CMidiReceive* dispatcher = m_api->receiveDispatcher())
        for (const Address& address : sync_manager::kVoiceNumberEchoes)
            dispatcher->setIgnoreParameterChangeAddress(address, false);
    m_ignoringEchoes = false;
}

bool CSyncManager::startQueue(const QList<SyncFeature>& queue)
{
    m_queue = queue;
    // Measured while the queue is still whole, because syncNextFeature takes features out of it.
    m_totalWeight = getRemainingWeight();
    // Has to precede the first step, so that no echo arrives before it is being ignored.
    ignoreVoiceNumberEchoes();
    if (m_queue.isEmpty())
    {
        // Nothing to transfer: the sync is complete at once and frees the flag.
        m_lastPercent = 100;
        // Relies on the 100 just set: endSyncAbort returns without releasing anything if a
        // complete end comes at a lower percent.
        endSyncAbort(true);
        return true;
    }
    return syncNextFeature();
}
