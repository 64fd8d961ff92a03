// The caption layer: names from the table and from the controls' parameters, placed next to their controls
// where nothing else lies, following the controls shown; and the words check that reads them.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDial>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/testsupport/Environment.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"
#include "widgets/DeviceFonts.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/ProductFonts.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/WordCheck.h"

namespace captions_test
{

// A control as the forms make them: a control widget with a named address (a plain QWidget is a container).
QWidget* control(QWidget* parent, const char* name, const QRect& rect, const char* address)
{
    auto* widget = new QDial(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    widget->setProperty("namedAddress", QString::fromLatin1(address));
    return widget;
}

TEST(CaptionNames, AnAddressGivesTheWordsOfItsKey)
{
    EXPECT_EQ(NS_Widgets::nameOfAddress(QStringLiteral("FCkVoiceElementParam8/kFilterCutoffFrequency")),
              QStringLiteral("Filter Cutoff Frequency"));
    EXPECT_EQ(NS_Widgets::nameOfAddress(QStringLiteral("00kSystemParam8/kMasterNoteShift;00kX/kY")),
              QStringLiteral("Master Note Shift"));
    EXPECT_EQ(NS_Widgets::nameOfAddress(QStringLiteral("FEkMultiPartParam8/kLFOSpeed")),
              QStringLiteral("LFO Speed"));
}

TEST(CaptionNames, ANameShortensWordByWordThenLosesItsFirstWords)
{
    const QStringList names = NS_Widgets::shortenedNames(QStringLiteral("FEG Time Velocity Sensitivity"));
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.first(), QStringLiteral("FEG Time Velocity Sensitivity"));
    EXPECT_TRUE(names.contains(QStringLiteral("FEG Time Vel Sens")));
    EXPECT_EQ(names.last(), QStringLiteral("Sens"));
    EXPECT_TRUE(NS_Widgets::shortenedNames(QString()).isEmpty());
}

TEST(CaptionTables, AnEntryWithoutTextOrWithAnUnknownSideIsRefusedByItsForm)
{
    QHash<QString, NS_Widgets::CaptionTable> tables;
    QString error;
    ASSERT_TRUE(NS_Widgets::parseCaptionTables(
        R"({"forms": {"dialog": {"captions": [{"widget": "close", "text": "DATA SYNC", "side": "right",
            "title": true}], "automatic": true}}})",
        tables, error))
        << error.toStdString();
    ASSERT_EQ(tables.value(QStringLiteral("dialog")).captions.size(), 1);
    EXPECT_TRUE(tables.value(QStringLiteral("dialog")).automatic);
    EXPECT_EQ(tables.value(QStringLiteral("dialog")).captions.at(0).side, NS_Widgets::CaptionSide::Right);
    EXPECT_FALSE(NS_Widgets::parseCaptionTables(
        R"({"forms": {"dialog": {"captions": [{"widget": "close", "side": "right"}]}}})", tables, error));
    EXPECT_TRUE(error.contains(QStringLiteral("dialog")));
    EXPECT_FALSE(NS_Widgets::parseCaptionTables(
        R"({"forms": {"page": {"captions": [{"widget": "k", "text": "K", "side": "beside"}]}}})", tables,
        error));
}

// Every table the forms use is read, and its automatic pages are named.
TEST(CaptionTables, TheCompiledTableNamesTheDialogsAndThePages)
{
    EXPECT_TRUE(NS_Widgets::captionTable(QStringLiteral("ElementFilterTypeFEG")).automatic);
    const NS_Widgets::CaptionTable bulk = NS_Widgets::captionTable(QStringLiteral("bulkDialog"));
    ASSERT_FALSE(bulk.captions.isEmpty());
    EXPECT_EQ(bulk.captions.at(0).text, QStringLiteral("DATA SYNC"));
    EXPECT_TRUE(bulk.captions.at(0).title);
}

// A page of automatic captions (the form's name is one the table marks automatic).
class CaptionLayerTest : public ::testing::Test
{
protected:
    CaptionLayerTest()
    {
        page.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
        page.resize(200, 120);
    }
    QWidget page;
};

TEST_F(CaptionLayerTest, AKnobAndItsValueFieldShareOneCaptionAboveThem)
{
    QWidget* knob = control(&page, "cutoff", QRect(20, 40, 31, 31), "FCkVoiceElementParam8/kFilterResonance");
    control(&page, "textCutoff", QRect(48, 41, 29, 10), "FCkVoiceElementParam8/kFilterResonance");
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&page);
    ASSERT_EQ(layer->placed().size(), 1);
    const NS_Widgets::CCaptionLayer::Placed caption = layer->placed().at(0);
    EXPECT_EQ(caption.text, QStringLiteral("Filter Resonance"));
    EXPECT_EQ(caption.target, knob);
    EXPECT_EQ(caption.cell, QRect(20, 40, 57, 31));
    EXPECT_LE(caption.box.bottom(), 39);
    EXPECT_GE(caption.box.bottom(), 37);
    EXPECT_TRUE(layer->unplaced().isEmpty());
    EXPECT_TRUE(NS_Widgets::wordProblems(&page, QStringLiteral("page"), {}).isEmpty());
}

TEST_F(CaptionLayerTest, ACaptionThatHasNoRoomAboveGoesWhereItReadsAsItsKnobsAndThenShortens)
{
    // A control right above the knob leaves no room there: the caption stands at its left.
    control(&page, "above", QRect(0, 29, 200, 11), "X/kOther");
    control(&page, "knob", QRect(120, 40, 31, 31), "X/kPan");
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&page);
    const auto placed = layer->placed();
    const auto pan =
        std::find_if(placed.begin(), placed.end(), [](const auto& p) { return p.text == "Pan"; });
    ASSERT_NE(pan, placed.end());
    // Beside the knob its far end would come nearer to the control above than to the knob: it stands below.
    EXPECT_GE(pan->box.top(), 71);
    EXPECT_FALSE(pan->box.intersects(QRect(0, 29, 200, 11)));

    // With no room anywhere a long name is shortened; with none at all the control is reported.
    QWidget tight;
    tight.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
    tight.resize(40, 40);
    control(&tight, "full", QRect(0, 0, 40, 40), "X/kAmplitudeVelocitySensitivity");
    NS_Widgets::CCaptionLayer* none = NS_Widgets::CCaptionLayer::install(&tight);
    EXPECT_TRUE(none->placed().isEmpty());
    EXPECT_EQ(none->unplaced(), QStringList{QStringLiteral("full")});
    EXPECT_FALSE(NS_Widgets::wordProblems(&tight, QStringLiteral("tight"), {}).isEmpty());
}

TEST_F(CaptionLayerTest, AHiddenControlHasNoCaptionAndAShownOneGetsItBack)
{
    QWidget* knob = control(&page, "knob", QRect(60, 60, 31, 31), "X/kPan");
    knob->hide();
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&page);
    EXPECT_TRUE(layer->placed().isEmpty());
    knob->show();
    layer->relayout();
    ASSERT_EQ(layer->placed().size(), 1);
    EXPECT_EQ(layer->placed().at(0).text, QStringLiteral("Pan"));
    // The same layer again, not a second one.
    EXPECT_EQ(NS_Widgets::CCaptionLayer::install(&page), layer);
}

TEST(WordCheck, ABoundControlWithoutACaptionIsReportedUnlessAnExceptionNamesIt)
{
    QWidget window;
    window.setObjectName(QStringLiteral("nameless"));
    window.resize(200, 100);
    auto* caption = new QDial(&window);
    caption->setGeometry(10, 10, 20, 20);
    caption->setProperty("namedAddress", QStringLiteral("X/kVolume"));
    const QStringList problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("no caption names"))) << problems.at(0).toStdString();
    // An exception names the problem by its words.
    EXPECT_TRUE(NS_Widgets::wordProblems(&window, QStringLiteral("w"),
                                         {{QStringLiteral("no caption X/kVolume"), QStringLiteral("reason")}})
                    .isEmpty());
}

TEST(WordCheck, ATextTooWideForItsBoxAndTwoOverlappingTextsAreReported)
{
    QWidget window;
    window.resize(300, 100);
    auto* wide = new QLabel(QStringLiteral("CANCEL"), &window);
    wide->setObjectName(QStringLiteral("wide"));
    wide->setFont(NS_Widgets::captionFont());
    wide->setGeometry(10, 10, QFontMetrics(wide->font()).horizontalAdvance(QStringLiteral("CANCEL")) - 3, 12);
    QStringList problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("\"CANCEL\" of wide does not fit")))
        << problems.at(0).toStdString();
    wide->resize(wide->width() + 3, 12);
    EXPECT_TRUE(NS_Widgets::wordProblems(&window, QStringLiteral("w"), {}).isEmpty());
    auto* other = new QLabel(QStringLiteral("OK"), &window);
    other->setObjectName(QStringLiteral("other"));
    other->setFont(NS_Widgets::captionFont());
    other->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    other->setGeometry(wide->geometry().center().x(), 10, 40, 12);
    problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("overlaps"))) << problems.at(0).toStdString();
}

// A table of the test's own, from its JSON text.
NS_Widgets::CaptionTable tableOf(const char* json)
{
    QHash<QString, NS_Widgets::CaptionTable> tables;
    QString error;
    EXPECT_TRUE(NS_Widgets::parseCaptionTables(QByteArray(json), tables, error)) << error.toStdString();
    return tables.value(QStringLiteral("form"));
}

std::optional<NS_Widgets::CCaptionLayer::Placed> placedText(const NS_Widgets::CCaptionLayer* layer,
                                                            const char* text)
{
    for (const NS_Widgets::CCaptionLayer::Placed& p : layer->placed())
        if (p.text == QLatin1String(text))
            return p;
    return std::nullopt;
}

// A mixer as the forms make it: a common row, and strips whose first one carries the column headings.
class MixerHeadings : public ::testing::Test
{
protected:
    MixerHeadings()
    {
        form.setObjectName(QStringLiteral("form"));
        form.resize(300, 120);
        for (int i = 0; i < 2; ++i)
        {
            auto* strip = new QFrame(&form);
            strip->setObjectName(QStringLiteral("strip%1").arg(i + 1));
            strip->setGeometry(0, 40 + 27 * i, 300, 27);
            // The solo button lies lower in its strip than the fader.
            control(strip, "buttonSolo", QRect(20, 8, 15, 15), "X/kSolo");
            control(strip, "sliderLevel", QRect(100, 4, 54, 15), "X/kLevel");
            control(strip, "textLevel", QRect(156, 6, 25, 10), "X/kLevel");
            auto* name = new CExpress(strip);
            name->setObjectName(QStringLiteral("labelVoiceName"));
            name->setGeometry(QRect(200, 10, 60, 10));
            name->setText(QStringLiteral("Voice 001"));
            strips << strip;
        }
    }
    QWidget form;
    QList<QFrame*> strips;
};

TEST_F(MixerHeadings, HeadingsShareOneLineAboveTheFirstStripOverTheirColumns)
{
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form":
        {"captions": [
          {"widget": "strip1/buttonSolo", "text": "SOLO", "row": "strip1"},
          {"widget": "strip1/sliderLevel", "text": "VOLUME", "row": "strip1", "with": ["strip1/textLevel"]},
          {"widget": "strip1/labelVoiceName", "text": "VOICE", "row": "strip1"}]}}})"));
    ASSERT_NE(layer, nullptr);
    QList<NS_Widgets::CCaptionLayer::Placed> drawn;
    QSet<QWidget*> column;
    for (const NS_Widgets::CCaptionLayer::Placed& p : layer->placed())
    {
        if (p.own)
            column.insert(p.target.data());
        else
            drawn << p;
    }
    ASSERT_EQ(drawn.size(), 3);
    for (const NS_Widgets::CCaptionLayer::Placed& p : drawn)
    {
        SCOPED_TRACE(p.text.toStdString());
        // Above the first strip (its top at 40), not in it, all on one line.
        EXPECT_EQ(p.box.bottom(), 38);
    }
    // The headings name the second strip's controls at the same places, and draw nothing for them.
    const QSet<QWidget*> second = {strips[1]->findChild<QWidget*>(QStringLiteral("buttonSolo")),
                                   strips[1]->findChild<QWidget*>(QStringLiteral("sliderLevel")),
                                   strips[1]->findChild<QWidget*>(QStringLiteral("textLevel"))};
    EXPECT_EQ(column, second);
    // Each over its column: the solo button's, the fader with its field, the windowless name label's.
    const auto solo = placedText(layer, "SOLO");
    ASSERT_TRUE(solo);
    EXPECT_EQ(solo->target, strips[0]->findChild<QWidget*>(QStringLiteral("buttonSolo")));
    EXPECT_NEAR(solo->box.center().x(), 27, 1);
    const auto volume = placedText(layer, "VOLUME");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->cell, QRect(100, 44, 81, 15));
    EXPECT_NEAR(volume->box.center().x(), 140, 1);
    const auto voice = placedText(layer, "VOICE");
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->cell, QRect(200, 50, 60, 10));
    EXPECT_NE(voice->element, nullptr);
    // Every strip's fader, field and solo button are named; the word check agrees.
    const QStringList problems = NS_Widgets::wordProblems(&form, QStringLiteral("form"), {});
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MixerHeadings, WithoutItsRowAHeadingStandsAboveItsOwnTargetInsideTheStrip)
{
    NS_Widgets::CCaptionLayer* layer =
        NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form": {"captions": [
          {"widget": "strip1/buttonSolo", "text": "SOLO"}]}}})"));
    ASSERT_EQ(layer->placed().size(), 1);
    // Just above the button (its top at 48): in the strip, where the heading row puts nothing.
    EXPECT_EQ(layer->placed().at(0).box.bottom(), 46);
}

// A page whose form draws its own parameter titles next to its knobs (an effect's parameter page).
TEST(CaptionLayerOwnTitles, AFormsOwnTitleNextToAKnobNamesItAndTheLayerDrawsNoSecondName)
{
    QWidget page;
    page.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
    page.resize(200, 120);
    auto* title = new CExpress(&page);
    title->setGeometry(QRect(20, 20, 90, 8));
    title->setText(QStringLiteral("LFO Speed"));
    QWidget* titled = control(&page, "titled", QRect(18, 31, 23, 23), "X/kParameterOne");
    // A title farther away than a few pixels names nothing.
    auto* far = new CExpress(&page);
    far->setGeometry(QRect(120, 20, 60, 8));
    far->setText(QStringLiteral("Far Title"));
    control(&page, "untitled", QRect(120, 40, 23, 23), "X/kDepth");
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&page);
    const auto own = placedText(layer, "LFO Speed");
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->own);
    EXPECT_EQ(own->target, titled);
    const auto depth = placedText(layer, "Depth");
    ASSERT_TRUE(depth);
    EXPECT_FALSE(depth->own);
    // Placed clear of the far title.
    EXPECT_FALSE(depth->box.intersects(far->geometry()));
    EXPECT_TRUE(NS_Widgets::wordProblems(&page, QStringLiteral("page"), {}).isEmpty());
}

TEST(WordCheck, TwoControlsOnEachOtherAreReportedButAClickZoneOverThemIsNot)
{
    QWidget window;
    window.resize(200, 100);
    auto* knob = new QDial(&window);
    knob->setObjectName(QStringLiteral("knob"));
    knob->setGeometry(10, 10, 23, 23);
    auto* other = new QDial(&window);
    other->setObjectName(QStringLiteral("other"));
    other->setGeometry(60, 10, 23, 23);
    // A zone that selects the row, over both: it draws nothing.
    auto* zone = new COnOffButton(&window);
    zone->setGeometry(0, 5, 200, 30);
    EXPECT_TRUE(NS_Widgets::wordProblems(&window, QStringLiteral("w"), {}).isEmpty());
    other->move(30, 20);
    const QStringList problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("control knob (10,10 23x23) lies on control other")))
        << problems.at(0).toStdString();
    // A knob and its value field bound to one address are one control.
    knob->setProperty("namedAddress", QStringLiteral("X/kPan"));
    other->setProperty("namedAddress", QStringLiteral("X/kPan"));
    for (const QString& problem : NS_Widgets::wordProblems(&window, QStringLiteral("w"), {}))
        EXPECT_FALSE(problem.contains(QStringLiteral("lies on"))) << problem.toStdString();
}

TEST(WordCheck, AButtonsOwnWordsMustFitWhereTheStyleDrawsThem)
{
    QWidget window;
    window.resize(300, 100);
    auto* button = new QPushButton(QStringLiteral("&CANCEL"), &window);
    button->setObjectName(QStringLiteral("cancel"));
    const int words = QFontMetrics(button->font()).horizontalAdvance(QStringLiteral("CANCEL"));
    // As wide as its words: the frame's margins leave too little room for them.
    button->setGeometry(10, 10, words, 24);
    QStringList problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("\"CANCEL\" of cancel does not fit")))
        << problems.at(0).toStdString();
    button->setGeometry(10, 10, words + 40, 24);
    EXPECT_TRUE(NS_Widgets::wordProblems(&window, QStringLiteral("w"), {}).isEmpty());
    // A label whose words run into the button's.
    auto* label = new QLabel(QStringLiteral("CANCEL"), &window);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(button->geometry().center().x(), 10, words + 10, 24);
    problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("overlaps"))) << problems.at(0).toStdString();
}

// The mixing store's name picture (54 x 10) as its form shows it, over the name field.
CExpress* namePicture(QWidget* host, const QRect& where)
{
    NS_Widgets::registerSkinImages();
    auto* picture = new CExpress(host);
    picture->setObjectName(QStringLiteral("multiNameLabel"));
    picture->setGeometry(where);
    picture->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/frul_txt_multiname.png")));
    return picture;
}

TEST(WordCheck, APictureLabelIsWordsThatMustShowWholeAndStandClearOfTextsAndControls)
{
    QWidget window;
    window.resize(300, 100);
    CExpress* picture = namePicture(&window, QRect(114, 68, 54, 10));
    // Windowless elements count while their host is shown.
    window.show();
    ASSERT_FALSE(NS_Widgets::wordsOfPicture(picture->backgroundPixmap()).words.isEmpty());
    // A plain picture carries no words.
    QPixmap plain(54, 10);
    plain.fill(Qt::darkGray);
    EXPECT_TRUE(NS_Widgets::wordsOfPicture(plain).words.isEmpty());
    EXPECT_TRUE(NS_Widgets::wordProblems(&window, QStringLiteral("w"), {}).isEmpty());

    // A title next to the close square, where the picture lies.
    auto* title = new QLabel(QStringLiteral("STORE"), &window);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setGeometry(100, 62, 60, 20);
    title->show();
    QStringList problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("of multiNameLabel (")) &&
                problems.at(0).contains(QStringLiteral("overlaps \"STORE\" of title")))
        << problems.at(0).toStdString();
    title->move(100, 40);
    EXPECT_TRUE(NS_Widgets::wordProblems(&window, QStringLiteral("w"), {}).isEmpty());

    // Cut short by its element, and lying on a knob.
    picture->setGeometry(QRect(114, 68, 40, 10));
    QWidget* knob = control(&window, "knob", QRect(150, 60, 23, 23), "X/kPan");
    knob->setProperty("namedAddress", QString());
    knob->show();
    problems = NS_Widgets::wordProblems(&window, QStringLiteral("w"), {});
    ASSERT_EQ(problems.size(), 2) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("the picture of")) &&
                problems.at(0).contains(QStringLiteral("does not fit: 54 x 10 in (114,68 40x10)")))
        << problems.at(0).toStdString();
    EXPECT_TRUE(problems.at(1).contains(QStringLiteral("picture label")) &&
                problems.at(1).contains(QStringLiteral("covers knob")))
        << problems.at(1).toStdString();
}

TEST(CaptionLayerOwnTitles, APictureLabelThatNamesAFieldStandsForItsCaptionWhileItIsShown)
{
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(300, 120);
    CExpress* picture = namePicture(&form, QRect(114, 68, 54, 10));
    QWidget* field = control(&form, "storeNameEdit", QRect(118, 78, 128, 11), "X/kName");
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form":
        {"captions": [{"widget": "storeNameEdit", "text": "NAME", "side": "above"}]}}})"));
    ASSERT_EQ(layer->placed().size(), 1);
    EXPECT_TRUE(layer->placed().at(0).own);
    EXPECT_EQ(layer->placed().at(0).target, field);
    EXPECT_EQ(layer->placed().at(0).box, QRect(114, 68, 54, 10));
    EXPECT_TRUE(NS_Widgets::wordProblems(&form, QStringLiteral("form"), {}).isEmpty());
    // Without the picture (the voice store hides it) the table's caption names the field, above it.
    picture->hide();
    layer->relayout();
    const auto name = placedText(layer, "NAME");
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->own);
    EXPECT_LE(name->box.bottom(), 77);
    EXPECT_TRUE(NS_Widgets::wordProblems(&form, QStringLiteral("form"), {}).isEmpty());
}

// The lightest grey level of the pixels in the box.
int lightest(const QImage& image, const QRect& box)
{
    int level = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            level = std::max(level, qGray(image.pixel(x, y)));
    return level;
}

TEST(CaptionLayerOnButtons, AWordOnALitPictureReadsDarkAndOneBesideASmallerPictureReadsLight)
{
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(200, 60);
    QPalette ground = form.palette();
    ground.setColor(QPalette::Window, QColor(40, 40, 40));
    form.setPalette(ground);
    form.setAutoFillBackground(true);
    // Two switched-on buttons: a 15 x 15 lit square on the left of a wider button whose word stands to its
    // right (the setup's keyboard velocity), and a lit bar in the drawing rectangle of a slightly wider
    // button with its word on it (the import's category switch).
    QPixmap lit(15, 30);
    lit.fill(QColor(255, 153, 0));
    auto* beside = new CRadioButton(&form);
    beside->setObjectName(QStringLiteral("beside"));
    beside->setGeometry(10, 20, 50, 15);
    beside->setCombinedImage(lit);
    beside->setnSubImages(2);
    beside->setChecked(true);
    QPixmap bar(55, 18);
    bar.fill(QColor(255, 153, 0));
    auto* on = new CRadioButton(&form);
    on->setObjectName(QStringLiteral("on"));
    on->setGeometry(100, 20, 57, 15);
    on->setRadioDrawWidgetRect(QRect(1, 3, 55, 9));
    on->setCombinedImage(bar);
    on->setnSubImages(2);
    on->setChecked(true);
    // Polished as a shown form is: a button without a drawing rectangle of its own then draws in its whole
    // rectangle, which its smaller picture still fills only in part.
    form.ensurePolished();
    ASSERT_EQ(beside->radioDrawWidgetRect(), QRect(0, 0, 50, 15));
    // Both on at once: they are not one group's.
    beside->setAutoExclusive(false);
    on->setAutoExclusive(false);
    beside->setChecked(true);
    on->setChecked(true);
    ASSERT_TRUE(beside->isChecked() && on->isChecked());
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form":
        {"captions": [{"widget": "beside", "text": "FREE", "side": "on"},
                      {"widget": "on", "text": "ALL", "side": "on"}]}}})"));
    const auto free = placedText(layer, "FREE");
    const auto all = placedText(layer, "ALL");
    ASSERT_TRUE(free && all);
    const QImage image = form.grab().toImage();
    // The word beside the square stands on the dark ground: its glyphs are light.
    EXPECT_GT(lightest(image, free->box & QRect(26, 20, 34, 15)), 150);
    // The word on the lit bar is dark: its glyphs are the darkest pixels on the orange.
    const QRect onBox = all->box & QRect(101, 23, 55, 9);
    int darkest = 255;
    for (int y = onBox.top(); y <= onBox.bottom(); ++y)
        for (int x = onBox.left(); x <= onBox.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 60);
}

// --- what a person cannot read ---------------------------------------------------------------------------

// The problems of the form whose words contain the needle.
QStringList problemsWith(QWidget* form, const char* needle)
{
    QStringList found;
    for (const QString& problem : NS_Widgets::wordProblems(form, QStringLiteral("w"), {}))
        if (problem.contains(QLatin1String(needle)))
            found << problem;
    return found;
}

// A skinned button with a picture of two frames of the size, drawn in the rectangle.
CRadioButton* skinnedButton(QWidget* parent, const char* name, const QRect& rect, const QSize& frame,
                            const QRect& drawn = QRect())
{
    QPixmap strip(frame.width(), 2 * frame.height());
    strip.fill(QColor(255, 153, 0));
    auto* button = new CRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    if (!drawn.isEmpty())
        button->setRadioDrawWidgetRect(drawn);
    button->setCombinedImage(strip);
    button->setnSubImages(2);
    button->setAutoExclusive(false);
    return button;
}

// Two words standing on two buttons side by side, the second button moved by the distance: the pixels
// between the words' advances, and whether the check reports them running together.
struct TwoWords
{
    int gap = 0;
    bool reported = false;
};
TwoWords twoWords(int apart)
{
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(300, 60);
    const int width =
        QFontMetrics(NS_Widgets::captionFont()).horizontalAdvance(QStringLiteral("SUSTAIN")) + 4;
    skinnedButton(&form, "left", QRect(20, 20, width, 15), QSize(width, 15));
    skinnedButton(&form, "right", QRect(20 + width + apart, 20, width, 15), QSize(width, 15));
    NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form":
        {"captions": [{"widget": "left", "text": "SUSTAIN", "side": "on"},
                      {"widget": "right", "text": "SUSTAIN", "side": "on"}]}}})"));
    const QList<NS_Widgets::ShownText> texts = NS_Widgets::shownTexts(&form);
    EXPECT_EQ(texts.size(), 2);
    TwoWords words;
    if (texts.size() == 2)
        words.gap = std::abs(texts.at(1).ink.left() - texts.at(0).ink.left()) - texts.at(0).ink.width();
    words.reported = !problemsWith(&form, "runs into").isEmpty();
    return words;
}

TEST(WordCheck, TwoCaptionsWithoutMoreThanTwoSpacesBetweenThemReadAsOneAndAreReported)
{
    const int space = QFontMetrics(NS_Widgets::captionFont()).horizontalAdvance(QLatin1Char(' '));
    const int touching = twoWords(0).gap;
    // Two spaces between the words are too few ("AEG Sustain Level AEG Release Time"); one pixel more is not.
    const TwoWords tight = twoWords(2 * space - touching);
    EXPECT_EQ(tight.gap, 2 * space);
    EXPECT_TRUE(tight.reported);
    const TwoWords clear = twoWords(2 * space - touching + 1);
    EXPECT_EQ(clear.gap, 2 * space + 1);
    EXPECT_FALSE(clear.reported);
    EXPECT_TRUE(twoWords(-touching).reported) << "words that meet";
}

// Two captions one above the other: the first below its control, the second above the next control down,
// whose top lies so many pixels lower than where the two lines would touch. The pixels between the two
// lines, and whether the check reports them as one block.
TwoWords stackedWords(int apart, const char* upperSide = "below")
{
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(200, 120);
    const QFontMetrics metrics(NS_Widgets::captionFont());
    const int line = metrics.ascent() + metrics.descent();
    captions_test::control(&form, "upper", QRect(70, 10, 40, 11), "X/kNoteMute");
    captions_test::control(&form, "lower", QRect(70, 23 + 2 * line + apart, 40, 11), "X/kPortamentoMode");
    const QByteArray json = QByteArray(R"({"forms": {"form": {"captions": [
        {"widget": "upper", "text": "ARP Note Mute", "side": ")") +
                            upperSide + R"("},
        {"widget": "lower", "text": "Portamento Mode", "side": "above"}]}}})";
    NS_Widgets::CCaptionLayer::install(&form, captions_test::tableOf(json.constData()));
    const QList<NS_Widgets::ShownText> texts = NS_Widgets::shownTexts(&form);
    EXPECT_EQ(texts.size(), 2);
    TwoWords words;
    if (texts.size() == 2)
        words.gap = std::abs(texts.at(1).ink.top() - texts.at(0).ink.top()) - line;
    words.reported = !problemsWith(&form, "as one block").isEmpty();
    return words;
}

TEST(WordCheck, TwoCaptionsOneAboveTheOtherWithinHalfALineReadAsOneBlockAndAreReported)
{
    const QFontMetrics metrics(NS_Widgets::captionFont());
    const int half = (metrics.ascent() + metrics.descent() + 1) / 2;
    const TwoWords tight = stackedWords(half - 1);
    EXPECT_EQ(tight.gap, half - 1);
    EXPECT_TRUE(tight.reported) << "\"ARP Note Mute\" over \"Portamento Mode\", " << tight.gap << " apart";
    const TwoWords clear = stackedWords(half);
    EXPECT_EQ(clear.gap, half);
    EXPECT_FALSE(clear.reported);
    EXPECT_TRUE(stackedWords(0).reported) << "lines that meet";
    // Words on their own controls are parted by the controls' frames.
    EXPECT_FALSE(stackedWords(0, "on").reported);

    // The two lines of one caption are one block.
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(200, 80);
    captions_test::control(&form, "knob", QRect(80, 40, 31, 31), "X/kPortamentoTimeMode");
    NS_Widgets::CCaptionLayer::install(&form, captions_test::tableOf(R"({"forms": {"form": {"captions": [
        {"widget": "knob", "text": "Portamento Time Mode", "side": "above"}]}}})"));
    EXPECT_TRUE(problemsWith(&form, "as one block").isEmpty());
}

// An automatic caption keeps half a line from a caption above or below it: where the place under its control
// would stack it on the caption above the next control, it goes elsewhere.
TEST(CaptionLayerSpacing, AnAutomaticCaptionKeepsHalfALineFromTheCaptionsAboveAndBelowIt)
{
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(240, 90);
    const QFontMetrics metrics(NS_Widgets::captionFont());
    const int line = metrics.ascent() + metrics.descent();
    // A button with no room above it (another control right over it), and under it, three pixels lower than
    // its caption would reach, the caption of a selector.
    captions_test::control(&form, "paramWithVoice", QRect(100, 4, 28, 11), "X/kPartParamWithVoice");
    captions_test::control(&form, "arpPlayOnly", QRect(100, 16, 28, 11), "X/kNoteMute");
    captions_test::control(&form, "portamentMode", QRect(70, 28 + 2 * line + 3, 94, 17), "X/kPortamentoMode");
    NS_Widgets::CCaptionLayer* layer =
        NS_Widgets::CCaptionLayer::install(&form, captions_test::tableOf(
                                                      R"({"forms": {"form": {"automatic": true, "captions": [
            {"widget": "portamentMode", "text": "Portamento Mode", "side": "above"}]}}})"));
    const auto captionOf = [&](const char* name) -> std::optional<NS_Widgets::CCaptionLayer::Placed>
    {
        for (const NS_Widgets::CCaptionLayer::Placed& p : layer->placed())
            if (p.target && p.target->objectName() == QLatin1String(name))
                return p;
        return std::nullopt;
    };
    const std::optional<NS_Widgets::CCaptionLayer::Placed> mode = captionOf("portamentMode");
    const std::optional<NS_Widgets::CCaptionLayer::Placed> mute = captionOf("arpPlayOnly");
    ASSERT_TRUE(mode && mute);
    const bool columnsMeet = mute->box.left() <= mode->box.right() && mode->box.left() <= mute->box.right();
    const int gap = std::max(mode->box.top() - mute->box.bottom(), mute->box.top() - mode->box.bottom()) - 1;
    EXPECT_TRUE(!columnsMeet || 2 * gap >= line)
        << "\"" << mute->text.toStdString() << "\" at " << mute->box.y() << ", " << gap
        << " pixels from \"Portamento Mode\"";
    EXPECT_TRUE(problemsWith(&form, "as one block").isEmpty())
        << problemsWith(&form, "as one block").join(QLatin1Char('\n')).toStdString();
}

TEST(WordCheck, ACaptionAtTheEdgeOfItsFormIsReportedAndTheLayerKeepsAutomaticOnesClear)
{
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    form.resize(200, 60);
    control(&form, "knob", QRect(0, 30, 31, 20), "X/kFilterCutoffFrequency");
    // Asked to stand left of a control at the form's left edge, the caption has no room and is cut.
    NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form":
        {"captions": [{"widget": "knob", "text": "Cutoff", "side": "left"}]}}})"));
    EXPECT_EQ(problemsWith(&form, "runs to the edge").size(), 1);

    // An automatic caption wider than its control at the edge is moved clear of it.
    QWidget page;
    page.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
    page.resize(200, 60);
    control(&page, "knob", QRect(0, 30, 31, 20), "X/kFilterCutoffFrequency");
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&page);
    ASSERT_EQ(layer->placed().size(), 1);
    EXPECT_GE(layer->placed().at(0).box.left(), 2);
    EXPECT_TRUE(NS_Widgets::wordProblems(&page, QStringLiteral("w"), {}).isEmpty());
}

TEST(WordCheck, AWordOnAButtonMustStandWholeInsideTheButtonsPicture)
{
    // A 9-pixel bar in a 15-pixel button (the import's category switch): the layer makes the word small
    // enough for the bar; a bar of 4 pixels holds no word.
    struct Case
    {
        int barHeight;
        bool cut;
    };
    for (const Case c : {Case{9, false}, Case{3, true}})
    {
        SCOPED_TRACE(c.barHeight);
        QWidget form;
        form.setObjectName(QStringLiteral("form"));
        form.resize(200, 60);
        // The bar lies across the button's middle row.
        skinnedButton(&form, "category", QRect(20, 20, 57, 15), QSize(55, c.barHeight),
                      QRect(1, 7 - c.barHeight / 2, 55, c.barHeight));
        NS_Widgets::CCaptionLayer* layer =
            NS_Widgets::CCaptionLayer::install(&form, tableOf(R"({"forms": {"form":
            {"captions": [{"widget": "category", "text": "CATEGORY", "side": "on"}]}}})"));
        ASSERT_EQ(layer->placed().size(), 1);
        EXPECT_EQ(problemsWith(&form, "is cut by the face").size(), c.cut ? 1 : 0);
        if (!c.cut)
            EXPECT_TRUE(
                QRect(21, 23, 55, 9)
                    .contains(NS_Widgets::glyphsInBox(QStringLiteral("CATEGORY"), layer->placed().at(0).box,
                                                      layer->placed().at(0).font, Qt::AlignCenter)));
    }
}

TEST(WordCheck, OneParametersNameReadTwiceOnAFormIsReported)
{
    // The same parameter as a selector and as a row of buttons in a frame of their own: two automatic
    // captions name it.
    QWidget page;
    page.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
    page.resize(300, 150);
    control(&page, "waveSelector", QRect(20, 30, 94, 17), "X/kLfoWave");
    auto* buttons = new QFrame(&page);
    buttons->setGeometry(150, 90, 100, 30);
    control(buttons, "waveButton", QRect(0, 0, 19, 19), "X/kLfoWave");
    NS_Widgets::CCaptionLayer::install(&page);
    EXPECT_EQ(problemsWith(&page, "a second time").size(), 1);
}

TEST(WordCheck, ARadioButtonsPictureWiderOrHigherThanTheButtonIsReported)
{
    struct Case
    {
        QSize frame;
        bool cut;
    };
    for (const Case c : {Case{QSize(19, 19), false}, Case{QSize(29, 17), true}, Case{QSize(19, 21), true}})
    {
        SCOPED_TRACE(c.frame.width() * 100 + c.frame.height());
        QWidget window;
        window.resize(100, 60);
        skinnedButton(&window, "wave", QRect(10, 10, 19, 19), c.frame)
            ->setProperty("namedAddress", QString());
        EXPECT_EQ(problemsWith(&window, "is cut by the button").size(), c.cut ? 1 : 0);
    }
}

TEST(WordCheck, UnsmoothedTextUnderEightPixelsIsTooSmallToRead)
{
    struct Case
    {
        int pixels;
        bool smoothed;
        bool strike; // the device font's strike of that size, not the stand-in's outlines
        bool reported;
    };
    for (const Case c : {Case{7, false, false, true}, Case{8, false, false, false},
                         Case{7, true, false, false}, Case{7, false, true, false}})
    {
        SCOPED_TRACE(c.pixels * 100 + c.smoothed * 10 + c.strike);
        QWidget window;
        window.resize(300, 60);
        auto* label = new QLabel(QStringLiteral("Editor"), &window);
        QFont font(NS_Widgets::productFontStandIn());
        font.setPixelSize(c.pixels);
        font.setStyleStrategy(c.smoothed ? QFont::PreferDefault : QFont::NoAntialias);
        if (c.strike)
            font = NS_Utilities::deviceFont(QFont(QStringLiteral("Ferrule font 7 Reg")));
        label->setFont(font);
        label->setGeometry(10, 10, 200, 14);
        EXPECT_EQ(problemsWith(&window, "too small to read").size(), c.reported ? 1 : 0);
    }
}

TEST(WordCheck, CaptionsMeasuredBeforeTheirLayoutAreReported)
{
    QWidget page;
    page.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
    page.resize(200, 120);
    QWidget* knob = control(&page, "knob", QRect(60, 60, 31, 31), "X/kPan");
    NS_Widgets::CCaptionLayer::install(&page);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(problemsWith(&page, "before their layout").isEmpty());
    // A control that moves asks for a layout, which comes with the next turn of the event loop.
    knob->move(100, 60);
    EXPECT_EQ(problemsWith(&page, "before their layout").size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(NS_Widgets::wordProblems(&page, QStringLiteral("w"), {}).isEmpty());
}

} // namespace captions_test

namespace caption_nearness_test
{

using captions_test::control;

// Which control a caption's glyphs read as naming, by hand: the knob at 100..130 x 40..70 is its own; a
// neighbour stands at the place of each case.
struct NearnessCase
{
    const char* what;
    QRect glyphs;
    QRect neighbour;
    bool readsAsOwn;
};

TEST(CaptionNearness, EveryPixelOfACaptionLiesNearerToItsOwnControlThanToAnyOther)
{
    const QRect own(100, 40, 31, 31);
    const NearnessCase cases[] = {
        {"centred just above its knob, the next knob far right", QRect(95, 30, 40, 8), QRect(180, 40, 31, 31),
         true},
        // The caption's right end reaches over the gap towards the next knob.
        {"its right end nearer to the next knob", QRect(100, 30, 70, 8), QRect(150, 40, 31, 31), false},
        // Below its knob and right above the knob of the row below: its lower pixels are that knob's.
        {"below its knob, above the next row's knob", QRect(100, 74, 31, 8), QRect(100, 85, 31, 31), false},
        {"below its knob, the next row far below", QRect(100, 73, 31, 8), QRect(100, 110, 31, 31), true},
        // Equally far from both: not nearer to its own.
        {"halfway between two knobs", QRect(100, 76, 31, 1), QRect(100, 82, 31, 31), false},
    };
    for (const NearnessCase& c : cases)
        EXPECT_EQ(NS_Widgets::nearestToOwn(c.glyphs, {own}, {c.neighbour}), c.readsAsOwn) << c.what;
    // A value field beside the knob is the caption's own too.
    EXPECT_TRUE(NS_Widgets::nearestToOwn(QRect(110, 30, 45, 8), {own, QRect(133, 42, 28, 10)},
                                         {QRect(166, 40, 31, 31)}));
    EXPECT_FALSE(NS_Widgets::nearestToOwn(QRect(110, 30, 45, 8), {own}, {QRect(166, 40, 31, 31)}));
}

TEST(CaptionNearness, ALongNameTakesTwoLinesOfAboutEqualWidth)
{
    const QFont font = NS_Widgets::captionFont();
    EXPECT_EQ(NS_Widgets::twoLines(QStringLiteral("AEG Release Time"), font),
              (QStringList{QStringLiteral("AEG Release"), QStringLiteral("Time")}));
    EXPECT_EQ(NS_Widgets::twoLines(QStringLiteral("Filter Cutoff Frequency"), font),
              (QStringList{QStringLiteral("Filter Cutoff"), QStringLiteral("Frequency")}));
    EXPECT_TRUE(NS_Widgets::twoLines(QStringLiteral("Pan"), font).isEmpty());
}

// Two rows of four knobs with their value fields, 66 pixels apart as the part's envelope rows stand: no full
// name fits on one line above its knob without reaching towards the next one.
class EnvelopeRows : public ::testing::Test
{
protected:
    EnvelopeRows()
    {
        page.setObjectName(QStringLiteral("ElementFilterTypeFEG"));
        page.resize(290, 160);
        const char* rows[2][4] = {{"kAegAttackTime", "kAegDecayTime", "kAegSustainLevel", "kAegReleaseTime"},
                                  {"kFegAttackTime", "kFegDecayTime", "kFegSustainLevel", "kFegReleaseTime"}};
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 4; ++i)
            {
                const QByteArray address = QByteArray("FEkVoiceCommonParam8/") + rows[row][i];
                const int x = 10 + 66 * i;
                const int y = 45 + 55 * row;
                knobs[row][i] = control(&page, rows[row][i], QRect(x, y, 31, 31), address.constData());
                control(&page, QByteArray("text").append(rows[row][i]).constData(),
                        QRect(x + 33, y + 2, 28, 10), address.constData());
            }
    }
    QWidget page;
    QWidget* knobs[2][4] = {};
};

TEST_F(EnvelopeRows, EachCaptionStandsAboveItsOwnKnobAndNearerToItThanToAnyOther)
{
    NS_Widgets::CCaptionLayer* layer = NS_Widgets::CCaptionLayer::install(&page);
    QCoreApplication::processEvents();
    ASSERT_TRUE(layer->unplaced().isEmpty()) << layer->unplaced().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(NS_Widgets::captionNearnessProblems(&page).isEmpty())
        << NS_Widgets::captionNearnessProblems(&page).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(NS_Widgets::wordProblems(&page, QStringLiteral("page"), {}).isEmpty())
        << NS_Widgets::wordProblems(&page, QStringLiteral("page"), {}).join(QLatin1Char('\n')).toStdString();
    // Every line of every caption stands above its own knob's row, clear of the row above; the last row's
    // may stand under it, where no other row follows.
    for (const NS_Widgets::CCaptionLayer::Placed& p : layer->placed())
    {
        const bool firstRow = p.cell.top() == 45;
        if (!firstRow && p.box.top() > p.cell.bottom())
            continue;
        EXPECT_LT(p.box.bottom(), p.cell.top()) << p.text.toStdString();
        EXPECT_GT(p.box.top(), firstRow ? 0 : 76) << p.text.toStdString();
    }
    // The attack time's whole name stands on one line over its own knob and value field; the sustain level's,
    // wider, in two lines: on one it would reach towards the next knob.
    EXPECT_TRUE(captions_test::placedText(layer, "Aeg Attack Time").has_value());
    EXPECT_TRUE(captions_test::placedText(layer, "Aeg Sustain").has_value());
    EXPECT_TRUE(captions_test::placedText(layer, "Level").has_value());
}

TEST_F(EnvelopeRows, ACaptionBelowItsKnobAndAboveTheNextRowsKnobIsReported)
{
    // A table that puts the first row's release caption under its knob, right above the second row's, which
    // stands a few pixels higher than the others.
    knobs[1][3]->move(knobs[1][3]->x(), 90);
    NS_Widgets::CCaptionLayer::install(&page, captions_test::tableOf(R"({"forms": {"form": {"captions": [
        {"widget": "kAegReleaseTime", "text": "AEG Release Time", "side": "below"}]}}})"));
    const QStringList problems = NS_Widgets::captionNearnessProblems(&page);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("\"AEG Release Time\"")))
        << problems.at(0).toStdString();
    EXPECT_TRUE(problems.join(QLatin1Char(' ')).contains(QStringLiteral("kFegReleaseTime")))
        << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace caption_nearness_test

namespace legibility_test
{

TEST(Legibility, TheContrastRatioIsTheGuidelinesOne)
{
    struct Case
    {
        QColor a;
        QColor b;
        double ratio;
    };
    // Figures of the Web Content Accessibility Guidelines' formula, by hand.
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(102, 102, 102), QColor(102, 102, 102), 1.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(NS_Widgets::contrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
        EXPECT_NEAR(NS_Widgets::contrastRatio(c.b, c.a), c.ratio, 0.01) << "either way round";
    }
}

// A dark window with one label on it.
class LegibilityTest : public ::testing::Test
{
protected:
    LegibilityTest()
    {
        window.resize(200, 60);
        window.setAutoFillBackground(true);
        QPalette ground = window.palette();
        ground.setColor(QPalette::Window, QColor(38, 38, 38));
        window.setPalette(ground);
        label = new QLabel(QStringLiteral("CATEGORY"), &window);
        label->setObjectName(QStringLiteral("words"));
        label->setGeometry(10, 10, 120, 16);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setInk(QColor(220, 220, 220));
        setPixels(8, false);
    }
    void setInk(const QColor& ink)
    {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
    }
    void setPixels(int pixels, bool smooth)
    {
        QFont font(QStringLiteral("Ferrule font 8"));
        font.setPixelSize(pixels);
        font = NS_Utilities::deviceFont(font);
        font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
        label->setFont(font);
    }
    QWidget window;
    QLabel* label = nullptr;
};

TEST_F(LegibilityTest, AWordBelowEightPixelsIsReportedSmoothedOrNot)
{
    EXPECT_TRUE(NS_Widgets::legibilityProblems(&window).isEmpty())
        << NS_Widgets::legibilityProblems(&window).join(QLatin1Char('\n')).toStdString();
    for (const bool smooth : {false, true})
    {
        setPixels(7, smooth);
        const QStringList problems = NS_Widgets::legibilityProblems(&window);
        ASSERT_EQ(problems.size(), 1) << smooth;
        EXPECT_TRUE(problems.at(0).contains(QStringLiteral("\"CATEGORY\" of words is drawn at 7 pixels")))
            << problems.at(0).toStdString();
    }
}

TEST_F(LegibilityTest, FaintWordsAreReportedWithTheirColoursUnlessTheyAreMeantToLookOff)
{
    // Grey 102 on grey 38 stands out by about 2.3 only; the light grey of the captions by far more.
    setInk(QColor(102, 102, 102));
    QStringList problems = NS_Widgets::legibilityProblems(&window);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("glyphs #666666, ground #262626")))
        << problems.at(0).toStdString();
    // Dim brown on dark, as the list rows were drawn, is faint too.
    setInk(QColor(140, 110, 90));
    EXPECT_EQ(NS_Widgets::legibilityProblems(&window).size(), 1);
    setInk(QColor(179, 179, 179));
    EXPECT_TRUE(NS_Widgets::legibilityProblems(&window).isEmpty());

    // A disabled control's words, and words under a mask, are meant to look off.
    setInk(QColor(102, 102, 102));
    label->setEnabled(false);
    EXPECT_TRUE(NS_Widgets::legibilityProblems(&window).isEmpty());
    label->setEnabled(true);
    auto* mask = new QLabel(&window);
    mask->setGeometry(0, 0, 200, 60);
    mask->show();
    EXPECT_TRUE(NS_Widgets::legibilityProblems(&window).isEmpty());
    // A mask below the words hides nothing.
    mask->lower();
    EXPECT_EQ(NS_Widgets::legibilityProblems(&window).size(), 1);
    delete mask;

    // The overlay that dims a running dialog's choices leaves their words in sight but puts them off, as a
    // disabled control's; their size still counts.
    auto* dimming = new QWidget(&window);
    dimming->setGeometry(0, 0, 200, 60);
    dimming->setProperty(NS_Widgets::kDimmingOverlayProperty, true);
    dimming->show();
    EXPECT_TRUE(NS_Widgets::legibilityProblems(&window).isEmpty());
    setPixels(7, false);
    EXPECT_EQ(NS_Widgets::legibilityProblems(&window).size(), 1);
}

} // namespace legibility_test

namespace glyph_gap_test
{

// A name field on a dark page, in the stand-in of the device fonts at the name's 10 pixels.
class GlyphGapTest : public ::testing::Test
{
protected:
    GlyphGapTest()
    {
        window.resize(240, 40);
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("name"));
        field->setGeometry(10, 10, 206, 15);
        field->setFrame(false);
    }
    void setFont(bool wholePixels)
    {
        QFont font(NS_Widgets::productFontStandIn());
        font.setPixelSize(10);
        font.setStyleStrategy(QFont::NoAntialias);
        field->setFont(wholePixels ? NS_Widgets::drawnDeviceFont(font) : font);
    }
    QWidget window;
    QLineEdit* field = nullptr;
};

TEST_F(GlyphGapTest, LettersThatReadAsAnotherOnceTheyTouchAreReportedWithTheirPair)
{
    // Placed at fractions of a pixel, the stand-in's unsmoothed letters close up: "rn" is an "m".
    setFont(false);
    field->setText(QStringLiteral("Horn Warm Pad"));
    EXPECT_TRUE(NS_Widgets::lettersTouch(field->font(), QLatin1Char('r'), QLatin1Char('n')));
    const QStringList problems = NS_Widgets::glyphGapProblems(&window);
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [](const QString& p)
                            { return p.startsWith(QStringLiteral("\"Horn Warm Pad\" of name: \"rn\"")); }))
        << problems.join(QLatin1Char('\n')).toStdString();

    // Fitted to whole pixels, each letter keeps its gap to the next.
    setFont(true);
    EXPECT_TRUE(NS_Widgets::glyphGapProblems(&window).isEmpty())
        << NS_Widgets::glyphGapProblems(&window).join(QLatin1Char('\n')).toStdString();
}

TEST_F(GlyphGapTest, AReadOnlyTextIsCheckedForThePairsItHolds)
{
    setFont(false);
    field->setReadOnly(true);
    field->setText(QStringLiteral("PAD"));
    EXPECT_TRUE(NS_Widgets::glyphGapProblems(&window).isEmpty()) << "no pair in it";
}

TEST(GlyphGaps, TheDeviceFontsDrawEachLetterOfAPairApartAtTheirSizes)
{
    struct Case
    {
        const char* family;
        int pixels; // 0: the family's own size
    };
    // Every device family at its own size (7, 8 and 10 pixels drawn in the strikes), the sizes the forms give
    // the name fields (raised to the name's 10 pixels), and the largest device font.
    const Case cases[] = {{"Ferrule font 7 Bold", 0},  {"Ferrule font 7 Reg", 0},   {"Ferrule font 8", 0},
                          {"Ferrule font Zezez 8", 0}, {"Ferrule font 7 Bold", 10}, {"Ferrule font 10", 0}};
    NS_Widgets::installProductFonts();
    for (const Case& c : cases)
    {
        QFont font{QString::fromLatin1(c.family)};
        if (c.pixels > 0)
            font.setPixelSize(c.pixels);
        font = NS_Utilities::deviceFont(font);
        for (const char* pair : {"rn", "Io", "ll", "rm", "lo", "cl", "Pr", "Wa"})
            EXPECT_FALSE(NS_Widgets::lettersTouch(font, QLatin1Char(pair[0]), QLatin1Char(pair[1])))
                << c.family << " " << QFontInfo(font).pixelSize() << " px: " << pair;
    }
    EXPECT_TRUE(NS_Widgets::deviceStrikesInUse())
        << "the cases at the strikes' sizes were drawn in the stand-in";
}

// The shape of a text as an eye takes it at a glance: its ink cut out with the rows it stands on, and a row
// or column that repeats its neighbour taken once, so that a letter drawn only wider or taller than another
// ("O" a pixel wider than "0") is the same shape.
struct InkShape
{
    int top = 0;
    int bottom = 0;
    QList<QList<bool>> rows;
    bool operator==(const InkShape&) const = default;
};

// A text drawn white on black with two pixels around it.
QImage drawnText(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(2, 2 + metrics.ascent(), text);
    }
    return image;
}

InkShape inkShape(const QFont& font, const QString& text)
{
    const QImage image = drawnText(font, text);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 127)
                ink |= QRect(x, y, 1, 1);
    InkShape shape;
    if (ink.isEmpty())
        return shape;
    shape.top = ink.top();
    shape.bottom = ink.bottom();
    QList<QList<bool>> columns;
    for (int x = ink.left(); x <= ink.right(); ++x)
    {
        QList<bool> column;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            column.append(qGray(image.pixel(x, y)) > 127);
        if (columns.isEmpty() || columns.last() != column)
            columns.append(column);
    }
    for (int y = 0; y < ink.height(); ++y)
    {
        QList<bool> row;
        for (const QList<bool>& column : std::as_const(columns))
            row.append(column.at(y));
        if (shape.rows.isEmpty() || shape.rows.last() != row)
            shape.rows.append(row);
    }
    return shape;
}

// Letters that read as one another once a size loses their strokes: in the strikes (7, 8 and the name
// fields' 10 pixels) each is drawn as a shape of its own ("i" with its dot, "rn" no "m", the capital I with
// bars beside the "l", an open 4 beside the "d", a slashed zero beside the "O" and the "D"), not merely wider
// or narrower than the other.
TEST(GlyphGaps, TheDeviceFontsDrawLettersThatLookAlikeAsShapesOfTheirOwn)
{
    NS_Widgets::installProductFonts();
    const std::pair<const char*, const char*> alike[] = {
        {"i", "l"}, {"rn", "m"}, {"cl", "d"}, {"O", "0"}, {"1", "l"}, {"1", "I"}, {"vv", "w"}, {"5", "S"},
        {"8", "B"}, {"6", "b"},  {"2", "Z"},  {"0", "o"}, {"I", "l"}, {"4", "d"}, {"0", "D"}};
    struct Size
    {
        const char* family;
        int pixels; // 0: the family's own size
    };
    const Size sizes[] = {{"Ferrule font 7 Bold", 0}, {"Ferrule font 8", 0}, {"Ferrule font 7 Bold", 10}};
    for (const Size& size : sizes)
    {
        QFont font{QString::fromLatin1(size.family)};
        if (size.pixels > 0)
            font.setPixelSize(size.pixels);
        font = NS_Utilities::deviceFont(font);
        const int pixels = QFontInfo(font).pixelSize();
        ASSERT_TRUE(NS_Widgets::deviceStrikesInUse());
        EXPECT_EQ(QFontInfo(font).family(), NS_Widgets::deviceStrikeFamily(pixels)) << size.family;
        for (const auto& [one, other] : alike)
            EXPECT_FALSE(inkShape(font, QString::fromLatin1(one)) ==
                         inkShape(font, QString::fromLatin1(other)))
                << pixels << " px: \"" << one << "\" is drawn as the shape of \"" << other << "\"";
    }
}

// A name cut for its box ends in an ellipsis: each strike holds the character itself and draws it as three
// dots apart on the line the full stop sits on, never as one bar, one dot, or a letter of the stand-in's.
TEST(GlyphGaps, TheDeviceFontsDrawTheEllipsisAsThreeDotsApartOnTheLine)
{
    NS_Widgets::installProductFonts();
    const QString ellipsis(QChar(0x2026));
    // The families as the mixers, the value texts and the name fields show them.
    const std::pair<const char*, int> sizes[] = {
        {"Ferrule font 7 Bold", 0}, {"Ferrule font 8", 0}, {"Ferrule font 7 Bold", 10}};
    for (const auto& [family, size] : sizes)
    {
        QFont font{QString::fromLatin1(family)};
        if (size > 0)
            font.setPixelSize(size);
        font = NS_Utilities::deviceFont(font);
        const int pixels = QFontInfo(font).pixelSize();
        ASSERT_TRUE(NS_Widgets::deviceStrikesInUse());
        ASSERT_EQ(QFontInfo(font).family(), NS_Widgets::deviceStrikeFamily(pixels)) << family;
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(0x2026)) << pixels << " px: the strike has no ellipsis";

        const QImage image = drawnText(font, ellipsis);
        int dots = 0;
        bool inDot = false;
        QRect ink;
        for (int x = 0; x < image.width(); ++x)
        {
            bool inked = false;
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) > 127)
                {
                    inked = true;
                    ink |= QRect(x, y, 1, 1);
                }
            dots += inked && !inDot ? 1 : 0;
            inDot = inked;
        }
        EXPECT_EQ(dots, 3) << pixels << " px: the ellipsis is not drawn as three dots apart";
        EXPECT_LE(ink.height(), 2) << pixels << " px: the ellipsis is drawn taller than a dot";
        EXPECT_EQ(ink.bottom(), inkShape(font, QStringLiteral(".")).bottom)
            << pixels << " px: the ellipsis does not sit where the full stop does";
    }
}

// The captions' 8 pixels: words with an "rn" and an "lo" (an effect's return level, the instrument's name in
// a port list), as the caption layer draws them above their knobs, each letter a shape of its own.
TEST(GlyphGaps, TheCaptionsDrawEachLetterApartAtEightPixels)
{
    const QFont font = NS_Widgets::captionFont();
    EXPECT_EQ(QFontInfo(font).pixelSize(), 8);
    for (const char* pair : {"rn", "rm", "lo", "Io", "ll", "cl"})
        EXPECT_FALSE(NS_Widgets::lettersTouch(font, QLatin1Char(pair[0]), QLatin1Char(pair[1]))) << pair;

    QWidget page;
    page.setObjectName(QStringLiteral("captioned"));
    page.resize(200, 80);
    captions_test::control(&page, "dialReturn", QRect(20, 40, 31, 31), "X/kReturn");
    captions_test::control(&page, "dialPort", QRect(120, 40, 31, 31), "X/kPort");
    NS_Widgets::CCaptionLayer* layer =
        NS_Widgets::CCaptionLayer::install(&page, captions_test::tableOf(R"({"forms": {"form": {"captions": [
        {"widget": "dialReturn", "text": "Return", "side": "above"},
        {"widget": "dialPort", "text": "Tarnlow", "side": "above"}]}}})"));
    ASSERT_EQ(layer->placed().size(), 2);
    EXPECT_TRUE(NS_Widgets::glyphGapProblems(&page).isEmpty())
        << NS_Widgets::glyphGapProblems(&page).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(NS_Widgets::wordProblems(&page, QStringLiteral("page"), {}).isEmpty())
        << NS_Widgets::wordProblems(&page, QStringLiteral("page"), {}).join(QLatin1Char('\n')).toStdString();
}

// The rule still finds the pair the stand-in's outlines join when they are smoothed and placed at fractions
// of a pixel at 8 pixels, as the face spaces them; the captions are drawn in the strike of that size.
TEST(GlyphGaps, TheStandInSmoothedAtEightPixelsJoinsRAndN)
{
    QFont font(NS_Widgets::productFontStandIn());
    font.setPixelSize(8);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    EXPECT_TRUE(NS_Widgets::lettersTouch(font, QLatin1Char('r'), QLatin1Char('n')));
    EXPECT_EQ(QFontInfo(NS_Widgets::captionFont()).family(), NS_Widgets::deviceStrikeFamily(8));
}

// A strike holds whole pixels: on a screen that scales the user interface the device texts are drawn in the
// stand-in's outlines, which scale with it (the CTest entry widgets_scaled_screen runs this at a scale of 2).
TEST(DeviceStrikes, AreDrawnOnlyWhereTheScreenDoesNotScale)
{
    const bool scales = !qFuzzyCompare(qApp->devicePixelRatio(), 1.0);
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        ASSERT_TRUE(scales) << "the scale asked for was not applied";
    const QFont font = NS_Utilities::deviceFont(QFont(QStringLiteral("Ferrule font 8")));
    EXPECT_EQ(NS_Widgets::deviceStrikesInUse(), !scales);
    EXPECT_EQ(QFontInfo(font).family(),
              scales ? NS_Widgets::productFontStandIn() : NS_Widgets::deviceStrikeFamily(8));
    EXPECT_EQ(QFontInfo(font).pixelSize(), 8);
}

// Run in a process without an application: the strikes go with the application that loaded them, and the next
// one (a plug-in's editor opened again in the same host) loads them again.
[[noreturn]] void drawInASecondApplication()
{
    if (QCoreApplication::instance())
        std::exit(2);
    static int argc = 1;
    static char name[] = "widgets_tests";
    static char* argv[] = {name, nullptr};
    for (int round = 0; round < 2; ++round)
    {
        auto application = std::make_unique<QApplication>(argc, argv);
        const QFont font = NS_Utilities::deviceFont(QFont(QStringLiteral("Ferrule font 8")));
        if (!NS_Widgets::deviceStrikesInUse())
            std::exit(3 + round);
        if (QFontInfo(font).family() != NS_Widgets::deviceStrikeFamily(8))
            std::exit(5 + round);
    }
    std::exit(0);
}

TEST(DeviceStrikes, AreLoadedAgainForTheNextApplication)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::ScopedEnvironment noApplication("TARNLOW_TEST_NO_APPLICATION", "1");
    EXPECT_EXIT(drawInASecondApplication(), testing::ExitedWithCode(0), "");
}

// A word on a face too narrow for it at the captions' 8 pixels is drawn at 7, in that size's own strike, and
// fits.
TEST(DeviceStrikes, AWordOnAFaceTooNarrowForEightPixelsIsDrawnInTheSevenPixelStrike)
{
    const QString word = QStringLiteral("SUSTAIN");
    const int atEight = QFontMetrics(NS_Widgets::captionFont()).horizontalAdvance(word);
    const int atSeven = QFontMetrics(NS_Utilities::deviceFont(QFont(QStringLiteral("Ferrule font 7 Reg"))))
                            .horizontalAdvance(word);
    ASSERT_LT(atSeven + 2, atEight);
    const QRect face(0, 0, atSeven + 2, 12);
    const QFont font = NS_Widgets::onCaptionFont(NS_Widgets::captionFont(), word, face);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 7);
    EXPECT_EQ(QFontInfo(font).family(), NS_Widgets::deviceStrikeFamily(7));
    const QFontMetrics metrics(font);
    const QRect box(face.center().x() - metrics.horizontalAdvance(word) / 2, 0,
                    metrics.horizontalAdvance(word), 12);
    EXPECT_TRUE(face.contains(NS_Widgets::glyphsInBox(word, box, font, Qt::AlignCenter)));
}

} // namespace glyph_gap_test
