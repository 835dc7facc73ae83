#include "platform/SingleInstance.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {
const QByteArray kReopenMessage = QByteArrayLiteral("reopen\n");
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
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("clackwave-%1.socket").arg(static_cast<qulonglong>(getuid())));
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
    if (!socket.waitForConnected(timeoutMs)) {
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
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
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
