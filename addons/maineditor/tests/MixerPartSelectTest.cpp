// The select button of the mixer rows: its size from the select image, where label, edit mark and MIDI lamp
// are drawn, the click zone over its buddy, compare mode, and the note lamp with its 100 ms fade, driven also
// from a worker thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <memory>
#include <thread>

#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "mixer/MixerPartSelect.h"
#include "platform/appserver/AppServer.h"
#include "widgets/OnOffButton.h"

namespace MixerPartSelectTest
{

using MixerTestSupport::PaintCounter;

using PagesTestSupport::settle;

const QString kSmall = QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png");
const QString kLarge = QStringLiteral(":/img/mixer/frul_nsw_mixr_select_l.png");
// A ground no skin image uses, so every pixel the button draws stands out.
const QColor kGround(1, 2, 3);

// The button drawn over the ground.
QImage render(CMixerPartSelect& button)
{
    // The fill has to come first: a new QImage holds undefined pixels, and two renders could then
    // differ where the button drew nothing. DrawChildren without DrawWindowBackground keeps Qt
    // from painting the widget's own background over the ground.
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(kGround);
    QPainter painter(&image);
    button.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The smallest rectangle holding every pixel in which the two pictures differ (null when none).
QRect difference(const QImage& a, const QImage& b)
{
    // Uniting with a null rectangle yields the other one, so the box starts at the first differing
    // pixel and stays null for equal pictures. Only the size of the first picture is walked, so
    // both must be equally large.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A left click at the point, as Qt delivers it.
void click(QWidget* widget, QPoint pos)
{
    // The last button argument is the state after the event: left held after the press, none after
    // the release. sendEvent delivers synchronously, so whatever the click causes directly is done
    // when the function returns.
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Runs the event loop until the condition holds or five seconds passed.
template <class Condition> bool waitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition that came true in the last pass before the time limit still
    // counts. The condition runs many times and must change nothing.
    return condition();
}

// Records the Qt warnings while it lives.
class WarningLog
{
public:
    // Qt takes a plain function as handler, which can't carry an object, hence the static list.
    // Each new log empties it, so only one should live at a time.
    WarningLog() { s_messages.clear(), m_previous = qInstallMessageHandler(&WarningLog::handler); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    static QStringList messages() { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_messages << text;
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

class MixerPartSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        parent = std::make_unique<QFrame>();
        parent->resize(805, 522);
    }
    // The buttons are children of the parent and go with it, while the server is still held; the
    // release that answers SetUp's Instance() comes last.
    void TearDown() override
    {
        parent.reset();
        settle();
        server->release();
    }

    // The parent owns the button, so tests keep a bare pointer and delete nothing. Every button is
    // placed at (3, 76), and its size comes from the image.
    CMixerPartSelect* make(QWidget* buddy = nullptr, const QString& image = kSmall,
                           const QString& label = "8")
    {
        return new CMixerPartSelect(parent.get(), buddy, label, image, 3, 76);
    }

    CAppServer* server = nullptr;
    std::unique_ptr<QFrame> parent;
};

TEST_F(MixerPartSelectTest, TakesItsSizeFromTheUpperHalfOfTheSelectImage)
{
    struct Case
    {
        QString image;
        QRect geometry;
    };
    for (const Case& c : {Case{kSmall, QRect(3, 76, 26, 20)}, Case{kLarge, QRect(3, 76, 48, 20)}})
    {
        CMixerPartSelect* button = make(nullptr, c.image);
        EXPECT_EQ(button->geometry(), c.geometry) << c.image.toStdString();
        EXPECT_TRUE(button->autoExclusive());
        EXPECT_EQ(button->onTrigger(), CRadioButton::buttonPush) << "a press selects at once";
    }
}

// The label is empty and the flag type set before the plain picture is taken, so each difference
// holds the mark or the lamp alone.
TEST_F(MixerPartSelectTest, DrawsTheMarkAtTheTopRightAndTheLampAtTheLeftMiddle)
{
    CMixerPartSelect* button = make(nullptr, kSmall, QString());
    button->setEditFlagType(CMixerPartSelect::editFlagVoice);
    const QImage plain = render(*button);

    button->setEditFlag(true);
    EXPECT_EQ(difference(plain, render(*button)), QRect(22, 1, 3, 3)) << "26 - 1 - 3 = 22";
    // Left on, the mark would join the lamp in the second difference and give the box (2, 1, 23,
    // 11).
    button->setEditFlag(false);

    button->setNoteOn(true);
    // Integer division drops the half of 7.5: the lamp covers rows 7 to 11, with 7 rows free above
    // it and 8 below.
    EXPECT_EQ(difference(plain, render(*button)), QRect(2, 7, 5, 5)) << "(20 - 5) / 2 = 7";
}

TEST_F(MixerPartSelectTest, CentresItsLabelInItsLeft24Pixels)
{
    CMixerPartSelect* empty = make(nullptr, kSmall, QString());
    for (const QString& label : {QStringLiteral("G"), QStringLiteral("8"), QStringLiteral("16")})
    {
        CMixerPartSelect* button = make(nullptr, kSmall, label);
        const QRect text = difference(render(*empty), render(*button));
        // A null box has left 0 and right -1, which would give a meaningless centre of -0.5, so
        // the test stops here.
        ASSERT_FALSE(text.isNull()) << label.toStdString();
        // The centre of 0..23 is 11.5; a glyph box may round by a pixel either way.
        const double centre = (text.left() + text.right()) / 2.0;
        EXPECT_NEAR(centre, 11.5, 1.5) << label.toStdString();
        EXPECT_LE(text.right(), 23) << label.toStdString();
    }
}

TEST_F(MixerPartSelectTest, AnEditFlagTypeOtherThanZeroOrOneShowsNoMark)
{
    struct Case
    {
        int type;
        bool marked;
    };
    // The label "8" is in both pictures and cancels out, so a null difference means that no mark
    // was drawn.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{-1, false}})
    {
        CMixerPartSelect* button = make();
        const QImage plain = render(*button);
        button->setEditFlagType(c.type);
        button->setEditFlag(true);
        EXPECT_EQ(!difference(plain, render(*button)).isNull(), c.marked) << "type " << c.type;
    }
}

TEST_F(MixerPartSelectTest, ABuddyGetsAClickZoneOverItsBottom22PixelsThatSelectsTheButton)
{
    auto* strip = new QFrame(parent.get());
    strip->setGeometry(2, 70, 801, 27);
    // Made before the button, so a zone merely appended to the strip would have index 1; index 0
    // shows it was lowered.
    auto* knob = new QFrame(strip); // an earlier child, which the zone stays below
    knob->setGeometry(173, 2, 23, 23);
    CMixerPartSelect* button = make(strip);

    COnOffButton* zone = button->clickZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->parentWidget(), strip);
    // The strip is 27 high and the zone 22, so the zone starts at 27 - 22 = 5 and takes the full
    // width of 801.
    EXPECT_EQ(zone->geometry(), QRect(0, 5, 801, 22));
    EXPECT_FALSE(zone->isCheckable());
    EXPECT_EQ(strip->children().indexOf(zone), 0) << "lowered below the strip's other children";

    parent->show();
    // The point is in the zone's own coordinates; in the strip it is (400, 20), clear of the knob.
    click(zone, QPoint(400, 15));
    EXPECT_TRUE(button->isChecked());
}

TEST_F(MixerPartSelectTest, WithoutABuddyThereIsNoClickZone)
{
    CMixerPartSelect* button = make(nullptr);
    EXPECT_EQ(button->clickZone(), nullptr);
    EXPECT_TRUE(parent->findChildren<COnOffButton*>().isEmpty());
}

TEST_F(MixerPartSelectTest, CompareModeDrawsTheSelectImageAndARepeatedValueDoesNotRepaint)
{
    CMixerPartSelect* button = make();
    parent->show();
    // Gets the first paints after show() out of the way before any are counted.
    settle();
    EXPECT_EQ(button->nSubImages(), 0);

    button->compareMode(true);
    EXPECT_TRUE(button->inCompareMode());
    EXPECT_EQ(button->nSubImages(), 2);
    EXPECT_EQ(button->combinedImage().size(), QSize(26, 40));

    // Counting starts before the event loop runs again, so a paint left pending by either call
    // with true would show up here.
    PaintCounter counter(button);
    button->compareMode(true);
    settle();
    EXPECT_EQ(counter.paints, 0);

    button->compareMode(false);
    EXPECT_EQ(button->nSubImages(), 0);
    EXPECT_TRUE(button->combinedImage().isNull());
}

TEST_F(MixerPartSelectTest, TheLampStaysLitWhileNotesSoundAndFades100MsAfterTheLast)
{
    CMixerPartSelect* button = make();
    EXPECT_EQ(button->noteOffTimerInterval(), 100);

    // Two notes on and one off leave a count of 1, so the lamp stays lit with no timer running.
    // Only the step from 1 to 0 starts the fade.
    button->setNoteOn(true);
    button->setNoteOn(true);
    button->setNoteOn(false);
    EXPECT_TRUE(button->noteState());
    EXPECT_EQ(button->noteCount(), 1);
    EXPECT_FALSE(button->noteOffTimerActive());

    button->setNoteOn(false);
    EXPECT_EQ(button->noteCount(), 0);
    EXPECT_TRUE(button->noteState()) << "fading";
    EXPECT_TRUE(button->noteOffTimerActive());

    // The new note must stop the running timer, or its timeout would darken the lamp while the
    // note still sounds.
    button->setNoteOn(true); // within the 100 ms
    EXPECT_TRUE(button->noteState());
    EXPECT_FALSE(button->noteOffTimerActive());

    button->setNoteOn(false);
    ASSERT_TRUE(button->noteOffTimerActive());
    EXPECT_TRUE(waitFor([button] { return !button->noteState(); }));
    EXPECT_FALSE(button->noteOffTimerActive());
}

TEST_F(MixerPartSelectTest, ANoteOffWithNothingSoundingOnlyRestartsTheTimer)
{
    CMixerPartSelect* button = make();
    button->setNoteOn(false);
    EXPECT_EQ(button->noteCount(), 0);
    EXPECT_FALSE(button->noteState());
    EXPECT_TRUE(button->noteOffTimerActive());
    button->setNoteOn(false);
    EXPECT_EQ(button->noteCount(), 0) << "never below zero";
    EXPECT_TRUE(button->noteOffTimerActive());
}

// A QTimer may be started and stopped only in the thread it lives in, and Qt warns otherwise. The
// lamp state and count change directly on the worker, while the timer calls wait for the GUI
// thread's event loop.
TEST_F(MixerPartSelectTest, NotesFromAWorkerThreadStartTheTimerOnlyOnTheGuiThread)
{
    CMixerPartSelect* button = make();
    parent->show();
    settle();
    // Installed after the window has settled, so warnings from showing it don't count.
    WarningLog log;
    std::thread worker(
        [button]
        {
            button->setNoteOn(true);
            button->setNoteOn(true);
            button->setNoteOn(false);
            button->setNoteOn(false);
        });
    // After the join the worker's changes can be read without a race. The event loop hasn't run
    // since, so the posted calls are still waiting.
    worker.join();
    EXPECT_TRUE(button->noteState());
    EXPECT_EQ(button->noteCount(), 0);
    EXPECT_FALSE(button->noteOffTimerActive()) << "the start is posted, not made on the worker";

    // Were the stop to run after the start, the timer would never fire and the lamp would stay lit
    // until the wait gave up.
    EXPECT_TRUE(waitFor([button] { return !button->noteState(); }))
        << "the posted stop and start ran in order on the GUI thread, and the timer darkened the lamp";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(MixerPartSelectTest, NoteStatusClearDarkensWithoutARepaint)
{
    CMixerPartSelect* button = make();
    parent->show();
    button->setNoteOn(true);
    button->setNoteOn(true);
    // Lets the paints caused by the two notes happen before the counter is installed.
    settle();

    PaintCounter counter(button);
    // Both sounding notes are dropped at once, without the fade: the count goes from 2 to 0 and no
    // timer is left running.
    button->noteStatusClear();
    settle();
    EXPECT_FALSE(button->noteState());
    EXPECT_EQ(button->noteCount(), 0);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(button->noteOffTimerActive());
}

TEST_F(MixerPartSelectTest, TheBridgesIgnoreNullAndOtherObjects)
{
    // A plain QObject that isn't a select button: the bridges take any object and have to check
    // its type before using it.
    QObject other;
    noteOffTimerStart_bridge(nullptr);
    noteOffTimerStart_bridge(&other);
    noteOffTimerStop_bridge(&other);
    // The same calls with a real button show that the bridges do work; on the GUI thread the timer
    // changes at once, with no event loop run in between.
    CMixerPartSelect* button = make();
    noteOffTimerStart_bridge(button);
    EXPECT_TRUE(button->noteOffTimerActive());
    noteOffTimerStop_bridge(button);
    EXPECT_FALSE(button->noteOffTimerActive());
}

} // namespace MixerPartSelectTest
