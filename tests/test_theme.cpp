#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "model/Theme.h"
#include "model/ThemeStore.h"
#include "support/FakeHttpFetcher.h"
#include "support/TempConfig.h"

namespace {

struct BuiltInRow {
    const char* id;
    const char* enName;
    double hueBase, hueSpan, saturation, glow;
};

double hueDegrees(const QColor& color) {
    return static_cast<double>(color.hsvHueF()) * 360.0;
}

}  // namespace

TEST(Theme, BuiltInThemesInGridOrder) {
    const std::vector<BuiltInRow> expected = {
        {"光谱", "Spectral", 195, 80, 0.82, 1.0},  {"火焰", "Fire", 5, 50, 0.82, 1.15},
        {"极光", "Aurora", 125, 155, 0.82, 1.0},   {"深海", "Ocean", 188, 42, 0.82, 1.0},
        {"樱花", "Sakura", 305, 38, 0.82, 1.0},    {"矩阵", "Matrix", 112, 14, 0.95, 1.4},
        {"月光", "Moonlight", 218, 22, 0.08, 0.6}, {"霓虹", "Neon", 0, 295, 1.0, 1.4},
    };
    const QList<Theme>& themes = Theme::builtIn();
    ASSERT_EQ(themes.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Theme& theme = themes[static_cast<qsizetype>(i)];
        SCOPED_TRACE(expected[i].enName);
        EXPECT_EQ(theme.id, QString::fromUtf8(expected[i].id));
        EXPECT_EQ(theme.zhName, QString::fromUtf8(expected[i].id));
        EXPECT_EQ(theme.enName, QString::fromUtf8(expected[i].enName));
        EXPECT_EQ(theme.hueBase, expected[i].hueBase);
        EXPECT_EQ(theme.hueSpan, expected[i].hueSpan);
        EXPECT_EQ(theme.saturation, expected[i].saturation);
        EXPECT_EQ(theme.glowMultiplier, expected[i].glow);
    }
    EXPECT_EQ(Theme::swatchHeights,
              (std::array<double, 7>{0.38, 0.72, 0.5, 0.88, 0.42, 0.65, 0.3}));
}

TEST(Theme, SwatchColorsSpreadOverTheHueSpan) {
    const Theme& spectral = Theme::builtIn()[0];
    const QList<QColor> colors = spectral.swatchColors();
    ASSERT_EQ(colors.size(), 7);
    const std::array<double, 7> hues = {195, 208.333, 221.667, 235, 248.333, 261.667, 275};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(hueDegrees(colors[i]), hues[static_cast<size_t>(i)], 0.05) << i;
        EXPECT_NEAR(colors[i].hsvSaturationF(), 0.82, 0.001);
        EXPECT_NEAR(colors[i].valueF(), 1.0, 0.001);
        EXPECT_NEAR(colors[i].alphaF(), 1.0, 0.001);
    }
    const QList<QColor> neon = Theme::builtIn()[7].swatchColors();
    ASSERT_EQ(neon.size(), 7);
    EXPECT_NEAR(hueDegrees(neon.front()), 0.0, 0.05);
    EXPECT_NEAR(hueDegrees(neon.back()), 295.0, 0.05);
}

TEST(Theme, HuesOutsideOneTurnWrapInsteadOfFailing) {
    struct Case {
        double fraction;
        double expectedDegrees;
    };
    const std::vector<Case> cases = {
        {1.25, 90}, {-0.25, 270}, {2.0, 0}, {-2.0, 0}, {-1e-18, 0}, {720.0 / 360.0 + 0.5, 180},
    };
    for (const Case& c : cases) {
        const QColor color = Theme::hsbColor(c.fraction, 1.0, 1.0);
        ASSERT_TRUE(color.isValid()) << c.fraction;
        EXPECT_NEAR(hueDegrees(color), c.expectedDegrees, 0.05) << c.fraction;
    }
    EXPECT_TRUE(Theme::hsbColor(std::nan(""), 2.0, -1.0, 5.0).isValid());

    // The widest catalogue theme still gives seven valid colours.
    const Theme wide{"wide", "W", "W", -360, 720, 1, 1};
    for (const QColor& color : wide.swatchColors()) {
        EXPECT_TRUE(color.isValid());
    }
}

TEST(Theme, EqualityIsWholeValueAndHashFollowsIt) {
    Theme a = Theme::builtIn()[0];
    Theme b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.glowMultiplier = 1.2;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);

    Theme zero{"z", "z", "z", 0.0, 10, 0.5, 1};
    Theme negativeZero{"z", "z", "z", -0.0, 10, 0.5, 1};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
}

TEST(Theme, LookupFindsBuiltInThenCatalogueThemes) {
    TempConfig config;
    QJsonObject mint{{"id", "mint"},  {"name", "薄荷"}, {"hueBase", 150},
                     {"hueSpan", 30}, {"sat", 0.6},     {"glow", 1.1}};
    config.store().set(
        ThemeStore::cacheKey,
        QVariantMap{{"version", qint64(1)}, {"themes", QJsonArray{mint}.toVariantList()}});
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);

    struct Case {
        QString id;
        std::optional<QString> expectedEnName;
    };
    const std::vector<Case> cases = {
        {"光谱", "Spectral"},       {"霓虹", "Neon"},   {"Spectral", std::nullopt},
        {"spectral", std::nullopt}, {"", std::nullopt}, {"mint", "薄荷"},
        {"Mint", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto theme = Theme::fromRawValue(c.id, catalogue);
        ASSERT_EQ(theme.has_value(), c.expectedEnName.has_value()) << c.id.toStdString();
        if (theme) {
            EXPECT_EQ(theme->enName, *c.expectedEnName);
            EXPECT_EQ(theme->id, c.id);
        }
    }
    EXPECT_EQ(Theme::fromRawValue("mint", catalogue)->glowMultiplier, 1.1);
}
