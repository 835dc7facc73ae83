#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The per-user key-value store every persisted value lives in: one JSON file whose values keep
// their type (string, double, integer, Boolean, date, data, arrays, dictionaries, and null
// inside containers), so readers can tell a missing key from a stored one and a Boolean from a
// number. Every write replaces the file atomically. Safe to use from any thread.
//
// Values travel as QVariant: QString, double, qint64, bool, QDateTime, QByteArray, QVariantList,
// QVariantMap, and QVariant::fromValue(nullptr) for a null inside a container. An invalid
// QVariant means "missing".
class DefaultsStore {
  public:
    // Uses `directory`/defaults.json; the directory is created on the first write.
    explicit DefaultsStore(const QString& directory);

    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    // The user's store: $CLACKWAVE_CONFIG_DIR, else $XDG_CONFIG_HOME/clackwave, else
    // ~/.config/clackwave.
    static DefaultsStore& standard();
    static QString standardDirectory();

    QString filePath() const { return m_filePath; }
    // Where a damaged file was moved when this store was loaded; empty when none was.
    QString damagedFileBackup() const;

    // The stored value, or an invalid QVariant when the key is missing.
    QVariant object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).isValid(); }

    // Typed readers with the platform store's conversions: missing gives nullopt / 0 / false.
    std::optional<QString> string(const QString& key) const;
    // Numbers and Booleans convert, a numeric string parses; anything else is 0.
    double doubleValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    // A Boolean as is, a number is true when non-zero, "true"/"yes"/"1" strings are true.
    bool boolValue(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // Storing an invalid QVariant removes the key. Values of unsupported types are ignored.
    void set(const QString& key, const QVariant& value);
    void setString(const QString& key, const QString& value) { set(key, value); }
    void setDouble(const QString& key, double value) { set(key, value); }
    void setInteger(const QString& key, qint64 value) { set(key, value); }
    void setBool(const QString& key, bool value) { set(key, value); }
    void remove(const QString& key) { set(key, QVariant()); }

    // Reads the file again, as a fresh process would.
    void reload();

  private:
    void loadLocked();
    bool writeLocked();

    QString m_directory;
    QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    QString m_damagedBackup;
};
