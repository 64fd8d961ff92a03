// The flanger editor: its speed and value texts, program 0, the MIX control hidden under its plate on the
// chorus block (entry 2) and shown on the insertion blocks, the TYPE lever's click areas and the rendered
// panels. Expected texts are the instrument's, typed by hand.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "ModulationTestSupport.h"
#include "R7QTestSupport.h"
#include "effectaddon/PvxChorusBlockEntries.h"
#include "effectframework/JDial.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"
#include "pvxflanger/PvxFlangerEditor.h"

namespace flanger_test
{

using namespace modulation_test_support;

// The block is the one thing that varies between the widgets of these tests; kChorus opens the
// panel with MIX hidden.
std::unique_ptr<PvxFlangerEditor> makeWidget(PvxEditor::EAssignBlock block)
{
    return std::make_unique<PvxFlangerEditor>(nullptr, nullptr, Qt::WindowFlags(), block);
}

// The cast gives null when the widget holds a panel of another class, so a caller may dereference
// the result only for a flanger widget.
JPVX_FlangerEditor* panelOf(PvxEditor& widget)
{
    return dynamic_cast<JPVX_FlangerEditor*>(widget.guiEditor());
}

// Points on the MIX knob and on its value text, in panel pixels. The plate covers x 216 to 247 and
// y 80 to 126, so both lie inside it and show which pane answers there in either state.
const JPoint kMixKnob{231, 101};
const JPoint kMixText{231, 122};

TEST(FlangerTexts, SpeedAndValueTextsAreTheInstrumentsOwn)
{
    // Speeds are step numbers passed as floats. The fraction is dropped before the lookup, so
    // 117.9 still reads step 117, and NaN ends on step 0 instead of indexing the table with an
    // undefined integer.
    const struct
    {
        void (*formatter)(float, char*);
        float value;
        const char* text;
    } cases[] = {
        {PvxFlanger::Speed2Str, 117.0f, "0.778Hz"},
        {PvxFlanger::Speed2Str, 117.9f, "0.778Hz"}, // cut, not rounded
        {PvxFlanger::Speed2Str, 0.0f, "0.040Hz"},
        {PvxFlanger::Speed2Str, 1.0f, "0.042Hz"},
        {PvxFlanger::Speed2Str, 2.0f, "0.045Hz"},
        {PvxFlanger::Speed2Str, 23.0f, "0.100Hz"},
        {PvxFlanger::Speed2Str, 50.0f, "0.181Hz"},
        {PvxFlanger::Speed2Str, 99.0f, "0.526Hz"},
        {PvxFlanger::Speed2Str, 150.0f, "1.577Hz"},
        {PvxFlanger::Speed2Str, 200.0f, "4.668Hz"},
        {PvxFlanger::Speed2Str, 234.0f, "9.757Hz"},
        {PvxFlanger::Speed2Str, 235.0f, "10.00Hz"},
        // Beyond the table's ends: held to its first and last step.
        {PvxFlanger::Speed2Str, -1.0f, "0.040Hz"},
        {PvxFlanger::Speed2Str, 236.0f, "10.00Hz"},
        {PvxFlanger::Speed2Str, 250.0f, "10.00Hz"},
        {PvxFlanger::Speed2Str, 1.0e30f, "10.00Hz"},
        {PvxFlanger::Speed2Str, -1.0e30f, "0.040Hz"},
        {PvxFlanger::Speed2Str, std::numeric_limits<float>::quiet_NaN(), "0.040Hz"},
        {PvxFlanger::Value2Str, 5.0f, "  5"},
        {PvxFlanger::Value2Str, 127.0f, "127"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.formatter, c.value), c.text) << c.value;
}

TEST(FlangerTexts, TheSpeedTableRisesThroughItsTwoHundredAndThirtySixSteps)
{
    const char* const* table = PvxFlanger::Table22();
    // An ASSERT, because the lookups below go up to index 235 and would run past the end of a
    // shorter table.
    ASSERT_EQ(count(table), 236);
    EXPECT_STREQ(table[0], "0.040");
    EXPECT_STREQ(table[117], "0.778");
    EXPECT_STREQ(table[235], "10.00");
    // Starting at zero makes the first step prove itself positive, and the strict comparison in
    // the loop refuses a repeated step as well as a falling one.
    double before = 0.0;
    for (int i = 0; i < 236; ++i)
    {
        // Five characters hold across the change of magnitude: "9.757" is followed by "10.00", so
        // the text with its unit keeps one length.
        EXPECT_EQ(std::string(table[i]).size(), 5u) << i;
        const double hz = std::strtod(table[i], nullptr);
        EXPECT_GT(hz, before) << "step " << i << " " << table[i];
        before = hz;
    }
}

TEST(FlangerWidget, ProgramZeroIsInitOneOnSevenParameters)
{
    auto widget = makeWidget(PvxEditor::kVoiceInsertion);
    JR7QParameterStorage* storage = widget->parameterStorage();
    // Seven parameters make index 6 the last valid one and index 7 the first beyond the end, which
    // the slot lookups below rely on.
    ASSERT_EQ(storage->GetNumParameters(), 7);
    char text[256];
    // The limit is one less than the buffer, which leaves room for the terminator whether or not
    // the limit counts it.
    storage->GetProgramName(text, 255);
    EXPECT_STREQ(text, "Init1");
    // Program 0 has the speed at step 117, whose table entry is "0.778".
    storage->GetParameterDisplay(0, text, 255);
    EXPECT_STREQ(text, "0.778Hz");
    storage->GetParameterDisplay(6, text, 255);
    EXPECT_STREQ(text, " 63");
    storage->GetParameterName(6, text, 255);
    EXPECT_STREQ(text, "MIX");
    EXPECT_EQ(storage->GetItemizedValue(4), 0); // TYPE "1"
    EXPECT_EQ(storage->R7QIndexToKVPIndex(6), 6);
    // No slot belongs to index 7, and -2 is the answer that says so.
    EXPECT_EQ(storage->R7QIndexToKVPIndex(7), -2);
}

TEST(FlangerMix, OnTheChorusBlockMixIsHiddenUnderItsPlate)
{
    const struct
    {
        int entry; // the add-on's entry that builds the widget
        bool mix;
    } cases[] = {{1, true}, {2, false}, {3, true}};
    for (const auto& c : cases)
    {
        // The window pointer owns the widget; the cast below only borrows it, and a null result
        // means that the entry built some other class.
        std::unique_ptr<QWidget> window(PvxCreateChorusBlockEntry<PvxFlangerEditor>(c.entry, nullptr));
        auto* widget = dynamic_cast<PvxFlangerEditor*>(window.get());
        ASSERT_NE(widget, nullptr) << "entry " << c.entry;
        JPVX_FlangerEditor* panel = panelOf(*widget);
        ASSERT_NE(panel->GetMixDial(), nullptr);
        // Knob, value text and background have to change together, so each is checked on its own;
        // a panel that hid only the knob would fail on the others.
        EXPECT_EQ(panel->GetMixDial()->IsShow(), c.mix) << "entry " << c.entry;
        EXPECT_EQ(panel->GetMixText()->IsShow(), c.mix);
        EXPECT_EQ(panel->GetMixBackground()->GetCanvasEnabled(), c.mix);
        // A hidden knob or text takes no press (nor do the plate and background beneath).
        EXPECT_EQ(tagAt(*widget, kMixKnob), c.mix ? 6 : -3) << "entry " << c.entry;
        EXPECT_EQ(tagAt(*widget, kMixText), c.mix ? 6 : -3);
        EXPECT_EQ(tagAt(*widget, JPoint{181, 101}), 5); // SPREAD stays
        // The last expectation is inverted: the plate must be found on entry 2, where MIX is off,
        // and must not be found on entries 1 and 3.
        const QImage image = picture(*widget);
        EXPECT_EQ(holdsImage(image, QStringLiteral(":/img/flng_bak_mix.png"), JPoint{216, 80}), !c.mix)
            << "entry " << c.entry;
    }
}

TEST(FlangerMix, SetMixEnabledOutsideAnOpenPanelDoesNothing)
{
    // Never opened: no MIX panes to change.
    JPVX_FlangerEditor unopened(nullptr);
    // No pane has been created yet, so the call has to cope with null pointers.
    unopened.SetMixEnabled(false);
    EXPECT_EQ(unopened.GetMixDial(), nullptr);

    // Closed: the panes it had keep their look.
    auto widget = makeWidget(PvxEditor::kChorus);
    JPVX_FlangerEditor* panel = panelOf(*widget);
    // Both pointers are taken while the panel is open, since the checks come after Close and need
    // the panes themselves.
    JAnimDial* dial = panel->GetMixDial();
    JBitmapPicture* plate = panel->GetMixBackground();
    panel->Close();
    // MIX was hidden when the panel opened on the chorus block, so only a request to show it can
    // reveal a call that still reaches the panes; passing false would succeed either way.
    panel->SetMixEnabled(true);
    EXPECT_FALSE(dial->IsShow());
    EXPECT_FALSE(plate->GetCanvasEnabled());
}

TEST(FlangerPanel, EachTypeClickAreaSelectsItsItem)
{
    // A point inside each click area, relative to the lever at (62, 99).
    const struct
    {
        JPoint at;
        long item;
    } cases[] = {
        {{62 + 19, 99 - 6}, 1}, // "2" (15, -9, 23, -2)
        {{62 + 15, 99 - 9}, 1}, // its top-left corner
        {{62 + 22, 99 - 3}, 1}, // its last pixel
        {{62 + 2, 99 + 3}, 0},  // "1" (-2, 0, 6, 7)
        {{62 + 36, 99 + 3}, 2}, // "3" (32, 0, 40, 7)
    };
    for (const auto& c : cases)
    {
        auto widget = makeWidget(PvxEditor::kVoiceInsertion);
        // The lever must start on another item or the click would prove nothing. With three items,
        // 0.5 falls in the middle one and 0.9 in the last, so a row that wants item 2 starts on 1
        // and the others start on 2.
        widget->effect()->DoSetParameter(PvxFlanger::kTypeIndex, c.item == 2 ? 0.5f : 0.9f);
        r7q_test_support::Tick(*widget);
        ASSERT_NE(widget->parameterStorage()->GetItemizedValue(PvxFlanger::kTypeIndex), c.item);
        click(*widget, c.at);
        EXPECT_EQ(widget->parameterStorage()->GetItemizedValue(PvxFlanger::kTypeIndex), c.item)
            << "click at " << c.at.x << "," << c.at.y;
    }
}

TEST(FlangerRenders, TheInsertionAndTheChorusPanelsAtProgramZero)
{
    const struct
    {
        PvxEditor::EAssignBlock block;
        const char* state;
    } cases[] = {{PvxEditor::kVoiceInsertion, "program0"}, {PvxEditor::kChorus, "chorus_program0"}};
    QImage pictures[2];
    for (int i = 0; i < 2; ++i)
    {
        auto widget = makeWidget(cases[i].block);
        pictures[i] = picture(*widget);
        keep(pictures[i], "PvxFlangerEditor", cases[i].state);
        EXPECT_EQ(pictures[i].size(), QSize(312, 166));
    }
    // The two differ only where the plate lies.
    for (int y = 0; y < 166; ++y)
        for (int x = 0; x < 312; ++x)
            if (pictures[0].pixel(x, y) != pictures[1].pixel(x, y) && !QRect(216, 80, 32, 47).contains(x, y))
            {
                // One report is enough; without the return, two wholly different pictures would
                // log 312 x 166 - 32 x 47 = 50288 failures.
                ADD_FAILURE() << "pixel " << x << "," << y << " differs outside the MIX plate";
                return;
            }
}

} // namespace flanger_test
