#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include "WidgetBench.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/ProductFonts.h"
#include "widgets/WordCheck.h"

namespace express_test
{

using widget_bench::pixel;

const QColor kHostColour(0x20, 0x20, 0x20);
const QColor kRed(0xd0, 0x10, 0x10);
const QColor kGreen(0x10, 0xd0, 0x10);
const QColor kBlue(0x10, 0x10, 0xd0);

// A host that paints itself one colour in its own paint handler and counts how often it does.
class PaintingHost : public QWidget
{
public:
    PaintingHost()
    {
        resize(120, 60);
        QFont font = this->font();
        font.setPixelSize(12);
        setFont(font);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), kHostColour);
    }
};

CExpress* element(QWidget& host, QRect geometry, QColor background = QColor())
{
    auto* made = new CExpress(&host);
    made->setGeometry(geometry);
    if (background.isValid())
        made->setBackgroundColor(background);
    return made;
}

QImage shot(QWidget& host)
{
    return host.grab().toImage();
}

TEST(Express, TheHostPaintsItselfOnceAndTheElementsOverIt)
{
    PaintingHost host;
    element(host, QRect(10, 10, 30, 20), kRed);
    const QImage image = shot(host);
    EXPECT_EQ(host.paints, 1);
    EXPECT_EQ(pixel(image, 20, 20), kRed);
    EXPECT_EQ(pixel(image, 5, 5), kHostColour);
}

struct TextCase
{
    const char* name;
    QString text;
    QColor textColour;
};

class ExpressText : public testing::TestWithParam<TextCase>
{
};

TEST_P(ExpressText, AnEmptyTextOrAnInvalidTextColourDrawsOnlyTheBackground)
{
    PaintingHost host;
    CExpress* label = element(host, QRect(0, 0, 80, 30), kRed);
    label->setForegroundColor(GetParam().textColour);
    label->setText(GetParam().text);
    CExpress* plain = element(host, QRect(0, 30, 80, 30), kRed);
    EXPECT_EQ(label->doubleBuffer().toImage(), plain->doubleBuffer().toImage());

    // The same element with both set does show a text.
    label->setForegroundColor(Qt::white);
    label->setText(QStringLiteral("Cutoff"));
    EXPECT_NE(label->doubleBuffer().toImage(), plain->doubleBuffer().toImage());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpressText,
                         testing::Values(TextCase{"EmptyText", QString(), Qt::white},
                                         TextCase{"InvalidColour", QStringLiteral("Cutoff"), QColor()}),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(Express, WithoutGroundOrPictureTheHostShowsThrough)
{
    PaintingHost host;
    CExpress* label = element(host, QRect(0, 0, 100, 40));
    label->setForegroundColor(Qt::white);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QStringLiteral("x"));
    const QImage image = shot(host);
    EXPECT_EQ(pixel(image, 90, 35), kHostColour);
}

TEST(Express, TheBackgroundPictureLiesOverTheBackgroundColour)
{
    PaintingHost host;
    CExpress* label = element(host, QRect(10, 10, 40, 20), kRed);
    QPixmap picture(10, 10);
    picture.fill(kBlue);
    label->setBackgroundPixmap(picture);
    const QImage image = shot(host);
    EXPECT_EQ(pixel(image, 12, 12), kBlue);
    EXPECT_EQ(pixel(image, 30, 25), kRed);
}

// Trimming: the trimmed element looks exactly like an untrimmed one showing the expected text.
struct TrimCase
{
    const char* name;
    QString text;
    // The element's width: the advance of this text (empty: 2 pixels).
    QString widthOf;
    QString expected;
};

class ExpressTrim : public testing::TestWithParam<TrimCase>
{
};

TEST_P(ExpressTrim, ShortensTheTextToTheWidthWithTheLabel)
{
    const TrimCase& row = GetParam();
    PaintingHost host;
    const QFontMetrics metrics(host.font(), &host);
    const int width = row.widthOf.isEmpty() ? 2 : metrics.horizontalAdvance(row.widthOf);
    CExpress* trimmed = element(host, QRect(0, 0, width, 20), kBlue);
    trimmed->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    trimmed->setForegroundColor(Qt::white);
    trimmed->setTrimLabel(QStringLiteral("~"));
    trimmed->setTrim(true);
    trimmed->setText(row.text);
    CExpress* reference = element(host, QRect(0, 20, width, 20), kBlue);
    reference->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    reference->setForegroundColor(Qt::white);
    reference->setText(row.expected);
    EXPECT_EQ(trimmed->doubleBuffer().toImage(), reference->doubleBuffer().toImage());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpressTrim,
                         testing::Values(TrimCase{"FitsUnchanged", QStringLiteral("AB"),
                                                  QStringLiteral("ABCDEFGH"), QStringLiteral("AB")},
                                         TrimCase{"TooWideEndsInTheLabel", QStringLiteral("ABCDEFGH"),
                                                  QStringLiteral("ABCD~"), QStringLiteral("ABCD~")},
                                         TrimCase{"TheLabelAloneWhenNothingFits", QStringLiteral("ABCDEFGH"),
                                                  QString(), QStringLiteral("~")},
                                         // A name padded with blanks to its length is whole without them.
                                         TrimCase{"BlanksAtTheEndAreNotSeen", QStringLiteral("AB      "),
                                                  QStringLiteral("AB"), QStringLiteral("AB")},
                                         // Cut after a word, it ends in the label, not in a blank and then
                                         // the label.
                                         TrimCase{"NoBlankBeforeTheLabel", QStringLiteral("AB CDEFGH"),
                                                  QStringLiteral("AB ~"), QStringLiteral("AB~")}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return info.param.name; });

// Stacking: three elements whose rectangles overlap; the table names which one shows where all three
// meet, where only the first two meet and where only the last two meet.
struct StackCase
{
    const char* name;
    int element;  // 0, 1, 2: the one operated on
    bool raise;   // raise, else lower
    QColor all;   // x 40..59
    QColor first; // x 20..39: elements 0 and 1
    QColor last;  // x 60..79: elements 1 and 2
};

class ExpressStack : public testing::TestWithParam<StackCase>
{
};

TEST_P(ExpressStack, RaiseAndLowerChangeOnlyThePaintOrder)
{
    const StackCase& row = GetParam();
    PaintingHost host;
    host.resize(120, 40);
    CExpress* elements[] = {element(host, QRect(0, 0, 60, 40), kRed),
                            element(host, QRect(20, 0, 60, 40), kGreen),
                            element(host, QRect(40, 0, 60, 40), kBlue)};
    if (row.raise)
        elements[row.element]->raise();
    else
        elements[row.element]->lower();
    const QImage image = shot(host);
    EXPECT_EQ(pixel(image, 50, 20), row.all);
    EXPECT_EQ(pixel(image, 30, 20), row.first);
    EXPECT_EQ(pixel(image, 70, 20), row.last);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpressStack,
                         testing::Values(StackCase{"RaiseTheLowest", 0, true, kRed, kRed, kBlue},
                                         StackCase{"LowerTheHighest", 2, false, kGreen, kGreen, kGreen},
                                         StackCase{"LowerTheMiddle", 1, false, kBlue, kRed, kBlue},
                                         StackCase{"RaiseTheHighest", 2, true, kBlue, kGreen, kBlue}),
                         [](const testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST(Express, OtherChildrenOfTheHostKeepTheirPlaces)
{
    PaintingHost host;
    CExpress* low = element(host, QRect(0, 0, 10, 10), kRed);
    auto* plain = new QObject(&host);
    CExpress* high = element(host, QRect(0, 0, 10, 10), kGreen);
    low->raise();
    QList<QObject*> order = host.children();
    EXPECT_EQ(order.indexOf(plain), 0);
    EXPECT_LT(order.indexOf(high), order.indexOf(low));
}

TEST(Express, AHiddenElementIsSkippedAndRebuiltAfterShow)
{
    PaintingHost host;
    CExpress* label = element(host, QRect(10, 10, 30, 20), kRed);
    label->hide();
    EXPECT_EQ(pixel(shot(host), 20, 20), kHostColour);

    // A change while hidden only marks the look out of date; show() does not build it either.
    label->setBackgroundColor(kGreen);
    EXPECT_TRUE(label->isBufferOutOfDate());
    label->show();
    EXPECT_TRUE(label->isBufferOutOfDate());
    EXPECT_EQ(pixel(shot(host), 20, 20), kGreen);
    EXPECT_FALSE(label->isBufferOutOfDate());
}

// An element that counts how often its look is drawn.
class CountingExpress : public CExpress
{
public:
    using CExpress::CExpress;
    void draw(QPainter* painter) override
    {
        ++draws;
        CExpress::draw(painter);
    }
    int draws = 0;
};

TEST(Express, ABatchOfLookChangesIsDrawnOnceWhenNextPainted)
{
    PaintingHost host;
    auto* label = new CountingExpress(&host);
    label->setGeometry(QRect(10, 10, 60, 20));
    label->setBackgroundColor(kRed);
    label->setForegroundColor(Qt::white);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QStringLiteral("Level"));
    EXPECT_EQ(label->draws, 0) << "nothing is drawn before the element is painted";
    EXPECT_EQ(pixel(shot(host), 65, 25), kRed);
    EXPECT_EQ(label->draws, 1);

    // A page setting several properties in a row: one drawing, at the next paint, with the last values.
    label->setBackgroundColor(kBlue);
    label->setText(QStringLiteral("Pan"));
    label->setTrim(true);
    label->setGeometry(QRect(10, 10, 70, 20));
    EXPECT_EQ(label->draws, 1);
    const QImage image = shot(host);
    EXPECT_EQ(label->draws, 2);
    EXPECT_EQ(pixel(image, 75, 25), kBlue);
    // A paint without a change reuses the picture.
    shot(host);
    EXPECT_EQ(label->draws, 2);
}

TEST(Express, AHostFontChangeReachesTheElementsWithoutAFontOfTheirOwn)
{
    PaintingHost host;
    QFont small = host.font();
    QFont large = small;
    large.setPixelSize(20);
    const auto label = [&host](int y)
    {
        CExpress* made = element(host, QRect(0, y, 100, 30), kBlue);
        made->setForegroundColor(Qt::white);
        made->setText(QStringLiteral("Wave"));
        return made;
    };
    CExpress* following = label(0);
    CExpress* own = label(30);
    own->setFont(small);
    host.setFont(large);
    shot(host);

    CExpress* reference = label(0);
    reference->setFont(large);
    EXPECT_EQ(following->doubleBuffer().toImage(), reference->doubleBuffer().toImage());
    reference->setFont(small);
    EXPECT_EQ(own->doubleBuffer().toImage(), reference->doubleBuffer().toImage());
}

// A device font as the forms give it (in points), on the element itself or on a host no adjustment reached,
// and the pixel size its family is drawn at.
struct DeviceFontCase
{
    const char* name;
    const char* family;
    int points;
    bool onHost;
    int pixels;
};

class ExpressDeviceFont : public testing::TestWithParam<DeviceFontCase>
{
};

QFont formFont(const DeviceFontCase& c)
{
    QFont font{QString::fromLatin1(c.family)};
    font.setPointSize(c.points);
    return font;
}

// The element's words are drawn in the same font as a widget of the form shows them after adjustFont: the
// family's pixel size, not the form's points (which follow the screen's resolution), and the stand-in's
// drawing of the device fonts.
TEST_P(ExpressDeviceFont, IsDrawnInTheFontTheWidgetsShow)
{
    const DeviceFontCase& c = GetParam();
    NS_Widgets::installProductFonts();
    PaintingHost host;
    CExpress* label = element(host, QRect(0, 0, 100, 14), kBlue);
    label->setForegroundColor(Qt::white);
    label->setText(QStringLiteral("Pr1 Voice 001 Initialized Multi"));
    if (c.onHost)
        host.setFont(formFont(c));
    else
        label->setFont(formFont(c));

    QLabel widget;
    widget.setFont(formFont(c));
    NS_Utilities::adjustFont(&widget);
    const QFont shown = widget.font();
    EXPECT_EQ(QFontInfo(label->shownFont()).pixelSize(), c.pixels);
    EXPECT_EQ(label->shownFont(), shown);
    EXPECT_EQ(label->shownFont().hintingPreference(), shown.hintingPreference());
    if (c.pixels != 8)
    {
        // Sizes other than 8 pixels: fitted to whole pixels and never smoothed.
        EXPECT_EQ(label->shownFont().hintingPreference(), QFont::PreferFullHinting);
        EXPECT_TRUE(label->shownFont().styleStrategy() & QFont::NoAntialias);
    }
    PaintingHost other;
    CExpress* reference = element(other, QRect(0, 0, 100, 14), kBlue);
    reference->setForegroundColor(Qt::white);
    reference->setText(label->text());
    reference->setFont(shown);
    EXPECT_EQ(label->doubleBuffer().toImage(), reference->doubleBuffer().toImage());

    // The words rule weighs the text in the font it is drawn in.
    host.show();
    bool seen = false;
    for (const NS_Widgets::ShownText& t : NS_Widgets::shownTexts(&host))
        if (t.text == label->text())
        {
            seen = true;
            EXPECT_EQ(t.font.pixelSize(), c.pixels);
            EXPECT_EQ(t.font, shown);
        }
    EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpressDeviceFont,
                         testing::Values(DeviceFontCase{"MixerVoiceName", "Ferrule font 8", 6, true, 8},
                                         DeviceFontCase{"OwnFont8", "Ferrule font 8", 6, false, 8},
                                         DeviceFontCase{"OwnZezez8", "Ferrule font Zezez 8", 6, false, 8},
                                         DeviceFontCase{"OwnBold7", "Ferrule font 7 Bold", 5, false, 7},
                                         DeviceFontCase{"HostReg7", "Ferrule font 7 Reg", 5, true, 7},
                                         DeviceFontCase{"Own10", "Ferrule font 10", 8, false, 10}),
                         [](const testing::TestParamInfo<DeviceFontCase>& info) { return info.param.name; });

TEST(Express, WithoutAHostOnlyTheValuesAreStored)
{
    auto host = std::make_unique<PaintingHost>();
    CExpress* label = element(*host, QRect(0, 0, 10, 10), kRed);
    QPointer<CExpress> guard(label);
    label->setParent(nullptr);
    host.reset();
    ASSERT_TRUE(guard);
    label->setText(QStringLiteral("kept"));
    label->setBackgroundColor(kGreen);
    EXPECT_EQ(label->text(), QStringLiteral("kept"));
    EXPECT_TRUE(label->isBufferOutOfDate());
    EXPECT_FALSE(label->isVisible());
    delete label;
}

TEST(Express, FormsSetEveryPropertyByName)
{
    PaintingHost host;
    CExpress label(&host);
    QPixmap picture(4, 4);
    picture.fill(kRed);
    const std::pair<const char*, QVariant> properties[] = {
        {"backgroundColor", kGreen},
        {"foregroundColor", kBlue},
        {"text", QStringLiteral("Level")},
        {"alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignBottom))},
        {"trim", true},
        {"trimLabel", QStringLiteral("..")},
    };
    for (const auto& [name, value] : properties)
    {
        EXPECT_TRUE(label.setProperty(name, value)) << name;
        EXPECT_EQ(label.property(name), value) << name;
    }
    EXPECT_TRUE(label.setProperty("backgroundPixmap", picture));
    EXPECT_EQ(label.backgroundPixmap().size(), QSize(4, 4));
    EXPECT_EQ(label.sizeHint(), QSize(200, 50));
    EXPECT_EQ(label.minimumSizeHint(), QSize(0, 0));
}

} // namespace express_test
