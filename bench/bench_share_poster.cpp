#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "platform/net/QtHttpFetcher.h"
#include "share/ShareCardRenderer.h"

// One poster as the share window makes it when a style is picked: twelve presses, the frozen
// frame, 1080 x 1440 pixels. PNG encoding is left out (it happens only on copy or save).
static void BM_RenderPoster(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    QtHttpFetcher fetcher;
    ThemeStore catalogue(store, fetcher);
    AppSettings settings(store, catalogue);
    TypingStats stats(store);
    const auto style = static_cast<AnimationStyle>(state.range(0));
    for (auto _ : state) {
        auto image = ShareCardRenderer::render(stats, settings, style);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderPoster)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

static void BM_EncodePng(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    QtHttpFetcher fetcher;
    ThemeStore catalogue(store, fetcher);
    AppSettings settings(store, catalogue);
    TypingStats stats(store);
    const auto image = ShareCardRenderer::render(stats, settings);
    for (auto _ : state) {
        auto png = ShareCardRenderer::pngData(*image);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // CLACKWAVE_BENCH_THREADS=1 measures the whole render on one core, free of pool hand-offs.
    if (const int threads = qEnvironmentVariableIntValue("CLACKWAVE_BENCH_THREADS"); threads > 0) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
