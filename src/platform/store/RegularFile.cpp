#include "platform/store/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace RegularFile {

namespace {

Status statusOfMissing(int error) {
    return error == ENOENT || error == ENOTDIR ? Status::missing : Status::unreadable;
}

}  // namespace

Status statusOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return statusOfMissing(errno);
    }
    return S_ISREG(info.st_mode) ? Status::ok : Status::special;
}

QString kindOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("missing");
    }
    switch (info.st_mode & S_IFMT) {
        case S_IFREG:
            return QStringLiteral("a regular file");
        case S_IFDIR:
            return QStringLiteral("a directory");
        case S_IFIFO:
            return QStringLiteral("a FIFO");
        case S_IFSOCK:
            return QStringLiteral("a socket");
        case S_IFCHR:
        case S_IFBLK:
            return QStringLiteral("a device");
        default:
            return QStringLiteral("not a regular file");
    }
}

Opened open(const QByteArray& path) {
    struct stat info {};
    // Looked at before opening: opening a device can have effects of its own.
    if (::stat(path.constData(), &info) != 0) {
        const int error = errno;
        return {-1, statusOfMissing(error), error, 0};
    }
    if (!S_ISREG(info.st_mode)) {
        return {-1, Status::special, 0, 0};
    }
    // Non-blocking in case the name was swapped for a FIFO since.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {-1, statusOfMissing(error), error, 0};
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {-1, Status::special, 0, 0};
    }
    return {fd, Status::ok, 0, static_cast<qint64>(info.st_size)};
}

Contents read(const QString& path, qint64 maxBytes) {
    const Opened opened = open(QFile::encodeName(path));
    if (opened.status != Status::ok) {
        return {opened.status, {}, QString::fromLocal8Bit(std::strerror(opened.error))};
    }
    Contents contents{Status::ok, {}, {}};
    if (opened.size > maxBytes) {
        contents.status = Status::tooLarge;
    } else {
        // The file may grow while it is read: one byte past the limit is enough to tell.
        const qint64 limit = maxBytes + 1;
        contents.bytes.resize(std::min(opened.size + 1, limit));
        qint64 filled = 0;
        while (true) {
            if (filled == contents.bytes.size()) {
                if (filled >= limit) {
                    break;
                }
                contents.bytes.resize(std::min(filled * 2 + 4096, limit));
            }
            const ssize_t got = ::read(opened.fd, contents.bytes.data() + filled,
                                       static_cast<size_t>(contents.bytes.size() - filled));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                contents = {Status::unreadable, {}, QString::fromLocal8Bit(std::strerror(errno))};
                break;
            }
            if (got == 0) {
                break;
            }
            filled += got;
        }
        if (contents.status == Status::ok) {
            contents.bytes.resize(filled);
            if (filled > maxBytes) {
                contents = {Status::tooLarge, {}, {}};
            }
        }
    }
    ::close(opened.fd);
    return contents;
}

}  // namespace RegularFile
