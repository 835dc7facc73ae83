#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "animation/EqualizerModel.h"
#include "animation/OverlayFrame.h"
#include "animation/ResonanceCanvas.h"
#include "model/AppSettings.h"
#include "model/BarPosition.h"
#include "model/ThemeStore.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/PixelDifference.h"
#include "support/RenderProbe.h"
#include "support/TempConfig.h"

namespace {

const QSizeF viewSize(600, 70);

}  // namespace

// A picture that is kept and redrawn only where frames change holds, frame after frame, what
// the same frame drawn whole would hold: nothing stale where light has moved on, nothing lost
// at the edges of the redrawn region. Every style, both pixel ratios, typing, a move to the other
// edge, then fading out until nothing is left.
TEST(OverlayFrameTest, PartialRedrawsKeepTheWholeFramesPicture) {
    for (AnimationStyle style : AnimationStyles::allCases) {
        for (double ratio : {1.0, 2.0}) {
            TempConfig config;
            FakeHttpFetcher fetcher;
            ThemeStore catalogue(config.store(), fetcher);
            AppSettings settings(config.store(), catalogue);
            settings.setAnimationStyle(style);
            FakeClock clock{RenderProbe::referenceDate()};
            SystemUniformRandom random{5};
            EqualizerModel model{clock, random};
            ResonanceCanvas canvas(model, settings);
            OverlayFrame kept(canvas);
            int redrawn = 0;
            for (int f = 0; f < 240; f += 2) {
                const double t = f / 60.0;
                clock.set(RenderProbe::referenceDate().addMSecs(std::llround(t * 1000)));
                if (f == 40) {  // moved to the other edge while typing
                    settings.setBarPosition(BarPosition::top);
                }
                if (f < 60 && f % 6 == 0) {
                    model.keyPressed(std::fmod(0.11 + 0.618 * f, 1.0), style, f % 18 == 12);
                }
                const double time = t;
                redrawn += kept.advance(viewSize, ratio, time).isEmpty() ? 0 : 1;
                if (f % 20 != 18) {
                    continue;
                }
                OverlayFrame whole(canvas);
                whole.advance(viewSize, ratio, time);
                ASSERT_EQ(largestDifference(kept.image(), whole.image()), 0)
                    << rawValue(style).toStdString() << " ratio " << ratio << " frame " << f;
            }
            EXPECT_GT(redrawn, 0);
        }
    }
}

// Clearing a region takes exactly the pixels Qt's own fill of it takes, at every ratio and in
// images with and without alpha (where the clear colour is opaque black).
TEST(OverlayFrameTest, ClearRegionTakesWhatQtsFillTakes) {
    const QRegion region = QRegion(QRect(3, 1, 17, 9)) + QRegion(QRect(30, 0, 5, 20));
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (double ratio : {1.0, 1.5, 2.0, 3.0}) {
            QImage ours(QSize(40, 20) * ratio, format);
            ours.setDevicePixelRatio(ratio);
            ours.fill(QColor(200, 120, 40, 255));
            QImage qts = ours.copy();
            clearRegion(ours, region);
            QPainter painter(&qts);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& rect : region) {
                painter.fillRect(rect, Qt::transparent);
            }
            painter.end();
            // Byte for byte: QImage's own comparison ignores the alpha byte of RGB32.
            const bool same = std::equal(ours.constBits(), ours.constBits() + ours.sizeInBytes(),
                                         qts.constBits());
            EXPECT_TRUE(same) << "format " << format << " ratio " << ratio;
        }
    }
}
