#include <gtest/gtest.h>

#include "base/Localization.h"
#include "model/AnimationStyle.h"
#include "model/SoundStyle.h"

TEST(Language, FirstPreferredLanguageDecides) {
    struct Case {
        QStringList languages;
        bool chinese;
    };
    const std::vector<Case> cases = {
        {{"zh-Hant-HK", "en"}, true},
        {{"zh-Hans-CN"}, true},
        {{"zh"}, true},
        {{"en-GB", "zh-Hans"}, false},
        {{}, false},
        {{"en-zh"}, false},
        {{"ja-JP"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppLanguage::isChineseFor(c.languages), c.chinese)
            << c.languages.join(",").toStdString();
    }
}

TEST(AnimationStyleNames, RawValuesRoundTripAndDisplayNamesDiffer) {
    ASSERT_EQ(AnimationStyles::allCases.size(), 9u);
    EXPECT_EQ(AnimationStyles::allCases.front(), AnimationStyle::equalizer);
    EXPECT_EQ(AnimationStyles::allCases.back(), AnimationStyle::catpaw);
    for (AnimationStyle style : AnimationStyles::allCases) {
        EXPECT_EQ(animationStyleFromRawValue(rawValue(style)), style);
    }
    EXPECT_EQ(rawValue(AnimationStyle::groove), QStringLiteral("律动"));
    EXPECT_FALSE(animationStyleFromRawValue("Equalizer").has_value());
    EXPECT_FALSE(animationStyleFromRawValue(" 均衡器").has_value());

    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(displayName(AnimationStyle::groove), QStringLiteral("劲舞律动"));
    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(displayName(AnimationStyle::groove), QStringLiteral("Dance Groove"));
    EXPECT_EQ(displayName(AnimationStyle::deepsea), QStringLiteral("Deep Sea"));
}

// The stored words are in users' settings files: each stays the word of its style.
TEST(AnimationStyleNames, EveryStyleKeepsItsStoredWordNamesAndChipGlyph) {
    struct Case {
        AnimationStyle style;
        const char* raw;
        const char* chinese;
        const char* english;
        const char* glyph;
    };
    const std::vector<Case> cases = {
        {AnimationStyle::equalizer, "均衡器", "均衡器", "Equalizer", "chart.bar.fill"},
        {AnimationStyle::ripple, "波纹", "波纹", "Ripple", "dot.radiowaves.forward"},
        {AnimationStyle::flow, "流光", "流光", "Flow", "waveform.path"},
        {AnimationStyle::groove, "律动", "劲舞律动", "Dance Groove", "music.note"},
        {AnimationStyle::meteor, "星雨", "星雨", "Meteor", "sparkle"},
        {AnimationStyle::blossom, "花开四季", "花开四季", "Blossom", "camera.macro"},
        {AnimationStyle::sapling, "小树苗", "小树苗", "Sapling", "leaf.fill"},
        {AnimationStyle::deepsea, "深海", "深海", "Deep Sea", "bubble.left.and.bubble.right.fill"},
        {AnimationStyle::catpaw, "猫爪", "猫爪", "Cat Paw", "pawprint.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(rawValue(c.style), QString::fromUtf8(c.raw));
        EXPECT_EQ(animationStyleFromRawValue(QString::fromUtf8(c.raw)), c.style);
        EXPECT_EQ(symbolName(c.style), QString::fromUtf8(c.glyph));
        AppLanguage::overrideForTesting(true);
        EXPECT_EQ(displayName(c.style), QString::fromUtf8(c.chinese));
        AppLanguage::overrideForTesting(false);
        EXPECT_EQ(displayName(c.style), QString::fromUtf8(c.english));
    }
}

TEST(SoundStyleNames, RawValuesSymbolsAndDisplayNames) {
    ASSERT_EQ(SoundStyles::allCases.size(), 15u);
    EXPECT_EQ(SoundStyles::allCases.front(), SoundStyle::off);
    EXPECT_EQ(SoundStyles::allCases.back(), SoundStyle::chirp);
    for (SoundStyle style : SoundStyles::allCases) {
        EXPECT_EQ(soundStyleFromRawValue(rawValue(style)), style);
    }
    EXPECT_FALSE(soundStyleFromRawValue("Click").has_value());
    EXPECT_EQ(rawValue(SoundStyle::sparkle), QStringLiteral("魔法闪光"));
    EXPECT_EQ(rawValue(SoundStyle::bell), QStringLiteral("项圈铃"));
    EXPECT_EQ(symbolName(SoundStyle::chirp), QStringLiteral("bird.fill"));

    struct Case {
        SoundStyle style;
        const char* chinese;
        const char* english;
    };
    const std::vector<Case> cases = {
        {SoundStyle::sparkle, "闪光", "Sparkle"}, {SoundStyle::bell, "铃铛", "Bell"},
        {SoundStyle::scale, "音阶", "Melody"},    {SoundStyle::poyo, "软糖", "Squish"},
        {SoundStyle::off, "关闭", "Off"},
    };
    for (const Case& c : cases) {
        AppLanguage::overrideForTesting(true);
        EXPECT_EQ(displayName(c.style), QString::fromUtf8(c.chinese));
        AppLanguage::overrideForTesting(false);
        EXPECT_EQ(displayName(c.style), QString::fromUtf8(c.english));
    }
}
