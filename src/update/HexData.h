#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Hexadecimal text to bytes, two digits per byte. An odd length or a pair that is not
// hexadecimal gives no value; the empty text gives empty bytes.
std::optional<QByteArray> hexData(const QString& text);
