/*
 * Keeps the process-wide choice of the factory that makes the objects of the device link, and
 * defines what the base factory does. Code asks current for the factory: it gets the installed
 * one, or the built-in one when none is installed. The base methods make nothing: each create
 * method returns null, and the methods that take such an object ignore it and give a fixed answer,
 * so the program can run through the same calls without a device.
 */
#include "r7q/DeviceLinkFactory.h"

#include <QThread>

#include <atomic>

#include "message/SendMessageBridge.h"
#include "r7q/IMidiPortNameManager.h"

namespace device_link_factory
{

// Null means that none is installed. The atomic protects the pointer, not the object: whoever
// installs a factory has to keep it alive while others may still use it.
std::atomic<R7QDeviceLinkFactory*> installed{nullptr};

// The factory that makes nothing.
R7QDeviceLinkFactory& builtIn()
{
    // Made at the first call, which the language keeps to one thread, and then shared by all
    // callers.
    static R7QDeviceLinkFactory factory;
    return factory;
}

} // namespace device_link_factory
using device_link_factory::builtIn;
using device_link_factory::installed;

R7QDeviceLinkFactory::~R7QDeviceLinkFactory() = default;

IMidiPortNameManager::~IMidiPortNameManager() = default;

R7QDeviceLinkFactory& R7QDeviceLinkFactory::current()
{
    // Loaded once into a local, so that the test and the dereference see the same pointer even if
    // install runs in between.
    R7QDeviceLinkFactory* factory = installed.load();
    return factory ? *factory : builtIn();
}

R7QDeviceLinkFactory* R7QDeviceLinkFactory::install(R7QDeviceLinkFactory* factory)
{
    // Swaps in one step and returns the former pointer, null if there was none, so a caller can
    // put it back later. Passing null returns to the built-in factory. Nothing is deleted here.
    return installed.exchange(factory);
}

IMidiPortNameManager* R7QDeviceLinkFactory::createPortNameManager(R7QIMemAPI&)
{
    return nullptr;
}
// The overloads of destroy differ by pointer type alone, so a bare nullptr would be ambiguous; a
// typed null pointer is fine.
void R7QDeviceLinkFactory::destroy(IMidiPortNameManager*) {}
CMidiReceive* R7QDeviceLinkFactory::createReceive(R7QIMemAPI&, R7QQObject&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CMidiReceive*) {}
CMidiReceiveThread* R7QDeviceLinkFactory::createReceiveThread(CMidiReceive&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CMidiReceiveThread*) {}
CPreMidiReceiveThread* R7QDeviceLinkFactory::createPreReceiveThread(CMidiReceive&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CPreMidiReceiveThread*) {}
// The bytes are dropped: they are neither read nor kept.
void R7QDeviceLinkFactory::enqueue(CMidiReceiveThread*, const unsigned char*, int) {}
void R7QDeviceLinkFactory::enqueue(CPreMidiReceiveThread*, const unsigned char*, int) {}
void R7QDeviceLinkFactory::modeChangeCountInc(CMidiReceive*) {}
void R7QDeviceLinkFactory::stop(CMidiReceiveThread*) {}
void R7QDeviceLinkFactory::stop(CPreMidiReceiveThread*) {}
CSynchronousBulkSender* R7QDeviceLinkFactory::createSynchronousBulkSender(R7QIMemAPI&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CSynchronousBulkSender*) {}
void R7QDeviceLinkFactory::bulkEnded(CSynchronousBulkSender*, bool) {}
void R7QDeviceLinkFactory::prepareSynchronousBulk(CSynchronousBulkSender*, VoiceBank::Bank, int) {}
void R7QDeviceLinkFactory::setExpectedReplyNum(CMidiReceive*, int) {}
void R7QDeviceLinkFactory::allProcess(CMidiReceiveThread*) {}
void R7QDeviceLinkFactory::bulkStart(CSynchronousBulkSender*) {}
CIdentityRequest* R7QDeviceLinkFactory::createIdentityRequest(R7QIMemAPI&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CIdentityRequest*) {}
CAutoSyncManager* R7QDeviceLinkFactory::createAutoSyncManager(R7QIMemAPI&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CAutoSyncManager*) {}
CDataSyncManager* R7QDeviceLinkFactory::createDataSyncManager(R7QIMemAPI&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CDataSyncManager*) {}
CTotalRecall* R7QDeviceLinkFactory::createTotalRecall(R7QIMemAPI&, CAutoSyncManager&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CTotalRecall*) {}
bool R7QDeviceLinkFactory::startAutoSync(CAutoSyncManager*, const AutoSyncSettings&)
{
    return false;
}
void R7QDeviceLinkFactory::abortAutoSync(CAutoSyncManager*) {}
void R7QDeviceLinkFactory::startTotalRecall(CTotalRecall*, IMPClientProgressHandler*) {}
int R7QDeviceLinkFactory::cancelTotalRecall(CTotalRecall*)
{
    // As an int this is -2147483640, a negative status, which reads as a failure where success
    // means not negative.
    return static_cast<int>(0x80000008u);
}
CMA::SendMessageBridge* R7QDeviceLinkFactory::createSendMessageBridge(ModelServiceIMemAPI*)
{
    return nullptr;
}
CR7QBulkAssistant* R7QDeviceLinkFactory::createBulkAssistant(CMA::Assistant*, EvtSrv::EventPortManager*,
                                                             ModelServiceIMemAPI*)
{
    return nullptr;
}
void R7QDeviceLinkFactory::destroy(CR7QBulkAssistant*) {}
void R7QDeviceLinkFactory::setDeviceNumber(CR7QBulkAssistant*, int) {}
bool R7QDeviceLinkFactory::makeAddressList(CR7QBulkAssistant*, Bulk::BulkType)
{
    return false;
}
bool R7QDeviceLinkFactory::makeAddressList(CR7QBulkAssistant*, VoiceBank::Bank, int)
{
    return false;
}
void R7QDeviceLinkFactory::clearAddressList(CR7QBulkAssistant*) {}
int R7QDeviceLinkFactory::sendNextBulk(CR7QBulkAssistant*)
{
    return 0;
}
int R7QDeviceLinkFactory::requestNextBulk(CR7QBulkAssistant*)
{
    return 0;
}
int R7QDeviceLinkFactory::bulkPercent(CR7QBulkAssistant*)
{
    return 0;
}
bool R7QDeviceLinkFactory::isBulkReceive(CR7QBulkAssistant*)
{
    // The one bool answer here that is true; the other bool methods of this factory return false.
    return true;
}
bool R7QDeviceLinkFactory::sendStoreToFlash(CR7QBulkAssistant*)
{
    return false;
}
bool R7QDeviceLinkFactory::receiveBulk(CR7QBulkAssistant*, const unsigned char*, int)
{
    return false;
}
QThread* R7QDeviceLinkFactory::createWatchdog(int)
{
    return nullptr;
}
void R7QDeviceLinkFactory::arm(QThread*) {}
void R7QDeviceLinkFactory::disarm(QThread*) {}
ActiveSenseRequest* R7QDeviceLinkFactory::createActiveSenseRequest(R7QIMemAPI&)
{
    return nullptr;
}
void R7QDeviceLinkFactory::start(ActiveSenseRequest*) {}
void R7QDeviceLinkFactory::destroy(ActiveSenseRequest*) {}
