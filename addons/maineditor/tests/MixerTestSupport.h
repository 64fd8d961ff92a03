#pragma once
// What the mixer tests share: two fixtures (the main window made by the test kit, and the test kit's window
// on the spy memory API with one of its mixers), and small probes: the numbers behind a named address, the
// key presses and paint events a widget receives, the widget a click reaches, colours read back from a
// pixmap, and the skin image an element shows.

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "SpyWindowTest.h"
#include "maineditor/EventFilters.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/WordCheck.h"

namespace MixerTestSupport
{

// The main window as the test kit makes it, in multi mode; BackToMultiMode: the tear-down sets multi mode
// again for the next test (the program's memory API is shared) before the window goes.
template <bool BackToMultiMode> class MadeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainEditorTesting::setParam(16, 1, 0, 0);
        window.reset(MainEditorTesting::makeWindow(&services, &clock));
    }
    void TearDown() override
    {
        if (BackToMultiMode)
            MainEditorTesting::setParam(220, 1, 0, 5);
        window.reset();
        PagesTestSupport::settle();
    }

    MainEditorTesting::RecordingServices services;
    MainEditorTesting::ManualClock clock;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

// The main window of the test kit's window fixture, and its mixer of the type that mixerOf answers.
template <typename Mixer, Mixer* (MainEditorIEditorExtensions::*mixerOf)() const>
class SpyWindowTest : public MainEditorTesting::SpyWindowTest
{
protected:
    void SetUp() override
    {
        MainEditorTesting::SpyWindowTest::SetUp();
        mixer = (window.get()->*mixerOf)();
    }
    void TearDown() override
    {
        CEventFilter::setMenuRunner(nullptr);
        MainEditorTesting::SpyWindowTest::TearDown();
    }

    QString infoText(TMemProxy* proxy) const { return window->getInfoArea()->infoMessageFor(proxy); }

    Mixer* mixer = nullptr;
};

// The numbers behind a named address of a part (channel).
inline IMemAPI::TSingleBaseAddress resolve(R7QIMemAPI& api, const char* named, int channel = 0)
{
    QObject owner;
    CSimpleNotifier* notifier =
        CSimpleNotifier::Create(api, &owner, QString::fromLatin1(named), channel, nullptr);
    IMemAPI::TSingleBaseAddress address;
    address.element = notifier->element;
    address.param = notifier->param;
    address.channel = notifier->channel;
    return address;
}

// Sees the key presses that reach a widget past the filters installed after it (filters run newest first):
// installed before the window's input block, it sees nothing while the block stands.
class KeyProbe : public QObject
{
public:
    explicit KeyProbe(QWidget* widget) : target(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++seen;
        return false;
    }
    // Sends one key press; true when it got past the filters.
    bool reaches()
    {
        const int before = seen;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        return seen > before;
    }
    QWidget* target;
    int seen = 0;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// Colours equal but for the rounding of a premultiplied pixmap.
inline bool near(const QColor& expected, const QColor& actual)
{
    return std::abs(expected.red() - actual.red()) <= 2 && std::abs(expected.green() - actual.green()) <= 2 &&
           std::abs(expected.blue() - actual.blue()) <= 2 && expected.alpha() == actual.alpha();
}

// The widget a click on the middle of a widget of the mixer reaches.
inline QWidget* clickTarget(QWidget& mixer, QWidget* widget)
{
    return mixer.childAt(widget->mapTo(&mixer, widget->rect().center()));
}

// Whether an element shows the skin image of a resource path.
inline bool showsImage(const CExpress* element, const char* path)
{
    return element->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32) ==
           QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

// What a person sees of a switch the form lays as a click zone over the panel (the way between the part and
// audio-input mixers), read from the mixer's render: how many pixels of the zone stand out from the panel's
// ground more than its faint grid does (the switch's face), and how many as words do (a contrast of 4.5 at
// least). The ground is read just above the zone, below the last strip.
struct SeenSwitch
{
    int face = 0;
    int words = 0;
};
inline SeenSwitch seenSwitch(QWidget& mixer, const QWidget* zone)
{
    const QImage render = mixer.grab().toImage();
    const QRect area = QRect(zone->mapTo(&mixer, QPoint(0, 0)), zone->size()) & mixer.rect();
    const QColor ground = render.pixelColor(area.left() + 3, area.top() - 2);
    SeenSwitch seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const double contrast = NS_Widgets::contrastRatio(render.pixelColor(x, y), ground);
            seen.face += contrast >= 1.2 ? 1 : 0;
            seen.words += contrast >= 4.5 ? 1 : 0;
        }
    return seen;
}

} // namespace MixerTestSupport
