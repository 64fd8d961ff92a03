/*
 * Fills the feature queues that the base CSyncManager works through, in two variants. The
 * automatic sync first asks the instrument who it is: start sends the identity request, and the
 * answer comes back by signal to recieveMachineVer, receiveIncorrectHardware or errorOccured. Only
 * version 0 leads on to syncStart, which builds and starts the queue. The data sync asks for no
 * identity and builds its queue directly in start. Both read syncSettings, so these have to be set
 * before start is called.
 */
#include "devicelink/AutoSyncManager.h"

#include "devicelink/IdentityRequest.h"
#include "memapi/EditorAddresses.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace auto_sync_manager
{
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
} // namespace auto_sync_manager

// --- the automatic sync ---

CAutoSyncManager::CAutoSyncManager(R7QIMemAPI* api) : CSyncManager(api)
{
    // Without an identity request nothing is connected here, and start ends with kErrorSync when
    // it finds none either.
    if (CIdentityRequest* identity = api ? api->MAPI_getIdentityRequest() : nullptr)
    {
        connect(identity, &CIdentityRequest::emitTimeOutErr, this, &CAutoSyncManager::errorOccured);
        connect(identity, &CIdentityRequest::emitMachineVersion, this, &CAutoSyncManager::recieveMachineVer);
        connect(identity, &CIdentityRequest::emitIncorrectHardware, this,
                &CAutoSyncManager::receiveIncorrectHardware);
    }
}

CAutoSyncManager::~CAutoSyncManager() = default;

bool CAutoSyncManager::isStartingOrRunning() const
{
    const int state = m_state.load();
    return state == kStateWaitingIdentity || state == kStateSyncing;
}

bool CAutoSyncManager::start()
{
    if (!claimSync())
        return false;
    if (!m_api->MAPI_isEditorPortConnection())
    {
        errorOccured(Bulk::kErrorPort);
        return false;
    }
    CIdentityRequest* identity = m_api->MAPI_getIdentityRequest();
    if (!identity)
    {
        errorOccured(Bulk::kErrorSync);
        return false;
    }
    if (R7QAssistant* assistant = m_api->MAPI_getR7QAssistant())
    {
        (void)m_api->MAPI_lock(true);
        assistant->setDeviceNumber(deviceNumber);
        (void)m_api->MAPI_lock(false);
    }
    m_totalWeight = 0;
    // The state has to be set before the request goes out: recieveMachineVer ignores a version 0
    // that arrives in another state.
    m_state = kStateWaitingIdentity;
    identity->sendSysEx();
    return true;
}

void CAutoSyncManager::recieveMachineVer(int version)
{
    // Any version but 0 is reported as kErrorFirmware whatever the state.
    if (version != 0)
        errorOccured(Bulk::kErrorFirmware);
    else if (m_state.load() == kStateWaitingIdentity)
        syncStart();
}

void CAutoSyncManager::receiveIncorrectHardware()
{
    errorOccured(Bulk::kErrorHardware);
}

void CAutoSyncManager::syncStart()
{
    m_state = kStateSyncing;
    m_bulkStepRun = false;
    (void)m_api->MAPI_flushUndoBuffers();
    // Connected before startQueue, so that the first step's signals already have a receiver.
    connectBulkSignals(true);
    (void)m_api->MAPI_sendCompareAuditionRequest();

    // These four are queued whatever the settings say. With only kSettingCurrent enabled the queue
    // holds six features: these and the two for the current voice.
    QList<SyncFeature> queue{kFeatureMode, kFeatureSystemParameters, kFeatureQuickSetup, kFeatureNames};
    if (syncSettings[kSettingGlobal].enabled)
        queue << kFeatureGlobalParameters << kFeatureGlobalBulk;
    if (syncSettings[kSettingCurrent].enabled)
        queue << kFeatureCurrentVoiceNumber << kFeatureCurrentBulk;
    if (syncSettings[kSettingVoices].enabled)
        queue << kFeatureVoices;
    (void)startQueue(queue);
}

void CAutoSyncManager::communicateTerminate(int percent)
{
    m_state = kStateTerminated;
    // A run that ended below 100 percent stops here and does not write kOnlineValue.
    if (percent < 100)
        return;
    (void)m_api->MAPI_setIndParam(auto_sync_manager::kEditorState, auto_sync_manager::kOnline, 0,
                                  auto_sync_manager::kOnlineValue, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    (void)m_api->MAPI_sendCompareAuditionRequest();
}

// --- the data sync ---

CDataSyncManager::CDataSyncManager(R7QIMemAPI* api) : CSyncManager(api) {}

CDataSyncManager::~CDataSyncManager() = default;

bool CDataSyncManager::start()
{
    m_bulkStepRun = false;
    if (!claimSync())
        return false;
    if (!m_api->MAPI_isEditorPortConnection())
    {
        errorOccured(Bulk::kErrorPort);
        return false;
    }
    connectBulkSignals(true);
    QList<SyncFeature> queue;
    if (syncSettings[kSettingGlobal].enabled)
        queue << kFeatureGlobalParameters << kFeatureGlobalBulk;
    if (syncSettings[kSettingCurrent].enabled)
        queue << kFeatureCurrentVoiceNumber << kFeatureCurrentBulk;
    // The order must match the settings counted from kSettingUserNormal1: offset 4 selects
    // kFeatureUserDrum, offset 5 kFeaturePresetFavorites.
    const SyncFeature banks[] = {kFeatureUserNormal1, kFeatureUserNormal2, kFeatureUserNormal3,
                                 kFeatureUserNormal4, kFeatureUserDrum,    kFeaturePresetFavorites};
    for (int i = 0; i < 6; ++i)
        if (syncSettings[kSettingUserNormal1 + i].enabled)
            queue << banks[i];
    return startQueue(queue);
}

void CDataSyncManager::communicateTerminate(int) {}
