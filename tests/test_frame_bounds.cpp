#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/EqualizerModel.h"
#include "support/FakeClock.h"
#include "support/RenderProbe.h"

using namespace RenderProbe;

namespace {

const QSize frameSize(600, 70);

struct Scene {
    FakeClock clock{referenceDate()};
    SystemUniformRandom random{7};
    EqualizerModel model{clock, random};

    void setNow(double seconds) {
        clock.set(referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000))));
    }
    // Presses spread over the width, the first and last close to the frame's sides, some of
    // them spaces (which only the groove style tells apart).
    void typeBurst(AnimationStyle style, int presses) {
        for (int i = 0; i < presses; ++i) {
            setNow(0.04 * i);
            const double position = i == 0 ? 0.01 : i == 1 ? 0.99 : std::fmod(0.13 + 0.618 * i, 1);
            model.keyPressed(position, style, i % 5 == 4);
        }
    }
};

// The pixels with any light, in image pixels; empty for a blank image.
QRect litPixels(const QImage& image) {
    QRect lit;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > 0) {
                lit |= QRect(x, y, 1, 1);
            }
        }
    }
    return lit;
}

QRect inPixels(const QRectF& bounds, double ratio) {
    return QRectF(bounds.topLeft() * ratio, bounds.bottomRight() * ratio).toAlignedRect();
}

std::string describe(AnimationStyle style, bool flipped, double ratio, double glow, double age) {
    return rawValue(style).toStdString() + (flipped ? " bottom" : " top") + " ratio " +
           std::to_string(ratio) + " glow " + std::to_string(glow) + " at " + std::to_string(age);
}

}  // namespace

// Every pixel a frame lights lies inside the bounds announced for it, and a frame announced
// empty lights nothing: for every style, both edges, both pixel ratios, glow on and off, from
// the first frame of a burst of typing until everything has faded.
TEST(FrameBoundsTest, EveryLitPixelLiesInsideTheBounds) {
    for (AnimationStyle style : AnimationStyles::allCases) {
        Scene scene;
        scene.typeBurst(style, 14);
        const double last = 0.04 * 13;
        for (double age : {0.0, 0.05, 0.2, 0.5, 0.9, 1.5, 2.3, 4.0}) {
            scene.setNow(last + age);
            for (bool flipped : {true, false}) {
                for (double ratio : {1.0, 2.0}) {
                    for (double glow : {0.7, 0.0}) {
                        CanvasSettings settings;
                        settings.style = style;
                        settings.flipped = flipped;
                        settings.glow = glow;
                        const double time = last + age;
                        const QRectF bounds = ResonanceCanvas::frameBounds(QSizeF(frameSize), time,
                                                                           scene.model, settings);
                        const QImage image = render(scene.model, settings, frameSize, time, ratio);
                        const QRect lit = litPixels(image);
                        const std::string what = describe(style, flipped, ratio, glow, age);
                        if (bounds.isEmpty()) {
                            EXPECT_TRUE(lit.isEmpty()) << what << ": announced empty";
                        } else if (!lit.isEmpty()) {
                            EXPECT_TRUE(inPixels(bounds, ratio).contains(lit))
                                << what << ": lit " << lit.x() << "," << lit.y() << " "
                                << lit.width() << "x" << lit.height() << " outside " << bounds.x()
                                << "," << bounds.y() << " " << bounds.width() << "x"
                                << bounds.height();
                        }
                    }
                }
            }
        }
    }
}

// A single young key lights a narrow part of the strip in the styles that draw at the key;
// only the styles whose picture spans the strip (or the groove's flashes) claim it whole.
TEST(FrameBoundsTest, OneKeyClaimsOnlyItsNeighbourhood) {
    struct Case {
        AnimationStyle style;
        double age;
    };
    const std::vector<Case> cases = {
        {AnimationStyle::ripple, 0.1},  {AnimationStyle::meteor, 0.2},
        {AnimationStyle::blossom, 0.3}, {AnimationStyle::sapling, 0.5},
        {AnimationStyle::catpaw, 0.3},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.setNow(0);
        scene.model.keyPressed(0.3, c.style, false);
        scene.setNow(c.age);
        CanvasSettings settings;
        settings.style = c.style;
        const QRectF bounds =
            ResonanceCanvas::frameBounds(QSizeF(frameSize), c.age, scene.model, settings);
        EXPECT_FALSE(bounds.isEmpty()) << rawValue(c.style).toStdString();
        EXPECT_LT(bounds.width(), 0.5 * frameSize.width()) << rawValue(c.style).toStdString();
        EXPECT_LT(bounds.left(), 0.3 * frameSize.width()) << rawValue(c.style).toStdString();
        EXPECT_GT(bounds.right(), 0.3 * frameSize.width()) << rawValue(c.style).toStdString();
    }
}

// With nothing typed, the styles that draw only items claim nothing, and the equalizer's rest
// shimmer claims only a thin band at the attached edge.
TEST(FrameBoundsTest, IdleFramesClaimLittleOrNothing) {
    Scene scene;
    for (AnimationStyle style : AnimationStyles::allCases) {
        for (bool flipped : {true, false}) {
            CanvasSettings settings;
            settings.style = style;
            settings.flipped = flipped;
            const QRectF bounds =
                ResonanceCanvas::frameBounds(QSizeF(frameSize), 12.0, scene.model, settings);
            const std::string what = rawValue(style).toStdString();
            switch (style) {
                case AnimationStyle::flow:
                case AnimationStyle::deepsea:
                    EXPECT_FALSE(bounds.isEmpty()) << what;
                    break;
                case AnimationStyle::equalizer:
                    EXPECT_LT(bounds.height(), 0.7 * frameSize.height()) << what;
                    EXPECT_EQ(flipped ? bounds.bottom() : bounds.top(),
                              flipped ? frameSize.height() : 0)
                        << what;
                    break;
                default:
                    EXPECT_TRUE(bounds.isEmpty()) << what;
            }
        }
    }
}

// A partial update (a clipped painter) lays down exactly the pixels of the whole frame inside
// the clip and nothing outside it, and leaves nothing behind that would show in the next
// whole frame drawn with the same compositor.
TEST(FrameBoundsTest, PartialUpdateDrawsTheWholeFramesPixelsInsideTheClip) {
    const QRect clip(150, 12, 230, 40);
    for (AnimationStyle style : AnimationStyles::allCases) {
        Scene scene;
        scene.typeBurst(style, 14);
        scene.setNow(0.04 * 13 + 0.2);
        for (double ratio : {1.0, 2.0}) {
            CanvasSettings settings;
            settings.style = style;
            const double time = 0.04 * 13 + 0.2;
            const QImage whole = render(scene.model, settings, frameSize, time, ratio);

            LayerCompositor layers;
            QImage partial(frameSize * ratio, QImage::Format_ARGB32_Premultiplied);
            partial.setDevicePixelRatio(ratio);
            partial.fill(Qt::transparent);
            QPainter painter(&partial);
            painter.setClipRect(clip);
            ResonanceCanvas::paint(painter, QSizeF(frameSize), time, scene.model, settings, layers);
            painter.end();
            QImage next(frameSize * ratio, QImage::Format_ARGB32_Premultiplied);
            next.setDevicePixelRatio(ratio);
            next.fill(Qt::transparent);
            painter.begin(&next);
            ResonanceCanvas::paint(painter, QSizeF(frameSize), time, scene.model, settings, layers);
            painter.end();

            const std::string what =
                rawValue(style).toStdString() + " ratio " + std::to_string(ratio);
            const QRect inside(clip.topLeft() * ratio, clip.size() * ratio);
            EXPECT_EQ(partial.copy(inside), whole.copy(inside)) << what;
            QImage outside = partial;
            QPainter eraser(&outside);
            eraser.setCompositionMode(QPainter::CompositionMode_Source);
            eraser.fillRect(QRectF(clip), Qt::transparent);
            eraser.end();
            EXPECT_TRUE(litPixels(outside).isEmpty()) << what;
            EXPECT_EQ(next, whole) << what;
        }
    }
}
