#include "model/Theme.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "base/Localization.h"
#include "model/ThemeStore.h"

namespace {

constexpr std::array<double, 7> kSwatchPositions = {0.0,       1.0 / 6.0, 2.0 / 6.0, 3.0 / 6.0,
                                                    4.0 / 6.0, 5.0 / 6.0, 1.0};

Theme makeBuiltIn(const char* chinese, const char* english, double hueBase, double hueSpan,
                  double saturation, double glowMultiplier) {
    const QString id = QString::fromUtf8(chinese);
    return Theme{id, id, QString::fromUtf8(english), hueBase, hueSpan, saturation, glowMultiplier};
}

// -0.0 and 0.0 are equal, so they must hash alike.
size_t hashNumber(double value, size_t seed) {
    return qHash(value == 0.0 ? 0.0 : value, seed);
}

}  // namespace

const std::array<double, 7> Theme::swatchHeights = {0.38, 0.72, 0.5, 0.88, 0.42, 0.65, 0.3};

const QList<Theme>& Theme::builtIn() {
    static const QList<Theme> themes = {
        makeBuiltIn("光谱", "Spectral", 195, 80, 0.82, 1.0),
        makeBuiltIn("火焰", "Fire", 5, 50, 0.82, 1.15),
        makeBuiltIn("极光", "Aurora", 125, 155, 0.82, 1.0),
        makeBuiltIn("深海", "Ocean", 188, 42, 0.82, 1.0),
        makeBuiltIn("樱花", "Sakura", 305, 38, 0.82, 1.0),
        makeBuiltIn("矩阵", "Matrix", 112, 14, 0.95, 1.4),
        makeBuiltIn("月光", "Moonlight", 218, 22, 0.08, 0.6),
        makeBuiltIn("霓虹", "Neon", 0, 295, 1.0, 1.4),
    };
    return themes;
}

std::optional<Theme> Theme::fromRawValue(const QString& id, const ThemeStore& catalogue) {
    for (const Theme& theme : builtIn()) {
        if (theme.id == id) {
            return theme;
        }
    }
    for (const Theme& theme : catalogue.remote()) {
        if (theme.id == id) {
            return theme;
        }
    }
    return std::nullopt;
}

QList<QColor> Theme::swatchColors() const {
    QList<QColor> colors;
    colors.reserve(static_cast<qsizetype>(kSwatchPositions.size()));
    for (double position : kSwatchPositions) {
        colors.append(hsbColor((hueBase + position * hueSpan) / 360.0, saturation, 1.0, 1.0));
    }
    return colors;
}

QString Theme::displayName() const {
    return AppLanguage::isChinese() ? zhName : enName;
}

QColor Theme::hsbColor(double hueFraction, double saturation, double brightness, double opacity) {
    auto unit = [](double value) {
        return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    };
    double hue = std::isfinite(hueFraction) ? hueFraction - std::floor(hueFraction) : 0.0;
    if (hue >= 1.0) {  // a tiny negative fraction can round up to a whole turn
        hue = 0.0;
    }
    return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(unit(saturation)),
                            static_cast<float>(unit(brightness)),
                            static_cast<float>(unit(opacity)));
}

size_t qHash(const Theme& theme, size_t seed) noexcept {
    seed = qHash(theme.id, seed);
    seed = qHash(theme.zhName, seed);
    seed = qHash(theme.enName, seed);
    seed = hashNumber(theme.hueBase, seed);
    seed = hashNumber(theme.hueSpan, seed);
    seed = hashNumber(theme.saturation, seed);
    return hashNumber(theme.glowMultiplier, seed);
}
