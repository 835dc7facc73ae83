#include "platform/audio/SoundServerProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <cstring>

namespace SoundServerProbe {

bool acceptsConnection(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (native.isEmpty() || native.size() >= qsizetype(sizeof(address.sun_path))) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    // Non-blocking: a server too busy to take the connection now counts as away, not as a wait.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    // A local connect answers at once: refused for a stale socket, accepted by a live server.
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

QStringList candidateSockets() {
    const QString configured = qEnvironmentVariable("PULSE_SERVER").trimmed();
    if (!configured.isEmpty()) {
        QStringList sockets;
        for (QString entry : configured.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // "{machine-id}unix:/path" limits an entry to one machine; the path is what counts.
            if (entry.startsWith(QLatin1Char('{'))) {
                entry = entry.mid(entry.indexOf(QLatin1Char('}')) + 1);
            }
            if (entry.startsWith(QLatin1String("unix:"))) {
                sockets << entry.mid(5);
            } else if (entry.startsWith(QLatin1Char('/'))) {
                sockets << entry;
            } else {
                return {};
            }
        }
        return sockets;
    }
    QStringList sockets;
    const QString runtimePath = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    if (!runtimePath.isEmpty()) {
        sockets << QDir(runtimePath).filePath(QStringLiteral("native"));
    } else if (const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR"); !xdg.isEmpty()) {
        sockets << QDir(xdg).filePath(QStringLiteral("pulse/native"));
    }
    sockets << QStringLiteral("/var/run/pulse/native");
    return sockets;
}

bool isServerReachable() {
    const QStringList sockets = candidateSockets();
    if (sockets.isEmpty()) {
        return true;
    }
    for (const QString& path : sockets) {
        if (acceptsConnection(path)) {
            return true;
        }
    }
    return false;
}

}  // namespace SoundServerProbe
