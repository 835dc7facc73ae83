#include "platform/desktop/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include "base/Logging.h"
#include "platform/store/SettingsStore.h"

namespace {

const QByteArray kReopenMessage = QByteArrayLiteral("reopen\n");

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

SingleInstance::~SingleInstance() = default;

QString SingleInstance::standardSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return QDir(runtime).filePath(QStringLiteral("clackwave.socket"));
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

SingleInstance::Role SingleInstance::claim(int timeoutMs) {
    if (sendReopen(timeoutMs)) {
        return Role::secondary;
    }
    return listen() ? Role::primary : Role::failed;
}

bool SingleInstance::sendReopen(int timeoutMs) {
    if (!QFile::exists(m_socketPath)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs) || !isSameUser(socket.socketDescriptor())) {
        return false;
    }
    socket.write(kReopenMessage);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The running copy answers once it has taken the message, so a copy that is stuck or dying
    // does not swallow the launch.
    const bool answered = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

bool SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    // Only this user may connect: the socket file is created with mode 0700.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nobody answered above, so a left-over socket file belongs to a copy that died.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            qCWarning(logDesktop).noquote()
                << "cannot listen on" << m_socketPath << ":" << m_server->errorString();
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!isSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded] {
            if (!guarded) {
                return;
            }
            // Anything but the one message, or more than a line of it, is ignored.
            if (guarded->bytesAvailable() > 64) {
                guarded->abort();
                return;
            }
            if (!guarded->canReadLine()) {
                return;
            }
            const QByteArray line = guarded->readLine();
            if (line == kReopenMessage) {
                guarded->write("ok\n");
                guarded->flush();
                emit reopenRequested();
            }
            guarded->disconnectFromServer();
        });
    }
}
