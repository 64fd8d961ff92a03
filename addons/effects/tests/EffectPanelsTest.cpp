// The wah and compressor panels on the legacy editor layer, driven through a stand-in wrapper: the "Top" and
// "Bottom" sliders and their floating texts, the cores' controller parameter, the ratio switch's click areas,
// the images the panels ask for, and what meter words do to the pictures.
#include <gtest/gtest.h>

#include "EffectPanelBench.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"
#include "effectframework/JVuBuffer.h"
#include "pvxcomp376/Comp376Editor.h"
#include "pvxcomp376/Comp376Tables.h"
#include "pvxwah/WahTables.h"

namespace effect_panels_test
{

using effect_panel_bench::makeComp376;
using effect_panel_bench::makeWah;
using effect_panel_bench::PanelBench;

// Gives nullptr if the bench holds another panel, such as the compressor's.
JPVX_WahEditor* wahPanel(PanelBench& bench)
{
    return dynamic_cast<JPVX_WahEditor*>(bench.editor);
}

// A missing bitmap answers -1, so a comparison with a resource id fails plainly instead of
// following a null pointer.
long resourceOf(JBitmap* bitmap)
{
    return bitmap ? bitmap->GetResourceID() : -1;
}

// Bottom at 60 and Top at 50 cross over, which must grey out the Top slider and its text but leave
// the Bottom text as it was.
TEST(WahPanel, ATopBelowTheBottomDrawsTheTopSliderAndTextInTheirDisabledLook)
{
    auto bench = makeWah(PvxWahKind::Touch);
    JPVX_WahEditor* panel = wahPanel(*bench);
    bench->setJLib(1, 60.0f); // Bottom
    bench->setJLib(2, 50.0f); // Top
    // The enabled state is read after a render, whose idle and update passes give the panel the
    // chance to react to the new values.
    bench->render();
    ASSERT_NE(panel->GetTopSlider(), nullptr);
    EXPECT_FALSE(panel->GetTopSlider()->GetCanvasEnabled());
    EXPECT_FALSE(panel->GetTopText()->GetCanvasEnabled());
    EXPECT_TRUE(panel->GetBottomText()->GetCanvasEnabled());

    // The disabled look: knob of image 171 over the background of image 210, grey text on (130, 130, 130).
    JDrawKnob::KVP_DrawKnob_DrawInfo knob;
    panel->GetTopSlider()->GetDisableKnobDrawInfo(knob);
    EXPECT_EQ(resourceOf(knob.bitmap), 171);
    JDrawBack::KVP_DrawBack_DrawInfo back;
    panel->GetTopSlider()->GetDisableBackDrawInfo(back);
    EXPECT_EQ(resourceOf(back.bitmap), 210);
    // Image 210 covers the slider's area alone, so it is drawn from its own corner. The normal
    // look further down takes its background from the full panel image and needs the offset (97,
    // 102).
    EXPECT_EQ(back.position.x, 0);
    EXPECT_EQ(back.position.y, 0);
    panel->GetTopText()->GetDisableBackDrawInfo(back);
    EXPECT_EQ(back.color.red, 130);
    EXPECT_EQ(back.color.green, 130);
    EXPECT_EQ(back.color.blue, 130);
    JDrawText::KVP_DrawText_DrawInfo text;
    panel->GetTopText()->GetDisableTextDrawInfo(text);
    EXPECT_EQ(text.color.red, 190);

    // The normal look keeps image 170 over the panel background.
    panel->GetTopSlider()->GetKnobDrawInfo(knob);
    EXPECT_EQ(resourceOf(knob.bitmap), 170);
    panel->GetTopSlider()->GetBackDrawInfo(back);
    EXPECT_EQ(resourceOf(back.bitmap), 500);
    EXPECT_EQ(back.position.x, 97);
    EXPECT_EQ(back.position.y, 102);

    // Equal values count as valid: 60 against 60 enables the slider, so only a Top strictly below
    // the Bottom disables it.
    bench->setJLib(2, 60.0f); // Top meets Bottom: enabled again
    bench->render();
    EXPECT_TRUE(panel->GetTopSlider()->GetCanvasEnabled());
    EXPECT_TRUE(panel->GetTopText()->GetCanvasEnabled());
}

TEST(WahPanel, TheDisabledTopAreaIsDrawnFromItsOwnImage)
{
    auto bench = makeWah(PvxWahKind::Touch);
    // Taken at the default values, before the sliders are crossed, as the picture to compare with.
    const QImage enabled = bench->render();
    bench->setJLib(1, 100.0f);
    bench->setJLib(2, 10.0f);
    const QImage disabled = bench->render();
    // The slider's canvas, (97, 102) to (174, 126), changes; the rest of the panel does not.
    bool insideChanged = false;
    for (int y = 0; y < 166; ++y)
        for (int x = 0; x < 312; ++x)
        {
            // Right and lower bounds are exclusive: x runs from 97 to 173 and y from 102 to 136.
            const bool inside = x >= 97 && x < 174 && y >= 102 && y < 137;
            // A stray pixel outside the box is reported without ending the loop, so a failure
            // lists all changed positions.
            if (enabled.pixel(x, y) != disabled.pixel(x, y))
            {
                if (inside)
                    insideChanged = true;
                else
                    ADD_FAILURE() << "pixel " << x << "," << y << " changed outside the sliders";
            }
        }
    // Without this check the test would also pass if crossing the sliders changed nothing at all.
    EXPECT_TRUE(insideChanged);
}

TEST(WahPanel, FloatingTextsFollowTheirSlidersWithinTheirEnds)
{
    // The expected left edge is 78 + 62 x value with the value held to 0 to 1: 0.5 gives 78 + 31 =
    // 109, while -0.5 stays at 78 and 1.5 at 140.
    const struct
    {
        PvxWahKind kind;
        float value;
        long x;
    } cases[] = {{PvxWahKind::Touch, 0.0f, 78},  {PvxWahKind::Touch, 1.0f, 140},
                 {PvxWahKind::Touch, 0.5f, 109}, {PvxWahKind::Touch, -0.5f, 78},
                 {PvxWahKind::Touch, 1.5f, 140}, {PvxWahKind::Pedal, 1.0f, 140},
                 {PvxWahKind::Auto, 0.0f, 78}};
    for (const auto& c : cases)
    {
        auto bench = makeWah(c.kind);
        JPVX_WahEditor* panel = wahPanel(*bench);
        // Given straight to the panel as a normalized value, so the text has to move without an
        // idle or update pass.
        panel->SetParameter(panel->GetTopIndex(), c.value);
        JRect r;
        panel->GetTopText()->GetSize(r);
        EXPECT_EQ(r.left, c.x) << c.value;
        // The text keeps its width of 27 while it moves, so at the right end it reaches from 140
        // to 167.
        EXPECT_EQ(r.right, c.x + 27);
        EXPECT_EQ(r.top, 104);
        EXPECT_EQ(r.bottom, 114);

        // The Bottom text follows the same rule 34 pixels lower, from 138 to 148 instead of 104 to
        // 114.
        panel->SetParameter(panel->GetBottomIndex(), c.value);
        panel->GetBottomText()->GetSize(r);
        EXPECT_EQ(r.left, c.x) << c.value;
        EXPECT_EQ(r.top, 138);
        EXPECT_EQ(r.bottom, 148);
    }
}

TEST(WahPanel, ClosingForgetsTheRememberedControls)
{
    auto bench = makeWah(PvxWahKind::Auto);
    JPVX_WahEditor* panel = wahPanel(*bench);
    // The bench closes the panel once more when it is destroyed, so DoClose runs twice on this
    // editor and has to cope with controls already gone.
    panel->DoClose();
    EXPECT_EQ(panel->GetTopSlider(), nullptr);
    EXPECT_EQ(panel->GetTopText(), nullptr);
    EXPECT_EQ(panel->GetBottomText(), nullptr);
    panel->SetParameter(2, 0.5f); // a missing remembered control is skipped
}

TEST(WahCore, TheMidiParameterSelectsTheControllerCutToAnInteger)
{
    // The index of the controller parameter differs by kind: 9 for touch, 8 for auto and 7 for
    // pedal. The other column is a neighbouring index that must have no effect.
    const struct
    {
        PvxWahKind kind;
        long midi;
        long other;
    } cases[] = {{PvxWahKind::Touch, 9, 8}, {PvxWahKind::Auto, 8, 9}, {PvxWahKind::Pedal, 7, 6}};
    for (const auto& c : cases)
    {
        JPVX_WahEffect effect(nullptr);
        // The core writes the controller number into this object, so it has to exist before the
        // parameter is set.
        effect.DoCreateMidiEvent();
        PVX_Wah core(&effect, c.midi);
        // The value is cut and not rounded: 4.7 selects controller 4, where rounding would give 5.
        core.SetParameter(c.midi, 4.7f);
        ASSERT_NE(effect.GetMIDIEvent(), nullptr);
        EXPECT_EQ(effect.GetMIDIEvent()->GetControlChangeNumber(), 4);
        core.SetParameter(c.other, 11.0f); // any other parameter is ignored
        EXPECT_EQ(effect.GetMIDIEvent()->GetControlChangeNumber(), 4);
        // The rate a core reports before it has been told one.
        EXPECT_EQ(core.GetCoreSampleRate(), 44100.0);
        core.SetSampleRate(48000.0);
        EXPECT_EQ(core.GetCoreSampleRate(), 48000.0);
        effect.DoDispose();
    }
}

TEST(WahCore, SuspendResetsTheLevelAndProcessingPassesAudioThrough)
{
    JPVX_WahEffect effect(nullptr);
    effect.DoCreateVuBuffer(1);
    effect.DoCreateMidiEvent();
    // Allocated and handed to the effect, which holds it from here on; the test uses the pointer
    // until DoDispose and does not delete it.
    auto* core = new PVX_Wah(&effect, 9);
    effect.DoSetPluginCore(core);
    JVuBuffer* buffer = nullptr;
    // Property 3 hands out the effect's meter buffer, the same way a panel would get at it.
    ASSERT_TRUE(effect.GetEffectProperty(3, &buffer));
    // A level of 0.8 is brought in first, so the 0 read after Suspend is a real change and not the
    // starting value.
    effect.setVuValue(0, 0.8f);
    buffer->Update();
    core->Suspend();
    // Values become readable through GetValue after an Update, so the reset needs one of its own.
    buffer->Update();
    EXPECT_EQ(buffer->GetValue(0), 0.0f);

    float left[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float right[4] = {-0.1f, -0.2f, -0.3f, -0.4f};
    float outLeft[4] = {};
    float outRight[4] = {};
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    // The outputs start at zero and differ from the inputs, so equality afterwards shows that the
    // samples were copied, left to left and right to right.
    core->DoProcess(in, out, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(outLeft[i], left[i]);
        EXPECT_EQ(outRight[i], right[i]);
    }
    effect.DoDispose();
}

TEST(Comp376Core, MidiSelectsTheControllerAndSuspendClearsBothChannels)
{
    JPVX_Comp376Effect effect(nullptr);
    effect.DoCreateVuBuffer(2);
    effect.DoCreateMidiEvent();
    auto* core = new PVX_Comp376(&effect);
    effect.DoSetPluginCore(core);
    // Parameter 6 chooses the controller here and is cut as in the wah core, 11.9 giving 11;
    // parameter 5 next to it must leave that number alone.
    core->SetParameter(6, 11.9f);
    EXPECT_EQ(effect.GetMIDIEvent()->GetControlChangeNumber(), 11);
    core->SetParameter(5, 1.0f);
    EXPECT_EQ(effect.GetMIDIEvent()->GetControlChangeNumber(), 11);

    JVuBuffer* buffer = nullptr;
    ASSERT_TRUE(effect.GetEffectProperty(3, &buffer));
    effect.setVuValue(0, 0.5f);
    // The channels get different levels, and the check after the first Update shows that channel 1
    // really carried one before Suspend clears it.
    effect.setVuValue(1, 0.7f);
    buffer->Update();
    EXPECT_EQ(buffer->GetValue(1), 0.7f);
    core->Suspend();
    buffer->Update();
    EXPECT_EQ(buffer->GetValue(0), 0.0f);
    EXPECT_EQ(buffer->GetValue(1), 0.0f);
    effect.DoDispose();
}

TEST(Comp376Panel, EachRatioClickAreaSelectsItsRatio)
{
    // Click areas relative to the switch's top left (93, 80); a point inside each.
    const struct
    {
        // The points run from lower left over the top to lower right, (90, 99) to (120, 99). They
        // lie outside the 23 by 23 switch image itself, so the click areas have to reach beyond
        // it.
        JPoint at;
        long item;
    } cases[] = {{{93 - 3, 80 + 19}, 0},
                 {{93 - 3, 80 + 4}, 1},
                 {{93 + 12, 80 - 4}, 2},
                 {{93 + 26, 80 + 4}, 3},
                 {{93 + 27, 80 + 19}, 4}};
    for (const auto& c : cases)
    {
        // A new bench for each point, so a selection left by the previous click cannot satisfy the
        // check.
        auto bench = makeComp376();
        bench->render();
        bench->click(c.at);
        // Gives the panel an idle pass after the click before the stored value is read.
        bench->render();
        // Parameter 2 is the ratio, and its value in the effect's unit is the item number from 0
        // to 4.
        EXPECT_EQ(bench->storage->GetJLibValue(2), static_cast<float>(c.item))
            << "click at " << c.at.x << "," << c.at.y;
    }
}

TEST(Comp376Panel, TheValueTextsShowTheLevelAndTimeTables)
{
    auto bench = makeComp376();
    bench->render();
    char text[256];
    // The limit of 255 leaves one byte of the buffer free. No value has been edited, so the texts
    // are those of the values the panel starts with: level row 106 and, below, attack row 83.
    bench->storage->NormalizedToDisplay(0, bench->storage->GetNormalizedValue(0), text, 255);
    EXPECT_STREQ(text, PvxComp376LevelTable()[106]);
    bench->storage->NormalizedToDisplay(3, bench->storage->GetNormalizedValue(3), text, 255);
    EXPECT_STREQ(text, PvxComp376AttackTable()[83]);
}

} // namespace effect_panels_test
