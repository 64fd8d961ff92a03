#pragma once

#include "effects/EffectParamSuperClass.h"

// The parameter panel of a part's insertion blocks A and B: sixteen knobs, or the modelled editor of the
// block's type (flanger, the phasers, compressor 376, the wahs and EQ 501 open their part-insertion entry).
// The part common effect page points it at a part and a block; the embedded editor follows the same part
// and block. GUI thread only.
class EffectParamPartInsertion : public EffectParamSuperClass
{
    Q_OBJECT

public:
    explicit EffectParamPartInsertion(QWidget* parent = nullptr);
    ~EffectParamPartInsertion() override;

    // Binds the panel to the part's block (0 A, 1 B) and brings knobs or editor in line with that block's
    // type. The stored part and block again do nothing; before initialize only the values and the title
    // bar change. A block other than A or B keeps the title bar but is bound as given.
    void setPartBlock(int part, int block);
    int currentPart() const { return part; }
    int currentBlock() const { return block; }

protected:
    void assignAddOn() override;

private:
    int part = -1;
    int block = -1;
};
