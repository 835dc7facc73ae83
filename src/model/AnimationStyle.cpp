#include "model/AnimationStyle.h"

#include "base/Localization.h"

QString rawValue(AnimationStyle style) {
    switch (style) {
        case AnimationStyle::equalizer:
            return QStringLiteral("均衡器");
        case AnimationStyle::ripple:
            return QStringLiteral("波纹");
        case AnimationStyle::flow:
            return QStringLiteral("流光");
        case AnimationStyle::groove:
            return QStringLiteral("律动");
        case AnimationStyle::meteor:
            return QStringLiteral("星雨");
        case AnimationStyle::blossom:
            return QStringLiteral("花开四季");
        case AnimationStyle::sapling:
            return QStringLiteral("小树苗");
        case AnimationStyle::deepsea:
            return QStringLiteral("深海");
        case AnimationStyle::catpaw:
            return QStringLiteral("猫爪");
    }
    return {};
}

std::optional<AnimationStyle> animationStyleFromRawValue(const QString& raw) {
    for (AnimationStyle style : AnimationStyles::allCases) {
        if (rawValue(style) == raw) {
            return style;
        }
    }
    return std::nullopt;
}

QString displayName(AnimationStyle style) {
    auto pick = [](const char* chinese, const char* english) {
        return AppLanguage::isChinese() ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
    };
    switch (style) {
        case AnimationStyle::equalizer:
            return pick("均衡器", "Equalizer");
        case AnimationStyle::ripple:
            return pick("波纹", "Ripple");
        case AnimationStyle::flow:
            return pick("流光", "Flow");
        case AnimationStyle::groove:
            return pick("劲舞律动", "Dance Groove");
        case AnimationStyle::meteor:
            return pick("星雨", "Meteor");
        case AnimationStyle::blossom:
            return pick("花开四季", "Blossom");
        case AnimationStyle::sapling:
            return pick("小树苗", "Sapling");
        case AnimationStyle::deepsea:
            return pick("深海", "Deep Sea");
        case AnimationStyle::catpaw:
            return pick("猫爪", "Cat Paw");
    }
    return {};
}
