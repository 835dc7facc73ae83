#include "model/AppSettings.h"

#include <cmath>

#include "model/ThemeStore.h"

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
            return true;
        default:
            return false;
    }
}

bool isBoolean(const QVariant& value) {
    return value.metaType().id() == QMetaType::Bool;
}

// Numbers change when they compare unequal, and NaN always counts as a change.
bool numberChanged(double current, double next) {
    return current != next || std::isnan(current) || std::isnan(next);
}

template <typename T, typename Signal>
void assign(AppSettings* self, T& field, const T& value, Signal signal) {
    if (field == value) {
        return;
    }
    field = value;
    emit(self->*signal)();
}

template <typename Signal>
void assignNumber(AppSettings* self, double& field, double value, Signal signal) {
    if (!numberChanged(field, value)) {
        field = value;  // equal numbers overwrite silently (0.0 over -0.0)
        return;
    }
    field = value;
    emit(self->*signal)();
}

}  // namespace

AppSettings::AppSettings(DefaultsStore& store, ThemeStore* catalogue, QObject* parent)
    : QObject(parent), m_store(store), m_catalogue(catalogue) {
    load();
}

void AppSettings::load() {
    if (const auto id = m_store.string(key(themeKey))) {
        const auto theme =
            Theme::fromRawValue(*id, m_catalogue ? *m_catalogue : ThemeStore::shared());
        if (theme) {
            setTheme(*theme);
        }
    }
    if (const auto raw = m_store.string(key(animationStyleKey))) {
        if (const auto style = animationStyleFromRawValue(*raw)) {
            setAnimationStyle(*style);
        }
    }
    if (const auto raw = m_store.string(key(barPositionKey))) {
        if (const auto position = barPositionFromRawValue(*raw)) {
            setBarPosition(*position);
        }
    }
    if (const double height = m_store.doubleValue(key(heightScaleKey)); height > 0) {
        setHeightScale(height);
    }
    if (const QVariant glow = m_store.object(key(glowIntensityKey)); isNumber(glow)) {
        setGlowIntensity(glow.toDouble());
    }
    if (const double width = m_store.doubleValue(key(keyboardWidthKey)); width > 0) {
        setKeyboardWidth(width);
    }
    if (const QVariant offset = m_store.object(key(keyboardOffsetKey)); isNumber(offset)) {
        setKeyboardOffset(offset.toDouble());
    }
    if (const auto raw = m_store.string(key(soundStyleKey))) {
        if (const auto sound = soundStyleFromRawValue(*raw)) {
            setSoundStyle(*sound);
        }
    }
    if (const double volume = m_store.doubleValue(key(soundVolumeKey)); volume > 0) {
        setSoundVolume(volume);
    }
    setIsPaused(m_store.boolValue(key(isPausedKey)));
    if (const QVariant show = m_store.object(key(showStatsInMenuBarKey)); isBoolean(show)) {
        setShowStatsInMenuBar(show.toBool());
    }
    setHideInFullScreen(m_store.boolValue(key(hideInFullScreenKey)));
    setDidShowIntro(m_store.boolValue(key(didShowIntroKey)));
    if (const QVariant show = m_store.object(key(showPanelOnLaunchKey)); isBoolean(show)) {
        setShowPanelOnLaunch(show.toBool());
    }
}

void AppSettings::save() {
    m_store.setString(key(themeKey), m_theme.id);
    m_store.setString(key(animationStyleKey), rawValue(m_animationStyle));
    m_store.setString(key(barPositionKey), rawValue(m_barPosition));
    m_store.setDouble(key(heightScaleKey), m_heightScale);
    m_store.setDouble(key(glowIntensityKey), m_glowIntensity);
    m_store.setDouble(key(keyboardWidthKey), m_keyboardWidth);
    m_store.setDouble(key(keyboardOffsetKey), m_keyboardOffset);
    m_store.setString(key(soundStyleKey), rawValue(m_soundStyle));
    m_store.setDouble(key(soundVolumeKey), m_soundVolume);
    m_store.setBool(key(isPausedKey), m_isPaused);
    m_store.setBool(key(showStatsInMenuBarKey), m_showStatsInMenuBar);
    m_store.setBool(key(hideInFullScreenKey), m_hideInFullScreen);
    m_store.setBool(key(didShowIntroKey), m_didShowIntro);
    m_store.setBool(key(showPanelOnLaunchKey), m_showPanelOnLaunch);
}

void AppSettings::setTheme(const Theme& theme) {
    assign(this, m_theme, theme, &AppSettings::themeChanged);
}
void AppSettings::setAnimationStyle(AnimationStyle style) {
    assign(this, m_animationStyle, style, &AppSettings::animationStyleChanged);
}
void AppSettings::setBarPosition(BarPosition position) {
    assign(this, m_barPosition, position, &AppSettings::barPositionChanged);
}
void AppSettings::setHeightScale(double value) {
    assignNumber(this, m_heightScale, value, &AppSettings::heightScaleChanged);
}
void AppSettings::setGlowIntensity(double value) {
    assignNumber(this, m_glowIntensity, value, &AppSettings::glowIntensityChanged);
}
void AppSettings::setKeyboardWidth(double value) {
    assignNumber(this, m_keyboardWidth, value, &AppSettings::keyboardWidthChanged);
}
void AppSettings::setKeyboardOffset(double value) {
    assignNumber(this, m_keyboardOffset, value, &AppSettings::keyboardOffsetChanged);
}
void AppSettings::setSoundStyle(SoundStyle style) {
    assign(this, m_soundStyle, style, &AppSettings::soundStyleChanged);
}
void AppSettings::setSoundVolume(double value) {
    assignNumber(this, m_soundVolume, value, &AppSettings::soundVolumeChanged);
}
void AppSettings::setIsPaused(bool value) {
    assign(this, m_isPaused, value, &AppSettings::isPausedChanged);
}
void AppSettings::setShowStatsInMenuBar(bool value) {
    assign(this, m_showStatsInMenuBar, value, &AppSettings::showStatsInMenuBarChanged);
}
void AppSettings::setHideInFullScreen(bool value) {
    assign(this, m_hideInFullScreen, value, &AppSettings::hideInFullScreenChanged);
}
void AppSettings::setDidShowIntro(bool value) {
    assign(this, m_didShowIntro, value, &AppSettings::didShowIntroChanged);
}
void AppSettings::setShowPanelOnLaunch(bool value) {
    assign(this, m_showPanelOnLaunch, value, &AppSettings::showPanelOnLaunchChanged);
}
