#pragma once

#include <QByteArray>
#include <QString>

// Opens what sits under a file name without trusting it: a FIFO would block the open for ever,
// a device can be endless, and a file of hundreds of megabytes is not one of ours. Only regular
// files are opened, never blocking; links are followed.
namespace RegularFile {

enum class Status {
    ok,
    missing,     // nothing under the name, or a link to nothing
    special,     // a FIFO, socket or device: never opened
    tooLarge,    // larger than the caller reads
    unreadable,  // the system refused (permissions, I/O error)
};

// What the name points at now, without opening it: ok for a regular file.
Status statusOf(const QString& path);
// What a name that is not a regular file holds, for messages: "a directory", "a FIFO"...
QString kindOf(const QString& path);

struct Opened {
    int fd = -1;
    Status status = Status::missing;
    int error = 0;  // errno, for unreadable
    qint64 size = 0;
};
// A descriptor open for reading (the caller closes it), or why there is none.
Opened open(const QByteArray& path);

struct Contents {
    Status status = Status::missing;
    QByteArray bytes;
    QString error;
};
// The whole content of a regular file of at most `maxBytes`; never reads more than one byte past
// that, so a huge file costs no memory.
Contents read(const QString& path, qint64 maxBytes);

}  // namespace RegularFile
