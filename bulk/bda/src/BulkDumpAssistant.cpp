/*
 * Sorts incoming system exclusive messages and passes bulk dumps and bulk requests to the two
 * receivers it owns, telling the user about progress through numbered notices. Control runs from
 * receiveBulkDump through checkBulkDumpMessage to receiveDump or receiveRequest, and both of these
 * ask checkAddress before a receiver sees the bytes. The value returned is the class of the
 * message, while the outcome of the transfer is kept apart in lastResult_. The notice on show is
 * remembered in currentMessage_ so that closeMsg can send the matching end, and init drops the
 * table's current header when a transfer ends or is given up.
 */
#include "bda/BulkDumpAssistant.h"

#include <algorithm>

#include "Report.h"
#include "bda/BulkReceivers.h"
#include "bda/BulkTable.h"
#include "bda/JobBulkBDA.h"
#include "cma/AdditionalModel.h"
#include "cma/MessageModel.h"
#include "contsrv/Work.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"

namespace BDA
{

namespace bulk_dump_assistant
{

constexpr const char* File = "BulkDumpAssistant";

// Under the high byte 0x0F these mids mark an edit buffer; receiveDump takes any other mid there
// as a store.
bool isEditBufferMid(unsigned char mid)
{
    return mid == 0x0F || mid == 0x2F || mid == 0x30 || mid == 0x4F || mid == 0x5F || mid == 0x6F ||
           mid == 0x7F;
}

} // namespace bulk_dump_assistant
using bulk_dump_assistant::File;
using bulk_dump_assistant::isEditBufferMid;

MessageModelInterfaceWrapper::~MessageModelInterfaceWrapper()
{
    delete interface_;
}

// Takes ownership of the new interface and frees the old one. Handing in the pointer already held
// must not free it, hence the comparison; null simply empties the wrapper.
void MessageModelInterfaceWrapper::reset(CMA::MessageModelInterface* interface)
{
    if (interface_ != interface)
        delete interface_;
    interface_ = interface;
}

BulkDumpBridge::BulkDumpBridge(BulkDumpAssistant& assistant)
{
    assistant.registerBDABridge(this);
}

BulkDumpBridge::~BulkDumpBridge() = default;

BulkDumpAssistant::BulkDumpAssistant(EvtSrv::EventPortManager* manager, JobReceiverList* jobReceivers,
                                     JobReceiverList* bulkReceivers, CMA::JobTools* tools,
                                     ContSrv::Work* work, bool withoutNotices, Options options)
    : jobReceivers_(jobReceivers), tools_(tools), bulkReceivers_(bulkReceivers), work_(work)
{
    // Without an interface showMsg and closeMsg send nothing, but they still keep currentMessage_
    // up to date.
    if (!withoutNotices)
        wrapper_.reset(new CMA::MessageModelInterface(manager, CMA::BDA::ModelName, false));
    // Made before the creator, which puts this pointer into the context of its executors.
    temporary_ = tools_ != nullptr ? tools_->createTemporaryModel() : nullptr;

    jobs_ = {new JobNormalVoiceBulkBDA(this, tools_, &wrapper_),
             new JobDrumVoiceBulkBDA(this, tools_, &wrapper_),
             new JobPerformanceBulkBDA(this, tools_, &wrapper_), new JobMixBulkBDA(this, tools_, &wrapper_),
             new JobMasterBulkBDA(this, tools_, &wrapper_)};
    // The caller's list gets the same pointers, but the jobs still belong to this object, which
    // deletes them in its destructor.
    if (bulkReceivers_ != nullptr)
        bulkReceivers_->insert(bulkReceivers_->end(), jobs_.begin(), jobs_.end());

    // From here the order matters: the table is given the creator's raw pointer, and both
    // receivers are given the table's.
    creator_ = std::make_unique<BulkExecuterCreator>(manager, jobReceivers_, tools_, temporary_, work_,
                                                     std::move(options.slots));
    table_ = std::make_unique<BulkTable>(creator_.get(), &wrapper_, tools_);
    dumpReceiver_ = std::make_unique<BulkDumpReceiver>(table_.get(), tools_, nullptr, &wrapper_);
    requestReceiver_ = std::make_unique<BulkRequestReceiver>(table_.get(), tools_, nullptr, work_);
}

BulkDumpAssistant::~BulkDumpAssistant()
{
    // The core assistant's list must not keep jobs that are about to be freed.
    if (bulkReceivers_ != nullptr)
    {
        // Erases just the jobs added by the constructor; other receivers in the shared list stay.
        std::erase_if(*bulkReceivers_, [this](CMA::JobReceiver* receiver)
                      { return std::find(jobs_.begin(), jobs_.end(), receiver) != jobs_.end(); });
    }
    for (CMA::JobReceiver* job : jobs_)
        delete job;
    jobs_.clear();
    // Taken down in the reverse order of building, since the receivers point to the table, the
    // table to the creator and the creator's executors to the temporary model, which therefore
    // goes last.
    requestReceiver_.reset();
    dumpReceiver_.reset();
    table_.reset();
    creator_.reset();
    if (tools_ != nullptr)
        tools_->destroyTemporaryModel(temporary_);
    temporary_ = nullptr;
}

// Both receivers must exist already, so a bridge can be registered only once the constructor has
// finished.
void BulkDumpAssistant::registerBDABridge(BulkDumpBridge* bridge)
{
    bridge_ = bridge;
    dumpReceiver_->registerBulkDumpBridge(bridge);
    requestReceiver_->registerBulkDumpBridge(bridge);
}

void BulkDumpAssistant::init()
{
    table_->clearCurrentHeader();
}

bool BulkDumpAssistant::isEditBufferFooter(const Address& address)
{
    return address.getHi() == 0x0F && isEditBufferMid(address.getMid());
}

// Classifies a message without changing any model. The minimum length is tested before any byte
// past the first is read, and the device number is tested before the receive switch and checksum,
// so a message for another instrument is turned away first.
std::uint32_t BulkDumpAssistant::checkBulkDumpMessage(const unsigned char* message, std::uint32_t length)
{
    if (message == nullptr || length == 0 || message[0] != 0xF0)
        return Code_NotSysEx;
    if (length < BULK_REQUEST_LENGTH || message[1] != 0x43)
        return Code_NotThisModel;
    // A 0x0E in byte 4 is enough whatever byte 3 holds, while 0x0D counts only after 0x7F, the
    // pair that outgoing dumps carry.
    if (!((message[3] == 0x7F && message[4] == 0x0D) || message[4] == 0x0E))
        return Code_NotThisModel;
    if (tools_ == nullptr)
        return Code_DeviceOff;
    const unsigned char device = Utility::getDeviceNumber(*tools_, nullptr);
    if (device == DeviceNumber_Off)
    {
        Detail::report(File, 185, "Device Number is set to [OFF]... so can't send SysExc.\n");
        return Code_DeviceOff;
    }
    // Only the low four bits of byte 2 are the device number. With a setting of 2, the bytes 0x02
    // and 0x22 pass and 0x03 is refused.
    if (device != DeviceNumber_All && (message[2] & 0x0F) != device)
    {
        Detail::report(
            File, 193,
            "Wrong Device Number... so can't send SysExc. Utility DevNum=[%d], Message Dev Num=[%d]\n",
            static_cast<int>(device), static_cast<int>(message[2] & 0x0F));
        return Code_WrongDevice;
    }
    // The high four bits of the same byte give the kind of message, so 0x22 is a bulk request for
    // device 2.
    switch (message[2] & 0xF0)
    {
    case 0x00:
        if (length < BULK_DUMP_LENGTH_MIN)
            return Code_WrongLength;
        if (Utility::getBulkReceiveSwitch(*tools_) == 0)
        {
            Detail::report(File, 210, "Receive Bulk Sw is OFF !!!\n");
            return Code_ReceiveSwitchOff;
        }
        if (Utility::isCorrectCheckSum(message, length))
            return Code_BulkDump;
        {
            // The checksum the message carries, where its count puts it (none when that lies past the end).
            const std::uint32_t position = static_cast<std::uint32_t>(message[5]) * 128u + message[6] + 10u;
            // Ten bytes stand before the data: F0, 43, the device, the two model bytes, two count
            // bytes and three address bytes. A count of 01 02 means 128 + 2 = 130 data bytes and
            // puts the checksum at index 140.
            const unsigned int carried = position < length ? message[position] : 0u;
            Detail::report(
                File, 215,
                "Check Sum Error!: Address=[%02x,%02x,%02x], Received Check Sum=[ 0x%02x ], Correct "
                "Check Sum=[ 0x%02x ]\n",
                message[7], message[8], message[9], carried,
                static_cast<unsigned int>(Utility::calcCheckSum(message, length)));
        }
        return Code_CheckSumError;
    case 0x10:
        return Code_ParameterChange;
    case 0x20:
        // A request has no variable part, so its length must match exactly; receiveRequest then
        // reads the address from fixed places.
        if (length != BULK_REQUEST_LENGTH)
            return Code_WrongLength;
        if (Utility::getBulkReceiveSwitch(*tools_) == 0)
        {
            Detail::report(File, 235, "Receive Bulk Sw is OFF !!!\n");
            return Code_ReceiveSwitchOff;
        }
        return Code_BulkRequest;
    case 0x30:
        return Code_ParameterRequest;
    case 0x40:
        return Code_ParameterChangeRequest;
    default:
        return Code_WrongLength;
    }
}

std::uint32_t BulkDumpAssistant::receiveBulkDump(const unsigned char* message, std::uint32_t length,
                                                 DevicePortNum port)
{
    // Starts as a failure, so a message refused before the transfer leaves an error here;
    // receiveDump and receiveRequest replace it with their own result.
    lastResult_ = BDA_ERROR_ALL;
    const std::uint32_t code = checkBulkDumpMessage(message, length);
    switch (code)
    {
    case Code_BulkDump:
        return receiveDump(message, length, port);
    case Code_BulkRequest:
        return receiveRequest(message, length, port);
    // These codes go back to the caller without a notice and without init, so a group under way
    // keeps its header.
    case Code_ParameterChange:
    case Code_ParameterRequest:
    case Code_ParameterChangeRequest:
    case Code_NotThisModel:
    case Code_NotSysEx:
        return code;
    // A checksum error shows its notice but leaves the current header alone, where the cases below
    // clear it after theirs.
    case Code_CheckSumError:
        showMsg(Notice_CheckSum);
        return code;
    case Code_DeviceOff:
    case Code_WrongDevice:
        // The editor's own question for the instrument's state passes without a notice.
        if ((message[2] & 0xF0) == 0x30 && message[5] == 0x70 && message[6] == 0x00 && message[7] == 0x06)
            return code;
        showMsg(code == Code_DeviceOff ? Notice_DeviceOff : Notice_WrongDevice);
        init();
        return code;
    case Code_ReceiveSwitchOff:
        showMsg(Notice_ReceiveSwitchOff);
        init();
        return code;
    // Reached with Code_WrongLength, which also stands for an unknown kind in the high bits of
    // byte 2.
    default:
        Detail::report(File, code > Code_WrongLength ? 519 : 512, "ERROR: Bulk Dump Msg receiving error!\n");
        showMsg(Notice_Failure);
        init();
        return code;
    }
}

// Returns Code_BulkDump on every path; whether the block was really taken shows only in
// lastResult_.
std::uint32_t BulkDumpAssistant::receiveDump(const unsigned char* message, std::uint32_t length,
                                             DevicePortNum port)
{
    const Address address(message[7], message[8], message[9]);
    const std::uint32_t check = checkAddress(address);
    if (isBulkError(check))
    {
        init();
        return Code_BulkDump;
    }
    // The address is accepted but there is nothing to do, so the receiver, the notices and the
    // header are left untouched.
    if (check == BDA_SUCCESS_DO_NOTHING)
    {
        lastResult_ = BDA_SUCCESS_DO_NOTHING;
        return Code_BulkDump;
    }
    if (work_ != nullptr && work_->getLoadSaveFlag())
    {
        Detail::report(File, 307, "error : can't receive bulk while loding/saving file !\n");
        init();
        return Code_BulkDump;
    }

    // For example, address 0F 20 is a store because 0x20 is no edit buffer mid, 0F 0F is a plain
    // receive, and high byte 0x11 is a store whatever the mid.
    const bool store =
        (address.getHi() == 0x0F && !isEditBufferMid(address.getMid())) || address.getHi() == 0x11;
    // A store runs at the caller's own scheduling: the caller's thread is the caller's to schedule.
    showMsg(store ? Notice_Store : Notice_Receive);

    // Nothing between this call and resumeOutputMidi may return early, or the output would stay
    // suspended.
    tools_->suspendOutputMidi();
    const std::uint32_t result = dumpReceiver_->receiveBulkDump(message, length, port);
    lastResult_ = result;
    tools_->resumeOutputMidi();

    if (isBulkError(result))
    {
        // The whole code is compared, because sharing some bits with another error is not enough.
        // An unknown address closes the notice quietly and keeps the header, while other errors
        // show a notice and clear it.
        if ((result & BDA_ERROR_NOT_FOUND_ADRS) == BDA_ERROR_NOT_FOUND_ADRS)
            closeMsg();
        else
        {
            showMsg((result & BDA_ERROR_MIXING_VOICE_FULL) == BDA_ERROR_MIXING_VOICE_FULL
                        ? Notice_MixingVoiceFull
                        : Notice_Failure);
            init();
        }
    }
    else if ((result & (BDA_SUCCESS_RECEIVED_1BLOCK_BULK | BDA_SUCCESS_RECEIVED_SYSTEM_BULK |
                        BDA_SUCCESS_RECEIVED_FOOTER | BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH)) != 0)
    {
        // These results end a transfer. Any other success leaves the header in place for the next
        // block of the group.
        closeMsg();
        init();
    }
    // A store notice lasts for one call only. If the branches above closed or replaced it,
    // currentMessage_ no longer matches and no second end is sent.
    if (currentMessage_ == Notice_Store)
        closeMsg();
    // The message is passed on even when the transfer failed, but not when one of the early
    // returns above was taken.
    if ((port == 1 || port == 6) && bridge_ != nullptr)
        (void)bridge_->sendBulkDumpFromBDA(message, length, 4);
    return Code_BulkDump;
}

std::uint32_t BulkDumpAssistant::receiveRequest(const unsigned char* message, std::uint32_t length,
                                                DevicePortNum port)
{
    // A request carries no byte count, so its address starts at byte 5 and not at byte 7 as in a
    // dump.
    const Address address(message[5], message[6], message[7]);
    if (isBulkError(checkAddress(address)))
    {
        init();
        return Code_BulkRequest;
    }
    // A request from this port has its address checked but is not answered, and lastResult_ keeps
    // its starting value.
    if (port == 6)
        return Code_BulkRequest;
    if (work_ != nullptr && work_->getLoadSaveFlag())
    {
        Detail::report(File, 423, "error : can't receive bulk while loading/saving file !\n");
        init();
        return Code_BulkRequest;
    }
    showMsg(Notice_Request);
    const std::uint32_t result = requestReceiver_->receiveBulkRequest(message, length, port);
    lastResult_ = result;
    if (isBulkError(result))
    {
        showMsg(Notice_Failure);
        init();
        return Code_BulkRequest;
    }
    closeMsg();
    init();
    // Lets the caller tell a request that produced no data from one that was answered.
    return (result & BDA_SUCCESS_DO_NOTHING) != 0 ? Code_NothingToSend : Code_BulkRequest;
}

// Sends the end notice that belongs to the one on show. Store, request and receive have such an
// end; failure, mode and similar notices are just forgotten.
void BulkDumpAssistant::closeMsg()
{
    CMA::MessageModelInterface* interface = wrapper_.get();
    unsigned short closing = Notice_None;
    if (currentMessage_ == Notice_Store)
        closing = Notice_StoreEnd;
    else if (currentMessage_ == Notice_Request)
        closing = Notice_RequestEnd;
    else if (currentMessage_ == Notice_Receive)
        closing = Notice_ReceiveEnd;
    if (closing != Notice_None && interface != nullptr)
    {
        (void)interface->setId(closing);
        interface->getModel()->flush(0);
    }
    currentMessage_ = Notice_None;
}

// Ends the notice on show first, even when the new one has the same id, so a receive that fails
// gives the receive end and then the failure.
void BulkDumpAssistant::showMsg(unsigned short id)
{
    closeMsg();
    // The dialog result is set back to 0 before the store notice goes out, so that no earlier
    // result is still standing when it appears.
    if (id == Notice_Store && tools_ != nullptr && tools_->getCoreModel() != nullptr)
    {
        CMA::AdditionalParameterModel* additional = tools_->getCoreModel()->additional();
        if (additional != nullptr)
        {
            additional->dialogResult.param8.currentElement = 0;
            (void)additional->dialogResult.param8.set(0, 0, false);
            additional->flush(0);
        }
    }
    if (CMA::MessageModelInterface* interface = wrapper_.get())
    {
        (void)interface->setId(id);
        interface->getModel()->flush(0);
    }
    currentMessage_ = id;
}

// Turns the job tools' verdict on an address into a bulk result and shows the notice for a
// refusal. It needs tools_, which checkBulkDumpMessage has tested by then. Edit/compare and sample
// audition refusals are reported but show no notice.
std::uint32_t BulkDumpAssistant::checkAddress(const Address& address)
{
    const unsigned int result =
        tools_->checkModeForReceivedSysExBulk(temporary_, address.getHi(), address.getMid(), address.getLo());
    if (result == CMA::JOB::Result_Success)
        return BDA_SUCCESS;
    // Counts as a success: receiveDump stops on it, while receiveRequest tests only for errors and
    // goes on.
    if (result == CMA::JOB::Result_UnknownError)
        return BDA_SUCCESS_DO_NOTHING;
    if (result == CMA::JOB::Result_CurrentStateError)
    {
        Detail::report(File, 562, "error : mode error...!\n");
        showMsg(Notice_Mode);
    }
    else if (result == CMA::JOB::Result_VoiceTypeError)
    {
        Detail::report(File, 569, "error : voice type error...!\n");
        showMsg(Notice_Mode);
    }
    else if (result == CMA::JOB::Result_EditCompareModeError)
        Detail::report(File, 576, "error : edit/compare error...!\n");
    else if (result == CMA::JOB::Result_SampleAuditionError)
        Detail::report(File, 582, "error : sample audition error...!\n");
    else if (result == CMA::JOB::Result_MixingVoiceFullError)
    {
        Detail::report(File, 593, "error : mixing voice full !\n");
        showMsg(Notice_MixingVoiceFull);
    }
    else
    {
        Detail::report(File, 599, "error : unknown jobTools check result ! [ JOB::Result = %d ]\n",
                       static_cast<int>(result));
        showMsg(Notice_Failure);
    }
    return BDA_ERROR_ALL;
}

} // namespace BDA
