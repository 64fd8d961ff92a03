/*
 * Checks how a control holds, converts, shows and steps its value, and what the drawing mix-ins
 * put on a canvas. Control tests build controls by tag, with or without a parameter storage, and
 * read the outcome from a listener's record. Keys, wheel and the set-default press only broadcast
 * a new value; the control's own value stays until SetValue is called, so successive inputs start
 * from the same value. Mix-in tests draw on a recording canvas and compare its log as ordered
 * text, so both the coordinates and the sequence of calls count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "FrameworkTestSupport.h"
#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

namespace control_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// A listener that keeps every broadcast.
class Broadcasts : public JListener
{
public:
    // Pairs of tag and value in the order of arrival; tests index into it, so they check the size
    // first.
    std::vector<std::pair<long, float>> got;
    void ListenToValueChanged(long index, float value) override { got.emplace_back(index, value); }
};

// Controls on a storage of two continuous parameters 0 .. 127 and one itemized parameter of three names.
class Control : public testing::Test
{
protected:
    // Appends the itemized row to the two continuous ones and only then builds the storage,
    // because both vectors may move their elements while they grow. Tag 2 is therefore the
    // itemized parameter and tags 0 and 1 are the continuous ones.
    void SetUp() override
    {
        table.rows.push_back(KVP_ParameterDefine{1, 0.0f, 0.0f, 0.0f, "Range", "", &kLinearProcs, kNames, 0});
        table.values.push_back(1.0f);
        // push_back may have reallocated the values, which would leave the bank pointing at freed
        // memory, so the pointer is taken again.
        table.bank.values = table.values.data();
        storage.Create(table.rows.data(), &table.bank, 1, 3);
    }

    // Builds a control with the given tag and hooks it to the shared listener. The vector owns the
    // control. The returned pointer stays good when the vector grows, since only the unique_ptrs
    // move, not the controls they point to.
    JControl* Make(long tag)
    {
        controls.push_back(std::make_unique<JControl>(nullptr, JRect{0, 0, 10, 10}, tag));
        controls.back()->AddListener(&listener);
        return controls.back().get();
    }

    // The null entry ends the list of item names, so an added name must go in front of it.
    static constexpr const char* kNames[] = {"Low", "Mid", "High", nullptr};
    // Declared before the storage, which is given pointers into it, so that it is destroyed after
    // the storage.
    ParameterTable table{2};
    JParameterStorageBase storage;
    Broadcasts listener;
    // Declared after the storage and the listener, so the controls are destroyed while both still
    // exist.
    std::vector<std::unique_ptr<JControl>> controls;
    TestClock clock;
    // Built from the clock, as the event below is built from this member; the three must keep
    // their order of declaration.
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

// Follows the redraw flag through an equal value, a value above 1 and a NaN. SetValue compares
// before it stores: the second 0.25 leaves the flag down, while 1.5 raises it and is kept as 1.5,
// not held to 1.
TEST_F(Control, SetValueStoresAnyNewValueUnclampedAndAsksForARedraw)
{
    JControl* c = Make(0);
    c->SetValue(0.25f);
    // Lowers the flag raised by the first SetValue, so that the next check sees only what the
    // repeated value does.
    c->WantUpdate(false);
    c->SetValue(0.25f);
    EXPECT_FALSE(c->GetUpdateFlag());
    c->SetValue(1.5f);
    EXPECT_TRUE(c->GetUpdateFlag());
    EXPECT_EQ(c->GetValue(), 1.5f);
    c->WantUpdate(false);
    // A NaN compares unequal to every number, so the comparison with the stored 1.5 reports a
    // change.
    c->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(c->GetUpdateFlag()) << "a NaN counts as different";
    EXPECT_THAT(listener.got, IsEmpty()) << "SetValue never broadcasts";
}

// The bool view turns true at exactly 0.5. The itemized view divides the range into steps of the
// resolution and puts each item in the middle of its step.
TEST_F(Control, BoolAndItemizedViewsOfTheValue)
{
    JControl* c = Make(-1);
    c->SetValue(0.5f);
    EXPECT_TRUE(c->GetBoolValue());
    c->SetValue(0.4999f);
    EXPECT_FALSE(c->GetBoolValue());

    // A resolution of 0.25 makes four items. Item 0 becomes (0 + 0.5) x 0.25 = 0.125 and item 3
    // becomes 3.5 x 0.25 = 0.875.
    c->SetResolution(0.25f);
    c->SetItemizedValue(0);
    EXPECT_EQ(c->GetValue(), 0.125f);
    c->SetItemizedValue(3);
    EXPECT_EQ(c->GetValue(), 0.875f);
    // Item 4 would be 4.5 x 0.25 = 1.125 and is held to 1.0. Reading it back gives 1.0 / 0.25 = 4,
    // which is held to the last item, 3.
    c->SetItemizedValue(4);
    EXPECT_EQ(c->GetValue(), 1.0f);
    EXPECT_EQ(c->GetItemizedValue(), 3);
    c->SetValue(-0.5f);
    EXPECT_EQ(c->GetItemizedValue(), 0);

    // A resolution of zero would leave nothing to divide by; the control falls back to 0.01, so
    // 1.0 reads as item 99, the last of a hundred.
    c->SetResolution(0.0f);
    EXPECT_EQ(c->GetResolution(), 0.01f);
    c->SetValue(1.0f);
    EXPECT_EQ(c->GetItemizedValue(), 99);
}

// SetParameterStorage copies value, range and default for the control's tag. The default of 10 on
// the range 0 .. 127 arrives normalized, as 10 / 127.
TEST_F(Control, TakesRangeDefaultAndValueFromTheStorageForItsTag)
{
    storage.SetNormalizedValue(1, 0.3f);
    JControl* c = Make(1);
    c->SetParameterStorage(&storage);
    EXPECT_EQ(c->GetValue(), 0.3f);
    EXPECT_EQ(c->GetJLibMaxValue(), 127.0f);
    EXPECT_FLOAT_EQ(c->GetDefaultValue(), 10.0f / 127.0f);
    EXPECT_FLOAT_EQ(c->GetJLibValue(), 0.3f * 127.0f);

    // The control works on its own copy of the range, so a change in the storage shows only after
    // UpdateParameterInfo. An index of 0 is not this control's tag and is passed over, while -1
    // refreshes it whatever its tag.
    storage.SetJLibMaxValue(1, 99.0f);
    c->UpdateParameterInfo(0);
    EXPECT_EQ(c->GetJLibMaxValue(), 127.0f) << "another parameter's change is not this control's";
    c->UpdateParameterInfo(-1);
    EXPECT_EQ(c->GetJLibMaxValue(), 99.0f);
}

// With no storage and no procedures the normalized and the JLib value are the same number. A wheel
// step is then one whole unit: 0.3 + 1 overshoots the range and is broadcast as its top, 1.0.
TEST_F(Control, WithoutStorageOrProceduresConversionsAreIdentityAndStepsWholeUnits)
{
    JControl* c = Make(-1);
    EXPECT_EQ(c->NormalizedToJLib(0.3f), 0.3f);
    c->SetValue(0.3f);
    EXPECT_TRUE(c->MouseWheel(&event, JPoint{}, 1, 0));
    EXPECT_THAT(listener.got, ElementsAre(Pair(-1, 1.0f)));
    EXPECT_EQ(c->GetValue(), 0.3f) << "the control waits for the value to come back";
}

TEST_F(Control, ProceduresOfItsOwnComeBeforeTheStorage)
{
    JControl* c = Make(0);
    c->SetParameterStorage(&storage);
    // The range is set after the storage, since SetParameterStorage loads the storage's range and
    // would overwrite these two values.
    c->SetJLibMinValue(-10.0f);
    c->SetJLibMaxValue(10.0f);
    c->SetNormalizedToJLibConvProc(LinearToJLib);
    c->SetJLibToNormalizedConvProc(LinearToNormalized);
    EXPECT_FLOAT_EQ(c->NormalizedToJLib(0.75f), 5.0f);
    EXPECT_FLOAT_EQ(c->JLibToNormalized(-5.0f), 0.25f);
    char text[8];
    // The control converts 1.0 to 10 itself and lets the storage only format it; the storage's own
    // range would have given 127. The length of 7 leaves the last of the 8 bytes for the
    // terminator.
    c->NormalizedToDisplay(1.0f, text, 7);
    EXPECT_STREQ(text, "10") << "without a text of its own the storage shows the converted value";
}

// A text procedure gets no length, so its output must not go straight into the caller's buffer.
// With a length of 3 the caller gets "123" and a terminator at index 3, and index 4 still holds
// its 'x'. A direct write would have left a '5' there.
TEST_F(Control, AnOwnTextLongerThanLenIsCutAndTerminatedAtLen)
{
    JControl* c = Make(-1);
    c->SetTextConvProc([](float, char* text) { std::strcpy(text, "1234567"); });
    char text[8];
    std::memset(text, 'x', sizeof text);
    c->JLibToDisplay(0.0f, text, 3);
    // The explicit length of 5 keeps the embedded terminator and the byte after it in the
    // comparison; without it the string would end at "123".
    EXPECT_EQ(std::string(text, 5), std::string("123\0x", 5));
}

// The buffer is filled with 'x' before each call, so an empty text can only come from a terminator
// that the call wrote. Tag 5 lies beyond the three parameters of the storage.
TEST_F(Control, DisplayWithoutProcedureOrStorageIsAnEmptyText)
{
    JControl* c = Make(-1);
    char text[8];
    std::memset(text, 'x', sizeof text);
    c->NormalizedToDisplay(0.5f, text, 7);
    EXPECT_STREQ(text, "");
    JControl* outside = Make(5);
    outside->SetParameterStorage(&storage);
    std::memset(text, 'x', sizeof text);
    outside->JLibToDisplay(1.0f, text, 7);
    EXPECT_STREQ(text, "") << "a tag outside the storage shows nothing";
}

// One key press: the starting value, the key code, whether the press counts as handled and
// broadcasts, and the value expected in that broadcast.
struct KeyRow
{
    const char* name;
    long keyCode;
    float from;
    bool broadcast;
    float to;
};

class Keys : public Control, public testing::WithParamInterface<KeyRow>
{
};

// The return value of KeyDown and the broadcast go together: a press that moves nothing reports
// false and leaves the listener empty.
TEST_P(Keys, StepTheParameterAndBroadcastOnlyWhenTheValueMoves)
{
    const KeyRow& row = GetParam();
    JControl* c = Make(0);
    c->SetParameterStorage(&storage);
    // Comes after SetParameterStorage, which would otherwise replace the row's starting value with
    // the stored one.
    c->SetValue(row.from);
    EXPECT_EQ(c->KeyDown(&event, 'x', 0, row.keyCode, 0), row.broadcast);
    if (row.broadcast)
    {
        ASSERT_EQ(listener.got.size(), 1u);
        EXPECT_FLOAT_EQ(listener.got[0].second, row.to);
    }
    else
    {
        EXPECT_THAT(listener.got, IsEmpty());
    }
}

// A step is 0.01 of the normalized range and a page is ten steps, so PageDown takes 0.5 to 0.4. Up
// at 1.0 is held at 1.0, which is no change, so nothing is sent. The closing lambda puts the row's
// name into the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Codes, Keys,
                         testing::Values(KeyRow{"EndGoesToTheTop", kKVP_KeyEnd, 0.5f, true, 1.0f},
                                         KeyRow{"HomeGoesToTheBottom", kKVP_KeyHome, 0.5f, true, 0.0f},
                                         KeyRow{"PageDownTenSteps", kKVP_KeyPageDown, 0.5f, true, 0.4f},
                                         KeyRow{"PageUpTenSteps", kKVP_KeyPageUp, 0.5f, true, 0.6f},
                                         KeyRow{"LeftOneStepDown", kKVP_KeyLeft, 0.5f, true, 0.49f},
                                         KeyRow{"UpOneStepUp", kKVP_KeyUp, 0.5f, true, 0.51f},
                                         KeyRow{"RightOneStepUp", kKVP_KeyRight, 0.5f, true, 0.51f},
                                         KeyRow{"DownOneStepDown", kKVP_KeyDown, 0.5f, true, 0.49f},
                                         KeyRow{"UpAtTheTopStays", kKVP_KeyUp, 1.0f, false, 1.0f},
                                         KeyRow{"ReturnIsNotAStep", 12, 0.5f, false, 0.5f}),
                         [](const testing::TestParamInfo<KeyRow>& info) { return info.param.name; });

// Three items give steps of one third with values at their middles: item 1 is 1.5 / 3 = 0.5. The
// wheel sends item 2, 2.5 / 3 = 5/6.
TEST_F(Control, TheWheelStepsAnItemizedParameterByItems)
{
    JControl* c = Make(2);
    c->SetParameterStorage(&storage);
    EXPECT_FLOAT_EQ(c->GetValue(), 0.5f);
    EXPECT_TRUE(c->MouseWheel(&event, JPoint{}, 1, 0));
    // Starts from 0.5 again, as the wheel's broadcast did not change the control, and so sends
    // item 0, 0.5 / 3 = 1/6. A held key steps like a pressed one, and releasing it sends nothing.
    EXPECT_TRUE(c->KeyRepeat(&event, 'x', 0, kKVP_KeyDown, 0));
    EXPECT_FALSE(c->KeyUp(&event, 'x', 0, kKVP_KeyDown, 0));
    ASSERT_EQ(listener.got.size(), 2u);
    EXPECT_FLOAT_EQ(listener.got[0].second, 5.0f / 6.0f);
    EXPECT_FLOAT_EQ(listener.got[1].second, 1.0f / 6.0f);
}

// The press with the Meta modifier sends the default under the control's tag, yet returns false
// and leaves the value at 0.2. The modifier queries answer false once their feature is switched
// off.
TEST_F(Control, SetDefaultBroadcastsTheDefaultAndKeepsTheValue)
{
    JControl* c = Make(4);
    c->SetDefaultValue(0.7f);
    c->SetValue(0.2f);
    EXPECT_FALSE(c->DoMouseDown_SetDefault(&event, JPoint{1, 1}, 1, kKVP_ModifierMeta, 0));
    EXPECT_THAT(listener.got, ElementsAre(Pair(4, 0.7f)));
    EXPECT_EQ(c->GetValue(), 0.2f);
    EXPECT_TRUE(c->IsSetDefault(kKVP_ModifierMeta));
    EXPECT_TRUE(c->IsFineMode(kKVP_ModifierShift));
    c->UseFineMode(false);
    c->UseSetDefault(false);
    EXPECT_FALSE(c->IsSetDefault(kKVP_ModifierMeta));
    EXPECT_FALSE(c->IsFineMode(kKVP_ModifierShift));
    c->Hide();
    EXPECT_FALSE(c->DoMouseDown_SetDefault(&event, JPoint{1, 1}, 1, 0, 0));
    EXPECT_EQ(listener.got.size(), 1u);
}

// Mix-ins drawn onto a recording canvas.
class MixIns : public testing::Test
{
protected:
    // Shared with the canvas, which writes its calls here; it must be declared first, as the
    // canvas takes it when it is built.
    std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
    RecordingCanvasImp screen{log, "screen", 300, 200};
    JOnscreenCanvas canvas{&screen};
    // The first number, 12, appears in the log as "#12". The strip is 22 wide and 682 high, enough
    // for 31 frames of 22.
    JBitmap strip{new RecordingBitmapImp(12, 22, 682)};
    JBitmap other{new RecordingBitmapImp(13, 50, 50)};
};

// A control of every mix-in, as a panel would combine them.
class AllMixIns : public JDrawBack,
                  public JDrawLine,
                  public JDrawText,
                  public JDrawKnob,
                  public JDrawFont,
                  public JDrawAnim,
                  public JDrawPile
{
};

// Until a setter has been called a mix-in has nothing to draw, so a control may call its draw
// methods unconditionally.
TEST_F(MixIns, AFreshMixInDrawsNothingInEitherLook)
{
    // Every draw method carries its mix-in's name, so the seven bases can meet in one class
    // without ambiguous calls.
    AllMixIns m;
    const JRect r{0, 0, 10, 10};
    m.Draw_DrawBack(&canvas, 0, r);
    m.DisableDraw_DrawBack(&canvas, 0, r);
    m.Draw_DrawLine(&canvas, 0, JPoint{}, JPoint{1, 1});
    m.Draw_DrawText(&canvas, 0, r, "a");
    m.Draw_DrawKnob(&canvas, 0, r);
    m.Draw_DrawFont(&canvas, 0, r, "a");
    m.Draw_DrawAnim(&canvas, 0, r, 1);
    m.DisableDraw_DrawPile(&canvas, 0, r, 1, 3);
    EXPECT_THAT(log->calls, IsEmpty());
}

// The setter called last decides what is drawn, so the colour wins at first. The bitmap set
// earlier is kept with its offset, and DrawBackBitmap brings it back without setting it again.
// After DrawBackOff, and with a null disable bitmap, nothing more reaches the log.
TEST_F(MixIns, BackgroundSwitchesBetweenColourAndTheKeptBitmap)
{
    JDrawBack back;
    const JRect r{0, 0, 10, 10};
    back.SetBackBitmap(&strip, JPoint{0, 22});
    back.SetBackColor(JColor{1, 2, 3});
    back.Draw_DrawBack(&canvas, 0, r);
    back.DrawBackBitmap();
    back.Draw_DrawBack(&canvas, 0, r);
    back.DrawBackOff();
    back.Draw_DrawBack(&canvas, 0, r);
    back.SetDisableBackBitmap(nullptr, JPoint{});
    back.DisableDraw_DrawBack(&canvas, 0, r);
    EXPECT_THAT(log->calls, ElementsAre("screen.SetColor 1 2 3", "screen.FillRect 0 0 10 10",
                                        "screen.DrawBitmapCopy #12 0 0 10 10 from 0 22"));
}

struct AnimRow
{
    const char* name;
    long frameCount;
    long frameHeight;
    long frame;
    long fromY;
};

class Anim : public MixIns, public testing::WithParamInterface<AnimRow>
{
};

// The source row is the frame, held to the strip, times the frame height: frame 40 of 31 becomes
// 30 x 10 = 300 and frame -3 becomes 0. A height of zero takes the rectangle's height, so frame 5
// starts at 5 x 22 = 110. The offset of 4 moves the source column.
TEST_P(Anim, DrawsOneFrameOfTheStripHeldToTheStrip)
{
    const AnimRow& row = GetParam();
    JDrawAnim anim;
    anim.SetAnimBitmap(&strip, row.frameCount, row.frameHeight, JPoint{4, 0});
    anim.Draw_DrawAnim(&canvas, 0, JRect{0, 0, 22, 22}, row.frame);
    EXPECT_THAT(log->calls, ElementsAre(std::string("screen.DrawBitmapCopy #12 0 0 22 22 from 4 ") +
                                        std::to_string(row.fromY)));
}

INSTANTIATE_TEST_SUITE_P(Frames, Anim,
                         testing::Values(AnimRow{"BelowZeroIsTheFirst", 31, 10, -3, 0},
                                         AnimRow{"PastTheEndIsTheLast", 31, 10, 40, 300},
                                         AnimRow{"HeightZeroIsTheRectangles", 31, 0, 5, 110}),
                         [](const testing::TestParamInfo<AnimRow>& info) { return info.param.name; });

// With a count of zero or less there is no last frame to hold to, so both looks skip the drawing.
TEST_F(MixIns, AStripWithoutFramesDrawsNothing)
{
    JDrawAnim anim;
    anim.SetAnimBitmap(&strip, 0, 22, JPoint{});
    anim.Draw_DrawAnim(&canvas, 0, JRect{0, 0, 22, 22}, 0);
    anim.SetDisableAnimBitmap(&strip, -4, 22, JPoint{});
    anim.DisableDraw_DrawAnim(&canvas, 0, JRect{0, 0, 22, 22}, 3);
    EXPECT_THAT(log->calls, IsEmpty());
}

// A glyph's row is its position in the character list times the glyph height, so '4' is read from
// y = 40. Unknown characters such as '?' show the first glyph. With no alignment flags the text
// sits at the right and bottom: two glyphs of 7 start at 100 - 14 = 86 and y = 30 - 10 = 20.
TEST_F(MixIns, GlyphTextStandsInOneColumnOfTheBitmap)
{
    JDrawFont font;
    font.SetFontBitmap(&strip, "0123456789", 7, 10, 0, JPoint{0, 0});
    font.Draw_DrawFont(&canvas, 0, JRect{0, 0, 100, 30}, "42");
    font.Draw_DrawFont(&canvas, 0, JRect{0, 0, 100, 30}, "?");
    EXPECT_THAT(log->calls, ElementsAre("screen.DrawBitmapCopy #12 86 20 93 30 from 0 40",
                                        "screen.DrawBitmapCopy #12 93 20 100 30 from 0 20",
                                        "screen.DrawBitmapCopy #12 93 20 100 30 from 0 0"));
    log->Clear();
    // Centred, the 14 pixels of text start at (100 - 14) / 2 = 43, and the top flag moves them to
    // y = 0.
    font.SetFontBitmap(&strip, "0123456789", 7, 10, kKVP_TextAlignHCenter | kKVP_TextAlignTop, JPoint{0, 0});
    font.Draw_DrawFont(&canvas, 0, JRect{0, 0, 100, 30}, "42");
    EXPECT_THAT(log->Only({"DrawBitmapCopy"}), ElementsAre("screen.DrawBitmapCopy #12 43 0 50 10 from 0 40",
                                                           "screen.DrawBitmapCopy #12 50 0 57 10 from 0 20"));
}

// A mode, the length given to the second image, and the exact calls expected. In the modes used
// here, 1 splits horizontally and 8 starts the second image from the far end; 9 combines both.
struct PileRow
{
    const char* name;
    long mode;
    long length;
    std::vector<std::string> calls;
};

class Pile : public MixIns, public testing::WithParamInterface<PileRow>
{
};

// The first image is drawn on what the second leaves free, and each is read from the same place in
// its bitmap as it takes in the rectangle, so a moving border does not shift the pictures. An
// image without any area gets no call. A length of 80 is held to the height of 50.
TEST_P(Pile, SplitsTheRectangleBetweenTheTwoImages)
{
    const PileRow& row = GetParam();
    JDrawPile pile;
    pile.SetPileBitmap(&other, JPoint{0, 0}, &strip, JPoint{0, 0});
    pile.Draw_DrawPile(&canvas, 0, JRect{0, 0, 40, 50}, row.mode, row.length);
    EXPECT_EQ(log->calls, row.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Pile,
    testing::Values(
        PileRow{"HorizontalNothingOfTheSecond", 1, 0, {"screen.DrawBitmapCopy #13 0 0 40 50 from 0 0"}},
        PileRow{"HorizontalAllOfTheSecond", 1, 40, {"screen.DrawBitmapCopy #12 0 0 40 50 from 0 0"}},
        PileRow{"HorizontalFromTheLeft",
                1,
                10,
                {"screen.DrawBitmapCopy #13 10 0 40 50 from 10 0",
                 "screen.DrawBitmapCopy #12 0 0 10 50 from 0 0"}},
        PileRow{"HorizontalFromTheRight",
                9,
                10,
                {"screen.DrawBitmapCopy #13 0 0 30 50 from 0 0",
                 "screen.DrawBitmapCopy #12 30 0 40 50 from 30 0"}},
        PileRow{"VerticalFromTheBottom",
                8,
                10,
                {"screen.DrawBitmapCopy #13 0 0 40 40 from 0 0",
                 "screen.DrawBitmapCopy #12 0 40 40 50 from 0 40"}},
        PileRow{"LongerThanTheRectangleIsHeld", 0, 80, {"screen.DrawBitmapCopy #12 0 0 40 50 from 0 0"}}),
    [](const testing::TestParamInfo<PileRow>& info) { return info.param.name; });

// The records are passed on in a fixed sequence: colour, width and style before the line, colour
// and font before the text. The text call after DrawTextOff adds nothing to the log.
TEST_F(MixIns, LineAndTextUseTheirRecords)
{
    AllMixIns m;
    m.SetLineInfo(JColor{9, 9, 9}, 2, 1);
    m.Draw_DrawLine(&canvas, 0, JPoint{1, 2}, JPoint{3, 4});
    m.SetTextInfo(JColor{5, 5, 5}, 18, 4, 0);
    m.Draw_DrawText(&canvas, 0, JRect{0, 0, 27, 10}, "Top");
    m.DrawTextOff();
    m.Draw_DrawText(&canvas, 0, JRect{0, 0, 27, 10}, "Top");
    EXPECT_THAT(log->calls,
                ElementsAre("screen.SetColor 9 9 9", "screen.SetPenWidth 2", "screen.SetPenStyle 1",
                            "screen.MoveTo 1 2", "screen.LineTo 3 4", "screen.SetColor 5 5 5",
                            "screen.SetFont 4 0", "screen.DrawText 'Top' 0 0 27 10 flags 18"));
}

} // namespace control_test
