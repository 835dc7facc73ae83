#pragma once

#include <QString>
#include <array>
#include <optional>

// The screen edge the overlay sits on.
enum class BarPosition { top, bottom };

namespace BarPositions {
inline constexpr std::array<BarPosition, 2> allCases = {BarPosition::top, BarPosition::bottom};
}  // namespace BarPositions

QString rawValue(BarPosition position);
// Exactly "top" or "bottom"; letter case matters.
std::optional<BarPosition> barPositionFromRawValue(const QString& raw);
