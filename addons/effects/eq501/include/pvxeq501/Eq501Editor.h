#pragma once
// The framework classes of the EQ 501 editor: the effect, the pass-through DSP core and the single-layer
// panel of fourteen knobs (Q, frequency and gain of five bands in columns, bands 1 and 5 without Q, the
// output level top right) with a value text under each. The core never processes audio in the editor. GUI
// thread only; no lock.

#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"

class JPVX_EQ501Effect : public JOldEffect
{
public:
    explicit JPVX_EQ501Effect(JEffectWrapper* wrapper);
    ~JPVX_EQ501Effect() override;
};

class PVX_EQ501 : public JOldPluginCore
{
public:
    // Sample rate 44100.
    explicit PVX_EQ501(JEffect* effect);
    ~PVX_EQ501() override;

    // Nothing: the editor's core has no sound to shape.
    void setParameter(long index, float jlibValue) override;
    // Stores the rate.
    void setSampleRate(double rate) override;
    void suspend() override;
    void resume() override;
    // Input channels 0 and 1 to output channels 0 and 1, sample by sample.
    void DoProcess(float** inputs, float** outputs, long frames) override;

    double GetCoreSampleRate() const { return sampleRate; }

private:
    double sampleRate = 44100.0;
};

class JPVX_EQ501Editor : public JOldGuiEditor
{
public:
    // Panel size 312 x 166.
    explicit JPVX_EQ501Editor(JEditorWrapper* wrapper);
    ~JPVX_EQ501Editor() override;

    // The background (resource 500), then the knobs and the value texts.
    void Open() override;

    virtual void CreateDial();
    virtual void CreateTextDisp();
};
