#include "platform/DefaultsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace {

// On disk every value is tagged with its kind, because JSON alone cannot tell an integer from
// a double, nor hold dates and bytes.
constexpr auto kFormatKey = "format";
constexpr auto kValuesKey = "values";
constexpr int kFormatVersion = 1;

QJsonValue encode(const QVariant& value);

QJsonObject tagged(const char* type, const QJsonValue& v) {
    return QJsonObject{{"t", QString::fromLatin1(type)}, {"v", v}};
}

QJsonValue encode(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::QString:
            return tagged("string", value.toString());
        case QMetaType::Bool:
            return tagged("bool", value.toBool());
        case QMetaType::Double:
        case QMetaType::Float:
            return tagged("double", value.toDouble());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            // As text: a JSON number is a double and would round integers past 2^53.
            return tagged("integer", QString::number(value.toLongLong()));
        case QMetaType::QDateTime:
            return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        case QMetaType::QByteArray:
            return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
        case QMetaType::Nullptr:
            return tagged("null", QJsonValue::Null);
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            QJsonArray items;
            for (const QVariant& item : value.toList()) {
                QJsonValue encoded = encode(item);
                if (encoded.isUndefined()) {
                    return QJsonValue::Undefined;
                }
                items.append(encoded);
            }
            return tagged("array", items);
        }
        case QMetaType::QVariantMap: {
            QJsonObject members;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                QJsonValue encoded = encode(it.value());
                if (encoded.isUndefined()) {
                    return QJsonValue::Undefined;
                }
                members.insert(it.key(), encoded);
            }
            return tagged("dictionary", members);
        }
        default:
            return QJsonValue::Undefined;
    }
}

// Gives an invalid QVariant for anything that is not a well-formed tagged value.
QVariant decode(const QJsonValue& json) {
    if (!json.isObject()) {
        return {};
    }
    const QJsonObject object = json.toObject();
    const QString type = object.value("t").toString();
    const QJsonValue v = object.value("v");
    if (type == "string" && v.isString()) {
        return v.toString();
    }
    if (type == "bool" && v.isBool()) {
        return v.toBool();
    }
    if (type == "double" && v.isDouble()) {
        return v.toDouble();
    }
    if (type == "integer" && v.isString()) {
        bool ok = false;
        const qint64 number = v.toString().toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    if (type == "date" && v.isString()) {
        QDateTime date = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    if (type == "data" && v.isString()) {
        auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        return result ? QVariant(*result) : QVariant();
    }
    if (type == "null" && v.isNull()) {
        return QVariant::fromValue(nullptr);
    }
    if (type == "array" && v.isArray()) {
        QVariantList items;
        for (const QJsonValue& item : v.toArray()) {
            QVariant decoded = decode(item);
            if (!decoded.isValid()) {
                return {};
            }
            items.append(decoded);
        }
        return items;
    }
    if (type == "dictionary" && v.isObject()) {
        QVariantMap members;
        const QJsonObject json = v.toObject();
        for (auto it = json.begin(); it != json.end(); ++it) {
            QVariant decoded = decode(it.value());
            if (!decoded.isValid()) {
                return {};
            }
            members.insert(it.key(), decoded);
        }
        return members;
    }
    return {};
}

bool isNumber(const QVariant& value) {
    const int id = value.metaType().id();
    return id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Int ||
           id == QMetaType::Float || id == QMetaType::UInt || id == QMetaType::ULongLong;
}

}  // namespace

DefaultsStore::DefaultsStore(const QString& directory)
    : m_directory(directory), m_filePath(QDir(directory).filePath("defaults.json")) {
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

QString DefaultsStore::standardDirectory() {
    const QString overridden = qEnvironmentVariable("CLACKWAVE_CONFIG_DIR");
    if (!overridden.isEmpty()) {
        return overridden;
    }
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::home().filePath(".config");
    }
    return QDir(base).filePath("clackwave");
}

DefaultsStore& DefaultsStore::standard() {
    static DefaultsStore store(standardDirectory());
    return store;
}

QString DefaultsStore::damagedFileBackup() const {
    QMutexLocker lock(&m_mutex);
    return m_damagedBackup;
}

void DefaultsStore::reload() {
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

void DefaultsStore::loadLocked() {
    m_values.clear();
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    bool damaged = error.error != QJsonParseError::NoError || !document.isObject() ||
                   !document.object().value(kValuesKey).isObject();
    QVariantMap values;
    if (!damaged) {
        const QJsonObject json = document.object().value(kValuesKey).toObject();
        for (auto it = json.begin(); it != json.end(); ++it) {
            QVariant decoded = decode(it.value());
            if (!decoded.isValid()) {
                damaged = true;
                break;
            }
            values.insert(it.key(), decoded);
        }
    }
    if (!damaged) {
        m_values = values;
        return;
    }

    // Keep what the user had: the damaged file is moved aside for inspection, never deleted,
    // and the store starts empty.
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    QString backup = m_filePath + ".damaged-" + stamp;
    if (QFileInfo::exists(backup)) {
        backup += "-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    }
    if (QFile::rename(m_filePath, backup)) {
        m_damagedBackup = backup;
    } else if (QFile::copy(m_filePath, backup)) {
        m_damagedBackup = backup;
    }
}

bool DefaultsStore::writeLocked() {
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        values.insert(it.key(), encode(it.value()));
    }
    const QJsonObject root{{kFormatKey, kFormatVersion}, {kValuesKey, values}};

    QDir().mkpath(m_directory);
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

QVariant DefaultsStore::object(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

std::optional<QString> DefaultsStore::string(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

double DefaultsStore::doubleValue(const QString& key) const {
    const QVariant value = object(key);
    if (isNumber(value) || value.metaType().id() == QMetaType::Bool) {
        return value.toDouble();
    }
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

qint64 DefaultsStore::integer(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() == QMetaType::Double) {
        return static_cast<qint64>(value.toDouble());
    }
    if (isNumber(value) || value.metaType().id() == QMetaType::Bool) {
        return value.toLongLong();
    }
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

bool DefaultsStore::boolValue(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isNumber(value)) {
        return value.toDouble() != 0.0;
    }
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == "true" || text == "yes" || text == "1";
    }
    return false;
}

std::optional<QByteArray> DefaultsStore::data(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value.toByteArray();
}

std::optional<QDateTime> DefaultsStore::date(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    return value.toDateTime();
}

std::optional<QVariantList> DefaultsStore::array(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    return value.toList();
}

std::optional<QVariantMap> DefaultsStore::dictionary(const QString& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

void DefaultsStore::set(const QString& key, const QVariant& value) {
    QMutexLocker lock(&m_mutex);
    if (!value.isValid()) {
        if (m_values.remove(key) > 0) {
            writeLocked();
        }
        return;
    }
    if (encode(value).isUndefined()) {
        return;
    }
    // Normalise so that a reader sees the same type a restart would give.
    m_values.insert(key, decode(encode(value)));
    writeLocked();
}
