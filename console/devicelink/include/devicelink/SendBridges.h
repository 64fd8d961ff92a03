#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "console/console_export.h"
#include "message/SendMessageBridge.h"

// The engine's header names a member "slots", which Qt's keywords turn into nothing.
#pragma push_macro("slots")
#undef slots
#include "bda/BulkDumpAssistant.h"
#pragma pop_macro("slots")

class CBridgeToIMemAPI;
class ModelServiceIMemAPI;

// The two outlets through which the core model and the bulk dump engine reach the instrument. Both end in the
// memory API's MAPI_writeMIDI, through an adapter each bridge makes and owns. Neither holds a lock: they run
// on the thread that changes the model or runs the bulk, and the memory API serialises the writes.

// CEditorSendMessage: the core model's send bridge. A SysEx message of the core goes out only while the
// instrument is online (kEditorState/kOnline 2) or a bulk or sync holds the link (the memory API's sync-ready
// flag is taken); otherwise it is dropped, so changes made offline are not queued. Channel messages and
// tone-generator commands of the core are dropped. What the write answers is not reported to the core.
class CONSOLE_EXPORT CEditorSendMessage : public CMA::SendMessageBridge
{
public:
    // Built by the editor's assistant before the core, which it is handed to; without the product memory API
    // it drops everything.
    explicit CEditorSendMessage(ModelServiceIMemAPI* api);
    ~CEditorSendMessage() override;
    CEditorSendMessage(const CEditorSendMessage&) = delete;
    CEditorSendMessage& operator=(const CEditorSendMessage&) = delete;

    void sendMIDIChannelMessage(EvtSrv::MemoryHolder& holder, unsigned short port) override;
    // The holder carries one record behind its header: at 32 the length (SysEx bytes + 2, native order), at
    // 36 the kind, from 40 the SysEx. A record that does not fit the holder's used bytes is dropped.
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder) override;
    // The same; the port is not looked at.
    void sendMIDICommonMessage(EvtSrv::MemoryHolder& holder, unsigned short port) override;

private:
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
};

// CEditorSendBulk: the bulk dump engine's send bridge, and the bulk assistant's writer. A failed write raises
// bulk error 3 (the bulk is aborted and the error shown), once per failure and never from inside its own
// report.
class CONSOLE_EXPORT CEditorSendBulk : public BDA::BulkDumpBridge
{
public:
    // Registers itself with the engine's assistant (the base does).
    CEditorSendBulk(BDA::BulkDumpAssistant& assistant, ModelServiceIMemAPI* api);
    ~CEditorSendBulk() override;

    // Writes to the instrument's port whatever port the engine names. Answers 1 when the memory API took the
    // bytes, else 0; the engine does not look at it.
    std::uint32_t sendBulkDumpFromBDA(const unsigned char* message, std::uint32_t length,
                                      BDA::DevicePortNum port) override;
    // The bulk assistant's own writes (requests, parameter changes, store to flash): true when the memory API
    // took the bytes.
    bool writeMIDI(const unsigned char* data, int length);

private:
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
    // Set while this bridge reports an error; read and written on whichever thread writes.
    std::atomic<bool> m_reportingError{false};
};
