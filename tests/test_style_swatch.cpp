#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "animation/StyleSwatch.h"
#include "model/AnimationStyle.h"
#include "model/Theme.h"

namespace {

const Theme& spectral() {
    return Theme::builtIn().at(0);
}
const Theme& fire() {
    return Theme::builtIn().at(1);
}

// A swatch of w x h points drawn at `ratio` into a transparent image, at `offset` inside it.
QImage swatchImage(AnimationStyle style, const Theme& theme, QSizeF size = {112, 56},
                   double ratio = 1.0, QPointF offset = {0, 0}, QSize canvas = {}) {
    if (canvas.isEmpty()) {
        canvas = size.toSize();
    }
    QImage image(canvas * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    StyleSwatch::paint(painter, QRectF(offset, size), style, theme);
    return image;
}

double lightIn(const QImage& image, QRect area) {
    double sum = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += qAlpha(image.pixel(x, y));
        }
    }
    return sum;
}

bool themeColoured(AnimationStyle style) {
    return style != AnimationStyle::blossom && style != AnimationStyle::sapling &&
           style != AnimationStyle::deepsea;
}

}  // namespace

TEST(StyleSwatchTest, EveryPreviewIsTheSameOnEveryDraw) {
    for (double ratio : {1.0, 2.0}) {
        for (AnimationStyle style : AnimationStyles::allCases) {
            const QImage first = swatchImage(style, spectral(), {112, 56}, ratio);
            // Other swatches in between must leave nothing behind.
            swatchImage(AnimationStyle::sapling, fire(), {90, 40}, ratio);
            swatchImage(AnimationStyle::equalizer, fire(), {112, 56}, ratio);
            const QImage again = swatchImage(style, spectral(), {112, 56}, ratio);
            EXPECT_EQ(first, again) << rawValue(style).toStdString() << " at " << ratio;
            EXPECT_GT(lightIn(first, first.rect()), 0) << rawValue(style).toStdString();
            // CLACKWAVE_PROBE_DIR=/some/dir keeps the previews for a look by eye.
            if (const QString dir = qEnvironmentVariable("CLACKWAVE_PROBE_DIR"); !dir.isEmpty()) {
                first.save(QStringLiteral("%1/swatch-%2-%3.png")
                               .arg(dir)
                               .arg(static_cast<int>(style))
                               .arg(ratio));
            }
        }
    }
}

TEST(StyleSwatchTest, OnlyTheThemedPreviewsChangeWithTheTheme) {
    for (AnimationStyle style : AnimationStyles::allCases) {
        const bool differs = swatchImage(style, spectral()) != swatchImage(style, fire());
        EXPECT_EQ(differs, themeColoured(style)) << rawValue(style).toStdString();
    }
}

TEST(StyleSwatchTest, PreviewsStayInsideTheirRectangle) {
    // Glow and shapes that would spill (ripple rings, blossom petals) are cut at the swatch.
    const QRect inside(20, 10, 112, 56);
    for (AnimationStyle style : AnimationStyles::allCases) {
        const QImage image =
            swatchImage(style, spectral(), inside.size(), 1.0, inside.topLeft(), {152, 86});
        const double all = lightIn(image, image.rect());
        EXPECT_GT(all, 0);
        EXPECT_EQ(lightIn(image, inside), all) << rawValue(style).toStdString();
    }
}

TEST(StyleSwatchTest, PreviewsHangFromTheTopEdge) {
    // Equalizer bars stand on the top edge: the top rows are lit across the width, the bottom
    // row only under the tallest bars (90 % of the height at most).
    const QImage bars = swatchImage(AnimationStyle::equalizer, spectral());
    EXPECT_GT(lightIn(bars, QRect(0, 0, 112, 4)), lightIn(bars, QRect(0, 52, 112, 4)) * 3);
    // Ripple rings are centred on the top edge's middle.
    const QImage rings = swatchImage(AnimationStyle::ripple, spectral());
    EXPECT_GT(qAlpha(rings.pixel(56, static_cast<int>(0.18 * 112))), 150);
}

TEST(StyleSwatchTest, TheMiddleGrooveNoteIsGoldInEveryTheme) {
    QRgb gold = 0;
    for (const Theme& theme : Theme::builtIn()) {
        const QImage image = swatchImage(AnimationStyle::groove, theme);
        const QRgb middle = image.pixel(56, static_cast<int>(0.3 * 56));
        if (gold == 0) {
            gold = middle;
            EXPECT_GT(qRed(gold), qBlue(gold) + 40);
            EXPECT_GT(qGreen(gold), qBlue(gold) + 20);
        }
        EXPECT_EQ(middle, gold) << theme.enName.toStdString();
    }
}

TEST(StyleSwatchTest, ANarrowSwatchStillDrawsNineBars) {
    // slot 3, bars 1 point wide at x = 1, 4, 7, ...; the strip between two bars holds glow only.
    const QImage image = swatchImage(AnimationStyle::equalizer, spectral(), {27, 40});
    for (int i = 0; i < 9; ++i) {
        EXPECT_GT(qAlpha(image.pixel(3 * i + 1, 2)), qAlpha(image.pixel(3 * i, 2))) << i;
    }
    EXPECT_GT(
        lightIn(swatchImage(AnimationStyle::equalizer, spectral(), {12, 40}), QRect(0, 0, 12, 40)),
        0);
}

TEST(StyleSwatchTest, TheWidgetShowsThePreviewOnItsDimBackground) {
    StyleSwatch swatch(AnimationStyle::catpaw, spectral());
    swatch.resize(112, 56);
    const QImage shown =
        swatch.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(shown.devicePixelRatio());
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    StyleSwatch::paintWithBackground(painter, QRectF(0, 0, 112, 56), AnimationStyle::catpaw,
                                     spectral());
    painter.end();
    EXPECT_EQ(shown, expected);
    // The corner holds only the background: black at 65 %.
    EXPECT_NEAR(qAlpha(shown.pixel(0, 0)), 166, 1);
}
