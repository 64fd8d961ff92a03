#pragma once
// The speed texts of the modulation effects (the phasers and the flanger): one text per speed step, in Hz,
// three decimals below 10 Hz and two from 10 Hz up ("0.100" .. "10.00"). The instrument names the texts of a
// few steps; those are kept exactly, and between two named steps the speed rises geometrically (the
// project's own values), so that every step shows a higher speed than the one before.
//
// Formatters read a speed step from the effect's own (JLib) value: cut toward zero to a whole step, raised
// to the first step when below it and lowered to the last when above.

#include <array>
#include <initializer_list>
#include <vector>

struct PvxSpeedAnchor
{
    int step;
    double hz;
};

class PvxSpeedTexts
{
public:
    // The anchors rise in step and speed; the first is step 0, the last one's step is the last step.
    PvxSpeedTexts(std::initializer_list<PvxSpeedAnchor> anchors);

    int count() const { return static_cast<int>(m_texts.size()); }
    // The step's text; the step held to 0 .. count() - 1.
    const char* text(int step) const;
    // All texts in step order, null-ended.
    const char* const* texts() const { return m_pointers.data(); }

private:
    std::vector<std::array<char, 8>> m_texts;
    std::vector<const char*> m_pointers;
};

// A formatter's value cut toward zero to a whole number and held to 0 .. last; a value that is no number
// gives 0.
int PvxStepOf(float value, int last);
// A formatter's value cut toward zero to a 16-bit integer; values beyond the 16 bits are held to its ends.
int PvxCut16(float value);
