#pragma once

#include "effects/EffectParamSuperClass.h"
#include "ui_EffectADInsertion.h"
#include "widgets/BgFrame.h"

// The insertion panel of the A/D input part: for each of the insertion's two blocks (A and B) a selector bar,
// the effect category, type and preset, and the pop-up that connects the two blocks. Moving the keyboard
// focus into a block (opening its type pop-up, say) clicks that block's selector.
//
// The owning page moves the two selectors onto itself (so that they stay usable above a compare mask); the
// panel still shows and hides them with itself and raises them when it is shown. GUI thread only.
class EffectADInsertion : public CBgFrame, public Ui::EffectADInsertion
{
    Q_OBJECT

public:
    explicit EffectADInsertion(QWidget* parent = nullptr);
    ~EffectADInsertion() override;

    // Shows or hides the panel with its two selectors, wherever they live now.
    void setVisible(bool visible) override;
};

// The parameter panel of one block of the A/D input's insertion: sixteen knobs, or the modelled editor of
// the block's type (flanger, the phasers, compressor 376, the wahs and EQ 501 open their audio-input entry).
// It follows the block the page selects; a block change re-binds it (and its editor) without a type change
// of its own: the page shows the panel again, which brings knobs or editor in line with the new block.
// GUI thread only.
class EffectParamADInsertion : public EffectParamSuperClass
{
    Q_OBJECT

public:
    explicit EffectParamADInsertion(QWidget* parent = nullptr);
    ~EffectParamADInsertion() override;

    // Binds the panel to block A (0) or B (1) and names it in the title bar; the same block again does
    // nothing. Before initialize only the block and the title change.
    void setBlock(int block);
    int currentBlock() const { return block; }

protected:
    void assignAddOn() override;

private:
    int block = -1;
};
