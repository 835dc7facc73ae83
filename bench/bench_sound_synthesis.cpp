#include <benchmark/benchmark.h>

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

// The first key press with a sound chosen: all 681,775 samples are synthesized inside it.
void FirstKeyPress(benchmark::State& state) {
    for (auto _ : state) {
        SoundEngine engine(std::make_unique<DiscardingOutput>());
        engine.play(SoundStyle::click, 0.5, 1.0);
    }
    state.counters["samples/s"] =
        benchmark::Counter(681775.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FirstKeyPress)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The melody notes alone, half of all samples.
void MelodyNotes(benchmark::State& state) {
    for (auto _ : state) {
        for (int note = 0; note < SoundRecipes::melodyNoteCount; ++note) {
            benchmark::DoNotOptimize(SoundRecipes::melodyNote(note));
        }
    }
}
BENCHMARK(MelodyNotes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
