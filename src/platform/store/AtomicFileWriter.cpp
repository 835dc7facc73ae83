#include "platform/store/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstring>

namespace {

QString reason(const char* step, const QByteArray& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(step), QString::fromLocal8Bit(path),
             QString::fromLocal8Bit(std::strerror(errno)));
}

// The rename itself is only durable once the folder's entry is on the disk too.
void syncDirectoryOf(const QByteArray& path) {
    const QByteArray directory = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

int AtomicFileWriter::createExclusive(const QByteArray& path) {
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

ssize_t AtomicFileWriter::writeSome(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

int AtomicFileWriter::syncFile(int fd) {
    return ::fsync(fd);
}

int AtomicFileWriter::closeFile(int fd) {
    return ::close(fd);
}

int AtomicFileWriter::linkFile(const QByteArray& from, const QByteArray& to) {
    return ::link(from.constData(), to.constData());
}

int AtomicFileWriter::renameFile(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData());
}

bool AtomicFileWriter::writeNewFile(const QByteArray& path, const QByteArray& bytes,
                                    QString* error) {
    const int fd = createExclusive(path);
    if (fd < 0) {
        *error = reason("cannot create", path);
        return false;
    }
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t written = writeSome(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            *error = reason("cannot write", path);
            ok = false;
            break;
        }
        data += written;
        left -= written;
    }
    if (ok && syncFile(fd) != 0) {
        *error = reason("cannot flush", path);
        ok = false;
    }
    // A failed close can be the first report of a failed delayed write.
    if (closeFile(fd) != 0 && ok) {
        *error = reason("cannot close", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(path.constData());
    }
    return ok;
}

bool AtomicFileWriter::replace(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary =
        target + ".new-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toLatin1();
    if (!writeNewFile(temporary, bytes, error)) {
        return false;
    }
    if (renameFile(temporary, target) != 0) {
        *error = reason("cannot replace", target);
        ::unlink(temporary.constData());
        return false;
    }
    syncDirectoryOf(target);
    return true;
}

bool AtomicFileWriter::copy(const QString& path, const QString& target) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        return false;
    }
    QString ignored;
    return writeNewFile(QFile::encodeName(target), bytes, &ignored);
}

bool AtomicFileWriter::moveAside(const QString& path, const QString& target) {
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    // A hard link never replaces an existing name; dropping the old name then completes the move.
    if (linkFile(from, to) == 0) {
        ::unlink(from.constData());
        syncDirectoryOf(to);
        return true;
    }
    return copy(path, target);
}
