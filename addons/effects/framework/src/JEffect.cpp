/*
 * Ties together a plug-in's processing core, parameter storage, level buffer and MIDI buffer, and
 * keeps the core and the editor informed of changes. JEffect owns these four objects: its Set
 * methods delete the old one, store the new one and tell the editor through the wrapper. Host
 * settings such as sample rate and bypass are remembered, so a core installed later can be brought
 * up to date. Parameter writes go through DoSetParameter to the storage, which converts them for
 * the core. JPluginCore supplies do-nothing defaults and merely borrows the buffers it is given.
 */
#include "effectframework/JEffect.h"

#include "effectframework/JMidiEvent.h"
#include "effectframework/JVuBuffer.h"

namespace jeffect_detail
{

// The caller's data must point to an object of exactly type T, since the cast cannot check it.
template <class T> bool Answer(void* data, const T& value)
{
    *static_cast<T*>(data) = value;
    return true;
}

} // namespace jeffect_detail

JEffect::JEffect(JEffectWrapper* wrapper) : wrapper(wrapper) {}

// The owned objects are not deleted here; DoDispose releases them and has to be called first.
JEffect::~JEffect() = default;

JEffectWrapper* JEffect::GetEffectWrapper()
{
    return wrapper;
}

void JEffect::DoInitialize()
{
    Initialize();
}

// Dispose runs first, while the core, storage and buffers still exist. The core goes before the
// buffers because it holds pointers to them, and with pluginCore null the later setters no longer
// call into it.
void JEffect::DoDispose()
{
    Dispose();
    SetPluginCore(nullptr);
    SetParameterStorage(nullptr);
    SetVuBuffer(nullptr);
    SetMidiEvent(nullptr);
}

// A core installed before a storage gets everything but the program and the parameter values, which only the
// storage holds.
void JEffect::DoSetPluginCore(JPluginCore* core)
{
    if (core == pluginCore)
        return;
    SetPluginCore(core);
    if (core == nullptr)
        return;
    // Replays the remembered state, since the new core missed the earlier setter calls. SetBypass
    // is among them, so a core using the default version gets a Resume or Suspend call during
    // installation.
    core->SetVuBuffer(vuBuffer);
    core->SetMidiEvent(midiEvent);
    core->SetChannels(inputChannels, outputChannels);
    core->SetSampleRate(sampleRate);
    core->SetBlockSize(blockSize);
    core->SetBypass(bypass);
    if (parameterStorage == nullptr)
        return;
    core->SetProgram(parameterStorage->GetProgram());
    // The core takes JLib values, not the normalized ones that DoSetParameter receives.
    const long count = parameterStorage->GetNumParameters();
    for (long i = 0; i < count; ++i)
        core->SetParameter(i, parameterStorage->GetJLibValue(i));
}

void JEffect::DoSetParameterStorage(JParameterStorageBase* storage, const KVP_ParameterDefine* definitions,
                                    const KVP_BankDefine* banks, long numPrograms, long numParameters)
{
    if (storage == parameterStorage)
        return;
    if (storage != nullptr)
    {
        // Create must come before the lists are read. lastValues has to be filled before
        // DoSetProgram, because DoSetParameter records only indexes within its size.
        storage->Create(definitions, banks, numPrograms, numParameters);
        storage->GetNormalizedValueList(programValues);
        storage->GetNormalizedValueList(lastValues);
    }
    SetParameterStorage(storage);
    // Runs for a null storage too: the core and the SetProgram hook still hear of program 0, but
    // no parameter values are sent.
    DoSetProgram(0);
}

void JEffect::DoCreateVuBuffer(long channels)
{
    // The new buffer is created before SetVuBuffer deletes the old one.
    SetVuBuffer(CreateVuBuffer(channels));
}

void JEffect::DoDisposeVuBuffer()
{
    SetVuBuffer(nullptr);
}

void JEffect::DoCreateMidiEvent()
{
    SetMidiEvent(CreateMidiEvent());
}

void JEffect::DoDisposeMidiEvent()
{
    SetMidiEvent(nullptr);
}

// No property can be set at this level, so every id is refused.
bool JEffect::SetEffectProperty(long, const void*)
{
    return false;
}

// Each id fixes the type that data must point to: a pointer variable for the objects, the matching
// field type for the settings, and a KVP_TimeInfo for the time. An unknown id leaves data
// untouched and returns false.
bool JEffect::GetEffectProperty(long id, void* data)
{
    if (data == nullptr)
        return false;
    switch (id)
    {
    case kKVP_PropertyEffect:
        return jeffect_detail::Answer<JEffect*>(data, this);
    case kKVP_PropertyPluginCore:
        return jeffect_detail::Answer(data, pluginCore);
    case kKVP_PropertyParameterStorage:
        return jeffect_detail::Answer(data, parameterStorage);
    case kKVP_PropertyVuBuffer:
        return jeffect_detail::Answer(data, vuBuffer);
    case kKVP_PropertyMidiEvent:
        return jeffect_detail::Answer(data, midiEvent);
    case kKVP_PropertySampleRate:
        return jeffect_detail::Answer(data, sampleRate);
    case kKVP_PropertyBlockSize:
        return jeffect_detail::Answer(data, blockSize);
    case kKVP_PropertyBypass:
        return jeffect_detail::Answer(data, bypass);
    case kKVP_PropertyOutputLatencyFrame:
        return jeffect_detail::Answer(data, outputLatencyFrame);
    case kKVP_PropertyTimeInfo:
        GetTimeInfo(*static_cast<KVP_TimeInfo*>(data));
        return true;
    default:
        return false;
    }
}

// Returns false when there is no wrapper, so the setters can notify the editor without checking
// for one.
bool JEffect::SetEditorProperty(long id, const void* data)
{
    return wrapper != nullptr && wrapper->KVP_SetEditorProperty(id, data);
}

bool JEffect::GetEditorProperty(long id, void* data)
{
    return wrapper != nullptr && wrapper->KVP_GetEditorProperty(id, data);
}

// The buffers are prepared before the core runs and advanced or closed after it, so the core works
// between BeginProcess and EndProcess. Without a core, this bookkeeping still happens but outputs
// is not written.
void JEffect::DoProcess(float** inputs, float** outputs, long frames)
{
    if (vuBuffer != nullptr)
        vuBuffer->SetOffsetFrame(outputLatencyFrame);
    if (midiEvent != nullptr)
        midiEvent->BeginProcess();
    if (pluginCore != nullptr)
        pluginCore->DoProcess(inputs, outputs, frames);
    if (vuBuffer != nullptr)
        vuBuffer->DecFrame(frames);
    if (midiEvent != nullptr)
        midiEvent->EndProcess();
}

void JEffect::SetChannels(long in, long out)
{
    // An unchanged layout is dropped, which spares the core a needless SetChannels call.
    if (in == inputChannels && out == outputChannels)
        return;
    if (pluginCore != nullptr)
        pluginCore->SetChannels(in, out);
    inputChannels = in;
    outputChannels = out;
}

void JEffect::AddMidiEvent(signed char status, signed char data1, signed char data2, long frame)
{
    if (midiEvent != nullptr)
        midiEvent->AddEvent(status, data1, data2, frame);
}

void JEffect::DoSetParameter(long index, float value)
{
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // number. An index outside the list is not recorded but is still passed to SetParameter.
    if (index >= 0 && static_cast<unsigned long>(index) < lastValues.size())
        lastValues[static_cast<std::size_t>(index)] = value;
    SetParameter(index, value);
    if (parameterStorage == nullptr)
        return;
    // Watches for a run of writes covering all parameters in order, taken as a program change.
    // With three parameters, writes to 0, 1, 2 call ProgramChange after the last one, while 0, 2
    // or 0, 1, 1 breaks the run, and only a new write to 0 starts another.
    if (index == 0)
    {
        sweepActive = true;
        lastSweepIndex = 0;
    }
    else if (index == lastSweepIndex + 1)
    {
        lastSweepIndex = index;
        // sweepActive is needed besides the index: writes to 5 and 6 are consecutive too, but must
        // not count when the run did not begin at 0.
        if (sweepActive && index == parameterStorage->GetNumParameters() - 1)
        {
            ProgramChange();
            sweepActive = false;
        }
    }
    else
    {
        sweepActive = false;
        lastSweepIndex = index;
    }
}

float JEffect::DoGetParameter(long index)
{
    return GetParameter(index);
}

// The core learns the program number first, then receives each value through DoSetParameter. That
// loop writes in ascending order from 0, so it can itself complete a sweep and trigger
// ProgramChange before the SetProgram hook runs.
void JEffect::DoSetProgram(long program)
{
    if (pluginCore != nullptr)
        pluginCore->SetProgram(program);
    if (parameterStorage != nullptr)
    {
        parameterStorage->SetProgram(program);
        parameterStorage->GetNormalizedValueList(programValues);
        for (std::size_t i = 0; i < programValues.size(); ++i)
            DoSetParameter(static_cast<long>(i), programValues[i]);
    }
    SetProgram(program);
}

// The core is told before the field changes, so reading the rate back through GetEffectProperty
// during that call yields the old one. The editor comes last and gets the address of the updated
// field. SetBlockSize and SetBypass follow the same order.
void JEffect::SetSampleRate(double rate)
{
    if (pluginCore != nullptr)
        pluginCore->SetSampleRate(rate);
    sampleRate = rate;
    SetEditorProperty(kKVP_PropertySampleRate, &sampleRate);
}

void JEffect::SetBlockSize(long size)
{
    if (pluginCore != nullptr)
        pluginCore->SetBlockSize(size);
    blockSize = size;
    SetEditorProperty(kKVP_PropertyBlockSize, &blockSize);
}

void JEffect::SetBypass(bool on)
{
    if (pluginCore != nullptr)
        pluginCore->SetBypass(on);
    bypass = on;
    SetEditorProperty(kKVP_PropertyBypass, &bypass);
}

void JEffect::SetOutputLatencyFrame(long frames)
{
    outputLatencyFrame = frames;
}

void JEffect::StartProcess()
{
    if (pluginCore != nullptr)
        pluginCore->StartProcess();
    SetEditorProperty(kKVP_PropertyStartProcess, nullptr);
}

void JEffect::StopProcess()
{
    if (pluginCore != nullptr)
        pluginCore->StopProcess();
    SetEditorProperty(kKVP_PropertyStopProcess, nullptr);
}

void JEffect::Idle() {}

long JEffect::GetInitialDelayFrame()
{
    return pluginCore != nullptr ? pluginCore->GetInitialDelayFrame() : 0;
}

long JEffect::GetTailFrame()
{
    return pluginCore != nullptr ? pluginCore->GetTailFrame() : 0;
}

void JEffect::ParameterInfoChanged(long index)
{
    if (wrapper != nullptr)
        wrapper->KVP_ParameterInfoChanged(index);
    // The editor gets the address of a local parameter, so the pointer is valid only during this
    // call.
    SetEditorProperty(kKVP_PropertyParameterInfoChanged, &index);
}

// Without a wrapper, info keeps whatever the caller put into it.
void JEffect::GetTimeInfo(KVP_TimeInfo& info)
{
    if (wrapper != nullptr)
        wrapper->KVP_GetTimeInfo(info);
}

void JEffect::Initialize() {}

void JEffect::Dispose() {}

// Takes ownership of core. The equality check keeps an object from being deleted and then stored
// again. Unlike the sample rate, the editor receives the object pointer itself as data, not the
// address of a variable holding it.
void JEffect::SetPluginCore(JPluginCore* core)
{
    if (core == pluginCore)
        return;
    delete pluginCore;
    pluginCore = core;
    SetEditorProperty(kKVP_PropertyPluginCore, core);
}

void JEffect::SetParameterStorage(JParameterStorageBase* storage)
{
    if (storage == parameterStorage)
        return;
    delete parameterStorage;
    parameterStorage = storage;
    SetEditorProperty(kKVP_PropertyParameterStorage, storage);
}

void JEffect::SetVuBuffer(JVuBuffer* buffer)
{
    if (buffer == vuBuffer)
        return;
    delete vuBuffer;
    vuBuffer = buffer;
    SetEditorProperty(kKVP_PropertyVuBuffer, buffer);
    // The core keeps its own copy of the pointer, so it must be given each replacement, including
    // null.
    if (pluginCore != nullptr)
        pluginCore->SetVuBuffer(buffer);
}

void JEffect::SetMidiEvent(JMidiEvent* buffer)
{
    if (buffer == midiEvent)
        return;
    delete midiEvent;
    midiEvent = buffer;
    SetEditorProperty(kKVP_PropertyMidiEvent, buffer);
    if (pluginCore != nullptr)
        pluginCore->SetMidiEvent(buffer);
}

// The result is later released with delete in SetVuBuffer, so a replacement for this method must
// also return an object made with new.
JVuBuffer* JEffect::CreateVuBuffer(long channels)
{
    return new JVuBuffer(channels, 0.0f);
}

JMidiEvent* JEffect::CreateMidiEvent()
{
    return new JMidiEvent;
}

void JEffect::SetParameter(long index, float value)
{
    SetParamNormalizedValue(index, value);
}

// Reads the storage rather than lastValues, and yields 0 when there is no storage.
float JEffect::GetParameter(long index)
{
    return parameterStorage != nullptr ? parameterStorage->GetNormalizedValue(index) : 0.0f;
}

void JEffect::SetProgram(long) {}

void JEffect::ProgramChange() {}

// Without a storage there is no JLib value to give the core: it is left as it was.
void JEffect::SetParamNormalizedValue(long index, float value)
{
    if (parameterStorage == nullptr)
        return;
    // The storage is written first because the value for the core is then read back from it in
    // JLib form.
    parameterStorage->SetNormalizedValue(index, value);
    if (pluginCore != nullptr)
        pluginCore->SetParameter(index, parameterStorage->GetJLibValue(index));
}

// The value is already in JLib form, so it goes straight to the core, even without a storage. Like
// the two setters below, it bypasses DoSetParameter and so affects neither lastValues nor the
// sweep tracking.
void JEffect::SetParamJLibValue(long index, float value)
{
    if (parameterStorage != nullptr)
        parameterStorage->SetJLibValue(index, value);
    if (pluginCore != nullptr)
        pluginCore->SetParameter(index, value);
}

void JEffect::SetParamBoolValue(long index, bool value)
{
    if (parameterStorage != nullptr)
        parameterStorage->SetBoolValue(index, value);
    if (pluginCore != nullptr)
        pluginCore->SetParameter(index, value ? 1.0f : 0.0f);
}

// The core receives the item number itself as a float, so item 3 arrives as 3.0, not scaled to a
// normalized range.
void JEffect::SetParamItemizedValue(long index, long item)
{
    if (parameterStorage != nullptr)
        parameterStorage->SetItemizedValue(index, item);
    if (pluginCore != nullptr)
        pluginCore->SetParameter(index, static_cast<float>(item));
}

JPluginCore::JPluginCore(JEffect* effect) : effect(effect) {}

JPluginCore::~JPluginCore() = default;

// Stores a borrowed pointer; JEffect remains the owner and deletes the buffer.
void JPluginCore::SetVuBuffer(JVuBuffer* buffer)
{
    vuBuffer = buffer;
}

void JPluginCore::SetMidiEvent(JMidiEvent* buffer)
{
    midiEvent = buffer;
}

// The default turns bypass into Suspend and its end into Resume. Repeated calls with the same
// value are not filtered.
void JPluginCore::SetBypass(bool on)
{
    if (on)
        Suspend();
    else
        Resume();
}

void JPluginCore::DoProcess(float**, float**, long) {}

void JPluginCore::SetParameter(long, float) {}

void JPluginCore::SetProgram(long) {}

void JPluginCore::SetChannels(long, long) {}

void JPluginCore::SetSampleRate(double) {}

void JPluginCore::SetBlockSize(long) {}

void JPluginCore::StartProcess() {}

void JPluginCore::StopProcess() {}

void JPluginCore::Resume() {}

void JPluginCore::Suspend() {}

long JPluginCore::GetInitialDelayFrame()
{
    return 0;
}

long JPluginCore::GetTailFrame()
{
    return 0;
}

// Returns 0 and leaves the output pointers unwritten, so a caller must not read them after a 0
// from this default. GetDspAddr behaves alike.
long JPluginCore::GetDspCoef(long, long*, float**)
{
    return 0;
}

long JPluginCore::GetDspAddr(long, long*, long**)
{
    return 0;
}
