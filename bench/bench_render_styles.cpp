// One overlay frame of every style with every item array at capacity, at device pixel ratio 1
// (1920 x 70) and 2 (3840 x 140 pixels), drawn inside Qt's pool as the overlay draws it, so the
// raster engine hands nothing on and the figures are single-core work.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <memory>

#include "CapacityModel.h"
#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "animation/OverlayFrame.h"
#include "animation/ResonanceCanvas.h"
#include "base/UniformRandom.h"
#include "model/Theme.h"

namespace {

constexpr double frameTime = 5000.0;

void renderFrame(benchmark::State& state, AnimationStyle style, double ratio) {
    SystemUniformRandom random(11);
    EqualizerModel model(SystemClock::instance(), random);
    fillToCapacity(model, style, frameTime);
    CanvasSettings settings;
    settings.style = style;
    settings.theme = Theme::builtIn().front();
    settings.glow = 0.7;
    settings.scale = 0.7;
    settings.flipped = true;
    const QSize logical(1920, 70);
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    LayerCompositor layers;  // kept between frames, as the overlay keeps it
    {
        // The overlay's first frame makes the scratch images; every later one reuses them.
        QPainter painter(&image);
        ResonanceCanvas::paint(painter, QSizeF(logical), frameTime, model, settings, layers);
    }
    for (auto _ : state) {
        image.fill(Qt::transparent);
        // As the overlay draws it: inside Qt's pool, whose raster work then stays on one core.
        runInsideRasterPool([&] {
            QPainter painter(&image);
            ResonanceCanvas::paint(painter, QSizeF(logical), frameTime, model, settings, layers);
        });
        benchmark::DoNotOptimize(image.constBits());
    }
    AnimClock::setOverride(frameTime);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (AnimationStyle style : AnimationStyles::allCases) {
        for (double ratio : {1.0, 2.0}) {
            const std::string name = "render/" + rawValue(style).toStdString() + "/" +
                                     (ratio == 1.0 ? "1920x70" : "3840x140");
            benchmark::RegisterBenchmark(name.c_str(), renderFrame, style, ratio)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AnimClock::clearOverride();
    return 0;
}
