/*
 * Implements the wah core as a pass-through for audio that meters a MIDI controller, with the
 * effect as the link to both the MIDI events and the level channel.
 */
#include "pvxwah/WahEditor.h"

JPVX_WahEffect::JPVX_WahEffect(JEffectWrapper* wrapper) : JOldEffect(wrapper) {}

JPVX_WahEffect::~JPVX_WahEffect() = default;

PVX_Wah::PVX_Wah(JEffect* effect, long midi)
    : JOldPluginCore(effect), midiIndex(midi), meter(new MyVuMater(44100.0))
{
}

PVX_Wah::~PVX_Wah()
{
    delete meter;
}

void PVX_Wah::setParameter(long index, float jlibValue)
{
    if (index != midiIndex || !oldEffect)
        return;
    // The cast drops the fraction, so 11.9 selects controller 11.
    if (JOldMidiEvent* event = oldEffect->GetMIDIEvent())
        event->SetControlChangeNumber(static_cast<short>(static_cast<long>(jlibValue)));
}

void PVX_Wah::setSampleRate(double rate)
{
    sampleRate = rate;
}

void PVX_Wah::suspend()
{
    meter->clearVu();
    if (oldEffect)
        oldEffect->resetVuValue(0, 0.0f);
}

void PVX_Wah::resume() {}

void PVX_Wah::DoProcess(float** inputs, float** outputs, long frames)
{
    JOldMidiEvent* event = oldEffect ? oldEffect->GetMIDIEvent() : nullptr;
    meter->setSampleframes(frames);
    for (long i = 0; i < frames; ++i)
    {
        // Without an event object the meter is fed 0, while the audio is still copied. A
        // controller value of 127 gives 1.0, and 64 gives about 0.504.
        const signed char c = event ? event->GetControlValue(i) : 0;
        meter->setValue(static_cast<double>(c) / 127.0);
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[1][i];
    }
    if (oldEffect)
        oldEffect->setVuValue(0, static_cast<float>(meter->getLevel()));
}
