#include "update/UpdateError.h"

#include "base/Localization.h"

QString UpdateError::errorDescription() const {
    if (m_kind == Kind::needAdmin) {
        return AppLanguage::text("当前账户无法自动替换应用，请前往官网下载新版安装包。",
                                 "This account can't replace the app automatically — download "
                                 "the new version from the website.");
    }
    return m_text;
}
