#include "platform/x11/OverlayStackingRule.h"

#include <algorithm>

namespace OverlayStackingRule {

std::optional<quint32> windowToRiseAbove(const std::vector<TopLevel>& windows, quint32 overlay) {
    const auto self = std::find_if(windows.begin(), windows.end(),
                                   [overlay](const TopLevel& w) { return w.id == overlay; });
    if (self == windows.end()) {
        return std::nullopt;
    }
    std::optional<quint32> highestManaged;
    for (auto above = self + 1; above != windows.end(); ++above) {
        if (above->viewable &&
            (!above->overrideRedirect || above->holdsClient || above->panelOfWindowManager)) {
            highestManaged = above->id;
        }
    }
    return highestManaged;
}

}  // namespace OverlayStackingRule
