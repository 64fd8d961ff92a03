#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "evtsrv/EventPort.h"
#include "evtsrv/MemoryHolder.h"
#include "krvsyssrv_export.h"
#include "strmsrv/StrmResult.h"

namespace StrmSrv
{

// MIDI filter bits: a set bit stops the message kinds named.
inline constexpr std::uint16_t MIDIFilter_Void = 0x000;
inline constexpr std::uint16_t MIDIFilter_Note = 0x001;        // note off, note on
inline constexpr std::uint16_t MIDIFilter_Poly = 0x002;        // polyphonic aftertouch
inline constexpr std::uint16_t MIDIFilter_Ctrl = 0x004;        // control change below 120, RPN, NRPN
inline constexpr std::uint16_t MIDIFilter_Mode = 0x008;        // control change 120 and above
inline constexpr std::uint16_t MIDIFilter_Patch = 0x010;       // program change with its bank select
inline constexpr std::uint16_t MIDIFilter_After = 0x020;       // channel aftertouch
inline constexpr std::uint16_t MIDIFilter_Pitch = 0x040;       // pitch bend
inline constexpr std::uint16_t MIDIFilter_SysEx = 0x080;       // system exclusive
inline constexpr std::uint16_t MIDIFilter_RealClock = 0x100;   // timing clock
inline constexpr std::uint16_t MIDIFilter_SongControl = 0x200; // song position, start, continue, stop

// StreamPort: an event port that carries a stream of small records (MIDI messages, audio or video data).
//
// Sources connect as clients to sink ports, which are public under their stream-port names; a source sends
// its records to every sink it is connected to, and a sink hands each record it receives to receiveEvent.
// Generic record: u32 length n, then n data bytes, each item in a slot rounded up to 4 bytes. The batch
// collects records for derived ports that send several at once.
//
// Threads: no lock; a port is used by the thread that dispatches its events.
class KRVSYSSRV_EXPORT StreamPort : public EvtSrv::EventPort
{
public:
    explicit StreamPort(EvtSrv::EventPortManager* manager);
    ~StreamPort() override;

    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override;

    // The group this port belongs to; nothing here.
    virtual void setGroupId(const std::uint16_t& groupId);
    // One received record; nothing here.
    virtual void receiveEvent(void* data, unsigned int length);

    EvtSrv::MemoryHolder& getBatch() { return batch; }
    bool isSending() const { return sending; }

protected:
    EvtSrv::MemoryHolder batch;
    // A send from this port is under way further up the call stack (synchronous carriers deliver inside
    // the send): a nested send is dropped.
    bool sending = false;
};

// StreamPortMIDI: the MIDI stream port.
//
// MIDI record: u32 length (data bytes + 2), u16 group id in a slot of its own, then the data bytes. Status
// bytes carry no channel: a record holds the message kind's bare status and a group id. A group argument of
// 0 is replaced by the port's own group id when a record is written.
//
// Every message kind has an add operation (appends to the batch) and a send operation (builds a payload and
// sends it to every sink this port is connected to). Both apply the send filter first. Once the port has
// connected successfully it counts the notes sounding per group and remembers the last sustain and
// sostenuto values it sent, so that a disconnect that leaves no sink first releases them. Received records
// are decoded into one virtual operation per message kind, after the receive filter; the operations are
// empty hooks for derived ports.
//
// The value 255 marks an absent optional byte (bank select, RPN data). Threads: as StreamPort.
class KRVSYSSRV_EXPORT StreamPortMIDI : public StreamPort
{
public:
    using NoteCounters = std::array<std::uint8_t, 128>;

    explicit StreamPortMIDI(EvtSrv::EventPortManager* manager);
    ~StreamPortMIDI() override;

    unsigned int connect(const char* serverName, const char* clientName, EvtSrv::MemoryHolder* payload,
                         EvtSrv::MemoryHolder* returnHolder, unsigned int behave) override;
    unsigned int disconnect(const char* serverName, EvtSrv::MemoryHolder* payload) override;
    unsigned int getConnectionLimitInSync() override;
    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override;
    void setGroupId(const std::uint16_t& id) override;
    using StreamPort::receiveEvent;

    // Received messages, after the receive filter.
    virtual void receiveNoteOff(std::uint8_t note, std::uint8_t velocity, std::uint16_t group);
    virtual void receiveNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint16_t group);
    virtual void receivePolyAfter(std::uint8_t note, std::uint8_t value, std::uint16_t group);
    virtual void receiveControlChange(std::uint8_t controller, std::uint8_t value, std::uint16_t group);
    virtual void receiveProgramChange(std::uint8_t program, std::uint16_t group);
    virtual void receiveAfterTouch(std::uint8_t value, std::uint16_t group);
    virtual void receivePitchBend(std::uint8_t first, std::uint8_t second, std::uint16_t group);
    virtual void receiveSystemExclusive(const std::uint8_t* data, unsigned int length, std::uint16_t group);
    virtual void receiveSystemCommon(const std::uint8_t* data, unsigned int length, std::uint16_t group);
    virtual void receiveRealTimeMessage(std::uint8_t status, std::uint16_t group);
    virtual void receiveMetaEvent(const std::uint8_t* data, unsigned int length, std::uint16_t group);

    // Decodes one record by its first byte and calls the matching receive operation.
    void receiveEvent(void* data, unsigned int length, std::uint16_t group);

    void addNoteOff(std::uint8_t note, std::uint8_t velocity, std::uint16_t group);
    void addNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint16_t group);
    void addPolyAfter(std::uint8_t note, std::uint8_t value, std::uint16_t group);
    void addControlChange(std::uint8_t controller, std::uint8_t value, std::uint16_t group);
    void addRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                std::uint16_t group);
    void addNRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                 std::uint16_t group);
    void addProgramChange(std::uint8_t program, std::uint8_t bankMsb, std::uint8_t bankLsb,
                          std::uint16_t group);
    void addAfterTouch(std::uint8_t value, std::uint16_t group);
    void addPitchBend(std::uint8_t first, std::uint8_t second, std::uint16_t group);
    void addSystemExclusive(const std::uint8_t* data, unsigned int length, std::uint16_t group);
    void addSystemCommon(const std::uint8_t* data, unsigned int length, std::uint16_t group);
    void addRealTimeMessage(std::uint8_t status, std::uint16_t group);
    void addMetaEvent(const std::uint8_t* data, unsigned int length, std::uint16_t group);

    unsigned int sendNoteOff(std::uint8_t note, std::uint8_t velocity, std::uint16_t group);
    unsigned int sendNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint16_t group);
    unsigned int sendPolyAfter(std::uint8_t note, std::uint8_t value, std::uint16_t group);
    unsigned int sendControlChange(std::uint8_t controller, std::uint8_t value, std::uint16_t group);
    unsigned int sendRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                         std::uint16_t group);
    unsigned int sendNRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                          std::uint16_t group);
    unsigned int sendProgramChange(std::uint8_t program, std::uint8_t bankMsb, std::uint8_t bankLsb,
                                   std::uint16_t group);
    unsigned int sendAfterTouch(std::uint8_t value, std::uint16_t group);
    unsigned int sendPitchBend(std::uint8_t first, std::uint8_t second, std::uint16_t group);
    unsigned int sendSystemExclusive(const std::uint8_t* data, unsigned int length, std::uint16_t group);
    unsigned int sendSystemCommon(const std::uint8_t* data, unsigned int length, std::uint16_t group);
    unsigned int sendRealTimeMessage(std::uint8_t status, std::uint16_t group);
    unsigned int sendMetaEvent(const std::uint8_t* data, unsigned int length, std::uint16_t group);

    // The group's 128 note counters, made zeroed on first use; null before the first successful connect.
    std::uint8_t* getNoteOnCounter(std::uint16_t group);

    // One MIDI record of 3, 2, 1 or length data bytes, written into a payload.
    void addMIDIData(EvtSrv::MemoryHolder& holder, std::uint8_t status, std::uint8_t first,
                     std::uint8_t second, std::uint16_t group);
    void addMIDIData(EvtSrv::MemoryHolder& holder, std::uint8_t status, std::uint8_t first,
                     std::uint16_t group);
    void addMIDIData(EvtSrv::MemoryHolder& holder, std::uint8_t status, std::uint16_t group);
    void addMIDIData(EvtSrv::MemoryHolder& holder, const void* data, unsigned int length,
                     std::uint16_t group);

    std::uint16_t getGroupId() const { return groupId; }
    std::uint16_t getSendFilter() const { return sendFilter; }
    std::uint16_t getReceiveFilter() const { return receiveFilter; }
    void setSendFilter(std::uint16_t filter) { sendFilter = filter; }
    void setReceiveFilter(std::uint16_t filter) { receiveFilter = filter; }
    std::uint8_t getLastSustain() const { return lastSustain; }
    std::uint8_t getLastSostenuto() const { return lastSostenuto; }
    bool hasNoteOnCounters() const { return noteOnCounters != nullptr; }

protected:
    std::uint16_t groupId = 0;
    std::uint16_t sendFilter = MIDIFilter_Void;
    std::uint16_t receiveFilter = MIDIFilter_Void;
    // Made by the first successful connect; counts per group and note.
    std::unique_ptr<std::map<std::uint16_t, NoteCounters>> noteOnCounters;
    std::uint8_t lastSustain = 0;
    std::uint8_t lastSostenuto = 0;

private:
    // The message kinds as they are written into a holder: one builder per kind serves both the add and
    // the send operation.
    void writeNoteOff(EvtSrv::MemoryHolder& holder, std::uint8_t note, std::uint8_t velocity,
                      std::uint16_t group);
    void writeNoteOn(EvtSrv::MemoryHolder& holder, std::uint8_t note, std::uint8_t velocity,
                     std::uint16_t group);
    void writeControlChange(EvtSrv::MemoryHolder& holder, std::uint8_t controller, std::uint8_t value,
                            std::uint16_t group);
    void writeParameterNumber(EvtSrv::MemoryHolder& holder, std::uint8_t msbController, std::uint8_t msb,
                              std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                              std::uint16_t group);
    void writeProgramChange(EvtSrv::MemoryHolder& holder, std::uint8_t program, std::uint8_t bankMsb,
                            std::uint8_t bankLsb, std::uint16_t group);
    void countNote(std::uint16_t group, std::uint8_t note, bool on);
    unsigned int send(EvtSrv::MemoryHolder& payload);
    // The send filter, then the writer into the batch (add) or into a fresh payload that is sent (send).
    template <class Write> void addRecords(std::uint16_t filter, Write&& write);
    template <class Write>
    unsigned int sendRecords(std::uint16_t filter, unsigned int capacity, Write&& write);
};

} // namespace StrmSrv
