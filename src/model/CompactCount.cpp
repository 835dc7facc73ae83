#include "model/CompactCount.h"

#include <QLocale>

#include "base/Localization.h"

QString compactCount(qint64 count) {
    if (count < 10'000) {
        QLocale locale;
        // The C locale leaves grouping out by default; a count always shows its groups.
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        const QString text = locale.toString(count);
        return text.isEmpty() ? QString::number(count) : text;
    }
    // asprintf formats in the C locale: one decimal, "." whatever the user's locale.
    if (AppLanguage::isChinese()) {
        const double tenThousands = static_cast<double>(count) / 10'000.0;
        if (tenThousands >= 100.0) {
            return QString::number(static_cast<qint64>(tenThousands)) + QStringLiteral("万");
        }
        return QString::asprintf("%.1f", tenThousands) + QStringLiteral("万");
    }
    const double thousands = static_cast<double>(count) / 1'000.0;
    if (thousands >= 100.0) {
        return QString::number(static_cast<qint64>(thousands)) + QStringLiteral("K");
    }
    return QString::asprintf("%.1fK", thousands);
}
