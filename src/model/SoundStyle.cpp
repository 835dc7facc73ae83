#include "model/SoundStyle.h"

#include "base/Localization.h"

namespace {

struct SoundStyleInfo {
    const char* raw;
    const char* symbol;
    const char* chinese;
    const char* english;
};

const SoundStyleInfo& info(SoundStyle style) {
    static const std::array<SoundStyleInfo, 15> table = {{
        {"关闭", "speaker.slash.fill", "关闭", "Off"},
        {"清脆", "hand.tap.fill", "清脆", "Click"},
        {"机械", "keyboard.fill", "机械", "Mechanical"},
        {"音阶", "pianokeys", "音阶", "Melody"},
        {"气泡", "drop.fill", "气泡", "Bubble"},
        {"木鱼", "square.fill", "木鱼", "Wood"},
        {"弹珠", "circle.circle", "弹珠", "Marble"},
        {"弹簧", "wave.3.right", "弹簧", "Spring"},
        {"萤火", "sparkle", "萤火", "Firefly"},
        {"魔法闪光", "wand.and.stars", "闪光", "Sparkle"},
        {"软糖", "circle.fill", "软糖", "Squish"},
        {"暴击", "bolt.fill", "暴击", "Crit"},
        {"拾取", "gift.fill", "拾取", "Loot"},
        {"项圈铃", "bell.fill", "铃铛", "Bell"},
        {"啾啾", "bird.fill", "啾啾", "Chirp"},
    }};
    return table.at(static_cast<std::size_t>(style));
}

}  // namespace

QString rawValue(SoundStyle style) {
    return QString::fromUtf8(info(style).raw);
}

std::optional<SoundStyle> soundStyleFromRawValue(const QString& raw) {
    for (SoundStyle style : SoundStyles::allCases) {
        if (rawValue(style) == raw) {
            return style;
        }
    }
    return std::nullopt;
}

QString sfSymbol(SoundStyle style) {
    return QString::fromUtf8(info(style).symbol);
}

QString displayName(SoundStyle style) {
    const SoundStyleInfo& entry = info(style);
    return QString::fromUtf8(AppLanguage::isChinese() ? entry.chinese : entry.english);
}
