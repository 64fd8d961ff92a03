// Received notes on the on-screen keyboard, as a chord played on the instrument reaches the screen: a
// keyboard of 61 keys (notes 36 .. 96) over its key panel, shown; a worker thread (standing in for the MIDI
// receive worker) reports 20 note-ons in a row, and the GUI thread handles the throttled signal and paints
// the keys. One iteration is the worker's 20 calls, the posted signal handled and one repaint of the
// keyboard; the notes are switched off again off the clock.
//
// Counters, per burst: burst_us; frame_ratio, its share of a 60 Hz frame (16.7 ms); wire_ratio, its share of
// the wire time of the 20 note-ons (3 bytes each at 4096 bytes per 100 ms); paints and signals per burst.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "BenchSupport.h"
#include "WidgetBench.h"
#include "platform/appserver/AppServer.h"
#include "widgets/Keyboard.h"

namespace widgets_keyboard_bench
{

constexpr int kNotes = 20;
constexpr int kFirstNote = 48;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kNoteOnBytes = 3.0;

class PanelHost : public QWidget
{
public:
    CKeyboard* keyboard = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        NS_Widgets::paintKeyboardPanel(painter, *keyboard, QColor(0xf4, 0xf1, 0xe8), QColor(0x1c, 0x1c, 0x1e),
                                       QColor(0x5a, 0x5a, 0x5a));
    }
};

void BM_ReceivedChordToPaintedKeys(benchmark::State& state)
{
    CAppServer::Instance(); // makes an offscreen application when there is none
    PanelHost page;
    page.resize(5 * 84 + 12, 49);
    auto* keyboard = new CKeyboard(&page, "keyboard");
    page.keyboard = keyboard;
    keyboard->setNoteNumMin(36);
    keyboard->setNoteNumMax(96);
    keyboard->setOctaveWidth(84);
    keyboard->setWhiteKeySize(QSize(12, 48));
    keyboard->setBlackKeySize(QSize(8, 30));
    keyboard->setPushKeyColor(QColor(0xf0, 0x8c, 0x1e));
    keyboard->setGeometry(0, 0, 5 * 84 + 12, 49);
    page.show();
    widget_bench::drainEvents();

    std::atomic<int> noteOnSignals{0};
    QObject::connect(
        keyboard, &CKeyboard::emitRecieveNoteOn, keyboard, [&noteOnSignals] { ++noteOnSignals; },
        Qt::DirectConnection);
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    keyboard->installEventFilter(&counter);

    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        keyboard->allNoteOff();
        widget_bench::drainEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::thread worker(
            [keyboard]
            {
                for (int i = 0; i < kNotes; ++i)
                    keyboard->receiveNoteOn(0, kFirstNote + i, 100);
            });
        worker.join();
        QCoreApplication::sendPostedEvents(keyboard);
        keyboard->repaint();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!keyboard->isLit(kFirstNote + kNotes - 1))
        state.SkipWithError("the last note was not lit");
    const double perBurst = seconds / static_cast<double>(state.iterations());
    state.counters["burst_us"] = perBurst * 1e6;
    state.counters["frame_ratio"] = perBurst / kFrameSeconds;
    state.counters["wire_ratio"] = perBurst / wireSeconds(kNotes * kNoteOnBytes);
    state.counters["signals_per_burst"] =
        static_cast<double>(noteOnSignals.load()) / static_cast<double>(state.iterations());
    state.counters["paints_per_burst"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReceivedChordToPaintedKeys)->Unit(benchmark::kMicrosecond);

} // namespace widgets_keyboard_bench
