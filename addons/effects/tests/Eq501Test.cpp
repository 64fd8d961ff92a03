// The EQ 501 editor: its frequency, gain and Q texts, its parameter rows and program, the knobs and value
// texts of its panel (no Q for bands 1 and 5, the output level knob without the panel under its frames), its
// picture at program 0 left in the build tree, and its widget's slots once bound. Expected values are the
// instrument's, typed by hand.
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "EffectTestSupport.h"
#include "R7QTestSupport.h"
#include "effectframework/JDial.h"
#include "effectframework/JEvent.h"
#include "effectframework/JTextEdit.h"
#include "effectframeworkqt/JR7QBackEnds.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "pvxeq501/Eq501Tables.h"
#include "pvxeq501/PvxEq501Editor.h"

namespace eq501_test
{

using effect_test_support::count;
using effect_test_support::expectFormats;
using effect_test_support::FormatterCase;

TEST(Eq501ValueTexts, FrequencyAndGainTextsOfTheInstrument)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FormatterCase cases[] = {
        {"Freq2Str", PvxEq501::Freq2Str, 48.0f, "  250Hz"},
        {"Freq2Str", PvxEq501::Freq2Str, 12.0f, " 31.5Hz"},
        {"Freq2Str", PvxEq501::Freq2Str, 124.0f, "20.0kHz"},
        {"Freq2Str", PvxEq501::Freq2Str, 200.0f, "40.0kHz"}, // held to the last row
        {"Freq2Str", PvxEq501::Freq2Str, -4.0f, " 16.0Hz"},  // held to the first
        {"Freq2Str", PvxEq501::Freq2Str, 72.0f, "1.00kHz"},
        {"Freq2Str", PvxEq501::Freq2Str, 90.0f, "2.80kHz"},
        {"Freq2Str", PvxEq501::Freq2Str, 84.0f, "2.00kHz"},
        {"Freq2Str", PvxEq501::Freq2Str, 20.0f, " 50.0Hz"},
        {"Freq2Str", PvxEq501::Freq2Str, 120.0f, "16.0kHz"},
        {"Freq2Str", PvxEq501::Freq2Str, 48.9f, "  250Hz"},    // cut, not rounded
        {"Freq2Str", PvxEq501::Freq2Str, 65584.0f, "  250Hz"}, // 16 bits: 65584 is 48
        {"Freq2Str", PvxEq501::Freq2Str, 1.0e30f, " 16.0Hz"},
        {"Freq2Str", PvxEq501::Freq2Str, nan, " 16.0Hz"},
        {"Gain2Str", PvxEq501::Gain2Str, 180.0f, "   0.0dB"},
        {"Gain2Str", PvxEq501::Gain2Str, 181.0f, " +0.1dB"},
        {"Gain2Str", PvxEq501::Gain2Str, 179.0f, " -0.1dB"},
        {"Gain2Str", PvxEq501::Gain2Str, 300.0f, "+12.0dB"},
        {"Gain2Str", PvxEq501::Gain2Str, 0.0f, "-18.0dB"},
        {"Gain2Str", PvxEq501::Gain2Str, 360.0f, "+18.0dB"},
        {"Gain2Str", PvxEq501::Gain2Str, 180.7f, "   0.0dB"},
        {"Gain2Str", PvxEq501::Gain2Str, -1.0e30f, "-18.0dB"},
    };
    expectFormats(cases);
}

TEST(Eq501ValueTexts, FrequencyRowsFollowTheR40SeriesFrom16HzTo40kHz)
{
    const char* const* table = PvxEq501FreqTable();
    ASSERT_EQ(count(table), 137);
    const struct
    {
        int row;
        const char* text;
    } rows[] = {{0, " 16.0"},   {1, " 17.0"},   {5, " 21.2"},   {31, " 95.0"},  {32, "  100"},
                {33, "  106"},  {48, "  250"},  {71, "  950"},  {72, "1.00k"},  {90, "2.80k"},
                {111, "9.50k"}, {112, "10.0k"}, {113, "10.6k"}, {124, "20.0k"}, {136, "40.0k"}};
    for (const auto& r : rows)
        EXPECT_STREQ(table[r.row], r.text) << r.row;
    for (int i = 0; i < 137; ++i)
        EXPECT_EQ(std::strlen(table[i]), 5u) << i;

    const char* const* q = PvxEq501QTable();
    ASSERT_EQ(count(q), 61);
    EXPECT_STREQ(q[0], " 0.50");
    EXPECT_STREQ(q[1], " 0.53");
    EXPECT_STREQ(q[12], " 1.00");
    EXPECT_STREQ(q[30], " 2.83");
    EXPECT_STREQ(q[60], "16.00");
}

TEST(Eq501Tables, RowsAndProgramAsTheInstrumentNamesThem)
{
    const struct
    {
        const char* name;
        short kind;
        float min;
        float max;
        const char* label;
        float init;
    } rows[] = {
        {"EQ1 F", 0, 12, 84, "Hz", 48},   {"EQ1 G", 0, 60, 300, "dB", 180},
        {"EQ2 Q", 1, 0, 0, "", 30},       {"EQ2 F", 0, 20, 124, "Hz", 72},
        {"EQ2 G", 0, 0, 360, "dB", 180},  {"EQ3 Q", 1, 0, 0, "", 30},
        {"EQ3 F", 0, 20, 124, "Hz", 72},  {"EQ3 G", 0, 0, 360, "dB", 180},
        {"EQ4 Q", 1, 0, 0, "", 30},       {"EQ4 F", 0, 20, 124, "Hz", 72},
        {"EQ4 G", 0, 0, 360, "dB", 180},  {"EQ5 F", 0, 60, 120, "Hz", 90},
        {"EQ5 G", 0, 60, 300, "dB", 180}, {"OUTPUT LEVEL", 0, 60, 300, "dB", 180},
    };
    ASSERT_EQ(kPvxEq501ParameterCount, 14);
    const KVP_VSTParam* table = PvxEq501Parameters();
    const auto& program = PvxEq501Programs()[0];
    EXPECT_STREQ(program.name, "Init1");
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_STREQ(table[i].name, rows[i].name) << i;
        EXPECT_EQ(table[i].kind, rows[i].kind) << i;
        EXPECT_EQ(table[i].min, rows[i].min) << i;
        EXPECT_EQ(table[i].max, rows[i].max) << i;
        EXPECT_STREQ(table[i].label, rows[i].label) << i;
        EXPECT_EQ(program.values[i], rows[i].init) << i;
        EXPECT_EQ(table[i].flags, 0) << i;
        EXPECT_EQ(table[i].resolution, 0.0f) << i;
    }
}

// The unbound widget: the storage shows the formatters' texts for the program's values.
TEST(Eq501Widget, UnboundTheStorageShowsTheEffectsOwnTexts)
{
    PvxEq501Editor widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    EXPECT_EQ(widget.size(), QSize(312, 166));
    JR7QParameterStorage* storage = widget.parameterStorage();
    char text[256];
    const struct
    {
        long index;
        const char* text;
    } shown[] = {{0, "  250Hz"}, {1, "   0.0dB"}, {2, " 2.83"},
                 {3, "1.00kHz"}, {11, "2.80kHz"}, {13, "   0.0dB"}};
    for (const auto& s : shown)
    {
        storage->NormalizedToDisplay(s.index, storage->GetNormalizedValue(s.index), text, 255);
        EXPECT_STREQ(text, s.text) << s.index;
    }
    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ(storage->R7QIndexToKVPIndex(slot), slot);
    EXPECT_EQ(storage->R7QIndexToKVPIndex(14), -2);
}

// The Q of an unbound panel is an item of the Q table: both ends, and values outside it, which show nothing
// rather than reading past the table.
TEST(Eq501Widget, QItemsAtBothEndsAndOutside)
{
    PvxEq501Editor widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    JR7QParameterStorage* storage = widget.parameterStorage();
    char text[256];
    const struct
    {
        float normalized;
        const char* text;
    } ends[] = {
        {0.0f, " 0.50"}, {1.0f, "16.00"}, {-0.5f, " 0.50"}, {1.5f, "16.00"}, {30.5f / 61.0f, " 2.83"}};
    for (const auto& e : ends)
    {
        storage->NormalizedToDisplay(5, e.normalized, text, 255);
        EXPECT_STREQ(text, e.text) << e.normalized;
    }
    for (float item : {61.0f, 1000.0f, -1.0f, -1.0e30f, std::numeric_limits<float>::quiet_NaN()})
    {
        std::memset(text, 'x', sizeof text);
        storage->JLibToDisplay(8, item, text, 255);
        EXPECT_LT(std::strlen(text), 6u) << item;
    }
}

TEST(Eq501Widget, BoundAnEditGoesToItsSlotAndTheInstrumentsTextsShow)
{
    r7q_test_support::BlockMemAPIHolder api;
    api->addBlock(QStringLiteral("FDkMultiInsertionBlockParam16"), 100, 3);
    PvxAdInsertionEditorIEditorExtensions<PvxEq501Editor> widget(nullptr, nullptr, Qt::WindowFlags(),
                                                                 PvxEditor::kADInsertion);
    widget.EX_postInitialize(api.api);
    api->clearLog();
    // "EQ5 G" (index 12) on slot 12, device range 0 .. 127.
    widget.wrapper().KVP_SetEffectParameter(12, 1.0f);
    const std::vector<std::string> sets = api->events("set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "set FDkMultiInsertionBlockParam16/kParameter13=127");
    char text[256];
    widget.parameterStorage()->JLibToDisplay(12, 40.0f, text, 255);
    EXPECT_STREQ(text, "v40");
    api->setFromInstrument(QStringLiteral("FDkMultiInsertionBlockParam16/kParameter1"), 99);
    EXPECT_FLOAT_EQ(widget.parameterStorage()->GetJLibValue(0), 99.0f);
}

// The control of the panel at a point, by the editor's own hit test.
JPane* paneAt(PvxEditor& widget, const JPoint& at)
{
    QElapsedTimer clock;
    clock.start();
    JR7QEventImp imp(&widget, clock, at, 0, 0);
    JEvent event(&imp);
    return widget.guiEditor()->DoHitTest(&event, at, 0, 0, 1000);
}

TEST(Eq501Panel, KnobsStandInFiveColumnsWithoutQForBandsOneAndFive)
{
    PvxEq501Editor widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    // Knob centres: the Q row at y 42, frequency at 86, gain at 130; columns x 55, 107, 159, 211, 263. Band
    // 5's Q would stand under the output level knob (254, 25) to (278, 49): its lower edge is tried.
    const struct
    {
        JPoint at;
        long tag; // -1: no knob
    } knobs[] = {{{55, 42}, -1},  {{107, 42}, 2},   {{159, 42}, 5},   {{211, 42}, 8},
                 {{263, 52}, -1}, {{55, 86}, 0},    {{107, 86}, 3},   {{159, 86}, 6},
                 {{211, 86}, 9},  {{263, 86}, 11},  {{55, 130}, 1},   {{107, 130}, 4},
                 {{159, 130}, 7}, {{211, 130}, 10}, {{263, 130}, 12}, {{266, 37}, 13}};
    for (const auto& k : knobs)
    {
        auto* dial = dynamic_cast<JAnimDial*>(paneAt(widget, k.at));
        if (k.tag < 0)
        {
            EXPECT_EQ(dial, nullptr) << k.at.x << "," << k.at.y;
            continue;
        }
        ASSERT_NE(dial, nullptr) << k.at.x << "," << k.at.y;
        EXPECT_EQ(dial->GetTag(), k.tag);
        JDrawBack::KVP_DrawBack_DrawInfo back;
        dial->GetBackDrawInfo(back);
        JDrawAnim::KVP_DrawAnim_DrawInfo anim;
        dial->GetAnimDrawInfo(anim);
        EXPECT_EQ(anim.frameCount, 31);
        EXPECT_EQ(anim.frameHeight, 24);
        ASSERT_NE(anim.bitmap, nullptr);
        if (k.tag == 13)
        {
            // The output level draws its frames as they are: no background, no transparent key.
            EXPECT_EQ(back.kind, 0);
            EXPECT_EQ(anim.bitmap->GetResourceID(), 200);
            EXPECT_FALSE(anim.bitmap->GetTransparentMode());
        }
        else
        {
            ASSERT_NE(back.bitmap, nullptr);
            EXPECT_EQ(back.bitmap->GetResourceID(), 500);
            JRect frame;
            dial->GetSize(frame);
            EXPECT_EQ(back.position, (JPoint{frame.left, frame.top}));
            EXPECT_EQ(frame.right - frame.left, 26);
            EXPECT_TRUE(anim.bitmap->GetTransparentMode());
        }
    }
    // Value texts under the knobs: none under the missing Q knobs, one under each other.
    const struct
    {
        JPoint at;
        long tag;
    } texts[] = {{{40, 60}, -1},   {{105, 60}, 2},  {{53, 104}, 0}, {{261, 104}, 11},
                 {{261, 148}, 12}, {{266, 55}, 13}, {{253, 60}, -1}};
    for (const auto& t : texts)
    {
        auto* text = dynamic_cast<JDrawTextEdit*>(paneAt(widget, t.at));
        if (t.tag < 0)
        {
            EXPECT_EQ(text, nullptr) << t.at.x << "," << t.at.y;
            continue;
        }
        ASSERT_NE(text, nullptr) << t.at.x << "," << t.at.y;
        EXPECT_EQ(text->GetTag(), t.tag);
        EXPECT_EQ(text->GetEditMode(), 2);
        JRect frame;
        text->GetSize(frame);
        EXPECT_EQ(frame.right - frame.left, 49);
        EXPECT_EQ(frame.bottom - frame.top, 10);
    }
}

TEST(Eq501Panel, ThePictureAtProgramZeroIsLeftForReviewWithNoQKnobForBandOne)
{
    PvxEq501Editor widget(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(312, 166));
    const QString folder = QStringLiteral(EFFECT_EDITORS_GALLERY_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/effect_PvxEq501Editor_program0.png")));
    QDir().mkpath(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR "/sheet_effect_PvxEq501Editor.png")));

    const QImage background =
        QImage(QStringLiteral(":/img/dneq_bak.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(background.size(), QSize(312, 166));
    // Where band 1's Q knob would stand the panel shows its background; band 2's knob is there. (Band 5's
    // place lies under the output level's knob and text.)
    int differing = 0;
    for (int y = 30; y < 54; ++y)
        for (int x = 42; x < 68; ++x)
            differing += picture.pixel(x, y) != background.pixel(x, y);
    EXPECT_EQ(differing, 0);
    int knob = 0;
    for (int y = 30; y < 54; ++y)
        for (int x = 94; x < 120; ++x)
            knob += picture.pixel(x, y) != background.pixel(x, y);
    EXPECT_GT(knob, 50);
}

} // namespace eq501_test
