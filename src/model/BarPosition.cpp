#include "model/BarPosition.h"

QString rawValue(BarPosition position) {
    switch (position) {
        case BarPosition::top:
            return QStringLiteral("top");
        case BarPosition::bottom:
            return QStringLiteral("bottom");
    }
    return {};
}

std::optional<BarPosition> barPositionFromRawValue(const QString& raw) {
    for (BarPosition position : BarPositions::allCases) {
        if (rawValue(position) == raw) {
            return position;
        }
    }
    return std::nullopt;
}
