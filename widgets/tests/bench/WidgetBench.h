#pragma once

#include <QColor>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

#include "widgets/EditorExtensions.h"
#include "widgets/WidgetSeams.h"

// The test bench of the widget tests and the gallery: generated skin strips, fake seams (timers, pointer,
// modifier keys), input and pixel helpers. The recording memory API is in RecordingMemAPI.h. GUI thread only.
namespace widget_bench
{

// A skin strip of columns x rows cells of cellSize, each cell filled with one solid colour: colour(column,
// row). A test reads one pixel of a widget's buffer and knows which cell is drawn there.
QPixmap solidStrip(QSize cellSize, int columns, int rows, const std::function<QColor(int, int)>& colour);

// Timers that run on a clock of the test's: nothing fires until advance() moves the clock past a timer's
// time.
class FakeTimers : public NS_Widgets::ITimerSource
{
public:
    NS_Widgets::CWidgetTimer* create(QObject* owner) override;
    // Moves the clock on and fires, in time order, every timer that falls due.
    void advance(int milliseconds);
    // Timers started and not yet fired or stopped.
    int pending() const;
    qint64 now() const override { return m_now; }

private:
    friend class FakeTimer;
    QList<QPointer<QObject>> m_timers;
    int m_now = 0;
};

// A pointer that only records: where it was warped to, and whether it is hidden.
class FakePointer : public NS_Widgets::IPointerControl
{
public:
    void warp(QWidget* widget, const QPoint& global) override;
    QPoint position() const override { return m_position; }
    void setHidden(QWidget* widget, bool hidden) override;

    void setPosition(const QPoint& global) { m_position = global; }
    std::vector<QPoint> warps;
    bool hidden = false;

private:
    QPoint m_position;
};

// Modifier keys held as the test says.
class FakeModifiers : public NS_Widgets::IModifierSource
{
public:
    Qt::KeyboardModifiers modifiers() const override { return held; }
    Qt::KeyboardModifiers held = Qt::NoModifier;
};

// Installs the fake seams for its lifetime and gives the defaults back at the end.
class FakeSeams
{
public:
    FakeSeams();
    ~FakeSeams();
    FakeSeams(const FakeSeams&) = delete;
    FakeSeams& operator=(const FakeSeams&) = delete;

    FakeTimers timers;
    FakePointer pointer;
    FakeModifiers modifiers;
};

// Mouse and key input sent through the application (so event filters see it), at widget positions.
void press(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void move(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void release(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left double click as Qt delivers it: press, release, double-click event, release.
void doubleClick(QWidget* widget, QPoint pos);
void key(QWidget* widget, int qtKey);
// A wheel turn of delta (120 a notch, positive away from the user) at a widget position.
void wheel(QWidget* widget, QPoint pos, int delta);

// The colour of one pixel, with its alpha; an invalid colour outside the picture.
QColor pixel(const QPixmap& picture, int x, int y);
QColor pixel(const QImage& image, int x, int y);
// True when every pixel of the picture is fully transparent (a null picture counts).
bool allTransparent(const QPixmap& picture);

// Records the values its slot receives.
class ValueReceiver : public QObject
{
    Q_OBJECT

public:
    std::vector<int> values;

public slots:
    void onValue(int value) { values.push_back(value); }
};

// An add-on's editor window as the widgets see it: a frame that implements IEditorExtensions and records the
// reasons of the keyboard focus it receives.
class FakeEditorWindow : public QFrame, public IEditorExtensions
{
public:
    explicit FakeEditorWindow(QWidget* parent = nullptr) : QFrame(parent) { setFocusPolicy(Qt::ClickFocus); }
    std::vector<Qt::FocusReason> focusReasons;

    int ppd_save(QVariant*) override { return 0; }
    int ppd_load(const QVariant*) override { return 0; }
    int EX_postInitialize(IMemAPI*) override { return 0; }
    int EX_execute() override { return 0; }
    int EX_module(IGenericEditorPluginInterface**) override { return 0; }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        focusReasons.push_back(event->reason());
        QFrame::focusInEvent(event);
    }
};

// Runs the GUI thread's posted events a few times over.
void drainEvents();

} // namespace widget_bench
