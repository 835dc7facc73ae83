#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "platform/audio/AudioSinkOutput.h"
#include "sound/SoundEngine.h"
#include "support/PrivatePulseServer.h"

// Key-to-sound latency through a private PulseAudio's null sink: from play() to the first
// audible sample recorded from the sink's monitor. The figure includes the recorder's own
// latency (parec asks for 5 ms), so it is an upper bound.
namespace {

MonitorRecorder* recorder = nullptr;
SoundEngine* engine = nullptr;

constexpr float audible = 1e-3f;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One press after `gapMilliseconds` of silence; returns the latency in seconds, or a negative
// value when nothing was heard within a second.
double pressAfter(int gapMilliseconds) {
    recorder->record(gapMilliseconds);
    QElapsedTimer clock;
    clock.start();
    engine->play(SoundStyle::click, 0.5, 1.0);
    if (!recorder->waitForSound(audible, 1000)) {
        return -1.0;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void report(benchmark::State& state, const std::vector<double>& latencies, int missed) {
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = median(latencies) * 1e3;
    state.counters["p90_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 9 / 10] * 1e3;
    state.counters["max_ms"] = sorted.empty() ? 0.0 : sorted.back() * 1e3;
    state.counters["missed"] = missed;
}

// Presses `gapMs` apart, each timed from play to the first sound in the sink.
void measurePresses(benchmark::State& state, int gapMs) {
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state) {
        const double latency = pressAfter(gapMs);
        if (latency < 0) {
            ++missed;
            state.SetIterationTime(1.0);
            continue;
        }
        latencies.push_back(latency);
        state.SetIterationTime(latency);
    }
    report(state, latencies, missed);
}

// Typing: presses 150 ms apart, the output running.
void KeyToSoundWhileTyping(benchmark::State& state) {
    measurePresses(state, 150);
}
BENCHMARK(KeyToSoundWhileTyping)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first press after the output suspended itself (more than a second of silence).
void KeyToSoundAfterIdle(benchmark::State& state) {
    measurePresses(state, 1600);
}
BENCHMARK(KeyToSoundAfterIdle)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    PrivatePulseServer pulse;
    if (!pulse.isRunning()) {
        std::fprintf(stderr, "bench_sound_latency: skipped, pulseaudio could not start (%s)\n",
                     qPrintable(pulse.failure()));
        return 0;
    }
    pulse.exportToEnvironment();
    MonitorRecorder monitor(pulse, 5);
    SoundEngine sounds(std::make_unique<AudioSinkOutput>());
    recorder = &monitor;
    engine = &sounds;
    // Synthesis and the first opening of the device are not part of a key press's latency.
    sounds.play(SoundStyle::click, 0.5, 1.0);
    monitor.waitForSound(audible, 3000);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sounds.stop();
    return 0;
}
