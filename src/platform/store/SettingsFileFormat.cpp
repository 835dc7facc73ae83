#include "platform/store/SettingsFileFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/store/JsonObjectReader.h"

namespace SettingsFileFormat {

namespace {

constexpr auto kTaggedFormatKey = "format";
constexpr auto kTaggedValuesKey = "values";
constexpr int kTaggedFormatVersion = 1;

// 2^63, the first double past the 64-bit range.
constexpr double kIntegerLimit = 9223372036854775808.0;

qint64 saturated(double whole) {
    if (whole >= kIntegerLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (whole < -kIntegerLimit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(whole);
}

// A decimal integer of any length, saturated; nullopt for anything else.
std::optional<qint64> integerText(const QString& text) {
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (ok) {
        return number;
    }
    const bool negative = text.startsWith('-');
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    for (QChar c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

bool isTagged(const QJsonValue& value) {
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject object = value.toObject();
    return object.size() == 2 && object.value("t").isString() && object.contains("v");
}

// One value of the earlier form in its plain form. Values without the tag wrapper were never
// written by us but are plain JSON already, so they are taken as they are. A member of a
// dictionary that cannot be read is left out alone and counted in `dropped`, as a bad member of
// the plain form falls back alone; a list, whose items are told by position, goes whole.
std::optional<QJsonValue> untag(const QJsonValue& json, int* dropped) {
    if (!isTagged(json)) {
        return json;
    }
    const QJsonObject object = json.toObject();
    const QString type = object.value("t").toString();
    const QJsonValue v = object.value("v");
    if ((type == "string" && v.isString()) || (type == "bool" && v.isBool()) ||
        (type == "double" && v.isDouble()) || (type == "null" && v.isNull())) {
        return v;
    }
    if (type == "integer" && v.isString()) {
        if (const auto number = integerText(v.toString())) {
            return QJsonValue(*number);
        }
        return std::nullopt;
    }
    if (type == "date" && v.isString()) {
        if (date(v)) {
            return v;
        }
        return std::nullopt;
    }
    if (type == "data" && v.isString()) {
        auto bytes = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes) {
            return std::nullopt;
        }
        return fromVariant(*bytes);
    }
    if (type == "array" && v.isArray()) {
        QJsonArray items;
        for (const QJsonValue& item : v.toArray()) {
            const auto plain = untag(item, dropped);
            if (!plain) {
                return std::nullopt;
            }
            items.append(*plain);
        }
        return items;
    }
    if (type == "dictionary" && v.isObject()) {
        QJsonObject members;
        const QJsonObject tagged = v.toObject();
        for (auto it = tagged.begin(); it != tagged.end(); ++it) {
            if (const auto plain = untag(it.value(), dropped)) {
                members.insert(it.key(), *plain);
            } else {
                ++*dropped;
            }
        }
        return members;
    }
    return std::nullopt;
}

bool isTaggedForm(const QJsonObject& root) {
    return root.size() == 2 && root.value(kTaggedFormatKey).toInt(-1) == kTaggedFormatVersion &&
           root.value(kTaggedValuesKey).isObject();
}

}  // namespace

Document read(const QByteArray& bytes) {
    const auto parsed = JsonObjectReader::read(bytes);
    if (!parsed) {
        return {Document::Form::notJson, {}, 0};
    }
    const QJsonObject& root = parsed->object;
    if (!isTaggedForm(root)) {
        return {Document::Form::plain, root, parsed->refusedValues};
    }
    Document result{Document::Form::tagged, {}, parsed->refusedValues};
    const QJsonObject tagged = root.value(kTaggedValuesKey).toObject();
    for (auto it = tagged.begin(); it != tagged.end(); ++it) {
        if (const auto plain = untag(it.value(), &result.droppedValues)) {
            result.values.insert(it.key(), *plain);
        } else {
            ++result.droppedValues;
        }
    }
    return result;
}

namespace {

QByteArray compact(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace

QByteArray write(const QJsonObject& values) {
    // One key to a line, its value compact on that line: easy to find and fix by hand, and a
    // value nested a thousand deep stays the size it was instead of taking megabytes of
    // indentation.
    QByteArray text = "{\n";
    for (auto it = values.begin(); it != values.end(); ++it) {
        text += "    " + compact(it.key()) + ": " + compact(it.value());
        text += std::next(it) == values.end() ? "\n" : ",\n";
    }
    text += "}\n";
    return text;
}

QJsonValue fromVariant(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            return QJsonValue(value.toLongLong());
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            const auto limit = static_cast<qulonglong>(std::numeric_limits<qint64>::max());
            return QJsonValue(static_cast<qint64>(std::min(number, limit)));
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid()) {
                return QJsonValue::Undefined;
            }
            return date.toUTC().toString(Qt::ISODateWithMs);
        }
        case QMetaType::QByteArray: {
            // Bytes that are JSON text (the stored shortcuts) are kept readable, as long as
            // reading them back gives the very same bytes.
            const QByteArray bytes = value.toByteArray();
            const QJsonDocument embedded = QJsonDocument::fromJson(bytes);
            if (!embedded.isNull() && embedded.toJson(QJsonDocument::Compact) == bytes) {
                return embedded.isObject() ? QJsonValue(embedded.object())
                                           : QJsonValue(embedded.array());
            }
            return QString::fromLatin1(bytes.toBase64());
        }
        case QMetaType::Nullptr:
            return QJsonValue::Null;
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            QJsonArray items;
            for (const QVariant& item : value.toList()) {
                const QJsonValue plain = fromVariant(item);
                if (plain.isUndefined()) {
                    return QJsonValue::Undefined;
                }
                items.append(plain);
            }
            return items;
        }
        case QMetaType::QVariantMap: {
            QJsonObject members;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const QJsonValue plain = fromVariant(it.value());
                if (plain.isUndefined()) {
                    return QJsonValue::Undefined;
                }
                members.insert(it.key(), plain);
            }
            return members;
        }
        default:
            return QJsonValue::Undefined;
    }
}

namespace {

QVariant natural(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return QVariant::fromValue(nullptr);
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double: {
            constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
            const qint64 whole = value.toInteger(notWhole);
            if (whole != notWhole || value.toDouble() == -kIntegerLimit) {
                return QVariant::fromValue<qint64>(whole);
            }
            return value.toDouble();
        }
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Array: {
            QVariantList items;
            for (const QJsonValue& item : value.toArray()) {
                items.append(natural(item));
            }
            return items;
        }
        case QJsonValue::Object: {
            QVariantMap members;
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                members.insert(it.key(), natural(it.value()));
            }
            return members;
        }
        case QJsonValue::Undefined:
            break;
    }
    return {};
}

}  // namespace

QVariant toVariant(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    return natural(value);
}

std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number) {
        return std::nullopt;
    }
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(notWhole);
    // Whole numbers past 64 bits arrive as doubles; they saturate rather than fail.
    return whole != notWhole ? whole : saturated(number);
}

std::optional<QDateTime> date(const QJsonValue& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<QByteArray> data(const QJsonValue& value) {
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    auto bytes = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        return std::nullopt;
    }
    return *bytes;
}

std::optional<IntegerTable> integerTable(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    IntegerTable table;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto number = integer(it.value())) {
            table.values.insert(it.key(), *number);
        } else {
            ++table.leftOut;
        }
    }
    return table;
}

}  // namespace SettingsFileFormat
