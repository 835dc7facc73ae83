#include "base/Localization.h"

#include <QLocale>
#include <atomic>

namespace {
std::atomic<int> g_override{-1};
}

namespace AppLanguage {

bool isChineseFor(const QStringList& preferredLanguages) {
    const QString first =
        preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    return first.startsWith(QLatin1String("zh"));
}

bool isChinese() {
    const int forced = g_override.load();
    if (forced >= 0) {
        return forced == 1;
    }
    static const bool chinese = isChineseFor(QLocale::system().uiLanguages());
    return chinese;
}

void overrideForTesting(bool chinese) {
    g_override.store(chinese ? 1 : 0);
}

}  // namespace AppLanguage
