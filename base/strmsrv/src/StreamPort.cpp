/*
 * Packs events into length-prefixed records, sends them to connected ports, and unpacks received
 * payloads into one callback per record. A plain record is a 4-byte length and its data; a MIDI
 * record puts a 2-byte group between them and counts that group in the length. On the MIDI side,
 * add methods append to a shared batch while send methods build a fresh payload and send it at
 * once, both through the same writers. Those writers also track sounding notes and two pedals,
 * which disconnect uses to release the sinks before the connection goes. Separate send and receive
 * filters drop whole categories of message.
 */
#include "strmsrv/StreamPort.h"

#include <algorithm>

#include "jstd/JDebug.h"

namespace StrmSrv
{

using EvtSrv::MemoryHolder;

namespace stream_port
{

// Starting size of the batch that the constructor builds and the add methods fill.
constexpr unsigned int BatchCapacity = 992;
// Room for the few records of one channel message; longer data sizes its holder itself.
constexpr unsigned int MessageCapacity = 64;
// Marks an optional data byte as not given. Writers test for a value below it, so 0 is still
// written; MIDI data bytes end at 127 and cannot collide with it.
constexpr std::uint8_t Absent = 255;

// Statuses are stored and compared whole, with a zero low nibble. The address travels in the
// record's group instead, so a byte such as 0x91 would match no case in receiveEvent.
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t PolyAfter = 0xA0;
constexpr std::uint8_t ControlChange = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t AfterTouch = 0xD0;
constexpr std::uint8_t PitchBend = 0xE0;

// The two pedals whose last value writeControlChange remembers, so that disconnect can lift them.
constexpr std::uint8_t Sustain = 64;
constexpr std::uint8_t Sostenuto = 66;
// In the MIDI standard, controllers 120 to 127 are channel mode messages, which have a filter bit
// of their own here.
constexpr std::uint8_t FirstModeController = 120;

// The first size of a holder for a record of that many data bytes; it grows when more is needed.
unsigned int capacityFor(unsigned int length)
{
    // The cap limits the up-front allocation and keeps the addition from wrapping for huge
    // lengths. A length of 100 gives 116, and 1,000,000 gives 65,552.
    return std::min(length, 0x10000u) + 16;
}

// Used for both directions, so sending and receiving sort a controller alike: 64 falls under
// MIDIFilter_Ctrl, 123 under MIDIFilter_Mode.
std::uint16_t controlFilter(std::uint8_t controller)
{
    return controller < FirstModeController ? MIDIFilter_Ctrl : MIDIFilter_Mode;
}

std::uint16_t realTimeFilter(std::uint8_t status)
{
    // 0xF8 is the timing clock. It is kept apart from start, continue and stop (0xFA to 0xFC), so
    // a port can drop the clock and still follow the transport.
    if (status == 0xF8)
        return MIDIFilter_RealClock;
    if (status >= 0xFA && status <= 0xFC)
        return MIDIFilter_SongControl;
    // Active sensing (0xFE), reset (0xFF) and everything else belong to no category of their own.
    return MIDIFilter_Void;
}

std::uint16_t systemCommonFilter(const std::uint8_t* data, unsigned int length)
{
    // 0xF2 is the song position pointer, so it is grouped with the transport messages. Length and
    // pointer are tested before the first byte is read, because the add and send methods call this
    // with their caller's arguments unchecked.
    return length > 0 && data && data[0] == 0xF2 ? MIDIFilter_SongControl : MIDIFilter_Void;
}

// Reads one record header: the length, and for MIDI records the group. The data that follows must lie
// wholly within the payload.
bool readRecord(MemoryHolder& payload, unsigned int lengthBias, std::uint16_t* group,
                const std::uint8_t*& data, unsigned int& length)
{
    // lengthBias is the number of header bytes counted in the stored length: 0 for plain records,
    // 2 for MIDI records. A stored 5 with a bias of 2 means 3 data bytes.
    std::uint32_t n = 0;
    // The comparison has to come before the subtraction below: a stored 1 with a bias of 2 would
    // wrap to a length of about four billion.
    if (!payload.readU32(n) || n < lengthBias)
        return false;
    // Plain records pass a null group, and then no group field is read.
    if (group && !payload.readU16(*group))
        return false;
    length = n - lengthBias;
    // Asks for the position of the next length bytes; InvalidOffset means that the payload does
    // not hold that many.
    const unsigned int at = payload.getReadOffset(length);
    if (at == MemoryHolder::InvalidOffset)
        return false;
    // The result points into the payload's own buffer, so it must not be used after the payload is
    // changed or destroyed.
    data = payload.getBuffer() + at;
    return true;
}

} // namespace stream_port
using stream_port::Absent;
using stream_port::AfterTouch;
using stream_port::BatchCapacity;
using stream_port::capacityFor;
using stream_port::ControlChange;
using stream_port::controlFilter;
using stream_port::MessageCapacity;
using stream_port::NoteOff;
using stream_port::NoteOn;
using stream_port::PitchBend;
using stream_port::PolyAfter;
using stream_port::ProgramChange;
using stream_port::readRecord;
using stream_port::realTimeFilter;
using stream_port::Sostenuto;
using stream_port::Sustain;
using stream_port::systemCommonFilter;

// --- StreamPort ---

StreamPort::StreamPort(EvtSrv::EventPortManager* manager) : EvtSrv::EventPort(manager), batch(BatchCapacity)
{
}

StreamPort::~StreamPort() = default;

// Plain records carry no group, so the id is dropped here; StreamPortMIDI overrides this to keep
// it.
void StreamPort::setGroupId(const std::uint16_t&) {}

// Does nothing by default; a derived port overrides it to get the data of each plain record.
void StreamPort::receiveEvent(void*, unsigned int) {}

// Walks a payload of plain records and hands each one to the two-argument receiveEvent, in the
// order they were written.
unsigned int StreamPort::receiveMain(const char*, unsigned int, MemoryHolder* payload, MemoryHolder*)
{
    // An event without a payload is accepted as carrying no records.
    if (!payload)
        return EvtSrv::EvtRes_Success;
    // Even a record with no data consumes its length field, so each pass moves forward and the
    // loop ends.
    while (payload->getOffset() < payload->getUsedSize())
    {
        const std::uint8_t* data = nullptr;
        unsigned int length = 0;
        if (!readRecord(*payload, 0, nullptr, data, length))
        {
            JSTD::JDebug::dumpError(
                "!!! StreamPort::receiveMain) a record runs past the end of its payload.\n");
            // Once a length is wrong, the start of the next record is unknown, so reading stops.
            // Records before this one have already been delivered.
            return EvtSrv::EvtRes_UnknownError;
        }
        // The cast only fits the callback's void pointer; the bytes still belong to the payload
        // and last only as long as it does.
        receiveEvent(const_cast<std::uint8_t*>(data), length);
    }
    return EvtSrv::EvtRes_Success;
}

// --- StreamPortMIDI ---

StreamPortMIDI::StreamPortMIDI(EvtSrv::EventPortManager* manager) : StreamPort(manager) {}

StreamPortMIDI::~StreamPortMIDI() = default;

// Adds the note counters to the inherited connect. Until the first success there are none, and
// countNote does nothing.
unsigned int StreamPortMIDI::connect(const char* serverName, const char* clientName, MemoryHolder* payload,
                                     MemoryHolder* returnHolder, unsigned int behave)
{
    const unsigned int r = StreamPort::connect(serverName, clientName, payload, returnHolder, behave);
    // Created once and then kept, so connecting to a further sink does not lose the count of notes
    // already sounding.
    if (r == EvtSrv::EvtRes_Success && !noteOnCounters)
        noteOnCounters = std::make_unique<std::map<std::uint16_t, NoteCounters>>();
    return r;
}

// Sends the releases first, then disconnects, then resets the tracked state if no connection is
// left. The releases travel over the connection itself, so they cannot come after the inherited
// call.
unsigned int StreamPortMIDI::disconnect(const char* serverName, MemoryHolder* holder)
{
    if (getServerPortsSum() > 0)
    {
        // Whatever still sounds or is held down at the sinks is released before the connection goes.
        MemoryHolder release(MessageCapacity);
        // A category blocked for sending is left out of the release too. The records are built
        // with addMIDIData rather than the writers, so the remembered pedals and counters stay as
        // they are at this point.
        if (!(sendFilter & MIDIFilter_Ctrl))
        {
            // Zero means the pedal is up or was never sent. The group passed is 0, which
            // addMIDIData replaces with the port's own groupId.
            if (lastSustain != 0)
                addMIDIData(release, ControlChange, Sustain, 0, 0);
            if (lastSostenuto != 0)
                addMIDIData(release, ControlChange, Sostenuto, 0, 0);
        }
        if (!(sendFilter & MIDIFilter_Note) && noteOnCounters)
        {
            // The key is the group as the caller gave it, possibly 0; addMIDIData turns a 0 into
            // groupId just as it did for the note-on.
            for (const auto& [group, counters] : *noteOnCounters)
            {
                // One note-off goes out for each unmatched note-on: a counter of 2 for note 60
                // writes two. The loop counts down a copy, so other sinks that stay connected keep
                // their counts.
                for (unsigned int note = 0; note < counters.size(); ++note)
                    for (unsigned int c = counters[note]; c > 0; --c)
                        addMIDIData(release, NoteOff, static_cast<std::uint8_t>(note), 0, group);
            }
        }
        // A holder that is no larger than its header has no records, so nothing is sent when
        // nothing was held.
        if (release.getUsedSize() > MemoryHolder::HeaderSize)
        {
            // A null name uses the send overload that takes no port index. Results are discarded
            // in both branches, so a failed release does not stop the disconnect.
            if (!serverName)
            {
                (void)sendServerPort(0, &release, nullptr, EvtSrv::EvtBehave_Void);
            }
            else
            {
                // Only the sink being left gets the release. An unknown name yields
                // EvtPortIndex_Max and is skipped; the inherited disconnect still runs and gives
                // the result.
                const unsigned int index = getServerPortIndex(serverName);
                if (index != EvtSrv::EvtPortIndex_Max)
                    (void)sendServerPort(index, 0, &release, nullptr, EvtSrv::EvtBehave_Void);
            }
        }
    }
    const unsigned int r = StreamPort::disconnect(serverName, holder);
    // Tested after the inherited call, so it sees the connections that remain. While one does, its
    // sink may still hold notes and the state has to survive.
    if (getServerPortsSum() == 0)
    {
        lastSustain = 0;
        lastSostenuto = 0;
        // Entries are zeroed rather than erased, so the groups stay in the map for the next
        // connection.
        if (noteOnCounters)
            for (auto& [group, counters] : *noteOnCounters)
                counters.fill(0);
    }
    return r;
}

unsigned int StreamPortMIDI::getConnectionLimitInSync()
{
    return 0;
}

void StreamPortMIDI::setGroupId(const std::uint16_t& id)
{
    // Becomes the default: addMIDIData writes it into any record whose caller passes group 0.
    groupId = id;
}

// Works like the base version but reads the group from each record and calls the three-argument
// receiveEvent.
unsigned int StreamPortMIDI::receiveMain(const char*, unsigned int, MemoryHolder* payload, MemoryHolder*)
{
    if (!payload)
        return EvtSrv::EvtRes_Success;
    while (payload->getOffset() < payload->getUsedSize())
    {
        // Declared inside the loop, so no group carries over from the record before.
        std::uint16_t group = 0;
        const std::uint8_t* data = nullptr;
        unsigned int length = 0;
        // A length below 2 cannot hold the group; a record past the end is cut: the rest is not read.
        if (!readRecord(*payload, 2, &group, data, length))
        {
            JSTD::JDebug::dumpError(
                "!!! StreamPortMIDI::receiveMain) a record runs past the end of its payload.\n");
            return EvtSrv::EvtRes_UnknownError;
        }
        receiveEvent(const_cast<std::uint8_t*>(data), length, group);
    }
    return EvtSrv::EvtRes_Success;
}

// Sorts one MIDI record by its first byte, drops it if receiveFilter blocks its category, and
// otherwise passes it to the matching callback.
void StreamPortMIDI::receiveEvent(void* bytes, unsigned int length, std::uint16_t group)
{
    const std::uint8_t* data = static_cast<const std::uint8_t*>(bytes);
    // An empty record is legal in the stream but has no status byte to read.
    if (length == 0 || !data)
        return;
    const std::uint8_t status = data[0];
    // Channel messages shorter than their kind are ignored like unknown statuses.
    const bool three = length >= 3;
    const bool two = length >= 2;
    // A set bit in receiveFilter means blocked, so a filter of zero lets everything through.
    const auto passes = [this](std::uint16_t filter) { return (receiveFilter & filter) == 0; };
    // The whole byte is compared, so only the statuses listed here are delivered; 0xF4, 0xF5, 0xF9
    // and 0xFD fall to the default.
    switch (status)
    {
    case NoteOff:
        if (three && passes(MIDIFilter_Note))
            receiveNoteOff(data[1], data[2], group);
        break;
    // A note-on with velocity 0, which MIDI treats as a note-off, still arrives as a note-on, so
    // the receiver has to handle it.
    case NoteOn:
        if (three && passes(MIDIFilter_Note))
            receiveNoteOn(data[1], data[2], group);
        break;
    case PolyAfter:
        if (three && passes(MIDIFilter_Poly))
            receivePolyAfter(data[1], data[2], group);
        break;
    case ControlChange:
        // The filter depends on the controller number, so data[1] is read here; the length test
        // before it makes that valid.
        if (three && passes(controlFilter(data[1])))
            receiveControlChange(data[1], data[2], group);
        break;
    case ProgramChange:
        if (two && passes(MIDIFilter_Patch))
            receiveProgramChange(data[1], group);
        break;
    case AfterTouch:
        if (two && passes(MIDIFilter_After))
            receiveAfterTouch(data[1], group);
        break;
    case PitchBend:
        if (three && passes(MIDIFilter_Pitch))
            receivePitchBend(data[1], data[2], group);
        break;
    // Unlike the channel messages above, these callbacks get the whole record, status byte
    // included, and a length that counts it.
    case 0xF0:
    case 0xF7:
        if (passes(MIDIFilter_SysEx))
            receiveSystemExclusive(data, length, group);
        break;
    case 0xF1:
    case 0xF2:
    case 0xF3:
    case 0xF6:
        if (passes(systemCommonFilter(data, length)))
            receiveSystemCommon(data, length, group);
        break;
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
        if (passes(realTimeFilter(status)))
            receiveRealTimeMessage(status, group);
        break;
    // 0xFF has two meanings: alone it is the MIDI system reset, and with more bytes it is a meta
    // event as in Standard MIDI Files. Neither is checked against the receive filter.
    case 0xFF:
        if (length == 1)
            receiveRealTimeMessage(status, group);
        else
            receiveMetaEvent(data, length, group);
        break;
    default:
        break;
    }
}

// The callbacks are empty so that a sink overrides only the messages it cares about.
void StreamPortMIDI::receiveNoteOff(std::uint8_t, std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receiveNoteOn(std::uint8_t, std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receivePolyAfter(std::uint8_t, std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receiveControlChange(std::uint8_t, std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receiveProgramChange(std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receiveAfterTouch(std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receivePitchBend(std::uint8_t, std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receiveSystemExclusive(const std::uint8_t*, unsigned int, std::uint16_t) {}
void StreamPortMIDI::receiveSystemCommon(const std::uint8_t*, unsigned int, std::uint16_t) {}
void StreamPortMIDI::receiveRealTimeMessage(std::uint8_t, std::uint16_t) {}
void StreamPortMIDI::receiveMetaEvent(const std::uint8_t*, unsigned int, std::uint16_t) {}

// --- records ---

void StreamPortMIDI::addMIDIData(MemoryHolder& holder, std::uint8_t status, std::uint8_t first,
                                 std::uint8_t second, std::uint16_t group)
{
    // The three short forms pack their bytes into one run and share the general writer below, so
    // the record layout is defined in one place.
    const std::uint8_t data[] = {status, first, second};
    addMIDIData(holder, data, sizeof data, group);
}

void StreamPortMIDI::addMIDIData(MemoryHolder& holder, std::uint8_t status, std::uint8_t first,
                                 std::uint16_t group)
{
    const std::uint8_t data[] = {status, first};
    addMIDIData(holder, data, sizeof data, group);
}

void StreamPortMIDI::addMIDIData(MemoryHolder& holder, std::uint8_t status, std::uint16_t group)
{
    addMIDIData(holder, &status, 1, group);
}

// Appends one record: stored length, group, data. A three-byte note-on stores 5, then the 2-byte
// group, then 3 bytes, which makes 9 in all. readRecord undoes this with a bias of 2.
void StreamPortMIDI::addMIDIData(MemoryHolder& holder, const void* data, unsigned int length,
                                 std::uint16_t group)
{
    // Adding the 2 group bytes to a longer length would wrap around and store a small, wrong
    // number.
    if (length > 0xFFFFFFFFu - 2)
        return;
    // A record is written whole or not at all.
    const unsigned int offset = holder.getOffset();
    // Both the offset and the used size are remembered, because a write that fails partway must be
    // undone in both.
    const unsigned int used = holder.getUsedSize();
    // The chain stops at the first write that fails and falls through to the rollback. Group 0
    // stands for the port's own groupId.
    if (holder.writeU32(length + 2) && holder.writeU16(group != 0 ? group : groupId) &&
        holder.writeBytes(data, length))
        return;
    (void)holder.setCurrentOffset(used);
    (void)holder.seek(offset, 0);
}

// Gives the start of a group's counters, one byte per note, adding the group to the map on first
// use. It is null until a connect has succeeded.
std::uint8_t* StreamPortMIDI::getNoteOnCounter(std::uint16_t group)
{
    if (!noteOnCounters)
        return nullptr;
    // A new entry's counters are value-initialised: all zero.
    return (*noteOnCounters)[group].data();
}

void StreamPortMIDI::countNote(std::uint16_t group, std::uint8_t note, bool on)
{
    // MIDI notes run from 0 to 127; a larger value would index past the counters.
    if (!noteOnCounters || note >= 128)
        return;
    std::uint8_t& counter = getNoteOnCounter(group)[note];
    if (on)
    {
        // Holds at 255, since wrapping to 0 would make a sounding note look silent and disconnect
        // would not release it.
        if (counter < 255)
            ++counter;
    }
    else if (counter > 0)
    {
        // Reached only above zero, so a stray note-off cannot wrap the counter to 255.
        --counter;
    }
}

void StreamPortMIDI::writeNoteOff(MemoryHolder& holder, std::uint8_t note, std::uint8_t velocity,
                                  std::uint16_t group)
{
    // Counting happens when the record is written, not when it is sent. The writers run only after
    // the filter check, so a blocked note is never counted.
    countNote(group, note, false);
    addMIDIData(holder, NoteOff, note, velocity, group);
}

void StreamPortMIDI::writeNoteOn(MemoryHolder& holder, std::uint8_t note, std::uint8_t velocity,
                                 std::uint16_t group)
{
    // Velocity 0 counts as a release: note 60 at velocity 100 and then at velocity 0 brings its
    // counter from 0 to 1 and back to 0.
    countNote(group, note, velocity != 0);
    addMIDIData(holder, NoteOn, note, velocity, group);
}

void StreamPortMIDI::writeControlChange(MemoryHolder& holder, std::uint8_t controller, std::uint8_t value,
                                        std::uint16_t group)
{
    // Only the last value is kept, one per port rather than one per group; any value other than 0
    // makes disconnect send a release.
    if (controller == Sustain)
        lastSustain = value;
    else if (controller == Sostenuto)
        lastSostenuto = value;
    addMIDIData(holder, ControlChange, controller, value, group);
}

// Writes a parameter selection and optional data entry as two to four control changes.
// msbController is 101 for RPN or 99 for NRPN, and the number just below it, 100 or 98, takes the
// low byte.
void StreamPortMIDI::writeParameterNumber(MemoryHolder& holder, std::uint8_t msbController, std::uint8_t msb,
                                          std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                                          std::uint16_t group)
{
    // The selection has to come before data entry, because a receiver applies controllers 6 and 38
    // to the parameter selected last.
    addMIDIData(holder, ControlChange, msbController, msb, group);
    addMIDIData(holder, ControlChange, static_cast<std::uint8_t>(msbController - 1), lsb, group);
    // Each data half is optional by itself; with both absent, only the selection is written.
    if (dataMsb < Absent)
        addMIDIData(holder, ControlChange, 6, dataMsb, group);
    if (dataLsb < Absent)
        addMIDIData(holder, ControlChange, 38, dataLsb, group);
}

void StreamPortMIDI::writeProgramChange(MemoryHolder& holder, std::uint8_t program, std::uint8_t bankMsb,
                                        std::uint8_t bankLsb, std::uint16_t group)
{
    // Controllers 0 and 32 select the bank and are written only as a pair. They come before the
    // program change because a receiver applies the bank when the next program change arrives.
    if (bankMsb < Absent && bankLsb < Absent)
    {
        addMIDIData(holder, ControlChange, 0, bankMsb, group);
        addMIDIData(holder, ControlChange, 32, bankLsb, group);
    }
    // Passing an absent program sends the bank selection alone.
    if (program < Absent)
        addMIDIData(holder, ProgramChange, program, group);
}

// Sends one finished payload and narrows the result: three harmless outcomes pass through
// unchanged, and every other one becomes StrmRes_UnknownError.
unsigned int StreamPortMIDI::send(MemoryHolder& payload)
{
    // A send started while this port is already sending, for example from a callback that the
    // first one triggers, is dropped and reported as success, which stops a loop of ports from
    // recursing. A payload without records is not sent either.
    if (sending || payload.getUsedSize() == MemoryHolder::HeaderSize)
        return StrmRes_Success;
    sending = true;
    const unsigned int r = sendServerPort(0, &payload, nullptr, EvtSrv::EvtBehave_Void);
    sending = false;
    if (r == EvtSrv::EvtRes_Success || r == EvtSrv::EvtRes_Void || r == EvtSrv::EvtRes_DoNothing)
        return r;
    return StrmRes_UnknownError;
}

// --- add and send operations: the filter, then the same writer into the batch or a fresh payload ---

template <class Write> void StreamPortMIDI::addRecords(std::uint16_t filter, Write&& write)
{
    // A blocked message leaves the batch, the note counters and the pedal values untouched.
    // Nothing is sent here; records only collect in the batch.
    if (!(sendFilter & filter))
        write(batch);
}

// Builds a payload for a single message and sends it at once. The batch is not involved, so
// records waiting there are neither sent nor changed.
template <class Write>
unsigned int StreamPortMIDI::sendRecords(std::uint16_t filter, unsigned int capacity, Write&& write)
{
    // Returns before the writer runs, so a filtered message does not alter the counters, and the
    // caller can tell it from a failed send.
    if (sendFilter & filter)
        return StrmRes_Filtered;
    MemoryHolder payload(capacity);
    write(payload);
    return send(payload);
}

void StreamPortMIDI::addNoteOff(std::uint8_t note, std::uint8_t velocity, std::uint16_t group)
{
    addRecords(MIDIFilter_Note, [&](MemoryHolder& holder) { writeNoteOff(holder, note, velocity, group); });
}
void StreamPortMIDI::addNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint16_t group)
{
    addRecords(MIDIFilter_Note, [&](MemoryHolder& holder) { writeNoteOn(holder, note, velocity, group); });
}
void StreamPortMIDI::addPolyAfter(std::uint8_t note, std::uint8_t value, std::uint16_t group)
{
    addRecords(MIDIFilter_Poly,
               [&](MemoryHolder& holder) { addMIDIData(holder, PolyAfter, note, value, group); });
}
void StreamPortMIDI::addControlChange(std::uint8_t controller, std::uint8_t value, std::uint16_t group)
{
    addRecords(controlFilter(controller),
               [&](MemoryHolder& holder) { writeControlChange(holder, controller, value, group); });
}
void StreamPortMIDI::addRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                            std::uint16_t group)
{
    // 101 and 100 select a registered parameter. The whole sequence depends on the one controller
    // filter, so it is never written in part because of filtering.
    addRecords(MIDIFilter_Ctrl, [&](MemoryHolder& holder)
               { writeParameterNumber(holder, 101, msb, lsb, dataMsb, dataLsb, group); });
}
void StreamPortMIDI::addNRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb, std::uint8_t dataLsb,
                             std::uint16_t group)
{
    // 99 and 98 select a non-registered parameter; the rest matches addRPN.
    addRecords(MIDIFilter_Ctrl, [&](MemoryHolder& holder)
               { writeParameterNumber(holder, 99, msb, lsb, dataMsb, dataLsb, group); });
}
void StreamPortMIDI::addProgramChange(std::uint8_t program, std::uint8_t bankMsb, std::uint8_t bankLsb,
                                      std::uint16_t group)
{
    // The bank selection goes with the program change: only the patch filter is consulted, even
    // though the bank bytes are control changes.
    addRecords(MIDIFilter_Patch,
               [&](MemoryHolder& holder) { writeProgramChange(holder, program, bankMsb, bankLsb, group); });
}
void StreamPortMIDI::addAfterTouch(std::uint8_t value, std::uint16_t group)
{
    addRecords(MIDIFilter_After,
               [&](MemoryHolder& holder) { addMIDIData(holder, AfterTouch, value, group); });
}
void StreamPortMIDI::addPitchBend(std::uint8_t first, std::uint8_t second, std::uint16_t group)
{
    // The two bytes are written in the order given; on the wire, MIDI puts the low seven bits
    // first.
    addRecords(MIDIFilter_Pitch,
               [&](MemoryHolder& holder) { addMIDIData(holder, PitchBend, first, second, group); });
}
void StreamPortMIDI::addSystemExclusive(const std::uint8_t* data, unsigned int length, std::uint16_t group)
{
    // The data is copied into the record as it stands, so it must begin with its own status byte,
    // which receiveEvent uses to recognise it.
    addRecords(MIDIFilter_SysEx, [&](MemoryHolder& holder) { addMIDIData(holder, data, length, group); });
}
void StreamPortMIDI::addSystemCommon(const std::uint8_t* data, unsigned int length, std::uint16_t group)
{
    // The category is taken from the first data byte, so a song position is filtered with the
    // transport messages.
    addRecords(systemCommonFilter(data, length),
               [&](MemoryHolder& holder) { addMIDIData(holder, data, length, group); });
}
void StreamPortMIDI::addRealTimeMessage(std::uint8_t status, std::uint16_t group)
{
    addRecords(realTimeFilter(status), [&](MemoryHolder& holder) { addMIDIData(holder, status, group); });
}
void StreamPortMIDI::addMetaEvent(const std::uint8_t* data, unsigned int length, std::uint16_t group)
{
    addRecords(MIDIFilter_Void, [&](MemoryHolder& holder) { addMIDIData(holder, data, length, group); });
}

unsigned int StreamPortMIDI::sendNoteOff(std::uint8_t note, std::uint8_t velocity, std::uint16_t group)
{
    return sendRecords(MIDIFilter_Note, MessageCapacity,
                       [&](MemoryHolder& holder) { writeNoteOff(holder, note, velocity, group); });
}
unsigned int StreamPortMIDI::sendNoteOn(std::uint8_t note, std::uint8_t velocity, std::uint16_t group)
{
    return sendRecords(MIDIFilter_Note, MessageCapacity,
                       [&](MemoryHolder& holder) { writeNoteOn(holder, note, velocity, group); });
}
unsigned int StreamPortMIDI::sendPolyAfter(std::uint8_t note, std::uint8_t value, std::uint16_t group)
{
    return sendRecords(MIDIFilter_Poly, MessageCapacity,
                       [&](MemoryHolder& holder) { addMIDIData(holder, PolyAfter, note, value, group); });
}
unsigned int StreamPortMIDI::sendControlChange(std::uint8_t controller, std::uint8_t value,
                                               std::uint16_t group)
{
    return sendRecords(controlFilter(controller), MessageCapacity,
                       [&](MemoryHolder& holder) { writeControlChange(holder, controller, value, group); });
}
unsigned int StreamPortMIDI::sendRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb,
                                     std::uint8_t dataLsb, std::uint16_t group)
{
    // The longest fixed sequence: four control changes at 9 bytes each need 36 bytes beyond the
    // holder's header.
    return sendRecords(MIDIFilter_Ctrl, MessageCapacity,
                       [&](MemoryHolder& holder)
                       { writeParameterNumber(holder, 101, msb, lsb, dataMsb, dataLsb, group); });
}
unsigned int StreamPortMIDI::sendNRPN(std::uint8_t msb, std::uint8_t lsb, std::uint8_t dataMsb,
                                      std::uint8_t dataLsb, std::uint16_t group)
{
    return sendRecords(MIDIFilter_Ctrl, MessageCapacity,
                       [&](MemoryHolder& holder)
                       { writeParameterNumber(holder, 99, msb, lsb, dataMsb, dataLsb, group); });
}
unsigned int StreamPortMIDI::sendProgramChange(std::uint8_t program, std::uint8_t bankMsb,
                                               std::uint8_t bankLsb, std::uint16_t group)
{
    // At most three records: two 9-byte bank changes and an 8-byte program change.
    return sendRecords(MIDIFilter_Patch, MessageCapacity,
                       [&](MemoryHolder& holder)
                       { writeProgramChange(holder, program, bankMsb, bankLsb, group); });
}
unsigned int StreamPortMIDI::sendAfterTouch(std::uint8_t value, std::uint16_t group)
{
    return sendRecords(MIDIFilter_After, MessageCapacity,
                       [&](MemoryHolder& holder) { addMIDIData(holder, AfterTouch, value, group); });
}
unsigned int StreamPortMIDI::sendPitchBend(std::uint8_t first, std::uint8_t second, std::uint16_t group)
{
    return sendRecords(MIDIFilter_Pitch, MessageCapacity,
                       [&](MemoryHolder& holder) { addMIDIData(holder, PitchBend, first, second, group); });
}
unsigned int StreamPortMIDI::sendSystemExclusive(const std::uint8_t* data, unsigned int length,
                                                 std::uint16_t group)
{
    // System exclusive data has no fixed length, so the holder is sized from it instead of from
    // MessageCapacity.
    return sendRecords(MIDIFilter_SysEx, capacityFor(length),
                       [&](MemoryHolder& holder) { addMIDIData(holder, data, length, group); });
}
unsigned int StreamPortMIDI::sendSystemCommon(const std::uint8_t* data, unsigned int length,
                                              std::uint16_t group)
{
    return sendRecords(systemCommonFilter(data, length), capacityFor(length),
                       [&](MemoryHolder& holder) { addMIDIData(holder, data, length, group); });
}
unsigned int StreamPortMIDI::sendRealTimeMessage(std::uint8_t status, std::uint16_t group)
{
    // The record holds only the status byte, 7 bytes in all with its length and group.
    return sendRecords(realTimeFilter(status), MessageCapacity,
                       [&](MemoryHolder& holder) { addMIDIData(holder, status, group); });
}
unsigned int StreamPortMIDI::sendMetaEvent(const std::uint8_t* data, unsigned int length, std::uint16_t group)
{
    return sendRecords(MIDIFilter_Void, capacityFor(length),
                       [&](MemoryHolder& holder) { addMIDIData(holder, data, length, group); });
}

} // namespace StrmSrv
