#pragma once
// The effect model: JEffect routes every parameter change to its storage and to its signal core, loads
// programs, keeps the processing settings and tells its surroundings about each change through a
// JEffectWrapper; JPluginCore is the signal core, which receives every parameter as a JLib value.
//
// Ownership: the effect owns its core, storage, level-meter buffer and MIDI event buffer. Each is released
// when it is replaced or when DoDispose runs, never by the destructor: the effect's owner (the wrapper) calls
// DoDispose before deleting it. The core borrows the two buffers. A missing part is skipped wherever an
// operation uses it; without a storage, the steps that read the storage are skipped too. GUI thread; no lock.
//
// Property ids, one numbering for the effect's own properties (GetEffectProperty) and the notifications it
// sends to the GUI editor (SetEditorProperty): 0 the effect, 1 the core, 2 the storage, 3 the level-meter
// buffer, 4 the MIDI event buffer, 5 sample rate (double), 6 block size (long), 7 start and 8 stop of
// processing, 9 bypass (bool), 10 output latency in frames (long), 11 host time information, 12 a parameter's
// definition changed (long index).

#include <vector>

#include "effectframework/JParameterStorage.h"

class JMidiEvent;
class JPluginCore;
class JVuBuffer;

inline constexpr long kKVP_PropertyEffect = 0;
inline constexpr long kKVP_PropertyPluginCore = 1;
inline constexpr long kKVP_PropertyParameterStorage = 2;
inline constexpr long kKVP_PropertyVuBuffer = 3;
inline constexpr long kKVP_PropertyMidiEvent = 4;
inline constexpr long kKVP_PropertySampleRate = 5;
inline constexpr long kKVP_PropertyBlockSize = 6;
inline constexpr long kKVP_PropertyStartProcess = 7;
inline constexpr long kKVP_PropertyStopProcess = 8;
inline constexpr long kKVP_PropertyBypass = 9;
inline constexpr long kKVP_PropertyOutputLatencyFrame = 10;
inline constexpr long kKVP_PropertyTimeInfo = 11;
inline constexpr long kKVP_PropertyParameterInfoChanged = 12;

// Host time information, filled by the effect wrapper: fourteen signed 64-bit words.
struct KVP_TimeInfo
{
    long words[14] = {};
};

// What an effect calls of its surroundings; implemented by the wrapper that joins effect and GUI editor.
class JEffectWrapper
{
public:
    virtual ~JEffectWrapper() = default;
    // Hands a property change to the GUI editor; the editor's answer comes back unchanged.
    virtual bool KVP_SetEditorProperty(long id, const void* data) = 0;
    virtual bool KVP_GetEditorProperty(long id, void* data) = 0;
    virtual void KVP_ParameterInfoChanged(long index) = 0;
    virtual void KVP_GetTimeInfo(KVP_TimeInfo& info) = 0;
};

class JEffect
{
public:
    explicit JEffect(JEffectWrapper* wrapper);
    // Frees the scratch lists only; the owned parts are released by DoDispose.
    virtual ~JEffect();
    JEffect(const JEffect&) = delete;
    JEffect& operator=(const JEffect&) = delete;

    virtual JEffectWrapper* GetEffectWrapper();
    virtual void DoInitialize();
    // The Dispose hook, then core, storage and both buffers released, each change told to the editor.
    virtual void DoDispose();
    // Installs a core and brings it up to date with buffers, settings, program and every parameter.
    virtual void DoSetPluginCore(JPluginCore* core);
    // Fills the storage from the tables, installs it and loads program 0.
    virtual void DoSetParameterStorage(JParameterStorageBase* storage, const KVP_ParameterDefine* definitions,
                                       const KVP_BankDefine* banks, long numPrograms, long numParameters);
    virtual void DoCreateVuBuffer(long channels);
    virtual void DoDisposeVuBuffer();
    virtual void DoCreateMidiEvent();
    virtual void DoDisposeMidiEvent();
    virtual bool SetEffectProperty(long id, const void* data);
    virtual bool GetEffectProperty(long id, void* data);
    virtual bool SetEditorProperty(long id, const void* data);
    virtual bool GetEditorProperty(long id, void* data);
    virtual void DoProcess(float** inputs, float** outputs, long frames);
    virtual void SetChannels(long in, long out);
    virtual void AddMidiEvent(signed char status, signed char data1, signed char data2, long frame);
    // A normalized value from outside the effect; a run of parameters 0, 1, 2 ... up to the last one ends
    // with one ProgramChange.
    virtual void DoSetParameter(long index, float value);
    virtual float DoGetParameter(long index);
    virtual void DoSetProgram(long program);
    virtual void SetSampleRate(double rate);
    virtual void SetBlockSize(long size);
    virtual void SetBypass(bool on);
    virtual void SetOutputLatencyFrame(long frames);
    virtual void StartProcess();
    virtual void StopProcess();
    virtual void Idle();
    virtual long GetInitialDelayFrame();
    virtual long GetTailFrame();
    virtual void ParameterInfoChanged(long index);
    virtual void GetTimeInfo(KVP_TimeInfo& info);
    // Hooks.
    virtual void Initialize();
    virtual void Dispose();
    // Replace an owned part (the old one is deleted) and tell the editor.
    virtual void SetPluginCore(JPluginCore* core);
    virtual void SetParameterStorage(JParameterStorageBase* storage);
    virtual void SetVuBuffer(JVuBuffer* buffer);
    virtual void SetMidiEvent(JMidiEvent* buffer);
    virtual JVuBuffer* CreateVuBuffer(long channels);
    virtual JMidiEvent* CreateMidiEvent();
    virtual void SetParameter(long index, float value);
    virtual float GetParameter(long index);
    // Hook called after a program is loaded.
    virtual void SetProgram(long program);
    // Hook called when a full parameter sweep ends.
    virtual void ProgramChange();
    virtual void SetParamNormalizedValue(long index, float value);
    virtual void SetParamJLibValue(long index, float value);
    virtual void SetParamBoolValue(long index, bool value);
    virtual void SetParamItemizedValue(long index, long item);

    bool CanCreate() const { return true; }

protected:
    JEffectWrapper* wrapper;
    JPluginCore* pluginCore = nullptr;
    JParameterStorageBase* parameterStorage = nullptr;
    JVuBuffer* vuBuffer = nullptr;
    JMidiEvent* midiEvent = nullptr;
    std::vector<float> programValues;
    std::vector<float> lastValues;
    bool sweepActive = false;
    long lastSweepIndex = 0;
    long inputChannels = 1;
    long outputChannels = 1;
    double sampleRate = 44100.0;
    long blockSize = 1024;
    bool bypass = false;
    long outputLatencyFrame = 0;
};

// The signal core of an effect; every default does nothing or answers 0. The buffers are borrowed from the
// effect.
class JPluginCore
{
public:
    explicit JPluginCore(JEffect* effect);
    virtual ~JPluginCore();
    JPluginCore(const JPluginCore&) = delete;
    JPluginCore& operator=(const JPluginCore&) = delete;

    virtual void SetVuBuffer(JVuBuffer* buffer);
    virtual void SetMidiEvent(JMidiEvent* buffer);
    // true suspends, false resumes.
    virtual void SetBypass(bool on);
    virtual void DoProcess(float** inputs, float** outputs, long frames);
    virtual void SetParameter(long index, float jlibValue);
    virtual void SetProgram(long program);
    virtual void SetChannels(long in, long out);
    virtual void SetSampleRate(double rate);
    virtual void SetBlockSize(long size);
    virtual void StartProcess();
    virtual void StopProcess();
    virtual void Resume();
    virtual void Suspend();
    virtual long GetInitialDelayFrame();
    virtual long GetTailFrame();
    virtual long GetDspCoef(long index, long* count, float** coefficients);
    virtual long GetDspAddr(long index, long* count, long** addresses);

protected:
    JEffect* effect;
    JVuBuffer* vuBuffer = nullptr;
    JMidiEvent* midiEvent = nullptr;
};
