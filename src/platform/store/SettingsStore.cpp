#include "platform/store/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>
#include <cmath>
#include <limits>

#include "base/Logging.h"
#include "platform/store/SettingsFileFormat.h"

namespace {

QString directoryFromEnvironment(const char* override, const char* xdg, const char* fallback) {
    const QString overridden = qEnvironmentVariable(override);
    if (!overridden.isEmpty()) {
        return overridden;
    }
    QString base = qEnvironmentVariable(xdg);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::home().filePath(QLatin1String(fallback));
    }
    return QDir(base).filePath(QStringLiteral("clackwave"));
}

QString backupName(const QString& filePath, const char* what) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    QString backup = filePath + QLatin1Char('.') + QLatin1String(what) + QLatin1Char('-') + stamp;
    if (QFileInfo::exists(backup)) {
        backup += "-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    }
    return backup;
}

qint64 saturatedFromDouble(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (number < -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(number);
}

}  // namespace

SettingsStore::SettingsStore(const QString& directory, std::unique_ptr<AtomicFileWriter> writer,
                             const QString& cacheDirectory)
    : m_directory(directory),
      m_filePath(QDir(directory).filePath("defaults.json")),
      m_cacheDirectory(cacheDirectory.isEmpty() ? QDir(directory).filePath("cache")
                                                : cacheDirectory),
      m_writer(writer ? std::move(writer) : std::make_unique<AtomicFileWriter>()) {
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::standardDirectory() {
    return directoryFromEnvironment("CLACKWAVE_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

QString SettingsStore::standardCacheDirectory() {
    return directoryFromEnvironment("CLACKWAVE_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

SettingsStore& SettingsStore::standard() {
    static SettingsStore store(standardDirectory(), nullptr, standardCacheDirectory());
    return store;
}

QString SettingsStore::damagedFileBackup() const {
    QMutexLocker lock(&m_mutex);
    return m_damagedBackup;
}

bool SettingsStore::hasUnsavedChanges() const {
    QMutexLocker lock(&m_mutex);
    return m_unsaved;
}

void SettingsStore::reload() {
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

void SettingsStore::loadLocked() {
    m_values = {};
    m_damagedBackup.clear();
    m_damagedFileInPlace = false;
    m_unsaved = false;
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        // A file we cannot read is not ours to replace.
        qCWarning(logStore) << "cannot read" << m_filePath << file.errorString();
        m_damagedFileInPlace = true;
        return;
    }
    file.close();

    const SettingsFileFormat::Document document = SettingsFileFormat::read(bytes);
    switch (document.form) {
        case SettingsFileFormat::Document::Form::plain:
            m_values = document.values;
            return;
        case SettingsFileFormat::Document::Form::notJson:
            // Keep what the user had: the file goes aside for inspection, never deleted, and
            // the store starts empty.
            qCWarning(logStore) << m_filePath << "is not a JSON document; starting afresh";
            m_damagedFileInPlace = true;
            keepDamagedFileLocked();
            return;
        case SettingsFileFormat::Document::Form::tagged:
            m_values = document.values;
            if (document.droppedValues > 0) {
                // The values that could not be read still exist in the copy.
                const QString backup = backupName(m_filePath, "damaged");
                if (m_writer->copy(m_filePath, backup)) {
                    m_damagedBackup = backup;
                } else {
                    m_damagedFileInPlace = true;
                }
            }
            // The earlier form is read once; from now on the file holds plain values.
            writeLocked();
            return;
    }
}

bool SettingsStore::keepDamagedFileLocked() {
    const QString backup = backupName(m_filePath, "damaged");
    if (!m_writer->moveAside(m_filePath, backup)) {
        return false;
    }
    m_damagedBackup = backup;
    m_damagedFileInPlace = false;
    return true;
}

void SettingsStore::writeLocked() {
    if (m_damagedFileInPlace && !keepDamagedFileLocked()) {
        if (!m_failureLogged) {
            qCWarning(logStore) << "not saving: the unreadable" << m_filePath
                                << "cannot be kept aside yet";
            m_failureLogged = true;
        }
        m_unsaved = true;
        return;
    }
    QDir().mkpath(m_directory);
    QString error;
    if (!m_writer->replace(m_filePath, SettingsFileFormat::write(m_values), &error)) {
        if (!m_failureLogged) {
            qCWarning(logStore).noquote() << "settings not saved, will retry:" << error;
            m_failureLogged = true;
        }
        m_unsaved = true;
        return;
    }
    m_unsaved = false;
    m_failureLogged = false;
}

QJsonValue SettingsStore::valueLocked(const QString& key) const {
    return m_values.value(key);
}

QVariant SettingsStore::object(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return SettingsFileFormat::toVariant(valueLocked(key));
}

std::optional<QString> SettingsStore::string(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

double SettingsStore::doubleValue(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isBool()) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

qint64 SettingsStore::integer(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isDouble()) {
        if (const auto whole = SettingsFileFormat::integer(value)) {
            return *whole;
        }
        return saturatedFromDouble(std::trunc(value.toDouble()));
    }
    if (value.isBool()) {
        return value.toBool() ? 1 : 0;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

bool SettingsStore::boolValue(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        return value.toDouble() != 0.0;
    }
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == "true" || text == "yes" || text == "1";
    }
    return false;
}

std::optional<QByteArray> SettingsStore::data(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return SettingsFileFormat::data(valueLocked(key));
}

std::optional<QDateTime> SettingsStore::date(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return SettingsFileFormat::date(valueLocked(key));
}

std::optional<QVariantList> SettingsStore::array(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    return SettingsFileFormat::toVariant(value).toList();
}

std::optional<QVariantMap> SettingsStore::dictionary(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!value.isObject()) {
        return std::nullopt;
    }
    return SettingsFileFormat::toVariant(value).toMap();
}

std::optional<QMap<QString, qint64>> SettingsStore::integerDictionary(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return SettingsFileFormat::integerTable(valueLocked(key));
}

bool SettingsStore::storeLocked(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        return !m_values.take(key).isUndefined();
    }
    const QJsonValue plain = SettingsFileFormat::fromVariant(value);
    if (plain.isUndefined()) {
        return false;
    }
    const auto existing = m_values.constFind(key);
    if (existing != m_values.constEnd() && existing.value() == plain) {
        return false;
    }
    m_values.insert(key, plain);
    return true;
}

void SettingsStore::set(const QString& key, const QVariant& value) {
    QMutexLocker lock(&m_mutex);
    // An unchanged value costs no write, unless an earlier write still has to be retried.
    if (storeLocked(key, value) || m_unsaved) {
        writeLocked();
    }
}

void SettingsStore::setValues(const QVariantMap& values) {
    QMutexLocker lock(&m_mutex);
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        changed = storeLocked(it.key(), it.value()) || changed;
    }
    if (changed || m_unsaved) {
        writeLocked();
    }
}
