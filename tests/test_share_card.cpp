#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QUrl>

#include "BuildConfig.h"
#include "animation/AnimClock.h"
#include "animation/EqualizerModel.h"
#include "base/Localization.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "share/ShareCardRenderer.h"
#include "share/ShareCardView.h"
#include "support/FakeClock.h"
#include "support/FakeHttpFetcher.h"
#include "support/TempConfig.h"

namespace {

// Statistics with a chosen count for today (2026-03-10 in the fake clock) and the six days
// before it.
class PosterFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguage::overrideForTesting(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    TypingStats& statsWith(qint64 today, const std::vector<qint64>& earlier = {}) {
        QVariantMap table;
        const QDate day = m_clock.now().date();
        table.insert(day.toString("yyyy-MM-dd"), today);
        for (size_t i = 0; i < earlier.size(); ++i) {
            table.insert(
                day.addDays(-static_cast<qint64>(earlier.size() - i)).toString("yyyy-MM-dd"),
                earlier[i]);
        }
        m_config.store().set(TypingStats::kDailyKey, table);
        m_stats = std::make_unique<TypingStats>(m_config.store(), m_clock);
        return *m_stats;
    }

    AppSettings& settings() {
        if (!m_settings) {
            m_catalogue = std::make_unique<ThemeStore>(m_config.store(), m_fetcher);
            m_settings = std::make_unique<AppSettings>(m_config.store(), *m_catalogue);
        }
        return *m_settings;
    }

    TempConfig m_config;
    FakeClock m_clock;
    std::unique_ptr<TypingStats> m_stats;
    FakeHttpFetcher m_fetcher;
    std::unique_ptr<ThemeStore> m_catalogue;
    std::unique_ptr<AppSettings> m_settings;
};

QImage posterArea(const QImage& image, const QRectF& points) {
    const QRect pixels = QRectF(points.topLeft() * 3, points.size() * 3).toAlignedRect();
    return image.copy(pixels);
}

}  // namespace

TEST(ShareCardView, GrainIsFixed) {
    const auto dots = ShareCardView::grain(360, 480);
    ASSERT_EQ(dots.size(), 900u);
    EXPECT_NEAR(dots[0].x, 159.912, 1e-9);
    EXPECT_NEAR(dots[0].y, 221.136, 1e-9);
    EXPECT_NEAR(dots[0].opacity, 0.042835, 1e-12);
    EXPECT_NEAR(dots[1].x, 0.7031 * 360, 1e-9);
    EXPECT_NEAR(dots[1].y, 0.6736 * 480, 1e-9);
    EXPECT_NEAR(dots[1].opacity, 0.0255 * 0.05 + 0.02, 1e-12);
    for (const auto& dot : dots) {
        EXPECT_GE(dot.x, 0);
        EXPECT_LT(dot.x, 360);
        EXPECT_GE(dot.opacity, 0.02);
        EXPECT_LT(dot.opacity, 0.07);
    }
    // The same grain on every poster.
    const auto again = ShareCardView::grain(360, 480);
    EXPECT_EQ(again.back().x, dots.back().x);
}

TEST(ShareCardView, TaglineBoundaries) {
    AppLanguage::overrideForTesting(false);
    struct Case {
        qint64 today;
        const char* english;
    };
    const std::vector<Case> cases = {
        {-5, "Warmed up — inspiration is on its way ✦"},
        {499, "Warmed up — inspiration is on its way ✦"},
        {500, "Your fingers found the rhythm ♪"},
        {2999, "Your fingers found the rhythm ♪"},
        {3000, "Today was a full keyboard concerto ♫"},
        {9999, "Today was a full keyboard concerto ♫"},
        {10000, "Full of ideas — your keyboard is cheering ✦"},
        {24999, "Full of ideas — your keyboard is cheering ✦"},
        {25000, "Legendary performer — the keyboard is yours today"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareCardView::tagline(c.today), QString::fromUtf8(c.english)) << c.today;
    }
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(ShareCardView::tagline(500), QString::fromUtf8("指尖已经找到节奏了 ♪"));
    EXPECT_EQ(ShareCardView::tagline(25000), QString::fromUtf8("传说级演奏家，今天的键盘属于你"));
    AppLanguage::overrideForTesting(false);
}

TEST(ShareCardView, WeekBarHeights) {
    struct Case {
        std::vector<qint64> counts;
        qint64 count;
        double height;
    };
    const std::vector<Case> cases = {
        {{10, 400, 200}, 400, 40},  // the peak
        {{10, 400, 200}, 200, 20},  // half the peak
        {{10, 400, 200}, 0, 2},     // an empty day still shows a sliver
        {{10, 400, 200}, 1, 2},
        {{0, 0, 0}, 0, 2},  // all empty: the peak is 1
        {{}, 0, 2},
    };
    for (const Case& c : cases) {
        QList<DayCount> days;
        for (qint64 count : c.counts) {
            days.append({QDateTime(), count});
        }
        const qint64 peak = ShareCardView::weekPeak(days);
        EXPECT_GE(peak, 1);
        EXPECT_DOUBLE_EQ(ShareCardView::weekBarHeight(c.count, peak), c.height) << c.count;
    }
}

TEST(ShareCardView, HeroNumberUsesThinSpaces) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString thin(QChar(0x2009));
    EXPECT_EQ(ShareCardView::heroNumber(12345), "12" + thin + "345");
    EXPECT_EQ(ShareCardView::heroNumber(1234567), "1" + thin + "234" + thin + "567");
    EXPECT_EQ(ShareCardView::heroNumber(999), "999");
    EXPECT_EQ(ShareCardView::heroNumber(0), "0");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ShareCardView::heroNumber(12345), "12" + thin + "345");
    QLocale::setDefault(QLocale::system());
}

TEST(ShareCardView, DateAndWeekdayFollowTheLanguage) {
    const QDate day(2025, 3, 14);  // a Friday
    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(ShareCardView::dateText(day), "Friday · Mar 14, 2025");
    EXPECT_EQ(ShareCardView::weekday(day), "F");
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(ShareCardView::dateText(day), QString::fromUtf8("2025.03.14 · 星期五"));
    EXPECT_EQ(ShareCardView::weekday(day), QString::fromUtf8("五"));
    AppLanguage::overrideForTesting(false);
}

// The footer sends people to the site, written as they would type it, in either language.
TEST(ShareCardView, FooterNamesTheSite) {
    const QString host = QUrl(QString::fromUtf8(BuildConfig::siteLink)).host();
    ASSERT_FALSE(host.isEmpty());
    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(ShareCardView::footerNote(), "Get it at " + host);
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(ShareCardView::footerNote(), "官网 " + host);
    AppLanguage::overrideForTesting(false);
}

TEST_F(PosterFixture, LayoutFillsThePosterTopToBottom) {
    TypingStats& stats = statsWith(4321, {100, 200, 300, 400, 500, 600});
    EqualizerModel model;
    QImage image(1080, 1440, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    const ShareCardView view{
        stats, AnimationStyle::equalizer, Theme::builtIn()[0], model, settings(), 0};
    const auto layout = view.layout(&image);
    EXPECT_DOUBLE_EQ(layout.header.top(), 30);
    EXPECT_DOUBLE_EQ(layout.header.left(), 28);
    EXPECT_DOUBLE_EQ(layout.header.width(), 304);
    EXPECT_NEAR(layout.footer.bottom(), 480, 0.01);
    EXPECT_DOUBLE_EQ(layout.stage.left(), 0);
    EXPECT_DOUBLE_EQ(layout.stage.width(), 360);
    EXPECT_DOUBLE_EQ(layout.stage.height(), 64);
    EXPECT_DOUBLE_EQ(layout.stage.top(), layout.weekBars.bottom() + 14);
    EXPECT_DOUBLE_EQ(layout.weekBars.top(), layout.metrics.bottom() + 18);
    // The hero sits halfway between the header and the metrics card.
    EXPECT_NEAR(layout.hero.top() - layout.header.bottom(),
                layout.metrics.top() - layout.hero.bottom(), 1e-9);
    EXPECT_GE(layout.hero.top(), layout.header.bottom());
    EXPECT_EQ(layout.heroNumberScale, 1);
}

TEST_F(PosterFixture, WeekBarsAreDrawnToScale) {
    // Oldest first; today (400) is the peak.
    TypingStats& stats = statsWith(400, {0, 200, 100, 50, 10, 300});
    const auto image = ShareCardRenderer::render(stats, settings());
    ASSERT_TRUE(image);
    EqualizerModel model;
    const ShareCardView view{
        stats, AnimationStyle::equalizer, Theme::builtIn()[0], model, settings(), 0};
    const auto layout = view.layout(&*image);
    ASSERT_EQ(layout.dayBars.size(), 7);
    const std::vector<double> heights = {2, 20, 10, 5, 2, 30, 40};
    auto brightness = [&](double x, double y) {
        const QColor color = image->pixelColor(static_cast<int>(x * 3), static_cast<int>(y * 3));
        return color.red() + color.green() + color.blue();
    };
    const double bottom = layout.dayBars[0].bottom();
    for (int i = 0; i < 7; ++i) {
        const QRectF bar = layout.dayBars[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(bar.height(), heights[static_cast<size_t>(i)]);
        EXPECT_DOUBLE_EQ(bar.bottom(), bottom);  // all stand on one line
        EXPECT_DOUBLE_EQ(bar.width(), 8);
        const double gapX = bar.center().x() + 15;  // between two columns
        const double inside = bar.bottom() - std::min(1.0, bar.height() / 2);
        EXPECT_GT(brightness(bar.center().x(), inside), brightness(gapX, inside) + 15);
        const double above = bar.top() - 3;
        EXPECT_NEAR(brightness(bar.center().x(), above), brightness(gapX, above), 40);
    }
    // Today's bar is in the theme's accent, not white: blue dominates in Spectral.
    const QColor today = image->pixelColor(static_cast<int>(layout.dayBars[6].center().x() * 3),
                                           static_cast<int>(layout.dayBars[6].center().y() * 3));
    EXPECT_GT(today.blue(), today.red() + 60);
}

TEST_F(PosterFixture, AHugeCountShrinksToFitDownToHalf) {
    struct Case {
        qint64 today;
        bool shrinks;
    };
    for (const Case& c : std::vector<Case>{
             {4321, false}, {123456789, true}, {std::numeric_limits<qint64>::max(), true}}) {
        m_stats.reset();
        TypingStats& stats = statsWith(c.today);
        EqualizerModel model;
        QImage image(1080, 1440, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(3);
        const ShareCardView view{
            stats, AnimationStyle::equalizer, Theme::builtIn()[0], model, settings(), 0};
        const auto layout = view.layout(&image);
        EXPECT_EQ(layout.heroNumberScale < 1, c.shrinks) << c.today;
        EXPECT_GE(layout.heroNumberScale, 0.5);
        EXPECT_LE(layout.heroNumber.right(), 332);
        EXPECT_NEAR(layout.footer.bottom(), 480, 0.01);
        QPainter painter(&image);
        view.paint(painter);  // must not spill or fail, even past half size
    }
}

TEST_F(PosterFixture, CountAndTaglineFitTheColumnUpToSevenDigitsInBothLanguages) {
    constexpr double columnRight = 332;  // 28 in from the poster's right edge
    const std::vector<qint64> counts = {0,      9,       99,      499,     999,
                                        2999,   9999,    24999,   25000,   99999,
                                        999999, 1234567, 4444444, 8888888, 9999999};
    for (bool chinese : {false, true}) {
        AppLanguage::overrideForTesting(chinese);
        QLocale::setDefault(chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                    : QLocale(QLocale::English, QLocale::UnitedStates));
        for (int ratio : {1, 2, 3}) {
            QImage image(360 * ratio, 480 * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            for (qint64 today : counts) {
                m_stats.reset();
                TypingStats& stats = statsWith(today);
                EqualizerModel model;
                const ShareCardView view{
                    stats, AnimationStyle::equalizer, Theme::builtIn()[0], model, settings(), 0};
                const auto layout = view.layout(&image);
                const std::string where = (chinese ? "zh " : "en ") + std::to_string(today) +
                                          " at x" + std::to_string(ratio);
                // Whole, never cut short, and inside the box it was fitted to.
                EXPECT_EQ(layout.heroNumberText, ShareCardView::heroNumber(today)) << where;
                const QFontMetricsF number(layout.heroNumberFont, &image);
                EXPECT_LE(number.horizontalAdvance(layout.heroNumberText),
                          layout.heroNumber.width() + 1e-6)
                    << where;
                EXPECT_LE(layout.heroNumber.right(), columnRight) << where;
                QPainterPath glyphs;
                glyphs.addText(QPointF(layout.heroNumber.left(), 0), layout.heroNumberFont,
                               layout.heroNumberText);
                EXPECT_LE(glyphs.boundingRect().right(), columnRight) << where;
                const QFontMetricsF line(layout.taglineFont, &image);
                EXPECT_LE(
                    layout.tagline.left() + line.horizontalAdvance(ShareCardView::tagline(today)),
                    columnRight + 1e-6)
                    << where;
                EXPECT_GE(layout.taglineFont.pointSizeF(),
                          0.5 * ShareCardView::posterFont(&image, 12.5, QFont::Medium).pointSizeF())
                    << where;
            }
        }
    }
    AppLanguage::overrideForTesting(false);
}

TEST_F(PosterFixture, RenderGives1080By1440WithAlphaAndClearsTheClock) {
    TypingStats& stats = statsWith(4321, {1, 2, 3, 4, 5, 6});
    const auto image = ShareCardRenderer::render(stats, settings());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1080, 1440));
    EXPECT_TRUE(image->hasAlphaChannel());
    EXPECT_FALSE(AnimClock::overrideTime().has_value());

    // The background is the poster's own dark blue, opaque (probed away from the glows).
    const QColor corner = image->pixelColor(540, 1000);
    EXPECT_EQ(corner.alpha(), 255);
    EXPECT_LT(corner.red(), 60);

    const auto png = ShareCardRenderer::pngData(*image);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(1080, 1440));
    EXPECT_FALSE(ShareCardRenderer::pngData(QImage()).has_value());
}

TEST_F(PosterFixture, FailedRenderStillClearsTheClock) {
    TypingStats& stats = statsWith(10);
    const auto image = ShareCardRenderer::render(stats, settings(), std::nullopt, std::nullopt,
                                                 [](QSize) { return QImage(); });
    EXPECT_FALSE(image.has_value());
    EXPECT_FALSE(AnimClock::overrideTime().has_value());
}

TEST_F(PosterFixture, RenderLeavesTheApplicationSettingsAlone) {
    TypingStats& stats = statsWith(10);
    AppSettings& app = settings();
    app.setBarPosition(BarPosition::top);
    app.setHeightScale(1.4);
    app.save();
    const QByteArray storedBefore = [&] {
        QFile file(m_config.store().filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QMetaObject* meta = app.metaObject();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal) {
            spies.push_back(std::make_unique<QSignalSpy>(&app, meta->method(i)));
        }
    }

    ASSERT_TRUE(ShareCardRenderer::render(stats, app, AnimationStyle::catpaw, Theme::builtIn()[5]));
    EXPECT_EQ(app.animationStyle(), AnimationStyle::equalizer);
    EXPECT_EQ(app.theme(), Theme::builtIn()[0]);
    EXPECT_EQ(app.barPosition(), BarPosition::top);
    EXPECT_EQ(app.heightScale(), 1.4);
    for (const auto& spy : spies) {
        EXPECT_EQ(spy->count(), 0);
    }
    QFile file(m_config.store().filePath());
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), storedBefore);
}

TEST_F(PosterFixture, TheStageGetsTheFrozenPosterSettings) {
    TypingStats& stats = statsWith(10);
    settings().setBarPosition(BarPosition::top);
    struct Seen {
        QSizeF size;
        AnimationStyle style;
        Theme theme;
        BarPosition edge;
        double height, glow, time;
        std::optional<double> frozen;
        size_t events;
    };
    std::optional<Seen> seen;
    auto& stage = ShareCardView::stagePainter();
    const auto original = stage;
    stage = [&](QPainter&, const QSizeF& size, EqualizerModel& model, AppSettings& s, double time) {
        seen = Seen{size,
                    s.activeStyle(),
                    s.theme(),
                    s.barPosition(),
                    s.heightScale(),
                    s.glowIntensity(),
                    time,
                    AnimClock::overrideTime(),
                    model.events().size()};
    };
    const double before = AnimClock::secondsSinceReference(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(
        ShareCardRenderer::render(stats, settings(), AnimationStyle::ripple, Theme::builtIn()[2]));
    stage = original;

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->size, QSizeF(360, 64));
    EXPECT_EQ(seen->style, AnimationStyle::ripple);
    EXPECT_EQ(seen->theme, Theme::builtIn()[2]);
    EXPECT_EQ(seen->edge, BarPosition::bottom);
    EXPECT_EQ(seen->height, 0.8);
    EXPECT_EQ(seen->glow, 0.85);
    ASSERT_TRUE(seen->frozen);
    EXPECT_EQ(*seen->frozen, seen->time);
    EXPECT_NEAR(seen->time - before, 1.02, 0.5);
    EXPECT_EQ(seen->events, 12u);
}

TEST_F(PosterFixture, TwoRendersAgreeOutsideTheStage) {
    TypingStats& stats = statsWith(777, {5, 50, 500, 0, 7, 70});
    const auto first = ShareCardRenderer::render(stats, settings(), AnimationStyle::meteor);
    const auto second = ShareCardRenderer::render(stats, settings(), AnimationStyle::meteor);
    ASSERT_TRUE(first && second);
    EqualizerModel model;
    const ShareCardView view{stats, AnimationStyle::meteor, settings().theme(), model, settings(),
                             0};
    const QRectF stage = view.layout(&*first).stage;
    EXPECT_EQ(posterArea(*first, QRectF(0, 0, 360, stage.top())),
              posterArea(*second, QRectF(0, 0, 360, stage.top())));
    EXPECT_EQ(posterArea(*first, QRectF(0, stage.bottom(), 360, 480 - stage.bottom())),
              posterArea(*second, QRectF(0, stage.bottom(), 360, 480 - stage.bottom())));
}
