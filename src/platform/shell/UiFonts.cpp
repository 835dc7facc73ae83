#include "platform/shell/UiFonts.h"

namespace {
const QString kChinese = QStringLiteral("Noto Sans CJK SC");
const QString kChineseStandIn = QStringLiteral("WenQuanYi Micro Hei");
}  // namespace

QStringList UiFonts::families() {
    return {QStringLiteral("DejaVu Sans"), kChinese, kChineseStandIn};
}

QStringList UiFonts::monospacedFamilies() {
    return {QStringLiteral("DejaVu Sans Mono"), kChinese, kChineseStandIn};
}
