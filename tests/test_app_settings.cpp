#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "support/FakeHttpFetcher.h"
#include "support/FaultyFileWriter.h"
#include "support/TempConfig.h"

namespace {

// Records which change signals fired, by signal name.
class SignalLog {
  public:
    explicit SignalLog(AppSettings& settings) {
        const QMetaObject* meta = settings.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal) {
                m_spies.emplace(method.name().toStdString(),
                                std::make_unique<QSignalSpy>(&settings, method));
            }
        }
    }
    std::vector<std::string> fired() const {
        std::vector<std::string> names;
        for (const auto& [name, spy] : m_spies) {
            for (int i = 0; i < spy->count(); ++i) {
                names.push_back(name);
            }
        }
        return names;
    }
    void clear() {
        for (auto& [name, spy] : m_spies) {
            spy->clear();
        }
    }

  private:
    std::map<std::string, std::unique_ptr<QSignalSpy>> m_spies;
};

const Theme& spectral() {
    return Theme::builtIn()[0];
}

}  // namespace

TEST(AppSettings, EmptyStoreGivesTheDefaultsAndSaveWritesAllFourteenKeys) {
    TempConfig config;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    EXPECT_EQ(settings.theme(), spectral());
    EXPECT_EQ(settings.animationStyle(), AnimationStyle::equalizer);
    EXPECT_EQ(settings.activeStyle(), AnimationStyle::equalizer);
    EXPECT_EQ(settings.barPosition(), BarPosition::bottom);
    EXPECT_EQ(settings.heightScale(), 0.7);
    EXPECT_EQ(settings.glowIntensity(), 0.7);
    EXPECT_EQ(settings.keyboardWidth(), 0.85);
    EXPECT_EQ(settings.keyboardOffset(), 0.0);
    EXPECT_EQ(settings.soundStyle(), SoundStyle::off);
    EXPECT_EQ(settings.activeSound(), SoundStyle::off);
    EXPECT_EQ(settings.soundVolume(), 0.5);
    EXPECT_FALSE(settings.isPaused());
    EXPECT_TRUE(settings.showStatsInMenuBar());
    EXPECT_FALSE(settings.hideInFullScreen());
    EXPECT_FALSE(settings.didShowIntro());
    EXPECT_TRUE(settings.showPanelOnLaunch());

    settings.save();
    const auto stored = config.reopen();
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"clackwave.theme", QString::fromUtf8("光谱")},
        {"clackwave.animationStyle", QString::fromUtf8("均衡器")},
        {"clackwave.barPosition", QStringLiteral("bottom")},
        {"clackwave.heightScale", 0.7},
        {"clackwave.glowIntensity", 0.7},
        {"clackwave.keyboardWidth", 0.85},
        {"clackwave.keyboardOffset", 0.0},
        {"clackwave.soundStyle", QString::fromUtf8("关闭")},
        {"clackwave.soundVolume", 0.5},
        {"clackwave.isPaused", false},
        {"clackwave.showStatsInMenuBar", true},
        {"clackwave.hideInFullScreen", false},
        {"clackwave.didShowIntro", false},
        {"clackwave.showPanelOnLaunch", true},
    };
    for (const auto& [key, value] : expected) {
        if (value.metaType().id() == QMetaType::Double) {
            // The file cannot tell 0.0 from 0: a double is read as a double.
            EXPECT_NE(stored->object(key).metaType().id(), QMetaType::Bool) << key;
            EXPECT_EQ(stored->doubleValue(key), value.toDouble()) << key;
            continue;
        }
        const QVariant actual = stored->object(key);
        EXPECT_EQ(actual.metaType(), value.metaType()) << key;
        EXPECT_EQ(actual, value) << key;
    }
}

TEST(AppSettings, LoadingRules) {
    using Check = std::function<void(const AppSettings&)>;
    struct Case {
        const char* name;
        const char* key;
        QVariant stored;
        Check check;
    };
    const std::vector<Case> cases = {
        {"theme by id", "clackwave.theme", QString::fromUtf8("霓虹"),
         [](const AppSettings& s) { EXPECT_EQ(s.theme().enName, "Neon"); }},
        {"unknown theme id", "clackwave.theme", QStringLiteral("Spectral"),
         [](const AppSettings& s) { EXPECT_EQ(s.theme(), spectral()); }},
        {"theme id not a string", "clackwave.theme", 3.0,
         [](const AppSettings& s) { EXPECT_EQ(s.theme(), spectral()); }},
        {"style", "clackwave.animationStyle", QString::fromUtf8("猫爪"),
         [](const AppSettings& s) { EXPECT_EQ(s.activeStyle(), AnimationStyle::catpaw); }},
        {"unknown style", "clackwave.animationStyle", QStringLiteral("equalizer"),
         [](const AppSettings& s) { EXPECT_EQ(s.animationStyle(), AnimationStyle::equalizer); }},
        {"top", "clackwave.barPosition", QStringLiteral("top"),
         [](const AppSettings& s) { EXPECT_EQ(s.barPosition(), BarPosition::top); }},
        {"Top", "clackwave.barPosition", QStringLiteral("Top"),
         [](const AppSettings& s) { EXPECT_EQ(s.barPosition(), BarPosition::bottom); }},
        {"left", "clackwave.barPosition", QStringLiteral("left"),
         [](const AppSettings& s) { EXPECT_EQ(s.barPosition(), BarPosition::bottom); }},
        {"height", "clackwave.heightScale", 0.45,
         [](const AppSettings& s) { EXPECT_EQ(s.heightScale(), 0.45); }},
        {"height as integer", "clackwave.heightScale", qint64(1),
         [](const AppSettings& s) { EXPECT_EQ(s.heightScale(), 1.0); }},
        {"height 0", "clackwave.heightScale", 0.0,
         [](const AppSettings& s) { EXPECT_EQ(s.heightScale(), 0.7); }},
        {"height negative", "clackwave.heightScale", -0.5,
         [](const AppSettings& s) { EXPECT_EQ(s.heightScale(), 0.7); }},
        {"glow 0", "clackwave.glowIntensity", 0.0,
         [](const AppSettings& s) { EXPECT_EQ(s.glowIntensity(), 0.0); }},
        {"glow negative", "clackwave.glowIntensity", -2.0,
         [](const AppSettings& s) { EXPECT_EQ(s.glowIntensity(), 0.0); }},
        {"glow as integer", "clackwave.glowIntensity", qint64(1),
         [](const AppSettings& s) { EXPECT_EQ(s.glowIntensity(), 1.0); }},
        {"glow as string", "clackwave.glowIntensity", QStringLiteral("0.3"),
         [](const AppSettings& s) { EXPECT_EQ(s.glowIntensity(), 0.7); }},
        {"glow as Boolean", "clackwave.glowIntensity", false,
         [](const AppSettings& s) { EXPECT_EQ(s.glowIntensity(), 0.7); }},
        {"width", "clackwave.keyboardWidth", 0.6,
         [](const AppSettings& s) { EXPECT_EQ(s.keyboardWidth(), 0.6); }},
        {"width 0", "clackwave.keyboardWidth", 0.0,
         [](const AppSettings& s) { EXPECT_EQ(s.keyboardWidth(), 0.85); }},
        {"width negative", "clackwave.keyboardWidth", -1.0,
         [](const AppSettings& s) { EXPECT_EQ(s.keyboardWidth(), 0.85); }},
        {"offset negative", "clackwave.keyboardOffset", -0.15,
         [](const AppSettings& s) { EXPECT_EQ(s.keyboardOffset(), -0.15); }},
        {"offset as string", "clackwave.keyboardOffset", QStringLiteral("-0.15"),
         [](const AppSettings& s) { EXPECT_EQ(s.keyboardOffset(), 0.0); }},
        {"sound", "clackwave.soundStyle", QString::fromUtf8("木鱼"),
         [](const AppSettings& s) { EXPECT_EQ(s.activeSound(), SoundStyle::wood); }},
        {"unknown sound", "clackwave.soundStyle", QStringLiteral("wood"),
         [](const AppSettings& s) { EXPECT_EQ(s.soundStyle(), SoundStyle::off); }},
        {"volume", "clackwave.soundVolume", 0.9,
         [](const AppSettings& s) { EXPECT_EQ(s.soundVolume(), 0.9); }},
        {"volume 0", "clackwave.soundVolume", 0.0,
         [](const AppSettings& s) { EXPECT_EQ(s.soundVolume(), 0.5); }},
        {"volume negative", "clackwave.soundVolume", -0.1,
         [](const AppSettings& s) { EXPECT_EQ(s.soundVolume(), 0.5); }},
        {"paused", "clackwave.isPaused", true,
         [](const AppSettings& s) { EXPECT_TRUE(s.isPaused()); }},
        {"paused as number", "clackwave.isPaused", qint64(1),
         [](const AppSettings& s) { EXPECT_TRUE(s.isPaused()); }},
        {"show stats false", "clackwave.showStatsInMenuBar", false,
         [](const AppSettings& s) { EXPECT_FALSE(s.showStatsInMenuBar()); }},
        {"show stats as string", "clackwave.showStatsInMenuBar", QStringLiteral("false"),
         [](const AppSettings& s) { EXPECT_TRUE(s.showStatsInMenuBar()); }},
        {"show stats as number", "clackwave.showStatsInMenuBar", qint64(0),
         [](const AppSettings& s) { EXPECT_TRUE(s.showStatsInMenuBar()); }},
        {"hide in full screen", "clackwave.hideInFullScreen", true,
         [](const AppSettings& s) { EXPECT_TRUE(s.hideInFullScreen()); }},
        {"intro shown", "clackwave.didShowIntro", true,
         [](const AppSettings& s) { EXPECT_TRUE(s.didShowIntro()); }},
        {"show panel false", "clackwave.showPanelOnLaunch", false,
         [](const AppSettings& s) { EXPECT_FALSE(s.showPanelOnLaunch()); }},
        {"show panel as string", "clackwave.showPanelOnLaunch", QStringLiteral("no"),
         [](const AppSettings& s) { EXPECT_TRUE(s.showPanelOnLaunch()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        config.store().set(c.key, c.stored);
        FakeHttpFetcher fetcher;
        ThemeStore catalogue(config.store(), fetcher);
        AppSettings settings(*config.reopen(), catalogue);
        c.check(settings);
    }
}

TEST(AppSettings, NumbersAreHeldToTheSliderRangesAtLoad) {
    struct Case {
        const char* key;
        QByteArray stored;  // as written in the file
        double expected;
        double (AppSettings::*read)() const;
    };
    const std::vector<Case> cases = {
        {"clackwave.heightScale", "1e308", 1.0, &AppSettings::heightScale},
        {"clackwave.heightScale", "0.1", 0.15, &AppSettings::heightScale},
        {"clackwave.heightScale", "null", 0.7, &AppSettings::heightScale},
        {"clackwave.glowIntensity", "1e308", 1.0, &AppSettings::glowIntensity},
        {"clackwave.glowIntensity", "-1e308", 0.0, &AppSettings::glowIntensity},
        {"clackwave.keyboardWidth", "1e308", 1.0, &AppSettings::keyboardWidth},
        {"clackwave.keyboardWidth", "0.3", 0.6, &AppSettings::keyboardWidth},
        {"clackwave.keyboardOffset", "1e308", 0.15, &AppSettings::keyboardOffset},
        {"clackwave.keyboardOffset", "-0.5", -0.15, &AppSettings::keyboardOffset},
        {"clackwave.soundVolume", "1e308", 1.0, &AppSettings::soundVolume},
        {"clackwave.soundVolume", "0.01", 0.05, &AppSettings::soundVolume},
        // What the earlier file form held for inf and NaN.
        {"clackwave.heightScale", R"({"t":"double","v":null})", 0.7, &AppSettings::heightScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toStdString());
        TempConfig config;
        const bool wrapped = c.stored.startsWith('{');
        config.writeRaw((wrapped ? QByteArray(R"({"format":1,"values":{")") : QByteArray("{\"")) +
                        c.key + "\": " + c.stored + (wrapped ? "}}" : "}"));
        FakeHttpFetcher fetcher;
        ThemeStore catalogue(config.store(), fetcher);
        AppSettings settings(config.store(), catalogue);
        EXPECT_EQ((settings.*c.read)(), c.expected);
    }

    // Numbers no file can hold are never written as such.
    TempConfig config;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    settings.setHeightScale(std::numeric_limits<double>::infinity());
    settings.setGlowIntensity(std::numeric_limits<double>::quiet_NaN());
    settings.save();
    AppSettings next(*config.reopen(), catalogue);
    EXPECT_EQ(next.heightScale(), 0.7);
    EXPECT_EQ(next.glowIntensity(), 0.7);
}

TEST(AppSettings, SaveWritesTheFileOnce) {
    QTemporaryDir dir;
    auto writer = std::make_unique<FaultyFileWriter>();
    FaultyFileWriter& counter = *writer;
    SettingsStore store(dir.path(), std::move(writer));
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(store, fetcher);
    AppSettings settings(store, catalogue);
    settings.setHeightScale(0.4);
    settings.setIsPaused(true);
    settings.save();
    EXPECT_EQ(counter.commits(), 1);
    EXPECT_EQ(SettingsStore(dir.path()).doubleValue("clackwave.heightScale"), 0.4);
}

TEST(AppSettings, OneBadValueLeavesTheOthersLoaded) {
    TempConfig config;
    config.store().set("clackwave.heightScale", -1.0);
    config.store().set("clackwave.barPosition", QStringLiteral("top"));
    config.store().set("clackwave.soundVolume", 0.25);
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    EXPECT_EQ(settings.heightScale(), 0.7);
    EXPECT_EQ(settings.barPosition(), BarPosition::top);
    EXPECT_EQ(settings.soundVolume(), 0.25);
}

TEST(AppSettings, CatalogueThemeLoadsFromTheCachedCatalogue) {
    TempConfig config;
    const QJsonObject dusk{{"id", "dusk"},  {"name", "Dusk"}, {"hueBase", 20},
                           {"hueSpan", 40}, {"sat", 0.5},     {"glow", 1.3}};
    config.store().set(
        ThemeStore::cacheKey,
        QVariantMap{{"version", qint64(1)}, {"themes", QJsonArray{dusk}.toVariantList()}});
    config.store().setString("clackwave.theme", "dusk");
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    EXPECT_EQ(settings.theme(), (Theme{"dusk", "Dusk", "Dusk", 20, 40, 0.5, 1.3}));

    // A catalogue that no longer knows it: the default theme.
    QFile::remove(catalogue.cacheFilePath());
    ThemeStore emptied(config.store(), fetcher);
    AppSettings later(config.store(), emptied);
    EXPECT_EQ(later.theme(), spectral());
}

TEST(AppSettings, SettersSignalOnlyARealChange) {
    TempConfig config;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings settings(config.store(), catalogue);
    SignalLog log(settings);
    using Step = std::function<void(AppSettings&)>;
    struct Case {
        const char* name;
        Step step;
        std::vector<std::string> expected;
    };
    Theme brighter = spectral();
    brighter.glowMultiplier = 1.2;
    const std::vector<Case> cases = {
        {"paused unchanged", [](AppSettings& s) { s.setIsPaused(false); }, {}},
        {"height unchanged", [](AppSettings& s) { s.setHeightScale(0.7); }, {}},
        {"height changed", [](AppSettings& s) { s.setHeightScale(0.75); }, {"heightScaleChanged"}},
        {"offset -0 over 0", [](AppSettings& s) { s.setKeyboardOffset(-0.0); }, {}},
        {"volume NaN",
         [](AppSettings& s) { s.setSoundVolume(std::nan("")); },
         {"soundVolumeChanged"}},
        {"volume NaN again",
         [](AppSettings& s) { s.setSoundVolume(std::nan("")); },
         {"soundVolumeChanged"}},
        {"volume back", [](AppSettings& s) { s.setSoundVolume(0.5); }, {"soundVolumeChanged"}},
        {"same theme", [](AppSettings& s) { s.setTheme(spectral()); }, {}},
        {"same id, other glow",
         [brighter](AppSettings& s) { s.setTheme(brighter); },
         {"themeChanged"}},
        {"style unchanged",
         [](AppSettings& s) { s.setAnimationStyle(AnimationStyle::equalizer); },
         {}},
        {"style",
         [](AppSettings& s) { s.setAnimationStyle(AnimationStyle::ripple); },
         {"animationStyleChanged"}},
        {"sound", [](AppSettings& s) { s.setSoundStyle(SoundStyle::bell); }, {"soundStyleChanged"}},
        {"edge",
         [](AppSettings& s) { s.setBarPosition(BarPosition::top); },
         {"barPositionChanged"}},
        {"edge unchanged", [](AppSettings& s) { s.setBarPosition(BarPosition::top); }, {}},
        {"switches",
         [](AppSettings& s) {
             s.setShowStatsInMenuBar(false);
             s.setShowStatsInMenuBar(false);
             s.setHideInFullScreen(true);
             s.setDidShowIntro(true);
             s.setShowPanelOnLaunch(true);
             s.setIsPaused(true);
         },
         {"didShowIntroChanged", "hideInFullScreenChanged", "isPausedChanged",
          "showStatsInMenuBarChanged"}},
        {"glow and width",
         [](AppSettings& s) {
             s.setGlowIntensity(0.0);
             s.setKeyboardWidth(0.85);
         },
         {"glowIntensityChanged"}},
        {"save changes nothing", [](AppSettings& s) { s.save(); }, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.step(settings);
        EXPECT_EQ(log.fired(), c.expected) << c.name;
    }
}

TEST(AppSettings, UnsavedChangesAreLostAndSavedOnesKept) {
    TempConfig config;
    {
        FakeHttpFetcher fetcher;
        ThemeStore catalogue(config.store(), fetcher);
        AppSettings settings(config.store(), catalogue);
        settings.setAnimationStyle(AnimationStyle::meteor);
        settings.setKeyboardOffset(-0.15);
        settings.save();
        settings.setAnimationStyle(AnimationStyle::sapling);
        settings.setIsPaused(true);
    }
    auto restarted = config.reopen();
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(*restarted, fetcher);
    AppSettings settings(*restarted, catalogue);
    EXPECT_EQ(settings.animationStyle(), AnimationStyle::meteor);
    EXPECT_EQ(settings.keyboardOffset(), -0.15);
    EXPECT_FALSE(settings.isPaused());
}

TEST(AppSettings, ATemporarySecondInstanceLeavesTheMainOneAlone) {
    TempConfig config;
    FakeHttpFetcher fetcher;
    ThemeStore catalogue(config.store(), fetcher);
    AppSettings main(config.store(), catalogue);
    main.setSoundStyle(SoundStyle::wood);
    main.save();
    main.setHeightScale(1.5);  // not saved

    {
        AppSettings poster(main.settingsStore(), main.themeCatalogue());
        EXPECT_EQ(poster.soundStyle(), SoundStyle::wood);
        EXPECT_EQ(poster.heightScale(), 0.7);
        poster.setAnimationStyle(AnimationStyle::blossom);
        poster.setTheme(Theme::builtIn()[4]);
    }
    EXPECT_EQ(main.animationStyle(), AnimationStyle::equalizer);
    EXPECT_EQ(main.theme(), spectral());
    EXPECT_EQ(main.heightScale(), 1.5);
    EXPECT_EQ(config.reopen()->object("clackwave.animationStyle"),
              QVariant(QString::fromUtf8("均衡器")));
}

TEST(BarPosition, RawValuesAreExact) {
    EXPECT_EQ(rawValue(BarPosition::top), "top");
    EXPECT_EQ(rawValue(BarPosition::bottom), "bottom");
    EXPECT_EQ(barPositionFromRawValue("top"), BarPosition::top);
    EXPECT_EQ(barPositionFromRawValue("bottom"), BarPosition::bottom);
    for (const char* other : {"Top", "BOTTOM", " top", "", "left"}) {
        EXPECT_FALSE(barPositionFromRawValue(other).has_value()) << other;
    }
}
