#include "support/TempConfig.h"

#include <QFile>

TempConfig::TempConfig() : m_store(std::make_unique<SettingsStore>(m_dir.path())) {}

std::unique_ptr<SettingsStore> TempConfig::reopen() const {
    return std::make_unique<SettingsStore>(m_dir.path());
}

void TempConfig::writeRaw(const QByteArray& bytes) {
    QFile file(m_store->filePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    file.close();
    m_store->reload();
}
