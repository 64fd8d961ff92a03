#pragma once

#include "console/console_export.h"
#include "r7q/DeviceLinkFactory.h"

// The device link's factory of the objects the memory API, its assistant and its editor QObject own: the
// port-name manager, the receive dispatcher and its two workers, the synchronous bulk sender, the identity
// request, the core's send bridge, the bulk assistant, the watchdogs (CTimerThread; arm is startTimer, disarm
// stopTimer), the active-sense request, the two sync managers and the total recall.
//
// One instance is installed when the console library loads; tests install their own factories over it and put
// it back. Its operations run on the thread that builds or tears down the owner.
class CONSOLE_EXPORT CDeviceLinkObjects : public R7QDeviceLinkFactory
{
public:
    IMidiPortNameManager* createPortNameManager(R7QIMemAPI& api) override;
    void destroy(IMidiPortNameManager* manager) override;
    CMidiReceive* createReceive(R7QIMemAPI& api, R7QQObject& editor) override;
    void destroy(CMidiReceive* receive) override;
    CMidiReceiveThread* createReceiveThread(CMidiReceive& receive) override;
    void destroy(CMidiReceiveThread* worker) override;
    CPreMidiReceiveThread* createPreReceiveThread(CMidiReceive& receive) override;
    void destroy(CPreMidiReceiveThread* worker) override;
    void enqueue(CMidiReceiveThread* worker, const unsigned char* data, int length) override;
    void enqueue(CPreMidiReceiveThread* worker, const unsigned char* data, int length) override;
    void modeChangeCountInc(CMidiReceive* receive) override;
    void stop(CMidiReceiveThread* worker) override;
    void stop(CPreMidiReceiveThread* worker) override;
    CSynchronousBulkSender* createSynchronousBulkSender(R7QIMemAPI& api) override;
    void destroy(CSynchronousBulkSender* sender) override;
    void bulkEnded(CSynchronousBulkSender* sender, bool complete) override;
    void prepareSynchronousBulk(CSynchronousBulkSender* sender, VoiceBank::Bank bank, int number) override;
    void setExpectedReplyNum(CMidiReceive* receive, int count) override;
    void allProcess(CMidiReceiveThread* worker) override;
    void bulkStart(CSynchronousBulkSender* sender) override;
    CIdentityRequest* createIdentityRequest(R7QIMemAPI& api) override;
    void destroy(CIdentityRequest* request) override;
    CAutoSyncManager* createAutoSyncManager(R7QIMemAPI& api) override;
    void destroy(CAutoSyncManager* manager) override;
    CDataSyncManager* createDataSyncManager(R7QIMemAPI& api) override;
    void destroy(CDataSyncManager* manager) override;
    CTotalRecall* createTotalRecall(R7QIMemAPI& api, CAutoSyncManager& autoSync) override;
    void destroy(CTotalRecall* recall) override;
    bool startAutoSync(CAutoSyncManager* manager, const AutoSyncSettings& settings) override;
    void abortAutoSync(CAutoSyncManager* manager) override;
    void startTotalRecall(CTotalRecall* recall, IMPClientProgressHandler* handler) override;
    int cancelTotalRecall(CTotalRecall* recall) override;
    CMA::SendMessageBridge* createSendMessageBridge(ModelServiceIMemAPI* api) override;
    CR7QBulkAssistant* createBulkAssistant(CMA::Assistant* core, EvtSrv::EventPortManager* manager,
                                           ModelServiceIMemAPI* api) override;
    void destroy(CR7QBulkAssistant* assistant) override;
    void setDeviceNumber(CR7QBulkAssistant* assistant, int number) override;
    bool makeAddressList(CR7QBulkAssistant* assistant, Bulk::BulkType type) override;
    bool makeAddressList(CR7QBulkAssistant* assistant, VoiceBank::Bank bank, int number) override;
    void clearAddressList(CR7QBulkAssistant* assistant) override;
    int sendNextBulk(CR7QBulkAssistant* assistant) override;
    int requestNextBulk(CR7QBulkAssistant* assistant) override;
    int bulkPercent(CR7QBulkAssistant* assistant) override;
    bool isBulkReceive(CR7QBulkAssistant* assistant) override;
    bool sendStoreToFlash(CR7QBulkAssistant* assistant) override;
    bool receiveBulk(CR7QBulkAssistant* assistant, const unsigned char* data, int length) override;
    ActiveSenseRequest* createActiveSenseRequest(R7QIMemAPI& api) override;
    void start(ActiveSenseRequest* request) override;
    void destroy(ActiveSenseRequest* request) override;
    QThread* createWatchdog(int intervalMs) override;
    void arm(QThread* watchdog) override;
    void disarm(QThread* watchdog) override;

    // The instance the library installs.
    static CDeviceLinkObjects& installed();
};
