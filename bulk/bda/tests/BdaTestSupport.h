#pragma once
// Helpers of the bulk engine's tests: the engine over the job tool box's scratch core (device number 16,
// Voice mode), a recording send bridge, a notice recorder on the engine's message model, recording executors
// for the data slots, and byte builders for dumps and requests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../core/jobs/tests/JobsTestSupport.h"
#include "bda/BulkDumpAssistant.h"
#include "bda/BulkExecuter.h"
#include "bda/BulkTable.h"
#include "bda/BulkTypes.h"
#include "cma/MessageModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"

namespace BdaTest
{

using Bytes = std::vector<unsigned char>;

// A bulk dump with a correct checksum: F0 43 <device> 7F 0D count address data cs F7.
inline Bytes dump(unsigned char hi, unsigned char mid, unsigned char lo, const Bytes& data = {},
                  unsigned char device = 0x00)
{
    Bytes m{0xF0,
            0x43,
            device,
            0x7F,
            0x0D,
            static_cast<unsigned char>((data.size() >> 7) & 0x7F),
            static_cast<unsigned char>(data.size() & 0x7F),
            hi,
            mid,
            lo};
    m.insert(m.end(), data.begin(), data.end());
    unsigned int sum = 0;
    for (std::size_t i = 5; i < m.size(); ++i)
        sum += m[i];
    m.push_back(static_cast<unsigned char>((0u - sum) & 0x7F));
    m.push_back(0xF7);
    return m;
}

inline Bytes request(unsigned char hi, unsigned char mid, unsigned char lo, unsigned char device = 0x20)
{
    return {0xF0, 0x43, device, 0x7F, 0x0D, hi, mid, lo, 0xF7};
}

struct Sent
{
    Bytes bytes;
    BDA::DevicePortNum port;
};

class RecordingBridge : public BDA::BulkDumpBridge
{
public:
    using BDA::BulkDumpBridge::BulkDumpBridge;
    std::uint32_t sendBulkDumpFromBDA(const unsigned char* message, std::uint32_t length,
                                      BDA::DevicePortNum port) override
    {
        sent.push_back({Bytes(message, message + length), port});
        return 0;
    }
    std::vector<Sent> sent;
};

// Every notice id the message model is told.
class NoticeRecorder : public CMA::MessageReceiver
{
public:
    NoticeRecorder(EvtSrv::EventPortManager* manager, std::vector<unsigned short>& log)
        : CMA::MessageReceiver(manager, CMA::BDA::ModelName), log_(log)
    {
    }
    void updateMessageId(unsigned short id) override { log_.push_back(id); }

private:
    std::vector<unsigned short>& log_;
};

// One block an executor was handed, with the shared state of that moment.
struct Executed
{
    BDA::BulkBlockType type;
    unsigned char index;
    unsigned char hi, mid, lo;
    bool dump;
    bool serverModel;
    std::uint32_t size;
};

// An executor for a data slot that records each block and answers a scripted result; requested blocks are
// filled with the low byte of the block type.
class RecordingExecuter : public BDA::BulkExecuter
{
public:
    RecordingExecuter(const BDA::BulkExecuterContext& context, std::uint32_t size, std::vector<Executed>& log,
                      std::uint32_t answer)
        : BDA::BulkExecuter(context, size), log_(log), answer_(answer)
    {
    }
    // An executor with nothing to send answers so for the whole block and leaves the list alone.
    std::uint32_t getBulkDumpMessage(BDA::BulkMessageList& messages) override
    {
        if (answer_ != BDA::BDA_SUCCESS_DO_NOTHING)
            return BDA::BulkExecuter::getBulkDumpMessage(messages);
        return answer_;
    }
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override
    {
        log_.push_back({getBulkBlockType(), getIndex(), getAddress().getHi(), getAddress().getMid(),
                        getAddress().getLo(), direction == BDA::IS_BULK_DUMP, isServerModel(), size});
        if (direction == BDA::IS_BULK_REQ)
        {
            for (std::uint32_t i = 0; i < size; ++i)
                data[i] = static_cast<unsigned char>(getBulkBlockType() & 0x7F);
        }
        return answer_;
    }

private:
    std::vector<Executed>& log_;
    std::uint32_t answer_;
};

// The engine over the tool box's scratch core. The message model is served under its name before the
// engine connects to it, so the notices reach the recorder as they reach the editor's clients.
class EngineTest : public JobsTest::ToolBoxTest
{
protected:
    EngineTest() : messageServer(&manager, CMA::BDA::ModelName, true), notices(&manager, noticeLog) {}

    ~EngineTest() override
    {
        bridge.reset();
        engine.reset();
    }

    // Builds (again) the engine; with recording executors every data slot records and answers `answer`.
    void makeEngine(bool recording = false, std::uint32_t answer = BDA::BDA_SUCCESS)
    {
        bridge.reset();
        engine.reset();
        BDA::BulkDumpAssistant::Options options;
        if (recording)
        {
            options.slots =
                [this, answer](std::size_t slot,
                               const BDA::BulkExecuterContext& context) -> std::unique_ptr<BDA::BulkExecuter>
            {
                if (slot <= BDA::BulkExecuterCreator::Footer)
                    return nullptr;
                return std::make_unique<RecordingExecuter>(
                    context, BDA::BulkExecuterCreator::slotDataSize(slot), executed, answer);
            };
        }
        engine = std::make_unique<BDA::BulkDumpAssistant>(&manager, &jobReceivers, &bulkReceivers,
                                                          tools.get(), work.get(), false, std::move(options));
        bridge = std::make_unique<RecordingBridge>(*engine);
    }

    std::uint32_t receive(const Bytes& message, BDA::DevicePortNum port = 0)
    {
        return engine->receiveBulkDump(message.data(), static_cast<std::uint32_t>(message.size()), port);
    }
    std::uint32_t check(const Bytes& message)
    {
        return engine->checkBulkDumpMessage(message.data(), static_cast<std::uint32_t>(message.size()));
    }

    void setBulkReceiveSwitch(unsigned char on) { set8(core.system()->system.param8, 48, on); }
    unsigned char bulkReceiveSwitch() { return get8(core.system()->system.param8, 48); }
    void setPartBank(unsigned short part, unsigned char msb, unsigned char lsb)
    {
        set8(multi().part(part)->voice, 0, msb);
        set8(multi().part(part)->voice, 1, lsb);
    }
    void setComparing(bool on) { set8(additional().common.param8, 6, on ? 1 : 0); }

    std::vector<Bytes> sentBytes() const
    {
        std::vector<Bytes> out;
        for (const Sent& s : bridge->sent)
            out.push_back(s.bytes);
        return out;
    }

    CMA::MessageModelInterface messageServer;
    std::vector<unsigned short> noticeLog;
    NoticeRecorder notices;
    std::vector<Executed> executed;
    std::vector<CMA::JobReceiver*> jobReceivers;
    std::vector<CMA::JobReceiver*> bulkReceivers;
    std::unique_ptr<BDA::BulkDumpAssistant> engine;
    std::unique_ptr<RecordingBridge> bridge;
};

} // namespace BdaTest
