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
    EXPECT_EQ(sfSymbol(SoundStyle::chirp), QStringLiteral("bird.fill"));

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
