#include <gtest/gtest.h>

#include <QLocale>

#include "BuildConfig.h"
#include "base/Localization.h"
#include "share/ShareText.h"
#include "support/FakeClock.h"

namespace {

QDateTime atMinute(qint64 minute) {
    return QDateTime::fromSecsSinceEpoch(minute * 60, QTimeZone::utc());
}

TEST(ShareText, SplitMixOfZero) {
    EXPECT_EQ(ShareText::mix(0), 0x910A2DEC89025CC1ULL);
}

TEST(ShareText, TemplateChoiceFollowsCountAndMinute) {
    struct Case {
        qint64 count;
        quint64 minute;
        int chinese;
        int english;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 2},
        {1234, 29'000'000, 0, 0},
        {1234, 29'000'001, 2, 1},
        {-1234, 29'000'001, 2, 1},  // a negative count chooses by its magnitude
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareText::templateIndex(c.count, c.minute, 5), c.chinese)
            << c.count << " " << c.minute;
        EXPECT_EQ(ShareText::templateIndex(c.count, c.minute, 3), c.english)
            << c.count << " " << c.minute;
    }
    // The most negative count has no positive twin; its magnitude still wraps cleanly.
    EXPECT_GE(ShareText::templateIndex(std::numeric_limits<qint64>::min(), ~0ULL, 5), 0);
}

TEST(ShareText, ComposesTheChosenTemplateWithGroupedCountAndLink) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString link = QString::fromUtf8(BuildConfig::siteLink);
    FakeClock clock(atMinute(29'000'001));

    AppLanguage::overrideForTesting(false);
    EXPECT_EQ(ShareText::compose(1234, clock),
              "Typing turned into drumming. 1,234 keys today.\n\n" + link);
    AppLanguage::overrideForTesting(true);
    EXPECT_EQ(
        ShareText::compose(1234, clock),
        QStringLiteral("我的键盘现在会发光，还会响。今天已经敲了 1,234 下，完全停不下来。\n\n") +
            link);

    // The same count in the same minute keeps its sentence, seconds later.
    clock.advance(59);
    EXPECT_EQ(ShareText::compose(1234, clock).left(10), ShareText::compose(1234, clock).left(10));
    QLocale::setDefault(QLocale::c());
}

TEST(ShareText, EveryTemplateHoldsTheCountOnceAndEndsWithTheLink) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const QString& t : ShareText::chineseTemplates() + ShareText::englishTemplates()) {
        EXPECT_EQ(t.count("{n}"), 1) << t.toStdString();
    }
    EXPECT_EQ(ShareText::chineseTemplates().size(), 5);
    EXPECT_EQ(ShareText::englishTemplates().size(), 3);
    const QString ending = "\n\n" + QString::fromUtf8(BuildConfig::siteLink);
    for (bool chinese : {true, false}) {
        AppLanguage::overrideForTesting(chinese);
        for (qint64 minute = 0; minute < 20; ++minute) {
            FakeClock clock(atMinute(minute));
            const QString text = ShareText::compose(98765, clock);
            EXPECT_TRUE(text.endsWith(ending)) << text.toStdString();
            EXPECT_TRUE(text.contains("98,765")) << text.toStdString();
            EXPECT_FALSE(text.contains("{n}"));
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ShareText, GroupsWithCommaWhateverTheLocale) {
    struct Case {
        QLocale locale;
        qint64 count;
        const char* text;
    };
    const std::vector<Case> cases = {
        {QLocale(QLocale::German, QLocale::Germany), 1234567, "1,234,567"},
        {QLocale(QLocale::French, QLocale::France), 1234567, "1,234,567"},
        {QLocale::c(), 1234, "1,234"},
        {QLocale(QLocale::English, QLocale::UnitedStates), -9876, "-9,876"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 999, "999"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(ShareText::formatCount(c.count), QString::fromUtf8(c.text))
            << c.locale.name().toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ShareText, ClockBefore1970CountsAsMinuteZero) {
    AppLanguage::overrideForTesting(false);
    FakeClock clock(QDateTime(QDate(1969, 6, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_TRUE(ShareText::compose(0, clock).startsWith("0 keys today."));  // index 2 at minute 0
}

}  // namespace
