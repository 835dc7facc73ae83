#include "support/PrivateBus.h"

#include <QFileInfo>

PrivateBus::PrivateBus() {
    const QString socket = path(QStringLiteral("bus"));
    m_address = QStringLiteral("unix:path=") + socket;
    launch(QStringLiteral("dbus-daemon"),
           {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--address=") + m_address},
           [this, socket] {
               // The socket file is there as soon as it is bound, a moment before the daemon
               // listens: ready once a connection is taken.
               if (!QFileInfo::exists(socket)) {
                   return false;
               }
               const QString probe = QStringLiteral("probe");
               const bool connected = QDBusConnection::connectToBus(m_address, probe).isConnected();
               QDBusConnection::disconnectFromBus(probe);
               return connected;
           });
}

PrivateBus::~PrivateBus() {
    for (const QString& name : m_names) {
        QDBusConnection::disconnectFromBus(name);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) {
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
