// One frame of a modelled-effect panel through the Qt back end, as the host widget paints it: the 312 x 166
// background copied in, ten knobs as frames of a 31-frame strip of 22 x 22 cells, and four value read-outs in
// the 7-pixel font, each with its colour, all through the framework's canvas into the on-screen surface.
// Reported against a 16 ms display frame.
//
// Counters: share_of_frame, the frame's cost as a share of 16 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "effectframeworkqt/JR7QBackEnds.h"

namespace effect_qt_canvas_bench
{

constexpr long kWidth = 312;
constexpr long kHeight = 166;
constexpr long kCell = 22;
constexpr long kFrames = 31;
constexpr long kKnobs = 10;
constexpr double kFrameSeconds = 0.016;

// The process's application, made once on the off-screen platform unless the caller chose one.
void EnsureApplication()
{
    if (QGuiApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "effect_qt_canvas_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

// A frame strip whose frame k is a solid colour, and a background with a gradient, written as PNG images.
QString Strip(const QTemporaryDir& dir)
{
    QImage image(kCell, kCell * kFrames, QImage::Format_ARGB32);
    for (long k = 0; k < kFrames; ++k)
        for (long y = 0; y < kCell; ++y)
            for (long x = 0; x < kCell; ++x)
                image.setPixel(x, k * kCell + y, qRgba(k * 8, 255 - k * 8, 60, x == 0 ? 0 : 255));
    const QString path = dir.filePath(QStringLiteral("strip.png"));
    image.save(path, "PNG");
    return path;
}

QString Background(const QTemporaryDir& dir)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (long y = 0; y < kHeight; ++y)
        for (long x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(x % 256, y, 90));
    const QString path = dir.filePath(QStringLiteral("back.png"));
    image.save(path, "PNG");
    return path;
}

void BM_PanelFrame(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir dir;
    JBitmap background(new JR7QBitmapImp(1, Background(dir)));
    JBitmap strip(new JR7QBitmapImp(2, Strip(dir)));
    JR7QOnscreenCanvasImp screen(JRect{0, 0, kWidth, kHeight});
    const char* texts[] = {"  12.5", "-6.0dB", "  440 Hz", "C#3"};

    long frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        JOnscreenCanvas canvas(&screen);
        JCanvasStateSt drawing(&canvas);
        canvas.DrawBitmap(&background, JRect{0, 0, kWidth, kHeight}, kKVP_Point00);
        for (long i = 0; i < kKnobs; ++i)
        {
            const JRect r{12 + 30 * i, 40, 12 + 30 * i + kCell, 40 + kCell};
            canvas.DrawBitmap(&strip, r, JPoint{0, ((frame + i) % kFrames) * kCell});
        }
        for (long i = 0; i < 4; ++i)
        {
            const JRect r{12 + 75 * i, 120, 12 + 75 * i + 60, 130};
            canvas.SetClipRect(r);
            canvas.SetColor(JColor{static_cast<unsigned char>(200 + i), 230, 240});
            canvas.DrawText(texts[i], r, 2 | 16);
        }
        canvas.ResetClip();
        ++frame;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(screen.Pixmap().cacheKey());
    if (state.iterations() > 0)
        state.counters["share_of_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMicrosecond);

} // namespace effect_qt_canvas_bench
