// Opening a value popup on a parameter of 1024 values: the field asks the memory API for one display text
// per value, lays its list window out, moves its spin part in, binds the window and draws its first look;
// then closes it again. The counters give the display texts asked per opening. No MIDI bytes are involved:
// the cost is set against a 60 Hz frame (16.7 ms), the time a user notices.

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QWidget>

#include "ChooserMemAPI.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace widgets_popup_bench
{

constexpr int kValues = 1024;
constexpr int kElement = 1;
constexpr int kParam = 1;

void BM_OpenPopupOn1024Values(benchmark::State& state)
{
    widget_bench::ChooserMemAPI api; // makes the offscreen application
    QStringList texts;
    for (int i = 0; i < kValues; ++i)
        texts.append(QStringLiteral("Wave %1").arg(i, 4, 10, QLatin1Char('0')));
    api.addParameter(QStringLiteral("kBench/kWave"),
                     widget_bench::Parameter{kElement, kParam, 0, kValues - 1, 0, std::nullopt, texts});
    api.setValue(kElement, kParam, 0, 500);

    QWidget page;
    page.resize(400, 600);
    auto* field = new CVPopup(&page);
    field->setGeometry(100, 280, 150, 20);
    field->setSelectRect(QRect(0, 0, 130, 20));
    field->setSpinRect(QRect(134, 2, 14, 16));
    field->setPopupGeometry(QRect(-4, -140, 158, 300));
    field->setPopupBackgroundColor(Qt::black);
    field->setOddLineColor(Qt::darkGray);
    field->setEvenLineColor(Qt::gray);
    field->setSelectBackgroundColor(Qt::green);
    field->setNamedAddress(QStringLiteral("00kBench/kWave"));
    field->ensurePolished();
    api.MAPI_assignServer(&page, 0);

    api.displayRequests = 0;
    for (auto _ : state)
    {
        field->popupOpen(false, false);
        field->listWindow()->flushErasePixmap(true);
        field->popupClose();
    }
    const double opens = static_cast<double>(state.iterations());
    state.counters["values"] = kValues;
    state.counters["display_texts_per_open"] = api.displayRequests / opens;
    state.counters["frame_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_OpenPopupOn1024Values)->Unit(benchmark::kMillisecond);

} // namespace widgets_popup_bench
