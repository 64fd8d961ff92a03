/*
 * Checks how fonts are adjusted for widgets and for text drawn directly, how message boxes are set
 * up, and which calls reach a native host view. The font tests hand in fonts with known settings,
 * run adjustFont or deviceFont while a drawing hook is installed, and read the fonts back. The
 * message box tests install a dialog seam that takes the place of showing the box, so no user is
 * needed: the static calls build a box, the seam copies its state and gives the answer. Hook and
 * seam are shared settings, so each is put back after use.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testsupport/FakeHostView.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/FontAdjust.h"

namespace font_and_message_box_test
{

namespace
{

using namespace NS_Utilities;

// A font sized in points reports a pixel size of -1, which lets code tell a size from a form apart
// from one chosen in pixels.
QFont pointFont(const char* family, int points)
{
    QFont font{QString::fromLatin1(family)};
    font.setPointSize(points);
    return font;
}

// The style strategy is a set of flags, so both bits are looked at: adding NoAntialias while
// PreferAntialias stays set would leave the font asking for both.
bool antialiasingOff(const QFont& font)
{
    return (font.styleStrategy() & QFont::NoAntialias) && !(font.styleStrategy() & QFont::PreferAntialias);
}

// The stand-in's drawing as the widget library installs it, for the tests of this library alone: fitted to
// whole pixels. Put back to none afterwards.
class StandInDrawing
{
public:
    StandInDrawing() { setDeviceFontDrawing(&fitted); }
    ~StandInDrawing() { setDeviceFontDrawing(nullptr); }
    // A copy would take the hook away in its destructor while the first object still relies on it.
    StandInDrawing(const StandInDrawing&) = delete;
    StandInDrawing& operator=(const StandInDrawing&) = delete;

private:
    // Being static, it can be handed over as a plain function pointer. Full hinting serves as the
    // mark by which the tests see that the hook was used.
    static QFont fitted(QFont font)
    {
        font.setHintingPreference(QFont::PreferFullHinting);
        return font;
    }
};

struct DeviceFontCase
{
    const char* family;
    int pixelSize; // 0: the family keeps its size, and is no device font
};

TEST(AdjustFont, GivesDeviceFontsTheirPixelSizeOnWholePixelsAndTurnsAntialiasingOff)
{
    const DeviceFontCase cases[] = {
        {"Ferrule font 7 Bold", 7}, {"Ferrule font 7 Reg", 7},   {"Ferrule font 8", 8},
        {"Ferrule font 10", 10},    {"Ferrule font Zezez 8", 8}, {"DejaVu Sans", 0},
        {"ferrule font 8", 0}, // compared exactly
    };
    QWidget dialog;
    std::vector<QLabel*> labels;
    for (const DeviceFontCase& c : cases)
    {
        auto* label = new QLabel(&dialog);
        QFont font = pointFont(c.family, 12);
        // Starts with antialiasing asked for, so that the check at the end proves it was really
        // turned off.
        font.setStyleStrategy(QFont::PreferAntialias);
        label->setFont(font);
        labels.push_back(label);
    }
    // This label has no font of its own. It must stay that way, because a widget given its own
    // font no longer follows all later changes of its parent's font.
    auto* inherited = new QLabel(&dialog);
    const QFont inheritedBefore = inherited->font();

    const StandInDrawing standIn;
    adjustFont(&dialog);

    for (size_t i = 0; i < labels.size(); ++i)
    {
        const QFont font = labels[i]->font();
        SCOPED_TRACE(cases[i].family);
        EXPECT_EQ(font.family(), QString::fromLatin1(cases[i].family));
        // An unknown family keeps its 12 points and the default hinting, so the hook is not used
        // for it. Antialiasing is turned off for it all the same.
        if (cases[i].pixelSize)
            EXPECT_EQ(font.pixelSize(), cases[i].pixelSize);
        else
            EXPECT_EQ(font.pointSize(), 12);
        // The outline face standing in for a device font takes the stand-in's drawing.
        EXPECT_EQ(font.hintingPreference(),
                  cases[i].pixelSize ? QFont::PreferFullHinting : QFont::PreferDefaultHinting);
        EXPECT_TRUE(antialiasingOff(font));
    }
    EXPECT_FALSE(inherited->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(inherited->font(), inheritedBefore);
    // A null widget is accepted and ignored.
    adjustFont(nullptr);
}

// What draws its own words takes a device font through deviceFont: the form's size in points becomes the
// family's pixel size, a size already given in pixels stays (a text drawn larger than its family on purpose),
// and the result is the font a widget of that family shows after adjustFont.
TEST(DeviceFont, GivesAPointSizedDeviceFontItsPixelSizeAndKeepsAChosenOne)
{
    struct Case
    {
        const char* family;
        int givenPixels; // 0: given in points (6)
        int drawnPixels; // 0: returned unchanged
    };
    const Case cases[] = {
        {"Ferrule font 7 Bold", 0, 7}, {"Ferrule font 7 Reg", 0, 7},   {"Ferrule font 8", 0, 8},
        {"Ferrule font 10", 0, 10},    {"Ferrule font Zezez 8", 0, 8}, {"Ferrule font 7 Bold", 8, 8},
        {"Ferrule font 10", 12, 12},   {"DejaVu Sans", 0, 0},          {"ferrule font 8", 0, 0},
    };
    const StandInDrawing standIn;
    // The family decides the size only if it was given in points: "Ferrule font 10" at 6 points is
    // drawn at 10 pixels, but at 12 pixels it stays at 12. A family that is not a device font
    // comes back as it was, antialiasing included.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.givenPixels));
        QFont given = pointFont(c.family, 6);
        if (c.givenPixels)
            given.setPixelSize(c.givenPixels);
        given.setStyleStrategy(QFont::PreferAntialias);
        const QFont drawn = deviceFont(given);
        if (!c.drawnPixels)
        {
            EXPECT_EQ(drawn, given);
            EXPECT_EQ(drawn.hintingPreference(), given.hintingPreference());
            continue;
        }
        EXPECT_EQ(drawn.pixelSize(), c.drawnPixels);
        EXPECT_EQ(drawn.hintingPreference(), QFont::PreferFullHinting);
        EXPECT_TRUE(antialiasingOff(drawn));
        // A second pass must change nothing, so code may call deviceFont on a font without knowing
        // whether that was done before. This holds because the result is sized in pixels and such
        // a size is kept.
        EXPECT_EQ(deviceFont(drawn), drawn);
        EXPECT_EQ(deviceFont(drawn).hintingPreference(), drawn.hintingPreference());
        // The widget of the same family, adjusted, shows the same font.
        QLabel label;
        label.setFont(given);
        adjustFont(&label);
        // Widget and drawn text are compared only for sizes given in points; for a size chosen in
        // pixels this test asks nothing of adjustFont.
        if (!c.givenPixels)
        {
            EXPECT_EQ(label.font(), drawn);
            EXPECT_EQ(label.font().hintingPreference(), drawn.hintingPreference());
        }
    }
}

// Notes the order in which widgets first get a font of their own changed.
class FontChangeOrder final : public QObject
{
public:
    // A widget can get several font changes, for instance when its parent's font changes too, so
    // only the first one for each widget is noted. Returning false lets the event go on to the
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange &&
            std::find(order.begin(), order.end(), watched) == order.end())
            order.push_back(watched);
        return false;
    }
    std::vector<QObject*> order;
};

TEST(AdjustFont, AdjustsAGrandchildBeforeItsParents)
{
    QWidget top;
    auto* child = new QWidget(&top);
    auto* grandchild = new QWidget(child);
    for (QWidget* widget : {&top, child, grandchild})
        widget->setFont(pointFont("Ferrule font 8", 12));
    // The filters go on after the fonts are set, so the record holds only changes made by
    // adjustFont. Each widget has a font of its own, which makes each one due for adjustment.
    FontChangeOrder recorder;
    for (QWidget* widget : {&top, child, grandchild})
        widget->installEventFilter(&recorder);

    adjustFont(&top);
    ASSERT_EQ(recorder.order.size(), 3u);
    EXPECT_EQ(recorder.order[0], grandchild);
    EXPECT_EQ(recorder.order[1], child);
    EXPECT_EQ(recorder.order[2], &top);
    EXPECT_EQ(grandchild->font().pixelSize(), 8);
}

// Takes the place of running the box. It copies plain values during the call, because the tests
// read them after the static function has returned, when the box may be gone. The fixed answer No
// lets a test see that the answer is passed through.
class RecordingSeam final : public DialogSeam
{
public:
    int execMessageBox(QMessageBox& box) override
    {
        icon = box.icon();
        title = box.windowTitle();
        text = box.text();
        flags = box.windowFlags();
        // Emptied first, so one seam can serve several boxes in a test and holds the buttons of
        // the last one.
        fixedSizes.clear();
        // A button counts as fixed when its smallest and largest sizes are equal. Otherwise an
        // invalid QSize is noted, which cannot match a size the test expects.
        for (QAbstractButton* button : box.buttons())
            fixedSizes.push_back(button->minimumSize() == button->maximumSize() ? button->minimumSize()
                                                                                : QSize());
        ownSizes.clear();
        for (QAbstractButton* button : box.buttons())
            ownSizes.push_back(button->sizeHint());
        boxFixed = box.minimumSize() == box.maximumSize();
        // The buttons are noted by their standard values, not as pointers, which would not outlive
        // the box.
        defaultButton = box.standardButton(box.defaultButton());
        escapeButton = box.standardButton(box.escapeButton());
        return QMessageBox::No;
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::WindowFlags flags;
    std::vector<QSize> fixedSizes;
    std::vector<QSize> ownSizes;
    bool boxFixed = false;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};

class MessageBoxes : public testing::Test
{
protected:
    // Keeps the seam that was in place, so TearDown can put it back before the fixture's own seam
    // is destroyed.
    void SetUp() override { former = setDialogSeam(&seam); }
    void TearDown() override { setDialogSeam(former); }

    RecordingSeam seam;
    DialogSeam* former = nullptr;
};

TEST_F(MessageBoxes, QuestionGivesEveryButtonTheWidthAsked)
{
    const int answer = AutoAdjustMessageBox::question(
        nullptr, QStringLiteral("Title"), QStringLiteral("Text?"), 80, 24,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel);
    // No is neither the default button nor the escape button here, so it can only have come from
    // the seam.
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_EQ(seam.icon, QMessageBox::Question);
    EXPECT_EQ(seam.title, QStringLiteral("Title"));
    EXPECT_EQ(seam.text, QStringLiteral("Text?"));
    EXPECT_TRUE(seam.flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_EQ(seam.fixedSizes, std::vector<QSize>(3, QSize(80, 24)));
    EXPECT_TRUE(seam.boxFixed);
    EXPECT_EQ(seam.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(seam.escapeButton, QMessageBox::Cancel);
}

TEST_F(MessageBoxes, AZeroSizeFixesEachButtonAtItsOwnSize)
{
    AutoAdjustMessageBox::warning(nullptr, QStringLiteral("T"), QStringLiteral("A longer text"), 0, 0,
                                  QMessageBox::Ok | QMessageBox::Discard, QMessageBox::Ok, QMessageBox::Ok);
    EXPECT_EQ(seam.icon, QMessageBox::Warning);
    ASSERT_EQ(seam.fixedSizes.size(), 2u);
    // A width and height of 0 mean that each button is fixed at its own size hint. That depends on
    // style and font, so it is compared with the hint and not with a number.
    EXPECT_EQ(seam.fixedSizes, seam.ownSizes);
    EXPECT_TRUE(seam.fixedSizes[0].isValid());
}

// Covers the two icons that the tests above leave out; title and text play no part.
TEST_F(MessageBoxes, EachStaticFormShowsItsIcon)
{
    AutoAdjustMessageBox::information(nullptr, QString(), QString(), 0, 0, QMessageBox::Ok, QMessageBox::Ok,
                                      QMessageBox::Ok);
    EXPECT_EQ(seam.icon, QMessageBox::Information);
    AutoAdjustMessageBox::critical(nullptr, QString(), QString(), 0, 0, QMessageBox::Ok, QMessageBox::Ok,
                                   QMessageBox::Ok);
    EXPECT_EQ(seam.icon, QMessageBox::Critical);
}

TEST(HostView, FlushScreenAndWindowTitleReachTheNativeView)
{
    TestSupport::FakeHostView view;
    flushScreen(0);
    flushScreen(view.handle());
    // Two calls give one display, because the call with handle 0 reaches no view.
    EXPECT_EQ(view.displays, 1);

    EXPECT_FALSE(NS_Utilities::setWindowTitle(0, QStringLiteral("Editor")));
    EXPECT_TRUE(NS_Utilities::setWindowTitle(view.handle(), QStringLiteral("Editor")));
    EXPECT_EQ(view.titlesSet, std::vector<QString>{QStringLiteral("Editor")});

    // With its window gone the view still has a handle, but the call answers false and no title is
    // passed on, so the list stays at one.
    view.windowPresent = false;
    EXPECT_FALSE(NS_Utilities::setWindowTitle(view.handle(), QStringLiteral("Other")));
    EXPECT_EQ(view.titlesSet.size(), 1u);
}

} // namespace

} // namespace font_and_message_box_test
