// Renders a fixed set of overlay frames (every style, several ages, both edges, both pixel
// ratios, glow on and off, a full strip and a short burst) and either writes them as PNGs or
// compares them with PNGs written earlier, e.g. by the same tool built from an older commit.
// Usage: frame_dump write DIR
//        frame_dump compare DIR [largest allowed channel difference, default 3]
//        frame_dump repeat STYLE RATIO COUNT   (the render benchmark's frame COUNT times, for
//                                               a profiler; STYLE is its index, 0...8)

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <cstdio>
#include <memory>

#include "CapacityModel.h"
#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "base/UniformRandom.h"
#include "model/Theme.h"

namespace {

constexpr double start = 5000.0;
const QSize logical(1920, 70);

// A few presses at ordinary typing speed, near both sides too.
double typeBurst(EqualizerModel& model, AnimationStyle style) {
    const int presses = style == AnimationStyle::groove ? 14 : 7;
    double t = start;
    for (int i = 0; i < presses; ++i) {
        t = start + 0.11 * i;
        AnimClock::setOverride(t);
        const double position = i == 0 ? 0.01 : i == 1 ? 0.985 : 0.08 + 0.84 * ((i * 5) % 7) / 6.0;
        model.keyPressed(position, style, style == AnimationStyle::groove && i % 6 == 5);
    }
    return t;
}

struct Frame {
    QString name;
    QImage image;
};

// Calls `use` with every frame of the set, one at a time.
template <typename Use>
void forEachFrame(Use use) {
    const QList<Theme>& themes = Theme::builtIn();
    int styleIndex = 0;
    for (AnimationStyle style : AnimationStyles::allCases) {
        for (int full = 0; full < 2; ++full) {
            SystemUniformRandom random(11);
            EqualizerModel model(SystemClock::instance(), random);
            const double last =
                full ? fillToCapacity(model, style, start) : typeBurst(model, style);
            // Kept across frames, as the overlay keeps it, so leftovers of one frame would show.
            LayerCompositor layers;
            for (double age : {0.0, 0.05, 0.25, 0.6, 1.2, 2.0}) {
                for (bool flipped : {true, false}) {
                    for (double ratio : {1.0, 2.0}) {
                        for (double glow : {0.7, 0.0}) {
                            if (glow == 0.0 && (full || ratio == 2.0)) {
                                continue;
                            }
                            CanvasSettings settings;
                            settings.style = style;
                            settings.theme = themes[(styleIndex + full) % themes.size()];
                            settings.flipped = flipped;
                            settings.glow = glow;
                            AnimClock::setOverride(last + age);
                            QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
                            image.setDevicePixelRatio(ratio);
                            image.fill(Qt::transparent);
                            QPainter painter(&image);
                            ResonanceCanvas::paint(painter, QSizeF(logical), last + age, model,
                                                   settings, layers);
                            painter.end();
                            const QString name =
                                QStringLiteral("%1-%2-%3-%4-x%5-g%6")
                                    .arg(styleIndex)
                                    .arg(full ? "full" : "burst")
                                    .arg(static_cast<int>(age * 100), 3, 10, QChar('0'))
                                    .arg(flipped ? "bottom" : "top")
                                    .arg(ratio)
                                    .arg(glow);
                            use(Frame{name, image});
                        }
                    }
                }
            }
        }
        ++styleIndex;
    }
    AnimClock::clearOverride();
}

struct Difference {
    int largest = 0;
    int pixels = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::max(
                {std::abs(qAlpha(ra[x]) - qAlpha(rb[x])), std::abs(qRed(ra[x]) - qRed(rb[x])),
                 std::abs(qGreen(ra[x]) - qGreen(rb[x])), std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
            d.largest = std::max(d.largest, diff);
            d.pixels += diff > 0 ? 1 : 0;
        }
    }
    return d;
}

// The render benchmark's frame, drawn `count` times with one compositor.
int repeat(int styleIndex, double ratio, int count) {
    if (styleIndex < 0 || styleIndex >= static_cast<int>(AnimationStyles::allCases.size())) {
        return 2;
    }
    const AnimationStyle style = AnimationStyles::allCases[styleIndex];
    SystemUniformRandom random(11);
    EqualizerModel model(SystemClock::instance(), random);
    fillToCapacity(model, style, start);
    CanvasSettings settings;
    settings.style = style;
    settings.theme = Theme::builtIn().front();
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    LayerCompositor layers;
    for (int i = 0; i < count; ++i) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ResonanceCanvas::paint(painter, QSizeF(logical), start, model, settings, layers);
    }
    AnimClock::clearOverride();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "repeat" && argc > 4) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        return repeat(std::atoi(argv[2]), std::atof(argv[3]), std::atoi(argv[4]));
    }
    if (argc < 3 || (mode != "write" && mode != "compare")) {
        std::fprintf(
            stderr, "usage: frame_dump write|compare DIR [tolerance] | repeat STYLE RATIO COUNT\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    if (mode == "write") {
        QDir().mkpath(dir.path());
        bool ok = true;
        forEachFrame([&](const Frame& frame) {
            ok = frame.image.save(dir.filePath(frame.name + ".png")) && ok;
        });
        return ok ? 0 : 1;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 3;
    int worst = 0;
    int frames = 0;
    int differing = 0;
    bool missing = false;
    forEachFrame([&](const Frame& frame) {
        ++frames;
        const QImage reference = QImage(dir.filePath(frame.name + ".png"))
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (reference.size() != frame.image.size()) {
            std::printf("%s: no reference of this size\n", qPrintable(frame.name));
            missing = true;
            return;
        }
        const Difference d = compare(frame.image, reference);
        worst = std::max(worst, d.largest);
        if (d.pixels > 0) {
            ++differing;
            std::printf("%s: %d pixels differ, by at most %d\n", qPrintable(frame.name), d.pixels,
                        d.largest);
        }
    });
    std::printf("%d frames, %d differ, largest difference %d (allowed %d)\n", frames, differing,
                worst, tolerance);
    return missing || worst > tolerance ? 1 : 0;
}
