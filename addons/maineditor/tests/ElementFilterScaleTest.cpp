// The filter key scaling page with the instrument online: break points typed as note names, offsets typed as
// numbers, the road of an edit to the instrument and back for the bound part and element only, one layout for
// every voice type, and the renders.
#include <gtest/gtest.h>

#include <QImage>

#include "PageHarness.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/ElementFilterScale.h"
#include "platform/midi/MidiLoopback.h"
#include "widgets/Captions.h"

namespace element_filter_scale_test
{

using PageKit::Edit;
using PageKit::OnlineRig;
using PageKit::PageHarness;

// The number goes into the address as it stands, with no range check; the tests pass 1 to 4, so
// breakPoint(2) ends in "BreakPoint2".
QString breakPoint(int n)
{
    return QStringLiteral("FCkVoiceElementParam8/kFilterCutoffScalingBreakPoint%1").arg(n);
}

// Numbered like breakPoint(): offset(4) is the value that breakPointLevel4 and its text field
// show.
QString offset(int n)
{
    return QStringLiteral("FCkVoiceElementParam8/kFilterCutoffScalingOffset%1").arg(n);
}

// Lets a test compare a note name without fixing how the field spaces or capitalises it: "c# 3"
// becomes "C#3". The text is taken by value, so the caller's string stays as it was.
QString noBlanksUpper(QString text)
{
    return text.remove(QLatin1Char(' ')).toUpper();
}

class FilterScale : public testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests may use page without
    // testing it for null.
    void SetUp() override
    {
        ASSERT_TRUE(OnlineRig::available());
        // Multi mode is set before the page opens, because the tests work on part 3.
        kit.setVoiceMode(false);
        page = kit.open<ElementFilterScale>(3, 2);
        // Break points spread out, so that the neighbours' order leaves the second one free.
        kit.write(breakPoint(1), 3, 2, 0);
        // 40 is the value the tests start from. The notes typed later (21, 61 and 62) all lie
        // between the neighbours 0 and 100.
        kit.write(breakPoint(2), 3, 2, 40);
        kit.write(breakPoint(3), 3, 2, 100);
        kit.write(breakPoint(4), 3, 2, 127);
        // Comes after the writes above, so that what they sent is not taken for the result of an
        // edit.
        OnlineRig::instance().clearSends();
    }
    PageHarness kit;
    ElementFilterScale* page = nullptr;
};

// One typed text and the key it must set. The name becomes part of the test's name, so it has to
// be unique and made of letters, digits or underscores.
struct NoteRow
{
    const char* name;
    const char* typed;
    // Counted as (octave + 2) * 12 + semitone: "a -1" is 1 * 12 + 9 = 21, and "d3" is 5 * 12 + 2 =
    // 62.
    int value;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TypedNotes : public FilterScale, public testing::WithParamInterface<NoteRow>
{
};

TEST_P(TypedNotes, SetTheKeyWhoseNoteNameMatchesBlanksRemovedAndCaseIgnored)
{
    ASSERT_TRUE(kit.edit(page->textBreakPoint2, Edit::typed(QString::fromLatin1(GetParam().typed))));
    EXPECT_TRUE(kit.expectWrite(breakPoint(2), 3, 2, GetParam().value));
}

// Key 0 is C-2: C#3 is key 61.
INSTANTIATE_TEST_SUITE_P(ElementFilterScale, TypedNotes,
                         testing::Values(NoteRow{"LowerCaseWithBlank", "c# 3", 61},
                                         NoteRow{"UpperCase", "C#3", 61}, NoteRow{"Natural", "d3", 62},
                                         NoteRow{"NegativeOctave", "a -1", 21}),
                         [](const testing::TestParamInfo<NoteRow>& info)
                         { return std::string(info.param.name); });

TEST_F(FilterScale, TheTypedNoteShowsAsItsNameOnTheField)
{
    ASSERT_TRUE(kit.edit(page->textBreakPoint2, Edit::typed(QStringLiteral("c# 3"))));
    EXPECT_EQ(noBlanksUpper(page->textBreakPoint2->displayText()), "C#3");
    // The knob is checked as well as the field, since one typed text has to move both.
    EXPECT_EQ(page->breakPoint2->value(), 61);
}

TEST_F(FilterScale, TextThatNamesNoKeyChangesNothing)
{
    // Key 127 is G8, so "c#9" would be 133, beyond the last key. "H2" has no such note letter,
    // "B#8" is not a key's name, and "C#" lacks its octave.
    for (const char* typed : {"B#8", "H2", "c#9", "", "C#"})
    {
        ASSERT_TRUE(kit.edit(page->textBreakPoint2, Edit::typed(QString::fromLatin1(typed))));
        // Checked after each text, so a failure names the text that moved the value away from 40.
        EXPECT_EQ(kit.editorValue(breakPoint(2), 3, 2), 40) << typed;
    }
    // Lets traffic still under way finish first; a write sent by mistake would then show in the
    // instrument's value below.
    kit.settle();
    EXPECT_EQ(kit.instrumentValue(breakPoint(2), 3, 2), 40);
}

TEST_F(FilterScale, AnOffsetFieldTakesANumberForPart3Element2Only)
{
    // The same offset on a neighbouring element and a neighbouring part gets a known 64, so a
    // write that strays there can be seen.
    kit.write(offset(2), 3, 1, 64);
    kit.write(offset(2), 2, 2, 64);
    kit.write(offset(2), 3, 2, 64);
    OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->textbreakPointLevel2, Edit::typed(QStringLiteral("20"))));
    // The offsets count from their middle (128): the field shows the number typed.
    EXPECT_TRUE(kit.expectWrite(offset(2), 3, 2, 148));
    // The knob holds the raw value, 128 + 20 = 148, not the number typed.
    EXPECT_EQ(page->breakPointLevel2->value(), 148);
    EXPECT_TRUE(page->textbreakPointLevel2->displayText().contains(QStringLiteral("20")));
    EXPECT_EQ(kit.instrumentValue(offset(2), 3, 1), 64);
    EXPECT_EQ(kit.instrumentValue(offset(2), 2, 2), 64);
    // Offset 1 was given no value here, so the test asks only that editor and instrument agree on
    // it.
    EXPECT_EQ(kit.editorValue(offset(1), 3, 2), kit.instrumentValue(offset(1), 3, 2));
}

TEST_F(FilterScale, AnOffsetDraggedOnItsKnobReachesTheInstrument)
{
    kit.write(offset(3), 3, 2, 64);
    OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->textbreakPointLevel3, Edit::drag(6)));
    // How far a drag of 6 moves the value is not fixed here: the result is read back, must lie
    // above 64, and must be the value sent.
    const int value = kit.editorValue(offset(3), 3, 2);
    EXPECT_GT(value, 64);
    EXPECT_TRUE(kit.expectWrite(offset(3), 3, 2, value));
}

TEST_F(FilterScale, ValuesTheInstrumentSendsShowOnKnobFieldAndGraph)
{
    ASSERT_TRUE(kit.fromInstrument(offset(4), 3, 2, 30));
    EXPECT_EQ(page->breakPointLevel4->value(), 30);
    EXPECT_EQ(page->textbreakPointLevel4->value(), 30);
    ASSERT_TRUE(kit.fromInstrument(breakPoint(3), 3, 2, 90));
    EXPECT_EQ(page->breakPoint3->value(), 90);
    // Stops the test before the indexing below if the graph lacks its four points. Points count
    // from 0, so break point 3 is points()[2] and offset 4 is points()[3].
    ASSERT_EQ(page->scaleGraph->points().size(), 4);
    EXPECT_EQ(page->scaleGraph->points()[2].xValue, 90);
    EXPECT_EQ(page->scaleGraph->points()[3].yValue, 30);
}

TEST_F(FilterScale, ADrumVoiceShowsTheSameWidgets)
{
    // The form's own widgets; the caption layer over them is no widget of the form.
    QList<QWidget*> widgets = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list is made once and used for both voice types, so the two name lists have the same
    // order and can be compared directly.
    widgets.removeAll(NS_Widgets::CCaptionLayer::of(page));
    QStringList shownNormal;
    for (QWidget* widget : widgets)
        if (widget->isVisibleTo(page) && !widget->objectName().isEmpty())
            shownNormal << widget->objectName();
    // The fixed count also keeps two empty lists from passing as equal.
    EXPECT_EQ(shownNormal.size(), 17);
    kit.setDrumVoice(page, 3, true);
    kit.bind(page, 3, 40);
    QStringList shownDrum;
    for (QWidget* widget : widgets)
        if (widget->isVisibleTo(page) && !widget->objectName().isEmpty())
            shownDrum << widget->objectName();
    EXPECT_EQ(shownDrum, shownNormal);
    // The rig outlives the test, so part 3 goes back to a normal voice. The checks above are
    // EXPECTs, so a failure there does not skip this line.
    kit.setDrumVoice(page, 3, false);
}

TEST_F(FilterScale, ThePageIsKeptWhenAnotherPageTakesItsPlace)
{
    EXPECT_TRUE(page->isKeepOnReplace());
}

TEST_F(FilterScale, RendersOfTheNormalAndDrumPageInVoiceAndMultiMode)
{
    // Multi mode comes last, which leaves the rig in the mode that SetUp() chooses.
    for (const bool voice : {true, false})
    {
        kit.setVoiceMode(voice);
        // Voice mode is drawn with part 0, multi mode with part 3; the calls below ask the page
        // for its current part, so they follow this choice.
        kit.bind(page, voice ? 0 : 3, 2);
        for (const bool drum : {false, true})
        {
            kit.setDrumVoice(page, page->currentPart(), drum);
            const QString name = QStringLiteral("element_filter_scale_%1_%2")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            const QString path = kit.render(page, name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString();
            const QImage image(path);
            // The graph's first handle is drawn in the graph's handle colour somewhere in its area.
            const QRect graph(page->scaleGraph->mapTo(kit.window(), QPoint(0, 0)), page->scaleGraph->size());
            // The flag stands in both loop conditions, so the search ends at the first pixel of
            // exactly this colour. QRect's bottom() and right() are still inside the area, hence
            // the <= in the loops.
            bool handle = false;
            for (int y = graph.top(); y <= graph.bottom() && !handle; ++y)
                for (int x = graph.left(); x <= graph.right() && !handle; ++x)
                    handle = image.pixelColor(x, y) == QColor(234, 113, 0);
            EXPECT_TRUE(handle) << name.toStdString();
        }
        // Must come before the next pass binds another part, or the part just drawn would stay a
        // drum voice.
        kit.setDrumVoice(page, page->currentPart(), false);
    }
}

} // namespace element_filter_scale_test
