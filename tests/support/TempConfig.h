#pragma once

#include <QTemporaryDir>
#include <memory>

#include "platform/store/SettingsStore.h"

// A private defaults store in a temporary directory, removed with the fixture.
class TempConfig {
  public:
    TempConfig();
    QString path() const { return m_dir.path(); }
    SettingsStore& store() { return *m_store; }
    // A second store over the same file, as the next launch would see it.
    std::unique_ptr<SettingsStore> reopen() const;
    // Replaces the file's bytes and reloads the store.
    void writeRaw(const QByteArray& bytes);

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
};
