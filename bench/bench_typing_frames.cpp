// What the overlay's frames cost while somebody types: 15 keys a second spread over the
// keyboard, frames every 1/60 s redrawn only where they change, exactly as the overlay draws
// them (its own picture, Qt's pool for the raster work). Figures are CPU time of the whole
// process (pool threads included) per key typed, for every style at device pixel ratio 1 and 2,
// with the app's default settings. Frames only: no window system, no sound.
//
// In the running app the X server, the compositor and the sound server run between two frames,
// and each frame finds its images gone from the processor's caches; the "cold" variants push
// them out before every timed frame (untimed), so that a change for memory access shows here.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "animation/OverlayFrame.h"
#include "animation/ResonanceCanvas.h"
#include "base/UniformRandom.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "platform/net/QtHttpFetcher.h"
#include "platform/store/SettingsStore.h"

namespace {

constexpr double keysPerSecond = 15;
constexpr double framesPerSecond = 60;
constexpr double warmUpSeconds = 3;  // long enough for every item array to fill up
constexpr double timedSeconds = 4;
constexpr double start = 7000;

// Home row and around, as the app figures script types them.
double keyPosition(int i) {
    static constexpr double row[] = {0.12, 0.2, 0.28, 0.36, 0.6,  0.68, 0.76, 0.44,
                                     0.52, 0.1, 0.26, 0.34, 0.42, 0.66, 0.74};
    return row[i % 15];
}

// Writes a buffer larger than the last-level cache, so that what a frame left there is gone.
void evictCaches() {
    static std::vector<std::uint64_t> junk(64u << 20 >> 3);
    static std::uint64_t round = 0;
    ++round;
    for (std::size_t i = 0; i < junk.size(); i += 8) {
        junk[i] = round;
    }
    benchmark::ClobberMemory();
}

void typing(benchmark::State& state, AnimationStyle style, double ratio, bool cold) {
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    QtHttpFetcher fetcher;
    ThemeStore catalogue(store, fetcher);
    AppSettings settings(store, catalogue);
    settings.setAnimationStyle(style);
    const QSizeF size(1920, 70);
    const int timedKeys = static_cast<int>(timedSeconds * keysPerSecond);
    for (auto _ : state) {
        state.PauseTiming();
        SystemUniformRandom random(7);
        EqualizerModel model(SystemClock::instance(), random);
        ResonanceCanvas canvas(model, settings);
        OverlayFrame frame(canvas);
        int key = 0;
        // Frame f: the presses due by then, then the frame as the overlay draws it.
        const auto step = [&](int f) {
            const double t = start + f / framesPerSecond;
            for (; start + key / keysPerSecond <= t; ++key) {
                AnimClock::setOverride(start + key / keysPerSecond);
                model.keyPressed(keyPosition(key), style, false);
            }
            AnimClock::setOverride(t);
            if (f % static_cast<int>(EqualizerModel::cleanupInterval * framesPerSecond) == 0) {
                model.prune();  // the model's own clean-up pass
            }
            benchmark::DoNotOptimize(frame.advance(size, ratio, t));
        };
        const int warmUpFrames = static_cast<int>(warmUpSeconds * framesPerSecond);
        const int timedFrames = static_cast<int>(timedSeconds * framesPerSecond);
        for (int f = 0; f < warmUpFrames; ++f) {
            step(f);
        }
        state.ResumeTiming();
        for (int f = warmUpFrames; f < warmUpFrames + timedFrames; ++f) {
            if (cold) {
                state.PauseTiming();
                evictCaches();
                state.ResumeTiming();
            }
            step(f);
        }
    }
    state.counters["per_key"] = benchmark::Counter(
        timedKeys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    AnimClock::clearOverride();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const bool cold : {false, true}) {
        for (AnimationStyle style : AnimationStyles::allCases) {
            for (double ratio : {1.0, 2.0}) {
                const std::string name = std::string(cold ? "typing_cold/" : "typing/") +
                                         rawValue(style).toStdString() + "/" +
                                         (ratio == 1.0 ? "1920x70" : "3840x140");
                benchmark::RegisterBenchmark(name.c_str(), typing, style, ratio, cold)
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->Iterations(2)
                    ->Repetitions(3)
                    ->ReportAggregatesOnly(true);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
