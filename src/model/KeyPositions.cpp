#include "model/KeyPositions.h"

#include <algorithm>

namespace KeyPositions {

const std::vector<std::pair<qint64, double>>& orderedEntries() {
    static const std::vector<std::pair<qint64, double>> entries = {
        // Number row.
        {50, 0.02},
        {18, 0.08},
        {19, 0.14},
        {20, 0.20},
        {21, 0.26},
        {23, 0.32},
        {22, 0.38},
        {26, 0.44},
        {28, 0.50},
        {25, 0.56},
        {29, 0.62},
        {27, 0.68},
        {24, 0.74},
        {51, 0.88},
        // Top letter row.
        {48, 0.04},
        {12, 0.11},
        {13, 0.17},
        {14, 0.23},
        {15, 0.29},
        {17, 0.35},
        {16, 0.41},
        {32, 0.47},
        {34, 0.53},
        {31, 0.59},
        {35, 0.65},
        {33, 0.71},
        {30, 0.77},
        {42, 0.83},
        // Home row.
        {57, 0.05},
        {0, 0.12},
        {1, 0.18},
        {2, 0.24},
        {3, 0.30},
        {5, 0.36},
        {4, 0.42},
        {38, 0.48},
        {40, 0.54},
        {37, 0.60},
        {41, 0.66},
        {39, 0.72},
        {36, 0.87},
        // Bottom letter row.
        {56, 0.07},
        {6, 0.15},
        {7, 0.21},
        {8, 0.27},
        {9, 0.33},
        {11, 0.39},
        {45, 0.46},
        {46, 0.52},
        {43, 0.58},
        {47, 0.64},
        {44, 0.70},
        {60, 0.84},
        // Modifier row and arrows.
        {63, 0.09},
        {59, 0.14},
        {58, 0.20},
        {55, 0.28},
        {49, 0.50},
        {54, 0.73},
        {61, 0.79},
        {123, 0.88},
        {124, 0.96},
        {125, 0.93},
        {126, 0.93},
        // Function row and escape.
        {122, 0.10},
        {120, 0.16},
        {99, 0.22},
        {118, 0.28},
        {96, 0.37},
        {97, 0.43},
        {98, 0.49},
        {100, 0.55},
        {101, 0.63},
        {109, 0.69},
        {103, 0.75},
        {111, 0.81},
        {53, 0.03},
    };
    return entries;
}

const QHash<qint64, double>& table() {
    static const QHash<qint64, double> lookup = [] {
        QHash<qint64, double> built;
        built.reserve(static_cast<qsizetype>(orderedEntries().size()));
        for (const auto& [code, x] : orderedEntries()) {
            built.insert(code, x);
        }
        return built;
    }();
    return lookup;
}

std::optional<double> screenPosition(qint64 keyCode, double kbLeft, double kbWidth) {
    const auto& lookup = table();
    const auto found = lookup.constFind(keyCode);
    if (found == lookup.cend()) {
        return std::nullopt;
    }
    double position = kbLeft + kbWidth * found.value();
    if (!(position >= 0.0)) {
        position = 0.0;
    }
    return std::min(position, 1.0);
}

}  // namespace KeyPositions
