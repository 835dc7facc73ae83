#include "model/AnimationStyle.h"

#include "base/EnumTable.h"
#include "base/Localization.h"

namespace {

struct AnimationStyleNames {
    AnimationStyle style;
    const char* raw;
    const char* chinese;
    const char* english;
    const char* symbol;
};

constexpr std::array<AnimationStyleNames, AnimationStyles::allCases.size()> kNames = {{
    {AnimationStyle::equalizer, "均衡器", "均衡器", "Equalizer", "chart.bar.fill"},
    {AnimationStyle::ripple, "波纹", "波纹", "Ripple", "dot.radiowaves.forward"},
    {AnimationStyle::flow, "流光", "流光", "Flow", "waveform.path"},
    {AnimationStyle::groove, "律动", "劲舞律动", "Dance Groove", "music.note"},
    {AnimationStyle::meteor, "星雨", "星雨", "Meteor", "sparkle"},
    {AnimationStyle::blossom, "花开四季", "花开四季", "Blossom", "camera.macro"},
    {AnimationStyle::sapling, "小树苗", "小树苗", "Sapling", "leaf.fill"},
    {AnimationStyle::deepsea, "深海", "深海", "Deep Sea", "bubble.left.and.bubble.right.fill"},
    {AnimationStyle::catpaw, "猫爪", "猫爪", "Cat Paw", "pawprint.fill"},
}};
static_assert(EnumTable::inCaseOrder(kNames, &AnimationStyleNames::style,
                                     AnimationStyles::allCases));

}  // namespace

QString rawValue(AnimationStyle style) {
    return QString::fromUtf8(EnumTable::row(kNames, style).raw);
}

std::optional<AnimationStyle> animationStyleFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kNames, &AnimationStyleNames::style, &AnimationStyleNames::raw, raw);
}

QString displayName(AnimationStyle style) {
    const AnimationStyleNames& names = EnumTable::row(kNames, style);
    return AppLanguage::text(names.chinese, names.english);
}

QString symbolName(AnimationStyle style) {
    return QString::fromUtf8(EnumTable::row(kNames, style).symbol);
}
