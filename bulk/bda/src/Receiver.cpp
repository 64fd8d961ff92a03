/*
 * Takes in bulk dumps and bulk requests, moving data between the blocks of a BulkTable and a
 * BulkDumpBridge that sends the replies. A dump is checked for size, its address picks one block,
 * the block takes the payload, and a finished unit is acknowledged. A request runs the other way:
 * its address picks a list of blocks, each builds its messages, and the bridge sends them. Both
 * paths return a BDA code, with isBulkError telling failures from successes.
 */
#include "Report.h"
#include "bda/BulkDumpAssistant.h"
#include "bda/BulkReceivers.h"
#include "bda/BulkTable.h"

namespace BDA
{

namespace bda_receiver
{

constexpr const char* File = "Receiver";

// Footers of the remote groups are acknowledged on the remote port whatever port they came in on.
bool isRemoteAddress(unsigned char hi, unsigned char mid, unsigned char expectedHi)
{
    // Dumps pass 0x0F as the expected first byte and requests 0x0E, so 0E 60 counts as remote for
    // a request but not for a dump.
    return hi == expectedHi && (mid == 0x60 || mid == 0x6F);
}

// A result holding at least one of these bits earns an acknowledgement. A new success code that
// closes a unit has to be added here, or its sender gets no answer.
constexpr std::uint32_t UnitComplete = BDA_SUCCESS_RECEIVED_FOOTER | BDA_SUCCESS_RECEIVED_FILEDUMP |
                                       BDA_SUCCESS_RECEIVED_SYSTEM_BULK | BDA_SUCCESS_RECEIVED_1BLOCK_BULK |
                                       BDA_SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH;

} // namespace bda_receiver
using bda_receiver::File;
using bda_receiver::isRemoteAddress;
using bda_receiver::UnitComplete;

BulkReceiverBase::~BulkReceiverBase() = default;

// --- dumps ---

// The receivers take the model wrapper, the tools and the work as the assistant hands them over; each keeps
// only what it reads.
BulkDumpReceiver::BulkDumpReceiver(BulkTable* table, CMA::JobTools* tools, BulkDumpBridge* bridge,
                                   [[maybe_unused]] MessageModelInterfaceWrapper* wrapper)
    : table_(table), tools_(tools), bridge_(bridge), acknowledge_{0xF0, 0x43, 0x60, 0x02, 0xF7}
{
}

BulkDumpReceiver::~BulkDumpReceiver() = default;

std::uint32_t BulkDumpReceiver::receiveBulkDump(const unsigned char* message, std::uint32_t length,
                                                DevicePortNum port)
{
    if (message == nullptr || length < BULK_DUMP_LENGTH_MIN)
    {
        Detail::report(File, __LINE__, "error : invalid length ! [ length = %d ]\n",
                       static_cast<int>(length));
        return BDA_ERROR_MSG_SIZE;
    }
    // Checked before the lookup, so a dump changes no block when there is no bridge to answer
    // through.
    if (bridge_ == nullptr)
    {
        Detail::report(File, __LINE__, "error : bda bridge is NULL !\n");
        return BDA_ERROR_ALL;
    }
    // Reading bytes 7 to 9 relies on the length check above. The payload starts right behind them,
    // at byte 10, and a message of exactly the minimum length gives the block a size of zero.
    const Address address(message[7], message[8], message[9]);
    BulkBlock* block = table_->getBulkBlockForBulkDump(address);
    if (block == nullptr)
    {
        Detail::report(File, __LINE__, "error : not found block [ %02x, %02x, %02x ]\n", address.getHi(),
                       address.getMid(), address.getLo());
        return BDA_ERROR_NOT_FOUND_ADRS;
    }
    const std::uint32_t result = block->setBulkDumpMessage(message + 10, length - BULK_DUMP_LENGTH_MIN);
    if (isBulkError(result))
    {
        Detail::report(File, __LINE__, "error : setBulkDumpMessage() ! [ BDAErr = 0x%02x ] \n",
                       static_cast<unsigned int>(result));
        return result;
    }
    // Headers and the blocks inside a sequence are not acknowledged.
    if ((result & UnitComplete) == 0)
        return result;
    // A dump from a port other than 4 or 5 is stored but not acknowledged, unless its address is
    // remote.
    if (isRemoteAddress(address.getHi(), address.getMid(), 0x0F))
        sendAcknowledgeOn(5);
    else if (port == 4 || port == 5)
        sendAcknowledgeOn(port);
    return result;
}

// Sends nothing without tools or bridge, or while the device number is off. Byte 2 of the stored
// message is rebuilt on each call, so a changed device number shows in the next acknowledgement.
void BulkDumpReceiver::sendAcknowledgeOn(DevicePortNum port)
{
    unsigned char device = 0;
    if (tools_ == nullptr || bridge_ == nullptr ||
        Utility::getDeviceNumber(*tools_, &device) == DeviceNumber_Off)
        return;
    acknowledge_[2] = static_cast<unsigned char>(acknowledgeKind_ | device);
    (void)bridge_->sendBulkDumpFromBDA(acknowledge_.data(), static_cast<std::uint32_t>(acknowledge_.size()),
                                       port);
}

// The result says nothing about sending: ports other than 4 and 5 are skipped and still give true.
bool BulkDumpReceiver::sendAcknowledge(DevicePortNum port)
{
    if (port == 4 || port == 5)
        sendAcknowledgeOn(port);
    return true;
}

// --- requests ---

BulkRequestReceiver::BulkRequestReceiver(BulkTable* table, [[maybe_unused]] CMA::JobTools* tools,
                                         BulkDumpBridge* bridge, [[maybe_unused]] ContSrv::Work* work)
    : table_(table), bridge_(bridge)
{
}

BulkRequestReceiver::~BulkRequestReceiver() = default;

std::uint32_t BulkRequestReceiver::receiveBulkRequest(const unsigned char* message, std::uint32_t length,
                                                      DevicePortNum port)
{
    if (message == nullptr || length != BULK_REQUEST_LENGTH)
        return BDA_ERROR_MSG_SIZE;
    if (bridge_ == nullptr)
    {
        Detail::report(File, __LINE__, "error : bda bridge is NULL ! \n");
        return BDA_ERROR_ALL;
    }
    // The address sits two bytes earlier than in a dump.
    const Address address(message[5], message[6], message[7]);
    BulkTable::BlockList blocks;
    if (table_->getBulkBlockHolderForBulkReq(address, blocks) != 0)
    {
        Detail::report(File, __LINE__, "error : not found address ! [ %02x %02x %02x ]\n", address.getHi(),
                       address.getMid(), address.getLo());
        return BDA_ERROR_NOT_FOUND_ADRS;
    }
    // A known address may yield no blocks, which is a success without a reply.
    if (blocks.empty())
        return BDA_SUCCESS_DO_NOTHING;
    const DevicePortNum out = isRemoteAddress(address.getHi(), address.getMid(), 0x0E) ? 5 : port;
    std::uint32_t total = BDA_SUCCESS;
    BulkMessageList messages;
    for (BulkBlock* block : blocks)
    {
        // A block with nothing to send leaves the list empty rather than the last block's messages in it.
        messages.clear();
        // The loop stops at the first error, so an error in total stems from the current block.
        // Messages of earlier blocks have been handed to the bridge by then; those of this block
        // are dropped.
        total |= block->getBulkDumpMessage(messages);
        if (isBulkError(total))
        {
            Detail::report(File, __LINE__, "error : getBulkDumpMessage() ! [ BDAErr = 0x%02x ]\n",
                           static_cast<unsigned int>(total));
            break;
        }
        for (const BulkMessage& each : messages)
            (void)bridge_->sendBulkDumpFromBDA(each.data(), static_cast<std::uint32_t>(each.size()), out);
    }
    return total;
}

} // namespace BDA
