#include "model/SoundStyle.h"

#include "base/EnumTable.h"
#include "base/Localization.h"

namespace {

struct SoundStyleInfo {
    SoundStyle style;
    const char* raw;
    const char* symbol;
    const char* chinese;
    const char* english;
};

constexpr std::array<SoundStyleInfo, SoundStyles::allCases.size()> kTable = {{
    {SoundStyle::off, "关闭", "speaker.slash.fill", "关闭", "Off"},
    {SoundStyle::click, "清脆", "hand.tap.fill", "清脆", "Click"},
    {SoundStyle::mechanical, "机械", "keyboard.fill", "机械", "Mechanical"},
    {SoundStyle::scale, "音阶", "pianokeys", "音阶", "Melody"},
    {SoundStyle::bubble, "气泡", "drop.fill", "气泡", "Bubble"},
    {SoundStyle::wood, "木鱼", "square.fill", "木鱼", "Wood"},
    {SoundStyle::marble, "弹珠", "circle.circle", "弹珠", "Marble"},
    {SoundStyle::spring, "弹簧", "wave.3.right", "弹簧", "Spring"},
    {SoundStyle::firefly, "萤火", "sparkle", "萤火", "Firefly"},
    {SoundStyle::sparkle, "魔法闪光", "wand.and.stars", "闪光", "Sparkle"},
    {SoundStyle::poyo, "软糖", "circle.fill", "软糖", "Squish"},
    {SoundStyle::crit, "暴击", "bolt.fill", "暴击", "Crit"},
    {SoundStyle::loot, "拾取", "gift.fill", "拾取", "Loot"},
    {SoundStyle::bell, "项圈铃", "bell.fill", "铃铛", "Bell"},
    {SoundStyle::chirp, "啾啾", "bird.fill", "啾啾", "Chirp"},
}};
static_assert(EnumTable::inCaseOrder(kTable, &SoundStyleInfo::style, SoundStyles::allCases));

const SoundStyleInfo& info(SoundStyle style) {
    return EnumTable::row(kTable, style);
}

}  // namespace

QString rawValue(SoundStyle style) {
    return QString::fromUtf8(info(style).raw);
}

std::optional<SoundStyle> soundStyleFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kTable, &SoundStyleInfo::style, &SoundStyleInfo::raw, raw);
}

QString symbolName(SoundStyle style) {
    return QString::fromUtf8(info(style).symbol);
}

QString displayName(SoundStyle style) {
    const SoundStyleInfo& entry = info(style);
    return QString::fromUtf8(AppLanguage::isChinese() ? entry.chinese : entry.english);
}
