// One overlay frame of every style with every item array at capacity, at device pixel ratio 1
// (1920 x 70) and 2 (3840 x 140 pixels). Run on one core: Qt's raster engine is kept off its
// thread pool so the figures are single-core work.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <memory>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "model/Theme.h"
#include "platform/UniformRandom.h"

namespace {

constexpr double frameTime = 5000.0;

// Fills every array the style uses up to its capacity, with all items alive at frameTime.
std::unique_ptr<EqualizerModel> fullModel(AnimationStyle style, UniformRandom& random) {
    auto model = std::make_unique<EqualizerModel>(SystemClock::instance(), random);
    if (style == AnimationStyle::groove) {
        // A steady run into fever: 24 notes, 90 sparks, three space flashes, the bursts of 10
        // and 25, a judgement and the counter.
        const int presses = 40;
        for (int i = 0; i < presses; ++i) {
            AnimClock::setOverride(frameTime - 0.5 + 0.0125 * i);
            const bool space = i == 30 || i == 34 || i == 38;
            model->keyPressed(std::fmod(0.13 + 0.618 * i, 1.0), style, space);
        }
    } else {
        for (int i = 0; i < 60; ++i) {
            AnimClock::setOverride(frameTime - 0.3 + 0.005 * i);
            model->keyPressed(std::fmod(0.07 + 0.618 * i, 1.0), style, false);
        }
    }
    AnimClock::setOverride(frameTime);
    return model;
}

void renderFrame(benchmark::State& state, AnimationStyle style, double ratio) {
    SystemUniformRandom random(11);
    const auto model = fullModel(style, random);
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
        ResonanceCanvas::paint(painter, QSizeF(logical), frameTime, *model, settings, layers);
    }
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ResonanceCanvas::paint(painter, QSizeF(logical), frameTime, *model, settings, layers);
        painter.end();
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
