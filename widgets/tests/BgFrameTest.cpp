/*
 * Checks widgets that keep their rendered look in a pixmap, and a frame that reports focus moves
 * among its children. Subclasses count rendering calls and then forward to the real widget, so the
 * tests exercise production drawing. A table of factories feeds the parameterised tests, which
 * build a widget, polish it, paint it with grab(), change it and compare counts. The focus tests
 * need an active window and drain the event queue before reading what was reported.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WidgetBench.h"
#include "widgets/BgFrame.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"

namespace bgframe_test
{

using widget_bench::pixel;

// A style that counts the widgets it is asked to polish.
class CountingStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the Fusion style created here. A named base keeps the drawing
    // independent of the desktop's own style.
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    using QProxyStyle::polish;
    // Only the widget overload is counted; the using-declaration keeps the palette and application
    // overloads visible, which this override would otherwise hide.
    void polish(QWidget* widget) override
    {
        ++polished;
        QProxyStyle::polish(widget);
    }
    int polished = 0;
};

// The double-buffered widgets, each with a count of how often its look is rendered and a change of its look.
class CountingFrame : public CBgFrame
{
public:
    void repaintScreenPrimitive(QPainter& painter) override
    {
        ++renders;
        CBgFrame::repaintScreenPrimitive(painter);
    }
    int renders = 0;
};

class CountingRadio : public CRadioButton
{
public:
    void repaintScreenPrimitive(QPainter& painter) override
    {
        ++renders;
        CRadioButton::repaintScreenPrimitive(painter);
    }
    int renders = 0;
};

class CountingOnOff : public COnOffButton
{
public:
    QPixmap staticPixmap() const override
    {
        ++renders;
        return COnOffButton::staticPixmap();
    }
    // Mutable because staticPixmap() is const and still has to count.
    mutable int renders = 0;
};

// The two functions hold a raw pointer to the widget, so they may be called only while the
// unique_ptr keeps it alive. Moving the struct is harmless, since the widget itself stays where it
// is.
struct Buffered
{
    std::unique_ptr<QWidget> widget;
    std::function<int()> renders;
    std::function<void()> change;
};

struct BufferedCase
{
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    // A factory instead of a ready widget, because the table is initialised statically and a
    // QWidget cannot be built before the QApplication exists.
    std::function<Buffered()> make;
};

// Returns a 30 by 30 picture in one colour, the size the render-count test gives its widget.
QPixmap onePixel(QColor colour)
{
    QPixmap picture(30, 30);
    picture.fill(colour);
    return picture;
}

const BufferedCase kBuffered[] = {
    {"BgFrame",
     []
     {
         auto* frame = new CountingFrame;
         return Buffered{std::unique_ptr<QWidget>(frame), [frame] { return frame->renders; },
                         [frame] { frame->setBackgroundPixmap(onePixel(Qt::red)); }};
     }},
    {"RadioButton",
     []
     {
         auto* radio = new CountingRadio;
         return Buffered{std::unique_ptr<QWidget>(radio), [radio] { return radio->renders; },
                         [radio] { radio->setChecked(true); }};
     }},
    {"OnOffButton",
     []
     {
         auto* button = new CountingOnOff;
         return Buffered{std::unique_ptr<QWidget>(button), [button] { return button->renders; },
                         [button] { button->setChecked(true); }};
     }},
};

class DoubleBuffered : public testing::TestWithParam<BufferedCase>
{
};

// QWidget's own handler for the polish event calls the style and sets WA_WState_Polished, so a
// clear attribute and a zero count together show that it did not run.
TEST_P(DoubleBuffered, APolishEventNeverReachesTheQtBase)
{
    CountingStyle style;
    Buffered made = GetParam().make();
    made.widget->setStyle(&style);
    made.widget->ensurePolished();
    made.widget->grab();
    EXPECT_FALSE(made.widget->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(style.polished, 0);

    // A plain widget of Qt's under the same style is polished by it.
    QFrame plain;
    plain.setStyle(&style);
    plain.ensurePolished();
    EXPECT_TRUE(plain.testAttribute(Qt::WA_WState_Polished));
    // The count goes from 0 to 1 through the plain frame alone, which proves that the style does
    // count and the zero above means something.
    EXPECT_EQ(style.polished, 1);
    // setStyle() does not take ownership, so both widgets let go of the local style before the
    // test ends.
    made.widget->setStyle(nullptr);
    plain.setStyle(nullptr);
}

TEST_P(DoubleBuffered, TheLookIsRenderedOncePerChangeNotPerPaint)
{
    Buffered made = GetParam().make();
    made.widget->resize(30, 30);
    made.widget->ensurePolished();
    made.widget->grab();
    const int first = made.renders();
    // Only a lower bound, as resizing and polishing may render more than once; later checks are
    // relative to this count.
    EXPECT_GE(first, 1);
    made.widget->grab();
    made.widget->grab();
    EXPECT_EQ(made.renders(), first);

    made.change();
    made.widget->grab();
    made.widget->grab();
    // If first was 1, it stays 1 over the two extra grabs and must be 2 here: the change costs one
    // rendering, and the second grab reuses it.
    EXPECT_EQ(made.renders(), first + 1);
}

INSTANTIATE_TEST_SUITE_P(Widgets, DoubleBuffered, testing::ValuesIn(kBuffered),
                         [](const testing::TestParamInfo<BufferedCase>& info) { return info.param.name; });

TEST(BgFrame, TheBufferHoldsTheBackgroundPictureAndTheFrameIsDrawnOverIt)
{
    CBgFrame frame(nullptr, "page");
    EXPECT_EQ(frame.objectName(), QStringLiteral("page"));
    frame.resize(40, 40);
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(1);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    frame.setPalette(palette);
    QPixmap background(40, 40);
    background.fill(QColor(0x40, 0x80, 0xc0));
    frame.setBackgroundPixmap(background);
    // The grab must come before the buffer is read, since nothing is rendered until the widget is
    // polished.
    const QImage image = frame.grab().toImage();
    EXPECT_EQ(pixel(frame.doubleBufferPixmap(), 0, 0), QColor(0x40, 0x80, 0xc0));
    EXPECT_EQ(pixel(image, 20, 20), QColor(0x40, 0x80, 0xc0));
    // The same corner is blue in the buffer and black in the grab, so the one-pixel box is drawn
    // at paint time and is not part of the buffer.
    EXPECT_EQ(pixel(image, 0, 0), QColor(Qt::black));
}

TEST(BgFrame, BeforeItsFirstPolishNothingIsRendered)
{
    CountingFrame frame;
    frame.resize(10, 10);
    // Even an explicit flush leaves the buffer null here, because nothing has polished, shown or
    // grabbed the frame.
    frame.flushErasePixmap(true);
    EXPECT_EQ(frame.renders, 0);
    EXPECT_TRUE(frame.doubleBufferPixmap().isNull());
}

TEST(FocusFrame, HadFocusComesOnEveryFocusMoveInsideTheFrameAndNeverFalse)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new CFocusFrame(&window, "focus");
    auto* frameLayout = new QVBoxLayout(frame);
    auto* first = new QLineEdit(frame);
    auto* second = new QLineEdit(frame);
    frameLayout->addWidget(first);
    frameLayout->addWidget(second);
    auto* outside = new QLineEdit(&window);
    layout->addWidget(frame);
    layout->addWidget(outside);
    std::vector<bool> reports;
    QObject::connect(frame, &CFocusFrame::hadFocus, [&reports](bool focus) { reports.push_back(focus); });
    // The form without argument, as forms connect it by its text, reaches a slot without arguments.
    QAction relay;
    // toggled() is emitted only by a checkable action; each toggle() then flips the state, so
    // every relayed signal counts once.
    relay.setCheckable(true);
    int plainReports = 0;
    QObject::connect(frame, SIGNAL(hadFocus()), &relay, SLOT(toggle()));
    QObject::connect(&relay, &QAction::toggled, [&plainReports] { ++plainReports; });

    window.show();
    QApplication::setActiveWindow(&window);
    widget_bench::drainEvents();
    // Without an active window no focus events would arrive, and the later failures would mislead.
    ASSERT_TRUE(window.isActiveWindow());
    outside->setFocus();
    widget_bench::drainEvents();
    // Activation and the move to the outside field may already have reported something, so
    // counting starts from here.
    reports.clear();
    plainReports = 0;

    first->setFocus();
    second->setFocus();
    outside->setFocus();
    first->setFocus();
    widget_bench::drainEvents();
    // Outside to first, first to second and outside to first again give one true each; second to
    // outside adds nothing, not even a false.
    EXPECT_EQ(reports, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(plainReports, 3);
}

TEST(FocusFrame, AFrameDestroyedWhileItHoldsTheFocusHearsNoFocusChangeOnItsWayOut)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new CFocusFrame(&window, "focus");
    layout->addWidget(frame);
    frame->setFocusPolicy(Qt::ClickFocus);
    int reports = 0;
    QObject::connect(frame, &CFocusFrame::hadFocus, [&reports](bool) { ++reports; });
    window.show();
    QApplication::setActiveWindow(&window);
    widget_bench::drainEvents();
    frame->setFocus();
    widget_bench::drainEvents();
    // If the frame did not hold the focus, deleting it would move none and the test would pass
    // without checking anything.
    ASSERT_EQ(QApplication::focusWidget(), frame);
    reports = 0;
    // The QWidget base moves the focus away while the frame goes: the frame, no longer one, must not be told.
    delete frame;
    widget_bench::drainEvents();
    EXPECT_EQ(reports, 0);
}

} // namespace bgframe_test
