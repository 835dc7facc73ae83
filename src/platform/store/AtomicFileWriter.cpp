#include "platform/store/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/store/RegularFile.h"

namespace {

constexpr auto kTemporaryMark = ".new-";
// The temporary name's suffix: this many lower-case hexadecimal digits.
constexpr int kTemporarySuffixLength = 12;
// Linux gives up on a chain of links after 40 as well.
constexpr int kMaxLinkHops = 40;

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

bool isTemporaryOf(const QString& name, const QString& fileName) {
    const QString prefix = fileName + QLatin1String(kTemporaryMark);
    if (!name.startsWith(prefix) || name.size() != prefix.size() + kTemporarySuffixLength) {
        return false;
    }
    for (QChar c : QStringView(name).mid(prefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

int removeTemporariesBeside(const QString& path) {
    const QFileInfo file(path);
    const QDir directory = file.dir();
    int removed = 0;
    const QStringList names =
        directory.entryList({file.fileName() + QLatin1String(kTemporaryMark) + "*"},
                            QDir::Files | QDir::System | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QByteArray full = QFile::encodeName(directory.filePath(name));
        struct stat info {};
        // Only a plain file of our own making: never a link, never someone else's.
        if (!isTemporaryOf(name, file.fileName()) || ::lstat(full.constData(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
            continue;
        }
        if (::unlink(full.constData()) == 0) {
            ++removed;
        }
    }
    return removed;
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

QString AtomicFileWriter::resolveLinks(const QString& path) {
    QString current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            return current;
        }
        const QByteArray name = QFile::encodeName(current);
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), target.data(), target.size());
        if (length <= 0 || length >= target.size()) {
            return current;
        }
        target.truncate(length);
        current = QDir::cleanPath(info.dir().filePath(QFile::decodeName(target)));
    }
    return current;
}

int AtomicFileWriter::removeStaleTemporaries(const QString& path) {
    int removed = removeTemporariesBeside(path);
    const QString target = resolveLinks(path);
    if (target != path) {
        removed += removeTemporariesBeside(target);
    }
    return removed;
}

bool AtomicFileWriter::writeAll(int fd, const char* data, qsizetype size, const QByteArray& path,
                                QString* error) {
    while (size > 0) {
        const ssize_t written = writeSome(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            *error = reason("cannot write", path);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool AtomicFileWriter::writeNewFile(const QByteArray& path,
                                    const std::function<bool(int, QString*)>& fill,
                                    QString* error) {
    const int fd = createExclusive(path);
    if (fd < 0) {
        *error = reason("cannot create", path);
        return false;
    }
    bool ok = fill(fd, error);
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
    // Written beside the file a link points at, so that the rename replaces that file and
    // leaves the link in place.
    const QByteArray target = QFile::encodeName(resolveLinks(path));
    const QByteArray temporary =
        target + kTemporaryMark +
        QUuid::createUuid().toString(QUuid::Id128).left(kTemporarySuffixLength).toLatin1();
    // The file keeps the permissions it had (a user's 0644, a dotfile repository's); a new one
    // is readable by us alone.
    struct stat existing {};
    const bool keepMode = ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    const auto fill = [&](int fd, QString* failure) {
        if (keepMode) {
            ::fchmod(fd, existing.st_mode & 0777);
        }
        return writeAll(fd, bytes.constData(), bytes.size(), temporary, failure);
    };
    if (!writeNewFile(temporary, fill, error)) {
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
    const RegularFile::Opened source = RegularFile::open(QFile::encodeName(path));
    if (source.status != RegularFile::Status::ok) {
        return false;
    }
    const QByteArray to = QFile::encodeName(target);
    const auto fill = [&](int fd, QString* failure) {
        char buffer[64 * 1024];
        while (true) {
            const ssize_t got = ::read(source.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                *failure = reason("cannot read", QFile::encodeName(path));
                return false;
            }
            if (got == 0) {
                return true;
            }
            if (!writeAll(fd, buffer, got, to, failure)) {
                return false;
            }
        }
    };
    QString ignored;
    const bool copied = writeNewFile(to, fill, &ignored);
    ::close(source.fd);
    return copied;
}

bool AtomicFileWriter::moveAside(const QString& path, const QString& target) {
    const QString resolved = resolveLinks(path);
    if (RegularFile::statusOf(resolved) == RegularFile::Status::special) {
        return false;
    }
    const QByteArray from = QFile::encodeName(resolved);
    const QByteArray to = QFile::encodeName(target);
    // A hard link never replaces an existing name; dropping the old name then completes the move.
    if (linkFile(from, to) == 0) {
        ::unlink(from.constData());
        syncDirectoryOf(to);
        return true;
    }
    return copy(resolved, target);
}
