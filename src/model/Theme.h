#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class ThemeStore;

// A colour theme. Renderers derive every colour from the hue range and saturation and scale
// their glow by the multiplier. Built-in themes use their Chinese name as id; catalogue themes
// bring their own id.
struct Theme {
    QString id;
    QString zhName;
    QString enName;
    double hueBase = 0;  // degrees
    double hueSpan = 0;  // degrees, added to hueBase
    double saturation = 0;
    double glowMultiplier = 1;

    // Whole-value equality: a theme card is selected only when every field matches.
    bool operator==(const Theme& other) const = default;

    // The eight themes that ship with the app, in grid order; the first is the default.
    static const QList<Theme>& builtIn();
    static const std::array<double, 7> swatchHeights;

    // The theme with this id: built-in themes first, then the catalogue's themes.
    static std::optional<Theme> fromRawValue(const QString& id, const ThemeStore& catalogue);

    // Seven colours across the hue span, one per swatch bar.
    QList<QColor> swatchColors() const;

    // The name in the current language.
    QString displayName() const;

    // Hue, saturation and brightness colour with the hue given as a fraction of a turn; any
    // fraction is accepted (catalogue hues reach well outside one turn) and wraps around.
    static QColor hsbColor(double hueFraction, double saturation, double brightness,
                           double opacity = 1.0);
};

size_t qHash(const Theme& theme, size_t seed = 0) noexcept;
