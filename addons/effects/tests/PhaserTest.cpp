// The stereo and mono phaser editors: their speed and value texts, program 0, the STAGE and MODE settings
// that decide whether COLOR is in use (also with values beyond the items from the instrument), the closed
// panel, the click areas of STAGE and MODE, SPREAD on the stereo panel only, the pass-through cores and the
// rendered panels. Expected texts and tables are the instrument's, typed by hand.
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "ModulationTestSupport.h"
#include "R7QTestSupport.h"
#include "effectframework/JDial.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "pvxflanger/FlangerEditor.h"
#include "pvxphaser/PvxPhaserEditors.h"

namespace phaser_test
{

using namespace modulation_test_support;
using PvxPhaser::Kind;

// Both phasers come back as the common base class, so the tests can treat them alike; what differs
// between them is asked by kind. The insertion block is the default because most checks here do
// not depend on the block.
std::unique_ptr<PvxEditor> makeWidget(Kind kind, PvxEditor::EAssignBlock block = PvxEditor::kVoiceInsertion)
{
    if (kind == Kind::Stereo)
        return std::make_unique<PvxPhaserStereoEditor>(nullptr, nullptr, Qt::WindowFlags(), block);
    return std::make_unique<PvxPhaserMonoEditor>(nullptr, nullptr, Qt::WindowFlags(), block);
}

// Gives null when the widget holds another kind of panel, so the callers use it only on phaser
// widgets.
JPVX_PhaserEditor* panelOf(PvxEditor& widget)
{
    return dynamic_cast<JPVX_PhaserEditor*>(widget.guiEditor());
}

// An item of STAGE or MODE set into the effect as a value of the instrument would be, then one tick, which
// hands it to the panel.
void setItem(PvxEditor& widget, long index, long item, int items)
{
    // Aims at the middle of the item's share of the range 0 to 1, so rounding cannot tip it into a
    // neighbour. Item 3 of 4 gives 3.5 / 4 = 0.875, which falls between 0.75 and 1.
    widget.effect()->DoSetParameter(index, (static_cast<float>(item) + 0.5f) / static_cast<float>(items));
    r7q_test_support::Tick(widget);
}

// The look of COLOR's three panes: 1 all in use, 0 all greyed, -1 mixed.
int colorLook(PvxEditor& widget)
{
    JPVX_PhaserEditor* panel = panelOf(widget);
    const bool dial = panel->GetColorDial()->GetCanvasEnabled();
    const bool text = panel->GetColorText()->GetCanvasEnabled();
    const bool plate = panel->GetColorBackground()->GetCanvasEnabled();
    if (dial && text && plate)
        return 1;
    if (!dial && !text && !plate)
        return 0;
    // No test expects -1, so a panel that changes only one or two of the three panes fails
    // whichever look is wanted.
    return -1;
}

const char* kindName(Kind kind)
{
    return kind == Kind::Stereo ? "stereo" : "mono";
}

TEST(PhaserTexts, SpeedAndValueTextsAreTheInstrumentsOwn)
{
    // The row with 65636 is 65536 + 100: an index cut to sixteen bits would land on step 100 and
    // print "0.641Hz" instead of the last step. The value texts drop the fraction towards zero and
    // are padded to three characters, so 63.9 gives " 63" and -1.5 gives " -1".
    const struct
    {
        void (*formatter)(float, char*);
        float value;
        const char* text;
    } cases[] = {
        {PvxPhaser::Speed2Str, 126.0f, "1.030Hz"},
        {PvxPhaser::Speed2Str, 126.9f, "1.030Hz"}, // cut, not rounded
        {PvxPhaser::Speed2Str, 0.0f, "0.100Hz"},
        {PvxPhaser::Speed2Str, 1.0f, "0.103Hz"},
        {PvxPhaser::Speed2Str, 2.0f, "0.105Hz"},
        {PvxPhaser::Speed2Str, 50.0f, "0.260Hz"},
        {PvxPhaser::Speed2Str, 100.0f, "0.641Hz"},
        {PvxPhaser::Speed2Str, 125.0f, "1.000Hz"},
        {PvxPhaser::Speed2Str, 150.0f, "1.577Hz"},
        {PvxPhaser::Speed2Str, 200.0f, "3.911Hz"},
        {PvxPhaser::Speed2Str, 251.0f, "9.841Hz"},
        {PvxPhaser::Speed2Str, 252.0f, "10.00Hz"},
        // Beyond the table's ends: held to its first and last step.
        {PvxPhaser::Speed2Str, -3.0f, "0.100Hz"},
        {PvxPhaser::Speed2Str, -0.5f, "0.100Hz"},
        {PvxPhaser::Speed2Str, 253.0f, "10.00Hz"},
        {PvxPhaser::Speed2Str, 400.0f, "10.00Hz"},
        {PvxPhaser::Speed2Str, 65636.0f, "10.00Hz"},
        {PvxPhaser::Speed2Str, 1.0e30f, "10.00Hz"},
        {PvxPhaser::Speed2Str, -1.0e30f, "0.100Hz"},
        {PvxPhaser::Speed2Str, std::numeric_limits<float>::quiet_NaN(), "0.100Hz"},
        {PvxPhaser::Value2Str, 5.0f, "  5"},
        {PvxPhaser::Value2Str, 63.0f, " 63"},
        {PvxPhaser::Value2Str, 63.9f, " 63"},
        {PvxPhaser::Value2Str, 127.0f, "127"},
        {PvxPhaser::Value2Str, -1.5f, " -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.formatter, c.value), c.text) << c.value;
}

TEST(PhaserTexts, TheSpeedTableRisesThroughItsTwoHundredAndFiftyThreeSteps)
{
    const char* const* table = PvxPhaser::Table23();
    // Stops here on a wrong length, because the reads below go up to index 252.
    ASSERT_EQ(count(table), 253);
    EXPECT_STREQ(table[0], "0.100");
    EXPECT_STREQ(table[126], "1.030");
    EXPECT_STREQ(table[252], "10.00");
    // Zero lies below every valid speed, so the first step is checked by the same comparison as
    // the rest.
    double before = 0.0;
    for (int i = 0; i < 253; ++i)
    {
        // The point moves when the speed reaches ten, from "9.841" to "10.00", but the length
        // stays at five.
        EXPECT_EQ(std::string(table[i]).size(), 5u) << i;
        const double hz = std::strtod(table[i], nullptr);
        EXPECT_GT(hz, before) << "step " << i << " " << table[i];
        before = hz;
    }
}

TEST(PhaserWidgets, ProgramZeroIsInitOneOnTheParametersOfEachPhaser)
{
    for (Kind kind : {Kind::Stereo, Kind::Mono})
    {
        auto widget = makeWidget(kind);
        JR7QParameterStorage* storage = widget->parameterStorage();
        // The stereo phaser has one parameter more, SPREAD at index 7. The first seven indexes
        // mean the same on both, which lets the checks below share their numbers.
        ASSERT_EQ(storage->GetNumParameters(), kind == Kind::Stereo ? 8 : 7) << kindName(kind);
        char text[256];
        storage->GetProgramName(text, 255);
        EXPECT_STREQ(text, "Init1");
        storage->GetParameterDisplay(0, text, 255);
        // Step 126 of the speed table, the same text that the formatter gives for 126.0.
        EXPECT_STREQ(text, "1.030Hz") << kindName(kind);
        storage->GetParameterDisplay(6, text, 255);
        EXPECT_STREQ(text, " 63");
        storage->GetParameterName(6, text, 255);
        EXPECT_STREQ(text, "COLOR");
        EXPECT_EQ(storage->GetItemizedValue(4), 0); // STAGE "4"
        EXPECT_EQ(storage->GetItemizedValue(5), 0); // MODE "1"
        // Parameter i listens to slot i; the mono phaser has no slot 7.
        EXPECT_EQ(storage->R7QIndexToKVPIndex(6), 6);
        EXPECT_EQ(storage->R7QIndexToKVPIndex(7), kind == Kind::Stereo ? 7 : -2) << kindName(kind);
        // The reverse lookup, from slot to parameter, has to agree with the forward one.
        EXPECT_EQ(storage->KVPIndexToR7QIndex(4), 4);
    }
}

// COLOR depends on both settings together. In these steps the stereo phaser greys it at "4" and at
// "10" with mode "2". The mono phaser greys it at "4", at "6" and "16" with mode "3", and at "12"
// with mode "1"; "16" with mode "2" keeps it in use.
TEST(PhaserColor, StageAndModeDecideWhetherColorIsInUse)
{
    // In order, each step flipping the look of the step before.
    const struct
    {
        Kind kind;
        long stage; // item index
        long mode;
        int look;
    } steps[] = {
        {Kind::Stereo, 3, 0, 1},                        // "10", "1"
        {Kind::Stereo, 3, 1, 0},                        // "10", "2"
        {Kind::Stereo, 1, 1, 1},                        // "6", "2"
        {Kind::Stereo, 0, 1, 0},                        // "4" greys whatever the mode
        {Kind::Stereo, 2, 1, 1},                        // "8", "2"
        {Kind::Stereo, 0, 0, 0}, {Kind::Mono, 2, 2, 1}, // "8", "3"
        {Kind::Mono, 5, 2, 0},                          // "16", "3"
        {Kind::Mono, 5, 1, 1},                          // "16", "2"
        {Kind::Mono, 0, 1, 0},                          // "4"
        {Kind::Mono, 3, 0, 1},                          // "10", "1"
        {Kind::Mono, 4, 0, 0},                          // "12", "1"
        {Kind::Mono, 3, 2, 1},                          // "10", "3"
        {Kind::Mono, 1, 2, 0},                          // "6", "3"
    };
    // The widget is kept from step to step within a kind, so each step has to undo the look left
    // by the one before; a panel that only ever turned COLOR on or only off would fail.
    std::unique_ptr<PvxEditor> widget;
    // The starting value has no effect, since the empty pointer already forces the first build.
    Kind current = Kind::Mono;
    for (const auto& s : steps)
    {
        if (!widget || current != s.kind)
        {
            widget = makeWidget(s.kind);
            current = s.kind;
            // Opened at program 0 (STAGE "4"): greyed.
            EXPECT_EQ(colorLook(*widget), 0) << kindName(s.kind);
        }
        // The counts differ by kind, so the same item needs a different value: item 1 is 1.5 / 4 =
        // 0.375 for the four stereo stages but 1.5 / 6 = 0.25 for the six mono ones.
        const int stages = PvxPhaser::StageCount(s.kind);
        const int modes = PvxPhaser::ModeCount(s.kind);
        // Stage and mode each reach the panel on their own tick.
        setItem(*widget, PvxPhaser::kStageIndex, s.stage, stages);
        // Between the two calls the panel briefly sees the new stage with the old mode, a pair
        // that may have the opposite look; only the look after both is checked.
        setItem(*widget, PvxPhaser::kModeIndex, s.mode, modes);
        EXPECT_EQ(colorLook(*widget), s.look)
            << kindName(s.kind) << " STAGE " << PvxPhaser::StageSw(s.kind)[s.stage] << " MODE "
            << PvxPhaser::ModeSw(s.kind)[s.mode];
    }
}

TEST(PhaserColor, AGreyedColorShowsThePlateAndAColorInUseThePanel)
{
    // The plate and the panel background each phaser must show in the same place, depending on the
    // look.
    const struct
    {
        Kind kind;
        const char* plate;
        const char* background;
    } cases[] = {{Kind::Stereo, ":/img/phas_bak_col_st.png", ":/img/phas_bak_st.png"},
                 {Kind::Mono, ":/img/phas_bak_col_mo.png", ":/img/phas_bak_mo.png"}};
    // The plate's rows above the knob, (214, 80) to (248, 89), show it whatever the knob's frame.
    const QRect plateTop(0, 0, 34, 9);
    for (const auto& c : cases)
    {
        // A new widget stands at STAGE "4", so COLOR is greyed without any setting.
        auto widget = makeWidget(c.kind);
        const QImage greyed = picture(*widget);
        EXPECT_TRUE(holdsImage(greyed, QString::fromLatin1(c.plate), JPoint{214, 80}, plateTop))
            << kindName(c.kind);
        // Item 3 is "10" on both phasers, and with mode "1" it brings COLOR into use on either.
        setItem(*widget, PvxPhaser::kStageIndex, 3, PvxPhaser::StageCount(c.kind)); // "10" with "1"
        // The picture is taken again because the first one holds the greyed look. The background
        // is compared at the panel's origin with the part starting at (214, 80), which covers the
        // same 34 by 9 pixels as the plate check above.
        const QImage inUse = picture(*widget);
        EXPECT_TRUE(holdsImage(inUse, QString::fromLatin1(c.background), JPoint{0, 0}, QRect(214, 80, 34, 9)))
            << kindName(c.kind);
    }
}

TEST(PhaserColor, OtherParametersLeaveTheColorLookAsItWas)
{
    for (Kind kind : {Kind::Stereo, Kind::Mono})
    {
        auto widget = makeWidget(kind);
        JPVX_PhaserEditor* panel = panelOf(*widget);
        ASSERT_EQ(colorLook(*widget), 0);
        // Every index except 4 and 5, which are STAGE and MODE.
        const long others[] = {0, 1, 2, 3, 6, 7};
        for (long index : others)
        {
            // The mono phaser has seven parameters, so index 7 is left out for it.
            if (index >= widget->parameterStorage()->GetNumParameters())
                continue;
            // Goes straight to the panel without the effect or a tick, so nothing but this one
            // parameter can change the look.
            panel->SetParameter(index, 0.9f);
            EXPECT_EQ(colorLook(*widget), 0) << kindName(kind) << " parameter " << index;
        }
        // Turned on by hand, against what STAGE "4" asks: a COLOR change keeps it so.
        panel->GetColorDial()->SetCanvasEnabled(true);
        panel->GetColorText()->SetCanvasEnabled(true);
        panel->GetColorBackground()->SetCanvasEnabled(true);
        // Two ordinary parameters change before a single tick, so both reach the panel in the same
        // round.
        widget->effect()->DoSetParameter(PvxPhaser::kColorIndex, 0.25f);
        widget->effect()->DoSetParameter(PvxPhaser::kSpeedIndex, 0.75f);
        r7q_test_support::Tick(*widget);
        // STAGE is still at "4", so a panel that worked out the look again on any change would
        // have greyed COLOR here.
        EXPECT_EQ(colorLook(*widget), 1) << kindName(kind);
    }
}

TEST(PhaserColor, ValuesFromTheInstrumentBeyondTheItemsAreHeldToTheLastItem)
{
    // The test memory API gives every parameter the device range 0 .. 127, so STAGE and MODE reach the
    // panel as items up to 127.
    const struct
    {
        // The stage and mode are item numbers as the device sends them. Numbers past the last item
        // count as that item when the look is decided: 127 is "10" on stereo but "16" on mono, and
        // mode 127 is "2" on stereo but "3" on mono.
        Kind kind;
        int stage; // device values
        int mode;
        int look;
    } cases[] = {
        {Kind::Stereo, 127, 0, 1},   // held to "10", "1"
        {Kind::Stereo, 127, 127, 0}, // "10", "2"
        {Kind::Stereo, 1, 127, 1},   // "6", "2"
        {Kind::Mono, 2, 127, 1},     // "8", "3"
        {Kind::Mono, 127, 127, 0},   // "16", "3"
        {Kind::Mono, 3, 127, 1},     // "10", "3"
        {Kind::Mono, 127, 1, 1},     // "16", "2"
    };
    for (const auto& c : cases)
    {
        // Declared before the widget, so it is destroyed after it and outlives the binding made
        // below.
        r7q_test_support::BlockMemAPIHolder api;
        api->addBlock(QStringLiteral("FCkVoiceInsertionBlockParam16"), 100, 3);
        std::unique_ptr<PvxEditor> widget;
        // The extended form of each editor is built here because the memory interface is handed
        // over through IEditorExtensions.
        if (c.kind == Kind::Stereo)
            widget = std::make_unique<PvxInsertionEditorIEditorExtensions<PvxPhaserStereoEditor>>(
                nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
        else
            widget = std::make_unique<PvxInsertionEditorIEditorExtensions<PvxPhaserMonoEditor>>(
                nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
        // Has to come before the values are set, since the widget hears the instrument only once
        // it is bound.
        dynamic_cast<IEditorExtensions*>(widget.get())->EX_postInitialize(api.api);
        // The addresses count from 1 and the indexes from 0, so kParameter5 is STAGE at index 4
        // and kParameter6 is MODE at index 5.
        api->setFromInstrument(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter5"), c.stage);
        api->setFromInstrument(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter6"), c.mode);
        r7q_test_support::Tick(*widget);
        // The storage keeps the number as received, 127 included; the limit to the last item
        // applies only where the panel decides the look.
        EXPECT_EQ(widget->parameterStorage()->GetItemizedValue(PvxPhaser::kStageIndex), c.stage);
        EXPECT_EQ(colorLook(*widget), c.look) << kindName(c.kind) << " " << c.stage << ", " << c.mode;
    }
}

TEST(PhaserPanel, AfterCloseStageAndModeTouchNoColorPane)
{
    auto widget = makeWidget(Kind::Stereo);
    JPVX_PhaserEditor* panel = panelOf(*widget);
    // Kept from before Close, because the getter returns null afterwards and the pane's state
    // could not be read through it.
    JAnimDial* dial = panel->GetColorDial();
    ASSERT_NE(dial, nullptr);
    ASSERT_EQ(colorLook(*widget), 0);
    panel->Close();
    // The panel forgets its COLOR panes on Close, so later parameter changes find nothing to
    // touch.
    EXPECT_EQ(panel->GetColorDial(), nullptr);
    EXPECT_EQ(panel->GetColorText(), nullptr);
    EXPECT_EQ(panel->GetColorBackground(), nullptr);
    // STAGE "10" with MODE "1" would turn COLOR on.
    widget->parameterStorage()->SetItemizedValue(PvxPhaser::kStageIndex, 3);
    // Reads the value back from the storage, so the panel receives exactly what it would for item
    // 3; indexes 4 and 5 are STAGE and MODE.
    panel->SetParameter(PvxPhaser::kStageIndex, widget->parameterStorage()->GetNormalizedValue(4));
    panel->SetParameter(PvxPhaser::kModeIndex, widget->parameterStorage()->GetNormalizedValue(5));
    // The pane still exists at this point, as Close alone does not destroy it, and it must have
    // stayed greyed.
    EXPECT_FALSE(dial->GetCanvasEnabled());
    // Closed for good, the panes are gone; a late STAGE value must not reach them.
    panel->DoClose();
    panel->SetParameter(PvxPhaser::kStageIndex, 0.1f);
    panel->SetParameter(PvxPhaser::kModeIndex, 0.9f);
}

TEST(PhaserPanel, OnlyTheStereoPanelHasSpreadAtTagSeven)
{
    // SPREAD's knob and value text, then COLOR's.
    const JPoint spreadKnob{181, 101};
    const JPoint spreadText{181, 122};
    auto stereo = makeWidget(Kind::Stereo);
    auto mono = makeWidget(Kind::Mono);
    // A pane's tag is its parameter's index, and a knob and its value text share one, so both
    // points give 7.
    EXPECT_EQ(tagAt(*stereo, spreadKnob), 7);
    EXPECT_EQ(tagAt(*stereo, spreadText), 7);
    EXPECT_EQ(tagAt(*mono, spreadKnob), -3); // no control: the background takes no press
    EXPECT_EQ(tagAt(*mono, spreadText), -3);
    for (PvxEditor* widget : {stereo.get(), mono.get()})
    {
        // The controls common to both phasers answer with the same tags: COLOR with 6 on its knob
        // and text, and the speed with 0.
        EXPECT_EQ(tagAt(*widget, JPoint{231, 101}), 6);
        EXPECT_EQ(tagAt(*widget, JPoint{231, 122}), 6);
        EXPECT_EQ(tagAt(*widget, JPoint{81, 45}), 0);
    }
    // Where the stereo panel draws SPREAD's knob, the mono panel shows its background.
    EXPECT_TRUE(holdsImage(picture(*mono), QStringLiteral(":/img/phas_bak_mo.png"), JPoint{0, 0},
                           QRect(169, 89, 24, 24)));
    // The 24 by 24 area starts twelve pixels left of and above the knob's point at (181, 101), so
    // it frames the knob. At least one pixel has to differ from the background, which shows that
    // the comparison on the mono panel looks at the right place.
    EXPECT_FALSE(holdsImage(picture(*stereo), QStringLiteral(":/img/phas_bak_st.png"), JPoint{0, 0},
                            QRect(169, 89, 24, 24)));
}

TEST(PhaserPanel, ClickAreasSelectTheirStageAndMode)
{
    // A point inside each click area, relative to the lever at (62, 99) and the stereo switch at (119, 99)
    // or the mono switch at (115, 99).
    const struct
    {
        Kind kind;
        long index;
        // In the rectangles beside the rows, left and top are included and right and bottom are
        // not. The first row is 6 right of and 39 below the lever, inside 2 to 11 and 36 to 43,
        // which makes the panel point (68, 138).
        JPoint at;
        long item;
    } cases[] = {
        {Kind::Stereo, 4, {62 + 6, 99 + 39}, 0},  // "4" (2, 36, 11, 43)
        {Kind::Stereo, 4, {62 - 2, 99 + 31}, 1},  // "6" (-6, 28, 2, 35)
        {Kind::Stereo, 4, {62 - 4, 99 + 18}, 2},  // "8" (-8, 15, 0, 22)
        {Kind::Stereo, 4, {62 - 4, 99 + 6}, 3},   // "10" (-8, 3, 1, 10)
        {Kind::Mono, 4, {62 + 6, 99 - 3}, 4},     // "12" (2, -6, 11, 1)
        {Kind::Mono, 4, {62 + 18, 99 - 5}, 5},    // "16" (14, -8, 23, -1)
        {Kind::Stereo, 5, {119 + 1, 99 - 5}, 0},  // "1" (-1, -8, 4, -1)
        {Kind::Stereo, 5, {119 + 21, 99 - 5}, 1}, // "2" (18, -8, 25, -1)
        {Kind::Mono, 5, {115 + 15, 99 - 5}, 1},   // "2" (12, -8, 19, -1)
        {Kind::Mono, 5, {115 + 30, 99 - 5}, 2},   // "3" (25, -8, 34, -1)
    };
    for (const auto& c : cases)
    {
        // Each row gets its own widget, so no earlier click can have left the wanted item
        // selected.
        auto widget = makeWidget(c.kind);
        const int items = c.index == 4 ? PvxPhaser::StageCount(c.kind) : PvxPhaser::ModeCount(c.kind);
        // Starts on a different item, 1 when 0 is wanted and 0 otherwise, so the click has to make
        // the change itself.
        setItem(*widget, c.index, c.item == 0 ? 1 : 0, items);
        click(*widget, c.at);
        EXPECT_EQ(widget->parameterStorage()->GetItemizedValue(c.index), c.item)
            << kindName(c.kind) << " click at " << c.at.x << "," << c.at.y;
    }
}

TEST(ModulationCores, PassBothChannelsThroughExactlyTheFrameCount)
{
    // All three cores point to this one effect. It is declared first, so it is destroyed last and
    // outlives them.
    JPVX_PhaserEffect effect(nullptr);
    PVX_PhaserS stereo(&effect);
    PVX_PhaserM mono(&effect);
    PVX_Flanger flanger(&effect);
    for (PvxPassThroughCore* core :
         {static_cast<PvxPassThroughCore*>(&stereo), static_cast<PvxPassThroughCore*>(&mono),
          static_cast<PvxPassThroughCore*>(&flanger)})
    {
        // The rate before any call is 44100, and a rate set later is reported back unchanged.
        EXPECT_EQ(core->GetCoreSampleRate(), 44100.0);
        core->SetSampleRate(48000.0);
        EXPECT_EQ(core->GetCoreSampleRate(), 48000.0);

        // One element more than the 64 frames processed, so a write past the frame count lands in
        // the array and can be seen.
        float left[65];
        float right[65];
        float outLeft[65];
        float outRight[65];
        for (int i = 0; i < 65; ++i)
        {
            // The channels differ in sign and size, so swapping or mixing them would show in the
            // comparison.
            left[i] = 0.01f * static_cast<float>(i + 1);
            right[i] = -0.02f * static_cast<float>(i + 1);
            // A marker that no input can produce: the largest input is 0.02 x 65 = 1.3 in size.
            outLeft[i] = 9.0f;
            outRight[i] = 9.0f;
        }
        float* in[2] = {left, right};
        float* out[2] = {outLeft, outRight};
        // A count of zero must write nothing, not even the first frame.
        core->DoProcess(in, out, 0);
        EXPECT_EQ(outLeft[0], 9.0f);
        EXPECT_EQ(outRight[0], 9.0f);
        core->DoProcess(in, out, 64);
        for (int i = 0; i < 64; ++i)
        {
            // Exact equality is right here, as the samples are copied without any arithmetic.
            ASSERT_EQ(outLeft[i], left[i]) << i;
            ASSERT_EQ(outRight[i], right[i]) << i;
        }
        // The element after the last frame still holds the marker, so the core stopped at the
        // count it was given.
        EXPECT_EQ(outLeft[64], 9.0f);
        EXPECT_EQ(outRight[64], 9.0f);
    }
}

TEST(PhaserRenders, BothPanelsAtProgramZero)
{
    for (Kind kind : {Kind::Stereo, Kind::Mono})
    {
        auto widget = makeWidget(kind);
        const QImage image = picture(*widget);
        // The class name separates the files of the two phasers, and the state "program0" also
        // makes keep write the contact sheet picture.
        keep(image, widget->metaObject()->className(), "program0");
        EXPECT_EQ(image.size(), QSize(312, 166)) << kindName(kind);
    }
}

} // namespace phaser_test
