#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "platform/store/AtomicFileWriter.h"

// The per-user key-value store every persisted value lives in: one JSON file of plain values
// that a person can read and fix by hand. The typed readers say which kind a key holds; a value
// of another kind reads as missing and leaves every other key alone, and before a write replaces
// such a value a copy of the file is kept. Every write replaces the file atomically and only when
// every step succeeded; a failed write is logged once and retried by the next one. What is not a
// regular file under the name (a FIFO, a device) is never opened or replaced; a file larger than
// a settings file can be is set aside unread. Safe to use from any thread.
//
// Values travel as QVariant: QString, double, qint64, bool, QDateTime, QByteArray, QVariantList,
// QVariantMap, and QVariant::fromValue(nullptr) for a null inside a container. An invalid
// QVariant means "missing".
class SettingsStore {
  public:
    // A settings file holds a few kilobytes.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // Uses `directory`/defaults.json; the directory is created on the first write. Downloaded
    // data goes to `cacheDirectory`, by default `directory`/cache. A file larger than
    // `maxFileBytes` is set aside like a damaged one.
    explicit SettingsStore(const QString& directory, std::unique_ptr<AtomicFileWriter> writer = {},
                           const QString& cacheDirectory = QString(),
                           qint64 maxFileBytes = kMaxFileBytes);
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
    // Where a copy of the file as it was loaded was kept: a damaged file moved or copied aside,
    // or a copy made before a write replaced values that could not be read. Empty when none was.
    QString damagedFileBackup() const;
    // True while the last write failed (and the next one will try again).
    bool hasUnsavedChanges() const;
    // Why the last write failed, while it has not been made good.
    QString saveFailure() const;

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
    // The members of a dictionary that are whole numbers (saturated past 64 bits); any other
    // member is left out alone. nullopt when it is missing or not a dictionary.
    std::optional<QMap<QString, qint64>> integerDictionary(const QString& key) const;

    // Tells the store that a reader could not take all of the value under `key` (the typed
    // readers above say so themselves): the write that replaces it first keeps a copy of the
    // file.
    void markUnreadable(const QString& key) const;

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
    void setAsideLocked(const QString& why);
    bool keepDamagedFileLocked();
    bool keepCopyLocked(const QString& why);
    bool storeLocked(const QString& key, const QVariant& value);
    void writeLocked(const QStringList& changedKeys);
    QByteArray fileBytesLocked();
    void failLocked(const QString& message);
    QString backupPathLocked() const;
    QJsonValue valueLocked(const QString& key) const;
    void unreadableLocked(const QString& key, const QJsonValue& value) const;

    QString m_directory;
    QString m_filePath;
    QString m_cacheDirectory;
    qint64 m_maxFileBytes;
    std::unique_ptr<AtomicFileWriter> m_writer;
    mutable QMutex m_mutex;
    QJsonObject m_values;
    QString m_damagedBackup;
    // A damaged file that could not be moved or copied aside yet; until it is, it is never
    // overwritten.
    bool m_damagedFileInPlace = false;
    QString m_damagedReason;
    // The file holds values the store could not hold (they read as null): the next write keeps a
    // copy first.
    bool m_copyBeforeNextWrite = false;
    // Keys whose value a reader could not take; replacing one keeps a copy first.
    mutable QSet<QString> m_unreadableKeys;
    bool m_unsaved = false;
    bool m_failureLogged = false;
    QString m_saveFailure;
};
