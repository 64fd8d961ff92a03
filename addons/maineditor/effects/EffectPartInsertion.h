#pragma once

#include "ui_EffectPartInsertion.h"
#include "widgets/BgFrame.h"

// The insertion panel of a part, with two faces on stackInsertionVocoder: the insertion face (blocks A and
// B, each with a selector bar, category, type and preset) and the vocoder face (the vocoder's selector and
// type). The connection pop-up between the blocks shows on both. Moving the keyboard focus into a block
// (opening one of its pop-ups, say) clicks that block's selector.
//
// The owning page moves the three selectors onto itself (so that they stay usable above a compare mask);
// the panel still shows and hides them with itself and with the face: A and B on the insertion face, the
// vocoder's on the vocoder face. GUI thread only.
class EffectPartInsertion : public CBgFrame, public Ui::EffectPartInsertion
{
    Q_OBJECT

public:
    explicit EffectPartInsertion(QWidget* parent = nullptr);
    ~EffectPartInsertion() override;

    // Shows or hides the panel with the selectors of its current face, raising them when shown.
    void setVisible(bool visible) override;
    // The vocoder face's background for voice mode (true) or multi mode (false).
    void voiceMode(bool voice);

public slots:
    // The face changed: the selectors of the new face follow the panel's visibility, the others hide.
    void updateInsertionVocoder();
};
