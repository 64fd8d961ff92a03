#pragma once

#include <deque>
#include <memory>

#include "console/console_export.h"
#include "r7q/BulkTypes.h"
#include "r7q/EditorMidi.h"
#include "vstapi/ServerTypes.h"

class CBridgeToIMemAPI;
class CEditorSendBulk;
class ModelServiceIMemAPI;

namespace BDA
{
class BulkDumpAssistant;
}
namespace CMA
{
class Assistant;
}
namespace EvtSrv
{
class EventPortManager;
}

// CR7QBulkAssistant: moves whole memory blocks between the core model and the instrument, one step at a time.
// A transfer is prepared by queuing one of the fixed address lists (or single voices of user banks), then
// driven step by step: sending, each block is made by the bulk dump engine as if the instrument had asked for
// it; receiving, a bulk dump request goes to the instrument for each block. Each queued block weighs 1 (a
// part block of the multi, 0E 30 xx) or 10 (anything else); the weights give the progress.
//
// Threads: no lock of its own. The queue is reached only through the memory API's bulk operations, which hold
// the memory API's mutex; receiveBulk touches only the engine.
class CONSOLE_EXPORT CR7QBulkAssistant
{
public:
    // Builds the engine's assistant over the core's receivers and tools, and the bulk bridge to the memory
    // API.
    CR7QBulkAssistant(CMA::Assistant* core, EvtSrv::EventPortManager* manager, ModelServiceIMemAPI* api);
    virtual ~CR7QBulkAssistant();
    CR7QBulkAssistant(const CR7QBulkAssistant&) = delete;
    CR7QBulkAssistant& operator=(const CR7QBulkAssistant&) = delete;

    void setDeviceNumber(int number) { m_deviceNumber = number; }
    int deviceNumber() const { return m_deviceNumber; }

    // Appends the type's list (with store to flash where the list has one) and recomputes the total weight;
    // false and nothing changed for a type without a list (12, 15, 16, anything above 14).
    bool makeAddressList(Bulk::BulkType type);
    // One voice of a user bank (8 to 11 normal, 15 drum, 16 mixing voices), with one store to flash at the
    // end of the queue; false for any other bank.
    bool makeAddressList(VoiceBank::Bank bank, int voice);
    void clearAddressList();

    // One step; true when one reply from the instrument is now awaited.
    bool sendNextBulk();
    bool requestNextBulk();

    // 0 to 99 while anything is queued, 100 when the queue ran empty, 0 with nothing prepared.
    int getPercent() const;
    int getRemainingWeight() const;

    // A bulk dump from the instrument; false when the engine's check refuses it.
    bool receiveBulk(const unsigned char* bytes, int length);
    bool sendStoreToFlash();
    // A parameter request handed to the core as if the instrument had asked; the core answers with the
    // parameter change.
    bool sendParameterChange(const R7QEditorMidi::Address& address);
    bool sendParameterRequest(const R7QEditorMidi::Address& address);

    // True when the last step requested blocks, false when it sent them.
    bool isBulkReceive() const { return m_receive; }
    Bulk::BulkType currentBulkType() const { return m_currentType; }
    const std::deque<R7QEditorMidi::AddressHasBulktype>& addressQueue() const { return m_queue; }
    int totalWeight() const { return m_totalWeight; }
    BDA::BulkDumpAssistant* engine() const { return m_engine.get(); }

    // The constant entries of the lists.
    static const R7QEditorMidi::AddressHasBulktype kHasBulkTypeMultiDataAdrs;
    static const R7QEditorMidi::AddressHasBulktype kHasBulkTypeVoiceNormalDataAdrs;
    static const R7QEditorMidi::AddressHasBulktype kHasBulkTypeVoiceDrumDataAdrs;
    static const R7QEditorMidi::AddressHasBulktype kHasBulkTypeDrumVoiceDataAdrs;

private:
    static int weight(const R7QEditorMidi::AddressHasBulktype& entry);
    void recomputeWeight();
    R7QEditorMidi::Address takeFront();
    bool currentVoiceIsDrum() const;
    bool writeRequest(const R7QEditorMidi::Address& address);

    std::deque<R7QEditorMidi::AddressHasBulktype> m_queue;
    std::unique_ptr<BDA::BulkDumpAssistant> m_engine;
    std::unique_ptr<CEditorSendBulk> m_bridge;
    CMA::Assistant* m_core;
    int m_deviceNumber = 0;
    int m_totalWeight = 0;
    bool m_receive = true;
    std::unique_ptr<CBridgeToIMemAPI> m_memApi;
    Bulk::BulkType m_currentType = Bulk::kNoBulk;
};
