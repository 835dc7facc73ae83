#include "platform/desktop/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "base/Logging.h"
#include "platform/desktop/LocalListener.h"
#include "platform/store/SettingsStore.h"

namespace {

const QByteArray kReopenMessage = QByteArrayLiteral("reopen\n");
// How often a copy looks again for a lock or a listener that is about to appear.
constexpr int kRetryMs = 20;
// A later copy sends its one line at once; a handful of callers at a time is plenty, and none
// may hold a place for long.
constexpr int kMostCallers = 8;
constexpr int kLineDeadlineMs = 2000;

// A folder only we can enter: ours, a real directory (not a link), no access for anyone else.
// One left by another user, or one we cannot make private, is refused.
bool ensurePrivateDirectory(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        return false;
    }
    return true;
}

// A runtime folder as the session should make it: ours, and no one else may enter it. In one
// that others may write, another user's lock file would stop this copy at start, or their
// socket take the place of ours.
bool isOursAlone(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

}  // namespace

bool SingleInstance::isSameUser(qintptr socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
        0) {
        return false;
    }
    return peer.uid == ::getuid();
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent),
      m_socketPath(socketPath.isEmpty() ? standardSocketPath() : std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    m_listener.reset();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

QString SingleInstance::standardSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isOursAlone(runtime)) {
        return QDir(runtime).filePath(QStringLiteral("clackwave.socket"));
    }
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        qCWarning(logDesktop).noquote()
            << "XDG_RUNTIME_DIR" << runtime
            << "is not private to this user (mode 0700): the instance lock goes elsewhere";
    }
    // The shared temporary folder is open to every user, so the socket lives in a folder of
    // our own there; should someone else hold that name, in one under our home instead.
    const QString uid = QString::number(static_cast<qulonglong>(::getuid()));
    QString directory = QDir(QDir::tempPath()).filePath(QStringLiteral("clackwave-") + uid);
    if (!ensurePrivateDirectory(directory)) {
        const QString cache = SettingsStore::standardCacheDirectory();
        QDir().mkpath(QFileInfo(cache).path());
        directory = cache;
        ensurePrivateDirectory(directory);
    }
    return QDir(directory).filePath(QStringLiteral("clackwave.socket"));
}

SingleInstance::Role SingleInstance::claim(int timeoutMs, int waitForPreviousMs) {
    const Lock lock = takeLock(waitForPreviousMs);
    if (lock == Lock::heldByOther) {
        // The running copy may have taken the lock a moment ago and not be listening yet.
        if (!sendReopen(timeoutMs, true)) {
            qCWarning(logDesktop) << "another copy is running but did not answer; this one quits";
        }
        return Role::secondary;
    }
    // A copy from before the lock existed may still be listening; it is never pushed aside.
    if (sendReopen(timeoutMs, false)) {
        return Role::secondary;
    }
    if (!listen(lock == Lock::taken)) {
        return Role::failed;
    }
    return lock == Lock::taken ? Role::primary : Role::failed;
}

SingleInstance::Lock SingleInstance::takeLock(int waitMs) {
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(logDesktop) << "cannot open the instance lock" << lockPath()
                              << std::strerror(errno);
        return Lock::unavailable;
    }
    const QDeadlineTimer deadline(waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? Lock::heldByOther : Lock::unavailable;
        }
        QThread::msleep(kRetryMs);
    }
    m_lockFd = fd;
    return Lock::taken;
}

bool SingleInstance::sendReopen(int timeoutMs, bool waitForListener) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        socket.abort();
        if (!waitForListener || deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(kRetryMs);
    }
    if (!isSameUser(socket.socketDescriptor())) {
        return false;
    }
    socket.write(kReopenMessage);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    // The running copy answers once it has taken the message, so a copy that is stuck or dying
    // does not swallow the launch.
    const bool answered = socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
                          socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

bool SingleInstance::listen(bool ownLock) {
    m_listener = std::make_unique<LocalListener>();
    // Holding the lock, a socket file left behind belongs to a copy that is gone (a live one
    // would have answered above). Without a lock, a socket that still accepts is someone's.
    bool mayRemove = ownLock;
    if (!ownLock) {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        mayRemove = !probe.waitForConnected(100);
    }
    if (mayRemove) {
        QFile::remove(m_socketPath);
    }
    // Only this user may connect: the socket file is made with mode 0700.
    if (!m_listener->listen(m_socketPath)) {
        qCWarning(logDesktop) << "cannot listen on" << m_socketPath << m_listener->errorString();
        m_listener.reset();
        return false;
    }
    connect(m_listener.get(), &LocalListener::accepted, this, &SingleInstance::answer);
    return true;
}

void SingleInstance::answer(int descriptor) {
    if (!isSameUser(descriptor) || m_callers >= kMostCallers) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    ++m_callers;
    connect(socket, &QObject::destroyed, this, [this] { --m_callers; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto hangUp = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    // Silence, or half a line, is given up on.
    QTimer::singleShot(kLineDeadlineMs, socket, hangUp);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, hangUp] {
        // Anything but the one message, or more than a line of it, is refused.
        if (socket->bytesAvailable() > 64) {
            hangUp();
            return;
        }
        if (!socket->canReadLine()) {
            return;
        }
        const QByteArray line = socket->readLine();
        if (line == kReopenMessage) {
            socket->write("ok\n");
            socket->flush();
            emit reopenRequested();
        }
        socket->disconnectFromServer();
    });
}
