#pragma once
// The two receivers behind the bulk dump assistant: the dump receiver applies a received dump through its
// block's executor and acknowledges complete units; the request receiver sends the blocks that answer a
// request through the send bridge. Neither owns the table, the bridge or the wrapper; both run on the thread
// that called the assistant and send synchronously on it.

#include <cstdint>
#include <vector>

#include "bda/BulkTypes.h"
#include "bda/bda_export.h"

namespace CMA
{
class JobTools;
}

namespace ContSrv
{
class Work;
}

namespace BDA
{

class BulkDumpBridge;
class BulkTable;
class MessageModelInterfaceWrapper;

class KRVBDA_EXPORT BulkReceiverBase
{
public:
    BulkReceiverBase() = default;
    virtual ~BulkReceiverBase();
    BulkReceiverBase(const BulkReceiverBase&) = delete;
    BulkReceiverBase& operator=(const BulkReceiverBase&) = delete;
    virtual void registerBulkDumpBridge(BulkDumpBridge* bridge) = 0;
};

class KRVBDA_EXPORT BulkDumpReceiver : public BulkReceiverBase
{
public:
    BulkDumpReceiver(BulkTable* table, CMA::JobTools* tools, BulkDumpBridge* bridge,
                     MessageModelInterfaceWrapper* wrapper);
    ~BulkDumpReceiver() override;
    virtual std::uint32_t receiveBulkDump(const unsigned char* message, std::uint32_t length,
                                          DevicePortNum port);
    void registerBulkDumpBridge(BulkDumpBridge* bridge) override { bridge_ = bridge; }
    // Acknowledges on ports 4 and 5 unless the device number is off; always true.
    bool sendAcknowledge(DevicePortNum port);

private:
    void sendAcknowledgeOn(DevicePortNum port);

    BulkTable* table_;
    CMA::JobTools* tools_;
    BulkDumpBridge* bridge_;
    std::vector<unsigned char> acknowledge_;
    unsigned char acknowledgeKind_ = 0x60;
};

class KRVBDA_EXPORT BulkRequestReceiver : public BulkReceiverBase
{
public:
    BulkRequestReceiver(BulkTable* table, CMA::JobTools* tools, BulkDumpBridge* bridge, ContSrv::Work* work);
    ~BulkRequestReceiver() override;
    virtual std::uint32_t receiveBulkRequest(const unsigned char* message, std::uint32_t length,
                                             DevicePortNum port);
    void registerBulkDumpBridge(BulkDumpBridge* bridge) override { bridge_ = bridge; }

private:
    BulkTable* table_;
    BulkDumpBridge* bridge_;
};

} // namespace BDA
