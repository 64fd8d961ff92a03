/*
 * Lets effects written against an older interface run on the current JEffect and JPluginCore.
 * Calls from the current side are forwarded to lower-case hooks with empty default bodies, and the
 * old calls for meters, time and MIDI queries are answered from the base class's objects.
 * JOldMidiEvent adds the old query names on top of JMidiEvent; the effect creates one itself and
 * recognises it when it is set.
 */
#include "effectframework/JOldEffect.h"

#include "effectframework/JVuBuffer.h"

namespace joldeffect_detail
{

// The legacy commands travel as editor properties above every property number of the effect.
inline constexpr long kCommandBase = 10000;

} // namespace joldeffect_detail

JOldEffect::JOldEffect(JEffectWrapper* wrapper) : JEffect(wrapper) {}

JOldEffect::~JOldEffect() = default;

void JOldEffect::SetVuBuffer(JVuBuffer* buffer)
{
    JEffect::SetVuBuffer(buffer);
}

void JOldEffect::SetMidiEvent(JMidiEvent* buffer)
{
    JEffect::SetMidiEvent(buffer);
    // Reads the base's member after the base has handled the call. The cast gives null for an
    // object of another type, so GetMIDIEvent can return null.
    oldMidiEvent = dynamic_cast<JOldMidiEvent*>(midiEvent);
}

JVuBuffer* JOldEffect::CreateVuBuffer(long channels)
{
    return new JVuBuffer(channels, 0.0f);
}

JMidiEvent* JOldEffect::CreateMidiEvent()
{
    return new JOldMidiEvent;
}

JOldMidiEvent* JOldEffect::GetMIDIEvent()
{
    return oldMidiEvent;
}

void JOldEffect::setVuValue(long channel, float value)
{
    if (vuBuffer != nullptr)
        vuBuffer->SetValue(channel, value, 0);
}

void JOldEffect::resetVuValue(long channel, float value)
{
    if (vuBuffer != nullptr)
        vuBuffer->ResetValue(channel, value);
}

// Command 5 travels as property 10005. JOldGuiEditor::SetEditorProperty subtracts its own copy of
// the base, so the two constants must stay equal.
void JOldEffect::DoEditorCommand(long command, const void* data)
{
    SetEditorProperty(command + joldeffect_detail::kCommandBase, data);
}

long JOldEffect::getOutputLatency()
{
    return outputLatencyFrame;
}

// The result points to a member that the next call overwrites; copy it to keep it. The argument
// has no effect.
KVP_TimeInfo* JOldEffect::getTimeInfo(long)
{
    GetTimeInfo(timeInfo);
    return &timeInfo;
}

// JOldMidiEvent --------------------------------------------------------------------------------------------

JOldMidiEvent::JOldMidiEvent() = default;

JOldMidiEvent::~JOldMidiEvent() = default;

short JOldMidiEvent::GetNoteOnCountA(long frame)
{
    return static_cast<short>(GetNoteOnCount(frame));
}

signed char JOldMidiEvent::GetNoteOn(short index)
{
    return GetNoteOnKeyNumber(index);
}

// Returns the number of held keys and, unless keys is null, lists them in ascending order, not in
// press order: 67 pressed before 60 yields 60, 67 and the result 2. A first call with null thus
// tells how much room is needed. The scan ends early once all counted keys are found.
template <class Count, class Held> short JOldMidiEvent::CollectKeys(Count count, Held held, signed char* keys)
{
    const long total = count();
    if (keys == nullptr)
        return static_cast<short>(total);
    long written = 0;
    for (int key = 0; key < 128 && written < total; ++key)
        if (held(static_cast<signed char>(key)))
            keys[written++] = static_cast<signed char>(key);
    return static_cast<short>(total);
}

short JOldMidiEvent::GetNoteOnInfo(signed char* keys)
{
    return CollectKeys([this] { return GetNoteOnCount(); }, [this](signed char key) { return IsNoteOn(key); },
                       keys);
}

short JOldMidiEvent::GetNoteOnInfo(long frame, signed char* keys)
{
    return CollectKeys([this, frame] { return GetNoteOnCount(frame); },
                       [this, frame](signed char key) { return IsNoteOn(key, frame); }, keys);
}

signed char JOldMidiEvent::GetLastNoteon(long frame)
{
    return GetLastNoteOn(frame);
}

bool JOldMidiEvent::ChangeNoteOnInfoFlag(long frame)
{
    return ChangeNoteOnInfo(frame);
}

void JOldMidiEvent::SetControlChangeNumber(short number)
{
    controlChangeNumber = number;
}

// Uses the controller last chosen through SetControlChangeNumber.
signed char JOldMidiEvent::GetControlValue(long frame)
{
    return GetControlValue(controlChangeNumber, frame);
}

// The number should lie within 0 to 127, as it is narrowed before JMidiEvent checks its range.
signed char JOldMidiEvent::GetControlValue(short number, long frame)
{
    return GetControlChangeValue(static_cast<signed char>(number), frame);
}

// JOldPluginCore -------------------------------------------------------------------------------------------

JOldPluginCore::JOldPluginCore(JEffect* effect)
    : JPluginCore(effect), oldEffect(dynamic_cast<JOldEffect*>(effect))
{
}

JOldPluginCore::~JOldPluginCore() = default;

// Leaves the output buffers untouched; a derived core supplies the processing.
void JOldPluginCore::DoProcess(float**, float**, long) {}

void JOldPluginCore::SetParameter(long index, float jlibValue)
{
    setParameter(index, jlibValue);
}

void JOldPluginCore::SetProgram(long program)
{
    setProgram(program);
}

void JOldPluginCore::SetSampleRate(double rate)
{
    setSampleRate(rate);
}

void JOldPluginCore::SetBlockSize(long size)
{
    setBlockSize(size);
}

void JOldPluginCore::StartProcess() {}

void JOldPluginCore::StopProcess() {}

void JOldPluginCore::Resume()
{
    resume();
}

void JOldPluginCore::Suspend()
{
    suspend();
}

void JOldPluginCore::setParameter(long, float) {}

void JOldPluginCore::setProgram(long) {}

void JOldPluginCore::setSampleRate(double) {}

void JOldPluginCore::setBlockSize(long) {}

void JOldPluginCore::resume() {}

void JOldPluginCore::suspend() {}
