#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QVariant>
#include <optional>

// The settings file as people see it: one JSON object from key to the value's plain JSON form
// (true, 0.7, "bottom", {"2026-12-17": 1234}). JSON cannot tell 2.0 from 2, a date from a
// text or bytes from a text, so the reader of a key says which kind it wants; a value that
// is not of that kind reads as missing and takes nothing else with it.
namespace SettingsFileFormat {

struct Document {
    enum class Form {
        plain,    // the current form
        tagged,   // the earlier form, {"format":1,"values":{key:{"t":kind,"v":value}}}
        notJson,  // not a JSON object at all: the file is set aside
    };
    Form form = Form::plain;
    QJsonObject values;
    // Values that could not be held and became null (a number past a double's range, nesting
    // deeper than Qt goes), and values of the earlier form that could not be read and were left
    // out: the file holds more than `values`.
    int droppedValues = 0;
};

Document read(const QByteArray& bytes);
QByteArray write(const QJsonObject& values);

// The plain form of a value handed to the store: QString, bool, double (a number that JSON
// cannot hold becomes null), integers, QDateTime (ISO 8601 in UTC), QByteArray, QVariantList,
// QVariantMap and a null inside containers. Undefined for anything else.
QJsonValue fromVariant(const QVariant& value);

// The natural reading of a plain value: a whole number that fits 64 bits is an integer, any
// other number a double; null inside containers is QVariant::fromValue(nullptr). A top-level
// null or undefined value is missing (an invalid QVariant).
QVariant toVariant(const QJsonValue& value);

// Typed readings, nullopt when the value is not of that kind.
// A whole number; one past the 64-bit range saturates instead of being refused.
std::optional<qint64> integer(const QJsonValue& value);
std::optional<QDateTime> date(const QJsonValue& value);
// Bytes are stored as the JSON text they hold when they are one, else as base64.
std::optional<QByteArray> data(const QJsonValue& value);
// The members of an object that are whole numbers, and how many others were left out; nullopt
// when it is not an object.
struct IntegerTable {
    QMap<QString, qint64> values;
    int leftOut = 0;
};
std::optional<IntegerTable> integerTable(const QJsonValue& value);

}  // namespace SettingsFileFormat
