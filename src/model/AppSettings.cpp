#include "model/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// A stored number of 0 or less counts as missing.
std::optional<double> positiveNumber(double value) {
    if (std::isnan(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> anyNumber(const QVariant& value) {
    if (!isNumber(value) || std::isnan(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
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

AppSettings::AppSettings(SettingsStore& store, ThemeStore& catalogue, QObject* parent)
    : QObject(parent), m_store(store), m_catalogue(catalogue) {
    load();
}

void AppSettings::load() {
    if (const auto id = m_store.string(key(themeKey))) {
        if (const auto theme = Theme::fromRawValue(*id, m_catalogue)) {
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
    // Numbers are held to the ranges the panel's sliders offer: a damaged file holding inf or
    // 1e308 must not light the whole screen. NaN is no number at all.
    if (const auto height = positiveNumber(m_store.doubleValue(key(heightScaleKey)))) {
        setHeightScale(std::clamp(*height, kHeightRange.low, kHeightRange.high));
    }
    if (const auto glow = anyNumber(storedObject(key(glowIntensityKey), isNumber))) {
        setGlowIntensity(std::clamp(*glow, kGlowRange.low, kGlowRange.high));
    }
    if (const auto width = positiveNumber(m_store.doubleValue(key(keyboardWidthKey)))) {
        setKeyboardWidth(std::clamp(*width, kKeyboardWidthRange.low, kKeyboardWidthRange.high));
    }
    if (const auto offset = anyNumber(storedObject(key(keyboardOffsetKey), isNumber))) {
        setKeyboardOffset(std::clamp(*offset, kKeyboardOffsetRange.low, kKeyboardOffsetRange.high));
    }
    if (const auto raw = m_store.string(key(soundStyleKey))) {
        if (const auto sound = soundStyleFromRawValue(*raw)) {
            setSoundStyle(*sound);
        }
    }
    if (const auto volume = positiveNumber(m_store.doubleValue(key(soundVolumeKey)))) {
        setSoundVolume(std::clamp(*volume, kVolumeRange.low, kVolumeRange.high));
    }
    setIsPaused(m_store.boolValue(key(isPausedKey)));
    if (const QVariant show = storedObject(key(showStatsInMenuBarKey), isBoolean);
        isBoolean(show)) {
        setShowStatsInMenuBar(show.toBool());
    }
    setHideInFullScreen(m_store.boolValue(key(hideInFullScreenKey)));
    setDidShowIntro(m_store.boolValue(key(didShowIntroKey)));
    if (const QVariant show = storedObject(key(showPanelOnLaunchKey), isBoolean); isBoolean(show)) {
        setShowPanelOnLaunch(show.toBool());
    }
}

QVariant AppSettings::storedObject(const QString& name, bool (*isKind)(const QVariant&)) const {
    QVariant value = m_store.object(name);
    // A value of another kind is replaced at the next save; the store keeps the file first.
    if (value.isValid() && !isKind(value)) {
        m_store.markUnreadable(name);
    }
    return value;
}

void AppSettings::save() {
    // All fourteen keys in one write of the file.
    m_store.setValues({
        {key(themeKey), m_theme.id},
        {key(animationStyleKey), rawValue(m_animationStyle)},
        {key(barPositionKey), rawValue(m_barPosition)},
        {key(heightScaleKey), m_heightScale},
        {key(glowIntensityKey), m_glowIntensity},
        {key(keyboardWidthKey), m_keyboardWidth},
        {key(keyboardOffsetKey), m_keyboardOffset},
        {key(soundStyleKey), rawValue(m_soundStyle)},
        {key(soundVolumeKey), m_soundVolume},
        {key(isPausedKey), m_isPaused},
        {key(showStatsInMenuBarKey), m_showStatsInMenuBar},
        {key(hideInFullScreenKey), m_hideInFullScreen},
        {key(didShowIntroKey), m_didShowIntro},
        {key(showPanelOnLaunchKey), m_showPanelOnLaunch},
    });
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
