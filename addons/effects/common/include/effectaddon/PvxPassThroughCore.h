#pragma once
// The DSP core of the effects whose sound the instrument makes alone (the phasers and the flanger): it keeps
// the sample rate it is given (44100 Hz at first) and passes both channels through unchanged. Parameters,
// suspend and resume do nothing.

#include "effectframework/JOldEffect.h"

class PvxPassThroughCore : public JOldPluginCore
{
public:
    explicit PvxPassThroughCore(JEffect* effect) : JOldPluginCore(effect) {}
    ~PvxPassThroughCore() override = default;

    void setSampleRate(double rate) override { sampleRate = rate; }
    void setParameter(long, float) override {}
    void suspend() override {}
    void resume() override {}
    // Input channels 0 and 1 to output channels 0 and 1, frames samples each; nothing for 0 frames or less.
    void DoProcess(float** inputs, float** outputs, long frames) override
    {
        for (long i = 0; i < frames; ++i)
        {
            outputs[0][i] = inputs[0][i];
            outputs[1][i] = inputs[1][i];
        }
    }

    double GetCoreSampleRate() const { return sampleRate; }

private:
    double sampleRate = 44100.0;
};
