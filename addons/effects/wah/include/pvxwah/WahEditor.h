#pragma once
// The framework classes the three wah editors share: the effect, the DSP core and the panel. The panel's
// layout and the core's "Midi" parameter depend on the wah; the classes are told which one at construction.
//
// The core never processes audio in the editor (the LED shows the instrument's level meter); it matters for
// its parameter hook, which sets the MIDI event object's controller from the "Midi" parameter. GUI thread
// only; no lock.

#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "effectframework/KvpFilter.h"

class JKnobSlider;
class JDrawTextEdit;

enum class PvxWahKind
{
    Touch,
    Auto,
    Pedal
};

class JPVX_WahEffect : public JOldEffect
{
public:
    explicit JPVX_WahEffect(JEffectWrapper* wrapper);
    ~JPVX_WahEffect() override;
};

class PVX_Wah : public JOldPluginCore
{
public:
    // Sample rate 44100 and a level meter built for 44100 Hz; midiIndex is the wah's "Midi" parameter.
    PVX_Wah(JEffect* effect, long midiIndex);
    ~PVX_Wah() override;

    // For the "Midi" parameter: the MIDI event object's controller becomes the value cut to an integer.
    // Every other parameter is ignored.
    void setParameter(long index, float jlibValue) override;
    // Stores the rate; the meter keeps the 44100 Hz it was built with.
    void setSampleRate(double rate) override;
    // Clears the meter and resets level channel 0 to 0.
    void suspend() override;
    void resume() override;
    // Feeds the chosen controller's value / 127 to the meter per frame, copies both inputs to the outputs
    // unchanged and hands the meter's level to level channel 0 (also for 0 frames).
    void DoProcess(float** inputs, float** outputs, long frames) override;

    double GetCoreSampleRate() const { return sampleRate; }
    const MyVuMater& GetMeter() const { return *meter; }

private:
    long midiIndex;
    double sampleRate = 44100.0;
    MyVuMater* meter;
};

class JPVX_WahEditor : public JOldHoverGuiEditor
{
public:
    // Panel size 312 x 166; no remembered controls yet.
    JPVX_WahEditor(JEditorWrapper* wrapper, PvxWahKind kind);
    ~JPVX_WahEditor() override;

    // The background (resource 500), then the knobs and type switch, the two-way switch and the sliders, the
    // LED, and the value texts with the floating "Top" and "Bottom" texts on the upper layer.
    void Open() override;
    // Forgets the remembered controls.
    void Close() override;
    // JGuiEditor's, then for "Bottom" and "Top": the "Top" slider and text enabled exactly when Top >=
    // Bottom, and the moved parameter's floating text placed along its slider.
    void SetParameter(long index, float value) override;

    PvxWahKind GetKind() const { return kind; }
    long GetBottomIndex() const;
    long GetTopIndex() const;
    JKnobSlider* GetTopSlider() const { return topSlider; }
    JDrawTextEdit* GetTopText() const { return topText; }
    JDrawTextEdit* GetBottomText() const { return bottomText; }

private:
    void CreateDial();
    void CreateSlider();
    void CreateAnimVu();
    void CreateTextDisp();

    PvxWahKind kind;
    JKnobSlider* topSlider = nullptr;
    JDrawTextEdit* topText = nullptr;
    JDrawTextEdit* bottomText = nullptr;
};
