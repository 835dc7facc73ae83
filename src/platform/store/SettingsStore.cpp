#include "platform/store/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>
#include <cmath>
#include <limits>
#include <optional>

#include "base/Logging.h"
#include "platform/store/RegularFile.h"
#include "platform/store/SettingsFileFormat.h"

namespace {

// Ours are the keys under this prefix; a file grown past the limit gives up the others first.
constexpr auto kOwnKeyPrefix = "clackwave.";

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

// A number read the lenient way the stored values always were: a JSON number through
// `fromNumber`, true and false as 1 and 0, text that reads as a number once trimmed; nothing
// for anything else.
template <typename Number, typename FromNumber, typename FromText>
std::optional<Number> coercedNumber(const QJsonValue& value, FromNumber fromNumber,
                                    FromText fromText) {
    if (value.isDouble()) {
        return fromNumber(value);
    }
    if (value.isBool()) {
        return value.toBool() ? Number(1) : Number(0);
    }
    if (value.isString()) {
        bool ok = false;
        const Number parsed = fromText(value.toString().trimmed(), &ok);
        if (ok) {
            return parsed;
        }
    }
    return std::nullopt;
}

}  // namespace

SettingsStore::SettingsStore(const QString& directory, std::unique_ptr<AtomicFileWriter> writer,
                             const QString& cacheDirectory, qint64 maxFileBytes)
    : m_directory(directory),
      m_filePath(QDir(directory).filePath("defaults.json")),
      m_cacheDirectory(cacheDirectory.isEmpty() ? QDir(directory).filePath("cache")
                                                : cacheDirectory),
      m_maxFileBytes(maxFileBytes),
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

QString SettingsStore::saveFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_unsaved ? m_saveFailure : QString();
}

void SettingsStore::reload() {
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

void SettingsStore::loadLocked() {
    m_values = {};
    m_damagedBackup.clear();
    m_damagedFileInPlace = false;
    m_damagedReason.clear();
    m_copyBeforeNextWrite = false;
    m_unreadableKeys.clear();
    m_unsaved = false;
    m_failureLogged = false;
    // Left by a save that was killed half-way; no other process writes our file.
    if (const int stale = AtomicFileWriter::removeStaleTemporaries(m_filePath); stale > 0) {
        qCDebug(logStore) << "removed" << stale << "unfinished save(s) beside" << m_filePath;
    }

    const RegularFile::Contents file = RegularFile::read(m_filePath, m_maxFileBytes);
    switch (file.status) {
        case RegularFile::Status::missing:
            return;
        case RegularFile::Status::special:
            // Reading a FIFO would wait for ever and a device may never end; whatever it is, it
            // is not ours to replace.
            qCWarning(logStore).noquote()
                << m_filePath << "is" << RegularFile::kindOf(m_filePath)
                << "and not a settings file: it is left alone, and settings and counts are not "
                   "saved while it is there";
            m_failureLogged = true;
            return;
        case RegularFile::Status::unreadable:
            // A file we cannot read is not ours to replace before it is kept aside.
            qCWarning(logStore).noquote() << "cannot read" << m_filePath + ":" << file.error;
            m_damagedFileInPlace = true;
            m_damagedReason = QStringLiteral("could not be read");
            return;
        case RegularFile::Status::tooLarge:
            setAsideLocked(
                QStringLiteral("is larger than a settings file can be (%1 bytes at most)")
                    .arg(m_maxFileBytes));
            return;
        case RegularFile::Status::ok:
            break;
    }

    const SettingsFileFormat::Document document = SettingsFileFormat::read(file.bytes);
    switch (document.form) {
        case SettingsFileFormat::Document::Form::plain:
            m_values = document.values;
            m_copyBeforeNextWrite = document.droppedValues > 0;
            return;
        case SettingsFileFormat::Document::Form::notJson:
            setAsideLocked(QStringLiteral("is not a JSON document"));
            return;
        case SettingsFileFormat::Document::Form::tagged:
            m_values = document.values;
            m_copyBeforeNextWrite = document.droppedValues > 0;
            // The earlier form is read once; from now on the file holds plain values.
            writeLocked({});
            return;
    }
}

QString SettingsStore::backupPathLocked() const {
    // Beside the file itself, also when our name is a link to it.
    return backupName(AtomicFileWriter::resolveLinks(m_filePath), "damaged");
}

// Keeps what the user had: a damaged file goes aside for inspection, never deleted, and the store
// starts empty.
void SettingsStore::setAsideLocked(const QString& why) {
    m_damagedFileInPlace = true;
    m_damagedReason = why;
    if (!keepDamagedFileLocked()) {
        qCWarning(logStore).noquote()
            << m_filePath
            << why +
                   "; it cannot be moved aside yet, and nothing is saved over it "
                   "until it can";
    }
}

bool SettingsStore::keepDamagedFileLocked() {
    const QString backup = backupPathLocked();
    if (!m_writer->moveAside(m_filePath, backup)) {
        return false;
    }
    qCWarning(logStore).noquote() << m_filePath << m_damagedReason + "; it was moved aside as"
                                  << backup << "and the settings start from their defaults";
    m_damagedBackup = backup;
    m_damagedFileInPlace = false;
    return true;
}

bool SettingsStore::keepCopyLocked(const QString& why) {
    if (!m_damagedBackup.isEmpty() || !QFileInfo::exists(m_filePath)) {
        return true;  // a copy of the loaded file exists already, or there is nothing to keep
    }
    const QString backup = backupPathLocked();
    if (!m_writer->copy(m_filePath, backup)) {
        return false;
    }
    qCWarning(logStore).noquote() << m_filePath << why + "; a copy of it was kept as" << backup;
    m_damagedBackup = backup;
    return true;
}

void SettingsStore::failLocked(const QString& message) {
    m_saveFailure = message;
    if (!m_failureLogged) {
        qCWarning(logStore).noquote() << message;
        m_failureLogged = true;
    }
    m_unsaved = true;
}

QByteArray SettingsStore::fileBytesLocked() {
    QByteArray bytes = SettingsFileFormat::write(m_values);
    if (bytes.size() <= m_maxFileBytes) {
        return bytes;
    }
    // Written any larger, the next start would set the whole file aside: keys that are not ours
    // give way, with the file kept first.
    if (!keepCopyLocked(QStringLiteral("grew past its size limit; keys not of Clackwave are "
                                       "dropped from it"))) {
        return {};
    }
    for (const QString& key : m_values.keys()) {
        if (!key.startsWith(QLatin1String(kOwnKeyPrefix))) {
            m_values.remove(key);
        }
    }
    bytes = SettingsFileFormat::write(m_values);
    return bytes.size() <= m_maxFileBytes ? bytes : QByteArray();
}

void SettingsStore::writeLocked(const QStringList& changedKeys) {
    if (RegularFile::statusOf(m_filePath) == RegularFile::Status::special) {
        failLocked(QStringLiteral("not saving: %1 is %2 and not a settings file")
                       .arg(m_filePath, RegularFile::kindOf(m_filePath)));
        return;
    }
    if (m_damagedFileInPlace && RegularFile::statusOf(m_filePath) == RegularFile::Status::missing) {
        m_damagedFileInPlace = false;  // someone took it away: nothing left to keep
    }
    if (m_damagedFileInPlace && !keepDamagedFileLocked()) {
        failLocked(
            QStringLiteral("not saving: the damaged %1 cannot be kept aside yet").arg(m_filePath));
        return;
    }
    QStringList dropped;
    for (const QString& key : changedKeys) {
        if (m_unreadableKeys.contains(key)) {
            dropped.append(key);
        }
    }
    m_copyBeforeNextWrite = m_copyBeforeNextWrite || !dropped.isEmpty();
    if (m_copyBeforeNextWrite) {
        const QString why =
            dropped.isEmpty()
                ? QStringLiteral("holds values that could not be read, which this save drops")
                : QStringLiteral(
                      "holds values that could not be read (%1), which this save "
                      "replaces")
                      .arg(dropped.join(QStringLiteral(", ")));
        if (!keepCopyLocked(why)) {
            failLocked(QStringLiteral("not saving: no copy of %1 could be kept before replacing "
                                      "values that could not be read")
                           .arg(m_filePath));
            return;
        }
        m_copyBeforeNextWrite = false;
    }
    const QByteArray bytes = fileBytesLocked();
    if (bytes.isEmpty()) {
        failLocked(QStringLiteral("not saving: the settings would not fit in %1 bytes")
                       .arg(m_maxFileBytes));
        return;
    }
    QDir().mkpath(m_directory);
    // A dotfile manager's link may point into a folder not made yet; writing through the link
    // makes it, as our own folder is made.
    const QString target = AtomicFileWriter::resolveLinks(m_filePath);
    if (target != m_filePath) {
        QDir().mkpath(QFileInfo(target).path());
    }
    QString error;
    if (!m_writer->replace(m_filePath, bytes, &error)) {
        if (target != m_filePath) {
            error += QStringLiteral(" (%1 is a link to %2)").arg(m_filePath, target);
        }
        failLocked(QStringLiteral("settings not saved, will retry: ") + error);
        return;
    }
    m_unsaved = false;
    m_failureLogged = false;
}

QJsonValue SettingsStore::valueLocked(const QString& key) const {
    return m_values.value(key);
}

void SettingsStore::unreadableLocked(const QString& key, const QJsonValue& value) const {
    // Null is what a value that could not be held became, and counts as missing.
    if (!value.isUndefined() && !value.isNull()) {
        m_unreadableKeys.insert(key);
    }
}

void SettingsStore::markUnreadable(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    m_unreadableKeys.insert(key);
}

QVariant SettingsStore::object(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return SettingsFileFormat::toVariant(valueLocked(key));
}

std::optional<QString> SettingsStore::string(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!value.isString()) {
        unreadableLocked(key, value);
        return std::nullopt;
    }
    return value.toString();
}

double SettingsStore::doubleValue(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    const auto number = coercedNumber<double>(
        value, [](const QJsonValue& stored) { return stored.toDouble(); },
        [](const QString& text, bool* ok) { return text.toDouble(ok); });
    if (!number) {
        unreadableLocked(key, value);
    }
    return number.value_or(0.0);
}

qint64 SettingsStore::integer(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    const auto number = coercedNumber<qint64>(
        value,
        [](const QJsonValue& stored) {
            return SettingsFileFormat::integer(stored).value_or(
                saturatedFromDouble(std::trunc(stored.toDouble())));
        },
        [](const QString& text, bool* ok) { return text.toLongLong(ok); });
    if (!number) {
        unreadableLocked(key, value);
    }
    return number.value_or(0);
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
        if (text == "true" || text == "yes" || text == "1") {
            return true;
        }
        if (text == "false" || text == "no" || text == "0") {
            return false;
        }
    }
    unreadableLocked(key, value);
    return false;
}

std::optional<QByteArray> SettingsStore::data(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    auto bytes = SettingsFileFormat::data(value);
    if (!bytes) {
        unreadableLocked(key, value);
    }
    return bytes;
}

std::optional<QDateTime> SettingsStore::date(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    auto date = SettingsFileFormat::date(value);
    if (!date) {
        unreadableLocked(key, value);
    }
    return date;
}

std::optional<QVariantList> SettingsStore::array(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!value.isArray()) {
        unreadableLocked(key, value);
        return std::nullopt;
    }
    return SettingsFileFormat::toVariant(value).toList();
}

std::optional<QVariantMap> SettingsStore::dictionary(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!value.isObject()) {
        unreadableLocked(key, value);
        return std::nullopt;
    }
    return SettingsFileFormat::toVariant(value).toMap();
}

std::optional<QMap<QString, qint64>> SettingsStore::integerDictionary(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    auto table = SettingsFileFormat::integerTable(value);
    if (!table || table->leftOut > 0) {
        unreadableLocked(key, value);
    }
    if (!table) {
        return std::nullopt;
    }
    return std::move(table->values);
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
    const bool changed = storeLocked(key, value);
    if (changed || m_unsaved) {
        writeLocked(changed ? QStringList{key} : QStringList{});
    }
}

void SettingsStore::setValues(const QVariantMap& values) {
    QMutexLocker lock(&m_mutex);
    QStringList changed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (storeLocked(it.key(), it.value())) {
            changed.append(it.key());
        }
    }
    if (!changed.isEmpty() || m_unsaved) {
        writeLocked(changed);
    }
}
