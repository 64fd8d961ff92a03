/*
 * Creates, drives and destroys the device link's objects on behalf of callers that hold them only
 * as pointers. One shared factory object is installed while the library loads. The create calls
 * return plain pointers from new, which the destroy overloads for the same types delete again. The
 * other calls forward to the object, and for a null pointer they do nothing or return a fixed
 * value, so callers need no check of their own. The factory itself keeps no record of what it has
 * made.
 */
#include "devicelink/DeviceLinkObjects.h"

#include "devicelink/AutoSyncManager.h"
#include "devicelink/BulkAssistant.h"
#include "devicelink/IdentityRequest.h"
#include "devicelink/MidiPortNameManager.h"
#include "devicelink/MidiReceive.h"
#include "devicelink/MidiReceiveThread.h"
#include "devicelink/SendBridges.h"
#include "devicelink/SynchronousBulkSender.h"
#include "devicelink/TimerThread.h"
#include "devicelink/TotalRecall.h"

CDeviceLinkObjects& CDeviceLinkObjects::installed()
{
    // Built on the first call, which installedAtLoad makes, so the factory does not depend on the
    // order in which other files' statics are initialised.
    static CDeviceLinkObjects factory;
    return factory;
}

namespace device_link_objects
{

// The factory in use from the loading of the library on.
[[maybe_unused]] const bool installedAtLoad =
    (R7QDeviceLinkFactory::install(&CDeviceLinkObjects::installed()), true);

} // namespace device_link_objects

IMidiPortNameManager* CDeviceLinkObjects::createPortNameManager(R7QIMemAPI& api)
{
    return new CMidiPortNameManager(api);
}

void CDeviceLinkObjects::destroy(IMidiPortNameManager* manager)
{
    // The object is deleted through its interface, whose destructor therefore has to be virtual.
    delete manager;
}

CMidiReceive* CDeviceLinkObjects::createReceive(R7QIMemAPI& api, R7QQObject& editor)
{
    return new CMidiReceive(&api, &editor);
}

void CDeviceLinkObjects::destroy(CMidiReceive* receive)
{
    // The receive threads are given a pointer to this object when they are created, so they have
    // to be destroyed before it.
    delete receive;
}

CMidiReceiveThread* CDeviceLinkObjects::createReceiveThread(CMidiReceive& receive)
{
    return new CMidiReceiveThread(&receive);
}

void CDeviceLinkObjects::destroy(CMidiReceiveThread* worker)
{
    delete worker;
}

CPreMidiReceiveThread* CDeviceLinkObjects::createPreReceiveThread(CMidiReceive& receive)
{
    return new CPreMidiReceiveThread(&receive);
}

void CDeviceLinkObjects::destroy(CPreMidiReceiveThread* worker)
{
    delete worker;
}

void CDeviceLinkObjects::enqueue(CMidiReceiveThread* worker, const unsigned char* data, int length)
{
    // Without a worker the bytes are dropped.
    if (worker)
        worker->enqueue(data, length);
}

void CDeviceLinkObjects::enqueue(CPreMidiReceiveThread* worker, const unsigned char* data, int length)
{
    if (worker)
        worker->enqueue(data, length);
}

namespace device_link_objects
{
// Stops a worker. Its thread gives up the worker's lock as its last act: taking the lock once more after the
// end orders everything the thread did before what the caller does next, as the worker's destructor does (the
// thread sanitizer does not see QThread's own join).
void stopWorker(CMidiReceiveThreadSuper* worker)
{
    if (!worker)
        return;
    worker->stop();
    (void)worker->isStop();
}
} // namespace device_link_objects

void CDeviceLinkObjects::stop(CMidiReceiveThread* worker)
{
    // Both kinds of worker are stopped through their common base, so the lock is taken after the
    // stop in either case.
    device_link_objects::stopWorker(worker);
}

void CDeviceLinkObjects::stop(CPreMidiReceiveThread* worker)
{
    device_link_objects::stopWorker(worker);
}

void CDeviceLinkObjects::modeChangeCountInc(CMidiReceive* receive)
{
    if (receive)
        receive->modechangeCountInc();
}

CSynchronousBulkSender* CDeviceLinkObjects::createSynchronousBulkSender(R7QIMemAPI& api)
{
    return new CSynchronousBulkSender(&api);
}

void CDeviceLinkObjects::destroy(CSynchronousBulkSender* sender)
{
    delete sender;
}

void CDeviceLinkObjects::bulkEnded(CSynchronousBulkSender* sender, bool complete)
{
    if (sender)
        sender->bulkEnded(complete);
}

void CDeviceLinkObjects::setExpectedReplyNum(CMidiReceive* receive, int count)
{
    if (receive)
        receive->setExpectedReplyNum(count);
}

void CDeviceLinkObjects::allProcess(CMidiReceiveThread* worker)
{
    if (worker)
        worker->allProcess();
}

void CDeviceLinkObjects::prepareSynchronousBulk(CSynchronousBulkSender* sender, VoiceBank::Bank bank,
                                                int number)
{
    if (sender)
        sender->prepare(bank, number);
}

void CDeviceLinkObjects::bulkStart(CSynchronousBulkSender* sender)
{
    if (sender)
        sender->bulkStart();
}

CIdentityRequest* CDeviceLinkObjects::createIdentityRequest(R7QIMemAPI& api)
{
    return new CIdentityRequest(&api);
}

void CDeviceLinkObjects::destroy(CIdentityRequest* request)
{
    // This also deletes the request's two watchdog threads. Qt removes the connections that a
    // CAutoSyncManager made to its signals.
    delete request;
}

CAutoSyncManager* CDeviceLinkObjects::createAutoSyncManager(R7QIMemAPI& api)
{
    // The constructor fetches the identity request from the api and connects to it. That request
    // must therefore be reachable through MAPI_getIdentityRequest by now, or the manager never
    // hears the answer.
    return new CAutoSyncManager(&api);
}

void CDeviceLinkObjects::destroy(CAutoSyncManager* manager)
{
    delete manager;
}

CDataSyncManager* CDeviceLinkObjects::createDataSyncManager(R7QIMemAPI& api)
{
    return new CDataSyncManager(&api);
}

void CDeviceLinkObjects::destroy(CDataSyncManager* manager)
{
    delete manager;
}

CTotalRecall* CDeviceLinkObjects::createTotalRecall(R7QIMemAPI& api, CAutoSyncManager& autoSync)
{
    // The recall receives the address of the automatic sync manager, which should outlive it.
    return new CTotalRecall(&api, &autoSync);
}

void CDeviceLinkObjects::destroy(CTotalRecall* recall)
{
    delete recall;
}

bool CDeviceLinkObjects::startAutoSync(CAutoSyncManager* manager, const AutoSyncSettings& settings)
{
    if (!manager)
        return false;
    // The order gives the positions in AutoSyncSettings their meaning: 0 is global, 1 the current
    // voice, 2 the voices. With enabled set to true, false, true, syncStart adds the global
    // features and the voices to its fixed four.
    const CSyncManager::SettingIndex indexes[3] = {
        CSyncManager::kSettingGlobal, CSyncManager::kSettingCurrent, CSyncManager::kSettingVoices};
    for (int i = 0; i < 3; ++i)
        manager->syncSettings[indexes[i]] = {settings.fromInstrument[i] ? R7QEditorMidi::kSyncFromInstrument
                                                                        : R7QEditorMidi::kSyncToInstrument,
                                             settings.enabled[i]};
    // Set before start, which hands the number to the assistant ahead of the identity request.
    manager->deviceNumber = settings.deviceNumber;
    return manager->start();
}

void CDeviceLinkObjects::abortAutoSync(CAutoSyncManager* manager)
{
    if (!manager)
        return;
    manager->endSyncAbort(false);
    manager->abort();
}

void CDeviceLinkObjects::startTotalRecall(CTotalRecall* recall, IMPClientProgressHandler* handler)
{
    if (recall)
        recall->start(handler);
}

int CDeviceLinkObjects::cancelTotalRecall(CTotalRecall* recall)
{
    // Without a recall the caller gets this fixed code, which is negative as an int.
    return recall ? recall->cancel() : static_cast<int>(0x80000008u);
}

CR7QBulkAssistant* CDeviceLinkObjects::createBulkAssistant(CMA::Assistant* core,
                                                           EvtSrv::EventPortManager* manager,
                                                           ModelServiceIMemAPI* api)
{
    // A null core is accepted: the assistant then still builds lists but has no engine or bridge.
    return new CR7QBulkAssistant(core, manager, api);
}

void CDeviceLinkObjects::destroy(CR7QBulkAssistant* assistant)
{
    delete assistant;
}

void CDeviceLinkObjects::setDeviceNumber(CR7QBulkAssistant* assistant, int number)
{
    // The queue holds addresses only and the number is put in as each message is built, so a
    // change also affects entries already waiting.
    if (assistant)
        assistant->setDeviceNumber(number);
}

bool CDeviceLinkObjects::makeAddressList(CR7QBulkAssistant* assistant, Bulk::BulkType type)
{
    // False stands for a missing assistant as well as for a type that has no list.
    return assistant && assistant->makeAddressList(type);
}

bool CDeviceLinkObjects::makeAddressList(CR7QBulkAssistant* assistant, VoiceBank::Bank bank, int number)
{
    return assistant && assistant->makeAddressList(bank, number);
}

void CDeviceLinkObjects::clearAddressList(CR7QBulkAssistant* assistant)
{
    if (assistant)
        assistant->clearAddressList();
}

int CDeviceLinkObjects::sendNextBulk(CR7QBulkAssistant* assistant)
{
    // 0 covers three cases: no assistant, an empty queue and a failed send.
    return assistant && assistant->sendNextBulk() ? 1 : 0;
}

int CDeviceLinkObjects::requestNextBulk(CR7QBulkAssistant* assistant)
{
    // Here too 0 may mean the end of the queue or a failed write. One successful call can have
    // written several requests.
    return assistant && assistant->requestNextBulk() ? 1 : 0;
}

int CDeviceLinkObjects::bulkPercent(CR7QBulkAssistant* assistant)
{
    return assistant ? assistant->getPercent() : 0;
}

bool CDeviceLinkObjects::isBulkReceive(CR7QBulkAssistant* assistant)
{
    // A missing assistant is reported as receiving, whereas the other queries answer it with false
    // or 0.
    return !assistant || assistant->isBulkReceive();
}

bool CDeviceLinkObjects::sendStoreToFlash(CR7QBulkAssistant* assistant)
{
    return assistant && assistant->sendStoreToFlash();
}

bool CDeviceLinkObjects::receiveBulk(CR7QBulkAssistant* assistant, const unsigned char* data, int length)
{
    // False also tells the caller that the message was no bulk dump and has not been consumed.
    return assistant && assistant->receiveBulk(data, length);
}

ActiveSenseRequest* CDeviceLinkObjects::createActiveSenseRequest(R7QIMemAPI& api)
{
    return new ActiveSenseRequest(&api);
}

void CDeviceLinkObjects::start(ActiveSenseRequest* request)
{
    // Creating the object does not start its thread; this does. Further calls have no effect,
    // because begin goes through std::call_once.
    if (request)
        request->begin();
}

void CDeviceLinkObjects::destroy(ActiveSenseRequest* request)
{
    // The destructor wakes the thread and waits for its end. The thread takes MAPI_lock around its
    // write, so a caller holding that lock could block here.
    delete request;
}

CMA::SendMessageBridge* CDeviceLinkObjects::createSendMessageBridge(ModelServiceIMemAPI* api)
{
    return new CEditorSendMessage(api);
}

QThread* CDeviceLinkObjects::createWatchdog(int intervalMs)
{
    // Callers see only a QThread; arm and disarm cast it back to reach the timer.
    return new CTimerThread(intervalMs);
}

void CDeviceLinkObjects::arm(QThread* watchdog)
{
    // The cast yields null for a null pointer and for any other kind of thread, and both are
    // ignored. Only the timer is started here: the thread itself has to be started separately, as
    // CIdentityRequest does before its own startTimer calls.
    if (auto* timer = qobject_cast<CTimerThread*>(watchdog))
        timer->startTimer();
}

void CDeviceLinkObjects::disarm(QThread* watchdog)
{
    if (auto* timer = qobject_cast<CTimerThread*>(watchdog))
        timer->stopTimer();
}
