#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>

#include "model/ThemeStore.h"

// Catalogues a hostile server could send: arrays nested `depth` deep, and a body just under
// the size limit made of nothing but empty entries (about 349 000 of them).
namespace HostileCatalogues {

inline QJsonValue nestedArrays(int depth) {
    QJsonValue deep = QJsonArray{};
    for (int i = 0; i < depth; ++i) {
        deep = QJsonArray{deep};
    }
    return deep;
}

inline QByteArray emptyEntries(qint64 version) {
    QByteArray body = R"({"version": )" + QByteArray::number(version) + R"(, "themes": [)";
    while (body.size() < ThemeStore::maxBodyBytes - 16) {
        body += "{},";
    }
    return body + "{}]}";
}

}  // namespace HostileCatalogues
