/*
 * Records a MIDI stream as a history of state snapshots, one ring each for held notes, controller
 * values and pitch bend. JMidiEvent::AddEvent sorts an incoming message by its status and passes
 * it to one of the three trackers, which stores a new snapshot at the event's frame. Note and
 * controller events start from the newest snapshot, so they build on one another and must arrive
 * in playing order. Queries without a frame read the snapshot at the ring's marker, and queries
 * with a frame read the one the ring finds for it. BeginProcess and EndProcess move the ring
 * positions of all three trackers together.
 */
#include "effectframework/JMidiEvent.h"

#include <cstring>

namespace jmidievent_detail
{

// Guards the 128-entry tables. A signed char above 127 on the wire arrives here as a negative
// number and is refused, so it can never index in front of a table.
bool IsDataByte(long v)
{
    return v >= 0 && v < 128;
}

// This is what AddPitchBend computes for data1 0 and data2 64: 64 * 128 + 0 = 8192. A wheel that
// has not sent anything therefore reads the same as one at rest.
constexpr short kPitchBendCentre = 8192;
constexpr long kAllNotesOff = 123;

} // namespace jmidievent_detail

JMidiNoteInfo::KVP_MidiNote_Data::KVP_MidiNote_Data() : noteOnCount(0)
{
    std::memset(velocityBuffer, 0, sizeof velocityBuffer);
    // Empty slots hold -1 rather than 0 because 0 is a valid key number.
    std::memset(monoKasBuffer, -1, sizeof monoKasBuffer);
}

JMidiNoteInfo::JMidiNoteInfo()
{
    ring.Initialize(KVP_MidiNote_Data{});
}

JMidiNoteInfo::~JMidiNoteInfo() = default;

void JMidiNoteInfo::BeginProcess()
{
    ring.MarkerToEndPos();
}

void JMidiNoteInfo::EndProcess()
{
    ring.BeginPosToMarker();
}

void JMidiNoteInfo::AddNoteOff(signed char, signed char key, signed char, long frame)
{
    if (!jmidievent_detail::IsDataByte(key))
        return;
    // The copy comes from the newest snapshot, not the marker's, so several events in one block
    // add up. Changing a copy leaves the states of earlier frames intact for queries by frame.
    KVP_MidiNote_Data state = ring.ConstGetEndValue();
    RemoveKey(state, key);
    ring.SetValue(state, frame);
}

// Velocity 0 acts as a note off. The key is removed before it is added, so a repeated key keeps a
// single slot and moves to the newest position: with 60 and 64 held, another 60 gives the order
// 64, 60 and the count stays 2.
void JMidiNoteInfo::AddNoteOn(signed char, signed char key, signed char velocity, long frame)
{
    if (!jmidievent_detail::IsDataByte(key))
        return;
    KVP_MidiNote_Data state = ring.ConstGetEndValue();
    RemoveKey(state, key);
    if (velocity != 0)
        AddKey(state, key, velocity);
    ring.SetValue(state, frame);
}

// Needs no earlier state: an empty snapshot replaces whatever was held, while older frames still
// show their notes.
void JMidiNoteInfo::AddAllNoteOff(signed char, signed char, signed char, long frame)
{
    ring.SetValue(KVP_MidiNote_Data{}, frame);
}

signed char JMidiNoteInfo::GetVelocity(signed char key) const
{
    return jmidievent_detail::IsDataByte(key) ? ring.ConstGetMarkerValue().velocityBuffer[key] : 0;
}

signed char JMidiNoteInfo::GetVelocity(signed char key, long frame) const
{
    return jmidievent_detail::IsDataByte(key) ? ring.ConstGetValueByFrame(frame).velocityBuffer[key] : 0;
}

bool JMidiNoteInfo::IsNoteOn(signed char key) const
{
    return GetVelocity(key) != 0;
}

bool JMidiNoteInfo::IsNoteOn(signed char key, long frame) const
{
    return GetVelocity(key, frame) != 0;
}

// Keys are kept in the order they were pressed, so the newest is found at noteOnCount - 1. When it
// is released, the key pressed before it becomes the answer again. With nothing held the result is
// -1.
signed char JMidiNoteInfo::GetLastNoteOn() const
{
    const KVP_MidiNote_Data& state = ring.ConstGetMarkerValue();
    return state.noteOnCount > 0 ? state.monoKasBuffer[state.noteOnCount - 1] : -1;
}

signed char JMidiNoteInfo::GetLastNoteOn(long frame) const
{
    const KVP_MidiNote_Data& state = ring.ConstGetValueByFrame(frame);
    return state.noteOnCount > 0 ? state.monoKasBuffer[state.noteOnCount - 1] : -1;
}

// Here n counts from the oldest held key, starting at 0. An index past the held keys needs no
// check against the count, because unused slots contain -1, the same answer as for an n out of
// range.
signed char JMidiNoteInfo::GetNoteOnKeyNumber(long n) const
{
    return jmidievent_detail::IsDataByte(n) ? ring.ConstGetMarkerValue().monoKasBuffer[n] : -1;
}

signed char JMidiNoteInfo::GetNoteOnKeyNumber(long n, long frame) const
{
    return jmidievent_detail::IsDataByte(n) ? ring.ConstGetValueByFrame(frame).monoKasBuffer[n] : -1;
}

long JMidiNoteInfo::GetNoteOnCount() const
{
    return ring.ConstGetMarkerValue().noteOnCount;
}

long JMidiNoteInfo::GetNoteOnCount(long frame) const
{
    return ring.ConstGetValueByFrame(frame).noteOnCount;
}

// Asking has a side effect: the state looked at becomes the reference for the next call. A second
// call for the same state returns false, and a note that starts and ends between two calls goes
// unnoticed if the state is back to what it was.
bool JMidiNoteInfo::ChangeNoteOnInfo(long frame)
{
    const KVP_MidiNote_Data& state = ring.ConstGetValueByFrame(frame);
    const bool changed = Compare(state, lastReported);
    lastReported = state;
    return changed;
}

// The caller provides room for 128 bytes, indexed by key; a key that is not held reads 0.
void JMidiNoteInfo::GetVelocityBuffer(signed char* out) const
{
    std::memcpy(out, ring.ConstGetMarkerValue().velocityBuffer, 128);
}

void JMidiNoteInfo::GetVelocityBuffer(long frame, signed char* out) const
{
    std::memcpy(out, ring.ConstGetValueByFrame(frame).velocityBuffer, 128);
}

// The caller provides room for 128 bytes. Held keys come first in press order and the remaining
// entries are -1.
void JMidiNoteInfo::GetMonoKasBuffer(signed char* out) const
{
    std::memcpy(out, ring.ConstGetMarkerValue().monoKasBuffer, 128);
}

void JMidiNoteInfo::GetMonoKasBuffer(long frame, signed char* out) const
{
    std::memcpy(out, ring.ConstGetValueByFrame(frame).monoKasBuffer, 128);
}

// Expects the key to be absent and in range, which AddNoteOn ensures by checking it and calling
// RemoveKey first. Without that the key would occupy two slots.
void JMidiNoteInfo::AddKey(KVP_MidiNote_Data& state, signed char key, signed char velocity)
{
    state.velocityBuffer[key] = velocity;
    state.monoKasBuffer[state.noteOnCount] = key;
    if (state.noteOnCount < 127)
        ++state.noteOnCount;
}

// Closes the gap so that press order survives. Removing 64 from 60, 64, 67 finds slot 1, moves the
// 126 bytes behind it down by one and leaves 60, 67, -1 with a count of 2. A key that is not held
// matches no slot, and then the order and the count stay as they are.
void JMidiNoteInfo::RemoveKey(KVP_MidiNote_Data& state, signed char key)
{
    state.velocityBuffer[key] = 0;
    for (long slot = 0; slot < 128; ++slot)
    {
        if (state.monoKasBuffer[slot] != key)
            continue;
        // Source and target overlap, which memmove allows and memcpy does not. For slot 127 the
        // length is 0 and only the refill below takes effect.
        std::memmove(state.monoKasBuffer + slot, state.monoKasBuffer + slot + 1,
                     static_cast<std::size_t>(127 - slot));
        // The shift leaves the last slot with its old content, so it is marked empty to keep the
        // rule that unused slots read -1.
        state.monoKasBuffer[127] = -1;
        if (state.noteOnCount > 0)
            --state.noteOnCount;
        return;
    }
}

// Returns true when the two states differ, not when they match. Press order counts too: the same
// keys held in another order are a difference.
bool JMidiNoteInfo::Compare(const KVP_MidiNote_Data& a, const KVP_MidiNote_Data& b)
{
    return a.noteOnCount != b.noteOnCount || std::memcmp(a.velocityBuffer, b.velocityBuffer, 128) != 0 ||
           std::memcmp(a.monoKasBuffer, b.monoKasBuffer, 128) != 0;
}

JMidiControlChangeInfo::JMidiControlChangeInfo()
{
    ring.Initialize(KVP_MidiControlChange_Data{});
}

JMidiControlChangeInfo::~JMidiControlChangeInfo() = default;

void JMidiControlChangeInfo::BeginProcess()
{
    ring.MarkerToEndPos();
}

void JMidiControlChangeInfo::EndProcess()
{
    ring.BeginPosToMarker();
}

signed char JMidiControlChangeInfo::GetValue(signed char controller) const
{
    return jmidievent_detail::IsDataByte(controller) ? ring.ConstGetMarkerValue().controlValues[controller]
                                                     : 0;
}

signed char JMidiControlChangeInfo::GetValue(signed char controller, long frame) const
{
    return jmidievent_detail::IsDataByte(controller)
               ? ring.ConstGetValueByFrame(frame).controlValues[controller]
               : 0;
}

// A snapshot carries all controllers, so the other values are copied forward and only this one
// changes. The value is stored as received; only the controller number is checked.
void JMidiControlChangeInfo::AddControlChange(signed char, signed char controller, signed char value,
                                              long frame)
{
    if (!jmidievent_detail::IsDataByte(controller))
        return;
    KVP_MidiControlChange_Data state = ring.ConstGetEndValue();
    state.controlValues[controller] = value;
    ring.SetValue(state, frame);
}

JMidiPitchBendInfo::JMidiPitchBendInfo()
{
    ring.Initialize(jmidievent_detail::kPitchBendCentre);
}

JMidiPitchBendInfo::~JMidiPitchBendInfo() = default;

void JMidiPitchBendInfo::BeginProcess()
{
    ring.MarkerToEndPos();
}

void JMidiPitchBendInfo::EndProcess()
{
    ring.BeginPosToMarker();
}

short JMidiPitchBendInfo::GetValue() const
{
    return ring.ConstGetMarkerValue();
}

short JMidiPitchBendInfo::GetValue(long frame) const
{
    return ring.ConstGetValueByFrame(frame);
}

// Joins two seven-bit halves, data2 being the upper one. The largest result, 127 * 128 + 127 =
// 16383, fits a short, and the masks keep a negative byte from spoiling the sum. One number is the
// whole state, so the previous snapshot is not read.
void JMidiPitchBendInfo::AddPitchBend(signed char, signed char data1, signed char data2, long frame)
{
    ring.SetValue(static_cast<short>((data2 & 127) * 128 + (data1 & 127)), frame);
}

JMidiEvent::JMidiEvent() = default;

JMidiEvent::~JMidiEvent() = default;

void JMidiEvent::BeginProcess()
{
    noteInfo.BeginProcess();
    controlChangeInfo.BeginProcess();
    pitchBendInfo.BeginProcess();
}

void JMidiEvent::EndProcess()
{
    noteInfo.EndProcess();
    controlChangeInfo.EndProcess();
    pitchBendInfo.EndProcess();
}

signed char JMidiEvent::GetVelocity(signed char key) const
{
    return noteInfo.GetVelocity(key);
}

signed char JMidiEvent::GetVelocity(signed char key, long frame) const
{
    return noteInfo.GetVelocity(key, frame);
}

bool JMidiEvent::IsNoteOn(signed char key) const
{
    return noteInfo.IsNoteOn(key);
}

bool JMidiEvent::IsNoteOn(signed char key, long frame) const
{
    return noteInfo.IsNoteOn(key, frame);
}

signed char JMidiEvent::GetLastNoteOn() const
{
    return noteInfo.GetLastNoteOn();
}

signed char JMidiEvent::GetLastNoteOn(long frame) const
{
    return noteInfo.GetLastNoteOn(frame);
}

signed char JMidiEvent::GetNoteOnKeyNumber(long n) const
{
    return noteInfo.GetNoteOnKeyNumber(n);
}

signed char JMidiEvent::GetNoteOnKeyNumber(long n, long frame) const
{
    return noteInfo.GetNoteOnKeyNumber(n, frame);
}

long JMidiEvent::GetNoteOnCount() const
{
    return noteInfo.GetNoteOnCount();
}

long JMidiEvent::GetNoteOnCount(long frame) const
{
    return noteInfo.GetNoteOnCount(frame);
}

bool JMidiEvent::ChangeNoteOnInfo(long frame)
{
    return noteInfo.ChangeNoteOnInfo(frame);
}

signed char JMidiEvent::GetControlChangeValue(signed char controller) const
{
    return controlChangeInfo.GetValue(controller);
}

signed char JMidiEvent::GetControlChangeValue(signed char controller, long frame) const
{
    return controlChangeInfo.GetValue(controller, frame);
}

short JMidiEvent::GetPitchBendValue() const
{
    return pitchBendInfo.GetValue();
}

short JMidiEvent::GetPitchBendValue(long frame) const
{
    return pitchBendInfo.GetValue(frame);
}

// The mask drops the low four bits, which carry the channel, so all channels share one state: 0x90
// and 0x95 both arrive as note on.
void JMidiEvent::AddEvent(signed char status, signed char data1, signed char data2, long frame)
{
    switch (static_cast<unsigned char>(status) & 0xF0)
    {
    case 0x80:
        noteInfo.AddNoteOff(status, data1, data2, frame);
        break;
    case 0x90:
        noteInfo.AddNoteOn(status, data1, data2, frame);
        break;
    case 0xB0:
        controlChangeInfo.AddControlChange(status, data1, data2, frame);
        // Controller 123 is recorded like any other and also clears the notes at the same frame,
        // whatever its value.
        if (data1 == jmidievent_detail::kAllNotesOff)
            noteInfo.AddAllNoteOff(status, data1, data2, frame);
        break;
    case 0xE0:
        pitchBendInfo.AddPitchBend(status, data1, data2, frame);
        break;
    // Other messages, such as program change, leave all three histories untouched.
    default:
        break;
    }
}
