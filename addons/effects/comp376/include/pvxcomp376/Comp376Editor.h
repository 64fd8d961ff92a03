#pragma once
// The framework classes of the compressor 376 editor: the effect, the DSP core with its two level meters and
// the single-layer panel (four knobs, the ratio switch, the "VU"/"GR" meter switch, two meters and four value
// texts). The core never processes audio in the editor; the meters show the instrument's meter values. GUI
// thread only; no lock.

#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "effectframework/KvpFilter.h"

class JPVX_Comp376Effect : public JOldEffect
{
public:
    explicit JPVX_Comp376Effect(JEffectWrapper* wrapper);
    ~JPVX_Comp376Effect() override;
};

class PVX_Comp376 : public JOldPluginCore
{
public:
    // Sample rate 44100 and two level meters built for 44100 Hz.
    explicit PVX_Comp376(JEffect* effect);
    ~PVX_Comp376() override;

    // For "Midi " (index 6): the MIDI event object's controller becomes the value cut to an integer; other
    // parameters are ignored.
    void setParameter(long index, float jlibValue) override;
    // Stores the rate; the meters keep 44100 Hz.
    void setSampleRate(double rate) override;
    // Clears meter 0 and resets level channel 0, then meter 1 and channel 1.
    void suspend() override;
    void resume() override;
    // As the wah's core, with both meters fed and each handed to its level channel.
    void DoProcess(float** inputs, float** outputs, long frames) override;

    double GetCoreSampleRate() const { return sampleRate; }

private:
    double sampleRate = 44100.0;
    MyVuMater* meters[2];
};

class JPVX_Comp376Editor : public JOldGuiEditor
{
public:
    // Panel size 312 x 166.
    explicit JPVX_Comp376Editor(JEditorWrapper* wrapper);
    ~JPVX_Comp376Editor() override;

    // The background (resource 500), then the knobs, the switches, the meters and the value texts.
    void Open() override;

private:
    void CreateDial();
    void CreateVuSw();
    void CreateAnimVu();
    void CreateTextDisp();
};
