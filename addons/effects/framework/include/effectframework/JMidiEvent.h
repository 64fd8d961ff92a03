#pragma once
// The MIDI event buffer of an effect: for any sample frame of the block being processed, which keys are down
// with which velocities, the value of each of the 128 controllers, and the pitch-bend position.
//
// Events are added between blocks with the frame at which they occur (AddEvent); BeginProcess makes the
// events added so far the current block; the core reads the state by frame; EndProcess consumes the block. A
// query without a frame reads the state after the block's last event; a query with a frame reads the state in
// force at that frame (an event at frame f holds from f on). Each kind of state is kept by a tracker over one
// ring of 256 state snapshots; at most 255 events fit between two BeginProcess calls. Keys, controllers and
// data bytes are 0 .. 127: an event or a query outside that range is ignored or answered as for a key that is
// up. No lock.

#include "effectframework/JTypes.h"

// A ring of state snapshots, each with the frame at which it became valid. Positions run 0 .. Size - 1 and
// wrap. The current block's events lie from beginPos up to, not including, markerPos; events added since then
// lie from markerPos to endPos, in ascending frame order within a block.
template <class T, long Size = 256> class JTemplateMidiBufferInfo
{
public:
    struct Entry
    {
        T value{};
        long frame = 0;
    };

    JTemplateMidiBufferInfo() = default;
    virtual ~JTemplateMidiBufferInfo() = default;

    virtual void Initialize(const T& value)
    {
        beginValue = endValue = markerValue = value;
        beginPos = endPos = markerPos = 0;
    }
    // Appends a snapshot at endPos.
    virtual void SetValue(const T& value, long frame)
    {
        entries[endPos] = Entry{value, frame};
        endValue = value;
        endPos = Next(endPos);
    }
    virtual void GetBeginValue(T& out) const { out = beginValue; }
    virtual void GetEndValue(T& out) const { out = endValue; }
    virtual void GetMarkerValue(T& out) const { out = markerValue; }
    virtual void GetValueByFrame(T& out, long frame) const { out = ConstGetValueByFrame(frame); }
    virtual const T& ConstGetBeginValue() const { return beginValue; }
    virtual const T& ConstGetEndValue() const { return endValue; }
    virtual const T& ConstGetMarkerValue() const { return markerValue; }
    // The state in force at frame within the current block.
    virtual const T& ConstGetValueByFrame(long frame) const
    {
        if (beginPos == markerPos)
            return beginValue;
        for (long pos = beginPos; pos != markerPos; pos = Next(pos))
            if (entries[pos].frame > frame)
                return pos == beginPos ? beginValue : entries[Previous(pos)].value;
        return markerValue;
    }
    // The number of events in the current block.
    virtual long GetNumValues() const
    {
        const long n = markerPos - beginPos;
        return n < 0 ? n + Size : n;
    }
    // The frame of the block's first event after frame; -1 when there is none.
    virtual long GetNextFrame(long frame) const
    {
        for (long pos = beginPos; pos != markerPos; pos = Next(pos))
            if (entries[pos].frame > frame)
                return entries[pos].frame;
        return -1;
    }
    // Start of a block: the events added so far become the current block.
    virtual void MarkerToEndPos()
    {
        markerPos = endPos;
        beginValue = markerValue;
        if (beginPos != endPos)
            markerValue = entries[Previous(endPos)].value;
    }
    // End of a block: its events are consumed.
    virtual void BeginPosToMarker() { beginPos = markerPos; }

private:
    static long Next(long pos) { return pos + 1 < Size ? pos + 1 : 0; }
    static long Previous(long pos) { return pos > 0 ? pos - 1 : Size - 1; }

    Entry entries[Size];
    T beginValue{};
    T endValue{};
    T markerValue{};
    long beginPos = 0;
    long endPos = 0;
    long markerPos = 0;
};

class JMidiNoteInfo
{
public:
    // The note state: velocity per key (0 = up) and the keys that are down, oldest first (free slots -1).
    struct KVP_MidiNote_Data
    {
        signed char velocityBuffer[128];
        signed char monoKasBuffer[128];
        long noteOnCount;

        KVP_MidiNote_Data();
    };

    JMidiNoteInfo();
    virtual ~JMidiNoteInfo();

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual void AddNoteOff(signed char status, signed char key, signed char velocity, long frame);
    // Velocity 0 acts as a note off; a key struck again moves to the newest place.
    virtual void AddNoteOn(signed char status, signed char key, signed char velocity, long frame);
    virtual void AddAllNoteOff(signed char status, signed char data1, signed char data2, long frame);
    virtual signed char GetVelocity(signed char key) const;
    virtual signed char GetVelocity(signed char key, long frame) const;
    virtual bool IsNoteOn(signed char key) const;
    virtual bool IsNoteOn(signed char key, long frame) const;
    // The newest key that is down, -1 when none is.
    virtual signed char GetLastNoteOn() const;
    virtual signed char GetLastNoteOn(long frame) const;
    virtual signed char GetNoteOnKeyNumber(long n) const;
    virtual signed char GetNoteOnKeyNumber(long n, long frame) const;
    virtual long GetNoteOnCount() const;
    virtual long GetNoteOnCount(long frame) const;
    // Whether the note state at frame differs from the one this reported last; remembers it.
    virtual bool ChangeNoteOnInfo(long frame);
    virtual void GetVelocityBuffer(signed char* out) const;
    virtual void GetVelocityBuffer(long frame, signed char* out) const;
    virtual void GetMonoKasBuffer(signed char* out) const;
    virtual void GetMonoKasBuffer(long frame, signed char* out) const;

    static void AddKey(KVP_MidiNote_Data& state, signed char key, signed char velocity);
    static void RemoveKey(KVP_MidiNote_Data& state, signed char key);
    // True when the two states differ in count, in any velocity or in any key slot.
    static bool Compare(const KVP_MidiNote_Data& a, const KVP_MidiNote_Data& b);

    const JTemplateMidiBufferInfo<KVP_MidiNote_Data>& Ring() const { return ring; }

private:
    JTemplateMidiBufferInfo<KVP_MidiNote_Data> ring;
    KVP_MidiNote_Data lastReported;
};

class JMidiControlChangeInfo
{
public:
    struct KVP_MidiControlChange_Data
    {
        signed char controlValues[128] = {};
    };

    JMidiControlChangeInfo();
    virtual ~JMidiControlChangeInfo();

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual signed char GetValue(signed char controller) const;
    virtual signed char GetValue(signed char controller, long frame) const;
    virtual void AddControlChange(signed char status, signed char controller, signed char value, long frame);

    const JTemplateMidiBufferInfo<KVP_MidiControlChange_Data>& Ring() const { return ring; }

private:
    JTemplateMidiBufferInfo<KVP_MidiControlChange_Data> ring;
};

class JMidiPitchBendInfo
{
public:
    JMidiPitchBendInfo();
    virtual ~JMidiPitchBendInfo();

    virtual void BeginProcess();
    virtual void EndProcess();
    // The 14-bit bend position, 8192 at the centre.
    virtual short GetValue() const;
    virtual short GetValue(long frame) const;
    // data2 carries the most significant 7 bits, as a pitch-bend message sends them.
    virtual void AddPitchBend(signed char status, signed char data1, signed char data2, long frame);

    const JTemplateMidiBufferInfo<short>& Ring() const { return ring; }

private:
    JTemplateMidiBufferInfo<short> ring;
};

class JMidiEvent
{
public:
    JMidiEvent();
    virtual ~JMidiEvent();
    JMidiEvent(const JMidiEvent&) = delete;
    JMidiEvent& operator=(const JMidiEvent&) = delete;

    virtual void BeginProcess();
    virtual void EndProcess();
    virtual signed char GetVelocity(signed char key) const;
    virtual signed char GetVelocity(signed char key, long frame) const;
    virtual bool IsNoteOn(signed char key) const;
    virtual bool IsNoteOn(signed char key, long frame) const;
    virtual signed char GetLastNoteOn() const;
    virtual signed char GetLastNoteOn(long frame) const;
    virtual signed char GetNoteOnKeyNumber(long n) const;
    virtual signed char GetNoteOnKeyNumber(long n, long frame) const;
    virtual long GetNoteOnCount() const;
    virtual long GetNoteOnCount(long frame) const;
    virtual bool ChangeNoteOnInfo(long frame);
    virtual signed char GetControlChangeValue(signed char controller) const;
    virtual signed char GetControlChangeValue(signed char controller, long frame) const;
    virtual short GetPitchBendValue() const;
    virtual short GetPitchBendValue(long frame) const;
    // By the status's upper four bits, all channels merged: 0x80 note off, 0x90 note on, 0xB0 controller (123
    // also releases every key), 0xE0 pitch bend; anything else is ignored.
    virtual void AddEvent(signed char status, signed char data1, signed char data2, long frame);

    const JMidiNoteInfo& NoteInfo() const { return noteInfo; }

private:
    JMidiNoteInfo noteInfo;
    JMidiControlChangeInfo controlChangeInfo;
    JMidiPitchBendInfo pitchBendInfo;
};
