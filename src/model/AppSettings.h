#pragma once

#include <QObject>

#include "model/AnimationStyle.h"
#include "model/BarPosition.h"
#include "model/SoundStyle.h"
#include "model/Theme.h"
#include "platform/store/SettingsStore.h"

class ThemeStore;

// Every user setting. Loaded once at creation; nothing is written until someone calls save(),
// which writes all of them. Setters signal only a real change. A second instance (the share
// poster's) loads the same values and is simply never saved.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(Theme theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(AnimationStyle animationStyle READ animationStyle WRITE setAnimationStyle NOTIFY
                   animationStyleChanged)
    Q_PROPERTY(
        BarPosition barPosition READ barPosition WRITE setBarPosition NOTIFY barPositionChanged)
    Q_PROPERTY(double heightScale READ heightScale WRITE setHeightScale NOTIFY heightScaleChanged)
    Q_PROPERTY(
        double glowIntensity READ glowIntensity WRITE setGlowIntensity NOTIFY glowIntensityChanged)
    Q_PROPERTY(
        double keyboardWidth READ keyboardWidth WRITE setKeyboardWidth NOTIFY keyboardWidthChanged)
    Q_PROPERTY(double keyboardOffset READ keyboardOffset WRITE setKeyboardOffset NOTIFY
                   keyboardOffsetChanged)
    Q_PROPERTY(SoundStyle soundStyle READ soundStyle WRITE setSoundStyle NOTIFY soundStyleChanged)
    Q_PROPERTY(double soundVolume READ soundVolume WRITE setSoundVolume NOTIFY soundVolumeChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setIsPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool showStatsInMenuBar READ showStatsInMenuBar WRITE setShowStatsInMenuBar NOTIFY
                   showStatsInMenuBarChanged)
    Q_PROPERTY(bool hideInFullScreen READ hideInFullScreen WRITE setHideInFullScreen NOTIFY
                   hideInFullScreenChanged)
    Q_PROPERTY(bool didShowIntro READ didShowIntro WRITE setDidShowIntro NOTIFY didShowIntroChanged)
    Q_PROPERTY(bool showPanelOnLaunch READ showPanelOnLaunch WRITE setShowPanelOnLaunch NOTIFY
                   showPanelOnLaunchChanged)
    Q_PROPERTY(AnimationStyle activeStyle READ activeStyle NOTIFY animationStyleChanged)
    Q_PROPERTY(SoundStyle activeSound READ activeSound NOTIFY soundStyleChanged)

  public:
    // `catalogue` is where stored catalogue theme ids are looked up.
    AppSettings(SettingsStore& store, ThemeStore& catalogue, QObject* parent = nullptr);

    // Writes all fourteen settings, changed or not.
    void save();

    // Where these settings load from and save to, and where theme ids are looked up; a
    // temporary copy (the share poster's) is made over the same pair.
    SettingsStore& settingsStore() const { return m_store; }
    ThemeStore& themeCatalogue() const { return m_catalogue; }

    const Theme& theme() const { return m_theme; }
    AnimationStyle animationStyle() const { return m_animationStyle; }
    BarPosition barPosition() const { return m_barPosition; }
    double heightScale() const { return m_heightScale; }
    double glowIntensity() const { return m_glowIntensity; }
    double keyboardWidth() const { return m_keyboardWidth; }
    double keyboardOffset() const { return m_keyboardOffset; }
    SoundStyle soundStyle() const { return m_soundStyle; }
    double soundVolume() const { return m_soundVolume; }
    bool isPaused() const { return m_isPaused; }
    bool showStatsInMenuBar() const { return m_showStatsInMenuBar; }
    bool hideInFullScreen() const { return m_hideInFullScreen; }
    bool didShowIntro() const { return m_didShowIntro; }
    bool showPanelOnLaunch() const { return m_showPanelOnLaunch; }

    // The style and sound in effect: always the chosen ones.
    AnimationStyle activeStyle() const { return m_animationStyle; }
    SoundStyle activeSound() const { return m_soundStyle; }

    void setTheme(const Theme& theme);
    void setAnimationStyle(AnimationStyle style);
    void setBarPosition(BarPosition position);
    void setHeightScale(double value);
    void setGlowIntensity(double value);
    void setKeyboardWidth(double value);
    void setKeyboardOffset(double value);
    void setSoundStyle(SoundStyle style);
    void setSoundVolume(double value);
    void setIsPaused(bool value);
    void setShowStatsInMenuBar(bool value);
    void setHideInFullScreen(bool value);
    void setDidShowIntro(bool value);
    void setShowPanelOnLaunch(bool value);

    // What the panel's sliders offer; stored numbers are held inside at load.
    struct Range {
        double low;
        double high;
    };
    static constexpr Range kHeightRange{0.15, 1.0};
    static constexpr Range kGlowRange{0.0, 1.0};
    static constexpr Range kKeyboardWidthRange{0.6, 1.0};
    static constexpr Range kKeyboardOffsetRange{-0.15, 0.15};
    static constexpr Range kVolumeRange{0.05, 1.0};

    // The stored keys, in the order save() writes them.
    static constexpr auto themeKey = "clackwave.theme";
    static constexpr auto animationStyleKey = "clackwave.animationStyle";
    static constexpr auto barPositionKey = "clackwave.barPosition";
    static constexpr auto heightScaleKey = "clackwave.heightScale";
    static constexpr auto glowIntensityKey = "clackwave.glowIntensity";
    static constexpr auto keyboardWidthKey = "clackwave.keyboardWidth";
    static constexpr auto keyboardOffsetKey = "clackwave.keyboardOffset";
    static constexpr auto soundStyleKey = "clackwave.soundStyle";
    static constexpr auto soundVolumeKey = "clackwave.soundVolume";
    static constexpr auto isPausedKey = "clackwave.isPaused";
    static constexpr auto showStatsInMenuBarKey = "clackwave.showStatsInMenuBar";
    static constexpr auto hideInFullScreenKey = "clackwave.hideInFullScreen";
    static constexpr auto didShowIntroKey = "clackwave.didShowIntro";
    static constexpr auto showPanelOnLaunchKey = "clackwave.showPanelOnLaunch";

  signals:
    void themeChanged();
    void animationStyleChanged();
    void barPositionChanged();
    void heightScaleChanged();
    void glowIntensityChanged();
    void keyboardWidthChanged();
    void keyboardOffsetChanged();
    void soundStyleChanged();
    void soundVolumeChanged();
    void isPausedChanged();
    void showStatsInMenuBarChanged();
    void hideInFullScreenChanged();
    void didShowIntroChanged();
    void showPanelOnLaunchChanged();

  private:
    void load();
    // The stored value under `name`; one present but not of the kind `isKind` takes is marked
    // unreadable in the store.
    QVariant storedObject(const QString& name, bool (*isKind)(const QVariant&)) const;

    SettingsStore& m_store;
    ThemeStore& m_catalogue;
    Theme m_theme = Theme::builtIn().front();
    AnimationStyle m_animationStyle = AnimationStyle::equalizer;
    BarPosition m_barPosition = BarPosition::bottom;
    double m_heightScale = 0.7;
    double m_glowIntensity = 0.7;
    double m_keyboardWidth = 0.85;
    double m_keyboardOffset = 0;
    SoundStyle m_soundStyle = SoundStyle::off;
    double m_soundVolume = 0.5;
    bool m_isPaused = false;
    bool m_showStatsInMenuBar = true;
    bool m_hideInFullScreen = false;
    bool m_didShowIntro = false;
    bool m_showPanelOnLaunch = true;
};
