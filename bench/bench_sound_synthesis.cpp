#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>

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

void firstKeyPress() {
    SoundEngine engine(std::make_unique<DiscardingOutput>());
    engine.play(SoundStyle::click, 0.5, 1.0);
}

// The first key press with a sound chosen: all 681,775 samples are synthesized inside it. The
// allocator keeps its memory between runs, so this is the synthesis itself.
void FirstKeyPress(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    for (auto _ : state) {
        firstKeyPress();
    }
    state.counters["samples/s"] =
        benchmark::Counter(681775.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same with the memory handed back to the system before every run, as in a process that has
// not yet used 2.7 MB more than it has now: the first touch of every page is paid as well.
void FirstKeyPressFreshMemory(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        firstKeyPress();
    }
}

// The melody notes alone, half of all samples.
void MelodyNotes(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoundRecipes::melodyNotes());
    }
}

}  // namespace

BENCHMARK(FirstKeyPressFreshMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(FirstKeyPress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MelodyNotes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
