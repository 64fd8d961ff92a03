/*
 * Tests CLabelDisplay against a recorded memory API and timers that a test moves by hand. Labels
 * are children of one page; bind() connects that page to the API, and from then on a label shows
 * the text of its parameter's current value. Tests that judge the drawing have look() rebuild the
 * label's buffer and then read pixels from it, while the others compare the shown text, the
 * emitted signals and the list of writes. The order matters for bound tests: model value, label
 * with its address, bind(), then the operation under test.
 */
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "utilities/EditFields.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/LabelDisplay.h"

namespace label_display_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

constexpr int kElement = 7;
// The text of a value is the value less 64, so 64 reads "0 st", 76 reads "12 st" and 3 reads "-61
// st". The expected texts of the binding tests follow from this.
constexpr int kTune = 4; // 0..127, default 64, alternative default 100, texts by value

// The strip rows and the ground colour differ from one another, so a single pixel tells which of
// them painted the ground.
const QColor kRow0(0x30, 0x60, 0x90);
const QColor kRow1(0x90, 0x30, 0x60);
const QColor kGround(0x20, 0xa0, 0x20);
// Expected for a disabled label that has a background colour but no strip row for the disabled
// state. It replaces kGround altogether and is not a shade of it.
const QColor kDisabledGround(52, 54, 63);

// Counts the rebuilds of the look.
class CountingLabel : public CLabelDisplay
{
public:
    using CLabelDisplay::CLabelDisplay;
    int draws = 0;
    void repaintScreenPrimitive(QPainter& painter) override
    {
        // Counts first and then draws as usual, so the label under test behaves like a plain
        // CLabelDisplay.
        ++draws;
        CLabelDisplay::repaintScreenPrimitive(painter);
    }
};

class LabelDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        QStringList texts;
        // One text for each value from 0 to 127, in order, so that the list index is the parameter
        // value.
        for (int value = 0; value <= 127; ++value)
            texts.append(QStringLiteral("%1 st").arg(value - 64));
        api.addParameter(QStringLiteral("kTest/kTune"), Parameter{kElement, kTune, 0, 127, 64, 100, texts});
        page.resize(200, 100);
    }

    // The page owns the label, so tests need not delete it. An empty address leaves it unbound.
    // The 60 x 16 size is relied on by the strip frames, the scaled picture and the trim width of
    // 60.
    CLabelDisplay* label(const QString& address = QString())
    {
        auto* made = new CLabelDisplay(&page, "value");
        made->setGeometry(10, 10, 60, 16);
        made->setNamedAddress(address);
        return made;
    }

    // Tests call this after the label exists and has its addresses, because the page is what gets
    // assigned and the label is reached through it.
    void bind() { api.MAPI_assignServer(&page, 0); }

    static QImage look(CLabelDisplay* made)
    {
        // The fixture never shows the page, so no show event polishes the label and no paint event
        // fills its buffer. Both steps are forced here before the buffer is read.
        made->ensurePolished();
        made->flushErasePixmap(true);
        return made->doubleBufferPixmap().toImage();
    }

    // Members are destroyed in reverse order: the page and its labels go first, while the API and
    // the timers they may still use are alive. Keep the page last.
    widget_bench::FakeSeams seams;
    RecordingMemAPI api;
    QWidget page;
};

// Text
// ----------------------------------------------------------------------------------------------------------

TEST_F(LabelDisplay, TheSameTextTwiceRedrawsOnce)
{
    auto* made = new CountingLabel(&page, "count");
    made->resize(60, 16);
    made->grab();
    // Only differences from this count are checked, since the number of rebuilds for the first
    // picture is not what the test is about. Each grab() forces painting, so two text changes
    // cannot merge into one rebuild.
    const int first = made->draws;
    made->setText(QStringLiteral("12 dB"));
    made->grab();
    made->setText(QStringLiteral("12 dB"));
    made->grab();
    EXPECT_EQ(made->draws, first + 1);
    made->setText(QStringLiteral("13 dB"));
    made->grab();
    EXPECT_EQ(made->draws, first + 2);
    EXPECT_EQ(made->shownText(), QStringLiteral("13 dB"));
}

struct UnitCase
{
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    QString text;
    QString shown;
};

class LabelDisplayUnit : public LabelDisplay, public testing::WithParamInterface<UnitCase>
{
};

// The cut is by length and does not look for a unit: "2.5ms" loses its last two characters and
// leaves "2.5". A text shorter than two characters becomes empty.
TEST_P(LabelDisplayUnit, SetTextNoUnitDropsTheLastTwoCharacters)
{
    CLabelDisplay* made = label();
    made->setTextNoUnit(GetParam().text);
    EXPECT_EQ(made->shownText(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelDisplayUnit,
                         testing::Values(UnitCase{"Decibel", QStringLiteral("-6dB"), QStringLiteral("-6")},
                                         UnitCase{"Milliseconds", QStringLiteral("2.5ms"),
                                                  QStringLiteral("2.5")},
                                         UnitCase{"TooShort", QStringLiteral("x"), QString()}),
                         [](const testing::TestParamInfo<UnitCase>& info) { return info.param.name; });

TEST_F(LabelDisplay, TheLastAlternativeTextShowsForSevenHundredMilliseconds)
{
    CLabelDisplay* made = label();
    made->setText(QStringLiteral("Cutoff"));
    made->altDisplayBegin();
    EXPECT_EQ(made->alternativeDepth(), 1);
    // During an alternative display setText() changes only the temporary text. The normal text
    // stays "Cutoff" underneath and comes back later.
    made->setText(QStringLiteral("64"));
    made->setText(QStringLiteral("65"));
    EXPECT_EQ(made->shownText(), QStringLiteral("65"));
    EXPECT_EQ(made->normalText(), QStringLiteral("Cutoff"));
    made->altDisplayEnd();
    EXPECT_EQ(made->shownText(), QStringLiteral("65"));
    // The end only starts the hold time. 699 ms is still inside it, and the one further
    // millisecond completes the 700.
    seams.timers.advance(699);
    EXPECT_EQ(made->shownText(), QStringLiteral("65"));
    seams.timers.advance(1);
    EXPECT_EQ(made->shownText(), QStringLiteral("Cutoff"));
    EXPECT_EQ(made->alternativeDepth(), 0);
    // Without an alternative display an end does nothing.
    made->altDisplayEnd();
    // A pending timer here would mean that the unmatched end had started another hold, which could
    // take the depth below zero.
    EXPECT_EQ(seams.timers.pending(), 0);
}

TEST_F(LabelDisplay, ANestedAlternativeDisplayReturnsLevelByLevel)
{
    CLabelDisplay* made = label();
    made->setText(QStringLiteral("Cutoff"));
    made->altDisplayBegin();
    made->setText(QStringLiteral("outer"));
    made->altDisplayBegin();
    made->setText(QStringLiteral("inner"));
    made->altDisplayEnd();
    seams.timers.advance(700);
    EXPECT_EQ(made->alternativeDepth(), 1);
    // The depth has dropped from 2 to 1, yet "inner" stays and "outer" does not return: the levels
    // are counted, but their texts are not stacked. Only reaching depth 0 restores the normal
    // text.
    EXPECT_EQ(made->shownText(), QStringLiteral("inner"));
    made->altDisplayEnd();
    seams.timers.advance(700);
    EXPECT_EQ(made->shownText(), QStringLiteral("Cutoff"));
}

// The top rows with ink (dark pixels) in the picture, one per run of inked rows.
std::vector<int> inkedLineTops(const QImage& image)
{
    // Needs an opaque light ground, because a transparent pixel has red 0 and would count as ink.
    // Ink in rows 3 to 9 and 20 to 26, for example, gives {3, 20}.
    std::vector<int> tops;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y)
    {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qRed(image.pixel(x, y)) < 128;
        if (inked && !inRun)
            tops.push_back(y);
        inRun = inked;
    }
    return tops;
}

TEST_F(LabelDisplay, LineSpaceSplitsTheTextAtBracesIntoLinesThatManyPixelsApart)
{
    // Two spacings show that the distance follows the property: with a line height of 16 the tops
    // would lie 18 and then 23 pixels apart.
    for (const int space : {2, 7})
    {
        CLabelDisplay* made = label();
        made->resize(80, 90);
        QFont font = made->font();
        font.setPixelSize(14);
        made->setFont(font);
        made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        made->setBackgroundColor(Qt::white);
        made->setForegroundColor(Qt::black);
        made->setLineSpace(space);
        // Splits into "x", "x" and an empty text. Both inked lines hold the same letter, so their
        // ink starts at the same offset within the line and the distance between tops is exactly
        // one line step.
        made->setText(QStringLiteral("x{x}"));
        const std::vector<int> tops = inkedLineTops(look(made));
        // Two lines of ink; the third, after the closing brace, is empty. Each line starts below the bounding
        // rectangle of the line before it, plus the line space.
        const int lineHeight =
            QFontMetrics(font)
                .boundingRect(QRect(0, 0, 80, 90), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("x"))
                .height();
        ASSERT_EQ(tops.size(), 2u) << space;
        EXPECT_EQ(tops[1] - tops[0], lineHeight + space) << space;
        delete made;
    }
}

TEST_F(LabelDisplay, WithoutLineSpaceTheBracesStayOnOneLine)
{
    CLabelDisplay* made = label();
    made->resize(120, 90);
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    made->setBackgroundColor(Qt::white);
    made->setForegroundColor(Qt::black);
    made->setText(QStringLiteral("x{x}"));
    EXPECT_EQ(inkedLineTops(look(made)).size(), 1u);
}

TEST_F(LabelDisplay, ATooWideTextIsShortenedToTheWidthWithTheTrimLabelAtItsEnd)
{
    const QString text = QStringLiteral("a much longer text than fits");
    // Compares pictures, not strings, because trimming shows in what is drawn. Everything but the
    // text and the trim switch is equal, so a difference can come only from those two.
    const auto prepared = [this](const QString& shown, bool trim)
    {
        CLabelDisplay* made = label();
        made->setBackgroundColor(Qt::white);
        made->setForegroundColor(Qt::black);
        made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        made->setTrimLabel(QStringLiteral("~"));
        made->setTrim(trim);
        made->setText(shown);
        return look(made);
    };
    // The width must equal that of label(), or the cut would fall at another place than in the
    // drawn label.
    const QString shortened =
        NS_Utilities::trimText(&page, page.font(), text, 60, QStringLiteral("~"), Qt::AlignRight);
    ASSERT_TRUE(shortened.endsWith(QLatin1Char('~')));
    // Cut after a word ("a much ~"), it ends in the word and then the label, without the blank between.
    QString word = shortened.chopped(1);
    while (word.endsWith(QLatin1Char(' ')))
        word.chop(1);
    EXPECT_EQ(prepared(text, true), prepared(word + QLatin1Char('~'), false)) << shortened.toStdString();
    // Guards the comparison above: if trimming had no effect, the two pictures here would be
    // equal.
    EXPECT_NE(prepared(text, true), prepared(text, false));
    // A name padded with blanks to its length fits without them: it is drawn whole, without the label.
    EXPECT_EQ(prepared(QStringLiteral("a name") + QString(40, QLatin1Char(' ')), true),
              prepared(QStringLiteral("a name"), false));
}

// Ground
// ----------------------------------------------------------------------------------------------------------

struct GroundCase
{
    const char* name;
    // Rows in the strip: row 0 serves the enabled label and row 1 the disabled one. With 0 no
    // strip is set at all.
    int rows;
    bool colour;
    bool enabled;
    QColor shown;
};

class LabelDisplayGround : public LabelDisplay, public testing::WithParamInterface<GroundCase>
{
};

// The label has no text, so the pixel near the corner shows the ground alone. With one row a
// disabled label finds no row of its own and falls back to the disabled colour, even though a
// strip is set.
TEST_P(LabelDisplayGround, TheGroundIsTheStripRowOrTheColour)
{
    const GroundCase& c = GetParam();
    CLabelDisplay* made = label();
    if (c.rows > 0)
    {
        made->setnSubImages(c.rows);
        made->setcombinedImage(widget_bench::solidStrip(
            QSize(60, 16), 1, c.rows, [](int, int row) { return row == 0 ? kRow0 : kRow1; }));
    }
    if (c.colour)
        made->setBackgroundColor(kGround);
    made->setEnabled(c.enabled);
    EXPECT_EQ(pixel(look(made), 1, 1), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelDisplayGround,
                         testing::Values(GroundCase{"TwoRowsEnabled", 2, true, true, kRow0},
                                         GroundCase{"TwoRowsDisabled", 2, true, false, kRow1},
                                         GroundCase{"OneRowEnabled", 1, true, true, kRow0},
                                         GroundCase{"OneRowDisabledTakesTheColour", 1, true, false,
                                                    kDisabledGround},
                                         GroundCase{"ColourEnabled", 0, true, true, kGround},
                                         GroundCase{"ColourDisabled", 0, true, false, kDisabledGround}),
                         [](const testing::TestParamInfo<GroundCase>& info) { return info.param.name; });

TEST_F(LabelDisplay, ABackgroundPictureIsScaledToTheLabel)
{
    CLabelDisplay* made = label();
    // The 6 x 4 picture must grow ten times in width and four times in height to reach the far
    // corner at (59, 15). The colour set after it must not cover it.
    made->setBgPixmap(widget_bench::solidStrip(QSize(6, 4), 1, 1, [](int, int) { return kRow1; }));
    made->setBackgroundColor(kGround);
    const QImage image = look(made);
    EXPECT_EQ(pixel(image, 0, 0), kRow1);
    EXPECT_EQ(pixel(image, 59, 15), kRow1);
}

// Numeric entry
// ----------------------------------------------------------------------------------------------------

TEST_F(LabelDisplay, ADoubleClickOnALabelThatIsNotEditableDoesNothing)
{
    CLabelDisplay* made = label();
    made->setText(QStringLiteral("12"));
    widget_bench::doubleClick(made, QPoint(5, 5));
    EXPECT_FALSE(made->isEditing());
    EXPECT_EQ(made->numberEditor(), nullptr);
}

TEST_F(LabelDisplay, ATypedNumberIsOnlyEmitted)
{
    // 76 is set before binding, so the label takes up "12 st" from the model, and the editor later
    // starts from that text.
    api.setValue(kElement, kTune, 0, 76);
    CLabelDisplay* made = label(QStringLiteral("00kTest/kTune"));
    made->setEditable(true);
    bind();
    ASSERT_EQ(made->shownText(), QStringLiteral("12 st"));
    std::vector<double> typed;
    QObject::connect(made, &CLabelDisplay::valueChanged, [&typed](double value) { typed.push_back(value); });

    widget_bench::doubleClick(made, QPoint(5, 5));
    ASSERT_TRUE(made->isEditing());
    ASSERT_NE(made->numberEditor(), nullptr);
    NS_Utilities::CCustomLineEdit* box = made->numberEditor()->editBox();
    ASSERT_NE(box, nullptr);
    // The number before the unit, in the default format "%.1f".
    EXPECT_EQ(box->text(), QStringLiteral("12.0"));
    // While the field is open the label draws nothing.
    EXPECT_TRUE(widget_bench::allTransparent(QPixmap::fromImage(look(made))));

    box->setText(QStringLiteral("7.5"));
    made->numberEditor()->acceptInput();
    // The typed number leaves the label only through valueChanged. The model keeps 76 and no write
    // is recorded, so storing the number is up to whoever receives the signal.
    EXPECT_EQ(typed, std::vector<double>{7.5});
    EXPECT_FALSE(made->isEditing());
    EXPECT_TRUE(api.writes().empty());
    EXPECT_EQ(api.value(kElement, kTune, 0), 76);
}

TEST_F(LabelDisplay, AnAbortedEntryEmitsNothing)
{
    CLabelDisplay* made = label();
    made->setEditable(true);
    made->setEditFormat(QStringLiteral("%.0f"));
    made->setText(QStringLiteral("3.7 Hz"));
    std::vector<double> typed;
    QObject::connect(made, &CLabelDisplay::valueChanged, [&typed](double value) { typed.push_back(value); });
    widget_bench::doubleClick(made, QPoint(5, 5));
    // The format rounds the starting number as well: "%.0f" turns 3.7 into "4".
    EXPECT_EQ(made->numberEditor()->editBox()->text(), QStringLiteral("4"));
    made->numberEditor()->abortInput();
    EXPECT_FALSE(made->isEditing());
    EXPECT_TRUE(typed.empty());
}

// Binding
// ---------------------------------------------------------------------------------------------------------

struct WriteCase
{
    const char* name;
    bool editable;
    // The model value before binding. Binding itself must not write it back, which the Binding
    // case checks with an empty list.
    int start;
    std::function<void(RecordingMemAPI&, CLabelDisplay*)> act;
    std::vector<int> written;
    QString shown;
};

class LabelDisplayWrites : public LabelDisplay, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(LabelDisplayWrites, AnEditableLabelWritesOnlyForItsOwnOperations)
{
    const WriteCase& c = GetParam();
    api.setValue(kElement, kTune, 0, c.start);
    CLabelDisplay* made = label(QStringLiteral("00kTest/kTune"));
    made->setEditable(c.editable);
    bind();
    c.act(api, made);
    EXPECT_EQ(api.writtenValues(), c.written);
    EXPECT_EQ(made->shownText(), c.shown);
}

// Shared by the editable and the read-only case, since both must follow the instrument. 70 is
// shown as 70 - 64, "6 st", and nothing is written back, which would echo the value to its sender.
void received(RecordingMemAPI& api, CLabelDisplay*)
{
    // A value from the instrument: the model changes and the label is told.
    api.setValue(kElement, kTune, 0, 70);
    api.notify(kElement, kTune, 0);
}

// The resets write the parameter's own defaults, 64 shown as "0 st" and 100 shown as "36 st". A
// label that is not editable ignores the reset and stays at 3, "-61 st".
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelDisplayWrites,
    testing::Values(
        WriteCase{"Binding", true, 70, [](RecordingMemAPI&, CLabelDisplay*) {}, {}, QStringLiteral("6 st")},
        WriteCase{"ReceivedValue", true, 3, received, {}, QStringLiteral("6 st")},
        WriteCase{"ReceivedValueNotEditable", false, 3, received, {}, QStringLiteral("6 st")},
        WriteCase{"Reset",
                  true,
                  3,
                  [](RecordingMemAPI&, CLabelDisplay* l) { l->reset2defaults(0); },
                  {64},
                  QStringLiteral("0 st")},
        WriteCase{"AlternativeReset",
                  true,
                  3,
                  [](RecordingMemAPI&, CLabelDisplay* l) { l->reset2AltDefaults(0); },
                  {100},
                  QStringLiteral("36 st")},
        WriteCase{"ResetNotEditable",
                  false,
                  3,
                  [](RecordingMemAPI&, CLabelDisplay* l) { l->reset2defaults(0); },
                  {},
                  QStringLiteral("-61 st")},
        WriteCase{"Copy",
                  true,
                  3,
                  [](RecordingMemAPI&, CLabelDisplay* l) { RecordingMemAPI::copyRecords(*l); },
                  {},
                  QStringLiteral("-61 st")}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(LabelDisplay, OnlyAnEditableLabelCopiesItsValueAndItsCompanions)
{
    api.addParameter(QStringLiteral("kTest/kFine"), Parameter{kElement, 5, 0, 99, 50, std::nullopt, {}});
    api.setValue(kElement, kTune, 0, 40);
    CLabelDisplay* made = label(QStringLiteral("00kTest/kTune"));
    made->setUndoNamedAddressList(QStringLiteral("00kTest/kFine"));
    bind();
    // A label that only displays contributes no records. Once editable it gives its own parameter
    // first and the companion after it; kFine was never set, so its record carries the default 50.
    EXPECT_TRUE(RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made)).empty());
    made->setEditable(true);
    const std::vector<TParamInfo> records = RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(*made));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].param, kTune);
    EXPECT_EQ(records[0].value, 40);
    EXPECT_EQ(records[1].param, 5);
    EXPECT_EQ(records[1].value, 50);
}

TEST_F(LabelDisplay, ANotificationFromAWorkerShowsTheTextOnceOnTheGuiThread)
{
    CLabelDisplay* made = label(QStringLiteral("00kTest/kTune"));
    made->setEditable(true);
    bind();
    api.setValue(kElement, kTune, 0, 65);
    api.notifyFromWorker(kElement, kTune, 0, 2);
    // The worker's notification has returned, but the text is still that of the default 64. It
    // changes only when the GUI thread handles its events, so the label is not altered from the
    // worker.
    EXPECT_EQ(made->shownText(), QStringLiteral("0 st"));
    widget_bench::drainEvents();
    EXPECT_EQ(made->shownText(), QStringLiteral("1 st"));
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(LabelDisplay, ALeftPressIsAClickAndEnteringShowsTheInformation)
{
    CLabelDisplay* made = label(QStringLiteral("00kTest/kTune"));
    bind();
    int clicks = 0;
    QObject::connect(made, &CLabelDisplay::clicked, [&clicks] { ++clicks; });
    widget_bench::click(made, QPoint(5, 5));
    widget_bench::press(made, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    // Sent by hand because no real pointer enters the label. One enter and one leave must give
    // exactly one showing and one hiding.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(made, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(made, &leave);
    EXPECT_EQ(api.informationShown(), 1);
    EXPECT_EQ(api.informationHidden(), 1);
}

TEST_F(LabelDisplay, FormsSetEveryPropertyByName)
{
    CLabelDisplay* made = label();
    const std::pair<const char*, QVariant> properties[] = {
        {"nSubImages", 3},
        {"inverseColorOnFocus", true},
        {"editable", true},
        {"editFormat", QStringLiteral("%.2f")},
        {"greyOnDisable", true},
        {"backgroundColor", QColor(Qt::red)},
        {"foregroundColor", QColor(Qt::blue)},
        {"lineSpace", 4},
        {"trim", true},
        {"trimLabel", QStringLiteral("..")},
        {"tableId", 2},
        {"undoNamedAddressList", QStringLiteral("00kTest/kTune")},
        {"namedAddress", QStringLiteral("00kTest/kTune")},
        {"undoEnable", false},
        {"numDefaultKind", 0},
    };
    for (const auto& [name, value] : properties)
    {
        // setProperty() returns true only for a property declared in the class. A misspelt or
        // removed name would become a dynamic property that still reads back correctly, so the
        // return value is what catches it.
        EXPECT_TRUE(made->setProperty(name, value)) << name;
        EXPECT_EQ(made->property(name), value) << name;
    }
    // focusColor stays out of the table because it does not read back what was set. Starting from
    // NoFocus shows that setting the colour is what turns the policy into ClickFocus.
    made->setFocusPolicy(Qt::NoFocus);
    EXPECT_TRUE(made->setProperty("focusColor", QColor(Qt::red)));
    EXPECT_FALSE(made->property("focusColor").value<QColor>().isValid());
    EXPECT_EQ(made->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(made->sizeHint(), QSize(50, 13));
}

} // namespace label_display_test
