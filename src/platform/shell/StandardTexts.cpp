#include "platform/shell/StandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "base/Localization.h"
#include "base/Logging.h"

namespace StandardTexts {

QString folder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool install() {
    // Qt's texts are written in English; only the Chinese panel needs them translated, and in
    // the same script as the panel's own texts.
    if (!AppLanguage::isChinese() || QCoreApplication::instance() == nullptr) {
        return false;
    }
    static QTranslator* translator = nullptr;
    if (translator != nullptr) {
        return true;
    }
    auto loaded = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_zh_CN"), folder())) {
        qCWarning(logDesktop) << "Qt's Chinese texts are not installed in" << folder()
                              << "(Debian: qt6-translations-l10n); its dialogs stay in English";
        return false;
    }
    translator = loaded.release();
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace StandardTexts
