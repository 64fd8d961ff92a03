// What the benchmarks of the core share: the MIDI bytes in a message holder that the core hands its bridge,
// and the editor's process with a content server around a core.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "BenchSupport.h"
#include "contsrv/Server.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/SendMessageBridge.h"
#include "message/SendMessageTools.h"

// The record length (u32 at offset 32: the message plus two bytes) stands before the message.
inline std::uint32_t holderMessageBytes(EvtSrv::MemoryHolder& holder)
{
    const unsigned char* buffer = holder.getBuffer();
    std::uint32_t length = 0;
    if (buffer != nullptr && holder.getUsedSize() >= 40)
        std::memcpy(&length, buffer + 32, 4);
    return length >= 2 ? length - 2 : 0;
}

// The editor's process around a core: the event port manager, held as the editor holds it while it builds and
// uses the core, and a content server in the process's own file store under `root` ("<root>/preset",
// "<root>/user") with room for `userPerformances` performances. A benchmark's core derives from it, so that
// the core goes before the lock is given back and the server stops.
struct ContentProcess
{
    ContentProcess(const std::string& root, std::uint16_t userPerformances)
        : presetDirectory(root + "/preset"), userDirectory(root + "/user")
    {
        editorEnvironment();
        setenv("EVTSRV_STOP_CGCP", "0", 1);
        manager = std::make_unique<EvtSrv::EventPortManager>();
        lock = std::unique_lock<std::recursive_mutex>(manager->mutex);
        server =
            ContSrv::startServer<ContSrv::Server>(manager.get(), 8, 4, userPerformances, 8, 2, 4, 4, 5, 4, 4,
                                                  4, 4, presetDirectory.c_str(), userDirectory.c_str(), true);
    }
    ~ContentProcess()
    {
        lock.unlock();
        server.reset();
    }

    std::string presetDirectory;
    std::string userDirectory;
    std::unique_ptr<EvtSrv::EventPortManager> manager;
    std::unique_lock<std::recursive_mutex> lock;
    ContSrv::ServerHandle<ContSrv::Server> server;
};

// A bridge that counts the bytes that would go on the wire: the tone-generator records and the MIDI
// messages.
class ByteCountingBridge : public CMA::SendMessageBridge
{
public:
    void watch(CMA::SendMessageTools& tools) { tools_ = &tools; }
    void sendTgCommand(unsigned int, unsigned char* data) override
    {
        if (data == nullptr || tools_ == nullptr)
            return;
        for (CMA::TGInterfaceBuffer* buffer :
             {&tools_->commonTgiBuffer(), &tools_->voiceTgiBuffer(), &tools_->waveformTgiBuffer()})
        {
            const unsigned char* first = buffer->records();
            const unsigned int size = buffer->recordCount() * CMA::TGInterfaceBuffer::RecordSize;
            if (data >= first && data < first + size)
            {
                bytes += static_cast<std::uint64_t>(first + size - data);
                return;
            }
        }
        bytes += CMA::TGInterfaceBuffer::RecordSize;
    }
    void sendMIDIChannelMessage(EvtSrv::MemoryHolder& holder, unsigned short) override { count(holder); }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override { count(holder); }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short) override { count(holder); }

    std::uint64_t bytes = 0;

private:
    void count(EvtSrv::MemoryHolder& holder) { bytes += holderMessageBytes(holder); }

    CMA::SendMessageTools* tools_ = nullptr;
};
