/*
 * Checks CTextSlider, a text field whose value changes by dragging, keys, wheel turns or typed
 * entry, against a recording memory API and fake pointer, modifier and timer seams. slider()
 * creates a field, optionally with a parameter address; a test then sets its properties and calls
 * bind() when the parameter is to take part. Tests without an address work on the field's own
 * value alone. The results are read from the field, from its open editor, or from the writes,
 * gestures and undo steps the API recorded. Groups that differ only in data are run from tables of
 * cases.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "utilities/EditFields.h"
#include "widgets/TextSlider.h"

namespace text_slider_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

// All parameters below belong to this element; the numbers that follow tell them apart.
constexpr int kElement = 8;

// Parameters by range, and parameters with value texts.
constexpr int kSeven = 1;    // 0..7
constexpr int kSixteen = 2;  // 0..16
constexpr int kThirty = 3;   // 0..32
constexpr int kLevel = 4;    // 0..127, default 64
constexpr int kThousand = 5; // 0..1000
constexpr int kFreq = 6;     // "1.0k", "1.2k", "1.4k", "1.6k", "2.0k"
constexpr int kWave = 7;     // "Sine", "Saw", "Square", "Noise"
constexpr int kSemi = 8;     // "-1semi", "0semi", "+1semi"

// The field: 60 x 16, its centre ((60 - 1) / 2, (16 - 1) / 2).
constexpr QPoint kCentre(29, 7);

// The fixture shared by all groups: it holds the parameters and a page on which the fields are
// placed.
class TextSlider : public testing::Test
{
protected:
    void SetUp() override
    {
        // The parameters all start at 0 and have no alternative default, so the calls below give
        // only what differs: the maximum, the default and the texts.
        const auto add = [this](const char* name, int param, int maximum, int defaultValue, QStringList texts)
        {
            api.addParameter(QString::fromLatin1(name),
                             Parameter{kElement, param, 0, maximum, defaultValue, std::nullopt, texts});
        };
        add("kTest/kSeven", kSeven, 7, 0, {});
        add("kTest/kSixteen", kSixteen, 16, 0, {});
        add("kTest/kThirty", kThirty, 32, 0, {});
        add("kTest/kLevel", kLevel, 127, 64, {});
        add("kTest/kThousand", kThousand, 1000, 0, {});
        add("kTest/kFreq", kFreq, 4, 0, {"1.0k", "1.2k", "1.4k", "1.6k", "2.0k"});
        // None of these texts contains a digit, which the tests of numeric and of typed text entry
        // rely on.
        add("kTest/kWave", kWave, 3, 0, {"Sine", "Saw", "Square", "Noise"});
        add("kTest/kSemi", kSemi, 2, 1, {"-1semi", "0semi", "+1semi"});
        page.resize(200, 100);
    }

    // The field belongs to the page, which deletes it. An empty address leaves it unbound.
    CTextSlider* slider(const QString& address = QString())
    {
        auto* made = new CTextSlider(&page, "value");
        made->setGeometry(10, 10, 60, 16);
        made->setNamedAddress(address);
        return made;
    }

    // Kept apart from slider() so that a test can set labels, tables or edit modes before the
    // parameter's value arrives. It covers the fields on the page at that moment; one created
    // later needs another call.
    void bind() { api.MAPI_assignServer(&page, 0); }

    // Declared before the page so that they outlive it: the page and its fields are destroyed
    // first.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

// The vertical drag
// -----------------------------------------------------------------------------------------------

struct DragCase
{
    const char* name;
    int param;
    const char* address;
    // Widget y grows downwards, so the test subtracts this from the centre to move up.
    int up; // pixels, negative down
    bool shift;
    // The change from the start value 3, which leaves room for one step down in the smallest
    // range.
    int change;
};

class TextSliderDrag : public TextSlider, public testing::WithParamInterface<DragCase>
{
};

TEST_P(TextSliderDrag, TheStepPerPixelFollowsTheRange)
{
    const DragCase& c = GetParam();
    api.setValue(kElement, c.param, 0, 3);
    CTextSlider* made = slider(QString::fromLatin1(c.address));
    bind();
    // The field takes the held keys from this seam, so the state is set before the drag begins.
    seams.modifiers.held = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
    widget_bench::press(made, kCentre);
    // A press puts the pointer at the field's centre and moves are measured from there, which is
    // why the positions are given relative to kCentre.
    widget_bench::move(made, kCentre - QPoint(0, c.up));
    EXPECT_EQ(made->value(), 3 + c.change);
    widget_bench::release(made, kCentre - QPoint(0, c.up));
    EXPECT_EQ(api.value(kElement, c.param, 0), 3 + c.change);
}

// A range of 7 needs 8 pixels for a step, so 7 pixels change nothing. A range of 16 gives 8 / 4 =
// 2 steps, 32 gives 8 / 2 = 4, and 127 one step per pixel. A range of 1000 moves 10 per pixel, so
// 2 pixels make 20, or 2 with Shift held.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSliderDrag,
    testing::Values(DragCase{"RangeSevenEightPixels", kSeven, "00kTest/kSeven", 8, false, 1},
                    DragCase{"RangeSevenSevenPixels", kSeven, "00kTest/kSeven", 7, false, 0},
                    DragCase{"RangeSevenEightDown", kSeven, "00kTest/kSeven", -8, false, -1},
                    DragCase{"RangeSixteen", kSixteen, "00kTest/kSixteen", 8, false, 2},
                    DragCase{"RangeThirtyTwo", kThirty, "00kTest/kThirty", 8, false, 4},
                    DragCase{"Range127", kLevel, "00kTest/kLevel", 8, false, 8},
                    DragCase{"Range1000TenPerPixel", kThousand, "00kTest/kThousand", 2, false, 20},
                    DragCase{"Range1000OneWithShift", kThousand, "00kTest/kThousand", 2, true, 2}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST_F(TextSlider, PastAnEndTheValueLeavesItAsSoonAsTheMouseTurns)
{
    api.setValue(kElement, kSeven, 0, 5);
    CTextSlider* made = slider(QStringLiteral("00kTest/kSeven"));
    bind();
    widget_bench::press(made, kCentre);
    // At 8 pixels a step, 100 pixels ask for 12 steps, far past the maximum of 7.
    widget_bench::move(made, kCentre - QPoint(0, 100));
    EXPECT_EQ(made->value(), 7);
    // One step down from 7 gives 6 at once. Had the overshoot been kept, the value would still
    // stand at 7 here.
    widget_bench::move(made, kCentre + QPoint(0, 8));
    EXPECT_EQ(made->value(), 6);
    widget_bench::release(made, kCentre);
}

TEST_F(TextSlider, TheCursorHidesAtTheCentreAndComesBackWhereTheDragBegan)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kLevel"));
    bind();
    // Pressed away from the centre, so that the jump to the centre and the return to the start are
    // different points.
    widget_bench::press(made, QPoint(3, 4));
    const QPoint centre = made->mapToGlobal(kCentre);
    ASSERT_EQ(seams.pointer.warps, std::vector<QPoint>{centre});
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Both moves go to the same point and both count 3 pixels, because the pointer is put back to
    // the centre after each: 64 + 3 + 3 = 70.
    widget_bench::move(made, kCentre - QPoint(0, 3));
    widget_bench::move(made, kCentre - QPoint(0, 3));
    EXPECT_EQ(made->value(), 70);
    // One jump at the press and one after each of the two moves.
    EXPECT_EQ(seams.pointer.warps.size(), 3u);
    widget_bench::release(made, kCentre);
    EXPECT_EQ(seams.pointer.warps.back(), made->mapToGlobal(QPoint(3, 4)));
    // The override cursor is application-wide, so the drag has to remove exactly the one it set;
    // otherwise the cursor would stay hidden everywhere.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(made->isDragging());
}

TEST_F(TextSlider, ADragIsOneGestureWithOneUndoStep)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kLevel"));
    bind();
    widget_bench::press(made, kCentre);
    widget_bench::move(made, kCentre - QPoint(0, 2));
    widget_bench::move(made, kCentre - QPoint(0, 2));
    widget_bench::release(made, kCentre);
    // Each move writes its own value, yet the whole drag forms one gesture, and its single undo
    // step holds 64, the value before the press.
    EXPECT_EQ(api.writtenValues(), (std::vector<int>{66, 68}));
    EXPECT_EQ(api.gestures().size(), 1u);
    const auto steps = api.undoSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 1u);
    EXPECT_EQ(steps[0][0].value, 64);
}

// Value texts
// ---------------------------------------------------------------------------------------------------------

struct TextCase
{
    const char* name;
    QString format;
    QString matchLabel;
    int value;
    QString shown;
};

// Runs the text cases on a field without an address, so the text comes from the format and the
// match label alone.
class TextSliderText : public TextSlider, public testing::WithParamInterface<TextCase>
{
};

TEST_P(TextSliderText, AnUnboundFieldPrintsItsValueUnlessItMatches)
{
    CTextSlider* made = slider();
    made->setFormatLabel(GetParam().format);
    made->setMatchLabel(GetParam().matchLabel);
    made->setMatchValue(0);
    made->setValue(GetParam().value);
    // Polishing builds the text of the value the field starts with.
    made->ensurePolished();
    EXPECT_EQ(made->displayText(), GetParam().shown);
}

// The match label replaces the number only at the match value 0; at 1 the plain number is printed.
// Without a format the value appears as a whole number.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSliderText,
    testing::Values(TextCase{"FormatOneDecimal", QStringLiteral("%.1f"), QString(), 5, QStringLiteral("5.0")},
                    TextCase{"DefaultFormat", QString(), QString(), 5, QStringLiteral("5")},
                    TextCase{"MatchValue", QString(), QStringLiteral("Off"), 0, QStringLiteral("Off")},
                    TextCase{"OtherValue", QString(), QStringLiteral("Off"), 1, QStringLiteral("1")}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(TextSlider, TheMatchLabelStandsBeforeTheBoundText)
{
    api.setValue(kElement, kWave, 0, 1);
    CTextSlider* made = slider(QStringLiteral("00kTest/kWave"));
    made->setMatchLabel(QStringLiteral("Off"));
    made->setMatchValue(0);
    made->setTableId(5);
    bind();
    EXPECT_EQ(made->displayText(), QStringLiteral("Saw"));
    EXPECT_EQ(api.lastDisplayTable(), 5);
    // Value 0 has the text "Sine", but the match label wins over it.
    made->setValue(0);
    EXPECT_EQ(made->displayText(), QStringLiteral("Off"));
}

// Gives texts that begin with a letter no plain number has, such as "L2" for 2, so a test can tell
// whether the function was used.
bool lookup(QString& text, int value)
{
    text = QStringLiteral("L%1").arg(value);
    return true;
}

TEST_F(TextSlider, ALookupFunctionGoesBeforeEverythingAndReplaceAfterIt)
{
    CTextSlider* made = slider();
    made->setLookupFunc(lookup);
    made->setMatchLabel(QStringLiteral("Off"));
    // The pattern is a regular expression applied to the finished text: the leading L of "L2" is
    // replaced, which gives "Level 2".
    made->setReplaceBefore(QStringLiteral("^L"));
    made->setReplaceAfter(QStringLiteral("Level "));
    made->setValue(2);
    EXPECT_EQ(made->displayText(), QStringLiteral("Level 2"));
    made->setLookupFunc(nullptr);
    // Without the function the text is just "1"; the pattern finds no L and changes nothing.
    made->setValue(1);
    EXPECT_EQ(made->displayText(), QStringLiteral("1"));
}

TEST_F(TextSlider, ReplaceBeforeSemiAtTheEndRemovesTheTrailingSemi)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kSemi"));
    // The dollar sign ties the match to the end of the text. No replacement is set, so the matched
    // part is simply removed.
    made->setReplaceBefore(QStringLiteral("semi$"));
    bind();
    EXPECT_EQ(made->displayText(), QStringLiteral("0"));
    made->setValue(2);
    EXPECT_EQ(made->displayText(), QStringLiteral("+1"));
    QString text;
    // Asks for the text of a value other than the current one; the replacement applies there too.
    made->stringForValue(0, text);
    EXPECT_EQ(text, QStringLiteral("-1"));
}

TEST_F(TextSlider, TheNumberOfAValueTextKeepsDigitsSignsAndPoints)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kFreq"));
    bind();
    // The k of "1.2k" is dropped and the number stays 1.2; with convertK on, the same text counts
    // as 1200.
    EXPECT_DOUBLE_EQ(made->editValue(1), 1.2);
    made->setConvertK(true);
    EXPECT_DOUBLE_EQ(made->editValue(1), 1200.0);
    EXPECT_DOUBLE_EQ(made->editValue(4), 2000.0);
    CTextSlider* wave = slider(QStringLiteral("00kTest/kWave"));
    bind();
    // "Square" leaves no characters to read as a number, so the result is 0.
    EXPECT_DOUBLE_EQ(wave->editValue(2), 0.0);
}

// Typed entry
// ------------------------------------------------------------------------------------------------------

TEST_F(TextSlider, TheNumberFieldOfAnUnboundSliderOpensWithValuePlusOffsetByDivisor)
{
    CTextSlider* made = slider();
    made->setEditable(true);
    made->setUseTableId(false);
    made->setRangeOffset(3);
    made->setRangeDiv(2);
    made->setFormatLabel(QStringLiteral("%.2f"));
    // The field must open with (6 + 3) / 2 = 4.5, printed by the format as "4.50".
    made->setValue(6);
    widget_bench::doubleClick(made, kCentre);
    ASSERT_TRUE(made->isEditing());
    auto* editor = made->findChild<NS_Utilities::CNumEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editBox()->text(), QStringLiteral("4.50"));
    // Typed back: 3.5 * 2 - 3.
    editor->editBox()->setText(QStringLiteral("3.5"));
    // Reads the text of the open field, turns it into a value and closes the field.
    made->acceptEditing();
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->value(), 4);
}

struct NearestCase
{
    const char* name;
    // In the unit of the converted texts, so 1500 stands between "1.4k" and "1.6k".
    double typed;
    int value;
};

class TextSliderNearest : public TextSlider, public testing::WithParamInterface<NearestCase>
{
};

TEST_P(TextSliderNearest, ATypedNumberPicksTheNearestValueTextTheHigherOnATie)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kFreq"));
    made->setEditable(true);
    made->setConvertK(true);
    bind();
    // acceptNum() has an effect only while a field is open, so the double click is needed although
    // the number is passed in directly.
    widget_bench::doubleClick(made, kCentre);
    ASSERT_TRUE(made->isEditing());
    api.clearRecords();
    made->acceptNum(GetParam().typed);
    EXPECT_EQ(made->value(), GetParam().value);
    EXPECT_EQ(api.value(kElement, kFreq, 0), GetParam().value);
    // One undo step with the value before, when the value changed.
    EXPECT_EQ(api.undoSteps().size(), GetParam().value != 0 ? 1u : 0u);
}

// The numbers of the texts: 1000, 1200, 1400, 1600, 2000.
INSTANTIATE_TEST_SUITE_P(Cases, TextSliderNearest,
                         testing::Values(NearestCase{"TieBetween1400And1600", 1500, 3},
                                         NearestCase{"TieBetween1200And1400", 1300, 2},
                                         NearestCase{"Nearest", 1950, 4}, NearestCase{"Below", 0, 0},
                                         NearestCase{"Above", 5000, 4}),
                         [](const testing::TestParamInfo<NearestCase>& info) { return info.param.name; });

// Opens on "1.2k" with convertK on, so the editor shows the converted number and not the text of
// the value.
TEST_F(TextSlider, TheNumberFieldOpensWithTheNumberOfTheValueText)
{
    api.setValue(kElement, kFreq, 0, 1);
    CTextSlider* made = slider(QStringLiteral("00kTest/kFreq"));
    made->setEditable(true);
    made->setConvertK(true);
    bind();
    widget_bench::doubleClick(made, kCentre);
    EXPECT_EQ(made->findChild<NS_Utilities::CNumEdit*>()->editBox()->text(), QStringLiteral("1200.0"));
}

struct StringCase
{
    const char* name;
    Qt::CaseSensitivity sensitivity;
    // A regular expression whose matches are taken out of the typed text before it is compared.
    QString evaluateRemove;
    QString typed;
    int value;
};

class TextSliderString : public TextSlider, public testing::WithParamInterface<StringCase>
{
};

TEST_P(TextSliderString, ATypedTextPicksTheFirstEqualValueText)
{
    // The start is 1, so an expected value of 1 in a case means that nothing matched and the value
    // was kept.
    api.setValue(kElement, kWave, 0, 1);
    CTextSlider* made = slider(QStringLiteral("00kTest/kWave"));
    made->setEditable(true);
    made->setEditType(CTextSlider::editString);
    made->setCaseSensitivity(GetParam().sensitivity);
    made->setEvaluateRemove(GetParam().evaluateRemove);
    bind();
    widget_bench::doubleClick(made, kCentre);
    auto* editor = made->findChild<NS_Utilities::CStrEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editBox()->text(), QStringLiteral("Saw"));
    // Cleared after the field has opened, so the undo steps counted below come from the entry
    // alone.
    api.clearRecords();
    made->acceptStr(GetParam().typed);
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->value(), GetParam().value);
    EXPECT_EQ(api.undoSteps().size(), GetParam().value != 1 ? 1u : 0u);
}

// "square" fails when case counts, while "nOISE" finds "Noise" when it does not. The pattern [ -]
// strips the hyphen and the trailing space from "S-quare ", which leaves "Square".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSliderString,
    testing::Values(StringCase{"Exact", Qt::CaseSensitive, QString(), QStringLiteral("Square"), 2},
                    StringCase{"WrongCase", Qt::CaseSensitive, QString(), QStringLiteral("square"), 1},
                    StringCase{"AnyCase", Qt::CaseInsensitive, QString(), QStringLiteral("nOISE"), 3},
                    StringCase{"Removed", Qt::CaseSensitive, QStringLiteral("[ -]"),
                               QStringLiteral("S-quare "), 2},
                    StringCase{"NoMatch", Qt::CaseInsensitive, QString(), QStringLiteral("Triangle"), 1}),
    [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

TEST_F(TextSlider, AcceptEditingTakesTheTextOfTheOpenStringField)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kWave"));
    made->setEditable(true);
    made->setEditType(CTextSlider::editString);
    bind();
    widget_bench::doubleClick(made, kCentre);
    // The text goes into the editor's own box, unlike the cases above, so this covers the way from
    // the open field to the stored value.
    made->findChild<NS_Utilities::CStrEdit*>()->editBox()->setText(QStringLiteral("Noise"));
    made->acceptEditing();
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(api.value(kElement, kWave, 0), 3);
}

TEST_F(TextSlider, AcceptAndAbortEditingDoNothingWithoutAnOpenField)
{
    CTextSlider* made = slider();
    // The field may be edited but has not been opened; that alone must make all four calls below
    // do nothing.
    made->setEditable(true);
    made->setValue(9);
    made->acceptEditing();
    made->abortEditing();
    made->acceptNum(40);
    made->acceptStr(QStringLiteral("40"));
    EXPECT_EQ(made->value(), 9);
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->findChild<NS_Utilities::CNumEdit*>(), nullptr);
}

TEST_F(TextSlider, AbortEditingClosesTheFieldAndKeepsTheValue)
{
    CTextSlider* made = slider();
    made->setEditable(true);
    made->setValue(9);
    widget_bench::doubleClick(made, kCentre);
    made->findChild<NS_Utilities::CNumEdit*>()->editBox()->setText(QStringLiteral("40"));
    // The typed 40 is dropped and 9 stays.
    made->abortEditing();
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->value(), 9);
}

TEST_F(TextSlider, ADoubleClickOnAFieldThatIsNotEditableOpensNothing)
{
    CTextSlider* made = slider();
    widget_bench::doubleClick(made, kCentre);
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->findChild<NS_Utilities::CNumEdit*>(), nullptr);
}

TEST_F(TextSlider, ARefreshClosesAnOpenFieldWithoutTakingItAndWritesNothing)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kLevel"));
    made->setEditable(true);
    bind();
    widget_bench::doubleClick(made, kCentre);
    made->findChild<NS_Utilities::CNumEdit*>()->editBox()->setText(QStringLiteral("3"));
    api.clearRecords();
    // The parameter changes from outside while "3" stands in the open field. The notification must
    // win: the field closes, 3 is discarded and 80 is shown, with nothing written back.
    api.setValue(kElement, kLevel, 0, 80);
    api.notify(kElement, kLevel, 0);
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->value(), 80);
    EXPECT_EQ(made->displayText(), QStringLiteral("80"));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(TextSlider, KeysStepTheValueExceptWhileEditing)
{
    CTextSlider* made = slider(QStringLiteral("00kTest/kLevel"));
    made->setEditable(true);
    bind();
    widget_bench::key(made, Qt::Key_Up);
    EXPECT_EQ(made->value(), 65);
    // A page key moves ten steps, from 65 to 55.
    widget_bench::key(made, Qt::Key_PageDown);
    EXPECT_EQ(made->value(), 55);
    widget_bench::doubleClick(made, kCentre);
    // The key is sent to the slider itself, not to the editor, and must still leave the value
    // alone while the field is open.
    widget_bench::key(made, Qt::Key_Up);
    EXPECT_EQ(made->value(), 55);
}

TEST_F(TextSlider, AResetWritesTheDefaultAndACopyWritesNothing)
{
    api.setValue(kElement, kLevel, 0, 3);
    CTextSlider* made = slider(QStringLiteral("00kTest/kLevel"));
    bind();
    // The copied data is read back into records, which shows that it carries the current value 3
    // and not the default.
    const std::vector<TParamInfo> records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value, 3);
    EXPECT_TRUE(api.writes().empty());
    made->reset2defaults(0);
    EXPECT_EQ(api.writtenValues(), std::vector<int>{64});
    EXPECT_EQ(made->displayText(), QStringLiteral("64"));
}

// Wheel
// -------------------------------------------------------------------------------------------------------------

struct WheelCase
{
    const char* name;
    QPoint at;
    int value;
};

class TextSliderWheel : public TextSlider, public testing::WithParamInterface<WheelCase>
{
};

// The field has no parameter here, so an ignored turn shows simply as the value staying at 10.
TEST_P(TextSliderWheel, AWheelInTheTopThreeRowsOrTheLeftColumnIsIgnored)
{
    CTextSlider* made = slider();
    made->setValue(10);
    widget_bench::wheel(made, GetParam().at, 120);
    EXPECT_EQ(made->value(), GetParam().value);
}

// The cases sit on both sides of the limits: x 0 and y 2 are ignored, while (1, 3), the first
// position inside both, and the far corner each add one step.
INSTANTIATE_TEST_SUITE_P(Cases, TextSliderWheel,
                         testing::Values(WheelCase{"LeftColumn", QPoint(0, 8), 10},
                                         WheelCase{"ThirdRow", QPoint(20, 2), 10},
                                         WheelCase{"FourthRowSecondColumn", QPoint(1, 3), 11},
                                         WheelCase{"BottomRight", QPoint(59, 15), 11}),
                         [](const testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(TextSlider, ACountedWheelTurnHandsTheFocusToTheEditorWindow)
{
    // A window of its own is needed because the focus has to have somewhere to go; it records the
    // reason with which it receives it.
    widget_bench::FakeEditorWindow editor;
    editor.resize(200, 100);
    auto* made = new CTextSlider(&editor, "value");
    made->setGeometry(10, 10, 60, 16);
    made->setValue(10);
    editor.show();
    // A widget gets the keyboard focus only in the active window, so the window is shown,
    // activated and its events handled before setFocus().
    QApplication::setActiveWindow(&editor);
    widget_bench::drainEvents();
    made->setFocus();
    // An ignored turn in the third row must leave the focus where it is.
    widget_bench::wheel(made, QPoint(20, 2), 120);
    EXPECT_EQ(QApplication::focusWidget(), made);
    // Twice the usual 120 counts as two steps down, from 10 to 8, and then the focus moves to the
    // window.
    widget_bench::wheel(made, QPoint(20, 8), -240);
    EXPECT_EQ(made->value(), 8);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    ASSERT_FALSE(editor.focusReasons.empty());
    EXPECT_EQ(editor.focusReasons.back(), Qt::OtherFocusReason);

    // With the focus, the focus rectangle outlines the field in the text colour.
    made->setForegroundColor(QColor(0xe0, 0x40, 0x10));
    made->setEnableFocusRect(true);
    // The wheel turn took the focus away, so it is given back before the outline is drawn; two
    // opposite corners are then checked.
    made->setFocus();
    made->flushErasePixmap(true);
    EXPECT_EQ(pixel(made->doubleBufferPixmap(), 0, 0), QColor(0xe0, 0x40, 0x10));
    EXPECT_EQ(pixel(made->doubleBufferPixmap(), 59, 15), QColor(0xe0, 0x40, 0x10));
}

// Forms set properties by their names as text, so a renamed or missing property would not show up
// when compiling.
TEST_F(TextSlider, FormsSetEveryPropertyByName)
{
    CTextSlider* made = slider();
    const std::pair<const char*, QVariant> properties[] = {
        {"editable", true},
        {"useTableId", false},
        {"enableFocusRect", true},
        {"convertK", true},
        {"trim", true},
        {"trimLabel", QStringLiteral("..")},
        {"formatLabel", QStringLiteral("%.1f")},
        {"matchLabel", QStringLiteral("Off")},
        {"matchValue", 3},
        {"rangeDiv", 10},
        {"rangeOffset", -64},
        {"foregroundColor", QColor(Qt::white)},
        {"backgroundColor", QColor(Qt::black)},
        {"alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter))},
        {"replaceBefore", QStringLiteral("semi$")},
        {"replaceAfter", QStringLiteral("st")},
        {"editStrRule", QStringLiteral("[A-Z]+")},
        {"evaluateRemove", QStringLiteral(" ")},
        {"caseSensitivity", QVariant::fromValue(Qt::CaseInsensitive)},
        {"tableId", 4},
        {"undoNamedAddressList", QStringLiteral("00kTest/kSeven")},
        {"namedAddress", QStringLiteral("00kTest/kLevel")},
        {"undoEnable", false},
        {"numDefaultKind", 0},
    };
    for (const auto& [name, value] : properties)
    {
        // setProperty() returns false for a name the class does not declare, even though Qt then
        // stores the value as a dynamic property. Reading it back alone would therefore not notice
        // a missing property.
        EXPECT_TRUE(made->setProperty(name, value)) << name;
        EXPECT_EQ(made->property(name), value) << name;
    }
    // Set by the name of the enum value, as a form does, and checked through the getter because
    // the property does not read back as that string.
    EXPECT_TRUE(made->setProperty("editType", QStringLiteral("editString")));
    EXPECT_EQ(made->editType(), CTextSlider::editString);
    EXPECT_EQ(made->sizeHint(), QSize(50, 13));
}

} // namespace text_slider_test
