#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <cstdio>

#include "model/SoundStyle.h"
#include "sound/SoundEngine.h"
#include "sound/SoundRecipes.h"

namespace {

// Takes the engine's sounds and drops them: only the synthesis is measured.
class DiscardingOutput final : public AudioOutput {
  public:
    bool isRunning() const override { return true; }
    bool start() override { return true; }
    void stop() override {}
    void setMasterGain(float) override {}
    void schedule(int, AudioBuffer buffer) override { benchmark::DoNotOptimize(buffer); }
};

double samplesOf(SoundStyle style) {
    double samples = 0.0;
    for (const AudioBuffer& buffer : SoundEngine::makeBuffers(style)) {
        samples += double(buffer->size());
    }
    return samples;
}

double samplesOfEverySound() {
    double samples = 0.0;
    for (const SoundStyle style : SoundStyles::allCases) {
        samples += samplesOf(style);
    }
    return samples;
}

void firstKeyPress() {
    SoundEngine engine(std::make_unique<DiscardingOutput>());
    engine.play(SoundStyle::click, 0.5, 1.0);
}

void countSamples(benchmark::State& state, double samplesPerRun) {
    state.counters["samples"] = samplesPerRun;
    state.counters["samples/s"] =
        benchmark::Counter(samplesPerRun * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The first key press with the click chosen: the click's buffers, and only they, are
// synthesized inside it. The allocator keeps its memory between runs, so this is the synthesis
// itself.
void FirstKeyPress(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    for (auto _ : state) {
        firstKeyPress();
    }
    countSamples(state, samplesOf(SoundStyle::click));
}

// The same with the memory handed back to the system before every run: the first touch of every
// page is paid as well.
void FirstKeyPressFreshMemory(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        firstKeyPress();
    }
    countSamples(state, samplesOf(SoundStyle::click));
}

// Every sound's buffers, as if the user tried every sound in the settings panel.
void EverySound(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    for (auto _ : state) {
        for (const SoundStyle style : SoundStyles::allCases) {
            benchmark::DoNotOptimize(SoundEngine::makeBuffers(style));
        }
    }
    countSamples(state, samplesOfEverySound());
}

// The melody notes alone (the scale sound's buffers).
void MelodyNotes(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoundRecipes::melodyNotes());
    }
    double samples = 0.0;
    for (const SoundRecipes::Samples& note : SoundRecipes::melodyNotes()) {
        samples += double(note.size());
    }
    countSamples(state, samples);
}

}  // namespace

BENCHMARK(FirstKeyPressFreshMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(FirstKeyPress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EverySound)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MelodyNotes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
