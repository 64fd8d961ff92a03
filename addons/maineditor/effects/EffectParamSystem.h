#pragma once

#include "effects/EffectParamSuperClass.h"

// The parameter panels of the multi's three system effect blocks. Each fixes its pictures, its block and
// its rows of the add-on map; the machinery is the panel base's. The chorus and reverb panels also switch
// their pictures between voice mode and multi mode.

// The chorus block: the modelled flanger (type 16) and the two modelled phasers (19 mono, 20 stereo) open
// their chorus-block editors.
class EffectParamChorus : public EffectParamSuperClass
{
    Q_OBJECT

public:
    explicit EffectParamChorus(QWidget* parent = nullptr);
    // Voice-mode pictures (true) or the multi ones (false); nothing else changes.
    void voiceMode(bool voice);
};

// The reverb block: the modelled hall (type 1) and room (type 4) reverbs.
class EffectParamReverb : public EffectParamSuperClass
{
    Q_OBJECT

public:
    explicit EffectParamReverb(QWidget* parent = nullptr);
    void voiceMode(bool voice);
};

// The master effect block: the modelled compressor (type 2) opens its master editor with the level meter.
// The panel paints no background of its own: its parent frame shows through.
class EffectParamMaster : public EffectParamSuperClass
{
    Q_OBJECT

public:
    explicit EffectParamMaster(QWidget* parent = nullptr);
};
