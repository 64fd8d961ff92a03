#pragma once
// How the memory API core makes the device link's objects.
//
// The memory API, its assistant and its editor QObject own objects of the device link (the port-name manager,
// the receive dispatcher and its two workers, the synchronous bulk sender, the identity request, the sync
// managers and the total recall, the core's send bridge, the bulk assistant, the watchdogs and the
// active-sense request). They make and end each one through the factory installed here, so that the memory
// API needs nothing of those classes but their names. Each create answers a new object the caller owns and
// ends with the matching destroy (or plain delete where the type is known here: the send bridge and the
// watchdogs), or null when the factory makes no such object; every owner skips the objects it does not have.
//
// The device link installs its factory when the console library loads; tests install recording ones. The
// factory in use is read when an object is made, so a factory must stay installed as long as objects it made
// live. The built-in factory makes nothing.
//
// Threads: install and current may be called from any thread (an atomic pointer); a factory's operations are
// called on the thread that builds or tears down the owner.

#include "console/console_export.h"
#include "r7q/R7QTypes.h"
#include "vstapi/ServerTypes.h"

class IMPClientProgressHandler;
class ModelServiceIMemAPI;
class QThread;
class R7QIMemAPI;
class R7QQObject;

namespace CMA
{
class Assistant;
class SendMessageBridge;
} // namespace CMA
namespace EvtSrv
{
class EventPortManager;
}

class CONSOLE_EXPORT R7QDeviceLinkFactory
{
public:
    virtual ~R7QDeviceLinkFactory();

    // The factory in use: the one installed last, else the built-in one.
    static R7QDeviceLinkFactory& current();
    // Installs a factory (not owned; null restores the built-in one) and answers the one it replaces (null
    // for the built-in one).
    static R7QDeviceLinkFactory* install(R7QDeviceLinkFactory* factory);

    // The memory API's objects (made by its initialisation and by installTranslator, ended by its tear-down).
    virtual IMidiPortNameManager* createPortNameManager(R7QIMemAPI& api);
    virtual void destroy(IMidiPortNameManager* manager);
    virtual CMidiReceive* createReceive(R7QIMemAPI& api, R7QQObject& editor);
    virtual void destroy(CMidiReceive* receive);
    virtual CMidiReceiveThread* createReceiveThread(CMidiReceive& receive);
    virtual void destroy(CMidiReceiveThread* worker);
    virtual CPreMidiReceiveThread* createPreReceiveThread(CMidiReceive& receive);
    virtual void destroy(CPreMidiReceiveThread* worker);
    // The receive path of MAPI_readMIDIFromPort and MAPI_writeMIDI: a message handed to a receive worker
    // (the worker copies it into its own queue under its own lock, drops it when it is stopping or does not
    // want it, and wakes or starts its thread; the caller's bytes stay the caller's), and one more mode
    // message of the editor's own that the dispatcher is to expect an answer to (under the dispatcher's own
    // lock). Called on the transport's threads and on whatever thread writes; they take no lock of the
    // memory API. The built-in factory does nothing.
    virtual void enqueue(CMidiReceiveThread* worker, const unsigned char* data, int length);
    virtual void enqueue(CPreMidiReceiveThread* worker, const unsigned char* data, int length);
    virtual void modeChangeCountInc(CMidiReceive* receive);
    // Stops a receive worker and waits until its thread has ended; what it is handed afterwards is dropped.
    // The worker object stays until its destroy. The built-in factory does nothing.
    virtual void stop(CMidiReceiveThread* worker);
    virtual void stop(CPreMidiReceiveThread* worker);
    virtual CSynchronousBulkSender* createSynchronousBulkSender(R7QIMemAPI& api);
    virtual void destroy(CSynchronousBulkSender* sender);
    // Queues a voice written into a user bank for the synchronous bulk send (it waits until no other bulk or
    // sync holds the link). The built-in factory does nothing.
    virtual void prepareSynchronousBulk(CSynchronousBulkSender* sender, VoiceBank::Bank bank, int number);
    // Tells a synchronous bulk send that waits that the transfer ended.
    virtual void bulkEnded(CSynchronousBulkSender* sender, bool complete);
    // What the memory API's bulk steps ask of the receive dispatcher, the main worker and the bulk sender:
    // the number of replies the current step awaits (-1 none), a wait until the worker has processed
    // everything queued, and the start of the queued user-bank sends. Under the memory API's mutex (not
    // allProcess).
    virtual void setExpectedReplyNum(CMidiReceive* receive, int count);
    virtual void allProcess(CMidiReceiveThread* worker);
    virtual void bulkStart(CSynchronousBulkSender* sender);
    virtual CIdentityRequest* createIdentityRequest(R7QIMemAPI& api);
    virtual void destroy(CIdentityRequest* request);
    virtual CAutoSyncManager* createAutoSyncManager(R7QIMemAPI& api);
    virtual void destroy(CAutoSyncManager* manager);
    virtual CDataSyncManager* createDataSyncManager(R7QIMemAPI& api);
    virtual void destroy(CDataSyncManager* manager);
    virtual CTotalRecall* createTotalRecall(R7QIMemAPI& api, CAutoSyncManager& autoSync);
    virtual void destroy(CTotalRecall* recall);
    // The automatic sync without a dialog: the settings go into the manager (sync settings 0 global, 1
    // current, 2 voices: direction 1 = from the instrument, and the enable flag; the device number), then its
    // start; answers what start answers. GUI thread. The built-in factory answers false.
    struct AutoSyncSettings
    {
        bool fromInstrument[3] = {};
        bool enabled[3] = {};
        int deviceNumber = 0;
    };
    virtual bool startAutoSync(CAutoSyncManager* manager, const AutoSyncSettings& settings);
    // Ends a running automatic sync at once, as not complete (its end with the completion flag false, then
    // its abort). GUI thread. The built-in factory does nothing.
    virtual void abortAutoSync(CAutoSyncManager* manager);
    // The host's total recall with its progress handler (blocks off the GUI thread until the recall ends),
    // and its cancel, which answers the recall's status code.
    virtual void startTotalRecall(CTotalRecall* recall, IMPClientProgressHandler* handler);
    virtual int cancelTotalRecall(CTotalRecall* recall);

    // The assistant's objects: the core's send bridge (deleted by the assistant after the core) and the bulk
    // assistant.
    virtual CMA::SendMessageBridge* createSendMessageBridge(ModelServiceIMemAPI* api);
    virtual CR7QBulkAssistant* createBulkAssistant(CMA::Assistant* core, EvtSrv::EventPortManager* manager,
                                                   ModelServiceIMemAPI* api);
    virtual void destroy(CR7QBulkAssistant* assistant);
    // The bulk assistant's steps, which R7QAssistant passes on (under the memory API's mutex). The step
    // operations answer how many replies of the instrument are now awaited (0: nothing went out); the
    // percentage is 0 with nothing prepared, 100 when the queue ran empty. The built-in factory does nothing
    // and answers false or 0.
    virtual void setDeviceNumber(CR7QBulkAssistant* assistant, int number);
    virtual bool makeAddressList(CR7QBulkAssistant* assistant, Bulk::BulkType type);
    virtual bool makeAddressList(CR7QBulkAssistant* assistant, VoiceBank::Bank bank, int number);
    virtual void clearAddressList(CR7QBulkAssistant* assistant);
    virtual int sendNextBulk(CR7QBulkAssistant* assistant);
    virtual int requestNextBulk(CR7QBulkAssistant* assistant);
    virtual int bulkPercent(CR7QBulkAssistant* assistant);
    virtual bool isBulkReceive(CR7QBulkAssistant* assistant);
    virtual bool sendStoreToFlash(CR7QBulkAssistant* assistant);
    virtual bool receiveBulk(CR7QBulkAssistant* assistant, const unsigned char* data, int length);

    // The editor QObject's objects. A watchdog is a thread object, not started, with the signal timeOut()
    // that comes once per arming when a whole interval passes without a new arming; arm and disarm may be
    // called from any thread. The owner deletes it.
    virtual QThread* createWatchdog(int intervalMs);
    virtual void arm(QThread* watchdog);
    virtual void disarm(QThread* watchdog);
    // The active-sense request is made idle; start sets its thread going (any thread; once the memory API
    // is built whole, since that thread calls it; a second start does nothing).
    virtual ActiveSenseRequest* createActiveSenseRequest(R7QIMemAPI& api);
    virtual void start(ActiveSenseRequest* request);
    virtual void destroy(ActiveSenseRequest* request);

    // Ends an object made here, when there is one, and forgets it.
    template <class T> void dispose(T*& object)
    {
        if (object)
            destroy(object);
        object = nullptr;
    }
};
