#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

// A release the update service offered and whose manifest verified.
struct UpdateRelease {
    QString version;
    qint64 size = 0;
    QString sha256;
    QUrl url;
    QString notes;
    QString notesEn;
    QString sig;
    // The canonical manifest text the signature was checked against.
    QString payloadJSON;

    bool operator==(const UpdateRelease&) const = default;
};
