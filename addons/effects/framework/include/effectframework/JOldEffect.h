#pragma once
// The legacy effect interface that the modelled effects' cores are written against, over the effect model.
//
// JOldEffect is the base of every modelled effect's effect class: it makes a JOldMidiEvent as its MIDI event
// object and offers its core the MIDI event object, writing and resetting a meter value, a numbered command
// to the panel (sent as editor property command + 10000) and the output latency and host time information.
// JOldMidiEvent adds one stored controller number and a few note queries with narrower result types.
// JOldPluginCore turns the upper-case core operations into lower-case hooks that a core overrides, and keeps
// its effect as a JOldEffect.
//
// Ownership is JEffect's: the effect owns its MIDI event object, meter buffer and core; JOldEffect only keeps
// a second view of the MIDI event object and JOldPluginCore a view of its effect. Nothing here processes
// audio: JOldPluginCore's processing does nothing and leaves the outputs untouched. GUI thread only; no lock.

#include "effectframework/JEffect.h"
#include "effectframework/JMidiEvent.h"

class JOldMidiEvent;

class JOldEffect : public JEffect
{
public:
    explicit JOldEffect(JEffectWrapper* wrapper);
    ~JOldEffect() override;

    void SetVuBuffer(JVuBuffer* buffer) override;
    // JEffect's replacement, then the legacy view of the new object (null unless it is a JOldMidiEvent).
    void SetMidiEvent(JMidiEvent* buffer) override;
    // A meter buffer of that many channels, every level 0.0.
    JVuBuffer* CreateVuBuffer(long channels) override;
    // A JOldMidiEvent.
    JMidiEvent* CreateMidiEvent() override;

    virtual JOldMidiEvent* GetMIDIEvent();
    // The level at frame 0 of the meter buffer's channel; a channel outside the buffer, or no buffer, is
    // ignored.
    virtual void setVuValue(long channel, float value);
    // Drops the channel's queued levels and makes value current.
    virtual void resetVuValue(long channel, float value);
    // Sends command + 10000 as an editor property; the legacy GUI editor hands it to its DoCommand.
    virtual void DoEditorCommand(long command, const void* data);
    virtual long getOutputLatency();
    // Refreshes the record through the effect wrapper and answers it; the argument is not used.
    virtual KVP_TimeInfo* getTimeInfo(long unused);

protected:
    JOldMidiEvent* oldMidiEvent = nullptr;
    KVP_TimeInfo timeInfo;
};

class JOldMidiEvent : public JMidiEvent
{
public:
    JOldMidiEvent();
    ~JOldMidiEvent() override;

    virtual short GetNoteOnCountA(long frame);
    // The key of the index-th held note.
    virtual signed char GetNoteOn(short index);
    // Writes the held keys in rising order into keys (128 elements) and answers the held-note count.
    virtual short GetNoteOnInfo(signed char* keys);
    virtual short GetNoteOnInfo(long frame, signed char* keys);
    // The last key pressed at frame, -1 when none is held.
    virtual signed char GetLastNoteon(long frame);
    virtual bool ChangeNoteOnInfoFlag(long frame);
    virtual void SetControlChangeNumber(short number);
    // The value of the stored controller at frame.
    virtual signed char GetControlValue(long frame);
    virtual signed char GetControlValue(short number, long frame);

    short GetControlChangeNumber() const { return controlChangeNumber; }

protected:
    short controlChangeNumber = 0;

private:
    // Steps 1 to 4 of both GetNoteOnInfo forms; count and held answer the current or the framed state.
    template <class Count, class Held> static short CollectKeys(Count count, Held held, signed char* keys);
};

class JOldPluginCore : public JPluginCore
{
public:
    explicit JOldPluginCore(JEffect* effect);
    ~JOldPluginCore() override;

    void DoProcess(float** inputs, float** outputs, long frames) override;
    void SetParameter(long index, float jlibValue) override;
    void SetProgram(long program) override;
    void SetSampleRate(double rate) override;
    void SetBlockSize(long size) override;
    void StartProcess() override;
    void StopProcess() override;
    void Resume() override;
    void Suspend() override;

    // Hooks; each does nothing here.
    virtual void setParameter(long index, float jlibValue);
    virtual void setProgram(long program);
    virtual void setSampleRate(double rate);
    virtual void setBlockSize(long size);
    virtual void resume();
    virtual void suspend();

    JOldEffect* GetOldEffect() const { return oldEffect; }

protected:
    JOldEffect* oldEffect;
};
