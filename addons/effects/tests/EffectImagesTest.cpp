// The images the wah and compressor panels name, as the widgets library's skins provide them: each at the
// size its panel draws (frames stacked vertically), and the knob strips that the panels key on magenta clear
// outside the knob.
#include <QImage>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"

namespace effect_images_test
{

// Sizes from the panels' tables: knob and switch strips by their controls, the "Top" slider's disabled area
// by its canvas area (-2, -15) to (75, 9), the two-way switch by its canvas area (0, 0) to (28, 12).
const effect_test_support::PanelImage kImages[] = {
    {":/img/pwah_knb.png", 22, 22, 31, true},       {":/img/pwah_lsw.png", 42, 37, 4, false},
    {":/img/pwah_sld.png", 13, 10, 1, false},       {":/img/pwah_sld_dis.png", 13, 10, 1, false},
    {":/img/pwah_ssw.png", 28, 12, 2, false},       {":/img/pwah_led.png", 9, 9, 8, false},
    {":/img/pwah_bak_top.png", 77, 24, 1, false},   {":/img/pwah_bak_tch.png", 312, 166, 1, false},
    {":/img/pwah_bak_ato.png", 312, 166, 1, false}, {":/img/pwah_bak_pdl.png", 312, 166, 1, false},
    {":/img/comp_knb.png", 23, 23, 31, true},       {":/img/comp_lsw.png", 23, 23, 5, false},
    {":/img/comp_tsw.png", 60, 18, 2, false},       {":/img/comp_vum.png", 82, 34, 31, false},
    {":/img/comp_bak.png", 312, 166, 1, false},
};

TEST(EffectImages, EachImageHasItsPanelsSizeAndFrames)
{
    effect_test_support::expectImages(kImages);
}

} // namespace effect_images_test
