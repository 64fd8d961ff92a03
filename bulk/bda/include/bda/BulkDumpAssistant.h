#pragma once
// The bulk dump engine's entry object. Its owner (the device link's bulk assistant) hands it every SysEx
// message that may concern the engine: checkBulkDumpMessage classifies and checks it, receiveBulkDump applies
// a bulk dump or answers a bulk request. Outgoing bulk data leaves only through the registered bridge.

#include <cstdint>
#include <memory>
#include <vector>

#include "bda/BulkExecuter.h"
#include "bda/BulkTypes.h"
#include "bda/bda_export.h"

namespace CMA
{
class JobReceiver;
class JobTools;
class MessageModelInterface;
class TemporaryCoreModel;
} // namespace CMA

namespace ContSrv
{
class Work;
}

namespace EvtSrv
{
class EventPortManager;
}

namespace BDA
{

class BulkDumpAssistant;
class BulkDumpReceiver;
class BulkRequestReceiver;
class BulkTable;

// Holds the engine's message model interface (or none) and deletes it.
class KRVBDA_EXPORT MessageModelInterfaceWrapper
{
public:
    explicit MessageModelInterfaceWrapper(CMA::MessageModelInterface* interface = nullptr)
        : interface_(interface)
    {
    }
    virtual ~MessageModelInterfaceWrapper();
    MessageModelInterfaceWrapper(const MessageModelInterfaceWrapper&) = delete;
    MessageModelInterfaceWrapper& operator=(const MessageModelInterfaceWrapper&) = delete;

    void reset(CMA::MessageModelInterface* interface);
    CMA::MessageModelInterface* get() const { return interface_; }

private:
    CMA::MessageModelInterface* interface_;
};

// The sender of outgoing bulk messages, implemented by the engine's owner. Building one registers it with
// the assistant. The engine never looks at the answer.
class KRVBDA_EXPORT BulkDumpBridge
{
public:
    explicit BulkDumpBridge(BulkDumpAssistant& assistant);
    virtual ~BulkDumpBridge();
    BulkDumpBridge(const BulkDumpBridge&) = delete;
    BulkDumpBridge& operator=(const BulkDumpBridge&) = delete;
    virtual std::uint32_t sendBulkDumpFromBDA(const unsigned char* message, std::uint32_t length,
                                              DevicePortNum port) = 0;
};

// BulkDumpAssistant: owns its receivers, table, executor creator, temporary model (through the job tools),
// the five bulk jobs and the message model wrapper; borrows the job tools, the content work, the lists and
// the bridge. Threads: no lock and no thread of its own; callers must not enter it from two threads at once.
// Failures are codes (see checkBulkDumpMessage), reports and notices; MIDI output is always resumed before
// receiveBulkDump returns. Everything runs on the caller's thread at the caller's scheduling, stores too.
class KRVBDA_EXPORT BulkDumpAssistant
{
public:
    // Codes of checkBulkDumpMessage and receiveBulkDump.
    enum Code : std::uint32_t
    {
        Code_BulkDump = 0,
        Code_BulkRequest = 1,
        Code_ParameterChange = 2,
        Code_ParameterRequest = 3,
        Code_ParameterChangeRequest = 4,
        Code_NotThisModel = 5,
        Code_NotSysEx = 6,
        Code_CheckSumError = 7,
        Code_DeviceOff = 8,
        Code_WrongDevice = 9,
        Code_ReceiveSwitchOff = 10,
        Code_WrongLength = 11,
        Code_NothingToSend = 12,
    };

    // Notice ids shown through the message model.
    enum Notice : unsigned short
    {
        Notice_None = 0,
        Notice_Store = 1,
        Notice_StoreEnd = 2,
        Notice_Receive = 11,
        Notice_ReceiveEnd = 12,
        Notice_Request = 13,
        Notice_RequestEnd = 14,
        Notice_CheckSum = 40,
        Notice_ReceiveSwitchOff = 41,
        Notice_DeviceOff = 42,
        Notice_WrongDevice = 43,
        Notice_Failure = 44,
        Notice_Mode = 45,
        Notice_MixingVoiceFull = 46,
    };

    // What tests (and the next executors) may put in: the executor slots.
    struct Options
    {
        BulkExecuterCreator::SlotFactory slots;
    };

    BulkDumpAssistant(EvtSrv::EventPortManager* manager, JobReceiverList* jobReceivers,
                      JobReceiverList* bulkReceivers, CMA::JobTools* tools, ContSrv::Work* work,
                      bool withoutNotices, Options options = {});
    ~BulkDumpAssistant();
    BulkDumpAssistant(const BulkDumpAssistant&) = delete;
    BulkDumpAssistant& operator=(const BulkDumpAssistant&) = delete;

    void registerBDABridge(BulkDumpBridge* bridge);
    [[nodiscard]] std::uint32_t checkBulkDumpMessage(const unsigned char* message, std::uint32_t length);
    std::uint32_t receiveBulkDump(const unsigned char* message, std::uint32_t length, DevicePortNum port);
    std::uint32_t checkAddress(const Address& address);
    // Clears the open bulk sequence.
    void init();
    static bool isEditBufferFooter(const Address& address);
    void showMsg(unsigned short id);
    void closeMsg();
    void bdaLoop() {}

    // The engine's own outcome of the last receiveBulkDump: BDA_ERROR_ALL when the message was refused (by
    // the checks, the mode or a content load or save), else the receiver's result. A refused request still
    // answers code 1, so a caller that must know whether its request was served asks here.
    std::uint32_t lastBulkResult() const { return lastResult_; }
    unsigned short currentMessage() const { return currentMessage_; }
    BulkTable& table() { return *table_; }
    BulkExecuterCreator& creator() { return *creator_; }
    CMA::TemporaryCoreModel* temporaryModel() const { return temporary_; }
    MessageModelInterfaceWrapper& messageWrapper() { return wrapper_; }
    BulkDumpBridge* bridge() const { return bridge_; }
    const std::vector<CMA::JobReceiver*>& bulkJobs() const { return jobs_; }

private:
    std::uint32_t receiveDump(const unsigned char* message, std::uint32_t length, DevicePortNum port);
    std::uint32_t receiveRequest(const unsigned char* message, std::uint32_t length, DevicePortNum port);

    std::unique_ptr<BulkDumpReceiver> dumpReceiver_;
    std::unique_ptr<BulkRequestReceiver> requestReceiver_;
    std::unique_ptr<BulkTable> table_;
    std::unique_ptr<BulkExecuterCreator> creator_;
    JobReceiverList* jobReceivers_;
    CMA::JobTools* tools_;
    MessageModelInterfaceWrapper wrapper_;
    BulkDumpBridge* bridge_ = nullptr;
    CMA::TemporaryCoreModel* temporary_ = nullptr;
    std::vector<CMA::JobReceiver*> jobs_;
    JobReceiverList* bulkReceivers_;
    ContSrv::Work* work_;
    unsigned short currentMessage_ = Notice_None;
    std::uint32_t lastResult_ = BDA_SUCCESS;
};

} // namespace BDA
