#pragma once

#include <QHash>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

// Where each key sits across a physical keyboard (0 = left edge, 1 = right edge), keyed by
// virtual key code, and the mapping of that place onto the overlay's width. Keys that are not
// listed (keypad, navigation block, F13 and up, right control, the ISO section key) have no
// place and therefore are never animated.
namespace KeyPositions {

// The entries in their fixed row-by-row order.
const std::vector<std::pair<qint64, double>>& orderedEntries();

// Built once on first use and read-only afterwards.
const QHash<qint64, double>& table();

// kbLeft + kbWidth × x, kept inside 0…1 (NaN counts as below 0); nothing for unknown codes.
std::optional<double> screenPosition(qint64 keyCode, double kbLeft, double kbWidth);

}  // namespace KeyPositions
