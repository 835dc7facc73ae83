#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "animation/EqualizerModel.h"
#include "animation/GrooveFont.h"
#include "animation/GrooveOutlines.h"
#include "support/FakeClock.h"
#include "support/RenderProbe.h"
#include "support/ScriptedRandom.h"

using namespace RenderProbe;

namespace {

const QSize frameSize(800, 120);

class GrooveRendererTest : public ::testing::Test {
  protected:
    void press(double position, double at, bool isSpace = false) {
        setNow(at);
        model.keyPressed(position, AnimationStyle::groove, isSpace);
    }
    void setNow(double seconds) {
        clock.set(referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000))));
    }
    QImage draw(bool flipped, double glow = 0.7) {
        CanvasSettings settings;
        settings.style = AnimationStyle::groove;
        settings.flipped = flipped;
        settings.glow = glow;
        settings.scale = 1.0;
        return render(model, settings, frameSize, 0.0);
    }

    FakeClock clock{referenceDate()};
    ScriptedRandom random{0.5};
    EqualizerModel model{clock, random};
};

QImage crop(const QImage& image, QPointF centre, QSize size) {
    return image.copy(QRect(QPoint(static_cast<int>(centre.x()) - size.width() / 2,
                                   static_cast<int>(centre.y()) - size.height() / 2),
                            size));
}

}  // namespace

TEST_F(GrooveRendererTest, EmptyStateDrawsNothing) {
    EXPECT_EQ(litCount(draw(true)), 0);
    EXPECT_EQ(litCount(draw(false)), 0);
}

TEST_F(GrooveRendererTest, EverythingExpiresEvenWithoutAPrune) {
    for (int i = 0; i < 12; ++i) {
        press(0.1 + 0.07 * i, 0.2 * i, i == 8);
    }
    setNow(2.2);
    EXPECT_GT(litCount(draw(true)), 0);  // the last run's sparks, ring and counter
    setNow(2.2 + 1.0);
    EXPECT_EQ(litCount(draw(true)), 0);
}

// The judgement text must read the same way on both edges: the bottom edge's frame is flipped,
// the text is turned upright again.
TEST_F(GrooveRendererTest, TextsReadUprightOnBothEdges) {
    press(0.3, 0.0);
    press(0.3, 0.3);    // GREAT
    setNow(0.3 + 0.6);  // notes gone, the mark still there
    const QImage bottom = draw(true, 0);
    const QImage top = draw(false, 0);
    ASSERT_GT(litCount(top), 50);
    const double x = lightCentreX(top);
    const double yTop = lightCentreY(top);
    const double yBottom = lightCentreY(bottom);
    EXPECT_NEAR(yBottom, frameSize.height() - 1 - yTop, 1.5);
    const QSize box(160, 40);
    const QImage textTop = crop(top, QPointF(x, yTop), box);
    const QImage textBottom = crop(bottom, QPointF(x, yBottom), box);
    const double same = meanAlphaDifference(textTop, textBottom);
    const double upsideDown = meanAlphaDifference(textTop, mirrored(textBottom));
    EXPECT_LT(same, 2.0);
    EXPECT_GT(upsideDown, 4 * same + 2);
}

// Seven presses 0.2 s apart: the counter shows in the middle with "COMBO" under it on screen.
TEST_F(GrooveRendererTest, ComboCounterSitsMidScreenWithItsWordBelow) {
    for (int i = 0; i < 7; ++i) {
        press(0.05, 0.2 * i);
    }
    setNow(1.2 + 0.72);  // notes, ring and mark gone; the counter still shows
    for (bool flipped : {true, false}) {
        const QImage image = draw(flipped, 0);
        ASSERT_GT(litCount(image), 50) << flipped;
        EXPECT_NEAR(lightCentreX(image), frameSize.width() / 2.0, 20) << flipped;
        // The white word lies below the coloured number on screen.
        double wordY = 0, wordCount = 0, numberY = 0, numberCount = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) < 100) {
                    continue;
                }
                const bool white = std::abs(qRed(px) - qBlue(px)) < 20 && qRed(px) > 100;
                (white ? wordY : numberY) += y;
                (white ? wordCount : numberCount) += 1;
            }
        }
        ASSERT_GT(wordCount, 20) << flipped;
        ASSERT_GT(numberCount, 20) << flipped;
        EXPECT_GT(wordY / wordCount, numberY / numberCount + 5) << flipped;
    }
}

TEST_F(GrooveRendererTest, CounterFadesAndIsGoneNineTenthsAfterTheLastPress) {
    for (int i = 0; i < 7; ++i) {
        press(0.05, 0.2 * i);
    }
    const QRect middle(frameSize.width() / 2 - 60, 0, 120, frameSize.height());
    setNow(1.2 + 0.72);
    const double full = totalAlpha(draw(true, 0), middle);
    setNow(1.2 + 0.8);
    const double fading = totalAlpha(draw(true, 0), middle);
    setNow(1.2 + 0.91);
    const double gone = totalAlpha(draw(true, 0), middle);
    EXPECT_GT(full, 0);
    EXPECT_LT(fading, full);
    EXPECT_GT(fading, 0);
    EXPECT_EQ(gone, 0);
}

// Words and numbers come out as shaping them in the face would give, whichever way they are made
// (prepared words, numbers put together from digits, anything else shaped on the spot).
TEST(GrooveOutlinesTest, EveryTextIsTheOutlineShapingItGives) {
    const QFont& font = GrooveFont::face();
    const QFontMetricsF metrics(font);
    GrooveOutlines::prepare();
    for (const QString& text :
         {QStringLiteral("PERFECT"), QStringLiteral("GREAT"), QStringLiteral("COOL"),
          QStringLiteral("COMBO"), QStringLiteral("FEVER"), QStringLiteral("0"),
          QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("99"),
          QStringLiteral("1234567890"), QStringLiteral("x12"), QStringLiteral("")}) {
        QPainterPath shaped;
        shaped.addText(QPointF(-metrics.horizontalAdvance(text) / 2,
                               (metrics.ascent() - metrics.descent()) / 2),
                       font, text);
        const QPainterPath outline = GrooveOutlines::outline(text);
        ASSERT_EQ(outline.elementCount(), shaped.elementCount()) << text.toStdString();
        for (int i = 0; i < shaped.elementCount(); ++i) {
            EXPECT_NEAR(outline.elementAt(i).x, shaped.elementAt(i).x, 1e-6) << text.toStdString();
            EXPECT_NEAR(outline.elementAt(i).y, shaped.elementAt(i).y, 1e-6) << text.toStdString();
            EXPECT_EQ(outline.elementAt(i).type, shaped.elementAt(i).type) << text.toStdString();
        }
        EXPECT_EQ(outline.fillRule(), shaped.fillRule()) << text.toStdString();
    }
}
