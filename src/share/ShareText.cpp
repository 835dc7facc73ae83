#include "share/ShareText.h"

#include <QLocale>

#include "BuildConfig.h"
#include "base/Localization.h"

namespace ShareText {

const QStringList& chineseTemplates() {
    static const QStringList pool = {
        QStringLiteral("今天我敲了 {n} 下键盘，每一下都有光从屏幕底部升起来。有点上头。"),
        QStringLiteral("发现自己打字变快了，不是因为熟练，是因为想看光。已敲 {n} 下。"),
        QStringLiteral("我的键盘现在会发光，还会响。今天已经敲了 {n} 下，完全停不下来。"),
        QStringLiteral("推荐个东西：打字的时候屏幕会亮，还会响。我今天敲了 {n} 下。"),
        QStringLiteral("以前打字是工作，现在打字是表演。今天 {n} 下。"),
    };
    return pool;
}

const QStringList& englishTemplates() {
    static const QStringList pool = {
        QStringLiteral("{n} keystrokes today, each one with light and sound. Can't stop."),
        QStringLiteral("Typing turned into drumming. {n} keys today."),
        QStringLiteral("{n} keys today. Every one of them made a sound and a flash."),
    };
    return pool;
}

quint64 mix(quint64 seed) {
    constexpr quint64 golden = 0x9E3779B97F4A7C15ULL;
    const quint64 state = (seed * golden) | 1ULL;
    quint64 z = state + golden;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int templateIndex(qint64 todayCount, quint64 minutesSinceEpoch, int poolSize) {
    // The magnitude as unsigned, so that the most negative count has one too.
    const quint64 magnitude =
        todayCount < 0 ? 0ULL - static_cast<quint64>(todayCount) : static_cast<quint64>(todayCount);
    const quint64 seed = magnitude + minutesSinceEpoch;
    return static_cast<int>(mix(seed) % static_cast<quint64>(poolSize));
}

QString formatCount(qint64 count) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = locale.toString(count);
    if (text.isEmpty()) {
        return QString::number(count);
    }
    const QString separator = locale.groupSeparator();
    if (!separator.isEmpty() && separator != QStringLiteral(",")) {
        text.replace(separator, QStringLiteral(","));
    }
    return text;
}

QString compose(qint64 todayCount, const Clock& clock) {
    const QStringList& pool = AppLanguage::isChinese() ? chineseTemplates() : englishTemplates();
    // A clock set before 1970 counts as minute 0 rather than wrapping around.
    const qint64 seconds = clock.now().toSecsSinceEpoch();
    const quint64 minutes = seconds > 0 ? static_cast<quint64>(seconds / 60) : 0ULL;
    QString text = pool.at(templateIndex(todayCount, minutes, static_cast<int>(pool.size())));
    text.replace(QStringLiteral("{n}"), formatCount(todayCount));
    return text + QStringLiteral("\n\n") + QString::fromUtf8(BuildConfig::siteLink);
}

}  // namespace ShareText
