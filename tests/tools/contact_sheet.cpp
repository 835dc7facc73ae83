// Writes one PNG with every animation style at a few ages on both edges and the nine style
// previews, for looking at.
// Usage: contact_sheet [out.png] [device pixel ratio]

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "animation/ResonanceCanvas.h"
#include "animation/StyleSwatch.h"
#include "base/UniformRandom.h"
#include "model/Theme.h"

namespace {

constexpr double cellW = 640;
constexpr double cellH = 80;
constexpr double labelH = 16;
constexpr double start = 1000.0;
// The style cards' previews, at twice the panel's size so their detail shows.
constexpr double swatchW = 224;
constexpr double swatchH = 112;

// A burst of presses across the keyboard; the groove gets a steady run with a space in it.
double feed(EqualizerModel& model, AnimationStyle style) {
    double t = start;
    const int presses = style == AnimationStyle::groove ? 14 : 7;
    for (int i = 0; i < presses; ++i) {
        AnimClock::setOverride(t);
        const double position = style == AnimationStyle::groove
                                    ? 0.15 + 0.7 * ((i * 37) % 11) / 10.0
                                    : 0.08 + 0.84 * ((i * 5) % 7) / 6.0;
        model.keyPressed(position, style, style == AnimationStyle::groove && i == 12);
        t += style == AnimationStyle::groove ? 0.15 : 0.09;
    }
    return t - (style == AnimationStyle::groove ? 0.15 : 0.09);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("contact.png");
    const double ratio = argc > 2 ? std::atof(argv[2]) : 1.0;
    const std::vector<double> ages = {0.05, 0.25, 0.6, 1.2};

    const int rows = static_cast<int>(AnimationStyles::allCases.size()) * 2;
    const double previewsTop = 10 + rows * (cellH + labelH + 6);
    const QSize logical(static_cast<int>(cellW * ages.size() + 10 * (ages.size() + 1)),
                        static_cast<int>(previewsTop + labelH + 2 * swatchH + 20));
    QImage sheet(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(40, 40, 48));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    LayerCompositor layers;
    const QList<Theme>& themes = Theme::builtIn();

    int row = 0;
    for (AnimationStyle style : AnimationStyles::allCases) {
        for (bool flipped : {true, false}) {
            SystemUniformRandom random(7);
            EqualizerModel model(SystemClock::instance(), random);
            const double last = feed(model, style);
            CanvasSettings settings;
            settings.style = style;
            settings.theme = themes[row / 2 % themes.size()];
            settings.flipped = flipped;
            const double y = 10 + row * (cellH + labelH + 6);
            for (std::size_t column = 0; column < ages.size(); ++column) {
                const double x = 10 + column * (cellW + 10);
                AnimClock::setOverride(last + ages[column]);
                painter.setPen(Qt::white);
                painter.drawText(
                    QPointF(x, y + 12),
                    QStringLiteral("%1  %2  %3  age %4 s")
                        .arg(rawValue(style), settings.theme.enName, flipped ? "bottom" : "top")
                        .arg(ages[column]));
                painter.fillRect(QRectF(x, y + labelH, cellW, cellH), QColor(8, 8, 14));
                painter.save();
                painter.translate(x, y + labelH);
                ResonanceCanvas::paint(painter, QSizeF(cellW, cellH), last + ages[column], model,
                                       settings, layers);
                painter.restore();
            }
            ++row;
        }
    }
    AnimClock::clearOverride();

    // The nine previews in a row, in the first theme and, below, in the second.
    painter.setPen(Qt::white);
    painter.drawText(QPointF(10, previewsTop + 12),
                     QStringLiteral("style previews: %1 (top row), %2 (bottom row)")
                         .arg(themes[0].enName, themes[1].enName));
    for (int themeRow = 0; themeRow < 2; ++themeRow) {
        double x = 10;
        for (AnimationStyle style : AnimationStyles::allCases) {
            const QRectF cell(x, previewsTop + labelH + themeRow * (swatchH + 4), swatchW, swatchH);
            StyleSwatch::paintWithBackground(painter, cell, style, themes[themeRow]);
            x += swatchW + 6;
        }
    }
    painter.end();
    return sheet.save(out) ? 0 : 1;
}
