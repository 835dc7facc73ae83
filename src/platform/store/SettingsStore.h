#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "platform/store/AtomicFileWriter.h"

// The per-user key-value store every persisted value lives in: one JSON file of plain values
// that a person can read and fix by hand. The typed readers say which kind a key holds; a value
// of another kind reads as missing and leaves every other key alone. Every write replaces the
// file atomically and only when every step succeeded; a failed write is logged once and retried
// by the next one. Safe to use from any thread.
//
// Values travel as QVariant: QString, double, qint64, bool, QDateTime, QByteArray, QVariantList,
// QVariantMap, and QVariant::fromValue(nullptr) for a null inside a container. An invalid
// QVariant means "missing".
class SettingsStore {
  public:
    // Uses `directory`/defaults.json; the directory is created on the first write. Downloaded
    // data goes to `cacheDirectory`, by default `directory`/cache.
    explicit SettingsStore(const QString& directory, std::unique_ptr<AtomicFileWriter> writer = {},
                           const QString& cacheDirectory = QString());
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The user's store: $CLACKWAVE_CONFIG_DIR, else $XDG_CONFIG_HOME/clackwave, else
    // ~/.config/clackwave; its cache is $CLACKWAVE_CACHE_DIR, else $XDG_CACHE_HOME/clackwave,
    // else ~/.cache/clackwave.
    static SettingsStore& standard();
    static QString standardDirectory();
    static QString standardCacheDirectory();

    QString filePath() const { return m_filePath; }
    QString cacheDirectory() const { return m_cacheDirectory; }
    AtomicFileWriter& fileWriter() const { return *m_writer; }
    // Where a damaged file was moved or copied when this store was loaded; empty when none was.
    QString damagedFileBackup() const;
    // True while the last write failed (and the next one will try again).
    bool hasUnsavedChanges() const;

    // The stored value, or an invalid QVariant when the key is missing. A whole number reads as
    // qint64, any other number as double.
    QVariant object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).isValid(); }

    // Typed readers with the platform store's conversions: missing gives nullopt / 0 / false.
    std::optional<QString> string(const QString& key) const;
    // Numbers and Booleans convert, a numeric string parses; anything else is 0.
    double doubleValue(const QString& key) const;
    // Numbers (truncated, saturated at the 64-bit range) and Booleans convert, an integer
    // string parses; anything else is 0.
    qint64 integer(const QString& key) const;
    // A Boolean as is, a number is true when non-zero, "true"/"yes"/"1" strings are true.
    bool boolValue(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    // A dictionary of whole numbers (saturated past 64 bits); nullopt when it is missing, not a
    // dictionary, or any member is not a whole number.
    std::optional<QMap<QString, qint64>> integerDictionary(const QString& key) const;

    // Storing an invalid QVariant removes the key. Values of unsupported types are ignored.
    void set(const QString& key, const QVariant& value);
    // Several keys in one write.
    void setValues(const QVariantMap& values);
    void setString(const QString& key, const QString& value) { set(key, value); }
    void setDouble(const QString& key, double value) { set(key, value); }
    void setInteger(const QString& key, qint64 value) { set(key, value); }
    void setBool(const QString& key, bool value) { set(key, value); }
    void remove(const QString& key) { set(key, QVariant()); }

    // Reads the file again, as a fresh process would.
    void reload();

  private:
    void loadLocked();
    bool keepDamagedFileLocked();
    bool storeLocked(const QString& key, const QVariant& value);
    void writeLocked();
    QJsonValue valueLocked(const QString& key) const;

    QString m_directory;
    QString m_filePath;
    QString m_cacheDirectory;
    std::unique_ptr<AtomicFileWriter> m_writer;
    mutable QMutex m_mutex;
    QJsonObject m_values;
    QString m_damagedBackup;
    // A damaged file that could not be moved or copied aside yet; until it is, it is never
    // overwritten.
    bool m_damagedFileInPlace = false;
    bool m_unsaved = false;
    bool m_failureLogged = false;
};
