// One 30 ms tick of a modelled-effect window's host widget with a new meter word, as the window runs it while
// it shows: the meter word into both meter channels (meterChanged), the timer's idle pass (drags, control
// values, meters, the information display) and the repaint of the panel into the widget (the panel's update
// pass into the off-screen image and the copy onto the widget). The panel is a 312 x 166 background, ten
// knobs of a 31-frame strip of 30 x 30 cells and two 16-frame meters, unbound (no memory API: the tick does
// not reach it). Reported against a 16 ms display frame.
//
// Counters: share_of_frame, the tick's cost as a share of 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <chrono>
#include <cstdlib>
#include <string>

#include "effectframework/JConvProcs.h"
#include "effectframework/JDial.h"
#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "effectframework/JVuMeter.h"
#include "effectframeworkqt/PvxEditor.h"

namespace effect_host_widget_bench
{

constexpr double kFrameSeconds = 0.016;
constexpr long kKnobs = 10;

void EnsureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "effect_host_widget_bench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

std::string Image(const QTemporaryDir& dir, const char* file, int width, int height, int frames)
{
    QImage image(width, height * frames, QImage::Format_RGB32);
    for (int y = 0; y < height * frames; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    const QString path = dir.filePath(QString::fromLatin1(file));
    image.save(path, "PNG");
    return path.toStdString();
}

struct Images
{
    QTemporaryDir dir;
    std::string background = Image(dir, "back.png", 312, 166, 1);
    std::string knob = Image(dir, "knob.png", 30, 30, 31);
    std::string meter = Image(dir, "meter.png", 8, 40, 16);
    KVP_R7QBitmapInfo rows[4] = {
        {1, background.c_str()}, {2, knob.c_str()}, {3, meter.c_str()}, {0, nullptr}};
};

const char* const kNames[kKnobs] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};

class Panel : public JOldGuiEditor
{
public:
    using JOldGuiEditor::JOldGuiEditor;
    void Open() override
    {
        MakeBackground(1);
        for (long i = 0; i < kKnobs; ++i)
            AddEditorControl(JAnimDial::Create(this, JRect{10 + 30 * i, 40, 40 + 30 * i, 70}, i, GetBitmap(2),
                                               31, 30, kKVP_Point00, kKVP_DirectionClockwise, 30, 330, 15,
                                               15));
        for (long channel = 0; channel < 2; ++channel)
            AddVuMeter(JAnimVuMeter::Create(this, JRect{20 + 20 * channel, 100, 28 + 20 * channel, 140},
                                            channel, GetBitmap(3), 16, 40, kKVP_Point00),
                       channel);
        SetSize(312, 166);
    }
};

// A window built as every effect window is, with its meter slot callable.
class Window : public PvxEditor
{
public:
    explicit Window(const KVP_R7QBitmapInfo* images)
        : PvxEditor(nullptr, "bench", Qt::WindowFlags(), kVoiceInsertion)
    {
        static const KVP_R7QIndexInfo kIndexes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {-2, -1}};
        static KVP_ParameterDefine definitions[kKnobs];
        static float values[kKnobs];
        for (long i = 0; i < kKnobs; ++i)
        {
            definitions[i] =
                KVP_ParameterDefine{0, 0.0f, 127.0f, 1.0f / 128.0f, kNames[i], "", &_IntConv, nullptr, 0};
            values[i] = static_cast<float>(10 * i);
        }
        static const KVP_BankDefine programs[] = {{"Init", values}};
        auto* fx = new JOldEffect(&m_wrapper);
        auto* parameters = new JR7QParameterStorage;
        auto* panel = new Panel(&m_wrapper);
        parameters->SetIndexInfoList(kIndexes);
        parameters->SetBitmapInfoList(images);
        m_wrapper.SetEffect(fx);
        m_wrapper.SetParameterStorage(parameters);
        m_wrapper.SetGuiEditor(panel);
        m_effect = fx;
        m_parameterStorage = parameters;
        m_guiEditor = panel;
        fx->DoSetParameterStorage(parameters, definitions, programs, 1, kKnobs);
        fx->DoCreateVuBuffer(2);
        fx->DoCreateMidiEvent();
        fx->DoSetPluginCore(new JOldPluginCore(fx));
        panel->DoOpen(kKVP_Point00);
        long width = 0;
        long height = 0;
        panel->GetSize(width, height);
        kvpInit(static_cast<int>(width), static_cast<int>(height));
    }
    ~Window() override { kvpTerm(); }
    using PvxEditor::meterChanged;
};

void BM_HostWidgetTickWithMeterWord(benchmark::State& state)
{
    EnsureApplication();
    Images images;
    Window window(images.rows);
    QImage shown(window.size(), QImage::Format_RGB32);
    QTimerEvent tick(0);
    int word = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        word = (word + 0x0305) & 0x7F7F;
        window.meterChanged(word);
        QCoreApplication::sendEvent(&window, &tick);
        window.render(&shown);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(shown.constBits());
    if (state.iterations() > 0)
        state.counters["share_of_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_HostWidgetTickWithMeterWord)->Unit(benchmark::kMicrosecond);

} // namespace effect_host_widget_bench
