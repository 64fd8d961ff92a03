/*
 * Checks the text fields from typed characters to broadcast value and from value to drawn text. An
 * analyzer first accepts or refuses a text and tidies it in place, and only an accepted text is
 * converted to a number. A JTextEdit joins this with two ways of editing: vertical drags that
 * count pixels into steps, and typing, which runs through a back end that the tests script. Typing
 * begins with TakeFocus and ends with LooseFocus, whose argument decides between commit and
 * cancel. The last tests look at buffer lengths and at drawing, both as text and as bitmap cells.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrameworkTestSupport.h"
#include "effectframework/JConvProcs.h"
#include "effectframework/JTextEdit.h"

namespace text_edit_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr long kLeft = 1;

// For a refused text the last two fields are fillers that the test does not compare.
struct AnalysisRow
{
    const char* typed;
    bool accepted;
    const char* tidied;
    float value;
};

class RealAnalysis : public testing::TestWithParam<AnalysisRow>
{
};

// Analysis writes the tidied text over its input, so the literal is copied to a writable buffer
// first. Convert then reads that same buffer and relies on the spaces being gone.
TEST_P(RealAnalysis, ChecksTidiesAndConverts)
{
    const AnalysisRow& row = GetParam();
    char text[64];
    std::strcpy(text, row.typed);
    JTextAnalyzerReal real;
    EXPECT_EQ(real.Analysis(text), row.accepted) << "'" << row.typed << "'";
    if (row.accepted)
    {
        EXPECT_STREQ(text, row.tidied);
        EXPECT_FLOAT_EQ(real.Convert(text), row.value);
    }
}

// Spaces are dropped even between digits, so " 1 2.5 k" becomes "12.5k" and 12.5 x 1000. A unit
// letter must come last and follow a number, which rules out "k5", "1k5" and "M". Its case counts:
// "m" divides by 1000 and "M" multiplies by a million. Signs or a point without digits pass and
// convert to 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, RealAnalysis,
    testing::Values(AnalysisRow{" 1 2.5 k", true, "12.5k", 12500.0f}, AnalysisRow{"k5", false, "", 0},
                    AnalysisRow{"1k5", false, "", 0}, AnalysisRow{"", false, "", 0},
                    AnalysisRow{"   ", false, "", 0}, AnalysisRow{"-", true, "-", 0.0f},
                    AnalysisRow{"+-.", true, "+-.", 0.0f}, AnalysisRow{"3n", true, "3n", 0.000003f},
                    AnalysisRow{"2M", true, "2M", 2000000.0f}, AnalysisRow{"-250m", true, "-250m", -0.25f},
                    AnalysisRow{"1e3", false, "", 0}, AnalysisRow{"M", false, "", 0}));

struct NoteRow
{
    const char* typed;
    bool accepted;
    float note;
};

class MidiAnalysis : public testing::TestWithParam<NoteRow>
{
};

// ASSERT_EQ ends a row whose acceptance is wrong, so Convert is not run on a text that should have
// been refused.
TEST_P(MidiAnalysis, TakesNoteNamesAndNumbers)
{
    char text[64];
    std::strcpy(text, GetParam().typed);
    JTextAnalyzerMidi midi;
    ASSERT_EQ(midi.Analysis(text), GetParam().accepted) << "'" << GetParam().typed << "'";
    if (GetParam().accepted)
    {
        EXPECT_FLOAT_EQ(midi.Convert(text), GetParam().note);
    }
}

// A name is worth (octave + 2) x 12 plus its place in the octave: C#3 is 5 x 12 + 1 = 61, and a-1
// is 12 + 9 = 21. Case and spaces do not matter, and plain numbers pass too. Flats and H are
// unknown, and G#8 would be 128, above the last note 127.
INSTANTIATE_TEST_SUITE_P(Texts, MidiAnalysis,
                         testing::Values(NoteRow{"c-2", true, 0}, NoteRow{"g8", true, 127},
                                         NoteRow{"C#3", true, 61}, NoteRow{"c#3", true, 61},
                                         NoteRow{"C# 3", true, 61}, NoteRow{"60", true, 60},
                                         NoteRow{"a-1", true, 21}, NoteRow{"B7", true, 119},
                                         NoteRow{"Db3", false, 0}, NoteRow{"H3", false, 0},
                                         NoteRow{"G#8", false, 0}));

// The index into the table is the note number, so C#-1 stands at 12 + 1 = 13. The null after entry
// 127 lets a search stop without knowing the length.
TEST(NoteNames, RunFromCMinus2ToG8ThenNull)
{
    EXPECT_STREQ(kKVP_TextAnalyzerMidi_IsNoteNum[0], "C-2");
    EXPECT_STREQ(kKVP_TextAnalyzerMidi_IsNoteNum[13], "C#-1");
    EXPECT_STREQ(kKVP_TextAnalyzerMidi_IsNoteNum[60], "C3");
    EXPECT_STREQ(kKVP_TextAnalyzerMidi_IsNoteNum[127], "G8");
    EXPECT_EQ(kKVP_TextAnalyzerMidi_IsNoteNum[128], nullptr);
}

// A typing back end the test opens and closes: it takes the focus when `opens` is set and then edits until
// LooseFocus; its text is what the test types.
class ScriptedTextEditImp : public JTextEditImp
{
public:
    bool opens = true;
    bool open = false;
    std::string text;
    // Text and focus calls are not logged here, so lists compared with this one hold only drawing,
    // mouse, key and closing calls.
    std::vector<std::string> calls;

    void SetText(const char* t) override { text = t; }
    void GetText(char* t, long len) override { KVP_CopyText(t, KVP_TextSize(len), text.c_str()); }
    bool TakeFocus(JEvent*, const JPoint&, long, long, unsigned long) override
    {
        open = opens;
        return open;
    }
    bool LooseFocus(bool commit) override
    {
        calls.push_back(commit ? "commit" : "cancel");
        open = false;
        return true;
    }
    bool IsEdit() override { return open; }
    void Draw(JCanvas*, unsigned long) override { calls.push_back("Draw"); }
    bool MouseDown(JEvent*, const JPoint&, long, long, unsigned long) override
    {
        calls.push_back("MouseDown");
        return true;
    }
    bool KeyDown(JEvent*, char key, long, long, unsigned long) override
    {
        calls.push_back(std::string("KeyDown ") + key);
        return true;
    }
};

// A field at (0, 0)-(40, 10) over a display range 0 .. 10 (linear), in an editor whose wrapper hands it the
// scripted back end; the listener hands every value back.
class Field : public testing::Test
{
protected:
    // Builds a new field for the given edit mode and maximum. The scripted back end must be in the
    // wrapper before Create runs. A second call replaces both the field and the pointer to the
    // back end, so pointers kept from the first call must not be used afterwards.
    JTextEdit* Make(long mode, float max = 10.0f)
    {
        wrapper.nextTextEditImp = imp = new ScriptedTextEditImp;
        field.reset(JTextEdit::Create(&editor, JRect{0, 0, 40, 10}, 2, mode));
        field->SetJLibMaxValue(max);
        field->SetNormalizedToJLibConvProc(LinearConvVSTtoJLIB);
        field->SetJLibToNormalizedConvProc(LinearConvJLIBtoVST);
        field->SetTextConvProc(Float2Str5_1);
        echo.control = field.get();
        field->AddListener(&echo);
        return field.get();
    }

    // The recorded cursor is set to the press point first, because DragBy measures its distance
    // from there.
    bool Press(JPoint p, long buttons = kLeft, long modifiers = 0)
    {
        imp2.cursor = p;
        return field->MouseDown(&event, p, buttons, modifiers, 1000);
    }

    // A drag by dy pixels down (negative: up) from the press point, as the hidden cursor returns each time.
    void DragBy(long dy, long modifiers = 0)
    {
        field->MouseDragged(&event, JPoint{imp2.cursor.x, imp2.cursor.y + dy}, kLeft, modifiers, 1010);
    }

    RecordingWrapper wrapper;
    // The editor is declared after the wrapper it uses and before the field built on it, so
    // destruction runs in the reverse order: field, editor, wrapper.
    JGuiEditor editor{&wrapper};
    ScriptedTextEditImp* imp = nullptr;
    std::unique_ptr<JTextEdit> field;
    Echo echo;
    TestClock clock;
    RecordingEventImp imp2{clock};
    JEvent event{&imp2};
};

// One step is 1 on the display and so 0.1 in the value. Pixels add up over several drags: three
// give nothing and the fourth completes the step to 0.6. With Shift the sixteenth single pixel
// does, and the second press continues from 0.6 to 0.7.
TEST_F(Field, ARangeOfTenNeedsFourPixelsPerStepAndSixteenWithShift)
{
    Make(2);
    field->SetValue(0.5f);
    ASSERT_TRUE(Press(JPoint{20, 5}));
    EXPECT_THAT(imp2.cursorCalls, testing::Contains("HideCursor"));
    DragBy(-3);
    EXPECT_THAT(echo.got, IsEmpty());
    DragBy(-1);
    ASSERT_EQ(echo.got.size(), 1u);
    EXPECT_NEAR(echo.got.back(), 0.6f, 1e-6f);
    field->MouseUp(&event, JPoint{20, 5}, 0, 0, 1020);

    echo.got.clear();
    ASSERT_TRUE(Press(JPoint{20, 5}, kLeft, kKVP_ModifierShift));
    for (int i = 0; i < 15; ++i)
        DragBy(-1, kKVP_ModifierShift);
    EXPECT_THAT(echo.got, IsEmpty());
    DragBy(-1, kKVP_ModifierShift);
    ASSERT_EQ(echo.got.size(), 1u);
    EXPECT_NEAR(echo.got.back(), 0.7f, 1e-6f);
}

// The start is one step below the maximum, so of the five pixels up only the first has an effect.
// The other four are not kept as a debt, and one pixel down leads straight back to 126 / 127.
TEST_F(Field, ARangeOf127StepsEveryPixelAndTurnsBackAtTheTopAtOnce)
{
    Make(2, 127.0f);
    field->SetValue(126.0f / 127.0f);
    ASSERT_TRUE(Press(JPoint{20, 5}));
    DragBy(-5);
    EXPECT_FLOAT_EQ(echo.got.back(), 1.0f);
    DragBy(1);
    EXPECT_NEAR(echo.got.back(), 126.0f / 127.0f, 1e-6f) << "the first pixel back makes a step";
    field->MouseUp(&event, JPoint{20, 5}, 0, 0, 1020);
    EXPECT_EQ(imp2.cursorCalls.back(), "ShowCursor");
}

TEST_F(Field, EditModeZeroTakesNoMouse)
{
    Make(0);
    EXPECT_FALSE(field->GetMouseEnabled());
    EXPECT_FALSE(Press(JPoint{20, 5}));
}

// Mode 2 knows no typing, so a double click starts a drag like any press and TakeFocus refuses. In
// mode 3 MouseDown turns the double click down and TakeFocus opens the editor, which also fails
// when the back end stays closed.
TEST_F(Field, DoubleClickIsAPressInModeTwoAndTypingInModeThree)
{
    Make(2);
    EXPECT_TRUE(Press(JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick));
    EXPECT_FALSE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0));

    Make(3);
    imp->opens = false;
    EXPECT_FALSE(Press(JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick));
    EXPECT_FALSE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0))
        << "a back end that opens no editor";
    EXPECT_THAT(echo.got, IsEmpty());
}

TEST_F(Field, TypingCommitsAnAcceptedTextAndDropsARefusedOne)
{
    Make(3);
    field->SetValue(0.25f);
    ASSERT_TRUE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0));
    EXPECT_EQ(imp->text, "  2.5") << "the editor is offered the display text";
    EXPECT_TRUE(Press(JPoint{20, 5}));
    EXPECT_TRUE(field->KeyDown(&event, '7', 0, 0, 0));
    imp->text = " 7 . 5";
    field->LooseFocus(true);
    ASSERT_EQ(echo.got.size(), 1u);
    EXPECT_FLOAT_EQ(echo.got[0], 0.75f);

    ASSERT_TRUE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0));
    imp->text = "7x";
    field->LooseFocus(true);
    ASSERT_TRUE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0));
    imp->text = "9";
    field->LooseFocus(false);
    EXPECT_EQ(echo.got.size(), 1u);
    EXPECT_THAT(imp->calls, ElementsAre("MouseDown", "KeyDown 7", "commit", "commit", "cancel"));
}

// The note analyzer takes the place of the one for numbers. The maximum of 127 makes the display
// value a note number, so c#3 becomes 61 / 127.
TEST_F(Field, ANoteFieldCommitsNoteNames)
{
    Make(3, 127.0f);
    field->SetTextAnalyzer(new JTextAnalyzerMidi);
    ASSERT_TRUE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0));
    imp->text = "c#3";
    field->LooseFocus(true);
    ASSERT_EQ(echo.got.size(), 1u);
    EXPECT_FLOAT_EQ(echo.got[0], 61.0f / 127.0f);
}

// DoDraw clips to the field's frame and then leaves the drawing to the back end instead of
// painting the text itself. The update flag is cleared all the same, so the field does not keep
// asking to be drawn.
TEST_F(Field, WhileEditingTheBackEndDraws)
{
    Make(3);
    Screen screen;
    field->SetValue(0.5f);
    ASSERT_TRUE(field->TakeFocus(&event, JPoint{20, 5}, kLeft | kKVP_ButtonDoubleClick, 0, 0));
    field->DoDraw(&screen.canvas, 0);
    EXPECT_THAT(imp->calls, ElementsAre("Draw"));
    EXPECT_THAT(screen.log->Only({"SetClipRect"}), ElementsAre("screen.SetClipRect 0 0 40 10"));
    EXPECT_FALSE(field->GetUpdateFlag());
}

TEST(TextField, GetTextCutsAtLenAndTerminates)
{
    JTextEdit field(nullptr, JRect{0, 0, 10, 10}, 0);
    field.SetText("12345");
    char buffer[5];
    // Filling the buffer first shows that the terminator is really written in the fifth byte and
    // was not there by chance.
    std::memset(buffer, 'x', sizeof buffer);
    field.GetText(buffer, 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("1234\0", 5));
    const std::string longText(300, 'a');
    field.SetText(longText.c_str());
    // There is room for 299 characters here, so the cut to 255 comes from the field and not from
    // the buffer.
    char all[300];
    field.GetText(all, 299);
    EXPECT_EQ(std::strlen(all), 255u);
}

// The conversion makes ten characters, "    12.500". The length 6 cuts this after "12" and leaves
// the terminator out of the count, so it needs 7 of the 8 bytes.
TEST(TextField, EditTimeConversionWritesAtMostLenCharacters)
{
    JTextEdit field(nullptr, JRect{0, 0, 10, 10}, 0);
    field.SetTextConvProcByEdit(Float2Str10_3);
    char text[8];
    field.JLibToDisplayByEdit(12.5f, text, 6);
    EXPECT_STREQ(text, "    12");
}

// The value 0.07 becomes 7 in a range of 100 and is padded with zeros to three digits. The flags 2
// | 16 are passed on as 18.
TEST(TextField, ReadOutsDrawTheDisplayTextOfTheValue)
{
    Screen screen;
    std::unique_ptr<JDrawTextEdit> field(
        JDrawTextEdit::Create(nullptr, JRect{10, 10, 50, 20}, 0, JColor{1, 2, 3}, 2 | 16, 0, 0, 0));
    field->SetTextConvProc(Float2StrShort3_0);
    field->SetNormalizedToJLibConvProc(LinearConvVSTtoJLIB);
    field->SetJLibMaxValue(100.0f);
    field->SetValue(0.07f);
    field->DoDraw(&screen.canvas, 0);
    EXPECT_THAT(screen.log->Only({"DrawText", "SetColor"}),
                ElementsAre("screen.SetColor 1 2 3", "screen.DrawText '007' 10 10 50 20 flags 18"));
}

// Cells are 9 pixels high and stacked in the order of the map string: "-" is entry 11 and starts
// at y 99, "." is entry 10 at y 90. Four characters of 6 pixels end at the right edge 60, so the
// first starts at 36, and the bottom edge 30 puts their top at 21.
TEST(FontTextField, DrawsEachCharacterAsItsCellRightAndBottomAligned)
{
    Screen screen;
    JBitmap font(new RecordingBitmapImp(8, 6, 9 * 12, nullptr));
    std::unique_ptr<JFontTextEdit> field(JFontTextEdit::Create(
        nullptr, JRect{10, 10, 60, 30}, 0, &font, "0123456789.-", 6, 9, 4 | 32, JPoint{0, 0}, 0));
    field->SetText("-1.5");
    field->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #8 36 21 42 30 from 0 99",
                                            "screen.DrawBitmapCopy #8 42 21 48 30 from 0 9",
                                            "screen.DrawBitmapCopy #8 48 21 54 30 from 0 90",
                                            "screen.DrawBitmapCopy #8 54 21 60 30 from 0 45"));

    screen.log->Clear();
    // The text rectangle is relative to the frame at (10, 10) and becomes (10, 10)-(30, 20).
    // Aligned right and bottom, one cell starts at 30 - 6 = 24 and 20 - 9 = 11.
    field->SetFontSize(JRect{0, 0, 20, 10});
    field->SetText("x");
    field->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #8 24 11 30 20 from 0 0"))
        << "a character not in the map draws cell 0, in the text rectangle moved by the frame";
}

} // namespace text_edit_test
