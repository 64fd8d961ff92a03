#pragma once

#include <QPoint>

#include "effects/EffectSuperClass.h"
#include "ui_EffectOutput.h"
#include "widgets/BgFrame.h"

class CSimpleNotifier;
class EffectADInsertion;
class EffectParamADInsertion;
class EffectParamChorus;
class EffectParamReverb;

// The output panel of an audio-input part: where the part goes (output select) and its dry level.
class EffectOutput : public CBgFrame, public Ui::EffectOutput
{
    Q_OBJECT

public:
    explicit EffectOutput(QWidget* parent = nullptr);
    ~EffectOutput() override;
};

// The effect page of the audio-input parts: part 0 the A/D input, part 1 the zNet input. It shows the
// selected part's output panel and chorus and reverb sends, the system chorus and reverb, the insertion
// switch area and, for the A/D input, the insertion panel with blocks A and B; the parameter stack shows the
// selected block's panel (page 0), the chorus (1) or the reverb (2).
//
// The sends and the dry level show only while the part goes to the main output (output select 0). The
// insertion panel shows for the A/D input in voice mode, or in multi mode while the A/D insertion is on;
// while it is hidden its selectors are too, and a selection of A or B falls back to the chorus. Switching
// between A and B re-binds the block panel (with the stack hidden, so the new block's knobs or editor come
// in one step); choosing the chorus or reverb leaves the block as it was.
//
// Calling order: construct; initialize once; setPart; compareMode and effectSelect as the tree decides.
// GUI thread only.
class ADzNetEffect : public EffectSuperClass
{
    Q_OBJECT

public:
    // Where the insertion panel lies on the page: the insertion switch area below its top row.
    static constexpr QPoint EffectADInsertionPoint{82, 43};

    explicit ADzNetEffect(MainEditorPageHost* mainEditor);
    ~ADzNetEffect() override;

    void initialize(R7QIMemAPI* api) override;
    // Index 0 the A/D input part, 1 the zNet input part; binds the output panel and the sends to it.
    void setPart(int part) override;

    EffectOutput* output() const { return outputPanel; }
    EffectADInsertion* insertion() const { return insertionPanel; }
    EffectParamADInsertion* insertionParam() const { return insertionParamPanel; }
    EffectParamChorus* chorusParam() const { return chorusPanel; }
    EffectParamReverb* reverbParam() const { return reverbPanel; }
    int currentBlock() const { return insertionBlock; }

public slots:
    void effectSelect(EffectSelect select) override;
    void widgetShowHide() override;
    void updateMode() override;

private:
    CSimpleNotifier* insertionSwitchNotifier = nullptr;
    EffectOutput* outputPanel = nullptr;
    EffectADInsertion* insertionPanel = nullptr;
    EffectParamADInsertion* insertionParamPanel = nullptr;
    EffectParamChorus* chorusPanel = nullptr;
    EffectParamReverb* reverbPanel = nullptr;
};
