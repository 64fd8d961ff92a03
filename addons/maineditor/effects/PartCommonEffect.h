#pragma once

#include <QPoint>

#include "effects/EffectSuperClass.h"

class CExpress;
class EffectElementOutDrum;
class EffectElementOutNormal;
class EffectParamChorus;
class EffectParamPartInsertion;
class EffectParamReverb;
class EffectParamVocoder;
class EffectPartInsertion;

// The effect page of one part's voice: where each element (or the selected drum key) goes, the two
// insertion effects and how they connect (parallel, A into B, B into A, vocoder), the vocoder, the part's
// and the drum key's sends, and the parameters of one effect at a time (insertion A or B, vocoder, chorus,
// reverb). What shows follows the editor mode, the voice type, the part's output and insertion switch, the
// vocoder type and the selected drum key's output and insertion switch.
//
// Calling order: construct; initialize once; setPart for every part shown (setVoiceType when the voice
// type changes); compareMode when a compare starts or ends. GUI thread only.
class PartCommonEffect : public EffectSuperClass
{
    Q_OBJECT

public:
    // Where the insertion panel lies on the page.
    static constexpr QPoint EffectPartInsertionPoint{82, 43};

    explicit PartCommonEffect(MainEditorPageHost* mainEditor);
    ~PartCommonEffect() override;

    // Makes the notifiers, binds the insertion switches and initialises the insertion, chorus and reverb
    // panels.
    void initialize(R7QIMemAPI* api) override;
    // Re-binds every panel and notifier to the part, re-runs the rules and fills the two type lists.
    void setPart(int part) override;
    // The switch of element + 1 (0-7; other values are ignored) changed to value.
    void elementSwChanged(int element, int value);
    // Names a vocoder title by the model's name of parameter number param of the part's voice insertion
    // table, or leaves it empty when the vocoder type lacks it.
    void setVocoderParamName(CExpress* title, short param);

    int selectedDrumKey() const { return currentElement; }
    int currentConnectType() const { return connectType; }
    int currentBlock() const { return insertionBlock; }

    EffectElementOutNormal* elementOutNormal = nullptr;
    EffectElementOutDrum* elementOutDrum = nullptr;
    EffectPartInsertion* partInsertion = nullptr;
    EffectParamPartInsertion* insertionParam = nullptr;
    EffectParamVocoder* vocoderPanel = nullptr;
    EffectParamChorus* chorusPanel = nullptr;
    EffectParamReverb* reverbPanel = nullptr;

public slots:
    // Shows the controls and the parameter panel of one effect; a selection whose selector is hidden moves
    // on (A or B to the vocoder or the chorus, the vocoder to A or the chorus).
    void effectSelect(EffectSelect select) override;
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    // A new insertion connect type (0-3; others are ignored): the vocoder face for 3.
    void setEffectConnection(int connection);
    // A new selected drum key (0-72; others are ignored).
    void drumKeyChanged(int value);
    void elementOutCurrentChanged(int value);
    void elementSwCurrentChanged(int value);
    void elementSwChanged1(int value);
    void elementSwChanged2(int value);
    void elementSwChanged3(int value);
    void elementSwChanged4(int value);
    void elementSwChanged5(int value);
    void elementSwChanged6(int value);
    void elementSwChanged7(int value);
    void elementSwChanged8(int value);

private:
    // Takes the selected key's insertion switch and element switch from their watchers (after a re-binding).
    void followCurrentKey();

    int currentElement = 0;
    int connectType = 0;
    int currentElementOut = 0;
    CSimpleNotifier* elementOutNotifier[8] = {};
    CSimpleNotifier* currentElementOutNotifier = nullptr;
    CSimpleNotifier* elementSwNotifier[8] = {};
    CSimpleNotifier* currentElementSwNotifier = nullptr;
    CSimpleNotifier* selectElementNotifier = nullptr;
    CSimpleNotifier* insertionSwNotifier = nullptr;
    CSimpleNotifier* vocoderTypeNotifier = nullptr;
    CSimpleNotifier* partOutputNotifier = nullptr;
    CSimpleNotifier* currentOutputNotifier = nullptr;
};
