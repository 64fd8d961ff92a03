#pragma once
// Test doubles of the core's tests: a send bridge that records what the core sends, a job receiver that
// records its calls, and a port manager whose connects give up at once.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cma/AdditionalModel.h"
#include "cma/SystemModel.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"
#include "message/SendMessageBridge.h"
#include "message/SendMessageTools.h"

namespace CoreTest
{

using Bytes = std::vector<unsigned char>;

// One message handed to a MIDI operation of the bridge.
struct MidiRecord
{
    enum Form
    {
        Channel,
        Common,       // the common-message form with a port
        CommonNoPort, // the common-message form without one
    };
    Form form;
    unsigned short port;
    unsigned short kind;
    unsigned int recordLength;
    Bytes bytes;
};

// One tone-generator command: its word, the bytes it applies to, and for a relayed effect-editor message
// the payload the relay points at.
struct TgRecord
{
    unsigned int command;
    Bytes bytes;
    Bytes relayed;
    bool operator==(const TgRecord&) const = default;
};

// RecordingBridge: keeps every message and command the core sends. The number of bytes a command applies
// to is not passed; the bridge takes the records of the send tools' buffer the pointer is in, the 12-byte
// relay head, the 4-byte value query, one 8-byte record for any other tone-generator command (F0xxxxxx),
// or else a three-byte MIDI message.
class RecordingBridge : public CMA::SendMessageBridge
{
public:
    static constexpr unsigned int relayCommand = 0xF430030C;
    static constexpr unsigned int queryCommand = 0xF4308004;

    ~RecordingBridge() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    void watch(CMA::SendMessageTools& tools) { tools_ = &tools; }

    void sendTgCommand(unsigned int command, unsigned char* data) override
    {
        TgRecord record{command, {}, {}};
        if (data != nullptr)
        {
            const unsigned int n = bytesAt(command, data);
            record.bytes.assign(data, data + n);
            if (command == relayCommand)
            {
                const unsigned int length = (static_cast<unsigned int>(data[0]) << 8) | data[1];
                const unsigned char* payload = nullptr;
                std::memcpy(&payload, data + 4, sizeof payload);
                record.relayed.assign(payload, payload + length);
            }
            if (command == queryCommand && answer.size() == 4)
                std::memcpy(data, answer.data(), 4);
        }
        tg.push_back(record);
    }
    void sendMIDIChannelMessage(EvtSrv::MemoryHolder& holder, unsigned short port) override
    {
        keep(MidiRecord::Channel, holder, port);
    }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override
    {
        keep(MidiRecord::CommonNoPort, holder, 0);
    }
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short port) override
    {
        keep(MidiRecord::Common, holder, port);
    }
    void sendBdaMessage(unsigned short number) override { bda.push_back(number); }

    // The messages' bytes only, in order.
    std::vector<Bytes> messages() const
    {
        std::vector<Bytes> out;
        for (const MidiRecord& record : midi)
            out.push_back(record.bytes);
        return out;
    }
    void clear()
    {
        midi.clear();
        tg.clear();
        bda.clear();
    }

    std::vector<MidiRecord> midi;
    std::vector<TgRecord> tg;
    std::vector<unsigned short> bda;
    // What a query answers (four bytes), or nothing to leave the query as it was sent.
    Bytes answer;
    bool* destroyed = nullptr;

private:
    unsigned int bytesAt(unsigned int command, const unsigned char* data) const
    {
        if (tools_ != nullptr)
        {
            for (CMA::TGInterfaceBuffer* buffer :
                 {&tools_->commonTgiBuffer(), &tools_->voiceTgiBuffer(), &tools_->waveformTgiBuffer()})
            {
                const unsigned char* first = buffer->records();
                const unsigned int size = buffer->recordCount() * CMA::TGInterfaceBuffer::RecordSize;
                if (data >= first && data < first + size)
                    return static_cast<unsigned int>(first + size - data);
            }
        }
        if (command == relayCommand)
            return 4 + sizeof(const unsigned char*);
        if (command == queryCommand)
            return 4;
        // A single parameter record from an updater's own buffer.
        if ((command >> 24) == 0xF0)
            return CMA::TGInterfaceBuffer::RecordSize;
        return 3;
    }

    void keep(MidiRecord::Form form, EvtSrv::MemoryHolder& holder, unsigned short port)
    {
        MidiRecord record{form, port, 0, 0, {}};
        const unsigned char* buffer = holder.getBuffer();
        const unsigned int used = holder.getUsedSize();
        if (buffer != nullptr && used >= 40)
        {
            std::memcpy(&record.recordLength, buffer + 32, 4);
            std::memcpy(&record.kind, buffer + 36, 2);
            if (record.recordLength >= 2 && 40 + record.recordLength - 2 <= used)
                record.bytes.assign(buffer + 40, buffer + 40 + record.recordLength - 2);
        }
        midi.push_back(record);
    }

    CMA::SendMessageTools* tools_ = nullptr;
};

// What a job receiver was handed.
struct JobCall
{
    bool execEvent;          // false: execOther
    unsigned char operation; // execOther's operation; 0 for execEvent
    bool hadArgument;
    std::vector<std::uint32_t> cells; // the u8 cells that followed, as far as they were there
    bool operator==(const JobCall&) const = default;
};

// RecordingReceiver: a job of a given type that answers a fixed result and records each call. It reads the
// cells behind the operation byte as u8 cells, up to `cellsToRead`.
class RecordingReceiver : public CMA::JobReceiver
{
public:
    RecordingReceiver(unsigned int type, unsigned int answer, std::vector<JobCall>& log,
                      unsigned int cellsToRead = 0)
        : CMA::JobReceiver(nullptr, type), answer_(answer), log_(log), cellsToRead_(cellsToRead)
    {
    }
    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*) override
    {
        log_.push_back({true, 0, argument != nullptr, readCells(argument)});
        lastRecord = wholeRecord(argument);
        return answer_;
    }
    unsigned int execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*,
                           unsigned char operation) override
    {
        log_.push_back({false, operation, argument != nullptr, readCells(argument)});
        return answer_;
    }

    // Every u8 cell of the last argument record, the operation cell first.
    std::vector<std::uint32_t> lastRecord;

private:
    static std::vector<std::uint32_t> wholeRecord(EvtSrv::MemoryHolder* argument)
    {
        std::vector<std::uint32_t> cells;
        if (argument == nullptr)
            return cells;
        const unsigned int at = argument->getOffset();
        (void)argument->seek(EvtSrv::MemoryHolder::HeaderSize, 0);
        std::uint8_t cell = 0;
        while (argument->readU8(cell))
            cells.push_back(cell);
        (void)argument->seek(at, 0);
        return cells;
    }

    std::vector<std::uint32_t> readCells(EvtSrv::MemoryHolder* argument) const
    {
        std::vector<std::uint32_t> cells;
        std::uint8_t cell = 0;
        while (argument != nullptr && cells.size() < cellsToRead_ && argument->readU8(cell))
            cells.push_back(cell);
        return cells;
    }

    unsigned int answer_;
    std::vector<JobCall>& log_;
    unsigned int cellsToRead_;
};

// A port manager whose connects give up at once: the assistant's content-service client finds no content
// server in these tests, and the default retries would wait a second for one. The environment is the event
// service's own setting; it is restored once the manager has read it.
class QuickConnectManager : public EvtSrv::EventPortManager
{
public:
    QuickConnectManager() : EvtSrv::EventPortManager(setUp()) { restore(); }

private:
    struct Saved
    {
        const char* name;
        std::string value;
        bool present;
    };
    static std::vector<Saved>& saved()
    {
        static std::vector<Saved> values;
        return values;
    }
    static unsigned int setUp()
    {
        saved().clear();
        for (const char* name : {"EVTSRV_CONNECT_RETRY_TIMES", "EVTSRV_CONNECT_RETRY_SLEEP_TIME"})
        {
            const char* value = std::getenv(name);
            saved().push_back({name, value != nullptr ? value : "", value != nullptr});
        }
        setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
        setenv("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "0", 1);
        return EvtSrv::ConBehave_Default;
    }
    static void restore()
    {
        for (const Saved& s : saved())
        {
            if (s.present)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }
};

} // namespace CoreTest
