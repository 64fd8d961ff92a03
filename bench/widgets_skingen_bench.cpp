// The skin generator over the whole manifest, as the build runs it: every image of the pages drawn by its
// recipe and encoded as PNG (in memory; the files' writing is left out). Also the drawing alone, and the
// largest single image (the popup knob strip, 121 cells of 95 x 95).
//
// Counters: images and megapixels per run, the PNG bytes, images_per_s. No wire time applies: the generator
// runs at build time, and a cold build's budget (under a minute for the generator) is its measure.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>

#include "SkinRecipes.h"
#include "platform/appserver/AppServer.h"

// The font matching library keeps a pattern of the first text drawn until the process ends; the leak check of
// the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace widgets_skingen_bench
{

QList<NS_SkinGen::SkinEntry>& manifest()
{
    static QList<NS_SkinGen::SkinEntry> entries;
    if (entries.isEmpty())
    {
        QFile file(QStringLiteral(TARNLOW_SKIN_MANIFEST));
        QString error;
        if (file.open(QIODevice::ReadOnly))
            NS_SkinGen::readManifest(file.readAll(), entries, error);
    }
    return entries;
}

void application()
{
    CAppServer::Instance(); // makes an offscreen application when there is none
}

double megapixels(const QList<NS_SkinGen::SkinEntry>& entries)
{
    double pixels = 0;
    for (const NS_SkinGen::SkinEntry& e : entries)
        pixels += static_cast<double>(e.width()) * e.height();
    return pixels / 1e6;
}

void BM_DrawAndEncodeTheWholeManifest(benchmark::State& state)
{
    application();
    const QList<NS_SkinGen::SkinEntry>& entries = manifest();
    if (entries.isEmpty())
    {
        state.SkipWithError("no manifest");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state)
    {
        bytes = 0;
        for (const NS_SkinGen::SkinEntry& e : entries)
        {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            NS_SkinGen::drawSkin(e).save(&buffer, "PNG");
            bytes += buffer.size();
        }
    }
    state.counters["images"] = static_cast<double>(entries.size());
    state.counters["megapixels"] = megapixels(entries);
    state.counters["png_kib"] = static_cast<double>(bytes) / 1024.0;
    state.counters["images_per_s"] = benchmark::Counter(static_cast<double>(entries.size()),
                                                        benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawAndEncodeTheWholeManifest)->Unit(benchmark::kMillisecond);

void BM_DrawTheWholeManifest(benchmark::State& state)
{
    application();
    const QList<NS_SkinGen::SkinEntry>& entries = manifest();
    for (auto _ : state)
        for (const NS_SkinGen::SkinEntry& e : entries)
            benchmark::DoNotOptimize(NS_SkinGen::drawSkin(e));
    state.counters["images"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_DrawTheWholeManifest)->Unit(benchmark::kMillisecond);

void BM_ThePopupKnobStrip(benchmark::State& state)
{
    application();
    NS_SkinGen::SkinEntry popup;
    for (const NS_SkinGen::SkinEntry& e : manifest())
        if (e.path == QLatin1String(":/img/common/frul_knb_pop_up.png"))
            popup = e;
    if (popup.rows < 2)
    {
        state.SkipWithError("no popup knob strip in the manifest");
        return;
    }
    for (auto _ : state)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        NS_SkinGen::drawSkin(popup).save(&buffer, "PNG");
    }
}
BENCHMARK(BM_ThePopupKnobStrip)->Unit(benchmark::kMillisecond);

} // namespace widgets_skingen_bench
