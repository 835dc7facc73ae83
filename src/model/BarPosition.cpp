#include "model/BarPosition.h"

#include "base/EnumTable.h"

namespace {

struct BarPositionRaw {
    BarPosition position;
    const char* raw;
};

constexpr std::array<BarPositionRaw, BarPositions::allCases.size()> kRaw = {{
    {BarPosition::top, "top"},
    {BarPosition::bottom, "bottom"},
}};
static_assert(EnumTable::inCaseOrder(kRaw, &BarPositionRaw::position, BarPositions::allCases));

}  // namespace

QString rawValue(BarPosition position) {
    return QString::fromUtf8(EnumTable::row(kRaw, position).raw);
}

std::optional<BarPosition> barPositionFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kRaw, &BarPositionRaw::position, &BarPositionRaw::raw, raw);
}
