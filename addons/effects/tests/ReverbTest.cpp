// The room and hall reverb editors: their value texts and display tables (given whole), parameter rows and
// programs, the panel's sliders and graph, the information strip that names a parameter moved on the panel
// and gives way to the title, the value texts in the font's capitals, the cores, the widgets once bound, and
// the pictures of both panels left in the build tree. Expected values are the instrument's, typed by hand.
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "EffectTestSupport.h"
#include "R7QTestSupport.h"
#include "effectframework/JEvent.h"
#include "effectframeworkqt/JR7QBackEnds.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "pvxreverb/PvxReverbEditors.h"
#include "pvxreverb/ReverbTables.h"

namespace reverb_test
{

using effect_test_support::count;
using effect_test_support::expectFormats;
using effect_test_support::FormatterCase;

// Each case pairs a formatter with a raw parameter value and its exact text, padding included: the
// spaces in front keep a column's texts equally wide, as " 0.3s" beside "10.0s". The cases sit on
// the last valid row, one past it and far beyond, and likewise below row 0, so a change in how the
// row is held shows up here first.
TEST(ReverbValueTexts, EachFormatterWritesTheInstrumentsTextAndHoldsItsRow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fraction is dropped, not rounded: 34.9 gives row 34, 1.9 gives ratio 0.1 and 63.5 gives
    // 63. Too large a value does not always mean the last row: 1000 is held to row 69, but 1.0e30
    // and NaN, which have no integer equivalent, give row 0. -30000 still fits in 16 bits, so it
    // stays negative and is held to row 0.
    const FormatterCase cases[] = {
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 69.0f, "10.0s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 70.0f, "10.0s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 1000.0f, "10.0s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, -1.0f, " 0.3s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, -30000.0f, " 0.3s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 0.0f, " 0.3s"},
        // Cut to 16 bits first: -40000 is 25536, held to the last row.
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, -40000.0f, "10.0s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 2.0f, " 0.5s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 67.0f, " 7.0s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, 68.0f, " 8.0s"},
        {"room ReverbTime2Str", PvxReverb::Room::ReverbTime2Str, nan, " 0.3s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 69.0f, "18.0s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 90.0f, "18.0s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, -3.0f, " 0.3s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 26.0f, " 2.9s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 47.0f, " 5.0s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 48.0f, " 5.5s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 65.0f, "14.0s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 66.0f, "15.0s"},
        {"hall ReverbTime2Str", PvxReverb::Hall::ReverbTime2Str, 1.0e30f, " 0.3s"},
        {"Filter2Str", PvxReverb::Filter2Str, 34.0f, " 1.0kHz"},
        {"Filter2Str", PvxReverb::Filter2Str, 0.0f, "   20Hz"},
        {"Filter2Str", PvxReverb::Filter2Str, 14.0f, "  100Hz"},
        {"Filter2Str", PvxReverb::Filter2Str, 60.0f, "20.0kHz"},
        {"Filter2Str", PvxReverb::Filter2Str, 61.0f, "20.0kHz"},
        {"Filter2Str", PvxReverb::Filter2Str, -1.0f, "   20Hz"},
        {"Filter2Str", PvxReverb::Filter2Str, 34.9f, " 1.0kHz"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, 0.0f, "  0.1ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, 1.0f, "  1.7ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, 2.0f, "  3.2ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, 126.0f, "198.4ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, 127.0f, "200.0ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, 128.0f, "200.0ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, -7.0f, "  0.1ms"},
        {"InitialDelay2Str", PvxReverb::InitialDelay2Str, -nan, "  0.1ms"},
        {"Ratio2Str", PvxReverb::Ratio2Str, 7.0f, "0.7"},
        {"Ratio2Str", PvxReverb::Ratio2Str, 14.0f, "1.4"},
        {"Ratio2Str", PvxReverb::Ratio2Str, 10.0f, "1.0"},
        {"Ratio2Str", PvxReverb::Ratio2Str, 1.9f, "0.1"},
        {"Value2Str", PvxReverb::Value2Str, 5.0f, " 5"},
        {"Value2Str", PvxReverb::Value2Str, 31.0f, "31"},
        {"Value2Str", PvxReverb::Value2Str, 63.5f, "63"},
    };
    expectFormats(cases);
}

TEST(ReverbValueTexts, DisplayTablesAreWholeAndOfTheirWidths)
{
    // The width is the number of characters before the unit: "10.0" for times, "200.0" for delays,
    // "10.0k" for filters. The formatters append "s", "ms" or "Hz" to it.
    const struct
    {
        const char* name;
        const char* const* table;
        int rows;
        std::size_t width;
    } tables[] = {{"room time", PvxReverbRoomTimeTable(), 70, 4},
                  {"hall time", PvxReverbHallTimeTable(), 70, 4},
                  {"delay", PvxReverbDelayTable(), 128, 5},
                  {"filter", PvxReverbFilterTable(), 61, 5}};
    for (const auto& t : tables)
    {
        // The row count must hold before the widths are read, since a shorter table would send
        // strlen past its end. The tables end in a null pointer, which the rising check below also
        // relies on to stop.
        ASSERT_EQ(count(t.table), t.rows) << t.name;
        for (int i = 0; i < t.rows; ++i)
            EXPECT_EQ(std::strlen(t.table[i]), t.width) << t.name << " row " << i;
    }
    // Every filter frequency of the instrument, in order.
    const char* const filters[61] = {
        "   20", "   22", "   25", "   28", "   32", "   36", "   40", "   45", "   50", "   56", "   63",
        "   70", "   80", "   90", "  100", "  110", "  125", "  140", "  160", "  180", "  200", "  225",
        "  250", "  280", "  315", "  355", "  400", "  450", "  500", "  560", "  630", "  700", "  800",
        "  900", " 1.0k", " 1.1k", " 1.2k", " 1.4k", " 1.6k", " 1.8k", " 2.0k", " 2.2k", " 2.5k", " 2.8k",
        " 3.2k", " 3.6k", " 4.0k", " 4.5k", " 5.0k", " 5.6k", " 6.3k", " 7.0k", " 8.0k", " 9.0k", "10.0k",
        "11.0k", "12.0k", "14.0k", "16.0k", "18.0k", "20.0k"};
    for (int i = 0; i < 61; ++i)
        EXPECT_STREQ(PvxReverbFilterTable()[i], filters[i]) << i;
    // The times rise row by row.
    for (const char* const* table :
         {PvxReverbRoomTimeTable(), PvxReverbHallTimeTable(), PvxReverbDelayTable()})
        for (int i = 1; table[i]; ++i)
            EXPECT_GT(std::strtod(table[i], nullptr), std::strtod(table[i - 1], nullptr)) << table[i];
    // Single rows pin the places where the rise changes. The room's 6.9 is followed by 7.0, then
    // 8.0 and 10.0; the hall goes by tenths up to 5.0 at row 47, then by halves, so row 49 is 6.0.
    // Delay row 64 lies near the middle of even steps from 0.1 to 200.0: 0.1 + 64 x 199.9 / 127 =
    // 100.84.
    EXPECT_STREQ(PvxReverbRoomTimeTable()[66], " 6.9");
    EXPECT_STREQ(PvxReverbHallTimeTable()[49], " 6.0");
    EXPECT_STREQ(PvxReverbDelayTable()[64], "100.8");
}

TEST(ReverbTables, RowsAndProgramsOfRoomAndHall)
{
    // One row per parameter in effect index order, which is also the order of the program values.
    // Room and hall share name, label, kind and range; only the last two columns, their starting
    // values, differ. Those are in the parameter's own units, not 0 .. 1: the room's "LPF" starts
    // at filter row 50.
    const struct
    {
        const char* name;
        const char* label;
        short kind;
        float min;
        float max;
        float room;
        float hall;
    } rows[] = {
        {"Reverb Time", "s", 0, 0, 69, 2, 26},    {"Diffusion", "", 0, 0, 10, 9, 10},
        {"Initial Delay", "ms", 0, 0, 127, 0, 0}, {"HPF", "Hz", 0, 0, 52, 8, 0},
        {"LPF", "Hz", 0, 34, 60, 50, 43},         {"Room Size", "", 0, 0, 31, 19, 30},
        {"High Ratio", "", 0, 1, 10, 7, 8},       {"Low Ratio", "", 0, 1, 14, 10, 12},
        {"Decay", "", 0, 0, 63, 26, 51},          {"Graph Select", "", 1, 0, 0, 0, 0},
    };
    // The same expectations run over both tables, so a range changed for one reverb alone fails
    // here.
    for (PvxReverbKind kind : {PvxReverbKind::Room, PvxReverbKind::Hall})
    {
        const KVP_VSTParam* table = PvxReverbParameters(kind);
        const auto& program = PvxReverbPrograms(kind)[0];
        EXPECT_STREQ(program.name, "Init1");
        for (int i = 0; i < kPvxReverbParameterCount; ++i)
        {
            EXPECT_STREQ(table[i].name, rows[i].name) << i;
            EXPECT_STREQ(table[i].label, rows[i].label) << i;
            EXPECT_EQ(table[i].kind, rows[i].kind) << i;
            EXPECT_EQ(table[i].min, rows[i].min) << i;
            EXPECT_EQ(table[i].max, rows[i].max) << i;
            EXPECT_EQ(program.values[i], kind == PvxReverbKind::Room ? rows[i].room : rows[i].hall) << i;
        }
        char text[256];
        // The shared columns cannot tell the two time tables apart, but the converter can: row 69
        // reads 10.0s in the room and 18.0s in the hall.
        table[0].convTable->text(69.0f, text);
        EXPECT_STREQ(text, kind == PvxReverbKind::Room ? "10.0s" : "18.0s");
    }
    const char* const* items = PvxReverbGraphSelectItems();
    // The count is asserted because the next lines index the three items directly.
    ASSERT_EQ(count(items), 3);
    EXPECT_STREQ(items[0], "REV ENV");
    EXPECT_STREQ(items[1], "REV TIME");
    EXPECT_STREQ(items[2], "REV FREQ");
    // This compares addresses, not strings: the "Graph Select" row must point at this very table,
    // and an equal copy would fail.
    EXPECT_EQ(PvxReverbParameters(PvxReverbKind::Room)[9].itemTable, items);
}

TEST(ReverbCore, TheCoresLeaveTheAudioUnchanged)
{
    JPVX_ReverbEffect effect(nullptr);
    PVX_RevRoom room(&effect);
    PVX_RevHall hall(&effect);
    // The samples are exact in binary, so input and output can be compared with EXPECT_EQ rather
    // than within a tolerance.
    float left[3] = {0.5f, -0.25f, 1.0f};
    float right[3] = {-1.0f, 0.0f, 0.75f};
    for (JOldPluginCore* core : {static_cast<JOldPluginCore*>(&room), static_cast<JOldPluginCore*>(&hall)})
    {
        // The outputs start at zero, so a core that wrote nothing would fail on every nonzero
        // sample.
        float outLeft[3] = {};
        float outRight[3] = {};
        float* in[2] = {left, right};
        float* out[2] = {outLeft, outRight};
        // A parameter is set first to show that its value has no effect on the samples passed
        // through.
        core->SetParameter(0, 12.0f);
        core->DoProcess(in, out, 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(outLeft[i], left[i]);
            EXPECT_EQ(outRight[i], right[i]);
        }
    }
    // The room has processed audio by now without being given a rate, so this reads its default;
    // the next lines show that a new rate replaces it.
    EXPECT_EQ(room.GetCoreSampleRate(), 44100.0);
    room.SetSampleRate(48000.0);
    EXPECT_EQ(room.GetCoreSampleRate(), 48000.0);
}

// An unbound widget with its panel driven as the host widget drives it: changes made on the panel (as a
// control broadcasts them) and idle passes at chosen times.
template <class Widget> class PanelDriver
{
public:
    // The members are built in the order they are declared, so the widget exists before the body
    // asks it for its panel. The cast gives null if the editor is of another type, which is why
    // the first panel test asserts the pointer.
    PanelDriver() : widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kReverb)
    {
        clock.start();
        panel = dynamic_cast<JPVX_ReverbEditor*>(widget.guiEditor());
    }
    // Takes an effect index and a position 0 .. 1 within that parameter's range, not a row: for
    // "LPF", whose range is 34 .. 60, 0.0 means row 34. The graph follows at once, while the
    // information strip waits for the next idle pass.
    void move(long index, float value) { panel->ListenToValueChanged(index, value); }
    // The time is handed in, in milliseconds, so the tests can step over the strip's 1500 ms
    // without waiting. The mouse position (-1, -1) lies outside the panel. The event keeps using
    // imp, so both live until DoIdle returns.
    void idle(unsigned long time)
    {
        JR7QEventImp imp(&widget, clock, JPoint{-1, -1}, 0, 0);
        JEvent event(&imp);
        panel->DoIdle(&event, JPoint{-1, -1}, 0, 0, time);
    }
    // Finds the pane under a panel point through the panel's own hit test. The result may be
    // something other than a control, so callers cast it and check for null.
    JPane* paneAt(const JPoint& at)
    {
        JR7QEventImp imp(&widget, clock, at, 0, 0);
        JEvent event(&imp);
        return panel->DoHitTest(&event, at, 0, 0, 1000);
    }
    // The positions (effect indices; 9 the title) of the names shown, and of the texts shown.
    std::vector<long> shownNames()
    {
        std::vector<long> shown;
        for (long i = 0; i < panel->GetNameList().GetNumObjects(); ++i)
            if (panel->GetNameList().GetObjectByIndex(i)->IsShow())
                shown.push_back(i);
        return shown;
    }
    // The title has no value text, so this list is one shorter than the names and is empty while
    // the title shows.
    std::vector<long> shownTexts()
    {
        std::vector<long> shown;
        for (long i = 0; i < panel->GetTextList().GetNumObjects(); ++i)
            if (panel->GetTextList().GetObjectByIndex(i)->IsShow())
                shown.push_back(i);
        return shown;
    }

    Widget widget;
    // Borrowed from the widget and valid only as long as it lives; the driver does not delete it.
    JPVX_ReverbEditor* panel = nullptr;
    QElapsedTimer clock;
};

using Names = std::vector<long>;

TEST(ReverbPanel, AChangeOnThePanelShowsItsNameAndValueInPlaceOfTheTitle)
{
    PanelDriver<PvxReverbRoomEditor> room;
    ASSERT_NE(room.panel, nullptr);
    ASSERT_EQ(room.panel->GetNameList().GetNumObjects(), 10);
    ASSERT_EQ(room.panel->GetTextList().GetNumObjects(), 9);
    // Position 9 in the name list is the title, after the nine parameters 0 .. 8.
    EXPECT_EQ(room.shownNames(), Names{9});
    EXPECT_EQ(room.panel->GetTitleName()->GetTag(), 1010);
    EXPECT_TRUE(room.shownTexts().empty());

    room.move(4, 0.0f); // LPF to its lowest, 1.0 kHz
    // The move alone carries no time. The idle pass that picks it up shows the name and starts the
    // 1500 ms, here at 10000.
    room.idle(10000);
    EXPECT_EQ(room.shownNames(), Names{4});
    EXPECT_EQ(room.shownTexts(), Names{4});
    // Position 4 is "LPF": name row 3 of the names image, and its value in the font's capitals.
    auto* name = static_cast<JBitmapPicture*>(room.panel->GetNameList().GetObjectByIndex(4));
    JDrawBack::KVP_DrawBack_DrawInfo back;
    name->GetBackDrawInfo(back);
    // The names image has rows 9 pixels high, so row 3 starts at y = 3 x 9 = 27. The row differs
    // from the effect index 4, because the image has an order of its own.
    EXPECT_EQ(back.position, (JPoint{0, 27}));
    EXPECT_EQ(back.bitmap->GetResourceID(), 180);
    auto* text = static_cast<JPVX_ReverbTextEdit*>(room.panel->GetTextList().GetObjectByIndex(4));
    // The text is brought up to date from the parameter before it is read; row 34 formats as "
    // 1.0kHz", which the control turns into capitals.
    text->UpdateText();
    char shown[256];
    text->GetText(shown, 255);
    EXPECT_STREQ(shown, " 1.0KHZ");
    // The capitals are made by the control, not by the formatters: a text set directly is changed
    // as well.
    text->SetText("0.7s");
    text->GetText(shown, 255);
    EXPECT_STREQ(shown, "0.7S");

    // Still moving: it stays. The title comes back more than 1500 ms after the last change, not at 1500.
    room.move(4, 0.5f);
    // The second change restarts the time at 11000, so the limit is 11000 + 1500 = 12500. Counted
    // from the first change, the title would already be back at 11501.
    room.idle(11000);
    EXPECT_EQ(room.shownNames(), Names{4});
    room.idle(12500);
    EXPECT_EQ(room.shownNames(), Names{4}) << "exactly 1500 ms";
    room.idle(12501);
    EXPECT_EQ(room.shownNames(), Names{9});
    EXPECT_TRUE(room.shownTexts().empty());
    // With the title back, the shown index is -2 and the start time is cleared to 0, so no
    // parameter is left marked as shown.
    EXPECT_EQ(room.panel->GetShownIndex(), -2);
    EXPECT_EQ(room.panel->GetShownSince(), 0u);
}

TEST(ReverbPanel, TwoChangesInOneIdlePassShowOnlyTheLast)
{
    PanelDriver<PvxReverbHallEditor> hall;
    EXPECT_EQ(hall.panel->GetTitleName()->GetTag(), 1009);
    // Both changes arrive before the idle pass. The strip has room for one name, so the later one
    // wins and index 0 is never shown.
    hall.move(0, 0.5f);
    hall.move(7, 0.5f);
    hall.idle(5000);
    EXPECT_EQ(hall.shownNames(), Names{7});
    EXPECT_EQ(hall.shownTexts(), Names{7});
    // A second parameter replaces the first at once.
    hall.move(2, 0.25f);
    // Only 30 ms after the first name appeared: a new change does not wait for the 1500 ms to run
    // out.
    hall.idle(5030);
    EXPECT_EQ(hall.shownNames(), Names{2});
    EXPECT_EQ(hall.shownTexts(), Names{2});
}

TEST(ReverbPanel, GraphSelectAndChangesFromTheInstrumentNeverShowAName)
{
    PanelDriver<PvxReverbRoomEditor> room;
    // 9 is both the index of "Graph Select" and the title's position in the name list, so Names{9}
    // below means that the title is still there.
    room.move(kPvxReverbGraphSelectIndex, 1.0f);
    room.idle(3000);
    EXPECT_EQ(room.shownNames(), Names{9});
    EXPECT_TRUE(room.shownTexts().empty());
    // Nothing on the panel answers to tag 9.
    for (long y = 0; y < 166; y += 3)
        for (long x = 0; x < 312; x += 3)
            if (auto* control = dynamic_cast<JControl*>(room.paneAt(JPoint{x, y})))
            {
                // The 3-pixel grid is finer than the 14-pixel height of a slider, so it cannot
                // step over one. Points without a control are skipped by the cast.
                EXPECT_NE(control->GetTag(), kPvxReverbGraphSelectIndex) << x << "," << y;
            }

    // A value from the instrument (into the effect, offered to the controls at the idle pass) moves the
    // slider and the graph, but names nothing.
    room.widget.effect()->DoSetParameter(5, 1.0f);
    // The idle pass is needed here: unlike a move on the panel, a value set in the effect reaches
    // the controls only when they are offered it. Position 1.0 of "Room Size" is its highest
    // value, 31.
    room.idle(6000);
    EXPECT_EQ(room.shownNames(), Names{9});
    EXPECT_EQ(room.panel->GetGraph()->GetEnvelope().param.roomSize, 31);
    // Indices outside the parameters are never shown either.
    room.move(10, 0.5f);
    room.move(-1, 0.5f);
    room.idle(6030);
    EXPECT_EQ(room.shownNames(), Names{9});
}

TEST(ReverbPanel, SlidersStandWhereThePanelPutsThemAndMoveTheGraph)
{
    PanelDriver<PvxReverbHallEditor> hall;
    // The points follow the layout, not the effect order: "Diffusion", tag 1, is at the foot of
    // the left column. Rows are 14 pixels apart, the height of a slider, so each point must stay
    // inside its own row.
    const struct
    {
        JPoint at;
        long tag;
    } sliders[] = {{{100, 90}, 0},  {{100, 104}, 2}, {{100, 118}, 3}, {{100, 132}, 4}, {{100, 146}, 1},
                   {{232, 104}, 5}, {{232, 118}, 6}, {{232, 132}, 7}, {{232, 146}, 8}};
    for (const auto& s : sliders)
    {
        auto* slider = dynamic_cast<JKnobSlider*>(hall.paneAt(s.at));
        // Asserted because the checks below use the slider; a miss ends the test and names the
        // point.
        ASSERT_NE(slider, nullptr) << s.at.x << "," << s.at.y;
        EXPECT_EQ(slider->GetTag(), s.tag);
        JRect frame;
        slider->GetSize(frame);
        EXPECT_EQ(frame.right - frame.left, 64);
        EXPECT_EQ(frame.bottom - frame.top, 14);
        EXPECT_EQ(slider->GetDirection(), 5);
        JDrawKnob::KVP_DrawKnob_DrawInfo knob;
        slider->GetKnobDrawInfo(knob);
        ASSERT_NE(knob.bitmap, nullptr);
        EXPECT_EQ(knob.bitmap->GetResourceID(), 170);
        EXPECT_TRUE(knob.bitmap->GetTransparentMode());
    }
    JPVX_ReverbGraph* graph = hall.panel->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetTag(), 30003);
    JRect frame;
    graph->GetSize(frame);
    // The render test below repeats these edges as literal numbers in its pixel counts, so moving
    // the graph means changing them there too.
    EXPECT_EQ(frame, (JRect{24, 10, 296, 57}));
    // A slider's change reaches the graph's model as the parameter's own value.
    hall.move(0, 1.0f);
    // No idle pass is run before this check: a change on the panel reaches the graph's model
    // directly, scaled from 1.0 to row 69.
    EXPECT_EQ(graph->GetEnvelope().param.reverbTime, 69);
    hall.move(8, 0.0f);
    EXPECT_EQ(graph->GetEnvelope().param.decay, 0);
}

// Draws the widget without showing it on screen. The fixed 32-bit format without alpha makes the
// pixels of two pictures directly comparable.
QImage picture(PvxEditor& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void keep(const QImage& image, const char* name, const char* state)
{
    const QString folder = QStringLiteral(EFFECT_EDITORS_GALLERY_DIR);
    QDir().mkpath(folder);
    // The file name joins panel and state, as in effect_PvxReverbRoomEditor_program0.png, so the
    // two panels do not overwrite each other. A failed save fails the test but lets the
    // comparisons go on.
    EXPECT_TRUE(image.save(
        QStringLiteral("%1/effect_%2_%3.png").arg(folder, QLatin1String(name), QLatin1String(state))));
    // The editor at program 0 is also the editor's contact sheet beside the other windows'.
    if (qstrcmp(state, "program0") == 0)
    {
        QDir().mkpath(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR));
        EXPECT_TRUE(image.save(QStringLiteral("%1/sheet_effect_%2.png")
                                   .arg(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR), QLatin1String(name))));
    }
}

// Only the pixels of the graph's dot field differ between two pictures.
int differingOutsideTheGraph(const QImage& a, const QImage& b, int* inside)
{
    // Differences outside the field are returned and those within it go through the pointer, which
    // must not be null and is reset on each call. The right and bottom edges are exclusive, so the
    // field is 272 x 47 pixels.
    int outside = 0;
    *inside = 0;
    // The loops use the panel's fixed size, so both pictures must be at least 312 x 166.
    for (int y = 0; y < 166; ++y)
        for (int x = 0; x < 312; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++(x >= 24 && x < 296 && y >= 10 && y < 57 ? *inside : outside);
    return outside;
}

TEST(ReverbRenders, BothPanelsAtProgramZeroAndAtTheLongestReverbTime)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; it lets one loop
        // build either editor type behind the common base.
        std::unique_ptr<PvxEditor> (*make)();
    } panels[] = {
        {"PvxReverbRoomEditor",
         []
         {
             return std::unique_ptr<PvxEditor>(
                 new PvxReverbRoomEditor(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kReverb));
         }},
        {"PvxReverbHallEditor",
         []
         {
             return std::unique_ptr<PvxEditor>(
                 new PvxReverbHallEditor(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kReverb));
         }},
    };
    for (const auto& p : panels)
    {
        // A new widget for each panel. The steps after it build on one another: each picture is
        // compared with an earlier one of the same widget, so their order matters.
        std::unique_ptr<PvxEditor> widget = p.make();
        const QImage start = picture(*widget);
        ASSERT_EQ(start.size(), QSize(312, 166)) << p.name;
        keep(start, p.name, "program0");

        // "Graph Select" changes nothing on the picture.
        widget->effect()->DoSetParameter(kPvxReverbGraphSelectIndex, 1.0f);
        int inside = 0;
        // Both counts must be zero, so the whole picture is unchanged, including the graph's own
        // field.
        EXPECT_EQ(differingOutsideTheGraph(start, picture(*widget), &inside), 0) << p.name;
        EXPECT_EQ(inside, 0) << p.name;

        // Time row 69 (the slider at its right end): the graph and the slider change, the rest does not.
        widget->effect()->DoSetParameter(0, 1.0f);
        const QImage longest = picture(*widget);
        keep(longest, p.name, "time69");
        int outside = 0;
        for (int y = 0; y < 166; ++y)
            for (int x = 0; x < 312; ++x)
                if (start.pixel(x, y) != longest.pixel(x, y))
                {
                    const bool graph = x >= 24 && x < 296 && y >= 10 && y < 57;
                    // The frame of the "Reverb Time" slider, 64 x 14 pixels, the one found at
                    // (100, 90) in the panel test above.
                    const bool slider = x >= 95 && x < 159 && y >= 83 && y < 97;
                    outside += !graph && !slider;
                }
        EXPECT_EQ(outside, 0) << p.name;
        // Called only for the count inside the graph; the outside count it returns would include
        // the slider, which is allowed to change.
        differingOutsideTheGraph(start, longest, &inside);
        EXPECT_GT(inside, 0) << p.name;

        // "LPF" moved on the panel: at the next tick its name and value take the title's place.
        widget->setClock([] { return 5000ul; });
        widget->guiEditor()->ListenToValueChanged(4, 0.0f);
        // The timer event is delivered directly and handled before sendEvent returns, so the test
        // needs no running event loop and no real timer.
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(widget.get(), &tick);
        const QImage info = picture(*widget);
        keep(info, p.name, "lpf");
        int strip = 0;
        outside = 0;
        for (int y = 0; y < 166; ++y)
            for (int x = 0; x < 312; ++x)
                if (info.pixel(x, y) != longest.pixel(x, y))
                {
                    const bool inStrip = x >= 193 && x < 286 && y >= 71 && y < 90;
                    const bool slider = x >= 95 && x < 159 && y >= 125 && y < 139;
                    strip += inStrip;
                    // The graph's field is not excepted this time: moving "LPF" must leave the
                    // dots of the envelope as they were.
                    outside += !inStrip && !slider;
                }
        EXPECT_GT(strip, 0) << p.name;
        EXPECT_EQ(outside, 0) << p.name;
    }
}

TEST(ReverbWidgets, TheReverbBlockBindsNineSlotsAndGraphSelectStaysTheEditors)
{
    r7q_test_support::BlockMemAPIHolder api;
    api->addBlock(QStringLiteral("00kMultiReverbParam16"), 100, 3);
    PvxReverbEditorIEditorExtensions<PvxReverbHallEditor> widget(nullptr, nullptr, Qt::WindowFlags(),
                                                                 PvxEditor::kReverb);
    widget.EX_postInitialize(api.api);
    // Binding may leave entries of its own in the log; clearing it here lets the counts below
    // cover only what the test sends.
    api->clearLog();
    // "Decay" (index 8) is slot 8; the device's range 0 .. 127.
    widget.wrapper().KVP_SetEffectParameter(8, 1.0f);
    // Slots count from 0 and the device's parameter names from 1, so slot 8 is kParameter9. Full
    // scale is sent as the device's 127, not as the 63 at which the panel's "Decay" ends.
    const std::vector<std::string> sets = api->events("set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "set 00kMultiReverbParam16/kParameter9=127");
    // "Graph Select" is the editor's own: nothing is sent.
    widget.wrapper().KVP_SetEffectParameter(kPvxReverbGraphSelectIndex, 1.0f);
    // The log has not been cleared since "Decay", so a count still at 1 means that nothing was
    // added.
    EXPECT_EQ(api->events("set").size(), 1u);
    // The two directions report a missing partner differently: -1 when an effect index has no
    // slot, -2 when a slot has no effect index.
    EXPECT_EQ(widget.parameterStorage()->KVPIndexToR7QIndex(9), -1);
    EXPECT_EQ(widget.parameterStorage()->R7QIndexToKVPIndex(9), -2);

    // A reverb time from the instrument reaches the graph as the device's value, held to the time rows.
    api->setFromInstrument(QStringLiteral("00kMultiReverbParam16/kParameter1"), 100);
    // The storage keeps the device's 100 as it came, beyond the last time row. The limit is
    // applied later, in the graph's model, which holds it to 69 after the tick.
    EXPECT_FLOAT_EQ(widget.parameterStorage()->GetJLibValue(0), 100.0f);
    auto* panel = dynamic_cast<JPVX_ReverbEditor*>(widget.guiEditor());
    ASSERT_NE(panel, nullptr);
    QTimerEvent tick(0);
    QCoreApplication::sendEvent(&widget, &tick);
    EXPECT_EQ(panel->GetGraph()->GetEnvelope().param.reverbTime, 69);
}

} // namespace reverb_test
