#pragma once

#include "ui_EffectParamVocoder.h"
#include "widgets/BgFrame.h"

// The vocoder's parameter panel: thirteen general parameters of the part's voice insertion table (knob,
// value and title each; parameter 9 has none) and the gains of the ten bands, with a button that sets all
// ten to the middle (64). Every widget edits its own parameter; the part common effect page binds the panel
// to its part, names the titles and hides vocoderParam while the vocoder type is 0. GUI thread only.
class EffectParamVocoder : public CBgFrame, public Ui::EffectParamVocoder
{
    Q_OBJECT

public:
    explicit EffectParamVocoder(QWidget* parent = nullptr);
    ~EffectParamVocoder() override;
};
