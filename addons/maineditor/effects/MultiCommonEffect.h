#pragma once

#include "effects/EffectSuperClass.h"

class EffectParamChorus;
class EffectParamReverb;

// The effect page of the multi: its chorus and reverb with their parameter panels, and the insertion
// switches of the sixteen parts and of the audio input (shown in multi mode only). The connection diagram
// shows the multi common layout. The page follows no part: it is the same whichever part is selected, and
// the controls of one part (its insertion switch and sends, its voice's insertion sends) are hidden or gone.
//
// GUI thread only.
class MultiCommonEffect : public EffectSuperClass
{
    Q_OBJECT

public:
    explicit MultiCommonEffect(MainEditorPageHost* mainEditor);
    ~MultiCommonEffect() override;

    // Binds the whole page by its own addresses and initialises both panels.
    void initialize(R7QIMemAPI* api) override;
    // Nothing: the page belongs to no part.
    void setPart(int part) override;

    EffectParamChorus* chorusParam() const { return chorusPanel; }
    EffectParamReverb* reverbParam() const { return reverbPanel; }

public slots:
    // The chorus (stack page 0) or the reverb (page 1); any other value is only stored.
    void effectSelect(EffectSelect select) override;
    // The insertion switch block in multi mode only.
    void widgetShowHide() override;
    void updateMode() override;

private:
    EffectParamChorus* chorusPanel = nullptr;
    EffectParamReverb* reverbPanel = nullptr;
};
